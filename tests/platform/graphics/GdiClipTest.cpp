// Every drawing call keeps to the clip: a rectangle intersected in, a region
// selected, a rectangle excluded. Each scene drawn under a clip must give the
// pixels of the same scene drawn without one inside the clip, and nothing
// outside it, on a bitmap and through a recorded metafile played back.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr Integer ClipTestW = 120, ClipTestH = 90;

struct TClipScene {
  const char* Name;
  std::function<void(HDC)> Draw;
};

const std::vector<TClipScene>& ClipScenes() {
  static const std::vector<TClipScene> Scenes = {
      {"thin LineTo",
       [](HDC Dc) {
         MoveToEx(Dc, 2, 3);
         LineTo(Dc, 117, 85);
         MoveToEx(Dc, 0, 45);
         LineTo(Dc, 119, 45);
         MoveToEx(Dc, 60, 0);
         LineTo(Dc, 61, 89);
       }},
      {"thin polyline",
       [](HDC Dc) {
         const TPoint P[] = {{-20, 10}, {110, 30}, {10, 80}, {100, 2}, {55, 140}, {5, 5}};
         Polyline(Dc, P, 6);
       }},
      {"thin polypolyline",
       [](HDC Dc) {
         const TPoint P[] = {{0, 0}, {119, 89}, {119, 0}, {0, 89}, {60, -5}, {60, 95}, {-3, 44}, {130, 47}};
         const Integer Counts[] = {2, 2, 2, 2};
         PolyPolyline(Dc, P, Counts, 4);
       }},
      {"thin coloured xor polyline",
       [](HDC Dc) {
         TScopedPen Pen(Dc, CreatePen(PS_SOLID, 1, Red));
         SetROP2(Dc, R2_XORPEN);
         const TPoint P[] = {{3, 87}, {116, 4}, {116, 80}, {3, 10}};
         Polyline(Dc, P, 4);
         SetROP2(Dc, R2_COPYPEN);
       }},
      {"dashed line",
       [](HDC Dc) {
         TScopedPen Pen(Dc, CreatePen(PS_DASH, 1, Blue));
         MoveToEx(Dc, 1, 70);
         LineTo(Dc, 118, 12);
       }},
      {"wide polyline",
       [](HDC Dc) {
         TScopedPen Pen(Dc, CreatePen(PS_SOLID, 7, Green));
         const TPoint P[] = {{5, 5}, {110, 40}, {20, 85}};
         Polyline(Dc, P, 3);
       }},
      {"thin arc", [](HDC Dc) { Arc(Dc, 10, 5, 110, 88, 115, 45, 60, 0); }},
      {"wide arc",
       [](HDC Dc) {
         TScopedPen Pen(Dc, CreatePen(PS_SOLID, 5, Blue));
         Arc(Dc, 4, 4, 116, 86, 0, 0, 119, 0);
       }},
      {"bezier", [](HDC Dc) {
         const TPoint P[] = {{2, 80}, {40, -40}, {80, 160}, {118, 5}};
         PolyBezier(Dc, P, 4);
       }},
      {"pixels",
       [](HDC Dc) {
         for (Integer Y = 0; Y < ClipTestH; Y += 3)
           for (Integer X = 0; X < ClipTestW; X += 3) SetPixel(Dc, X, Y, Red);
       }},
      {"filled shapes",
       [](HDC Dc) {
         TScopedBrush Brush(Dc, CreateHatchBrush(HS_DIAGCROSS, Blue));
         Ellipse(Dc, 3, 3, 117, 87);
         Rectangle(Dc, 30, 20, 90, 70);
       }},
      {"fill rectangle",
       [](HDC Dc) {
         HBRUSH B = CreateSolidBrush(Green);
         FillRect(Dc, {10, 10, 110, 80}, B);
         DeleteObject(B);
       }},
      {"text",
       [](HDC Dc) {
         HFONT F = CreateFontW(-28, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
         HGDIOBJ Old = SelectObject(Dc, F);
         SetBkMode(Dc, OPAQUE);
         SetBkColor(Dc, Green);
         TextOutW(Dc, 2, 25, u"Wagner 88");
         SelectObject(Dc, Old);
         DeleteObject(F);
       }},
  };
  return Scenes;
}

struct TClipKind {
  const char* Name;
  std::function<void(HDC)> Select;
  std::function<bool(Integer, Integer)> Inside;
};

bool ClipTestInRect(Integer X, Integer Y, Integer L, Integer T, Integer R, Integer B) {
  return X >= L && X < R && Y >= T && Y < B;
}

const std::vector<TClipKind>& ClipKinds() {
  static const std::vector<TClipKind> Kinds = {
      {"IntersectClipRect", [](HDC Dc) { IntersectClipRect(Dc, 23, 17, 91, 66); },
       [](Integer X, Integer Y) { return ClipTestInRect(X, Y, 23, 17, 91, 66); }},
      {"SelectClipRgn of two rectangles",
       [](HDC Dc) {
         HRGN A = CreateRectRgn(5, 8, 50, 40), B = CreateRectRgn(70, 30, 112, 82);
         CombineRgn(A, A, B, RGN_OR);
         SelectClipRgn(Dc, A);
         DeleteObject(A);
         DeleteObject(B);
       },
       [](Integer X, Integer Y) {
         return ClipTestInRect(X, Y, 5, 8, 50, 40) || ClipTestInRect(X, Y, 70, 30, 112, 82);
       }},
      {"ExcludeClipRect", [](HDC Dc) { ExcludeClipRect(Dc, 30, 20, 80, 60); },
       [](Integer X, Integer Y) { return !ClipTestInRect(X, Y, 30, 20, 80, 60); }},
      {"rectangle then excluded hole",
       [](HDC Dc) {
         IntersectClipRect(Dc, 10, 10, 100, 75);
         ExcludeClipRect(Dc, 40, 0, 55, 120);
       },
       [](Integer X, Integer Y) {
         return ClipTestInRect(X, Y, 10, 10, 100, 75) && !ClipTestInRect(X, Y, 40, 0, 55, 120);
       }},
  };
  return Kinds;
}

// Checks Clipped against Free (the same scene without a clip): equal inside
// the clip, untouched outside it. Returns the wrong pixels, describing the
// first in First.
Integer ClipTestWrongPixels(const TTestSurface& Clipped, const TTestSurface& Free, const TClipKind& Kind,
                            std::string& First) {
  Integer Wrong = 0;
  for (Integer Y = 0; Y < ClipTestH; ++Y)
    for (Integer X = 0; X < ClipTestW; ++X) {
      const bool In = Kind.Inside(X, Y);
      const COLORREF Want = In ? Free.At(X, Y) : White;
      if (Clipped.At(X, Y) != Want && Wrong++ == 0)
        First = "(" + std::to_string(X) + ", " + std::to_string(Y) + (In ? ") inside" : ") outside");
    }
  return Wrong;
}

TEST(GdiClip, EveryDrawingCallKeepsToTheClipOnABitmap) {
  for (const TClipScene& Scene : ClipScenes())
    for (const TClipKind& Kind : ClipKinds()) {
      SCOPED_TRACE(std::string(Scene.Name) + " / " + Kind.Name);
      TTestSurface Free(ClipTestW, ClipTestH), Clipped(ClipTestW, ClipTestH);
      Scene.Draw(Free.Dc);
      ASSERT_NE(Free.InkBox(), (TRect{0, 0, 0, 0}));
      Kind.Select(Clipped.Dc);
      Scene.Draw(Clipped.Dc);
      SelectClipRgn(Clipped.Dc, nullptr);  // pixels outside the clip read back too
      std::string First;
      EXPECT_EQ(ClipTestWrongPixels(Clipped, Free, Kind, First), 0) << "first at " << First;
    }
}

TEST(GdiClip, AClipRecordedInAMetafileHoldsOnReplay) {
  for (const TClipScene& Scene : ClipScenes())
    for (const TClipKind& Kind : ClipKinds()) {
      SCOPED_TRACE(std::string(Scene.Name) + " / " + Kind.Name);
      TTestSurface Free(ClipTestW, ClipTestH);
      Scene.Draw(Free.Dc);
      const TRect Frame{0, 0, HundredthsMmAt96(ClipTestW), HundredthsMmAt96(ClipTestH)};
      HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
      Kind.Select(Rec);
      Scene.Draw(Rec);
      HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
      ASSERT_TRUE(Mf);
      TTestSurface Played(ClipTestW, ClipTestH);
      PlayEnhMetaFile(Played.Dc, Mf, {0, 0, ClipTestW, ClipTestH});
      DeleteEnhMetaFile(Mf);
      std::string First;
      EXPECT_EQ(ClipTestWrongPixels(Played, Free, Kind, First), 0) << "first at " << First;
    }
}

// The clip of the player's target also holds: a metafile played into a
// bitmap clipped to a rectangle leaves everything outside it alone.
TEST(GdiClip, AMetafilePlayedIntoAClippedBitmapKeepsToThatClip) {
  const TRect Frame{0, 0, HundredthsMmAt96(ClipTestW), HundredthsMmAt96(ClipTestH)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  TTestSurface Free(ClipTestW, ClipTestH);
  for (const TClipScene& Scene : ClipScenes()) {
    Scene.Draw(Rec);
    Scene.Draw(Free.Dc);
  }
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_TRUE(Mf);
  for (const TClipKind& Kind : ClipKinds()) {
    SCOPED_TRACE(Kind.Name);
    TTestSurface Played(ClipTestW, ClipTestH), Whole(ClipTestW, ClipTestH);
    PlayEnhMetaFile(Whole.Dc, Mf, {0, 0, ClipTestW, ClipTestH});
    Kind.Select(Played.Dc);
    PlayEnhMetaFile(Played.Dc, Mf, {0, 0, ClipTestW, ClipTestH});
    SelectClipRgn(Played.Dc, nullptr);
    std::string First;
    EXPECT_EQ(ClipTestWrongPixels(Played, Whole, Kind, First), 0) << "first at " << First;
  }
  DeleteEnhMetaFile(Mf);
}

// A clip made of many small rectangles covering the whole bitmap changes no
// pixel: every line, cut into the pieces of each rectangle, keeps its steps
// (and its dash phase) across the cuts.
TEST(GdiClip, ACheckerboardOfClipRectanglesCoveringAllChangesNoPixel) {
  std::mt19937 ClipTestRandom(79);
  std::uniform_int_distribution<Integer> Coord(-300, 420);
  const Integer Pens[] = {PS_SOLID, PS_DASH, PS_DOT};
  for (const Integer PenStyle : Pens)
    for (const Integer Rop : {R2_COPYPEN, R2_XORPEN}) {
      SCOPED_TRACE(std::to_string(PenStyle) + " / " + std::to_string(Rop));
      TTestSurface Whole(ClipTestW, ClipTestH), Pieces(ClipTestW, ClipTestH);
      HRGN All = CreateRectRgn(0, 0, 0, 0);
      for (Integer Y = 0; Y < ClipTestH; Y += 7)
        for (Integer X = (Y / 7) % 2 * 3; X < ClipTestW; X += 11) {
          HRGN Cell = CreateRectRgn(X, Y, X + 11, Y + 7);
          CombineRgn(All, All, Cell, RGN_OR);
          DeleteObject(Cell);
        }
      HRGN Left = CreateRectRgn(0, 0, 3, ClipTestH);
      CombineRgn(All, All, Left, RGN_OR);
      DeleteObject(Left);
      SelectClipRgn(Pieces.Dc, All);
      DeleteObject(All);
      for (TTestSurface* S : {&Whole, &Pieces}) {
        SelectObject(S->Dc, CreatePen(PenStyle, 1, Red));
        SetROP2(S->Dc, Rop);
        SetBkMode(S->Dc, TRANSPARENT);
      }
      for (Integer I = 0; I < 150; ++I) {
        const TPoint P[] = {{Coord(ClipTestRandom) / 3, Coord(ClipTestRandom) / 4},
                            {Coord(ClipTestRandom), Coord(ClipTestRandom)},
                            {Coord(ClipTestRandom) / 5 + 60, Coord(ClipTestRandom) / 6 + 45}};
        for (TTestSurface* S : {&Whole, &Pieces}) Polyline(S->Dc, P, 3);
      }
      SelectClipRgn(Pieces.Dc, nullptr);
      Integer Differ = 0, Inked = 0;
      for (Integer Y = 0; Y < ClipTestH; ++Y)
        for (Integer X = 0; X < ClipTestW; ++X) {
          Differ += Whole.At(X, Y) != Pieces.At(X, Y);
          Inked += Whole.At(X, Y) != White;
        }
      EXPECT_EQ(Differ, 0);
      EXPECT_GT(Inked, 500);
      for (TTestSurface* S : {&Whole, &Pieces}) DeleteObject(SelectObject(S->Dc, GetStockObject(BLACK_PEN)));
    }
}

// The same through a bitmap's canvas, whose handle the drawing picture clips.
TEST(GdiClip, ABitmapCanvasKeepsToTheClipOfItsHandle) {
  for (const TClipKind& Kind : ClipKinds()) {
    SCOPED_TRACE(Kind.Name);
    TBitmap Free(ClipTestW, ClipTestH), Clipped(ClipTestW, ClipTestH);
    for (TBitmap* B : {&Free, &Clipped}) {
      B->Canvas()->Brush()->SetColor(clWhite);
      B->Canvas()->FillRect(TRect{0, 0, ClipTestW, ClipTestH});
    }
    Kind.Select(Clipped.Canvas()->Handle());
    for (TBitmap* B : {&Free, &Clipped}) {
      TCanvas* C = B->Canvas();
      C->Pen()->SetColor(clBlack);
      C->MoveTo(1, 1);
      C->LineTo(118, 88);
      C->Polyline({{0, 60}, {119, 20}, {40, 89}});
      C->Pen()->SetWidth(4);
      C->MoveTo(0, 30);
      C->LineTo(119, 60);
    }
    SelectClipRgn(Clipped.Canvas()->Handle(), nullptr);
    Integer Wrong = 0, Inked = 0;
    for (Integer Y = 0; Y < ClipTestH; ++Y)
      for (Integer X = 0; X < ClipTestW; ++X) {
        const TColor Want = Kind.Inside(X, Y) ? Free.Canvas()->Pixels(X, Y) : clWhite;
        Wrong += Clipped.Canvas()->Pixels(X, Y) != Want;
        Inked += Clipped.Canvas()->Pixels(X, Y) != clWhite;
      }
    EXPECT_EQ(Wrong, 0);
    EXPECT_GT(Inked, 100);
  }
}

}  // namespace

// A region cut to one rectangle (either operand) is the region less what
// lies outside the rectangle: the same bands and spans as A - (A - R).
TEST(GdiClip, ARegionIntersectedWithARectangleKeepsItsBandsInside) {
  std::mt19937 Random(23);
  auto Value = [&](Integer Range) { return static_cast<Integer>(Random() % static_cast<unsigned>(Range)) - 5; };
  for (Integer Round = 0; Round < 300; ++Round) {
    // A region of rectangles joined, crossed and cut out in turn; some
    // touch, some overlap, some stand apart.
    HRGN A = CreateRectRgn(0, 0, 0, 0);
    for (Integer K = 0; K < 1 + Round % 9; ++K) {
      const Integer L = Value(60), T = Value(60);
      HRGN Part = CreateRectRgn(L, T, L + 1 + Value(30) + 5, T + 1 + Value(20) + 5);
      CombineRgn(A, A, Part, K % 4 == 3 ? RGN_DIFF : K % 4 == 2 ? RGN_XOR : RGN_OR);
      DeleteObject(Part);
    }
    const Integer L = Value(70), T = Value(70);
    HRGN R = CreateRectRgn(L, T, L + Value(50), T + Value(50));  // may be empty or turned
    HRGN Outside = CreateRectRgn(0, 0, 0, 0), Expected = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(Outside, A, R, RGN_DIFF);
    CombineRgn(Expected, A, Outside, RGN_DIFF);
    HRGN Left = CreateRectRgn(0, 0, 0, 0), Right = CreateRectRgn(0, 0, 0, 0);
    const Integer KindLeft = CombineRgn(Left, A, R, RGN_AND), KindRight = CombineRgn(Right, R, A, RGN_AND);
    EXPECT_TRUE(EqualRgn(Left, Expected)) << "round " << Round;
    EXPECT_TRUE(EqualRgn(Right, Expected)) << "round " << Round;
    EXPECT_EQ(KindLeft, KindRight) << "round " << Round;
    for (HRGN H : {A, R, Outside, Expected, Left, Right}) DeleteObject(H);
  }
}

// A metafile of a fill over many boundaries that cross one another records
// a clip path of each, combined by exclusive-or: played one after another,
// each combination cost the whole clip made so far (a thousand stars over
// one spot took 15 s). The player combines a run of them in one scan. The
// pixels are those of the same calls on a bitmap, whatever the fill rule of
// each path, its figures, and the clip the run starts from; and the region
// work of the play is about the rows the paths' edges cross.
TEST(GdiClip, ARunOfClipPathsCombinedByExclusiveOrPlaysAsOneScan) {
  // Crossings, when given, counts the rows the edges cross.
  const auto Scene = [](Integer Paths, Int64* Crossings) {
    return [Paths, Crossings](HDC Dc) {
      HRGN Oval = CreateEllipticRgn(5, 4, 110, 86);
      SelectClipRgn(Dc, Oval);
      DeleteObject(Oval);
      const auto Figure = [&](const TPoint* P, Integer N) {
        Polygon(Dc, P, N);
        for (Integer I = 0; Crossings && I < N; ++I) *Crossings += std::abs(P[(I + 1) % N].Y - P[I].Y);
      };
      for (int Run = 0; Run < 2; ++Run) {
        for (Integer K = 0; K < Paths; ++K) {
          SetPolyFillMode(Dc, K % 3 == 0 ? ALTERNATE : WINDING);
          BeginPath(Dc);
          const int Points = K % 2 ? 7 : 5, Step = K % 2 ? 3 : 2;
          const double Cx = 60 + 20 * std::sin(K * 0.7), Cy = 45 + 15 * std::cos(K * 0.3), R = 20 + K % 23;
          std::vector<TPoint> Star;
          for (int I = 0; I < Points; ++I) {
            const double A = 2 * M_PI * I * Step / Points + 0.37 * K;
            Star.push_back({static_cast<Integer>(std::lround(Cx + R * std::cos(A))),
                            static_cast<Integer>(std::lround(Cy + R * std::sin(A)))});
          }
          Figure(Star.data(), Points);
          if (K % 4 == 1) {  // a second figure in the same path
            const TPoint Box[] = {{10 + K % 50, 10}, {40 + K % 50, 10}, {40 + K % 50, 30}, {10 + K % 50, 30}};
            Figure(Box, 4);
          }
          EndPath(Dc);
          // The second run starts afresh from its first path.
          SelectClipPath(Dc, Run == 1 && K == 0 ? RGN_COPY : RGN_XOR);
        }
        HBRUSH B = CreateSolidBrush(Run == 0 ? RGB(0, 0, 255) : RGB(0, 160, 0));
        FillRect(Dc, {0, Run == 0 ? 0 : 45, ClipTestW, Run == 0 ? 45 : ClipTestH}, B);
        DeleteObject(B);
      }
      SelectClipRgn(Dc, nullptr);
    };
  };
  TTestSurface Direct(ClipTestW, ClipTestH);
  std::string First;
  EXPECT_EQ(CountReplayDifferences(Scene(240, nullptr), Direct, First), 0) << First;
  Integer Filled = 0;
  for (Integer Y = 0; Y < ClipTestH; ++Y)
    for (Integer X = 0; X < ClipTestW; ++X) Filled += Direct.At(X, Y) != White;
  EXPECT_GT(Filled, ClipTestW * ClipTestH / 10);
  EXPECT_LT(Filled, ClipTestW * ClipTestH * 9 / 10);

  Int64 Crossings = 0;
  const TRect Frame{0, 0, HundredthsMmAt96(ClipTestW), HundredthsMmAt96(ClipTestH)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  Scene(800, &Crossings)(Rec);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_TRUE(Mf);
  TTestSurface Played(ClipTestW, ClipTestH);
  const Int64 Before = RegionWorkCount();
  PlayEnhMetaFile(Played.Dc, Mf, {0, 0, ClipTestW, ClipTestH});
  const Int64 Work = RegionWorkCount() - Before;
  DeleteEnhMetaFile(Mf);
  EXPECT_LT(Work, 3 * Crossings) << "region work of playing 1,600 clip paths";
}

// A clip path selected on a metafile DC was made a region at the
// recording's size as well: a star of 2,000 edges crossing one another,
// 30,000 pixels across, held a span for nearly every crossing of its rows
// before anything was played. The recording keeps the path's box; played,
// the clip is the path's own: a pentagram by the winding rule (its middle
// inside) and a rectangle combined by exclusive-or give the pixels the same
// calls give on a bitmap.
TEST(GdiClip, AClipPathRecordedInAMetafileIsMadeARegionOnlyWhenPlayed) {
  const auto Star = [](Integer Cx, Integer Cy, Integer R, int Points, int Step) {
    std::vector<TPoint> Out;
    for (int I = 0; I < Points; ++I) {
      const double A = 2 * M_PI * I * Step / Points;
      Out.push_back({Cx + static_cast<Integer>(std::lround(R * std::sin(A))),
                     Cy - static_cast<Integer>(std::lround(R * std::cos(A)))});
    }
    return Out;
  };
  const TRect Big{0, 0, HundredthsMmAt96(30000), HundredthsMmAt96(30000)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Big);
  const std::vector<TPoint> Many = Star(15000, 15000, 14000, 2000, 999);
  SetPolyFillMode(Rec, WINDING);
  BeginPath(Rec);
  Polygon(Rec, Many.data(), static_cast<Integer>(Many.size()));
  EndPath(Rec);
  ASSERT_TRUE(SelectClipPath(Rec, RGN_COPY));
  HRGN Held = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetClipRgn(Rec, Held), 1);
  EXPECT_LE(GetRegionRects(Held).size(), 1u) << "rectangles the recording holds for its clip";
  DeleteObject(Held);
  DeleteEnhMetaFile(CloseEnhMetaFile(Rec));

  const auto Scene = [&](HDC Dc) {
    const std::vector<TPoint> Five = Star(50, 46, 40, 5, 2);
    const TPoint Band[] = {{0, 30}, {ClipTestW, 30}, {ClipTestW, 50}, {0, 50}};
    SetPolyFillMode(Dc, WINDING);
    BeginPath(Dc);
    Polygon(Dc, Five.data(), 5);
    EndPath(Dc);
    SelectClipPath(Dc, RGN_COPY);
    BeginPath(Dc);
    Polygon(Dc, Band, 4);
    EndPath(Dc);
    SelectClipPath(Dc, RGN_XOR);
    HBRUSH B = CreateSolidBrush(Blue);
    FillRect(Dc, {0, 0, ClipTestW, ClipTestH}, B);
    DeleteObject(B);
  };
  TTestSurface Free(ClipTestW, ClipTestH), Played(ClipTestW, ClipTestH);
  Scene(Free.Dc);
  SelectClipRgn(Free.Dc, nullptr);  // pixels outside the clip read back too
  const TRect Frame{0, 0, HundredthsMmAt96(ClipTestW), HundredthsMmAt96(ClipTestH)};
  Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  Scene(Rec);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_TRUE(Mf);
  PlayEnhMetaFile(Played.Dc, Mf, {0, 0, ClipTestW, ClipTestH});
  // Played 20,000 times as large (the path's points pass a million
  // pixels), a corner outside the pentagram and the band stays untouched
  // and the band beside the pentagram is filled: the clip still holds.
  for (const TPoint& Seen : {TPoint{5, 80}, TPoint{115, 40}}) {
    constexpr Integer Zoom = 20000;
    TTestSurface Deep(ClipTestW, ClipTestH);
    PlayEnhMetaFile(Deep.Dc, Mf,
                    {60 - Seen.X * Zoom, 45 - Seen.Y * Zoom, 60 + (ClipTestW - Seen.X) * Zoom,
                     45 + (ClipTestH - Seen.Y) * Zoom});
    EXPECT_EQ(Deep.At(60, 45), Free.At(Seen.X, Seen.Y)) << "deep in, at " << Seen.X << "," << Seen.Y;
  }
  DeleteEnhMetaFile(Mf);
  EXPECT_EQ(Free.At(5, 80), White);
  EXPECT_EQ(Free.At(50, 55), Blue) << "the pentagram's middle, wound twice";
  EXPECT_EQ(Free.At(50, 40), White) << "the band over the pentagram";
  EXPECT_EQ(Free.At(110, 40), Blue) << "the band beside it";
  Integer Wrong = 0;
  for (Integer Y = 0; Y < ClipTestH; ++Y)
    for (Integer X = 0; X < ClipTestW; ++X) Wrong += Played.At(X, Y) != Free.At(X, Y);
  EXPECT_EQ(Wrong, 0);
}
