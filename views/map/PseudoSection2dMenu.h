#pragma once
// The map popup menu: its items, which are also the map's command numbers,
// where the mouse was last relative to the plot, and which items show and
// are checked when it pops up. TMapMenu holds the menu and the zone; the
// map runs the commands.
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TPopupMenu;

// The map popup menu's items, which are also its command numbers.
enum TMapCommand : Integer {
  miLogScale = 0, miSmooth = 1, miGridPoints = 2, miColorBar = 3, miSetup = 4, miPrintPreview = 5,
  miSavePicture = 6, miSaveXyz = 7, miEqualScale = 8, miLoadBackground = 9, miLoadWebMap = 10,
  miRemoveBackground = 11, miSurfer = 12, MapMenuItemCount = 13
};

// Where the mouse was at its last move, relative to the plot rectangle.
enum TMapMouseZone : Byte { mzInside = 0, mzLeft = 1, mzRight = 2, mzAbove = 3, mzBelow = 4 };

// What the menu's items show and check for.
struct TMapMenuState {
  Integer ChartKind;
  bool EqualScale, LogScale, Smooth, GridPoints, ColorBar;
};

class TMapMenu {
public:
  TMapMenu() = default;
  TMapMenu(const TMapMenu&) = delete;
  TMapMenu& operator=(const TMapMenu&) = delete;

  // The menu (owned by Owner) with its captions in the program's language,
  // every item clicking Click.
  void Build(TComponent* Owner, const TNotifyEvent& Click);
  TPopupMenu* FMenu = nullptr;
  TMapMouseZone FZone = mzInside;
  // The zone of (X, Y) against the plot rectangle; in its corners the zone
  // stays as it was.
  void UpdateZone(const TRect& Plot, Integer X, Integer Y);
  // Sets the items' visibility and check marks for State; false when the
  // zone shows no menu (the mouse was last inside the plot).
  bool Prepare(const TMapMenuState& State);
};
