#pragma once
// The legend editor: style, text style, check boxes, spacing, position
// (aligned or placed by hand), the symbols and the legend's title, with the
// shape tabs of the legend and of its title. It is the chart editor's
// "Legend" page, or the modal "Legend options" dialog that the legend popup
// opens. The symbol editor edits the legend's symbols inside its "Symbols"
// tab. Every control writes the legend at once.
#include "platform/controls/Forms.h"

#include <string>

class TButtonGradient;
class TButtonPen;
class TCheckBox;
class TChartLegend;
class TComboBox;
class TCustomChart;
class TCustomChartLegend;
class TEdit;
class TFormPlotShape;
class TGroupBox;
class TLabel;
class TLegendSymbol;
class TMemo;
class TPageControl;
class TRadioGroup;
class TTabSheet;
class TUpDown;

class TSymbolEditor : public TForm {
  SURVEY_CLASS(TSymbolEditor, TForm)
public:
  explicit TSymbolEditor(TComponent* AOwner) : TForm(AOwner) {}
  TLegendSymbol* TheSymbol() const { return FSymbol; }
  // Stores Value (may be null) and fills the controls from it.
  void SetSymbol(TLegendSymbol* Value);
  bool Loading = true;

  TLabel* Label1 = nullptr;
  TEdit* SEColWi = nullptr;
  TUpDown* UDColWi = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* CBColWUnits = nullptr;
  TLabel* Label3 = nullptr;
  TComboBox* CBSymbolPos = nullptr;
  TCheckBox* CBContinuous = nullptr;
  TCheckBox* CBVisible = nullptr;
  TCheckBox* CBSymPen = nullptr;
  TButtonPen* BSymPen = nullptr;
  TCheckBox* CBSquared = nullptr;
  TButtonGradient* BSymGradient = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SEColWiChange(TObject* Sender);
  void CBColWUnitsChange(TObject* Sender);
  void CBSymbolPosChange(TObject* Sender);
  void CBContinuousClick(TObject* Sender);
  void CBVisibleClick(TObject* Sender);
  void CBSymPenClick(TObject* Sender);
  void CBSquaredClick(TObject* Sender);
  static void Publish(TPublisher<TSymbolEditor>& P);

private:
  void EnableWidth();
  TLegendSymbol* FSymbol = nullptr;
};

class TFormPlotLegend : public TForm {
  SURVEY_CLASS(TFormPlotLegend, TForm)
public:
  explicit TFormPlotLegend(TComponent* AOwner) : TForm(AOwner) {}
  ~TFormPlotLegend() override;
  // The page for Legend, with the shape tabs of the legend and of its title.
  static TFormPlotLegend* CreateForLegend(TComponent* Owner, TCustomChartLegend* Legend);

  TCustomChartLegend* Legend() const { return FLegend; }
  // The symbol editor of the "Symbols" tab (made on the first show).
  TSymbolEditor* SymbolEditor() const { return FSymbolEditor; }
  TFormPlotShape* LegendShapePage() const { return FLegendShape; }
  TFormPlotShape* TitleShapePage() const { return FTitleShape; }
  bool Loading = true;

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TCheckBox* CBShow = nullptr;
  TCheckBox* CBInverted = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* CBLegendStyle = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* CBLegStyle = nullptr;
  TButtonPen* BDivLines = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* EVertSpacing = nullptr;
  TUpDown* UDVertSpacing = nullptr;
  TCheckBox* CBFontColor = nullptr;
  TComboBox* CBCheckBoxes = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TCheckBox* CBResizeChart = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* SETopPos = nullptr;
  TUpDown* UDTopPos = nullptr;
  TLabel* Label5 = nullptr;
  TEdit* SEMargin = nullptr;
  TUpDown* UDMargin = nullptr;
  TRadioGroup* RGPosition = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TCheckBox* CBCustPos = nullptr;
  TCheckBox* CBPosPercent = nullptr;
  TLabel* Label6 = nullptr;
  TEdit* ECustLeft = nullptr;
  TUpDown* UDLeft = nullptr;
  TLabel* Label7 = nullptr;
  TEdit* ECustTop = nullptr;
  TUpDown* UDTop = nullptr;
  TTabSheet* TabSymbol = nullptr;
  TTabSheet* TabTitle = nullptr;
  TPageControl* PageControl2 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TLabel* Label8 = nullptr;
  TMemo* MemoText = nullptr;
  TLabel* Label9 = nullptr;
  TComboBox* CBTextAlign = nullptr;
  TCheckBox* CBTitleVisible = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CBShowClick(TObject* Sender);
  void CBInvertedClick(TObject* Sender);
  void CBResizeChartClick(TObject* Sender);
  void CBFontColorClick(TObject* Sender);
  void CBLegendStyleChange(TObject* Sender);
  void CBLegStyleChange(TObject* Sender);
  void CBCheckBoxesChange(TObject* Sender);
  void EVertSpacingChange(TObject* Sender);
  void SETopPosChange(TObject* Sender);
  void SEMarginChange(TObject* Sender);
  void RGPositionClick(TObject* Sender);
  void CBCustPosClick(TObject* Sender);
  void CBPosPercentClick(TObject* Sender);
  void ECustLeftChange(TObject* Sender);
  void ECustTopChange(TObject* Sender);
  void CBTitleVisibleClick(TObject* Sender);
  void CBTextAlignChange(TObject* Sender);
  void MemoTextChange(TObject* Sender);
  void PageControl1Change(TObject* Sender);
  static void Publish(TPublisher<TFormPlotLegend>& P);

private:
  void FillCustomPosition();
  void EnablePositionControls();
  TCustomChartLegend* FLegend = nullptr;
  TSymbolEditor* FSymbolEditor = nullptr;
  TFormPlotShape* FLegendShape = nullptr;
  TFormPlotShape* FTitleShape = nullptr;
};

// The modal legend editor with Caption on Chart's legend, freed afterwards
// (the engine's legend popup runs it through its hook).
void EditChartLegend(TCustomChart* Chart, TChartLegend* Legend, const std::string& Caption);

