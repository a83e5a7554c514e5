// The drawing tools: lines drawn, selected and dragged with the mouse and
// streamed with the chart; annotation boxes; rectangles moved and resized.
#include "ToolsTestSupport.h"

#include "platform/classes/Classes.h"

#include <cstring>

namespace {

// Adds a line tool with a red pen to the tool rig. Axes run at 20 pixels per unit: value x is at
// pixel 10 + 20 x, value y at 210 - 20 y.
struct TDrawRig : TToolRig {
  TDrawRig() {
    Tool = AddTool<TDrawLineTool>();
    Tool->Pen()->SetColor(clRed);
    Paint();
  }
  // Adds a line in axis values without repainting; a test that needs it on the bitmap calls Paint
  // afterwards.
  TDrawLine* AddLine(Double X0, Double Y0, Double X1, Double Y1) {
    TDrawLine* L = Tool->Lines()->AddLine();
    L->SetX0(X0);
    L->SetY0(Y0);
    L->SetX1(X1);
    L->SetY1(Y1);
    return L;
  }
  // Moves in two steps, through the midpoint, so that a tool which adds up its moves wrongly ends
  // in the wrong place.
  void Drag(TPoint From, TPoint To) {
    Down(From.X, From.Y);
    Move((From.X + To.X) / 2, (From.Y + To.Y) / 2);
    Move(To.X, To.Y);
    Up(To.X, To.Y);
  }
  TDrawLineTool* Tool;
};

}  // namespace

TEST(DrawLineTool, ADragDrawsALineFromThePressAndAClickDrawsNone) {
  TDrawRig Rig;
  // Taken before the press, so that the comparison after the click shows whether a rubber line was
  // left behind.
  const auto Before = Rig.Snapshot();
  Integer NewLines = 0;
  Rig.Tool->OnNewLine = [&](TObject*) { ++NewLines; };
  Rig.Down(50, 50);
  Rig.Up(50, 50);
  EXPECT_EQ(Rig.Tool->Lines()->Count(), 0);
  EXPECT_EQ(Rig.Differences(*Before), 0) << "the rubber line erased";

  Rig.Down(150, 50);
  Rig.Move(100, 100);
  EXPECT_EQ(Rig.Px(125, 75), clRed) << "the rubber line shows";
  Rig.Move(50, 150);
  // Both rubber lines run along x + y = 200, so the second one covers the first. The shared pixels
  // must still be red after the old line is replaced.
  EXPECT_EQ(Rig.Px(125, 75), clRed);
  EXPECT_EQ(Rig.Px(120, 80), clRed);
  Rig.Up(50, 150);
  ASSERT_EQ(Rig.Tool->Lines()->Count(), 1);
  const TDrawLine* L = Rig.Tool->Lines()->LineAt(0);
  // Pixel (150, 50) is (7, 8) and pixel (50, 150) is (2, 3). The ends are not sorted by X.
  EXPECT_EQ(L->X0(), 7) << "drawn right to left, the line starts at the press";
  EXPECT_EQ(L->Y0(), 8);
  EXPECT_EQ(L->X1(), 2);
  EXPECT_EQ(L->Y1(), 3);
  EXPECT_EQ(Rig.Tool->SelectedLine(), L);
  EXPECT_EQ(NewLines, 1);
  Rig.Paint();
  EXPECT_EQ(Rig.Px(100, 100), clRed);
  EXPECT_EQ(Rig.Px(150, 50), clBlack) << "the selected line's handle";
}

TEST(DrawLineTool, HitTests) {
  TDrawRig Rig;
  TDrawLine* L = Rig.AddLine(2, 2, 8, 8);  // (50, 170) to (170, 50)
  // Part 0 accepts a hit anywhere on the line, 1 its first end and 2 its second. With tolerance 0,
  // (111, 110) is 0.7 pixels from the line and hits, while (112, 110) is 1.4 away and misses;
  // tolerance 3 accepts (113, 110) at 2.1. An end reaches 3 pixels along each axis: (53, 167) hits
  // the end at (50, 170), (54, 167) does not.
  const struct {
    Integer X, Y, Tolerance, Part;
    bool Hit;
  } Cases[] = {
      {110, 110, 0, 0, true},  {111, 110, 0, 0, true}, {112, 110, 0, 0, false}, {113, 110, 3, 0, true},
      {53, 167, 0, 1, true},   {54, 167, 0, 1, false}, {167, 53, 0, 2, true},   {110, 110, 0, 2, false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Rig.Tool->LineAt(C.X, C.Y, C.Tolerance, C.Part) == L, C.Hit)
        << C.X << ", " << C.Y << " tolerance " << C.Tolerance << " part " << C.Part;
}

TEST(DrawLineTool, ALineIsDraggedWholeOrByAnEnd) {
  TDrawRig Rig;
  TDrawLine* L = Rig.AddLine(2, 2, 8, 8);
  Rig.Paint();
  Integer Dragged = 0;
  Rig.Tool->OnDraggedLine = [&](TObject*) { ++Dragged; };
  // Twenty pixels right and twenty up add 1 to every X and Y, which puts the second end at (9, 9),
  // pixel (190, 30), where the next drag takes hold.
  Rig.Drag({110, 110}, {130, 90});  // selects and moves it
  EXPECT_EQ(Rig.Tool->SelectedLine(), L);
  EXPECT_EQ(L->X0(), 3);
  EXPECT_EQ(L->Y0(), 3);
  EXPECT_EQ(L->X1(), 9);
  EXPECT_EQ(L->Y1(), 9);
  // Only the end under the press follows: pixel 110 is Y 5, and the first end stays at (3, 3).
  Rig.Drag({190, 30}, {190, 110});  // the end handle of the selected line
  EXPECT_EQ(L->X1(), 9);
  EXPECT_EQ(L->Y1(), 5);
  EXPECT_EQ(L->X0(), 3);
  // The event comes once per finished drag, not once per move.
  EXPECT_EQ(Dragged, 2);
}

TEST(DrawLineTool, ARefusedSelectionStartsNoDrag) {
  TDrawRig Rig;
  TDrawLine* A = Rig.AddLine(1, 1, 4, 1);  // (30, 190) to (90, 190)
  TDrawLine* B = Rig.AddLine(6, 9, 9, 9);  // (130, 30) to (190, 30)
  // Selected before the handler is set, so this selection does not go through it.
  Rig.Tool->SetSelectedLine(A);
  Rig.Tool->OnSelecting = [&](TDrawLineTool*, TDrawLine* Line, bool& Allow) { Allow = Line != B; };
  // The press is on B, which the handler refuses. Should the drag go to the selected line instead,
  // the 80 pixels down would take A from Y 1 to -3.
  Rig.Drag({160, 30}, {160, 110});
  EXPECT_EQ(Rig.Tool->SelectedLine(), A);
  EXPECT_EQ(A->X0(), 1);
  EXPECT_EQ(A->Y0(), 1);
  EXPECT_EQ(A->X1(), 4);
  EXPECT_EQ(A->Y1(), 1);
  EXPECT_EQ(B->Y0(), 9);
  EXPECT_EQ(Rig.Tool->Lines()->Count(), 2) << "nor does it draw a line";
}

TEST(DrawLineTool, ACopiedLineTakesItsOwnPen) {
  TDrawRig Rig;
  TDrawLine* Red = Rig.AddLine(1, 2, 3, 4);
  Red->SetStyle(dlVertParallel);
  Red->Pen()->SetColor(clRed);
  Red->Pen()->SetWidth(3);
  TDrawLine* Copy = Rig.AddLine(0, 0, 0, 0);
  Copy->Assign(Red);
  ASSERT_NE(Copy->PenIfAny(), nullptr);
  // The copy must own a separate pen; a shared one would let a change to one line show on the
  // other.
  EXPECT_NE(Copy->PenIfAny(), Red->PenIfAny());
  EXPECT_EQ(Copy->PenIfAny()->Color(), clRed);
  EXPECT_EQ(Copy->PenIfAny()->Width(), 3);
  EXPECT_EQ(Copy->Style(), dlVertParallel);
  EXPECT_EQ(Copy->Y1(), 4);
  TDrawLine* Plain = Rig.AddLine(5, 5, 6, 6);
  // Plain was never asked for a pen, so it has none of its own. Assigning it has to remove the pen
  // Copy got from Red, not keep it.
  Copy->Assign(Plain);
  EXPECT_EQ(Copy->PenIfAny(), nullptr);
  // A pen is not a line, and assigning an object of the wrong class must throw.
  EXPECT_ANY_THROW(Copy->Assign(Rig.Tool->Pen()));
}

TEST(DrawLineTool, LinesStreamWithTheChartExactly) {
  // Reading creates the tool from the class name in the stream, so the class has to be registered
  // first.
  RegisterPlotToolsClasses();
  TDrawRig Rig;
  Rig.Tool->SetName("Drawing");
  // Set to 4 so that the value read back can be told from an unset one.
  Rig.Tool->SetClickTolerance(4);
  // These values expose lost digits: 1/3 has no finite decimal form, 0.30000000000000004 needs 17
  // significant digits, and the exponents go far beyond fixed notation.
  TDrawLine* A = Rig.AddLine(1.0 / 3, 2.718281828459045, -1e-300, 6.02214076e23);
  A->Pen()->SetColor(clGreen);
  TDrawLine* B = Rig.AddLine(0.1, 0.2, 0.30000000000000004, 9.999999999999998);
  B->SetStyle(dlHorizParallel);
  TMemoryStream M;
  WriteComponent(&M, Rig.Chart.get());
  // Writing leaves the position at the end, so the stream is rewound before reading.
  M.SetPosition(0);
  TChart Copy(nullptr);
  ReadComponent(&M, &Copy);
  ASSERT_EQ(Copy.Tools()->Count(), 1);
  auto* T = dynamic_cast<TDrawLineTool*>(Copy.Tools()->ToolAt(0));
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->ClickTolerance(), 4);
  ASSERT_EQ(T->Lines()->Count(), 2);
  const TDrawLine* A2 = T->Lines()->LineAt(0);
  const TDrawLine* B2 = T->Lines()->LineAt(1);
  // Compares the bytes of each coordinate, since a value that is merely close would mean the text
  // form had dropped digits.
  for (const auto& [Got, Want] : {std::pair{A2->X0(), A->X0()}, {A2->Y0(), A->Y0()}, {A2->X1(), A->X1()},
                                  {A2->Y1(), A->Y1()}, {B2->X0(), B->X0()}, {B2->Y0(), B->Y0()},
                                  {B2->X1(), B->X1()}, {B2->Y1(), B->Y1()}})
    EXPECT_EQ(std::memcmp(&Got, &Want, sizeof Got), 0) << Got << " read back for " << Want;
  ASSERT_NE(A2->PenIfAny(), nullptr);
  EXPECT_EQ(A2->PenIfAny()->Color(), clGreen);
  EXPECT_EQ(B2->PenIfAny(), nullptr) << "no pen of its own is written";
  EXPECT_EQ(B2->Style(), dlHorizParallel);
}

// --- annotations and rectangles ---------------------------------------------------------------

TEST(AnnotationTool, ACornerBoxSitsSixPixelsInsideTheChart) {
  // One line, two lines split by a carriage return, and no text: the right and bottom edges stay
  // at 220 - 6 = 214 whatever the size of the box.
  for (const char* Text : {"x", "Resistivity\rof the second layer", ""}) {
    TToolRig Rig;
    auto* Note = Rig.AddTool<TAnnotationTool>();
    Note->Shape()->SetCustomPosition(true);
    Note->SetText(Text);
    Note->SetPosition(ppRightBottom);
    // Choosing a corner must cancel the custom position set above, or the box would stay where it
    // was.
    EXPECT_FALSE(Note->Shape()->CustomPosition());
    const TRect Box = Note->CalcBox();
    EXPECT_EQ(Box.Right, 214) << Text;
    EXPECT_EQ(Box.Bottom, 214) << Text;
    EXPECT_LT(Box.Left, Box.Right - 6);
  }
}

TEST(AnnotationTool, TheBoxIsPaintedWithItsTextAndClicked) {
  TToolRig Rig;
  auto* Note = Rig.AddTool<TAnnotationTool>();
  Note->SetText("Line 4");
  Note->Shape()->SetColor(clYellow);
  // Without a shadow, the dark pixels counted below can't come from one.
  Note->Shape()->Shadow()->SetBothSizes(0);
  Rig.Paint();
  const TRect Box = Note->CalcBox();
  EXPECT_EQ(Box.Left, 6);
  EXPECT_EQ(Box.Top, 8);
  EXPECT_EQ(Rig.Px(Box.Right - 2, Box.Top + 2), clYellow);
  Integer Dark = 0;
  // The loop leaves out the outermost pixels, so a black frame is not counted as text.
  for (Integer Y = Box.Top + 1; Y < Box.Bottom - 1; ++Y)
    for (Integer X = Box.Left + 1; X < Box.Right - 1; ++X)
      if (Rig.Px(X, Y) == clBlack) ++Dark;
  EXPECT_GT(Dark, 10) << "the text";
  Integer Clicks = 0;
  Note->OnClick = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Clicks; };
  Rig.Down(Box.Left + 3, Box.Top + 3);
  Rig.Up(Box.Left + 3, Box.Top + 3);
  // Three pixels right of the box: this click must not be counted.
  Rig.Down(Box.Right + 3, Box.Top + 3);
  Rig.Up(Box.Right + 3, Box.Top + 3);
  EXPECT_EQ(Clicks, 1);
}

TEST(RectangleTool, TheBoxMovesAndResizesByOneEdgeAndKeepsThreePixels) {
  TToolRig Rig;
  auto* R = Rig.AddTool<TRectangleTool>();
  Rig.Paint();
  ASSERT_EQ(R->CalcBox(), (TRect{10, 10, 60, 60}));

  Rig.Down(59, 30);  // the right edge
  // Edge codes seen here are 0 for left, 2 for right and -1 for no resize.
  EXPECT_EQ(R->ResizeEdge, 2);
  // The press was 1 pixel inside the edge at 60 and that distance is kept, so the edge goes to 100
  // + 1 = 101.
  Rig.Move(100, 30);
  EXPECT_EQ(R->CalcBox(), (TRect{10, 10, 101, 60})) << "only the right edge moves";
  // The edge would land at 1, left of the box's own left side, and is held at 10 + 3 = 13.
  Rig.Move(0, 30);
  EXPECT_EQ(R->CalcBox(), (TRect{10, 10, 13, 60}));
  Rig.Up(0, 30);
  EXPECT_EQ(R->ResizeEdge, -1);

  Rig.Down(30, 58);  // the bottom edge, at a point inside the box
  Rig.Up(30, 58);
  Rig.Down(11, 30);  // the left edge
  EXPECT_EQ(R->ResizeEdge, 0);
  Rig.Move(50, 30);
  EXPECT_EQ(R->CalcBox(), (TRect{10, 10, 13, 60})) << "at least 3 pixels wide";
  Rig.Up(50, 30);

  Rig.Down(11, 11);  // the top-left corner: the left edge
  Rig.Up(11, 11);
  // CalcBox reports right and bottom one past these bounds: moved by (10, -5), 69 becomes 79 and
  // 64, reported as 80 and 65.
  R->Shape()->ShapeBounds = {20, 20, 69, 69};
  Integer Dragging = 0, Dragged = 0;
  R->OnDragging = [&](TObject*) { ++Dragging; };
  R->OnDragged = [&](TObject*) { ++Dragged; };
  Rig.Down(40, 40);
  EXPECT_TRUE(R->DraggingBox);
  Rig.Move(50, 35);
  Rig.Up(50, 35);
  EXPECT_EQ(R->CalcBox(), (TRect{30, 15, 80, 65})) << "moved whole";
  EXPECT_EQ(Dragging, 1);
  EXPECT_EQ(Dragged, 1);
}
