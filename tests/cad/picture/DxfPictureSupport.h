#pragma once
// The drawing picture tests' first step: a DXF text read by a drawing picture
// (the picture class registered as at start-up).
#include "cad/picture/DXFImage.h"
#include "platform/classes/Streams.h"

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
