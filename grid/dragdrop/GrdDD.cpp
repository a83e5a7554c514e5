// The grid's drop target and source, the data object of its drags and the
// reader of dragged objects.
#include "grid/dragdrop/GrdDD.h"

#include "grid/dragdrop/DropBlocks.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <cstring>

namespace {
// Zero means not registered yet; RichTextFormat and GridColumnFormat test for it and register on
// first use.
Word RichFormatId = 0, ColumnFormatId = 0;
bool RichTextAware = false;
}  // namespace

void RegisterGridDragFormats() {
  RichFormatId = RegisterClipboardFormat("Rich Text Format");
  ColumnFormatId = RegisterClipboardFormat("Grid Column");
}

void StartGridDragDrop() {
  const HRESULT Hr = OleInitialize(nullptr);
  // S_FALSE means OLE was already initialized on this thread, which counts as success here.
  if (Hr != S_OK && Hr != S_FALSE) throw EAssertionFailed(Format("OleInitialize failed ($%x)", {Hr}));
  RegisterGridDragFormats();
}

// Never 0: an object made before anything registered them would offer its
// rich text and column under id 0, which no target recognises.
Word RichTextFormat() {
  if (!RichFormatId) RegisterGridDragFormats();
  return RichFormatId;
}

Word GridColumnFormat() {
  if (!ColumnFormatId) RegisterGridDragFormats();
  return ColumnFormatId;
}

bool OleRichTextEnabled() { return RichTextAware; }
void SetRichTextDragAware(bool Value) { RichTextAware = Value; }

// Only Ctrl matters: with it the wish is a copy, without it a move. EffectFor then weighs that
// wish against what the source allows.
Cardinal DropEffectForKeys(Cardinal KeyState) {
  return (KeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// --- Reading a dragged object ----------------------------------------------------------

TEnumFormats::TEnumFormats(IDataObject* Data) : FData(Data) {
  // Registering a name again gives the same id, so repeating this for each reader is harmless.
  RegisterGridDragFormats();
  if (!Data || Data->EnumFormatEtc(DATADIR_GET, &FEnum) != S_OK || !FEnum)
    throw EAssertionFailed("Cannot get the format enumerator (GrdDD)");
  FEnum->Reset();
}

TEnumFormats::~TEnumFormats() {
  if (FEnum) FEnum->Release();
}

// Searches from the start each time and leaves FCurrent on the matching entry, which FetchBlock
// then uses. After a miss FCurrent may still hold the last entry seen, so only the return value
// tells whether the format was found.
bool TEnumFormats::OffersFormat(Word Format) {
  FEnum->Reset();
  FValid = false;
  FCount = 0;
  while (true) {
    Cardinal Got = 0;
    if (FEnum->Next(1, &FCurrent, &Got) != S_OK || Got != 1) return false;
    ++FCount;
    FValid = true;
    if (FCurrent.cfFormat == Format) return true;
  }
}

std::vector<Byte> TEnumFormats::FetchBlock(Word Format) {
  if (!OffersFormat(Format) || !FValid || !(FCurrent.tymed & TYMED_HGLOBAL)) return {};
  // The entry may list several media. The request names global memory alone, since a data object
  // may compare the field exactly, as TSourceDataObject::QueryGetData does.
  FORMATETC F = FCurrent;
  F.tymed = TYMED_HGLOBAL;
  STGMEDIUM M;
  if (FData->GetData(F, M) != S_OK || !M.hGlobal) return {};
  std::vector<Byte> B;
  // The bytes are copied out before the medium is released. GlobalSize can exceed the size first
  // asked for, so the text readers go by the terminator and not by the block's length.
  if (const auto* P = static_cast<const Byte*>(GlobalLock(M.hGlobal))) B.assign(P, P + GlobalSize(M.hGlobal));
  GlobalUnlock(M.hGlobal);
  ReleaseStgMedium(M);
  return B;
}

std::string TEnumFormats::FetchPlainText() {
  const std::vector<Byte> B = FetchBlock(CF_TEXT);
  return ReadBlockText(B.data(), B.size());
}

std::string TEnumFormats::FetchRichText() {
  const std::vector<Byte> B = FetchBlock(RichTextFormat());
  return ReadBlockText(B.data(), B.size());
}

// Gives -1 when the column format is not offered or its block is shorter than four bytes, because
// FetchBlock then returns too few bytes to read.
Integer TEnumFormats::FetchColumn() {
  const std::vector<Byte> B = FetchBlock(GridColumnFormat());
  return ReadBlockInteger(B.data(), B.size());
}

bool TEnumFormats::FetchFileNames() {
  // Cleared before fetching, so a failed fetch leaves an empty list and not the names of an
  // earlier one.
  FFileNames->Clear();
  const std::vector<Byte> B = FetchBlock(CF_HDROP);
  for (const std::string& N : ReadDroppedFileNames(B.data(), B.size())) FFileNames->Add(N);
  return FFileNames->Count() > 0;
}

// --- The drop target ---------------------------------------------------------------------

Cardinal TGRDDropTarget::EffectFor(Cardinal KeyState, Cardinal Allowed) const {
  if (!FAccepted) return DROPEFFECT_NONE;
  const Cardinal Wanted = DropEffectForKeys(KeyState);
  // The wished effect wins if the source allows it, otherwise the other one is tried. With no Ctrl
  // and a source that allows only copying, the wish is move, the test fails and the result is
  // copy.
  if (Allowed & Wanted) return Wanted;
  const Cardinal Other = Wanted == DROPEFFECT_COPY ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  return (Allowed & Other) ? Other : DROPEFFECT_NONE;
}

// Decides once per drag whether the object is acceptable. DragOver and Drop rely on the FAccepted
// and FOffered set here and don't work them out again.
HRESULT TGRDDropTarget::DragEnter(IDataObject* Data, Cardinal KeyState, TPoint, Cardinal& Effect) {
  FAccepted = false;
  FOffered = 0;
  try {
    TEnumFormats R(Data);
    const bool Text = R.OffersText(), Files = R.OffersFiles(), Rich = R.OffersRichText(), Column = R.OffersColumn();
    // Rich text counts only when rich text is enabled and the target accepts text; it has no
    // accept flag of its own.
    FAccepted = (Text && FAcceptText) || (Files && FAcceptFiles) || (Rich && OleRichTextEnabled() && FAcceptText) ||
                (Column && FAcceptColumns);
    // Records all that the object holds, including kinds this target doesn't accept, for
    // DragPointerMoved.
    FOffered = (Text ? ofText : 0) | (Files ? ofFiles : 0) | (Rich ? ofRichText : 0) | (Column ? ofColumn : 0);
  } catch (const EAssertionFailed&) {
    // An object that cannot list its formats offers nothing.
  }
  // On entry Effect holds the effects the source allows; on return it holds the one chosen. After
  // a failed listing FAccepted is still false, so this yields no effect.
  Effect = EffectFor(KeyState, Effect);
  DragPointerEntered();
  return S_OK;
}

HRESULT TGRDDropTarget::DragOver(Cardinal KeyState, TPoint Point, Cardinal& Effect) {
  Effect = EffectFor(KeyState, Effect);
  // Allow is read again after DragPointerMoved, so a refusal there clears the effect. Setting it
  // to true can't bring back an effect that was already none.
  bool Allow = Effect != DROPEFFECT_NONE;
  DragPointerMoved(Point, Allow, FOffered);
  if (!Allow) Effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT TGRDDropTarget::DragLeave() {
  DragPointerLeft();
  return S_OK;
}

HRESULT TGRDDropTarget::Drop(IDataObject* Data, Cardinal KeyState, TPoint Point, Cardinal& Effect) {
  // Effect is both input and output, so the allowed set is kept for the final choice after the
  // handlers have run.
  const Cardinal Allowed = Effect;
  if (!FAccepted) {
    Effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // Cleared before the handlers run and read after them, so a refusal from an earlier drop doesn't
  // carry over.
  FRefused = false;
  try {
    TEnumFormats R(Data);
    // At most one of column, rich text and plain text is delivered, in that order. An object with
    // both kinds of text gives its plain text only when rich text is disabled.
    if (R.OffersColumn()) ColumnDropped(Point, R.FetchColumn());
    else if (R.OffersRichText() && OleRichTextEnabled()) RichTextDropped(Point, R.FetchRichText());
    else if (R.OffersText()) TextDropped(Point, R.FetchPlainText());
    // Tested apart from the chain above, so an object holding both text and files triggers both
    // handlers.
    if (R.OffersFiles() && R.FetchFileNames()) FilesDropped(Point, R.FileNames());
  } catch (const EAssertionFailed&) {
    Effect = DROPEFFECT_NONE;
    return S_OK;
  }
  Effect = FRefused ? Cardinal(DROPEFFECT_NONE) : EffectFor(KeyState, Allowed);
  return S_OK;
}

// --- The drop source ---------------------------------------------------------------------

HRESULT TGRDDropSource::QueryContinueDrag(bool EscapePressed, Cardinal KeyState) {
  DragContinuing();
  // Escape is tested before the button, so pressing it while the button is being released cancels
  // the drag instead of dropping.
  if (EscapePressed) return DRAGDROP_S_CANCEL;
  if (!(KeyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
  return S_OK;
}

HRESULT TGRDDropSource::GiveFeedback(Cardinal Effect) {
  // Kept for RunDrag, which reads it once the drag has ended and reports a cancel if the last
  // feedback was no effect.
  FNoEffect = Effect == DROPEFFECT_NONE;
  EffectChanged(Effect);
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

// --- The data object ------------------------------------------------------------------------

HRESULT TSourceDataObject::QueryGetData(const FORMATETC& Format) {
  // The medium must be exactly global memory; a mask that combines it with others is refused.
  if (Format.dwAspect != DVASPECT_CONTENT || Format.tymed != TYMED_HGLOBAL) return DV_E_FORMATETC;
  const Word F = Format.cfFormat;
  if (!FText.empty() && (F == CF_TEXT || F == CF_UNICODETEXT)) return S_OK;
  if (!FText.empty() && OleRichTextEnabled() && F == RichTextFormat()) return S_OK;
  // A column of -1 marks a data object that carries no column.
  if (FColumn != -1 && F == GridColumnFormat()) return S_OK;
  return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
  // Emptied first, so every failing return leaves the caller without a handle to free.
  Medium = STGMEDIUM{};
  if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
  std::vector<Byte> B;
  const Word F = Format.cfFormat;
  if (F == CF_TEXT) {
    B.assign(FText.begin(), FText.end());
    // ReadBlockText returns nothing for a block without this zero.
    B.push_back(0);
  } else if (F == CF_UNICODETEXT) {
    for (char16_t C : Utf8ToWide(FText)) {
      // Low byte first, as ReadBlockWideText expects: the unit 20AC is stored as AC 20.
      B.push_back(static_cast<Byte>(C & 0xFF));
      B.push_back(static_cast<Byte>(C >> 8));
    }
    B.push_back(0);
    B.push_back(0);
  } else if (F == RichTextFormat()) {
    B.assign(FRichText.begin(), FRichText.end());
    B.push_back(0);
  } else {
    // QueryGetData has let only known formats through, so this branch is the column. It is written
    // low byte first to match ReadBlockInteger: column 258 becomes 02 01 00 00.
    const Cardinal V = static_cast<Cardinal>(FColumn);
    B = {static_cast<Byte>(V), static_cast<Byte>(V >> 8), static_cast<Byte>(V >> 16), static_cast<Byte>(V >> 24)};
  }
  // The size is never zero, since each text branch adds a terminator and the column takes four
  // bytes.
  HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, B.size());
  if (!H) return DV_E_FORMATETC;
  std::memcpy(GlobalLock(H), B.data(), B.size());
  GlobalUnlock(H);
  Medium.tymed = TYMED_HGLOBAL;
  // The handle now belongs to the caller, who frees it through ReleaseStgMedium as FetchBlock
  // does.
  Medium.hGlobal = H;
  return S_OK;
}

HRESULT TSourceDataObject::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& Out) {
  Out.ptd = nullptr;
  return E_NOTIMPL;
}

HRESULT TSourceDataObject::EnumFormatEtc(Cardinal Direction, IEnumFORMATETC** Enum) {
  if (!Enum) return E_INVALIDARG;
  *Enum = nullptr;
  // Only formats that can be read from the object are listed, not ones that could be set on it.
  if (Direction != DATADIR_GET) return E_NOTIMPL;
  *Enum = new TSourceEnumFormatEtc(FColumn != -1);
  (*Enum)->AddRef();
  return S_OK;
}

HRESULT TSourceDataObject::EnumDAdvise(void** Enum) {
  if (Enum) *Enum = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

// --- The format enumerator ---------------------------------------------------------------------

HRESULT TSourceEnumFormatEtc::Next(Cardinal Count, FORMATETC* Entries, Cardinal* Fetched) {
  // The order matters: FPos runs up to Size(), so a smaller Size() cuts entries off the end, where
  // the column stands. Size() must not exceed the four entries here.
  const Word Formats[] = {CF_TEXT, CF_UNICODETEXT, RichTextFormat(), GridColumnFormat()};
  Cardinal N = 0;
  while (N < Count && FPos < Size()) {
    Entries[N] = FORMATETC{};
    Entries[N].cfFormat = Formats[FPos++];
    ++N;
  }
  if (Fetched) *Fetched = N;
  // Asking for three with two left fills two, sets Fetched to 2 and returns S_FALSE. Running out
  // is thus no error, and TEnumFormats::OffersFormat takes it as the end of the list.
  return N == Count ? S_OK : S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Skip(Cardinal Count) {
  // Compares with what is left instead of adding first, so a huge Count can't wrap around. This
  // relies on FPos never passing Size(). At position 3 of 4, skipping 2 moves to 4 and returns
  // S_FALSE.
  if (Count > Size() - FPos) {
    FPos = Size();
    return S_FALSE;
  }
  FPos += Count;
  return S_OK;
}

HRESULT TSourceEnumFormatEtc::Reset() {
  FPos = 0;
  return S_OK;
}

// The copy starts at the current position, not at the beginning, and is handed over with a
// reference for the caller to release.
HRESULT TSourceEnumFormatEtc::Clone(IEnumFORMATETC** Enum) {
  if (!Enum) return E_INVALIDARG;
  *Enum = new TSourceEnumFormatEtc(FHasColumn, FPos);
  (*Enum)->AddRef();
  return S_OK;
}

// --- Starting drags ---------------------------------------------------------------------------

namespace {

// Holds a reference to both objects for the whole drag. Source is released only after NoEffect()
// has been read, since that may be its last reference; a caller that needs it afterwards must hold
// its own.
HRESULT RunDrag(TGRDDropSource* Source, TSourceDataObject* Data, Cardinal Allowed, Cardinal& Effect) {
  Data->AddRef();
  Source->AddRef();
  HRESULT Hr = DoDragDrop(Data, Source, Allowed, Effect);
  // Released over a window whose last answer was no effect: nothing dropped.
  if (Source->NoEffect()) Hr = DRAGDROP_S_CANCEL;
  Source->Release();
  Data->Release();
  return Hr;
}

}  // namespace

HRESULT StartTextDrag(TGRDDropSource* Source, const std::string& Text, const std::string& RichText, Cardinal& Effect,
                      Cardinal AllowedEffects) {
  return RunDrag(Source, new TSourceDataObject(Text, -1, RichText), AllowedEffects, Effect);
}

// Effect comes last here but before the allowed effects in StartTextDrag. Both are Cardinal, so
// swapped variables would compile without complaint.
HRESULT StartColumnDrag(TGRDDropSource* Source, Integer Column, Cardinal AllowedEffects, Cardinal& Effect) {
  return RunDrag(Source, new TSourceDataObject("", Column, ""), AllowedEffects, Effect);
}
