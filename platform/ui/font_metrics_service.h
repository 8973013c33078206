// The font-metrics service over the real fonts: the Windows faces that pages
// name are looked up through their metric-compatible stand-ins, and byte runs
// are converted from their code page before they are measured.
#pragma once

#include <QFont>
#include <QSet>
#include <QString>

#include "platform/core/font_metrics_service.h"

namespace qx {

class QtFontMetricsService : public TFontMetricsService {
 public:
  bool IsInstalled(std::string_view face) override;
  TFontMetricsInfo Metrics(const TFontSpec& font) override;
  int TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) override;
  int PixelsPerInch() override;

  // The Qt font that a font of the pages is drawn with.
  static QFont ToQFont(const TFontSpec& font, int ppi);

 private:
  QSet<QString> families_;  // installed faces, case-folded
};

}  // namespace qx
