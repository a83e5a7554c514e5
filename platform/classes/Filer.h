#pragma once
// Component streaming: TWriter writes a component, its published properties,
// its defined values and its children to the binary component stream
// (signature "TPF0"); TReader reads it back, creating components by
// registered class name, binding events to the root's published methods and
// fixing up references to other components by name once all are read.
#include "platform/classes/ByteReader.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TCollection;
class TCollectionItem;

// The tag byte before every value of the binary stream.
enum TValueType : Byte {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
  vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString,
  vaInt64, vaUTF8String
};
inline constexpr Byte vaLast = vaUTF8String;

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag>;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

// Nested values (properties of properties, lists in lists, children of
// children) deeper than this are refused as malformed.
inline constexpr Integer MaxFilerDepth = 128;

class TFiler : public TObject {
  SURVEY_CLASS(TFiler, TObject)
public:
  // The stream stays the caller's. BufSize is accepted for the callers that
  // name one; values go to the stream as they are read or written.
  TFiler(TStream* Stream, Integer BufSize);
  ~TFiler() override;

  // A value stored beside the published properties under Name. The writer
  // calls WriteData when HasData is true; the reader calls ReadData when it
  // meets Name.
  virtual void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                              bool HasData) = 0;
  // The same for a block of bytes, handed over as a stream.
  virtual void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData,
                                    TStreamProc WriteData, bool HasData) = 0;
  virtual void FlushBuffer() {}

  TStream* Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  // Also the component names and methods are looked up in.
  virtual void SetRoot(TComponent* Value) {
    FRoot = Value;
    FLookupRoot = Value;
  }
  // The component names are looked up in (the root, or the component written).
  TComponent* LookupRoot() const { return FLookupRoot; }
  // The object whose values are the defaults of the one being written.
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren() const { return FIgnoreChildren; }
  void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

protected:
  TStream* FStream;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
  bool FIgnoreChildren = false;
};

// ---------------------------------------------------------------------------
class TReader : public TFiler {
  SURVEY_CLASS(TReader, TFiler)
public:
  using TFindMethodEvent = TEvent<void(TReader* Reader, const std::string& MethodName,
                                       TMethod& Method, bool& Error)>;
  using TSetNameEvent = TEvent<void(TReader* Reader, TComponent* Component, std::string& Name)>;
  using TReaderError = TEvent<void(TReader* Reader, const std::string& Message, bool& Handled)>;
  using TFindComponentClassEvent = TEvent<void(TReader* Reader, const std::string& ClassName,
                                               TClass& ComponentClass)>;
  using TCreateComponentEvent = TEvent<void(TReader* Reader, TClass ComponentClass,
                                            TComponent*& Component)>;
  using TReferenceNameEvent = TEvent<void(TReader* Reader, std::string& Name)>;

  TReader(TStream* Stream, Integer BufSize = 4096);
  ~TReader() override;

  void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData,
                            TStreamProc WriteData, bool HasData) override;

  // Reads "TPF0"; raises EReadError "Invalid stream format" otherwise.
  void ReadSignature();
  // Reads a whole description into Root (creating it from the class named in
  // the stream when Root is nullptr), its children, fix-ups and Loaded.
  TComponent* ReadRootComponent(TComponent* Root);
  // Reads one component description; with Component nullptr the component is
  // created from its class name, owned by Owner() and parented to Parent().
  TComponent* ReadComponent(TComponent* Component);
  // Reads the properties and children of Instance (TComponent::ReadState).
  void ReadData(TComponent* Instance);
  // Reads child components until the end of the list, handing each to Proc.
  void ReadComponents(TComponent* AOwner, TComponent* AParent, const TGetChildProc& Proc);
  // Reads one "name = value" pair into Instance.
  void ReadProperty(TPersistent* AInstance);
  void ReadCollection(TCollection* Collection);
  void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);

  // Values.
  TValueType ReadValue();
  TValueType NextValue();
  void CheckValue(TValueType Value);
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  bool ReadBoolean();
  char ReadChar();
  char16_t ReadWideChar();
  Integer ReadInteger();
  Int64 ReadInt64();
  Extended ReadFloat();
  Single ReadSingle();
  Double ReadDate();
  // Currency: the stored 64-bit count of ten-thousandths.
  Int64 ReadCurrency();
  // Any string value, as UTF-8.
  std::string ReadString();
  WideString ReadWideString();
  // An identifier, nil, false or true, as text.
  std::string ReadIdent();
  // A length-prefixed name (class, component or property name).
  std::string ReadStr();
  // The raw bytes of a binary value.
  std::vector<Byte> ReadBinary();
  void SkipValue();

  // Resolves the component references read so far; called by ReadRootComponent.
  void FixupReferences();

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }
  // Offset in the stream of the next value (for error messages).
  Int64 Position() const { return static_cast<Int64>(FBytes.Position()); }

  const TFindMethodEvent& OnFindMethod() const { return FOnFindMethod; }
  void SetOnFindMethod(TFindMethodEvent Value) { FOnFindMethod = std::move(Value); }
  const TSetNameEvent& OnSetName() const { return FOnSetName; }
  void SetOnSetName(TSetNameEvent Value) { FOnSetName = std::move(Value); }
  const TReaderError& OnError() const { return FOnError; }
  void SetOnError(TReaderError Value) { FOnError = std::move(Value); }
  const TFindComponentClassEvent& OnFindComponentClass() const { return FOnFindComponentClass; }
  void SetOnFindComponentClass(TFindComponentClassEvent Value) { FOnFindComponentClass = std::move(Value); }
  const TCreateComponentEvent& OnCreateComponent() const { return FOnCreateComponent; }
  void SetOnCreateComponent(TCreateComponentEvent Value) { FOnCreateComponent = std::move(Value); }
  const TReferenceNameEvent& OnReferenceName() const { return FOnReferenceName; }
  void SetOnReferenceName(TReferenceNameEvent Value) { FOnReferenceName = std::move(Value); }

private:
  struct TFixup;
  void ReadBytes(void* Buffer, Int64 Count);
  Byte ReadByte();
  Int64 Remaining() const { return static_cast<Int64>(FBytes.Remaining()); }
  // Steps back over the byte just looked at.
  void Unread() { FBytes.Seek(FBytes.Position() - 1); }
  Int64 ReadCount(Int64 UnitSize);
  [[noreturn]] void ReadError(const std::string& Message) const;
  void Enter();
  void Leave() { --FDepth; }
  std::string ReadRawString(TValueType Kind);
  void ReadPropValue(TPersistent* Instance, PPropInfo Prop);
  void ReadPropPath(TPersistent* Instance, const std::string& Path);
  TMethod FindMethodValue(const std::string& Name);
  TClass FindComponentClass(const std::string& ClassName);
  TComponent* ResolveReference(const std::string& Name);
  bool Error(const std::string& Message);

  TByteReader FBytes;
  Integer FDepth = 0;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  std::string FPropName;
  bool FCanHandleExcepts = false;
  std::vector<TComponent*> FLoaded;
  std::vector<std::unique_ptr<TFixup>> FFixups;
  std::vector<TCollectionItem*> FItemStack;  // items being read, outermost first
  TComponent* FReading = nullptr;            // the component whose state is being read
  TFindMethodEvent FOnFindMethod;
  TSetNameEvent FOnSetName;
  TReaderError FOnError;
  TFindComponentClassEvent FOnFindComponentClass;
  TCreateComponentEvent FOnCreateComponent;
  TReferenceNameEvent FOnReferenceName;
};

// ---------------------------------------------------------------------------
class TWriter : public TFiler {
  SURVEY_CLASS(TWriter, TFiler)
public:
  TWriter(TStream* Stream, Integer BufSize = 4096);
  ~TWriter() override;

  void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData,
                            TStreamProc WriteData, bool HasData) override;

  void WriteSignature();
  // Root as the top of a description: signature not included.
  void WriteRootComponent(TComponent* Root);
  // Root with the values that differ from AAncestor (an instance of Root's
  // ancestor class, or nullptr for all non-default values).
  void WriteDescendent(TComponent* Root, TComponent* AAncestor);
  // One component: prefix, class, name, properties, children.
  void WriteComponent(TComponent* Component);
  // The published and defined properties of Instance (TComponent::WriteState).
  void WriteData(TComponent* Instance);
  void WriteProperties(TPersistent* Instance);
  void WriteCollection(TCollection* Value);
  void WritePrefix(TFilerFlags Flags, Integer AChildPos);

  // Values.
  void WriteValue(TValueType Value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteBoolean(bool Value);
  void WriteChar(char Value);
  void WriteWideChar(char16_t Value);
  // The smallest of vaInt8, vaInt16, vaInt32 (vaInt64 only when needed).
  void WriteInteger(Integer Value);
  void WriteInteger(Int64 Value);
  void WriteFloat(Extended Value);
  void WriteSingle(Single Value);
  void WriteDate(Double Value);
  void WriteCurrency(Int64 TenThousandths);
  // ASCII text as vaString/vaLString, other text as vaUTF8String.
  void WriteString(const std::string& Value);
  // Wide text with characters past ASCII as vaWString, else as WriteString.
  void WriteWideString(const WideString& Value);
  void WriteUTF8Str(const std::string& Value);
  void WriteIdent(const std::string& Ident);
  // A length-prefixed name (at most 255 bytes).
  void WriteStr(const std::string& Value);
  void WriteBinary(const void* Data, Integer Size);

  TComponent* RootAncestor() const { return FRootAncestor; }
  void SetRootAncestor(TComponent* Value) { FRootAncestor = Value; }

private:
  void WriteBytes(const void* Buffer, Int64 Count);
  // A type tag and the low Size bytes of Bits, least significant first.
  void WriteTagged(TValueType Type, UInt64 Bits, int Size);
  void WriteProperty(TPersistent* Instance, PPropInfo Prop);
  void WritePropName(const std::string& Name);
  bool IsDefaultValue(TPersistent* Instance, PPropInfo Prop, TPersistent* Ancestor);
  std::string ComponentRefName(TComponent* Value) const;
  void WriteChildren(TComponent* Instance);
  void Enter();
  void Leave() { --FDepth; }

  std::string FPropPath;
  TComponent* FRootAncestor = nullptr;
  std::vector<TComponent*> FAncestorList;
  Integer FDepth = 0;
};

// Reads the description in Stream (signature first) into Instance, or into a
// new component of the class it names when Instance is nullptr.
TComponent* ReadComponent(TStream* Stream, TComponent* Instance);
// Writes Instance as a description (signature first), with itself as root.
void WriteComponent(TStream* Stream, TComponent* Instance);
// Looks up a component by "Name" among the roots read so far: used for
// references to components of other forms ("Form2.Button1"). The program
// registers its forms' roots; none by default.
using TFindGlobalComponent = std::function<TComponent*(const std::string& Name)>;
void SetFindGlobalComponent(TFindGlobalComponent Finder);
TComponent* FindGlobalComponent(const std::string& Name);
