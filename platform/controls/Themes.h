#pragma once
// Visual-style drawing: themed parts of buttons, check boxes, radio buttons,
// combo boxes, spin buttons and progress bars, drawn by the toolkit's own
// style into any device context. Themes are always active here.
#include "platform/controls/WinApi.h"

#include <string>

using HTHEME = void*;
constexpr Integer S_OK = 0;
constexpr Integer E_HANDLE = static_cast<Integer>(0x80070006u);

// Parts and states of the classes this layer draws.
enum : Integer { BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3 };
enum : Integer { PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5 };
enum : Integer {
  RBS_UNCHECKEDNORMAL = 1, RBS_UNCHECKEDHOT = 2, RBS_UNCHECKEDPRESSED = 3, RBS_UNCHECKEDDISABLED = 4,
  RBS_CHECKEDNORMAL = 5, RBS_CHECKEDHOT = 6, RBS_CHECKEDPRESSED = 7, RBS_CHECKEDDISABLED = 8
};
enum : Integer {
  CBS_UNCHECKEDNORMAL = 1, CBS_UNCHECKEDHOT = 2, CBS_UNCHECKEDPRESSED = 3, CBS_UNCHECKEDDISABLED = 4,
  CBS_CHECKEDNORMAL = 5, CBS_CHECKEDHOT = 6, CBS_CHECKEDPRESSED = 7, CBS_CHECKEDDISABLED = 8,
  CBS_MIXEDNORMAL = 9, CBS_MIXEDHOT = 10, CBS_MIXEDPRESSED = 11, CBS_MIXEDDISABLED = 12
};
enum : Integer { CP_DROPDOWNBUTTON = 1 };
enum : Integer { CBXS_NORMAL = 1, CBXS_HOT = 2, CBXS_PRESSED = 3, CBXS_DISABLED = 4 };
enum : Integer { SPNP_UP = 1, SPNP_DOWN = 2, SPNP_UPHORZ = 3, SPNP_DOWNHORZ = 4 };
enum : Integer { UPS_NORMAL = 1, UPS_HOT = 2, UPS_PRESSED = 3, UPS_DISABLED = 4 };
enum : Integer { PP_BAR = 1, PP_BARVERT = 2, PP_CHUNK = 3, PP_CHUNKVERT = 4 };

// A theme for a window and a list of class names ("button", "combobox",
// "spin", "progress"; several separated by ";", the first known one taken);
// null when none of the classes is known.
HTHEME OpenThemeData(HWND Wnd, const std::string& ClassList);
// Frees a theme handle; S_OK (0), or E_HANDLE for an unknown one.
Integer CloseThemeData(HTHEME Theme);
// Draws a part in a state into Rect, limited to Clip when given; S_OK (0),
// or E_HANDLE for an unknown theme.
Integer DrawThemeBackground(HTHEME Theme, HDC Dc, Integer PartId, Integer StateId, const TRect* Rect,
                            const TRect* Clip);
// Whether visual styles are on: always here.
bool IsThemeActive();
// The platform's version as the themed code asks it: 5.1 and later have
// visual styles.
void GetPlatformVersion(Integer& Major, Integer& Minor);
