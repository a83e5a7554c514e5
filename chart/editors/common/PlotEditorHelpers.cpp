/*
 * Supports chart editor forms from creation to display, and the lists and combos on them. A class
 * found by name goes through one checked creation routine, and the new form then becomes either a
 * centred dialog or a borderless page in a container. An embedded page carries its edited object
 * as a pointer in its Tag. The cursor functions translate between identifiers and cursors, trying
 * the chart's own hand before the platform's table.
 */
#include "chart/editors/common/PlotEditorHelpers.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

// A null Component fails the cast and comes back as null; a control that sits on no form comes
// back itself.
TComponent* OwnerFormOf(TComponent* Component) {
  if (auto* Control = dynamic_cast<TControl*>(Component))
    if (TCustomForm* Form = GetParentForm(Control)) return Form;
  return Component;
}

void RunOnDestroyNow(TCustomForm* Form) {
  // The handler is copied before the property is cleared, and cleared before it runs, so it cannot
  // be started a second time through the property, even if it throws.
  const TNotifyEvent Handler = Form->OnDestroy();
  Form->SetOnDestroy(nullptr);
  if (Handler) Handler(Form);
}

TForm* CreateFormOfClass(TClass FormClass, TComponent* Owner) {
  // The InheritsFrom test is what makes the static_cast below valid. The null test comes first
  // because the others call through FormClass.
  if (!FormClass || !FormClass->InheritsFrom(TForm::StaticClass()) || !FormClass->CanCreateOwned())
    throw EInvalidOperation((FormClass ? FormClass->ClassName() : std::string("(none)")) +
                            " is not an editor form class");
  return FinishCreatingForm(std::unique_ptr<TForm>(static_cast<TForm*>(FormClass->CreateOwned(Owner))));
}

TClass FindEditorForm(const std::string& ClassName) {
  if (ClassName.empty()) return nullptr;
  TClass C = FindEditorFormClass(ClassName);
  if (!C) C = GetClass(ClassName);
  // Applies the same conditions as CreateFormOfClass, so a class returned here passes its check. A
  // first lookup that finds a class of another kind gives null, with no second try in the
  // registry.
  return C && C->InheritsFrom(TForm::StaticClass()) && C->CanCreateOwned() ? C : nullptr;
}

void ListenToChart(TComponent* Self, TPlotEventListener* Listener, TCustomAxisPanel*& Field, TCustomAxisPanel* Chart) {
  // Without this return, the same chart would be detached and attached again. Listener and free
  // notification are added and removed as a pair; a null Chart only detaches.
  if (Field == Chart) return;
  if (Field) {
    Field->RemoveListener(Listener);
    Field->RemoveFreeNotification(Self);
  }
  Field = Chart;
  if (Field) {
    Field->FreeNotification(Self);
    Field->Listeners()->AddListener(Listener);
  }
}

TForm* CreateEditorDialog(TClass FormClass, TComponent* Component) {
  // The unique_ptr frees the form if a setter below throws; release hands it to the caller at the
  // end.
  std::unique_ptr<TForm> Form(CreateFormOfClass(FormClass, OwnerFormOf(Component)));
  Form->SetAlign(alNone);
  Form->SetPosition(dynamic_cast<TCustomForm*>(Form->Owner()) ? poOwnerFormCenter : poScreenCenter);
  Form->SetBorderStyle(bsDialog);
  return Form.release();
}

// Valid only for a Tag that SetTagObject wrote, or 0, which reads as null. The Tag does not own
// the object.
TObject* TagObject(const TComponent* Form) { return reinterpret_cast<TObject*>(Form->Tag()); }

void SetTagObject(TComponent* Form, TObject* Object) { Form->SetTag(reinterpret_cast<NativeInt>(Object)); }

void EmbedForm(TForm* Form, TWinControl* Container, TObject* Object) {
  Form->SetParentColor(true);
  Form->SetPosition(poDesigned);
  Form->SetBorderStyle(bsNone);
  Form->SetBorderIcons({});
  // Set before the form gets its parent and is shown, so handlers that run then can already read
  // the object.
  SetTagObject(Form, Object);
  Form->SetParent(Container);
  const bool WasVisible = Container->Visible();
  // Shown while the page is placed, so that its client size is real.
  Container->SetVisible(true);
  TScopeGuard Restore([&] { Container->SetVisible(WasVisible); });
  Form->SetLeft(4);
  // Centres a close fit and caps the margin at 4: heights 300 and 295 give 2, 300 and 200 give 4.
  // The absolute value keeps Top from going negative when the form is taller.
  Form->SetTop(std::min(4, std::abs(Container->ClientHeight() - Form->ClientHeight()) / 2));
  Form->Show();
}

void EmbedFormInSheet(TForm* Form, TTabSheet* Sheet) { EmbedForm(Form, Sheet, nullptr); }

void EmbedFormInSheetWithTag(TForm* Form, TTabSheet* Sheet, TObject* Object) { EmbedForm(Form, Sheet, Object); }

void ShowControls(bool Visible, std::initializer_list<TControl*> Controls) {
  for (TControl* C : Controls)
    if (C) C->SetVisible(Visible);
}

bool ConfirmAtControl(const std::string& Message, TControl* Control) {
  // A busy cursor would otherwise stay over the question; it is not put back afterwards.
  Screen->SetCursor(crDefault);
  if (!Control) return MessageDlg(Message, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
  const TPoint P = Control->ClientToScreen({0, 0});
  return MessageDlgPos(Message, mtConfirmation, {mbYes, mbNo}, 0, P.X + 20, P.Y + 30) == mrYes;
}

bool ConfirmDelete(const std::string& Name, TControl* Control) {
  return ConfirmAtControl(Format(MsgDeleteS, {Name}), Control);
}

// Appends without clearing, so a second call repeats the entries. In an empty list the default
// format gets index 0.
void AddValueFormats(TStrings* Items) {
  Items->Add(MsgDefaultValueFormat);
  for (const char* F : {"0", "0.0", "0.#", "#.#", "#,##0.00;(#,##0.00)", "00e-0", "#.0 \"x10\" E+0", "#.# x10E-#"})
    Items->Add(F);
}

void LoadArrowGlyphs(TBitmap* Up, TBitmap* Down) {
  LoadClassIcon(Up, "PlotArrowUp", "");
  LoadClassIcon(Down, "PlotArrowDown", "");
}

void MoveSelectedListItems(TListBox* Source, TListBox* Dest) {
  TStrings* From = Source->Items();
  for (Integer I = 0; I < From->Count(); ++I)
    if (Source->Selected(I)) Dest->Items()->AddObject(From->Strings(I), From->Objects(I));
  // Deletes from the end because each deletion shifts the later items down, which would make a
  // forward loop skip some.
  for (Integer I = From->Count() - 1; I >= 0; --I)
    if (Source->Selected(I)) From->Delete(I);
}

// Source and Dest must be different lists: Count is read again on each pass and would grow with
// every added item.
void MoveAllStrings(TStrings* Source, TStrings* Dest) {
  for (Integer I = 0; I < Source->Count(); ++I) Dest->AddObject(Source->Strings(I), Source->Objects(I));
  Source->Clear();
}

// --- Cursors ------------------------------------------------------------------------------

bool ChartIdentToCursor(const std::string& Ident, TCursor& Cursor) {
  if (Ident == "crPlotHand") {
    Cursor = crPlotHand;
    return true;
  }
  // A local value, so Cursor keeps its content when the name is unknown; CursorFromComboText
  // passes its default in that way.
  Integer Value = 0;
  if (!IdentToCursor(Ident, Value)) return false;
  Cursor = static_cast<TCursor>(Value);
  return true;
}

bool ChartCursorToIdent(TCursor Cursor, std::string& Ident) {
  if (Cursor == crPlotHand) {
    Ident = "crPlotHand";
    return true;
  }
  return CursorToIdent(Cursor, Ident);
}

// "crPlotHand" gives "PlotHand"; the length test keeps empty and one-letter texts from being
// indexed too far.
std::string StripCursorPrefix(const std::string& Text) {
  return Text.size() >= 2 && Text[0] == 'c' && Text[1] == 'r' ? Text.substr(2) : Text;
}

TCursor CursorFromComboText(TCursor Default, const std::string& Text) {
  TCursor Cursor = Default;
  return ChartIdentToCursor("cr" + Text, Cursor) ? Cursor : Default;
}

void TTempCursors::AddName(const std::string& Ident) { FCombo->Items()->Add(StripCursorPrefix(Ident)); }

void FillCursorCombo(TComboBox* Combo, TCursor Cursor) {
  TStrings* Items = Combo->Items();
  Items->BeginUpdate();
  // Ends the update on every way out, also when filling throws.
  TScopeGuard EndUpdate([Items] { Items->EndUpdate(); });
  Items->Clear();
  {
    auto Names = std::make_unique<TTempCursors>(Combo);
    GetCursorValues([&Names](const std::string& Ident) { Names->AddName(Ident); });
    Names->AddName("crPlotHand");
  }
  std::string Ident;
  // Strips the prefix as AddName does, or the search would miss the entry; -1 selects nothing.
  Combo->SetItemIndex(ChartCursorToIdent(Cursor, Ident) ? Items->IndexOf(StripCursorPrefix(Ident)) : -1);
}
