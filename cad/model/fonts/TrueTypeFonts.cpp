/*
 * Turns font files into the entry names that drawings are matched against. A bounded reader walks
 * a font's table directory to its naming table, picks one full-name record and decodes it to
 * UTF-8. The font table runs that over the installed files, appends a fixed list of well-known
 * files, and answers lookups from two parallel vectors by the first match. A separate group of
 * functions resolves a shell folder number to a path, trying the platform call, then the current
 * user's registry key, then other users' keys. Damaged or missing input ends in an empty string or
 * false.
 */
#include "cad/model/fonts/TrueTypeFonts.h"

#include "platform/classes/ByteReader.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/FontFiles.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/SpecialFolders.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

constexpr Word NameIdFullName = 4;
constexpr Word LanguageEnglishUS = 1033;
// A naming table larger than this is not a naming table.
constexpr size_t MaxNameTableSize = 16u << 20;

// TrueType integers are big-endian; the reader's are little-endian.
Word Be16(TByteReader& R) {
  // The bytes 00 04 arrive as 0x0400 and leave as 4.
  const Word V = R.U16();
  return static_cast<Word>((V >> 8) | (V << 8));
}
Cardinal Be32(TByteReader& R) {
  // The high half is read in a statement of its own: the operands of | have no fixed order, so two
  // reads in one expression could swap the halves.
  const Word Hi = Be16(R);
  return (static_cast<Cardinal>(Hi) << 16) | Be16(R);
}

// One entry of the naming table, its fields in file order. Length is in bytes, and Offset counts
// from the start of the string storage, not of the file.
struct TNameRecord {
  Word Platform = 0, Encoding = 0, Language = 0, NameId = 0, Length = 0, Offset = 0;
};

// Reads the full name from R (over the whole file); raises the reader's
// error on a short read.
std::string ReadFullName(TByteReader& R) {
  R.Seek(0);
  const Word Major = Be16(R), Minor = Be16(R);
  // Version 1.0 is stored as 00 01 00 00. A CFF font starts with "OTTO" (Major 0x4F54) and a
  // collection with "ttcf" (0x7474), so both leave here.
  if (Major != 1 || Minor != 0) return {};
  const Word Tables = Be16(R);
  // Passes over the directory's three search-help Words, which a linear scan does not need.
  R.Skip(6);
  // A directory record is 16 bytes: tag, checksum, offset and length, four each. The loop must
  // read all four to stay aligned on the next record.
  R.NeedItems(Tables, 16);
  Cardinal NameOffset = 0;
  bool Found = false;
  for (Word I = 0; I < Tables && !Found; ++I) {
    const std::string Tag = R.Text(4);
    Be32(R);  // checksum
    const Cardinal Offset = Be32(R);
    Be32(R);  // length
    if (LowerCase(Tag) == "name") {
      NameOffset = Offset;
      Found = true;
    }
  }
  if (!Found) return {};
  R.Seek(NameOffset);
  // Only naming table format 0 is read; any other format gives an empty name.
  if (Be16(R) != 0) return {};
  const Word Count = Be16(R);
  const Word Storage = Be16(R);
  R.NeedItems(Count, 12);
  TNameRecord Chosen;
  bool Have = false;
  for (Word I = 0; I < Count; ++I) {
    TNameRecord N;
    N.Platform = Be16(R);
    N.Encoding = Be16(R);
    N.Language = Be16(R);
    N.NameId = Be16(R);
    N.Length = Be16(R);
    N.Offset = Be16(R);
    // An empty record is passed over here, so that it cannot displace one that has text.
    if (N.NameId != NameIdFullName || N.Length == 0) continue;
    // The first full name is taken whatever its language. After that US English replaces any other
    // language and language 0 does the same, so the later of those two stands: 1031, 1033, 0 ends
    // with 0. Platform and encoding play no part in the choice.
    if (!Have || (N.Language == LanguageEnglishUS && Chosen.Language != LanguageEnglishUS) ||
        (N.Language == 0 && Chosen.Language != 0)) {
      Chosen = N;
      Have = true;
    }
  }
  if (!Have) return {};
  // Storage counts from the start of the naming table and the record's offset from the storage: a
  // table at 1000, storage 30 and offset 12 give 1042.
  const size_t At = static_cast<size_t>(NameOffset) + Storage + Chosen.Offset;
  R.Seek(At);
  const std::string Bytes = R.Text(Chosen.Length);
  // These pairs hold UTF-16 with the high byte first, so 00 41 becomes "A". An odd last byte is
  // dropped by the loop's bound.
  if ((Chosen.Platform == 0 || Chosen.Platform == 3) && (Chosen.Encoding == 0 || Chosen.Encoding == 1)) {
    std::u16string W;
    W.reserve(Bytes.size() / 2);
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
      W += static_cast<char16_t>((static_cast<Byte>(Bytes[I]) << 8) | static_cast<Byte>(Bytes[I + 1]));
    return WideToUtf8(W);
  }
  // Platform 1 with encoding 0 is Mac Roman, code page 10000; platform 2 text is passed on byte
  // for byte.
  if ((Chosen.Platform == 1 || Chosen.Platform == 2) && Chosen.Encoding == 0)
    return Chosen.Platform == 1 ? CodePageToUtf8(Bytes, 10000) : Bytes;
  return {};
}

// Cuts at the last separator of either kind, whatever the host system uses; a path ending in one
// gives an empty name.
std::string FileNamePart(std::string_view Path) {
  const size_t Slash = Path.find_last_of("/\\");
  return std::string(Slash == std::string_view::npos ? Path : Path.substr(Slash + 1));
}

bool SameTextIgnoringCase(std::string_view A, std::string_view B) {
  // The sizes must be compared first, since std::equal reads as many characters of B as A has. The
  // cast to unsigned char is needed because tolower is undefined for negative values.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

// The core font files of other systems that drawings name, with the entry
// names those systems give them.
struct TCoreFont {
  const char* File;
  const char* Entry;
};
const TCoreFont CoreFonts[] = {
    {"arial.ttf", "Arial (TrueType)"},
    {"arialbd.ttf", "Arial Bold (TrueType)"},
    {"ariali.ttf", "Arial Italic (TrueType)"},
    {"arialbi.ttf", "Arial Bold Italic (TrueType)"},
    {"arialn.ttf", "Arial Narrow (TrueType)"},
    {"times.ttf", "Times New Roman (TrueType)"},
    {"timesbd.ttf", "Times New Roman Bold (TrueType)"},
    {"timesi.ttf", "Times New Roman Italic (TrueType)"},
    {"timesbi.ttf", "Times New Roman Bold Italic (TrueType)"},
    {"cour.ttf", "Courier New (TrueType)"},
    {"courbd.ttf", "Courier New Bold (TrueType)"},
    {"couri.ttf", "Courier New Italic (TrueType)"},
    {"courbi.ttf", "Courier New Bold Italic (TrueType)"},
    {"symbol.ttf", "Symbol (TrueType)"},
    {"tahoma.ttf", "Tahoma (TrueType)"},
    {"tahomabd.ttf", "Tahoma Bold (TrueType)"},
    {"verdana.ttf", "Verdana (TrueType)"},
    {"verdanab.ttf", "Verdana Bold (TrueType)"},
    {"verdanai.ttf", "Verdana Italic (TrueType)"},
    {"verdanaz.ttf", "Verdana Bold Italic (TrueType)"},
    {"georgia.ttf", "Georgia (TrueType)"},
    {"trebuc.ttf", "Trebuchet MS (TrueType)"},
    {"calibri.ttf", "Calibri (TrueType)"},
    {"cambria.ttc", "Cambria & Cambria Math (TrueType)"},
    {"consola.ttf", "Consolas (TrueType)"},
    {"segoeui.ttf", "Segoe UI (TrueType)"},
    {"simsun.ttc", "SimSun & NSimSun (TrueType)"},
    {"msgothic.ttc", "MS Gothic & MS UI Gothic & MS PGothic (TrueType)"},
    {"wingding.ttf", "Wingdings (TrueType)"},
    {"webdings.ttf", "Webdings (TrueType)"},
};

}  // namespace

std::string ReadTrueTypeFullNameFromBytes(const Byte* Data, size_t Size) {
  // A null buffer is answered before a reader is made; a short read raises inside ReadFullName and
  // becomes an empty name here.
  if (!Data) return {};
  try {
    TByteReader R(Data, Size, "TrueType font");
    return ReadFullName(R);
  } catch (const Exception&) {
    return {};
  }
}

std::string ReadTrueTypeFullName(const std::string& FileName) {
  std::error_code Error;
  // Only regular files: a pipe named like a font would block.
  if (FileName.empty() || !std::filesystem::is_regular_file(FileName, Error)) return {};
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    TByteReader R(&Stream, "TrueType font " + FileName);
    return ReadFullName(R);
  } catch (const Exception&) {
    return {};
  }
}

std::string StripFontStyleSuffix(std::string_view EntryName) {
  size_t Cut = EntryName.size();
  // A marker that does not occur gives npos, which min ignores. In "Arial Bold Italic (TrueType)"
  // the markers are found at 5, 10 and 17, so "Arial" remains.
  for (const char* Marker : {" Bold", " Italic", " ("}) Cut = std::min(Cut, EntryName.find(Marker));
  return std::string(EntryName.substr(0, Cut));
}

std::string SpecialFolderValueName(Integer Folder) {
  switch (Folder) {
    case 0:
    case 16: return "Desktop";
    case 2: return "Programs";
    case 4:
    case 27: return "PrintHood";
    case 5: return "Personal";
    case 6: return "Favorites";
    case 7: return "Startup";
    case 8: return "Recent";
    case 9: return "SendTo";
    case 11: return "Start Menu";
    case 19: return "NetHood";
    case 20: return "Fonts";
    case 21: return "Templates";
    case 26: return "AppData";
    case 32: return "Cache";
    case 33: return "Cookies";
    case 34: return "History";
    // An unknown number shares the name of 0 and 16, so "Desktop" alone does not tell a caller
    // that the number was known.
    default: return "Desktop";
  }
}

namespace {

const char* const ShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Looks at the folder's own entries, not at subfolders. ".ttf" in any case counts, ".ttc" does
// not, and a folder that cannot be read answers false.
bool HasTrueTypeFile(const std::string& Folder) {
  std::error_code Error;
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    if (UpperCase(It->path().extension().string()) == ".TTF") return true;
  return false;
}

// The shell-folders key of the registry (the program's stand-in here).
std::string ShellFolderFromRegistry(Integer Folder) {
  const std::string Value = SpecialFolderValueName(Folder);
  // Rejects the fallback name of unknown numbers, which would otherwise return the desktop's path
  // for them; 16 is turned away as well.
  if (Value == "Desktop" && Folder != 0) return {};
  try {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (Reg.OpenKeyReadOnly(ShellFoldersKey)) {
      const std::string Path = Reg.ReadString(Value);
      if (!Path.empty()) return Path;
    }
  } catch (const Exception&) {
  }
  return {};
}

// Any user's shell-folders key naming an existing folder with TrueType files.
std::string ShellFolderOfAnyUser(Integer Folder) {
  const std::string Value = SpecialFolderValueName(Folder);
  try {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_USERS);
    // The empty key name stands for the root itself, whose subkeys are the users.
    if (!Reg.OpenKeyReadOnly("")) return {};
    TStringList Users;
    Reg.GetKeyNames(&Users);
    for (Integer I = 0; I < Users.Count(); ++I) {
      // Each user gets an own registry object, so the key path is resolved from the root and not
      // from a key opened for the user before.
      TRegistry User(KEY_READ);
      User.SetRootKey(HKEY_USERS);
      if (!User.OpenKeyReadOnly(Users.Strings(I) + "\\" + ShellFoldersKey) || !User.ValueExists(Value)) continue;
      const std::string Path = User.ReadString(Value);
      std::error_code Error;
      if (!Path.empty() && std::filesystem::is_directory(Path, Error) && HasTrueTypeFile(Path)) return Path;
    }
  } catch (const Exception&) {
  }
  return {};
}

}  // namespace

bool GetSpecialFolderPath(Integer Folder, std::string& Path) {
  // The desktop's standard locations stand in for the shell; then the
  // shell-folders keys of the registry.
  std::string Found;
  // Each source is asked only when the ones before it gave nothing. Path is written on success
  // alone, so a caller's value survives a false answer.
  if (!SHGetSpecialFolderPath(Folder, Found) || Found.empty()) Found = ShellFolderFromRegistry(Folder);
  if (Found.empty()) Found = ShellFolderOfAnyUser(Folder);
  if (Found.empty()) return false;
  if (Found.back() != '/') Found += '/';
  Path = Found;
  return true;
}

TcdTableFonts::TcdTableFonts() : TcdTableFonts(InstalledFontFiles()) {}

TcdTableFonts::TcdTableFonts(const std::vector<std::string>& FontFiles) {
  // The installed files must go in first: lookups stop at the first match, so a name read from the
  // actual file wins over the usual one in the fixed list.
  AddFiles(FontFiles);
  AddCoreFiles();
}

void TcdTableFonts::AddFiles(const std::vector<std::string>& FontFiles) {
  // Reserves room for the core entries too, which are appended right after. Both vectors must grow
  // together, since an index in one is used in the other.
  FEntryNames.reserve(FontFiles.size() + std::size(CoreFonts));
  FFileNames.reserve(FontFiles.size() + std::size(CoreFonts));
  for (const std::string& Path : FontFiles) {
    const std::string File = FileNamePart(Path);
    // Opens and reads each font file, which makes building the table the costly part. A file
    // "foo.otf" without a readable name is listed as "foo", with no " (TrueType)" after it.
    const std::string Full = ReadTrueTypeFullName(Path);
    // A file without a readable full name is listed under its file name
    // before the extension.
    FEntryNames.push_back(Full.empty() ? File.substr(0, File.rfind('.')) : Full + " (TrueType)");
    FFileNames.push_back(File);
  }
}

void TcdTableFonts::AddCoreFiles() {
  for (const TCoreFont& Core : CoreFonts) {
    FEntryNames.emplace_back(Core.Entry);
    FFileNames.emplace_back(Core.File);
  }
}

std::string TcdTableFonts::FaceNameOfFile(std::string_view FileName) const {
  // Drawings name files with the folders of the machine they were made on.
  const std::string File = FileNamePart(FileName);
  for (size_t I = 0; I < FFileNames.size(); ++I)
    if (SameTextIgnoringCase(FFileNames[I], File)) return FEntryNames[I];
  return {};
}

const TcdTableFonts& CADTableFonts() {
  // Initialised once, even when several threads call first. The table is const, so fonts installed
  // later are not seen while the process runs.
  static const TcdTableFonts Table;
  return Table;
}

std::string FontFaceNameOfFile(std::string_view FileName) { return CADTableFonts().FaceNameOfFile(FileName); }
