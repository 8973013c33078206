// Text routines of the typed edit: number-text classification, reading
// numbers and hexadecimal digits, proper-name case, and the caret rules
// around decimal and thousand separators.  No toolkit.
//
// Numbers are shown and read with "." as the decimal separator and ","
// between thousands whatever the user's locale, so a value typed into a
// dialog is exactly the value the model receives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// "0" to "9", whatever the locale.
inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

inline constexpr char kEditDecimalSeparator = '.';
inline constexpr char kEditThousandSeparator = ',';

// Kinds of number text.
inline constexpr int kIntegerText = 0;
inline constexpr int kDecimalText = 1;
inline constexpr int kOtherText = 2;
inline constexpr int kHexText = 5;

// 0 integer text, 1 decimal text, 5 hexadecimal text, 2 anything else
// (also the empty text and texts with more than one "-" or decimal point).
int ClassifyNumberText(std::string_view s);

// The text without its thousand separators.
std::string StripThousandSeparators(std::string_view s);

// The text as a number; 0 when it does not convert.  With Precision > 0 a
// thousand separator standing where the decimal point belongs (Precision
// characters from the end) is read as the decimal point.
double TextToFloat(std::string_view s, int precision);

// 0..15 for hexadecimal digits, 0 for every other character.
int HexDigitValue(char c);
// Hexadecimal digits to a 32-bit integer; other characters count as 0 and
// still take a place; higher digits than fit in 32 bits drop out.
std::int32_t HexToInt(std::string_view s);

// Capitalises the first letter of each word (after a blank, "'", ",", "-"
// or ".") and lower-cases the rest, with the "Mc" and Roman-numeral ("II",
// "III") exceptions of personal names.
std::string ProperNameCase(std::string_view s);

// Characters in front of the decimal point (thousand separators not
// counted) plus 1.
int IntegerPartEnd(std::string_view s);

// True when the caret (a window position, prefixLen characters of prefix in
// front of the value) stands among complete decimals, so a typed digit can
// only overtype.
bool DecimalsFull(std::string_view value, int caret, int prefixLen, int precision);

// True when a thousand or decimal separator typed at the caret would break
// the groups of three digits.
bool ThousandSeparatorMisplaced(std::string_view value, int caret, int prefixLen);

// Upper-case hexadecimal digits without leading zeros ("0" for zero).
std::string HexText(std::uint64_t value);

}  // namespace qx
