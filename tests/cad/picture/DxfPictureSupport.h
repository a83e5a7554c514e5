#pragma once
// The drawing picture tests' first step: a DXF text read by a drawing picture
// (the picture class registered as at start-up).
#include "cad/picture/DXFImage.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline std::unique_ptr<TcdDXFImage> PictureOfDxfText(const std::string& Text) {
  RegisterDXFImageClass();
  auto Image = std::make_unique<TcdDXFImage>();
  TMemoryStream Stream;
  Stream.SetSize(static_cast<Int64>(Text.size()));
  std::memcpy(Stream.Memory(), Text.data(), Text.size());
  Stream.SetPosition(0);
  Image->LoadFromStream(&Stream);
  return Image;
}

// A drawing of the test data (tests/data/cad), as its text.
inline std::string CadFixtureText(const char* Name) {
  std::ifstream File(std::string(SURVEY_TEST_DATA "/cad/") + Name, std::ios::binary);
  std::string Text{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(Text.empty()) << Name;
  return Text;
}

// A finding of the test data and its continuous twin: the same text with
// the layer's line type LayerType (its groups "\n6\nNAME\n") continuous.
// The twin first.
inline std::array<std::string, 2> FindingAndTwin(const char* Name, const std::string& LayerType) {
  const std::string Finding = CadFixtureText(Name);
  std::string Twin = Finding;
  const size_t At = Twin.find(LayerType);
  EXPECT_NE(At, std::string::npos) << Name;
  if (At != std::string::npos) Twin.replace(At, LayerType.size(), "\n6\nCONTINUOUS\n");
  return {Twin, Finding};
}

// The metafile size the map asks for: the drawing's longer side Long
// hundredths of a millimetre, the other in proportion.
inline void ExportSizeAsTheMap(const TcdDXFImage& Image, Integer Long, Integer& W, Integer& H) {
  const TCADBox3D& Box = Image.DrawingBox;
  const double BW = std::fabs(Box.x2 - Box.x1), BH = std::fabs(Box.y1 - Box.y2);
  W = BW >= BH ? Long : std::max<Integer>(1, static_cast<Integer>(Long * BW / BH));
  H = BH >= BW ? Long : std::max<Integer>(1, static_cast<Integer>(Long * BH / BW));
}

// The recording the map makes of a drawing: its longer side 1,000,000
// hundredths of a millimetre.
inline std::unique_ptr<TMetafile> ExportAsTheMap(TcdDXFImage& Image) {
  Integer W = 0, H = 0;
  ExportSizeAsTheMap(Image, 1000000, W, H);
  return std::unique_ptr<TMetafile>(Image.ExportToMetafile(W, H));
}

// The bytes a recording takes.
inline size_t MetafileBytes(const TMetafile& Meta) { return GetEnhMetaFileBits(Meta.Handle(), 0, nullptr); }

// A picture drawn on a white bitmap, and the pixels it inked.
struct TInkedPicture {
  std::unique_ptr<TBitmap> Bitmap;
  long Inked = 0;
};

inline long InkedPixels(TBitmap& Bitmap) {
  long Inked = 0;
  for (Integer Y = 0; Y < Bitmap.Height(); ++Y)
    for (Integer X = 0; X < Bitmap.Width(); ++X) Inked += Bitmap.Canvas()->Pixels(X, Y) != clWhite ? 1 : 0;
  return Inked;
}

// A recording played as the map shows it: its frame stretched over Frame
// (the whole picture, at a zoom far larger than the bitmap) on a bitmap of
// Width x Height pixels.
inline TInkedPicture PlayedAt(TMetafile& Meta, const TRect& Frame, Integer Width, Integer Height) {
  TInkedPicture P{std::make_unique<TBitmap>(Width, Height), 0};
  PlayEnhMetaFile(P.Bitmap->Canvas()->Handle(), Meta.Handle(), Frame);
  P.Inked = InkedPixels(*P.Bitmap);
  return P;
}

// The pixels A inks farther than a pixel from every pixel B inks (two
// pictures of one figure rounded apart).
inline long InkedAPixelOff(const TInkedPicture& A, const TInkedPicture& B) {
  long Off = 0;
  TCanvas* CA = A.Bitmap->Canvas();
  TCanvas* CB = B.Bitmap->Canvas();
  const Integer W = std::min(A.Bitmap->Width(), B.Bitmap->Width());
  const Integer H = std::min(A.Bitmap->Height(), B.Bitmap->Height());
  for (Integer Y = 1; Y + 1 < H; ++Y)
    for (Integer X = 1; X + 1 < W; ++X) {
      if (CA->Pixels(X, Y) == clWhite) continue;
      bool Near = false;
      for (Integer DY = -1; DY <= 1 && !Near; ++DY)
        for (Integer DX = -1; DX <= 1 && !Near; ++DX) Near = CB->Pixels(X + DX, Y + DY) != clWhite;
      Off += Near ? 0 : 1;
    }
  return Off;
}

// The figures of inked pixels that touch, corners too: a dash each where
// the dashes of a figure lie apart.
inline long InkedFigures(TBitmap& Bitmap) {
  const Integer W = Bitmap.Width(), H = Bitmap.Height();
  std::vector<Byte> Ink(static_cast<size_t>(W) * static_cast<size_t>(H));
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) Ink[static_cast<size_t>(Y) * W + X] = Bitmap.Canvas()->Pixels(X, Y) != clWhite;
  long Figures = 0;
  std::vector<std::pair<Integer, Integer>> Open;
  for (Integer Y0 = 0; Y0 < H; ++Y0)
    for (Integer X0 = 0; X0 < W; ++X0) {
      if (!Ink[static_cast<size_t>(Y0) * W + X0]) continue;
      ++Figures;
      Ink[static_cast<size_t>(Y0) * W + X0] = 0;
      Open.assign(1, {X0, Y0});
      while (!Open.empty()) {
        const auto [X, Y] = Open.back();
        Open.pop_back();
        for (Integer DY = -1; DY <= 1; ++DY)
          for (Integer DX = -1; DX <= 1; ++DX) {
            const Integer U = X + DX, V = Y + DY;
            if (U < 0 || V < 0 || U >= W || V >= H || !Ink[static_cast<size_t>(V) * W + U]) continue;
            Ink[static_cast<size_t>(V) * W + U] = 0;
            Open.push_back({U, V});
          }
      }
    }
  return Figures;
}
