#pragma once
// The handler objects of the DXF reader: one per DXF object read. A handler
// collects its object's groups into typed slots (TakeGroup), then writes
// them into its model entity (ApplyGroups); objects that own following
// objects read those as children (ReadChildren, AddChild).
#include "cad/io/DXF.h"
#include "cad/model/core/CADRecords.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class TdxfEntity {
public:
  TdxfEntity();
  virtual ~TdxfEntity();
  TdxfEntity(const TdxfEntity&) = delete;
  TdxfEntity& operator=(const TdxfEntity&) = delete;

  // A handler lives while its object is read: the blocks are kept for the
  // next handlers of the thread instead of going back to the heap, whose
  // free lists would otherwise fill with them among the drawing's entities.
  static void* operator new(size_t Size);
  static void operator delete(void* Block, size_t Size) noexcept;

  virtual bool AddChild(TdxfReader& Reader, TdxfEntity& Child);
  virtual void ApplyGroups(TdxfReader& Reader);
  virtual void TakeGroup(TdxfReader& Reader);
  virtual bool IsSeqend() const { return false; }
  // The handler calls the converter's entity-created event itself, with its
  // final model (a hatch may replace its model while applying its groups).
  virtual bool AnnouncesOwnModel() const { return false; }
  // After the children of the object are read.
  virtual void ChildrenRead(TdxfReader&) {}
  // Whether the object's children are drawing entities (the ENTITIES and
  // BLOCKS sections, a block), and whether it is a block or a table.
  virtual bool HoldsEntities() const { return false; }
  virtual bool IsBlock() const { return false; }
  virtual bool IsTable() const { return false; }
  // Whether the object ends before the object of this name, which is then
  // its parent's.
  virtual bool EndsBefore(std::string_view) const { return false; }
  // Whether the children are the entities of the drawing's layouts (the
  // ENTITIES section).
  virtual bool HoldsLayoutEntities() const { return false; }
  // Whether the object takes the VERTEX objects after it (a POLYLINE).
  virtual bool TakesVertices() const { return false; }
  // Whether children that finish independently may wait for a batch (the
  // entities of a drawing's layouts: nothing of the model looks at them
  // before the section ends).
  virtual bool BatchesChildFinishing() const { return false; }

  void ReadObject(TdxfReader& Reader);
  void ReadGroups(TdxfReader& Reader);
  void ReadChildren(TdxfReader& Reader);
  void ApplyLineType(TdxfReader& Reader);
  void ApplyLineWeight();
  // A point whose x or y the object gives without its z lies at z = 0,
  // whatever its slot held (an unset marker, a default).
  void ZeroMissingZ();

  // Slots: strings of codes 1..9, points 10..37, doubles 40..59, integers
  // 60..79.
  std::string& S(Integer Code) { return FStrings[static_cast<size_t>(Code)]; }
  TCADPoint3D& P(Integer Index) { return FPoints[static_cast<size_t>(Index)]; }
  Double& D(Integer Code) { return FDoubles[static_cast<size_t>(Code - 40)]; }
  const std::string& S(Integer Code) const { return FStrings[static_cast<size_t>(Code)]; }
  Integer& I(Integer Code) { return FIntegers[static_cast<size_t>(Code - 60)]; }
  Double Elevation = 0;
  Double Thickness = 0;
  TCADPoint3D Extrusion{0, 0, 1};
  Double LineWeight = -1.0;
  Integer TrueColor = -1;  // (420) 0x00RRGGBB; -1 when not given
  Int64 SourceStart = 0;
  Integer SourceLine = 0;  // the line of the object's name
  // A coordinate group (10..37) held a number that is not finite.
  bool NonFiniteCoordinate = false;
  // Whether the object's children are read after it. Group 66 says so
  // only where children belong (a POLYLINE's vertices, an INSERT's
  // attributes): FollowersAnnounced keeps what it said, and those handlers
  // decide; on any other object the group is a writer's slip and ignored.
  bool EntitiesFollow = false;
  bool FollowersAnnounced = false;
  // Children read (their end, SEQEND or the like, not counted).
  Integer FollowersRead = 0;
  bool PaperSpaceFlag = false;
  // A second handle group in an entity that draws: the lines were out of
  // step (a stray line made a value a code and a code a value), the entity
  // is left out as cut short. (A sort table's handles repeat.)
  bool HandleGiven = false;
  bool HandleRepeated = false;
  // The children ended with the object's own end (SEQEND, ENDBLK, ENDTAB,
  // ENDSEC), not with the next object of another kind, the next section,
  // "EOF" or the end of the text.
  bool EndRead = false;
  // The drawing's top level (the reader's root): only sections belong
  // there.
  bool Root = false;
  // Set by the parent: the object stands among drawing entities, and in a
  // block.
  bool AmongEntities = false;
  bool InBlock = false;
  // Groups read into the object, comments left out.
  Integer GroupCount = 0;

  // The model entity: owned until a parent takes it (Owned), or a model
  // already in the drawing (Placed: finished when its children are read).
  TcdDXFEntity* Model = nullptr;
  std::unique_ptr<TcdDXFEntity> Owned;
  bool Placed = false;
  TdxfEntity* Parent = nullptr;

  void SetModel(std::unique_ptr<TcdDXFEntity> Entity) {
    Owned = std::move(Entity);
    Model = Owned.get();
  }
  void DropModel() {
    Owned.reset();
    Model = nullptr;
  }

private:
  std::array<std::string, 10> FStrings;
  std::array<TCADPoint3D, 8> FPoints{};
  std::array<Double, 20> FDoubles{};
  std::array<Integer, 20> FIntegers{};
  // The axes given per point slot: bits x, y, z of slot n at 3n.
  uint32_t FAxesGiven = 0;
};

// Whether an object's name is Name, given in capitals (letter case and
// blanks around aside).
bool IsObjectName(std::string_view Value, std::string_view Name);

// A handler for the object name (case-insensitive); a plain handler without
// a model for names the table lacks.
std::unique_ptr<TdxfEntity> CreateDxfHandler(TdxfReader& Reader, std::string_view Name);
// Rows of the handler table (48), for tests.
Integer DxfHandlerTableSize();

// Factories of the handlers by topic.
std::unique_ptr<TdxfEntity> NewSeqendHandler();
std::unique_ptr<TdxfEntity> NewTableHandler();
std::unique_ptr<TdxfEntity> NewLTypeHandler();
std::unique_ptr<TdxfEntity> NewLayerHandler();
std::unique_ptr<TdxfEntity> NewBlockRecordHandler();
std::unique_ptr<TdxfEntity> NewStyleHandler();
std::unique_ptr<TdxfEntity> NewDimStyleHandler();
std::unique_ptr<TdxfEntity> NewVportHandler();
std::unique_ptr<TdxfEntity> NewBlockHandler();
std::unique_ptr<TdxfEntity> NewLayoutHandler();
std::unique_ptr<TdxfEntity> NewImageDefHandler();
std::unique_ptr<TdxfEntity> NewSortEntsTableHandler();
std::unique_ptr<TdxfEntity> NewDimAssocHandler();

std::unique_ptr<TdxfEntity> NewLineHandler();
std::unique_ptr<TdxfEntity> NewSolidHandler();
std::unique_ptr<TdxfEntity> NewFaceHandler();
std::unique_ptr<TdxfEntity> NewImageEntHandler();
std::unique_ptr<TdxfEntity> NewPointHandler();
std::unique_ptr<TdxfEntity> NewVertexHandler();
std::unique_ptr<TdxfEntity> NewPolyLineHandler();
std::unique_ptr<TdxfEntity> NewLWPlineHandler();
std::unique_ptr<TdxfEntity> NewCircleHandler();
std::unique_ptr<TdxfEntity> NewArcHandler();
std::unique_ptr<TdxfEntity> NewEllipseHandler();
std::unique_ptr<TdxfEntity> NewSplineHandler();
std::unique_ptr<TdxfEntity> NewLeaderHandler();
std::unique_ptr<TdxfEntity> NewInsertHandler();
std::unique_ptr<TdxfEntity> NewDimensionHandler();
std::unique_ptr<TdxfEntity> NewArcDimensionHandler();
std::unique_ptr<TdxfEntity> NewTextHandler();
std::unique_ptr<TdxfEntity> NewAttdefHandler();
std::unique_ptr<TdxfEntity> NewMTextHandler();
std::unique_ptr<TdxfEntity> NewViewportHandler();
std::unique_ptr<TdxfEntity> NewACISHandler();
std::unique_ptr<TdxfEntity> NewAcadTableHandler();
std::unique_ptr<TdxfEntity> NewOLEHandler();
std::unique_ptr<TdxfEntity> NewProxyHandler();
std::unique_ptr<TdxfEntity> NewHatchHandler();
