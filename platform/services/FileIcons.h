#pragma once
// The desktop's file information: the small (16 x 16) and large (32 x 32)
// icons of files, folders and file types, kept in two system image lists.
// Where the desktop has no icon theme (as under the off-screen platform),
// built-in generic file and folder icons stand in.
#include "platform/controls/ImgList.h"

#include <string>

// The system image list of small or large icons; it grows as icons are
// asked for. Index 0 is the generic file icon and 1 the folder icon.
TCustomImageList* SystemImageList(bool Small);
// The index in SystemImageList(Small) of the icon of Path: of the file or
// folder when it exists, else of its file type by its extension.
Integer SystemIconIndex(const std::string& Path, bool Small);
