#include "survey/DataConfig.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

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
      auto R = Table.AppendRecord();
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

// A slot whose records all hold one value costs nothing a record; the first
// record that differs stores the column, keeping what every record held.
// Reading never stores a column, and a table reads back the same records
// whatever it stored.
TEST(SurveyRecordTable, KeepsASharedValueOnceUntilARecordDiffers) {
  const size_t Before = TSurveyRecords::StorageInUse();
  {
    TSurveyRecords Table;
    TSurveyRecord R = NewSurveyRecord();
    R[Slot::Elevation] = 0.0;
    R[Slot::Frequency] = 2.5;
    for (Integer I = 0; I < 1000; ++I) {
      R[Slot::East] = I;
      Table.push_back(R);
    }
    // Only East differs between the records.
    const size_t OneColumn = TSurveyRecords::StorageInUse() - Before;
    EXPECT_GT(OneColumn, 0u);
    EXPECT_LE(OneColumn, 1000 * sizeof(Double) * 2);
    EXPECT_TRUE(Table.ColumnStored(Slot::East));
    EXPECT_FALSE(Table.ColumnStored(Slot::Frequency));
    const TSurveyRecords& Read = Table;
    EXPECT_EQ(Read[999][Slot::Frequency], 2.5);
    EXPECT_EQ(Read[5][Slot::Rho], NoDataValue);
    EXPECT_FALSE(Table.ColumnStored(Slot::Rho));
    // A record that differs: the column is stored, the others keep the value.
    Table[7][Slot::Frequency] = 8;
    EXPECT_TRUE(Table.ColumnStored(Slot::Frequency));
    EXPECT_EQ(Read[6][Slot::Frequency], 2.5);
    EXPECT_EQ(Read[7][Slot::Frequency], 8);
    // Assigning whole records sets every slot; -0.0 is not 0.0 to the table.
    TSurveyRecord Other = Read[3];
    Other[Slot::Elevation] = -0.0;
    Table[4] = Other;
    EXPECT_TRUE(std::signbit(Read[4][Slot::Elevation]));
    EXPECT_FALSE(std::signbit(Read[5][Slot::Elevation]));
    EXPECT_EQ(Read[4][Slot::East], 3);
    // A copy holds the same records; appended records are empty in every slot.
    TSurveyRecords Copy = Table;
    EXPECT_TRUE(Copy == Table);
    Copy.AppendRecord();
    for (size_t S = 0; S < SurveyRecordLength; ++S) EXPECT_EQ(std::as_const(Copy).back()[S], NoDataValue) << S;
    EXPECT_EQ(std::as_const(Copy)[6][Slot::Frequency], 2.5);
    EXPECT_EQ(std::as_const(Copy)[0][Slot::Elevation], 0.0);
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
