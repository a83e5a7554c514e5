/*
 * Loads and saves trees of components in a tagged binary stream. A component is stored as an
 * optional prefix byte, its class name, its own name, a property list and a child list, both lists
 * closed by vaNull. TReader finds or creates the components, sets properties through run-time type
 * information, and holds references by name in FFixups until the tree is complete. TWriter
 * produces the same layout, leaving out values equal to a default or to an ancestor's. Fields such
 * as FOwner, FParent, FAncestor and FPropPath describe the current spot in the tree and are
 * restored when a level ends.
 */
#include "platform/classes/Filer.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Not zero-terminated: it must be compared and written as exactly 4 bytes.
const char FilerSignature[4] = {'T', 'P', 'F', '0'};

// The 10-byte extended format of the stream: sign and 15-bit exponent over a
// 64-bit mantissa with an explicit integer bit. Converted by arithmetic so
// that the stream reads the same on any machine.
void EncodeExtended(Extended V, Byte Out[10]) {
  // signbit rather than V < 0, so that negative zero keeps its sign.
  bool Negative = std::signbit(V);
  if (Negative) V = -V;
  UInt64 Mantissa = 0;
  Integer Exponent = 0;
  if (V != 0) {
    int E = 0;
    Extended M = std::frexp(V, &E);  // V = M * 2^E, 0.5 <= M < 1
    // frexp yields a fraction in [0.5, 1) while the format counts from [1, 2), hence the - 1;
    // 16383 is the exponent bias. For V = 1, M is 0.5 and E is 1, so Exponent becomes 16383 and
    // the mantissa 2^63.
    Exponent = E - 1 + 16383;
    if (Exponent <= 0) {
      // Denormal: shift the mantissa down so that the exponent field is 0.
      M = std::ldexp(M, 64 + Exponent - 1);
      // Exponent field 0 shares the scale of field 1, which is why the shift above has one less
      // bit than the normal case.
      Exponent = 0;
    } else {
      M = std::ldexp(M, 64);
    }
    // Clamped before the cast, since converting a floating value outside the range of UInt64 is
    // undefined.
    if (M >= 18446744073709551615.0L) Mantissa = UINT64_MAX;
    else Mantissa = static_cast<UInt64>(M);
    // The largest exponent field with just the integer bit set is the infinity pattern, which
    // DecodeExtended turns back into HUGE_VALL.
    if (Exponent >= 0x7FFF) {
      Exponent = 0x7FFF;
      Mantissa = UInt64(1) << 63;
    }
  }
  // Low byte first, by shifting, so host byte order plays no part. The value 1 comes out as seven
  // 00 bytes, then 80, FF, 3F.
  for (int I = 0; I < 8; ++I) Out[I] = static_cast<Byte>(Mantissa >> (8 * I));
  Word SE = static_cast<Word>(Exponent | (Negative ? 0x8000 : 0));
  Out[8] = static_cast<Byte>(SE & 0xFF);
  Out[9] = static_cast<Byte>(SE >> 8);
}

Extended DecodeExtended(const Byte In[10]) {
  UInt64 Mantissa = 0;
  for (int I = 0; I < 8; ++I) Mantissa |= static_cast<UInt64>(In[I]) << (8 * I);
  Word SE = static_cast<Word>(In[8] | (In[9] << 8));
  bool Negative = (SE & 0x8000) != 0;
  Integer Exponent = SE & 0x7FFF;
  Extended V;
  if (Exponent == 0x7FFF) {
    // The shift drops the explicit integer bit, so the fraction alone decides: zero means
    // infinity, anything else NaN.
    V = (Mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else if (Exponent == 0) {
    V = std::ldexp(static_cast<Extended>(Mantissa), 1 - 16383 - 63);
  } else {
    // The mantissa is taken as a whole number, so its 63 fraction bits are scaled away together
    // with the bias: 2^63 with exponent 16383 gives 2^63 * 2^-63 = 1.
    V = std::ldexp(static_cast<Extended>(Mantissa), Exponent - 16383 - 63);
  }
  return Negative ? -V : V;
}

// 8-bit text from a stream: UTF-8 when it is, else the undeclared page.
std::string EightBitToUtf8(const std::string& Bytes) {
  if (IsValidUtf8(Bytes)) return Bytes;
  return CodePageToUtf8(Bytes, CP_ACP);
}

bool IsAscii(const std::string& S) {
  return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// One finder for the whole program. As a function static it is constructed on first use, so it can
// be set even during static initialisation elsewhere.
TFindGlobalComponent& GlobalFinder() {
  static TFindGlobalComponent F;
  return F;
}

}  // namespace

void SetFindGlobalComponent(TFindGlobalComponent Finder) { GlobalFinder() = std::move(Finder); }

// Gives null while no finder is installed, which callers treat the same as a name that is not
// found.
TComponent* FindGlobalComponent(const std::string& Name) {
  return GlobalFinder() ? GlobalFinder()(Name) : nullptr;
}

// ---------------------------------------------------------------------------
// TFiler

TFiler::TFiler(TStream* Stream, Integer) : FStream(Stream) {
  // Refused here because the later reads and writes use the stream without testing it. The buffer
  // size has no effect in this class.
  if (!Stream) throw EFilerError("No stream given to the filer");
}

TFiler::~TFiler() = default;

// ---------------------------------------------------------------------------
// TReader

// A reference to another component, resolved once every component is read.
struct TReader::TFixup {
  // These are plain pointers, so an entry must leave FFixups before its object is freed.
  // ReadComponent and ReadCollection see to that when they delete or clear.
  TPersistent* Instance;
  TComponent* Component;  // whose state held the reference
  PPropInfo Prop;
  // Kept as spelled in the stream; ResolveReference interprets it later.
  std::string Name;
  // The collection items being read when the reference was met: their
  // collection may be cleared later in the stream, which frees them.
  std::vector<TCollectionItem*> Items;
};

// Reading goes through FBytes rather than straight to FStream, so code that needs the current
// place in the data must ask the reader's Position, not the stream's.
TReader::TReader(TStream* Stream, Integer BufSize)
    : TFiler(Stream, BufSize), FBytes(Stream, "Stream read error") {}

// Defined here, where TFixup is a complete type, because destroying the unique_ptr entries of
// FFixups needs its definition.
TReader::~TReader() = default;

// Does not return. Several methods with a result end in this call and rely on it.
void TReader::ReadError(const std::string& Message) const {
  throw EReadError(Message);
}

// Bounds the recursion that nested components, collections and skipped values cause, so that a
// deeply nested stream ends in an error rather than an exhausted stack. Pair it with Leave,
// normally through a scope guard.
void TReader::Enter() {
  if (++FDepth > MaxFilerDepth) {
    // Taken back before throwing, because the caller has not yet set up the guard that would call
    // Leave.
    --FDepth;
    ReadError("Stream nested deeper than " + std::to_string(MaxFilerDepth) + " levels at offset " +
              std::to_string(Position()));
  }
}

void TReader::ReadBytes(void* Buffer, Int64 Count) {
  // Must precede the cast to size_t, which would turn a negative count into a huge one.
  if (Count < 0) ReadError("Stream read error");
  FBytes.Read(Buffer, static_cast<size_t>(Count));
}

Byte TReader::ReadByte() {
  Byte B;
  ReadBytes(&B, 1);
  return B;
}

// A 32-bit count of UnitSize-byte units that must fit in what remains.
Int64 TReader::ReadCount(Int64 UnitSize) {
  Byte B[4];
  ReadBytes(B, 4);
  // Assembled unsigned and then read as signed, so a length with its top bit set turns negative
  // and fails the test below.
  Int64 Count = static_cast<Integer>(static_cast<Cardinal>(B[0]) | (static_cast<Cardinal>(B[1]) << 8) |
                                     (static_cast<Cardinal>(B[2]) << 16) | (static_cast<Cardinal>(B[3]) << 24));
  // Dividing what remains avoids the overflow that multiplying the count could cause: with 7 bytes
  // left and 2-byte units, at most 3 units pass. Callers allocate from the result, so a false
  // length is caught before any memory is asked for.
  if (Count < 0 || Count > Remaining() / UnitSize)
    ReadError("Length " + std::to_string(Count) + " at offset " + std::to_string(Position() - 4) +
              " runs past the end of the stream");
  return Count;
}

// Consumes the type byte. The range test comes before the cast, so callers can switch on the
// result without meeting a number beyond vaLast.
TValueType TReader::ReadValue() {
  Byte B = ReadByte();
  if (B > vaLast)
    ReadError("Invalid stream format: value type " + std::to_string(B) + " at offset " +
              std::to_string(Position() - 1));
  return static_cast<TValueType>(B);
}

// Peeks at the type byte by reading it and putting it back. An unknown type throws from ReadValue,
// before the byte is put back.
TValueType TReader::NextValue() {
  TValueType V = ReadValue();
  Unread();
  return V;
}

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) {
    // Put back before failing, so that the position is still at the start of the value and
    // ReadProperty can step over it whole.
    Unread();
    ReadError("Invalid property value at offset " + std::to_string(Position()));
  }
}

bool TReader::EndOfList() {
  // A raw look: the next byte may be a component's prefix, not a value.
  Byte B = ReadByte();
  // The terminator stays in the stream, so a loop on EndOfList must be followed by ReadListEnd. In
  // a property list the byte tested is the length of the next name.
  Unread();
  return B == vaNull;
}
void TReader::ReadListBegin() { CheckValue(vaList); }
void TReader::ReadListEnd() { CheckValue(vaNull); }

void TReader::ReadSignature() {
  char S[4];
  // Tested first, so that a stream shorter than the signature is reported as a wrong format and
  // not as a failed read.
  if (Remaining() < 4) ReadError("Invalid stream format");
  ReadBytes(S, 4);
  if (std::memcmp(S, FilerSignature, 4) != 0) ReadError("Invalid stream format");
}

bool TReader::ReadBoolean() {
  TValueType V = ReadValue();
  if (V == vaTrue) return true;
  if (V == vaFalse) return false;
  ReadError("Invalid property value at offset " + std::to_string(Position() - 1));
}

// Accepts the four integer widths, because WriteInteger picks the narrowest that holds the value
// and the reader cannot know which one was used.
Int64 TReader::ReadInt64() {
  TValueType V = ReadValue();
  switch (V) {
    case vaInt8: {
      Byte B = ReadByte();
      // The signed cast extends the sign: byte FF becomes -1, not 255.
      return static_cast<int8_t>(B);
    }
    case vaInt16: {
      Byte B[2];
      ReadBytes(B, 2);
      // Joined unsigned first, then reinterpreted as signed: the bytes 00 80 give 0x8000, which is
      // -32768.
      return static_cast<int16_t>(static_cast<uint16_t>(B[0] | (B[1] << 8)));
    }
    case vaInt32: {
      Byte B[4];
      ReadBytes(B, 4);
      return static_cast<Integer>(static_cast<Cardinal>(B[0]) | (static_cast<Cardinal>(B[1]) << 8) |
                                  (static_cast<Cardinal>(B[2]) << 16) | (static_cast<Cardinal>(B[3]) << 24));
    }
    case vaInt64: {
      Byte B[8];
      ReadBytes(B, 8);
      UInt64 U = 0;
      for (int I = 0; I < 8; ++I) U |= static_cast<UInt64>(B[I]) << (8 * I);
      return static_cast<Int64>(U);
    }
    default:
      ReadError("Invalid property value at offset " + std::to_string(Position() - 1));
  }
}

Integer TReader::ReadInteger() {
  // Refused rather than truncated; the three narrower widths fit an Integer, so the cast below
  // loses nothing.
  if (NextValue() == vaInt64) ReadError("Invalid property value at offset " + std::to_string(Position()));
  return static_cast<Integer>(ReadInt64());
}

// Peeks at the type and hands it to the matching reader. ReadSingle, ReadDate and ReadCurrency
// call back here for types other than their own, while this method calls them just for their own
// type, so the mutual calls end after one round.
Extended TReader::ReadFloat() {
  TValueType V = NextValue();
  Extended Result;
  switch (V) {
    case vaExtended: {
      ReadValue();
      Byte B[10];
      ReadBytes(B, 10);
      Result = DecodeExtended(B);
      break;
    }
    case vaSingle: Result = ReadSingle(); break;
    case vaDate: Result = ReadDate(); break;
    // Currency is held as ten-thousandths: a stored 123400 is 12.34.
    case vaCurrency: Result = static_cast<Extended>(ReadCurrency()) / 10000; break;
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: Result = static_cast<Extended>(ReadInt64()); break;
    default: ReadError("Invalid property value at offset " + std::to_string(Position()));
  }
  // No infinity or NaN enters the program from a file.
  if (!std::isfinite(Result)) ReadError("Invalid floating point value at offset " + std::to_string(Position()));
  return Result;
}

Single TReader::ReadSingle() {
  TValueType V = NextValue();
  if (V != vaSingle) {
    Extended E = ReadFloat();
    // The bound is the largest finite Single. A larger value has no Single to be converted to, so
    // it is refused before the cast.
    if (std::fabs(E) > 3.4028234663852886e38L) ReadError("Invalid floating point value at offset " + std::to_string(Position()));
    return static_cast<Single>(E);
  }
  ReadValue();
  Byte B[4];
  ReadBytes(B, 4);
  Single S;
  std::memcpy(&S, B, 4);
  if (!std::isfinite(S)) ReadError("Invalid floating point value at offset " + std::to_string(Position()));
  return S;
}

Double TReader::ReadDate() {
  TValueType V = NextValue();
  if (V != vaDate) return static_cast<Double>(ReadFloat());
  ReadValue();
  Byte B[8];
  ReadBytes(B, 8);
  Double D;
  std::memcpy(&D, B, 8);
  if (!std::isfinite(D)) ReadError("Invalid floating point value at offset " + std::to_string(Position()));
  return D;
}

// Returns ten-thousandths, not units. Other numeric types are scaled and rounded to that form, so
// a float 12.34 gives 123400.
Int64 TReader::ReadCurrency() {
  TValueType V = NextValue();
  if (V != vaCurrency) {
    Extended E = ReadFloat() * 10000;
    // Kept just under 2^63, about 9.22e18, so that llround cannot overflow its result.
    if (std::fabs(E) >= 9.2e18L) ReadError("Invalid property value at offset " + std::to_string(Position()));
    return static_cast<Int64>(std::llround(E));
  }
  ReadValue();
  Byte B[8];
  ReadBytes(B, 8);
  UInt64 U = 0;
  for (int I = 0; I < 8; ++I) U |= static_cast<UInt64>(B[I]) << (8 * I);
  return static_cast<Int64>(U);
}

// Expects the type byte to be consumed already and passed as Kind. Returns the bytes unconverted;
// the short kinds have a one-byte length, the long ones a 32-bit count.
std::string TReader::ReadRawString(TValueType Kind) {
  std::string S;
  switch (Kind) {
    case vaString: case vaIdent: {
      Byte Len = ReadByte();
      S.resize(Len);
      ReadBytes(S.data(), Len);
      return S;
    }
    case vaLString: case vaUTF8String: {
      Int64 Len = ReadCount(1);
      S.resize(static_cast<size_t>(Len));
      ReadBytes(S.data(), Len);
      return S;
    }
    default:
      ReadError("Invalid property value at offset " + std::to_string(Position() - 1));
  }
}

std::string TReader::ReadString() {
  TValueType V = ReadValue();
  switch (V) {
    case vaString: case vaLString: case vaUTF8String:
      // Even text tagged as UTF-8 is checked, and converted from the code page if it is not valid.
      return EightBitToUtf8(ReadRawString(V));
    case vaWString: {
      // The count is in 16-bit units, not bytes, so both the limit and the buffer work with 2
      // bytes per unit.
      Int64 Count = ReadCount(2);
      std::vector<Byte> B(static_cast<size_t>(Count) * 2);
      ReadBytes(B.data(), Count * 2);
      WideString W(static_cast<size_t>(Count), u'\0');
      // Low byte first: the bytes 41 00 make u'A'.
      for (size_t I = 0; I < W.size(); ++I) W[I] = static_cast<char16_t>(B[2 * I] | (B[2 * I + 1] << 8));
      return WideToUtf8(W);
    }
    default:
      ReadError("Invalid property value at offset " + std::to_string(Position() - 1));
  }
}

// Wide text is taken unit by unit, without a detour through UTF-8 that could alter unpaired
// surrogates. Other string kinds go through ReadString and are widened.
WideString TReader::ReadWideString() {
  if (NextValue() == vaWString) {
    ReadValue();
    Int64 Count = ReadCount(2);
    std::vector<Byte> B(static_cast<size_t>(Count) * 2);
    ReadBytes(B.data(), Count * 2);
    WideString W(static_cast<size_t>(Count), u'\0');
    for (size_t I = 0; I < W.size(); ++I) W[I] = static_cast<char16_t>(B[2 * I] | (B[2 * I + 1] << 8));
    return W;
  }
  return Utf8ToWide(ReadString());
}

char TReader::ReadChar() {
  std::string S = ReadString();
  if (S.size() != 1) ReadError("Invalid property value at offset " + std::to_string(Position()));
  return S[0];
}

char16_t TReader::ReadWideChar() {
  WideString W = ReadWideString();
  if (W.size() != 1) ReadError("Invalid property value at offset " + std::to_string(Position()));
  return W[0];
}

// The counterpart of WriteIdent, which stores these four words as bare type bytes. They are turned
// back into text here, so callers can look up a name without caring how it was stored.
std::string TReader::ReadIdent() {
  TValueType V = ReadValue();
  switch (V) {
    case vaIdent: return ReadRawString(vaIdent);
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: ReadError("Invalid property value at offset " + std::to_string(Position() - 1));
  }
}

// For class, component, property and set element names: a length byte and the bytes, with no type
// byte in front and no conversion.
std::string TReader::ReadStr() {
  Byte Len = ReadByte();
  std::string S(Len, '\0');
  ReadBytes(S.data(), Len);
  return S;
}

std::vector<Byte> TReader::ReadBinary() {
  CheckValue(vaBinary);
  Int64 Count = ReadCount(1);
  std::vector<Byte> Data(static_cast<size_t>(Count));
  ReadBytes(Data.data(), Count);
  return Data;
}

// Steps over one complete value, nested ones included, leaving the position at what follows it.
// Used when an error handler chooses to go on past a property that was not read.
void TReader::SkipValue() {
  Enter();
  TScopeGuard Depth([this] { Leave(); });
  TValueType V = ReadValue();
  switch (V) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8: ReadByte(); break;
    case vaInt16: { Byte B[2]; ReadBytes(B, 2); } break;
    case vaInt32: case vaSingle: { Byte B[4]; ReadBytes(B, 4); } break;
    case vaExtended: { Byte B[10]; ReadBytes(B, 10); } break;
    case vaCurrency: case vaDate: case vaInt64: { Byte B[8]; ReadBytes(B, 8); } break;
    case vaString: case vaIdent: case vaLString: case vaUTF8String: ReadRawString(V); break;
    case vaWString: {
      Int64 Count = ReadCount(2);
      std::vector<Byte> B(static_cast<size_t>(Count) * 2);
      ReadBytes(B.data(), Count * 2);
      break;
    }
    case vaBinary: {
      Int64 Count = ReadCount(1);
      std::vector<Byte> B(static_cast<size_t>(Count));
      ReadBytes(B.data(), Count);
      break;
    }
    case vaSet:
      // A set is a run of names closed by an empty one, which this loop consumes as well.
      while (!ReadStr().empty()) {}
      break;
    case vaCollection:
      while (!EndOfList()) {
        TValueType N = NextValue();
        // An item may carry a number in front of its list, which has no meaning here and is
        // dropped.
        if (N == vaInt8 || N == vaInt16 || N == vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          // An item holds name and value pairs; the name has no type byte, so it is read apart
          // from the value.
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
  }
}

// Called back from the object's DefineProperties, which offers the names it knows one after the
// other. The one equal to FPropName, set by ReadPropPath, reads its value; the others do nothing.
void TReader::DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc,
                             bool) {
  if (!FPropName.empty() && ReadData && SameIdent(Name, FPropName)) {
    // Cleared before reading, as a sign that the name was taken. ReadPropPath reports the property
    // as missing if it is still set afterwards.
    FPropName.clear();
    ReadData(this);
  }
}

void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc,
                                   bool) {
  if (!FPropName.empty() && ReadData && SameIdent(Name, FPropName)) {
    FPropName.clear();
    // The whole block is read first, so the reader ends up at the next property however much of it
    // ReadData uses.
    std::vector<Byte> Data = ReadBinary();
    TMemoryStream M;
    if (!Data.empty()) M.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    // Writing left the position at the end; ReadData must begin at the start.
    M.SetPosition(0);
    ReadData(&M);
  }
}

// A prefix is recognised by a high half of F, with the flags in the low three bits. Without one,
// the byte is already the length of the class name and is put back.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
  Flags = {};
  AChildPos = 0;
  if (Remaining() < 1) ReadError("Stream read error");
  Byte B = ReadByte();
  if ((B & 0xF0) == 0xF0) {
    Flags = TFilerFlags::FromBits(B & 0x07);
    if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
  } else {
    Unread();
  }
}

// Returns true when the handler chose to go on. With no handler installed an error is not handled,
// and ReadProperty rethrows it.
bool TReader::Error(const std::string& Message) {
  bool Handled = false;
  if (FOnError) FOnError(this, Message, Handled);
  return Handled;
}

// Asks the event handler first, then the class registry, then the root's fields; the first answer
// wins. The check at the end applies to whichever source answered, so a class that is no creatable
// component is refused even when a handler supplied it.
TClass TReader::FindComponentClass(const std::string& ClassName) {
  TClass Result = nullptr;
  if (FOnFindComponentClass) FOnFindComponentClass(this, ClassName, Result);
  if (!Result) Result = GetClass(ClassName);
  // The root's published fields name classes too, registered or not.
  if (!Result && FRoot) Result = FRoot->ClassType()->FindFieldClass(ClassName);
  if (!Result) throw EClassNotFound("Class " + ClassName + " not found");
  if (!Result->InheritsFrom(TComponent::StaticClass()) || !Result->CanCreateOwned())
    ReadError("Invalid class type " + ClassName);
  return Result;
}

TMethod TReader::FindMethodValue(const std::string& Name) {
  TMethod Result;
  bool Failed = true;
  if (FOnFindMethod) {
    FOnFindMethod(this, Name, Result, Failed);
    // A handler's answer counts once it has set Code; otherwise the root's own methods are
    // searched.
    if (Result.Code) return Result;
  }
  if (FRoot) {
    if (const TMethodInfo* M = FRoot->ClassType()->FindMethod(Name)) {
      // The event is bound to the root instance, whichever component the property belongs to.
      // TWriter relies on this and names just those methods whose Data is the root.
      Result.Data = FRoot;
      Result.Code = M->Code;
      return Result;
    }
  }
  throw EMethodNotFound("Method '" + Name + "' not found");
}

// Reads one component with its state. The target is the one passed in, an inherited one found by
// name in FOwner, or a new one. Whatever this call constructs itself is deleted again if reading
// fails.
TComponent* TReader::ReadComponent(TComponent* Component) {
  Enter();
  TScopeGuard Depth([this] { Leave(); });
  TFilerFlags Flags;
  Integer ChildPos = 0;
  ReadPrefix(Flags, ChildPos);
  std::string CompClassName = ReadStr();
  std::string CompName = ReadStr();
  TComponent* Result = Component;
  bool Created = false;
  try {
    if (!Result) {
      // An inherited component has been built from the ancestor already, so it is looked up and
      // updated instead of created a second time.
      if (Flags.Contains(ffInherited)) {
        Result = FOwner ? FOwner->FindComponent(CompName) : nullptr;
        if (!Result) ReadError("Ancestor for '" + CompName + "' not found");
      } else {
        TClass ComponentClass = FindComponentClass(CompClassName);
        // The handler may supply the instance. Created then stays false, and a failure does not
        // delete what the handler made.
        if (FOnCreateComponent) FOnCreateComponent(this, ComponentClass, Result);
        if (!Result) {
          try {
            Result = CreateComponent(ComponentClass, FOwner);
          } catch (const EInvalidOperation& E) {
            // Turned into a read error so that ReadProperty and callers that catch EReadError see
            // it.
            ReadError(E.Message());
          }
          Created = true;
        }
        if (Flags.Contains(ffInline)) Result->SetInline(true);
        std::string NewName = CompName;
        // The handler can change the name before it is set, for example to avoid a clash in the
        // owner.
        if (FOnSetName) FOnSetName(this, Result, NewName);
        try {
          Result->SetName(NewName);
        } catch (const EComponentError& E) {
          ReadError(E.Message());
        }
      }
    }
    Result->Loading();
    Result->ReadingStarted();
    // Entered once even if met again, since ReadRootComponent calls Loaded for each entry.
    if (std::find(FLoaded.begin(), FLoaded.end(), Result) == FLoaded.end()) FLoaded.push_back(Result);
    if (!Component && FParent && Result->HasParent()) Result->SetParentComponent(FParent);
    if (Flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(Result, ChildPos);
    TComponent* OldReading = FReading;
    // References met while this state is read record FReading, so that they can be dropped if the
    // component is deleted.
    FReading = Result;
    // Runs before the catch block below, so FReading does not point to a component about to be
    // deleted.
    TScopeGuard Reading([&] { FReading = OldReading; });
    Result->ReadState(this);
    Result->ReadingDone();
  } catch (...) {
    if (Created) {
      // It takes with it the components it owns or holds as children, those
      // already read below it included: none may stay on the lists.
      auto Within = [Result](TComponent* C) {
        for (TComponent* O = C; O; O = O->Owner())
          if (O == Result) return true;
        for (TComponent* P = C; P; P = P->HasParent() ? P->GetParentComponent() : nullptr)
          if (P == Result) return true;
        return false;
      };
      FLoaded.erase(std::remove_if(FLoaded.begin(), FLoaded.end(), Within), FLoaded.end());
      // Their references die with them.
      FFixups.erase(std::remove_if(FFixups.begin(), FFixups.end(),
                                   [&](const std::unique_ptr<TFixup>& F) {
                                     return F->Instance == Result || (F->Component && Within(F->Component));
                                   }),
                    FFixups.end());
      // Must come last: Within follows owner and parent links of objects that this delete takes
      // away.
      delete Result;
    }
    throw;
  }
  return Result;
}

// Reads the two lists of a component: its properties, then its children, each closed by its own
// terminator. Children are read with the owner and parent this instance names; the old ones return
// afterwards, so that its siblings get theirs.
void TReader::ReadData(TComponent* Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  TComponent* OldOwner = FOwner;
  TComponent* OldParent = FParent;
  FOwner = Instance->GetChildOwner();
  // When the instance names no owner for its children, the root owns them, and the instance itself
  // does so if there is no root.
  if (!FOwner) FOwner = FRoot ? FRoot : Instance;
  FParent = Instance->GetChildParent();
  TScopeGuard Guard([&] {
    FOwner = OldOwner;
    FParent = OldParent;
  });
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Reads a run of components that have no common root in the stream, each with its own signature.
// AOwner stands in as the root, so that names and references are looked up in it.
void TReader::ReadComponents(TComponent* AOwner, TComponent* AParent, const TGetChildProc& Proc) {
  TComponent* OldRoot = FRoot;
  TComponent* OldOwner = FOwner;
  TComponent* OldParent = FParent;
  FRoot = AOwner;
  FOwner = AOwner;
  FParent = AParent;
  TScopeGuard Guard([&] {
    FRoot = OldRoot;
    FOwner = OldOwner;
    FParent = OldParent;
  });
  while (!EndOfList()) {
    ReadSignature();
    TComponent* C = ReadComponent(nullptr);
    if (Proc) Proc(C);
  }
  ReadListEnd();
  // Has to happen before the guard restores FRoot, since ResolveReference searches the current
  // root.
  FixupReferences();
}

// Reads a whole tree. The class name in the stream matters when Root is null and has to be
// created; for a given Root its state is simply read into it. On failure a Root created here is
// deleted, a given one is left to the caller.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  TFilerFlags Flags;
  Integer ChildPos = 0;
  ReadPrefix(Flags, ChildPos);
  std::string RootClassName = ReadStr();
  std::string RootName = ReadStr();
  bool Created = false;
  if (!Root) {
    TClass C = FindClass(RootClassName);
    if (!C->InheritsFrom(TComponent::StaticClass()) || !C->CanCreateOwned())
      ReadError("Invalid class type " + RootClassName);
    Root = CreateComponent(C, nullptr);
    Created = true;
  }
  try {
    FRoot = Root;
    FLookupRoot = Root;
    // At design time, or when the stream names no root, the component keeps the name it has.
    if (!Root->ComponentState().Contains(csDesigning) && !RootName.empty() &&
        !SameIdent(Root->Name(), RootName)) {
      // A second instance of the same form takes the next free name.
      std::string Unique = RootName;
      TComponent* O = Root->Owner();
      // If the owner already has another Form1, Form1_1 is tried, then Form1_2 and so on. Finding
      // Root itself under the name does not count as taken, and without an owner the stored name
      // is used unchanged.
      for (Integer I = 1; O && O->FindComponent(Unique) && O->FindComponent(Unique) != Root; ++I)
        Unique = RootName + "_" + std::to_string(I);
      try {
        Root->SetName(Unique);
      } catch (const EComponentError& E) {
        ReadError(E.Message());
      }
    }
    Root->Loading();
    Root->ReadingStarted();
    // Placed in front, so that Loaded reaches the root before the components read below it.
    FLoaded.insert(FLoaded.begin(), Root);
    FOwner = Root;
    FParent = Root;
    FReading = Root;
    Root->ReadState(this);
    Root->ReadingDone();
    // Inside the try block, so that a reference that cannot be set undoes the load like any other
    // error.
    FixupReferences();
  } catch (...) {
    // Loaded will not run for these components, so the two states are cleared by hand. This comes
    // before the delete, while the pointers on the list still hold.
    for (TComponent* C : FLoaded) {
      C->FComponentState.Exclude(csLoading);
      C->FComponentState.Exclude(csReading);
    }
    FLoaded.clear();
    FFixups.clear();
    if (Created) delete Root;
    throw;
  }
  // Loaded runs once everything, references included, is in place.
  std::vector<TComponent*> Loaded;
  // Moved to a local list, so FLoaded is empty again even if one of the Loaded calls throws.
  Loaded.swap(FLoaded);
  for (TComponent* C : Loaded) C->Loaded();
  return Root;
}

// Understands the forms ComponentRefName writes. Edit1 is looked up in the root, Owner is the root
// itself, Form2.Edit1 is Edit1 within the global component Form2, and Form2.Owner is Form2. A name
// whose first part is unknown goes to the global finder as a whole. Null means not found.
TComponent* TReader::ResolveReference(const std::string& Name) {
  std::string N = Name;
  if (FOnReferenceName) FOnReferenceName(this, N);
  TComponent* Root = FRoot;
  if (!Root) return FindGlobalComponent(N);
  if (SameIdent(N, "Owner")) return Root;
  if (TComponent* C = Root->FindComponent(N)) return C;
  if (SameIdent(N, Root->Name())) return Root;
  size_t Dot = N.find('.');
  if (Dot != std::string::npos) {
    std::string First = N.substr(0, Dot);
    std::string Rest = N.substr(Dot + 1);
    TComponent* Base = SameIdent(First, Root->Name()) ? Root : FindGlobalComponent(First);
    if (Base) {
      if (SameIdent(Rest, "Owner")) return Base;
      return Base->FindComponent(Rest);
    }
  }
  return FindGlobalComponent(N);
}

void TReader::FixupReferences() {
  std::vector<std::unique_ptr<TFixup>> Fixups;
  // Taken off the member first, so no entry is left pending if setting one of them throws.
  Fixups.swap(FFixups);
  for (const auto& F : Fixups) {
    // A reference to a component nobody has loaded stays nil, as a form that
    // names a component of a form not yet created does.
    TComponent* Target = ResolveReference(F->Name);
    if (!Target) continue;
    if (F->Prop->SetObj) {
      try {
        F->Prop->SetObj(F->Instance, Target);
      } catch (const EPropertyError& E) {
        ReadError("Error reading " + F->Prop->Name + ": " + E.Message());
      }
    }
  }
}

// Reads one name and its value. A read error gets the property's name put in front and is offered
// to the error handler; if it is handled, reading goes on, otherwise it is thrown again.
void TReader::ReadProperty(TPersistent* AInstance) {
  std::string Name = ReadStr();
  Int64 Start = Position();
  try {
    ReadPropPath(AInstance, Name);
  } catch (const EReadError& E) {
    std::string Prefix;
    if (auto* C = dynamic_cast<TComponent*>(AInstance)) Prefix = C->Name();
    else if (AInstance) Prefix = AInstance->ClassName();
    std::string Message = E.Message();
    // A collection item's property is read inside that of its component, so an error can pass
    // through here twice. The innermost text is the most exact and is kept.
    if (Message.rfind("Error reading ", 0) != 0)
      Message = "Error reading " + Prefix + (Prefix.empty() ? "" : ".") + Name + ": " + Message;
    if (FPropName.empty() && Error(Message)) {
      // An unchanged position means the value was not touched, so it still has to be stepped over
      // to reach the next name.
      if (Position() == Start) SkipValue();
      return;
    }
    if (!FPropName.empty() && Error(Message)) {
      FPropName.clear();
      if (Position() == Start) SkipValue();
      return;
    }
    FPropName.clear();
    throw EReadError(Message);
  }
}

// Follows a dotted name through nested objects: for Font.Size it gets the object behind Font, then
// reads Size into that. The last part may be a published property or one the object defines
// itself.
void TReader::ReadPropPath(TPersistent* Instance, const std::string& Path) {
  TPersistent* Current = Instance;
  size_t Start = 0;
  for (;;) {
    size_t Dot = Path.find('.', Start);
    std::string Part = Path.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
    if (Dot == std::string::npos) {
      PPropInfo Prop = GetPropInfo(Current, Part);
      if (Prop) {
        ReadPropValue(Current, Prop);
        return;
      }
      // Not published: perhaps a value the object defines itself.
      FPropName = Part;
      Current->DefineProperties(this);
      if (!FPropName.empty()) {
        FPropName.clear();
        ReadError("Property " + Part + " does not exist");
      }
      return;
    }
    PPropInfo Prop = GetPropInfo(Current, Part);
    if (!Prop) ReadError("Property " + Part + " does not exist");
    // An inner part must be an object that can be fetched, because the rest of the path is applied
    // to the existing object; nothing is created on the way.
    if (Prop->Kind() != tkClass || !Prop->GetObj) ReadError("Invalid property path");
    TObject* Obj = Prop->GetObj(Current);
    auto* Next = dynamic_cast<TPersistent*>(Obj);
    if (!Next) ReadError("Invalid property path");
    // A component here is a reference to another one, not a part of this one.
    if (auto* C = dynamic_cast<TComponent*>(Next); C && !C->ComponentStyle().Contains(csSubComponent))
      ReadError("Invalid property path");
    Current = Next;
    Start = Dot + 1;
  }
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo Prop) {
  TTypeKind Kind = Prop->Kind();
  // Class properties are exempt, since a collection is filled in place and needs no setter. The
  // branches that do assign an object test for one themselves.
  if (Kind != tkClass && !Prop->Writable()) ReadError("Property " + Prop->Name + " is read-only");
  switch (Kind) {
    case tkInteger: {
      Int64 V;
      // Integers can be stored as named constants. The map registered for the property's type
      // turns the name into a number; without a map, or with a name it does not know, the value is
      // invalid.
      if (NextValue() == vaIdent) {
        std::string Ident = ReadIdent();
        TIdentToInt Map = FindIdentToInt(Prop->PropType);
        Integer I = 0;
        if (!Map || !Map(Ident, I)) ReadError("Invalid property value");
        V = I;
      } else {
        V = ReadInteger();
      }
      Prop->SetOrd(Instance, V);
      break;
    }
    case tkChar: Prop->SetOrd(Instance, static_cast<unsigned char>(ReadChar())); break;
    case tkWChar: Prop->SetOrd(Instance, ReadWideChar()); break;
    case tkEnumeration: {
      Integer V;
      TValueType N = NextValue();
      if (N == vaFalse || N == vaTrue) V = ReadBoolean() ? 1 : 0;
      else V = GetEnumValue(Prop->PropType, ReadIdent());
      // Also catches a name the type does not know, as far as that comes back negative, before it
      // reaches the setter.
      if (V < 0 || V > Prop->PropType->MaxValue) ReadError("Invalid property value");
      Prop->SetOrd(Instance, V);
      break;
    }
    case tkSet: {
      CheckValue(vaSet);
      UInt64 Bits = 0;
      for (;;) {
        std::string N = ReadStr();
        if (N.empty()) break;
        Integer V = GetEnumValue(Prop->PropType->CompType, N);
        if (V < 0 || V > 63) ReadError("Invalid property value");
        // One bit per element: elements with ordinals 0 and 3 give 1 + 8 = 9. The range test above
        // keeps the shift within 64 bits.
        Bits |= UInt64(1) << V;
      }
      Prop->SetOrd(Instance, static_cast<Int64>(Bits));
      break;
    }
    case tkFloat:
      switch (Prop->PropType->FloatType) {
        case ftSingle: Prop->SetFloat(Instance, ReadSingle()); break;
        case ftCurr: Prop->SetFloat(Instance, static_cast<Extended>(ReadCurrency()) / 10000); break;
        default:
          if (Prop->PropType == TypeInfoDateTime()) Prop->SetFloat(Instance, ReadDate());
          else Prop->SetFloat(Instance, ReadFloat());
      }
      break;
    case tkString: case tkLString: case tkUString:
      Prop->SetStr(Instance, ReadString());
      break;
    case tkWString: Prop->SetWStr(Instance, ReadWideString()); break;
    case tkInt64: Prop->SetOrd(Instance, ReadInt64()); break;
    case tkMethod: {
      if (NextValue() == vaNil) {
        ReadValue();
        Prop->SetMethod(Instance, TMethod{});
        break;
      }
      std::string Name = ReadIdent();
      TMethod M = FindMethodValue(Name);
      try {
        Prop->SetMethod(Instance, M);
      } catch (const EInvalidCast&) {
        ReadError("Method '" + Name + "' does not match the parameters of " + Prop->Name);
      }
      break;
    }
    case tkClass: {
      TValueType N = NextValue();
      if (N == vaCollection) {
        ReadValue();
        // The items go into the collection the object already holds; one is not created here.
        auto* C = Prop->GetObj ? dynamic_cast<TCollection*>(Prop->GetObj(Instance)) : nullptr;
        if (!C) ReadError("Invalid property value");
        ReadCollection(C);
      } else if (N == vaNil) {
        ReadValue();
        if (!Prop->SetObj) ReadError("Property " + Prop->Name + " is read-only");
        Prop->SetObj(Instance, nullptr);
      } else if (N == vaIdent) {
        if (!Prop->SetObj) ReadError("Property " + Prop->Name + " is read-only");
        // The component named may come later in the stream, so its name is noted and resolved by
        // FixupReferences.
        auto F = std::make_unique<TFixup>();
        F->Instance = Instance;
        F->Component = FReading;
        F->Prop = Prop;
        F->Name = ReadIdent();
        // A copy of the enclosing items, innermost last, so that ReadCollection can find and drop
        // this reference if one of their collections is cleared.
        F->Items = FItemStack;
        FFixups.push_back(std::move(F));
      } else {
        ReadError("Invalid property value");
      }
      break;
    }
    default:
      ReadError("Invalid property value");
  }
}

// Expects the vaCollection byte to be consumed already. Replaces the items with those of the
// stream, and keeps BeginUpdate and EndUpdate paired on success and on failure.
void TReader::ReadCollection(TCollection* Collection) {
  Enter();
  TScopeGuard Depth([this] { Leave(); });
  size_t StackSize = FItemStack.size();
  Collection->BeginUpdate();
  try {
    // An empty list in the stream leaves the existing items as they are.
    if (!EndOfList()) {
      // Clearing frees the items: references pending inside them go too.
      FFixups.erase(std::remove_if(FFixups.begin(), FFixups.end(),
                                   [&](const std::unique_ptr<TFixup>& F) {
                                     return std::any_of(F->Items.begin(), F->Items.end(), [&](TCollectionItem* I) {
                                       return I->Collection() == Collection;
                                     });
                                   }),
                    FFixups.end());
      Collection->Clear();
    }
    while (!EndOfList()) {
      TValueType N = NextValue();
      if (N == vaInt8 || N == vaInt16 || N == vaInt32) ReadInteger();
      TCollectionItem* Item = Collection->Add();
      ReadListBegin();
      // References met in the item's properties copy this stack, so the item must be on it while
      // they are read.
      FItemStack.push_back(Item);
      while (!EndOfList()) ReadProperty(Item);
      FItemStack.pop_back();
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    // Removes the item that was being read when the error came, leaving the stack as the enclosing
    // collection had it.
    FItemStack.resize(StackSize);
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

// ---------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {}

TWriter::~TWriter() = default;

// Uses the same limit as the reader, so that component and collection nesting too deep to load is
// refused when saving.
void TWriter::Enter() {
  if (++FDepth > MaxFilerDepth) {
    --FDepth;
    throw EWriteError("Objects nested deeper than " + std::to_string(MaxFilerDepth) + " levels");
  }
}

void TWriter::WriteBytes(const void* Buffer, Int64 Count) {
  // An empty value writes nothing, so a null pointer from an empty buffer is not passed on.
  if (Count > 0) FStream->WriteBuffer(Buffer, Count);
}

void TWriter::WriteValue(TValueType Value) {
  Byte B = Value;
  WriteBytes(&B, 1);
}

void TWriter::WriteSignature() { WriteBytes(FilerSignature, 4); }
void TWriter::WriteListBegin() { WriteValue(vaList); }
void TWriter::WriteListEnd() { WriteValue(vaNull); }
void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteChar(char Value) { WriteString(std::string(1, Value)); }

void TWriter::WriteWideChar(char16_t Value) { WriteWideString(WideString(1, Value)); }

void TWriter::WriteInteger(Integer Value) { WriteInteger(static_cast<Int64>(Value)); }

// Size must not exceed 8, the length of the buffer. The low bytes go first, taken by shifting, so
// the result does not depend on host byte order.
void TWriter::WriteTagged(TValueType Type, UInt64 Bits, int Size) {
  WriteValue(Type);
  Byte B[8];
  for (int I = 0; I < Size; ++I) B[I] = static_cast<Byte>(Bits >> (8 * I));
  WriteBytes(B, Size);
}

// Picks the narrowest type that holds the value: -2 is written as vaInt8 with the byte FE, 300 as
// vaInt16 with 2C 01.
void TWriter::WriteInteger(Int64 Value) {
  // Two's complement: the low bytes of the 64-bit pattern are the narrow value's.
  const auto U = static_cast<UInt64>(Value);
  if (Value >= INT8_MIN && Value <= INT8_MAX) WriteTagged(vaInt8, U, 1);
  else if (Value >= INT16_MIN && Value <= INT16_MAX) WriteTagged(vaInt16, U, 2);
  else if (Value >= INT32_MIN && Value <= INT32_MAX) WriteTagged(vaInt32, U, 4);
  else WriteTagged(vaInt64, U, 8);
}

namespace {
void RequireFinite(Extended V) {
  // No infinity or NaN is ever written to a file.
  if (!std::isfinite(V)) throw EWriteError("Cannot write a non-finite floating point value");
}
}  // namespace

void TWriter::WriteFloat(Extended Value) {
  RequireFinite(Value);
  WriteValue(vaExtended);
  Byte B[10];
  EncodeExtended(Value, B);
  WriteBytes(B, 10);
}

void TWriter::WriteSingle(Single Value) {
  RequireFinite(Value);
  uint32_t Bits;
  std::memcpy(&Bits, &Value, 4);
  WriteTagged(vaSingle, Bits, 4);
}

void TWriter::WriteDate(Double Value) {
  RequireFinite(Value);
  UInt64 Bits;
  std::memcpy(&Bits, &Value, 8);
  WriteTagged(vaDate, Bits, 8);
}

void TWriter::WriteCurrency(Int64 TenThousandths) {
  WriteTagged(vaCurrency, static_cast<UInt64>(TenThousandths), 8);
}

namespace {
void PutLength(TStream* S, size_t Len) {
  // ReadCount takes the count as a signed 32-bit number, so a larger one would come back negative.
  if (Len > static_cast<size_t>(INT32_MAX)) throw EWriteError("Value too long for the stream");
  Byte B[4];
  for (int I = 0; I < 4; ++I) B[I] = static_cast<Byte>(Len >> (8 * I));
  S->WriteBuffer(B, 4);
}
}  // namespace

// ASCII text of up to 255 bytes gets a one-byte length, longer ASCII text the 32-bit one, and
// anything else is stored as UTF-8.
void TWriter::WriteString(const std::string& Value) {
  if (!IsAscii(Value)) {
    WriteUTF8Str(Value);
    return;
  }
  if (Value.size() <= 255) {
    WriteValue(vaString);
    Byte L = static_cast<Byte>(Value.size());
    WriteBytes(&L, 1);
  } else {
    WriteValue(vaLString);
    PutLength(FStream, Value.size());
  }
  WriteBytes(Value.data(), static_cast<Int64>(Value.size()));
}

void TWriter::WriteUTF8Str(const std::string& Value) {
  // 8-bit text that is not UTF-8 is the undeclared page; the stream holds UTF-8.
  std::string U = IsValidUtf8(Value) ? Value : CodePageToUtf8(Value, CP_ACP);
  WriteValue(vaUTF8String);
  PutLength(FStream, U.size());
  WriteBytes(U.data(), static_cast<Int64>(U.size()));
}

void TWriter::WriteWideString(const WideString& Value) {
  bool Ascii = std::all_of(Value.begin(), Value.end(), [](char16_t C) { return C < 0x80; });
  if (Ascii) {
    // Narrowing loses nothing, since the units are all below 0x80, and saves half the space.
    // ReadWideString accepts the narrow kinds too.
    WriteString(std::string(Value.begin(), Value.end()));
    return;
  }
  WriteValue(vaWString);
  PutLength(FStream, Value.size());
  std::vector<Byte> B(Value.size() * 2);
  for (size_t I = 0; I < Value.size(); ++I) {
    B[2 * I] = static_cast<Byte>(Value[I] & 0xFF);
    B[2 * I + 1] = static_cast<Byte>(Value[I] >> 8);
  }
  WriteBytes(B.data(), static_cast<Int64>(B.size()));
}

// The four words below have type bytes of their own; ReadIdent turns them back into text.
void TWriter::WriteIdent(const std::string& Ident) {
  if (SameIdent(Ident, "False")) WriteValue(vaFalse);
  else if (SameIdent(Ident, "True")) WriteValue(vaTrue);
  else if (SameIdent(Ident, "Null")) WriteValue(vaNull);
  else if (SameIdent(Ident, "nil")) WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteStr(const std::string& Value) {
  // The length has to fit one byte. For a property this counts the whole dotted path, not just its
  // last part.
  if (Value.size() > 255) throw EWriteError("Name longer than 255 bytes: " + Value.substr(0, 64) + "...");
  Byte L = static_cast<Byte>(Value.size());
  WriteBytes(&L, 1);
  WriteBytes(Value.data(), static_cast<Int64>(Value.size()));
}

void TWriter::WriteBinary(const void* Data, Integer Size) {
  if (Size < 0) throw EWriteError("Negative binary size");
  WriteValue(vaBinary);
  PutLength(FStream, static_cast<size_t>(Size));
  WriteBytes(Data, Size);
}

// Without flags nothing is written, not even an empty prefix; ReadPrefix tells the cases apart by
// the high half of the byte.
void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
  if (Flags.Empty()) return;
  Byte Prefix = static_cast<Byte>(0xF0 | (Flags.Bits() & 0x07));
  WriteBytes(&Prefix, 1);
  if (Flags.Contains(ffChildPos)) WriteInteger(AChildPos);
}

// Within a nested object FPropPath is, say, Font. with its dot, so Size is written as Font.Size,
// which ReadPropPath takes apart again.
void TWriter::WritePropName(const std::string& Name) { WriteStr(FPropPath + Name); }

// WriteData has to write exactly one value, because the reader takes what follows it for the next
// name or the end of the list.
void TWriter::DefineProperty(const std::string& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (HasData && WriteData) {
    WritePropName(Name);
    WriteData(this);
  }
}

void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  // Collected in memory first, because the length goes before the data. It also means that nothing
  // has reached the stream if WriteData throws or the size is refused.
  TMemoryStream M;
  WriteData(&M);
  Int64 Size = M.Size();
  if (Size > INT32_MAX) throw EWriteError("Binary value " + Name + " too large for the stream");
  WritePropName(Name);
  WriteValue(vaBinary);
  PutLength(FStream, static_cast<size_t>(Size));
  if (Size > 0) WriteBytes(M.Memory(), Size);
}

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

// With an ancestor, just the differences from it are written. FRootAncestor stays at the top of
// that tree, while FAncestor moves down along with the component being written.
void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

// Names a component as seen from the root: Edit1 if the root owns it, Owner for the root itself,
// Form2.Edit1 if another named component owns it, and Form2.Owner for Form2 without a named owner.
// An empty result means it cannot be named, and WriteProperty leaves the reference out.
std::string TWriter::ComponentRefName(TComponent* Value) const {
  if (!Value) return {};
  if (Value->Owner() && Value->Owner() == FLookupRoot) return Value->Name();
  if (Value == FLookupRoot) return "Owner";
  if (Value->Owner() && !Value->Owner()->Name().empty() && !Value->Name().empty())
    return Value->Owner()->Name() + "." + Value->Name();
  if (!Value->Name().empty()) return Value->Name() + ".Owner";
  return {};
}

void TWriter::WriteComponent(TComponent* Component) {
  Enter();
  TScopeGuard Depth([this] { Leave(); });
  TFilerFlags Flags;
  auto* AncestorComponent = dynamic_cast<TComponent*>(FAncestor);
  // Tells the reader to look the component up instead of creating it. The root is left out, as the
  // caller of the reader supplies or creates it.
  if (AncestorComponent && Component != FRoot) Flags.Include(ffInherited);
  if (Component->ComponentState().Contains(csInline)) Flags.Include(ffInline);
  Component->FComponentState.Include(csWriting);
  TScopeGuard Writing([&] { Component->FComponentState.Exclude(csWriting); });
  WritePrefix(Flags, 0);
  WriteStr(Component->ClassName());
  WriteStr(Component->Name());
  Component->WriteState(this);
}

void TWriter::WriteData(TComponent* Instance) {
  WriteProperties(Instance);
  WriteListEnd();
  // Leaving out the children still leaves an empty list: ReadData expects two terminators.
  if (!FIgnoreChildren) WriteChildren(Instance);
  WriteListEnd();
}

// Pairs each child with the ancestor's child of the same name, so that WriteComponent can write
// differences. A child with no such partner gets a null FAncestor and is written as a new
// component.
void TWriter::WriteChildren(TComponent* Instance) {
  TPersistent* OldAncestor = FAncestor;
  auto* AncestorComponent = dynamic_cast<TComponent*>(FAncestor);
  std::vector<TComponent*> AncestorChildren;
  if (AncestorComponent)
    AncestorComponent->GetChildren([&](TComponent* C) { AncestorChildren.push_back(C); },
                                   FRootAncestor ? FRootAncestor : AncestorComponent);
  std::vector<TComponent*> Children;
  // Gathered before writing, so the stream is not written from within the enumeration.
  Instance->GetChildren([&](TComponent* C) { Children.push_back(C); }, FRoot);
  TScopeGuard RestoreAncestor([&] { FAncestor = OldAncestor; });
  for (TComponent* Child : Children) {
    TComponent* ChildAncestor = nullptr;
    for (TComponent* A : AncestorChildren)
      if (SameIdent(A->Name(), Child->Name())) {
        ChildAncestor = A;
        break;
      }
    FAncestor = ChildAncestor;
    WriteComponent(Child);
  }
}

void TWriter::WriteProperties(TPersistent* Instance) {
  for (PPropInfo Prop : Instance->ClassType()->Properties())
    if (Prop->IsStored(Instance)) WriteProperty(Instance, Prop);
  Instance->DefineProperties(this);
}

// Decides whether a value can be left out. An ancestor that has the property takes the place of
// the declared default: with default 5 and 7 in the ancestor, a 5 is written and a 7 is not.
bool TWriter::IsDefaultValue(TPersistent* Instance, PPropInfo Prop, TPersistent* Ancestor) {
  bool HasAncestor = Ancestor && Ancestor->InheritsFrom(Prop->Owner);
  switch (Prop->Kind()) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar: case tkInt64: {
      Int64 V = Prop->GetOrd(Instance);
      if (HasAncestor) return V == Prop->GetOrd(Ancestor);
      // An ordinal with no declared default is written even when it is 0.
      return Prop->HasDefault && V == Prop->Default;
    }
    case tkFloat: {
      Extended V = Prop->GetFloat(Instance);
      if (HasAncestor) return V == Prop->GetFloat(Ancestor);
      // A float whose own predicate decides storing has a default other
      // than 0: a 0 it stores must be written.
      return !Prop->StoredFn && V == 0;
    }
    case tkString: case tkLString: case tkUString: {
      std::string V = Prop->GetStr(Instance);
      if (HasAncestor) return V == Prop->GetStr(Ancestor);
      return V.empty();
    }
    case tkWString: {
      WideString V = Prop->GetWStr(Instance);
      if (HasAncestor) return V == Prop->GetWStr(Ancestor);
      return V.empty();
    }
    case tkMethod: {
      TMethod V = Prop->GetMethod(Instance);
      // Handlers are compared by method name, since the ancestor's belong to another root. One
      // that is not bound to the root has no name to store and counts as empty.
      std::string Name = V.Code && V.Data == FLookupRoot && FLookupRoot
                             ? FLookupRoot->ClassType()->MethodName(*V.Code) : std::string();
      if (HasAncestor) {
        TMethod A = Prop->GetMethod(Ancestor);
        std::string AName = A.Code && RootAncestor()
                                ? RootAncestor()->ClassType()->MethodName(*A.Code) : std::string();
        return Name == AName;
      }
      return Name.empty();
    }
    default:
      return true;
  }
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo Prop) {
  TPersistent* Ancestor = FAncestor && FAncestor->InheritsFrom(Prop->Owner) ? FAncestor : nullptr;
  TTypeKind Kind = Prop->Kind();
  if (Kind == tkClass) {
    if (!Prop->GetObj) return;
    TObject* Value = Prop->GetObj(Instance);
    TObject* AncestorValue = Ancestor ? Prop->GetObj(Ancestor) : nullptr;
    auto* Component = dynamic_cast<TComponent*>(Value);
    bool IsReference = Component && !Component->ComponentStyle().Contains(csSubComponent);
    if (!Value) {
      // Null has to be stored explicitly when the ancestor has an object there; otherwise the
      // ancestor's would remain after loading.
      if (AncestorValue && Prop->SetObj) {
        WritePropName(Prop->Name);
        WriteValue(vaNil);
      }
      return;
    }
    // A component that is not a subcomponent belongs elsewhere in the tree, so its name is stored
    // rather than its contents. A subcomponent falls through to the nested object case.
    if (IsReference) {
      if (!Prop->SetObj) return;
      std::string Name = ComponentRefName(Component);
      std::string AncestorName;
      if (auto* AC = dynamic_cast<TComponent*>(AncestorValue)) AncestorName = AC->Name();
      if (Name.empty() || (Ancestor && SameIdent(Name, AncestorName))) return;
      WritePropName(Prop->Name);
      WriteIdent(Name);
      return;
    }
    if (auto* Collection = dynamic_cast<TCollection*>(Value)) {
      auto* AncestorCollection = dynamic_cast<TCollection*>(AncestorValue);
      // A collection with items, here or in the ancestor, is written without comparing the two.
      if (Collection->Count() == 0 && (!AncestorCollection || AncestorCollection->Count() == 0)) return;
      WritePropName(Prop->Name);
      TPersistent* OldAncestor = FAncestor;
      // WriteCollection takes the ancestor's collection from FAncestor; null if there is none.
      FAncestor = AncestorCollection;
      {
        TScopeGuard Guard([&] { FAncestor = OldAncestor; });
        WriteCollection(Collection);
      }
      return;
    }
    if (auto* Nested = dynamic_cast<TPersistent*>(Value)) {
      // A nested object writes its values under "Prop.Value" names.
      Enter();
      std::string OldPath = FPropPath;
      TPersistent* OldAncestor = FAncestor;
      FPropPath = OldPath + Prop->Name + ".";
      FAncestor = dynamic_cast<TPersistent*>(AncestorValue);
      TScopeGuard Guard([&] {
        FPropPath = OldPath;
        FAncestor = OldAncestor;
        Leave();
      });
      WriteProperties(Nested);
    }
    return;
  }
  // ReadPropValue refuses a property it cannot set, so such a value must not get into the stream.
  if (!Prop->Writable()) return;
  if (IsDefaultValue(Instance, Prop, Ancestor)) return;
  switch (Kind) {
    case tkInteger: {
      Int64 V = Prop->GetOrd(Instance);
      std::string Ident;
      TIntToIdent Map = FindIntToIdent(Prop->PropType);
      WritePropName(Prop->Name);
      // A value the map can name is stored under that name, which ReadPropValue turns back through
      // the opposite map.
      if (Map && V >= INT32_MIN && V <= INT32_MAX && Map(static_cast<Integer>(V), Ident)) WriteIdent(Ident);
      else WriteInteger(V);
      break;
    }
    case tkChar:
      WritePropName(Prop->Name);
      WriteChar(static_cast<char>(Prop->GetOrd(Instance)));
      break;
    case tkWChar:
      WritePropName(Prop->Name);
      WriteWideChar(static_cast<char16_t>(Prop->GetOrd(Instance)));
      break;
    case tkEnumeration: {
      Int64 V = Prop->GetOrd(Instance);
      WritePropName(Prop->Name);
      if (Prop->PropType == TypeInfoBoolean()) WriteBoolean(V != 0);
      else WriteIdent(GetEnumName(Prop->PropType, static_cast<Integer>(V)));
      break;
    }
    case tkSet: {
      UInt64 Bits = static_cast<UInt64>(Prop->GetOrd(Instance));
      WritePropName(Prop->Name);
      WriteValue(vaSet);
      for (Integer I = 0; I < 64; ++I)
        if (Bits & (UInt64(1) << I)) {
          std::string N = GetEnumName(Prop->PropType->CompType, I);
          // An empty name would end the set early, so bits for which the type has no name are
          // passed over.
          if (!N.empty()) WriteStr(N);
        }
      WriteStr("");
      break;
    }
    case tkFloat: {
      Extended V = Prop->GetFloat(Instance);
      // Checked before the name goes out, so that a refused value does not leave a name without a
      // value behind.
      RequireFinite(V);
      WritePropName(Prop->Name);
      switch (Prop->PropType->FloatType) {
        case ftSingle: WriteSingle(static_cast<Single>(V)); break;
        // Rounded, because 12.34 * 10000 can fall just short of 123400 in binary and truncation
        // would lose a ten-thousandth.
        case ftCurr: WriteCurrency(static_cast<Int64>(std::llround(V * 10000))); break;
        default:
          if (Prop->PropType == TypeInfoDateTime()) WriteDate(static_cast<Double>(V));
          else WriteFloat(V);
      }
      break;
    }
    case tkString: case tkLString: case tkUString:
      WritePropName(Prop->Name);
      WriteString(Prop->GetStr(Instance));
      break;
    case tkWString:
      WritePropName(Prop->Name);
      WriteWideString(Prop->GetWStr(Instance));
      break;
    case tkInt64:
      WritePropName(Prop->Name);
      WriteInteger(Prop->GetOrd(Instance));
      break;
    case tkMethod: {
      TMethod V = Prop->GetMethod(Instance);
      std::string Name = V.Code && V.Data == FLookupRoot && FLookupRoot
                             ? FLookupRoot->ClassType()->MethodName(*V.Code) : std::string();
      WritePropName(Prop->Name);
      // Reached with an empty name just when the ancestor has a handler, as IsDefaultValue filters
      // out the rest; nil then removes it on loading.
      if (Name.empty()) WriteValue(vaNil);
      else WriteIdent(Name);
      break;
    }
    default:
      break;
  }
}

void TWriter::WriteCollection(TCollection* Value) {
  Enter();
  std::string OldPath = FPropPath;
  TPersistent* OldAncestor = FAncestor;
  auto* AncestorCollection = dynamic_cast<TCollection*>(FAncestor);
  // Names inside an item are relative to the item, since the reader applies them to it directly.
  // The outer path returns when the collection is done.
  FPropPath.clear();
  TScopeGuard Guard([&] {
    FPropPath = OldPath;
    FAncestor = OldAncestor;
    Leave();
  });
  WriteValue(vaCollection);
  for (Integer I = 0; I < Value->Count(); ++I) {
    WriteListBegin();
    // Items have no names to match by, so they are paired by position: with 3 items in the
    // ancestor, items 0 to 2 have a partner and item 3 has none.
    FAncestor = AncestorCollection && I < AncestorCollection->Count() ? AncestorCollection->Items(I) : nullptr;
    WriteProperties(Value->Items(I));
    WriteListEnd();
  }
  WriteListEnd();
}

// ---------------------------------------------------------------------------

TComponent* ReadComponent(TStream* Stream, TComponent* Instance) {
  // With a null Instance the root is created from the class name in the stream, without an owner,
  // so the caller has to free the result.
  TReader Reader(Stream, 4096);
  return Reader.ReadRootComponent(Instance);
}

// Writes the tree without an ancestor, so that values are left out by comparison with their
// defaults alone.
void WriteComponent(TStream* Stream, TComponent* Instance) {
  TWriter Writer(Stream, 4096);
  Writer.WriteRootComponent(Instance);
}
