// libFuzzer target: a text table through the import wizard, then written as a
// survey data file with fixed roles (line, degrees of longitude and latitude,
// data). Reading and writing must neither crash nor hang; a written row holds
// only finite numbers, "*" and line numbers, never text the survey reader
// could take for a geometry line.
#include "app/AppStartup.h"
#include "app/expdata.h"
#include "grid/control/ExtGrid.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    StartUnits();
    return true;
  }();
  (void)Started;
  if (Size > 100000) return 0;
  static const std::string In = GetTempDir() + "fuzz_import_" + std::to_string(getpid()) + ".txt";
  static const std::string Out = GetTempDir() + "fuzz_import_" + std::to_string(getpid()) + ".dat";
  WriteAllText(In, std::string(reinterpret_cast<const char*>(Data), Size));
  static Texpdfrm* const W = CreateForm<Texpdfrm>(nullptr);
  W->LoadTextTable(In);
  TExtStringGrid* G = W->ExtStringGrid1;
  const char* Roles[][2] = {{"line", ""}, {"X/Longitude", "degree"}, {"Y/Latitude", "degree"}, {"data", "lin"}};
  for (Integer C = 1; C <= 4 && C < G->ColCount(); ++C) {
    W->Choose(C, Texpdfrm::RoleRow, Roles[C - 1][0]);
    if (*Roles[C - 1][1]) W->Choose(C, Texpdfrm::UnitRow, Roles[C - 1][1]);
  }
  UtmZone = -10000;
  if (!W->WriteDataFile(Out)) return 0;
  const std::string Text = ReadAllText(Out);
  const size_t Body = Text.find('\n');
  const std::string Rows = LowerCase(Text.substr(Body == std::string::npos ? Text.size() : Body + 1));
  // Every line written is known by its table row, the header by none.
  const std::vector<Integer>& RowOfLine = W->WrittenRows();
  if (size_t(std::count(Text.begin(), Text.end(), '\n')) != RowOfLine.size() || RowOfLine.empty() || RowOfLine[0] != 0)
    __builtin_trap();
  for (size_t L = 1; L < RowOfLine.size(); ++L)
    if (RowOfLine[L] < 1 || RowOfLine[L] > G->RowCount()) __builtin_trap();
  (void)NotesInTableRows(W->WriteNotes() + "(first: line " + std::to_string(RowOfLine.size()) + ")", RowOfLine);
  if (Rows.find("ab") != std::string::npos || Rows.find('m') != std::string::npos ||
      Rows.find("nan") != std::string::npos || Rows.find("inf") != std::string::npos)
    __builtin_trap();
  return 0;
}
