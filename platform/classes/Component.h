#pragma once
// TComponent: an object with an owner that frees it, a name unique among
// its owner's components, notification when other components come and go,
// and the loading state the component streaming drives.
#include "platform/classes/Object.h"

#include <functional>
#include <string>
#include <vector>

class TReader;
class TWriter;

enum TOperation { opInsert, opRemove };

SURVEY_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning,
            csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateItem>;

SURVEY_ENUM(TComponentStyleItem, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
using TComponentStyle = TSet<TComponentStyleItem>;

using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  SURVEY_CLASS(TComponent, TPersistent)
public:
  // With an owner, the owner frees this component.
  explicit TComponent(TComponent* AOwner);
  // Tells everyone who asked (FreeNotification) and the owner's components,
  // frees the owned components and leaves the owner.
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  // 0-based; raises EListError outside 0..ComponentCount-1.
  TComponent* Components(Integer Index) const;
  Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // The position among the owner's components (-1 without owner).
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer Value);

  const std::string& Name() const { return FName; }
  // A valid identifier or empty; unique (case-insensitive) among the owner's
  // components. Raises EComponentError otherwise.
  virtual void SetName(const std::string& NewName);
  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt Value) { FTag = Value; }
  // Where a form file placed a non-visual component on its form (stored as
  // "Left" and "Top" beside its properties): Left in the low 16 bits, Top
  // in the high 16 bits. Kept and written back only once set.
  Integer DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(Integer Value) {
    FDesignInfo = Value;
    FDesignInfoSet = true;
  }
  bool DesignInfoSet() const { return FDesignInfoSet; }

  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }

  // The owned component of that name (case-insensitive), nullptr when none.
  TComponent* FindComponent(const std::string& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component.
  void DestroyComponents();
  // Marks this component and its owned ones as being destroyed.
  void Destroying();

  // AComponent's Notification(this, opRemove) runs when this one is freed,
  // and this one's when AComponent is freed.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The components written as this one's children, in order.
  virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
  // True when the component has a parent that writes it as a child (a control
  // on a panel); such components are not children of their owner.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value);

  std::string GetNamePath() const override;
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetAncestor(bool Value);
  void SetInline(bool Value);
  void SetSubComponent(bool Value);

  // Reading and writing this component's own description.
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);

  static void Publish(TPublisher<TComponent>& P);

protected:
  friend class TReader;
  friend class TWriter;
  // Told when AComponent enters or leaves the owner or is freed; the default
  // forgets a free notification and passes the news to the owned components.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once after the component and all its siblings were read.
  virtual void Loaded();
  virtual void Loading() { FComponentState.Include(csLoading); }
  virtual void ReadingStarted() { FComponentState.Include(csReading); }
  virtual void ReadingDone() { FComponentState.Exclude(csReading); }
  virtual void Updating() { FComponentState.Include(csUpdating); }
  virtual void Updated() { FComponentState.Exclude(csUpdating); }
  // Raises EComponentError when NewName would duplicate a sibling's name.
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                              const std::string& NewName);
  virtual void ValidateInsert(TComponent*) {}
  // "Left" and "Top" of the design position (a control publishes its own).
  void DefineProperties(TFiler* Filer) override;
  virtual void SetChildOrder(TComponent* Child, Integer Order);
  // Owner and parent of the children read from a stream.
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  TPersistent* GetOwner() const override { return FOwner; }
  void ChangeName(const std::string& NewName) { FName = NewName; }

  TComponentState FComponentState;
  TComponentStyle FComponentStyle = {csInheritable};

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  // Binds or clears the owner's published field of this component's name.
  void SetReference(bool Enable);

  TComponent* FOwner = nullptr;
  std::string FName;
  NativeInt FTag = 0;
  Integer FDesignInfo = 0;
  bool FDesignInfoSet = false;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// Identifier test: a letter or '_' followed by letters, digits and '_'.
bool IsValidIdent(const std::string& Ident);

// Creates a component of class AClass with an owner; raises EInvalidOperation
// when AClass is not a component class with a public constructor.
TComponent* CreateComponent(TClass AClass, TComponent* AOwner);
