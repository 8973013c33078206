/*
 * Holds the rules for the value's text as free functions without shared state: some classify or
 * convert a text, others tell the key handler whether a character fits at the caret before it is
 * typed. They work on the value without prefix or suffix, and those given a caret subtract the
 * prefix length first. Many positions count from 1, hence the added ones next to 0-based find
 * results.
 */
#include "controls/typed_edit_text.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/number_text.h"

namespace qx {

namespace {

bool IsHexLetter(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

int ClassifyNumberText(std::string_view s) {
  if (s.empty()) return kOtherText;
  bool integerOk = true;
  bool decimalOk = true;
  bool hexOk = true;
  int decimals = 0;
  int minuses = 0;
  int lastThousand = 0;  // 1-based position of the previous thousand separator
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const int pos = static_cast<int>(i) + 1;
    if (!(c == '-' || IsDigitChar(c))) integerOk = false;
    if (!(c == ',' || c == '-' || c == '.' || IsDigitChar(c))) decimalOk = false;
    if (!(c == '-' || IsDigitChar(c) || IsHexLetter(c))) hexOk = false;
    if (c == kEditThousandSeparator) {
      // A thousand separator may not come first, nor closer than 3 positions to the one before:
      // with commas, 2 and 6 in "1,234,567" pass, 2 and 4 do not.
      if (pos == 1 || (lastThousand > 0 && pos - lastThousand < 3)) decimalOk = false;
      lastThousand = pos;
    }
    if (c == kEditDecimalSeparator) ++decimals;
    if (c == '-') ++minuses;
  }
  int kind = kOtherText;
  // "12" fits integer and hex alike and counts as an integer; "1F" is hex. A hex letter also rules
  // out decimal, so the chain below cannot overwrite this result.
  if (hexOk && !integerOk) kind = kHexText;
  if (integerOk)
    kind = kIntegerText;
  else if (decimalOk)
    kind = kDecimalText;
  if (minuses > 1 || decimals > 1) kind = kOtherText;
  return kind;
}

std::string StripThousandSeparators(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != kEditThousandSeparator) out += c;
  return out;
}

double TextToFloat(std::string_view s, int precision) {
  std::string text(s);
  // A thousand separator standing where the decimal one belongs is taken for it. With commas for
  // thousands and precision 2, "12,50" has it at 5 - 2 - 1 = 2 and reads as 12.5; stripping first
  // would give 1250.
  if (precision > 0 && text.size() > static_cast<std::size_t>(precision)) {
    // 1-based position length - precision, 0-based one less.
    const std::size_t at = text.size() - static_cast<std::size_t>(precision) - 1;
    if (text[at] == kEditThousandSeparator) text[at] = kEditDecimalSeparator;
  }
  text = StripThousandSeparators(text);
  double value = 0;
  // Text that does not parse gives 0, which a caller cannot tell from a real zero.
  if (!TryStrToFloat(text, value)) return 0;
  return value;
}

int HexDigitValue(char c) {
  if (IsDigitChar(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Adds up from the last digit: "1F" is 15 + 16 = 31. The sum is unsigned so that overflow wraps,
// and "FFFFFFFF" comes out as -1.
std::int32_t HexToInt(std::string_view s) {
  std::uint32_t sum = 0;
  std::uint32_t weight = 1;
  for (std::size_t k = 0; k < s.size(); ++k) {
    sum += static_cast<std::uint32_t>(HexDigitValue(s[s.size() - 1 - k])) * weight;
    weight *= 16;  // wraps to 0 once past 32 bits, as the digits drop out
  }
  return static_cast<std::int32_t>(sum);
}

std::string ProperNameCase(std::string_view s) {
  std::string r(s);
  const int len = static_cast<int>(r.size());
  bool capital = true;
  for (int i = 1; i <= len; ++i) {
    char& c = r[i - 1];
    if (c == ' ' || c == '\'' || c == ',' || c == '-' || c == '.') {
      capital = true;
    } else if (capital) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      capital = false;
    } else {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    const std::size_t mc = r.find(" Mc");
    // The letter after a leading "Mc" is capitalised, so "mcdonald" becomes "McDonald"; the next
    // branch does the same for the first " Mc" further on.
    if (i == 2 && r.compare(0, 2, "Mc") == 0) {
      capital = true;
    } else if (mc != std::string::npos && static_cast<int>(mc) + 3 == i && i > 2) {
      capital = true;
    } else if (i > len - 3) {
      if (i >= 2 && r.compare(i - 2, 2, " I") == 0) capital = true;
      if (i >= 3 && r.compare(i - 3, 3, " II") == 0) capital = true;
    }
  }
  return r;
}

// Gives the 1-based place where the decimal separator stands or would stand, one more than the
// integer part's length: 4 for "123" and, with a point, for "123.45".
int IntegerPartEnd(std::string_view s) {
  const std::string plain = StripThousandSeparators(s);
  const std::size_t d = plain.find(kEditDecimalSeparator);
  if (d == std::string::npos) return static_cast<int>(plain.size()) + 1;
  return static_cast<int>(d) + 1;
}

bool DecimalsFull(std::string_view value, int caret, int prefixLen, int precision) {
  const int p = caret - prefixLen;
  const std::size_t found = value.find(kEditDecimalSeparator);
  if (precision <= 0 || found == std::string_view::npos) return false;
  const int len = static_cast<int>(value.size());
  const int d = static_cast<int>(found) + 1;
  // True from just behind the separator on: for "12.34" at precision 2, offset 3 is full, while
  // offset 2 still belongs to the integer part.
  return len - p <= precision && p >= d && len - d >= precision;
}

bool ThousandSeparatorMisplaced(std::string_view value, int caret, int prefixLen) {
  if (value.find(kEditThousandSeparator) == std::string_view::npos) return false;
  int b = caret - prefixLen;
  int m = static_cast<int>(value.size());
  std::string_view rest = value;
  for (std::size_t found = rest.find(kEditThousandSeparator); found != std::string_view::npos;
       found = rest.find(kEditThousandSeparator)) {
    const int s = static_cast<int>(found) + 1;
    const int d = std::abs(s - b);
    m = std::min(m, d);
    // Too close to an existing separator: with a comma in "1,234", offset 4 is 2 away from
    // position 2 and refused, while offset 5 is 3 away and fits.
    if (d < 3) return true;
    if (b > s) b -= s;
    rest.remove_prefix(found + 1);
  }
  // Too far from all of them is wrong as well: the end of "1,234567" is 6 away from its comma.
  return m > 3;
}

std::string HexText(std::uint64_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::uint64_t v = value;
  // The loop below would leave zero as an empty text.
  if (v == 0) return "0";
  std::string out;
  while (v != 0) {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  }
  return out;
}

}  // namespace qx
