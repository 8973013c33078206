// The value logic of the typed edit, without a window: which texts and
// characters each value type accepts, the normalised text of a value, the
// number a text holds and the text of a number, the regrouping of thousands,
// the sign toggle, and the caret and selection rules around the prefix and
// suffix.  TExtEdit (controls/typed_edit.h) calls these and only moves the
// caret and writes the text; the rules are tested here without a window.
//
// Texts are Windows-1252 bytes.  A "value" is the edit's text without its
// prefix and suffix; a "window position" counts characters of the whole
// text, prefix included, 0 in front of the first character.
#pragma once

#include <string>

#include "controls/typed_edit_text.h"

namespace qx {

enum TExtEditType {
  etString,
  etNumeric,
  etFloat,
  etUppercase,
  etMixedCase,
  etLowerCase,
  etPassword,
  etMoney,
  etRange,
  etHex
};

// Types whose value may carry a "-" sign (when the edit is Signed).
bool IsSignedType(TExtEditType type);

// The value of a window text: the text without the prefix (when it starts
// with it) and without as many characters at the end as the suffix has.
std::string ValueOfWindowText(const std::string& windowText, const std::string& prefix, const std::string& suffix);

// The value the text setter shows: a text that does not fit the type becomes
// "0"; floats and money amounts are shown with Precision decimals (money
// grouped in thousands); hexadecimal digits are upper-cased.
std::string NormalizedValueText(const std::string& value, TExtEditType type, int precision);

// The number a value holds for the type (0 for texts and non-number types).
double ValueTextToFloat(const std::string& value, TExtEditType type, int precision);

// The text that shows the number X in a value of the type (an integer edit
// shows it rounded, a float or money edit with Precision decimals or in
// general format, a hexadecimal edit its truncated 64-bit digits). False
// for types that hold no number.
bool FloatValueText(double x, TExtEditType type, int precision, std::string& text);
// The same for an integer.
bool IntValueText(int value, TExtEditType type, std::string& text);

// The value with its integer part rebuilt: leading zeros dropped and, with
// AutoThousandSeparator, grouped in thousands; the sign and the decimals are
// kept.  The empty value stays empty.
std::string RegroupedValue(const std::string& value, TExtEditType type, int precision, bool autoThousandSeparator);

// Whether the value looks like a web or mail address.
bool IsURLValue(const std::string& value);

// The selection that selects the value alone (with ShowURL, the address part
// after "://" or "mailto:"), as a window position and a length.
void ValueSelection(const std::string& value, int prefixLen, bool showURL, int& start, int& length);

// The selection [Caret, Caret + SelLength) as positions in the value,
// clamped to it: [Start, End).
void SelectedValueRange(int valueLength, int prefixLen, int caret, int selLength, int& start, int& end);

// The caret and selection moved off the suffix: ValueEnd is the window
// position behind the value. True when they had to move.
bool KeepBeforeSuffix(int valueEnd, int& caret, int& selLength);

// The value after deleting the selection, or one character at the caret
// (before it when Backward).
std::string ValueAfterDelete(const std::string& value, int prefixLen, int caret, int selLength, bool backward);

// The value with its sign toggled ("-" removed where it is, or put in
// front), and where the caret goes.
std::string ToggledSign(const std::string& value, int prefixLen, int caret, int& newCaret);

// Whether the type lets the character be typed at all (further rules about
// where it may go are applied by the key handling).  Control: the character
// came with the Control key.
bool TypeAcceptsChar(TExtEditType type, char ch, bool control);

// The character as the type's case rule turns it (upper or lower case types).
char TypedCaseChar(TExtEditType type, char ch);
// A pasted or typed text as the type's case rule turns it (upper, lower and
// proper-name case types; the others unchanged).
std::string TypedCaseText(TExtEditType type, const std::string& text);

// What a paste brings: the first line of the text (a single-line edit takes
// no line ends).
std::string PastedLine(const std::string& text);

// The paste rule that every road into the edit takes (the clipboard by key
// or menu, the selection by the middle button, a drop): Line goes into the
// value in place of its characters [Start, End). False when the type
// refuses the result (then nothing may change): a number type takes only a
// number text, with a "-" only in front and only when the edit is Signed; a
// float or money edit without decimals takes no decimal point; range and
// hexadecimal edits take no paste. Otherwise Result is the value to set,
// with the case rule of the type applied.
bool PastedValue(const std::string& value, int start, int end, const std::string& line, TExtEditType type,
                 int precision, bool signedValue, std::string& result);

// The kind of number a question asks for.
enum class TNumberKind { Integer, Real };

// Judges the answer to a question for a number as OK is pressed: an
// integer, or for Real an integer or decimal number, with a "-" only in
// front and thousand separators only between groups of three digits.
// A taken answer loses its blanks and thousand separators and the result
// is empty; a refused one is left as it was and the result is what to tell
// the user.
std::string NumberAnswerRefusal(TNumberKind kind, std::string& answer);

// Whether a range separator ("," "-" ";") fits at the caret of the window
// text: not at the start of the value and not beside another separator.
bool RangeSeparatorFits(const std::string& windowText, int caret, int prefixLen);

}  // namespace qx
