// Proxy graphics: chunks of drawing primitives into polylines, polygons and
// texts, and the attribute indices of the chunks resolved against the tables.
#include "cad/io/shared/DWGProxyGraphics.h"

#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/text/DXFText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The literal is written out because the standard offers no M_PI; the full-circle test in
// ArcPoints compares the sweep with twice this value, so callers that want a closed circle pass 2
// * ProxyPi.
constexpr Double ProxyPi = 3.14159265358979323846;
constexpr Double ProxyRadToDeg = 180.0 / ProxyPi;

// Little-endian fields of one chunk: reads past the chunk's end give zeros,
// so that a short chunk never reads its neighbour or the memory after it.
class TProxyChunkReader {
public:
  TProxyChunkReader(const Byte* Buffer, size_t Pos, size_t End) : FBuffer(Buffer), FPos(Pos), FEnd(End) {}

  size_t Position() const { return FPos; }
  size_t End() const { return FEnd; }
  size_t BytesLeft() const { return FPos < FEnd ? FEnd - FPos : 0; }
  // Compares N with the bytes left before adding, so a huge N cannot wrap FPos; the position stops
  // at FEnd at the latest.
  void Skip(size_t N) { FPos = N > BytesLeft() ? FEnd : FPos + N; }

  Byte U8() {
    if (FPos >= FEnd) return 0;
    return FBuffer[FPos++];
  }
  Word U16() {
    Word V = U8();
    V = static_cast<Word>(V | (U8() << 8));
    return V;
  }
  // Assembled byte by byte in an unsigned value, which keeps the result independent of the host's
  // byte order and the shift into the top bit well defined.
  Integer I32() {
    Cardinal V = 0;
    for (int K = 0; K < 4; ++K) V |= static_cast<Cardinal>(U8()) << (8 * K);
    return static_cast<Integer>(V);
  }
  Double F64() {
    UInt64 U = 0;
    for (int K = 0; K < 8; ++K) U |= static_cast<UInt64>(U8()) << (8 * K);
    Double V;
    std::memcpy(&V, &U, 8);
    return V;
  }
  // Each F64 moves the position, so the three reads must stay in x, y, z order.
  TCADPoint3D Point() {
    TCADPoint3D P;
    P.x = F64();
    P.y = F64();
    P.z = F64();
    return P;
  }

private:
  // Borrowed: the buffer must outlive the reader. FPos never passes FEnd once it starts at or
  // below it.
  const Byte* FBuffer;
  size_t FPos;
  size_t FEnd;
};

TCADPoint3D Sub(const TCADPoint3D& A, const TCADPoint3D& B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }
TCADPoint3D Cross(const TCADPoint3D& A, const TCADPoint3D& B) {
  return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}
Double Dot(const TCADPoint3D& A, const TCADPoint3D& B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
Double Length(const TCADPoint3D& A) { return std::sqrt(Dot(A, A)); }
bool Finite(const TCADPoint3D& A) { return std::isfinite(A.x) && std::isfinite(A.y) && std::isfinite(A.z); }

// The unit vector of A; false for a zero or not finite vector.
bool Unit(const TCADPoint3D& A, TCADPoint3D& Out) {
  const Double L = Length(A);
  if (!std::isfinite(L) || L < 1e-300) return false;
  Out = {A.x / L, A.y / L, A.z / L};
  return Finite(Out);
}

// The points of an arc from the start vector over the sweep (radians):
// ProxyArcVertices points. False (no points) for a zero or not finite normal,
// start vector or radius, a radius of 0 or less, a start vector along the
// normal, or any point that is not finite.
bool ArcPoints(const TCADPoint3D& Center, Double Radius, const TCADPoint3D& Normal, const TCADPoint3D& Start,
               Double Sweep, std::vector<TCADPoint3D>& Points) {
  Points.clear();
  if (!Finite(Center) || !std::isfinite(Radius) || Radius <= 0 || !std::isfinite(Sweep)) return false;
  TCADPoint3D N, U, W;
  if (!Unit(Normal, N) || !Unit(Start, U) || !Unit(Cross(N, U), W)) return false;
  // 48 vertices make 47 steps: a sweep of 94 degrees puts one vertex every 2 degrees, from K = 0
  // at the start to K = 47 at the end.
  constexpr Integer Steps = ProxyArcVertices - 1;
  Points.reserve(ProxyArcVertices);
  for (Integer K = 0; K <= Steps; ++K) {
    // The last point of a full circle is the first one exactly.
    const Double A = K == Steps && std::fabs(std::fabs(Sweep) - 2 * ProxyPi) < 1e-12 ? 0.0 : K * Sweep / Steps;
    const Double C = Radius * std::cos(A);
    const Double S = Radius * std::sin(A);
    const TCADPoint3D P{Center.x + C * U.x + S * W.x, Center.y + C * U.y + S * W.y, Center.z + C * U.z + S * W.z};
    if (!Finite(P)) {
      Points.clear();
      return false;
    }
    Points.push_back(P);
  }
  return true;
}

// The start vector of a full circle: perpendicular to the normal, taken
// against the world axis least parallel to it (a normal along -y crossed with
// +y would give nothing).
bool CircleStart(const TCADPoint3D& Normal, TCADPoint3D& Start) {
  TCADPoint3D N;
  if (!Unit(Normal, N)) return false;
  // The smallest component of a unit vector is at most about 0.58, so the chosen axis is well away
  // from the normal and the cross product cannot vanish. A normal of (0, 0, 1) picks the x axis
  // and gives the start vector (0, 1, 0).
  const Double AX = std::fabs(N.x), AY = std::fabs(N.y), AZ = std::fabs(N.z);
  TCADPoint3D Axis{0, 0, 1};
  if (AX <= AY && AX <= AZ)
    Axis = {1, 0, 0};
  else if (AY <= AX && AY <= AZ)
    Axis = {0, 1, 0};
  return Unit(Cross(N, Axis), Start);
}

// The circle through three points: false when they are collinear (or not
// finite).
bool CircleThrough(const TCADPoint3D& P1, const TCADPoint3D& P2, const TCADPoint3D& P3, TCADPoint3D& Center,
                   Double& Radius, TCADPoint3D& Normal) {
  if (!Finite(P1) || !Finite(P2) || !Finite(P3)) return false;
  // Works relative to P3. For (1,0,0), (0,1,0), (-1,0,0): A = (2,0,0), B = (1,1,0), AxB = (0,0,2)
  // and D = 4; T = (0,4,0), Off = (8,0,0), and P3 + Off / 8 gives the centre (0,0,0).
  const TCADPoint3D A = Sub(P1, P3);
  const TCADPoint3D B = Sub(P2, P3);
  const TCADPoint3D AxB = Cross(A, B);
  const Double D = Dot(AxB, AxB);
  const Double Scale = Dot(A, A) * Dot(B, B);
  // D / Scale is the squared sine of the angle between A and B, so the limit is a sine of 1e-12
  // whatever the size of the drawing. The negated comparison also rejects NaN, and coinciding
  // points fail because D is 0.
  if (!(D > 1e-24 * Scale) || !std::isfinite(D) || D == 0) return false;
  const TCADPoint3D T = Sub({B.x * Dot(A, A), B.y * Dot(A, A), B.z * Dot(A, A)},
                            {A.x * Dot(B, B), A.y * Dot(B, B), A.z * Dot(B, B)});
  const TCADPoint3D Off = Cross(T, AxB);
  Center = {P3.x + Off.x / (2 * D), P3.y + Off.y / (2 * D), P3.z + Off.z / (2 * D)};
  Radius = Length(Sub(P1, Center));
  // This order of the operands makes the circle run from P1 through P2 to P3 counter-clockwise
  // about the normal.
  Normal = Cross(Sub(P2, P1), Sub(P3, P1));
  return Finite(Center) && std::isfinite(Radius) && Radius > 0;
}

std::unique_ptr<TcdDXFEntity> PolylineOf(const std::vector<TCADPoint3D>& Points) {
  auto Line = std::make_unique<TcdDXFPolyline>();
  for (const TCADPoint3D& P : Points) {
    // Held as a base-class pointer because AppendChildEntity takes that type, hence the cast back
    // to set the point.
    std::unique_ptr<TcdDXFEntity> V = std::make_unique<TcdDXFVertex>();
    static_cast<TcdDXFVertex*>(V.get())->SetPoint(P);
    Line->AppendChildEntity(V);
  }
  return Line;
}

// The rotation a direction vector gives: its angle, nothing for a zero vector.
Single VectorAngle(const TCADPoint3D& Direction) {
  // The zero case must be caught here, since DirectionAngle answers 270 for it and the text would
  // be turned. A vector along z counts as zero too.
  if (!Finite(Direction) || (Direction.x == 0 && Direction.y == 0)) return 0;
  return DirectionAngle({0, 0, 0}, Direction);
}

// Printable ASCII is kept and any other unit becomes a four-digit escape: U+00E9 gives "\U+00E9".
// Units are taken one at a time, so a surrogate pair yields two escapes.
std::string UnitsAsText(const std::u16string& Units) {
  static const char* Hex = "0123456789ABCDEF";
  std::string S;
  S.reserve(Units.size());
  for (const char16_t U : Units) {
    if (U >= 32 && U <= 126) {
      S += static_cast<char>(U);
      continue;
    }
    S += "\\U+";
    for (int Shift = 12; Shift >= 0; Shift -= 4) S += Hex[(U >> Shift) & 0xF];
  }
  return S;
}

// The text chunks: header, characters, the values after them.
std::unique_ptr<TcdDXFEntity> ReadTextChunk(TProxyChunkReader& R, bool Unicode) {
  auto T = std::make_unique<TcdDXFText>();
  T->SetBasePoint(R.Point());
  TCADPoint3D Normal = R.Point();
  // A text without a usable extrusion direction lies in the xy plane.
  if (!Finite(Normal) || Length(Normal) == 0) Normal = {0, 0, 1};
  T->SetExtrusionDir(Normal);
  Single Rotation = VectorAngle(R.Point());
  std::string Text;
  if (!Unicode) {
    const size_t First = R.Position();
    while (R.BytesLeft() > 0) {
      const Byte B = R.U8();
      if (B == 0) break;
      Text += static_cast<char>(B);
    }
    // Padded to a multiple of 4 bytes from the first character, the zero
    // included.
    const size_t Used = R.Position() - First;
    // "ABC" with its zero takes 4 bytes and skips none; "ABCD" takes 5 and skips 3.
    if (Used % 4) R.Skip(4 - Used % 4);
    const Integer Count = R.I32();
    // The count can only shorten the text; a negative or larger one leaves it as read.
    if (Count >= 0 && static_cast<size_t>(Count) < Text.size()) Text.resize(static_cast<size_t>(Count));
    R.I32();
  } else {
    std::u16string Units;
    while (R.BytesLeft() >= 2) {
      const Word U = R.U16();
      if (U == 0) break;
      Units += static_cast<char16_t>(U);
    }
    Text = UnitsAsText(Units);
    R.I32();
    if (R.I32() > 1) R.U16();
  }
  const Double Height = R.F64();
  const Double Width = R.F64();
  const Double Oblique = R.F64();
  Rotation += VectorAngle(R.Point());
  // Both angles are below 360, so one subtraction is enough: 300 + 90 becomes 30.
  if (Rotation >= 360) Rotation -= 360;
  T->SetTextString(Text);
  // Values that are not finite, and a width factor of 0, leave the entity's own defaults in place.
  if (std::isfinite(Height)) T->SetHeight(Height);
  if (std::isfinite(Width) && Width != 0) T->WidthFactor = static_cast<Single>(Width);
  if (std::isfinite(Oblique)) T->SetObliqueAngle(static_cast<Single>(Oblique * ProxyRadToDeg));
  T->Rotation = Rotation;
  return T;
}

}  // namespace

// --- Attribute blocks ------------------------------------------------------------------

std::vector<Byte> TcdProxyAttributes::ToBytes() const {
  std::vector<Byte> B(sizeof(Integer) * 7 + sizeof(Double));
  const Integer Values[7] = {Layer, LineType, Color, Marker, Fill, LineWeight, PlotStyle};
  std::memcpy(B.data(), Values, sizeof(Values));
  std::memcpy(B.data() + sizeof(Values), &LineTypeScale, sizeof(Double));
  return B;
}

TcdProxyAttributes TcdProxyAttributes::FromBytes(const std::vector<Byte>& Bytes) {
  TcdProxyAttributes A;
  Integer Values[7];
  // The size is checked before any copy; bytes past the expected layout are ignored.
  if (Bytes.size() < sizeof(Values) + sizeof(Double)) return A;
  std::memcpy(Values, Bytes.data(), sizeof(Values));
  A.Layer = Values[0];
  A.LineType = Values[1];
  A.Color = Values[2];
  A.Marker = Values[3];
  A.Fill = Values[4];
  A.LineWeight = Values[5];
  A.PlotStyle = Values[6];
  std::memcpy(&A.LineTypeScale, Bytes.data() + sizeof(Values), sizeof(Double));
  return A;
}

// --- Decoding ------------------------------------------------------------------------------

Single DirectionAngle(const TCADPoint3D& From, const TCADPoint3D& To) {
  const Double DX = To.x - From.x;
  const Double DY = To.y - From.y;
  const Double L = std::sqrt(DX * DX + DY * DY);
  if (!std::isfinite(L)) return 0;
  if (L == 0) return 270;
  // The axis directions are answered exactly, without the rounding of acos, and the quadrant cases
  // below can then rely on both differences being nonzero.
  if (DY == 0) return DX > 0 ? 0.0f : 180.0f;
  if (DX == 0) return DY > 0 ? 90.0f : 270.0f;
  // acos gives the acute angle to the x axis, which each quadrant then places: (-1, 1) gives 180 -
  // 45 = 135 and (1, -1) gives 360 - 45 = 315.
  Double A;
  if (DX > 0 && DY > 0)
    A = std::acos(DX / L) * ProxyRadToDeg;
  else if (DX < 0 && DY > 0)
    A = 180 - std::acos(-DX / L) * ProxyRadToDeg;
  else if (DX < 0)
    A = 180 + std::acos(-DX / L) * ProxyRadToDeg;
  else
    A = 360 - std::acos(DX / L) * ProxyRadToDeg;
  Single S = static_cast<Single>(A);
  // An angle just under 360 can round up to 360 as a Single; it becomes 0 to keep the range half
  // open.
  if (S >= 360.0f) S = 0;
  return S;
}

// Walks the chunks once. Attribute chunks only change the pending Attributes; a primitive becomes
// a child that takes them along.
Integer DecodeProxyGraphics(TcdDXFProxy& Proxy, const Byte* Buffer, size_t Start, size_t End) {
  // End is compared with Start first, so the unsigned difference cannot wrap.
  if (!Buffer || End <= Start || End - Start < 8) return 0;
  TProxyChunkReader Head(Buffer, Start, End);
  const Cardinal Total = static_cast<Cardinal>(Head.I32());
  const Cardinal Count = static_cast<Cardinal>(Head.I32());
  // The graphics end at their stated size, never past the window.
  const size_t DataEnd = Total >= 8 && Total < End - Start ? Start + Total : End;
  size_t Pos = Head.Position();
  Integer Made = 0;
  TcdProxyAttributes Attributes;
  std::vector<TCADPoint3D> Points;
  for (Cardinal K = 0; K < Count; ++K) {
    // Pos never exceeds DataEnd: it starts 8 bytes in and grows by sizes checked against what is
    // left, so the subtraction cannot wrap. Count is only an upper limit, as the loop also stops
    // when the bytes run out.
    if (DataEnd - Pos < 8) break;
    TProxyChunkReader Size(Buffer, Pos, DataEnd);
    const Cardinal ChunkSize = static_cast<Cardinal>(Size.I32());
    if (ChunkSize < 8 || ChunkSize > DataEnd - Pos) break;
    const size_t Next = Pos + ChunkSize;
    // Starts behind the size field and is bounded by this chunk's end, so a primitive with too few
    // bytes reads zeros rather than the next chunk.
    TProxyChunkReader R(Buffer, Pos + 4, Next);
    const Integer Op = R.I32();
    // At most as many 24-byte points as the chunk holds after its count.
    const Cardinal MaxPoints = ChunkSize >= 12 ? (ChunkSize - 12) / 24 : 0;
    std::unique_ptr<TcdDXFEntity> Child;
    switch (Op) {
      case ProxyOpCircle: {
        const TCADPoint3D Center = R.Point();
        const Double Radius = R.F64();
        const TCADPoint3D Normal = R.Point();
        TCADPoint3D U;
        if (CircleStart(Normal, U) && ArcPoints(Center, Radius, Normal, U, 2 * ProxyPi, Points))
          Child = PolylineOf(Points);
        break;
      }
      case ProxyOpCircle3P: {
        const TCADPoint3D P1 = R.Point();
        const TCADPoint3D P2 = R.Point();
        const TCADPoint3D P3 = R.Point();
        TCADPoint3D Center, Normal;
        Double Radius = 0;
        // The start vector from the centre to P1 makes the polyline begin and end at P1.
        if (CircleThrough(P1, P2, P3, Center, Radius, Normal) &&
            ArcPoints(Center, Radius, Normal, Sub(P1, Center), 2 * ProxyPi, Points))
          Child = PolylineOf(Points);
        break;
      }
      case ProxyOpArc: {
        const TCADPoint3D Center = R.Point();
        const Double Radius = R.F64();
        const TCADPoint3D Normal = R.Point();
        const TCADPoint3D StartVector = R.Point();
        const Double Sweep = R.F64();
        R.I32();  // arc type
        if (ArcPoints(Center, Radius, Normal, StartVector, Sweep, Points)) Child = PolylineOf(Points);
        break;
      }
      case ProxyOpPolyline: {
        const Cardinal N = std::min(static_cast<Cardinal>(R.I32()), MaxPoints);
        Points.clear();
        Points.reserve(N);
        for (Cardinal I = 0; I < N; ++I) Points.push_back(R.Point());
        if (!Points.empty()) Child = PolylineOf(Points);
        break;
      }
      case ProxyOpPolygon: {
        const Cardinal N = std::min(static_cast<Cardinal>(R.I32()), MaxPoints);
        auto Polygon = std::make_unique<TcdCADPolyPolygon>();
        TCADPolygon2D Boundary;
        Boundary.reserve(N);
        for (Cardinal I = 0; I < N; ++I) {
          const TCADPoint3D P = R.Point();
          // The boundary is two-dimensional, so z is read but dropped.
          Boundary.push_back({P.x, P.y});
        }
        Polygon->Polygons.push_back(std::move(Boundary));
        if (N > 0) Child = std::move(Polygon);
        break;
      }
      case ProxyOpText:
      case ProxyOpUnicodeText:
        Child = ReadTextChunk(R, Op == ProxyOpUnicodeText);
        break;
      case ProxyOpColor: Attributes.Color = R.I32(); break;
      case ProxyOpLayer: Attributes.Layer = R.I32(); break;
      case ProxyOpLineType: Attributes.LineType = R.I32(); break;
      case ProxyOpTrueColor: Attributes.Color = R.U8(); break;
      case ProxyOpMarker: Attributes.Marker = R.I32(); break;
      case ProxyOpFill: Attributes.Fill = R.I32(); break;
      case ProxyOpLineWeight: Attributes.LineWeight = R.I32(); break;
      case ProxyOpLineTypeScale: Attributes.LineTypeScale = R.F64(); break;
      case ProxyOpPlotStyle:
        R.I32();
        Attributes.PlotStyle = R.I32();
        break;
      default: break;
    }
    // Every chunk ends where its size says.
    Pos = Next;
    // The block is stored only when the proxy accepted the child, which keeps ChildAttributes
    // parallel to the children. The attributes then return to their defaults; a primitive that
    // made no child leaves them pending for the next one.
    if (Child && Proxy.AppendChildEntity(Child)) {
      Proxy.ChildAttributes.push_back(Attributes.ToBytes());
      Attributes = TcdProxyAttributes();
      ++Made;
    }
  }
  return Made;
}

// --- Resolving -----------------------------------------------------------------------------

void ResolveIndexedLayerAndLineType(TcdDXFConverter& Converter, const std::vector<TcdDXFEntity*>& Proxies) {
  if (Proxies.empty()) return;
  std::vector<TcdDXFLayer*> Layers;
  TcdDXFLayer* Zero = nullptr;
  if (auto* Table = dynamic_cast<TcdDXFGroup*>(Converter.SectionByKind(CADSectionLayer))) {
    // The indices count in handle order, so sorting must precede collecting. With "0", "WALLS" and
    // "DOORS" in that order, index 1 is WALLS and index 2 is DOORS.
    Table->SortByHandle();
    for (const auto& E : Table->Children())
      if (auto* L = dynamic_cast<TcdDXFLayer*>(E.get())) {
        if (L->Name() == "0")
          Zero = L;
        else
          Layers.push_back(L);
      }
  }
  std::vector<TcdDXFLineType*> LineTypes;
  if (auto* Table = dynamic_cast<TcdDXFGroup*>(Converter.SectionByKind(CADSectionLType))) {
    Table->SortByHandle();
    for (const auto& E : Table->Children())
      if (auto* T = dynamic_cast<TcdDXFLineType*>(E.get())) {
        // Folds a copy to upper case, so "Continuous" is left out as well and the table's own name
        // stays as it is.
        std::string Name = T->Name();
        for (char& Ch : Name)
          if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
        if (Name != "CONTINUOUS" && Name != "BYBLOCK" && Name != "BYLAYER") LineTypes.push_back(T);
      }
  }
  for (TcdDXFEntity* P : Proxies) {
    auto* Proxy = dynamic_cast<TcdDXFProxy*>(P);
    if (!Proxy) continue;
    for (size_t I = 0; I < Proxy->Children.size(); ++I) {
      TcdDXFEntity* E = Proxy->Children[I].get();
      // A child without a block gets the defaults, so it follows the proxy's layer and colour.
      const TcdProxyAttributes A = I < Proxy->ChildAttributes.size()
                                       ? TcdProxyAttributes::FromBytes(Proxy->ChildAttributes[I])
                                       : TcdProxyAttributes();
      if (A.Layer >= 1 && static_cast<size_t>(A.Layer) <= Layers.size()) {
        E->SetEntityLayer(Layers[static_cast<size_t>(A.Layer) - 1]);
      } else if (A.Layer == 0) {
        // A drawing without its layer "0" gets one, as a DXF load would.
        if (!Zero) Zero = Converter.LayerByName("0");
        E->SetEntityLayer(Zero);
      } else {
        E->SetEntityLayer(Proxy->GetEntityLayer());
      }
      // Without a valid index the child keeps the line type it already has.
      if (A.LineType >= 1 && static_cast<size_t>(A.LineType) <= LineTypes.size())
        E->SetLineType(LineTypes[static_cast<size_t>(A.LineType) - 1]);
      // Only indices above 0 are colours of their own; 0 and -1 take the proxy's colour.
      E->SetColorCode(A.Color > 0 ? TcdDXFConverter::ColorFromIndex(A.Color) : Proxy->GetColorCode());
      E->SetVisibleFlag(Proxy->GetVisibleFlag());
      E->SetLineTypeScale(Proxy->GetLineTypeScale());
      Converter.FinishEntityLoading(E);
    }
    // Comes after the children, as the proxy's box depends on their finished geometry.
    Converter.FinishEntityLoading(Proxy);
  }
}

void FinishProxyGeometry(TcdDXFConverter& Converter, TcdDXFProxy& Proxy) {
  for (const auto& Child : Proxy.Children) {
    // Fills in a provisional layer only where none is set; ResolveIndexedLayerAndLineType later
    // assigns the layer anew.
    if (!Child->GetEntityLayer()) Child->SetEntityLayer(Proxy.GetEntityLayer());
    Child->FinishLoading(&Converter);
  }
  Proxy.FinishLoading(&Converter);
}

