#pragma once
// What a drawing picture is told about how to paint: colours, margins and
// the painters' options, and what follows from them alone (the colour an
// entity shows in the colour mode, the pen width a line weight gives).
// TcdDXFImage keeps these as its own fields (the map views and the settings
// dialogs set them by name); the painters read them through the frame
// (PictureFrame.h) and see nothing else of the picture.
#include "cad/model/core/CADConsts.h"
#include "platform/classes/StringList.h"
#include "platform/graphics/Colors.h"

#include <memory>
#include <string>

// The colour a colour identifier names (clRed, ...), else the text as an
// integer, else 0.
TColor ColorFromIdent(const std::string& Text);

struct TcdPictureSettings {
  TColor BackgroundColor = 0xFFFFFF;
  TColor SingleColor = 0;
  Byte ColorMode = 0;
  Double BorderSize = 0.125;
  Byte BorderType = 1;
  bool FixedScale = false;
  bool SquareThinBoxes = false;
  // Kept for the settings dialogs; the view always fills the target in x and
  // y apart (PrepareViewScale).
  bool StretchToRect = true;
  bool FillBackground = true;
  bool ProgressEnabled = true;
  bool ShowAxesIcon = false;
  bool PlottableLayersOnly = false;
  bool ShowDimensions = true;
  bool ShowTexts = true;
  bool UseLineWeights = true;
  bool PenWidthFromWeight = true;
  bool NativeArcs = false;
  bool StretchRightAngleImages = true;
  bool PlainTextOutput = false;
  std::unique_ptr<TStringList> LineWeightOverrides;
  Double PenWidthFactor = 1.0;
  Byte TextCharset = 1;
  bool GDIPlusAvailable = false;

  // The setters of single values: each takes the value and says whether it
  // changed (the picture then tells its users).
  bool ChangeBackgroundColor(TColor Value);
  bool ChangeSingleColor(TColor Value);
  bool ChangeColorMode(Byte Value);
  bool ChangeNativeArcs(bool Value);

  // The one colour the colour mode paints in (mode 1 the single colour,
  // mode 2 grey); false when the mode keeps the drawing's colours.
  bool ModeColor(TColor& Color) const;
  // The pen colour of an entity whose colour resolved to Resolved: the
  // single colour for the foreground, out of range colours and in mode 1.
  Integer EntityPenColor(Integer Resolved) const;
  // The pen width in pixels of a line weight (millimetres, scaled by
  // WeightFactor) on a device of MillimetresPerPixel, the overrides of the
  // pen colour (LineWeightOverrides) applied; 0 when pens keep one pixel.
  Integer PenWidth(Double Weight, Double WeightFactor, Double MillimetresPerPixel, TColor PenColor) const;
};
