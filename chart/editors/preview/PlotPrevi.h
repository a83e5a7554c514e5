#pragma once
// The print preview window: printer choice and set-up, orientation, margins
// in percent, proportional margins, print detail, smoothing, printing and
// "Save", which writes the paper as a BMP or PNG picture. Also the
// conversion of a BMP file to a 16-bit PNG file of the same name.
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "platform/controls/Forms.h"

#include <string>

class TButton;
class TCheckBox;
class TComboBox;
class TCustomPlotNavigator;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TPrinterSetupDialog;
class TRadioGroup;
class TTrackBar;
class TUpDown;

class TChartPreview : public TForm {
  SURVEY_CLASS(TChartPreview, TForm)
public:
  explicit TChartPreview(TComponent* AOwner);
  ~TChartPreview() override;

  TPanel* Panel1 = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* CBPrinters = nullptr;
  TPanel* Panel3 = nullptr;
  TButton* BSetupPrinter = nullptr;
  TButton* BPrint = nullptr;
  TButton* Button1 = nullptr;
  TPanel* PanelClose = nullptr;
  TButton* BClose = nullptr;
  TPanel* Panel2 = nullptr;
  TRadioGroup* Orientation = nullptr;
  TGroupBox* GBMargins = nullptr;
  TEdit* SETopMa = nullptr;
  TEdit* SELeftMa = nullptr;
  TEdit* SEBotMa = nullptr;
  TEdit* SERightMa = nullptr;
  TUpDown* UDTopMa = nullptr;
  TUpDown* UDLeftMa = nullptr;
  TUpDown* UDBotMa = nullptr;
  TUpDown* UDRightMa = nullptr;
  TPanel* PanelMargins = nullptr;
  TButton* BReset = nullptr;
  TCheckBox* ShowMargins = nullptr;
  TGroupBox* ChangeDetailGroup = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TTrackBar* Resolution = nullptr;
  TPanel* Panel4 = nullptr;
  TCheckBox* CBProp = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TPlotPreviewPanel* PlotPreviewPanel1 = nullptr;

  // A navigator class (a descendant of TCustomPlotNavigator) the opener may
  // set before showing: the window then shows pages and prints them all.
  TClass PageNavigatorClass = nullptr;
  TCustomPlotNavigator* PageNavigator() const { return FPageNavigator; }
  // The panel's margins when the window was shown ("Reset Margins").
  const TRect& StartingMargins() const { return FStartingMargins; }

  void ApplyProportionalMargins();
  // Sizes the window to show the whole page at a readable size: three
  // quarters of the screen's work area high (never less than its stored
  // size), wide enough for a landscape page beside the options, within the
  // work area. The window opens centred at that size.
  void SizeToShowPage();

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void Panel1Resize(TObject* Sender);
  void PlotPreviewPanel1ChangeMargins(TObject* Sender, bool DisableProportional, const TRect& NewMargins);
  void SETopMaChange(TObject* Sender);
  void SEBotMaChange(TObject* Sender);
  void SELeftMaChange(TObject* Sender);
  void SERightMaChange(TObject* Sender);
  void OrientationClick(TObject* Sender);
  void CBPrintersChange(TObject* Sender);
  void BSetupPrinterClick(TObject* Sender);
  void CBPropClick(TObject* Sender);
  void ShowMarginsClick(TObject* Sender);
  void BResetClick(TObject* Sender);
  void TrackBar1Change(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void BPrintClick(TObject* Sender);
  void BCloseClick(TObject* Sender);
  // "Save": the paper as a BMP or PNG picture.
  void Button1Click(TObject* Sender);
  // Writes the page as it prints (at most MaxSavedPageSide pixels a side):
  // a BMP, or with Png a PNG of 16-bit RGB samples. Returns what the user
  // should be told of the file it replaced (SaveBitmapPicture).
  std::string SavePaperPicture(const std::string& FileName, bool Png);
  static constexpr Integer MaxSavedPageSide = 2000;
  static void Publish(TPublisher<TChartPreview>& P);

private:
  // Side 0 left, 1 top, 2 right, 3 bottom.
  void MarginEditChanged(Integer Side);
  void ShowMarginValues(const TRect& Margins);
  void ShowPrinters();
  void ShowPrinterOrientation();
  bool FChanging = true;
  bool FPropGuard = false;
  TRect FStartingMargins{0, 0, 0, 0};
  TCustomPlotNavigator* FPageNavigator = nullptr;
  TPrinterSetupDialog* FSetupDialog = nullptr;
};

// Opens the print preview on Panel (proportional margins recomputed from a
// cleared print rectangle), modally; frees it and repaints the panel after.
// With a NavigatorClass the window shows pages through that navigator.
void ShowPanelPrintPreview(TComponent* Owner, TCustomPlotPanel* Panel, TClass NavigatorClass = nullptr);
// Hides the close button's panel (the chart editor embeds the window).
void HidePreviewClosePanel(TChartPreview* Preview);
// Rewrites the BMP file FileName as a PNG of 16-bit RGB samples under the
// same name; the BMP stays whole when anything fails.
void ConvertBitmapFileToPng(const std::string& FileName);
// The paper of a bitmap as a PNG of 16-bit RGB samples (v * 257 each).
void WriteBitmapAsPng16(TBitmap* Bitmap, TStream* Stream);
// The name a save dialog of the entries "Bitmap files" (1) and "PNG files"
// (2) writes for Chosen: the chosen entry's extension put in place.
std::string BitmapOrPngName(const std::string& Chosen, Integer FilterIndex);
// Writes the bitmap to FileName as a PNG of 16-bit samples (Png) or as a
// BMP, through a temporary file: a failed save keeps the old file. Returns
// what the user should be told of the file it replaced (SaveFileSafely).
std::string SaveBitmapPicture(TBitmap* Bitmap, const std::string& FileName, bool Png);
