// The demonstration form: one of each control read from its stored form file,
// its published properties as stored, shown headless, and written back.
#include "StdControlsTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/DateTime.h"

namespace {

using DemoForm = StdControlsTest;

// Makes the class known, then creates the form without an owner and puts it in the caller's list.
// The tests pass FForms, so the fixture's TearDown deletes the form and a test must not free the
// returned pointer itself.
TDemoForm* LoadDemo(std::vector<TCustomForm*>& Forms) {
  RegisterClass<TDemoForm>();
  auto* F = CreateForm<TDemoForm>(nullptr);
  Forms.push_back(F);
  return F;
}

TEST_F(DemoForm, LoadsEveryControlWithItsStoredProperties) {
  TDemoForm* F = LoadDemo(FForms);
  // The whole log is compared, so an extra event fails the test as surely as a missing one.
  ASSERT_EQ(F->Log, std::vector<std::string>{"create"}) << "no event but OnCreate fires while the form is read";
  // Standard controls.
  EXPECT_EQ(F->Label1->FocusControl(), F->Edit1);
  EXPECT_EQ(F->Label1->Layout(), tlCenter);
  EXPECT_EQ(F->Edit1->Text(), "LINE");
  EXPECT_EQ(F->Edit1->MaxLength(), 8);
  EXPECT_EQ(F->Edit1->CharCase(), ecUpperCase);
  // The count has to hold before Strings(1) is read, so a short list ends the test here.
  ASSERT_EQ(F->Memo1->Lines()->Count(), 2);
  EXPECT_EQ(F->Memo1->Lines()->Strings(1), "second line");
  // Text joins the lines with CR LF and puts no break after the last one.
  EXPECT_EQ(F->Memo1->Text(), "first line\r\nsecond line");
  EXPECT_EQ(F->Memo1->ScrollBars(), ssVertical);
  EXPECT_FALSE(F->Memo1->WordWrap());
  EXPECT_TRUE(F->Button1->Default());
  EXPECT_EQ(F->Button1->ModalResult(), mrOk);
  EXPECT_TRUE(F->Button2->Cancel());
  EXPECT_TRUE(F->CheckBox1->Checked());
  EXPECT_EQ(F->RadioButton1->Parent(), F->GroupBox1);
  EXPECT_TRUE(F->RadioButton1->Checked());
  EXPECT_FALSE(F->RadioButton2->Checked());
  EXPECT_EQ(F->ListBox1->Count(), 3);
  EXPECT_EQ(F->ListBox1->Style(), lbOwnerDrawFixed);
  EXPECT_EQ(F->ListBox1->ItemHeight(), 16);
  EXPECT_TRUE(F->ListBox1->MultiSelect());
  EXPECT_EQ(F->ComboBox1->Style(), csDropDownList);
  // The index counts from 0, so 1 is the second entry, whose text the combo box then shows.
  EXPECT_EQ(F->ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(F->ComboBox1->Text(), "Contour map");
  EXPECT_EQ(F->ComboBox1->DropDownCount(), 4);
  EXPECT_EQ(F->ScrollBar1->Min(), 10);
  EXPECT_EQ(F->ScrollBar1->Max(), 50);
  EXPECT_EQ(F->ScrollBar1->Position(), 20);
  // Panels, pictures, groups.
  EXPECT_EQ(F->Panel1->BevelInner(), bvLowered);
  EXPECT_EQ(F->Panel1->BorderWidth(), 2);
  EXPECT_EQ(F->Bevel1->Parent(), F->Panel1);
  EXPECT_EQ(F->Bevel1->Shape(), bsFrame);
  EXPECT_EQ(F->Shape1->Shape(), stCircle);
  EXPECT_EQ(F->Shape1->Brush()->Color(), clRed);
  // Buttons(2) is dereferenced below, so the test stops here unless there are three buttons.
  ASSERT_EQ(F->RadioGroup1->ButtonCount(), 3);
  EXPECT_EQ(F->RadioGroup1->ItemIndex(), 2);
  EXPECT_TRUE(F->RadioGroup1->Buttons(2)->Checked());
  EXPECT_EQ(F->RadioGroup1->Columns(), 2);
  EXPECT_TRUE(F->Image1->Stretch());
  EXPECT_EQ(F->BitBtn1->Parent(), F->ScrollBox1);
  EXPECT_EQ(F->BitBtn1->Kind(), bkClose);
  EXPECT_EQ(F->BitBtn1->Caption(), "&Close");
  EXPECT_EQ(F->SpinEdit1->Value(), 30);
  EXPECT_EQ(F->SpinEdit1->MaxValue(), 60);
  // EditText keeps the mask's separators: the mask written back below is 00/00/0000, and the
  // slashes are part of the text.
  EXPECT_EQ(F->MaskEdit1->EditText(), "12/05/2024");
  // Common controls.
  EXPECT_EQ(F->PageControl1->PageCount(), 3);
  // The file stores this reference as a name. Comparing pointers shows that it was resolved to
  // this form's own sheet.
  EXPECT_EQ(F->PageControl1->ActivePage(), F->TabSheet2);
  EXPECT_TRUE(F->TabSheet2->Visible());
  EXPECT_FALSE(F->TabSheet1->Visible());
  // A sheet with a hidden tab is still a page, so it is part of the PageCount of 3.
  EXPECT_FALSE(F->TabSheet3->TabVisible());
  EXPECT_EQ(F->TabSheet2->ImageIndex(), 1);
  EXPECT_EQ(F->TreeView1->Parent(), F->TabSheet2);
  EXPECT_FALSE(F->TreeView1->ShowRoot());
  EXPECT_EQ(F->TreeView1->Indent(), 16);
  EXPECT_EQ(F->Splitter1->Parent(), F->TabSheet1);
  EXPECT_EQ(F->TabControl1->Tabs()->Count(), 2);
  EXPECT_EQ(F->TabControl1->TabIndex(), 1);
  ASSERT_EQ(F->StatusBar1->Panels()->Count(), 2);
  EXPECT_EQ(F->StatusBar1->Panels()->Items(0)->Text(), "Ready");
  EXPECT_EQ(F->StatusBar1->Panels()->Items(0)->Width(), 200);
  EXPECT_EQ(F->StatusBar1->Panels()->Items(1)->Alignment(), taRightJustify);
  EXPECT_EQ(F->StatusBar1->Panels()->Items(1)->Bevel(), pbRaised);
  EXPECT_FALSE(F->StatusBar1->SizeGrip());
  EXPECT_EQ(F->StatusBar1->Align(), alBottom);
  EXPECT_EQ(F->ToolBar1->Images(), F->ImageList1);
  EXPECT_EQ(F->ToolButton1->Style(), tbsCheck);
  EXPECT_TRUE(F->SpeedButton1->Down());
  EXPECT_EQ(F->SpeedButton1->GroupIndex(), 1);
  EXPECT_TRUE(F->SpeedButton1->Font()->Style().Contains(fsBold));
  EXPECT_EQ(F->UpDown1->Associate(), F->Edit2);
  EXPECT_EQ(F->UpDown1->Position(), 5);
  EXPECT_TRUE(F->UpDown1->Wrap());
  EXPECT_EQ(F->TrackBar1->Position(), 7);
  EXPECT_EQ(F->TrackBar1->Max(), 20);
  // A TDateTime holds days in its whole part and the time of day in its fraction, so .5 is noon.
  EXPECT_DOUBLE_EQ(F->DateTimePicker1->DateTime(), 45000.5);
  // The cleared check box does not wipe the date: the value above is still there.
  EXPECT_FALSE(F->DateTimePicker1->Checked());
  EXPECT_TRUE(F->DateTimePicker1->ShowCheckbox());
  // Menus, actions, images, dialogs.
  ASSERT_EQ(F->MainMenu1->Items()->Count(), 2);
  EXPECT_EQ(F->File1->Count(), 4);
  EXPECT_EQ(F->Open1->ShortCut(), ShortCut('O', {ssCtrl}));
  EXPECT_TRUE(F->File1->Items(1)->IsLine());
  EXPECT_EQ(F->Run1->Action(), F->Action1);
  EXPECT_EQ(F->Run1->Caption(), "Run") << "the item takes the action's caption";
  // A shortcut without modifiers is the bare key code, so it can be compared with VK_F5 directly.
  EXPECT_EQ(F->Run1->ShortCut(), VK_F5);
  EXPECT_TRUE(F->Graphs1->Checked());
  EXPECT_TRUE(F->Map1->RadioItem());
  EXPECT_EQ(F->PopupMenu1->Alignment(), paRight);
  // Find goes by caption, one menu level at a time. The item captioned Bitmap under Save is the
  // component named Bitmap1, so caption and name are told apart.
  EXPECT_EQ(F->PopupMenu1->Items()->Find("Save")->Find("Bitmap")->Name(), "Bitmap1");
  EXPECT_EQ(F->Action1->ActionList(), F->ActionList1);
  EXPECT_EQ(F->ActionList1->ActionCount(), 1);
  EXPECT_EQ(F->ActionList1->Images(), F->ImageList1);
  EXPECT_EQ(F->ImageList1->Width(), 8);
  EXPECT_EQ(F->OpenDialog1->Filter(), "Data files|*.dat|All files|*.*");
  EXPECT_TRUE(F->OpenDialog1->Options().Contains(ofFileMustExist));
  EXPECT_EQ(F->OpenDialog1->DefaultExt(), "dat");
  // Filter entries count from 1, so 2 is the middle one of the three.
  EXPECT_EQ(F->SaveDialog1->FilterIndex(), 2);
  EXPECT_EQ(F->SaveDialog1->FilterCount(), 3);
  EXPECT_EQ(F->ColorDialog1->Color(), clBlue);
  EXPECT_EQ(F->ColorDialog1->CustomColors()->Values("ColorB"), "00FF00");
  EXPECT_EQ(F->FontDialog1->Font()->Name(), "Arial");
  EXPECT_EQ(F->FontDialog1->MaxFontSize(), 20);
  EXPECT_EQ(F->PrintDialog1->MaxPage(), 9);
  EXPECT_FALSE(F->Timer1->Enabled());
  EXPECT_EQ(F->Timer1->Interval(), 250u);
}

TEST_F(DemoForm, ShowsHeadlessAndPaintsItsControls) {
  TDemoForm* F = LoadDemo(FForms);
  // The form is shown and its pending messages handled before any capture, so the controls have
  // their windows and final layout when their pixels are read.
  F->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(F->Showing());
  // The shape's red circle sits in the panel; the status bar's face colour at the bottom.
  auto Panel = CaptureControlImage(F->Panel1);
  // PixelAt answers CLR_INVALID for a null image or a point outside it, so a failed capture shows
  // up as a wrong colour and not as a crash.
  EXPECT_EQ(PixelAt(Panel, 75, 25), RGB(255, 0, 0));
  auto Status = CaptureControlImage(F->StatusBar1);
  ASSERT_TRUE(Status);
  // x = 300 lies beyond the first panel, which is 200 wide, and so clear of its text. clBtnFace
  // names a system colour, which ColorToRGB turns into the real value that a pixel holds.
  EXPECT_EQ(PixelAt(Status, 300, 10), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
  // Counts the pure black pixels in the area where the text stands. Asking for more than 10 keeps
  // a stray dot or a bit of border from passing as text.
  Integer Ink = 0;  // "Ready" in the first panel
  for (Integer X = 2; X < 60; ++X)
    for (Integer Y = 4; Y < 17; ++Y)
      if (PixelAt(Status, X, Y) == RGB(0, 0, 0)) ++Ink;
  EXPECT_GT(Ink, 10);
  // The edit shows its white field inside a sunken edge.
  auto Edit = CaptureControlImage(F->Edit1);
  EXPECT_EQ(PixelAt(Edit, F->Edit1->Width() - 5, 10), RGB(255, 255, 255));
  // The check above has shown that the capture is valid, so a difference here comes from the drawn
  // edge and not from CLR_INVALID.
  EXPECT_NE(PixelAt(Edit, 0, 0), RGB(255, 255, 255));
  // The checked check box draws a dark check mark in its box.
  auto Check = CaptureControlImage(F->CheckBox1);
  // A pixel is dark when its red part is below 80. CLR_INVALID has a red part of 255, so points
  // outside the image add nothing to the count.
  Integer Dark = 0;
  for (Integer Y = 2; Y < 15; ++Y)
    for (Integer X = 2; X < 12; ++X)
      if (GetRValue(PixelAt(Check, X, Y)) < 80) ++Dark;
  EXPECT_GT(Dark, 4);
}

TEST_F(DemoForm, WritesBackWhatItRead) {
  TDemoForm* F = LoadDemo(FForms);
  TMemoryStream Binary;
  WriteComponent(&Binary, F);
  // Writing leaves the position at the end of the stream. Without going back to 0 the conversion
  // would find nothing to read.
  Binary.SetPosition(0);
  TStringStream Text("");
  ObjectBinaryToText(&Binary, &Text);
  const std::string& T = Text.DataString();
  // Each string may stand anywhere in the text; the check does not tie it to its object. ShortCut
  // = 16463 is Ctrl+O as a number: 16384 for Ctrl plus 79, the code of the letter O.
  for (const char* Expected :
       {"object Edit1: TEdit", "MaxLength = 8", "ItemIndex = 1", "Style = csDropDownList", "ActivePage = TabSheet2",
        "object TabSheet3: TTabSheet", "TabVisible = False", "object Open1: TMenuItem", "ShortCut = 16463",
        "object Action1: TAction", "Filter = 'Data files|*.dat|All files|*.*'", "Kind = bkClose",
        "Associate = Edit2", "Width = 200", "EditMask = '00/00/0000;1;_'"})
    EXPECT_NE(T.find(Expected), std::string::npos) << Expected << " missing in\n" << T;
  // The action supplies the linked item's caption: the item does not store it.
  const size_t Run = T.find("object Run1: TMenuItem");
  ASSERT_NE(Run, std::string::npos);
  // Cuts out the item's own block, from its header to the next "end", since other objects in the
  // text may well store a Caption.
  EXPECT_EQ(T.substr(Run, T.find("end", Run) - Run).find("Caption"), std::string::npos);
  // Written and read again, the copy holds the same.
  Binary.SetPosition(0);
  // Created directly and not through CreateForm, then filled from Binary by ReadComponent.
  auto* Copy = new TDemoForm(nullptr);
  // Listed before the read, so TearDown frees the copy even if ReadComponent throws.
  FForms.push_back(Copy);
  ReadComponent(&Binary, Copy);
  // Reading must have bound the field to the component of that name; the lines below dereference
  // such fields.
  ASSERT_NE(Copy->ListBox1, nullptr);
  EXPECT_EQ(Copy->ListBox1->Items()->Strings(2), "Gamma");
  // The first form is still alive and has the same component names, so this also shows that the
  // reference leads to the copy's sheet and not to the original's.
  EXPECT_EQ(Copy->PageControl1->ActivePage(), Copy->TabSheet2);
  EXPECT_EQ(Copy->StatusBar1->Panels()->Items(1)->Width(), 50);
  EXPECT_EQ(Copy->Run1->Action(), Copy->Action1);
}

}  // namespace
