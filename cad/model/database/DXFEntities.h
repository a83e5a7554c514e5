#pragma once
// The entity tree of a drawing: the root with its property interface, stored
// entities with handle, layer and visibility, pen entities, the table records
// (line types, layers, block records, text and dimension styles, viewport
// records), groups, tables and sections, base-point entities, the sort table,
// blocks and block references, layouts and external references.
//
// Ownership: a container owns its children by std::unique_ptr; an entity it
// refuses stays with the caller. Layers, line types, blocks and the converter
// are plain references. Texts and names are bytes of the drawing's code page.
#include "cad/model/core/CADBlocks.h"
#include "cad/model/core/CADRecords.h"
#include "cad/model/lines/CDLines.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcdDXFConverter;
class TcdDXFEntity;
class TcdDXFLayer;
class TcdDXFLineType;
class TcdDXFBlock;
class TcdDXFInsert;
class TcdCADPicture;
class TcdLoadNotes;
class TcdXrefLibrary;

// The visit callbacks: onSimple answers whether a composite entity goes on
// into its parts; onComposite may be empty.
using TcdSimpleCallback = std::function<bool(TcdDXFEntity*)>;
using TcdCompositeCallback = std::function<void(TcdDXFEntity*)>;
// Receives the defining points of an entity.
using TcdPointCallback = std::function<void(const TCADPoint3D&)>;
// Feeds corner 1 and corner 2 of Box, then with AllCorners the six others.
void ForEachBoxCorner(const TCADBox3D& Box, bool AllCorners, const TcdPointCallback& Callback);

// The name in upper case by the letters of the code page (ASCII letters
// only in double-byte pages, whose second bytes stay as they are).
std::string FoldDrawingName(std::string_view Name, Integer CodePage);

// Which flattening precision an entity's derived points depend on.
inline constexpr Byte CADUsesCircleParts = 1;
inline constexpr Byte CADUsesSplineParts = 2;

// The root: no storage, neutral answers.
class TcdDXFEntity {
public:
  TcdDXFEntity() = default;
  virtual ~TcdDXFEntity() = default;
  TcdDXFEntity(const TcdDXFEntity&) = delete;
  TcdDXFEntity& operator=(const TcdDXFEntity&) = delete;
  // Entities live in the model's runs of blocks (cad/model/core/CADBlocks.h).
  static void* operator new(std::size_t Size) { return TakeModelBlock(Size); }
  static void operator delete(void* Block, std::size_t Size) noexcept { GiveModelBlock(Block, Size); }

  virtual void GetEntityBox(TCADBox3D& Box) const;
  virtual Integer GetColorCode() const { return CADColorForeground; }
  virtual bool OwnsFollowingEntities() const { return false; }
  virtual TcdDXFConverter* GetOwnerConverter() const { return nullptr; }
  virtual Integer CountChildEntities() const { return 0; }
  // EListError outside 0..CountChildEntities() - 1 for containers.
  virtual TcdDXFEntity* ChildEntityAt(Integer Index) const;
  virtual TCADEntityKind GetEntityKind() const { return CADKindNone; }
  virtual void GetExtrusionDir(TCADPoint3D& Point) const { Point = {0, 0, 1}; }
  virtual Integer GetEntityHandle() const { return CADNoHandle; }
  virtual TcdDXFLayer* GetEntityLayer() const { return nullptr; }
  virtual Single GetLineTypeScale() const { return 1.0f; }
  virtual Double GetLineWeight() const { return CADLineWeightByLayer; }
  virtual Integer GetSourceStart() const { return 0; }
  // False on a frozen layer or one that is off; else the visible flag.
  virtual bool IsDisplayed() const;
  virtual bool GetVisibleFlag() const { return true; }
  virtual bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                 const TcdCompositeCallback& OnComposite);
  virtual bool IsInsideView(TcdDXFConverter*) const { return true; }
  virtual void FinishLoading(TcdDXFConverter*) {}
  virtual void SetExtrusionDir(const TCADPoint3D&) {}
  virtual void SetEntityHandle(Integer) {}
  virtual void SetEntityLayer(TcdDXFLayer*) {}
  virtual void SetLineTypeScale(Single) {}
  virtual void SetLineWeight(Double) {}
  virtual void SetSourceStart(Integer) {}
  virtual void SetDisplayed(bool) {}
  virtual void SetVisibleFlag(bool) {}
  virtual void AssignEntity(const TcdDXFEntity& Source) { SetLineWeight(Source.GetLineWeight()); }
  // Takes Entity (moving it out) and answers true, or refuses it and leaves
  // it with the caller.
  virtual bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity);
  // The class name without its prefix, upper-cased ("LINE", "3DFACE").
  virtual std::string GetEntityName() const;
  // Corner 1 and 2 of the box (all eight with AllCorners); true when the
  // entity fed its own exact points instead.
  virtual bool ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const;
  // Points whose convex hull holds what the box counts: the entity's own
  // points where it keeps them, else the eight corners of its box. A block
  // reference takes its box from the points of its block placed, which
  // stays exact however deep references nest or however they turn.
  virtual void ForEachHullPoint(const TcdPointCallback& Callback) const;
  virtual Double GetOwnLineWeight() const { return 0.0; }
  virtual void SetColorCode(Integer) {}
  virtual void SetLineType(TcdDXFLineType*) {}
  virtual void SetLineWeightHundredths(Integer) {}

  // Hooks of later entity classes that the model's containers ask for.
  // The class name the entity reports (GetEntityName's source).
  virtual const char* ClassName() const { return "TcdDXFEntity"; }
  virtual Byte FlatteningUse() const { return 0; }
  // Attributes and their definitions (kept by inserts and blocks).
  virtual bool IsAttribute() const { return false; }
  virtual bool IsAttributeDefinition() const { return false; }
  virtual Byte AttributeFlags() const { return 0; }
  virtual std::string AttributeTag() const { return {}; }
  virtual void SetSuppressOnce(bool) {}
  // Position handling of attributes turned and moved with their insert.
  virtual TCADPoint3D AttributeBasePoint() const { return {}; }
  virtual void SetAttributeBasePoint(const TCADPoint3D&) {}
  // False when the second alignment point is not set.
  virtual bool AttributePoint1(TCADPoint3D&) const { return false; }
  virtual void SetAttributePoint1(const TCADPoint3D&) {}
  virtual void SetAttributeRotation(Single) {}
  // A copy for AssignEntity of inserts; nullptr when the class cannot copy.
  virtual std::unique_ptr<TcdDXFEntity> CloneAttribute() const { return nullptr; }
  // The end-of-sequence record (every container refuses it).
  virtual bool IsSequenceEnd() const { return false; }
  // Viewports numbered by their groups; -1 for every other class.
  virtual bool IsViewport() const { return false; }
  virtual Integer ViewportNumber() const { return -1; }
  virtual void SetViewportNumber(Integer) {}
  virtual void SetViewportOwnerBlock(TcdDXFBlock*) {}
};

// Handle, layer, where its object starts in the source (the place the model's
// load notes give) and visibility.
class TcdDXFObjectEntity : public TcdDXFEntity {
public:
  TcdDXFObjectEntity() { TcdDXFEntity::SetLineWeight(CADLineWeightByLayer); }
  const char* ClassName() const override { return "TcdDXFObjectEntity"; }
  TcdDXFConverter* GetOwnerConverter() const override { return FConverter; }
  Integer GetEntityHandle() const override { return FHandle; }
  void SetEntityHandle(Integer Value) override { FHandle = Value; }
  TcdDXFLayer* GetEntityLayer() const override { return FLayer; }
  void SetEntityLayer(TcdDXFLayer* Value) override { FLayer = Value; }
  Integer GetSourceStart() const override { return FSourceStart; }
  void SetSourceStart(Integer Value) override { FSourceStart = Value; }
  bool GetVisibleFlag() const override { return FVisible != 0; }
  void SetVisibleFlag(bool Value) override { FVisible = Value ? 1 : 0; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  void SetConverter(TcdDXFConverter* Value) { FConverter = Value; }

protected:
  // Pointers first, then the 4-byte values: the pen fields of the derived
  // classes fill the tail (one entity of a million is 8 bytes less).
  TcdDXFConverter* FConverter = nullptr;
  TcdDXFLayer* FLayer = nullptr;
  Integer FHandle = CADNoHandle;
  Integer FSourceStart = 0;
  Byte FVisible = 1;
};

// The end-of-sequence record: every container refuses it.
class TcdDXFSeqend : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFSeqend"; }
  bool IsSequenceEnd() const override { return true; }
};

// The pen: the entity's colour code (the only pen property the model keeps).
struct TcdPen {
  Integer Color = CADColorByLayer;
};

class TcdDXFPenEntity : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFPenEntity"; }
  Integer GetColorCode() const override { return FPen.Color; }
  void SetColorCode(Integer Value) override { FPen.Color = Value; }
  Single GetLineTypeScale() const override { return FLineTypeScale; }
  void SetLineTypeScale(Single Value) override { FLineTypeScale = Value; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  TcdPen& Pen() { return FPen; }
  const TcdPen& Pen() const { return FPen; }

protected:
  TcdPen FPen;
  Single FLineTypeScale = 0.0f;
};

class TcdDXFPenTableItem : public TcdDXFPenEntity {
public:
  const char* ClassName() const override { return "TcdDXFPenTableItem"; }
  std::string GetEntityName() const override;
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }

protected:
  std::string FName;
};

class TcdDXFLineType : public TcdDXFPenTableItem {
public:
  const char* ClassName() const override { return "TcdDXFLineType"; }
  // "CONTINUOUS" (any case) empties the pattern.
  void FinishLoading(TcdDXFConverter* Converter) override;
  TcdLines& Lines() { return FLines; }
  const TcdLines& Lines() const { return FLines; }

private:
  TcdLines FLines;
};

class TcdDXFLayer : public TcdDXFPenTableItem {
public:
  TcdDXFLayer() { FLineWeight = CADLineWeightDefault; }
  const char* ClassName() const override { return "TcdDXFLayer"; }
  bool IsDisplayed() const override { return FOn; }
  void SetDisplayed(bool Value) override { FOn = Value; }
  Double GetLineWeight() const override { return FLineWeight; }
  void SetLineWeight(Double Value) override { FLineWeight = Value; }
  // A negative colour becomes the index colour and switches the layer off;
  // a layer without a handle takes the number of layers as its handle.
  void FinishLoading(TcdDXFConverter* Converter) override;
  void SetLineType(TcdDXFLineType* Value) override { FLineType = Value; }

  TcdDXFLineType* LineType() const { return FLineType; }
  Byte Flags() const { return FFlags; }
  void SetFlags(Byte Value) { FFlags = Value; }
  bool Frozen() const { return (FFlags & 1) != 0; }
  bool FrozenInViewport() const { return FFrozenInViewport; }
  void SetFrozenInViewport(bool Value) { FFrozenInViewport = Value; }
  bool Plottable() const { return FPlottable; }
  void SetPlottable(bool Value) { FPlottable = Value; }
  bool Used() const { return FUsed; }
  void SetUsed(bool Value) { FUsed = Value; }
  // The line type's pattern, or the shared continuous one.
  const TcdLines& Pattern() const;

private:
  TcdDXFLineType* FLineType = nullptr;
  Double FLineWeight = CADLineWeightDefault;
  Byte FFlags = 0;
  bool FFrozenInViewport = false;
  bool FPlottable = true;
  bool FUsed = false;
  bool FOn = true;
};

class TcdDXFBlockRecord : public TcdDXFPenTableItem {
public:
  const char* ClassName() const override { return "TcdDXFBlockRecord"; }
};

// A text style: registers its fonts with the drawing's SHX font list.
class TcdDXFStyle : public TcdDXFPenTableItem {
public:
  TcdDXFStyle() { FName = "STANDARD"; }
  const char* ClassName() const override { return "TcdDXFStyle"; }
  // A width factor below 1e-6 (or not finite) becomes 1; registers the style
  // with the font list; derives the face name from the font file when it is
  // empty: a TrueType file's installed entry name without its style words,
  // else the file name before its first dot.
  void FinishLoading(TcdDXFConverter* Converter) override;
  bool Backward() const { return (Generation & 2) != 0; }
  bool UpsideDown() const { return (Generation & 4) != 0; }

  std::string BigFontFile;
  Byte Flags = 0;  // 4: vertical text
  // Face name under which a TrueType font is drawn: set by a reader, or
  // derived from the font file when the style is finished.
  std::string FontFaceName;
  Single FixedHeight = 0.0f;  // (40) 0: texts give their own height
  Single LastHeight = 2.5f;
  Single ObliqueAngle = 0.0f;
  std::string FontFile = "txt";
  Byte Generation = 0;
  Single WidthFactor = 1.0f;
  // Set when a text (or attribute, dimension text, paragraph text) takes
  // the style: only then is a font it lacks worth a load note.
  bool UsedByText = false;
};

// A dimension style record: the sizes that generated dimension blocks use.
class TcdDXFDimensionStyle : public TcdDXFPenTableItem {
public:
  TcdDXFDimensionStyle() { FName = "STANDARD"; }
  const char* ClassName() const override { return "TcdDXFDimensionStyle"; }
  // The name, the sizes and the text settings.
  void AssignEntity(const TcdDXFEntity& Source) override;
  // Sets the value that the style group Code holds (the groups of a style
  // record, which a dimension's overrides name too): Number for numbers,
  // switches and the arrow blocks' record handles (342 to 344), Text for the
  // suffix (3) and the arrow block names (5 to 7). Sizes are magnitudes.
  // False for a group the style does not keep.
  bool SetByGroup(Integer Code, Double Number, const std::string& Text);
  Double ArrowSize = 0.18;
  Double ExtLineExtension = 0.18;
  Double ExtLineOffset = 0.0625;
  Double TextGap = 0.0625;
  Double TextHeight = 0.18;
  Double CenterMarkSize = 0.18;
  // How the value is written and placed. Absent from a file, each keeps the
  // value the drawing programs start from.
  Double LinearFactor = 1;           // DIMLFAC: lengths are shown times this
  Integer Decimals = 4;              // DIMDEC
  Integer AngleDecimals = -1;        // DIMADEC; -1: as Decimals
  Integer ZeroSuppression = 0;       // DIMZIN: 4 leading, 8 trailing zeros dropped
  Integer AngleZeroSuppression = 0;  // DIMAZIN: 1 leading, 2 trailing zeros dropped
  Integer AngleUnits = 0;            // DIMAUNIT: 0 degrees, 1 deg/min/sec, 2 grads, 3 radians
  std::string Suffix;                // DIMPOST: "<>" stands for the value, else appended
  Integer TextAbove = 0;             // DIMTAD: 0 centred on the dimension line, else beside it
  bool LineInside = false;           // DIMTOFL: a radius keeps its line inside with the text outside
  Double TickSize = 0;               // DIMTSZ: above 0, oblique strokes instead of arrows
  Byte DecimalSeparator = '.';       // DIMDSEP: the byte between whole and decimal digits
  // DIMTIH, DIMTOH: the value inside (outside) the extension lines stays
  // horizontal; cleared, it turns with the dimension line.
  bool TextInsideHorizontal = true;
  bool TextOutsideHorizontal = true;
  // The arrowheads: DIMBLK for both ends, or DIMBLK1 and DIMBLK2 for the
  // first and the second end when DIMSAH is set. Each is a block name ("" or
  // "." the closed filled arrow) or, from the handle groups, the handle of
  // the block's record (0: none); the one set last counts.
  bool SeparateArrows = false;       // DIMSAH
  std::string ArrowBlockNames[3];    // DIMBLK, DIMBLK1, DIMBLK2 (5, 6, 7)
  Integer ArrowBlockHandles[3] = {};  // the same by record handle (342, 343, 344)
};

// A viewport table record; the active one ("*ACTIVE") gives the model view.
class TcdDXFVport : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFVport"; }
  std::string GetEntityName() const override { return Name.empty() ? "VPORT" : Name; }
  const TCADPoint3D& ViewDirection() const { return FViewDirection; }
  void SetViewDirection(const TCADPoint3D& Value) { FViewDirection = Value; }
  Double ViewHeight() const { return FViewHeight; }
  void SetViewHeight(Double Value) { FViewHeight = Value; }
  Single ViewTwistAngle() const { return FTwist; }
  void SetViewTwistAngle(Single Value) { FTwist = Value; }

  std::string Name;
  Double AspectRatio = 0;
  TCADPoint3D ViewCenter;
  Integer CircleZoom = 0;
  bool UCSPerViewport = false;
  TCADPoint3D UCSOrigin{0, 0, 0};
  TCADPoint3D UCSXAxis{1, 0, 0};
  TCADPoint3D UCSYAxis{0, 1, 0};

private:
  TCADPoint3D FViewDirection{0, 0, 1};
  Double FViewHeight = 0;
  Single FTwist = 0;
};

// Owns its children; its box is that of its visible children.
class TcdDXFGroup : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFGroup"; }
  void GetEntityBox(TCADBox3D& Box) const override { Box = FBox; }
  Integer CountChildEntities() const override { return static_cast<Integer>(FChildren.size()); }
  TcdDXFEntity* ChildEntityAt(Integer Index) const override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  virtual bool IterateChildrenForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                         const TcdCompositeCallback& OnComposite);
  // Children by handle, ascending (equal handles keep their order).
  void SortByHandle();
  // Frees every child.
  void ClearChildren();
  // The children, for the converter's ordering and the readers.
  std::vector<std::unique_ptr<TcdDXFEntity>>& Children() { return FChildren; }
  const std::vector<std::unique_ptr<TcdDXFEntity>>& Children() const { return FChildren; }
  TcdDXFEntity* FirstViewport() const { return FFirstViewport; }

protected:
  // Numbers a viewport child: the smallest handle always carries number 0.
  void NumberViewport(TcdDXFEntity* Viewport);

  TCADBox3D FBox = EmptyBox();
  std::vector<std::unique_ptr<TcdDXFEntity>> FChildren;
  Integer FViewportCounter = -1;
  TcdDXFEntity* FFirstViewport = nullptr;

  static TCADBox3D EmptyBox() {
    TCADBox3D B;
    InitEmptyBox(B);
    return B;
  }
};

// A named group with a name index (every table but ENTITIES and HEADER).
// Names compare ignoring the letter case of the drawing's code page.
class TcdDXFTable : public TcdDXFGroup {
public:
  const char* ClassName() const override { return "TcdDXFTable"; }
  bool OwnsFollowingEntities() const override { return true; }
  // Refuses an end-of-sequence record; numbers viewports; indexes the name.
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  std::string GetEntityName() const override;
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& Value);
  // The first child of that name, or nullptr.
  TcdDXFEntity* FindByName(const std::string& Name) const;
  // Frees every child and empties the index.
  void ClearTable();

protected:
  Integer CodePage() const;
  std::string FTableName;
  bool FIndexed = false;
  mutable std::map<std::string, TcdDXFEntity*> FIndex;
  mutable Integer FIndexPage = 0;
};

// A section: hands layouts and sort tables to the drawing database.
class TcdDXFSection : public TcdDXFTable {
public:
  const char* ClassName() const override { return "TcdDXFSection"; }
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
};

// An entity with one base point.
class TcdDXFCustomVertex : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFCustomVertex"; }
  void GetEntityBox(TCADBox3D& Box) const override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  virtual void SetBasePoint(const TCADPoint3D& Point) { FBasePoint = Point; }
  const TCADPoint3D& BasePoint() const { return FBasePoint; }

protected:
  TCADPoint3D FBasePoint;
};

// The drawing order a drawing asks for: entry i moves the entity of
// EntityHandles[i] to the place of SortHandles[i].
class TcdDXFSortEntsTable : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFSortEntsTable"; }
  std::vector<Integer>& SortHandles() { return FSortHandles; }
  std::vector<Integer>& EntityHandles() { return FEntityHandles; }
  const std::vector<Integer>& SortHandles() const { return FSortHandles; }
  const std::vector<Integer>& EntityHandles() const { return FEntityHandles; }

private:
  std::vector<Integer> FSortHandles;
  std::vector<Integer> FEntityHandles;
};

class TcdDXFXref;

// A block definition.
class TcdDXFBlock : public TcdDXFGroup {
public:
  const char* ClassName() const override { return "TcdDXFBlock"; }
  bool OwnsFollowingEntities() const override { return true; }
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  // Loads an external reference once, then computes the box; stays open
  // while a child insert waits for its block.
  void FinishLoading(TcdDXFConverter* Converter) override;
  std::string GetEntityName() const override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  const TCADPoint3D& BasePoint() const { return FBasePoint; }
  void SetBasePoint(const TCADPoint3D& Value) { FBasePoint = Value; }
  Byte Flags() const { return FFlags; }
  void SetFlags(Byte Value) { FFlags = Value; }
  const std::string& OwnerHandle() const { return FOwnerHandle; }
  void SetOwnerHandle(const std::string& Value);
  const std::string& XrefPath() const { return FXrefPath; }
  void SetXrefPath(const std::string& Value);
  TcdDXFXref* Xref() const { return FXref; }
  Integer PendingIndex() const { return FPendingIndex; }
  Integer OfferedChildren() const { return FOffered; }
  bool Finished() const { return FFinished; }
  void SetFinished(bool Value) {
    FFinished = Value;
    if (!Value) FHullKnown = false;
  }
  // The hull points of the children that count for the box (corners of the
  // convex hull in each plane of equal z), in block coordinates; what a
  // reference places. Kept once the block is finished.
  const std::vector<TCADPoint3D>& HullPoints() const;
  // The longest chain of placed references below the block (0 without).
  Integer NestingHeight() const;
  // Non-zero for a block a dimension built in this session: the builder's
  // mark, so that no other dimension rebuilds it.
  Integer GeneratedId = 0;
  // Set on every block the builders make (built dimensions, arrows, ticks):
  // a name the file gives never finds one of them.
  bool Generated = false;
  bool IsLayoutBlock() const { return FLayoutBlock; }
  void SetLayoutBlock(bool Value) { FLayoutBlock = Value; }
  // Marked while the block is finished or expanded (cycle protection).
  bool Finishing() const { return FFinishing; }
  bool Visiting() const { return FVisiting > 0; }

private:
  friend class TcdDXFInsert;
  Byte FFlags = 0;
  Integer FPendingIndex = -1;
  Integer FOffered = 0;
  bool FFinished = false;
  std::string FName;
  TCADPoint3D FBasePoint;
  std::string FOwnerHandle;
  TcdDXFXref* FXref = nullptr;
  std::string FXrefPath;
  bool FXrefTried = false;
  bool FLayoutBlock = false;
  bool FFinishing = false;
  Integer FVisiting = 0;
  mutable std::vector<TCADPoint3D> FHull;
  mutable Integer FHeight = 0;
  mutable bool FHullKnown = false;
  mutable bool FHullBusy = false;
  void MakeHull() const;
};

// A block reference.
class TcdDXFInsert : public TcdDXFCustomVertex {
public:
  TcdDXFInsert();
  const char* ClassName() const override { return "TcdDXFInsert"; }
  void GetEntityBox(TCADBox3D& Box) const override;
  Integer GetColorCode() const override { return FColor; }
  Integer CountChildEntities() const override { return static_cast<Integer>(FAttributes.size()); }
  TcdDXFEntity* ChildEntityAt(Integer Index) const override;
  TCADEntityKind GetEntityKind() const override { return CADKindInsert; }
  void GetExtrusionDir(TCADPoint3D& Point) const override { Point = FExtrusion; }
  Double GetLineWeight() const override { return FLineWeight; }
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void SetExtrusionDir(const TCADPoint3D& Point) override { FExtrusion = Point; }
  void SetLineWeight(Double Value) override { FLineWeight = Value; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  // Takes attributes only.
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  std::string GetEntityName() const override;
  void ForEachHullPoint(const TcdPointCallback& Callback) const override;
  void SetColorCode(Integer Value) override { FColor = Value; }
  void SetBasePoint(const TCADPoint3D& Point) override;
  virtual void ResetBlockMatrix();
  virtual void SetInsertRotation(Single Angle);
  // Dimensions take their parts' layer from the insert.
  virtual bool IsDimensionInsert() const { return false; }

  // The named block, or nullptr with the name kept for later (final once
  // the drawing is read). Never one of the blocks the builders made.
  TcdDXFBlock* LookupBlock(TcdDXFConverter* Converter, const std::string& Name);
  TcdDXFBlock* Block() const { return FBlock; }
  void SetBlock(TcdDXFBlock* Value) {
    FBlock = Value;
    FCycleCut = false;
  }
  // Marks the reference as closing a cycle of blocks that a reader found
  // itself: it is never placed nor expanded, and finishing it notes the cycle.
  void CutAsCycle() { FCycleCut = true; }
  Single Rotation() const { return FRotation; }
  const TCADPoint3D& Scale() const { return FScale; }
  void SetScale(const TCADPoint3D& Value) { FScale = Value; }
  const TCADMatrix4x3& BlockMatrix() const { return FBlockMatrix; }
  const std::string& PendingBlockName() const { return FPendingName; }
  TcdDXFInsert* OwnerInsert() const { return FOwnerInsert; }
  void SetOwnerInsert(TcdDXFInsert* Value) { FOwnerInsert = Value; }
  TcdDXFConverter* DeferredConverter() const { return FDeferred; }
  void SetDeferredConverter(TcdDXFConverter* Value) { FDeferred = Value; }
  // Whether the block is placed (its matrix computed) and will be expanded.
  bool Placed() const { return FPlaced; }
  // A multiple insert: the block placed in Columns x Rows cells, Spacing
  // apart along the insert's own (turned, not scaled) x and y axes. A count
  // below 1 counts as 1.
  void SetCells(Integer Columns, Integer Rows, Double ColumnSpacing, Double RowSpacing);
  Integer Columns() const { return FColumns; }
  Integer Rows() const { return FRows; }
  Double ColumnSpacing() const { return FColumnSpacing; }
  Double RowSpacing() const { return FRowSpacing; }
  // The block matrix of the cell in column Column and row Row.
  TCADMatrix4x3 CellMatrix(Integer Column, Integer Row) const;
  // The insert's own layer unless missing or "0", else the enclosing one's.
  TcdDXFLayer* EffectiveLayer() const;
  // The drawing state saved while the insert is visited; nullptr otherwise.
  const TCADDrawParams* SavedDrawParams() const { return FSavedParams; }

protected:
  // Looks the block up again and places it while the converter is kept.
  void ResolveDeferred();
  // The block's hull points placed by the corner cells of the grid.
  void ForEachPlacedCellPoint(const TcdPointCallback& Callback) const;

  Single FRotation = 0;
  std::vector<std::unique_ptr<TcdDXFEntity>> FAttributes;
  TcdDXFBlock* FBlock = nullptr;
  Integer FColor = CADColorByLayer;
  TCADPoint3D FExtrusion{0, 0, 1};
  Double FLineWeight = CADLineWeightByLayer;
  TCADMatrix4x3 FBlockMatrix;
  std::string FPendingName;
  TcdDXFInsert* FOwnerInsert = nullptr;
  const TCADDrawParams* FSavedParams = nullptr;
  TCADPoint3D FScale{1, 1, 1};
  TCADBox3D FInsertBox = EmptyBox();
  TcdDXFConverter* FDeferred = nullptr;
  bool FPlaced = false;
  bool FInProgress = false;  // FinishLoading runs
  bool FCycleCut = false;    // lies inside its own block: never expanded
  bool FNoted = false;       // counted in the load notes
  bool FCellsNoted = false;  // a cut multiple insert counted in the load notes
  bool FDepthNoted = false;  // a chain too long to draw counted in the load notes
  Integer FColumns = 1;
  Integer FRows = 1;
  Double FColumnSpacing = 0;
  Double FRowSpacing = 0;
  // The cells drawn: at most CADMaxInsertCells (Columns x Rows cut to it).
  Integer DrawnColumns(Integer Budget) const;
  Integer DrawnRows(Integer Columns, Integer Budget) const;

  static TCADBox3D EmptyBox() {
    TCADBox3D B;
    InitEmptyBox(B);
    return B;
  }
};

// Plot settings of a layout as read; nothing in the model uses them.
struct TcdPlotSettings {
  Integer PlotFlags = 688;
  Integer PaperUnits = 0;
  Integer StandardScaleType = 16;
  Integer Spare = 0;
  Double ScaleNumerator = 1.0;
  Double ScaleDenominator = 1.0;
};

// A model or paper layout: draws the entities of its block.
class TcdDXFLayout : public TcdDXFObjectEntity {
public:
  const char* ClassName() const override { return "TcdDXFLayout"; }
  void GetEntityBox(TCADBox3D& Box) const override { Box = FBox; }
  Integer CountChildEntities() const override;
  TcdDXFEntity* ChildEntityAt(Integer Index) const override;
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  void FinishLoading(TcdDXFConverter* Converter) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  Byte Mode() const { return FMode; }
  void SetMode(Byte Value) { FMode = Value; }
  // The layout's block, created as "[" + Name + "]" in BLOCKS on first use
  // (nullptr without a drawing database).
  TcdDXFBlock* Block();
  TcdDXFBlock* BlockIfAny() const { return FBlock; }
  void SetBlock(TcdDXFBlock* Value);
  bool IsModel() const;
  TCADMatrix4x3 LayoutMatrix() const { return FMatrix; }
  void SetLayoutMatrix(const TCADMatrix4x3& Value) { FMatrix = Value; }
  // Box of the block's children that count for the extents.
  void CalcLayoutBox();
  bool ExcludedFromExtents(const TcdDXFEntity* Entity) const;
  void IterateEntities(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                       const TcdCompositeCallback& OnComposite);

  TcdPlotSettings PlotSettings;
  TCADPoint3D UCSOrigin{0, 0, 0};
  TCADPoint3D UCSXAxis{1, 0, 0};
  TCADPoint3D UCSYAxis{0, 1, 0};

private:
  TCADBox3D FBox = EmptyBox();
  Byte FMode = 1;
  std::string FName = "Model";
  TcdDXFBlock* FBlock = nullptr;
  TCADMatrix4x3 FMatrix;

  static TCADBox3D EmptyBox() {
    TCADBox3D B;
    InitEmptyBox(B);
    return B;
  }
};

// Some child of the block has a displayed, unfrozen layer.
bool BlockHasVisibleChild(const TcdDXFBlock* Block);

// An external reference: another drawing file in a picture of its own.
class TcdDXFXref : public TcdDXFObjectEntity {
public:
  TcdDXFXref();
  ~TcdDXFXref() override;
  const char* ClassName() const override { return "TcdDXFXref"; }
  void GetEntityBox(TCADBox3D& Box) const override { Box = FBox; }
  TCADEntityKind GetEntityKind() const override { return CADKindXref; }
  void FinishLoading(TcdDXFConverter* Converter) override;
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  // Finds the file (as given, then its name in Folder, any letter case, then
  // in the current folder) and loads it into a picture of the class its
  // extension names, or takes the picture Library already holds for it.
  // False when not found, when it cannot be opened, when it is no plain file
  // (a device, a folder, a pipe), when it is already being loaded further up
  // (a cycle), when it lies more than 8 references deep, or when the library
  // has loaded its bound of files; FailureNote then names the load-note
  // kind. Other read errors propagate naming both files. A referenced
  // drawing's own load notes join those of the drawing in Notes.
  bool LoadFromFile(const std::string& Path, const std::string& Folder, const std::vector<std::string>& Chain,
                    const std::shared_ptr<TcdXrefLibrary>& Library = nullptr, TcdLoadNotes* Notes = nullptr);
  // Why the last LoadFromFile answered false (a load-note kind), or nullptr.
  const char* FailureNote() const { return FFailure; }
  TcdCADPicture* Picture() const { return FPicture.get(); }
  const std::string& Name() const { return FName; }
  const std::string& Path() const { return FPath; }

private:
  TCADBox3D FBox;
  // Shared by every reference to the same file.
  std::shared_ptr<TcdCADPicture> FPicture;
  std::string FName;
  std::string FPath;
  const char* FFailure = nullptr;
};
