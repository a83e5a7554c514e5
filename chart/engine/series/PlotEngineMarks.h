#pragma once
// Series marks: their positions, custom items, symbols and callouts.
#include "chart/engine/series/PlotEnginePointer.h"

SURVEY_ENUM(TArrowHeadStyle, ahNone, ahLine, ahSolid);

// The remembered geometry of one mark.
class TSeriesMarkPosition : public TObject {
  SURVEY_CLASS(TSeriesMarkPosition, TObject)
public:
  TPoint ArrowStart;
  bool ArrowStartFixed = false;
  TPoint ArrowEnd;
  bool HasCustomPosition = false;
  Integer BoxHeight = 0;
  TPoint BoxOrigin;
  Integer BoxWidth = 0;
  // Copies the points and sizes, not the flags.
  void CopyPosition(const TSeriesMarkPosition* Other);
  TRect Bounds() const {
    return {BoxOrigin.X, BoxOrigin.Y, BoxOrigin.X + BoxWidth, BoxOrigin.Y + BoxHeight};
  }
};

// One slot per point index; a missing slot is "no position".
class TSeriesMarksPositions : public TObject {
  SURVEY_CLASS(TSeriesMarksPositions, TObject)
public:
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TSeriesMarkPosition* PositionAt(Integer Index) const;
  // Creates slot Index when missing; the entry becomes custom with P's geometry.
  void StorePosition(Integer Index, const TSeriesMarkPosition* P);
  // Slot Index, created (not custom) when missing.
  TSeriesMarkPosition* EnsurePosition(Integer Index);
  void Delete(Integer Index);
  void DeleteRange(Integer Start, Integer Quantity);
  void Exchange(Integer A, Integer B);
  void Clear() { FItems.clear(); }
  bool HasCustom() const;

private:
  std::vector<std::unique_ptr<TSeriesMarkPosition>> FItems;
};

// A custom look and text of one mark.
class TMarksItem : public TPlotCustomShape {
  SURVEY_CLASS(TMarksItem, TPlotCustomShape)
public:
  explicit TMarksItem(TCustomPlotPanel* Panel = nullptr);
  ~TMarksItem() override;
  // Created on first read; null frees it.
  TStrings* Text();
  void SetText(TStrings* Value);
  TStrings* TextIfAny() const { return FText.get(); }
  bool IsTextStored() const { return FText && FText->Count() > 0; }
  static void Publish(TPublisher<TMarksItem>& P);

private:
  void TextChanged(TObject* Sender);
  std::unique_ptr<TStringList> FText;
};

class TMarksItems : public TObject {
  SURVEY_CLASS(TMarksItems, TObject)
public:
  explicit TMarksItems(TSeriesMarks* Marks) : FMarks(Marks) {}
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Creates slot Index when empty (negative: ERangeError).
  TMarksItem* ItemAt(Integer Index);
  // The item in slot Index, null when none.
  TMarksItem* ItemIfAny(Integer Index) const;
  void Delete(Integer Index);
  void Clear();
  bool KeepItems = false;

private:
  TSeriesMarks* FMarks;
  std::vector<std::unique_ptr<TMarksItem>> FItems;
};

class TSeriesMarksGradient : public TPlotGradient {
  SURVEY_CLASS(TSeriesMarksGradient, TPlotGradient)
public:
  explicit TSeriesMarksGradient(TNotifyEvent ChangeHandler = nullptr);
  static void Publish(TPublisher<TSeriesMarksGradient>& P);
};

class TSeriesMarksSymbol : public TPlotCustomShape {
  SURVEY_CLASS(TSeriesMarksSymbol, TPlotCustomShape)
public:
  explicit TSeriesMarksSymbol(TCustomPlotPanel* Panel = nullptr);
  bool IsShown() const { return Visible() && !Transparent(); }
  static void Publish(TPublisher<TSeriesMarksSymbol>& P);
};

// The line or arrow from a point to its mark, with a pointer at the point.
class TCallout : public TSeriesPointer {
  SURVEY_CLASS(TCallout, TSeriesPointer)
public:
  explicit TCallout(TChartSeries* Series = nullptr);
  ~TCallout() override;
  TChartPen* Arrow() const { return FArrow.get(); }
  void SetArrow(TChartPen* Value) { FArrow->Assign(Value); }
  TArrowHeadStyle ArrowHead() const { return FArrowHead; }
  void SetArrowHead(TArrowHeadStyle Value);
  Integer ArrowHeadSize() const { return FArrowHeadSize; }
  void SetArrowHeadSize(Integer Value);
  Integer Distance() const { return FDistance; }
  void SetDistance(Integer Value);
  void TakeSettingsFrom(TPersistent* Source) override;
  void DrawArrowAndPointer(TColor Colour, TPoint Start, Integer Depth, TPoint End);
  static void Publish(TPublisher<TCallout>& P);

protected:
  std::unique_ptr<TChartPen> FArrow;
  TArrowHeadStyle FArrowHead = ahNone;
  Integer FArrowHeadSize = 8;
  Integer FDistance = 0;
};

class TMarksCallout : public TCallout {
  SURVEY_CLASS(TMarksCallout, TCallout)
public:
  explicit TMarksCallout(TChartSeries* Series = nullptr);
  Integer Length() const { return FLength; }
  void SetLength(Integer Value);
  // Series types that start with another length set both.
  Integer DefaultLength = 8;
  bool IsLengthStored() const { return FLength != DefaultLength; }
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TMarksCallout>& P);

private:
  Integer FLength = 8;
};

class TSeriesMarks : public TPlotCustomShape {
  SURVEY_CLASS(TSeriesMarks, TPlotCustomShape)
public:
  explicit TSeriesMarks(TChartSeries* Series = nullptr);
  ~TSeriesMarks() override;

  Integer Angle() const { return FAngle; }
  void SetAngle(Integer Value);
  // Created on first read; null frees it.
  TMarksCallout* Callout();
  void SetCallout(TMarksCallout* Value);
  TMarksCallout* CalloutIfAny() const { return FCallout.get(); }
  TChartPen* Arrow() { return Callout()->Arrow(); }
  void SetArrow(TChartPen* Value) { Callout()->SetArrow(Value); }
  Integer ArrowLength() { return Callout()->Length(); }
  void SetArrowLength(Integer Value) { Callout()->SetLength(Value); }
  TColor BackColor() const { return Color(); }
  void SetBackColor(TColor Value) { SetColor(Value); }
  bool Clip() const { return FClip; }
  void SetClip(bool Value);
  Integer DrawEvery() const { return FDrawEvery; }
  // Values below 1 are refused (ERangeError): they would divide by zero.
  void SetDrawEvery(Integer Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle Value);
  // Created on first read; null frees it.
  TSeriesMarksSymbol* Symbol();
  void SetSymbol(TSeriesMarksSymbol* Value);
  TSeriesMarksSymbol* SymbolIfAny() const { return FSymbol.get(); }
  bool SymbolShown() const { return FSymbol && FSymbol->IsShown(); }
  TSeriesMarksPositions* Positions() const { return FPositions.get(); }
  TMarksItems* Items() const { return FItems.get(); }
  TMarksItem* Item(Integer Index) { return FItems->ItemAt(Index); }
  // The custom item Index when set, else the marks themselves.
  TPlotCustomShape* ItemOrMarks(Integer Index);
  TChartSeries* Series() const { return FSeries; }

  // Depth of the marks (set by the series).
  Integer ZPosition = 0;
  // The box is centred on the point vertically; angled text is left-aligned.
  bool CenterOnPoint = false;

  void BindToPanel(TCustomPlotPanel* Panel) override;
  void ClearPositions();
  void ApplyCalloutOffset(TSeriesMarkPosition* P);
  TPoint MarkScreenOrigin(TPoint ArrowEnd, TPoint BoxOrigin);
  Integer IndexOfMarkAt(Integer X, Integer Y);
  Integer MarkTextWidth(Integer Index);
  Integer MaxMarkWidth();
  void RecordPosition(Integer Index, TSeriesMarkPosition* P);
  void AvoidMarkOverlap(Integer First, Integer Index, TSeriesMarkPosition* P);
  // The screen box of position P of mark Index, frame and shadow included.
  TRect PositionBox(Integer Index, const TSeriesMarkPosition* P);
  void DrawMarkText(const TRect& R, const std::string& Text);
  void TakeSettingsFrom(TPersistent* Source) override;
  // Applies the marks' shadow defaults to Shadow (also each new item's).
  void ApplyShadowDefaults(TPlotShadow* Shadow);
  static void Publish(TPublisher<TSeriesMarks>& P);

protected:
  TPlotGradient* NewGradient(TNotifyEvent Handler) override { return new TSeriesMarksGradient(std::move(Handler)); }
  void InitShadow(TPlotShadow* Shadow) override { ApplyShadowDefaults(Shadow); }
  void DefineProperties(TFiler* Filer) override;

private:
  void Changed() { RepaintParent(); }
  void DrawMarkLine(const TRect& R, Integer CX, Integer CY, const std::string& Line, Integer K);
  void ReadItems(TStream* Stream);
  void WriteItems(TStream* Stream);
  TChartSeries* FSeries;
  Integer FAngle = 0;
  std::unique_ptr<TMarksCallout> FCallout;
  bool FClip = false;
  Integer FDrawEvery = 1;
  bool FMultiLine = false;
  TSeriesMarksStyle FStyle = smsLabel;
  std::unique_ptr<TSeriesMarksSymbol> FSymbol;
  std::unique_ptr<TSeriesMarksPositions> FPositions;
  std::unique_ptr<TMarksItems> FItems;
};
