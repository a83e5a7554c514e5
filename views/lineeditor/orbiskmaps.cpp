// The static web map: coordinates, request size and zoom, the marker path's
// ends, the service's address, the downloads and the cropped picture.
#include "views/lineeditor/orbiskmaps.h"

#include "platform/classes/IniFiles.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/services/Internet.h"
#include "survey/Utm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

// Turns two UTM corners into a cropped satellite picture by asking a web service for two GIFs with
// the same centre, zoom and size. The first is a road map with a coloured path drawn between the
// corners. Its pixels show where the corners fall, and that rectangle is then cut from the second,
// the satellite picture. GetStaticMapBitmap runs the sequence, with a service that
// ReadStaticMapService can fill from the settings file. Failed downloads and undecodable replies
// surface as EStaticMapError, whose texts show the address with its key masked.
bool StaticMapImageSize(Integer Width, Integer Height, Integer& ImageWidth, Integer& ImageHeight) {
  const Integer M = std::max(Width, Height);
  if (M <= 0) return false;
  if (M <= 1024) {
    ImageWidth = Width;
    ImageHeight = Height;
  } else {
    // Dividing as Double keeps the ratio, which Integer division would cut to 0 for the shorter
    // side. 2000 x 1000 becomes 1024 x 512. A very thin request can round down to 0, as 1 x 3000
    // does, and GetStaticMapBitmap tests for that.
    ImageWidth = static_cast<Integer>(std::floor(static_cast<Double>(Width) / M * 1024));
    ImageHeight = static_cast<Integer>(std::floor(static_cast<Double>(Height) / M * 1024));
  }
  return true;
}

Integer StaticMapZoom(Double Span) {
  // Corners in one point make log2(360 / 0) infinite: the closest zoom.
  if (!(Span > 0)) return 21;
  // A span of 0.01 degrees gives log2(36000) = 15.1, rounded to 15, so zoom 16. A span of 0.0001
  // would give 23 and is held at 21.
  const Double Z = std::nearbyint(std::log2(360 / Span)) + 1;
  return static_cast<Integer>(std::clamp(Z, 0.0, 21.0));
}

namespace {

// Accepts marker pixels that continue the path: the first one, then those
// within 5 pixels of the last accepted one.
struct TPathWalk {
  bool Any = false;
  Integer LastX = 0, LastY = 0;
  bool Accept(Integer X, Integer Y) {
    // The limit is compared squared: from (10, 10), the pixel (13, 14) gives 9 + 16 = 25 and is
    // accepted, while (14, 14) gives 32 and is not. A refused pixel leaves the last position
    // alone, so stray pixels of the marker colour cannot lead the walk away from the path.
    if (Any && (X - LastX) * (X - LastX) + (Y - LastY) * (Y - LastY) > 25) return false;
    Any = true;
    LastX = X;
    LastY = Y;
    return true;
  }
};

// Visits the accepted marker pixels, row by row from row and column From.
template <typename F>
void ScanPath(TBitmap* RoadMap, Integer From, F Visit) {
  TDibImage* Image = RoadMap->Image();
  TPathWalk Walk;
  // The visiting order matters, because Accept measures each pixel against the one accepted before
  // it.
  for (Integer Y = From; Y < RoadMap->Height(); ++Y)
    for (Integer X = From; X < RoadMap->Width(); ++X)
      if ((static_cast<TColor>(Image->GetColor(X, Y)) & 0xFFFFFF) == StaticMapMarker && Walk.Accept(X, Y)) Visit(X, Y);
}

}  // namespace

bool FindPathCorners(TBitmap* RoadMap, TPathCorners& Corners) {
  // Pass 1, by columns: the leftmost and rightmost pixels of the path.
  Integer Left = 10000, Right = -10000, LeftRow = 0, RightRow = 0;
  // The strict comparisons keep the first row met for each extreme column. A path from (40, 30)
  // down to (10, 90) gives Left 10 with row 90 and Right 40 with row 30. The swap of rows below
  // then makes the corners 10, 30, 40, 90.
  ScanPath(RoadMap, 1, [&](Integer X, Integer Y) {
    if (X < Left) Left = X, LeftRow = Y;
    if (X > Right) Right = X, RightRow = Y;
  });
  Integer Top = LeftRow, Bottom = RightRow;
  if (Left == Right) {
    // Pass 2, by rows: a vertical path.
    Top = 10000;
    Bottom = -10000;
    ScanPath(RoadMap, 0, [&](Integer X, Integer Y) {
      if (Y < Top) Top = Y, Left = X;
      if (Y > Bottom) Bottom = Y, Right = X;
    });
  }
  if (Bottom < Top) std::swap(Top, Bottom);
  if (Right < Left) std::swap(Left, Right);
  // With no marker pixel found, Left and Right still hold 10000 and -10000, and the swap above has
  // just exchanged them. So -10000 in Left means that there is no path; this test depends on
  // coming after the swap.
  if (Left == -10000) return false;
  Corners = {Left, Top, Right, Bottom};
  return true;
}

// --- The service -------------------------------------------------------------------------

std::string StaticMapSettingsFile;

namespace {

// Without an override, the settings file has the program's own path and name with the extension
// ".in".
std::string SettingsFile() {
  return StaticMapSettingsFile.empty() ? ChangeFileExt(ExeFileName(), ".in") : StaticMapSettingsFile;
}

// Text of blanks and tabs alone becomes empty, so such a setting counts as not given.
std::string Trimmed(const std::string& S) {
  const size_t B = S.find_first_not_of(" \t"), E = S.find_last_not_of(" \t");
  return B == std::string::npos ? std::string() : S.substr(B, E - B + 1);
}

// A host name or address with an optional port: nothing that would change
// the request's path or carry a user name.
bool IsHost(const std::string& Host) {
  if (Host.empty() || Host.size() > 255) return false;
  return std::all_of(Host.begin(), Host.end(), [](char C) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 127 can have.
    return std::isalnum(static_cast<unsigned char>(C)) || C == '.' || C == '-' || C == ':' || C == '[' || C == ']';
  });
}

std::string PercentEncoded(const std::string& S) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Out;
  for (unsigned char C : S) {
    // These are the characters that a URL may carry unescaped. Every other byte becomes % and two
    // hex digits, so "a+b" turns into "a%2Bb".
    if (std::isalnum(C) || C == '-' || C == '_' || C == '.' || C == '~') {
      Out += static_cast<char>(C);
    } else {
      Out += '%';
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    }
  }
  return Out;
}

// Six decimals with a point, whatever the locale.
std::string Fixed6(Double V) {
  char Buffer[64];
  const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, V, std::chars_format::fixed, 6);
  // to_chars writes no terminating zero, so the text's end comes from R.ptr. 51.5 gives
  // "51.500000".
  return std::string(Buffer, R.ptr);
}

}  // namespace

// Returns false with a message for the user in Problem, or true with Problem cleared. Service is
// filled in before the checks, so after false it holds the rejected settings. A missing Key is
// accepted, and a missing Scheme means https.
bool ReadStaticMapService(TStaticMapService& Service, std::string& Problem) {
  const std::string File = SettingsFile();
  TIniFile Ini(File);
  Service.Scheme = LowerCase(Trimmed(Ini.ReadString(StaticMapSection, "Scheme", "")));
  Service.Host = Trimmed(Ini.ReadString(StaticMapSection, "Host", ""));
  Service.Key = Trimmed(Ini.ReadString(StaticMapSection, "Key", ""));
  if (Service.Scheme.empty()) Service.Scheme = "https";
  const std::string Where = "section [" + std::string(StaticMapSection) + "] of \"" + File + "\"";
  if (Service.Host.empty()) {
    Problem = "No web map service is set. Give its address as \"Host\" (a name or address with an optional "
              "port), and if needed \"Scheme\" (http or https) and \"Key\", in " +
              Where + ".";
    return false;
  }
  if (!IsHost(Service.Host)) {
    Problem = "The web map service's \"Host\" in " + Where + " is \"" + Service.Host +
              "\": give only a name or address with an optional port (no scheme, path or user).";
    return false;
  }
  if (Service.Scheme != "http" && Service.Scheme != "https") {
    Problem = "The web map service's \"Scheme\" in " + Where + " is \"" + Service.Scheme + "\": give http or https.";
    return false;
  }
  Problem.clear();
  return true;
}

// The path's colour here and StaticMapMarker have to stay in step, since FindPathCorners finds the
// corners by that colour alone.
std::string RoadMapRequest(Double CentreLat, Double CentreLon, Integer Zoom, Integer Width, Integer Height,
                           Double Lat0, Double Lon0, Double Lat1, Double Lon1) {
  return "/maps/api/staticmap?center=" + Fixed6(CentreLat) + "," + Fixed6(CentreLon) + "&zoom=" + std::to_string(Zoom) +
         "&size=" + std::to_string(Width) + "x" + std::to_string(Height) +
         "&format=gif&path=color:0x123456FF|weight:2|" + Fixed6(Lat0) + "," + Fixed6(Lon0) + "|" + Fixed6(Lat1) + "," +
         Fixed6(Lon1) + "&maptype=roadmap&sensor=false";
}

// Takes the road map's centre, zoom and size so that a pixel position means the same place in both
// pictures. It asks for no path, which would otherwise show in the result.
std::string SatelliteRequest(Double CentreLat, Double CentreLon, Integer Zoom, Integer Width, Integer Height) {
  return "/maps/api/staticmap?center=" + Fixed6(CentreLat) + "," + Fixed6(CentreLon) + "&zoom=" + std::to_string(Zoom) +
         "&size=" + std::to_string(Width) + "x" + std::to_string(Height) + "&format=gif&maptype=satellite&sensor=false";
}

std::string StaticMapUrl(const TStaticMapService& Service, const std::string& Request) {
  std::string Url = Service.Scheme + "://" + Service.Host + Request;
  // The request already has its "?", so the key follows with "&". Encoding keeps an "&" or "#"
  // inside the key from ending the parameter early.
  if (!Service.Key.empty()) Url += "&key=" + PercentEncoded(Service.Key);
  return Url;
}

std::string UrlWithoutKey(const std::string& Url) {
  std::string Out = Url;
  for (const char* Mark : {"?key=", "&key="}) {
    const size_t At = Out.find(Mark);
    if (At == std::string::npos) continue;
    // The search starts one past the mark so that it does not find the mark's own "&". Both marks
    // are five characters long: "&key=abc&x=1" becomes "&key=...&x=1", and a key at the end is
    // replaced up to the end.
    const size_t End = Out.find('&', At + 1);
    Out.replace(At + 5, (End == std::string::npos ? Out.size() : End) - At - 5, "...");
  }
  return Out;
}

// Either returns true or throws EStaticMapError. Stream is cleared only once the status has been
// checked, so a refused request leaves its old content in place.
bool DownloadUrlToStream(const std::string& Url, TMemoryStream* Stream, std::string* ContentType) {
  const std::string Shown = UrlWithoutKey(Url);
  HINTERNET Root = InternetOpen(ExtractFileName(ExeFileName()), INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
  if (!Root) throw EStaticMapError("The web map could not be requested: " + InternetLastErrorText() + ".");
  HINTERNET File = nullptr;
  // Set up before the address is opened, so Root is also closed when that fails. File, opened from
  // Root, is closed first.
  TScopeGuard Close([&] {
    if (File) InternetCloseHandle(File);
    InternetCloseHandle(Root);
  });
  File = InternetOpenUrl(Root, Url, "", 0, 0);
  if (!File) throw EStaticMapError("No web map came from " + Shown + ": " + InternetLastErrorText() + ".");
  std::string Status, Reason;
  HttpQueryInfo(File, HTTP_QUERY_STATUS_CODE, Status);
  HttpQueryInfo(File, HTTP_QUERY_STATUS_TEXT, Reason);
  if (!Status.empty() && Status[0] != '2')
    throw EStaticMapError("The web map service answered " + Shown + " with HTTP status " + Status +
                          (Reason.empty() ? "" : " (" + Reason + ")") + ".");
  if (ContentType && !HttpQueryInfo(File, HTTP_QUERY_CONTENT_TYPE, *ContentType)) ContentType->clear();
  Stream->Clear();
  Byte Buffer[1024];
  Cardinal Read = 0;
  while (InternetReadFile(File, Buffer, sizeof Buffer, Read) && Read > 0) Stream->Write(Buffer, Read);
  return true;
}

std::unique_ptr<TBitmap> DecodeStaticMapPicture(const std::vector<Byte>& Data, const std::string& ContentType,
                                                const std::string& Url) {
  const std::string Shown = UrlWithoutKey(Url);
  const std::string Type = ContentType.empty() ? "no content type" : "\"" + ContentType + "\"";
  // The picture is recognised by its first six bytes; the content type serves only the error
  // message. The size test must come first, as shorter data would be read past its end.
  const bool Gif = Data.size() >= 6 && (std::equal(Data.begin(), Data.begin() + 6, "GIF87a") ||
                                        std::equal(Data.begin(), Data.begin() + 6, "GIF89a"));
  if (!Gif)
    throw EStaticMapError("The web map service's reply to " + Shown + " is no GIF picture (" + Type + ", " +
                          std::to_string(Data.size()) + " bytes).");
  TGIFImage Picture;
  // The limits have to be set before loading, because a small GIF can declare huge dimensions.
  // Int64 keeps the product from being computed in Integer.
  Picture.SetDecodeLimits(MaxStaticMapSide, Int64(MaxStaticMapSide) * MaxStaticMapSide);
  TMemoryStream Stream;
  Stream.Write(Data.data(), static_cast<Int64>(Data.size()));
  // Writing left the position at the end of the stream, where loading would find nothing.
  Stream.Seek(0, soBeginning);
  try {
    Picture.LoadFromStream(&Stream);
  } catch (const Exception& E) {
    throw EStaticMapError("The web map service's picture from " + Shown + " cannot be read: " + E.Message());
  }
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->Assign(&Picture);
  Bitmap->SetPixelFormat(pf24bit);
  return Bitmap;
}

// Copies the rectangle between the path's ends, without the right corner's column and the bottom
// corner's row. When no path is found or the rectangle has no width or height, the bitmap comes
// back empty rather than null.
std::unique_ptr<TBitmap> CropStaticMap(TBitmap* RoadMap, TBitmap* Satellite) {
  auto Part = std::make_unique<TBitmap>();
  Part->SetPixelFormat(pf24bit);
  TPathCorners C;
  if (!FindPathCorners(RoadMap, C)) return Part;
  // The two pictures should have one size; a service that answers otherwise
  // gets only what lies in both.
  const Integer Right = std::min(C.Right, Satellite->Width()), Bottom = std::min(C.Bottom, Satellite->Height());
  if (Right <= C.Left || Bottom <= C.Top) return Part;
  Part->SetSize(Right - C.Left, Bottom - C.Top);
  const TDibImage* From = Satellite->Image();
  TDibImage* To = Part->Image();
  for (Integer Y = C.Top; Y < Bottom; ++Y)
    for (Integer X = C.Left; X < Right; ++X) To->SetColor(X - C.Left, Y - C.Top, From->GetColor(X, Y));
  return Part;
}

namespace {

std::unique_ptr<TBitmap> Download(const std::string& Url) {
  TMemoryStream Stream;
  std::string Type;
  DownloadUrlToStream(Url, &Stream, &Type);
  const Byte* Bytes = static_cast<const Byte*>(Stream.Memory());
  return DecodeStaticMapPicture(std::vector<Byte>(Bytes, Bytes + Stream.Size()), Type, Url);
}

}  // namespace

// Returns null when neither side is positive, and an empty bitmap when just one side is not or has
// been scaled down to 0. Both cases end before anything is requested.
std::unique_ptr<TBitmap> GetStaticMapBitmap(const TStaticMapService& Service, Integer Width, Integer Height,
                                            Integer Zone, Double X0, Double Y0, Double X1, Double Y1) {
  Integer W = 0, H = 0;
  if (!StaticMapImageSize(Width, Height, W, H)) return nullptr;
  if (W <= 0 || H <= 0) return std::make_unique<TBitmap>();
  if (Zone == 0 || std::abs(Zone) > 60)
    throw EStaticMapError("There is no UTM zone " + std::to_string(Zone) + ": zones run from 1 to 60, negative south "
                          "of the equator.");
  Double Lat0, Lon0, Lat1, Lon1;
  // UtmToLatLon takes Y before X, matching its results, latitude before longitude.
  UtmToLatLon(Zone, Y0, X0, Lat0, Lon0);
  UtmToLatLon(Zone, Y1, X1, Lat1, Lon1);
  // Written as a negated "<=" so that a latitude that is not a number fails too.
  for (const Double Lat : {Lat0, Lat1})
    if (!(std::abs(Lat) <= 85) || !std::isfinite(Lon0) || !std::isfinite(Lon1))
      throw EStaticMapError("The map's corners are no UTM coordinates of zone " + std::to_string(Zone) +
                            " that a web map can show (latitudes " + Fixed6(Lat0) + " and " + Fixed6(Lat1) + ").");
  const Double CentreLat = (Lat0 + Lat1) / 2, CentreLon = (Lon0 + Lon1) / 2;
  // The larger of the two spans decides, so the zoom suits the longer direction: 0.01 by 0.02
  // degrees gives zoom 15.
  const Integer Zoom = StaticMapZoom(std::max(std::abs(Lat1 - Lat0), std::abs(Lon1 - Lon0)));
  // The road map first: the path's ends give the corners' pixels.
  const std::unique_ptr<TBitmap> Road =
      Download(StaticMapUrl(Service, RoadMapRequest(CentreLat, CentreLon, Zoom, W, H, Lat0, Lon0, Lat1, Lon1)));
  const std::unique_ptr<TBitmap> Satellite =
      Download(StaticMapUrl(Service, SatelliteRequest(CentreLat, CentreLon, Zoom, W, H)));
  return CropStaticMap(Road.get(), Satellite.get());
}
