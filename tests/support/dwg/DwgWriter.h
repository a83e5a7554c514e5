#pragma once
// A small writer of binary drawings for the tests, the benchmark and the
// fuzz seeds: every bit-stream type, and files in the layout of AC1012 to
// AC1015 (file header, section locators, header variables, classes,
// objects, object map, measurement). What no installed file holds (an
// AC1012 or AC1014 drawing, a damaged map, a deep owner chain) is made here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dwgw {

using Bytes = std::vector<uint8_t>;

// Bits, most significant first; raw multi-byte fields little-endian.
class TBitWriter {
public:
  void B(unsigned Bit);
  void BB(unsigned Code);
  void RC(uint8_t Value);
  void RS(uint16_t Value);
  void RL(uint32_t Value);
  void RD(double Value);
  void Raw(const Bytes& Data);
  // BS in its shortest form (0, 256, a byte, or an RS); BSCode forces a code.
  void BS(int Value);
  void BSCode(unsigned Code, uint16_t Value = 0);
  void BL(int32_t Value);
  void BD(double Value);
  // DD against Default: code 0 when equal, else a full RD (code 3).
  void DD(double Value, double Default);
  void RD2(double X, double Y);
  void RD3(double X, double Y, double Z);
  void BD2(double X, double Y);
  void BD3(double X, double Y, double Z);
  // BT and BE as AC1015 and later write them (Version >= 6), else BD / 3BD.
  void BT(double Value, int Version);
  void BE(double X, double Y, double Z, int Version);
  // TV: a BS length of the bytes (plus a zero byte when Terminate).
  void TV(const std::string& Text, bool Terminate = false);
  void TU(const std::u16string& Text);
  // H: code, then the value in as few big-endian bytes as it needs.
  void H(unsigned Code, uint32_t Value);
  void Bits(uint64_t Value, unsigned Count);
  // Overwrites Count bits at bit At (most significant first).
  void PutBits(size_t At, uint64_t Value, unsigned Count);
  // A text: TV, or TU into Strings when set (AC1021 objects set it to
  // their string stream; the bytes are taken as Latin-1).
  void Text(const std::string& Value);
  TBitWriter* Strings = nullptr;

  size_t BitCount() const { return FBits; }
  // Where the object's handles begin (bits from its type): entities of
  // AC1012 to AC1014 write it among their common data.
  uint32_t HandleStart = 0;
  // The bytes, the last one padded with zero bits.
  const Bytes& Data() const { return FData; }

private:
  Bytes FData;
  size_t FBits = 0;
};

// Byte-aligned integers of the object map and object headers.
void AppendUnsignedMC(Bytes& Out, uint32_t Value);
void AppendSignedMC(Bytes& Out, int32_t Value);
void AppendMS(Bytes& Out, uint32_t Value);
// The map of handles to locations, Pairs taken in Order: sections of at most
// about 2 KB, each starting from handle and location 0, then an empty section.
Bytes EncodeObjectMap(const std::vector<std::pair<uint32_t, int64_t>>& Pairs, const std::vector<size_t>& Order);

// The header values the reader keeps (the rest is written as zeros).
struct THeaderValues {
  double ExtMin[3] = {0, 0, 0};
  double ExtMax[3] = {0, 0, 0};
  double PaperExtMin[3] = {0, 0, 0};
  double PaperExtMax[3] = {0, 0, 0};
  double LtScale = 1.0;
  int PdMode = 0;
  double PdSize = 0.0;
  int TileMode = 1;
  int Isolines = 4;
  double DimScale = 1.0;
  double DimAsz = 0.18;
  double DimAltF = 25.4;
  double DimLFac = 1.0;
  bool DimAlt = false;
  std::string DimPost;
  std::string DimAPost;
  double UcsOrg[3] = {0, 0, 0};
};

struct TClass {
  int Number = 500;
  std::string AppName = "ObjectDBX Classes";
  std::string CppName;
  std::string DxfName;
  int ItemClassId = 0x1F3;
};

// One object: its type, handle and body (the fields after the object's own
// handle and its extended data). Raw, when not empty, is written as the whole
// object instead (after its MS size).
struct TObject {
  uint32_t Handle = 0;
  int Type = 0;
  std::function<void(TBitWriter&)> Body;
  // Extended data blocks: application handle and bytes.
  std::vector<std::pair<uint32_t, Bytes>> XData;
  Bytes Raw;
  // The handles after the fields: the object's bit size then points at
  // them (an entity's handle stream), instead of at the object's end.
  std::function<void(TBitWriter&)> Handles;
};

// The common data of an entity, as stored.
struct TEntityCommon {
  int Mode = 2;  // 0 owner stored, 1 paper space, 2 model space
  uint32_t Owner = 0;
  int Color = 256;
  uint32_t TrueColor = 0;  // AC1018 on: written with colour flags 0x8000
  double LtScale = 1.0;
  int LineTypeFlags = 0;  // AC1015 on: 3 stores LineType
  uint32_t Layer = 0;
  uint32_t LineType = 0;  // before AC1015 stored when not 0
  int Invisible = 0;
  int LineWeight = 29;  // AC1015 on: the index
  bool Linked = true;   // false: previous and next entity handles follow
  uint32_t Previous = 0;
  uint32_t Next = 0;
  // Graphics before the common data (a proxy's): flag, RL size, the bytes.
  Bytes Graphics;
};

// The common data, Fields, then the common handles and Handles, of an entity
// of version index Version (4 .. 8; AC1021 texts are not written).
void WriteEntityFields(TBitWriter& W, int Version, const TEntityCommon& Common,
                       const std::function<void(TBitWriter&)>& Fields);
void WriteEntityHandles(TBitWriter& W, int Version, const TEntityCommon& Common,
                        const std::function<void(TBitWriter&)>& Handles);
TObject EntityObject(int Version, uint32_t Handle, int Type, const TEntityCommon& Common,
                     std::function<void(TBitWriter&)> Fields, std::function<void(TBitWriter&)> Handles = nullptr);
// A single-line text (type 1) of the default style at (X, Y), as the
// version stores it; before AC1015 with its alignment point (AlignX, AlignY).
TObject PlainTextObject(int Version, uint32_t Handle, const TEntityCommon& Common, double X, double Y, double Height,
                        const std::string& Text, double AlignX = 0, double AlignY = 0);

class TFileWriter {
public:
  // "AC1012" .. "AC1015", "AC1018" and "AC1021" (paged: see BuildPaged).
  explicit TFileWriter(std::string Tag = "AC1015");
  int Version() const { return FVersion; }

  int CodePage = 30;  // DWG code-page number (30 = 1252)
  THeaderValues Header;
  bool WriteHeaderSection = true;
  bool HeaderSentinel = true;
  std::vector<TClass> Classes;
  bool ClassSentinel = true;
  std::vector<TObject> Objects;
  // Pairs written into the map beside those of the objects (handle, file
  // location relative to the first object; may point anywhere).
  std::vector<std::pair<uint32_t, int64_t>> ExtraPairs;
  // The map in this order of pairs instead of by handle (a permutation of
  // the pair indices: objects first, then the extra pairs).
  std::vector<size_t> MapOrder;
  uint32_t Measurement = 1;

  Bytes Build();
  // Where each object landed in the last Build (file offsets; for AC1018
  // and AC1021 offsets in the objects section).
  const std::vector<size_t>& ObjectOffsets() const { return FObjectOffsets; }
  size_t ObjectsStart() const { return FObjectsStart; }

  // Paged files (AC1018, AC1021): the sections' data bytes at most per page,
  // and a gap of this many bytes (a page of negative number in the page map)
  // after the first data page.
  uint32_t PageSize = 0x7400;
  uint32_t GapBytes = 0;
  // AC1018: write the pages stored (compressed flag 1) instead of compressed;
  // mark the sections encrypted (flag 1).
  bool StoredPages = false;
  bool EncryptedSections = false;
  // AC1021: the header record's section-map page id and maximum page id
  // (0: the true ones).
  uint64_t HeaderSectionMapPage = 0;
  uint64_t HeaderMaxPageId = 0;
  // Of the last paged Build: each data page's section name, file offset of
  // its data and its length there; and each section's data size.
  struct TPage {
    std::string Section;
    size_t Offset = 0;
    size_t Length = 0;
  };
  std::vector<TPage> Pages;
  std::vector<std::pair<std::string, size_t>> SectionSizes;

private:
  Bytes BuildPaged();
  Bytes PackAC1018(const std::vector<std::pair<std::string, Bytes>>& Sections);
  Bytes PackAC1021(const std::vector<std::pair<std::string, Bytes>>& Sections);
  Bytes HeaderSection() const;
  Bytes ClassSection() const;
  Bytes ObjectBytes(const TObject& Object) const;
  // The objects appended to Out (where they start and each one's offset
  // kept); the map's pairs of handle and offset in Out, ExtraPairs included.
  std::vector<std::pair<uint32_t, int64_t>> AppendObjects(Bytes& Out);
  // The map of the pairs in MapOrder, or by handle when it is empty.
  Bytes ObjectMap(const std::vector<std::pair<uint32_t, int64_t>>& Pairs) const;

  std::string FTag;
  int FVersion;
  std::vector<size_t> FObjectOffsets;
  size_t FObjectsStart = 0;
};

// A small drawing of every part the writer makes, for seeds: header values,
// classes, extended data, model-space entities (type 19: H owner, H next),
// a block header (type 49: H first, H last, BL count, H x count) owning two
// entities, and a layout (type 82).
Bytes SampleFile(const std::string& Tag);

// A drawing of one entity of every kind the reader decodes (lines, arcs,
// circles, points, faces, solids, ellipses, texts, multi-line texts,
// light-weight polylines, heavy polylines and meshes with their vertices), in
// the model space: 13 entities there.
Bytes EntitySampleFile(const std::string& Tag);

// AC1018's compression as the reader decodes it: literal runs (at least 4
// bytes) and matches of 3 or more bytes up to 0x4000 back, each match with up
// to 3 trailing literals.
Bytes CompressAC1018(const Bytes& Data);
// AC1021's: the whole input as one literal run (in the shuffled order).
Bytes CompressAC1021(const Bytes& Data);
// The 128 header bytes of AC1018 scrambled (or unscrambled: the same).
void ScrambleAC1018Header(uint8_t* Header, size_t Length);

// --- Release 12 ------------------------------------------------------------------------

// Little-endian fields of the byte records.
void PutRC(Bytes& Out, uint8_t Value);
void PutRS(Bytes& Out, int16_t Value);
void PutRL(Bytes& Out, uint32_t Value);
void PutRD(Bytes& Out, double Value);
// An RS length and the bytes (Stated: another length than the bytes').
void PutText(Bytes& Out, const std::string& Text, int Stated = -1);

// An entity record: the 8-byte header (its length filled in), Common (the
// fields the flags announce) and Data.
Bytes R12Record(uint8_t Type, uint8_t Flags, int16_t Layer, uint16_t Options, const Bytes& Common,
                const Bytes& Data);

// A release-12 file: the header, the line-type, layer, block-name and view
// port tables, then the block section and the entity section.
class TR12Writer {
public:
  // "AC1009" (or "AC1006", "AC1003": line types take an RC index, colours
  // sit at layer offset 33, the dash count at line-type offset 82).
  explicit TR12Writer(std::string Tag = "AC1009");
  int Version() const { return FVersion; }

  struct TLineType {
    std::string Name;
    std::vector<double> Dashes;
    int Announced = -1;  // the dash count stored (-1: the dashes')
  };
  struct TLayer {
    std::string Name;
    int16_t Color = 7;
    int16_t LineType = 0;
    uint8_t Flags = 0;
  };
  struct TBlockName {
    std::string Name;
    uint8_t Flags = 0;
    size_t Record = 0;  // the index of its block record in BlockRecords
  };
  std::vector<TLineType> LineTypes;
  std::vector<TLayer> Layers{{"0", 7, 0, 0}};
  std::vector<TBlockName> BlockNames;
  std::vector<Bytes> BlockRecords;
  std::vector<Bytes> Entities;
  // The view direction of the active view port (AC1009).
  double ViewDirection[3] = {0, 0, 1};
  // Store 0 as the block section's end (it runs to the file's end).
  bool ZeroBlockEnd = false;

  Bytes Build();
  // Where the entity section began in the last Build.
  size_t EntityStart() const { return FEntityStart; }

private:
  std::string FTag;
  int FVersion;
  size_t FEntityStart = 0;
};

// The entities of EntitySampleFile that release 12 has (line, arc, circle,
// point, 3-D face, solid, text, the 2-D polyline with its vertices), in
// the same order, as a release-12 file.
Bytes R12SampleFile();

// Proxy graphics: a total size, a chunk count, then the chunks (size with
// its 8 header bytes, opcode, data), little-endian.
class TProxyGraphicsWriter {
public:
  using TPoint = std::array<double, 3>;
  // A chunk; StatedSize 0 states its true size.
  void Chunk(int32_t Opcode, const Bytes& Data, uint32_t StatedSize = 0);
  void Color(int32_t Index);
  void Layer(int32_t Index);
  void LineType(int32_t Index);
  void Circle(TPoint Center, double Radius, TPoint Normal);
  void Circle3P(TPoint P1, TPoint P2, TPoint P3);
  void Arc(TPoint Center, double Radius, TPoint Normal, TPoint Start, double Sweep);
  void Polyline(const std::vector<TPoint>& Points);
  void Polygon(const std::vector<TPoint>& Points);
  // Opcode 11: the characters padded to 4 bytes (with their zero), length
  // -1, height, width factor, oblique angle and a second direction.
  void Text(TPoint At, TPoint Direction, const std::string& Text, double Height, TPoint Direction2 = {0, 0, 0});
  // Opcode 38: UTF-16 units up to a zero unit.
  void UnicodeText(TPoint At, TPoint Direction, const std::u16string& Text, double Height);
  // The whole graphics; a TotalSize of 0 states the true size.
  Bytes Build(uint32_t TotalSize = 0) const;
  size_t ChunkCount() const { return FCount; }

  // Little-endian fields for hand-made chunks.
  static void Put32(Bytes& Out, uint32_t V);
  static void PutDouble(Bytes& Out, double V);
  static void PutPoint(Bytes& Out, TPoint P);

private:
  Bytes FChunks;
  size_t FCount = 0;
};

// A proxy entity (type 498) of the model space carrying Graphics.
TObject ProxyObject(int Version, uint32_t Handle, const TEntityCommon& Common, const Bytes& Graphics);

// --- Viewports, layouts, images, OLE frames, modeller solids ---------------------------------

struct TViewportValues {
  double Center[3] = {0, 0, 0};
  double Width = 10, Height = 5;
  double Target[3] = {0, 0, 0};
  double Direction[3] = {0, 0, 1};
  double Twist = 0;  // radians
  double ViewHeight = 1;
  double FrontClip = 0, BackClip = 0;
  double ViewCenter[2] = {0, 0};
  int32_t StatusFlags = 0;
  // AC1015 on: frozen layer handles and the clip boundary in the handles.
  std::vector<uint32_t> FrozenLayers;
  uint32_t ClipBoundary = 0;
};
// The fields (type 34) and the handles after the common ones.
void WriteViewportFields(TBitWriter& W, int Version, const TViewportValues& V);
void WriteViewportHandles(TBitWriter& W, int Version, const TViewportValues& V);
// Extended-data items: code, then the value as the reader walks it.
void AppendXDataReal(Bytes& Out, double Value);               // 40
void AppendXDataPoint(Bytes& Out, double X, double Y, double Z);  // 10
void AppendXDataHandle(Bytes& Out, uint8_t Code, uint64_t Value);  // 3 or 5, 8 bytes big-endian
void AppendXDataString(Bytes& Out, const std::string& Text);      // 0

struct TLayoutValues {
  std::string Name = "Layout1";
  int PlotFlags = 688;
  int PaperUnits = 0;
  int StandardScaleType = 16;
  double RealWorldUnits = 1, DrawingUnits = 1;
  uint32_t Owner = 0x1A;  // the layout dictionary
  uint32_t Block = 0;     // the block header of its entities
};
// A layout object (type 82): its fields, then owner, extension dictionary,
// block header and last viewport (AC1021: owner, a null pointer, block
// header; its texts left to the caller's string stream).
TObject LayoutObject(int Version, uint32_t Handle, const TLayoutValues& Values);

struct TImageValues {
  double Insertion[3] = {0, 0, 0};
  double U[3] = {1, 0, 0};
  double V[3] = {0, 1, 0};
  double Size[2] = {640, 480};
  int ClipType = 1;  // 1 rectangle, 2 polygon
  std::vector<std::array<double, 2>> Clip = {{0, 0}, {640, 480}};
  uint32_t Definition = 0;
};
// The fields of an image entity and its definition handle after the common
// handles.
void WriteImageFields(TBitWriter& W, const TImageValues& V);
void WriteImageHandles(TBitWriter& W, const TImageValues& V);
// An image definition object of that type (a class number).
TObject ImageDefObject(int Version, uint32_t Handle, int Type, const std::string& Path);

// An OLE frame (type 74): Length states the data's size with its 128-byte
// head; Data follows the head.
void WriteOleFields(TBitWriter& W, int Version, const double UpperLeft[3], const double LowerRight[3],
                    uint8_t ObjectType, const Bytes& Data, uint32_t Length);

// Modeller data of a region, solid or body (types 37 to 39): counted text
// blocks (each character stored as the reader reverses it), or binary data
// as it stands (its end marker included by the caller).
void WriteAcisTextBlocks(TBitWriter& W, const std::vector<std::string>& Blocks);
void WriteAcisBinary(TBitWriter& W, const Bytes& Data);
// Binary tokens: tag and value.
void AppendAcisInt(Bytes& Out, int32_t Value);   // 4
void AppendAcisDouble(Bytes& Out, double Value);  // 6
void AppendAcisEndMarker(Bytes& Out);

// A drawing of one of each: a paper-space viewport, a layout and its block,
// an image with its definition, an OLE frame, a 3-D solid and a proxy, for
// seeds.
Bytes FrameSampleFile(const std::string& Tag);

// Writes Data to Path.
void WriteFile(const std::string& Path, const Bytes& Data);

}  // namespace dwgw
