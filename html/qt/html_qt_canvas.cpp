/*
 * Carries the page engine's drawing and window requests over to Qt. Drawing calls set the pen,
 * brush or font of the shared TCanvas first and then draw; those that change the pen or brush put
 * it back, while the text font stays for the text calls that follow. Pictures, and cursors with
 * them, pass through ToQImage, which turns a bitmap and its mask into alpha. The container half
 * works on one widget, which may be null, and makes the panels and form controls that stand on it.
 */
#include "html/qt/html_qt_canvas.h"

#include <QBitmap>
#include <QFrame>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "html/builtin_pictures.h"
#include "html/html_fonts.h"
#include "html/qt/form_windows.h"
#include "platform/core/code_pages.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {

QImage ToQImage(const TBitmap& picture, const TBitmap* mask) {
  return ToQImage(picture, mask, QRect(0, 0, picture.Width(), picture.Height()));
}

// The result covers only the overlap of the part and the picture, so it can be smaller than asked:
// a part 20 wide starting at x = -5 gives at most 15 columns, the first being picture column 0. No
// overlap gives a null image.
QImage ToQImage(const TBitmap& picture, const TBitmap* mask, const QRect& part) {
  const QRect r = part.intersected(QRect(0, 0, picture.Width(), picture.Height()));
  if (picture.Empty() || r.isEmpty()) return {};
  QImage image(r.width(), r.height(), QImage::Format_ARGB32);
  // A mask smaller than the picture is ignored, since reading it would run past its edge. The
  // transparent colour is not used instead, as that needs a null mask, so the picture comes out
  // opaque.
  const bool useMask = mask && mask->Width() >= picture.Width() && mask->Height() >= picture.Height();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y - r.top()));
    for (int x = r.left(); x <= r.right(); ++x) {
      const TColorRef c = picture.Pixel(x, y);
      const bool clear = useMask ? mask->MaskTransparent(x, y)
                                 : (!mask && picture.Transparent && c == (picture.TransparentColor & 0xFFFFFF));
      row[x - r.left()] = clear ? qRgba(0, 0, 0, 0) : qRgb(RedOfRef(c), GreenOfRef(c), BlueOfRef(c));
    }
  }
  return image;
}

QCursor HtmlCursor(int number) {
  const THtmlCursorImage* c = BuiltInCursor(number);
  if (!c) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(ToQImage(c->Picture, &c->Mask)), c->HotX, c->HotY);
}

// Without a primary screen the engine keeps the depth it had.
void UseScreenColorDepth() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) SetScreenColorDepth(screen->depth());
}

void THtmlQtCanvas::SetTextFont(const TFontSpec& font, TColorRef color) {
  // The size and face exactly as the font-metrics service measured them.
  canvas_.Font.Name = font.Name;
  canvas_.Font.Height = -FontPixelSize(font.Size, kScreenDpi);
  canvas_.Font.Style = font.Style;
  canvas_.Font.Color = static_cast<TColor>(color & 0xFFFFFF);
  // The run's bytes are text in its character set's code page, as the
  // layout measured them (html_fonts.cpp PartialTextWidth).
  const int codePage = CodePageOfCharset(font.Charset);
  // A negative result means the character set gave no usable code page; the ANSI one stands in.
  canvas_.Font.CodePage = codePage < 0 ? kAnsiCodePage : codePage;
}

void THtmlQtCanvas::TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) {
  const TBrush saved = canvas_.Brush;
  canvas_.Brush.Style = bsClear;
  // A run of text may be far longer than what shows (a word of megabytes).
  canvas_.TextPart({clip.Left, clip.Top, clip.Right, clip.Bottom}, x, y, text);
  canvas_.Brush = saved;
}

void THtmlQtCanvas::FillRect(const THtmlRect& r, TColorRef color) {
  const TBrush saved = canvas_.Brush;
  canvas_.Brush = TBrush{static_cast<TColor>(color & 0xFFFFFF), bsSolid};
  canvas_.FillRect({r.Left, r.Top, r.Right, r.Bottom});
  canvas_.Brush = saved;
}

void THtmlQtCanvas::DrawFocusRect(const THtmlRect& r) {
  const TBrush saved = canvas_.Brush;
  canvas_.Brush = TBrush{static_cast<TColor>(0xFFFFFF), bsSolid};
  canvas_.DrawFocusRect({r.Left, r.Top, r.Right, r.Bottom});
  canvas_.Brush = saved;
}

void THtmlQtCanvas::Polyline(const std::vector<THtmlPoint>& points, TColorRef color) {
  // The end pixel below is read with back(), which needs at least one point.
  if (points.empty()) return;
  const TPen saved = canvas_.Pen;
  canvas_.Pen = TPen{static_cast<TColor>(color & 0xFFFFFF), 1, psSolid, pmCopy};
  std::vector<TPoint> ps;
  ps.reserve(points.size());
  for (const THtmlPoint& p : points) ps.push_back({p.X, p.Y});
  // A single point still shows, as the pixel set afterwards.
  canvas_.Polyline(ps);
  // A line leaves out its end point; the engine's lines include it.
  canvas_.SetPixel(points.back().X, points.back().Y, static_cast<TColor>(color & 0xFFFFFF));
  canvas_.Pen = saved;
}

void THtmlQtCanvas::StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) {
  if (picture.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  // A picture drawn at its own size is made ready only where it lands on the
  // surface: one of tens of megapixels paints as fast as the part that shows.
  const TRect surface = canvas_.ClipRect();
  const QRect whole(dest.Left, dest.Top, dest.Width(), dest.Height());
  const QRect shown = whole.intersected(QRect(surface.Left, surface.Top, surface.Width(), surface.Height()));
  // Only at its own size does one picture pixel match one surface pixel, so only then can a part
  // be cut out by shifting. A 1000-wide picture at Left = -300 on a surface 400 wide shows columns
  // 0 to 399, which are picture columns 300 to 699.
  if (dest.Width() == picture.Width() && dest.Height() == picture.Height() && shown != whole) {
    if (shown.isEmpty()) return;
    const QRect part = shown.translated(-dest.Left, -dest.Top);
    // QRect's right() and bottom() name the last pixel inside, while the canvas rectangle ends one
    // past it.
    canvas_.StretchDraw({shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1},
                        ToQImage(picture, mask, part));
    return;
  }
  canvas_.StretchDraw({dest.Left, dest.Top, dest.Right, dest.Bottom}, ToQImage(picture, mask ? mask : nullptr));
}

// update() only queues a repaint, so this may be called many times before one paint event. The
// erase flag has no effect here.
void THtmlQtContainer::InvalidateRect(const THtmlRect& r, bool) {
  if (widget_) widget_->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

namespace {

// A panel of a page: a frame with a single one-pixel border, no bevel, in
// the panel's colour, a child of the document's window. The host finds it
// by its object name and fills it.
class THtmlQtPanel : public ThvPanel {
 public:
  explicit THtmlQtPanel(QWidget* parent) : frame_(new QFrame(parent)) {
    frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame_->setLineWidth(1);
    frame_->setAutoFillBackground(true);
    // An explicit hide also keeps the frame from appearing together with its parent; only Show()
    // brings it up.
    frame_->hide();
    ApplyColor();
  }
  ~THtmlQtPanel() override {
    if (frame_) delete frame_.data();
  }
  void SetBounds(int left, int top, int width, int height) override {
    ThvPanel::SetBounds(left, top, width, height);
    if (frame_) frame_->setGeometry(left, top, width, height);
  }
  void Show() override {
    ThvPanel::Show();
    if (!frame_) return;
    // The colour may have been set after construction, so it is taken again at each showing.
    ApplyColor();
    frame_->show();
  }
  void Hide() override {
    ThvPanel::Hide();
    if (frame_) frame_->hide();
  }
  bool SetName(const std::string& name) override {
    if (!ThvPanel::SetName(name)) return false;
    if (frame_) frame_->setObjectName(QString::fromLatin1(name.c_str()));
    return true;
  }

 private:
  void ApplyColor() {
    if (!frame_) return;
    QPalette palette = frame_->palette();
    // Window fills the background, WindowText draws the plain border line.
    palette.setColor(QPalette::Window, QColor(RedOfRef(Color), GreenOfRef(Color), BlueOfRef(Color)));
    palette.setColor(QPalette::WindowText, Qt::black);
    frame_->setPalette(palette);
  }
  // The parent widget also owns the frame and may delete it first. The pointer then turns null,
  // which is why each use checks it and the destructor does not delete twice.
  QPointer<QFrame> frame_;
};

}  // namespace

std::unique_ptr<ThvPanel> THtmlQtContainer::CreatePanel() {
  if (!widget_) return THtmlContainer::CreatePanel();
  auto panel = std::make_unique<THtmlQtPanel>(widget_);
  // Starts wholly outside the widget (x from -400 to -371), so a panel shown before it gets its
  // real bounds is not seen.
  panel->SetBounds(-400, -400, 30, 20);
  return panel;
}

void THtmlQtContainer::SetCursor(int number) {
  if (!widget_) return;
  // Number 0 drops the widget's own cursor, so its parent's applies again.
  if (number == 0)
    widget_->unsetCursor();
  else
    widget_->setCursor(HtmlCursor(number));
}

std::unique_ptr<TFormWindow> THtmlQtContainer::CreateFormWindow(TFormWindowKind kind, const TFontSpec& font) {
  if (!widget_) return nullptr;
  return std::make_unique<THtmlQtFormWindow>(widget_, kind, font);
}

}  // namespace qx::html
