#pragma once
// The scrolling credits panel, TMarquee: a panel that scrolls its lines of
// text through its face like closing credits (upwards, or downwards when
// ScrollDown is set) and fires OnDone when the last line has passed. The
// closing screen and the about box make one, fill its lines and start it.
//
// It steps one pixel on a window timer (TTimer named "MarqueeTimer", every
// kMarqueeStepInterval milliseconds), so tests drive it with the timers'
// manual clock.

#include <QImage>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"

namespace qx {

class EMarqueeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TJustification { tjCenter, tjLeft, tjRight };

class TMarquee : public TPanel {
 public:
  explicit TMarquee(QWidget* owner);
  ~TMarquee() override;

  bool Active() const { return active_; }
  bool ScrollDown = false;
  TJustification Justify = tjCenter;
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(const std::vector<std::string>& items);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);
  // Fired with the marquee when scrolling stops.
  std::function<void(TMarquee*)> OnDone;

  // Starts scrolling; nothing when already active or without lines. A
  // picture that cannot be drawn raises EMarqueeError and leaves the
  // marquee inactive.
  void Activate();
  // Stops scrolling and fires OnDone; nothing when not active.
  virtual void Deactivate();

  // The scroll position (a row of the picture), the line height and the
  // picture's height while active.
  int Position() const { return position_; }
  int LineHeight() const { return lineHeight_; }
  int ImageHeight() const { return image_.height(); }
  TTimer* Timer() const { return timer_; }

 protected:
  // Draws the lines on the off-screen picture and sets the start position.
  virtual void BuildImage();
  void paintEvent(QPaintEvent* e) override;
  // Sized while it scrolls (its window follows the screen's size), the
  // panel draws its lines again for the new size: each line stays as far
  // from the top of the face as it stood, and the lines take as many steps
  // to pass as they had left.
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Step();
  QRect WindowRect() const;

  bool active_ = false;
  std::vector<std::string> items_;
  int bevelWidth_ = 3;
  int lineHeight_ = 0;
  int position_ = 0;
  QImage image_;
  QSize imageFor_;  // the panel's size the picture was drawn for
  TTimer* timer_;
};

inline constexpr const char* kMarqueeErrorMessage = "Text Format Error";

// The step asked for is 5 ms, but the window timers of the system the
// credits were written for never fire more often than every 15.6 ms, and
// the text was paced for that: at 5 ms a line crosses the about box in
// well under a second, too fast to be read. One pixel per 16 ms keeps that
// pace.
inline constexpr int kMarqueeStepInterval = 16;

}  // namespace qx
