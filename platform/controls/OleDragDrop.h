#pragma once
// Drag and drop between windows, in the shape of the desktop's object
// interfaces: a data object offers formats (clipboard format ids) in memory
// blocks, a drop source decides when a drag ends, a drop target registered
// for a window answers entries, moves and drops with an effect. Objects are
// reference counted. DoDragDrop runs the drag modally; under the toolkit
// the formats travel as MIME types (CF_TEXT and CF_UNICODETEXT as UTF-8
// text, rich text as RTF, file lists as URI lists of local files, private
// formats under their own type). A scripted drag drives the same calls
// without a display, for tests.
#include "platform/classes/Interfaces.h"  // IUnknown, TInterfacedObject, HRESULT
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Themes.h"  // S_OK, which the theme calls answer too
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum : HRESULT {
  S_FALSE = 1,
  E_NOTIMPL = static_cast<HRESULT>(0x80004001), E_INVALIDARG = static_cast<HRESULT>(0x80070057),
  DV_E_FORMATETC = static_cast<HRESULT>(0x80040064), OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003),
  DRAGDROP_S_DROP = 0x00040100, DRAGDROP_S_CANCEL = 0x00040101, DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102
};
enum : Cardinal { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };
enum : Cardinal { DVASPECT_CONTENT = 1, TYMED_HGLOBAL = 1, DATADIR_GET = 1, DATADIR_SET = 2 };

struct FORMATETC {
  Word cfFormat = 0;
  void* ptd = nullptr;  // no target device
  Cardinal dwAspect = DVASPECT_CONTENT;
  Integer lindex = -1;
  Cardinal tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
  Cardinal tymed = 0;
  HGLOBAL hGlobal = nullptr;
};
// Frees the medium's block.
void ReleaseStgMedium(STGMEDIUM& Medium);

class IEnumFORMATETC : public virtual IUnknown {
public:
  virtual HRESULT Next(Cardinal Count, FORMATETC* Entries, Cardinal* Fetched) = 0;
  virtual HRESULT Skip(Cardinal Count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** Enum) = 0;
};

class IDataObject : public virtual IUnknown {
public:
  // The caller owns the medium's block (ReleaseStgMedium).
  virtual HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
  virtual HRESULT GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
  virtual HRESULT QueryGetData(const FORMATETC& Format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& In, FORMATETC& Out) = 0;
  virtual HRESULT SetData(const FORMATETC& Format, STGMEDIUM& Medium, bool Release) = 0;
  // The enumerator comes with one reference for the caller.
  virtual HRESULT EnumFormatEtc(Cardinal Direction, IEnumFORMATETC** Enum) = 0;
  virtual HRESULT DAdvise() = 0;
  virtual HRESULT DUnadvise() = 0;
  virtual HRESULT EnumDAdvise(void** Enum) = 0;
};

class IDropSource : public virtual IUnknown {
public:
  virtual HRESULT QueryContinueDrag(bool EscapePressed, Cardinal KeyState) = 0;
  virtual HRESULT GiveFeedback(Cardinal Effect) = 0;
};

// Points are screen points; KeyState holds MK_* bits.
class IDropTarget : public virtual IUnknown {
public:
  virtual HRESULT DragEnter(IDataObject* Data, Cardinal KeyState, TPoint Point, Cardinal& Effect) = 0;
  virtual HRESULT DragOver(Cardinal KeyState, TPoint Point, Cardinal& Effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* Data, Cardinal KeyState, TPoint Point, Cardinal& Effect) = 0;
};

// Drag and drop for the thread: S_OK the first time, S_FALSE when it was
// already on; each call is matched by an OleUninitialize.
HRESULT OleInitialize(void* Reserved = nullptr);
void OleUninitialize();

// A window's drop target (one reference is held until it is revoked or the
// window goes). E_INVALIDARG for a window that is not there or a null target.
HRESULT RegisterDragDrop(HWND Wnd, IDropTarget* Target);
HRESULT RevokeDragDrop(HWND Wnd);
// The target registered for Wnd or the nearest of its parents; null when none.
IDropTarget* DropTargetAt(HWND Wnd);

// Runs a drag of Data until the source ends it (DRAGDROP_S_DROP or
// DRAGDROP_S_CANCEL); Effect is what the target chose on a drop.
HRESULT DoDragDrop(IDataObject* Data, IDropSource* Source, Cardinal OkEffects, Cardinal& Effect);

// The drop source's part in a drag the toolkit runs. The toolkit reports a
// new proposed action (what the target under the pointer chose) and nothing
// else while the pointer moves, and it asks the source no questions: the
// drag looks at the pointer every few milliseconds instead. The source is
// asked whether to go on at each look, and shown the current effect when the
// action changed and at each look that finds the pointer moved. While the
// watch lives it also takes the Escape key before the toolkit's drag sees
// it: the source is asked with the Escape state, and when it cancels, the
// drag ends at once through Cancel.
class TDragKeyListener;
class TDragSourceWatch {
public:
  explicit TDragSourceWatch(IDropSource* Source, std::function<void()> Cancel = {});
  ~TDragSourceWatch();
  TDragSourceWatch(const TDragSourceWatch&) = delete;
  TDragSourceWatch& operator=(const TDragSourceWatch&) = delete;
  void EffectChanged(Cardinal Effect);
  // False when the source cancels the drag (now or at an Escape before).
  // The toolkit drops on the button's release itself, so a source's
  // DRAGDROP_S_DROP changes nothing.
  bool Look(TPoint Pointer, Cardinal KeyState);
  void EscapePressed(Cardinal KeyState);
  Cardinal Effect() const { return FEffect; }

private:
  IDropSource* FSource;
  std::function<void()> FCancel;
  std::unique_ptr<TDragKeyListener> FKeys;
  Cardinal FEffect = DROPEFFECT_NONE;
  TPoint FPointer{};
  bool FLooked = false, FCancelled = false;
};

// One step of a scripted drag: the pointer at a screen point with the key
// and button state, the Escape key, or the release of the button.
struct TDragStep {
  enum TKind { Move, Escape, Release } Kind = Move;
  TPoint Point;
  Cardinal KeyState = MK_LBUTTON;
};
// The next DoDragDrop runs these steps instead of the toolkit's drag (the
// queue empties as the steps are taken).
void ScriptNextDrag(std::vector<TDragStep> Steps);

// Drops Data on the target of the window under Point as the toolkit's drop
// of another program would arrive (enter, over, drop); answers the effect.
Cardinal DropOnWindowAt(IDataObject* Data, TPoint Point, Cardinal KeyState);

// A data object over fixed blocks, such as a drop from another program
// brings: each format with its bytes.
class TBlockDataObject : public TInterfacedObject, public IDataObject {
public:
  void Add(Word Format, std::vector<Byte> Bytes);
  HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) override;
  HRESULT GetDataHere(const FORMATETC&, STGMEDIUM&) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(const FORMATETC& Format) override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& Out) override;
  HRESULT SetData(const FORMATETC&, STGMEDIUM&, bool) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(Cardinal Direction, IEnumFORMATETC** Enum) override;
  HRESULT DAdvise() override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise() override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(void** Enum) override;

private:
  struct TEntry {
    Word Format;
    std::vector<Byte> Bytes;
  };
  std::vector<TEntry> FEntries;
};

// The standard formats' MIME types and back: "text/plain;charset=utf-8"
// for CF_TEXT and CF_UNICODETEXT, "text/rtf" for rich text, "text/uri-list"
// for CF_HDROP, "application/x-survey-format;name=..." for other private
// formats; "" for a format that does not travel.
std::string MimeTypeOfFormat(Word Format);
