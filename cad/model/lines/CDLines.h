#pragma once
// Line-type patterns and the cutting of segments and point chains into the
// pieces that are drawn. Every dashing operation appends points to an output
// list in which consecutive pairs (first and second, third and fourth, ...)
// are the visible pieces; a pair of equal points is a dot.
#include "cad/model/core/CADRecords.h"
#include "platform/rtl/Types.h"

#include <vector>

// Where dash pieces can show: an xy box in the points' coordinates.
struct TcdDashWindow {
  Double Left = 0, Top = 0, Right = 0, Bottom = 0;  // Left <= Right, Top <= Bottom
};

class TcdLines {
public:
  // An empty (continuous) pattern, scale 1.
  TcdLines() = default;

  // A positive length is a dash, a negative one a gap, 0 a dot; drawing units
  // before scaling. Only the first 2 * (count div 2) elements take part.
  void AddDashLength(Single Length) { FElements.push_back(Length); }
  void ClearElements() { FElements.clear(); }
  Integer ElementCount() const { return static_cast<Integer>(FElements.size()); }
  // ERangeError outside 0..ElementCount() - 1.
  Single ElementAt(Integer Index) const;
  // Fewer than two elements: drawn as a plain line, never asked for pieces.
  bool IsSolidPattern() const { return FElements.size() < 2; }
  Double Scale() const { return FScale; }
  // Scale = |Value|; 0, or not finite, becomes 1 (however small, any other
  // value stays).
  void SetPatternScale(Double Value);
  Integer ElementIndex() const { return FElementIndex; }
  Single PatternLength() const { return FPatternLength; }
  void ResetElementIndex() { FElementIndex = 0; }
  void AssignPattern(const TcdLines& Source);
  // The length of one whole pattern in drawing units: the magnitudes of the
  // elements that take part, times the scale. 0 for a continuous pattern or
  // one without a finite positive length (never cut into pieces).
  Double Period() const;
  // The length a pattern spans as the device shows it: its Period, or for a
  // pattern of more than two dashes, the length of two of its dash-and-gap
  // pairs on average (64 elements of a hundredth of a unit are 32 pieces
  // within a pixel where the whole pattern spans two: they run together
  // into the line's pixels as a finer pattern's do, at 16 times the cost).
  Double ShownPeriod() const;
  // Whether the pattern as shown (ShownPeriod) is shorter than Length
  // drawing units (the shortest a device can show, say: its dashes cannot
  // be told from the line there). A pattern of no length (its elements all
  // 0) is finer than any length, as is one without a finite length: both
  // are drawn as the line at every size. A continuous one is not.
  bool IsFinerThan(Double Length) const;

  // A straight 3-D segment, the pattern centred on it: the first and the
  // last dash are equally long. A segment longer than 1000 patterns (or one
  // that would give more than 16,000 points), or a pattern without a finite
  // positive length, gives one piece A-B.
  // With Window, whole patterns of the segment outside it are passed over:
  // the pieces that meet it are those the segment has, and a few pieces
  // beside them may come too (the pieces of a zoomed view cost what shows);
  // the bound on the patterns then holds for the stretch the window shows,
  // so that a long line shows its dashes where zoomed into. Own, when
  // more than 0, is the segment's length in the pattern's units (its
  // length where it was drawn, of which A to B is a picture): the pattern
  // is laid along that length, in proportion along A to B.
  void DashSegment(const TCADPoint3D& A, const TCADPoint3D& B, std::vector<TCADPoint3D>& Out,
                   const TcdDashWindow* Window = nullptr, Double Length = 0);
  // A chain of points, the pattern continued across the vertices and centred
  // over the whole chain. Points repeated one after the other are removed
  // from the chain; Closed appends a copy of the first point first. With
  // Window, whole patterns on the chain's segments that lie outside it, or
  // beside the stretch it shows of them, are passed over, and the bounds on
  // the patterns hold for what it shows, as DashSegment does. Lengths, when
  // it holds one for each segment left, gives the segments' lengths in the
  // pattern's units, as DashSegment's Length does.
  void DashCurve(std::vector<TCADPoint3D>& Points, std::vector<TCADPoint3D>& Out, bool Closed,
                 const TcdDashWindow* Window = nullptr, const std::vector<Double>* Lengths = nullptr);
  // Whether DashSegment gives the segment from A to B as one piece, A-B, at
  // any window: the pattern cannot cut anything, or the segment is too long
  // to be walked at all.
  bool KeepsSegmentWhole(const TCADPoint3D& A, const TCADPoint3D& B) const;
  // Whether DashSegment without a window gives the segment from A to B as
  // one piece for its length (more patterns than a segment is cut into):
  // a paint cuts it where its window shows it.
  bool CutWholeUnlessWindowed(const TCADPoint3D& A, const TCADPoint3D& B) const;
  // The same of DashCurve (not closed) and the chain of Count Points: a
  // segment of it, or the whole of it, is longer than a chain is cut into.
  bool ChainCutWholeUnlessWindowed(const TCADPoint3D* Points, size_t Count) const;
  // Whether DashCurve (not closed) gives the chain of Count Points as its
  // segments, each one piece, at any window, as KeepsSegmentWhole.
  bool KeepsChainWhole(const TCADPoint3D* Points, size_t Count) const;
  // A 2-D segment of a hatch line whose pattern phase is fixed by Origin: the
  // pattern starts whole at Origin and at every pattern length from it along
  // the line, so collinear segments line up. Output z is 0.
  void DashSegmentFromOrigin(const TCADPoint3D& A, const TCADPoint3D& B,
                             std::vector<TCADPoint3D>& Out, const TCADPoint3D& Origin);
  // A 2-D segment cut from A towards B (never turned round), the pattern at
  // Phase (in its units before the scale) at A: a hatch line's piece whose
  // phase its line's dash origin set when the hatch was read, cut where it
  // is drawn. Whole where DashSegmentFromOrigin keeps a piece whole. With
  // Window, only the patterns that meet it are cut: the pieces there are
  // those of the whole segment; the bound on the patterns then holds for
  // the stretch it shows (a long line is dashed where zoomed into). Output
  // z is 0.
  void DashSegmentAtPhase(const TCADPoint3D& A, const TCADPoint3D& B, Double Phase, std::vector<TCADPoint3D>& Out,
                          const TcdDashWindow* Window = nullptr);

private:
  // Checks the preconditions (EListError with the operation's texts), sets
  // the working state and answers the pattern length in double; 0 or less,
  // or not finite, means the pattern cannot cut anything.
  Double Prepare(const std::vector<TCADPoint3D>& Out, const char* Operation);
  // The walk of both: from A to B, D pattern units long (P the pattern's
  // length), the pattern at Phase at A.
  void WalkFromPhase(const TCADPoint3D& A, const TCADPoint3D& B, Double D, Double P, Double Phase,
                     std::vector<TCADPoint3D>& Out, const TcdDashWindow* Window);
  // The elements that take part and the length of their pattern, unscaled.
  Integer UsedElements() const { return 2 * (ElementCount() / 2); }
  Double UsedLength() const;
  // The length of element I (wrapped into the elements that take part).
  Double Length(Integer I) const { return FElements[static_cast<size_t>(I)]; }

  std::vector<Single> FElements;
  Double FScale = 1.0;
  Integer FElementIndex = 0;
  Single FPatternLength = 0;
  Integer FUsed = 0;  // elements taking part in the current operation
};

// A part of a figure that a pattern starts over on, as the entity's own
// dashing does (a polyline's segments and arcs each, a circle whole): from
// point First of the figure's points to the next part's first point (the
// last part: to the last point), cut as a chain (DashCurve) or, from its
// first point to its last, as a straight segment (DashSegment).
struct TcdDashPart {
  size_t First = 0;
  bool Chain = false;
};

// The shared continuous pattern.
const TcdLines& CADSolidLines();

// The dashes of straight pieces as shares of their way: what
// TcdLines::DashSegmentAtPhase cuts a piece into, by the same walk, without
// a point made. A player that cuts the dashes of many hatch lines where it
// shows them hands these shares to the pixels.
class TcdDashSpans {
public:
  // The pattern of Lines (its elements that take part, and its scale).
  explicit TcdDashSpans(const TcdLines& Lines);
  // Appends to Out, in pairs, the shares of the way from A to B where each
  // piece DashSegmentAtPhase(A, B, Phase, ..., Window) gives starts and
  // ends (a dot's two shares are one). False, nothing appended, where it
  // gives the segment whole (A to B, or a dot at A).
  // Length, when more than 0, is the piece's length in the pattern's units
  // (as DashSegment takes it).
  bool CutAtPhase(const TCADPoint3D& A, const TCADPoint3D& B, Double Phase, std::vector<Double>& Out,
                  const TcdDashWindow* Window = nullptr, Double Length = 0) const;

private:
  // Where an element ends from its pattern's start, whether it is drawn,
  // and whether the next one starts or ends a piece there.
  struct TStep {
    Double End;
    bool Dash, Turns;
  };
  std::vector<Double> FElements;
  std::vector<TStep> FSteps;
  Double FScale = 1.0, FLength = 0;
};
