/*
 * Stores a grid of colours and shows it in a drop-down window where the user picks one. The grid
 * keeps its cells in a single row-by-row vector, and reads or writes of a single cell are
 * bounds-checked and throw. The window reduces mouse and key input to one selected cell,
 * FSelectedCell, and reports a choice through OnColorSelected before it closes. DoClose then
 * notifies OnPaletteClose once and asks for the window to be freed. While it lives, the window
 * replaces the application's deactivate and hint handlers, and FInColorDialog and FClosing decide
 * when a close is refused.
 */
#include "ui/CBtnForm.h"

#include "platform/classes/Filer.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdDraw.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <memory>

// ===========================================================================
// The colour grid

namespace {
constexpr char IndexError[] = "Array index out of bounds";
}

TColorArrayClass::TColorArrayClass(Integer AXSize, Integer AYSize) { Resize(AXSize, AYSize); }

// Negative sizes count as zero, which gives an empty grid. The old colours are not carried over,
// because a new width would shift the cells in the row-by-row vector.
void TColorArrayClass::Resize(Integer AXSize, Integer AYSize) {
  FXSize = AXSize < 0 ? 0 : AXSize;
  FYSize = AYSize < 0 ? 0 : AYSize;
  FColors.assign(static_cast<size_t>(FXSize) * static_cast<size_t>(FYSize), 0);
}

void TColorArrayClass::SetXSize(Integer Value) {
  if (Value != FXSize) Resize(Value, FYSize);
}

void TColorArrayClass::SetYSize(Integer Value) {
  if (Value != FYSize) Resize(FXSize, Value);
}

// Turns a 1-based cell into a 0-based vector position, row by row. In a 4 by 5 grid, (3, 2) gives
// 1 * 4 + 2 = 6, the same element ItemByIndex(7) reads. The range check comes first, since a
// column that is too large would otherwise land silently in the next row.
size_t TColorArrayClass::Slot(Integer X, Integer Y) const {
  if (X < 1 || X > FXSize || Y < 1 || Y > FYSize) throw EColorArrayIndexError(IndexError);
  return static_cast<size_t>(Y - 1) * static_cast<size_t>(FXSize) + static_cast<size_t>(X - 1);
}

TColor TColorArrayClass::Items(Integer X, Integer Y) const { return FColors[Slot(X, Y)]; }

void TColorArrayClass::SetItems(Integer X, Integer Y, TColor Value) { FColors[Slot(X, Y)] = Value; }

TColor TColorArrayClass::ItemByIndex(Integer Index) const {
  if (Index < 1 || Index > Count()) throw EColorArrayIndexError(IndexError);
  return FColors[static_cast<size_t>(Index - 1)];
}

// Sizes and cells are copied together, so this grid takes on the shape of the source without
// passing through Resize. A source of another type, or null, fails the cast and goes to the base
// class.
void TColorArrayClass::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TColorArrayClass*>(Source)) {
    FXSize = Other->FXSize;
    FYSize = Other->FYSize;
    FColors = Other->FColors;
    return;
  }
  TPersistent::Assign(Source);
}

bool TColorArrayClass::IsEqual(const TColorArrayClass* Other) const {
  if (Other == this) return true;
  if (!Other || Other->FXSize != FXSize || Other->FYSize != FYSize) return false;
  return Other->FColors == FColors;
}

void TColorArrayClass::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineProperty("Colors", [this](TReader* R) { ReadColors(R); }, [this](TWriter* W) { WriteColors(W); },
                        true);
}

// Column by column: (1, 1), (1, 2), ... (1, YSize), (2, 1), ...
void TColorArrayClass::ReadColors(TReader* Reader) {
  // The sizes must be set before this list is read: they determine where each value goes, and a
  // later size change would wipe the cells. A list that is too short leaves the remaining cells as
  // they were.
  Reader->ReadListBegin();
  Integer K = 0;
  while (!Reader->EndOfList()) {
    const TColor C = Reader->ReadInteger();
    // Besides rejecting surplus values, this check keeps the division below from running with
    // FYSize at zero, because Count() is then zero as well. In a 4 by 5 grid, K = 7 goes to column
    // 7 / 5 + 1 = 2, row 7 % 5 + 1 = 3.
    if (K >= Count()) throw EColorArrayIndexError(IndexError);
    SetItems(K / FYSize + 1, K % FYSize + 1, C);
    ++K;
  }
  Reader->ReadListEnd();
}

void TColorArrayClass::WriteColors(TWriter* Writer) {
  Writer->WriteListBegin();
  // The column loop has to stay outside: ReadColors derives each cell from its position in the
  // list, so swapping the loops would scramble saved grids.
  for (Integer X = 1; X <= FXSize; ++X)
    for (Integer Y = 1; Y <= FYSize; ++Y) Writer->WriteInteger(Items(X, Y));
  Writer->WriteListEnd();
}

void TColorArrayClass::Publish(TPublisher<TColorArrayClass>& P) {
  P.Property("XSize", &TColorArrayClass::XSize, &TColorArrayClass::SetXSize).NoDefault();
  P.Property("YSize", &TColorArrayClass::YSize, &TColorArrayClass::SetYSize).NoDefault();
}

void SetDefaultPaletteColors(TColorArrayClass* Colors) {
  // Displays here are true-colour, so the fixed table applies (a 16-colour
  // display would take the device's solid pens instead).
  static constexpr Byte Table[5][4][3] = {
      {{255, 255, 255}, {0, 0, 0}, {191, 191, 191}, {127, 127, 127}},
      {{255, 0, 0}, {127, 0, 0}, {255, 255, 0}, {127, 127, 0}},
      {{0, 255, 0}, {0, 127, 0}, {0, 255, 255}, {0, 127, 127}},
      {{0, 0, 255}, {0, 0, 127}, {255, 0, 255}, {127, 0, 127}},
      {{191, 215, 191}, {159, 191, 239}, {255, 247, 239}, {159, 159, 159}}};
  // The sizes come before the colours because a size change clears the grid. The table is indexed
  // row first, so cell (2, 1) takes Table[0][1], which is black.
  Colors->SetXSize(4);
  Colors->SetYSize(5);
  for (Integer Y = 1; Y <= 5; ++Y)
    for (Integer X = 1; X <= 4; ++X) {
      const auto& C = Table[Y - 1][X - 1];
      Colors->SetItems(X, Y, static_cast<TColor>(RGB(C[0], C[1], C[2])));
    }
}

// ===========================================================================
// The palette window

namespace {
// The cells cover 72 by 90 pixels. The separator at 93 and the button at 98 are fixed numbers
// placed below that area, so a change here means changing them too.
constexpr Integer CellSize = 18;
constexpr Integer GridColumns = 4, GridRows = 5;
}  // namespace

TCCColorButtonPalette::TCCColorButtonPalette(TComponent* AOwner)
    : TForm(AOwner),
      FPaletteColors(std::make_unique<TColorArrayClass>(4, 5)),
      FCustomColors(std::make_unique<TColorArrayClass>(8, 2)),
      FOtherColor(clBtnFace),
      FCurrentColor(clBlack) {
  SetDefaultPaletteColors(FPaletteColors.get());
  for (Integer X = 1; X <= 8; ++X)
    for (Integer Y = 1; Y <= 2; ++Y) FCustomColors->SetItems(X, Y, 0xFFFFFF);
  if (Application) {
    // The earlier handlers are kept for two purposes: the replacements pass events on to them, and
    // the destructor puts them back. The flag records that the swap took place, so a window
    // created without an Application restores nothing.
    FOldAppDeactivate = Application->OnDeactivate();
    FOldAppShowHint = Application->OnShowHint();
    Application->SetOnDeactivate(TNotifyEvent(this, &TCCColorButtonPalette::AppDeactivate));
    Application->SetOnShowHint(TShowHintEvent(this, &TCCColorButtonPalette::AppShowHint));
    FAppHandlersInstalled = true;
  }
}

TCCColorButtonPalette::~TCCColorButtonPalette() {
  // Without this the application would keep calling methods of a destroyed window.
  if (FAppHandlersInstalled && Application) {
    Application->SetOnDeactivate(FOldAppDeactivate);
    Application->SetOnShowHint(FOldAppShowHint);
  }
}

void TCCColorButtonPalette::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // No title bar; a thin frame keeps the drop-down apart from what lies below.
  Params.Style = (Params.Style & ~Cardinal(WS_CAPTION)) | WS_BORDER;
}

void TCCColorButtonPalette::FormCreate(TObject*) {
  // The client area is 72 wide, so the button gets 50 pixels and the strip to its right stays free
  // for the other-colour cell, which starts at 72 - 19 = 53. The height follows from the button,
  // so it is set last.
  SetClientWidth(GridColumns * CellSize);
  btnOther->SetTop(98);
  btnOther->SetWidth(ClientWidth() - 22);
  SetClientHeight(btnOther->Top() + btnOther->Height() + 2);
}

void TCCColorButtonPalette::SetOtherColor(TColor Value) {
  if (FOtherColor == Value) return;
  FOtherColor = Value;
  Invalidate();
}

void TCCColorButtonPalette::SetShowColorHints(bool Value) {
  FShowColorHints = Value;
  SetShowHint(Value);
  // The application shows hints only for controls that have one; the text
  // is replaced cell by cell in AppShowHint.
  SetHint(Value ? "RGB" : "");
}

void TCCColorButtonPalette::SetCurrentColor(TColor Value) {
  FCurrentColor = Value;
  // Both sides are converted to RGB, so a system colour matches a cell that looks the same. The
  // search runs down each column in turn and the first match wins: clBlack selects (2, 1) in the
  // default grid. Without a match the selected cell stays as it was. The palette colours must be
  // in place before this call.
  const Integer Wanted = ColorToRGB(Value);
  for (Integer X = 1; X <= GridColumns; ++X)
    for (Integer Y = 1; Y <= GridRows; ++Y)
      if (ColorToRGB(FPaletteColors->Items(X, Y)) == Wanted) {
        SelectCell({X, Y});
        return;
      }
  SetOtherColor(Value);
}

// --- Layout --------------------------------------------------------------------

TRect TCCColorButtonPalette::CellRect(TPaletteCell Cell) const {
  // Row 0 is the cell beside the button, whatever its column, and is centred on the button's
  // height. Grid cells follow from their numbers: (3, 2) covers 36 to 54 across and 18 to 36 down.
  if (Cell.Y == 0) {
    const Integer Left = const_cast<TCCColorButtonPalette*>(this)->ClientWidth() - 19;
    const Integer Top = btnOther ? btnOther->Top() + (btnOther->Height() - 16) / 2 - 1 : 99;
    return {Left, Top, Left + CellSize, Top + CellSize};
  }
  return {(Cell.X - 1) * CellSize, (Cell.Y - 1) * CellSize, Cell.X * CellSize, Cell.Y * CellSize};
}

TPaletteCell TCCColorButtonPalette::CellAt(TPoint P) const {
  const Integer W = const_cast<TCCColorButtonPalette*>(this)->ClientWidth();
  if (P.X >= W - 19 && P.X <= W - 1 && P.Y >= 96 && P.Y <= 113) return {0, 0};
  // Integer division rounds towards zero, so without this test a point at -5 would count as column
  // 1. Inside the grid, (40, 20) gives column 40 / 18 + 1 = 3 and row 20 / 18 + 1 = 2. The default
  // cell (-1, -1) returned for a miss fails IsValidCell.
  if (P.X < 0 || P.Y < 0) return {};
  const TPaletteCell C{P.X / CellSize + 1, P.Y / CellSize + 1};
  return (C.X <= GridColumns && C.Y <= GridRows) ? C : TPaletteCell{};
}

TPaletteCell TCCColorButtonPalette::CellAtCursor() const {
  TPoint P;
  GetCursorPos(&P);
  return CellAt(const_cast<TCCColorButtonPalette*>(this)->ScreenToClient(P));
}

bool TCCColorButtonPalette::IsValidCell(TPaletteCell Cell) {
  return Cell.Y == 0 || (Cell.X >= 1 && Cell.X <= GridColumns && Cell.Y >= 1 && Cell.Y <= GridRows);
}

// Call it with a valid cell only: outside row 0 the grid lookup throws for a position it does not
// have. The palette grid must therefore stay at least 4 by 5.
TColor TCCColorButtonPalette::CellColor(TPaletteCell Cell) const {
  return Cell.Y == 0 ? FOtherColor : FPaletteColors->Items(Cell.X, Cell.Y);
}

// --- Drawing -------------------------------------------------------------------

void TCCColorButtonPalette::DrawCell(TPaletteCell Cell, bool Highlighted) {
  // A cell may be selected before the window has a handle; drawing is then left to the first
  // Paint.
  if (!IsValidCell(Cell) || !HandleAllocated()) return;
  HDC Dc = Canvas()->Handle();
  TRect R = CellRect(Cell);
  if (Highlighted) {
    ctl::Frame3D(Dc, R, cl3DDkShadow, cl3DDkShadow, 1);
    ctl::Frame3D(Dc, R, clBtnHighlight, clBtnHighlight, 1);
    ctl::Frame3D(Dc, R, cl3DDkShadow, cl3DDkShadow, 1);
  } else {
    ctl::Frame3D(Dc, R, Color(), Color(), 1);
    ctl::Frame3D(Dc, R, clBtnShadow, clBtnHighlight, 1);
    ctl::Frame3D(Dc, R, cl3DDkShadow, cl3DLight, 1);
  }
  ctl::FillSolid(Dc, R, CellColor(Cell));
}

void TCCColorButtonPalette::DrawSeparator() {
  HDC Dc = Canvas()->Handle();
  const Integer W = ClientWidth();
  ctl::FillSolid(Dc, {2, 93, W - 2, 94}, clBtnShadow);
  ctl::FillSolid(Dc, {2, 94, W - 2, 95}, clBtnHighlight);
}

void TCCColorButtonPalette::Paint() {
  for (Integer X = 1; X <= GridColumns; ++X)
    for (Integer Y = 1; Y <= GridRows; ++Y) DrawCell({X, Y}, false);
  DrawSeparator();
  DrawCell({0, 0}, false);
  // The selection keeps its look across repaints.
  if (IsValidCell(FSelectedCell)) DrawCell(FSelectedCell, true);
  TForm::Paint();
}

// An invalid cell leaves the selection alone, so moving the mouse off the cells keeps the last one
// highlighted. The new cell is stored even without a window handle, and Paint shows it later.
// Otherwise just the old and new cells are invalidated, without erasing the background.
void TCCColorButtonPalette::SelectCell(TPaletteCell Cell) {
  if (Cell == FSelectedCell || !IsValidCell(Cell)) return;
  const TPaletteCell Old = FSelectedCell;
  FSelectedCell = Cell;
  if (!HandleAllocated()) return;
  for (const TPaletteCell& C : {Old, Cell})
    if (IsValidCell(C)) {
      const TRect R = CellRect(C);
      InvalidateRect(Handle(), &R, false);
    }
}

// --- Mouse and keys --------------------------------------------------------------

void TCCColorButtonPalette::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  SelectCell(CellAt({X, Y}));
  TForm::MouseMove(Shift, X, Y);
}

void TCCColorButtonPalette::ReportCell(TPaletteCell Cell) {
  // Enter, or a click between the cells, can arrive with no valid cell; nothing is reported then.
  if (!IsValidCell(Cell)) return;
  FOnColorSelected(this, Cell.Y == 0, CellColor(Cell));
}

void TCCColorButtonPalette::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TForm::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // The report goes out before Close, so the receiver has the colour by the time OnPaletteClose
  // runs. A left click that hits no cell still closes the window.
  ReportCell(CellAt({X, Y}));
  Close();
}

void TCCColorButtonPalette::KeyDown(Word& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  // With nothing selected yet, the first key only selects the top left cell, whichever key it is.
  if (!IsValidCell(FSelectedCell)) {
    SelectCell({1, 1});
    return;
  }
  TPaletteCell C = FSelectedCell;
  // Left and Right wrap within a row and do nothing on the other-colour cell. Up and Down run in a
  // ring through row 0: Up from (3, 1) gives (3, 0), and Up again gives (3, 5). The mouse selects
  // that cell as (0, 0), so Down from there gives column 0, which is corrected to 1.
  switch (Key) {
    case VK_LEFT:
      if (C.Y == 0) return;
      C.X = C.X == 1 ? GridColumns : C.X - 1;
      break;
    case VK_RIGHT:
      if (C.Y == 0) return;
      C.X = C.X == GridColumns ? 1 : C.X + 1;
      break;
    case VK_UP: C.Y = C.Y == 0 ? GridRows : C.Y - 1; break;
    case VK_DOWN: C.Y = C.Y == GridRows ? 0 : C.Y + 1; break;
    default: return;
  }
  // Row 0 is one cell whatever the column; coming back from it keeps the column.
  if (C.Y != 0 && (C.X < 1 || C.X > GridColumns)) C.X = 1;
  SelectCell(C);
}

void TCCColorButtonPalette::KeyPress(char16_t& Key) {
  TForm::KeyPress(Key);
  if (Key == u'\r') {
    ReportCell(FSelectedCell);
    // Must be set before Close, because the OnPaletteClose handler runs inside it and asks
    // ClosedByKey how the window was closed.
    FClosedByKey = true;
    Close();
  } else if (Key == 27) {
    FClosedByKey = true;
    Close();
  }
}

// --- Hints ---------------------------------------------------------------------

std::string TCCColorButtonPalette::GetColorHintText(TColor AColor, Integer X, Integer Y) {
  // System colours are resolved first, so the numbers are those on screen. Each part is padded to
  // three digits, as in "RGB = 000 127 000". The handler may replace the text, and emptying it
  // suppresses the hint in AppShowHint.
  const Integer Rgb = ColorToRGB(AColor);
  std::string Hint = Format("RGB = %.3d %.3d %.3d", {GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb)});
  DoGetColorHintText(AColor, X, Y, Hint);
  return Hint;
}

void TCCColorButtonPalette::DoGetColorHintText(TColor AColor, Integer X, Integer Y, std::string& HintStr) {
  FOnGetColorHintText(this, AColor, X, Y, HintStr);
}

void TCCColorButtonPalette::AppShowHint(std::string& HintStr, bool& CanShow, THintInfo& HintInfo) {
  // The application raises this event for hints of other controls too; those go to the earlier
  // handler unchanged.
  if (HintInfo.HintControl == this) {
    const TPaletteCell Cell = CellAtCursor();
    if (!IsValidCell(Cell)) {
      CanShow = false;
    } else {
      const TRect R = CellRect(Cell);
      // Limiting the hint to the cell's rectangle makes the application ask again once the cursor
      // enters another cell, which then gets its own text.
      HintInfo.CursorRect = R;
      HintStr = GetColorHintText(CellColor(Cell), Cell.X, Cell.Y);
      CanShow = !HintStr.empty();
      HintInfo.HintStr = HintStr;
      HintInfo.HintPos = ClientToScreen({R.Left, R.Bottom + 8});
    }
  }
  FOldAppShowHint(HintStr, CanShow, HintInfo);
}

// --- Other colour ------------------------------------------------------------------

void TCCColorButtonPalette::btnOtherClick(TObject*) {
  auto Dialog = std::make_unique<TColorDialog>(this);
  TColorDialogOptions Options = Dialog->Options();
  Options.Include(cdFullOpen);
  Dialog->SetOptions(Options);
  Dialog->SetColor(FOtherColor);
  // Slots are lettered row by row: (3, 2) becomes 64 + 8 + 3 = 75, the letter K. The reading loop
  // below reverses this, as K is slot 10 and gives column 10 % 8 + 1 = 3, row 10 / 8 + 1 = 2.
  for (Integer Y = 1; Y <= 2; ++Y)
    for (Integer X = 1; X <= 8; ++X) {
      const char Letter = static_cast<char>(64 + (Y - 1) * 8 + X);
      Dialog->CustomColors()->Add(std::string("Color") + Letter + "=" +
                                  Format("%.8X", {FCustomColors->Items(X, Y)}));
    }
  bool Confirmed = false;
  // The dialog takes the activation away from this window, which would normally close it. The flag
  // makes CloseQuery and AppDeactivate hold back. The guard clears it even if the dialog throws,
  // and before the Close at the end, which would otherwise be refused.
  FInColorDialog = true;
  {
    TScopeGuard InDialog([&] { FInColorDialog = false; });
    Confirmed = Dialog->Execute();
    if (Confirmed) {
      FOtherColor = Dialog->Color();
      TStrings* Lines = Dialog->CustomColors();
      for (Integer I = 0; I < Lines->Count(); ++I) {
        const std::string Line = Lines->Strings(I);
        const size_t Eq = Line.find('=');
        // A line must name a slot "ColorA".."ColorP"; anything else is skipped.
        if (Eq != 6 || Line.compare(0, 5, "Color") != 0 || Line[5] < 'A' || Line[5] > 'P') continue;
        const Integer Slot = Line[5] - 'A';
        const std::string Text = Line.substr(Eq + 1, 9);
        Integer Value = 0;
        // Six digits need their red and blue swapped: "FF8000" becomes RGB(255, 128, 0), stored as
        // $000080FF. Other lengths, such as the eight digits written above, are taken as they
        // stand, and unreadable text becomes white.
        if (Text.size() == 6 && TryStrToInt("$" + Text, Value))
          // The dialog's own six-digit form is red first.
          Value = static_cast<Integer>(RGB(static_cast<Byte>(Value >> 16), static_cast<Byte>(Value >> 8),
                                           static_cast<Byte>(Value)));
        else if (!TryStrToInt("$" + Text, Value))
          Value = 0xFFFFFF;
        FCustomColors->SetItems(Slot % 8 + 1, Slot / 8 + 1, Value);
      }
    }
  }
  // The palette is the dialog's owner, so the dialog is destroyed before Close starts the
  // palette's own release. After a cancel the palette stays open with its colours unchanged.
  Dialog.reset();
  if (Confirmed) {
    Invalidate();
    FOnColorSelected(this, true, FOtherColor);
    Close();
  }
}

// --- Closing -------------------------------------------------------------------

void TCCColorButtonPalette::Deactivate() {
  TForm::Deactivate();
  Close();
}

void TCCColorButtonPalette::AppDeactivate(TObject* Sender) {
  // The colour dialog is still in use, so a switch to another program must not close the palette
  // beneath it.
  if (FInColorDialog) return;
  FOldAppDeactivate(Sender);
  Close();
}

// Closing hides the window, which may deactivate it and ask again: only the
// first close counts.
bool TCCColorButtonPalette::CloseQuery() { return !FInColorDialog && !FClosing && TForm::CloseQuery(); }

void TCCColorButtonPalette::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  Action = caFree;
  // Set before the handler runs, so a further close request arriving from inside it is refused by
  // CloseQuery.
  FClosing = true;
  // The owner reads the custom colours in its handler: it runs while the
  // window lives, and the window is freed once the queued messages are done.
  TNotifyEvent Closed = std::move(FOnPaletteClose);
  // A move need not leave the source empty, so the event is cleared explicitly and cannot fire
  // twice.
  FOnPaletteClose = nullptr;
  Closed(this);
}

void TCCColorButtonPalette::Publish(TPublisher<TCCColorButtonPalette>& P) {
  // This class never creates btnOther itself. The field is filled through its published name, and
  // that must happen before FormCreate, which uses the button without a null check.
  P.Field("btnOther", &TCCColorButtonPalette::btnOther);
  P.Method("FormCreate", &TCCColorButtonPalette::FormCreate);
  P.Method("btnOtherClick", &TCCColorButtonPalette::btnOtherClick);
}
