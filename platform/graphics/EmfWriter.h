#pragma once
// Private to platform/graphics: the recorder behind a metafile DC.
#include "platform/graphics/EmfInternal.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gdi {
class TRegionData;
}

namespace emf {

class TEmfWriter final : public TGdiRecorder {
public:
  // Ref: the reference device (null: the screen); Frame in 0.01 mm or null.
  TEmfWriter(HDC Ref, const TRect* Frame, std::u16string Description);
  ~TEmfWriter() override;
  TEmfWriter(const TEmfWriter&) = delete;
  TEmfWriter& operator=(const TEmfWriter&) = delete;

  // The recording DC; freed by Finish.
  HDC Dc() const { return FDc; }
  // Records a call. A recording that would pass MetafileRecordingLimit, or
  // that runs out of memory, stops there, its bytes freed: drawing goes on
  // unrecorded, and Finish raises.
  void Record(HDC Dc, const TGdiCall& Call) override;
  bool KeepsClipPaths() const override { return true; }
  // Ends the recording: frees the DC and answers the file image; raises
  // EInvalidGraphic when the recording stopped.
  TByteBuffer Finish();
  // Calls that had no record (unknown to the writer, or missing their data).
  Integer Skipped() const { return FSkipped; }
  // What drawing on the recording reaches, in its device pixels: the
  // reference device widened to the frame.
  TRect Reach() const;

private:
  class TRefSurface;
  struct TSelection {
    Cardinal Sel[3];
    COLORREF DcPenColor, DcBrushColor;
    bool DcPen, DcBrush;
    Integer PenWidth;
  };
  static constexpr size_t MaxObjects = 4096;
  // The DC settings written as plain values, followed so that a setting to
  // the value in effect is not written again.
  enum class TState { Rop2, BkMode, BkColor, TextColor, TextAlign, PolyFillMode, Count };

  void RecordCall(const TGdiCall& Call);
  void Stop(const std::string& Why);
  size_t Begin(Cardinal Type);
  void End(size_t Start);
  void Simple(Cardinal Type);
  void Simple(Cardinal Type, Cardinal Value);
  void Simple(Cardinal Type, Integer X, Integer Y);
  void SetState(TState Which, Cardinal Type, Cardinal Value);
  void RectRecord(Cardinal Type, const TRect& R);
  void WriteRect(const TRect& R);
  void AddBounds(const TRect& Logical, bool WithPen);
  void WritePoints(const std::vector<TPoint>& P, bool Short);
  void WritePoly(Cardinal Type32, Cardinal Type16, const std::vector<TPoint>& P);
  void WritePolyPoly(Cardinal Type32, Cardinal Type16, const std::vector<TPoint>& P,
                     const std::vector<Integer>& Counts);
  Cardinal ObjectIndex(Cardinal CreateType, const TByteWriter& Body);
  bool InUse(Cardinal Index) const;
  void EvictObjects();
  void Select(Integer Slot, Cardinal Id);
  Cardinal PenObject(const LOGPEN& Pen);
  Cardinal PenObjectWritten(const LOGPEN& Pen);
  Cardinal SolidBrushObject(COLORREF Color);
  Cardinal BrushId(HGDIOBJ Brush);
  void SelectPen(HGDIOBJ Pen);
  void SelectFont(HGDIOBJ Font);
  void FlushTransform();
  void WriteRegion(const gdi::TRegionData& Data, size_t Rects);
  void RegionRecord(Cardinal Type, HRGN Region, const TGdiCall& C);
  void PatRecord(const TRect& R, Cardinal Rop);
  void FillRectWith(const TRect& R, HGDIOBJ Brush);
  std::shared_ptr<TDibImage> SourceImage(HGDIOBJ Source);
  void BlitRecord(Cardinal Type, const TRect& Dest, const TRect& Src, Cardinal Rop, const TDibImage& Img);
  void TextRecord(const TGdiCall& C, bool Extended);
  void MaskBltRecord(const TGdiCall& C);
  void GradientRecord(const TGdiCall& C);
  void WriteText(Integer X, Integer Y, Cardinal Options, const TRect& Clip, const std::u16string& Text,
                 std::vector<Integer> Dx);

  std::unique_ptr<TRefSurface> FSurface;
  HDC FDc = nullptr;
  std::u16string FDescription;
  TSize FMillimeters, FMicrometers;
  bool FHasFrame = false;
  TRect FFrame;
  bool FHasBounds = false;
  TRect FBounds;
  TByteWriter FOut;
  Cardinal FRecords = 0;
  Integer FSkipped = 0;
  size_t FLimit = 0;
  std::string FStopped;  // why the recording stopped; empty while it goes on
  HGDIOBJ FStock[20] = {};
  // Object table: contents -> index, index -> contents.
  std::unordered_map<std::string, Cardinal> FObjects;
  std::vector<std::string> FSlotKeys;
  std::vector<Cardinal> FFreeSlots;
  // Indexes of pens and of the latest fonts by their contents, forgotten
  // when objects are evicted.
  struct TPenKey {
    Cardinal Style;
    Integer Width;
    COLORREF Color;
    bool operator==(const TPenKey&) const = default;
  };
  struct TPenKeyHash {
    size_t operator()(const TPenKey& K) const {
      return (size_t(K.Style) * 0x9E3779B97F4A7C15ull) ^ (size_t(Cardinal(K.Width)) << 24) ^ size_t(K.Color);
    }
  };
  std::unordered_map<TPenKey, Cardinal, TPenKeyHash> FPenIndex;
  std::vector<std::pair<LOGFONTW, Cardinal>> FFontIndex;
  // Selected pen, brush and font (object index or stock id), and the saved ones.
  Cardinal FSel[3] = {ENHMETA_STOCK_OBJECT | 7, ENHMETA_STOCK_OBJECT | 0, ENHMETA_STOCK_OBJECT | 13};
  std::vector<TSelection> FSaved;
  COLORREF FDcPenColor = 0, FDcBrushColor = 0xFFFFFF;
  bool FDcPenSelected = false, FDcBrushSelected = false;
  Integer FPenWidth = 0;
  bool FTransformDirty = false;
  bool FStateKnown[static_cast<size_t>(TState::Count)] = {};
  Cardinal FState[static_cast<size_t>(TState::Count)] = {};
};

}  // namespace emf
