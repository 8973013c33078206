#include "platform/ui/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"

namespace qx {

namespace {
QPointer<TMainForm> g_mainForm;
}

TForm::TForm(TFormStyle style) : QWidget(nullptr), style_(style) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  client_ = new QWidget(this);
  client_->installEventFilter(this);
  layout_->addWidget(client_, 1);
  setFocusPolicy(Qt::StrongFocus);
  resize(320, 240);
  SetColor(color_);
  setWindowFlags(TopLevelFlags());
}

TForm::~TForm() {
  if (keyPreview_) qApp->removeEventFilter(this);
  if (loop_) loop_->quit();
  if (handle_) ReleaseHandle(handle_);
  // A child form deleted on its own takes its frame along.
  // (Through QObject only: the frame may itself be in destruction.)
  if (QObject* frame = subGuard_.data())
    if (frame == static_cast<QObject*>(parentWidget())) frame->deleteLater();
}

std::string TForm::Caption() const { return FromQ(windowTitle()); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(ToQ(caption)); }

QWidget* TForm::Frame() const {
  if (QMdiSubWindow* s = SubWindow()) return s;
  return const_cast<TForm*>(this);
}

QMargins TForm::FrameMargins() const {
  QWindow* w = windowHandle();
  return w ? w->frameMargins() : QMargins();
}

int TForm::Left() const {
  if (QMdiSubWindow* s = SubWindow()) return s->x();
  return geometry().x() - FrameMargins().left();
}
int TForm::Top() const {
  if (QMdiSubWindow* s = SubWindow()) return s->y();
  return geometry().y() - FrameMargins().top();
}
int TForm::Width() const {
  if (QMdiSubWindow* s = SubWindow()) return s->width();
  QMargins m = FrameMargins();
  return QWidget::width() + m.left() + m.right();
}
int TForm::Height() const {
  if (QMdiSubWindow* s = SubWindow()) return s->height();
  QMargins m = FrameMargins();
  return QWidget::height() + m.top() + m.bottom();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (QMdiSubWindow* s = SubWindow()) {
    s->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    return;
  }
  // The frame's size is known once the window exists.
  if (!windowHandle()) create();
  QMargins m = FrameMargins();
  setGeometry(left + m.left(), top + m.top(), std::max(width - m.left() - m.right(), 0),
              std::max(height - m.top() - m.bottom(), 0));
}

int TForm::ClientWidth() const { return QWidget::width(); }

int TForm::ClientHeight() const {
  int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  return std::max(QWidget::height() - menu, 0);
}

void TForm::SetClientSize(int width, int height) {
  int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
  if (SubWindow()) {
    int dw = SubWindow()->width() - QWidget::width(), dh = SubWindow()->height() - QWidget::height();
    SubWindow()->resize(width + dw, height + menu + dh);
  }
  resize(width, height + menu);
}

TPoint TForm::ClientOrigin() const {
  QPoint p = client_->mapToGlobal(QPoint(0, 0));
  if (!client_->isVisible()) {
    // Before the layout has run the client sits below the menu bar.
    int menu = menuBar_ ? menuBar_->sizeHint().height() : 0;
    p = mapToGlobal(QPoint(0, menu));
  }
  return {p.x(), p.y()};
}

void TForm::SetColor(TColor c) {
  color_ = c;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(c));
  setPalette(pal);
  setAutoFillBackground(true);
}

TMainForm* TForm::Host() const {
  TMainForm* host = TMainForm::Current();
  return host == this ? nullptr : host;
}

Qt::WindowFlags TForm::TopLevelFlags() const {
  Qt::WindowFlags f;
  if (style_ == fsStayOnTop) {
    f = Qt::Tool | Qt::WindowStaysOnTopHint;
  } else {
    switch (border_) {
      case bsDialog: f = Qt::Dialog; break;
      case bsToolWindow:
      case bsSizeToolWin: f = Qt::Tool; break;
      default: f = Qt::Window; break;
    }
  }
  if (border_ == bsNone) f |= Qt::FramelessWindowHint;
  return f;
}

void TForm::ApplyStyle() {
  const bool wasVisible = Visible();
  const QRect bounds(Left(), Top(), Width(), Height());
  TMainForm* host = style_ == fsMDIChild ? Host() : nullptr;
  if (host) {
    if (!SubWindow()) {
      setParent(nullptr);
      sub_ = new QMdiSubWindow;
      subGuard_ = sub_;
      sub_->setAttribute(Qt::WA_DeleteOnClose, false);
      sub_->setWidget(this);
      sub_->installEventFilter(this);
      host->area_->addSubWindow(sub_);
      sub_->resize(bounds.size());
    }
    sub_->setWindowFlags(border_ == bsNone ? Qt::SubWindow | Qt::FramelessWindowHint : Qt::SubWindow);
    // A child window appears on Show, not when it gets its style: the
    // parts its class makes after this appear with it.
    if (!wasVisible) sub_->hide();
  } else {
    if (QMdiSubWindow* s = SubWindow()) {
      sub_ = nullptr;
      subGuard_ = nullptr;
      s->removeEventFilter(this);
      s->setWidget(nullptr);
      if (QMdiArea* area = s->mdiArea()) area->removeSubWindow(s);
      s->deleteLater();
    }
    setParent(nullptr, TopLevelFlags());
    resize(bounds.size());
  }
  if (wasVisible) Show();
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == style_) return;
  style_ = style;
  ApplyStyle();
}

void TForm::SetBorderStyle(TFormBorderStyle border) {
  if (border == border_) return;
  border_ = border;
  ApplyStyle();
}

TWindowState TForm::WindowState() const {
  Qt::WindowStates s = Frame()->windowState();
  if (s & Qt::WindowMinimized) return wsMinimized;
  if (s & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  QWidget* f = Frame();
  switch (state) {
    case wsNormal: f->setWindowState(f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case wsMinimized: f->setWindowState((f->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
  }
}

void TForm::Show() {
  if (style_ == fsMDIChild && !SubWindow() && Host()) ApplyStyle();
  if (SubWindow()) {
    QWidget::show();
    SubWindow()->show();
    SubWindow()->raise();
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    show();
    raise();
  }
}

void TForm::Hide() { Frame()->hide(); }

bool TForm::Visible() const { return Frame()->isVisible() && (!SubWindow() || isVisibleTo(SubWindow())); }

void TForm::Close() {
  if (closing_) return;
  Frame()->close();
}

void TForm::BringToFront() {
  Frame()->raise();
  if (SubWindow()) {
    if (QMdiArea* area = SubWindow()->mdiArea()) area->setActiveSubWindow(SubWindow());
  } else {
    activateWindow();
  }
}

void TForm::Release() {
  if (SubWindow())
    SubWindow()->deleteLater();
  else
    deleteLater();
}

int TForm::ShowModal() { return Interaction().ShowModal(*this); }

int TForm::ExecModal() {
  QPointer<TForm> self(this);
  modalResult_ = mrNone;
  QEventLoop loop;
  loop_ = &loop;
  Frame()->setWindowModality(Qt::ApplicationModal);
  Show();
  if (modalResult_ == mrNone && Visible()) loop.exec(QEventLoop::DialogExec);
  if (!self) return mrCancel;
  loop_ = nullptr;
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  Hide();
  Frame()->setWindowModality(Qt::NonModal);
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (loop_ && result != mrNone) loop_->quit();
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menuBar_) {
    layout_->removeWidget(menuBar_);
    menuBar_->hide();
    menuBar_ = nullptr;
  }
  if (menu) {
    menuBar_ = menu->Bar();
    menuBar_->setParent(this);
    menuBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout_->insertWidget(0, menuBar_, 0);
    menuBar_->show();
  }
}

THandle TForm::Handle() {
  if (!handle_) {
    handle_ = AllocateHandle(this, [this](unsigned msg, std::intptr_t w, std::intptr_t l) {
      return WndProc(msg, w, l);
    });
  }
  return handle_;
}

std::intptr_t TForm::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  return OnMessage ? OnMessage(msg, wParam, lParam) : 0;
}

void TForm::DoCreate() {
  if (OnCreate) Guarded(OnCreate);
}
void TForm::DoShow() {
  if (OnShow) Guarded(OnShow);
}
void TForm::DoHide() {
  if (OnHide) Guarded(OnHide);
}
void TForm::DoActivate() {
  if (OnActivate) Guarded(OnActivate);
}
void TForm::DoDeactivate() {
  if (OnDeactivate) Guarded(OnDeactivate);
}
bool TForm::DoCloseQuery() {
  bool can = true;
  if (OnCloseQuery) Guarded([&] { OnCloseQuery(can); });
  return can;
}
void TForm::DoClose(TCloseAction& action) {
  if (OnClose) Guarded([&] { OnClose(action); });
}
void TForm::DoResize() {
  if (OnResize) Guarded(OnResize);
}

void TForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!e->spontaneous()) DoShow();
}

void TForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (!e->spontaneous()) DoHide();
  if (loop_ && !isVisible()) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    loop_->quit();
  }
}

void TForm::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->ignore();
    return;
  }
  closing_ = true;
  QPointer<TForm> self(this);
  bool accept = DoCloseQuery();
  TCloseAction action = caNone;
  if (accept) {
    action = loop_ ? caHide : (style_ == fsMDIChild && SubWindow() ? caMinimize : caHide);
    DoClose(action);
  }
  if (!self) return;
  closing_ = false;
  if (!accept || action == caNone) {
    e->ignore();
    return;
  }
  if (loop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  switch (action) {
    case caNone: break;
    case caHide: e->accept(); break;
    case caMinimize:
      e->ignore();
      SetWindowState(wsMinimized);
      break;
    case caFree:
      e->accept();
      Release();
      break;
  }
  TApplication* app = TApplication::Instance();
  if (app && app->MainForm() == this) app->Terminate();
}

void TForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  DoResize();
}

void TForm::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (OnMove && !SubWindow()) Guarded(OnMove);
}

void TForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && !SubWindow()) {
    if (isActiveWindow())
      DoActivate();
    else
      DoDeactivate();
  }
}

namespace {
// Runs a key handler; true when it consumed the key.
bool KeyHandled(const std::function<void(int&, Qt::KeyboardModifiers)>& handler, QKeyEvent* e) {
  if (!handler) return false;
  int key = e->key();
  Guarded([&] { handler(key, e->modifiers()); });
  return key == 0;
}
}  // namespace

void TForm::SetKeyPreview(bool on) {
  if (on == keyPreview_) return;
  keyPreview_ = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

void TForm::keyPressEvent(QKeyEvent* e) {
  if (!keyPreview_ && KeyHandled(OnKeyDown, e)) return;
  QWidget::keyPressEvent(e);
}

void TForm::keyReleaseEvent(QKeyEvent* e) {
  if (!keyPreview_ && KeyHandled(OnKeyUp, e)) return;
  QWidget::keyReleaseEvent(e);
}

void TForm::mousePressEvent(QMouseEvent* e) {
  QPoint p = client_->mapFrom(this, e->position().toPoint());
  if (OnMouseDown) Guarded([&] { OnMouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TForm::mouseReleaseEvent(QMouseEvent* e) {
  QPoint p = client_->mapFrom(this, e->position().toPoint());
  if (OnMouseUp) Guarded([&] { OnMouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
}

void TForm::mouseMoveEvent(QMouseEvent* e) {
  QPoint p = client_->mapFrom(this, e->position().toPoint());
  if (OnMouseMove) Guarded([&] { OnMouseMove(e->buttons(), e->modifiers(), p.x(), p.y()); });
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::ChildAdded) {
    // A widget put on the client area of a form that is on screen appears
    // as a control of the form does, unless its maker shows or hides it
    // first.  It is still being built here, so this waits for the loop.
    QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
    if (child && child->isWidgetType() && client_->isVisible())
      QMetaObject::invokeMethod(
          client_,
          [client = client_, child] {
            auto* w = qobject_cast<QWidget*>(child.data());
            if (w && !w->isWindow() && w->parentWidget() == client && client->isVisible() &&
                !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
              w->show();
          },
          Qt::QueuedConnection);
  }
  if (watched == subGuard_.data() && event->type() == QEvent::Move && OnMove) Guarded(OnMove);
  if (keyPreview_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // Keys bound for one of this form's own controls (not those of a child
    // form), seen once: at the widget that receives them first.
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    bool first = focus ? w == focus : w == this;
    if (w && first && OwningForm(w) == this) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (KeyHandled(event->type() == QEvent::KeyPress ? OnKeyDown : OnKeyUp, k)) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TMainForm::TMainForm() : TForm(fsMDIForm) {
  auto* l = new QVBoxLayout(Client());
  l->setContentsMargins(0, 0, 0, 0);
  area_ = new QMdiArea(Client());
  area_->setBackground(QBrush(ToQColor(clAppWorkSpace)));
  l->addWidget(area_);
  g_mainForm = this;
  QObject::connect(area_, &QMdiArea::subWindowActivated, this, [this, previous = QPointer<TForm>()](
                                                                     QMdiSubWindow* s) mutable {
    TForm* now = s ? dynamic_cast<TForm*>(s->widget()) : nullptr;
    if (previous == now) return;
    if (previous) previous->DoDeactivate();
    previous = now;
    if (now) now->DoActivate();
  });
}

TMainForm::~TMainForm() {
  // Children go first, while their host is whole.
  for (QMdiSubWindow* s : area_->subWindowList()) delete s;
  if (g_mainForm == this) g_mainForm = nullptr;
}

TMainForm* TMainForm::Current() { return g_mainForm; }

int TMainForm::MDIChildCount() const {
  int n = 0;
  for (QMdiSubWindow* s : area_->subWindowList())
    if (dynamic_cast<TForm*>(s->widget())) ++n;
  return n;
}

TForm* TMainForm::MDIChildren(int index) const {
  QList<QMdiSubWindow*> list = area_->subWindowList(QMdiArea::StackingOrder);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (TForm* f = dynamic_cast<TForm*>((*it)->widget())) {
      if (index-- == 0) return f;
    }
  }
  return nullptr;
}

TForm* TMainForm::ActiveMDIChild() const {
  QMdiSubWindow* s = area_->activeSubWindow();
  return s ? dynamic_cast<TForm*>(s->widget()) : nullptr;
}

void TMainForm::Cascade() { area_->cascadeSubWindows(); }

void TMainForm::Tile() { area_->tileSubWindows(); }

TPoint TMainForm::MdiOrigin() const {
  QPoint p = area_->viewport()->mapToGlobal(QPoint(0, 0));
  return {p.x(), p.y()};
}

int TMainForm::MdiWidth() const { return area_->viewport()->width(); }

int TMainForm::MdiHeight() const { return area_->viewport()->height(); }

}  // namespace qx
