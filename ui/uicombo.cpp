/*
 * Outside the designer, draws each item as a swatch of the colour its text names, and converts
 * between selected item and colour. The item texts are parsed once into FColorList, and drawing
 * and selection then look colours up there by item index. The two lists must therefore stay in
 * step: Loaded and FillStandardColors rebuild the colours themselves, while code that edits Items
 * later has to call BuildColorList.
 */
#include "ui/uicombo.h"

#include "platform/controls/StdDraw.h"
#include "platform/rtl/Strings.h"

#include <string>

namespace {
// Spaces only, as the stored items are written; tabs stay.
std::string TrimBlanks(const std::string& S) {
  const size_t First = S.find_first_not_of(' ');
  if (First == std::string::npos) return {};
  // For "  clRed " First is 2 and the last non-blank is at 6, so 5 characters remain.
  return S.substr(First, S.find_last_not_of(' ') - First + 1);
}
constexpr Integer NotAColour = -30;
}  // namespace

TuiColorComboBox::TuiColorComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetStyle(csOwnerDrawFixed);
  SetColor(clBtnFace);
}

void TuiColorComboBox::SetShowText(bool Value) {
  if (FShowText == Value) return;
  FShowText = Value;
  Invalidate();
}

void TuiColorComboBox::BuildColorList() {
  FColorList.clear();
  for (Integer I = Items()->Count() - 1; I >= 0; --I) {
    const std::string S = TrimBlanks(Items()->Strings(I));
    TColor C = 0;
    if (!IdentToColor(S, C)) {
      C = StrToIntDef(S, NotAColour);
      if (C == NotAColour) {
        Items()->Delete(I);
        continue;
      }
    }
    FColorList.insert(FColorList.begin(), C);
  }
}

void TuiColorComboBox::FillStandardColors() {
  Items()->BeginUpdate();
  Items()->Clear();
  GetColorValues([this](const std::string& Name) { Items()->Add(Name); });
  Items()->EndUpdate();
  // The colours must follow the new items, or drawing would show others'.
  BuildColorList();
}

TColor TuiColorComboBox::SelectedColor() const {
  const Integer I = ItemIndex();
  if (I < 0 || I >= static_cast<Integer>(FColorList.size())) return 0;
  return FColorList[static_cast<size_t>(I)];
}

void TuiColorComboBox::SelectColor(TColor Value) {
  // The lists can differ in length once Items is edited, so the search stops at the shorter one
  // and never selects an index past the last item.
  for (size_t I = 0; I < FColorList.size() && static_cast<Integer>(I) < Items()->Count(); ++I)
    if (FColorList[I] == Value) {
      SetItemIndex(static_cast<Integer>(I));
      return;
    }
  SetItemIndex(-1);
}

void TuiColorComboBox::Loaded() {
  TCustomComboBox::Loaded();
  // Parsing deletes unreadable items, so in the designer the texts stay as entered.
  if (!ComponentState().Contains(csDesigning)) BuildColorList();
}

void TuiColorComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (ComponentState().Contains(csDesigning)) {
    TCustomComboBox::DrawItem(Index, Rect, State);
    return;
  }
  TCanvas* C = Canvas();
  const TColor OldBrush = C->Brush()->Color(), OldPen = C->Pen()->Color();
  TRect Swatch = Rect;
  // With an ItemHeight of 16 the swatch takes the first 32 pixels and the text below starts at 32;
  // both expressions must change together.
  if (FShowText) Swatch.Right = Rect.Left + 2 * ItemHeight();
  HDC Dc = C->Handle();
  // The whole swatch area gets the control's colour first, because the frame is inset by 2 pixels
  // and the rim around it would otherwise keep old drawing.
  ctl::FillSolid(Dc, Swatch, Color());
  Swatch = ctl::Inflate(Swatch, -2, -2);
  ctl::Frame3D(Dc, Swatch, clBtnHighlight, clBtnShadow, 1);
  // An item added after the list was built has no colour: its swatch stays empty.
  if (Index >= 0 && Index < static_cast<Integer>(FColorList.size()))
    ctl::FillSolid(Dc, Swatch, FColorList[static_cast<size_t>(Index)]);
  if (!FShowText) return;
  C->Brush()->SetColor(OldBrush);
  C->Pen()->SetColor(OldPen);
  TRect Text = Rect;
  Text.Left = Rect.Left + 2 * ItemHeight();
  TCustomComboBox::DrawItem(Index, Text, State);
}

void TuiColorComboBox::Publish(TPublisher<TuiColorComboBox>& P) {
  using B = TuiColorComboBox;
  P.Property("Color", &B::Color, &B::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("Ctl3D", &B::Ctl3D, &B::SetCtl3D).Default(true);
  P.Property("ParentCtl3D", &B::ParentCtl3D, &B::SetParentCtl3D).Default(true);
  P.Property("DropDownCount", &B::DropDownCount, &B::SetDropDownCount).Default(8);
  P.Property("ItemHeight", &B::StoredItemHeight, &B::SetItemHeight).Default(0);
  P.Property("Items", &B::Items, &B::SetItems);
  P.Property("MaxLength", &B::MaxLength, &B::SetMaxLength).Default(0);
  P.Property("Sorted", &B::Sorted, &B::SetSorted).Default(false);
  P.Property("ShowText", &B::ShowText, &B::SetShowText).Default(false);
  P.Property("Style", &B::Style, &B::SetStyle).Default(csOwnerDrawFixed);
  P.Property("TabStop", &B::TabStop, &B::SetTabStop).Default(true);
  P.Property("Text", &B::Text, &B::SetText);
  P.Property("OnChange", &B::OnChange, &B::SetOnChange);
  P.Property("OnDropDown", &B::OnDropDown, &B::SetOnDropDown);
  P.Property("OnMeasureItem", &B::OnMeasureItem, &B::SetOnMeasureItem);
}
