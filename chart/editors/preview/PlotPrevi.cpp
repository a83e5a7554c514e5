/*
 * Drives a modal print preview window around one preview panel, and saves the previewed page as a
 * BMP or PNG picture. ShowPanelPrintPreview builds the form, hands it the panel, sizes it and
 * shows it; FormShow then fills the controls from the printer and the panel. From there on the
 * controls write to the shared printer object or to the panel and have the preview repainted. Two
 * flags tell the program's own changes from the user's: FChanging for the margin edits, FPropGuard
 * for the proportional check box. The panel and the navigator class must be set before showing,
 * since FormShow reads both.
 */
#include "chart/editors/preview/PlotPrevi.h"

#include "chart/editors/export/PlotExport.h"
#include "chart/editors/common/PlotNavigator.h"
#include "chart/engine/procs/PlotProcsPrint.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/Streams.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Printers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {


// Sides are numbered so that the one facing a side is (Side + 2) % 4: left 0 faces right 2, top 1
// faces bottom 3. SetMarginOf must keep the same numbering.
Integer MarginOf(const TRect& R, Integer Side) {
  switch (Side) {
    case 0: return R.Left;
    case 1: return R.Top;
    case 2: return R.Right;
    default: return R.Bottom;
  }
}

void SetMarginOf(TRect& R, Integer Side, Integer Value) {
  switch (Side) {
    case 0: R.Left = Value; break;
    case 1: R.Top = Value; break;
    case 2: R.Right = Value; break;
    default: R.Bottom = Value; break;
  }
}

}  // namespace

TChartPreview::TChartPreview(TComponent* AOwner) : TForm(AOwner) {}

// The set-up dialog and the navigator are owned by the window and go with
// it. (No OnDestroy handler: the form's own destructor runs it after this
// class's part is gone.)
TChartPreview::~TChartPreview() = default;

// Made here and not in the constructor, so BSetupPrinterClick depends on this handler having run.
void TChartPreview::FormCreate(TObject*) { FSetupDialog = new TPrinterSetupDialog(this); }

void TChartPreview::Panel1Resize(TObject*) {
  if (CBPrinters && Panel3) CBPrinters->SetWidth(Panel3->Left() - CBPrinters->Left());
}

void TChartPreview::ShowPrinters() {
  TPrinter* P = Printer();
  CBPrinters->Items()->Assign(P->Printers());
  CBPrinters->SetItemIndex(P->PrinterIndex());
}

// Entry 1 of the radio group stands for landscape, 0 for portrait; OrientationClick reads the same
// mapping back.
void TChartPreview::ShowPrinterOrientation() {
  Orientation->SetItemIndex(Printer()->Orientation() == poLandscape ? 1 : 0);
}

void TChartPreview::FormShow(TObject*) {
  // A window shown again keeps the navigator it made the first time.
  if (PageNavigatorClass && !FPageNavigator) {
    // This test is what lets the result of the dynamic_cast below be used without a null check.
    if (!PageNavigatorClass->InheritsFrom(TCustomPlotNavigator::StaticClass()))
      throw EInvalidOperation(PageNavigatorClass->ClassName() + " is not a navigator class");
    std::unique_ptr<TObject> Made(PageNavigatorClass->CreateOwned(this));
    FPageNavigator = dynamic_cast<TCustomPlotNavigator*>(Made.release());
    FPageNavigator->SetParent(Panel2);
    FPageNavigator->SetAlign(alBottom);
    FPageNavigator->SetHelpContext(1488);
    FPageNavigator->SetOnButtonClicked(
        TPlotNavClickEvent([this](TObject*, TPlotNavigateBtn) { PlotPreviewPanel1->InvalidateWindow(); }));
  }
  Screen->SetCursor(crDefault);
  TPrinter* P = Printer();
  const bool HasPrinter = P->Printers()->Count() > 0;
  ShowPrinters();
  BPrint->SetEnabled(HasPrinter);
  BSetupPrinter->SetEnabled(HasPrinter);
  Orientation->SetEnabled(HasPrinter);
  if (HasPrinter) {
    // Each showing starts in landscape, whatever the printer was set to before. The change is made
    // in the shared printer object, and the radio group is then read back from it.
    P->SetOrientation(poLandscape);
    ShowPrinterOrientation();
  }
  TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel();
  if (Panel) {
    // SetChecked may raise CBPropClick, which would recompute the margins in the middle of this
    // set-up; the guard makes it return at once.
    FPropGuard = true;
    CBProp->SetChecked(Panel->PrintProportional());
    FPropGuard = false;
    // The track bar holds the print scale shifted by 100: a scale of -30 sits at 70, and
    // TrackBar1Change takes the 100 off again.
    Resolution->SetPosition(Panel->PrintScalePercent + 100);
    // Taken before ApplyProportionalMargins, which replaces it when the panel prints
    // proportionally. For fixed margins this is the value BResetClick returns to.
    FStartingMargins = Panel->PrintMargins();
    ApplyProportionalMargins();
    if (FPageNavigator) FPageNavigator->AttachPanel(dynamic_cast<TCustomAxisPanel*>(Panel));
  } else {
    EnableControlList(false, {CBProp, Resolution, GBMargins, BPrint});
  }
  CheckBox1->SetChecked(PlotPreviewPanel1->AsBitmap());
  TranslateControl(this);
}

// Settles the height first and derives the width from it. With a work area of 1920 by 1080 and a
// window 600 high, High is 810; less 40 for the frame and 60 for the controls, the panel gets 710.
// A page of 4960 by 7016 then needs ceil(710 * 7016 / 4960) = 1005 pixels, plus 8, before controls
// and frame are added back.
void TChartPreview::SizeToShowPage() {
  const TRect Work = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1920, 1080};
  // What the frame takes around the client area, and the rows and columns
  // of controls around the preview panel.
  const Integer FrameW = Width() - ClientWidth(), FrameH = Height() - ClientHeight();
  // Measured from the present layout, so the sum holds if the preview panel takes up whatever size
  // the window gains.
  const Integer AroundW = ClientWidth() - PlotPreviewPanel1->Width();
  const Integer AroundH = ClientHeight() - PlotPreviewPanel1->Height();
  const Integer High = std::min(Work.Height(), std::max(Height(), Work.Height() * 3 / 4));
  // The page either way round: a panel wider than the landscape page's
  // shape fits the paper to its height.
  const TPoint Page = TPlotPreviewPanel::PageSize();
  // The floor of 1 keeps the division below defined for a page without size.
  const Double Long = std::max({Page.X, Page.Y, 1}), Short = std::max(std::min(Page.X, Page.Y), 1);
  const Integer PanelH = High - FrameH - AroundH;
  const Integer PanelW = static_cast<Integer>(std::ceil(PanelH * Long / Short)) + 8;
  const Integer Wide = std::min(Work.Width(), std::max(Width(), PanelW + AroundW + FrameW));
  SetBounds(Left(), Top(), Wide, High);
}

// Brings margins, edits and preview into step after the page or the proportional flag has changed.
// In proportional mode with a printer the computed margins also become the ones Reset returns to;
// otherwise the panel's present margins are just shown again.
void TChartPreview::ApplyProportionalMargins() {
  TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel();
  if (!Panel) return;
  if (Panel->PrintProportional() && Printer()->Printers()->Count() > 0) {
    FStartingMargins = Panel->CalcProportionalMargins();
    Panel->SetPrintMargins(FStartingMargins);
  }
  PlotPreviewPanel1ChangeMargins(this, false, Panel->PrintMargins());
  PlotPreviewPanel1->InvalidateWindow();
}

// Setting a position or a text can call MarginEditChanged, so FChanging must be set and the panel
// must already hold these margins. Otherwise a side would be tested against the old value of the
// side facing it.
void TChartPreview::ShowMarginValues(const TRect& Margins) {
  const std::pair<TUpDown*, Integer> Values[] = {
      {UDLeftMa, Margins.Left}, {UDRightMa, Margins.Right}, {UDTopMa, Margins.Top}, {UDBotMa, Margins.Bottom}};
  for (const auto& [UD, Value] : Values) {
    UD->SetPosition(static_cast<SmallInt>(Value));
    // The up-down rewrites its edit only when its position moves; a value
    // typed into the edit is replaced here as well.
    if (auto* Edit = dynamic_cast<TEdit*>(UD->Associate())) Edit->SetText(IntToStr(UD->Position()));
  }
}

void TChartPreview::PlotPreviewPanel1ChangeMargins(TObject*, bool DisableProportional, const TRect& NewMargins) {
  // The flag starts out true and is first cleared at the end of this method, so edits filled in
  // while the form loads do not count as the user's.
  FChanging = true;
  TScopeGuard Done([this] { FChanging = false; });
  ShowMarginValues(NewMargins);
  if (DisableProportional) {
    if (TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel()) Panel->SetPrintProportional(false);
    // Without the guard, unchecking the box would run CBPropClick and ApplyProportionalMargins,
    // which calls this method again.
    FPropGuard = true;
    TScopeGuard Unguard([this] { FPropGuard = false; });
    CBProp->SetChecked(false);
  }
}

// Takes a typed percentage for one side. A valid value goes to the panel even while FChanging is
// set; the flag just holds back the repaint, the reset button and the check box.
void TChartPreview::MarginEditChanged(Integer Side) {
  if (!Showing()) return;
  TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel();
  if (!Panel) return;
  TEdit* const Edits[4] = {SELeftMa, SETopMa, SERightMa, SEBotMa};
  TUpDown* const UpDowns[4] = {UDLeftMa, UDTopMa, UDRightMa, UDBotMa};
  Integer Position = 0;
  if (!TryStrToInt(Trim(Edits[Side]->Text()), Position)) return;  // still being typed
  TRect Margins = Panel->PrintMargins();
  const Integer Opposite = MarginOf(Margins, (Side + 2) % 4);
  // Two facing margins must leave at least 1 percent of the page. With 40 on the opposite side 59
  // is taken, while 60 makes 100 and the stored value is put back.
  if (Position < 0 || Position + Opposite >= 100) {
    // Writing the old value back can enter this method again through the edit's change event, and
    // the flag ends that inner call before it repaints. The former state is restored, not simply
    // false, because this may itself run inside ShowMarginValues.
    const bool Old = FChanging;
    FChanging = true;
    TScopeGuard Restore([&] { FChanging = Old; });
    UpDowns[Side]->SetPosition(static_cast<SmallInt>(MarginOf(Margins, Side)));
    Edits[Side]->SetText(IntToStr(MarginOf(Margins, Side)));
    return;
  }
  UpDowns[Side]->SetPosition(static_cast<SmallInt>(Position));
  SetMarginOf(Margins, Side, Position);
  Panel->SetPrintMargins(Margins);
  if (FChanging) return;
  PlotPreviewPanel1->InvalidateWindow();
  BReset->SetEnabled(Panel->PrintMargins() != FStartingMargins);
  // FPropGuard is not set here, so the click this raises reaches CBPropClick, which turns
  // proportional printing off in the panel too. Were it left on, the next paint would compute the
  // margins anew and lose the typed value.
  CBProp->SetChecked(false);
}

void TChartPreview::SETopMaChange(TObject*) { MarginEditChanged(1); }
void TChartPreview::SEBotMaChange(TObject*) { MarginEditChanged(3); }
void TChartPreview::SELeftMaChange(TObject*) { MarginEditChanged(0); }
void TChartPreview::SERightMaChange(TObject*) { MarginEditChanged(2); }

void TChartPreview::OrientationClick(TObject*) {
  Printer()->SetOrientation(Orientation->ItemIndex() == 1 ? poLandscape : poPortrait);
  // Comes after the printer has its new orientation, since proportional margins depend on the
  // shape of the page.
  ApplyProportionalMargins();
  PlotPreviewPanel1->InvalidateWindow();
}

void TChartPreview::CBPrintersChange(TObject*) {
  Printer()->SetPrinterIndex(CBPrinters->ItemIndex());
  // The orientation is read from the newly selected printer first; OrientationClick then writes
  // that same value back and recomputes the margins for the new page.
  ShowPrinterOrientation();
  OrientationClick(this);
}

void TChartPreview::BSetupPrinterClick(TObject*) {
  // The dialog's result is not looked at: list, selection and orientation are read again even
  // after Cancel.
  FSetupDialog->Execute();
  Printer()->Refresh();
  ShowPrinters();
  ShowPrinterOrientation();
  PlotPreviewPanel1->InvalidateWindow();
}

void TChartPreview::CBPropClick(TObject*) {
  if (FPropGuard) return;
  TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel();
  if (!Panel) return;
  // Unchecking leaves the present margins in place as fixed ones; checking has them computed
  // below.
  Panel->SetPrintProportional(CBProp->Checked());
  ApplyProportionalMargins();
}

void TChartPreview::ShowMarginsClick(TObject*) { PlotPreviewPanel1->Margins()->SetVisible(ShowMargins->Checked()); }

void TChartPreview::BResetClick(TObject*) {
  TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel();
  if (!Panel) return;
  // The panel gets its margins before the edits are filled, because MarginEditChanged tests an
  // edit against what the panel holds.
  Panel->SetPrintMargins(FStartingMargins);
  PlotPreviewPanel1ChangeMargins(this, false, FStartingMargins);
  PlotPreviewPanel1->InvalidateWindow();
  BReset->SetEnabled(false);
}

void TChartPreview::TrackBar1Change(TObject*) {
  TCustomPlotPanel* Panel = PlotPreviewPanel1->Panel();
  if (!Panel) return;
  Panel->PrintScalePercent = Resolution->Position() - 100;
  PlotPreviewPanel1->InvalidateWindow();
}

void TChartPreview::CheckBox1Click(TObject*) { PlotPreviewPanel1->SetAsBitmap(CheckBox1->Checked()); }

void TChartPreview::BPrintClick(TObject*) {
  TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
  Screen->SetCursor(crHourGlass);
  // Several pages go through the navigator; otherwise the preview prints its listed panels
  // together on one page.
  if (FPageNavigator && FPageNavigator->PageCount() > 1) FPageNavigator->PrintAllPages();
  else PlotPreviewPanel1->PrintPanels();
}

void TChartPreview::BCloseClick(TObject*) { Close(); }

void TChartPreview::Button1Click(TObject*) {
  TSaveDialog Dialog(nullptr);
  Dialog.SetFilter("Bitmap files|*.bmp|PNG files|*.png");
  Dialog.SetTitle("Save");
  // The chosen entry's extension is put in place; the dialog asks before
  // an existing file of that name is replaced.
  Dialog.SetOptions(Dialog.Options() + TOpenOptions{ofOverwritePrompt});
  Dialog.SetSaveNameRule(BitmapOrPngName);
  if (!Dialog.Execute()) return;
  const std::string FileName = Dialog.FileName();
  // Filter entries count from 1, so 2 is the PNG one, as in BitmapOrPngName. The picture is
  // written while the arguments are evaluated, so a failed save throws before any note is shown.
  TellSaveNote("Picture saved to " + ExtractFileName(FileName), SavePaperPicture(FileName, Dialog.FilterIndex() == 2));
}

std::string TChartPreview::SavePaperPicture(const std::string& FileName, bool Png) {
  TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
  Screen->SetCursor(crHourGlass);
  // The page as it prints, not the preview's small picture of it: the page's
  // shape at up to MaxSavedPageSide pixels a side, every panel drawn by its
  // own print path into its margins, laid out as the preview shows it; no
  // preview frame, no margin lines.
  const TPoint Page = TPlotPreviewPanel::PageSize();
  const Double Longest = std::max({Double(Page.X), Double(Page.Y), 1.0});
  // Pages are scaled down but not up: 4960 by 7016 gives 2000 / 7016, hence 1414 by 2000 pixels,
  // while 800 by 600 stays as it is.
  const Double Scale = std::min(1.0, MaxSavedPageSide / Longest);
  const Integer W = std::max(1, static_cast<Integer>(std::lround(Page.X * Scale)));
  const Integer H = std::max(1, static_cast<Integer>(std::lround(Page.Y * Scale)));
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(W, H);
  Bmp.Canvas()->Brush()->SetStyle(bsSolid);
  Bmp.Canvas()->Brush()->SetColor(PlotPreviewPanel1->PaperColor());
  Bmp.Canvas()->FillRect({0, 0, W, H});
  TPlotPanelsList* Panels = PlotPreviewPanel1->Panels();
  // Runs from the last panel to the first, as the preview paints them, so the current panel ends
  // up on top.
  for (Integer I = Panels->Count() - 1; I >= 0; --I) {
    TCustomPlotPanel* Item = Panels->Items(I);
    const TRect M = Item->PrintMargins();
    // Percentages become pixels of this bitmap: with W at 1414, left and right margins of 10 take
    // 141 each and the panel spans 141 to 1273.
    const TRect R{MulDiv(M.Left, W, 100), MulDiv(M.Top, H, 100), W - MulDiv(M.Right, W, 100),
                  H - MulDiv(M.Bottom, H, 100)};
    if (R.Right > R.Left && R.Bottom > R.Top) PrintPanelLaidOut(Item, Bmp.Canvas(), R, PlotPreviewPanel1->PanelLayout(Item));
    // Stopped on Escape: a page in part is not saved, the file stays as it was.
    if (Item->PrintStopped) throw EAbort("Saving the page was stopped");
  }
  return SaveBitmapPicture(&Bmp, FileName, Png);
}

std::string BitmapOrPngName(const std::string& Chosen, Integer FilterIndex) {
  return ChangeFileExt(Chosen, FilterIndex == 2 ? ".png" : ".bmp");
}

std::string SaveBitmapPicture(TBitmap* Bitmap, const std::string& FileName, bool Png) {
  return SaveFileSafely(FileName, [&](TStream* Stream) {
    if (Png) WriteBitmapAsPng16(Bitmap, Stream);
    else Bitmap->SaveToStream(Stream);
  });
}

// The strings are how a stored form finds its controls and handlers, so a control left out here
// would keep its null pointer.
void TChartPreview::Publish(TPublisher<TChartPreview>& P) {
  P.Field("Panel1", &TChartPreview::Panel1);
  P.Field("Label1", &TChartPreview::Label1);
  P.Field("CBPrinters", &TChartPreview::CBPrinters);
  P.Field("Panel3", &TChartPreview::Panel3);
  P.Field("BSetupPrinter", &TChartPreview::BSetupPrinter);
  P.Field("BPrint", &TChartPreview::BPrint);
  P.Field("Button1", &TChartPreview::Button1);
  P.Field("PanelClose", &TChartPreview::PanelClose);
  P.Field("BClose", &TChartPreview::BClose);
  P.Field("Panel2", &TChartPreview::Panel2);
  P.Field("Orientation", &TChartPreview::Orientation);
  P.Field("GBMargins", &TChartPreview::GBMargins);
  P.Field("SETopMa", &TChartPreview::SETopMa);
  P.Field("SELeftMa", &TChartPreview::SELeftMa);
  P.Field("SEBotMa", &TChartPreview::SEBotMa);
  P.Field("SERightMa", &TChartPreview::SERightMa);
  P.Field("UDTopMa", &TChartPreview::UDTopMa);
  P.Field("UDLeftMa", &TChartPreview::UDLeftMa);
  P.Field("UDBotMa", &TChartPreview::UDBotMa);
  P.Field("UDRightMa", &TChartPreview::UDRightMa);
  P.Field("PanelMargins", &TChartPreview::PanelMargins);
  P.Field("BReset", &TChartPreview::BReset);
  P.Field("ShowMargins", &TChartPreview::ShowMargins);
  P.Field("ChangeDetailGroup", &TChartPreview::ChangeDetailGroup);
  P.Field("Label2", &TChartPreview::Label2);
  P.Field("Label3", &TChartPreview::Label3);
  P.Field("Resolution", &TChartPreview::Resolution);
  P.Field("Panel4", &TChartPreview::Panel4);
  P.Field("CBProp", &TChartPreview::CBProp);
  P.Field("CheckBox1", &TChartPreview::CheckBox1);
  P.Field("PlotPreviewPanel1", &TChartPreview::PlotPreviewPanel1);
  P.Method("FormCreate", &TChartPreview::FormCreate);
  P.Method("FormShow", &TChartPreview::FormShow);
  P.Method("Panel1Resize", &TChartPreview::Panel1Resize);
  P.Method("PlotPreviewPanel1ChangeMargins", &TChartPreview::PlotPreviewPanel1ChangeMargins);
  P.Method("SETopMaChange", &TChartPreview::SETopMaChange);
  P.Method("SEBotMaChange", &TChartPreview::SEBotMaChange);
  P.Method("SELeftMaChange", &TChartPreview::SELeftMaChange);
  P.Method("SERightMaChange", &TChartPreview::SERightMaChange);
  P.Method("OrientationClick", &TChartPreview::OrientationClick);
  P.Method("CBPrintersChange", &TChartPreview::CBPrintersChange);
  P.Method("BSetupPrinterClick", &TChartPreview::BSetupPrinterClick);
  P.Method("CBPropClick", &TChartPreview::CBPropClick);
  P.Method("ShowMarginsClick", &TChartPreview::ShowMarginsClick);
  P.Method("BResetClick", &TChartPreview::BResetClick);
  P.Method("TrackBar1Change", &TChartPreview::TrackBar1Change);
  P.Method("CheckBox1Click", &TChartPreview::CheckBox1Click);
  P.Method("BPrintClick", &TChartPreview::BPrintClick);
  P.Method("BCloseClick", &TChartPreview::BCloseClick);
  P.Method("Button1Click", &TChartPreview::Button1Click);
}

// --- Routines ----------------------------------------------------------------------------------

void ShowPanelPrintPreview(TComponent* Owner, TCustomPlotPanel* Panel, TClass NavigatorClass) {
  std::unique_ptr<TChartPreview> Form(CreateForm<TChartPreview>(Owner));
  Form->PageNavigatorClass = NavigatorClass;
  // Runs on every way out, an exception from ShowModal included, and before Form is freed, since
  // locals are destroyed in reverse order.
  TScopeGuard Repaint([Panel] {
    if (Panel) Panel->InvalidateWindow();
  });
  Form->PlotPreviewPanel1->Panels()->Clear();
  if (Panel) {
    // FormShow computes the real margins from the proportional flag when there is a printer.
    // Without one the zeros stay and the panel fills the page.
    Panel->SetPrintMargins({0, 0, 0, 0});
    Panel->SetPrintProportional(true);
  }
  Form->PlotPreviewPanel1->SetPanel(Panel);
  Form->SizeToShowPage();
  Form->ShowModal();
}

void HidePreviewClosePanel(TChartPreview* Preview) {
  if (Preview && Preview->PanelClose) Preview->PanelClose->SetVisible(false);
}

void WriteBitmapAsPng16(TBitmap* Bitmap, TStream* Stream) {
  TPngImage Png;
  // Colour type 2 is RGB without alpha, here with 16 bits a sample. Drawing the bitmap widens its
  // samples: 255 becomes 255 * 257 = 65535.
  Png.CreateBlank(2, 16, Bitmap->Width(), Bitmap->Height());
  Png.Canvas()->Draw(0, 0, Bitmap);
  Png.SaveToStream(Stream);
}

void ConvertBitmapFileToPng(const std::string& FileName) {
  // The picture is wholly in memory before the same name is written again. A load error is raised
  // anew with the file's name in it, while an error from the writing step passes on unchanged.
  TBitmap Bmp;
  try {
    Bmp.LoadFromFile(FileName);
  } catch (const Exception& E) {
    throw Exception("Cannot convert \"" + FileName + "\" to PNG: " + E.Message());
  }
  SaveFileSafely(FileName, [&Bmp](TStream* Stream) { WriteBitmapAsPng16(&Bmp, Stream); });
}
