// Reading a metafile's file image: the header and the record chain, each
// size checked against the data before it is used.
#include "platform/graphics/EmfInternal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace emf {

namespace {

// Throws, so the checks in Parse need no return after a failure, and the code below each one may
// rely on the condition it tested.
[[noreturn]] void Fail(const std::string& What) { throw EInvalidGraphic("Invalid metafile: " + What); }

}  // namespace

// Gives device pixels per 0.01 mm, the unit of rclFrame. A device 1920 pixels and 508 mm wide
// gives 1920 / 50800, about 0.0378. The millimetre fallback divides by a value that Parse has
// already required to be positive.
double FramePixelsX(const ENHMETAHEADER& H) {
  if (H.szlMicrometers.cx > 0) return H.szlDevice.cx * 10.0 / H.szlMicrometers.cx;
  return H.szlDevice.cx / (H.szlMillimeters.cx * 100.0);
}

double FramePixelsY(const ENHMETAHEADER& H) {
  if (H.szlMicrometers.cy > 0) return H.szlDevice.cy * 10.0 / H.szlMicrometers.cy;
  return H.szlDevice.cy / (H.szlMillimeters.cy * 100.0);
}

// The result is in 0.01 mm, like rclFrame. An empty or inverted frame on either axis makes both
// sizes come from the pixel bounds. Those include their last pixel, hence the + 1: 0 to 99 is 100
// pixels, about 2646 units at 0.0378 pixels per unit.
TSize PictureSizeMM(const ENHMETAHEADER& H) {
  // Converting to double before subtracting keeps extreme coordinates from overflowing the integer
  // type.
  double W = double(H.rclFrame.Right) - H.rclFrame.Left, Ht = double(H.rclFrame.Bottom) - H.rclFrame.Top;
  if (W <= 0 || Ht <= 0) {
    W = (double(H.rclBounds.Right) - H.rclBounds.Left + 1) / FramePixelsX(H);
    Ht = (double(H.rclBounds.Bottom) - H.rclBounds.Top + 1) / FramePixelsY(H);
  }
  auto Clamp = [](double V) { return static_cast<Integer>(std::clamp(std::round(V), 0.0, 2147483647.0)); };
  return {Clamp(W), Clamp(Ht)};
}

std::unique_ptr<TEnhMetaFileTag> Parse(TByteBuffer Bytes, bool Validate) {
  if (Bytes.size() < MinHeaderSize)
    Fail("the data has " + std::to_string(Bytes.size()) + " bytes, fewer than the " +
         std::to_string(MinHeaderSize) + "-byte header");
  if (Bytes.size() > MaxMetafileBytes) Fail("the data is larger than 2 GB");
  const Cardinal Total = static_cast<Cardinal>(Bytes.size());
  auto Mf = std::make_unique<TEnhMetaFileTag>();
  ENHMETAHEADER& H = Mf->Header;

  TRecordReader R(Bytes.data(), Total, 0, EMR_HEADER);
  H.iType = R.U32();
  if (H.iType != EMR_HEADER) Fail("it does not start with a header record (type " + std::to_string(H.iType) + ")");
  H.nSize = R.U32();
  H.rclBounds = R.Rect();
  H.rclFrame = R.Rect();
  H.dSignature = R.U32();
  if (H.dSignature != ENHMETA_SIGNATURE) Fail("wrong signature in the header");
  H.nVersion = R.U32();
  H.nBytes = R.U32();
  H.nRecords = R.U32();
  H.nHandles = R.U16();
  H.sReserved = R.U16();
  H.nDescription = R.U32();
  H.offDescription = R.U32();
  H.nPalEntries = R.U32();
  H.szlDevice.cx = R.I32();
  H.szlDevice.cy = R.I32();
  H.szlMillimeters.cx = R.I32();
  H.szlMillimeters.cy = R.I32();
  if (H.nSize < MinHeaderSize || H.nSize % 4 != 0 || H.nSize > Total)
    Fail("header size " + std::to_string(H.nSize) + " does not fit the " + std::to_string(Total) + "-byte data");
  // Data longer than nBytes is accepted; from here on nBytes, not Total, is the limit.
  if (H.nBytes < H.nSize || H.nBytes > Total)
    Fail("the header announces " + std::to_string(H.nBytes) + " bytes, the data has " + std::to_string(Total));
  if (H.szlDevice.cx <= 0 || H.szlDevice.cy <= 0 || H.szlMillimeters.cx <= 0 || H.szlMillimeters.cy <= 0)
    Fail("the reference device has no size");
  // The optional parts of the header end where the description or pixel
  // format starts, when those lie inside it.
  Cardinal HeaderEnd = H.nSize;
  if (H.nDescription && H.offDescription >= MinHeaderSize && H.offDescription < HeaderEnd) HeaderEnd = H.offDescription;
  if (HeaderEnd >= 100) {
    H.cbPixelFormat = R.U32();
    H.offPixelFormat = R.U32();
    H.bOpenGL = R.U32();
    if (H.cbPixelFormat && H.offPixelFormat >= MinHeaderSize && H.offPixelFormat < HeaderEnd)
      HeaderEnd = H.offPixelFormat;
  }
  // HeaderEnd only ever shrinks, so reaching this size means the three pixel format fields were
  // read and the reader stands at szlMicrometers.
  if (HeaderEnd >= HeaderSize) {
    H.szlMicrometers.cx = R.I32();
    H.szlMicrometers.cy = R.I32();
    // One bad value clears both, so the two axes fall back to millimetres together.
    if (H.szlMicrometers.cx <= 0 || H.szlMicrometers.cy <= 0) H.szlMicrometers = {};
  }
  if (H.nDescription) {
    // Testing the offset first keeps the unsigned subtraction from wrapping, and dividing avoids
    // overflow in doubling the count. With nBytes 200 and offset 100, at most 50 characters fit.
    if (H.offDescription > H.nBytes || H.nDescription > (H.nBytes - H.offDescription) / 2)
      Fail("the description of " + std::to_string(H.nDescription) + " characters lies outside the data");
    for (Cardinal I = 0; I < H.nDescription; ++I) {
      const size_t At = H.offDescription + 2 * static_cast<size_t>(I);
      Mf->Description.push_back(static_cast<char16_t>(Bytes[At] | (Bytes[At + 1] << 8)));
    }
    while (!Mf->Description.empty() && Mf->Description.back() == 0) Mf->Description.pop_back();
  }

  // The record chain, up to the end-of-file record.
  // Room for the records the header announces (no more than the data can
  // hold): a map holds millions of them.
  Mf->Records.reserve(std::min<size_t>(H.nRecords, H.nBytes / 8));
  // The header is record 0 of the list, so the loop starts right behind it.
  Mf->Records.push_back({0, EMR_HEADER, H.nSize});
  Cardinal Offset = H.nSize;
  bool Eof = false;
  while (Offset < H.nBytes) {
    if (H.nBytes - Offset < 8)
      Fail("record at offset " + std::to_string(Offset) + " is cut off after " + std::to_string(H.nBytes - Offset) + " bytes");
    TRecordReader Rec(Bytes.data() + Offset, 8, Offset, 0);
    const Cardinal Type = Rec.U32(), Size = Rec.U32();
    // A size of 0 would keep the loop at the same offset for ever. The upper limit keeps Offset at
    // or below nBytes, so the subtractions above cannot wrap.
    if (Size < 8 || Size % 4 != 0 || Size > H.nBytes - Offset)
      Fail("record " + std::to_string(Type) + " at offset " + std::to_string(Offset) + " has size " +
           std::to_string(Size) + ", " + std::to_string(H.nBytes - Offset) + " bytes remain");
    Mf->Records.push_back({Offset, Type, Size});
    Offset += Size;
    if (Type == EMR_EOF) {
      Eof = true;
      break;
    }
  }
  if (!Eof) Fail("the data ends without an end-of-file record");
  // Whatever follows the end-of-file record is dropped, and nBytes again equals the length of the
  // stored data.
  H.nBytes = Offset;
  Bytes.resize(Offset);
  // Records holds offsets rather than pointers, so its entries stay valid across the move.
  Mf->Bytes = std::move(Bytes);
  // Every record the player knows is decoded once, so that a malformed one
  // is reported now rather than half-way through drawing.
  if (Validate) Play(nullptr, *Mf, TRect{0, 0, 1, 1});
  return Mf;
}

}  // namespace emf
