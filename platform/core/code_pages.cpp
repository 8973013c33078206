/*
 * Converts text between 8-bit code pages, UTF-16 and UTF-8. Windows-1252, and the page numbers
 * treated like it, go through a small table; the other known pages go through cached iconv
 * descriptors guarded by one lock. ConvertToUnicode does the decoding for both BytesToUnicode and
 * UnicodeLength, while CharToCodePage encodes one character at a time for UnicodeToBytes and
 * Utf8ToAnsi. Characters that cannot be encoded come out as "?", and callers compare against that
 * text.
 */
#include "platform/core/code_pages.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace qx {

namespace {

// Indexed by byte - 0x80 and searched backwards when encoding. The five positions that 1252 leaves
// undefined (81, 8D, 8F, 90, 9D) hold their own number, so those bytes survive a round trip.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsPlain1252(int codePage) { return codePage == 1252 || codePage <= 2 || codePage == 28591; }

const char* IconvName(int codePage) {
  switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    default: return nullptr;
  }
}

// One open converter per direction and code page, reused; iconv descriptors
// are not shared between threads, so each use holds the lock.
struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Guards the cache in Open and the descriptors it returns. A caller takes it before Open and keeps
// it until its last iconv call, because a descriptor carries conversion state.
std::mutex g_lock;

iconv_t Open(int codePage, bool toUnicode) {
  static std::map<int, std::unique_ptr<Converter>> cache[2];
  auto& slot = cache[toUnicode ? 1 : 0][codePage];
  if (!slot) {
    // The slot is filled even when the page has no name or iconv_open fails, so a failed open is
    // remembered and not tried again.
    slot = std::make_unique<Converter>();
    const char* name = IconvName(codePage);
    if (name) slot->cd = toUnicode ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
  }
  // Returns a reused descriptor to its initial state, so nothing left from the previous text
  // affects this one.
  if (slot->cd != reinterpret_cast<iconv_t>(-1)) iconv(slot->cd, nullptr, nullptr, nullptr, nullptr);
  return slot->cd;
}

}  // namespace

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

char16_t Cp1252ToUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

namespace {

// Converts Bytes in the code page piece by piece, handing each piece of
// UTF-16 to Take(const char16_t*, std::size_t): the one conversion behind
// both the text and its length.
template <class Take>
void ConvertToUnicode(std::string_view bytes, int codePage, Take&& take) {
  char16_t buf[256];
  auto as1252 = [&] {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n = std::min(bytes.size() - at, std::size(buf));
      for (std::size_t k = 0; k < n; ++k) buf[k] = Cp1252ToUnicode(static_cast<unsigned char>(bytes[at + k]));
      take(buf, n);
      at += n;
    }
  };
  if (IsPlain1252(codePage) || !IconvName(codePage)) return as1252();
  // The lock stays held while take runs, and std::mutex is not recursive: a take that itself
  // converted through an iconv page would deadlock. The 1252 path above returns before locking.
  std::lock_guard<std::mutex> hold(g_lock);
  iconv_t cd = Open(codePage, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return as1252();
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outp = reinterpret_cast<char*>(buf);
    std::size_t outLeft = sizeof(buf);
    std::size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
    // Units written before a stop are handed over first, so a replacement character lands behind
    // them in the right place.
    take(buf, (sizeof(buf) - outLeft) / sizeof(char16_t));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the page does not define (or a lead byte without its trail
      // byte at the end): one replacement character, then go on.
      const char16_t replacement = u'\uFFFD';
      take(&replacement, 1);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace

std::u16string BytesToUnicode(std::string_view bytes, int codePage) {
  std::u16string out;
  out.reserve(bytes.size());
  ConvertToUnicode(bytes, codePage, [&](const char16_t* units, std::size_t n) { out.append(units, n); });
  return out;
}

std::size_t UnicodeLength(std::string_view bytes, int codePage) {
  // Windows-1252 (and what reads as it) gives one character for every
  // byte; other pages are counted through their conversion, as some of
  // them join a letter and its accent into one character.
  if (IsPlain1252(codePage) || !IconvName(codePage)) return bytes.size();
  std::size_t length = 0;
  ConvertToUnicode(bytes, codePage, [&](const char16_t*, std::size_t n) { length += n; });
  return length;
}

std::string UnicodeToBytes(std::u16string_view text, int codePage) {
  std::string out;
  out.reserve(text.size());
  // Each UTF-16 unit is encoded alone, so a surrogate pair gives two question marks, whereas
  // CharToCodePage given the whole character gives one.
  for (char16_t c : text) out += CharToCodePage(c, codePage);
  return out;
}

std::string CharToCodePage(char32_t c, int codePage) {
  if (c > 0xFFFF) return "?";
  if (IsPlain1252(codePage) || !IconvName(codePage)) {
    // Outside 0x80-0x9F the byte equals the character number. Inside that range the table decides:
    // U+20AC becomes byte 0x80, while U+0080 is not in the table and becomes "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return std::string(1, static_cast<char>(c));
    for (int i = 0; i < 32; ++i)
      if (kCp1252High[i] == c) return std::string(1, static_cast<char>(0x80 + i));
    return "?";
  }
  // ASCII is passed through unchanged for every page, without taking the lock or a converter.
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  std::lock_guard<std::mutex> hold(g_lock);
  iconv_t cd = Open(codePage, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char16_t unit = static_cast<char16_t>(c);
  char* in = reinterpret_cast<char*>(&unit);
  std::size_t inLeft = sizeof(unit);
  char buf[8];
  char* outp = buf;
  std::size_t outLeft = sizeof(buf);
  std::size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
  // A conversion that reports success but writes no bytes is also treated as a failure, so the
  // result is never empty.
  if (r == static_cast<std::size_t>(-1) || outLeft == sizeof(buf)) return "?";
  return std::string(buf, sizeof(buf) - outLeft);
}

std::string OemToAnsi(std::string_view oem) {
  std::string out = UnicodeToBytes(BytesToUnicode(oem, kOemCodePage), kAnsiCodePage);
  // One byte per character both ways: a text never changes its length.
  out.resize(oem.size(), '?');
  return out;
}

bool StartsWithUtf8ByteOrderMark(std::string_view text) { return text.substr(0, 3) == kUtf8ByteOrderMark; }

// Returns the length of the multi-byte sequence at this position, or 0 when there is none. ASCII
// bytes also give 0, so a caller has to handle the single byte itself. For example, C3 A9 gives (3
// << 6) | 0x29 = 0xE9 and length 2. c is meaningful only when the result is not 0, as a rejected
// sequence may already have written to it.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const auto continuation = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
  if (at >= n) return 0;
  const unsigned char b = p[at];
  if (b >= 0xC2 && b <= 0xDF && continuation(at + 1)) {
    c = ((b & 0x1Fu) << 6) | (p[at + 1] & 0x3Fu);
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF && continuation(at + 1) && continuation(at + 2)) {
    c = ((b & 0x0Fu) << 12) | ((p[at + 1] & 0x3Fu) << 6) | (p[at + 2] & 0x3Fu);
    // The lower bound refuses overlong forms, such as E0 80 80 for zero, and the second test
    // refuses surrogates, which are not characters on their own.
    return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4 && continuation(at + 1) && continuation(at + 2) && continuation(at + 3)) {
    c = ((b & 0x07u) << 18) | ((p[at + 1] & 0x3Fu) << 12) | ((p[at + 2] & 0x3Fu) << 6) | (p[at + 3] & 0x3Fu);
    return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
  }
  return 0;
}

std::string Utf8ToAnsi(std::string_view text, const std::function<std::string(char32_t)>& lacking) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0) {
      // ASCII and bytes that form no valid sequence are copied as they are, so a lone E9 already
      // in 1252 keeps its value.
      out += text[i++];
      continue;
    }
    i += length;
    // Only characters from U+0080 up come here: a '?' is a character 1252 lacks.
    const std::string ansi = CharToCodePage(c, kAnsiCodePage);
    // An empty lacking function leaves the "?" in place; otherwise its text, of whatever length,
    // is inserted instead.
    out += ansi != "?" || !lacking ? ansi : lacking(c);
  }
  return out;
}

}  // namespace qx
