#pragma once
// The settings registry: keys under a few roots, each key holding named
// values of string, integer and binary type. This system has no registry of
// its own, so each root is kept in one file of the user's configuration
// folder ($XDG_CONFIG_HOME or ~/.config, subfolder "Brantel"). Every change
// reaches the file at once, written to a temporary file that is renamed over
// the old one, so that a crash leaves either the old or the new store whole.
//
// Key paths use "\" between names; a path starting with "\" is taken from
// the root, any other from the open key (or the root when none is open).
// Key and value names are found ignoring case.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

class TStrings;

using HKEY = NativeUInt;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access rights: only the right to change values and keys is enforced.
inline constexpr LongWord KEY_QUERY_VALUE = 0x0001;
inline constexpr LongWord KEY_SET_VALUE = 0x0002;
inline constexpr LongWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr LongWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr LongWord KEY_NOTIFY = 0x0010;
inline constexpr LongWord KEY_READ = 0x20019;
inline constexpr LongWord KEY_WRITE = 0x20006;
inline constexpr LongWord KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  Integer DataSize = 0;
};

SURVEY_DECLARE_EXCEPTION(ERegistryException, Exception);

class TRegistry : public TObject {
  SURVEY_CLASS(TRegistry, TObject)
public:
  // Root HKEY_CURRENT_USER, no key open, full access.
  TRegistry();
  explicit TRegistry(LongWord AAccess);
  ~TRegistry() override;

  // The folder that holds the stores (one file per root). Tests point it at
  // a folder of their own; "" goes back to the user's configuration folder.
  static void SetBaseFolder(const std::string& Folder);
  static std::string BaseFolder();

  HKEY RootKey() const { return FRootKey; }
  // Closes the open key when the root changes.
  void SetRootKey(HKEY Value);
  LongWord Access() const { return FAccess; }
  void SetAccess(LongWord Value) { FAccess = Value; }
  // The open key's path from the root, without a leading "\"; "" when none.
  std::string CurrentPath() const;
  bool KeyIsOpen() const { return FKeyOpen; }

  // Opens Key, creating it (and its parents) when missing and CanCreate;
  // false when it does not exist or cannot be created.
  bool OpenKey(const std::string& Key, bool CanCreate);
  // Opens an existing key for reading only; writes to it raise.
  bool OpenKeyReadOnly(const std::string& Key);
  void CloseKey();
  // Creates Key without opening it; raises ERegistryException
  // "Failed to create key <Key>" when it cannot.
  bool CreateKey(const std::string& Key);
  // Removes Key with everything under it; false when it does not exist.
  bool DeleteKey(const std::string& Key);
  bool KeyExists(const std::string& Key);
  bool HasSubKeys();
  // Subkey names of the open key, ordered ignoring case.
  void GetKeyNames(TStrings* Strings);
  // Value names of the open key, in the order they were first written.
  void GetValueNames(TStrings* Strings);

  bool ValueExists(const std::string& Name);
  bool DeleteValue(const std::string& Name);
  bool GetDataInfo(const std::string& ValueName, TRegDataInfo& Value);
  // rdUnknown when the value is missing.
  TRegDataType GetDataType(const std::string& ValueName);
  // Bytes of the value (a string counts its terminating zero); -1 when missing.
  Integer GetDataSize(const std::string& ValueName);

  // Reads raise ERegistryException "Invalid data type for '<Name>'" for a
  // value of another type, and "Failed to get data for '<Name>'" for a
  // missing one, except ReadString (missing gives "") and ReadBinaryData
  // (missing gives 0). Writes raise "Failed to set data for '<Name>'" when
  // no key is open, the key is read-only, or the store cannot be written.
  std::string ReadString(const std::string& Name);
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteExpandString(const std::string& Name, const std::string& Value);
  Integer ReadInteger(const std::string& Name);
  void WriteInteger(const std::string& Name, Integer Value);
  // An integer value, non-zero is true.
  bool ReadBool(const std::string& Name);
  void WriteBool(const std::string& Name, bool Value);
  // Eight bytes of binary data.
  Double ReadFloat(const std::string& Name);
  void WriteFloat(const std::string& Name, Double Value);
  TDateTime ReadDateTime(const std::string& Name) { return ReadFloat(Name); }
  void WriteDateTime(const std::string& Name, TDateTime Value) { WriteFloat(Name, Value); }
  TDateTime ReadDate(const std::string& Name) { return ReadFloat(Name); }
  void WriteDate(const std::string& Name, TDateTime Value) { WriteFloat(Name, Value); }
  TDateTime ReadTime(const std::string& Name) { return ReadFloat(Name); }
  void WriteTime(const std::string& Name, TDateTime Value) { WriteFloat(Name, Value); }
  // Copies the value into Buffer and answers its size; raises "Failed to get
  // data" when it is larger than BufSize.
  Integer ReadBinaryData(const std::string& Name, void* Buffer, Integer BufSize);
  void WriteBinaryData(const std::string& Name, const void* Buffer, Integer BufSize);

  // The store's records; defined where the store is read and written.
  struct TValue;
  struct TNode;
  struct TStore;

private:
  std::string StoreFileName() const;
  // The store of the root, read again when it changed on disk or Reread.
  TStore& Store(bool Reread = false);
  // The key a path names, from the open key or the root.
  std::vector<std::string> FullPath(const std::string& Key) const;
  TNode* OpenNode();
  const TValue* FindValue(const std::string& Name);
  const TValue& GetValue(const std::string& Name, TRegDataType Type, Integer Size);
  void PutValue(const std::string& Name, TRegDataType Type, std::string Data);
  // Locks the store, reads it again and applies Edit, which answers whether
  // it changed anything; a change is written before the lock is let go.
  template <class F>
  bool Change(const std::string& Failure, F Edit);
  void Save(TStore& S, const std::string& Target, const std::string& Failure);

protected:
  HKEY FRootKey = HKEY_CURRENT_USER;
  LongWord FAccess = KEY_ALL_ACCESS;
  LongWord FKeyAccess = KEY_ALL_ACCESS;
  bool FKeyOpen = false;
  std::vector<std::string> FCurrentPath;
};

// The registry seen as an ini file: the key FileName (under
// HKEY_CURRENT_USER) is the file, its subkeys the sections. Numbers and
// Booleans are kept as strings.
class TRegIniFile : public TRegistry {
  SURVEY_CLASS(TRegIniFile, TRegistry)
public:
  explicit TRegIniFile(const std::string& FileName);
  TRegIniFile(const std::string& FileName, LongWord AAccess);

  const std::string& FileName() const { return FFileName; }

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  // Default when the section or value is missing or holds no text.
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  // Also takes an integer value; Default when missing or not a number.
  Integer ReadInteger(const std::string& Section, const std::string& Ident, Integer Default);
  void WriteInteger(const std::string& Section, const std::string& Ident, Integer Value);
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  void ReadSection(const std::string& Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void ReadSectionValues(const std::string& Section, TStrings* Strings);
  void EraseSection(const std::string& Section);
  void DeleteKey(const std::string& Section, const std::string& Ident);

private:
  // Runs Action with the section's key open (created when Create), then
  // reopens the file's key. False when the section could not be opened.
  template <class F>
  bool InSection(const std::string& Section, bool Create, F Action);

  std::string FFileName;
};
