#include "platform/core/number_text.h"

#include <string>

#include "platform/core/number_text_internal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace qx {

namespace {

// The exact decimal value of a finite, non-negative double as significant
// digits D (no leading zeros; "0" with Exp10 0 for zero) and Exp10 such that
// the value is 0.D * 10^Exp10. Every double has a finite decimal expansion, so
// fixed notation with enough decimals is exact and involves no rounding.
struct Digits {
  std::string d;
  int exp10 = 0;
};

Digits ExactDigits(double a) {
  Digits r;
  if (a == 0) {
    r.d.push_back('0');
    return r;
  }
  int e2 = 0;
  std::frexp(a, &e2);  // a = m * 2^e2, m in [0.5, 1)
  // The lowest bit of the mantissa weighs 2^(e2-53) (2^-1074 for subnormals);
  // 2^-k needs exactly k decimals.
  int decimals = 53 - e2;
  if (decimals < 0) decimals = 0;
  if (decimals > 1074) decimals = 1074;
  char buf[1500];
  const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
  const char* p = buf;
  const char* end = res.ptr;
  // Integer part.
  int intDigits = 0;
  bool leading = true;
  int leadingFracZeros = 0;
  for (; p < end && *p != '.'; ++p) {
    if (leading && *p == '0') continue;
    leading = false;
    r.d += *p;
    ++intDigits;
  }
  if (p < end) ++p;  // '.'
  for (; p < end; ++p) {
    if (leading && *p == '0') {
      ++leadingFracZeros;
      continue;
    }
    leading = false;
    r.d += *p;
  }
  while (r.d.size() > 1 && r.d.back() == '0') r.d.pop_back();
  r.exp10 = intDigits > 0 ? intDigits : -leadingFracZeros;
  return r;
}

// Keeps the first Keep digits of D, rounding on the exact rest: half-way and
// above rounds up (away from zero, since D is a magnitude). Returns the kept
// digits (possibly one more after a carry, reported through Carried); Keep <= 0
// yields "" or, when the value rounds up to one unit, "1".
std::string RoundDigits(const std::string& d, long keep, bool& carried) {
  carried = false;
  if (keep < 0) return {};
  if (keep == 0) {
    if (!d.empty() && d[0] >= '5') {
      carried = true;
      return "1";
    }
    return {};
  }
  if (static_cast<std::size_t>(keep) >= d.size()) {
    std::string r = d;
    r.append(static_cast<std::size_t>(keep) - d.size(), '0');
    return r;
  }
  std::string r = d.substr(0, static_cast<std::size_t>(keep));
  if (d[static_cast<std::size_t>(keep)] >= '5') {
    std::size_t i = r.size();
    while (i > 0) {
      --i;
      if (r[i] == '9') {
        r[i] = '0';
      } else {
        ++r[i];
        return r;
      }
    }
    r.insert(r.begin(), '1');
    carried = true;
  }
  return r;
}

bool AllZero(const std::string& s) {
  for (char c : s)
    if (c != '0') return false;
  return true;
}

// |a| rounded to Decimals decimals in plain notation, without a sign.
std::string FixedMagnitude(double a, int decimals, bool& isZero) {
  const Digits dg = ExactDigits(a);
  // value * 10^decimals = 0.D * 10^(exp10 + decimals): its integer part has
  // exp10 + decimals digits.
  long keep = static_cast<long>(dg.exp10) + decimals;
  bool carried = false;
  std::string n = (dg.d == "0") ? std::string() : RoundDigits(dg.d, keep, carried);
  isZero = n.empty() || AllZero(n);
  // N is round(|a| * 10^decimals); put the point Decimals digits from the right.
  if (n.size() < static_cast<std::size_t>(decimals) + 1)
    n.insert(0, static_cast<std::size_t>(decimals) + 1 - n.size(), '0');
  if (decimals > 0) n.insert(n.size() - static_cast<std::size_t>(decimals), 1, '.');
  return n;
}

// Widths come from files too; beyond this a width is taken as this.
constexpr int kMaxWidth = 4096;

std::string PadLeft(std::string s, int width) {
  if (width > kMaxWidth) width = kMaxWidth;
  if (width > 0 && s.size() < static_cast<std::size_t>(width))
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

constexpr int kMaxDecimals = 1100;  // beyond this every double is exact anyway

}  // namespace

std::string FixedText(double value, int width, int decimals) {
  if (std::isnan(value)) return PadLeft("Nan", width);
  if (std::isinf(value)) return PadLeft(value < 0 ? "-Inf" : "Inf", width);
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  bool isZero = false;
  std::string s = FixedMagnitude(std::fabs(value), decimals, isZero);
  if (std::signbit(value) && !isZero) s.insert(s.begin(), '-');
  return PadLeft(std::move(s), width);
}

std::string IntText(std::int64_t value, int width) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return PadLeft(std::string(buf, res.ptr), width);
}

namespace number_text_internal {

namespace {

// Rounds |value| (finite, non-zero) to Precision significant digits; returns
// the digits (exactly Precision of them) and the exponent e of d.ddd * 10^e.
std::string SignificantDigits(double value, int precision, int& e) {
  const Digits dg = ExactDigits(std::fabs(value));
  bool carried = false;
  std::string d = RoundDigits(dg.d, precision, carried);
  if (d.size() > static_cast<std::size_t>(precision)) d.resize(static_cast<std::size_t>(precision));
  e = dg.exp10 - 1 + (carried ? 1 : 0);
  return d;
}

std::string SpecialText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string GeneralFloat(double value, int precision) {
  if (!std::isfinite(value)) return SpecialText(value);
  if (value == 0) return "0";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  int e = 0;
  std::string d = SignificantDigits(value, precision, e);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  std::string r = value < 0 ? "-" : "";
  if (e >= precision || e < -4) {
    r += d[0];
    if (d.size() > 1) {
      r += '.';
      r.append(d, 1, std::string::npos);
    }
    r += 'E';
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, e);
    r.append(buf, res.ptr);
    return r;
  }
  const int intDigits = e + 1;  // digits before the point (<= 0: none)
  if (intDigits <= 0) {
    r += "0.";
    r.append(static_cast<std::size_t>(-intDigits), '0');
    r += d;
  } else if (static_cast<std::size_t>(intDigits) >= d.size()) {
    r += d;
    r.append(static_cast<std::size_t>(intDigits) - d.size(), '0');
  } else {
    r.append(d, 0, static_cast<std::size_t>(intDigits));
    r += '.';
    r.append(d, static_cast<std::size_t>(intDigits), std::string::npos);
  }
  return r;
}

std::string ScientificFloat(double value, int precision, int expDigits) {
  if (!std::isfinite(value)) return SpecialText(value);
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  int e = 0;
  std::string d = value == 0 ? std::string(static_cast<std::size_t>(precision), '0')
                             : SignificantDigits(value, precision, e);
  std::string r = (value < 0) ? "-" : "";
  r += d[0];
  if (d.size() > 1) {
    r += '.';
    r.append(d, 1, std::string::npos);
  }
  r += 'E';
  r += e < 0 ? '-' : '+';
  std::string ex = std::to_string(e < 0 ? -e : e);
  if (ex.size() < static_cast<std::size_t>(expDigits)) ex.insert(0, static_cast<std::size_t>(expDigits) - ex.size(), '0');
  return r + ex;
}

}  // namespace number_text_internal

std::string FloatToStr(double value) { return number_text_internal::GeneralFloat(value, 15); }

std::string ShortestText(double value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string GeneralText(double value, int precision) {
  if (precision < 0) precision = 6;
  if (precision == 0) precision = 1;
  if (precision > 1100) precision = 1100;
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[1500];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  return std::string(buf, res.ptr);
}

std::string NumberText(double value, int decimals) {
  std::string s = FixedText(value, 0, decimals);
  if (!std::isfinite(value)) return s;
  const std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t intEnd = s.find('.');
  if (intEnd == std::string::npos) intEnd = s.size();
  for (std::size_t i = intEnd; i > start + 3; i -= 3) s.insert(i - 3, 1, ',');
  return s;
}

// ---- parsing ---------------------------------------------------------------

namespace {

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Val for integers within [Lo, Hi]; returns 0 or the 1-based error position.
int ValIntRange(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  out = 0;
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  const unsigned base = hex ? 16 : 10;
  // Magnitude limit of the result (|lo| for negative values).
  const std::uint64_t limit = neg ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(lo)
                                  : static_cast<std::uint64_t>(hi);
  std::uint64_t mag = 0;
  const std::size_t firstDigit = i;
  for (; i < s.size(); ++i) {
    const int dv = hex ? HexDigit(s[i]) : ((s[i] >= '0' && s[i] <= '9') ? s[i] - '0' : -1);
    if (dv < 0) return static_cast<int>(i + 1);
    if (hex) {
      // Hex text gives the bit pattern of the target type (as "$FFFFFFFF" for -1).
      if (mag > (std::numeric_limits<std::uint64_t>::max() >> 4)) return static_cast<int>(i + 1);
      mag = mag * 16 + static_cast<unsigned>(dv);
      const std::uint64_t span = static_cast<std::uint64_t>(hi) * 2 + 1;  // all bits of the type
      if (mag > span) return static_cast<int>(i + 1);
    } else {
      if (mag > (limit - static_cast<unsigned>(dv)) / base) return static_cast<int>(i + 1);
      mag = mag * base + static_cast<unsigned>(dv);
    }
  }
  if (i == firstDigit) return static_cast<int>(i + 1);
  std::int64_t v;
  if (hex) {
    // Reinterpret the bit pattern in the width of the target type.
    if (hi == std::numeric_limits<std::int32_t>::max())
      v = static_cast<std::int32_t>(static_cast<std::uint32_t>(mag));
    else
      v = static_cast<std::int64_t>(mag);
    if (neg) v = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v));
    if (hi == std::numeric_limits<std::int32_t>::max()) v = static_cast<std::int32_t>(v);
  } else {
    v = neg ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
  }
  out = v;
  return 0;
}

// Scans a real number at S[i..]; on success sets End past it and returns 0,
// otherwise returns the 0-based index of the offending character.
struct RealScan {
  std::size_t end = 0;
  bool ok = false;
  std::size_t errAt = 0;
};

RealScan ScanReal(std::string_view s, std::size_t i) {
  RealScan r;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) {
    r.errAt = i;
    return r;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) {
      r.errAt = i;
      return r;
    }
  }
  r.ok = true;
  r.end = i;
  return r;
}

// Converts text already checked by ScanReal. False when the value lies beyond
// the double range; values below it become (signed) zero.
bool ConvertReal(std::string_view num, double& out) {
  bool neg = false;
  if (!num.empty() && (num[0] == '+' || num[0] == '-')) {
    neg = num[0] == '-';
    num.remove_prefix(1);
  }
  double v = 0;
  const auto res = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal exponent of the
    // first significant digit.
    long pos = 0;  // position of the first significant digit relative to the point
    bool seenPoint = false, found = false;
    long intDigits = 0, zerosAfterPoint = 0;
    std::size_t k = 0;
    for (; k < num.size() && num[k] != 'e' && num[k] != 'E'; ++k) {
      const char c = num[k];
      if (c == '.') {
        seenPoint = true;
        continue;
      }
      if (!found && c == '0') {
        if (seenPoint) ++zerosAfterPoint;
        continue;
      }
      if (!found) found = true;
      if (!seenPoint) ++intDigits;
    }
    pos = found ? (intDigits > 0 ? intDigits : -zerosAfterPoint) : 0;
    long expo = 0;
    if (k < num.size()) {
      ++k;
      bool eneg = false;
      if (k < num.size() && (num[k] == '+' || num[k] == '-')) eneg = num[k++] == '-';
      for (; k < num.size(); ++k) {
        if (expo < 100000) expo = expo * 10 + (num[k] - '0');
      }
      if (eneg) expo = -expo;
    }
    if (!found || pos + expo < 0) {
      out = neg ? -0.0 : 0.0;
      return true;
    }
    return false;
  }
  if (res.ec != std::errc() || res.ptr != num.data() + num.size()) return false;
  out = neg ? -v : v;
  return true;
}

[[noreturn]] void ThrowInt(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

[[noreturn]] void ThrowReal(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

}  // namespace

int ValInt(std::string_view s, int& out) {
  std::int64_t v = 0;
  const int code = ValIntRange(s, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max(), v);
  out = static_cast<int>(v);
  return code;
}

int ValInt64(std::string_view s, std::int64_t& out) {
  return ValIntRange(s, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), out);
}

int ValReal(std::string_view s, double& out) {
  out = 0;
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  const RealScan sc = ScanReal(s, i);
  if (!sc.ok) return static_cast<int>(sc.errAt + 1);
  if (sc.end != s.size()) return static_cast<int>(sc.end + 1);
  double v = 0;
  if (!ConvertReal(s.substr(i, sc.end - i), v)) return static_cast<int>(sc.end);
  out = v;
  return 0;
}

bool TryStrToInt(std::string_view s, int& out) {
  int v = 0;
  if (ValInt(s, v) != 0) return false;
  out = v;
  return true;
}

bool TryStrToInt64(std::string_view s, std::int64_t& out) {
  std::int64_t v = 0;
  if (ValInt64(s, v) != 0) return false;
  out = v;
  return true;
}

bool TryStrToFloat(std::string_view s, double& out) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  const std::string_view t = s.substr(b, e - b);
  const RealScan sc = ScanReal(t, 0);
  if (!sc.ok || sc.end != t.size()) return false;
  double v = 0;
  if (!ConvertReal(t, v)) return false;
  out = v;
  return true;
}

int StrToInt(std::string_view s) {
  int v = 0;
  if (!TryStrToInt(s, v)) ThrowInt(s);
  return v;
}

std::int64_t StrToInt64(std::string_view s) {
  std::int64_t v = 0;
  if (!TryStrToInt64(s, v)) ThrowInt(s);
  return v;
}

double StrToFloat(std::string_view s) {
  double v = 0;
  if (!TryStrToFloat(s, v)) ThrowReal(s);
  return v;
}

int StrToIntDef(std::string_view s, int def) {
  int v = def;
  return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
  std::int64_t v = def;
  return TryStrToInt64(s, v) ? v : def;
}

double StrToFloatDef(std::string_view s, double def) {
  double v = def;
  return TryStrToFloat(s, v) ? v : def;
}

bool IsValidInteger(std::string_view s) {
  int v = 0;
  return TryStrToInt(s, v);
}

bool IsValidReal(std::string_view s) {
  double v = 0;
  return TryStrToFloat(s, v);
}

bool ReadLeadingInt(std::string_view line, int& out, std::string_view& rest) {
  std::size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  const std::size_t start = i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  const std::size_t firstDigit = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == firstDigit) return false;
  std::int64_t v = 0;
  if (ValInt64(line.substr(start, i - start), v) != 0 || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v);
  rest = line.substr(i);
  return true;
}

bool ReadLeadingInt(std::string_view line, int& out) {
  std::string_view rest;
  return ReadLeadingInt(line, out, rest);
}

bool ReadLeadingReal(std::string_view line, double& out, std::string_view& rest) {
  std::size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  const RealScan sc = ScanReal(line, i);
  if (!sc.ok) return false;
  double v = 0;
  if (!ConvertReal(line.substr(i, sc.end - i), v)) return false;
  out = v;
  rest = line.substr(sc.end);
  return true;
}

}  // namespace qx
