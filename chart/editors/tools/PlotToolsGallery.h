#pragma once
// The tools gallery: the registered tool classes by kind (series tools,
// axis tools, the others); answers the class chosen.
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Forms.h"

class TButton;
class TListBox;
class TPanel;
class TTabControl;

class TPlotToolsGallery : public TForm {
  SURVEY_CLASS(TPlotToolsGallery, TForm)
public:
  explicit TPlotToolsGallery(TComponent* AOwner) : TForm(AOwner) {}

  TTabControl* TabControl1 = nullptr;
  TListBox* LBTool = nullptr;
  TPanel* P1 = nullptr;
  TButton* BOk = nullptr;
  TButton* BCan = nullptr;

  // The class of the selected row (null when none).
  TClass ToolsGalleryChoice() const;
  void FillTools();

  void FormShow(TObject* Sender);
  void TabControl1Change(TObject* Sender);
  void LBToolClick(TObject* Sender);
  void LBToolDblClick(TObject* Sender);
  static void Publish(TPublisher<TPlotToolsGallery>& P);
};
