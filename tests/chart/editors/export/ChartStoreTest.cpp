// Native chart files: the header, the binary and text forms, the name and
// series flags around a write (also a failing one), the file name, the
// recognition of chart streams, and reading a file back.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/export/PlotStore.h"
#include "platform/classes/Classes.h"
#include "platform/classes/ObjectText.h"

#include <memory>

namespace {

// Saves small charts and checks the bytes, the state of the chart afterwards and the way back
// through text conversion and the component reader. Save collects a chart in memory as a string,
// and TNamedChart supplies a form with a chart and one line series. TShortStream and
// TFailingSeries make a write fail, the first from the stream and the second from within the
// chart. StartEditorsForTests runs before a chart is made, either in TNamedChart or as the first
// step of a test.
std::string Bytes(TMemoryStream& M) {
  // The size is passed along because the data may hold zero bytes, where a plain C string would
  // end.
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

std::string Save(TCustomAxisPanel* Chart, bool IncludeData, bool TextForm) {
  TMemoryStream M;
  SaveChartToStream(Chart, &M, IncludeData, TextForm);
  return Bytes(M);
}

// A stream that refuses every byte past Limit.
class TShortStream : public TMemoryStream {
public:
  explicit TShortStream(Int64 Limit) : FLimit(Limit) {}
  Int64 Write(const void* Buffer, Int64 Count) override {
    // A write that would cross the limit is refused whole. With a limit of 100 and the position at
    // 96, four bytes still go in and five throw.
    if (Position() + Count > FLimit) throw EWriteError("disk full");
    return TMemoryStream::Write(Buffer, Count);
  }

private:
  Int64 FLimit;
};

// A line series that fails while it is written.
class TFailingSeries : public TLineSeries {
public:
  explicit TFailingSeries(TComponent* AOwner) : TLineSeries(AOwner) {}

protected:
  void DefineProperties(TFiler* Filer) override {
    // DefineProperties serves reading and writing alike; only a writer makes it fail.
    if (dynamic_cast<TWriter*>(Filer)) throw EWriteError("the series failed");
    TLineSeries::DefineProperties(Filer);
  }
};

// A named chart on a form, as in the program: the series belong to the form.
struct TNamedChart {
  TNamedChart() {
    StartEditorsForTests();
    // Registered classes can be created by name when a stream is read.
    RegisterClasses({TChart::StaticClass(), TLineSeries::StaticClass()});
    Form = std::make_unique<TForm>(nullptr);
    Chart = new TChart(Form.get());
    Chart->SetName("Chart1");
    Line = new TLineSeries(Form.get());
    Line->SetName("Series1");
    Line->SetParentChart(Chart);
  }
  // Owns the chart and the series, so the two raw pointers below are valid only as long as the
  // form.
  std::unique_ptr<TForm> Form;
  TChart* Chart = nullptr;
  TLineSeries* Line = nullptr;
};

}  // namespace

TEST(ChartStore, AChartWithoutSeriesIsTheHeaderThenTheStream) {
  StartEditorsForTests();
  TChart Chart(nullptr);
  const std::string B = Save(&Chart, true, false);
  ASSERT_GE(B.size(), 8u);
  // Four header bytes come first, then TPF0, the signature of a binary component stream.
  EXPECT_EQ(B.substr(0, 8), std::string("\x60\x30\x57\x01TPF0", 8));
}

TEST(ChartStore, TheNameIsLeftOutAndComesBackAlsoAfterAFailingStream) {
  TNamedChart C;
  // A thousand points make the data outweigh the rest, which the comparison of sizes below needs.
  for (Integer I = 0; I < 1000; ++I) C.Line->AppendXY(I * 0.5, I % 13);
  const std::string Binary = Save(C.Chart, true, false);
  EXPECT_EQ(Binary.find("Chart1"), std::string::npos);
  EXPECT_NE(Binary.find("Series1"), std::string::npos);
  EXPECT_EQ(C.Chart->Name(), "Chart1");
  // Both flags are set only for the time of a write; left on, they would affect later streaming of
  // the series.
  EXPECT_FALSE(C.Line->ForceStoredData);
  EXPECT_FALSE(C.Line->OmitStoredData);

  // Without the points the file is much smaller.
  EXPECT_LT(Save(C.Chart, false, false).size() * 4, Binary.size());

  for (bool Text : {false, true}) {
    // A hundred bytes are too few for either form, so the write breaks off after it has begun.
    TShortStream Short(100);
    EXPECT_THROW(SaveChartToStream(C.Chart, &Short, true, Text), EWriteError) << Text;
    EXPECT_EQ(C.Chart->Name(), "Chart1") << Text;
    EXPECT_FALSE(C.Line->ForceStoredData) << Text;
    EXPECT_FALSE(C.Line->OmitStoredData) << Text;
  }
}

TEST(ChartStore, TheTextFormHasNoHeaderAndConvertsBack) {
  TNamedChart C;
  C.Line->AppendXY(1, 10, "one");
  C.Line->AppendXY(2, 20);
  const std::string Text = Save(C.Chart, true, true);
  ASSERT_FALSE(Text.empty());
  EXPECT_TRUE(Text[0] == 'o' || Text[0] == 'O') << Text.substr(0, 20);
  // The points are written as a binary property, which the text form shows as a block in braces.
  EXPECT_NE(Text.find("Data = {"), std::string::npos);
  EXPECT_EQ(Text.find("Chart1"), std::string::npos);

  // A text image converts to itself; the binary one to the same text.
  TStringStream In(Text), Out;
  ConvertChartStreamToText(&In, &Out);
  EXPECT_EQ(Out.DataString(), Text);
  TStringStream Bin(Save(C.Chart, true, false)), FromBin;
  ConvertChartStreamToText(&Bin, &FromBin);
  EXPECT_EQ(FromBin.DataString(), Text);
}

TEST(ChartStore, OnlyChartStreamsAreConverted) {
  StartEditorsForTests();
  const struct {
    const char* Name;
    std::string Bytes;
  } Cases[] = {
      {"empty", ""},
      {"three bytes of the header", std::string("\x60\x30\x57", 3)},
      {"one letter o", "o"},
      {"garbage", "garbage, not a chart"},
      {"a component stream without header", "TPF0\x06TChart"},
  };
  for (const auto& C : Cases) {
    TStringStream In(C.Bytes), Out;
    try {
      ConvertChartStreamToText(&In, &Out);
      ADD_FAILURE() << C.Name << " converted";
    } catch (const ChartException& E) {
      EXPECT_EQ(E.Message(), "Wrong *.pwk file format") << C.Name;
    }
    // A refused stream is left at its start, so the caller can still read it in another way.
    EXPECT_EQ(In.Position(), 0) << C.Name;
  }
  // A damaged binary stream after a good header is a read error, not a crash.
  TStringStream Damaged(std::string("\x60\x30\x57\x01TPF0\x06", 9)), Out;
  // The last byte announces a class name of six characters, and the stream ends before them.
  EXPECT_THROW(ConvertChartStreamToText(&Damaged, &Out), EReadError);
}

TEST(ChartStore, FileNamesGetTheExtensionOnlyWhenTheyHaveNone) {
  TNamedChart C;
  TTempFolder Dir;
  SaveChartToFile(C.Chart, Dir.File("result"), true, false);
  SaveChartToFile(C.Chart, Dir.File("result.dat"), true, true);
  EXPECT_EQ(ReadBytes(Dir.File("result.pwk")).substr(0, 4), std::string("\x60\x30\x57\x01", 4));
  EXPECT_EQ(ReadBytes(Dir.File("result.dat")).substr(0, 6), "object");
  // Two saves, two files: nothing temporary is left behind, and no second extension was added to
  // result.dat.
  EXPECT_EQ(Dir.Count(), 2u);
  // The dot belongs to the folder, so the file name itself still counts as having no extension.
  EXPECT_EQ(AddChartExtension("a.b/c"), "a.b/c.pwk");
}

TEST(ChartStore, AFailedFileSaveKeepsTheOldFile) {
  TNamedChart C;
  TTempFolder Dir;
  const std::string Name = Dir.File("old.pwk");
  WriteBytes(Name, "the old chart");
  // The form owns this series, so it needs no delete here.
  auto* Failing = new TFailingSeries(C.Form.get());
  Failing->SetParentChart(C.Chart);
  EXPECT_THROW(SaveChartToFile(C.Chart, Name, true, false), EWriteError);
  EXPECT_EQ(ReadBytes(Name), "the old chart");
  // The failed save must not leave a partly written file beside the old one.
  EXPECT_EQ(Dir.Count(), 1u);
}

TEST(ChartStore, TheComponentReaderReadsTheSeriesBack) {
  TNamedChart C;
  C.Line->AppendXY(0.5, 10, "first");
  C.Line->AppendXY(1.5, -2.25);
  C.Line->AppendXY(4, 1e300);
  C.Line->SetTitle("Rho");
  TStringStream In(Save(C.Chart, true, false));
  ASSERT_TRUE(IsBinaryChartStream(&In));
  // Skips the four header bytes, because the component reader expects to start at the TPF0
  // signature.
  In.Seek(4, soBeginning);
  TForm Owner(nullptr);
  // The chart was saved as a TChart and is read into an existing TChartChart, so the reader fills
  // the given object and creates only the series.
  auto* Copy = new TChartChart(&Owner);
  ReadComponent(&In, Copy);
  ASSERT_EQ(Copy->SeriesTotal(), 1);
  TChartSeries* S = Copy->SeriesAt(0);
  EXPECT_EQ(S->ClassName(), "TLineSeries");
  EXPECT_EQ(S->Title(), "Rho");
  ASSERT_EQ(S->PointCount(), 3);
  EXPECT_EQ(S->XValueAt(0), 0.5);
  EXPECT_EQ(S->YValueAt(1), -2.25);
  // Compared for equality, since the binary form has to keep a double exactly, even one as large
  // as this.
  EXPECT_EQ(S->YValueAt(2), 1e300);
  EXPECT_EQ(S->PointLabel(0), "first");
}

TEST(ChartStore, TheEngineSavesThroughThisWriter) {
  TNamedChart C;
  // The engine reaches the writer through this hook, which must be in place once the editors have
  // been started.
  EXPECT_EQ(SaveChartToStreamHook, &SaveChartToStreamForEngine);
  TMemoryStream M;
  // The cast picks the overload that takes any component, not the one for a TCustomAxisPanel that
  // Save uses.
  SaveChartToStream(static_cast<TComponent*>(C.Chart), &M, true, false);
  EXPECT_EQ(Bytes(M).substr(0, 4), std::string("\x60\x30\x57\x01", 4));
  EXPECT_EQ(GetClass("TChartChart"), TChartChart::StaticClass());
  EXPECT_EQ(GetClass("TODBCChart"), TODBCChart::StaticClass());
}
