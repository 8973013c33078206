/*
 * Converts colours between RGB and hue, saturation and luminance, and builds shading, text
 * contrast and gradients on top; caption line breaks and a bounded maximum are separate helpers.
 * ShadeColor resolves a colour, shifts its luminance through the 0..240 conversions and back, and
 * remembers the result in a file-wide cache. That cache serves one delta at a time, so alternating
 * deltas keep emptying it.
 */
#include "skin/skin_colors.h"

#include <algorithm>
#include <cmath>

namespace qx::skin {

// Works from the floor, so negatives follow the same rule: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
// -2.
int RoundHalfEven(double v) {
  double f = std::floor(v);
  double diff = v - f;
  if (diff > 0.5) return static_cast<int>(f) + 1;
  if (diff < 0.5) return static_cast<int>(f);
  int i = static_cast<int>(f);
  return (i % 2 == 0) ? i : i + 1;
}

void ColorToHSL(TColor c, double& h, double& s, double& l) {
  c = ColorToRGB(c);
  double r = RedOf(c) / 255.0, g = GreenOf(c) / 255.0, b = BlueOf(c) / 255.0;
  double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  l = (mx + mn) / 2;
  // Greys must leave here, since the zero spread would be a divisor below.
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  double d = mx - mn;
  s = l >= 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    h = (g - b) / d;
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  h /= 6;
  // Reds leaning to blue come out negative: 255,0,255 gives -1, then -1/6, wrapped to 5/6.
  if (h < 0) h += 1;
}

namespace {
// Evaluates one channel on a hue circle of length 1; the caller's shift of a third either way may
// leave 0..1, hence the wrap first.
int HueToChannel(double m1, double m2, double x) {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  double v;
  if (6 * x < 1)
    v = m1 + (m2 - m1) * 6 * x;
  else if (2 * x < 1)
    v = m2;
  else if (3 * x < 2)
    v = m1 + (m2 - m1) * (2.0 / 3.0 - x) * 6;
  else
    v = m1;
  return ClampInt(RoundHalfEven(v * 255), 0, 255);
}
}  // namespace

TColor HSLToColor(double h, double s, double l) {
  if (s == 0) {
    int v = ClampInt(RoundHalfEven(l * 255), 0, 255);
    return RGBColor(v, v, v);
  }
  // m2 and m1 are the highest and lowest channel levels. Pure red (0, 1, 0.5) gives 1 and 0.
  double m2 = l > 0.5 ? l + s - l * s : l * (1 + s);
  double m1 = 2 * l - m2;
  return RGBColor(HueToChannel(m1, m2, h + 1.0 / 3), HueToChannel(m1, m2, h), HueToChannel(m1, m2, h - 1.0 / 3));
}

void ColorToHSL240(TColor c, int& h, int& s, int& l) {
  double hh, ss, ll;
  ColorToHSL(c, hh, ss, ll);
  h = RoundHalfEven(hh * 239);
  s = RoundHalfEven(ss * 240);
  l = RoundHalfEven(ll * 240);
}

TColor HSL240ToColor(int h, int s, int l) { return HSLToColor(h / 239.0, s / 240.0, l / 240.0); }

int GetLuminance(TColor c) {
  int h, s, l;
  ColorToHSL240(c, h, s, l);
  return l;
}

void SetLuminance(TColor& c, int l) {
  int h, s, old;
  ColorToHSL240(c, h, s, old);
  c = HSL240ToColor(h, s, ClampInt(l, 0, 240));
}

namespace {
struct ShadeEntry {
  TColor colour = -1;
  TColor result = -1;
};
// All filled entries belong to this delta; colour -1 marks a free one, and entries fill from the
// front.
struct ShadeCache {
  ShadeEntry entries[32];
  int delta = 0;
} g_shade;
std::int64_t g_shadeComputations = 0;
}  // namespace

void ResetShadeCache() { g_shade = ShadeCache{}; }
std::int64_t ShadeComputations() { return g_shadeComputations; }

TColor ShadeColor(TColor c, int delta) {
  // A call with delta 0 also empties the cache, because this runs before the early return.
  if (delta != g_shade.delta || g_shade.delta == 0)
    for (auto& e : g_shade.entries) e = ShadeEntry{};
  g_shade.delta = delta;
  if (c == -1 || delta == 0) return c;
  // The cache holds plain colours, so that a changed system colour table
  // never answers with a stale result.
  const TColor rgb = ColorToRGB(c);
  int slot = 31;
  for (int i = 0; i < 31; ++i) {
    if (g_shade.entries[i].colour == -1) {
      slot = i;
      break;
    }
    if (g_shade.entries[i].colour == rgb) return g_shade.entries[i].result;
  }
  ++g_shadeComputations;
  int l = GetLuminance(rgb), l2;
  // Small deltas divide before multiplying, so the integer remainder is lost: luminance 100 with
  // delta 8 gives 100 + 8 * 17 = 236, not 240. SetLuminance clamps whatever overshoots.
  if (delta > 8 || delta < -8)
    l2 = l + delta;
  else if (delta > 0)
    l2 = l + delta * ((240 - l) / 8);
  else
    l2 = l - (-delta) * (l / 8);
  TColor result = rgb;
  SetLuminance(result, l2);
  g_shade.entries[slot] = ShadeEntry{rgb, result};
  return result;
}

int CaptionToLines(std::string& text) {
  int lines = 1;
  // Both breaks are two characters long, so the text is replaced in place and the search resumes
  // after the pair; "|||" becomes a break and one "|".
  for (std::size_t p = text.find("||"); p != std::string::npos; p = text.find("||", p + 2)) {
    text[p] = '\r';
    text[p + 1] = '\n';
    ++lines;
  }
  return lines;
}

void LinesToCaption(std::string& text) {
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) {
    // Only the final break is dropped: "a\r\nb\r\n" becomes "a||b".
    if (p + 2 >= text.size()) {
      text.resize(p);
      break;
    }
    text[p] = '|';
    text[p + 1] = '|';
  }
}

namespace {
// The relative luminance of a colour on the sRGB scale, 0 (black) to 1.
double RelativeLuminance(TColor c) {
  const TColor rgb = ColorToRGB(c);
  auto channel = [](int v) {
    const double s = v / 255.0;
    // Undoes the sRGB gamma, as the weights below apply to linear light.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(RedOf(rgb)) + 0.7152 * channel(GreenOf(rgb)) + 0.0722 * channel(BlueOf(rgb));
}
}  // namespace

double ContrastRatio(TColor a, TColor b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableTextColor(TColor colour, TColor background) {
  constexpr double kReadable = 4.5;
  const double own = ContrastRatio(colour, background);
  if (own >= kReadable) return colour;
  // The two ratios multiply to 21, so the better one is at least about 4.58 and passes the
  // threshold.
  const double white = ContrastRatio(clWhite, background), black = ContrastRatio(clBlack, background);
  if (own >= white && own >= black) return colour;
  return white >= black ? clWhite : clBlack;
}

std::vector<TColor> GradientTable(TColor start, TColor end, int steps) {
  std::vector<TColor> table;
  if (steps <= 0) return table;
  const TColor s = ColorToRGB(start), e = ColorToRGB(end);
  const int sc[3] = {RedOf(s), GreenOf(s), BlueOf(s)};
  const int ec[3] = {RedOf(e), GreenOf(e), BlueOf(e)};
  table.reserve(static_cast<std::size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    int ch[3];
    for (int k = 0; k < 3; ++k)
      ch[k] = sc[k] - static_cast<int>(std::trunc(static_cast<double>(sc[k] - ec[k]) / steps * i));
    table.push_back(RGBColor(ch[0], ch[1], ch[2]));
  }
  return table;
}

// The index bound is inclusive and cut to the vector's size. The flag lets negative maxima win;
// with nothing to look at the answer is 0.
int MaxOf(const std::vector<int>& values, int highest) {
  int best = 0;
  bool any = false;
  for (int i = 0; i <= highest && i < static_cast<int>(values.size()); ++i)
    if (!any || values[static_cast<std::size_t>(i)] > best) {
      best = values[static_cast<std::size_t>(i)];
      any = true;
    }
  return best;
}

}  // namespace qx::skin
