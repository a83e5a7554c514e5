// The proxy-graphics decoder alone (chunks from the test writer), its
// resolution against the tables, and both readers handing it their proxies.
#include "cad/io/DXF.h"
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/shared/DWGProxyGraphics.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/text/DXFText.h"
#include "platform/classes/Streams.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using TPgPoints = std::vector<dwgw::TProxyGraphicsWriter::TPoint>;

// A row of the table: Write puts chunks into a new writer, the loop at the end of the test decodes
// and resolves the bytes, and Check looks at the outcome. An ASSERT that fails inside a lambda
// leaves that lambda alone, so the rows after it still run.
struct TPgCase {
  const char* Name;
  std::function<void(dwgw::TProxyGraphicsWriter&)> Write;
  // Checks the proxy after decoding and resolving.
  std::function<void(TcdDXFProxy&, TcdDXFConverter&)> Check;
  // The total size the graphics are to state. Just the last row sets it, to less than what it
  // wrote; the others pass 0 and expect the list to be read to its own end.
  uint32_t TotalSize = 0;
};

// A drawing with the layer "0" and five more, their handles out of name
// order: sorted by handle they are L1 .. L5.
void PgAddLayers(TcdDXFConverter& C) {
  // By handle the order is "0" (0x10), L1 (0x12), L2 (0x20) and so on, so a layer index of 2 means
  // L2. Taken in the order of this list it would be L1, which is how a missing sort would show.
  const std::pair<const char*, Integer> Layers[] = {{"L3", 0x30}, {"0", 0x10}, {"L1", 0x12},
                                                    {"L5", 0x50}, {"L2", 0x20}, {"L4", 0x40}};
  for (const auto& [Name, Handle] : Layers) C.LayerByName(Name)->SetEntityHandle(Handle);
}

std::string PgLayerName(const TcdDXFEntity* E) {
  const TcdDXFLayer* L = E->GetEntityLayer();
  return L ? L->Name() : std::string("(none)");
}

}  // namespace

TEST(DwgProxyGraphics, ChunksBecomeChildrenWithTheirAttributes) {
  const TPgPoints Square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const TPgCase Cases[] = {
      {"colour 3 then two polylines: only the first takes it",
       [&](dwgw::TProxyGraphicsWriter& W) {
         W.Color(3);
         W.Polyline(Square);
         W.Polyline(Square);
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 2u);
         EXPECT_EQ(P.Children[0]->GetColorCode(), TcdDXFConverter::ColorFromIndex(3));
         // The proxy's own colour is index 1, set in the loop below, so a colour 3 that stayed in
         // force after the first child would show here.
         EXPECT_EQ(P.Children[1]->GetColorCode(), P.GetColorCode());
         auto* L = dynamic_cast<TcdDXFPolyline*>(P.Children[0].get());
         ASSERT_NE(L, nullptr);
         ASSERT_EQ(L->VertexCount(), 3);
         EXPECT_EQ(L->VertexAt(2)->Point(), (TCADPoint3D{1, 1, 0}));
       }},
      {"layer indices 0, 2 and 99",
       [&](dwgw::TProxyGraphicsWriter& W) {
         // Three ways to resolve an index: 0 is the first layer by handle, 2 lies within the
         // table, and 99 lies past its end, which leaves the child on the proxy's own layer.
         for (int32_t Index : {0, 2, 99}) {
           W.Layer(Index);
           W.Polygon(Square);
         }
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 3u);
         EXPECT_EQ(PgLayerName(P.Children[0].get()), "0");
         EXPECT_EQ(PgLayerName(P.Children[1].get()), "L2");
         EXPECT_EQ(PgLayerName(P.Children[2].get()), "PROXYLAYER");
         auto* G = dynamic_cast<TcdCADPolyPolygon*>(P.Children[1].get());
         ASSERT_NE(G, nullptr);
         ASSERT_EQ(G->Polygons.size(), 1u);
         EXPECT_EQ(G->Polygons[0].size(), 3u);
       }},
      {"Unicode text",
       [](dwgw::TProxyGraphicsWriter& W) { W.UnicodeText({1, 2, 0}, {1, 0, 0}, u"A\u00E9\u4E2D", 2.5); },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 1u);
         auto* T = dynamic_cast<TcdDXFText*>(P.Children[0].get());
         ASSERT_NE(T, nullptr);
         // What is outside ASCII is kept as an escape of four hex digits, so the three characters
         // written become fifteen in the entity's string.
         EXPECT_EQ(T->TextString(), "A\\U+00E9\\U+4E2D");
         EXPECT_DOUBLE_EQ(T->Height(), 2.5);
         EXPECT_EQ(T->BasePoint(), (TCADPoint3D{1, 2, 0}));
       }},
      {"a text of 5 characters is padded by 2 bytes before its values",
       [](dwgw::TProxyGraphicsWriter& W) {
         W.Text({0, 0, 0}, {0, 1, 0}, "Hello", 3.5, {1, 1, 0});
         W.Polyline({{5, 5, 0}, {6, 6, 0}});
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 2u);
         auto* T = dynamic_cast<TcdDXFText*>(P.Children[0].get());
         ASSERT_NE(T, nullptr);
         EXPECT_EQ(T->TextString(), "Hello");
         // The height comes after the padded string, so skipping the wrong number of bytes would
         // give another number here.
         EXPECT_DOUBLE_EQ(T->Height(), 3.5);
         // 90 from the header's direction, 45 from the second one.
         EXPECT_FLOAT_EQ(T->Rotation, 135.0f);
       }},
      {"a zero second direction adds nothing",
       [](dwgw::TProxyGraphicsWriter& W) { W.Text({0, 0, 0}, {0, 1, 0}, "abc", 1.0, {0, 0, 0}); },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 1u);
         EXPECT_FLOAT_EQ(static_cast<TcdDXFText*>(P.Children[0].get())->Rotation, 90.0f);
       }},
      {"three collinear points make no child and no record",
       [](dwgw::TProxyGraphicsWriter& W) {
         W.Color(5);
         W.Circle3P({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
         W.Polyline({{0, 0, 0}, {1, 0, 0}});
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 1u);
         // A record left behind by the failed circle would put the lists of children and
         // attributes out of step.
         EXPECT_EQ(P.ChildAttributes.size(), 1u);
         // The colour waits for the next child made.
         EXPECT_EQ(P.Children[0]->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
       }},
      {"a circle with normal (0, -1, 0): 48 finite vertices at its radius",
       [](dwgw::TProxyGraphicsWriter& W) {
         // The normal runs along y, so this circle must lie in the plane y = 2 of its centre; a
         // decoder that ignored the normal would draw it in the plane z = 3.
         W.Circle({1, 2, 3}, 2.0, {0, -1, 0});
         W.Circle3P({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
         W.Arc({0, 0, 0}, 1.0, {0, 0, 1}, {1, 0, 0}, 3.14159265358979323846 / 2);
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 3u);
         // The second shape gives three points and no centre: (1, 0, 0), (0, 1, 0) and (-1, 0, 0)
         // lie on the unit circle about the origin, so its radius and centre have to be computed.
         const double Radii[] = {2.0, 1.0, 1.0};
         const TCADPoint3D Centers[] = {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}};
         for (size_t K = 0; K < 3; ++K) {
           auto* L = dynamic_cast<TcdDXFPolyline*>(P.Children[K].get());
           ASSERT_NE(L, nullptr);
           ASSERT_EQ(L->VertexCount(), ProxyArcVertices);
           for (Integer V = 0; V < L->VertexCount(); ++V) {
             const TCADPoint3D Q = L->VertexAt(V)->Point();
             ASSERT_TRUE(std::isfinite(Q.x) && std::isfinite(Q.y) && std::isfinite(Q.z)) << K << " " << V;
             const TCADPoint3D& C = Centers[K];
             EXPECT_NEAR(std::hypot(Q.x - C.x, Q.y - C.y, Q.z - C.z), Radii[K], 1e-9);
             if (K == 0) {
               EXPECT_NEAR(Q.y, 2.0, 1e-12);  // in the plane of the normal
             }
           }
         }
         // The quarter arc ends at (0, 1, 0).
         auto* Arc = static_cast<TcdDXFPolyline*>(P.Children[2].get());
         // 48 vertices span 47 steps. Were the sweep divided by 48, the last vertex would stop
         // short, at y = cos(pi / 96), about 0.99946.
         EXPECT_NEAR(Arc->VertexAt(ProxyArcVertices - 1)->Point().y, 1.0, 1e-12);
       }},
      {"degenerate circles and arcs make nothing",
       [](dwgw::TProxyGraphicsWriter& W) {
         W.Circle({0, 0, 0}, 1.0, {0, 0, 0});
         W.Circle({0, 0, 0}, 0.0, {0, 0, 1});
         W.Circle({0, 0, 0}, -1.0, {0, 0, 1});
         W.Arc({0, 0, 0}, 1.0, {0, 0, 1}, {0, 0, 0}, 1.0);
         // The start vector runs along the normal, so nothing of it lies in the plane of the arc
         // and there is no direction to start from.
         W.Arc({0, 0, 0}, 1.0, {0, 0, 1}, {0, 0, 2}, 1.0);
         // Comparisons with NaN are false, so a test for a radius of zero or less does not catch
         // this one.
         W.Circle({0, 0, 0}, std::nan(""), {0, 0, 1});
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) { EXPECT_TRUE(P.Children.empty()); }},
      {"a chunk size of 4 ends the list",
       [](dwgw::TProxyGraphicsWriter& W) {
         W.Polyline({{0, 0, 0}, {1, 0, 0}});
         // The third argument overrides the chunk's stated size. A chunk's own header takes 8
         // bytes, so a step of 4 would land inside it; the list has to end here and the second
         // polyline stays unread.
         W.Chunk(6, {}, 4);
         W.Polyline({{0, 0, 0}, {2, 0, 0}});
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) { EXPECT_EQ(P.Children.size(), 1u); }},
      {"a polyline announcing 2^31 vertices in 100 bytes",
       [](dwgw::TProxyGraphicsWriter& W) {
         dwgw::Bytes D;
         // As a signed 32-bit number this count is negative, and as an unsigned one it is far too
         // large, so the number of vertices has to come from the bytes that are there.
         dwgw::TProxyGraphicsWriter::Put32(D, 0x80000000u);
         while (D.size() < 92) dwgw::TProxyGraphicsWriter::PutDouble(D, 1.0);
         // The count and 11 doubles make 92 bytes, and the chunk's header brings them to 100.
         // Eleven doubles hold three whole points; the two left over make no vertex.
         W.Chunk(6, D);
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) {
         ASSERT_EQ(P.Children.size(), 1u);
         EXPECT_EQ(static_cast<TcdDXFPolyline*>(P.Children[0].get())->VertexCount(), 3);  // (100 - 12) / 24
       }},
      {"a chunk reaching past the stated total size ends the list",
       [](dwgw::TProxyGraphicsWriter& W) {
         // Each polyline takes 60 bytes: 8 of header, 4 of count and 48 for two points. The first
         // ends at byte 68 and the stated total is 78, so the second chunk's header still fits but
         // its 60 bytes do not.
         W.Polyline({{0, 0, 0}, {1, 0, 0}});
         W.Polyline({{0, 0, 0}, {2, 0, 0}});
       },
       [](TcdDXFProxy& P, TcdDXFConverter&) { EXPECT_EQ(P.Children.size(), 1u); },
       8 + 8 + 4 + 48 + 10},
  };
  for (const TPgCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    dwgw::TProxyGraphicsWriter W;
    K.Write(W);
    const dwgw::Bytes Data = W.Build(K.TotalSize);
    TcdDWGConverter C;
    PgAddLayers(C);
    auto Proxy = std::make_unique<TcdDXFProxy>();
    TcdDXFLayer* Own = C.LayerByName("PROXYLAYER");
    // The highest handle, so that this layer sorts last and does not shift the indices of the
    // others; index 99 is still out of range.
    Own->SetEntityHandle(0x60);
    Proxy->SetEntityLayer(Own);
    Proxy->SetColorCode(TcdDXFConverter::ColorFromIndex(1));
    // The window: the graphics amid other bytes, which stay unread.
    dwgw::Bytes Buffer(5, 0xEE);
    Buffer.insert(Buffer.end(), Data.begin(), Data.end());
    Buffer.insert(Buffer.end(), 7, 0xEE);
    // The window is given by its start and its end offset, not by a length. The 0xEE bytes on
    // either side would spoil the result if the decoder counted from the start of the buffer.
    DecodeProxyGraphics(*Proxy, Buffer.data(), 5, 5 + Data.size());
    EXPECT_EQ(Proxy->Children.size(), Proxy->ChildAttributes.size());
    // Decoding leaves layers as indices, and this call turns them into layers of C. The table and
    // the proxy's own layer must therefore be complete before it runs.
    ResolveIndexedLayerAndLineType(C, {Proxy.get()});
    K.Check(*Proxy, C);
  }
}

TEST(DwgProxyGraphics, LayerZeroIsMadeWhenMissingAndAnglesFollowTheQuadrants) {
  TcdDWGConverter C;
  C.LayerByName("A")->SetEntityHandle(0x20);
  dwgw::TProxyGraphicsWriter W;
  W.Layer(0);
  W.Polyline({{0, 0, 0}, {1, 0, 0}});
  // A is the one layer the test adds, yet it is expected at index 1: the layer "0" made for the
  // drawing takes the first place.
  W.Layer(1);
  W.Polyline({{0, 0, 0}, {1, 0, 0}});
  const dwgw::Bytes Data = W.Build();
  // This proxy has no layer of its own, so the names checked below cannot come from falling back
  // on it.
  TcdDXFProxy Proxy;
  DecodeProxyGraphics(Proxy, Data.data(), 0, Data.size());
  ResolveIndexedLayerAndLineType(C, {&Proxy});
  ASSERT_EQ(Proxy.Children.size(), 2u);
  ASSERT_NE(Proxy.Children[0]->GetEntityLayer(), nullptr);
  EXPECT_EQ(PgLayerName(Proxy.Children[0].get()), "0");
  EXPECT_EQ(PgLayerName(Proxy.Children[1].get()), "A");

  // Angles are in degrees and run from 0 up to 360, so straight down is 270 and not -90. The last
  // row differs in z alone, has no direction in the plane, and is expected to give 270.
  const struct {
    TCADPoint3D To;
    Single Angle;
  } Angles[] = {{{1, 0, 0}, 0},   {{0, 1, 0}, 90},   {{-1, 0, 0}, 180}, {{0, -1, 0}, 270}, {{1, 1, 0}, 45},
                {{-1, 1, 0}, 135}, {{-1, -1, 0}, 225}, {{1, -1, 0}, 315}, {{0, 0, 5}, 270}};
  for (const auto& A : Angles) EXPECT_NEAR(DirectionAngle({0, 0, 0}, A.To), A.Angle, 1e-4);
}

TEST(DwgProxyGraphics, ShortWindowsReadNothingOutside) {
  dwgw::TProxyGraphicsWriter W;
  W.Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  W.Text({0, 0, 0}, {1, 0, 0}, "long text without its end", 1.0);
  const dwgw::Bytes Data = W.Build();
  // Every prefix of the graphics, copied so that a read past it is caught
  // by the sanitizers.
  for (size_t N = 0; N <= Data.size(); ++N) {
    std::vector<Byte> Copy(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(N));
    TcdDXFProxy Proxy;
    // For N = 0 the vector's data() may be null, so an empty window has to be handled without
    // reading through the pointer.
    DecodeProxyGraphics(Proxy, Copy.data(), 0, Copy.size());
    // Just an upper bound: whether a chunk that was cut short still makes a child depends on where
    // the cut falls, and this test leaves that open.
    EXPECT_LE(Proxy.Children.size(), 2u);
  }
}

// The DXF reader hands its proxies' 310 groups to the same decoder.
TEST(DwgProxyGraphics, DxfProxyDrawsItsGraphics) {
  dwgw::TProxyGraphicsWriter W;
  W.Color(1);
  W.Polyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  const dwgw::Bytes Data = W.Build();
  std::string Hex;
  static const char* Digits = "0123456789ABCDEF";
  for (uint8_t B : Data) {
    Hex += Digits[B >> 4];
    Hex += Digits[B & 15];
  }
  // Group 92 gives the number of bytes and 310 their hex digits. Colour 4 and layer P belong to
  // the entity, so that they can be told apart from what the graphics set.
  const std::string Text = "0\nSECTION\n2\nENTITIES\n0\nACAD_PROXY_ENTITY\n5\n2A\n8\nP\n62\n4\n92\n" +
                           std::to_string(Data.size()) + "\n310\n" + Hex + "\n0\nENDSEC\n0\nEOF\n";
  TcdDXFConverter C;
  LoadDxfText(C, Text, "proxy.dxf");
  TcdDXFBlock* Model = C.LayoutAt(0)->Block();
  ASSERT_EQ(Model->CountChildEntities(), 1);
  auto* P = dynamic_cast<TcdDXFProxy*>(Model->ChildEntityAt(0));
  ASSERT_NE(P, nullptr);
  ASSERT_EQ(P->Children.size(), 1u);
  // The colour chunk wins over the entity's group 62; the layer has no chunk, so the child takes P
  // from the proxy.
  EXPECT_EQ(P->Children[0]->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  EXPECT_EQ(PgLayerName(P->Children[0].get()), "P");
  TCADBox3D Box;
  P->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x2, 10.0);
  // In this box y1 is the upper edge, so the top of the polyline, y = 5, is found there.
  EXPECT_DOUBLE_EQ(Box.y1, 5.0);

  // Inside a block: a reference to the block holds the proxy's graphics.
  const std::string Blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPB\n70\n0\n10\n0\n20\n0\n30\n0\n3\nPB\n"
                             "0\nACAD_PROXY_ENTITY\n5\n2B\n8\n0\n92\n" +
                             std::to_string(Data.size()) + "\n310\n" + Hex +
                             "\n0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nPB\n"
                             "10\n100\n20\n200\n30\n0\n0\nENDSEC\n0\nEOF\n";
  TcdDXFConverter D;
  LoadDxfText(D, Blocks, "block.dxf");
  TcdDXFBlock* InModel = D.LayoutAt(0)->Block();
  ASSERT_EQ(InModel->CountChildEntities(), 1);
  InModel->ChildEntityAt(0)->GetEntityBox(Box);
  // The reference is placed at (100, 200), so the proxy's right edge moves from 10 to 110 and its
  // top from 5 to 205.
  EXPECT_DOUBLE_EQ(Box.x2, 110.0);
  EXPECT_DOUBLE_EQ(Box.y1, 205.0);
}

// The writer's graphics of every opcode decode as written and seed the
// decoder's fuzzer (SURVEY_UPDATE_DWG_SEEDS=1 writes the seeds anew).
TEST(DwgProxyGraphics, WriterGraphicsSeedTheFuzzer) {
  const std::filesystem::path Corpus =
      std::filesystem::path(SURVEY_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "fuzz_dwg_proxy_graphics";
  // Being set is enough: an empty value or 0 also rewrites the seeds.
  const bool Update = std::getenv("SURVEY_UPDATE_DWG_SEEDS") != nullptr;
  dwgw::TProxyGraphicsWriter Shapes;
  Shapes.Color(2);
  Shapes.Layer(1);
  Shapes.LineType(1);
  Shapes.Polyline({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}});
  Shapes.Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  Shapes.Circle({0, 0, 0}, 2, {0, 0, 1});
  Shapes.Circle3P({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  Shapes.Arc({0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, 1.5);
  dwgw::TProxyGraphicsWriter Texts;
  Texts.Text({0, 0, 0}, {1, 0, 0}, "Hello", 2.5, {0, 1, 0});
  Texts.UnicodeText({0, 3, 0}, {1, 1, 0}, u"A\u00E9\u4E2D", 1.0);
  const std::pair<const char*, dwgw::Bytes> Seeds[] = {{"writer_shapes.bin", Shapes.Build()},
                                                       {"writer_texts.bin", Texts.Build()}};
  // Colour, layer and line type chunks set attributes and make no child, so the first seed counts
  // its five shapes and the second its two texts.
  const size_t Made[] = {5, 2};
  for (size_t K = 0; K < 2; ++K) {
    const auto& [Name, Data] = Seeds[K];
    TcdDXFProxy Proxy;
    EXPECT_EQ(static_cast<size_t>(DecodeProxyGraphics(Proxy, Data.data(), 0, Data.size())), Made[K]) << Name;
    const std::filesystem::path Seed = Corpus / Name;
    if (Update) {
      std::filesystem::create_directories(Corpus);
      dwgw::WriteFile(Seed.string(), Data);
    }
    // A missing seed leaves the stream unreadable and Stored empty, which fails the comparison. In
    // update mode the file was written just before, so this reads back what reached the disk.
    std::ifstream In(Seed, std::ios::binary);
    const dwgw::Bytes Stored{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(Stored == Data) << Seed << " differs from the writer's graphics";
  }
}
