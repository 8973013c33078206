// The grid family's drag and drop, through synthesized drag events: which
// drags are allowed, what a drop delivers, the keyboard effect, and the
// data a drag carries out.
#include "grid/ole_drag_drop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <memory>

namespace qx::grid {
namespace {

// Sends hand-made Qt drag events to a widget and runs drag sources through a replaceable runner,
// so no mouse is needed. RecordingTarget logs its callbacks in Calls, and the tests compare that
// log, in order, with what a drag should deliver. Entering settles DropAllowed and OfferedFormats,
// a move can still be refused, and the drop makes the deliveries. The rich-text switch and the
// runner are shared by the whole process, so tests that change them put them back.
class RecordingTarget : public TGXDropTarget {
 public:
  using TGXDropTarget::TGXDropTarget;
  std::vector<std::string> Calls;
  // Refuses moves only; what was decided on entry stays as it is, which DraggedOverCanRefuse
  // depends on.
  bool RefuseOver = false;
  void TextDropped(QPoint, const std::string& t) override { Calls.push_back("text:" + t); }
  void ColumnDropped(QPoint, std::int32_t c) override { Calls.push_back("column:" + std::to_string(c)); }
  void RichTextDropped(QPoint, const std::string& t) override { Calls.push_back("rtf:" + t); }
  void FilesDropped(QPoint, const std::vector<std::string>& f) override {
    // front() needs at least one file, so this counts on never being called with an empty list.
    Calls.push_back("files:" + std::to_string(f.size()) + ":" + f.front());
  }
  void DraggedOver(QPoint, bool& allowed, std::uint8_t) override {
    if (RefuseOver) allowed = false;
  }
  void DragEntered() override { Calls.push_back("entered"); }
  void DragLeft() override { Calls.push_back("left"); }
};

class GridDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget = std::make_unique<QWidget>();
    widget->resize(100, 100);
    target = new RecordingTarget(widget.get());
    // The switch outlives a test, so it is turned off both here and in TearDown; otherwise results
    // would depend on test order.
    SetRTFDragDrop(false);
  }
  void TearDown() override { SetRTFDragDrop(false); }

  // Enter, one move, then a drop with the modifiers; gives the move's and the
  // drop's actions.
  std::pair<Qt::DropAction, Qt::DropAction> DragAndDrop(QMimeData& data, Qt::KeyboardModifiers keys) {
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(widget.get(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(widget.get(), &move);
    // An event that was not accepted can still hold a proposed action, so acceptance is checked
    // first and a refusal is given as IgnoreAction.
    const Qt::DropAction over = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    // Sent even after a refused move, so the result shows the target's own decision at the drop
    // and not the move's.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(widget.get(), &drop);
    return {over, drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction};
  }

  static void SetColumn(QMimeData& m, const QByteArray& bytes) { m.setData(kGridColumnMime, bytes); }

  std::unique_ptr<QWidget> widget;
  RecordingTarget* target = nullptr;
};

TEST_F(GridDropTest, AColumnOnlyDragNeedsAcceptColumns) {
  QMimeData m;
  // The length is given because the zero bytes would end a C string after one byte. The four bytes
  // are a little-endian integer, here column 7.
  SetColumn(m, QByteArray("\x07\x00\x00\x00", 4));
  auto [over, dropped] = DragAndDrop(m, Qt::NoModifier);
  EXPECT_FALSE(target->DropAllowed);
  EXPECT_EQ(target->OfferedFormats, kOfferColumn);
  EXPECT_EQ(over, Qt::IgnoreAction);
  EXPECT_EQ(dropped, Qt::IgnoreAction);
  // The drop event was sent too, yet nothing was delivered.
  EXPECT_EQ(target->Calls, (std::vector<std::string>{"entered"}));

  target->Calls.clear();
  target->AcceptColumns = true;
  std::tie(over, dropped) = DragAndDrop(m, Qt::NoModifier);
  EXPECT_EQ(over, Qt::MoveAction);
  EXPECT_EQ(target->Calls, (std::vector<std::string>{"entered", "column:7"}));
}

TEST_F(GridDropTest, AColumnBlockUnderFourBytesIsNoColumn) {
  target->AcceptColumns = true;
  QMimeData m;
  // AcceptColumns is on, so the two missing bytes alone cause the refusal.
  SetColumn(m, QByteArray("\x07\x00", 2));
  auto [over, dropped] = DragAndDrop(m, Qt::NoModifier);
  EXPECT_FALSE(target->DropAllowed);
  EXPECT_EQ(target->OfferedFormats, 0);
  EXPECT_EQ(dropped, Qt::IgnoreAction);
}

TEST_F(GridDropTest, RichTextOnlyWithTheSwitchOn) {
  QMimeData m;
  m.setText("plain");
  m.setData(kRichTextMime, "{\\rtf1 rich}");
  DragAndDrop(m, Qt::NoModifier);
  // OfferedFormats tells what the data holds, not what will be delivered: rich text is listed even
  // while the switch is off and the plain text is dropped.
  EXPECT_EQ(target->OfferedFormats, kOfferText | kOfferRichText);
  EXPECT_EQ(target->Calls.back(), "text:plain");
  SetRTFDragDrop(true);
  DragAndDrop(m, Qt::NoModifier);
  EXPECT_EQ(target->Calls.back(), "rtf:{\\rtf1 rich}");
  // Rich text alone is refused while the switch is off.
  SetRTFDragDrop(false);
  QMimeData rtfOnly;
  rtfOnly.setData(kRichTextMime, "{\\rtf1 x}");
  auto [over, dropped] = DragAndDrop(rtfOnly, Qt::NoModifier);
  EXPECT_EQ(dropped, Qt::IgnoreAction);
}

TEST_F(GridDropTest, TextThenFilesAndCtrlCopies) {
  QMimeData m;
  m.setText("words");
  m.setUrls({QUrl::fromLocalFile("/tmp/a.csv"), QUrl("http://example.invalid/b")});
  auto [over, dropped] = DragAndDrop(m, Qt::ControlModifier);
  EXPECT_EQ(over, Qt::CopyAction);
  EXPECT_EQ(dropped, Qt::CopyAction);
  // The web address is no local file; text comes first.
  EXPECT_EQ(target->Calls, (std::vector<std::string>{"entered", "text:words", "files:1:/tmp/a.csv"}));
  std::tie(over, dropped) = DragAndDrop(m, Qt::NoModifier);
  EXPECT_EQ(dropped, Qt::MoveAction);
  // Files alone are refused when the target takes no files.
  target->AcceptFiles = false;
  // New data without text, so that AcceptFiles alone decides.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.csv")});
  std::tie(over, dropped) = DragAndDrop(files, Qt::NoModifier);
  EXPECT_EQ(dropped, Qt::IgnoreAction);
}

TEST_F(GridDropTest, DraggedOverCanRefuse) {
  target->RefuseOver = true;
  QMimeData m;
  m.setText("x");
  auto [over, dropped] = DragAndDrop(m, Qt::NoModifier);
  EXPECT_EQ(over, Qt::IgnoreAction);
  // The drop itself was allowed at entry and still delivers.
  EXPECT_EQ(dropped, Qt::MoveAction);
}

TEST(GridDragSourceTest, FormatsAndAnswers) {
  const TSourceDataObject col = TGXDropSource::ColumnData(3);
  // The list names four formats, but only GridColumn is answered with yes below; Formats() alone
  // does not tell what can be fetched.
  EXPECT_EQ(col.Formats().size(), 4u);
  EXPECT_FALSE(col.QueryGetData(TClipFormat::Text));
  EXPECT_FALSE(col.QueryGetData(TClipFormat::UnicodeText));
  EXPECT_FALSE(col.QueryGetData(TClipFormat::RichText));
  EXPECT_TRUE(col.QueryGetData(TClipFormat::GridColumn));
  // The caller owns the object that ToMimeData returns.
  std::unique_ptr<QMimeData> m(col.ToMimeData());
  EXPECT_EQ(m->formats(), QStringList{kGridColumnMime});
  EXPECT_EQ(TDropData(m.get()).Column(), 3);

  const TSourceDataObject text = TGXDropSource::TextData("abc", "{\\rtf1}");
  EXPECT_EQ(text.Formats(),
            (std::vector<TClipFormat>{TClipFormat::Text, TClipFormat::UnicodeText, TClipFormat::RichText}));
  EXPECT_TRUE(text.QueryGetData(TClipFormat::Text));
  EXPECT_FALSE(text.QueryGetData(TClipFormat::RichText));
  SetRTFDragDrop(true);
  // The data is made anew after the switch goes on, so this says nothing about objects made before
  // it.
  EXPECT_TRUE(TGXDropSource::TextData("abc", "{\\rtf1}").QueryGetData(TClipFormat::RichText));
  // This test has no fixture to reset the switch for the ones that follow.
  SetRTFDragDrop(false);
}

TEST(GridDragSourceTest, TheFormatEnumerator) {
  TSourceEnumFormatEtc e(TGXDropSource::TextData("abc", "").Formats());
  std::vector<TClipFormat> got;
  EXPECT_TRUE(e.Next(3, got));
  EXPECT_EQ(got, (std::vector<TClipFormat>{TClipFormat::Text, TClipFormat::UnicodeText, TClipFormat::RichText}));
  e.Reset();
  // Asking for more than is left returns false but still hands over the rest: 5 asked, 3 given.
  // The output is replaced, not appended to, or it would hold 6.
  EXPECT_FALSE(e.Next(5, got));
  EXPECT_EQ(got.size(), 3u);
  e.Reset();
  EXPECT_TRUE(e.Skip(2));
  // A clone starts at the position of its source, here 2, so its next format is the third.
  TSourceEnumFormatEtc copy = e.Clone();
  EXPECT_TRUE(copy.Next(1, got));
  EXPECT_EQ(got, (std::vector<TClipFormat>{TClipFormat::RichText}));
  // Skipping past the end fails and stops at the end: from 2, a skip of 5 leaves position 3.
  EXPECT_FALSE(e.Skip(5));
  EXPECT_EQ(e.Position(), 3);
  TSourceEnumFormatEtc col(TGXDropSource::ColumnData(1).Formats());
  EXPECT_TRUE(col.Next(4, got));
  EXPECT_EQ(got.back(), TClipFormat::GridColumn);
}

TEST(GridDragSourceTest, ARunnerDecidesAndNoTargetCancels) {
  QWidget w;
  struct Source : TGXDropSource {
    std::vector<TDropEffect> Feedback;
    void FeedbackGiven(TDropEffect e) override { Feedback.push_back(e); }
  } source;
  std::string carried;
  // The runner takes the place of the drag loop and its return value becomes the drop's result.
  // The earlier runner is kept so that it can be restored at the end.
  TDragRunner old = SetDragRunner([&](QDrag& drag, Qt::DropActions allowed) {
    EXPECT_EQ(allowed, Qt::CopyAction | Qt::MoveAction);
    carried = drag.mimeData()->text().toStdString();
    return Qt::CopyAction;
  });
  TDropEffect effect = deNone;
  EXPECT_EQ(source.StartTextDrag(&w, "cell", "", deCopy | deMove, effect), TDragResult::Drop);
  EXPECT_EQ(effect, deCopy);
  EXPECT_EQ(carried, "cell");
  EXPECT_FALSE(source.NoTarget);
  SetDragRunner([](QDrag&, Qt::DropActions) { return Qt::IgnoreAction; });
  EXPECT_EQ(source.StartColumnDrag(&w, 2, deCopy | deMove, effect), TDragResult::Cancel);
  EXPECT_TRUE(source.NoTarget);
  // Each drag reports its final effect once, and a drag without a target reports deNone.
  EXPECT_EQ(source.Feedback, (std::vector<TDropEffect>{deCopy, deNone}));
  // Feedback during the drag reaches the source as the target changes.
  SetDragRunner([](QDrag& drag, Qt::DropActions) {
    emit drag.actionChanged(Qt::MoveAction);
    emit drag.actionChanged(Qt::IgnoreAction);
    return Qt::MoveAction;
  });
  source.Feedback.clear();
  EXPECT_EQ(source.StartTextDrag(&w, "x", "", deCopy | deMove, effect), TDragResult::Drop);
  // The first two come from the signals, the last from the runner's result.
  EXPECT_EQ(source.Feedback, (std::vector<TDropEffect>{deMove, deNone, deMove}));
  SetDragRunner(old);
}

}  // namespace
}  // namespace qx::grid
