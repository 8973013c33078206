// Building blocks of the number texts shared by number_text.cpp and format.cpp.
#pragma once

#include <string>

namespace qx::number_text_internal {

// General format with Precision significant digits as the run-time library
// writes it: plain when the decimal exponent lies in -4..Precision-1,
// otherwise "d.dddE[-]x"; trailing zeros removed.
std::string GeneralFloat(double value, int precision);
// Scientific "d.ddd...E+xxx" with Precision significant digits and at least
// ExpDigits exponent digits; the exponent always carries its sign.
std::string ScientificFloat(double value, int precision, int expDigits);

}  // namespace qx::number_text_internal
