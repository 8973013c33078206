#pragma once
// What the shell folder tree and the shell file list share as windows: the
// key state of a drag in the shell's bits, the drop action of an effect,
// showing a verb menu and giving the chosen command, scrolling near the
// edges while something is dragged over them and with the wheel, and turning
// a viewport's drag events into the four calls of a drop target.

#include <QAbstractScrollArea>
#include <QDrag>
#include <QEvent>
#include <QIcon>
#include <QMimeData>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/drag_scroll_beat.h"
#include "controls/shell_context_menu.h"
#include "controls/shell_drag_drop.h"
#include "platform/ui/timer.h"

namespace qx {

// The small icon of an item from the system image list, open or closed
// (folders), with the link arrow over it for shortcuts.
QIcon ShellItemIcon(PCItemIDList absolute, bool open, bool link);

// MK_* bits of the buttons and keys held.
std::uint32_t KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
// The drop action that stands for an effect (move before copy before link).
Qt::DropAction ActionOf(std::uint32_t effect);
// The allowed actions of copy, move and link bits.
Qt::DropActions ActionsOf(std::uint32_t effects);

// Shows a verb menu at a point of the widget and gives the chosen command's
// id; 0 when the menu was closed without a choice. Context gives the
// commands' help texts, which go to Hint as the pointer moves over them.
int TrackVerbMenu(QWidget* owner, const std::vector<TShellMenuItem>& items, const TFsContextMenu* context,
                  QPoint widgetPoint, std::function<void(const std::string&)> hint = {});

// Autoscroll while dragging: one line on each beat (one every 100 ms) when
// the point is within 26 pixels of the left or right edge or 20 of the top
// or bottom (only where the scroll bar has room).
void ScrollNearEdges(QAbstractScrollArea* area, QPoint viewportPoint, TDragScrollBeat& beat);

// A drag held still near a view's edge goes on scrolling: once the drag has
// been over the view, its drag-over step (Over, with the key state and the
// screen point it was last over) runs again every 100 ms, with no move of
// the pointer, until the drag leaves or drops.
class TDragScrollTimer {
 public:
  TDragScrollTimer(QObject* owner, std::string name, std::function<void(std::uint32_t keys, QPoint screen)> over);
  // The drag is over the view at Screen: remembered, and the ticks run.
  void Over(std::uint32_t keys, QPoint screen);
  void Stop() { timer_.SetEnabled(false); }
  bool Running() const { return timer_.Enabled(); }

 private:
  TTimer timer_;
  std::uint32_t keys_ = 0;
  QPoint screen_;
  std::function<void(std::uint32_t, QPoint)> over_;
};
// Milliseconds since the epoch (the timers' manual clock while tests tick them by hand).
std::int64_t NowMs();
// The wheel: the bar scrolls by the user's lines per notch, down for a
// turn towards the user.
void ScrollByWheel(QAbstractScrollArea* area, bool horizontal, int angleDelta);

// Drops Data on a folder's drop target: the effects are limited to what
// every dropped item allows, and a file of the same name is replaced only
// when the user says so. A right-button drop asks at ScreenPoint what to
// do. Answers the effect carried out.
std::uint32_t CarryOutDrop(TShellFolderDropTarget& target, const QMimeData* data, std::uint32_t keyState,
                           std::uint32_t allowed, QPoint screenPoint);

// A right-button press over an item waits to see what follows: moved far
// enough with the button held, a drag starts; let go first, the context
// menu asked for at the press shows at the release.
class TRightDragStart {
 public:
  // The press (viewport coordinates) over an item that may be dragged. A
  // second press before the release (a double click) keeps a held menu.
  void Press(QPoint at) {
    if (!pending_) menuWaiting_ = false;
    pending_ = true;
    from_ = at;
  }
  // A context menu asked for by the mouse: true when it waits for the release.
  bool HoldMenu(QPoint at);
  // A move with the right button held: true when the drag is to start now.
  bool Moved(QPoint at);
  // The release: true when the held menu is to show now, at MenuPoint.
  bool Released();
  bool Pending() const { return pending_; }
  QPoint MenuPoint() const { return menuAt_; }

 private:
  bool pending_ = false;
  bool menuWaiting_ = false;
  QPoint from_, menuAt_;
};

// Runs a drag of shell items by the rule of their drop source: letting the
// drag button (MK_LBUTTON or MK_RBUTTON) go drops, pressing another button
// or Escape cancels. Gives the action the target chose.
Qt::DropAction RunShellDrag(QDrag& drag, Qt::DropActions actions, std::uint32_t dragButton);

// The four calls of a drop target; points are screen coordinates.
struct TShellDropCalls {
  std::function<std::uint32_t(const QMimeData*, std::uint32_t keys, QPoint)> Enter;
  std::function<std::uint32_t(std::uint32_t keys, QPoint)> Over;
  std::function<void()> Leave;
  std::function<std::uint32_t(const QMimeData*, std::uint32_t keys, QPoint)> Drop;
};
// Answers a viewport's drag event through the calls; false for other events.
bool DispatchDragEvent(QWidget* viewport, QEvent* e, const TShellDropCalls& calls);

}  // namespace qx
