#pragma once
// Window states that only the X11 window system knows, asked of its window
// manager the way the desktop's conventions say: whether a window is left
// out of the task bar, the window a shown window is transient for, the
// stacking order, the window under a point of the screen.  On any other
// window system these do nothing, or answer what the toolkit knows.

#include <QWidget>
#include <functional>
#include <vector>

namespace qx {

// Leaves the top-level window out of the task bar, or takes it in again.  A
// hidden window carries the state when it is shown; a shown one asks its
// window manager.
void SetSkipTaskbar(QWidget* window, bool skip);

// What a window's frame lets the user do with it, beyond moving it.
struct TFrameOffers {
  bool Resize = true;
  bool Minimise = true;
  bool Maximise = true;
  bool Close = true;
};

// Tells the window manager, before a top-level window shows, the boxes and
// the sizing its frame may offer: the Motif window manager hints (functions
// and decorations).  A window manager that keeps a minimise box in spite of
// those hints (Openbox does for every window it counts as a normal window
// or a dialog) is given a window type that it frames without one.
// OnlyIfMadeAnew: only when the window system made the window anew (for a
// change of its flags) since it was last told.
void SetFrameOffers(QWidget* window, const TFrameOffers& offers, bool onlyIfMadeAnew = false);

// Records on a shown top-level window the window it is transient for (none:
// nullptr), which the window system otherwise learns only when it shows.
void SetTransientForHint(QWidget* window, QWidget* owner);

// A shown top-level window gives way to the window it is transient for: the
// window manager is told that it belongs to no window, that it is a window
// of its own kind (not a dialog or a tool window, which a window manager
// keeps over the program's other windows), and that it does not stay on top,
// so that the window it belonged to may come over it.  Given back (false),
// it is the kind of window it was and stays on top where it did; the window
// it is transient for is told again by SetTransientForHint.
void SetGivesWay(QWidget* window, bool givesWay);

// Returns once the window system has taken every request the program sent
// it so far (a round trip).
void WaitForWindowSystem();

// Whether the window system has the keys in the shown top-level window now
// (the toolkit learns it has lost them to another program only a moment
// later).  True where the window system cannot be asked.
bool HoldsKeysNow(QWidget* window);

// Asks the window manager to minimise the shown top-level window, as the
// window system's conventions say (the state change a window asks for).
void AskIconic(QWidget* window);

// Whether the window manager holds the window minimised now, as the window
// system has it (which the toolkit may learn only later).
bool IconicNow(QWidget* window);

// The shown top-level windows given, in the window system's stacking order,
// the bottom one first (where the window system does not tell, as given).
std::vector<QWidget*> InStackingOrder(std::vector<QWidget*> windows);

// The program's top-level window that the pointer at a screen point stands
// over, as the window system stacks the windows now (a window manager's
// frame counts with the window it holds); nullptr where another program's
// window or the bare desktop lies there.  The program's windows that let
// the pointer through (Qt::WindowTransparentForInput) are looked through,
// also where the window system still gives them the pointer.  Without the
// X11 window system, what the toolkit knows of the program's own windows.
QWidget* TopLevelWindowAt(QPoint global);

// Calls restacked, once the events in hand are through, each time the
// window manager tells that it restacked the windows it manages (its
// stacking list on the root window changes).  Without a window manager
// nothing calls it.
void WatchWindowManagerStacking(std::function<void()> restacked);

}  // namespace qx
