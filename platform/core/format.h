// A small run-time formatter in the manner of the old run-time library's
// Format: "%" [index ":"] ["-"] [width] ["." precision] type, where width and
// precision may be "*" (taken from the next integer argument).
//
//   %d  integer; precision = minimum digits (zero padded)
//   %u  integer as unsigned
//   %x  integer in upper-case hexadecimal; precision = minimum digits
//   %s  text (precision = at most that many characters)
//   %f  fixed, precision decimals (default 2)
//   %e  scientific "d.ddE+ddd", precision significant digits (default 15)
//   %g  general, shortest of fixed and scientific, precision significant
//       digits (default 15), as FloatToStr
//   %n  as %f with thousands separators ","
//   %p  pointer, 16 upper-case hex digits
//   %%  a percent sign
//
// A type that does not match its argument, a missing argument, or a broken
// format raises EFormatError "Format '<fmt>' invalid or incompatible with
// argument". Numbers never follow the process locale.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/number_text.h"

namespace qx {

class EFormatError : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

// One argument of Format: an integer, a real, a text or a pointer.
class FormatArg {
 public:
  enum class Kind { Int, Real, Text, Pointer };

  FormatArg(int v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned long long v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}
  FormatArg(double v) : kind_(Kind::Real), d_(v) {}
  FormatArg(long double v) : kind_(Kind::Real), d_(static_cast<double>(v)) {}
  FormatArg(float v) : kind_(Kind::Real), d_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "") {}
  FormatArg(std::string v) : kind_(Kind::Text), s_(std::move(v)) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
  FormatArg(char v) : kind_(Kind::Text), s_(1, v) {}
  FormatArg(const void* v) : kind_(Kind::Pointer), p_(v) {}
  FormatArg(bool) = delete;  // ambiguous in a format; convert explicitly

  Kind kind() const { return kind_; }
  std::int64_t asInt() const { return i_; }
  double asReal() const { return d_; }
  const std::string& asText() const { return s_; }
  const void* asPointer() const { return p_; }

 private:
  Kind kind_;
  std::int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
  const void* p_ = nullptr;
};

std::string Format(std::string_view fmt, const std::vector<FormatArg>& args);
inline std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return Format(fmt, std::vector<FormatArg>(args));
}

// One value under a format that comes from a user or a stored setting (a
// grid's float format): whatever the format holds, the value is the only
// argument, so a directive that does not fit it or asks for a second one
// raises EFormatError (a conversion error) instead of reading past it.
std::string FormatValue(std::string_view fmt, const FormatArg& value);

}  // namespace qx
