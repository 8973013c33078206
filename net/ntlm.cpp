/*
 * Builds and reads the three NTLM handshake messages as Base64 text. Their fixed headers hold
 * lengths and offsets of the data that follows; Put16 and Put32 fill headers in place, Get16 and
 * Get32 read them. NtlmReadChallenge extracts the eight challenge bytes, and
 * NtlmAuthenticateMessage passes them to LmResponse and NtResponse. Those two derive different
 * 16-byte hashes from the password, extend them to 21 bytes and share ChallengeResponse for the
 * final DES step.
 */
#include "net/ntlm.h"

#include <algorithm>

#include "net/base64.h"
#include "net/des.h"
#include "net/md4.h"

namespace qx {

namespace {

constexpr char kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', '\0'};
// The constant the LM hash encrypts under the two halves of the password.
constexpr std::array<std::uint8_t, 8> kLmMagic = {'K', 'G', 'S', '!', '@', '#', '$', '%'};

// The string must already reach past at + 1; bits above the low 16 are cut off.
void Put16(std::string& m, std::size_t at, std::uint32_t v) {
  m[at] = static_cast<char>(v & 0xFF);
  m[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& m, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) m[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The casts to unsigned char keep a byte such as 0xFF from turning into a negative number. The
// bounds are the caller's business.
std::uint32_t Get16(std::string_view m, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(m[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(m[at + 1])) << 8;
}
std::uint32_t Get32(std::string_view m, std::size_t at) { return Get16(m, at) | Get16(m, at + 2) << 16; }

// Changes only a to z, so the result does not depend on the locale.
std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::u16string WideOf(std::string_view bytes) {
  std::u16string w;
  w.reserve(bytes.size());
  // Through unsigned char, byte 0xE9 becomes U+00E9 and not a sign-extended value.
  for (char c : bytes) w += static_cast<char16_t>(static_cast<unsigned char>(c));
  return w;
}

// The 24-byte answer to a challenge from a 21-byte hash.
std::string ChallengeResponse(const std::string& hash21, const std::array<std::uint8_t, 8>& challenge) {
  std::string out;
  // Bytes 0-6, 7-13 and 14-20 each key one DES run over the same challenge, which makes 3 times 8
  // bytes of output. The third key holds the last two hash bytes and the five zero bytes the
  // callers append.
  for (int part = 0; part < 3; ++part) {
    std::uint8_t key[7];
    for (int i = 0; i < 7; ++i) key[i] = static_cast<std::uint8_t>(hash21[static_cast<std::size_t>(7 * part + i)]);
    auto r = DesWithSevenByteKey(key, challenge);
    out.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return out;
}

}  // namespace

std::string WidenToUtf16(std::string_view s) {
  std::string w;
  w.reserve(s.size() * 2);
  // Low byte first, so "AB" becomes 41 00 42 00 and the length doubles.
  for (char c : s) {
    w += c;
    w += '\0';
  }
  return w;
}

std::array<std::uint8_t, 8> DesWithSevenByteKey(const std::uint8_t k[7], const std::array<std::uint8_t, 8>& block) {
  // Each key byte takes the next 7 of the 56 bits in its upper bits. With k[0] = 0xFF and k[1] = 0
  // the first ends as 0xFE and the second as 0x80, which carries the last bit of k[0].
  TDesBlock key = {
      k[0],
      static_cast<std::uint8_t>((k[0] << 7) | (k[1] >> 1)),
      static_cast<std::uint8_t>((k[1] << 6) | (k[2] >> 2)),
      static_cast<std::uint8_t>((k[2] << 5) | (k[3] >> 3)),
      static_cast<std::uint8_t>((k[3] << 4) | (k[4] >> 4)),
      static_cast<std::uint8_t>((k[4] << 3) | (k[5] >> 5)),
      static_cast<std::uint8_t>((k[5] << 2) | (k[6] >> 6)),
      static_cast<std::uint8_t>(k[6] << 1),
  };
  // The lowest bit is the parity position of a DES key byte and carries no key bit.
  for (auto& b : key) b &= 0xFE;
  return DesBlock(block, key, true);
}

std::string LmResponse(std::string_view password, const std::array<std::uint8_t, 8>& challenge) {
  // Only the first 14 bytes count, and ASCII case does not: "Secret" and "SECRET" give the same
  // response.
  std::string p = UpperAscii(password.substr(0, std::min<std::size_t>(password.size(), 14)));
  p.resize(14, '\0');
  std::string hash;
  for (int half = 0; half < 2; ++half) {
    std::uint8_t key[7];
    for (int i = 0; i < 7; ++i) key[i] = static_cast<std::uint8_t>(p[static_cast<std::size_t>(7 * half + i)]);
    auto r = DesWithSevenByteKey(key, kLmMagic);
    hash.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  // Two 8-byte results plus 5 make the 21 bytes ChallengeResponse indexes.
  hash.append(5, '\0');
  return ChallengeResponse(hash, challenge);
}

std::string NtResponse(std::string_view password, const std::array<std::uint8_t, 8>& challenge) {
  // Here case and full length count, as the whole widened password is hashed.
  std::string hash = MD4OfString(WidenToUtf16(password));
  hash.append(5, '\0');
  return ChallengeResponse(hash, challenge);
}

// The host follows the 32-byte header and the domain follows the host. Host "PC" and domain "LAN"
// land at 32 and 34, for 37 bytes before Base64.
std::string NtlmNegotiateMessage(std::string_view host, std::string_view domain) {
  std::string h = UpperAscii(host), d = UpperAscii(domain);
  std::string m(32, '\0');
  std::copy(kSignature, kSignature + 8, m.begin());
  Put32(m, 8, 1);
  std::uint32_t flags = 0x8207;
  // A flag bit is added for each name that is given; an absent name gets length and offset 0.
  if (!h.empty()) flags |= 0x2000;
  if (!d.empty()) flags |= 0x1000;
  Put32(m, 12, flags);
  Put16(m, 16, static_cast<std::uint32_t>(d.size()));
  Put16(m, 18, static_cast<std::uint32_t>(d.size()));
  Put32(m, 20, d.empty() ? 0 : static_cast<std::uint32_t>(32 + h.size()));
  Put16(m, 24, static_cast<std::uint32_t>(h.size()));
  Put16(m, 26, static_cast<std::uint32_t>(h.size()));
  Put32(m, 28, h.empty() ? 0 : 32);
  return EncodeBase64Text(m + h + d);
}

TNTLM_Msg2_Info NtlmReadChallenge(std::string_view base64Text) {
  TNTLM_Msg2_Info info;
  if (base64Text.empty()) return info;
  // Set before decoding, so it says nothing about the message's form. A message too short to hold
  // the challenge leaves zeros in its place.
  info.Valid = true;
  const std::string msg = DecodeBase64Text(base64Text);
  // The header reads as if zero bytes followed a short message.
  std::string head = msg.substr(0, std::min<std::size_t>(msg.size(), 48));
  head.resize(48, '\0');
  // A piece of the message, cut where it would run past the end.
  auto piece = [&msg](std::uint64_t offset, std::uint64_t length) -> std::string_view {
    if (offset >= msg.size()) return {};
    return std::string_view(msg).substr(static_cast<std::size_t>(offset),
                                        static_cast<std::size_t>(std::min<std::uint64_t>(length, msg.size() - offset)));
  };
  info.TargetName = WideOf(piece(Get32(head, 16), Get16(head, 12)));
  for (int i = 0; i < 8; ++i) info.Challenge[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(head[24 + i]);
  std::uint64_t pos = Get32(head, 44);
  // Walks entries made of a 2-byte type, a 2-byte length and the value. The condition keeps both
  // Get16 calls inside the message, and pos grows by at least 4 a pass, so the walk ends. An entry
  // at 56 with length 6 has its value at 60 and the next entry at 66.
  while (pos + 4 <= msg.size()) {
    std::uint32_t type = Get16(msg, static_cast<std::size_t>(pos));
    std::uint32_t len = Get16(msg, static_cast<std::size_t>(pos + 2));
    if (type == 0 && len == 0) break;
    std::string_view value = piece(pos + 4, len);
    // Other types are skipped, and a repeated type replaces the earlier value.
    if (type == 1) info.ServerName = WideOf(value);
    if (type == 2) info.DomainName = WideOf(value);
    pos += 4 + static_cast<std::uint64_t>(len);
  }
  return info;
}

std::string NtlmAuthenticateMessage(std::string_view domain, std::string_view host, std::string_view user,
                                    std::string_view password, const TNTLM_Msg2_Info& challenge) {
  const std::string d = WidenToUtf16(domain), u = WidenToUtf16(user), h = WidenToUtf16(host);
  const std::string lm = LmResponse(password, challenge.Challenge);
  const std::string nt = NtResponse(password, challenge.Challenge);
  // The offsets follow the order in which the return statement joins the parts; change both
  // together. Sizes are in bytes after widening: domain "LAN", user "bob" and host "PC" give 64,
  // 70 and 76, then 80 for LM and 104 for NT, 128 bytes in all.
  const auto domainOffset = 64u;
  const auto userOffset = domainOffset + static_cast<std::uint32_t>(d.size());
  const auto hostOffset = userOffset + static_cast<std::uint32_t>(u.size());
  const auto lmOffset = hostOffset + static_cast<std::uint32_t>(h.size());
  const auto ntOffset = lmOffset + 24;
  // Header bytes that no later call writes, 52 to 59, stay zero.
  std::string m(64, '\0');
  std::copy(kSignature, kSignature + 8, m.begin());
  Put32(m, 8, 3);
  Put16(m, 12, 24);
  Put16(m, 14, 24);
  Put32(m, 16, lmOffset);
  Put16(m, 20, 24);
  Put16(m, 22, 24);
  Put32(m, 24, ntOffset);
  Put16(m, 28, static_cast<std::uint32_t>(d.size()));
  Put16(m, 30, static_cast<std::uint32_t>(d.size()));
  Put32(m, 32, domainOffset);
  Put16(m, 36, static_cast<std::uint32_t>(u.size()));
  Put16(m, 38, static_cast<std::uint32_t>(u.size()));
  Put32(m, 40, userOffset);
  Put16(m, 44, static_cast<std::uint32_t>(h.size()));
  Put16(m, 46, static_cast<std::uint32_t>(h.size()));
  Put32(m, 48, hostOffset);
  Put32(m, 60, 0x8205);
  return EncodeBase64Text(m + d + u + h + lm + nt);
}

}  // namespace qx
