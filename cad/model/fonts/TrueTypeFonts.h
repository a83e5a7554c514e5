#pragma once
// The installed-font table: text styles of drawings name TrueType fonts by
// their files ("arial.ttf"); the table turns a file name into the font's
// entry name ("Arial (TrueType)"), whose face part the platform draws.
//
// The table lists this machine's font files with the full names read from
// the files themselves, then the core files of other systems that drawings
// name, with their usual entry names (the platform maps those faces to its
// metric-compatible substitutes). Font files come from outside: the naming
// table is read through bounded reads, and anything damaged answers empty.
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>
#include <vector>

// The full font name (name identifier 4) of a TrueType file, UTF-8; empty when
// the file is missing, not a version 1.0 font (a collection, a CFF font), has
// no usable full name or is damaged.
std::string ReadTrueTypeFullName(const std::string& FileName);
// The same over the bytes of a font file.
std::string ReadTrueTypeFullNameFromBytes(const Byte* Data, size_t Size);

// The entry name cut before the earliest " Bold", " Italic" or " ("; the whole
// name when none occurs.
std::string StripFontStyleSuffix(std::string_view EntryName);

// The value name of a shell folder (the shell-folders registry key's).
std::string SpecialFolderValueName(Integer Folder);
// The path of a shell folder, ending with "/"; false when it is not known.
bool GetSpecialFolderPath(Integer Folder, std::string& Path);

class TcdTableFonts {
public:
  // Builds the table from this machine's font files.
  TcdTableFonts();
  // A table of the given entries (entry names and parallel file paths, as
  // they would be found on disk) followed by the core files of other systems.
  TcdTableFonts(const std::vector<std::string>& FontFiles);

  // The entry name of a file name (its folder, "/" or "\\", is not looked
  // at; compared ignoring case); empty
  // when the file is not in the table.
  std::string FaceNameOfFile(std::string_view FileName) const;
  const std::vector<std::string>& EntryNames() const { return FEntryNames; }
  const std::vector<std::string>& FileNames() const { return FFileNames; }

private:
  void AddFiles(const std::vector<std::string>& FontFiles);
  void AddCoreFiles();
  std::vector<std::string> FEntryNames;
  std::vector<std::string> FFileNames;
};

// The process-wide table, built on first use.
const TcdTableFonts& CADTableFonts();
// FaceNameOfFile of the process-wide table.
std::string FontFaceNameOfFile(std::string_view FileName);
