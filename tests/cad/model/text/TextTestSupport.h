#pragma once
// A drawing with one TrueType text style ("arial.ttf", drawn in the
// platform's metric-compatible sans face) and texts made in the readers'
// calling order.
#include "cad/model/database/DXFConverter.h"
#include "cad/model/text/DXFText.h"

#include <memory>
#include <string>

struct TTextDrawing {
  TcdDXFConverter Converter;
  TcdDXFStyle* Style = nullptr;
  TTextDrawing() {
    Style = Converter.StyleByName("STANDARD");
    Style->FontFile = "arial.ttf";
    Style->FontFaceName = "Arial";
  }
  std::unique_ptr<TcdDXFText> Text(const std::string& Value, Double Height = 2.5) {
    auto T = std::make_unique<TcdDXFText>();
    T->SetTextString(Value);
    T->SetStyle(Style);
    T->SetHeight(Height);
    return T;
  }
  std::unique_ptr<TcdDXFMText> MText(const std::string& Value, Double Height = 2.5, Byte Attachment = 1,
                                     Single Width = 0) {
    auto T = std::make_unique<TcdDXFMText>();
    T->SetInsertRotation(0);
    T->Text = Value;
    T->SetStyle(Style);
    T->TextHeight = Height;
    T->ReferenceWidth = Width;
    T->SetAttachment(Attachment);
    return T;
  }
};
