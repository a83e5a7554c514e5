// The entities of the installed z88 drawings against their DXF twins, read by
// ezdxf at test time: the model layout's lines, points, arcs and texts, by
// count and value. And a walk over every object of those files that reports
// each entity whose fields do not end within a byte of its handles (a wrong
// field table shows there without a peer). A missing package skips.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGEntity.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/rtl/FloatText.h"
#include "tests/cad/io/dwg/EzdxfScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the DWG loader against installed real drawings in two independent ways. The first test
// reduces the twin, through a script's printed lines, and the loaded model layout to the same flat
// items, then compares the counts by kind and, once both lists are sorted alike, the items pair by
// pair. The second needs no twin: a program-wide hook sees entities while a file loads and
// measures the bits left between their fields and their handles. That hook must be cleared after
// each load, since it refers to locals of the test.
const char* const EntFilesZ88 = "/usr/share/z88/";

// One entity as numbers and a text: "LINE x y z x y z", "POINT x y z",
// "ARC cx cy cz r start end", "TEXT x y z height rotation hex".
struct TEntFilesItem {
  std::string Kind;
  std::vector<Double> Values;
  std::string Text;
  // Orders by kind first, then value by value, then by text. The pairing below sorts both lists
  // with it, on rounded copies.
  bool operator<(const TEntFilesItem& O) const {
    if (Kind != O.Kind) return Kind < O.Kind;
    if (Values != O.Values) return Values < O.Values;
    return Text < O.Text;
  }
};

// Lower-case hex as Python's hex() prints it, so "P1" gives "5031" on both sides. An empty text
// becomes "-" so that a TEXT line still ends in a text word. The unsigned char matters: a byte
// above 127 taken as negative would index before the digits.
std::string EntFilesHex(const std::string& S) {
  static const char* Digits = "0123456789abcdef";
  std::string H;
  for (unsigned char Ch : S) {
    H += Digits[Ch >> 4];
    H += Digits[Ch & 15];
  }
  return H.empty() ? "-" : H;
}

// The twin's model-space entities; empty when ezdxf cannot read it.
std::vector<TEntFilesItem> EntFilesTwin(const std::string& Dxf) {
  // The text goes out as hex because the lines are split at white space below, and a text with
  // blanks would fall into several words.
  const std::string Script =
      "for e in d.modelspace():\n"
      "  t = e.dxftype()\n"
      "  if t == 'LINE':\n"
      "    print('LINE', *('%.9g' % v for v in (*e.dxf.start, *e.dxf.end)))\n"
      "  elif t == 'POINT':\n"
      "    print('POINT', *('%.9g' % v for v in e.dxf.location))\n"
      "  elif t == 'ARC':\n"
      "    print('ARC', *('%.9g' % v for v in (*e.dxf.center, e.dxf.radius, e.dxf.start_angle, "
      "e.dxf.end_angle)))\n"
      "  elif t == 'TEXT':\n"
      "    print('TEXT', *('%.9g' % v for v in (*e.dxf.insert, e.dxf.height, e.dxf.rotation)), "
      "e.dxf.text.encode('cp1252').hex() or '-')\n";
  std::vector<TEntFilesItem> Items;
  std::string Out;
  if (!RunEzdxfTwinScript(Script, Dxf, Out)) return {};
  std::istringstream Lines(Out);
  for (std::string Line; std::getline(Lines, Line);) {
    std::istringstream W(Line);
    TEntFilesItem I;
    W >> I.Kind;
    std::vector<std::string> Words;
    for (std::string S; W >> S;) Words.push_back(S);
    // The text word is taken off before the numbers are parsed; hex such as "5031" would otherwise
    // pass as one more value.
    if (I.Kind == "TEXT" && !Words.empty()) {
      I.Text = Words.back();
      Words.pop_back();
    }
    for (const std::string& S : Words) {
      Double V = 0;
      // A word that is no number fails the test but still takes its place, so the values after it
      // keep their positions.
      EXPECT_TRUE(TryTextToFloat(S, V)) << S;
      I.Values.push_back(V);
    }
    Items.push_back(I);
  }
  return Items;
}

std::vector<TEntFilesItem> EntFilesModel(const TcdDXFConverter& C) {
  std::vector<TEntFilesItem> Items;
  // Without a first layout the list stays empty, which the count comparison then reports, as the
  // twin's list is not empty there.
  const TcdDXFBlock* Block = C.LayoutAt(0) ? C.LayoutAt(0)->Block() : nullptr;
  if (!Block) return Items;
  for (Integer K = 0; K < Block->CountChildEntities(); ++K) {
    const TcdDXFEntity* E = Block->ChildEntityAt(K);
    TEntFilesItem I;
    switch (E->GetEntityKind()) {
      case CADKindLine: {
        const auto* L = static_cast<const TcdDXFLine*>(E);
        I.Kind = "LINE";
        // The values of each kind stand in the order in which the script prints them, since they
        // are compared by index.
        I.Values = {L->Point().x, L->Point().y, L->Point().z, L->Point1().x, L->Point1().y, L->Point1().z};
        break;
      }
      case CADKindPoint: {
        const auto* P = static_cast<const TcdDXFPoint*>(E);
        I.Kind = "POINT";
        I.Values = {P->BasePoint().x, P->BasePoint().y, P->BasePoint().z};
        break;
      }
      case CADKindArc: {
        const auto* A = static_cast<const TcdDXFArc*>(E);
        I.Kind = "ARC";
        I.Values = {A->Point().x, A->Point().y, A->Point().z, A->Radius(), A->StartAngle(), A->EndAngle()};
        break;
      }
      case CADKindText: {
        const auto* T = static_cast<const TcdDXFText*>(E);
        I.Kind = "TEXT";
        I.Values = {T->BasePoint().x, T->BasePoint().y, T->BasePoint().z, T->Height(), T->Rotation};
        I.Text = EntFilesHex(T->TextString());
        break;
      }
      default:
        // Goes on with the next entity and so passes over the push_back below; a break would add
        // an item without a kind.
        continue;
    }
    Items.push_back(I);
  }
  return Items;
}

}  // namespace

TEST(DwgEntityFiles, ModelEntitiesEqualTheTwins) {
  for (const char* Name : {"b16step1", "b16step2", "b16step3", "b16step4", "b16step5", "b16_n"}) {
    SCOPED_TRACE(Name);
    const std::string Dwg = std::string(EntFilesZ88) + Name + ".dwg";
    // A skip leaves the whole test, so the names after this one are not tried either.
    if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
    std::vector<TEntFilesItem> Twin = EntFilesTwin(std::string(EntFilesZ88) + Name + ".dxf");
    if (Twin.empty()) GTEST_SKIP() << "ezdxf cannot read the twin";
    TcdDWGConverter C;
    LoadDwgFile(C, Dwg);
    EXPECT_EQ(C.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    std::vector<TEntFilesItem> Model = EntFilesModel(C);
    std::map<std::string, size_t> TwinCounts, ModelCounts;
    for (const auto& I : Twin) ++TwinCounts[I.Kind];
    for (const auto& I : Model) ++ModelCounts[I.Kind];
    EXPECT_EQ(ModelCounts, TwinCounts);
    if (std::string(Name) == "b16step5") {
      EXPECT_EQ(ModelCounts["LINE"], 114u);
      EXPECT_EQ(ModelCounts["POINT"], 80u);
      EXPECT_EQ(ModelCounts["ARC"], 6u);
      EXPECT_EQ(ModelCounts["TEXT"], 72u);
    }
    if (std::string(Name) == "b16_n") {  // AC1018, through its pages
      EXPECT_EQ(ModelCounts["LINE"], 114u);
      EXPECT_EQ(ModelCounts["POINT"], 80u);
      EXPECT_EQ(ModelCounts["ARC"], 6u);
      EXPECT_EQ(ModelCounts["TEXT"], 74u);
    }
    // Unequal sizes have already failed at the counts; pairing by index would then run past the
    // shorter list.
    if (Model.size() != Twin.size()) continue;
    // Matched by kind, then by rounded values (both lists sorted the same way).
    const auto Rounded = [](std::vector<TEntFilesItem> V) {
      // Rounds to thousandths, halves away from zero, because the cast cuts towards zero: 2.3456
      // becomes 2346 and -2.3456 becomes -2346. Differences in the last digits thus seldom disturb
      // the order.
      for (auto& I : V)
        for (Double& X : I.Values) X = static_cast<Double>(static_cast<long long>(X * 1e3 + (X < 0 ? -0.5 : 0.5)));
      return V;
    };
    // Indexes are sorted instead of the items, so the rounded copies decide the order while the
    // unrounded values are compared.
    std::vector<size_t> TwinOrder(Twin.size()), ModelOrder(Model.size());
    for (size_t K = 0; K < Twin.size(); ++K) TwinOrder[K] = ModelOrder[K] = K;
    const auto RT = Rounded(Twin), RM = Rounded(Model);
    std::sort(TwinOrder.begin(), TwinOrder.end(), [&](size_t A, size_t B) { return RT[A] < RT[B]; });
    std::sort(ModelOrder.begin(), ModelOrder.end(), [&](size_t A, size_t B) { return RM[A] < RM[B]; });
    for (size_t K = 0; K < Twin.size(); ++K) {
      const TEntFilesItem& T = Twin[TwinOrder[K]];
      const TEntFilesItem& M = Model[ModelOrder[K]];
      SCOPED_TRACE(T.Kind + " " + std::to_string(K));
      // Kind and value count are asserted first, because the loop below indexes both value lists
      // by the twin's size.
      ASSERT_EQ(M.Kind, T.Kind);
      ASSERT_EQ(M.Values.size(), T.Values.size());
      for (size_t V = 0; V < T.Values.size(); ++V) {
        // Angles, heights and rotations are kept in single precision or
        // written with fewer digits by the twin.
        const Double Tolerance = (T.Kind == "ARC" && V >= 4) || (T.Kind == "TEXT" && V >= 3) ? 1e-4 : 1e-6;
        // The looser 1e-4 covers an arc's angles (4 and 5) and a text's height and rotation (3 and
        // 4); an arc's radius (3) keeps 1e-6.
        EXPECT_NEAR(M.Values[V], T.Values[V], Tolerance) << V;
      }
      EXPECT_EQ(M.Text, T.Text);
    }
  }
}

TEST(DwgEntityFiles, EveryEntityEndsItsFieldsAtItsHandles) {
  for (const char* Name : {"b16step1", "b16step2", "b16step3", "b16step4", "b16step5", "b16_n"}) {
    SCOPED_TRACE(Name);
    const std::string Dwg = std::string(EntFilesZ88) + Name + ".dwg";
    if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
    std::vector<std::string> Bad;
    size_t Walked = 0;
    DwgEntityReadHook() = [&](const TdwgEntity& E) {
      ++Walked;
      // Both positions are made signed before the subtraction, so fields that overrun show as a
      // negative gap: handles at 200 and fields ending at 203 give -3, which is reported, while an
      // end at 195 gives 5 and passes.
      const Int64 Gap = static_cast<Int64>(E.HandlesStart) - static_cast<Int64>(E.FieldsEnd);
      if (Gap < 0 || Gap > 8)
        Bad.push_back("handle " + std::to_string(E.Handle) + ": " + E.Entity->ClassName() + " ends " +
                      std::to_string(Gap) + " bits before its handles");
    };
    TcdDWGConverter C;
    try {
      LoadDwgFile(C, Dwg);
    } catch (...) {
      // The hook is cleared on a failed load too, or a later load would call it with references to
      // dead locals.
      DwgEntityReadHook() = nullptr;
      throw;
    }
    DwgEntityReadHook() = nullptr;
    // Without this a hook that is never called would leave the list of bad entities empty and the
    // test would pass.
    EXPECT_GT(Walked, 20u);
    for (const std::string& B : Bad) ADD_FAILURE() << B;
  }
}
