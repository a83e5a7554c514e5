#pragma once
// Resources embedded in the executable at build time (form files, bitmaps,
// cursors, data), streams over them, and the reading of a component's stored
// description from its form file.
//
// cmake/EmbedResources.cmake turns files into a generated source with one
// registration function per library; the program calls it at start-up.
#include "platform/classes/Streams.h"

#include <string>
#include <vector>

class TComponent;

// The module a resource is looked up in; this program has one.
using HINST = NativeUInt;
inline constexpr HINST HInstance = 0;

// Resource types.
inline constexpr const char* RT_RCDATA = "RCDATA";
inline constexpr const char* RT_BITMAP = "BITMAP";
inline constexpr const char* RT_CURSOR = "CURSOR";
inline constexpr const char* RT_ICON = "ICON";

// Makes Size bytes at Data (which must outlive the program: generated
// arrays) known as resource Name of type Type. Names and types compare
// case-insensitively; registering a name again replaces the entry.
void RegisterResource(const char* Name, const char* Type, const Byte* Data, size_t Size);
// The bytes of a resource; false when there is none.
bool FindResourceData(const std::string& Name, const std::string& Type, const Byte*& Data, size_t& Size);
// The names of the registered resources of a type.
std::vector<std::string> ResourceNames(const std::string& Type);

// A read-only stream over a registered resource. Raises EResNotFound
// "Resource NAME not found" when there is none.
class TResourceStream : public TCustomMemoryStream {
  SURVEY_CLASS(TResourceStream, TCustomMemoryStream)
public:
  TResourceStream(HINST Instance, const std::string& ResName, const std::string& ResType);
  // Raises EStreamError: resources cannot be written.
  Int64 Write(const void* Buffer, Int64 Count) override;
};

// The stored description (text or binary form) of a class: the RCDATA
// resource named after the class, or the form file whose first object is of
// that class. nullptr / 0 when there is none.
bool FindFormResource(const std::string& ClassName, const Byte*& Data, size_t& Size);

// Reads the stored description of each class from RootAncestor's first
// descendant down to Instance's own class into Instance, ancestors first:
// children created by class name, properties set, events bound to the
// root's published methods, the root's published fields bound by name.
// Answers whether any description was found.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
// Reads the description in resource ResName into Instance; false when absent.
bool InitComponentRes(const std::string& ResName, TComponent* Instance);
// Reads a description (text or binary form, found by TestStreamFormat) from
// Stream into Instance (or a new component of the class it names).
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance);
// Reads a text form file from disk into Instance.
TComponent* ReadComponentResFile(const std::string& FileName, TComponent* Instance);
