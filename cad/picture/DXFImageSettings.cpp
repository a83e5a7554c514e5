// The display settings of the drawing picture, the scale that fits the
// drawing into a target rectangle, device rectangles of boxes, and the
// progress reports of a load.
#include "cad/picture/DXFImage.h"

#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"

#include <cmath>

void TcdDXFImage::SetBackgroundColor(TColor Value) {
  if (BackgroundColor == Value) return;
  BackgroundColor = Value;
  Changed(this);
}

void TcdDXFImage::SetSingleColor(TColor Value) {
  if (SingleColor == Value) return;
  SingleColor = Value;
  Changed(this);
}

void TcdDXFImage::SetColorMode(Byte Value) {
  if (ColorMode == Value) return;
  ColorMode = Value;
  Changed(this);
}

void TcdDXFImage::SetNativeArcs(bool Value) {
  if (NativeArcs == Value) return;
  NativeArcs = Value;
  Changed(this);
}

void TcdDXFImage::SetShowDimensions(bool Value) {
  if (ShowDimensions == Value) return;
  // References may refer to one another: the walk stops at a depth.
  if (FSettingsDepth >= DXFImageMaxNesting) return;
  ShowDimensions = Value;
  ++FSettingsDepth;
  TScopeGuard Depth([this] { --FSettingsDepth; });
  for (TcdDXFImage* Nested : NestedPictures())
    if (Nested != this) Nested->SetShowDimensions(Value);
  RefreshCurrentLayout();
}

void TcdDXFImage::SetShowTexts(bool Value) {
  if (ShowTexts == Value) return;
  if (FSettingsDepth >= DXFImageMaxNesting) return;
  ShowTexts = Value;
  ++FSettingsDepth;
  TScopeGuard Depth([this] { --FSettingsDepth; });
  for (TcdDXFImage* Nested : NestedPictures())
    if (Nested != this) Nested->SetShowTexts(Value);
  RefreshCurrentLayout();
}

void TcdDXFImage::SetFixedScaleFlag(bool Value) {
  if (FixedScale == Value) return;
  FixedScale = Value;
  if (CurrentLayout) SetCurrentLayout(CurrentLayout);
}

void TcdDXFImage::SetUserBox(const TCADBox3D& Box) {
  UserBox = Box;
  if (IsEmptyBox(Box)) {
    TCADBox3D Own;
    InitEmptyBox(Own);
    bool Transform = true;
    if (CurrentLayout) {
      CurrentLayout->GetEntityBox(Own);
      Transform = CurrentLayout->Mode() != 2;
    }
    SetDrawingBox(Own, Transform);
  } else {
    SetDrawingBox(UserBox, true);
  }
  Changed(this);
}

// --- View scale ---------------------------------------------------------------------------

void TcdDXFImage::PrepareViewScale(Integer AWidth, Integer AHeight) {
  if (AWidth == 0) AWidth = 1;
  if (AHeight == 0) AHeight = 1;
  Double W = DrawingBox.x2 - DrawingBox.x1;
  Double H = DrawingBox.y1 - DrawingBox.y2;
  if (W == 0) W = AWidth;
  if (H == 0) H = AHeight;
  const Double SX = AWidth / W;
  const Double SY = AHeight / H;
  if (!std::isfinite(SX) || !std::isfinite(SY) || SX == 0 || SY == 0)
    throw EInvalidOperation("The drawing cannot be scaled into the rectangle");
  ScaleFactors = {SX, SY, std::fabs(SY) < std::fabs(SX) ? SY : SX};
  GetViewMatrix(DrawParams.Matrix);
  BuildViewMatrix();
  DrawParams.ScaleX = DrawParams.ScaleY = DrawParams.Angle = 0;
  // The drawing is moved to its own centre and then scaled: the offset row
  // is the scaled centre taken back, in double precision, however far from
  // the origin the drawing lies.
  const TCADPoint3D C = TransformPoint3D(Center, DrawParams.Matrix);
  const Double OX = AWidth / 2.0 - C.x;
  const Double OY = AHeight / 2.0 - C.y;
  if (!std::isfinite(OX) || !std::isfinite(OY))
    throw EInvalidOperation("The drawing cannot be placed into the rectangle");
  DeviceOffset = {OX, OY};
}

void TcdDXFImage::BoxToScreenRect(const TCADBox3D& Box, TRect& Rect) {
  Rect = {2147483647, 2147483647, -2147483647, -2147483647};
  for (Integer I = 0; I < 8; ++I) {
    const TCADPoint3D P{(I & 1) ? Box.x2 : Box.x1, (I & 2) ? Box.y2 : Box.y1, (I & 4) ? Box.z2 : Box.z1};
    TPoint D;
    ToDevicePoint(P, D);
    if (D.X < Rect.Left) Rect.Left = D.X;
    if (D.Y < Rect.Top) Rect.Top = D.Y;
    if (D.X > Rect.Right) Rect.Right = D.X;
    if (D.Y > Rect.Bottom) Rect.Bottom = D.Y;
  }
}

void TcdDXFImage::PointToUCS(TCADPoint3D& Point) {
  if (!FConverter) return;
  const TCADMatrix4x3 M = FConverter->GetUCSMatrix(CurrentLayout);
  const Double In[3] = {Point.x, Point.y, Point.z};
  Double Out[3];
  for (Integer I = 0; I < 3; ++I)
    Out[I] = M.M[I][0] * In[0] + M.M[I][1] * In[1] + M.M[I][2] * In[2] + M.M[3][I];
  Point = {Out[0], Out[1], Out[2]};
}

// --- Progress -----------------------------------------------------------------------------------

void TcdDXFImage::ReportProgress(TProgressStage Stage) {
  if (!OnProgress()) return;
  TcdDXFConverter* C = FLoadingConverter ? FLoadingConverter : FConverter;
  Byte Percent = 0;
  if (C) {
    const Int64 Total = C->ProgressTotal();
    const Int64 Position = C->ProgressPosition();
    if (Total > 0 && Position > 0) Percent = static_cast<Byte>(std::min<Int64>(100, Position * 100 / Total));
  }
  NotifyProgress(this, Stage, Percent, false, TRect{0, 0, 0, 0}, StatusText);
}

void TcdDXFImage::OnReadingBegins(TcdDXFConverter*) { ReportProgress(psStarting); }

void TcdDXFImage::OnReadingStep(TcdDXFConverter*) { ReportProgress(psRunning); }

void TcdDXFImage::OnEntitiesBegin(TcdDXFConverter*) {
  if (!OnProgress()) return;
  ReportProgress(psEnding);
  StatusText = sCADLoadingEntities;
}

void TcdDXFImage::NotifyProgress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                                 const TRect& R, const std::string& Msg) {
  if (!ProgressEnabled) return;
  const Integer Tick = static_cast<Integer>(GetTickCount() & ~Cardinal(0xFF));
  if (Stage == psRunning && !ReportEveryReadingStep && Tick == LastProgressTick) return;
  LastProgressTick = Tick;
  // Windows are painted while the drawing is read, but no command may start:
  // only Escape gets through, and it stops the load.
  if (Application && Application->ProcessPaintMessages()) RestartSourceReading();
  TGraphic::Progress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}
