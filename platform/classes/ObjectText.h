#pragma once
// The text form of the component stream and the conversion both ways:
//
//   object Form1: TForm1
//     Caption = 'Survey'#13#10'lines'
//     Font.Style = [fsBold]
//     Items.Strings = (
//       'a'
//       'b')
//     Axes = <
//       item
//         Title = 'Depth'
//       end>
//     Data = {
//       0102FF}
//     OnClick = FormClick
//     object Button1: TButton
//       Width = 75
//     end
//   end
//
// Binary to text and back gives the same bytes for every stream TWriter
// writes. Strings keep their kind: ASCII text as 8-bit, other UTF-8 text with
// its characters in the quotes, wide text with its characters as #nnnn.
#include "platform/rtl/Types.h"

class TStream;

enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText };

// Converts the binary description at Input's position (signature first) to
// text at Output's position. Raises EReadError for a malformed stream.
void ObjectBinaryToText(TStream* Input, TStream* Output);
// Converts a text description to the binary stream (signature first).
// Raises EParserError "message on line N" for malformed text.
void ObjectTextToBinary(TStream* Input, TStream* Output);
// Which form the stream at its position holds; the position is kept.
TStreamOriginalFormat TestStreamFormat(TStream* Stream);
