// The chart's Shift + right-click menus on the legend, the axes and the
// series, and the stored settings they restore.
#include "chart/engine/panel/Chart.h"

#include "chart/engine/panel/PlotPopupMenu.h"
#include "chart/engine/io/PlotSettings.h"
#include "platform/classes/IniFiles.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextFile.h"

// The click handlers test these hooks before each call, so while one is null the "Options" entry
// it serves does nothing.
TShowAxisEditorProc ShowAxisEditorHook = nullptr;
TEditLegendProc EditLegendHook = nullptr;

void TCustomChart::ShowLegendPopup(Integer X, Integer Y) {
  std::vector<bool> Checked(4, false);
  // Modes 0 to 2 tick items 1 to 3, so mode 1 ticks "X auto". "Options" gets no tick, and a mode
  // outside the range leaves the menu unticked.
  if (LegendCheckMode >= 0 && LegendCheckMode <= 2) Checked[static_cast<size_t>(LegendCheckMode) + 1] = true;
  ShowMenu({"Options", "Visible", "X auto", "Y auto"}, Checked, [this](Integer I) { LegendPopupClick(I); }, X, Y);
}

void TCustomChart::ShowAxisPopup(TChartAxis* Axis, Integer X, Integer Y) {
  if (!Axis) return;
  // The click callback receives only an item number, so the axis has to be stored before the menu
  // opens; AxisPopupClick reads it from here.
  PopupAxis = Axis;
  ShowMenu({"Options", "Default", "Fix"}, {}, [this](Integer I) { AxisPopupClick(I); }, X, Y);
}

void TCustomChart::ShowSeriesPopup(TChartSeries* Series, Integer X, Integer Y) {
  // The views lock the series they manage: those have no menu.
  if (!Series || Series->EditingLocked) return;
  // Stored for SeriesPopupClick, which is told only the item number.
  PopupSeries = Series;
  ShowMenu({"Options", "Default", "Save"}, {}, [this](Integer I) { SeriesPopupClick(I); }, X, Y);
}

void TCustomChart::ShowMenu(const std::vector<std::string>& Captions, const std::vector<bool>& Checked,
                            const std::function<void(Integer)>& Click, Integer X, Integer Y) {
  // X and Y count only when there is no Mouse object; otherwise the menu opens at the cursor.
  const TPoint At = Mouse ? Mouse->CursorPos() : ClientToScreen({X, Y});
  // A new menu each time: the last one is freed, and with it any command of
  // it not yet delivered.
  FPopupMenu.reset();
  MouseHandled = true;
  FPopupMenu = ShowChartPopupMenu(Captions, Checked, Click, At);
  MouseHandled = true;
}

void TCustomChart::LegendPopupClick(Integer Item) {
  MouseHandled = true;
  switch (Item) {
    case 0:
      if (EditLegendHook) EditLegendHook(this, FLegend.get(), "Legend options");
      break;
    case 1:
    case 2:
    case 3:
      // The reverse of the mapping in ShowLegendPopup: item 3, "Y auto", becomes mode 2. The
      // series themselves stay unchanged; only the meaning of their check boxes does.
      LegendCheckMode = Item - 1;
      Invalidate();
      break;
    default:
      break;
  }
  Panning()->Active = false;
  MouseHandled = true;
  // The handler may free the chart's parts: nothing is touched after it.
  if (OnAfterPopup) OnAfterPopup(this);
}

void TCustomChart::AxisPopupClick(Integer Item) {
  MouseHandled = true;
  if (TChartAxis* A = PopupAxis) {
    switch (Item) {
      case 0:
        if (ShowAxisEditorHook) ShowAxisEditorHook(this, A);
        break;
      case 1:
        // Goes back to the text that SnapshotAxesDefaults stored, so changes made after that
        // snapshot are lost.
        AxisFromSettingsString(A, A->DefaultSettings, true);
        break;
      case 2:
        // Automatic off keeps the range the axis shows now.
        A->SetAutomatic(false);
        break;
      default:
        break;
    }
  }
  Panning()->Active = false;
  MouseHandled = true;
}

void TCustomChart::SeriesPopupClick(Integer Item) {
  MouseHandled = true;
  TChartSeries* S = PopupSeries;
  if (S) {
    switch (Item) {
      case 0:
        if (EditSeriesHook) EditSeriesHook(Owner(), S);
        break;
      case 1:
        if (SeriesFromSettingsStringHook) SeriesFromSettingsStringHook(S, S->DefaultSettings);
        break;
      case 2: {
        TSaveDialog Dialog(nullptr);
        Dialog.SetFilter("Text files|*.txt");
        Dialog.SetTitle("Save");
        // Saved as ".txt" whatever was typed; the dialog asks before an
        // existing file of that name is replaced.
        Dialog.SetOptions(Dialog.Options() + TOpenOptions{ofOverwritePrompt});
        Dialog.SetSaveNameRule([](const std::string& Chosen, Integer) { return ChangeFileExt(Chosen, ".txt"); });
        // Cancelling leaves only the switch: the closing steps below, OnAfterPopup among them,
        // still run.
        if (!Dialog.Execute()) break;
        const std::string FileName = Dialog.FileName();
        const TChartAxis* H = S->ActiveHorizAxis;
        const TChartAxis* V = S->ActiveVertAxis;
        // The file gets the values as the axis labels scale them: 5 with offset 10 and factor 2 is
        // written as 30. Without an axis, offset 0 and factor 1 leave the value unchanged.
        const Double HOffset = H ? H->LabelValueOffset : 0, HFactor = H ? H->LabelValueFactor : 1;
        const Double VOffset = V ? V->LabelValueOffset : 0, VFactor = V ? V->LabelValueFactor : 1;
        std::string Text;
        TTextFile F(FileName);
        F.Rewrite();
        F.WriteLn("X\tY");
        for (Integer I = 0; I < S->PointCount(); ++I) {
          // The number routine appends, so without this each line would repeat all the earlier
          // ones.
          Text.clear();
          AppendFloatToStrDefault(Text, (S->XValueAt(I) + HOffset) * HFactor);
          Text += '\t';
          AppendFloatToStrDefault(Text, (S->YValueAt(I) + VOffset) * VFactor);
          F.WriteLn(Text);
        }
        F.CloseFile();
        TellSaveNote("Series saved to " + ExtractFileName(FileName), F.Note());
        break;
      }
      default:
        break;
    }
  }
  MouseHandled = true;
  // The handler receives the series if there was one, otherwise the chart.
  if (OnAfterPopup) OnAfterPopup(S ? static_cast<TObject*>(S) : this);
  Panning()->Active = false;
  MouseHandled = true;
}

void TCustomChart::SnapshotAxesDefaults() {
  // Call this once the axes look as "Default" should restore them; a later call replaces the
  // earlier snapshot.
  for (TChartAxis* A : {LeftAxis(), RightAxis(), TopAxis(), BottomAxis()}) A->DefaultSettings = AxisToSettingsString(A);
}

void TCustomChart::LoadSeriesSettingsFromIni(const std::string& Prefix, TChartSeries* Series) {
  if (!Series || !Application) return;
  // The inner function closes the settings file before the series is touched.
  const std::string Value = [&] {
    TIniFile Ini(ChangeFileExt(Application->ExeName(), ".in"));
    // The key holds the series type, so series of one type under the same prefix share one entry.
    // A missing entry gives an empty string, and the series then keeps its settings.
    return Ini.ReadString(Prefix + "_serie", "ser_" + GetSeriesTypeName(Series), "");
  }();
  if (!Value.empty() && SeriesFromSettingsStringHook) SeriesFromSettingsStringHook(Series, Value);
}
