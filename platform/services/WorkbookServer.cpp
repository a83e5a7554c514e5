// The in-process "excel.application" server: an application whose
// WorkBooks.Open reads a workbook with the program's own readers, and the
// workbook, sheet and range objects of the import's object model.
#include "platform/services/Workbooks.h"

#include "platform/rtl/Strings.h"

#include <cctype>

namespace {

using TBookPtr = std::shared_ptr<const TWorkbookData>;

// Letters count from 1 with no zero digit, hence the Col - 1: 28 gives B, then (28 - 1) / 26 = 1
// gives A, so "AB"; 26 gives "Z". Zero or less gives an empty name.
std::string ColumnName(Integer Col) {
  std::string S;
  for (; Col > 0; Col = (Col - 1) / 26) S.insert(S.begin(), char('A' + (Col - 1) % 26));
  return S;
}

// "B3", "$B$3", "B3:D5" as first and last row and column; false when not understood.
bool ParseA1(const std::string& A, Integer& R1, Integer& C1, Integer& R2, Integer& C2) {
  // Reads one corner, with an optional "$" before the letters and before the digits.
  auto Corner = [](std::string_view S, Integer& R, Integer& C) {
    size_t I = 0;
    C = R = 0;
    if (I < S.size() && S[I] == '$') ++I;
    // The loop gives up once the limit is passed, so a long run of letters cannot overflow. "XFD"
    // is 24 * 676 + 6 * 26 + 4 = 16384 and passes; "XFE" does not. The digits are held the same
    // way.
    while (I < S.size() && std::isalpha(static_cast<unsigned char>(S[I])) && C <= 16384)
      C = C * 26 + (std::toupper(static_cast<unsigned char>(S[I++])) - 'A' + 1);
    if (I < S.size() && S[I] == '$') ++I;
    while (I < S.size() && std::isdigit(static_cast<unsigned char>(S[I])) && R <= 1048576) R = R * 10 + (S[I++] - '0');
    // The text must be used up and both parts present, so "B", "3" and "B3x" all fail.
    return I == S.size() && C >= 1 && C <= 16384 && R >= 1 && R <= 1048576;
  };
  const size_t Colon = A.find(':');
  if (!Corner(std::string_view(A).substr(0, Colon), R1, C1)) return false;
  if (Colon == std::string::npos) {
    R2 = R1;
    C2 = C1;
    return true;
  }
  // Corners in the wrong order, as in "D5:B3", are refused and not swapped.
  return Corner(std::string_view(A).substr(Colon + 1), R2, C2) && R2 >= R1 && C2 >= C1;
}

// The objects below are reached by name through Get alone: application, WorkBooks, Open, then
// book, sheet and range. Names are matched exactly. From the book down, each object shares the
// same constant workbook data, so any of them keeps it alive by itself.
class TObjectBase : public TAutoObject {
public:
  TAutoValue Call(const std::string&, Integer, const TAutoArgs&) override {
    throw EOleException("early-bound calls are not offered");
  }
  void Put(const std::string& Name, const TAutoValue&) override {
    throw EOleException("property \"" + Name + "\" cannot be set");
  }

protected:
  [[noreturn]] static void Unknown(const std::string& Name) { throw EOleException("Unknown name \"" + Name + "\""); }
};

// A rectangle of cells. Rows and columns count from 1 and include both ends, while FSheet is an
// index from 0.
class TRange : public TObjectBase {
public:
  TRange(TBookPtr Book, Integer Sheet, Integer R1, Integer C1, Integer R2, Integer C2)
      : FBook(std::move(Book)), FSheet(Sheet), FR1(R1), FC1(C1), FR2(R2), FC2(C2) {}
  TAutoValue Get(const std::string& Name, const TAutoArgs&) override {
    if (Name == "Address") {
      std::string A = "$" + ColumnName(FC1) + "$" + IntToStr(FR1);
      if (FR2 != FR1 || FC2 != FC1) A += ":$" + ColumnName(FC2) + "$" + IntToStr(FR2);
      return TAutoValue::Of(A);
    }
    if (Name == "Value") {
      const TWorkbookSheet& S = FBook->Sheets[size_t(FSheet)];
      const Integer Rows = FR2 - FR1 + 1, Cols = FC2 - FC1 + 1;
      // One cell gives its bare value and not a 1 by 1 array; a cell the sheet does not hold gives
      // an empty value.
      if (Rows == 1 && Cols == 1) {
        for (const TWorkbookCell& C : S.Cells)
          if (C.Row == FR1 && C.Col == FC1) return C.Value;
        return {};
      }
      // Checked before the array is allocated, and in 64 bits: 1048576 rows of 16384 columns would
      // not fit in 32.
      if (Int64(Rows) * Cols > MaxWorkbookCells)
        throw EOleException("range of " + IntToStr(Int64(Rows) * Cols) + " cells too large (at most " +
                            IntToStr(MaxWorkbookCells) + ")");
      std::vector<TAutoValue> Items(size_t(Rows) * size_t(Cols));
      // The sheet lists only the cells it has, so they are placed row by row and the gaps stay
      // empty. In B3:D5 the cell C4 lands at (4 - 3) * 3 + (3 - 2) = 4.
      for (const TWorkbookCell& C : S.Cells)
        if (C.Row >= FR1 && C.Row <= FR2 && C.Col >= FC1 && C.Col <= FC2)
          Items[size_t(C.Row - FR1) * size_t(Cols) + size_t(C.Col - FC1)] = C.Value;
      return TAutoValue::ArrayOf(Rows, Cols, std::move(Items));
    }
    Unknown(Name);
  }

private:
  TBookPtr FBook;
  Integer FSheet, FR1, FC1, FR2, FC2;
};

class TSheet : public TObjectBase {
public:
  TSheet(TBookPtr Book, Integer Index) : FBook(std::move(Book)), FIndex(Index) {}
  TAutoValue Get(const std::string& Name, const TAutoArgs& Args) override {
    const TWorkbookSheet& S = FBook->Sheets[size_t(FIndex)];
    if (Name == "Name") return TAutoValue::Of(S.Name);
    // What its reading left out, in sentences (our own name: the import asks).
    if (Name == "Notes") return TAutoValue::Of(S.NotesText());
    if (Name == "UsedRange") {
      // An empty sheet's used range is its first cell.
      if (S.Cells.empty()) return TAutoValue::Of(std::make_shared<TRange>(FBook, FIndex, 1, 1, 1, 1));
      return TAutoValue::Of(std::make_shared<TRange>(FBook, FIndex, S.FirstRow, S.FirstCol, S.LastRow, S.LastCol));
    }
    if (Name == "Range") {
      Integer R1 = 0, C1 = 0, R2 = 0, C2 = 0;
      // A missing argument fails like an address that ParseA1 refuses, with the text shown in the
      // message.
      if (Args.empty() || !ParseA1(Args[0].String, R1, C1, R2, C2))
        throw EOleException("Range \"" + (Args.empty() ? std::string() : Args[0].String) + "\" is not understood");
      return TAutoValue::Of(std::make_shared<TRange>(FBook, FIndex, R1, C1, R2, C2));
    }
    Unknown(Name);
  }

private:
  TBookPtr FBook;
  Integer FIndex;
};

class TSheets : public TObjectBase {
public:
  explicit TSheets(TBookPtr Book) : FBook(std::move(Book)) {}
  TAutoValue Get(const std::string& Name, const TAutoArgs& Args) override {
    if (Name == "Count") return TAutoValue::Int(Integer(FBook->Sheets.size()));
    if (Name == "Item") {
      // Callers count sheets from 1, TSheet from 0. A missing argument becomes 0 and is refused as
      // out of range.
      const Integer I = Args.empty() ? 0 : Integer(Args[0].Number);
      if (I < 1 || I > Integer(FBook->Sheets.size())) throw EOleException("Sheet index " + IntToStr(I) + " out of range");
      return TAutoValue::Of(std::make_shared<TSheet>(FBook, I - 1));
    }
    Unknown(Name);
  }

private:
  TBookPtr FBook;
};

class TBook : public TObjectBase {
public:
  explicit TBook(TBookPtr Book) : FBook(std::move(Book)) {}
  TAutoValue Get(const std::string& Name, const TAutoArgs&) override {
    if (Name == "ActiveSheet") return TAutoValue::Of(std::make_shared<TSheet>(FBook, FBook->ActiveSheet));
    if (Name == "Sheets") return TAutoValue::Of(std::make_shared<TSheets>(FBook));
    // Nothing is open to be closed: the file was read whole by Open. Sheets and ranges taken
    // earlier go on working after this.
    if (Name == "Close") return {};
    Unknown(Name);
  }

private:
  TBookPtr FBook;
};

class TBooks : public TObjectBase {
public:
  TAutoValue Get(const std::string& Name, const TAutoArgs& Args) override {
    if (Name == "Open") {
      if (Args.empty() || Args[0].Kind != TAutoValue::Text) throw EOleException("Open needs a file name");
      try {
        // The data is read once, moved into shared storage and not changed again. A reader's error
        // is passed on as EOleException with its message, the type the other failures here use.
        return TAutoValue::Of(std::make_shared<TBook>(std::make_shared<const TWorkbookData>(ReadWorkbookFile(Args[0].String))));
      } catch (const EWorkbookError& E) {
        throw EOleException(E.Message());
      }
    }
    Unknown(Name);
  }
};

class TWorkbookApplication : public TObjectBase {
public:
  TAutoValue Get(const std::string& Name, const TAutoArgs&) override {
    // Both spellings are listed because the comparison minds case.
    if (Name == "WorkBooks" || Name == "Workbooks") return TAutoValue::Of(std::make_shared<TBooks>());
    if (Name == "Quit") return {};
    Unknown(Name);
  }
};

}  // namespace

// Registers a maker and not an object, so each call of it gives a new application. The application
// has no state of its own.
void RegisterWorkbookServer() {
  RegisterAutomationServer("excel.application", [] { return std::make_shared<TWorkbookApplication>(); });
}
