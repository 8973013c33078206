// Owner: which window a window belongs to (see window_rules.h).
#include "platform/ui/window_rules.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <vector>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/window_rules_internal.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {

// The window a shown top-level form belongs to: for a modal form the window
// the user works in (DialogParent, past a bar of buttons, if it shows and
// unless that one is, through its owners or by name, the form's own); for
// another form, the window the program named for it while that one shows;
// for another form shown while a modal window runs, the topmost modal window
// (unless the form owns it); else the application's main window.  The
// window system keeps a window above the one it is transient for, and a
// modal window blocks no window that belongs to it.
QWindow* OwnerWindow(TForm& form) {
  QWindow* self = form.windowHandle();
  TForm* main = rules::MainForm();
  auto fits = [self](QWidget* w) {
    if (!w || !w->windowHandle() || w->windowHandle() == self) return false;
    for (QWindow* o = w->windowHandle(); o; o = o->transientParent())
      if (o == self) return false;
    return true;
  };
  // Made again for a new style: it keeps the window it belonged to.
  if (const rules::TRemadeWindow* remade = rules::BeingRemade(form);
      remade && rules::ShowsAsWindow(remade->Owner) && fits(remade->Owner))
    return remade->Owner->windowHandle();
  if (form.windowModality() != Qt::NonModal) {
    // (Not a bar of buttons the user opened it from, the view bar: the
    // window he was in before.)
    QWidget* active = DialogParent();
    if (active && !rules::TakesKeysBack(active, &form)) active = rules::NewestWindowTheUserWasIn(&form);
    // (Not one that does not show, the tool box taken away as the form came
    // up, nor one that belongs to the form, the object editor's Lists window
    // left open: the form would stay over it.)
    const auto* named = dynamic_cast<const TForm*>(active);
    const bool ownedByName = named && named->BelongsTo() && named->BelongsTo()->window() == &form;
    if (rules::ShowsAsWindow(active) && !ownedByName && fits(active)) return active->windowHandle();
  } else if (QWidget* named = form.BelongsTo() ? form.BelongsTo()->window() : nullptr;
             named && named->isVisible() && fits(named)) {
    return named->windowHandle();
  } else if (QWidget* modal = QApplication::activeModalWidget(); rules::ShowsAsWindow(modal) && fits(modal)) {
    return modal->windowHandle();
  }
  if (!main || main == &form || !main->isVisible() || main->SubWindow()) return nullptr;
  return main->windowHandle();
}

}  // namespace

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget(); rules::ShowsAsWindow(modal)) {
    // A window of its own the user works in (the help opened over it) takes
    // the input too: a box opened from there belongs to that window.
    if (QWidget* input = rules::InputWindow();
        input != modal && rules::TakesKeysBack(input, nullptr) && rules::OwnedBy(input, modal))
      return input;
    return modal;
  }
  // Where the user works: a window manager may leave the focus elsewhere (on
  // a window that is not on top) when a tool window is clicked.
  if (QWidget* input = rules::InputWindow(); rules::ShowsAsWindow(input)) return input;
  if (QWidget* active = QApplication::activeWindow(); rules::ShowsAsWindow(active)) return active;
  const auto& h = rules::ActiveHistory();
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (rules::ShowsAsWindow(it->data())) return it->data();
  TForm* main = rules::MainForm();
  return main && rules::ShowsAsWindow(main->Frame()->window()) ? main->Frame()->window() : nullptr;
}

void TWindowRules::TakeOwner(TForm& form) {
  if (!form.isWindow() || !form.windowHandle()) return;
  QWindow* owner = OwnerWindow(form);
  if (form.windowHandle()->transientParent() == owner) return;
  form.windowHandle()->setTransientParent(owner);
  // A window on the screen keeps what the window system learnt when it
  // showed: it is told.
  if (form.isVisible()) SetTransientForHint(&form, owner ? rules::WidgetOfWindow(owner) : nullptr);
}

void TWindowRules::TakeNamedWindows(TForm& form) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TForm*>(w);
        f && f != &form && f->isVisible() && f->BelongsTo() && f->BelongsTo()->window() == &form) {
      const QWidget* before = OwnerOf(f);
      TakeOwner(*f);
      // A window manager stacks a window on the screen by the owner it had
      // when it framed it (openbox keeps the Lists window, left open when
      // its editor closed, under that editor opened again): the window
      // shows anew, by itself, as its owner reaches the screen.
      if (before != &form && OwnerOf(f) == &form && WindowManagerRunning() &&
          QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPointer<TForm> window(f), owner(&form);
        QMetaObject::invokeMethod(
            qApp,
            [window, owner] {
              if (!window || !owner || !rules::ShowsAsWindow(window) || !rules::ShowsAsWindow(owner) ||
                  OwnerOf(window) != owner)
                return;
              TQuietShow quiet;
              window->hide();
              window->Show();
            },
            Qt::QueuedConnection);
      }
    }
}

void TWindowRules::PassOnOwnedWindows(const TForm& modal) {
  const QWindow* self = modal.windowHandle();
  if (!self) return;
  std::vector<QPointer<TForm>> passed;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<TForm*>(w);
    if (f && f != &modal && f->isVisible() && f->windowHandle() && f->windowHandle()->transientParent() == self) {
      TakeOwner(*f);
      passed.emplace_back(f);
    }
  }
  // (A window manager keeps windows that stay on top over the others by
  // itself.)
  if (WindowManagerRunning()) return;
  for (const QPointer<TForm>& f : passed)
    if (f && f->isVisible()) rules::RaiseOwned(*f, true);
}

QWidget* TWindowRules::OwnerOf(const QWidget* window) {
  return window && window->windowHandle() ? rules::WidgetOfWindow(window->windowHandle()->transientParent()) : nullptr;
}

}  // namespace qx
