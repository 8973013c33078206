#pragma once
// Scrolling a shell view by lines and by the wheel (the autoscroll of drops
// and the wheel of the tree and the list).

#include <QAbstractScrollArea>

namespace qx {

enum : int { SB_HORZ = 0, SB_VERT = 1 };
enum : int { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3 };
// Left and right are the same codes as up and down.
inline constexpr int SB_LINELEFT = SB_LINEUP;
inline constexpr int SB_LINERIGHT = SB_LINEDOWN;

// One step of the bar (SB_HORZ or SB_VERT) with the code, only when the bar
// has room to scroll.
void ScrollLine(QAbstractScrollArea* control, int bar, int code);
// The wheel: the user's lines-per-notch steps on the vertical bar (a page
// when that setting asks for pages), one step on the horizontal bar.
bool WheelScroll(QAbstractScrollArea* control, int bar, int lineCode, int pageCode);

}  // namespace qx
