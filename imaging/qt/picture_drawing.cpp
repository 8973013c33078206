/*
 * Converts between library pictures and QImage, and builds the painting, clipboard, file and
 * animation services on those two conversions. ToQImage feeds drawing, copying, file loading and
 * the paint session, while AssignQImage takes a pasted image back into a picture. Both copy
 * pixels, so a QImage made here does not follow later changes of its picture. A paint session and
 * an animation timer hold a reference to their picture, which must outlive them. The last two
 * functions set program-wide state: the screen resolution and the PNG warning handler.
 */
#include "imaging/qt/picture_drawing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "imaging/picture_file.h"
#include "imaging/png_graphic.h"
#include "platform/ui/message_boxes.h"

namespace qx::imaging {

QImage ToQImage(const TDibGraphic& graphic) {
  if (graphic.GetEmpty()) return {};
  const int w = graphic.GetWidth(), h = graphic.GetHeight();
  const TImageFormat format = graphic.ImageFormat();
  QImage image;
  if (format == ifTrueColor) {
    image = QImage(w, h, QImage::Format_BGR888);
    if (image.isNull()) return {};  // no memory for it
    // Copies only the pixel bytes of each row, as the padding at the row ends may differ between
    // the two sides.
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), graphic.ScanLine(y), static_cast<size_t>(w) * 3);
  } else {
    QList<QRgb> table;
    const TLogPalette& p = graphic.LogPalette();
    // The table gets its full size of 2, 16 or 256 entries, however many the palette declares, so
    // every index a pixel can hold has a colour.
    const int colours = 1 << BitsPerPixelOf(format);
    for (int i = 0; i < colours; ++i) {
      const TPaletteEntry& e = p.palPalEntry[static_cast<size_t>(i)];
      table.append(qRgb(e.peRed, e.peGreen, e.peBlue));
    }
    if (format == ifBlackWhite) {
      image = QImage(w, h, QImage::Format_Mono);
      if (image.isNull()) return {};
      // Eight pixels share a byte and a part byte counts whole: a width of 10 copies 2 bytes.
      for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), graphic.ScanLine(y), static_cast<size_t>((w + 7) / 8));
    } else {
      image = QImage(w, h, QImage::Format_Indexed8);
      if (image.isNull()) return {};
      for (int y = 0; y < h; ++y) {
        uchar* dst = image.scanLine(y);
        // Indexed8 needs one byte per pixel, so 4-bit pixels are spread out one at a time; 8-bit
        // pictures take the same path.
        for (int x = 0; x < w; ++x) dst[x] = static_cast<uchar>(graphic.GetPixelIndex(x, y));
      }
    }
    image.setColorTable(table);
  }
  image.setDotsPerMeterX(graphic.InfoHeader().biXPelsPerMeter);
  image.setDotsPerMeterY(graphic.InfoHeader().biYPelsPerMeter);
  return image;
}

void AssignQImage(TDibGraphic& graphic, const QImage& source) {
  if (source.isNull()) {
    graphic.Assign(nullptr);
    return;
  }
  const int w = source.width(), h = source.height();
  // Dots per metre to dots per inch: 3780 / 39.37 = 96.01 gives 96. Zero, negative or results
  // above 65535 become 0.
  auto dpi = [](int perMetre) {
    if (perMetre <= 0) return 0;
    const long v = std::lround(perMetre / 39.37007874015748);
    return v > 65535 || v < 0 ? 0 : static_cast<int>(v);
  };
  const int xDpi = dpi(source.dotsPerMeterX()), yDpi = dpi(source.dotsPerMeterY());
  // These two formats can be copied row by row with their colour table. Other formats, including
  // Format_MonoLSB with its reversed bit order, go through the true-colour conversion below.
  if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_Indexed8) {
    const bool mono = source.format() == QImage::Format_Mono;
    TLogPalette p{};
    const QList<QRgb> table = source.colorTable();
    // A table longer than the format allows is cut to 2 or 256 entries; a shorter one leaves the
    // remaining entries black.
    p.palNumEntries = static_cast<std::uint16_t>(std::min<qsizetype>(table.size(), mono ? 2 : 256));
    for (int i = 0; i < p.palNumEntries; ++i)
      p.palPalEntry[static_cast<size_t>(i)] = {static_cast<std::uint8_t>(qRed(table[i])),
                                               static_cast<std::uint8_t>(qGreen(table[i])),
                                               static_cast<std::uint8_t>(qBlue(table[i])), 0};
    graphic.NewImage(w, h, mono ? ifBlackWhite : ifColor256, &p, xDpi, yDpi);
    for (int y = 0; y < h; ++y) {
      if (mono) {
        std::memcpy(graphic.ScanLine(y), source.constScanLine(y), static_cast<size_t>((w + 7) / 8));
      } else {
        const uchar* src = source.constScanLine(y);
        std::memcpy(graphic.ScanLine(y), src, static_cast<size_t>(w));
      }
    }
    return;
  }
  const QImage bgr = source.convertToFormat(QImage::Format_BGR888);
  graphic.NewImage(w, h, ifTrueColor, nullptr, xDpi, yDpi);
  for (int y = 0; y < h; ++y) std::memcpy(graphic.ScanLine(y), bgr.constScanLine(y), static_cast<size_t>(w) * 3);
}

// The callback at the end runs for an empty picture as well. Save and restore keep the smoothing
// hint from affecting the caller's later drawing.
void DrawPicture(QPainter& painter, TDibGraphic& graphic, const QRect& rect) {
  if (!graphic.GetEmpty()) {
    const QImage image = ToQImage(graphic);
    if (rect.width() == image.width() && rect.height() == image.height()) {
      painter.drawImage(rect.topLeft(), image);
    } else {
      // Halftone for the palette formats, colour on colour for true colour.
      painter.save();
      painter.setRenderHint(QPainter::SmoothPixmapTransform, graphic.ImageFormat() != ifTrueColor);
      painter.drawImage(rect, image);
      painter.restore();
    }
  }
  if (graphic.OnAfterDraw) graphic.OnAfterDraw(graphic);
}

// canvas_ is built on the address of mirror_, so mirror_ must stay declared before it in the
// class. The RGB32 format matters to End, which reads the rows as QRgb values.
TPaintSession::TPaintSession(TDibGraphic& graphic)
    : graphic_(graphic), mirror_(ToQImage(graphic).convertToFormat(QImage::Format_RGB32)), canvas_(&mirror_) {}

// An exception leaving a destructor would end the program, so it is dropped here; call End
// directly to see the error.
TPaintSession::~TPaintSession() {
  try {
    End();
  } catch (...) {
    // The picture keeps what it had.
  }
}

// Sets ended_ before any work, so the destructor does not repeat the write-back after an explicit
// call, even one that threw. Every pixel is written, drawn on or not, and the loops use the
// picture's present size, so it must not be resized during the session.
void TPaintSession::End() {
  if (ended_) return;
  ended_ = true;
  if (graphic_.GetEmpty()) return;
  const int w = graphic_.GetWidth(), h = graphic_.GetHeight();
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(mirror_.constScanLine(y));
    for (int x = 0; x < w; ++x) graphic_.SetPixel(x, y, MakeColor(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
  }
}

// With no image on the clipboard the picture is left untouched.
bool PasteFromClipboard(TDibGraphic& graphic) {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return false;
  AssignQImage(graphic, image);
  return true;
}

void CopyToClipboard(const TDibGraphic& graphic) { QGuiApplication::clipboard()->setImage(ToQImage(graphic)); }

QImage LoadPictureFileImage(const std::string& fileName) {
  const std::unique_ptr<TDibGraphic> picture = LoadPictureFile(fileName);
  QImage image = ToQImage(*picture);
  // The same refusal as a pixel store too large to make.
  if (image.isNull()) throw EImageError("CreateDibSection failed");
  return image;
}

// The namespace qualifier is needed: the bare name would find this method itself and recurse
// without end.
bool TLibraryPictureFiles::IsPictureFile(const std::string& path) { return imaging::IsPictureFile(path); }

// Turns the library's exceptions into a null image plus a message. On success error is not
// written, so callers should judge by the image.
QImage TLibraryPictureFiles::ReadPictureFile(const std::string& path, std::string* error) {
  try {
    return LoadPictureFileImage(path);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return {};
  }
}

// The handler captures this, which is why the class cannot be copied. Sync runs after each tick
// because the next frame may need another interval or the animation may have ended.
TAnimationTimer::TAnimationTimer(TDibGraphic& graphic) : graphic_(graphic), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    try {
      graphic_.AnimationTick();
    } catch (...) {
      // A frame that cannot be shown leaves the picture as it was.
    }
    Sync();
  });
  Sync();
}

// Defined here, where QTimer is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
TAnimationTimer::~TAnimationTimer() = default;

// An already running timer is not started again, it only takes the new interval.
void TAnimationTimer::Sync() {
  if (graphic_.AnimationTimerEnabled()) {
    timer_->setInterval(graphic_.AnimationInterval());
    if (!timer_->isActive()) timer_->start();
  } else {
    timer_->stop();
  }
}

bool TAnimationTimer::Active() const { return timer_->isActive(); }

void UseApplicationScreen() {
  // Without a GUI application, as in a console program, there is no screen to ask, and ScreenFacts
  // keeps its values.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    ScreenFacts().DpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    ScreenFacts().DpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
  }
}

void UsePngWarningBox() {
  // Replaces any handler set before. It is called from inside libpng's work, where WarningCallback
  // catches whatever the message box throws.
  PngWarningHandler = [](const std::string& message) {
    TMessageRequest request;
    request.Caption = "PNG Error";
    request.Text = message;
    request.Type = mtWarning;
    request.Buttons = mbOK;
    Interaction().MessageBox(request);
  };
}

}  // namespace qx::imaging
