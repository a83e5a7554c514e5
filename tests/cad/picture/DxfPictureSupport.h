#pragma once
// The drawing picture tests' first step: a DXF text read by a drawing picture
// (the picture class registered as at start-up).
#include "cad/picture/DXFImage.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

inline std::unique_ptr<TcdDXFImage> PictureOfDxfText(const std::string& Text) {
  RegisterDXFImageClass();
  auto Image = std::make_unique<TcdDXFImage>();
  TMemoryStream Stream;
  Stream.SetSize(static_cast<Int64>(Text.size()));
  std::memcpy(Stream.Memory(), Text.data(), Text.size());
  Stream.SetPosition(0);
  Image->LoadFromStream(&Stream);
  return Image;
}

// The metafile size the map asks for: the drawing's longer side Long
// hundredths of a millimetre, the other in proportion.
inline void ExportSizeAsTheMap(const TcdDXFImage& Image, Integer Long, Integer& W, Integer& H) {
  const TCADBox3D& Box = Image.DrawingBox;
  const double BW = std::fabs(Box.x2 - Box.x1), BH = std::fabs(Box.y1 - Box.y2);
  W = BW >= BH ? Long : std::max<Integer>(1, static_cast<Integer>(Long * BW / BH));
  H = BH >= BW ? Long : std::max<Integer>(1, static_cast<Integer>(Long * BH / BW));
}

// The bytes a recording takes.
inline size_t MetafileBytes(const TMetafile& Meta) { return GetEnhMetaFileBits(Meta.Handle(), 0, nullptr); }
