// Code-page conversion of 8-bit text: the one place where byte runs in a
// Windows code page (1252 and the other single-byte pages, and the double-byte
// pages 932, 936, 949, 950 and 1361) become Unicode and back. Pages carry
// their text as bytes with a code page per run; measuring and drawing convert
// through here, and so do character references of the page parser. UTF-8
// text (pages and CSV files that say so) becomes Windows-1252 text here too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qx {

// The code page that stands for "the system's ANSI page".
constexpr int kAnsiCodePage = 1252;
// The code page of old console text ("OEM" text) beside it.
constexpr int kOemCodePage = 437;

// Unicode (UTF-16) of a byte run in the code page. Code pages 0, 1 and 2
// (default, OEM stand-in, symbol) and unknown pages read as 1252. A byte the
// page does not define becomes U+FFFD; no byte is ever lost or merged with
// the next, so one character comes per byte or per double-byte pair.
std::u16string BytesToUnicode(std::string_view bytes, int codePage);
// The number of UTF-16 characters BytesToUnicode gives, without making them
// (measuring counts characters for every line it fits).
std::size_t UnicodeLength(std::string_view bytes, int codePage);

// True for the double-byte pages (932, 936, 949, 950, 1361), where a lead
// byte and the byte after it make one character.
bool IsDoubleByteCodePage(int codePage);

// Bytes of Unicode text in the code page; a character the page lacks becomes '?'.
std::string UnicodeToBytes(std::u16string_view text, int codePage);

// The byte or byte pair of one character in the code page, or "?" when the
// page has none. Characters beyond 16 bits give "?".
std::string CharToCodePage(char32_t c, int codePage);

// Unicode of one byte of Windows-1252 (the five undefined bytes map to the
// C1 controls of the same number).
char16_t Cp1252ToUnicode(unsigned char b);

// OEM (code page 437) text as Windows-1252 text, byte for byte; a character
// that 1252 lacks (line drawing, Greek letters) becomes '?'.
std::string OemToAnsi(std::string_view oem);

// The UTF-8 byte order mark that some editors write at the start of a text:
// a text that begins with it is UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
bool StartsWithUtf8ByteOrderMark(std::string_view text);

// The well-formed UTF-8 sequence of two to four bytes at Text[At]: its
// length, with its character in C. 0 when the bytes there are no such
// sequence (a plain ASCII byte, a stray or overlong byte, a surrogate).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& c);

// UTF-8 text as Windows-1252: each character that 1252 has becomes its
// byte, any other Lacking(character) ('?' without Lacking); bytes that are
// not UTF-8 stay as they are.
std::string Utf8ToAnsi(std::string_view text, const std::function<std::string(char32_t)>& lacking = nullptr);

}  // namespace qx
