// Number text: every conversion between numbers and text goes through here.
//
// All of it is independent of the C library's locale (the GUI toolkit sets it
// from the environment at start): the decimal point is always '.', and there is
// no grouping except where a routine adds "," on purpose.
//
// Rounding in fixed notation: a value is rounded on its exact binary value, and
// a value that lies exactly half-way between two results is rounded away from
// zero. So 2.5 -> "3", 0.125 -> "0.13" (both exact in binary), while 0.145,
// whose nearest double is 0.14499999999999999001..., gives "0.14".
//
// Negative zero, and negative values that round to zero at the requested
// number of decimals, are written without a minus sign ("0.00", not "-0.00").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx {

// Raised by the strict conversions (StrToInt, StrToFloat, ...).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- numbers to text -------------------------------------------------------

// Fixed notation with Decimals digits after the point (0: no point), right
// aligned in Width characters; the text grows past Width when the value needs
// more room. Infinity and NaN give "Inf", "-Inf" and "Nan", right aligned.
// Widths above 4096 count as 4096 (widths come from files as well).
std::string FixedText(double value, int width, int decimals);
// Integer right aligned in Width characters, growing when needed.
std::string IntText(std::int64_t value, int width);
// The run-time library's default real text: general format with 15
// significant digits, trailing zeros removed; plain notation when the decimal
// exponent lies in -4..14 (0.1 -> "0.1", 1e-5 -> "1E-5", 1e15 -> "1E15"),
// otherwise "d.dddE[-]x" without a plus sign or leading zeros in the
// exponent ("1E20", "1.5E-7"). Infinity and NaN give "INF", "-INF", "NAN".
std::string FloatToStr(double value);
// Shortest text that reads back to exactly the same double ("0.1", "1e+20").
std::string ShortestText(double value);
// As C's "%.<precision>g" in the "C" locale ("%.4g": 3.14159 -> "3.142",
// 123456 -> "1.235e+05"; exact ties to even as printf does), whatever the
// process locale. The old run-time library's own "%.4g" writes the exponent
// differently ("1.235E5"): that one is Format("%.4g", {x}) in format.h.
std::string GeneralText(double value, int precision = 4);
// Thousands separators "," and Decimals decimals (default 2): 1234567.891 ->
// "1,234,567.89"; ties rounded as FixedText.
std::string NumberText(double value, int decimals = 2);

// ---- text to numbers ------------------------------------------------------

// Strict conversions of a whole word.
// Integers follow the Val rule below: leading blanks/control characters are
// skipped, then an optional sign and decimal digits, or '$' and hex digits,
// up to the end of the text (a trailing blank is an error); the value must
// fit in the target type.
// Reals: blanks/control characters around the number are allowed; optional
// sign, digits with an optional '.', an optional exponent "E[+-]digits"
// (at least one digit in the mantissa); '.' is the only decimal separator;
// Inf/NaN and values beyond the double range are refused, values too small
// for a double read as 0.
// Failure raises EConvertError "'<text>' is not a valid integer value" /
// "'<text>' is not a valid floating point value".
int StrToInt(std::string_view s);
std::int64_t StrToInt64(std::string_view s);
double StrToFloat(std::string_view s);

bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, std::int64_t& out);
bool TryStrToFloat(std::string_view s, double& out);

int StrToIntDef(std::string_view s, int def);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);
double StrToFloatDef(std::string_view s, double def);

bool IsValidInteger(std::string_view s);
bool IsValidReal(std::string_view s);

// The run-time library's Val rule: leading blanks are skipped, then the whole
// rest must be the number (no trailing blanks). Returns 0 on success and
// stores the value; otherwise returns the 1-based position of the first
// character that cannot belong to the number (length + 1 when the text ends
// too early) and sets Out to 0.
int ValInt(std::string_view s, int& out);
int ValInt64(std::string_view s, std::int64_t& out);
int ValReal(std::string_view s, double& out);

// Reads an integer at the start of a line as the text-file integer read
// does: blanks, tabs and other control characters are skipped, then an
// optional sign and digits up to the first character that is not a digit.
// Returns false (Out untouched) when no digit follows or the value overflows.
bool ReadLeadingInt(std::string_view line, int& out);
// As ReadLeadingInt; on success Rest receives the text after the digits.
bool ReadLeadingInt(std::string_view line, int& out, std::string_view& rest);
// As ReadLeadingInt for a real (the same number syntax as StrToFloat).
bool ReadLeadingReal(std::string_view line, double& out, std::string_view& rest);

}  // namespace qx
