/*
 * Declares three forms that each hold a pointer to one chart object, the controls that show it and
 * the handlers that write it. A form comes from its static Create function, which sets the object;
 * the plain constructor leaves that pointer null, and the show handlers then return without
 * filling anything. Private refresh methods move data from the object to the controls, and the
 * public handlers move it back. Boolean members separate the two directions, so that filling a
 * control is not taken for an edit.
 */
#pragma once
// Three pages of the chart editor: the panel (background colour and
// picture, bevels, border, rounded corners, gradient, shadow), the four
// titles (text, alignment, visibility, frame, custom position, shape tabs)
// and the four walls with their common visibility and size. Every control
// writes the chart at once.
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/controls/Forms.h"

// Only pointers to these classes are used below, so forward declarations are enough. Code that
// calls their members has to include the full headers.
class TButton;
class TButtonColor;
class TButtonGradient;
class TButtonPen;
class TChartTitle;
class TChartWall;
class TCheckBox;
class TComboBox;
class TCustomChart;
class TCustomPlotPanelExtended;
class TEdit;
class TFormPlotShape;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TPlotGradientEditor;
class TPlotShadowEditor;
class TRadioGroup;
class TTabControl;
class TTabSheet;
class TUpDown;

// The panel page. It stays with one panel for its whole life, unlike the title and wall pages,
// which can change their object.
class TFormPlotPanel : public TForm {
  SURVEY_CLASS(TFormPlotPanel, TForm)
public:
  explicit TFormPlotPanel(TComponent* AOwner) : TForm(AOwner) {}
  // Owner is handed on to the new form. The page opens on the background tab, and FormShow returns
  // to that tab at every show.
  static TFormPlotPanel* CreateForPanel(TComponent* Owner, TCustomPlotPanelExtended* Panel);
  TCustomPlotPanelExtended* ThePanel() const { return FPanel; }
  // The gradient and shadow pages (made when the page is first shown).
  TPlotGradientEditor* GradientPage() const { return FGradientPage; }
  TPlotShadowEditor* ShadowPage() const { return FShadowPage; }

  // The control pointers start null and are bound by name through Publish, so they must not be
  // used before CreateForm has finished.
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabBack = nullptr;
  TButtonColor* BPanelColor = nullptr;
  TCheckBox* CBColorDef = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TRadioGroup* RGBitmap = nullptr;
  TButton* BBrowseImage = nullptr;
  TCheckBox* CBImageInside = nullptr;
  TCheckBox* CBTransp = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* ELeft = nullptr;
  TUpDown* UDLeft = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* ETop = nullptr;
  TUpDown* UDTop = nullptr;
  TTabSheet* TabBorders = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* SEPanelBor = nullptr;
  TUpDown* UDPanelBor = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* SEPanelWi = nullptr;
  TUpDown* UDPanelWi = nullptr;
  TLabel* Label5 = nullptr;
  TEdit* ERound = nullptr;
  TUpDown* UDRound = nullptr;
  TLabel* Label6 = nullptr;
  TComboBox* CBInner = nullptr;
  TLabel* Label7 = nullptr;
  TComboBox* CBOuter = nullptr;
  TButtonPen* BBorder = nullptr;
  TTabSheet* TabGradient = nullptr;
  TTabSheet* TabShadow = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SEPanelWiChange(TObject* Sender);
  void SEPanelBorChange(TObject* Sender);
  void ERoundChange(TObject* Sender);
  void CBInnerChange(TObject* Sender);
  void CBOuterChange(TObject* Sender);
  void RGBitmapClick(TObject* Sender);
  void BBrowseImageClick(TObject* Sender);
  void CBImageInsideClick(TObject* Sender);
  void CBTranspClick(TObject* Sender);
  void ELeftChange(TObject* Sender);
  void ETopChange(TObject* Sender);
  void BPanelColorClick(TObject* Sender);
  void CBColorDefClick(TObject* Sender);
  static void Publish(TPublisher<TFormPlotPanel>& P);

private:
  // Does nothing without a panel or once the pages exist, so FormShow can call it each time.
  void EmbedPages();
  // Needed after anything that adds, removes or changes the mode of the back image.
  void RefreshImageControls();
  // Needed after each change of the panel's colour, since the tick and the enabled state both
  // derive from it.
  void RefreshDefaultColor();
  // The edited panel. The page only refers to it and does not delete it, so the panel must outlive
  // the page's use.
  TCustomPlotPanelExtended* FPanel = nullptr;
  TPlotGradientEditor* FGradientPage = nullptr;
  TPlotShadowEditor* FShadowPage = nullptr;
  // True while the controls are being filled; handlers that test it then write nothing.
  bool FFilling = false;
  // Separate from FFilling because the colour box is also refreshed outside a full fill, after a
  // click on either colour control.
  bool FRefreshingColor = false;
};

// The title page. One form serves all four titles of a chart: choosing another in CBTitles changes
// FTitle and refills the controls.
class TFormPlotTitle : public TForm {
  SURVEY_CLASS(TFormPlotTitle, TForm)
public:
  explicit TFormPlotTitle(TComponent* AOwner) : TForm(AOwner) {}
  ~TFormPlotTitle() override;
  // Chart may be null; the page then edits Title alone, as CBTitlesChange has no other titles to
  // switch to.
  static TFormPlotTitle* CreateForTitle(TComponent* Owner, TChartTitle* Title, TCustomChart* Chart);
  // The title now being edited, which may differ from the one passed to CreateForTitle.
  TChartTitle* TheTitle() const { return FTitle; }
  TFormPlotShape* ShapePage() const { return FShape; }
  // True from construction until the first fill is done, and again during later fills. MTextChange
  // does not look at it but at FAssigningText.
  bool Loading = true;

  TPanel* Panel1 = nullptr;
  TComboBox* CBTitles = nullptr;
  TPageControl* PageControlTitle = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TLabel* Label1 = nullptr;
  TMemo* MText = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* CBAlign = nullptr;
  TCheckBox* CBVisible = nullptr;
  TCheckBox* CBAdjust = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TCheckBox* CBCustPos = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* ECustLeft = nullptr;
  TUpDown* UDLeft = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* ECustTop = nullptr;
  TUpDown* UDTop = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Edits the chart's title of CBTitles (the chart editor calls it when a
  // title is chosen in its tree).
  void CBTitlesChange(TObject* Sender);
  void MTextChange(TObject* Sender);
  void CBAlignChange(TObject* Sender);
  void CBVisibleClick(TObject* Sender);
  void CBAdjustClick(TObject* Sender);
  void CBCustPosClick(TObject* Sender);
  void ECustLeftChange(TObject* Sender);
  void ECustTopChange(TObject* Sender);
  static void Publish(TPublisher<TFormPlotTitle>& P);

private:
  void RefreshTitle();
  // Reads the setting from the title, so the title has to be updated before the call.
  void EnableCustomPosition();
  TCustomChart* FChart = nullptr;
  TChartTitle* FTitle = nullptr;
  // Null if the page was made without a title. Owned by the form and deleted in its destructor.
  TFormPlotShape* FShape = nullptr;
  // True only while the memo receives the title's lines.
  bool FAssigningText = false;
};

// The wall page. The tabs choose which of the chart's four walls the lower controls edit, while
// the 3D-walls box and the common size act on all of them.
class TFormPlotWall : public TForm {
  SURVEY_CLASS(TFormPlotWall, TForm)
public:
  explicit TFormPlotWall(TComponent* AOwner) : TForm(AOwner) {}
  static TFormPlotWall* CreateForWall(TComponent* Owner, TChartWall* Wall);
  // Follows the selected tab, so it is not necessarily the wall given to CreateForWall.
  TChartWall* TheWall() const { return FWall; }

  TPanel* Panel1 = nullptr;
  TCheckBox* CBView3dWalls = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* EAllSize = nullptr;
  TUpDown* UDAllSize = nullptr;
  TTabControl* TabSubWalls = nullptr;
  TButtonColor* BWallColor = nullptr;
  TButtonPen* BWallPen = nullptr;
  TButton* BWallBrush = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* SEWallSize = nullptr;
  TUpDown* UDWallSize = nullptr;
  TCheckBox* CBTransp = nullptr;
  TCheckBox* CBDark3D = nullptr;
  TButtonGradient* BGradient = nullptr;
  TCheckBox* CBVisible = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UDTransp = nullptr;
  TCheckBox* CBAutoHide = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void TabSubWallsChange(TObject* Sender);
  void CBView3dWallsClick(TObject* Sender);
  void BWallBrushClick(TObject* Sender);
  void SEWallSizeChange(TObject* Sender);
  void EAllSizeChange(TObject* Sender);
  void CBTranspClick(TObject* Sender);
  void CBDark3DClick(TObject* Sender);
  void CBVisibleClick(TObject* Sender);
  void CBAutoHideClick(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void BGradientClick(TObject* Sender);
  static void Publish(TPublisher<TFormPlotWall>& P);

private:
  TCustomChart* Chart() const;
  // Refills the controls from FWall; called on show, on a change of tab and after all walls were
  // resized together.
  void RefreshWall();
  // Also the only way to the chart: the page keeps no chart pointer and asks the wall for it
  // through Chart().
  TChartWall* FWall = nullptr;
  bool FFilling = false;
  // True while RefreshWall puts one wall's size into the common size box, so that this does not
  // resize the other walls.
  bool FSettingAllSizes = false;
};
