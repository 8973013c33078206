#include "platform/ui/font.h"

#include <QFontMetrics>
#include <algorithm>
#include <cctype>

#include "platform/ui/qt_text.h"

namespace qx {

int TFont::Size() const {
  int px = Height < 0 ? -Height : Height;
  return (px * 72 + kScreenDpi / 2) / kScreenDpi;
}

void TFont::SetSize(int points) { Height = -((points * kScreenDpi + 36) / 72); }

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

IFontMetrics* g_provider = nullptr;

// Each face the program, its pages and its settings name, with an installed
// face of its kind (scripts/install-deps.sh installs them). "Symbol" gets a
// face with the Greek letters and the mathematical signs that the symbol
// characters are written as (their Unicode equivalents); the casual and the
// handwriting faces get a casual upright face.
struct TFaceStandIn {
  const char* from;
  const char* to;
};
constexpr TFaceStandIn kFaces[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Symbol", "DejaVu Serif"},
    {"Georgia", "DejaVu Serif"},
    {"Verdana", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Small Fonts", "DejaVu Sans"},
    {"Comic Sans MS", "Comic Neue"},
    {"Lucida Handwriting", "Comic Neue"},
};

}  // namespace

std::string MapFontFace(std::string_view name) {
  std::string_view n = Trimmed(name);
  for (const auto& f : kFaces)
    if (SameName(n, f.from)) return f.to;
  return std::string(n);
}

void InstallFaceStandIns() {
  // Text that names its faces itself (rich text read from a file, a symbol
  // inserted in the "Symbol" face) keeps the names it was given; Qt draws it
  // in the stand-ins.
  for (const auto& f : kFaces) QFont::insertSubstitution(QString::fromLatin1(f.from), QString::fromLatin1(f.to));
}

QFont ResolveFont(std::string_view name, int pixelSize, unsigned style) {
  QFont q;
  const std::string face = MapFontFace(name);
  if (!face.empty()) q.setFamily(ToQ(face));
  q.setPixelSize(std::max(1, pixelSize));
  q.setBold((style & fsBold) != 0);
  q.setItalic((style & fsItalic) != 0);
  q.setUnderline((style & fsUnderline) != 0);
  q.setStrikeOut((style & fsStrikeOut) != 0);
  q.setKerning(false);
  q.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
  return q;
}

QFont ToQFont(const TFont& f) { return ResolveFont(f.Name, f.PixelSize(), f.Style); }

int QtFontMetrics::TextWidth(const TFont& f, std::string_view text) {
  return QFontMetrics(ToQFont(f)).horizontalAdvance(ToQ(text, f.CodePage));
}

int QtFontMetrics::TextHeight(const TFont& f) { return QFontMetrics(ToQFont(f)).height(); }

int QtFontMetrics::Ascent(const TFont& f) { return QFontMetrics(ToQFont(f)).ascent(); }

IFontMetrics& FontMetrics() {
  static QtFontMetrics real;
  return g_provider ? *g_provider : real;
}

void SetFontMetrics(IFontMetrics* provider) { g_provider = provider; }

ScopedFontMetrics::ScopedFontMetrics(IFontMetrics* p) : previous_(g_provider) { g_provider = p; }
ScopedFontMetrics::~ScopedFontMetrics() { g_provider = previous_; }

}  // namespace qx
