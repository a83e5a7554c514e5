/*
 * Drives TStringList through its public calls and compares the resulting lines, texts and events
 * with literal values. Most tests load a list with Fill or a text setter and read it back through
 * ItemsOf, which turns it into a plain vector that can be compared whole. Several tables run on
 * one shared list, so each load must replace what the previous case left. The file tests work in a
 * directory made and removed around them. The last test sends a list through component streaming
 * and back.
 */
#include "platform/classes/StringList.h"

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// Copies the lines in index order, so a comparison also catches wrong order and duplicates.
// Attached objects are not part of the result.
Items ItemsOf(const TStrings& L) {
  Items R;
  for (Integer I = 0; I < L.Count(); ++I) R.push_back(L[I]);
  return R;
}

// Adds the values one by one, so no text parser touches them: quotes, delimiters and blanks arrive
// as they are.
void Fill(TStrings& L, const Items& Values) {
  L.Clear();
  for (const auto& S : Values) L.Add(S);
}

// The brackets keep empty items and outer blanks visible in failure messages: {"a", "", "b"}
// becomes [a][][b].
std::string Join(const Items& V) {
  std::string S;
  for (const auto& I : V) S += "[" + I + "]";
  return S;
}

}  // namespace

// A single empty item must be written as a pair of quotes, because empty text already stands for
// no items. Between other items an empty one needs none, as in a,,b. Blanks, tabs, commas and
// quotes force quoting; semicolons and bytes above 0x7F do not.
TEST(StringList, CommaTextWritesWithTheQuotingRules) {
  const struct {
    Items In;
    const char* Out;
  } Cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"x,y"}, "\"x,y\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a", "", "b"}, "a,,b"},
      {{"tab\there"}, "\"tab\there\""},
      {{"semi;colon", "\xD0\x96"}, "semi;colon,\xD0\x96"},
  };
  TStringList L;
  for (const auto& C : Cases) {
    Fill(L, C.In);
    EXPECT_EQ(L.CommaText(), C.Out) << Join(C.In);
  }
}

// A delimiter at either end implies an empty item beside it, so "a," gives two items. Blanks
// around a quoted item are dropped, and a quote left open takes the rest of the text.
TEST(StringList, CommaTextReadsQuotesBlanksAndEmptyItems) {
  const struct {
    const char* In;
    Items Out;
  } Cases[] = {
      {"", {}},
      {"\"\"", {""}},
      {"a,b", {"a", "b"}},
      {"a b,c", {"a", "b", "c"}},  // a blank splits unquoted items
      {"  \"a b\" ,  c  ", {"a b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"unclosed, to the end", {"unclosed, to the end"}},
  };
  TStringList L;
  for (const auto& C : Cases) {
    L.SetCommaText(C.In);
    EXPECT_EQ(ItemsOf(L), C.Out) << "'" << C.In << "'";
  }
  // A zero byte inside the text ends an item and does not stall the reader.
  L.SetCommaText(std::string("a\0b,c", 5));
  // The explicit length 5 keeps the zero byte in the string; built from a bare literal, the text
  // would stop after "a".
  EXPECT_EQ(ItemsOf(L), (Items{"a", "b", "c"}));
}

TEST(StringList, DelimitedTextFollowsDelimiterQuoteAndStrictness) {
  TStringList L;
  L.SetDelimiter(';');
  L.SetQuoteChar('\'');
  // Without strict mode a blank splits as well as the semicolon, while the comma is an ordinary
  // character here. The quotes keep c;d in one piece.
  L.SetDelimitedText("a b;'c;d';e,f");
  EXPECT_EQ(ItemsOf(L), (Items{"a", "b", "c;d", "e,f"}));
  EXPECT_EQ(L.DelimitedText(), "a;b;'c;d';e,f");

  L.SetStrictDelimiter(true);
  L.SetDelimitedText(" a b ;c");
  // In strict mode only the semicolon splits, so the outer blanks stay part of the item.
  EXPECT_EQ(ItemsOf(L), (Items{" a b ", "c"}));
  // Strict: blanks need no quotes, the delimiter and the quote still do.
  Fill(L, {"a b", "x;y", "it's"});
  EXPECT_EQ(L.DelimitedText(), "a b;'x;y';'it''s'");
  // CommaText keeps its own rules whatever the settings.
  EXPECT_EQ(L.CommaText(), "\"a b\",x;y,it's");

  // Whatever we write reads back as it was.
  const Items Tricky = {"", " lead", "trail ", "q\"uote", "a,b", "x;y", "it's", "\t", "plain"};
  for (bool Strict : {false, true}) {
    TStringList W, R;
    W.SetStrictDelimiter(Strict);
    R.SetStrictDelimiter(Strict);
    Fill(W, Tricky);
    // The text does not carry its settings, so writer and reader need the same strictness. The
    // comma text below is checked in both modes because it must not depend on that setting.
    R.SetDelimitedText(W.DelimitedText());
    EXPECT_EQ(ItemsOf(R), Tricky) << "strict " << Strict << ": " << W.DelimitedText();
    R.SetCommaText(W.CommaText());
    EXPECT_EQ(ItemsOf(R), Tricky) << W.CommaText();
  }
}

TEST(StringList, SortedListsByDuplicatesMode) {
  const struct {
    TDuplicates Mode;
    bool CaseSensitive;
    Items After;
    bool Raises;
  } Cases[] = {
      {dupIgnore, false, {"a", "b", "c"}, false},
      {dupAccept, false, {"a", "b", "B", "c"}, false},
      {dupError, false, {"a", "b", "c"}, true},
      {dupError, true, {"a", "b", "B", "c"}, false},  // "B" differs from "b" here
  };
  for (const auto& C : Cases) {
    TStringList L;
    L.SetDuplicates(C.Mode);
    L.SetCaseSensitive(C.CaseSensitive);
    L.SetSorted(true);
    // Added out of order on purpose: the expected a, b, c shows that Add picks the position
    // itself.
    for (const char* S : {"c", "a", "b"}) L.Add(S);
    bool Raised = false;
    try {
      Integer Index = L.Add("B");
      if (C.Mode == dupIgnore) {
        EXPECT_EQ(Index, 1);  // the index of the "b" already there
      }
    } catch (const EStringListError& E) {
      Raised = true;
      EXPECT_EQ(E.Message(), "String list does not allow duplicates");
    }
    EXPECT_EQ(Raised, C.Raises) << C.Mode;
    // Checked after a raise as well, so a refused Add must leave the three lines untouched.
    EXPECT_EQ(ItemsOf(L), C.After) << C.Mode << " case-sensitive " << C.CaseSensitive;
  }
}

TEST(StringList, FindAndIndexOfOnSortedLists) {
  TStringList L;
  L.SetSorted(true);
  L.SetDuplicates(dupAccept);
  for (const char* S : {"pear", "apple", "fig", "Fig", "kiwi"}) L.Add(S);
  // The two spellings of fig are equal without case, and they stay in the order they were added.
  EXPECT_EQ(ItemsOf(L), (Items{"apple", "fig", "Fig", "kiwi", "pear"}));
  Integer Index = -1;
  EXPECT_TRUE(L.Find("FIG", Index));
  EXPECT_EQ(Index, 1);  // the first of the equal ones
  // "grape" belongs after both figs at 1 and 2 and before "kiwi", hence 3.
  EXPECT_FALSE(L.Find("grape", Index));
  EXPECT_EQ(Index, 3);  // where it would go
  EXPECT_EQ(L.IndexOf("PEAR"), 4);
  EXPECT_EQ(L.IndexOf("plum"), -1);
  // Calls that name a position or overwrite a line could break the sort order, so a sorted list
  // refuses them.
  EXPECT_THROW(L.Insert(0, "x"), EStringListError);
  EXPECT_THROW(L.SetStrings(0, "x"), EStringListError);
  EXPECT_THROW(L.Move(0, 4), EStringListError);
  EXPECT_EQ(L.Count(), 5);  // nothing was lost on the way
  // Turning case sensitivity on re-sorts: upper case first.
  L.SetCaseSensitive(true);
  Integer F;
  EXPECT_FALSE(L.Find("FIG", F));
  EXPECT_TRUE(L.Find("Fig", F));
  EXPECT_EQ(L[F], "Fig");
}

TEST(StringList, NamesAndValues) {
  TStringList L;
  L.SetText("Width=10\r\nformula=a=b+c\r\nnoseparator\r\n =blank name\r\n");
  EXPECT_EQ(L.Values("WIDTH"), "10");           // names compare without case
  EXPECT_EQ(L.Values("Formula"), "a=b+c");      // all after the first separator
  EXPECT_EQ(L.Values("noseparator"), "");
  EXPECT_EQ(L.Names(1), "formula");
  EXPECT_EQ(L.Names(2), "");
  EXPECT_EQ(L.ValueFromIndex(2), "");
  EXPECT_EQ(L.IndexOfName("width"), 0);
  EXPECT_EQ(L.IndexOfName("noseparator"), -1);

  L.SetValues("width", "20");
  // No line has this name yet, so a new one is appended. The call before it found "Width" without
  // case and rewrote the line with the name as passed.
  L.SetValues("Height", "5");
  L.SetValues("formula", "");                   // an empty value deletes the line
  // Deleting the formula line moved "noseparator" from index 2 to 1. Having no separator, the
  // whole line becomes the name.
  L.SetValueFromIndex(1, "none");
  EXPECT_EQ(ItemsOf(L), (Items{"width=20", "noseparator=none", " =blank name", "Height=5"}));

  // A sorted list moves the changed line to its place instead of refusing it.
  TStringList S;
  S.SetSorted(true);
  S.Add("b=1");
  S.Add("c=2");
  S.SetValues("b", "3");
  EXPECT_EQ(ItemsOf(S), (Items{"b=3", "c=2"}));

  TStringList Colon;
  Colon.SetNameValueSeparator(':');
  Colon.Add("Key: value");
  // The blank after the separator belongs to the value and is not trimmed.
  EXPECT_EQ(Colon.Values("key"), " value");
}

// CR, LF and the pair CR LF each count as one break. A break ends a line and does not start
// another, so "\r\n" alone is one empty line and a final break adds nothing.
TEST(StringList, TextSplitsOnEveryLineBreak) {
  const struct {
    const char* In;
    Items Out;
  } Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
  };
  TStringList L;
  for (const auto& C : Cases) {
    L.SetText(C.In);
    EXPECT_EQ(ItemsOf(L), C.Out) << C.In;
  }
  Fill(L, {"a", "", "b"});
  // Writing puts CR LF after every line, the last one included.
  EXPECT_EQ(L.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, ChangeEventsFireOncePerUpdateBracket) {
  TStringList L;
  std::string Log;
  L.SetOnChanging([&](TObject* Sender) {
    EXPECT_EQ(Sender, &L);
    Log += "<";
  });
  L.SetOnChange([&](TObject*) { Log += ">"; });
  L.Add("a");
  L.Add("b");
  EXPECT_EQ(Log, "<><>");
  Log.clear();
  L.BeginUpdate();
  L.BeginUpdate();
  L.SetCommaText("x,y,z");
  L.Delete(0);
  L.EndUpdate();
  // Brackets nest: the first change inside has fired "<", but the inner EndUpdate must not fire
  // ">" while the outer bracket is open.
  EXPECT_EQ(Log, "<");
  L.EndUpdate();
  EXPECT_EQ(Log, "<>");
  Log.clear();
  L.SetText("one\ntwo");  // brackets its own changes
  EXPECT_EQ(Log, "<>");
}

TEST(StringList, EditingSortingAndIndexErrors) {
  TStringList L;
  L.SetCommaText("d,b,a,C");
  // From d,b,a,C the exchange gives C,b,a,d, and the move then takes C to index 2: b,a,C,d.
  L.Exchange(0, 3);
  L.Move(0, 2);
  EXPECT_EQ(ItemsOf(L), (Items{"b", "a", "C", "d"}));
  L.Sort();
  EXPECT_EQ(ItemsOf(L), (Items{"a", "b", "C", "d"}));
  // By length, longest first; equal lengths keep their order.
  L.SetCommaText("bb,a,ccc,dd,e");
  // The callback gets indexes, not strings, and a negative result puts I1 first: "ccc" against
  // "bb" gives 2 - 3 = -1. The sizes are cast before subtracting because unsigned values would
  // wrap around.
  L.CustomSort([](TStringList* List, Integer I1, Integer I2) {
    return static_cast<Integer>(List->Strings(I2).size()) - static_cast<Integer>(List->Strings(I1).size());
  });
  EXPECT_EQ(ItemsOf(L), (Items{"ccc", "bb", "dd", "a", "e"}));

  // These are the two nearest misses for five lines: one below the first index, and Count()
  // itself.
  for (Integer Bad : {-1, 5}) {
    try {
      L.Strings(Bad);
      ADD_FAILURE() << Bad;
    } catch (const EStringListError& E) {
      EXPECT_EQ(E.Message(), "List index out of bounds (" + std::to_string(Bad) + ")");
    }
  }
  EXPECT_THROW(L.Delete(5), EStringListError);
  EXPECT_THROW(L.Insert(6, "x"), EStringListError);
  EXPECT_THROW(L.SetObjects(5, nullptr), EStringListError);
}

TEST(StringList, ObjectsAssignAndEquals) {
  TStringList A, B;
  // These objects live on the stack, so the lists may only point to them and must not free them.
  TObject O1, O2;
  A.AddObject("one", &O1);
  A.AddObject("two", &O2);
  A.SetDelimiter(';');
  B.Add("old");
  // Assign replaces the old line and brings over the objects and the delimiter as well.
  B.Assign(&A);
  EXPECT_EQ(ItemsOf(B), (Items{"one", "two"}));
  EXPECT_EQ(B.Objects(1), &O2);
  EXPECT_EQ(B.Delimiter(), ';');
  EXPECT_EQ(B.IndexOfObject(&O1), 0);
  EXPECT_TRUE(A.Equals(&B));
  B.SetStrings(1, "TWO");
  EXPECT_FALSE(A.Equals(&B));  // exact comparison
  EXPECT_EQ(B.Objects(1), &O2);  // the object stays with its line

  // A loop that read the growing Count() of its own source would never end, so the source's size
  // has to be fixed up front.
  A.AddStrings(&A);  // adding a list to itself doubles it once
  EXPECT_EQ(A.Count(), 4);

  TPersistent NotAList;
  EXPECT_THROW(B.Assign(&NotAList), EConvertError);
}

TEST(StringList, OwnsObjectsFreesRemovedLines) {
  struct TTracked : TObject {
    explicit TTracked(int& F) : Freed(F) {}
    ~TTracked() override { ++Freed; }
    int& Freed;
  };
  int Freed = 0;
  {
    // Passing true makes the list the owner of its objects.
    TStringList L(true);
    L.AddObject("a", new TTracked(Freed));
    L.AddObject("b", new TTracked(Freed));
    L.AddObject("c", new TTracked(Freed));
    L.Move(0, 2);  // moving keeps the object alive
    EXPECT_EQ(Freed, 0);
    // After the move the order is b, c, a, so this frees the object of "b".
    L.Delete(0);
    EXPECT_EQ(Freed, 1);
  }
  // Leaving the block destroyed the list and with it the two objects still held: 1 + 2 = 3.
  EXPECT_EQ(Freed, 3);
}

// Gives each test a scratch directory. The process id in its name keeps test processes running
// side by side out of each other's files.
class StringListFiles : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() / ("strlist-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    std::string Path = (FDir / Name).string();
    // Binary mode keeps the line breaks byte for byte. The temporary stream closes at the end of
    // this statement, so the file is complete before its path is returned.
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
  }
  std::filesystem::path FDir;
};

TEST_F(StringListFiles, LoadsUtf8Cp1251AndUtf16SavesUtf8WithCrLf) {
  TStringList L;
  // The first three bytes are the UTF-8 byte order mark, which must not show up in the first line.
  L.LoadFromFile(Write("utf8.txt", "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\nline 2"));
  EXPECT_EQ(ItemsOf(L), (Items{"Профиль", "line 2"}));
  // The same word in Windows-1251 is not UTF-8 and is read as that page.
  L.LoadFromFile(Write("cp1251.txt", "\xCF\xF0\xEE\xF4\xE8\xEB\xFC\r\n"));
  EXPECT_EQ(ItemsOf(L), (Items{"Профиль"}));
  // The length is given because the text holds zero bytes. FF FE marks little-endian UTF-16, so 1F
  // 04 is U+041F. The literal is split after \xFE, or the hex escape would swallow the "A".
  L.LoadFromFile(Write("utf16.txt", std::string("\xFF\xFE" "A\0\x1F\x04\r\0\n\0", 10)));
  EXPECT_EQ(ItemsOf(L), (Items{"AП"}));

  std::string Out = (FDir / "out.txt").string();
  L.SetText("Профиль\nb");
  L.SaveToFile(Out);
  std::ifstream In(Out, std::ios::binary);
  // Read in binary to see the real CR LF. The expected text starts at once with the first letter,
  // so no byte order mark is written.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "Профиль\r\nb\r\n");

  // Streams read from their position to the end.
  TStringStream S("skip|x\ny");
  // Position 5 is just past "skip|".
  S.SetPosition(5);
  L.LoadFromStream(&S);
  EXPECT_EQ(ItemsOf(L), (Items{"x", "y"}));
  TStringStream Dest;
  L.SaveToStream(&Dest);
  EXPECT_EQ(Dest.DataString(), "x\r\ny\r\n");

  EXPECT_THROW(L.LoadFromFile((FDir / "missing.txt").string()), EFOpenError);
}

namespace {

// A component with a published string list, as forms hold them.
class TLinesHolder : public TComponent {
  SURVEY_CLASS(TLinesHolder, TComponent)
public:
  explicit TLinesHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TStringList* Lines() const { return FLines.get(); }
  // Copies the contents and keeps the holder's own list, so the caller still owns Value and
  // pointers from Lines() stay valid.
  void SetLines(TStringList* Value) { FLines->Assign(Value); }
  static void Publish(TPublisher<TLinesHolder>& P) { P.Property("Lines", &TLinesHolder::Lines, &TLinesHolder::SetLines); }

private:
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
};

}  // namespace

TEST(StringList, StoredInComponentStreamsAsStrings) {
  TLinesHolder Source(nullptr);
  Source.SetName("Holder");
  Source.Lines()->SetText("first\n\nÜmlaut, \"quoted\"");
  TMemoryStream Stream;
  WriteComponent(&Stream, &Source);
  // Built from pointer and size, since the stream is binary and may hold zero bytes.
  std::string Bytes(static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
  EXPECT_NE(Bytes.find("Lines.Strings"), std::string::npos);

  TLinesHolder Target(nullptr);
  // This line must be gone afterwards: reading replaces the contents and does not append.
  Target.Lines()->Add("replaced");
  // Writing left the position at the end, so the stream is rewound before reading.
  Stream.SetPosition(0);
  ReadComponent(&Stream, &Target);
  EXPECT_EQ(ItemsOf(*Target.Lines()), (Items{"first", "", "Ümlaut, \"quoted\""}));

  // An empty list writes nothing.
  TLinesHolder Empty(nullptr);
  TMemoryStream EmptyStream;
  WriteComponent(&EmptyStream, &Empty);
  std::string EmptyBytes(static_cast<const char*>(EmptyStream.Memory()), static_cast<size_t>(EmptyStream.Size()));
  EXPECT_EQ(EmptyBytes.find("Strings"), std::string::npos);
}
