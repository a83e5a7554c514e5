// The map popup menu: its items in the program's language, the mouse's
// zone beside the plot, and which items show and are checked.
#include "views/map/PseudoSection2dMenu.h"

#include "survey/DataConfig.h"

#include "platform/controls/Menus.h"

#include <string>

namespace {

// Menu items and the caption pair each takes (items 8..12 have fixed texts).
constexpr Integer MapMenuCaptionPairs[8] = {1, 69, 2, 3, 4, 5, 6, 7};
const char* const MapMenuFixedCaptions[5] = {"X:Y=1:1", "Load background", "Load orbiskmap", "Remove background",
                                              "Draw in Surfer"};

}  // namespace

void TMapMenu::Build(TComponent* Owner, const TNotifyEvent& Click) {
  FMenu = new TPopupMenu(Owner);
  for (Integer I = 0; I < MapMenuItemCount; ++I) {
    auto* Item = new TMenuItem(FMenu);
    if (I < 8) {
      const size_t Entry = 2 * static_cast<size_t>(MapMenuCaptionPairs[I]) + static_cast<size_t>(LanguageIndex);
      Item->SetCaption(std::string(CaptionTable[Entry]));
    } else {
      Item->SetCaption(MapMenuFixedCaptions[I - 8]);
    }
    Item->SetOnClick(Click);
    FMenu->Items()->Add(Item);
  }
}

bool TMapMenu::Prepare(const TMapMenuState& State) {
  TMenuItem* Items = FMenu->Items();
  auto Show = [Items](Integer Index, bool Visible) { Items->Items(Index)->SetVisible(Visible); };
  if (FZone == mzInside) return false;
  const bool Map = State.ChartKind <= 1;
  for (Integer I : {miLogScale, miSmooth, miGridPoints, miColorBar, miSaveXyz}) Show(I, Map);
  // Backgrounds go behind the contour map, the plan graphs and the points map.
  for (Integer I : {miLoadBackground, miLoadWebMap, miRemoveBackground}) Show(I, State.ChartKind >= 1);
  Show(miSurfer, Map);
  Show(miSetup, !Map);
  for (Integer I : {miPrintPreview, miSavePicture, miEqualScale}) Show(I, true);
  Items->Items(miEqualScale)->SetChecked(State.EqualScale);
  Items->Items(miLogScale)->SetChecked(State.LogScale);
  Items->Items(miSmooth)->SetChecked(State.Smooth);
  Items->Items(miGridPoints)->SetChecked(State.GridPoints);
  Items->Items(miColorBar)->SetChecked(State.ColorBar);
  return true;
}

void TMapMenu::UpdateZone(const TRect& Plot, Integer X, Integer Y) {
  const TRect& R = Plot;
  const bool Across = R.Top <= Y && Y <= R.Bottom, Along = R.Left <= X && X <= R.Right;
  // The tests run in this order, the first that holds wins; in the corners
  // the zone stays as it was.
  if (R.Left < X && X <= R.Right && Across) FZone = mzInside;
  else if (X < R.Left && Across) FZone = mzLeft;
  else if (Along && Y < R.Top) FZone = mzAbove;
  else if (Along && Y > R.Bottom) FZone = mzBelow;
  else if (X >= R.Right && Across) FZone = mzRight;
}
