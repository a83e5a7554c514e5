/*
 * Gives the chart library its shared helpers, from hit tests and an index quicksort to calendar
 * stepping, field lists, registry options and editor lookup. Most functions stand alone, but some
 * share unit-wide state: the near test records which end was closer, field functions split by the
 * current separator, and the calendar start compares with the date origin. PlotProcsStartup sets
 * the default colours, the origin, the separator and the hand cursor, so it has to run before code
 * that reads them. PlotProcsShutdown empties the colours and separator and frees the cursor.
 */
#include "chart/engine/procs/PlotProcs.h"

#include "platform/classes/Registry.h"
#include "platform/classes/Resources.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

TDateTime DateOrigin = 0;
std::string FieldListSeparator = ";";
bool NearStartFlag = false;
std::vector<TColor> DefaultChartColors;
TExportPictureProc ExportPictureHook = nullptr;
TSaveChartProc SaveChartToStreamHook = nullptr;
const char* const EditorRegistryKey = "SOFTWARE\\Morvane Software\\Plotwick Pro\\Editor";

// The order matters beyond sorting: DateTimeStepStart and IncDecDateTime name entries by index.
// Index 20 is 15 days, 21 to 25 are 30, 60, 90, 120 and 182 days, and 26 is 365 days, so an
// inserted size shifts their cases.
const std::array<Double, DateTimeStepCount> DateTimeStep = {
    1.0 / 86400000000.0, 1.0 / 86400000.0, 1.0 / 86400, 5.0 / 86400, 10.0 / 86400, 15.0 / 86400, 30.0 / 86400,
    1.0 / 1440,          5.0 / 1440,       10.0 / 1440, 15.0 / 1440, 30.0 / 1440,  1.0 / 24,     2.0 / 24,
    0.25,                0.5,              1,           2,           3,            7,            15,
    30,                  60,               90,          120,         182,          365};

namespace {
HCURSOR HandCursor = nullptr;
// Holds a class at most once, in order of its latest registration.
std::vector<TClass> EditorForms;

Double Dist2(Double Ax, Double Ay, Double Bx, Double By) { return (Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By); }
}  // namespace

// --- Geometry -------------------------------------------------------------------------

bool PointNearSegment(TPoint P, Integer X0, Integer Y0, Integer X1, Integer Y1, Integer Tolerance) {
  // An exact hit on an end counts whatever the tolerance.
  const bool AtStart = P.X == X0 && P.Y == Y0, AtEnd = P.X == X1 && P.Y == Y1;
  bool Near = AtStart || AtEnd;
  if (!Near) {
    const Double Dx = static_cast<Double>(X1) - X0, Dy = static_cast<Double>(Y1) - Y0;
    const Double Len2 = Dx * Dx + Dy * Dy;
    Double D2;
    // A segment of no length would divide by zero below, so the distance to its single point is
    // taken.
    if (Len2 == 0) {
      D2 = Dist2(P.X, P.Y, X0, Y0);
    } else {
      // T is the foot of the perpendicular from P as a fraction of the segment. For (0,0)-(10,0)
      // and P (4,3), T is 40 / 100 = 0.4, the foot is (4,0) and D2 is 9. Outside 0..1 the nearest
      // point is an end.
      const Double T = ((P.X - static_cast<Double>(X0)) * Dx + (P.Y - static_cast<Double>(Y0)) * Dy) / Len2;
      if (T < 0) D2 = Dist2(P.X, P.Y, X0, Y0);
      else if (T > 1) D2 = Dist2(P.X, P.Y, X1, Y1);
      else D2 = Dist2(P.X, P.Y, X0 + T * Dx, Y0 + T * Dy);
    }
    // One pixel is added, so tolerance 0, as PointOnSegment passes it, still accepts points up to
    // one pixel away.
    const Double Limit = static_cast<Double>(Tolerance) + 1;
    Near = std::sqrt(D2) <= Limit;
  }
  // Written only on a hit; a miss leaves the answer of an earlier call. Equal distances give
  // false.
  if (Near) NearStartFlag = Dist2(P.X, P.Y, X0, Y0) < Dist2(P.X, P.Y, X1, Y1);
  return Near;
}

bool PointNearSegmentPoints(TPoint P, TPoint A, TPoint B, Integer Tolerance) {
  return PointNearSegment(P, A.X, A.Y, B.X, B.Y, Tolerance);
}

bool PointOnSegment(TPoint P, Integer X0, Integer Y0, Integer X1, Integer Y1) {
  return PointNearSegment(P, X0, Y0, X1, Y1, 0);
}

bool PointOnSegmentPoints(TPoint P, TPoint A, TPoint B) { return PointNearSegment(P, A.X, A.Y, B.X, B.Y, 0); }

bool PointInsidePolygon(TPoint P, const TPoint* Points, Integer HighIndex) {
  if (HighIndex < 0 || !Points) return false;
  bool Inside = false;
  Integer J = HighIndex;
  for (Integer I = 0; I <= HighIndex; ++I) {
    const TPoint& A = Points[I];
    const TPoint& B = Points[J];
    // Each edge includes its lower Y and excludes its higher one, so a vertex shared by a rising
    // pair of edges is counted once. Horizontal edges never pass, which keeps the division below
    // from meeting zero.
    if ((A.Y <= P.Y && P.Y < B.Y) || (B.Y <= P.Y && P.Y < A.Y)) {
      // X is where the edge crosses the height of P. For an edge from (0,0) to (10,10) and P
      // (3,4), X is 4, and as 3 < 4 the crossing lies to the right and flips Inside.
      const Double X = static_cast<Double>(B.X - A.X) * (P.Y - A.Y) / static_cast<Double>(B.Y - A.Y) + A.X;
      if (P.X < X) Inside = !Inside;
    }
    J = I;
  }
  return Inside;
}

bool PointInsidePolygon(TPoint P, const std::vector<TPoint>& Points) {
  // An empty vector passes HighIndex -1, which the other overload answers with false.
  return PointInsidePolygon(P, Points.data(), static_cast<Integer>(Points.size()) - 1);
}

bool PointInVertTriangle(TPoint P, Integer X0, Integer X1, Integer YApex, Integer YBase) {
  // The apex sits midway between the base ends by integer division: 0 and 5 put it at 2.
  const TPoint T[3] = {{X0, YBase}, {(X0 + X1) / 2, YApex}, {X1, YBase}};
  return PointInsidePolygon(P, T, 2);
}

bool PointInHorizTriangle(TPoint P, Integer Y0, Integer Y1, Integer XApex, Integer XBase) {
  const TPoint T[3] = {{XBase, Y0}, {XApex, (Y0 + Y1) / 2}, {XBase, Y1}};
  return PointInsidePolygon(P, T, 2);
}

bool PointInsideEllipse(TPoint P, const TRect& Rect) {
  const Integer CX = (Rect.Left + Rect.Right) / 2, CY = (Rect.Top + Rect.Bottom) / 2;
  const Double A2 = Dist2(CX, 0, Rect.Left, 0), B2 = Dist2(0, CY, 0, Rect.Top);
  // A and B are the half axes; a zero one leaves no interior and would be a divisor below.
  if (A2 == 0 || B2 == 0) return false;
  const Double Dx = static_cast<Double>(P.X) - CX, Dy = static_cast<Double>(P.Y) - CY;
  return Dx * Dx / A2 + Dy * Dy / B2 <= 1;
}

bool SegmentIntersection(Double X1, Double Y1, Double X2, Double Y2, Double X3, Double Y3, Double X4, Double Y4,
                         Double& X, Double& Y) {
  const Double M1 = (Y2 - Y1) / (X2 - X1), M2 = (Y4 - Y3) / (X4 - X3);
  const Double B1 = Y1 - X1 * M1, B2 = Y3 - X3 * M2;
  // Parallel lines have no single crossing, so X falls back to the second point instead of
  // dividing by almost zero.
  if (std::fabs(M2 - M1) <= 1e-15) X = X2;
  else X = (B1 - B2) / (M2 - M1);
  Y = B1 + M1 * X;
  // Side of a point to a line: the sign of the cross product; on the line
  // counts as the non-positive side.
  auto Side = [](Double Ax, Double Ay, Double Bx, Double By, Double Px, Double Py) {
    return (Bx - Ax) * (Py - Ay) - (By - Ay) * (Px - Ax) > 0;
  };
  // X and Y are set whatever the answer. The answer needs the ends of each segment on different
  // sides of the other's line, and it uses no slopes, so vertical segments do not disturb it.
  return Side(X1, Y1, X2, Y2, X3, Y3) != Side(X1, Y1, X2, Y2, X4, Y4) &&
         Side(X3, Y3, X4, Y4, X1, Y1) != Side(X3, Y3, X4, Y4, X2, Y2);
}

// --- Sorting ----------------------------------------------------------------------------

void SortByCallbacks(Integer First, Integer Last, const TSortCompare& Compare, const TSortSwap& Swap) {
  // Only indexes are handled here; the entries stay with the caller. Compare must answer 0 for an
  // index against itself, because that is what stops the first scans at the pivot.
  if (First >= Last) return;
  Integer I = First, J = Last;
  // The pivot is an index that follows its entry through swaps.
  Integer P = static_cast<Integer>((static_cast<Cardinal>(First) + static_cast<Cardinal>(Last)) >> 1);
  if (I < J) {
    do {
      while (Compare(I, P) < 0) ++I;
      while (Compare(P, J) < 0) --J;
      if (I < J) {
        Swap(I, J);
        if (P == I) P = J;
        else if (P == J) P = I;
      }
      if (I <= J) {
        ++I;
        --J;
      }
    } while (I < J);
  }
  if (First < J) SortByCallbacks(First, J, Compare, Swap);
  if (I < Last) SortByCallbacks(I, Last, Compare, Swap);
}

// --- Date-time steps --------------------------------------------------------------------------

Integer FindDateTimeStep(Double Value) {
  // The margin absorbs rounding in values computed elsewhere. Being strict, it keeps 0 from
  // matching the one-microsecond step.
  for (Integer N = DateTimeStepCount - 1; N >= 0; --N)
    if (std::fabs(DateTimeStep[N] - Value) < DateTimeStep[0]) return N;
  return DateTimeStepCount;
}

Double NextDateTimeStep(Double Value) {
  // The search starts at the last entry but one, so N + 1 stays inside the table: 0.3 finds 0.25
  // and gives 0.5, while 400 finds 182 and gives 365.
  for (Integer N = DateTimeStepCount - 2; N >= 0; --N)
    if (Value >= DateTimeStep[N]) return DateTimeStep[N + 1];
  return DateTimeStep[DateTimeStepCount - 1];
}

std::string DateTimeFormatFor(Double Step) {
  return Step > 1 ? FormatSettings.ShortDateFormat : FormatSettings.ShortTimeFormat;
}

TDateTime DateTimeStepStart(Integer StepIndex, TDateTime Value) {
  if (!(Value > DateOrigin)) return Value;
  Word Y, M, D;
  DecodeDate(Value, Y, M, D);
  switch (StepIndex) {
    // Half-month steps start on the 1st or the 15th: the 10th goes back to the 1st, the 20th to
    // the 15th.
    case 20: D = D < 15 ? 1 : 15; break;
    case 21:
    case 22:
    case 23:
    case 24:
    // Steps of several months also start at the month of Value, not at a quarter: 17 May with step
    // 23 gives 1 May.
    case 25: D = 1; break;
    case 26:
      D = 1;
      M = 1;
      break;
    default: return DateOf(Value);
  }
  return EncodeDate(Y, M, D);
}

namespace {
// Moves by whole months and leaves the day to the caller. Going back crosses at most one year, so
// N must stay below Month + 12; the callers pass at most 6. February back 3 is 2 - 3 + 12 = 11,
// November of the year before.
void MoveMonths(Word& Year, Word& Month, Integer N, bool Forward) {
  if (Forward) {
    Integer M = Month + N;
    while (M > 12) {
      M -= 12;
      ++Year;
    }
    Month = static_cast<Word>(M);
  } else if (N >= Month) {
    --Year;
    Month = static_cast<Word>(Month - N + 12);
  } else {
    Month = static_cast<Word>(Month - N);
  }
}
}  // namespace

void IncDecDateTime(bool Calendar, bool Increase, TDateTime& Value, Integer StepIndex, Double Step) {
  const Double Signed = Increase ? Step : -Step;
  // Fixed steps add days and keep the time of day. The calendar steps below rebuild the value from
  // year, month and day, so the time is dropped.
  if (!Calendar || StepIndex < 20 || StepIndex > 26) {
    Value += Signed;
    return;
  }
  Word Y, M, D;
  DecodeDate(Value, Y, M, D);
  switch (StepIndex) {
    case 20:
      if (Increase) {
        // Half-month steps forward go to the 15th, then to the 1st of the
        // next month; stepping to an earlier day would never advance.
        if (D < 15) D = 15;
        else {
          MoveMonths(Y, M, 1, true);
          D = 1;
        }
      } else if (D > 15) {
        // Going down, the 20th goes to the 15th, the 15th to the 1st, and the 1st to the 15th of
        // the month before, so the date always gets earlier.
        D = 15;
      } else if (D >= 2) {
        D = 1;
      } else {
        MoveMonths(Y, M, 1, false);
        D = 15;
      }
      break;
    case 26:
      Y = static_cast<Word>(Increase ? Y + 1 : Y - 1);
      // 29 February may not exist in the new year: 2024-02-29 up one year becomes 2025-02-28.
      D = std::min<Word>(D, DaysInAMonth(Y, M));
      break;
    default: {
      // Indexed from step 21, so 17 January up by step 23 moves 3 months and gives 1 April.
      // Setting the 1st also avoids days that a shorter month lacks.
      static constexpr Integer Months[] = {1, 2, 3, 4, 6};
      MoveMonths(Y, M, Months[StepIndex - 21], Increase);
      D = 1;
    }
  }
  Value = EncodeDate(Y, M, D);
}

// --- Texts -----------------------------------------------------------------------------------------

std::string IntToText(Integer Value) { return IntToStr(Value); }

std::string NumberTextToLocal(const std::string& Text) {
  const char T = FormatSettings.ThousandSeparator, D = FormatSettings.DecimalSeparator;
  // With equal separators both marks would become the same character and could not be told apart
  // again.
  if (T == D) return Text;
  std::string S = Text;
  // One pass turns each character once, so exchanged marks do not collide: with "." for thousands
  // and "," for decimals, "1,234.5" becomes "1.234,5".
  for (char& C : S) {
    if (C == ',') C = T;
    else if (C == '.') C = D;
  }
  return S;
}

std::string NumberTextToNeutral(const std::string& Text) {
  const char T = FormatSettings.ThousandSeparator, D = FormatSettings.DecimalSeparator;
  if (T == D) return Text;
  std::string S = Text;
  for (char& C : S) {
    if (C == T) C = ',';
    else if (C == D) C = '.';
  }
  return S;
}

std::string ReplaceCharacter(const std::string& Text, char Old, char New) {
  std::string S;
  S.reserve(Text.size());
  for (char C : Text) {
    if (C != Old) S += C;
    else if (New != '\0') S += New;
  }
  return S;
}

namespace {
std::vector<std::string> SplitFields(const std::string& Text) {
  std::vector<std::string> F;
  // Empty text has no fields, whereas "a;" has two, the second one empty.
  if (Text.empty()) return F;
  const std::string& Sep = FieldListSeparator;
  // An empty separator would be found at Start each time without moving on, so the loop would not
  // end; the whole text is one field instead.
  if (Sep.empty()) return {Text};
  size_t Start = 0;
  while (true) {
    const size_t Pos = Text.find(Sep, Start);
    if (Pos == std::string::npos) {
      F.push_back(Text.substr(Start));
      break;
    }
    F.push_back(Text.substr(Start, Pos - Start));
    Start = Pos + Sep.size();
  }
  return F;
}

template <class F>
auto WithSeparator(const std::string& Separator, F Action) {
  // The shared separator is replaced only while Action runs. The guard restores it on return and
  // on an exception, so later CountFields calls split as before.
  const std::string Saved = FieldListSeparator;
  FieldListSeparator = Separator;
  TScopeGuard Restore([&] { FieldListSeparator = Saved; });
  return Action();
}
}  // namespace

Integer CountFields(const std::string& Text) { return static_cast<Integer>(SplitFields(Text).size()); }

std::string NthField(const std::string& Text, Integer N) {
  if (Text.empty() || N < 1) return std::string();
  const auto F = SplitFields(Text);
  // Text is not empty here, so SplitFields gave at least one field and back() is valid.
  return static_cast<size_t>(N) <= F.size() ? F[N - 1] : F.back();
}

Integer CountFieldsBy(const std::string& Text, const std::string& Separator) {
  return WithSeparator(Separator, [&] { return CountFields(Text); });
}

std::string NthFieldBy(const std::string& Text, Integer N, const std::string& Separator) {
  return WithSeparator(Separator, [&] { return NthField(Text, N); });
}

std::string UniqueComponentName(TComponent* Owner, const std::string& Base) {
  if (!Owner) return Base + "1";
  // Counting from 1 fills gaps: with Base1 and Base3 taken, the answer is Base2.
  for (Integer N = 1;; ++N) {
    const std::string Name = Base + IntToStr(N);
    if (!Owner->FindComponent(Name)) return Name;
  }
}

// --- Controls and drawing -------------------------------------------------------------------------

void EnableControlList(bool Enabled, TControl* const* Controls, Integer HighIndex) {
  if (!Controls) return;
  // HighIndex is the last index, not a count. The vector overload passes -1 for an empty list and
  // the loop does not run; null entries are skipped.
  for (Integer I = 0; I <= HighIndex; ++I)
    if (Controls[I]) Controls[I]->SetEnabled(Enabled);
}

void EnableControlList(bool Enabled, const std::vector<TControl*>& Controls) {
  EnableControlList(Enabled, Controls.data(), static_cast<Integer>(Controls.size()) - 1);
}

void DrawCheckBoxGlyph(Integer X, Integer Y, TCanvas* Canvas, bool IsCheckBox, TColor BackColor, bool Checked) {
  (void)BackColor;
  if (!Canvas) return;
  const TRect R{X, Y, X + 13, Y + 13};
  Cardinal State = IsCheckBox ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
  if (Checked) State |= DFCS_CHECKED;
  DrawFrameControl(Canvas->Handle(), R, DFC_BUTTON, State);
}

// --- Gallery icons ----------------------------------------------------------------------------------

bool LoadClassIcon(TBitmap* Bitmap, const std::string& ClassName, const std::string& ParentClassName) {
  if (!Bitmap) return false;
  // One module here; a picture that fails to load is skipped like a missing one.
  for (const std::string* Name : {&ClassName, &ParentClassName}) {
    const Byte* Data = nullptr;
    size_t Size = 0;
    if (Name->empty() || !FindResourceData(*Name, RT_BITMAP, Data, Size)) continue;
    try {
      TResourceStream Stream(HInstance, *Name, RT_BITMAP);
      Bitmap->LoadFromStream(&Stream);
      return true;
    } catch (const Exception&) {
    }
  }
  return false;
}

bool LoadSeriesIcon(TObject* Series, TBitmap* Bitmap) {
  if (!Series) return false;
  // Only the direct parent serves as fallback. A class without a parent passes an empty name,
  // which LoadClassIcon skips.
  TClass Parent = Series->ClassParent();
  return LoadClassIcon(Bitmap, Series->ClassName(), Parent ? Parent->ClassName() : std::string());
}

// --- Editor options -----------------------------------------------------------------------------------

bool ReadEditorBool(const std::string& Name, bool Default) {
  // Read access is enough here, and a missing key is not created by reading.
  TRegistry Reg(KEY_READ);
  if (!Reg.OpenKeyReadOnly(EditorRegistryKey) || !Reg.ValueExists(Name)) return Default;
  try {
    return Reg.ReadBool(Name);
  } catch (const ERegistryException&) {
    return Default;  // a value of another type counts as missing
  }
}

void WriteEditorBool(const std::string& Name, bool Value) {
  TRegistry Reg;
  // The key is created when missing; if it cannot be opened, the value is dropped without an
  // error.
  if (!Reg.OpenKey(EditorRegistryKey, true)) return;
  Reg.WriteBool(Name, Value);
}

Integer ReadEditorInteger(const std::string& Name, Integer Default) {
  TRegistry Reg(KEY_READ);
  if (!Reg.OpenKeyReadOnly(EditorRegistryKey) || !Reg.ValueExists(Name)) return Default;
  try {
    return Reg.ReadInteger(Name);
  } catch (const ERegistryException&) {
    return Default;
  }
}

// --- Exporters -----------------------------------------------------------------------------------------

void TPlotExportData::CopyExportToClipboard() { Clipboard()->SetAsText(ExportText()); }

std::string TPlotExportData::SaveToFile(const std::string& FileName) {
  TAtomicFileStream Stream(FileName);
  SaveToStream(&Stream);
  // Commit must follow the complete write: an exception from SaveToStream skips it, so a partial
  // text does not replace the old file.
  Stream.Commit();
  return Stream.Note();
}

void TPlotExportData::SaveToStream(TStream* Stream) {
  // ExportText is virtual, so a descendant that overrides it alone gets the clipboard, file and
  // stream output. Empty text leaves the stream untouched.
  const std::string Text = ExportText();
  if (Stream && !Text.empty()) Stream->WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
}

// --- Hooks ----------------------------------------------------------------------------------------------

void SaveChartToStream(TComponent* Chart, TStream* Stream, bool WithData, bool TextFormat) {
  if (!SaveChartToStreamHook) throw EInvalidOperation("No chart saver is installed");
  SaveChartToStreamHook(Chart, Stream, WithData, TextFormat);
}

void RegisterEditorFormClass(TClass FormClass) {
  if (!FormClass) return;
  // Removing first avoids a duplicate and moves a class registered again to the end of the search
  // order.
  UnregisterEditorFormClass(FormClass);
  EditorForms.push_back(FormClass);
}

void UnregisterEditorFormClass(TClass FormClass) {
  EditorForms.erase(std::remove(EditorForms.begin(), EditorForms.end(), FormClass), EditorForms.end());
}

TClass FindEditorFormClass(const std::string& ClassName) {
  if (ClassName.empty()) return nullptr;
  for (TClass C : EditorForms)
    if (C->ClassNameIs(ClassName)) return C;
  return nullptr;
}

// --- Start-up ---------------------------------------------------------------------------------------------

void PlotProcsStartup() {
  DefaultChartColors = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0xFF00FF,
                        0x808000, 0x800000, 0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0,
                        0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
  // The cursor is loaded once, even if start-up runs again, and only when there is a Screen to
  // hold it.
  if (Screen && !HandCursor) {
    HandCursor = LoadCursor(HInstance, "PLOT_CURSOR_HAND");
    if (HandCursor) Screen->SetCursors(HandCursorId, HandCursor);
  }
  DateOrigin = EncodeDate(1900, 1, 1);
  FieldListSeparator = ";";
}

void PlotProcsShutdown() {
  DefaultChartColors.clear();
  if (HandCursor) {
    // The screen gives up the handle before it is destroyed, so it does not keep a dead cursor.
    if (Screen) Screen->SetCursors(HandCursorId, nullptr);
    DestroyCursor(HandCursor);
    // Null lets a later start-up load the cursor again.
    HandCursor = nullptr;
  }
  // Until the next start-up sets it again, SplitFields treats a text as a single field.
  FieldListSeparator.clear();
}
