#pragma once
// The grid's drag and drop: a drop target that tells which kinds of data a
// dragged object offers (text, rich text, a grid column, files) and hands
// each dropped kind to a virtual hook; a drop source; and the data object
// that a drag started here offers (text, its rich-text form, a column).
#include "platform/classes/StringList.h"
#include "platform/controls/OleDragDrop.h"

#include <memory>
#include <string>

// The registered formats "Rich Text Format" and "Grid Column" (a 32-bit
// column index). Registered at the grid's start-up (RegisterGridDragFormats)
// so that no drag offers them under id 0; a format reader registers again.
Word RichTextFormat();
Word GridColumnFormat();
void RegisterGridDragFormats();

// The grid's start-up step for drag and drop: turns it on for the thread
// (raising EAssertionFailed "OleInitialize failed ($...)" when that fails)
// and registers the two formats.
void StartGridDragDrop();

// Whether rich text is offered and accepted (off at start).
bool OleRichTextEnabled();
void SetRichTextDragAware(bool Value);

// Bits of what a dragged object offers.
enum : Integer { ofText = 1, ofFiles = 2, ofColumn = 4, ofRichText = 8 };

// Copy with Ctrl held, else move.
Cardinal DropEffectForKeys(Cardinal KeyState);

// Reads a dragged object: which formats it offers and their data.
class TEnumFormats {
public:
  // Raises EAssertionFailed "Cannot get the format enumerator" when the
  // object cannot list its formats.
  explicit TEnumFormats(IDataObject* Data);
  ~TEnumFormats();
  TEnumFormats(const TEnumFormats&) = delete;
  TEnumFormats& operator=(const TEnumFormats&) = delete;

  bool OffersFormat(Word Format);
  bool OffersText() { return OffersFormat(CF_TEXT); }
  bool OffersRichText() { return OffersFormat(RichTextFormat()); }
  bool OffersColumn() { return OffersFormat(GridColumnFormat()); }
  bool OffersFiles() { return OffersFormat(CF_HDROP); }
  // Empty (or -1) when the data cannot be fetched or is not what its format says.
  std::string FetchPlainText();
  std::string FetchRichText();
  Integer FetchColumn();
  // True when the list is not empty.
  bool FetchFileNames();
  TStrings* FileNames() const { return FFileNames.get(); }

private:
  std::vector<Byte> FetchBlock(Word Format);
  IDataObject* FData;
  IEnumFORMATETC* FEnum = nullptr;
  FORMATETC FCurrent;
  bool FValid = false;
  Integer FCount = 0;
  std::unique_ptr<TStringList> FFileNames = std::make_unique<TStringList>();
};

class TGRDDropTarget : public TInterfacedObject, public IDropTarget {
public:
  TGRDDropTarget() = default;
  bool AcceptText() const { return FAcceptText; }
  void SetAcceptText(bool Value) { FAcceptText = Value; }
  bool AcceptFiles() const { return FAcceptFiles; }
  void SetAcceptFiles(bool Value) { FAcceptFiles = Value; }
  bool AcceptColumns() const { return FAcceptColumns; }
  void SetAcceptColumns(bool Value) { FAcceptColumns = Value; }
  bool Accepted() const { return FAccepted; }
  Integer OfferedFormats() const { return FOffered; }

  HRESULT DragEnter(IDataObject* Data, Cardinal KeyState, TPoint Point, Cardinal& Effect) override;
  HRESULT DragOver(Cardinal KeyState, TPoint Point, Cardinal& Effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* Data, Cardinal KeyState, TPoint Point, Cardinal& Effect) override;

protected:
  // A hook that takes nothing of a drop calls this: the drop then answers no
  // effect, so that the source of a move keeps its data.
  void RefuseDrop() { FRefused = true; }
  virtual void TextDropped(TPoint, const std::string&) {}
  virtual void ColumnDropped(TPoint, Integer) {}
  virtual void RichTextDropped(TPoint, const std::string&) {}
  virtual void FilesDropped(TPoint, TStrings*) {}
  virtual void DragPointerMoved(TPoint, bool&, Integer) {}
  virtual void DragPointerEntered() {}
  virtual void DragPointerLeft() {}

private:
  // The effect of the keys, or the other one the source allows; none when
  // it allows neither copy nor move.
  Cardinal EffectFor(Cardinal KeyState, Cardinal Allowed) const;
  bool FAccepted = false, FAcceptText = true, FAcceptFiles = true, FAcceptColumns = false, FRefused = false;
  Integer FOffered = 0;
};

class TGRDDropSource : public TInterfacedObject, public IDropSource {
public:
  bool NoEffect() const { return FNoEffect; }
  HRESULT QueryContinueDrag(bool EscapePressed, Cardinal KeyState) override;
  HRESULT GiveFeedback(Cardinal Effect) override;

protected:
  virtual void EffectChanged(Cardinal) {}
  virtual void DragContinuing() {}

private:
  bool FNoEffect = false;
};

// The data a drag started here offers.
class TSourceDataObject : public TInterfacedObject, public IDataObject {
public:
  TSourceDataObject(std::string Text, Integer Column, std::string RichText)
      : FText(std::move(Text)), FRichText(std::move(RichText)), FColumn(Column) {}
  HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) override;
  HRESULT GetDataHere(const FORMATETC&, STGMEDIUM&) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(const FORMATETC& Format) override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& Out) override;
  HRESULT SetData(const FORMATETC&, STGMEDIUM&, bool) override { return DV_E_FORMATETC; }
  HRESULT EnumFormatEtc(Cardinal Direction, IEnumFORMATETC** Enum) override;
  HRESULT DAdvise() override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise() override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(void** Enum) override;

private:
  std::string FText, FRichText;
  Integer FColumn;
};

// CF_TEXT, CF_UNICODETEXT, the rich-text format and, with a column, the
// column format.
class TSourceEnumFormatEtc : public TInterfacedObject, public IEnumFORMATETC {
public:
  explicit TSourceEnumFormatEtc(bool HasColumn, Cardinal Position = 0) : FHasColumn(HasColumn), FPos(Position) {}
  HRESULT Next(Cardinal Count, FORMATETC* Entries, Cardinal* Fetched) override;
  HRESULT Skip(Cardinal Count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFORMATETC** Enum) override;

private:
  Cardinal Size() const { return FHasColumn ? 4 : 3; }
  bool FHasColumn;
  Cardinal FPos;
};

// Runs a drag of a text (and its rich-text form) or of a column; the result
// is the drag loop's, DRAGDROP_S_CANCEL when the target's last feedback was
// no effect. Effect receives what the target chose.
// The caller holds a reference to Source for the call.
HRESULT StartTextDrag(TGRDDropSource* Source, const std::string& Text, const std::string& RichText, Cardinal& Effect,
                      Cardinal AllowedEffects);
HRESULT StartColumnDrag(TGRDDropSource* Source, Integer Column, Cardinal AllowedEffects, Cardinal& Effect);
