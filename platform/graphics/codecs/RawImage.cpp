/*
 * Guards picture sizes, gives bounds-checked access to single pixels and turns true-colour pixels
 * into palette indexes. Decoders call the size check on header dimensions before allocating, and
 * SetSize passes through the same check. Pixels lie row by row, so column X of row Y is at Y *
 * Width + X.
 */
#include "platform/graphics/codecs/RawImage.h"

#include <string>
#include <unordered_map>

void CheckRawImageSize(Int64 Width, Int64 Height, const TRawImageLimits& Limits,
                       const char* Format) {
  const std::string What = std::string(Format) + " image: " + std::to_string(Width) + " x " +
                           std::to_string(Height) + " pixels";
  // Must come first: the division further down relies on Height being above zero.
  if (Width <= 0 || Height <= 0) throw EInvalidGraphic(What + " is an empty picture");
  if (Width > Limits.MaxDimension || Height > Limits.MaxDimension)
    throw EInvalidGraphic(What + " exceed the limit of " + std::to_string(Limits.MaxDimension) +
                          " pixels per side");
  // Divide: the product of two 65535s would still fit, but the limits may not be small.
  if (Width > Limits.MaxPixels / Height)
    throw EInvalidGraphic(What + " exceed the limit of " + std::to_string(Limits.MaxPixels) +
                          " pixels");
}

void TRawImage::SetSize(Integer AWidth, Integer AHeight, uint32_t Fill,
                        const TRawImageLimits& Limits) {
  CheckRawImageSize(AWidth, AHeight, Limits, "Raw");
  // Width and Height change only once the allocation has succeeded, so a throw leaves the old
  // dimensions in place.
  Pixels.assign(size_t(AWidth) * size_t(AHeight), Fill);
  Width = AWidth;
  Height = AHeight;
}

uint32_t TRawImage::Pixel(Integer X, Integer Y) const {
  CheckIndex(X, Width, "Pixel column");
  CheckIndex(Y, Height, "Pixel row");
  return Pixels.at(size_t(Y) * size_t(Width) + size_t(X));
}

void TRawImage::SetPixel(Integer X, Integer Y, uint32_t Value) {
  CheckIndex(X, Width, "Pixel column");
  CheckIndex(Y, Height, "Pixel row");
  Pixels.at(size_t(Y) * size_t(Width) + size_t(X)) = Value;
}

bool IndexColours(const std::vector<uint32_t>& Pixels, const std::vector<uint32_t>& Preferred,
                  std::vector<uint32_t>& Palette, std::vector<Byte>& Indexes) {
  auto Try = [&](const std::vector<uint32_t>& Start, bool Grow) {
    std::unordered_map<uint32_t, Byte> Lookup;
    // Clears what a failed earlier attempt left behind. Preferred must not be the same vector as
    // Palette, or this would empty Start too.
    Palette.clear();
    for (uint32_t C : Start) {  // every entry keeps its place; a repeat maps to the first
      Lookup.emplace(C, Byte(Palette.size()));
      Palette.push_back(C);
    }
    Indexes.resize(Pixels.size());
    for (size_t I = 0; I < Pixels.size(); ++I) {
      auto It = Lookup.find(Pixels[I]);
      if (It == Lookup.end()) {
        // With 256 entries the last index is 255, the most a Byte holds; a 257th colour ends the
        // attempt, leaving Palette and Indexes half filled.
        if (!Grow || Palette.size() == 256) return false;
        It = Lookup.emplace(Pixels[I], Byte(Palette.size())).first;
        Palette.push_back(Pixels[I]);
      }
      Indexes[I] = It->second;
    }
    return true;
  };
  if (!Preferred.empty() && Preferred.size() <= 256 && Try(Preferred, false)) return true;
  return Try({}, true);
}
