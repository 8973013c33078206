// A shown, active form with an editable grid on it, keys typed as a user
// types them (each to the widget that has the focus, with the posted events
// handled in between), and the editors' beeps counted.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <string_view>

#include "grid/cell_editors.h"
#include "grid/ext_string_grid.h"
#include "grid/grid_text_editor.h"

namespace qx::grid::testing {

struct EditGrid {
  QWidget form;
  TExtStringGrid* grid;
  int beeps = 0;

  explicit EditGrid(int cols = 4, int rows = 4) {
    form.resize(420, 320);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(10, 10, 400, 300);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetOptions(grid->Options() | goEditing);
    EditorBeepService = [this] { ++beeps; };
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    QApplication::processEvents();
  }
  ~EditGrid() { EditorBeepService = nullptr; }
  TExtStringGrid& g() { return *grid; }
  TExtInplaceEdit* Editor() { return grid->TextEditor(); }
  bool EditorOpen() { return grid->EditorMode() && Editor()->isVisible(); }
  std::string EditorText() { return Editor()->text().toStdString(); }

  // Plain characters are typed; names in braces are keys: {BS} {DEL} {HOME}
  // {END} {LEFT} {RIGHT} {UP} {DOWN} {S-UP} {S-DOWN} {C-DOWN} {ESC} {RET}
  // {C-RET} {TAB} {INS} {S-INS} {SPACE} {PGUP} {PGDN} {F2} {KP.}; ^V ^C ^X
  // are Control with a letter.
  void Type(std::string_view keys) {
    struct Named {
      std::string_view name;
      Qt::Key key;
      Qt::KeyboardModifiers mods;
    };
    static const Named kNamed[] = {
        {"BS", Qt::Key_Backspace, Qt::NoModifier},   {"DEL", Qt::Key_Delete, Qt::NoModifier},
        {"HOME", Qt::Key_Home, Qt::NoModifier},      {"END", Qt::Key_End, Qt::NoModifier},
        {"LEFT", Qt::Key_Left, Qt::NoModifier},      {"RIGHT", Qt::Key_Right, Qt::NoModifier},
        {"UP", Qt::Key_Up, Qt::NoModifier},          {"DOWN", Qt::Key_Down, Qt::NoModifier},
        {"S-UP", Qt::Key_Up, Qt::ShiftModifier},     {"S-DOWN", Qt::Key_Down, Qt::ShiftModifier},
        {"C-DOWN", Qt::Key_Down, Qt::ControlModifier}, {"ESC", Qt::Key_Escape, Qt::NoModifier},
        {"RET", Qt::Key_Return, Qt::NoModifier},     {"C-RET", Qt::Key_Return, Qt::ControlModifier},
        {"TAB", Qt::Key_Tab, Qt::NoModifier},        {"INS", Qt::Key_Insert, Qt::NoModifier},
        {"S-INS", Qt::Key_Insert, Qt::ShiftModifier}, {"SPACE", Qt::Key_Space, Qt::NoModifier},
        {"PGUP", Qt::Key_PageUp, Qt::NoModifier},    {"PGDN", Qt::Key_PageDown, Qt::NoModifier},
        {"F2", Qt::Key_F2, Qt::NoModifier},          {"KP.", Qt::Key_Period, Qt::KeypadModifier},
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
      QWidget* to = QApplication::focusWidget();
      if (to == nullptr) throw std::logic_error("no widget has the focus");
      if (keys[i] == '^' && i + 1 < keys.size()) {
        const char letter = keys[++i];
        QTest::keyClick(to, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), Qt::ControlModifier);
      } else if (keys[i] == '{') {
        const std::size_t close = keys.find('}', i);
        const std::string_view name = keys.substr(i + 1, close - i - 1);
        i = close;
        bool found = false;
        for (const Named& n : kNamed) {
          if (n.name != name) continue;
          if (n.key == Qt::Key_Period) QTest::keyClick(to, n.key, n.mods);
          else if (n.key == Qt::Key_Space) QTest::keyClick(to, ' ');
          else QTest::keyClick(to, n.key, n.mods);
          found = true;
        }
        if (!found) throw std::invalid_argument("unknown key name");
      } else {
        QTest::keyClick(to, keys[i]);
      }
      QApplication::processEvents();
    }
  }
};

}  // namespace qx::grid::testing
