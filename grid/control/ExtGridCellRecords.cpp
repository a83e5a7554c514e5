// The grid's own clipboard block: a range's texts with their cell
// properties, cell graphics and sizes as a sequence of records, so that one
// grid hands a formatted range to another. Each record is "TPF0", its class
// name, an empty name, then its properties as name, type tag and value, and
// two zero bytes. A block is outside data: it is read and checked whole
// before any cell changes.
#include "grid/control/ExtGridClipboard.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/support/ZizIviControls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"

#include "platform/classes/ByteReader.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Strings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

struct TValue {
  char Tag = 0;  // 'I' integer, 'S' string, 'B' Boolean, 'F' floating point, 'D' picture bytes
  Int64 I = 0;
  Double F = 0;
  std::string S;
};

struct TRecord {
  std::string Class;
  std::vector<std::pair<std::string, TValue>> Props;
  const TValue* Find(const std::string& Name) const {
    for (const auto& [N, V] : Props)
      if (N == Name) return &V;
    return nullptr;
  }
  Int64 Int(const std::string& Name) const {
    const TValue* V = Find(Name);
    return V ? V->I : 0;
  }
  std::string Str(const std::string& Name) const {
    const TValue* V = Find(Name);
    return V ? V->S : std::string();
  }
};

// Writes records through the component writer: its signature, names and end
// markers; each value after its one-letter tag as it stands, little-endian
// (the writer puts everything straight into the stream, in order).
class TRecordWriter {
public:
  explicit TRecordWriter(TStream* S) : FWriter(S), FStream(S) {}
  void Begin(const std::string& Class) {
    FWriter.WriteSignature();
    FWriter.WriteStr(Class);
    FWriter.WriteStr("");
  }
  void Int(const std::string& Name, Int64 V) {
    Tag(Name, 'I');
    Bytes(&V, 8);
  }
  void Bool(const std::string& Name, bool V) {
    Tag(Name, 'B');
    const Byte B = V ? 1 : 0;
    Bytes(&B, 1);
  }
  void Float(const std::string& Name, Double V) {
    Tag(Name, 'F');
    Bytes(&V, 8);
  }
  void Str(const std::string& Name, const std::string& V) { Counted(Name, 'S', V); }
  // A picture's bytes as its own file format writes them.
  void Data(const std::string& Name, const std::string& V) { Counted(Name, 'D', V); }
  // The end of the properties, and of the owned components (there are none).
  void End() {
    FWriter.WriteListEnd();
    FWriter.WriteListEnd();
  }

private:
  void Tag(const std::string& Name, char T) {
    FWriter.WriteStr(Name);
    Bytes(&T, 1);
  }
  void Counted(const std::string& Name, char T, const std::string& V) {
    Tag(Name, T);
    const uint32_t N = uint32_t(V.size());
    Bytes(&N, 4);
    Bytes(V.data(), V.size());
  }
  void Bytes(const void* P, size_t N) { FStream->WriteBuffer(P, Int64(N)); }
  TWriter FWriter;
  TStream* FStream;
};

[[noreturn]] void RaiseDamaged(const std::string& Message) {
  throw EExtGridError("The pasted cells are damaged (" + Message + "): nothing was pasted");
}

// Reads records from a block; every length is checked against the bytes left.
class TRecordReader {
public:
  TRecordReader(const Byte* P, size_t N) : FIn(P, N, "", RaiseDamaged) {}
  bool AtEnd() const { return FIn.Remaining() <= 1; }
  TRecord Next() {
    TRecord R;
    if (FIn.Text(4) != "TPF0") Fail("no record signature");
    R.Class = Short();
    if (!Short().empty()) Fail("a named record");
    for (;;) {
      const std::string Name = Short();
      if (Name.empty()) break;
      TValue V;
      V.Tag = static_cast<char>(FIn.U8());
      switch (V.Tag) {
        case 'I': V.I = static_cast<Int64>(FIn.U64()); break;
        case 'F': V.F = FIn.F64(); break;
        case 'B': V.I = FIn.U8() != 0; break;
        case 'S': case 'D': V.S = FIn.Text(FIn.U32()); break;
        default: Fail("an unknown value type");
      }
      R.Props.emplace_back(Name, std::move(V));
    }
    if (FIn.U8() != vaNull) Fail("owned components");
    return R;
  }

private:
  [[noreturn]] void Fail(const std::string& What) const {
    FIn.Fail(What + " at byte " + IntToStr(Integer(FIn.Position())));
  }
  std::string Short() { return FIn.Text(FIn.U8()); }
  TByteReader FIn;
};

// The cell properties that travel, in order; spans and owner cells are the
// merge's, which the reader makes anew.
const char* const PropNames[] = {"IsBaseCell", "CellSpanX",  "CellSpanY", "OwnerCol",   "OwnerRow",
                                 "Alignment",  "BorderColor", "BorderWidth", "BrushColor", "BrushColorTo",
                                 "BrushStyle", "FontColor",  "FontName",  "FontSize",   "FontStyle",
                                 "Editor",     "ReadOnly",   "VAlignment", "WordWrap",  "NodeLevel"};
const char* const GraphicNames[] = {"CellType",  "CellVAlign", "CellHAlign",  "CellIndex",
                                    "CellTransparent", "CellCreated", "CellBoolean", "CellAngle",
                                    "CellValue", "CellErrFrom", "CellErrLen",  "CellText"};

bool MergeProp(const std::string& N) {
  return N == "IsBaseCell" || N == "CellSpanX" || N == "CellSpanY" || N == "OwnerCol" || N == "OwnerRow";
}

bool HoldsPicture(TCellType T) {
  return T == ctBitmap || T == ctBitButton || T == ctIcon || T == ctPicture || T == ctFilePicture;
}

// A virtual check box's graphic is not the cell's; a picture travels only
// when the grid made it (the application keeps its own).
bool GraphicTravels(const TCellGraphic* G) {
  const TCellType T = G->CellType();
  if (T == ctEmpty || T == ctVirtCheckBox) return false;
  return !HoldsPicture(T) || G->CellCreated();
}

[[noreturn]] void RaiseDamagedPicture(const std::string& What) {
  throw EExtGridError("The pasted cells are damaged (" + What + "): nothing was pasted");
}

// A graphic's bytes in its own format; a kind that cannot write itself
// (a JPEG picture) travels as a bitmap of what it shows.
std::string GraphicBytes(TGraphic* G) {
  if (!G || G->Empty()) return {};
  TMemoryStream S;
  try {
    G->SaveToStream(&S);
  } catch (const Exception&) {
    TBitmap B;
    B.Assign(G);
    S.Clear();
    B.SaveToStream(&S);
  }
  return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size()));
}

// Pictures larger than this do not come from a clipboard block.
constexpr Int64 MaxPastedPixels = Int64(1) << 26;

// A BMP's announced size, checked before any pixels are made (its run-length
// compressed forms may announce far more than the bytes hold).
void CheckBmpSize(const std::string& B, const std::string& What) {
  if (B.size() < 26 || B[0] != 'B' || B[1] != 'M') return;  // the reader refuses it
  auto U32 = [&](size_t At) {
    uint32_t V = 0;
    std::memcpy(&V, B.data() + At, 4);
    return V;
  };
  Int64 W = 0, H = 0;
  if (U32(14) == 12) {
    uint16_t W16 = 0, H16 = 0;
    std::memcpy(&W16, B.data() + 18, 2);
    std::memcpy(&H16, B.data() + 20, 2);
    W = W16;
    H = H16;
  } else {
    W = static_cast<int32_t>(U32(18));
    H = std::llabs(Int64(static_cast<int32_t>(U32(22))));
  }
  if (W < 0 || (W > 0 && H > MaxPastedPixels / W)) RaiseDamagedPicture(What + " of " + std::to_string(W) + " x " + std::to_string(H) + " pixels");
}

// Reads a graphic from its bytes; any fault of the bytes is a damaged block.
template <class T>
std::unique_ptr<T> GraphicFromBytes(const std::string& B, const std::string& What) {
  auto G = std::make_unique<T>();
  if (B.empty()) return G;
  CheckBmpSize(B, What);
  TMemoryStream S;
  S.WriteBuffer(B.data(), Int64(B.size()));
  S.SetPosition(0);
  try {
    G->LoadFromStream(&S);
  } catch (const Exception& E) {
    RaiseDamagedPicture(What + ": " + E.Message());
  } catch (const std::exception& E) {  // a size the decoder could not allocate
    RaiseDamagedPicture(What + ": " + E.what());
  }
  return G;
}

// The records that carry a picture cell's object. Each owns its object
// from the moment it is made (from a cell when saving, from a record when
// loading) until it hands it to the pasted cell's graphic.
class TGridObjectIO {
public:
  virtual ~TGridObjectIO() = default;
  virtual const char* ClassName() const = 0;
  virtual void Write(TRecordWriter& W) const = 0;
  // The object for a cell graphic (the graphic then owns it).
  virtual TObject* Release() = 0;
};

// A bitmap (of a bitmap cell or a button's glyph), as BMP bytes.
class TGridBMPIO : public TGridObjectIO {
public:
  explicit TGridBMPIO(TBitmap* Source) : FBitmap(std::make_unique<TBitmap>()) {
    if (Source) FBitmap->Assign(Source);
  }
  explicit TGridBMPIO(const TRecord& R) : FBitmap(GraphicFromBytes<TBitmap>(R.Str("Bitmap"), "a cell bitmap")) {}
  const char* ClassName() const override { return "TGridBMPIO"; }
  void Write(TRecordWriter& W) const override { W.Data("Bitmap", GraphicBytes(FBitmap.get())); }
  TObject* Release() override { return FBitmap.release(); }

private:
  std::unique_ptr<TBitmap> FBitmap;
};

// An icon, as ICO bytes.
class TGridIconIO : public TGridObjectIO {
public:
  explicit TGridIconIO(TIcon* Source) : FIcon(std::make_unique<TIcon>()) {
    if (Source && !Source->Empty()) FIcon->Assign(Source);
  }
  explicit TGridIconIO(const TRecord& R) : FIcon(GraphicFromBytes<TIcon>(R.Str("Icon"), "a cell icon")) {}
  const char* ClassName() const override { return "TGridIconIO"; }
  void Write(TRecordWriter& W) const override { W.Data("Icon", GraphicBytes(FIcon.get())); }
  TObject* Release() override { return FIcon.release(); }

private:
  std::unique_ptr<TIcon> FIcon;
};

// A picture of any kind the platform reads, as its own file format's bytes
// (the kind is told by the bytes when read).
class TGridPicIO : public TGridObjectIO {
public:
  explicit TGridPicIO(TObject* Source) : FPicture(std::make_unique<TPicture>()) {
    if (auto* P = dynamic_cast<TPicture*>(Source)) FPicture->Assign(P);
    else if (auto* G = dynamic_cast<TGraphic*>(Source)) FPicture->Assign(G);
  }
  explicit TGridPicIO(const TRecord& R) : FPicture(GraphicFromBytes<TPicture>(R.Str("Picture"), "a cell picture")) {}
  const char* ClassName() const override { return "TGridPicIO"; }
  void Write(TRecordWriter& W) const override { W.Data("Picture", GraphicBytes(FPicture->Graphic())); }
  TObject* Release() override { return FPicture.release(); }

private:
  std::unique_ptr<TPicture> FPicture;
};

// A picture kept as its file: the file's name and the size read from it.
class TGridFilePicIO : public TGridObjectIO {
public:
  explicit TGridFilePicIO(TFilePicture* Source) : FPicture(std::make_unique<TFilePicture>()) {
    if (Source) FPicture->Assign(Source);
  }
  explicit TGridFilePicIO(const TRecord& R) : FPicture(std::make_unique<TFilePicture>()) {
    const Int64 W = R.Int("Picture.Width"), H = R.Int("Picture.Height");
    if (W < 0 || H < 0 || W > INT32_MAX || H > INT32_MAX) RaiseDamagedPicture("a file picture's size");
    FPicture->SetStored(R.Str("Picture.Filename"), Integer(W), Integer(H));
  }
  const char* ClassName() const override { return "TGridFilePicIO"; }
  void Write(TRecordWriter& W) const override {
    W.Str("Picture.Filename", FPicture->Filename());
    W.Int("Picture.Width", FPicture->Width());
    W.Int("Picture.Height", FPicture->Height());
  }
  TObject* Release() override { return FPicture.release(); }

private:
  std::unique_ptr<TFilePicture> FPicture;
};

// The record class a picture cell's object travels in.
const char* PictureRecordClass(TCellType T) {
  switch (T) {
    case ctBitmap: case ctBitButton: return "TGridBMPIO";
    case ctIcon: return "TGridIconIO";
    case ctPicture: return "TGridPicIO";
    case ctFilePicture: return "TGridFilePicIO";
    default: return "";
  }
}

std::unique_ptr<TGridObjectIO> ObjectRecordOf(const TCellGraphic* G) {
  switch (G->CellType()) {
    case ctBitmap: case ctBitButton:
      return std::make_unique<TGridBMPIO>(dynamic_cast<TBitmap*>(G->ContentObject()));
    case ctIcon: return std::make_unique<TGridIconIO>(dynamic_cast<TIcon*>(G->IconObject()));
    case ctPicture: return std::make_unique<TGridPicIO>(G->ContentObject());
    case ctFilePicture: return std::make_unique<TGridFilePicIO>(dynamic_cast<TFilePicture*>(G->ContentObject()));
    default: return nullptr;
  }
}

std::unique_ptr<TGridObjectIO> ObjectRecordFrom(TCellType T, const TRecord& R) {
  switch (T) {
    case ctBitmap: case ctBitButton: return std::make_unique<TGridBMPIO>(R);
    case ctIcon: return std::make_unique<TGridIconIO>(R);
    case ctPicture: return std::make_unique<TGridPicIO>(R);
    case ctFilePicture: return std::make_unique<TGridFilePicIO>(R);
    default: return nullptr;
  }
}

void WriteProps(TRecordWriter& W, TObject* Obj, const std::string& Prefix, const char* const* Names, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    PPropInfo P = GetPropInfo(Obj, Names[I]);
    if (!P) continue;
    const std::string Name = Prefix + Names[I];
    switch (P->Kind()) {
      case tkFloat: W.Float(Name, Double(GetFloatProp(Obj, P))); break;
      case tkString: case tkLString: case tkUString: case tkWString: case tkChar: case tkWChar:
        W.Str(Name, GetStrProp(Obj, P));
        break;
      case tkEnumeration:
        if (P->PropType == TypeInfoBoolean()) {
          W.Bool(Name, GetOrdProp(Obj, P) != 0);
          break;
        }
        [[fallthrough]];
      default: W.Int(Name, GetOrdProp(Obj, P)); break;
    }
  }
}

// Checks a value against the property it is for: its kind, and for an
// enumeration that it names one of its values.
bool ValueFits(PPropInfo P, const TValue& V) {
  switch (P->Kind()) {
    case tkFloat: return V.Tag == 'F';
    case tkString: case tkLString: case tkUString: case tkWString: case tkChar: case tkWChar: return V.Tag == 'S';
    case tkEnumeration:
      if (V.Tag == 'B') return P->PropType == TypeInfoBoolean();
      return V.Tag == 'I' && V.I >= 0 && V.I < 1024 && !GetEnumName(P->PropType, Integer(V.I)).empty();
    case tkSet: return V.Tag == 'I' && V.I >= 0 && V.I < 0x10000;
    case tkInteger: case tkInt64: return V.Tag == 'I' && V.I >= INT32_MIN && V.I <= INT32_MAX;
    default: return false;
  }
}

void ApplyProps(TObject* Obj, const TRecord& R, const std::string& Prefix) {
  for (const auto& [Name, V] : R.Props) {
    if (Name.compare(0, Prefix.size(), Prefix) != 0) continue;
    const std::string Short = Name.substr(Prefix.size());
    if (MergeProp(Short)) continue;
    PPropInfo P = GetPropInfo(Obj, Short);
    if (!P || !P->Writable()) continue;
    if (V.Tag == 'F') SetFloatProp(Obj, P, V.F);
    else if (V.Tag == 'S') SetStrProp(Obj, P, V.S);
    else SetOrdProp(Obj, P, V.I);
  }
}

// Checks that every property of the record is known with a fitting value.
void CheckProps(TObject* Probe, const TRecord& R, const std::string& Prefix) {
  for (const auto& [Name, V] : R.Props) {
    if (Name.compare(0, Prefix.size(), Prefix) != 0) continue;
    const std::string Short = Name.substr(Prefix.size());
    PPropInfo P = GetPropInfo(Probe, Short);
    if (P && !ValueFits(P, V))
      throw EExtGridError("The pasted cells are damaged (a wrong value for " + Short + "): nothing was pasted");
  }
}

// One cell of a block, read and checked.
struct TCellRecord {
  Integer Col = 0, Row = 0;
  std::string Text;
  const TRecord* Props = nullptr;
  const TRecord* Graphic = nullptr;
  const TRecord* Object = nullptr;
  // A picture cell's object, read and checked with the block.
  std::shared_ptr<TGridObjectIO> Picture;
};

}  // namespace

Int64 TExtGridClipboard::BlockId() const {
  return (Int64(getpid()) << 40) ^ Int64(reinterpret_cast<uintptr_t>(&FGrid));
}

void TExtGridClipboard::SaveCells(TGridRect Range, TStream* Stream) {
  TRecordWriter W(Stream);
  std::string Widths, Heights;
  for (Integer C = Range.Left; C <= Range.Right; ++C) Widths += (C > Range.Left ? "," : "") + IntToStr(FGrid.ColWidths(C));
  for (Integer R = Range.Top; R <= Range.Bottom; ++R)
    Heights += (R > Range.Top ? "," : "") + IntToStr(FGrid.RowHeights(R));
  const bool Full = FGrid.IncludeFixedCells()
                        ? Range.Left == 0 && Range.Top == 0 && Range.Right == FGrid.ColCount() - 1 &&
                              Range.Bottom == FGrid.RowCount() - 1
                        : Range.Left == FGrid.FixedCols() && Range.Top == FGrid.FixedRows() && Range.Right == FGrid.ColCount() - 1 &&
                              Range.Bottom == FGrid.RowCount() - 1;
  W.Begin("TGridPropIO");
  W.Int("ColCount", Range.Right - Range.Left + 1);
  W.Int("RowCount", Range.Bottom - Range.Top + 1);
  W.Str("ColWidths", Widths);
  W.Str("RowHeights", Heights);
  W.Bool("FullGrid", Full);
  W.Int("ID", BlockId());
  // The range's own top-left: its first record need not stand there.
  W.Int("Left", Range.Left);
  W.Int("Top", Range.Top);
  W.End();
  for (Integer R = Range.Top; R <= Range.Bottom; ++R)
    for (Integer C = Range.Left; C <= Range.Right; ++C) {
      TCellProperties* P = FGrid.RawCellProps(C, R);
      const std::string_view T = FGrid.CellView(C, R);
      if (T.empty() && !P) continue;
      W.Begin("TGridCellIO");
      W.Int("Col", C);
      W.Int("Row", R);
      W.Str("Cell", std::string(T));
      W.Bool("HasProp", P != nullptr);
      W.End();
      if (!P) continue;
      auto* G = dynamic_cast<TCellGraphic*>(P->GraphicRef());
      const bool HasGraphic = G && GraphicTravels(G);
      W.Begin("TGridCellPropIO");
      WriteProps(W, P, "CellProperties.", PropNames, std::size(PropNames));
      W.Bool("HasGraphic", HasGraphic);
      W.End();
      if (!HasGraphic) continue;
      W.Begin("TGridGraphicIO");
      WriteProps(W, G, "CellGraphic.", GraphicNames, std::size(GraphicNames));
      W.End();
      if (G->CellType() == ctRadio || G->CellType() == ctImages) {
        std::string Items;
        if (auto* S = dynamic_cast<TStrings*>(G->ContentObject())) {
          Items = S->Text();
        } else if (auto* L = dynamic_cast<TIntList*>(G->ContentObject())) {
          for (Integer I = 0; I < L->Count(); ++I) Items += (I ? "," : "") + IntToStr(L->Values(I));
        }
        W.Begin("TGridSLIO");
        W.Str("Strings", Items);
        W.End();
      } else if (auto Picture = ObjectRecordOf(G)) {
        W.Begin(Picture->ClassName());
        Picture->Write(W);
        W.End();
      }
    }
}

TPoint TExtGridClipboard::LoadCells(TPoint Origin, TStream* Stream, Int64* SourceId) {
  // The whole block first: records, their order, values and sizes.
  const Int64 Left = Stream->Size() - Stream->Position();
  std::vector<Byte> Data(size_t(std::max<Int64>(Left, 0)));
  if (!Data.empty()) Stream->ReadBuffer(Data.data(), Int64(Data.size()));
  TRecordReader In(Data.data(), Data.size());
  std::vector<TRecord> Records;
  while (!In.AtEnd()) Records.push_back(In.Next());
  auto Damaged = [](const std::string& What) {
    return EExtGridError("The pasted cells are damaged (" + What + "): nothing was pasted");
  };
  if (Records.empty() || Records[0].Class != "TGridPropIO") throw Damaged("no header");
  const TRecord& H = Records[0];
  const Int64 BlockCols = H.Int("ColCount"), BlockRows = H.Int("RowCount");
  const bool Full = H.Int("FullGrid") != 0;
  if (BlockCols < 1 || BlockRows < 1 || BlockCols > 16384 || BlockRows > 20000000 / BlockCols)
    throw Damaged("a range of " + std::to_string(BlockCols) + " x " + std::to_string(BlockRows) + " cells");
  std::vector<Integer> Widths, Heights;
  auto Sizes = [&](const std::string& Text, std::vector<Integer>& Out, Int64 Count) {
    if (Text.empty()) return;
    for (const std::string& Item : SplitString(Text, ",")) {
      Integer V = 0;
      if (!TryStrToInt(Item, V) || V < 0 || V > 100000) throw Damaged("a size \"" + Item + "\"");
      Out.push_back(V);
    }
    if (Int64(Out.size()) > Count) throw Damaged("more sizes than the range has");
  };
  Sizes(H.Str("ColWidths"), Widths, BlockCols);
  Sizes(H.Str("RowHeights"), Heights, BlockRows);
  TCellProperties PropProbe;
  TCellGraphic GraphicProbe;
  std::vector<TCellRecord> Cells;
  for (size_t I = 1; I < Records.size(); ++I) {
    const TRecord& R = Records[I];
    if (R.Class != "TGridCellIO") throw Damaged("a " + R.Class + " record where a cell belongs");
    TCellRecord Cell;
    const Int64 C = R.Int("Col"), Rw = R.Int("Row");
    if (C < 0 || Rw < 0 || C > INT32_MAX || Rw > INT32_MAX) throw Damaged("a cell outside any grid");
    Cell.Col = Integer(C);
    Cell.Row = Integer(Rw);
    Cell.Text = R.Str("Cell");
    if (R.Int("HasProp")) {
      if (++I >= Records.size() || Records[I].Class != "TGridCellPropIO") throw Damaged("missing cell properties");
      Cell.Props = &Records[I];
      CheckProps(&PropProbe, *Cell.Props, "CellProperties.");
      if (Cell.Props->Int("HasGraphic")) {
        if (++I >= Records.size() || Records[I].Class != "TGridGraphicIO") throw Damaged("a missing cell graphic");
        Cell.Graphic = &Records[I];
        CheckProps(&GraphicProbe, *Cell.Graphic, "CellGraphic.");
        const auto Type = static_cast<TCellType>(Cell.Graphic->Int("CellGraphic.CellType"));
        if (Type == ctVirtCheckBox) throw Damaged("a virtual check box");
        if (HoldsPicture(Type)) {
          if (++I >= Records.size() || Records[I].Class != PictureRecordClass(Type)) throw Damaged("a missing cell picture");
          Cell.Object = &Records[I];
          Cell.Picture = ObjectRecordFrom(Type, Records[I]);
        } else if (Type == ctRadio || Type == ctImages) {
          if (++I >= Records.size() || Records[I].Class != "TGridSLIO") throw Damaged("missing cell items");
          Cell.Object = &Records[I];
          if (Type == ctImages)
            for (const std::string& Item : SplitString(Cell.Object->Str("Strings"), ",")) {
              Integer V = 0;
              if (!Item.empty() && !TryStrToInt(Item, V)) throw Damaged("an image index \"" + Item + "\"");
            }
        }
      }
    }
    Cells.push_back(std::move(Cell));
  }
  const TPoint Size{Integer(BlockCols), Integer(BlockRows)};
  if (SourceId) *SourceId = H.Int("ID");

  // Then the grid changes.
  TPoint First = Cells.empty() ? Origin : TPoint{Cells[0].Col, Cells[0].Row};
  if (H.Find("Left") && H.Find("Top"))
    First = {Integer(std::clamp<Int64>(H.Int("Left"), 0, INT32_MAX)), Integer(std::clamp<Int64>(H.Int("Top"), 0, INT32_MAX))};
  if (Full) First = {0, 0};
  if (Full) {
    FGrid.ClearAllCells();
    FGrid.SetColCount(Size.X);
    FGrid.SetRowCount(Size.Y);
    for (size_t C = 0; C < Widths.size(); ++C) FGrid.SetColWidths(Integer(C), Widths[C]);
    for (size_t R = 0; R < Heights.size(); ++R) FGrid.SetRowHeights(Integer(R), Heights[R]);
    Origin = {0, 0};
  }
  const bool Always = Full || FGrid.Navigation()->AllowClipboardAlways();
  // Where a cell lands; cells outside the block's own range are dropped.
  auto Target = [&](const TCellRecord& Cell, Int64& TC, Int64& TR) {
    TC = Int64(Cell.Col) - First.X + Origin.X;
    TR = Int64(Cell.Row) - First.Y + Origin.Y;
    return TC >= Origin.X && TR >= Origin.Y && TC < Int64(Origin.X) + Size.X && TR < Int64(Origin.Y) + Size.Y;
  };
  Int64 NeedCols = 0, NeedRows = 0;
  for (const TCellRecord& Cell : Cells) {
    Int64 TC = 0, TR = 0;
    if (!Target(Cell, TC, TR)) continue;
    NeedCols = std::max(NeedCols, TC + 1);
    NeedRows = std::max(NeedRows, TR + 1);
  }
  if (FGrid.Navigation()->AllowClipboardColGrow() && NeedCols > FGrid.ColCount()) FGrid.SetColCount(Integer(NeedCols));
  if (FGrid.Navigation()->AllowClipboardRowGrow() && NeedRows > FGrid.RowCount()) FGrid.SetRowCount(Integer(NeedRows));
  struct TMerge {
    Integer Col, Row, SX, SY;
  };
  std::vector<TMerge> Merges;
  FGrid.BeginUpdate();
  for (const TCellRecord& Cell : Cells) {
    Int64 C64 = 0, R64 = 0;
    if (!Target(Cell, C64, R64) || C64 >= FGrid.ColCount() || R64 >= FGrid.RowCount()) continue;
    const Integer TC = Integer(C64), TR = Integer(R64);
    if (!Always && !FGrid.CellEditable(TC, TR)) continue;
    FGrid.StorePastedCell(TC, TR, Cell.Text);
    if (!Cell.Props) continue;
    ApplyProps(FGrid.EnsureCellProps(TC, TR), *Cell.Props, "CellProperties.");
    if (Cell.Props->Int("CellProperties.IsBaseCell") &&
        (Cell.Props->Int("CellProperties.CellSpanX") > 0 || Cell.Props->Int("CellProperties.CellSpanY") > 0))
      Merges.push_back({TC, TR, Integer(std::clamp<Int64>(Cell.Props->Int("CellProperties.CellSpanX"), 0, 16384)),
                        Integer(std::clamp<Int64>(Cell.Props->Int("CellProperties.CellSpanY"), 0, INT32_MAX - 1))});
    if (!Cell.Graphic) continue;
    TCellGraphic* G = FGrid.CreateCellGraphic(TC, TR);
    ApplyProps(G, *Cell.Graphic, "CellGraphic.");
    if (Cell.Object && G->CellType() == ctRadio) {
      auto* Items = new TStringList;
      Items->SetText(Cell.Object->Str("Strings"));
      G->SetContentObject(Items);
      G->SetCellCreated(true);
    } else if (Cell.Object && G->CellType() == ctImages) {
      auto* List = new TIntList(TC, TR);
      for (const std::string& Item : SplitString(Cell.Object->Str("Strings"), ","))
        if (!Item.empty()) List->AddValue(StrToInt(Item));
      G->SetContentObject(List);
    } else if (Cell.Picture && HoldsPicture(G->CellType())) {
      // The object read with the block goes to the cell (each record lands once).
      if (G->CellType() == ctIcon) G->SetIconObject(Cell.Picture->Release());
      else G->SetContentObject(Cell.Picture->Release());
      G->SetCellCreated(true);
    }
  }
  // Merged blocks are made anew where they fit.
  for (const TMerge& M : Merges)
    if (M.SX < FGrid.ColCount() - M.Col && M.SY < FGrid.RowCount() - M.Row) FGrid.MergeCellRange(M.Col, M.Row, M.SX + 1, M.SY + 1);
  FGrid.EndUpdate();
  return Size;
}
