#pragma once
// The drawing database: sections, tables, blocks and layouts of one drawing,
// its header values, its SHX fonts, the state the picture keeps while a
// drawing is visited, and what a load did not take (load notes). Also the
// picture interface (the pictures lie above this library and fill the
// registry at start-up), what a reader lends the drawing it fills (its text
// decoder, its load, the source it keeps with the drawing), and the
// resolution of colour, layer and line weight through chains of block
// references.
#include "cad/model/database/DXFEntities.h"
#include "platform/rtl/Types.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStream;
class TcdSHXFontList;

// --- Picture interface and registry ------------------------------------------

// A drawing picture of the readers' library, as external references use it.
class TcdCADPicture {
public:
  virtual ~TcdCADPicture() = default;
  virtual TcdDXFConverter* Converter() const = 0;
  virtual void SetFixedScaleFlag(bool Value) = 0;
  // Reads the file into the converter and prepares its layouts (their
  // boxes); EFOpenError when it cannot be opened.
  virtual void LoadPictureFile(const std::string& FileName) = 0;
  virtual void SetCurrentLayout(TcdDXFLayout* Layout) = 0;
  // False releases the converter's copy of the source file.
  virtual void SetDrawingLoaded(bool Value) = 0;
};

// The drawings loaded for the external references of one drawing and of the
// drawings it refers to: each file's picture is kept (by its full path) while
// a reference holds it, so that every reference to a file shares one load.
class TcdXrefLibrary {
public:
  // The picture loaded from the file, or nullptr.
  std::shared_ptr<TcdCADPicture> Find(const std::string& FullPath) const;
  void Keep(const std::string& FullPath, const std::shared_ptr<TcdCADPicture>& Picture);
  // Files read (or tried) for references so far.
  Integer FilesLoaded = 0;

private:
  std::vector<std::pair<std::string, std::weak_ptr<TcdCADPicture>>> FPictures;
};

using TcdPictureFactory = std::function<std::unique_ptr<TcdCADPicture>()>;
// The picture class of a file extension (".dxf", ".dwg"; compared in lower
// case). An empty factory removes the entry.
void RegisterCADPictureClass(const std::string& Extension, TcdPictureFactory Factory);
// A new picture for the extension, or nullptr when none is registered.
std::unique_ptr<TcdCADPicture> CreateCADPicture(const std::string& Extension);

// The conversion of a drawing's single-byte texts that its reader knows
// better than the platform (code-page tables of its own). The reader that
// fills a converter gives it one; the model asks it first.
class TcdTextDecoder {
public:
  virtual ~TcdTextDecoder() = default;
  // The text as UTF-16, or empty when the decoder has no table for the page.
  virtual WideString SingleByteToWide(Integer CodePage, std::string_view Text) const = 0;
};

// The load filling a drawing, as the drawing and its pictures see it: the
// reader's own object, lent to the drawing while the reader reads.
class TcdDrawingLoad {
public:
  virtual ~TcdDrawingLoad() = default;
  // Asks the reader to stop (it stops between two objects).
  virtual void Stop() = 0;
  // The progress: the position reached (0 before the first object and once
  // stopped) and the total it runs to.
  virtual Int64 Position() const = 0;
  virtual Int64 Total() const = 0;
  // The usages of the drawing the reads in progress hold: when no other
  // user is left the drawing stops its load.
  virtual Integer HeldUsages() const = 0;
};

// What a drawing was read from, as its reader keeps it (a copy of the
// bytes, or the file read in pieces), held with the drawing so that the
// drawing can be written out as it was read.
class TcdDrawingSource {
public:
  virtual ~TcdDrawingSource() = default;
  // Whether there is something to write.
  virtual bool HasBytes() const = 0;
  // Writes the source to Stream.
  virtual void CopyTo(TStream* Stream) const = 0;
};

// --- Load notes ----------------------------------------------------------------

// What a load did not take, per kind: how often, the first place (line or
// offset; -1 when none) and the first name met.
struct TcdLoadNote {
  std::string Kind;
  Integer Count = 0;
  Integer FirstPlace = -1;
  std::string FirstName;
  // Taken from a referenced drawing (its first name names that file).
  bool FromReference = false;
};

class TcdLoadNotes {
public:
  void Add(const std::string& Kind, Integer Place, const std::string& Name = {});
  // Adds the notes of a referenced drawing: the counts, and for a kind new
  // here the first name prefixed with the name of the file it was met in
  // (no place: the places are in that file).
  void Merge(const TcdLoadNotes& Other, const std::string& FileName);
  const std::vector<TcdLoadNote>& Items() const { return FItems; }
  // nullptr when the kind was not noted.
  const TcdLoadNote* Find(const std::string& Kind) const;
  bool Empty() const { return FItems.empty(); }
  void Clear() { FItems.clear(); }

private:
  std::vector<TcdLoadNote> FItems;
};

// Kinds the model notes.
inline constexpr const char* CADNoteBlockCycle = "block references that insert themselves";
inline constexpr const char* CADNoteMissingBlock = "block references to missing blocks";
inline constexpr const char* CADNoteMissingXref = "external references not found";
inline constexpr const char* CADNoteMissingFont = "fonts not found";
inline constexpr const char* CADNoteUnreadableSolid = "solids and regions without readable geometry";
inline constexpr const char* CADNoteDeepNesting = "block references nested too deep";
inline constexpr const char* CADNoteXrefCycle = "external references back to a drawing that refers to them";
inline constexpr const char* CADNoteXrefDepth = "external references nested too deep";
inline constexpr const char* CADNoteXrefNotFile = "external references to something other than a file";
inline constexpr const char* CADNoteXrefFiles = "external references past the number of drawings loaded";
inline constexpr const char* CADNoteDrawingCut = "drawings cut short (more entities through references than are drawn)";

// Limits of the model.
inline constexpr Integer CADMaxBlockNesting = 64;
// Cells of multiple inserts drawn through one chain of nested references:
// past it a multiple insert draws its first rows only (and is counted in
// the load notes).
inline constexpr Integer CADMaxInsertCells = 10000;
inline constexpr const char* CADNoteInsertCells = "multiple inserts with more cells than are drawn";
inline constexpr Integer CADMaxXrefDepth = 8;
// Drawings loaded for the external references of one drawing, each file
// once however often it is referred to.
inline constexpr Integer CADMaxXrefFiles = 256;
// Entities one paint visits through every block reference, cell of a
// multiple insert and external reference, beyond the drawing's own count:
// past it the visit stops; what was drawn stays.
inline constexpr Int64 CADMaxDrawnEntities = 2000000;
inline constexpr Integer CADMaxCurveParts = 4096;

// --- Header ----------------------------------------------------------------------

struct TcdHeadVarStruct {
  bool DIMALT = false;
  Double DIMALTF = 1.0;
  std::string DIMAPOST;
  Double DIMASZ = 2.5;
  Double DIMLFAC = 1.0;
  std::string DIMPOST;
  Double DIMSCALE = 1.0;
  Integer DWGCODEPAGE = 0;
  Double LTSCALE = 1.0;
  bool MEASUREMENT = false;
  Integer PDMODE = 0;
  Double PDSIZE = 0.0;
  Integer TILEMODE = 1;
  TCADPoint3D UCSORG{0, 0, 0};
  TCADPoint3D UCSXDIR{1, 0, 0};
  TCADPoint3D UCSYDIR{0, 1, 0};
};

// An event of the converter: called with it when assigned.
using TcdConverterEvent = std::function<void(TcdDXFConverter*)>;
using TcdEntityEvent = std::function<void(TcdDXFEntity*)>;

// --- The drawing database ----------------------------------------------------

class TcdDXFConverter {
public:
  TcdDXFConverter();
  virtual ~TcdDXFConverter();
  TcdDXFConverter(const TcdDXFConverter&) = delete;
  TcdDXFConverter& operator=(const TcdDXFConverter&) = delete;

  // Usage: the creator holds one; a load holds one (the readers' TcdDXFLoad)
  // so that a picture letting go meanwhile stops the load and the reader
  // frees the converter when it ends. At 0 the converter frees itself: only
  // for converters made with new.
  void AddUsage() { ++FUsageCount; }
  void ReleaseUsage();
  Integer UsageCount() const { return FUsageCount; }

  virtual void CreateSectionTable();
  // Asks the load filling the drawing to stop (the readers' stop signal).
  void BeginReading();

  // The source its reader keeps with the drawing (nullptr: none).
  TcdDrawingSource* Source() const { return FSource.get(); }
  // Keeps Value (the previous one goes).
  void SetSource(std::unique_ptr<TcdDrawingSource> Value);
  void ReleaseSource() noexcept { FSource.reset(); }
  // Whether there is a source to write.
  bool HasSource() const { return FSource && FSource->HasBytes(); }
  // Writes the source to Stream (nothing without one).
  void CopySourceTo(TStream* Stream) const;
  // The load filling the drawing (lent by the reader; nullptr: none).
  TcdDrawingLoad* Load() const { return FLoad; }
  void SetLoad(TcdDrawingLoad* Value) { FLoad = Value; }
  bool Reading() const { return FReading; }
  // False ends a read with its finishing (standard line types, font notes).
  void SetReadingState(bool Flag);
  // Ends a read without its finishing; allocates nothing.
  void EndReadingQuietly() noexcept { FReading = false; }
  // The progress of the load: its position (0 without one), and while
  // reading its total, else the entities loaded (at least 1).
  Int64 ProgressPosition() const { return FLoad ? FLoad->Position() : 0; }
  Int64 ProgressTotal() const;
  void FinishEntityLoading(TcdDXFEntity* Entity);
  // Counts entities a reader finished itself (FinishLoading of each).
  void CountLoadedEntities(Integer Count) { FLoadedEntityCount += Count; }
  Integer LoadedEntityCount() const { return FLoadedEntityCount; }
  // Empties the drawing; every reference into it is reset.
  void ClearDrawing();

  // Sections and tables.
  TcdDXFEntity* SectionByKind(TCADSectionKind Kind) const;
  // EInvalidCast for an object of the wrong class; takes no ownership.
  void SetSectionByKind(TCADSectionKind Kind, TcdDXFEntity* Object);
  // Appends a new table of class T to Group; nullptr when refused.
  template <class T>
  T* CreateTableIn(TcdDXFGroup* Group);
  void CreateStandardSections();
  Integer CountInSection(TCADSectionKind Kind) const;
  TcdDXFEntity* EntityAt(Integer Index) const;
  TcdDXFLayer* LayerAt(Integer Index) const;
  TcdDXFLineType* LineTypeAt(Integer Index) const;
  TcdDXFLayer* LayerByName(const std::string& Name);
  TcdDXFStyle* StyleByName(const std::string& Name);
  TcdDXFDimensionStyle* DimStyleByName(const std::string& Name);
  TcdDXFVport* ActiveVport();
  void SetActiveVport(TcdDXFVport* Value) { FActiveVport = Value; }
  TcdDXFLineType* LineTypeByName(const std::string& Name) const;
  TcdDXFBlock* BlockByName(const std::string& Name) const;
  std::string BlockRecordNameByHandle(Integer Handle) const;
  void EnsureStandardLineTypes();
  TcdDXFSection* Tables() const { return FTables; }
  TcdDXFSection* Blocks() const { return FBlocks; }
  TcdDXFSection* Sections() const { return FSections.get(); }
  // Text compare ignoring the letter case of the drawing's code page.
  std::string FoldName(const std::string& Name) const;

  // Image definitions (kept by reference).
  void AddImageDef(TcdDXFEntity* Def) { FImageDefs.push_back(Def); }
  TcdDXFEntity* ImageDefAt(Integer Index) const;
  Integer ImageDefCount() const { return static_cast<Integer>(FImageDefs.size()); }

  // Layouts.
  void AddLayout(std::unique_ptr<TcdDXFLayout> Layout);
  void ReplaceLayout(Integer Index, std::unique_ptr<TcdDXFLayout> Layout);
  void PlaceLayout(std::unique_ptr<TcdDXFLayout> Layout);
  TcdDXFLayout* LayoutAt(Integer Index) const;
  Integer LayoutCount() const { return static_cast<Integer>(FLayouts.size()); }
  TcdDXFLayout* ModelLayout() const { return LayoutAt(0); }
  TcdDXFBlock* CurrentBlock() const;
  void DropEmptyPaperLayouts(bool DropFirst);
  Byte CurrentLayoutIndex() const { return FCurrentLayoutIndex; }
  void SetCurrentLayoutIndex(Byte Value) { FCurrentLayoutIndex = Value; }

  // The sort table (kept; a newer one frees the older).
  void PlaceSortEntsTable(std::unique_ptr<TcdDXFSortEntsTable> Table);
  TcdDXFSortEntsTable* SortEntsTable() const { return FSortEntsTable.get(); }

  // Header.
  TcdHeadVarStruct& Header() { return FHeader; }
  const TcdHeadVarStruct& Header() const { return FHeader; }
  void SetHeaderDefaults();
  Integer CodePage() const { return FHeader.DWGCODEPAGE; }
  void SetCodePage(Integer Value) { FHeader.DWGCODEPAGE = Value; }
  Double LTScale() const { return FHeader.LTSCALE; }
  void SetLTScale(Double Value) { FHeader.LTSCALE = Value; }
  // The drawing's factor of every line-type scale: LTSCALE, or the format's
  // default 1 where the drawing gives none (a DXF without $LTSCALE reads as
  // 0) or none that is finite.
  Double LineTypeScaleFactor() const {
    const Double S = FHeader.LTSCALE;
    return S != 0 && std::isfinite(S) ? S : 1.0;
  }
  Integer PDMode() const { return FHeader.PDMODE; }
  void SetPDMode(Integer Value) { FHeader.PDMODE = Value; }
  // Whether the drawing's points are drawn at all: PDMODE 1 hides them.
  bool DrawsPoints() const { return FHeader.PDMODE != 1; }
  // Whether Entity is a point the drawing hides: it draws nothing and counts
  // in no box, neither a layout's extents nor a block's (so an insert's).
  bool HidesPoint(const TcdDXFEntity& Entity) const {
    return !DrawsPoints() && (Entity.GetEntityKind() & 0x7F) == CADKindPoint;
  }
  bool HeaderPointByName(const std::string& Name, TCADPoint3D& Point) const;

  // View.
  TCADPoint3D ViewDirection();
  void SetViewDirection(const TCADPoint3D& Value);
  Single ViewTwistAngle();
  TCADMatrix4x3 ViewMatrix() const { return FViewMatrix; }
  TCADMatrix4x3 ParentMatrix() const { return FParentMatrix; }
  void SetParentMatrix(const TCADMatrix4x3& Value) { FParentMatrix = Value; }
  TcdDXFConverter* ParentConverter() const { return FParentConverter; }
  void SetParentConverter(TcdDXFConverter* Value) { FParentConverter = Value; }
  // Product of the parent matrices up the chain; answers the outermost.
  TcdDXFConverter* CumulativeParentMatrix(TCADMatrix4x3& Matrix) const;
  void PrepareViewAndLayouts();
  TCADMatrix4x3 GetUCSMatrix(const TcdDXFLayout* Layout);
  TCADBox3D ViewBox() const { return FViewBox; }
  void SetViewBox(const TCADBox3D& Value) { FViewBox = Value; }
  bool ViewClipping() const { return FViewClipping; }
  void SetViewClipping(bool Value) { FViewClipping = Value; }

  // Drawing order and visits.
  void ApplyDrawOrder();
  void IterateEntities(TCADDrawParams* Params, const TcdSimpleCallback& OnSimple,
                       const TcdCompositeCallback& OnComposite);
  TCADDrawParams* DrawParams() const { return FDrawParams; }
  void SetDrawParams(TCADDrawParams* Value) { FDrawParams = Value; }
  Byte InsertExpansionFlag() const { return FInsertExpansionFlag; }
  void SetInsertExpansionFlag(Byte Value) { FInsertExpansionFlag = Value; }
  // Depth of block references being expanded or finished (cycle guard).
  Integer& NestingDepth() { return FNestingDepth; }
  // The cells of the multiple inserts being expanded, multiplied (1 at the
  // top): what a nested multiple insert may still draw.
  Integer& CellFactor() { return FCellFactor; }

  // Fonts and text.
  TcdSHXFontList* SHXFonts() const { return FSHXFonts.get(); }
  const std::string& SHXSearchPath() const { return FSHXSearchPath; }
  void CountCodePageLetters(const std::string& Text);
  bool IsOEMText() const { return FAnsiLetterCount < FOemLetterCount; }
  Integer AnsiLetterCount() const { return FAnsiLetterCount; }
  Integer OemLetterCount() const { return FOemLetterCount; }
  // UTF-8 of a drawing text: the page's bytes and their "\U+XXXX" escapes
  // (a pair of escaped surrogates gives the one character).
  std::string TextToUtf8(const std::string& Text) const;
  // Unicode text (UTF-8) in the drawing's page; a character the page lacks
  // becomes its "\U+XXXX" escape (two escaped surrogates past U+FFFF), so
  // that nothing is lost. Bytes that are not UTF-8 stay as they are.
  std::string Utf8ToDrawingText(const std::string& Text) const;

  // Colour.
  static Integer ColorFromIndex(Integer Index);

  // Flattening precision (2..4096; 1 or less gives the default).
  Integer NumberOfCircleParts() const { return FCircleParts; }
  void SetNumberOfCircleParts(Integer Value);
  Integer NumberOfSplineParts() const { return FSplineParts; }
  void SetNumberOfSplineParts(Integer Value);

  // External references.
  const std::vector<TcdDXFConverter*>& ExternalConverters() const { return FExternalConverters; }
  void AddExternalConverter(TcdDXFConverter* Value);
  // The files being loaded, outermost first, this drawing's file last.
  const std::vector<std::string>& FileChain() const { return FFileChain; }
  void SetFileChain(std::vector<std::string> Value) { FFileChain = std::move(Value); }
  // The referencing drawing's folder, where references are looked for.
  std::string XrefFolder() const;
  // Shared by a drawing and the drawings it refers to; made on first use.
  const std::shared_ptr<TcdXrefLibrary>& XrefLibrary();
  void SetXrefLibrary(std::shared_ptr<TcdXrefLibrary> Value) { FXrefLibrary = std::move(Value); }

  // The bound of a visit for drawing: Limit entities (0: none) offered
  // through the groups' children, counted from here on.
  void BeginDrawBound(Int64 Limit);
  // Counts one entity; false once the bound is passed (the visit ends).
  bool CountDrawnEntity() {
    if (FDrawLimit <= 0) return true;
    if (FDrawnCount >= FDrawLimit) {
      FDrawCut = true;
      return false;
    }
    ++FDrawnCount;
    return true;
  }
  // Ends the bound; the count and whether it was passed stay readable.
  void EndDrawBound() { FDrawLimit = 0; }
  // The visit passed its bound.
  bool DrawCut() const { return FDrawCut; }
  Int64 DrawnCount() const { return FDrawnCount; }

  // The decoder of the reader that fills this drawing (kept by reference;
  // nullptr: the platform's conversion alone).
  const TcdTextDecoder* TextDecoder() const { return FTextDecoder; }
  void SetTextDecoder(const TcdTextDecoder* Value) { FTextDecoder = Value; }
  // The text as UTF-16 through the decoder; without one (or when it gives
  // nothing) the platform's conversion of the page.
  WideString SingleByteToWide(Integer CodePage, const std::string& Text) const;

  TcdLoadNotes& LoadNotes() { return FLoadNotes; }
  const TcdLoadNotes& LoadNotes() const { return FLoadNotes; }
  // Adds the fonts the font list could not find (once each).
  void NoteMissingFonts();

  // Events.
  TcdConverterEvent OnReadingStarted;
  TcdConverterEvent OnEntitiesBegin;
  TcdConverterEvent OnObjectRead;
  TcdEntityEvent OnEntityCreated;
  TcdConverterEvent OnReadingFinished;

  // Plain state of the readers and the picture.
  Integer GeneratedBlockCounter = 0;
  // The names the builders' shared blocks (arrows, ticks) got in this
  // drawing, by the name each has when the drawing holds no block of it.
  std::map<std::string, std::string> GeneratedBlockNames;
  TCADPoint3D ExtentsMin{}, ExtentsMax{};
  bool NonPlanView = false;
  Byte PaperSpace = 0;
  bool InsideViewport = false;
  bool DrawingNestedPart = false;

private:
  void RefinishCurves(Byte Use);
  void ResetReferences();
  // The table of a kind, created inside Tables when missing.
  TcdDXFTable* EnsureTable(TCADSectionKind Kind);
  template <class T>
  T* AppendRecord(TcdDXFTable* Table, std::unique_ptr<T> Record);

  TcdDXFVport* FActiveVport = nullptr;
  Integer FAnsiLetterCount = 0;
  Integer FOemLetterCount = 0;
  Byte FInsertExpansionFlag = 0;
  TcdDXFSection* FBlocks = nullptr;
  TcdDXFTable* FBlockRecords = nullptr;
  Integer FLoadedEntityCount = 0;
  TcdDXFTable* FDimStyles = nullptr;
  TcdHeadVarStruct FHeader;
  TcdDXFTable* FLayers = nullptr;
  std::vector<std::unique_ptr<TcdDXFLayout>> FLayouts;
  std::vector<TcdDXFEntity*> FImageDefs;
  bool FReading = false;
  TcdDXFTable* FLineTypes = nullptr;
  std::unique_ptr<TcdDXFSection> FSections;
  TcdDXFConverter* FParentConverter = nullptr;
  Integer FSplineParts = 24;
  Integer FCircleParts = 47;
  Byte FCurrentLayoutIndex = 0;
  TCADDrawParams* FDrawParams = nullptr;
  Integer FUsageCount = 1;
  std::unique_ptr<TcdSHXFontList> FSHXFonts;
  std::string FSHXSearchPath;
  std::unique_ptr<TcdDXFSortEntsTable> FSortEntsTable;
  std::unique_ptr<TcdDrawingSource> FSource;
  TcdDrawingLoad* FLoad = nullptr;
  TcdDXFTable* FStyles = nullptr;
  TcdDXFSection* FTables = nullptr;
  // Sections the converter owns outside the section list (Tables and
  // Blocks until they join it).
  std::vector<std::unique_ptr<TcdDXFSection>> FOwnedSections;
  TCADMatrix4x3 FParentMatrix;
  TCADBox3D FViewBox{};
  bool FViewClipping = false;
  TCADMatrix4x3 FViewMatrix;
  TcdDXFTable* FVports = nullptr;
  std::vector<TcdDXFConverter*> FExternalConverters;
  Integer FNestingDepth = 0;
  Integer FCellFactor = 1;
  std::vector<std::string> FFileChain;
  std::shared_ptr<TcdXrefLibrary> FXrefLibrary;
  Int64 FDrawLimit = 0;
  Int64 FDrawnCount = 0;
  bool FDrawCut = false;
  TcdLoadNotes FLoadNotes;
  std::vector<std::string> FNotedFonts;
  const TcdTextDecoder* FTextDecoder = nullptr;
};

template <class T>
T* TcdDXFConverter::CreateTableIn(TcdDXFGroup* Group) {
  auto Table = std::make_unique<T>();
  T* Result = Table.get();
  Result->SetConverter(this);
  if (!Group) return Table.release();  // the caller owns it
  std::unique_ptr<TcdDXFEntity> Entity = std::move(Table);
  if (!Group->AppendChildEntity(Entity)) return nullptr;  // freed with Entity
  return Result;
}

// --- Resolution through chains of block references --------------------------

Integer EffectiveEntityColor(const TcdDXFEntity* Entity, const TcdDXFInsert* Insert);
TcdDXFLayer* EffectiveEntityLayer(const TcdDXFEntity* Entity, const TcdDXFInsert* Insert);
Double EffectiveEntityLineWeight(const TcdDXFEntity* Entity, const TcdDXFInsert* Insert);
