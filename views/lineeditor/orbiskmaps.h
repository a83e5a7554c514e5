#pragma once
// The static web map behind the contour map: the request's size and zoom,
// the search for the marker path's ends in the road map that places the
// satellite image, the service's address from the settings file, and the
// downloads. The corners go from UTM to geographic through survey/Utm.h.
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "survey/DataConfig.h"

#include <memory>
#include <string>
#include <vector>

class TMemoryStream;

// A request that failed: no reply, an error status, a reply that is no
// picture. The message names the address without its key.
SURVEY_DECLARE_EXCEPTION(EStaticMapError, Exception);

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

// --- The service -------------------------------------------------------------------------

// Where the static map service is: read from section "StaticMap" of the
// program's settings file beside the executable (keys "Scheme", "Host" and
// "Key"). The scheme is http or https (https when not given), the host a
// name or address with an optional port; a key, when given, ends each query.
struct TStaticMapService {
  std::string Scheme, Host, Key;
};
inline constexpr const char* StaticMapSection = "StaticMap";
// The settings file the service is read from; empty: the program's own.
extern std::string StaticMapSettingsFile;
// False, with Problem saying what to set where, when no host is set or the
// settings are not usable.
bool ReadStaticMapService(TStaticMapService& Service, std::string& Problem);

// The request's path and query: the road map with the marker path between
// the corners, and the satellite picture of the same centre, zoom and size.
std::string RoadMapRequest(Double CentreLat, Double CentreLon, Integer Zoom, Integer Width, Integer Height,
                           Double Lat0, Double Lon0, Double Lat1, Double Lon1);
std::string SatelliteRequest(Double CentreLat, Double CentreLon, Integer Zoom, Integer Width, Integer Height);
// The full address of a request, with the key when the service has one.
std::string StaticMapUrl(const TStaticMapService& Service, const std::string& Request);
// The address as messages show it: without the key's value.
std::string UrlWithoutKey(const std::string& Url);

// Downloads Url into Stream (emptied first), with the program's file name as
// the agent and the system's proxy settings. Raises EStaticMapError when no
// reply came or the reply has an error status; ContentType (when given) gets
// the reply's type.
bool DownloadUrlToStream(const std::string& Url, TMemoryStream* Stream, std::string* ContentType = nullptr);

// A downloaded map picture as a 24-bit bitmap. Raises EStaticMapError naming
// Url (without key) and the content type when the bytes are no GIF, are
// damaged, or are larger than MaxStaticMapSide a side.
inline constexpr Integer MaxStaticMapSide = 4096;
std::unique_ptr<TBitmap> DecodeStaticMapPicture(const std::vector<Byte>& Data, const std::string& ContentType,
                                                const std::string& Url);
// The part of the satellite picture between the marker path's ends on the
// road map (within both pictures); an empty bitmap when the road map shows
// no path or the part is empty.
std::unique_ptr<TBitmap> CropStaticMap(TBitmap* RoadMap, TBitmap* Satellite);

// The satellite picture of the rectangle with the corners (X0, Y0) and
// (X1, Y1) (eastings and northings in metres of the zone) for a plot of
// Width x Height pixels: null when both are 0, an empty bitmap when the road
// map shows no path. EStaticMapError when a download fails or the corners
// are no UTM coordinates of the zone.
std::unique_ptr<TBitmap> GetStaticMapBitmap(const TStaticMapService& Service, Integer Width, Integer Height,
                                            Integer Zone, Double X0, Double Y0, Double X1, Double Y1);
