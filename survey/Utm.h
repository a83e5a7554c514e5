#pragma once
// Universal Transverse Mercator on the WGS84 ellipsoid, both ways: the zone
// of a position, geographic coordinates to easting and northing, and back.
// Survey stations come with GPS positions, which are WGS84.
#include "survey/DataConfig.h"

// Latitudes and longitudes a conversion accepts (degrees): UTM covers
// 80 S .. 84 N; longitudes may be given east of 180 up to a full turn.
inline constexpr Double UtmMinLatitude = -80.0, UtmMaxLatitude = 84.0;
inline constexpr Double UtmMinLongitude = -180.0, UtmMaxLongitude = 360.0;

// The UTM zone (1..60) of a position in degrees: six-degree zones, with
// zone 32 widened over 56..64 N, 3..12 E and zones 31, 33, 35, 37 over
// 72..84 N. Longitude is first brought into -180..180.
Integer UtmZoneOf(Double Latitude, Double Longitude);
// WGS84 latitude and longitude (degrees) to easting and northing (metres)
// in zone Zone (1..60); South adds the southern false northing of 10,000 km.
void LatLongToUTMInZone(Double Latitude, Double Longitude, Integer Zone, bool South, Double& Easting,
                        Double& Northing);
// One position in its own zone, southern false northing south of the
// equator; UtmZone := the zone, negative in the southern hemisphere.
void LatLongToUTM(Double Latitude, Double Longitude, Double& Easting, Double& Northing);
// UTM (zone 1..60 north, -1..-60 south; metres) to WGS84 latitude and
// longitude in degrees.
void UtmToLatLon(Integer Zone, Double Northing, Double Easting, Double& Latitude, Double& Longitude);
