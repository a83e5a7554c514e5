#pragma once
// Small windows and objects of the grid: the arrow that marks where a moved
// column or row will drop, the popup caption button, and a picture kept as
// a file name.
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"

#include <string>

// A lime arrow window shaped by its region: 0 up, 1 down, 2 right, 3 left.
class TArrowWindow : public TPanel {
  SURVEY_CLASS(TArrowWindow, TPanel)
public:
  TArrowWindow(TWinControl* AGrid, Integer Direction);
  Integer Direction() const { return FDirection; }
  // The seven corners of the arrow (all (0, 0) for an unknown direction).
  static void ArrowPoints(Integer Direction, TPoint (&Points)[7]);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

private:
  Integer FDirection;
};

// A small topmost popup that shows a caption, framed unless Flat, over an
// optional vertical gradient.
class TPopupButton : public TCustomControl {
  SURVEY_CLASS(TPopupButton, TCustomControl)
public:
  explicit TPopupButton(TComponent* AOwner);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TColor GradFrom() const { return FGradFrom; }
  void SetGradFrom(TColor Value);
  TColor GradTo() const { return FGradTo; }
  void SetGradTo(TColor Value);
  static void Publish(TPublisher<TPopupButton>& P);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;

private:
  std::string FCaption;
  bool FFlat = false;
  TColor FGradFrom = clNone, FGradTo = clNone;
};

// A picture named by its file; it keeps no pixels between calls.
class TFilePicture : public TPersistent {
  SURVEY_CLASS(TFilePicture, TPersistent)
public:
  TFilePicture() = default;
  void Assign(TPersistent* Source) override;
  const std::string& Filename() const { return FFilename; }
  // Loads the file once for its size; a file that does not load raises.
  void SetFilename(const std::string& Value);
  // The name and size as kept elsewhere (a pasted cell): the file is not
  // read, so a picture whose file is gone still keeps its name.
  void SetStored(const std::string& Filename, Integer Width, Integer Height);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { FHeight = Value; }
  // Draws the file stretched into R; a file that no longer loads draws
  // nothing (a paint never raises).
  void PaintStretched(TCanvas* Canvas, const TRect& R);
  static void Publish(TPublisher<TFilePicture>& P);

private:
  std::string FFilename;
  Integer FWidth = 0, FHeight = 0;
};

void RegisterGridSupportClasses();
