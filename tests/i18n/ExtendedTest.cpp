// Extended translations: any published property set per language through a
// path, its value read back, stored in the form and kept after renames.
#include "i18n/trCompExtended.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/i18n/I18nTestSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

// A component with one property of each kind the items convert.
class TExtProbe : public TComponent {
  SURVEY_CLASS(TExtProbe, TComponent)
public:
  // The list is created with the probe, so Items() never answers null and SetItems always has a
  // target.
  explicit TExtProbe(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TStringList>()) {}
  Integer MaxLength = 0;
  Int64 Big = 0;
  Double Ratio = 0;
  TAlign Align = alNone;
  TStrings* Items() const { return FItems.get(); }
  // Copies the lines, so the probe keeps its own list and the caller keeps V.
  void SetItems(TStrings* V) { FItems->Assign(V); }
  // The names given here are the ones that paths such as "Edit1.MaxLength" use. A member left out
  // of this list could not be reached by a path.
  static void Publish(TPublisher<TExtProbe>& P) {
    P.Property("MaxLength", &TExtProbe::MaxLength, &TExtProbe::MaxLength);
    P.Property("Big", &TExtProbe::Big, &TExtProbe::Big);
    P.Property("Ratio", &TExtProbe::Ratio, &TExtProbe::Ratio);
    P.Property("Align", &TExtProbe::Align, &TExtProbe::Align);
    P.Property("Items", &TExtProbe::Items, &TExtProbe::SetItems);
  }

private:
  std::unique_ptr<TStringList> FItems;
};

// One form with a TtrLang of two languages, a probe and a status bar. The components are owned by
// the form, because a path starts with the name of a component found there.
class ExtendedItems : public I18nTest {
protected:
  TtrLang* L = nullptr;
  TExtProbe* Edit = nullptr;
  TStatusBar* Bar = nullptr;
  void SetUp() override {
    I18nTest::SetUp();
    L = NewLang();
    L->SetNumOfLanguages(2);
    Edit = new TExtProbe(L->Owner());
    Edit->SetName("Edit1");
    Bar = new TStatusBar(L->Owner());
    Bar->SetName("StatusBar1");
    // Three panels make 0, 1 and 2 the valid indexes, so Panels[3] in the path table is the first
    // one beyond the end.
    for (int I = 0; I < 3; ++I) Bar->Panels()->Add();
  }
  TtrExtendedItem* Item(const char* Id, const char* Values) {
    TtrExtendedItem* X = L->ExtendedTranslations()->AddItem();
    X->SetIdentifier(Id);
    // Unlike a caption entry, Values has no identifier in front: the first field is already the
    // text of language 1.
    X->SetValues(Entry(Values));
    return X;
  }
};

TEST_F(ExtendedItems, ANumberPerLanguage) {
  Item("Edit1.MaxLength", "10|20|")->SetPropertyType(tkInteger);
  // A path that starts with the form's class name means the form itself, and IsRoot tells such an
  // item from one on a component.
  TtrExtendedItem* Root = Item("TTrSetupForm.Caption", "Setup|Настройка|");
  Item("StatusBar1.Panels[2].Width", "50|80|");
  Item("Edit1.Align", "alTop|alLeft|");
  L->SetActiveLanguage(2);
  EXPECT_EQ(Edit->MaxLength, 20);
  EXPECT_EQ(dynamic_cast<TForm*>(L->Owner())->Caption(), "Настройка");
  EXPECT_EQ(dynamic_cast<TStatusPanel*>(Bar->Panels()->Items(2))->Width(), 80);
  EXPECT_EQ(Edit->Align, alLeft);
  L->SetActiveLanguage(1);
  EXPECT_EQ(Edit->MaxLength, 10);
  EXPECT_EQ(Edit->Align, alTop);
  EXPECT_TRUE(Root->IsRoot());
  EXPECT_FALSE(L->ExtendedTranslations()->ItemAt(0)->IsRoot());

  // An empty text: the first language's with ttGetDefault, else nothing.
  Item("Edit1.Big", "7||");
  L->SetActiveLanguage(2);
  EXPECT_EQ(Edit->Big, 0);
  L->SetActiveLanguage(1);
  L->SetTranslateType(ttGetDefault);
  // Switching to language 1 has just written 7. Without this reset the check below would pass on
  // that leftover value even if the fallback did nothing.
  Edit->Big = 0;
  L->SetActiveLanguage(2);
  EXPECT_EQ(Edit->Big, 7);
}

TEST_F(ExtendedItems, PathsAndConversions) {
  // The rows run in order on the same objects, so some depend on the one before: "abc" expects the
  // 42 written by the first row, and "sideways" expects the alRight set just above it.
  struct TCase {
    const char* Id;
    const char* Set;       // written, then read back
    const char* Expected;  // "" when the path does not resolve
  };
  // With "," as the decimal separator, "2.25" passes only if the conversion ignores the locale.
  // The old separator comes back when the test ends.
  TRestore<char> Comma(FormatSettings.DecimalSeparator, ',');
  const TCase Cases[] = {
      {"Edit1.MaxLength", "42", "42"},
      {"Edit1.MaxLength", "abc", "42"},                // letters leave the number
      {"Edit1.Big", "6000000000", "6000000000"},       // 64 bits both ways
      {"Edit1.Big", "-9223372036854775808", "-9223372036854775808"},
      {"Edit1.Ratio", "2.25", "2.25"},                 // "." whatever the locale says
      {"Edit1.Align", "alRight", "alRight"},
      {"Edit1.Align", "sideways", "alRight"},
      {"Edit1.Items", "a,\"b c\",d", "a,\"b c\",d"},
      {"Edit1.Items", "x", "x"},                       // surplus lines go
      {"StatusBar1.Panels[1].Width", "33", "33"},
      {"StatusBar1.Panels[3].Width", "33", ""},        // beyond the count
      {"StatusBar1.Panels[-1].Width", "33", ""},
      {"StatusBar1.Panels[1x].Width", "33", ""},
      {"StatusBar1.Panels[1.Width", "33", ""},
      {"Edit1.MaxLength.X", "5", ""},                  // an integer holds no object
      {"Edit1.Name.X", "5", ""},
      {"Gone1.Width", "5", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    // A path that does not resolve must neither throw here nor write anything, and reading it back
    // gives "".
    L->SetPropertyText(C.Id, C.Set);
    EXPECT_EQ(L->GetPropertyText(C.Id), C.Expected);
  }
  // Still 42, so writing 5 through "Edit1.MaxLength.X" did not end up in MaxLength itself.
  EXPECT_EQ(Edit->MaxLength, 42);
  EXPECT_EQ(L->ResolvePropertyOwner("Edit1.MaxLength.X"), nullptr);
  // The owner is the object that holds the last property of the path, here the panel and not the
  // status bar.
  EXPECT_EQ(L->ResolvePropertyOwner("StatusBar1.Panels[2].Width"), Bar->Panels()->Items(2));
}

TEST_F(ExtendedItems, RenamesRemovalsAndStoredValues) {
  TtrExtendedItem* X = Item("Edit1.MaxLength", "10|20|");
  Item("Gone1.Width", "1|2|");
  // Storing reads the live properties into the text of the active language. MaxLength is still 0
  // and language 1 is active, so "10|20|" becomes "0|20|". An item whose component is not found is
  // removed.
  L->StoreExtendedValues();  // Gone1 is no component of the form
  ASSERT_EQ(L->ExtendedTranslations()->Count(), 1);
  EXPECT_EQ(X->Values(), Entry("0|20|"));
  Edit->MaxLength = 15;
  // Switching writes 20 over the 15 and does not store the 15 first: the first text is still 0 in
  // the last comparison of values.
  L->SetActiveLanguage(2);
  EXPECT_EQ(Edit->MaxLength, 20);
  Edit->MaxLength = 25;
  L->StoreExtendedValues();
  EXPECT_EQ(X->Values(), Entry("0|25|"));

  // Binding ties the item to the component object, and from then on the item follows a rename and
  // goes when the component is deleted.
  L->BindExtendedItems();
  EXPECT_EQ(X->RelatedComponent(), Edit);
  Edit->SetName("LengthEdit");
  EXPECT_EQ(X->Identifier(), "LengthEdit.MaxLength");
  EXPECT_EQ(L->ExtendedTranslations()->FindByIdentifier("lengthedit.maxlength"), X);
  // Deleting the component frees its item as well, so neither Edit nor X may be used after this
  // line.
  delete Edit;
  EXPECT_EQ(L->ExtendedTranslations()->Count(), 0);
}

TEST_F(ExtendedItems, StoredInTheForm) {
  Item("Edit1.MaxLength", "10|20|")->SetPropertyType(tkInteger);
  TMemoryStream Binary;
  WriteComponent(&Binary, L->Owner());
  TMemoryStream Text;
  // Writing left the stream at its end, so the conversion would find nothing to read without going
  // back to 0.
  Binary.SetPosition(0);
  ObjectBinaryToText(&Binary, &Text);
  // The stream's memory has no closing zero byte, so the length must be passed along.
  const std::string FormText(static_cast<const char*>(Text.Memory()), static_cast<size_t>(Text.Size()));
  // The texts are stored as binary data, which the text form shows in braces.
  EXPECT_NE(FormText.find("ValuesEx = {"), std::string::npos) << FormText;
  EXPECT_NE(FormText.find("PropertyType = tkInteger"), std::string::npos) << FormText;
  // The reader creates components from their class names, so the probe's class must be registered
  // before the form is read.
  RunOnce([] { RegisterClass(TExtProbe::StaticClass()); });
  TTrSetupForm* F = ReadForm(FormText);
  TtrLang* Again = LangOf(F);
  ASSERT_NE(Again, nullptr);
  ASSERT_EQ(Again->ExtendedTranslations()->Count(), 1);
  const TtrExtendedItem* X = Again->ExtendedTranslations()->ItemAt(0);
  EXPECT_EQ(X->Values(), Entry("10|20|"));
  EXPECT_EQ(X->PropertyType(), tkInteger);
  // The test never calls BindExtendedItems on the new form, so the binding is made while the form
  // is loaded.
  EXPECT_EQ(X->RelatedComponent(), F->FindComponent("Edit1"));
}
