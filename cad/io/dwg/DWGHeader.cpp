// The header-variable and class sections of a binary drawing: the few
// header values the drawing keeps, and the class numbers (500 and up) of
// the object types the reader decodes.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/core/CADRecords.h"

#include <cstring>
#include <span>
#include <string>

namespace {

const Byte HeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const Byte ClassSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// The size test comes first so that the block of 16 bytes lies inside the data. A section that is
// too short or begins differently makes both readers return without touching the drawing, which
// then keeps its defaults.
bool StartsWith(const TByteReader& Section, const Byte (&Sentinel)[16]) {
  return Section.Size() >= 16 && std::memcmp(Section.Block(0, 16), Sentinel, 16) == 0;
}

// Carries the version and, for AC1021, the stream positions for the texts
// and handles of a section.
class TdwgSectionObject : public TdwgObject {
public:
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
  // Nothing to decode here: ReadHeaderVariables walks the fields itself and borrows this object
  // for ReadObjectText and ReadHandle.
  void ReadObject(TdwgBitCursor&) override {}
};

// A bit short has no fixed length, so it has to be decoded to find where the next value starts.
void SkipBS(TdwgBitCursor& C, int Count = 1) {
  for (int K = 0; K < Count; ++K) C.ReadBitShort();
}

// How a header variable is stored in the section.
enum class THeaderKind : Byte {
  B,    // one bit
  RC,   // a raw byte
  BS,   // bit short
  BL,   // bit long
  BD,   // bit double
  BD3,  // three bit doubles
  RD2,  // two raw doubles
  TV,   // text (from the string stream since AC1021)
  H,    // handle (from the handle stream since AC1021)
  HD,   // handle read from the data stream even where handles have their own
  CMC   // colour: its index; since AC1018 also its true colour and a flag byte
};

// What the drawing keeps of a variable; the rest is read past.
enum class THeaderUse : Byte {
  None, TileMode, PDMode, Isolines, LTScale, PDSize,
  // The extents and the coordinate system of a space, taken together once
  // the last of them is read.
  ExtMin, ExtMax, UcsOrg, UcsXDir, UcsYDir,
  DimPost, DimAPost, DimScale, DimAsz, DimAltF, DimLFac, DimAlt
};

// The versions a variable is stored in: Since <= version < Before.
struct THeaderVersions {
  Byte Since, Before;
};

// Reading goes by Kind, In and Use; Name only labels the row. A row without a use still has to be
// there, because its bits must be consumed to reach the next value.
struct THeaderVariable {
  const char* Name;
  THeaderKind Kind;
  THeaderVersions In;
  THeaderUse Use = THeaderUse::None;
};

// The header variables in the order the section stores them, in three
// parts: the drawing's, a space's (stored for paper space, then for model
// space) and the dimensions'.
struct THeaderParts {
  std::span<const THeaderVariable> Drawing, Space, Dimensions;
};

// Nothing in the section marks where a variable starts, so these rows are its layout: a row that
// is missing, out of place or of the wrong kind shifts the values after it. The spans point into
// static arrays and stay valid after the return.
THeaderParts HeaderVariables() {
  using enum THeaderKind;
  using enum THeaderUse;
  // 0xFF serves as the open upper end. Ranges that meet at one version let one row replace
  // another: HANDSEED has a row before AC1021 and one from it on, and a given version matches
  // exactly one of them.
  static constexpr THeaderVersions All{0, 0xFF}, R13R14{0, DwgR2000}, Before2004{0, DwgR2004},
      Before2007{0, DwgR2007}, Since2000{DwgR2000, 0xFF}, Since2004{DwgR2004, 0xFF},
      Since2007{DwgR2007, 0xFF};
  static constexpr THeaderVariable Drawing[] = {
      {"unknown", BD, All}, {"unknown", BD, All}, {"unknown", BD, All}, {"unknown", BD, All},
      {"unknown", TV, All}, {"unknown", TV, All}, {"unknown", TV, All}, {"unknown", TV, All},
      {"unknown", BL, All}, {"unknown", BL, All},
      {"unknown", BS, R13R14},
      {"current viewport", H, Before2004},
      {"DIMASO", B, All}, {"DIMSHO", B, All},
      {"DIMSAV", B, R13R14},
      {"PLINEGEN", B, All}, {"ORTHOMODE", B, All}, {"REGENMODE", B, All}, {"FILLMODE", B, All},
      {"QTEXTMODE", B, All}, {"PSLTSCALE", B, All}, {"LIMCHECK", B, All},
      {"BLIPMODE", B, R13R14},
      {"unknown", B, Since2004},
      {"USRTIMER", B, All}, {"SKPOLY", B, All}, {"ANGDIR", B, All}, {"SPLFRAME", B, All},
      {"ATTREQ", B, R13R14}, {"ATTDIA", B, R13R14},
      {"MIRRTEXT", B, All}, {"WORLDVIEW", B, All},
      {"WIREFRAME", B, R13R14},
      {"TILEMODE", B, All, TileMode},
      {"PLIMCHECK", B, All}, {"VISRETAIN", B, All},
      {"DELOBJ", B, R13R14},
      {"DISPSILH", B, All}, {"PELLIPSE", B, All},
      {"PROXYGRAPHICS", BS, All},
      {"DRAGMODE", BS, R13R14},
      {"TREEDEPTH", BS, All}, {"LUNITS", BS, All}, {"LUPREC", BS, All}, {"AUNITS", BS, All},
      {"AUPREC", BS, All},
      {"OSMODE", BS, R13R14},
      {"ATTMODE", BS, All},
      {"COORDS", BS, R13R14},
      {"PDMODE", BS, All, PDMode},
      {"PICKSTYLE", BS, R13R14},
      {"unknown", BL, Since2004}, {"unknown", BL, Since2004}, {"unknown", BL, Since2004},
      {"USERI1", BS, All}, {"USERI2", BS, All}, {"USERI3", BS, All}, {"USERI4", BS, All},
      {"USERI5", BS, All}, {"SPLINESEGS", BS, All}, {"SURFU", BS, All}, {"SURFV", BS, All},
      {"SURFTYPE", BS, All}, {"SURFTAB1", BS, All}, {"SURFTAB2", BS, All}, {"SPLINETYPE", BS, All},
      {"SHADEDGE", BS, All}, {"SHADEDIF", BS, All}, {"UNITMODE", BS, All}, {"MAXACTVP", BS, All},
      {"ISOLINES", BS, All, Isolines},
      {"CMLJUST", BS, All}, {"TEXTQLTY", BS, All},
      {"LTSCALE", BD, All, LTScale},
      {"TEXTSIZE", BD, All}, {"TRACEWID", BD, All}, {"SKETCHINC", BD, All}, {"FILLETRAD", BD, All},
      {"THICKNESS", BD, All}, {"ANGBASE", BD, All},
      {"PDSIZE", BD, All, PDSize},
      {"PLINEWID", BD, All}, {"USERR1", BD, All}, {"USERR2", BD, All}, {"USERR3", BD, All},
      {"USERR4", BD, All}, {"USERR5", BD, All}, {"CHAMFERA", BD, All}, {"CHAMFERB", BD, All},
      {"CHAMFERC", BD, All}, {"CHAMFERD", BD, All}, {"FACETRES", BD, All}, {"CMLSCALE", BD, All},
      {"CELTSCALE", BD, All},
      {"MENUNAME", TV, All},
      {"TDCREATE day", BL, All}, {"TDCREATE milliseconds", BL, All},
      {"TDUPDATE day", BL, All}, {"TDUPDATE milliseconds", BL, All},
      {"unknown", BL, Since2004}, {"unknown", BL, Since2004}, {"unknown", BL, Since2004},
      {"TDINDWG days", BL, All}, {"TDINDWG milliseconds", BL, All},
      {"TDUSRTIMER days", BL, All}, {"TDUSRTIMER milliseconds", BL, All},
      {"CECOLOR", CMC, All},
      {"HANDSEED", H, Before2007},
      {"HANDSEED", HD, Since2007},
      {"CLAYER", H, All}, {"TEXTSTYLE", H, All}, {"CELTYPE", H, All},
      {"CMATERIAL", H, Since2007},
      {"DIMSTYLE", H, All}, {"CMLSTYLE", H, All},
      {"PSVPSCALE", BD, Since2000},
  };
  // Read twice: paper space's values go through the same uses as model
  // space's, whose values are the ones that remain. Paper space's names have
  // a P in front (PEXTMIN).
  static constexpr THeaderVariable Space[] = {
      {"INSBASE", BD3, All},
      {"EXTMIN", BD3, All, ExtMin}, {"EXTMAX", BD3, All, ExtMax},
      {"LIMMIN", RD2, All}, {"LIMMAX", RD2, All},
      {"ELEVATION", BD, All},
      {"UCSORG", BD3, All, UcsOrg}, {"UCSXDIR", BD3, All, UcsXDir}, {"UCSYDIR", BD3, All, UcsYDir},
      {"UCSNAME", H, All},
      {"UCSORTHOREF", H, Since2000}, {"UCSORTHOVIEW", BS, Since2000}, {"UCSBASE", H, Since2000},
      {"UCSORGTOP", BD3, Since2000}, {"UCSORGBOTTOM", BD3, Since2000},
      {"UCSORGLEFT", BD3, Since2000}, {"UCSORGRIGHT", BD3, Since2000},
      {"UCSORGFRONT", BD3, Since2000}, {"UCSORGBACK", BD3, Since2000},
  };
  // A name may stand in two rows whose ranges do not overlap, since its place or width changed:
  // DIMTAD is a raw byte before AC1015 and a bit short from then on. DIMSCALE has to stay ahead of
  // DIMASZ, whose use multiplies the two.
  static constexpr THeaderVariable Dimensions[] = {
      // The texts come first since AC1015, last before.
      {"DIMPOST", TV, Since2000, DimPost}, {"DIMAPOST", TV, Since2000, DimAPost},
      {"DIMTOL", B, R13R14}, {"DIMLIM", B, R13R14}, {"DIMTIH", B, R13R14}, {"DIMTOH", B, R13R14},
      {"DIMSE1", B, R13R14}, {"DIMSE2", B, R13R14}, {"DIMALT", B, R13R14}, {"DIMTOFL", B, R13R14},
      {"DIMSAH", B, R13R14}, {"DIMTIX", B, R13R14}, {"DIMSOXD", B, R13R14},
      {"DIMALTD", RC, R13R14}, {"DIMZIN", RC, R13R14},
      {"DIMSD1", B, R13R14}, {"DIMSD2", B, R13R14},
      {"DIMTOLJ", RC, R13R14}, {"DIMJUST", RC, R13R14}, {"DIMFIT", RC, R13R14},
      {"DIMUPT", B, R13R14},
      {"DIMTZIN", RC, R13R14}, {"DIMALTZ", RC, R13R14}, {"DIMALTTZ", RC, R13R14}, {"DIMTAD", RC, R13R14},
      {"DIMUNIT", BS, R13R14}, {"DIMAUNIT", BS, R13R14}, {"DIMDEC", BS, R13R14},
      {"DIMTDEC", BS, R13R14}, {"DIMALTU", BS, R13R14}, {"DIMALTTD", BS, R13R14},
      {"DIMTXSTY", H, R13R14},
      {"DIMSCALE", BD, All, DimScale}, {"DIMASZ", BD, All, DimAsz},
      {"DIMEXO", BD, All}, {"DIMDLI", BD, All}, {"DIMEXE", BD, All}, {"DIMRND", BD, All},
      {"DIMDLE", BD, All}, {"DIMTP", BD, All}, {"DIMTM", BD, All},
      {"DIMFXL", BD, Since2007}, {"DIMJOGANG", BD, Since2007},
      {"DIMTFILL", BS, Since2007}, {"DIMTFILLCLR", CMC, Since2007},
      {"DIMTOL", B, Since2000}, {"DIMLIM", B, Since2000}, {"DIMTIH", B, Since2000},
      {"DIMTOH", B, Since2000}, {"DIMSE1", B, Since2000}, {"DIMSE2", B, Since2000},
      {"DIMTAD", BS, Since2000}, {"DIMZIN", BS, Since2000}, {"DIMAZIN", BS, Since2000},
      {"DIMARCSYM", BS, Since2007},
      {"DIMTXT", BD, All}, {"DIMCEN", BD, All}, {"DIMTSZ", BD, All},
      {"DIMALTF", BD, All, DimAltF}, {"DIMLFAC", BD, All, DimLFac},
      {"DIMTVP", BD, All}, {"DIMTFAC", BD, All}, {"DIMGAP", BD, All},
      {"DIMPOST", TV, R13R14, DimPost}, {"DIMAPOST", TV, R13R14, DimAPost},
      {"DIMALTRND", BD, Since2000},
      {"DIMALT", B, Since2000, DimAlt},
  };
  return {Drawing, Space, Dimensions};
}

}  // namespace

// Runs one cursor over the table and stores the few values with a use in the converter, its header
// or the reader. Damage is not reported from here: a wrong sentinel ends the call at once, and an
// overrun ends it with the values read so far.
void TdwgReader::ReadHeaderVariables(Int64 Offset, Int64 Size) {
  const TByteReader Section = LoadSection(Offset, Size);
  if (!StartsWith(Section, HeaderSentinel)) return;
  TcdHeadVarStruct& H = FConverter->Header();
  const Byte V = FVersion;
  const bool R2004 = V >= DwgR2004, R2007 = V >= DwgR2007;
  TdwgSectionObject O;
  O.Version = V;
  // Bit 160 is the first after the 16 bytes of the sentinel and the 4 of the data size: 20 * 8.
  TdwgBitCursor C(Section, static_cast<size_t>(Offset), 160, static_cast<UInt64>(Section.Size()) * 8);
  // What was read before an overrun stays; the rest keeps its defaults.
  try {
    if (Section.Size() >= 20) {
      const UInt64 DataBytes = Section.U32(16);
      // The stored size narrows the window only when it fits. With a section of 120 bytes, a size
      // of 100 sets the end at bit 160 + 800 = 960; a size of 101 is ignored and the end of the
      // section stays the limit.
      if (DataBytes <= Section.Size() - 20) C.SetEnd(160 + DataBytes * 8);
    }
    // From AC1021 texts and handles lie in streams of their own, so their positions must be known
    // before the first row of kind TV or H is read.
    if (R2007) {
      const TdwgObjectStreams S = LocateObjectStreams(C, 160);
      O.StringStreamPos = S.StringStart;
      O.HandleStreamPos = S.HandleStart;
    }
    const auto Text = [&] { return O.ReadObjectText(C, FConverter); };
    const auto Handle = [&] { return O.ReadHandle(C); };
    // A space's extents and coordinate system are taken once all are read.
    TCADPoint3D Min{}, Max{}, Org{}, XDir{};
    const THeaderParts Parts = HeaderVariables();
    for (const std::span<const THeaderVariable> Part : {Parts.Drawing, Parts.Space, Parts.Space, Parts.Dimensions}) {
      for (const THeaderVariable& Var : Part) {
        if (V < Var.In.Since || V >= Var.In.Before) continue;
        Integer Number = 0;
        Double Real = 0.0;
        TCADPoint3D Point{};
        std::string Str;
        // The bits are read whether or not the row has a use; without one, only the value is
        // dropped.
        switch (Var.Kind) {
          case THeaderKind::B: Number = C.ReadBit(); break;
          case THeaderKind::RC: Number = C.ReadRawChar(); break;
          case THeaderKind::BS: Number = C.ReadBitShort(); break;
          case THeaderKind::BL: Number = C.ReadBitLong(); break;
          case THeaderKind::BD: Real = C.ReadBitDouble(); break;
          case THeaderKind::BD3: Point = C.Read3BitDoubles(); break;
          case THeaderKind::RD2: Point = C.Read2RawDoubles(); break;
          case THeaderKind::TV: Str = Text(); break;
          case THeaderKind::H: Handle(); break;
          // Read from the cursor itself, because O.ReadHandle would take it from the handle stream
          // in these versions.
          case THeaderKind::HD: C.ReadHandleRef(0); break;
          case THeaderKind::CMC:
            // The colour's name and book, which a flag may announce, are not read.
            Number = C.ReadBitShort();
            if (R2004) {
              C.ReadBitLong();
              C.ReadRawChar();
            }
            break;
        }
        switch (Var.Use) {
          case THeaderUse::None: break;
          case THeaderUse::TileMode:
            H.TILEMODE = Number;
            // The opposite of the TILEMODE bit: 1 gives 0 and 0 gives 1.
            FConverter->PaperSpace = static_cast<Byte>(1 - Number);
            break;
          case THeaderUse::PDMode: FConverter->SetPDMode(Number); break;
          case THeaderUse::Isolines: FIsolines = Number; break;
          case THeaderUse::LTScale: FConverter->SetLTScale(Real); break;
          case THeaderUse::PDSize: H.PDSIZE = Real; break;
          case THeaderUse::ExtMin: Min = Point; break;
          case THeaderUse::ExtMax: Max = Point; break;
          case THeaderUse::UcsOrg: Org = Point; break;
          case THeaderUse::UcsXDir: XDir = Point; break;
          // UCSYDIR is the last of the five in the space rows, so an overrun before it stores none
          // of that pass. If the data ends there in the model-space pass, the set of paper space
          // stays in place.
          case THeaderUse::UcsYDir:
            FConverter->ExtentsMin = Min;
            FConverter->ExtentsMax = Max;
            H.UCSORG = Org;
            H.UCSXDIR = XDir;
            H.UCSYDIR = Point;
            break;
          case THeaderUse::DimPost: H.DIMPOST = Str; break;
          case THeaderUse::DimAPost: H.DIMAPOST = Str; break;
          case THeaderUse::DimScale: H.DIMSCALE = Real; break;
          case THeaderUse::DimAsz:
            H.DIMASZ = Real;
            // Relies on DIMSCALE having been stored a row earlier: a scale of 2 and an arrow size
            // of 2.5 give 5.
            FArrowSize = static_cast<Single>(H.DIMSCALE * H.DIMASZ);
            break;
          case THeaderUse::DimAltF: H.DIMALTF = Real; break;
          case THeaderUse::DimLFac: H.DIMLFAC = Real; break;
          case THeaderUse::DimAlt: H.DIMALT = Number != 0; break;
        }
      }
    }
  } catch (const EReadError&) {
  }
}

// Fills FClassMap, which turns a class number of this drawing into a decoder slot, chosen mainly
// by the class's name. On an overrun the classes mapped so far remain.
void TdwgReader::ReadClasses(Int64 Offset, Int64 Size) {
  const TByteReader Section = LoadSection(Offset, Size);
  if (!StartsWith(Section, ClassSentinel)) return;
  TdwgBitCursor C(Section, static_cast<size_t>(Offset));
  try {
    C.Advance(128);
    const UInt64 D = static_cast<Cardinal>(C.ReadRawLong());
    // The 20 taken off are the sentinel and the size field itself. A size that reaches past the
    // section drops all classes rather than reading part of them.
    if (D <= 19 || D > Section.Size() - 20) return;
    const UInt64 AfterSize = C.Position();
    UInt64 End = AfterSize + 8 * D - 20;
    // A second cursor, since from AC1021 the names come from the string stream while the numbers
    // come from the data. In older versions only C moves.
    TdwgBitCursor Strings = C;
    if (FVersion == DwgR2004) C.Advance(35);
    if (FVersion >= DwgR2007) {
      const UInt64 S = AfterSize;
      const TdwgObjectStreams Streams = LocateObjectStreams(C, S);
      const UInt64 StringOffset = Streams.StringStart - S;
      End = C.Position() + StringOffset;
      Strings.SetPosition(Streams.StringStart);
      Strings.SetEnd(Streams.StringStart + 8 * D - StringOffset - 20);
      C.ReadBitShort();
      C.ReadRawChar();
      C.ReadRawChar();
      C.ReadBit();
    }
    // The last record may reach past that end, not past the data.
    if (FVersion < DwgR2007) C.SetEnd(AfterSize + 8 * D);
    while (C.Position() < End) {
      // A bit short is signed; through Word a class number of 40000, which arrives as -25536, is
      // 40000 again.
      const Integer Number = static_cast<Word>(C.ReadBitShort());
      C.ReadBitShort();
      std::string Names[3];
      // All three names have to be read to reach the fields behind them, though only the third
      // chooses the slot.
      for (std::string& Name : Names) {
        if (FVersion >= DwgR2007)
          Name = DwgUnicodeToDrawingText(Strings.ReadUnicodeTextBounded(8), FConverter);
        else
          Name = C.ReadText();
      }
      C.ReadBit();
      const Integer ItemClassId = static_cast<Word>(C.ReadBitShort());
      if (FVersion >= DwgR2004) {
        C.ReadBitLong();
        SkipBS(C, 4);
      }
      // Tested after the whole record is read, so the cursor already stands at the next one. It
      // also keeps the subtraction of 500 below from going negative.
      if (Number < 500) continue;
      std::string Dxf = Names[2];
      // Only the ASCII letters are raised, so the result does not depend on the locale and can
      // match the capitals of the table below.
      for (char& Ch : Dxf)
        if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
      // The slots must agree with the dispatch table: 77 is the row DwgInstallEntityDecoders gives
      // to TdwgLWPline.
      static const struct {
        const char* Name;
        Integer Slot;
      } Known[] = {{"LWPOLYLINE", 77}, {"HATCH", 78},   {"LAYOUT", 82},   {"IMAGE", 54},
                   {"IMAGEDEF", 55},   {"SORTENTSTABLE", 58}, {"OLE2FRAME", 74}};
      Integer Slot = 0;
      for (const auto& K : Known)
        if (Dxf == K.Name) Slot = K.Slot;
      // A known name goes first; only a class without one can fall back to the proxy slot, and
      // only with this item class id.
      if (Slot == 0 && ItemClassId == 0x1F2) Slot = DwgSlotProxy;
      if (Slot == 0) continue;
      const size_t Index = static_cast<size_t>(Number - 500);
      // Grown on demand, with 0 for no slot: class 503 as the first makes four entries, of which 0
      // to 2 stay 0. The number is a Word, so the map cannot exceed 65036 entries, and a repeated
      // number takes the later slot.
      if (FClassMap.size() <= Index) FClassMap.resize(Index + 1, 0);
      FClassMap[Index] = Slot;
    }
  } catch (const EReadError&) {
  }
}
