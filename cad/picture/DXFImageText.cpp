// The text painter: single-line texts, attribute definitions, attributes and
// the pieces of multi-line texts. A text goes out as filled glyph outlines
// (any matrix: rotated, mirrored, sheared, elevated), as ExtTextOut with
// advances taken from the same glyphs (an upright text of a plain view: a
// metafile keeps it as text that replays scaled), as plain TextOut (no glyph
// set), or, when too small to read, as a filled box or a short line.
//
// The Unicode text is drawn whenever it is there; the 8-bit value goes out
// through the code page of the font's character set. The drawing parameters
// come back as they were on every way out.
#include "cad/picture/TextPainter.h"
#include "cad/picture/PictureFrameState.h"
#include "platform/graphics/Graphics.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "cad/model/special/SelectionMatrix.h"
#include "cad/model/text/DXFText.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Fonts above this many pixels go out as outlines.
constexpr Double MaxTextFontPixels = 8192;
// Glyph cells of at most this many pixels cannot be read: such a text is
// drawn as its box (a map of thousands of small texts paints quickly).
constexpr Double GreekedCellPixels = 2;
// Nor can a text whose characters advance by less than this many pixels on
// average: it too is drawn as its box, whatever its length.
constexpr Double GreekedAdvancePixels = 1;

Integer RoundPixels(Double V) {
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  return static_cast<Integer>(std::nearbyint(V));
}

std::string TrimmedCopy(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && static_cast<Byte>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<Byte>(S[E - 1]) <= ' ') --E;
  return S.substr(B, E - B);
}

bool BlankWide(const std::u16string& S) {
  return std::all_of(S.begin(), S.end(), [](char16_t C) { return C <= u' '; });
}

// Upright, unrotated, y down, nearly equal scales: what ExtTextOut can draw.
bool IsSimpleTextMatrix(const TCADMatrix4x3& M) {
  const Double A = M.M[0][0], D = M.M[1][1];
  if (!(A > 1e-6) || !(D < 1e-6)) return false;
  if (std::fabs(D) <= 1e-6) {
    if (std::fabs(A) > 1e-6) return false;
  } else if (std::fabs(std::fabs(A / D) - 1) > 0.15) {
    return false;
  }
  for (const auto& [R, C] : {std::pair{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}})
    if (std::fabs(M.M[R][C]) > 1e-6) return false;
  return true;
}

// The platform font of the text's description at a device size.
HFONT TextFont(const TmvExtFont& Font, Integer Height, Integer Width, Integer Escapement, Byte Charset) {
  const TFontStyles Style = Font.Style();
  return CreateFontW(Height, Width, Escapement, Escapement, Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL,
                     Style.Contains(fsItalic) ? 1 : 0, Style.Contains(fsUnderline) ? 1 : 0,
                     Style.Contains(fsStrikeOut) ? 1 : 0, Charset, 0, 0, 0, 0, Font.Name());
}

// The tag of the comment before a text the map's recording sets as text
// ("TXDC"): it holds the ratio of the recording's scales across and down.
constexpr Cardinal RecordedTextTag = 0x43445854;

// The per-character advances of a text, in device pixels, from advances of
// Scale times that many: whole pixels, the fractions carried on (as the
// advances of the glyphs are made for a paint).
void CarriedAdvances(const Integer* Recorded, size_t Count, Double Scale, std::vector<Integer>& Out) {
  Out.clear();
  Double Carry = 0;
  for (size_t I = 0; I < Count; ++I) {
    const Double A = std::fabs(Recorded[I] * Scale);
    const Double Whole = std::floor(A);
    Integer Step = Whole < 2147483647.0 ? static_cast<Integer>(Whole) : 2147483647;
    Carry += A - Whole;
    if (Carry > 0.99) {
      ++Step;
      Carry -= 1;
    }
    Out.push_back(Recorded[I] < 0 ? -Step : Step);
  }
}

// A text the map's recording holds as text, where the recording is played
// stretched one way more than the other (a map whose axes are not equal):
// set as the paint at that size sets it, the font as tall as the play
// makes it and as wide as such a font is, its characters where the play
// puts them. Played so, the text keeps the width the paint at the next
// zoom gives it (stretched with the recording, its glyphs were narrower
// or wider by the stretch, the ink of a text moving by tens of pixels
// across the recording's last zoom). A play that stretches it past what
// the paint sets as text (the paint gives its glyph outlines, stretched),
// or that turns or mirrors it, draws it as recorded.
bool DrawRecordedText(HDC Dc, const Byte* Data, size_t Size, const TPoint& Reference, std::u16string_view Text,
                      const Integer* Advances) {
  if (Size != 4 || Text.empty()) return false;
  Single Ratio = 0;
  std::memcpy(&Ratio, Data, 4);
  XFORM X{};
  if (!(Ratio > 0) || !std::isfinite(Ratio) || !GetWorldTransform(Dc, &X) || X.eM12 != 0 || X.eM21 != 0 ||
      !(X.eM11 > 0) || !(X.eM22 > 0))
    return false;
  const Double Across = X.eM11, Down = X.eM22;
  if (std::fabs(Across / Down - 1) <= 1e-3 || std::fabs(Ratio * Across / Down - 1) > 0.15) return false;
  LOGFONTW Font{};
  if (!GetLogFont(GetCurrentObject(Dc, OBJ_FONT), Font) || Font.lfEscapement != 0 || Font.lfOrientation != 0)
    return false;
  const Double Height = std::fabs(static_cast<Double>(Font.lfHeight) * Down);
  if (!(Height >= 1) || Height > MaxTextFontPixels) return false;
  Font.lfHeight = (Font.lfHeight < 0 ? -1 : 1) * RoundPixels(Height);
  Font.lfWidth = 0;
  thread_local std::vector<Integer> Steps;
  if (Advances) CarriedAdvances(Advances, Text.size(), Across, Steps);
  const Integer Saved = SaveDC(Dc);
  TScopeGuard Restore([&] { RestoreDC(Dc, Saved); });
  ModifyWorldTransform(Dc, nullptr, MWT_IDENTITY);
  const HFONT Made = CreateFontIndirectW(Font);
  if (!Made) return false;
  const HGDIOBJ Old = SelectObject(Dc, Made);
  const Double DX = Across * Reference.X + X.eDx, DY = Down * Reference.Y + X.eDy;
  ExtTextOutW(Dc, RoundPixels(DX), RoundPixels(DY), 0, nullptr, Text, Advances ? Steps.data() : nullptr);
  SelectObject(Dc, Old);
  DeleteObject(Made);
  return true;
}

void RegisterRecordedTexts() {
  static std::once_flag Once;
  std::call_once(Once, [] { RegisterCommentedTextDrawer(RecordedTextTag, DrawRecordedText); });
}

// Selects a font into a DC for the lifetime of the object.
struct TSelectedFont {
  HDC Dc;
  HFONT Font;
  HGDIOBJ Old;
  TSelectedFont(HDC D, HFONT F) : Dc(D), Font(F), Old(F ? SelectObject(D, F) : nullptr) {}
  ~TSelectedFont() {
    if (Old) SelectObject(Dc, Old);
    if (Font) DeleteObject(Font);
  }
  TSelectedFont(const TSelectedFont&) = delete;
  TSelectedFont& operator=(const TSelectedFont&) = delete;
};

}  // namespace

void TcdTextPainter::Paint(TcdDXFEntity* Entity) {
  const TcdPictureSettings& Settings = FFrame.PaintSettings();
  TCanvas* const TargetCanvas = FFrame.PaintCanvas();
  TCADDrawParams& DrawParams = FFrame.PaintParams();
  auto* Text = dynamic_cast<TcdDXFText*>(Entity);
  if (!Text || !Settings.ShowTexts) return;
  const bool Canvas = FFrame.PaintsCanvas() && TargetCanvas;
  const bool Matrix = FFrame.PaintsSelection();
  if (!Canvas && !Matrix) return;
  const TCADDrawParams Saved = DrawParams;
  TScopeGuard Restore([&] { DrawParams = Saved; });

  TmvExtFont* Font = Text->Font();
  if (!Font || Text->WidthFactor == 0) return;
  // The Unicode text when there is one (this platform draws UTF-16), else
  // the value's bytes in the drawing's code page.
  std::u16string Wide = Text->UnicodeText();
  std::string Narrow = Wide.empty() ? Text->TextString() : std::string();
  if (TrimmedCopy(Text->TextString()).empty() && (Wide.empty() || BlankWide(Wide))) return;
  if (Wide.empty() && TrimmedCopy(Narrow).empty()) return;

  // Bytes that only the default character set shows right.
  const std::string& Value = Text->TextString();
  const bool Special = Value.find_first_of("\x88\xB0\xB1") != std::string::npos;
  const Byte Charset = Special ? Byte(DEFAULT_CHARSET) : Settings.TextCharset;

  UpdateDrawScales(DrawParams);
  if (DrawParams.ScaleX == 0) return;
  const Double Height = std::fabs(Text->Height());
  Integer FontHeight = std::abs(RoundPixels(Height * 1.6 * DrawParams.ScaleY));
  const Integer FontWidth = std::abs(RoundPixels(Height * 0.64 * Text->WidthFactor * DrawParams.ScaleY));
  if (FontHeight == 0) FontHeight = 1;
  const bool Attdef = (Entity->GetEntityKind() & 0x7F) == CADKindAttdef;
  const Integer Escapement = RoundPixels((Attdef ? Text->Rotation : Text->Rotation - DrawParams.Angle) * 10.0);

  FFrame.SetupEntityPen(Entity);
  const TColor TextColor = Canvas ? TargetCanvas->Pen()->Color() : 0;
  TCADPoint3D Start;
  FFrame.ToDevice3D(Text->TextOrigin(), Start);
  const TPoint StartPixel{RoundPixels(Start.x), RoundPixels(Start.y)};

  TcdTextGlyph* Glyphs = nullptr;
  if (!Settings.PlainTextOutput) {
    TcdContainerOfTextGlyphs& Container = CADGlyphContainer();
    const Integer Index = Container.IndexOfFont(Font->Name(), Font->MvStyle());
    if (Index >= 0) Glyphs = Container.ItemGlyphs(Index);
  }

  if (!Glyphs) {
    // Plain output: the font as the platform maps its face, so that a text
    // never vanishes for want of its font. Without glyph advances the
    // characters that can reach the visible area are estimated (none is
    // narrower than an eighth of the font height): the rest stays out.
    TRect Area;
    if (FFrame.TextPaintArea(Area) && FontHeight > 1) {
      Double Reach = 0;
      for (const Integer X : {Area.Left, Area.Right})
        for (const Integer Y : {Area.Top, Area.Bottom})
          Reach = std::max(Reach, std::hypot(static_cast<Double>(X) - StartPixel.X, static_cast<Double>(Y) - StartPixel.Y));
      const Double Most = Reach * 8 / FontHeight + 16;
      if (Most < static_cast<Double>(Wide.size())) {
        size_t Keep = static_cast<size_t>(Most);
        if (Keep > 0 && Wide[Keep - 1] >= 0xD800 && Wide[Keep - 1] < 0xDC00) --Keep;
        Wide.resize(Keep);
      }
      if (Most < static_cast<Double>(Narrow.size())) Narrow.resize(static_cast<size_t>(Most));
    }
    FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool IsMatrix) {
      const COLORREF Color = IsMatrix ? GetDCPenColor(Dc) : static_cast<COLORREF>(TextColor);
      if (FontHeight > 1 || Settings.PlainTextOutput) {
        TSelectedFont F(Dc, TextFont(*Font, FontHeight, FontWidth, Escapement, Charset));
        SetTextAlign(Dc, TA_BASELINE);
        SetBkMode(Dc, TRANSPARENT);
        SetTextColor(Dc, Color);
        if (!Wide.empty())
          TextOutW(Dc, StartPixel.X, StartPixel.Y, Wide);
        else
          TextOutA(Dc, StartPixel.X, StartPixel.Y, Narrow);
        return;
      }
      TCADBox3D Box;
      Text->GetEntityBox(Box);
      if (IsEmptyBox(Box)) return;
      const TPoint A = FFrame.ToDevicePoint({Box.x1, Box.y1, Box.z1}), B = FFrame.ToDevicePoint({Box.x2, Box.y2, Box.z2});
      // Held within the device's coordinates: a text far off the view has
      // its corners on their saturated ends.
      const Int64 W = std::llabs(Int64(B.X) - A.X), H = std::llabs(Int64(B.Y) - A.Y);
      HPEN Pen = CreatePen(PS_SOLID, 1, Color);
      HGDIOBJ OldPen = SelectObject(Dc, Pen);
      if (Escapement != 0) {
        const Double Angle = Escapement / 10.0 * 3.14159265358979323846 / 180.0;
        const TPoint Line[2] = {StartPixel,
                                {RoundPixels(std::cos(Angle) * Double(W) + StartPixel.X),
                                 RoundPixels(StartPixel.Y - std::sin(Angle) * Double(H))}};
        Polyline(Dc, Line, 2);
      } else {
        HGDIOBJ OldBrush = SelectObject(Dc, GetStockObject(NULL_BRUSH));
        Rectangle(Dc, StartPixel.X, StartPixel.Y, TcdFrameState::SaturatingAdd(StartPixel.X, W),
                  TcdFrameState::SaturatingAdd(StartPixel.Y, H));
        SelectObject(Dc, OldBrush);
      }
      SelectObject(Dc, OldPen);
      DeleteObject(Pen);
    });
    return;
  }

  const TCADMatrix4x3 Device = MultiplyAffine(Text->TextMatrix(), DrawParams.Matrix);
  const Double CellPixels = std::fabs(Height * Glyphs->UnitFactor() * DrawParams.ScaleY);
  // A text whose characters advance by less than a pixel each on average
  // (squeezed along its line) cannot be read either, however tall.
  bool Squeezed = false;
  const size_t Characters = Wide.empty() ? Narrow.size() : Wide.size();
  TCADBox3D Measured;
  InitEmptyBox(Measured);
  if (CellPixels > GreekedCellPixels && Characters > 1) {
    Measured = Glyphs->MeasureTextBox(Narrow, Wide, IdentityMatrix4x3());
    if (!IsEmptyBox(Measured)) {
      const Double Run = Measured.x2 - Measured.x1;
      const Double Along = std::hypot(Run * Device.M[0][0], Run * Device.M[0][1]);
      Squeezed = !(Along >= static_cast<Double>(Characters) * GreekedAdvancePixels);
    }
  }
  if (!(CellPixels > GreekedCellPixels) || Squeezed) {
    // Too small to read: a box in the text's colour.
    TCADBox3D Box = IsEmptyBox(Measured) ? Glyphs->MeasureTextBox(Narrow, Wide, IdentityMatrix4x3()) : Measured;
    if (IsEmptyBox(Box)) return;
    const TCADPoint3D Corners[4] = {{Box.x1, Box.y1, 0}, {Box.x2, Box.y1, 0}, {Box.x2, Box.y2, 0}, {Box.x1, Box.y2, 0}};
    TPoint Points[4];
    for (Integer I = 0; I < 4; ++I) {
      const TCADPoint3D& C = Corners[I];
      const auto& M = Device.M;
      Points[I] = {RoundPixels(C.x * M[0][0] + C.y * M[1][0] + M[3][0]),
                   RoundPixels(C.x * M[0][1] + C.y * M[1][1] + M[3][1])};
    }
    FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool IsMatrix) {
      const COLORREF Color = IsMatrix ? GetDCPenColor(Dc) : static_cast<COLORREF>(TextColor);
      HBRUSH Brush = CreateSolidBrush(Color);
      HGDIOBJ Old = SelectObject(Dc, Brush);
      Polygon(Dc, Points, 4);
      SelectObject(Dc, Old);
      DeleteObject(Brush);
    });
    return;
  }

  const Byte Style = static_cast<Byte>(Font->MvStyle());
  const bool Elevated = Text->TextOrigin().z != 0 || (Text->Point1Set() && Text->Point1().z != 0);
  const bool AsText = !Text->UpsideDown() && !Text->Backward() && std::fabs(Text->WidthFactor - 1) <= 1e-6 &&
                      !Elevated && IsSimpleTextMatrix(Device) && CellPixels <= MaxTextFontPixels;

  if (Matrix) {
    TCanvas* MatrixCanvas = SelectionMatrix().GetMatrixCanvas();
    FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool IsMatrix) {
      if (!IsMatrix) return;
      const TColor Old = MatrixCanvas->Font()->Color();
      MatrixCanvas->Font()->SetColor(static_cast<TColor>(GetDCPenColor(Dc)));
      TScopeGuard Back([&] { MatrixCanvas->Font()->SetColor(Old); });
      TRect MatrixArea;
      const bool Bounded = GetClipBox(Dc, &MatrixArea) != 0;
      Glyphs->PaintGlyphText(MatrixCanvas, Style, Device, Wide, Narrow, Bounded ? &MatrixArea : nullptr);
    });
  }
  if (!Canvas) return;
  TRect Area;
  const bool Bounded = FFrame.TextPaintArea(Area);

  if (!AsText) {
    TFont* CanvasFont = TargetCanvas->Font();
    const TColor Old = CanvasFont->Color();
    CanvasFont->SetColor(TextColor);
    TScopeGuard Back([&] { CanvasFont->SetColor(Old); });
    Glyphs->PaintGlyphText(TargetCanvas, Style, Device, Wide, Narrow, Bounded ? &Area : nullptr);
    return;
  }

  // ExtTextOut with the advances of the glyphs: each character's box
  // through the device matrix, fractions carried on.
  const HDC Dc = TargetCanvas->Handle();
  Integer Cell = RoundPixels(CellPixels);
  if (!Wide.empty() && Wide[0] >= 0x5000) {
    TCADBox3D Box;
    Text->GetEntityBox(Box);
    const TPoint A = FFrame.ToDevicePoint({Box.x1, Box.y1, Box.z1}), B = FFrame.ToDevicePoint({Box.x2, Box.y2, Box.z2});
    if (A.Y - B.Y > 0) Cell = A.Y - B.Y;
  }
  // Only the characters that can show go out: those before the visible
  // area move the start, the first one past it ends the text (the cell
  // widens the area for characters that reach over their advance).
  std::vector<Integer> Advances;
  Double Carry = 0;
  const size_t Length = Wide.empty() ? Narrow.size() : Wide.size();
  size_t First = 0, End = Length;
  Int64 X = StartPixel.X;
  Integer StartX = StartPixel.X;
  const Int64 AreaLeft = Bounded ? static_cast<Int64>(Area.Left) - 2 * Cell : 0;
  const Int64 AreaRight = Bounded ? static_cast<Int64>(Area.Right) + 2 * Cell : 0;
  for (size_t I = 0; I < Length; ++I) {
    const TCADBox3D Box = Wide.empty() ? Glyphs->MeasureCharsBox(std::string(1, Narrow[I]), Device)
                                       : Glyphs->MeasureTextBox({}, std::u16string(1, Wide[I]), Device);
    Integer Step = 0;
    if (!IsEmptyBox(Box)) {
      const Double A = std::fabs(Box.x2 - Box.x1);
      const Double Whole = std::floor(A);
      Step = Whole < 2147483647.0 ? static_cast<Integer>(Whole) : 2147483647;
      Carry += A - Whole;
      if (Carry > 0.99) {
        ++Step;
        Carry -= 1;
      }
    }
    if (Bounded && X > AreaRight) {
      End = I;
      break;
    }
    // A low surrogate stays with its high one.
    const bool Pairs = !Wide.empty() && I + 1 < Length && Wide[I] >= 0xD800 && Wide[I] < 0xDC00;
    if (Bounded && X + Step < AreaLeft && !Pairs && First == I) {
      First = I + 1;
      X += Step;
      StartX = static_cast<Integer>(std::clamp<Int64>(X, -2147483647, 2147483647));
      continue;
    }
    X += Step;
    Advances.push_back(Step);
  }
  if (First >= End) return;
  TSelectedFont F(Dc, TextFont(*Font, Cell, 0, 0, Charset));
  const Cardinal OldAlign = SetTextAlign(Dc, TA_BASELINE);
  const Integer OldMode = SetBkMode(Dc, TRANSPARENT);
  const COLORREF OldColor = SetTextColor(Dc, static_cast<COLORREF>(TextColor));
  if (FFrame.DrawsToMetafile()) {
    // Right before the text, the recording's scales' ratio: played
    // stretched, the text is set as a paint at that size would set it
    // (DrawRecordedText).
    RegisterRecordedTexts();
    const Single Ratio = static_cast<Single>(std::fabs(Device.M[0][0] / Device.M[1][1]));
    Byte Comment[8];
    std::memcpy(Comment, &RecordedTextTag, 4);
    std::memcpy(Comment + 4, &Ratio, 4);
    GdiComment(Dc, 8, Comment);
  }
  if (!Wide.empty())
    ExtTextOutW(Dc, StartX, StartPixel.Y, 0, nullptr, First == 0 && End == Length ? Wide : Wide.substr(First, End - First),
                Advances.data());
  else
    ExtTextOutA(Dc, StartX, StartPixel.Y, 0, nullptr,
                First == 0 && End == Length ? Narrow : Narrow.substr(First, End - First), Advances.data());
  SetTextColor(Dc, OldColor);
  SetBkMode(Dc, OldMode);
  SetTextAlign(Dc, OldAlign);
}
