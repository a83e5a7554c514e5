#pragma once
// A writer of binary language files for the tests only (the program reads
// them, nothing of it writes one): the descriptions come from our own
// components through the component writer, the table from the file layout.
#include "i18n/trComp.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Forms.h"

#include <fstream>
#include <string>
#include <vector>

struct TTrbRecord {
  std::string ClassName;
  std::string Description;
};

// A component as a form stores it, its form being the root (handlers and
// references named as the form names them).
inline std::string DescriptionOf(TComponent* C) {
  TMemoryStream M;
  {
    TWriter W(&M, 4096);
    W.SetRoot(C->Owner());
    W.WriteSignature();
    W.WriteComponent(C);
  }
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

inline void PutU16(std::string& S, size_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>((V >> 8) & 0xFF);
}

inline void PutU32(std::string& S, size_t V) {
  for (int I = 0; I < 4; ++I) S += static_cast<char>((V >> (8 * I)) & 0xFF);
}

// Signature, N, L and the fixed names, the records, then the descriptions.
inline std::string TrbBytes(const std::vector<TTrbRecord>& Records, const std::string& Fixed = std::string(),
                            const std::string& Signature = std::string(TRBSignature, TRBSignatureSize)) {
  std::string S = Signature;
  PutU16(S, Records.size());
  PutU16(S, Fixed.size());
  S += Fixed;
  size_t Offset = S.size();
  for (const TTrbRecord& R : Records) Offset += 2 + R.ClassName.size() + 4;
  for (const TTrbRecord& R : Records) {
    PutU16(S, R.ClassName.size());
    S += R.ClassName;
    PutU32(S, Offset);
    Offset += R.Description.size();
  }
  for (const TTrbRecord& R : Records) S += R.Description;
  return S;
}

inline void WriteBytes(const std::string& FileName, const std::string& Bytes) {
  std::ofstream F(FileName, std::ios::binary | std::ios::trunc);
  F.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// Two form classes for records of several forms; the second names a handler
// that a stored translation component may point at.
class TTrForm1 : public TForm {
  SURVEY_CLASS(TTrForm1, TForm)
public:
  using TForm::TForm;
};

class TTrForm2 : public TForm {
  SURVEY_CLASS(TTrForm2, TForm)
public:
  using TForm::TForm;
  void LangChanged(TObject*) { ++Changes; }
  Integer Changes = 0;
  static void Publish(TPublisher<TTrForm2>& P) { P.Method("LangChanged", &TTrForm2::LangChanged); }
};
