// The installed z88 drawings with their tables: every entity of the model
// space on the layer its DXF twin gives it (ezdxf at test time), and the
// layers the files hold. A missing package or ezdxf skips.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFEntities.h"
#include "tests/cad/io/dwg/EzdxfScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Handle (hex, upper case) -> layer name of every model-space entity of the twin.
std::map<std::string, std::string> TablesTwinLayers(const std::string& Dxf) {
  const std::string Script =
      "for e in d.modelspace():\n"
      "  print(e.dxf.handle.upper(), e.dxf.layer)\n"
      "for l in d.layers:\n"
      "  print('LAYER:' + l.dxf.name, l.dxf.color)\n";
  std::string Out;
  std::map<std::string, std::string> Layers;
  if (!RunEzdxfTwinScript(Script, Dxf, Out)) return Layers;
  std::istringstream Lines(Out);
  for (std::string Handle, Layer; Lines >> Handle >> Layer;) Layers[Handle] = Layer;
  return Layers;
}

std::string TablesHex(Integer Handle) {
  std::ostringstream S;
  S << std::uppercase << std::hex << Handle;
  return S.str();
}

}  // namespace

TEST(DwgTablesRealFiles, EveryEntityIsOnItsTwinsLayer) {
  for (const char* Name : {"b16step1", "b16step2", "b16step3", "b16step4", "b16step5"}) {
    SCOPED_TRACE(Name);
    const std::string Dwg = std::string("/usr/share/z88/") + Name + ".dwg";
    if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
    const auto Twin = TablesTwinLayers(std::string("/usr/share/z88/") + Name + ".dxf");
    if (Twin.empty()) GTEST_SKIP() << "ezdxf cannot read the twin";
    TcdDWGConverter C;
    LoadDwgFile(C, Dwg);
    EXPECT_EQ(C.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    std::set<std::string> Layers;
    for (Integer K = 0; K < C.CountInSection(CADSectionLayer); ++K) {
      const TcdDXFLayer* L = C.LayerAt(K);
      Layers.insert(L->Name());
      // The twin's colour: an index, negative when the layer is off.
      const auto Color = Twin.find("LAYER:" + L->Name());
      ASSERT_NE(Color, Twin.end()) << L->Name();
      const Integer Index = std::stoi(Color->second);
      EXPECT_EQ(L->GetColorCode(), TcdDXFConverter::ColorFromIndex(Index < 0 ? -Index : Index)) << L->Name();
      EXPECT_EQ(L->IsDisplayed(), Index >= 0) << L->Name();
    }
    EXPECT_EQ(Layers, (std::set<std::string>{"0", "VIEWPORT", "Z88KNR", "Z88GEN", "Z88EIO", "Z88NET"}));
    TcdDXFBlock* Model = C.LayoutAt(0)->Block();
    ASSERT_GT(Model->CountChildEntities(), 0);
    size_t Compared = 0;
    for (Integer K = 0; K < Model->CountChildEntities(); ++K) {
      const TcdDXFEntity* E = Model->ChildEntityAt(K);
      const auto It = Twin.find(TablesHex(E->GetEntityHandle()));
      if (It == Twin.end()) continue;
      ++Compared;
      ASSERT_NE(E->GetEntityLayer(), nullptr) << TablesHex(E->GetEntityHandle());
      EXPECT_EQ(E->GetEntityLayer()->Name(), It->second) << TablesHex(E->GetEntityHandle());
    }
    EXPECT_EQ(Compared, static_cast<size_t>(Model->CountChildEntities()));
  }
}
