#include "net/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qx {
namespace {

TEST(Base64Test, KnownTextsBothWays) {
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {std::string("\0\xFF\xFE", 3), "AP/+"},
                        {"User:Pass", "VXNlcjpQYXNz"}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64Text(c.bytes), c.text) << c.text;
    EXPECT_EQ(DecodeBase64Text(c.text), c.bytes) << c.text;
  }
}

TEST(Base64Test, RoundTripOfAnyBytes) {
  std::mt19937 rng(7);
  for (int len = 0; len < 200; ++len) {
    std::string s(static_cast<std::size_t>(len), '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    if (len > 2) s[1] = '\0';
    std::string text = EncodeBase64Text(s);
    EXPECT_EQ(text.size(), static_cast<std::size_t>((len + 2) / 3 * 4));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeBase64Text(text), s) << len;
  }
}

TEST(Base64Test, LenientDecoding) {
  // A third character '=' gives one byte; the fourth is not looked at.
  EXPECT_EQ(DecodeBase64Text("Zg=x"), "f");
  EXPECT_EQ(DecodeBase64Text("Zg=="), "f");
  // A trailing group of two or three characters reads as padded; a lone
  // character holds no whole byte.
  EXPECT_EQ(DecodeBase64Text("Zm9vYg"), "foob");
  EXPECT_EQ(DecodeBase64Text("Zm9vYmE"), "fooba");
  EXPECT_EQ(DecodeBase64Text("Zm9vY"), "foo");
  EXPECT_EQ(DecodeBase64Text("Z"), "");
  // Characters outside the alphabet and white space are not rejected; they
  // shift or spoil what follows but never read past the text.
  EXPECT_EQ(DecodeBase64Text("Zm9v\r\nYmFy").size(), 7u);
  for (const char* junk : {"\xFF", "\xFF\xFF", "!!!", "====", "=", "a=b=c=d=e"}) DecodeBase64Text(junk);
}

}  // namespace
}  // namespace qx
