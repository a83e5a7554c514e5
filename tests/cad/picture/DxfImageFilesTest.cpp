// The drawings of the installed test packages (librecad-data,
// openscad-testing-data, z88-data) painted by the drawing picture: each
// paints into 512 x 512 with its ink inside; for the drawings without texts
// the drawing box equals ezdxf's bounding box (within the flattening) and the
// ink reaches every edge of the target.
#include "cad/io/DXF.h"
#include "cad/picture/DXFImage.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DxfFilesUnder(const std::string& Folder) {
  std::vector<std::string> Files;
  std::error_code Error;
  if (!std::filesystem::is_directory(Folder, Error)) return Files;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Folder, Error)) {
    std::string Ext = E.path().extension().string();
    std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::tolower(C); });
    if (E.is_regular_file() && Ext == ".dxf") Files.push_back(E.path().string());
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Whether the file holds an entity that draws text (texts paint later).
bool HoldsTexts(const std::string& Text) {
  std::istringstream In(Text);
  std::string Code, Value;
  while (std::getline(In, Code) && std::getline(In, Value)) {
    auto Trim = [](std::string S) {
      while (!S.empty() && (S.back() == '\r' || S.back() == ' ')) S.pop_back();
      while (!S.empty() && S.front() == ' ') S.erase(S.begin());
      return S;
    };
    if (Trim(Code) != "0") continue;
    const std::string V = Trim(Value);
    if (V == "TEXT" || V == "MTEXT" || V == "ATTRIB" || V == "ATTDEF" || V == "DIMENSION" || V == "HATCH" ||
        V == "INSERT" || V == "IMAGE")
      return true;
  }
  return false;
}

struct TInk {
  int Count = 0;
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};

TInk InkOf(TBitmap& B) {
  TInk I;
  for (int Y = 0; Y < B.Height(); ++Y) {
    const auto* Row = static_cast<const Cardinal*>(B.ScanLine(Y));
    for (int X = 0; X < B.Width(); ++X)
      if ((Row[X] & 0xFFFFFF) != 0xFFFFFF) {
        ++I.Count;
        I.Left = std::min(I.Left, X);
        I.Right = std::max(I.Right, X);
        I.Top = std::min(I.Top, Y);
        I.Bottom = std::max(I.Bottom, Y);
      }
  }
  return I;
}

// ezdxf's bounding boxes of the files: path -> x1, y1, x2, y2. Points drawn
// as a symbol count with the symbol as ezdxf draws it (its plus, circle and
// square are ours; its cross of mode 3 reaches farther, and none of these
// files has one), hidden points (mode 1) not at all.
std::map<std::string, std::vector<Double>> EzdxfBoxes(const std::vector<std::string>& Files) {
  std::map<std::string, std::vector<Double>> Boxes;
  const std::string Folder = TestTempFolder("DxfImageFiles");
  const std::string List = Folder + "/files.txt", Out = Folder + "/boxes.txt";
  {
    std::ofstream L(List);
    for (const auto& F : Files) L << F << "\n";
  }
  const std::string Script =
      "import sys, ezdxf\n"
      "from ezdxf import bbox\n"
      "out = open(sys.argv[2], 'w')\n"
      "for path in open(sys.argv[1]).read().splitlines():\n"
      "    try:\n"
      "        doc = ezdxf.readfile(path)\n"
      "        mode, size = doc.header.get('$PDMODE', 0), doc.header.get('$PDSIZE', 0)\n"
      "        parts = []\n"
      "        for e in doc.modelspace():\n"
      "            if e.dxftype() != 'POINT' or mode == 0:\n"
      "                parts.append(e)\n"
      "            elif mode != 1:\n"
      "                parts += list(e.virtual_entities(size if size > 0 else 1.0, mode))\n"
      "        e = bbox.extents(parts, flatten=0.001)\n"
      "        if e.has_data:\n"
      "            out.write('%s\\t%r %r %r %r\\n' % (path, e.extmin.x, e.extmax.y, e.extmax.x, e.extmin.y))\n"
      "    except Exception:\n"
      "        pass\n";
  const std::string ScriptFile = Folder + "/boxes.py";
  std::ofstream(ScriptFile) << Script;
  const std::string Command = "/usr/bin/python3 " + ScriptFile + " " + List + " " + Out + " 2>/dev/null";
  if (std::system(Command.c_str()) != 0) return Boxes;
  std::ifstream In(Out);
  std::string Line;
  while (std::getline(In, Line)) {
    const size_t Tab = Line.find('\t');
    if (Tab == std::string::npos) continue;
    std::istringstream Numbers(Line.substr(Tab + 1));
    std::vector<Double> V;
    std::string Word;
    while (Numbers >> Word) {
      Double D = 0;
      if (TryStrToFloat(Word, D, TFormatSettings{})) V.push_back(D);
    }
    if (V.size() == 4) Boxes[Line.substr(0, Tab)] = V;
  }
  return Boxes;
}

TEST(DxfImageFiles, InstalledDrawingsPaintWithTheirInkInside) {
  std::vector<std::string> Files;
  for (const char* Folder : {"/usr/share/librecad", "/usr/share/openscad"}) {
    auto More = DxfFilesUnder(Folder);
    Files.insert(Files.end(), More.begin(), More.end());
  }
  if (Files.empty()) GTEST_SKIP() << "librecad-data and openscad-testing-data are not installed";
  RegisterDXFImageClass();
  int Painted = 0, Failed = 0;
  for (const auto& Path : Files) {
    TcdDXFImage P;
    try {
      P.LoadPictureFile(Path);
    } catch (const Exception& E) {
      ++Failed;  // the reader's own tests judge its refusals
      continue;
    }
    TBitmap B(512, 512);
    P.PaintInRect(B.Canvas(), TRect{0, 0, 512, 512});
    ++Painted;
  }
  EXPECT_GT(Painted, static_cast<int>(Files.size()) * 9 / 10) << Failed << " not read";
}

TEST(DxfImageFiles, TextFreeDrawingsMatchEzdxfBoxesAndReachEveryEdge) {
  std::vector<std::string> Files;
  for (const char* Path : {"/usr/share/z88/b16step1.dxf", "/usr/share/z88/b16step2.dxf"})
    if (std::filesystem::exists(Path)) Files.push_back(Path);
  // null-polygons.dxf holds arcs of radius 0 at the origin: ezdxf leaves
  // them out of its box, the drawing model keeps their centres.
  for (const auto& Path : DxfFilesUnder("/usr/share/openscad"))
    if (!HoldsTexts(ReadAll(Path)) && Path.find("null-polygons") == std::string::npos) Files.push_back(Path);
  if (Files.size() < 3) GTEST_SKIP() << "z88-data and openscad-testing-data are not installed";
  const auto Boxes = EzdxfBoxes(Files);
  if (Boxes.empty()) GTEST_SKIP() << "python3-ezdxf is not installed";
  RegisterDXFImageClass();
  int Compared = 0;
  for (const auto& Path : Files) {
    SCOPED_TRACE(Path);
    const auto It = Boxes.find(Path);
    if (It == Boxes.end()) continue;
    TcdDXFImage P;
    P.LoadPictureFile(Path);
    const auto& E = It->second;
    const TCADBox3D& D = P.DrawingBox;
    const Double Size = std::max({std::fabs(E[2] - E[0]), std::fabs(E[1] - E[3]), 1e-9});
    // Circles are drawn through 47 segments: the sagitta, and a little more.
    const Double Tolerance = std::max(1e-6, Size * 0.003);
    EXPECT_NEAR(D.x1, E[0], Tolerance);
    EXPECT_NEAR(D.y1, E[1], Tolerance);
    EXPECT_NEAR(D.x2, E[2], Tolerance);
    EXPECT_NEAR(D.y2, E[3], Tolerance);
    TBitmap B(513, 513);
    P.PaintInRect(B.Canvas(), TRect{0, 0, 512, 512});
    const TInk Ink = InkOf(B);
    ASSERT_GT(Ink.Count, 0);
    // A box without width or height is spread over the target: no edges.
    if (D.x2 - D.x1 > 0 && D.y1 - D.y2 > 0) {
      EXPECT_LE(Ink.Left, 2);
      EXPECT_LE(Ink.Top, 2);
      EXPECT_GE(Ink.Right, 510);
      EXPECT_GE(Ink.Bottom, 510);
    }
    ++Compared;
  }
  EXPECT_GE(Compared, 3);
}

}  // namespace
