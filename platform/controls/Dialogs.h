#pragma once
// The common dialogs (open and save file, colour, font, print, printer
// set-up) and the message dialogs (MessageDlg, ShowMessage, MessageBox,
// InputBox, InputQuery), with the warning every save gives (TellSaveNote).
//
// Every dialog first takes a queued answer (DialogAnswers.h) and only shows
// itself when there is none; on the off-screen platform an unanswered
// dialog is cancelled (message dialogs take their default button). What an
// answer means:
//   file dialogs     Result IDOK, Text the file name (several joined by "\n"
//                    with multi-select); the dialog checks it as a user's
//                    entry would be checked and, when it refuses it, takes
//                    the next answer.
//   colour dialog    Text a colour ("clRed", "$0000FF", a number).
//   font dialog      Text "Name,Size[,bold][,italic][,underline][,strikeout]".
//   print dialog     Text "" for all pages or "From-To" for a page range.
//   print, set-up    IDOK asks, as the dialogs' OK does, before a file named
//                    for the printer that writes files (their File row) is
//                    replaced; "No" takes the next answer.
//   message dialogs  Result the button id or modal result; InputQuery's Text
//                    is the text typed.
// The answer's Action runs on the dialog object before it closes.
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCommonDialog : public TComponent {
  SURVEY_CLASS(TCommonDialog, TComponent)
public:
  explicit TCommonDialog(TComponent* AOwner);
  // Shows the dialog modally; true when the user confirmed it.
  virtual bool Execute() = 0;
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent Value) { FOnClose = std::move(Value); }
  static void Publish(TPublisher<TCommonDialog>& P);

protected:
  virtual void DoShow() { FOnShow(this); }
  virtual void DoClose() { FOnClose(this); }

private:
  bool FCtl3D = true;
  Integer FHelpContext = 0;
  TNotifyEvent FOnShow, FOnClose;
};

SURVEY_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
            ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist,
            ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,
            ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
            ofEnableSizing, ofDontAddToRecent, ofForceShowHidden);
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TCommonDialog {
  SURVEY_CLASS(TOpenDialog, TCommonDialog)
public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // The chosen files (one with a single choice).
  TStrings* Files() const { return FFiles.get(); }
  // "Description|*.a;*.b|Description|*.c".
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  // 1-based index of the filter in use; the dialog sets it on return.
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const std::string& DefaultExt() const { return FDefaultExt; }
  // Without the dot ("dat"); a leading dot is dropped.
  void SetDefaultExt(const std::string& Value);
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  // The patterns of a filter entry (1-based), e.g. {"*.a", "*.b"}.
  std::vector<std::string> FilterPatterns(Integer Index) const;
  Integer FilterCount() const;
  // The entries the dialog lists for its filter, each pattern shown once: a
  // description that names any of its patterns ("PDF files (*.pdf)",
  // "Bitmap files [*.bmp]") as it stands, any other with its patterns after
  // it ("Data files (*.dat)").
  std::vector<std::string> FilterTexts() const;
  // The dialog's window title: Title, or "Open" / "Save as" when it has none.
  std::string Caption() const;

  // A save's rule for the file it really writes: the name the user chose and
  // the filter entry in use give the name written (the entry's extension
  // put in place, say). A save dialog checks that name, asks about it when
  // it exists (ofOverwritePrompt; "No" keeps the dialog open) and returns it
  // as FileName. Without a rule the chosen name is written.
  using TSaveNameRule = std::function<std::string(const std::string& Chosen, Integer FilterIndex)>;
  const TSaveNameRule& SaveNameRule() const { return FSaveNameRule; }
  void SetSaveNameRule(TSaveNameRule Value) { FSaveNameRule = std::move(Value); }
  // What the question before an existing file is replaced adds of that file
  // (the name written and the filter entry in use): what the save will not
  // keep of it, say. "" adds nothing.
  using TReplaceNote = std::function<std::string(const std::string& Name, Integer FilterIndex)>;
  const TReplaceNote& ReplaceNote() const { return FReplaceNote; }
  void SetReplaceNote(TReplaceNote Value) { FReplaceNote = std::move(Value); }

  const TCloseQueryEvent& OnCanClose() const { return FOnCanClose; }
  void SetOnCanClose(TCloseQueryEvent Value) { FOnCanClose = std::move(Value); }
  const TNotifyEvent& OnTypeChange() const { return FOnTypeChange; }
  void SetOnTypeChange(TNotifyEvent Value) { FOnTypeChange = std::move(Value); }

  static void Publish(TPublisher<TOpenDialog>& P);

protected:
  virtual bool Saving() const { return false; }
  // Checks the names as the dialog would (a save's after its name rule);
  // false (after telling the user) when the dialog must stay open.
  bool AcceptNames(std::vector<std::string>& Names);

private:
  bool RunNative(std::vector<std::string>& Names);

  std::string FFileName, FFilter, FDefaultExt, FInitialDir, FTitle;
  Integer FFilterIndex = 1;
  TOpenOptions FOptions = {ofHideReadOnly, ofEnableSizing};
  std::unique_ptr<TStringList> FFiles;
  TSaveNameRule FSaveNameRule;
  TReplaceNote FReplaceNote;
  TCloseQueryEvent FOnCanClose;
  TNotifyEvent FOnTypeChange;
};

class TSaveDialog : public TOpenDialog {
  SURVEY_CLASS(TSaveDialog, TOpenDialog)
public:
  explicit TSaveDialog(TComponent* AOwner);

protected:
  bool Saving() const override { return true; }
};

// An open dialog for pictures: its filter lists the registered picture
// formats (GraphicFilter of every graphic class).
class TOpenPictureDialog : public TOpenDialog {
  SURVEY_CLASS(TOpenPictureDialog, TOpenDialog)
public:
  explicit TOpenPictureDialog(TComponent* AOwner);
};

SURVEY_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor);
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
  SURVEY_CLASS(TColorDialog, TCommonDialog)
public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  bool Execute() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Up to 16 lines "ColorA=RRGGBB" .. "ColorP=RRGGBB" (hex, red first);
  // "FFFFFFFF" marks an unused slot.
  TStrings* CustomColors() const { return FCustomColors.get(); }
  void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }
  static void Publish(TPublisher<TColorDialog>& P);

private:
  TColor FColor = clBlack;
  std::unique_ptr<TStringList> FCustomColors;
  TColorDialogOptions FOptions;
};

SURVEY_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
            fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts,
            fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton);
using TFontDialogOptions = TSet<TFontDialogOption>;
SURVEY_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth);

class TFontDialog : public TCommonDialog {
  SURVEY_CLASS(TFontDialog, TCommonDialog)
public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
  TFontDialogDevice Device() const { return FDevice; }
  void SetDevice(TFontDialogDevice Value) { FDevice = Value; }
  Integer MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(Integer Value) { FMinFontSize = Value; }
  Integer MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(Integer Value) { FMaxFontSize = Value; }
  const TNotifyEvent& OnApply() const { return FOnApply; }
  void SetOnApply(TNotifyEvent Value) { FOnApply = std::move(Value); }
  static void Publish(TPublisher<TFontDialog>& P);

private:
  std::unique_ptr<TFont> FFont;
  TFontDialogOptions FOptions = {fdEffects};
  TFontDialogDevice FDevice = fdScreen;
  Integer FMinFontSize = 0, FMaxFontSize = 0;
  TNotifyEvent FOnApply;
};

// What the print and printer set-up dialogs show of the printer and change
// in it. The printer service links itself here (the dialogs sit below it).
struct TPrinterDialogSettings {
  std::vector<std::string> Printers;
  Integer PrinterIndex = 0;
  // The printer that writes a file, and the file it writes.
  Integer FilePrinterIndex = -1;
  std::string FileName;
  bool Landscape = false;
  Double PaperWidthMM = 210, PaperHeightMM = 297;
  Integer Copies = 1;
};
struct TPrinterDialogLink {
  std::function<void(TPrinterDialogSettings& Settings)> Read;
  std::function<void(const TPrinterDialogSettings& Settings)> Write;
};
// Without a link the dialogs offer only what they hold themselves.
void SetPrinterDialogLink(TPrinterDialogLink Link);

SURVEY_ENUM(TPrintRange, prAllPages, prSelection, prPageNums);
SURVEY_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp,
            poDisablePrintToFile);
using TPrintDialogOptions = TSet<TPrintDialogOption>;

class TPrintDialog : public TCommonDialog {
  SURVEY_CLASS(TPrintDialog, TCommonDialog)
public:
  explicit TPrintDialog(TComponent* AOwner);
  bool Execute() override;
  Integer FromPage() const { return FFromPage; }
  void SetFromPage(Integer Value) { FFromPage = Value; }
  Integer ToPage() const { return FToPage; }
  void SetToPage(Integer Value) { FToPage = Value; }
  Integer MinPage() const { return FMinPage; }
  void SetMinPage(Integer Value) { FMinPage = Value; }
  Integer MaxPage() const { return FMaxPage; }
  void SetMaxPage(Integer Value) { FMaxPage = Value; }
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value) { FCopies = Value < 1 ? 1 : Value; }
  bool Collate() const { return FCollate; }
  void SetCollate(bool Value) { FCollate = Value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool Value) { FPrintToFile = Value; }
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TPrintDialogOptions Value) { FOptions = Value; }
  static void Publish(TPublisher<TPrintDialog>& P);

private:
  Integer FFromPage = 0, FToPage = 0, FMinPage = 0, FMaxPage = 0, FCopies = 1;
  bool FCollate = false, FPrintToFile = false;
  TPrintRange FPrintRange = prAllPages;
  TPrintDialogOptions FOptions;
};

class TPrinterSetupDialog : public TCommonDialog {
  SURVEY_CLASS(TPrinterSetupDialog, TCommonDialog)
public:
  explicit TPrinterSetupDialog(TComponent* AOwner);
  bool Execute() override;
};

// --- Message dialogs ----------------------------------------------------------

SURVEY_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom);
SURVEY_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
            mbYesToAll, mbHelp);
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel = {mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel = {mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel = {mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = {mbAbort, mbRetry, mbIgnore};

// The modal result of the button pressed (mrYes, mrOk ...). The caption is
// "Warning", "Error", "Information", "Confirm" or the application's title.
Integer MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
// As MessageDlg, the dialog placed at a screen point (-1: centred).
Integer MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                      Integer X, Integer Y);
void ShowMessage(const std::string& Msg);
// After a save: Saved ("Picture saved to map.png") with the save's Note as a
// warning, when the note is not empty (the replaced file's other names keep
// its old content, it could not keep its owner...: TAtomicFileStream::Note):
// the user would not learn it otherwise.
void TellSaveNote(const std::string& Saved, const std::string& Note);
void ShowMessagePos(const std::string& Msg, Integer X, Integer Y);
// The window call: the application's message box (flags MB_*, answer ID*).
Integer MessageBox(HWND Wnd, const std::string& Text, const std::string& Caption, Cardinal Flags);
// The text typed, or Default when cancelled.
std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& ADefault);
// True with Value set when confirmed; Value unchanged when cancelled.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value);
void Beep();
