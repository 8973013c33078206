// A dialog holding a grid whose cells open the grid's own editors, for the
// desktop test: column 1 a drop-down list (red, green, blue), column 2 a
// pop-up custom editor (its edit only takes the focus within its window),
// column 3 a date picker; an OK button that a Return reaching the dialog
// presses. Started with a window position and a state file, it writes what
// the screen shows of its editors every tenth of a second, through the
// program's file replacement.
//
// Started with "kinds" after them, the window is a program's form with a
// grid without goTabs whose columns open one editor kind each (the text
// editor, a spin, a combo with an edit, a drop-down list, an edit with an
// ellipsis button, a unit edit), a line edit after the grid that Tab
// reaches, and a long text in a narrow column shown as a hint at the cell's
// top.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <string>

#include "grid/cell_editors.h"
#include "grid/ext_string_grid.h"
#include "platform/core/file_replacement.h"
#include "platform/ui/form.h"

namespace {

class PopupLink : public qx::grid::TEditLink {
 public:
  QPointer<QLineEdit> edit;
  void CreateEditControl(QWidget* parent) override { edit = new QLineEdit(parent); }
  void SetEditRect(const QRect& r) override { edit->setGeometry(r); }
  void SetEditVisible(bool visible) override { edit->setVisible(visible); }
  void SetEditValue(const std::string& text) override { edit->setText(QString::fromStdString(text)); }
  std::string GetEditValue() override { return edit->text().toStdString(); }
  void FocusEditControl(bool) override { edit->setFocus(); }
  QWidget* GetEditControl() override { return edit; }
};

}  // namespace

void WriteState(const std::string& statePath, const std::string& text) {
  try {
    qx::TFileReplacement f(statePath);
    f.Write(text);
    f.Commit();
  } catch (const std::exception&) {
    // The test sees no state and says so.
  }
}

// The kinds form: row 1 holds the cells the keys go to, column by kind.
int RunKinds(QApplication& app, int x, int y, const std::string& statePath) {
  using namespace qx::grid;
  static const int kinds[] = {ekText, ekSpin, ekComboEdit, ekComboList, ekEllipsis, ekUnitEdit};
  qx::TForm form;
  form.SetCaption("Grid Editor Kinds");
  form.SetBounds(x, y, 600, 340);
  auto* grid = new TExtStringGrid(form.Client());
  grid->setObjectName("grid");
  grid->setGeometry(0, 0, 560, 220);
  grid->SetColCount(8);
  grid->SetRowCount(3);
  grid->SetOptions((grid->Options() | qx::goEditing) & ~qx::TGridOptions(qx::goTabs));
  for (int c = 1; c < 8; ++c) grid->SetColWidths(c, 66);
  grid->SetCells(1, 1, "text");
  grid->SetCells(2, 1, "35");
  grid->SetCells(3, 1, "green");
  grid->SetCells(4, 1, "red");
  grid->SetCells(5, 1, "file");
  grid->SetCells(6, 1, "5.5 kg");
  grid->SetCells(7, 2, "a text much wider than its narrow column");
  grid->HintShowLargeText = true;
  grid->Combobox()->addItems({"red", "green", "blue"});
  grid->UnitEditButton()->Units = {"g", "kg"};
  grid->OnGetEditorType = [](int col, int row, TEditorType& k) {
    if (row == 1 && col >= 1 && col <= 6) k = static_cast<TEditorType>(kinds[col - 1]);
  };
  auto* next = new QLineEdit(form.Client());
  next->setObjectName("next");
  next->setGeometry(10, 240, 200, 26);
  form.Show();

  const auto write = [&] {
    std::string text;
    QWidget* focus = QApplication::focusWidget();
    text += std::string("focus=") + (focus ? focus->metaObject()->className() : "none") + "\n";
    text += std::string("focusName=") + (focus ? focus->objectName().toStdString() : "") + "\n";
    text += "next=" + next->text().toStdString() + "\n";
    text += "current=" + std::to_string(grid->Col()) + "," + std::to_string(grid->Row()) + "\n";
    text +=
        std::string("hint=") + (grid->HintWindow() != nullptr && grid->HintWindow()->isVisible() ? "1" : "0") + "\n";
    for (int r = 1; r < grid->RowCount(); ++r)
      for (int c = 1; c < grid->ColCount(); ++c) {
        const QRect cell = grid->CellRect(c, r);
        const QPoint at = grid->viewport()->mapTo(&form, cell.center());
        const QPoint top = grid->viewport()->mapTo(&form, cell.topLeft() + QPoint(6, 4));
        text += "at " + std::to_string(c) + "," + std::to_string(r) + "=" + std::to_string(at.x()) + " " +
                std::to_string(at.y()) + "\n";
        text += "at top " + std::to_string(c) + "," + std::to_string(r) + "=" + std::to_string(top.x()) + " " +
                std::to_string(top.y()) + "\n";
        text += std::to_string(c) + "," + std::to_string(r) + "=" + grid->Cells(c, r) + "\n";
      }
    WriteState(statePath, text);
  };
  QTimer every;
  QObject::connect(&every, &QTimer::timeout, &every, write);
  every.start(100);
  return app.exec();
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) return 2;
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const std::string statePath = argv[3];
  if (argc > 4 && std::string(argv[4]) == "kinds") return RunKinds(app, x, y, statePath);

  QDialog dialog;
  dialog.setWindowTitle("Grid Editors");
  dialog.setGeometry(x, y, 420, 300);
  auto* grid = new qx::grid::TExtStringGrid(&dialog);
  grid->setGeometry(0, 0, 420, 250);
  grid->SetColCount(4);
  grid->SetRowCount(4);
  grid->SetOptions(grid->Options() | qx::goEditing);
  grid->SetCells(1, 1, "red");
  grid->SetCells(2, 1, "link2");
  grid->SetCells(3, 1, "01/02/2024");
  grid->Combobox()->addItems({"red", "green", "blue"});
  PopupLink link;
  link.EditStyle = qx::grid::TEditLink::esPopup;
  link.PopupWidth = 60;
  link.PopupHeight = 24;
  grid->EditLink = &link;
  grid->OnGetEditorType = [](int col, int, qx::grid::TEditorType& k) {
    k = col == 1 ? qx::grid::ekComboList : col == 2 ? qx::grid::ekCustom : qx::grid::ekDate;
  };
  auto* ok = new QPushButton("OK", &dialog);
  ok->setGeometry(10, 262, 80, 28);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

  const auto write = [&] {
    std::string text;
    const auto flag = [&](const char* name, bool on) { text += std::string(name) + "=" + (on ? "1" : "0") + "\n"; };
    flag("dialog", dialog.isVisible());
    flag("accepted", dialog.result() == QDialog::Accepted);
    qx::grid::TGridCombo* combo = grid->Combobox();
    flag("combo", combo->isVisible());
    flag("list", combo->view() != nullptr && combo->view()->isVisible());
    flag("comboFocus", QApplication::focusWidget() == combo);
    flag("okFocus", QApplication::focusWidget() == ok);
    qx::grid::TGridDatePicker* picker = grid->DatePicker();
    flag("picker", picker->isVisible());
    flag("calendar", picker->calendarWidget() != nullptr && picker->calendarWidget()->isVisible());
    flag("popupActive", link.PopupForm != nullptr && link.PopupForm->isActiveWindow());
    QWidget* focus = QApplication::focusWidget();
    text += std::string("focus=") + (focus ? focus->metaObject()->className() : "none") + "\n";
    text += std::string("active=") +
            (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") + "\n";
    text += "combo text=" + combo->currentText().toStdString() + "\n";
    text += "link text=" + (link.edit ? link.edit->text().toStdString() : std::string()) + "\n";
    for (int r = 1; r < grid->RowCount(); ++r)
      for (int c = 1; c < grid->ColCount(); ++c) {
        const QPoint at = grid->viewport()->mapTo(&dialog, grid->CellRect(c, r).center());
        text += "at " + std::to_string(c) + "," + std::to_string(r) + "=" + std::to_string(at.x()) + " " +
                std::to_string(at.y()) + "\n";
        text += std::to_string(c) + "," + std::to_string(r) + "=" + grid->Cells(c, r) + "\n";
      }
    WriteState(statePath, text);
  };
  QTimer every;
  QObject::connect(&every, &QTimer::timeout, &every, write);
  every.start(100);
  dialog.show();
  dialog.exec();
  write();
  // The test reads the last state: the process stays until it is stopped.
  return app.exec();
}
