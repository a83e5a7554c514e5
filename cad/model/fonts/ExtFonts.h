#pragma once
// Fonts of drawing texts and two services of the drawing pictures.
//
// TmvFont adds three style bits (condensed, upward, downward) to the
// framework's font; TmvExtFont adds a character width, an explicit weight,
// an escapement and an orientation (units of the logical font), and builds
// the platform font from all of them. Face names are cut at 22 characters;
// assigning a name resets the four values; the orientation follows the
// escapement while they are equal.
//
// DrawGraphicIntoBitmap and DrawImageIntoMetafile copy a picture into a
// target of the same proportions.
#include "cad/model/core/CADBlocks.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"

#include <memory>
#include <mutex>

class TMetafile;

enum TmvFontStyle : Byte { fmBold, fmItalic, fmUnderline, fmStrikeOut, fmCondensed, fmUpward, fmDownward };
// Bit n is TmvFontStyle n.
using TmvFontStyles = Byte;
constexpr TmvFontStyles MvBit(TmvFontStyle S) { return static_cast<TmvFontStyles>(1u << S); }

class TmvFont : public TFont {
  SURVEY_CLASS(TmvFont, TFont)
public:
  TmvFont() = default;
  void Assign(TPersistent* Source) override;
  TmvFontStyles MvStyle() const { return FMvStyle; }
  // Both directions requested: the one that was set before is dropped (the
  // new one wins); both still set (neither was before): both dropped. The
  // framework's own style follows the first four bits.
  void SetMvStyle(TmvFontStyles Value);
  // The logical font of this font (height, charset, pitch, style bits; the
  // condensed width from the face's enumerated fonts; escapement 900 upward,
  // 2700 downward).
  virtual void FillLogFont(LOGFONTW& Font);

protected:
  TmvFontStyles FMvStyle = 0;
};

class TmvExtFont : public TmvFont {
  SURVEY_CLASS(TmvExtFont, TmvFont)
public:
  static constexpr size_t MaxNameLength = 22;
  TmvExtFont() = default;
  ~TmvExtFont() override;
  // One per drawing text: in the model's runs of blocks, beside the texts.
  static void* operator new(std::size_t Size) { return TakeModelBlock(Size); }
  static void operator delete(void* Block, std::size_t Size) noexcept { GiveModelBlock(Block, Size); }
  void Assign(TPersistent* Source) override;

  std::string Name() const { return TFont::Name(); }
  // Cut to 22 characters (never inside a UTF-8 sequence); resets width,
  // weight, escapement and orientation to 0.
  void SetName(const std::string& Value);
  SmallInt Width() const { return FWidth; }
  void SetWidth(SmallInt Value);
  SmallInt Weight() const { return FWeight; }
  void SetWeight(SmallInt Value);
  SmallInt Escapement() const { return FEscapement; }
  // Magnitudes of 3600 and more are reduced (the sign kept); an orientation
  // equal to the old escapement follows the new one.
  void SetEscapement(SmallInt Value);
  SmallInt Orientation() const { return FOrientation; }
  void SetOrientation(SmallInt Value);

  // The stored values that are not 0 replace the inherited record's (a
  // stored width makes condensing moot); negative angles get 3600 added.
  void FillLogFont(LOGFONTW& Font) override;
  // The platform font of the current description: created under the unit's
  // lock when the description changed since the last call, kept otherwise.
  // Owned by the font.
  HFONT MakeFontHandle();

private:
  // The platform font and the description it was made of: made when the
  // text is first drawn (a drawing's texts mostly hold none).
  struct THandle {
    HFONT Font = nullptr;
    LOGFONTW Log;
  };
  SmallInt FWidth = 0, FWeight = 0, FEscapement = 0, FOrientation = 0;
  std::unique_ptr<THandle> FHandle;
};

// The width of a condensed font of the face at the given height: two thirds
// of the face's width-to-height ratio (summed over its enumerated fonts)
// times the height, rounded; 0 when the platform does not know the face.
Integer CondensedFontWidth(const std::string& FaceName, Integer Height);

// Copies Source into the target of the same proportions: a target size of
// 0 x 0 takes the source's, one side 0 is derived from the other with the
// source's aspect (rounded). An empty source clears the target. A target
// beyond 32767 a side or 256 MiB of pixels raises EInvalidGraphic, naming
// the size.
void DrawGraphicIntoBitmap(TGraphic* Source, TBitmap* Target);
void DrawImageIntoMetafile(TGraphic* Source, TMetafile* Target);

void ExpandRectToPoint(TRect& Rect, const TPoint& Point);
