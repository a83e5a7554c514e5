#pragma once
// The load of a drawing, the readers' own state: the source they read (a
// copy of the bytes kept with the drawing, or the file read in pieces), the
// position reached, the stop signal and the progress. A reader holds a load
// while it reads and lends it to the drawing (TcdDrawingLoad), so that the
// drawing's pictures see the progress and its last user letting go stops
// the read.
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Types.h"

#include <string>

class TStream;
class TMemoryStream;

// The source as a copy in memory (or a stream lent by its owner).
class TcdDXFSourceCopy : public TcdDrawingSource {
public:
  // Owns: the copy frees Stream with itself.
  TcdDXFSourceCopy(TMemoryStream* Stream, bool Owns) : FStream(Stream), FOwns(Owns) {}
  ~TcdDXFSourceCopy() override;
  TcdDXFSourceCopy(const TcdDXFSourceCopy&) = delete;
  TcdDXFSourceCopy& operator=(const TcdDXFSourceCopy&) = delete;
  TMemoryStream* Stream() const { return FStream; }
  bool Owns() const { return FOwns; }
  bool HasBytes() const override;
  void CopyTo(TStream* Stream) const override;

private:
  TMemoryStream* FStream;
  bool FOwns;
};

// A source read in pieces from a file and not kept: the file stands for it
// (its size and time as read).
class TcdDXFSourceFile : public TcdDrawingSource {
public:
  TcdDXFSourceFile(std::string FileName, Int64 Size, TDateTime Age)
      : FFileName(std::move(FileName)), FSize(Size), FAge(Age) {}
  bool HasBytes() const override { return !FFileName.empty() && FSize > 0; }
  // The file when it is as it was read; EWriteError naming it when it
  // changed since.
  void CopyTo(TStream* Stream) const override;

private:
  std::string FFileName;
  Int64 FSize;
  TDateTime FAge;
};

// Copies the whole of Stream (nullptr: an empty copy) and keeps the copy
// with the drawing.
void KeepSourceCopy(TcdDXFConverter& Converter, TStream* Stream);
// Keeps Stream as the drawing's source (Owns: freed with it; nullptr: none).
void KeepSourceStream(TcdDXFConverter& Converter, TMemoryStream* Stream, bool Owns);
// Keeps the file a drawing is read from in pieces as its source.
void KeepSourceFile(TcdDXFConverter& Converter, const std::string& FileName, Int64 Size, TDateTime Age);
// The memory copy of the drawing's source, or nullptr.
TMemoryStream* SourceMemory(const TcdDXFConverter& Converter);

// One load into a drawing: holds a usage of the converter and lends itself
// to it, with the reading state set, until it ends; the converter may be
// freed when it ends. A load made while another runs on the same drawing
// stands in for it until it ends.
class TcdDXFLoad : public TcdDrawingLoad {
public:
  explicit TcdDXFLoad(TcdDXFConverter* Converter);
  ~TcdDXFLoad() override;
  TcdDXFLoad(const TcdDXFLoad&) = delete;
  TcdDXFLoad& operator=(const TcdDXFLoad&) = delete;

  TcdDXFConverter* Converter() const { return FConverter; }
  // Whether the last other user let go (the reader should stop).
  bool Abandoned() const { return FConverter->UsageCount() <= 1; }

  // The position the reader reached (its offset in the source).
  void SetReadOffset(Int64 Offset) { FReadOffset = Offset + 1; }
  // The size of a source read in pieces (no source memory).
  void SetStreamedSourceSize(Int64 Size) { FStreamedSourceSize = Size; }

  // TcdDrawingLoad: the stop signal sets the position back to the start
  // (the DXF reader looks there) and stays asked (the binary readers ask).
  void Stop() override;
  bool StopRequested() const { return FStopRequested; }
  // Final: the reader asks it at every group.
  Int64 Position() const final { return FReadOffset; }
  Int64 Total() const override;
  Integer HeldUsages() const override { return FHeldUsages; }

private:
  TcdDXFConverter* FConverter;
  TcdDrawingLoad* FOuter;
  Integer FHeldUsages;
  int FUncaught;
  // The position plus one: 0 before the first object and once stopped.
  Int64 FReadOffset = 0;
  Int64 FStreamedSourceSize = 0;
  bool FStopRequested = false;
};

// The load lent to the drawing, or nullptr when none is (or it is no
// reader's load).
TcdDXFLoad* CurrentLoad(const TcdDXFConverter& Converter);
