/*
 * Supplies the copying, streaming, notification and registration behaviour behind the test
 * classes. The Publish functions pair property names with accessors and defaults, while the
 * gauge's DefineProperties adds a byte block and a list of names that are not properties. The
 * gauge's Pen setter copies values through the pen's Assign and keeps the pen it owns. A buddy is
 * a bare pointer instead, kept valid through free notifications.
 */
#include "TestClasses.h"

// The static gives each call the same address, so the colour properties and the identifier
// registration refer to one type record.
const TTypeInfo* TypeInfoTestColor() {
  static const TTypeInfo Info = MakeIntegerTypeInfo("TTestColor");
  return &Info;
}

void TTestPen::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TTestPen*>(Source)) {
    FWidth = P->FWidth;
    FColor = P->FColor;
    FVisible = P->FVisible;
    return;
  }
  // A null source, or one of another type, fails the cast and is left to the base class.
  TPersistent::Assign(Source);
}

void TTestPen::Publish(TPublisher<TTestPen>& P) {
  // These defaults repeat the fields' initial values, so a new pen already holds them.
  P.Property("Width", &TTestPen::Width, &TTestPen::SetWidth).Default(1);
  P.Property("Color", &TTestPen::Color, &TTestPen::SetColor).Default(0).Type(TypeInfoTestColor());
  P.Property("Visible", &TTestPen::Visible, &TTestPen::SetVisible).Default(true);
}

void TAxisItem::Assign(TPersistent* Source) {
  if (auto* A = dynamic_cast<TAxisItem*>(Source)) {
    Title = A->Title;
    Minimum = A->Minimum;
    Maximum = A->Maximum;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TAxisItem::Publish(TPublisher<TAxisItem>& P) {
  P.Property("Title", &TAxisItem::Title, &TAxisItem::Title);
  P.Property("Minimum", &TAxisItem::Minimum, &TAxisItem::Minimum);
  P.Property("Maximum", &TAxisItem::Maximum, &TAxisItem::Maximum);
}

TGauge::TGauge(TComponent* AOwner)
    : TComponent(AOwner), FAxes(std::make_unique<TOwnedCollection>(this, TAxisItem::StaticClass())) {}

// Going through the setter withdraws the free notification from a buddy that is still there.
TGauge::~TGauge() { SetBuddy(nullptr); }

void TGauge::SetBuddy(TGauge* Value) {
  if (FBuddy == Value) return;
  // The old buddy must be told before the pointer is overwritten. The early return above keeps the
  // same buddy from being asked twice.
  if (FBuddy) FBuddy->RemoveFreeNotification(this);
  FBuddy = Value;
  if (FBuddy) FBuddy->FreeNotification(this);
}

void TGauge::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The buddy is going away, so the pointer is dropped without calling back into it.
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TGauge::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

void TGauge::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* S) {
        Data.resize(static_cast<size_t>(S->Size()));
        if (!Data.empty()) S->ReadBuffer(Data.data(), static_cast<Int64>(Data.size()));
      },
      [this](TStream* S) { S->WriteBuffer(Data.data(), static_cast<Int64>(Data.size())); }, !Data.empty());
  Filer->DefineProperty(
      "Names",
      [this](TReader* R) {
        // Names are appended below, so without this a second read would add to the first.
        Names.clear();
        R->ReadListBegin();
        while (!R->EndOfList()) Names.push_back(R->ReadString());
        R->ReadListEnd();
      },
      [this](TWriter* W) {
        W->WriteListBegin();
        for (const auto& N : Names) W->WriteString(N);
        W->WriteListEnd();
      },
      !Names.empty());
}

void TGauge::Publish(TPublisher<TGauge>& P) {
  P.Property("Level", &TGauge::Level, &TGauge::SetLevel).Default(0);
  P.Property("Style", &TGauge::Style, &TGauge::SetStyle).Default(gsFlat);
  P.Property("Options", &TGauge::Options, &TGauge::SetOptions).Default(TGaugeOptions{goLabels});
  P.Property("Caption", &TGauge::Caption, &TGauge::SetCaption);
  P.Property("Hint", &TGauge::Hint, &TGauge::SetHint);
  P.Property("Scale", &TGauge::Scale, &TGauge::Scale);
  P.Property("Ratio", &TGauge::Ratio, &TGauge::Ratio);
  P.Property("Big", &TGauge::Big, &TGauge::Big).Default(0);
  P.Property("Separator", &TGauge::Separator, &TGauge::Separator).Default(',');
  P.Property("Active", &TGauge::Active, &TGauge::Active);  // no default: always stored
  P.Property("Stamp", &TGauge::Stamp, &TGauge::Stamp).Type(TypeInfoDateTime());
  P.Property("Color", &TGauge::Color, &TGauge::Color).Default(0).Type(TypeInfoTestColor());
  P.Property("Pen", &TGauge::Pen, &TGauge::SetPen);
  P.Property("Axes", &TGauge::Axes, &TGauge::SetAxes);
  P.Property("Buddy", &TGauge::Buddy, &TGauge::SetBuddy);
  P.Property("OnChange", &TGauge::OnChange, &TGauge::SetOnChange);
}

void TTestRoot::GetChildren(TGetChildProc Proc, TComponent*) {
  for (Integer I = 0; I < ComponentCount(); ++I) Proc(Components(I));
}

void TTestRoot::Publish(TPublisher<TTestRoot>& P) {
  P.Field("Gauge1", &TTestRoot::Gauge1);
  P.Field("Gauge2", &TTestRoot::Gauge2);
  P.Method("GaugeChange", &TTestRoot::GaugeChange);
  P.Method("OtherChange", &TTestRoot::OtherChange);
}

void TTestRoot2::Publish(TPublisher<TTestRoot2>& P) { P.Field("Gauge3", &TTestRoot2::Gauge3); }

void RegisterTestClasses() {
  // The lambdas capture nothing and can run after this function has returned, so the table must be
  // static. The 2 passed along is its entry count and must grow with it.
  static const TIdentMapEntry Colors[] = {{clTestRed, "clTestRed"}, {clTestBlue, "clTestBlue"}};
  RegisterIntegerConsts(
      TypeInfoTestColor(), [](const std::string& S, Integer& V) { return IdentToInt(S, V, Colors, 2); },
      [](Integer V, std::string& S) { return IntToIdent(V, S, Colors, 2); });
  RegisterClasses({TGauge::StaticClass(), TTestRoot::StaticClass(), TTestRoot2::StaticClass()});
}

std::string StreamBytes(TStream* S) {
  // The position is put back at the end, so a caller can look in the middle of reading or writing.
  Int64 Old = S->Position();
  S->SetPosition(0);
  std::string Result(static_cast<size_t>(S->Size()), '\0');
  if (!Result.empty()) S->ReadBuffer(Result.data(), static_cast<Int64>(Result.size()));
  S->SetPosition(Old);
  return Result;
}
