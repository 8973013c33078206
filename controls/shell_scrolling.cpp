/*
 * Moves a scroll area by triggering its scroll bar's own step and page actions, so the bar's step
 * sizes and limits apply; the wheel is turned into such steps.
 */
#include "controls/shell_scrolling.h"

#include <QApplication>
#include <QScrollBar>

namespace qx {

void ScrollLine(QAbstractScrollArea* control, int bar, int code) {
  if (!control) return;
  QScrollBar* b = bar == SB_HORZ ? control->horizontalScrollBar() : control->verticalScrollBar();
  // A null control, a missing bar or an empty range is silently ignored.
  if (!b || b->maximum() - b->minimum() <= 0) return;
  switch (code) {
    case SB_LINEUP: b->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: b->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: b->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: b->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    default: break;
  }
}

bool WheelScroll(QAbstractScrollArea* control, int bar, int lineCode, int pageCode) {
  int lines = QApplication::wheelScrollLines();
  if (lines == -1) {
    ScrollLine(control, bar, pageCode);
  } else if (bar == SB_VERT) {
    // A setting of 3 gives three single steps; 0 gives none.
    for (int i = 0; i < lines; ++i) ScrollLine(control, bar, lineCode);
  } else {
    ScrollLine(control, bar, lineCode);
  }
  // The answer is true even when nothing could scroll.
  return true;
}

}  // namespace qx
