#pragma once
// The chart library's small controls: the chart button (a push button bound
// to a property of a chart object, with a face drawn on a chart canvas), the
// colour button, the colour dialog with the custom colours remembered for the
// whole run, and the flat combo box.
#include "chart/engine/canvas/PlotCanvas.h"
#include "platform/controls/StdCtrls.h"

#include <string>

class TPlotButton : public TButton {
  SURVEY_CLASS(TPlotButton, TButton)
public:
  explicit TPlotButton(TComponent* AOwner);
  // Binds the button to a property of Object (none: unbinds).
  void LinkProperty(TObject* Object, const std::string& PropName);
  TObject* LinkedObject() const { return FLinkedObject; }
  PPropInfo LinkedProperty() const { return FLinkedProperty; }
  // The face content, drawn on a chart canvas after the platform's painting.
  virtual void PaintButtonFace(TPlotCanvas* Canvas) { (void)Canvas; }
  TRect SwatchRect();
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TPlotButton>& P);

protected:
  void Paint() override;
  TObject* FLinkedObject = nullptr;
  PPropInfo FLinkedProperty = nullptr;
};

using TColorQueryEvent = TEvent<TColor()>;

class TButtonColor : public TPlotButton {
  SURVEY_CLASS(TButtonColor, TPlotButton)
public:
  explicit TButtonColor(TComponent* AOwner);
  TColor SymbolColor();
  void SetSymbolColor(TColor Value);
  const TColorQueryEvent& OnGetColor() const { return FOnGetColor; }
  void SetOnGetColor(TColorQueryEvent Value) { FOnGetColor = std::move(Value); }
  void Click() override;
  void PaintButtonFace(TPlotCanvas* Canvas) override;

private:
  TColor FColor = clBlack;
  TColorQueryEvent FOnGetColor;
};

// The colour dialog preset with Color; the custom colours are remembered
// for the whole run. Answers the chosen colour, or Color when cancelled.
TColor EditColor(TComponent* Owner, TColor Color);
// True when the dialog gave a different colour, which is stored into Color.
bool EditColorByDialog(TComponent* Owner, TColor& Color);
// The remembered custom colours ("ColorA=..." lines), null before first use.
TStrings* PlotCustomColors();

class TComboFlat : public TComboBox {
  SURVEY_CLASS(TComboFlat, TComboBox)
public:
  explicit TComboFlat(TComponent* AOwner);
  Integer DropDownWidth() const;
  void SetDropDownWidth(Integer Value);
  // Stored only when the list is not as wide as the box.
  bool IsDropDownWidthStored() const { return DropDownWidth() != Width(); }
  bool Inside() const { return FInside; }
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TComboFlat>& P);

protected:
  void Paint() override;

private:
  bool FInside = false;
  Integer FDropDownWidth = -1;
};
