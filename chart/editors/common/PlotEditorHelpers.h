#pragma once
// What every chart editor dialog and page stands on: making a dialog next to
// the form that asked for it, embedding a form as a borderless page,
// confirmations, moving list items, the standard value formats, the arrow
// glyphs, and the mouse-cursor combo (names without their "cr" prefix, plus
// the chart's own hand cursor).
#include "platform/controls/Forms.h"

#include <initializer_list>
#include <string>

class TComboBox;
class TCustomAxisPanel;
class TListBox;
class TPlotEventListener;
class TTabSheet;

// The form that contains Component when it is a control on a form, else the
// component itself (also null).
TComponent* OwnerFormOf(TComponent* Component);
// A new form of FormClass owned by OwnerFormOf(Component): a dialog centred
// on that form (on the screen without one).
TForm* CreateEditorDialog(TClass FormClass, TComponent* Component);
template <class T>
T* CreateEditorDialog(TComponent* Component) {
  return static_cast<T*>(CreateEditorDialog(T::StaticClass(), Component));
}
// Runs the form's OnDestroy handler now and takes it away: called first in
// the destructor of a form whose handler is its own method, so that the
// handler finds the form whole and the base form's call at the very end of
// the destruction, when the form's own class is gone, runs nothing.
void RunOnDestroyNow(TCustomForm* Form);
// A form of FormClass owned by Owner, its stored description read.
TForm* CreateFormOfClass(TClass FormClass, TComponent* Owner);
// The editor form class an element or function names: the chart's editor
// forms first, then the class registry; null when no form class has that name.
TClass FindEditorForm(const std::string& ClassName);
// Moves Listener (the component Self) from the chart in Field to Chart: it
// hears Chart's events and Field clears when Chart is freed.
void ListenToChart(TComponent* Self, TPlotEventListener* Listener, TCustomAxisPanel*& Field, TCustomAxisPanel* Chart);
// Shows Form as a borderless page inside Container, with Object in its Tag
// (TagObject reads it back). The container's visibility is kept as it was,
// also when showing the form fails.
void EmbedForm(TForm* Form, TWinControl* Container, TObject* Object);
void EmbedFormInSheet(TForm* Form, TTabSheet* Sheet);
void EmbedFormInSheetWithTag(TForm* Form, TTabSheet* Sheet, TObject* Object);
// The object EmbedForm stored in a form's Tag.
TObject* TagObject(const TComponent* Form);
void SetTagObject(TComponent* Form, TObject* Object);
void ShowControls(bool Visible, std::initializer_list<TControl*> Controls);
// A Yes/No question, beside Control when given; true for Yes.
bool ConfirmAtControl(const std::string& Message, TControl* Control);
// "Delete <Name> ?"
bool ConfirmDelete(const std::string& Name, TControl* Control);
// Appends the standard value formats.
void AddValueFormats(TStrings* Items);
// The "PlotArrowUp" and "PlotArrowDown" glyphs.
void LoadArrowGlyphs(TBitmap* Up, TBitmap* Down);
// Moves the selected items (texts and objects, in order) to the end of Dest.
void MoveSelectedListItems(TListBox* Source, TListBox* Dest);
// Moves every item to the end of Dest and clears Source.
void MoveAllStrings(TStrings* Source, TStrings* Dest);

// Cursor identifiers: "crPlotHand" is the chart's hand (2020), every other
// one the platform's.
bool ChartIdentToCursor(const std::string& Ident, TCursor& Cursor);
bool ChartCursorToIdent(TCursor Cursor, std::string& Ident);
// Text without a leading "cr" (exactly those two lower-case letters).
std::string StripCursorPrefix(const std::string& Text);
// The cursor named "cr" + Text, else Default.
TCursor CursorFromComboText(TCursor Default, const std::string& Text);
// Fills Combo with every cursor name (each once, "PlotHand" last) and
// selects Cursor's, or nothing when the cursor has no name.
void FillCursorCombo(TComboBox* Combo, TCursor Cursor);

// Collects cursor names into a combo while FillCursorCombo runs.
class TTempCursors {
public:
  explicit TTempCursors(TComboBox* Combo) : FCombo(Combo) {}
  void AddName(const std::string& Ident);

private:
  TComboBox* FCombo;
};
