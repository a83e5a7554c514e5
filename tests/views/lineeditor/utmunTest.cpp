// The "UTM zone" dialog as stored: its zone range and hint, and its picture
// of the numbered zones with the equator and the zone shown marked.
#include "views/lineeditor/utmun.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(UtmZoneDialog, StoredFormAndItsPictureOfTheZones) {
  RegisterViewForms();
  std::unique_ptr<Tutmfrm> F(CreateForm<Tutmfrm>(nullptr));
  EXPECT_EQ(F->Caption(), "UTM zone");
  EXPECT_EQ(F->SpinEdit1->MinValue(), -60);
  EXPECT_EQ(F->SpinEdit1->MaxValue(), 60);
  EXPECT_EQ(F->SpinEdit1->Value(), 30);
  EXPECT_EQ(F->SpinEdit1->Hint(), "positive for northern semisphere\r\nnegative for southern semisphere");
  EXPECT_EQ(F->CheckBox1->Caption(), "km/m units");
  EXPECT_FALSE(F->CheckBox1->Checked());

  TBitmap* World = F->Image1->Picture()->Bitmap();
  ASSERT_EQ(World->Width(), 531);
  ASSERT_EQ(World->Height(), 300);
  auto At = [&](Double Lon, Double Lat) {
    return static_cast<TColor>(World->Image()->GetColor(static_cast<Integer>((Lon + 180) / 360 * 530),
                                                        static_cast<Integer>((90 - Lat) / 180 * 299)) &
                               0xFFFFFF);
  };
  const TColor Shown = static_cast<TColor>(0x80FFFF), Sea = static_cast<TColor>(0xF5E6D2);
  const TColor Land = static_cast<TColor>(0xB4D7E1), ShownLand = static_cast<TColor>(0x3CC8EB);
  EXPECT_EQ(At(100, 0), clRed);      // the equator
  EXPECT_EQ(At(-4.5, 45), Shown);    // zone 30 (6 W to 0) north of the equator: the Bay of Biscay
  EXPECT_EQ(At(-3, 40), ShownLand);  // and Spain in it
  EXPECT_EQ(At(-4.5, -45), Sea);
  EXPECT_EQ(At(1.5, 45), Land);      // France, zone 31
  // The continents stand out from the oceans.
  for (auto [Lon, Lat] : {std::pair{20.0, 20.0}, {-100.0, 45.0}, {-60.0, -10.0}, {90.0, 60.0}, {134.0, -25.0}})
    EXPECT_EQ(At(Lon, Lat), Land) << Lon << " " << Lat;
  for (auto [Lon, Lat] : {std::pair{-35.0, -25.0}, {-140.0, 15.0}, {75.0, -20.0}}) EXPECT_EQ(At(Lon, Lat), Sea);
  F->SpinEdit1->SetValue(-1);        // the first column, south
  EXPECT_EQ(At(-176.5, -45), Shown);
  EXPECT_EQ(At(-4.5, 45), Sea);
  // Without buttons, Enter and Escape close it (as its window does).
  for (char16_t Key : {u'\r', u'\x1b'}) {
    F->SetModalResult(mrNone);
    char16_t K = Key;
    F->FormKeyPress(F.get(), K);
    EXPECT_EQ(F->ModalResult(), mrOk);
    EXPECT_EQ(K, 0);
  }
}
