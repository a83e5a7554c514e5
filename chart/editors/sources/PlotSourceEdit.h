#pragma once
// The base of the data-source pages of the series editor: the source
// choice, the "&Apply" button, and the close question about changes not
// applied yet.
#include "platform/controls/Forms.h"

class TButton;
class TChartSeries;
class TComboBox;
class TLabel;
class TPanel;

class TBaseSourceEditor : public TForm {
  SURVEY_CLASS(TBaseSourceEditor, TForm)
public:
  explicit TBaseSourceEditor(TComponent* AOwner) : TForm(AOwner) {}
  // The edited series (the form's Tag when shown).
  TChartSeries* TheSeries() const { return FSeries; }

  TPanel* Pan = nullptr;
  TLabel* LLabel = nullptr;
  TComboBox* CBSources = nullptr;
  TButton* BApply = nullptr;

  void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  // While "&Apply" is enabled asks "Apply Changes ?": Cancel keeps the page,
  // Yes applies (the page closes when that succeeded), No discards.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  virtual void CBSourcesChange(TObject* Sender);
  static void Publish(TPublisher<TBaseSourceEditor>& P);

protected:
  TChartSeries* FSeries = nullptr;
};
