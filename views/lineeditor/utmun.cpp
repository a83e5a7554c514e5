// The "UTM zone" dialog and its picture of the zones.
#include "views/lineeditor/utmun.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "survey/DataConfig.h"
#include "views/lineeditor/orbiskmaps.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Shows the world's UTM zones in a dialog and asks the user which one a map lies in.
// AskStaticMapZone runs it: it puts the current UtmZone into the spin box, shows the form modally,
// then reads the controls back and stores a non-zero answer in UtmZone. DrawZones paints the whole
// picture from the spin box's value, and changing that value paints it again. The picture is a
// plain degree-to-pixel map: the coastline table supplies the lands, and ClipToBox cuts out the
// parts that lie in the chosen zone. The one form is kept between calls, so its controls keep
// their state.
Tutmfrm* utmfrm = nullptr;

namespace {

struct TLonLat {
  Double Lon, Lat;
};

// The continents and the larger islands, coarse enough to draw at a few
// pixels a degree: longitude, latitude in degrees.
const std::vector<std::vector<TLonLat>>& Coastlines() {
  // Built on the first call and shared after that. The outlines are left open: both Polygon and
  // ClipToBox join the last point to the first. Longitudes stay within -180..180 and no outline
  // crosses the 180-degree meridian, since such an edge would be drawn right across the picture.
  static const std::vector<std::vector<TLonLat>> Lands = {
      // North and Central America
      {{-168, 65}, {-156, 71}, {-140, 69.5}, {-125, 70}, {-95, 68}, {-82, 73}, {-62, 66}, {-64, 60},
       {-55, 52}, {-66, 45}, {-70, 42}, {-76, 35}, {-81, 31}, {-80, 25}, {-83, 29}, {-90, 30}, {-97, 27},
       {-97, 21}, {-91, 19}, {-87, 21}, {-88, 16}, {-83, 15}, {-83, 10}, {-78, 8}, {-80, 7.5}, {-86, 11},
       {-92, 14}, {-105, 20}, {-110, 24}, {-112, 30}, {-115, 30}, {-110, 23}, {-118, 34}, {-124, 40},
       {-124, 48}, {-130, 55}, {-140, 60}, {-152, 59}, {-158, 56}, {-165, 54}, {-160, 59}, {-165, 62}},
      // Greenland
      {{-73, 78}, {-60, 82}, {-30, 83}, {-20, 80}, {-20, 72}, {-22, 70}, {-40, 65}, {-43, 60}, {-50, 64},
       {-55, 70}, {-60, 76}},
      // South America
      {{-80, 9}, {-75, 11}, {-62, 11}, {-52, 5}, {-50, 0}, {-35, -5}, {-35, -9}, {-39, -15}, {-41, -22},
       {-48, -26}, {-53, -33}, {-58, -38}, {-62, -40}, {-65, -45}, {-68, -50}, {-69, -55}, {-74, -53},
       {-74, -45}, {-73, -37}, {-71, -30}, {-70, -18}, {-76, -14}, {-81, -6}, {-80, 0}, {-77, 4}},
      // Europe and Asia
      {{-9, 37}, {-9, 43}, {-2, 43.5}, {-4.5, 48.5}, {2, 51}, {5, 53}, {8, 54}, {9, 57}, {11, 59}, {5, 59},
       {5, 62}, {15, 68}, {25, 71}, {40, 68}, {44, 66}, {60, 70}, {70, 73}, {80, 73}, {100, 77}, {112, 74},
       {130, 71}, {150, 71}, {160, 69.5}, {180, 69}, {180, 65}, {170, 60}, {163, 56}, {156, 51}, {156, 58},
       {143, 59}, {137, 54}, {141, 48}, {135, 43}, {129, 42}, {129, 35}, {126, 35}, {126, 38}, {122, 40},
       {118, 39}, {122, 37}, {120, 32}, {122, 29}, {117, 23}, {110, 21}, {106, 19}, {109, 12}, {105, 9},
       {103, 10}, {100, 13}, {100, 7}, {104, 1.3}, {101, 3}, {98, 8}, {98, 16}, {94, 17}, {92, 22},
       {87, 21}, {80, 15}, {80, 10}, {77, 8}, {73, 17}, {72, 21}, {68, 23}, {62, 25}, {57, 26}, {56, 24},
       {60, 22}, {52, 17}, {43, 13}, {39, 21}, {35, 28}, {34, 30}, {32, 31}, {35, 33}, {36, 36}, {28, 37},
       {26, 40}, {29, 41}, {41, 41}, {40, 44}, {38, 47}, {34, 45}, {31, 47}, {29, 45}, {24, 40}, {23, 36},
       {20, 40}, {19, 42}, {13, 45.5}, {16, 41}, {18, 40}, {16, 38}, {12, 44}, {9, 44}, {3, 43}, {0, 39},
       {-2, 37}},
      // Africa
      {{-17, 21}, {-17, 15}, {-13, 8}, {-8, 4.5}, {0, 5.5}, {9, 4}, {10, -1}, {13, -6}, {12, -17}, {15, -27},
       {18, -34}, {26, -34}, {33, -26}, {35, -22}, {40, -15}, {40, -5}, {44, 0}, {51, 11}, {43, 12},
       {39, 17}, {32, 30}, {25, 32}, {20, 31}, {10, 33}, {11, 37}, {1, 36.5}, {-6, 36}, {-10, 30}},
      // Australia
      {{114, -22}, {114, -34}, {118, -35}, {124, -34}, {132, -31.5}, {138, -35}, {141, -38}, {147, -39},
       {150, -37}, {153, -32}, {153, -25}, {146, -19}, {142, -10.7}, {141, -17}, {136, -15}, {137, -12},
       {131, -11}, {125, -14}, {122, -18}},
      // Antarctica
      {{-180, -78}, {-150, -76}, {-120, -73}, {-90, -72}, {-75, -70}, {-60, -63}, {-58, -64}, {-60, -72},
       {-40, -78}, {-10, -71}, {20, -70}, {50, -67}, {80, -67}, {110, -66}, {140, -67}, {165, -71},
       {180, -78}, {180, -90}, {-180, -90}},
      // Great Britain, Ireland, Iceland
      {{-5, 50}, {1.5, 51}, {1.7, 53}, {-2, 56}, {-2, 57.5}, {-4, 58.6}, {-6, 58}, {-5, 55}, {-3, 54.5},
       {-5, 53.3}, {-5, 52}},
      {{-10, 51.5}, {-6, 52}, {-6, 55}, {-8, 55.3}, {-10, 54}},
      {{-24, 65.5}, {-22, 66.4}, {-14, 66.3}, {-13.5, 65}, {-18, 63.4}, {-22, 64}},
      // Japan, Madagascar, New Zealand
      {{130, 31}, {132, 34}, {135, 35}, {140, 35}, {141, 38}, {142, 42}, {145, 43}, {141, 45.5}, {140, 41},
       {139, 38}, {136, 37}, {132, 35.5}, {130, 33}},
      {{44, -25}, {47, -25}, {50, -15}, {49, -12}, {44, -16}},
      {{172, -41}, {174, -41}, {178, -37.5}, {173, -35}},
      {{166, -46}, {171, -44}, {174, -41}, {170, -46}},
      // Borneo, Sumatra, New Guinea
      {{109, 1}, {111, -3}, {116, -4}, {119, 1}, {117, 7}, {113, 3}},
      {{95, 5.5}, {106, -6}, {104, -5.5}, {98, 1}},
      {{131, -1}, {141, -2.5}, {150, -10}, {143, -9}, {138, -8}, {132, -4}},
  };
  return Lands;
}

// Sutherland-Hodgman: Outline cut to the longitudes Lon0..Lon1 and the
// latitudes Lat0..Lat1.
std::vector<TLonLat> ClipToBox(const std::vector<TLonLat>& Outline, Double Lon0, Double Lon1, Double Lat0,
                               Double Lat1) {
  std::vector<TLonLat> Out = Outline;
  // One pass against one border. Each edge runs from the previous point A to B, and the modulo
  // makes the last point the predecessor of the first, which closes the outline. An outline
  // already emptied by an earlier pass stays empty.
  auto Cut = [&Out](auto Inside, auto Cross) {
    std::vector<TLonLat> In;
    In.swap(Out);
    for (size_t I = 0; I < In.size(); ++I) {
      const TLonLat A = In[(I + In.size() - 1) % In.size()], B = In[I];
      if (Inside(B)) {
        // An edge coming in adds the crossing before B; one going out adds only the crossing. This
        // keeps the points in outline order.
        if (!Inside(A)) Out.push_back(Cross(A, B));
        Out.push_back(B);
      } else if (Inside(A)) {
        Out.push_back(Cross(A, B));
      }
    }
  };
  // Interpolates linearly along the edge: from (-10, 40) to (10, 50), longitude 0 is crossed at
  // latitude 40 + 10 * 10 / 20 = 45. The divisor cannot be zero, because Cut asks for a crossing
  // only when A and B lie on different sides of the border.
  auto AtLon = [](Double Lon) {
    return [Lon](TLonLat A, TLonLat B) { return TLonLat{Lon, A.Lat + (B.Lat - A.Lat) * (Lon - A.Lon) / (B.Lon - A.Lon)}; };
  };
  auto AtLat = [](Double Lat) {
    return [Lat](TLonLat A, TLonLat B) { return TLonLat{A.Lon + (B.Lon - A.Lon) * (Lat - A.Lat) / (B.Lat - A.Lat), Lat}; };
  };
  // Each pass works on what the one before left. Points on a border count as inside. A land that
  // the box cuts into several pieces still comes back as one outline, its pieces joined along the
  // box's edge.
  Cut([Lon0](TLonLat P) { return P.Lon >= Lon0; }, AtLon(Lon0));
  Cut([Lon1](TLonLat P) { return P.Lon <= Lon1; }, AtLon(Lon1));
  Cut([Lat0](TLonLat P) { return P.Lat >= Lat0; }, AtLat(Lat0));
  Cut([Lat1](TLonLat P) { return P.Lat <= Lat1; }, AtLat(Lat1));
  return Out;
}

}  // namespace

Tutmfrm::Tutmfrm(TComponent* AOwner) : TForm(AOwner) {}

void Tutmfrm::Publish(TPublisher<Tutmfrm>& P) {
  P.Field("Image1", &Tutmfrm::Image1);
  P.Field("SpinEdit1", &Tutmfrm::SpinEdit1);
  P.Field("CheckBox1", &Tutmfrm::CheckBox1);
  P.Method("FormCreate", &Tutmfrm::FormCreate);
  P.Method("SpinEdit1Change", &Tutmfrm::SpinEdit1Change);
  P.Method("FormKeyPress", &Tutmfrm::FormKeyPress);
}

// Both keys give mrOk, so Escape does not cancel: the zone is read in either case. Zeroing Key
// marks the key press as handled.
void Tutmfrm::FormKeyPress(TObject*, char16_t& Key) {
  if (Key != u'\r' && Key != u'\x1b') return;
  Key = 0;
  SetModalResult(mrOk);
}

void Tutmfrm::FormCreate(TObject*) { DrawZones(); }

void Tutmfrm::SpinEdit1Change(TObject*) { DrawZones(); }

void Tutmfrm::DrawZones() {
  if (!Image1) return;
  const Integer W = Image1->Width(), H = Image1->Height();
  TCanvas* C = Image1->Canvas();
  // Longitude -180 falls on column 0 and 180 on column W - 1; with W = 361, longitude 0 is column
  // 180.
  auto X = [W](Double Lon) { return static_cast<Integer>(std::lround((Lon + 180) / 360 * (W - 1))); };
  // Rows grow downwards, so latitude 90 is row 0 and -90 is row H - 1.
  auto Y = [H](Double Lat) { return static_cast<Integer>(std::lround((90 - Lat) / 180 * (H - 1))); };
  // Needed on each redraw, because the numbers at the end leave the brush clear.
  C->Brush()->SetStyle(bsSolid);
  // A TColor holds blue, green, red from the high byte down: here red D2, green E6, blue F5.
  C->Brush()->SetColor(static_cast<TColor>(0xF5E6D2));  // pale blue
  C->FillRect({0, 0, W, H});
  auto Outline = [&](const std::vector<TLonLat>& Land) {
    std::vector<TPoint> Points;
    for (const TLonLat& P : Land) Points.push_back({X(P.Lon), Y(P.Lat)});
    return Points;
  };
  // The continents behind the zones, so that the user finds the survey's.
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(static_cast<TColor>(0x5A6E78));
  C->Brush()->SetColor(static_cast<TColor>(0xB4D7E1));  // pale sand
  for (const std::vector<TLonLat>& Land : Coastlines()) C->Polygon(Outline(Land));
  // The zone shown, in its hemisphere: sea and land in it lit up.
  const Integer Zone = SpinEdit1 ? SpinEdit1->Value() : 0;
  if (Zone != 0) {
    const Integer Z = std::abs(Zone);
    // Zone 33 gives 12..18 degrees east, and -33 the same columns south of the equator. Zone 1
    // starts at -180 and zone 60 ends at 180.
    const Double Lon0 = 6.0 * Z - 186, Lon1 = 6.0 * Z - 180;
    const Double Lat0 = Zone > 0 ? 0 : -90, Lat1 = Zone > 0 ? 90 : 0;
    C->Brush()->SetColor(static_cast<TColor>(0x80FFFF));
    // FillRect leaves out the right and bottom edges, hence the + 1. The northern latitude Lat1
    // gives the top row.
    C->FillRect({X(Lon0), Y(Lat1), X(Lon1) + 1, Y(Lat0) + 1});
    C->Brush()->SetColor(static_cast<TColor>(0x3CC8EB));  // amber
    for (const std::vector<TLonLat>& Land : Coastlines()) {
      const std::vector<TLonLat> Part = ClipToBox(Land, Lon0, Lon1, Lat0, Lat1);
      // A land outside the zone is clipped to nothing, and fewer than three points enclose no
      // area.
      if (Part.size() >= 3) C->Polygon(Outline(Part));
    }
  }
  // Zone borders, then the 30-degree grid over them.
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(static_cast<TColor>(0xC8B4A0));
  // Sixty zones have 61 borders, counting both edges of the picture.
  for (Integer Z = 0; Z <= 60; ++Z) {
    C->MoveTo(X(6.0 * Z - 180), 0);
    // LineTo leaves out its end point, so H rather than H - 1 is needed to reach the last row.
    C->LineTo(X(6.0 * Z - 180), H);
  }
  C->Pen()->SetColor(static_cast<TColor>(0x806040));
  // Multiples of 30 fall on every fifth zone border and must come after the borders to cover them.
  for (Integer Lon = -180; Lon <= 180; Lon += 30) {
    C->MoveTo(X(Lon), 0);
    C->LineTo(X(Lon), H);
  }
  for (Integer Lat = -90; Lat <= 90; Lat += 30) {
    C->MoveTo(0, Y(Lat));
    C->LineTo(W, Y(Lat));
  }
  // The equator goes over the grid's own line at latitude 0, so it has to follow the grid.
  C->Pen()->SetColor(clRed);
  C->Pen()->SetWidth(2);
  C->MoveTo(0, Y(0));
  C->LineTo(W, Y(0));
  C->Pen()->SetWidth(1);
  // The numbers, odd and even zones on two rows so that they do not touch.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetName("Small fonts");
  C->Font()->SetSize(6);
  C->Font()->SetColor(clBlack);
  for (Integer Z = 1; Z <= 60; ++Z) {
    const std::string Text = std::to_string(Z);
    // The middle of the zone's six degrees: zone 1 is centred on -177, zone 33 on 15.
    const Integer Middle = X(6.0 * Z - 183);
    // Each number appears twice, below 60 north and below 30 south; even zones sit 12 pixels lower
    // than odd ones.
    for (const Double Lat : {60.0, -30.0})
      C->TextOut(Middle - C->TextWidth(Text) / 2, Y(Lat) + (Z % 2 ? 4 : 16), Text);
  }
  C->Font()->SetColor(clRed);
  C->TextOut(4, Y(0) - 14, "N");
  C->TextOut(4, Y(0) + 3, "S");
  Image1->Invalidate();
}

bool AskStaticMapZone(TStaticMapService& Service, Integer& Zone, Double& Factor) {
  std::string Problem;
  // Checked first, so that the user is not asked for a zone when there is no service to use it.
  if (!ReadStaticMapService(Service, Problem)) {
    MessageDlg(Problem, mtInformation, {mbOK}, 0);
    return false;
  }
  if (!utmfrm) utmfrm = CreateForm<Tutmfrm>(Application);
  utmfrm->SpinEdit1->SetValue(UtmZone);
  // Draws the picture whether or not setting the value raised a change event.
  utmfrm->DrawZones();
  utmfrm->ShowModal();
  // How the dialog was closed is not looked at. The caller's Zone is overwritten even when it is 0
  // and the answer is false; Factor and UtmZone then keep their values.
  Zone = utmfrm->SpinEdit1->Value();
  if (Zone == 0) {
    MessageDlg("There is no UTM zone 0: give 1 to 60 north of the equator, -1 to -60 south of it. "
               "The background was not changed.",
               mtError, {mbOK}, 0);
    return false;
  }
  UtmZone = Zone;
  Factor = utmfrm->CheckBox1->Checked() ? 1000 : 1;
  return true;
}
