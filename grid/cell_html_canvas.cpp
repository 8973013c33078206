/*
 * Carries out the drawing calls of the mini-HTML cell renderer on a TCanvas and turns picture
 * source strings into images. PictureSize answers from the prefix alone for system icons and
 * otherwise loads through Picture, which DrawPicture and TilePicture call too. A source that
 * cannot be resolved gives a null image, and the drawing methods then draw nothing. Methods that
 * set the canvas's pen, brush or font put them back before they return, so one call leaves no
 * settings behind for the next. Loaded resources stay in the pictures object, which the canvas
 * only points to.
 */
#include "grid/cell_html_canvas.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <algorithm>
#include <charconv>

#include "platform/core/paths.h"
#include "platform/ui/picture_files.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The whole string must be a number: "12a" leaves characters over and a value too large for int
// sets the error code, so both fail here and are then looked up as paths. "-1" does parse, which
// is why SystemIcon checks the range itself.
bool IconNumber(std::string_view s, int& n) {
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && p == s.data() + s.size();
}

qx::TColor ToCanvasColor(TColor c) { return static_cast<qx::TColor>(c); }

TRect ToRect(const TCellRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

QString FilePath(std::string_view path) { return PathToQ(ResolveFileCase(ToSlashes(path))); }

}  // namespace

QIcon SystemIcon(std::string_view numberOrPath) {
  static const QFileIconProvider::IconType kTypes[] = {
      QFileIconProvider::Computer, QFileIconProvider::Desktop, QFileIconProvider::Trashcan,
      QFileIconProvider::Network,  QFileIconProvider::Drive,   QFileIconProvider::Folder,
      QFileIconProvider::File,
  };
  QFileIconProvider provider;
  if (int n = 0; IconNumber(numberOrPath, n)) {
    if (n < 0 || n >= static_cast<int>(std::size(kTypes))) return {};
    return provider.icon(kTypes[n]);
  }
  const QFileInfo info(FilePath(numberOrPath));
  if (info.exists()) return provider.icon(info);
  return provider.icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
}

bool TGridHTMLPictures::PictureSize(std::string_view source, int& width, int& height) {
  if (StartsWith(source, "SSYS:") || StartsWith(source, "LSYS:")) {
    // The system list's icon size, whatever the icon.
    width = height = source[0] == 'S' ? kSmallIcon : kLargeIcon;
    return true;
  }
  const QImage picture = Picture(source);
  if (picture.isNull()) return false;
  width = picture.width();
  height = picture.height();
  return true;
}

QImage TGridHTMLPictures::Picture(std::string_view source) {
  if (StartsWith(source, "SSYS:") || StartsWith(source, "LSYS:")) {
    const int size = source[0] == 'S' ? kSmallIcon : kLargeIcon;
    const QIcon icon = SystemIcon(source.substr(5));
    if (icon.isNull()) return {};
    return icon.pixmap(size, size).toImage();
  }
  if (StartsWith(source, "RES://")) {
    const std::string_view name = source.substr(6);
    if (name.empty()) return {};
    if (const auto it = resources_.find(name); it != resources_.end()) return it->second;
    QImage image;
    for (const char* ext : {"", ".bmp", ".png"}) {
      image = QImage(QString(kResourcePrefix) + ToQ(name) + ext);
      if (!image.isNull()) break;
    }
    // A name that fails with all three extensions is stored too, as a null image, so later paints
    // find it in the map and do not search the resources again.
    resources_.emplace(std::string(name), image);
    return image;
  }
  if (StartsWith(source, "FILE://")) {
    const std::string_view path = source.substr(7);
    if (path.empty()) return {};
    const std::string file = ResolveFileCase(ToSlashes(path));
    if (!FileExists(file)) return {};
    return CurrentPictureFileHost().ReadPictureFile(file, nullptr);
  }
  return {};
}

void TGridHTMLCanvas::FillRect(const TCellRect& r, TColor color) {
  if (color == clNone) return;
  const TBrush saved = canvas_.Brush;
  canvas_.Brush.Color = ToCanvasColor(color);
  canvas_.Brush.Style = bsSolid;
  canvas_.FillRect(ToRect(r));
  canvas_.Brush = saved;
}

void TGridHTMLCanvas::TextOut(int x, int bottom, std::string_view text, const TFontSpec& font, TColor color,
                              int angle) {
  const TFont savedFont = canvas_.Font;
  const TBrush savedBrush = canvas_.Brush;
  TFont f;
  if (!font.Name.empty()) f.Name = font.Name;
  f.SetSize(font.Size);
  f.Style = font.Style;
  f.Color = ToCanvasColor(color);
  // The font takes its orientation in tenths of a degree, so an angle of 90 becomes 900.
  f.Orientation = angle * 10;
  canvas_.Font = f;
  canvas_.Brush.Style = bsClear;
  // A run may be far longer than the cell shows.
  canvas_.TextPart(canvas_.ClipRect(), x, bottom - canvas_.TextHeight(text), text);
  canvas_.Font = savedFont;
  canvas_.Brush = savedBrush;
}

void TGridHTMLCanvas::HorzLine(int x1, int x2, int y, TColor color) {
  const TPen saved = canvas_.Pen;
  canvas_.Pen = TPen{};
  canvas_.Pen.Color = ToCanvasColor(color);
  canvas_.MoveTo(x1, y);
  canvas_.LineTo(x2, y);
  canvas_.Pen = saved;
}

void TGridHTMLCanvas::DrawListImage(int index, int x, int y) {
  // Images are painted on a transparent picture of the list's size first and then copied to the
  // canvas in one draw. The index comes from the cell's text, so it is checked against the list
  // here.
  if (!images_ || index < 0 || index >= images_->Count() || !canvas_.Image()) return;
  QImage picture(images_->Width, images_->Height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  images_->Draw(picture, 0, 0, index);
  canvas_.Draw(x, y, picture);
}

void TGridHTMLCanvas::DrawPicture(std::string_view source, const TCellRect& r) {
  if (!pictures_) return;
  const QImage picture = pictures_->Picture(source);
  if (picture.isNull()) return;
  if (picture.width() == r.Width() && picture.height() == r.Height()) canvas_.Draw(r.Left, r.Top, picture);
  else canvas_.StretchDraw(ToRect(r), picture);
}

void TGridHTMLCanvas::TilePicture(std::string_view source, const TCellRect& r) {
  if (!pictures_) return;
  const QImage picture = pictures_->Picture(source);
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
  for (int y = r.Top; y < r.Bottom; y += picture.height())
    for (int x = r.Left; x < r.Right; x += picture.width()) {
      // Tiles at the right and bottom edges are cut so that nothing spills out of the rectangle. A
      // picture 16 wide in a rectangle 40 wide is drawn at 0, 16 and 32, the last one only 8 wide.
      const int w = std::min(picture.width(), r.Right - x);
      const int h = std::min(picture.height(), r.Bottom - y);
      canvas_.Draw(x, y, w == picture.width() && h == picture.height() ? picture : picture.copy(0, 0, w, h));
    }
}

void TGridHTMLCanvas::FocusRect(const TCellRect& r) { canvas_.DrawFocusRect(ToRect(r)); }

}  // namespace qx::grid
