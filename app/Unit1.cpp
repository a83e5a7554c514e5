#include "app/Unit1.h"

#include "app/FileMO.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "survey/InstrumentReaders.h"
#include "app/expdata.h"
#include "survey/Resistivity.h"
#include "survey/Supermath2d.h"
#include "survey/SurveyReader.h"
#include "survey/SurveyWriter.h"
#include "views/plangraphs/Graph112.h"
#include "views/map/PseudoSection2d.h"
#include "views/map/VertexGrid.h"
#include "views/lineeditor/schem.h"
#include "ui/uisplit.h"
#include "ui/uitctls.h"
#include "chart/engine/panel/PlotEnginePanel.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Workers.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

constexpr Integer ModeGraphs = 0, ModeContour = 1, ModePoints = 2;
// A picture larger than this on a side would take gigabytes.
constexpr Integer MaxPictureSide = 20000;

const char* const ChartTitles[3] = {"Field data", "Apparent resistivity data", "Apparent Conductivity data"};
const char* const ValueCaptions[3] = {"<font name=arial>U<font name=arial size=-3>obs",
                                      "<font name=symbol>r<font name=arial size=-3>a",
                                      "<font name=symbol>s<font name=arial size=-3>a"};

bool HasPosition(const TSurveyRecordView& R) {
  const Double E = R[Slot::East], N = R[Slot::North];
  return E != NoDataValue && N != NoDataValue && std::isfinite(E) && std::isfinite(N);
}

std::string ForceExtension(const std::string& FileName, const std::string& Ext) {
  return ChangeFileExt(FileName, Ext);
}

Double PositiveNumber(const std::string& Text, const char* What) {
  const Double V = TextToNumber(Text);
  if (V == NoDataValue || !(V > 0) || !std::isfinite(V))
    throw EConvertError(std::string("The picture's ") + What + " \"" + Text + "\" is not a positive number");
  return V;
}

}  // namespace

// What the survey reader asks of the window: progress in status-bar panel 1,
// message pumping, the quantity controls, and the survey-line editor. The
// quantity controls change only when the file was read: a failed open leaves
// the window as it was.
class TForm1::TReaderHost : public TSurveyReaderHost {
public:
  explicit TReaderHost(TForm1& Form) : FForm(Form) {}

  bool QuantityVisible = true;

  void ShowProgress(const std::string& Text) override { FForm.SetStatusText(1, Text); }
  void ShowProgressFraction(Int64 Done, Int64 Total) override { FForm.ShowOpenProgress(Done, Total); }
  // The reader asks every few hundred records; the window is given its turn
  // some 30 times a second, which keeps it responsive without handing it a
  // large file's every step. Escape pressed meanwhile ends the open.
  void ProcessMessages() override {
    const auto Now = std::chrono::steady_clock::now();
    if (FPumped && Now - FLastPump < std::chrono::milliseconds(30)) return;
    FPumped = true;
    FLastPump = Now;
    Application->ProcessMessages();
    if (FForm.FOpenCancelled) throw EAbort("The open was cancelled");
  }
  void SetQuantityControlsVisible(bool Visible) override { QuantityVisible = Visible; }

  bool EditSurveyLines(std::vector<TLineEditorPoint>& Points,
                       std::vector<TLineEditorLine>& Lines) override {
    if (!Formsurv) Formsurv = CreateForm<TFormsurv>(Application);
    return Formsurv->EditSurveyLines(Points, Lines);
  }

private:
  TForm1& FForm;
  bool FPumped = false;
  std::chrono::steady_clock::time_point FLastPump;
};

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {}

setting* TForm1::PlanGraphs() const { return Chart1->FPlanGraphs.get(); }

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Publish(TPublisher<TForm1>& P) {
  P.Field("ToolBar1", &TForm1::ToolBar1);
  P.Field("SpeedButton1", &TForm1::SpeedButton1);
  P.Field("SpeedButton2", &TForm1::SpeedButton2);
  P.Field("ToolButton1", &TForm1::ToolButton1);
  P.Field("SpeedButton3", &TForm1::SpeedButton3);
  P.Field("SpeedButton5", &TForm1::SpeedButton5);
  P.Field("uiToolbarButton1", &TForm1::uiToolbarButton1);
  P.Field("ToolButton2", &TForm1::ToolButton2);
  P.Field("SpeedButton4", &TForm1::SpeedButton4);
  P.Field("SpeedButton6", &TForm1::SpeedButton6);
  P.Field("ToolButton3", &TForm1::ToolButton3);
  P.Field("SpeedButton9", &TForm1::SpeedButton9);
  P.Field("SpeedButton7", &TForm1::SpeedButton7);
  P.Field("SpeedButton8", &TForm1::SpeedButton8);
  P.Field("uiSMultiSplit1", &TForm1::uiSMultiSplit1);
  P.Field("uiScrollingSplitPane1", &TForm1::uiScrollingSplitPane1);
  P.Field("uiScrollingSplitPane2", &TForm1::uiScrollingSplitPane2);
  P.Field("uiScrollingSplitPane3", &TForm1::uiScrollingSplitPane3);
  P.Field("uiScrollingSplitPane4", &TForm1::uiScrollingSplitPane4);
  P.Field("Chart1", &TForm1::Chart1);
  P.Field("StatusBar1", &TForm1::StatusBar1);
  P.Field("MainMenu1", &TForm1::MainMenu1);
  P.Field("File1", &TForm1::File1);
  P.Field("Opendata1", &TForm1::Opendata1);
  P.Field("Exporttextexcel1", &TForm1::Exporttextexcel1);
  P.Field("Savedata1", &TForm1::Savedata1);
  P.Field("Lastopened1", &TForm1::Lastopened1);
  P.Field("N1", &TForm1::N1);
  P.Field("Exit1", &TForm1::Exit1);
  P.Field("Options1", &TForm1::Options1);
  P.Field("Settings1", &TForm1::Settings1);
  P.Field("Equalscale1", &TForm1::Equalscale1);
  P.Field("N2", &TForm1::N2);
  P.Field("Graphics1", &TForm1::Graphics1);
  P.Field("Contourmap1", &TForm1::Contourmap1);
  P.Field("Pointsmap1", &TForm1::Pointsmap1);
  P.Field("N3", &TForm1::N3);
  P.Field("Valtage1", &TForm1::Valtage1);
  P.Field("Apparentresistivity1", &TForm1::Apparentresistivity1);
  P.Field("Apparentconductivity1", &TForm1::Apparentconductivity1);
  P.Field("OpenDialog1", &TForm1::OpenDialog1);
  P.Field("SaveDialog1", &TForm1::SaveDialog1);
  P.Field("FileMenuOpens1", &TForm1::FileMenuOpens1);
  P.Method("FormCreate", &TForm1::FormCreate);
  P.Method("SpeedButton1Click", &TForm1::SpeedButton1Click);
  P.Method("SpeedButton2Click", &TForm1::SpeedButton2Click);
  P.Method("SpeedButton3Click", &TForm1::SpeedButton3Click);
  P.Method("SpeedButton5Click", &TForm1::SpeedButton5Click);
  P.Method("uiToolbarButton1Click", &TForm1::uiToolbarButton1Click);
  P.Method("SpeedButton9Click", &TForm1::SpeedButton9Click);
  P.Method("SpeedButton7Click", &TForm1::SpeedButton7Click);
  P.Method("SpeedButton8Click", &TForm1::SpeedButton8Click);
  P.Method("Exit1Click", &TForm1::Exit1Click);
  P.Method("SpeedButton6Click", &TForm1::SpeedButton6Click);
  P.Method("SpeedButton4Click", &TForm1::SpeedButton4Click);
  P.Method("Settings1Click", &TForm1::Settings1Click);
  P.Method("Exporttextexcel1Click", &TForm1::Exporttextexcel1Click);
  P.Method("Options1Click", &TForm1::Options1Click);
  P.Method("FileMenuOpens1Action", &TForm1::FileMenuOpens1Action);
}

// ---- Start-up ---------------------------------------------------------------------

void TForm1::FormCreate(TObject*) {
  // The tool-bar pictures are resources of the ui library, not stored in the form.
  const std::pair<TuiToolbarButton*, const char*> Glyphs[] = {
      {SpeedButton1, "GLYPH_OPENDATA"},     {SpeedButton2, "GLYPH_SAVEDATA"},
      {SpeedButton3, "GLYPH_GRAPHICS"},     {SpeedButton5, "GLYPH_CONTOURMAP"},
      {uiToolbarButton1, "GLYPH_POINTSMAP"}, {SpeedButton4, "GLYPH_SETTINGS"},
      {SpeedButton6, "GLYPH_EQUALSCALE"}};
  for (const auto& [Button, Name] : Glyphs) {
    TResourceStream Stream(HInstance, Name, RT_BITMAP);
    TBitmap Picture;
    Picture.LoadFromStream(&Stream);
    Button->SetGlyph(&Picture);
  }

  // What the map has to say (cursor position, why it shows nothing) goes
  // to the first panel of the status bar.
  Chart1->FOnStatusText = [this](TObject*) { SetStatusText(0, Chart1->FStatusText); };
  Chart1->FStatusTextFits = [this](const std::string& Text) { return StatusTextFits(Text); };
  // The chart's own point series: small marks on Series1, the picture tool
  // on Series2; neither shows in the legend.
  Series1 = new TPointSeries(this);
  Series1->SetParentChart(Chart1);
  Series1->Pointer()->SetVisible(false);
  Series1->SetShowInLegend(false);
  Series1->Marks()->Font()->SetSize(7);
  Series1->Marks()->Font()->SetCharset(RUSSIAN_CHARSET);
  Series1->XValues()->SetOrder(loNone);
  Series1->YValues()->SetOrder(loNone);
  Series2 = new TPointSeries(this);
  Series2->SetParentChart(Chart1);
  Series2->Pointer()->SetVisible(false);
  Series2->SetShowInLegend(false);
  ChartTool1 = new TChartImageTool(this);
  ChartTool1->SetParentChart(Chart1);
  ChartTool1->SetSeries(Series2);
  ChartTool1->SetActive(false);
  // The electrode layout of a pressed station: receivers blue, sources red.
  const struct {
    TLineSeries** Series;
    TColor Colour;
    TSeriesPointerStyle Style;
  } Layout[] = {{&Series3, static_cast<TColor>(0xFF0000), psCircle},
                {&Series4, static_cast<TColor>(0x0000FF), psRectangle}};
  for (const auto& L : Layout) {
    auto* S = new TLineSeries(this);
    S->SetParentChart(Chart1);
    S->SetSeriesColor(L.Colour);
    S->SetColorEachPoint(L.Series == &Series3);
    S->Pointer()->SetVisible(true);
    S->Pointer()->SetStyle(L.Style);
    S->Pointer()->SetHorizSize(2);
    S->Pointer()->SetVertSize(2);
    S->SetShowInLegend(false);
    S->XValues()->SetOrder(loNone);
    S->YValues()->SetOrder(loNone);
    S->ExcludeFromHorizRange = true;
    S->ExcludeFromVertRange = true;
    *L.Series = S;
  }
  Chart1->FGridNodeSeries->XValues()->SetOrder(loNone);
  Chart1->FGridNodeSeries->YValues()->SetOrder(loNone);

  FillGaussTables(GaussNodes, GaussWeights);
  SpeedButton2->SetEnabled(true);
  Savedata1->SetEnabled(true);
  WheelScrollEnabled = false;
  Chart1->LimitZoom = true;


  // While a large file opens, the status bar shows how far it came, and
  // Escape (seen by the form before any control) cancels.
  SetKeyPreview(true);
  StatusBar1->SetShowHint(true);
  StatusBar1->SetOnDrawPanel([this](TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect) {
    if (Panel == Bar->Panels()->Items(0)) DrawStatusLines(Bar, Rect);
    else DrawProgressPanel(Bar, Panel, Rect);
  });
  // A message laid out for one width is laid out again for another.
  FStatusBarHeight = StatusBar1->Height();
  StatusBar1->SetOnResize([this](TObject*) {
    if (FStatusLaidOutWidth >= 0 && StatusBar1->ClientWidth() != FStatusLaidOutWidth)
      SetStatusText(0, Chart1 ? Chart1->FStatusText : StatusBar1->Panels()->Items(0)->Text());
  });

  // The chart shows once a file has been read.
  Chart1->SetVisible(false);
  MarkModeButtons();
  MarkQuantityButtons();
  Lastopened1->SetEnabled(!FileMenuOpens1->CreatedItems().empty());
  ShowStorageError();
}

void TForm1::ShowStorageError() {
  const std::string Error = FileMenuOpens1 ? FileMenuOpens1->TakeStorageError() : "";
  if (!Error.empty()) SetStatusText(0, Error);
}

void TForm1::SetStatusText(Integer Panel, const std::string& Text) {
  if (!StatusBar1) return;
  TStatusPanel* P = StatusBar1->Panels()->Items(Panel);
  if (Panel != 0) {
    P->SetText(Text);
    return;
  }
  // The map keeps the message: its note of left-out grid points follows it
  // at once, and again at each paint in the form that fits the bar then,
  // the message cut short where both do not fit.
  const std::string Shown = Chart1 ? Chart1->ShowStatus(Text) : Text;
  P->SetText(Shown);
  // A message cut short is read whole under the mouse.
  StatusBar1->SetHint(Shown == Text || Shown.rfind(Text + "; ", 0) == 0 ? std::string() : Text);
  std::vector<std::string> Lines = StatusLayout(Shown);
  // Too long even for the lines the bar may take: the hint has it whole.
  if (Lines.size() > static_cast<size_t>(MaxStatusLines)) {
    Lines.resize(static_cast<size_t>(MaxStatusLines));
    StatusBar1->SetHint(Text);
  }
  const Integer Width = Lines.size() > 1 ? MessagePanelRoom() : MessagePanelWidth(Shown);
  ShowStatusLines(std::move(Lines), std::clamp(Width, 200, MessagePanelRoom()));
}

void TForm1::ShowStatusLines(std::vector<std::string> Lines, Integer Width) {
  TStatusPanel* P = StatusBar1->Panels()->Items(0);
  const Integer Count = static_cast<Integer>(Lines.size());
  FStatusLaidOutWidth = StatusBar1->ClientWidth();
  const bool Changed = Lines != FStatusLines;
  FStatusLines = std::move(Lines);
  P->SetWidth(Width);
  P->SetStyle(Count > 1 ? psOwnerDraw : psText);
  TCanvas* C = StatusBar1->Canvas();
  C->Font()->Assign(StatusBar1->Font());
  // The panel's frame and margins take 6 pixels of the bar's height.
  const Integer Height = Count > 1 ? std::max(FStatusBarHeight, Count * C->TextHeight("Ag") + 6) : FStatusBarHeight;
  if (StatusBar1->Height() != Height) StatusBar1->SetHeight(Height);
  if (Changed) StatusBar1->Invalidate();
}

void TForm1::DrawStatusLines(TStatusBar* Bar, const TRect& Rect) {
  TCanvas* C = Bar->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Bar->Color());
  C->FillRect(Rect);
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Bar->Font());
  const Integer LineHeight = C->TextHeight("Ag");
  Integer Y = Rect.Top + 1;
  for (const std::string& Line : FStatusLines) {
    C->TextOut(Rect.Left + 2, Y, Line);
    Y += LineHeight;
  }
}

std::vector<std::string> TForm1::StatusLayout(const std::string& Text) const {
  if (!StatusBar1 || MessagePanelWidth(Text) <= MessagePanelRoom()) return {Text};
  const auto Fits = [this](const std::string& Line) { return MessagePanelWidth(Line) <= MessagePanelRoom(); };
  std::string Message = Text, Note;
  for (const char* Said : {TPseudoSection2d::GridPointsTooDense, TPseudoSection2d::GridPointsTooDenseShort}) {
    const std::string Tail = std::string("; ") + Said;
    if (Text.size() > Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0) {
      Message = Text.substr(0, Text.size() - Tail.size());
      Note = Said;
      break;
    }
  }
  std::vector<std::string> Lines;
  std::string Line;
  // A word wider than the room goes on in the next line, cut at a character's start.
  const auto PlaceWord = [&](std::string Word) {
    while (!Fits(Word)) {
      size_t Cut = 0;
      for (size_t I = 1; I < Word.size(); ++I)
        if ((static_cast<unsigned char>(Word[I]) & 0xC0) != 0x80) {
          if (!Fits(Word.substr(0, I))) break;
          Cut = I;
        }
      if (Cut == 0) break;
      Lines.push_back(Word.substr(0, Cut));
      Word.erase(0, Cut);
    }
    Line = std::move(Word);
  };
  size_t From = 0;
  while (From <= Message.size()) {
    const size_t Space = std::min(Message.find(' ', From), Message.size());
    std::string Word = Message.substr(From, Space - From);
    From = Space + 1;
    if (Word.empty()) continue;
    if (Line.empty()) PlaceWord(std::move(Word));
    else if (Fits(Line + " " + Word)) Line += " " + Word;
    else {
      Lines.push_back(std::move(Line));
      PlaceWord(std::move(Word));
    }
  }
  if (!Line.empty()) Lines.push_back(std::move(Line));
  if (!Note.empty()) Lines.push_back(Note);
  return Lines;
}

// The first panel is as wide as its message (200 pixels at least), so a
// message is read whole; the progress panel keeps the rest of the bar.
Integer TForm1::MessagePanelWidth(const std::string& Text) const {
  TCanvas* C = StatusBar1->Canvas();
  C->Font()->Assign(StatusBar1->Font());
  return C->TextWidth(Text) + 16;
}

Integer TForm1::MessagePanelRoom() const { return std::max(200, StatusBar1->ClientWidth() - 150); }

bool TForm1::StatusTextFits(const std::string& Text) const {
  if (!StatusBar1 || MessagePanelWidth(Text) <= MessagePanelRoom()) return true;
  const std::string Whole = TPseudoSection2d::GridPointsTooDense;
  if (Text.size() >= Whole.size() && Text.compare(Text.size() - Whole.size(), Whole.size(), Whole) == 0) return false;
  return StatusLayout(Text).size() <= static_cast<size_t>(MaxStatusLines);
}

void TForm1::SetQuantityControlsVisible(bool Visible) {
  for (TSpeedButton* B : {SpeedButton9, SpeedButton7, SpeedButton8})
    if (B) B->SetVisible(Visible);
  for (TMenuItem* M : {Valtage1, Apparentresistivity1, Apparentconductivity1, N3})
    if (M) M->SetVisible(Visible);
}

bool TForm1::QuantityControlsVisible() const { return SpeedButton9 && SpeedButton9->Visible(); }

void TForm1::MarkModeButtons() {
  SpeedButton3->SetFlat(DisplayMode == ModeGraphs);
  SpeedButton5->SetFlat(DisplayMode == ModeContour);
  uiToolbarButton1->SetFlat(DisplayMode == ModePoints);
}

void TForm1::MarkQuantityButtons() {
  SpeedButton9->SetFlat(DisplayQuantity == 0);
  SpeedButton7->SetFlat(DisplayQuantity == 1);
  SpeedButton8->SetFlat(DisplayQuantity == 2);
}

bool TForm1::RefuseWhileBusy() {
  if (!FBusy) return false;
  SetStatusText(0, "Busy reading a file: wait until it is done");
  return true;
}

// ---- Commands -----------------------------------------------------------------------

void TForm1::SpeedButton1Click(TObject*) {
  if (RefuseWhileBusy()) return;
  const bool Chosen = OpenDialog1->Execute();
  WheelScrollEnabled = false;
  if (!Chosen) return;
  OpenSurveyFile(OpenDialog1->FileName());
}

void TForm1::FileMenuOpens1Action(TObject* Sender) {
  if (RefuseWhileBusy()) return;
  // The name comes from the item's key: its caption has "&" doubled.
  const std::string Name = FileMenuOpens1->FileOfItem(Sender);
  if (Name.empty()) return;
  if (OpenSurveyFile(Name)) Chart1->ResizeImage(this);
}

bool TForm1::OpenSurveyFile(const std::string& FileName) { return OpenConvertedFile(FileName, FileName, {}); }

bool TForm1::OpenConvertedFile(const std::string& FileName, const std::string& Source, const std::string& Notes,
                               const std::vector<Integer>& RowOfLine) {
  if (RefuseWhileBusy()) return false;
  const std::array<Byte, 3> OldFlags = LogScaleFlags;
  LogScaleFlags = {1, 1, 1};
  try {
    LoadSurveyData(FileName);
  } catch (const EAbort&) {
    LogScaleFlags = OldFlags;  // the bar says the open was cancelled
    throw;
  } catch (...) {
    LogScaleFlags = OldFlags;
    // The survey shown stays, but not what the bar said of an earlier command.
    SetStatusText(0, ExtractFileName(Source) + " not opened");
    throw;
  }
  if (Source != FileName) {
    // A save over the table imported replaces it with a survey file.
    FReadFile = Source;
    FImported = true;
  }
  if (Source == FileName) {
    FileMenuOpens1->AddFile(FileName);
    Lastopened1->SetEnabled(!FileMenuOpens1->CreatedItems().empty());
    ShowStorageError();
  }
  SpeedButton8->SetCaption("s");
  Apparentconductivity1->SetCaption("Apparent conductivity");
  SetCaption("Brantel [" + ExtractFileName(Source) + "]");
  WheelScrollEnabled = false;
  // Nothing is dropped without a word.
  const std::string Said = Notes + (RowOfLine.empty() ? FReadNotes : NotesInTableRows(FReadNotes, RowOfLine));
  if (!Said.empty()) MessageDlg(Source + ":\n" + Said, mtWarning, {mbOK}, 0);
  return true;
}

void TForm1::Exporttextexcel1Click(TObject*) {
  if (RefuseWhileBusy()) return;
  std::unique_ptr<TOpenDialog> Dialog = std::make_unique<TOpenDialog>(this);
  Dialog->SetFilter("Export files|*.xls;*.xlsx;*.xlsm;*.ods;*.txt;*.dat;*.csv");
  const bool Chosen = Dialog->Execute();
  WheelScrollEnabled = false;
  if (!Chosen) return;
  const std::string Name = Dialog->FileName();
  Dialog.reset();
  if (!expdfrm) expdfrm = CreateForm<Texpdfrm>(Application);
  const std::string Ext = LowerCase(ExtractFileExt(Name));
  const bool Workbook = Ext == ".xls" || Ext == ".xlsx" || Ext == ".xlsm" || Ext == ".ods";
  // A table that cannot be read is said with its name; the survey shown stays.
  try {
    if (Workbook) expdfrm->LoadWorkbook(Name);
    else expdfrm->LoadTextTable(Name);
  } catch (const Exception& E) {
    SetStatusText(0, ExtractFileName(Name) + " not opened");
    MessageDlg(Name + ":\n" + E.Message(), mtError, {mbOK}, 0);
    return;
  }
  if (expdfrm->ShowModal() != mrOk) return;
  bool Written = false;
  try {
    Written = expdfrm->WriteDataFile();
  } catch (...) {
    SetStatusText(0, ExtractFileName(Name) + " not opened");
    throw;
  }
  if (!Written) {
    SetStatusText(0, ExtractFileName(Name) + " not opened");
    MessageDlg(Name + ":\n" + expdfrm->WriteNotes(), mtWarning, {mbOK}, 0);
    return;
  }
  OpenConvertedFile(Texpdfrm::DataFileName(), Name, expdfrm->WriteNotes(), expdfrm->WrittenRows());
}

void TForm1::Exit1Click(TObject*) { Close(); }

void TForm1::SpeedButton6Click(TObject*) { Chart1->ExecuteCommand(miEqualScale); }

void TForm1::SpeedButton4Click(TObject*) {
  if (RefuseWhileBusy()) return;
  if (SurveyRecords.empty()) {
    SetStatusText(0, "Open a survey file first: the settings belong to its view");
    return;
  }
  Chart1->ExecuteCommand(miSetup);
}

void TForm1::Settings1Click(TObject* Sender) { SpeedButton4Click(Sender); }

void TForm1::Options1Click(TObject*) {
  const std::pair<TMenuItem*, TControl*> Marks[] = {
      {Valtage1, SpeedButton9},    {Apparentresistivity1, SpeedButton7}, {Apparentconductivity1, SpeedButton8},
      {Graphics1, SpeedButton3},   {Contourmap1, SpeedButton5},          {Pointsmap1, uiToolbarButton1}};
  for (const auto& [Item, Button] : Marks) {
    bool Flat = false;
    if (auto* S = dynamic_cast<TSpeedButton*>(Button)) Flat = S->Flat();
    else if (auto* T = dynamic_cast<TuiToolbarButton*>(Button)) Flat = T->Flat();
    Item->SetChecked(Flat);
  }
}

void TForm1::SpeedButton3Click(TObject*) { SwitchMode(ModeGraphs); }
void TForm1::SpeedButton5Click(TObject*) { SwitchMode(ModeContour); }
void TForm1::uiToolbarButton1Click(TObject*) { SwitchMode(ModePoints); }
void TForm1::SpeedButton9Click(TObject*) { SwitchQuantity(0); }
void TForm1::SpeedButton7Click(TObject*) { SwitchQuantity(1); }
void TForm1::SpeedButton8Click(TObject*) { SwitchQuantity(2); }

void TForm1::SwitchMode(Integer Mode) {
  if (Mode < 0 || Mode > 2) throw ERangeError("display mode " + std::to_string(Mode) + " outside 0..2");
  if (RefuseWhileBusy() || SurveyRecords.empty() || Mode == DisplayMode) return;
  SaveViewState();
  DisplayMode = Mode;
  RestoreViewState();
  MarkModeButtons();
  ShowData();
}

void TForm1::SwitchQuantity(Integer Quantity) {
  if (Quantity < 0 || Quantity > 2)
    throw ERangeError("displayed quantity " + std::to_string(Quantity) + " outside 0..2");
  if (RefuseWhileBusy() || SurveyRecords.empty() || Quantity == DisplayQuantity) return;
  SaveViewState();
  DisplayQuantity = Quantity;
  RestoreViewState();
  MarkQuantityButtons();
  ShowData();
}

// ---- Reading ------------------------------------------------------------------------

void TForm1::LoadSurveyData(const std::string& FileName) {
  if (FBusy) throw EInvalidOperation("A survey file is being read: " + FileName + " waits until it is done");
  FBusy = true;
  FOpenCancelled = false;
  const std::string Progress = StatusBar1 ? StatusBar1->Panels()->Items(1)->Text() : std::string();
  TScopeGuard NotBusy([this] {
    FBusy = false;
    HideOpenProgress();
  });
  TReaderHost Host(*this);
  // A new table: the one shown stays whole until the file has been read.
  TSurveyRecords Records;
  TSurveyLoadResult Result;
  try {
    Result = LoadSurveyFile(FileName, Records, Host);
  } catch (const EAbort&) {
    // Escape: the survey shown stays, and so does what the bar said of it.
    SetStatusText(1, Progress);
    SetStatusText(0, "The open of " + FileName + " was cancelled");
    throw;
  }

  SurveyRecords.swap(Records);
  FixedReceivers = Result.FixedReceivers;
  FReadNotes = SurveyReadNotes(Result);
  SetQuantityControlsVisible(Host.QuantityVisible);
  // After a cancelled line editor the lines are empty as well: the renderer
  // must not keep lines that point into the previous file's table.
  PlanGraphs()->SetLines(std::move(Result.Lines.Points), std::move(Result.Lines.Names));
  FLineNumbers = std::move(Result.Lines.Numbers);
  FWriteOptions = Result.WriteOptions();
  FReadFile = FileName;
  FImported = false;
  FSaveLosses = SurveySaveLosses(Result, SurveyRecords);
  LogScaleFlags[0] = Result.LogScaleFlag0;
  ShowNewTable();
}

void TForm1::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && FBusy) {
    FOpenCancelled = true;
    Key = 0;
    return;
  }
  TForm::KeyDown(Key, Shift);
}

void TForm1::ShowOpenProgress(Int64 Done, Int64 Total) {
  if (!StatusBar1 || Total < ProgressBarRows) return;
  const Integer Permille = static_cast<Integer>(std::clamp<Int64>(Done * 1000 / std::max<Int64>(Total, 1), 0, 1000));
  TStatusPanel* P = StatusBar1->Panels()->Items(1);
  if (P->Style() == psOwnerDraw && Permille == FProgressPermille) return;
  FProgressPermille = Permille;
  P->SetStyle(psOwnerDraw);
  StatusBar1->Invalidate();
}

void TForm1::HideOpenProgress() {
  FProgressPermille = -1;
  if (!StatusBar1) return;
  TStatusPanel* P = StatusBar1->Panels()->Items(1);
  if (P->Style() == psText) return;
  P->SetStyle(psText);
  StatusBar1->Invalidate();
}

void TForm1::DrawProgressPanel(TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect) {
  TCanvas* C = Bar->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Bar->Color());
  C->FillRect(Rect);
  // A bar of 160 pixels (less in a narrow panel), the text after it.
  const Integer Width = std::min<Integer>(160, std::max<Integer>(0, Rect.Right - Rect.Left - 4));
  const TRect Frame{Rect.Left + 2, Rect.Top + 2, Rect.Left + 2 + Width, Rect.Bottom - 2};
  C->Brush()->SetColor(clWindow);
  C->FillRect(Frame);
  const Integer Filled = static_cast<Integer>(static_cast<Int64>(Frame.Right - Frame.Left - 2) *
                                              std::max<Integer>(FProgressPermille, 0) / 1000);
  C->Brush()->SetColor(clHighlight);
  C->FillRect(TRect{Frame.Left + 1, Frame.Top + 1, Frame.Left + 1 + Filled, Frame.Bottom - 1});
  C->Brush()->SetColor(clBtnShadow);
  C->FrameRect(Frame);
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Bar->Font());
  const Integer TextY = Rect.Top + std::max<Integer>(0, (Rect.Bottom - Rect.Top - C->TextHeight("0")) / 2);
  // A map being built cannot be cancelled; a file being read can.
  C->TextOut(Frame.Right + 6, TextY, Panel->Text() + (FBusy ? "  (Esc cancels)" : ""));
}

void TForm1::ShowNewTable() {
  ClearStationLayout();
  // The legend lists the new survey's lines from the first: a legend
  // scrolled past the new line count would list none.
  Chart1->Legend()->SetFirstValue(0);
  // What the status bar said belongs to the survey shown before.
  SetStatusText(0, "");
  // A new file starts at the measured value in plan graphs, with no saved
  // views; a survey without lines (the line editor closed without any) on
  // the contour map, the view that shows its records.
  DisplayQuantity = 0;
  ClearSavedViewSettings();
  DisplayMode = PlanGraphs()->LineCount() > 0 ? ModeGraphs : ModeContour;
  // A zoom of the survey before is undone: its saved axes would otherwise be
  // what an undo of the new survey's first zoom returns to. The new survey's
  // full view, set next, is the first one its zooms save.
  Chart1->UndoZoomDone();
  RestoreViewState();
  MarkModeButtons();
  MarkQuantityButtons();
  Chart1->SetVisible(true);
  FBusy = false;
  ShowData();
}

void TForm1::LoadInstrumentData(const std::string& FileName) {
  if (FBusy) throw EInvalidOperation("A survey file is being read: " + FileName + " waits until it is done");
  FBusy = true;
  TScopeGuard NotBusy([this] { FBusy = false; });
  TReaderHost Host(*this);
  TSurveyRecords Records;
  const TInstrumentLoadResult Result = LoadInstrumentFile(FileName, Records, Host);
  TakeForeignTable(Records, false);
  if (Result.FailedCount > 0)
    FReadNotes = std::to_string(Result.FailedCount) + " record(s) whose resistivity could not be found";
}

void TForm1::LoadChannelData(const std::string& FileName) {
  if (FBusy) throw EInvalidOperation("A survey file is being read: " + FileName + " waits until it is done");
  FBusy = true;
  TScopeGuard NotBusy([this] { FBusy = false; });
  if (!Form3) Form3 = CreateForm<TForm3>(Application);
  TSurveyRecords Records;
  const TChannelLoadResult Result =
      LoadChannelFile(FileName, Records, [](const arofstrM& Items) { return Form3->Choose(Items); });
  if (Result.Cancelled) return;
  TakeForeignTable(Records, true);
}

void TForm1::TakeForeignTable(TSurveyRecords& Records, bool Polarizability) {
  SurveyRecords.swap(Records);
  FixedReceivers = false;
  FReadNotes.clear();
  SetQuantityControlsVisible(true);
  TSurveyLines Lines = GroupByLineColumn(SurveyRecords);
  PlanGraphs()->SetLines(std::move(Lines.Points), std::move(Lines.Names));
  FLineNumbers = std::move(Lines.Numbers);
  FWriteOptions = {};
  FReadFile.clear();
  FSaveLosses.clear();
  FImported = false;
  // Logarithms already: the views take no second one.
  LogScaleFlags = {0, 0, 0};
  SpeedButton8->SetCaption(Polarizability ? "h" : "s");
  Apparentconductivity1->SetCaption(Polarizability ? "Apparent polarizability" : "Apparent conductivity");
  ShowNewTable();
}

// ---- Views ----------------------------------------------------------------------------

void TForm1::SaveViewState() {
  SavedAxisRange = NumberToText(Chart1->LeftAxis()->Minimum(), 3, true) + " " +
                   NumberToText(Chart1->BottomAxis()->Minimum(), 3, true) + " " +
                   NumberToText(Chart1->LeftAxis()->Maximum(), 3, true) + " " +
                   NumberToText(Chart1->BottomAxis()->Maximum(), 3, true);
  strcnf& Saved = SavedViewSettings[static_cast<size_t>(DisplayQuantity)];
  if (DisplayMode == ModeContour) {
    Saved.ContourSettings = Chart1->SettingsToString();
    Saved.ContourLevels = {};
    if (Chart1->FCustomLevels)
      Saved.ContourLevels = {true, Chart1->FLevels, Chart1->FFillColors, Chart1->FLineColors, Chart1->FLevelLines,
                             Chart1->FLineStyles};
  } else {
    PlanGraphs()->SettingsToString(Saved.GraphSettings);
  }
}

void TForm1::RestoreViewState() {
  arofdoubleM Range;
  if (!SavedAxisRange.empty()) Range = TextToDoubleArray(SavedAxisRange, 0);
  if (Range.size() != 4 || std::any_of(Range.begin(), Range.end(), [](Double V) { return V == NoDataValue; })) {
    ComputeDataExtent();
    const setting& S = *PlanGraphs();
    Range = {S.MinY(), S.MinX(), S.MaxY(), S.MaxX()};
    // A single station (or one row of them) still needs an axis of some length.
    for (size_t Lo : {0u, 1u})
      if (!(Range[Lo + 2] > Range[Lo])) {
        if (Range[Lo] > Range[Lo + 2]) Range[Lo] = Range[Lo + 2] = 0;
        Range[Lo] -= 1;
        Range[Lo + 2] += 1;
      }
    SavedAxisRange = NumberToText(Range[0], 3, true) + " " + NumberToText(Range[1], 3, true) + " " +
                     NumberToText(Range[2], 3, true) + " " + NumberToText(Range[3], 3, true);
  }
  Chart1->LeftAxis()->SetFixedRange(Range[0], Range[2]);
  Chart1->BottomAxis()->SetFixedRange(Range[1], Range[3]);

  strcnf& Saved = SavedViewSettings[static_cast<size_t>(DisplayQuantity)];
  if (DisplayMode == ModeContour) {
    // A saved string that does not apply counts as none.
    if (Saved.ContourSettings.empty() || !Chart1->SettingsFromString(Saved.ContourSettings)) {
      Chart1->FLogColorScale = LogScaleFlags[static_cast<size_t>(DisplayQuantity)] != 0;
      Chart1->FFixedLimits = false;
      Chart1->FCustomLevels = false;
      Saved.ContourSettings = Chart1->SettingsToString();
      Saved.ContourLevels = {};
    }
    // The string's reader leaves the levels to be computed: the user's come
    // back, with their colours and isoline switches, for the map to keep.
    const TSavedUserLevels& User = Saved.ContourLevels;
    if (User.Set && static_cast<Integer>(User.Levels.size()) == Chart1->FLevelCount) {
      Chart1->FLevels = User.Levels;
      Chart1->FFillColors = User.FillColors;
      Chart1->FLineColors = User.LineColors;
      Chart1->FLevelLines = User.LineFlags;
      Chart1->FLineStyles = User.LineStyles;
      Chart1->FCustomLevels = true;
    }
    return;
  }
  // The values first, in every case: a saved appearance is drawn over the
  // values of its own quantity.
  PlanGraphs()->SetQuantity(DisplayQuantity);
  FillGraphValues(DisplayQuantity);
  bool Applied = false;
  if (!Saved.GraphSettings.empty()) {
    try {
      PlanGraphs()->SettingsFromString(Saved.GraphSettings);
      Applied = true;
    } catch (const EConvertError&) {
      Applied = false;
    }
  }
  if (!Applied) PlanGraphs()->ComputeValueRange(DisplayQuantity);
}

void TForm1::ComputeDataExtent() {
  Double MinX = 1e19, MaxX = -1e19, MinY = 1e19, MaxY = -1e19;
  for (const TSurveyRecordView R : std::as_const(SurveyRecords)) {
    // An empty position would stretch the map to 123456789.
    if (!HasPosition(R)) continue;
    MinX = std::min(MinX, R[Slot::East]);
    MaxX = std::max(MaxX, R[Slot::East]);
    MinY = std::min(MinY, R[Slot::North]);
    MaxY = std::max(MaxY, R[Slot::North]);
  }
  PlanGraphs()->SetMinX(MinX);
  PlanGraphs()->SetMaxX(MaxX);
  PlanGraphs()->SetMinY(MinY);
  PlanGraphs()->SetMaxY(MaxY);
}

Double TForm1::GetDisplayValue(Integer Quantity, Integer Index) const {
  if (Quantity < 0 || Quantity > 2)
    throw ERangeError("displayed quantity " + std::to_string(Quantity) + " outside 0..2");
  if (Index < 0 || static_cast<size_t>(Index) >= SurveyRecords.size())
    throw ERangeError("record " + std::to_string(Index) + " outside 0.." +
                      std::to_string(static_cast<Integer>(SurveyRecords.size()) - 1));
  static constexpr size_t Slots[] = {Slot::Value, Slot::Rho, Slot::Sigma};
  const Double V = SurveyRecords[static_cast<size_t>(Index)][Slots[Quantity]];
  if (DisplayMode == ModeContour || !LogScaleFlags[static_cast<size_t>(Quantity)]) return V;
  // An empty value is no number to take the logarithm of; neither is a
  // value of zero or below.
  if (V == NoDataValue || !(V > 0.0)) return NoDataValue;
  return std::log10(V);
}

void TForm1::FillGraphValues(Integer Quantity) {
  for (aroffloat3dM1& Points : PlanGraphs()->LinePoints())
    for (TPlanGraphPoint& P : Points) {
      P.Value = GetDisplayValue(Quantity, P.RecordIndex);
      P.SecondValue = NoDataValue;
    }
}

void TForm1::ShowData() {
  // What the status bar said of the view shown before is not said of this one.
  SetStatusText(0, "");
  const Integer Q = QuantityControlsVisible() ? DisplayQuantity : 0;
  Chart1->Title()->Text()->Clear();
  Chart1->Title()->Text()->Add(ChartTitles[Q]);
  Chart1->FColorBarTitle = ValueCaptions[Q];
  if (DisplayMode == ModeContour) ShowContourMap();
  else ShowLineGraphs(DisplayMode == ModeGraphs ? 2 : 3);
}

void TForm1::ShowLineGraphs(Integer Kind) {
  setting& S = *PlanGraphs();
  // The values of the quantity shown go in before the series are built
  // from them, whichever kind the chart showed before.
  FillGraphValues(DisplayQuantity);
  if (Chart1->FChartKind == Kind) {
    S.BuildLineSeries(true, false);
  } else {
    Chart1->FChartKind = Kind;
    Chart1->ApplyChartKind();
    S.BuildLineSeries(true, true);
  }
  S.ResizeImage();
  S.PlaceLineLabels();
}

void TForm1::ShowContourMap() {
  if (Chart1->FChartKind != 1) {
    Chart1->FChartKind = 1;
    Chart1->ApplyChartKind();
  }
  Chart1->OnClickSeries = TChartClickSeriesEvent(this, &TForm1::Chart1ClickSeries);
  Chart1->SetOnMouseUp(TMouseEvent(this, &TForm1::Chart1MouseUp));
  // A large survey's map takes seconds: the status bar says how far it came,
  // and the cursor that the program is busy.
  const bool Large = static_cast<Int64>(SurveyRecords.size()) >= ProgressBarRows;
  const TCursor Cursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  TScopeGuard EndBusy([&] { Screen->SetCursor(Cursor); });
  // The map paints once it stands: a paint between the stages would draw
  // a map half built and take the time the stages are shown for.
  const bool HoldMap = Large && Chart1->HandleAllocated();
  if (HoldMap) SendMessage(Chart1->Handle(), WM_SETREDRAW, 0, 0);
  TScopeGuard ReleaseMap([&] {
    if (!HoldMap) return;
    SendMessage(Chart1->Handle(), WM_SETREDRAW, 1, 0);
    Chart1->Invalidate();
  });
  const std::string Before1 = StatusBar1 ? StatusBar1->Panels()->Items(1)->Text() : std::string();
  TScopeGuard EndProgress([&] {
    if (!Large) return;
    HideOpenProgress();
    SetStatusText(1, Before1);
  });
  // The first stage is painted at once; each later one when the last paint
  // is StagePaintSeconds old, else it stands in the status bar unpainted
  // until the next.
  Double LastPaint = 0;
  bool Painted = false;
  const auto Stage = [&](const char* Text, Integer Permille) {
    if (!Large || !StatusBar1) return;
    SetStatusText(1, std::string("Building the map: ") + Text);
    FProgressPermille = Permille;
    StatusBar1->Panels()->Items(1)->SetStyle(psOwnerDraw);
    const Double Now = ProgressClock();
    if (Painted && Now - LastPaint < StagePaintSeconds) return;
    // Painted to the screen now: the event loop does not run before the map
    // stands. A map being built cannot be cancelled, so Escape is not asked.
    Application->ProcessPaintMessages();
    LastPaint = Now;
    Painted = true;
  };
  Stage("stations", 0);
  const Integer Before = Chart1->FNextVertex;
  const Integer Added = AddContourVertices();
  Stage("triangles", 150);
  Chart1->BuildTriangles(Chart1->FNextVertex != Before || Chart1->FPointsChanged);
  Stage("levels", 600);
  Chart1->ComputeLevels();
  Stage("bands and isolines", 650);
  Chart1->RedrawMap(this);
  const char* What = DisplayQuantity == 0 ? "value" : DisplayQuantity == 1 ? "apparent resistivity" : "apparent conductivity";
  if (Added == 0 && !SurveyRecords.empty()) {
    // A quantity without values has no map: the plot says so instead of
    // keeping the picture of the quantity shown before.
    Chart1->FNoMapText = std::string("No map: no record has ") + (DisplayQuantity == 0 ? "a " : "an ") + What;
    SetStatusText(0, Chart1->FNoMapText);
    Chart1->Invalidate();
  } else if (FOmittedVertices > 0) {
    SetStatusText(0, std::to_string(FOmittedVertices) + " record(s) without a position or " + What +
                         " left out of the map");
  }
}

Integer TForm1::AddContourVertices() {
  Chart1->RestartVertices();
  Chart1->ReserveVertices(SurveyRecords.size());
  FOmittedVertices = 0;
  // The records with a position and a value, in order; of several at one
  // station (nearer than SamePosition to one taken before) the first is taken.
  // Gathered in blocks on the workers: each block counts what it takes,
  // then puts it at the place the blocks before leave it, in record order.
  const size_t Total = SurveyRecords.size();
  constexpr size_t Block = size_t{1} << 15;
  const size_t Blocks = (Total + Block - 1) / Block;
  const auto Usable = [&](size_t I, Double& V) {
    V = GetDisplayValue(DisplayQuantity, static_cast<Integer>(I));
    return HasPosition(std::as_const(SurveyRecords)[I]) && V != NoDataValue && std::isfinite(V);
  };
  std::vector<size_t> TakenBefore(Blocks + 1, 0);
  RunBlocks(static_cast<Integer>(Blocks), MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Block, To = std::min(Total, From + Block);
    size_t N = 0;
    Double V;
    for (size_t I = From; I < To; ++I) N += Usable(I, V) ? 1 : 0;
    TakenBefore[static_cast<size_t>(B) + 1] = N;
  });
  for (size_t B = 1; B <= Blocks; ++B) TakenBefore[B] += TakenBefore[B - 1];
  const size_t Taken = TakenBefore[Blocks];
  FOmittedVertices = static_cast<Integer>(Total - Taken);
  // Filled by the workers: left unwritten here, so that the first touch of
  // each page happens there.
  const auto East = std::make_unique_for_overwrite<Double[]>(Taken);
  const auto North = std::make_unique_for_overwrite<Double[]>(Taken);
  const auto Values = std::make_unique_for_overwrite<Double[]>(Taken);
  const auto Records = std::make_unique_for_overwrite<size_t[]>(Taken);
  RunBlocks(static_cast<Integer>(Blocks), MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Block, To = std::min(Total, From + Block);
    size_t At = TakenBefore[static_cast<size_t>(B)];
    Double V;
    for (size_t I = From; I < To; ++I) {
      if (!Usable(I, V)) continue;
      const TSurveyRecordView R = std::as_const(SurveyRecords)[I];
      East[At] = R[Slot::East];
      North[At] = R[Slot::North];
      Values[At] = V;
      Records[At++] = I;
    }
  });
  const std::vector<unsigned char> Keep = KeepFirstAtEachPosition(East.get(), North.get(), Taken);
  for (size_t K = 0; K < Taken; ++K)
    if (Keep[K]) Chart1->AddPoint(std::to_string(Records[K]), 0, East[K], North[K], Values[K]);
  return Chart1->FNextVertex - 1;
}

// ---- Station layout -------------------------------------------------------------------

void TForm1::ClearStationLayout() {
  // Every release of the mouse over the map comes here: a layout that is
  // not shown asks for no repaint, which takes seconds on a large survey.
  for (TLineSeries* S : {Series3, Series4})
    if (S && S->PointCount() > 0) S->ClearPoints();
}

void TForm1::Chart1ClickSeries(TCustomChart*, TChartSeries* Series, Integer ValueIndex, TMouseButton Button,
                               TShiftState, Integer, Integer) {
  // Grid points left out for their density show nowhere: a press on one
  // is a press on the map, which starts the zoom the status bar advises.
  if (Series == Chart1->FGridNodeSeries && Chart1->GridNodesThinned()) {
    Chart1->MouseHandled = false;
    return;
  }
  if (!SpeedButton5->Flat() || !QuantityControlsVisible() || Button != mbLeft ||
      Series != Chart1->FGridNodeSeries)
    return;
  ClearStationLayout();
  if (ValueIndex < 0 || ValueIndex >= Series->PointCount()) return;
  // The vertex is labelled with the first record at its position.
  const Double X = Series->XValues()->ValueAt(ValueIndex), Y = Series->YValues()->ValueAt(ValueIndex);
  std::optional<TSurveyRecord> Found;
  for (const TSurveyRecordView R : std::as_const(SurveyRecords))
    if (std::fabs(R[Slot::East] - X) <= 1e-5 && std::fabs(R[Slot::North] - Y) <= 1e-5) {
      Found = R.Values();
      break;
    }
  if (!Found) return;
  const TSurveyRecord& R = *Found;
  Chart1->MoveSeriesToLast(Series3);
  Chart1->MoveSeriesToLast(Series4);
  const Double E = R[Slot::East], N = R[Slot::North];
  // Receivers are offsets from the station, unless the record's receiver
  // line gave them as absolute coordinates ("fix"). An electrode the file did
  // not give is not drawn.
  const bool Absolute = AbsoluteReceivers(R[Slot::ReceiverFix], FixedReceivers);
  const auto Receiver = [&](size_t SX, size_t SY) {
    const Double X0 = Absolute ? R[SX] : SumOrNoData(E, R[SX]);
    const Double Y0 = Absolute ? R[SY] : SumOrNoData(N, R[SY]);
    if (X0 != NoDataValue && Y0 != NoDataValue) Series3->AppendXY(X0, Y0, "", static_cast<TColor>(0xFF0000));
  };
  const auto Source = [&](size_t SX, size_t SY) {
    if (R[SX] != NoDataValue && R[SY] != NoDataValue)
      Series4->AppendXY(R[SX], R[SY], "", static_cast<TColor>(0x0000FF));
  };
  Receiver(Slot::MX, Slot::MY);
  if (R[Slot::NX] != NoDataValue) Receiver(Slot::NX, Slot::NY);
  if (R[Slot::OX] != NoDataValue) {
    Receiver(Slot::OX, Slot::OY);
    Receiver(Slot::PX, Slot::PY);
    Receiver(Slot::MX, Slot::MY);
  }
  Source(Slot::AX, Slot::AY);
  Source(Slot::BX, Slot::BY);
  if (R[Slot::FourElectrodeSource] == 1.0) {
    Source(Slot::CX, Slot::CY);
    Source(Slot::DX, Slot::DY);
    Source(Slot::AX, Slot::AY);
  }
}

void TForm1::Chart1MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { ClearStationLayout(); }

// ---- Saving -----------------------------------------------------------------------------

void TForm1::SpeedButton2Click(TObject*) {
  if (RefuseWhileBusy()) return;
  // The dialog asks before it lets an existing file be replaced, about the
  // name the chosen kind really writes.
  SaveDialog1->SetSaveNameRule(SavedDataName);
  // Replacing the file the survey came from is said with what it would lose.
  SaveDialog1->SetReplaceNote([this](const std::string& Name, Integer Filter) { return ReplaceNote(Name, Filter); });
  if (!SaveDialog1->Execute()) return;
  const std::string Name = SaveDialog1->FileName();
  const Integer Kind = SaveDialog1->FilterIndex();
  if (Kind < 1 || Kind > 3) return;
  try {
    switch (Kind) {
      case 1: SaveChartBitmap(Name); break;
      case 2: SaveSurveyDataFile(Name); break;
      default: SaveSurferXYZFile(Name); break;
    }
  } catch (...) {
    // The message box says why; the bar must not go on with an earlier
    // save's "saved to".
    static const char* const What[] = {"Picture", "Data", "XYZ table"};
    SetStatusText(0, std::string(What[Kind - 1]) + " not saved to " + ExtractFileName(SavedDataName(Name, Kind)));
    throw;
  }
}

std::string TForm1::SavedDataName(const std::string& Chosen, Integer FilterIndex) {
  switch (FilterIndex) {
    case 1: return ForceExtension(Chosen, ".bmp");
    case 2: return ForceExtension(Chosen, ".dat");
    // An XYZ table may be named ".xyz" as well: a typed extension stays.
    case 3: return ExtractFileExt(Chosen).empty() ? Chosen + ".dat" : Chosen;
    default: return Chosen;
  }
}

std::string TForm1::ReplaceNote(const std::string& Name, Integer FilterIndex) const {
  std::error_code Error;
  if (FReadFile.empty() || !std::filesystem::equivalent(Name, FReadFile, Error) || Error) return {};
  const bool UserData = !QuantityControlsVisible();
  const std::string What = FImported ? "It is the table the survey was imported from"
                                     : "It is the survey file that was opened";
  switch (FilterIndex) {
    case 1: return What + ": the save writes a picture in its place.";
    case 2:
      if (FImported) return What + ": the save writes a survey data file in its place.";
      return FSaveLosses.empty() ? std::string() : What + ", and the save will not write " + FSaveLosses + ".";
    case 3:
      return What + ": the save writes an XYZ table in its place, with the positions and the " +
             (UserData ? "values" : "resistivities") + " only.";
    default: return {};
  }
}

void TForm1::SaveSurveyDataFile(const std::string& FileName) {
  const std::string Note = SaveSurveyData(ForceExtension(FileName, ".dat"), SurveyRecords, FWriteOptions);
  // A row names its line by a number: a line whose name the file cannot
  // give back is said with the save, and so are a station number that
  // stands in for one that was no number and the file's station numbers
  // that give way to the positions along lines drawn over them.
  std::string Text = "Data saved to " + ExtractFileName(FileName);
  const std::string Renamed = SavedLineNamesNote(PlanGraphs()->LineNames(), FLineNumbers, FWriteOptions.LineLabels);
  if (!Renamed.empty()) Text += "; " + Renamed;
  const std::string Stations = NoNumberStationsText(NoNumberStations(SurveyRecords, FWriteOptions));
  if (!Stations.empty()) Text += "; " + Stations;
  const std::string Renumbered = RenumberedStationsText(RenumberedStations(SurveyRecords, FWriteOptions));
  if (!Renumbered.empty()) Text += "; " + Renumbered;
  TellSaved(Text, Note);
}

void TForm1::SaveSurferXYZFile(const std::string& FileName) {
  TXyzSkipped Skipped;
  const bool UserData = FWriteOptions.UserData;
  const std::string Note = SaveSurferXYZ(FileName, SurveyRecords, UserData, &Skipped);
  std::string Text = "XYZ table saved to " + ExtractFileName(FileName);
  if (Skipped.Total() > 0) Text += "; " + XyzSkippedText(Skipped, UserData);
  TellSaved(Text, Note);
}

void TForm1::TellSaved(const std::string& Text, const std::string& Note) {
  if (Note.empty()) {
    SetStatusText(0, Text);
    return;
  }
  SetStatusText(0, Text + "; " + Note);
  // Its owner may no longer reach the file: said where it cannot be missed.
  TellSaveNote(Text, Note);
}

void TForm1::SaveChartBitmap(const std::string& FileName) {
  const std::string Name = ForceExtension(FileName, ".bmp");
  TRect Rect{0, 0, Chart1->Width(), Chart1->Height()};
  Double Dpi = 0;
  std::vector<std::pair<TPlotFont*, Integer>> Enlarged;
  const bool LegendWas = Chart1->Legend()->Visible();
  // The "Settings" form holds the output settings; without it, its stored values.
  const TOutputSettings OutputSettings = Form2 ? Form2->OutputSettings() : TOutputSettings{};
  // Fonts and legend come back however the save ends.
  TScopeGuard Restore([&] {
    for (auto It = Enlarged.rbegin(); It != Enlarged.rend(); ++It) It->first->SetSize(It->second);
    Chart1->Legend()->SetVisible(LegendWas);
    Chart1->Invalidate();
  });
  Chart1->Legend()->SetVisible(false);
  if (!OutputSettings.Automatic) {
    Dpi = PositiveNumber(OutputSettings.PrintResolution, "print resolution");
    const Double H = PositiveNumber(OutputSettings.HorizontalScale, "horizontal scale");
    const Double V = PositiveNumber(OutputSettings.VerticalScale, "vertical scale");
    const Integer N = OutputSettings.FontSize;
    if (N != 0) {
      std::vector<TPlotFont*> Fonts;
      for (TChartAxis* A : {Chart1->LeftAxis(), Chart1->TopAxis(), Chart1->BottomAxis(), Chart1->RightAxis()}) {
        Fonts.push_back(A->LabelsFont());
        Fonts.push_back(A->Title()->Font());
      }
      Fonts.push_back(Chart1->Title()->Font());
      Fonts.push_back(Chart1->Legend()->Font());
      for (Integer I = 0; I < Chart1->SeriesList()->Count(); ++I)
        Fonts.push_back((*Chart1->SeriesList())[I]->Marks()->Font());
      Fonts.push_back(Chart1->FColorBarFont());
      for (TPlotFont* F : Fonts) {
        Enlarged.emplace_back(F, F->Size());
        F->SetSize(F->Size() + N);
      }
      Application->ProcessMessages();
      Chart1->Repaint();
    }
    const Double C = Dpi / 2.54;  // pixels per centimetre
    TChartAxis* B = Chart1->BottomAxis();
    TChartAxis* L = Chart1->LeftAxis();
    const Double W = std::abs(B->CalcPosValue(B->Maximum()) - B->CalcPosValue(B->Minimum()));
    const Double Hgt = std::abs(L->CalcPosValue(L->Maximum()) - L->CalcPosValue(L->Minimum()));
    const Double Width = (B->Maximum() - B->Minimum()) / H * C + (Chart1->Width() - W);
    const Double Height = (L->Maximum() - L->Minimum()) / V * C + (Chart1->Height() - Hgt);
    if (!(Width >= 1 && Height >= 1 && Width <= MaxPictureSide && Height <= MaxPictureSide))
      throw EInvalidOperation(Name + ": a picture of " + std::to_string(std::lround(std::min(Width, 1e9))) + " x " +
                              std::to_string(std::lround(std::min(Height, 1e9))) + " pixels at " +
                              OutputSettings.PrintResolution + " dpi is outside 1.." +
                              std::to_string(MaxPictureSide) + " pixels a side");
    Rect = {0, 0, static_cast<Integer>(std::lround(Width)), static_cast<Integer>(std::lround(Height))};
    Application->ProcessMessages();
  }
  std::unique_ptr<TBitmap> Picture(Chart1->RenderBitmap(clWhite, Rect, pfDevice));
  TMemoryStream Bytes;
  Picture->SaveToStream(&Bytes);
  std::vector<Byte> Data(static_cast<const Byte*>(Bytes.Memory()),
                         static_cast<const Byte*>(Bytes.Memory()) + Bytes.Size());
  if (!OutputSettings.Automatic) SetBitmapResolution(Data, Dpi);
  // The header is right before the file takes the old one's place.
  TAtomicFileStream Out(Name);
  Out.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  Out.Commit();
  TellSaved("Picture saved to " + ExtractFileName(Name), Out.Note());
}
