// Dragging ranges and columns between grids and within one, and dropping
// files, through the scripted drag: what lands where, what the source keeps,
// and that a refused or in-place drop loses nothing.
#include "grid/control/ExtGridOleDrag.h"

#include "tests/grid/GridTestSupport.h"
#include "grid/support/ZizIviControls.h"
#include "platform/controls/Clipbrd.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class OleDrag : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    A = NewGridAt(100);
    B = NewGridAt(600);
  }
  TExtStringGrid* NewGridAt(Integer Left) {
    TForm* F = NewForm(Left, 100, 420, 300);
    auto* G = new TExtStringGrid(F);
    G->SetParent(F);
    G->SetBorderStyle(bsNone);
    G->SetScrollBars(ssNone);
    G->SetBounds(0, 0, 400, 280);
    G->SetColCount(5);
    G->SetRowCount(10);
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    F->Show();
    Application->ProcessMessages();
    G->DragDropSettings()->SetOleDropTarget(true);
    G->DragDropSettings()->SetOleDropSource(true);
    return G;
  }
  // Texts "r<row>c<col>" in the normal cells.
  static void Fill(TExtStringGrid* G) {
    for (Integer R = 1; R < G->RowCount(); ++R)
      for (Integer C = 1; C < G->ColCount(); ++C) G->SetCells(C, R, "r" + std::to_string(R) + "c" + std::to_string(C));
  }
  static TPoint CellPoint(TExtStringGrid* G, Integer ACol, Integer ARow) {
    const TRect R = G->CellRect(ACol, ARow);
    return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  // The selection of From dragged from its cell (ACol, ARow) onto cell
  // (ToCol, ToRow) of To, and released there.
  static void Drag(TExtStringGrid* From, Integer ACol, Integer ARow, TExtStringGrid* To, Integer ToCol,
                   Integer ToRow, bool Ctrl = false) {
    const Cardinal Keys = MK_LBUTTON | (Ctrl ? Cardinal(MK_CONTROL) : 0u);
    const TPoint Target = CellPoint(To, ToCol, ToRow);
    ScriptNextDrag({{TDragStep::Move, CellPoint(From, ACol, ARow), Keys},
                    {TDragStep::Move, Target, Keys},
                    {TDragStep::Move, Target, Keys},
                    {TDragStep::Release, Target, Keys}});
    From->StartOleDrag(ACol, ARow);
  }
  static std::vector<std::string> Column(TExtStringGrid* G, Integer ACol) {
    std::vector<std::string> Out;
    for (Integer R = 1; R < G->RowCount(); ++R) Out.push_back(G->Cells(ACol, R));
    return Out;
  }
  static void RowSelect(TExtStringGrid* G) { G->SetOptions(G->Options() + TGridOptions{goRowSelect}); }

  TExtStringGrid* A = nullptr;
  TExtStringGrid* B = nullptr;
};

TEST_F(OleDrag, ARangeDroppedWithInsertRowsGoesInAtItsRowAndIsSelected) {
  Fill(A);
  A->SetSelection({1, 1, 2, 3});
  B->DragDropSettings()->SetOleInsertRows(true);
  B->SetCells(1, 5, "kept");
  Drag(A, 1, 1, B, 1, 5);
  EXPECT_EQ(B->RowCount(), 13);
  EXPECT_EQ(B->Cells(1, 5), "r1c1");
  EXPECT_EQ(B->Cells(2, 7), "r3c2");
  EXPECT_EQ(B->Cells(1, 8), "kept");  // moved down by the three rows
  EXPECT_EQ(B->Selection(), (TGridRect{1, 5, 2, 7}));
  // A move clears the source.
  EXPECT_EQ(A->Cells(1, 1), "");
  EXPECT_EQ(A->Cells(2, 3), "");
  EXPECT_EQ(A->Cells(3, 1), "r1c3");
}

TEST_F(OleDrag, CopiesAndOleCopyAlwaysKeepTheSource) {
  Fill(A);
  A->SetSelection({1, 1, 1, 2});
  Drag(A, 1, 1, B, 2, 4, /*Ctrl=*/true);
  EXPECT_EQ(B->Cells(2, 5), "r2c1");
  EXPECT_EQ(A->Cells(1, 2), "r2c1");
  A->DragDropSettings()->SetOleCopyAlways(true);
  Drag(A, 1, 1, B, 3, 4);
  EXPECT_EQ(B->Cells(3, 4), "r1c1");
  EXPECT_EQ(A->Cells(1, 1), "r1c1");
}

TEST_F(OleDrag, MovesWithinOneGridLoseNothing) {
  Fill(A);
  // Three cells one row down: the top one empties, the rest keep what the drop wrote.
  A->SetSelection({1, 1, 1, 3});
  Drag(A, 1, 1, A, 1, 2);
  EXPECT_EQ(Column(A, 1), (std::vector<std::string>{"", "r1c1", "r2c1", "r3c1", "r5c1", "r6c1", "r7c1", "r8c1",
                                                   "r9c1"}));
  // Back in place after a slip of the hand: nothing changes.
  const std::vector<std::string> Before = Column(A, 2);
  A->SetSelection({2, 2, 2, 4});
  Drag(A, 2, 2, A, 2, 2);
  EXPECT_EQ(Column(A, 2), Before);
  // Inserting rows inside the dragged ones changes nothing either.
  A->DragDropSettings()->SetOleInsertRows(true);
  Drag(A, 2, 2, A, 2, 3);
  EXPECT_EQ(Column(A, 2), Before);
  EXPECT_EQ(A->RowCount(), 10);
}

TEST_F(OleDrag, RemovingMovedRowsTakesTheDraggedRowsOnly) {
  Fill(A);
  RowSelect(A);
  A->DragDropSettings()->SetOleRemoveRows(true);
  // Dropped above the source with rows inserted: the source moved down.
  A->DragDropSettings()->SetOleInsertRows(true);
  A->SetSelection({1, 5, 4, 6});
  Drag(A, 1, 5, A, 1, 2);
  EXPECT_EQ(Column(A, 1), (std::vector<std::string>{"r1c1", "r5c1", "r6c1", "r2c1", "r3c1", "r4c1", "r7c1", "r8c1",
                                                   "r9c1"}));
  // Without inserted rows the dropped rows overwrite, and only the
  // dragged rows the drop did not write go.
  Fill(A);
  A->DragDropSettings()->SetOleInsertRows(false);
  A->SetSelection({1, 5, 4, 6});
  Drag(A, 1, 5, A, 1, 2);
  EXPECT_EQ(Column(A, 1), (std::vector<std::string>{"r1c1", "r5c1", "r6c1", "r4c1", "r7c1", "r8c1", "r9c1"}));
}

TEST_F(OleDrag, ARefusedDropLeavesTheSourceWhole) {
  Fill(A);
  A->SetSelection({1, 1, 2, 2});
  B->SetOnOleDrop([](TObject*, Integer, Integer, const std::string&, bool& Allow) { Allow = false; });
  Integer Stopped = -1;
  A->SetOnOleDragStop([&](TObject*, Integer Effect) { Stopped = Effect; });
  Drag(A, 1, 1, B, 1, 1);
  EXPECT_EQ(A->Cells(1, 1), "r1c1");
  EXPECT_EQ(B->Cells(1, 1), "");
  EXPECT_EQ(Stopped, Integer(DROPEFFECT_NONE));  // the drag ended without an effect
  // A grid that takes no pasted text refuses drops too.
  B->SetOnOleDrop(nullptr);
  B->SetOptions(B->Options() - TGridOptions{goEditing});
  Drag(A, 1, 1, B, 1, 1);
  EXPECT_EQ(A->Cells(1, 1), "r1c1");
  EXPECT_EQ(B->Cells(1, 1), "");
  // A drag refused by OnOleDrag does not start.
  A->SetOnOleDrag([](TObject*, Integer, Integer, const std::string&, bool& Allow) { Allow = false; });
  EXPECT_FALSE(A->StartOleDrag(1, 1));
}

TEST_F(OleDrag, HeaderCellsDragColumnsOntoHeadersOnly) {
  for (TExtStringGrid* G : {A, B}) G->DragDropSettings()->SetOleColumnDragDrop(true);
  for (TExtStringGrid* G : {A, B}) G->UpdateOleDropTarget();
  A->SetCells(2, 0, "Rho");
  std::vector<std::string> Log;
  B->SetOnOleDropCol([&](TObject*, Integer ARow, Integer ACol, Integer DropCol) {
    Log.push_back(std::to_string(ARow) + "," + std::to_string(ACol) + "<-" + std::to_string(DropCol));
  });
  Drag(A, 2, 0, B, 3, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"0,3<-2"}));
  Drag(A, 2, 0, B, 3, 4);  // over a normal cell: refused
  EXPECT_EQ(Log.size(), 1u);
  EXPECT_FALSE(A->PopupButton()->Visible());
}

std::string WriteFile(const std::string& Name, const std::string& Text) {
  const std::string Path = TestTempFolder("oledrag") + "/" + Name;
  std::ofstream(Path, std::ios::binary) << Text;
  return Path;
}

Cardinal DropFiles(TExtStringGrid* G, const std::vector<std::string>& Files) {
  HDROP H = MakeDropFiles(Files);
  const auto* P = static_cast<const Byte*>(GlobalLock(H));
  std::vector<Byte> Block(P, P + GlobalSize(H));
  GlobalUnlock(H);
  GlobalFree(H);
  auto* Data = new TBlockDataObject;
  Data->AddRef();
  Data->Add(CF_HDROP, Block);
  const TRect R = G->CellRect(1, 1);
  const Cardinal Effect = DropOnWindowAt(Data, G->ClientToScreen({R.Left + 3, R.Top + 3}), MK_LBUTTON);
  Data->Release();
  return Effect;
}

TEST_F(OleDrag, DroppedFilesImportByTheirExtensionOnce) {
  const std::string Csv = WriteFile("table.csv", "1;2\n3;4\n");
  const std::string Twice = WriteFile("a.xls.csv", "5;6\n");
  std::filesystem::create_directories(TestTempFolder("oledrag") + "/x.csv.d");
  const std::string InFolder = WriteFile("x.csv.d/notes.txt", "7;8\n");
  Integer Imports = 0;
  B->SetOnOleDrop([&](TObject*, Integer ARow, Integer, const std::string&, bool&) { Imports += ARow == -1; });
  const struct {
    std::vector<std::string> Files;
    std::string Cell;  // cell (0, 0) afterwards
    Integer Imports;
  } Cases[] = {{{InFolder}, "", 0}, {{Csv, Twice}, "", 0}, {{Csv}, "1", 1}, {{Twice}, "5", 1}};
  for (const auto& C : Cases) {
    B->ClearAllCells();
    Imports = 0;
    DropFiles(B, C.Files);
    EXPECT_EQ(B->Cells(0, 0), C.Cell) << C.Files[0];
    EXPECT_EQ(Imports, C.Imports) << C.Files[0];
  }
  // OnOleDrop refusing the file prevents the import.
  B->ClearAllCells();
  B->SetOnOleDrop([](TObject*, Integer, Integer, const std::string&, bool& Allow) { Allow = false; });
  DropFiles(B, {Csv});
  EXPECT_EQ(B->Cells(0, 0), "");
}

TEST_F(OleDrag, TheGridIsATargetWhileTheSettingAsks) {
  EXPECT_TRUE(A->OleDropTargetRegistered());
  EXPECT_NE(DropTargetAt(A->Handle()), nullptr);
  A->DragDropSettings()->SetOleDropTarget(false);
  EXPECT_FALSE(A->OleDropTargetRegistered());
  EXPECT_EQ(DropTargetAt(A->Handle()), nullptr);
  // A grid made before its window registers when the window comes.
  TForm* F = NewForm(100, 500, 200, 100);
  auto* G = new TExtStringGrid(F);
  G->DragDropSettings()->SetOleDropTarget(true);
  EXPECT_FALSE(G->OleDropTargetRegistered());
  G->SetParent(F);
  F->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(G->OleDropTargetRegistered());
  delete G;  // and a freed grid leaves no target behind
  EXPECT_EQ(DropTargetAt(F->Handle()), nullptr);
}

}  // namespace
