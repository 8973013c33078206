#pragma once
// A tip window: a small borderless window with a line or two of text in
// the hint colour, placed at a screen rectangle; the application's hint
// timing; and where the pointer is.

#include <QWidget>
#include <string>

#include "platform/ui/canvas.h"

namespace qx {

// How long the pointer rests before a tip shows, how long the tip stays,
// and its colour.
struct THintSettings {
  int HintPause = 500;
  int HintHidePause = 2500;
  TColor HintColor = clInfoBk;
};
THintSettings& HintSettings();

class THintWindow : public QWidget {
 public:
  THintWindow();
  TColor Color = clInfoBk;
  // The size the text needs, at most MaxWidth wide (with word breaks), at
  // the origin.
  TRect CalcHintRect(int maxWidth, const std::string& text) const;
  // Shows the text in the screen rectangle.
  void ActivateHint(const TRect& rect, const std::string& text);
  void ReleaseHint() { hide(); }
  const std::string& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::string text_;
  TFont font_;
};

// The pointer's screen position: where the last mouse event of the program
// put it, or the window system's answer before there was one.
TPoint CursorPos();

}  // namespace qx
