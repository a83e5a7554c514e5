// The export dialog of PlotExport: picture, native and data pages, copy,
// save and e-mail.
#include "chart/editors/export/PlotExport.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/export/PlotStore.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Mail.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Serves twice in a mailing: as the base name of the attached file and as the subject of the
// message.
const char* const MailName = "Plotwick";

// Gives the form in which extensions are compared here: "Chart.PNG" becomes "png". A name without
// an extension gives an empty string.
std::string LowerExtension(const std::string& FileName) {
  std::string Ext = LowerCase(ExtractFileExt(FileName));
  if (!Ext.empty() && Ext[0] == '.') Ext.erase(0, 1);
  return Ext;
}

std::string WithoutAmpersands(const std::string& Text) { return ReplaceCharacter(Text, '&', '\0'); }

// A folder of our own for the mail attachment: a fixed name in the shared
// temporary folder could be a link planted by someone else, and two
// programs sending at once would write the same file.
std::string PrivateMailFolder() {
  std::error_code Error;
  // The overload with an error code does not throw, so a missing temporary folder is reported with
  // the program's own message instead of a filesystem exception.
  std::filesystem::path Temp = std::filesystem::temp_directory_path(Error);
  if (Error) throw Exception(MsgCanNotFindTempFolder);
  std::string Pattern = (Temp / "plotwick-XXXXXX").string();
  // mkdtemp writes the chosen letters over the X's in Pattern itself. It therefore needs a
  // writable buffer, and afterwards Pattern holds the name of the new folder.
  if (!::mkdtemp(Pattern.data())) throw Exception(MsgCanNotFindTempFolder);
  return Pattern;  // mkdtemp makes it 0700
}

}  // namespace

// --- TPlotExportFormBase --------------------------------------------------------------------

TPlotExportFormBase::TPlotExportFormBase(TComponent* AOwner) : TForm(AOwner) {
  // The order of these entries is a contract. Filter indexes start at 1: entries 1 to 5 follow the
  // items 0 to 4 of CBDelim, and 6 to 8 follow the items 1 to 3 of RGText. DataFilterIndex and
  // SaveDataAs convert between them by plain arithmetic, so a new or moved entry must be matched
  // in both.
  for (const std::string* Filter :
       {&MsgSpaceDelimitedTextFilesTxtTxt, &MsgTabDelimitedTextFilesTxtTxt, &MsgCommaDelimitedTextFilesCsvCsv,
        &MsgColonDelimitedTextFilesTxtTxt, &MsgCustomDelimitedTextFilesTxtTxt, &MsgXMLFilesXmlXml,
        &MsgHTMLFilesHtmHtm, &MsgMicrosoftExcelFilesXlsXls})
    FDataFilter += (FDataFilter.empty() ? "" : "|") + *Filter;
}

TPlotExportFormBase::~TPlotExportFormBase() {
  // The formats' options forms sit in TabOptions: free them while it exists.
  FFormats.clear();
}

// For callers that must name an existing format: a bad index throws here, while SelectedFormat
// answers null for a missing choice.
TPlotExportFormat* TPlotExportFormBase::FormatAt(Integer Index) const {
  if (Index < 0 || Index >= FormatCount())
    throw ERangeError("export format " + IntToStr(Index) + " outside 0.." + IntToStr(FormatCount() - 1));
  return FFormats[static_cast<size_t>(Index)].get();
}

// The list box row is used directly as the index into FFormats, which works because FormShow adds
// to both in the same step. Null means no list box, no selection or no format, and callers must
// check for it.
TPlotExportFormat* TPlotExportFormBase::SelectedFormat() const {
  const Integer I = LBFormat ? LBFormat->ItemIndex() : -1;
  return I >= 0 && I < FormatCount() ? FFormats[static_cast<size_t>(I)].get() : nullptr;
}

// The cases are the item positions in CBDelim. Tab is item 1 and also the answer when there is no
// list or nothing is selected. The custom entry uses just the first character typed, and a space
// when the edit is empty.
char TPlotExportFormBase::CurrentDelimiter() const {
  switch (CBDelim ? CBDelim->ItemIndex() : 1) {
    case 0: return ' ';
    case 2: return ',';
    case 3: return ';';  // "Colon" has always meant the semicolon
    case 4: return ECustom && !ECustom->Text().empty() ? ECustom->Text()[0] : ' ';
    default: return '\t';
  }
}

// Turns the state of the controls into the 1-based filter index of the data dialog. RGText item 3
// gives 3 + 5 = 8, the Excel entry; plain text with CBDelim on item 2 gives 2 + 1 = 3, the comma
// entry.
Integer TPlotExportFormBase::DataFilterIndex() const {
  const Integer Kind = RGText ? RGText->ItemIndex() : 0;
  if (Kind > 0) return Kind + 5;
  return std::max(0, CBDelim ? CBDelim->ItemIndex() : 1) + 1;
}

// A plain panel has no series to export. Callers take null as nothing to do.
std::unique_ptr<TSeriesData> TPlotExportFormBase::CreateDataExporter() { return nullptr; }

// Streams the panel as a component for panels that are not charts. The data flag has no meaning
// here and is ignored. Without a panel nothing is written and the note is empty.
std::string TPlotExportFormBase::WriteNativeFile(const std::string& FileName, bool) {
  if (!FPanel) return std::string();
  // The panel is shown while it is streamed, so that a hidden one is not stored as hidden. The
  // guard puts the old state back even if writing throws.
  const bool WasVisible = FPanel->Visible();
  FPanel->SetVisible(true);
  TScopeGuard Restore([&] { FPanel->SetVisible(WasVisible); });
  TAtomicFileStream File(FileName);
  WriteComponent(&File, FPanel);
  // Reached after the whole component has been written; an exception on the way leaves without
  // committing.
  File.Commit();
  return File.Note();
}

// The memory counterpart of WriteNativeFile, used for the size label and for copying as text.
// Without a panel the stream is empty, not null, so callers may use it unchecked.
std::unique_ptr<TMemoryStream> TPlotExportFormBase::NativeImageStream() {
  auto Stream = std::make_unique<TMemoryStream>();
  if (FPanel) WriteComponent(Stream.get(), FPanel);
  return Stream;
}

// Called by FormShow once the panel is known. This version suits panels without series: it takes
// away the data page and the choice to include data.
void TPlotExportFormBase::PrepareForPanel() {
  if (TabData) TabData->SetTabVisible(false);
  if (CBNativeData) CBNativeData->SetVisible(false);
}

Integer TPlotExportFormBase::EditValue(TEdit* Edit, TUpDown* UpDown) const {
  // The edit is what the user typed; the up-down follows only its buttons.
  Integer Value = UpDown ? UpDown->Position() : 0;
  // Text that is not a number falls back to the up-down's position, or to 0 when there is no
  // up-down.
  if (Edit) Value = StrToIntDef(ReplaceCharacter(Trim(Edit->Text()), ',', '\0'), Value);
  // Typed numbers can lie outside the up-down's range. With a Max of 3000, 5000 becomes 3000 and
  // -20 becomes 0.
  return std::clamp(Value, 0, UpDown ? static_cast<Integer>(UpDown->Max()) : MaxExportSide);
}

// Must run before a picture is copied or saved, since the format keeps its own width and height
// and knows nothing of the edits.
void TPlotExportFormBase::ApplySize(TPlotExportFormat* Format) const {
  Format->SetWidth(EditValue(EWidth, UDWidth));
  Format->SetHeight(EditValue(EHeight, UDHeight));
}

// Sets the dialog up for its panel on each show: finds the panel, takes over its size, creates the
// picture formats and fills the lists. Without a panel it stops early, and the lists stay
// unfilled.
void TPlotExportFormBase::FormShow(TObject*) {
  if (RGText) RGText->SetItemIndex(0);
  for (TSaveDialog* D : {SaveDialogPicture, SaveDialogData, SaveDialogNative}) {
    TOpenOptions Options = D->Options();
    Options.Include(ofEnableSizing);
    D->SetOptions(Options);
  }
  // ShowExportDialog leaves the panel in the form's tag. With no tag the panel set earlier stays;
  // a tag of another type makes FPanel null.
  if (TagObject(this)) FPanel = dynamic_cast<TCustomPlotPanel*>(TagObject(this));
  if (!FPanel) return;
  {
    // Setting the two positions below can raise change events. The flag makes EWidthChange ignore
    // them, as it would otherwise compute one side from a ratio that is not yet set.
    FUpdating = true;
    TScopeGuard Done([this] { FUpdating = false; });
    const Integer W = FPanel->Width(), H = FPanel->Height();
    // The limit of 3000 also keeps the value within a SmallInt, which ends at 32767.
    UDWidth->SetPosition(static_cast<SmallInt>(std::clamp(W, 0, 3000)));
    UDHeight->SetPosition(static_cast<SmallInt>(std::clamp(H, 0, 3000)));
    // A panel without height has no aspect to keep.
    FAspectRatio = H > 0 ? static_cast<Double>(W) / H : 0;
    // Virtual: a chart form fills its series list here. It comes before UpdateButtons, which must
    // see the pages as they will be shown.
    PrepareForPanel();
    // The filter is built afresh on every show, so that the entries keep
    // the indexes the formats took.
    LBFormat->Items()->Clear();
    // Frees the formats of an earlier show together with the list rows, so rows and formats start
    // again from zero side by side.
    FFormats.clear();
    SaveDialogPicture->SetFilter("");
    Integer Counter = 0;
    std::string Filter;
    if (TPlotExportFormats* Registered = PlotExportFormats())
      for (Integer I = 0; I < Registered->Count(); ++I) {
        TClass Class = Registered->FormatClassAt(I);
        // Registered classes that cannot be instantiated, such as abstract bases, are passed over
        // and get neither a row nor a filter entry.
        if (!Class->CanCreate()) continue;
        std::unique_ptr<TObject> Object(Class->Create());
        auto* Format = dynamic_cast<TPlotExportFormat*>(Object.get());
        // Object still owns the instance here, so one of the wrong type is freed by the continue.
        // Only after this check does ownership move to FFormats.
        if (!Format) continue;
        Object.release();
        FFormats.emplace_back(Format);
        Format->SetPanel(FPanel);
        // Index, filter text and list row are taken in the same pass and order. Moving one of them
        // out of this loop would let the dialog's filter index point at another format.
        Format->TakeFilterIndex(Counter);
        Filter += (Filter.empty() ? "" : "|") + Format->DialogFilter();
        LBFormat->Items()->Add(WithoutAmpersands(Format->ListCaption()));
      }
    SaveDialogPicture->SetFilter(Filter);
    CBDelim->SetItemIndex(1);
    if (LBFormat->Items()->Count() > 0) LBFormat->SetItemIndex(0);
    // Setting the row from code is followed by an explicit call, so that the options page matches
    // the first format from the start.
    RGFormatClick(this);
    UpdateButtons();
  }
  TranslateControl(this);
}

// Puts the selected format's options on the options page. All controls there are hidden first,
// because the forms of formats chosen earlier remain in the sheet and would show through.
void TPlotExportFormBase::RGFormatClick(TObject*) {
  for (Integer I = 0; I < TabOptions->ControlCount(); ++I) TabOptions->Controls(I)->SetVisible(false);
  TPlotExportFormat* Format = SelectedFormat();
  TForm* Options = Format ? Format->OptionsForm(true) : nullptr;
  // A format without a form, or with an empty one, gets no options tab, and the size page comes to
  // the front instead.
  const bool HasOptions = Options && Options->ControlCount() > 0;
  TabOptions->SetTabVisible(HasOptions);
  if (HasOptions) {
    PageOptions->SetActivePage(TabOptions);
    EmbedFormInSheet(Options, TabOptions);
    TranslateControl(Options);
  } else {
    PageOptions->SetActivePage(TabSize);
  }
}

// Keeps width and height in proportion while the aspect box is checked. With a 600 by 400 panel
// the ratio is 1.5: typing a width of 900 sets the height to 600, and typing a height of 500 sets
// the width to 750. A ratio of 0 means there is none to keep, which also avoids dividing by it.
void TPlotExportFormBase::EWidthChange(TObject* Sender) {
  if (!Showing() || FUpdating || !CBAspect->Checked() || FAspectRatio == 0) return;
  // Changing one side can raise the change event of the other. Without the flag the two would keep
  // correcting each other, and rounding could alter the number being typed.
  FUpdating = true;
  TScopeGuard Done([this] { FUpdating = false; });
  if (Sender == EWidth)
    UDHeight->SetPosition(static_cast<SmallInt>(
        std::clamp<Double>(std::round(EditValue(EWidth, UDWidth) / FAspectRatio), 0, UDHeight->Max())));
  else if (Sender == EHeight)
    UDWidth->SetPosition(static_cast<SmallInt>(
        std::clamp<Double>(std::round(EditValue(EHeight, UDHeight) * FAspectRatio), 0, UDWidth->Max())));
}

// Derives the three buttons from the active page and its choices. It has to run again whenever one
// of these changes, which is why the page, format and text handlers call it.
void TPlotExportFormBase::UpdateButtons() {
  TTabSheet* Page = PageControl1->ActivePage();
  const bool NativeText = CBNativeFormat->ItemIndex() == 1;
  // Data needs something to export, and a native chart can be copied only in its text form, item
  // 1.
  bool Copy = Page == TabPicture || (Page == TabData && CanExportData()) || (Page == TabNative && NativeText);
  const bool Save = Copy || Page == TabNative;
  // The Excel form cannot be copied as text. Save was worked out before this line, so saving and
  // sending stay possible.
  if (Page == TabData && RGText->ItemIndex() == 3) Copy = false;
  BCopy->SetEnabled(Copy);
  BSave->SetEnabled(Save);
  BSend->SetEnabled(Save && MailAvailable());
}

void TPlotExportFormBase::PageControl1Change(TObject*) { UpdateButtons(); }

void TPlotExportFormBase::CBNativeFormatChange(TObject*) {
  UpdateButtons();
  // The text and binary forms differ in length, so a size on display has to be measured again.
  CBFileSizeClick(this);
}

// The size is found by really writing the native form into memory. For a large chart that takes
// time, so it is done only while the box is checked, and a question mark stands there otherwise.
void TPlotExportFormBase::CBFileSizeClick(TObject*) {
  if (!CBFileSize->Checked()) {
    LabelSize->SetCaption("?");
    return;
  }
  const Int64 Size = NativeImageStream()->Size();
  LabelSize->SetCaption(StringReplace(MsgDBytes, "%d", IntToStr(Size), {}));
}

// Delimiters matter only to plain text. The custom edit needs both text and item 4, the custom
// entry.
void TPlotExportFormBase::RGTextClick(TObject*) {
  const bool Text = RGText->ItemIndex() == 0;
  CBDelim->SetEnabled(Text);
  ECustom->SetEnabled(Text && CBDelim->ItemIndex() == 4);
  UpdateButtons();
}

void TPlotExportFormBase::CBDelimChange(TObject*) {
  ECustom->SetEnabled(CBDelim->ItemIndex() == 4);
  // Brings the user straight to the custom character; the check avoids focusing an edit that
  // cannot take it, for instance on a page not in view.
  if (ECustom->Enabled() && ECustom->CanFocus()) ECustom->SetFocus();
}

void TPlotExportFormBase::Panel5Resize(TObject*) {
  if (CBSeries && Panel5) CBSeries->SetWidth(std::max(0, Panel5->Width() - 14));
}

void TPlotExportFormBase::BCopyClick(TObject*) {
  TTabSheet* Page = PageControl1->ActivePage();
  if (Page == TabPicture) {
    TPlotExportFormat* Format = SelectedFormat();
    if (!Format) return;
    ApplySize(Format);
    Format->CopyPicture();
  } else if (Page == TabData) {
    // The guard is set up before the work starts, so an exception in the exporter cannot leave the
    // hourglass on. The save methods do the same.
    TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
    Screen->SetCursor(crHourGlass);
    if (std::unique_ptr<TSeriesData> Exporter = CreateDataExporter()) Exporter->CopyText();
  } else if (Page == TabNative && CBNativeFormat->ItemIndex() == 1) {
    std::unique_ptr<TMemoryStream> Stream = NativeImageStream();
    // The length is passed explicitly, since the stream's memory does not end in a zero byte.
    Clipboard()->SetAsText(
        std::string(static_cast<const char*>(Stream->Memory()), static_cast<size_t>(Stream->Size())));
  }
}

// Decides both the format and the final name, and changes nothing in the dialog. The order is
// extension, then filter entry, then the selected row. It serves the save dialog's name rule as
// well as the saving itself, so both arrive at the same name.
TPlotExportFormat* TPlotExportFormBase::PictureFormatFor(const std::string& FileName, Integer FilterIndex,
                                                         std::string& Name) const {
  const std::string Ext = LowerExtension(FileName);
  Name = FileName;
  // The name says what the file is: its extension picks the format first.
  for (const auto& F : FFormats) {
    // One format writes both kinds of metafile, so its default extension alone would not catch the
    // other one.
    if (dynamic_cast<TEMFExportFormat*>(F.get()) && (Ext == "emf" || Ext == "wmf")) return F.get();
    if (LowerCase(F->DefaultExtension()) == Ext) return F.get();
  }
  TPlotExportFormat* Format = nullptr;
  for (const auto& F : FFormats)
    if (F->OwnsFilterIndex(FilterIndex)) {
      Format = F.get();
      break;
    }
  if (!Format) Format = SelectedFormat();
  // Reached when the extension matched no format, so it is replaced: "chart.xyz" under a format
  // with the extension "png" becomes "chart.png". A matching name is kept as typed.
  if (Format) Name = ChangeFileExt(FileName, "." + Format->DefaultExtension());
  return Format;
}

// Returns the name actually written, which may differ from FileName, or an empty string when no
// format could be found. Callers should go on with the returned name.
std::string TPlotExportFormBase::SavePictureAs(const std::string& FileName, Integer FilterIndex, std::string* Note) {
  TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
  Screen->SetCursor(crHourGlass);
  std::string Name;
  TPlotExportFormat* Format = PictureFormatFor(FileName, FilterIndex, Name);
  if (!Format) return std::string();
  // A metafile's own name says which kind of metafile.
  const std::string Ext = LowerExtension(FileName);
  if (auto* Emf = dynamic_cast<TEMFExportFormat*>(Format); Emf && (Ext == "emf" || Ext == "wmf")) {
    // Asks for the options form first, so that the check box exists before it is set. An extension
    // other than these two leaves the user's own choice alone.
    Emf->OptionsForm(true);
    if (Emf->Options() && Emf->Options()->CBEnhanced) Emf->Options()->CBEnhanced->SetChecked(Ext == "emf");
  }
  ApplySize(Format);
  const std::string Said = Format->SavePictureFile(Name);
  if (Note) *Note = Said;
  return Name;
}

// Returns the note of the write, not the name. The extension is forced here too; doing so to a
// name that already has it changes nothing.
std::string TPlotExportFormBase::SaveNativeAs(const std::string& FileName) {
  TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
  Screen->SetCursor(crHourGlass);
  return WriteNativeFile(ChangeFileExt(FileName, "." + PlotFileExtension), CBNativeData->Checked());
}

// Moves the filter choice back into the controls, because CreateDataExporter reads its settings
// from there. Index 3 selects item 2, the comma, and index 6 selects RGText item 1, XML. Index 0
// leaves the delimiter as it was. The controls keep the new choice after the save.
std::string TPlotExportFormBase::SaveDataAs(const std::string& FileName, Integer FilterIndex) {
  // The chosen entry says what to write: "Comma delimited" writes commas,
  // whatever the delimiter list showed.
  if (FilterIndex > 5) {
    RGText->SetItemIndex(FilterIndex - 5);
  } else {
    RGText->SetItemIndex(0);
    if (FilterIndex >= 1) CBDelim->SetItemIndex(FilterIndex - 1);
  }
  // Brings the enabled states and buttons in line with the items just set from code.
  RGTextClick(this);
  TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
  Screen->SetCursor(crHourGlass);
  std::unique_ptr<TSeriesData> Exporter = CreateDataExporter();
  return Exporter ? Exporter->SaveDataFile(FileName) : std::string();
}

void TPlotExportFormBase::BSaveClick(TObject*) {
  TTabSheet* Page = PageControl1->ActivePage();
  if (Page == TabPicture) {
    TPlotExportFormat* Format = SelectedFormat();
    if (!Format) return;
    SaveDialogPicture->SetDefaultExt(Format->DefaultExtension());
    SaveDialogPicture->SetFilterIndex(Format->DialogFilterIndex());
    SaveDialogPicture->SetFileName("");
    // The dialog asks about the name the picture is really written under.
    SaveDialogPicture->SetSaveNameRule([this](const std::string& Chosen, Integer FilterIndex) {
      std::string Name;
      return PictureFormatFor(Chosen, FilterIndex, Name) ? Name : Chosen;
    });
    if (!SaveDialogPicture->Execute()) return;
    std::string Note;
    // The raw name goes in, not the ruled one; PictureFormatFor comes to the same result again,
    // and the message names what was written.
    const std::string Name = SavePictureAs(SaveDialogPicture->FileName(), SaveDialogPicture->FilterIndex(), &Note);
    TellSaveNote("Picture saved to " + ExtractFileName(Name), Note);
  } else if (Page == TabNative) {
    SaveDialogNative->SetFileName("");
    SaveDialogNative->SetDefaultExt(PlotFileExtension);
    SaveDialogNative->SetFilter(MsgPlotwickFilesPwkPwk);
    // A native chart file is ".pwk" whatever was typed: the dialog asks about that name.
    SaveDialogNative->SetSaveNameRule(
        [](const std::string& Chosen, Integer) { return ChangeFileExt(Chosen, "." + PlotFileExtension); });
    if (!SaveDialogNative->Execute()) return;
    const std::string Name = ChangeFileExt(SaveDialogNative->FileName(), "." + PlotFileExtension);
    // The save runs while the arguments are evaluated, so it is finished before the message
    // appears, and a failing save throws without any message.
    TellSaveNote("Chart saved to " + ExtractFileName(Name), SaveNativeAs(Name));
  } else if (Page == TabData) {
    SaveDialogData->SetFileName("");
    SaveDialogData->SetFilter(FDataFilter);
    SaveDialogData->SetFilterIndex(DataFilterIndex());
    if (!SaveDialogData->Execute()) return;
    const std::string Name = SaveDialogData->FileName();
    TellSaveNote("Data saved to " + ExtractFileName(Name), SaveDataAs(Name, SaveDialogData->FilterIndex()));
  }
}

// Writes the active page to a new private folder without asking for a name, then hands that file
// to the mail program.
void TPlotExportFormBase::BSendClick(TObject*) {
  TTabSheet* Page = PageControl1->ActivePage();
  const std::string Base = PrivateMailFolder() + "/" + MailName;
  std::string FileName;
  if (Page == TabPicture) {
    TPlotExportFormat* Format = SelectedFormat();
    if (!Format) return;
    // The returned name is kept because it is the one on disk; it is empty when nothing was
    // written.
    FileName = SavePictureAs(Base + "." + Format->DefaultExtension(), Format->DialogFilterIndex());
  } else if (Page == TabNative) {
    FileName = Base + "." + PlotFileExtension;
    SaveNativeAs(FileName);
  } else if (Page == TabData) {
    const Integer Index = DataFilterIndex();
    SaveDialogData->SetFilter(FDataFilter);
    // The extension comes from the filter entry itself: a pattern such as "*.csv" loses everything
    // up to the dot and leaves "csv". Without patterns "txt" is used.
    const std::vector<std::string> Patterns = SaveDialogData->FilterPatterns(Index);
    std::string Ext = Patterns.empty() ? "txt" : Patterns.front();
    if (const size_t Dot = Ext.find('.'); Dot != std::string::npos) Ext.erase(0, Dot + 1);
    FileName = Base + "." + Ext;
    SaveDataAs(FileName, Index);
  }
  if (FileName.empty()) return;
  // The file stays: the mail program reads it after the hand-off returns.
  MailFile(FileName, MailName);
}

void TPlotExportFormBase::MailFile(const std::string& FileName, const std::string& Subject) {
  TMapiMessage Message;
  Message.Subject = Subject;
  // In MAPI a position of -1 means that the attachment has no set place within the message text.
  Message.Files.push_back({-1, FileName, ExtractFileName(FileName)});
  // The flags let the user sign in if needed and show the message for editing before it goes out.
  // Any result but success is raised as an exception carrying the code.
  const Cardinal Result =
      MAPISendMail(0, reinterpret_cast<uintptr_t>(Handle()), Message, MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG, 0);
  if (Result != SUCCESS_SUCCESS) throw Exception(Format(MsgCanNotEmailPlotwickMapiError, {static_cast<Integer>(Result)}));
}

// Ties names given as strings to controls and handlers. The compiler does not compare the two, so
// a renamed member needs its string checked by hand.
void TPlotExportFormBase::Publish(TPublisher<TPlotExportFormBase>& P) {
  P.Field("PageControl1", &TPlotExportFormBase::PageControl1);
  P.Field("TabPicture", &TPlotExportFormBase::TabPicture);
  P.Field("TabNative", &TPlotExportFormBase::TabNative);
  P.Field("TabData", &TPlotExportFormBase::TabData);
  P.Field("RGFormat", &TPlotExportFormBase::RGFormat);
  P.Field("LBFormat", &TPlotExportFormBase::LBFormat);
  P.Field("PageOptions", &TPlotExportFormBase::PageOptions);
  P.Field("TabOptions", &TPlotExportFormBase::TabOptions);
  P.Field("TabSize", &TPlotExportFormBase::TabSize);
  P.Field("Label1", &TPlotExportFormBase::Label1);
  P.Field("Label2", &TPlotExportFormBase::Label2);
  P.Field("EWidth", &TPlotExportFormBase::EWidth);
  P.Field("EHeight", &TPlotExportFormBase::EHeight);
  P.Field("UDWidth", &TPlotExportFormBase::UDWidth);
  P.Field("UDHeight", &TPlotExportFormBase::UDHeight);
  P.Field("CBAspect", &TPlotExportFormBase::CBAspect);
  P.Field("CBNativeData", &TPlotExportFormBase::CBNativeData);
  P.Field("CBFileSize", &TPlotExportFormBase::CBFileSize);
  P.Field("LabelSize", &TPlotExportFormBase::LabelSize);
  P.Field("Label3", &TPlotExportFormBase::Label3);
  P.Field("CBNativeFormat", &TPlotExportFormBase::CBNativeFormat);
  P.Field("Panel5", &TPlotExportFormBase::Panel5);
  P.Field("Label4", &TPlotExportFormBase::Label4);
  P.Field("CBSeries", &TPlotExportFormBase::CBSeries);
  P.Field("RGText", &TPlotExportFormBase::RGText);
  P.Field("GroupBox1", &TPlotExportFormBase::GroupBox1);
  P.Field("CBIndex", &TPlotExportFormBase::CBIndex);
  P.Field("CBLabels", &TPlotExportFormBase::CBLabels);
  P.Field("CBHeader", &TPlotExportFormBase::CBHeader);
  P.Field("CBColors", &TPlotExportFormBase::CBColors);
  P.Field("Label5", &TPlotExportFormBase::Label5);
  P.Field("CBDelim", &TPlotExportFormBase::CBDelim);
  P.Field("ECustom", &TPlotExportFormBase::ECustom);
  P.Field("Label6", &TPlotExportFormBase::Label6);
  P.Field("EQuotes", &TPlotExportFormBase::EQuotes);
  P.Field("BCopy", &TPlotExportFormBase::BCopy);
  P.Field("BSave", &TPlotExportFormBase::BSave);
  P.Field("BSend", &TPlotExportFormBase::BSend);
  P.Field("BClose", &TPlotExportFormBase::BClose);
  P.Field("SaveDialogPicture", &TPlotExportFormBase::SaveDialogPicture);
  P.Field("SaveDialogData", &TPlotExportFormBase::SaveDialogData);
  P.Field("SaveDialogNative", &TPlotExportFormBase::SaveDialogNative);
  P.Method("FormShow", &TPlotExportFormBase::FormShow);
  P.Method("RGFormatClick", &TPlotExportFormBase::RGFormatClick);
  P.Method("EWidthChange", &TPlotExportFormBase::EWidthChange);
  P.Method("PageControl1Change", &TPlotExportFormBase::PageControl1Change);
  P.Method("CBNativeFormatChange", &TPlotExportFormBase::CBNativeFormatChange);
  P.Method("CBFileSizeClick", &TPlotExportFormBase::CBFileSizeClick);
  P.Method("RGTextClick", &TPlotExportFormBase::RGTextClick);
  P.Method("CBDelimChange", &TPlotExportFormBase::CBDelimChange);
  P.Method("Panel5Resize", &TPlotExportFormBase::Panel5Resize);
  P.Method("BCopyClick", &TPlotExportFormBase::BCopyClick);
  P.Method("BSaveClick", &TPlotExportFormBase::BSaveClick);
  P.Method("BSendClick", &TPlotExportFormBase::BSendClick);
}

// --- TPlotExportForm ------------------------------------------------------------------------

TCustomAxisPanel* TPlotExportForm::Chart() const { return dynamic_cast<TCustomAxisPanel*>(ExportPanel()); }

// Builds the exporter from the present state of the controls; copying and saving both come through
// here. The caller owns the result, and null means the panel is not a chart.
std::unique_ptr<TSeriesData> TPlotExportForm::CreateDataExporter() {
  TCustomAxisPanel* C = Chart();
  if (!C) return nullptr;
  TChartSeries* Series = nullptr;
  // Row 0 is the "all" entry that PrepareForPanel inserts. It leaves Series null, as does having
  // no selection.
  if (const Integer I = CBSeries->ItemIndex(); I > 0) Series = dynamic_cast<TChartSeries*>(CBSeries->Items()->Objects(I));
  std::unique_ptr<TSeriesData> Exporter;
  switch (RGText->ItemIndex()) {
    case 1: Exporter = std::make_unique<TSeriesDataXML>(C, Series); break;
    case 2: Exporter = std::make_unique<TSeriesDataHTML>(C, Series); break;
    case 3: Exporter = std::make_unique<TSeriesDataXLS>(C, Series); break;
    // Plain text is item 0 and also the fallback. Separator and quotes exist only on this
    // exporter, so they are set before it is moved into the common pointer.
    default: {
      auto Text = std::make_unique<TSeriesDataText>(C, Series);
      Text->FieldSeparator = CurrentDelimiter();
      Text->QuoteText = EQuotes->Text();
      Exporter = std::move(Text);
    }
  }
  Exporter->AddLabels = CBLabels->Checked();
  Exporter->AddIndex = CBIndex->Checked();
  Exporter->AddHeader = CBHeader->Checked();
  Exporter->AddColors = CBColors->Checked();
  return Exporter;
}

// Charts go through the chart store with its header and choice of text or binary form; other
// panels use the plain streaming of the base class.
std::string TPlotExportForm::WriteNativeFile(const std::string& FileName, bool IncludeData) {
  if (TCustomAxisPanel* C = Chart()) return SaveChartToFile(C, FileName, IncludeData, CBNativeFormat->ItemIndex() == 1);
  return TPlotExportFormBase::WriteNativeFile(FileName, IncludeData);
}

bool TPlotExportForm::CanExportData() { return Chart() && Chart()->SeriesTotal() > 0; }

// Uses the same two options as a save, so for a chart the size shown and the text copied match the
// file that would be written.
std::unique_ptr<TMemoryStream> TPlotExportForm::NativeImageStream() {
  TCustomAxisPanel* C = Chart();
  if (!C) return TPlotExportFormBase::NativeImageStream();
  auto Stream = std::make_unique<TMemoryStream>();
  SaveChartToStream(C, Stream.get(), CBNativeData->Checked(), CBNativeFormat->ItemIndex() == 1);
  return Stream;
}

// Fills the series list for a chart, clearing it first because the form can be shown more than
// once.
void TPlotExportForm::PrepareForPanel() {
  TCustomAxisPanel* C = Chart();
  if (!C) {
    TPlotExportFormBase::PrepareForPanel();
    return;
  }
  CBSeries->Items()->Clear();
  ListSeriesInStrings(CBSeries->Items(), C->SeriesList(), true);
  // Inserted after the series are listed, which moves them to row 1 and up. CreateDataExporter
  // relies on that.
  CBSeries->Items()->InsertObject(0, MsgAll, nullptr);
  CBSeries->SetItemIndex(0);
}

// --- Entry points ---------------------------------------------------------------------------

bool MailAvailable() { return MailHandOffAvailable(); }

// Blocks until the dialog closes and then frees it. The tag must be set before ShowModal, since
// FormShow reads the panel from it.
void ShowExportDialog(TCustomPlotPanel* Panel) {
  std::unique_ptr<TPlotExportForm> Form(CreateForm<TPlotExportForm>(nullptr));
  SetTagObject(Form.get(), Panel);
  Form->ShowModal();
}
