// The rich edit with embedded objects, driven through the keyboard, the
// mouse and drops: a pasted or dropped picture becomes one object, text stays
// text, read-only refuses, an object's result picture is drawn, and the
// right button's menu cuts, copies and pastes.
#include "controls/rich_edit_ole.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace qx {
namespace {

QImage Swatch(QColor c, int w = 30, int h = 20) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(c);
  return image;
}

std::string PngHex(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toHex().toStdString();
}

bool Shows(QWidget* w, QColor c) {
  const QImage shot = w->grab().toImage();
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (QColor(shot.pixel(x, y)) == c) return true;
    }
  }
  return false;
}

class RichEditOleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = std::make_unique<TRichEditOle>(nullptr);
    edit->resize(300, 200);
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    edit->setFocus();
    edit->OnInsertObject = [this] { ++inserted; };
    QApplication::clipboard()->clear();
  }
  void Type(const char* text) { QTest::keyClicks(edit->viewport(), text); }
  void Paste() { QTest::keyClick(edit->viewport(), Qt::Key_V, Qt::ControlModifier); }

  std::unique_ptr<TRichEditOle> edit;
  int inserted = 0;
};

TEST_F(RichEditOleTest, PastedPictureBecomesOneObjectAtTheCaret) {
  Type("ab");
  QTest::keyClick(edit->viewport(), Qt::Key_Left);
  QApplication::clipboard()->setImage(Swatch(QColor(200, 20, 40)));
  Paste();
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(edit->ObjectCount(), 1);
  EXPECT_EQ(edit->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b");
  EXPECT_TRUE(Shows(edit->viewport(), QColor(200, 20, 40)));

  // The object is saved with the text and comes back.
  const std::string rtf = edit->SaveRtf();
  TRichEditOle other(nullptr);
  ASSERT_TRUE(other.LoadRtf(rtf));
  EXPECT_EQ(other.ObjectCount(), 1);
}

TEST_F(RichEditOleTest, TextAndRichTextPasteAsText) {
  QApplication::clipboard()->setText("plain words");
  Paste();
  auto* rich = new QMimeData;
  rich->setData("text/rtf", QByteArray("{\\rtf1\\ansi { \\b bold}}"));
  rich->setText("ignored fallback");
  QApplication::clipboard()->setMimeData(rich);
  Paste();
  EXPECT_EQ(inserted, 0);
  EXPECT_EQ(edit->ObjectCount(), 0);
  EXPECT_EQ(edit->toPlainText(), "plain words bold");
  QTextCursor c = edit->textCursor();
  c.movePosition(QTextCursor::PreviousCharacter);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
}

// Another program's clipboard whose owner went away (the data the toolkit
// hands on then offers nothing, not even its formats): the paste inserts
// nothing, the text stays, and the next paste works.
TEST_F(RichEditOleTest, APasteWhoseClipboardOwnerWentKeepsTheText) {
  Type("typed");
  QApplication::clipboard()->setMimeData(new QMimeData);
  Paste();
  EXPECT_EQ(edit->toPlainText(), "typed");
  QApplication::clipboard()->setText(" more");
  Paste();
  EXPECT_EQ(edit->toPlainText(), "typed more");
}

TEST_F(RichEditOleTest, DroppedPictureBecomesOneObject) {
  auto data = std::make_unique<QMimeData>();
  data->setImageData(Swatch(QColor(20, 40, 220)));
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &drop);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(edit->ObjectCount(), 1);
}

// Picture files dragged from a file list (a file list that also travels as
// the text of its addresses) are embedded, one object each; a list that
// names a file that is no picture drops as its text.
TEST_F(RichEditOleTest, DroppedPictureFilesBecomeObjects) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString red = dir.filePath("red.png"), blue = dir.filePath("blue.bmp"), notes = dir.filePath("notes.png");
  ASSERT_TRUE(Swatch(QColor(220, 30, 30)).save(red, "PNG"));
  ASSERT_TRUE(Swatch(QColor(30, 30, 220)).save(blue, "BMP"));
  {
    QFile f(notes);  // named as a picture, holding none
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  const auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QStringList lines;
    for (const QUrl& u : urls) lines << u.toString();
    data.setText(lines.join("\n"));
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &dropped);
  };
  drop({QUrl::fromLocalFile(red), QUrl::fromLocalFile(blue)});
  EXPECT_EQ(inserted, 2);
  EXPECT_EQ(edit->ObjectCount(), 2);
  EXPECT_EQ(edit->PlainText(), "");
  EXPECT_TRUE(Shows(edit->viewport(), QColor(220, 30, 30)));
  EXPECT_TRUE(Shows(edit->viewport(), QColor(30, 30, 220)));
  // One Ctrl+Z takes the whole drop back.
  QTest::keyClick(edit->viewport(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit->ObjectCount(), 0);

  drop({QUrl::fromLocalFile(red), QUrl::fromLocalFile(notes)});
  EXPECT_EQ(inserted, 2);
  EXPECT_EQ(edit->ObjectCount(), 0);
  EXPECT_NE(edit->PlainText().find("notes.png"), std::string::npos);
}

TEST_F(RichEditOleTest, ReadOnlyEmbedsNothing) {
  edit->setReadOnly(true);
  QApplication::clipboard()->setImage(Swatch(Qt::red));
  Paste();
  auto data = std::make_unique<QMimeData>();
  data->setImageData(Swatch(Qt::red));
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &drop);
  EXPECT_EQ(inserted, 0);
  EXPECT_EQ(edit->ObjectCount(), 0);
}

TEST_F(RichEditOleTest, AnObjectShowsItsResultPicture) {
  const std::string rtf = "{\\rtf1 {\\object\\objemb{\\*\\objclass Sheet}{\\*\\objdata 0011}"
                          "{\\result{\\pict\\pngblip " + PngHex(Swatch(QColor(30, 160, 90))) + "}}}}";
  ASSERT_TRUE(edit->LoadRtf(rtf));
  EXPECT_EQ(edit->ObjectCount(), 1);
  EXPECT_TRUE(Shows(edit->viewport(), QColor(30, 160, 90)));

  // Without a result it can show, the object is a grey box of its size.
  ASSERT_TRUE(edit->LoadRtf("{\\rtf1 {\\object\\objw600\\objh450{\\result{\\pict\\emfblip 00}}}}"));
  EXPECT_EQ(edit->ObjectCount(), 1);
  EXPECT_TRUE(Shows(edit->viewport(), QColor(224, 224, 224)));
}

// Right-clicks open the menu through the window system; `choose` picks an item.
void RightClickAndChoose(TRichEditOle* edit, const QString& item) {
  bool chosen = false;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      if (a->text() == item) {
        EXPECT_TRUE(a->isEnabled()) << item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        chosen = true;
        return;
      }
    }
    menu->close();
  });
  QWindow* window = edit->window()->windowHandle();
  const QPoint at = edit->viewport()->mapTo(edit->window(), QPoint(40, 8));
  QTest::mouseClick(window, Qt::RightButton, {}, at);
  QTRY_VERIFY(chosen);
}

TEST_F(RichEditOleTest, RightClickMenuCutsCopiesAndPastes) {
  Type("hello");
  edit->selectAll();
  RightClickAndChoose(edit.get(), "&Copy");
  EXPECT_EQ(QApplication::clipboard()->text(), "hello");
  RightClickAndChoose(edit.get(), "Cu&t");
  EXPECT_EQ(edit->toPlainText(), "");
  RightClickAndChoose(edit.get(), "&Paste");
  RightClickAndChoose(edit.get(), "&Paste");
  EXPECT_EQ(edit->toPlainText(), "hellohello");
  // Each click's menu is gone once it closes.
  QApplication::processEvents();
  EXPECT_TRUE(edit->findChildren<QMenu*>().isEmpty());
}

TEST_F(RichEditOleTest, MenuGreysWhatCannotBeDone) {
  QStringList enabled;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      if (a->isEnabled()) enabled << a->text();
    }
    menu->close();
  });
  QTest::mouseClick(edit->window()->windowHandle(), Qt::RightButton, {}, edit->viewport()->mapTo(edit->window(), QPoint(40, 8)));
  QTRY_VERIFY(!QApplication::activePopupWidget());
  EXPECT_TRUE(enabled.isEmpty()) << enabled.join(",").toStdString();  // no selection, empty clipboard
}

}  // namespace
}  // namespace qx
