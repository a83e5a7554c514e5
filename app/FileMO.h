#pragma once
// The recent-files list: a most-recent-first list of file names kept in the
// ini file beside the executable (section "FileOpen", keys "1".."Numbers")
// and shown as menu items under a parent menu item.
#include "platform/classes/Component.h"

#include <memory>
#include <string>
#include <vector>

class TIniFile;
class TMenuItem;

class TFileMenuOpens : public TComponent {
  SURVEY_CLASS(TFileMenuOpens, TComponent)
public:
  explicit TFileMenuOpens(TComponent* AOwner);
  ~TFileMenuOpens() override;

  // How many files the list keeps (4 at start). Growing writes empty keys,
  // shrinking deletes the keys beyond; then the menu is rebuilt.
  // ERangeError below 0.
  Integer Numbers() const { return FNumbers; }
  void SetNumbers(Integer Value);
  // Kept as a property only; a new path writes the missing keys empty.
  const std::string& RegPath() const { return FRegPath; }
  void SetRegPath(const std::string& Value);
  // Runs when one of the list's menu items is clicked (the item is Sender).
  const TNotifyEvent& OnAction() const { return FOnAction; }
  void SetOnAction(TNotifyEvent Value);
  // The position under Menus of the list's first item.
  Integer MenuIndex() const { return FMenuIndex; }
  void SetMenuIndex(Integer Value);
  TMenuItem* Menus() const { return FMenus; }
  void SetMenus(TMenuItem* Value);

  // Puts FileName at the top, the others one down (the oldest drops out);
  // a name already listed (exact comparison) leaves the list as it is.
  void AddFile(const std::string& FileName);
  // Frees the items made before and makes one per listed file, in key order.
  void RebuildMenu();

  // The file of key K (1-based); "" for a free or unknown key.
  std::string FileAt(Integer K) const;
  // The file a menu item of the list stands for, from the item's key (its
  // caption has every "&" doubled); "" for another object.
  std::string FileOfItem(TObject* Item) const;
  // The items shown now, in menu order.
  const std::vector<TMenuItem*>& CreatedItems() const { return FCreated; }

  // The ini file: the executable's name with ".in" unless set. Setting it
  // reads the list from that file.
  const std::string& IniFileName() const { return FIniName; }
  void SetIniFileName(const std::string& Value);
  // Why the list could not be stored, once per run: "" when it could, or
  // when this was already answered. The list works on in memory.
  std::string TakeStorageError();

  static void Publish(TPublisher<TFileMenuOpens>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  bool Designing() const;
  void ReadList();
  void Store(Integer K, const std::string& Value);
  void Erase(Integer K);
  void StorageFailed(const std::string& Message);
  void FreeCreated();

  Integer FNumbers = 4;
  std::string FRegPath;
  TNotifyEvent FOnAction;
  Integer FMenuIndex = 0;
  TMenuItem* FMenus = nullptr;
  std::string FIniName;
  std::unique_ptr<TIniFile> FIni;
  std::vector<std::string> FEntries;  // key k at index k - 1
  std::vector<TMenuItem*> FCreated;
  std::string FStorageError;
  bool FStorageReported = false;
};

void RegisterFileMOClasses();
