// The entity decoders against the test writer: whole files at version
// indexes 4, 5 and 6 (AC1012, AC1014, AC1015), and the decoders alone at 7
// and 8 (AC1018, AC1021) through a small stub that feeds them the writer's
// bits, until whole files of those versions can be made.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGEntity.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/classes/Streams.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double DecPi = 3.14159265358979323846;

const char* DecTag(int Version) {
  return Version == 4 ? "AC1012" : Version == 5 ? "AC1014" : Version == 7 ? "AC1018" : "AC1015";
}

using TDecFields = std::function<void(dwgw::TBitWriter&)>;

// One entity of type Type in a whole file of Version (4..7): the model
// layout's entities after the load.
struct TDecFile {
  TcdDWGConverter Drawing;
  std::vector<TcdDXFEntity*> Entities;
};

std::unique_ptr<TDecFile> DecLoadFile(int Version, const std::vector<dwgw::TObject>& Objects) {
  dwgw::TFileWriter W(DecTag(Version));
  W.Objects = Objects;
  const dwgw::Bytes Data = W.Build();
  auto F = std::make_unique<TDecFile>();
  TMemoryStream S;
  S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(F->Drawing, &S, "entities.dwg");
  if (TcdDXFLayout* L = F->Drawing.LayoutAt(0))
    for (Integer K = 0; K < L->Block()->CountChildEntities(); ++K) F->Entities.push_back(L->Block()->ChildEntityAt(K));
  return F;
}

// The decoder alone: the writer's common data and fields, the handles where
// the bit size (7) or the handle stream (8) says, AC1021 texts in the string
// stream after them.
struct TDecStub {
  TcdDWGConverter Drawing;
  dwgw::Bytes Data;
  std::unique_ptr<TByteReader> Bytes;
};

template <class TDecoder, class TModel>
std::unique_ptr<TModel> DecDecode(int Version, const dwgw::TEntityCommon& Common, const TDecFields& Fields,
                                  const std::vector<std::u16string>& Strings = {},
                                  TdwgEntity** Seen = nullptr, TDecStub* Keep = nullptr) {
  dwgw::TBitWriter First;
  dwgw::WriteEntityFields(First, Version, Common, Fields);
  dwgw::TBitWriter W;
  W.HandleStart = static_cast<uint32_t>(First.BitCount());
  dwgw::WriteEntityFields(W, Version, Common, Fields);
  const size_t HandleStart = W.BitCount();
  dwgw::WriteEntityHandles(W, Version, Common, nullptr);
  // A text's style handle, or a polyline's first and last vertex; the
  // others stop before them.
  W.H(5, 0x30);
  W.H(4, 0x31);
  const size_t StringStart = W.BitCount();
  for (const std::u16string& S : Strings) W.TU(S);
  const size_t End = W.BitCount();
  static TDecStub Own;
  TDecStub& Stub = Keep ? *Keep : Own;
  Stub.Data = W.Data();
  Stub.Bytes = std::make_unique<TByteReader>(Stub.Data.data(), Stub.Data.size(), "stub");
  TdwgBitCursor C(*Stub.Bytes, 0, 0, End);
  auto Model = std::make_unique<TModel>();
  static TDecoder* Last = nullptr;
  static std::unique_ptr<TDecoder> Decoder;
  Decoder = std::make_unique<TDecoder>();
  Last = Decoder.get();
  Decoder->Entity = Model.get();
  Decoder->Version = static_cast<Byte>(Version);
  Decoder->Handle = 0x100;
  Decoder->Converter = &Stub.Drawing;
  Decoder->ObjectEndPos = End;
  if (Version <= 7) Decoder->SetDataSizeBits(HandleStart);
  Decoder->HandleStreamPos = HandleStart;
  Decoder->StringStreamPos = StringStart;
  Decoder->ReadObject(C);
  if (Seen) *Seen = Last;
  return Model;
}

// The fields of a line, as each version stores them.
TDecFields DecLineFields(int Version, TCADPoint3D A, TCADPoint3D B) {
  return [=](dwgw::TBitWriter& W) {
    if (Version <= 5) {
      W.BD3(A.x, A.y, A.z);
      W.BD3(B.x, B.y, B.z);
    } else {
      const bool ZeroZ = A.z == 0 && B.z == 0;
      W.B(ZeroZ);
      W.RD(A.x);
      W.DD(B.x, A.x);
      W.RD(A.y);
      W.DD(B.y, A.y);
      if (!ZeroZ) {
        W.RD(A.z);
        W.DD(B.z, A.z);
      }
    }
    W.BT(0, Version);
    W.BE(0, 0, 1, Version);
  };
}

}  // namespace

// Lines, circles, arcs, points, faces, solids and ellipses at every version.
TEST(DwgEntityDecoders, SimpleEntitiesAtEveryVersion) {
  dwgw::TEntityCommon Common;
  for (int V = 4; V <= 8; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    // A zero-z line whose end x is its start x (stored as the default).
    auto L = DecDecode<TdwgLine, TcdDXFLine>(V, Common, DecLineFields(V, {1, 2, 0}, {1, 5, 0}));
    EXPECT_EQ(L->Point(), (TCADPoint3D{1, 2, 0}));
    EXPECT_EQ(L->Point1(), (TCADPoint3D{1, 5, 0}));
    L = DecDecode<TdwgLine, TcdDXFLine>(V, Common, DecLineFields(V, {1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(L->Point1(), (TCADPoint3D{4, 5, 6}));
    // An arc from pi/2 to pi: 90 to 180 degrees.
    auto A = DecDecode<TdwgArc, TcdDXFArc>(V, Common, [V](dwgw::TBitWriter& W) {
      W.BD3(10, 20, 0);
      W.BD(5);
      W.BT(0, V);
      W.BE(0, 0, 1, V);
      W.BD(DecPi / 2);
      W.BD(DecPi);
    });
    EXPECT_EQ(A->Point(), (TCADPoint3D{10, 20, 0}));
    EXPECT_EQ(A->Radius(), 5);
    EXPECT_NEAR(A->StartAngle(), 90, 1e-12);
    EXPECT_NEAR(A->EndAngle(), 180, 1e-12);
    // A 3-D face whose corners 2 to 4 are stored as defaults.
    auto F = DecDecode<Tdwg3DFace, TcdDXF3dFace>(V, Common, [V](dwgw::TBitWriter& W) {
      if (V <= 5) {
        for (int K = 0; K < 4; ++K) W.BD3(1, 2, 3);
        W.BS(0);
        return;
      }
      W.B(1);  // no edge flags
      W.B(0);  // z stored
      W.RD2(1, 2);
      W.RD(3);
      for (int K = 0; K < 9; ++K) W.DD(0, 0);  // code 0: the default
    });
    for (const TCADPoint3D& P : {F->Point(), F->Point1(), F->Point2(), F->Point3()})
      EXPECT_EQ(P, (TCADPoint3D{1, 2, 3}));
    // A solid's elevation is dropped.
    auto S = DecDecode<TdwgSolid, TcdDXFSolid>(V, Common, [V](dwgw::TBitWriter& W) {
      W.BT(0, V);
      W.BD(7);
      W.RD2(0, 0);
      W.RD2(1, 0);
      W.RD2(0, 1);
      W.RD2(1, 1);
      W.BE(0, 0, 1, V);
    });
    EXPECT_EQ(S->Point3(), (TCADPoint3D{1, 1, 0}));
    // An ellipse from 0 to 2 pi: 0 to 360.
    auto E = DecDecode<TdwgEllipse, TcdDXFEllipse>(V, Common, [](dwgw::TBitWriter& W) {
      W.BD3(0, 0, 0);
      W.BD3(4, 0, 0);
      W.BD3(0, 0, 1);
      W.BD(0.5);
      W.BD(0);
      W.BD(2 * DecPi);
    });
    EXPECT_EQ(E->MajorAxisEnd(), (TCADPoint3D{4, 0, 0}));
    EXPECT_EQ(E->Ratio(), 0.5);
    EXPECT_EQ(E->StartAngle(), 0);
    EXPECT_NEAR(E->EndAngle(), 360, 1e-12);
    auto P = DecDecode<TdwgPoint, TcdDXFPoint>(V, Common, [V](dwgw::TBitWriter& W) {
      W.BD3(7, 8, 9);
      W.BT(0, V);
      W.BE(0, 0, 1, V);
      W.BD(0);
    });
    EXPECT_EQ(P->BasePoint(), (TCADPoint3D{7, 8, 9}));
  }
}

// The common data: line weights, invisibility, colours, the chain link.
TEST(DwgEntityDecoders, CommonEntityData) {
  struct TCase {
    int Version;
    int LineWeight;
    Double Expected;
  };
  for (const TCase& K : {TCase{6, 23, 2.11}, TCase{6, 28, -1}, TCase{6, 40, -1}, TCase{7, 23, 2.11},
                         TCase{8, 31, -3}, TCase{6, 30, -2}, TCase{6, 0, 0}}) {
    dwgw::TEntityCommon Common;
    Common.LineWeight = K.LineWeight;
    auto L = DecDecode<TdwgLine, TcdDXFLine>(K.Version, Common, DecLineFields(K.Version, {0, 0, 0}, {1, 1, 0}));
    EXPECT_NEAR(L->GetLineWeight(), K.Expected, 1e-12) << K.LineWeight;
  }
  for (int V = 4; V <= 8; ++V) {
    for (const int Invisible : {0, 1, 2}) {
      dwgw::TEntityCommon Common;
      Common.Invisible = Invisible;
      auto L = DecDecode<TdwgLine, TcdDXFLine>(V, Common, DecLineFields(V, {0, 0, 0}, {1, 1, 0}));
      EXPECT_EQ(L->GetVisibleFlag(), Invisible != 1) << V << " " << Invisible;
    }
  }
  // A true colour of AC1018 is read and dropped: the index stays.
  dwgw::TEntityCommon Common;
  Common.Color = 5;
  Common.TrueColor = 0xC2FF8040;
  TdwgEntity* Seen = nullptr;
  DecDecode<TdwgLine, TcdDXFLine>(7, Common, DecLineFields(7, {0, 0, 0}, {1, 1, 0}), {}, &Seen);
  ASSERT_NE(Seen, nullptr);
  EXPECT_EQ(Seen->ColorIndex, 5u);
  EXPECT_EQ(Seen->LayerHandle, 0u);
  // Linked: the next entity is the next handle; else the stored one.
  EXPECT_EQ(Seen->NextHandle, 0x101u);
  Common.Linked = false;
  Common.Next = 0x555;
  Common.Layer = 0x10;
  for (int V = 4; V <= 8; ++V) {
    DecDecode<TdwgLine, TcdDXFLine>(V, Common, DecLineFields(V, {0, 0, 0}, {1, 1, 0}), {}, &Seen);
    EXPECT_EQ(Seen->NextHandle, 0x555u) << V;
    EXPECT_EQ(Seen->LayerHandle, 0x10u) << V;
    EXPECT_EQ(Seen->FieldsEnd, Seen->HandlesStart) << V;
  }
}

TEST(DwgEntityDecoders, PolylinesAndVertices) {
  dwgw::TEntityCommon Common;
  for (int V = 4; V <= 8; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    // A 2-D vertex with start width -2: both widths 2, no end width stored.
    auto X = DecDecode<TdwgVertex2D, TcdDXFVertex>(V, Common, [](dwgw::TBitWriter& W) {
      W.RC(0);
      W.BD3(1, 2, 0);
      W.BD(-2);
      W.BD(0.5);
      W.BD(0);
    });
    EXPECT_EQ(X->StartWidth(), 2.0f);
    EXPECT_EQ(X->EndWidth(), 2.0f);
    EXPECT_EQ(X->Bulge(), 0.5);
    // Mesh densities replace M and N when not 0.
    for (const int Density : {0, 8}) {
      auto M = DecDecode<TdwgMesh, TcdDWGPolyline>(V, Common, [V, Density](dwgw::TBitWriter& W) {
        W.BS(16);
        W.BS(0);
        W.BS(4);
        W.BS(5);
        W.BS(Density);
        W.BS(0);
        if (V >= 7) W.BL(0);
      });
      EXPECT_EQ(M->MeshM(), Density ? 8 : 4);
      EXPECT_EQ(M->MeshN(), 5);
    }
    // Light-weight: 512 closes, 1 (an extrusion stored) does not; surplus
    // bulges are read and the first n kept.
    for (const int Flags : {512, 1}) {
      auto P = DecDecode<TdwgLWPline, TcdDWGPolyline>(V, Common, [V, Flags](dwgw::TBitWriter& W) {
        W.BS(Flags | 16);
        if (Flags & 1) W.BD3(0, 0, 1);
        W.BL(3);
        W.BL(5);
        W.RD2(0, 0);
        for (const auto& [X, Y] : {std::pair{1.0, 0.0}, std::pair{1.0, 1.0}}) {
          if (V >= 6) {
            W.DD(X, 0);
            W.DD(Y, 0);
          } else {
            W.RD2(X, Y);
          }
        }
        for (int K = 0; K < 5; ++K) W.BD(0.1 * (K + 1));
      });
      EXPECT_EQ(P->Closed(), Flags == 512);
      ASSERT_EQ(P->CountChildEntities(), 3);
      EXPECT_EQ(P->VertexAt(2)->Point(), (TCADPoint3D{1, 1, 0}));
      EXPECT_DOUBLE_EQ(P->VertexAt(2)->Bulge(), 0.3);
    }
  }
}

TEST(DwgEntityDecoders, AHugePointCountInAShortObjectIsDroppedAndNoted) {
  dwgw::TObject Bad = dwgw::EntityObject(6, 0x40, 77, dwgw::TEntityCommon{}, [](dwgw::TBitWriter& W) {
    W.BS(0);
    W.BL(0x7FFFFFFF);
    W.RD2(1, 1);
  });
  dwgw::TObject Good = dwgw::EntityObject(6, 0x41, 19, dwgw::TEntityCommon{}, DecLineFields(6, {0, 0, 0}, {1, 0, 0}));
  auto F = DecLoadFile(6, {Bad, Good});
  ASSERT_EQ(F->Entities.size(), 1u);
  EXPECT_EQ(F->Entities[0]->GetEntityKind(), CADKindLine);
  const TcdLoadNote* Note = F->Drawing.LoadNotes().Find(DwgNoteUnreadable);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 1);
}

TEST(DwgEntityDecoders, Texts) {
  dwgw::TEntityCommon Common;
  // Data flags 0xFF: only the insertion point, height and text are stored.
  for (int V = 6; V <= 7; ++V) {
    auto T = DecDecode<TdwgText, TcdDXFText>(V, Common, [V](dwgw::TBitWriter& W) {
      W.RC(0xFF);
      W.RD2(3, 4);
      W.BE(0, 0, 1, V);
      W.BT(0, V);
      W.RD(2.5);
      W.TV("Station");
    });
    EXPECT_EQ(T->BasePoint(), (TCADPoint3D{3, 4, 0}));
    EXPECT_EQ(T->Point1(), T->BasePoint());
    EXPECT_EQ(T->Height(), 2.5);
    EXPECT_EQ(T->TextString(), "Station");
    EXPECT_EQ(T->WidthFactor, 1.0f);
    EXPECT_EQ(T->Rotation, 0.0f);
    EXPECT_EQ(T->HAlign, 0);
  }
  // AC1014: the elevation is always dropped; angles in degrees.
  auto T = DecDecode<TdwgText, TcdDXFText>(5, Common, [](dwgw::TBitWriter& W) {
    W.BD(9);
    W.RD2(3, 4);
    W.RD2(5, 6);
    W.BD3(0, 0, 1);
    W.BD(0);
    W.BD(0);
    W.BD(DecPi / 2);
    W.BD(2);
    W.BD(0.8);
    W.TV("AB");
    W.BS(0);
    W.BS(1);
    W.BS(2);
  });
  EXPECT_EQ(T->BasePoint(), (TCADPoint3D{3, 4, 0}));
  EXPECT_NEAR(T->Rotation, 90, 1e-4);
  EXPECT_EQ(T->HAlign, 1);
  EXPECT_EQ(T->VAlign, 2);
  // An attribute definition reads its prompt after the flags.
  TdwgEntity* Seen = nullptr;
  auto D = DecDecode<TdwgAttdef, TcdDXFAttdef>(6, Common, [](dwgw::TBitWriter& W) {
    W.RC(0xFF);
    W.RD2(0, 0);
    W.BE(0, 0, 1, 6);
    W.BT(0, 6);
    W.RD(1);
    W.TV("value");
    W.TV("TAG");
    W.BS(0);
    W.RC(2);
    W.TV("Prompt?");
  }, {}, &Seen);
  EXPECT_EQ(D->Tag(), "TAG");
  EXPECT_EQ(D->Flags, 2);
  EXPECT_EQ(Seen->FieldsEnd, Seen->HandlesStart);
  EXPECT_EQ(static_cast<TdwgText*>(Seen)->StyleHandle, 0x30u);
  // A multi-line text: tab and line feed become ^I and ^J.
  for (int V = 4; V <= 8; ++V) {
    auto M = DecDecode<TdwgMText, TcdDXFMText>(V, Common, [V](dwgw::TBitWriter& W) {
      W.BD3(1, 1, 0);
      W.BD3(0, 0, 1);
      W.BD3(1, 0, 0);
      W.BD(30);
      if (V >= 8) W.BD(10);
      W.BD(2.5);
      W.BS(1);
      if (V <= 7) {
        W.BS(1);
        W.BD2(0, 0);
      }
      if (V <= 7) W.TV("a\tb\nc");
      if (V == 6 || V == 7) {
        W.BS(1);
        W.BD(1);
        W.B(0);
      }
      if (V == 7) W.BB(0);
    }, {u"a\tb\nc"}, &Seen);
    EXPECT_EQ(M->Text, "a^Ib^Jc") << V;
    EXPECT_EQ(M->TextHeight, 2.5);
    EXPECT_EQ(M->ReferenceWidth, 30.0f);
    EXPECT_EQ(Seen->FieldsEnd, Seen->HandlesStart) << V;
  }
  // AC1021: a character the drawing's page lacks survives as \U+XXXX and
  // into the Unicode text.
  TDecStub Stub;
  Stub.Drawing.SetCodePage(1252);
  auto U = DecDecode<TdwgText, TcdDXFText>(8, Common, [](dwgw::TBitWriter& W) {
    W.RC(0xFF);
    W.RD2(0, 0);
    W.BE(0, 0, 1, 8);
    W.BT(0, 8);
    W.RD(1);
  }, {u"A\u0416"}, nullptr, &Stub);
  EXPECT_EQ(U->TextString(), "A\\U+0416");
  U->FinishLoading(&Stub.Drawing);
  EXPECT_EQ(U->UnicodeText(), WideString(u"A\u0416"));
}

// Whole files of AC1012, AC1014 and AC1015: entities land in the model
// layout with their handles read from where the bit size says; a heavy
// polyline gets its vertices; kinds without decoders are noted.
TEST(DwgEntityDecoders, WholeFilesOfEachVersion) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE(DecTag(V));
    dwgw::TEntityCommon Common;
    std::vector<dwgw::TObject> Objects;
    Objects.push_back(dwgw::EntityObject(V, 0x40, 19, Common, DecLineFields(V, {1, 2, 0}, {3, 4, 0})));
    Objects.push_back(dwgw::EntityObject(V, 0x41, 17, Common, [V](dwgw::TBitWriter& W) {
      W.BD3(5, 5, 0);
      W.BD(1);
      W.BT(0, V);
      W.BE(0, 0, 1, V);
      W.BD(0);
      W.BD(DecPi);
    }));
    Objects.push_back(dwgw::PlainTextObject(V, 0x42, Common, 3, 4, 2, "P1"));
    // A 2-D polyline at elevation 4 owning two vertices (stored with their
    // owner) and its end-of-sequence.
    Objects.push_back(dwgw::EntityObject(V, 0x43, 15, Common, [V](dwgw::TBitWriter& W) {
      W.BS(1);
      W.BS(0);
      W.BD2(0, 0);
      W.BT(0, V);
      W.BD(4);
      W.BE(0, 0, 1, V);
    }, [](dwgw::TBitWriter& W) {
      W.H(4, 0x44);
      W.H(4, 0x45);
      W.H(3, 0x46);
    }));
    dwgw::TEntityCommon Owned;
    Owned.Mode = 0;
    Owned.Owner = 0x43;
    for (const uint32_t H : {0x44u, 0x45u})
      Objects.push_back(dwgw::EntityObject(V, H, 10, Owned, [H](dwgw::TBitWriter& W) {
        W.RC(0);
        W.BD3(H, 1, 0);
        W.BD(0);
        W.BD(0);
        W.BD(0);
        W.BD(0);
      }));
    // A kind whose decoder is not built yet (if any is left) is counted.
    Integer Pending = -1;
    for (Integer Slot = 0; Slot < DwgTypeSlots && Pending < 0; ++Slot)
      if (Slot != 54 && Slot != 55 && DwgPendingKind(Slot) && !DwgDecoderRow(Slot).Decoder) Pending = Slot;
    dwgw::TObject Waiting;
    Waiting.Handle = 0x47;
    Waiting.Type = Pending;
    if (Pending >= 0) Objects.push_back(Waiting);
    auto F = DecLoadFile(V, Objects);
    EXPECT_EQ(F->Drawing.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    ASSERT_EQ(F->Entities.size(), 4u);
    EXPECT_EQ(static_cast<TcdDXFLine*>(F->Entities[0])->Point1(), (TCADPoint3D{3, 4, 0}));
    EXPECT_NEAR(static_cast<TcdDXFArc*>(F->Entities[1])->EndAngle(), 180, 1e-12);
    EXPECT_EQ(static_cast<TcdDXFText*>(F->Entities[2])->TextString(), "P1");
    auto* P = static_cast<TcdDWGPolyline*>(F->Entities[3]);
    EXPECT_TRUE(P->Closed());
    ASSERT_EQ(P->VertexCount(), 2);
    EXPECT_EQ(P->VertexAt(1)->Point(), (TCADPoint3D{0x45, 1, 4}));
    if (Pending < 0) continue;
    const TcdLoadNote* Note = F->Drawing.LoadNotes().Find(DwgPendingKind(Pending));
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 1);
  }
}

// Entities with a coordinate that is no finite number (NaN, an infinity; in
// a point, a default double or an elevation) are left out with the DXF
// reader's note, at every version; a value that is no coordinate (a
// radius) reads as 0 as before.
TEST(DwgEntityDecoders, EntitiesWithCoordinatesThatAreNotNumbersAreLeftOut) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  for (int V = 4; V <= 7; ++V) {
    SCOPED_TRACE(DecTag(V));
    dwgw::TEntityCommon Common;
    std::vector<dwgw::TObject> Objects;
    Objects.push_back(dwgw::EntityObject(V, 0x40, 19, Common, DecLineFields(V, {NaN, 0, 0}, {1, 1, 0})));
    Objects.push_back(dwgw::EntityObject(V, 0x41, 19, Common, DecLineFields(V, {0, 0, 0}, {1, -Inf, 0})));
    Objects.push_back(dwgw::PlainTextObject(V, 0x42, Common, Inf, 4, 2, "P1"));
    Objects.push_back(dwgw::EntityObject(V, 0x43, 18, Common, [V](dwgw::TBitWriter& W) {
      W.BD3(5, 5, 0);
      W.BD(std::numeric_limits<double>::quiet_NaN());
      W.BT(0, V);
      W.BE(0, 0, 1, V);
    }));
    Objects.push_back(dwgw::EntityObject(V, 0x44, 19, Common, DecLineFields(V, {2, 2, 0}, {3, 3, 0})));
    auto F = DecLoadFile(V, Objects);
    EXPECT_EQ(F->Drawing.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    ASSERT_EQ(F->Entities.size(), 2u);
    auto* Circle = dynamic_cast<TcdDXFCircle*>(F->Entities[0]);
    ASSERT_NE(Circle, nullptr);
    EXPECT_EQ(Circle->Radius(), 0);
    auto* Line = dynamic_cast<TcdDXFLine*>(F->Entities[1]);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->Point1(), (TCADPoint3D{3, 3, 0}));
    const TcdLoadNote* Note = F->Drawing.LoadNotes().Find(DxfNoteNonFiniteCoordinate);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 3);
    EXPECT_EQ(Note->FirstName, "LINE");
  }
}
