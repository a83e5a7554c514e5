/*
 * Exercises the streaming of component trees by carrying them through binary and text forms and
 * comparing what comes back. Small helpers wrap the stream handling so that tests can pass whole
 * strings, and MakeTree supplies one filled tree for the write, read and truncation tests. Class
 * registration comes before reading, because the reader finds classes by the names in the stream,
 * and tests that read embedded forms register their resources too. Later tests feed in wrong,
 * truncated or endlessly nested input and expect a particular exception, often with its message.
 */
#include "TestClasses.h"
#include "platform/rtl/TextFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The position moves back to the start because WriteText hands the stream over straight after
// writing, when it stands at the end. The caller's stream is used up by the conversion.
std::string ToText(TStream* Binary) {
  Binary->SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(Binary, &Text);
  return Text.DataString();
}

// Parser errors pass straight through to the caller, which the tests of malformed text rely on.
std::string ToBinary(const std::string& Text) {
  TStringStream In(Text);
  TMemoryStream Out;
  ObjectTextToBinary(&In, &Out);
  return StreamBytes(&Out);
}

std::string WriteBinary(TComponent* Root) {
  TMemoryStream S;
  WriteComponent(&S, Root);
  return StreamBytes(&S);
}

std::string WriteText(TComponent* Root) {
  TMemoryStream S;
  WriteComponent(&S, Root);
  return ToText(&S);
}

// Reads a text description into Root.
void ReadText(const std::string& Text, TComponent* Root) {
  TStringStream In(Text);
  ReadComponentFromStream(&In, Root);
}

// A root with two gauges that use every kind of stored value.
std::unique_ptr<TTestRoot> MakeTree() {
  // The root owns both gauges, so the plain pointers below are never deleted here and live as long
  // as the returned root.
  auto Root = std::make_unique<TTestRoot>(nullptr);
  Root->SetName("Form1");
  // Below -32768, so a 16-bit integer form cannot hold it; the level of 300 further down is
  // likewise too big for 8 bits.
  Root->SetTag(-70000);
  auto* G1 = new TGauge(Root.get());
  G1->SetName("Gauge1");
  G1->SetLevel(300);
  G1->SetStyle(gsSunken);
  G1->SetOptions({goTicks, goGrid});
  // Non-ASCII letters, a line break and quotes in one string make the text form mix quoted pieces,
  // doubled quotes and # codes.
  G1->SetCaption("Resistivity, Ом·м\r\nline 2 'quoted'");
  // The first character takes one UTF-16 unit, the last lies beyond U+FFFF and takes a surrogate
  // pair.
  G1->SetHint(u"\u03A9 wide \U0001F600");
  // 0.1 has no exact binary value, so any loss of precision on the way shows up, whereas 1.25 on
  // the next line is exact even in single precision.
  G1->Scale = 0.1;
  G1->Ratio = 1.25f;
  // Minus 2 to the power 40, out of reach of a 32-bit integer.
  G1->Big = -(Int64(1) << 40);
  G1->Separator = ';';
  G1->Active = true;
  G1->Stamp = 45000.25;
  G1->Color = clTestBlue;
  G1->Pen()->SetWidth(3);
  G1->Pen()->SetColor(0x123456);
  G1->Pen()->SetVisible(false);
  auto* A = G1->Axes()->AddItem<TAxisItem>();
  A->Title = "Depth";
  A->Minimum = -1e300;
  A->Maximum = 1.0 / 3;
  // The second item keeps its initial values, so an item with nothing set must still count when
  // the collection is read back.
  G1->Axes()->Add();
  G1->Data = {0, 1, 2, 0xFE, 0xFF};
  // Brings the data to 45 bytes: the five above, then 0 to 39. The hex text therefore begins
  // 000102FEFF and goes on with 0001.
  for (Byte B = 0; B < 40; ++B) G1->Data.push_back(B);
  G1->Names = {"first", "", "третий"};
  G1->SetOnChange(TNotifyEvent(Root.get(), &TTestRoot::GaugeChange));
  auto* G2 = new TGauge(Root.get());
  G2->SetName("Gauge2");
  // A reference to another component travels as its name, so reading has to turn "Gauge1" back
  // into a pointer within the new tree.
  G2->SetBuddy(G1);
  G2->SetOnChange(TNotifyEvent(Root.get(), &TTestRoot::GaugeChange));
  return Root;
}

TEST(Streaming, BinaryTextBinaryIsByteExact) {
  RegisterTestClasses();
  auto Root = MakeTree();
  std::string Binary = WriteBinary(Root.get());
  ASSERT_EQ(Binary.compare(0, 4, "TPF0"), 0);
  // ToText wants a stream, so the bytes are wrapped again instead of writing the tree a second
  // time.
  TStringStream In(Binary);
  std::string Text = ToText(&In);
  // Equal bytes demand more than equal values: the text must also tell which stored form each
  // value had, for instance by the s and d suffixes on floats.
  EXPECT_EQ(ToBinary(Text), Binary) << Text;
  // And the text names things as a reader of it expects.
  EXPECT_NE(Text.find("object Form1: TTestRoot\r\n"), std::string::npos);
  // Four spaces, because the properties of a gauge stand one level below the gauge, which is
  // itself one level below the root.
  EXPECT_NE(Text.find("    Buddy = Gauge1\r\n"), std::string::npos);
  EXPECT_NE(Text.find("    OnChange = GaugeChange\r\n"), std::string::npos);
  EXPECT_NE(Text.find("    Options = [goTicks, goGrid]\r\n"), std::string::npos);
  EXPECT_NE(Text.find("    Pen.Visible = False\r\n"), std::string::npos);
  EXPECT_NE(Text.find("    Color = clTestBlue\r\n"), std::string::npos);
  EXPECT_NE(Text.find("    Axes = <\r\n      item\r\n        Title = 'Depth'"), std::string::npos);
  EXPECT_NE(Text.find("    Data = {\r\n      000102FEFF0001"), std::string::npos) << Text;
}

TEST(Streaming, ReadingBackRestoresEveryValue) {
  RegisterTestClasses();
  auto Root = MakeTree();
  TMemoryStream S;
  WriteComponent(&S, Root.get());
  // Writing left the position at the end, and without this the reader would find nothing.
  S.SetPosition(0);
  TTestRoot Copy(nullptr);
  ReadComponent(&S, &Copy);
  EXPECT_EQ(Copy.Name(), "Form1");
  EXPECT_EQ(Copy.Tag(), -70000);
  // These are ASSERTs because the lines below dereference both pointers.
  ASSERT_NE(Copy.Gauge1, nullptr);  // fields bound by name
  ASSERT_NE(Copy.Gauge2, nullptr);
  TGauge* G = Copy.Gauge1;
  TGauge* Orig = Root->Gauge1;
  EXPECT_EQ(G->Level(), 300);
  EXPECT_EQ(G->Style(), gsSunken);
  EXPECT_EQ(G->Options(), (TGaugeOptions{goTicks, goGrid}));
  EXPECT_EQ(G->Caption(), Orig->Caption());
  EXPECT_EQ(G->Hint(), Orig->Hint());
  // Exact comparison is intended: the binary form must bring back the same bits, with no rounding
  // through text.
  EXPECT_EQ(G->Scale, 0.1);
  EXPECT_EQ(G->Ratio, 1.25f);
  EXPECT_EQ(G->Big, Orig->Big);
  EXPECT_EQ(G->Separator, ';');
  EXPECT_TRUE(G->Active);
  EXPECT_EQ(G->Stamp, 45000.25);
  EXPECT_EQ(G->Color, clTestBlue);
  EXPECT_EQ(G->Pen()->Width(), 3);
  EXPECT_EQ(G->Pen()->Color(), 0x123456);
  EXPECT_FALSE(G->Pen()->Visible());
  // Stops the test before Items(0) is touched if the collection came back empty.
  ASSERT_EQ(G->Axes()->Count(), 2);
  auto* A = static_cast<TAxisItem*>(G->Axes()->Items(0));
  EXPECT_EQ(A->Title, "Depth");
  EXPECT_EQ(A->Minimum, -1e300);
  EXPECT_EQ(A->Maximum, 1.0 / 3);
  EXPECT_EQ(G->Data, Orig->Data);
  EXPECT_EQ(G->Names, Orig->Names);
  EXPECT_EQ(Copy.Gauge2->Buddy(), G);  // reference fixed up by name
  // Loading must be announced once per component, not again when references are resolved.
  EXPECT_EQ(G->LoadedCount, 1);
  EXPECT_FALSE(G->ComponentState().Contains(csLoading));
  // The event is bound to the reading root's method.
  EXPECT_TRUE(G->OnChange() == TNotifyEvent(&Copy, &TTestRoot::GaugeChange));
  // Firing the event shows which root it reaches: the copy counts one change and the original
  // stays at zero.
  G->Change();
  EXPECT_EQ(Copy.Changes, 1);
  EXPECT_EQ(Root->Changes, 0);
}

TEST(Streaming, DefaultValuesAreNotWritten) {
  RegisterTestClasses();
  TTestRoot Root(nullptr);
  Root.SetName("Form1");
  auto* G = new TGauge(&Root);
  G->SetName("Gauge1");
  // Active publishes no default, so it is always written.
  EXPECT_EQ(WriteText(&Root),
            "object Form1: TTestRoot\r\n  object Gauge1: TGauge\r\n    Active = False\r\n  end\r\nend\r\n");

  // One property to change on a fresh gauge and the line that must then appear in the text.
  struct TCase {
    const char* What;
    std::function<void(TGauge*)> Change;
    const char* Line;
  };
  // Some lines keep a type apart from its neighbours: 3 is written as 3.0 so that it is read back
  // as a float, and an emptied set is written as [] because it differs from the default. The wide
  // character U+03A9 becomes #937, its decimal code.
  const TCase Cases[] = {
      {"integer", [](TGauge* X) { X->SetLevel(-5); }, "    Level = -5\r\n"},
      {"enumeration", [](TGauge* X) { X->SetStyle(gsRaised); }, "    Style = gsRaised\r\n"},
      {"empty set", [](TGauge* X) { X->SetOptions({}); }, "    Options = []\r\n"},
      {"identifier", [](TGauge* X) { X->Color = clTestRed; }, "    Color = clTestRed\r\n"},
      {"plain integer", [](TGauge* X) { X->Color = 7; }, "    Color = 7\r\n"},
      {"nested", [](TGauge* X) { X->Pen()->SetWidth(4); }, "    Pen.Width = 4\r\n"},
      {"float", [](TGauge* X) { X->Scale = 0.1; }, "    Scale = 0.1\r\n"},
      {"whole float", [](TGauge* X) { X->Scale = 3; }, "    Scale = 3.0\r\n"},
      {"single", [](TGauge* X) { X->Ratio = 0.5f; }, "    Ratio = 0.5s\r\n"},
      {"date", [](TGauge* X) { X->Stamp = 45000.5; }, "    Stamp = 45000.5d\r\n"},
      {"Int64", [](TGauge* X) { X->Big = Int64(1) << 40; }, "    Big = 1099511627776\r\n"},
      {"quote", [](TGauge* X) { X->SetCaption("it's"); }, "    Caption = 'it''s'\r\n"},
      {"control", [](TGauge* X) { X->SetCaption("a\tb"); }, "    Caption = 'a'#9'b'\r\n"},
      {"char", [](TGauge* X) { X->Separator = ';'; }, "    Separator = ';'\r\n"},
      {"wide", [](TGauge* X) { X->SetHint(u"\u03A9"); }, "    Hint = #937\r\n"},
  };
  for (const auto& C : Cases) {
    // A new root for each case keeps earlier changes out of the text.
    TTestRoot R(nullptr);
    R.SetName("Form1");
    auto* X = new TGauge(&R);
    X->SetName("Gauge1");
    C.Change(X);
    std::string Text = WriteText(&R);
    EXPECT_NE(Text.find(C.Line), std::string::npos) << C.What << ":\n" << Text;
    // Checks the text parser against the writer, so a line that looks right but reads back as
    // another stored type still fails.
    EXPECT_EQ(ToBinary(Text), WriteBinary(&R)) << C.What;
  }
}

TEST(Streaming, AncestorValuesAreNotWrittenAgain) {
  RegisterTestClasses();
  TTestRoot Ancestor(nullptr);
  auto* A1 = new TGauge(&Ancestor);
  A1->SetName("Gauge1");
  A1->SetLevel(5);
  // Equal captions must vanish from the output while Level, 5 against 6, stays. Active vanishes
  // too, though it is written whenever there is no ancestor to compare with.
  A1->SetCaption("same");
  TTestRoot Descendant(nullptr);
  Descendant.SetName("Form2");
  auto* D1 = new TGauge(&Descendant);
  D1->SetName("Gauge1");
  D1->SetLevel(6);
  D1->SetCaption("same");
  TMemoryStream S;
  {
    // The inner block ends the writer's life before the stream is read, so nothing can still be
    // waiting in its buffer.
    TWriter W(&S);
    W.WriteDescendent(&Descendant, &Ancestor);
  }
  std::string Text = ToText(&S);
  EXPECT_EQ(Text,
            "object Form2: TTestRoot\r\n  inherited Gauge1: TGauge\r\n    Level = 6\r\n  end\r\nend\r\n");
}

TEST(Streaming, HandWrittenFormFromEmbeddedResource) {
  RegisterTestClasses();
  RegisterClassesTestResources();
  TTestRoot Root(nullptr);
  // The class passed here is where the search for form descriptions stops; those of the classes
  // below it are read.
  ASSERT_TRUE(InitInheritedComponent(&Root, TComponent::StaticClass()));
  EXPECT_EQ(Root.Name(), "Form1");
  EXPECT_EQ(Root.Tag(), 5);
  ASSERT_NE(Root.Gauge1, nullptr);
  ASSERT_NE(Root.Gauge2, nullptr);
  EXPECT_EQ(Root.ComponentCount(), 2);
  TGauge* G = Root.Gauge1;
  EXPECT_EQ(G->Level(), 3);
  EXPECT_EQ(G->Style(), gsRaised);
  EXPECT_EQ(G->Options(), (TGaugeOptions{goTicks, goGrid}));
  EXPECT_EQ(G->Caption(), "Depth \u2013 m");
  EXPECT_EQ(G->Pen()->Width(), 2);
  EXPECT_EQ(G->Pen()->Color(), clTestRed);
  EXPECT_TRUE(G->Active);
  ASSERT_EQ(G->Axes()->Count(), 1);
  EXPECT_EQ(static_cast<TAxisItem*>(G->Axes()->Items(0))->Maximum, 10.5);
  EXPECT_EQ(Root.Gauge2->Caption(), "Line 1 and more");
  EXPECT_EQ(Root.Gauge2->Buddy(), G);
  // The handler was named in the resource, so this call proves it was found on the root and
  // receives the gauge as sender.
  Root.Gauge2->Change();
  EXPECT_EQ(Root.Changes, 1);
  EXPECT_EQ(Root.LastSender, Root.Gauge2);
  // Freeing a component clears the field and the reference to it.
  delete G;
  EXPECT_EQ(Root.Gauge1, nullptr);
  EXPECT_EQ(Root.Gauge2->Buddy(), nullptr);
}

TEST(Streaming, InheritedFormReadsAncestorFirst) {
  RegisterTestClasses();
  RegisterClassesTestResources();
  TTestRoot2 Root(nullptr);
  ASSERT_TRUE(InitInheritedComponent(&Root, TComponent::StaticClass()));
  EXPECT_EQ(Root.Name(), "Form2");
  ASSERT_NE(Root.Gauge1, nullptr);
  ASSERT_NE(Root.Gauge3, nullptr);
  EXPECT_EQ(Root.Gauge1->Level(), 7);           // changed by the descendant
  EXPECT_EQ(Root.Gauge1->Style(), gsRaised);    // kept from the ancestor
  EXPECT_EQ(Root.Gauge3->Buddy(), Root.Gauge2);
  // Two components come from the ancestor and one is new. A count of four or more would mean that
  // the changed Gauge1 had been created again instead of updated.
  EXPECT_EQ(Root.ComponentCount(), 3);
}

TEST(Streaming, ReadErrorsNameWhatWentWrong) {
  RegisterTestClasses();
  struct TCase {
    const char* Text;
    const char* Message;
  };
  // A nested property is reported with its full path, Gauge1.Pen.Bogus. In the last case G and g
  // collide, as component names are compared without regard to case.
  const TCase Cases[] = {
      {"object Form1: TTestRoot\n object Gauge1: TGauge\n Bogus = 1\n end\nend\n",
       "Error reading Gauge1.Bogus: Property Bogus does not exist"},
      {"object Form1: TTestRoot\n object Gauge1: TGauge\n Pen.Bogus = 1\n end\nend\n",
       "Error reading Gauge1.Pen.Bogus: Property Bogus does not exist"},
      {"object Form1: TTestRoot\n object Gauge1: TNope\n end\nend\n", "Class TNope not found"},
      {"object Form1: TTestRoot\n object Gauge1: TGauge\n Style = gsNone\n end\nend\n",
       "Error reading Gauge1.Style: Invalid property value"},
      {"object Form1: TTestRoot\n object Gauge1: TGauge\n Level = 'x'\n end\nend\n",
       "Error reading Gauge1.Level: Invalid property value at offset "},
      {"object Form1: TTestRoot\n object Gauge1: TGauge\n OnChange = NoSuchMethod\n end\nend\n",
       "Method 'NoSuchMethod' not found"},
      {"object Form1: TTestRoot\n object G: TGauge\n end\n object g: TGauge\n end\nend\n",
       "A component named g already exists"},
  };
  for (const auto& C : Cases) {
    TTestRoot Root(nullptr);
    try {
      ReadText(C.Text, &Root);
      // Records the failure and goes on, so one case that raises nothing does not hide the rest.
      ADD_FAILURE() << "no error for " << C.Text;
    } catch (const Exception& E) {
      // Searches for a part of the message, since one expected text ends just before an offset
      // that varies.
      EXPECT_NE(E.Message().find(C.Message), std::string::npos) << E.Message();
    }
  }
}

TEST(Streaming, OnErrorMaySkipUnknownProperties) {
  RegisterTestClasses();
  // The unknown property holds a list, so skipping it means consuming all three elements and the
  // list's end. Level follows it to show that the reader is back in step.
  std::string Binary = ToBinary("object Form1: TTestRoot\n object Gauge1: TGauge\n Removed = (1 2 'x')\n"
                                " Level = 4\n end\nend\n");
  TStringStream S(Binary);
  TTestRoot Root(nullptr);
  TReader R(&S);
  std::vector<std::string> Seen;
  R.SetOnError([&](TReader*, const std::string& Message, bool& Handled) {
    Seen.push_back(Message);
    // Marking the error as handled makes the reader drop the value and continue instead of
    // raising.
    Handled = true;
  });
  R.ReadRootComponent(&Root);
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Root.Gauge1->Level(), 4);
}

TEST(Streaming, MalformedStreamsRaiseReadErrors) {
  RegisterTestClasses();
  auto Tree = MakeTree();
  std::string Binary = WriteBinary(Tree.get());
  // Every truncation fails cleanly.
  for (size_t Len = 0; Len < Binary.size(); ++Len) {
    TStringStream S(Binary.substr(0, Len));
    TTestRoot Root(nullptr);
    EXPECT_THROW(ReadComponent(&S, &Root), Exception) << "length " << Len;
    // The first stream has already been read from, so the text conversion gets its own copy of the
    // same prefix.
    TStringStream S2(Binary.substr(0, Len));
    TStringStream Out;
    EXPECT_THROW(ObjectBinaryToText(&S2, &Out), Exception) << "length " << Len;
  }
  // A string that announces more than the stream holds.
  std::string Huge = std::string("TPF0") + "\x06TGauge\x01G" + "\x07" "Caption" + "\x0C" + "\xFF\xFF\xFF\x7F" + "abc";
  // The length bytes, lowest first, announce 2147483647 characters while three follow. Above,
  // "\x07" and "Caption" are separate literals because a hex escape swallows every hex digit after
  // it and would take the C and the a as well.
  TStringStream H(Huge);
  TTestRoot Root(nullptr);
  EXPECT_THROW(ReadComponent(&H, &Root), EReadError);
  // Nesting without end.
  std::string Deep = "TPF0\x06TGauge\x01G\x04List" + std::string(100000, '\x01');
  // Each of the 100000 bytes opens one more level, so the converter needs a depth limit; plain
  // recursion could exhaust the stack before any error was raised.
  TStringStream D(Deep);
  TStringStream Out;
  EXPECT_THROW(ObjectBinaryToText(&D, &Out), EReadError);
  std::string DeepText = "object A: TTestRoot\n";
  for (int I = 0; I < 1000; ++I) DeepText += "object B: TTestRoot\n";
  EXPECT_THROW(ToBinary(DeepText), EParserError);
}

// A container that owns the components read inside it (as frames do).
class TNestBox : public TComponent {
  SURVEY_CLASS(TNestBox, TComponent)
public:
  explicit TNestBox(TComponent* AOwner) : TComponent(AOwner) {}
  // Hands over the owned components as children, so that nested boxes take part in streaming.
  void GetChildren(TGetChildProc Proc, TComponent*) override {
    for (Integer I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
  // Makes the box, not the root, the owner of what is read inside it. Freeing a box therefore
  // frees its contents, the situation the next test depends on.
  TComponent* GetChildOwner() override { return this; }
  static void Publish(TPublisher<TNestBox>&) {}
};

TEST(Streaming, FailedNestedComponentTakesWhatItOwnsOffTheReadersLists) {
  // A nested box that fails after one of its own children was read frees that
  // child with it; the reader must not touch it afterwards (found by fuzzing,
  // seen under the address sanitizer).
  RegisterClasses({TNestBox::StaticClass()});
  // Four boxes, each inside the one before, so that a cut can fall after an inner box is complete
  // but before its owner is.
  std::string Binary = ToBinary("object R: TNestBox\n object A: TNestBox\n object B: TNestBox\n"
                                " object C: TNestBox\n end\n end\n end\nend\n");
  for (size_t Len = 0; Len < Binary.size(); ++Len) {
    TStringStream S(Binary.substr(0, Len));
    TNestBox Root(nullptr);
    EXPECT_THROW(ReadComponent(&S, &Root), EReadError) << "length " << Len;
    // The loading state has to be cleared on the failure path too.
    EXPECT_FALSE(Root.ComponentState().Contains(csLoading));
  }
  TStringStream Whole(Binary);
  TNestBox Root(nullptr);
  ReadComponent(&Whole, &Root);
  // The root owns only A, and A in turn owns only B; with the root as common owner the count here
  // would be three.
  ASSERT_EQ(Root.ComponentCount(), 1);
  EXPECT_EQ(Root.Components(0)->ComponentCount(), 1);
  // The fuzzer's input, kept: its container class stands for this one.
  RegisterClassAlias(TNestBox::StaticClass(), "TFuzzComponent");
  TStringStream Found(ReadAllBytes(std::string(SURVEY_TEST_DATA) +
                                   "/../../fuzz/findings/fuzz_component_stream/read-after-free-nested-owner"));
  TNestBox Again(nullptr);
  EXPECT_THROW(ReadComponent(&Found, &Again), EReadError);
  // Nothing half read may remain with the root after the failure.
  EXPECT_EQ(Again.ComponentCount(), 0);
}

TEST(Streaming, TextParserReportsTheLine) {
  const struct {
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"object A: TB\n  X = \n", "Property value expected on line 3"},
      {"object A: TB\n  X = 'open\nend\n", "Unterminated string on line 2"},
      {"object A: TB\n  X = {0A1}\nend\n", "Invalid binary value on line 2"},
      {"thing A: TB\nend\n", "'object' expected on line 1"},
      {"object A: TB\n  X = 99999999999999999999\nend\n", "Number too large on line 2"},
      // Indices beyond 32 bits, which the binary form's reader refuses.
      {"object A: TB\n  X = <\n    item [4294967295]\n    end>\nend\n", "Number too large on line 3"},
      {"object A: TB\n  X = <\n    item [-2147483649]\n    end>\nend\n", "Number too large on line 3"},
      {"object A: TB [2147483648]\nend\n", "Number too large on line 1"},
  };
  for (const auto& C : Cases) {
    try {
      ToBinary(C.Text);
      ADD_FAILURE() << C.Text;
    } catch (const EParserError& E) {
      // The whole message is compared, so a wrong line number fails the case.
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
}

TEST(Streaming, StreamFormatIsRecognised) {
  TStringStream Bin("TPF0\x06");
  // Leading blanks must not keep text from being recognised.
  TStringStream Text("  object X: TY\r\nend");
  TStringStream Other("<xml/>");
  EXPECT_EQ(TestStreamFormat(&Bin), sofBinary);
  EXPECT_EQ(TestStreamFormat(&Text), sofText);
  EXPECT_EQ(TestStreamFormat(&Other), sofUnknown);
  // Detection only peeks: the position is put back, so the same stream can then be read from its
  // start.
  EXPECT_EQ(Text.Position(), 0);
}

TEST(Resources, StreamOverEmbeddedBytes) {
  RegisterClassesTestResources();
  TResourceStream S(HInstance, "unit1", RT_RCDATA);
  // Sized in advance because ReadBuffer fills existing memory and does not enlarge the string.
  std::string Head(6, '\0');
  S.ReadBuffer(Head.data(), 6);
  EXPECT_EQ(Head, "object");
  // Embedded bytes are read-only, so writing raises an error instead of being ignored.
  EXPECT_THROW(S.Write("x", 1), EStreamError);
  EXPECT_THROW(TResourceStream(HInstance, "NOPE", RT_RCDATA), EResNotFound);
}

}  // namespace
