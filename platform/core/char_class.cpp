/*
 * Builds the character tables once and answers set questions from them. BuildCharClasses takes the
 * separators from a query, then fills the case tables and letter sets in one pass over the 256
 * byte values. CharClasses holds the shared instance, built without a query, and IsAlphaNumSpace
 * tests against its widest set through AllCharsInSet.
 */
#include "platform/core/char_class.h"

namespace qx {

TCharSet TCharSet::Of(std::string_view members) {
  TCharSet set;
  for (char c : members) set.Include(static_cast<unsigned char>(c));
  return set;
}

TCharSet TCharSet::operator|(const TCharSet& other) const {
  TCharSet result;
  for (std::size_t i = 0; i < Bits.size(); ++i)
    result.Bits[i] = static_cast<std::uint8_t>(Bits[i] | other.Bits[i]);
  return result;
}

TCharClasses BuildCharClasses(const TLocaleQuery& query) {
  TCharClasses cc;
  auto separator = [&](TLocaleItem item, char fallback) {
    if (!query) return fallback;
    const std::string answer = query(item);
    return answer.empty() ? fallback : answer[0];
  };
  cc.DecimalSeparator = separator(TLocaleItem::Decimal, '.');
  cc.TimeSeparator = separator(TLocaleItem::Time, ':');
  cc.DateSeparator = separator(TLocaleItem::Date, '/');
  cc.ThousandSeparator = separator(TLocaleItem::Thousand, ',');

  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    // Each byte starts out mapped to itself, so those outside A-Z and a-z pass through the case
    // tables unchanged. For letters, flipping bit 32 changes the case: 'A' is 65 and 65 ^ 32 is
    // 97, 'a'.
    cc.ToggleCase[c] = cc.LowerCase[c] = cc.UpperCase[c] = b;
    if (c >= 'A' && c <= 'Z') {
      cc.ToggleCase[c] = cc.LowerCase[c] = static_cast<unsigned char>(c ^ 32);
      cc.Letters.Include(b);
      cc.UpperLetters.Include(b);
    } else if (c >= 'a' && c <= 'z') {
      cc.ToggleCase[c] = cc.UpperCase[c] = static_cast<unsigned char>(c ^ 32);
      cc.Letters.Include(b);
      cc.LowerLetters.Include(b);
    }
  }
  cc.Letters.Include(' ');
  cc.LettersDigitsSpace = cc.Letters | TCharSet::Of(" 0123456789");
  return cc;
}

const TCharClasses& CharClasses() {
  static const TCharClasses classes = BuildCharClasses(nullptr);
  return classes;
}

bool AllCharsInSet(std::string_view text, const TCharSet& set) {
  if (text.empty()) return false;
  for (char c : text)
    if (!set.Contains(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsAlphaNumSpace(std::string_view text) {
  return AllCharsInSet(text, CharClasses().LettersDigitsSpace);
}

}  // namespace qx
