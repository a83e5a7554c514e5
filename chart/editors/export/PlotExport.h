#pragma once
// Picture export formats: a format turns a chart panel into a picture of a
// chosen size and puts it on the clipboard or writes it to a stream or file.
// Formats are classes kept in a registry (metafile first, then bitmap); the
// export dialog lists one instance of each, the print preview renders panels
// through the bitmap format, and the registry tells the engine's formatted
// text which picture class reads a file extension.
#include "chart/engine/procs/PlotProcs.h"
#include "platform/controls/Forms.h"

#include <memory>
#include <string>
#include <vector>

class TCheckBox;
class TComboBox;
class TLabel;

// Largest picture a format makes: per side, and in all.
constexpr Integer MaxExportSide = 32767;
constexpr Int64 MaxExportPixels = 100000000;

class TPlotExportFormat : public TObject {
  SURVEY_CLASS(TPlotExportFormat, TObject)
public:
  TPlotExportFormat() = default;
  ~TPlotExportFormat() override;

  // The panel to export (not owned).
  TCustomPlotPanel* Panel() const { return FPanel; }
  void SetPanel(TCustomPlotPanel* Value) { FPanel = Value; }
  // Picture size in pixels; 0 takes the panel's. ERangeError below 0 or
  // above MaxExportSide.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);

  virtual void PutOnClipboard() = 0;
  // 1-based position of the format's (current) entry in a dialog filter.
  virtual Integer DialogFilterIndex() const { return FFilterIndex; }
  // Takes the next entries of a filter being built: Counter counts them.
  virtual void TakeFilterIndex(Integer& Counter);
  virtual bool OwnsFilterIndex(Integer Index);
  virtual std::string ListCaption() = 0;
  // Without the dot.
  virtual std::string DefaultExtension() = 0;
  // Pairs of description and pattern joined by "|".
  virtual std::string DialogFilter() = 0;
  // The picture class that reads the format's files; null in the base.
  virtual TClass PictureClass() { return nullptr; }
  virtual void WriteToStream(TStream* Stream) = 0;
  // The options form, created on demand when Create is true; null in the base.
  virtual TForm* OptionsForm(bool Create) {
    (void)Create;
    return nullptr;
  }

  // Refuses a missing panel, fills the default size and puts the picture
  // on the clipboard.
  void CopyPicture();
  // Writes the picture to FileName; the old file stays whole when anything
  // fails, and no partial file is left. Returns what the user should be
  // told of the file it replaced (SaveFileSafely), empty when nothing.
  std::string SavePictureFile(const std::string& FileName);
  // Width and Height 0 become the panel's size; raises when the size is
  // beyond the limits above.
  void FillDefaultSize();

protected:
  void CheckPanel() const;
  TCustomPlotPanel* FPanel = nullptr;
  Integer FFilterIndex = 0;
  Integer FWidth = 0, FHeight = 0;
};

// The options page of the bitmap format: monochrome and the colour depth.
class TBMPOptions : public TForm {
  SURVEY_CLASS(TBMPOptions, TForm)
public:
  explicit TBMPOptions(TComponent* AOwner);
  TLabel* Label1 = nullptr;
  TCheckBox* CBMono = nullptr;
  TComboBox* CBColors = nullptr;
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CBMonoClick(TObject* Sender);
  static void Publish(TPublisher<TBMPOptions>& P);
};

class TEMFOptions : public TForm {
  SURVEY_CLASS(TEMFOptions, TForm)
public:
  explicit TEMFOptions(TComponent* AOwner);
  TCheckBox* CBEnhanced = nullptr;
  static void Publish(TPublisher<TEMFOptions>& P);
};

class TBMPExportFormat : public TPlotExportFormat {
  SURVEY_CLASS(TBMPExportFormat, TPlotExportFormat)
public:
  TBMPExportFormat() = default;
  ~TBMPExportFormat() override;
  void PutOnClipboard() override;
  std::string ListCaption() override;
  std::string DefaultExtension() override { return "bmp"; }
  std::string DialogFilter() override;
  TClass PictureClass() override;
  void WriteToStream(TStream* Stream) override;
  TForm* OptionsForm(bool Create) override;
  TBMPOptions* Options() const { return FOptions; }
  // A new bitmap of the panel at the format's size and colour depth (the
  // caller frees it). Fewer than 16 bits per pixel map each colour to the
  // nearest entry of the palette.
  TBitmap* MakeBitmap();

private:
  TBMPOptions* FOptions = nullptr;
};

class TEMFExportFormat : public TPlotExportFormat {
  SURVEY_CLASS(TEMFExportFormat, TPlotExportFormat)
public:
  TEMFExportFormat() = default;
  ~TEMFExportFormat() override;
  void PutOnClipboard() override;
  Integer DialogFilterIndex() const override;
  void TakeFilterIndex(Integer& Counter) override;
  bool OwnsFilterIndex(Integer Index) override;
  std::string ListCaption() override;
  std::string DefaultExtension() override { return Enhanced() ? "emf" : "wmf"; }
  std::string DialogFilter() override;
  TClass PictureClass() override;
  void WriteToStream(TStream* Stream) override;
  TForm* OptionsForm(bool Create) override;
  TEMFOptions* Options() const { return FOptions; }
  // True while no options form exists.
  bool Enhanced() const;
  // A new metafile of the panel (the caller frees it).
  TMetafile* MakeMetafile();

private:
  TEMFOptions* FOptions = nullptr;
};

// The registered format classes, in order of registration.
class TPlotExportFormats : public TObject {
  SURVEY_CLASS(TPlotExportFormats, TObject)
public:
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // ERangeError outside 0..Count-1.
  TClass FormatClassAt(Integer Index) const;
  void Add(TClass FormatClass) { FItems.push_back(FormatClass); }
  void Remove(TClass FormatClass);

private:
  std::vector<TClass> FItems;
};

// Null until the first registration.
TPlotExportFormats* PlotExportFormats();
// EInvalidOperation unless FormatClass derives from TPlotExportFormat.
void RegisterExportFormat(TClass FormatClass);
void UnregisterExportFormat(TClass FormatClass);
// Ext is upper case with its dot (".BMP"). A new, empty picture of the first
// registered format whose default extension matches, or null.
TGraphic* CreateGraphicForExtension(const std::string& Ext);

// Writes a file through a temporary one in the target's folder renamed over
// it: Write fills the stream; when it or the rename fails the old file stays
// and the error names the file and the reason. Saved, it returns what the
// user should be told of the file it replaced (see WriteFileAtomically),
// empty when nothing.
std::string SaveFileSafely(const std::string& FileName, const std::function<void(TStream* Stream)>& Write);

// =====================================================================================
// The export dialog: copies, saves or e-mails a panel as a picture of any
// registered format or as a native file, and a chart also as series data.
// (PlotExportForm.cpp)
// =====================================================================================

class TEdit;
class TGroupBox;
class TListBox;
class TMemoryStream;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSaveDialog;
class TSeriesData;
class TTabSheet;
class TUpDown;
class TButton;
class TCustomAxisPanel;

// The dialog for any drawing panel: picture and native pages. The panel to
// export is the object in the form's Tag (SetTagObject) when it is shown.
class TPlotExportFormBase : public TForm {
  SURVEY_CLASS(TPlotExportFormBase, TForm)
public:
  explicit TPlotExportFormBase(TComponent* AOwner);
  ~TPlotExportFormBase() override;

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabPicture = nullptr;
  TTabSheet* TabNative = nullptr;
  TTabSheet* TabData = nullptr;
  TGroupBox* RGFormat = nullptr;
  TListBox* LBFormat = nullptr;
  TPageControl* PageOptions = nullptr;
  TTabSheet* TabOptions = nullptr;
  TTabSheet* TabSize = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* EWidth = nullptr;
  TEdit* EHeight = nullptr;
  TUpDown* UDWidth = nullptr;
  TUpDown* UDHeight = nullptr;
  TCheckBox* CBAspect = nullptr;
  TCheckBox* CBNativeData = nullptr;
  TCheckBox* CBFileSize = nullptr;
  TLabel* LabelSize = nullptr;
  TLabel* Label3 = nullptr;
  TComboBox* CBNativeFormat = nullptr;
  TPanel* Panel5 = nullptr;
  TLabel* Label4 = nullptr;
  TComboBox* CBSeries = nullptr;
  TRadioGroup* RGText = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TCheckBox* CBIndex = nullptr;
  TCheckBox* CBLabels = nullptr;
  TCheckBox* CBHeader = nullptr;
  TCheckBox* CBColors = nullptr;
  TLabel* Label5 = nullptr;
  TComboBox* CBDelim = nullptr;
  TEdit* ECustom = nullptr;
  TLabel* Label6 = nullptr;
  TEdit* EQuotes = nullptr;
  TButton* BCopy = nullptr;
  TButton* BSave = nullptr;
  TButton* BSend = nullptr;
  TButton* BClose = nullptr;
  TSaveDialog* SaveDialogPicture = nullptr;
  TSaveDialog* SaveDialogData = nullptr;
  TSaveDialog* SaveDialogNative = nullptr;

  // A new exporter of the data page's choices; none in the base.
  virtual std::unique_ptr<TSeriesData> CreateDataExporter();
  // Writes the native file; returns what the user should be told of the
  // file it replaced (TAtomicFileStream::Note), empty when nothing.
  virtual std::string WriteNativeFile(const std::string& FileName, bool IncludeData);
  virtual bool CanExportData() { return false; }
  // The native file image the Native page copies and measures.
  virtual std::unique_ptr<TMemoryStream> NativeImageStream();
  virtual void PrepareForPanel();

  TCustomPlotPanel* ExportPanel() const { return FPanel; }
  // The format selected in the list (null before the dialog was shown).
  TPlotExportFormat* SelectedFormat() const;
  Integer FormatCount() const { return static_cast<Integer>(FFormats.size()); }
  TPlotExportFormat* FormatAt(Integer Index) const;
  Double AspectRatio() const { return FAspectRatio; }
  // The data page's field separator and the filter entry of its choice.
  char CurrentDelimiter() const;
  Integer DataFilterIndex() const;
  // The filter of the data files, eight entries.
  const std::string& DataFilter() const { return FDataFilter; }

  // Writes a picture under FileName: the format its extension names (".emf"
  // and ".wmf" both the metafile format), else the one of the chosen filter
  // entry, else the selected one; a name matching neither gets the
  // format's extension. Answers the name written; Note, when given, gets
  // what the user should be told of the file it replaced.
  std::string SavePictureAs(const std::string& FileName, Integer FilterIndex, std::string* Note = nullptr);
  // The format SavePictureAs writes FileName in, and (in Name) the name it
  // writes; nil when there is none.
  TPlotExportFormat* PictureFormatFor(const std::string& FileName, Integer FilterIndex, std::string& Name) const;
  // These two return what the user should be told of the file they
  // replaced, as WriteNativeFile.
  std::string SaveNativeAs(const std::string& FileName);
  // The data page's filter entry FilterIndex (1..8) chooses the kind and
  // the delimiter before the data are written.
  std::string SaveDataAs(const std::string& FileName, Integer FilterIndex);
  // Hands FileName to the mail program; raises "Can not email Plotwick.
  // Mapi Error: %d" when it does not take it.
  void MailFile(const std::string& FileName, const std::string& Subject);

  void UpdateButtons();
  void FormShow(TObject* Sender);
  void RGFormatClick(TObject* Sender);
  void EWidthChange(TObject* Sender);
  void PageControl1Change(TObject* Sender);
  void CBNativeFormatChange(TObject* Sender);
  void CBFileSizeClick(TObject* Sender);
  void RGTextClick(TObject* Sender);
  void CBDelimChange(TObject* Sender);
  void Panel5Resize(TObject* Sender);
  void BCopyClick(TObject* Sender);
  void BSaveClick(TObject* Sender);
  void BSendClick(TObject* Sender);
  static void Publish(TPublisher<TPlotExportFormBase>& P);

private:
  Integer EditValue(TEdit* Edit, TUpDown* UpDown) const;
  void ApplySize(TPlotExportFormat* Format) const;

  TCustomPlotPanel* FPanel = nullptr;
  std::vector<std::unique_ptr<TPlotExportFormat>> FFormats;
  Double FAspectRatio = 0;
  bool FUpdating = false;
  std::string FDataFilter;
};

// The chart version: the data page and the chart's own native writer.
class TPlotExportForm : public TPlotExportFormBase {
  SURVEY_CLASS(TPlotExportForm, TPlotExportFormBase)
public:
  explicit TPlotExportForm(TComponent* AOwner) : TPlotExportFormBase(AOwner) {}
  std::unique_ptr<TSeriesData> CreateDataExporter() override;
  std::string WriteNativeFile(const std::string& FileName, bool IncludeData) override;
  bool CanExportData() override;
  std::unique_ptr<TMemoryStream> NativeImageStream() override;
  void PrepareForPanel() override;

private:
  TCustomAxisPanel* Chart() const;
};

// Whether the mail hand-off exists here; asked once.
bool MailAvailable();
// Shows the export dialog for Panel modally (a chart gets the data page)
// and frees it afterwards.
void ShowExportDialog(TCustomPlotPanel* Panel);
