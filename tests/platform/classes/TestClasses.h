#pragma once
// Small classes that use every published property kind, shared by the
// object-model and streaming tests.
#include "platform/classes/Classes.h"

#include <vector>

SURVEY_ENUM(TGaugeStyle, gsFlat, gsRaised, gsSunken)
SURVEY_ENUM(TGaugeOption, goLabels, goTicks, goGrid)
using TGaugeOptions = TSet<TGaugeOption>;

// An integer type with identifiers for some values, as colours have.
const TTypeInfo* TypeInfoTestColor();
inline constexpr Integer clTestRed = 0x0000FF;
inline constexpr Integer clTestBlue = 0xFF0000;

// A nested persistent object (as a pen or font is).
class TTestPen : public TPersistent {
  SURVEY_CLASS(TTestPen, TPersistent)
public:
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  Integer Color() const { return FColor; }
  void SetColor(Integer Value) { FColor = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TTestPen>& P);

private:
  Integer FWidth = 1;
  Integer FColor = 0;
  bool FVisible = true;
};

class TAxisItem : public TCollectionItem {
  SURVEY_CLASS(TAxisItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  std::string Title;
  Double Minimum = 0;
  Double Maximum = 0;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TAxisItem>& P);
};

class TGauge : public TComponent {
  SURVEY_CLASS(TGauge, TComponent)
public:
  explicit TGauge(TComponent* AOwner);
  ~TGauge() override;

  Integer Level() const { return FLevel; }
  void SetLevel(Integer Value) { FLevel = Value; }
  TGaugeStyle Style() const { return FStyle; }
  void SetStyle(TGaugeStyle Value) { FStyle = Value; }
  TGaugeOptions Options() const { return FOptions; }
  void SetOptions(TGaugeOptions Value) { FOptions = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  const WideString& Hint() const { return FHint; }
  void SetHint(const WideString& Value) { FHint = Value; }
  TTestPen* Pen() const { return FPen.get(); }
  void SetPen(TTestPen* Value) { FPen->Assign(Value); }
  TOwnedCollection* Axes() const { return FAxes.get(); }
  void SetAxes(TOwnedCollection* Value) { FAxes->Assign(Value); }
  TGauge* Buddy() const { return FBuddy; }
  void SetBuddy(TGauge* Value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  void Change() { FOnChange(this); }

  // Plain published fields of the other kinds.
  Double Scale = 0;
  Single Ratio = 0;
  Int64 Big = 0;
  char Separator = ',';
  bool Active = false;
  Double Stamp = 0;   // a TDateTime
  Integer Color = 0;  // a TTestColor
  // Stored beside the properties: raw bytes and a list of names.
  std::vector<Byte> Data;
  std::vector<std::string> Names;
  Integer LoadedCount = 0;

  static void Publish(TPublisher<TGauge>& P);

protected:
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  Integer FLevel = 0;
  TGaugeStyle FStyle = gsFlat;
  TGaugeOptions FOptions = {goLabels};
  std::string FCaption;
  WideString FHint;
  std::unique_ptr<TTestPen> FPen = std::make_unique<TTestPen>();
  std::unique_ptr<TOwnedCollection> FAxes;
  TGauge* FBuddy = nullptr;
  TNotifyEvent FOnChange;
};

// A root (form-like) that writes its owned components as children and
// publishes fields and handlers for them.
class TTestRoot : public TComponent {
  SURVEY_CLASS(TTestRoot, TComponent)
public:
  explicit TTestRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

  TGauge* Gauge1 = nullptr;
  TGauge* Gauge2 = nullptr;
  Integer Changes = 0;
  TObject* LastSender = nullptr;
  void GaugeChange(TObject* Sender) {
    ++Changes;
    LastSender = Sender;
  }
  void OtherChange(TObject*) {}

  static void Publish(TPublisher<TTestRoot>& P);
};

// A descendant form with a description of its own.
class TTestRoot2 : public TTestRoot {
  SURVEY_CLASS(TTestRoot2, TTestRoot)
public:
  using TTestRoot::TTestRoot;
  TGauge* Gauge3 = nullptr;
  static void Publish(TPublisher<TTestRoot2>& P);
};

// Registers the classes above (again harmlessly).
void RegisterTestClasses();
// Registers the embedded test resources (generated).
void RegisterClassesTestResources();

// Whole stream contents as a string of bytes.
std::string StreamBytes(TStream* S);
