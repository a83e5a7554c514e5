/*
 * Holds one drawing as a database of tables, blocks and layouts, creates missing records on demand
 * and prepares the entities for drawing. FTables and FBlocks are plain pointers; FOwnedSections
 * owns the two sections at first, and FSections does once CreateStandardSections has moved them
 * there. The table pointers, the active viewport and the layouts' blocks refer into those
 * sections, so ResetReferences has to run before they are cleared. PrepareViewAndLayouts and
 * ApplyDrawOrder settle layouts and entity order, and IterateEntities then passes the current
 * layout's entities to the callbacks. Around this core stand the picture class registry, name
 * folding, text conversion, load notes and the list of shared xref pictures.
 */
#include "cad/model/database/DXFConverter.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADFontFolders.h"
#include "cad/model/core/CADText.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/fonts/SHX.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

// --- Registry and hooks ------------------------------------------------------------

namespace {

// The map is built on the first call, so a static initialiser elsewhere may register a class
// before this unit's own statics are set up.
std::map<std::string, TcdPictureFactory>& PictureClasses() {
  static std::map<std::string, TcdPictureFactory> Classes;
  return Classes;
}

}  // namespace

// An empty factory removes the entry instead of storing something that could not be called. Only
// case is evened out: a leading dot counts as part of the key, so registration and lookup must
// both use it or both omit it.
void RegisterCADPictureClass(const std::string& Extension, TcdPictureFactory Factory) {
  if (Factory)
    PictureClasses()[LowerCase(Extension)] = std::move(Factory);
  else
    PictureClasses().erase(LowerCase(Extension));
}

// Gives null for an extension nobody registered, so the caller has to test the result.
std::unique_ptr<TcdCADPicture> CreateCADPicture(const std::string& Extension) {
  const auto It = PictureClasses().find(LowerCase(Extension));
  return It == PictureClasses().end() ? nullptr : It->second();
}

// --- Names ------------------------------------------------------------------------------

namespace {

// In these pages one character may take two bytes, so the 256-entry table of UpperTable cannot
// fold them and FoldDrawingName walks the pairs itself.
bool IsDoubleBytePage(Integer Page) {
  return Page == 932 || Page == 936 || Page == 949 || Page == 950 || Page == 1361;
}

// Upper-case bytes of a single-byte page, built once per page.
const std::array<char, 256>& UpperTable(Integer Page) {
  // The lock covers lookup and building. The returned reference stays good after it is released,
  // because an unordered_map does not move its elements when it grows and no entry is erased or
  // changed here.
  static std::mutex Lock;
  static std::unordered_map<Integer, std::array<char, 256>> Tables;
  std::lock_guard<std::mutex> Guard(Lock);
  auto It = Tables.find(Page);
  if (It != Tables.end()) return It->second;
  std::array<char, 256> T{};
  for (Integer B = 0; B < 256; ++B) {
    // Each byte starts as its own upper case; the steps below replace it only when a proper
    // counterpart turns up.
    T[static_cast<size_t>(B)] = static_cast<char>(B);
    if (B < 0x80) {
      if (B >= 'a' && B <= 'z') T[static_cast<size_t>(B)] = static_cast<char>(B - 'a' + 'A');
      continue;
    }
    // High bytes go through Unicode: byte to UTF-8, upper-case the code point, then back to the
    // page. On page 1252, E9 (é) becomes U+00E9, then U+00C9, then byte C9.
    const std::string Utf8 = CodePageToUtf8(std::string(1, static_cast<char>(B)), Page);
    size_t Index = 0;
    char32_t C = 0;
    if (!DecodeUtf8(Utf8, Index, C)) continue;
    const char32_t U = AnsiUpperChar(C);
    if (U == C) continue;
    std::string Upper;
    AppendUtf8(Upper, U);
    const std::string Back = Utf8ToCodePage(Upper, Page);
    // The upper-case letter may not exist in the page. A result of several bytes, or the "?" that
    // stands for a failed conversion, leaves the byte as it was; otherwise different names could
    // fold to the same one.
    if (Back.size() == 1 && Back[0] != '?') T[static_cast<size_t>(B)] = Back[0];
  }
  return Tables.emplace(Page, T).first->second;
}

}  // namespace

// Gives the upper-case form under which names are compared. The result depends on the page, so two
// names can be compared only when both were folded with the same one.
std::string FoldDrawingName(std::string_view Name, Integer CodePage) {
  if (!IsSupportedCodePage(CodePage)) CodePage = CP_ACP;
  std::string Out;
  Out.reserve(Name.size());
  if (CodePage == CP_UTF8) {
    for (size_t I = 0; I < Name.size();) {
      const size_t Start = I;
      char32_t C = 0;
      // A byte that does not decode is copied as it is and the index moves on by exactly one, so
      // damaged text keeps its bytes and the loop still ends.
      if (DecodeUtf8(Name, I, C) && I > Start) {
        AppendUtf8(Out, AnsiUpperChar(C));
      } else {
        Out += Name[Start];
        I = Start + 1;
      }
    }
    return Out;
  }
  if (IsDoubleBytePage(CodePage)) {
    // Letters of the ASCII range only; the second byte of a pair stays.
    for (size_t I = 0; I < Name.size(); ++I) {
      const auto B = static_cast<Byte>(Name[I]);
      // In page 932 the bytes A0 to DF are characters of their own, not the first half of a pair.
      // Taking them as lead bytes would swallow the next letter and leave it unfolded.
      const bool Single932 = CodePage == 932 && B >= 0xA0 && B <= 0xDF;
      // The second byte of a pair can lie in the range a to z: folding 83 61 to 83 41 would give
      // another character. A lead byte at the very end has no partner and is copied alone by the
      // line below.
      if (B >= 0x81 && !Single932 && I + 1 < Name.size()) {
        Out += Name[I];
        Out += Name[++I];
        continue;
      }
      Out += (B >= 'a' && B <= 'z') ? static_cast<char>(B - 'a' + 'A') : Name[I];
    }
    return Out;
  }
  const std::array<char, 256>& T = UpperTable(CodePage);
  // The cast matters: char may be signed, and a byte such as E9 would otherwise become a huge
  // index.
  for (char C : Name) Out += T[static_cast<Byte>(C)];
  return Out;
}

// --- Load notes --------------------------------------------------------------------------

void TcdLoadNotes::Add(const std::string& Kind, Integer Place, const std::string& Name) {
  // There is one note per kind. The first report fixes its place and name, and later ones only
  // raise the count, so the list grows with the number of kinds and not with the number of
  // problems.
  for (TcdLoadNote& N : FItems) {
    if (N.Kind != Kind) continue;
    ++N.Count;
    return;
  }
  FItems.push_back({Kind, 1, Place, Name});
}

void TcdLoadNotes::Merge(const TcdLoadNotes& Other, const std::string& FileName) {
  // Merging a list into itself would double its counts, so it is left alone.
  if (&Other == this) return;
  for (const TcdLoadNote& N : Other.FItems) {
    // Looked up afresh for each note, because the push_back below may move the items and leave an
    // older pointer dangling.
    TcdLoadNote* Here = nullptr;
    for (TcdLoadNote& M : FItems)
      if (M.Kind == N.Kind) Here = &M;
    if (Here) {
      Here->Count += N.Count;
      continue;
    }
    // A note a deeper drawing passed on names its own file already.
    const std::string Name = N.FromReference        ? N.FirstName
                             : N.FirstName.empty() ? FileName
                                                   : FileName + ": " + N.FirstName;
    // The place is set to -1 because a position in the other file means nothing in this one. With
    // file "a.dwg", a note on "txt.shx" becomes "a.dwg: txt.shx"; the final true marks it as
    // passed on, so the next level up keeps that name unchanged.
    FItems.push_back({N.Kind, N.Count, -1, Name, true});
  }
}

// The pointer leads into the list itself and holds only until the list next changes.
const TcdLoadNote* TcdLoadNotes::Find(const std::string& Kind) const {
  for (const TcdLoadNote& N : FItems)
    if (N.Kind == Kind) return &N;
  return nullptr;
}

// --- Construction ----------------------------------------------------------------------

TcdDXFConverter::TcdDXFConverter() {
  // The order of the names matters: the lines after the loop take element 0 as the tables and
  // element 1 as the blocks.
  for (const char* Name : {"TABLES", "BLOCKS"}) {
    auto Section = std::make_unique<TcdDXFSection>();
    Section->SetConverter(this);
    // Named from the start, so that blocks are found through the index.
    Section->SetTableName(Name);
    FOwnedSections.push_back(std::move(Section));
  }
  FTables = FOwnedSections[0].get();
  FBlocks = FOwnedSections[1].get();
  FParentMatrix = IdentityMatrix4x3();
  FViewMatrix = IdentityMatrix4x3();
  FSplineParts = CADSplineSegments;
  FCircleParts = CADCircleSegments;
  // Layout 0 is the model and layout 1 the first paper layout; PlaceLayout, GetUCSMatrix and
  // DropEmptyPaperLayouts rely on these positions.
  AddLayout(std::make_unique<TcdDXFLayout>());
  auto Paper = std::make_unique<TcdDXFLayout>();
  Paper->SetName("Layout1");
  AddLayout(std::move(Paper));
  // The qualified name binds the call to this class's own version, whatever a derived class
  // declares.
  TcdDXFConverter::CreateSectionTable();
  InitEmptyBox(FViewBox);

  // The SHX search path: an installed CAD product's font folders, then the
  // extra path, each folder followed by ";".
  TStringList Folders;
  FindCADFontFolders(&Folders);
  std::string Path;
  for (Integer I = 0; I < Folders.Count(); ++I) Path += Folders.Strings(I) + ";";
  Path += CADExtraSHXPath;
  // Erases one ";" of a double pair and searches again from the start, so longer runs shrink to a
  // single separator too: "a;;;b" becomes "a;;b" and then "a;b".
  for (size_t At; (At = Path.find(";;")) != std::string::npos;) Path.erase(At, 1);
  if (!Path.empty()) {
    // Leaves either an empty path or one with no leading ";" and exactly one at the end. A path of
    // just ";" becomes empty here, which is why emptiness is tested again before back() is called.
    if (Path[0] == ';') Path.erase(0, 1);
    if (!Path.empty() && Path.back() != ';') Path += ';';
  }
  FSHXSearchPath = Path;
  // The font list receives the finished path, so this has to follow the clean-up above.
  FSHXFonts = std::make_unique<TcdSHXFontList>(Path, CADDefaultSHXFont);
  SetHeaderDefaults();
}

TcdDXFConverter::~TcdDXFConverter() {
  // Nothing here may allocate: a converter is freed while an out-of-memory
  // error unwinds. The references into the sections go first, then the
  // records and blocks, then the sections themselves (each owned either by
  // the section list or by FOwnedSections).
  ResetReferences();
  // The two sections are emptied while both still exist, since records in one may refer to the
  // other.
  FTables->ClearTable();
  FBlocks->ClearTable();
  ReleaseSource();
  // Blocks go before the tables whose records they refer to.
  FSections.reset();
  FSortEntsTable.reset();
  FLayouts.clear();
  FOwnedSections.clear();
}

// A call at count zero does not go below it but still takes the zero branch, so an object whose
// count was not raised is freed by a single release.
void TcdDXFConverter::ReleaseUsage() {
  if (FUsageCount > 0) --FUsageCount;
  if (FUsageCount == 0) {
    // While a read is running the object is not deleted here, since the reader still works on it;
    // the load is only told to stop.
    if (FReading) {
      BeginReading();
      return;
    }
    // No member may be touched after this line, hence the return. The caller must not use its
    // pointer after the call either.
    delete this;
    return;
  }
  // Only the readers hold it now: they stop.
  if (FReading && FLoad && FUsageCount <= FLoad->HeldUsages()) BeginReading();
}

void TcdDXFConverter::CreateSectionTable() {
  FSections = std::make_unique<TcdDXFSection>();
  FSections->SetConverter(this);
}

// Tells the current load to stop, if there is one; nothing is started here.
void TcdDXFConverter::BeginReading() {
  if (FLoad) FLoad->Stop();
}

// --- Source and reading ---------------------------------------------------------------------

void TcdDXFConverter::SetSource(std::unique_ptr<TcdDrawingSource> Value) { FSource = std::move(Value); }

void TcdDXFConverter::CopySourceTo(TStream* Stream) const {
  if (Stream && FSource) FSource->CopyTo(Stream);
}

// Clearing the flag also completes the drawing: the standard line types are added if the file had
// none, and missing fonts are noted now that the styles and their use by texts are known.
void TcdDXFConverter::SetReadingState(bool Flag) {
  FReading = Flag;
  if (!Flag) {
    EnsureStandardLineTypes();
    NoteMissingFonts();
  }
}

// While reading, this is the load's own total; afterwards it is the number of entities finished.
// It does not return 0, so a progress ratio can divide by it.
Int64 TcdDXFConverter::ProgressTotal() const {
  const Int64 Total = FReading ? (FLoad ? FLoad->Total() : 0) : FLoadedEntityCount;
  return Total == 0 ? 1 : Total;
}

// The count rises only after FinishLoading returns, so an entity that throws there is not counted.
void TcdDXFConverter::FinishEntityLoading(TcdDXFEntity* Entity) {
  if (!Entity) return;
  Entity->FinishLoading(this);
  ++FLoadedEntityCount;
}

// Forgets the pointers into the sections without freeing the records behind them; only the sort
// table is really destroyed here. It must come before any ClearTable, or these pointers would
// outlive their records.
void TcdDXFConverter::ResetReferences() {
  FLineTypes = FLayers = FStyles = FDimStyles = FBlockRecords = FVports = nullptr;
  FActiveVport = nullptr;
  for (const auto& Layout : FLayouts) Layout->SetBlock(nullptr);
  FImageDefs.clear();
  FExternalConverters.clear();
  FSortEntsTable.reset();
}

void TcdDXFConverter::ClearDrawing() {
  FAnsiLetterCount = FOemLetterCount = 0;
  FLoadedEntityCount = 0;
  NonPlanView = false;
  // The layouts' blocks and the sort table go first: they refer into the
  // sections freed below.
  ResetReferences();
  FTables->ClearTable();
  FBlocks->ClearTable();
  if (FSections) {
    // After CreateStandardSections the list owns the tables and blocks sections. They are taken
    // back into FOwnedSections first, because FSections->ClearTable() would otherwise destroy them
    // while FTables and FBlocks still point at them.
    auto& Children = FSections->Children();
    for (auto& Child : Children) {
      if (Child.get() == FTables || Child.get() == FBlocks)
        FOwnedSections.emplace_back(static_cast<TcdDXFSection*>(Child.release()));
    }
    FSections->ClearTable();
  }
  // Sections a reader replaced Tables or Blocks with are dropped too.
  std::erase_if(FOwnedSections, [this](const auto& S) { return S.get() != FTables && S.get() != FBlocks; });
  // Only the first two layouts are kept; their blocks were already detached by ResetReferences.
  if (FLayouts.size() > 2) FLayouts.resize(2);
  // A reload starts as a new database does, with "Model" and "Layout1"
  // (a load before may have dropped the empty paper layout).
  while (FLayouts.size() < 2) {
    // The first layout added to an empty list is the model and gets no name here; only the second
    // is named "Layout1".
    auto Layout = std::make_unique<TcdDXFLayout>();
    if (!FLayouts.empty()) Layout->SetName("Layout1");
    AddLayout(std::move(Layout));
  }
  FCurrentLayoutIndex = 0;
  FLoadNotes.Clear();
  FNotedFonts.clear();
}

// --- Sections and tables -------------------------------------------------------------------

TcdDXFEntity* TcdDXFConverter::SectionByKind(TCADSectionKind Kind) const {
  // Bit 7 is masked off, so a kind with that bit set finds the same section as without it. The
  // entities kind has no fixed object: it follows the current layout.
  switch (Kind & 0x7F) {
    case CADSectionTables: return FTables;
    case CADSectionBlocks: return FBlocks;
    case CADSectionEntities: return CurrentBlock();
    case CADSectionLType: return FLineTypes;
    case CADSectionLayer: return FLayers;
    case CADSectionStyle: return FStyles;
    case CADSectionDimStyle: return FDimStyles;
    case CADSectionBlockRecord: return FBlockRecords;
    case CADSectionVPort: return FVports;
    default: return nullptr;
  }
}

// Stores a plain pointer and takes no ownership, so the object must already have an owner that
// outlives its use here. For a handled kind, null or an object of the wrong class throws; other
// kinds are ignored.
void TcdDXFConverter::SetSectionByKind(TCADSectionKind Kind, TcdDXFEntity* Object) {
  const Integer K = Kind & 0x7F;
  if (K == CADSectionTables || K == CADSectionBlocks) {
    auto* Section = dynamic_cast<TcdDXFSection*>(Object);
    if (!Section) throw EInvalidCast("Invalid class typecast: section " + IntToStr(K) + " needs a section object");
    Section->SetConverter(this);
    (K == CADSectionTables ? FTables : FBlocks) = Section;
    return;
  }
  // This check is what lets the switch below treat its default case as the viewport table.
  if (K < CADSectionLType || K > CADSectionVPort) return;
  auto* Table = dynamic_cast<TcdDXFTable*>(Object);
  if (!Table) throw EInvalidCast("Invalid class typecast: table " + IntToStr(K) + " needs a table object");
  Table->SetConverter(this);
  switch (K) {
    case CADSectionLType: FLineTypes = Table; break;
    case CADSectionLayer: FLayers = Table; break;
    case CADSectionStyle: FStyles = Table; break;
    case CADSectionDimStyle: FDimStyles = Table; break;
    case CADSectionBlockRecord: FBlockRecords = Table; break;
    default: FVports = Table; break;
  }
}

// Can be called again: tables that exist are kept, and sections already moved into the list are
// skipped.
void TcdDXFConverter::CreateStandardSections() {
  for (TCADSectionKind K = CADSectionLType; K <= CADSectionVPort; ++K) {
    if (SectionByKind(K)) continue;
    TcdDXFTable* Table = CreateTableIn<TcdDXFTable>(FTables);
    Table->SetTableName(std::string(CADSectionName(K)));
    SetSectionByKind(K, Table);
  }
  for (TcdDXFSection* S : {FTables, FBlocks}) {
    auto It = std::find_if(FOwnedSections.begin(), FOwnedSections.end(),
                           [S](const auto& P) { return P.get() == S; });
    if (It == FOwnedSections.end()) continue;  // already in the list
    // The pointer is moved out before its slot is erased, since erasing the slot first would
    // destroy the section.
    std::unique_ptr<TcdDXFEntity> Entity = std::move(*It);
    FOwnedSections.erase(It);
    // If the list refuses the section, ownership returns to FOwnedSections, so FTables and FBlocks
    // still point at a live object.
    if (!FSections->AppendChildEntity(Entity)) FOwnedSections.emplace_back(static_cast<TcdDXFSection*>(Entity.release()));
  }
  // Set again here because a reader may have put in a section of its own through SetSectionByKind,
  // with another name or none.
  FTables->SetTableName(std::string(CADSectionName(CADSectionTables)));
  FBlocks->SetTableName(std::string(CADSectionName(CADSectionBlocks)));
}

// A missing section and one that throws an Exception while counting both give 0, so the caller
// cannot tell either from an empty section.
Integer TcdDXFConverter::CountInSection(TCADSectionKind Kind) const {
  try {
    const TcdDXFEntity* S = SectionByKind(Kind);
    return S ? S->CountChildEntities() : 0;
  } catch (const Exception&) {
    return 0;
  }
}

// The index counts within the current layout's block, so the same number means another entity once
// the layout changes.
TcdDXFEntity* TcdDXFConverter::EntityAt(Integer Index) const {
  TcdDXFBlock* B = CurrentBlock();
  if (!B) throw EListError("List index out of bounds (" + IntToStr(Index) + "), no entities");
  return B->ChildEntityAt(Index);
}

// A missing table throws, but a record of another class at that index gives null; the caller has
// to be ready for both. LineTypeAt works the same way.
TcdDXFLayer* TcdDXFConverter::LayerAt(Integer Index) const {
  if (!FLayers) throw EListError("List index out of bounds (" + IntToStr(Index) + "), no layers");
  return dynamic_cast<TcdDXFLayer*>(FLayers->ChildEntityAt(Index));
}

TcdDXFLineType* TcdDXFConverter::LineTypeAt(Integer Index) const {
  if (!FLineTypes) throw EListError("List index out of bounds (" + IntToStr(Index) + "), no line types");
  return dynamic_cast<TcdDXFLineType*>(FLineTypes->ChildEntityAt(Index));
}

TcdDXFEntity* TcdDXFConverter::ImageDefAt(Integer Index) const {
  if (Index < 0 || Index >= ImageDefCount())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), " + IntToStr(ImageDefCount()) +
                     " image definitions");
  return FImageDefs[static_cast<size_t>(Index)];
}

namespace {

template <class T>
T* FindRecord(TcdDXFTable* Table, const std::string& Name) {
  // Null covers three cases: no table, no record of that name, or a record of another class.
  return Table ? dynamic_cast<T*>(Table->FindByName(Name)) : nullptr;
}

}  // namespace

// Returns the table of this kind, creating it in FTables if there is none, so the functions that
// add records can rely on having one even before a file is read.
TcdDXFTable* TcdDXFConverter::EnsureTable(TCADSectionKind Kind) {
  if (auto* T = dynamic_cast<TcdDXFTable*>(SectionByKind(Kind))) return T;
  TcdDXFTable* Table = CreateTableIn<TcdDXFTable>(FTables);
  Table->SetTableName(std::string(CADSectionName(Kind)));
  SetSectionByKind(Kind, Table);
  return Table;
}

template <class T>
T* TcdDXFConverter::AppendRecord(TcdDXFTable* Table, std::unique_ptr<T> Record) {
  // The plain pointer is taken before the move, as Record is empty afterwards. The table becomes
  // the owner; if it refuses the record, the result is null.
  T* Result = Record.get();
  Result->SetConverter(this);
  std::unique_ptr<TcdDXFEntity> Entity = std::move(Record);
  return Table->AppendChildEntity(Entity) ? Result : nullptr;
}

// Looking up an unknown name adds a layer of that name, so a reference to a layer the file does
// not define still gets one. StyleByName and DimStyleByName do the same, while LineTypeByName and
// BlockByName only search.
TcdDXFLayer* TcdDXFConverter::LayerByName(const std::string& Name) {
  TcdDXFTable* Table = EnsureTable(CADSectionLayer);
  if (auto* L = FindRecord<TcdDXFLayer>(Table, Name)) return L;
  auto Layer = std::make_unique<TcdDXFLayer>();
  Layer->SetName(Name);
  return AppendRecord(Table, std::move(Layer));
}

TcdDXFStyle* TcdDXFConverter::StyleByName(const std::string& Name) {
  // An empty name means the style "STANDARD". Other names are folded first, so a new style is
  // stored under its folded name and not as the caller spelled it.
  const std::string Key = Name.empty() ? std::string("STANDARD") : FoldName(Name);
  TcdDXFTable* Table = EnsureTable(CADSectionStyle);
  if (auto* S = FindRecord<TcdDXFStyle>(Table, Key)) return S;
  auto Style = std::make_unique<TcdDXFStyle>();
  Style->SetName(Key);
  // A style made here does not come from a reader, so its loading is finished on the spot, before
  // it joins the table.
  Style->FinishLoading(this);
  return AppendRecord(Table, std::move(Style));
}

TcdDXFDimensionStyle* TcdDXFConverter::DimStyleByName(const std::string& Name) {
  TcdDXFTable* Table = EnsureTable(CADSectionDimStyle);
  if (auto* S = FindRecord<TcdDXFDimensionStyle>(Table, Name)) return S;
  auto Style = std::make_unique<TcdDXFDimensionStyle>();
  Style->SetName(Name);
  return AppendRecord(Table, std::move(Style));
}

// The cached pointer alone decides: while it is null a new "*ACTIVE" record is added, without a
// search of the table. ResetReferences clears the pointer because the record is freed along with
// the tables.
TcdDXFVport* TcdDXFConverter::ActiveVport() {
  if (FActiveVport) return FActiveVport;
  TcdDXFTable* Table = EnsureTable(CADSectionVPort);
  auto Vport = std::make_unique<TcdDXFVport>();
  Vport->Name = "*ACTIVE";
  FActiveVport = AppendRecord(Table, std::move(Vport));
  return FActiveVport;
}

TcdDXFLineType* TcdDXFConverter::LineTypeByName(const std::string& Name) const {
  return FindRecord<TcdDXFLineType>(FLineTypes, Name);
}

TcdDXFBlock* TcdDXFConverter::BlockByName(const std::string& Name) const {
  return FindRecord<TcdDXFBlock>(FBlocks, Name);
}

// Walks the records one by one, so the cost grows with their number. The name comes back folded; a
// missing table or an unknown handle gives an empty string.
std::string TcdDXFConverter::BlockRecordNameByHandle(Integer Handle) const {
  if (!FBlockRecords) return {};
  for (const auto& Child : FBlockRecords->Children())
    if (Child->GetEntityHandle() == Handle) return FoldName(Child->GetEntityName());
  return {};
}

// Names already present are skipped, so a line type read from the file keeps its own definition
// and repeated calls add nothing.
void TcdDXFConverter::EnsureStandardLineTypes() {
  TcdDXFTable* Table = EnsureTable(CADSectionLType);
  for (const char* Name : {"BYLAYER", "BYBLOCK", "CONTINUOUS"}) {
    if (LineTypeByName(Name)) continue;
    auto LineType = std::make_unique<TcdDXFLineType>();
    LineType->SetName(Name);
    AppendRecord(Table, std::move(LineType));
  }
}

std::string TcdDXFConverter::FoldName(const std::string& Name) const {
  return FoldDrawingName(Name, CodePage());
}

// --- Layouts ----------------------------------------------------------------------------------

void TcdDXFConverter::AddLayout(std::unique_ptr<TcdDXFLayout> Layout) {
  if (!Layout) return;
  Layout->SetConverter(this);
  FLayouts.push_back(std::move(Layout));
}

void TcdDXFConverter::ReplaceLayout(Integer Index, std::unique_ptr<TcdDXFLayout> Layout) {
  if (!Layout) return;
  // An index outside the list appends, so replacing layout 1 also works when only the model is
  // there.
  if (Index < 0 || Index >= LayoutCount()) {
    AddLayout(std::move(Layout));
    return;
  }
  auto& Slot = FLayouts[static_cast<size_t>(Index)];
  if (Slot.get() == Layout.get()) {
    // Slot and argument own the same object here. Without the release, the argument's destructor
    // would free the layout still held in the list.
    Layout.release();  // already there
    return;
  }
  Layout->SetConverter(this);
  // The replaced layout passes its block on; without one, the new layout
  // keeps its own.
  if (TcdDXFBlock* Old = Slot->BlockIfAny()) Layout->SetBlock(Old);
  Slot = std::move(Layout);
}

void TcdDXFConverter::PlaceLayout(std::unique_ptr<TcdDXFLayout> Layout) {
  if (!Layout) return;
  Layout->SetConverter(this);
  // The block's name decides the place. The model space goes to slot 0; a paper space block with
  // entities is appended, while an empty one, or a layout with no block or some other block name,
  // takes slot 1.
  TcdDXFBlock* Own = Layout->BlockIfAny();
  const std::string Name = Own ? UpperCase(Own->Name()) : std::string();
  if (Name == "*MODEL_SPACE") {
    ReplaceLayout(0, std::move(Layout));
    return;
  }
  Layout->SetMode(2);
  // A search rather than a comparison, so numbered names such as "*Paper_Space0" match as well. A
  // match also proves that Own is not null, as Name is empty without a block.
  if (Name.find("*PAPER_SPACE") != std::string::npos) {
    if (Own->CountChildEntities() == 0)
      ReplaceLayout(1, std::move(Layout));
    else
      AddLayout(std::move(Layout));
    return;
  }
  ReplaceLayout(1, std::move(Layout));
}

TcdDXFLayout* TcdDXFConverter::LayoutAt(Integer Index) const {
  // Unlike EntityAt and LayerAt, a wrong index gives null here and does not throw; CurrentBlock
  // relies on that.
  if (Index < 0 || Index >= LayoutCount()) return nullptr;
  return FLayouts[static_cast<size_t>(Index)].get();
}

TcdDXFBlock* TcdDXFConverter::CurrentBlock() const {
  TcdDXFLayout* L = LayoutAt(FCurrentLayoutIndex);
  return L ? L->Block() : nullptr;
}

// The model at index 0 is kept even when empty. Index 1 goes only if the caller asks, whatever its
// box says, and from index 2 on each layout with an empty box is dropped.
void TcdDXFConverter::DropEmptyPaperLayouts(bool DropFirst) {
  std::vector<std::unique_ptr<TcdDXFLayout>> Kept;
  for (size_t I = 0; I < FLayouts.size(); ++I) {
    TCADBox3D B;
    FLayouts[I]->GetEntityBox(B);
    if (I >= 2 && IsEmptyBox(B)) continue;
    if (I == 1 && DropFirst) continue;
    Kept.push_back(std::move(FLayouts[I]));
  }
  FLayouts = std::move(Kept);
  // The list may now be shorter, and an index past its end falls back to the model.
  if (FCurrentLayoutIndex >= FLayouts.size()) FCurrentLayoutIndex = 0;
}

void TcdDXFConverter::PlaceSortEntsTable(std::unique_ptr<TcdDXFSortEntsTable> Table) {
  // Null leaves the present table in place. If the argument is the table already held, it is
  // released, because two owners would free it twice.
  if (!Table || Table.get() == FSortEntsTable.get()) {
    Table.release();
    return;
  }
  Table->SetConverter(this);
  FSortEntsTable = std::move(Table);
}

// --- Header and view -----------------------------------------------------------------------------

void TcdDXFConverter::SetHeaderDefaults() {
  // These values hold until something else sets them. The UCS origin and axes are those of the
  // world system, so GetUCSMatrix gives the identity for them.
  FHeader.DIMALT = false;
  FHeader.DIMALTF = 1.0;
  FHeader.DIMASZ = 2.5;
  FHeader.DIMLFAC = 1.0;
  FHeader.DIMSCALE = 1.0;
  FHeader.LTSCALE = 1.0;
  FHeader.MEASUREMENT = false;
  FHeader.PDMODE = 0;
  FHeader.PDSIZE = 0.0;
  FHeader.TILEMODE = 1;
  FHeader.UCSORG = {0, 0, 0};
  FHeader.UCSXDIR = {1, 0, 0};
  FHeader.UCSYDIR = {0, 1, 0};
}

// The name must match exactly, "$" and case included. For an unknown name Point stays untouched,
// so a caller can fill in a default beforehand.
bool TcdDXFConverter::HeaderPointByName(const std::string& Name, TCADPoint3D& Point) const {
  if (Name == "$UCSORG") Point = FHeader.UCSORG;
  else if (Name == "$UCSXDIR") Point = FHeader.UCSXDIR;
  else if (Name == "$UCSYDIR") Point = FHeader.UCSYDIR;
  else return false;
  return true;
}

// Not const, like the other view accessors, because ActiveVport may have to add a record first.
TCADPoint3D TcdDXFConverter::ViewDirection() { return ActiveVport()->ViewDirection(); }

void TcdDXFConverter::SetViewDirection(const TCADPoint3D& Value) { ActiveVport()->SetViewDirection(Value); }

Single TcdDXFConverter::ViewTwistAngle() { return ActiveVport()->ViewTwistAngle(); }

// Starts with this drawing's own matrix and puts each parent's in front of it as the walk goes
// outwards. Returns the outermost converter reached, which is this one when there is no parent.
TcdDXFConverter* TcdDXFConverter::CumulativeParentMatrix(TCADMatrix4x3& Matrix) const {
  Matrix = FParentMatrix;
  const TcdDXFConverter* C = this;
  // References cannot form a cycle (loading refuses one), but the walk is
  // bounded all the same.
  for (Integer Steps = 0; C->FParentConverter && Steps < 64; ++Steps) {
    C = C->FParentConverter;
    Matrix = MultiplyAffine(C->FParentMatrix, Matrix);
  }
  return const_cast<TcdDXFConverter*>(C);
}

void TcdDXFConverter::PrepareViewAndLayouts() {
  TcdDXFVport* V = ActiveVport();
  FViewMatrix = ViewDirectionMatrix(V->ViewDirection(), V->ViewTwistAngle());
  // The layouts are finished before their boxes are asked for below, since the boxes decide which
  // of them are dropped.
  for (const auto& Layout : FLayouts) Layout->FinishLoading(this);
  TCADBox3D B;
  InitEmptyBox(B);
  if (TcdDXFLayout* L = LayoutAt(1)) L->GetEntityBox(B);
  DropEmptyPaperLayouts(LayoutAt(1) && IsEmptyBox(B));
}

TCADMatrix4x3 TcdDXFConverter::GetUCSMatrix(const TcdDXFLayout* Layout) {
  TCADPoint3D O{0, 0, 0}, X{1, 0, 0}, Y{0, 1, 0};
  // Null counts as the model. Any other layout skips this block and keeps the world axes set
  // above, which give the identity.
  if (!Layout || Layout == LayoutAt(0)) {
    TcdDXFVport* V = ActiveVport();
    if (V->UCSPerViewport) {
      O = V->UCSOrigin;
      X = V->UCSXAxis;
      Y = V->UCSYAxis;
    } else {
      HeaderPointByName("$UCSORG", O);
      HeaderPointByName("$UCSXDIR", X);
      HeaderPointByName("$UCSYDIR", Y);
    }
  }
  // Z is derived as X cross Y, so the axes are right-handed. Nothing is normalised here: X and Y
  // are used at the length and angle they come with.
  const TCADPoint3D Z = CrossProduct3D(X, Y);
  auto Dot = [](const TCADPoint3D& A, const TCADPoint3D& B) { return A.x * B.x + A.y * B.y + A.z * B.z; };
  TCADMatrix4x3 M;
  const TCADPoint3D Rows[3] = {X, Y, Z};
  for (int I = 0; I < 3; ++I) {
    M.M[I][0] = Rows[I].x;
    M.M[I][1] = Rows[I].y;
    M.M[I][2] = Rows[I].z;
  }
  // The last row moves the UCS origin to zero, measured along the axes. With origin (10, 5, 0) and
  // the default axes it holds (-10, -5, 0).
  M.M[3][0] = -Dot(O, X);
  M.M[3][1] = -Dot(O, Y);
  M.M[3][2] = -Dot(O, Z);
  return M;
}

// --- Drawing order and visits ---------------------------------------------------------------------

void TcdDXFConverter::ApplyDrawOrder() {
  // Reorders the children of the current layout's block in place; other layouts keep their order.
  // If a sort table is present it alone decides, and elevation is not looked at.
  TcdDXFBlock* Block = CurrentBlock();
  if (!Block) return;
  auto& Items = Block->Children();
  const size_t N = Items.size();
  if (N <= 1) return;
  if (FSortEntsTable) {
    // One stable sort on a key: a listed entity's sort handle (its last
    // entry winning), else its own handle; on equal keys the entity already
    // there comes first, then the moved ones in table order. No handle is
    // changed, and an entity listed twice keeps one place.
    const auto& Sort = FSortEntsTable->SortHandles();
    const auto& Ents = FSortEntsTable->EntityHandles();
    // The two lists are read as pairs, so a surplus at the end of the longer one is ignored.
    const size_t Count = std::min(Sort.size(), Ents.size());
    std::unordered_map<Integer, size_t> LastEntry;
    LastEntry.reserve(Count);
    for (size_t I = 0; I < Count; ++I)
      if (Ents[I] != 0) LastEntry[Ents[I]] = I;
    struct TKey {
      Int64 Key;
      Int64 Entry;  // -1: not moved; else the table entry
      size_t Position;
    };
    std::vector<TKey> Keys(N);
    for (size_t I = 0; I < N; ++I) {
      const Integer H = Items[I]->GetEntityHandle();
      const auto It = LastEntry.find(H);
      // An entity sorted under its own handle counts as not moved, which puts it ahead of moved
      // entities with the same key.
      if (It == LastEntry.end() || Sort[It->second] == H)
        Keys[I] = {H, -1, I};
      else
        Keys[I] = {Sort[It->second], static_cast<Int64>(It->second), I};
    }
    std::vector<size_t> Order(N);
    for (size_t I = 0; I < N; ++I) Order[I] = I;
    std::sort(Order.begin(), Order.end(), [&Keys](size_t A, size_t B) {
      const TKey& KA = Keys[A];
      const TKey& KB = Keys[B];
      if (KA.Key != KB.Key) return KA.Key < KB.Key;
      if (KA.Entry != KB.Entry) return KA.Entry < KB.Entry;
      // Positions are unique, so no two entities compare equal and plain std::sort gives the same
      // order as a stable one.
      return KA.Position < KB.Position;
    });
    std::vector<std::unique_ptr<TcdDXFEntity>> Sorted(N);
    // Order holds each index once, so each pointer is moved exactly once and none is lost or left
    // null.
    for (size_t I = 0; I < N; ++I) Sorted[I] = std::move(Items[Order[I]]);
    Items = std::move(Sorted);
    return;
  }
  // By elevation (the middle of the box in z), lower first, stable; a box
  // without a finite middle counts as 0.
  std::vector<Double> Mid(N);
  for (size_t I = 0; I < N; ++I) {
    TCADBox3D B;
    Items[I]->GetEntityBox(B);
    const Double Z = (B.z1 + B.z2) / 2;
    Mid[I] = std::isfinite(Z) ? Z : 0.0;
  }
  bool Differs = false;
  // The tolerance only decides whether sorting is worth doing: a flat drawing keeps its order
  // despite rounding noise. Once one entity differs by more than 1e-6, the sort below compares the
  // exact values.
  for (size_t I = 1; I < N && !Differs; ++I) Differs = std::fabs(Mid[I] - Mid[0]) > 1e-6;
  if (!Differs) return;
  std::vector<size_t> Order(N);
  for (size_t I = 0; I < N; ++I) Order[I] = I;
  // Stable, so entities at the same elevation keep the order they had.
  std::stable_sort(Order.begin(), Order.end(), [&Mid](size_t A, size_t B) { return Mid[A] < Mid[B]; });
  std::vector<std::unique_ptr<TcdDXFEntity>> Sorted(N);
  for (size_t I = 0; I < N; ++I) Sorted[I] = std::move(Items[Order[I]]);
  Items = std::move(Sorted);
}

void TcdDXFConverter::IterateEntities(TCADDrawParams* Params, const TcdSimpleCallback& OnSimple,
                                      const TcdCompositeCallback& OnComposite) {
  // The pointer stays in FDrawParams after the call returns, and null is accepted.
  FDrawParams = Params;
  if (Params) {
    // Clears what an earlier pass may have left in the parameters, so top-level entities start
    // outside any insert and with the colour of their layer.
    Params->Insert = nullptr;
    Params->ColorCode = CADColorByLayer;
    Params->ScaleX = Params->ScaleY = 0;
  }
  if (TcdDXFBlock* B = CurrentBlock()) B->IterateChildrenForDrawing(this, OnSimple, OnComposite);
}

// --- Text, colour, precision ----------------------------------------------------------------------

void TcdDXFConverter::CountCodePageLetters(const std::string& Text) {
  // Adds up evidence on which kind of page the text uses. The bytes B0 to BF and E0 to EF count
  // for neither side. The totals run on over several texts until ClearDrawing sets them to zero.
  for (char C : Text) {
    const auto B = static_cast<Byte>(C);
    if ((B >= 0xC0 && B <= 0xDF) || B >= 0xF0)
      ++FAnsiLetterCount;
    else if (B >= 0x80 && B <= 0xAF)
      ++FOemLetterCount;
  }
}

namespace {

Integer HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The value of a "\U+XXXX" escape at I, or -1.
Integer EscapeAt(const std::string& S, size_t I) {
  // The length is tested before any character is read, so an index past the end is allowed;
  // TextToUtf8 uses this when it looks for a second escape. "\U+00E9" gives 233.
  if (I + 7 > S.size() || S[I] != '\\' || (S[I + 1] != 'U' && S[I + 1] != 'u') || S[I + 2] != '+') return -1;
  Integer V = 0;
  for (size_t K = 3; K < 7; ++K) {
    const Integer D = HexDigit(S[I + K]);
    if (D < 0) return -1;
    V = V * 16 + D;
  }
  return V;
}

void AppendEscape(std::string& Out, Integer V) {
  static const char Digits[] = "0123456789ABCDEF";
  Out += "\\U+";
  // Writes exactly four digits from the top down, so V must fit in 16 bits; 0xE9 becomes
  // "\U+00E9". Larger code points are split into two values by the caller.
  for (int Shift = 12; Shift >= 0; Shift -= 4) Out += Digits[(V >> Shift) & 15];
}

}  // namespace

std::string TcdDXFConverter::TextToUtf8(const std::string& Text) const {
  // The bytes are converted first and the escapes replaced afterwards; the other way round, the
  // UTF-8 bytes of a replaced escape would be converted a second time.
  const std::string Utf8 = CodePageToUtf8(Text, CodePage());
  std::string Out;
  Out.reserve(Utf8.size());
  for (size_t I = 0; I < Utf8.size();) {
    const Integer V = EscapeAt(Utf8, I);
    // Two escapes can form one character beyond U+FFFF: for D83D and DE00, 10000 + (3D << 10) +
    // 200 gives U+1F600. Both escapes are consumed, 7 characters each.
    if (V >= 0xD800 && V <= 0xDBFF) {
      const Integer Low = EscapeAt(Utf8, I + 7);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        AppendUtf8(Out, static_cast<char32_t>(0x10000 + ((V - 0xD800) << 10) + (Low - 0xDC00)));
        I += 14;
        continue;
      }
    } else if (V >= 0 && !(V >= 0xDC00 && V <= 0xDFFF)) {
      AppendUtf8(Out, static_cast<char32_t>(V));
      I += 7;
      continue;
    }
    // Also reached by half of a surrogate pair standing alone: its backslash is copied, the rest
    // follows as plain text, and the escape stays readable instead of becoming invalid UTF-8.
    Out += Utf8[I++];
  }
  return Out;
}

std::string TcdDXFConverter::Utf8ToDrawingText(const std::string& Text) const {
  const Integer Page = CodePage();
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    const size_t Start = I;
    char32_t C = 0;
    if (!DecodeUtf8(Text, I, C) || I == Start) {
      Out += Text[Start];
      I = Start + 1;
      continue;
    }
    if (C < 0x80) {
      Out += static_cast<char>(C);
      continue;
    }
    const std::string Bytes = Utf8ToCodePage(Text.substr(Start, I - Start), Page);
    // Converting back proves that the page really holds the character. A "?" or a similar-looking
    // substitute fails the test and the character is written as an escape, so TextToUtf8 can
    // restore it.
    if (!Bytes.empty() && Bytes != "?" && CodePageToUtf8(Bytes, Page) == Text.substr(Start, I - Start)) {
      Out += Bytes;
    } else if (C > 0xFFFF) {
      // Splits the character into a surrogate pair, the reverse of TextToUtf8: U+1F600 less 10000
      // is F600, whose upper bits 3D give D83D and whose lower ten bits 200 give DE00.
      AppendEscape(Out, static_cast<Integer>(0xD800 + ((C - 0x10000) >> 10)));
      AppendEscape(Out, static_cast<Integer>(0xDC00 + ((C - 0x10000) & 0x3FF)));
    } else {
      AppendEscape(Out, static_cast<Integer>(C));
    }
  }
  return Out;
}

Integer TcdDXFConverter::ColorFromIndex(Integer Index) {
  // Negative values pass through unchanged. The tests that follow leave only 1 to 255 without 7
  // for the palette, so the lookup stays within those bounds.
  if (Index < 0) return Index;
  if (Index == 0) return CADColorByBlock;
  if (Index == 7) return CADColorForeground;
  if (Index >= 256) return CADColorByLayer;
  return static_cast<Integer>(CADColorPalette[static_cast<size_t>(Index)]);
}

void TcdDXFConverter::RefinishCurves(Byte Use) {
  auto Refinish = [this, Use](TcdDXFGroup* Group) {
    if (!Group) return;
    // Goes by index and reads the size afresh each time, because finishing an entity may add
    // children and make iterators invalid.
    for (size_t I = 0; I < Group->Children().size(); ++I) {
      TcdDXFEntity* E = Group->Children()[I].get();
      // Use is a bit mask: only entities whose flattening depends on the changed setting are
      // finished again.
      if (E->FlatteningUse() & Use) E->FinishLoading(this);
      if (auto* X = dynamic_cast<TcdDXFXref*>(E); X && X->Picture() && X->Picture()->Converter()) {
        // An external drawing has its own settings, so the new value is handed to its converter.
        // That setter refinishes its own curves and so reaches drawings nested deeper; it returns
        // at once if the value is the same.
        TcdDXFConverter* C = X->Picture()->Converter();
        if (Use & CADUsesCircleParts) C->SetNumberOfCircleParts(FCircleParts);
        if (Use & CADUsesSplineParts) C->SetNumberOfSplineParts(FSplineParts);
      }
    }
  };
  TcdDXFBlock* Current = CurrentBlock();
  Refinish(Current);
  // By index: finishing may add shared blocks (arrowheads) to the section.
  for (size_t I = 0; I < FBlocks->Children().size(); ++I) {
    TcdDXFEntity* Child = FBlocks->Children()[I].get();
    // The current block may also be a child of the blocks section; skipping it here avoids
    // finishing it twice.
    if (Child != Current) Refinish(dynamic_cast<TcdDXFBlock*>(Child));
  }
}

namespace {

Integer BoundParts(Integer Value, Integer Default) {
  // One part or fewer cannot form a curve, so such values, negative ones included, select the
  // default; large ones are capped at CADMaxCurveParts.
  if (Value <= 1) return Default;
  return std::min(Value, CADMaxCurveParts);
}

}  // namespace

void TcdDXFConverter::SetNumberOfCircleParts(Integer Value) {
  Value = BoundParts(Value, CADCircleSegments);
  if (Value == FCircleParts) return;
  // Stored before the curves are finished again, since RefinishCurves passes this member on to
  // external drawings.
  FCircleParts = Value;
  RefinishCurves(CADUsesCircleParts);
}

void TcdDXFConverter::SetNumberOfSplineParts(Integer Value) {
  Value = BoundParts(Value, CADSplineSegments);
  if (Value == FSplineParts) return;
  FSplineParts = Value;
  RefinishCurves(CADUsesSplineParts);
}

void TcdDXFConverter::AddExternalConverter(TcdDXFConverter* Value) {
  // Null and the converter itself are refused, and the search below keeps a converter from being
  // listed twice.
  if (!Value || Value == this) return;
  if (std::find(FExternalConverters.begin(), FExternalConverters.end(), Value) == FExternalConverters.end())
    FExternalConverters.push_back(Value);
}

std::shared_ptr<TcdCADPicture> TcdXrefLibrary::Find(const std::string& FullPath) const {
  // Paths are compared exactly, case included. The entry holds a weak pointer, so the result is
  // null when the picture has already been freed.
  for (const auto& [Path, Picture] : FPictures)
    if (Path == FullPath) return Picture.lock();
  return nullptr;
}

// Stores only a weak pointer: the list does not keep a picture alive, and the caller must hold on
// to its own reference. A path already listed gets the new picture in its old entry.
void TcdXrefLibrary::Keep(const std::string& FullPath, const std::shared_ptr<TcdCADPicture>& Picture) {
  // Entries of pictures no reference holds any more make room first.
  std::erase_if(FPictures, [](const auto& Entry) { return Entry.second.expired(); });
  for (auto& [Path, Held] : FPictures)
    if (Path == FullPath) {
      Held = Picture;
      return;
    }
  FPictures.emplace_back(FullPath, Picture);
}

const std::shared_ptr<TcdXrefLibrary>& TcdDXFConverter::XrefLibrary() {
  // Created on the first request; those who copy the returned pointer then share the same list.
  if (!FXrefLibrary) FXrefLibrary = std::make_shared<TcdXrefLibrary>();
  return FXrefLibrary;
}

void TcdDXFConverter::BeginDrawBound(Int64 Limit) {
  // Zero and negative limits are both stored as 0. The counter and the cut flag start afresh too,
  // so an earlier pass does not count against the new limit.
  FDrawLimit = Limit > 0 ? Limit : 0;
  FDrawnCount = 0;
  FDrawCut = false;
}

std::string TcdDXFConverter::XrefFolder() const {
  // The last entry of the chain gives the folder; without a file the result is empty.
  return FFileChain.empty() ? std::string() : ExtractFilePath(FFileChain.back());
}

WideString TcdDXFConverter::SingleByteToWide(Integer CodePage, const std::string& Text) const {
  if (FTextDecoder) {
    WideString W = FTextDecoder->SingleByteToWide(CodePage, Text);
    // An empty result for text that is not empty means the decoder could not handle it, and the
    // general conversion takes over. Only empty text may give an empty result.
    if (!W.empty() || Text.empty()) return W;
  }
  return CodePageToWide(Text, CodePage);
}

void TcdDXFConverter::NoteMissingFonts() {
  if (!FSHXFonts) return;
  if (FSHXFonts->MissingFonts().empty() && FSHXFonts->FailedFonts().empty()) return;
  // A font is worth a note only where a text shows in it: the file names
  // and found paths of the styles texts use. A failed file no style names
  // was asked for by a text itself.
  std::vector<std::string> UsedNames, StylePaths, UsedPaths;
  auto FileNameOf = [](const std::string& Name) {
    const std::string File = ExtractFileName(Name);
    // Brings names to one form for comparison: the folder is dropped and a name without an
    // extension gets ".shx", so "txt" and "txt.shx" match.
    return ExtractFileExt(File).empty() ? File + ".shx" : File;
  };
  auto AddName = [&](const std::string& Name) {
    if (Name.empty()) return;
    UsedNames.push_back(FileNameOf(Name));
    // A style's font may have been replaced, and then the replacement may be the one missing. With
    // the entry "romans=txt", a style using "romans" adds both "romans.shx" and "txt.shx".
    for (const std::string& Entry : FSHXFonts->Substitutions()) {
      const size_t Equals = Entry.find('=');
      if (Equals != std::string::npos && SameText(FileNameOf(Entry.substr(0, Equals)), FileNameOf(Name)))
        UsedNames.push_back(FileNameOf(Entry.substr(Equals + 1)));
    }
  };
  for (const auto& Entry : FSHXFonts->Styles()) {
    // StylePaths takes in each style of the font list, used or not; it serves below to recognise a
    // failed file that no style names.
    StylePaths.push_back(Entry.Object->FontPath);
    StylePaths.push_back(Entry.Object->BigFontPath);
  }
  if (FStyles) {
    for (Integer I = 0; I < FStyles->CountChildEntities(); ++I) {
      const auto* Style = dynamic_cast<const TcdDXFStyle*>(FStyles->ChildEntityAt(I));
      // Styles no text uses are passed over, so their missing fonts do not lead to a note.
      if (!Style || !Style->UsedByText) continue;
      AddName(Style->FontFile);
      AddName(Style->BigFontFile);
      for (const auto& Entry : FSHXFonts->Styles()) {
        if (!SameText(Entry.Object->StyleName, Style->Name())) continue;
        UsedPaths.push_back(Entry.Object->FontPath);
        UsedPaths.push_back(Entry.Object->BigFontPath);
      }
    }
  }
  auto Contains = [](const std::vector<std::string>& List, const std::string& Name) {
    return std::any_of(List.begin(), List.end(), [&](const std::string& S) { return !S.empty() && SameText(S, Name); });
  };
  for (const auto* List : {&FSHXFonts->MissingFonts(), &FSHXFonts->FailedFonts()}) {
    const bool Missing = List == &FSHXFonts->MissingFonts();
    for (const std::string& Font : *List) {
      // Reading can end more than once for the same drawing; a font already noted is skipped so
      // that its count does not rise again. ClearDrawing empties this list along with the notes.
      if (std::find(FNotedFonts.begin(), FNotedFonts.end(), Font) != FNotedFonts.end()) continue;
      // Missing fonts are matched by file name, as no path was found for them, while failed ones
      // are matched by path.
      const bool Used = Missing ? Contains(UsedNames, Font)
                                : Contains(UsedPaths, Font) || !Contains(StylePaths, Font);
      if (!Used) continue;
      FNotedFonts.push_back(Font);
      // All fonts share one kind, so the note names the first font and counts the others.
      FLoadNotes.Add(CADNoteMissingFont, -1, Font);
    }
  }
}
