/*
 * Turns the encoded modeller text of a solid into lines, ellipses and splines that become the
 * entity's children. FinishLoading decodes Data and hands the text to a walker, which treats each
 * line as a record and a field "$n" as a reference to line n. The walk descends from lumps through
 * shells, faces and loops to coedges, and a coedge's edge supplies two vertices and a curve for
 * one wire. The field positions are settled once, at the first lump, and every later read depends
 * on them. A broken reference abandons the whole walk, and the entity then keeps no wires.
 */
#include "cad/model/special/DXFACIS.h"

#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

// Undoes an XOR with 0x5F, byte by byte. A space (0x20) becomes 0x7F, the separator the walker
// splits fields at. Decoded zeros and line breaks are dropped, so '#', the end of a record, is the
// sole source of new lines and line numbers match record numbers.
std::string DecodeACISText(const std::string& Data) {
  std::string Out;
  Out.reserve(Data.size() + Data.size() / 8);
  for (unsigned char B : Data) {
    char C = static_cast<char>(B ^ 0x5F);
    if (C == '#') {
      Out += "#\x7F\r\n";
    } else if (C != 0 && C != '\r' && C != '\n') {
      Out += C;
    }
  }
  return Out;
}

namespace {

// A field missing or not a pointer where one is expected: the text is
// damaged and the entity shows nothing.
struct EACISText {};

const TFormatSettings& PointSettings() {
  static const TFormatSettings S;
  return S;
}

// Infinity and NaN count as no number. Depending on the caller, a refusal skips the field, ends a
// list or gives up the text.
bool NumberOf(std::string_view Field, Double& Value) {
  if (Field.empty()) return false;
  return TryStrToFloat(std::string(Field), Value, PointSettings()) && std::isfinite(Value);
}

bool IntegerOf(std::string_view Field, Integer& Value) { return !Field.empty() && TryStrToInt(Field, Value); }

// Angle in degrees, counted from the U axis towards V: (1, 1) gives 45, (-1, 1) gives 135 and (1,
// -1) gives 315. A U near zero is answered first to avoid the division; the zero vector gives 90.
Double AngleOfVector2D(Double U, Double V) {
  if (std::fabs(U) < 1e-6) return V >= 0 ? 90 : 270;
  const Double T = std::atan(std::fabs(V) / std::fabs(U)) * 180 / std::numbers::pi;
  if (U >= 0) return V >= 0 ? T : 360 - T;
  return V >= 0 ? 180 - T : 180 + T;
}

// Good for one Walk. The lines are views into Text, so the string must outlive the walker.
class TACISWalker {
public:
  TACISWalker(TcdDXFACISEntity& Owner, TcdDXFConverter* Converter, const std::string& Text)
      : FOwner(Owner), FConverter(Converter) {
    size_t Start = 0;
    while (Start < Text.size()) {
      size_t End = Text.find('\n', Start);
      if (End == std::string::npos) End = Text.size();
      std::string_view Line(Text.data() + Start, End - Start);
      if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
      // Empty lines are kept too, because dropping one would shift the number of each record after
      // it.
      FLines.push_back(Line);
      Start = End + 1;
    }
    FWalked.assign(FLines.size(), 0);
  }

  void Walk() {
    Integer First = -1;
    for (size_t I = 1; I < FLines.size(); ++I)
      if (FLines[I].find("lump") != std::string_view::npos) {
        First = Integer(I);
        size_t Separators = 0;
        for (char C : FLines[I]) Separators += C == '\x7F';
        // Six separators on the lump mark the shorter record layout: the fields used stand two
        // places earlier, and edges lack the extra fields that FSecond allows for.
        if (Separators == 6) {
          FNext = 2, FA = 3, FB = 4, FC = 5;
          FSecond = false;
        }
        break;
      }
    if (First < 0) return;
    // Each record is walked once: chains that loop back, or records shared
    // by several owners in a damaged text, end where they meet a walked one.
    for (Integer Lump = First; Enter(Lump); Lump = Pointer(Lump, FNext))
      for (Integer Shell = Pointer(Lump, FA); Enter(Shell); Shell = Pointer(Shell, FNext))
        for (Integer Face = Pointer(Shell, FB); Enter(Face); Face = Pointer(Face, FNext)) {
          // Normally a loop; the test below handles another face standing here.
          Integer Loops = Pointer(Face, FA);
          if (Valid(Loops) && Type(Loops).find("face") != std::string_view::npos) {
            // A face in the place of the loops: its own loops.
            if (!Enter(Loops)) continue;
            Loops = Pointer(Loops, FA);
          }
          for (Integer Loop = Loops; Enter(Loop); Loop = Pointer(Loop, FNext)) {
            // Numbers the loops from 1. Add gives this number to the wires as their handle, so
            // wires of one loop can be told from those of another.
            ++FLoop;
            for (Integer Coedge = Pointer(Loop, FA); Enter(Coedge); Coedge = Pointer(Coedge, FNext))
              WalkCoedge(Coedge);
          }
        }
  }

private:
  bool Valid(Integer Record) const { return Record > 0 && size_t(Record) < FLines.size(); }
  // True when Record is a record not walked yet; marks it walked.
  bool Enter(Integer Record) {
    if (!Valid(Record) || FWalked[size_t(Record)]) return false;
    FWalked[size_t(Record)] = 1;
    return true;
  }
  // A line with n separators gives n + 1 fields, empty ones included, so positions stay fixed.
  // Record must be valid.
  std::vector<std::string_view> Fields(Integer Record) const {
    std::vector<std::string_view> Out;
    std::string_view Line = FLines[size_t(Record)];
    size_t Start = 0;
    while (true) {
      size_t End = Line.find('\x7F', Start);
      if (End == std::string_view::npos) {
        Out.push_back(Line.substr(Start));
        break;
      }
      Out.push_back(Line.substr(Start, End - Start));
      Start = End + 1;
    }
    return Out;
  }
  std::string_view Type(Integer Record) const {
    std::string_view Line = FLines[size_t(Record)];
    return Line.substr(0, Line.find('\x7F'));
  }
  // The view returned points into the text, not into the local vector, so it stays good after the
  // return.
  std::string_view Field(Integer Record, size_t Index) const {
    auto F = Fields(Record);
    if (Index >= F.size()) throw EACISText{};
    return F[Index];
  }
  // "$12" gives 12 and "$-1" gives -1, which Valid refuses. Anything else throws and so discards
  // the entire solid, not just this record.
  Integer Pointer(Integer Record, size_t Index) const {
    std::string_view F = Field(Record, Index);
    Integer Value;
    if (F.size() < 2 || F[0] != '$' || !IntegerOf(F.substr(1), Value)) throw EACISText{};
    return Value;
  }

  // The point of a vertex, following vertices that refer to vertices.
  TCADPoint3D VertexPoint(Integer Vertex) {
    // A local list instead of FWalked: several edges may share a vertex, so it must be readable
    // again, while a ring of vertices must still end.
    std::vector<char> Seen(FLines.size(), 0);
    while (Valid(Vertex) && !Seen[size_t(Vertex)]) {
      Seen[size_t(Vertex)] = 1;
      std::string_view Line = FLines[size_t(Vertex)];
      Integer Next = 0;
      if (Line.find("tvertex-vertex") != std::string_view::npos) {
        size_t Separators = 0;
        for (char C : Line) Separators += C == '\x7F';
        if (Separators < 3) throw EACISText{};
        // A decoded record ends in "#" and an empty field. With 9 separators these are fields 8
        // and 9, field 7 is the last value, and the pointer is taken from field 6.
        Next = Pointer(Vertex, Separators - 3);
      } else {
        // Other vertices end in their reference, so the digits are collected backwards from the
        // closing "#": "$12" yields 12, as '$' stops the scan. An unreadable number becomes 0 and
        // ends the search.
        size_t End = Line.rfind("\x7F#");
        if (End == std::string_view::npos) End = Line.size();
        size_t Begin = End;
        while (Begin > 0 && std::string_view("0123456789+-.,").find(Line[Begin - 1]) != std::string_view::npos)
          --Begin;
        if (Begin < End && !IntegerOf(Line.substr(Begin, End - Begin), Next)) Next = 0;
      }
      if (!Valid(Next)) break;
      if (Type(Next).find("point") != std::string_view::npos) {
        TCADPoint3D P;
        if (!NumberOf(Field(Next, FNext), P.x) || !NumberOf(Field(Next, FA), P.y) ||
            !NumberOf(Field(Next, FB), P.z))
          throw EACISText{};
        return P;
      }
      Vertex = Next;
    }
    // A reference that leads nowhere or round in a circle gives a default point rather than an
    // error, so the wire is still made.
    return {};
  }

  void WalkCoedge(Integer Coedge) {
    const bool Reversed = FLines[size_t(Coedge)].find("reversed") != std::string_view::npos;
    Integer Edge = Pointer(Coedge, FC);
    if (!Valid(Edge)) return;
    // The longer layout has one extra field after each vertex: start, end and curve are fields 4,
    // 6 and 9 there, but 2, 3 and 5 in the shorter one.
    Integer StartVertex = Pointer(Edge, FNext);
    Integer EndVertex = Pointer(Edge, FSecond ? FA + 1 : FA);
    Integer Curve = Pointer(Edge, FSecond ? FC + 2 : FC);
    TCADPoint3D P1 = VertexPoint(StartVertex), P2 = VertexPoint(EndVertex);
    if (!Valid(Curve)) return;
    // The swap makes the wire run in the coedge's direction. A spline does not use these points
    // and relies on its flag alone.
    if (Reversed) std::swap(P1, P2);
    std::string_view Kind = Type(Curve);
    if (Kind == "straight-curve") {
      auto Line = std::make_unique<TcdDXFLine>();
      Line->SetPoint(P1);
      Line->SetPoint1(P2);
      Add(std::move(Line));
    } else if (Kind == "ellipse-curve") {
      MakeEllipse(Curve, P1, P2, Reversed);
    } else if (Kind == "intcurve-curve") {
      MakeSpline(Curve, Reversed);
    }
  }

  // The pen comes from the owner's inner line, the layer and line type scale from the owner
  // itself, so these must be settled before the walk. OnEntityCreated sees the wire before it is
  // finished and before it has its loop number.
  void Add(std::unique_ptr<TcdDXFEntity> Wire) {
    TcdDXFPenLine& Inner = FOwner.InnerLine();
    Wire->SetLineTypeScale(FOwner.GetLineTypeScale());
    Wire->SetColorCode(Inner.GetColorCode());
    Wire->SetLineType(Inner.LineType());
    Wire->SetEntityLayer(FOwner.GetEntityLayer());
    if (FConverter && FConverter->OnEntityCreated) FConverter->OnEntityCreated(Wire.get());
    if (FConverter) Wire->FinishLoading(FConverter);
    Wire->SetEntityHandle(FLoop);
    std::unique_ptr<TcdDXFEntity> Taken = std::move(Wire);
    FOwner.AppendChildEntity(Taken);
  }

  void MakeEllipse(Integer Curve, TCADPoint3D P1, TCADPoint3D P2, bool Reversed) {
    auto F = Fields(Curve);
    size_t I = FNext;
    // Steps over fields that are not numbers, such as "$-1", and takes the next one that is. Ten
    // numbers are needed: centre, normal, major axis and ratio.
    auto Next = [&](Double& V) {
      while (I < F.size() && !NumberOf(F[I], V)) ++I;
      if (I >= F.size()) throw EACISText{};
      ++I;
    };
    auto Group = [&](TCADPoint3D& P) { Next(P.x), Next(P.y), Next(P.z); };
    TCADPoint3D Centre, Normal, Major;
    Double Ratio;
    Group(Centre), Group(Normal), Group(Major), Next(Ratio);
    auto E = std::make_unique<TcdDXFEllipse>();
    E->SetExtrusionDir(Normal);
    // Reads the direction back, so the plane test and the conversions below use what the entity
    // holds.
    E->GetExtrusionDir(Normal);
    E->SetPoint(Centre);
    E->SetMajorAxisEnd(Major);
    E->SetRatio(Ratio);
    // The ellipse converts its centre and axis itself when finished; the
    // parameters are measured in the same plane.
    if (IsNonDefaultExtrusion(Normal)) {
      WorldToOCSPoint(Major, Normal);
      WorldToOCSPoint(Centre, Normal);
      WorldToOCSPoint(P1, Normal);
      WorldToOCSPoint(P2, Normal);
    }
    // Gives the ellipse parameter, not the plain angle: the part across the major axis is divided
    // by Ratio, as if the ellipse were stretched to a circle. With major axis (2, 0) and ratio
    // 0.5, the point (1.414, 0.707) gives 45, though it is seen at about 26.6 degrees.
    auto Param = [&](const TCADPoint3D& P) {
      const Double A = Major.x, B = Major.y, R = std::hypot(A, B);
      if (R <= 1e-10 || Ratio == 0) return Double(90);
      const Double Dx = P.x - Centre.x, Dy = P.y - Centre.y;
      return AngleOfVector2D((A * Dx + B * Dy) / R, (A * Dy - B * Dx) / (R * Ratio));
    };
    Double Start = Param(P1), End = Param(P2);
    // Keeps the end above the start: 270 to 90 becomes 270 to 450, and equal ends, as on a closed
    // ellipse, become a full turn.
    if (End <= Start) End += 360;
    E->SetStartAngle(Start);
    E->SetEndAngle(End);
    if (Reversed) E->SetFlags(E->Flags() | 8);
    Add(std::move(E));
  }

  void MakeSpline(Integer Curve, bool Reversed) {
    auto F = Fields(Curve);
    // Answers F.size() when the word is absent; the tests below rely on that.
    auto Find = [&](std::string_view Word) {
      for (size_t I = 0; I < F.size(); ++I)
        if (F[I] == Word) return I;
      return F.size();
    };
    std::string_view Line = FLines[size_t(Curve)];
    auto Has = [&](std::string_view Word) { return Line.find(Word) != std::string_view::npos; };
    const size_t Built = Find("bldcur");
    if (Built + 1 < F.size() && (F[Built + 1] == "open" || F[Built + 1] == "periodic")) return;
    size_t I = Find("open");
    if (I == F.size()) I = Find("periodic");
    if (I == F.size()) I = Find("closed");
    if (I == F.size()) return;
    // Used when neither "nubs" nor "nurbs" is present; otherwise the degree is read from the field
    // after that word.
    Integer Degree = 3;
    size_t Kind = Find("nubs");
    if (Kind == F.size()) Kind = Find("nurbs");
    if (Kind + 1 < F.size()) IntegerOf(F[Kind + 1], Degree);
    ++I;
    auto NextInteger = [&](Integer& V) {
      while (I < F.size() && !IntegerOf(F[I], V)) ++I;
      if (I >= F.size()) return false;
      ++I;
      return true;
    };
    auto NextNumber = [&](Double& V) {
      while (I < F.size() && !NumberOf(F[I], V)) ++I;
      if (I >= F.size()) return false;
      ++I;
      return true;
    };
    auto S = std::make_unique<TcdDXFSpline>();
    S->SetDegree(Degree);
    Integer Count = 0;
    // A count above the number of fields cannot be genuine; refusing it also bounds the loop.
    if (!NextInteger(Count) || Count < 0 || size_t(Count) > F.size()) return;
    for (Integer K = 0; K < Count; ++K) {
      Double Knot;
      Integer Multiplicity;
      if (!NextNumber(Knot) || !NextInteger(Multiplicity)) return;
      // A multiplicity beyond the degree's reach is damage, not a curve.
      if (Multiplicity < 1 || Multiplicity > TcdDXFSpline::MaxDegree + 1) return;
      // The end knots are stored once less than the curve uses them.
      const Integer Times = Multiplicity + ((K == 0 || K == Count - 1) && Multiplicity > 1 ? 1 : 0);
      // For degree 3, end knots 0 and 1 with multiplicity 3 are each stored 4 times, giving the 8
      // knots of a single span with 4 control points.
      for (Integer T = 0; T < Times; ++T) S->AddKnot(Single(Knot));
    }
    // A "nubs" curve carries no weights: read as rational, its control
    // points would be taken for weights.
    const bool Rational = Has("nurbs") || (Find("nubs") == F.size() &&
                                           ((Has("exactcur") && !Has("periodic")) || Has("parcur")) &&
                                           FOwner.RationalCurves);
    if (S->Knots.size() < (Built < F.size() ? 3u : 2u)) return;
    // Unlike NextNumber, this skips empty fields only, so the first word or "#" after the control
    // points ends the list instead of being passed over.
    auto Value = [&](Double& V) {
      while (I < F.size() && F[I].empty()) ++I;
      if (I >= F.size() || !NumberOf(F[I], V)) return false;
      ++I;
      return true;
    };
    while (I < F.size()) {
      TCADPoint3D P;
      if (!Value(P.x) || !Value(P.y) || !Value(P.z)) break;
      S->ControlPoints.push_back(P);
      if (Rational) {
        Double W;
        if (!Value(W)) break;
        S->Weights.push_back(W);
      }
    }
    if (S->ControlPoints.size() < 2) return;
    // A last point without its weight leaves the lists unequal; the weights are then dropped and
    // the curve is drawn unweighted.
    if (S->Weights.size() != S->ControlPoints.size()) S->Weights.clear();
    if (Reversed) S->SetFlags(S->Flags() | 8);
    Add(std::move(S));
  }

  TcdDXFACISEntity& FOwner;
  TcdDXFConverter* FConverter;
  std::vector<std::string_view> FLines;
  std::vector<char> FWalked;
  // Field positions of the longer layout, with the type as field 0. They are shared between record
  // kinds: FNext is the link to the next record, but also an edge's start vertex and a point's x.
  size_t FNext = 4, FA = 5, FB = 6, FC = 7;
  bool FSecond = true;
  Integer FLoop = 0;
};

}  // namespace

TcdDXFACISEntity::TcdDXFACISEntity() : FInnerLine(std::make_unique<TcdDXFPenLine>()) {}
TcdDXFACISEntity::~TcdDXFACISEntity() = default;

// The wires are not copied: the copy has no children until its own FinishLoading builds them from
// Data.
void TcdDXFACISEntity::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFObjectEntity::AssignEntity(Source);
  if (auto* S = dynamic_cast<const TcdDXFACISEntity*>(&Source)) {
    ClearChildren();
    Data = S->Data;
    RationalCurves = S->RationalCurves;
    TextBlocks = S->TextBlocks;
    FInnerLine->AssignEntity(*S->FInnerLine);
  }
}

void TcdDXFACISEntity::FinishLoading(TcdDXFConverter* Converter) {
  ClearChildren();
  FConverter = Converter;
  FBox = EmptyBox();
  // Handle and layer fall back to the inner line's, and the layer then to "0". This must precede
  // the walk, because Add passes the layer on to the wires.
  if (FHandle == CADNoHandle) FHandle = FInnerLine->GetEntityHandle();
  if (!FLayer) FLayer = FInnerLine->GetEntityLayer();
  if (!FLayer && Converter) FLayer = Converter->LayerByName("0");
  if (!Data.empty()) {
    const std::string Text = DecodeACISText(Data);
    try {
      TACISWalker(*this, Converter, Text).Walk();
    } catch (const EACISText&) {
      // Wires appended before the damage was met are removed, so no partial solid is shown and the
      // note below is still made.
      ClearChildren();
    }
  }
  // Nothing to draw (no modeller text, a text without edges, or one kept in
  // a form this reader does not take): counted once, where the load tells it.
  if (Children().empty() && Converter && !FNoted) {
    // The DXF reader gives its place to the inner line with the pen.
    const Integer Place = FSourceStart > 0 ? FSourceStart : FInnerLine->GetSourceStart();
    Converter->LoadNotes().Add(CADNoteUnreadableSolid, Place > 0 ? Place : -1);
    FNoted = true;
  }
  // Comes last, when the children are in place.
  TcdDXFGroup::FinishLoading(Converter);
}
