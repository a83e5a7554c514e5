// The "UTM zone" dialog and its picture of the zones.
#include "views/utmun.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"

#include <cmath>
#include <cstdlib>
#include <string>

Tutmfrm* utmfrm = nullptr;

Tutmfrm::Tutmfrm(TComponent* AOwner) : TForm(AOwner) {}

void Tutmfrm::Publish(TPublisher<Tutmfrm>& P) {
  P.Field("Image1", &Tutmfrm::Image1);
  P.Field("SpinEdit1", &Tutmfrm::SpinEdit1);
  P.Field("CheckBox1", &Tutmfrm::CheckBox1);
  P.Method("FormCreate", &Tutmfrm::FormCreate);
  P.Method("SpinEdit1Change", &Tutmfrm::SpinEdit1Change);
  P.Method("FormKeyPress", &Tutmfrm::FormKeyPress);
}

// Enter and Escape both close the dialog with mrOk, so Escape does not cancel. Zeroing the key
// keeps it from being handled further.
void Tutmfrm::FormKeyPress(TObject*, char16_t& Key) {
  if (Key != u'\r' && Key != u'\x1b') return;
  Key = 0;
  SetModalResult(mrOk);
}

void Tutmfrm::FormCreate(TObject*) { DrawZones(); }

void Tutmfrm::SpinEdit1Change(TObject*) { DrawZones(); }

// Repaints the whole picture on each call, from the background up; later steps draw over earlier
// ones, so their order matters.
void Tutmfrm::DrawZones() {
  if (!Image1) return;
  const Integer W = Image1->Width(), H = Image1->Height();
  TCanvas* C = Image1->Canvas();
  // Longitudes -180 to 180 map to columns 0 to W - 1: with W = 361, longitude 0 lands on column
  // 180. Y does the same from latitude 90 downwards.
  auto X = [W](Double Lon) { return static_cast<Integer>(std::lround((Lon + 180) / 360 * (W - 1))); };
  auto Y = [H](Double Lat) { return static_cast<Integer>(std::lround((90 - Lat) / 180 * (H - 1))); };
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(static_cast<TColor>(0xF5E6D2));  // pale blue
  C->FillRect({0, 0, W, H});
  // The zone shown, in its hemisphere.
  const Integer Zone = SpinEdit1 ? SpinEdit1->Value() : 0;
  // The sign picks the hemisphere, and 0 highlights nothing.
  if (Zone != 0) {
    const Integer Z = std::abs(Zone);
    C->Brush()->SetColor(static_cast<TColor>(0x80FFFF));
    // Zone 31 spans 6 * 31 - 186 = 0 to 6 degrees, in the upper half; -31 fills the lower half.
    // The + 1 is there because FillRect leaves out the right and bottom edges.
    C->FillRect({X(6.0 * Z - 186), Zone > 0 ? Y(90) : Y(0), X(6.0 * Z - 180) + 1, Zone > 0 ? Y(0) : Y(-90) + 1});
  }
  // Zone borders, then the 30-degree grid over them.
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(static_cast<TColor>(0xC8B4A0));
  // Sixty zones need 61 borders, from -180 at Z = 0 to 180 at Z = 60.
  for (Integer Z = 0; Z <= 60; ++Z) {
    C->MoveTo(X(6.0 * Z - 180), 0);
    C->LineTo(X(6.0 * Z - 180), H);
  }
  C->Pen()->SetColor(static_cast<TColor>(0x806040));
  for (Integer Lon = -180; Lon <= 180; Lon += 30) {
    C->MoveTo(X(Lon), 0);
    C->LineTo(X(Lon), H);
  }
  for (Integer Lat = -90; Lat <= 90; Lat += 30) {
    C->MoveTo(0, Y(Lat));
    C->LineTo(W, Y(Lat));
  }
  // The equator comes after the grid so that the line at latitude 0 does not cover it.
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
    // The middle meridian of the zone: 3 degrees for zone 31. Half the text width is taken off
    // below to centre the number on it.
    const Integer Middle = X(6.0 * Z - 183);
    for (const Double Lat : {60.0, -30.0})
      C->TextOut(Middle - C->TextWidth(Text) / 2, Y(Lat) + (Z % 2 ? 4 : 16), Text);
  }
  C->Font()->SetColor(clRed);
  C->TextOut(4, Y(0) - 14, "N");
  C->TextOut(4, Y(0) + 3, "S");
  Image1->Invalidate();
}
