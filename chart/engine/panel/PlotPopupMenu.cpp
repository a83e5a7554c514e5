/*
 * Turns parallel lists of captions and ticks into a popup menu, shows it, and hands it back to the
 * caller as a plain component. The query functions cast that component back to a popup menu and
 * answer a neutral value when the cast or the index fails.
 */
#include "chart/engine/panel/PlotPopupMenu.h"

#include "platform/controls/Menus.h"

std::unique_ptr<TComponent> ShowChartPopupMenu(const std::vector<std::string>& Captions,
                                               const std::vector<bool>& Checked,
                                               const std::function<void(Integer)>& Click, TPoint P) {
  auto Menu = std::make_unique<TPopupMenu>(nullptr);
  for (size_t I = 0; I < Captions.size(); ++I) {
    const Integer Index = static_cast<Integer>(I);
    // Checked may be shorter than Captions: one flag for three captions leaves items 1 and 2
    // unticked. The handler keeps its own copy of Click.
    TMenuItem* Item = NewItem(Captions[I], 0, I < Checked.size() && Checked[I], true,
                              [Click, Index](TObject*) { Click(Index); }, 0, "");
    Menu->Items()->Add(Item);
  }
  Menu->Popup(P.X, P.Y);
  return Menu;
}

namespace {
TMenuItem* ItemOf(TComponent* Menu, Integer Index) {
  auto* M = dynamic_cast<TPopupMenu*>(Menu);
  if (!M || Index < 0 || Index >= M->Items()->Count()) return nullptr;
  return M->Items()->Items(Index);
}
}  // namespace

Integer ChartPopupItemCount(TComponent* Menu) {
  auto* M = dynamic_cast<TPopupMenu*>(Menu);
  return M ? M->Items()->Count() : 0;
}

std::string ChartPopupItemCaption(TComponent* Menu, Integer Index) {
  TMenuItem* Item = ItemOf(Menu, Index);
  return Item ? Item->Caption() : std::string();
}

bool ChartPopupItemChecked(TComponent* Menu, Integer Index) {
  TMenuItem* Item = ItemOf(Menu, Index);
  return Item && Item->Checked();
}
