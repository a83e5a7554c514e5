/*
 * Settings forms that write each change straight to the tool or scroll bar they show, with no
 * apply step. FormShow takes the edited object from the form's Tag and fills the controls from it;
 * the change handlers then copy single values back, and do nothing when the Tag held no object of
 * the right class. The scroll bar form also ignores changes raised while it is being filled. The
 * drag point form builds on the series form, sharing its FTool and adding the drag style and the
 * cursor of the tool's series.
 */
#include "chart/editors/tools/PlotToolEditors.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotLegendScrollBar.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The whole number in Edit when it lies within Min..Max.
bool EditValue(TEdit* Edit, Integer Min, Integer Max, Integer& Value) {
  // Empty or half-typed text fails to parse, and the callers then leave the bar as it was. For
  // 1..300, "300" is taken while "0" and "301" are refused.
  return TryStrToInt(Trim(Edit->Text()), Value) && Value >= Min && Value <= Max;
}

}  // namespace

// --- TScrollbarEditor -----------------------------------------------------------------------

void TScrollbarEditor::FormShow(TObject*) {
  FBar = dynamic_cast<TPlotScrollBar*>(TagObject(this));
  if (!FBar) return;
  // Setting the controls below can raise their change handlers, which would write back to the bar
  // while the form is half filled. The flag holds them off, and the guard clears it on leaving the
  // method, even by an exception.
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  ButtonPen1->LinkPen(FBar->Pen());
  ButtonColor1->LinkProperty(FBar, "BackColor");
  BGradient->LinkGradient(FBar->Gradient());
  // The combo's rows must stand in the order of the TBevelCut values, as the row number is used as
  // the value here and in ComboBox1Change.
  ComboBox1->SetItemIndex(static_cast<Integer>(FBar->Bevel()));
  CBAuto->SetChecked(FBar->AutoRepeat());
  UpDown1->SetPosition(static_cast<SmallInt>(FBar->Size()));
  // The text is written after the up-down's position and from the full value, because the position
  // is narrowed to SmallInt.
  Edit1->SetText(IntToStr(FBar->Size()));
  UpDown2->SetPosition(static_cast<SmallInt>(FBar->InitialDelay()));
  Edit2->SetText(IntToStr(FBar->InitialDelay()));
  TranslateControl(this);
}

void TScrollbarEditor::Button1Click(TObject*) {
  if (FBar) EditChartBrush(this, FBar->ThumbBrush());
}

void TScrollbarEditor::Button2Click(TObject*) {
  if (FBar) EditChartBrush(this, FBar->Brush());
}

void TScrollbarEditor::Button3Click(TObject*) {
  if (FBar) EditChartBrush(this, FBar->ArrowBrush());
}

void TScrollbarEditor::ComboBox1Change(TObject*) {
  // A row number of -1 means no choice and must not be cast to a bevel value.
  if (FFilling || !FBar || ComboBox1->ItemIndex() < 0) return;
  FBar->SetBevel(static_cast<TBevelCut>(ComboBox1->ItemIndex()));
}

void TScrollbarEditor::CBAutoClick(TObject*) {
  if (!FFilling && FBar) FBar->SetAutoRepeat(CBAuto->Checked());
}

void TScrollbarEditor::Edit1Change(TObject*) {
  Integer V = 0;
  if (!FFilling && FBar && EditValue(Edit1, 1, 300, V)) FBar->SetSize(V);
}

void TScrollbarEditor::Edit2Change(TObject*) {
  Integer V = 0;
  if (!FFilling && FBar && EditValue(Edit2, 0, 5000, V)) FBar->SetInitialDelay(V);
}

void TScrollbarEditor::Publish(TPublisher<TScrollbarEditor>& P) {
  P.Field("ButtonPen1", &TScrollbarEditor::ButtonPen1);
  P.Field("Button1", &TScrollbarEditor::Button1);
  P.Field("Button2", &TScrollbarEditor::Button2);
  P.Field("Button3", &TScrollbarEditor::Button3);
  P.Field("ButtonColor1", &TScrollbarEditor::ButtonColor1);
  P.Field("BGradient", &TScrollbarEditor::BGradient);
  P.Field("Label1", &TScrollbarEditor::Label1);
  P.Field("ComboBox1", &TScrollbarEditor::ComboBox1);
  P.Field("CBAuto", &TScrollbarEditor::CBAuto);
  P.Field("Label2", &TScrollbarEditor::Label2);
  P.Field("Edit1", &TScrollbarEditor::Edit1);
  P.Field("UpDown1", &TScrollbarEditor::UpDown1);
  P.Field("Label3", &TScrollbarEditor::Label3);
  P.Field("Edit2", &TScrollbarEditor::Edit2);
  P.Field("UpDown2", &TScrollbarEditor::UpDown2);
  P.Method("FormShow", &TScrollbarEditor::FormShow);
  P.Method("Button1Click", &TScrollbarEditor::Button1Click);
  P.Method("Button2Click", &TScrollbarEditor::Button2Click);
  P.Method("Button3Click", &TScrollbarEditor::Button3Click);
  P.Method("ComboBox1Change", &TScrollbarEditor::ComboBox1Change);
  P.Method("CBAutoClick", &TScrollbarEditor::CBAutoClick);
  P.Method("Edit1Change", &TScrollbarEditor::Edit1Change);
  P.Method("Edit2Change", &TScrollbarEditor::Edit2Change);
}

// --- TSeriesToolEditor ----------------------------------------------------------------------

void TSeriesToolEditor::FillSeriesCombo(TComboBox* Combo, TChartSeries* Series, TCustomAxisPanel* Chart) {
  Combo->Items()->Clear();
  if (Chart) {
    ListSeriesInStrings(Combo->Items(), Chart->SeriesList(), true);
    Combo->SetEnabled(Chart->SeriesTotal() > 0);
  }
  // The "none" row goes in last but at the top, pushing each series down by one, so series must be
  // found by their object and not by their position in the chart.
  Combo->Items()->InsertObject(0, MsgNone, nullptr);
  // A series that was not listed gives -1, which leaves no row selected instead of showing "none"
  // for a tool that does have a series.
  Combo->SetItemIndex(Series ? Combo->Items()->IndexOfObject(Series) : 0);
}

void TSeriesToolEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TSeriesToolEditor::FormShow(TObject*) {
  FTool = dynamic_cast<TPlotCustomToolSeries*>(TagObject(this));
  if (FTool) FillSeriesCombo(CBSeries, FTool->Series(), FTool->ParentChart());
  TranslateControl(this);
}

void TSeriesToolEditor::CBSeriesChange(TObject*) {
  if (!FTool) return;
  const Integer I = CBSeries->ItemIndex();
  // The "none" row carries a null object, so the cast yields null and the tool is detached from
  // its series. No selection does the same.
  FTool->SetSeries(I < 0 ? nullptr : dynamic_cast<TChartSeries*>(CBSeries->Items()->Objects(I)));
}

void TSeriesToolEditor::Publish(TPublisher<TSeriesToolEditor>& P) {
  P.Field("Label1", &TSeriesToolEditor::Label1);
  P.Field("CBSeries", &TSeriesToolEditor::CBSeries);
  P.Method("FormCreate", &TSeriesToolEditor::FormCreate);
  P.Method("FormShow", &TSeriesToolEditor::FormShow);
  P.Method("CBSeriesChange", &TSeriesToolEditor::CBSeriesChange);
}

// --- TDragPointToolEdit ---------------------------------------------------------------------

TDragPointTool* TDragPointToolEdit::DragTool() const { return dynamic_cast<TDragPointTool*>(FTool); }

void TDragPointToolEdit::FormShow(TObject* Sender) {
  // The base runs first because it sets FTool, which DragTool casts; before that there is no tool
  // to read.
  TSeriesToolEditor::FormShow(Sender);
  CBCursor->SetEnabled(false);
  TCursor Cursor = crDefault;
  if (TDragPointTool* T = DragTool()) {
    // The style's value serves as the row number, so the radio rows must follow the order of the
    // TDragStyle values. RGStyleClick maps rows back: 0 to dsX, 1 to dsY, anything else to dsBoth.
    RGStyle->SetItemIndex(static_cast<Integer>(T->DragStyle()));
    if (T->Series()) {
      Cursor = T->Series()->Cursor();
      // The cursor belongs to the series and not to the tool, so without a series there is nothing
      // to edit and the combo stays disabled.
      CBCursor->SetEnabled(true);
    }
  }
  FillCursorCombo(CBCursor, Cursor);
}

void TDragPointToolEdit::CBSeriesChange(TObject* Sender) {
  TSeriesToolEditor::CBSeriesChange(Sender);
  // Tested after the base handler has set the tool's series, so that it sees the new choice.
  CBCursor->SetEnabled(FTool && FTool->Series());
}

void TDragPointToolEdit::RGStyleClick(TObject*) {
  TDragPointTool* T = DragTool();
  if (!T) return;
  switch (RGStyle->ItemIndex()) {
    case 0: T->SetDragStyle(dsX); break;
    case 1: T->SetDragStyle(dsY); break;
    default: T->SetDragStyle(dsBoth); break;
  }
}

void TDragPointToolEdit::CBCursorChange(TObject*) {
  TDragPointTool* T = DragTool();
  if (!T || !T->Series()) return;
  T->Series()->SetCursor(CursorFromComboText(T->Series()->Cursor(), CBCursor->Text()));
}

// FormShow and CBSeriesChange are published by the base class. They are virtual, so the member
// pointers registered there reach the overrides of this class.
void TDragPointToolEdit::Publish(TPublisher<TDragPointToolEdit>& P) {
  P.Field("RGStyle", &TDragPointToolEdit::RGStyle);
  P.Field("Label2", &TDragPointToolEdit::Label2);
  P.Field("CBCursor", &TDragPointToolEdit::CBCursor);
  P.Method("RGStyleClick", &TDragPointToolEdit::RGStyleClick);
  P.Method("CBCursorChange", &TDragPointToolEdit::CBCursorChange);
}
