#pragma once
// "UTM zone": the zone the map's coordinates belong to (1..60 north of the
// equator, -1..-60 south of it) and whether they are kilometres, over a
// picture of the world's 60 numbered zones. It has no buttons: whoever shows
// it reads the zone and the box however it was closed (its window, Enter or
// Escape).
#include "platform/controls/Forms.h"

class TCheckBox;
class TImage;
class TSpinEdit;

class Tutmfrm : public TForm {
  SURVEY_CLASS(Tutmfrm, TForm)
public:
  explicit Tutmfrm(TComponent* AOwner);

  TImage* Image1 = nullptr;       // the zones of the world
  TSpinEdit* SpinEdit1 = nullptr;  // the zone
  TCheckBox* CheckBox1 = nullptr;  // "km/m units": the map's coordinates are kilometres

  void FormCreate(TObject* Sender);
  // Draws the zones into the picture: the continents' outlines under 60
  // numbered columns of 6 degrees on a grid of 30 degrees, the equator red,
  // the zone shown lit up.
  void DrawZones();
  void SpinEdit1Change(TObject* Sender);
  // Enter and Escape close the dialog.
  void FormKeyPress(TObject* Sender, char16_t& Key);

  static void Publish(TPublisher<Tutmfrm>& P);
};

// Made at start-up and kept.
extern Tutmfrm* utmfrm;

struct TStaticMapService;
// Before a web map is fetched: the service from the settings and the UTM zone
// the user confirms in "UTM zone" (it becomes the current zone). False, with
// the user told why, when no service is set or zone 0 is given; Factor is 1000
// when the map's coordinates are kilometres, else 1.
bool AskStaticMapZone(TStaticMapService& Service, Integer& Zone, Double& Factor);
