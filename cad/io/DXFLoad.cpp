/*
 * Keeps a drawing's source bytes so that they can be written out again, and brackets a read on the
 * converter. The Keep functions wrap a stream or a file name in a source object and hand it to the
 * converter; SourceMemory later finds the memory stream by the source's type, and a load takes its
 * total from it. A load puts itself in front of the one already set on the converter and its
 * destructor puts that one back, so nested loads must end in the reverse order of their start.
 */
#include "cad/io/DXFLoad.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

// --- Sources ---------------------------------------------------------------------------------

TcdDXFSourceCopy::~TcdDXFSourceCopy() {
  if (FOwns) delete FStream;
}

bool TcdDXFSourceCopy::HasBytes() const { return FStream && FStream->Size() > 0; }

void TcdDXFSourceCopy::CopyTo(TStream* Stream) const {
  if (Stream && FStream && FStream->Size() > 0) Stream->WriteBuffer(FStream->Memory(), FStream->Size());
}

void TcdDXFSourceFile::CopyTo(TStream* Stream) const {
  if (!Stream || !HasBytes()) return;
  TDateTime Age = 0;
  const bool Known = FileAge(FFileName, Age);
  TFileStream File(FFileName, fmOpenRead | fmShareDenyNone);
  // Tested before the first byte is written, so a changed file leaves Stream untouched. An age
  // that cannot be read counts as a change.
  if (!Known || Age != FAge || File.Size() != FSize)
    throw EWriteError(FFileName + " changed since the drawing was read from it: its drawing cannot be written");
  std::vector<Byte> Piece(size_t(1) << 20);
  for (Int64 Left = FSize; Left > 0;) {
    const Int64 Want = std::min<Int64>(Left, static_cast<Int64>(Piece.size()));
    File.ReadBuffer(Piece.data(), Want);
    Stream->WriteBuffer(Piece.data(), Want);
    Left -= Want;
  }
}

void KeepSourceCopy(TcdDXFConverter& Converter, TStream* Stream) {
  auto Copy = std::make_unique<TMemoryStream>();
  if (Stream) Copy->LoadFromStream(Stream);
  // Copy still owns the stream while the source is allocated, so a failed allocation frees it; the
  // release comes once the source owns it.
  auto Source = std::make_unique<TcdDXFSourceCopy>(Copy.get(), true);
  Copy.release();
  Converter.SetSource(std::move(Source));
}

void KeepSourceStream(TcdDXFConverter& Converter, TMemoryStream* Stream, bool Owns) {
  if (!Stream) {
    Converter.ReleaseSource();
    return;
  }
  std::unique_ptr<TMemoryStream> Owned(Owns ? Stream : nullptr);
  auto Source = std::make_unique<TcdDXFSourceCopy>(Stream, Owns);
  (void)Owned.release();
  Converter.SetSource(std::move(Source));
}

void KeepSourceFile(TcdDXFConverter& Converter, const std::string& FileName, Int64 Size, TDateTime Age) {
  Converter.SetSource(std::make_unique<TcdDXFSourceFile>(FileName, Size, Age));
}

TMemoryStream* SourceMemory(const TcdDXFConverter& Converter) {
  const auto* Copy = dynamic_cast<const TcdDXFSourceCopy*>(Converter.Source());
  return Copy ? Copy->Stream() : nullptr;
}

// --- Loads ------------------------------------------------------------------------------------

TcdDXFLoad::TcdDXFLoad(TcdDXFConverter* Converter)
    : FConverter(Converter), FOuter(Converter->Load()), FUncaught(std::uncaught_exceptions()) {
  // Counts this load's usage on top of those the outer loads hold: 1 for a first load, 2 for one
  // inside it.
  FHeldUsages = (FOuter ? FOuter->HeldUsages() : 0) + 1;
  FConverter->AddUsage();
  FConverter->SetLoad(this);
  FConverter->SetReadingState(true);
}

TcdDXFLoad::~TcdDXFLoad() {
  FConverter->SetLoad(FOuter);
  // The finishing of a read (standard line types, font notes) allocates:
  // while a read's error unwinds (out of memory among them) only the flag
  // is reset.
  if (std::uncaught_exceptions() == FUncaught) {
    try {
      FConverter->SetReadingState(false);
    } catch (...) {
      FConverter->EndReadingQuietly();
    }
  } else {
    FConverter->EndReadingQuietly();
  }
  // Comes last, because giving up the usage may free the converter that the lines above still
  // call.
  FConverter->ReleaseUsage();
}

void TcdDXFLoad::Stop() {
  FReadOffset = 0;
  FStopRequested = true;
  if (FOuter) FOuter->Stop();
}

Int64 TcdDXFLoad::Total() const {
  if (TMemoryStream* Memory = SourceMemory(*FConverter)) return Memory->Size();
  return FStreamedSourceSize;
}

TcdDXFLoad* CurrentLoad(const TcdDXFConverter& Converter) { return dynamic_cast<TcdDXFLoad*>(Converter.Load()); }
