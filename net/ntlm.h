// The NTLM (version 1) handshake messages the HTTP client answers a server's
// or proxy's challenge with: the negotiate message (type 1), the reading of
// the challenge (type 2) and the authenticate message (type 3) with its LM
// and NT responses. Messages travel as Base64 text; integers in them are
// little-endian; 8-bit strings widen byte by byte (Latin-1) to UTF-16.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// What a challenge message says.
struct TNTLM_Msg2_Info {
  bool Valid = false;  // false when the challenge text was empty
  std::u16string TargetName;
  std::u16string DomainName;
  std::u16string ServerName;
  std::array<std::uint8_t, 8> Challenge{};
};

std::string NtlmNegotiateMessage(std::string_view host, std::string_view domain);
// Bad input never reads outside the decoded message: lengths and offsets
// that run past its end are cut there.
TNTLM_Msg2_Info NtlmReadChallenge(std::string_view base64Text);
std::string NtlmAuthenticateMessage(std::string_view domain, std::string_view host, std::string_view user,
                                    std::string_view password, const TNTLM_Msg2_Info& challenge);

// 24 bytes each.
std::string LmResponse(std::string_view password, const std::array<std::uint8_t, 8>& challenge);
std::string NtResponse(std::string_view password, const std::array<std::uint8_t, 8>& challenge);
// DES of one block under a key spread from seven bytes (7 bits per key byte).
std::array<std::uint8_t, 8> DesWithSevenByteKey(const std::uint8_t key[7], const std::array<std::uint8_t, 8>& block);
std::string WidenToUtf16(std::string_view s);

}  // namespace qx
