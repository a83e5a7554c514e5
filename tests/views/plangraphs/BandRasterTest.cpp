// The band image's own rasteriser: exact coverage and ramp lookups on small
// cases, the same bytes on any number of workers, and the same look as the
// off-screen OpenGL renderer drawing the same primitives.
#include "views/plangraphs/BandRaster.h"

#include "platform/classes/Workers.h"
#include "platform/graphics/Gdi.h"
#include "platform/services/OpenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

// A picture of rows top first, PixelBytes a pixel.
struct TRows {
  Integer Width, Height, PixelBytes;
  std::vector<Byte> Bytes;
  std::vector<Byte*> Rows;
  TRows(Integer W, Integer H, Integer Bytes = 3) : Width(W), Height(H), PixelBytes(Bytes) {
    this->Bytes.assign(static_cast<size_t>(W) * static_cast<size_t>(H) * static_cast<size_t>(Bytes), 0);
    for (Integer R = 0; R < H; ++R) Rows.push_back(this->Bytes.data() + static_cast<size_t>(R) * W * Bytes);
  }
  // As a TColor (red in the low byte).
  TColor At(Integer X, Integer Y) const {
    const Byte* P = Rows[static_cast<size_t>(Y)] + static_cast<size_t>(X) * PixelBytes;
    return static_cast<TColor>(P[2] | (P[1] << 8) | (P[0] << 16));
  }
};

std::array<TColor, 256> GreyRamp() {
  std::array<TColor, 256> Ramp{};
  for (Integer I = 0; I < 256; ++I) Ramp[static_cast<size_t>(I)] = static_cast<TColor>(I | (I << 8) | ((255 - I) << 16));
  return Ramp;
}

TRasterVertex V(float X, float Y, float S = 0) { return {X, Y, S}; }

void Paint(TBandRaster& Raster, TRows& P, unsigned Workers) {
  Raster.Render(P.Width, P.Height, P.Rows.data(), P.PixelBytes, Workers);
}

// Random polygons and lines over a W x H picture, a few of them reaching far
// outside it or holding no number (when Wild), in several batches (some
// translucent).
struct TScenePart {
  TRasterBatch::TKind Kind;
  TColor Colour;
  Byte Alpha;
  std::vector<std::vector<TRasterVertex>> Primitives;
};

std::vector<TScenePart> RandomScene(Integer W, Integer H, unsigned Seed, bool Wild) {
  std::mt19937 Gen(Seed);
  std::uniform_real_distribution<float> X(-20, static_cast<float>(W) + 20), Y(-20, static_cast<float>(H) + 20),
      Step(-30, 30), S(-0.2f, 1.2f);
  auto Near = [&](float CX, float CY, float Reach) {
    const float DX = Step(Gen) * Reach;
    const float DY = Step(Gen) * Reach;
    const float T = S(Gen);
    return V(CX + DX, CY + DY, T);
  };
  std::vector<TScenePart> Parts;
  for (Integer B = 0; B < 6; ++B) {
    const bool Polygons = B % 2 == 0;
    Parts.push_back({Polygons ? TRasterBatch::rbPolygons : TRasterBatch::rbLines,
                     Polygons ? clWhite : static_cast<TColor>(0x203040 * B),
                     static_cast<Byte>(B == 2 ? 140 : B == 3 ? 100 : 255),
                     {}});
    for (Integer I = 0; I < (Polygons ? 400 : 300); ++I) {
      const float CX = X(Gen);
      const float CY = Y(Gen);
      std::vector<TRasterVertex> P = {Near(CX, CY, 0)};
      const Integer Corners = !Polygons ? 1 : I % 3 == 0 ? 2 : 3;
      for (Integer K = 0; K < Corners; ++K) P.push_back(Near(CX, CY, Polygons ? 1 : 3));
      if (Wild && Polygons && I % 50 == 0) P[1].X = 1e7f;
      if (Wild && Polygons && I % 77 == 0) P[2].Y = std::numeric_limits<float>::quiet_NaN();
      if (Wild && !Polygons && I % 40 == 0) P[1].Y = -5e6f;
      Parts.back().Primitives.push_back(P);
    }
  }
  return Parts;
}

std::vector<TRasterBatch> Batches(const std::vector<TScenePart>& Scene, Integer H) {
  std::vector<TRasterBatch> List;
  for (const TScenePart& Part : Scene) {
    List.emplace_back(Part.Kind, H, Part.Colour, Part.Alpha);
    for (const auto& P : Part.Primitives)
      if (Part.Kind == TRasterBatch::rbLines) List.back().AddLine(P[0], P[1]);
      else List.back().AddPolygon(P.data(), P.size());
  }
  return List;
}

}  // namespace

TEST(BandRaster, TakesThePixelsWhoseCentresLieInsideAndTheRampColourAtEach) {
  TBandRaster Raster;
  Raster.SetRamp(GreyRamp());
  // A quad across 256 pixels, the ramp coordinate 0 at its left, 1 at its
  // right: pixel x (centre x + 0.5) takes ramp colour x.
  Raster.Batches().emplace_back(TRasterBatch::rbPolygons, 12);
  const TRasterVertex Quad[4] = {V(2, 2, 0), V(258, 2, 1), V(258, 6, 1), V(2, 6, 0)};
  Raster.Batches().back().AddPolygon(Quad, 4);
  TRows P(300, 12);
  Paint(Raster, P, 1);
  for (Integer X = 0; X < 256; ++X) ASSERT_EQ(P.At(X + 2, 3), GreyRamp()[static_cast<size_t>(X)]) << X;
  EXPECT_EQ(P.At(1, 3), clWhite) << "left of the quad";
  EXPECT_EQ(P.At(258, 3), clWhite) << "a centre beyond the right edge";
  EXPECT_EQ(P.At(100, 1), clWhite);
  EXPECT_NE(P.At(100, 2), clWhite) << "centre 2.5 inside";
  EXPECT_NE(P.At(100, 5), clWhite);
  EXPECT_EQ(P.At(100, 6), clWhite) << "centre 6.5 below";

  // Coordinates beyond the ramp take its end colours.
  Raster.Batches().clear();
  Raster.Batches().emplace_back(TRasterBatch::rbPolygons, 12);
  const TRasterVertex Wide[4] = {V(0, 0, -1), V(300, 0, 2), V(300, 12, 2), V(0, 12, -1)};
  Raster.Batches().back().AddPolygon(Wide, 4);
  Paint(Raster, P, 1);
  EXPECT_EQ(P.At(0, 5), GreyRamp()[0]);
  EXPECT_EQ(P.At(299, 5), GreyRamp()[255]);
}

TEST(BandRaster, PolygonsSharingAnEdgePaintItsPixelsOnce) {
  // Translucent triangles tiling a square with edges through pixel centres:
  // a pixel painted twice would be darker than the rest.
  TBandRaster Raster;
  std::array<TColor, 256> Black{};
  Raster.SetRamp(Black);
  Raster.SetBlend(true);
  Raster.Batches().emplace_back(TRasterBatch::rbPolygons, 40, clWhite, 128);
  const float A = 4.5f, B = 30.5f;  // corners on pixel centres
  const TRasterVertex T1[3] = {V(A, A), V(B, A), V(B, B)}, T2[3] = {V(A, A), V(B, B), V(A, B)};
  const TRasterVertex T3[3] = {V(B, A), V(B + 5, A), V(B, B)};  // beside the square, a vertical edge shared
  Raster.Batches().back().AddPolygon(T1, 3);
  Raster.Batches().back().AddPolygon(T2, 3);
  Raster.Batches().back().AddPolygon(T3, 3);
  TRows P(40, 40);
  Paint(Raster, P, 1);
  const TColor Once = P.At(10, 20);
  EXPECT_NE(Once, clWhite);
  Integer Painted = 0;
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X) {
      const TColor C = P.At(X, Y);
      if (C == clWhite) continue;
      ++Painted;
      ASSERT_EQ(C, Once) << "pixel " << X << ", " << Y << " painted twice";
    }
  // The square's centres from 4.5 up to (not including) 30.5 each way.
  EXPECT_GE(Painted, 26 * 26);
}

TEST(BandRaster, CornersFarOutsideThePictureAreClippedNotLost) {
  TBandRaster Raster;
  Raster.SetRamp(GreyRamp());
  Raster.Batches().emplace_back(TRasterBatch::rbPolygons, 50);
  const TRasterVertex Far[3] = {V(10, 10, 0), V(4e7f, 10, 0), V(10, 40, 0)};
  const TRasterVertex Nan[3] = {V(10, 10, 0), V(std::numeric_limits<float>::infinity(), 10, 0), V(10, 40, 0)};
  // A quad whose last corner holds no number keeps the triangle of its
  // first three.
  const TRasterVertex Half[4] = {V(40, 41, 0), V(60, 41, 0), V(60, 44, 0),
                                 V(40, std::numeric_limits<float>::quiet_NaN(), 0)};
  Raster.Batches().back().AddPolygon(Far, 3);
  Raster.Batches().back().AddPolygon(Nan, 3);
  Raster.Batches().back().AddPolygon(Half, 4);
  Raster.Batches().emplace_back(TRasterBatch::rbLines, 50, clRed);
  Raster.Batches().back().AddLine(V(-1e8f, 45.2f), V(1e8f, 45.2f));
  TRows P(80, 50);
  Paint(Raster, P, 2);
  EXPECT_EQ(P.At(79, 11), GreyRamp()[0]) << "the far corner's edge runs nearly flat across the picture";
  EXPECT_EQ(P.At(5, 20), clWhite);
  EXPECT_EQ(P.At(11, 38), GreyRamp()[0]);
  for (Integer X : {0, 40, 79}) EXPECT_EQ(P.At(X, 45), clRed) << X;
  EXPECT_EQ(P.At(58, 42), GreyRamp()[0]) << "the quad's first triangle";
  EXPECT_EQ(P.At(42, 43), clWhite) << "no triangle with the corner without a number";
  EXPECT_EQ(P.At(40, 44), clWhite);
}

TEST(BandRaster, OneWorkerAndSeveralDrawTheSameBytes) {
  for (Integer Bytes : {3, 4}) {
    TBandRaster Raster;
    Raster.SetRamp(GreyRamp());
    Raster.SetBlend(true);
    Raster.Batches() = Batches(RandomScene(333, 251, 11, true), 251);
    TRows One(333, 251, Bytes), Four(333, 251, Bytes), Seven(333, 251, Bytes);
    Paint(Raster, One, 1);
    Paint(Raster, Four, 4);
    Paint(Raster, Seven, 7);
    EXPECT_TRUE(One.Bytes == Four.Bytes) << Bytes << " bytes a pixel";
    EXPECT_TRUE(One.Bytes == Seven.Bytes) << Bytes << " bytes a pixel";
    // Drawn in two parts (batches given round by round) the picture is the same too.
    TRows Parts(333, 251, Bytes);
    Raster.SetTarget(Parts.Width, Parts.Height, Parts.Rows.data(), Bytes);
    Raster.Clear(3);
    std::vector<const TRasterBatch*> First, Second;
    for (size_t I = 0; I < Raster.Batches().size(); ++I) (I < 3 ? First : Second).push_back(&Raster.Batches()[I]);
    Raster.Draw(First, 3);
    Raster.Draw(Second, 2);
    EXPECT_TRUE(One.Bytes == Parts.Bytes) << Bytes << " bytes a pixel";
  }
}

// The same primitives through the off-screen OpenGL renderer, set up as a
// band image is: white, y downwards, the ramp a 1-D texture of nearest
// texels, colour modulated, alpha blended.
TEST(BandRaster, LooksAsTheOpenGLRendererDrawsTheSamePrimitives) {
  const Integer W = 320, H = 240;
  for (bool Blend : {false, true}) {
    const std::vector<TScenePart> Scene = RandomScene(W, H, Blend ? 5 : 6, false);
    TBandRaster Raster;
    Raster.SetRamp(GreyRamp());
    Raster.SetBlend(Blend);
    Raster.Batches() = Batches(Scene, H);
    TRows Ours(W, H);
    Paint(Raster, Ours, 4);

    TOffscreenGL GL;
    ASSERT_EQ(GL.Create(W, H), TOffscreenGL::ofNone) << GL.Error();
    ASSERT_TRUE(GL.MakeCurrent());
    using namespace Gl;
    std::vector<Byte> Texture(256 * 4, 255);
    for (size_t I = 0; I < 256; ++I) {
      const auto C = static_cast<Cardinal>(GreyRamp()[I]);
      Texture[4 * I] = static_cast<Byte>(C & 255);
      Texture[4 * I + 1] = static_cast<Byte>((C >> 8) & 255);
      Texture[4 * I + 2] = static_cast<Byte>((C >> 16) & 255);
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gluBuild1DMipmaps(GL_TEXTURE_1D, 4, 256, GL_RGBA, GL_UNSIGNED_BYTE, Texture.data());
    glViewport(0, 0, W, H);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, H, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (Blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    for (const TScenePart& Part : Scene) {
      const auto C = static_cast<Cardinal>(Part.Colour);
      if (Part.Kind == TRasterBatch::rbPolygons) {
        // A polygon as a fan of triangles from its first corner.
        glEnable(GL_TEXTURE_1D);
        glColor4f(1, 1, 1, Part.Alpha / 255.0f);
        glBegin(GL_TRIANGLES);
        for (const auto& P : Part.Primitives)
          for (size_t K = 1; K + 1 < P.size(); ++K)
            for (const TRasterVertex& Corner : {P[0], P[K], P[K + 1]}) {
              glTexCoord1f(Corner.S);
              glVertex2f(Corner.X, Corner.Y);
            }
        glEnd();
        glDisable(GL_TEXTURE_1D);
      } else {
        glColor4f((C & 255) / 255.0f, ((C >> 8) & 255) / 255.0f, ((C >> 16) & 255) / 255.0f, Part.Alpha / 255.0f);
        glBegin(GL_LINES);
        for (const auto& P : Part.Primitives) {
          glVertex2f(P[0].X, P[0].Y);
          glVertex2f(P[1].X, P[1].Y);
        }
        glEnd();
      }
    }
    glFinish();

    // The renderer's rows lie bottom first, padded to 4 bytes.
    const size_t Stride = (static_cast<size_t>(W) * 3 + 3) & ~size_t{3};
    Integer Differ = 0, Far = 0;
    for (Integer Row = 0; Row < H; ++Row) {
      const Byte* Theirs = GL.Bits() + static_cast<size_t>(H - 1 - Row) * Stride;
      for (Integer Col = 0; Col < W; ++Col) {
        Integer D = 0;
        for (Integer K = 0; K < 3; ++K)
          D = std::max(D, std::abs(Theirs[3 * Col + K] - Ours.Rows[static_cast<size_t>(Row)][3 * Col + K]));
        if (D > 3) ++Differ;
        if (D > 64) ++Far;
      }
    }
    // Only pixels whose centres lie on (or within rounding of) an edge, a
    // line's end or a texel boundary may differ (about 0.2 % of them here).
    EXPECT_LT(Differ, W * H / 200) << (Blend ? "blended" : "opaque") << ": " << Differ << " pixels differ";
    EXPECT_LT(Far, W * H / 300) << (Blend ? "blended" : "opaque") << ": " << Far << " pixels differ much";
    GL.Release();
  }
}
