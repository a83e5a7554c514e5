// The option objects: defaults, setters with rules, picture fitting, the
// version text, and themed check boxes drawn through the grid's binding.
#include "tests/grid/GridTestSupport.h"
#include "grid/base/GridTheme.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Picture.h"

#include <string>

namespace {

using Options = GridTest;

// Walks the class's property list instead of naming getters, so a Boolean property added later
// that starts on makes this fail without anyone editing the loop. The comparison is ordered: the
// names must also come in the order Properties() yields them.
TEST_F(Options, AFreshNavigationHasExactlyFiveSettingsOn) {
  TNavigation N;
  std::vector<std::string> On;
  for (PPropInfo P : TNavigation::StaticClass()->Properties())
    if (P->PropType == TypeInfoBoolean() && P->GetOrd(&N)) On.push_back(P->Name);
  EXPECT_EQ(On, (std::vector<std::string>{"AllowClipboardRowGrow", "AllowClipboardColGrow", "EditSelectAll",
                                          "CopyHTMLTagsToClipboard", "SkipFixedCells"}));
}

// The modes are switched on in the order column, cell, row. At run time all three stay on; at
// design time each setter clears the others, so just the last one, row, survives. Changing the
// call order would change which expectation holds.
TEST_F(Options, DisjunctModesExcludeEachOtherOnlyAtDesignTime) {
  for (bool Designing : {false, true}) {
    TExtStringGrid G(nullptr);
    if (Designing) G.SetDesigning(true);
    TMouseActions* M = G.MouseActions();
    M->SetDisjunctColSelect(true);
    M->SetDisjunctCellSelect(true);
    M->SetDisjunctRowSelect(true);
    EXPECT_TRUE(M->DisjunctRowSelect());
    EXPECT_EQ(M->DisjunctColSelect(), !Designing);
    EXPECT_EQ(M->DisjunctCellSelect(), !Designing);
  }
}

TEST_F(Options, SettersWithRules) {
  TExtStringGrid G(nullptr);
  // The sort row must lie among the fixed rows.
  G.SortSettings()->SetRow(0);
  // With one fixed row the only valid sort row is 0, so 1 is the smallest value that must be
  // refused. ADD_FAILURE is reached only when the setter returns normally.
  try {
    G.SortSettings()->SetRow(1);
    ADD_FAILURE() << "sort row 1 accepted with one fixed row";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Sort row should be smaller than number of fixed rows");
  }
  // A refused value must leave the old one in place, so the check has to come before the setter
  // stores anything.
  EXPECT_EQ(G.SortSettings()->Row(), 0);
  // The period starts at 2 (see DefaultsAfterConstruction); lengthening the primary band to 2
  // makes it 3, which leaves one row for the other band.
  G.Bands()->SetPrimaryLength(2);
  EXPECT_EQ(G.Bands()->Period(), 3);
  auto* Item = static_cast<TFilterData*>(G.Filter()->Add());
  EXPECT_TRUE(Item->CaseSensitive());
  EXPECT_EQ(G.VersionText(), "1.0.0.0 December, 2026");
  // Fixed rows and columns that stay fixed when the grid shrinks to them.
  G.SetFixedRowAlways(true);
  // One row in total equals the number of fixed rows, the case the "always" setting exists for.
  // Growing back to 5 must not lose the fixed row.
  G.SetRowCount(1);
  EXPECT_EQ(G.FixedRows(), 1);
  G.SetRowCount(5);
  // The qualified call asks the base class for its own count, so an answer adjusted by
  // TExtStringGrid could not hide a wrong value there.
  EXPECT_EQ(G.TBaseGrid::FixedRows(), 1);
  G.SetFixedColAlways(true);
  G.SetColCount(4);
  EXPECT_EQ(G.FixedCols(), 1);
}

// In the table 200x100 goes into a 60x60 cell. Modes 2 and 4 scale by 60/200 to 60x30, but 4
// leaves a small 20x10 picture as it is; 3 fills the cell and ignores the proportions; 0 keeps the
// natural size. Mode 1 takes the cell less the margin: 60 - 10 = 50, while 60 - 80 is held at 0.
// 0x102 & 0xFF gives mode 2.
TEST_F(Options, PicturesFitTheirCellByMode) {
  const struct {
    Integer PW, PH, Mode, Margin, CW, CH, W, H;
  } Cases[] = {
      {200, 100, 2, 0, 60, 60, 60, 30}, {200, 100, 4, 0, 60, 60, 60, 30}, {200, 100, 3, 0, 60, 60, 60, 60},
      {20, 10, 4, 0, 60, 60, 20, 10},   {200, 100, 0, 0, 60, 60, 200, 100}, {200, 100, 1, 10, 60, 60, 50, 50},
      {100, 200, 2, 0, 60, 60, 30, 60}, {200, 100, 1, 80, 60, 60, 0, 0},   // a margin wider than the cell
      {200, 100, 0x102, 0, 60, 60, 60, 30},                                // only the low byte is the mode
  };
  for (const auto& C : Cases) {
    // Pic is on the stack and declared before G, so it outlives G. CellCreated is not set here,
    // and G must not free the picture.
    TPicture Pic;
    Pic.Bitmap()->SetSize(C.PW, C.PH);
    TCellGraphic G;
    G.SetCellType(ctPicture);
    G.SetContentObject(&Pic);
    // For a picture cell the angle field carries the fit mode and the index field carries the
    // margin.
    G.SetCellAngle(C.Mode);
    G.SetCellIndex(C.Margin);
    // Starting from -1 proves that both results are written; with 0 the 0x0 case could pass
    // untouched.
    Integer W = -1, H = -1;
    ASSERT_TRUE(G.FitPictureSize(C.CW, C.CH, W, H));
    EXPECT_EQ(W, C.W) << "mode " << C.Mode << " picture " << C.PW << "x" << C.PH;
    EXPECT_EQ(H, C.H) << "mode " << C.Mode << " picture " << C.PW << "x" << C.PH;
  }
  TCellGraphic Check;
  Check.SetCheckBox(true, false, vaCenter, haCenter, false);
  Integer W = 0, H = 0;
  // A graphic that holds no picture answers false, and the caller then has no size to use.
  EXPECT_FALSE(Check.FitPictureSize(60, 60, W, H));
  EXPECT_EQ(Check.CellType(), ctCheckBox);
}

// Assign copies the CellCreated flag but not the content pointer. If the copy took the pointer
// too, both destructors would free the same bitmap.
TEST_F(Options, AnAssignedGraphicOwnsNoContentOfTheSource) {
  auto* Bmp = new TBitmap;
  TCellGraphic Source;
  Source.SetCellType(ctBitmap);
  Source.SetCellCreated(true);
  Source.SetContentObject(Bmp);  // freed with the source
  {
    TCellGraphic Copy;
    Copy.Assign(&Source);
    EXPECT_TRUE(Copy.CellCreated());
    EXPECT_EQ(Copy.ContentObject(), nullptr);
  }  // freeing the copy frees nothing of the source's
  EXPECT_EQ(Source.ContentObject(), Bmp);
}

TEST_F(Options, ThemedCheckBoxesCheckedAndUncheckedDiffer) {
  RegisterGridClasses();
  ASSERT_TRUE(ThemeLibraryLoaded);
  HTHEME Theme = OpenThemeDataProc(nullptr, "button");
  ASSERT_NE(Theme, nullptr);
  // Each state gets its own bitmap on plain white, so pixels can be compared exactly with clWhite
  // and between the two drawings.
  auto Draw = [&](Integer State) {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(pf24bit);
    B->SetSize(20, 20);
    B->Canvas()->Brush()->SetColor(clWhite);
    B->Canvas()->FillRect(Rect(0, 0, 20, 20));
    // Right and bottom are exclusive, so the box may touch pixels 2 to 17, and the corners (0,0)
    // and (19,19) tested below must stay white.
    const TRect R = Rect(2, 2, 18, 18);
    EXPECT_EQ(DrawThemeBackgroundProc(Theme, B->Canvas()->Handle(), BP_CHECKBOX, State, &R, nullptr), S_OK);
    return B;
  };
  auto Checked = Draw(CBS_CHECKEDNORMAL), Unchecked = Draw(CBS_UNCHECKEDNORMAL);
  Integer Differ = 0, Drawn = 0;
  for (Integer Y = 0; Y < 20; ++Y)
    for (Integer X = 0; X < 20; ++X) {
      // Each comparison yields 0 or 1, so the sums are pixel counts.
      Differ += Checked->Canvas()->Pixels(X, Y) != Unchecked->Canvas()->Pixels(X, Y);
      Drawn += Unchecked->Canvas()->Pixels(X, Y) != clWhite;
    }
  EXPECT_GT(Drawn, 10);   // the box itself shows
  EXPECT_GT(Differ, 4);   // and the check mark
  // Nothing is drawn outside the rectangle.
  EXPECT_EQ(Checked->Canvas()->Pixels(0, 0), clWhite);
  EXPECT_EQ(Checked->Canvas()->Pixels(19, 19), clWhite);
  EXPECT_EQ(CloseThemeDataProc(Theme), S_OK);
  // Closing a handle a second time must be reported as an error, not accepted again.
  EXPECT_EQ(CloseThemeDataProc(Theme), E_HANDLE);
  EXPECT_EQ(OpenThemeDataProc(nullptr, "tab"), nullptr);
}

}  // namespace

namespace {

// Booleans, enumerations and colours are all held as Integer so that one loop can compare them;
// the name in each row tells which default failed.
TEST_F(Options, DefaultsAfterConstruction) {
  TExtStringGrid G(nullptr);
  const struct {
    const char* Name;
    Integer Value, Expected;
  } Cases[] = {
      {"Bands.Active", G.Bands()->Active(), false},
      {"Bands.PrimaryColor", G.Bands()->PrimaryColor(), clInfoBk},
      {"Bands.SecondaryColor", G.Bands()->SecondaryColor(), clWindow},
      {"Bands.Period", G.Bands()->Period(), 2},
      {"SortSettings.IndexColor", G.SortSettings()->IndexColor(), 0x0000FFFF},
      {"SortSettings.Full", G.SortSettings()->Full(), true},
      {"SortSettings.AutoFormat", G.SortSettings()->AutoFormat(), true},
      {"SortSettings.BlankPos", G.SortSettings()->BlankPos(), blFirst},
      {"ControlLook.CheckSize", G.ControlLook()->CheckSize(), 15},
      {"ControlLook.RadioSize", G.ControlLook()->RadioSize(), 10},
      {"ControlLook.ControlStyle", G.ControlLook()->ControlStyle(), csWinXP},
      {"ControlLook.ProgressMarginY", G.ControlLook()->ProgressMarginY(), 2},
      {"DragDrop.OleAcceptFiles", G.DragDropSettings()->OleAcceptFiles(), true},
      {"DragDrop.OleAcceptText", G.DragDropSettings()->OleAcceptText(), true},
      {"DragDrop.OleDropTarget", G.DragDropSettings()->OleDropTarget(), false},
      {"Grouping.HeaderColor", G.Grouping()->HeaderColor(), clNone},
      {"Grouping.Summary", G.Grouping()->Summary(), false},
      {"FloatingFooter.Color", G.FloatingFooter()->Color(), clBtnFace},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Value, C.Expected) << C.Name;
  EXPECT_NE(GridCellsClipboardFormat(), 0) << "registered at start-up";
  // Registering a name that already exists returns the same identifier, so equality shows which
  // name the grid used.
  EXPECT_EQ(GridCellsClipboardFormat(), RegisterClipboardFormat("TExtStringGrid Cells"));
}

}  // namespace
