#pragma once
// Files, folders and file names. The name helpers take both "\" and "/" as
// separators, since names read from drawings and settings files are often
// Windows names; names the program builds use PathDelim.
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr char PathDelim = '/';
inline constexpr char DriveDelim = ':';
inline constexpr char PathSep = ':';

// --- Names ------------------------------------------------------------------

// Up to and including the last separator ("" when there is none).
std::string ExtractFilePath(std::string_view FileName);
// ExtractFilePath without the last separator, except for the root "/".
std::string ExtractFileDir(std::string_view FileName);
// After the last separator.
std::string ExtractFileName(std::string_view FileName);
// From the last "." of the name part, with the dot; "" when there is none.
std::string ExtractFileExt(std::string_view FileName);
// Always "": this system has no drive letters.
std::string ExtractFileDrive(std::string_view FileName);
// Replaces the extension of the name part, or appends Extension ("" removes it).
std::string ChangeFileExt(std::string_view FileName, std::string_view Extension);
// Absolute name: relative to the current folder, "\" turned into "/", "."
// and ".." resolved by name (links are not followed); "" stays "".
std::string ExpandFileName(std::string_view FileName);
// Adds PathDelim unless the name already ends with "/" or "\".
std::string IncludeTrailingPathDelimiter(std::string_view S);
// Removes one trailing "/" or "\"; the root "/" stays.
std::string ExcludeTrailingPathDelimiter(std::string_view S);
bool IsPathDelimiter(std::string_view S, Integer Index);  // S[Index] (1-based) is "/" or "\"

// --- Files and folders ------------------------------------------------------

// True for an existing entry that is not a folder.
bool FileExists(std::string_view FileName);
bool DirectoryExists(std::string_view Directory);
bool DeleteFile(std::string_view FileName);
// Fails when NewName exists, as the program expects; false on failure.
bool RenameFile(std::string_view OldName, std::string_view NewName);
// Creates Dir and every missing parent ("\" taken as "/"); false when that is
// not possible.
bool ForceDirectories(std::string_view Dir);
bool CreateDir(std::string_view Dir);
bool RemoveDir(std::string_view Dir);  // an empty folder only
std::string GetCurrentDir();
bool SetCurrentDir(std::string_view Dir);
// Size in bytes, -1 when the file does not exist.
Int64 FileSize(std::string_view FileName);
// Last change in local time; false when the file does not exist.
bool FileAge(std::string_view FileName, TDateTime& FileDateTime);

// The existing entry whose name matches Name with every component compared
// ignoring case ("\" separators accepted); a relative Name is looked up in
// BaseDir, or in the current folder when BaseDir is empty. Returns the name
// as found on disk, prefixed with that folder for a relative Name; "" when none.
std::string FindFileCaseInsensitive(std::string_view Name, std::string_view BaseDir = {});

// Names (not paths) of the files in Dir matching Mask ("*" and "?", case
// ignored as on the system the files come from), sorted; folders left out.
std::vector<std::string> ListFiles(std::string_view Dir, std::string_view Mask = "*");
// Mask matching as ListFiles does it.
bool MatchesMask(std::string_view FileName, std::string_view Mask);

// --- Where things are -------------------------------------------------------

// The running executable's full name.
std::string ExeFileName();
// Its folder, with a trailing PathDelim: files kept beside the program go here.
std::string ExeDir();
// The temporary folder ($TMPDIR or /tmp), with a trailing PathDelim.
std::string GetTempDir();
