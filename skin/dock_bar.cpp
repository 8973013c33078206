/*
 * Keeps a tool bar docked at a side of its home window or floating in a TDockForm, and arranges
 * its child controls in both places. Changes lead to Realign, which picks ArrangeDocked or
 * ArrangeFloating; these copy the children into TDockItem records, let the layout functions place
 * the records, and write the result back with Apply. The flags loading_, applying_ and arranging_
 * stop the resizes this causes from starting it again, and nothing is arranged before Loaded has
 * run. Floating, the bar asks its window for a size that suits the controls, and the window
 * reports its moves and sizing back.
 */
#include "skin/dock_bar.h"

#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "platform/ui/graphic_control.h"
#include "skin/dock_bar_internal.h"

namespace qx {

using dock_bar_internal::ScreenRect;

namespace {

constexpr int kButton = TDockLayoutParams::ButtonSize;

void FillRectOn(QPainter& p, const QRect& r, TColor c) { p.fillRect(r, ToQColor(c)); }

}  // namespace

// ---- separators --------------------------------------------------------------

ToxSpace::ToxSpace(QWidget* parent) : QWidget(parent) {
  // Mouse input over a separator goes to the bar beneath it, as if the separator were empty bar.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setEnabled(false);
  resize(10, 10);
  // Qt does not show a child added to a parent that is already visible, so the separator shows
  // itself.
  if (parent && parent->isVisible()) show();
}

void ToxSpace::paintEvent(QPaintEvent*) {
  auto* bar = dynamic_cast<ToxDockBar*>(parentWidget());
  // Lines are drawn only for the styles above 2 and only inside a bar; under another parent the
  // cast gives null and the separator stays blank.
  if (!bar || bar->ResolvedStyle() <= 2) return;
  QPainter p(this);
  const int w = width(), h = height();
  // Horizontal is the direction of the line, not of the bar. A shadow line with a highlight beside
  // it looks engraved: at 40 by 10 they run from 2 to 37 at heights 5 and 6.
  if (Horizontal) {
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(2, h / 2, w - 3, h / 2);
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(2, h / 2 + 1, w - 3, h / 2 + 1);
  } else {
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(w / 2, 2, w / 2, h - 3);
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(w / 2 + 1, 2, w / 2 + 1, h - 3);
  }
}

// ---- system buttons ----------------------------------------------------------

ToxDockbarSystemBtn::ToxDockbarSystemBtn(ToxDockBar* bar, TSystemGlyph glyph) : QWidget(bar), bar_(bar), glyph_(glyph) {
  // No room until the layout gives it some.
  resize(0, 0);
  // UpdateSystemButtons shows it when the bar's options and place call for it.
  hide();
}

// A disabled system button shows nothing and takes no mouse input: a
// press over it reaches the control it lies over.
void ToxDockbarSystemBtn::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::EnabledChange) return;
  setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
  // A button the layout disables while it is held shows nothing and takes
  // no more input: its press ends there, with no click at the release.
  if (!isEnabled() && held_) {
    down_ = held_ = false;
    update();
    Released();
  }
}

void ToxDockbarSystemBtn::SetGlyph(TSystemGlyph g) {
  glyph_ = g;
  update();
}

void ToxDockbarSystemBtn::paintEvent(QPaintEvent*) {
  // A disabled button shows nothing: the bar shows through.
  if (!isEnabled() || width() <= 0 || height() <= 0) return;
  QPainter p(this);
  FillRectOn(p, rect(), clBtnFace);
  if (down_) {
    p.setPen(ToQColor(clBtnShadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  // A pressed button moves its glyph one pixel right and down, so that it seems to sink.
  const QPoint c = rect().center() + (down_ ? QPoint(1, 1) : QPoint());
  const QColor ink = ToQColor(clBtnText);
  // The arrows are solid triangles 7 pixels across their base and 4 deep,
  // drawn row by row so that every pixel is whole.
  for (int k = -3; k <= 3; ++k) {
    const int depth = 4 - (k < 0 ? -k : k);  // 4 at the middle, 1 at the ends
    switch (glyph_) {
      // The base is the column c.x() + 1 and the tip lies at c.x() - 2: the middle row is 4 pixels
      // long and the rows 3 above and below are 1 long, all ending at the base.
      case TSystemGlyph::Left: p.fillRect(c.x() + 2 - depth, c.y() + k, depth, 1, ink); break;
      case TSystemGlyph::Right: p.fillRect(c.x() - 1, c.y() + k, depth, 1, ink); break;
      case TSystemGlyph::Up: p.fillRect(c.x() + k, c.y() + 2 - depth, 1, depth, ink); break;
      case TSystemGlyph::Down: p.fillRect(c.x() + k, c.y() - 1, 1, depth, ink); break;
      case TSystemGlyph::More: break;
    }
  }
  if (glyph_ == TSystemGlyph::More) {
    p.setPen(ink);
    for (int k = 0; k < 2; ++k) {
      // Two chevrons pointing right, 4 pixels apart, starting at c.x() - 3 and c.x() + 1.
      const int x = c.x() - 3 + 4 * k;
      p.drawLine(x, c.y() - 3, x + 3, c.y());
      p.drawLine(x + 3, c.y(), x, c.y() + 3);
    }
  }
}

void ToxDockbarSystemBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled()) return;
  // held_ says that a press which began here is still going on; down_ says that the pointer is
  // over the button as well. Moving off clears only down_, so moving back presses it again.
  down_ = held_ = true;
  update();
  Pressed();
}

void ToxDockbarSystemBtn::mouseMoveEvent(QMouseEvent* e) {
  if (!held_) return;
  const bool inside = rect().contains(e->position().toPoint());
  if (inside != down_) {
    down_ = inside;
    update();
  }
}

void ToxDockbarSystemBtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !held_) return;
  const bool click = down_ && rect().contains(e->position().toPoint());
  // The flags are cleared and Released runs before OnClick, because the click can rearrange the
  // bar and disable this button; by then its press is already over. For the same reason click is
  // worked out first.
  down_ = held_ = false;
  update();
  Released();
  if (click && OnClick) OnClick();
}

ToxScrollBtn::ToxScrollBtn(ToxDockBar* bar, bool back)
    : ToxDockbarSystemBtn(bar, back ? TSystemGlyph::Left : TSystemGlyph::Right), back_(back) {}

void ToxScrollBtn::Pressed() {
  // The timer is made at the first press and kept; Released only stops it.
  if (!timer_) {
    timer_ = new TTimer(this, back_ ? "DockBarBackRepeat" : "DockBarForwardRepeat");
    timer_->OnTimer = [this] {
      // The first repeat comes after 300 and the later ones 200 apart. A button held for 1000
      // steps at about 300, 500, 700 and 900, and once more at the release.
      timer_->SetInterval(200);
      // Only while it still shows: a button the step before disabled or hid
      // steps no further, and its press ends.
      if (!isEnabled() || !isVisible()) {
        down_ = held_ = false;
        timer_->SetEnabled(false);
        return;
      }
      // With the pointer moved off the button the timer runs on without stepping, so the repeat
      // resumes when the pointer returns.
      if (down_ && held_ && OnClick) OnClick();
    };
  }
  timer_->SetInterval(300);
  timer_->SetEnabled(true);
}

void ToxScrollBtn::Released() {
  if (timer_) timer_->SetEnabled(false);
}

ToxMoreBtn::ToxMoreBtn(ToxDockBar* bar) : ToxDockbarSystemBtn(bar, TSystemGlyph::More) {}

// ---- the float window --------------------------------------------------------

TDockForm::TDockForm(ToxDockBar* bar) : TForm(fsStayOnTop), bar_(bar) {
  setObjectName("DockForm");
  // Topmost: it stays over the window the user brings forward.
  SetOverWindowsBroughtForward(true);
  // Its tools work on the window its bar belongs to: the keys go back there.
  SetUserWorksIn(false);
  SetFrameEmulated(true);
  const TOptions o = bar->Options();
  SetBorderStyle((o & opSizeable) ? bsSizeToolWin : bsToolWindow);
  SetBorderIcons((o & opCloseBox) ? TBorderIcons{biSystemMenu} : TBorderIcons{0});
  SetCaptionBar((o & opCaption) != 0);
  SetCaption(bar->Caption());
  // Closing the window hides the bar.
  OnClose = [this](TCloseAction& action) {
    // The window is only hidden, because the bar lives inside it and must outlast the closing.
    // Hiding the bar too keeps its own state in step and lets OnHide run.
    action = caHide;
    if (bar_) bar_->setVisible(false);
  };
  OnMove = [this] {
    // bar_ is tested because the bar detaches itself before it deletes the window.
    if (bar_) bar_->FloatWindowMoved();
  };
  OnResize = [this] {
    if (bar_) bar_->FloatWindowMoved();
  };
}

bool TDockForm::event(QEvent* e) {
  const QEvent::Type t = e->type();
  bool handled = false;
  if (t == TFrameEventTypes::HitTest()) {
    auto* h = static_cast<TNCHitTestEvent*>(e);
    // Corners count as the side next to them, so sizing follows one direction at a time and the
    // other follows from the bar's shapes.
    if (h->Result == HTTOPLEFT || h->Result == HTBOTTOMLEFT) h->Result = HTLEFT;
    if (h->Result == HTTOPRIGHT || h->Result == HTBOTTOMRIGHT) h->Result = HTRIGHT;
    // Noted at the hit test already, so that SnapFloatClient knows whether height or width leads.
    if (bar_ && IsSizingHitTest(h->Result)) bar_->verticalSizing_ = h->Result == HTTOP || h->Result == HTBOTTOM;
  } else if (t == TFrameEventTypes::MinMaxInfo()) {
    // A small least size lets the window close in on a bar with only a few controls.
    static_cast<TMinMaxInfoEvent*>(e)->MinTrackSize = QSize(10, 10);
  } else if (t == TFrameEventTypes::Mouse() && bar_) {
    auto* m = static_cast<TNCMouseEvent*>(e);
    const bool locked = bar_->Options() & opLock;
    if (m->Kind == QEvent::MouseButtonPress && m->Button == Qt::LeftButton && m->HitTest == HTCAPTION && !locked) {
      // A press on the caption starts the bar's own drag.
      bar_->DragPress(m->GlobalPos);
      // The press landed on the window's caption; the grab sends the moves and the release that
      // follow to the bar, which runs the drag.
      bar_->grabMouse();
      handled = true;
    } else if (m->Kind == QEvent::MouseButtonDblClick && m->HitTest == HTCAPTION) {
      bar_->DoubleClick();
      handled = true;
    } else if (m->Kind == QEvent::MouseButtonPress && m->Button == Qt::LeftButton && IsSizingHitTest(m->HitTest)) {
      // The window sizes itself, in the bar's shapes, also under a window
      // manager: each step of the pointer asks for the nearest shape.
      bar_->BeginUserSizing(m->HitTest == HTTOP || m->HitTest == HTBOTTOM);
      // The start point and the start geometry are kept, and each step is worked out from them.
      // Going from the last snapped size instead would add up the snapping and lose the pointer.
      sizing_ = m->HitTest;
      sizeStart_ = m->GlobalPos;
      sizeGeometry_ = geometry();
      handled = true;
    }
  } else if (t == QEvent::MouseMove && sizing_) {
    SizeTo(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
    handled = true;
  } else if (t == QEvent::MouseButtonRelease && sizing_) {
    SizeTo(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
    // The last step is taken while sizing still counts; only then does the bar leave its sizing
    // state. The release is not marked handled, so the form gets it as well.
    sizing_ = 0;
    if (bar_) bar_->EndUserSizing();
  }
  const bool result = handled ? true : TForm::event(e);
  // The hook sees the event after it has been dealt with, also when the form itself was passed
  // over.
  if (MessageHook) MessageHook(e);
  return result;
}

void TDockForm::SizeTo(QPoint global) {
  const QPoint d = global - sizeStart_;
  QRect g = sizeGeometry_;
  constexpr int kMin = 10;
  // The right edge stays and the left one moves. At a width of 100, moving 30 to the right leaves
  // 70, and moving 95 stops at 10. The + 1 is there because QRect::right() is the last column
  // inside.
  if (sizing_ == HTLEFT) g.setLeft(g.right() + 1 - std::max(kMin, g.width() - d.x()));
  if (sizing_ == HTRIGHT) g.setWidth(std::max(kMin, g.width() + d.x()));
  if (sizing_ == HTTOP) g.setTop(g.bottom() + 1 - std::max(kMin, g.height() - d.y()));
  if (sizing_ == HTBOTTOM) g.setHeight(std::max(kMin, g.height() + d.y()));
  // The window keeps the place asked for and takes the nearest shape.
  if (bar_ && (bar_->Options() & opAutoSize) && (bar_->Options() & opAutoAlign)) {
    // The shapes are client sizes, so the frame comes off before the snap and goes on again after
    // it.
    const QSize frame = bar_->FloatFrame();
    g.setSize(bar_->SnapFloatClient(g.size() - frame) + frame);
  }
  if (g != geometry()) setGeometry(g);
}

void TDockForm::keyPressEvent(QKeyEvent* e) {
  TForm::keyPressEvent(e);
  if (MessageHook) MessageHook(e);
}

// ---- the bar -----------------------------------------------------------------

ToxDockBar::ToxDockBar(QWidget* homeParent) : QWidget(homeParent), homeParent_(homeParent) {
  setObjectName("DockBar");
  // Mouse events that the bar does not use stop here and do not go on to the form beneath.
  setAttribute(Qt::WA_NoMousePropagation);
  resize(10, 10);
  back_ = new ToxScrollBtn(this, true);
  forward_ = new ToxScrollBtn(this, false);
  more_ = new ToxMoreBtn(this);
  back_->OnClick = [this] { SetScrollOffset(std::max(0, scrollOffset_ - 1)); };
  // There is no upper limit here: the layout's ForwardEnabled decides whether the button can be
  // pressed at all.
  forward_->OnClick = [this] { SetScrollOffset(scrollOffset_ + 1); };
  more_->OnClick = [this] { ShowHiddenControls(); };
  SetStyle(oxdAuto);
  // A bar goes with the form it belongs to, also while it floats.
  if (homeParent_) QObject::connect(homeParent_, &QObject::destroyed, this, [this] { delete this; });
}

void ToxDockBar::setVisible(bool visible) {
  // isHidden tells whether the bar itself was hidden, not whether it can be seen, so OnShow and
  // OnHide do not depend on the state of its parents.
  const bool was = !isHidden();
  QWidget::setVisible(visible);
  // Changes made while loading or inside ApplyDock are steps on the way: they run no handlers, and
  // ApplyDock sets the float window itself.
  if (loading_ || applying_) return;
  // The comparison ends the round trip when the window's OnClose hides the bar and the bar in turn
  // hides the window.
  if (dock_ == dkFloat && floatWindow_ && floatWindow_->isVisible() != visible) floatWindow_->setVisible(visible);
  if (was != visible) {
    if (visible && OnShow) OnShow();
    if (!visible && OnHide) OnHide();
  }
}

ToxDockBar::~ToxDockBar() {
  // Controls lent to the pop-up come home before the bar goes, so that they
  // go with it and the pop-up holds nothing of a bar that is gone.
  if (ToxPopupToolbar* popup = ToxPopupToolbar::Instance(false); popup && popup != this && popup->Source() == this)
    popup->ClosePopup();
  if (drag_.dragging) releaseMouse();
  // A bar destroyed before Loaded has not read its kept place, and saving would overwrite it with
  // the starting values.
  if ((options_ & opAutoSave) && !loading_) {
    try {
      TIniFile ini(PlaceFileName());
      // The object name is the section, so bars in one program need different names to keep
      // separate places.
      const std::string section = objectName().toStdString();
      ini.WriteInteger(section, "FloatLeft", FloatLeft());
      ini.WriteInteger(section, "FloatTop", FloatTop());
      ini.WriteInteger(section, "FloatWidth", FloatWidth());
      ini.WriteInteger(section, "FloatHeight", FloatHeight());
      ini.WriteInteger(section, "Dock", dock_);
    } catch (const std::exception&) {
      // A settings folder without write access loses the place, not the program.
    }
  }
  if (floatWindow_) {
    // Detached first, so that the window's handlers no longer call a bar that is being destroyed.
    floatWindow_->DetachBar();
    // The floating bar is a child in this window. Were it still there, deleting the window would
    // delete the bar a second time, from inside its own destructor.
    if (parentWidget() && parentWidget()->window() == floatWindow_) setParent(nullptr);
    delete floatWindow_;
    floatWindow_ = nullptr;
  }
}

std::string ToxDockBar::PlaceFileName() {
  // The file is named after the program: a program file viewer gives viewer.ini in the settings
  // folder, shared by its bars.
  return ConfigDir() + ExtractFileName(ProgramFileName()) + ".ini";
}

void ToxDockBar::Loaded() {
  if (options_ & opAutoSave) {
    // The place kept from the last run, kept on the screen.
    const TIniFile ini(PlaceFileName());
    const std::string section = objectName().toStdString();
    // A value missing from the file falls back to the present one, so the first run keeps the
    // bar's own settings.
    const int w = ini.ReadInteger(section, "FloatWidth", FloatWidth());
    const int h = ini.ReadInteger(section, "FloatHeight", FloatHeight());
    const QRect screen = ScreenRect();
    // The left and top are limited so that the far edges stay on the screen: at a width of 300 on
    // a screen of 1920, a kept left of 1800 becomes 1620.
    floatRect_ = QRect(std::min(ini.ReadInteger(section, "FloatLeft", FloatLeft()), screen.width() - w),
                       std::min(ini.ReadInteger(section, "FloatTop", FloatTop()), screen.height() - h), w, h);
    const int d = ini.ReadInteger(section, "Dock", dock_);
    // A number outside the known places is ignored. SetDock only records the place here, since
    // ApplyDock does nothing while loading_ is set.
    if (d >= dkFloat && d <= dkRight) SetDock(static_cast<TDockAlign>(d));
  }
  // This must come before the next two calls, which return at once while loading_ is set.
  loading_ = false;
  EnsureFloatWindow();
  ApplyDock();
}

void ToxDockBar::SetCaption(const std::string& c) {
  caption_ = c;
  if (floatWindow_) floatWindow_->SetCaption(c);
}

void ToxDockBar::SetBorderWidth(int v) {
  borderWidth_ = std::max(0, v);
  Realign();
}

void ToxDockBar::SetColor(TColor c) {
  color_ = c;
  update();
}

void ToxDockBar::SetDock(TDockAlign v) {
  if (v == dock_) return;
  // Only real sides are remembered here, so the last one is still known while the bar floats.
  if (dock_ != dkFloat) lastDockedSide_ = dock_;
  dock_ = v;
  ApplyDock();
}

// alClient is not a place to dock: ApplyDock gives it to the bar inside the float window, and
// taking it here would change the dock.
void ToxDockBar::SetAlign(TAlign a) {
  // The alignments and the places share their order.
  if (a != alClient) SetDock(static_cast<TDockAlign>(a));
}

void ToxDockBar::SetOptions(TOptions v) {
  if (v == options_) return;
  // The exclusive or leaves only the bits that differ, so the border style is set again only when
  // opSizeable itself has changed.
  const bool sizeableChanged = (v ^ options_) & opSizeable;
  options_ = v;
  if (floatWindow_ && sizeableChanged) floatWindow_->SetBorderStyle((v & opSizeable) ? bsSizeToolWin : bsToolWindow);
  if (floatWindow_) floatWindow_->SetBorderIcons((v & opCloseBox) ? TBorderIcons{biSystemMenu} : TBorderIcons{0});
  if (floatWindow_) floatWindow_->SetCaptionBar((v & opCaption) != 0);
  UpdateSystemButtons();
  Realign();
  update();
}

// style_ keeps what was asked for and resolvedStyle_ what is drawn. Automatic becomes the Windows
// 3.1 look without the new style controls; otherwise the system's minor version decides between
// the two later looks.
void ToxDockBar::SetStyle(TDockBarStyle v) {
  style_ = v;
  if (v != oxdAuto) {
    resolvedStyle_ = v;
  } else if (!FrameMetrics().NewStyleControls) {
    resolvedStyle_ = oxdWin31;
  } else {
    const bool win98Look = kOsIdentity.NewStyleControls && kOsIdentity.MinorVersion != 0;
    resolvedStyle_ = win98Look ? oxdWin98 : oxdWin97;
  }
  Realign();
  update();
}

void ToxDockBar::SetDockHeight(int v) {
  dockHeight_ = std::max(v, MinDockSize);
  // While loading, only the number is kept; ApplyDock gives the bar its size later.
  if (Horizontal() && !loading_) resize(width(), dockHeight_);
}

void ToxDockBar::SetDockWidth(int v) {
  dockWidth_ = std::max(v, MinDockSize);
  if ((dock_ == dkLeft || dock_ == dkRight) && !loading_) resize(dockWidth_, height());
}

void ToxDockBar::SetGapSize(int v) {
  gapSize_ = v;
  Realign();
}

void ToxDockBar::SetScrollButtons(bool v) {
  scrollButtons_ = v;
  // Scrolling and the more button exclude each other: turning one on turns the other off, here and
  // in SetMoreButton.
  if (v) moreButton_ = false;
  UpdateSystemButtons();
  Realign();
}

void ToxDockBar::SetMoreButton(bool v) {
  moreButton_ = v;
  if (v) scrollButtons_ = false;
  UpdateSystemButtons();
  Realign();
}

void ToxDockBar::SetScrollOffset(int v) {
  v = std::max(0, v);
  if (v == scrollOffset_) return;
  scrollOffset_ = v;
  Realign();
  update();
}

void ToxDockBar::SetFloatLeft(int v) {
  // The rectangle is kept even without a window, and EnsureFloatWindow gives it to the window when
  // that is made.
  floatRect_.moveLeft(v);
  if (floatWindow_) floatWindow_->SetBounds(v, floatWindow_->Top(), floatWindow_->Width(), floatWindow_->Height());
}

void ToxDockBar::SetFloatTop(int v) {
  floatRect_.moveTop(v);
  if (floatWindow_) floatWindow_->SetBounds(floatWindow_->Left(), v, floatWindow_->Width(), floatWindow_->Height());
}

void ToxDockBar::SetFloatWidth(int v) {
  // Set before the window changes size, because the rearrangement that follows uses it to let the
  // width lead.
  verticalSizing_ = false;
  floatRect_.setWidth(v);
  if (floatWindow_) floatWindow_->SetBounds(floatWindow_->Left(), floatWindow_->Top(), v, floatWindow_->Height());
}

void ToxDockBar::SetFloatHeight(int v) {
  const bool saved = verticalSizing_;
  // The height leads for this change only; the earlier direction is put back at the end.
  verticalSizing_ = true;
  floatRect_.setHeight(v);
  if (floatWindow_) floatWindow_->SetBounds(floatWindow_->Left(), floatWindow_->Top(), floatWindow_->Width(), v);
  verticalSizing_ = saved;
}

void ToxDockBar::FloatWindowMoved() {
  if (!floatWindow_) return;
  floatRect_ = QRect(floatWindow_->Left(), floatWindow_->Top(), floatWindow_->Width(), floatWindow_->Height());
}

void ToxDockBar::EnsureFloatWindow() {
  // Made once, and never while loading, when the options and the place may still change.
  if (floatWindow_ || loading_) return;
  floatWindow_ = new TDockForm(this);
  // Floating, the bar stays above the window it belongs to, as the windows
  // that window owns do.
  if (homeParent_) floatWindow_->SetBelongsTo(homeParent_->window());
  if (!floatRect_.isEmpty()) floatWindow_->SetBounds(floatRect_.x(), floatRect_.y(), floatRect_.width(), floatRect_.height());
}

bool ToxDockBar::OverflowInForce() const {
  if (!(options_ & opAutoAlign)) return false;
  int count = 0;
  for (QObject* o : children())
    if (qobject_cast<QWidget*>(o)) ++count;
  // The bar's three system buttons are children too, so more than 3 means at least one other
  // control.
  return count > 3;
}

void ToxDockBar::UpdateSystemButtons() {
  if (loading_) return;
  const bool docked = dock_ != dkFloat;
  const bool scroll = OverflowInForce() && scrollButtons_ && docked;
  const bool more = OverflowInForce() && moreButton_ && docked;
  // The arrows follow the bar's direction: left and right on a horizontal bar, up and down on a
  // vertical one.
  back_->SetGlyph(Horizontal() ? TSystemGlyph::Left : TSystemGlyph::Up);
  forward_->SetGlyph(Horizontal() ? TSystemGlyph::Right : TSystemGlyph::Down);
  back_->setVisible(scroll);
  forward_->setVisible(scroll);
  more_->setVisible(more);
}

void ToxDockBar::ApplyDock() {
  if (loading_ || applying_) return;
  // Resizing and moving to another parent would each start an arrangement of a half-changed bar.
  // The flag holds them back until the single Realign at the end.
  applying_ = true;
  const bool shown = !isHidden();
  if (dock_ == dkFloat) {
    EnsureFloatWindow();
    // A width and height under 30 together count as no size yet, and the window takes the bar's
    // natural size in one row. A 12 by 10 rectangle is replaced, a 100 by 40 one is kept.
    if (floatRect_.width() + floatRect_.height() < 30) {
      floatRect_.setSize(NaturalSize(true) + FloatFrame());
    } else {
      // The window keeps its rectangle, in the arrangement of the controls
      // nearest to it (the shape a drag's outline showed).
      floatRect_.setSize(FloatShapeNear(floatRect_.size()));
      // Without this, ArrangeFloating would put the controls in one row and lose the shape just
      // chosen.
      fitPending_ = false;
      // The bar may still have its docked size when Realign runs; with the request noted,
      // ArrangeFloating works from the new size instead.
      if ((options_ & opAutoSize) && (options_ & opAutoAlign)) requestedClient_ = floatRect_.size() - FloatFrame();
    }
    floatWindow_->SetBounds(floatRect_.x(), floatRect_.y(), floatRect_.width(), floatRect_.height());
    // The docked alignment is dropped before the move and alClient is set after it, so the old
    // side does not count inside the window.
    setProperty("qx_align", static_cast<int>(alNone));
    Reparent(this, floatWindow_->Client(), QPoint(0, 0));
    SetWidgetAlign(this, alClient);
    floatWindow_->setVisible(shown);
  } else {
    // The window is hidden and kept with its rectangle, ready for the next time the bar floats.
    if (floatWindow_) floatWindow_->hide();
    if (homeParent_) Reparent(this, homeParent_, QPoint(0, 0));
    const bool horizontal = Horizontal();
    if (horizontal)
      resize(width(), dockHeight_);
    else
      resize(dockWidth_, height());
    SetWidgetAlign(this, dock_ == dkTop ? alTop : dock_ == dkBottom ? alBottom : dock_ == dkLeft ? alLeft : alRight);
  }
  // An offset counted for the former place means nothing in the new one, so each change of place
  // starts unscrolled.
  scrollOffset_ = 0;
  UpdateSystemButtons();
  applying_ = false;
  Realign();
  update();
  // Called last, with the bar in its final place, and for floating as well as for a side.
  if (OnDocked) OnDocked();
}

std::vector<QWidget*> ToxDockBar::LayoutChildren() const {
  std::vector<QWidget*> list;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // Left out are windows, the bar's own buttons and children aligned to an edge, which
    // AlignInside places. Hidden controls stay in the list, and Items marks them as not visible.
    if (!w || w->isWindow() || IsSystemButton(w) || WidgetAlign(w) != alNone) continue;
    list.push_back(w);
  }
  return list;
}

std::vector<TDockItem> ToxDockBar::Items(const std::vector<QWidget*>& controls) const {
  std::vector<TDockItem> items;
  for (QWidget* w : controls) {
    // Visibility is read with isHidden, so controls count as shown even while the bar itself is
    // not yet on the screen.
    TDockItem it{w->x(), w->y(), w->width(), w->height(), !w->isHidden(), dynamic_cast<ToxSpace*>(w) != nullptr, false};
    if (auto* s = dynamic_cast<ToxSpace*>(w)) it.Horizontal = s->Horizontal;
    items.push_back(it);
  }
  return items;
}

void ToxDockBar::Apply(const std::vector<QWidget*>& controls, const std::vector<TDockItem>& items) {
  // controls and items run in parallel, index for index. Sorting therefore returns a list of
  // indexes and leaves both vectors in their order.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const TDockItem& it = items[i];
    controls[i]->setGeometry(it.Left, it.Top, it.Width, it.Height);
    if (auto* s = dynamic_cast<ToxSpace*>(controls[i])) s->Horizontal = it.Horizontal;
  }
}

void ToxDockBar::Realign() {
  if (loading_ || applying_ || arranging_) return;
  // While the pop-up holds some of this bar's controls, an arrangement would count without them
  // and close up their places.
  if (ToxPopupToolbar* popup = ToxPopupToolbar::Instance(false); popup && popup != this && popup->Source() == this)
    return;  // the pop-up holds our set-aside controls
  if (dock_ == dkFloat)
    ArrangeFloating();
  else
    ArrangeDocked();
}

std::vector<int> ToxDockBar::SortControls(const std::vector<QWidget*>& controls, const std::vector<TDockItem>& items) {
  const std::vector<int> order = SortDockItems(items);
  sorted_.clear();
  for (int i : order) sorted_.push_back(controls[static_cast<std::size_t>(i)]);
  return order;
}

TDockLayoutParams ToxDockBar::LayoutParams() const {
  TDockLayoutParams p;
  p.SpacesSize = spacesSize_;
  p.GapSize = gapSize_;
  return p;
}

void ToxDockBar::ArrangeDocked() {
  // The resizes below come back through resizeEvent to Realign, which returns while this is set.
  arranging_ = true;
  const std::vector<QWidget*> controls = LayoutChildren();
  std::vector<TDockItem> items = Items(controls);
  const std::vector<int> order = SortControls(controls, items);
  hidden_.clear();
  const bool horizontal = Horizontal();
  if (options_ & opAutoSize) {
    const TDockMeasures m = Measure(items, spacesSize_, gapSize_);
    const QSize aligned = AlignedRoom();
    const bool align = options_ & opAutoAlign;
    // The thickness is the arranged controls plus the aligned children plus the border. Both
    // directions are worked out, so the other one is ready when the bar changes sides.
    dockHeight_ = DockThickness(align ? m.RowHeight + aligned.height() : 0, borderWidth_);
    dockWidth_ = DockThickness(align ? m.MaxWidth + aligned.width() : 0, borderWidth_);
  }
  if (horizontal && height() != dockHeight_) resize(width(), dockHeight_);
  if (!horizontal && width() != dockWidth_) resize(dockWidth_, height());
  // Read after the resizes above, so the layout works with the new size.
  TLayoutRect r{0, 0, width(), height()};
  // Room for the grip that paintEvent draws: two ridges of 3 pixels, and a gap of at least 2. A
  // gap of 4 shifts the controls by 10, a gap of 0 by 8.
  if (resolvedStyle_ == oxdWin98) (horizontal ? r.Left : r.Top) += std::max(gapSize_, 2) + 6;
  r = AlignInside(r);
  if (options_ & opAutoAlign) {
    TDockLayoutParams p = LayoutParams();
    p.ScrollOffset = scrollOffset_;
    if (OverflowInForce()) p.Overflow = scrollButtons_ ? TOverflow::Scroll : moreButton_ ? TOverflow::More : TOverflow::None;
    const TDockedLayout l = LayoutDocked(items, order, r, horizontal, p, true);
    Apply(controls, items);
    // An empty rectangle leaves a button where it was; whether it can be used is set by the
    // enabled flags below.
    auto place = [](QWidget* b, const TLayoutRect& rc) {
      if (rc.Width() > 0 || rc.Height() > 0) b->setGeometry(rc.Left, rc.Top, rc.Width(), rc.Height());
    };
    if (l.Overflows) {
      place(more_, l.More);
      place(back_, l.Back);
      place(forward_, l.Forward);
    }
    // A back button without a place is closed up along the bar and keeps its size across it.
    if (p.Overflow == TOverflow::Scroll && l.Back.Width() == 0 && l.Back.Height() == 0)
      back_->resize(horizontal ? 0 : back_->width(), horizontal ? back_->height() : 0);
    // Disabling also ends a press that is still held, through changeEvent, so a held scroll button
    // stops at the end of its way.
    back_->setEnabled(l.BackEnabled);
    forward_->setEnabled(l.ForwardEnabled);
    more_->setEnabled(l.MoreEnabled);
    // The buttons can lie over controls that run past the edge, so they go on top.
    back_->raise();
    forward_->raise();
    more_->raise();
    // Controls that found no room are remembered with the place the layout gave them;
    // ShowHiddenControls opens the pop-up only when there are some.
    for (const TSetAside& s : l.Hidden) hidden_.push_back({controls[static_cast<std::size_t>(s.Index)], s.Top, s.Left});
  }
  arranging_ = false;
}

QSize ToxDockBar::AlignedRoom() const {
  QSize room(0, 0);
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w->isHidden() || IsSystemButton(w)) continue;
    const TAlign a = WidgetAlign(w);
    // Children at the left or right cost width, those at the top or bottom height: one 20 wide at
    // the left and one 15 high at the top give 20 by 15. Hidden ones cost nothing.
    if (a == alLeft || a == alRight) room.rwidth() += w->width();
    if (a == alTop || a == alBottom) room.rheight() += w->height();
  }
  return room;
}

TLayoutRect ToxDockBar::AlignInside(TLayoutRect r) {
  // The border first; the aligned children take their edges of what is
  // left, the arranged controls the rest.
  r = {r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_};
  if (r.Width() <= 0 || r.Height() <= 0) return r;
  const QRect rest = AlignChildren(this, QRect(r.Left, r.Top, r.Width(), r.Height()));
  // QRect's right and bottom are the last pixels inside, while TLayoutRect ends one beyond them.
  return {rest.left(), rest.top(), rest.right() + 1, rest.bottom() + 1};
}

QSize ToxDockBar::FloatFrame() const {
  TFrameSizes f;
  if (floatWindow_) {
    f = floatWindow_->NCSizes();
  } else {
    // Before the window exists, its frame is worked out from the border style that the options
    // would give it.
    f = FrameSizesFor((options_ & opSizeable) ? bsSizeToolWin : bsToolWindow);
    if (!(options_ & opCaption)) f.CaptionHeight = 0;
  }
  // The frame counts on both sides, the caption once: a frame of 4 and a caption of 16 give 8 by
  // 24.
  return QSize(2 * f.FrameWidth, 2 * f.FrameHeight + f.CaptionHeight);
}

QSize ToxDockBar::SnapFloatClient(QSize requested) const {
  // The shapes are those of the arranged controls: the border and the
  // aligned children come on top.
  const QSize extra = QSize(2 * borderWidth_, 2 * borderWidth_) + AlignedRoom();
  // With a border of 2 and no aligned children, a request for 104 by 54 is compared with the
  // shapes as 100 by 50, and the 4 pixels are added to the result.
  const TLayoutSize s =
      SnapToShape(shapes_, {requested.width() - extra.width(), requested.height() - extra.height()}, verticalSizing_);
  return QSize(s.Width, s.Height) + extra;
}

void ToxDockBar::ArrangeFloating() {
  if (!(options_ & opAutoAlign)) return;
  arranging_ = true;
  const std::vector<QWidget*> controls = LayoutChildren();
  std::vector<TDockItem> items = Items(controls);
  const std::vector<int> order = SortControls(controls, items);
  TDockLayoutParams p = LayoutParams();
  if ((options_ & opAutoSize) && floatWindow_) {
    // While the user sizes the window, the shapes from BeginUserSizing stay in force, so the
    // choices do not change under the pointer as the controls move.
    if (!userSizing_) shapes_ = FloatShapes(items, order, p);
    // A shape asked for and not yet taken stands for the size the bar will
    // have: the bar's size may still be the old one.
    QSize wanted = SnapFloatClient(requestedClient_.isValid() ? requestedClient_ : size());
    // During sizing the user's shape wins; the fit stays pending until the sizing is over.
    if (fitPending_ && !userSizing_ && !shapes_.empty()) {
      // Changed controls: the window takes one row of them all.
      wanted = QSize(shapes_.front().Width, shapes_.front().Height) + QSize(2 * borderWidth_, 2 * borderWidth_) +
               AlignedRoom();
      fitPending_ = false;
    }
    // The window is asked for its shape; the controls are placed in the
    // room the bar has now, and again when the window has taken the shape
    // (its resize comes back here), so that none stands outside the window
    // while it has not.
    if (wanted == size()) {
      // The bar has the size it wanted, so no request is open any longer.
      requestedClient_ = QSize();
    } else if (wanted != requestedClient_) {
      // Noted before it is asked for. The next pass that wants the same size sends nothing, so a
      // window that does not take it is not asked again without end.
      requestedClient_ = wanted;
      if (inResize_) {
        // Within the bar's own resize the window's new size would not reach
        // the bar (its parent is still busy aligning it): it is asked for
        // once the resize is over.
        QPointer<ToxDockBar> self(this);
        // By the time this runs the bar can be gone, docked, or already at its size, so each of
        // these is tested again.
        QTimer::singleShot(0, this, [self] {
          if (self && self->floatWindow_ && self->requestedClient_.isValid() && self->dock_ == dkFloat)
            self->floatWindow_->SetClientSize(self->requestedClient_.width(), self->requestedClient_.height());
        });
      } else {
        floatWindow_->SetClientSize(wanted.width(), wanted.height());
      }
    }
  }
  const TLayoutRect r = AlignInside({0, 0, width(), height()});
  LayoutWrapped(items, order, r, p, true);
  Apply(controls, items);
  arranging_ = false;
}

QSize ToxDockBar::FloatShapeNear(QSize window) {
  // Without both options a floating bar has no fixed shapes, and the size asked for stands.
  if (!(options_ & opAutoSize) || !(options_ & opAutoAlign)) return window;
  const std::vector<QWidget*> controls = LayoutChildren();
  const std::vector<TDockItem> items = Items(controls);
  if (!userSizing_) shapes_ = FloatShapes(items, SortDockItems(items), LayoutParams());
  if (shapes_.empty()) return window;
  const QSize frame = FloatFrame();
  return SnapFloatClient(window - frame) + frame;
}

void ToxDockBar::BeginUserSizing(bool vertical) {
  userSizing_ = true;
  // A request still open from before would compete with the size the user is now choosing.
  requestedClient_ = QSize();
  verticalSizing_ = vertical;
  const std::vector<QWidget*> controls = LayoutChildren();
  const std::vector<TDockItem> items = Items(controls);
  TDockLayoutParams p = LayoutParams();
  // Computed once for the whole sizing; ArrangeFloating does not replace them until EndUserSizing.
  shapes_ = FloatShapes(items, SortDockItems(items), p);
}

void ToxDockBar::EndUserSizing() { userSizing_ = false; }

QSize ToxDockBar::NaturalSize(bool horizontal) {
  std::vector<QWidget*> controls = LayoutChildren();
  std::vector<TDockItem> items = Items(controls);
  TDockLayoutParams p = LayoutParams();
  // With 1 << 20 (1048576) pixels each way, the controls have all the room they need. Only the
  // measured size is used, and the items are local copies, so no control moves.
  const TDockedLayout l = LayoutDocked(items, SortDockItems(items), {0, 0, 1 << 20, 1 << 20}, horizontal, p, false);
  return QSize(l.Measured.Width + 2 * borderWidth_, l.Measured.Height + 2 * borderWidth_) + AlignedRoom();
}

void ToxDockBar::ShowHiddenControls() {
  if (hidden_.empty()) return;
  ToxPopupToolbar* popup = ToxPopupToolbar::Instance();
  popup->Open(this, ScreenRectOf(more_));
}

QRect ToxDockBar::ScreenRectOf(QWidget* w) const {
  if (w == nullptr) return {};
  // A form gives its own outer rectangle; for other widgets it is their area mapped to the screen.
  if (auto* f = dynamic_cast<TForm*>(w)) return QRect(f->Left(), f->Top(), f->Width(), f->Height());
  return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// ---- painting and events -----------------------------------------------------

void ToxDockBar::paintEvent(QPaintEvent*) {
  using namespace skin;
  QImage image(size(), QImage::Format_RGB32);
  {
  // The canvas finishes its drawing when it goes.
  TCanvas canvas(&image);
  const TRect r{0, 0, width(), height()};
  // Indexed by BackgroundStyle, so the entries must stay in the order of that enumeration.
  static const ToxBackgroundStyle kStyles[] = {oxbSolid, oxbPictureClip, oxbPictureStretch, oxbPicturePattern, oxbGradient,
                                               oxbVertGradient};
  TGradient gradient;
  gradient.SetStartColor(BackgroundGradient);
  gradient.Direction = BackgroundStyle == oxdVertGradient ? 1 : 0;
  PaintBackground(canvas, r, kStyles[BackgroundStyle], color_, BackgroundPicture, &gradient);
  TRect f = r;
  // A docked bar draws its own edge; a floating one has the window's frame around it and needs a
  // line only in the case at the end.
  if (dock_ != dkFloat) {
    switch (resolvedStyle_) {
      case oxdWin31:
        DrawFrame3D(canvas, f, clWindowFrame, 1, clWindowFrame);
        DrawFrame3D(canvas, f, clBtnHighlight, 1, clBtnShadow);
        break;
      case oxdWin95:
      case oxdWin97:
      case oxdWin98:
        DrawFrame3D(canvas, f, clBtnShadow, 1, clBtnHighlight);
        DrawFrame3D(canvas, f, clBtnHighlight, 1, clBtnShadow);
        break;
      default: break;
    }
    if (resolvedStyle_ == oxdWin98) {
      const int b = borderWidth_;
      for (int k = 0; k < 2; ++k) {
        // With a border of 2 the ridges of a horizontal bar cover 2 to 5 and 5 to 8, within the
        // room that ArrangeDocked keeps free.
        TRect g = Horizontal() ? TRect{b + 3 * k, b, b + 3 * k + 3, height() - b} : TRect{b, b + 3 * k, width() - b, b + 3 * k + 3};
        DrawFrame3D(canvas, g, clBtnHighlight, 1, clBtnShadow);
      }
    }
  } else if (resolvedStyle_ == oxdWin31 ||
             (resolvedStyle_ > 1 && !(options_ & opSizeable) && !FrameMetrics().NewStyleControls)) {
    DrawFrame3D(canvas, f, clBtnHighlight, 1, clBtnShadow);
  }
  }
  QPainter p(this);
  p.drawImage(0, 0, image);
  if (OnPaint) OnPaint();
}

void ToxDockBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A docked bar resized by hand keeps the new thickness.
  if (!(options_ & opAutoSize) && !applying_ && !arranging_ && dock_ != dkFloat) {
    if (Horizontal())
      dockHeight_ = std::max(MinDockSize, height());
    else
      dockWidth_ = std::max(MinDockSize, width());
  }
  // Tells ArrangeFloating that a new window size has to wait until this resize is over.
  inResize_ = true;
  Realign();
  inResize_ = false;
}

void ToxDockBar::childEvent(QChildEvent* e) {
  QWidget::childEvent(e);
  if (auto* w = qobject_cast<QWidget*>(e->child()); w && e->type() == QEvent::ChildAdded && !IsSystemButton(w))
    w->installEventFilter(this);
  if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
    fitPending_ = true;
    // One control more or less can decide whether the scroll and more buttons are needed at all.
    UpdateSystemButtons();
    // The child can still be in its constructor when it is added, without its final size, so the
    // arrangement waits for the event loop.
    QTimer::singleShot(0, this, [this] { Realign(); });
  }
}

bool ToxDockBar::eventFilter(QObject* watched, QEvent* e) {
  // A control shown, hidden or resized changes the arrangement (not the
  // bar's own scroll and more buttons, which it shows and hides itself).
  if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && watched->parent() == this &&
      !arranging_ && !IsSystemButton(static_cast<QWidget*>(watched))) {
    fitPending_ = true;
    // The filter sees the event before the control does, so the arrangement runs later, when the
    // change is complete.
    QTimer::singleShot(0, this, [this] { Realign(); });
  }
  return QWidget::eventFilter(watched, e);
}

void ToxDockBar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (e->spontaneous()) return;
}

void ToxDockBar::hideEvent(QHideEvent* e) { QWidget::hideEvent(e); }

}  // namespace qx
