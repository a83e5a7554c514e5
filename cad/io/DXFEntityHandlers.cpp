// Handlers of the graphical DXF objects: each collects its object's groups
// and writes them into its model entity.
#include "cad/io/DXFHandlers.h"
#include "cad/io/shared/DWGProxyGraphics.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADText.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Cuts bytes up to and including the space from both ends. The cast to Byte keeps characters above
// 127 from counting as negative and being cut too. A text of nothing but blanks comes out empty: B
// runs up to E and the second loop stops at once.
std::string TrimmedText(const std::string& Text) {
  size_t B = 0, E = Text.size();
  while (B < E && static_cast<Byte>(Text[B]) <= ' ') ++B;
  while (E > B && static_cast<Byte>(Text[E - 1]) <= ' ') --E;
  return Text.substr(B, E - B);
}

Double Degrees(Double Radians) { return Radians * 180.0 / std::numbers::pi; }

// Answers -1 for a character that is no hex digit; the callers test for a negative result before
// they use the number.
Integer HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Marks a point the file has not given. The text handlers put it into P(1) before any group is
// read, so a missing group 11 reaches the model as this mark and not as the origin.
const TCADPoint3D UnsetPoint{CADUnsetCoordinate, CADUnsetCoordinate, CADUnsetCoordinate};

// --- Pen entities --------------------------------------------------------------------------

class TdxfPenLine : public TdxfEntity {
public:
  // The pen, line, solid and face handlers form a chain: each runs the step of its parent first
  // and then adds its own slots, so a face passes through all of them.
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    ApplyPen(Reader);
  }

protected:
  // Works on whatever Model points to at the time, which the ACIS handler uses to send these
  // values to an inner entity. Where Model is no pen line, just the line type step is run.
  void ApplyPen(TdxfReader& Reader) {
    ApplyLineType(Reader);
    if (auto* L = dynamic_cast<TcdDXFPenLine*>(Model)) {
      L->SetPoint(P(0));
      L->SetExtrusionDir(Extrusion);
      L->SetThickness(static_cast<Single>(Thickness));
    }
  }
};

class TdxfLine : public TdxfPenLine {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfPenLine::ApplyGroups(Reader);
    if (auto* L = dynamic_cast<TcdDXFLine*>(Model)) L->SetPoint1(P(1));
  }
};

class TdxfSolid : public TdxfLine {
public:
  // Adds the third and fourth corners to the two that the pen and line steps have set.
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfLine::ApplyGroups(Reader);
    if (auto* S = dynamic_cast<TcdDXFSolid*>(Model)) {
      S->SetPoint2(P(2));
      S->SetPoint3(P(3));
    }
  }
};

class TdxfFace : public TdxfSolid {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfSolid::ApplyGroups(Reader);
    if (auto* F = dynamic_cast<TcdDXF3dFace*>(Model)) F->InvisibleEdges = I(70);
  }
};

class TdxfImageEnt : public TdxfSolid {
public:
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 340) {
      // The handle goes straight into the model while the groups are being read, without passing
      // through a slot; ApplyGroups has nothing left to do for it.
      if (auto* Image = dynamic_cast<TcdDXFImageEnt*>(Model)) Image->ImageDefHandle = Reader.HandleValue();
      return;
    }
    TdxfSolid::TakeGroup(Reader);
  }
};

class TdxfPoint : public TdxfEntity {
public:
  // Sets the same three values as the pen step, but does not derive from it: no line type is
  // applied here.
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    if (auto* Pt = dynamic_cast<TcdDXFPoint*>(Model)) {
      Pt->SetBasePoint(P(0));
      Pt->SetExtrusionDir(Extrusion);
      Pt->SetThickness(static_cast<Single>(Thickness));
    }
  }
};

class TdxfVertex : public TdxfEntity {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    // A vertex owns no objects after it. The flag is cleared after the base step, so whatever that
    // step left in it does not count.
    EntitiesFollow = false;
    auto* V = dynamic_cast<TcdDXFVertex*>(Model);
    if (!V) return;
    V->SetPoint(P(0));
    V->SetStartWidth(static_cast<Single>(D(40)));
    V->SetEndWidth(static_cast<Single>(D(41)));
    V->SetBulge(D(42));
    V->SetFlags(static_cast<Byte>(I(70)));
    // Face numbers only where the file gives some.
    if (I(71) || I(72) || I(73) || I(74)) {
      // One number other than 0 is enough to write all four: a triangle 1, 2, 3 also passes on 0
      // as its fourth index.
      V->SetFaceIndex1(I(71));
      V->SetFaceIndex2(I(72));
      V->SetFaceIndex3(I(73));
      V->SetFaceIndex4(I(74));
    }
  }
};

// --- Polylines and curves --------------------------------------------------------------------

// Ends a run of children (a polyline's vertices, an insert's attributes)
// that lacks its SEQEND: the object that stands in its place is counted,
// or the drawing's EOF. A run of none is the object's own slip, counted at
// the object.
void NoteMissingSeqend(TdxfReader& Reader, const TdxfEntity& Object) {
  // A cut file is noted as such.
  if (Object.EndRead || Reader.TextCut()) return;
  // No follower was read, so the note goes to the line of the object itself and names its kind.
  // The name is cut at its first space; without a space, find gives npos and substr keeps the
  // whole name.
  if (Object.FollowersRead == 0) {
    const std::string Name = Object.Model ? Object.Model->GetEntityName() : std::string();
    Reader.Converter()->LoadNotes().Add(DxfNoteMissingFollowers, Object.SourceLine, Name.substr(0, Name.find(' ')));
    return;
  }
  // Some followers came but their end did not. The place is the group that stands where SEQEND
  // should be, or the line of the EOF group when the drawing ended there.
  Reader.NoteDamagedWord(Reader.EndPlaceLine());
}

// Serves two purposes: with FTakesVertices it reads a POLYLINE and the objects after it; without
// it, it is the base of the light polyline, circle, ellipse, spline and leader handlers, which own
// no vertex objects.
class TdxfPolyLine : public TdxfEntity {
public:
  TdxfPolyLine() = default;
  // TakesVertices: a POLYLINE, which owns the VERTEX objects after it.
  explicit TdxfPolyLine(bool TakesVertices) : FTakesVertices(TakesVertices) {}
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    ApplyPolyline(Reader);
    // The vertices follow whatever group 66 says: from R2000 on it is
    // optional, and writers leave it out.
    if (FTakesVertices) EntitiesFollow = Model != nullptr;
  }
  // Only vertices and their SEQEND belong to a polyline: where a writer
  // leaves the SEQEND out, the next object of another kind is read as
  // itself.
  bool EndsBefore(std::string_view Word) const override {
    // With FTakesVertices off this is false for every word. With it on, a LINE after the vertices
    // answers true and ends the run, while a further VERTEX or the SEQEND does not.
    return FTakesVertices && !IsObjectName(Word, "VERTEX") && !IsObjectName(Word, "SEQEND");
  }
  bool TakesVertices() const override { return FTakesVertices; }
  void ChildrenRead(TdxfReader& Reader) override {
    if (FTakesVertices) NoteMissingSeqend(Reader, *this);
  }
  // A vertex taken lives on in the polyline's array: the child's model is
  // that one from now on.
  bool AddChild(TdxfReader& Reader, TdxfEntity& Child) override {
    // A child the base step refuses keeps its own model; the redirection below must not happen
    // then, as the last vertex of the array would be an earlier one.
    if (!TdxfEntity::AddChild(Reader, Child)) return false;
    if (auto* L = dynamic_cast<TcdDXFPolyline*>(Model); L && L->VertexCount() > 0)
      Child.Model = L->VertexAt(L->VertexCount() - 1);
    return true;
  }

protected:
  bool FTakesVertices = false;
  void ApplyPolyline(TdxfReader& Reader) {
    ApplyLineType(Reader);
    auto* L = dynamic_cast<TcdDXFPolyline*>(Model);
    if (!L) return;
    L->SetPoint(P(0));
    L->SetExtrusionDir(Extrusion);
    L->SetThickness(static_cast<Single>(Thickness));
    L->SetLineTypeScale(L->GetLineTypeScale());
    L->SetDefaultStartWidth(static_cast<Single>(D(40)));
    L->SetDefaultEndWidth(static_cast<Single>(D(41)));
    L->SetConstantWidth(static_cast<Single>(D(43)));
    L->SetFlags(I(70));
    // Bit 1 of group 70 closes the polyline, whatever the other bits say: 129 (128 + 1) is closed,
    // 128 is not.
    L->SetClosed((I(70) & 1) != 0);
    // Groups 73 and 74, unless 0, replace 71 and 72 in the slots themselves: with 71 = 4 and 73 =
    // 6, mesh M becomes 6. A derived handler that needs the original 71 must save it before this
    // step, as the spline does.
    if (I(73) != 0) I(71) = I(73);
    if (I(74) != 0) I(72) = I(74);
    L->SetMeshM(I(71));
    L->SetMeshN(I(72));
  }
};

class TdxfLWPline : public TdxfPolyLine {
public:
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 10) {
      // The next group 10 is what ends a vertex, since its widths and bulge follow its point. The
      // flush must come before the base call at the end, which overwrites P(0) with the new x.
      if (Pending) Flush();
      Pending = true;
    } else if (Reader.Code() == 90 && !Pending) {
      // The count serves to reserve room before the first vertex. The vertices themselves are
      // counted by their groups 10, so a wrong count here adds or drops none.
      if (auto* L = dynamic_cast<TcdDXFPolyline*>(Model)) L->ReserveVertices(Reader.IntValue());
    }
    TdxfPolyLine::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader& Reader) override {
    // The last vertex has no group 10 after it and is added here. This has to precede the polyline
    // step: Flush also clears the width slots, which that step would otherwise apply as the
    // default widths of the whole polyline.
    if (Pending) Flush();
    Pending = false;
    TdxfPolyLine::ApplyGroups(Reader);
    // The vertices were groups of this object, so no objects after it belong to it.
    EntitiesFollow = false;
  }

private:
  void Flush() {
    if (!Model) return;
    // The points of a light polyline have no z of their own; the elevation of the object gives it
    // to each one.
    P(0).z = Elevation;
    if (auto* L = dynamic_cast<TcdDXFPolyline*>(Model))
      L->AddVertex(P(0), static_cast<Single>(D(40)), static_cast<Single>(D(41)), D(42));
    // Widths and bulge hold for one vertex. Without the reset, a vertex with bulge 1 followed by
    // one without group 42 would give both the bulge 1.
    D(40) = D(41) = D(42) = 0;
  }
  bool Pending = false;
};

class TdxfCircle : public TdxfPolyLine {
public:
  // An end angle of 360 stands until group 51 replaces it, so an arc given without angles runs all
  // the way round.
  TdxfCircle() { D(51) = 360.0; }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfPolyLine::ApplyGroups(Reader);
    // The two casts are tested apart from each other, so this one handler serves both CIRCLE and
    // ARC: the angles are set just where the model is an arc.
    if (auto* C = dynamic_cast<TcdDXFCircle*>(Model)) {
      C->SetPoint(P(0));
      C->SetRadius(D(40));
    }
    if (auto* A = dynamic_cast<TcdDXFArc*>(Model)) {
      A->SetStartAngle(D(50));
      A->SetEndAngle(D(51));
    }
  }
};

class TdxfEllipse : public TdxfCircle {
public:
  // The end parameter in radians: an ellipse without groups 41 and 42 is a full one, from 0 to 360
  // degrees after the conversion.
  TdxfEllipse() { D(42) = 2 * std::numbers::pi; }
  void ApplyGroups(TdxfReader& Reader) override {
    // An ellipse gives its start and end in groups 41 and 42 as radians, while the circle step
    // reads degrees from slots 50 and 51. They are moved there before that step runs: 42 = 3.14159
    // arrives as an end angle of about 180.
    D(50) = Degrees(D(41));
    D(51) = Degrees(D(42));
    TdxfCircle::ApplyGroups(Reader);
    if (auto* E = dynamic_cast<TcdDXFEllipse*>(Model)) {
      // Set after the circle step, which hands slot 40 on as a radius; for an ellipse the same
      // slot is the ratio of its axes, and P(1) is the end of the major axis.
      E->SetMajorAxisEnd(P(1));
      E->SetRatio(D(40));
    }
  }
};

class TdxfSpline : public TdxfPolyLine {
public:
  void TakeGroup(TdxfReader& Reader) override {
    auto* Sp = dynamic_cast<TcdDXFSpline*>(Model);
    const Integer Code = Reader.Code();
    // Each point starts anew: one given without its z lies at z = 0.
    if (Sp && Code == 10) {
      // A group 10 brings just the x of a new point; y and z come later. So the point before it is
      // complete now and is stored, then the slot is cleared, and the base call at the end fills
      // in the new x. This order must stay.
      if (ControlPending) Sp->ControlPoints.push_back(P(0));
      ControlPending = true;
      P(0) = {};
    } else if (Sp && Code == 11) {
      if (FitPending) Sp->FitPoints.push_back(P(1));
      FitPending = true;
      P(1) = {};
    } else if (Sp && Code == 40) {
      // Knots and weights repeat, and a slot would keep just the last of them, so they are added
      // to the model as they come.
      Sp->AddKnot(static_cast<Single>(Reader.FloatValue()));
    } else if (Sp && Code == 41) {
      Sp->Weights.push_back(Reader.FloatValue());
    }
    TdxfPolyLine::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader& Reader) override {
    if (auto* Sp = dynamic_cast<TcdDXFSpline*>(Model)) {
      // No further group 10 or 11 comes to push the last control point and the last fit point, so
      // they are stored here.
      if (ControlPending) Sp->ControlPoints.push_back(P(0));
      if (FitPending) Sp->FitPoints.push_back(P(1));
    }
    ControlPending = FitPending = false;
    // Saved first because group 73 of a spline, its number of control points, would replace it: a
    // spline of degree 3 with 73 = 8 would otherwise get the degree 8.
    const Integer Degree = I(71);  // the polyline step reuses the slot for mesh counts
    TdxfPolyLine::ApplyGroups(Reader);
    if (auto* Sp = dynamic_cast<TcdDXFSpline*>(Model)) {
      Sp->StartTangent = P(2);
      Sp->EndTangent = P(3);
      ApplyDegree(*Sp, Degree);
    }
  }

protected:
  // A hook for handlers that collect points as a spline does but whose group 71 means something
  // else; the leader overrides it to do nothing.
  virtual void ApplyDegree(TcdDXFSpline& Spline, Integer Degree) { Spline.SetDegree(Degree); }
  bool ControlPending = false;
  bool FitPending = false;
};

class TdxfLeader : public TdxfSpline {
public:
  // The arrow is on unless the file says otherwise: a leader without group 71 keeps this 1.
  TdxfLeader() { I(71) = 1; }
  void TakeGroup(TdxfReader& Reader) override {
    auto* L = dynamic_cast<TcdDXFLeader*>(Model);
    switch (Reader.Code()) {
      // Passed on to the spline step, 40 and 41 would be stored as a knot and a weight, so they
      // are dropped here.
      case 40:
      case 41:
      case 211: return;  // the model turns the arrow along the first segment
      case 1005:
        if (L) L->ArrowBlockHandle = Reader.Value();
        return;
      // In the extended data a 1070 names the style group whose value follows in a 1040: 1070 = 40
      // and then 1040 = 2.5 sets DimScale to 2.5, while 1070 = 41 makes the next 1040 the arrow
      // size.
      case 1070: XDataCode = Reader.IntValue(); return;
      case 1040:
        if (L && XDataCode == 40) L->DimScale = static_cast<Single>(std::fabs(Reader.FloatValue()));
        if (L && XDataCode == 41) L->SetArrowSize(static_cast<Single>(std::fabs(Reader.FloatValue())));
        return;
      default: TdxfSpline::TakeGroup(Reader);
    }
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfSpline::ApplyGroups(Reader);
    if (auto* L = dynamic_cast<TcdDXFLeader*>(Model)) {
      L->ArrowHeadOn = I(71) != 0 ? 1 : 0;
      L->IsSpline = I(72) == 1 ? 1 : 0;
    }
  }

protected:
  // Group 71 of a leader is its arrow flag, not a degree.
  void ApplyDegree(TcdDXFSpline&, Integer) override {}

private:
  Integer XDataCode = 0;
};

// --- Inserts, dimensions, texts --------------------------------------------------------------

class TdxfInsert : public TdxfEntity {
public:
  // Scales that the file leaves out count as 1; a slot left at 0 would flatten the block to
  // nothing along that axis.
  TdxfInsert() { D(41) = D(42) = D(43) = 1.0; }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    // Attributes follow where group 66 says so; a dimension takes none.
    EntitiesFollow = Model && FollowersAnnounced && !IsDimension();
    auto* Ins = dynamic_cast<TcdDXFInsert*>(Model);
    if (!Ins) return;
    TcdDXFConverter* C = Reader.Converter();
    Ins->SetConverter(C);
    // A block defined further on in the file is looked up again once the
    // drawing is read; a dimension without its block builds one then.
    if (C->Reading()) Ins->SetDeferredConverter(C);
    Ins->SetBasePoint(P(0));
    Ins->SetExtrusionDir(Extrusion);
    Ins->SetScale({D(41), D(42), D(43)});
    Ins->SetInsertRotation(static_cast<Single>(D(50)));
    Ins->SetBlock(Ins->LookupBlock(C, S(2)));
    // In an insert these are the counts and spacings of its columns and rows. A dimension uses
    // group 70 for its type, which must not be taken for a column count.
    if (!IsDimension()) Ins->SetCells(I(70), I(71), D(44), D(45));
  }
  // Attributes (group 66) run to their SEQEND, or where a writer leaves it
  // out, to the next object of another kind, read as itself.
  bool EndsBefore(std::string_view Word) const override {
    return !IsObjectName(Word, "ATTRIB") && !IsObjectName(Word, "SEQEND");
  }
  void ChildrenRead(TdxfReader& Reader) override { NoteMissingSeqend(Reader, *this); }

protected:
  virtual bool IsDimension() const { return false; }
};

class TdxfDimension : public TdxfInsert {
public:
  // Turns off what an insert does with the same groups: the attributes after it and the columns
  // and rows.
  bool IsDimension() const override { return true; }
  // The overrides come as extended data of the application "ACAD": after
  // "DSTYLE" and "{", pairs of a 1070 naming the style group and the value
  // (1040 a number, 1070 an integer, 1000 a text, 1005 a handle).
  void TakeGroup(TdxfReader& Reader) override {
    const Integer Code = Reader.Code();
    if (Code < 1000) {
      // Group 42 shares its slot with the insert's y scale (1 unless given).
      if (Code == 42) MeasurementGiven = true;
      TdxfInsert::TakeGroup(Reader);
      return;
    }
    if (Code == 1001) {
      // The data of another application is skipped until the next 1001, so its 1070 groups cannot
      // be taken for style groups.
      OtherApplication = TrimmedText(Reader.TextValue()) != "ACAD";
      KeyPending = false;
      return;
    }
    if (OtherApplication) return;
    // A key holds for the one group right after it. Clearing it before the switch means that any
    // other code in between, such as a brace, breaks the pair and leaves no stale key.
    const bool Value = KeyPending;
    KeyPending = false;
    switch (Code) {
      // A 1070 can be a key or a value, told apart by whether a key is waiting: 1070 = 40, 1040 =
      // 2.5, 1070 = 73, 1070 = 0 gives the two overrides 40 = 2.5 and 73 = 0.
      case 1070:
        if (Value)
          Overrides.push_back({XDataCode, static_cast<Double>(Reader.IntValue()), {}});
        else {
          XDataCode = Reader.IntValue();
          KeyPending = true;
        }
        return;
      case 1040:
        if (Value) Overrides.push_back({XDataCode, Reader.FloatValue(), {}});
        return;
      case 1000:
        if (Value) Overrides.push_back({XDataCode, 0, Reader.TextValue()});
        return;
      case 1005:
        // An arrow block by its record's handle.
        if (Value) Overrides.push_back({XDataCode, static_cast<Double>(Reader.HandleValue()), {}});
        return;
      default: return;
    }
  }
  void ApplyGroups(TdxfReader& Reader) override {
    const Double LineAngle = D(50);  // (50) a rotated dimension's line
    // The insert step takes slot 50 as the rotation of the block. In a dimension 50 is the angle
    // of its line, so that is saved above and 54 put in its place before the step runs.
    D(50) = D(54);
    TdxfInsert::ApplyGroups(Reader);
    auto* Dim = dynamic_cast<TcdDXFDimension*>(Model);
    if (!Dim) return;
    Dim->LineAngle = LineAngle;
    Dim->LineAngleKnown = true;
    // A dimension that names no style has the drawing's "STANDARD" one.
    const std::string StyleName = TrimmedText(S(3));
    Dim->SetStyle(Reader.Converter()->DimStyleByName(StyleName.empty() ? "STANDARD" : StyleName));
    // The insert step has just used slots 41 to 43 as scales, but in a dimension 42 is the
    // measurement: a measured 25.4 would stretch the block 25.4 times in y. The block of a
    // dimension is drawn at its own size.
    Dim->SetScale({1, 1, 1});
    Dim->SetDefPoint(P(0));
    Dim->TextPosition = P(1);
    // Replaces the base point set by the insert step: that took P(0), which in a dimension is the
    // definition point.
    Dim->SetBasePoint(P(2));
    Dim->SetLinDefPoint1(P(3));
    Dim->SetLinDefPoint2(P(4));
    Dim->DefPoint4 = P(5);
    Dim->DefPoint5 = P(6);
    Dim->Flags = static_cast<Byte>(I(70));
    Dim->SetTextOverride(S(1));
    // The slot holds 1 even where the file gives nothing, so the flag decides. Without group 42,
    // or with a value that is not finite, the model keeps the measurement it had.
    if (MeasurementGiven && std::isfinite(D(42))) Dim->Measurement = D(42);
    // Kept in the dimension's own copy of its style, in file order.
    for (const TOverride& O : Overrides) {
      // Codes 5 to 7 take their value as a trimmed text and pass no number; those of the second
      // branch pass both fields on, and a code in neither range is dropped. As the list is in file
      // order, a later entry for the same code is applied last.
      if (O.Code >= 5 && O.Code <= 7)
        Dim->Overrides().SetByGroup(O.Code, 0, TrimmedText(O.Text));
      else if (O.Code == 3 || (O.Code >= 40 && O.Code <= 289) || (O.Code >= 342 && O.Code <= 344))
        Dim->Overrides().SetByGroup(O.Code, O.Number, O.Text);
    }
  }

private:
  // One override: the style group and its value. Number is filled from 1040, 1070 and 1005, Text
  // from 1000; the other field stays 0 or empty.
  struct TOverride {
    Integer Code;
    Double Number;
    std::string Text;
  };
  Integer XDataCode = 0;
  bool KeyPending = false;
  bool OtherApplication = false;
  bool MeasurementGiven = false;
  std::vector<TOverride> Overrides;
};

// An arc-length dimension: the dimension's groups, with its type given by
// the object (the second group 70 is its partial-arc flag, and 40, 41 its
// angles, which the points already give).
class TdxfArcDimension : public TdxfDimension {
public:
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 70) {
      // The first 70 is the type; a later one must not replace it. Neither reaches the slot, which
      // ApplyGroups fills.
      if (!TypeSeen) Type = Reader.IntValue();
      TypeSeen = true;
      return;
    }
    TdxfDimension::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader& Reader) override {
    // The upper four bits are flags and are kept, the lower four are the form and are replaced: a
    // type of 37 (0x25) keeps 0x20 and gets the arc-length form for its 5. This must be done
    // before the dimension step, which reads the slot.
    I(70) = (Type & 0xF0) | TcdDXFDimension::ArcLengthForm;
    TdxfDimension::ApplyGroups(Reader);
  }

private:
  Integer Type = 0;
  bool TypeSeen = false;
};

class TdxfText : public TdxfEntity {
public:
  TdxfText() {
    P(1) = UnsetPoint;
    // The width factor, 1 unless group 41 gives one.
    D(41) = 1.0;
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    auto* T = dynamic_cast<TcdDXFText*>(Model);
    if (!T) return;
    T->SetTextString(S(1));
    T->SetStyle(Reader.Converter()->StyleByName(S(7)));
    T->SetBasePoint(P(0));
    T->SetPoint1(P(1));
    T->SetExtrusionDir(Extrusion);
    T->SetHeight(D(40));
    T->WidthFactor = static_cast<Single>(D(41));
    T->Rotation = static_cast<Single>(D(50));
    T->SetObliqueAngle(static_cast<Single>(D(51)));
    T->SetGeneration(static_cast<Byte>(I(71)));
    T->HAlign = static_cast<Byte>(I(72));
    T->VAlign = static_cast<Byte>(I(73));
  }
};

class TdxfAttdef : public TdxfText {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    // An attribute has its vertical alignment in group 74, where a plain text has it in 73. Moving
    // it before the text step lets that step serve both.
    I(73) = I(74);
    TdxfText::ApplyGroups(Reader);
    if (auto* A = dynamic_cast<TcdDXFAttdef*>(Model)) {
      A->SetTag(S(2));
      A->Flags = static_cast<Byte>(I(70));
    }
  }
};

class TdxfMText : public TdxfEntity {
public:
  TdxfMText() { P(1) = UnsetPoint; }
  void TakeGroup(TdxfReader& Reader) override {
    const Integer Code = Reader.Code();
    // From group 101 on, R2018 files describe the text's columns with the
    // text's own group codes (10 the direction, 11 the insertion point, 40
    // the width ...): none of them is the text's. Extended data after them
    // is the entity's again.
    if (Code == 101) Embedded = true;
    // Once set, Embedded stays set for the rest of the object: a second 40 after the 101 cannot
    // overwrite the text height, while codes from 1000 on still pass.
    if (Embedded && Code < 1000) return;
    // The pieces are joined as bytes first: a UTF-8 character may be split
    // between two of them.
    if (Reader.Code() == 3) {
      Pieces.append(Reader.ValueView());
      return;
    }
    if (Reader.Code() == 1) {
      // Kept apart from the pieces of group 3, so that it is joined after them wherever it stands
      // among the groups. A further group 1 replaces it and is not appended.
      Last.assign(Reader.ValueView());
      return;
    }
    TdxfEntity::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    auto* M = dynamic_cast<TcdDXFMText*>(Model);
    if (!M) return;
    TcdDXFConverter* C = Reader.Converter();
    M->SetInsertRotation(static_cast<Single>(D(50)));
    // Converted just once, over the joined bytes: a character of two bytes with its halves in
    // different groups is whole again here.
    M->Text = Reader.DrawingText(Pieces + Last);
    M->SetStyle(C->StyleByName(S(7)));
    M->SetBasePoint(P(0));
    M->SetXDirection(P(1));
    M->SetExtrusionDir(Extrusion);
    M->TextHeight = D(40);
    M->ReferenceWidth = static_cast<Single>(D(41));
    M->LineSpacingFactor = static_cast<Single>(D(44));
    M->SetAttachment(static_cast<Byte>(I(71)));
  }

private:
  std::string Pieces;
  std::string Last;
  bool Embedded = false;
};

// --- Viewports and special entities ----------------------------------------------------------

class TdxfViewport : public TdxfEntity {
public:
  // Values for groups the file leaves out: status and number 1, and a view straight down the z
  // axis, as a direction of zero length would give no view.
  TdxfViewport() {
    I(68) = 1;
    I(69) = 1;
    P(6) = {0, 0, 1};
  }
  void TakeGroup(TdxfReader& Reader) override {
    // The slots are filled first; the branches below then handle what a slot cannot hold, such as
    // the repeated group 341, or what comes as extended data.
    TdxfEntity::TakeGroup(Reader);
    auto* V = dynamic_cast<TcdDXFViewport*>(Model);
    if (!V) return;
    const Integer Code = Reader.Code();
    if (Code == 90) V->StatusFlags = Reader.IntValue();
    else if (Code == 340) V->ClipBoundaryHandle = Reader.HandleValue();
    else if (Code == 341) V->FrozenLayers.push_back(Reader.HandleValue());
    else if (Code == 1001) V->ApplicationName = Reader.TextValue();
    else if (V->ApplicationName == "ACAD") {
      if (Code == 1003) {
        // The extended data names frozen layers while group 341 gives handles. The name is turned
        // into the handle of its layer, so that the list holds one kind of entry.
        if (TcdDXFLayer* L = Reader.Converter()->LayerByName(Reader.TextValue()))
          V->FrozenLayers.push_back(L->GetEntityHandle());
      } else if (Code == 1010 || Code == 1020 || Code == 1030) {
        // Counts single coordinates, not points: values 1 to 3 are x, y, z of the view target and
        // 4 to 6 those of the view direction. The fifth value goes to Axis(P(6), 1), the y of the
        // direction; later ones are ignored.
        ++PointValues;
        const Double X = Reader.FloatValue();
        if (PointValues >= 1 && PointValues <= 3) Axis(P(7), PointValues - 1) = X;
        if (PointValues >= 4 && PointValues <= 6) Axis(P(6), PointValues - 4) = X;
      } else if (Code == 1040) {
        // The meaning of a 1040 lies in its position: twist angle, view height, then x and y of
        // the view centre. They overwrite the slots of the plain groups, so ApplyGroups hands on
        // the extended data's values where those come later.
        ++RealValues;
        const Double X = Reader.FloatValue();
        if (RealValues == 1) D(51) = X;
        else if (RealValues == 2) D(45) = X;
        else if (RealValues == 3) P(2).x = X;
        else if (RealValues == 4) P(2).y = X;
      }
    }
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    auto* V = dynamic_cast<TcdDXFViewport*>(Model);
    if (!V) return;
    V->Center = P(0);
    V->ViewCenter = P(2);
    V->ViewDirection = P(6);
    V->ViewTarget = P(7);
    V->Width = static_cast<Single>(D(40));
    V->Height = static_cast<Single>(D(41));
    V->FrontClip = static_cast<Single>(D(43));
    V->BackClip = static_cast<Single>(D(44));
    V->ViewHeight = static_cast<Single>(D(45));
    V->TwistAngle = static_cast<Single>(D(51));
    V->Status = I(68);
    V->ID = I(69);
  }

private:
  // Answers a reference, so that the caller can assign a coordinate by its index; the index is 0
  // to 2 by the range checks of the callers.
  static Double& Axis(TCADPoint3D& P, Integer Index) { return Index == 0 ? P.x : Index == 1 ? P.y : P.z; }
  Integer PointValues = 0;
  Integer RealValues = 0;
};

class TdxfACIS : public TdxfPenLine {
public:
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() == 1 || Reader.Code() == 3) {
      // The pieces are joined in file order as raw bytes, with nothing put between them and no
      // conversion to the drawing's page.
      if (auto* A = dynamic_cast<TcdDXFACISEntity*>(Model)) A->Data.append(Reader.ValueView());
      return;
    }
    TdxfPenLine::TakeGroup(Reader);
  }
  void ApplyGroups(TdxfReader& Reader) override {
    auto* A = dynamic_cast<TcdDXFACISEntity*>(Model);
    if (!A) {
      TdxfPenLine::ApplyGroups(Reader);
      return;
    }
    // The pen properties go to the inner pen entity.
    Model = &A->InnerLine();
    // The parent steps write to whatever Model points to. It is aimed at the inner line for this
    // call and must be set back right after it, or the rest of the load would work on the inner
    // line in place of the entity.
    TdxfPenLine::ApplyGroups(Reader);
    Model = A;
    EntitiesFollow = false;
    // The base step ran on the inner line, so the handle ended up there; it is copied so that the
    // entity itself can be found by it.
    A->SetEntityHandle(A->InnerLine().GetEntityHandle());
  }
};

class TdxfAcadTable : public TdxfEntity {
public:
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    if (auto* T = dynamic_cast<TcdDXFAcadTable*>(Model)) {
      T->BlockName = S(2);
      T->InsertPoint = P(0);
    }
  }
};

class TdxfOLE : public TdxfEntity {
public:
  void TakeGroup(TdxfReader& Reader) override {
    auto* F = dynamic_cast<TcdDXFOle2Frame*>(Model);
    if (!F || Reader.Code() != 310) {
      TdxfEntity::TakeGroup(Reader);
      return;
    }
    // After the first damaged piece the rest is passed over: later good pieces would not join up
    // with the data dropped, and the frame is noted once.
    if (Damaged) return;
    const std::string_view V = Reader.ValueView();
    // Checked before anything is added: an odd number of digits or one wrong character marks the
    // whole piece as damaged. An empty value passes as hex.
    bool Hex = V.size() % 2 == 0;
    for (const char C : V) Hex = Hex && HexValue(C) >= 0;
    if (Hex) {
      try {
        F->AppendHexData(std::string(V));
        return;
      } catch (const Exception&) {
      }
    }
    // Damaged data: the frame keeps none of it; the load goes on.
    Damaged = true;
    // Pieces added before the damaged one go too, so the frame holds either all of its data or
    // none.
    F->Data.clear();
    Reader.NoteBadOle();
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    if (auto* F = dynamic_cast<TcdDXFOle2Frame*>(Model)) {
      F->SetBasePoint(P(0));
      F->SetPoint1(P(1));
      F->ObjectType = static_cast<Byte>(I(71));
    }
  }

private:
  bool Damaged = false;
};

class TdxfProxy : public TdxfEntity {
public:
  void TakeGroup(TdxfReader& Reader) override {
    if (Reader.Code() != 310) {
      TdxfEntity::TakeGroup(Reader);
      return;
    }
    const std::string_view V = Reader.ValueView();
    // Two digits make a byte: "4A" gives 4 * 16 + 10 = 74. A pair with a wrong digit gives a 0
    // byte, which keeps the bytes after it at their offsets; a single digit left at the end is
    // ignored.
    for (size_t K = 0; K + 1 < V.size(); K += 2) {
      const Integer Hi = HexValue(V[K]);
      const Integer Lo = HexValue(V[K + 1]);
      Bytes += static_cast<char>(Hi < 0 || Lo < 0 ? 0 : Hi * 16 + Lo);
    }
  }
  void ApplyGroups(TdxfReader& Reader) override {
    TdxfEntity::ApplyGroups(Reader);
    if (!Model) return;
    // Decoded once all groups 310 are joined, since one record of the graphics may run across
    // several of them. A proxy without such data is left as the base step made it.
    if (auto* Proxy = dynamic_cast<TcdDXFProxy*>(Model); Proxy && !Bytes.empty())
      DecodeProxyGraphics(*Proxy, reinterpret_cast<const Byte*>(Bytes.data()), 0, Bytes.size());
  }

private:
  std::string Bytes;
};

}  // namespace

// Each call makes a fresh handler that the caller owns. A handler serves one object: joined texts,
// counters and pending flags start from its initial values and are mostly not reset after use.
std::unique_ptr<TdxfEntity> NewLineHandler() { return std::make_unique<TdxfLine>(); }
std::unique_ptr<TdxfEntity> NewSolidHandler() { return std::make_unique<TdxfSolid>(); }
std::unique_ptr<TdxfEntity> NewFaceHandler() { return std::make_unique<TdxfFace>(); }
std::unique_ptr<TdxfEntity> NewImageEntHandler() { return std::make_unique<TdxfImageEnt>(); }
std::unique_ptr<TdxfEntity> NewPointHandler() { return std::make_unique<TdxfPoint>(); }
std::unique_ptr<TdxfEntity> NewVertexHandler() { return std::make_unique<TdxfVertex>(); }
// The one place that passes true: just the handler made here reads the objects after it as
// vertices.
std::unique_ptr<TdxfEntity> NewPolyLineHandler() { return std::make_unique<TdxfPolyLine>(true); }
std::unique_ptr<TdxfEntity> NewLWPlineHandler() { return std::make_unique<TdxfLWPline>(); }
std::unique_ptr<TdxfEntity> NewCircleHandler() { return std::make_unique<TdxfCircle>(); }
// Arcs share the circle handler, which sets the angles when it finds an arc as its model.
std::unique_ptr<TdxfEntity> NewArcHandler() { return std::make_unique<TdxfCircle>(); }
std::unique_ptr<TdxfEntity> NewEllipseHandler() { return std::make_unique<TdxfEllipse>(); }
std::unique_ptr<TdxfEntity> NewSplineHandler() { return std::make_unique<TdxfSpline>(); }
std::unique_ptr<TdxfEntity> NewLeaderHandler() { return std::make_unique<TdxfLeader>(); }
std::unique_ptr<TdxfEntity> NewInsertHandler() { return std::make_unique<TdxfInsert>(); }
std::unique_ptr<TdxfEntity> NewDimensionHandler() { return std::make_unique<TdxfDimension>(); }
std::unique_ptr<TdxfEntity> NewArcDimensionHandler() { return std::make_unique<TdxfArcDimension>(); }
std::unique_ptr<TdxfEntity> NewTextHandler() { return std::make_unique<TdxfText>(); }
std::unique_ptr<TdxfEntity> NewAttdefHandler() { return std::make_unique<TdxfAttdef>(); }
std::unique_ptr<TdxfEntity> NewMTextHandler() { return std::make_unique<TdxfMText>(); }
std::unique_ptr<TdxfEntity> NewViewportHandler() { return std::make_unique<TdxfViewport>(); }
std::unique_ptr<TdxfEntity> NewACISHandler() { return std::make_unique<TdxfACIS>(); }
std::unique_ptr<TdxfEntity> NewAcadTableHandler() { return std::make_unique<TdxfAcadTable>(); }
std::unique_ptr<TdxfEntity> NewOLEHandler() { return std::make_unique<TdxfOLE>(); }
std::unique_ptr<TdxfEntity> NewProxyHandler() { return std::make_unique<TdxfProxy>(); }
