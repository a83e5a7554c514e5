// Drag and drop: window registrations, the drag loop (scripted or the
// toolkit's), the block data object and the mapping of formats to MIME types.
#include "platform/controls/OleDragDrop.h"

#include "platform/controls/WinApi.h"
#include "platform/controls/qt_Window.h"
#include "platform/rtl/Strings.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

// Brings drags to IDropTarget objects by three routes: a queued script, Qt's own QDrag, and Qt
// drag events arriving at a window. RegisterDragDrop fills a map from window to target, and each
// route finds its target there by walking up from the window under the pointer. DoDragDrop takes
// the next script if one waits, else turns the data object into QMimeData and lets a watch
// question the source while QDrag runs. Events coming in go the other way: HandleDragEvent
// rebuilds a data object from the MIME data and remembers it with its target until leave or drop.
// This state sits in plain statics without a lock.
void ReleaseStgMedium(STGMEDIUM& Medium) {
  if (Medium.hGlobal) GlobalFree(Medium.hGlobal);
  Medium.hGlobal = nullptr;
  Medium.tymed = 0;
}

// --- Registrations ----------------------------------------------------------------------

namespace {

// Each entry owns one reference to its target, added in RegisterDragDrop and released in
// RevokeDragDrop.
std::map<HWND, IDropTarget*>& Targets() {
  static std::map<HWND, IDropTarget*> M;
  return M;
}

HHOOK DestroyHook = nullptr;

// A window that goes takes its registration with it.
LRESULT DestroyWatch(Integer Code, WPARAM WParam, LPARAM LParam) {
  // For this hook code WParam is the handle of the window being destroyed. Windows without a
  // registration need no check, since revoking them just answers S_FALSE.
  if (Code == HCBT_DESTROYWND) RevokeDragDrop(reinterpret_cast<HWND>(WParam));
  return CallNextHookEx(DestroyHook, Code, WParam, LParam);
}

std::deque<std::vector<TDragStep>>& Scripts() {
  static std::deque<std::vector<TDragStep>> S;
  return S;
}

}  // namespace

namespace {
// The count shapes the answers of OleInitialize: two calls in a row give S_OK and then S_FALSE.
Integer OleStarts = 0;
}

HRESULT OleInitialize(void*) { return OleStarts++ == 0 ? S_OK : S_FALSE; }

void OleUninitialize() {
  // A surplus call stops at zero, so the next OleInitialize still answers S_OK.
  if (OleStarts > 0) --OleStarts;
}

HRESULT RegisterDragDrop(HWND Wnd, IDropTarget* Target) {
  if (!Target || !IsWindow(Wnd)) return E_INVALIDARG;
  // One hook serves all registrations; it is set by the first and kept from then on.
  if (!DestroyHook) DestroyHook = SetWindowsHookEx(WH_CBT, &DestroyWatch, 0, 0);
  RevokeDragDrop(Wnd);
  Target->AddRef();
  Targets()[Wnd] = Target;
  // Qt delivers drag events only to widgets that accept drops, so without this HandleDragEvent
  // would not hear of drags over the window.
  if (HWND W = win::Live(Wnd); W && W->Widget) W->Widget->setAcceptDrops(true);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND Wnd) {
  auto It = Targets().find(Wnd);
  if (It == Targets().end()) return S_FALSE;
  IDropTarget* T = It->second;
  // The entry goes before the reference does: Release may run the target's destructor, and a call
  // back into this map must not find the dying target.
  Targets().erase(It);
  T->Release();
  return S_OK;
}

// The search starts at Wnd itself, so a child's own target wins over its parent's. No reference is
// added for the caller; whoever calls into the target holds it with THeld or AddRef.
IDropTarget* DropTargetAt(HWND Wnd) {
  for (HWND W = Wnd; W && IsWindow(W); W = GetParent(W)) {
    auto It = Targets().find(W);
    if (It != Targets().end()) return It->second;
  }
  return nullptr;
}

// Scripts queue up first in, first out, one for each DoDragDrop.
void ScriptNextDrag(std::vector<TDragStep> Steps) { Scripts().push_back(std::move(Steps)); }

// --- The drag loop ------------------------------------------------------------------------

namespace {

// A target taken for the time of a call: a handler may revoke it.
struct THeld {
  explicit THeld(IDropTarget* T) : Target(T) {
    if (Target) Target->AddRef();
  }
  ~THeld() {
    if (Target) Target->Release();
  }
  // A copy would release the same reference twice.
  THeld(const THeld&) = delete;
  THeld& operator=(const THeld&) = delete;
  IDropTarget* Target;
};

// Each step first asks the source whether to go on, and only then moves the pointer. Move, Move,
// Release over one target gives DragEnter, DragOver, Drop, if the source answers the release with
// DRAGDROP_S_DROP. Current owns a reference from entry until leave or drop.
HRESULT RunScript(const std::vector<TDragStep>& Steps, IDataObject* Data, IDropSource* Source, Cardinal OkEffects,
                  Cardinal& Effect) {
  IDropTarget* Current = nullptr;
  Cardinal Shown = DROPEFFECT_NONE;
  // Does nothing when no target is entered, so every way out can call it.
  const auto Leave = [&] {
    if (Current) {
      THeld H(Current);
      Current->DragLeave();
      Current->Release();
      Current = nullptr;
    }
  };
  for (const TDragStep& S : Steps) {
    Cardinal Keys = S.KeyState;
    // A release is shown to the source as buttons no longer down: MK_LBUTTON with MK_CONTROL
    // becomes MK_CONTROL alone. The source still decides; if it answers neither drop nor cancel,
    // the step goes on as a move.
    if (S.Kind == TDragStep::Release) Keys &= ~Cardinal(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    const HRESULT Hr = Source->QueryContinueDrag(S.Kind == TDragStep::Escape, Keys);
    if (Hr == DRAGDROP_S_CANCEL) {
      Leave();
      Effect = DROPEFFECT_NONE;
      return DRAGDROP_S_CANCEL;
    }
    if (Hr == DRAGDROP_S_DROP) {
      // With no target, or one whose last answer was no effect, the target gets DragLeave instead
      // of Drop. The result is still DRAGDROP_S_DROP, so a caller has to look at Effect to learn
      // whether anything was dropped.
      if (!Current || Shown == DROPEFFECT_NONE) {
        Leave();
        Effect = DROPEFFECT_NONE;
        return DRAGDROP_S_DROP;
      }
      // Effect is in and out: the target receives all the allowed effects and leaves its choice.
      // The drop goes to the target entered by an earlier step; the release's own point is passed
      // on but not looked up.
      Cardinal E = OkEffects;
      {
        THeld H(Current);
        Current->Drop(Data, Keys, S.Point, E);
      }
      Current->Release();
      Current = nullptr;
      Effect = E;
      return DRAGDROP_S_DROP;
    }
    IDropTarget* Under = DropTargetAt(WindowFromPoint(S.Point));
    Cardinal E = OkEffects;
    // Targets are compared, not windows: going from a parent to a child without a registration of
    // its own stays within the same target and gives DragOver.
    if (Under != Current) {
      Leave();
      Current = Under;
      if (Current) {
        Current->AddRef();
        THeld H(Current);
        Current->DragEnter(Data, Keys, S.Point, E);
      }
    } else if (Current) {
      THeld H(Current);
      Current->DragOver(Keys, S.Point, E);
    }
    // Kept for the next step, where a release needs to know whether the target would take the
    // drop.
    Shown = Current ? E : DROPEFFECT_NONE;
    Source->GiveFeedback(Shown);
  }
  // A script that ends without a release or Escape cancels the drag.
  Leave();
  Effect = DROPEFFECT_NONE;
  return DRAGDROP_S_CANCEL;
}

QMimeData* ToMime(IDataObject* Data);
Cardinal EffectOfAction(Qt::DropAction A);

// The keys and buttons held now, as MK_* bits.
Cardinal KeyStateNow() {
  Cardinal K = 0;
  const Qt::KeyboardModifiers M = QGuiApplication::keyboardModifiers();
  const Qt::MouseButtons B = QGuiApplication::mouseButtons();
  if (M & Qt::ControlModifier) K |= MK_CONTROL;
  if (M & Qt::ShiftModifier) K |= MK_SHIFT;
  if (B & Qt::LeftButton) K |= MK_LBUTTON;
  if (B & Qt::RightButton) K |= MK_RBUTTON;
  return K;
}

HRESULT RunToolkitDrag(IDataObject* Data, IDropSource* Source, Cardinal OkEffects, Cardinal& Effect) {
  Effect = DROPEFFECT_NONE;
  win::EnsureWidgetApplication();
  QWidget* Host = nullptr;
  if (HWND W = win::Live(GetActiveWindow()); W && W->Widget) Host = W->Widget;
  // QDrag needs a source object; with no active window that has a widget the drag counts as
  // cancelled.
  if (!Host) return DRAGDROP_S_CANCEL;
  Qt::DropActions Allowed;
  if (OkEffects & DROPEFFECT_COPY) Allowed |= Qt::CopyAction;
  if (OkEffects & DROPEFFECT_MOVE) Allowed |= Qt::MoveAction;
  if (OkEffects & DROPEFFECT_LINK) Allowed |= Qt::LinkAction;
  auto* Drag = new QDrag(Host);
  // All formats are fetched from Data here, before the drag starts, and not when the drop happens.
  // The QDrag owns the MIME data from now on.
  Drag->setMimeData(ToMime(Data));
  TDragSourceWatch Watch(Source, [] { QDrag::cancel(); });
  // The toolkit frees the drag object later: the connection ends with this call.
  QObject Listening;
  // Listening is declared after Watch and so destroyed before it; the connection is gone before
  // the reference the lambda holds goes stale.
  QObject::connect(Drag, &QDrag::actionChanged, &Listening,
                   [&Watch](Qt::DropAction A) { Watch.EffectChanged(EffectOfAction(A)); });
  QTimer Looks;
  // The timer fires inside the event loop that exec runs, so the source is asked about every 30 ms
  // even when the pointer rests.
  Looks.setInterval(30);
  QObject::connect(&Looks, &QTimer::timeout, [&Watch] {
    const QPoint P = QCursor::pos();
    if (!Watch.Look({P.x(), P.y()}, KeyStateNow())) QDrag::cancel();
  });
  Looks.start();
  // Blocks until the drag ends. Move is the proposed action when the source allows it, else copy.
  const Qt::DropAction Done = Drag->exec(Allowed, (OkEffects & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction);
  Looks.stop();
  Effect = EffectOfAction(Done);
  // A release that no target accepts comes back as no effect and is reported as a cancel, where
  // RunScript would answer DRAGDROP_S_DROP with DROPEFFECT_NONE.
  return Effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}

}  // namespace

// The toolkit's drag takes Escape for itself (it cancels without asking the
// source): the listener stands before it among the application's filters,
// put back in front once the drag has started and at every look.
class TDragKeyListener : public QObject {
public:
  explicit TDragKeyListener(TDragSourceWatch& Watch) : FWatch(Watch) {
    Install();
    // The queued call runs once the drag's event loop turns, after Qt has put in its own filter.
    // With this object as its context it is dropped if the listener is gone by then.
    QMetaObject::invokeMethod(this, [this] { Install(); }, Qt::QueuedConnection);
  }
  ~TDragKeyListener() override {
    if (QCoreApplication* App = QCoreApplication::instance()) App->removeEventFilter(this);
  }
  void Install() {
    // Qt asks the filter installed last first, and installing one again moves it to the front, so
    // repeated calls add no duplicates.
    if (QCoreApplication* App = QCoreApplication::instance()) App->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Qt sends ShortcutOverride before the key press; accepting it makes the key arrive as a press
    // rather than trigger a shortcut.
    const bool Key = Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride;
    if (!Key || static_cast<QKeyEvent*>(Event)->key() != Qt::Key_Escape) return QObject::eventFilter(Watched, Event);
    // The press itself is wanted, not a shortcut of the window's.
    Event->accept();
    // Only the press asks the source, so one Escape does not put the question twice.
    if (Event->type() == QEvent::KeyPress) FWatch.EscapePressed(KeyStateNow());
    return true;
  }

private:
  TDragSourceWatch& FWatch;
};

// The source is kept without a reference; DoDragDrop holds one for as long as the drag runs.
TDragSourceWatch::TDragSourceWatch(IDropSource* Source, std::function<void()> Cancel)
    : FSource(Source), FCancel(std::move(Cancel)), FKeys(std::make_unique<TDragKeyListener>(*this)) {}

// Defined here because the unique_ptr needs the complete TDragKeyListener to delete it, and the
// header only declares that class.
TDragSourceWatch::~TDragSourceWatch() = default;

void TDragSourceWatch::EffectChanged(Cardinal Effect) {
  FEffect = Effect;
  FSource->GiveFeedback(Effect);
}

bool TDragSourceWatch::Look(TPoint Pointer, Cardinal KeyState) {
  // Once an Escape has cancelled, the source is not asked again.
  if (FCancelled) return false;
  FKeys->Install();
  if (FSource->QueryContinueDrag(false, KeyState) == DRAGDROP_S_CANCEL) return false;
  // The first look always gives feedback, later ones only after a move: looks at (10,10), (10,10)
  // and (12,10) show it at the first and third.
  if (!FLooked || Pointer != FPointer) FSource->GiveFeedback(FEffect);
  FLooked = true;
  FPointer = Pointer;
  return true;
}

void TDragSourceWatch::EscapePressed(Cardinal KeyState) {
  // A source may decline the Escape; the drag then goes on, as the listener has already swallowed
  // the key.
  if (FCancelled || FSource->QueryContinueDrag(true, KeyState) != DRAGDROP_S_CANCEL) return;
  // Set before the callback, so a look that happens during it already answers false.
  FCancelled = true;
  if (FCancel) FCancel();
}

HRESULT DoDragDrop(IDataObject* Data, IDropSource* Source, Cardinal OkEffects, Cardinal& Effect) {
  Effect = DROPEFFECT_NONE;
  if (!Data || !Source) return E_INVALIDARG;
  // Handlers run during the drag and may drop their own references; these keep both objects alive
  // until it ends.
  Data->AddRef();
  Source->AddRef();
  HRESULT Hr;
  if (!Scripts().empty()) {
    // Taken off the queue before it runs, so a drag started from within a handler gets the next
    // script and not this one again.
    const std::vector<TDragStep> Steps = std::move(Scripts().front());
    Scripts().pop_front();
    Hr = RunScript(Steps, Data, Source, OkEffects, Effect);
  } else {
    Hr = RunToolkitDrag(Data, Source, OkEffects, Effect);
  }
  Source->Release();
  Data->Release();
  return Hr;
}

Cardinal DropOnWindowAt(IDataObject* Data, TPoint Point, Cardinal KeyState) {
  IDropTarget* T = DropTargetAt(WindowFromPoint(Point));
  if (!T || !Data) return DROPEFFECT_NONE;
  THeld H(T);
  const Cardinal All = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  // The full set is offered anew before each of the three calls, since each overwrites E with its
  // answer. No effect at enter or over ends with DragLeave and no drop.
  Cardinal E = All;
  T->DragEnter(Data, KeyState, Point, E);
  if (E == DROPEFFECT_NONE) {
    T->DragLeave();
    return E;
  }
  E = All;
  T->DragOver(KeyState, Point, E);
  if (E == DROPEFFECT_NONE) {
    T->DragLeave();
    return E;
  }
  E = All;
  // A drop comes after the button went up, so the left button is taken out of the state.
  T->Drop(Data, KeyState & ~Cardinal(MK_LBUTTON), Point, E);
  return E;
}

// --- The block data object -----------------------------------------------------------------

namespace {

// Walks a copy of the format ids, so later changes to the data object do not disturb it. Whoever
// creates one adds the first reference.
class TBlockEnum : public TInterfacedObject, public IEnumFORMATETC {
public:
  TBlockEnum(std::vector<Word> Formats, size_t Pos) : FFormats(std::move(Formats)), FPos(Pos) {}
  // Answers S_OK only when the full count was delivered: with three formats, Next(2) gives two and
  // S_OK, and a second Next(2) gives one and S_FALSE.
  HRESULT Next(Cardinal Count, FORMATETC* Entries, Cardinal* Fetched) override {
    Cardinal N = 0;
    while (N < Count && FPos < FFormats.size()) {
      Entries[N] = FORMATETC{};
      Entries[N].cfFormat = FFormats[FPos++];
      ++N;
    }
    if (Fetched) *Fetched = N;
    return N == Count ? S_OK : S_FALSE;
  }
  HRESULT Skip(Cardinal Count) override {
    // Stops at the end: at position 2 of 3, Skip(2) reaches 4, is set back to 3 and answers
    // S_FALSE. Landing exactly on the end is still S_OK.
    FPos += Count;
    if (FPos > FFormats.size()) {
      FPos = FFormats.size();
      return S_FALSE;
    }
    return S_OK;
  }
  HRESULT Reset() override {
    FPos = 0;
    return S_OK;
  }
  // The copy continues from the current position, not from the start.
  HRESULT Clone(IEnumFORMATETC** Enum) override {
    if (!Enum) return E_INVALIDARG;
    *Enum = new TBlockEnum(FFormats, FPos);
    (*Enum)->AddRef();
    return S_OK;
  }

private:
  std::vector<Word> FFormats;
  size_t FPos;
};

}  // namespace

// A format added twice is kept twice: the enumerator lists both, while GetData serves the first.
void TBlockDataObject::Add(Word Format, std::vector<Byte> Bytes) { FEntries.push_back({Format, std::move(Bytes)}); }

HRESULT TBlockDataObject::QueryGetData(const FORMATETC& Format) {
  if (Format.dwAspect != DVASPECT_CONTENT || !(Format.tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
  for (const TEntry& E : FEntries)
    if (E.Format == Format.cfFormat) return S_OK;
  return DV_E_FORMATETC;
}

HRESULT TBlockDataObject::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
  // Cleared first, so that after a failure the medium holds no block to free.
  Medium = STGMEDIUM{};
  if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
  for (const TEntry& E : FEntries)
    if (E.Format == Format.cfFormat) {
      // Each call hands out a fresh copy, which the caller frees; the stored bytes stay as they
      // are.
      HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, E.Bytes.size());
      if (!H) return DV_E_FORMATETC;
      if (!E.Bytes.empty()) std::memcpy(GlobalLock(H), E.Bytes.data(), E.Bytes.size());
      GlobalUnlock(H);
      Medium.tymed = TYMED_HGLOBAL;
      Medium.hGlobal = H;
      return S_OK;
    }
  return DV_E_FORMATETC;
}

HRESULT TBlockDataObject::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& Out) {
  Out.ptd = nullptr;
  return E_NOTIMPL;
}

HRESULT TBlockDataObject::EnumFormatEtc(Cardinal Direction, IEnumFORMATETC** Enum) {
  if (!Enum) return E_INVALIDARG;
  *Enum = nullptr;
  if (Direction != DATADIR_GET) return E_NOTIMPL;
  std::vector<Word> F;
  for (const TEntry& E : FEntries) F.push_back(E.Format);
  *Enum = new TBlockEnum(std::move(F), 0);
  (*Enum)->AddRef();
  return S_OK;
}

HRESULT TBlockDataObject::EnumDAdvise(void** Enum) {
  if (Enum) *Enum = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

// --- Formats and MIME types ------------------------------------------------------------------

namespace {
// Written by MimeTypeOfFormat and stripped again by DataObjectFromMime, so both directions depend
// on the same text. A format named "Foo" travels as "application/x-survey-format;name=Foo".
const char* const PrivatePrefix = "application/x-survey-format;name=";
}

std::string MimeTypeOfFormat(Word Format) {
  if (Format == CF_TEXT || Format == CF_UNICODETEXT) return "text/plain;charset=utf-8";
  if (Format == CF_HDROP) return "text/uri-list";
  // Tested before the name lookup, which would otherwise give rich text a private type.
  if (Format == CF_RTF()) return "text/rtf";
  const std::string Name = GetClipboardFormatName(Format);
  if (Name.empty()) return std::string();
  return PrivatePrefix + Name;
}

namespace {

// Yields an empty vector on failure, which ToMime treats like a format without data. The whole
// block is copied, including a terminator and whatever follows it.
std::vector<Byte> BlockBytes(IDataObject* Data, Word Format) {
  FORMATETC F;
  F.cfFormat = Format;
  STGMEDIUM M;
  if (Data->GetData(F, M) != S_OK || !M.hGlobal) return {};
  const auto* P = static_cast<const Byte*>(GlobalLock(M.hGlobal));
  std::vector<Byte> B;
  if (P) B.assign(P, P + GlobalSize(M.hGlobal));
  GlobalUnlock(M.hGlobal);
  ReleaseStgMedium(M);
  return B;
}

// Without a zero byte the whole block is the text.
std::string UntilZero(const std::vector<Byte>& B) {
  const auto End = std::find(B.begin(), B.end(), Byte(0));
  return std::string(B.begin(), End);
}

// What a dragged object of ours carries, as the toolkit's MIME data.
QMimeData* ToMime(IDataObject* Data) {
  auto* Mime = new QMimeData;
  IEnumFORMATETC* Enum = nullptr;
  // An object that cannot list its formats gives empty MIME data, not null.
  if (Data->EnumFormatEtc(DATADIR_GET, &Enum) != S_OK || !Enum) return Mime;
  FORMATETC F;
  Cardinal Got = 0;
  while (Enum->Next(1, &F, &Got) == S_OK && Got == 1) {
    const std::vector<Byte> B = BlockBytes(Data, F.cfFormat);
    if (B.empty()) continue;
    if (F.cfFormat == CF_TEXT) {
      // The block is read as UTF-8. Text is taken from CF_TEXT alone; CF_UNICODETEXT is passed
      // over below.
      Mime->setText(QString::fromStdString(UntilZero(B)));
    } else if (F.cfFormat == CF_HDROP) {
      // DragQueryFile works on a handle, so the bytes go back into a block for the query.
      HDROP H = GlobalAlloc(GMEM_MOVEABLE, B.size());
      std::memcpy(GlobalLock(H), B.data(), B.size());
      GlobalUnlock(H);
      std::string Name;
      // This index asks for the number of files instead of a name.
      const Cardinal N = DragQueryFile(H, 0xFFFFFFFF, Name);
      QList<QUrl> Urls;
      for (Cardinal I = 0; I < N; ++I) {
        DragQueryFile(H, I, Name);
        Urls.push_back(QUrl::fromLocalFile(QString::fromStdString(Name)));
      }
      GlobalFree(H);
      Mime->setUrls(Urls);
    } else if (F.cfFormat != CF_UNICODETEXT) {
      const std::string Type = MimeTypeOfFormat(F.cfFormat);
      if (!Type.empty())
        Mime->setData(QString::fromStdString(Type), QByteArray(reinterpret_cast<const char*>(B.data()),
                                                               static_cast<qsizetype>(B.size())));
    }
  }
  Enum->Release();
  return Mime;
}

}  // namespace

// What another program (or this one) drops, as a data object of blocks:
// text as CF_TEXT (UTF-8) and CF_UNICODETEXT, local files as CF_HDROP, rich
// text and private formats under their ids.
IDataObject* DataObjectFromMime(const QMimeData* Mime) {
  // Returned without a reference added; the caller adds its own, as HandleDragEvent does.
  auto* D = new TBlockDataObject;
  if (Mime->hasText()) {
    const QByteArray U = Mime->text().toUtf8();
    std::vector<Byte> A(U.begin(), U.end());
    A.push_back(0);
    D->Add(CF_TEXT, A);
    const std::u16string W = Utf8ToWide(std::string(U.constData(), static_cast<size_t>(U.size())));
    std::vector<Byte> B;
    // Each UTF-16 unit is stored low byte first, then a two-byte zero ends the text: "A" becomes
    // 41 00 00 00.
    for (char16_t C : W) {
      B.push_back(static_cast<Byte>(C & 0xFF));
      B.push_back(static_cast<Byte>(C >> 8));
    }
    B.push_back(0);
    B.push_back(0);
    D->Add(CF_UNICODETEXT, B);
  }
  if (Mime->hasUrls()) {
    std::vector<std::string> Files;
    for (const QUrl& U : Mime->urls())
      if (U.isLocalFile()) Files.push_back(U.toLocalFile().toStdString());
    // Links that are not local files are left out, and when none remain CF_HDROP is not offered at
    // all.
    if (!Files.empty()) {
      HDROP H = MakeDropFiles(Files);
      const auto* P = static_cast<const Byte*>(GlobalLock(H));
      D->Add(CF_HDROP, std::vector<Byte>(P, P + GlobalSize(H)));
      GlobalUnlock(H);
      GlobalFree(H);
    }
  }
  for (const QString& Type : Mime->formats()) {
    const std::string T = Type.toStdString();
    Word Format = 0;
    if (T == "text/rtf" || T == "application/rtf") Format = CF_RTF();
    else if (T.rfind(PrivatePrefix, 0) == 0) Format = RegisterClipboardFormat(T.substr(std::strlen(PrivatePrefix)));
    // Types that map to no format are skipped.
    if (!Format) continue;
    const QByteArray B = Mime->data(Type);
    std::vector<Byte> Bytes(B.begin(), B.end());
    // Rich text gets a closing zero like plain text; private formats keep their exact bytes.
    if (Format == CF_RTF()) Bytes.push_back(0);
    D->Add(Format, std::move(Bytes));
  }
  return D;
}

// --- Drops from the toolkit --------------------------------------------------------------------

namespace {

// The drag now over one of our windows. Data and Target are set together and cleared together,
// each with one reference.
struct TToolkitDrag {
  IDataObject* Data = nullptr;
  IDropTarget* Target = nullptr;
  void Clear() {
    if (Target) Target->Release();
    if (Data) Data->Release();
    Target = nullptr;
    Data = nullptr;
  }
};

TToolkitDrag& Incoming() {
  static TToolkitDrag D;
  return D;
}

Cardinal KeyStateOf(const QDropEvent* E) {
  Cardinal K = 0;
  const Qt::KeyboardModifiers M = E->modifiers();
  const Qt::MouseButtons B = E->buttons();
  if (M & Qt::ControlModifier) K |= MK_CONTROL;
  if (M & Qt::ShiftModifier) K |= MK_SHIFT;
  if (B & Qt::LeftButton) K |= MK_LBUTTON;
  if (B & Qt::RightButton) K |= MK_RBUTTON;
  return K;
}

Cardinal EffectOfAction(Qt::DropAction A) {
  switch (A) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    // Qt::IgnoreAction lands here too.
    default: return DROPEFFECT_NONE;
  }
}

Cardinal EffectsOf(Qt::DropActions A) {
  Cardinal E = 0;
  if (A & Qt::CopyAction) E |= DROPEFFECT_COPY;
  if (A & Qt::MoveAction) E |= DROPEFFECT_MOVE;
  if (A & Qt::LinkAction) E |= DROPEFFECT_LINK;
  return E;
}

// Accepts the event with the action of the effect the target chose.
void Answer(QDropEvent* E, Cardinal Effect) {
  // A target may leave several effects set; move goes before copy and copy before link, so copy
  // with move (3) is answered as a move.
  if (Effect & DROPEFFECT_MOVE) E->setDropAction(Qt::MoveAction);
  else if (Effect & DROPEFFECT_COPY) E->setDropAction(Qt::CopyAction);
  else if (Effect & DROPEFFECT_LINK) E->setDropAction(Qt::LinkAction);
  if (Effect == DROPEFFECT_NONE) E->ignore();
  else E->accept();
}

}  // namespace

IDataObject* DataObjectFromMime(const QMimeData* Mime);

// Translates Qt's events into the enter, over, leave and drop calls a target expects, with
// Incoming carrying the target and data from one event to the next.
void win::HandleDragEvent(QEvent* Event) {
  TToolkitDrag& D = Incoming();
  Guarded([&] {
    // Handled before the cast, because Qt's leave event is not a QDropEvent and carries no
    // position or data.
    if (Event->type() == QEvent::DragLeave) {
      if (D.Target) D.Target->DragLeave();
      D.Clear();
      return;
    }
    auto* E = static_cast<QDropEvent*>(Event);
    // The pointer in screen coordinates (the event's own point is the widget's).
    const QPoint Global = QCursor::pos();
    const TPoint P{Global.x(), Global.y()};
    IDropTarget* Under = DropTargetAt(WindowFromPoint(P));
    Cardinal Effect = EffectsOf(E->possibleActions());
    const Cardinal Keys = KeyStateOf(E);
    // Qt reports entry per widget, while targets are found by the window under the pointer; a
    // change of target inside one widget therefore shows up here and is turned into leave and
    // enter.
    if (Event->type() == QEvent::DragEnter || Under != D.Target) {
      if (D.Target) D.Target->DragLeave();
      D.Clear();
      if (!Under) {
        E->ignore();
        return;
      }
      // Built once per entry and reused by the moves and the drop that follow.
      D.Data = DataObjectFromMime(E->mimeData());
      D.Data->AddRef();
      D.Target = Under;
      D.Target->AddRef();
      D.Target->DragEnter(D.Data, Keys, P, Effect);
      Answer(E, Effect);
      return;
    }
    if (!D.Target) {
      E->ignore();
      return;
    }
    if (Event->type() == QEvent::DragMove) {
      D.Target->DragOver(Keys, P, Effect);
      Answer(E, Effect);
      return;
    }
    if (Event->type() == QEvent::Drop) {
      D.Target->Drop(D.Data, Keys & ~Cardinal(MK_LBUTTON), P, Effect);
      Answer(E, Effect);
      // The drop ends the stay at the target, so no DragLeave follows it.
      D.Clear();
    }
  });
}
