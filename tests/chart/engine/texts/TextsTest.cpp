// The library's text tables and the translation of captions.
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotProCo.h"
#include "chart/engine/texts/PlotTranslate.h"

#include "platform/classes/StringList.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// The first and last entry pin the order of each table, and the sizes show that a second start-up
// does not append to it.
TEST(PlotTexts, TablesFillInOrderAndEmptyAtShutdown) {
  PlotConstStartup();
  PlotProCoStartup();
  ASSERT_EQ(PlotConstTexts().size(), 274u);
  ASSERT_EQ(PlotProCoTexts().size(), 223u);
  EXPECT_EQ(*PlotConstTexts().front(), "Test...");
  EXPECT_EQ(*PlotConstTexts().back(), "SubFoot");
  EXPECT_EQ(*PlotProCoTexts().front(), "Polar");
  EXPECT_EQ(*PlotProCoTexts().back(), "Data Table");
  EXPECT_EQ(MsgDefaultValueFormat, "#,##0.###");
  EXPECT_EQ(MsgAxisExponentFormat, "#.0 \"x10\" E+0");
  EXPECT_EQ(MsgShowPageOfTwoLines, "%s\rof %s");
  EXPECT_EQ(MsgInvalidChartInPwkFile, "Invalid Chart in *.pwk file");
  EXPECT_EQ(MsgPlotwickFilesPwkPwk, "Plotwick files (*.pwk)|*.pwk");
  {
    // The file extension is built into some texts at start-up, so a changed extension shows only
    // after another PlotConstStartup. The extension returns at the end of the block, but the texts
    // keep "tch" until they are filled again.
    TRestore KeepExtension(PlotFileExtension, "tch");
    PlotConstStartup();
    EXPECT_EQ(MsgWrongPwkFileFormat, "Wrong *.tch file format");
  }
  PlotConstShutdown();
  EXPECT_TRUE(MsgDefaultValueFormat.empty());
  // The tables are global: this leaves them filled, with the restored extension, for the tests
  // that follow.
  PlotConstStartup();
}

TEST(PlotTexts, EveryEntryHasItsOwnVariableAndTextAndStartUpRestoresIt) {
  const struct {
    const char* Table;
    const std::vector<std::string*>& (*Texts)();
    void (*Startup)();
    int Count;
  } Tables[] = {{"PlotConst", PlotConstTexts, PlotConstStartup, PlotConstTextCount},
                {"PlotProCo", PlotProCoTexts, PlotProCoStartup, PlotProCoTextCount}};
  for (const auto& T : Tables) {
    SCOPED_TRACE(T.Table);
    T.Startup();
    const std::vector<std::string*>& Texts = T.Texts();
    ASSERT_EQ(static_cast<int>(Texts.size()), T.Count);
    // A set drops equal pointers, so a variable entered twice makes it smaller than the table.
    std::set<const std::string*> Variables(Texts.begin(), Texts.end());
    EXPECT_EQ(Variables.size(), Texts.size()) << "a variable listed twice";
    std::vector<std::string> English;
    for (size_t I = 0; I < Texts.size(); ++I) {
      EXPECT_FALSE(Texts[I]->empty()) << "entry " << I;
      // Copied by value, because the loop below overwrites the variables themselves.
      English.push_back(*Texts[I]);
    }
    // A translation replaces the texts; the start-up brings every one back.
    for (std::string* Text : Texts) *Text = "translated";
    T.Startup();
    for (size_t I = 0; I < Texts.size(); ++I) EXPECT_EQ(*Texts[I], English[I]) << "entry " << I;
  }
}

// The keys are in capitals and carry no ampersand, dots or colon; the trailing "..." or ":" of a
// caption comes back behind the translation.
TEST(PlotTranslate, CaptionsThroughTheList) {
  auto List = std::make_unique<TStringList>();
  List->Add("EDIT CHART=Diagramm bearbeiten");
  List->Add("PRINT PREVIEW=Druckvorschau");
  List->Add("AXIS=Achse");
  // Declared after the list, so it is destroyed first and the global pointer is put back before
  // the list is freed.
  TRestore KeepList(TranslationList, List.get());
  TRestore KeepSuffix(HotkeyAsSuffix);
  const struct {
    bool Suffix;
    const char* In;
    // Hotkey letters already taken. With none taken the ampersand goes before D of Diagramm; with
    // D taken it moves on to i.
    const char* Used;
    const char* Out;
  } Cases[] = {
      {false, "E&dit Chart...", "", "&Diagramm bearbeiten..."},
      {false, "E&dit Chart...", "D", "D&iagramm bearbeiten..."},  // D taken by another caption
      {true, "&Print Preview...", "", "Druckvorschau(&P)..."},
      {false, "Axis:", "", "Achse:"},
      {false, "Unknown", "", "Unknown"},
      {false, "?", "", "?"},
  };
  for (const auto& C : Cases) {
    HotkeyAsSuffix = C.Suffix;
    // Both strings are made anew for each case, so no caption or taken letter carries over.
    std::string Text = C.In, Used = C.Used;
    TranslateText(Text, Used);
    EXPECT_EQ(Text, C.Out) << C.In;
  }
}

TEST(PlotTranslate, NoListLeavesCaptionsAlone) {
  PlotTranslateStartup();
  TComponent Form(nullptr);
  auto* Label = new TLabel(&Form);
  Label->SetCaption("E&dit Chart...");
  TRestore KeepList(TranslationList, nullptr);
  // Only the form is passed; the label is reached through it.
  CallTranslationHook(&Form, nullptr, -1);
  EXPECT_EQ(Label->Caption(), "E&dit Chart...");
  auto List = std::make_unique<TStringList>();
  List->Add("EDIT CHART=Bearbeiten");
  TranslationList = List.get();
  CallTranslationHook(&Form, nullptr, -1);
  // Bearbeiten has no d to keep as hotkey, so its first letter gets it.
  EXPECT_EQ(Label->Caption(), "&Bearbeiten...");
}
