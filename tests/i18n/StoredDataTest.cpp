/*
 * These tests cover how the translation lists travel through a form's stored binary block. A
 * payload is a run of header lines such as stCaptions, each followed by its entries; reading fills
 * the matching lists and writing must give the same bytes again. Forms are read from text, and the
 * payload and the lists' text are then compared. An inherited form is read on top of its ancestor,
 * where entries merge by key instead of replacing the list, and the block is left out when nothing
 * differs from the ancestor.
 */
#include "tests/i18n/I18nTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Copies the bytes with an explicit size, since M's memory has no closing zero to rely on and M
// ends with the function.
std::string Payload(TtrCustomLang* L) {
  TMemoryStream M;
  L->WriteTranslationData(&M);
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

// Writing leaves the stream at its end, so it is rewound first; otherwise the reader would find no
// data. Empty bytes give an empty stream.
void ReadPayload(TtrCustomLang* L, const std::string& Bytes) {
  TMemoryStream M;
  if (!Bytes.empty()) M.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  M.SetPosition(0);
  L->ReadTranslationData(&M);
}

// Every list's lines, one block per type.
std::string AllLists(TtrCustomLang* L) {
  std::string S;
  // Some types have no list of their own, and ListOfType gives null for them, so they are skipped.
  for (Integer T = 0; T < StringsTypeCount; ++T)
    if (TStrings* List = L->ListOfType(static_cast<TStringsType>(T)))
      S += StringsTypeName(static_cast<TStringsType>(T)) + ":\n" + List->Text();
  return S;
}
}  // namespace

class StoredData : public I18nTest {
protected:
  // Reads a second description into a form already read (an inherited form).
  void ReadInto(TComponent* Form, const std::string& FormText) {
    TStringStream Text(FormText);
    TMemoryStream Binary;
    ObjectTextToBinary(&Text, &Binary);
    // The conversion leaves Binary at its end, and ReadComponent starts from the current position.
    Binary.SetPosition(0);
    ReadComponent(&Binary, Form);
  }
};

TEST_F(StoredData, AStoredFormGivesItsListsAndWritesThemBackUnchanged) {
  TtrLang* L = LangOf(ReadForm(I18nData("TrSetup.form")));
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->NumOfLanguages(), 2);
  const struct {
    TStrings* List;
    Integer Count;
  } Counts[] = {{L->Captions(), 4}, {L->Hints(), 2},         {L->DisplayLabels(), 0}, {L->Fonts(), 1},
                {L->MultiLines(), 0}, {L->DlgsCaptions(), 15}, {L->Strings(), 0},      {L->OtherStrings(), 2},
                {L->Locales(), 0},    {L->Collections(), 0},   {L->CharSets(), 2}};
  // On a mismatch the message prints all lists, because the counts alone would not tell which list
  // is wrong.
  for (const auto& C : Counts) EXPECT_EQ(C.List->Count(), C.Count) << AllLists(L);
  EXPECT_EQ(L->Captions()->Strings(0), Entry("TTrSetupForm|Contour-section setup|Настройка разреза|"));
  EXPECT_EQ(L->Captions()->Strings(2), Entry("Label2|Résumé|Сводка|"));
  // An entry with no text in either language is kept, so its key survives the round trip.
  EXPECT_EQ(L->Captions()->Strings(3), Entry("PSLinesVisible|||"));
  // Field 0 is the key, so 2 picks the second language below. A line break inside a text must come
  // back as a real CR LF, although the payload also parts its entries by lines.
  EXPECT_EQ(GetDelimitedField(L->Hints()->Strings(1), 1, 1), "Show lines\r\non the section");
  EXPECT_EQ(GetDelimitedField(L->Hints()->Strings(1), 1, 2), "Показать линии\r\nна разрезе");
  EXPECT_EQ(L->DlgsCaptions()->Strings(4), Entry("Yes|&Yes||"));
  EXPECT_EQ(L->OtherStrings()->Strings(1), Entry("TTrSetupForm.HelpFile|||"))
      << "a key that only begins with the form's class name stays in its place";

  const std::string Original = I18nBytes("TrSetup.payload");
  // Compares byte for byte, so a change in list order, header spelling or line breaks fails here
  // too.
  EXPECT_EQ(Payload(L), Original);

  // The whole form written and read again carries the same data.
  TMemoryStream Binary;
  WriteComponent(&Binary, L->Owner());
  TMemoryStream Text;
  Binary.SetPosition(0);
  ObjectBinaryToText(&Binary, &Text);
  const std::string FormText(static_cast<const char*>(Text.Memory()), static_cast<size_t>(Text.Size()));
  EXPECT_NE(FormText.find("TranslationData = {"), std::string::npos) << FormText;
  EXPECT_EQ(FormText.find("Captions"), std::string::npos) << "the lists are not stored as properties";
  EXPECT_EQ(FormText.find("DoNotTranslate"), std::string::npos) << "empty: not stored";
  EXPECT_EQ(FormText.find("SmartExcludeProps"), std::string::npos) << "empty: not stored";
  EXPECT_NE(FormText.find("ExcludedProperties.Strings"), std::string::npos) << FormText;
  TtrLang* Again = LangOf(ReadForm(FormText));
  ASSERT_NE(Again, nullptr);
  // After going through binary, text and binary again, the second component must still write the
  // same payload.
  EXPECT_EQ(Payload(Again), Original);
}

TEST_F(StoredData, VariantsReadToTheSameLists) {
  TtrLang* Main = LangOf(ReadForm(I18nData("TrSetup.form")));
  ASSERT_NE(Main, nullptr);
  // The lists of the main form are the yardstick: each variant may be stored differently but has
  // to end up equal both in memory and when written.
  const std::string Expected = AllLists(Main);
  const std::string Original = I18nBytes("TrSetup.payload");
  for (const char* Name : {"TrSetupOwnerLast.form", "TrSetupCapitals.form", "TrSetupCp1251.form",
                           "TrSetupTabs.form"}) {
    TtrLang* L = LangOf(ReadForm(I18nData(Name)));
    ASSERT_NE(L, nullptr) << Name;
    EXPECT_EQ(AllLists(L), Expected) << Name;
    EXPECT_EQ(Payload(L), Original) << Name << ": written back as UTF-8 with byte 1";
  }
}

TEST_F(StoredData, EmptyListsAndPayloadsWithoutHeaders) {
  TtrLang* L = NewLang();
  // A new component starts with the standard dialog entries; without them the payload is nothing
  // but the headers, which are written even for empty lists.
  L->DlgsCaptions()->Clear();
  const std::string Empty = Payload(L);
  EXPECT_EQ(Empty,
            "stCaptions\r\nstHints\r\nstDisplayLabels\r\nstFonts\r\nstMultiLines\r\nstDlgsCaptions\r\n"
            "stStrings\r\nstOtherStrings\r\nstLocales\r\nstCollections\r\nstCharSets\r\n");
  L->Captions()->Add(Entry("Label1|A|"));
  ReadPayload(L, "no header\r\nLabel9\x01Z\x01\r\n");
  EXPECT_EQ(L->Captions()->Count(), 1) << "a payload without a header leaves the lists";
  // Text before the first header is skipped, and the item under a type without a list is dropped
  // instead of landing in another list. The header stcaptions is found ignoring case and replaces
  // Label1 with its own two lines.
  ReadPayload(L, "ignored\r\nstListView_TreeView_Items\r\nItem\x01X\x01\r\nstcaptions\r\n\r\nNoDelim\r\n");
  ASSERT_EQ(L->Captions()->Count(), 2);
  EXPECT_EQ(L->Captions()->Strings(0), "") << "an empty line is an empty entry";
  EXPECT_EQ(L->Captions()->Strings(1), "NoDelim");
  ReadPayload(L, Empty);
  EXPECT_EQ(AllLists(L).find('\x01'), std::string::npos) << "every header clears its list";
}

TEST_F(StoredData, AnInheritedFormMergesIntoItsAncestorsTexts) {
  // The literals are split after \x01 where A, B, C or F follows, because those letters are hex
  // digits and would become part of the escape.
  const std::string Ancestor = "stCaptions\r\nLabel1\x01" "A\x01" "B\x01\r\nLabel2\x01X\x01Y\x01\r\n";
  const std::string Descendant = "stCaptions\r\nLabel1\x01\x01" "C\x01\r\nLabel3\x01N\x01M\x01\r\n"
                                 "TTrSetupForm\x01" "F\x01G\x01\r\n";
  // The form holds the labels: applying at the end of loading takes out
  // entries whose component is missing.
  TTrSetupForm* F = ReadForm("object TrSetupForm: TTrSetupForm\n"
                             "  object Label1: TLabel\n  end\n  object Label2: TLabel\n  end\n"
                             "  object Label3: TLabel\n  end\n  object trLang1: TtrLang\n"
                             "    NumOfLanguages = 2\n    LangDelim = 1\n"
                             "    TranslationData = {" + HexOf(Ancestor) + "}\n  end\nend\n");
  // Read into the same form F, so the component already holds the ancestor's lists when this block
  // arrives.
  ReadInto(F, "inherited TrSetupForm: TTrSetupForm\n  inherited trLang1: TtrLang\n"
              "    IsInheritedOwner = True\n"
              "    TranslationData = {" + HexOf(Descendant) + "}\n  end\nend\n");
  TtrLang* L = LangOf(F);
  ASSERT_NE(L, nullptr);
  // Label1 keeps A because the descendant's first text is empty, and takes C over B. Label2 stays
  // as inherited, Label3 is added, and the form's own entry moves to the front although it came
  // last.
  EXPECT_EQ(L->Captions()->Text(),
            Entry("TTrSetupForm|F|G|\r\nLabel1|A|C|\r\nLabel2|X|Y|\r\nLabel3|N|M|\r\n"));

  // Columns merge one by one: the empty first text keeps Open, Ouvrir replaces Otkryt, and the
  // third language, missing in the ancestor, is appended.
  EXPECT_EQ(MergeTranslationEntries(Entry("B|Open|Otkryt|"), Entry("B||Ouvrir|Offnen|"), "\x01"),
            Entry("B|Open|Ouvrir|Offnen|"));
  // The last delimiter closes a field and opens no fourth one, while an empty field in the middle
  // still counts.
  EXPECT_EQ(SplitBySeparator(Entry("k|a|b|"), "\x01")->Count(), 3);
  EXPECT_EQ(SplitBySeparator(Entry("k||b"), "\x01")->Strings(1), "");
  TStringList Items;
  for (const char* S : {"a", "", "b"}) Items.Add(S);
  EXPECT_EQ(JoinWithSeparator(&Items, ",", false), "a,,b");
  EXPECT_EQ(JoinWithSeparator(&Items, ",", true), "a,b");
  // The whole key is compared, ignoring case: label2 is found at 2, behind the form and Label1,
  // while Label is merely the start of a key and gives -1.
  EXPECT_EQ(FindEntryByKey(L->Captions(), Entry("label2|q|"), "\x01"), 2);
  EXPECT_EQ(FindEntryByKey(L->Captions(), Entry("Label|q|"), "\x01"), -1);
}

TEST_F(StoredData, TranslationDataIsStoredWithoutAncestorOrWhenItDiffers) {
  TtrLang* L = NewLang();
  L->DlgsCaptions()->Clear();
  TMemoryStream S;
  TWriter W(&S);
  EXPECT_TRUE(L->TranslationDataNeeded(&W)) << "no ancestor: stored even with empty lists";

  // It has no owner and gets its dialog entries cleared like L, so the two start with equal lists.
  TtrLang Ancestor(nullptr);
  Ancestor.DlgsCaptions()->Clear();
  W.SetAncestor(&Ancestor);
  EXPECT_FALSE(L->TranslationDataNeeded(&W)) << "the same lists as the ancestor";
  L->Hints()->Add(Entry("Label1|A|"));
  EXPECT_TRUE(L->TranslationDataNeeded(&W));
  // The hint still differs from the ancestor, but the inherited-data flag outweighs the comparison
  // and keeps the block from being stored.
  L->SetUseInheritedData(true);
  EXPECT_FALSE(L->TranslationDataNeeded(&W));
}
