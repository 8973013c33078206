#include "platform/core/font_metrics_service.h"

#include "platform/core/code_pages.h"
#include "platform/core/text.h"

namespace qx {

namespace {
TFontMetricsService* g_service = nullptr;
}

int FontPixelSize(int points, int ppi) {
  const long long size = points > 0 ? points : 12;
  const long long pixels = (size * ppi + 36) / 72;
  return static_cast<int>(pixels < 1 ? 1 : (pixels > kMaxFontPixels ? kMaxFontPixels : pixels));
}

TFixedFontMetrics::TFixedFontMetrics()
    : Installed{"times new roman", "arial", "courier new", "ms sans serif", "wingdings", "verdana"} {}

bool TFixedFontMetrics::IsInstalled(std::string_view face) {
  // Asked for every element's font: the name is trimmed and lowered
  // in place, without the copies of Trim and LowerCase.
  std::size_t begin = 0, end = face.size();
  while (begin < end && static_cast<unsigned char>(face[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(face[end - 1]) <= ' ') --end;
  face = face.substr(begin, end - begin);
  char lower[64];
  if (face.size() > sizeof lower) return Installed.count(LowerCase(face)) > 0;
  for (std::size_t i = 0; i < face.size(); ++i) lower[i] = LowCase(face[i]);
  // Short names (all the usual faces) stay within the string itself.
  return Installed.count(std::string(lower, face.size())) > 0;
}

int TFixedFontMetrics::EmPixels(const TFontSpec& font) const {
  return FontPixelSize(font.Size, Ppi);
}

int TFixedFontMetrics::CharWidth(const TFontSpec& font) const {
  return (EmPixels(font) + 1) / 2 + ((font.Style & fsfBold) ? 1 : 0);
}

TFontMetricsInfo TFixedFontMetrics::Metrics(const TFontSpec& font) {
  TFontMetricsInfo m;
  const int em = EmPixels(font);
  m.InternalLeading = em / 5;
  m.Height = em + m.InternalLeading;
  m.Descent = m.Height / 5;
  m.Ascent = m.Height - m.Descent;
  m.ExternalLeading = 0;
  m.AveCharWidth = CharWidth(font);
  m.MaxCharWidth = em + ((font.Style & fsfBold) ? 1 : 0);
  return m;
}

int TFixedFontMetrics::TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) {
  // One advance per character: a double-byte pair counts once.
  const long long width = static_cast<long long>(UnicodeLength(bytes, codePage)) * CharWidth(font);
  return static_cast<int>(width > 2000000000 ? 2000000000 : width);
}

namespace {

TFontMetricsService& FixedService() {
  static TFixedFontMetrics fixed;
  return fixed;
}

}  // namespace

TFontMetricsService& FontMetricsService() {
  // Asked for every measure: the fixed service is made ready only when it
  // answers.
  return g_service ? *g_service : FixedService();
}

void SetFontMetricsService(TFontMetricsService* service) { g_service = service; }

ScopedFontMetricsService::ScopedFontMetricsService(TFontMetricsService* service) : previous_(g_service) {
  g_service = service;
}

ScopedFontMetricsService::~ScopedFontMetricsService() { g_service = previous_; }

}  // namespace qx
