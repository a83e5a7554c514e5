#pragma once
// The panel at the data grid's bottom that shows the floating footer.
#include "platform/controls/ExtCtrls.h"

class TFooterPanel : public TPanel {
  SURVEY_CLASS(TFooterPanel, TPanel)
public:
  explicit TFooterPanel(TComponent* AOwner);

protected:
  void Paint() override;
};
