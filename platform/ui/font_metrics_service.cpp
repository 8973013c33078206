#include "platform/ui/font_metrics_service.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "platform/core/code_pages.h"
#include "platform/ui/font.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {
QString FaceOf(std::string_view face) { return ToQ(MapFontFace(face)); }
}  // namespace

bool QtFontMetricsService::IsInstalled(std::string_view face) {
  const QString wanted = FaceOf(face).toCaseFolded();
  if (wanted.isEmpty()) return false;
  if (families_.isEmpty()) {
    // Asked for every element's font: the list of faces is read once.
    for (const QString& f : QFontDatabase::families()) families_.insert(f.toCaseFolded());
  }
  return families_.contains(wanted);
}

QFont QtFontMetricsService::ToQFont(const TFontSpec& font, int ppi) {
  QFont q;
  if (!font.Name.empty()) q.setFamily(FaceOf(font.Name));
  q.setPixelSize(FontPixelSize(font.Size, ppi));
  q.setBold((font.Style & fsfBold) != 0);
  q.setItalic((font.Style & fsfItalic) != 0);
  q.setUnderline((font.Style & fsfUnderline) != 0);
  q.setStrikeOut((font.Style & fsfStrikeOut) != 0);
  // Widths must add up: the width of a run is the sum of its parts.
  q.setKerning(false);
  q.setStyleStrategy(QFont::PreferMatch);
  return q;
}

TFontMetricsInfo QtFontMetricsService::Metrics(const TFontSpec& font) {
  const QFont q = ToQFont(font, PixelsPerInch());
  const QFontMetrics fm(q);
  TFontMetricsInfo m;
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = std::max(0, m.Height - q.pixelSize());
  m.ExternalLeading = std::max(0, fm.leading());
  m.MaxCharWidth = fm.maxWidth();
  m.AveCharWidth = fm.averageCharWidth();
  return m;
}

int QtFontMetricsService::TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) {
  const std::u16string u = BytesToUnicode(bytes, codePage);
  const QString s = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
  return QFontMetrics(ToQFont(font, PixelsPerInch())).horizontalAdvance(s);
}

int QtFontMetricsService::PixelsPerInch() { return kScreenDpi; }

}  // namespace qx
