#pragma once
// Framework types the ui units need that the platform's controls do not
// declare yet. Each goes once the platform has it.
#include "platform/classes/Object.h"

// Where a button's glyph sits beside its caption.
SURVEY_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);

// Panel bevels: the platform calls the cut TPanelBevel.
#include "platform/controls/ExtCtrls.h"
using TBevelCut = TPanelBevel;

// The edges a bevel is drawn on.
SURVEY_ENUM(TBevelEdge, beLeft, beTop, beRight, beBottom);
using TBevelEdges = TSet<TBevelEdge>;
