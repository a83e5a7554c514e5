/*
 * Gives each group of grid settings its own persistent object, which the grid's code reads when it
 * acts or paints. Three macros generate the simple properties: one stores a value, one stores a
 * text, and one stores only a changed value and then calls the class's Changed(). Settings that
 * need more than that have setters written by hand. Classes tied to a grid keep a plain pointer to
 * it, which must stay valid as long as their setters may use it. Bitmaps, fonts and string lists
 * belong to the settings object, and their setters assign into the existing object instead of
 * replacing it.
 */
#pragma once
// The grid control's option objects: nested published properties stored
// with the form (navigation, mouse actions, typing, nodes, column sizes,
// HTML and print settings, bands, background, sorting, control look, drag
// and drop, grouping, filter, floating footer), the hidden-row record and
// the per-cell graphic record.
#include "grid/base/BaseGrid.h"
#include "grid/control/ExtGridTypes.h"
#include "platform/classes/Collection.h"
#include "platform/classes/StringList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/Printers.h"

#include <memory>
#include <string>
#include <vector>

// The header only stores and passes pointers to the grid, so this declaration is enough and the
// grid's own header need not be included here. The macros that follow are undefined again at the
// end, so they cannot clash with names in files that include this one.
class TExtStringGrid;

// Stored fields with plain accessors: most options only keep their value.
#define GRID_FIELD(Type, Name, Init)                        \
public:                                                     \
  Type Name() const { return F##Name; }                     \
  void Set##Name(Type Value) { F##Name = Value; }           \
                                                            \
private:                                                    \
  Type F##Name = Init;
#define GRID_TEXT(Name)                                     \
public:                                                     \
  const std::string& Name() const { return F##Name; }       \
  void Set##Name(const std::string& Value) { F##Name = Value; } \
                                                            \
private:                                                    \
  std::string F##Name;
// A field whose change repaints the grid (through the class's Changed()).
#define GRID_LOOK(Type, Name, Init)                         \
public:                                                     \
  Type Name() const { return F##Name; }                     \
  void Set##Name(Type Value) {                              \
    if (F##Name == Value) return;                           \
    F##Name = Value;                                        \
    Changed();                                              \
  }                                                         \
                                                            \
private:                                                    \
  Type F##Name = Init;

// Keyboard and clipboard behaviour.
class TNavigation : public TPersistent {
  // All these setters only store, so a change takes effect when some other code next reads the
  // value. No setter looks at another field: turning AllowClipboardShortCuts off, for example,
  // leaves AllowClipboardRowGrow as it was.
  SURVEY_CLASS(TNavigation, TPersistent)
  GRID_FIELD(bool, AllowInsertRow, false)
  GRID_FIELD(bool, AllowDeleteRow, false)
  GRID_FIELD(bool, AlwaysEdit, false)
  GRID_FIELD(bool, AdvanceOnEnter, false)
  GRID_FIELD(bool, AdvanceInsert, false)
  GRID_FIELD(bool, AutoGotoWhenSorted, false)
  GRID_FIELD(bool, AutoGotoIncremental, false)
  GRID_FIELD(bool, AutoComboDropSize, false)
  GRID_FIELD(TAdvanceDirection, AdvanceDirection, adLeftRight)
  GRID_FIELD(bool, AllowClipboardShortCuts, false)
  GRID_FIELD(bool, AllowSmartClipboard, false)
  GRID_FIELD(bool, AllowRTFClipboard, false)
  GRID_FIELD(bool, AllowFmtClipboard, false)
  GRID_FIELD(bool, AllowClipboardAlways, false)
  GRID_FIELD(bool, AllowClipboardRowGrow, true)
  GRID_FIELD(bool, AllowClipboardColGrow, true)
  GRID_FIELD(bool, AdvanceAuto, false)
  GRID_FIELD(bool, EditSelectAll, true)
  GRID_FIELD(TInsertPosition, InsertPosition, pInsertBefore)
  GRID_FIELD(bool, CursorWalkEditor, false)
  GRID_FIELD(bool, MoveRowOnSort, false)
  GRID_FIELD(bool, ImproveMaskSel, false)
  GRID_FIELD(bool, CopyHTMLTagsToClipboard, true)
  GRID_FIELD(bool, KeepHorizScroll, false)
  GRID_FIELD(bool, LineFeedOnEnter, false)
  GRID_FIELD(THomeEndAction, HomeEndKey, heFirstLastColumn)
  GRID_FIELD(bool, SkipFixedCells, true)
  GRID_FIELD(bool, TabToNextAtEnd, false)
  GRID_FIELD(TAdvanceDirection, TabAdvanceDirection, adLeftRight)
public:
  // Each field macro leaves the class in a private section, so the access has to be set back to
  // public after the last one. Without that, the constructor and Publish() could not be reached
  // from outside.
  TNavigation() = default;
  void Assign(TPersistent* Source) override;
  // A field macro makes only the storage, the getter and the setter. It does not enter the field
  // in Assign() or Publish(), so whoever adds a field has to consider both by hand; the same holds
  // for the other classes here.
  static void Publish(TPublisher<TNavigation>& P);
};

// Mouse behaviour.
class TMouseActions : public TPersistent {
  // RowSelect and ColSelect are macro fields whose setters store one flag and touch no other, so
  // both can be true at once. Mutual exclusion concerns only the three disjunct modes, which
  // therefore have setters of their own.
  SURVEY_CLASS(TMouseActions, TPersistent)
  GRID_FIELD(bool, AllColumnSize, false)
  GRID_FIELD(bool, AllRowSize, false)
  GRID_FIELD(bool, AllSelect, false)
  GRID_FIELD(bool, CaretPositioning, false)
  GRID_FIELD(bool, CheckAllCheck, false)
  GRID_FIELD(bool, ColSelect, false)
  GRID_FIELD(bool, DirectComboDrop, false)
  GRID_FIELD(bool, DirectDateDrop, false)
  GRID_FIELD(bool, DirectEdit, false)
  GRID_FIELD(TGridFixedCellEdit, FixedRowsEdit, fceNone)
  GRID_FIELD(TGridFixedCellEdit, FixedColsEdit, fceNone)
  GRID_FIELD(bool, MoveRowOnNodeClick, false)
  GRID_FIELD(bool, NoAutoRangeScroll, false)
  GRID_FIELD(bool, NodeAllExpandContract, false)
  GRID_FIELD(bool, PreciseCheckBoxCheck, false)
  GRID_FIELD(bool, RangeSelectAndEdit, false)
  GRID_FIELD(bool, RowSelect, false)
  GRID_FIELD(bool, RowSelectPersistent, false)
  GRID_FIELD(bool, SizeFixedCol, false)
public:
  // The grid is borrowed: the class keeps a raw pointer and declares no destructor, so destroying
  // the settings leaves the grid alone.
  explicit TMouseActions(TExtStringGrid* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  // At design time one disjunct mode set clears the other two.
  bool DisjunctRowSelect() const { return FDisjunctRowSelect; }
  // Code that changes a mode has to go through these setters, because the rule about the other two
  // modes cannot be kept by writing the flag directly.
  void SetDisjunctRowSelect(bool Value);
  bool DisjunctColSelect() const { return FDisjunctColSelect; }
  void SetDisjunctColSelect(bool Value);
  bool DisjunctCellSelect() const { return FDisjunctCellSelect; }
  void SetDisjunctCellSelect(bool Value);
  static void Publish(TPublisher<TMouseActions>& P);

private:
  bool Designing() const;
  TExtStringGrid* FGrid;
  // Three separate flags, so the storage itself would allow several modes at once; only the
  // setters can keep them apart. All start false, which means that no disjunct mode is chosen at
  // first.
  bool FDisjunctRowSelect = false, FDisjunctColSelect = false, FDisjunctCellSelect = false;
};

// Two independent switches for height and width, both off at first. The object has no link to a
// grid, so setting them resizes nothing by itself; the code that handles typing has to read them.
class TSizeWhileTyping : public TPersistent {
  SURVEY_CLASS(TSizeWhileTyping, TPersistent)
  GRID_FIELD(bool, Height, false)
  GRID_FIELD(bool, Width, false)
public:
  TSizeWhileTyping() = default;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TSizeWhileTyping>& P);
};

// The look of expand and contract nodes.
class TCellNode : public TPersistent {
  // NodeType, NodeIndent and ShowTree go through Changed() and so repaint at once. Color,
  // ExpandOne and NodeColor are only stored, and a new node colour shows when the grid is next
  // painted for some other reason. Setting NodeIndent to its present value, say 12 again, returns
  // early and repaints nothing.
  SURVEY_CLASS(TCellNode, TPersistent)
  GRID_FIELD(TColor, Color, clSilver)
  GRID_FIELD(bool, ExpandOne, false)
  GRID_LOOK(TNodeType, NodeType, cnXP)
  GRID_FIELD(TColor, NodeColor, clBlack)
  GRID_LOOK(Integer, NodeIndent, 12)
  GRID_LOOK(bool, ShowTree, true)
public:
  // Both glyph bitmaps have to exist once construction ends, because the glyph setters dereference
  // the pointers without a test.
  explicit TCellNode(TExtStringGrid* AGrid);
  ~TCellNode() override;
  void Assign(TPersistent* Source) override;
  TBitmap* ExpandGlyph() const { return FExpandGlyph.get(); }
  // Assigns into the bitmap already held, so a pointer obtained earlier from ExpandGlyph() stays
  // valid. The setter does not take over Value; the caller still has to look after it.
  void SetExpandGlyph(TBitmap* Value) { FExpandGlyph->Assign(Value); }
  TBitmap* ContractGlyph() const { return FContractGlyph.get(); }
  void SetContractGlyph(TBitmap* Value) { FContractGlyph->Assign(Value); }
  static void Publish(TPublisher<TCellNode>& P);

private:
  // The GRID_LOOK setters call this by name, so a class that uses that macro must have a
  // Changed(). It may be declared after them, since member function bodies are compiled as if the
  // class were already complete.
  void Changed();
  TExtStringGrid* FGrid;
  std::unique_ptr<TBitmap> FExpandGlyph, FContractGlyph;
};

// Column-width persistence and stretching.
class TColumnSize : public TPersistent {
  // Saving is described by several values that do not check each other: setting Save to true does
  // not require Key or Section to be filled, and both start empty. Code that stores the widths has
  // to cope with empty texts.
  SURVEY_CLASS(TColumnSize, TPersistent)
  GRID_FIELD(bool, Save, false)
  GRID_TEXT(Key)
  GRID_TEXT(Section)
  GRID_FIELD(Integer, StretchColumn, -1)
  GRID_FIELD(bool, SynchWithGrid, false)
  GRID_FIELD(TColumnSizeLocation, Location, clRegistry)
public:
  explicit TColumnSize(TExtStringGrid* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  bool Stretch() const { return FStretch; }
  // Stretch is kept apart from StretchColumn: setting the column through its macro setter neither
  // turns stretching on nor off.
  void SetStretch(bool Value);
  static void Publish(TPublisher<TColumnSize>& P);

private:
  TExtStringGrid* FGrid;
  bool FStretch = false;
};

// Settings of an HTML export, kept with the form.
class THTMLSettings : public TPersistent {
  SURVEY_CLASS(THTMLSettings, TPersistent)
  GRID_FIELD(Integer, BorderSize, 1)
  GRID_FIELD(Integer, CellSpacing, 0)
  GRID_FIELD(Integer, CellPadding, 0)
  GRID_FIELD(bool, SaveColor, true)
  GRID_FIELD(bool, SaveFonts, true)
  GRID_TEXT(FooterFile)
  GRID_TEXT(HeaderFile)
  GRID_TEXT(TableStyle)
  GRID_TEXT(PrefixTag)
  GRID_TEXT(SuffixTag)
  GRID_FIELD(Integer, Width, 100)
  GRID_FIELD(bool, XHTML, false)
public:
  THTMLSettings() = default;
  void Assign(TPersistent* Source) override;
  // Hands out the list itself, not a copy, so callers fill and change it in place and nothing is
  // notified. It starts empty, so check its size before indexing by column. Adding widths can move
  // the elements, so do not keep references to single entries across a change.
  std::vector<Integer>& ColWidthList() { return FColWidthList; }
  static void Publish(TPublisher<THTMLSettings>& P);

private:
  std::vector<Integer> FColWidthList;
};

// Settings of a printout, kept with the form.
class TPrintSettings : public TPersistent {
  // The page settings are plain values that do not influence each other when set. Storing 80 in
  // FixedWidth leaves UseFixedWidth false, for instance, so a caller has to set the width and its
  // switch separately. The same goes for FixedHeight and UseFixedHeight.
  SURVEY_CLASS(TPrintSettings, TPersistent)
  GRID_FIELD(Integer, FooterSize, 0)
  GRID_FIELD(Integer, HeaderSize, 0)
  GRID_FIELD(Integer, LeftSize, 0)
  GRID_FIELD(Integer, RightSize, 0)
  GRID_FIELD(Integer, ColumnSpacing, 0)
  GRID_FIELD(Integer, RowSpacing, 0)
  GRID_FIELD(Integer, TitleSpacing, 0)
  GRID_FIELD(TPrintPosition, Time, ppNone)
  GRID_FIELD(TPrintPosition, Date, ppNone)
  GRID_FIELD(TPrintPosition, PageNr, ppNone)
  GRID_FIELD(TPrintPosition, Title, ppNone)
  GRID_TEXT(DateFormat)
  GRID_TEXT(TitleText)
  GRID_FIELD(TPrintBorders, Borders, pbSingle)
  GRID_FIELD(TPenStyle, BorderStyle, psSolid)
  GRID_FIELD(bool, Centered, true)
  GRID_FIELD(bool, RepeatFixedRows, false)
  GRID_FIELD(bool, RepeatFixedCols, false)
  GRID_FIELD(TPrinterOrientation, Orientation, poPortrait)
  GRID_TEXT(PagePrefix)
  GRID_TEXT(PageSuffix)
  GRID_TEXT(PageNumSep)
  GRID_FIELD(Integer, PageNumberOffset, 0)
  GRID_FIELD(Integer, MaxPagesOffset, 0)
  GRID_FIELD(Integer, FixedWidth, 0)
  GRID_FIELD(Integer, FixedHeight, 0)
  GRID_FIELD(bool, UseFixedWidth, false)
  GRID_FIELD(bool, UseFixedHeight, false)
  GRID_FIELD(TFitToPage, FitToPage, fpNever)
  GRID_TEXT(JobName)
  GRID_FIELD(bool, NoAutoSize, false)
  GRID_FIELD(bool, NoAutoSizeRow, false)
  GRID_FIELD(bool, PrintGraphics, false)
  GRID_FIELD(bool, UseDisplayFont, true)
public:
  // Has to create the title list and all four fonts, since the getters hand out these pointers and
  // the setters dereference them without a test.
  explicit TPrintSettings(TExtStringGrid* AGrid);
  ~TPrintSettings() override;
  void Assign(TPersistent* Source) override;
  TStringList* TitleLines() const { return FTitleLines.get(); }
  // Replaces the contents of the owned list, not the list object. The caller keeps Value, and
  // pointers taken from TitleLines() remain valid; the font setters below work in the same way.
  void SetTitleLines(TStringList* Value) { FTitleLines->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFont* FixedFont() const { return FFixedFont.get(); }
  void SetFixedFont(TFont* Value) { FFixedFont->Assign(Value); }
  TFont* HeaderFont() const { return FHeaderFont.get(); }
  void SetHeaderFont(TFont* Value) { FHeaderFont->Assign(Value); }
  TFont* FooterFont() const { return FFooterFont.get(); }
  void SetFooterFont(TFont* Value) { FFooterFont->Assign(Value); }
  static void Publish(TPublisher<TPrintSettings>& P);

private:
  TExtStringGrid* FGrid;
  std::unique_ptr<TStringList> FTitleLines;
  // Each font is an object of its own, so changing the body font does not change the fixed, header
  // or footer font. All of them are released together with the settings.
  std::unique_ptr<TFont> FFont, FFixedFont, FHeaderFont, FFooterFont;
};

// The one graphic a cell may show.
class TCellGraphic : public TPersistent {
  // One record serves every kind of cell graphic, so the fields are shared between kinds and
  // CellType tells them apart. Changing CellType resets none of the others: a record that is
  // reused keeps its old angle, value, text and object pointers until they are set again.
  SURVEY_CLASS(TCellGraphic, TPersistent)
  GRID_FIELD(TCellType, CellType, ctNone)
  GRID_FIELD(TCellVAlign, CellVAlign, vaTop)
  GRID_FIELD(TCellHAlign, CellHAlign, haLeft)
  GRID_FIELD(Integer, CellIndex, 0)
  GRID_FIELD(bool, CellTransparent, false)
  GRID_FIELD(bool, CellCreated, false)
  GRID_FIELD(bool, CellBoolean, false)
  GRID_FIELD(Integer, CellAngle, 0)
  GRID_FIELD(Double, CellValue, 0)
  GRID_FIELD(SmallInt, CellErrFrom, 0)
  GRID_FIELD(SmallInt, CellErrLen, 0)
  GRID_TEXT(CellText)
  // The bar and background colours of a progress cell (the bar colour fills a pie).
  GRID_FIELD(TColor, ProgressColor, clHighlight)
  GRID_FIELD(TColor, ProgressBackColor, clWindow)
public:
  TCellGraphic() = default;
  ~TCellGraphic() override;
  void Assign(TPersistent* Source) override;
  // The bitmap, picture, image-index list or radio item list of the cell.
  TObject* ContentObject() const { return FContentObject; }
  // Only overwrites the pointer. The object held before is not deleted here, so whoever replaces
  // the content has to settle first what becomes of the old one.
  void SetContentObject(TObject* Value) { FContentObject = Value; }
  TObject* IconObject() const { return FIconObject; }
  void SetIconObject(TObject* Value) { FIconObject = Value; }
  // Takes State and Data as two separate values, so the caller must supply both; they need not be
  // equal.
  void SetCheckBox(bool State, bool Data, TCellVAlign VAlign, TCellHAlign HAlign, bool Transparent);
  // The size a picture cell draws its picture at in a cell of this size;
  // false (no size) for other kinds.
  bool FitPictureSize(Integer CellWidth, Integer CellHeight, Integer& Width, Integer& Height) const;
  static void Publish(TPublisher<TCellGraphic>& P);

private:
  // Held as the common base type because its real class depends on the kind of cell. Code that
  // reads it has to check CellType before casting, and has to expect null, which both pointers are
  // until something is set.
  TObject* FContentObject = nullptr;
  TObject* FIconObject = nullptr;
};

// Row colour bands.
class TBands : public TPersistent {
  // Print is the only macro field and is merely stored. The values that shape the bands on screen
  // have setters written by hand.
  SURVEY_CLASS(TBands, TPersistent)
  GRID_FIELD(bool, Print, false)
public:
  explicit TBands(TExtStringGrid* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TColor PrimaryColor() const { return FPrimaryColor; }
  void SetPrimaryColor(TColor Value);
  TColor SecondaryColor() const { return FSecondaryColor; }
  void SetSecondaryColor(TColor Value);
  Integer PrimaryLength() const { return FPrimaryLength; }
  void SetPrimaryLength(Integer Value);
  Integer SecondaryLength() const { return FSecondaryLength; }
  void SetSecondaryLength(Integer Value);
  // The number of rows after which the pattern repeats. The default lengths 1 and 1 give 2;
  // lengths 3 and 2 give 5, so row 7 falls at offset 7 mod 5 = 2, inside the primary band of
  // offsets 0 to 2. If both lengths were 0 the result would be 0, so a caller must rule that out
  // before dividing by it.
  Integer Period() const { return FPrimaryLength + FSecondaryLength; }
  static void Publish(TPublisher<TBands>& P);

private:
  // This class has no GRID_LOOK field, so no generated setter calls this; a setter whose change
  // must show has to call it itself.
  void Changed();
  TExtStringGrid* FGrid;
  bool FActive = false;
  TColor FPrimaryColor = clInfoBk, FSecondaryColor = clWindow;
  Integer FPrimaryLength = 1, FSecondaryLength = 1;
};

// The picture behind the cells.
class TBackGround : public TPersistent {
  // Position, display mode and cell choice are all look fields: each real change repaints on its
  // own, so setting Top and then Left to new values calls Changed() twice.
  SURVEY_CLASS(TBackGround, TPersistent)
  GRID_LOOK(Integer, Top, 0)
  GRID_LOOK(Integer, Left, 0)
  GRID_LOOK(TBackGroundDisplay, Display, bdTile)
  GRID_LOOK(TBackGroundCells, Cells, bcNormal)
public:
  explicit TBackGround(TExtStringGrid* AGrid);
  ~TBackGround() override;
  void Assign(TPersistent* Source) override;
  TBitmap* Bitmap() const { return FBitmap.get(); }
  // Unlike the glyph setters of the node and sort settings, this one is not a bare inline
  // assignment, so replace the picture through it and not by working on FBitmap directly.
  void SetBitmap(TBitmap* Value);
  static void Publish(TPublisher<TBackGround>& P);

private:
  void Changed();
  TExtStringGrid* FGrid;
  std::unique_ptr<TBitmap> FBitmap;
};

// Says how sorting behaves and how the sort state is shown. Apart from Row and the glyphs, the
// values are stored without any check or repaint, so setting Column or Direction does not sort by
// itself. Row is the exception, since which rows are valid depends on the grid.
class TSortSettings : public TPersistent {
  SURVEY_CLASS(TSortSettings, TPersistent)
  GRID_FIELD(bool, AutoColumnMerge, false)
  GRID_FIELD(Integer, Column, 0)
  GRID_FIELD(bool, Show, false)
  GRID_FIELD(bool, IndexShow, false)
  GRID_FIELD(TColor, IndexColor, clYellow)
  GRID_FIELD(bool, Full, true)
  GRID_FIELD(bool, SingleColumn, false)
  GRID_FIELD(bool, IgnoreBlanks, false)
  GRID_FIELD(TSortBlankPosition, BlankPos, blFirst)
  GRID_FIELD(bool, AutoFormat, true)
  GRID_FIELD(TSortDirection, Direction, sdAscending)
  GRID_FIELD(TSortDirection, InitSortDirection, sdAscending)
  GRID_FIELD(bool, FixedCols, false)
  GRID_FIELD(bool, NormalCellsOnly, false)
  GRID_FIELD(bool, UndoSort, false)
public:
  // Has to create all four glyph bitmaps, because their setters assign through the pointers
  // without testing for null.
  explicit TSortSettings(TExtStringGrid* AGrid);
  ~TSortSettings() override;
  void Assign(TPersistent* Source) override;
  // The sort row lies among the fixed rows.
  Integer Row() const { return FRow; }
  // With two fixed rows at the top, for example, rows 0 and 1 qualify. A row 3 read from the form
  // would be set to 0 by CheckRow(), which is why that call has to come after the loading.
  void SetRow(Integer Value);
  // After the form was read: a stored row that is not a fixed row becomes 0.
  void CheckRow();
  TBitmap* UpGlyph() const { return FUpGlyph.get(); }
  void SetUpGlyph(TBitmap* Value) { FUpGlyph->Assign(Value); }
  TBitmap* DownGlyph() const { return FDownGlyph.get(); }
  void SetDownGlyph(TBitmap* Value) { FDownGlyph->Assign(Value); }
  TBitmap* IndexUpGlyph() const { return FIndexUpGlyph.get(); }
  void SetIndexUpGlyph(TBitmap* Value) { FIndexUpGlyph->Assign(Value); }
  TBitmap* IndexDownGlyph() const { return FIndexDownGlyph.get(); }
  void SetIndexDownGlyph(TBitmap* Value) { FIndexDownGlyph->Assign(Value); }
  static void Publish(TPublisher<TSortSettings>& P);

private:
  TExtStringGrid* FGrid;
  Integer FRow = 0;
  // The index glyphs are separate bitmaps from the plain up and down glyphs, so replacing one pair
  // leaves the other unchanged.
  std::unique_ptr<TBitmap> FUpGlyph, FDownGlyph, FIndexUpGlyph, FIndexDownGlyph;
};

// The look of check boxes, radio buttons, buttons and progress bars in cells.
class TControlLook : public TPersistent {
  // Every macro field here is a look field, so a new value repaints the grid while setting the
  // same value again costs nothing.
  SURVEY_CLASS(TControlLook, TPersistent)
  GRID_LOOK(TColor, Color, clBlack)
  GRID_LOOK(Integer, CheckSize, 15)
  GRID_LOOK(Integer, RadioSize, 10)
  GRID_LOOK(TGridControlStyle, ControlStyle, csWinXP)
  GRID_LOOK(bool, DropDownAlwaysVisible, false)
  GRID_LOOK(bool, FlatButton, false)
  GRID_LOOK(Integer, ProgressMarginX, 2)
  GRID_LOOK(Integer, ProgressMarginY, 2)
  GRID_LOOK(bool, ProgressXP, false)
public:
  explicit TControlLook(TExtStringGrid* AGrid);
  ~TControlLook() override;
  void Assign(TPersistent* Source) override;
  // The glyphs sit in one array and are told apart only by position: 0 checked, 1 unchecked, 2
  // radio on, 3 radio off. Getter and setter of a glyph must use the same number, so change them
  // together if the order ever changes.
  TBitmap* CheckedGlyph() const { return FGlyphs[0].get(); }
  void SetCheckedGlyph(TBitmap* Value) { SetGlyph(0, Value); }
  TBitmap* UnCheckedGlyph() const { return FGlyphs[1].get(); }
  void SetUnCheckedGlyph(TBitmap* Value) { SetGlyph(1, Value); }
  TBitmap* RadioOnGlyph() const { return FGlyphs[2].get(); }
  void SetRadioOnGlyph(TBitmap* Value) { SetGlyph(2, Value); }
  TBitmap* RadioOffGlyph() const { return FGlyphs[3].get(); }
  void SetRadioOffGlyph(TBitmap* Value) { SetGlyph(3, Value); }
  static void Publish(TPublisher<TControlLook>& P);

private:
  void Changed();
  // Index must be 0 to 3, the bounds of FGlyphs. The four public setters pass fixed numbers, which
  // keeps the range; a new caller has to do the same.
  void SetGlyph(Integer Index, TBitmap* Value);
  TExtStringGrid* FGrid;
  std::unique_ptr<TBitmap> FGlyphs[4];
};

// Holds the drag and drop choices. The macro fields are only stored and have to be read while a
// drag or drop is handled, whereas OleDropTarget also changes the grid's registration and so has
// its own setter.
class TDragDropSettings : public TPersistent {
  SURVEY_CLASS(TDragDropSettings, TPersistent)
  GRID_FIELD(bool, OleAcceptFiles, true)
  GRID_FIELD(bool, OleAcceptText, true)
  GRID_FIELD(bool, OleCopyAlways, false)
  GRID_FIELD(bool, OleDropSource, false)
  GRID_FIELD(bool, OleEntireRows, false)
  GRID_FIELD(bool, OleInsertRows, false)
  GRID_FIELD(bool, OleRemoveRows, false)
  GRID_FIELD(bool, OleColumnDragDrop, false)
public:
  explicit TDragDropSettings(TExtStringGrid* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  // Setting it registers the grid as a drop target (revoked when cleared).
  bool OleDropTarget() const { return FOleDropTarget; }
  // The flag and the registration have to change together. Writing FOleDropTarget directly would
  // make the getter report a state the grid is not in.
  void SetOleDropTarget(bool Value);
  // Rich text is offered when dragging and preferred when dropped.
  bool OleDropRTF() const { return FOleDropRTF; }
  void SetOleDropRTF(bool Value);
  static void Publish(TPublisher<TDragDropSettings>& P);

private:
  TExtStringGrid* FGrid;
  // Both start false, which fits a grid that has not yet been registered as a drop target.
  bool FOleDropTarget = false, FOleDropRTF = false;
};

// Colours and switches for the header and summary rows of groups. All six colours start as clNone,
// which is not a colour to paint with, so drawing code has to test for it before using one. The
// setters neither regroup nor repaint.
class TGrouping : public TPersistent {
  SURVEY_CLASS(TGrouping, TPersistent)
  GRID_FIELD(TColor, HeaderColor, clNone)
  GRID_FIELD(TColor, HeaderColorTo, clNone)
  GRID_FIELD(TColor, HeaderTextColor, clNone)
  GRID_FIELD(TColor, SummaryColor, clNone)
  GRID_FIELD(TColor, SummaryColorTo, clNone)
  GRID_FIELD(TColor, SummaryTextColor, clNone)
  GRID_FIELD(bool, MergeHeader, false)
  GRID_FIELD(bool, MergeSummary, false)
  GRID_FIELD(bool, Summary, false)
public:
  explicit TGrouping(TExtStringGrid* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TGrouping>& P);

private:
  TExtStringGrid* FGrid;
};

// One filter condition for one column, kept as an item of a collection. It starts with the
// operation foNONE and with case-sensitive matching. Column is a SmallInt, unlike the Integer
// columns of the sort and footer settings, so a column number above 32767 does not fit.
class TFilterData : public TCollectionItem {
  SURVEY_CLASS(TFilterData, TCollectionItem)
  GRID_FIELD(SmallInt, Column, 0)
  GRID_TEXT(Condition)
  GRID_TEXT(Prefix)
  GRID_TEXT(Suffix)
  GRID_FIELD(bool, CaseSensitive, true)
  GRID_FIELD(TFilterOperation, Operation, foNONE)
public:
  explicit TFilterData(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TFilterData>& P);
};

// The list of filter conditions belonging to a grid. It adds only typed access to the collection
// and does no filtering itself.
class TFilter : public TOwnedCollection {
  SURVEY_CLASS(TFilter, TOwnedCollection)
public:
  explicit TFilter(TExtStringGrid* AGrid);
  // The cast is not checked at run time, so it is right only while the collection holds nothing
  // but TFilterData items. Index has to be valid for Items().
  TFilterData* Item(Integer Index) const { return static_cast<TFilterData*>(Items(Index)); }
};

// A row taken out of the grid while hidden.
class TGridItem : public TCollectionItem {
  // Idx and Height are stored beside the texts because a row taken out of the grid can no longer
  // be asked for them. Both are 0 until the code that hides the row fills them in.
  SURVEY_CLASS(TGridItem, TCollectionItem)
  GRID_FIELD(Integer, Idx, 0)
  GRID_FIELD(Integer, Height, 0)
public:
  // Has to create the text list, as SetItems() assigns through the pointer without a test.
  explicit TGridItem(TCollection* Collection);
  ~TGridItem() override;
  void Assign(TPersistent* Source) override;
  TStringList* Items() const { return FItems.get(); }
  // Assigns into the record's own list, so the list passed in stays with the caller.
  void SetItems(TStringList* Value) { FItems->Assign(Value); }
  static void Publish(TPublisher<TGridItem>& P);

private:
  std::unique_ptr<TStringList> FItems;
};

// The footer strip under the cells: the grid's last row kept in view (for
// totals), one column of the current row, or a template of its texts.
class TFloatingFooter : public TPersistent {
  // No field here uses the macros, so what a change sets off is decided in each setter's own body.
  // FooterStyle selects the kind of content, and Column and CustomTemplate each serve only one of
  // those kinds; their values are kept when another style is chosen.
  SURVEY_CLASS(TFloatingFooter, TPersistent)
public:
  explicit TFloatingFooter(TExtStringGrid* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TFooterStyle FooterStyle() const { return FFooterStyle; }
  void SetFooterStyle(TFooterStyle Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The column the column preview shows.
  Integer Column() const { return FColumn; }
  void SetColumn(Integer Value);
  // "<#N>" stands for the text of column N of the current row.
  const std::string& CustomTemplate() const { return FCustomTemplate; }
  // Column numbers in the template count from 0. If the row's texts are "A" and "B", the template
  // "Sum <#1>" gives "Sum B", "<#7>" gives nothing because there is no such column, and "Sum <#1"
  // stays as it is for want of the closing sign.
  void SetCustomTemplate(const std::string& Value);
  // The footer's height: the grid's default row height.
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  static void Publish(TPublisher<TFloatingFooter>& P);

private:
  void Apply();
  void RepaintPanel();
  TExtStringGrid* FGrid;
  bool FVisible = false;
  TFooterStyle FFooterStyle = fsFixedLastRow;
  TColor FColor = clBtnFace;
  Integer FColumn = 0;
  std::string FCustomTemplate;
  // Height() returns this stored number and does not ask the grid, so it is right only as long as
  // it is updated together with the grid's default row height.
  Integer FHeight = 21;
};

// The panel at the grid's bottom that shows the floating footer.
class TFooterPanel : public TPanel {
  // The class declares no fields for the footer's texts or style, so it keeps no copy that could
  // go stale. A change to the footer settings shows only once the panel is painted again.
  SURVEY_CLASS(TFooterPanel, TPanel)
public:
  explicit TFooterPanel(TComponent* AOwner);

protected:
  // Runs whenever the panel needs drawing, which can be often and at any moment, so it should not
  // change the settings it shows.
  void Paint() override;
};

// A footer template with each "<#N>" replaced by Texts[N] (nothing for a
// number that is not an integer or names no column); a "<#" without ">" and
// the rest after it stay as text.
std::string ExpandFooterTemplate(std::string_view Template, const std::vector<std::string>& Texts);

#undef GRID_FIELD
#undef GRID_TEXT
#undef GRID_LOOK
