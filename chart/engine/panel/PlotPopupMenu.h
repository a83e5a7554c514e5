#pragma once
// The chart's popup menus, kept apart from the engine headers: the menu
// unit's names would clash with the engine's own.
#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Builds a popup menu of Captions (Checked[i] ticks item i) and shows it at
// the screen point P. Click gets the chosen item's index after Popup has
// returned, from the event loop; the menu must live until then.
std::unique_ptr<TComponent> ShowChartPopupMenu(const std::vector<std::string>& Captions,
                                               const std::vector<bool>& Checked,
                                               const std::function<void(Integer)>& Click, TPoint P);

// What a menu made by ShowChartPopupMenu holds (0 and "" for null or another component).
Integer ChartPopupItemCount(TComponent* Menu);
std::string ChartPopupItemCaption(TComponent* Menu, Integer Index);
bool ChartPopupItemChecked(TComponent* Menu, Integer Index);
