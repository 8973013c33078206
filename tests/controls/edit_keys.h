// Sends a key sequence as a user types it: plain characters are typed, names
// in braces are keys: {BS} {DEL} {HOME} {END} {LEFT} {RIGHT} {UP} {DOWN}
// {S-UP} {S-DOWN} {C-DOWN} {ESC} {RET} {C-RET} {TAB} {S-TAB} {INS} {SPACE} {PGUP}
// {PGDN} {F2} {S-HOME} {S-END} {C-LEFT} {C-RIGHT} {S-INS} {S-DEL} {C-INS}
// {KP.} {KP,} and ^C ^V ^X ^Z for Control with a letter.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx {

// Each key goes to the widget Target names at that moment; Between runs
// after each key (to handle posted events, say).
inline void SendKeys(std::string_view keys, const std::function<QWidget*()>& target,
                     const std::function<void()>& between = {}) {
  struct Named {
    std::string_view name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  static const Named kNamed[] = {
      {"BS", Qt::Key_Backspace, Qt::NoModifier},     {"DEL", Qt::Key_Delete, Qt::NoModifier},
      {"HOME", Qt::Key_Home, Qt::NoModifier},        {"END", Qt::Key_End, Qt::NoModifier},
      {"LEFT", Qt::Key_Left, Qt::NoModifier},        {"RIGHT", Qt::Key_Right, Qt::NoModifier},
      {"UP", Qt::Key_Up, Qt::NoModifier},            {"DOWN", Qt::Key_Down, Qt::NoModifier},
      {"S-UP", Qt::Key_Up, Qt::ShiftModifier},       {"S-DOWN", Qt::Key_Down, Qt::ShiftModifier},
      {"C-DOWN", Qt::Key_Down, Qt::ControlModifier}, {"ESC", Qt::Key_Escape, Qt::NoModifier},
      {"RET", Qt::Key_Return, Qt::NoModifier},       {"C-RET", Qt::Key_Return, Qt::ControlModifier},
      {"TAB", Qt::Key_Tab, Qt::NoModifier},          {"INS", Qt::Key_Insert, Qt::NoModifier},
      {"PGUP", Qt::Key_PageUp, Qt::NoModifier},      {"PGDN", Qt::Key_PageDown, Qt::NoModifier},
      {"F2", Qt::Key_F2, Qt::NoModifier},            {"S-HOME", Qt::Key_Home, Qt::ShiftModifier},
      {"S-END", Qt::Key_End, Qt::ShiftModifier},     {"C-LEFT", Qt::Key_Left, Qt::ControlModifier},
      {"C-RIGHT", Qt::Key_Right, Qt::ControlModifier}, {"S-INS", Qt::Key_Insert, Qt::ShiftModifier},
      {"S-DEL", Qt::Key_Delete, Qt::ShiftModifier},  {"C-INS", Qt::Key_Insert, Qt::ControlModifier},
      {"KP.", Qt::Key_Period, Qt::KeypadModifier},   {"KP,", Qt::Key_Comma, Qt::KeypadModifier},
      {"S-TAB", Qt::Key_Backtab, Qt::ShiftModifier},
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    QWidget* w = target();
    if (w == nullptr) throw std::logic_error("no widget to type to");
    if (keys[i] == '^' && i + 1 < keys.size()) {
      const char letter = keys[++i];
      QTest::keyClick(w, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), Qt::ControlModifier);
    } else if (keys[i] == '{') {
      const std::size_t close = keys.find('}', i);
      const std::string_view name = keys.substr(i + 1, close - i - 1);
      i = close;
      if (name == "SPACE") {
        QTest::keyClick(w, ' ');  // with its text, as a typed blank
      } else {
        bool found = false;
        for (const Named& n : kNamed) {
          if (n.name != name) continue;
          QTest::keyClick(w, n.key, n.mods);
          found = true;
        }
        if (!found) throw std::invalid_argument("unknown key name");
      }
    } else {
      QTest::keyClick(w, keys[i]);
    }
    if (between) between();
  }
}

// Queues characters typed quickly at a window, as the window system hands
// over keys that came in together: each goes to whatever has the window's
// focus when it is handled, and none is handled before the last is queued
// (the caller runs the event loop afterwards).
inline void QueueTypedKeys(QWindow* window, std::string_view text) {
  for (const char c : text) {
    const Qt::Key key = QTest::asciiToKey(c);
    const Qt::KeyboardModifiers mods = c >= 'A' && c <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier;
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, mods, QString(QChar(c))));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, mods, QString(QChar(c))));
  }
}

inline void TypeKeys(QWidget* w, std::string_view keys) {
  SendKeys(keys, [w] { return w; });
}

}  // namespace qx
