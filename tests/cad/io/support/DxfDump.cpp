/*
 * Turns a filled drawing into lines of text that can be compared with another reader's dump of the
 * same file. DumpDxfDrawing goes through the model space, the hatches of the blocks and the layer
 * table in turn, and appends to one string, so the order of these passes is the order of the
 * output. The kind name from DxfDumpKindName decides both which values AddEntity prints and how
 * the extents treat an entity. TExtents makes a separate walk with block references expanded, and
 * during it the converter works with draw parameters that belong to that walk.
 */
#include "tests/cad/io/support/DxfDump.h"

#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/text/DXFText.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numbers>
#include <set>
#include <vector>

namespace {

// The text reads back to the same double, so no difference is lost to rounding. Negative zero
// compares equal to 0, and the assignment drops its sign.
std::string Num(Double V) {
  if (V == 0) V = 0;  // no "-0"
  return FloatToRoundTripText(V);
}

void AddPoint(std::string& Out, const TCADPoint3D& P) {
  Out += "P " + Num(P.x) + " " + Num(P.y) + " " + Num(P.z) + "\n";
}

void AddNumber(std::string& Out, Double V) { Out += "N " + Num(V) + "\n"; }

// A colour of its own (not an index, by-layer or by-block code) as rrggbb.
std::string OwnColour(Integer Code) {
  // Empty means "no colour of its own", and the callers then write no line at all.
  if (Code < 0 || Code > 0xFFFFFF) return {};
  static const char Digits[] = "0123456789abcdef";
  // The code keeps red in its lowest byte, so the outer two bytes change places: 0x332211 comes
  // out as 112233.
  const Integer Rgb = ((Code & 0xFF) << 16) | (Code & 0xFF00) | ((Code >> 16) & 0xFF);
  std::string S(6, '0');
  // Filled from the last digit backwards over a string of zeros, so dark colours keep their
  // leading zeros: red 5 alone gives 050000.
  for (int K = 5, V = Rgb; K >= 0; --K, V >>= 4) S[static_cast<size_t>(K)] = Digits[V & 15];
  return S;
}

std::string Upper(const std::string& S) {
  // ASCII by byte, the rest through UTF-16 (Cyrillic layer names).
  WideString W = Utf8ToWide(S);
  // Three ranges are mapped: a to z, the basic Cyrillic letters, and the row from U+0450, where
  // U+0451 becomes U+0401. Other letters, such as U+00E9, stay as they are, so whoever writes the
  // other dump has to fold case in the same way.
  for (char16_t& C : W) {
    if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - 32);
    else if (C >= 0x0430 && C <= 0x044F) C = static_cast<char16_t>(C - 0x20);
    else if (C >= 0x0450 && C <= 0x045F) C = static_cast<char16_t>(C - 0x50);
  }
  return WideToUtf8(W);
}

// The Unicode text is taken first because it needs no code page; the byte string has to go through
// the converter to become UTF-8.
std::string TextOf(const TcdDXFConverter& C, const TcdDXFText& T) {
  if (!T.UnicodeText().empty()) return WideToUtf8(T.UnicodeText());
  return C.TextToUtf8(T.TextString());
}

// A line break inside a text would begin a false record in the dump. Characters are replaced one
// for one, so a CR LF pair becomes two spaces.
std::string OneLine(std::string S) {
  std::replace(S.begin(), S.end(), '\n', ' ');
  std::replace(S.begin(), S.end(), '\r', ' ');
  return S;
}

void Add2D(std::string& Out, const TCADPoint2D& P) { AddPoint(Out, {P.x, P.y, 0}); }

// A hatch's boundary paths, edge by edge: the path count, then per path its
// edge count and per edge its type and defining values (a spline: its
// degree and its counts of control points, knots and weights).
void AddBoundaries(std::string& Out, const TcdCADCurvePolygon& H) {
  AddNumber(Out, static_cast<Double>(H.Boundaries.size()));
  for (const auto& Path : H.Boundaries) {
    // A null path still writes its 0, which keeps the number of paths that follow equal to the
    // count written above.
    AddNumber(Out, Path ? Path->Count() : 0);
    if (!Path) continue;
    for (const auto& Edge : Path->Edges()) {
      AddNumber(Out, Edge->GetEdgeType());
      if (const auto* L = dynamic_cast<const Tcd2DLine*>(Edge.get())) {
        Add2D(Out, L->StartPoint());
        Add2D(Out, L->EndPoint());
      } else if (const auto* Pl = dynamic_cast<const Tcd2DPolyline*>(Edge.get())) {
        AddNumber(Out, Pl->Closed() ? 1 : 0);
        for (Integer I = 0; I < Pl->VertexCount(); ++I) {
          Add2D(Out, Pl->Vertices()[static_cast<size_t>(I)]);
          // Written right after the vertex it belongs to, and left out when zero, so straight
          // edges add no numbers.
          if (Pl->GetBulge(I) != 0) AddNumber(Out, Pl->GetBulge(I));
        }
      } else if (const auto* Sp = dynamic_cast<const Tcd2DSpline*>(Edge.get())) {
        AddNumber(Out, Sp->Degree());
        AddNumber(Out, Sp->ControlCount());
        AddNumber(Out, Sp->KnotCount());
        AddNumber(Out, Sp->WeightCount());
      } else if (const auto* A = dynamic_cast<const Tcd2DArc*>(Edge.get())) {
        Add2D(Out, A->Center());
        // The ellipse is tested inside the arc's branch because it is a kind of arc: it prints its
        // major point as well, between the centre and the values both share.
        if (const auto* El = dynamic_cast<const Tcd2DEllipse*>(A)) Add2D(Out, El->MajorPoint());
        AddNumber(Out, A->Radius());
        AddNumber(Out, A->StartAngle());
        AddNumber(Out, A->EndAngle());
        AddNumber(Out, A->CounterClockwise() ? 1 : 0);
      }
    }
  }
}

void AddVertices(std::string& Out, const TcdDXFPolyline& P) {
  for (Integer I = 0; I < P.VertexCount(); ++I) {
    const TcdDXFVertex* V = P.VertexAt(I);
    AddPoint(Out, V->Point());
    // A bulge follows its own vertex and zero is left out: three vertices with a bulge of 1 on the
    // second give P, P, N 1, P.
    if (V->Bulge() != 0) AddNumber(Out, V->Bulge());
  }
}

// Kind must be the name DxfDumpKindName gives for E, since most branches cast without a check on
// the strength of it. Kinds without a branch, such as REGION or ACAD_PROXY_ENTITY, add nothing
// beyond the E line the caller has written.
void AddEntity(std::string& Out, const TcdDXFConverter& C, const TcdDXFEntity& E, const std::string& Kind) {
  const auto* Line = dynamic_cast<const TcdDXFLine*>(&E);
  if (Kind == "LINE" && Line) {
    AddPoint(Out, Line->Point());
    AddPoint(Out, Line->Point1());
  } else if (Kind == "POINT") {
    AddPoint(Out, static_cast<const TcdDXFPoint&>(E).BasePoint());
  } else if (Kind == "CIRCLE" || Kind == "ARC") {
    const auto& A = static_cast<const TcdDXFCircle&>(E);
    AddPoint(Out, A.Point());
    AddNumber(Out, A.Radius());
    if (Kind == "ARC") {
      // An arc is described by its end points after the circle's values, so no convention for
      // angles enters the comparison.
      AddPoint(Out, static_cast<const TcdDXFArc&>(E).StartPoint());
      AddPoint(Out, static_cast<const TcdDXFArc&>(E).EndPoint());
    }
  } else if (Kind == "ELLIPSE") {
    const auto& L = static_cast<const TcdDXFEllipse&>(E);
    AddPoint(Out, L.Point());
    AddPoint(Out, L.MajorAxisEnd());
    AddNumber(Out, L.Ratio());
    // The entity holds degrees while the dump has radians: 180 is written as 3.14159...
    AddNumber(Out, L.StartAngle() * std::numbers::pi / 180);
    AddNumber(Out, L.EndAngle() * std::numbers::pi / 180);
  } else if (Kind == "POLYLINE") {
    AddVertices(Out, static_cast<const TcdDXFPolyline&>(E));
  } else if (Kind == "SPLINE") {
    const auto& S = static_cast<const TcdDXFSpline&>(E);
    AddNumber(Out, S.ControlCount());
    for (const TCADPoint3D& P : S.ControlPoints) AddPoint(Out, P);
    AddNumber(Out, S.FitCount());
    for (const TCADPoint3D& P : S.FitPoints) AddPoint(Out, P);
  } else if (Kind == "LEADER") {
    // A leader is read as a spline whose control points are its vertices; unlike for SPLINE, no
    // counts are written.
    for (const TCADPoint3D& P : static_cast<const TcdDXFSpline&>(E).ControlPoints) AddPoint(Out, P);
  } else if ((Kind == "SOLID" || Kind == "3DFACE") && Line) {
    const auto& S = static_cast<const TcdDXFSolid&>(E);
    AddPoint(Out, S.Point());
    AddPoint(Out, S.Point1());
    AddPoint(Out, S.Point2());
    AddPoint(Out, S.Point3());
  } else if (Kind == "TEXT" || Kind == "ATTRIB" || Kind == "ATTDEF") {
    const auto& T = static_cast<const TcdDXFText&>(E);
    AddPoint(Out, T.BasePoint());
    Out += "T " + OneLine(TextOf(C, T)) + "\n";
  } else if (Kind == "MTEXT") {
    const auto& M = static_cast<const TcdDXFMText&>(E);
    AddPoint(Out, M.BasePoint());
    Out += "T " + OneLine(C.TextToUtf8(M.Text)) + "\n";
  } else if (Kind == "INSERT") {
    const auto& I = static_cast<const TcdDXFInsert&>(E);
    AddPoint(Out, I.BasePoint());
    // Children that are no attributes are passed over. Each attribute gives one line of tag and
    // value, such as "T NO=12".
    for (Integer K = 0; K < I.CountChildEntities(); ++K)
      if (const auto* A = dynamic_cast<const TcdDXFAttdef*>(I.ChildEntityAt(K)))
        Out += "T " + OneLine(C.TextToUtf8(A->Tag()) + "=" + TextOf(C, *A)) + "\n";
  } else if (Kind == "DIMENSION") {
    AddPoint(Out, static_cast<const TcdDXFDimension&>(E).DefPoint());
  } else if (Kind == "HATCH") {
    // Two kind codes share the name HATCH, so both have to be classes derived from
    // TcdCADCurvePolygon for this cast to hold.
    AddBoundaries(Out, static_cast<const TcdCADCurvePolygon&>(E));
  } else if (Kind == "IMAGE") {
    AddPoint(Out, static_cast<const TcdDXFImageEnt&>(E).Point());
  } else if (Kind == "VIEWPORT") {
    AddPoint(Out, static_cast<const TcdDXFViewport&>(E).Center);
  }
}

// The extents of the drawn geometry, block references expanded.
class TExtents {
public:
  // Built: whether the dimensions whose block the drawing built (it came
  // without one) count; ezdxf leaves them out, having no geometry for them.
  TExtents(TcdDXFConverter& C, bool Built) : FConverter(C), FBuilt(Built) {}

  void Run() {
    TCADDrawParams Params;
    Params.Matrix = IdentityMatrix4x3();
    TcdDXFLayout* Model = FConverter.ModelLayout();
    // Without a model block no point is added, and the extents are reported as empty.
    if (!Model || !Model->BlockIfAny()) return;
    // Params lives on this function's stack, so the converter's former parameters have to be put
    // back before returning; otherwise it would keep a pointer to a dead object.
    TCADDrawParams* Saved = FConverter.DrawParams();
    FParams = &Params;
    FConverter.SetDrawParams(&Params);
    Params.Insert = nullptr;
    Params.ColorCode = CADColorByLayer;
    // The walk calls Visit for each entity, and its answer decides whether the walk goes down into
    // a composite one. Add uses the matrix Params holds at that moment, which puts the parts of a
    // block where its reference places them.
    Model->BlockIfAny()->IterateChildrenForDrawing(
        &FConverter, [this](TcdDXFEntity* E) { return Visit(*E); }, nullptr);
    FConverter.SetDrawParams(Saved);
  }

  bool Empty() const { return !FAny; }
  bool Curved() const { return FCurved; }
  // Meaningful only when Empty() is false; until a point is added neither corner has been set.
  const TCADPoint3D& Min() const { return FMin; }
  const TCADPoint3D& Max() const { return FMax; }

private:
  void Add(const TCADPoint3D& P) {
    const TCADPoint3D Q = TransformPoint3D(P, FParams->Matrix);
    if (!FAny) {
      // The first point is both minimum and maximum. Merging it with the initial corners could
      // pull a place into the extents where nothing is drawn.
      FMin = FMax = Q;
      FAny = true;
      return;
    }
    FMin = {std::min(FMin.x, Q.x), std::min(FMin.y, Q.y), std::min(FMin.z, Q.z)};
    FMax = {std::max(FMax.x, Q.x), std::max(FMax.y, Q.y), std::max(FMax.z, Q.z)};
  }

  // Answers whether a composite entity goes on into its parts.
  bool Visit(const TcdDXFEntity& E) {
    const std::string Kind = DxfDumpKindName(E);
    if (Kind == "TEXT" || Kind == "MTEXT" || Kind == "ATTRIB" || Kind == "ATTDEF" || Kind == "VIEWPORT" ||
        Kind == "REGION" || Kind == "BODY" || Kind == "3DSOLID" || Kind == "ACAD_TABLE" || Kind == "OLE2FRAME")
      return false;
    // With FBuilt false such a dimension is skipped whole, so the parts of its block are not
    // visited either.
    if (Kind == "DIMENSION" && !FBuilt && static_cast<const TcdDXFDimension&>(E).GeneratedBlock()) return false;
    // Neither adds points of its own: the entities of the block come to Visit one by one and are
    // measured there.
    if (Kind == "INSERT" || Kind == "DIMENSION") return true;
    // A circle, arc or ellipse of no size draws nothing (ezdxf leaves it
    // out too).
    if (const auto* Circle = dynamic_cast<const TcdDXFCircle*>(&E); Circle && Circle->Radius() == 0) return true;
    if (const auto* P = dynamic_cast<const TcdDXFPolyline*>(&E)) {
      // Whatever derives from the polyline but bears neither name, such as a spline, counts as
      // curved. A real polyline does so only when one of its vertices has a bulge, and a leader
      // only when it is a spline.
      if (Kind != "POLYLINE" && Kind != "LEADER") FCurved = true;
      for (Integer I = 0; Kind == "POLYLINE" && I < P->VertexCount(); ++I)
        if (P->VertexAt(I)->Bulge() != 0) FCurved = true;
      if (Kind == "LEADER" && static_cast<const TcdDXFLeader*>(P)->IsSpline) FCurved = true;
      // The points of the drawn curve, not the vertices, so the belly of a bulged segment is part
      // of the extents.
      for (const TCADPoint3D& Q : P->CurvePoints()) Add(Q);
      return true;
    }
    // Marked as curved whatever its edges are; its size is then taken from its box below.
    if (Kind == "HATCH") FCurved = true;
    if (Kind == "POINT") {
      // The position: the display shape of the drawing's point mode is no
      // part of the geometry.
      Add(static_cast<const TcdDXFPoint&>(E).BasePoint());
      return true;
    }
    // Stays false for kinds not listed here and when the entity gives no defining points; the
    // bounding box then takes their place.
    bool Exact = false;
    if (Kind == "LINE" || Kind == "SOLID" || Kind == "3DFACE" || Kind == "IMAGE")
      Exact = E.ForEachDefiningPoint(true, [this](const TCADPoint3D& P) { Add(P); });
    if (!Exact) {
      TCADBox3D B;
      E.GetEntityBox(B);
      if (!IsEmptyBox(B)) {
        // In a box y1 is the top and y2 the bottom, so the lowest corner is made of x1, y2, z1 and
        // the highest of x2, y1, z2.
        Add({B.x1, B.y2, B.z1});
        Add({B.x2, B.y1, B.z2});
      }
    }
    return true;
  }

  TcdDXFConverter& FConverter;
  bool FBuilt;
  // Points at Run's local parameters, so Add may be called only while Run is at work.
  TCADDrawParams* FParams = nullptr;
  TCADPoint3D FMin, FMax;
  bool FAny = false;
  bool FCurved = false;
};

}  // namespace

std::string DxfDumpKindName(const TcdDXFEntity& Entity) {
  static const std::map<Integer, const char*> Names = {
      {CADKindPoint, "POINT"},       {CADKindLine, "LINE"},          {CADKindSolid, "SOLID"},
      {CADKindCircle, "CIRCLE"},     {CADKindArc, "ARC"},            {CADKindEllipse, "ELLIPSE"},
      {CADKindPolyline, "POLYLINE"}, {CADKindSpline, "SPLINE"},      {CADKindLeader, "LEADER"},
      {CADKindInsert, "INSERT"},     {CADKindDimension, "DIMENSION"}, {CADKindMText, "MTEXT"},
      {CADKindText, "TEXT"},         {CADKindAttdef, "ATTDEF"},      {CADKindAttrib, "ATTRIB"},
      {CADKind3dFace, "3DFACE"},     {CADKindImageEnt, "IMAGE"},     {CADKindViewport, "VIEWPORT"},
      {CADKindRegion, "REGION"},     {CADKindBody, "BODY"},          {CADKind3dSolid, "3DSOLID"},
      {CADKindHatch, "HATCH"},       {CADKindCurvePolygon, "HATCH"}, {CADKindAcadTable, "ACAD_TABLE"}, {CADKindOle2Frame, "OLE2FRAME"},
      {CADKindProxy, "ACAD_PROXY_ENTITY"}};
  // Only the low seven bits name the kind; a bit set above them must not hide it, so 0x85 is
  // looked up as 5.
  const Integer Kind = Entity.GetEntityKind() & 0x7F;
  const auto It = Names.find(Kind);
  return It != Names.end() ? It->second : "KIND" + IntToStr(Kind);
}

std::string DumpDxfDrawing(TcdDXFConverter& Converter) {
  std::string Out;
  std::map<std::string, Integer> Counts;
  // In file order (the reader keeps where each entity's text began), not in
  // the drawing order the model sorts them into.
  std::vector<const TcdDXFEntity*> Entities;
  if (TcdDXFLayout* Model = Converter.ModelLayout())
    if (TcdDXFBlock* Block = Model->BlockIfAny())
      for (const auto& Child : Block->Children()) Entities.push_back(Child.get());
  // Stable, so entities with the same source position keep the order they have in the block and
  // the dump does not vary between runs.
  std::stable_sort(Entities.begin(), Entities.end(), [](const TcdDXFEntity* A, const TcdDXFEntity* B) {
    return A->GetSourceStart() < B->GetSourceStart();
  });
  for (const TcdDXFEntity* Entity : Entities) {
    const TcdDXFEntity& E = *Entity;
    const std::string Kind = DxfDumpKindName(E);
    ++Counts[Kind];
    const Integer Handle = E.GetEntityHandle();
    const TcdDXFLayer* Layer = E.GetEntityLayer();
    // An entity without a layer is put on "0", so the line keeps its number of fields.
    Out += "E " + (Handle == CADNoHandle ? std::string("-") : IntToHex(Handle, 1)) + " " + Kind + " " +
           (Layer ? Converter.TextToUtf8(Layer->Name()) : std::string("0")) + "\n";
    AddEntity(Out, Converter, E, Kind);
    if (const std::string Colour = OwnColour(E.GetColorCode()); !Colour.empty()) Out += "K " + Colour + "\n";
  }
  // The hatches of the blocks (not the layouts' own blocks), not counted:
  // their boundaries are compared like the model space's.
  if (const TcdDXFSection* Blocks = Converter.Blocks()) {
    // A layout without a block puts a null into this set. That does no harm, because the loop
    // below drops null blocks before it looks here.
    std::set<const TcdDXFEntity*> LayoutBlocks;
    for (Integer I = 0; I < Converter.LayoutCount(); ++I)
      if (TcdDXFLayout* L = Converter.LayoutAt(I)) LayoutBlocks.insert(L->BlockIfAny());
    for (const auto& Child : Blocks->Children()) {
      const auto* Block = dynamic_cast<const TcdDXFBlock*>(Child.get());
      if (!Block || LayoutBlocks.count(Block)) continue;
      for (const auto& Entity : Block->Children()) {
        if (DxfDumpKindName(*Entity) != "HATCH") continue;
        const TcdDXFLayer* Layer = Entity->GetEntityLayer();
        Out += "E " + IntToHex(Entity->GetEntityHandle(), 1) + " HATCH " +
               (Layer ? Converter.TextToUtf8(Layer->Name()) : std::string("0")) + "\n";
        AddEntity(Out, Converter, *Entity, "HATCH");
      }
    }
  }
  // The map gives the kinds in sorted order. Only the model space loop raised the counts, so the
  // hatches printed from the blocks are not in them.
  for (const auto& [Kind, Count] : Counts) Out += "C " + Kind + " " + IntToStr(Count) + "\n";
  // The set sorts the names and merges those that differ only in case.
  std::set<std::string> Layers;
  for (Integer I = 0; I < Converter.CountInSection(CADSectionLayer); ++I)
    if (const TcdDXFLayer* L = Converter.LayerAt(I)) Layers.insert(Upper(Converter.TextToUtf8(L->Name())));
  for (const std::string& L : Layers) Out += "L " + L + "\n";
  std::map<std::string, std::string> LayerColours;
  for (Integer I = 0; I < Converter.CountInSection(CADSectionLayer); ++I)
    if (const TcdDXFLayer* L = Converter.LayerAt(I))
      if (const std::string Colour = OwnColour(L->GetColorCode()); !Colour.empty())
        LayerColours.emplace(Upper(Converter.TextToUtf8(L->Name())), Colour);
  for (const auto& [Name, Colour] : LayerColours) Out += "Y " + Name + " " + Colour + "\n";
  auto Write = [&Out](const char* Tag, const TExtents& X) {
    if (X.Empty()) {
      Out += std::string(Tag) + " empty\n";
    } else {
      Out += std::string(Tag) + " " + Num(X.Min().x) + " " + Num(X.Min().y) + " " + Num(X.Min().z) + " " +
             Num(X.Max().x) + " " + Num(X.Max().y) + " " + Num(X.Max().z) + "\n";
    }
  };
  TExtents X(Converter, false);
  X.Run();
  // Taken from the walk without the built dimensions, so curves inside those never change this
  // line.
  Out += std::string("G ") + (X.Curved() ? "curved" : "straight") + "\n";
  Write("X", X);
  // With the dimensions the drawing built, when there are any.
  bool Built = false;
  for (const TcdDXFEntity* E : Entities)
    if (const auto* D = dynamic_cast<const TcdDXFDimension*>(E); D && D->GeneratedBlock()) Built = true;
  if (Built) {
    // A fresh object, because the corners and flags only ever grow: running X again would mix the
    // results of both walks.
    TExtents XB(Converter, true);
    XB.Run();
    Write("XB", XB);
  }
  return Out;
}
