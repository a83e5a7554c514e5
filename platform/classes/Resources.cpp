/*
 * Holds a process-wide table of named byte blocks and builds components from the descriptions
 * stored in them. Registration fills the table and lookups walk it in order; the bytes are pointed
 * to, not copied. Form readers find a block by class name, wrap it in a read-only memory stream
 * and hand it to ReadComponentFromStream, which turns text into binary before ReadComponent sees
 * it. The table has no lock, and a block must be registered before it is looked up.
 */
#include "platform/classes/Resources.h"

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"

#include <cctype>

namespace {

struct TResource {
  std::string Name;
  std::string Type;
  const Byte* Data;
  size_t Size;
};

// Built on first call, so registration works even from another file's static initialiser.
std::vector<TResource>& Resources() {
  static std::vector<TResource> R;
  return R;
}

// The class named by a description's first line ("object Form1: TForm1",
// "inherited Form2: TForm2") or by a binary description's header.
std::string DeclaredClass(const Byte* Data, size_t Size) {
  // Only the head is copied, since the class name stands at the very start of a description.
  std::string Text(reinterpret_cast<const char*>(Data), std::min<size_t>(Size, 512));
  if (Text.size() >= 5 && Text.compare(0, 4, "TPF0") == 0) {
    size_t P = 4;
    if ((static_cast<Byte>(Text[P]) & 0xF0) == 0xF0) return {};  // prefixed root: not ours to guess
    // The length byte is at most 239 here, so a complete name ends by byte 244, inside the 512
    // copied. The check below therefore fails only when the resource itself is cut short.
    size_t Len = static_cast<Byte>(Text[P]);
    if (P + 1 + Len > Text.size()) return {};
    return Text.substr(P + 1, Len);
  }
  size_t P = 0;
  if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) P = 3;
  while (P < Text.size() && std::isspace(static_cast<unsigned char>(Text[P]))) ++P;
  // Confines the search to the first line, so a colon in a later property value is not taken for
  // the class separator.
  size_t Line = Text.find('\n', P);
  std::string First = Text.substr(P, Line == std::string::npos ? std::string::npos : Line - P);
  size_t Colon = First.find(':');
  size_t Start;
  if (Colon != std::string::npos) {
    Start = Colon + 1;
  } else {
    // An unnamed root, as in "object TForm1", has no colon; its class follows the first space.
    Start = First.find(' ');
    if (Start == std::string::npos) return {};
  }
  while (Start < First.size() && First[Start] == ' ') ++Start;
  // In "object Form1: TForm1" the colon is at 12, the name starts at 14 and ends at 20. A trailing
  // carriage return also ends it.
  size_t End = Start;
  while (End < First.size() && (std::isalnum(static_cast<unsigned char>(First[End])) || First[End] == '_')) ++End;
  return First.substr(Start, End - Start);
}

}  // namespace

void RegisterResource(const char* Name, const char* Type, const Byte* Data, size_t Size) {
  for (auto& R : Resources())
    if (SameIdent(R.Name, Name) && SameIdent(R.Type, Type)) {
      R.Data = Data;
      R.Size = Size;
      return;
    }
  Resources().push_back({Name, Type, Data, Size});
}

// On failure Data and Size keep the caller's values, which is why callers here start them at
// nullptr and 0.
bool FindResourceData(const std::string& Name, const std::string& Type, const Byte*& Data, size_t& Size) {
  for (const auto& R : Resources())
    if (SameIdent(R.Name, Name) && SameIdent(R.Type, Type)) {
      Data = R.Data;
      Size = R.Size;
      return true;
    }
  return false;
}

std::vector<std::string> ResourceNames(const std::string& Type) {
  std::vector<std::string> Names;
  for (const auto& R : Resources())
    if (SameIdent(R.Type, Type)) Names.push_back(R.Name);
  return Names;
}

TResourceStream::TResourceStream(HINST, const std::string& ResName, const std::string& ResType) {
  const Byte* Data = nullptr;
  size_t Size = 0;
  if (!FindResourceData(ResName, ResType, Data, Size)) throw EResNotFound("Resource " + ResName + " not found");
  // Read-only: Write refuses, so the const bytes are never changed.
  SetPointer(const_cast<Byte*>(Data), static_cast<Int64>(Size));
}

Int64 TResourceStream::Write(const void*, Int64) {
  throw EStreamError("Can't write to a read-only resource stream");
}

// A resource named after the class wins. Otherwise the head of each RCDATA entry is parsed, and
// the first registered match is taken.
bool FindFormResource(const std::string& ClassName, const Byte*& Data, size_t& Size) {
  if (FindResourceData(ClassName, RT_RCDATA, Data, Size)) return true;
  for (const auto& R : Resources())
    if (SameIdent(R.Type, RT_RCDATA) && SameIdent(DeclaredClass(R.Data, R.Size), ClassName)) {
      Data = R.Data;
      Size = R.Size;
      return true;
    }
  return false;
}

TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance) {
  switch (TestStreamFormat(Stream)) {
    case sofBinary:
      return ReadComponent(Stream, Instance);
    case sofText: {
      TMemoryStream Binary;
      ObjectTextToBinary(Stream, &Binary);
      // The conversion leaves the position after the last byte written; without the rewind
      // ReadComponent would start at the end.
      Binary.SetPosition(0);
      return ReadComponent(&Binary, Instance);
    }
    default:
      throw EReadError("Invalid stream format");
  }
}

namespace {
// The result is true whenever it returns; a failed read leaves as an exception.
bool ReadFrom(const Byte* Data, size_t Size, TComponent* Instance) {
  struct TView : TCustomMemoryStream {
    TView(const Byte* D, size_t S) { SetPointer(const_cast<Byte*>(D), static_cast<Int64>(S)); }
    Int64 Write(const void*, Int64) override { throw EStreamError("Can't write to a read-only resource stream"); }
  } Stream(Data, Size);
  ReadComponentFromStream(&Stream, Instance);
  return true;
}
}  // namespace

bool InitComponentRes(const std::string& ResName, TComponent* Instance) {
  const Byte* Data = nullptr;
  size_t Size = 0;
  if (!FindResourceData(ResName, RT_RCDATA, Data, Size)) return false;
  return ReadFrom(Data, Size, Instance);
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  // Ancestors first: a descendant's description changes what theirs made.
  std::vector<TClass> Chain;
  // With TForm1 derived from TBase derived from RootAncestor, inserting at the front gives TBase,
  // TForm1.
  for (TClass C = Instance->ClassType(); C && C != RootAncestor && C != TComponent::StaticClass();
       C = C->ClassParent())
    Chain.insert(Chain.begin(), C);
  bool Found = false;
  for (TClass C : Chain) {
    const Byte* Data = nullptr;
    size_t Size = 0;
    // ReadFrom stands left of the || so that it still runs once Found is true.
    if (FindFormResource(C->ClassName(), Data, Size)) Found = ReadFrom(Data, Size, Instance) || Found;
  }
  return Found;
}

TComponent* ReadComponentResFile(const std::string& FileName, TComponent* Instance) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  return ReadComponentFromStream(&Stream, Instance);
}
