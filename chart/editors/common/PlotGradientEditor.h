#pragma once
// The gradient editor ("Gradient Editor"): visibility, direction, start,
// middle and end colours, balance and radial offsets, with 17 named colour
// presets and a live preview; modal (OK keeps, anything else restores) or
// embedded as a page (no OK/Cancel, no restore). Also the button that shows
// a gradient swatch and opens the editor, and the preview panel.
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/procs/PlotProcs.h"
#include "platform/controls/Forms.h"

#include <memory>

class TButton;
class TChartGalleryPanel;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TPanel;
class TScrollBar;
class TTabSheet;
class TTrackBar;

// A panel that shows only its own frame: background gradient, shadow, border.
class TPreviewGradient : public TCustomPlotPanelExtended {
  SURVEY_CLASS(TPreviewGradient, TCustomPlotPanelExtended)
public:
  explicit TPreviewGradient(TComponent* AOwner);
  void PaintContent(const TRect& Rect) override { PaintBorderAndShadow(Rect); }
};

// One named colour preset: colours as red + 256 green + 65536 blue.
struct TGradientPreset {
  const char* Name;
  TColor Start, Mid, End;
  TGradientDirection Direction;
  Integer Balance;
};
extern const TGradientPreset GradientPresets[17];

class TPlotGradientEditor : public TForm {
  SURVEY_CLASS(TPlotGradientEditor, TForm)
public:
  explicit TPlotGradientEditor(TComponent* AOwner);
  ~TPlotGradientEditor() override;
  // For a page inside another editor: no OK/Cancel, nothing restored.
  static TPlotGradientEditor* CreateEmbedded(TComponent* AOwner, TPlotGradient* Gradient);

  TPlotGradient* TheGradient() const { return FGradient; }
  bool Loading = false;
  // End colour and Swap hidden, every control enabled: for gradients whose
  // far colour comes from elsewhere.
  bool NoEndColor = false;
  bool Changed() const { return FChanged; }
  TPreviewGradient* Preview() const { return FPreview; }

  virtual void RefreshControls();
  virtual void RefreshPreview();
  virtual void ShowGradient(TPlotGradient* Gradient);
  // Applies preset Index (0..16): start, middle, end, direction, balance.
  void ApplyPreset(Integer Index);

  TPanel* Panel2 = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* CBDirection = nullptr;
  TCheckBox* CBVisible = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TListBox* Gallery = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TButtonColor* BStart = nullptr;
  TButtonColor* BMid = nullptr;
  TButtonColor* BEnd = nullptr;
  TCheckBox* CBMid = nullptr;
  TButton* BSwap = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TLabel* Label2 = nullptr;
  TScrollBar* SBBalance = nullptr;
  TLabel* LabelBalance = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TTrackBar* TrackBar2 = nullptr;
  TLabel* LRadialX = nullptr;
  TLabel* LRadialY = nullptr;
  TTabSheet* TabSheet4 = nullptr;
  TChartGalleryPanel* Directions = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* BOk = nullptr;
  TButton* BCancel = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void CBVisibleClick(TObject* Sender);
  void CBDirectionChange(TObject* Sender);
  void CBMidClick(TObject* Sender);
  void BMidClick(TObject* Sender);
  void BStartClick(TObject* Sender);
  void BSwapClick(TObject* Sender);
  void SBBalanceChange(TObject* Sender);
  void TrackBar1Change(TObject* Sender);
  void TrackBar2Change(TObject* Sender);
  void GalleryClick(TObject* Sender);
  void BCancelClick(TObject* Sender);
  void DirectionsChangeChart(TObject* Sender);
  static void Publish(TPublisher<TPlotGradientEditor>& P);

private:
  void EnableGeneral();
  void BuildDirections();
  void RefreshDirections();
  void SelectDirection();
  void EnableMidAndRadial();
  void Restore();
  TPlotGradient* FGradient = nullptr;
  std::unique_ptr<TPlotGradient> FBackup;
  TPreviewGradient* FPreview = nullptr;
  bool FChanged = false;
  bool FEmbedded = false;
};

// A modal editor on Gradient (kept in its Tag), made by CreateEditorDialog.
TPlotGradientEditor* CreateGradientEditor(TComponent* Owner, TPlotGradient* Gradient, bool NoEndColor);
// Runs it; true when closed with OK.
bool EditGradient(TComponent* Owner, TPlotGradient* Gradient, bool NoEndColor);

class TButtonGradient : public TPlotButton {
  SURVEY_CLASS(TButtonGradient, TPlotButton)
public:
  explicit TButtonGradient(TComponent* AOwner);
  void LinkGradient(TPlotGradient* Gradient);
  TPlotGradient* TheGradient() const { return dynamic_cast<TPlotGradient*>(LinkedObject()); }
  bool NoEndColor = false;
  void Click() override;
  void PaintButtonFace(TPlotCanvas* Canvas) override;
};
