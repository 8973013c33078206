// URL splitting: protocol, user, password, host, port and path, with the
// relative forms "./" and "../" resolved against a current path; and the
// hexadecimal-digit helpers the chunked-transfer decoder uses. Nothing here
// percent-decodes or checks host names.
#pragma once

#include <string>
#include <string_view>

namespace qx {

// On entry Path holds the current path (used only for the relative forms);
// every output is set on return (empty when absent). The protocol is
// lower-cased; host and port keep their case.
void SplitUrl(const std::string& url, std::string& path, std::string& proto, std::string& user, std::string& password,
              std::string& host, std::string& port);

// 1-based position of the n-th occurrence of pattern in text; n < 0 counts
// from the right (-1 = the last). 0 when n is 0 or there are too few from the
// right; for n > 0 a missing occurrence gives a position past the end.
int NthPos(std::string_view pattern, std::string_view text, int n);

bool IsHexDigit(char c);
// The value of a hex digit (for a digit only; the typed edit's
// HexDigitValue also takes other characters, as 0).
int HexCharValue(char c);

}  // namespace qx
