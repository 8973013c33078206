// A grid in a window of its own process, for the desktop test's drags
// between programs. Started as "source", "target" or "keeper" with a
// title, a window position and a state file:
//   source - cells may be dragged out (and dropped back);
//   target - takes dropped text into its cells (pasting allowed);
//   keeper - stores nothing that is dropped (the grid's defaults).
// After every drop, drag end and at the start the probe writes its cells
// (one line a cell: col,row=text) and what it heard to the state file,
// through the program's file replacement.
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "grid/ext_string_grid.h"
#include "platform/core/file_replacement.h"

namespace {

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 6) return 2;
  const std::string role = argv[1];
  const QString title = QString::fromLocal8Bit(argv[2]);
  const int x = std::atoi(argv[3]);
  const int y = std::atoi(argv[4]);
  const std::string statePath = argv[5];

  QWidget window;
  window.setWindowTitle(title);
  window.setGeometry(x, y, 360, 260);
  auto* grid = new qx::grid::TExtStringGrid(&window);
  grid->setGeometry(0, 0, 360, 260);
  grid->SetColCount(4);
  grid->SetRowCount(6);
  for (int r = 1; r < 6; ++r)
    for (int c = 1; c < 4; ++c) grid->SetCells(c, r, role == "source" ? std::to_string(c) + std::to_string(r) : "");
  std::vector<std::string> heard;
  const auto write = [&] {
    std::string text;
    for (const std::string& h : heard) text += "event " + h + "\n";
    for (int r = 1; r < grid->RowCount(); ++r)
      for (int c = 1; c < grid->ColCount(); ++c) {
        // Where the cell's centre lies in the window, and what it holds.
        const QPoint at = grid->viewport()->mapTo(&window, grid->CellRect(c, r).center());
        text += "at " + std::to_string(c) + "," + std::to_string(r) + "=" + std::to_string(at.x()) + " " +
                std::to_string(at.y()) + "\n";
        text += std::to_string(c) + "," + std::to_string(r) + "=" + Escaped(grid->Cells(c, r)) + "\n";
      }
    try {
      qx::TFileReplacement f(statePath);
      f.Write(text);
      f.Commit();
    } catch (const std::exception&) {
      // The test sees no state and says so.
    }
  };
  if (role == "source") {
    grid->OleDropSource = true;
    grid->Navigation.AllowClipboardAlways = true;
    grid->OnOleDragStop = [&](int effect) {
      heard.push_back("stop " + std::to_string(effect));
      write();
    };
  } else {
    grid->SetOleDropTarget(true);
    grid->Navigation.AllowClipboardAlways = role == "target";
    grid->OnOleDrop = [&](int row, int col, const std::string& text, bool&) {
      heard.push_back("drop " + std::to_string(col) + "," + std::to_string(row) + " " + Escaped(text));
      // The cells change after the event: written once the drop is done.
      QMetaObject::invokeMethod(&window, write, Qt::QueuedConnection);
    };
  }
  window.show();
  write();
  return app.exec();
}
