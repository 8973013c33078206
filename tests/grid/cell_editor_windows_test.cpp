// The grid's editors that open windows or change their own make-up, driven
// as the user drives them in a dialog: the keys go to whatever has the focus
// (the event loop's deferred deletions run between keys, as they do on a
// screen). A drop-down list cell opens its combo every time, the list of a
// combo drops down and closes again without ending the edit or the dialog,
// the date picker's calendar opens from the keyboard, and a pop-up custom
// editor takes the keys typed after it opened.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <string>

#include "grid/cell_editors.h"
#include "grid/ext_string_grid.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {
namespace {

// A dialog as the program's dialogs are: the grid, and an OK button that a
// Return reaching the dialog presses.
struct GridDialog {
  QDialog dialog;
  TExtStringGrid* grid;
  QPushButton* ok;

  GridDialog() {
    dialog.resize(460, 340);
    grid = new TExtStringGrid(&dialog);
    grid->setGeometry(10, 10, 400, 260);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    grid->SetOptions(grid->Options() | goEditing);
    ok = new QPushButton("OK", &dialog);
    ok->setGeometry(10, 290, 80, 28);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    grid->setFocus();
    Settle();
  }
  static void Settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // One key to whatever has the keyboard now: an open pop-up (a list, a
  // calendar) has it before the window's focus.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    if (QWidget* popup = QApplication::activePopupWidget()) to = popup->focusWidget() ? popup->focusWidget() : popup;
    ASSERT_NE(to, nullptr) << "nothing has the focus";
    QTest::keyClick(to, key, mods);
    Settle();
  }
  void Go(int col, int row) {
    grid->SetCol(col);
    grid->SetRow(row);
    Settle();
  }
};

// Columns 1 and 3 hold edit combos (kind 2), column 2 a drop-down list
// (kind 3); going from one to the other changes the combo's make-up each
// time, and each time the list cell opens its combo with the focus, by F2,
// by Return and by a typed letter.
TEST(CellEditorWindows, AListCellOpensItsComboEveryTimeAfterAnEditCombo) {
  GridDialog d;
  TExtStringGrid& g = *d.grid;
  g.OnGetEditorType = [](int col, int, TEditorType& k) { k = col == 2 ? ekComboList : ekComboEdit; };
  g.Combobox()->addItems({"red", "green", "blue"});
  g.SetCells(2, 1, "green");
  g.SetCells(2, 2, "blue");
  struct Way {
    Qt::Key key;
    const char* name;
  };
  for (const Way way : {Way{Qt::Key_F2, "F2"}, Way{Qt::Key_Return, "Return"}, Way{Qt::Key_G, "a typed letter"}}) {
    for (int row : {1, 2}) {
      // An edit combo first, left with Escape.
      d.Go(1, row);
      d.Key(Qt::Key_F2);
      ASSERT_TRUE(g.Combobox()->isVisible()) << way.name;
      d.Key(Qt::Key_Escape);
      ASSERT_FALSE(g.Combobox()->isVisible());
      // Then the list cell.
      d.Go(2, row);
      d.Key(way.key);
      EXPECT_TRUE(g.Combobox()->isVisible()) << "the list combo did not open by " << way.name << " on row " << row;
      EXPECT_EQ(QApplication::focusWidget(), g.Combobox()) << way.name;
      EXPECT_EQ(g.Combobox()->Style(), csDropDownList);
      if (way.key != Qt::Key_G) {
        EXPECT_EQ(FromQ(g.Combobox()->currentText()), g.Cells(2, row)) << way.name;
      }
      d.Key(Qt::Key_Escape);
      EXPECT_FALSE(g.Combobox()->isVisible());
      EXPECT_TRUE(g.hasFocus());
    }
  }
  EXPECT_TRUE(d.dialog.isVisible());
  EXPECT_EQ(d.dialog.result(), 0);
}

// F2 then Alt+Down on a list cell: the list shows and the combo stays open;
// Down and Return in the list choose; the dialog stays; Return then writes
// the choice into the cell and the grid has the keys again. The same list
// of an edit combo, opened by a click on its arrow, closes by Escape alone.
TEST(CellEditorWindows, TheComboListDropsDownInADialogWithoutEndingTheEdit) {
  GridDialog d;
  TExtStringGrid& g = *d.grid;
  g.OnGetEditorType = [](int col, int, TEditorType& k) { k = col == 2 ? ekComboList : ekComboEdit; };
  g.Combobox()->addItems({"red", "green", "blue"});
  g.SetCells(2, 1, "red");
  d.Go(2, 1);
  d.Key(Qt::Key_F2);
  ASSERT_TRUE(g.Combobox()->isVisible());
  d.Key(Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* list = g.Combobox()->view();
  EXPECT_TRUE(list->isVisible()) << "Alt+Down dropped no list";
  EXPECT_TRUE(g.Combobox()->isVisible()) << "the combo editor closed as its list dropped";
  EXPECT_TRUE(g.Combobox()->ListShown());
  EXPECT_NE(QApplication::focusWidget(), d.ok);
  d.Key(Qt::Key_Down);
  d.Key(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
  GridDialog::Settle();
  EXPECT_TRUE(d.dialog.isVisible()) << "the Return that chose from the list ended the dialog";
  ASSERT_TRUE(g.Combobox()->isVisible()) << "choosing from the list ended the edit";
  EXPECT_EQ(g.Combobox()->currentText().toStdString(), "green");
  EXPECT_EQ(QApplication::focusWidget(), g.Combobox());
  d.Key(Qt::Key_Return);
  EXPECT_FALSE(g.Combobox()->isVisible());
  EXPECT_EQ(g.Cells(2, 1), "green");
  EXPECT_TRUE(d.dialog.isVisible());
  EXPECT_TRUE(g.hasFocus());

  // An edit combo's arrow clicked: the list shows; Escape closes only it.
  g.SetCells(1, 1, "blue");
  d.Go(1, 1);
  d.Key(Qt::Key_F2);
  ASSERT_TRUE(g.Combobox()->isVisible());
  TGridCombo* combo = g.Combobox();
  QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - combo->ButtonWidth() / 2, combo->height() / 2));
  GridDialog::Settle();
  EXPECT_TRUE(list->isVisible()) << "a click on the arrow dropped no list";
  EXPECT_TRUE(combo->isVisible());
  d.Key(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
  GridDialog::Settle();
  EXPECT_TRUE(combo->isVisible()) << "Escape in the list ended the edit";
  EXPECT_TRUE(d.dialog.isVisible());
  d.Key(Qt::Key_Escape);
  EXPECT_FALSE(combo->isVisible());
  EXPECT_EQ(g.Cells(1, 1), "blue");
  EXPECT_TRUE(d.dialog.isVisible());
  EXPECT_EQ(d.dialog.result(), 0);
}

// Tab in a list that dropped down leaves it as it leaves the combo: the
// item the list stands on goes into the cell and the keys go on to the
// control after the grid (no goTabs), or to the next cell (goTabs).
TEST(CellEditorWindows, TabInAnOpenListChoosesAndLeaves) {
  for (const bool tabs : {false, true}) {
    SCOPED_TRACE(tabs ? "goTabs" : "no goTabs");
    GridDialog d;
    TExtStringGrid& g = *d.grid;
    if (tabs) g.SetOptions(g.Options() | goTabs);
    g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekComboList; };
    g.Combobox()->addItems({"red", "green", "blue"});
    g.SetCells(2, 1, "red");
    d.Go(2, 1);
    d.Key(Qt::Key_F2);
    d.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(g.Combobox()->view()->isVisible());
    d.Key(Qt::Key_Down);
    d.Key(Qt::Key_Tab);
    EXPECT_FALSE(g.Combobox()->view()->isVisible());
    EXPECT_FALSE(g.Combobox()->isVisible());
    EXPECT_EQ(g.Cells(2, 1), "green");
    if (tabs) {
      EXPECT_EQ(g.Col(), 3);
      EXPECT_TRUE(g.hasFocus());
    } else {
      EXPECT_EQ(QApplication::focusWidget(), d.ok);
    }
  }
}

// The date picker's calendar drops down from the keyboard, by F4 and by
// Alt+Down; Escape closes the calendar alone, a second Escape the editor.
TEST(CellEditorWindows, TheDatePickersCalendarOpensFromTheKeyboard) {
  GridDialog d;
  TExtStringGrid& g = *d.grid;
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekDate; };
  for (const Qt::KeyboardModifiers mods :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
    const Qt::Key key = mods == Qt::NoModifier ? Qt::Key_F4 : Qt::Key_Down;
    d.Go(1, 1);
    d.Key(Qt::Key_F2);
    TGridDatePicker* picker = g.DatePicker();
    ASSERT_TRUE(picker->isVisible());
    d.Key(key, mods);
    ASSERT_NE(picker->calendarWidget(), nullptr);
    EXPECT_TRUE(picker->calendarWidget()->isVisible()) << "no calendar from the keyboard";
    EXPECT_TRUE(picker->DroppedDown());
    d.Key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->calendarWidget()->isVisible(); }, 5000));
    GridDialog::Settle();
    EXPECT_TRUE(picker->isVisible()) << "Escape in the calendar ended the edit";
    if (QApplication::focusWidget() != picker) picker->setFocus();
    d.Key(Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(d.dialog.isVisible());
  }
}

// A pop-up custom editor whose control only takes the focus within its
// form: the form shows as the active window, so the first typed letter
// (in place of the cell's text, as in every editor) and the ones after it
// all reach its edit.
TEST(CellEditorWindows, APopupCustomEditorTakesTheKeysTypedAfterIt) {
  class PopupLink : public TEditLink {
   public:
    QPointer<QLineEdit> edit;
    void CreateEditControl(QWidget* parent) override { edit = new QLineEdit(parent); }
    void SetEditRect(const QRect& r) override { edit->setGeometry(r); }
    void SetEditVisible(bool visible) override { edit->setVisible(visible); }
    void SetEditValue(const std::string& text) override { edit->setText(ToQ(text)); }
    std::string GetEditValue() override { return FromQ(edit->text()); }
    void FocusEditControl(bool) override { edit->setFocus(); }
    QWidget* GetEditControl() override { return edit; }
  };
  GridDialog d;
  TExtStringGrid& g = *d.grid;
  PopupLink link;
  link.EditStyle = TEditLink::esPopup;
  g.EditLink = &link;
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekCustom; };
  g.SetCells(1, 1, "link2");
  d.Go(1, 1);
  d.Key(Qt::Key_Q);
  ASSERT_TRUE(link.PopupForm != nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(link.PopupForm.data())) << "the pop-up editor is not the active window";
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.edit->hasFocus(); }, 30000));
  // The next letters go where the keyboard is, as the user's do.
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_R);
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S);
  GridDialog::Settle();
  EXPECT_EQ(link.edit->text().toStdString(), "qrs");
  EXPECT_EQ(g.Col(), 1);
  g.EditLinkDoneAndFree();
  GridDialog::Settle();
  g.EditLink = nullptr;
}

}  // namespace
}  // namespace qx::grid
