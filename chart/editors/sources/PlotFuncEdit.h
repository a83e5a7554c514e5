#pragma once
// The "Function" data source of the series editor: the calculation
// function (or "Copy"), the source series it is calculated from, and the
// function's options; "&Apply" stores the choice and recalculates.
#include "chart/editors/sources/PlotSourceEdit.h"
#include "chart/engine/PlotEngine.h"

class TPageControl;
class TSelectListForm;
class TTabSheet;
class TTimer;

class TPlotFuncEditor : public TBaseSourceEditor, public TPlotEventListener {
  SURVEY_CLASS(TPlotFuncEditor, TBaseSourceEditor)
public:
  explicit TPlotFuncEditor(TComponent* AOwner) : TBaseSourceEditor(AOwner) {}
  ~TPlotFuncEditor() override;

  // The function class of the chosen item (null for "Copy" or none).
  TClass ChosenClass() const;
  TSelectListForm* SelectList() const { return FSelectList; }
  TForm* OptionsPage() const { return FOptions; }
  void FillSourceLists();

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSource = nullptr;
  TTabSheet* TabOptions = nullptr;
  TPanel* PanSingle = nullptr;
  TLabel* LSingle = nullptr;
  TLabel* LValues = nullptr;
  TComboBox* CBSingle = nullptr;
  TComboBox* CBValues = nullptr;
  TButton* BNone = nullptr;
  TTimer* Timer1 = nullptr;
  TTimer* Timer2 = nullptr;

  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender);
  void CBSourcesChange(TObject* Sender) override;
  void CBSingleChange(TObject* Sender);
  void CBValuesChange(TObject* Sender);
  void BNoneClick(TObject* Sender);
  // Stores the options, the sources and the function, then recalculates.
  // A circular choice raises and leaves the sources as they were.
  void BApplyClick(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void Timer2Timer(TObject* Sender);
  void ReceiveEvent(TPlotEvent* Event) override;
  static void Publish(TPublisher<TPlotFuncEditor>& P);

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ListenTo(TCustomAxisPanel* Chart);
  void ApplySources();
  void ApplyFunction();
  void FreeOptionsPage();
  TCustomAxisPanel* FChart = nullptr;
  TSelectListForm* FSelectList = nullptr;
  TForm* FOptions = nullptr;
  bool FFilling = false;
};
