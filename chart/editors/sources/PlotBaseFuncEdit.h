#pragma once
// The base of the option pages of calculation functions: shows the function
// in its Tag, stores the controls into it when the page may close (also when
// "&Apply" asks), and enables "&Apply" of the function page when the user
// changes something.
#include "platform/controls/Forms.h"

class TPlotFunction;

class TBaseFunctionEditor : public TForm {
  SURVEY_CLASS(TBaseFunctionEditor, TForm)
public:
  explicit TBaseFunctionEditor(TComponent* AOwner) : TForm(AOwner) {}
  TPlotFunction* TheFunction() const { return FFunction; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  static void Publish(TPublisher<TBaseFunctionEditor>& P);

protected:
  // Controls from the function, and back.
  virtual void ShowSettings() {}
  virtual void StoreSettings() {}
  // Enables "&Apply" of the owning function page (not while showing).
  void MarkChanged();
  TPlotFunction* FFunction = nullptr;
  bool FCreating = false;
};
