#pragma once
// The colour button's drop-down palette: a storable grid of colours and the
// window with 20 colour cells, an "other colour" cell and a button that opens
// the colour dialog with the 16 custom colours.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

#include <string>
#include <vector>

class TFiler;
class TReader;
class TWriter;

SURVEY_DECLARE_EXCEPTION(EColorArrayIndexError, Exception);

// XSize columns by YSize rows of colours, addressed (x, y) from (1, 1) or by
// the linear index x + (y - 1) * XSize. Streams as "XSize", "YSize" and the
// list "Colors", column by column.
class TColorArrayClass : public TPersistent {
  SURVEY_CLASS(TColorArrayClass, TPersistent)
public:
  TColorArrayClass(Integer AXSize, Integer AYSize);

  Integer XSize() const { return FXSize; }
  // A different size discards every colour: the cells read black (0).
  void SetXSize(Integer Value);
  Integer YSize() const { return FYSize; }
  void SetYSize(Integer Value);
  Integer Count() const { return FXSize * FYSize; }
  // EColorArrayIndexError "Array index out of bounds" outside the grid.
  TColor Items(Integer X, Integer Y) const;
  void SetItems(Integer X, Integer Y, TColor Value);
  TColor ItemByIndex(Integer Index) const;

  void Assign(TPersistent* Source) override;
  // Same object, or the same sizes and every cell equal.
  bool IsEqual(const TColorArrayClass* Other) const;

  static void Publish(TPublisher<TColorArrayClass>& P);

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  size_t Slot(Integer X, Integer Y) const;
  void ReadColors(TReader* Reader);
  void WriteColors(TWriter* Writer);
  void Resize(Integer AXSize, Integer AYSize);

  Integer FXSize = 0, FYSize = 0;
  std::vector<TColor> FColors;  // row by row
};

// The palette's 20 default colours (4 x 5).
void SetDefaultPaletteColors(TColorArrayClass* Colors);

using TCCColorSelectedEvent = TEvent<void(TObject* Sender, bool IsOther, TColor Color)>;
using TCCColorHintTextEvent =
    TEvent<void(TObject* Sender, TColor AColor, Integer X, Integer Y, std::string& HintStr)>;

// A cell of the palette: (column, row); row 0 is the other-colour cell.
struct TPaletteCell {
  Integer X = -1, Y = -1;
  bool operator==(const TPaletteCell&) const = default;
};

// The drop-down window. Created hidden and filled by the colour button, shown
// non-modal; it reports a choice through OnColorSelected, closes on a choice,
// Enter, Escape, a click or losing activation, and frees itself on closing.
class TCCColorButtonPalette : public TForm {
  SURVEY_CLASS(TCCColorButtonPalette, TForm)
public:
  explicit TCCColorButtonPalette(TComponent* AOwner);
  ~TCCColorButtonPalette() override;

  TColorArrayClass* PaletteColors() const { return FPaletteColors.get(); }
  TColorArrayClass* CustomColors() const { return FCustomColors.get(); }
  TColor OtherColor() const { return FOtherColor; }
  void SetOtherColor(TColor Value);
  TColor CurrentColor() const { return FCurrentColor; }
  // Selects the first cell showing Color; without one, Color becomes the
  // other colour.
  void SetCurrentColor(TColor Value);
  TPaletteCell SelectedCell() const { return FSelectedCell; }
  bool InColorDialog() const { return FInColorDialog; }
  bool ClosedByKey() const { return FClosedByKey; }
  bool ShowColorHints() const { return FShowColorHints; }
  void SetShowColorHints(bool Value);
  TButton* OtherButton() const { return btnOther; }

  const TCCColorSelectedEvent& OnColorSelected() const { return FOnColorSelected; }
  void SetOnColorSelected(TCCColorSelectedEvent Value) { FOnColorSelected = std::move(Value); }
  const TNotifyEvent& OnPaletteClose() const { return FOnPaletteClose; }
  void SetOnPaletteClose(TNotifyEvent Value) { FOnPaletteClose = std::move(Value); }
  const TCCColorHintTextEvent& OnGetColorHintText() const { return FOnGetColorHintText; }
  void SetOnGetColorHintText(TCCColorHintTextEvent Value) { FOnGetColorHintText = std::move(Value); }

  // Layout: the cell's client rectangle, the cell under a client point.
  TRect CellRect(TPaletteCell Cell) const;
  TPaletteCell CellAt(TPoint ClientPoint) const;
  TPaletteCell CellAtCursor() const;
  static bool IsValidCell(TPaletteCell Cell);
  TColor CellColor(TPaletteCell Cell) const;
  void SelectCell(TPaletteCell Cell);
  void DrawCell(TPaletteCell Cell, bool Highlighted);

  // "RGB = rrr ggg bbb" for a colour, then the OnGetColorHintText handler.
  virtual std::string GetColorHintText(TColor AColor, Integer X, Integer Y);

  void FormCreate(TObject* Sender);
  void btnOtherClick(TObject* Sender);
  static void Publish(TPublisher<TCCColorButtonPalette>& P);

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Deactivate() override;
  void DoClose(TCloseAction& Action) override;
  bool CloseQuery() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  virtual void DoGetColorHintText(TColor AColor, Integer X, Integer Y, std::string& HintStr);

private:
  void AppDeactivate(TObject* Sender);
  void AppShowHint(std::string& HintStr, bool& CanShow, THintInfo& HintInfo);
  void ReportCell(TPaletteCell Cell);
  void DrawSeparator();

  TButton* btnOther = nullptr;
  std::unique_ptr<TColorArrayClass> FPaletteColors, FCustomColors;
  TColor FOtherColor;
  TColor FCurrentColor;
  TPaletteCell FSelectedCell;
  bool FInColorDialog = false, FClosedByKey = false, FShowColorHints = true;
  bool FClosing = false;
  TCCColorSelectedEvent FOnColorSelected;
  TNotifyEvent FOnPaletteClose;
  TCCColorHintTextEvent FOnGetColorHintText;
  TNotifyEvent FOldAppDeactivate;
  TShowHintEvent FOldAppShowHint;
  bool FAppHandlersInstalled = false;
};
