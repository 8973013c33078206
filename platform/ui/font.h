#pragma once
// Fonts as the windows name them, and the measuring of text.

#include <QFont>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/color.h"

namespace qx {

enum TFontStyleBits : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// Screen resolution that converts points to pixels.
constexpr int kScreenDpi = 96;

struct TFont {
  std::string Name = "MS Sans Serif";
  // Pixels.  A negative height is the character height, a positive one the
  // cell height; both are drawn with the absolute value as the pixel size.
  int Height = -11;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  // Angle of the text's base line, tenths of a degree counter-clockwise.
  int Orientation = 0;
  // The Windows code page of the 8-bit text drawn and measured in this font
  // (a page's text in another character set: 1251 Cyrillic, 932 Shift-JIS, ...).
  int CodePage = 1252;

  int Size() const;          // points
  void SetSize(int points);  // sets Height to the matching character height
  int PixelSize() const { return Height < 0 ? -Height : (Height == 0 ? 11 : Height); }
  bool operator==(const TFont&) const = default;
};

// The installed face that stands in for a face name of the stored pages and
// settings ("Arial" -> "Liberation Sans", ...); other names pass unchanged.
std::string MapFontFace(std::string_view name);

// Makes the same stand-ins Qt's own for every font it resolves, so that text
// keeping a face's name (rich text) is drawn in the stand-in too. The
// application does it at its start.
void InstallFaceStandIns();

// The one way a face name, a pixel size and style bits (fsBold ...) become
// a Qt font, for measuring and for drawing alike: the same stand-in face,
// the same fallback when the face is not installed, and no kerning, so that
// the width of a run is the sum of the widths of its parts and a run is drawn
// exactly as wide as it was measured.
QFont ResolveFont(std::string_view name, int pixelSize, unsigned style);

QFont ToQFont(const TFont& f);

// Text measuring.  Windows measure through the current provider; layout tests
// install the fixed provider so that figures do not depend on the machine.
class IFontMetrics {
 public:
  virtual ~IFontMetrics() = default;
  virtual int TextWidth(const TFont& f, std::string_view text) = 0;
  virtual int TextHeight(const TFont& f) = 0;  // line height
  virtual int Ascent(const TFont& f) = 0;      // base line below the top
};

// Measures with the real fonts.
class QtFontMetrics : public IFontMetrics {
 public:
  int TextWidth(const TFont& f, std::string_view text) override;
  int TextHeight(const TFont& f) override;
  int Ascent(const TFont& f) override;
};

IFontMetrics& FontMetrics();
// Installs a provider (not owned); nullptr returns to the real fonts.
void SetFontMetrics(IFontMetrics* provider);

// Installs a provider for the lifetime of the object (tests).
class ScopedFontMetrics {
 public:
  explicit ScopedFontMetrics(IFontMetrics* p);
  ~ScopedFontMetrics();
  ScopedFontMetrics(const ScopedFontMetrics&) = delete;
  ScopedFontMetrics& operator=(const ScopedFontMetrics&) = delete;

 private:
  IFontMetrics* previous_;
};

}  // namespace qx
