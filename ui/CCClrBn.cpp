/*
 * Implements a button that shows a colour and opens a palette window to change it. Click either
 * steps through the palette or calls OpenPalette, which copies the button's colours into a new
 * window and connects its events; PaletteColorSelected and PaletteClosed bring the results back.
 * FColor and FPaletteIndex describe the same choice and are updated together. FPalette and
 * FPaletteShown track the open window, and each NormalizeTopMosts needs one matching
 * RestoreTopMosts however that window ends. Custom colours are read from the registry once and
 * written back by the destructor, while the drawing is done on owner-draw requests caught in
 * Dispatch.
 */
#include "ui/CCClrBn.h"

#include "platform/classes/Registry.h"
#include "platform/classes/Resources.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "ui/uiutils.h"

#include <algorithm>

namespace {

// The caller owns the bitmap; the resource stream is needed only while loading.
std::unique_ptr<TBitmap> ResourceBitmap(const char* Name) {
  auto B = std::make_unique<TBitmap>();
  TResourceStream S(HInstance, Name, RT_BITMAP);
  B->LoadFromStream(&S);
  return B;
}

}  // namespace

TccColorButton::TccColorButton(TComponent* AOwner)
    : TButton(AOwner),
      FPaletteColors(std::make_unique<TColorArrayClass>(4, 5)),
      FCustomColors(std::make_unique<TColorArrayClass>(8, 2)),
      FOtherBtnCaption("&Other"),
      FCanvas(std::make_unique<TCanvas>()) {
  SetCaption("");
  SetBounds(Left(), Top(), 45, 22);
  SetDefaultColors();
  // The index is looked up in the palette grid, so the default colours must already be there.
  FPaletteIndex = FindPaletteIndex(FColor);
  FArrow = ResourceBitmap("CC_ARROW_BMP");
  FArrowDisabled = ResourceBitmap("CC_ARROW_DISABLED_BMP");
}

TccColorButton::~TccColorButton() {
  // Saving happens while the form is torn down: a failed write (say, a
  // read-only configuration folder) is reported, never thrown from here.
  try {
    SaveCustomColors();
  } catch (const Exception& E) {
    if (Application) Application->ShowException(E);
  }
  // The palette may outlive this point, as it is owned by the button and released with it. Its
  // events are disconnected so that it cannot call back into a half-destroyed button. If it was
  // still showing, the topmost windows lowered by OpenPalette are restored here, because
  // PaletteClosed will no longer run.
  if (FPalette) {
    FPalette->SetOnPaletteClose(nullptr);
    FPalette->SetOnColorSelected(nullptr);
    if (FPaletteShown && Application) Application->RestoreTopMosts();
  }
}

void TccColorButton::SetDefaultColors() {
  SetDefaultPaletteColors(FPaletteColors.get());
  FCustomColors->SetXSize(8);
  FCustomColors->SetYSize(2);
  for (Integer X = 1; X <= 8; ++X)
    for (Integer Y = 1; Y <= 2; ++Y) FCustomColors->SetItems(X, Y, 0xFFFFFF);
  FOtherColor = clBtnFace;
}

void TccColorButton::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The type bits hold one value rather than independent flags, so they are cleared before
  // owner-draw is set. Windows then sends the draw requests that Dispatch passes to DrawButton.
  Params.Style = (Params.Style & ~Cardinal(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TccColorButton::CreateWnd() {
  TButton::CreateWnd();
  // Covers buttons created in code, for which Loaded does not run. While a form is loading, the
  // registry key may not have been read yet, so the work is left to Loaded. The flag prevents a
  // recreated window handle from overwriting colours changed since the first load.
  if (!FCustomColorsLoaded && !ComponentState().Contains(csLoading)) LoadCustomColors();
}

void TccColorButton::Loaded() {
  TButton::Loaded();
  // Colour and palette may have been read in either order, so an index found during loading can
  // refer to the wrong grid.
  FPaletteIndex = FindPaletteIndex(FColor);
  LoadCustomColors();
}

void TccColorButton::Notification(TComponent* AComponent, TOperation Operation) {
  TButton::Notification(AComponent, Operation);
  // Handles a palette destroyed without its close event. After a normal close FPalette is already
  // null, so this branch is skipped and the topmost windows are not restored twice.
  if (Operation == opRemove && AComponent == FPalette) {
    FPalette = nullptr;
    if (FPaletteShown) {
      FPaletteShown = false;
      if (Application) Application->RestoreTopMosts();
      Invalidate();
    }
  }
}

// --- Colour ----------------------------------------------------------------------

Integer TccColorButton::FindPaletteIndex(TColor Value) const {
  // Searches row by row and compares the stored values exactly, so a system colour does not match
  // a plain one that merely looks the same. In the default grid black gives index 2. Zero means
  // the colour is not in the palette.
  for (Integer I = 1; I <= FPaletteColors->Count(); ++I)
    if (FPaletteColors->ItemByIndex(I) == Value) return I;
  return 0;
}

void TccColorButton::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // The index is brought up to date before ColorChanged, so a handler sees a matching colour and
  // index.
  FPaletteIndex = FindPaletteIndex(Value);
  Invalidate();
  ColorChanged();
}

void TccColorButton::SetPaletteIndex(Integer Value) {
  // Values outside 0 to Count() are ignored without an error. Index 0 stands for the other colour;
  // in the default grid, index 6 is column 2, row 2, a dark red.
  if (Value == FPaletteIndex || Value < 0 || Value > FPaletteColors->Count()) return;
  FPaletteIndex = Value;
  FColor = Value == 0 ? FOtherColor : FPaletteColors->ItemByIndex(Value);
  Invalidate();
  ColorChanged();
}

void TccColorButton::ColorChanged() {
  // Values read from the form while loading are not reported as changes.
  if (!ComponentState().Contains(csLoading)) FOnColorChange(this);
}

void TccColorButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

void TccColorButton::SetStyle(TButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

// --- Palette ---------------------------------------------------------------------

void TccColorButton::Click() {
  // Set by PaletteClosed when the mouse press that closed the palette was on this button. It
  // swallows that one click, which would otherwise reopen the palette at once.
  if (FSuppressNextClick) {
    FSuppressNextClick = false;
    return;
  }
  TPoint P;
  GetCursorPos(&P);
  P = ScreenToClient(P);
  // The last pixels on the right belong to the arrow and open the palette even when cycling is on.
  // Width() - 13 is where DrawButton places the separator: on a button 45 wide, positions up to 32
  // cycle. After the last palette colour comes index 0, the other colour, and then 1 again.
  if (FCycleColors && P.X <= Width() - 13) {
    SetPaletteIndex(FPaletteIndex + 1 > FPaletteColors->Count() ? 0 : FPaletteIndex + 1);
    return;
  }
  OpenPalette();
}

void TccColorButton::OpenPalette() {
  // One palette at a time: a second request while one is open does nothing.
  if (FPalette) return;
  Application->NormalizeTopMosts();
  TCCColorButtonPalette* W = nullptr;
  try {
    W = CreateForm<TCCColorButtonPalette>(this);
  } catch (...) {
    // No palette exists to undo the call above later, so it is undone here before the error goes
    // on.
    Application->RestoreTopMosts();
    throw;
  }
  FPalette = W;
  const TRect Work = Screen ? Screen->WorkAreaRect() : PrimaryWorkAreaRect();
  // The palette opens below the button, or above it when it would cross the bottom of the work
  // area. With the button's lower edge at 1000, a palette 130 high and a work area ending at 1040,
  // 1130 is too far down, so the palette ends at the button's top edge instead. It is then pushed
  // sideways to fit.
  TPoint Pos = ClientToScreen({0, Height()});
  if (Pos.Y + W->Height() > Work.Bottom) Pos = ClientToScreen({0, -W->Height()});
  if (Pos.X < Work.Left) Pos.X = Work.Left;
  else if (Pos.X + W->Width() > Work.Right) Pos.X = Work.Right - W->Width();
  W->SetBounds(Pos.X, Pos.Y, W->Width(), W->Height());
  W->SetShowColorHints(FShowColorHints);
  W->OtherButton()->SetCaption(FOtherBtnCaption);
  // The order matters: SetCurrentColor searches the palette colours, and on a miss it replaces the
  // other colour with FColor. Run earlier, it would search the default grid, and its result could
  // be overwritten. The window works on copies of both grids.
  W->SetOtherColor(FOtherColor);
  W->PaletteColors()->Assign(FPaletteColors.get());
  W->CustomColors()->Assign(FCustomColors.get());
  W->SetCurrentColor(FColor);
  W->SetOnColorSelected(TCCColorSelectedEvent(this, &TccColorButton::PaletteColorSelected));
  W->SetOnPaletteClose(TNotifyEvent(this, &TccColorButton::PaletteClosed));
  W->SetOnGetColorHintText(FOnGetColorHintText);
  // Set before Repaint, because DrawButton shows the button pressed while this flag is on.
  FPaletteShown = true;
  Repaint();
  W->Show();
  // The form keeps the look of an active window while its palette has the keys.
  if (TCustomForm* Form = GetParentForm()) FlashWindow(Form->Handle(), true);
}

void TccColorButton::PaletteColorSelected(TObject*, bool IsOther, TColor Value) {
  // A colour picked as "other" that also occurs in the palette gets that cell's index, not 0.
  // SetColor does nothing for an unchanged colour, so the other colour is stored separately.
  SetColor(Value);
  if (IsOther) FOtherColor = Value;
}

void TccColorButton::PaletteClosed(TObject* Sender) {
  if (TCustomForm* Form = GetParentForm())
    if (Form->HandleAllocated()) FlashWindow(Form->Handle(), false);
  // The window calls this from its own DoClose and is still alive, so its state can be read here.
  auto* W = static_cast<TCCColorButtonPalette*>(Sender);
  if (!W->ClosedByKey()) {
    // The press that took the activation away from the palette is about to
    // click this button: it must not open the palette again.
    TPoint P;
    GetCursorPos(&P);
    if (HandleAllocated() && WindowFromPoint(P) == Handle()) FSuppressNextClick = true;
  }
  // The custom colours are taken over however the palette was closed, so edits made in the colour
  // dialog survive even if no colour was chosen afterwards.
  FCustomColors->Assign(W->CustomColors());
  FPaletteShown = false;
  Invalidate();
  // The window is freed later. Dropping the pointer now lets a new palette open in the meantime
  // and makes Notification ignore the old one.
  FPalette = nullptr;
  Application->RestoreTopMosts();
}

// --- Custom colours in the registry -------------------------------------------------

std::string TccColorButton::GetRegValueName() {
  // The parent's name keeps buttons with equal names on different parents apart, as in
  // "Panel1.ColorButton".
  return Parent() ? Parent()->Name() + "." + Name() : Name();
}

void TccColorButton::LoadCustomColors() {
  // The name is remembered so that SaveCustomColors writes to the same value even if the button or
  // its parent is renamed later.
  FRegValueName = GetRegValueName();
  FCustomColorsLoaded = true;
  if (FCustomColorsKey.empty()) return;
  std::string Value;
  {
    TRegistry Reg;
    if (Reg.OpenKeyReadOnly(FCustomColorsKey + "\\Colors")) Value = Reg.ReadString(FRegValueName);
  }
  if (Value.empty()) return;
  const auto Fields = SplitString(Value, ",");
  // Extra fields are ignored and missing ones leave their cells unchanged. The values run column
  // by column in a grid of 8 by 2: field 5 goes to column 5 / 2 + 1 = 3, row 5 % 2 + 1 = 2.
  // Unreadable fields become white.
  const Integer Used = std::min<Integer>(static_cast<Integer>(Fields.size()), 16);
  for (Integer I = 0; I < Used; ++I) {
    Integer C = 0;
    if (!TryStrToInt(Trim(Fields[static_cast<size_t>(I)]), C)) C = 0xFFFFFF;
    FCustomColors->SetItems(I / 2 + 1, I % 2 + 1, C);
  }
}

void TccColorButton::SaveCustomColors() {
  std::string Value;
  // Column by column, the order LoadCustomColors expects. The dollar sign makes each value
  // readable as hexadecimal, so white is written as $00FFFFFF.
  for (Integer X = 1; X <= FCustomColors->XSize(); ++X)
    for (Integer Y = 1; Y <= FCustomColors->YSize(); ++Y) {
      if (!Value.empty()) Value += ",";
      Value += Format("$%.8X", {FCustomColors->Items(X, Y)});
    }
  if (FCustomColorsKey.empty()) return;
  // Empty only if the colours were never loaded, for instance when the button never had a window.
  if (FRegValueName.empty()) FRegValueName = GetRegValueName();
  TRegistry Reg;
  if (!Reg.OpenKey(FCustomColorsKey + "\\Colors", true))
    throw Exception("The custom colours could not be saved: registry key " + FCustomColorsKey +
                    "\\Colors cannot be opened");
  Reg.WriteString(FRegValueName, Value);
}

// --- Drawing -----------------------------------------------------------------------

void TccColorButton::DrawArrow(TCanvas* C, Integer X, Integer Y, bool Disabled) {
  TBitmap* B = Disabled ? FArrowDisabled.get() : FArrow.get();
  if (!B || B->Width() == 0) return;
  // The bottom left pixel marks the bitmap's background colour; matching pixels are painted in the
  // button face colour so that the arrow blends in.
  const TColor Key = B->Canvas()->Pixels(0, B->Height() - 1);
  const TColor Face = ColorToRGB(clBtnFace);
  for (Integer Y0 = 0; Y0 < B->Height() - 1; ++Y0)
    for (Integer X0 = 0; X0 < B->Width() - 1; ++X0) {
      const TColor P = B->Canvas()->Pixels(X0, Y0);
      C->SetPixels(X + X0, Y + Y0, P == Key ? Face : P);
    }
}

void TccColorButton::DrawButton(const DRAWITEMSTRUCT& Item) {
  TCanvas* C = FCanvas.get();
  // The device context is borrowed for this one request, so the canvas lets go of it again at the
  // end.
  C->SetHandle(Item.hDC);
  HDC Dc = Item.hDC;
  const bool Down = (Item.itemState & ODS_SELECTED) || FPaletteShown;
  const bool ItemDisabled = Item.itemState & ODS_DISABLED;
  TPoint Cursor;
  GetCursorPos(&Cursor);
  const TRect Screen{ClientToScreen({0, 0}).X, ClientToScreen({0, 0}).Y, ClientToScreen({Width(), Height()}).X,
                     ClientToScreen({Width(), Height()}).Y};
  // The hover state is taken afresh from the cursor position, so the drawing is right even if an
  // enter or leave message did not arrive.
  FMouseInside = ctl::Inside(Screen, Cursor);
  const bool FlatLook = FFlat && !FMouseInside && !Focused();
  Cardinal Flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (Down) Flags |= DFCS_PUSHED;
  if (ItemDisabled) Flags |= DFCS_INACTIVE;
  if (FlatLook) Flags |= DFCS_FLAT;

  TRect R = ClientRect();
  if (Down) {
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(R);
    R = ctl::Inflate(R, -1, -1);
    C->Pen()->SetColor(clBtnShadow);
    C->Brush()->SetColor(clBtnFace);
    C->Rectangle(R);
    R = ctl::Inflate(R, -1, -1);
  } else if (ComponentState().Contains(csDesigning) || (FFlat && !FlatLook)) {
    ctl::Frame3D(Dc, R, clBtnHighlight, clBtnShadow, 1);
    ctl::FillSolid(Dc, R, clBtnFace);
  } else {
    DrawFrameControl(Dc, R, DFC_BUTTON, Flags);
    if (FlatLook) {
      C->Brush()->SetColor(clBtnFace);
      // DFCS_ADJUSTRECT has shrunk R to the inside of the frame. Grown by two pixels it lies over
      // the edge again, and the face colour hides that edge for the flat look.
      C->FrameRect(ctl::Inflate(R, 2, 2));
    }
  }

  R = ClientRect();
  // The contents move one pixel right and down to look pressed.
  if (Down) R = ctl::Offset(R, 1, 1);
  R = ctl::Inflate(R, -3, -3);
  if (ShowsDefault() && Focused()) {
    SetTextColor(Dc, ctl::Rgb(clBlack));
    SetBkColor(Dc, ctl::Rgb(clWhite));
    DrawFocusRect(Dc, R);
  }
  // On a button of 45 by 22 that is not pressed, the swatch runs from 6 to 29 across and 5 to 17
  // down. The ten pixels taken off the right leave room for the separator and the arrow.
  TRect Swatch = ctl::Inflate(ctl::Inflate(R, -1, -1), -2, -1);
  Swatch.Right -= 10;

  if (Enabled() && !ItemDisabled) {
    C->Pen()->SetColor(clWindowFrame);
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FColor);
    C->Rectangle(Swatch);
  } else {
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(Swatch);
    const TColor Face = ColorToRGB(clBtnFace);
    // Leaves the one-pixel frame intact and fills the inside with diagonal lines, black at every
    // fourth pixel: in row 6 these are columns 9, 13, 17 and so on.
    for (Integer Y = Swatch.Top + 1; Y < Swatch.Bottom - 1; ++Y)
      for (Integer X = Swatch.Left + 1; X < Swatch.Right - 1; ++X)
        C->SetPixels(X, Y, (X + Y) % 4 == 3 ? clBlack : Face);
  }

  // Works out at the button's width minus 13 when it is not pressed, the limit used in Click;
  // change both together.
  const Integer Sep = Swatch.Right + 3;
  ctl::FillSolid(Dc, {Sep, Swatch.Top, Sep + 1, Swatch.Bottom}, clBtnShadow);
  ctl::FillSolid(Dc, {Sep + 1, Swatch.Top, Sep + 2, Swatch.Bottom}, clBtnHighlight);

  const bool DisabledArrow = !Enabled() && ItemDisabled;
  TBitmap* Arrow = DisabledArrow ? FArrowDisabled.get() : FArrow.get();
  DrawArrow(C, Sep + 2, Swatch.Top + Swatch.Height() / 2 - Arrow->Height() / 2, DisabledArrow);
  C->SetHandle(nullptr);
}

void TccColorButton::Dispatch(TMessage& Message) {
  if (HandleOwnerDrawRequest(this, Message, [this](const DRAWITEMSTRUCT& Item) { DrawButton(Item); })) return;
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TButton::Dispatch(Message);
      // Only a flat button changes its look with the hover.
      if (FFlat) {
        const bool Inside = Message.Msg == CM_MOUSEENTER;
        // DrawButton may already have updated the flag from the cursor position, in which case the
        // look is right and no repaint is needed.
        if (Inside != FMouseInside) {
          FMouseInside = Inside;
          Invalidate();
        }
      }
      return;
    default: break;
  }
  TButton::Dispatch(Message);
}

void TccColorButton::Publish(TPublisher<TccColorButton>& P) {
  using B = TccColorButton;
  P.Property("Color", &B::Color, &B::SetColor).Type(TColorTypeInfo()).Default(clBlack);
  P.Property("PaletteColors", &B::PaletteColors, &B::SetPaletteColors);
  P.Property("CustomColors", &B::CustomColors, &B::SetCustomColors);
  // The default has to agree with the value SetDefaultColors assigns, since a property equal to
  // its default can be left out of the form file.
  P.Property("OtherColor", &B::OtherColor, &B::SetOtherColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("OtherBtnCaption", &B::OtherBtnCaption, &B::SetOtherBtnCaption);
  P.Property("ShowColorHints", &B::ShowColorHints, &B::SetShowColorHints).Default(true);
  P.Property("CycleColors", &B::CycleColors, &B::SetCycleColors).Default(false);
  P.Property("Flat", &B::Flat, &B::SetFlat).Default(false);
  P.Property("Style", &B::Style, &B::SetStyle).Default(bsAutoDetect);
  P.Property("CustomColorsKey", &B::CustomColorsKey, &B::SetCustomColorsKey);
  P.Property("Version", &B::Version, &B::SetVersion).Stored(false);
  P.Property("OnColorChange", &B::OnColorChange, &B::SetOnColorChange);
  P.Property("OnGetColorHintText", &B::OnGetColorHintText, &B::SetOnGetColorHintText);
}
