#pragma once
// The period options of a calculation function: all points, every number
// of points, or every range of X values, and the alignment of the results.
#include "chart/editors/sources/PlotBaseFuncEdit.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;

class TPlotFunctionEditor : public TBaseFunctionEditor {
  SURVEY_CLASS(TPlotFunctionEditor, TBaseFunctionEditor)
public:
  explicit TPlotFunctionEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {}

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TComboBox* CBStyle = nullptr;
  TEdit* ENum = nullptr;
  TButton* BChange = nullptr;
  TComboBox* CBAlign = nullptr;

  void CBStyleChange(TObject* Sender);
  void ENumChange(TObject* Sender);
  void CBAlignChange(TObject* Sender);
  void BChangeClick(TObject* Sender);
  static void Publish(TPublisher<TPlotFunctionEditor>& P);

protected:
  void ShowSettings() override;
  // A number text that does not convert is refused with a message (the
  // function keeps its period); an empty text means all points.
  void StoreSettings() override;

private:
  void EnableControls();
};
