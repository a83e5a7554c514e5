#include "survey/DataConfig.h"

#include "platform/rtl/Exceptions.h"

TSurveyRecord NewSurveyRecord() { return TSurveyRecord(SurveyRecordLength, NoDataValue); }

std::array<strcnf, 3> SavedViewSettings;
std::string& SavedAxisRange = SavedViewSettings[0].AxisRange;

void ClearSavedViewSettings() {
  for (auto& S : SavedViewSettings) S = strcnf{};
}

Integer UtmZone = 30;
Integer LanguageIndex = 0;

namespace {

// Only the contour map's popup menu reads captions; the pairs it does not
// read stay empty rather than holding texts nobody can see.
constexpr std::array<std::string_view, 2 * CaptionPairCount> MakeCaptionTable() {
  std::array<std::string_view, 2 * CaptionPairCount> T{};
  auto Pair = [&T](size_t K, std::string_view En, std::string_view Ru) {
    T[2 * K] = En;
    T[2 * K + 1] = Ru;
  };
  Pair(1, "Log data scale", " Логарифмическая шкала");
  Pair(2, "Display grid point", "Показывать точки");
  Pair(3, "Display ColorBar", "Показывать цветовую шкалу");
  Pair(4, "Setup", "Настройки");
  Pair(5, "Print preview", "Предосмотр печати");
  Pair(6, "Save picture", "Сохранить изображение");
  Pair(7, "Save XYZ file", "Сохранить XYZ файл");
  Pair(69, "Smooth mode", "Гладкий режим");
  return T;
}

}  // namespace

constinit const std::array<std::string_view, 2 * CaptionPairCount> CaptionTable = MakeCaptionTable();

std::string CaptionText(Integer K) {
  if (K < 0 || K >= CaptionPairCount)
    throw ERangeError("caption pair " + std::to_string(K) + " outside 0.." +
                      std::to_string(CaptionPairCount - 1));
  const Integer Index = 2 * K + LanguageIndex;
  CheckIndex(Index, static_cast<Int64>(CaptionTable.size()), "CaptionTable");
  return std::string(CaptionTable[static_cast<size_t>(Index)]);
}
