// The font-metrics service over the real fonts: the Windows faces that pages
// name are looked up through their metric-compatible stand-ins, and byte runs
// are converted from their code page before they are measured.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/core/font_metrics_service.h"

namespace qx {

class QtFontMetricsService : public TFontMetricsService {
 public:
  bool IsInstalled(std::string_view face) override;
  TFontMetricsInfo Metrics(const TFontSpec& font) override;
  int TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) override;
  // For single-byte code pages: the widest of the 256 advances, rounded up.
  int WidestByte(const TFontSpec& font, int codePage) override;
  int PixelsPerInch() override;

  // The Qt font that a font of the pages is drawn with.
  static QFont ToQFont(const TFontSpec& font, int ppi);

 private:
  // A realised font with what was measured of it: its metrics and, for
  // single-byte code pages, the advance of each byte (-1 until measured).
  struct Realised {
    explicit Realised(const QFont& font) : Metrics(font), MetricsF(font) { Advances.fill(-1); }
    QFontMetrics Metrics;
    QFontMetricsF MetricsF;
    std::array<qreal, 256> Advances;
    int AdvancesCodePage = -1;
    int WidestByte = -1;  // for the code page of Advances, once every advance is measured
    bool HasInfo = false;
    TFontMetricsInfo Info;
    int PixelSize = 0;
  };
  Realised& Realise(const TFontSpec& font);

  QSet<QString> families_;  // installed faces, case-folded
  // The answers of IsInstalled by the name asked about.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, bool, NameHash, std::equal_to<>> installed_;
  std::map<std::tuple<std::string, int, unsigned>, std::unique_ptr<Realised>> realised_;
  // The font asked for last (runs of text ask for the same font many times).
  Realised* last_ = nullptr;
  TFontSpec lastSpec_;
};

}  // namespace qx
