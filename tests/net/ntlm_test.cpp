/*
 * Checks the building blocks of NTLM and then the messages made of them. DES and MD4 come first,
 * against known answers, then the LM and NT responses, then the byte layout of the negotiate and
 * authenticate messages, and last the reader of the server's challenge. Outgoing messages are
 * decoded from base64 and read at fixed offsets through the little-endian helpers. Incoming ones
 * are put together by Challenge and Entry, damaged where a test needs it, and encoded again. Both
 * the response tests and the layout tests use kChallenge, so the same two 24-byte answers are
 * expected in each.
 */
#include "net/ntlm.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "net/base64.h"
#include "net/des.h"
#include "net/md4.h"

namespace qx {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (char c : bytes) {
    // The cast keeps bytes from 0x80 up positive; as a signed char 0xE9 would shift to a negative
    // index into the digits.
    s += digits[static_cast<unsigned char>(c) >> 4];
    s += digits[static_cast<unsigned char>(c) & 15];
  }
  return s;
}
template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& a) {
  return Hex(std::string_view(reinterpret_cast<const char*>(a.data()), N));
}
// Takes two digits at a time; an odd digit at the end is dropped, and a pair that does not start
// with a hex digit makes std::stoi throw.
std::string Unhex(std::string_view hex) {
  std::string s;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    s += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return s;
}
// Needs at least 16 hex digits, since eight bytes are read whatever the length of the text.
TDesBlock Block(std::string_view hex) {
  TDesBlock b{};
  std::string s = Unhex(hex);
  for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(s[i]);
  return b;
}
// Reads two bytes, low one first, so bytes 07 82 give 0x8207. The caller must have checked the
// size of the message: nothing here stops a read past its end, hence the ASSERT_EQ on the size
// before the fields are read.
std::uint32_t Le16(const std::string& m, std::size_t at) {
  return static_cast<unsigned char>(m[at]) | static_cast<unsigned>(static_cast<unsigned char>(m[at + 1])) << 8;
}
std::uint32_t Le32(const std::string& m, std::size_t at) { return Le16(m, at) | Le16(m, at + 2) << 16; }

TEST(DesTest, KnownAnswers) {
  struct Case {
    const char *key, *plain, *cipher;
  };
  const Case cases[] = {
      {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
      {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
      {"0101010101010101", "95f8a5e5dd31d900", "8000000000000000"},
      {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
  };
  for (const auto& c : cases) {
    // Each row is run both ways, so a fault in the order of the round keys for decryption shows
    // even when encryption is right. The last two rows are also each other's inverse under one
    // key.
    EXPECT_EQ(Hex(DesBlock(Block(c.plain), Block(c.key), true)), c.cipher) << c.key;
    EXPECT_EQ(Hex(DesBlock(Block(c.cipher), Block(c.key), false)), c.plain) << c.key;
  }
  // The parity bits of the key do not count.
  EXPECT_EQ(DesBlock(Block("0123456789abcdef"), Block("133457799bbcdff1"), true),
            DesBlock(Block("0123456789abcdef"), Block("123456789abcdef0"), true));
}

TEST(Md4Test, StandardSuite) {
  struct Case {
    std::string in;
    const char* digest;
  };
  const Case cases[] = {
      {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const auto& c : cases) {
    // The expected digest is for the whole text at once; the loop below must reach it through the
    // context instead.
    EXPECT_EQ(Hex(MD4OfString(c.in)), c.digest) << c.in;
    // The same digest when the bytes come in pieces of every size.
    for (std::size_t step = 1; step <= 65; step += 9) {
      // Steps run 1, 10, 19 and so on to 55 and 64, so pieces fall short of a 64-byte block,
      // straddle its end or fill it exactly. With step 64 the 80-byte text goes in as 64 and 16
      // bytes. For the empty text the loop does not run, and MD4Final follows MD4Init directly.
      TMD4Context ctx;
      MD4Init(ctx);
      for (std::size_t i = 0; i < c.in.size(); i += step)
        MD4Update(ctx, c.in.data() + i, std::min(step, c.in.size() - i));
      EXPECT_EQ(Hex(MD4Final(ctx)), c.digest) << c.in << " step " << step;
    }
  }
}

TEST(Md4Test, LengthsAroundTheBlockEnd) {
  // Messages of 55, 56, 63, 64 and 65 bytes pad into one or two blocks; split
  // anywhere, they hash the same as in one piece.
  for (std::size_t len : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u}) {
    // MD4 adds one marker byte and an eight-byte length. 55 + 1 + 8 is exactly 64, so 55 bytes
    // still fit one block and 56 need a second; 119 and 120 are the same edge one block later.
    std::string s(len, 'q');
    std::string whole = MD4OfString(s);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, len / 2, len - 1, len}) {
      TMD4Context ctx;
      MD4Init(ctx);
      // With cut 0 this is an empty update, and with cut equal to len the next one is; neither may
      // disturb the context.
      MD4Update(ctx, s.data(), cut);
      MD4Update(ctx, s.data() + cut, len - cut);
      EXPECT_EQ(Hex(MD4Final(ctx)), Hex(whole)) << len << "/" << cut;
    }
  }
}

TEST(Md4Test, UseWithoutInitRaises) {
  TMD4Context ctx;
  EXPECT_THROW(MD4Update(ctx, "a", 1), MD4Exception);
  EXPECT_THROW(MD4Final(ctx), MD4Exception);
  MD4Init(ctx);
  // MD4Final also ends the use of the context: after it both calls must raise again, until another
  // MD4Init.
  MD4Final(ctx);
  // Written out as try and catch because EXPECT_THROW checks the type of the exception but not its
  // text.
  try {
    MD4Update(ctx, "a", 1);
    FAIL();
  } catch (const MD4Exception& e) {
    EXPECT_STREQ(e.what(), "MD4 not initialized");
  }
  EXPECT_THROW(MD4Final(ctx), MD4Exception);
}

const std::array<std::uint8_t, 8> kChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

TEST(NtlmTest, HashesAndResponses) {
  // The LM hash of "Password" is the LM constant under the two halves of
  // "PASSWORD", spread from seven to eight key bytes.
  const std::uint8_t first[7] = {'P', 'A', 'S', 'S', 'W', 'O', 'R'};
  // The password is padded with zeros to 14 bytes before it is split, so the eighth letter stands
  // alone in the second half.
  const std::uint8_t second[7] = {'D', 0, 0, 0, 0, 0, 0};
  const std::array<std::uint8_t, 8> magic = {'K', 'G', 'S', '!', '@', '#', '$', '%'};
  EXPECT_EQ(Hex(DesWithSevenByteKey(first, magic)), "e52cac67419a9a22");
  EXPECT_EQ(Hex(DesWithSevenByteKey(second, magic)), "4a3b108f3fa6cb6d");
  EXPECT_EQ(Hex(MD4OfString(WidenToUtf16("Password"))), "a46ecfd7d3e5be03630ec990b6f5164d");
  EXPECT_EQ(Hex(MD4OfString(WidenToUtf16("password"))), "88323d4fbf6258dd0f1e22eb939a2da0");
  EXPECT_EQ(Hex(LmResponse("Password", kChallenge)), "98f0c4d0369b4567fea66138811999832e6e9354604419db");
  EXPECT_EQ(Hex(NtResponse("Password", kChallenge)), "6735bf6d1f9e8fd1349db357e055478bb3ca9f0a9375bbcb");
  // LM: upper-cased, only the first 14 characters count. NT: case and every
  // character count.
  EXPECT_EQ(LmResponse("password", kChallenge), LmResponse("PASSWORD", kChallenge));
  // The NT hash is taken over the widened text as typed, so a change of case alone changes the
  // answer.
  EXPECT_NE(NtResponse("password", kChallenge), NtResponse("PASSWORD", kChallenge));
  // 18 letters against the first 14 of them in capitals: the tail "opqr" must leave no trace in
  // the LM answer, while the next line shows that it does in the NT one.
  EXPECT_EQ(LmResponse("abcdefghijklmnopqr", kChallenge), LmResponse("ABCDEFGHIJKLMN", kChallenge));
  EXPECT_NE(NtResponse("abcdefghijklmnopqr", kChallenge), NtResponse("abcdefghijklmn", kChallenge));
  // An empty password still answers with 24 bytes each.
  EXPECT_EQ(LmResponse("", kChallenge).size(), 24u);
  EXPECT_EQ(NtResponse("", kChallenge).size(), 24u);
  // Each byte becomes two, low byte first. 0xE9 must give E9 00 and not E9 FF, which a
  // sign-extended char would give. The explicit lengths keep the zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(WidenToUtf16(std::string("a\xE9", 2)), std::string("a\0\xE9\0", 4));
}

TEST(NtlmTest, NegotiateMessages) {
  // With no names the message is the bare 32-byte header, and both name descriptors, bytes 16 to
  // 31, are zero.
  std::string empty = DecodeBase64Text(NtlmNegotiateMessage("", ""));
  ASSERT_EQ(empty.size(), 32u);
  EXPECT_EQ(empty.substr(0, 8), std::string("NTLMSSP\0", 8));
  EXPECT_EQ(Le32(empty, 8), 1u);
  EXPECT_EQ(Le32(empty, 12), 0x8207u);
  for (std::size_t at = 16; at < 32; ++at) EXPECT_EQ(empty[at], '\0') << at;

  std::string m = DecodeBase64Text(NtlmNegotiateMessage("pc1", "dom"));
  ASSERT_EQ(m.size(), 38u);
  // Against the 0x8207 of the empty message, 0x3000 is added here for two names. The host alone,
  // in the last check, adds 0x2000, which leaves 0x1000 for the domain.
  EXPECT_EQ(Le32(m, 12), 0xB207u);
  EXPECT_EQ(Le16(m, 16), 3u);  // domain
  EXPECT_EQ(Le16(m, 18), 3u);
  // The descriptors come domain first, but the text comes host first: "PC1" lies at 32 and "DOM"
  // at 32 + 3 = 35, which makes 38 bytes in all. Both names are sent in capitals, one byte a
  // character.
  EXPECT_EQ(Le32(m, 20), 35u);
  EXPECT_EQ(Le16(m, 24), 3u);  // host
  EXPECT_EQ(Le16(m, 26), 3u);
  EXPECT_EQ(Le32(m, 28), 32u);
  EXPECT_EQ(m.substr(32), "PC1DOM");
  EXPECT_EQ(Le32(DecodeBase64Text(NtlmNegotiateMessage("h", "")), 12), 0xA207u);
}

TEST(NtlmTest, AuthenticateMessageLayout) {
  TNTLM_Msg2_Info info;
  // Filled in by hand in place of a parsed message, so that this test does not depend on
  // NtlmReadChallenge.
  info.Valid = true;
  info.Challenge = kChallenge;
  std::string m = DecodeBase64Text(NtlmAuthenticateMessage("", "PC1", "Joe", "Password", info));
  // The 64-byte header, no domain, 6 bytes of user, 6 of host and two answers of 24: 64 + 6 + 6 +
  // 48 = 124.
  ASSERT_EQ(m.size(), 124u);
  EXPECT_EQ(m.substr(0, 8), std::string("NTLMSSP\0", 8));
  EXPECT_EQ(Le32(m, 8), 3u);
  EXPECT_EQ(Le16(m, 12), 24u);
  EXPECT_EQ(Le16(m, 14), 24u);
  EXPECT_EQ(Le32(m, 16), 76u);  // LM response
  EXPECT_EQ(Le16(m, 20), 24u);
  EXPECT_EQ(Le32(m, 24), 100u);  // NT response
  EXPECT_EQ(Le16(m, 28), 0u);    // domain
  // An empty domain still carries an offset, the place where it would stand, which is also where
  // the user begins.
  EXPECT_EQ(Le32(m, 32), 64u);
  EXPECT_EQ(Le16(m, 36), 6u);  // user
  EXPECT_EQ(Le32(m, 40), 64u);
  EXPECT_EQ(Le16(m, 44), 6u);  // host
  EXPECT_EQ(Le32(m, 48), 70u);
  EXPECT_EQ(Le32(m, 52), 0u);
  EXPECT_EQ(Le32(m, 56), 0u);
  EXPECT_EQ(Le32(m, 60), 0x8205u);
  EXPECT_EQ(m.substr(64, 6), std::string("J\0o\0e\0", 6));
  // The octal escape takes three digits at most, so \0001 is a zero byte followed by the character
  // 1.
  EXPECT_EQ(m.substr(70, 6), std::string("P\0C\0001\0", 6));
  EXPECT_EQ(Hex(m.substr(76, 24)), "98f0c4d0369b4567fea66138811999832e6e9354604419db");
  EXPECT_EQ(Hex(m.substr(100, 24)), "6735bf6d1f9e8fd1349db357e055478bb3ca9f0a9375bbcb");
  // With a domain, the names keep their case and follow one another.
  std::string d = DecodeBase64Text(NtlmAuthenticateMessage("Dom", "h", "u", "", info));
  // Two bytes a character: the domain takes 64 to 69, the user 70 and 71, the host 72 and 73, and
  // the LM answer starts at 74.
  EXPECT_EQ(Le32(d, 32), 64u);
  EXPECT_EQ(Le32(d, 40), 70u);
  EXPECT_EQ(Le32(d, 48), 72u);
  EXPECT_EQ(Le32(d, 16), 74u);
  EXPECT_EQ(d.substr(64, 6), std::string("D\0o\0m\0", 6));
  EXPECT_EQ(d.size(), 74u + 48u);
}

// A challenge message: header, target name, target information.
std::string Challenge(const std::string& target, const std::string& info) {
  std::string m(48, '\0');
  std::string sig("NTLMSSP\0", 8);
  m.replace(0, 8, sig);
  m[8] = 2;
  // Only the low byte of each length and offset is written, so the target must stay below 208
  // characters for 48 + its size to fit one byte.
  m[12] = static_cast<char>(target.size());
  m[14] = static_cast<char>(target.size());
  m[16] = 48;
  m[20] = 0x05;
  m[21] = 0x02;
  for (int i = 0; i < 8; ++i)
    m[static_cast<std::size_t>(24 + i)] = static_cast<char>(kChallenge[static_cast<std::size_t>(i)]);
  m[40] = static_cast<char>(info.size());
  // The target information follows the target name directly; for "DOMAIN" it starts at 48 + 6 =
  // 54.
  m[44] = static_cast<char>(48 + target.size());
  return m + target + info;
}
// One piece of target information: a two-byte type, a two-byte length and the value, low bytes
// first. Only the low bytes are set, so type and length must stay below 256.
std::string Entry(int type, const std::string& value) {
  std::string e(4, '\0');
  e[0] = static_cast<char>(type);
  e[2] = static_cast<char>(value.size());
  return e + value;
}

TEST(NtlmTest, ReadingChallenges) {
  // Type 5 between the two wanted entries shows that the reader steps over a type it does not keep
  // by its length. Type 0 ends the list.
  std::string info = Entry(2, "DOMAIN") + Entry(5, "skipped") + Entry(1, "SERVER") + Entry(0, "");
  TNTLM_Msg2_Info c = NtlmReadChallenge(EncodeBase64Text(Challenge("DOMAIN", info)));
  EXPECT_TRUE(c.Valid);
  EXPECT_EQ(c.TargetName, u"DOMAIN");
  EXPECT_EQ(c.DomainName, u"DOMAIN");
  EXPECT_EQ(c.ServerName, u"SERVER");
  EXPECT_EQ(c.Challenge, kChallenge);

  TNTLM_Msg2_Info none = NtlmReadChallenge("");
  EXPECT_FALSE(none.Valid);
  EXPECT_TRUE(none.TargetName.empty());
  EXPECT_EQ(none.Challenge, (std::array<std::uint8_t, 8>{}));

  // A message shorter than its header reads as zero-padded.
  std::string shortMsg = Challenge("", "").substr(0, 30);
  TNTLM_Msg2_Info s = NtlmReadChallenge(EncodeBase64Text(shortMsg));
  EXPECT_TRUE(s.Valid);
  // The 30 bytes hold the challenge only from 24 to 29; its last two bytes lie past the end and
  // read as zero.
  EXPECT_EQ(Hex(s.Challenge), "0123456789ab0000");

  // Lengths and offsets past the end are cut there.
  std::string bad = Challenge("NAME", Entry(1, "SRV"));
  bad[12] = static_cast<char>(0xFF);  // target name length
  // The message has 59 bytes and its one entry starts at 52, so size - 5 = 54 is the low byte of
  // the entry's length.
  bad[bad.size() - 5] = 100;          // the entry's length
  TNTLM_Msg2_Info b = NtlmReadChallenge(EncodeBase64Text(bad));
  // With a length of 255 the name runs on to the end of the message and takes in the entry after
  // it, so only its first four characters are compared.
  EXPECT_EQ(b.TargetName.substr(0, 4), u"NAME");
  EXPECT_EQ(b.ServerName, u"SRV");
  bad[16] = static_cast<char>(0xF0);  // target name offset far away
  bad[44] = static_cast<char>(0xF0);  // and the information too
  b = NtlmReadChallenge(EncodeBase64Text(bad));
  EXPECT_TRUE(b.TargetName.empty());
  EXPECT_TRUE(b.ServerName.empty());
}

// What the reader guarantees for any text: Valid says whether there was
// one, the challenge is bytes 24 to 31 of the message (zeros past its end),
// and every name it returns is a piece of the decoded message, widened.
void ExpectReadWithinMessage(const std::string& text) {
  // Decoded here as well, so that the reader is judged against the very bytes it was given, even
  // when the text is not proper base64.
  const std::string msg = DecodeBase64Text(text);
  const TNTLM_Msg2_Info info = NtlmReadChallenge(text);
  EXPECT_EQ(info.Valid, !text.empty());
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(info.Challenge[i], 24 + i < msg.size() ? static_cast<std::uint8_t>(msg[24 + i]) : 0) << i;
  for (const std::u16string* name : {&info.TargetName, &info.DomainName, &info.ServerName}) {
    // An ASSERT leaves only this helper, not the calling test, so the remaining rounds still run.
    ASSERT_LE(name->size(), msg.size());
    std::string narrow;
    for (char16_t c : *name) {
      ASSERT_LE(c, 0xFF);
      narrow += static_cast<char>(c);
    }
    // An empty name is found in any message, so a name that was cut away entirely passes too.
    EXPECT_NE(msg.find(narrow), std::string::npos) << Hex(msg);
  }
}

TEST(NtlmTest, RandomChallengesStayInBounds) {
  // The fixed seed gives the same messages on each run, so a failing round can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::string m = Challenge("TARGET", Entry(2, "DOM") + Entry(1, "SERVER") + Entry(0, ""));
    std::size_t len = rng() % 100;
    // The full message has 75 bytes; lengths from 0 to 99 cut it anywhere or add zeros behind it.
    // The loop below checks for an empty message because the modulo would divide by zero.
    m.resize(len, '\0');
    for (int k = 0; k < 6 && !m.empty(); ++k) m[rng() % m.size()] = static_cast<char>(rng() & 0xFF);
    ExpectReadWithinMessage(EncodeBase64Text(m));
    std::string junk(rng() % 40, '\0');
    for (char& ch : junk) ch = static_cast<char>(rng() & 0xFF);
    // Raw bytes go in without encoding, so the base64 decoder meets input of any kind as well.
    ExpectReadWithinMessage(junk);
  }
  // Lengths and offsets at the edges of their fields.
  for (std::uint32_t offset : {0u, 47u, 48u, 53u, 54u, 0xFFFFu, 0xFFFFFFFFu}) {
    for (std::uint16_t length : {std::uint16_t{0}, std::uint16_t{6}, std::uint16_t{7}, std::uint16_t{0xFFFF}}) {
      // 64 bytes: the target name at 48 to 53 and the entry from 54. The offsets sit on either
      // side of these borders, and 0xFFFFFFFF plus a length of 6 would wrap to 5 in 32-bit sums
      // and look valid.
      std::string m = Challenge("TARGET", Entry(1, "SERVER"));
      for (int i = 0; i < 4; ++i) {
        m[static_cast<std::size_t>(16 + i)] = static_cast<char>(offset >> (8 * i));
        m[static_cast<std::size_t>(44 + i)] = static_cast<char>(offset >> (8 * i));
      }
      // Only the target name's length varies; the information keeps its own, so there the offset
      // alone is at fault.
      m[12] = static_cast<char>(length & 0xFF);
      m[13] = static_cast<char>(length >> 8);
      ExpectReadWithinMessage(EncodeBase64Text(m));
    }
  }
}

}  // namespace
}  // namespace qx
