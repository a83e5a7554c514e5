/*
 * Declares a form that edits one axis through tabbed pages and holds that axis by pointer, with no
 * copy of its settings in the class. Values travel two ways: the private Fill methods, split along
 * the same pages as the controls, bring them from the axis to the controls, and the event handlers
 * take the user's changes back. A pair of conversions serves values that are not displayed the way
 * they are stored. Two flags cover the whole form and start in opposite states.
 */
#pragma once
// The axis editor: scale (automatic or fixed limits, increment, logarithmic
// and signed-logarithmic options), title, labels, ticks, minor ticks, grid
// and position of one axis. Every control writes the axis at once. It is the
// chart editor's "Axis" page, or a modal dialog for one axis (ShowAxisEditor,
// which the chart's axis popup runs through the engine's hook).
#include "platform/controls/Forms.h"

#include <string>

// Forward declarations are enough here because the header only handles pointers to these classes;
// a source file that calls into one of them needs its full header.
class TButton;
class TButtonPen;
class TChartAxis;
class TCheckBox;
class TComboBox;
class TCustomAxisPanel;
class TCustomChart;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TPanel;
class TPlotFontEditor;
class TSpeedButton;
class TSpinEdit;
class TSplitter;
class TTabSheet;
class TUpDown;

using TAxisChangeEvent = TEvent<void(TChartAxis* Sender)>;

class TFormPlotAxis : public TForm {
  SURVEY_CLASS(TFormPlotAxis, TForm)
public:
  // Only passes the owner on. When it returns, the control pointers and EditedAxis are still null
  // and Loading is still true, so the form is not ready for use by construction alone.
  explicit TFormPlotAxis(TComponent* AOwner) : TForm(AOwner) {}
  ~TFormPlotAxis() override;
  static TFormPlotAxis* CreateForAxis(TComponent* Owner, TChartAxis* Axis);

  // Null until an axis is given. It is a raw pointer, so destroying the form's members does not
  // free the axis.
  TChartAxis* EditedAxis = nullptr;
  // True from construction, before the controls hold values, so a handler that tests it takes a
  // form not yet filled for one that is loading.
  bool Loading = true;
  // Independent of Loading and false at the start, so one flag can be raised without touching the
  // other.
  bool UpdatingAutoBoxes = false;
  // Both font pages are null until they are created, so code that can run earlier has to test
  // them.
  TPlotFontEditor* LabelsFontPage = nullptr;
  TPlotFontEditor* TitleFontPage = nullptr;
  // The event's Sender is the axis and not the form, unlike the TObject senders of the control
  // handlers below.
  TAxisChangeEvent OnChangeHorizontal;

  void SelectAxisInList();
  void PageAxisChange(TObject* Sender);
  // Serves both limits, so the arguments have to agree: CBAutoMax goes with IsMaximum true,
  // CBAutoMin with false.
  void EditAxisLimit(const std::string& Word, TCheckBox* AutoBox, bool IsMaximum);
  void EditAxisIncrement();

  // Left panel.
  TPanel* Panel1 = nullptr;
  // The control fields are public and start null; something other than the constructor has to
  // assign them before a method may use them.
  TLabel* Label5 = nullptr;
  TCheckBox* CBShow = nullptr;
  TCheckBox* CBAxisBeh = nullptr;
  TListBox* LBAxes = nullptr;
  TSpeedButton* BAdd = nullptr;
  TSpeedButton* BDelete = nullptr;
  TSplitter* Splitter1 = nullptr;
  TPageControl* PageAxis = nullptr;
  // Scales.
  TTabSheet* TabScales = nullptr;
  TCheckBox* CBAutomatic = nullptr;
  TCheckBox* CBVisible = nullptr;
  TCheckBox* CBInverted = nullptr;
  TCheckBox* CBLogarithmic = nullptr;
  TLabel* Label9 = nullptr;
  TEdit* ELogBase = nullptr;
  TCheckBox* LogE = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* LAxisIncre = nullptr;
  TButton* BIncre = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label10 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;
  TEdit* Edit3 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TPageControl* PageControl2 = nullptr;
  TTabSheet* TabMin = nullptr;
  TLabel* LAxisMin = nullptr;
  TCheckBox* CBAutoMin = nullptr;
  TButton* BAxisMin = nullptr;
  TLabel* Label11 = nullptr;
  // Here and on later pages a number is entered through a text edit paired with an up-down. The
  // edit holds text, so its content has to be parsed before it can be written to the axis; see
  // EditValue.
  TEdit* EMinOff = nullptr;
  TUpDown* UDMinOff = nullptr;
  TTabSheet* TabMax = nullptr;
  TLabel* LAxisMax = nullptr;
  TCheckBox* CBAutoMax = nullptr;
  TButton* BAxisMax = nullptr;
  TLabel* Label12 = nullptr;
  TEdit* EMaxOff = nullptr;
  TUpDown* UDMaxOff = nullptr;
  // Title.
  TTabSheet* TabTitle = nullptr;
  TPageControl* PageControlTitle = nullptr;
  TTabSheet* TabTitleStyle = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* ETitle = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* SETitleAngle = nullptr;
  TUpDown* UDTitleAngle = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* SETitleSize = nullptr;
  TUpDown* UDTitleSize = nullptr;
  TCheckBox* CBTitleVisible = nullptr;
  TTabSheet* TabTitleText = nullptr;
  // Labels.
  TTabSheet* TabLabels = nullptr;
  TPageControl* PageControlLabels = nullptr;
  TTabSheet* TabLabelsStyle = nullptr;
  TCheckBox* CBLabels = nullptr;
  TCheckBox* CBMultiline = nullptr;
  TCheckBox* CBOnAxis = nullptr;
  TCheckBox* CBRoundFirst = nullptr;
  TCheckBox* CBAlternate = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* SELabelsSize = nullptr;
  TUpDown* UDLabelsSize = nullptr;
  TLabel* Label6 = nullptr;
  TEdit* SELabelsAngle = nullptr;
  TUpDown* UDLabelsAngle = nullptr;
  TLabel* Label7 = nullptr;
  TEdit* SESepar = nullptr;
  TUpDown* UDSepar = nullptr;
  TLabel* Label13 = nullptr;
  TComboBox* CBLabelStyle = nullptr;
  TTabSheet* TabLabFormat = nullptr;
  TLabel* LabelAxisFormat = nullptr;
  TComboBox* CBFormat = nullptr;
  TButton* Button1 = nullptr;
  TCheckBox* CBExpo = nullptr;
  TCheckBox* CBLabelAlign = nullptr;
  TTabSheet* TabLabelsText = nullptr;
  // Ticks.
  TTabSheet* TabTicks = nullptr;
  // The pen buttons here and on the minor page have no click handlers of their own names in this
  // class, unlike plain buttons such as BIncre.
  TButtonPen* BAxisPen = nullptr;
  TButtonPen* BTickPen = nullptr;
  TButtonPen* BTickInner = nullptr;
  TButtonPen* BAxisGrid = nullptr;
  TLabel* Label14 = nullptr;
  TEdit* SEAxisTickLength = nullptr;
  TUpDown* UDAxisTickLength = nullptr;
  TLabel* Label15 = nullptr;
  TEdit* SEInnerTicksLength = nullptr;
  TUpDown* UDInnerTicksLength = nullptr;
  TCheckBox* CBTickOnLabels = nullptr;
  TCheckBox* CBGridCentered = nullptr;
  TLabel* Label16 = nullptr;
  TEdit* Edit2 = nullptr;
  TUpDown* UDGridZ = nullptr;
  // Minor.
  TTabSheet* TabMinorTicks = nullptr;
  TButtonPen* BTickMinor = nullptr;
  TButtonPen* BMinorGrid = nullptr;
  TLabel* Label17 = nullptr;
  TEdit* SEAxisMinorTickLen = nullptr;
  TUpDown* UDAxisMinorTickLen = nullptr;
  TLabel* Label18 = nullptr;
  TEdit* SEMinorCount = nullptr;
  TUpDown* UDMinorCount = nullptr;
  // Position.
  TTabSheet* TabPositions = nullptr;
  TLabel* Label19 = nullptr;
  TEdit* EPos = nullptr;
  TUpDown* UDPos = nullptr;
  TLabel* Label20 = nullptr;
  TEdit* EStart = nullptr;
  TUpDown* UDStart = nullptr;
  TLabel* Label21 = nullptr;
  TEdit* EEnd = nullptr;
  TUpDown* UDEnd = nullptr;
  TLabel* Label22 = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UDZ = nullptr;
  TLabel* Label23 = nullptr;
  TComboBox* CBPosUnits = nullptr;
  TCheckBox* CBOtherSide = nullptr;
  TCheckBox* CBHorizAxis = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Runs before the page switch: AllowChange is a reference, and setting it to false keeps the
  // current page. PageAxisChange comes after a switch that was allowed.
  void PageAxisChanging(TObject* Sender, bool& AllowChange);
  void CBAutomaticClick(TObject* Sender);
  // No handler below is named after CBAutoMin. Where several controls share a handler, Sender is
  // what tells them apart.
  void CBAutoMaxClick(TObject* Sender);
  void BAxisMaxClick(TObject* Sender);
  void BAxisMinClick(TObject* Sender);
  void BIncreClick(TObject* Sender);
  void CBLogarithmicClick(TObject* Sender);
  void ELogBaseChange(TObject* Sender);
  void LogEClick(TObject* Sender);
  void SpinEdit1Change(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void Edit3Change(TObject* Sender);
  void CheckBox2Click(TObject* Sender);
  void CBInvertedClick(TObject* Sender);
  void CBVisibleClick(TObject* Sender);
  void EMinOffChange(TObject* Sender);
  void EMaxOffChange(TObject* Sender);
  void ETitleChange(TObject* Sender);
  void SETitleAngleChange(TObject* Sender);
  void SETitleSizeChange(TObject* Sender);
  void CBTitleVisibleClick(TObject* Sender);
  void CBLabelsClick(TObject* Sender);
  void SELabelsAngleChange(TObject* Sender);
  void SELabelsSizeChange(TObject* Sender);
  void SESeparChange(TObject* Sender);
  void CBLabelStyleChange(TObject* Sender);
  void CBLabelAlignClick(TObject* Sender);
  void CBFormatChange(TObject* Sender);
  void Button1Click(TObject* Sender);
  // SEInnerTicksLength, SEAxisMinorTickLen and SEMinorCount have no handlers of their own names,
  // so check which controls a handler serves before changing it for one of them.
  void SEAxisTickLengthChange(TObject* Sender);
  void CBTickOnLabelsClick(TObject* Sender);
  void CBGridCenteredClick(TObject* Sender);
  void Edit2Change(TObject* Sender);
  void EPosChange(TObject* Sender);
  void EStartChange(TObject* Sender);
  void EEndChange(TObject* Sender);
  void CBPosUnitsChange(TObject* Sender);
  void CBOtherSideClick(TObject* Sender);
  void CBHorizAxisClick(TObject* Sender);
  void CBShowClick(TObject* Sender);
  void LBAxesClick(TObject* Sender);
  void BAddClick(TObject* Sender);
  void BDeleteClick(TObject* Sender);
  // Static because it describes the class and not one form; the publisher is typed on this class,
  // so it can take its members.
  static void Publish(TPublisher<TFormPlotAxis>& P);

private:
  // The class has no chart field, so the chart is obtained at each call and not remembered from an
  // earlier axis.
  TCustomAxisPanel* Chart() const;
  bool IsDateTimeAxis();
  // Shown value := factor x (offset + stored); a factor of 0 shows the value as stored.
  Double ShownValue(Double Stored) const;
  // Inverse of ShownValue: Shown / factor - offset. With factor 2 and offset 3, a stored 5 shows
  // as 2 x (3 + 5) = 16, and 16 / 2 - 3 gives 5 back. A factor of 0 cannot be divided by, and
  // there the two values are the same. A change to one conversion has to be made in the other too.
  Double StoredValue(Double Shown) const;
  // The Fill methods take no axis argument: they work on the form's current state, so EditedAxis
  // has to be set before they run.
  void FillScales();
  void FillTitle();
  void FillLabels();
  void FillTicks();
  void FillMinor();
  void FillPositions();
  void EnableBaseControls();
  // The result has to be tested before Value is used: while the user is typing, an edit can be
  // empty or hold just a minus sign, which is no number.
  bool EditValue(TEdit* Edit, Integer& Value) const;
};

// Fills Items with the axis names of Chart ("Left Axis" ... "Depth Top", then
// "Custom 0" ...); the depth names only with Depth, the custom ones only with a chart.
void FillAxisNames(TCustomAxisPanel* Chart, TStrings* Items, bool Depth);
// The modal editor on Axis of Chart; nothing when the axis is not Chart's.
void ShowAxisEditor(TCustomChart* Chart, TChartAxis* Axis);
