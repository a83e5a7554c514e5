// Resampling, brush patterns, and the start-up and shut-down of the drawing unit.
#include "chart/engine/canvas/PlotCanvas.h"

#include "chart/engine/canvas/PlotCanvasInternal.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace plotcanvas;

void RegisterChartEngineResources();  // generated from the embedded files
void PlotFreePatternBitmap();         // PlotCanvasGdi.cpp
void PlotFreeCustomColors();          // PlotCanvasControls.cpp

namespace {
Single TriangleFilter(Single X) {
  X = std::fabs(X);
  return X < 1 ? 1 - X : 0;
}

// A sinc curve damped by a second one three times as wide, zero from distance 3 on. Zero is
// answered first, since Sinc would divide by it.
Single SincFilter(Single X) {
  X = std::fabs(X);
  if (X == 0) return 1;
  if (X >= 3) return 0;
  auto Sinc = [](Single T) { return std::sin(T) / T; };
  const Single Pi = std::numbers::pi_v<float>;
  return Sinc(Pi * X) * Sinc(Pi * X / 3);
}

// Pixel indexes the source row or column; Weight is a fixed-point share in which 1024 stands for
// 1.
struct TContributor {
  Integer Pixel;
  Integer Weight;
};

// Who contributes how much to each destination index, mirrored at the edges.
std::vector<std::vector<TContributor>> Contributors(Integer DestSize, Integer SrcSize, Double Scale, bool Triangle) {
  const Single Support = Triangle ? 1.0f : 3.0f;
  auto Filter = Triangle ? TriangleFilter : SincFilter;
  std::vector<std::vector<TContributor>> List(DestSize);
  // Shrinking widens the filter so that the source pixels between two destination pixels still
  // count: Scale 0.5 with the triangle gives Width 2 and a MaxCount of 5. The extra factor Scale
  // on W keeps the sum of the weights near 1.
  const Double Width = Scale >= 1 ? Support : Support / Scale;
  const size_t MaxCount = static_cast<size_t>(std::trunc(2 * Width + 1));
  for (Integer I = 0; I < DestSize; ++I) {
    const Double Center = I / Scale;
    const Integer Lo = static_cast<Integer>(std::floor(Center - Width));
    const Integer Hi = static_cast<Integer>(std::ceil(Center + Width));
    for (Integer J = Lo; J <= Hi && List[I].size() < MaxCount; ++J) {
      Double W = Scale >= 1 ? Filter(static_cast<Single>(Center - J))
                            : Filter(static_cast<Single>(Scale * (Center - J))) * Scale;
      if (W == 0) continue;
      Integer N = J;
      if (N < 0) N = -N;
      // At the low end -1 becomes 1, while at the high end SrcSize becomes SrcSize - 1. The clamp
      // catches indexes that the mirroring leaves outside: with SrcSize 2, index 5 gives -2 and
      // then 0.
      if (N >= SrcSize) N = 2 * SrcSize - N - 1;
      N = std::clamp(N, 0, SrcSize - 1);
      List[I].push_back({N, R(W * 1024)});
    }
  }
  return List;
}
}  // namespace

void SmoothStretch(TBitmap* Source, TBitmap* Destination, bool Triangle) {
  if (!Source || !Destination) return;
  // A size of 1 would make SW - 1 or SH - 1 a zero divisor, or give a scale of 0, by which
  // Contributors divides.
  if (Source->Width() < 2 || Source->Height() < 2) throw Exception("SmoothStretch: Source bitmap too small");
  if (Destination->Width() < 2 || Destination->Height() < 2)
    throw Exception("SmoothStretch: Destination bitmap too small");
  Source->SetPixelFormat(pf24bit);
  Destination->SetPixelFormat(pf24bit);
  const Integer SW = Source->Width(), SH = Source->Height(), DW = Destination->Width(), DH = Destination->Height();
  // Work has the new width and the old height: rows are stretched into it first, then its columns
  // into Destination.
  TBitmap Work;
  Work.SetPixelFormat(pf24bit);
  Work.SetSize(DW, SH);
  // The scales map first pixel to first and last to last: widths 5 and 9 give 2, so destination 8
  // falls on source 4.
  const Double SX = (DW - 1.0) / (SW - 1.0), SY = (DH - 1.0) / (SH - 1.0);
  auto Mix = [](const std::vector<TContributor>& C, auto Pixel, Byte* Out) {
    Integer Sum[3] = {0, 0, 0};
    for (const TContributor& K : C) {
      const Byte* P = Pixel(K.Pixel);
      for (Integer Ch = 0; Ch < 3; ++Ch) Sum[Ch] += K.Weight * P[Ch];
    }
    // The shift takes out the factor 1024. The clamp is needed because the sinc has negative
    // parts, which can push a sum below 0 or above 255.
    for (Integer Ch = 0; Ch < 3; ++Ch) Out[Ch] = static_cast<Byte>(std::clamp(Sum[Ch] >> 10, 0, 255));
  };
  {
    const auto List = Contributors(DW, SW, SX, Triangle);
    for (Integer Row = 0; Row < SH; ++Row) {
      const Byte* Src = static_cast<const Byte*>(Source->ScanLine(Row));
      Byte* Dst = static_cast<Byte*>(Work.ScanLine(Row));
      for (Integer I = 0; I < DW; ++I)
        Mix(List[I], [Src](Integer P) { return Src + static_cast<size_t>(P) * 3; }, Dst + static_cast<size_t>(I) * 3);
    }
  }
  {
    const auto List = Contributors(DH, SH, SY, Triangle);
    std::vector<const Byte*> Rows(SH);
    for (Integer Row = 0; Row < SH; ++Row) Rows[Row] = static_cast<const Byte*>(Work.ScanLine(Row));
    for (Integer J = 0; J < DH; ++J) {
      Byte* Dst = static_cast<Byte*>(Destination->ScanLine(J));
      for (Integer Col = 0; Col < DW; ++Col)
        Mix(List[J], [&Rows, Col](Integer P) { return Rows[P] + static_cast<size_t>(Col) * 3; },
            Dst + static_cast<size_t>(Col) * 3);
    }
  }
  Destination->SetModified(true);
}

// Index counts from 0, the resource names from 1: Index 0 loads BBitmap1.
void LoadBrushPatternBitmap(Integer Index, TBitmap* Bitmap) {
  if (!Bitmap) return;
  TResourceStream Stream(HInstance, "BBitmap" + IntToStr(Index + 1), RT_BITMAP);
  Bitmap->LoadFromStream(&Stream);
  Bitmap->SetTransparentColor(clWhite);
}

void PlotCanvasStartup() {
  RegisterChartEngineResources();
  PlotIsNT = true;
  PlotAlphaBlendUsable = true;
  // The test keeps a repeated start-up from replacing a live region and losing its handle.
  if (!SavedClipRegion) SavedClipRegion = CreateRectRgn(0, 0, 0, 0);
  PlotDefaultFontSize = 8;
  PlotDefaultFontName = "Arial";
  PlotHasDCBrushColor = true;
  PlotHasDCPenColor = true;
}

void PlotCanvasShutdown() {
  if (SavedClipRegion) DeleteObject(SavedClipRegion);
  // The cleared handle lets a later start-up create a new region and keeps a second shut-down from
  // deleting the old one again.
  SavedClipRegion = nullptr;
  HadClipRegion = false;
  PlotFreeCustomColors();
  PlotFreePatternBitmap();
  PlotDefaultFontName.clear();
}
