// Shapes with a position, the four walls and the chart titles.
#include "chart/engine/PlotEngine.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

// Holds the setters, copying, drawing and publishing for shapes with their own position, the
// chart's four walls and its titles. Many setters hand the field to the owning panel's change
// methods when there is a panel, and write it directly otherwise. Copying runs from the most
// derived type down, each level taking its own fields before calling its base. Titles do more than
// paint: drawing an automatically placed one shrinks the panel's PlotRect, so whatever is laid out
// from that rectangle depends on the titles having been drawn first.
Integer TitleGap = 5;

// --- Positioned shapes ------------------------------------------------------------------------------

void TPlotCustomShapePosition::SetCustomPosition(bool Value) {
  if (FParentPanel) FParentPanel->ChangeBooleanField(FCustomPosition, Value);
  else FCustomPosition = Value;
}

// Moving the shape by hand also switches it to custom position, so DrawTitle stops taking its
// bounds from the plot. The width is kept: bounds of 10 to 60 with Value 30 become 30 to 80.
void TPlotCustomShapePosition::SetLeft(Integer Value) {
  FCustomPosition = true;
  const Integer W = ShapeBounds.Right - ShapeBounds.Left;
  Integer L = ShapeBounds.Left;
  if (FParentPanel) FParentPanel->ChangeIntegerField(L, Value);
  else L = Value;
  ShapeBounds.Left = L;
  ShapeBounds.Right = L + W;
}

void TPlotCustomShapePosition::SetTop(Integer Value) {
  FCustomPosition = true;
  const Integer H = ShapeBounds.Bottom - ShapeBounds.Top;
  Integer T = ShapeBounds.Top;
  if (FParentPanel) FParentPanel->ChangeIntegerField(T, Value);
  else T = Value;
  ShapeBounds.Top = T;
  ShapeBounds.Bottom = T + H;
}

void TPlotCustomShapePosition::TakeSettingsFrom(TPersistent* Source) {
  if (auto* S = dynamic_cast<TPlotCustomShapePosition*>(Source)) {
    FCustomPosition = S->FCustomPosition;
    // The corner is taken only from a source with a custom position; otherwise the present bounds
    // stay until layout replaces them.
    if (FCustomPosition) {
      ShapeBounds.Left = S->ShapeBounds.Left;
      ShapeBounds.Top = S->ShapeBounds.Top;
    }
  }
  TPlotCustomShape::TakeSettingsFrom(Source);
}

// --- Walls --------------------------------------------------------------------------------------------

TCustomChartWall::TCustomChartWall(TCustomAxisPanel* Chart) : TPlotCustomShape(Chart), FChart(Chart) {
  SetColorAndDefault(clDefault);
}

void TCustomChartWall::SetAutoHide(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FAutoHide, Value);
  else FAutoHide = Value;
}

void TCustomChartWall::SetDark3D(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FDark3D, Value);
  else FDark3D = Value;
}

void TCustomChartWall::SetSize(Integer Value) {
  if (FChart) FChart->ChangeIntegerField(FSize, Value);
  else FSize = Value;
}

// Sets the default together with the colour, so a constructor can give a wall its own starting
// colour and have it count as the default. SetColor alone leaves the default as it was.
void TCustomChartWall::SetColorAndDefault(TColor Value) {
  FDefaultColor = Value;
  SetColor(Value);
}

// Writes the fields directly rather than through the setters, so the panel's change methods are
// not called for each one. FDefaultColor is not copied here.
void TCustomChartWall::TakeSettingsFrom(TPersistent* Source) {
  if (auto* W = dynamic_cast<TCustomChartWall*>(Source)) {
    FAutoHide = W->FAutoHide;
    FDark3D = W->FDark3D;
    FSize = W->FSize;
  }
  TPlotCustomShape::TakeSettingsFrom(Source);
}

// The flag alone is not enough: a clear brush or one with an image turns the dark sides off.
bool TCustomChartWall::UsesDark3D() {
  return Brush()->Style() != bsClear && !Brush()->HasImage() && FDark3D;
}

bool TCustomChartWall::HasGradient() const { return GradientIfAny() && GradientIfAny()->Visible(); }

bool TCustomChartWall::ShouldDraw() const { return FChart && FChart->View3DWalls() && Visible() && !FAutoHide; }

// Prepares the canvas for a wall side standing at X, from the plot's top down to Y and over the
// full depth. Returns the blend it opened, still open, for the caller to finish, or null when the
// wall is transparent, has no chart or has zero Transparency.
TPlotBlend* TCustomChartWall::PrepareSideFill(Integer X, Integer Y) {
  if (Transparent() || !FChart) return nullptr;
  TCanvas3D* C = FChart->Canvas3D();
  const Integer D = FChart->DepthPixels;
  // The corners run around the outline, front top, back top, back bottom, front bottom; another
  // order would cross the quad's edges.
  TFourPoints P{C->ProjectToPoint(X, FChart->PlotRect.Top, 0), C->ProjectToPoint(X, FChart->PlotRect.Top, D),
                C->ProjectToPoint(X, Y, D), C->ProjectToPoint(X, Y, 0)};
  TPlotBlend* Blend = nullptr;
  // Started before the gradient is painted, so that the gradient falls within the blend.
  if (Transparency() > 0) Blend = C->StartBlend(PolygonBounds(P.data(), 4), Transparency());
  if (HasGradient()) {
    GradientIfAny()->FillQuad(C, P);
    // The gradient has already filled the side; a solid brush would paint over it when the side is
    // drawn next.
    C->Brush()->SetStyle(bsClear);
  }
  return Blend;
}

void TChartWall::Publish(TPublisher<TChartWall>& P) {
  P.Property("AutoHide", &TChartWall::AutoHide, &TChartWall::SetAutoHide).Default(false);
  P.Property("Brush", &TChartWall::Brush, &TChartWall::SetBrush);
  P.Property("Color", &TChartWall::Color, &TChartWall::SetColor).Type(TColorTypeInfo()).Stored(&TChartWall::IsColorStored);
  P.Property("Dark3D", &TChartWall::Dark3D, &TChartWall::SetDark3D).Default(true);
  P.Property("Gradient", &TChartWall::Gradient, &TChartWall::SetGradient).Stored(&TChartWall::IsGradientStored);
  P.Property("Pen", &TChartWall::Pen, &TChartWall::SetPen);
  P.Property("Size", &TChartWall::Size, &TChartWall::SetSize).Default(0);
  P.Property("Transparency", &TChartWall::Transparency, &TChartWall::SetTransparency).Default(0);
  P.Property("Transparent", &TChartWall::Transparent, &TChartWall::SetTransparent)
      .Stored(&TChartWall::IsTransparentStored);
  P.Property("Visible", &TChartWall::Visible, &TChartWall::SetVisible).Stored(&TChartWall::IsVisibleStored);
}

TChartBackWall::TChartBackWall(TCustomAxisPanel* Chart) : TChartWall(Chart) {
  SetColorAndDefault(clSilver);
  FDefaultTransparent = true;
  SetTransparent(true);
}

TChartRightWall::TChartRightWall(TCustomAxisPanel* Chart) : TChartWall(Chart) {
  SetColorAndDefault(clSilver);
  FDefaultVisible = false;
  SetVisible(false);
}

TChartWalls::TChartWalls(TCustomAxisPanel* Chart)
    : FChart(Chart),
      FBack(std::make_unique<TChartBackWall>(Chart)),
      FBottom(std::make_unique<TChartWall>(Chart)),
      FLeft(std::make_unique<TChartWall>(Chart)),
      FRight(std::make_unique<TChartRightWall>(Chart)) {
  FLeft->SetColorAndDefault(static_cast<TColor>(0x80FFFF));
  FBottom->SetColorAndDefault(clWhite);
}

TChartWalls::~TChartWalls() = default;

void TChartWalls::SetWallsVisible(bool Value) {
  if (FChart) FChart->SetView3DWalls(Value);
}

void TChartWalls::SetWallsSize(Integer Value) {
  FLeft->SetSize(Value);
  FRight->SetSize(Value);
  FBack->SetSize(Value);
  FBottom->SetSize(Value);
}

// Copies wall by wall into the existing objects, so pointers to this chart's walls stay valid.
void TChartWalls::TakeSettingsFrom(TPersistent* Source) {
  auto* W = dynamic_cast<TChartWalls*>(Source);
  if (!W) {
    TPersistent::Assign(Source);
    return;
  }
  FBack->TakeSettingsFrom(W->FBack.get());
  FBottom->TakeSettingsFrom(W->FBottom.get());
  FLeft->TakeSettingsFrom(W->FLeft.get());
  FRight->TakeSettingsFrom(W->FRight.get());
}

// --- Titles ---------------------------------------------------------------------------------------------

TChartTitle::TChartTitle(TCustomAxisPanel* Chart)
    : TPlotCustomShapePosition(Chart), FText(std::make_unique<TStringList>()) {
  FDefaultTransparent = true;
  SetTransparent(true);
  Font()->SetColor(clBlue);
  Font()->SetDefaultColor(clBlue);
  // Edits made straight to the string list, without SetText, reach the panel through this handler.
  if (Chart) FText->SetOnChange(TNotifyEvent(Chart, &TCustomPlotPanel::RepaintOnChange));
}

TChartTitle::~TChartTitle() = default;

void TChartTitle::SetAdjustFrame(bool Value) {
  if (FParentPanel) FParentPanel->ChangeBooleanField(FAdjustFrame, Value);
  else FAdjustFrame = Value;
}

void TChartTitle::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RepaintParent();
}

// The lines are copied into the title's own list; Value stays with the caller.
void TChartTitle::SetText(TStrings* Value) {
  FText->Assign(Value);
  RepaintParent();
}

void TChartTitle::TakeSettingsFrom(TPersistent* Source) {
  if (auto* T = dynamic_cast<TChartTitle*>(Source)) {
    FAdjustFrame = T->FAdjustFrame;
    FAlignment = T->FAlignment;
    FText->Assign(T->FText.get());
  }
  TPlotCustomShapePosition::TakeSettingsFrom(Source);
}

// Tests the bounds left by the last drawing or move. Both edges count as inside: with Left 10 and
// Right 110, X = 110 hits and 111 misses.
bool TChartTitle::Clicked(Integer X, Integer Y) const {
  if (!Visible()) return false;
  const TRect R = NormalizedRect(ShapeBounds);
  return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

void TChartTitle::DrawTitle() {
  if (!Visible() || FText->Count() < 1 || !FParentPanel) return;
  TCustomPlotPanel* P = FParentPanel;
  TCanvas3D* C = P->Canvas3D();
  Integer F = 0;
  if (Frame()->Visible() && Frame()->Color() != clDefault) F = Frame()->Width();
  // A bevel replaces the frame width instead of adding to it: frame 3 with bevel 2 gives F = 2.
  if (Bevel() != bvNone) F = BevelWidth();
  if (!FCustomPosition) {
    ShapeBounds = P->PlotRect;
    // Makes up for the later growth by F, so the frame's outer edge lands on the plot's top. With
    // top 10, F 2 and two lines of 15, the text spans 12 to 42 and the frame 10 to 44.
    if (FOnTop) ShapeBounds.Top += F;
  }
  // Must precede FontHeight and TextWidthOf, which measure with the font applied to the canvas.
  C->ApplyFont(Font());
  C->ApplyTextAlign(TA_LEFT);
  const Integer L = C->FontHeight();
  const Integer N = FText->Count();
  if (FOnTop || FCustomPosition) ShapeBounds.Bottom = ShapeBounds.Top + N * L;
  else ShapeBounds.Top = ShapeBounds.Bottom - N * L;
  if (!FCustomPosition) {
    ShapeBounds.Left -= F;
    ShapeBounds.Top -= F;
    ShapeBounds.Right += F;
    ShapeBounds.Bottom += F;
  }
  const Integer M = C->TextWidthOf("W");
  if (FAdjustFrame) {
    Integer Widest = 0;
    for (Integer I = 0; I < N; ++I) Widest = std::max(Widest, C->TextWidthOf(FText->Strings(I)));
    const Integer T = M + F + Widest;
    switch (FAlignment) {
      case taLeftJustify: ShapeBounds.Right = ShapeBounds.Left + T; break;
      case taRightJustify: ShapeBounds.Left = ShapeBounds.Right - T; break;
      default: {
        // Derives Right from Left first, so centring keeps a custom title's Left. With Left 40 and
        // T 100, Right is 140, Cx 90, and the bounds come out as 40 to 140 whatever Right was
        // before.
        if (FCustomPosition) ShapeBounds.Right = ShapeBounds.Left + T;
        const Integer Cx = (ShapeBounds.Left + ShapeBounds.Right) / 2;
        ShapeBounds.Left = Cx - T / 2;
        ShapeBounds.Right = Cx + T / 2;
      }
    }
  }
  DrawInBounds();
  C->ApplyFont(Font());
  const Integer X = ShapeBounds.Left + M / 2;
  C->ApplyBackMode(TRANSPARENT);
  auto LineY = [&](Integer A) { return FOnTop ? ShapeBounds.Top + A : ShapeBounds.Bottom - L - A; };
  if (TextFormat() == ttfHtml) {
    std::string All;
    for (Integer I = 0; I < N; ++I) {
      if (I > 0) All += "<br>";
      All += FText->Strings(I);
    }
    C->TextOutOrHtml(X, LineY(F), true, All);
  } else {
    for (Integer I = 0; I < N; ++I) {
      const std::string& S = FText->Strings(I);
      Integer Lx = X;
      if (FAlignment == taRightJustify) Lx = ShapeBounds.Right - C->TextWidthOf(S) - M / 2;
      else if (FAlignment == taCenter) Lx = (ShapeBounds.Left + ShapeBounds.Right) / 2 - C->TextWidthOf(S) / 2;
      C->TextOutOrHtml(Lx, LineY(L * I + F), true, S);
    }
  }
  // Only automatic titles take room from the plot; a custom one may lie over it. The next
  // automatic title on the same side starts from the reduced rectangle, which is how titles stack.
  if (!FCustomPosition) {
    Integer G = TitleGap + F;
    if (!Transparent() && Shadow()) G += Shadow()->VertSize();
    if (!P->KeepPlotRect) {
      // For example, Bottom 40 with F 0, no shadow and the gap of 5 puts the plot's top at 45.
      if (FOnTop) P->PlotRect.Top = ShapeBounds.Bottom + G;
      else P->PlotRect.Bottom = ShapeBounds.Bottom - G - N * L;
    }
    P->RecalcPlotRectSize();
  }
}

void TChartTitle::Publish(TPublisher<TChartTitle>& P) {
  P.Property("AdjustFrame", &TChartTitle::AdjustFrame, &TChartTitle::SetAdjustFrame).Default(true);
  P.Property("Alignment", &TChartTitle::Alignment, &TChartTitle::SetAlignment).Default(taCenter);
  PublishShapeSettings(P);
  PublishShapeTextSettings(P);
  P.Property("CustomPosition", &TChartTitle::CustomPosition, &TChartTitle::SetCustomPosition)
      .Stored(&TChartTitle::IsCustomPositionStored);
  // SetLeft and SetTop both turn the custom position on, so writing either property changes
  // CustomPosition as well.
  P.Property("Left", &TChartTitle::Left, &TChartTitle::SetLeft).Stored(&TChartTitle::IsPositionStored);
  P.Property("Top", &TChartTitle::Top, &TChartTitle::SetTop).Stored(&TChartTitle::IsPositionStored);
  P.Property("Text", &TChartTitle::Text, &TChartTitle::SetText);
  P.Property("Visible", &TChartTitle::Visible, &TChartTitle::SetVisible).Default(true);
}

TChartFootTitle::TChartFootTitle(TCustomAxisPanel* Chart) : TChartTitle(Chart) {
  // Sends DrawTitle to the plot's bottom edge. The colour and style below replace the base
  // constructor's, each together with its default.
  FOnTop = false;
  Font()->SetColor(clRed);
  Font()->SetDefaultColor(clRed);
  Font()->SetStyle(TFontStyles{fsItalic});
  Font()->SetDefaultStyle(TFontStyles{fsItalic});
}
