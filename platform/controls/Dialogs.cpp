/*
 * Runs the program's modal dialogs for files, colours, fonts, printing, messages and typed text on
 * top of Qt. A run first looks for a queued answer; without one it shows the Qt dialog, unless
 * dialogs are unattended, when a message box yields its default button and the others count as
 * cancelled. File and print dialogs put answered and real choices through the same checks, and a
 * refusal keeps the dialog open for another try. Each run ends by recording its outcome, and the
 * component dialogs place theirs between DoShow and DoClose. The print dialogs reach the printer
 * through one shared link, which has to be set beforehand.
 */
#include "platform/controls/Dialogs.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/ResStrings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {
// Empty lines and a trailing carriage return are dropped: "a.txt\r\n\nb.txt" gives a.txt and
// b.txt. Empty text gives an empty list, which AcceptNames refuses.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Result;
  size_t Start = 0;
  for (;;) {
    const size_t End = Text.find('\n', Start);
    std::string Part = Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    if (!Part.empty() && Part.back() == '\r') Part.pop_back();
    if (!Part.empty()) Result.push_back(Part);
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Result;
}

// Unlike SplitLines this keeps empty parts, so positions in the text stay meaningful and the
// result has at least one part, even for empty text. Callers index Parts[0] without a check
// because of that.
std::vector<std::string> SplitAt(const std::string& Text, char Sep) {
  std::vector<std::string> Result;
  size_t Start = 0;
  for (;;) {
    const size_t End = Text.find(Sep, Start);
    Result.push_back(Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Result;
}

std::string ApplicationTitle() { return Application ? Application->Title() : std::string(); }

// With no Application there is nobody to ask. IDCANCEL is not IDYES, so the questions built on
// this then count as declined.
Integer AppMessageBox(const std::string& Text, const std::string& Caption, Cardinal Flags) {
  if (Application) return Application->MessageBox(Text, Caption, Flags);
  return IDCANCEL;
}
// A queued answer for Dialog, its action already run on the dialog; false
// when none is queued.
bool TakeAnswerFor(TObject* Dialog, TDialogAnswer& Answer) {
  if (!TakeDialogAnswer(Answer)) return false;
  // The action runs before the caller reads its own fields, so settings it changes on the dialog
  // take effect in this same run. MessageDlgPos and InputQuery have no component and pass null
  // here.
  if (Answer.Action) Answer.Action(Dialog);
  return true;
}
// A name no save may write to (a named pipe, a socket) is refused while the
// dialog is open, so that another can be chosen: true when it was.
bool SaveNameRefused(const std::string& Name, const std::string& Caption) {
  const std::string Why = SpecialFileRefusal(Name);
  if (Why.empty()) return false;
  AppMessageBox(Name + "\n" + Why + ".", Caption, MB_OK | MB_ICONWARNING);
  return true;
}
// The question before a file that is there gets replaced: true for "Yes".
bool ReplaceConfirmed(const std::string& Name, const std::string& Caption, const std::string& Note = {}) {
  // "No" is the default button, so a stray Enter replaces nothing. An answer other than IDYES
  // counts as a refusal.
  return AppMessageBox(Name + " already exists.\n" + (Note.empty() ? "" : Note + "\n") + "Do you want to replace it?",
                       Caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
// The printer dialogs' File row, as their OK takes it: a file of the
// printer that writes files that is there is replaced only when the user
// says so, and a name no save may write to is refused.
bool PrintFileConfirmed(bool FilePrinter, const std::string& FileName, const std::string& Caption) {
  // The file name matters only for the printer that writes files; for another printer, or with the
  // row left empty, there is nothing to ask.
  if (!FilePrinter || FileName.empty()) return true;
  // The refusal comes first, so the user is not asked about replacing a name that cannot be used
  // anyway.
  return !SaveNameRefused(FileName, Caption) && (!FileExists(FileName) || ReplaceConfirmed(FileName, Caption));
}
}  // namespace

// --- TCommonDialog --------------------------------------------------------------------

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TCommonDialog::Publish(TPublisher<TCommonDialog>& P) {
  P.Property("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D).Default(true);
  P.Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
  P.Property("OnClose", &TCommonDialog::OnClose, &TCommonDialog::SetOnClose);
  P.Property("OnShow", &TCommonDialog::OnShow, &TCommonDialog::SetOnShow);
}

// --- TOpenDialog ----------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// One leading dot is dropped because AcceptNames adds its own: ".txt" and "txt" are both kept as
// "txt".
void TOpenDialog::SetDefaultExt(const std::string& Value) {
  FDefaultExt = (!Value.empty() && Value[0] == '.') ? Value.substr(1) : Value;
}

// The filter is a row of description|patterns pairs. Rounding up counts a last description without
// patterns as an entry: "Text|*.txt|All" has three parts and gives (3 + 1) / 2 = 2.
Integer TOpenDialog::FilterCount() const {
  if (FFilter.empty()) return 0;
  return static_cast<Integer>((SplitAt(FFilter, '|').size() + 1) / 2);
}

// Index counts from 1, as FilterIndex does. For "Text|*.txt;*.log|All|*.*", index 1 reads part 1
// and gives *.txt and *.log, and index 2 reads part 3. An index out of range, or an entry without
// patterns, gives an empty list.
std::vector<std::string> TOpenDialog::FilterPatterns(Integer Index) const {
  const auto Parts = SplitAt(FFilter, '|');
  // For index 0 this wraps to a huge unsigned value; the test for Index < 1 on the next line comes
  // first and keeps it from being used.
  const size_t K = static_cast<size_t>(Index) * 2 - 1;
  if (Index < 1 || K >= Parts.size()) return {};
  std::vector<std::string> Result;
  for (const std::string& P : SplitAt(Parts[K], ';')) {
    const std::string T = Trim(P);
    if (!T.empty()) Result.push_back(T);
  }
  return Result;
}

std::vector<std::string> TOpenDialog::FilterTexts() const {
  std::vector<std::string> Texts;
  const auto Parts = SplitAt(FFilter, '|');
  for (Integer I = 1; I <= FilterCount(); ++I) {
    const std::string& Description = Parts[static_cast<size_t>(I) * 2 - 2];
    const std::vector<std::string> Patterns = FilterPatterns(I);
    const std::string Shown = LowerCase(Description);
    const bool Named = std::any_of(Patterns.begin(), Patterns.end(), [&Shown](const std::string& P) {
      return Shown.find(LowerCase(P)) != std::string::npos;
    });
    std::string Joined;
    for (const std::string& P : Patterns) Joined += (Joined.empty() ? "" : " ") + P;
    Texts.push_back(Named || Joined.empty() ? Description : Description + " (" + Joined + ")");
  }
  return Texts;
}

std::string TOpenDialog::Caption() const {
  if (!FTitle.empty()) return FTitle;
  return Saving() ? "Save as" : "Open";
}

// Completes each name in place, then checks it, and returns false at the first refusal. Names keep
// their completed form after a refusal, which is what RunNative offers when the dialog is shown
// again.
bool TOpenDialog::AcceptNames(std::vector<std::string>& Names) {
  if (Names.empty()) return false;
  // Without multiple selection the surplus names are dropped silently and the first one is used.
  if (!FOptions.Contains(ofAllowMultiSelect) && Names.size() > 1) Names.resize(1);
  const std::string Caption = this->Caption();
  for (std::string& Name : Names) {
    // Only relative names are placed in the initial directory. If none is set they stay relative.
    if (!FInitialDir.empty() && !std::filesystem::path(Name).is_absolute())
      Name = IncludeTrailingPathDelimiter(FInitialDir) + Name;
    // This precedes the save rule, so the rule sees the name with its extension: "report" with the
    // default "txt" arrives as "report.txt".
    if (ExtractFileExt(Name).empty() && !FDefaultExt.empty()) Name += "." + FDefaultExt;
    // A save is asked about, and returns, the file it will really write.
    if (Saving() && FSaveNameRule) Name = FSaveNameRule(Name, FFilterIndex);
    // Looked up only now that the name is final; an earlier check could ask about a different file
    // from the one returned.
    const bool Exists = FileExists(Name);
    const std::string Dir = ExtractFileDir(Name);
    // Requiring the file also requires its folder, so a missing folder gets the more exact
    // message. A bare name has no folder part and skips this test.
    if ((FOptions.Contains(ofPathMustExist) || FOptions.Contains(ofFileMustExist)) && !Dir.empty() &&
        !DirectoryExists(Dir)) {
      AppMessageBox(Name + "\nPath does not exist.\nCheck the path and try again.", Caption,
                    MB_OK | MB_ICONWARNING);
      return false;
    }
    if (FOptions.Contains(ofFileMustExist) && !Exists) {
      AppMessageBox(Name + "\nFile not found.\nCheck the file name and try again.", Caption,
                    MB_OK | MB_ICONWARNING);
      return false;
    }
    // This holds whatever the options say, and comes before the question about replacing.
    if (Saving() && SaveNameRefused(Name, Caption)) return false;
    if (Saving() && FOptions.Contains(ofOverwritePrompt) && Exists &&
        !ReplaceConfirmed(Name, Caption, FReplaceNote ? FReplaceNote(Name, FFilterIndex) : std::string()))
      return false;
    // With ofFileMustExist a missing file has already been refused above, so this question appears
    // only when that option is off.
    if (!Saving() && FOptions.Contains(ofCreatePrompt) && !Exists &&
        AppMessageBox(Name + "\nThis file does not exist.\nDo you want to create it?", Caption,
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
  }
  // The OnCanClose handler must find the new choice in FileName, so it is set before the call and
  // put back if the handler refuses. CanClose starts as true, so a handler that leaves it alone
  // accepts.
  const std::string OldName = FFileName;
  FFileName = Names.front();
  bool CanClose = true;
  FOnCanClose(this, CanClose);
  if (!CanClose) {
    FFileName = OldName;
    return false;
  }
  return true;
}

// Shows the dialog once. On entry Names holds the choice refused last time, if any; on OK it holds
// the new choice, and on cancel it is left as it was. The filter index is updated here, before
// AcceptNames hands it to the save rule and the replace note.
bool TOpenDialog::RunNative(std::vector<std::string>& Names) {
  QFileDialog Dlg;
  Dlg.setWindowTitle(QString::fromStdString(Caption()));
  Dlg.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  Dlg.setFileMode(Saving() ? QFileDialog::AnyFile
                  : FOptions.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                  : FOptions.Contains(ofFileMustExist)    ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
  // Our own prompts run after the dialog, as for answered dialogs.
  Dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  // The dialog filters by the patterns in the last brackets of each entry
  // and, with their details hidden, lists the entry without them: the text
  // of FilterTexts, each pattern once.
  QStringList Filters;
  const std::vector<std::string> Texts = FilterTexts();
  for (Integer I = 1; I <= FilterCount(); ++I) {
    QStringList Pats;
    for (const auto& P : FilterPatterns(I)) Pats << QString::fromStdString(P);
    // For "Text files|*.txt" this builds "Text files (*.txt) (*.txt)". Qt filters by the last
    // bracket and hides it, so the user sees "Text files (*.txt)".
    Filters << QString::fromStdString(Texts[static_cast<size_t>(I) - 1]) + " (" + Pats.join(' ') + ")";
  }
  Dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  if (!Filters.isEmpty()) {
    Dlg.setNameFilters(Filters);
    // FilterIndex counts from 1 and the list from 0. An index outside the list leaves the dialog
    // on its own first choice.
    if (FFilterIndex >= 1 && FFilterIndex <= Filters.size()) Dlg.selectNameFilter(Filters[FFilterIndex - 1]);
  }
  if (!FInitialDir.empty()) Dlg.setDirectory(QString::fromStdString(FInitialDir));
  // Shown again after a refused choice, the dialog offers that choice.
  const std::string Offered = Names.empty() ? FFileName : Names.front();
  if (!Offered.empty()) Dlg.selectFile(QString::fromStdString(Offered));
  if (!FDefaultExt.empty()) Dlg.setDefaultSuffix(QString::fromStdString(FDefaultExt));
  // The guard is declared inside the if statement, so it lasts while the dialog runs and ends with
  // the statement, whichever way the user leaves.
  if (TOtherWindowsDisabled Others; Dlg.exec() != QDialog::Accepted) return false;
  Names.clear();
  for (const QString& F : Dlg.selectedFiles()) Names.push_back(F.toStdString());
  // The chosen entry as the dialog names it: the whole filter, or (its
  // details hidden) only the text it lists.
  const QString Chosen = Dlg.selectedNameFilter().simplified();
  // The first match wins, so of two entries with the same text the earlier index is reported. With
  // no match Sel stays -1 and the filter index is unchanged.
  Integer Sel = -1;
  for (qsizetype I = 0; I < Filters.size() && Sel < 0; ++I)
    if (Filters[I].simplified() == Chosen || QString::fromStdString(Texts[static_cast<size_t>(I)]).simplified() == Chosen)
      Sel = static_cast<Integer>(I);
  // OnTypeChange is raised at most once per showing, after the dialog has been accepted, and only
  // when the entry differs from the previous one.
  if (Sel >= 0 && Sel + 1 != FFilterIndex) {
    FFilterIndex = Sel + 1;
    FOnTypeChange(this);
  }
  return !Names.empty();
}

// Each round uses up one queued answer, so a refused answer is not tried again. When the queue
// runs out, an unattended run ends as cancelled; otherwise the real dialog opens with the refused
// names.
bool TOpenDialog::Execute() {
  DoShow();
  bool Ok = false;
  std::vector<std::string> Names;
  for (;;) {
    TDialogAnswer Answer;
    if (TakeAnswerFor(this, Answer)) {
      if (Answer.Result != IDOK) break;
      // An answer may give several files, one per line. An OK without text accepts the current
      // FileName.
      Names = SplitLines(Answer.Text.empty() ? FFileName : Answer.Text);
      if (AcceptNames(Names)) {
        Ok = true;
        break;
      }
      continue;  // the dialog stays open for the next answer
    }
    if (DialogsUnattended()) break;
    if (!RunNative(Names)) break;
    if (AcceptNames(Names)) {
      Ok = true;
      break;
    }
  }
  // The file list changes only on OK, so a cancelled run keeps the previous one. FileName is set
  // again from the first name, which overrides anything an OnCanClose handler wrote there.
  if (Ok) {
    FFiles->Clear();
    for (const std::string& N : Names) FFiles->Add(N);
    FFileName = Names.front();
  }
  // Only the first file is recorded, even when several were chosen.
  RecordShownDialog({Saving() ? "SaveDialog" : "OpenDialog", Caption(), Ok ? FFileName : "", Ok ? IDOK : IDCANCEL});
  DoClose();
  return Ok;
}

void TOpenDialog::Publish(TPublisher<TOpenDialog>& P) {
  P.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  P.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  P.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  P.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  P.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  P.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  P.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  P.Property("OnCanClose", &TOpenDialog::OnCanClose, &TOpenDialog::SetOnCanClose);
  P.Property("OnTypeChange", &TOpenDialog::OnTypeChange, &TOpenDialog::SetOnTypeChange);
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

// --- TColorDialog ---------------------------------------------------------------------

namespace {
// "ColorA=RRGGBB": red first, as people write colours. "ColorA=00BBGGRR":
// eight digits are the colour's own value, blue first, as the colour button's
// palette writes them; a value with its top byte set marks an unused slot.
bool ParseCustomColor(const std::string& Value, TColor& Color) {
  // The length decides which form is read, so no other length is accepted. Color is left untouched
  // whenever the result is false.
  if (Value.size() != 6 && Value.size() != 8) return false;
  unsigned V = 0;
  for (char C : Value) {
    // Each digit adds four bits. Eight digits fill 32 bits exactly, so nothing is lost by the
    // shift.
    V <<= 4;
    if (C >= '0' && C <= '9') V |= static_cast<unsigned>(C - '0');
    else if (C >= 'A' && C <= 'F') V |= static_cast<unsigned>(C - 'A' + 10);
    else if (C >= 'a' && C <= 'f') V |= static_cast<unsigned>(C - 'a' + 10);
    else return false;
  }
  if (Value.size() == 8) {
    if (V > 0xFFFFFF) return false;
    Color = static_cast<TColor>(V);
    return true;
  }
  // RGB puts red in the lowest byte, so the digits change order: "FF8000" has red FF, green 80 and
  // blue 00 and becomes 0x000080FF, the same colour as the eight-digit "000080FF".
  Color = static_cast<TColor>(RGB(static_cast<Byte>(V >> 16), static_cast<Byte>(V >> 8), static_cast<Byte>(V)));
  return true;
}

// A line goes back in the form it came in.
std::string CustomColorText(TColor Color, bool ValueForm) {
  const COLORREF C = static_cast<COLORREF>(ColorToRGB(Color));
  // The longer form needs eight digits and the closing null, which fit.
  char Buf[12];
  if (ValueForm) std::snprintf(Buf, sizeof Buf, "%08X", static_cast<unsigned>(C));
  else std::snprintf(Buf, sizeof Buf, "%02X%02X%02X", GetRValue(C), GetGValue(C), GetBValue(C));
  return Buf;
}
}  // namespace

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

// There is nothing to refuse in a colour, so this takes one answer or shows the dialog once,
// without the loop the file dialog has. An OK answer without text keeps the current colour.
bool TColorDialog::Execute() {
  DoShow();
  bool Ok = false;
  TDialogAnswer Answer;
  // An answer that is not OK also enters this branch, so a queued cancel ends the run without
  // showing the real dialog.
  if (TakeAnswerFor(this, Answer)) {
    if (Answer.Result == IDOK) {
      if (!Answer.Text.empty()) FColor = StringToColor(Answer.Text);
      Ok = true;
    }
  } else if (!DialogsUnattended()) {
    QColorDialog Dlg;
    // The sixteen custom slots are keyed ColorA to ColorP. Qt keeps these slots for the whole
    // program, so a line that is missing or cannot be read leaves the slot with what an earlier
    // colour dialog put there.
    for (Integer I = 0; I < 16; ++I) {
      TColor C;
      const std::string Key = std::string("Color") + static_cast<char>('A' + I);
      if (ParseCustomColor(FCustomColors->Values(Key), C))
        Dlg.setCustomColor(I, QColor(GetRValue(C), GetGValue(C), GetBValue(C)));
    }
    const COLORREF Cur = static_cast<COLORREF>(ColorToRGB(FColor));
    Dlg.setCurrentColor(QColor(GetRValue(Cur), GetGValue(Cur), GetBValue(Cur)));
    if (TOtherWindowsDisabled Others; Dlg.exec() == QDialog::Accepted) {
      const QColor Q = Dlg.selectedColor();
      FColor = static_cast<TColor>(RGB(static_cast<Byte>(Q.red()), static_cast<Byte>(Q.green()), static_cast<Byte>(Q.blue())));
      // All sixteen slots are written back on OK, also those that had no line before. On cancel
      // the list stays as it was.
      for (Integer I = 0; I < 16; ++I) {
        const QColor CC = QColorDialog::customColor(I);
        const std::string Key = std::string("Color") + static_cast<char>('A' + I);
        // The old line must be read before SetValues replaces it, as its length is the only sign
        // of its form. A key with no line yet gets the six-digit form.
        const bool ValueForm = FCustomColors->Values(Key).size() == 8;
        FCustomColors->SetValues(Key, CustomColorText(static_cast<TColor>(
                                          RGB(static_cast<Byte>(CC.red()), static_cast<Byte>(CC.green()),
                                              static_cast<Byte>(CC.blue()))), ValueForm));
      }
      Ok = true;
    }
  }
  RecordShownDialog({"ColorDialog", "Color", Ok ? ColorToString(FColor) : "", Ok ? IDOK : IDCANCEL});
  DoClose();
  return Ok;
}

void TColorDialog::Publish(TPublisher<TColorDialog>& P) {
  P.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor).Type(TColorTypeInfo()).Default(clBlack);
  P.Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
  P.Property("Options", &TColorDialog::Options, &TColorDialog::SetOptions).Default(TColorDialogOptions{});
}

// --- TFontDialog ----------------------------------------------------------------------

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

// An answer reads as name, size and then styles, separated by commas, such as "Arial, 12, bold,
// italic". An empty name or size part keeps the current value, so ",14" changes only the size.
bool TFontDialog::Execute() {
  DoShow();
  bool Ok = false;
  TDialogAnswer Answer;
  if (TakeAnswerFor(this, Answer)) {
    if (Answer.Result == IDOK) {
      if (!Answer.Text.empty()) {
        const auto Parts = SplitAt(Answer.Text, ',');
        if (!Trim(Parts[0]).empty()) FFont->SetName(Trim(Parts[0]));
        if (Parts.size() > 1 && !Trim(Parts[1]).empty()) FFont->SetSize(StrToInt(Trim(Parts[1])));
        TFontStyles Styles;
        // Styles start at the third part and may come in any order, in upper or lower case. An
        // unknown word raises an error instead of being skipped.
        for (size_t I = 2; I < Parts.size(); ++I) {
          const std::string S = Trim(Parts[I]);
          if (SameText(S, "bold")) Styles.Include(fsBold);
          else if (SameText(S, "italic")) Styles.Include(fsItalic);
          else if (SameText(S, "underline")) Styles.Include(fsUnderline);
          else if (SameText(S, "strikeout")) Styles.Include(fsStrikeOut);
          else throw EConvertError("Font dialog answer: unknown style \"" + S + "\"");
        }
        // The styles given replace the old set as a whole, but only if there was a third part:
        // "Arial,12" keeps a bold font bold, while "Arial,12,italic" leaves it italic only.
        if (Parts.size() > 2) FFont->SetStyle(Styles);
      }
      Ok = true;
    }
  } else if (!DialogsUnattended()) {
    QFont Initial(QString::fromStdString(FFont->Name()), FFont->Size());
    Initial.setBold(FFont->Style().Contains(fsBold));
    Initial.setItalic(FFont->Style().Contains(fsItalic));
    Initial.setUnderline(FFont->Style().Contains(fsUnderline));
    Initial.setStrikeOut(FFont->Style().Contains(fsStrikeOut));
    bool Accepted = false;
    QFont F;
    {
      // The inner block ends the guard as soon as the dialog has closed, before the result is
      // applied.
      TOtherWindowsDisabled Others;
      F = QFontDialog::getFont(&Accepted, Initial);
    }
    if (Accepted) {
      FFont->SetName(F.family().toStdString());
      // Qt reports -1 for a font whose size was set in pixels; the previous size is kept then.
      if (F.pointSize() > 0) FFont->SetSize(F.pointSize());
      TFontStyles S;
      if (F.bold()) S.Include(fsBold);
      if (F.italic()) S.Include(fsItalic);
      if (F.underline()) S.Include(fsUnderline);
      if (F.strikeOut()) S.Include(fsStrikeOut);
      FFont->SetStyle(S);
      Ok = true;
    }
  }
  // The limits apply to answered and shown dialogs alike, and a limit of 0 is off. With limits 8
  // and 24 a chosen 30 becomes 24. The upper limit is applied last, so it wins if the two
  // contradict each other.
  if (Ok && FOptions.Contains(fdLimitSize)) {
    if (FMinFontSize > 0 && FFont->Size() < FMinFontSize) FFont->SetSize(FMinFontSize);
    if (FMaxFontSize > 0 && FFont->Size() > FMaxFontSize) FFont->SetSize(FMaxFontSize);
  }
  RecordShownDialog({"FontDialog", "Font", Ok ? FFont->Name() : "", Ok ? IDOK : IDCANCEL});
  DoClose();
  return Ok;
}

void TFontDialog::Publish(TPublisher<TFontDialog>& P) {
  P.Property("Device", &TFontDialog::Device, &TFontDialog::SetDevice).Default(fdScreen);
  P.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont);
  P.Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
  P.Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
  P.Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects});
  P.Property("OnApply", &TFontDialog::OnApply, &TFontDialog::SetOnApply);
}

// --- TPrintDialog ---------------------------------------------------------------------

TPrintDialog::TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

// --- TOpenPictureDialog -------------------------------------------------------------------

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
  SetFilter(GraphicFilter(TGraphic::StaticClass()));
  // The option is added to those already set. It makes RunNative ask Qt for an existing file and
  // AcceptNames refuse a name that has no file.
  SetOptions(Options() + TOpenOptions{ofFileMustExist});
}

// --- Print and printer set-up dialogs -----------------------------------------------------

namespace {

// The link is created on first use, so it can be set during start-up whatever the order in which
// other static objects are built. Until it is set, Read and Write are empty and callers have to
// test them.
TPrinterDialogLink& PrinterLink() {
  static TPrinterDialogLink Link;
  return Link;
}

struct TPaperChoice {
  const char* Name;
  // Width and height of the upright sheet in millimetres; orientation is kept apart from them.
  Double W, H;
};
// The order here is the order in the paper list, and RunPrinterDialog uses the list's index to
// look sizes up again. New sizes can be added freely, as the custom entry is placed after the last
// one.
constexpr TPaperChoice Papers[] = {{"A4 (210 x 297 mm)", 210, 297},      {"A3 (297 x 420 mm)", 297, 420},
                                   {"A5 (148 x 210 mm)", 148, 210},      {"Letter (8.5 x 11 in)", 215.9, 279.4},
                                   {"Legal (8.5 x 14 in)", 215.9, 355.6}};

// The page range part of the print dialog; null for the set-up dialog.
struct TPageRangeChoice {
  bool Ranged = false;
  // These limits stand when the print dialog sets neither MinPage nor MaxPage.
  Integer From = 1, To = 1, Min = 1, Max = 9999;
};

// The printer's own dialog: printer (with a file name for the printer that
// writes files), paper, orientation, copies and, when asked, the pages.
bool RunPrinterDialog(const std::string& Title, TPrinterDialogSettings& S, TPageRangeChoice* Range) {
  // The widgets made below end up owned by Dlg through its layout and are freed with it. The
  // handlers capture locals by reference, which works because they run only while Dlg.exec() does.
  // S and Range are written only after OK, so a cancel changes neither.
  QDialog Dlg;
  Dlg.setWindowTitle(QString::fromStdString(Title));
  auto* Form = new QFormLayout(&Dlg);
  auto* Printers = new QComboBox;
  for (const std::string& P : S.Printers) Printers->addItem(QString::fromStdString(P));
  Printers->setCurrentIndex(S.PrinterIndex);
  Form->addRow(QStringLiteral("&Name:"), Printers);
  auto* FileRow = new QWidget;
  auto* FileLayout = new QHBoxLayout(FileRow);
  FileLayout->setContentsMargins(0, 0, 0, 0);
  auto* File = new QLineEdit(QString::fromStdString(S.FileName));
  auto* Browse = new QPushButton(QStringLiteral("&Browse..."));
  FileLayout->addWidget(File);
  FileLayout->addWidget(Browse);
  Form->addRow(QStringLiteral("&File:"), FileRow);
  // The file row can be used only while the printer that writes files is selected. Disabling the
  // row's widget disables the field and the button in it.
  auto UpdateFile = [&] { FileRow->setEnabled(Printers->currentIndex() == S.FilePrinterIndex); };
  // The printer was selected before the signal is connected, so the first state has to be set by
  // hand.
  UpdateFile();
  QObject::connect(Printers, &QComboBox::currentIndexChanged, &Dlg, [&](int) { UpdateFile(); });
  QObject::connect(Browse, &QPushButton::clicked, &Dlg, [&] {
    // Asked about at OK, as a name typed into the row is.
    const QString Name = QFileDialog::getSaveFileName(&Dlg, QStringLiteral("Print to file"), File->text(),
                                                      QStringLiteral("PDF files (*.pdf)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!Name.isEmpty()) File->setText(Name);
  });
  auto* Paper = new QComboBox;
  Integer PaperIndex = -1;
  for (const TPaperChoice& P : Papers) {
    Paper->addItem(QString::fromUtf8(P.Name));
    // Half a millimetre of tolerance absorbs rounded sizes: 216 x 279 is taken as Letter, which is
    // 215.9 x 279.4. Both sides must match.
    if (std::abs(P.W - S.PaperWidthMM) < 0.5 && std::abs(P.H - S.PaperHeightMM) < 0.5)
      PaperIndex = Paper->count() - 1;
  }
  // A size not in the table gets an entry of its own at the end, so that pressing OK does not
  // quietly change the paper.
  if (PaperIndex < 0) {
    Paper->addItem(QStringLiteral("Custom (%1 x %2 mm)").arg(S.PaperWidthMM).arg(S.PaperHeightMM));
    PaperIndex = Paper->count() - 1;
  }
  Paper->setCurrentIndex(PaperIndex);
  Form->addRow(QStringLiteral("Pa&per:"), Paper);
  auto* OrientationRow = new QWidget;
  auto* OrientationLayout = new QHBoxLayout(OrientationRow);
  OrientationLayout->setContentsMargins(0, 0, 0, 0);
  auto* Portrait = new QRadioButton(QStringLiteral("P&ortrait"));
  auto* Landscape = new QRadioButton(QStringLiteral("&Landscape"));
  (S.Landscape ? Landscape : Portrait)->setChecked(true);
  OrientationLayout->addWidget(Portrait);
  OrientationLayout->addWidget(Landscape);
  Form->addRow(QStringLiteral("Orientation:"), OrientationRow);
  auto* Copies = new QSpinBox;
  Copies->setRange(1, 999);
  // A count below 1 is shown as 1, and the range set above caps it at 999.
  Copies->setValue(std::max(1, S.Copies));
  Form->addRow(QStringLiteral("&Copies:"), Copies);
  // These stay null in the set-up dialog, so later code tests Pages or Range before using them.
  QRadioButton* Pages = nullptr;
  QSpinBox *From = nullptr, *To = nullptr;
  if (Range) {
    auto* RangeRow = new QWidget;
    auto* RangeLayout = new QHBoxLayout(RangeRow);
    RangeLayout->setContentsMargins(0, 0, 0, 0);
    auto* All = new QRadioButton(QStringLiteral("&All"));
    Pages = new QRadioButton(QStringLiteral("Pa&ges"));
    From = new QSpinBox;
    To = new QSpinBox;
    // The range must be set before the values: a new spin box goes up to 99 and would turn page
    // 150 into 99. The upper end is raised to the lower one if the limits are reversed.
    for (QSpinBox* B : {From, To}) B->setRange(Range->Min, std::max(Range->Min, Range->Max));
    From->setValue(Range->From);
    To->setValue(Range->To);
    (Range->Ranged ? Pages : All)->setChecked(true);
    for (QWidget* W : std::initializer_list<QWidget*>{All, Pages, From, new QLabel(QStringLiteral("to")), To})
      RangeLayout->addWidget(W);
    Form->addRow(QStringLiteral("Print range:"), RangeRow);
  }
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Returning without accept() leaves the dialog open with everything the user entered, so a
  // reversed range or a declined file can be corrected.
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dlg, [&] {
    if (Pages && Pages->isChecked() && From->value() > To->value()) {
      QMessageBox::warning(&Dlg, QStringLiteral("Print"), QStringLiteral("The first page comes after the last."));
      return;
    }
    if (!PrintFileConfirmed(Printers->currentIndex() == S.FilePrinterIndex, File->text().toStdString(), Title))
      return;
    Dlg.accept();
  });
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dlg, &QDialog::reject);
  Form->addRow(Buttons);
  if (TOtherWindowsDisabled Others; Dlg.exec() != QDialog::Accepted) return false;
  S.PrinterIndex = Printers->currentIndex();
  S.FileName = File->text().toStdString();
  S.Landscape = Landscape->isChecked();
  // An index past the table is the custom entry; S then keeps the size it came with.
  if (Paper->currentIndex() < static_cast<int>(std::size(Papers))) {
    S.PaperWidthMM = Papers[Paper->currentIndex()].W;
    S.PaperHeightMM = Papers[Paper->currentIndex()].H;
  }
  S.Copies = Copies->value();
  if (Range) {
    Range->Ranged = Pages->isChecked();
    Range->From = From->value();
    Range->To = To->value();
  }
  return true;
}

// Reads the printer, runs its dialog, writes the choice back.
bool RunLinkedPrinterDialog(const std::string& Title, Integer& Copies, TPageRangeChoice* Range) {
  TPrinterDialogSettings S;
  S.Copies = Copies;
  // The link fills in the printers and their current settings. Without one the dialog still runs
  // on the defaults of S, and its choice goes nowhere but Copies and Range.
  if (PrinterLink().Read) PrinterLink().Read(S);
  // A cancel returns before Write, so the printer and the caller's Copies stay as they were.
  if (!RunPrinterDialog(Title, S, Range)) return false;
  if (PrinterLink().Write) PrinterLink().Write(S);
  Copies = S.Copies;
  return true;
}

// An answered dialog's OK, as RunPrinterDialog's: the printer's file is
// asked about.
bool LinkedPrintFileConfirmed(const std::string& Title) {
  // Without a link no printer file is known, so there is nothing to ask and the OK stands.
  if (!PrinterLink().Read) return true;
  TPrinterDialogSettings S;
  // The settings are read now, after the answer's action has run, so a printer or file the action
  // selected is the one asked about.
  PrinterLink().Read(S);
  return PrintFileConfirmed(S.PrinterIndex == S.FilePrinterIndex, S.FileName, Title);
}

}  // namespace

void SetPrinterDialogLink(TPrinterDialogLink Link) { PrinterLink() = std::move(Link); }

// Queued answers are checked here and a refused one leads to the next round. The real dialog does
// its own checks before it closes, so that branch leaves the loop whatever the outcome.
bool TPrintDialog::Execute() {
  DoShow();
  bool Ok = false;
  for (;;) {
    TDialogAnswer Answer;
    if (!TakeAnswerFor(this, Answer)) {
      if (DialogsUnattended()) break;  // no one to answer: cancelled
      TPageRangeChoice Range;
      Range.Ranged = FPrintRange == prPageNums;
      // Unset pages are 0 and are raised to a usable range: 0 and 0 give 1 to 1, and 5 and 2 give
      // 5 to 5.
      Range.From = std::max(1, FFromPage);
      Range.To = std::max(Range.From, FToPage);
      // Both limits at 0 mean no limits, and the defaults of TPageRangeChoice remain. If either is
      // set, both are used.
      if (FMinPage || FMaxPage) {
        Range.Min = FMinPage;
        Range.Max = FMaxPage;
      }
      if (!RunLinkedPrinterDialog("Print", FCopies, &Range)) break;
      FPrintRange = Range.Ranged ? prPageNums : prAllPages;
      FFromPage = Range.From;
      FToPage = Range.To;
      Ok = true;
      break;
    }
    if (Answer.Result != IDOK) break;
    if (!Answer.Text.empty()) {
      // "2-5" gives two parts and selects pages 2 to 5. "7" gives one part and "-3" an empty first
      // part; both raise the error below. An answer without text keeps the range the dialog
      // already has.
      const auto Parts = SplitAt(Answer.Text, '-');
      Integer From = 0, To = 0;
      if (Parts.size() != 2 || !TryStrToInt(Trim(Parts[0]), From) || !TryStrToInt(Trim(Parts[1]), To))
        throw EConvertError("Print dialog answer: \"" + Answer.Text + "\" is not a page range From-To");
      FFromPage = From;
      FToPage = To;
      FPrintRange = prPageNums;
    }
    // Checked only when a page range is to be printed. With limits 1 and 10, "8-12" is refused
    // because 12 is above 10. The refused pages stay in the fields, so a following OK without text
    // is checked against them again.
    if (FPrintRange == prPageNums &&
        (FFromPage > FToPage || ((FMinPage || FMaxPage) && (FFromPage < FMinPage || FToPage > FMaxPage)))) {
      // As the dialog does: refuse the range and stay open.
      AppMessageBox("This value is not within the page range.\nEnter a number between " + IntToStr(FMinPage) +
                        " and " + IntToStr(FMaxPage) + ".",
                    "Print", MB_OK | MB_ICONWARNING);
      continue;
    }
    if (!LinkedPrintFileConfirmed("Print")) continue;  // "No": the dialog stays open
    Ok = true;
    break;
  }
  // Pages are recorded only for an accepted page range; printing everything leaves the text empty.
  RecordShownDialog({"PrintDialog", "Print",
                     Ok && FPrintRange == prPageNums ? IntToStr(FFromPage) + "-" + IntToStr(FToPage) : "",
                     Ok ? IDOK : IDCANCEL});
  DoClose();
  return Ok;
}

void TPrintDialog::Publish(TPublisher<TPrintDialog>& P) {
  P.Property("Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate).Default(false);
  P.Property("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(1);
  P.Property("FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0);
  P.Property("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0);
  P.Property("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0);
  P.Property("Options", &TPrintDialog::Options, &TPrintDialog::SetOptions).Default(TPrintDialogOptions{});
  P.Property("PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages);
  P.Property("PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile).Default(false);
  P.Property("ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0);
}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

bool TPrinterSetupDialog::Execute() {
  DoShow();
  bool Ok = false;
  for (;;) {
    TDialogAnswer Answer;
    if (!TakeAnswerFor(this, Answer)) {
      Integer Copies = 1;
      // The null range leaves the page row out of the dialog. Copies is only a starting value
      // here; a count the user picks can reach the printer through the link's Write, and this
      // local is then dropped.
      Ok = !DialogsUnattended() && RunLinkedPrinterDialog("Print Setup", Copies, nullptr);
      break;
    }
    if (Answer.Result != IDOK) break;
    // A declined file does not end the run: the loop goes on to the next answer, or to the real
    // dialog.
    if (LinkedPrintFileConfirmed("Print Setup")) {
      Ok = true;
      break;
    }
  }
  RecordShownDialog({"PrinterSetupDialog", "Print Setup", "", Ok ? IDOK : IDCANCEL});
  DoClose();
  return Ok;
}

// --- Message dialogs --------------------------------------------------------------------

namespace {
// The texts are resource strings, loaded at each call so that a translation
// set meanwhile shows.
struct TBtnInfo {
  TMsgDlgBtn Btn;
  const TResStringRec* Caption;
  // What the message box returns for this button. Help has 0, and the loops in MessageDlgPos skip
  // such a button, so it is neither shown, recorded nor made the default.
  Integer Result;
};
// The order of this table is the order in which the buttons are added, and it decides which one
// counts as the first.
const TBtnInfo BtnInfos[] = {
    {mbYes, &SMsgDlgYes, mrYes},          {mbNo, &SMsgDlgNo, mrNo},
    {mbOK, &SMsgDlgOK, mrOk},             {mbCancel, &SMsgDlgCancel, mrCancel},
    {mbAbort, &SMsgDlgAbort, mrAbort},    {mbRetry, &SMsgDlgRetry, mrRetry},
    {mbIgnore, &SMsgDlgIgnore, mrIgnore}, {mbAll, &SMsgDlgAll, mrAll},
    {mbNoToAll, &SMsgDlgNoToAll, mrNoToAll}, {mbYesToAll, &SMsgDlgYesToAll, mrYesToAll},
    {mbHelp, &SMsgDlgHelp, 0},
};

// Null means the type has no title of its own, as with mtCustom; MessageDlgPos then uses the
// application's title.
const TResStringRec* DlgCaption(TMsgDlgType T) {
  switch (T) {
    case mtWarning: return &SMsgDlgWarning;
    case mtError: return &SMsgDlgError;
    case mtInformation: return &SMsgDlgInformation;
    case mtConfirmation: return &SMsgDlgConfirm;
    default: return nullptr;
  }
}
}  // namespace

Integer MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                      Integer X, Integer Y) {
  (void)HelpCtx;
  const TResStringRec* C = DlgCaption(DlgType);
  const std::string Caption = C ? LoadResString(*C) : ApplicationTitle();
  // A box without buttons could not be answered, so an empty set becomes a single OK.
  if (Buttons.Empty()) Buttons = {mbOK};
  // Enter presses OK or Yes when there is one, else the first button.
  Integer Default = 0;
  // "First" follows the table, not the caller: Abort, Retry and Ignore together give Abort. The
  // lines after this let OK override it, and Yes if there is no OK.
  for (const TBtnInfo& B : BtnInfos)
    if (Buttons.Contains(B.Btn) && B.Result && !Default) Default = B.Result;
  if (Buttons.Contains(mbOK)) Default = mrOk;
  else if (Buttons.Contains(mbYes)) Default = mrYes;
  // This is what an unattended run returns, so such a box acts as if Enter had been pressed.
  Integer Result = Default;
  // Collected before the box is built because the record needs the captions even if the box is
  // never shown.
  std::vector<std::string> ButtonTexts;
  for (const TBtnInfo& B : BtnInfos)
    if (Buttons.Contains(B.Btn) && B.Result) ButtonTexts.push_back(LoadResString(*B.Caption));
  TDialogAnswer Answer;
  if (TakeAnswerFor(nullptr, Answer)) {
    // The queued result is returned as it is, without checking that the box has such a button.
    Result = Answer.Result;
  } else if (!DialogsUnattended()) {
    QMessageBox Box;
    Box.setWindowTitle(QString::fromStdString(Caption));
    Box.setText(QString::fromStdString(Msg));
    switch (DlgType) {
      case mtWarning: Box.setIcon(QMessageBox::Warning); break;
      case mtError: Box.setIcon(QMessageBox::Critical); break;
      case mtInformation: Box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: Box.setIcon(QMessageBox::Question); break;
      default: break;
    }
    std::map<QAbstractButton*, Integer> Ids;
    // Counts through ButtonTexts in step with this loop. Both loops must skip the same buttons, or
    // captions would land on the wrong ones.
    size_t Shown = 0;
    for (const TBtnInfo& B : BtnInfos) {
      if (!Buttons.Contains(B.Btn) || !B.Result) continue;
      const std::string& Text = ButtonTexts[Shown++];
      QPushButton* Btn = Box.addButton(QString::fromStdString(Text), QMessageBox::ActionRole);
      Ids[Btn] = B.Result;
      if (B.Result == Default) Box.setDefaultButton(Btn);
      // Cancel comes after No in the table and the last call wins, so Escape means Cancel if both
      // are there and No if only that is.
      if (B.Result == mrCancel || B.Result == mrNo) Box.setEscapeButton(Btn);
    }
    // A negative X or Y leaves the placing to Qt; MessageDlg passes -1 for both.
    if (X >= 0 && Y >= 0) Box.move(X, Y);
    {
      // The program's windows wait while the box is up.
      TOtherWindowsDisabled Others;
      Box.exec();
    }
    auto It = Ids.find(Box.clickedButton());
    // A box closed without one of its buttons counts as Cancel, even if it shows no Cancel button.
    Result = It == Ids.end() ? mrCancel : It->second;
  }
  RecordShownDialog({"MessageDlg", Caption, Msg, Result, ButtonTexts});
  return Result;
}

Integer MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

// The custom type gives the box no icon and the application's title as its caption.
void ShowMessage(const std::string& Msg) { MessageDlgPos(Msg, mtCustom, {mbOK}, 0, -1, -1); }

// An empty note shows nothing, so callers can pass the outcome of a save directly. Full stops are
// added here, so both texts should come without one.
void TellSaveNote(const std::string& Saved, const std::string& Note) {
  if (!Note.empty()) MessageDlg(Saved + ".\n" + Note + ".", mtWarning, {mbOK}, 0);
}

void ShowMessagePos(const std::string& Msg, Integer X, Integer Y) { MessageDlgPos(Msg, mtCustom, {mbOK}, 0, X, Y); }

// The window handle is ignored; the box goes through Application like the file prompts.
Integer MessageBox(HWND, const std::string& Text, const std::string& Caption, Cardinal Flags) {
  return AppMessageBox(Text, Caption, Flags);
}

// Value is the suggestion on entry and is changed only on OK; after a cancel the caller still has
// its own text.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value) {
  bool Ok = false;
  std::string Typed = Value;
  TDialogAnswer Answer;
  if (TakeAnswerFor(nullptr, Answer)) {
    Ok = Answer.Result == IDOK;
    // The answer's text is taken even when empty, so an OK without text clears the value, where
    // the file and colour dialogs would keep theirs.
    if (Ok) Typed = Answer.Text;
  } else if (!DialogsUnattended()) {
    bool Accepted = false;
    QString T;
    {
      TOtherWindowsDisabled Others;
      T = QInputDialog::getText(nullptr, QString::fromStdString(ACaption), QString::fromStdString(APrompt),
                                QLineEdit::Normal, QString::fromStdString(Value), &Accepted);
    }
    if (Accepted) {
      Ok = true;
      Typed = T.toStdString();
    }
  }
  RecordShownDialog({"InputQuery", ACaption, APrompt, Ok ? IDOK : IDCANCEL});
  if (Ok) Value = Typed;
  return Ok;
}

// Whether the user cancelled cannot be told from the result, which is then ADefault; InputQuery is
// the one to use where that matters.
std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& ADefault) {
  std::string Value = ADefault;
  InputQuery(ACaption, APrompt, Value);
  return Value;
}

void Beep() { MessageBeep(0); }
