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
#include "tests/controls/edit_keys.h"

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
  std::string EditorText() { return Editor()->EditorText().toStdString(); }

  // Types a key sequence (the names of tests/controls/edit_keys.h), each key
  // to the widget that has the focus then, posted events handled between.
  void Type(std::string_view keys) {
    SendKeys(keys, [] { return QApplication::focusWidget(); }, [] { QApplication::processEvents(); });
  }
};

}  // namespace qx::grid::testing
