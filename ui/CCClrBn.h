#pragma once
// The colour button: an owner-drawn push button showing a colour swatch and a
// drop-down arrow. Pressing it opens the palette window below it (above when
// there is no room); with CycleColors a click on the swatch steps through the
// palette. The colour dialog's 16 custom colours can be kept in the registry.
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"
#include "ui/CBtnForm.h"

#include <memory>
#include <string>

class TccColorButton : public TButton {
  SURVEY_CLASS(TccColorButton, TButton)
public:
  explicit TccColorButton(TComponent* AOwner);
  ~TccColorButton() override;

  // The colour shown (not the face colour of other controls).
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColorArrayClass* PaletteColors() const { return FPaletteColors.get(); }
  void SetPaletteColors(TColorArrayClass* Value) { FPaletteColors->Assign(Value); }
  TColorArrayClass* CustomColors() const { return FCustomColors.get(); }
  void SetCustomColors(TColorArrayClass* Value) { FCustomColors->Assign(Value); }
  TColor OtherColor() const { return FOtherColor; }
  void SetOtherColor(TColor Value) { FOtherColor = Value; }
  const std::string& OtherBtnCaption() const { return FOtherBtnCaption; }
  void SetOtherBtnCaption(const std::string& Value) { FOtherBtnCaption = Value; }
  bool ShowColorHints() const { return FShowColorHints; }
  void SetShowColorHints(bool Value) { FShowColorHints = Value; }
  bool CycleColors() const { return FCycleColors; }
  void SetCycleColors(bool Value) { FCycleColors = Value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value);
  const std::string& CustomColorsKey() const { return FCustomColorsKey; }
  void SetCustomColorsKey(const std::string& Value) { FCustomColorsKey = Value; }
  std::string Version() const { return "TccColorButton v1.0"; }
  void SetVersion(const std::string&) {}
  const TNotifyEvent& OnColorChange() const { return FOnColorChange; }
  void SetOnColorChange(TNotifyEvent Value) { FOnColorChange = std::move(Value); }
  const TCCColorHintTextEvent& OnGetColorHintText() const { return FOnGetColorHintText; }
  void SetOnGetColorHintText(TCCColorHintTextEvent Value) { FOnGetColorHintText = std::move(Value); }

  // 1-based linear index of Color in the palette, 0 when it is not there.
  Integer PaletteIndex() const { return FPaletteIndex; }
  // Ignored when unchanged, negative or past the palette; 0 takes OtherColor.
  void SetPaletteIndex(Integer Value);
  bool PaletteShown() const { return FPaletteShown; }
  bool MouseInside() const { return FMouseInside; }
  // The open palette window, or null.
  TCCColorButtonPalette* Palette() const { return FPalette; }
  const std::string& RegValueName() const { return FRegValueName; }

  void Click() override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TccColorButton>& P);

  virtual void SetDefaultColors();
  // The registry value name: "<parent name>.<name>", or the name alone.
  virtual std::string GetRegValueName();
  virtual void SaveCustomColors();
  virtual void LoadCustomColors();

protected:
  virtual void ColorChanged();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DrawButton(const DRAWITEMSTRUCT& Item);

private:
  void PaletteColorSelected(TObject* Sender, bool IsOther, TColor Color);
  void PaletteClosed(TObject* Sender);
  void OpenPalette();
  Integer FindPaletteIndex(TColor Value) const;
  void DrawArrow(TCanvas* C, Integer X, Integer Y, bool Disabled);

  TColor FColor = clBlack;
  std::unique_ptr<TColorArrayClass> FPaletteColors, FCustomColors;
  TColor FOtherColor = clBtnFace;
  std::string FOtherBtnCaption;
  bool FShowColorHints = true, FCycleColors = false, FFlat = false;
  TButtonStyle FStyle = bsAutoDetect;
  std::string FCustomColorsKey;
  TNotifyEvent FOnColorChange;
  TCCColorHintTextEvent FOnGetColorHintText;

  Integer FPaletteIndex = 0;
  bool FPaletteShown = false, FMouseInside = false, FSuppressNextClick = false, FCustomColorsLoaded = false;
  std::string FRegValueName;
  TCCColorButtonPalette* FPalette = nullptr;
  std::unique_ptr<TBitmap> FArrow, FArrowDisabled;
  std::unique_ptr<TCanvas> FCanvas;
};
