// The source a drawing picture keeps of the file it was read from.
#include "cad/picture/DXFImage.h"
#include "cad/io/DXFLoad.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TDxfGroups SourceTwoLines() {
  TDxfGroups W;
  W.Header("AC1015", "ANSI_1252").BeginEntities();
  W.Line("1A", "WALL", 1, 2, 3, 4).Line("1B", "0", 500000, 6000000, 500001.5, 6000002.25);
  return W.EndSection().Eof();
}

// A picture read from a file keeps no copy of it: saving the picture
// writes the file's bytes as long as the file is as it was read, and says
// so when it changed since.
TEST(DxfPictureSource, APictureReadFromAFileWritesTheFileAgain) {
  RegisterDXFImageClass();
  const std::string Path = TestTempFolder("dxf-picture-source") + "/plan.dxf";
  const std::string Text = SourceTwoLines().WithLineEnds("\r\n");
  std::ofstream(Path, std::ios::binary) << Text;
  TcdDXFImage Image;
  Image.LoadFromFile(Path);
  EXPECT_EQ(SourceMemory(*Image.Converter()), nullptr);
  EXPECT_EQ(Model(*Image.Converter())->CountChildEntities(), 2);
  TMemoryStream Saved;
  Image.SaveToStream(&Saved);
  EXPECT_EQ(std::string(static_cast<const char*>(Saved.Memory()), static_cast<size_t>(Saved.Size())), Text);
  std::ofstream(Path, std::ios::binary) << Text << "999\nlater\n";
  TMemoryStream Again;
  try {
    Image.SaveToStream(&Again);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& E) {
    EXPECT_NE(E.Message().find(Path), std::string::npos) << E.Message();
  }
}

}  // namespace
