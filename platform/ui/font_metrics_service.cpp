#include "platform/ui/font_metrics_service.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/core/code_pages.h"
#include "platform/ui/font.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {
QString FaceOf(std::string_view face) { return ToQ(MapFontFace(face)); }
}  // namespace

bool QtFontMetricsService::IsInstalled(std::string_view face) {
  // Asked for every element's font, nearly always about the same few
  // names: each name is looked up once.
  const auto known = installed_.find(face);
  if (known != installed_.end()) return known->second;
  const QString wanted = FaceOf(face).toCaseFolded();
  bool found = false;
  if (!wanted.isEmpty()) {
    if (families_.isEmpty()) {
      // The list of faces is read once.
      for (const QString& f : QFontDatabase::families()) families_.insert(f.toCaseFolded());
    }
    found = families_.contains(wanted);
  }
  installed_.emplace(std::string(face), found);
  return found;
}

QFont QtFontMetricsService::ToQFont(const TFontSpec& font, int ppi) {
  // Pages are drawn through the same resolution (ResolveFont), so what is
  // measured here is what is drawn.
  static_assert(unsigned{fsfBold} == unsigned{fsBold} && unsigned{fsfItalic} == unsigned{fsItalic} &&
                unsigned{fsfUnderline} == unsigned{fsUnderline} && unsigned{fsfStrikeOut} == unsigned{fsStrikeOut});
  return ResolveFont(font.Name, FontPixelSize(font.Size, ppi), font.Style);
}

QtFontMetricsService::Realised& QtFontMetricsService::Realise(const TFontSpec& font) {
  if (last_ && lastSpec_.Size == font.Size && lastSpec_.Style == font.Style && lastSpec_.Name == font.Name)
    return *last_;
  auto& slot = realised_[std::make_tuple(font.Name, font.Size, font.Style)];
  if (!slot) {
    const QFont q = ToQFont(font, PixelsPerInch());
    slot = std::make_unique<Realised>(q);
    slot->PixelSize = q.pixelSize();
  }
  last_ = slot.get();
  lastSpec_ = font;
  return *slot;
}

TFontMetricsInfo QtFontMetricsService::Metrics(const TFontSpec& font) {
  Realised& r = Realise(font);
  if (r.HasInfo) return r.Info;
  const QFontMetrics& fm = r.Metrics;
  TFontMetricsInfo m;
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = std::max(0, m.Height - r.PixelSize);
  m.ExternalLeading = std::max(0, fm.leading());
  m.MaxCharWidth = fm.maxWidth();
  m.AveCharWidth = fm.averageCharWidth();
  r.Info = m;
  r.HasInfo = true;
  return m;
}

namespace {

bool MultiByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361 ||
         codePage == 65001;
}

}  // namespace

int QtFontMetricsService::WidestByte(const TFontSpec& font, int codePage) {
  if (MultiByteCodePage(codePage)) return -1;
  Realised& r = Realise(font);
  if (r.AdvancesCodePage != codePage) {
    r.Advances.fill(-1);
    r.AdvancesCodePage = codePage;
    r.WidestByte = -1;
  }
  if (r.WidestByte >= 0) return r.WidestByte;
  // The advances are those TextWidth adds up: a sum of N of them, rounded,
  // is at most N times the widest rounded up.
  qreal widest = 0;
  for (int b = 0; b < 256; ++b) {
    qreal& advance = r.Advances[static_cast<std::size_t>(b)];
    if (advance < 0) {
      const char c = static_cast<char>(b);
      const std::u16string u = BytesToUnicode(std::string_view(&c, 1), codePage);
      advance = r.MetricsF.horizontalAdvance(QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size())));
    }
    widest = std::max(widest, advance);
  }
  r.WidestByte = static_cast<int>(std::ceil(widest));
  return r.WidestByte;
}

int QtFontMetricsService::TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) {
  Realised& r = Realise(font);
  const bool multiByte = MultiByteCodePage(codePage);
  if (multiByte) {
    const std::u16string u = BytesToUnicode(bytes, codePage);
    return r.Metrics.horizontalAdvance(QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size())));
  }
  // One byte is one character: the exact advances add up byte by byte (and
  // are rounded once, as a whole string's are), and each byte is measured
  // once per font.
  if (r.AdvancesCodePage != codePage) {
    r.Advances.fill(-1);
    r.AdvancesCodePage = codePage;
    r.WidestByte = -1;
  }
  qreal width = 0;
  for (const char c : bytes) {
    qreal& advance = r.Advances[static_cast<unsigned char>(c)];
    if (advance < 0) {
      const std::u16string u = BytesToUnicode(std::string_view(&c, 1), codePage);
      advance = r.MetricsF.horizontalAdvance(QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size())));
    }
    width += advance;
  }
  return qRound(width);
}

int QtFontMetricsService::PixelsPerInch() { return kScreenDpi; }

}  // namespace qx
