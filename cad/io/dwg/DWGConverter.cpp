#include "cad/io/dwg/DWGConverter.h"

#include "cad/io/DXF.h"
#include "cad/io/DXFLoad.h"
#include "cad/io/dwg/DWG12.h"
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/io/shared/DXFCodePages.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <new>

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

void TcdDWGConverter::LoadSourceFromStream(TStream* Stream) { KeepSourceCopy(*this, Stream); }

TMemoryStream* TcdDWGConverter::SourceStream() const { return SourceMemory(*this); }

bool TcdDWGConverter::StopRequested() const {
  const TcdDXFLoad* Load = CurrentLoad(*this);
  return Load && Load->StopRequested();
}

namespace {

// Room kept for the objects of the reads a failure unwinds: one per level.
constexpr size_t KeptReserve = DwgMaxReadDepth + 2;

}  // namespace

void TcdDWGConverter::KeepObject(std::unique_ptr<TcdDXFEntity> Object) {
  if (FKept.capacity() - FKept.size() <= KeptReserve) FKept.reserve(2 * FKept.capacity() + KeptReserve + 1);
  if (Object) FKept.push_back(std::move(Object));
}

void TcdDWGConverter::KeepObjectUnwinding(std::unique_ptr<TcdDXFEntity>& Object) noexcept {
  if (!Object) return;
  // Something of the drawing may point at it: rather kept than freed. Room
  // is always there (KeepObject); were it not, the object would rather be
  // given up than freed.
  if (FKept.size() < FKept.capacity())
    FKept.push_back(std::move(Object));
  else
    (void)Object.release();
}

TdwgLoadResult ReadDwgSource(TcdDWGConverter& Converter,
                             const std::function<void(Integer Stage, Integer Percent)>& OnProgress) {
  Converter.SetTextDecoder(&DrawingTextDecoder());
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
  // Room for the objects a failure unwinding the reads keeps.
  Converter.KeepObject(nullptr);
  {
    TcdDXFLoad Load(&Converter);
    std::unique_ptr<TdwgReader> Own;
    std::vector<Byte> Rebuilt;
    try {
      // Release 12 and older: byte records of their own.
      Own = Result.Version <= 3 ? std::make_unique<Tdwg12Reader>(&Converter) : std::make_unique<TdwgReader>(&Converter);
      TdwgReader& Reader = *Own;
      Reader.SetVersion(Result.Version);
      // Paged files are read in their rebuilt form; the drawing keeps the
      // file's own bytes (saving the picture writes those).
      if (Result.Version == DwgR2004) Rebuilt = ConvertAC1018File(File, Size, Converter.LoadNotes());
      if (Result.Version == DwgR2007) Rebuilt = ConvertAC1021File(File, Size, Converter.LoadNotes());
      if (!Rebuilt.empty()) Reader.SetFile(Rebuilt.data(), Rebuilt.size());
      Reader.OnProgress = OnProgress;
      Reader.ReadAll();
      Result.Isolines = Reader.Isolines();
    } catch (const std::bad_alloc&) {
      // The memory goes back before anything else runs (the read's end
      // below, the message): the reader, the rebuilt file, the drawing.
      const size_t Read = Own ? Own->EntriesDone() : 0, Mapped = Own ? Own->ObjectMap().size() : 0;
      Own.reset();
      std::vector<Byte>().swap(Rebuilt);
      Converter.ClearDrawing();
      throw EOutOfMemory(DwgOutOfMemoryText(Size, Read, Mapped));
    }
  }
  return Result;
}

std::string DwgOutOfMemoryText(size_t FileSize, size_t EntriesDone, size_t MapEntries) {
  std::string S = "Not enough memory to read the drawing of " + std::to_string(FileSize) + " bytes";
  if (MapEntries > 0)
    S += ": it stopped after " + std::to_string(EntriesDone) + " of the " + std::to_string(MapEntries) +
         " entries of its object map";
  return S + ". Nothing of it was loaded.";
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
