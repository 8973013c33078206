// Text helpers with the semantics of the old run-time library: 1-based
// positions, ASCII-only case folding (text is 8-bit Windows-1252 bytes),
// and trims that treat every control character as white space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace qx {

// ---- 1-based substring operations -------------------------------------

// Up to Count characters of S starting at the 1-based Index. An Index below 1
// counts as 1; an Index past the end or a Count <= 0 gives an empty text.
std::string Copy(std::string_view s, int index, int count);
// Everything of S from the 1-based Index to the end.
std::string CopyFrom(std::string_view s, int index);
// 1-based position of the first occurrence of Sub in S, 0 when absent or Sub is empty.
int Pos(std::string_view sub, std::string_view s);
// As Pos, searching from the 1-based Offset on (0 when Offset is out of range).
int PosEx(std::string_view sub, std::string_view s, int offset);
// 1-based position of the first occurrence of Sub, ignoring ASCII case.
int PosText(std::string_view sub, std::string_view s);
// Removes up to Count characters at the 1-based Index; out-of-range does nothing.
void Delete(std::string& s, int index, int count);
// Inserts Sub before the 1-based Index (Index past the end appends; below 1 prepends).
void Insert(std::string_view sub, std::string& s, int index);

// ---- trimming -----------------------------------------------------------

// Remove characters <= ' ' (blanks and every control character).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Remove blanks (' ') only, both ends.
std::string TrimBlanks(std::string_view s);
// Remove leading blanks (' ') only.
std::string DropLeadingBlanks(std::string_view s);

// ---- case ------------------------------------------------------------------

// ASCII a..z only (inline: the page engine asks for every byte it reads).
inline char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// ASCII A..Z only.
inline char LowCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Case-insensitive (ASCII) equality.
bool SameText(std::string_view a, std::string_view b);
// Case-insensitive (ASCII) ordering: <0, 0, >0, comparing bytes as unsigned.
int CompareText(std::string_view a, std::string_view b);
// Case-sensitive ordering of the bytes as unsigned: <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);

// ---- building -------------------------------------------------------------

std::string StringOfChar(char c, int count);
// Replaces every occurrence of From in S by To (exact case).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Replaces every occurrence of From in S by To, ignoring ASCII case.
std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to);
// Text between Quote characters, each Quote inside doubled.
std::string QuotedStr(std::string_view s, char quote = '\'');

// ---- integers --------------------------------------------------------------

std::string IntToStr(std::int64_t value);
// Upper-case hexadecimal of the unsigned bits, at least Digits digits (zero-padded).
std::string UIntToHex(std::uint64_t value, int digits);
// The value of a hexadecimal digit, -1 for any other character.
int HexValue(char c);
// Negative values show the two's-complement bits of their own type:
// IntToHex(-1, 0) is "FFFFFFFF" for an int, 16 F for a 64-bit integer.
template <class T>
  requires std::is_integral_v<T>
std::string IntToHex(T value, int digits) {
  return UIntToHex(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}

// ---- URL text --------------------------------------------------------------

// Replaces each "%XY" (two hex digits) by its byte; a '%' not followed by two
// hex digits stays as it is. When PlusIsSpace is set '+' becomes a blank.
std::string PercentDecode(std::string_view s, bool plusIsSpace = false);
// Text as it stands on a page, never markup: "&", "<", ">" and '"' become
// their character references.
std::string HtmlText(std::string_view s);

}  // namespace qx
