#pragma once
// The print preview panel: one or more chart panels on a sheet of paper as
// they come out of the printer, print margins dragged with the mouse, and
// the printing itself. The margins live in the previewed panels
// (PrintMargins, PrintProportional, PrintScalePercent), not here.
#include "chart/engine/procs/PlotProcs.h"

#include <vector>

SURVEY_ENUM(TPlotPreviewPanelOrientation, ppoDefault, ppoPortrait, ppoLandscape);

// The dotted pen of the margin lines.
class TPreviewChartPen : public TChartPen {
  SURVEY_CLASS(TPreviewChartPen, TChartPen)
public:
  explicit TPreviewChartPen(TNotifyEvent ChangeHandler = nullptr);
};

// The previewed panels; entry 0 is the current one. Owns none of them.
class TPlotPanelsList : public TObject {
  SURVEY_CLASS(TPlotPanelsList, TObject)
public:
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // ERangeError outside 0..Count-1.
  TCustomPlotPanel* Items(Integer Index) const;
  Integer IndexOf(TCustomPlotPanel* Panel) const;
  void Insert(Integer Index, TCustomPlotPanel* Panel);
  void Add(TCustomPlotPanel* Panel) { Insert(Count(), Panel); }
  void Delete(Integer Index);
  void Remove(TCustomPlotPanel* Panel);
  void Exchange(Integer A, Integer B);
  void Clear() { FItems.clear(); }

private:
  std::vector<TCustomPlotPanel*> FItems;
};

using TChangeMarginsEvent = TEvent<void(TObject* Sender, bool DisableProportional, const TRect& NewMargins)>;
using TGetPaperRectEvent = TEvent<void(TObject* Sender, TRect& PaperRect)>;

class TPlotPreviewPanel : public TCustomPlotPanelExtended {
  SURVEY_CLASS(TPlotPreviewPanel, TCustomPlotPanelExtended)
public:
  explicit TPlotPreviewPanel(TComponent* AOwner);
  ~TPlotPreviewPanel() override;

  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool Value) { FAllowResize = Value; }
  bool AllowMove() const { return FAllowMove; }
  void SetAllowMove(bool Value) { FAllowMove = Value; }
  // Draw each panel through a bitmap export (smoothed when SmoothBitmap).
  bool AsBitmap() const { return FAsBitmap; }
  void SetAsBitmap(bool Value);
  // Repaint the whole preview on each step of a drag instead of moving lines.
  bool DragImage() const { return FDragImage; }
  void SetDragImage(bool Value) { FDragImage = Value; }
  TPreviewChartPen* Margins() const { return FMargins.get(); }
  void SetMargins(TPreviewChartPen* Value) { FMargins->Assign(Value); }
  TPlotPreviewPanelOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPlotPreviewPanelOrientation Value);
  // The current panel: entry 0 of Panels. Setting a panel makes it entry 0
  // in place of the current one.
  TCustomPlotPanel* Panel() const { return FPanels.Count() > 0 ? FPanels.Items(0) : nullptr; }
  void SetPanel(TCustomPlotPanel* Value);
  TPlotPanelsList* Panels() { return &FPanels; }
  // Adds a further panel to the sheet (printed with the others).
  void AddPanel(TCustomPlotPanel* Value);
  TColor PaperColor() const { return FPaperColor; }
  void SetPaperColor(TColor Value);
  TPlotShadow* PaperShadow() const { return FPaperShadow.get(); }
  void SetPaperShadow(TPlotShadow* Value) { FPaperShadow->Assign(Value); }
  bool ShowImage() const { return FShowImage; }
  void SetShowImage(bool Value) { ChangeBooleanField(FShowImage, Value); }
  bool SmoothBitmap() const { return FSmoothBitmap; }
  void SetSmoothBitmap(bool Value) { ChangeBooleanField(FSmoothBitmap, Value); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  const TChangeMarginsEvent& OnChangeMargins() const { return FOnChangeMargins; }
  void SetOnChangeMargins(TChangeMarginsEvent Value) { FOnChangeMargins = std::move(Value); }
  const TGetPaperRectEvent& OnGetPaperRect() const { return FOnGetPaperRect; }
  void SetOnGetPaperRect(TGetPaperRectEvent Value) { FOnGetPaperRect = std::move(Value); }

  // The paper and the current panel's margin rectangle of the last paint or
  // mouse step, in preview pixels.
  const TRect& PaperRect() const { return FPaperRect; }
  const TRect& MarginRect() const { return FMarginRect; }
  // 0 none, 1 left, 2 top, 3 right, 4 bottom edge, 5 move, 6..9 the corners
  // top-left, top-right, bottom-left, bottom-right.
  Integer DragPart() const { return FDragPart; }
  Integer DragPartAt(Integer X, Integer Y) const;
  // The printer page in printer pixels; the screen's size when the printer
  // cannot say.
  static TPoint PageSize();
  // Where the paper lies on the preview (before OnGetPaperRect).
  TRect CalcPaperRect();

  // Prints every listed panel onto one sheet, each through its own print
  // path into the page rectangle of its margins, laid out as the preview
  // shows it (PanelLayout) and drawn at the printer's resolution.
  void PrintPanels();
  // What a panel is laid out on, in the preview and on the page alike: the
  // size of its margin rectangle on the paper as the preview's size places
  // the paper now (at 0, 0; at least 1 x 1).
  TRect PanelLayout(TCustomPlotPanel* Panel);
  // New bitmap of Panel at the size of its margin rectangle (caller frees).
  TBitmap* PanelBitmap(TCustomPlotPanel* Panel);
  void DrawPanelStretched(TCustomPlotPanel* Panel, TCanvas* Canvas, const TRect& Rect);
  TRect PanelMarginsRect(TCustomPlotPanel* Panel);
  void ApplyOrientation();

  void PaintContent(const TRect& Rect) override;
  static void Publish(TPublisher<TPlotPreviewPanel>& P);

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void PaintPanel(TCustomPlotPanel* Panel);
  void DrawMarginLines();
  void StoreMargins();
  void ListPanel(TCustomPlotPanel* Value, Integer Index);
  bool FAllowResize = true, FAllowMove = true, FAsBitmap = false, FDragImage = false;
  std::unique_ptr<TPreviewChartPen> FMargins;
  TPlotPreviewPanelOrientation FOrientation = ppoDefault;
  TPlotPanelsList FPanels;
  TColor FPaperColor = clWhite;
  std::unique_ptr<TPlotShadow> FPaperShadow;
  bool FShowImage = true, FSmoothBitmap = true;
  std::string FTitle;
  TChangeMarginsEvent FOnChangeMargins;
  TGetPaperRectEvent FOnGetPaperRect;
  TRect FPaperRect, FMarginRect;
  Integer FDragPart = 0;
  Integer FAnchorX = 0, FAnchorY = 0;
  TRect FAnchorRect;
};
