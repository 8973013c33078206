// Base64 text of 8-bit byte strings (the MIME alphabet, '=' padding, no line
// breaks), as the authentication headers carry it. The decoder is lenient:
// characters outside the alphabet are not rejected and white space is not
// skipped; a trailing group of two or three characters reads as padded.
#pragma once

#include <string>
#include <string_view>

namespace qx {

std::string EncodeBase64Text(std::string_view data);
std::string DecodeBase64Text(std::string_view text);

}  // namespace qx
