/*
 * Writes charts as native files or streams, and recognises such streams when reading. A binary
 * chart is a 4-byte header, magic and then version, followed by the streamed component; the text
 * form is made by writing the binary one to memory and converting it. Saving to a file and saving
 * through the engine's hook both end in SaveChartToStream. The hook and the streamable chart
 * classes are in place only between startup and shutdown.
 */
#include "chart/editors/export/PlotStore.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/Classes.h"
#include "platform/classes/ObjectText.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

// The series data exporters are in PlotStoreData.cpp.

namespace {

// The first 4 bytes at the stream's position; false when fewer are left.
bool PeekHeader(TStream* Stream, Byte (&Header)[4]) {
  if (!Stream) return false;
  const Int64 Start = Stream->Position();
  const Int64 Got = Stream->Read(Header, 4);
  // Put back even after a short read, so that a test never uses up the stream.
  Stream->SetPosition(Start);
  return Got == 4;
}

bool HasMagic(const Byte (&Header)[4]) {
  // Low byte first, whatever the machine's byte order; SaveChartToStream writes it the same way.
  return (Header[0] | (Header[1] << 8)) == ChartStreamMagic;
}

}  // namespace

bool IsChartStream(TStream* Stream) {
  Byte Header[4];
  if (!PeekHeader(Stream, Header)) return false;
  // The text form has no magic. It starts with the word "object", of which only the first letter
  // is tested.
  return HasMagic(Header) || Header[0] == 'O' || Header[0] == 'o';
}

bool IsBinaryChartStream(TStream* Stream) {
  Byte Header[4];
  return PeekHeader(Stream, Header) && HasMagic(Header);
}

std::string AddChartExtension(const std::string& FileName) {
  return ExtractFileExt(FileName).empty() ? FileName + "." + PlotFileExtension : FileName;
}

void ConvertChartStreamToText(TStream* Source, TStream* Destination) {
  if (!IsChartStream(Source)) throw ChartException(MsgWrongPwkFileFormat);
  if (IsBinaryChartStream(Source)) {
    // Skips the chart header, as the converter expects the component signature next.
    Source->Seek(4, soCurrent);
    ObjectBinaryToText(Source, Destination);
    return;
  }
  const Int64 Left = Source->Size() - Source->Position();
  if (Left > 0) Destination->CopyFrom(Source, Left);
}

void SaveChartToStream(TCustomAxisPanel* Chart, TStream* Stream, bool IncludeData, bool TextForm) {
  if (!Chart || !Stream) throw EInvalidOperation("No chart or no stream to save the chart into");
  std::unique_ptr<TMemoryStream> Memory;
  TStream* Target = Stream;
  if (TextForm) {
    Memory = std::make_unique<TMemoryStream>();
    Target = Memory.get();
  }
  const Word Header[2] = {ChartStreamMagic, ChartStreamVersion};
  const Byte Bytes[4] = {static_cast<Byte>(Header[0] & 0xFF), static_cast<Byte>(Header[0] >> 8),
                         static_cast<Byte>(Header[1] & 0xFF), static_cast<Byte>(Header[1] >> 8)};
  Target->WriteBuffer(Bytes, 4);
  {
    // The file carries no chart name, so that it reads into a chart of any
    // name. Name and flags come back whatever happens to the stream: a
    // chart left nameless or with its series marked would save and stream
    // wrongly from then on.
    const bool Designing = Chart->ComponentState().Contains(csDesigning);
    const std::string OldName = Chart->Name();
    std::vector<TChartSeries*> Marked;
    TScopeGuard Restore([&] {
      for (TChartSeries* S : Marked) {
        S->ForceStoredData = false;
        S->OmitStoredData = false;
      }
      if (!Designing && Chart->Name() != OldName) Chart->SetName(OldName);
    });
    if (!Designing) Chart->SetName("");
    for (Integer I = 0; I < Chart->SeriesTotal(); ++I) {
      TChartSeries* S = Chart->SeriesAt(I);
      // Listed before its flags change, so the guard also resets a series if something throws
      // midway.
      Marked.push_back(S);
      S->ForceStoredData = IncludeData;
      S->OmitStoredData = !IncludeData;
    }
    // The writer is buffered. The block ends its life before the memory stream is read below.
    TWriter Writer(Target, 4096);
    // A chart without an owner acts as its own root.
    Writer.SetRoot(Chart->Owner() ? Chart->Owner() : Chart);
    Writer.WriteSignature();
    Writer.WriteComponent(Chart);
  }
  if (TextForm) {
    // Without rewinding, the header check would find no bytes left and reject the stream.
    Memory->SetPosition(0);
    ConvertChartStreamToText(Memory.get(), Stream);
  }
}

std::string SaveChartToFile(TCustomAxisPanel* Chart, const std::string& FileName, bool IncludeData, bool TextForm) {
  TAtomicFileStream File(AddChartExtension(FileName));
  SaveChartToStream(Chart, &File, IncludeData, TextForm);
  // An exception while saving skips this, so a half-written chart is not committed.
  File.Commit();
  return File.Note();
}

void SaveChartToStreamForEngine(TComponent* Chart, TStream* Stream, bool WithData, bool TextFormat) {
  auto* Panel = dynamic_cast<TCustomAxisPanel*>(Chart);
  if (!Panel) throw EInvalidOperation("Only charts can be saved as chart files");
  SaveChartToStream(Panel, Stream, WithData, TextFormat);
}

void PlotStoreStartup() {
  RegisterClasses({TChartChart::StaticClass(), TODBCChart::StaticClass()});
  SaveChartToStreamHook = &SaveChartToStreamForEngine;
}

void PlotStoreShutdown() {
  // Clears the hook only if it is still ours; one set by others stays.
  if (SaveChartToStreamHook == &SaveChartToStreamForEngine) SaveChartToStreamHook = nullptr;
  UnRegisterClasses({TChartChart::StaticClass(), TODBCChart::StaticClass()});
}
