#pragma once
// Settings files of sections and "key=value" lines. TCustomIniFile gives the
// typed reads and writes over a few string operations; TIniFile keeps them in
// a file on disk.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <string>

class TStrings;

SURVEY_DECLARE_EXCEPTION(EIniFileException, Exception);

class TCustomIniFile : public TObject {
  SURVEY_CLASS(TCustomIniFile, TObject)
public:
  explicit TCustomIniFile(const std::string& FileName);
  ~TCustomIniFile() override;

  const std::string& FileName() const { return FFileName; }

  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) = 0;
  // Key names of Section, in file order.
  virtual void ReadSection(const std::string& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  // "key=value" lines of Section.
  virtual void ReadSectionValues(const std::string& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual bool SectionExists(const std::string& Section);
  virtual bool ValueExists(const std::string& Section, const std::string& Ident);

  // Decimal, or hex as "$1F" or "0x1F"; Default when missing or not a number.
  Integer ReadInteger(const std::string& Section, const std::string& Ident, Integer Default);
  void WriteInteger(const std::string& Section, const std::string& Ident, Integer Value);
  // Written "1" or "0"; read as an integer (non-zero is true) or the words
  // True / False; Default otherwise.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Written with FloatToStr; Default when missing or not a number. Writing
  // NaN or an infinity raises EConvertError: no file gets such a value.
  Double ReadFloat(const std::string& Section, const std::string& Ident, Double Default);
  void WriteFloat(const std::string& Section, const std::string& Ident, Double Value);
  // Dates and times in the short date and long time formats of FormatSettings;
  // Default when missing or unreadable.
  TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default);
  TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default);
  TDateTime ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
  void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  void WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value);

private:
  std::string FFileName;
};

class TIniFileData;

// A settings file on disk. Sections and keys are found ignoring case; values
// are read as they stand, with the blanks around key and value trimmed. Each
// write reaches the file at once, replacing it whole (a temporary file
// renamed over it), and keeps comments and lines it does not understand. A
// missing file reads as empty. The file is read again when it changed on disk.
class TIniFile : public TCustomIniFile {
  SURVEY_CLASS(TIniFile, TCustomIniFile)
public:
  // A bare file name (no folder) lives in the program's folder.
  explicit TIniFile(const std::string& FileName);
  ~TIniFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  // Raises EIniFileException for a name or value that cannot be stored
  // (line breaks, "=" in a key, "]" in a section) and when the file cannot be
  // written.
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const std::string& Section, TStrings* Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Writes reach the file at once: nothing is pending.
  void UpdateFile() override {}
  bool SectionExists(const std::string& Section) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;
  // Empty, or why the file was not read (a pipe, a device, too large, no
  // permission): reads then give the defaults and writes are refused.
  std::string ReadProblem();

private:
  TIniFileData& Data();
  // Reads the file again under its lock, applies Edit (which answers whether
  // it changed anything) and writes the result before the lock is let go.
  template <class F>
  void Change(F Edit);
  void Save(const std::string& Target);

  std::unique_ptr<TIniFileData> FData;
};

// Writes Bytes to FileName through a temporary file in the same folder that
// is renamed over it, so that the old content stays whole until the new one
// is complete. False with the system's reason when that fails. Saved, Note
// (when given) gets what the saver should be told, naming the file: what the
// new file could not keep of the old one's owner, group and permissions, and
// that the old one's other names keep its content (TAtomicFileStream::Note);
// empty when there is nothing to tell.
bool WriteFileAtomically(const std::string& FileName, const std::string& Bytes, std::string& Reason,
                         std::string* Note = nullptr);

// An advisory lock (flock) on a settings file, held for one read-modify-write
// so that two programs changing the same file at once lose neither's change.
// The lock is taken on the file itself and follows it when a writer renames a
// new version over it. A file that is a symbolic link is locked, and is to be
// written, at the link's target, so that the link stays a link. The file is
// created empty to be locked when missing, and removed again when the lock is
// let go with nothing written. When the file cannot be opened at all no lock
// is held, and the write that follows reports why it failed.
class TSettingsFileLock {
public:
  explicit TSettingsFileLock(const std::string& FileName);
  ~TSettingsFileLock();
  TSettingsFileLock(const TSettingsFileLock&) = delete;
  TSettingsFileLock& operator=(const TSettingsFileLock&) = delete;

  // The file to read and to write: FileName with its symbolic links followed.
  const std::string& Target() const { return FTarget; }

private:
  std::string FTarget;
  int FHandle = -1;
  bool FCreated = false;
};

// Keeps Bytes, the content of a settings file that held lines that could not
// be read, beside FileName as "<FileName>.damaged" (or the first free
// "<FileName>.damaged-N"), before the file is rewritten without them. False
// with the system's reason when the copy could not be written.
bool KeepDamagedCopy(const std::string& FileName, const std::string& Bytes, std::string& Reason);

// Bytes of a settings file (ini file, registry store) of at most MaxSize
// bytes; "" with Failure empty when it does not exist. Failure says why it
// could not be read; TooLarge is set (and "" returned) when it holds more.
std::string ReadSettingsFile(const std::string& FileName, Int64 MaxSize, std::string& Failure,
                             bool& TooLarge);
