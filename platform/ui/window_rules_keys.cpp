// Keys: which keys a focused control keeps, which a form sees, and the
// window closing keys (see window_rules.h).
#include "platform/ui/window_rules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <utility>
#include <vector>

#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/window_rules_internal.h"

namespace qx {

namespace {

// The window that each key's last press went to.
std::vector<std::pair<int, QPointer<QWidget>>>& KeyPressWindows() {
  static std::vector<std::pair<int, QPointer<QWidget>>> windows;
  return windows;
}

// The form whose own key step each key's last press reached.
std::vector<std::pair<int, QPointer<QWidget>>>& KeyPressForms() {
  static std::vector<std::pair<int, QPointer<QWidget>>> forms;
  return forms;
}

template <class W>
void Note(std::vector<std::pair<int, QPointer<W>>>& list, int key, W* window) {
  for (auto& entry : list)
    if (entry.first == key) {
      entry.second = window;
      return;
    }
  list.emplace_back(key, window);
}

template <class W>
bool WentTo(const std::vector<std::pair<int, QPointer<W>>>& list, int key, const QWidget* window) {
  for (const auto& entry : list)
    if (entry.first == key) return entry.second == window;
  return false;
}

}  // namespace

void rules::NoteKeyPress(int key, QWidget* window) { Note(KeyPressWindows(), key, window); }

// Alt+F4 closes the window, Ctrl+F4 the child window of the main window
// the key is typed in, as the window system does where one runs, before
// any control sees the key (a grid takes every key it gets) and before a
// form's own keys (one that takes F4 for its help).
TForm* rules::ClosedByKey(QWidget* w, const QKeyEvent& e) {
  if (e.key() != Qt::Key_F4) return nullptr;
  const auto mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  for (QWidget* p = w; p; p = p->parentWidget()) {
    auto* f = dynamic_cast<TForm*>(p);
    if (!f) continue;
    if (mods == Qt::ControlModifier && f->SubWindow()) return f;
    if (mods == Qt::AltModifier && f->isWindow()) return f;
  }
  return nullptr;
}

bool rules::CloseKey(QWidget* w, QKeyEvent* e) {
  TForm* form = ClosedByKey(w, *e);
  if (!form) return false;
  form->Close();
  return true;
}

bool TWindowRules::ControlUsesKey(const QWidget* control, const QKeyEvent& e) {
  if (!control || dynamic_cast<const TForm*>(control) || !control->isEnabled()) return false;
  const int key = e.key();
  const auto mods = e.modifiers();
  if (mods & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  const bool paging = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
  const bool typing = !ctrl && !e.text().isEmpty() && e.text().at(0).isPrint();
  // A text field: its typing keys, the keys that move in its text and those
  // that delete.
  bool text = qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
              qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control);
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) text = combo->isEditable();
  if (const auto* edit = qobject_cast<const QTextEdit*>(control); edit && edit->isReadOnly()) text = false;
  if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit && edit->isReadOnly()) text = false;
  if (!text && control->testAttribute(Qt::WA_InputMethodEnabled)) text = true;
  if (text)
    return typing || arrow || paging || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
           (key == Qt::Key_Space && !ctrl);
  if (ctrl) return false;
  // Buttons, check boxes and radio buttons: Space presses, arrows move
  // between them.
  if (qobject_cast<const QAbstractButton*>(control)) return key == Qt::Key_Space || arrow;
  // Lists, trees, boxes, sliders and tabs: they move their choice.
  if (qobject_cast<const QAbstractItemView*>(control)) return arrow || paging || key == Qt::Key_Space || typing;
  if (qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSlider*>(control) ||
      qobject_cast<const QTabBar*>(control))
    return arrow || paging || key == Qt::Key_Space;
  return false;
}

bool TWindowRules::PreviewKey(TForm& form, QObject* watched, QEvent* event) {
  // Keys bound for one of this form's own controls (not those of a child
  // form, nor of a box or dialog it opened, a window of its own), seen
  // once: at the widget that receives them first.
  auto* w = qobject_cast<QWidget*>(watched);
  QWidget* focus = QApplication::focusWidget();
  const bool first = focus ? w == focus : w == &form;
  if (!w || !first || OwningForm(w) != &form || (w != &form && w->window() != form.window())) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  if (ControlUsesKey(w, *k) || rules::ClosedByKey(w, *k)) return false;
  const bool press = event->type() == QEvent::KeyPress;
  if (!press && !WentTo(KeyPressWindows(), k->key(), form.window())) return false;
  auto& handler = press ? form.OnKeyDown : form.OnKeyUp;
  if (!handler) return false;
  int key = k->key();
  Guarded([&] { handler(key, k->modifiers()); });
  return key == 0;
}

void TWindowRules::PressReachedForm(const TForm& form, int key) {
  Note(KeyPressForms(), key, static_cast<QWidget*>(const_cast<TForm*>(&form)));
}

bool TWindowRules::ReleaseIsTheForms(const TForm& form, int key) {
  return WentTo(KeyPressWindows(), key, form.window()) && WentTo(KeyPressForms(), key, &form);
}

}  // namespace qx
