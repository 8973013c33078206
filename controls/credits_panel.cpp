#include "controls/credits_panel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>

namespace qx {

TMarquee::TMarquee(QWidget* owner) : TPanel(owner), timer_(new TTimer(this, "MarqueeTimer")) {
  resize(100, 75);
  timer_->SetEnabled(false);
  timer_->SetInterval(kMarqueeStepInterval);
  timer_->OnTimer = [this] { Step(); };
}

TMarquee::~TMarquee() {
  // OnDone still tells the owner that the credits stopped.
  Deactivate();
}

void TMarquee::SetItems(const std::vector<std::string>& items) {
  if (&items != &items_) items_ = items;
}

void TMarquee::SetBevelWidth(int width) {
  bevelWidth_ = width < 0 ? 0 : width;
  update();
}

void TMarquee::Activate() {
  if (active_ || items_.empty()) return;
  active_ = true;
  try {
    BuildImage();
  } catch (...) {
    // A picture that could not be made leaves nothing running.
    active_ = false;
    image_ = QImage();
    throw;
  }
  timer_->SetEnabled(true);
}

void TMarquee::Deactivate() {
  if (!active_) return;
  timer_->SetEnabled(false);
  // Inactive before OnDone: a handler that frees the marquee must not stop it twice.
  active_ = false;
  image_ = QImage();
  QPointer<TMarquee> alive(this);
  if (OnDone) OnDone(this);
  if (alive) update();
}

QRect TMarquee::WindowRect() const {
  // Left, top, right and bottom as the panel's bevel leaves them.
  return QRect(QPoint(bevelWidth_, bevelWidth_),
               QPoint(width() - 2 * bevelWidth_ - 1, height() - 2 * bevelWidth_ - 1));
}

void TMarquee::BuildImage() {
  const QFontMetrics metrics(font());
  lineHeight_ = metrics.height();
  const int lines = static_cast<int>(items_.size());
  const int imageHeight = lines * lineHeight_ + 2 * height();
  position_ = ScrollDown ? imageHeight - height() : 0;
  image_ = QImage(width(), imageHeight, QImage::Format_RGB32);
  imageFor_ = size();
  QPainter p;
  if (image_.isNull() || !p.begin(&image_)) throw EMarqueeError(kMarqueeErrorMessage);
  p.fillRect(image_.rect(), palette().color(QPalette::Window));
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  const QRect window = WindowRect();
  const int align = Justify == tjLeft ? Qt::AlignLeft : Justify == tjRight ? Qt::AlignRight : Qt::AlignHCenter;
  for (int i = 0; i < lines; ++i) {
    const int top = height() + i * lineHeight_;
    const QRect r(QPoint(window.left(), top), QPoint(window.right(), imageHeight - 1));
    const std::string& text = items_[i].empty() ? std::string(" ") : items_[i];
    p.drawText(r, align | Qt::AlignTop | Qt::TextSingleLine, ToQ(text));
  }
}

void TMarquee::Step() {
  if (!active_) return;
  const int lines = static_cast<int>(items_.size());
  if (ScrollDown) {
    if (position_ <= 0) {
      Deactivate();
      return;
    }
    --position_;
  } else {
    if (position_ > height() + lines * lineHeight_ - 1) {
      Deactivate();
      return;
    }
    ++position_;
  }
  update(WindowRect());
}

void TMarquee::resizeEvent(QResizeEvent* e) {
  TPanel::resizeEvent(e);
  if (!active_ || size() == imageFor_) return;
  const QImage before = image_;
  const QSize beforeFor = imageFor_;
  const int position = position_, lineHeight = lineHeight_;
  try {
    BuildImage();
  } catch (const EMarqueeError&) {
    // The picture as it was goes on scrolling.
    image_ = before;
    imageFor_ = beforeFor;
    position_ = position;
    lineHeight_ = lineHeight;
    return;
  }
  // The lines keep their distance from the top of the face: the picture
  // holds one face's height above them, which changed by as much.
  position_ = std::clamp(position + height() - beforeFor.height(), 0, std::max(0, image_.height() - height()));
  update();
}

void TMarquee::paintEvent(QPaintEvent* e) {
  // The panel with its frame; while scrolling, the lines inside the frame.
  TPanel::paintEvent(e);
  if (!active_) return;
  QPainter p(this);
  p.setClipRect(contentsRect());
  const int w = width() - 2 * bevelWidth_, h = height() - 2 * bevelWidth_;
  p.drawImage(QPoint(0, 0), image_, QRect(0, position_, w, h));
}

}  // namespace qx
