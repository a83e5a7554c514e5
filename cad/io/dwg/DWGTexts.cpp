// Single-line texts, attributes, attribute definitions and multi-line texts.
#include "cad/io/dwg/DWGEntity.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/text/DXFText.h"

namespace {

constexpr Double DwgTextRadToDeg = 57.29577951308232;

}  // namespace

// The fields carry no tags, so their order is the format: a value the model does not need is still
// read, or each later one would come from the wrong bits. Up to DwgR14 every field is present;
// later versions lead with a byte that tells which are left out.
void TdwgText::ReadEntityData(TdwgBitCursor& C) {
  auto* T = static_cast<TcdDXFText*>(Entity);
  if (Version <= DwgR14) {
    C.ReadBitDouble();  // elevation: the base point keeps z = 0
    T->SetBasePoint(C.Read2RawDoubles());
    T->SetPoint1(C.Read2RawDoubles());
    T->SetExtrusionDir(C.Read3BitDoubles());
    C.ReadBitDouble();  // thickness
    T->SetObliqueAngle(static_cast<Single>(C.ReadBitDouble() * DwgTextRadToDeg));
    T->Rotation = static_cast<Single>(C.ReadBitDouble() * DwgTextRadToDeg);
    T->SetHeight(C.ReadBitDouble());
    T->WidthFactor = static_cast<Single>(C.ReadBitDouble());
    T->SetTextString(ReadObjectText(C, Converter));
    T->SetGeneration(static_cast<Byte>(C.ReadBitShort()));
    T->HAlign = static_cast<Byte>(C.ReadBitShort());
    T->VAlign = static_cast<Byte>(C.ReadBitShort());
    return;
  }
  // A set bit in D means the field is not stored. D = 3 gives z = 0 and a second point equal to
  // the base point, while all the other optional fields are read. A left-out angle, width factor,
  // generation or alignment keeps the value the model object already has.
  const Byte D = C.ReadRawChar();
  const Double E = (D & 1) ? 0.0 : C.ReadRawCoordinate();
  TCADPoint3D Base = C.Read2RawDoubles();
  Base.z = E;
  T->SetBasePoint(Base);
  if (!(D & 2)) {
    TCADPoint3D A;
    // The base point's coordinates serve as the defaults here, so Base has to be read first.
    A.x = C.ReadDefaultCoordinate(Base.x);
    A.y = C.ReadDefaultCoordinate(Base.y);
    A.z = E;
    T->SetPoint1(A);
  } else {
    T->SetPoint1(Base);
  }
  T->SetExtrusionDir(C.ReadExtrusion(Version));
  C.ReadThickness(Version);
  if (!(D & 4)) T->SetObliqueAngle(static_cast<Single>(C.ReadRawDouble() * DwgTextRadToDeg));
  if (!(D & 8)) T->Rotation = static_cast<Single>(C.ReadRawDouble() * DwgTextRadToDeg);
  T->SetHeight(C.ReadRawDouble());
  if (!(D & 16)) T->WidthFactor = static_cast<Single>(C.ReadRawDouble());
  T->SetTextString(ReadObjectText(C, Converter));
  if (!(D & 32)) T->SetGeneration(static_cast<Byte>(C.ReadBitShort()));
  if (!(D & 64)) T->HAlign = static_cast<Byte>(C.ReadBitShort());
  if (!(D & 128)) T->VAlign = static_cast<Byte>(C.ReadBitShort());
}

void TdwgText::ReadObject(TdwgBitCursor& C) {
  TdwgEntity::ReadObject(C);
  // The style handle follows the common entity part, so the base class reads first. Only the
  // number is kept until ResolveReferences looks up the style.
  StyleHandle = ReadHandle(C).Handle;
}

void TdwgText::ResolveReferences(TdwgReader& Reader) {
  if (StyleHandle != 0 && Entity)
    static_cast<TcdDXFText*>(Entity)->SetStyle(Reader.ObjectOf<TcdDXFStyle>(StyleHandle));
  TdwgEntity::ResolveReferences(Reader);
}

void TdwgAttrib::ReadEntityData(TdwgBitCursor& C) {
  // The text fields come first in the data, and the tag starts where they end.
  TdwgText::ReadEntityData(C);
  auto* A = static_cast<TcdDXFAttdef*>(Entity);
  A->SetTag(ReadObjectText(C, Converter));
  C.ReadBitShort();  // field length
  A->Flags = C.ReadRawChar();
}

void TdwgAttdef::ReadEntityData(TdwgBitCursor& C) {
  TdwgAttrib::ReadEntityData(C);
  ReadObjectText(C, Converter);  // prompt
}

void TdwgMText::ReadEntityData(TdwgBitCursor& C) {
  auto* M = static_cast<TcdDXFMText*>(Entity);
  M->SetBasePoint(C.Read3BitDoubles());
  M->SetExtrusionDir(C.Read3BitDoubles());
  M->SetXDirection(C.Read3BitDoubles());
  M->ReferenceWidth = static_cast<Single>(C.ReadBitDouble());
  // Without this read, TextHeight below would receive the reference height.
  if (Version >= DwgR2007) C.ReadBitDouble();  // reference height
  M->TextHeight = C.ReadBitDouble();
  M->SetAttachment(static_cast<Byte>(C.ReadBitShort()));
  if (Version <= DwgR2004) {
    C.ReadBitShort();      // drawing direction
    C.Read2BitDoubles();   // extents
  }
  const std::string Raw = ReadObjectText(C, Converter);
  std::string Text;
  Text.reserve(Raw.size() + 8);
  // Tabs and line feeds become two-character caret codes: a, tab, b turns into the four characters
  // a^Ib.
  for (const char Ch : Raw) {
    if (Ch == '\t')
      Text += "^I";
    else if (Ch == '\n')
      Text += "^J";
    else
      Text += Ch;
  }
  // Drops a single trailing NUL; the empty test must come first because back() needs a character.
  if (!Text.empty() && Text.back() == '\0') Text.pop_back();
  M->Text = Text;
  if (Version == DwgR2000 || Version == DwgR2004) {
    C.ReadBitShort();   // line-spacing style
    C.ReadBitDouble();  // line-spacing factor
    C.ReadBit();
  }
  if (Version == DwgR2004) C.ReadBits2();  // background flags
}

void TdwgMText::ReadObject(TdwgBitCursor& C) {
  TdwgEntity::ReadObject(C);
  StyleHandle = ReadHandle(C).Handle;
}

void TdwgMText::ResolveReferences(TdwgReader& Reader) {
  if (StyleHandle != 0 && Entity)
    static_cast<TcdDXFMText*>(Entity)->SetStyle(Reader.ObjectOf<TcdDXFStyle>(StyleHandle));
  TdwgEntity::ResolveReferences(Reader);
}
