#pragma once
// Colour gradients given by stops: a colour and a position in percent each.
// The contour map derives its band and isoline colours from two of them.
#include "survey/DataConfig.h"

#include "platform/graphics/Graphics.h"

// count + 1 colours ramped over the stops: each pair of neighbouring stops
// fills the entries between their positions (count x position / 100),
// channel by channel, rounded half to even; later pairs win shared entries,
// entries outside the stops stay black. With at least count + 1 stops the
// first count + 1 colours are taken as they are. A single stop gives its
// colour everywhere; positions outside 0..100 are clamped.
arofintM RampColorsByPosition(Integer Count, const arofintM& Colors, const arofdoubleM& Positions);

class TGradPalette : public TObject {
  SURVEY_CLASS(TGradPalette, TObject)
public:
  arofintM Colors;
  arofdoubleM Positions;  // percent, 0..100, ascending
  arofintM Table;         // 257 colours after BuildTable (or the texture's)

  // Evenly spaced positions when they are not ascending or not one per
  // colour; a single stop sits at 0.
  void NormalizePositions();
  // Count + 1 colours ramped over the stops.
  arofintM LevelColors(Integer Count);
  // Table := the colours spread over 257 entries (positions play no part).
  void BuildTable();
  // The colour at a position in percent; black outside every pair of stops.
  TColor ColorAt(Double Position) const;
  // Sorts the stops by position; the two indexes (-1: none) keep pointing at
  // the stops they pointed at.
  void SortStops(Integer& Selected, Integer& Dragged);
};
