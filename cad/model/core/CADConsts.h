#pragma once
// Library-wide settings and message texts of the drawing model, and the free
// routines over its records: construction, boxes, matrices and the
// transformation of points and boxes, line intersection, sorting and the
// freeing of owning lists. Angles are degrees unless a routine says radians;
// "nearly equal" means an absolute difference below 1e-6.
#include "cad/model/core/CADRecords.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// --- Settings (set once at start-up) -------------------------------------------

inline constexpr Integer CADCircleSegments = 47;   // segments of a full circle
inline constexpr Integer CADSplineSegments = 24;   // segments per spline span
inline constexpr const char* CADDefaultSHXFont = "simplex.shx";
// Folders searched for SHX fonts after those of an installed CAD product.
extern std::string CADExtraSHXPath;
inline constexpr Extended CADTextLineFactor = 1.6L;
inline constexpr Extended CADTextShiftFactor = 0.27L;
inline constexpr Single CADLineWeightFactor = 1.0f;
// Start of a device bounding rectangle that every point enlarges.
inline constexpr TRect CADEmptyScreenRect = {2147483647, 2147483647, -2147483647, -2147483647};

// Texts of the DWG readers and of the loading progress.
inline constexpr const char* sCADDWGHeaderCorrupted = "DWG file header is corrupted";
inline constexpr const char* sCADEncryptedByPassword = "Encrypted by password";
inline constexpr const char* sCADUnsupportedOldDWG = "Unsupported old DWG version ID:";
inline constexpr const char* sCADUnsupportedNewDWG = "Unsupported new DWG version ID:";
inline constexpr const char* sCADLoadingFile = "Loading file...";
inline constexpr const char* sCADLoadingEntities = "Loading entities...";

// --- Construction and small arithmetic ---------------------------------------

TCADPoint2D MakePoint2D(Double X, Double Y);
TCADPoint3D MakePoint3D(Double X, Double Y, Double Z);
TCADPoint3D MakePoint3DExt(Extended X, Extended Y, Extended Z);
TCADBox3D MakeBox3D(Double X1, Double Y1, Double Z1, Double X2, Double Y2, Double Z2);
// Enlarges the box by the point (an empty box becomes the point). A point
// with a non-finite coordinate is ignored: one bad value from a file would
// otherwise turn every extent above it into NaN.
void ExtendBox3D(TCADBox3D& Box, const TCADPoint3D& P);
Extended DegreesToRadians(Extended Degrees);
Extended RadiansToDegrees(Extended Radians);
// Inline: the survey numerics define the same two helpers, and the program
// links both libraries.
inline void SwapDoubles(Double& A, Double& B) { std::swap(A, B); }
inline void SwapIntegers(Integer& A, Integer& B) { std::swap(A, B); }
Double MinDouble(Double A, Double B);
Double MaxDouble(Double A, Double B);
Integer MaxInteger(Integer A, Integer B);
bool NearlyEqual(Double A, Double B);
bool IsSameTPoint(const TPoint& A, const TPoint& B);
Double Distance3D(const TCADPoint3D& A, const TCADPoint3D& B);

// --- Matrices and transformation -----------------------------------------------

TCADMatrix4x3 IdentityMatrix4x3();
TCADMatrix4x3 MakeScaleOffsetMatrix(const TCADPoint3D& Scale, const TCADPoint3D& Offset);
TCADPoint3D TransformPoint3D(const TCADPoint3D& P, const TCADMatrix4x3& M);
// A then B: transforming by the result equals transforming by A, then by B.
TCADMatrix4x3 MultiplyAffine(const TCADMatrix4x3& A, const TCADMatrix4x3& B);
bool MatrixHasRotation(const TCADMatrix4x3& M);
// The bounding box of the eight transformed corners; an empty box stays empty.
void TransformBoxByMatrix(TCADBox3D& Box, const TCADMatrix4x3& M);

// --- Lines and lists -------------------------------------------------------------

// Intersection of two lines, each given by the two corners of a box (x1, y1
// and x2, y2). Kind 1: one point; 0: parallel; 2: the same line (the point
// then means nothing). Returns the kind.
Byte IntersectLines2D(const TCADBox3D& A, const TCADBox3D& B, Byte& Kind, TCADPoint3D& Point);

// Sorts Items[First..Last] with a comparer answering negative, zero or
// positive. The order of equal items is not kept. The scans are bounded by
// the range, so a comparer that is not a consistent order (tolerances,
// values from a file) can misorder items but never reach outside them.
template <class T, class Compare>
void QuickSortList(std::vector<T>& Items, Compare Comparer, Integer First, Integer Last) {
  if (First < 0 || Last >= static_cast<Integer>(Items.size())) return;
  while (First < Last) {
    Integer I = First;
    Integer J = Last;
    const T Pivot = Items[static_cast<size_t>(First + (Last - First) / 2)];
    do {
      while (I < Last && Comparer(Items[static_cast<size_t>(I)], Pivot) < 0) ++I;
      while (J > First && Comparer(Items[static_cast<size_t>(J)], Pivot) > 0) --J;
      if (I <= J) {
        if (I != J) std::swap(Items[static_cast<size_t>(I)], Items[static_cast<size_t>(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    // The smaller part recursively, the larger in the loop: the depth stays
    // logarithmic whatever the input.
    if (J - First < Last - I) {
      if (First < J) QuickSortList(Items, Comparer, First, J);
      First = I;
    } else {
      if (I < Last) QuickSortList(Items, Comparer, I, Last);
      Last = J;
    }
  }
}

// Lists that own their items: empty them (nothing for a null list).
template <class T>
void FreeListObjects(std::vector<std::unique_ptr<T>>* List) {
  if (List) List->clear();
}
template <class T>
void FreeListMemory(std::vector<T>* List) {
  if (List) List->clear();
}
template <class T>
void FreePointLists(std::vector<std::vector<T>>* List) {
  if (List) List->clear();
}
template <class L>
void FreeObjectListAndNil(std::unique_ptr<L>& List) {
  List.reset();
}
template <class L>
void FreeMemoryListAndNil(std::unique_ptr<L>& List) {
  List.reset();
}
template <class L>
void FreePointListsAndNil(std::unique_ptr<L>& List) {
  List.reset();
}
