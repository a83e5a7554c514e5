#include "cad/io/dwg/DWGConverter.h"

#include "cad/io/DXF.h"
#include "cad/io/dwg/DWG12.h"
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstring>

TcdDWGConverter::TcdDWGConverter() { CreateStandardSections(); }

TcdDWGConverter::~TcdDWGConverter() {
  // The drawing goes first: its entities may still point at kept objects.
  ClearDrawing();
  FKept.clear();
}

void TcdDWGConverter::CreateSectionTable() {
  TcdDXFConverter::CreateSectionTable();
  CreateStandardSections();
}

void TcdDWGConverter::BeginReading() {
  FStop = true;
  TcdDXFConverter::BeginReading();
}

void TcdDWGConverter::KeepObject(std::unique_ptr<TcdDXFEntity> Object) {
  if (Object) FKept.push_back(std::move(Object));
}

TdwgLoadResult ReadDwgSource(TcdDWGConverter& Converter,
                             const std::function<void(Integer Stage, Integer Percent)>& OnProgress) {
  CadIoStartup();
  TdwgLoadResult Result;
  TMemoryStream* Source = Converter.SourceStream();
  const size_t Size = Source ? static_cast<size_t>(Source->Size()) : 0;
  if (Size == 0) return Result;  // an empty drawing
  const Byte* File = static_cast<const Byte*>(Source->Memory());
  const std::string Tag(reinterpret_cast<const char*>(File), std::min<size_t>(Size, 6));
  Result.Version = DwgVersionFromTag(Tag);
  if ((Result.Version == DwgR2004 || Result.Version == DwgR2007) && Size >= 25 && File[24] != 0)
    throw EdwgError(DwgMsgEncrypted);
  if (!DwgVersionReadable(Result.Version))
    throw EdwgError("Drawings of DWG version \"" + Tag + "\" cannot be read yet");
  Converter.ClearStop();
  {
    TcdDXFConverterRead Read(&Converter, nullptr);
    // Release 12 and older: byte records of their own.
    std::unique_ptr<TdwgReader> Own = Result.Version <= 3 ? std::make_unique<Tdwg12Reader>(&Converter)
                                                          : std::make_unique<TdwgReader>(&Converter);
    TdwgReader& Reader = *Own;
    Reader.SetVersion(Result.Version);
    // Paged files are read in their rebuilt form; the drawing keeps the
    // file's own bytes (saving the picture writes those).
    std::vector<Byte> Rebuilt;
    if (Result.Version == DwgR2004) Rebuilt = ConvertAC1018File(File, Size, Converter.LoadNotes());
    if (Result.Version == DwgR2007) Rebuilt = ConvertAC1021File(File, Size, Converter.LoadNotes());
    if (!Rebuilt.empty()) Reader.SetFile(Rebuilt.data(), Rebuilt.size());
    Reader.OnProgress = OnProgress;
    Reader.ReadAll();
    Result.Isolines = Reader.Isolines();
  }
  return Result;
}

void LoadDwgStream(TcdDWGConverter& Converter, TStream* Stream, const std::string& Name) {
  try {
    Converter.LoadSourceFromStream(Stream);
    ReadDwgSource(Converter);
    Converter.ApplyDrawOrder();
    Converter.PrepareViewAndLayouts();
  } catch (Exception& E) {
    E.SetMessage(Name + ": " + E.Message());
    throw;
  }
}

void LoadDwgFile(TcdDWGConverter& Converter, const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  if (Converter.FileChain().empty()) Converter.SetFileChain({FileName});
  LoadDwgStream(Converter, &Stream, FileName);
}
