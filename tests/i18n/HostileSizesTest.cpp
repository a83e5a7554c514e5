// Language files of a size a hand can make in a few lines: 300,000 keys,
// 300,000 sections, one value of 60 MB. Each must load in time near-linear
// in its size: loading entry by entry or section by section into sorted
// places took minutes of processor time for these files, and each load is
// held to a bound of processor seconds (a loaded machine stretches the wall
// time, not that). The suite runs as its own CTest entry
// (tests/CMakeLists.txt).
#include "i18n/trCompExtended.h"
#include "tests/i18n/I18nTestSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace {

std::string HostileLanguageFile(const std::string& Name, const std::string& Text) {
  const std::string File = TestTempFolder("i18n-hostile") + "/" + Name;
  WriteAllText(File, Text);
  return File;
}

// Processor seconds a load may take: a few times what it takes on a loaded
// machine, a small part of what the old quadratic ways took.
constexpr double LoadSeconds = 20 * SanitizerCostFactor;

template <class F>
void ExpectLoadWithinBound(const char* What, F&& Load) {
  const double Seconds = CpuSecondsOf(Load);
  EXPECT_LT(Seconds, LoadSeconds) << What << ": processor seconds";
  std::cout << What << ": " << Seconds << " processor seconds\n";
}
}  // namespace

class HostileSizes : public I18nTest {
protected:
  TtrLang* Form() {
    TtrLang* L = NewLang();
    TForm* F = dynamic_cast<TForm*>(L->Owner());
    for (const char* N : {"Label1", "Button1"}) {
      auto* B = new TButton(F);
      B->SetName(N);
      B->SetParent(F);
    }
    return L;
  }
};

// Keys of components the form does not have are taken out while the file
// loads: all of them at once, in file order, and the others stay.
TEST_F(HostileSizes, LanguageFileOfManyKeysLoads) {
  constexpr Integer Keys = 300000;
  std::string Text = "[Language names - for internal use only!]\r\nLanguage_1=English\r\nLanguage_2=Russian\r\n[Captions]\r\n";
  Text += "TTrSetupForm.Button1=OK~!@#Да~!@#\r\n";
  for (Integer I = 0; I < Keys; ++I)
    Text += "TTrSetupForm.Gone" + IntToStr(I) + "=Text " + IntToStr(I) + "~!@#Текст~!@#\r\n";
  Text += "[Extended]\r\n";
  for (Integer I = 0; I < Keys / 5; ++I) Text += "TTrSetupForm.Item" + IntToStr(I) + ".Text=E~!@#R~!@#\r\n";
  TtrLang* L = Form();
  const std::string File = HostileLanguageFile("keys.lng", Text);
  ExpectLoadWithinBound("300,000 keys", [&] { L->LoadFromFile(File, true); });
  ASSERT_EQ(L->Captions()->Count(), 1);
  EXPECT_EQ(L->Captions()->Strings(0), Entry("Button1|OK|Да|"));
  ASSERT_NE(L->RemovedEntries(), nullptr);
  ASSERT_EQ(L->RemovedEntries()->Count(), Keys);
  // Keys are read in sorted order: "Gone0", "Gone1", "Gone10", ...
  EXPECT_EQ(L->RemovedEntries()->Strings(0), Entry("Gone0|Text 0|Текст|"));
  EXPECT_EQ(L->RemovedEntries()->Strings(2), Entry("Gone10|Text 10|Текст|"));
  EXPECT_EQ(L->ExtendedTranslations()->Count(), Keys / 5);
  // A second load finds every extended item again rather than adding it.
  ExpectLoadWithinBound("300,000 keys again", [&] { L->LoadFromFile(File, false); });
  EXPECT_EQ(L->ExtendedTranslations()->Count(), Keys / 5);
  std::filesystem::remove(File);
}

// Sections in reverse order: each one went to its sorted place, moving all
// those after it (a million took hours).
TEST_F(HostileSizes, LanguageFileOfManySectionsLoads) {
  constexpr Integer Sections = 300000;
  std::string Text = "[Captions]\r\nTTrSetupForm.Button1=OK~!@#Да~!@#\r\n";
  Text.reserve(Text.size() + 12 * static_cast<size_t>(Sections));
  for (Integer I = Sections; I > 0; --I) Text += "[S" + IntToStr(I) + "]\r\n";
  TtrLang* L = Form();
  const std::string File = HostileLanguageFile("sections.lng", Text);
  ExpectLoadWithinBound("300,000 sections", [&] { L->LoadFromFile(File, true); });
  ASSERT_EQ(L->Captions()->Count(), 1);
  EXPECT_EQ(L->Captions()->Strings(0), Entry("Button1|OK|Да|"));

  // The store itself: sections in sorted order, a repeated name (any case)
  // continuing the first one with the first one's spelling.
  TStringList Lines;
  for (Integer I = Sections; I > 0; --I) {
    Lines.Add("[S" + IntToStr(I) + "]");
    Lines.Add("k=" + IntToStr(I));
  }
  Lines.Add("[s7]");
  Lines.Add("j=later");
  TMemIniFile Ini;
  ExpectLoadWithinBound("300,000 sections in the store", [&] { Ini.LoadFromLines(&Lines); });
  EXPECT_EQ(Ini.SectionCount(), Sections);
  EXPECT_EQ(Ini.GetValue("S1", "k", "?"), "1");
  EXPECT_EQ(Ini.GetValue("s300000", "k", "?"), "300000");
  EXPECT_EQ(Ini.GetValue("S7", "j", "?"), "later");
  TStringList Names;
  Ini.ListSections(&Names);
  ASSERT_EQ(Names.Count(), Sections);
  EXPECT_EQ(Names.Strings(0), "S1");
  EXPECT_EQ(Names.Strings(1), "S10");
  EXPECT_EQ(Names.Strings(Sections - 1), "S99999");
  ASSERT_NE(Names.IndexOf("S7"), -1);
  EXPECT_EQ(Names.Strings(Names.IndexOf("S7")), "S7") << "the first spelling stays";
  std::filesystem::remove(File);
}

// A million sections (11 MB) in reverse order: read by the language
// component within memory a small multiple of the file, the one caption
// found among them.
TEST_F(HostileSizes, LanguageFileOfAMillionSectionsLoads) {
  constexpr Integer Sections = 1000000;
  std::string Text = "[Captions]\r\nTTrSetupForm.Button1=OK~!@#Да~!@#\r\n";
  Text.reserve(Text.size() + 12 * static_cast<size_t>(Sections));
  for (Integer I = Sections; I > 0; --I) Text += "[S" + IntToStr(I) + "]\r\n";
  TtrLang* L = Form();
  const std::string File = HostileLanguageFile("million.lng", Text);
  Text = std::string();
  ExpectLoadWithinBound("a million sections", [&] { L->LoadFromFile(File, true); });
  ASSERT_EQ(L->Captions()->Count(), 1);
  EXPECT_EQ(L->Captions()->Strings(0), Entry("Button1|OK|Да|"));
  ExpectPeakMemoryUnderOneGigabyte("a million sections");
  std::filesystem::remove(File);
}

// One caption of 60 MB: read, split into its languages and applied once. A
// value of 60 MB of delimiters announced fifteen million languages, each
// given a text and a name (gigabytes) before the file was refused.
TEST_F(HostileSizes, LanguageFileOfOneLargeValueLoads) {
  {
    std::string Delimiters = "[Captions]\r\nTTrSetupForm.Button1=";
    for (Integer I = 0; I < (15 << 20); ++I) Delimiters += "~!@#";
    TtrLang* L = Form();
    const std::string File = HostileLanguageFile("delimiters.lng", Delimiters + "\r\n");
    ExpectLoadWithinBound("60 MB of delimiters", [&] {
      try {
        L->LoadFromFile(File, true);
        ADD_FAILURE() << "a file of more than 255 languages was loaded";
      } catch (const ELanguageError& E) {
        EXPECT_NE(E.Message().find("more than 255 languages"), std::string::npos) << E.Message();
      }
    });
    EXPECT_EQ(L->Captions()->Count(), 0);
    ExpectPeakMemoryUnderOneGigabyte("60 MB of delimiters");
    std::filesystem::remove(File);
  }
  const std::string Value(60u << 20, 'x');
  TtrLang* L = Form();
  const std::string File = HostileLanguageFile(
      "value.lng", "[Captions]\r\nTTrSetupForm.Button1=" + Value + "~!@#short~!@#\r\n[Hints]\r\nTTrSetupForm.Button1=h\r\n");
  ExpectLoadWithinBound("a value of 60 MB", [&] { L->LoadFromFile(File, true); });
  ASSERT_EQ(L->Captions()->Count(), 1);
  EXPECT_TRUE(L->Captions()->Strings(0) == Entry("Button1|") + Value + Entry("|short|"));
  EXPECT_EQ(L->Hints()->Strings(0), Entry("Button1|h|h|"));
  ExpectPeakMemoryUnderOneGigabyte("a value of 60 MB");
  std::filesystem::remove(File);
}

// A caption of 60 MB loaded into a form and applied to its button: the
// memory taken stays a small multiple of the value (testing whether the
// form's own entry came first folded the whole first entry, 15 times its
// size).
TEST_F(HostileSizes, LargeValueAppliedToAFormTakesASmallMultipleOfItsSize) {
  const size_t Size = 60u << 20;
  TForm Form(nullptr);
  Form.SetName("Form1");
  auto* Button = new TButton(&Form);
  Button->SetName("Button1");
  Button->SetParent(&Form);
  auto* L = new TtrLang(&Form);
  L->SetNumOfLanguages(2);
  long Growth = 0;
  {
    TStringStream S("[Captions]\r\nTForm.Button1=" + std::string(Size, 'x') + "~!@#short~!@#\r\n");
    Growth = PeakMemoryGrowthOf(
        [&] { ExpectLoadWithinBound("a value of 60 MB applied", [&] { L->LoadAllFromStream(&S, true); }); });
  }
  ASSERT_EQ(L->Captions()->Count(), 1);
  EXPECT_EQ(Button->Caption().size(), Size);
  if (Growth >= 0) {
    EXPECT_LT(Growth, static_cast<long>(8 * Size)) << "bytes taken beyond the stream";
  }
}
