/*
 * Lists the registered tool classes of one kind at a time and lets the user pick one. Showing the
 * form builds the tabs, and each tab change refills the list with the matching classes. The rows
 * carry the classes themselves, which the row painting and ToolsGalleryChoice read back once the
 * dialog has closed with OK.
 */
#include "chart/editors/tools/PlotToolsGallery.h"

#include "chart/editors/tools/PlotEditTools.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <memory>

namespace {

// The values follow the order of the tabs, because FillTools casts the tab index to this type: tab
// 1 is tkAxis.
enum TToolKind { tkSeries, tkAxis, tkOther };

TToolKind KindOf(TPlotCustomTool* Tool) {
  if (dynamic_cast<TPlotCustomToolSeries*>(Tool)) return tkSeries;
  if (dynamic_cast<TPlotCustomToolAxis*>(Tool)) return tkAxis;
  return tkOther;
}

}  // namespace

TClass TPlotToolsGallery::ToolsGalleryChoice() const {
  const Integer I = LBTool->ItemIndex();
  // The object slot holds a class pointer, not an object, so it may only be cast back and never
  // used as a TObject.
  return I < 0 ? nullptr : reinterpret_cast<TClass>(LBTool->Items()->Objects(I));
}

void TPlotToolsGallery::FormShow(TObject*) {
  TabControl1->Tabs()->Clear();
  for (const char* Tab : {"Series", "Axis", "Other"}) TabControl1->Tabs()->Add(Tab);
  TabControl1->SetTabIndex(0);
  LBTool->SetOnDrawItem(TDrawItemEvent([this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
    DrawToolRow(LBTool, reinterpret_cast<TClass>(LBTool->Items()->Objects(Index)), Index, Rect,
                State.Contains(odSelected));
  }));
  FillTools();
  TranslateControl(this);
}

void TPlotToolsGallery::FillTools() {
  LBTool->Items()->Clear();
  const auto Kind = static_cast<TToolKind>(std::max<Integer>(0, TabControl1->TabIndex()));
  for (Integer I = 0; RegisteredToolTypes && I < RegisteredToolTypes->Count(); ++I) {
    TClass C = RegisteredToolTypes->ToolClassAt(I);
    // A kind and a description need an instance, so a sample is made for each class. It has no
    // owner, which leaves the unique_ptr to destroy it at the end of the pass.
    std::unique_ptr<TPlotCustomTool> Sample(static_cast<TPlotCustomTool*>(C->CreateOwned(nullptr)));
    if (KindOf(Sample.get()) != Kind) continue;
    LBTool->Items()->AddObject(Sample->ToolDescription(), reinterpret_cast<TObject*>(const_cast<TMetaClass*>(C)));
  }
  // Refilling drops the selection, so OK waits for a new click on a row.
  BOk->SetEnabled(false);
}

void TPlotToolsGallery::TabControl1Change(TObject*) { FillTools(); }
void TPlotToolsGallery::LBToolClick(TObject*) { BOk->SetEnabled(LBTool->ItemIndex() >= 0); }

void TPlotToolsGallery::LBToolDblClick(TObject*) {
  if (LBTool->ItemIndex() >= 0) SetModalResult(mrOk);
}

void TPlotToolsGallery::Publish(TPublisher<TPlotToolsGallery>& P) {
  P.Field("TabControl1", &TPlotToolsGallery::TabControl1);
  P.Field("LBTool", &TPlotToolsGallery::LBTool);
  P.Field("P1", &TPlotToolsGallery::P1);
  P.Field("BOk", &TPlotToolsGallery::BOk);
  P.Field("BCan", &TPlotToolsGallery::BCan);
  P.Method("FormShow", &TPlotToolsGallery::FormShow);
  P.Method("TabControl1Change", &TPlotToolsGallery::TabControl1Change);
  P.Method("LBToolClick", &TPlotToolsGallery::LBToolClick);
  P.Method("LBToolDblClick", &TPlotToolsGallery::LBToolDblClick);
}
