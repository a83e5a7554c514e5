// Series streaming: the values a series stores beside its published
// properties ("DataSources", "CustomHorizAxis", "CustomVertAxis" and the
// binary "Data" block of its points) and what it does after loading.
//
// "Data" block, little-endian:
//   flags byte (GetSeriesStoreFlags), int32 n, then n records of
//   [float64 other value (flag 1)] float64 main value [int32 colour (flag 2)]
//   [label (flag 4)] float64 per extra value list [34-byte mark position (flag 8)].
// A label is one length byte and its bytes; with flag 16 (a label longer
// than 255 bytes) every label is an int32 length and its bytes instead.
// Streams written before flag 16 existed never carry it, so they read as
// before; such long labels were cut at 255 bytes there, which lost text.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/ByteReader.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <cstring>

namespace {

constexpr Int64 MarkPositionBytes = 34;

class TBlockWriter {
public:
  explicit TBlockWriter(TStream* Stream) : FStream(Stream) {}
  void Byte1(Byte V) { FBuf.push_back(V); }
  void Int32(Integer V) {
    const auto U = static_cast<uint32_t>(V);
    for (Integer K = 0; K < 4; ++K) FBuf.push_back(static_cast<Byte>(U >> (8 * K)));
  }
  void Float64(Double V) {
    uint64_t U = 0;
    std::memcpy(&U, &V, sizeof U);
    for (Integer K = 0; K < 8; ++K) FBuf.push_back(static_cast<Byte>(U >> (8 * K)));
  }
  void Bytes(const std::string& Text) { FBuf.insert(FBuf.end(), Text.begin(), Text.end()); }
  // Written in pieces so that a long series does not sit twice in memory.
  void FlushIfLarge() {
    if (FBuf.size() >= 65536) Flush();
  }
  void Flush() {
    if (!FBuf.empty()) FStream->WriteBuffer(FBuf.data(), static_cast<Int64>(FBuf.size()));
    FBuf.clear();
  }

private:
  TStream* FStream;
  std::vector<Byte> FBuf;
};

}  // namespace

bool HasNonIndexXValues(TChartSeries* Series) {
  return Series->XValuesStored && Series->PointCount() > 0 && !Series->NotMandatoryValues()->IsIndexSequence();
}

Byte GetSeriesStoreFlags(TChartSeries* Series) {
  Byte Flags = 0;
  const Integer N = Series->PointCount();
  if (HasNonIndexXValues(Series)) Flags |= sfXValues;
  // Any colour of its own is kept, also one equal to the series colour: the
  // series colour may come from the palette and differ after loading.
  for (Integer I = 0; I < std::min(N, Series->PointColorCount()); ++I)
    if (Series->StoredPointColor(I) != clDefault) {
      Flags |= sfColors;
      break;
    }
  const TLabelsList* L = Series->Labels();
  for (Integer I = 0; I < std::min(N, L->Count()); ++I) {
    const std::string Label = L->ReadLabel(I);
    if (!Label.empty()) Flags |= sfLabels;
    if (Label.size() > 255) {
      Flags |= sfLongLabels;
      break;
    }
  }
  if (Series->Marks()->Positions()->HasCustom()) Flags |= sfMarkPositions;
  return Flags;
}

void TChartSeries::WriteStoredData(TStream* Stream) {
  const Byte Flags = GetSeriesStoreFlags(this);
  const Integer N = PointCount();
  const Integer Lists = FValueLists->Count();
  TSeriesMarksPositions* Positions = FMarks->Positions();
  TBlockWriter W(Stream);
  W.Byte1(Flags);
  W.Int32(N);
  for (Integer I = 0; I < N; ++I) {
    if (Flags & sfXValues) W.Float64(FNotMandatory->ValueAt(I));
    W.Float64(FMandatory->ValueAt(I));
    if (Flags & sfColors) W.Int32(static_cast<Integer>(StoredPointColor(I)));
    if (Flags & sfLabels) {
      const std::string Label = FLabels->ReadLabel(I);
      if (Flags & sfLongLabels) W.Int32(static_cast<Integer>(Label.size()));
      else W.Byte1(static_cast<Byte>(Label.size()));
      W.Bytes(Label);
    }
    for (Integer K = 2; K < Lists; ++K) W.Float64(FValueLists->ValueListAt(K)->ValueAt(I));
    if (Flags & sfMarkPositions) {
      // A mark never laid out has no entry: an empty, non-custom one stands in.
      static const TSeriesMarkPosition Empty;
      const TSeriesMarkPosition* P = I < Positions->Count() ? Positions->PositionAt(I) : nullptr;
      if (!P) P = &Empty;
      W.Int32(P->ArrowStart.X);
      W.Int32(P->ArrowStart.Y);
      W.Byte1(P->ArrowStartFixed ? 1 : 0);
      W.Int32(P->ArrowEnd.X);
      W.Int32(P->ArrowEnd.Y);
      W.Byte1(P->HasCustomPosition ? 1 : 0);
      W.Int32(P->BoxHeight);
      W.Int32(P->BoxOrigin.X);
      W.Int32(P->BoxOrigin.Y);
      W.Int32(P->BoxWidth);
    }
    W.FlushIfLarge();
  }
  W.Flush();
}

void TChartSeries::ReadStoredData(TStream* Stream) {
  ClearPoints();
  TByteReader R(Stream, "series data");
  const Byte Flags = R.U8();
  if (Flags & ~Byte(sfXValues | sfColors | sfLabels | sfMarkPositions | sfLongLabels))
    throw EReadError("series data: unknown flags " + IntToStr(Flags));
  const Integer N = R.I32();
  const Integer Lists = FValueLists->Count();
  Int64 RecordSize = 8 + 8 * Int64(Lists > 2 ? Lists - 2 : 0);
  if (Flags & sfXValues) RecordSize += 8;
  if (Flags & sfColors) RecordSize += 4;
  if (Flags & sfLabels) RecordSize += (Flags & sfLongLabels) ? 4 : 1;
  if (Flags & sfMarkPositions) RecordSize += MarkPositionBytes;
  // Divide, so that the bound cannot overflow: a count beyond the block is damage.
  if (N < 0 || static_cast<UInt64>(N) > R.Remaining() / static_cast<UInt64>(RecordSize))
    throw EReadError("series data: " + IntToStr(N) + " points announced, the block holds at most " +
                     IntToStr(static_cast<Int64>(R.Remaining() / static_cast<UInt64>(RecordSize))));
  const bool Swapped = FMandatory != FY;
  SuspendRefresh();
  {
    TScopeGuard Guard([&] { ResumeRefresh(); });
    for (Integer I = 0; I < N; ++I) {
      Double X = (Flags & sfXValues) ? R.F64() : Double(I);
      Double Y = R.F64();
      if (Swapped) std::swap(X, Y);
      const TColor Colour = (Flags & sfColors) ? static_cast<TColor>(R.I32()) : clDefault;
      std::string Label;
      if (Flags & sfLabels) {
        const Int64 Length = (Flags & sfLongLabels) ? Int64(R.I32()) : Int64(R.U8());
        if (Length < 0) R.Fail("negative label length");
        Label = R.Text(static_cast<size_t>(Length));
      }
      for (Integer K = 2; K < Lists; ++K) FValueLists->ValueListAt(K)->PendingValue = R.F64();
      AppendXY(X, Y, Label, Colour);
      if (Flags & sfMarkPositions) {
        TSeriesMarkPosition P;
        P.ArrowStart.X = R.I32();
        P.ArrowStart.Y = R.I32();
        P.ArrowStartFixed = R.U8() != 0;
        P.ArrowEnd.X = R.I32();
        P.ArrowEnd.Y = R.I32();
        P.HasCustomPosition = R.U8() != 0;
        P.BoxHeight = R.I32();
        P.BoxOrigin.X = R.I32();
        P.BoxOrigin.Y = R.I32();
        P.BoxWidth = R.I32();
        TSeriesMarkPosition* Slot = FMarks->Positions()->EnsurePosition(I);
        Slot->CopyPosition(&P);
        Slot->ArrowStartFixed = P.ArrowStartFixed;
        Slot->HasCustomPosition = P.HasCustomPosition;
      }
    }
  }
  DataFromStream = true;
}

bool TChartSeries::IsDataSourceStored() const {
  return FDataSources->Count() == 1 && FDataSources->SourceAt(0) != nullptr;
}

void TChartSeries::DefineProperties(TFiler* Filer) {
  TCustomChartSeries::DefineProperties(Filer);
  Filer->DefineProperty(
      "DataSources",
      [this](TReader* R) {
        PendingSourceNames = std::make_unique<TStringList>();
        R->ReadListBegin();
        while (!R->EndOfList()) PendingSourceNames->Add(R->ReadString());
        R->ReadListEnd();
      },
      [this](TWriter* W) {
        W->WriteListBegin();
        for (Integer I = 0; I < FDataSources->Count(); ++I)
          if (TComponent* C = FDataSources->SourceAt(I)) W->WriteString(C->Name());
        W->WriteListEnd();
      },
      FDataSources->Count() > 1);
  auto AxisIndex = [](TChartAxis* Axis) { return static_cast<Integer>(Axis->Index()); };
  auto CustomAxis = [this](TReader* R) -> TChartAxis* {
    const Integer Index = R->ReadInteger();
    if (!FParentChart) throw EReadError("series " + Name() + ": custom axis " + IntToStr(Index) + " without a chart");
    return FParentChart->CustomAxes()->CustomAxisAt(Index);
  };
  Filer->DefineProperty(
      "CustomHorizAxis", [this, CustomAxis](TReader* R) { AssignCustomHorizAxis(CustomAxis(R)); },
      [this, AxisIndex](TWriter* W) { W->WriteInteger(AxisIndex(FCustomHorizAxis)); },
      FCustomHorizAxis != nullptr && FCustomHorizAxis->Collection() != nullptr);
  Filer->DefineProperty(
      "CustomVertAxis", [this, CustomAxis](TReader* R) { AssignCustomVertAxis(CustomAxis(R)); },
      [this, AxisIndex](TWriter* W) { W->WriteInteger(AxisIndex(FCustomVertAxis)); },
      FCustomVertAxis != nullptr && FCustomVertAxis->Collection() != nullptr);
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* S) { ReadStoredData(S); }, [this](TStream* S) { WriteStoredData(S); },
      ForceStoredData || (DataFromStream && !OmitStoredData));
}

void TChartSeries::Loaded() {
  TCustomChartSeries::Loaded();
  if (PendingSourceNames) {
    std::unique_ptr<TStringList> Names = std::move(PendingSourceNames);
    if (Names->Count() > 0) {
      FDataSources->Clear();
      for (Integer I = 0; I < Names->Count(); ++I)
        if (Owner())
          if (TComponent* C = Owner()->FindComponent(Names->Strings(I))) AppendSource(C);
    }
  }
  RefreshFromSource();
}
