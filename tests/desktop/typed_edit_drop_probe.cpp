// Another program's drags and a typed edit that takes drops, for the desktop test's drops between programs.
// Started with a role, a title, a window position, a state file and, for a source, what it drags:
//   text <title> <x> <y> <state> <text>  - a window whose press and drag drags the text (text/plain);
//   files <title> <x> <y> <state> <path> - the same with a file (text/uri-list), as a file manager drags one;
//   edit <title> <x> <y> <state>         - a typed edit that takes drops (a string edit).
// The state file holds "ready", then for a source "result none|copy|move|link" after each drag (what the drop
// target answered), and for the edit "text=<its value>" after each change. It is written through the program's
// file replacement, so the test never reads half of it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "controls/typed_edit.h"
#include "platform/core/file_replacement.h"

namespace {

void WriteState(const std::string& path, const std::string& text) {
  try {
    qx::TFileReplacement f(path);
    f.Write(text);
    f.Commit();
  } catch (const std::exception&) {
    // The test sees no state and says so.
  }
}

// A face to press on and drag from: it drags its text or its file once the
// pointer has moved the drag distance with the button down.
class Source : public QWidget {
 public:
  Source(bool files, std::string what, std::function<void(const std::string&)> heard)
      : files_(files), what_(std::move(what)), heard_(std::move(heard)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 240, 200));
    p.drawText(rect(), Qt::AlignCenter, QString::fromLocal8Bit(what_.c_str()));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) pressed_ = e->position().toPoint();
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed_ = QPoint(-1, -1); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (pressed_.x() < 0 || !(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance()) return;
    pressed_ = QPoint(-1, -1);
    auto* data = new QMimeData;
    if (files_)
      data->setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(what_.c_str()))});
    else
      data->setText(QString::fromLocal8Bit(what_.c_str()));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction a = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    heard_(a == Qt::CopyAction ? "copy" : a == Qt::MoveAction ? "move" : a == Qt::LinkAction ? "link" : "none");
  }

 private:
  bool files_;
  std::string what_;
  std::function<void(const std::string&)> heard_;
  QPoint pressed_{-1, -1};
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 6) return 2;
  const std::string role = argv[1];
  const QString title = QString::fromLocal8Bit(argv[2]);
  const int x = std::atoi(argv[3]);
  const int y = std::atoi(argv[4]);
  const std::string statePath = argv[5];
  const std::string what = argc > 6 ? argv[6] : "";

  std::string results;
  std::unique_ptr<QWidget> window;
  if (role == "edit") {
    auto* form = new QWidget;
    auto* edit = new qx::TExtEdit(form);
    edit->setGeometry(10, 20, 220, 26);
    edit->SetOleDropTarget(true);
    edit->SetText("kept");
    edit->OnChange = [&statePath](qx::TExtEdit& e) { WriteState(statePath, "ready\ntext=" + e.Text() + "\n"); };
    window.reset(form);
    WriteState(statePath, "ready\ntext=" + edit->Text() + "\n");
  } else if (role == "text" || role == "files") {
    window = std::make_unique<Source>(role == "files", what, [&](const std::string& answer) {
      results += "result " + answer + "\n";
      WriteState(statePath, "ready\n" + results);
    });
    WriteState(statePath, "ready\n");
  } else {
    return 2;
  }
  window->setWindowTitle(title);
  window->setGeometry(x, y, 240, 66);
  window->show();
  return app.exec();
}
