// The load a reader holds while it fills a drawing: its usage of the
// drawing, its stop signal and progress, and the source kept with the
// drawing.
#include "cad/io/DXFLoad.h"

#include "cad/model/database/DXFConverter.h"
#include "platform/classes/Streams.h"

#include <gtest/gtest.h>

// A picture letting go while a reader works: the reader's usage keeps the
// converter, the read is told to stop, and the reader's end frees it.
TEST(CADLoad, ReleaseDuringAReadFreesTheConverterWhenTheReadEnds) {
  auto* C = new TcdDXFConverter;
  TStringStream Source("0\nSECTION\n");
  KeepSourceCopy(*C, &Source);
  {
    TcdDXFLoad Read(C);
    Read.SetReadOffset(5);
    EXPECT_EQ(C->ProgressPosition(), 6);
    EXPECT_EQ(C->ProgressTotal(), 10);
    EXPECT_FALSE(Read.Abandoned());
    C->ReleaseUsage();  // the picture
    EXPECT_TRUE(Read.Abandoned());
    EXPECT_EQ(C->ProgressPosition(), 0);  // the stop signal
    C->LayerByName("still usable");
  }
  // Freed here: the sanitizers report a leak otherwise.
  auto* Kept = new TcdDXFConverter;
  {
    TcdDXFLoad Read(Kept);
  }
  EXPECT_EQ(Kept->UsageCount(), 1);
  Kept->ReleaseSource();
  Kept->ReleaseUsage();
}
