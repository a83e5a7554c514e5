// Handlers of a drawing's structure: sections and tables, header variables,
// table records, viewport records, block definitions, layouts, image
// definitions, the sort table and dimension associations.
#include "cad/io/shared/DXFCodePages.h"
#include "cad/io/DXFHandlers.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/core/CADConsts.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

std::string Upper(const std::string& Text) {
  std::string U = Text;
  for (char& C : U)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return U;
}

std::string TrimmedText(const std::string& Text) {
  size_t B = 0, E = Text.size();
  while (B < E && static_cast<Byte>(Text[B]) <= ' ') ++B;
  while (E > B && static_cast<Byte>(Text[E - 1]) <= ' ') --E;
  return Text.substr(B, E - B);
}

const std::array<const char*, 9> SectionNames = {"TABLES", "BLOCKS", "ENTITIES",
                                                 "LTYPE",  "LAYER",  "STYLE",
                                                 "DIMSTYLE", "BLOCK_RECORD", "VPORT"};

Integer SectionKindOf(const std::string& Name) {
  for (size_t K = 0; K < SectionNames.size(); ++K)
    if (Name == SectionNames[K]) return static_cast<Integer>(K);
  return static_cast<Integer>(SectionNames.size());
}

// The release number of an "ACnnnn" version text; 0 when it is none.
Integer ReleaseOf(const std::string& Version) {
  const std::string V = TrimmedText(Version);
  if (V.size() < 3 || V[0] != 'A' || V[1] != 'C') return 0;
  Integer Number = 0;
  const auto R = std::from_chars(V.data() + 2, V.data() + V.size(), Number);
  return R.ec == std::errc() ? Number : 0;
}

// --- Sections and tables ---------------------------------------------------------------

class TdxfTable : public TdxfEntity {
public:
  TdxfTable() { EntitiesFollow = true; }

  void TakeGroup(TdxfReader& Reader) override {
    const Integer Code = Reader.Code();
    if (Code == 2) {
      if (S(2).empty() || Reader.ReadAgain()) S(2) = Reader.TextValue();
      return;
    }
    if (Code == 9 && IsHeader()) ApplyHeaderVariable(Reader);
    TdxfEntity::TakeGroup(Reader);
  }

  void ApplyGroups(TdxfReader& Reader) override {
    S(8).clear();
    if (IsHeader()) ApplyHeaderVariable(Reader);
    Section = dynamic_cast<TcdDXFSection*>(Model) != nullptr;
    if (Section) ++Reader.SectionsRead;
    TdxfEntity::ApplyGroups(Reader);
    EntitiesFollow = true;
    auto* Table = dynamic_cast<TcdDXFTable*>(Model);
    if (!Table) return;
    const std::string Name = Upper(TrimmedText(S(2)));
    TableName = Name;
    Table->SetTableName(Name);
    Kind = SectionKindOf(Name);
    TcdDXFConverter* C = Reader.Converter();
    if (Kind == CADSectionEntities) {
      Converter = C;
      DropModel();
      // Room for as many entities as the rest of the file may hold (one in
      // about 128 bytes), made once the model space's block holds the
      // first, so that the list is not copied while it grows; room left
      // unused is never touched.
      EntityRoom = static_cast<size_t>(std::min<Int64>(Reader.BytesLeft() / 128, Int64(1) << 24));
      return;
    }
    if (Kind < static_cast<Integer>(SectionNames.size())) {
      // A second table or section of a kind reads into the first: layers
      // and blocks that entities point to are never freed during a read.
      if (TcdDXFEntity* Existing = C->SectionByKind(static_cast<TCADSectionKind>(Kind))) {
        DropModel();
        Model = Existing;
        Placed = true;
        return;
      }
      C->SetSectionByKind(static_cast<TCADSectionKind>(Kind), Model);
    }
    // In the tree at once, so that what its children register stays valid;
    // where no parent takes it, its contents are read and dropped.
    if (Parent && Parent->Model && Parent->Model->AppendChildEntity(Owned))
      Placed = true;
    else
      DropModel();
  }

  bool AddChild(TdxfReader& Reader, TdxfEntity& Child) override {
    if (!Child.Owned) return false;
    TcdDXFConverter* C = Reader.Converter();
    if (Converter) {
      TcdDXFLayout* Layout = C->LayoutAt(Child.PaperSpaceFlag ? 1 : 0);
      if (!Layout || !Layout->AppendChildEntity(Child.Owned)) return false;
      if (EntityRoom && !Child.PaperSpaceFlag)
        if (TcdDXFBlock* Block = Layout->BlockIfAny()) {
          auto& Children = Block->Children();
          if (Children.size() + EntityRoom > Children.capacity()) Children.reserve(Children.size() + EntityRoom);
          EntityRoom = 0;
        }
      return true;
    }
    if (!Model) return false;
    auto* Table = dynamic_cast<TcdDXFTable*>(Model);
    if (auto* Layer = dynamic_cast<TcdDXFLayer*>(Child.Model); Layer && Table) {
      auto* Existing = dynamic_cast<TcdDXFLayer*>(Table->FindByName(Layer->Name()));
      if (Existing) {
        // The first record of a name wins; a layer made for entities read
        // before the table takes the record's properties.
        if (!Reader.RecordLayers.contains(Existing)) {
          Existing->SetColorCode(Layer->GetColorCode());
          Existing->SetFlags(Layer->Flags());
          Existing->SetPlottable(Layer->Plottable());
          Existing->SetLineWeight(Layer->GetLineWeight());
          Existing->SetLineType(Layer->LineType());
          if (Layer->GetEntityHandle() != CADNoHandle) Existing->SetEntityHandle(Layer->GetEntityHandle());
          if (!Child.S(6).empty()) Reader.PendingLayerLineTypes.emplace_back(Existing, Child.S(6));
          Reader.RecordLayers.insert(Existing);
        }
        return false;
      }
      if (!Model->AppendChildEntity(Child.Owned)) return false;
      Reader.RecordLayers.insert(Layer);
      if (!Child.S(6).empty()) Reader.PendingLayerLineTypes.emplace_back(Layer, Child.S(6));
      return true;
    }
    if (!Model->AppendChildEntity(Child.Owned)) return false;
    if (auto* Vport = dynamic_cast<TcdDXFVport*>(Child.Model);
        Vport && Reader.ActiveVPortPending && Model == C->SectionByKind(CADSectionVPort) &&
        Upper(Vport->Name) == "*ACTIVE") {
      C->SetActiveVport(Vport);
      Reader.ActiveVPortPending = false;
    }
    return true;
  }

  bool BatchesChildFinishing() const override { return HoldsLayoutEntities(); }
  bool HoldsLayoutEntities() const override { return Converter != nullptr; }
  bool HoldsEntities() const override {
    return Section && (Kind == CADSectionEntities || Kind == CADSectionBlocks);
  }
  bool IsTable() const override { return !Section; }
  // A table among entities (a file merged with another's tables) holds its
  // records only: the first object of another name is the entities' again.
  bool EndsBefore(std::string_view Word) const override {
    return AmongEntities && !Section && !IsObjectName(Word, "ENDTAB") && !IsObjectName(Word, TableName);
  }

  void ChildrenRead(TdxfReader& Reader) override {
    // A section or table that the drawing's EOF ends lacks its end (one
    // that runs into the next section is counted there).
    if (!EndRead && Reader.AtDrawingEnd()) Reader.NoteDamagedWord(Reader.EndPlaceLine());
    // Once the tables are read, layers take their line types by name.
    if (Kind == CADSectionTables) Reader.ResolveLayerLineTypes();
  }

private:
  bool IsHeader() const { return S(2) == "HEADER"; }

  void ApplyHeaderVariable(TdxfReader& Reader) {
    const std::string& Name = S(9);
    if (Name.empty()) return;
    TcdDXFConverter* C = Reader.Converter();
    TcdHeadVarStruct& H = C->Header();
    if (Name == "$DIMALT") H.DIMALT = I(70) != 0;
    else if (Name == "$DIMALTF") H.DIMALTF = D(40);
    else if (Name == "$DIMAPOST") H.DIMAPOST = S(1);
    else if (Name == "$DIMLFAC") H.DIMLFAC = D(40);
    else if (Name == "$DIMPOST") H.DIMPOST = S(1);
    else if (Name == "$MEASUREMENT") H.MEASUREMENT = I(70) != 0;
    else if (Name == "$UCSORG") H.UCSORG = P(0);
    else if (Name == "$UCSXDIR") H.UCSXDIR = P(0);
    else if (Name == "$UCSYDIR") H.UCSYDIR = P(0);
    else if (Name == "$DWGCODEPAGE") {
      if (!S(3).empty()) C->SetCodePage(CodePageFromName(S(3)));
    } else if (Name == "$PDMODE") C->SetPDMode(I(70));
    else if (Name == "$TILEMODE") H.TILEMODE = I(70);
    else if (Name == "$LTSCALE") C->SetLTScale(D(40));
    else if (Name == "$DIMASZ") H.DIMASZ = D(40);
    else if (Name == "$DIMSCALE") H.DIMSCALE = D(40);
    else if (Name == "$PDSIZE") H.PDSIZE = D(40);
    // Texts of AC1021 and later are UTF-8 whatever the code page says.
    else if (Name == "$ACADVER") Reader.Utf8Texts = ReleaseOf(S(1)) >= 1021;
    // The next variable starts from empty slots: a value it leaves out (a
    // point's z) is not the one of the variable before.
    S(1).clear();
    S(3).clear();
    P(0) = {};
    D(40) = 0;
    I(70) = 0;
  }

  Integer Kind = -1;
  // A SECTION (not a TABLE): only sections of entities hold entities.
  bool Section = false;
  std::string TableName;
  TcdDXFConverter* Converter = nullptr;
  // Entities the model space may still receive (see ApplyGroups).
  size_t EntityRoom = 0;
};

// --- Table records ----------------------------------------------------------------------

class TdxfPenTableItem : public TdxfEntity {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    ApplyRecord(Reader);
    if (auto* Item = dynamic_cast<TcdDXFPenTableItem*>(Model)) Item->SetName(S(2));
  }

protected:
  virtual void ApplyRecord(TdxfReader&) {}
};

class TdxfLType : public TdxfPenTableItem {
public:
  void TakeGroup(TdxfReader& Reader) override {
    TdxfEntity::TakeGroup(Reader);
    auto* T = dynamic_cast<TcdDXFLineType*>(Model);
    if (!T) return;
    if (Reader.Code() == 46) T->Lines().SetPatternScale(D(46));
    if (Reader.Code() == 49) T->Lines().AddDashLength(static_cast<Single>(D(49)));
  }
};

class TdxfLayer : public TdxfPenTableItem {
public:
  TdxfLayer() { LineWeight = -3.0; }
  void TakeGroup(TdxfReader& Reader) override {
    TdxfEntity::TakeGroup(Reader);
    if (Reader.Code() == 290) Plot = Reader.IntValue() != 0;
  }

protected:
  void ApplyRecord(TdxfReader& Reader) override {
    auto* L = dynamic_cast<TcdDXFLayer*>(Model);
    if (!L) return;
    if (!S(6).empty()) L->SetLineType(Reader.Converter()->LineTypeByName(S(6)));
    L->SetFlags(static_cast<Byte>(I(70)));
    L->SetPlottable(Plot);
  }

private:
  bool Plot = true;
};

class TdxfStyle : public TdxfPenTableItem {
public:
  TdxfStyle() {
    S(2) = "STANDARD";
    S(3) = "txt";
    D(41) = 1.0;
    D(42) = 2.5;
  }
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 1000) {
      FontFamily = TrimmedText(Reader.TextValue());
      return;
    }
    TdxfEntity::TakeGroup(Reader);
  }

protected:
  void ApplyRecord(TdxfReader&) override {
    auto* St = dynamic_cast<TcdDXFStyle*>(Model);
    if (!St) return;
    St->FixedHeight = static_cast<Single>(D(40));
    St->WidthFactor = static_cast<Single>(D(41));
    St->LastHeight = static_cast<Single>(D(42));
    St->ObliqueAngle = static_cast<Single>(D(50));
    St->Flags = static_cast<Byte>(I(70));
    St->Generation = static_cast<Byte>(I(71));
    St->FontFile = TrimmedText(S(3));
    if (St->FontFile.empty()) St->FontFile = CADDefaultSHXFont;
    St->BigFontFile = TrimmedText(S(4));
    if (!FontFamily.empty()) St->FontFaceName = FontFamily;
  }

private:
  std::string FontFamily;
};

class TdxfDimStyle : public TdxfPenTableItem {
public:
  void TakeGroup(TdxfReader& Reader) override {
    TdxfEntity::TakeGroup(Reader);
    auto* St = dynamic_cast<TcdDXFDimensionStyle*>(Model);
    if (!St) return;
    // The sizes 41, 42 and 44 are applied with the record; group 3 is the
    // suffix here, 5 to 7 name the arrow blocks and 342 to 344 give their
    // records' handles.
    switch (Reader.Code()) {
      case 41:
      case 42:
      case 44: break;
      case 3: St->SetByGroup(3, 0, Reader.TextValue()); break;
      case 5:
      case 6:
      case 7: St->SetByGroup(Reader.Code(), 0, TrimmedText(Reader.TextValue())); break;
      case 342:
      case 343:
      case 344: St->SetByGroup(Reader.Code(), Reader.HandleValue(), {}); break;
      default:
        if (Reader.Code() >= 70 && Reader.Code() <= 289) St->SetByGroup(Reader.Code(), Reader.FloatValue(), {});
        break;
    }
  }

protected:
  void ApplyRecord(TdxfReader&) override {
    auto* St = dynamic_cast<TcdDXFDimensionStyle*>(Model);
    if (!St) return;
    St->ArrowSize = D(41);
    St->ExtLineOffset = D(42);
    St->ExtLineExtension = D(44);
  }
};

class TdxfVport : public TdxfEntity {
public:
  TdxfVport() { P(6) = {0, 0, 1}; }
  void TakeGroup(TdxfReader& Reader) override {
    TdxfEntity::TakeGroup(Reader);
    const Integer Code = Reader.Code();
    if (Code == 65) {
      UcsFlag = Reader.IntValue();
    } else if (Code >= 110 && Code <= 132 && Code % 10 <= 2) {
      TCADPoint3D& Pt = Ucs[static_cast<size_t>(Code % 10)];
      const Double V = Reader.FloatValue();
      if (Code < 120) Pt.x = V;
      else if (Code < 130) Pt.y = V;
      else Pt.z = V;
    }
  }
  void ApplyGroups(TdxfReader&) override {
    EntitiesFollow = false;
    ZeroMissingZ();
    auto* V = dynamic_cast<TcdDXFVport*>(Model);
    if (!V) return;
    V->Name = S(2);
    V->CircleZoom = I(72);
    V->UCSOrigin = Ucs[0];
    V->UCSXAxis = Ucs[1];
    V->UCSYAxis = Ucs[2];
    V->UCSPerViewport = UcsFlag == 1;
    V->AspectRatio = D(41);
    V->ViewCenter = P(2);
    V->SetViewDirection(P(6));
    V->SetViewHeight(D(40));
    V->SetViewTwistAngle(static_cast<Single>(D(51)));
  }

private:
  Integer UcsFlag = 0;
  std::array<TCADPoint3D, 3> Ucs{TCADPoint3D{0, 0, 0}, TCADPoint3D{1, 0, 0}, TCADPoint3D{0, 1, 0}};
};

// --- Blocks, layouts and objects -------------------------------------------------------

class TdxfBlock : public TdxfEntity {
public:
  TdxfBlock() { EntitiesFollow = true; }
  bool HoldsEntities() const override { return true; }
  bool IsBlock() const override { return true; }
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 330) {
      Owner = Upper(Reader.Value());
      return;
    }
    TdxfEntity::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    auto* B = dynamic_cast<TcdDXFBlock*>(Model);
    if (!B) return;
    B->SetXrefPath(TrimmedText(S(1)));
    B->SetName(TrimmedText(S(2)));
    B->SetBasePoint(P(0));
    B->SetFlags(static_cast<Byte>(I(70)));
    if (!Owner.empty()) B->SetOwnerHandle(Owner);
  }
  // The end of the section is the section's, also for a block that lacks
  // its ENDBLK.
  bool EndsBefore(std::string_view Word) const override { return IsObjectName(Word, "ENDSEC"); }
  void ChildrenRead(TdxfReader& Reader) override {
    // A block without its ENDBLK keeps what it gathered (nothing else
    // stands in the BLOCKS section); a cut file is noted as such.
    if (!EndRead && !Reader.TextCut()) Reader.NoteDamagedWord(Reader.EndPlaceLine());
  }

private:
  std::string Owner;
};

class TdxfLayout : public TdxfEntity {
public:
  void TakeGroup(TdxfReader& Reader) override {
    TdxfEntity::TakeGroup(Reader);
    auto* L = dynamic_cast<TcdDXFLayout*>(Model);
    if (!L) return;
    const Integer Code = Reader.Code();
    if (Code == 100) {
      PlotSettings = Reader.ValueView() == "AcDbPlotSettings";
      return;
    }
    if (PlotSettings) {
      switch (Code) {
        case 70: L->PlotSettings.PlotFlags = I(70); break;
        case 72: L->PlotSettings.PaperUnits = I(72); break;
        case 75: L->PlotSettings.StandardScaleType = I(75); break;
        case 142: L->PlotSettings.ScaleNumerator = Reader.FloatValue(); break;
        case 143: L->PlotSettings.ScaleDenominator = Reader.FloatValue(); break;
        default: break;
      }
      return;
    }
    switch (Code) {
      case 1: L->SetName(S(1)); break;
      case 13: L->UCSOrigin.x = P(3).x; break;
      case 23: L->UCSOrigin.y = P(3).y; break;
      case 33: L->UCSOrigin.z = P(3).z; break;
      case 16: L->UCSXAxis.x = P(6).x; break;
      case 26: L->UCSXAxis.y = P(6).y; break;
      case 36: L->UCSXAxis.z = P(6).z; break;
      case 17: L->UCSYAxis.x = P(7).x; break;
      case 27: L->UCSYAxis.y = P(7).y; break;
      case 37: L->UCSYAxis.z = P(7).z; break;
      case 330: BlockRecord = Reader.HandleValue(); break;
      default: break;
    }
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    auto* L = dynamic_cast<TcdDXFLayout*>(Model);
    if (!L || !Owned) return;
    TcdDXFConverter* C = Reader.Converter();
    const std::string Name = TrimmedText(Reader.BlockRecordName(BlockRecord));
    if (TcdDXFBlock* B = C->BlockByName(Name)) L->SetBlock(B);
    std::unique_ptr<TcdDXFLayout> Layout(static_cast<TcdDXFLayout*>(Owned.release()));
    C->PlaceLayout(std::move(Layout));
    Placed = true;
    // A later layout may replace this one: it takes no children.
    EntitiesFollow = false;
  }

private:
  bool PlotSettings = false;
  Integer BlockRecord = CADNoHandle;
};

class TdxfImageDef : public TdxfEntity {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    if (auto* Def = dynamic_cast<TcdDXFImageDef*>(Model)) Def->FileName = S(1);
  }
};

class TdxfSortEntsTable : public TdxfEntity {
public:
  void TakeGroup(TdxfReader& Reader) override {
    auto* T = dynamic_cast<TcdDXFSortEntsTable*>(Model);
    if (T && Reader.Code() == 5) {
      if (T->EntityHandles().empty())
        T->SetEntityHandle(Reader.HandleValue());
      else
        T->SortHandles().push_back(Reader.HandleValue());
      return;
    }
    if (T && Reader.Code() == 331) {
      T->EntityHandles().push_back(Reader.HandleValue());
      return;
    }
    TdxfEntity::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader&) override { EntitiesFollow = false; }
};

class TdxfDimAssoc : public TdxfEntity {
public:
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 330) Dimension = Reader.HandleValue();
    if (Reader.Code() == 331) Object = Reader.HandleValue();
  }
  void ApplyGroups(TdxfReader& Reader) override {
    EntitiesFollow = false;
    if (Dimension == 0 || Object == 0) return;
    auto* Dim = dynamic_cast<TcdDXFDimension*>(Reader.EntityByHandle(Dimension));
    if (!Dim) return;
    if (TcdDXFEntity* Target = Reader.EntityByHandle(Object)) Dim->AssociatedObject = Target;
  }

private:
  Integer Dimension = 0;
  Integer Object = 0;
};

}  // namespace

std::unique_ptr<TdxfEntity> NewTableHandler() { return std::make_unique<TdxfTable>(); }
std::unique_ptr<TdxfEntity> NewLTypeHandler() { return std::make_unique<TdxfLType>(); }
std::unique_ptr<TdxfEntity> NewLayerHandler() { return std::make_unique<TdxfLayer>(); }
std::unique_ptr<TdxfEntity> NewBlockRecordHandler() { return std::make_unique<TdxfPenTableItem>(); }
std::unique_ptr<TdxfEntity> NewStyleHandler() { return std::make_unique<TdxfStyle>(); }
std::unique_ptr<TdxfEntity> NewDimStyleHandler() { return std::make_unique<TdxfDimStyle>(); }
std::unique_ptr<TdxfEntity> NewVportHandler() { return std::make_unique<TdxfVport>(); }
std::unique_ptr<TdxfEntity> NewBlockHandler() { return std::make_unique<TdxfBlock>(); }
std::unique_ptr<TdxfEntity> NewLayoutHandler() { return std::make_unique<TdxfLayout>(); }
std::unique_ptr<TdxfEntity> NewImageDefHandler() { return std::make_unique<TdxfImageDef>(); }
std::unique_ptr<TdxfEntity> NewSortEntsTableHandler() { return std::make_unique<TdxfSortEntsTable>(); }
std::unique_ptr<TdxfEntity> NewDimAssocHandler() { return std::make_unique<TdxfDimAssoc>(); }
