#pragma once
// The drawing database of a binary drawing, and the whole load of one.
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TMemoryStream;

class TcdDWGConverter : public TcdDXFConverter {
public:
  TcdDWGConverter();
  ~TcdDWGConverter() override;

  // The six tables exist from the start.
  void CreateSectionTable() override;
  // Whether the load in progress was asked to stop (BeginReading): the
  // readers stop between two objects.
  bool StopRequested() const;

  // The source kept with the drawing: a copy of the whole of Stream
  // (KeepSourceCopy), and its memory (nullptr: none).
  void LoadSourceFromStream(TStream* Stream);
  TMemoryStream* SourceStream() const;

  // Keeps a model object that no group took (an owner refused it, or an
  // image definition kept by reference): something of the drawing or the
  // object map may still point at it, so it lives as long as the drawing.
  void KeepObject(std::unique_ptr<TcdDXFEntity> Object);
  // The same while a failed read unwinds: never allocates (KeepObject keeps
  // room for one object per level of nested reads).
  void KeepObjectUnwinding(std::unique_ptr<TcdDXFEntity>& Object) noexcept;
  size_t KeptObjectCount() const { return FKept.size(); }

  // The metric flag the picture takes: MEASUREMENT of the header.
  bool Metric() const { return Header().MEASUREMENT; }

private:
  std::vector<std::unique_ptr<TcdDXFEntity>> FKept;
};

// Reads a binary drawing (path) into the converter with the model's
// finishing: EFOpenError when it cannot be opened; EReadError or EdwgError
// naming the file on damaged or unsupported files. Damaged objects are
// dropped and noted in Converter.LoadNotes(). An empty file is an empty
// drawing.
void LoadDwgFile(TcdDWGConverter& Converter, const std::string& FileName);
// The same for the whole of a stream; Name stands for the file.
void LoadDwgStream(TcdDWGConverter& Converter, TStream* Stream, const std::string& Name);
// The reader run over the converter's source copy, as a picture uses it;
// the ISOLINES value read (for the picture's metric flag when asked), and the
// progress in percent.
struct TdwgLoadResult {
  Integer Isolines = 0;
  Byte Version = 0;
};
// Out of memory, ReadDwgSource gives the memory back (the drawing too) and
// raises EOutOfMemory with this text; the callers put the file's name before it.
std::string DwgOutOfMemoryText(size_t FileSize, size_t EntriesDone, size_t MapEntries);
TdwgLoadResult ReadDwgSource(TcdDWGConverter& Converter,
                             const std::function<void(Integer Stage, Integer Percent)>& OnProgress = nullptr);
