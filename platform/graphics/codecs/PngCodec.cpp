#include "platform/graphics/codecs/PngCodec.h"

#include "platform/classes/ByteReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// libpng reports errors by longjmp. Each call into it runs in a small function
// that holds the setjmp and only plain data, so that the jump skips no
// destructor; the C++ caller turns the failure into EInvalidGraphic.

namespace {

constexpr Byte PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate cannot expand by more than 1032:1; a header that needs more output
// than its file could hold is refused before the pixels are allocated.
constexpr size_t MaxDeflateRatio = 1032;

struct TPngError {
  char Text[256];
};

[[noreturn]] void OnPngError(png_structp Png, png_const_charp Message) {
  auto* Error = static_cast<TPngError*>(png_get_error_ptr(Png));
  if (Error) std::snprintf(Error->Text, sizeof Error->Text, "%s", Message ? Message : "error");
  png_longjmp(Png, 1);
}

// Warnings (a bad ancillary chunk, a wrong sRGB profile) never stop a picture.
void OnPngWarning(png_structp, png_const_charp) {}

[[noreturn]] void Fail(const TPngError& Error) {
  throw EInvalidGraphic(std::string("PNG image: ") + Error.Text);
}

// libpng pulls the bytes. No exception may cross it: a short file is
// reported its own way, before the reader could raise.
void ReadFromMemory(png_structp Png, png_bytep Out, png_size_t Count) {
  auto* Source = static_cast<TByteReader*>(png_get_io_ptr(Png));
  if (Count > Source->Remaining()) png_error(Png, "file truncated");
  Source->Read(Out, Count);
}

struct TPngHeader {
  png_uint_32 Width;
  png_uint_32 Height;
  int BitDepth;
  int ColourType;
  png_color Palette[256];
  int PaletteCount;
  png_byte Trans[256];
  int TransCount;
  bool HasTrans;
  png_uint_32 ResX;
  png_uint_32 ResY;
  int ResUnit;
  size_t SourceRowBytes;
  size_t OutRowBytes;
};

// Reads the chunks up to the pixels.
bool ReadPngHeader(png_structp Png, png_infop Info, TPngHeader* H) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_read_info(Png, Info);
  int Interlace = 0;
  png_get_IHDR(Png, Info, &H->Width, &H->Height, &H->BitDepth, &H->ColourType, &Interlace,
               nullptr, nullptr);
  png_colorp Palette = nullptr;
  int PaletteCount = 0;
  if (png_get_PLTE(Png, Info, &Palette, &PaletteCount) && Palette && PaletteCount > 0 &&
      PaletteCount <= 256) {
    std::memcpy(H->Palette, Palette, sizeof(png_color) * size_t(PaletteCount));
    H->PaletteCount = PaletteCount;
  }
  png_bytep Trans = nullptr;
  int TransCount = 0;
  png_color_16p TransColour = nullptr;
  if (png_get_tRNS(Png, Info, &Trans, &TransCount, &TransColour)) {
    H->HasTrans = true;
    if (Trans && TransCount > 0 && TransCount <= 256) {
      std::memcpy(H->Trans, Trans, size_t(TransCount));
      H->TransCount = TransCount;
    }
  }
  if (!png_get_pHYs(Png, Info, &H->ResX, &H->ResY, &H->ResUnit)) H->ResUnit = -1;
  H->SourceRowBytes = png_get_rowbytes(Png, Info);
  return true;
}

// Sets the transforms to 8-bit RGBA. Only after the size is checked: libpng
// allocates its row buffers here.
bool StartPngRows(png_structp Png, png_infop Info, TPngHeader* H) {
  if (setjmp(png_jmpbuf(Png))) return false;
  if (H->BitDepth == 16) png_set_scale_16(Png);  // rounds; stripping would truncate
  if (H->ColourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(Png);
  if (H->ColourType == PNG_COLOR_TYPE_GRAY && H->BitDepth < 8) png_set_expand_gray_1_2_4_to_8(Png);
  if (H->HasTrans) png_set_tRNS_to_alpha(Png);
  if (H->ColourType == PNG_COLOR_TYPE_GRAY || H->ColourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(Png);
  if (!(H->ColourType & PNG_COLOR_MASK_ALPHA) && !H->HasTrans)
    png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  H->OutRowBytes = png_get_rowbytes(Png, Info);
  return true;
}

bool ReadPngRows(png_structp Png, png_bytepp Rows) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_read_image(Png, Rows);
  return true;
}

struct TPngReader {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~TPngReader() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

uint32_t Argb(Byte A, Byte R, Byte G, Byte B) {
  return uint32_t(A) << 24 | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
}

}  // namespace

bool IsPng(const Byte* Data, size_t Size) {
  return Data && Size >= sizeof PngSignature &&
         std::memcmp(Data, PngSignature, sizeof PngSignature) == 0;
}

TRawImage DecodePng(const std::vector<Byte>& Data, const TRawImageLimits& Limits) {
  return DecodePng(Data.data(), Data.size(), Limits);
}

TRawImage DecodePng(const Byte* Data, size_t Size, const TRawImageLimits& Limits) {
  if (!IsPng(Data, Size)) throw EInvalidGraphic("PNG image: the data has no PNG signature");
  TPngError Error{};
  TByteReader Source(Data, Size, "PNG image", RaiseInvalidGraphic);
  TPngReader Reader;
  Reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Error, OnPngError, OnPngWarning);
  if (!Reader.Png) throw EInvalidGraphic("PNG image: out of memory");
  Reader.Info = png_create_info_struct(Reader.Png);
  if (!Reader.Info) throw EInvalidGraphic("PNG image: out of memory");
  png_set_read_fn(Reader.Png, &Source, ReadFromMemory);
  // Our own size check below gives the clearer message; libpng's stays out of its way.
  png_set_user_limits(Reader.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_chunk_malloc_max(Reader.Png, 8u << 20);
  // Text, profiles and the like are not used: skip them unread.
  static const png_byte Ignored[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0hIST\0";
  png_set_keep_unknown_chunks(Reader.Png, PNG_HANDLE_CHUNK_NEVER, Ignored, 7);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A fuzzer cannot forge checksums; without this it never gets past them.
  png_set_crc_action(Reader.Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif

  TPngHeader Header{};
  if (!ReadPngHeader(Reader.Png, Reader.Info, &Header)) Fail(Error);
  CheckRawImageSize(Header.Width, Header.Height, Limits, "PNG");
  const size_t Width = Header.Width, Height = Header.Height;
  if (Header.SourceRowBytes + 1 > (Size / Height + 1) * MaxDeflateRatio)
    throw EInvalidGraphic("PNG image: " + std::to_string(Width) + " x " + std::to_string(Height) +
                          " pixels cannot be held in " + std::to_string(Size) +
                          " bytes; the file is truncated or corrupt");
  if (!StartPngRows(Reader.Png, Reader.Info, &Header)) Fail(Error);
  if (Header.OutRowBytes != Width * 4)
    throw EInvalidGraphic("PNG image: unexpected row size " + std::to_string(Header.OutRowBytes));

  TRawImage Image;
  Image.Pixels.resize(Width * Height);
  std::vector<png_bytep> Rows(Height);
  Byte* Base = reinterpret_cast<Byte*>(Image.Pixels.data());
  for (size_t Y = 0; Y < Height; ++Y) Rows[Y] = Base + Y * Width * 4;
  if (!ReadPngRows(Reader.Png, Rows.data())) Fail(Error);

  // In place: each pixel's four bytes R, G, B, A become its own 0xAARRGGBB.
  for (size_t I = 0; I < Width * Height; ++I) {
    const Byte* P = Base + I * 4;
    Image.Pixels[I] = Argb(P[3], P[0], P[1], P[2]);
  }
  Image.Width = Integer(Width);
  Image.Height = Integer(Height);
  Image.BitDepth = Header.BitDepth;
  Image.HasAlpha = Header.HasTrans || (Header.ColourType & PNG_COLOR_MASK_ALPHA);
  if (Header.ColourType == PNG_COLOR_TYPE_PALETTE) {
    for (int I = 0; I < Header.PaletteCount; ++I) {
      const Byte A = I < Header.TransCount ? Header.Trans[I] : 0xFF;
      if (A == 0 && Image.TransparentIndex < 0) Image.TransparentIndex = I;
      const png_color& C = Header.Palette[I];
      Image.Palette.push_back(Argb(A, C.red, C.green, C.blue));
    }
  }
  if (Header.ResUnit == PNG_RESOLUTION_METER) {
    Image.XPixelsPerMetre = Header.ResX;
    Image.YPixelsPerMetre = Header.ResY;
  }
  return Image;
}

// ---- Encoding ----

namespace {

void WriteToMemory(png_structp Png, png_bytep Data, png_size_t Count) {
  auto* Out = static_cast<std::vector<Byte>*>(png_get_io_ptr(Png));
  bool Failed = false;
  try {
    Out->insert(Out->end(), Data, Data + Count);
  } catch (...) {
    Failed = true;  // no exception may cross libpng; it jumps instead, after the handler
  }
  if (Failed) png_error(Png, "out of memory");
}

void FlushMemory(png_structp) {}

struct TPngWriteJob {
  png_uint_32 Width;
  png_uint_32 Height;
  TPngPixelFormat Format;
  int Level;
  png_color Palette[256];
  png_byte Trans[256];
  int PaletteCount;
  int TransCount;
  png_uint_32 ResX;
  png_uint_32 ResY;
  const uint32_t* Pixels;
  const Byte* Indexes;
  Byte* Row;
};

void FillRow(const TPngWriteJob* Job, png_uint_32 Y) {
  const size_t W = Job->Width;
  Byte* Out = Job->Row;
  if (Job->Format == TPngPixelFormat::Palette8) {
    std::memcpy(Out, Job->Indexes + size_t(Y) * W, W);
    return;
  }
  const uint32_t* In = Job->Pixels + size_t(Y) * W;
  const bool Alpha = Job->Format == TPngPixelFormat::Rgba8 || Job->Format == TPngPixelFormat::Rgba16;
  const bool Wide = Job->Format == TPngPixelFormat::Rgb16 || Job->Format == TPngPixelFormat::Rgba16;
  for (size_t X = 0; X < W; ++X) {
    const uint32_t P = In[X];
    const Byte Samples[4] = {Byte(P >> 16), Byte(P >> 8), Byte(P), Byte(P >> 24)};
    for (int S = 0; S < (Alpha ? 4 : 3); ++S) {
      *Out++ = Samples[S];
      if (Wide) *Out++ = Samples[S];  // v * 257: 0xFF becomes 0xFFFF exactly
    }
  }
}

bool WritePngImage(png_structp Png, png_infop Info, const TPngWriteJob* Job) {
  if (setjmp(png_jmpbuf(Png))) return false;
  int ColourType = PNG_COLOR_TYPE_RGB_ALPHA, Depth = 8;
  switch (Job->Format) {
    case TPngPixelFormat::Rgb8: ColourType = PNG_COLOR_TYPE_RGB; break;
    case TPngPixelFormat::Rgba8: break;
    case TPngPixelFormat::Rgb16: ColourType = PNG_COLOR_TYPE_RGB; Depth = 16; break;
    case TPngPixelFormat::Rgba16: Depth = 16; break;
    case TPngPixelFormat::Palette8: ColourType = PNG_COLOR_TYPE_PALETTE; break;
  }
  png_set_compression_level(Png, Job->Level);
  // Colour rows take the Up filter alone. Trying every filter on each row
  // (libpng's default) costs about as much as the compression itself and on
  // charts and maps gives no smaller files; indexed rows keep no filter.
  if (Job->Format != TPngPixelFormat::Palette8) png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(Png, Info, Job->Width, Job->Height, Depth, ColourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (Job->Format == TPngPixelFormat::Palette8) {
    png_set_PLTE(Png, Info, Job->Palette, Job->PaletteCount);
    if (Job->TransCount > 0) png_set_tRNS(Png, Info, Job->Trans, Job->TransCount, nullptr);
  }
  if (Job->ResX && Job->ResY) png_set_pHYs(Png, Info, Job->ResX, Job->ResY, PNG_RESOLUTION_METER);
  png_write_info(Png, Info);
  for (png_uint_32 Y = 0; Y < Job->Height; ++Y) {
    FillRow(Job, Y);
    png_write_row(Png, Job->Row);
  }
  png_write_end(Png, Info);
  return true;
}

struct TPngWriter {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~TPngWriter() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
};

}  // namespace

std::vector<Byte> EncodePng(const TRawImage& Image, const TPngWriteOptions& Options) {
  if (Options.CompressionLevel < 0 || Options.CompressionLevel > 9)
    throw ERangeError("PNG compression level " + std::to_string(Options.CompressionLevel) +
                      " outside 0..9");
  if (Image.Empty()) throw EInvalidGraphic("PNG image: cannot write an empty picture");
  if (Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height))
    throw EInvalidGraphic("PNG image: " + std::to_string(Image.Pixels.size()) +
                          " pixels do not make " + std::to_string(Image.Width) + " x " +
                          std::to_string(Image.Height));

  TPngWriteJob Job{};
  Job.Width = png_uint_32(Image.Width);
  Job.Height = png_uint_32(Image.Height);
  Job.Format = Options.PixelFormat;
  Job.Level = Options.CompressionLevel;
  Job.Pixels = Image.Pixels.data();
  if (Image.XPixelsPerMetre && Image.YPixelsPerMetre) {
    Job.ResX = Image.XPixelsPerMetre;
    Job.ResY = Image.YPixelsPerMetre;
  }
  std::vector<uint32_t> Palette;
  std::vector<Byte> Indexes;
  if (Options.PixelFormat == TPngPixelFormat::Palette8) {
    if (!IndexColours(Image.Pixels, Image.Palette, Palette, Indexes))
      throw EInvalidGraphic("PNG image: the picture has more than 256 colours; a palette holds 256");
    Job.PaletteCount = int(Palette.size());
    for (int I = 0; I < Job.PaletteCount; ++I) {
      const uint32_t C = Palette[size_t(I)];
      Job.Palette[I] = png_color{Byte(C >> 16), Byte(C >> 8), Byte(C)};
      Job.Trans[I] = Byte(C >> 24);
      if (Job.Trans[I] != 0xFF) Job.TransCount = I + 1;  // trailing opaque entries may be left out
    }
    Job.Indexes = Indexes.data();
  }
  std::vector<Byte> Row(size_t(Image.Width) * 8);
  Job.Row = Row.data();

  std::vector<Byte> Out;
  TPngError Error{};
  TPngWriter Writer;
  Writer.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Error, OnPngError, OnPngWarning);
  if (!Writer.Png) throw EInvalidGraphic("PNG image: out of memory");
  Writer.Info = png_create_info_struct(Writer.Png);
  if (!Writer.Info) throw EInvalidGraphic("PNG image: out of memory");
  png_set_write_fn(Writer.Png, &Out, WriteToMemory, FlushMemory);
  if (!WritePngImage(Writer.Png, Writer.Info, &Job)) Fail(Error);
  return Out;
}
