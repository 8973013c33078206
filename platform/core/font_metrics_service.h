// The font-metrics service: which faces are installed, the metrics of a font
// and the width of a byte run in it. Window-free code (the page engine's
// styles, fonts and layout) measures only through this interface; the window
// layer installs its implementation over the real fonts, and tests (and
// builds without windows) use the fixed one here, whose figures do not
// depend on the machine.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace qx {

// Style bits of a font: bold 1, italic 2, underline 4, strike-out 8.
enum TFontStyleFlags : unsigned { fsfBold = 1, fsfItalic = 2, fsfUnderline = 4, fsfStrikeOut = 8 };

// What the service needs to know of a font.
struct TFontSpec {
  std::string Name;  // face as the page names it ("Times New Roman", "Arial", ...); empty: default face
  int Size = 12;     // points
  unsigned Style = 0;
  int Charset = 0;  // font character set number (0 ANSI, 128 Shift-JIS, ...)
};

// Text metrics of a realised font, in pixels.
struct TFontMetricsInfo {
  int Height = 0;  // cell height: ascent + descent
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;  // cell height minus the em height
  int ExternalLeading = 0;  // space the font asks for between lines
  int MaxCharWidth = 0;
  int AveCharWidth = 0;
};

// The em height in pixels of a font of the given points (not above
// kMaxFontPixels; 12 points when the size is not positive).
constexpr int kMaxFontPixels = 4000;
int FontPixelSize(int points, int ppi);

class TFontMetricsService {
 public:
  virtual ~TFontMetricsService() = default;
  // True when the face (or the face that stands in for it) is installed.
  virtual bool IsInstalled(std::string_view face) = 0;
  virtual TFontMetricsInfo Metrics(const TFontSpec& font) = 0;
  // Width of a byte run whose bytes are text in the code page.
  virtual int TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) = 0;
  // A width no byte of text in the code page exceeds: TextWidth of N bytes
  // is at most N times it. -1 when the service cannot tell.
  virtual int WidestByte(const TFontSpec&, int) { return -1; }
  // Screen pixels per inch.
  virtual int PixelsPerInch() = 0;
};

// Fixed figures: the em height is the point size at the service's resolution
// (rounded), the cell adds a fifth of it as internal leading and the descent is
// a fifth of the cell; every character is half the em wide (rounded up), one
// more when bold. The installed faces are a fixed, changeable list.
class TFixedFontMetrics : public TFontMetricsService {
 public:
  TFixedFontMetrics();
  bool IsInstalled(std::string_view face) override;
  TFontMetricsInfo Metrics(const TFontSpec& font) override;
  int TextWidth(const TFontSpec& font, std::string_view bytes, int codePage) override;
  // Every character is one advance, and no character is less than a byte.
  int WidestByte(const TFontSpec& font, int) override { return CharWidth(font); }
  int PixelsPerInch() override { return Ppi; }

  int EmPixels(const TFontSpec& font) const;
  int CharWidth(const TFontSpec& font) const;

  int Ppi = 96;
  std::set<std::string> Installed;  // lower-case face names
};

// The service in use: the one installed last, else a shared fixed one.
TFontMetricsService& FontMetricsService();
// Installs a service (not owned); nullptr returns to the fixed one.
void SetFontMetricsService(TFontMetricsService* service);

class ScopedFontMetricsService {
 public:
  explicit ScopedFontMetricsService(TFontMetricsService* service);
  ~ScopedFontMetricsService();
  ScopedFontMetricsService(const ScopedFontMetricsService&) = delete;
  ScopedFontMetricsService& operator=(const ScopedFontMetricsService&) = delete;

 private:
  TFontMetricsService* previous_;
};

}  // namespace qx
