// The controls harness: one window with a list of demos on the left and the
// chosen demo on the right. Each demo is one entry of Demos() below, a name
// and a function that builds its page; add a demo by adding an entry.
//
//   controls_harness                      shows the window
//   controls_harness --demo "<name>"      starts on that demo
//   controls_harness --screenshot <file>  saves a picture of the window
//                                         (with --demo: of that demo) and ends
//   controls_harness --grab <file>        saves a picture of the 3-D controls
//                                         and the colour memo alone and ends
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/shell_list.h"
#include "controls/shell_tree.h"
#include "grid/arrow_windows.h"
#include "grid/edit_button.h"
#include "grid/ext_string_grid.h"
#include "grid/flat_combo.h"
#include "grid/spin_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/font_metrics_service.h"
#include "platform/ui/string_grid.h"
#include "tests/harness/controls_harness_window.h"

namespace {

// Name is both the text in the list and the key that --demo must match letter for letter. Build
// returns a page without a parent; the stack in main takes it over.
struct Demo {
  std::string Name;
  std::function<QWidget*()> Build;
};

// Expects a layout that has no parent yet: addLayout makes it part of the page, and its widgets
// become the page's children. The stretch at the end takes the spare height, so the content stays
// at the top.
QWidget* Page(const char* title, QLayout* content) {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* heading = new QLabel(title);
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  v->addWidget(heading);
  v->addLayout(content);
  v->addStretch(1);
  return page;
}

// The fixed 140 pixels of the label line up the controls of successive rows. The layout has no
// parent yet, so the caller must add it to another layout, which passes both widgets on to the
// page.
QLayout* Row(const char* label, QWidget* w) {
  auto* h = new QHBoxLayout;
  auto* l = new QLabel(label);
  l->setFixedWidth(140);
  h->addWidget(l);
  h->addWidget(w);
  h->addStretch(1);
  return h;
}

// ---- grid demos ---------------------------------------------------------------

QWidget* BaseGridDemo() {
  auto* grid = new qx::TStringGrid(nullptr);
  grid->SetColCount(7);
  grid->SetRowCount(30);
  grid->SetDefaultColWidth(60);
  grid->SetDefaultRowHeight(18);
  grid->SetOptions(qx::kDefaultGridOptions | qx::goColSizing | qx::goColMoving | qx::goRowSizing | qx::goEditing);
  grid->SetCells(0, 0, "obs");
  const char* heads[] = {"Income", "Consume", "Invest", "Tax", "Rate", "Gap"};
  for (int c = 1; c < 7; ++c) grid->SetCells(c, 0, heads[c - 1]);
  for (int r = 1; r < 30; ++r) {
    grid->SetCells(0, r, std::to_string(r));
    for (int c = 1; c < 7; ++c) grid->SetCells(c, r, std::to_string(100 + r * c) + ".00");
  }
  grid->SetSelection(qx::TGridRect{2, 2, 3, 4});
  grid->setMinimumSize(440, 240);
  auto* v = new QVBoxLayout;
  v->addWidget(grid);
  return Page("Base string grid", v);
}

QWidget* CompanionControlsDemo() {
  auto* v = new QVBoxLayout;
  auto* spin = new qx::grid::TGxSpinEdit(nullptr);
  spin->setFixedWidth(120);
  spin->SetValue(42);
  v->addLayout(Row("Spin edit", spin));
  auto* spinFloat = new qx::grid::TGxSpinEdit(nullptr);
  spinFloat->setFixedWidth(120);
  spinFloat->SetSpinType(qx::grid::sptFloat);
  spinFloat->SetPrecision(2);
  spinFloat->IncrementFloat = 0.25;
  spinFloat->SetFloatValue(1.5);
  v->addLayout(Row("Float, precision 2", spinFloat));
  auto* spinDate = new qx::grid::TGxSpinEdit(nullptr);
  spinDate->setFixedWidth(120);
  spinDate->SetSpinType(qx::grid::sptDate);
  // 29 February exists only in leap years, and 2024 is one; most other years would need another
  // day here.
  spinDate->SetDateValue(qx::EncodeDate(2024, 2, 29));
  v->addLayout(Row("Date", spinDate));
  auto* ellipsis = new qx::grid::TGxEditBtn(nullptr);
  ellipsis->setFixedWidth(160);
  ellipsis->setText("model.qx1");
  ellipsis->SetButtonCaption("...");
  v->addLayout(Row("Edit with button", ellipsis));
  auto* unit = new qx::grid::TGxUnitEditBtn(nullptr);
  unit->setFixedWidth(160);
  unit->setText("12.5");
  unit->Units = {"mm", "cm", "m"};
  unit->SetUnitID("cm");
  v->addLayout(Row("Unit edit", unit));
  auto* combo = new qx::grid::TGXComboBox(nullptr);
  combo->setFixedWidth(160);
  combo->addItems({"Relative", "Absolute", "Sample"});
  v->addLayout(Row("Flat combo box", combo));
  auto* arrows = new QWidget;
  arrows->setFixedSize(80, 16);
  auto* h = new QHBoxLayout(arrows);
  h->setContentsMargins(0, 0, 0, 0);
  for (int d = 0; d < 4; ++d) {
    auto* a = new QLabel;
    QPixmap pm(11, 11);
    // A new QPixmap has undefined content, so without this fill the area around the arrow could
    // show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 0));
    p.drawPolygon(qx::grid::TArrowWindow::ArrowPolygon(d), Qt::WindingFill);
    // The painter has to let go of the pixmap before the label takes its copy; p would otherwise
    // stay active until the end of the loop body.
    p.end();
    a->setPixmap(pm);
    h->addWidget(a);
  }
  v->addLayout(Row("Arrow windows", arrows));
  return Page("Companion controls of the grid", v);
}

// The grid component painting its cells: banded rows, mini-HTML, a URL,
// check boxes, a radio group, progress bars, rotated text, a comment mark,
// a button, tree nodes and the numbered sort index glyphs.
QWidget* GridPaintingDemo() {
  using namespace qx::grid;
  auto* grid = new TExtStringGrid(nullptr);
  grid->SetColCount(7);
  grid->SetRowCount(11);
  grid->SetFixedCols(0);
  grid->SetDefaultColWidth(96);
  for (int c = 0; c < 7; ++c) grid->SetColWidths(c, c == 0 ? 70 : 96);
  grid->SetRowHeights(3, 44);
  grid->SetEnableGraphics(true);
  grid->Bands.SetPrimaryColor(qx::RGBColor(232, 240, 255));
  grid->Bands.SetPrimaryLength(2);
  grid->Bands.SetActive(true);
  grid->SetURLShow(true);
  grid->AutoNumAlign = true;
  const char* heads[] = {"Node", "Name", "Value", "Share", "Done", "Note", "Action"};
  for (int c = 0; c < 7; ++c) grid->SetCells(c, 0, heads[c]);
  grid->SetSortShow(true);
  grid->SetSortIndexShow(true);
  grid->SortIndexes.AddSortIndex(1, true);
  grid->SortIndexes.AddSortIndex(2, false);
  grid->SortIndexes.AddSortIndex(3, true);
  TGridModel& m = grid->Model();
  // Puts a new graphic into a cell and returns a plain pointer for setting its further fields. The
  // pointer is read before the move, since g is empty afterwards. It may be used only while the
  // model keeps that graphic. kind must fit in 8 bits.
  const auto graphic = [&](int col, int row, int kind) {
    auto g = std::make_unique<TCellGraphic>();
    g->Kind = static_cast<std::uint8_t>(kind);
    TCellGraphic* raw = g.get();
    m.SetCellGraphic(col, row, std::move(g));
    return raw;
  };
  const char* names[] = {"Households", "<b>Firms</b> <i>inc</i>", "<font color=\"clRed\">Government</font>",
                         "Exports", "Imports", "http://www.example.com", "Investment", "Savings", "Taxes",
                         "Transfers"};
  for (int r = 1; r < 11; ++r) {
    grid->SetCells(1, r, names[r - 1]);
    // The remainder keeps the figure below 1000: row 7 gives "959.50", and row 8 gives 1096 %
    // 1000, so "96.50".
    grid->SetCells(2, r, std::to_string(r * 137 % 1000) + ".50");
    // Modulo 101 keeps the share within 0 to 100; row 5 gives 115 % 101 = 14.
    grid->SetCells(3, r, std::to_string(r * 23 % 101));
    graphic(3, r, 15)->BarColor = 0x00A000;
    grid->SetCells(4, r, r % 3 ? "Y" : "N");
    graphic(4, r, 5)->VAlign = 2;
  }
  TCellGraphic* node = graphic(0, 1, 8);
  node->State = true;
  node->Number = 3;
  graphic(0, 4, 8)->Number = 2;
  graphic(0, 6, 8)->State = true;
  grid->CellNode.SetNodeType(TNodeType::cn3D);
  grid->SetCells(5, 3, "rotated");
  graphic(5, 3, 6)->Mode = 30;
  grid->SetCells(5, 1, "see note");
  graphic(5, 1, 16)->Lines = {"A comment", ""};
  TCellGraphic* radio = graphic(5, 5, 9);
  radio->Lines = {"a", "b", "c"};
  radio->State = true;
  radio->Number = 1;
  grid->SetCells(5, 7, "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs16 {\\b Rich} {\\i text}\\par}");
  TCellGraphic* button = graphic(6, 2, 17);
  button->Caption = "Run";
  // Two numbers share one integer: 16 in the upper 16 bits and 60 in the lower 16, together
  // 1048636.
  button->Number = (16 << 16) | 60;
  button->HAlign = 2;
  button->VAlign = 2;
  grid->setMinimumSize(700, 260);
  auto* v = new QVBoxLayout;
  v->addWidget(grid);
  return Page("Grid painting", v);
}

// ---- shell demos ---------------------------------------------------------------

// A model application's folder of our own, made for the demo and removed when
// the harness ends.
std::string SampleApplicationFolder() {
  // Created on the first call and removed by its destructor after main has returned, when the
  // window and its shell controls are already gone. Later calls use the same folder.
  static QTemporaryDir dir;
  namespace fs = std::filesystem;
  const fs::path root = fs::path(dir.path().toStdString()) / "Macro model";
  if (!fs::exists(root)) {
    // create_directories also makes missing parents, so "pages/archive" brings "pages" with it.
    // The folders must come first, as ofstream does not create them.
    for (const char* sub : {"pages/archive", "pictures", "reports"}) fs::create_directories(root / sub);
    for (const char* f : {"pages/index.htm", "pages/intro.html", "pages/Tables.HTM", "pages/notes.txt",
                          "pages/chart.png", "pages/archive/old.htm", "macro.qx0"})
      std::ofstream(root / f) << std::string(1500, 'x');
  }
  return root.string();
}

// The document forms' pair: the folder tree over a list that shows the web
// pages of the selected folder.
QWidget* ShellTreeListDemo() {
  auto* v = new QVBoxLayout;
  auto* box = new QWidget;
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  auto* tree = new qx::TFsShellTree(box);
  tree->setFixedHeight(120);
  auto* list = new qx::TFsShellList(box);
  list->SetViewStyle(qx::vsList);
  list->SetOptions(list->Options() | qx::ShellListOption(qx::ptsloHideFoldersWhenLinkedToTree));
  list->SetFileFilter("*.htm;*.html");
  inner->addWidget(tree);
  inner->addWidget(list, 1);
  const std::string folder = SampleApplicationFolder();
  // The base folder comes first, then the link to the list, then the selection, so the path is
  // selected when both the folder it lies in and the linked list are in place.
  tree->BaseFolder().SetPath(folder);
  tree->SetShellList(list);
  tree->SetSelectedPath(folder + "/pages");
  box->setMinimumHeight(260);
  v->addWidget(box);
  return Page("Shell folder tree over a list filtered by \"*.htm;*.html\"", v);
}

// ---- the list of demos ------------------------------------------------------------

std::vector<Demo> Demos() {
  // No page is built here; that happens when Build is called. The first entry keeps only Form and
  // drops the other pointers of the harness, which loses nothing because the form owns those
  // controls.
  return {
      {"3-D controls and the colour memo", [] { return static_cast<QWidget*>(qx::CreateControlsHarness().Form); }},
      {"Base string grid", BaseGridDemo},
      {"Grid companion controls", CompanionControlsDemo},
      {"Grid painting", GridPaintingDemo},
      {"Shell folder tree and file list", ShellTreeListDemo},
  };
}

}  // namespace

// Draws the 3-D controls' window offscreen into a picture.
int GrabControls(const std::string& file) {
  qx::TControlsHarness h = qx::CreateControlsHarness();
  // Layout and painting are driven by events, so the form is shown and the waiting events are
  // handled before the picture is taken.
  h.Form->Show();
  QApplication::processEvents();
  const QString path = QString::fromStdString(file);
  QDir().mkpath(QFileInfo(path).absolutePath());
  const bool ok = h.Form->grab().save(path);
  delete h.Form;
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  std::string screenshot, start, grab;
  // Each option takes the next argument as its value, so an option that stands last is ignored,
  // and so are unknown arguments. When an option is repeated, the last value counts.
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--screenshot") screenshot = argv[++i];
    else if (a == "--demo") start = argv[++i];
    else if (a == "--grab") grab = argv[++i];
  }
  // Qt chooses its platform plugin when the application object is constructed, so this has to come
  // before it. A value already set in the environment is kept.
  if ((!grab.empty() || !screenshot.empty()) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qx::TApplication app(argc, argv);
  // Mini-HTML cells are laid out with the real fonts they are drawn in.
  qx::QtFontMetricsService fonts;
  // fonts is declared before the scope object and so outlives it. Both are in place before a page
  // is built and are destroyed after window.
  qx::ScopedFontMetricsService scopedFonts(&fonts);
  if (!grab.empty()) return GrabControls(grab);
  // Declared after the application object and so destroyed before it, as Qt requires of widgets;
  // the pages go with it as its children.
  QWidget window;
  window.setWindowTitle("Controls harness");
  auto* h = new QHBoxLayout(&window);
  auto* list = new QListWidget;
  list->setFixedWidth(180);
  auto* stack = new QStackedWidget;
  h->addWidget(list);
  h->addWidget(stack, 1);
  const std::vector<Demo> demos = Demos();
  int startIndex = 0;
  // Every page is built at the start, not only the chosen one. One pass fills both the list and
  // the stack, so row i and page i belong together, which the connection below relies on. An
  // unknown --demo name leaves the first demo chosen.
  for (std::size_t i = 0; i < demos.size(); ++i) {
    list->addItem(QString::fromStdString(demos[i].Name));
    stack->addWidget(demos[i].Build());
    if (demos[i].Name == start) startIndex = static_cast<int>(i);
  }
  // Has to precede setCurrentRow, whose signal then switches the stack to the starting page.
  QObject::connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
  list->setCurrentRow(startIndex);
  window.resize(720, 380);
  window.show();
  if (!screenshot.empty()) {
    QApplication::processEvents();
    return window.grab().save(QString::fromStdString(screenshot)) ? 0 : 1;
  }
  return QApplication::exec();
}
