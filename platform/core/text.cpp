/*
 * Works on 8-bit text byte by byte, without any locale: cutting, searching, trimming, comparing,
 * replacing and converting. Callers count positions from 1 and get 0 for "not found"; each
 * function shifts to the 0-based offsets of the standard library itself. Case-blind searches fold
 * both texts first, and since folding changes no length, a position in the folded copy holds for
 * the original too. Arguments out of range are clamped or give an empty result.
 */
#include "platform/core/text.h"

#include <algorithm>
#include <cstdint>

namespace qx {

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and would be
// trimmed like blanks.
bool IsTrimChar(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Lengths and positions are handed out as int, so larger sizes stop at INT32_MAX and don't turn
// negative.
int ClampSize(std::size_t n) {
  return n > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(n);
}

}  // namespace

std::string Copy(std::string_view s, int index, int count) {
  if (index < 1) index = 1;
  const int len = ClampSize(s.size());
  if (count <= 0 || index > len) return {};
  // The count is compared with what is left; index + count could overflow, as CopyFrom passes
  // INT32_MAX. Copy("window", 3, 2) has 4 characters left and gives "nd".
  const int avail = len - index + 1;
  return std::string(s.substr(static_cast<std::size_t>(index - 1),
                              static_cast<std::size_t>(std::min(count, avail))));
}

std::string CopyFrom(std::string_view s, int index) { return Copy(s, index, INT32_MAX); }

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
  // Checked before the subtraction below, so the start offset is never negative. PosEx("a",
  // "banana", 3) starts at the first "n" and gives 4.
  if (sub.empty() || offset < 1 || static_cast<std::size_t>(offset) > s.size()) return 0;
  const std::size_t at = s.find(sub, static_cast<std::size_t>(offset - 1));
  return at == std::string_view::npos ? 0 : ClampSize(at + 1);
}

int PosText(std::string_view sub, std::string_view s) {
  return Pos(UpperCase(sub), UpperCase(s));
}

void Delete(std::string& s, int index, int count) {
  if (index < 1 || count <= 0 || static_cast<std::size_t>(index) > s.size()) return;
  // erase itself stops at the end of the text, so a count that is too large is harmless.
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void Insert(std::string_view sub, std::string& s, int index) {
  if (index < 1) index = 1;
  std::size_t at = static_cast<std::size_t>(index - 1);
  // insert throws for an offset past the end; the clamp turns that case into appending.
  if (at > s.size()) at = s.size();
  s.insert(at, sub);
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsTrimChar(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsTrimChar(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string DropLeadingBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string TrimBlanks(std::string_view s) {
  // The second loop stops at i, so a text of blanks alone ends with n equal to i and gives an
  // empty result.
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  return std::string(s.substr(i, n - i));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowCase(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  return true;
}

// Letters compare as their upper-case forms, so "_" (95) sorts after all letters, "Z" being 90.
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(UpCase(a[i]));
    const int cb = static_cast<unsigned char>(UpCase(b[i]));
    if (ca != cb) return ca - cb;
  }
  // With no difference in the common part the shorter text comes first: "ab" before "abc".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareStr(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(a[i]);
    const int cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  // The length test must stand first, or the unsigned subtraction would wrap for a text shorter
  // than the suffix.
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

bool StartsStr(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool EndsStr(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool ContainsText(std::string_view s, std::string_view sub) {
  // An empty sub counts as contained, although PosText gives 0 for it.
  return sub.empty() || PosText(sub, s) > 0;
}

std::string StringOfChar(char c, int count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string();
}

namespace {

// Searches the possibly folded copies but takes the pieces between matches from s, so their case
// survives. Text put in is not searched again: replacing "aa" by "b" in "aaa" gives "ba".
std::string ReplaceImpl(std::string_view s, std::string_view from, std::string_view to,
                        bool ignoreCase) {
  // An empty needle would match at every i without moving it on, and the loop would never end.
  if (from.empty()) return std::string(s);
  const std::string hay = ignoreCase ? UpperCase(s) : std::string(s);
  const std::string needle = ignoreCase ? UpperCase(from) : std::string(from);
  std::string r;
  std::size_t i = 0;
  while (true) {
    const std::size_t at = hay.find(needle, i);
    if (at == std::string::npos) break;
    r.append(s.substr(i, at - i));
    r.append(to);
    i = at + needle.size();
  }
  r.append(s.substr(i));
  return r;
}

}  // namespace

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  return ReplaceImpl(s, from, to, false);
}

std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to) {
  return ReplaceImpl(s, from, to, true);
}

std::string QuotedStr(std::string_view s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r += c;
    // A quote inside is written twice: it's becomes 'it''s'.
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

std::string IntToStr(std::int64_t value) {
  // Built by hand: no locale, and the most negative value needs no special case.
  char buf[24];
  char* p = buf + sizeof buf;
  // Negated as unsigned, where wrapping is defined; the lowest value becomes 2^63, which int64_t
  // can't hold.
  std::uint64_t u = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // The digits come out last first, so the buffer is filled from its end. Testing after the step
  // gives "0" for zero.
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (value < 0) *--p = '-';
  return std::string(p, buf + sizeof buf);
}

std::string UIntToHex(std::uint64_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  do {
    r.insert(r.begin(), kHex[value & 15]);
    value >>= 4;
  } while (value != 0);
  // Digits is a minimum and never cuts: 255 with 4 gives "00FF", 4096 with 2 gives "1000".
  if (digits > static_cast<int>(r.size())) r.insert(0, static_cast<std::size_t>(digits) - r.size(), '0');
  return r;
}

std::string PercentDecode(std::string_view s, bool plusIsSpace) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Both digits must lie within the text, so a "%4" at its end is copied as it stands.
    if (c == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // For "%41" this is 4 * 16 + 1 = 65, the letter "A". The loop's own step then passes the
        // last of the three characters.
        r += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    // Sees only a plus sign written as such; one that came from "%2B" was added above and stays a
    // plus.
    if (c == '+' && plusIsSpace) {
      r += ' ';
      continue;
    }
    r += c;
  }
  return r;
}

// One pass over the input, so the "&" of a reference just written is not replaced again. A single
// quote passes unchanged.
std::string HtmlText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace qx
