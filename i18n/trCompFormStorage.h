#pragma once
// A form's placement (position, size and window state) kept in the registry:
// restored when the form has been read, saved when the form is being freed.
#include "platform/classes/Component.h"
#include "platform/classes/Registry.h"

#include <string>

class TCustomForm;

SURVEY_ENUM(TMyHKeyType, trHKEY_CURRENT_USER, trHKEY_CLASSES_ROOT, trHKEY_LOCAL_MACHINE, trHKEY_USERS,
            trHKEY_CURRENT_CONFIG, trHKEY_DYN_DATA)

// The registry root a TMyHKeyType selects.
HKEY RegistryRootOf(TMyHKeyType Value);

class TtrFormStorage : public TComponent {
  SURVEY_CLASS(TtrFormStorage, TComponent)
public:
  // The owner is the form whose placement is kept; an owner that is not a
  // form raises EInvalidCast.
  explicit TtrFormStorage(TComponent* AOwner);
  // Freed on its own (not with its form), it saves the placement first.
  ~TtrFormStorage() override;

  // False: nothing is read or written.
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  TMyHKeyType RegRootKey() const { return FRegRootKey; }
  void SetRegRootKey(TMyHKeyType Value);
  HKEY RootKey() const { return FRootKey; }
  // The key under the root that holds "State", "Top", "Left", "Height" and "Width".
  const std::string& SubKey() const { return FSubKey; }
  void SetSubKey(const std::string& Value) { FSubKey = Value; }
  TCustomForm* Form() const { return FForm; }

  // Writes "State" and, in the normal state, the bounds. Raises when the key
  // cannot be created or written.
  void SavePlacement();
  // Puts the stored placement back, within the screen's work area: the
  // whole form inside it, its size between the form's minimum and the work
  // area's. Missing or unreadable values leave the placement as it was.
  void RestorePlacement();

  static void Publish(TPublisher<TtrFormStorage>& P);

protected:
  void Loaded() override;

private:
  static TComponent* CheckForm(TComponent* AOwner);
  // The form's OnDestroy, which runs while the form is still whole: the
  // placement is saved there, then the form's own handler runs.
  void FormDestroy(TObject* Sender);
  void HookForm();
  bool HookedByUs() const;

  TCustomForm* FForm = nullptr;
  TNotifyEvent FFormOnDestroy;
  std::string FSubKey;
  HKEY FRootKey = HKEY_CURRENT_USER;
  TMyHKeyType FRegRootKey = trHKEY_CURRENT_USER;
  bool FActive = true;
  bool FHooked = false;
  bool FSaved = false;
};
