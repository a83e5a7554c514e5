#pragma once
// Text of real numbers, as the run time writes and reads them.
//
// Every routine rounds from the exact decimal value of the double, halves
// away from zero: FormatFloat("0.00", 2.675) is "2.67" because the double
// nearest 2.675 is 2.67499999999999982..., while 0.125 ("0.00") is "0.13".
// NaN and the infinities are written "NAN", "INF" and "-INF"; a value that
// rounds to zero is written without a minus sign.
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: fixed notation unless the value
// needs more than 15 integer digits or is below 0.0001, then "1.5E20", "1E-5".
std::string FloatToStr(Double Value);
std::string FloatToStr(Double Value, const TFormatSettings& Settings);

// Precision: significant digits (1..18). Digits: for ffGeneral and ffExponent
// the minimum exponent digits (0..4), otherwise the decimals (0..18).
// ffFixed, ffNumber and ffCurrency fall back to the general format when the
// value has more integer digits than Precision.
std::string FloatToStrF(Double Value, TFloatFormat Format, Integer Precision, Integer Digits);
std::string FloatToStrF(Double Value, TFloatFormat Format, Integer Precision, Integer Digits,
                        const TFormatSettings& Settings);

// The pattern language: up to three sections "positive;negative;zero", "0"
// and "#" digit placeholders, "." decimal point, "," thousand separators,
// "E+" "E-" "e+" "e-" exponents, '...' and "..." literals, anything else as
// it stands. The zero section also serves values that round to zero. An empty
// pattern gives FloatToStr. Values of 1E18 and more in a pattern without
// exponent are written in general format.
std::string FormatFloat(const std::string& Format, Double Value);
std::string FormatFloat(const std::string& Format, Double Value, const TFormatSettings& Settings);

// Strict parsing: blanks and control characters around the number are
// allowed, the decimal separator is the settings' one, an exponent is
// allowed; thousand separators, "INF", "NAN" and values beyond the double
// range are not. StrToFloat raises EConvertError "'x' is not a valid floating
// point value".
Double StrToFloat(const std::string& S);
Double StrToFloat(const std::string& S, const TFormatSettings& Settings);
bool TryStrToFloat(const std::string& S, Double& Value);
bool TryStrToFloat(const std::string& S, Double& Value, const TFormatSettings& Settings);
bool TryStrToFloat(const std::string& S, Extended& Value);
bool TryStrToFloat(const std::string& S, Single& Value);
Double StrToFloatDef(const std::string& S, Double Default);
Double StrToFloatDef(const std::string& S, Double Default, const TFormatSettings& Settings);

// The one reader of numbers in files, cells and settings: "." is the decimal
// point whatever the machine's language or the format settings; an optional
// "-", digits with an optional fraction (".5" and "5." too), an optional
// exponent. Infinities, NaN, thousand separators and values beyond the double
// range are refused; an underflow gives 0 or a subnormal. The options widen
// what is taken; Used (where given) receives the characters read, blanks
// included.
enum TNumberTextOption : unsigned {
  ntoPlus = 1,         // a leading "+"
  ntoComma = 2,        // "," as the decimal point too (one separator a number)
  ntoBlanks = 4,       // blanks and control characters around the number
  ntoHexadecimal = 8,  // integers written "0x1F", "$1F" (after the sign)
  ntoTrailing = 16,    // text after the number (a unit) is left unread
};
bool TryTextToFloat(std::string_view S, Double& Value, unsigned Options = 0);
bool TryTextToFloat(std::string_view S, Double& Value, unsigned Options, size_t& Used);

// The text that reads back as Value exactly: 17 significant digits in the
// general form of the C library ("0.10000000000000001", "1.0000000000000001e+20"),
// written the same under any locale.
std::string FloatToRoundTripText(Double Value);

// Sets the C library's numeric locale to "C". The toolkit's start-up takes
// the locale from the environment; the program's own numbers never depend on
// it, and this keeps the libraries beneath it from depending on it too.
void PinNumericLocale();

// The run time's Val for reals: leading blanks, "." as decimal point, no
// trailing characters. Code is 0 on success, else the 1-based position of the
// first character that does not fit (length + 1 when the text ends too soon);
// Value is then 0.
void ValFloat(const std::string& S, Double& Value, Integer& Code);

// A real written with Str or Write without width: 23 characters, a blank or
// "-", one digit, ".", 14 digits, "E", the exponent's sign and 4 digits:
// " 1.23456789000000E+0008".
std::string FloatToStrDefault(Double Value);
// The same text appended to Out, for writers of long files.
void AppendFloatToStrDefault(std::string& Out, Double Value);

// Str(Value:Width:Decimals). Decimals >= 0: fixed notation with that many
// decimals; Decimals < 0: the scientific field above with Width - 9 decimals
// (at least 1). Right-justified in Width.
std::string StrFloat(Double Value, Integer Width, Integer Decimals = -1);
