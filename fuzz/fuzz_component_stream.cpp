// Reads arbitrary bytes as a binary component description into a root with
// components of every property kind, and converts them to the text form.
// Either may fail with an exception of the framework; nothing may crash.
#include "platform/classes/Classes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

SURVEY_ENUM(TFuzzStyle, fsOne, fsTwo, fsThree)
using TFuzzStyles = TSet<TFuzzStyle>;

// Published through a getter alone in TFuzzComponent, so the stream can fill the existing object's
// fields but has no setter through which to replace it.
class TFuzzPart : public TPersistent {
  SURVEY_CLASS(TFuzzPart, TPersistent)
public:
  Integer Width = 1;
  std::string Text;
  static void Publish(TPublisher<TFuzzPart>& P) {
    P.Property("Width", &TFuzzPart::Width, &TFuzzPart::Width).Default(1);
    P.Property("Text", &TFuzzPart::Text, &TFuzzPart::Text);
  }
};

// TFuzzItem holds a pointer to this class, whose constructor in turn names TFuzzItem, so one of
// the two must be declared ahead.
class TFuzzComponent;

class TFuzzItem : public TCollectionItem {
  SURVEY_CLASS(TFuzzItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  Double Value = 0;
  TFuzzComponent* Link = nullptr;  // a reference fixed up by name
  TFuzzComponent* GetLink() const { return Link; }
  void SetLink(TFuzzComponent* V) { Link = V; }
  static void Publish(TPublisher<TFuzzItem>& P) {
    P.Property("Value", &TFuzzItem::Value, &TFuzzItem::Value);
    P.Property("Link", &TFuzzItem::GetLink, &TFuzzItem::SetLink);
  }
};

class TFuzzComponent : public TComponent {
  SURVEY_CLASS(TFuzzComponent, TComponent)
public:
  // The collection is created with TFuzzItem as its item class; the cast in Notification relies on
  // that.
  explicit TFuzzComponent(TComponent* AOwner)
      : TComponent(AOwner), Items(std::make_unique<TOwnedCollection>(this, TFuzzItem::StaticClass())) {}
  // Goes through the setter so that a Buddy that outlives this object drops its free notification
  // for it.
  ~TFuzzComponent() override { SetBuddy(nullptr); }
  Integer Level = 0;
  TFuzzStyle Style = fsOne;
  TFuzzStyles Styles;
  std::string Caption;
  WideString Hint;
  Single Ratio = 0;
  Double Stamp = 0;
  Int64 Big = 0;
  char Sep = ',';
  bool Active = false;
  TFuzzPart Part;
  std::unique_ptr<TOwnedCollection> Items;
  TFuzzComponent* Buddy = nullptr;
  TNotifyEvent OnChange;
  std::vector<Byte> Data;
  std::vector<std::string> Names;

  TFuzzPart* GetPart() { return &Part; }
  TOwnedCollection* GetItems() { return Items.get(); }
  TFuzzComponent* GetBuddy() const { return Buddy; }
  // Keeps the free notification paired with the pointer: the old Buddy's is withdrawn before the
  // new one's is requested. Setting the same value again changes nothing, and null just detaches.
  void SetBuddy(TFuzzComponent* V) {
    if (Buddy == V) return;
    if (Buddy) Buddy->RemoveFreeNotification(this);
    Buddy = V;
    if (Buddy) Buddy->FreeNotification(this);
  }
  const TNotifyEvent& GetOnChange() const { return OnChange; }
  void SetOnChange(TNotifyEvent V) { OnChange = std::move(V); }
  // Does nothing when called; it is published as a method so that a stream can name it as the
  // value of OnChange.
  void Handler(TObject*) {}

  void GetChildren(TGetChildProc Proc, TComponent*) override {
    for (Integer I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
  TComponent* GetChildOwner() override { return this; }

  static void Publish(TPublisher<TFuzzComponent>& P) {
    P.Property("Level", &TFuzzComponent::Level, &TFuzzComponent::Level).Default(0);
    P.Property("Style", &TFuzzComponent::Style, &TFuzzComponent::Style).Default(fsOne);
    P.Property("Styles", &TFuzzComponent::Styles, &TFuzzComponent::Styles);
    P.Property("Caption", &TFuzzComponent::Caption, &TFuzzComponent::Caption);
    P.Property("Hint", &TFuzzComponent::Hint, &TFuzzComponent::Hint);
    P.Property("Ratio", &TFuzzComponent::Ratio, &TFuzzComponent::Ratio);
    // Stamp is a plain Double, but the explicit type information publishes it as a date and time,
    // unlike Ratio.
    P.Property("Stamp", &TFuzzComponent::Stamp, &TFuzzComponent::Stamp).Type(TypeInfoDateTime());
    P.Property("Big", &TFuzzComponent::Big, &TFuzzComponent::Big);
    P.Property("Sep", &TFuzzComponent::Sep, &TFuzzComponent::Sep);
    P.Property("Active", &TFuzzComponent::Active, &TFuzzComponent::Active);
    P.Property("Part", &TFuzzComponent::GetPart);
    P.Property("Items", &TFuzzComponent::GetItems);
    P.Property("Buddy", &TFuzzComponent::GetBuddy, &TFuzzComponent::SetBuddy);
    P.Property("OnChange", &TFuzzComponent::GetOnChange, &TFuzzComponent::SetOnChange);
    P.Method("Handler", &TFuzzComponent::Handler);
  }

protected:
  // Clears pointers to a component that is going away: Buddy, and the Link of each item. SetLink
  // asks for no free notification itself, so a Link is cleared only if this call arrives by
  // another route, such as ownership or Buddy.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
      if (AComponent == Buddy) Buddy = nullptr;
      for (Integer I = 0; I < Items->Count(); ++I) {
        auto* Item = static_cast<TFuzzItem*>(Items->Items(I));
        if (Item->Link == AComponent) Item->Link = nullptr;
      }
    }
  }
  // Both entries have a null writer and a false has-data flag: they are read from a stream but not
  // written.
  void DefineProperties(TFiler* Filer) override {
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream* S) {
          // The block's own size sets the length, so a later "Data" entry replaces an earlier one;
          // an empty block leaves nothing to read.
          Data.resize(static_cast<size_t>(S->Size()));
          if (!Data.empty()) S->ReadBuffer(Data.data(), static_cast<Int64>(Data.size()));
        },
        nullptr, false);
    Filer->DefineProperty(
        "Names",
        [this](TReader* R) {
          // Names are appended without clearing: two entries of two strings each leave four. The
          // list's begin and end must enclose the loop to keep the reader in step.
          R->ReadListBegin();
          while (!R->EndOfList()) Names.push_back(R->ReadString());
          R->ReadListEnd();
        },
        nullptr, false);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static bool Registered = [] {
    // Lets a stream create nested TFuzzComponent children by class name.
    RegisterClasses({TFuzzComponent::StaticClass()});
    return true;
  }();
  (void)Registered;
  std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  {
    TStringStream In(Bytes);
    // Declared outside the try, so after a failed read the half-filled root is still destroyed,
    // which exercises the cleanup too.
    TFuzzComponent Root(nullptr);
    try {
      ReadComponent(&In, &Root);
    } catch (const Exception&) {
    }
  }
  {
    // A fresh stream starts at the first byte, wherever the component read stopped.
    TStringStream In(Bytes);
    TStringStream Out;
    try {
      ObjectBinaryToText(&In, &Out);
    } catch (const Exception&) {
    }
  }
  return 0;
}
