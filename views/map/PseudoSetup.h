#pragma once
// "Contour-section setup": the contour map's margins, level count, isolines,
// fixed user limits, whether its levels are the user's, and the colour
// bar's font; "Settings" hands the levels to "Edit levels". One dialog
// serves every map; each showing loads it from the map, which it sees as a
// TContourSetupTarget (the contour map implements it).
#include "platform/controls/Forms.h"
#include "survey/DataConfig.h"

#include <vector>

class TCustomAxisPanel;
class TMapLevels;
class TButton;
class TBitBtn;
class TCheckBox;
class TEdit;
class TSpinEdit;
class TuiPicBtn;
class TtrLang;

// What the setup dialog edits of a map: the chart's margins, the colours and
// levels (PseudoSection2dLevels.h), and the map built again after an edit.
class TContourSetupTarget {
public:
  // The chart (margins, repaint); its freeing clears the dialog's map.
  virtual TCustomAxisPanel* SetupChart() = 0;
  virtual TMapLevels& SetupLevels() = 0;
  // The triangles and limits again (Rebuild: the extent and mesh too).
  virtual void BuildTriangles(bool Rebuild) = 0;
  // The levels from the colour limits.
  virtual void ComputeLevels() = 0;
  virtual void RedrawMap(TObject* Sender) = 0;
  // The Smooth mode texture given up (made again from the palette at the
  // next drawing).
  virtual void FreePaletteTexture() = 0;

protected:
  ~TContourSetupTarget() = default;
};

class TPseudosetupForm : public TForm {
  SURVEY_CLASS(TPseudosetupForm, TForm)
public:
  explicit TPseudosetupForm(TComponent* AOwner);

  // The map the dialog was last loaded from (cleared when it goes).
  TContourSetupTarget* FMap = nullptr;

  // The map's values into the controls, and the controls into the map with
  // the map rebuilt.
  void LoadFromMap(TContourSetupTarget* Map);
  // Returns what the map took in place of values it cannot use (a level
  // count out of range, limits that are no numbers or out of order), in
  // words for the user; empty when it took them all.
  std::string ApplyToMap();
  // Gives the map back what "Settings" changed in it since the dialog was
  // loaded or last applied: the level dialog edits the map's palettes and
  // levels in place, and a dialog closed without "Apply" leaves the map as
  // it was.
  void RestoreUnappliedLevels();

  TSpinEdit* PSLeftval = nullptr;
  TSpinEdit* PStopval = nullptr;
  TSpinEdit* PSRightval = nullptr;
  TSpinEdit* PSBottomval = nullptr;
  TSpinEdit* PSLevNum = nullptr;
  TCheckBox* PSLinesVisible = nullptr;
  TBitBtn* BitBtn1 = nullptr;       // "Settings"
  TCheckBox* CheckBox1 = nullptr;   // "Fixed"
  TCheckBox* PSuseExternal = nullptr;
  TEdit* PSExtMin = nullptr;
  TEdit* PSExtMax = nullptr;
  TuiPicBtn* uiPicBtn3 = nullptr;   // "Apply"
  TuiPicBtn* uiPicBtn4 = nullptr;   // "Cancel"
  TButton* Button1 = nullptr;       // "Font"
  TtrLang* trLang1 = nullptr;       // the captions in the program's languages

  void FormCreate(TObject* Sender);
  void PSuseExternalClick(TObject* Sender);
  void uiPicBtn3Click(TObject* Sender);
  void uiPicBtn4Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void BitBtn1Click(TObject* Sender);

  static void Publish(TPublisher<TPseudosetupForm>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // FMap's chart, whose freeing the dialog hears of.
  TCustomAxisPanel* FMapChart = nullptr;
  // The level count's upper bound: 100, or the levels the map holds when it
  // holds more (a level file may bring them), up to the map's limit.
  void SetLevelCountControl(Integer Count);
  // The level count control's text when it is not the count it gives
  // (empty, a word, beyond its bounds), or the one it held before it put
  // a count back on leaving: what is used instead; else empty.
  std::string LevelCountNote() const;
  void PSLevNumChange(TObject* Sender);
  // A count typed that the control cannot take, kept through the count
  // the control puts in its place.
  std::string FUnusableLevelCount;

  // The map's palettes, levels and their flags as last loaded or applied.
  struct TKeptLevels {
    arofintM FillColors, LineColors, FillTable, LineTable;
    arofdoubleM FillPositions, LinePositions;
    Integer LevelCount = 0;
    bool FixedLimits = false, CustomLevels = false;
    arofdoubleM Levels;
    arofintM LevelFillColors, LevelLineColors;
    std::vector<bool> LevelLines;
    std::vector<std::string> LevelLineStyles;
    bool operator==(const TKeptLevels&) const = default;
  };
  TKeptLevels FKept;
  TKeptLevels MapLevels() const;
};

// Loads the map's setup dialog (made on first use, kept) from Map and shows it modally.
void ShowContourSetup(TContourSetupTarget* Map);
