/*
 * Implements the ownership tree of components and the news that travels through it. An owner lists
 * its components, checks their names, and tells the others when one enters or leaves; components
 * with different owners, or none, hear of each other's end through paired free-notification lists.
 * Published fields of the owner that match a component's name are bound and cleared along with the
 * name and the ownership. Those steps look up the field by the current owner and name, so they
 * must run while both are still in place.
 */
#include "platform/classes/Component.h"

#include "platform/classes/Filer.h"

#include <algorithm>

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  auto Alpha = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
  if (!Alpha(Ident[0])) return false;
  for (char C : Ident)
    if (!Alpha(C) && !(C >= '0' && C <= '9')) return false;
  return true;
}

TComponent* CreateComponent(TClass AClass, TComponent* AOwner) {
  // This check is what makes the static_cast below valid.
  if (!AClass || !AClass->InheritsFrom(TComponent::StaticClass()))
    throw EInvalidOperation((AClass ? AClass->ClassName() : std::string("nil")) + " is not a component class");
  return static_cast<TComponent*>(AClass->CreateOwned(AOwner));
}

void TComponent::Publish(TPublisher<TComponent>& P) {
  // The name travels in the component's header, not as a property.
  P.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  P.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

void TComponent::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // Both halves are 16-bit: a stored value outside -32768..32767 keeps only
  // its low bits, as the packed form always did.
  auto Pack = [](Integer Lo, Integer Hi) {
    // Left -5 is 0xFFFB in 16 bits and Top 20 is 0x0014, which pack to 0x0014FFFB. Left and Top
    // read back through SmallInt, so 0xFFFB becomes -5 again rather than 65531.
    return static_cast<Integer>((static_cast<Cardinal>(Lo) & 0xFFFFu) | ((static_cast<Cardinal>(Hi) & 0xFFFFu) << 16));
  };
  auto Left = [this] { return static_cast<Integer>(static_cast<SmallInt>(FDesignInfo & 0xFFFF)); };
  auto Top = [this] { return static_cast<Integer>(static_cast<SmallInt>((static_cast<Cardinal>(FDesignInfo) >> 16) & 0xFFFF)); };
  bool HasData = FDesignInfoSet;
  // Against an ancestor the whole packed value is compared, so a difference in Top alone writes
  // Left as well.
  if (auto* A = dynamic_cast<TComponent*>(Filer->Ancestor())) HasData = HasData && A->FDesignInfo != FDesignInfo;
  // Each reader replaces its own half and keeps the other, so the two values can arrive in either
  // order.
  Filer->DefineProperty(
      "Left", [this, Pack, Top](TReader* R) { SetDesignInfo(Pack(R->ReadInteger(), Top())); },
      [Left](TWriter* W) { W->WriteInteger(Left()); }, HasData);
  Filer->DefineProperty(
      "Top", [this, Pack, Left](TReader* R) { SetDesignInfo(Pack(Left(), R->ReadInteger())); },
      [Top](TWriter* W) { W->WriteInteger(Top()); }, HasData);
}

TComponent::TComponent(TComponent* AOwner) {
  // The owner's Notification runs now, before any derived constructor body, so handlers of
  // opInsert must not count on more than a TComponent.
  if (AOwner) AOwner->InsertComponent(this);
}

// The whole tree is marked first, so handlers can see csDestroying. Free-notification partners are
// told next, then the owned components go, and the owner is left last. Derived parts are already
// gone by then, so a listener should only compare the pointer with those it holds.
TComponent::~TComponent() {
  Destroying();
  // Someone's Notification may free another notifier: take them one at a time.
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The partner's entry for this component goes first, so no list still points here once the
    // partner is told.
    auto& Back = Other->FFreeNotifies;
    Back.erase(std::remove(Back.begin(), Back.end(), this), Back.end());
    Other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(Integer Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& L = FOwner->FComponents;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<Integer>(It - L.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
  if (!FOwner) return;
  Integer Current = ComponentIndex();
  // Passing this test also means the list is not empty, so the upper bound of the clamp below is
  // at least 0.
  if (Current < 0) return;
  Integer Count = FOwner->ComponentCount();
  // Out-of-range values move to the nearest end, as a designer's "send to back" does.
  Value = std::clamp(Value, 0, Count - 1);
  if (Value == Current) return;
  auto& L = FOwner->FComponents;
  L.erase(L.begin() + Current);
  L.insert(L.begin() + Value, this);
}

void TComponent::SetName(const std::string& NewName) {
  // The comparison is case-sensitive, so a change from button1 to Button1 still goes through.
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  // The field is found by FName: the old one must be cleared before the name changes and the new
  // one bound after, or the old field would keep pointing here.
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
  // A null AComponent means there is no owner and so no siblings to clash with. A change of case
  // only is let through, as it is the same name to FindComponent.
  if (AComponent && !NewName.empty() && !SameIdent(CurName, NewName)) {
    TComponent* Existing = FindComponent(NewName);
    if (Existing && Existing != AComponent)
      throw EComponentError("A component named " + NewName + " already exists");
  }
}

// An empty name finds nothing, so any number of unnamed components can share an owner.
TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameIdent(C->FName, AName)) return C;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent) return;
  ValidateInsert(AComponent);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  ValidateRename(AComponent, std::string(), AComponent->FName);
  Insert(AComponent);
  // Needs FOwner, so it comes after Insert.
  AComponent->SetReference(true);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

// Handlers run while the component is still listed and owned, so it receives the news too. It is
// not freed here; whoever removes it must see to that.
void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
  AComponent->FOwner = nullptr;
}

void TComponent::SetReference(bool Enable) {
  if (!FOwner || FName.empty()) return;
  const TFieldInfo* Field = FOwner->ClassType()->FindField(FName);
  if (!Field) return;
  if (Enable) {
    // A field of another class keeps its value: the name merely matches.
    TClass FieldClass = Field->FieldClass ? Field->FieldClass() : nullptr;
    if (FieldClass && !InheritsFrom(FieldClass)) return;
    Field->Set(FOwner, this);
  } else if (Field->Get(FOwner) == this) {
    Field->Set(FOwner, nullptr);
  }
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // The last entry is fetched afresh each round because a notification may have changed the
    // list.
    TComponent* Instance = FComponents.back();
    // Components others hear about leave with notification; the rest quietly.
    if (Instance->FComponentState.Contains(csFreeNotification)) {
      RemoveComponent(Instance);
    } else {
      Instance->SetReference(false);
      Remove(Instance);
    }
    // FOwner is null by now, so the destructor does not call back into this owner's
    // RemoveComponent.
    delete Instance;
  }
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* C : FComponents) C->Destroying();
}

// The link is mutual: A adds B and calls B, B adds A and calls A, and A finds B already listed,
// which ends the recursion. For siblings only the flag is set, which makes DestroyComponents
// announce this one through the owner.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Components of the same owner already hear of each other through it.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState.Include(csFreeNotification);
}

// Erasing before the call across ends the recursion: the partner erases its entry and calls back,
// and this side then finds nothing.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  auto It = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (It == FFreeNotifies.end()) return;
  FFreeNotifies.erase(It);
  AComponent->RemoveFreeNotification(this);
}

// Overrides must call this version, or the owned components hear nothing. The copy keeps the walk
// valid while handlers change FComponents, and the search skips those that have left without
// touching their memory.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // A handler may free owned components: walk by index from a copy.
  std::vector<TComponent*> Owned = FComponents;
  for (TComponent* C : Owned)
    if (std::find(FComponents.begin(), FComponents.end(), C) != FComponents.end())
      C->Notification(AComponent, Operation);
}

// An override must call this, or csLoading stays set.
void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::GetChildren(TGetChildProc, TComponent*) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

// Empty for an unnamed component, in which case a collection it owns falls back to its class name
// in TCollection::GetNamePath.
std::string TComponent::GetNamePath() const { return FName; }

// With SetChildren the flag reaches every level below, as the nested calls use its default of
// true.
void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value) FComponentState.Include(csDesigning);
  else FComponentState.Exclude(csDesigning);
  if (SetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value);
}

void TComponent::SetAncestor(bool Value) {
  if (Value) FComponentState.Include(csAncestor);
  else FComponentState.Exclude(csAncestor);
  for (TComponent* C : FComponents) C->SetAncestor(Value);
}

// Unlike SetAncestor, this marks the one component and leaves those it owns alone.
void TComponent::SetInline(bool Value) {
  if (Value) FComponentState.Include(csInline);
  else FComponentState.Exclude(csInline);
}

void TComponent::SetSubComponent(bool Value) {
  if (Value) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }
