// The units of i18n/ (a source with the header of its name) include one
// another one way only: the translation component stands above the
// collaborators that keep its topics' state, and the topics that use the
// component stand above it. A loop of includes between units would tie a
// collaborator back to the component whose state it was meant to keep apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {
using TI18nUnitGraph = std::map<std::string, std::set<std::string>>;

// Each unit of the folder and the units its files include from the folder.
TI18nUnitGraph ReadI18nUnitGraph(const std::filesystem::path& Folder) {
  TI18nUnitGraph Graph;
  const std::regex Include(R"(^\s*#\s*include\s*"i18n/([A-Za-z0-9_]+)\.h")");
  for (const auto& File : std::filesystem::directory_iterator(Folder)) {
    const std::string Ext = File.path().extension().string();
    if (Ext != ".h" && Ext != ".cpp") continue;
    const std::string Unit = File.path().stem().string();
    auto& Uses = Graph[Unit];
    std::ifstream In(File.path());
    std::smatch M;
    for (std::string Line; std::getline(In, Line);)
      if (std::regex_search(Line, M, Include) && M[1] != Unit) Uses.insert(M[1]);
  }
  return Graph;
}

// A loop of units as "a -> b -> a"; "" when the includes run one way.
std::string FindI18nIncludeLoop(const TI18nUnitGraph& Graph) {
  std::map<std::string, int> State;  // 1: on the path, 2: done
  std::vector<std::string> Path;
  std::string Loop;
  std::function<bool(const std::string&)> Visit = [&](const std::string& Unit) {
    State[Unit] = 1;
    Path.push_back(Unit);
    if (auto It = Graph.find(Unit); It != Graph.end())
      for (const std::string& Next : It->second) {
        if (State[Next] == 1) {
          auto From = std::find(Path.begin(), Path.end(), Next);
          for (; From != Path.end(); ++From) Loop += *From + " -> ";
          Loop += Next;
          return true;
        }
        if (State[Next] == 0 && Visit(Next)) return true;
      }
    Path.pop_back();
    State[Unit] = 2;
    return false;
  };
  for (const auto& [Unit, Uses] : Graph)
    if (State[Unit] == 0 && Visit(Unit)) break;
  return Loop;
}
}  // namespace

TEST(I18nIncludeOrder, FindsALoopOfUnits) {
  const TI18nUnitGraph OneWay = {{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}};
  EXPECT_EQ(FindI18nIncludeLoop(OneWay), "");
  const TI18nUnitGraph Back = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}};
  EXPECT_EQ(FindI18nIncludeLoop(Back), "a -> b -> c -> a");
}

TEST(I18nIncludeOrder, UnitsIncludeOneWay) {
  const std::filesystem::path Folder = std::filesystem::path(SURVEY_TEST_DATA) / ".." / ".." / "i18n";
  const TI18nUnitGraph Graph = ReadI18nUnitGraph(Folder);
  ASSERT_TRUE(Graph.count("trCompLang")) << Folder;
  EXPECT_EQ(FindI18nIncludeLoop(Graph), "") << "units of i18n/ that include each other in a loop";
  // The collaborators keep their topics' state without the component.
  for (const char* Low : {"trCompLink", "trCompTables", "trCompExtended", "trCompTestMode", "trCompFields",
                          "trCompDialogs", "trCompTextFile"}) {
    const auto It = Graph.find(Low);
    ASSERT_NE(It, Graph.end()) << Low;
    EXPECT_FALSE(It->second.count("trCompLang")) << Low << " includes the translation component";
  }
}

// The translation component keeps its settings and lists; each topic of it
// (applying, gathering, language files, stored data) keeps its own state in a
// collaborator that no other topic includes. Only the front door (the
// one-include header and the start-up registration) sees them all, and the
// binary loads are the language files' own.
TEST(I18nIncludeOrder, TopicsSeeOnlyTheirOwnState) {
  const std::filesystem::path Folder = std::filesystem::path(SURVEY_TEST_DATA) / ".." / ".." / "i18n";
  const TI18nUnitGraph Graph = ReadI18nUnitGraph(Folder);
  const std::map<std::string, std::set<std::string>> Topics = {
      {"trCompApply", {}}, {"trCompGather", {}}, {"trCompFiles", {"trCompBinaryLoad"}}, {"trCompStored", {}}};
  const std::set<std::string> FrontDoor = {"trComp", "trCompReg"};
  for (const auto& [Topic, Own] : Topics) {
    ASSERT_TRUE(Graph.count(Topic)) << Topic;
    for (const auto& [Unit, Uses] : Graph) {
      if (Unit == Topic || FrontDoor.count(Unit) || Own.count(Unit)) continue;
      EXPECT_FALSE(Uses.count(Topic)) << Unit << " includes the state of the topic " << Topic;
    }
  }
}
