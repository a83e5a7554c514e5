// Text language files: saving, loading, merging and loading one language,
// with the file's languages in any order, and files that must be refused.
#include "i18n/trCompExtended.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileNames.h"
#include "tests/i18n/I18nTestSupport.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {
// Unlike the gathering tests' helper this leaves byte 1 and line breaks inside texts as they are,
// so an entry may span several lines. The result is meant for comparing whole lists.
std::string LanguageLines(const TStrings* L) {
  std::string S;
  for (Integer I = 0; I < L->Count(); ++I) S += L->Strings(I) + "\n";
  return S;
}

// The lines in sorted order: a whole-file load takes the file's key order.
std::string SortedLines(const TStrings* L) {
  // Sorting a copy leaves the component's list in its own order, which SaveAllAndLoadBack still
  // checks by index afterwards.
  TStringList S;
  S.Assign(const_cast<TStrings*>(L));
  S.Sort();
  return LanguageLines(&S);
}

// Puts "\r" before each "\n", so file texts can be written with plain "\n". A text that already
// holds "\r\n" would come out with "\r\r\n".
std::string Crlf(const std::string& S) {
  std::string Out;
  for (char C : S) {
    if (C == '\n') Out += '\r';
    Out += C;
  }
  return Out;
}

// Returns the message of an Exception raised by Do. Other exception types pass through and fail
// the test, and "(no error)" contains none of the messages looked for, so a call that wrongly
// succeeds fails too.
template <class F>
std::string ErrorOf(F Do) {
  try {
    Do();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no error)";
}
}  // namespace

class LanguageFiles : public I18nTest {
protected:
  // English and Russian; Label1, Button1, Button10 and a status bar panel.
  TtrLang* Dialog() {
    TtrLang* L = NewLang();
    TStringList Names;
    Names.Add("English");
    Names.Add("Russian");
    L->SetLangNames(&Names);
    TForm* F = dynamic_cast<TForm*>(L->Owner());
    F->SetName("TrSetupForm");
    // The three are TButtons whatever their names say, which is what lets Caption() below cast any
    // of them. Button1 and Button10 are both there because one name begins with the other.
    for (const char* N : {"Label1", "Button1", "Button10"}) {
      auto* B = new TButton(F);
      B->SetName(N);
      B->SetParent(F);
    }
    auto* Bar = new TStatusBar(F);
    Bar->SetName("StatusBar1");
    Bar->SetParent(F);
    Bar->Panels()->Add();
    TStringList C;
    // The tests address captions by this order: 0 is the form, 1 Label1, 2 Button1 and 3 Button10.
    // A new entry in the middle would shift their indexes.
    for (const char* E : {"TTrSetupForm|Setup|Настройка|", "Label1|Margins|Поля|", "Button1|OK|Да|",
                          "Button10|Ten|Десять|"})
      C.Add(Entry(E));
    L->SetCaptions(&C);
    TStringList H;
    // The line breaks in both texts matter: a language file holds one entry per line, so saving
    // has to write them in another form.
    H.Add(Entry("Button1|First line\r\nsecond|Первая\r\nвторая|"));
    L->SetHints(&H);
    TStringList Co;
    Co.Add(Entry("StatusBar1.Panels[0].Text|Ready|Готово|"));
    L->SetCollections(&Co);
    TtrExtendedItem* X = L->ExtendedTranslations()->AddItem();
    X->SetIdentifier("Button1.Width");
    X->SetPropertyType(tkInteger);
    X->SetValues(Entry("75|90|"));
    TtrExtendedItem* Y = L->ExtendedTranslations()->AddItem();
    Y->SetIdentifier("Label1.Hint");
    Y->SetPropertyType(tkUString);
    Y->SetValues(Entry("Two\r\nlines|Две\r\nстроки|"));
    L->CompleteKeyedLists();
    return L;
  }
  std::string Path(const std::string& Name) { return TestTempFolder("langfiles") + "/" + Name; }
  static std::string Caption(TComponent* Owner, const char* Name) {
    // Name must be one of the three buttons; the cast result is used unchecked, and StatusBar1 is
    // no TButton.
    return dynamic_cast<TButton*>(Owner->FindComponent(Name))->Caption();
  }
};

TEST_F(LanguageFiles, SaveAllAndLoadBack) {
  TtrLang* L = Dialog();
  const std::string File = Path("all.lng");
  L->SaveAllToFile(File, "~!@#");
  const std::string Text = ReadAllText(File);
  EXPECT_NE(Text.find("[OPTIONS]\r\nDELIMITER=~!@#\r\n"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Language_1=English\r\nLanguage_2=Russian\r\n"), std::string::npos);
  EXPECT_NE(Text.find("TTrSetupForm.Label1=Margins~!@#Поля~!@#\r\n"), std::string::npos);
  // In the file a line break inside a text is written as the bytes 19 and 1A hex. In these
  // literals the hex escape ends at the first character that is no hex digit, so the text after it
  // must not start with 0-9 or a-f.
  EXPECT_NE(Text.find("TTrSetupForm.Button1=First line\x19\x1Asecond~!@#Первая\x19\x1Aвторая~!@#"),
            std::string::npos);
  // The brackets of "Panels[0]" are written as "-0+" in the key, since a line of the file may
  // otherwise look like a section to a reader of INI text.
  EXPECT_NE(Text.find("TTrSetupForm.StatusBar1.Panels-0+.Text=Ready~!@#"), std::string::npos);
  EXPECT_NE(Text.find("TTrSetupForm.Button1.Width_TypeKind=tkInteger"), std::string::npos);
  EXPECT_NE(Text.find("TTrSetupForm.Label1.Hint=Two\x19\x1Alines~!@#"), std::string::npos);
  // The first "\n" in the file has to be the second half of the first "\r\n", so no lone "\n"
  // comes before it.
  EXPECT_EQ(Text.find('\n'), Text.find("\r\n") + 1);

  // Into an emptied component with other languages: the file's languages and texts.
  TtrLang* M = Dialog();
  M->Captions()->Clear();
  M->Hints()->Clear();
  M->Collections()->Clear();
  M->ExtendedTranslations()->Clear();
  // Three languages here against two in the file show that a clearing load takes over the file's
  // list of languages, shrinking the component's if need be.
  M->SetNumOfLanguages(3);
  M->LoadAllFromFile(File, true);
  EXPECT_EQ(LanguageLines(M->LangNames()), "English\nRussian\n");
  EXPECT_EQ(M->NumOfLanguages(), 2);
  EXPECT_EQ(SortedLines(M->Captions()), SortedLines(L->Captions()));
  EXPECT_EQ(M->Captions()->Strings(0), L->Captions()->Strings(0));  // the form's own entry first
  EXPECT_EQ(LanguageLines(M->Hints()), LanguageLines(L->Hints()));
  EXPECT_EQ(LanguageLines(M->Collections()), LanguageLines(L->Collections()));
  ASSERT_EQ(M->ExtendedTranslations()->Count(), 2);
  EXPECT_EQ(M->ExtendedTranslations()->ItemAt(0)->Values(), Entry("75|90|"));
  EXPECT_EQ(M->ExtendedTranslations()->ItemAt(0)->PropertyType(), tkInteger);
  // A line break in an extended value no longer splits the file.
  EXPECT_EQ(M->ExtendedTranslations()->ItemAt(1)->Values(), Entry("Two\r\nlines|Две\r\nстроки|"));
  EXPECT_EQ(Caption(M->Owner(), "Label1"), "Margins");

  // Saved again over itself: the same file.
  M->SaveAllToFile(File, "~!@#");
  // Compares the complete file, so escapes, key spelling, type kinds and the order of entries have
  // to survive the load and the second save unchanged.
  EXPECT_EQ(ReadAllText(File), Text);
}

TEST_F(LanguageFiles, LoadsPlaceTextsByLanguageName) {
  const std::string File = Path("load.lng");
  // A value without delimiter is the text of languages 1 and 2; "я" (byte
  // 255 in Windows-1251) is a text like any other.
  WriteAllText(File, "[Captions]\r\nTTrSetupForm.Label1=Hello\r\nTTrSetupForm.Button10=\xFF\r\n"
                     "[Extended]\r\nTTrSetupForm.Button1.Width=1~!@#2~!@#\r\n"
                     "TTrSetupForm.Button1.Width_TypeKind=tkNonsense\r\n");
  TtrLang* L = Dialog();
  // The answer is the number of captions read, Label1 and Button10. The file names no languages,
  // so its texts go to the component's languages by position.
  EXPECT_EQ(L->LoadTypeFromFile(stCaptions, File, false), 2);
  EXPECT_EQ(L->Captions()->Strings(1), Entry("Label1|Hello|Hello|"));
  EXPECT_EQ(L->Captions()->Strings(3), Entry("Button10|я|я|"));
  L->LoadExtendedFromFile(File, false);
  EXPECT_EQ(L->ExtendedTranslations()->ItemAt(0)->Values(), Entry("1|2|"));
  // The item was tkInteger before the load; a type name that is not recognised replaces that with
  // tkUnknown instead of refusing the file.
  EXPECT_EQ(L->ExtendedTranslations()->ItemAt(0)->PropertyType(), tkUnknown);
  EXPECT_EQ(L->Captions()->Count(), 4);  // replaced in place, not a second Label1

  // A load without clearing, languages in the opposite order and one the
  // component lacks: texts by name, German appended, the label shows the new text.
  WriteAllText(File, Crlf("[Language names - for internal use only!]\nLanguage_1=Russian\nLanguage_2=German\n"
                          "Language_3=English\n[Captions]\nTTrSetupForm.Label1=Края~!@#Ränder~!@#Edges~!@#\n"
                          "TTrSetupForm.Label2=Новая~!@#Neu~!@#New~!@#\n"));
  L->LoadTypeFromFile(stCaptions, File, false);
  EXPECT_EQ(LanguageLines(L->LangNames()), "English\nRussian\nGerman\n");
  EXPECT_EQ(L->NumOfLanguages(), 3);
  // The file's order is Russian, German, English, so "Края", "Ränder", "Edges" go to columns 2, 3
  // and 1. The new German column stands last because the component's own languages keep their
  // places.
  EXPECT_EQ(L->Captions()->Strings(1), Entry("Label1|Edges|Края|Ränder|"));
  // With three languages now, this entry still has two texts: entries the file does not mention
  // are not padded.
  EXPECT_EQ(L->Captions()->Strings(2), Entry("Button1|OK|Да|"));  // not in the file: kept as it was
  EXPECT_EQ(Caption(L->Owner(), "Label1"), "Edges");
  // Label2 is no component of the form: tidied away.
  EXPECT_EQ(L->Captions()->Count(), 4);
}

TEST_F(LanguageFiles, OneLanguageByName) {
  const std::string File = Path("one.lng");
  WriteAllText(File, Crlf("[Language names - for internal use only!]\nLanguage_1=English\nLanguage_2=German\n"
                          "[Captions]\nTTrSetupForm.Label1=Margins~!@#Rand\x19\x1Azeile~!@#\n"
                          "[Extended]\nTTrSetupForm.Button1.Width=75~!@#120~!@#\n"));
  TtrLang* L = Dialog();
  const std::string Before = LanguageLines(L->Captions());
  L->LoadLanguageFromFile(File, "French");  // the file lacks it: nothing changes
  EXPECT_EQ(LanguageLines(L->Captions()), Before);
  EXPECT_EQ(L->NumOfLanguages(), 2);
  // By default a language the file lacks is passed over silently; with this setting the same call
  // raises an error naming the language and the file.
  L->SetDoRaiseExceptions(true);
  EXPECT_EQ(ErrorOf([&] { L->LoadLanguageFromFile(File, "French"); }), "French not found in " + File);

  L->LoadLanguageFromFile(File, "German");
  EXPECT_EQ(LanguageLines(L->LangNames()), "English\nRussian\nGerman\n");
  // Only the German text is added, as column 3; the Russian text, for which the file has no
  // language, stays in column 2. The escaped pair from the file is a line break again.
  EXPECT_EQ(L->Captions()->Strings(1), Entry("Label1|Margins|Поля|Rand\r\nzeile|"));
  EXPECT_EQ(L->ExtendedTranslations()->ItemAt(0)->Values(), Entry("75|90|120|"));
  // Loading a language does not by itself show it; the button takes the German text once language
  // 3 is made active.
  L->SetActiveLanguage(3);
  EXPECT_EQ(Caption(L->Owner(), "Label1"), "Rand\r\nzeile");
}

TEST_F(LanguageFiles, SavingOneTypeKeepsTheRestOfTheFile) {
  const std::string File = Path("one-type.lng");
  // The keys cover three cases: another form's entries, which must stay, and stale entries of this
  // form under its name (TrSetupForm) and under its class (TTrSetupForm), which must both go.
  // Saving writes only the class form.
  WriteAllText(File, Crlf("[Hints]\nTOther.Button1=Other form~!@#\n[Captions]\nTOther.Label1=Theirs~!@#\n"
                          "TrSetupForm.Stale=by name~!@#\nTTrSetupForm.Gone=old~!@#\n"));
  TtrLang* L = Dialog();
  // Returns the number of entries written, the four captions Dialog() sets up.
  EXPECT_EQ(L->SaveTypeToFile(stCaptions, File, "~!@#"), 4);
  const std::string Text = ReadAllText(File);
  EXPECT_NE(Text.find("TOther.Button1=Other form~!@#"), std::string::npos);
  EXPECT_NE(Text.find("TOther.Label1=Theirs~!@#"), std::string::npos);
  EXPECT_EQ(Text.find("TrSetupForm.Stale"), std::string::npos);
  EXPECT_EQ(Text.find("TTrSetupForm.Gone"), std::string::npos);
  EXPECT_NE(Text.find("TTrSetupForm.Button10=Ten~!@#Десять~!@#"), std::string::npos);
}

TEST_F(LanguageFiles, MergeKeepsAndReplacesWithColumnsAligned) {
  const std::string File = Path("merge.lng");
  // Russian first, a language the component lacks, and only some keys.
  WriteAllText(File, Crlf("[Language names - for internal use only!]\nLanguage_1=Russian\nLanguage_2=Klingon\n"
                          "Language_3=English\n[Captions]\nTTrSetupForm.Label1=Края~!@#qagh~!@#Edges~!@#\n"
                          "[Hints]\nTTrSetupForm.Label1=Подсказка~!@#x~!@#Tip~!@#\n"));
  TtrLang* L = Dialog();
  EXPECT_TRUE(L->MergeFromFile(File));
  // A merge keeps the component's languages: Klingon is not appended, whereas LoadTypeFromFile
  // above did append German.
  EXPECT_EQ(LanguageLines(L->LangNames()), "English\nRussian\n");
  // File columns Russian, Klingon, English are picked by name: "Edges" goes to column 1, "Края" to
  // column 2, and "qagh" is left out.
  EXPECT_EQ(L->Captions()->Strings(1), Entry("Label1|Edges|Края|"));
  EXPECT_EQ(L->Captions()->Strings(2), Entry("Button1|OK|Да|"));
  // The file's hints section has no Button1, so the component's entry stays, and the file's Label1
  // is added after it.
  EXPECT_EQ(L->Hints()->Strings(0), Entry("Button1|First line\r\nsecond|Первая\r\nвторая|"));
  EXPECT_EQ(L->Hints()->Strings(1), Entry("Label1|Tip|Подсказка|"));
  EXPECT_EQ(L->Collections()->Strings(0), Entry("StatusBar1.Panels[0].Text|Ready|Готово|"));
  // A missing file is answered with false, not with an exception.
  EXPECT_FALSE(L->MergeFromFile(Path("missing.lng")));
}

TEST_F(LanguageFiles, FileLanguageNames) {
  const std::string File = Path("names.lng");
  WriteAllText(File, Crlf("[Language names - for internal use only!]\nLanguage_1=English\nLanguage_2=Deutsch\n"));
  TtrLang* L = Dialog();
  TStringList N;
  L->GetFileLanguageNames(File, &N);
  EXPECT_EQ(LanguageLines(&N), "English\nDeutsch\n");
  // A component without an owner has no form. N still holds the two names from the call before, so
  // a count of 0 shows the list is emptied and not just left alone.
  TtrLang Free(nullptr);
  Free.GetFileLanguageNames(File, &N);
  EXPECT_EQ(N.Count(), 0);
}

TEST_F(LanguageFiles, EncodingsReadAlike) {
  const std::string Utf8 = Crlf("[Captions]\nTTrSetupForm.Label1=Поля~!@#Края~!@#\n");
  // FF FE is the byte order mark of little-endian UTF-16, so the loop below writes the low byte of
  // each unit first. The characters used here take one unit each.
  std::string Utf16 = "\xFF\xFE";
  for (char16_t C : std::u16string(u"[Captions]\r\nTTrSetupForm.Label1=Поля~!@#Края~!@#\r\n")) {
    Utf16 += static_cast<char>(C & 0xFF);
    Utf16 += static_cast<char>(C >> 8);
  }
  // The first two byte strings carry no mark, so the reader has to tell UTF-8 from Windows-1251 by
  // the content. The texts differ from those in Dialog(), so a load that did nothing would not
  // pass.
  for (const std::string& Bytes : {Utf8, Utf8ToCodePage(Utf8, 1251), Utf16}) {
    const std::string File = Path("enc.lng");
    WriteAllText(File, Bytes);
    TtrLang* L = Dialog();
    L->LoadTypeFromFile(stCaptions, File, false);
    EXPECT_EQ(L->Captions()->Strings(1), Entry("Label1|Поля|Края|"));
  }
}

TEST_F(LanguageFiles, BadFilesChangeNothing) {
  std::string Many = "[Language names - for internal use only!]\r\n";
  // 256 names are one more than the limit, the smallest count that must be refused.
  for (Integer I = 1; I <= 256; ++I) Many += "Language_" + IntToStr(I) + "=L" + IntToStr(I) + "\r\n";
  struct TCase {
    const char* Name;
    std::string Content;  // "" with Size: a sparse file of that size
    Int64 Size;
    const char* Message;
  };
  // The length given for binary.lng is needed because its text starts with a zero byte, at which a
  // plain conversion would stop. huge.lng is one byte over the limit. In delim.lng byte 1 stands
  // inside a text; in the lists it would split "ab" into two languages.
  const TCase Cases[] = {
      {"junk.lng", "just some text\r\nwith = signs\r\n", 0, "is not a language file"},
      {"binary.lng", std::string("\x00\x01\x02[", 4), 0, "is not a language file"},
      {"many.lng", Many, 0, "more than 255 languages"},
      {"huge.lng", "", MaxMemIniFileSize + 1, "64 MiB"},
      {"delim.lng", "[Captions]\r\nTTrSetupForm.Label1=a\x01" "b~!@#\r\n", 0, "separates the languages"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Path(C.Name);
    // resize_file needs an existing file, so the comma expression first writes an empty one and
    // then yields its path.
    if (C.Size > 0) std::filesystem::resize_file((WriteAllText(File, ""), File), static_cast<uintmax_t>(C.Size));
    else WriteAllText(File, C.Content);
    TtrLang* L = Dialog();
    const std::string Captions = LanguageLines(L->Captions()), Names = LanguageLines(L->LangNames());
    // The four loads run on the same component without resetting it, so the comparison after the
    // loop catches a change made by any of them. Passing true also shows that a refused file is
    // turned down before the lists are cleared.
    for (auto Do : std::initializer_list<std::function<void()>>{
             [&] { L->LoadAllFromFile(File, true); }, [&] { L->LoadTypeFromFile(stCaptions, File, true); },
             [&] { L->MergeFromFile(File); }, [&] { L->LoadLanguageFromFile(File, "English"); }}) {
      const std::string Message = ErrorOf(Do);
      EXPECT_NE(Message.find(File), std::string::npos) << Message;
      EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
    }
    EXPECT_EQ(LanguageLines(L->Captions()), Captions);
    EXPECT_EQ(LanguageLines(L->LangNames()), Names);
    // Streams answer -1 and change nothing.
    if (C.Size == 0) {
      // The size case is left out here because its Content is empty; it exists only as a file.
      TStringStream S(C.Content);
      EXPECT_EQ(L->LoadTypeFromStream(stCaptions, &S, true), -1);
      EXPECT_EQ(LanguageLines(L->Captions()), Captions);
    }
  }
}

TEST_F(LanguageFiles, RefusedSavesLeaveTheFile) {
  struct TCase {
    const char* Name;
    const char* Content;  // nullptr: no file
    TStringsType Type;
    std::function<void(TtrLang*)> Change;
    const char* Message;
  };
  // The first two cases protect a file already there, whatever the component holds. In the last
  // two an entry cannot be written: "a~!@#b" contains the delimiter passed to the save, and
  // "SKey=1" contains the "=" that ends a key in the file.
  const TCase Cases[] = {
      {"dict.TRB", "TRB binary", stCaptions, nullptr, "binary language file"},
      {"notes.txt", "my notes\r\n", stCaptions, nullptr, "holds something other than a language file"},
      {"delim.lng", nullptr, stCaptions, [](TtrLang* L) { L->Captions()->Add(Entry("Button1|a~!@#b||")); },
       "Captions entry \"Button1\""},
      {"eq.lng", nullptr, stStrings, [](TtrLang* L) { L->Strings()->Add(Entry("SKey=1|a|b|")); },
       "Strings entry \"SKey=1\""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Path(C.Name);
    // Clears what an earlier run may have left, so the cases without Content really start with no
    // file; remove() accepts a missing one.
    std::filesystem::remove(File);
    if (C.Content) WriteAllText(File, C.Content);
    TtrLang* L = Dialog();
    if (C.Change) C.Change(L);
    for (auto Do : std::initializer_list<std::function<void()>>{[&] { L->SaveAllToFile(File, "~!@#"); },
                                                                 [&] { L->SaveTypeToFile(C.Type, File, "~!@#"); }}) {
      const std::string Message = ErrorOf(Do);
      EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
      EXPECT_NE(Message.find(File), std::string::npos) << Message;
    }
    // Compared as raw bytes, so even a rewrite with another encoding would show. Where there was
    // no file, a refused save must not leave an empty or partial one.
    if (C.Content) EXPECT_EQ(ReadAllBytes(File), C.Content);
    else EXPECT_FALSE(FileExists(File));
  }
}
