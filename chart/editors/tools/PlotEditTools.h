#pragma once
// The chart editor's "Tools" page: the chart's tools in a list, with
// buttons to add one from the tools gallery, delete, switch on and off and
// reorder them, and the selected tool's settings page beside the list.
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Forms.h"

#include <functional>

class TButton;
class TCheckBox;
class TListBox;
class TPanel;
class TPlotCustomTool;
class TSpeedButton;
class TSplitter;

class TFormPlotTools : public TForm {
  SURVEY_CLASS(TFormPlotTools, TForm)
public:
  explicit TFormPlotTools(TComponent* AOwner) : TForm(AOwner) {}

  TCustomAxisPanel* Chart() const { return FChart; }
  TForm* ToolEditor() const { return FToolEditor; }
  TPlotCustomTool* SelectedTool() const;
  // Told by the frame's tree of every tool added and removed here.
  std::function<void(TPlotCustomTool*)> OnToolAdded;
  std::function<void(TPlotCustomTool*)> OnToolRemoved;

  void FillToolList();
  // The page is shown again: the list follows the chart's tools.
  void RefreshToolsPage();
  void SelectTool(TPlotCustomTool* Tool);

  TListBox* LBTools = nullptr;
  TSplitter* Splitter1 = nullptr;
  TPanel* PanelToolEditor = nullptr;
  TPanel* PTop = nullptr;
  TButton* BAdd = nullptr;
  TButton* BDelete = nullptr;
  TCheckBox* CBActive = nullptr;
  TPanel* Panel2 = nullptr;
  TSpeedButton* BMoveUp = nullptr;
  TSpeedButton* BMoveDown = nullptr;
  TCheckBox* CBShowInEditor = nullptr;
  TPanel* PBottom = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void LBToolsClick(TObject* Sender);
  void BAddClick(TObject* Sender);
  void BDeleteClick(TObject* Sender);
  void CBActiveClick(TObject* Sender);
  void CBShowInEditorClick(TObject* Sender);
  void BMoveUpClick(TObject* Sender);
  void BMoveDownClick(TObject* Sender);
  static void Publish(TPublisher<TFormPlotTools>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void RefreshMoveButtons();
  void MoveTool(Integer Delta);
  void FreeToolEditor();

  TCustomAxisPanel* FChart = nullptr;
  TForm* FToolEditor = nullptr;
};

// Draws a row of a tools list: the class icon and the text.
void DrawToolRow(TListBox* List, TClass ToolClass, Integer Index, TRect Rect, bool Selected);

void RegisterToolsPage();
void UnregisterToolsPage();
