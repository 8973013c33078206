// Character classes of the string library: the separator characters, the
// ASCII case tables and the 256-bit character sets, built once on first use
// and read-only afterwards.  No toolkit, so the engine's name checks can use
// it as well as the windows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qx {

// A set of 8-bit characters: bit (c mod 8) of byte (c div 8) is set for each
// member c.
struct TCharSet {
  std::array<std::uint8_t, 32> Bits{};

  bool Contains(unsigned char c) const { return (Bits[c >> 3] >> (c & 7)) & 1; }
  void Include(unsigned char c) { Bits[c >> 3] = static_cast<std::uint8_t>(Bits[c >> 3] | (1u << (c & 7))); }
  static TCharSet Of(std::string_view members);
  TCharSet operator|(const TCharSet& other) const;
};

// Locale items the separators are taken from.
enum class TLocaleItem { Decimal = 14, Thousand = 15, Date = 29, Time = 30 };

// Answers a locale query with the item's text; an empty answer counts as a
// failed query.
using TLocaleQuery = std::function<std::string(TLocaleItem)>;

struct TCharClasses {
  char DecimalSeparator = '.';
  char TimeSeparator = ':';
  char DateSeparator = '/';
  char ThousandSeparator = ',';

  std::array<unsigned char, 256> ToggleCase{};
  std::array<unsigned char, 256> LowerCase{};
  std::array<unsigned char, 256> UpperCase{};

  TCharSet LowerLetters;     // a..z
  TCharSet UpperLetters;     // A..Z
  TCharSet Letters;          // A..Z, a..z and the space
  TCharSet LettersDigitsSpace;  // Letters plus 0..9

  std::string DefaultDelimiter = ",";
  std::string SilentInitialPairs = "WH PN AE KN GN WR";
  std::string OperatorChars = "+-/*^()";
};

// Builds the tables; each separator is the first character of the query's
// answer, or its default (. / : ,) when the query fails.
TCharClasses BuildCharClasses(const TLocaleQuery& query);

// The program's tables.  Numbers are read and written with "." whatever the
// user's locale, so the separators here are the defaults.
const TCharClasses& CharClasses();

// False for an empty text; otherwise true when every byte is in the set.
bool AllCharsInSet(std::string_view text, const TCharSet& set);

// True when the text is not empty and holds only ASCII letters, digits and
// spaces (the rule for variable names).
bool IsAlphaNumSpace(std::string_view text);

}  // namespace qx
