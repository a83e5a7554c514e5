// What a chart keeps in a stored form: every published setting of the chart,
// its titles, legend, axes and marks is written and read back,
// and defaults are left out.
#include "tests/chart/engine/ChartTestSeries.h"

#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Resources.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A form whose methods the chart's events bind to by name.
class TPublishedForm : public TComponent {
  // Read forms name the class TPublishedForm in their text, and the tests pass in the instance to
  // fill, so the reader works on an existing form instead of making one.
  SURVEY_CLASS(TPublishedForm, TComponent)
public:
  explicit TPublishedForm(TComponent* AOwner) : TComponent(AOwner) {}
  // Both pointers start null and are set while reading, when a component named Chart1 or Series1
  // turns up. A pointer still null after ReadForm means that object never arrived, which is why
  // the tests assert on it first.
  TChart* Chart1 = nullptr;
  TTestLineSeries* Series1 = nullptr;
  // The three handlers stay empty because no event is fired here. They only give a stored method
  // name something to bind to.
  void ChartBeforePrint(TObject*, TCanvas*, const TRect&) {}
  void AxisDrawLabel(TChartAxis*, Integer&, Integer&, Integer&, std::string&, bool&) {}
  void SymbolDraw(TObject*, TChartSeries*, Integer, const TRect&) {}
  // The chart is written with the form, as a form writes its controls.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override {
    (void)Root;
    // Only charts are handed to the writer. A series is written inside the chart it belongs to, so
    // passing other components here would change the nesting the stored text expects.
    for (Integer I = 0; I < ComponentCount(); ++I)
      if (auto* C = dynamic_cast<TChart*>(Components(I))) Proc(C);
  }
  // The strings are the names stored text uses, as in "OnBeforePrint = ChartBeforePrint". Renaming
  // one here without its row in Settings leaves the event without a method to find.
  static void Publish(TPublisher<TPublishedForm>& P) {
    P.Field("Chart1", &TPublishedForm::Chart1);
    P.Field("Series1", &TPublishedForm::Series1);
    P.Method("ChartBeforePrint", &TPublishedForm::ChartBeforePrint);
    P.Method("AxisDrawLabel", &TPublishedForm::AxisDrawLabel);
    P.Method("SymbolDraw", &TPublishedForm::SymbolDraw);
  }
};

// Reads into Root itself. Errors from the reader are not caught here, so each caller decides how
// to report them.
void ReadForm(const std::string& Text, TComponent* Root) {
  TStringStream In(Text);
  ReadComponentFromStream(&In, Root);
}

std::string FormText(TComponent* Root) {
  TMemoryStream Binary;
  WriteComponent(&Binary, Root);
  // Writing leaves the stream at its end, so it is rewound before the conversion; otherwise there
  // would be nothing left to convert.
  Binary.SetPosition(0);
  TStringStream Text("");
  ObjectBinaryToText(&Binary, &Text);
  return Text.DataString();
}

// The object a dotted path leads to, and the last name of the path.
TObject* Owner(TObject* Root, const std::string& Path, std::string& Name) {
  // For "Title.Font.Height" the loop steps from the chart to its Title, then to the Font, and
  // leaves "Height" in Name. A path without a dot never enters the loop and gives back Root with
  // the whole path as the name.
  TObject* O = Root;
  size_t Start = 0;
  for (size_t Dot = Path.find('.'); Dot != std::string::npos; Dot = Path.find('.', Start)) {
    O = GetObjectProp(O, Path.substr(Start, Dot - Start));
    Start = Dot + 1;
  }
  Name = Path.substr(Start);
  return O;
}

// A property's value as text, whatever its kind.
std::string ValueText(TObject* Root, const std::string& Path) {
  std::string Name;
  TObject* O = Owner(Root, Path, Name);
  // Problems come back as text instead of stopping the test. An unpublished name gives the same
  // text for every form, so the check against the defaults fails and the row cannot pass by
  // accident.
  if (!O) return "<no object>";
  PPropInfo P = GetPropInfo(O, Name);
  if (!P) return "<not published>";
  switch (P->Kind()) {
    case tkEnumeration: return GetEnumProp(O, Name);
    case tkInteger: case tkInt64: return IntToStr(GetOrdProp(O, Name));
    case tkFloat: return FloatToStr(GetFloatProp(O, Name));
    case tkString: case tkLString: case tkUString: return GetStrProp(O, Name);
    // Tells only whether a method is bound, not which one, so two different handlers would compare
    // equal.
    case tkMethod: return GetMethodProp(O, Name).Code ? "<bound>" : "<nil>";
    // A kind not handled above gives the same text for both forms, so its row fails the comparison
    // with the defaults until a case is added.
    default: return "<kind " + IntToStr(static_cast<Integer>(P->Kind())) + ">";
  }
}

// Each setting away from its default, as a stored form writes it.
const struct {
  // Dotted path from the chart, or from the series when it starts with "Series1.".
  const char* Path;
  // Used only to build the stored text. The checks compare values read back from the forms with
  // each other, so this spelling need not match what ValueText returns.
  const char* Value;
} Settings[] = {
    // The chart and the panel under it.
    {"Border.Visible", "True"},
    {"BorderRound", "6"},
    {"MarginLeft", "7"},
    {"MarginTop", "8"},
    {"MarginRight", "9"},
    {"MarginBottom", "11"},
    {"MarginUnits", "muPixels"},
    {"Monochrome", "True"},
    {"PrintProportional", "False"},
    {"Shadow.HorizSize", "5"},
    {"View3D", "False"},
    {"View3DOptions.Elevation", "0"},
    {"View3DOptions.Rotation", "300"},
    {"View3DOptions.Orthogonal", "False"},
    {"OnBeforePrint", "ChartBeforePrint"},
    {"BackImageInside", "True"},
    {"BackImageMode", "pbmTile"},
    {"AllowPanning", "pmVertical"},
    {"Gradient.Visible", "True"},
    {"Zoom.Allow", "False"},
    {"BevelOuter", "bvLowered"},
    {"RightWall.Visible", "True"},
    // Titles.
    {"Title.Bevel", "bvRaised"},
    {"Title.BevelWidth", "4"},
    {"Title.Brush.Color", "clRed"},
    {"Title.Color", "clYellow"},
    {"Title.Frame.Width", "3"},
    {"Title.Gradient.Visible", "True"},
    {"Title.CustomPosition", "True"},
    {"Title.Left", "21"},
    {"Title.Top", "13"},
    {"Title.Shadow.VertSize", "4"},
    {"Title.ShapeStyle", "fosRoundRectangle"},
    {"Title.Transparency", "40"},
    {"Title.Transparent", "False"},
    {"Title.Font.Height", "-19"},
    {"Title.TextFormat", "ttfHtml"},
    {"Foot.Bevel", "bvLowered"},
    // The legend, its symbol and its title.
    {"Legend.Bevel", "bvLowered"},
    {"Legend.BevelWidth", "3"},
    {"Legend.Brush.Color", "clAqua"},
    {"Legend.Color", "clSilver"},
    {"Legend.Frame.Width", "2"},
    {"Legend.Gradient.Visible", "True"},
    {"Legend.Gradient.Direction", "gdTopBottom"},
    {"Legend.CustomPosition", "True"},
    {"Legend.Left", "33"},
    {"Legend.Top", "44"},
    {"Legend.Shadow.HorizSize", "6"},
    {"Legend.ShapeStyle", "fosRoundRectangle"},
    {"Legend.Transparency", "25"},
    {"Legend.Transparent", "True"},
    {"Legend.Font.Height", "-15"},
    {"Legend.TextFormat", "ttfHtml"},
    {"Legend.ColorWidth", "35"},
    {"Legend.DividingLines.Visible", "True"},
    {"Legend.LeftPercent", "12"},
    {"Legend.TopPercent", "14"},
    {"Legend.PositionUnits", "muPercent"},
    {"Legend.Symbol.Squared", "True"},
    {"Legend.Symbol.Gradient.Visible", "True"},
    {"Legend.Symbol.Pen.Width", "3"},
    {"Legend.Symbol.OnDraw", "SymbolDraw"},
    {"Legend.Title.TextFormat", "ttfHtml"},
    {"Legend.Title.TextAlignment", "taCenter"},
    // Axes and their custom labels' common look.
    {"LeftAxis.LabelsAlign", "alOpposite"},
    {"LeftAxis.OnDrawLabel", "AxisDrawLabel"},
    // Marks.
    {"Series1.Marks.Gradient.Visible", "True"},
};

// Leaves Chart1 open, so whoever appends to it adds the chart's remaining content and then the
// "end" lines of the chart and the form.
const char* const FormHead = "object Form1: TPublishedForm\n  object Chart1: TChart\n    Width = 400\n    Height = 300\n";

// Collects the rows in two parts because in the text form an object's own properties come before
// the objects nested in it. A chart row placed after the series block would not be read as the
// chart's property.
std::string StoredForm() {
  std::string Chart, Series;
  for (const auto& S : Settings) {
    const std::string Path = S.Path;
    // A search backwards from position 0 matches only at the start of the path, and 8 is the
    // length of "Series1.". So "Series1.Marks.Gradient.Visible" is written as
    // "Marks.Gradient.Visible" inside the series block.
    if (Path.rfind("Series1.", 0) == 0) Series += "    " + Path.substr(8) + " = " + S.Value + "\n";
    else Chart += "    " + Path + " = " + S.Value + "\n";
  }
  return std::string(FormHead) + Chart + "    object Series1: TTestLineSeries\n" + Series + "    end\n  end\nend\n";
}

// Goes together with LocalPath: this picks the object to start from and LocalPath drops the prefix
// that chose it. "Title.Left" gives the chart and stays whole, while
// "Series1.Marks.Gradient.Visible" gives the series and "Marks.Gradient.Visible".
TObject* RootOf(TPublishedForm& Form, const std::string& Path) {
  return Path.rfind("Series1.", 0) == 0 ? static_cast<TObject*>(Form.Series1) : Form.Chart1;
}

std::string LocalPath(const std::string& Path) {
  return Path.rfind("Series1.", 0) == 0 ? Path.substr(8) : Path;
}

}  // namespace

// Three forms are compared: Defaults is read without any settings, First with all of them, and
// Second from the text First writes. Each setting must differ between First and Defaults and agree
// between First and Second.
TEST(ChartPublished, EverySettingIsPublishedAndRoundTripsThroughAStoredForm) {
  TChartRig Rig;
  RegisterGraphicsClasses();  // colour names in stored forms
  // The reader creates the series from the class name in the text, so the class has to be
  // registered before the first read.
  RegisterClass(TTestLineSeries::StaticClass());
  TPublishedForm Defaults(nullptr);
  // The bare form still has an empty series, so the paths that start at Series1 have an object to
  // be read from.
  ReadForm(std::string(FormHead) + "    object Series1: TTestLineSeries\n    end\n  end\nend\n", &Defaults);

  TPublishedForm First(nullptr);
  try {
    // Caught so that the failure shows the reader's own message. FAIL also leaves the test, so the
    // code below never works on a half-read form.
    ReadForm(StoredForm(), &First);
  } catch (const Exception& E) {
    FAIL() << E.Message();
  }
  ASSERT_NE(First.Chart1, nullptr);
  ASSERT_NE(First.Series1, nullptr);
  // The back image's switches need a picture to show.
  First.Chart1->BackImage()->Bitmap()->SetSize(2, 2);
  // Set by code and checked apart from the table, because it depends on the picture just given to
  // the back image.
  First.Chart1->SetBackImageTransp(true);

  const std::string Text = FormText(&First);
  TPublishedForm Second(nullptr);
  ASSERT_NO_THROW(ReadForm(Text, &Second)) << Text;
  ASSERT_NE(Second.Chart1, nullptr);
  EXPECT_TRUE(Second.Chart1->BackImageTransp()) << Text;

  for (const auto& S : Settings) {
    const std::string Path = LocalPath(S.Path);
    const std::string Set = ValueText(RootOf(First, S.Path), Path);
    // Guards the table itself: a value equal to the default would be left out of the written text,
    // and its round trip would prove nothing.
    EXPECT_NE(Set, ValueText(RootOf(Defaults, S.Path), Path)) << S.Path << " is not away from its default";
    EXPECT_EQ(ValueText(RootOf(Second, S.Path), Path), Set) << S.Path << "\n" << Text;
  }
}

TEST(ChartPublished, DefaultsAreNotStored) {
  TChartRig Rig;
  RegisterClass(TTestLineSeries::StaticClass());
  TPublishedForm Form(nullptr);
  // Only the size is given, so everything else on this chart stands at its default.
  ReadForm(std::string(FormHead) + "  end\nend\n", &Form);
  TChart* C = Form.Chart1;
  ASSERT_NE(C, nullptr);
  // Elevation and rotation at 345, the right wall hidden and the list of a
  // flat combo box as wide as the box: none of them is written.
  std::string Text = FormText(&Form);
  // These are plain searches through the whole text, so a name turning up under any object fails
  // the check, not just under the one meant.
  for (const char* Absent : {"Elevation", "Rotation", "RightWall.Visible", "Title.Left", "Legend.Top", "BackImage"})
    EXPECT_EQ(Text.find(Absent), std::string::npos) << Absent << " stored at its default:\n" << Text;

  // Away from the defaults they are written, 0 included.
  C->View3DOptions()->SetElevation(0);
  // One step from the default of 345, which shows that even the smallest change is written.
  C->View3DOptions()->SetRotation(346);
  C->RightWall()->SetVisible(true);
  Text = FormText(&Form);
  for (const char* Present : {"Elevation = 0", "Rotation = 346", "RightWall.Visible = True"})
    EXPECT_NE(Text.find(Present), std::string::npos) << Present << "\n" << Text;

  // The drop-down width has no fixed default: it is stored only while it differs from the width of
  // the box, here 120.
  TComboFlat Combo(nullptr);
  Combo.SetWidth(120);
  PPropInfo P = GetPropInfo(&Combo, "DropDownWidth");
  ASSERT_NE(P, nullptr);
  EXPECT_FALSE(IsStoredProp(&Combo, P)) << "as wide as the box";
  Combo.SetDropDownWidth(200);
  EXPECT_TRUE(IsStoredProp(&Combo, P));
  // The decision rests on the value and not on whether it was ever set, so going from 200 back to
  // 120 makes it unstored again.
  Combo.SetDropDownWidth(120);
  EXPECT_FALSE(IsStoredProp(&Combo, P)) << "set to the box's own width";
}

TEST(ChartPublished, TheLegendGradientIsItsOwn) {
  TChartRig Rig;
  TPlotGradient* G = Rig.Chart->Legend()->Gradient();
  // The property is typed as the general gradient, so the cast checks that the legend really made
  // its own kind.
  ASSERT_NE(dynamic_cast<TChartLegendGradient*>(G), nullptr);
  // With right to left as the starting direction, the gdTopBottom row in Settings is a real change
  // for the legend.
  EXPECT_EQ(G->Direction(), gdRightLeft);
  EXPECT_EQ(G->StartColor(), clSilver);
  EXPECT_EQ(G->EndColor(), clWhite);
}
