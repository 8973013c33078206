#pragma once
// Window states that only the X11 window system knows, asked of its window
// manager the way the desktop's conventions say: whether a window is left
// out of the task bar.  On any other window system these do nothing.

#include <QWidget>

namespace qx {

// Leaves the top-level window out of the task bar, or takes it in again.  A
// hidden window carries the state when it is shown; a shown one asks its
// window manager.
void SetSkipTaskbar(QWidget* window, bool skip);

}  // namespace qx
