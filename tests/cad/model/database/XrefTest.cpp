// External references through a test picture class registered for ".dxf":
// its "drawing files" are lines "P x" (a point at x) and "X path" (a block
// referring to another file, placed by an insert at the origin); "FAIL" makes
// the read fail.
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "tests/cad/model/database/DatabaseTestSupport.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

class TTestPicture : public TcdCADPicture {
public:
  TTestPicture() : FConverter(new TcdDXFConverter) { ++Alive; }
  ~TTestPicture() override {
    FConverter->ReleaseUsage();
    --Alive;
  }
  TcdDXFConverter* Converter() const override { return FConverter; }
  void SetFixedScaleFlag(bool Value) override { FixedScale = Value; }
  void SetCurrentLayout(TcdDXFLayout* Layout) override {
    FConverter->SetCurrentLayoutIndex(Layout && !Layout->IsModel() ? 1 : 0);
  }
  void SetDrawingLoaded(bool Value) override {
    if (!Value) FConverter->ReleaseSource();
  }
  void LoadPictureFile(const std::string& FileName) override {
    std::ifstream File(FileName);
    if (!File) throw EFOpenError("Cannot open file \"" + FileName + "\"");
    ++Loads;
    FConverter->ClearDrawing();
    if (FConverter->FileChain().empty() || FConverter->FileChain().back() != FileName)
      FConverter->SetFileChain({FileName});
    {
      TTestRead Read(FConverter);
      ReadLines(File);
    }
    FConverter->PrepareViewAndLayouts();
  }
  void ReadLines(std::ifstream& File) {
    TcdDXFBlock* Model = FConverter->ModelLayout()->Block();
    std::string Line;
    Integer N = 0;
    while (std::getline(File, Line)) {
      if (Line == "FAIL") throw EReadError("Damaged group in line " + IntToStr(N + 1));
      if (Line.size() < 3) continue;
      if (Line[0] == 'P') AddPoint(Model, FConverter, {static_cast<Double>(StrToInt(Line.substr(2))), 0, 0});
      if (Line[0] == 'X') {
        auto B = std::make_unique<TcdDXFBlock>();
        B->SetName("XREF" + IntToStr(N));
        B->SetFlags(4);
        B->SetXrefPath(Line.substr(2));
        TcdDXFBlock* Raw = Append(FConverter->Blocks(), std::move(B), FConverter);
        AddInsert(Model, FConverter, Raw->Name());
      }
      ++N;
    }
  }
  static inline Integer Alive = 0;
  static inline Integer Loads = 0;
  bool FixedScale = false;

private:
  TcdDXFConverter* FConverter;
};

class CADXrefs : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = TestTempFolder("cad-xrefs");
    RegisterCADPictureClass(".DXF", [] { return std::make_unique<TTestPicture>(); });
    TTestPicture::Loads = 0;
  }
  void TearDown() override {
    RegisterCADPictureClass(".dxf", nullptr);
    EXPECT_EQ(TTestPicture::Alive, 0);
  }
  std::string Write(const std::string& Name, const std::string& Text) {
    const std::string Path = Folder + "/" + Name;
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path) << Text;
    return Path;
  }
  // The main drawing, loaded by a picture as the program does.
  std::unique_ptr<TTestPicture> Open(const std::string& Path) {
    auto P = std::make_unique<TTestPicture>();
    P->LoadPictureFile(Path);
    return P;
  }
  std::string Folder;
};

TEST_F(CADXrefs, AWindowsPathIsFoundInTheDrawingsFolderInAnyLetterCase) {
  Write("BOLT.DXF", "P 7\n");
  auto Main = Open(Write("main.dxf", "X C:\\Old\\Parts\\bolt.dxf\nP 1\n"));
  TcdDXFConverter* C = Main->Converter();
  TcdDXFBlock* B = C->BlockByName("XREF0");
  ASSERT_NE(B, nullptr);
  ASSERT_NE(B->Xref(), nullptr);
  EXPECT_EQ(B->Xref()->Name(), "BOLT");
  EXPECT_EQ(B->Xref()->Path(), Folder + "/BOLT.DXF");
  ASSERT_NE(B->Xref()->Picture(), nullptr);
  EXPECT_TRUE(static_cast<TTestPicture*>(B->Xref()->Picture())->FixedScale);
  EXPECT_EQ(B->Xref()->Picture()->Converter()->ParentConverter(), C);
  EXPECT_EQ(C->ExternalConverters().size(), 1u);
  TCADBox3D Box;
  C->ModelLayout()->GetEntityBox(Box);
  EXPECT_EQ(Box.x1, 1);
  EXPECT_EQ(Box.x2, 7);

  // Drawn in place: the referenced point is visited inside the insert.
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  std::vector<TCADEntityKind> Kinds;
  C->IterateEntities(&P, [&](TcdDXFEntity* E) {
    Kinds.push_back(E->GetEntityKind());
    return true;
  }, nullptr);
  EXPECT_EQ(Kinds, (std::vector<TCADEntityKind>{CADKindInsert, CADKindXref, CADKindLine, CADKindLine}));
  EXPECT_EQ(P.Insert, nullptr);
  // A relative path with folders, and one that names nothing.
  Write("parts/Nut.dxf", "P 3\n");
  auto Second = Open(Write("second.dxf", "X parts\\nut.DXF\nX missing.dxf\n"));
  EXPECT_NE(Second->Converter()->BlockByName("XREF0")->Xref(), nullptr);
  EXPECT_EQ(Second->Converter()->BlockByName("XREF1")->Xref(), nullptr);
  const TcdLoadNote* N = Second->Converter()->LoadNotes().Find(CADNoteMissingXref);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->FirstName, "missing.dxf");
}

TEST_F(CADXrefs, AFileOfNoDrawingClassIsFoundButDrawsNothing) {
  Write("sheet.dwt", "P 5\n");
  auto Main = Open(Write("main.dxf", "X sheet.dwt\n"));
  TcdDXFBlock* B = Main->Converter()->BlockByName("XREF0");
  ASSERT_NE(B->Xref(), nullptr);
  EXPECT_EQ(B->Xref()->Picture(), nullptr);
  EXPECT_EQ(B->Xref()->Name(), "sheet");
  TCADBox3D Box;
  B->Xref()->GetEntityBox(Box);
  EXPECT_TRUE(IsEmptyBox(Box));
  EXPECT_EQ(Main->Converter()->LoadNotes().Find(CADNoteMissingXref), nullptr);
}

TEST_F(CADXrefs, CyclesAndSelfReferencesEnd) {
  Write("a.dxf", "X b.dxf\nP 1\n");
  Write("b.dxf", "X A.DXF\nP 2\n");
  auto Main = Open(Folder + "/a.dxf");
  EXPECT_EQ(TTestPicture::Loads, 2);  // a, then b; b's reference to a is not followed
  TcdDXFXref* ToB = Main->Converter()->BlockByName("XREF0")->Xref();
  ASSERT_NE(ToB, nullptr);
  TcdDXFConverter* B = ToB->Picture()->Converter();
  EXPECT_EQ(B->BlockByName("XREF0")->Xref(), nullptr);
  // The cycle is told as one, in b and in the drawing opened (naming b).
  EXPECT_NE(B->LoadNotes().Find(CADNoteXrefCycle), nullptr);
  EXPECT_EQ(B->LoadNotes().Find(CADNoteMissingXref), nullptr);
  const TcdLoadNote* Cycle = Main->Converter()->LoadNotes().Find(CADNoteXrefCycle);
  ASSERT_NE(Cycle, nullptr);
  EXPECT_EQ(Cycle->FirstName, "b.dxf: A.DXF");

  TTestPicture::Loads = 0;
  auto Self = Open(Write("self.dxf", "X self.dxf\nP 4\n"));
  EXPECT_EQ(TTestPicture::Loads, 1);
  EXPECT_EQ(Self->Converter()->BlockByName("XREF0")->Xref(), nullptr);
  EXPECT_NE(Self->Converter()->LoadNotes().Find(CADNoteXrefCycle), nullptr);
  EXPECT_EQ(Self->Converter()->LoadNotes().Find(CADNoteMissingXref), nullptr);

  // A chain deeper than the limit stops there, and the drawing opened says
  // so: the levels past it are not shown.
  for (Integer I = 0; I < 12; ++I) Write("d" + IntToStr(I) + ".dxf", "X d" + IntToStr(I + 1) + ".dxf\n");
  TTestPicture::Loads = 0;
  auto Deep = Open(Folder + "/d0.dxf");
  EXPECT_EQ(TTestPicture::Loads, CADMaxXrefDepth + 1);
  const TcdLoadNote* Dropped = Deep->Converter()->LoadNotes().Find(CADNoteXrefDepth);
  ASSERT_NE(Dropped, nullptr);
  EXPECT_EQ(Dropped->FirstName, "d8.dxf: d9.dxf");
}

// References fanning out four to a level, eight deep: every file is read
// once and shared by all its references (not 4 + 16 + ... + 4^8 reads);
// past the bound of files no more are read, and the drawing says so.
TEST_F(CADXrefs, EachFileIsReadOnceAndTheFilesAreBounded) {
  for (Integer Level = 1; Level <= 8; ++Level)
    for (Integer J = 0; J < 4; ++J) {
      std::string Text = "P " + IntToStr(Level) + "\n";
      if (Level < 8)
        for (Integer K = 0; K < 4; ++K) Text += "X f" + IntToStr(Level + 1) + "_" + IntToStr(K) + ".dxf\n";
      Write("f" + IntToStr(Level) + "_" + IntToStr(J) + ".dxf", Text);
    }
  auto Root = Open(Write("fan.dxf", "X f1_0.dxf\nX f1_1.dxf\nX f1_2.dxf\nX f1_3.dxf\n"));
  EXPECT_EQ(TTestPicture::Loads, 1 + 32);
  EXPECT_EQ(Root->Converter()->XrefLibrary()->FilesLoaded, 32);
  TcdDXFConverter* C = Root->Converter();
  TcdDXFXref* A = C->BlockByName("XREF0")->Xref();
  TcdDXFXref* B = C->BlockByName("XREF1")->Xref();
  ASSERT_TRUE(A && B);
  // The first reference of each (its line 1: line 0 is the point).
  TcdDXFBlock* BlockOfA = A->Picture()->Converter()->BlockByName("XREF1");
  TcdDXFBlock* BlockOfB = B->Picture()->Converter()->BlockByName("XREF1");
  ASSERT_TRUE(BlockOfA && BlockOfB);
  TcdDXFXref* FromA = BlockOfA->Xref();
  TcdDXFXref* FromB = BlockOfB->Xref();
  ASSERT_TRUE(FromA && FromB);
  EXPECT_EQ(FromA->Picture(), FromB->Picture());
  EXPECT_EQ(C->LoadNotes().Find(CADNoteXrefFiles), nullptr);
  // Drawn in full: 4^8 points at the last level through shared drawings.
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  Integer Points = 0;
  C->IterateEntities(&P, [&](TcdDXFEntity* E) {
    if (E->GetEntityKind() == CADKindLine) ++Points;
    return true;
  }, nullptr);
  EXPECT_EQ(Points, 4 + 16 + 64 + 256 + 1024 + 4096 + 16384 + 65536);

  // More distinct files than the bound: the bound is read, the rest noted.
  std::string Many;
  for (Integer I = 0; I < CADMaxXrefFiles + 5; ++I) Many += "X m" + IntToStr(I) + ".dxf\n";
  for (Integer I = 0; I < CADMaxXrefFiles + 5; ++I) Write("m" + IntToStr(I) + ".dxf", "P 1\n");
  TTestPicture::Loads = 0;
  auto Wide = Open(Write("many.dxf", Many));
  EXPECT_EQ(TTestPicture::Loads, 1 + CADMaxXrefFiles);
  const TcdLoadNote* Past = Wide->Converter()->LoadNotes().Find(CADNoteXrefFiles);
  ASSERT_NE(Past, nullptr);
  EXPECT_EQ(Past->Count, 5);
}

// A reference to a device, a folder or a pipe is not read (a read of
// /dev/zero never ends): it is noted, and the drawing loads.
TEST_F(CADXrefs, ReferencesToDevicesFoldersAndPipesAreNotRead) {
  std::filesystem::create_directories(Folder + "/folder.dxf");
  const std::string Pipe = Folder + "/pipe.dxf";
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  for (const std::string& Target : {std::string("/dev/zero"), Folder + "/folder.dxf", Pipe}) {
    SCOPED_TRACE(Target);
    TTestPicture::Loads = 0;
    auto Main = Open(Write("device.dxf", "X " + Target + "\nP 2\n"));
    EXPECT_EQ(TTestPicture::Loads, 1);
    EXPECT_EQ(Main->Converter()->BlockByName("XREF0")->Xref(), nullptr);
    const TcdLoadNote* N = Main->Converter()->LoadNotes().Find(CADNoteXrefNotFile);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->FirstName, Target);
  }
}

TEST_F(CADXrefs, ReadErrorsOfReferencedFilesNameBothFiles) {
  const std::string Broken = Write("broken.dxf", "P 1\nFAIL\n");
  const std::string Main = Write("main.dxf", "X broken.dxf\n");
  try {
    Open(Main);
    FAIL() << "no error";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Message().find(Main), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find(Broken), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("Damaged group in line 2"), std::string::npos) << E.Message();
  }
}

}  // namespace
