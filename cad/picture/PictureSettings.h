#pragma once
// What a drawing picture is told about how to paint: colours, margins and
// the painters' options. TcdDXFImage keeps these as its own fields (the map
// views and the settings dialogs set them by name); the painters read them
// through the frame (PictureFrame.h) and see nothing else of the picture.
#include "cad/model/core/CADConsts.h"
#include "platform/classes/StringList.h"
#include "platform/graphics/Colors.h"

#include <memory>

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
};
