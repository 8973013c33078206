/*
 * Turns style values, which may hold an integer, a double or text, into pixel lengths, font sizes
 * in points and colour numbers. A length text is first split into number and unit, then scaled by
 * LengthToPixels or FontSizeToPoints. The box converters walk fixed property indexes, send text
 * through LengthToPixels, take integers as pixels and give a missing value a substitute that
 * differs from property to property. Colour texts take their own path: the last accepted text, the
 * keyword table, the rgb form, then hex digits. Two things outlive a call: DefaultPointSize, on
 * which the size keywords rest, and the one-entry colour cache.
 */
#include "html/style_values.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/font_metrics_service.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

// Starts at 0, so size keywords such as "medium", and units that are not known, give 0 points
// until it is set.
double DefaultPointSize = 0;

// A function-local static, so the reference stays good after the call and the string exists even
// when first asked for during static initialisation.
const std::string& TStyleText::Empty() {
  static const std::string empty;
  return empty;
}

// Gives a reference rather than a copy, so use it only while v lives unchanged; a value that holds
// no text gives the shared empty string.
const std::string& TextOf(const PropValue& v) {
  const TStyleText* s = std::get_if<TStyleText>(&v);
  return s ? s->Str() : TStyleText::Empty();
}

// Doubles round half to even, so 2.5 gives 2. Text is read as an integer with 0 as the fallback,
// and a value of no known kind is 0 too.
std::int32_t IntOf(const PropValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return RoundHalfEven(*d);
  if (const auto* s = std::get_if<TStyleText>(&v)) return StrToIntDef(s->Str(), 0);
  return 0;
}

// A value that is neither number nor text ends as an empty string, through TextOf.
std::string ValueToText(const PropValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return IntToStr(*i);
  if (const auto* d = std::get_if<double>(&v)) return FloatToStr(*d);
  return TextOf(v);
}

std::int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::nearbyint(v));
}

int PixelsPerInch() { return FontMetricsService().PixelsPerInch(); }

namespace {

// Splits a length text into its number and its unit. A first "e" before the
// end of the number starts the unit (2em is 2 and "em", not an exponent).
void SplitLength(std::string_view text, double& value, std::string& unit) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  std::size_t j = i;
  if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
  // Needs at least one digit before or after the point; a lone sign or point is not a number and
  // stays in the unit.
  bool digits = false;
  while (j < n && text[j] >= '0' && text[j] <= '9') ++j, digits = true;
  if (j < n && text[j] == '.') {
    ++j;
    while (j < n && text[j] >= '0' && text[j] <= '9') ++j, digits = true;
  }
  // An exponent is taken only when digits follow the "e": in "2em" the "m" stops it, so the number
  // still ends after the 2.
  if (digits && j < n && (text[j] == 'e' || text[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < n && text[k] >= '0' && text[k] <= '9') {
      while (k < n && text[k] >= '0' && text[k] <= '9') ++k;
      j = k;
    }
  }
  // Without digits the number is empty and the unit starts after the leading blanks. This is how
  // words such as "auto" or "smaller" reach the callers: as a unit, with value 0.
  std::size_t stop = digits ? j : i;  // first character that is not part of the number
  // A text that is a number as a whole (1e2) keeps its exponent.
  const std::size_t e = text.find('e');
  // Once something follows the number, an exponent is given up: "1e2" is 100, but "1e2px" becomes
  // 1 with the unit "e2px".
  if (stop < n && e != std::string_view::npos && e < stop) stop = e;
  std::string_view number = stop >= n ? text : text.substr(0, stop);
  // The unit is kept as written, and the callers compare it exactly, so case and blanks count.
  unit = stop >= n ? std::string() : std::string(text.substr(stop));
  double v = 0;
  const std::string trimmed = Trim(number);
  // An empty or unreadable number is 0, not an error.
  value = (!trimmed.empty() && TryStrToFloat(trimmed, v)) ? v : 0;
}

}  // namespace

// The default is used only for a unit that is not known, which includes words such as "auto"; an
// empty text has value 0 and no unit, and gives 0. A bare number is pixels, or a multiple of base
// when relative is set: "1.5" with base 20 is 30. At 96 pixels per inch "12pt" is 12 * 96 / 72 =
// 16.
std::int32_t LengthToPixels(std::string_view text, bool relative, double base, double emSize, double exSize,
                            std::int32_t defaultValue) {
  double v;
  std::string unit;
  SplitLength(text, v, unit);
  const double ppi = PixelsPerInch();
  double r;
  if (unit == "in")
    r = v * ppi;
  else if (unit == "cm")
    r = v * ppi / 2.54;
  else if (unit == "mm")
    r = v * ppi / 25.4;
  else if (unit == "pt")
    r = v * ppi / 72;
  else if (unit == "px")
    r = v;
  else if (unit == "pc")
    r = v * ppi / 6;
  else if (unit == "em")
    r = v * emSize;
  else if (unit == "ex")
    r = v * exSize;
  else if (unit == "%")
    r = v * base / 100;
  else if (unit.empty())
    r = relative ? v * base : v;
  else
    r = defaultValue;
  // The default also passes through here unchanged, since a double holds every 32-bit integer
  // exactly.
  return RoundHalfEven(r);
}

// Works in points, 72 to the inch, so only pixels and bare numbers need the screen's resolution:
// at 96 per inch "16px" is 16 * 72 / 96 = 12. Percentages, em and ex scale the current size, with
// ex taken as half an em.
double FontSizeToPoints(std::string_view text, double currentPoints) {
  double v;
  std::string unit;
  SplitLength(text, v, unit);
  const double ppi = PixelsPerInch();
  if (unit == "in") return v * 72;
  if (unit == "cm") return v * 72 / 2.54;
  if (unit == "mm") return v * 72 / 25.4;
  if (unit == "pt") return v;
  if (unit == "px") return v * 72 / ppi;
  if (unit == "pc") return v * 12;
  if (unit == "em") return v * currentPoints;
  if (unit == "ex") return v * currentPoints / 2;
  if (unit == "%") return v * currentPoints / 100;
  if (unit.empty()) return v * 72 / ppi;
  // The two steps do not undo each other: 12 points made smaller is 9, and made larger again is
  // 11.25.
  if (unit == "smaller") return 0.75 * currentPoints;
  if (unit == "larger") return 1.25 * currentPoints;
  // The keywords are fixed multiples of DefaultPointSize, which is "small", not "medium": with 10
  // points, "medium" is 12 and "xx-large" is 30.
  if (unit == "xx-small") return DefaultPointSize / 1.5;
  if (unit == "x-small") return DefaultPointSize / 1.2;
  if (unit == "small") return DefaultPointSize;
  if (unit == "medium") return DefaultPointSize * 1.2;
  if (unit == "large") return DefaultPointSize * 1.5;
  if (unit == "x-large") return DefaultPointSize * 2;
  if (unit == "xx-large") return DefaultPointSize * 3;
  return DefaultPointSize;
}

// ---- colours ----------------------------------------------------------------

namespace {

// Name must be in lower case, because ParseColor lowers the text before it compares.
struct TColorKeyword {
  const char* Name;
  std::uint32_t Rgb;  // 0xRRGGBB as written
};

// Searched from the top, one name after another. The 0 beside "transparent" is a placeholder:
// ParseColor returns NoColor for that name.
constexpr TColorKeyword kColorKeywords[] = {
    {"transparent", 0},
    {"black", 0x000000},
    {"maroon", 0x800000},
    {"green", 0x008000},
    {"olive", 0x808000},
    {"navy", 0x000080},
    {"purple", 0x800080},
    {"teal", 0x008080},
    {"gray", 0x808080},
    {"silver", 0xc0c0c0},
    {"red", 0xff0000},
    {"lime", 0x00ff00},
    {"yellow", 0xffff00},
    {"blue", 0x0000ff},
    {"fuchsia", 0xff00ff},
    {"aqua", 0x00ffff},
    {"white", 0xffffff},
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"blanchedalmond", 0xffebcd},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"greenyellow", 0xadff2f},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"oldlace", 0xfdf5e6},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"whitesmoke", 0xf5f5f5},
    {"yellowgreen", 0x9acd32},
};
// Stops the build when a keyword is dropped or added without the count being changed as well.
static_assert(sizeof(kColorKeywords) / sizeof(kColorKeywords[0]) == 141);

// Swaps red and blue, since colour values here keep red in the low byte: orange, 0xffa500, becomes
// 0x00a5ff. HashColorFlag is not set, unlike for colours given as digits or rgb().
std::int32_t FromRgb(std::uint32_t rgb) {
  return static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// The last accepted colour text and its value; HashOk tells whether the text
// would be accepted with "#" required too, so that a text is judged the same
// way whatever was parsed before it.
std::string g_lastColorText = "!@#$%^&*";
// Changes together with the text and the flag, and only when a text is accepted; a refused text
// leaves the cache as it was.
std::int32_t g_lastColorValue = 0;
bool g_lastHashOk = true;

// Reads one part of rgb(), either a number or a percentage of 255, and clamps it: "300" gives 255
// and "-5" gives 0. A part that is empty counts as 0.
int ComponentOf(std::string c) {
  c = Trim(c);
  double v = 0;
  const std::size_t pct = c.find('%');
  if (pct == std::string::npos) {
    v = StrToIntDef(c, 0);
  } else {
    c.erase(pct, 1);
    double d = 0;
    // v * 255 / 100 rather than v * 2.55: 50% gives 127.5 exactly and rounds to 128.
    v = TryStrToFloat(Trim(c), d) ? RoundHalfEven(d * 255.0 / 100.0) : 0;
  }
  return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}

}  // namespace

void ResetColorCache() {
  g_lastColorText = "!@#$%^&*";
  g_lastColorValue = 0;
  g_lastHashOk = true;
}

// Expects the text after "rgb" and fails only when a parenthesis is missing, leaving color
// untouched. Parts that are missing or unreadable do not make it fail.
bool ParseRgb(std::string_view text, std::int32_t& color) {
  const std::size_t open = text.find('('), close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos) return false;
  std::string t =
      close > open ? std::string(text.substr(open + 1, std::min<std::size_t>(close - open - 1, 255))) : std::string();
  t = Trim(t);
  std::string parts[3];
  for (int i = 0; i < 2; ++i) {
    const std::size_t comma = t.find(',');
    // Without a comma the part stays empty and the remaining text is kept for the last one:
    // "(10,20)" gives red 10, green 0 and blue 20.
    if (comma == std::string::npos) {
      parts[i].clear();
      continue;
    }
    parts[i] = Trim(t.substr(0, comma));
    t = Trim(t.substr(comma + 1));
  }
  parts[2] = t;
  const int r = ComponentOf(parts[0]), g = ComponentOf(parts[1]), b = ComponentOf(parts[2]);
  // Red goes into the low byte and blue into the third: 255, 128, 0 gives 0x0080ff, plus the flag.
  color = (b << 16) | (g << 8) | r | HashColorFlag;
  return true;
}

// needHash concerns bare hex digits only: names and rgb() are accepted either way. On false, color
// and the cache are unchanged.
bool ParseColor(std::string_view text, bool needHash, std::int32_t& color) {
  const std::string s1 = LowerCase(Trim(text));
  // A text accepted without its "#" must not be answered from the cache when "#" is now required;
  // it falls through and is refused below.
  if (s1 == g_lastColorText && (!needHash || g_lastHashOk)) {
    color = g_lastColorValue;
    return true;
  }
  if (!s1.empty() && s1[0] != '#' && s1.find("rgb(") == std::string::npos) {
    for (const TColorKeyword& k : kColorKeywords)
      if (s1 == k.Name) {
        color = std::string_view(k.Name) == "transparent" ? NoColor : FromRgb(k.Rgb);
        g_lastColorText = s1;
        g_lastColorValue = color;
        g_lastHashOk = true;
        return true;
      }
  }
  bool ok = false;
  std::int32_t c = 0;
  bool hashOk = true;
  const std::size_t rgb = s1.find("rgb");
  if (rgb != std::string::npos) {
    ok = ParseRgb(std::string_view(s1).substr(rgb + 3, 255), c);
  } else {
    std::string s = s1;
    if (s.find('#') != std::string::npos) {
      // Drops everything up to and including the last "#".
      std::size_t h;
      while ((h = s.find('#')) != std::string::npos) s.erase(0, h + 1);
    } else {
      if (needHash) return false;
      hashOk = false;
    }
    s = Trim(s);
    // Short forms double each digit: "f80" becomes "ff8800".
    if (!s.empty() && s.size() <= 3) {
      std::string doubled;
      for (char ch : s) doubled += std::string(2, ch);
      s = doubled;
    }
    // Eight hex digits are just what 32 bits hold, so n cannot overflow below.
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t n = 0;
    for (char ch : s) {
      int d;
      if (ch >= '0' && ch <= '9')
        d = ch - '0';
      else if (ch >= 'a' && ch <= 'f')
        d = ch - 'a' + 10;
      else
        return false;
      n = n * 16 + static_cast<std::uint32_t>(d);
    }
    // Swaps red and blue as FromRgb does: "ff8800" gives 0x0088ff. Only the low six digits count,
    // so in an eight-digit text the first two are dropped.
    c = static_cast<std::int32_t>(((n & 0xFF) << 16) | (n & 0xFF00) | ((n >> 16) & 0xFF)) | HashColorFlag;
    ok = true;
  }
  if (ok) {
    color = c;
    g_lastColorText = s1;
    g_lastColorValue = c;
    g_lastHashOk = hashOk;
  }
  return ok;
}

// ---- box values -------------------------------------------------------------

namespace {

// NoValue is stored as an integer, so a plain integer test would take it for a length.
bool IsNoValue(const PropValue& v) { return IsIntValue(v) && std::get<std::int32_t>(v) == NoValue; }

}  // namespace

// Fills entries 8 to 29 of pixels except 10 and 12. autoCount tells how many of entries 11, 13 and
// 26 came out as auto, from 0 to 3.
void ConvertBoxValues(const TBoxValues& values, int baseWidth, int baseHeight, int emSize, int exSize,
                      std::uint8_t /*unused*/, int& autoCount, TBoxPixels& pixels) {
  autoCount = 0;
  // Bare numbers are pixels here, as relative is false; base matters only for percentages.
  auto length = [&](const PropValue& v, int base, std::int32_t def) {
    return LengthToPixels(TextOf(v), false, base, emSize, exSize, def);
  };
  for (int i = 8; i <= 29; ++i) {
    const PropValue& v = values[static_cast<std::size_t>(i)];
    std::int32_t& p = pixels[static_cast<std::size_t>(i)];
    switch (i) {
      case 8:
      case 9: p = (IsEmptyValue(v)) ? NoColor : IntOf(v); break;
      // Left as they are: ConvertVerticalMargins works these two out, with a base of its own.
      case 10:
      case 12: break;
      case 11:
      case 13:
        if (IsTextValue(v)) {
          if (TextOf(v) == "auto") {
            p = AutoLength;
            ++autoCount;
          } else {
            p = length(v, baseWidth, 0);
          }
        } else if (IsIntValue(v)) {
          p = IsNoValue(v) ? 0 : std::get<std::int32_t>(v);
        } else {
          p = 0;
        }
        break;
      case 14:
      case 15:
      case 16:
      case 17:
        if (IsTextValue(v))
          p = length(v, baseWidth, 0);
        else if (IsIntValue(v))
          p = IsNoValue(v) ? 0 : std::get<std::int32_t>(v);
        else
          p = 0;
        break;
      case 18:
      case 19:
      case 20:
      case 21: {
        // The entry four further on (22 for 18, 25 for 21) switches the width off when it is the
        // integer 0, whatever width was given.
        const PropValue& flag = values[static_cast<std::size_t>(i + 4)];
        if (IsIntValue(flag) && std::get<std::int32_t>(flag) == 0) {
          p = 0;
        } else if (IsTextValue(v)) {
          const std::string& t = TextOf(v);
          // 4, the width of "medium", is also what a text with an unknown unit and an integer
          // NoValue get.
          p = t == "thin" ? 2 : t == "medium" ? 4 : t == "thick" ? 6 : length(v, baseWidth, 4);
        } else if (IsIntValue(v)) {
          p = IsNoValue(v) ? 4 : std::get<std::int32_t>(v);
        }
        break;
      }
      case 22:
      case 23:
      case 24:
      case 25:
        if (IsIntValue(v))
          p = IsNoValue(v) ? 0 : std::get<std::int32_t>(v);
        else if (IsTextValue(v))
          p = length(v, baseWidth, 0);
        else
          p = 0;
        break;
      case 26:
        if (IsTextValue(v))
          p = length(v, baseWidth, AutoLength);
        else if (IsIntValue(v))
          p = IsNoValue(v) ? AutoLength : std::get<std::int32_t>(v);
        else
          p = AutoLength;
        // Counted by the result, not the text: a missing value or an unknown unit makes this entry
        // auto as well.
        if (p == AutoLength) ++autoCount;
        break;
      // Percentages are taken of the height here, and "auto" or a missing value gives 0 rather
      // than AutoLength.
      case 27:
        if (IsTextValue(v))
          p = length(v, baseHeight, 0);
        else if (IsIntValue(v))
          p = IsNoValue(v) ? 0 : std::get<std::int32_t>(v);
        else
          p = 0;
        break;
      case 28:
      // Converted as entry 26 is, but an auto result here does not add to autoCount.
      case 29:
        if (IsTextValue(v))
          p = length(v, baseWidth, AutoLength);
        else if (IsIntValue(v))
          p = IsNoValue(v) ? AutoLength : std::get<std::int32_t>(v);
        else
          p = AutoLength;
        break;
    }
  }
}

void ConvertVerticalMargins(const TBoxValues& values, int base, int emSize, int exSize, TBoxPixels& pixels,
                            bool& topAuto, bool& bottomAuto) {
  auto one = [&](int i, bool& flag) {
    const PropValue& v = values[static_cast<std::size_t>(i)];
    flag = false;
    std::int32_t p = 0;
    if (IsTextValue(v)) {
      p = LengthToPixels(TextOf(v), false, base, emSize, exSize, 0);
    } else if (IsIntValue(v)) {
      const std::int32_t n = std::get<std::int32_t>(v);
      if (n == NoValue)
        p = 0;
      else if (n == AutoParagraphMargin) {
        // The flag lets the caller tell this automatic 14 from a margin of 14 that was given.
        p = 14;
        flag = true;
      } else {
        p = n;
      }
    }
    pixels[static_cast<std::size_t>(i)] = p;
  };
  // Both flags are written on each call, so the caller need not clear them first.
  one(10, topAuto);
  one(12, bottomAuto);
}

void ConvertCellPadding(const TBoxValues& values, int emSize, int exSize, TBoxPixels& pixels) {
  ConvertCellPadding(values.data(), emSize, exSize, pixels);
}

// Indexed by property number, so values must point at entry 0 of an array reaching at least to 17.
// The base of -100 turns a percentage into its negated number: "10%" gives 10 * -100 / 100 = -10,
// while "10px" gives 10. A missing value gives -1, which keeps it apart from a padding of 0.
void ConvertCellPadding(const PropValue* values, int emSize, int exSize, TBoxPixels& pixels) {
  for (int i = 14; i <= 17; ++i) {
    const PropValue& v = values[static_cast<std::size_t>(i)];
    std::int32_t& p = pixels[static_cast<std::size_t>(i)];
    if (IsTextValue(v))
      p = LengthToPixels(TextOf(v), false, -100, emSize, exSize, 0);
    else if (IsIntValue(v))
      p = IsNoValue(v) ? -1 : std::get<std::int32_t>(v);
    else
      p = -1;
  }
}

// Writes only the six entries listed. Unlike ConvertBoxValues it keeps a missing value as NoValue,
// so the caller can still see that nothing was given.
void ConvertInlineBox(const TBoxValues& values, int baseWidth, int /*baseHeight*/, int emSize, int exSize,
                      TBoxPixels& pixels) {
  for (int i : {10, 11, 12, 13, 26, 27}) {
    const PropValue& v = values[static_cast<std::size_t>(i)];
    std::int32_t& p = pixels[static_cast<std::size_t>(i)];
    // Reached by words such as "auto": entries 26 and 27 become AutoLength, the other four 0.
    const std::int32_t def = i >= 26 ? AutoLength : 0;
    if (IsTextValue(v))
      p = LengthToPixels(TextOf(v), false, baseWidth, emSize, exSize, def);
    else if (IsIntValue(v))
      p = std::get<std::int32_t>(v);
    else
      p = NoValue;
  }
}

}  // namespace qx::html
