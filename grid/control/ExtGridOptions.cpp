/*
 * Gives the grid's option objects their behaviour: copying one to another, listing their published
 * properties, and passing changed settings on to the grid. Each Publish names a property with its
 * getter, setter and default, and the Assign made by the macro walks that same list, so a property
 * missing there is not copied. Setters that repaint or resize store the value first and then tell
 * the grid, if there is one. TCellGraphic stands apart: it copies its fields by hand, has its own
 * rules for deleting content, and works out how large a picture is drawn. ExpandFooterTemplate
 * only fills texts into a template.
 */
#include "grid/control/ExtGridOptions.h"

#include "grid/control/ExtStringGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

// Copies every published property of a persistent of the same class: the
// option objects' Assign is a plain copy of their settings.
namespace {
// Values go in through the published setters, so their side effects happen on Dest as well:
// copying TDragDropSettings can register or revoke the drop target, and copying TSortSettings runs
// the range check of SetRow against Dest's own grid.
void CopyPublished(TPersistent* Dest, TPersistent* Source) {
  for (PPropInfo P : Source->ClassType()->Properties()) {
    // A property without a setter can be read but not copied, so it is passed over.
    if (!P->Writable()) continue;
    switch (P->Kind()) {
      // Booleans, enumerations and sets travel as ordinals, together with the plain integers.
      case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar: case tkInt64:
        P->SetOrd(Dest, P->GetOrd(Source));
        break;
      case tkFloat: P->SetFloat(Dest, P->GetFloat(Source)); break;
      case tkString: case tkLString: case tkUString: P->SetStr(Dest, P->GetStr(Source)); break;
      case tkWString: P->SetWStr(Dest, P->GetWStr(Source)); break;
      case tkClass: {
        // Owned sub-objects (fonts, bitmaps, lists) copy their contents.
        auto* From = dynamic_cast<TPersistent*>(P->GetObj(Source));
        // The pointer itself is not handed over: Dest keeps its own object and takes the contents,
        // so the two never share one. If either side has no object, or one that is not a
        // persistent, the property is left as it is.
        auto* To = dynamic_cast<TPersistent*>(P->GetObj(Dest));
        if (From && To) To->Assign(From);
        break;
      }
      // Other kinds of property are left alone without a message.
      default: break;
    }
  }
}

// False means that Source is null or not of class T, and nothing has been copied then; the caller
// passes such a source on to its base class.
template <class T>
bool AssignSame(TPersistent* Dest, TPersistent* Source) {
  if (!dynamic_cast<T*>(Source)) return false;
  CopyPublished(Dest, Source);
  return true;
}
}  // namespace

// A source of another class goes to the base class's Assign, which decides what to do with it. A
// class listed here needs a Publish that names all it wants copied.
#define ASSIGN_BY_PROPERTIES(Class, Base)                       \
  void Class::Assign(TPersistent* Source) {                     \
    if (!AssignSame<Class>(this, Source)) Base::Assign(Source); \
  }

// The second name matters only for a foreign source: the two collection items pass it to
// TCollectionItem, the others to TPersistent. TCellGraphic is not in the list because its Assign
// is written out below.
ASSIGN_BY_PROPERTIES(TNavigation, TPersistent)
ASSIGN_BY_PROPERTIES(TMouseActions, TPersistent)
ASSIGN_BY_PROPERTIES(TSizeWhileTyping, TPersistent)
ASSIGN_BY_PROPERTIES(TCellNode, TPersistent)
ASSIGN_BY_PROPERTIES(TColumnSize, TPersistent)
ASSIGN_BY_PROPERTIES(THTMLSettings, TPersistent)
ASSIGN_BY_PROPERTIES(TPrintSettings, TPersistent)
ASSIGN_BY_PROPERTIES(TBands, TPersistent)
ASSIGN_BY_PROPERTIES(TBackGround, TPersistent)
ASSIGN_BY_PROPERTIES(TSortSettings, TPersistent)
ASSIGN_BY_PROPERTIES(TControlLook, TPersistent)
ASSIGN_BY_PROPERTIES(TDragDropSettings, TPersistent)
ASSIGN_BY_PROPERTIES(TGrouping, TPersistent)
ASSIGN_BY_PROPERTIES(TFilterData, TCollectionItem)
ASSIGN_BY_PROPERTIES(TGridItem, TCollectionItem)
ASSIGN_BY_PROPERTIES(TFloatingFooter, TPersistent)
#undef ASSIGN_BY_PROPERTIES

// ---------------------------------------------------------------- TNavigation

void TNavigation::Publish(TPublisher<TNavigation>& P) {
  // A Default does not set the member; it names the value that streaming may leave out of a form.
  // It therefore has to agree with the member's initial value, or a left-out property would come
  // back different. NoDefault means that the value is written whatever it is.
  P.Property("AllowInsertRow", &TNavigation::AllowInsertRow, &TNavigation::SetAllowInsertRow).Default(false);
  P.Property("AllowDeleteRow", &TNavigation::AllowDeleteRow, &TNavigation::SetAllowDeleteRow).Default(false);
  P.Property("AlwaysEdit", &TNavigation::AlwaysEdit, &TNavigation::SetAlwaysEdit).Default(false);
  P.Property("AdvanceOnEnter", &TNavigation::AdvanceOnEnter, &TNavigation::SetAdvanceOnEnter).Default(false);
  P.Property("AdvanceInsert", &TNavigation::AdvanceInsert, &TNavigation::SetAdvanceInsert).Default(false);
  P.Property("AutoGotoWhenSorted", &TNavigation::AutoGotoWhenSorted, &TNavigation::SetAutoGotoWhenSorted)
      .Default(false);
  P.Property("AutoGotoIncremental", &TNavigation::AutoGotoIncremental, &TNavigation::SetAutoGotoIncremental)
      .Default(false);
  P.Property("AutoComboDropSize", &TNavigation::AutoComboDropSize, &TNavigation::SetAutoComboDropSize)
      .Default(false);
  P.Property("AdvanceDirection", &TNavigation::AdvanceDirection, &TNavigation::SetAdvanceDirection).NoDefault();
  P.Property("AllowClipboardShortCuts", &TNavigation::AllowClipboardShortCuts,
             &TNavigation::SetAllowClipboardShortCuts)
      .Default(false);
  P.Property("AllowSmartClipboard", &TNavigation::AllowSmartClipboard, &TNavigation::SetAllowSmartClipboard)
      .Default(false);
  P.Property("AllowRTFClipboard", &TNavigation::AllowRTFClipboard, &TNavigation::SetAllowRTFClipboard)
      .Default(false);
  P.Property("AllowFmtClipboard", &TNavigation::AllowFmtClipboard, &TNavigation::SetAllowFmtClipboard)
      .Default(false);
  P.Property("AllowClipboardAlways", &TNavigation::AllowClipboardAlways, &TNavigation::SetAllowClipboardAlways)
      .Default(false);
  // This property and the few others here with a default of true are on in a form that does not
  // mention them, so their members must start as true.
  P.Property("AllowClipboardRowGrow", &TNavigation::AllowClipboardRowGrow, &TNavigation::SetAllowClipboardRowGrow)
      .Default(true);
  P.Property("AllowClipboardColGrow", &TNavigation::AllowClipboardColGrow, &TNavigation::SetAllowClipboardColGrow)
      .Default(true);
  P.Property("AdvanceAuto", &TNavigation::AdvanceAuto, &TNavigation::SetAdvanceAuto).Default(false);
  P.Property("EditSelectAll", &TNavigation::EditSelectAll, &TNavigation::SetEditSelectAll).Default(true);
  P.Property("InsertPosition", &TNavigation::InsertPosition, &TNavigation::SetInsertPosition).NoDefault();
  P.Property("CursorWalkEditor", &TNavigation::CursorWalkEditor, &TNavigation::SetCursorWalkEditor).Default(false);
  P.Property("MoveRowOnSort", &TNavigation::MoveRowOnSort, &TNavigation::SetMoveRowOnSort).Default(false);
  P.Property("ImproveMaskSel", &TNavigation::ImproveMaskSel, &TNavigation::SetImproveMaskSel).Default(false);
  P.Property("CopyHTMLTagsToClipboard", &TNavigation::CopyHTMLTagsToClipboard,
             &TNavigation::SetCopyHTMLTagsToClipboard)
      .Default(true);
  P.Property("KeepHorizScroll", &TNavigation::KeepHorizScroll, &TNavigation::SetKeepHorizScroll).Default(false);
  P.Property("LineFeedOnEnter", &TNavigation::LineFeedOnEnter, &TNavigation::SetLineFeedOnEnter).Default(false);
  P.Property("HomeEndKey", &TNavigation::HomeEndKey, &TNavigation::SetHomeEndKey).NoDefault();
  P.Property("SkipFixedCells", &TNavigation::SkipFixedCells, &TNavigation::SetSkipFixedCells).Default(true);
  P.Property("TabToNextAtEnd", &TNavigation::TabToNextAtEnd, &TNavigation::SetTabToNextAtEnd).NoDefault();
  P.Property("TabAdvanceDirection", &TNavigation::TabAdvanceDirection, &TNavigation::SetTabAdvanceDirection)
      .NoDefault();
}

// -------------------------------------------------------------- TMouseActions

bool TMouseActions::Designing() const { return FGrid && FGrid->ComponentState().Contains(csDesigning); }

// In the designer the three disjunct modes exclude each other, so switching one on clears the
// other two. At run time they are left alone and code may combine them. Switching a mode off never
// switches another on.
void TMouseActions::SetDisjunctRowSelect(bool Value) {
  FDisjunctRowSelect = Value;
  if (Value && Designing()) FDisjunctColSelect = FDisjunctCellSelect = false;
}

// When two modes are set to true one after the other in the designer, only the later one remains.
// The same holds when an Assign there copies both from a source that was set up at run time.
void TMouseActions::SetDisjunctColSelect(bool Value) {
  FDisjunctColSelect = Value;
  if (Value && Designing()) FDisjunctRowSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctCellSelect(bool Value) {
  FDisjunctCellSelect = Value;
  if (Value && Designing()) FDisjunctRowSelect = FDisjunctColSelect = false;
}

// Everything listed here defaults to off, or to fceNone for the editing of fixed cells, so a form
// that says nothing gets none of these actions.
void TMouseActions::Publish(TPublisher<TMouseActions>& P) {
  P.Property("AllColumnSize", &TMouseActions::AllColumnSize, &TMouseActions::SetAllColumnSize).Default(false);
  P.Property("AllRowSize", &TMouseActions::AllRowSize, &TMouseActions::SetAllRowSize).Default(false);
  P.Property("AllSelect", &TMouseActions::AllSelect, &TMouseActions::SetAllSelect).Default(false);
  P.Property("CaretPositioning", &TMouseActions::CaretPositioning, &TMouseActions::SetCaretPositioning)
      .Default(false);
  P.Property("CheckAllCheck", &TMouseActions::CheckAllCheck, &TMouseActions::SetCheckAllCheck).Default(false);
  P.Property("ColSelect", &TMouseActions::ColSelect, &TMouseActions::SetColSelect).Default(false);
  P.Property("DirectComboDrop", &TMouseActions::DirectComboDrop, &TMouseActions::SetDirectComboDrop).Default(false);
  P.Property("DirectDateDrop", &TMouseActions::DirectDateDrop, &TMouseActions::SetDirectDateDrop).Default(false);
  P.Property("DirectEdit", &TMouseActions::DirectEdit, &TMouseActions::SetDirectEdit).Default(false);
  // The three disjunct modes are read and copied through the setters above, with their exclusion
  // in the designer.
  P.Property("DisjunctRowSelect", &TMouseActions::DisjunctRowSelect, &TMouseActions::SetDisjunctRowSelect)
      .Default(false);
  P.Property("DisjunctColSelect", &TMouseActions::DisjunctColSelect, &TMouseActions::SetDisjunctColSelect)
      .Default(false);
  P.Property("DisjunctCellSelect", &TMouseActions::DisjunctCellSelect, &TMouseActions::SetDisjunctCellSelect)
      .Default(false);
  P.Property("FixedRowsEdit", &TMouseActions::FixedRowsEdit, &TMouseActions::SetFixedRowsEdit).Default(fceNone);
  P.Property("FixedColsEdit", &TMouseActions::FixedColsEdit, &TMouseActions::SetFixedColsEdit).Default(fceNone);
  P.Property("MoveRowOnNodeClick", &TMouseActions::MoveRowOnNodeClick, &TMouseActions::SetMoveRowOnNodeClick)
      .Default(false);
  P.Property("NoAutoRangeScroll", &TMouseActions::NoAutoRangeScroll, &TMouseActions::SetNoAutoRangeScroll)
      .Default(false);
  P.Property("NodeAllExpandContract", &TMouseActions::NodeAllExpandContract,
             &TMouseActions::SetNodeAllExpandContract)
      .Default(false);
  P.Property("PreciseCheckBoxCheck", &TMouseActions::PreciseCheckBoxCheck, &TMouseActions::SetPreciseCheckBoxCheck)
      .Default(false);
  P.Property("RangeSelectAndEdit", &TMouseActions::RangeSelectAndEdit, &TMouseActions::SetRangeSelectAndEdit)
      .Default(false);
  P.Property("RowSelect", &TMouseActions::RowSelect, &TMouseActions::SetRowSelect).Default(false);
  P.Property("RowSelectPersistent", &TMouseActions::RowSelectPersistent, &TMouseActions::SetRowSelectPersistent)
      .Default(false);
  P.Property("SizeFixedCol", &TMouseActions::SizeFixedCol, &TMouseActions::SetSizeFixedCol).Default(false);
}

void TSizeWhileTyping::Publish(TPublisher<TSizeWhileTyping>& P) {
  P.Property("Height", &TSizeWhileTyping::Height, &TSizeWhileTyping::SetHeight).Default(false);
  P.Property("Width", &TSizeWhileTyping::Width, &TSizeWhileTyping::SetWidth).Default(false);
}

// ---------------------------------------------------------------- TCellNode

TCellNode::TCellNode(TExtStringGrid* AGrid)
    : FGrid(AGrid), FExpandGlyph(std::make_unique<TBitmap>()), FContractGlyph(std::make_unique<TBitmap>()) {}

// Defined here, where the bitmap type is complete: the unique_ptr members need that to delete the
// two glyphs. The other defaulted destructors below serve the same purpose.
TCellNode::~TCellNode() = default;

// Repaints the whole grid, as nodes can stand in many rows. Without a grid the setting is only
// stored.
void TCellNode::Changed() {
  if (FGrid) FGrid->Invalidate();
}

// The two glyphs are objects owned by this one, so Assign copies their pictures, not their
// pointers. The colours name the colour type because their plain ordinal kind does not tell them
// from other numbers.
void TCellNode::Publish(TPublisher<TCellNode>& P) {
  P.Property("Color", &TCellNode::Color, &TCellNode::SetColor).Type(TColorTypeInfo()).NoDefault();
  P.Property("ExpandOne", &TCellNode::ExpandOne, &TCellNode::SetExpandOne).Default(false);
  P.Property("NodeType", &TCellNode::NodeType, &TCellNode::SetNodeType).Default(cnXP);
  P.Property("NodeColor", &TCellNode::NodeColor, &TCellNode::SetNodeColor).Type(TColorTypeInfo()).NoDefault();
  P.Property("NodeIndent", &TCellNode::NodeIndent, &TCellNode::SetNodeIndent).NoDefault();
  P.Property("ExpandGlyph", &TCellNode::ExpandGlyph, &TCellNode::SetExpandGlyph);
  P.Property("ContractGlyph", &TCellNode::ContractGlyph, &TCellNode::SetContractGlyph);
  P.Property("ShowTree", &TCellNode::ShowTree, &TCellNode::SetShowTree).NoDefault();
}

// ---------------------------------------------------------------- TColumnSize

void TColumnSize::SetStretch(bool Value) {
  // Stored before the call, so the grid sees the new value if it reads the setting back. The call
  // is made for false as well as for true, with the column that is stored at that moment; a new
  // StretchColumn should therefore be set before Stretch.
  FStretch = Value;
  if (FGrid) FGrid->StretchColumnToFit(FStretchColumn);
}

// Only StretchColumn has a default, -1, which is not a column index. The switches are written each
// time, whatever their value.
void TColumnSize::Publish(TPublisher<TColumnSize>& P) {
  P.Property("Save", &TColumnSize::Save, &TColumnSize::SetSave).NoDefault();
  P.Property("Key", &TColumnSize::Key, &TColumnSize::SetKey);
  P.Property("Section", &TColumnSize::Section, &TColumnSize::SetSection);
  P.Property("Stretch", &TColumnSize::Stretch, &TColumnSize::SetStretch).NoDefault();
  P.Property("StretchColumn", &TColumnSize::StretchColumn, &TColumnSize::SetStretchColumn).Default(-1);
  P.Property("SynchWithGrid", &TColumnSize::SynchWithGrid, &TColumnSize::SetSynchWithGrid).NoDefault();
  P.Property("Location", &TColumnSize::Location, &TColumnSize::SetLocation).NoDefault();
}

// The border defaults to 1, and the two cell distances to 0, so a form holds these only when they
// differ. Width and XHTML are written in any case.
void THTMLSettings::Publish(TPublisher<THTMLSettings>& P) {
  P.Property("BorderSize", &THTMLSettings::BorderSize, &THTMLSettings::SetBorderSize).Default(1);
  P.Property("CellSpacing", &THTMLSettings::CellSpacing, &THTMLSettings::SetCellSpacing).Default(0);
  P.Property("CellPadding", &THTMLSettings::CellPadding, &THTMLSettings::SetCellPadding).Default(0);
  P.Property("SaveColor", &THTMLSettings::SaveColor, &THTMLSettings::SetSaveColor).Default(true);
  P.Property("SaveFonts", &THTMLSettings::SaveFonts, &THTMLSettings::SetSaveFonts).Default(true);
  P.Property("FooterFile", &THTMLSettings::FooterFile, &THTMLSettings::SetFooterFile);
  P.Property("HeaderFile", &THTMLSettings::HeaderFile, &THTMLSettings::SetHeaderFile);
  P.Property("TableStyle", &THTMLSettings::TableStyle, &THTMLSettings::SetTableStyle);
  P.Property("PrefixTag", &THTMLSettings::PrefixTag, &THTMLSettings::SetPrefixTag);
  P.Property("SuffixTag", &THTMLSettings::SuffixTag, &THTMLSettings::SetSuffixTag);
  P.Property("Width", &THTMLSettings::Width, &THTMLSettings::SetWidth).NoDefault();
  P.Property("XHTML", &THTMLSettings::XHTML, &THTMLSettings::SetXHTML).NoDefault();
}

// ------------------------------------------------------------- TPrintSettings

TPrintSettings::TPrintSettings(TExtStringGrid* AGrid)
    : FGrid(AGrid),
      FTitleLines(std::make_unique<TStringList>()),
      FFont(std::make_unique<TFont>()),
      FFixedFont(std::make_unique<TFont>()),
      FHeaderFont(std::make_unique<TFont>()),
      FFooterFont(std::make_unique<TFont>()) {
  // Starting values of two strings that Publish lists without a default, so nothing in that list
  // tells what they begin with.
  FDateFormat = "dd/mm/yyyy";
  FPageNumSep = "/";
}

// Frees the title lines and the four fonts, all made by the constructor and owned by this object
// alone.
TPrintSettings::~TPrintSettings() = default;

void TPrintSettings::Publish(TPublisher<TPrintSettings>& P) {
  using T = TPrintSettings;
  // The numbers and switches of this class carry NoDefault throughout, so a size of 0 or a false
  // is written to the form like any other value.
  P.Property("FooterSize", &T::FooterSize, &T::SetFooterSize).NoDefault();
  P.Property("HeaderSize", &T::HeaderSize, &T::SetHeaderSize).NoDefault();
  P.Property("LeftSize", &T::LeftSize, &T::SetLeftSize).NoDefault();
  P.Property("RightSize", &T::RightSize, &T::SetRightSize).NoDefault();
  P.Property("ColumnSpacing", &T::ColumnSpacing, &T::SetColumnSpacing).NoDefault();
  P.Property("RowSpacing", &T::RowSpacing, &T::SetRowSpacing).NoDefault();
  P.Property("TitleSpacing", &T::TitleSpacing, &T::SetTitleSpacing).NoDefault();
  P.Property("Time", &T::Time, &T::SetTime).NoDefault();
  P.Property("Date", &T::Date, &T::SetDate).NoDefault();
  P.Property("DateFormat", &T::DateFormat, &T::SetDateFormat);
  P.Property("PageNr", &T::PageNr, &T::SetPageNr).NoDefault();
  P.Property("Title", &T::Title, &T::SetTitle).NoDefault();
  P.Property("TitleText", &T::TitleText, &T::SetTitleText);
  // The title lines and the fonts after them are owned objects. Assign copies their contents into
  // the ones the constructor made, so two print settings do not share a font.
  P.Property("TitleLines", &T::TitleLines, &T::SetTitleLines);
  P.Property("Font", &T::Font, &T::SetFont);
  P.Property("FixedFont", &T::FixedFont, &T::SetFixedFont);
  P.Property("HeaderFont", &T::HeaderFont, &T::SetHeaderFont);
  P.Property("FooterFont", &T::FooterFont, &T::SetFooterFont);
  P.Property("Borders", &T::Borders, &T::SetBorders).NoDefault();
  P.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).NoDefault();
  P.Property("Centered", &T::Centered, &T::SetCentered).NoDefault();
  P.Property("RepeatFixedRows", &T::RepeatFixedRows, &T::SetRepeatFixedRows).NoDefault();
  P.Property("RepeatFixedCols", &T::RepeatFixedCols, &T::SetRepeatFixedCols).NoDefault();
  P.Property("Orientation", &T::Orientation, &T::SetOrientation).NoDefault();
  P.Property("PagePrefix", &T::PagePrefix, &T::SetPagePrefix);
  P.Property("PageSuffix", &T::PageSuffix, &T::SetPageSuffix);
  P.Property("PageNumSep", &T::PageNumSep, &T::SetPageNumSep);
  P.Property("PageNumberOffset", &T::PageNumberOffset, &T::SetPageNumberOffset).NoDefault();
  P.Property("MaxPagesOffset", &T::MaxPagesOffset, &T::SetMaxPagesOffset).NoDefault();
  P.Property("FixedWidth", &T::FixedWidth, &T::SetFixedWidth).NoDefault();
  P.Property("FixedHeight", &T::FixedHeight, &T::SetFixedHeight).NoDefault();
  P.Property("UseFixedWidth", &T::UseFixedWidth, &T::SetUseFixedWidth).NoDefault();
  P.Property("UseFixedHeight", &T::UseFixedHeight, &T::SetUseFixedHeight).NoDefault();
  P.Property("FitToPage", &T::FitToPage, &T::SetFitToPage).NoDefault();
  P.Property("JobName", &T::JobName, &T::SetJobName);
  P.Property("NoAutoSize", &T::NoAutoSize, &T::SetNoAutoSize).NoDefault();
  P.Property("NoAutoSizeRow", &T::NoAutoSizeRow, &T::SetNoAutoSizeRow).NoDefault();
  P.Property("PrintGraphics", &T::PrintGraphics, &T::SetPrintGraphics).NoDefault();
  P.Property("UseDisplayFont", &T::UseDisplayFont, &T::SetUseDisplayFont).NoDefault();
}

// -------------------------------------------------------------- TCellGraphic

TCellGraphic::~TCellGraphic() {
  // The cell type decides which pointer is meant and who owns it. Bitmaps, radio lists, pictures
  // and buttons are deleted only when FCellCreated says so; ctImages content goes regardless of
  // that flag; an icon lies in FIconObject, not FContentObject. Other types delete nothing. A new
  // type with content of its own needs a case here.
  switch (FCellType) {
    case ctBitmap: case ctRadio: case ctPicture: case ctFilePicture: case ctBitButton:
      if (FCellCreated) delete FContentObject;
      break;
    case ctImages: delete FContentObject; break;
    case ctIcon:
      if (FCellCreated) delete FIconObject;
      break;
    default: break;
  }
}

void TCellGraphic::Assign(TPersistent* Source) {
  // A null source also fails the cast and goes to the base class, like a source of a foreign
  // class.
  auto* S = dynamic_cast<TCellGraphic*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FCellType = S->FCellType;
  FCellVAlign = S->FCellVAlign;
  FCellHAlign = S->FCellHAlign;
  FCellIndex = S->FCellIndex;
  FCellTransparent = S->FCellTransparent;
  FCellValue = S->FCellValue;
  FCellAngle = S->FCellAngle;
  FCellBoolean = S->FCellBoolean;
  FCellErrFrom = S->FCellErrFrom;
  FCellErrLen = S->FCellErrLen;
  FCellText = S->FCellText;
  // FContentObject and FIconObject are not among the fields copied. As FCellCreated is, sharing
  // the pointers would leave two objects that each delete the same content.
  FCellCreated = S->FCellCreated;
  FProgressColor = S->FProgressColor;
  FProgressBackColor = S->FProgressBackColor;
}

// Data only chooses between the two check box types; the state is stored in FCellBoolean for both.
// Nothing is repainted here, so that is left to the caller.
void TCellGraphic::SetCheckBox(bool State, bool Data, TCellVAlign VAlign, TCellHAlign HAlign, bool Transparent) {
  FCellType = Data ? ctDataCheckBox : ctCheckBox;
  FCellBoolean = State;
  FCellVAlign = VAlign;
  FCellHAlign = HAlign;
  FCellTransparent = Transparent;
}

// For pictures two general fields take on a special meaning: FCellIndex is the margin taken off
// the cell's width and height, and the low byte of FCellAngle is the stretch mode. For other cell
// types the result is false and Width and Height stay untouched. Content that is missing or of an
// unknown class counts as 0 by 0, still with true.
bool TCellGraphic::FitPictureSize(Integer CellWidth, Integer CellHeight, Integer& Width, Integer& Height) const {
  if (FCellType != ctPicture && FCellType != ctFilePicture) return false;
  Integer PW = 0, PH = 0;
  // A TPicture is a holder for a graphic and not itself a TGraphic, so both have to be tried.
  if (auto* Pic = dynamic_cast<TPicture*>(FContentObject)) {
    PW = Pic->Width();
    PH = Pic->Height();
  } else if (auto* G = dynamic_cast<TGraphic*>(FContentObject)) {
    PW = G->Width();
    PH = G->Height();
  }
  // A margin wider than the cell leaves no room, not a negative size.
  const Integer AW = std::max(CellWidth - FCellIndex, 0), AH = std::max(CellHeight - FCellIndex, 0);
  auto Aspect = [&](bool CapAtOne) {
    // Each factor tells how much the picture may grow or shrink along one side. A side of length 0
    // gets the factor 1, which avoids a division by zero.
    Double FX = PW > 0 ? Double(AW) / PW : 1.0, FY = PH > 0 ? Double(AH) / PH : 1.0;
    if (CapAtOne) {
      FX = std::min(FX, 1.0);
      FY = std::min(FY, 1.0);
    }
    // The smaller factor wins, so the whole picture stays visible. That side is set to the cell's
    // size directly and only the other one is rounded. A picture of 100 by 200 in a room of 100 by
    // 100 has the factors 1 and 0.5, so the height becomes 100 and the width 50.
    if (FX >= FY) {
      Height = AH;
      Width = static_cast<Integer>(std::lround(PW * FY));
    } else {
      // Here the width is the tight side: 200 by 100 in a room of 100 by 100 has the factors 0.5
      // and 1 and becomes 100 by 50. Without the cap a small picture grows in the same way: 50 by
      // 20 becomes 100 by 40.
      Width = AW;
      Height = static_cast<Integer>(std::lround(PH * FX));
    }
  };
  // Measured against the room left after the margin, so a picture as large as the cell itself fits
  // only with a margin of 0.
  const bool Fits = PW <= AW && PH <= AH;
  // For a picture of 200 by 100 and a room of 100 by 100, mode 1 gives 100 by 100, mode 2 gives
  // 100 by 50, mode 3 gives 100 by 100 and mode 4 gives 100 by 50. A picture that fits is enlarged
  // by modes 1 and 2 but keeps its size in 3 and 4. Other modes give 200 by 100, which may be
  // larger than the cell.
  switch (FCellAngle & 0xFF) {
    case 1: Width = AW; Height = AH; break;
    case 2: Aspect(false); break;
    case 3:
      if (Fits) { Width = PW; Height = PH; }
      else { Width = AW; Height = AH; }
      break;
    case 4:
      if (Fits) { Width = PW; Height = PH; }
      else Aspect(true);
      break;
    default: Width = PW; Height = PH; break;
  }
  // The natural sizes come straight from the graphic, so a negative one is cut to 0 before it
  // reaches the caller.
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  return true;
}

// Assign does not use this list, so a new field has to be added in both places. The content
// pointers are not published, and the progress colours are copied by Assign but not listed.
void TCellGraphic::Publish(TPublisher<TCellGraphic>& P) {
  P.Property("CellType", &TCellGraphic::CellType, &TCellGraphic::SetCellType);
  P.Property("CellVAlign", &TCellGraphic::CellVAlign, &TCellGraphic::SetCellVAlign);
  P.Property("CellHAlign", &TCellGraphic::CellHAlign, &TCellGraphic::SetCellHAlign);
  P.Property("CellIndex", &TCellGraphic::CellIndex, &TCellGraphic::SetCellIndex);
  P.Property("CellTransparent", &TCellGraphic::CellTransparent, &TCellGraphic::SetCellTransparent);
  P.Property("CellCreated", &TCellGraphic::CellCreated, &TCellGraphic::SetCellCreated);
  P.Property("CellBoolean", &TCellGraphic::CellBoolean, &TCellGraphic::SetCellBoolean);
  P.Property("CellAngle", &TCellGraphic::CellAngle, &TCellGraphic::SetCellAngle);
  P.Property("CellValue", &TCellGraphic::CellValue, &TCellGraphic::SetCellValue);
  P.Property("CellErrFrom", &TCellGraphic::CellErrFrom, &TCellGraphic::SetCellErrFrom);
  P.Property("CellErrLen", &TCellGraphic::CellErrLen, &TCellGraphic::SetCellErrLen);
  P.Property("CellText", &TCellGraphic::CellText, &TCellGraphic::SetCellText);
}

// ---------------------------------------------------------------- TBands

void TBands::Changed() {
  // While the bands are off their colours and lengths do not show, so changing them needs no
  // repaint.
  if (FActive && FGrid) FGrid->Invalidate();
}

// Repaints directly, not through Changed: when the bands are switched off FActive is already
// false, Changed would do nothing, and the old bands would stay on the screen.
void TBands::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (FGrid) FGrid->Invalidate();
}

void TBands::SetPrimaryColor(TColor Value) {
  FPrimaryColor = Value;
  Changed();
}

void TBands::SetSecondaryColor(TColor Value) {
  FSecondaryColor = Value;
  Changed();
}

void TBands::SetPrimaryLength(Integer Value) {
  FPrimaryLength = Value;
  Changed();
}

void TBands::SetSecondaryLength(Integer Value) {
  FSecondaryLength = Value;
  Changed();
}

// Colours and lengths are written whatever their value, so a form keeps its bands even while
// Active is false.
void TBands::Publish(TPublisher<TBands>& P) {
  P.Property("Active", &TBands::Active, &TBands::SetActive).Default(false);
  P.Property("PrimaryColor", &TBands::PrimaryColor, &TBands::SetPrimaryColor).Type(TColorTypeInfo()).NoDefault();
  P.Property("PrimaryLength", &TBands::PrimaryLength, &TBands::SetPrimaryLength).NoDefault();
  P.Property("SecondaryColor", &TBands::SecondaryColor, &TBands::SetSecondaryColor)
      .Type(TColorTypeInfo())
      .NoDefault();
  P.Property("SecondaryLength", &TBands::SecondaryLength, &TBands::SetSecondaryLength).NoDefault();
  P.Property("Print", &TBands::Print, &TBands::SetPrint).Default(false);
}

// -------------------------------------------------------------- TBackGround

TBackGround::TBackGround(TExtStringGrid* AGrid) : FGrid(AGrid), FBitmap(std::make_unique<TBitmap>()) {}
TBackGround::~TBackGround() = default;

// Repaints even when the new value equals the old one, since nothing is compared first.
void TBackGround::Changed() {
  if (FGrid) FGrid->Invalidate();
}

// The picture is copied into the bitmap owned here. The caller keeps its own, and a pointer to
// this one obtained earlier stays good.
void TBackGround::SetBitmap(TBitmap* Value) {
  FBitmap->Assign(Value);
  Changed();
}

// The bitmap is an object property: Assign fills it through the contents, while the position and
// display modes are copied as ordinals.
void TBackGround::Publish(TPublisher<TBackGround>& P) {
  P.Property("Top", &TBackGround::Top, &TBackGround::SetTop).Default(0);
  P.Property("Left", &TBackGround::Left, &TBackGround::SetLeft).Default(0);
  P.Property("Display", &TBackGround::Display, &TBackGround::SetDisplay).Default(bdTile);
  P.Property("Bitmap", &TBackGround::Bitmap, &TBackGround::SetBitmap);
  P.Property("Cells", &TBackGround::Cells, &TBackGround::SetCells).Default(bcNormal);
}

// ------------------------------------------------------------- TSortSettings

TSortSettings::TSortSettings(TExtStringGrid* AGrid)
    : FGrid(AGrid),
      FUpGlyph(std::make_unique<TBitmap>()),
      FDownGlyph(std::make_unique<TBitmap>()),
      FIndexUpGlyph(std::make_unique<TBitmap>()),
      FIndexDownGlyph(std::make_unique<TBitmap>()) {}

TSortSettings::~TSortSettings() = default;

void TSortSettings::SetRow(Integer Value) {
  // While the form is read the fixed rows may come later: the grid's Loaded checks.
  if (FGrid && !FGrid->ComponentState().Contains(csLoading) && Value >= FGrid->FixedRows())
    throw Exception("Sort row should be smaller than number of fixed rows");
  // Reached only when the check has passed, so a refused value leaves the old row in place. With
  // two fixed rows 0 and 1 are accepted and 2 throws. With no fixed rows even 0 throws, outside
  // loading.
  FRow = Value;
}

// Makes up for the check that SetRow leaves out while the form is read. It resets without an
// exception: a stored row of 3 in a grid with two fixed rows becomes 0. A row of 0 is left alone,
// even if the grid has no fixed rows.
void TSortSettings::CheckRow() {
  if (FGrid && FRow != 0 && FRow >= FGrid->FixedRows()) FRow = 0;
}

void TSortSettings::Publish(TPublisher<TSortSettings>& P) {
  using T = TSortSettings;
  // Full and AutoFormat are on by default, the other switches off. FixedCols is a switch here, not
  // a number of columns as the grid's property of that name is.
  P.Property("AutoColumnMerge", &T::AutoColumnMerge, &T::SetAutoColumnMerge).Default(false);
  P.Property("Column", &T::Column, &T::SetColumn).Default(0);
  P.Property("Show", &T::Show, &T::SetShow).Default(false);
  P.Property("IndexShow", &T::IndexShow, &T::SetIndexShow).Default(false);
  P.Property("IndexColor", &T::IndexColor, &T::SetIndexColor).Type(TColorTypeInfo()).Default(clYellow);
  P.Property("Full", &T::Full, &T::SetFull).Default(true);
  P.Property("SingleColumn", &T::SingleColumn, &T::SetSingleColumn).Default(false);
  P.Property("IgnoreBlanks", &T::IgnoreBlanks, &T::SetIgnoreBlanks).Default(false);
  P.Property("BlankPos", &T::BlankPos, &T::SetBlankPos).Default(blFirst);
  P.Property("AutoFormat", &T::AutoFormat, &T::SetAutoFormat).Default(true);
  P.Property("Direction", &T::Direction, &T::SetDirection).Default(sdAscending);
  P.Property("UpGlyph", &T::UpGlyph, &T::SetUpGlyph);
  P.Property("DownGlyph", &T::DownGlyph, &T::SetDownGlyph);
  P.Property("IndexUpGlyph", &T::IndexUpGlyph, &T::SetIndexUpGlyph);
  P.Property("IndexDownGlyph", &T::IndexDownGlyph, &T::SetIndexDownGlyph);
  P.Property("InitSortDirection", &T::InitSortDirection, &T::SetInitSortDirection).Default(sdAscending);
  P.Property("FixedCols", &T::FixedCols, &T::SetFixedCols).Default(false);
  P.Property("NormalCellsOnly", &T::NormalCellsOnly, &T::SetNormalCellsOnly).Default(false);
  // Goes through SetRow, so an Assign outside loading throws if the receiving grid has too few
  // fixed rows for the copied value.
  P.Property("Row", &T::Row, &T::SetRow).Default(0);
  P.Property("UndoSort", &T::UndoSort, &T::SetUndoSort).Default(false);
}

// -------------------------------------------------------------- TControlLook

TControlLook::TControlLook(TExtStringGrid* AGrid) : FGrid(AGrid) {
  // Fills every slot, because SetGlyph uses a slot without testing it for null.
  for (auto& G : FGlyphs) G = std::make_unique<TBitmap>();
}
TControlLook::~TControlLook() = default;

void TControlLook::Changed() {
  if (FGrid) FGrid->Invalidate();
}

// The index has to lie within FGlyphs, as it is not checked. The picture is copied into the slot's
// own bitmap, so the caller's bitmap stays the caller's.
void TControlLook::SetGlyph(Integer Index, TBitmap* Value) {
  FGlyphs[Index]->Assign(Value);
  Changed();
}

void TControlLook::Publish(TPublisher<TControlLook>& P) {
  using T = TControlLook;
  // The sizes and margins with a default are left out of a form when they equal it, so changing a
  // number here also changes what existing forms mean. The member's initial value has to change
  // along with it.
  P.Property("Color", &T::Color, &T::SetColor).Type(TColorTypeInfo()).Default(clBlack);
  P.Property("CheckedGlyph", &T::CheckedGlyph, &T::SetCheckedGlyph);
  P.Property("UnCheckedGlyph", &T::UnCheckedGlyph, &T::SetUnCheckedGlyph);
  P.Property("RadioOnGlyph", &T::RadioOnGlyph, &T::SetRadioOnGlyph);
  P.Property("RadioOffGlyph", &T::RadioOffGlyph, &T::SetRadioOffGlyph);
  P.Property("CheckSize", &T::CheckSize, &T::SetCheckSize).Default(15);
  P.Property("RadioSize", &T::RadioSize, &T::SetRadioSize).Default(10);
  P.Property("ControlStyle", &T::ControlStyle, &T::SetControlStyle).Default(csWinXP);
  P.Property("DropDownAlwaysVisible", &T::DropDownAlwaysVisible, &T::SetDropDownAlwaysVisible).Default(false);
  P.Property("FlatButton", &T::FlatButton, &T::SetFlatButton).Default(false);
  P.Property("ProgressMarginX", &T::ProgressMarginX, &T::SetProgressMarginX).Default(2);
  P.Property("ProgressMarginY", &T::ProgressMarginY, &T::SetProgressMarginY).Default(2);
  P.Property("ProgressXP", &T::ProgressXP, &T::SetProgressXP).Default(false);
}

void TDragDropSettings::Publish(TPublisher<TDragDropSettings>& P) {
  using T = TDragDropSettings;
  // Files and text are accepted by default, yet that has no effect until OleDropTarget is on,
  // because only then does the grid have a target to pass the flags to.
  P.Property("OleAcceptFiles", &T::OleAcceptFiles, &T::SetOleAcceptFiles).Default(true);
  P.Property("OleAcceptText", &T::OleAcceptText, &T::SetOleAcceptText).Default(true);
  P.Property("OleCopyAlways", &T::OleCopyAlways, &T::SetOleCopyAlways).Default(false);
  // Its setter registers or revokes the grid at once, so reading a form or an Assign does that
  // too. A registration that comes before the window exists waits for the window.
  P.Property("OleDropTarget", &T::OleDropTarget, &T::SetOleDropTarget).Default(false);
  P.Property("OleDropSource", &T::OleDropSource, &T::SetOleDropSource).Default(false);
  P.Property("OleEntireRows", &T::OleEntireRows, &T::SetOleEntireRows).Default(false);
  P.Property("OleInsertRows", &T::OleInsertRows, &T::SetOleInsertRows).Default(false);
  P.Property("OleRemoveRows", &T::OleRemoveRows, &T::SetOleRemoveRows).Default(false);
  P.Property("OleDropRTF", &T::OleDropRTF, &T::SetOleDropRTF).Default(false);
  P.Property("OleColumnDragDrop", &T::OleColumnDragDrop, &T::SetOleColumnDragDrop).Default(false);
}

void TGrouping::Publish(TPublisher<TGrouping>& P) {
  using T = TGrouping;
  // The six colours default to clNone, so a form that does not mention them leaves them without a
  // colour. The second colour of each pair, with To in its name, is a property of its own and is
  // not derived from the first.
  P.Property("HeaderColor", &T::HeaderColor, &T::SetHeaderColor).Type(TColorTypeInfo()).Default(clNone);
  P.Property("HeaderColorTo", &T::HeaderColorTo, &T::SetHeaderColorTo).Type(TColorTypeInfo()).Default(clNone);
  P.Property("HeaderTextColor", &T::HeaderTextColor, &T::SetHeaderTextColor).Type(TColorTypeInfo()).Default(clNone);
  P.Property("SummaryColor", &T::SummaryColor, &T::SetSummaryColor).Type(TColorTypeInfo()).Default(clNone);
  P.Property("SummaryColorTo", &T::SummaryColorTo, &T::SetSummaryColorTo).Type(TColorTypeInfo()).Default(clNone);
  P.Property("SummaryTextColor", &T::SummaryTextColor, &T::SetSummaryTextColor)
      .Type(TColorTypeInfo())
      .Default(clNone);
  P.Property("MergeHeader", &T::MergeHeader, &T::SetMergeHeader).Default(false);
  P.Property("MergeSummary", &T::MergeSummary, &T::SetMergeSummary).Default(false);
  P.Property("Summary", &T::Summary, &T::SetSummary).Default(false);
}

// Column, condition, prefix and suffix have no default. CaseSensitive is on unless the form says
// otherwise, and an Operation of foNONE is left out.
void TFilterData::Publish(TPublisher<TFilterData>& P) {
  P.Property("Column", &TFilterData::Column, &TFilterData::SetColumn);
  P.Property("Condition", &TFilterData::Condition, &TFilterData::SetCondition);
  P.Property("CaseSensitive", &TFilterData::CaseSensitive, &TFilterData::SetCaseSensitive).Default(true);
  P.Property("Prefix", &TFilterData::Prefix, &TFilterData::SetPrefix);
  P.Property("Suffix", &TFilterData::Suffix, &TFilterData::SetSuffix);
  P.Property("Operation", &TFilterData::Operation, &TFilterData::SetOperation).Default(foNONE);
}

// The grid is the owner, and the class passed along makes the collection create its items as
// TFilterData.
TFilter::TFilter(TExtStringGrid* AGrid) : TOwnedCollection(AGrid, TFilterData::StaticClass()) {}

// The list is made with the item, so Assign always has one to copy the source's lines into.
TGridItem::TGridItem(TCollection* Collection) : TCollectionItem(Collection), FItems(std::make_unique<TStringList>()) {}
TGridItem::~TGridItem() = default;

void TGridItem::Publish(TPublisher<TGridItem>& P) {
  P.Property("Idx", &TGridItem::Idx, &TGridItem::SetIdx);
  P.Property("Height", &TGridItem::Height, &TGridItem::SetHeight);
  P.Property("Items", &TGridItem::Items, &TGridItem::SetItems);
}

// ------------------------------------------------------------ TFloatingFooter

void TFloatingFooter::Apply() {
  // Brings the grid and its footer panel in line with the settings as a whole, so it can be called
  // after any change and in any order. Without a grid the settings wait in their fields.
  if (!FGrid) return;
  // One flag drives both calls below, so the last row is hidden exactly while a fixed footer is
  // counted. Hiding the footer or choosing another style gives the row back to the grid.
  const bool LastRow = FVisible && FFooterStyle == fsFixedLastRow;
  FGrid->SetLastRowHidden(LastRow);
  FGrid->SetFixedFooters(LastRow ? 1 : 0);
  if (TFooterPanel* Panel = FGrid->FooterPanel()) {
    // The panel is one pixel lower than the set height: 20 gives 19, and 0 stays 0 instead of
    // becoming -1. A hidden footer gets 0, while FHeight keeps the set value for when it is shown
    // again.
    Panel->SetHeight(FVisible ? std::max(FHeight - 1, 0) : 0);
    Panel->SetVisible(FVisible);
    Panel->Invalidate();
  }
  // The grid is repainted even when it has no panel, because the hidden last row changes its own
  // picture.
  FGrid->Invalidate();
}

// Enough for colour, column and template, which change what the panel shows but not its size or
// the grid's rows.
void TFloatingFooter::RepaintPanel() {
  if (FGrid && FGrid->FooterPanel()) FGrid->FooterPanel()->Invalidate();
}

// Setting the same value again returns early, which saves Apply's resizing and the repaint of the
// whole grid.
void TFloatingFooter::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Apply();
}

// Needs the full Apply, because the style decides together with FVisible whether the grid's last
// row is hidden.
void TFloatingFooter::SetFooterStyle(TFooterStyle Value) {
  if (FFooterStyle == Value) return;
  FFooterStyle = Value;
  Apply();
}

void TFloatingFooter::SetColor(TColor Value) {
  FColor = Value;
  RepaintPanel();
}

void TFloatingFooter::SetColumn(Integer Value) {
  FColumn = Value;
  RepaintPanel();
}

void TFloatingFooter::SetCustomTemplate(const std::string& Value) {
  FCustomTemplate = Value;
  RepaintPanel();
}

void TFloatingFooter::SetHeight(Integer Value) {
  // A negative height is stored as 0. While the footer is hidden the panel is left alone, and
  // Apply uses the stored height once the footer is shown. The rows of the grid do not depend on
  // the height, so the full Apply is not needed here.
  FHeight = std::max(Value, 0);
  if (FVisible && FGrid && FGrid->FooterPanel()) FGrid->FooterPanel()->SetHeight(std::max(FHeight - 1, 0));
}

void TFloatingFooter::Publish(TPublisher<TFloatingFooter>& P) {
  using T = TFloatingFooter;
  // Height is not in this list, so Assign does not carry it over. Visible and FooterStyle go
  // through setters that call Apply, so copying them reshapes the receiving grid at once.
  P.Property("Color", &T::Color, &T::SetColor).Default(clBtnFace);
  P.Property("Column", &T::Column, &T::SetColumn).Default(0);
  P.Property("CustomTemplate", &T::CustomTemplate, &T::SetCustomTemplate);
  P.Property("FooterStyle", &T::FooterStyle, &T::SetFooterStyle).Default(fsFixedLastRow);
  P.Property("Visible", &T::Visible, &T::SetVisible).Default(false);
}

// Replaces each mark of the form <#N> by the text with index N, counted from 0, and keeps
// everything else. "Sum: <#1>" with the texts "a" and "42" becomes "Sum: 42". Inserted texts go
// straight to the result and are not searched again, so a mark inside one of them stays as it is.
std::string ExpandFooterTemplate(std::string_view Template, const std::vector<std::string>& Texts) {
  std::string Out;
  for (;;) {
    const size_t Open = Template.find("<#");
    if (Open == std::string_view::npos) break;
    const size_t Close = Template.find('>', Open + 2);
    // A mark that is never closed is ordinary text: the loop ends and the rest, with its "<#", is
    // added unchanged after it.
    if (Close == std::string_view::npos) break;
    Out.append(Template.substr(0, Open));
    // A mark whose content is not a number, is negative or is beyond the last text is dropped and
    // leaves nothing behind: with two texts "a<#9>b" becomes "ab".
    Integer N = -1;
    if (TryStrToInt(std::string(Template.substr(Open + 2, Close - Open - 2)), N) && N >= 0 &&
        N < Integer(Texts.size()))
      Out += Texts[size_t(N)];
    // Only the view moves on, past the closing bracket; the caller's string is not changed. Each
    // round shortens the rest by at least three characters, so the loop comes to an end.
    Template.remove_prefix(Close + 1);
  }
  // What follows the last complete mark, or the whole template if it has none.
  Out.append(Template);
  return Out;
}
