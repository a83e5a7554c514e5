#pragma once
// The DXF text reader: reads a drawing in its text form (in memory) into the
// drawing database. One pass over the bytes: a group is a code line and a
// value line; one handler object per DXF object collects its groups into
// typed slots and applies them to a model entity; objects that own following
// objects (sections, tables, blocks, polylines) read those as children.
//
// LoadDxfFile / LoadDxfText do a whole load: clearing, reading, and the
// model's finishing (view and layouts). Errors raise EReadError naming the
// file (or "DXF read error on line N: value\r\nmessage" from ReadAll).
#include "cad/io/DXFLoad.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Types.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TdxfEntity;
class TStream;
class TcdDXFDimension;

// Depth of objects inside objects a file may nest (real files use 4).
inline constexpr Integer DxfMaxNesting = 64;

// Load notes of the reader (TcdDXFConverter::LoadNotes).
inline constexpr const char* DxfNoteTruncated = "file ends before its EOF group";
inline constexpr const char* DxfNoteStopped = "load stopped before the end";
inline constexpr const char* DxfNoteUnknownObject = "objects not read";
inline constexpr const char* DxfNoteBadOleData = "OLE frames with damaged data";
inline constexpr const char* DxfNoteCutObject = "objects cut short, left out";
inline constexpr const char* DxfNoteNonFiniteCoordinate = "entities with coordinates that are not numbers, left out";
// A value that does not fit its group (a word or nothing where a number
// belongs) while the groups about it pair as they should: a bad value of
// that group, not a stray line. The group is ignored and the object keeps
// its default there (an empty extrusion is the default one); a coordinate
// that is no number leaves its entity out (DxfNoteNonFiniteCoordinate). A
// name where a handle belongs ("340" and a style's name) is no link the
// reader follows: ignored without a note.
inline constexpr const char* DxfNoteBadValue = "values that do not fit their group, ignored (defaults taken)";
// A number written with a decimal comma ("100,25"): read up to the comma
// (100), as the other readers read it, and noted.
inline constexpr const char* DxfNoteDecimalComma = "numbers written with a decimal comma, read up to the comma";
// A line where a group code belongs that is no number (a writer's leftover
// between the groups), a run of such lines, a "0" line whose value names no
// object, and a number line right before an object's start (it takes the
// start's "0" line for its value) put the groups after them out of step.
// The fewest lines after which the groups pair again up to the start of an
// object are skipped, each counted at its own line. Between two objects
// nothing is lost; the object the lines stand in is left out as one cut
// short: a lost line breaks the pairs the same way. A word of the
// structure (EOF, ENDSEC, SECTION) where the groups after it cannot follow
// it, and a name whose groups do not begin as an object's, are such lines
// too: they end nothing. Where two readings pair but give a group different
// values, or an entity is given a second handle, its object is left out.
inline constexpr const char* DxfNoteStrayLine = "stray lines among the groups skipped";
// Groups outside any section, a section's second end, a section that runs
// into the next SECTION: skipped to the next section, counted per place.
// Among the entities, the end of a table, a block or a sequence where none
// is open, a block's start inside a block, and a vertex that no polyline
// takes: only the word is skipped; a table there keeps only its records.
// A layout holds no blocks: a BLOCK among its entities (and the ENDBLK that
// closes it) is skipped, the entities after it are the layout's; a pair of
// them counts once. A polyline's vertices (an insert's attributes) that end
// without SEQEND end at the first object of another kind, read as itself.
// A section, table, block or sequence that the drawing's EOF ends lacks its
// end. Each such word, and each missing end, is a place of its own.
inline constexpr const char* DxfNoteDamagedStructure = "damaged file structure skipped";
// An INSERT whose group 66 announces attributes, or a POLYLINE, after which
// none comes and no SEQEND (the next object is another entity, or the
// section ends): a writer's slip, not nesting. What follows is read as
// itself; counted at the line of the insert or polyline.
inline constexpr const char* DxfNoteMissingFollowers = "attributes or vertices announced but missing";

// Whether a load note of DxfNoteUnknownObject names an object that draws
// nothing (dictionaries, classes, application names, the style objects of
// later releases): a user looking at the picture misses nothing there.
bool DxfNoteNamesNonDrawingObject(const std::string& Kind);

class TdxfReader {
public:
  explicit TdxfReader(TcdDXFConverter* Converter);
  ~TdxfReader();
  TdxfReader(const TdxfReader&) = delete;
  TdxfReader& operator=(const TdxfReader&) = delete;

  // Reads the source memory kept with the converter (KeepSourceCopy) into
  // it, through the load lent to the converter or one of its own.
  // Raises EReadError "DXF read error on line %d: %s\r\n%s" on errors of the
  // framework's exception class, and when no SECTION was read at all.
  void ReadAll();

  // The current group.
  void ReadGroup();
  // Whether the current group is the last one read again with its own
  // value (the one taken was a stray line): it replaces that one.
  bool ReadAgain() const { return FReadAgain; }
  Integer IntValue() const;
  Double FloatValue() const;
  // Whether the value is a number no double holds: an infinity, a NaN, or
  // beyond the range ("1e400"); FloatValue reads it as 0.
  bool NonFiniteValue() const;
  Integer HandleValue() const;
  std::string_view ValueView() const { return FValue; }
  std::string Value() const { return std::string(FValue); }
  // The value as a drawing text (DrawingText).
  std::string TextValue() { return DrawingText(std::string(FValue)); }
  // Bytes of the file as a drawing text: UTF-8 converted to the drawing's
  // page where the file's texts are UTF-8; else the bytes as they stand.
  // The texts are UTF-8 in files of AC1021 and later, and in a drawing that
  // names no code page (none the reader knows) whose bytes are all UTF-8:
  // the writers of today write their own encoding there. That is decided
  // for the whole file, once, at its first text past ASCII.
  std::string DrawingText(std::string Bytes);

  TcdDXFConverter* Converter() const { return FConverter; }
  // The load of the read in progress (nullptr outside ReadAll).
  TcdDXFLoad* Load() const { return FLoad; }
  Integer LineNumber() const { return FLineNumber; }
  Integer Code() const { return FCode; }
  const std::string& Comment() const { return FComment; }
  void SetComment(std::string_view Value) { FComment = std::string(Value); }
  bool ActiveVPortPending = true;
  // Whether the file's texts are UTF-8 by its version ($ACADVER AC1021 and
  // later).
  bool Utf8Texts = false;
  Integer Depth = 0;
  Integer SectionsRead = 0;
  std::vector<TcdDXFEntity*>& ProxyList() { return FProxyList; }
  // Offsets in the file of the current group and of the next one.
  Int64 GroupOffset() const { return FGroupOffset; }
  Int64 CursorOffset() const { return FWindowOffset + (FCursor - FStart); }
  // The bytes of the source after the cursor.
  Int64 BytesLeft() const { return std::max<Int64>(FSourceBytes - CursorOffset(), 0); }
  // Reads the text from Stream in pieces instead of the converter's source
  // memory: nothing of the file is kept once it is read. Stream's size is
  // the progress total. PieceSize: the bytes read at once (at least 1).
  void SetPieceSource(TStream* Stream, size_t PieceSize = size_t(1) << 20) {
    FPieceSource = Stream;
    FPieceSize = std::max<size_t>(PieceSize, 1);
  }
  // Entity by handle in the current layout (an index built on first use).
  TcdDXFEntity* EntityByHandle(Integer Handle);
  // The converter's layer of a name (LayerByName: made when missing).
  TcdDXFLayer* LayerNamed(const std::string& Name);
  // Folded name of the block record of a handle (indexed the same way).
  std::string BlockRecordName(Integer Handle);
  // Layers whose line type is resolved once the tables are read.
  std::vector<std::pair<TcdDXFLayer*, std::string>> PendingLayerLineTypes;
  void ResolveLayerLineTypes();
  // Keeps a refused group with children in the section list: nothing the
  // drawing may refer to is freed during a read.
  void Park(std::unique_ptr<TcdDXFEntity>& Model) noexcept;
  // Layers read from LAYER records (not made for entities by name).
  std::unordered_set<const TcdDXFLayer*> RecordLayers;
  // Counts an object the reader does not take, by name, in the load notes.
  void NoteUnread(std::string_view Name);
  // Counts a damaged place of the file's structure at Line, once for a
  // stretch of damage: the stretch ends where a section begins at the top.
  void NoteDamagedStructure(Integer Line);
  void SectionBegins() { FDamageOpen = false; }
  // Counts a word that is skipped alone at Line: a place of its own.
  void NoteDamagedWord(Integer Line) {
    NoteDamagedStructure(Line);
    FDamageOpen = false;
  }
  // Skips groups to the next "0 SECTION" or "0 EOF" (or the end); the
  // current group is the first one skipped.
  void SkipToSection();
  // Whether the text is read to its end (the current group is the one the
  // end gives).
  bool SourceEnded() { return AtEnd(); }
  // Whether the text ended before its EOF group (cut short), or the load
  // was stopped: what is open there is noted as such, not as damage.
  bool TextCut() { return AtEnd() && (!FSawEof || FStopped); }
  // Whether the current group is the drawing's end: its EOF group, or the
  // end of a text that had one.
  bool AtDrawingEnd();
  // The line a missing end is counted at: the current group's, or at the
  // drawing's end the line of its EOF group.
  Integer EndPlaceLine() { return FSawEof && AtEnd() ? FEofLine : FLineNumber; }
  // Notes a damaged OLE frame.
  void NoteBadOle() { FConverter->LoadNotes().Add(DxfNoteBadOleData, FLineNumber); }
  // Whether the groups of the object being read were cut short: the file
  // ended without its EOF group, or a code line was no number. Cleared when
  // an object's groups begin.
  bool ObjectCut() const { return FObjectCut; }
  // Whether a coordinate of the object being read was no number.
  bool BadCoordinate() const { return FBadCoordinate; }
  void BeginObjectGroups() {
    FObjectCut = FNextObjectCut;
    FNextObjectCut = false;
    FBadCoordinate = false;
  }
  // Entities whose finishing reads nothing but their own values and what
  // the tables and header hold (lines, polylines, circles, arcs, ellipses
  // drawn continuous, with their layer) wait in a batch and are finished
  // on the workers, each on its own: the same results as one by one.
  static bool FinishesIndependently(TcdDXFEntity& Entity);
  // Finishes Entity now, or adds it to the batch (finishing the batch once
  // it is full).
  void FinishOrDefer(TcdDXFEntity* Entity);
  // Finishes the batch; Workers 0: the machine's workers.
  void FinishDeferred(unsigned Workers = 0);

private:
  TcdDXFConverter* FConverter;
  TcdDXFLoad* FLoad = nullptr;
  std::unique_ptr<TdxfEntity> FRoot;
  std::vector<TcdDXFEntity*> FProxyList;
  Integer FLineNumber = 0;
  Integer FCode = 0;
  std::string FComment;
  std::string_view FValue;
  // The window of the text in memory: the whole text, or the piece of the
  // stream read last (FWindowOffset: its offset in the file).
  const Byte* FStart = nullptr;
  const Byte* FCursor = nullptr;
  const Byte* FEnd = nullptr;
  Int64 FWindowOffset = 0;
  Int64 FGroupOffset = 0;
  Int64 FSourceBytes = 0;
  TStream* FPieceSource = nullptr;
  size_t FPieceSize = size_t(1) << 20;
  bool FSourceDone = true;
  // Where the text began in the piece source.
  Int64 FPieceStart = 0;
  // Whether every byte of the source past ASCII is UTF-8: -1 until asked.
  int FSourceUtf8 = -1;
  bool SourceIsUtf8();
  std::unique_ptr<Byte[]> FWindow;
  size_t FWindowCapacity = 0;
  // Reads the next piece, keeping the bytes from Keep on (and the current
  // value, where the window holds it); answers where Keep's byte now is
  // (FCursor and the value move with it).
  const Byte* ReadPiece(const Byte* Keep);
  // Whether the text ends at FCursor (reads the next piece when the
  // window is used up, keeping the current value).
  bool AtEnd();
  // The line at the cursor; the cursor moves past it and its end. Nearly
  // every line ends inside the window: bytes above '\r' end none, so one
  // look passes over each. A line that runs to the window's end goes on in
  // ReadLineOn (Scanned: its bytes looked at).
  std::string_view ReadLine() {
    const Byte* P = FCursor;
    for (;;) {
      while (P < FEnd && *P > '\r') ++P;
      if (P == FEnd || *P == '\n' || *P == '\r') break;
      ++P;
    }
    if (P == FEnd || (*P == '\r' && P + 1 == FEnd)) return ReadLineOn(static_cast<size_t>(P - FCursor));
    const std::string_view Line(reinterpret_cast<const char*>(FCursor), static_cast<size_t>(P - FCursor));
    if (*P == '\r') ++P;
    if (*P == '\n') ++P;
    FCursor = P;
    ++FLineNumber;
    return Line;
  }
  [[gnu::noinline]] std::string_view ReadLineOn(size_t Scanned);
  // The offset in the file of the current value.
  Int64 ValueOffset() const;
  // Skips the stray lines from line FirstLine on, whose next line is at
  // offset After: the fewest lines (from FirstLine, a few at most) after
  // which the lines pair as group codes and values up to a "0" group that
  // names an object (bounded). Notes each at its line (the first at
  // FirstNamed), marks the object cut where the run stands inside it, and
  // leaves the cursor after the run; false (the cursor where it was) where
  // no such run is found.
  bool SkipStrayLines(Integer FirstLine, Int64 After, Integer FirstNamed);
  // The Count lines from the cursor, each with text after it (false where
  // the text ends before); the cursor stays, the views hold until the next
  // read.
  bool PeekLines(size_t Count, std::string_view* Lines);
  // Whether the line at the cursor names an object, and text follows it.
  bool NextLineNamesAnObject();
  // Whether it names a section or a table.
  bool NextLineNamesStructure();
  // Whether it names an object the reader knows (or passes over).
  bool NextLineNamesAKnownObject();
  // Whether the name at the cursor can take the group after it: none after
  // EOF, ENDSEC or ENDTAB, a name after SECTION.
  bool NextNameTakesItsGroups();
  // Whether the line at the cursor can be the value of a group of Code (a
  // "0" not: an object's start), and text follows it.
  bool NextLineFits(Integer Code);
  // Whether the groups after the name at the cursor begin an object of
  // their own: a handle or a layer among them before the next object's
  // start, or none at all; for a name that takes no groups (EOF, ENDSEC,
  // ENDTAB) none, for SECTION its name first.
  bool GroupsAfterNameStartAnObject();
  // Whether the current value is a word that takes no groups (EOF, an end
  // of a section or table) or only its name (SECTION) and the groups after
  // it are others, up to an object that is no end.
  bool WordBeforeGroupsOutOfStep();
  // How many lines (a few at most) stand before a name from the cursor
  // whose groups begin an object: 0 where none does.
  size_t LinesBeforeAnObjectsStart();
  // Notes the current value and the Before lines after it as stray and
  // takes the line after them as the value.
  void SkipLinesBeforeName(size_t Before);
  // Whether the lines from the cursor are a run of names, one of which the
  // groups after the run begin an object of.
  bool NameRunBeforeAnObjectsGroups();
  // Whether the name Skip lines after the cursor, one the reader does not
  // know, is followed by groups that begin an object.
  bool UnknownNameStartsAnObject(size_t Skip);
  // Whether the lines from the cursor, the first Skip of them passed over,
  // pair as group codes and fitting values for a few groups or up to an
  // object's start (or the text's end): whether the groups go on in step.
  bool LinesPairAhead(size_t Skip);
  // Whether the current value "0" is a stray line before the group's value:
  // the next line fits the group, the lines after the "0" do not pair as
  // groups, those after the next line do.
  bool StrayZeroBeforeValue();
  void NoteStrayLine(Integer Line);
  // The look again at a group read (its code line CodeLine) where the lines
  // may be out of step: an object's start, a value 0 or one that may not
  // fit its group. Mends what a stray line put out of step; true where the
  // group is to be read anew.
  bool CheckStep(Integer CodeLine);
  // Whether the current value may not fit its group (a word where a number
  // or a handle belongs, a subclass mark of no word): a cheap first look.
  bool ValueMayNotFit() const;
  // Whether the current value is 0 or may not fit its group: where
  // CheckStep looks at a group of a code other than 0.
  bool ValueZeroOrMayNotFit() const;
  // No look for the pairs again before this offset: a look that failed far
  // on is not repeated for every line it passed over.
  Int64 FNoResyncBefore = 0;
  bool FStopped = false;
  bool FSawEof = false;
  Integer FEofLine = 0;
  bool FEndNoted = false;
  bool FObjectCut = false;
  bool FBadCoordinate = false;
  bool FReadAgain = false;
  // The line of the last value noted as written with a decimal comma (each
  // counted once, however often it is read).
  mutable Integer FCommaLine = 0;

public:
  // Notes a number of the current value written with a decimal comma.
  void NoteDecimalComma() const;

private:
  // A stray line right after an object's name: that object is cut.
  bool FNextObjectCut = false;
  bool FDamageOpen = false;
  size_t FHandleIndexCount = 0;
  const TcdDXFBlock* FHandleIndexBlock = nullptr;
  std::unordered_map<Integer, TcdDXFEntity*> FHandleIndex;
  size_t FRecordIndexCount = 0;
  const TcdDXFTable* FRecordIndexTable = nullptr;
  std::unordered_map<Integer, const TcdDXFEntity*> FRecordIndex;
  std::unordered_set<std::string> FUnreadNames;
  std::vector<TcdDXFEntity*> FDeferred;
  std::unordered_map<std::string, TcdDXFLayer*> FLayerNames;
  const TcdDXFEntity* FLayerNamesTable = nullptr;
  Integer FLayerNamesCount = 0;
  Integer FLayerNamesPage = 0;
};

// Reads a DXF file (path) into the converter with the model's finishing;
// EFOpenError when it cannot be opened, EReadError naming the file on read
// errors. Notes (truncation, unknown objects) go to Converter.LoadNotes().
void LoadDxfFile(TcdDXFConverter& Converter, const std::string& FileName);
// The same for a DXF text in memory; Name stands for the file in messages.
void LoadDxfText(TcdDXFConverter& Converter, std::string_view Text, const std::string& Name = "<memory>");

// The message of a drawing's load that ran out of memory (the drawing read
// so far freed): "Not enough memory to read "NAME" (SIZE bytes) ...".
std::string OutOfMemoryReadingMessage(const std::string& FileName, Int64 Size);

