// The chart buttons, the colour dialog with remembered custom colours, and
// the flat combo box.
#include "chart/engine/canvas/PlotCanvasControls.h"

#include "platform/classes/StringList.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Draws and runs the small chart controls and keeps the colour dialog's custom colours in one list
// shared by every dialog. A click on a colour button reads its current colour, passes it through
// the dialog and, on a change, writes it back to the linked property or the button's own field
// before repainting. Painting lets the platform draw first, then adds the swatch or flattens the
// combo's border. The list is created by the first dialog and lasts until it is explicitly freed.
std::unique_ptr<TStringList> CustomColors;
}  // namespace

void PlotFreeCustomColors() { CustomColors.reset(); }

// The list stays owned here, so the pointer is valid only until PlotFreeCustomColors runs.
TStrings* PlotCustomColors() { return CustomColors.get(); }

// --- TPlotButton ----------------------------------------------------------------------

TPlotButton::TPlotButton(TComponent* AOwner) : TButton(AOwner) {
  SetWidth(75);
  SetHeight(25);
}

void TPlotButton::LinkProperty(TObject* Object, const std::string& PropName) {
  FLinkedObject = Object;
  if (!Object) return;
  // An empty name leaves the object linked without a property; SymbolColor and SetSymbolColor test
  // both pointers and then fall back to FColor.
  FLinkedProperty = PropName.empty() ? nullptr : Object->ClassType()->FindProperty(PropName);
  Invalidate();
}

TRect TPlotButton::SwatchRect() {
  const Integer W = Width(), H = Height();
  // Integer division sets the margins: at the default 75 by 25, H / 4 is 6, which gives the
  // rectangle 56, 7, 69, 19.
  return {W - 19, H - (H / 4) * 3, W - 6, H - H / 4};
}

void TPlotButton::Paint() {
  TButton::Paint();
  // The face content goes on a chart canvas over the platform's painting.
  TCanvas* C = Canvas();
  TPlotCanvas3D Plot;
  Plot.BindCanvas(C);
  PaintButtonFace(&Plot);
}

void TPlotButton::Dispatch(TMessage& Message) {
  TButton::Dispatch(Message);
  // The base class handles the message first, so the repaint already sees the new caption or
  // enabled state.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_ENABLEDCHANGED) Invalidate();
}

void TPlotButton::Publish(TPublisher<TPlotButton>& P) {
  // These defaults repeat the size set in the constructor; change both together.
  P.Property("Height", &TPlotButton::Height, &TPlotButton::SetHeight).Default(25);
  P.Property("Width", &TPlotButton::Width, &TPlotButton::SetWidth).Default(75);
}

// --- TButtonColor -----------------------------------------------------------------------

TButtonColor::TButtonColor(TComponent* AOwner) : TPlotButton(AOwner) {}

TColor TButtonColor::SymbolColor() {
  // The handler wins over the linked property, which wins over FColor.
  if (FOnGetColor) return FOnGetColor();
  if (FLinkedObject && FLinkedProperty && FLinkedProperty->GetOrd)
    return ColorToRGB(static_cast<TColor>(FLinkedProperty->GetOrd(FLinkedObject)));
  return FColor;
}

void TButtonColor::SetSymbolColor(TColor Value) {
  // While a property is linked FColor is not updated, so unlinking brings back the older colour.
  if (FLinkedObject && FLinkedProperty && FLinkedProperty->SetOrd) FLinkedProperty->SetOrd(FLinkedObject, Value);
  else FColor = Value;
}

void TButtonColor::Click() {
  TColor C = SymbolColor();
  // A cancelled or unchanged choice ends here, so the inherited Click runs only after the new
  // colour is in place.
  if (!EditColorByDialog(this, C)) return;
  SetSymbolColor(C);
  Repaint();
  TPlotButton::Click();
}

void TButtonColor::PaintButtonFace(TPlotCanvas* Canvas) {
  const TColor C = SymbolColor();
  Canvas->Brush()->SetColor(C);
  // clNone means there is no colour to show, so no swatch is drawn.
  if (C == clNone) return;
  if (!Enabled()) Canvas->Pen()->SetStyle(psClear);
  Canvas->RectangleOfRect(SwatchRect());
}

// --- Colour dialog ------------------------------------------------------------------------

TColor EditColor(TComponent* Owner, TColor Color) {
  auto Dialog = std::make_unique<TColorDialog>(Owner);
  Dialog->SetColor(Color);
  // The first call has no remembered list yet; the empty one created here is the target of the
  // Assign below.
  if (CustomColors) Dialog->SetCustomColors(CustomColors.get());
  else CustomColors = std::make_unique<TStringList>();
  // Custom colour A is the mask marker, so that a user can pick it; the
  // platform's dialog takes custom colours as RRGGBB.
  const COLORREF M = static_cast<COLORREF>(PlotMaskBackColor);
  const std::string Hex = Format("%.2X%.2X%.2X", {GetRValue(M), GetGValue(M), GetBValue(M)});
  TStrings* Custom = Dialog->CustomColors();
  const Integer Index = Custom->IndexOfName("ColorA");
  // The earlier ColorA entry is removed before the new one goes in at the top, so repeated calls
  // do not pile up duplicates.
  if (Index >= 0) Custom->Delete(Index);
  Custom->Insert(0, "ColorA=" + Hex);
  TColor Result = Color;
  if (Dialog->Execute()) {
    CustomColors->Assign(Dialog->CustomColors());
    Result = Dialog->Color();
  }
  return Result;
}

bool EditColorByDialog(TComponent* Owner, TColor& Color) {
  const TColor C = EditColor(Owner, Color);
  // Confirming the same colour cannot be told apart from cancelling; both answer false.
  if (C == Color) return false;
  Color = C;
  return true;
}

// --- TComboFlat -------------------------------------------------------------------------------

TComboFlat::TComboFlat(TComponent* AOwner) : TComboBox(AOwner) {
  SetHeight(21);
  SetItemHeight(13);
  SetStyle(csDropDownList);
}

Integer TComboFlat::DropDownWidth() const {
  const Integer W = TComboBox::DropDownWidth();
  // Without a positive width of its own, the list reports the width of the box, and
  // IsDropDownWidthStored is then false.
  return W > 0 ? W : Width();
}

void TComboFlat::SetDropDownWidth(Integer Value) { TComboBox::SetDropDownWidth(Value); }

void TComboFlat::Dispatch(TMessage& Message) {
  TComboBox::Dispatch(Message);
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FInside = true;
      Repaint();
      break;
    case CM_MOUSELEAVE:
    case CM_FOCUSCHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      FInside = false;
      Repaint();
      break;
    default: break;
  }
}

void TComboFlat::Paint() {
  TComboBox::Paint();
  // With the mouse inside or the focus set, the platform's own border stays visible; otherwise the
  // lines below paint over it.
  if (FInside || Focused()) return;
  TCanvas* C = Canvas();
  C->Pen()->SetColor(clBtnFace);
  C->Brush()->SetStyle(bsClear);
  TRect R = ClientRect();
  C->Rectangle(R);
  C->Rectangle(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  // The drop-down button is taken to be as wide as a vertical scroll bar: a 100 pixel box with a
  // 17 pixel bar gives Left 81.
  const Integer Left = R.Right - GetSystemMetrics(SM_CXVSCROLL) - 2;
  C->Pen()->SetColor(clWindow);
  C->Rectangle(Left, R.Top + 1, R.Right - 1, R.Bottom - 1);
  C->MoveTo(R.Right - 2, R.Top + 1);
  C->LineTo(R.Right - 2, R.Bottom - 1);
}

void TComboFlat::Publish(TPublisher<TComboFlat>& P) {
  P.Property("DropDownWidth", &TComboFlat::DropDownWidth, &TComboFlat::SetDropDownWidth)
      .Stored(&TComboFlat::IsDropDownWidthStored);
  P.Property("Height", &TComboFlat::Height, &TComboFlat::SetHeight).Default(21);
  P.Property("ItemHeight", &TComboFlat::StoredItemHeight, &TComboFlat::SetItemHeight).Default(13);
  P.Property("ItemIndex", &TComboFlat::ItemIndex, &TComboFlat::SetItemIndex).Default(-1);
  P.Property("Style", &TComboFlat::Style, &TComboFlat::SetStyle).Default(csDropDownList);
}
