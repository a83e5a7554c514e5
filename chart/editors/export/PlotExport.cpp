/*
 * Turns a chart panel into a bitmap or metafile for the clipboard or a file, and keeps the
 * registry of format classes. Copying and saving share one path: check the panel, make sure the
 * options form exists, settle the size, then call the format's virtual writer, which renders a
 * fresh picture. The options forms hold the user's choices and are read at rendering time; for the
 * metafile they also decide the extension and the dialog filter entry. The registry is a single
 * heap object that comes with the first registration and goes with the last removal.
 */
#include "chart/editors/export/PlotExport.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

namespace {

// Null means that no format is registered, both before the first registration and after the last
// removal, so users of the pointer test it first.
TPlotExportFormats* Formats = nullptr;

void CheckSide(Integer Value, const char* Side) {
  // Zero passes on purpose: it stands for the panel's own size until FillDefaultSize replaces it.
  if (Value < 0 || Value > MaxExportSide)
    throw ERangeError(std::string("Picture ") + Side + " " + IntToStr(Value) + " is outside 0.." +
                      IntToStr(MaxExportSide) + " pixels");
}

}  // namespace

// --- TPlotExportFormat ------------------------------------------------------------------

TPlotExportFormat::~TPlotExportFormat() = default;

void TPlotExportFormat::SetWidth(Integer Value) {
  CheckSide(Value, "width");
  FWidth = Value;
}

void TPlotExportFormat::SetHeight(Integer Value) {
  CheckSide(Value, "height");
  FHeight = Value;
}

// Counting up before storing makes the positions start at 1: with Counter at 0, a bitmap format
// gets 1 and leaves Counter at 1 for the next format.
void TPlotExportFormat::TakeFilterIndex(Integer& Counter) {
  ++Counter;
  FFilterIndex = Counter;
}

bool TPlotExportFormat::OwnsFilterIndex(Integer Index) { return Index == DialogFilterIndex(); }

void TPlotExportFormat::CheckPanel() const {
  if (!FPanel) throw Exception(MsgPanelPropertyIsNotSetIn);
}

// Only a side that is still 0 is taken from the panel, so a typed width can go with the panel's
// height. The values found are kept, so later calls reuse them until a setter changes them.
void TPlotExportFormat::FillDefaultSize() {
  if (FWidth == 0 && FPanel) FWidth = FPanel->Width();
  if (FHeight == 0 && FPanel) FHeight = FPanel->Height();
  // A panel may be wider than a picture can be; a typed size was checked by
  // its setter, but the product of two valid sides may still be far too big.
  CheckSide(FWidth, "width");
  CheckSide(FHeight, "height");
  // For example 20000 x 10000 passes both side checks but makes 200,000,000 pixels and is refused,
  // while 10000 x 10000 is exactly the limit and is accepted.
  if (Int64(FWidth) * FHeight > MaxExportPixels)
    throw ERangeError("Picture size " + IntToStr(FWidth) + " x " + IntToStr(FHeight) + " is more than " +
                      IntToStr(static_cast<Integer>(MaxExportPixels)) + " pixels");
}

void TPlotExportFormat::CopyPicture() {
  CheckPanel();
  OptionsForm(true);
  FillDefaultSize();
  PutOnClipboard();
}

// A missing panel or an excessive size raises before any output begins. The format's WriteToStream
// is then run by SaveFileSafely against a memory stream.
std::string TPlotExportFormat::SavePictureFile(const std::string& FileName) {
  CheckPanel();
  OptionsForm(true);
  FillDefaultSize();
  return SaveFileSafely(FileName, [this](TStream* Stream) { WriteToStream(Stream); });
}

std::string SaveFileSafely(const std::string& FileName, const std::function<void(TStream* Stream)>& Write) {
  // The picture is made in memory first, so that a failure while drawing
  // never touches the file.
  TMemoryStream Memory;
  Write(&Memory);
  const std::string Bytes(static_cast<const char*>(Memory.Memory()), static_cast<size_t>(Memory.Size()));
  std::string Reason, Note;
  // Reason explains a failure and goes into the exception; Note is for a successful save and is
  // handed back to the caller.
  if (!WriteFileAtomically(FileName, Bytes, Reason, &Note))
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + Reason);
  return Note;
}

// --- Options forms ----------------------------------------------------------------------

TBMPOptions::TBMPOptions(TComponent* AOwner) : TForm(AOwner) {}

void TBMPOptions::FormCreate(TObject*) {
  if (CBColors) CBColors->SetItemIndex(0);
}

void TBMPOptions::FormShow(TObject*) {
  // Each showing starts again at the first entry, which MakeBitmap treats as the device's own
  // format.
  if (CBColors) CBColors->SetItemIndex(0);
}

void TBMPOptions::CBMonoClick(TObject*) {
  // MakeBitmap lets monochrome win over the colour list, so the list is disabled while the box is
  // checked.
  if (CBColors && CBMono) CBColors->SetEnabled(!CBMono->Checked());
}

void TBMPOptions::Publish(TPublisher<TBMPOptions>& P) {
  P.Field("Label1", &TBMPOptions::Label1);
  P.Field("CBMono", &TBMPOptions::CBMono);
  P.Field("CBColors", &TBMPOptions::CBColors);
  P.Method("FormCreate", &TBMPOptions::FormCreate);
  P.Method("FormShow", &TBMPOptions::FormShow);
  P.Method("CBMonoClick", &TBMPOptions::CBMonoClick);
}

TEMFOptions::TEMFOptions(TComponent* AOwner) : TForm(AOwner) {}

void TEMFOptions::Publish(TPublisher<TEMFOptions>& P) { P.Field("CBEnhanced", &TEMFOptions::CBEnhanced); }

// --- Bitmap format ----------------------------------------------------------------------

TBMPExportFormat::~TBMPExportFormat() { delete FOptions; }

std::string TBMPExportFormat::ListCaption() { return MsgAsBitmap; }
std::string TBMPExportFormat::DialogFilter() { return MsgBitmapsBmpBmp; }
TClass TBMPExportFormat::PictureClass() { return TBitmap::StaticClass(); }

TForm* TBMPExportFormat::OptionsForm(bool Create) {
  // The form is created without an owner, so this format owns it and deletes it in its destructor.
  // Later calls return the same form with the choices made in it.
  if (!FOptions && Create) FOptions = CreateForm<TBMPOptions>(nullptr);
  return FOptions;
}

// Repeats the checks of CopyPicture and SavePictureFile so that it can also be called directly.
// The options form is created here at the latest, which is why FOptions is used below without a
// null test.
TBitmap* TBMPExportFormat::MakeBitmap() {
  CheckPanel();
  OptionsForm(true);
  FillDefaultSize();
  // Stays in force for list entry 0 and for no selection. Higher entries are cast to TPixelFormat,
  // so the list must follow that enumeration's order, and the cast is capped at pf32bit.
  TPixelFormat Format = pfDevice;
  if (FOptions->CBMono && FOptions->CBMono->Checked()) Format = pf1bit;
  else if (FOptions->CBColors && FOptions->CBColors->ItemIndex() > 0)
    Format = static_cast<TPixelFormat>(std::min<Integer>(FOptions->CBColors->ItemIndex(), pf32bit));
  // The panel draws in full colour; a bitmap with a colour table then takes
  // the nearest entry of it for every pixel, so a red line stays red where
  // drawing straight into the table would dither or darken it.
  const bool Indexed = Format == pf1bit || Format == pf4bit || Format == pf8bit;
  auto Bmp = std::make_unique<TBitmap>();
  // With monochrome checked, for instance, the bitmap is drawn as pf24bit and becomes pf1bit only
  // after painting.
  Bmp->SetPixelFormat(Indexed ? pf24bit : Format);
  Bmp->SetSize(FWidth, FHeight);
  Bmp->Canvas()->Brush()->SetStyle(bsSolid);
  Bmp->Canvas()->Brush()->SetColor(FPanel->Color());
  // Gives the panel's colour to any pixel that the painting below leaves untouched.
  Bmp->Canvas()->FillRect({0, 0, FWidth, FHeight});
  FPanel->PaintUnbuffered(Bmp->Canvas(), {0, 0, FWidth, FHeight});
  if (Indexed) Bmp->SetPixelFormat(Format);
  // Until this point the smart pointer frees the bitmap if painting raises; from here the caller
  // owns it.
  return Bmp.release();
}

void TBMPExportFormat::PutOnClipboard() {
  std::unique_ptr<TBitmap> Bmp(MakeBitmap());
  Clipboard()->Assign(Bmp.get());
}

void TBMPExportFormat::WriteToStream(TStream* Stream) {
  std::unique_ptr<TBitmap> Bmp(MakeBitmap());
  Bmp->SaveToStream(Stream);
}

// --- Metafile format ---------------------------------------------------------------------

TEMFExportFormat::~TEMFExportFormat() { delete FOptions; }

std::string TEMFExportFormat::ListCaption() { return MsgAsMetafile; }
std::string TEMFExportFormat::DialogFilter() { return MsgEnhancedMetafilesEmfEmfMetafilesWmf; }
TClass TEMFExportFormat::PictureClass() { return TMetafile::StaticClass(); }

// Enhanced is the default: only an existing, unchecked box makes it false. The extension, the
// filter position and the metafile kind all follow from this answer.
bool TEMFExportFormat::Enhanced() const { return !FOptions || !FOptions->CBEnhanced || FOptions->CBEnhanced->Checked(); }

Integer TEMFExportFormat::DialogFilterIndex() const { return Enhanced() ? FFilterIndex : FFilterIndex + 1; }

// Reserves two neighbouring entries. With Counter at 0 the enhanced one is 1, the plain one 2, and
// the next format starts at 3.
void TEMFExportFormat::TakeFilterIndex(Integer& Counter) {
  TPlotExportFormat::TakeFilterIndex(Counter);
  ++Counter;  // the plain metafile's entry
}

// Not a mere test: a matching index also sets the option. With FFilterIndex 1, index 1 selects
// enhanced, 2 selects plain and 3 returns false with nothing changed. It compares with
// FFilterIndex because DialogFilterIndex moves with the option.
bool TEMFExportFormat::OwnsFilterIndex(Integer Index) {
  if (Index == FFilterIndex) {
    // The enhanced entry switches back what the plain one switched off.
    if (FOptions && FOptions->CBEnhanced) FOptions->CBEnhanced->SetChecked(true);
    return true;
  }
  if (Index != FFilterIndex + 1) return false;
  // The plain choice can only be stored in the box, since a missing form counts as enhanced.
  OptionsForm(true);
  if (FOptions->CBEnhanced) FOptions->CBEnhanced->SetChecked(false);
  return true;
}

TForm* TEMFExportFormat::OptionsForm(bool Create) {
  if (!FOptions && Create) FOptions = CreateForm<TEMFOptions>(nullptr);
  return FOptions;
}

TMetafile* TEMFExportFormat::MakeMetafile() {
  CheckPanel();
  FillDefaultSize();
  return FPanel->RenderMetafile(Enhanced(), {0, 0, FWidth, FHeight});
}

void TEMFExportFormat::PutOnClipboard() {
  std::unique_ptr<TMetafile> Meta(MakeMetafile());
  Clipboard()->Assign(Meta.get());
}

void TEMFExportFormat::WriteToStream(TStream* Stream) {
  std::unique_ptr<TMetafile> Meta(MakeMetafile());
  Meta->SaveToStream(Stream);
}

// --- Registry ----------------------------------------------------------------------------

TClass TPlotExportFormats::FormatClassAt(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("export format " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)];
}

// Removes every entry equal to FormatClass, so a class added twice disappears in one call; one
// that is not registered changes nothing.
void TPlotExportFormats::Remove(TClass FormatClass) { std::erase(FItems, FormatClass); }

TPlotExportFormats* PlotExportFormats() { return Formats; }

void RegisterExportFormat(TClass FormatClass) {
  // Tested before the registry is created, so a refused class leaves no empty registry behind.
  if (!FormatClass || !FormatClass->InheritsFrom(TPlotExportFormat::StaticClass()))
    throw EInvalidOperation("only export format classes can be registered as export formats");
  if (!Formats) Formats = new TPlotExportFormats;
  Formats->Add(FormatClass);
}

void UnregisterExportFormat(TClass FormatClass) {
  if (!Formats) return;
  Formats->Remove(FormatClass);
  // Deleting the empty registry invalidates pointers obtained earlier from PlotExportFormats, so
  // callers should ask again instead of keeping one.
  if (Formats->Count() == 0) {
    delete Formats;
    Formats = nullptr;
  }
}

TGraphic* CreateGraphicForExtension(const std::string& Ext) {
  if (!Formats) return nullptr;
  for (Integer I = 0; I < Formats->Count(); ++I) {
    TClass Class = Formats->FormatClassAt(I);
    if (!Class->CanCreate()) continue;
    // The extension comes from a virtual method, so a temporary instance of the format is needed
    // to ask for it. A new metafile format has no options form and answers "emf".
    std::unique_ptr<TObject> Object(Class->Create());
    auto* Format = dynamic_cast<TPlotExportFormat*>(Object.get());
    // "bmp" is turned into ".BMP" before comparing, while Ext is compared as given, so a lower
    // case ".bmp" finds nothing.
    if (!Format || "." + UpperCase(Format->DefaultExtension()) != Ext) continue;
    TClass Picture = Format->PictureClass();
    // The first matching format decides: if its picture class cannot be created, later formats are
    // not tried.
    if (!Picture || !Picture->CanCreate()) return nullptr;
    std::unique_ptr<TObject> Made(Picture->Create());
    auto* Graphic = dynamic_cast<TGraphic*>(Made.get());
    // Ownership passes to the caller only if the object really is a TGraphic; otherwise it is
    // freed here and the result is null.
    if (Graphic) Made.release();
    return Graphic;
  }
  return nullptr;
}
