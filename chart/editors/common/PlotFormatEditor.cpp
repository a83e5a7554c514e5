/*
 * Takes a format string apart into dialog choices and puts one together again from them.
 * EditNumberFormat stores the string in TheFormat before showing the form, FormShow sorts it into
 * date, geographic, composed or custom, and BuildFormat reads the controls back after OK. While
 * FormShow ticks radio buttons, Loading keeps RadioClick from acting, so FormShow enables the
 * matching combo itself. The enabled state of CBCustom is more than looks: BuildFormat tests it
 * first.
 */
#include "chart/editors/common/PlotFormatEditor.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

// Entry 0 is also the default that RadioClick fills in when the geographic combo is empty, so the
// order matters beyond the list.
const char* const GeographicFormats[9] = {
    "ddd\u00B0 mm' ss\".zzz", "ddd mm' ss\".zzz", "ddd deg mm' ss\".zzz", "ddd mm' ss\".zzz", "ddd mm ss.zzz",
    "ddd mm ss",              "ddd mm",           "ddd\u00B0",            "ddd"};

namespace {

void AddOnce(TStrings* Items, const std::string& Text) {
  if (Items->IndexOf(Text) < 0) Items->Add(Text);
}

// Removes the first occurrence of What from Text; true when there was one.
bool RemoveFirst(std::string& Text, const std::string& What) {
  // An empty string is found at position 0 of any text, so without this test a locale with no
  // currency string would tick the currency box.
  if (What.empty()) return false;
  const size_t P = Text.find(What);
  if (P == std::string::npos) return false;
  Text.erase(P, What.size());
  return true;
}

// What the edit shows, within its up-down's range; the up-down's position
// does not follow what is typed.
Integer EditPosition(TEdit* Edit, TUpDown* UpDown) {
  Integer V = 0;
  // Text that is no number, such as a half-typed or empty edit, falls back on the up-down's own
  // position.
  if (!TryStrToInt(Trim(Edit->Text()), V)) return UpDown->Position();
  // The clamp also bounds the digit strings BuildFormat makes: a typed number above Max counts as
  // Max.
  return std::clamp<Integer>(V, UpDown->Min(), UpDown->Max());
}

}  // namespace

void TFormatEditor::FormCreate(TObject*) {
  // FormShow recognises a date format by finding it in this list, so the locale's own formats must
  // be there before the form shows.
  AddOnce(CBDate->Items(), FormatSettings.ShortDateFormat);
  AddOnce(CBDate->Items(), FormatSettings.ShortTimeFormat);
}

void TFormatEditor::Check(TRadioButton* Button) {
  // Checking a button can raise its click handler, and RadioClick returns at once while this is
  // set. The guard sets the flag to false rather than to its former value, so Check must not be
  // called inside a longer Loading stretch.
  Loading = true;
  TScopeGuard Done([this] { Loading = false; });
  Button->SetChecked(true);
}

void TFormatEditor::FocusIfShowing(TWinControl* Control) {
  if (Control->Showing() && Control->CanFocus()) Control->SetFocus();
}

void TFormatEditor::FormShow(TObject*) {
  CBCustom->Items()->Clear();
  CBCustom->Items()->Add("#.#");
  CBCustom->Items()->Add("0.0%");
  CBGeo->Items()->Clear();
  for (const char* F : GeographicFormats) CBGeo->Items()->Add(F);
  // RadioClick is held off during Check, so the combo is enabled here. That comes before the focus
  // call, because a disabled control cannot take focus.
  auto ShowChoice = [&](TRadioButton* Radio, TComboBox* Combo) {
    Combo->SetEnabled(true);
    AddOnce(Combo->Items(), TheFormat);
    Combo->SetText(TheFormat);
    FocusIfShowing(Combo);
    Check(Radio);
  };
  if (FDateChosen || CBDate->Items()->IndexOf(TheFormat) >= 0) {
    ShowChoice(RBDate, CBDate);
  } else if (FGeoChosen || CBGeo->Items()->IndexOf(TheFormat) >= 0) {
    ShowChoice(RBGeo, CBGeo);
  } else {
    // Each recognised piece is cut from Copy, and what remains decides between composed and
    // custom. With '$', ',' and '.' as the locale's signs, "$#,##0.00" loses "$" and ",", then
    // ".00" (two fixed decimals), and leaves "###0": one integer digit.
    std::string Copy = TheFormat;
    CBPercent->SetChecked(Copy.find('%') != std::string::npos);
    // Called directly so that the enabling is right even when the tick did not change. It must run
    // before the next boxes are set, since it unticks them for a percent format.
    CBPercentClick(CBPercent);
    RemoveFirst(Copy, "%");
    CBCurrency->SetChecked(RemoveFirst(Copy, FormatSettings.CurrencyString));
    // Just one separator is cut, so a format with two, like "#,###,##0", keeps one in Copy and
    // ends up as custom.
    CBThousands->SetChecked(RemoveFirst(Copy, std::string(1, FormatSettings.ThousandSeparator)));
    const size_t Dot = Copy.find(FormatSettings.DecimalSeparator);
    if (Dot != std::string::npos) {
      Check(RBInteger);
      size_t K = 0;
      while (Dot + 1 + K < Copy.size() && (Copy[Dot + 1 + K] == '#' || Copy[Dot + 1 + K] == '0')) ++K;
      // The cap of 20 keeps the cast to SmallInt in range however long the format is.
      UpDown1->SetPosition(static_cast<SmallInt>(std::min<size_t>(K, 20)));
      CBFixedDecimals->SetChecked(K >= 1 && Copy[Dot + 1] == '0');
      // Only the separator and its K placeholders go; other text after them stays. "0.00 kg"
      // leaves "0 kg", which makes it custom.
      Copy.erase(Dot, K + 1);
    }
    if (Copy.find_first_not_of("#0") != std::string::npos) {
      Check(RBCustom);
      CBCustom->SetEnabled(true);
      AddOnce(CBCustom->Items(), TheFormat);
      // Custom shows the whole TheFormat, not the cut-down Copy.
      CBCustom->SetText(TheFormat);
      FocusIfShowing(CBCustom);
    } else {
      Check(RBInteger);
      // Only zeros count as required digits; '#' adds nothing, so "###0" gives 1 and "#" gives 0.
      UpDown2->SetPosition(static_cast<SmallInt>(std::min<size_t>(std::count(Copy.begin(), Copy.end(), '0'), 20)));
    }
  }
  TranslateControl(this);
}

void TFormatEditor::RadioClick(TObject*) {
  if (Loading) return;
  FDateChosen = RBDate->Checked();
  FGeoChosen = RBGeo->Checked();
  // RBInteger is cleared by hand here, and RBIntegerClick clears the other three in turn, which
  // keeps the four choices exclusive.
  if (RBDate->Checked() || RBGeo->Checked() || RBCustom->Checked()) RBInteger->SetChecked(false);
  CBDate->SetEnabled(RBDate->Checked());
  CBGeo->SetEnabled(RBGeo->Checked());
  CBCustom->SetEnabled(RBCustom->Checked());
  if (RBDate->Checked()) {
    if (CBDate->Text().empty()) CBDate->SetText(FormatSettings.ShortDateFormat);
    FocusIfShowing(CBDate);
  } else if (RBGeo->Checked()) {
    if (CBGeo->Text().empty()) CBGeo->SetText(GeographicFormats[0]);
    FocusIfShowing(CBGeo);
  } else {
    CBPercent->SetEnabled(!CBCustom->Enabled());
    if (CBCustom->Enabled()) FocusIfShowing(CBCustom);
  }
}

void TFormatEditor::RBIntegerClick(TObject* Sender) {
  if (RBInteger->Checked()) {
    // The old value is put back rather than false, so a click raised from within Check leaves
    // Loading set and the RadioClick below still does nothing.
    const bool WasLoading = Loading;
    Loading = true;
    for (TRadioButton* R : {RBDate, RBCustom, RBGeo}) R->SetChecked(false);
    Loading = WasLoading;
  }
  RadioClick(Sender);
}

void TFormatEditor::CBPercentClick(TObject*) {
  const bool Percent = CBPercent->Checked();
  CBThousands->SetEnabled(!Percent);
  CBCurrency->SetEnabled(!Percent);
  if (Percent) {
    CBThousands->SetChecked(false);
    CBCurrency->SetChecked(false);
  }
}

// The combos write to TheFormat at once, but the composed number choices reach the caller only
// through BuildFormat.
void TFormatEditor::CBDateChange(TObject*) { TheFormat = CBDate->Text(); }
void TFormatEditor::CBCustomChange(TObject*) { TheFormat = CBCustom->Text(); }
void TFormatEditor::CBGeoChange(TObject*) { TheFormat = CBGeo->Text(); }

std::string TFormatEditor::BuildFormat() const {
  if (CBCustom->Enabled()) return CBCustom->Text();
  if (RBInteger->Checked()) {
    const Integer D = EditPosition(Edit2, UpDown2), K = EditPosition(Edit1, UpDown1);
    const bool Thousands = CBThousands->Checked();
    const std::string T(1, FormatSettings.ThousandSeparator);
    std::string S = CBCurrency->Checked() ? FormatSettings.CurrencyString : std::string();
    // With ',' as separator and thousands on, D = 0 gives "#,###", D = 2 gives "#,#00", D = 3
    // gives "#,000" and D = 5 gives "00,000". Short counts are padded with '#' so the group always
    // has three places.
    if (D <= 0) S += Thousands ? "#" + T + "###" : "#";
    else if (!Thousands) S += std::string(D, '0');
    else if (D <= 3) S += "#" + T + std::string(3 - D, '#') + std::string(D, '0');
    else S += std::string(D - 3, '0') + T + "000";
    // K = 2 adds ".00" with fixed decimals and ".##" without; K = 0 leaves out the separator too.
    if (K > 0) S += FormatSettings.DecimalSeparator + std::string(K, CBFixedDecimals->Checked() ? '0' : '#');
    if (CBPercent->Checked()) S += "%";
    return S;
  }
  if (RBDate->Checked()) return CBDate->Text();
  if (RBGeo->Checked()) return CBGeo->Text();
  return std::string();
}

void TFormatEditor::Publish(TPublisher<TFormatEditor>& P) {
  P.Field("Panel1", &TFormatEditor::Panel1);
  P.Field("RBInteger", &TFormatEditor::RBInteger);
  P.Field("CBPercent", &TFormatEditor::CBPercent);
  P.Field("CBThousands", &TFormatEditor::CBThousands);
  P.Field("CBCurrency", &TFormatEditor::CBCurrency);
  P.Field("Label1", &TFormatEditor::Label1);
  P.Field("Edit1", &TFormatEditor::Edit1);
  P.Field("UpDown1", &TFormatEditor::UpDown1);
  P.Field("CBFixedDecimals", &TFormatEditor::CBFixedDecimals);
  P.Field("Label2", &TFormatEditor::Label2);
  P.Field("Edit2", &TFormatEditor::Edit2);
  P.Field("UpDown2", &TFormatEditor::UpDown2);
  P.Field("GroupBox1", &TFormatEditor::GroupBox1);
  P.Field("RBDate", &TFormatEditor::RBDate);
  P.Field("CBDate", &TFormatEditor::CBDate);
  P.Field("RBCustom", &TFormatEditor::RBCustom);
  P.Field("CBCustom", &TFormatEditor::CBCustom);
  P.Field("RBGeo", &TFormatEditor::RBGeo);
  P.Field("CBGeo", &TFormatEditor::CBGeo);
  P.Field("Panel2", &TFormatEditor::Panel2);
  P.Field("Button1", &TFormatEditor::Button1);
  P.Field("Button2", &TFormatEditor::Button2);
  P.Method("FormCreate", &TFormatEditor::FormCreate);
  P.Method("FormShow", &TFormatEditor::FormShow);
  P.Method("RadioClick", &TFormatEditor::RadioClick);
  P.Method("RBIntegerClick", &TFormatEditor::RBIntegerClick);
  P.Method("CBPercentClick", &TFormatEditor::CBPercentClick);
  P.Method("CBDateChange", &TFormatEditor::CBDateChange);
  P.Method("CBCustomChange", &TFormatEditor::CBCustomChange);
  P.Method("CBGeoChange", &TFormatEditor::CBGeoChange);
}

std::string EditNumberFormat(TComponent* Owner, const std::string& Format, bool AllowDates) {
  std::unique_ptr<TFormatEditor> Editor(CreateEditorDialog<TFormatEditor>(Owner));
  Editor->TheFormat = Format;
  Editor->RBDate->SetVisible(AllowDates);
  Editor->CBDate->SetVisible(AllowDates);
  if (Editor->ShowModal() != mrOk) return Format;
  // The answer comes from the controls, not from TheFormat, which does not follow the composed
  // choices.
  return Editor->BuildFormat();
}
