#pragma once
// The colour-rule memo (TColorMemo): a plain multi-line edit that, after it
// has painted, draws the coloured stretches of its visible lines over its own
// text: keywords and marked text found by its colour rules, host-supplied
// stretches and hot spots (text between two marker characters, drawn as a
// link and reported when clicked).  The selection and tabs keep the edit's
// own look.

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "controls/colour_merge.h"
#include "controls/colour_rules.h"
#include "platform/ui/canvas.h"
#include "platform/ui/standard_controls.h"

namespace qx {

class TColorMemo : public TMemo {
 public:
  explicit TColorMemo(QWidget* parent);

  TDrawRules& ColorRules() { return rules_; }
  // Copies the given rules.
  void SetColorRules(const TDrawRules& rules);
  int ColorLimMax() const { return rules_.ColorLimMax; }
  void SetColorLimMax(int n) { rules_.ColorLimMax = n < 0 ? 0 : n; }
  bool RedrawAlways = false;
  THotSpot HotSpot;
  // Tab characters typed go into the text (the edit's own setting).
  bool WantTabs() const { return !tabChangesFocus(); }
  void SetWantTabs(bool w) { setTabChangesFocus(!w); }

  // The host's stretches for the rules that ask for them.
  void SetOnDraw(TDrawEvent e) { rules_.OnDraw = std::move(e); }
  // Draws a keyword run instead of the memo: the canvas, the run's text, its
  // rectangle and the memo's font colour.
  std::function<void(TCanvas& canvas, const std::string& key, const TRect& rect, TColor color)> OnDrawKey;
  std::function<void(TColorMemo& sender, const std::string& text)> OnHotSpotClick;
  std::function<void()> OnHScroll;
  std::function<void()> OnVScroll;

  // The runs the last paint drew, with offsets from the first scanned line.
  const std::vector<TKeyDescr>& LastRuns() const { return runs_; }
  // The text the last paint scanned (lines joined by CR LF).
  const std::string& LastScannedText() const { return buffer_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void PaintColors(const QRect& area);
  std::optional<std::string> HotSpotUnder(const QPoint& p) const;

  TDrawRules rules_;
  std::string buffer_;
  std::vector<TKeyDescr> runs_;
  QImage overlay_;
};

}  // namespace qx
