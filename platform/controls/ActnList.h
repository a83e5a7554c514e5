#pragma once
// Actions: commands with a caption, check state, enabled state, hint, image
// and short cut that several clients (buttons, menu items) share through
// action links; action lists that own them and route their execution.
#include "platform/classes/Component.h"
#include "platform/controls/Controls.h"

#include <memory>
#include <string>
#include <vector>

class TBasicAction;
class TCustomActionList;
class TCustomImageList;

using TShortCut = Word;

// The link between an action and one client: the action tells the link of
// every change; the link passes what the client takes over.
class TBasicActionLink : public TObject {
  SURVEY_CLASS(TBasicActionLink, TObject)
public:
  explicit TBasicActionLink(TObject* AClient);
  ~TBasicActionLink() override;

  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* Value);
  TObject* Client() const { return FClient; }
  // Runs the action for the client's component; false when it did not run.
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
  friend class TBasicAction;
  // The action changed: the client takes over its values.
  virtual void ActionChanged();

  TObject* FClient;
  TBasicAction* FAction = nullptr;

private:
  TNotifyEvent FOnChange;
};

class TBasicAction : public TComponent {
  SURVEY_CLASS(TBasicAction, TComponent)
public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  // OnExecute (through the list's and the application's look first);
  // false when nobody handled it.
  virtual bool Execute();
  // OnUpdate; false when nobody handled it.
  virtual bool Update();
  virtual bool HandlesTarget(TObject* Target) { (void)Target; return false; }
  virtual void ExecuteTarget(TObject* Target) { (void)Target; }
  virtual void UpdateTarget(TObject* Target) { (void)Target; }
  // The component that started the current execution (a button, an item).
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value) { FActionComponent = Value; }

  void RegisterChanges(TBasicActionLink* Link);
  void UnRegisterChanges(TBasicActionLink* Link);
  Integer ClientCount() const { return static_cast<Integer>(FClients.size()); }

  const TNotifyEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(TNotifyEvent Value);
  const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }

protected:
  // Tells every link; nothing fires while loading.
  virtual void Change();
  void Notification(TComponent* AComponent, TOperation Operation) override;

  std::vector<TBasicActionLink*> FClients;

private:
  TComponent* FActionComponent = nullptr;
  TNotifyEvent FOnExecute, FOnUpdate;
};

// An action that belongs to an action list.
class TContainedAction : public TBasicAction {
  SURVEY_CLASS(TContainedAction, TBasicAction)
public:
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;

  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  const std::string& Category() const { return FCategory; }
  void SetCategory(const std::string& Value);
  // The position in the list (-1 outside one).
  Integer Index() const;
  void SetIndex(Integer Value);

  bool Execute() override;
  bool Update() override;
  // While read from a form the action's parent (its list) is still to come.
  bool HasParent() const override { return FActionList != nullptr || FComponentState.Contains(csLoading); }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  static void Publish(TPublisher<TContainedAction>& P);

private:
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
  std::string FCategory;
};

class TCustomAction : public TContainedAction {
  SURVEY_CLASS(TCustomAction, TContainedAction)
public:
  explicit TCustomAction(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return FChecked; }
  // Checking one action of a group (GroupIndex > 0) unchecks the others of
  // its list.
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  // Without OnExecute the action is disabled (when it has no target either).
  bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }

  // AutoCheck toggles Checked before the handler runs.
  bool Execute() override;
  bool Update() override;

private:
  std::string FCaption, FHint;
  bool FChecked = false, FEnabled = true, FVisible = true, FAutoCheck = false;
  bool FDisableIfNoHandler = true;
  Integer FHelpContext = 0, FImageIndex = -1, FGroupIndex = 0;
  TShortCut FShortCut = 0;
};

class TAction : public TCustomAction {
  SURVEY_CLASS(TAction, TCustomAction)
public:
  explicit TAction(TComponent* AOwner);
  static void Publish(TPublisher<TAction>& P);
};

using TActionEvent = TEvent<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
  SURVEY_CLASS(TCustomActionList, TComponent)
public:
  explicit TCustomActionList(TComponent* AOwner);
  ~TCustomActionList() override;

  Integer ActionCount() const { return static_cast<Integer>(FActions.size()); }
  // 0-based; EListError outside.
  TContainedAction* Actions(Integer Index) const;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // OnExecute of the list; true when the list handled it.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // Runs OnUpdate of every action (the application does it when idle).
  void UpdateActions();
  // The action whose short cut is Key (visible and enabled ones only runs).
  bool IsShortCut(TShortCut Key);

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

  const TActionEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(TActionEvent Value) { FOnExecute = std::move(Value); }
  const TActionEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(TActionEvent Value) { FOnUpdate = std::move(Value); }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
  friend class TContainedAction;
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);
  void SetChildOrder(TComponent* Component, Integer Order) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Change();

  std::vector<TContainedAction*> FActions;

private:
  TCustomImageList* FImages = nullptr;
  TActionEvent FOnExecute, FOnUpdate;
  TNotifyEvent FOnChange;
};

class TActionList : public TCustomActionList {
  SURVEY_CLASS(TActionList, TCustomActionList)
public:
  explicit TActionList(TComponent* AOwner);
  static void Publish(TPublisher<TActionList>& P);
};

// A link that knows which of the client's values follow the action. A value
// counts as linked while the client's value still equals the action's, so
// that a client changed by hand keeps its own value.
class TActionLink : public TBasicActionLink {
  SURVEY_CLASS(TActionLink, TBasicActionLink)
public:
  explicit TActionLink(TObject* AClient) : TBasicActionLink(AClient) {}

  virtual bool IsCaptionLinked() { return Linked(); }
  virtual bool IsCheckedLinked() { return Linked(); }
  virtual bool IsEnabledLinked() { return Linked(); }
  virtual bool IsHelpContextLinked() { return Linked(); }
  virtual bool IsHintLinked() { return Linked(); }
  virtual bool IsImageIndexLinked() { return Linked(); }
  virtual bool IsShortCutLinked() { return Linked(); }
  virtual bool IsVisibleLinked() { return Linked(); }
  virtual bool IsOnExecuteLinked() { return Linked(); }

  virtual void SetCaption(const std::string&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetHelpContext(Integer) {}
  virtual void SetHint(const std::string&) {}
  virtual void SetImageIndex(Integer) {}
  virtual void SetShortCut(TShortCut) {}
  virtual void SetVisible(bool) {}
  virtual void SetOnExecute(const TNotifyEvent&) {}

protected:
  bool Linked() const;
  TCustomAction* CustomAction() const;
};

// The link of a control (made by TControl::SetAction through its
// CreateActionLink): caption, enabled state, help context, hint, visibility
// and the click follow the action.
class TControlActionLink : public TActionLink {
  SURVEY_CLASS(TControlActionLink, TActionLink)
public:
  explicit TControlActionLink(TControl* AClient) : TActionLink(AClient), FControl(AClient) {}
  TControl* Control() const { return FControl; }

  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(const std::string& Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(Integer Value) override;
  void SetHint(const std::string& Value) override;
  void SetVisible(bool Value) override;

protected:
  void ActionChanged() override;

private:
  TControl* FControl;
};

// The control takes over its action's values again (SetAction links the
// control itself).
void LinkControlAction(TControl* Control);
// The control's current link, or null.
TControlActionLink* ControlActionLink(TControl* Control);
// Drops the control's action (SetAction(nullptr)).
void UnlinkControlAction(TControl* Control);
