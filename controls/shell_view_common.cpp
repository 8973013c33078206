/*
 * Carries the drag, icon, menu and scroll work that shell views hand over. An incoming drag event
 * goes through DispatchDragEvent, which turns buttons and modifiers into MK_* bits, asks the
 * view's calls and turns the effect they answer back into a Qt action; CarryOutDrop then plays the
 * whole enter, over, drop sequence on a folder's target. Outgoing drags run through RunShellDrag,
 * while TRightDragStart first settles whether a right press becomes a drag or a menu. Edge
 * scrolling takes its time from NowMs, so the beat follows the timers' clock when that is ticked
 * by hand.
 */
#include "controls/shell_view_common.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <map>

#include "controls/shell_drag_drop.h"
#include "controls/shell_overwrite_question.h"
#include "controls/shell_popup_menu.h"
#include "controls/shell_scrolling.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/timer.h"

namespace qx {

// Only icons with the arrow are cached here, by image index, so all shortcuts with the same image
// share one painted copy for the life of the program.
QIcon ShellItemIcon(PCItemIDList absolute, bool open, bool link) {
  const int index = GetShellImageIndex(absolute, SHGFI_SMALLICON | (open ? unsigned(SHGFI_OPENICON) : 0u));
  const QIcon icon = GetSystemImageList(0).Icon(index);
  if (!link) return icon;
  static std::map<int, QIcon> linked;
  if (auto it = linked.find(index); it != linked.end()) return it->second;
  QPixmap pm = icon.pixmap(16, 16);
  // A painter cannot start on a null pixmap; with a transparent one the arrow is at least shown
  // alone.
  if (pm.isNull()) {
    pm = QPixmap(16, 16);
    pm.fill(Qt::transparent);
  }
  QPainter p(&pm);
  const QImage& arrow = LinkOverlayImage(0);  // the small one: its arrow in the bottom-left quarter
  // Aligned to the bottom: an overlay 16 high starts at 0, one 8 high would start at 8.
  p.drawImage(0, 16 - arrow.height(), arrow);
  // Painting has to be finished before the icon takes the pixmap.
  p.end();
  return linked[index] = QIcon(pm);
}

// The left button with Ctrl gives MK_LBUTTON | MK_CONTROL, which is 1 | 8 = 9.
std::uint32_t KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  std::uint32_t k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  if (mods & Qt::AltModifier) k |= MK_ALT;
  return k;
}

// Several bits still give one action: copy with move (1 | 2) answers MoveAction. No known bit, or
// the scroll bit alone, answers IgnoreAction.
Qt::DropAction ActionOf(std::uint32_t effect) {
  if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
  if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

Qt::DropActions ActionsOf(std::uint32_t effects) {
  Qt::DropActions actions;
  if (effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

int TrackVerbMenu(QWidget* owner, const std::vector<TShellMenuItem>& items, const TFsContextMenu* context,
                  QPoint widgetPoint, std::function<void(const std::string&)> hint) {
  // The popup lives only for this call, so the context must stay valid until Track returns.
  TShellPopupMenu popup(owner);
  popup.OnPopupHint = std::move(hint);
  popup.Load(items, context, 1000);
  return popup.Track(owner->mapToGlobal(widgetPoint));
}

std::int64_t NowMs() {
  // Tests that tick the timers by hand keep the same clock here.
  return TTimer::ManualTicking() ? TTimer::ManualClock() : QDateTime::currentMSecsSinceEpoch();
}

// In a viewport 200 wide, right() is 199, so x below 26 scrolls left and x above 173 scrolls
// right. The axes are tested apart, so a corner scrolls both bars on one beat.
void ScrollNearEdges(QAbstractScrollArea* area, QPoint pt, TDragScrollBeat& beat) {
  if (!beat.Take(NowMs())) return;
  const QRect r = area->viewport()->rect();
  if (pt.x() < r.left() + 26) ScrollLine(area, SB_HORZ, SB_LINELEFT);
  if (pt.x() > r.right() - 26) ScrollLine(area, SB_HORZ, SB_LINERIGHT);
  if (pt.y() < r.top() + 20) ScrollLine(area, SB_VERT, SB_LINEUP);
  if (pt.y() > r.bottom() - 20) ScrollLine(area, SB_VERT, SB_LINEDOWN);
}

// Starts switched off; the first Over sets it going. The tick handler captures this, so the object
// must stay where it was built.
TDragScrollTimer::TDragScrollTimer(QObject* owner, std::string name,
                                   std::function<void(std::uint32_t keys, QPoint screen)> over)
    : timer_(owner, std::move(name)), over_(std::move(over)) {
  timer_.SetEnabled(false);
  timer_.SetInterval(kAutoScrollMs);
  timer_.OnTimer = [this] { over_(keys_, screen_); };
}

// A timer already running is left alone, so a stream of moves keeps its rhythm and only renews
// what the next tick reports.
void TDragScrollTimer::Over(std::uint32_t keys, QPoint screen) {
  keys_ = keys;
  screen_ = screen;
  if (!timer_.Enabled()) timer_.SetEnabled(true);
}

// Qt gives a negative delta for a turn towards the user. The vertical codes serve the horizontal
// bar too, because in Win32 the line and page codes of both directions share their values.
void ScrollByWheel(QAbstractScrollArea* area, bool horizontal, int angleDelta) {
  if (angleDelta == 0) return;
  const bool down = angleDelta < 0;
  WheelScroll(area, horizontal ? SB_HORZ : SB_VERT, down ? SB_LINEDOWN : SB_LINEUP, down ? SB_PAGEDOWN : SB_PAGEUP);
}

std::uint32_t CarryOutDrop(TShellFolderDropTarget& target, const QMimeData* data, std::uint32_t keyState,
                           std::uint32_t allowed, QPoint screenPoint) {
  try {
    allowed &= DropEffectOfData(data);
  } catch (const EShellError&) {
    // With nothing allowed the target still gets its full sequence of calls.
    allowed = 0;
  }
  // A named object, so that it lives until the target's Drop has returned.
  TAskBeforeOverwrite ask;
  target.DragEnter(data, keyState, allowed);
  target.DragOver(keyState, allowed);
  return target.Drop(data, keyState, allowed, screenPoint);
}

// Without a pending press, as for a menu asked for by key, the answer is false and the caller
// shows the menu at once.
bool TRightDragStart::HoldMenu(QPoint at) {
  if (!pending_) return false;
  menuWaiting_ = true;
  menuAt_ = at;
  return true;
}

// With a drag distance of 10, a move of 6 across and 4 down is enough. Starting the drag also
// drops the held menu, so the release that ends it shows none.
bool TRightDragStart::Moved(QPoint at) {
  if (!pending_ || (at - from_).manhattanLength() < QApplication::startDragDistance()) return false;
  pending_ = menuWaiting_ = false;
  return true;
}

// The answer is taken before the flags are cleared, so a second release shows nothing.
bool TRightDragStart::Released() {
  const bool show = pending_ && menuWaiting_;
  pending_ = menuWaiting_ = false;
  return show;
}

namespace {

// Holds a running drag to its source's button rule.
class TDragButtonWatch : public QObject {
 public:
  explicit TDragButtonWatch(std::uint32_t button) : source_(button) {}

 protected:
  // Sits on the application while a drag runs. At a press, buttons() already holds the new button,
  // so the source sees both; if it answers cancel, the drag ends and the press is swallowed.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return false;
    const auto* m = static_cast<QMouseEvent*>(e);
    if (source_.QueryContinueDrag(false, KeyStateOf(m->modifiers(), m->buttons())) != DRAGDROP_S_CANCEL) return false;
    QDrag::cancel();
    return true;
  }

 private:
  TDropSource_shlvtv source_;
};

}  // namespace

Qt::DropAction RunShellDrag(QDrag& drag, Qt::DropActions actions, std::uint32_t dragButton) {
  TDragButtonWatch watch(dragButton);
  // Installed on the application, since the press may go to any of its windows, and only for as
  // long as the drag runs.
  QCoreApplication::instance()->installEventFilter(&watch);
  const Qt::DropAction result = RunDrag(drag, actions, Qt::MoveAction);
  QCoreApplication::instance()->removeEventFilter(&watch);
  return result;
}

bool DispatchDragEvent(QWidget* viewport, QEvent* e, const TShellDropCalls& calls) {
  switch (e->type()) {
    case QEvent::DragEnter: {
      auto* d = static_cast<QDragEnterEvent*>(e);
      const std::uint32_t effect = calls.Enter(d->mimeData(), KeyStateOf(d->modifiers(), d->buttons()),
                                               viewport->mapToGlobal(d->position().toPoint()));
      // The drag stays with the control even where nothing can be dropped yet.
      d->setDropAction(effect ? ActionOf(effect) : Qt::IgnoreAction);
      // Qt sends no moves to a widget that ignored the enter, so a good spot further on would not
      // be found.
      d->accept();
      return true;
    }
    case QEvent::DragMove: {
      auto* d = static_cast<QDragMoveEvent*>(e);
      const std::uint32_t effect =
          calls.Over(KeyStateOf(d->modifiers(), d->buttons()), viewport->mapToGlobal(d->position().toPoint()));
      // The scroll bit says only that the view is scrolling, not that a drop is possible here.
      if (effect & ~DROPEFFECT_SCROLL) {
        d->setDropAction(ActionOf(effect));
        d->accept();
      } else {
        d->ignore();
      }
      return true;
    }
    case QEvent::DragLeave: calls.Leave(); return true;
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(e);
      const std::uint32_t effect = calls.Drop(d->mimeData(), KeyStateOf(d->modifiers(), d->buttons()),
                                              viewport->mapToGlobal(d->position().toPoint()));
      // For a drag started in this program, the action set here is what its source gets back.
      if (effect) {
        d->setDropAction(ActionOf(effect));
        d->accept();
      } else {
        d->ignore();
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace qx
