/*
 * Edits pens, brushes, fonts and pictures through modal dialogs. The pen and brush dialogs work on
 * the caller's object directly: the pointer is set before showing, FormShow takes a backup and
 * fills the controls, and each handler writes its change at once. FormClose copies the backup back
 * unless the result is mrOk, so the object must outlive the dialog. The font and picture helpers
 * work the other way round, on a local copy that reaches the caller's object only on success.
 */
#include "chart/editors/common/PlotPenBrush.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The pen's colour, or white/black where it would vanish on the background.
TColor VisibleOn(TColor Color, TColor Background) {
  // Both sides go through ColorToRGB because system colours such as clHighlight are codes, not RGB
  // values. White on white gives black; any other matching pair gives white.
  if (ColorToRGB(Color) != ColorToRGB(Background)) return Color;
  return ColorToRGB(Background) == ColorToRGB(clWhite) ? clBlack : clWhite;
}

}  // namespace

// --- TPenDialog ----------------------------------------------------------------------------

TPenDialog::TPenDialog(TComponent* AOwner) : TForm(AOwner) {}
TPenDialog::~TPenDialog() = default;

TPenDialog* CreatePenDialog(TComponent* Owner, TPen* Pen) {
  auto* Dialog = CreateEditorDialog<TPenDialog>(Owner);
  // FormShow reads ThePen, so it has to be set before the dialog is shown.
  Dialog->ThePen = Pen;
  return Dialog;
}

void TPenDialog::EnableWidth(bool Enabled) {
  SEWidth->SetEnabled(Enabled);
  UDWidth->SetEnabled(Enabled);
}

void TPenDialog::FormShow(TObject*) {
  // While this is set, the change handlers ignore the events that filling the controls may raise;
  // the guard clears it on every way out.
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  FBackup = std::make_unique<TChartPen>();
  if (!ThePen) return;
  FBackup->Assign(ThePen);
  auto* Chart = dynamic_cast<TChartPen*>(ThePen);
  if (Chart) {
    CBVisible->SetChecked(Chart->Visible());
    // Visibility is carried over apart from Assign, as Restore does on the way back.
    FBackup->SetVisible(CBVisible->Checked());
    // The count test keeps a second showing from adding the entry again. It lands at index 5,
    // after the five rows that stand for pen styles 0 to 4.
    if (PlotIsNT && CBStyle->Items()->Count() == 5) CBStyle->Items()->Add(MsgSmallDots);
    if (Chart->SmallDots()) {
      CBStyle->SetItemIndex(CBStyle->Items()->Count() - 1);
      EnableWidth(false);
    } else {
      CBStyle->SetItemIndex(static_cast<Integer>(ThePen->Style()));
    }
    if (PlotIsNT) CBEndStyle->SetItemIndex(static_cast<Integer>(Chart->EndStyle()));
    else CBEndStyle->SetVisible(false);
  } else {
    CBVisible->SetVisible(false);
    CBEndStyle->SetVisible(false);
    CBStyle->SetItemIndex(static_cast<Integer>(ThePen->Style()));
  }
  UDWidth->SetPosition(static_cast<SmallInt>(ThePen->Width()));
  // The text is taken from the up-down's position, so the two controls start out equal.
  SEWidth->SetText(IntToStr(UDWidth->Position()));
  // Off NT, the style can be chosen only at width 1; SEWidthChange applies the same rule.
  if (!PlotIsNT) CBStyle->SetEnabled(ThePen->Width() == 1);
  BColor->LinkProperty(ThePen, "Color");
  TranslateControl(this);
  // Cleared last, so that nothing done while filling counts as an edit.
  FChanged = false;
}

void TPenDialog::SEWidthChange(TObject*) {
  if (FFilling || !Showing() || !ThePen) return;
  Integer Width = 0;
  // Text that is no number from 1 to 100 is ignored while typing: an empty box, 0 or 101 leaves
  // the pen at its last good width.
  if (!TryStrToInt(Trim(SEWidth->Text()), Width) || Width < 1 || Width > 100) return;
  UDWidth->SetPosition(static_cast<SmallInt>(Width));
  ThePen->SetWidth(Width);
  if (!PlotIsNT) CBStyle->SetEnabled(Width == 1);
  FChanged = true;
}

void TPenDialog::CBStyleChange(TObject*) {
  if (FFilling || !ThePen) return;
  auto* Chart = dynamic_cast<TChartPen*>(ThePen);
  const Integer Index = CBStyle->ItemIndex();
  if (Index < 0) return;
  // Being the last row is not enough: in a list of five, the last row is index 4 and still a plain
  // style. Only index 5 or above means small dots.
  if (Chart && PlotIsNT && Index == CBStyle->Items()->Count() - 1 && Index >= 5) {
    Chart->SetSmallDots(true);
    EnableWidth(false);
  } else {
    ThePen->SetStyle(static_cast<TPenStyle>(Index));
    // A plain style must also switch small dots off, and the width controls, disabled for small
    // dots, come back.
    if (Chart) Chart->SetSmallDots(false);
    EnableWidth(true);
  }
  FChanged = true;
}

void TPenDialog::CBEndStyleChange(TObject*) {
  if (FFilling) return;
  // The cast gives null both for a plain pen and for no pen, so no separate null test is needed.
  if (auto* Chart = dynamic_cast<TChartPen*>(ThePen)) {
    Chart->SetEndStyle(static_cast<TPenEndStyle>(CBEndStyle->ItemIndex()));
    FChanged = true;
  }
}

void TPenDialog::CBVisibleClick(TObject*) {
  if (FFilling || !Showing()) return;
  if (auto* Chart = dynamic_cast<TChartPen*>(ThePen)) {
    Chart->SetVisible(CBVisible->Checked());
    FChanged = true;
  }
}

void TPenDialog::BColorClick(TObject*) {
  // The style rows draw their sample lines in the pen's colour, so they are repainted when it may
  // have changed.
  CBStyle->Invalidate();
  FChanged = true;
}

// Clearing FChanged first makes this run once per set of edits: after Cancel has restored the pen,
// the call from FormClose returns at once.
void TPenDialog::Restore() {
  if (!FChanged || !ThePen || !FBackup) return;
  FChanged = false;
  ThePen->Assign(FBackup.get());
  if (auto* Chart = dynamic_cast<TChartPen*>(ThePen)) Chart->SetVisible(FBackup->Visible());
  // The handler is called by hand after visibility is back, so it sees the pen fully restored.
  if (const TNotifyEvent Notify = ThePen->OnChange()) Notify(ThePen);
}

void TPenDialog::BCancelClick(TObject*) { Restore(); }

void TPenDialog::FormClose(TObject*, TCloseAction&) {
  // The close box and Alt+F4 dismiss the changes as Cancel does.
  if (ModalResult() != mrOk) Restore();
}

void TPenDialog::CBStyleDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = CBStyle->Canvas();
  C->FillRect(Rect);
  const TColor Back = State.Contains(odSelected) ? clHighlight : CBStyle->Color();
  // The sample uses the pen's own colour, swapped for black or white if it equals the row's
  // background, which differs for the selected row.
  const TColor Ink = VisibleOn(ThePen ? ThePen->Color() : clBlack, Back);
  if (Index >= 5) {
    // The chart's small-dots pen, selected straight into the device.
    HDC Dc = C->Handle();
    HPEN Dots = CreateSmallDotsPen(Ink, 1);
    HGDIOBJ Old = SelectObject(Dc, Dots);
    MoveToEx(Dc, Rect.Left + 2, Rect.Top + 8);
    LineTo(Dc, Rect.Left + 30, Rect.Top + 8);
    // The old pen goes back in before the delete, because GDI does not delete an object that is
    // still selected into a device.
    SelectObject(Dc, Old);
    DeleteObject(Dots);
  } else {
    C->Pen()->SetStyle(static_cast<TPenStyle>(Index));
    C->Pen()->SetColor(Ink);
    C->Pen()->SetWidth(1);
    C->MoveTo(Rect.Left + 2, Rect.Top + 8);
    C->LineTo(Rect.Left + 30, Rect.Top + 8);
  }
  // A clear brush lets the text be drawn without filling a box behind it.
  C->Brush()->SetStyle(bsClear);
  C->TextOut(Rect.Left + 34, Rect.Top + 2, CBStyle->Items()->Strings(Index));
}

// Pairs each control and handler with a name given as a string. The compiler does not check the
// strings against the members, so a rename has to be made in both places.
void TPenDialog::Publish(TPublisher<TPenDialog>& P) {
  P.Field("CBVisible", &TPenDialog::CBVisible);
  P.Field("Label1", &TPenDialog::Label1);
  P.Field("SEWidth", &TPenDialog::SEWidth);
  P.Field("UDWidth", &TPenDialog::UDWidth);
  P.Field("Label2", &TPenDialog::Label2);
  P.Field("CBStyle", &TPenDialog::CBStyle);
  P.Field("BColor", &TPenDialog::BColor);
  P.Field("CBEndStyle", &TPenDialog::CBEndStyle);
  P.Field("BOk", &TPenDialog::BOk);
  P.Field("BCancel", &TPenDialog::BCancel);
  P.Method("FormShow", &TPenDialog::FormShow);
  P.Method("FormClose", &TPenDialog::FormClose);
  P.Method("SEWidthChange", &TPenDialog::SEWidthChange);
  P.Method("CBStyleChange", &TPenDialog::CBStyleChange);
  P.Method("CBEndStyleChange", &TPenDialog::CBEndStyleChange);
  P.Method("CBVisibleClick", &TPenDialog::CBVisibleClick);
  P.Method("BColorClick", &TPenDialog::BColorClick);
  P.Method("BCancelClick", &TPenDialog::BCancelClick);
  P.Method("CBStyleDrawItem", &TPenDialog::CBStyleDrawItem);
}

// --- TButtonPen ---------------------------------------------------------------------------

TButtonPen::TButtonPen(TComponent* AOwner) : TPlotButton(AOwner) {}

void TButtonPen::LinkPen(TPen* Pen) {
  // Links the pen object as a whole; ThePen gets it back through LinkedObject.
  LinkProperty(Pen, "");
  Invalidate();
}

void TButtonPen::Click() {
  TPen* Pen = ThePen();
  if (!Pen) {
    TPlotButton::Click();
    return;
  }
  std::unique_ptr<TPenDialog> Dialog(CreatePenDialog(this, Pen));
  // Any result but OK returns here, so the base Click, and with it the button's own click
  // handling, runs only for accepted edits.
  if (Dialog->ShowModal() != mrOk) return;
  // The dialog is destroyed before the base Click, so code run by the click finds it gone.
  Dialog.reset();
  Invalidate();
  TPlotButton::Click();
}

void TButtonPen::PaintButtonFace(TPlotCanvas* Canvas) {
  TPen* Pen = ThePen();
  if (!Enabled() || !Pen) return;
  // A wide pen shows 6 pixels wide; the pen itself keeps its width, and
  // nobody hears of the change.
  const Integer Width = Pen->Width();
  const TNotifyEvent Notify = Pen->OnChange();
  // The handler comes off before the width changes and goes back on after the width is restored. A
  // pen 10 wide is set to 6, drawn and set back to 10 without a notification, even if drawing
  // throws.
  Pen->SetOnChange(nullptr);
  if (Width > 6) Pen->SetWidth(6);
  TScopeGuard Restore([&] {
    if (Width > 6) Pen->SetWidth(Width);
    Pen->SetOnChange(Notify);
  });
  Canvas->ApplyPen(Pen);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->LineOfPoints({this->Width() - 17, Height() / 2}, {this->Width() - 6, Height() / 2});
}

// --- TBrushDialog -------------------------------------------------------------------------

TBrushDialog::TBrushDialog(TComponent* AOwner) : TForm(AOwner) {}
TBrushDialog::~TBrushDialog() = default;

void TBrushDialog::FormShow(TObject*) {
  FBackup = std::make_unique<TChartBrush>();
  if (!TheBrush) return;
  FBackup->Assign(TheBrush);
  // A brush holding a picture selects no row, and LStyleClick ignores index -1; otherwise the
  // style's value is the row number.
  LStyle->SetItemIndex(TheBrush->HasImage() && TheBrush->Image()->Graphic() ? -1 : TheBrush->Style());
  BColor->LinkProperty(TheBrush, "Color");
  RefreshImage();
  EnableColor();
}

// A clear brush paints nothing, so its colour cannot be chosen.
void TBrushDialog::EnableColor() { BColor->SetEnabled(TheBrush && TheBrush->Style() != bsClear); }

void TBrushDialog::RefreshImage() {
  const bool HasImage = TheBrush && TheBrush->HasImage() && TheBrush->Image()->Graphic();
  // Decides what the next press of Button1 does, and is set together with the caption so that the
  // two agree.
  FClearImage = HasImage;
  Button1->SetCaption(HasImage ? MsgClear : MsgBrowse);
  if (HasImage) Image1->Picture()->Assign(TheBrush->Image());
  else Image1->Picture()->Assign(nullptr);
}

void TBrushDialog::LStyleClick(TObject*) {
  if (!TheBrush || LStyle->ItemIndex() < 0) return;
  const Integer Index = LStyle->ItemIndex();
  TheBrush->SetStyle(static_cast<TChartBrushStyle>(Index));
  // Rows 0 to 7 are plain styles and drop the picture. Later rows are pattern bitmaps counted from
  // 8, so row 10 loads pattern 2.
  if (Index <= 7) {
    TheBrush->SetImage(nullptr);
  } else {
    TBitmap Pattern;
    LoadBrushPatternBitmap(Index - 8, &Pattern);
    TheBrush->Image()->Assign(&Pattern);
  }
  RefreshImage();
  EnableColor();
}

void TBrushDialog::Button1Click(TObject*) {
  if (!TheBrush) return;
  LStyle->SetItemIndex(TheBrush->Style());
  if (FClearImage) {
    TheBrush->SetImage(nullptr);
  } else {
    const std::string Name = PickPictureFile(this);
    if (Name.empty()) return;
    TPicture Picture;
    try {
      // The file is read into a local picture, so a failed load throws before the brush's image is
      // touched.
      Picture.LoadFromFile(Name);
    } catch (const Exception& E) {
      throw EInvalidGraphic("Cannot load the picture \"" + Name + "\": " + E.Message());
    }
    // A brush fills with bitmaps: any other picture is drawn into one.
    if (!dynamic_cast<TBitmap*>(Picture.Graphic())) {
      TBitmap Bmp;
      Bmp.SetSize(Picture.Width(), Picture.Height());
      Bmp.Canvas()->Draw(0, 0, Picture.Graphic());
      Picture.Assign(&Bmp);
    }
    TheBrush->Image()->Assign(&Picture);
  }
  RefreshImage();
}

void TBrushDialog::Button3Click(TObject*) {
  // The backup is kept, so FormClose can still restore from it afterwards.
  if (TheBrush && FBackup) TheBrush->Assign(FBackup.get());
}

void TBrushDialog::FormClose(TObject*, TCloseAction&) {
  // Whatever closes the dialog but OK puts the brush back as it was shown.
  if (ModalResult() != mrOk && TheBrush && FBackup) TheBrush->Assign(FBackup.get());
  // Released only after the restore above has used it; the next FormShow makes a new one.
  FBackup.reset();
}

void TBrushDialog::LStyleDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
  TCanvas* C = LStyle->Canvas();
  C->FillRect(Rect);
  // Row 1 is the clear style, which has nothing to show, so it gets its text but no swatch.
  if (Index != 1) {
    const TColor OldFont = C->Font()->Color();
    const TColor OldBrush = C->Brush()->Color();
    const TBrushStyle OldStyle = C->Brush()->Style();
    // Declared outside the branch because the brush refers to it until the swatch has been filled.
    TBitmap Pattern;
    if (Index <= 7) {
      C->Brush()->SetStyle(static_cast<TBrushStyle>(Index));
      C->Brush()->SetColor(clBlack);
    } else {
      LoadBrushPatternBitmap(Index - 8, &Pattern);
      C->Brush()->SetBitmap(&Pattern);
    }
    SetBkColor(C->Handle(), ColorToRGB(clWhite));
    SetBkMode(C->Handle(), TRANSPARENT);
    C->Font()->SetColor(clBlack);
    C->FillRect({Rect.Left + 2, Rect.Top + 2, Rect.Left + 16, Rect.Bottom - 2});
    // The bitmap is taken off the brush before Pattern is destroyed at the end of this block; then
    // the canvas gets its saved style and colours back.
    C->Brush()->SetBitmap(nullptr);
    C->Brush()->SetStyle(OldStyle);
    C->Brush()->SetColor(OldBrush);
    C->Font()->SetColor(OldFont);
  }
  C->Brush()->SetStyle(bsClear);
  C->TextOut(Rect.Left + 20, Rect.Top, LStyle->Items()->Strings(Index));
}

void TBrushDialog::Publish(TPublisher<TBrushDialog>& P) {
  P.Field("LStyle", &TBrushDialog::LStyle);
  P.Field("BColor", &TBrushDialog::BColor);
  P.Field("Button2", &TBrushDialog::Button2);
  P.Field("Button3", &TBrushDialog::Button3);
  P.Field("GroupBox1", &TBrushDialog::GroupBox1);
  P.Field("Image1", &TBrushDialog::Image1);
  P.Field("Button1", &TBrushDialog::Button1);
  P.Method("FormShow", &TBrushDialog::FormShow);
  P.Method("FormClose", &TBrushDialog::FormClose);
  P.Method("LStyleClick", &TBrushDialog::LStyleClick);
  P.Method("Button1Click", &TBrushDialog::Button1Click);
  P.Method("Button3Click", &TBrushDialog::Button3Click);
  P.Method("LStyleDrawItem", &TBrushDialog::LStyleDrawItem);
}

bool EditChartBrush(TComponent* Owner, TChartBrush* Brush) {
  std::unique_ptr<TBrushDialog> Dialog(CreateEditorDialog<TBrushDialog>(Owner));
  // Must come before ShowModal, since FormShow takes the backup from it. When the result is false,
  // FormClose has already put the brush back.
  Dialog->TheBrush = Brush;
  TranslateControl(Dialog.get());
  return Dialog->ShowModal() == mrOk;
}

// --- File and font helpers ------------------------------------------------------------------

bool EditFontWithDialog(TComponent* Owner, TFont* Font) {
  TFontDialog Dialog(Owner);
  // The dialog edits its own font, so cancelling leaves the caller's font as it was.
  Dialog.Font()->Assign(Font);
  if (!Dialog.Execute()) return false;
  Font->Assign(Dialog.Font());
  return true;
}

std::string PickPictureFile(TComponent* Owner) {
  TOpenPictureDialog Dialog(Owner);
  // An empty name means the user cancelled, and both callers then stop without an error.
  return Dialog.Execute() ? Dialog.FileName() : std::string();
}

void BrowseOrClearPicture(TComponent* Owner, TPicture* Picture) {
  // One call either clears or loads, not both: replacing a picture takes two calls, the first to
  // empty it and the second to browse.
  if (Picture->Graphic()) {
    Picture->Assign(nullptr);
    return;
  }
  const std::string Name = PickPictureFile(Owner);
  if (Name.empty()) return;
  TPicture Loaded;
  try {
    Loaded.LoadFromFile(Name);
  } catch (const Exception& E) {
    throw EInvalidGraphic("Cannot load the picture \"" + Name + "\": " + E.Message());
  }
  Picture->Assign(&Loaded);
}
