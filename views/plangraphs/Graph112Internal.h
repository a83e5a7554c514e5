#pragma once
// What the plan-graph renderer's source files share: the watch over the
// series it keeps and the off-screen drawing resources.
#include "views/plangraphs/Graph112.h"

#include "platform/classes/Component.h"
#include "platform/services/OpenGL.h"

// Hears of a line or label series being freed elsewhere (with the chart, or
// by a kind change) so that the renderer never keeps a dangling pointer.
class TPlanSeriesWatch : public TComponent {
public:
  explicit TPlanSeriesWatch(setting* Owner) : TComponent(nullptr), FOwner(Owner) {}
  ~TPlanSeriesWatch() override { FOwner = nullptr; }
  void Watch(TComponent* Component) {
    if (Component) Component->FreeNotification(this);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  setting* FOwner;
};
