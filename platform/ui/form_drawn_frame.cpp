// The frame a form draws itself once SetFrameEmulated is on: the hit test, the
// system commands and menu, moving and sizing by the frame, and painting it, each
// first offered to whatever hooks the form as an event.
#include "platform/ui/form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/graphic_control.h"
#include "platform/ui/hint_window.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_rules.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

void TForm::SetFrameEmulated(bool on) {
  if (on == emulated_) return;
  // Bounds set with the frame before it shows: the frame is the form's own now.
  const QRect asked = on && !isVisible() ? framedBounds_ : QRect();
  emulated_ = on;
  if (!asked.isNull()) {
    framedBounds_ = QRect();
    setGeometry(asked);
  }
  CursorPos();  // the pointer is watched from now on
  setMouseTracking(on);
  if (on && !focusWatch_) {
    auto* watch = new QObject(this);
    focusWatch_ = watch;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [this] { UpdateNCActive(); });
  }
  ApplyStyle();
  NCRepaint();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == icons_) return;
  icons_ = icons;
  NCRepaint();
  // A window manager's frame shows the icons the window asks for.
  if (isWindow() && !emulated_ && border_ == bsDialog) {
    const bool shown = isVisible();
    setWindowFlags(TopLevelFlags());
    if (shown) show();
  }
}

void TForm::SetCaptionBar(bool on) {
  if (on == captionBar_) return;
  captionBar_ = on;
  if (layout_) UpdateFrameLayout();
  NCRepaint();
}

TFrameSizes TForm::NCSizes() const {
  // A child of the main window always has a sizing frame.
  if (!emulated_) return {};
  TFrameSizes f = FrameSizesFor(style_ == fsMDIChild && border_ != bsNone ? bsSizeable : border_);
  if (!captionBar_) f.CaptionHeight = 0;
  return f;
}

void TForm::UpdateFrameLayout() {
  const TFrameSizes f = NCSizes();
  layout_->setContentsMargins(f.FrameWidth, f.FrameHeight + f.CaptionHeight, f.FrameWidth, f.FrameHeight);
  // A form rolled up to its caption bar is smaller than what it holds.
  layout_->setSizeConstraint(emulated_ ? QLayout::SetNoConstraint : QLayout::SetDefaultConstraint);
  if (emulated_) setMinimumSize(0, 0);
}

TRect TForm::ClientRectInWindow() const {
  const TFrameSizes f = NCSizes();
  int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  return {f.FrameWidth, f.FrameHeight + f.CaptionHeight + menu, QWidget::width() - f.FrameWidth,
          QWidget::height() - f.FrameHeight};
}

TRect TForm::SystemButtonRect(int hitTest) const {
  if (!emulated_ || border_ == bsNone || !(icons_ & biSystemMenu)) return {};
  const TFrameSizes f = NCSizes();
  if (f.CaptionHeight <= 0) return {};
  const int w = f.CaptionButtonWidth - 2, h = f.CaptionHeight - 4, top = f.FrameHeight + 2;
  const int closeRight = QWidget::width() - f.FrameWidth - 2;
  if (hitTest == HTCLOSE) return {closeRight - w, top, closeRight, top + h};
  const bool tool = border_ == bsToolWindow || border_ == bsSizeToolWin;
  if (tool || border_ == bsDialog || !(icons_ & (biMinimize | biMaximize))) return {};
  const int maxRight = closeRight - w - 2;
  if (hitTest == HTMAXBUTTON) return {maxRight - w, top, maxRight, top + h};
  if (hitTest == HTMINBUTTON) return {maxRight - 2 * w, top, maxRight - w, top + h};
  return {};
}

bool TForm::SystemButtonEnabled(int hitTest) const {
  // A window that holds the input of its modal run is not put away: nothing
  // but the window itself leads on from it (greyed, its minimise box does
  // nothing while it runs).
  if (hitTest == HTMINBUTTON) return (icons_ & biMinimize) != 0 && loop_ == nullptr;
  if (hitTest == HTMAXBUTTON) return (icons_ & biMaximize) != 0;
  return true;
}

namespace {
bool Inside(const TRect& r, QPoint p) {
  return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}
}  // namespace

QWidget* TForm::GraphicControlAt(QPoint windowPos) const {
  for (QWidget* w = childAt(windowPos); w && w != this; w = w->parentWidget())
    if (dynamic_cast<TGraphicControl*>(w)) return w;
  return nullptr;
}

int TForm::NCHitTest(QPoint p) {
  int code = HTCLIENT;
  if (emulated_ && border_ != bsNone) {
    const TFrameSizes f = NCSizes();
    const int W = QWidget::width(), H = QWidget::height();
    const TRect client = ClientRectInWindow();
    const bool sizeable =
        (border_ == bsSizeable || border_ == bsSizeToolWin || style_ == fsMDIChild) && WindowState() == wsNormal;
    const bool left = p.x() < f.FrameWidth, right = p.x() >= W - f.FrameWidth;
    const bool top = p.y() < f.FrameHeight, bottom = p.y() >= H - f.FrameHeight;
    const int corner = f.CaptionHeight;
    if (Inside(client, p)) {
      code = HTCLIENT;
    } else if (left || right || top || bottom) {
      if (!sizeable) {
        code = HTBORDER;
      } else if (top) {
        code = p.x() < corner ? HTTOPLEFT : (p.x() >= W - corner ? HTTOPRIGHT : HTTOP);
      } else if (bottom) {
        code = p.x() < corner ? HTBOTTOMLEFT : (p.x() >= W - corner ? HTBOTTOMRIGHT : HTBOTTOM);
      } else if (left) {
        code = p.y() < corner ? HTTOPLEFT : (p.y() >= H - corner ? HTBOTTOMLEFT : HTLEFT);
      } else {
        code = p.y() < corner ? HTTOPRIGHT : (p.y() >= H - corner ? HTBOTTOMRIGHT : HTRIGHT);
      }
    } else if (p.y() < f.FrameHeight + f.CaptionHeight) {
      const bool tool = border_ == bsToolWindow || border_ == bsSizeToolWin || border_ == bsDialog;
      if (Inside(SystemButtonRect(HTCLOSE), p))
        code = HTCLOSE;
      else if (Inside(SystemButtonRect(HTMAXBUTTON), p))
        code = HTMAXBUTTON;
      else if (Inside(SystemButtonRect(HTMINBUTTON), p))
        code = HTMINBUTTON;
      else if (!tool && (icons_ & biSystemMenu) && p.x() < f.FrameWidth + f.CaptionButtonWidth)
        code = HTSYSMENU;
      else
        code = HTCAPTION;
    } else {
      code = HTMENU;
    }
  }
  TNCHitTestEvent ev(p, code, code == HTCLIENT ? GraphicControlAt(p) : nullptr);
  QCoreApplication::sendEvent(this, &ev);
  return ev.Result;
}

void TForm::NCRepaint() {
  if (!emulated_) return;
  const TRect c = ClientRectInWindow();
  update(QRegion(rect()) - QRegion(c.Left, c.Top, c.Width(), c.Height()));
}

void TForm::UpdateNCActive() {
  bool now = false;
  if (QMdiSubWindow* s = SubWindow()) {
    QMdiArea* area = s->mdiArea();
    now = area && area->activeSubWindow() == s;
  } else {
    // The form's own tool windows (a floating bar of it) keep its caption
    // active while the user works in them.
    for (QWidget* a = QApplication::activeWindow(); a && !now;) {
      now = a == this;
      QWidget* next = a->parentWidget() ? a->parentWidget()->window() : nullptr;
      if (auto* f = dynamic_cast<TForm*>(a); !next && f && f->BelongsTo()) next = f->BelongsTo()->window();
      a = next != a ? next : nullptr;
    }
  }
  if (now == ncActive_) return;
  ncActive_ = now;
  TNCActivateEvent ev(now);
  QCoreApplication::sendEvent(this, &ev);
  NCRepaint();
}

void TForm::SetWindowRgn(const QRegion* region) {
  hasRgn_ = region != nullptr;
  rgn_ = region ? *region : QRegion();
  QWidget* f = Frame();
  if (region)
    f->setMask(*region);
  else
    f->clearMask();
}

bool TForm::StayOnTop() const { return stayOnTop_; }

void TForm::SetStayOnTop(bool on) {
  if (on == stayOnTop_) return;
  stayOnTop_ = on;
  if (SubWindow()) return;
  const bool visible = isVisible();
  SetStaysOnTopFlag(on);
  if (visible) show();
}

void TForm::SetShowInTaskbar(bool on) {
  taskbar_ = on ? 1 : 0;
  if (!SubWindow() && testAttribute(Qt::WA_WState_Created)) SetSkipTaskbar(this, !on);
}

QSize TForm::MinTrackSize() {
  // A window the user sizes keeps its caption, with room for a part of its
  // title and its boxes, so it can still be moved, sized and closed.
  const TFrameSizes f = NCSizes();
  QSize least = f.CaptionHeight > 0
                    ? QSize(2 * f.FrameWidth + 5 * f.CaptionButtonWidth, 2 * f.FrameHeight + f.CaptionHeight)
                    : QSize(0, 0);
  // Nor smaller than its controls need, as the window system keeps it when
  // it sizes the window: a list whose columns must stand inside it, buttons
  // whose captions must show whole.
  if (!SubWindow()) least = least.expandedTo(layout_->totalMinimumSize());
  TMinMaxInfoEvent ev(least, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  QCoreApplication::sendEvent(this, &ev);
  return ev.MinTrackSize;
}

QSize TForm::MaxTrackSize() {
  TMinMaxInfoEvent ev(QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  QCoreApplication::sendEvent(this, &ev);
  return ev.MaxTrackSize;
}

void TForm::SysCommand(unsigned command, QPoint globalPos) {
  // (Nor by its system menu, a key or a hook while it runs.)
  if ((command & 0xFFF0) == SC_MINIMIZE && loop_ != nullptr) return;
  TSysCommandEvent ev(command, globalPos);
  QCoreApplication::sendEvent(this, &ev);
}

void TForm::DefaultSysCommand(unsigned command, QPoint globalPos) {
  switch (command & 0xFFF0) {
    case SC_MOVE: StartTracking(HTCAPTION, globalPos, command == SC_DRAGMOVE); break;
    case SC_SIZE:
      // The low bits name the edge or corner (1 left ... 8 bottom right), as
      // a control's size grip asks with the button held.
      if ((command & 0xF) >= 1 && (command & 0xF) <= 8)
        StartTracking(HTLEFT - 1 + static_cast<int>(command & 0xF), globalPos, true);
      break;
    case SC_MINIMIZE:
      if (!SubWindow() && !WindowManagerRunning()) {
        // Without a window manager nothing keeps a minimised window: it
        // leaves the screen, and the command that showed it shows it again
        // (the main window: the program's windows that stay, such as the
        // view bar).  The main window takes the program's other windows
        // along, and they come back with it.
        if (TApplication* app = TApplication::Instance(); app && app->MainForm() == this) PutAwayWithMainWindow();
        Hide();
        break;
      }
      ownMinimize_ = true;
      // (The main window takes the windows that belong to it along.)
      if (TApplication* app = TApplication::Instance(); !SubWindow() && (!app || app->MainForm() != this))
        TWindowRules::MinimiseAlone(*this);
      else
        SetWindowState(wsMinimized);
      ownMinimize_ = false;
      break;
    case SC_MAXIMIZE: SetWindowState(wsMaximized); break;
    case SC_RESTORE: SetWindowState(wsNormal); break;
    case SC_CLOSE: Close(); break;
    case SC_CONTEXTHELP: QWhatsThis::enterWhatsThisMode(); break;
    default: break;
  }
}

void TForm::ShowSystemMenu(QPoint at) {
  auto* menu = new QMenu(this);
  menu->setObjectName("SystemMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const TWindowState state = WindowState();
  const bool sizeable = border_ == bsSizeable || border_ == bsSizeToolWin;
  for (const TSystemMenuItem& item : sysMenu_.Items()) {
    if (item.Command == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(ToQ(item.Text));
    a->setCheckable(item.Checked);
    a->setChecked(item.Checked);
    bool enabled = item.Enabled;
    switch (item.Command) {
      case SC_RESTORE: enabled = enabled && state != wsNormal; break;
      case SC_MINIMIZE: enabled = enabled && SystemButtonEnabled(HTMINBUTTON) && state != wsMinimized; break;
      case SC_MAXIMIZE: enabled = enabled && (icons_ & biMaximize) && state != wsMaximized; break;
      case SC_SIZE: enabled = enabled && sizeable && state == wsNormal; break;
      default: break;
    }
    a->setEnabled(enabled);
    const unsigned command = item.Command;
    QObject::connect(a, &QAction::triggered, this, [this, command, at] { SysCommand(command, at); });
  }
  ShowPopupAt(menu, at);
}

void TForm::StartTracking(int hitTest, QPoint globalPos, bool byPress) {
  trackMin_ = MinTrackSize();
  trackMax_ = MaxTrackSize();
  // (Only a window manager of the X window system takes moves and sizes.)
  if (byPress && !SubWindow() && windowHandle() && QGuiApplication::platformName() == QLatin1String("xcb") &&
      WindowManagerRunning()) {
    // A move or size handed to the window system starts once the pointer
    // has moved past the drag distance with the button held, so a plain
    // click on the caption or an edge moves nothing (the window system would
    // take a release it never sees as a move still under way).
    pendingSystemTrack_ = hitTest;
    trackStart_ = globalPos;
    return;
  }
  if (SystemTrack(hitTest)) return;
  tracking_ = hitTest;
  trackStart_ = globalPos;
  trackGeometry_ = Frame()->geometry();
}

bool TForm::SystemTrack(int hitTest) {
  if (!SubWindow() && windowHandle()) {
    // The window system moves and sizes top-level windows where it can.
    if (hitTest == HTCAPTION && windowHandle()->startSystemMove()) return true;
    Qt::Edges edges;
    if (hitTest == HTLEFT || hitTest == HTTOPLEFT || hitTest == HTBOTTOMLEFT) edges |= Qt::LeftEdge;
    if (hitTest == HTRIGHT || hitTest == HTTOPRIGHT || hitTest == HTBOTTOMRIGHT) edges |= Qt::RightEdge;
    if (hitTest == HTTOP || hitTest == HTTOPLEFT || hitTest == HTTOPRIGHT) edges |= Qt::TopEdge;
    if (hitTest == HTBOTTOM || hitTest == HTBOTTOMLEFT || hitTest == HTBOTTOMRIGHT) edges |= Qt::BottomEdge;
    if (edges) {
      // The window system sizes it no smaller than the form allows (its
      // caption kept whole), as the form's own sizing does.
      const QSize least = trackMin_.boundedTo(size()).expandedTo(QSize(0, 0));
      if (least != minimumSize()) setMinimumSize(least);
      if (windowHandle()->startSystemResize(edges)) return true;
    }
  }
  return false;
}

void TForm::TrackTo(QPoint globalPos) {
  const QPoint d = globalPos - trackStart_;
  QRect g = trackGeometry_;
  const int t = tracking_;
  if (t == HTCAPTION) {
    g.translate(d);
  } else {
    auto clampW = [&](int w) {
      return std::clamp(w, trackMin_.width(), std::max(trackMin_.width(), trackMax_.width()));
    };
    auto clampH = [&](int h) {
      return std::clamp(h, trackMin_.height(), std::max(trackMin_.height(), trackMax_.height()));
    };
    if (t == HTLEFT || t == HTTOPLEFT || t == HTBOTTOMLEFT) g.setLeft(g.right() + 1 - clampW(g.width() - d.x()));
    if (t == HTRIGHT || t == HTTOPRIGHT || t == HTBOTTOMRIGHT) g.setWidth(clampW(g.width() + d.x()));
    if (t == HTTOP || t == HTTOPLEFT || t == HTTOPRIGHT) g.setTop(g.bottom() + 1 - clampH(g.height() - d.y()));
    if (t == HTBOTTOM || t == HTBOTTOMLEFT || t == HTBOTTOMRIGHT) g.setHeight(clampH(g.height() + d.y()));
  }
  Frame()->setGeometry(g);
}

bool TForm::NCMouse(QMouseEvent* e, QEvent::Type kind) {
  const QPoint p = e->position().toPoint();
  const QPoint global = e->globalPosition().toPoint();
  // A move or size that a control of the form started (a size grip) holds
  // the mouse for the form until it ends.
  const auto endGrab = [this] {
    if (QWidget::mouseGrabber() == this) releaseMouse();
  };
  if (pendingSystemTrack_) {
    if (kind == QEvent::MouseButtonRelease || !(e->buttons() & Qt::LeftButton)) {
      pendingSystemTrack_ = 0;
      ncPress_ = false;
      endGrab();
      return true;
    }
    if (kind == QEvent::MouseMove && (global - trackStart_).manhattanLength() >= QApplication::startDragDistance()) {
      const int hit = pendingSystemTrack_;
      pendingSystemTrack_ = 0;
      // The window system takes the pointer for its own move or size.
      if (SystemTrack(hit)) {
        endGrab();
      } else {
        // The window system cannot: the form moves or sizes itself.
        tracking_ = hit;
        trackGeometry_ = Frame()->geometry();
        TrackTo(global);
      }
    }
    return true;
  }
  if (tracking_) {
    if (kind == QEvent::MouseMove) TrackTo(global);
    if (kind == QEvent::MouseButtonRelease) {
      tracking_ = 0;
      endGrab();
    }
    return true;
  }
  // Releases and moves follow the press; presses go where the hit test says.
  QWidget* under = childAt(p);
  const bool ownSpot = !under || under == client_ || dynamic_cast<TGraphicControl*>(under);
  if (kind == QEvent::MouseButtonPress || kind == QEvent::MouseButtonDblClick) {
    // Only the left button drags by the client area; the others stay the
    // client's (its context menu).
    const TRect client = ClientRectInWindow();
    const bool inClient = p.x() >= client.Left && p.x() < client.Right && p.y() >= client.Top && p.y() < client.Bottom;
    const int code = ownSpot && !(inClient && e->button() != Qt::LeftButton) ? NCHitTest(p) : HTCLIENT;
    ncPress_ = code != HTCLIENT;
    if (!ncPress_) return false;
    TNCMouseEvent ev(kind, e->button(), p, global, code);
    QCoreApplication::sendEvent(this, &ev);
    return true;
  }
  if (kind == QEvent::MouseButtonRelease) {
    if (!ncPress_) return false;
    if (e->buttons() == Qt::NoButton) ncPress_ = false;
    TNCMouseEvent ev(kind, e->button(), p, global, ownSpot ? NCHitTest(p) : HTCLIENT);
    QCoreApplication::sendEvent(this, &ev);
    return true;
  }
  // A move.
  if (!emulated_) return false;
  const int code = e->buttons() != Qt::NoButton && !ncPress_ ? HTCLIENT : (ownSpot ? NCHitTest(p) : HTCLIENT);
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (code) {
    case HTLEFT:
    case HTRIGHT: shape = Qt::SizeHorCursor; break;
    case HTTOP:
    case HTBOTTOM: shape = Qt::SizeVerCursor; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = Qt::SizeFDiagCursor; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = Qt::SizeBDiagCursor; break;
    default: break;
  }
  if (shape == Qt::ArrowCursor)
    unsetCursor();
  else
    setCursor(shape);
  if (!ncPress_ && code == HTCLIENT) return false;
  TNCMouseEvent ev(kind, Qt::NoButton, p, global, code);
  QCoreApplication::sendEvent(this, &ev);
  return ncPress_;
}

void TForm::paintEvent(QPaintEvent* e) {
  if (!emulated_) {
    QWidget::paintEvent(e);
    return;
  }
  const TRect c = ClientRectInWindow();
  const QRegion frame = QRegion(rect()) - QRegion(c.Left, c.Top, c.Width(), c.Height());
  if (!e->region().intersects(frame)) {
    // Only under the client's controls: the form's colour.
    QPainter p(this);
    for (const QRect& r : e->region()) p.fillRect(r, ToQColor(color_));
    return;
  }
  QImage image(size(), QImage::Format_RGB32);
  PaintFrame(image);
  TNCPaintEvent ev(&image, ncActive_);
  QCoreApplication::sendEvent(this, &ev);
  QPainter p(this);
  p.drawImage(0, 0, image);
}

namespace {
// A raised (or, pressed, sunken) edge two pixels deep.
void Edge(TCanvas& c, const TRect& r, bool sunken) {
  auto line = [&](int x1, int y1, int x2, int y2, TColor col) {
    c.Brush.Color = col;
    c.FillRect({x1, y1, x2, y2});
  };
  const TColor outerTL = sunken ? cl3DDkShadow : cl3DLight, outerBR = sunken ? cl3DLight : cl3DDkShadow;
  const TColor innerTL = sunken ? clBtnShadow : clBtnHighlight, innerBR = sunken ? clBtnHighlight : clBtnShadow;
  line(r.Left, r.Top, r.Right, r.Top + 1, outerTL);
  line(r.Left, r.Top, r.Left + 1, r.Bottom, outerTL);
  line(r.Left, r.Bottom - 1, r.Right, r.Bottom, outerBR);
  line(r.Right - 1, r.Top, r.Right, r.Bottom, outerBR);
  line(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 2, innerTL);
  line(r.Left + 1, r.Top + 1, r.Left + 2, r.Bottom - 1, innerTL);
  line(r.Left + 1, r.Bottom - 2, r.Right - 1, r.Bottom - 1, innerBR);
  line(r.Right - 2, r.Top + 1, r.Right - 1, r.Bottom - 1, innerBR);
}
}  // namespace

void TForm::PaintFrame(QImage& image) {
  TCanvas c(&image);
  const int W = image.width(), H = image.height();
  c.Brush.Color = color_;
  c.FillRect({0, 0, W, H});
  if (border_ == bsNone) return;
  const TFrameSizes f = NCSizes();
  c.Brush.Color = clBtnFace;
  c.FillRect({0, 0, W, f.FrameHeight + f.CaptionHeight});
  c.FillRect({0, 0, f.FrameWidth, H});
  c.FillRect({W - f.FrameWidth, 0, W, H});
  c.FillRect({0, H - f.FrameHeight, W, H});
  Edge(c, {0, 0, W, H}, false);
  if (f.CaptionHeight <= 0) return;
  // The caption bar with its text; a decorator paints its own over it.
  const TRect cap{f.FrameWidth, f.FrameHeight, W - f.FrameWidth, f.FrameHeight + f.CaptionHeight};
  c.Brush.Color = ncActive_ ? clActiveCaption : clInactiveCaption;
  c.FillRect(cap);
  const bool tool = border_ == bsToolWindow || border_ == bsSizeToolWin;
  c.Font = tool ? FrameMetrics().SmCaptionFont : FrameMetrics().CaptionFont;
  c.Font.Color = ncActive_ ? clCaptionText : clInactiveCaptionText;
  c.Brush.Style = bsClear;
  // The text ends before the caption's boxes: a title too long for a
  // narrow window ends with "...".
  int textRight = cap.Right - 2;
  for (int code : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE})
    if (const TRect r = SystemButtonRect(code); r.Width() > 0) textRight = std::min(textRight, r.Left - 2);
  if (textRight > cap.Left + 4) {
    TRect text{cap.Left + 4, cap.Top, textRight, cap.Bottom};
    DrawTextEx(c, Caption(), text, dtSingleLine | dtVCenter | dtNoPrefix | dtEndEllipsis);
  }
  c.Brush.Style = bsSolid;
  // The system buttons.
  for (int code : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
    const TRect r = SystemButtonRect(code);
    if (r.Width() <= 0) continue;
    c.Brush.Color = clBtnFace;
    c.FillRect(r);
    const bool down = pressedButton_ == code;
    Edge(c, r, down);
    const int o = down ? 1 : 0;
    const int gx = r.Left + r.Width() / 2 - 4 + o, gy = r.Top + r.Height() / 2 - 4 + o;
    const TColor glyph = SystemButtonEnabled(code) ? clBtnText : clGrayText;
    c.Pen.Color = glyph;
    c.Brush.Color = glyph;
    if (code == HTCLOSE) {
      for (int i = 0; i < 8; ++i) {
        c.FillRect({gx + i, gy + i, gx + i + 2, gy + i + 1});
        c.FillRect({gx + 7 - i, gy + i, gx + 9 - i, gy + i + 1});
      }
    } else if (code == HTMINBUTTON) {
      c.FillRect({gx, gy + 6, gx + 6, gy + 8});
    } else if (WindowState() == wsMaximized) {
      c.FrameRect({gx + 2, gy, gx + 9, gy + 6});
      c.FrameRect({gx, gy + 2, gx + 7, gy + 8});
    } else {
      c.FrameRect({gx, gy, gx + 9, gy + 8});
      c.FillRect({gx, gy, gx + 9, gy + 2});
    }
  }
}

}  // namespace qx
