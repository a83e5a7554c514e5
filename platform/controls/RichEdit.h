#pragma once
// The rich-edit control: a memo whose characters carry fonts, sizes, styles
// and colours and whose paragraphs carry an alignment; it reads and writes
// rich text (RTF), reports the size its content needs, and renders a range
// of its text into any device context in twips (bitmaps and metafiles alike,
// through the device-context text output).
#include "platform/controls/StdCtrls.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// --- The document -----------------------------------------------------------------

// The look of one character. Size is in half points, as rich text stores it.
struct TRichCharFormat {
  std::string Name = "Arial";
  Integer HalfPoints = 20;
  TFontStyles Style;
  TColor Color = clWindowText;  // clWindowText: the automatic colour
  TColor BackColor = clNone;    // highlight; clNone: none
  TFontCharset Charset = DEFAULT_CHARSET;
  bool operator==(const TRichCharFormat& O) const {
    return Name == O.Name && HalfPoints == O.HalfPoints && Style == O.Style && Color == O.Color &&
           BackColor == O.BackColor && Charset == O.Charset;
  }
};

// Text with a format per UTF-16 unit and an alignment per paragraph.
// Paragraphs end with "\r\n" (a lone "\r" or "\n" counts as well); "\v" is a
// line break inside a paragraph and "\t" a tab.
class TRichDocument {
public:
  TRichDocument();
  const std::u16string& Text() const { return FText; }
  Integer Length() const { return static_cast<Integer>(FText.size()); }
  const TRichCharFormat& FormatAt(Integer Index) const;
  TAlignment AlignmentAt(Integer Index) const;
  // Appends text in a format; paragraph marks in it close their paragraph
  // with Alignment.
  void Append(std::u16string_view S, const TRichCharFormat& Format, TAlignment Alignment);
  // The alignment of the paragraph that holds Index from Index to its end.
  void SetParagraphAlignment(Integer Index, TAlignment Alignment);
  // Formats Count units from Start (clipped to the text) with Apply.
  template <class F>
  void ChangeFormat(Integer Start, Integer Count, F Apply) {
    const Integer End = std::min(Length(), Start + std::max(Count, 0));
    for (Integer I = std::max(Start, 0); I < End; ++I) {
      TRichCharFormat Fm = FormatAt(I);
      Apply(Fm);
      FFormat[static_cast<size_t>(I)] = Intern(Fm);
    }
    if (End == Length() && Start <= End) {
      TRichCharFormat Fm = FTrailing;
      Apply(Fm);
      FTrailing = Fm;
    }
  }
  // Brings the document to NewText: the changed middle is replaced, new
  // characters taking the format of the character before them (or Typing).
  void Reconcile(const std::u16string& NewText, const TRichCharFormat& Typing);
  void Clear(const TRichCharFormat& Default);
  // The format of an empty document and of text appended at its end.
  const TRichCharFormat& Trailing() const { return FTrailing; }
  void SetTrailing(const TRichCharFormat& Format) { FTrailing = Format; }
  TAlignment FinalAlignment() const { return FFinalAlign; }
  void SetFinalAlignment(TAlignment Value) { FFinalAlign = Value; }

private:
  uint16_t Intern(const TRichCharFormat& Format);
  std::u16string FText;
  std::vector<uint16_t> FFormat;
  std::vector<TAlignment> FAlign;
  std::vector<TRichCharFormat> FTable;
  std::unordered_map<std::string, uint16_t> FIndex;
  uint16_t FLastFormat = 0;
  TRichCharFormat FTrailing;
  TAlignment FFinalAlign = taLeftJustify;
};

// Reads rich text into Doc (replacing it); Default is the format before any
// control word. Raises EParserError "Invalid RTF: ..." for text that is not
// rich text; nesting, numbers and lengths are bounded.
void ReadRichText(std::string_view Rtf, TRichDocument& Doc, const TRichCharFormat& Default);
// Writes Doc as rich text that ReadRichText reads back to the same document.
std::string WriteRichText(const TRichDocument& Doc);

// --- Format range -----------------------------------------------------------------

struct TCharRange {
  Integer cpMin = 0;
  Integer cpMax = -1;  // -1: to the end
};

// A render request: rectangles in twips of the render device.
struct TFormatRange {
  HDC hdc = nullptr;        // where to draw
  HDC hdcTarget = nullptr;  // the device the text is laid out for
  TRect rc;                 // the area to fill
  TRect rcPage;             // the whole page
  TCharRange chrg;
};

enum : Cardinal {
  EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_EXGETSEL = 0x0434, EM_EXSETSEL = 0x0437,
  EM_FORMATRANGE = 0x0439, EM_REQUESTRESIZE = 0x0441, EM_SETBKGNDCOLOR = 0x0443,
  EM_SETEVENTMASK = 0x0445
};
enum : Cardinal { ENM_REQUESTRESIZE = 0x00040000 };

class TCustomRichEdit;

// Attributes of the selection (or of the text typed next when nothing is
// selected): reading gives those of the selection's first character,
// writing changes every selected character.
class TTextAttributes : public TPersistent {
  SURVEY_CLASS(TTextAttributes, TPersistent)
public:
  explicit TTextAttributes(TCustomRichEdit* RichEdit) : FRichEdit(RichEdit) {}
  std::string Name() const;
  void SetName(const std::string& Value);
  Integer Size() const;  // points
  void SetSize(Integer Value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset Value);
  // Font name, size, style, colour and charset from a font or to it.
  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;

private:
  TCustomRichEdit* FRichEdit;
};

class TParaAttributes : public TPersistent {
  SURVEY_CLASS(TParaAttributes, TPersistent)
public:
  explicit TParaAttributes(TCustomRichEdit* RichEdit) : FRichEdit(RichEdit) {}
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);

private:
  TCustomRichEdit* FRichEdit;
};

using TRichEditResizeEvent = TEvent<void(TObject* Sender, TRect Rect)>;

class TCustomRichEdit : public TCustomMemo {
  SURVEY_CLASS(TCustomRichEdit, TCustomMemo)
public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  TRichDocument& Document() { return FDoc; }
  const TRichDocument& Document() const { return FDoc; }
  // Streams of rich text (or plain text with PlainText).
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  std::string RichText() const { return WriteRichText(FDoc); }
  void SetRichText(std::string_view Rtf);
  // Load and save read and write plain text rather than rich text.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }

  TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  TParaAttributes* Paragraph() const { return FParagraph.get(); }
  // Without a background of its own the control leaves what is below.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Lays out Range.chrg in Range.rc (twips) for the target device and, when
  // Render, draws it into Range.hdc. Answers the first character that did
  // not fit (the range's end when all fit). A null Range frees cached data.
  Integer FormatRange(const TFormatRange* Range, bool Render);
  // The size the content needs at the control's width (or, without word
  // wrap, at its widest line): the rectangle the resize request reports.
  // The request goes out on every change of the content while the event
  // mask holds ENM_REQUESTRESIZE or OnResizeRequest is set.
  TRect RequestedRect();
  void RequestSize();

  // Fires after a message (typing, a click, a key, EM_SETSEL) moved the
  // selection or the caret.
  const TNotifyEvent& OnSelectionChange() const { return FOnSelectionChange; }
  void SetOnSelectionChange(TNotifyEvent Value) { FOnSelectionChange = std::move(Value); }

  const TRichEditResizeEvent& OnResizeRequest() const { return FOnResizeRequest; }
  void SetOnResizeRequest(TRichEditResizeEvent Value) { FOnResizeRequest = std::move(Value); }

  // The character position nearest a client point, by the rich layout.
  Integer CharAtPos(TPoint Pos) override;
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void Change() override;
  virtual void RequestSizeNotice(const TRect& Rect);
  virtual void SelectionChange();

private:
  friend class TTextAttributes;
  friend class TParaAttributes;
  // The range the attribute objects act on: the selection, or nothing and
  // the typing format.
  void SelRange(Integer& Start, Integer& Count) const;
  TRichCharFormat SelFormat() const;
  void DispatchRich(TMessage& Message);
  template <class F>
  void ApplySel(F Apply, bool Default);

  TRichDocument FDoc;
  TRichCharFormat FTyping;
  std::unique_ptr<TTextAttributes> FSelAttributes, FDefAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  bool FPlainText = false, FTransparent = false;
  Cardinal FEventMask = 0;
  TRichEditResizeEvent FOnResizeRequest;
  TNotifyEvent FOnSelectionChange;
};

class TRichEdit : public TCustomRichEdit {
  SURVEY_CLASS(TRichEdit, TCustomRichEdit)
public:
  explicit TRichEdit(TComponent* AOwner);
  static void Publish(TPublisher<TRichEdit>& P);
};
