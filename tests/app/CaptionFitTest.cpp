// Every caption of the program's forms fits its control at 96 dpi with the
// installed fonts: each stored form is built and every check box, radio
// button, button, speed button, group box and label is measured in its own
// font. A caption wider than its control is drawn clipped ("Logarithmi").
#include "tests/app/AppTestSupport.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Resources.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Gdi.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text a caption shows: "&" marks the accelerator, "&&" is one "&".
std::string Shown(const std::string& Caption) {
  std::string T;
  for (size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    T.push_back(Caption[I]);
  }
  return T;
}

Integer TextWidth(TFont* Font, const std::string& Text) {
  static TBitmap Scratch;
  Scratch.SetWidth(4);
  Scratch.SetHeight(4);
  Scratch.Canvas()->Font()->Assign(Font);
  return Scratch.Canvas()->TextWidth(Text);
}

// The class a stored form describes: "object Name: TClass" on its first line.
std::string FormClassName(const Byte* Data, size_t Size) {
  const std::string Head(reinterpret_cast<const char*>(Data), std::min<size_t>(Size, 200));
  if (Head.rfind("object ", 0) != 0 && Head.rfind("inherited ", 0) != 0) return {};
  const size_t Colon = Head.find(':');
  if (Colon == std::string::npos) return {};
  size_t B = Colon + 1;
  while (B < Head.size() && Head[B] == ' ') ++B;
  size_t E = B;
  while (E < Head.size() && (std::isalnum(static_cast<unsigned char>(Head[E])) || Head[E] == '_')) ++E;
  return Head.substr(B, E - B);
}

// What a control's caption needs beyond its text, and the text; false for
// controls that show no caption of their own.
bool CaptionRoom(TControl* C, std::string& Text, Integer& Room) {
  if (auto* B = dynamic_cast<TCustomCheckBox*>(C)) {
    Text = B->Caption();
    Room = C->Width() - 13 - 4;  // the box and its gap
    return true;
  }
  if (auto* B = dynamic_cast<TRadioButton*>(C)) {
    Text = B->Caption();
    Room = C->Width() - 13 - 4;
    return true;
  }
  if (auto* B = dynamic_cast<TButton*>(C)) {
    Text = B->Caption();
    Room = C->Width() - 2 * 4;  // the raised frame and a little air
    return true;
  }
  if (auto* B = dynamic_cast<TSpeedButton*>(C)) {
    if (B->Glyph() && !B->Glyph()->Empty()) return false;  // the glyph shares the face
    Text = B->Caption();
    Room = C->Width() - 2 * 2;
    return true;
  }
  if (auto* G = dynamic_cast<TCustomGroupBox*>(C)) {
    Text = G->Caption();
    Room = C->Width() - 2 * 8;  // the caption sits in the frame's top line
    return true;
  }
  if (auto* L = dynamic_cast<TCustomLabel*>(C)) {
    if (L->WordWrap()) return false;
    Text = L->Caption();
    Room = L->AutoSize() ? 1 << 20 : C->Width();
    return true;
  }
  return false;
}

// A label that sizes itself has room up to the next control on its right.
Integer RoomBesideLabel(TControl* L, Integer TextW) {
  TWinControl* P = L->Parent();
  if (!P) return 1 << 20;
  Integer Room = 1 << 20;
  for (Integer I = 0; I < P->ControlCount(); ++I) {
    TControl* S = P->Controls(I);
    if (S == L || !S->Visible() || S->Left() <= L->Left()) continue;
    const bool SameRows = S->Top() < L->Top() + L->Height() && S->Top() + S->Height() > L->Top();
    if (SameRows && S->Left() < L->Left() + TextW + 1) Room = std::min(Room, S->Left() - L->Left());
  }
  return Room;
}

TEST(CaptionFit, EveryCaptionOfEveryFormFitsItsControl) {
  StartUnitsOnce();
  std::vector<std::string> Clipped, NotBuilt;
  Integer Forms = 0, Captions = 0, Drawn = 0;
  for (const std::string& Name : ResourceNames(RT_RCDATA)) {
    const Byte* Data = nullptr;
    size_t Size = 0;
    if (!FindResourceData(Name, RT_RCDATA, Data, Size)) continue;
    const std::string Class = FormClassName(Data, Size);
    if (Class.empty()) continue;
    TClass Info = GetClass(Class);
    if (!Info || !Info->CanCreateOwned() || !Info->InheritsFrom(TCustomForm::StaticClass())) continue;
    std::unique_ptr<TCustomForm> Form;
    try {
      Form.reset(static_cast<TCustomForm*>(Info->CreateOwned(nullptr)));
      Form->AfterConstruction();
    } catch (const std::exception& E) {
      NotBuilt.push_back(Class + ": " + E.what());
      continue;
    }
    ++Forms;
    // Shown, so that the boxes draw themselves as the user sees them.
    try {
      Form->Show();
      Application->ProcessMessages();
    } catch (const std::exception& E) {
      NotBuilt.push_back(Class + " shown: " + E.what());
    }
    for (Integer I = 0; I < Form->ComponentCount(); ++I) {
      auto* C = dynamic_cast<TControl*>(Form->Components(I));
      std::string Text;
      Integer Room = 0;
      if (!C || !CaptionRoom(C, Text, Room)) continue;
      Text = Shown(Text);
      if (Text.empty()) continue;
      ++Captions;
      const Integer W = TextWidth(C->Font(), Text);
      if (dynamic_cast<TCustomLabel*>(C)) Room = std::min(Room, RoomBesideLabel(C, W));
      if (W > Room)
        Clipped.push_back(Class + "." + C->Name() + " \"" + Text + "\": " + std::to_string(W) + " px in " +
                          std::to_string(Room));
      // As drawn: the caption of a check or radio box runs from its left, so
      // ink in its last column is text cut off by the edge.
      if (dynamic_cast<TCustomCheckBox*>(C) || dynamic_cast<TRadioButton*>(C)) {
        const auto Img = CaptureControlImage(C);
        if (!Img || Img->Width < 2) continue;
        auto Dark = [&Img](Integer X, Integer Y) {
          const COLORREF P = Img->GetColor(X, Y);
          return (P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF) < 3 * 96;
        };
        bool AnyInk = false, AtEdge = false;
        for (Integer Y = 0; Y < Img->Height; ++Y) {
          for (Integer X = 17; X < Img->Width; ++X) AnyInk = AnyInk || Dark(X, Y);
          AtEdge = AtEdge || Dark(Img->Width - 1, Y);
        }
        Drawn += AnyInk;
        if (AtEdge) Clipped.push_back(Class + "." + C->Name() + " \"" + Text + "\": drawn up to its right edge");
      }
    }
    Form->Hide();
  }
  EXPECT_GT(Forms, 20);
  EXPECT_GT(Drawn, 20);  // the boxes were drawn with their captions
  EXPECT_GT(Captions, 200);
  std::string Report;
  for (const std::string& S : Clipped) Report += "\n  " + S;
  EXPECT_TRUE(Clipped.empty()) << Clipped.size() << " captions wider than their controls:" << Report;
  std::string Failed;
  for (const std::string& S : NotBuilt) Failed += "\n  " + S;
  EXPECT_TRUE(NotBuilt.empty()) << "forms not built:" << Failed;
}

}  // namespace
