// Regions, 3-D solids and bodies (their modeller data into the model's text
// form) and proxy entities (their graphics into children).
#include "cad/io/dwg/DWGFrames.h"

#include "cad/io/shared/DWGProxyGraphics.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr char AcisSeparator = 127;
constexpr size_t AcisBinaryBlock = 1024;

Integer AcisInt32(const Byte* P) {
  return static_cast<Integer>(static_cast<Cardinal>(P[0]) | static_cast<Cardinal>(P[1]) << 8 |
                              static_cast<Cardinal>(P[2]) << 16 | static_cast<Cardinal>(P[3]) << 24);
}

Double AcisDouble(const Byte* P) {
  Double V;
  std::memcpy(&V, P, 8);
  return V;
}

}  // namespace

std::string DwgAcisBinaryToText(const Byte* Data, size_t Size) {
  // Local settings: the numbers never depend on the process's separator.
  TFormatSettings Dot;
  Dot.DecimalSeparator = '.';
  Dot.ThousandSeparator = ',';
  std::string Out;
  Out.reserve(Size + Size / 2);
  bool IntCurve = false;
  std::string Last21;
  size_t K = 0;
  const auto Has = [&](size_t N) { return N <= Size - K; };
  const auto Number = [&](Double V) {
    Out += AcisSeparator;
    Out += FloatToStr(V, Dot);
  };
  while (K < Size) {
    const Byte Tag = Data[K++];
    switch (Tag) {
      case 4:
        if (!Has(4)) return Out;
        Out += AcisSeparator;
        Out += std::to_string(AcisInt32(Data + K));
        K += 4;
        break;
      case 6:
        if (!Has(8)) return Out;
        Number(AcisDouble(Data + K));
        K += 8;
        break;
      case 7:
      case 13:
      case 14: {
        if (!Has(1)) return Out;
        const size_t L = Data[K++];
        if (!Has(L)) return Out;
        const std::string_view Bytes(reinterpret_cast<const char*>(Data + K), L);
        K += L;
        if (Tag == 7) {
          Out += AcisSeparator;
          Out += std::to_string(L);
          Out += AcisSeparator;
          Out += Bytes;
        } else if (Tag == 13) {
          Out += Bytes;
        } else {
          Out += Bytes;
          Out += '-';
          IntCurve = Bytes == "intcurve";
        }
        break;
      }
      case 12:
        if (!Has(4)) return Out;
        Out += AcisSeparator;
        Out += '$';
        Out += std::to_string(AcisInt32(Data + K));
        K += 4;
        break;
      case 15:
        Out += AcisSeparator;
        Out += '{';
        break;
      case 16:
        Out += AcisSeparator;
        Out += '}';
        break;
      case 17:
        Out += AcisSeparator;
        Out += '#';
        break;
      case 19:
      case 20:
        if (!Has(24)) return Out;
        for (int N = 0; N < 3; ++N, K += 8) Number(AcisDouble(Data + K));
        break;
      case 21: {
        if (!Has(1)) return Out;
        const Byte E = Data[K++];
        // Values other than 0 and 2 repeat what the previous one gave.
        if (E == 0)
          Last21 = std::string(1, AcisSeparator) + (IntCurve ? "full" : "open");
        else if (E == 2)
          Last21 = std::string(1, AcisSeparator) + "periodic";
        Out += Last21;
        IntCurve = false;
        break;
      }
      default: break;
    }
  }
  return Out;
}

void TdwgACISEntity::ReadEntityData(TdwgBitCursor& C) {
  auto* A = static_cast<TcdDXFACISEntity*>(Entity);
  A->Data.clear();
  const Byte Mode = C.ReadBits2();
  A->TextBlocks = Mode != 0;
  if (C.ReadRawChar() != 64) return;
  C.ReadBitDouble();
  const UInt64 End = DwgFieldsEnd(*this, C);
  const auto BytesLeft = [&] { return End > C.Position() ? (End - C.Position()) / 8 : 0; };
  if (Mode != 0) {
    // Counted text blocks, each bounded by the bits left.
    for (;;) {
      const UInt64 Stated = static_cast<Cardinal>(C.ReadBitLong());
      if (Stated == 0) break;
      const UInt64 N = std::min<UInt64>(Stated, BytesLeft());
      std::string Block;
      Block.reserve(static_cast<size_t>(N));
      for (UInt64 K = 0; K < N; ++K) {
        const Byte B = C.ReadRawChar();
        if (B == 9)
          Block += ' ';
        else if (B >= 32 && B <= 127)
          Block += static_cast<char>((159 - B) ^ 95);
      }
      A->Data += Block;
      if (N < Stated) break;
    }
    return;
  }
  // Binary data in blocks of 1024 bytes up to its end marker, never past the
  // object's end. The marker is looked for in each new block and the 18
  // bytes before it, where a marker split by the block border begins.
  std::string Binary;
  Binary.reserve(static_cast<size_t>(BytesLeft()));
  for (;;) {
    const size_t N = static_cast<size_t>(std::min<UInt64>(AcisBinaryBlock, BytesLeft()));
    if (N == 0) break;
    const size_t Old = Binary.size();
    Binary.resize(Old + N);
    C.ReadRawBytes(Binary.data() + Old, N);
    const size_t From = Old > DwgAcisEndMarkerSize - 1 ? Old - (DwgAcisEndMarkerSize - 1) : 0;
    const size_t At = Binary.find(std::string_view(DwgAcisEndMarker, DwgAcisEndMarkerSize), From);
    if (At != std::string::npos) {
      // Back to just after the marker.
      C.Retreat(static_cast<UInt64>(Binary.size() - At - DwgAcisEndMarkerSize) * 8);
      Binary.resize(At);
      break;
    }
  }
  std::string Text = DwgAcisBinaryToText(reinterpret_cast<const Byte*>(Binary.data()), Binary.size());
  for (char& Ch : Text) Ch = static_cast<char>(Ch ^ 95);
  A->Data = std::move(Text);
}

// --- Proxies -------------------------------------------------------------------------------------

void TdwgProxy::ReadPreviewGraphics(TdwgBitCursor& C, UInt64 Bytes) {
  auto* Proxy = dynamic_cast<TcdDXFProxy*>(Entity);
  if (!Proxy || Bytes == 0) return;
  std::vector<Byte> Data(static_cast<size_t>(Bytes));
  C.ReadRawBytes(Data.data(), Data.size());
  DecodeProxyGraphics(*Proxy, Data.data(), 0, Data.size());
}

void TdwgProxy::ReadEntityData(TdwgBitCursor& C) {
  // The proxy's own data is not read: its handles follow where the object's
  // size says (AC1021: in the handle stream).
  if (Version < DwgR2007 && FDataSizeBits > 0 && FDataSizeBits <= C.End()) C.SetPosition(FDataSizeBits);
}
