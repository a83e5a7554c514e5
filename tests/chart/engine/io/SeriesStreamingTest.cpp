// Series streaming: the "Data" block of the points, the data links and
// custom axes, and a whole chart through the binary and text stream forms.
#include "tests/chart/engine/ChartTestSeries.h"

#include "platform/classes/Classes.h"
#include "platform/classes/ObjectText.h"

#include <gtest/gtest.h>

namespace {

std::string BlockOf(TChartSeries* S) {
  TMemoryStream M;
  S->WriteStoredData(&M);
  // The size is passed explicitly because the block is binary and may hold zero bytes.
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

void ReadBlock(TChartSeries* S, const std::string& Block) {
  TMemoryStream M;
  // An empty block leaves the stream empty, which is how the damaged-block test feeds in no data
  // at all.
  if (!Block.empty()) M.WriteBuffer(Block.data(), static_cast<Int64>(Block.size()));
  M.SetPosition(0);
  S->ReadStoredData(&M);
}

std::string Bytes(TMemoryStream& M) {
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

// The chart as the saver writes it: every series forced to store its points.
std::string SaveChart(TCustomChart* C) {
  // The flag makes a series write points that were added by code. It is cleared again below, so a
  // later plain write of the same chart leaves them out.
  for (Integer I = 0; I < C->SeriesTotal(); ++I) C->SeriesAt(I)->ForceStoredData = true;
  TMemoryStream M;
  WriteComponent(&M, C);
  for (Integer I = 0; I < C->SeriesTotal(); ++I) C->SeriesAt(I)->ForceStoredData = false;
  return Bytes(M);
}

}  // namespace

TEST(SeriesStreaming, TheFlagsAndSizeOfTheDataBlock) {
  TChartRig Rig;
  const struct {
    const char* Name;
    std::vector<Double> X;
    Byte Flags;
  } Cases[] = {
      {"X values 0, 1, 2", {0, 1, 2}, 0},
      {"X values 0, 1, 5", {0, 1, 5}, sfXValues},
  };
  for (const auto& C : Cases) {
    auto* S = Rig.AddLine({});
    for (Double X : C.X) S->AppendXY(X, X * 2);
    const std::string Block = BlockOf(S);
    EXPECT_EQ(static_cast<Byte>(Block[0]), C.Flags) << C.Name;
    // A point takes 8 bytes for Y and 8 more when X is stored. X values that just count 0, 1, 2
    // are left out, so three points give 5 + 24 = 29 bytes, and 0, 1, 5 gives 5 + 48 = 53.
    const size_t PerPoint = (C.Flags & sfXValues) ? 16 : 8;
    EXPECT_EQ(Block.size(), 1 + 4 + C.X.size() * PerPoint) << C.Name;
  }
}

TEST(SeriesStreaming, EveryXValueColourAndLabelIsKept) {
  TChartRig Rig;
  auto* S = Rig.AddLine({});
  const Integer N = 20005;
  for (Integer I = 0; I < N; ++I) S->AppendXY(I, I % 7);
  // Only beyond the first 10001 points and 101 labels do these differ from the plain case.
  S->StoreXValue(N - 1, N + 0.5);
  // The only X that differs from its index is the very last one, so a check that stopped early
  // would drop all X values.
  S->StorePointColor(15000, clRed);
  // A point colour equal to the series' own is still an explicit colour and must not come back as
  // clDefault.
  S->StorePointColor(16000, S->SeriesColor());
  S->StorePointLabel(200, "late label");
  // 300 bytes do not fit a one-byte length, so this label forces the wider form, while the one of
  // 255 below is the longest that still fits.
  const std::string Long(300, 'L');
  S->StorePointLabel(201, Long);
  S->StorePointLabel(5, std::string(255, 'x'));

  auto* Copy = Rig.AddLine({});
  ReadBlock(Copy, BlockOf(S));
  ASSERT_EQ(Copy->PointCount(), N);
  EXPECT_EQ(Copy->XValueAt(N - 1), N + 0.5);
  EXPECT_EQ(Copy->StoredPointColor(15000), clRed);
  EXPECT_EQ(Copy->StoredPointColor(16000), S->SeriesColor());
  // The neighbour of a coloured point shows that the colours did not shift by one.
  EXPECT_EQ(Copy->StoredPointColor(14999), clDefault);
  EXPECT_EQ(Copy->PointLabel(200), "late label");
  EXPECT_EQ(Copy->PointLabel(201), Long);
  EXPECT_EQ(Copy->PointLabel(5), std::string(255, 'x'));
  EXPECT_EQ(Copy->YValueAt(20003), 20003 % 7);
  EXPECT_TRUE(Copy->DataFromStream);

  // Without a label over 255 bytes the block keeps the one-byte lengths.
  S->StorePointLabel(201, "short");
  const std::string Block = BlockOf(S);
  // X values, colours and labels are still flagged, but no further bit is set, although the
  // 255-byte label is still there.
  EXPECT_EQ(static_cast<Byte>(Block[0]), sfXValues | sfColors | sfLabels);
}

TEST(SeriesStreaming, HorizontalSeriesAndSortingOnRead) {
  TChartRig Rig;
  auto* H = Rig.AddLine({});
  H->MakeXMandatory();
  H->AppendXY(10, 0);
  H->AppendXY(20, 1);
  // The first two Y values equal their index and this one does not, so the last pair shows whether
  // both lists were really stored.
  H->AppendXY(30, 7);
  auto* HCopy = Rig.AddLine({});
  HCopy->MakeXMandatory();
  ReadBlock(HCopy, BlockOf(H));
  ASSERT_EQ(HCopy->PointCount(), 3);
  EXPECT_EQ(HCopy->XValueAt(2), 30);
  EXPECT_EQ(HCopy->YValueAt(2), 7);

  // Points stored out of order come back in the X order of an ordered list.
  auto* Unsorted = Rig.AddLine({});
  // Without an order the list keeps the points as added, 5 before 1, so the block really is
  // unsorted.
  Unsorted->XValues()->SetOrder(loNone);
  Unsorted->AppendXY(5, 50);
  Unsorted->AppendXY(1, 10);
  auto* Sorted = Rig.AddLine({});
  Sorted->XValues()->SetOrder(loAscending);
  ReadBlock(Sorted, BlockOf(Unsorted));
  EXPECT_EQ(Sorted->XValueAt(0), 1);
  // Each Y moves with its X: the points (5, 50) and (1, 10) become (1, 10) and (5, 50).
  EXPECT_EQ(Sorted->YValueAt(1), 50);
}

TEST(SeriesStreaming, MarkPositionsComeBack) {
  TChartRig Rig;
  auto* S = Rig.AddLine({{0, 1}, {1, 2}, {2, 3}});
  TSeriesMarkPosition P;
  P.ArrowStart = {1, 2};
  P.ArrowEnd = {3, 4};
  P.BoxOrigin = {5, 6};
  P.BoxWidth = 40;
  P.BoxHeight = 12;
  // Only the middle point gets a position. The other two must come back without a custom one.
  S->Marks()->Positions()->StorePosition(1, &P);
  const std::string Block = BlockOf(S);
  EXPECT_EQ(static_cast<Byte>(Block[0]), sfMarkPositions);
  // Once one position is stored, every point carries a 34-byte record beside its 8-byte Y: 5 + 3 *
  // 42 = 131 bytes.
  EXPECT_EQ(Block.size(), 5u + 3 * (8 + 34));
  auto* Copy = Rig.AddLine({});
  ReadBlock(Copy, Block);
  const TSeriesMarkPosition* Q = Copy->Marks()->Positions()->PositionAt(1);
  ASSERT_NE(Q, nullptr);
  EXPECT_TRUE(Q->HasCustomPosition);
  // The right and bottom edges come from the origin plus the size: 5 + 40 = 45 and 6 + 12 = 18.
  EXPECT_EQ(Q->Bounds(), (TRect{5, 6, 45, 18}));
  EXPECT_EQ(Q->ArrowEnd, (TPoint{3, 4}));
  EXPECT_FALSE(Copy->Marks()->Positions()->PositionAt(0)->HasCustomPosition);
}

TEST(SeriesStreaming, ADamagedBlockIsRefused) {
  TChartRig Rig;
  auto* S = Rig.AddLine({{0, 1}, {1, 2}, {2, 4}});
  S->StorePointLabel(1, "abc");
  const std::string Good = BlockOf(S);
  std::string HugeCount = Good;
  // The count fills bytes 1 to 4, lowest byte first, so changing byte 4 turns 3 into 0x7F000003
  // points, far more than the block can hold.
  HugeCount[4] = '\x7F';
  std::string UnknownFlag = Good;
  UnknownFlag[0] = static_cast<char>(0x40 | Good[0]);
  const struct {
    const char* Name;
    std::string Block;
  } Cases[] = {
      {"empty", ""},
      {"cut inside a record", Good.substr(0, Good.size() - 3)},
      {"a count beyond the block", HugeCount},
      {"an unknown flag", UnknownFlag},
  };
  for (const auto& C : Cases) {
    // Each case reads into a new series, so a failed read cannot affect the next one.
    auto* Copy = Rig.AddLine({});
    EXPECT_THROW(ReadBlock(Copy, C.Block), EReadError) << C.Name;
    // Reading holds back refreshes, and the lock must be released even when the read throws, or
    // the series would stay frozen.
    EXPECT_EQ(Copy->RefreshLock, 0) << C.Name << ": refresh resumed";
  }
}

// The chart is saved as binary, turned into text and back, and compared byte for byte. Only then
// is the result read into a second chart and its contents checked.
TEST(SeriesStreaming, AChartRoundTripsThroughTextByteForByte) {
  TChartRig Rig;
  RegisterClass<TTestLineSeries>();
  TCustomChart* C = Rig.Chart.get();
  TChartAxis* Custom = new TChartAxis(C->CustomAxes());
  Custom->SetHorizontal(false);
  // The X values 0, 2, 4 are not the plain count, so they have to be part of the block.
  auto* A = Rig.AddLine({{0, 1}, {2, 3}, {4, 5}}, clRed);
  A->SetName("SeriesA");
  A->StorePointLabel(1, "two");
  A->StorePointColor(2, clNone);  // a null point
  A->AssignCustomVertAxis(Custom);
  A->SetIdentifier("Rho");
  auto* B = Rig.AddLine({{0, 7}}, clBlue);
  B->SetName("SeriesB");
  auto* Fed = Rig.AddLine({});
  Fed->SetName("Fed");
  // Fed has two sources and One has a single source, because the two cases are stored differently:
  // a list of names against one reference.
  Fed->AddDataSource(A, false);
  Fed->AddDataSource(B, false);
  auto* One = Rig.AddLine({});
  One->SetName("One");
  One->AddDataSource(B, false);

  const std::string Binary = SaveChart(C);
  TMemoryStream In, Text, Back;
  In.WriteBuffer(Binary.data(), static_cast<Int64>(Binary.size()));
  In.SetPosition(0);
  ObjectBinaryToText(&In, &Text);
  const std::string TextForm = Bytes(Text);
  EXPECT_NE(TextForm.find("Data = {"), std::string::npos);
  EXPECT_NE(TextForm.find("DataSources = ("), std::string::npos);
  // Each stream is written by one step and read by the next, so it has to be rewound in between.
  Text.SetPosition(0);
  ObjectTextToBinary(&Text, &Back);
  EXPECT_EQ(Bytes(Back), Binary);

  Back.SetPosition(0);
  TChart Copy(nullptr);
  ReadComponent(&Back, &Copy);
  ASSERT_EQ(Copy.SeriesTotal(), 4);
  TChartSeries* A2 = Copy.SeriesAt(0);
  ASSERT_EQ(A2->PointCount(), 3);
  EXPECT_EQ(A2->XValueAt(2), 4);
  EXPECT_EQ(A2->PointLabel(1), "two");
  EXPECT_EQ(A2->StoredPointColor(2), clNone);
  EXPECT_EQ(A2->Identifier(), "Rho");
  ASSERT_EQ(Copy.CustomAxes()->Count(), 1);
  // The link must lead to the copy's own axis, not to the one in the chart that was saved.
  EXPECT_EQ(A2->CustomVertAxis(), Copy.CustomAxes()->CustomAxisAt(0));
  TChartSeries* Fed2 = Copy.SeriesAt(2);
  ASSERT_EQ(Fed2->DataSources()->Count(), 2);
  EXPECT_EQ(Fed2->DataSources()->SourceAt(0)->Name(), "SeriesA");
  EXPECT_EQ(Fed2->DataSources()->SourceAt(1)->Name(), "SeriesB");
  EXPECT_EQ(Copy.SeriesAt(3)->DataSource(), Copy.SeriesAt(1)) << "a single source is the DataSource reference";

  // Without the saver's flag, points added by code are not written.
  TMemoryStream Plain, PlainText;
  // SaveChart has cleared the flags by now, so this write shows what happens without them.
  WriteComponent(&Plain, C);
  Plain.SetPosition(0);
  ObjectBinaryToText(&Plain, &PlainText);
  EXPECT_EQ(Bytes(PlainText).find("Data = {"), std::string::npos);
}
