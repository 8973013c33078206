// Drops from other windows on the page viewer and on the frames of the
// frame-set viewer, through the drag events a drag brings to the drawing
// panel; and the viewer's mouse-leave check, which Clear stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "html/qt/frame_set_viewer.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/core/font_metrics_service.h"

using namespace qx;
using namespace qx::html;

namespace {

// A drag of text that enters the widget at one point, moves to another and
// is dropped there; what the widget answered to the move and the drop.
struct DragAnswer {
  bool MoveAccepted = false;
  bool DropAccepted = false;
};
DragAnswer DragText(QWidget* target, const std::string& text, QPoint enterAt, QPoint dropAt) {
  QMimeData data;
  data.setText(QString::fromStdString(text));
  DragAnswer answer;
  QDragEnterEvent enter(enterAt, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(dropAt, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(target, &move);
  answer.MoveAccepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
  QDropEvent drop(QPointF(dropAt), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(target, &drop);
  answer.DropAccepted = drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
  return answer;
}

std::string StateName(TDragState s) { return s == dsDragEnter ? "enter" : s == dsDragMove ? "move" : "leave"; }

struct ViewerDrops : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  std::vector<std::string> events;

  void SetUp() override { ResetHtmlEngineState(); }
  TDragOverEvent Over(QWidget* expectedSender, bool accept) {
    return [this, expectedSender, accept](QWidget* sender, const TDropData& data, int x, int y, TDragState state,
                                          bool& accepted) {
      EXPECT_EQ(sender, expectedSender);
      if (state != dsDragLeave) {
        EXPECT_TRUE(accepted) << "a drag is accepted unless the handler refuses it";
      }
      events.push_back(StateName(state) + " " + data.Text() + " " + std::to_string(x) + "," + std::to_string(y));
      accepted = accept;
    };
  }
  TDragDropEvent Drop(QWidget* expectedSender) {
    return [this, expectedSender](QWidget* sender, const TDropData& data, int x, int y) {
      EXPECT_EQ(sender, expectedSender);
      events.push_back("drop " + data.Text() + " " + std::to_string(x) + "," + std::to_string(y));
    };
  }
};

TEST_F(ViewerDrops, TheViewerHandsDragsOnItsPageToTheHostsHandlers) {
  TPageViewerWidget viewer;
  viewer.resize(300, 200);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  viewer.LoadFromStrings({"<body bgcolor=white><p>drop here</p></body>"});
  QWidget* panel = viewer.PaintPanelWidget();

  // No handlers: the page takes no drops.
  EXPECT_FALSE(panel->acceptDrops());
  // A drop handler alone accepts nothing.
  viewer.SetOnDragDrop(Drop(&viewer));
  EXPECT_TRUE(panel->acceptDrops());
  EXPECT_FALSE(DragText(panel, "x", {5, 5}, {20, 30}).DropAccepted);
  EXPECT_TRUE(events.empty());

  viewer.SetOnDragOver(Over(&viewer, true));
  const DragAnswer answer = DragText(panel, "words", {5, 6}, {40, 50});
  EXPECT_TRUE(answer.MoveAccepted);
  EXPECT_TRUE(answer.DropAccepted);
  EXPECT_EQ(events,
            (std::vector<std::string>{"enter words 5,6", "move words 40,50", "drop words 40,50"}));

  // A handler that refuses keeps the drop from the host.
  events.clear();
  viewer.SetOnDragOver(Over(&viewer, false));
  EXPECT_FALSE(DragText(panel, "no", {1, 1}, {2, 2}).DropAccepted);
  for (const std::string& e : events) EXPECT_NE(e.substr(0, 4), "drop");

  // Leaving reports the leave.
  events.clear();
  viewer.SetOnDragOver(Over(&viewer, true));
  QMimeData data;
  data.setText("gone");
  QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(panel, &enter);
  QDragLeaveEvent leave;
  QApplication::sendEvent(panel, &leave);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].substr(0, 10), "leave gone");

  // Both handlers removed: no drops any more.
  viewer.SetOnDragOver(nullptr);
  viewer.SetOnDragDrop(nullptr);
  EXPECT_FALSE(panel->acceptDrops());
}

TEST_F(ViewerDrops, TheFrameSetViewerRelaysEveryFramesDragsWithItselfAsTheSender) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto write = [&](const std::string& name, const std::string& text) {
    const std::string p = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  };
  write("a.htm", "<body bgcolor=white>a</body>");
  write("b.htm", "<body bgcolor=white>b</body>");
  const std::string set = write("set.htm", "<frameset cols=\"*,*\"><frame name=a src=a.htm><frame name=b src=b.htm>"
                                           "</frameset>");
  TFrameSetViewer fv;
  fv.resize(404, 304);
  fv.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fv));
  // Handlers given before the frames exist reach the frames made later.
  fv.SetOnDragOver(Over(&fv, true));
  fv.LoadFromFile(set);
  QApplication::processEvents();
  fv.SetOnDragDrop(Drop(&fv));
  for (const char* name : {"a", "b"}) {
    SCOPED_TRACE(name);
    events.clear();
    TPageViewerWidget* v = fv.GetViewerOfFrame(name);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(DragText(v->PaintPanelWidget(), name, {4, 4}, {10, 12}).DropAccepted);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::string("drop ") + name + " 10,12");
  }
  // Cleared handlers end the relays.
  fv.SetOnDragOver(nullptr);
  fv.SetOnDragDrop(nullptr);
  events.clear();
  TPageViewerWidget* v = fv.GetViewerOfFrame("a");
  EXPECT_FALSE(v->PaintPanelWidget()->acceptDrops());
  EXPECT_FALSE(DragText(v->PaintPanelWidget(), "late", {4, 4}, {10, 12}).DropAccepted);
  EXPECT_TRUE(events.empty());
}

TEST_F(ViewerDrops, ClearStopsTheMouseLeaveCheck) {
  TPageViewerWidget viewer;
  viewer.resize(300, 200);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  viewer.LoadFromStrings({"<body bgcolor=white><a href=\"x.htm\">a link to follow</a></body>"});
  QApplication::processEvents();
  QWidget* panel = viewer.PaintPanelWidget();
  // Over the link the viewer checks every 200 ms whether the pointer left.
  QTest::mouseMove(panel, QPoint(12, 10));
  QApplication::processEvents();
  auto leaveCheck = [&]() -> QTimer* {
    for (QTimer* t : viewer.findChildren<QTimer*>())
      if (t->interval() == 200) return t;
    return nullptr;
  };
  ASSERT_NE(leaveCheck(), nullptr);
  ASSERT_TRUE(leaveCheck()->isActive());
  viewer.Clear();
  EXPECT_FALSE(leaveCheck()->isActive());
}

}  // namespace
