#pragma once
// The static web map behind the contour map: UTM to geographic coordinates,
// the request's size and zoom, and the search for the marker path's ends in
// the road map that places the satellite image.
#include "platform/graphics/Graphics.h"
#include "survey/DataConfig.h"

// UTM (zone 1..60 north, -1..-60 south; metres) to WGS84 latitude and
// longitude in degrees.
void UtmToLatLon(Integer Zone, Double Northing, Double Easting, Double& Latitude, Double& Longitude);

// The image size asked of the service for a plot of Width x Height pixels:
// the longer side at most 1024. False (nothing to ask) when both are 0.
bool StaticMapImageSize(Integer Width, Integer Height, Integer& ImageWidth, Integer& ImageHeight);
// The zoom level for corners Span degrees apart (the larger of the latitude
// and longitude differences): log2(360 / Span) rounded half to even, plus 1,
// within the service's 0..21 (corners in one point give 21).
Integer StaticMapZoom(Double Span);

// The colour the service draws the path between the corners in.
inline constexpr TColor StaticMapMarker = static_cast<TColor>(0x563412);  // red 0x12, green 0x34, blue 0x56

// Where the marker path's ends lie in the road map: the rectangle's
// left/top edges included, right/bottom excluded. Marker pixels farther
// than 5 pixels from the last accepted one (another line) are ignored; a
// vertical path is found by rows. False when no marker pixel was found.
struct TPathCorners {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
};
bool FindPathCorners(TBitmap* RoadMap, TPathCorners& Corners);
