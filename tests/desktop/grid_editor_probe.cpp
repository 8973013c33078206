// A dialog holding a grid whose cells open the grid's own editors, for the
// desktop test: column 1 a drop-down list (red, green, blue), column 2 a
// pop-up custom editor (its edit only takes the focus within its window),
// column 3 a date picker; an OK button that a Return reaching the dialog
// presses. Started with a window position and a state file, it writes what
// the screen shows of its editors every tenth of a second, through the
// program's file replacement.
//
// Started with "kinds" after them, the window is a program's form with a
// grid whose rows open every editor kind in turn (row 1 kind 0, row 27 kind
// 26: the text editor, the controls, an editor link in place, the rich-text
// editor) in column 1, and a line edit after the grid that Tab reaches;
// "kinds tabs" gives the grid goTabs, "kinds alone" leaves it the form's only
// control. Started with "hints", the form holds two grids whose cells show
// their texts as hints: one the texts wider than their columns (the last
// column's runs past the screen's edge when the form stands at it), one
// every cell's text with its editor always open; a second window beside it
// holds a line edit, for the pointer and the keys to go to.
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
#include "platform/core/date_time.h"
#include "platform/core/file_replacement.h"
#include "platform/ui/form.h"

namespace {

// An application's editor: a line edit, in place on the cell or on a pop-up
// form of its own (made again with each form).
class LineEditLink : public qx::grid::TEditLink {
 public:
  QPointer<QLineEdit> edit;
  void CreateEditControl(QWidget* parent) override {
    if (edit == nullptr) edit = new QLineEdit(parent);
  }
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

// A cell's text as the state shows it: a rich cell's plain text.
std::string Shown(const qx::grid::TExtStringGrid& grid, int c, int r) {
  return qx::grid::RtfPlainText(grid.Cells(c, r));
}

// The places of a grid's cells in the form (their centres, and a point near
// their tops where a long text's hint stands) and their texts, each named
// after the grid ("a 1,2").
std::string CellsState(const qx::grid::TExtStringGrid& grid, const QWidget& form, const std::string& name) {
  std::string text;
  const std::string prefix = name.empty() ? "" : name + " ";
  for (int r = 1; r < grid.RowCount(); ++r)
    for (int c = 1; c < grid.ColCount(); ++c) {
      const QRect cell = grid.CellRect(c, r);
      const QPoint at = grid.viewport()->mapTo(&form, cell.center());
      const QPoint top = grid.viewport()->mapTo(&form, cell.topLeft() + QPoint(6, 4));
      const std::string where = std::to_string(c) + "," + std::to_string(r);
      text += "at " + prefix + where + "=" + std::to_string(at.x()) + " " + std::to_string(at.y()) + "\n";
      text += "at top " + prefix + where + "=" + std::to_string(top.x()) + " " + std::to_string(top.y()) + "\n";
      text += prefix + where + "=" + Shown(grid, c, r) + "\n";
    }
  text += "current" + (name.empty() ? "" : " " + name) + "=" + std::to_string(grid.Col()) + "," +
          std::to_string(grid.Row()) + "\n";
  return text;
}

std::string FocusState() {
  QWidget* focus = QApplication::focusWidget();
  std::string text = std::string("focus=") + (focus ? focus->metaObject()->className() : "none") + "\n";
  text += std::string("focusName=") + (focus ? focus->objectName().toStdString() : "") + "\n";
  return text;
}

// A grid of that name, size and place on a form.
qx::grid::TExtStringGrid* GridOn(qx::TForm& form, const char* name, const QRect& place, int cols, int rows) {
  auto* grid = new qx::grid::TExtStringGrid(form.Client());
  grid->setObjectName(name);
  grid->setGeometry(place);
  grid->SetColCount(cols);
  grid->SetRowCount(rows);
  return grid;
}

// The kinds form: row 1 + kind holds the cell of that editor kind.
int RunKinds(QApplication& app, int x, int y, const std::string& statePath, const std::string& variant) {
  using namespace qx::grid;
  const bool alone = variant == "alone";
  qx::TForm form;
  form.SetCaption("Grid Editor Kinds");
  form.SetBounds(x, y, 420, 760);
  TExtStringGrid* grid = GridOn(form, "grid", QRect(0, 0, 400, 690), 3, ekRichEdit + 2);
  for (int r = 0; r < grid->RowCount(); ++r) grid->SetRowHeights(r, 22);
  qx::TGridOptions options = grid->Options() | qx::goEditing;
  options = variant == "tabs" ? (options | qx::goTabs) : (options & ~qx::TGridOptions(qx::goTabs));
  grid->SetOptions(options);
  grid->SetColWidths(1, 160);
  const std::string date = qx::DateToStr(qx::EncodeDate(2024, 1, 2));
  const std::string time = qx::TimeToStr(qx::EncodeTime(10, 20, 30, 0));
  const std::string cells[] = {"abc",  "35",   "green", "red", "file", "box", date,  date,     time,
                               "push", "none", "12",    "12",  "1.5",  "abc", "abc", "secret", "5.5 kg",
                               "ABC",  "abc",  "1.5",   time,  date,   "12",  "1.5", "link",   "{\\rtf1\\ansi rich}"};
  for (int k = 0; k <= ekRichEdit; ++k) {
    grid->SetCells(0, k + 1, std::to_string(k));
    grid->SetCells(1, k + 1, cells[k]);
  }
  grid->Combobox()->addItems({"red", "green", "blue"});
  grid->UnitEditButton()->Units = {"g", "kg"};
  LineEditLink link;
  grid->EditLink = &link;
  grid->OnGetEditorType = [](int col, int row, TEditorType& k) {
    if (col == 1 && row >= 1) k = static_cast<TEditorType>(row - 1);
  };
  QLineEdit* next = nullptr;
  if (!alone) {
    next = new QLineEdit(form.Client());
    next->setObjectName("next");
    next->setGeometry(10, 700, 200, 26);
  }
  form.Show();

  const auto write = [&] {
    std::string text = FocusState();
    text += "next=" + (next != nullptr ? next->text().toStdString() : std::string()) + "\n";
    text += std::string("editor=") + (grid->EditorShown() ? "1" : "0") + "\n";
    text += std::string("textEditor=") + (grid->EditorMode() ? "1" : "0") + "\n";
    text += CellsState(*grid, form, "");
    WriteState(statePath, text);
  };
  QTimer every;
  QObject::connect(&every, &QTimer::timeout, &every, write);
  every.start(100);
  const int result = app.exec();
  grid->EditLink = nullptr;
  return result;
}

// Counts the hint events that reach a grid's cell area (from the cells, or
// from an editor open on them).
class HintEvents : public QObject {
 public:
  int Count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ToolTip) ++Count;
    return false;
  }
};

// The hints form: grid "a" shows the texts wider than their columns, grid
// "b" every cell's text, its editor always open.
int RunHints(QApplication& app, int x, int y, const std::string& statePath) {
  using namespace qx::grid;
  const std::string longText = "a text much wider than its narrow column";
  qx::TForm form;
  form.SetCaption("Grid Hints");
  form.SetBounds(x, y, 420, 330);
  TExtStringGrid* a = GridOn(form, "a", QRect(0, 0, 400, 150), 5, 5);
  a->SetOptions(a->Options() | qx::goEditing | qx::goRangeSelect);
  for (int c = 1; c < 5; ++c) a->SetColWidths(c, 80);
  a->HintShowLargeText = true;
  a->SetCells(1, 1, longText);
  a->SetCells(1, 3, longText);
  a->SetCells(4, 2, "the last column's text, far wider than its column and what is left of the screen");
  TExtStringGrid* b = GridOn(form, "b", QRect(0, 160, 400, 150), 3, 3);
  b->SetOptions(b->Options() | qx::goEditing);
  b->HintShowCells = true;
  b->Navigation.AlwaysEdit = true;
  b->SetCells(1, 1, "text");
  HintEvents hintsA, hintsB;
  a->viewport()->installEventFilter(&hintsA);
  b->viewport()->installEventFilter(&hintsB);
  QWidget other;
  other.setWindowTitle("Grid Hints Other");
  other.setGeometry(x - 260, y, 220, 120);
  auto* otherEdit = new QLineEdit(&other);
  otherEdit->setObjectName("other");
  otherEdit->setGeometry(10, 10, 200, 28);
  other.show();
  form.Show();

  const auto write = [&] {
    std::string text = FocusState();
    for (const auto* g : {a, b}) {
      const std::string name = g->objectName().toStdString();
      const QLabel* hint = g->HintWindow();
      const bool shown = hint != nullptr && hint->isVisible();
      text += "hint " + name + "=" + (shown ? "1" : "0") + "\n";
      if (shown) {
        const QRect r = hint->geometry();
        text += "hint rect " + name + "=" + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
                std::to_string(r.width()) + " " + std::to_string(r.height()) + "\n";
      }
      const qx::TGridRect sel = g->Selection();
      text += "selection " + name + "=" + std::to_string(sel.Left) + "," + std::to_string(sel.Top) + "," +
              std::to_string(sel.Right) + "," + std::to_string(sel.Bottom) + "\n";
      text += std::string("editor ") + name + "=" + (g->EditorMode() ? "1" : "0") + "\n";
      text += CellsState(*g, form, name);
    }
    text += "other=" + otherEdit->text().toStdString() + "\n";
    text += "hint events a=" + std::to_string(hintsA.Count) + "\n";
    text += "hint events b=" + std::to_string(hintsB.Count) + "\n";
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
  if (argc > 4 && std::string(argv[4]) == "kinds") return RunKinds(app, x, y, statePath, argc > 5 ? argv[5] : "");
  if (argc > 4 && std::string(argv[4]) == "hints") return RunHints(app, x, y, statePath);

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
  LineEditLink link;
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
