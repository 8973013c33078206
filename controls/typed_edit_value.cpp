/*
 * Turns what stands in a typed edit into a value and back, using strings and positions alone.
 * Prefix and suffix are cut off a window text first; the remaining value is classified, read as a
 * number and formatted again by the rules of its type. Deleting, pasting and sign changes are
 * worked out on a copy of the value, and results go back through return values or reference
 * parameters, so no call leaves state behind for the next. Caret positions arrive as window
 * positions, and subtracting the prefix length gives the index in the value.
 */
#include "controls/typed_edit_value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx {

namespace {

char UpCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char LowCaseChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string UpperAscii(std::string s) {
  for (char& c : s) c = UpCaseChar(c);
  return s;
}
std::string LowerAscii(std::string s) {
  for (char& c : s) c = LowCaseChar(c);
  return s;
}

// The rounded integer in plain digits; "0" for what is not a finite number.
std::string IntegerDigits(double x) {
  if (!std::isfinite(x)) return "0";
  return FixedText(x, 0, 0);
}

// General format with up to 15 significant digits.  A text in scientific
// notation would not read back as a number text of the edit, so such values
// are written out in plain digits instead.
std::string GeneralNumber(double x) {
  if (!std::isfinite(x)) return "0";
  std::string s = FloatToStr(x);
  if (s.find('E') == std::string::npos) return s;
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  // Fifteen significant digits need 14 - exponent decimals: for 1.5e-7 the exponent is -7 and 21
  // decimals are asked for; for 1e20 the result would be -6 and is raised to 0.
  const int decimals = std::clamp(14 - exponent, 0, 330);
  s = FixedText(x, 0, decimals);
  // Zeros may go only behind a decimal point; without this test 1e20 would lose the zeros that
  // give its size.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

// Takes bare digits: a separator goes in wherever the number of digits still to come is a multiple
// of three, so "1234567" gets one at index 1 and 4 and becomes "1,234,567". A sign would be
// counted as a digit, which is why RegroupedValue takes it off before.
std::string GroupThousands(const std::string& digits) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += kEditThousandSeparator;
    out += digits[i];
  }
  return out;
}

bool IsRangeSeparator(char c) { return c == ',' || c == '-' || c == ';'; }

}  // namespace

bool IsSignedType(TExtEditType type) { return type == etNumeric || type == etFloat || type == etMoney; }

std::string ValueOfWindowText(const std::string& windowText, const std::string& prefix, const std::string& suffix) {
  std::string w = windowText;
  if (!prefix.empty() && w.compare(0, prefix.size(), prefix) == 0) w.erase(0, prefix.size());
  if (!suffix.empty()) {
    if (w.size() >= suffix.size())
      w.erase(w.size() - suffix.size());
    else
      w.clear();
  }
  return w;
}

std::string NormalizedValueText(const std::string& value, TExtEditType type, int precision) {
  std::string v = value;
  if (!v.empty()) {
    const int kind = ClassifyNumberText(v);
    switch (type) {
      case etNumeric:
        if (kind != kIntegerText) v = "0";
        break;
      case etFloat:
      case etMoney:
        if (kind != kIntegerText && kind != kDecimalText) v = "0";
        break;
      case etHex:
        if (kind != kIntegerText && kind != kHexText) v = "0";
        break;
      default:
        break;
    }
  }
  if (precision > 0 && !v.empty()) {
    if (type == etMoney)
      v = NumberText(TextToFloat(v, precision), precision);
    else if (type == etFloat)
      v = FixedText(TextToFloat(v, precision), 0, precision);
  }
  if (type == etHex) v = UpperAscii(v);
  return v;
}

double ValueTextToFloat(const std::string& value, TExtEditType type, int precision) {
  const std::string& v = value;
  if (v.empty()) return 0;
  switch (type) {
    case etNumeric:
    case etFloat:
      return TextToFloat(v, precision);
    case etMoney: {
      // Money loses its separators before it is read, so TextToFloat cannot take one for the
      // decimal point: with a precision of 2, "1,23" gives 123 here but 1.23 for etFloat.
      std::string s = StripThousandSeparators(v);
      // A half-typed amount must still read as a number: "12." becomes "12", and a lone sign or
      // point counts as 0.
      if (!s.empty() && s.back() == kEditDecimalSeparator) s.pop_back();
      if (s.empty() || s == "-") return 0;
      return TextToFloat(s, precision);
    }
    case etHex:
      return HexToInt(v);
    default:
      return 0;
  }
}

bool FloatValueText(double x, TExtEditType type, int precision, std::string& text) {
  std::string& s = text;
  switch (type) {
    case etNumeric:
      // An integer edit shows the rounded number in plain digits: grouped or
      // fractional texts would not fit the type and would show as "0".
      s = IntegerDigits(x);
      return true;
    case etFloat:
      // A precision of 0 means a whole number here, while for money below it means the general
      // format; a negative one gives the general format in both.
      s = precision < 0 ? GeneralNumber(x) : FixedText(x, 0, precision);
      if (!std::isfinite(x)) s = "0";
      return true;
    case etMoney:
      s = precision <= 0 ? GeneralNumber(x) : FixedText(x, 0, precision);
      if (!std::isfinite(x)) s = "0";
      return true;
    case etHex: {
      const double t = std::trunc(x);
      std::int64_t i = 0;
      // The bounds lie just inside the signed 64-bit range, about 9.22e18, because casting a
      // double outside it is undefined; such values, infinities and NaN show as "0". Negative ones
      // come out in two's complement, -1 as sixteen F digits.
      if (std::isfinite(t) && t >= -9.2e18 && t <= 9.2e18) i = static_cast<std::int64_t>(t);
      s = HexText(static_cast<std::uint64_t>(i));
      return true;
    }
    default:
      return false;
  }
}

bool IntValueText(int value, TExtEditType type, std::string& text) {
  switch (type) {
    case etNumeric:
    case etFloat:
    case etMoney:
      text = IntToStr(value);
      return true;
    case etHex:
      // Goes through 32 bits without sign, so -1 gives "FFFFFFFF" and HexToInt reads it back as
      // -1; a direct cast to 64 bits would give sixteen digits.
      text = HexText(static_cast<std::uint32_t>(value));
      return true;
    default:
      return false;
  }
}

// Cuts the value into sign, integer digits and the fraction with its point, and rebuilds only the
// middle: "-0012345.60" is split into "-", "0012345" and ".60" and comes back as "-12,345.60" with
// grouping on.
std::string RegroupedValue(const std::string& value, TExtEditType type, int precision, bool autoThousandSeparator) {
  std::string v = value;
  if (v.empty()) return v;
  std::string sign;
  if (v[0] == '-') {
    sign = "-";
    v.erase(0, 1);
  }
  const std::size_t d = v.find(kEditDecimalSeparator);
  const std::string fraction = d == std::string::npos ? std::string() : v.substr(d);
  // The integer part is rebuilt from its own digits, so long amounts keep
  // every digit; only a part that holds something else is read as a number.
  std::string digits = StripThousandSeparators(v.substr(0, d));
  if (!std::all_of(digits.begin(), digits.end(), IsDigitChar))
    digits = IntegerDigits(std::trunc(std::fabs(ValueTextToFloat(value, type, precision))));
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  // An integer part of zeros alone, or none at all as in ".5", becomes one "0".
  digits = firstNonZero == std::string::npos ? "0" : digits.substr(firstNonZero);
  if (autoThousandSeparator) digits = GroupThousands(digits);
  return sign + digits + fraction;
}

bool IsURLValue(const std::string& value) {
  const std::string& v = value;
  return v.find("://") != std::string::npos || (v.size() > 1 && v.find('@', 1) != std::string::npos);
}

void ValueSelection(const std::string& value, int prefixLen, bool showURL, int& start, int& length) {
  const std::string& v = value;
  const int lp = prefixLen;
  const int len = static_cast<int>(v.size());
  if (showURL) {
    std::size_t p = v.find("://");
    if (p != std::string::npos) {
      start = lp + static_cast<int>(p) + 3;
      length = len - static_cast<int>(p) - 3;
      return;
    }
    p = v.find("mailto:");
    if (p != std::string::npos) {
      start = lp + static_cast<int>(p) + 7;
      length = len - static_cast<int>(p) - 7;
      return;
    }
  }
  start = lp;
  length = len;
}

void SelectedValueRange(int valueLength, int prefixLen, int caret, int selLength, int& start, int& end) {
  // Each end is clamped for itself, so a part of the selection lying in the prefix or suffix drops
  // out: with a prefix of 2, caret 1 and length 4 give [0, 3) if the value is that long.
  start = std::clamp(caret - prefixLen, 0, valueLength);
  end = std::clamp(caret + selLength - prefixLen, 0, valueLength);
}

bool KeepBeforeSuffix(int valueEnd, int& caret, int& selLength) {
  if (caret > valueEnd) {
    caret = valueEnd;
    selLength = 0;
    return true;
  }
  if (caret + selLength > valueEnd) {
    selLength = valueEnd - caret;
    return true;
  }
  return false;
}

std::string ValueAfterDelete(const std::string& value, int prefixLen, int caret, int selLength, bool backward) {
  std::string v = value;
  const int len = static_cast<int>(v.size());
  const int start = std::clamp(caret - prefixLen, 0, len);
  if (selLength > 0) {
    const int end = std::clamp(caret + selLength - prefixLen, 0, len);
    v.erase(start, end - start);
  } else if (backward) {
    if (start > 0) v.erase(start - 1, 1);
  } else if (start < len) {
    v.erase(start, 1);
  }
  return v;
}

std::string ToggledSign(const std::string& value, int prefixLen, int caret, int& newCaret) {
  std::string v = value;
  const std::size_t minus = v.find('-');
  if (minus != std::string::npos) {
    v.erase(minus, 1);
    // One character fewer stands in front of the caret, so it moves back by one, but not into the
    // prefix.
    newCaret = caret <= prefixLen ? prefixLen : caret - 1;
  } else {
    v.insert(0, "-");
    newCaret = caret + 1;
  }
  return v;
}

bool TypeAcceptsChar(TExtEditType type, char ch, bool control) {
  const bool basic = ch == 8 || ch == 9 || ch == 13;
  switch (type) {
    case etNumeric:
      return basic || ch == '-' || IsDigitChar(ch) || control;
    case etHex:
      return basic || ch == '-' || IsDigitChar(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
    case etRange:
      return basic || IsRangeSeparator(ch) || IsDigitChar(ch);
    case etFloat:
    case etMoney:
      return basic || ch == '-' || IsDigitChar(ch) || ch == kEditDecimalSeparator ||
             (type == etFloat && (ch == ',' || ch == '.'));
    default:
      return true;
  }
}

char TypedCaseChar(TExtEditType type, char ch) {
  if (type == etUppercase) return UpCaseChar(ch);
  if (type == etLowerCase) return LowCaseChar(ch);
  return ch;
}

std::string TypedCaseText(TExtEditType type, const std::string& text) {
  switch (type) {
    case etUppercase:
      return UpperAscii(text);
    case etLowerCase:
      return LowerAscii(text);
    case etMixedCase:
      return ProperNameCase(text);
    default:
      return text;
  }
}

std::string PastedLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

bool PastedValue(const std::string& value, int start, int end, const std::string& line, TExtEditType type,
                 int precision, bool signedValue, std::string& result) {
  const int n = static_cast<int>(value.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  const std::string candidate =
      value.substr(0, static_cast<size_t>(start)) + line + value.substr(static_cast<size_t>(end));
  // The whole resulting value is judged and not the pasted line, so a line of "5" can still be
  // refused for what stands around it. An empty result is other text and is refused by the number
  // types.
  const int kind = ClassifyNumberText(candidate);
  // A sign stands in front, and only where the user may type one: a "-"
  // anywhere else makes a text no number can be read from.
  const std::size_t minus = candidate.find('-');
  const bool signFits = minus == std::string::npos || (minus == 0 && signedValue);
  switch (type) {
    case etNumeric:
      if (kind != kIntegerText || !signFits) return false;
      break;
    case etFloat:
    case etMoney:
      if ((kind != kIntegerText && kind != kDecimalText) || !signFits) return false;
      // Looks at the line alone, so a point that already stands in the value does not block
      // pasting digits.
      if (precision == 0 && line.find(kEditDecimalSeparator) != std::string::npos) return false;
      break;
    case etRange:
    case etHex: return false;
    default: break;
  }
  // The case rule runs over the whole new value, because ProperNameCase needs the characters
  // around the insertion to find word starts.
  result = TypedCaseText(type, candidate);
  return true;
}

std::string NumberAnswerRefusal(TNumberKind kind, std::string& answer) {
  const std::string text = Trim(answer);
  if (kind == TNumberKind::Integer) {
    int n = 0;
    if (!TryStrToInt(text, n)) return "Please enter a whole number.";
    answer = text;
    return {};
  }
  const char* const refusal = "Please enter a number.";
  const int kind_ = ClassifyNumberText(text);
  if (kind_ != kIntegerText && kind_ != kDecimalText) return refusal;
  // Each thousand separator stands in front of a group of three digits
  // that ends at the next separator, the decimal point or the end.
  const std::size_t integerEnd = std::min(text.find(kEditDecimalSeparator), text.size());
  for (std::size_t i = text.find(kEditThousandSeparator); i < integerEnd;
       i = text.find(kEditThousandSeparator, i + 1)) {
    // For "1,234.50" the integer part ends at 5 and the separator at 1 has next 5, a distance of
    // 4, one more than the three digits. "12,34" gives 3 and is refused. The loop also ends on
    // npos, which is above integerEnd.
    const std::size_t next = std::min(text.find(kEditThousandSeparator, i + 1), integerEnd);
    if (next - i != 4 || i == 0 || !IsDigitChar(text[i - 1])) return refusal;
  }
  if (text.find(kEditThousandSeparator, integerEnd) != std::string::npos) return refusal;
  const std::string plain = StripThousandSeparators(text);
  double x = 0;
  if (!TryStrToFloat(plain, x)) return refusal;
  answer = plain;
  return {};
}

bool RangeSeparatorFits(const std::string& windowText, int caret, int prefixLen) {
  const std::string& w = windowText;
  // Positions outside the text count as no separator, so the caret may stand at the very end.
  const auto isSep = [&w](int i) { return i >= 0 && i < static_cast<int>(w.size()) && IsRangeSeparator(w[i]); };
  return !(caret <= prefixLen || isSep(caret - 1) || isSep(caret));
}

}  // namespace qx
