#include "survey/DataConfig.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

TEST(SurveyRecord, FreshRecordIsEmptyInEverySlot) {
  const TSurveyRecord R = NewSurveyRecord();
  ASSERT_EQ(R.size(), 41u);
  for (size_t I = 0; I < R.size(); ++I) EXPECT_EQ(R[I], 123456789.0) << "slot " << I;
}

// The table grows record by record through its small first block, into
// full blocks and across their borders, keeping every record; its memory is
// given back whole.
TEST(SurveyRecordTable, GrowsThroughItsBlocksKeepingEveryRecord) {
  const size_t Before = TSurveyRecords::StorageInUse();
  const size_t Count = 2 * TSurveyRecords::BlockLength + 5;
  {
    TSurveyRecords Table;
    for (size_t I = 0; I < Count; ++I) {
      TSurveyRecord& R = Table.AppendRecord();
      EXPECT_EQ(R[Slot::Rho], NoDataValue);
      R[Slot::East] = static_cast<Double>(I);
      R[Slot::Elevation] = -static_cast<Double>(I);
    }
    ASSERT_EQ(Table.size(), Count);
    EXPECT_EQ(Table.capacity(), 3 * TSurveyRecords::BlockLength);
    for (size_t I = 0; I < Count; ++I) {
      ASSERT_EQ(Table[I][Slot::East], static_cast<Double>(I)) << I;
      ASSERT_EQ(Table[I][Slot::Elevation], -static_cast<Double>(I)) << I;
    }
    TSurveyRecords Copy = Table;
    EXPECT_TRUE(Copy == Table);
    Copy.resize(TSurveyRecords::BlockLength + 1);
    EXPECT_EQ(Copy.back()[Slot::East], static_cast<Double>(TSurveyRecords::BlockLength));
    EXPECT_FALSE(Copy == Table);
    size_t Seen = 0;
    for (const TSurveyRecord& R : Copy) Seen += R[Slot::East] == static_cast<Double>(Seen);
    EXPECT_EQ(Seen, Copy.size());
  }
  EXPECT_EQ(TSurveyRecords::StorageInUse(), Before);
}

TEST(SumOrNoData, EmptyOperandGivesEmpty) {
  const struct { Double A, B, Sum; } Cases[] = {
      {NoDataValue, 5, NoDataValue}, {5, NoDataValue, NoDataValue},
      {NoDataValue, NoDataValue, NoDataValue}, {2, 3, 5}, {-2.5, 2.5, 0}};
  for (const auto& C : Cases) EXPECT_EQ(SumOrNoData(C.A, C.B), C.Sum) << C.A << " + " << C.B;
}

TEST(SharedGlobals, StartValues) {
  EXPECT_EQ(UtmZone, 30);
  EXPECT_EQ(LanguageIndex, 0);
}

TEST(SavedViewSettings, AxisRangeIsTheFirstStringOfQuantityZero) {
  SavedAxisRange = "1 2 3 4";
  EXPECT_EQ(SavedViewSettings[0].AxisRange, "1 2 3 4");
  SavedViewSettings[2].GraphSettings = "x";
  ClearSavedViewSettings();
  for (const auto& S : SavedViewSettings) {
    EXPECT_TRUE(S.AxisRange.empty());
    EXPECT_TRUE(S.ContourSettings.empty());
    EXPECT_TRUE(S.GraphSettings.empty());
  }
  EXPECT_TRUE(SavedAxisRange.empty());
}

TEST(CaptionTable, PopupMenuPairsInBothLanguages) {
  const struct { Integer K; const char* En; const char* Ru; } Cases[] = {
      {1, "Log data scale", " Логарифмическая шкала"},
      {69, "Smooth mode", "Гладкий режим"},
      {2, "Display grid point", "Показывать точки"},
      {3, "Display ColorBar", "Показывать цветовую шкалу"},
      {4, "Setup", "Настройки"},
      {5, "Print preview", "Предосмотр печати"},
      {6, "Save picture", "Сохранить изображение"},
      {7, "Save XYZ file", "Сохранить XYZ файл"}};
  EXPECT_EQ(CaptionTable.size(), 196u);
  for (const auto& C : Cases) {
    EXPECT_EQ(CaptionText(C.K), C.En);
    TRestore KeepLanguage(LanguageIndex, 1);
    EXPECT_EQ(CaptionText(C.K), C.Ru);
  }
  EXPECT_THROW(CaptionText(98), ERangeError);
  EXPECT_THROW(CaptionText(-1), ERangeError);
}
