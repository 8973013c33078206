/*
 * Expands a format string against a list of typed arguments. Plain text is copied through; each
 * specifier is parsed in the order index, "-", width, ".", precision, type letter, then its
 * argument is turned into text, padded and appended. One cursor into the arguments serves values
 * and "*" alike, so the order of parsing decides which argument goes where. An argument kind that
 * does not match the letter, a cut-off specifier or a missing argument raises EFormatError, and no
 * partial text is returned.
 */
#include "platform/core/format.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/number_text_internal.h"
#include "platform/core/text.h"

namespace qx {

namespace {

[[noreturn]] void Fail(std::string_view fmt) {
  throw EFormatError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

[[noreturn]] void Missing(std::string_view fmt) {
  throw EFormatError("No argument for format '" + std::string(fmt) + "'");
}

// Values in the 32-bit range keep the 32-bit bit pattern for %u and %x, as
// the run-time library's 32-bit integers did; wider values use 64 bits.
std::uint64_t UnsignedBits(std::int64_t v) {
  // -1 becomes 4294967295 (FFFFFFFF), while -2147483649 no longer fits 32 bits and becomes
  // FFFFFFFF7FFFFFFF.
  if (v < 0 && v >= std::numeric_limits<std::int32_t>::min())
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  return static_cast<std::uint64_t>(v);
}

std::string UnsignedText(std::uint64_t u) {
  std::string r;
  // The body runs before the test so that zero still yields "0".
  do {
    r.insert(r.begin(), static_cast<char>('0' + u % 10));
    u /= 10;
  } while (u != 0);
  return r;
}

// Takes digits without a sign: "%.3d" of -5 pads "5" to "005" and the caller then puts "-" in
// front. Longer digits are never cut.
void ZeroPad(std::string& digits, int minDigits) {
  if (minDigits > 0 && digits.size() < static_cast<std::size_t>(minDigits))
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
}

// Fixed notation as the run-time library writes it for %f and %n: a value
// with more than 15 integer digits falls back to the general format.
std::string FixedFloat(double v, int decimals, bool thousands) {
  // NaN needs this test of its own, since its comparison with 1e15 below is false.
  if (!std::isfinite(v)) return number_text_internal::GeneralFloat(v, 15);
  if (std::fabs(v) >= 1e15) return number_text_internal::GeneralFloat(v, 15);
  return thousands ? NumberText(v, decimals) : FixedText(v, 0, decimals);
}

}  // namespace

std::string Format(std::string_view fmt, const std::vector<FormatArg>& args) {
  std::string out;
  std::size_t argIndex = 0;
  std::size_t i = 0;
  const std::size_t n = fmt.size();

  // Reads a width or precision at the cursor, either literal digits or "*". Returns false and
  // leaves value alone when neither is there.
  auto readNumber = [&](int& value) -> bool {
    if (i < n && fmt[i] == '*') {
      ++i;
      if (argIndex >= args.size()) Missing(fmt);
      const FormatArg& a = args[argIndex++];
      if (a.kind() != FormatArg::Kind::Int) Fail(fmt);
      const std::int64_t v = a.asInt();
      // A negative "*" value becomes -1, the same as not given: it does not turn on left
      // alignment.
      value = v < 0 ? -1 : (v > 100000 ? 100000 : static_cast<int>(v));
      return true;
    }
    if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
      std::int64_t v = 0;
      while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
        // Digits past the limit are skipped, not added, so the result stays at or below 999999 and
        // fits an int.
        if (v < 100000) v = v * 10 + (fmt[i] - '0');
        ++i;
      }
      value = static_cast<int>(v);
      return true;
    }
    return false;
  };

  while (i < n) {
    const char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n) Fail(fmt);
    if (fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"]
    int width = -1;
    bool left = false;
    int prec = -1;
    {
      // Digits here may be an index or a width, so they are scanned with a separate position; i
      // moves only when ":" follows, and otherwise "%12d" has its 12 read again as the width.
      std::size_t j = i;
      std::int64_t idx = 0;
      while (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
        if (idx < 100000) idx = idx * 10 + (fmt[j] - '0');
        ++j;
      }
      if (j > i && j < n && fmt[j] == ':') {
        // Moves the shared cursor, so later specifiers go on from here: "%1:s %s" takes arguments
        // 1 and 2. The range is checked where an argument is fetched.
        argIndex = static_cast<std::size_t>(idx);
        i = j + 1;
      }
    }
    if (i < n && fmt[i] == '-') {
      left = true;
      ++i;
    }
    readNumber(width);
    if (i < n && fmt[i] == '.') {
      ++i;
      // A bare "." means precision 0, not the default: "%.s" gives empty text.
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= n) Fail(fmt);
    const char type = UpCase(fmt[i]);
    ++i;
    // The value comes after any "*" arguments: "%*.*f" takes width, precision, then the number.
    if (argIndex >= args.size()) Missing(fmt);
    const FormatArg& a = args[argIndex++];
    std::string s;
    switch (type) {
      case 'D': {
        if (a.kind() != FormatArg::Kind::Int) Fail(fmt);
        const std::int64_t v = a.asInt();
        // Negating as unsigned keeps the lowest 64-bit value defined; it gives
        // 9223372036854775808.
        std::string digits = UnsignedText(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
        ZeroPad(digits, prec);
        s = (v < 0 ? "-" : "") + digits;
        break;
      }
      case 'U': {
        if (a.kind() != FormatArg::Kind::Int) Fail(fmt);
        s = UnsignedText(UnsignedBits(a.asInt()));
        ZeroPad(s, prec);
        break;
      }
      case 'X': {
        if (a.kind() != FormatArg::Kind::Int) Fail(fmt);
        s = IntToHex(UnsignedBits(a.asInt()), 0);
        ZeroPad(s, prec);
        break;
      }
      case 'S': {
        if (a.kind() != FormatArg::Kind::Text) Fail(fmt);
        s = a.asText();
        // For text, precision is a maximum length in bytes.
        if (prec >= 0 && s.size() > static_cast<std::size_t>(prec)) s.resize(static_cast<std::size_t>(prec));
        break;
      }
      case 'F':
      case 'N': {
        if (a.kind() != FormatArg::Kind::Real) Fail(fmt);
        const int decimals = prec < 0 ? 2 : (prec > 18 ? 18 : prec);
        s = FixedFloat(a.asReal(), decimals, type == 'N');
        break;
      }
      case 'E': {
        if (a.kind() != FormatArg::Kind::Real) Fail(fmt);
        s = number_text_internal::ScientificFloat(a.asReal(), prec < 0 ? 15 : prec, 3);
        break;
      }
      case 'G': {
        if (a.kind() != FormatArg::Kind::Real) Fail(fmt);
        s = number_text_internal::GeneralFloat(a.asReal(), prec < 0 ? 15 : prec);
        break;
      }
      case 'P': {
        if (a.kind() != FormatArg::Kind::Pointer) Fail(fmt);
        s = IntToHex(reinterpret_cast<std::uintptr_t>(a.asPointer()), 16);
        break;
      }
      default:
        Fail(fmt);
    }
    // Width only pads, always with spaces, and never shortens: 42 gives "   42" for "%5d" and "42
    // " for "%-5d".
    if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
      const std::string pad(static_cast<std::size_t>(width) - s.size(), ' ');
      s = left ? s + pad : pad + s;
    }
    out += s;
  }
  return out;
}

// With a single argument, a second specifier raises EFormatError unless it names index 0 again, as
// in "%0:d %0:x".
std::string FormatValue(std::string_view fmt, const FormatArg& value) { return Format(fmt, std::vector<FormatArg>{value}); }

}  // namespace qx
