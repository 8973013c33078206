// The typed edit's drag and drop: files reach FilesDropped, text goes in at
// the mouse, a drop back inside its own selection changes nothing, a move
// takes the text away from where it came from.
#include "controls/typed_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTest>
#include <QUrl>
#include <memory>

#include "edit_drops.h"

namespace qx {
namespace {

class FileRecorder : public TAEDropTarget {
 public:
  using TAEDropTarget::TAEDropTarget;
  std::vector<std::string> Files;
  std::vector<std::string> Texts;
  void FilesDropped(QPoint, const std::vector<std::string>& f) override { Files = f; }
  void TextDropped(QPoint, const std::string& t) override { Texts.push_back(t); }
};

class EditDragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = std::make_unique<TExtEdit>(nullptr);
    edit->resize(200, 24);
    edit->show();
    edit->setText("hello world");
  }
  void TearDown() override { SetDragRunner({}); }
  QPoint AtChar(int pos) {
    // The middle between the characters pos - 1 and pos.
    for (int x = 0; x < edit->width(); ++x)
      if (edit->cursorPositionAt(QPoint(x, 12)) == pos) return QPoint(x, 12);
    return QPoint(edit->width() - 2, 12);
  }
  std::unique_ptr<TExtEdit> edit;
};

TEST_F(EditDragDropTest, DropsOnlyWithTheTargetSwitchedOn) {
  QMimeData m;
  m.setText("X");
  EXPECT_EQ(DropOn(edit.get(), &m, AtChar(5), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(edit->text().toStdString(), "hello world");
  edit->SetOleDropTarget(true);
  EXPECT_EQ(DropOn(edit.get(), &m, AtChar(5), Qt::NoModifier), Qt::MoveAction);
  EXPECT_EQ(edit->text().toStdString(), "helloX world");
  edit->SetOleDropTarget(false);
  EXPECT_EQ(DropOn(edit.get(), &m, AtChar(1), Qt::NoModifier), Qt::IgnoreAction);
}

TEST_F(EditDragDropTest, TextIsCutAtTheFirstLineEnd) {
  edit->SetOleDropTarget(true);
  QMimeData m;
  m.setText("one\r\ntwo");
  EXPECT_EQ(DropOn(edit.get(), &m, AtChar(0), Qt::ControlModifier), Qt::CopyAction);
  EXPECT_EQ(edit->text().toStdString(), "onehello world");
}

// Files reach FilesDropped; the edit stores none of them, so a drop of
// files alone on it is refused, whatever the keys: the source (a file
// manager that would delete a file it was told had moved) keeps them, and
// no drop caret shows while they are dragged over it.
TEST_F(EditDragDropTest, FilesReachFilesDroppedAndTheEditStays) {
  edit->SetOleDropTarget(true);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/model.qx1")});
  for (Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    EXPECT_EQ(DropOn(edit.get(), &files, AtChar(3), keys), Qt::IgnoreAction);
    EXPECT_EQ(edit->text().toStdString(), "hello world");
  }
  QDragEnterEvent enter(AtChar(3), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit.get(), &enter);
  QDragMoveEvent move(AtChar(3), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit.get(), &move);
  EXPECT_FALSE(move.isAccepted()) << "a drag of files alone over the edit was answered as welcome";
  EXPECT_EQ(edit->DropCaret(), QPoint(-1, -1));
  QDragLeaveEvent leave;
  QApplication::sendEvent(edit.get(), &leave);

  QWidget plain;
  auto* recorder = new FileRecorder(&plain);
  files.setText("and text");
  EXPECT_EQ(DropOn(&plain, &files, QPoint(1, 1), Qt::NoModifier), Qt::MoveAction);
  EXPECT_EQ(recorder->Files, (std::vector<std::string>{"/tmp/model.qx1"}));
  EXPECT_EQ(recorder->Texts, (std::vector<std::string>{"and text"}));
  // A drag of rich text alone finds no taker: the edit's switch is off.
  QMimeData rtf;
  rtf.setData(kRichTextMime, "{\\rtf1 x}");
  EXPECT_EQ(DropOn(&plain, &rtf, QPoint(1, 1), Qt::NoModifier), Qt::IgnoreAction);
}

TEST_F(EditDragDropTest, DraggingTheSelectionOut) {
  edit->SetOleDropSource(true);
  edit->SetOleDropTarget(true);
  edit->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(edit.get()));
  edit->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(edit->hasFocus());
  QApplication::processEvents();
  edit->setSelection(0, 5);
  ASSERT_EQ(edit->selectedText().toStdString(), "hello");

  // The drag ends on a drop back inside the selection: nothing changes.
  std::vector<std::string> carried;
  SetDragRunner([&](QDrag& drag, Qt::DropActions) {
    carried.push_back(drag.mimeData()->text().toStdString());
    return DropOn(edit.get(), drag.mimeData(), AtChar(2), Qt::NoModifier);
  });
  auto dragFrom = [&](int pos) {
    QTest::mousePress(edit.get(), Qt::LeftButton, Qt::NoModifier, AtChar(pos));
    QMouseEvent move(QEvent::MouseMove, QPointF(AtChar(pos) + QPoint(8, 0)), edit->mapToGlobal(QPointF(AtChar(pos))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.get(), &move);
    QTest::mouseRelease(edit.get(), Qt::LeftButton, Qt::NoModifier, AtChar(pos));
  };
  dragFrom(1);
  EXPECT_EQ(carried, (std::vector<std::string>{"hello"}));
  EXPECT_EQ(edit->text().toStdString(), "hello world");
  EXPECT_EQ(edit->selectedText().toStdString(), "hello");

  // Dropped behind the last character as a move: the text travels.
  SetDragRunner([&](QDrag& drag, Qt::DropActions) {
    return DropOn(edit.get(), drag.mimeData(), AtChar(static_cast<int>(edit->text().size())), Qt::NoModifier);
  });
  dragFrom(1);
  EXPECT_EQ(edit->text().toStdString(), " worldhello");

  // A move to another program removes the selection; a copy keeps it.
  edit->setText("abc def");
  edit->setSelection(4, 3);
  SetDragRunner([](QDrag&, Qt::DropActions) { return Qt::MoveAction; });
  dragFrom(5);
  EXPECT_EQ(edit->text().toStdString(), "abc ");
  edit->setText("abc def");
  edit->setSelection(4, 3);
  SetDragRunner([](QDrag&, Qt::DropActions) { return Qt::CopyAction; });
  dragFrom(5);
  EXPECT_EQ(edit->text().toStdString(), "abc def");
  // A press in the selection that never drags is a plain click there.
  edit->setSelection(4, 3);
  QTest::mouseClick(edit.get(), Qt::LeftButton, Qt::NoModifier, AtChar(5));
  EXPECT_FALSE(edit->hasSelectedText());
  EXPECT_EQ(edit->cursorPosition(), 5);
  edit->setSelection(4, 3);
  // No target: nothing happens.
  SetDragRunner([](QDrag&, Qt::DropActions) { return Qt::IgnoreAction; });
  dragFrom(5);
  EXPECT_EQ(edit->text().toStdString(), "abc def");
}

// A drag of text into a number edit goes through the edit's paste rule: a
// text the type refuses is not dropped, so a move leaves it where it came
// from; a move inside the edit whose result the type refuses puts it back.
TEST_F(EditDragDropTest, ANumberEditRefusesWhatItsTypeCannotHold) {
  edit->SetOleDropSource(true);
  edit->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(edit.get()));
  edit->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  TExtEdit number(nullptr);
  number.SetEditType(etFloat);
  number.SetPrecision(2);
  number.SetSigned(true);
  number.SetOleDropSource(true);
  number.SetOleDropTarget(true);
  number.SetText("-1.50");
  number.resize(200, 24);
  number.show();

  edit->setSelection(0, 5);  // "hello"
  SetDragRunner(
      [&](QDrag& drag, Qt::DropActions) { return DropOn(&number, drag.mimeData(), QPoint(2, 12), Qt::NoModifier); });
  const auto dragFrom = [](TExtEdit* e, QPoint at) {
    QTest::mousePress(e, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(8, 0)), e->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &move);
    QTest::mouseRelease(e, Qt::LeftButton, Qt::NoModifier, at);
  };
  dragFrom(edit.get(), AtChar(2));
  EXPECT_EQ(number.WindowText(), "-1.50");
  EXPECT_EQ(edit->text().toStdString(), "hello world") << "a move the target refused took the text away";

  // The sign moved behind the number: no number, so it stays in front.
  number.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&number));
  number.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  number.setSelection(0, 1);
  const QPoint behind(number.width() - 2, 12);
  const QPoint onSign(2, 12);
  SetDragRunner([&](QDrag& drag, Qt::DropActions) { return DropOn(&number, drag.mimeData(), behind, Qt::NoModifier); });
  dragFrom(&number, onSign);
  EXPECT_EQ(number.WindowText(), "-1.50");
  EXPECT_EQ(number.selectedText(), QString("-"));
}

// A drag over a number edit is told at once whether a drop there would be
// taken: a text its type cannot hold is refused while it is dragged over,
// so that a source in another program, which hears only that answer, keeps
// its text; a number is taken where it fits, and only there.
TEST_F(EditDragDropTest, ADragOverANumberEditIsRefusedWhereItsTypeCannotHoldTheText) {
  TExtEdit number(nullptr);
  number.SetEditType(etFloat);
  number.SetPrecision(2);
  number.SetSigned(true);
  number.SetOleDropTarget(true);
  number.SetText("1.50");
  number.resize(200, 24);
  number.show();
  const QPoint front(2, 12), behind(number.width() - 2, 12);
  struct Case {
    const char* text;
    QPoint at;
    bool taken;
  } const cases[] = {{"abc", front, false}, {"7", front, true}, {"-5", front, true}, {"-5", behind, false}};
  for (const Case& c : cases) {
    QMimeData data;
    data.setText(c.text);
    QDragEnterEvent enter(c.at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&number, &enter);
    QDragMoveEvent move(c.at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&number, &move);
    EXPECT_EQ(move.isAccepted() && move.dropAction() != Qt::IgnoreAction, c.taken) << c.text;
    QDragLeaveEvent leave;
    QApplication::sendEvent(&number, &leave);
    EXPECT_EQ(number.WindowText(), "1.50") << "a drag that only passed changed the value";
  }
}

TEST(EditDragDataTest, ThreeFormatsOfWhichTheTextsAnswer) {
  const TSourceDataObject d = EditDragData("sel", "");
  EXPECT_EQ(d.Formats().size(), 3u);
  EXPECT_TRUE(d.QueryGetData(TClipFormat::Text));
  EXPECT_TRUE(d.QueryGetData(TClipFormat::UnicodeText));
  EXPECT_FALSE(d.QueryGetData(TClipFormat::RichText));
  EXPECT_TRUE(EditDragData("", "").QueryGetData(TClipFormat::Text));  // even when empty
}

}  // namespace
}  // namespace qx
