// Dimensions: a block reference whose block shows a measurement. A file
// normally carries that block; a dimension without one builds it from its
// definition points and its style once the drawing is read: extension
// lines, the dimension line in two halves, the measured value, and arrows
// placed as references to shared arrow blocks. Where the text does not fit
// between the extension lines the arrows, the text or both go outside.
#include "cad/model/annotations/DXFAnnotations.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADText.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr Double Tolerance = 1e-6;

struct TSegment {
  TCADPoint3D S;
  TCADPoint3D E;
};

TCADPoint3D Plus(const TCADPoint3D& A, const TCADPoint3D& B) { return {A.x + B.x, A.y + B.y, A.z + B.z}; }
TCADPoint3D Minus(const TCADPoint3D& A, const TCADPoint3D& B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
TCADPoint3D Times(const TCADPoint3D& A, Double F) { return {A.x * F, A.y * F, A.z * F}; }
Double Dot2D(const TCADPoint3D& A, const TCADPoint3D& B) { return A.x * B.x + A.y * B.y; }
Double Cross2D(const TCADPoint3D& A, const TCADPoint3D& B) { return A.x * B.y - A.y * B.x; }
Double Distance2D(const TCADPoint3D& A, const TCADPoint3D& B) { return std::hypot(A.x - B.x, A.y - B.y); }
bool Same2D(const TCADPoint3D& A, const TCADPoint3D& B) { return Distance2D(A, B) <= Tolerance; }

// The unit vector of V in the xy plane; (0, 1) for a vector too short to
// have a direction.
TCADPoint3D Unit2D(const TCADPoint3D& V) {
  const Double L = std::hypot(V.x, V.y);
  if (!(L > 1e-10) || !std::isfinite(L)) return {0, 1, 0};
  return {V.x / L, V.y / L, 0};
}

// The foot of P on the line through A along the unit direction U (z of P).
TCADPoint3D Foot(const TCADPoint3D& P, const TCADPoint3D& A, const TCADPoint3D& U) {
  const Double T = Dot2D(Minus(P, A), U);
  return {A.x + T * U.x, A.y + T * U.y, P.z};
}

// Degrees of the direction from A to B, counter-clockwise from +x, 0..360.
Double DirectionAngle(const TCADPoint3D& A, const TCADPoint3D& B) {
  if (Same2D(A, B)) return 0;
  Double D = std::atan2(B.y - A.y, B.x - A.x) * 180 / std::numbers::pi;
  if (D < 0) D += 360;
  return D;
}

bool StrictlyBetween(Double X, Double A, Double B) { return X > std::min(A, B) && X < std::max(A, B); }

// Intersection of the segments A-B and C-D, parameters accepted slightly
// beyond both ends.
bool SegmentsMeet(const TCADPoint3D& A, const TCADPoint3D& B, const TCADPoint3D& C, const TCADPoint3D& D,
                  TCADPoint3D& Point) {
  const TCADPoint3D R = Minus(B, A), S = Minus(D, C);
  const Double Denominator = Cross2D(R, S);
  if (std::fabs(Denominator) < 1e-12) return false;
  const TCADPoint3D Q = Minus(C, A);
  const Double T = Cross2D(Q, S) / Denominator, U = Cross2D(Q, R) / Denominator;
  constexpr Double Low = -1e-6, High = 1.000001;
  if (T < Low || T > High || U < Low || U > High) return false;
  Point = {A.x + T * R.x, A.y + T * R.y, 0};
  return true;
}

// Adds the entities of a block being built: each announced, finished
// through the drawing and appended.
class TBlockFiller {
public:
  TBlockFiller(TcdDXFConverter* Converter, TcdDXFBlock* Block, bool ByBlock)
      : FConverter(Converter), FBlock(Block), FByBlock(ByBlock) {}

  TcdDXFEntity* Add(std::unique_ptr<TcdDXFEntity> Entity) {
    TcdDXFEntity* Raw = Entity.get();
    if (FConverter->OnEntityCreated) FConverter->OnEntityCreated(Raw);
    if (FByBlock) Raw->SetColorCode(CADColorByBlock);
    FConverter->FinishEntityLoading(Raw);
    return FBlock->AppendChildEntity(Entity) ? Raw : nullptr;
  }
  TcdDXFEntity* Line(const TCADPoint3D& From, const TCADPoint3D& To) {
    auto L = std::make_unique<TcdDXFLine>();
    L->SetPoint(From);
    L->SetPoint1(To);
    return Add(std::move(L));
  }
  TcdDXFEntity* Insert(TcdDXFBlock* Block, const TCADPoint3D& At, Double Angle, Double Scale) {
    auto I = std::make_unique<TcdDXFInsert>();
    I->SetBlock(Block);
    I->SetBasePoint(At);
    I->SetScale({Scale, Scale, Scale});
    I->SetInsertRotation(static_cast<Single>(Angle));
    return Add(std::move(I));
  }

private:
  TcdDXFConverter* FConverter;
  TcdDXFBlock* FBlock;
  bool FByBlock;
};

// The block a built dimension places for one of the shared names: ours,
// except that the closed filled arrowhead is the drawing's block of that
// name when the file brings one.
TcdDXFBlock* DimensionPartBlock(TcdDXFConverter* C, const char* Name) {
  if (std::string_view(Name) == CADArrowBlockName)
    if (TcdDXFBlock* Block = C->BlockByName(Name)) return Block;
  return GeneratedSharedBlock(C, Name);
}

// The filled arrowhead of length 1 along +x with its tip at the origin.
std::unique_ptr<TcdDXFEntity> ArrowSolid() {
  auto S = std::make_unique<TcdDXFSolid>();
  S->SetPoint({-1, 1.0 / 6, 0});
  S->SetPoint1({0, 0, 0});
  S->SetPoint2({-1, 1.0 / 6, 0});
  S->SetPoint3({-1, -1.0 / 6, 0});
  return S;
}

// --- The standard arrowheads ------------------------------------------------------------

// The parts the standard arrowheads are drawn with, in their unit block.
void AddPolyline(TBlockFiller& F, std::initializer_list<TCADPoint3D> Points, bool Closed, Single Width = 0,
                 Double Bulge = 0) {
  auto P = std::make_unique<TcdDXFPolyline>();
  for (const TCADPoint3D& Point : Points) P->AddVertex(Point, Width, Width, Bulge);
  P->SetClosed(Closed);
  F.Add(std::move(P));
}
void AddCircle(TBlockFiller& F, Double Radius) {
  auto C = std::make_unique<TcdDXFCircle>();
  C->SetPoint({0, 0, 0});
  C->SetRadius(Radius);
  F.Add(std::move(C));
}
void AddArc(TBlockFiller& F, const TCADPoint3D& Centre, Double Radius, Double Start, Double End) {
  auto A = std::make_unique<TcdDXFArc>();
  A->SetPoint(Centre);
  A->SetRadius(Radius);
  A->SetStartAngle(Start);
  A->SetEndAngle(End);
  F.Add(std::move(A));
}
void AddSolid(TBlockFiller& F, const TCADPoint3D& A, const TCADPoint3D& B, const TCADPoint3D& C,
              const TCADPoint3D& D) {
  auto S = std::make_unique<TcdDXFSolid>();
  S->SetPoint(A);
  S->SetPoint1(B);
  S->SetPoint2(C);
  S->SetPoint3(D);
  F.Add(std::move(S));
}
// A filled disc of the given radius about the origin: a closed wide
// polyline of two half circles.
void AddDisc(TBlockFiller& F, Double Radius) {
  AddPolyline(F, {{-Radius / 2, 0, 0}, {Radius / 2, 0, 0}}, true, static_cast<Single>(Radius), 1);
}
// The V of an open or closed arrowhead whose sides end H off the line.
void AddArrowSides(TBlockFiller& F, Double H, bool Closed) {
  AddPolyline(F, {{-1, H, 0}, {0, 0, 0}, {-1, -H, 0}}, Closed);
}

// A standard arrowhead: its name (the block name without the leading "_"),
// whether the dimension line ends at its tip (ticks, small dots, none) or a
// unit back from it, and its geometry in a block of unit size with the tip
// at the origin, pointing along +x.
struct TStandardArrow {
  const char* Name;
  bool AtTip;
  void (*Draw)(TBlockFiller&);
};

// The side of the default arrowheads; the opening angle of the others.
constexpr Double ArrowSide = 1.0 / 6;
const Double Open30Side = std::sin(15 * std::numbers::pi / 180);
const Double Open90Side = std::sin(45 * std::numbers::pi / 180);

const TStandardArrow StandardArrows[] = {
    {"CLOSEDFILLED", false, [](TBlockFiller& F) { F.Add(ArrowSolid()); }},
    {"CLOSEDBLANK", false, [](TBlockFiller& F) { AddArrowSides(F, ArrowSide, true); }},
    {"CLOSED", false,
     [](TBlockFiller& F) {
       AddArrowSides(F, ArrowSide, true);
       F.Line({0, 0, 0}, {-1, 0, 0});
     }},
    {"OPEN", false,
     [](TBlockFiller& F) {
       AddArrowSides(F, ArrowSide, false);
       F.Line({0, 0, 0}, {-1, 0, 0});
     }},
    {"OPEN30", false,
     [](TBlockFiller& F) {
       AddArrowSides(F, Open30Side, false);
       F.Line({0, 0, 0}, {-1, 0, 0});
     }},
    {"OPEN90", false,
     [](TBlockFiller& F) {
       AddArrowSides(F, Open90Side, false);
       F.Line({0, 0, 0}, {-1, 0, 0});
     }},
    {"DOT", false,
     [](TBlockFiller& F) {
       F.Line({-0.5, 0, 0}, {-1, 0, 0});
       AddDisc(F, 0.5);
     }},
    {"DOTSMALL", true, [](TBlockFiller& F) { AddDisc(F, 0.125); }},
    {"DOTBLANK", false,
     [](TBlockFiller& F) {
       AddCircle(F, 0.5);
       F.Line({-0.5, 0, 0}, {-1, 0, 0});
     }},
    {"SMALL", true, [](TBlockFiller& F) { AddCircle(F, 0.25); }},
    {"ORIGIN", false,
     [](TBlockFiller& F) {
       AddCircle(F, 0.5);
       F.Line({0, 0, 0}, {-1, 0, 0});
     }},
    {"ORIGIN2", false,
     [](TBlockFiller& F) {
       AddCircle(F, 0.5);
       AddCircle(F, 0.25);
       F.Line({-0.5, 0, 0}, {-1, 0, 0});
     }},
    {"NONE", true, [](TBlockFiller&) {}},
    {"OBLIQUE", true, [](TBlockFiller& F) { F.Line({-0.5, -0.5, 0}, {0.5, 0.5, 0}); }},
    {"ARCHTICK", true, [](TBlockFiller& F) { AddPolyline(F, {{-0.5, -0.5, 0}, {0.5, 0.5, 0}}, false, 0.15f); }},
    {"BOXFILLED", false,
     [](TBlockFiller& F) {
       AddSolid(F, {-0.5, -0.5, 0}, {0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0});
       F.Line({-0.5, 0, 0}, {-1, 0, 0});
     }},
    {"BOXBLANK", false,
     [](TBlockFiller& F) {
       AddPolyline(F, {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}, true);
       F.Line({-0.5, 0, 0}, {-1, 0, 0});
     }},
    {"DATUMFILLED", false,
     [](TBlockFiller& F) {
       const Double D = std::tan(std::numbers::pi / 6);
       AddSolid(F, {0, D, 0}, {0, -D, 0}, {-1, 0, 0}, {-1, 0, 0});
     }},
    {"DATUMBLANK", false,
     [](TBlockFiller& F) {
       const Double D = std::tan(std::numbers::pi / 6);
       AddPolyline(F, {{0, D, 0}, {0, -D, 0}, {-1, 0, 0}}, true);
     }},
    {"INTEGRAL", true,
     [](TBlockFiller& F) {
       const Double R = std::sqrt(0.125);
       AddArc(F, {-R, 0, 0}, R, 270, 360);
       AddArc(F, {R, 0, 0}, R, 90, 180);
     }},
};

// The standard arrowhead a block name stands for, with or without its
// leading "_" and in any letter case; nullptr for any other name.
const TStandardArrow* StandardArrowNamed(std::string_view Name) {
  if (!Name.empty() && Name[0] == '_') Name.remove_prefix(1);
  for (const TStandardArrow& A : StandardArrows)
    if (SameText(Name, A.Name)) return &A;
  return nullptr;
}

// The arrowhead of one end of a built dimension: its block, whether the
// dimension line ends a unit back from its tip (the standard open and blank
// heads) and whether an arrow outside the extension lines gets a tail.
struct TArrowHead {
  TcdDXFBlock* Block = nullptr;
  bool Default = true;  // the closed filled arrow
  bool LineToBack = false;
  bool Tail = false;
};

// Makes one of our shared blocks (Fill draws its parts) unless it is there.
template <class TFill>
TcdDXFBlock* EnsureSharedBlock(TcdDXFConverter* C, const std::string& Name, TFill Fill) {
  if (TcdDXFBlock* Made = GeneratedSharedBlock(C, Name)) return Made;
  auto Block = std::make_unique<TcdDXFBlock>();
  Block->SetName(Name);
  Block->SetConverter(C);
  TBlockFiller Filler(C, Block.get(), false);
  Fill(Filler);
  C->FinishEntityLoading(Block.get());
  return AppendSharedBlock(C, std::move(Block), Name);
}

// The arrowhead the style gives the end End of a dimension (1 the first
// extension line's, 2 the second's): DIMBLK1 or DIMBLK2 with DIMSAH, else
// DIMBLK. The drawing's block of that name when it has one, else ours for a
// standard name, else the closed filled arrow.
TArrowHead ArrowHeadOf(TcdDXFConverter* C, const TcdDXFDimensionStyle& St, Integer End) {
  TArrowHead Head;
  Head.Block = DimensionPartBlock(C, CADArrowBlockName);
  const size_t Index = St.SeparateArrows && (End == 1 || End == 2) ? static_cast<size_t>(End) : 0;
  const std::string Name = Trim(St.ArrowBlockHandles[Index] != 0
                                    ? C->BlockRecordNameByHandle(St.ArrowBlockHandles[Index])
                                    : St.ArrowBlockNames[Index]);
  if (Name.empty() || Name == ".") return Head;
  const TStandardArrow* Standard = StandardArrowNamed(Name);
  if (Standard == &StandardArrows[0]) return Head;
  auto Theirs = [C](const std::string& Named) {
    TcdDXFBlock* B = C->BlockByName(Named);
    return B && !B->Generated ? B : nullptr;
  };
  TcdDXFBlock* Block = Theirs(Name);
  if (!Block && Standard) {
    const std::string Underscored = std::string("_") + Standard->Name;
    Block = Theirs(Underscored);
    if (!Block) Block = EnsureSharedBlock(C, Underscored, Standard->Draw);
  }
  if (!Block) return Head;
  Head.Block = Block;
  Head.Default = false;
  Head.LineToBack = Head.Tail = Standard && !Standard->AtTip;
  return Head;
}


// --- The other forms: radius, diameter, angles, arc length, ordinates ---------------

// What a form of its own is built from.
struct TFormInput {
  Integer Form = 0;
  TCADPoint3D DP, D1, D2, D4, D5, T;
  Double A = 0, E = 0, O = 0, G = 0, H = 0;
  std::string Override;
  bool AlongX = false;  // an ordinate measuring x
  const TcdDXFDimensionStyle* Style = nullptr;
  Double Measurement = 0;  // the file's value, 0 when not given
};

// Whether a measured angle (degrees) is the sweep Degrees.
bool AngleAgrees(Double Measured, Double Degrees) { return std::fabs(Measured - Degrees) <= 1e-3; }

Double AngleOf(const TCADPoint3D& V) { return std::atan2(V.y, V.x) * 180 / std::numbers::pi; }

// Degrees in [0, 360).
Double Normal360(Double D) {
  if (!std::isfinite(D)) return 0;
  D = std::fmod(D, 360.0);
  if (D < 0) D += 360;
  return D >= 360 ? 0 : D;
}

TCADPoint3D Polar(const TCADPoint3D& C, Double R, Double Degrees) {
  const Double Rad = Degrees * std::numbers::pi / 180;
  return {C.x + R * std::cos(Rad), C.y + R * std::sin(Rad), 0};
}

// The intersection of the lines A + s U and B + t V; false for parallel ones.
bool LinesMeet(const TCADPoint3D& A, const TCADPoint3D& U, const TCADPoint3D& B, const TCADPoint3D& V,
               TCADPoint3D& At) {
  const Double D = Cross2D(U, V);
  if (std::fabs(D) < 1e-12) return false;
  const Double S = Cross2D(Minus(B, A), V) / D;
  At = {A.x + S * U.x, A.y + S * U.y, 0};
  return std::isfinite(At.x) && std::isfinite(At.y);
}

// The shown text: the override, "<>" standing for the value.
std::string ShownValue(const std::string& Override, const std::string& Value) {
  if (Override.empty()) return Value;
  std::string Shown = Override;
  if (const size_t At = Shown.find("<>"); At != std::string::npos) Shown.replace(At, 2, Value);
  return Shown;
}

// The value of a radius ("R") or diameter ("%%c") with its prefix, unless
// the style's suffix brought it already ("R<> mm").
std::string WithFormPrefix(const std::string& Prefix, const std::string& Value) {
  auto Starts = [&Value](const std::string& With) {
    return Value.size() >= With.size() && SameText(Value.substr(0, With.size()), With);
  };
  if (Prefix == "R" ? Value.starts_with(Prefix) : Starts(Prefix) || Starts("\\U+2205")) return Value;
  return Prefix + Value;
}

// Builds the block of a radius (4), diameter (3), angular (2: two lines,
// 5: three points), arc-length (8) or ordinate (6) dimension.
void BuildOwnForm(TcdDXFConverter* C, TBlockFiller& Fill, const TFormInput& In) {
  const Double A = In.A, E = In.E, O = In.O, H = In.H;
  auto Point = [&](const TCADPoint3D& P) {
    const Integer Mode = C->PDMode();
    TScopeGuard Restore([C, Mode] { C->SetPDMode(Mode); });
    C->SetPDMode(0);
    auto Pt = std::make_unique<TcdDXFPoint>();
    Pt->SetBasePoint(P);
    Fill.Add(std::move(Pt));
  };
  const TcdDXFDimensionStyle& St = *In.Style;
  const bool Ticks = St.TickSize > 0;
  TcdDXFBlock* Tick = Ticks ? DimensionPartBlock(C, CADObliqueBlockName) : nullptr;
  // An arrowhead (the style's for the end End) with its tip at P pointing
  // along the direction Degrees, or a tick across the line there.
  auto ArrowAt = [&](const TCADPoint3D& P, Double Degrees, Integer End) {
    if (Ticks) {
      if (Tick) Fill.Insert(Tick, P, Normal360(Degrees), 2 * St.TickSize);
    } else if (A > 0) {
      if (TcdDXFBlock* Arrow = ArrowHeadOf(C, St, End).Block) Fill.Insert(Arrow, P, Normal360(Degrees), A);
    }
  };
  const bool Measured = std::isfinite(In.Measurement) && In.Measurement != 0;
  // The text centred on the text point; its width.
  auto TextAt = [&](const std::string& Shown, const TCADPoint3D& Centre) {
    auto Text = std::make_unique<TcdDXFText>();
    TcdDXFText* Tx = Text.get();
    Tx->SetTextString(Shown);
    Tx->SetHeight(H);
    Tx->SetBasePoint({0, 0, 0});
    Tx->SetPoint1({0, 0, 0});
    if (C->OnEntityCreated) C->OnEntityCreated(Tx);
    Tx->SetColorCode(CADColorByBlock);
    C->FinishEntityLoading(Tx);
    TCADBox3D Box;
    Tx->GetEntityBox(Box);
    const Double W = IsEmptyBox(Box) ? 0 : Box.x2 - Box.x1;
    const Double Left = IsEmptyBox(Box) ? 0 : Box.x1;
    Tx->SetBasePoint({Centre.x - W / 2 - Left, Centre.y - H / 2, 0});
    Fill.Add(std::move(Text));
    return W;
  };
  // An extension line along the ray from the vertex V in the direction U
  // (a unit vector) for a feature spanning Near..Far from V, reaching the
  // dimension arc of radius R: from the feature (a gap O away) to E past
  // the arc; none when the arc meets the feature.
  auto Extension = [&](const TCADPoint3D& V, const TCADPoint3D& U, Double Near, Double Far, Double R) {
    if (R > Far + Tolerance)
      Fill.Line(Plus(V, Times(U, Far + O)), Plus(V, Times(U, R + E)));
    else if (R < Near - Tolerance)
      Fill.Line(Plus(V, Times(U, Near - O)), Plus(V, Times(U, std::max(0.0, R - E))));
  };
  // The dimension arc about V of radius R from Start sweeping Sweep degrees
  // counter-clockwise, with arrowheads at both ends pointing out of it.
  auto DimensionArc = [&](const TCADPoint3D& V, Double R, Double Start, Double Sweep) {
    auto Arc = std::make_unique<TcdDXFArc>();
    Arc->SetPoint(V);
    Arc->SetRadius(R);
    Arc->SetStartAngle(Normal360(Start));
    Arc->SetEndAngle(Normal360(Start + Sweep));
    Fill.Add(std::move(Arc));
    ArrowAt(Polar(V, R, Start), Start - 90, 1);
    ArrowAt(Polar(V, R, Start + Sweep), Start + Sweep + 90, 2);
  };

  switch (In.Form) {
    case 3:
    case 4: {
      // Radius: centre DP, the point on the curve D4. Diameter: the two
      // points on the curve DP and D4 about their middle.
      const bool Radius = In.Form == 4;
      const TCADPoint3D P = In.D4;
      const TCADPoint3D Centre = Radius ? In.DP : TCADPoint3D{(In.DP.x + P.x) / 2, (In.DP.y + P.y) / 2, 0};
      const Double R = Distance2D(Centre, P);
      if (!(R > Tolerance) || !std::isfinite(R)) return;
      Point(In.DP);
      Point(P);
      if (!Radius) Point(Centre);
      const Double Value = Measured ? std::fabs(In.Measurement) : Radius ? R : 2 * R;
      const std::string Length = DimensionLengthText(St, Value, C);
      const Double W = TextAt(ShownValue(In.Override, WithFormPrefix(Radius ? "R" : "%%c", Length)), In.T);
      // The line from the centre (through it for a diameter) to the curve,
      // arrowheads on the curve pointing out. With the text outside the
      // circle the line inside is drawn only when the style asks for it; a
      // line from the curve runs to the text then.
      const bool TextOutside = Distance2D(Centre, In.T) > R + Tolerance;
      const Double Out = AngleOf(Minus(P, Centre));
      if (!TextOutside || St.LineInside) Fill.Line(Radius ? Centre : In.DP, P);
      if (TextOutside) {
        const TCADPoint3D& Near = Radius || Distance2D(P, In.T) <= Distance2D(In.DP, In.T) ? P : In.DP;
        const TCADPoint3D U = Unit2D(Minus(Near, Centre));
        const TCADPoint3D End = Minus(TCADPoint3D{In.T.x, In.T.y, 0}, Times(U, W / 2));
        if (Dot2D(Minus(End, Near), U) > Tolerance) Fill.Line(Near, End);
      }
      ArrowAt(P, Out, 1);
      if (!Radius) ArrowAt(In.DP, Out + 180, 2);
      return;
    }
    case 2:
    case 5:
    case 8: {
      // The vertex and the two directions of the angle, with the extent of
      // the feature along each; the arc through the location point.
      TCADPoint3D V, U1, U2, Location;
      Double Near1, Far1, Near2, Far2;
      if (In.Form == 2) {
        // Two lines D1-D2 and D4-DP; the arc through D5.
        const TCADPoint3D L1 = Unit2D(Minus(In.D2, In.D1)), L2 = Unit2D(Minus(In.DP, In.D4));
        if (Same2D(In.D1, In.D2) || Same2D(In.D4, In.DP) || !LinesMeet(In.D1, L1, In.D4, L2, V)) return;
        Location = In.D5;
        // The half-lines whose angle holds the location point.
        const TCADPoint3D W = Minus(Location, V);
        U1 = Cross2D(L2, W) * Cross2D(L2, L1) >= 0 ? L1 : Times(L1, -1);
        U2 = Cross2D(L1, W) * Cross2D(L1, L2) >= 0 ? L2 : Times(L2, -1);
        auto Span = [&V](const TCADPoint3D& P, const TCADPoint3D& Q, const TCADPoint3D& U, Double& Near, Double& Far) {
          const Double S = Dot2D(Minus(P, V), U), T = Dot2D(Minus(Q, V), U);
          Near = std::min(S, T);
          Far = std::max(S, T);
        };
        Span(In.D1, In.D2, U1, Near1, Far1);
        Span(In.D4, In.DP, U2, Near2, Far2);
      } else {
        // The vertex D4, the points D1 and D2; the arc through DP.
        V = In.D4;
        Location = In.DP;
        if (Same2D(In.D1, V) || Same2D(In.D2, V)) return;
        U1 = Unit2D(Minus(In.D1, V));
        U2 = Unit2D(Minus(In.D2, V));
        Near1 = Far1 = Distance2D(In.D1, V);
        Near2 = Far2 = Distance2D(In.D2, V);
      }
      const Double R = Distance2D(Location, V);
      if (!(R > Tolerance) || !std::isfinite(R)) return;
      Double Start = Normal360(AngleOf(U1)), Sweep = Normal360(AngleOf(U2) - Start);
      // The sweep that holds the location point (the other side otherwise).
      const Double At = Normal360(AngleOf(Minus(Location, V)) - Start);
      if (At > Sweep + 1e-9) {
        Start = Normal360(Start + Sweep);
        Sweep = 360 - Sweep;
      }
      // A three-point angle may lie on either side of its vertex: the side
      // the file measured wins over the one the location point picks.
      const Double MeasuredDegrees = In.Measurement * 180 / std::numbers::pi;
      if (In.Form == 5 && Measured && !AngleAgrees(MeasuredDegrees, Sweep) &&
          AngleAgrees(MeasuredDegrees, 360 - Sweep)) {
        Start = Normal360(Start + Sweep);
        Sweep = 360 - Sweep;
      }
      if (In.Form == 2) {
        Point(In.D1);
        Point(In.D2);
        Point(In.D4);
        Point(In.DP);
        Point(In.D5);
      } else {
        Point(In.D1);
        Point(In.D2);
        Point(In.D4);
        Point(In.DP);
      }
      Extension(V, U1, Near1, Far1, R);
      Extension(V, U2, Near2, Far2, R);
      DimensionArc(V, R, Start, Sweep);
      std::string Value;
      if (In.Form == 8)
        Value = DimensionLengthText(
            St, Measured ? std::fabs(In.Measurement) : Distance2D(In.D1, V) * Sweep * std::numbers::pi / 180, C);
      else
        Value = DimensionAngleText(St, Measured ? std::fabs(MeasuredDegrees) : Sweep, C);
      TextAt(ShownValue(In.Override, Value), In.T);
      return;
    }
    case 6: {
      // Ordinate: origin DP, feature D1, leader end D2. Along x the leader
      // runs in y from the feature, with a jog to the end's x; along y the
      // other way round. The text stands at its point beyond the end.
      const TCADPoint3D F = In.D1, L = In.D2;
      if (Same2D(F, L)) return;
      Point(In.DP);
      Point(F);
      Point(L);
      const bool X = In.AlongX;
      const Double Run = X ? L.y - F.y : L.x - F.x;  // along the leader
      const Double Cross = X ? L.x - F.x : L.y - F.y;
      const Double S = Run >= 0 ? 1 : -1;
      auto At = [&](Double AlongRun, Double Across) {
        return X ? TCADPoint3D{F.x + Across, F.y + AlongRun, 0} : TCADPoint3D{F.x + AlongRun, F.y + Across, 0};
      };
      const Double Start = S * std::min(O, std::fabs(Run));
      const Double Value = Measured ? std::fabs(In.Measurement) : std::fabs(X ? F.x - In.DP.x : F.y - In.DP.y);
      const std::string Shown = ShownValue(In.Override, DimensionLengthText(St, Value, C));
      if (std::fabs(Cross) <= Tolerance) {
        Fill.Line(At(Start, 0), L);
      } else {
        // The jog in the last four arrow lengths (less when short).
        const Double Jog = std::min(4 * A, std::fabs(Run) / 2);
        const TCADPoint3D K1 = At(Run - S * Jog, 0), K2 = At(Run - S * Jog / 2, Cross);
        Fill.Line(At(Start, 0), K1);
        Fill.Line(K1, K2);
        Fill.Line(K2, L);
      }
      TextAt(Shown, In.T);
      return;
    }
    default: return;
  }
}
}  // namespace

std::string FormatDimensionValue(Double Value) {
  static const TFormatSettings Neutral;
  if (!std::isfinite(Value)) return FloatToStrF(Value, ffFixed, 7, 4, Neutral);
  // At most 7 significant digits, then 4 decimals: 12345.678 is 12345.6800.
  Double Rounded = Value;
  if (Value != 0 && std::fabs(Value) < 1e7) {
    const Integer Integers = static_cast<Integer>(std::floor(std::log10(std::fabs(Value)))) + 1;
    const Integer Decimals = std::clamp<Integer>(7 - Integers, 0, 4);
    if (Decimals < 4) {
      const Double Scale = std::pow(10.0, Decimals);
      Rounded = std::round(Value * Scale) / Scale;
    }
  }
  return FloatToStrF(Rounded, ffFixed, 7, 4, Neutral);
}

std::string FormatDimensionNumber(Double Value, Integer Decimals, Integer ZeroSuppression) {
  if (!std::isfinite(Value) || std::fabs(Value) >= 1e15) return FormatDimensionValue(Value);
  Decimals = std::clamp<Integer>(Decimals, 0, 8);
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, Decimals);
  std::string Text(Buffer, Result.ptr);
  // A value that rounds to zero has no sign.
  if (!Text.empty() && Text[0] == '-' && Text.find_first_not_of("-0.") == std::string::npos) Text.erase(0, 1);
  const bool Leading = (ZeroSuppression & 4) != 0, Trailing = (ZeroSuppression & 8) != 0;
  if (!Leading && !Trailing) return Text;
  if (Text.find_first_not_of("0.") == std::string::npos) return "0";
  const std::string Sign = Text[0] == '-' ? "-" : "";
  std::string Digits = Text.substr(Sign.size());
  if (Trailing && Digits.find('.') != std::string::npos) {
    Digits.erase(Digits.find_last_not_of('0') + 1);
    if (Digits.back() == '.') Digits.pop_back();
  }
  if (Leading && Digits.size() > 1 && Digits[0] == '0' && Digits[1] == '.') Digits.erase(0, 1);
  return Sign + Digits;
}

namespace {

// An angle as degrees, minutes and seconds ("39%%d48'20\""): the decimals
// say how far (0 degrees only, 1 and 2 minutes, 3 and 4 seconds, above 4
// seconds with decimals - 4 decimals, the zero suppression applying to
// them). Rounded to the last part shown before it is split, so that no
// part reads 60.
std::string DegreesMinutesSeconds(Double Degrees, Integer Decimals, Integer Zeros) {
  Decimals = std::clamp<Integer>(Decimals, 0, 8);
  if (!std::isfinite(Degrees) || std::fabs(Degrees) >= 1e9) return FormatDimensionValue(Degrees) + "%%d";
  const Integer Fraction = Decimals > 4 ? Decimals - 4 : 0;
  long long Scale = 1;
  for (Integer K = 0; K < Fraction; ++K) Scale *= 10;
  // The count of the last part shown: degrees, minutes or fractions of a second.
  const Double PerDegree = Decimals == 0 ? 1 : Decimals <= 2 ? 60 : 3600.0 * static_cast<Double>(Scale);
  const long long Count = std::llround(std::fabs(Degrees) * PerDegree);
  const std::string Sign = Degrees < 0 && Count != 0 ? "-" : "";
  if (Decimals == 0) return Sign + std::to_string(Count) + "%%d";
  if (Decimals <= 2) return Sign + std::to_string(Count / 60) + "%%d" + std::to_string(Count % 60) + "'";
  const long long Seconds = Count / Scale, Part = Count % Scale;
  std::string Text = Sign + std::to_string(Seconds / 3600) + "%%d" + std::to_string(Seconds / 60 % 60) + "'";
  std::string Whole = std::to_string(Seconds % 60), Digits;
  if (Fraction > 0) {
    Digits = std::to_string(Part);
    Digits.insert(0, static_cast<size_t>(Fraction) - Digits.size(), '0');
    if (Zeros & 8) Digits.erase(Digits.find_last_not_of('0') + 1);
    if ((Zeros & 4) && Whole == "0" && !Digits.empty()) Whole.clear();
  }
  return Text + Whole + (Digits.empty() ? "" : "." + Digits) + "\"";
}

// The decimal separator as a drawing text. A byte past ASCII is a
// character of the drawing's code page, decoded as the drawing's texts are
// and written as its escape, so that the value holds no byte of a page;
// where the page has no printable character there (an undefined byte, a
// control character) the point stays.
std::string SeparatorText(Byte Separator, const TcdDXFConverter* Drawing) {
  if (Separator < 0x80) return std::string(1, static_cast<char>(Separator));
  const std::string Byte1(1, static_cast<char>(Separator));
  const Integer Page = Drawing ? Drawing->CodePage() : 0;
  WideString Wide;
  if (Drawing && Page != 0) Wide = Drawing->SingleByteToWide(Page, Byte1);
  if (Wide.empty()) Wide = CodePageToWide(Byte1, Page);
  if (Wide.size() != 1) return ".";
  const char16_t Char = Wide[0];
  if (Char < 0xA0 || Char == 0xFFFD || (Char >= 0xD800 && Char <= 0xDFFF)) return ".";
  static const char Digits[] = "0123456789ABCDEF";
  std::string Escape = "\\U+";
  for (int Shift = 12; Shift >= 0; Shift -= 4) Escape += Digits[(Char >> Shift) & 15];
  return Escape;
}

// A number written with the style's decimal separator in place of the point.
std::string WithSeparator(const std::string& Number, Byte Separator, const TcdDXFConverter* Drawing) {
  if (Separator == '.') return Number;
  const std::string Text = SeparatorText(Separator, Drawing);
  std::string Out;
  Out.reserve(Number.size() + Text.size());
  for (const char C : Number) {
    if (C == '.')
      Out += Text;
    else
      Out += C;
  }
  return Out;
}

// The style's suffix around a number: "<>" stands for it, else appended.
std::string WithSuffix(const std::string& Number, const std::string& Suffix) {
  if (Suffix.empty()) return Number;
  std::string Text = Suffix;
  if (const size_t At = Text.find("<>"); At != std::string::npos) return Text.replace(At, 2, Number);
  return Number + Suffix;
}

}  // namespace

std::string DimensionLengthText(const TcdDXFDimensionStyle& Style, Double Length,
                                const TcdDXFConverter* Drawing) {
  // A negative factor is the paper-space form of the same one; none is 1.
  Double Factor = std::fabs(Style.LinearFactor);
  if (!(Factor > 0) || !std::isfinite(Factor)) Factor = 1;
  return WithSuffix(WithSeparator(FormatDimensionNumber(Length * Factor, Style.Decimals, Style.ZeroSuppression),
                                  Style.DecimalSeparator, Drawing),
                    Style.Suffix);
}

std::string DimensionAngleText(const TcdDXFDimensionStyle& Style, Double Degrees, const TcdDXFConverter* Drawing) {
  // The angle's zero suppression: 1 leading, 2 trailing (DIMZIN's 4 and 8).
  const Integer Zeros = (Style.AngleZeroSuppression & 3) << 2;
  const Integer Decimals = Style.AngleDecimals < 0 ? Style.Decimals : Style.AngleDecimals;
  std::string Number;
  switch (Style.AngleUnits) {
    case 1: Number = DegreesMinutesSeconds(Degrees, Decimals, Zeros); break;
    case 2: Number = FormatDimensionNumber(Degrees * 200 / 180, Decimals, Zeros) + "g"; break;
    case 3: Number = FormatDimensionNumber(Degrees * std::numbers::pi / 180, Decimals, Zeros) + "r"; break;
    // Degrees, also for the units the builder does not write (surveyor's).
    default: Number = FormatDimensionNumber(Degrees, Decimals, Zeros) + "%%d"; break;
  }
  return WithSuffix(WithSeparator(Number, Style.DecimalSeparator, Drawing), Style.Suffix);
}

TcdDXFBlock* GeneratedSharedBlock(TcdDXFConverter* Converter, const std::string& Name) {
  if (!Converter) return nullptr;
  const auto It = Converter->GeneratedBlockNames.find(Name);
  if (It == Converter->GeneratedBlockNames.end()) return nullptr;
  // The name is checked again: a drawing loaded since may hold a block of
  // its own under it.
  TcdDXFBlock* Block = Converter->BlockByName(It->second);
  return Block && Block->Generated ? Block : nullptr;
}

TcdDXFBlock* AppendSharedBlock(TcdDXFConverter* Converter, std::unique_ptr<TcdDXFBlock> Block,
                               const std::string& Name) {
  TcdDXFSection* Blocks = Converter ? Converter->Blocks() : nullptr;
  if (!Blocks || !Block) return nullptr;
  std::string Free = Name;
  for (Integer N = 1; Blocks->FindByName(Free) && N < 0x7FFFFFFF; ++N) Free = Name + "~" + IntToStr(N);
  Block->SetName(Free);
  Block->Generated = true;
  TcdDXFBlock* Result = Block.get();
  std::unique_ptr<TcdDXFEntity> Entity = std::move(Block);
  if (!Blocks->AppendChildEntity(Entity)) return nullptr;
  Converter->GeneratedBlockNames[Name] = Free;
  return Result;
}

void EnsureDimensionArrowBlocks(TcdDXFConverter* Converter) {
  if (!Converter || !Converter->Blocks()) return;
  auto Make = [Converter](const char* Name, auto Fill) {
    if (DimensionPartBlock(Converter, Name)) return;
    EnsureSharedBlock(Converter, Name, Fill);
  };
  Make(CADArrowBlockName, [](TBlockFiller& F) { F.Add(ArrowSolid()); });
  Make(CADArrowTailBlockName, [](TBlockFiller& F) {
    F.Add(ArrowSolid());
    F.Line({-1, 0, 0}, {-2, 0, 0});
  });
  Make(CADTickBlockName, [](TBlockFiller& F) { F.Line({0, -1.0 / 3, 0}, {0, -1, 0}); });
  Make(CADObliqueBlockName, [](TBlockFiller& F) { F.Line({-0.5, -0.5, 0}, {0.5, 0.5, 0}); });
}

// --- TcdDXFDimension ----------------------------------------------------------------

TcdDXFDimension::TcdDXFDimension() = default;

TcdDXFDimension::~TcdDXFDimension() = default;

void TcdDXFDimension::SetStyle(TcdDXFDimensionStyle* Value) {
  FStyle = Value;
  FOwnStyle.reset();
}

TcdDXFDimensionStyle* TcdDXFDimension::EnsureOwnStyle() {
  if (!FOwnStyle) {
    FOwnStyle = std::make_unique<TcdDXFDimensionStyle>();
    if (FStyle) FOwnStyle->AssignEntity(*FStyle);
  }
  return FOwnStyle.get();
}

void TcdDXFDimension::SetArrowSize(Double Value) { EnsureOwnStyle()->ArrowSize = std::fabs(Value); }

void TcdDXFDimension::SetDimTextHeight(Double Value) { EnsureOwnStyle()->TextHeight = std::fabs(Value); }

void TcdDXFDimension::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFInsert::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFDimension*>(&Source);
  if (!S || S == this) return;
  SetStyle(S->FStyle);
  Flags = S->Flags;
  FDefPoint = S->FDefPoint;
  FLinDefPoint1 = S->FLinDefPoint1;
  FLinDefPoint2 = S->FLinDefPoint2;
  DefPoint4 = S->DefPoint4;
  DefPoint5 = S->DefPoint5;
  TextPosition = S->TextPosition;
  FTextOverride = S->FTextOverride;
  Measurement = S->Measurement;
  EnsureOwnStyle();
  if (S->FOwnStyle)
    FOwnStyle->AssignEntity(*S->FOwnStyle);
  else if (S->FStyle)
    FOwnStyle->AssignEntity(*S->FStyle);
  // The source's generated block stays the source's: the copy builds its
  // own when it is finished.
  FGeneratedBlock = nullptr;
  FGeneratedId = 0;
}

void TcdDXFDimension::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  TcdDXFConverter* C = FConverter;
  if (!FStyle && C) FStyle = C->DimStyleByName("STANDARD");
  // Nothing is built while a reader works: the block may still come.
  if (C && !C->Reading() && !FBuilding) {
    if (!FBlock && !FPendingName.empty()) SetBlock(LookupBlock(C, FPendingName));
    if (!FBlock || FBlock->GeneratedId != 0) {
      FBuilding = true;
      TScopeGuard Done([this] { FBuilding = false; });
      BuildBlock(C);
    }
  }
  TcdDXFInsert::FinishLoading(Converter);
}

void TcdDXFDimension::BuildBlock(TcdDXFConverter* C) {
  if (!C->Blocks()) return;
  const TcdDXFDimensionStyle* St = EnsureOwnStyle();
  // Ticks take the room of an arrow twice their size.
  const bool Ticks = St->TickSize > 0;
  const Double A = Ticks ? 2 * St->TickSize : St->ArrowSize, E = St->ExtLineExtension, O = St->ExtLineOffset,
               G = St->TextGap, H = St->TextHeight;
  const TCADPoint3D T = TextPosition, D1 = FLinDefPoint1, D2 = FLinDefPoint2;
  TCADPoint3D DP = FDefPoint;
  // Another dimension's block (a copy's source, or one found by its name)
  // is left to that dimension: this one builds its own.
  if (FBlock && FBlock->GeneratedId != 0 && FBlock->GeneratedId != FGeneratedId) SetBlock(nullptr);
  const Integer Form = DimensionForm(Flags);
  const bool OwnForm = Form != 0 && Form != 1;
  // The dimension line's point on the second extension line, whichever
  // point of the line the drawing stored.
  if (!OwnForm && LineAngleKnown && !Same2D(D1, D2) && !Same2D(DP, D2)) {
    TCADPoint3D Along;
    if (Form == 1) {
      Along = Unit2D(Minus(D2, D1));
    } else {
      const Double Rad = LineAngle * std::numbers::pi / 180;
      Along = {std::cos(Rad), std::sin(Rad), 0};
    }
    const TCADPoint3D Across{-Along.y, Along.x, 0};
    const TCADPoint3D OnSecond = Plus(D2, Times(Across, Dot2D(Minus(DP, D2), Across)));
    if (std::isfinite(OnSecond.x) && std::isfinite(OnSecond.y)) DP = {OnSecond.x, OnSecond.y, DP.z};
  }
  if (!OwnForm && Same2D(T, DP)) return;
  const bool AtPoint = (Flags & TextAtPointFlag) != 0;
  const Integer Kind = Flags & (TextAtPointFlag | 7);

  // The block: the generated one emptied, or a new one under a free name.
  TcdDXFBlock* Block = nullptr;
  if (FBlock) {
    // Never a block that is being finished or drawn, nor one holding this
    // dimension (a block referring to itself).
    if (FBlock->Finishing() || FBlock->Visiting()) return;
    for (const auto& Child : FBlock->Children())
      if (Child.get() == this) return;
    Block = FBlock;
    Block->ClearChildren();
    Block->SetFinished(false);
  } else {
    std::string Name = FPendingName;
    while (Name.empty() || C->Blocks()->FindByName(Name)) {
      Name = CADGeneratedDimensionPrefix + IntToStr(C->GeneratedBlockCounter);
      if (C->GeneratedBlockCounter < 0x7FFFFFFF) ++C->GeneratedBlockCounter;
      if (!C->Blocks()->FindByName(Name)) break;
      Name.clear();
    }
    auto New = std::make_unique<TcdDXFBlock>();
    New->SetName(Name);
    New->SetConverter(C);
    static std::atomic<Integer> LastId{0};
    FGeneratedId = ++LastId;
    if (FGeneratedId <= 0) FGeneratedId = LastId = 1;
    New->GeneratedId = FGeneratedId;
    New->Generated = true;
    Block = New.get();
    std::unique_ptr<TcdDXFEntity> Entity = std::move(New);
    if (!C->Blocks()->AppendChildEntity(Entity)) return;
  }
  SetBlock(Block);
  FGeneratedBlock = Block;
  FPendingName.clear();

  EnsureDimensionArrowBlocks(C);
  TcdDXFBlock* ArrowBlock = DimensionPartBlock(C, CADArrowBlockName);
  Block->SetBasePoint({0, 0, 0});
  TBlockFiller Fill(C, Block, true);

  if (OwnForm) {
    TFormInput In;
    In.Form = Form;
    In.DP = DP;
    In.D1 = D1;
    In.D2 = D2;
    In.D4 = DefPoint4;
    In.D5 = DefPoint5;
    In.T = T;
    In.A = A;
    In.E = E;
    In.O = O;
    In.G = G;
    In.H = H;
    In.Override = FTextOverride;
    In.AlongX = (Flags & OrdinateXFlag) != 0;
    In.Style = St;
    In.Measurement = Measurement;
    BuildOwnForm(C, Fill, In);
    C->FinishEntityLoading(Block);
    TcdDXFInsert::SetBasePoint({0, 0, 0});
    return;
  }

  // The definition points, without a display shape.
  {
    const Integer Mode = C->PDMode();
    TScopeGuard Restore([C, Mode] { C->SetPDMode(Mode); });
    C->SetPDMode(0);
    for (const TCADPoint3D& P : {D2, D1}) {
      auto Point = std::make_unique<TcdDXFPoint>();
      Point->SetBasePoint(P);
      Fill.Add(std::move(Point));
    }
  }

  // Extension lines L0, L1 and the two halves L2, L3 of the dimension line,
  // whose starts are the arrow tips.
  TSegment L[4];
  Double Value = Distance2D(D1, D2);
  // The measured value (or the override, "<>" standing for the value), made
  // at the origin first: its box gives the width.
  std::unique_ptr<TcdDXFText> Text;
  TcdDXFText* Tx = nullptr;
  Double W = 0, BoxLeft = 0;
  // The value the file measured wins over the one of the construction.
  const bool Measured = std::isfinite(Measurement) && Measurement != 0;
  auto MakeText = [&]() {
    const std::string Shown =
        ShownValue(FTextOverride, DimensionLengthText(*St, Measured ? std::fabs(Measurement) : Value, C));
    Text = std::make_unique<TcdDXFText>();
    Tx = Text.get();
    if (C->OnEntityCreated) C->OnEntityCreated(Tx);
    Tx->SetTextString(Shown);
    Tx->SetColorCode(CADColorByBlock);
    Tx->SetHeight(H);
    Tx->SetBasePoint({0, 0, 0});
    Tx->SetPoint1({0, 0, 0});
    C->FinishEntityLoading(Tx);
    TCADBox3D Local;
    Tx->GetEntityBox(Local);
    W = IsEmptyBox(Local) ? 0 : Local.x2 - Local.x1;
    BoxLeft = IsEmptyBox(Local) ? 0 : Local.x1;
    return W;
  };
  auto MoveAlong = [&](TSegment& S) {
    // Start by the offset, end by the extension, along the direction of L1
    // (y by its rise, x towards each line's own end).
    const TCADPoint3D Rise = Minus(L[1].E, L[1].S);
    TCADPoint3D U = Unit2D(Rise);
    U.x = std::fabs(U.x) * (S.E.x >= S.S.x ? 1 : -1);
    U.y = std::fabs(U.y) * (Rise.y >= 0 ? 1 : -1);
    if (Same2D(L[1].S, L[1].E)) U = {0, 1, 0};
    S.S = Plus(S.S, Times(U, O));
    S.E = Plus(S.E, Times(U, E));
  };
  if (!Same2D(DP, D2)) {
    const TCADPoint3D U = Unit2D(Minus(DP, D2));
    L[0] = {D2, DP};
    L[1] = {D1, Foot(DP, D1, U)};
    if (AtPoint) {
      const Double Rise = DP.y - D2.y;
      if (Rise > 0 || (Rise < 0 && T.x < DP.x)) {
        L[0].E = Foot(L[0].E, T, {-U.y, U.x, 0});
        L[1].E = Foot(L[1].E, T, {-U.y, U.x, 0});
      }
    }
    // The dimension line runs through the definition point; each extension
    // line starts the offset off its measured point and ends the extension
    // beyond the dimension line, along its own direction (the first may
    // come to the line from the other side).
    L[2].S = L[0].E;
    L[3].S = L[1].E;
    for (TSegment* S : {&L[0], &L[1]}) {
      const TCADPoint3D Along = Same2D(S->S, S->E) ? U : Unit2D(Minus(S->E, S->S));
      S->S = Plus(S->S, Times(Along, O));
      S->E = Plus(S->E, Times(Along, E));
    }
    // The measured length is the dimension line's: the distance along it.
    Value = Distance2D(L[2].S, L[3].S);
  } else if (Kind == 129) {
    // Aligned, text at the text point, the dimension line through it.
    const TCADPoint3D V = Unit2D(Minus(D2, D1));
    const TCADPoint3D F0 = Foot(D2, T, V), F1 = Foot(D1, T, V);
    L[0] = {D2, F0};
    L[1] = {D1, F1};
    const Double MinX = std::min(F0.x, F1.x) - Tolerance, MaxX = std::max(F0.x, F1.x) + Tolerance;
    const Double MinY = std::min(F0.y, F1.y) - Tolerance, MaxY = std::max(F0.y, F1.y) + Tolerance;
    const bool Outside = T.x < MinX || T.x > MaxX || T.y < MinY || T.y > MaxY;
    const TCADPoint3D Segment = Minus(D2, D1);
    const Double Length = Distance2D(L[1].S, L[1].E);
    const bool BelowLeft = T.x < DP.x && T.y < DP.y;
    if (Outside && std::fabs(Cross2D(Segment, {1, 0, 0})) > 1e-6 && std::fabs(L[1].E.x - L[1].S.x) > 0.2 &&
        Length > 1e-6 && !BelowLeft) {
      MakeText();
      const Double Alpha = std::asin(std::clamp((L[1].S.y - L[1].E.y) / Length, -1.0, 1.0));
      const Double Up = std::fabs(std::tan(Alpha) * W) * (T.y >= DP.y ? 1 : -1);
      const TCADPoint3D& Left = F0.x <= F1.x ? F0 : F1;
      const TCADPoint3D& Right = F0.x <= F1.x ? F1 : F0;
      const Double Angle = DirectionAngle(Left, Right);
      const bool RightBelow = T.x > DP.x && T.y < DP.y;
      const bool ToRight = ((Angle >= 90 && Angle <= 180) || Angle >= 270) && !RightBelow;
      const TCADPoint3D Shift{ToRight ? W : -W, Up, 0};
      L[0].E = Plus(L[0].E, Shift);
      L[1].E = Plus(L[1].E, Shift);
    }
    L[2].S = L[0].E;
    L[3].S = L[1].E;
    MoveAlong(L[0]);
    MoveAlong(L[1]);
  } else {
    const Byte Side = ClassifyPointToSegment({T.x, T.y}, D1, D2);
    if (Kind == 0 && (Side == 0 || Side == 1)) {
      // The dimension line runs from the definition point towards the text:
      // the measure is the length of the segment along it.
      const TCADPoint3D V = Unit2D(Minus(T, DP));
      const TCADPoint3D N2 = Foot(D1, DP, V);
      Value = Distance2D(DP, N2);
      L[0] = {D2, D2};
      L[1] = {D1, N2};
      MoveAlong(L[1]);
      L[2] = {N2, DP};
      L[3] = {DP, N2};
    } else {
      L[0] = {D2, D2};
      L[1] = {D1, D1};
      L[2].S = D2;
      L[3].S = D1;
    }
  }

  if (!Tx) MakeText();
  const Double Built = Tx->GenerationInMatrix() ? 1 : 0;
  // Moves the text so that its box starts at X, its base at Y.
  auto PlaceText = [&](Double X, Double Y) {
    Tx->Rotation = 0;
    Tx->SetBasePoint({X - BoxLeft, Y, 0});
    C->FinishEntityLoading(Tx);
  };
  // The value along the dimension line where the style does not keep it
  // horizontal: turned to the line's direction, read from below or from the
  // right (a vertical line's value reads upwards).
  Double LineDegrees = std::fmod(DirectionAngle(L[2].S, L[3].S), 180.0);
  if (LineDegrees > 90 + 1e-9) LineDegrees -= 180;
  const bool Sloped = std::fabs(LineDegrees) > 1e-9;
  // The text at a user's point counts as outside, as the drawing programs
  // have it.
  const bool TurnedInside = Sloped && !St->TextInsideHorizontal && !AtPoint;
  const bool TurnedOutside = Sloped && !St->TextOutsideHorizontal;
  const Double LineRadians = LineDegrees * std::numbers::pi / 180;
  const TCADPoint3D TextAlong{std::cos(LineRadians), std::sin(LineRadians), 0};
  // Puts the middle of the turned text's box at Centre.
  auto PlaceTurned = [&](const TCADPoint3D& Centre) {
    const TCADPoint3D Across{-TextAlong.y, TextAlong.x, 0};
    const Double Right = BoxLeft + W / 2, Above = H / 2;
    Tx->Rotation = static_cast<Single>(LineDegrees);
    Tx->SetBasePoint({Centre.x - TextAlong.x * Right - Across.x * Above,
                      Centre.y - TextAlong.y * Right - Across.y * Above, 0});
    C->FinishEntityLoading(Tx);
  };

  // 1. The text centred on the dimension line (or at the text point).
  TCADPoint3D Centre = AtPoint ? T : TCADPoint3D{(L[2].S.x + L[3].S.x) / 2, (L[2].S.y + L[3].S.y) / 2, 0};
  const bool Turned = AtPoint ? TurnedOutside : TurnedInside;
  Double BaseY = Centre.y - H / 2;
  if (AtPoint) BaseY += (1 + 0.4 * Built) * G;
  if (Turned)
    PlaceTurned(Centre);
  else
    PlaceText(Centre.x - W / 2, BaseY);
  // Text above (or, for 4, below) the dimension line: its box moved a gap
  // clear of the line, on the side up the page.
  const bool Beside = !AtPoint && St->TextAbove != 0;
  if (Beside) {
    const TCADPoint3D Along = Unit2D(Minus(L[3].S, L[2].S));
    TCADPoint3D Up{-Along.y, Along.x, 0};
    if (Up.y < -1e-12 || (std::fabs(Up.y) <= 1e-12 && Up.x > 0)) Up = Times(Up, -1);
    TCADBox3D Placed;
    Tx->GetEntityBox(Placed);
    if (Turned) {
      // Turned with the line, the text spans half its height to either side.
      const Double Shift = St->TextAbove == 4 ? -G - H / 2 : G + H / 2;
      Centre = Plus(Centre, Times(Up, Shift));
      PlaceTurned(Centre);
    } else if (!IsEmptyBox(Placed)) {
      Double Low = std::numeric_limits<Double>::infinity(), High = -Low;
      for (const Double X : {Placed.x1, Placed.x2})
        for (const Double Y : {Placed.y1, Placed.y2}) {
          const Double Across = Dot2D(Minus({X, Y, 0}, L[2].S), Up);
          Low = std::min(Low, Across);
          High = std::max(High, Across);
        }
      const Double Shift = St->TextAbove == 4 ? -G - High : G - Low;
      Centre = Plus(Centre, Times(Up, Shift));
      BaseY += Up.y * Shift;
      PlaceText(Centre.x - W / 2, BaseY);
    }
  }

  // 2. Where the dimension line meets the text box grown by the gap.
  TCADPoint3D P1, P2;
  Integer Found = 0;
  TCADBox3D Box;
  Tx->GetEntityBox(Box);
  // (Text beside the line leaves it whole; its grown box may touch it.)
  if (Turned && !Beside && !AtPoint) {
    // Along the line the text takes its width and a gap to either side.
    const TCADPoint3D U = Unit2D(Minus(L[3].S, L[2].S));
    P1 = Minus(Centre, Times(U, W / 2 + G));
    P2 = Plus(Centre, Times(U, W / 2 + G));
    Found = 2;
  } else if (!IsEmptyBox(Box) && !Beside) {
    if (Built) {
      Box.x1 -= G;
      Box.x2 += G;
      Box.y1 += G;
      Box.y2 -= G;
    }
    const TCADPoint3D TL{Box.x1, Box.y1, 0}, TR{Box.x2, Box.y1, 0}, BL{Box.x1, Box.y2, 0}, BR{Box.x2, Box.y2, 0};
    const TSegment Edges[4] = {{TL, TR}, {TR, BR}, {BL, BR}, {TL, BL}};
    for (Integer I = 0; I < 4 && Found < 2; ++I) {
      TCADPoint3D P;
      if (!SegmentsMeet(L[2].S, L[3].S, Edges[I].S, Edges[I].E, P)) continue;
      if (Found == 1 && Same2D(P, P1)) continue;  // a corner met twice
      (Found == 0 ? P1 : P2) = P;
      ++Found;
    }
  }
  Double Gap;
  if (Found > 0) {
    if (Found == 1) P2 = P1;
    // P1 is the gap end of L2, P2 that of L3.
    if (Distance2D(L[2].S, P1) > Distance2D(L[2].S, P2)) std::swap(P1, P2);
    Gap = Distance2D(P1, P2);
  } else {
    P1 = L[3].S;
    P2 = L[2].S;
    TCADBox3D B;
    Tx->GetEntityBox(B);
    // Text beside the line needs its width between the extension lines.
    Gap = IsEmptyBox(B) ? 0 : Beside ? W + 2 * G : std::hypot(B.x2 - B.x1, B.y1 - B.y2);
  }

  // 3. The arrangement.
  const Double D = Distance2D(L[2].S, L[3].S);
  Integer K;
  if (Kind > 128) {
    Double X1 = L[0].S.x, X2 = X1, Y1 = L[0].S.y, Y2 = Y1;
    for (const TSegment& S : L) {
      X1 = std::min(X1, S.S.x);
      X2 = std::max(X2, S.S.x);
      Y1 = std::min(Y1, S.S.y);
      Y2 = std::max(Y2, S.S.y);
    }
    auto Inside = [&](const TCADPoint3D& P) {
      return P.x >= X1 - Tolerance && P.x <= X2 + Tolerance && P.y >= Y1 - Tolerance && P.y <= Y2 + Tolerance;
    };
    if (Found == 2 && Inside(P1) && Inside(P2))
      K = (Distance2D(L[2].S, P1) > A && Distance2D(L[3].S, P2) > A) ? 0 : 2;
    else
      K = (Found == 2 || StrictlyBetween(T.x, L[2].S.x, L[3].S.x) || 3 * A >= D) ? 3 : 1;
  } else {
    if (2 * A + Gap + 4 * G < D) {
      K = 0;
    } else if (4 * A > D) {
      K = 3 * A >= D ? 3 : 1;
    } else {
      K = 2;
      if (D <= 1) {
        const Double Angle = DirectionAngle(L[2].S, L[3].S);
        auto In = [Angle](Double Low, Double High) { return Angle >= Low && Angle <= High; };
        if (!(In(60, 80) || In(100, 120) || In(180, 200) || In(240, 260))) K = 3 * A >= D ? 3 : 1;
      }
    }
    TCADBox3D B;
    Tx->GetEntityBox(B);
    const Double TextX = IsEmptyBox(B) ? Centre.x : B.x1;
    if (Kind == 128 && K == 0 && !StrictlyBetween(TextX, L[2].S.x, L[3].S.x)) K = 1;
  }
  // Ticks stay on the extension lines: where arrows would go outside, the
  // line runs full between them, with the text outside when it needs room.
  if (Ticks && K >= 2) K = K == 3 && D - (2 * G + Gap) < G ? 1 : 0;

  // The text outside the extension lines, on a short leader from the end
  // of the dimension line nearer to the text point (or definition point).
  auto TextOutside = [&](Double Arrows) {
    const TCADPoint3D Ref = AtPoint ? T : DP;
    const bool TakeL2 = Distance2D(L[2].S, Ref) <= Distance2D(L[3].S, Ref);
    const TCADPoint3D N = TakeL2 ? L[2].S : L[3].S, F = TakeL2 ? L[3].S : L[2].S;
    const Double Dx = F.x - N.x, Dy = F.y - N.y, Dist = std::hypot(Dx, Dy);
    Double Phi = 0;
    if (Dist > 0) Phi = std::fabs(Dx) < 1e-6 ? std::asin(std::min(1.0, std::fabs(Dy) / Dist)) : std::atan(std::fabs(Dy / Dx));
    const Double Length = Arrows * A;
    const Double Fifteen = 15 * std::numbers::pi / 180;
    if (TurnedOutside && !AtPoint && Dist > 0) {
      // Turned with the line: on its continuation past the leader, a gap on.
      const TCADPoint3D Out = Unit2D(Minus(N, F));
      const TCADPoint3D End = Plus(N, Times(Out, Length));
      Fill.Line(N, End);
      PlaceTurned(Plus(End, Times(Out, G + W / 2)));
      return;
    }
    Double X, Y;
    if (Kind != 129) {
      const Double S = N.x > F.x ? 1 : -1;
      const TCADPoint3D End{N.x + S * Length * std::cos(Phi), N.y + (N.y > F.y ? 1 : -1) * Length * std::sin(Phi), 0};
      Fill.Line(N, End);
      if (Phi <= Fifteen) {
        X = End.x + S * G;
      } else {
        const TCADPoint3D End2{End.x + S * A, End.y, 0};
        Fill.Line(End, End2);
        X = End2.x + S * G;
      }
      // Text left of its leader ends a gap before the leader's end.
      if (X < End.x) X -= W;
      Y = End.y;
    } else {
      const Double S = T.x >= N.x ? -1 : 1;
      if (Phi < Fifteen) {
        TCADPoint3D End = T;
        if (Distance2D(T, N) > A + G) End.x += (N.x > F.x ? -1 : 1) * W / 2;
        End.y += (N.y > F.y ? -1 : 1) * 2 * A * std::sin(Phi);
        End.z = 0;
        Fill.Line(N, End);
        Fill.Line(N, N);
        X = End.x > N.x ? End.x - S * A : End.x - (S * G + W / 2);
        Y = End.y;
      } else {
        TCADPoint3D End{N.x, T.y, 0};
        if (std::fabs(N.y - F.y) > 1e-12) {
          const Double P = (T.y - F.y) / (N.y - F.y);
          End = {F.x + P * (N.x - F.x), T.y, 0};
        }
        Fill.Line(N, End);
        const TCADPoint3D Start2{End.x - S * A, End.y, 0};
        Fill.Line(Start2, End);
        X = Start2.x > End.x ? Start2.x + G : Start2.x - (W + G);
        Y = Start2.y;
      }
    }
    PlaceText(X, Y - H / 2);
  };

  // 4. Applying it.
  switch (K) {
    case 0:
      L[2].E = P1;
      L[3].E = P2;
      break;
    case 1:
      TextOutside(1);
      L[2].E = L[3].S;
      L[3].E = L[2].S;
      break;
    default:
      std::swap(L[2].S, L[3].S);
      L[2].E = L[2].S;
      L[3].E = L[3].S;
      if (K == 3 && D - (2 * G + Gap) < G && Kind != 129) TextOutside(2);
      break;
  }
  // The arrows at the two tips: inside they point out of the dimension line,
  // outside into it; ticks along the extension lines. The first tip is the
  // second extension line's unless the arrows went outside (the tips were
  // exchanged).
  const TCADPoint3D TipA = L[2].S, TipB = L[3].S;
  const bool Inside = K == 0 || K == 1;
  const Double Angle = Inside ? DirectionAngle(TipB, TipA) : DirectionAngle(TipA, TipB);
  TArrowHead HeadA, HeadB;
  if (!Ticks) {
    HeadA = ArrowHeadOf(C, *St, Inside ? 2 : 1);
    HeadB = ArrowHeadOf(C, *St, Inside ? 1 : 2);
  }
  // An open or blank head inside keeps the dimension line off its middle:
  // the line ends a unit back from the tip.
  if (Inside)
    for (TSegment* S : {&L[2], &L[3]})
      for (const auto& [Tip, Head] : {std::pair{TipA, &HeadA}, std::pair{TipB, &HeadB}}) {
        if (!Head->LineToBack) continue;
        const Double Length = Distance2D(S->S, S->E);
        if (!(Length > Tolerance)) continue;
        const Double Back = std::min(A, Length);
        if (Same2D(S->S, Tip))
          S->S = Plus(S->S, Times(Minus(S->E, S->S), Back / Length));
        else if (Same2D(S->E, Tip))
          S->E = Plus(S->E, Times(Minus(S->S, S->E), Back / Length));
      }
  for (const TSegment& S : L) Fill.Line(S.S, S.E);
  {
    std::unique_ptr<TcdDXFEntity> Owned = std::move(Text);
    Block->AppendChildEntity(Owned);
  }

  auto PlaceHead = [&](const TArrowHead& Head, const TCADPoint3D& Tip, Double Degrees) {
    TcdDXFBlock* Arrow = Head.Block;
    // Outside, the closed filled arrow comes with its tail; a standard head
    // gets one drawn behind it.
    if (!Inside && Head.Default)
      if (TcdDXFBlock* Tailed = DimensionPartBlock(C, CADArrowTailBlockName)) Arrow = Tailed;
    if (!Arrow) Arrow = ArrowBlock;
    if (Arrow) Fill.Insert(Arrow, Tip, Degrees, A);
    if (!Inside && Head.Tail) {
      const Double Rad = Degrees * std::numbers::pi / 180;
      const TCADPoint3D Back{-std::cos(Rad), -std::sin(Rad), 0};
      Fill.Line(Plus(Tip, Times(Back, A)), Plus(Tip, Times(Back, 2 * A)));
    }
  };
  if (TcdDXFBlock* Oblique = Ticks ? DimensionPartBlock(C, CADObliqueBlockName) : nullptr) {
    Fill.Insert(Oblique, TipA, Angle, A);
    Fill.Insert(Oblique, TipB, Angle, A);
  } else if (!Ticks) {
    PlaceHead(HeadA, TipA, Angle);
    PlaceHead(HeadB, TipB, Angle + 180);
  }
  if (!AtPoint)
    if (TcdDXFBlock* Tick = DimensionPartBlock(C, CADTickBlockName)) {
      Fill.Insert(Tick, TipA, Angle + 180, E);
      Fill.Insert(Tick, TipB, Angle + 180, E);
    }

  C->FinishEntityLoading(Block);
  TcdDXFInsert::SetBasePoint({0, 0, 0});
}
