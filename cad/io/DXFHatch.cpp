// The DXF hatch handler: the groups of a HATCH form a flat sequence whose
// codes mean different things by what came before (the path type, the
// current edge), so the handler runs as a small state machine over them.
// Boundary paths become lists of 2-D edges of the hatch; the pattern lines
// and the gradient settings go to the model directly. A solid hatch becomes
// a curve polygon, which the picture fills instead of hatching.
//
// No count of the file (paths, edges, knots, control points, dashes) sizes
// anything: lists grow with the values actually read.
#include "cad/io/DXFHandlers.h"
#include "cad/model/core/CADText.h"
#include "cad/model/fills/CADFills.h"

#include <cmath>
#include <numbers>

namespace {

// Builds the hatch while its groups are still being read: TakeGroup edits the boundary, edges and
// pattern lines in the model directly, and ApplyGroups handles what needs the whole object. The
// state between groups is Path (the open boundary, null outside one), its last edge, and the last
// pattern line. A group that fits none of these is dropped without an error.
class TdxfHatch : public TdxfEntity {
public:
  bool AnnouncesOwnModel() const override { return true; }

  void TakeGroup(TdxfReader& Reader) override {
    TdxfEntity::TakeGroup(Reader);
    const Integer Code = Reader.Code();
    Take(Reader, Code);
    LastCode = Code;
  }

  void ApplyGroups(TdxfReader& Reader) override {
    auto* Poly = dynamic_cast<TcdCADCurvePolygon*>(Model);
    // The colour is saved before the base applies the object's groups: a first 421 has already put
    // the gradient's start colour there. It is put back only when a gradient is named.
    const Integer Color = Model ? Model->GetColorCode() : 0;
    TdxfEntity::ApplyGroups(Reader);
    if (!Poly) return;
    if (!Poly->GradientName().empty()) Poly->SetColorCode(Color);
    ApplyLineType(Reader);
    Poly->SetExtrusionDir(Extrusion);
    Poly->SetPatternName(S(2));
    // Bit 1 of group 70 marks a solid fill. The copy must be made before SetModel, which destroys
    // the hatch; from then on the local Poly dangles, so the event below gets Model.
    if ((I(70) & 1) != 0 && dynamic_cast<TcdCADHatch*>(Model)) {
      std::unique_ptr<TcdDXFEntity> Filled = std::make_unique<TcdCADCurvePolygon>();
      Filled->AssignEntity(*Model);
      SetModel(std::move(Filled));  // frees the hatch
    }
    TcdDXFConverter* C = Reader.Converter();
    if (C->OnEntityCreated) C->OnEntityCreated(Model);
  }

private:
  TcdCADHatch* Hatch() const { return dynamic_cast<TcdCADHatch*>(Model); }
  TcdCADCurvePolygon* Poly() const { return dynamic_cast<TcdCADCurvePolygon*>(Model); }

  // Null between paths and in a path that has no edge yet. The casts in Take then all fail, so
  // coordinates there change no edge.
  Tcd2DCurve* CurrentEdge() const {
    if (!Path || Path->Count() == 0) return nullptr;
    return Path->Edges().back().get();
  }

  TCADPatternLine* LastPatternLine() const {
    TcdCADHatch* H = Hatch();
    return H && !H->PatternLines.empty() ? &H->PatternLines.back() : nullptr;
  }

  void EndPath() {
    Path = nullptr;
    SplineFitData = false;
  }

  // A 97 inside an edge path belongs to a spline edge (its fit-point count)
  // while the path still lacks edges of its 93 count, or, for a spline as
  // the last edge, right after the spline's control points, knots or
  // weights. Any other 97 (the source objects) ends the path.
  bool IsSplineFitCount() const {
    // Example with a 93 count of 2, a line and then a spline: the count is reached, so LastCode
    // decides. A 97 right after a 20 announces fit points; a 97 after the tangent's 23 ends the
    // path. Once SplineFitData is set, the next 97 ends the path too, even if the fit count was 0.
    if (!Path || (PathFlags & 2) != 0 || SplineFitData) return false;
    const Tcd2DCurve* Edge = CurrentEdge();
    if (!Edge || Edge->GetEdgeType() != CADEdgeSpline) return false;
    if (Path->Count() < EdgeCount) return true;
    // A spline of fit points only has no control points, knots or weights.
    return LastCode == 10 || LastCode == 20 || LastCode == 40 || LastCode == 42 || LastCode == 94 ||
           LastCode == 73 || LastCode == 74 || LastCode == 95 || LastCode == 96;
  }

  void Take(TdxfReader& Reader, Integer Code) {
    TcdCADCurvePolygon* Pg = Poly();
    if (!Pg) return;
    Tcd2DCurve* Edge = CurrentEdge();
    switch (Code) {
      case 10:
      case 20:
      case 30:
        // Path points reuse slot 0, so the elevation is taken only until the 91 arrives.
        if (!PathCountRead) Pg->Elevation = P(0);
        // After a 98 has closed the path, the seed points use the same codes 10 and 20; with Path
        // null they leave the boundary alone.
        if (Path && Code != 30) LeadingPoint(Edge, Code, Code == 10 ? P(0).x : P(0).y);
        break;
      case 11:
      case 21: {
        const Double V = Reader.FloatValue();
        if (auto* Ln = dynamic_cast<Tcd2DLine*>(Edge)) {
          TCADPoint2D E = Ln->EndPoint();
          (Code == 11 ? E.x : E.y) = V;
          Ln->SetEndPoint(E);
        } else if (auto* El = dynamic_cast<Tcd2DEllipse*>(Edge)) {
          TCADPoint2D M = El->MajorPoint();
          (Code == 11 ? M.x : M.y) = V;
          El->SetMajorPoint(M);
        } else if (auto* Sp = dynamic_cast<Tcd2DSpline*>(Edge); Sp && SplineFitData) {
          if (Code == 11)
            Sp->AddFitPoint({V, 0});
          else if (TCADPoint2D* Last = Sp->LastFitPoint())
            Last->y = V;
        }
        break;
      }
      case 12:
      case 22:
      case 13:
      case 23:
        if (auto* Sp = dynamic_cast<Tcd2DSpline*>(Edge)) {
          TCADPoint2D& T = Code == 12 || Code == 22 ? Sp->StartTangent : Sp->EndTangent;
          (Code == 12 || Code == 13 ? T.x : T.y) = Reader.FloatValue();
        }
        break;
      // The current edge decides the meaning: a radius for an arc, one more knot for a spline.
      case 40:
        if (auto* Arc = dynamic_cast<Tcd2DArc*>(Edge))
          Arc->SetRadius(D(40));
        else if (auto* Sp = dynamic_cast<Tcd2DSpline*>(Edge))
          Sp->AddKnot(static_cast<Single>(D(40)));
        break;
      case 41:
        if (TcdCADHatch* H = Hatch()) H->PatternScale = D(41);
        break;
      case 42:
        if (auto* Pl = dynamic_cast<Tcd2DPolyline*>(Edge))
          Pl->AddBulge(static_cast<Single>(D(42)));
        else if (auto* Sp = dynamic_cast<Tcd2DSpline*>(Edge))
          Sp->AddWeight(D(42));
        break;
      case 43:
      case 44:
        // Codes 43 to 49 and 79 describe the line opened by the latest 53; before any 53 they are
        // ignored.
        if (TCADPatternLine* L = LastPatternLine()) (Code == 43 ? L->BasePoint.x : L->BasePoint.y) = D(Code);
        break;
      case 45:
      case 46:
        if (TCADPatternLine* L = LastPatternLine()) (Code == 45 ? L->Offset.x : L->Offset.y) = D(Code);
        break;
      case 49:
        if (TCADPatternLine* L = LastPatternLine()) {
          // The list is made here as well, so dashes are kept even when no 79 came before them.
          if (!L->Dashes) L->Dashes = std::make_unique<TcdLines>();
          L->Dashes->AddDashLength(static_cast<Single>(D(49)));
        }
        break;
      case 50:
      case 51:
        if (auto* Arc = dynamic_cast<Tcd2DArc*>(Edge)) {
          if (Code == 50)
            Arc->SetStartAngle(D(50));
          else
            Arc->SetEndAngle(D(51));
        }
        break;
      case 52:
        if (TcdCADHatch* H = Hatch()) H->PatternAngle = D(52);
        break;
      case 53:
        if (TcdCADHatch* H = Hatch()) H->AddPatternLine().Angle = D(53);
        break;
      // In a polyline path this group is the bulge flag, not an edge type; NewEdge sorts that out
      // by PathFlags.
      case 72: NewEdge(Reader.IntValue()); break;
      case 73:
        if (auto* Pl = dynamic_cast<Tcd2DPolyline*>(Edge))
          Pl->SetClosed(I(73) == 1);
        else if (auto* Arc = dynamic_cast<Tcd2DArc*>(Edge))
          Arc->SetCounterClockwise(I(73) == 1);
        break;
      case 75:
      case 76:
      case 98: EndPath(); break;
      case 79:
        if (TCADPatternLine* L = LastPatternLine()) {
          L->DashCount = I(79);
          L->Dashed = I(79) > 0 ? 1 : 0;
          if (I(79) > 0 && !L->Dashes) L->Dashes = std::make_unique<TcdLines>();
        }
        break;
      case 91: PathCountRead = true; break;
      case 92:
        // EndPath leaves PathFlags alone; the boundary itself is created with these flags at the
        // first 72.
        PathFlags = Reader.IntValue();
        EndPath();
        break;
      case 93: EdgeCount = Reader.IntValue(); break;
      case 94:
        if (auto* Sp = dynamic_cast<Tcd2DSpline*>(Edge)) Sp->SetDegree(Reader.IntValue());
        break;
      case 97:
        if (IsSplineFitCount())
          SplineFitData = true;
        else
          EndPath();
        break;
      case 421: {
        // The shift moves 0x00RRGGBB up to 0xRRGGBB00, e.g. 0x00FF8000 to 0xFF800000; the unsigned
        // cast keeps a high red byte from overflowing a signed value.
        const Integer C = TrueColorToRGB(static_cast<Cardinal>(Reader.IntValue()) << 8);
        // GradientColor2 doubles as the counter: -1 means no colour read yet, -2 that the first
        // went to the entity's own colour. The second 421 then replaces the -2.
        if (Pg->GradientColor2 == -1) {
          Pg->SetColorCode(C);
          Pg->GradientColor2 = -2;
        } else {
          Pg->GradientColor2 = C;
        }
        break;
      }
      // Must be read before the 470, which stores an empty name when the gradient is off.
      case 450: GradientOff = Reader.IntValue() == 0; break;
      // Radians in the file, degrees in the model: 0.785398 becomes 45.
      case 460: Pg->GradientAngle = Reader.FloatValue() * 180.0 / std::numbers::pi; break;
      case 461: Pg->GradientCentered = std::fabs(Reader.FloatValue()) < 1e-6 ? 1 : 0; break;
      case 470: Pg->SetGradientName(GradientOff ? std::string() : Reader.TextValue()); break;
      default: break;
    }
  }

  // A point arrives as two groups. For (5, 7) the 10 adds or sets (5, 0) and the 20 then fills in
  // y = 7, so the order x before y matters; a 20 with no vertex or control point to complete is
  // dropped.
  void LeadingPoint(Tcd2DCurve* Edge, Integer Code, Double V) {
    if (auto* Pl = dynamic_cast<Tcd2DPolyline*>(Edge)) {
      if (Code == 10)
        Pl->AddVertex({V, 0});
      else if (TCADPoint2D* Last = Pl->LastVertex())
        Last->y = V;
    } else if (auto* Ln = dynamic_cast<Tcd2DLine*>(Edge)) {
      TCADPoint2D S = Code == 10 ? TCADPoint2D{V, 0} : Ln->StartPoint();
      if (Code == 20) S.y = V;
      Ln->SetStartPoint(S);
    } else if (auto* Arc = dynamic_cast<Tcd2DArc*>(Edge)) {
      TCADPoint2D Ct = Code == 10 ? TCADPoint2D{V, 0} : Arc->Center();
      if (Code == 20) Ct.y = V;
      Arc->SetCenter(Ct);
    } else if (auto* Sp = dynamic_cast<Tcd2DSpline*>(Edge)) {
      if (Code == 10)
        Sp->AddControlPoint({V, 0});
      else if (TCADPoint2D* Last = Sp->LastControlPoint())
        Last->y = V;
    }
  }

  void NewEdge(Integer Type) {
    TcdCADCurvePolygon* Pg = Poly();
    // Opened on the first edge, so a 92 without any 72 adds no boundary. Pg is not null here, as
    // Take returns early without a polygon.
    if (!Path) Path = Pg->AddBoundary(static_cast<Byte>(PathFlags));
    std::unique_ptr<Tcd2DCurve> Edge;
    switch (Type) {
      case 0: Edge = std::make_unique<Tcd2DPolyline>(); break;
      case 1:
        if ((PathFlags & 2) != 0)
          Edge = std::make_unique<Tcd2DPolyline>();
        else
          Edge = std::make_unique<Tcd2DLine>();
        break;
      case 2: Edge = std::make_unique<Tcd2DArc>(); break;
      case 3: Edge = std::make_unique<Tcd2DEllipse>(); break;
      case 4: Edge = std::make_unique<Tcd2DSpline>(); break;
      default: return;
    }
    Path->Add(std::move(Edge));
    SplineFitData = false;
  }

  bool PathCountRead = false;  // the elevation point comes before it
  Integer PathFlags = 0;
  Integer EdgeCount = 0;
  Integer LastCode = 0;
  Tcd2DBoundaryList* Path = nullptr;
  bool SplineFitData = false;
  bool GradientOff = false;
};

}  // namespace

std::unique_ptr<TdxfEntity> NewHatchHandler() { return std::make_unique<TdxfHatch>(); }
