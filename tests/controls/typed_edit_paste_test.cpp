// Every road a paste takes into a typed edit (Control+V, Shift+Insert, the
// context menu's Paste, a middle click with the screen's selection, a drop)
// into every kind of edit: one paste rule decides on each, so what a type
// refuses changes nothing whichever way it came.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "controls/typed_edit.h"
#include "edit_drops.h"

namespace qx {
namespace {

enum class Road { ControlV, ShiftInsert, MenuPaste, MiddleClick, Drop };

const char* NameOf(Road r) {
  switch (r) {
    case Road::ControlV: return "Control+V";
    case Road::ShiftInsert: return "Shift+Insert";
    case Road::MenuPaste: return "the context menu's Paste";
    case Road::MiddleClick: return "a middle click";
    case Road::Drop: return "a drop";
  }
  return "";
}

struct Kind {
  const char* name;
  TExtEditType type;
  int precision;
  bool signedValue;
  const char* prefix;
  const char* suffix;
  const char* start;
  const char* fit;        // a text the kind takes (nullptr: none)
  const char* fitWindow;  // the window text after it went in at the value's start
  const char* unfit;      // a text the kind refuses (nullptr: none)
};

// The program's own edits first: "Enter value:" and "Screen Location".
const Kind kKinds[] = {
    {"Enter value:", etFloat, 4, true, "", "", "20.0000", "5", "520.0000", "abc"},
    {"Screen Location", etFloat, 4, false, "", "", "0.5497", "1", "10.5497", "-"},
    {"float, a sign behind", etFloat, 2, true, "", "", "1.00", "-", "-1.00", "5-"},
    {"string", etString, 0, false, "", "", "ab", "cd", "cdab", nullptr},
    {"password", etPassword, 0, false, "", "", "ab", "cd", "cdab", nullptr},
    {"numeric with prefix and suffix", etNumeric, 0, false, "$", " kg", "12", "3", "$312 kg", "4.5"},
    {"money", etMoney, 2, false, "", "", "1,234.00", "5", "51,234.00", "x"},
    {"upper case", etUppercase, 0, false, "", "", "AB", "cd", "CDAB", nullptr},
    {"lower case", etLowerCase, 0, false, "", "", "ab", "CD", "cdab", nullptr},
    {"mixed case", etMixedCase, 0, false, "", "", "lee", "ann ", "Ann Lee", nullptr},
    {"range", etRange, 0, false, "", "", "1-2", nullptr, nullptr, "3"},
    {"hexadecimal", etHex, 0, false, "", "", "FF", nullptr, nullptr, "1"},
};

class ExtEditPasteRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    savedReader_ = TExtEdit::SelectionReader();
    TExtEdit::SelectionReader() = [this] { return selection_; };
    window_.resize(240, 60);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  void TearDown() override { TExtEdit::SelectionReader() = savedReader_; }

  TExtEdit& Make(const Kind& k, bool readOnly) {
    edit_ = std::make_unique<TExtEdit>(&window_);
    edit_->setGeometry(10, 10, 200, 24);
    edit_->SetEditType(k.type);
    edit_->SetPrecision(static_cast<short>(k.precision));
    edit_->SetSigned(k.signedValue);
    edit_->SetEditAlign(eaRight);
    edit_->SetPrefix(k.prefix);
    edit_->SetSuffix(k.suffix);
    edit_->SetText(k.start);
    edit_->setReadOnly(readOnly);
    edit_->show();
    // The user is in the edit, the caret in front of the value, where the
    // pointer roads put the text too.
    edit_->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    edit_->setCursorPosition(static_cast<int>(std::string(k.prefix).size()));
    return *edit_;
  }

  // Left of the (right-aligned) text: the value's start.
  QPoint Front() const { return QPoint(2, edit_->height() / 2); }

  void Paste(Road road, const std::string& text) {
    TExtEdit& e = *edit_;
    QApplication::clipboard()->setText(QString::fromLatin1(text.c_str()));
    switch (road) {
      case Road::ControlV: QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); break;
      case Road::ShiftInsert: QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier); break;
      case Road::MenuPaste: ChooseFromContextMenu("&Paste"); break;
      case Road::MiddleClick:
        selection_ = text;
        QTest::mouseClick(&e, Qt::MiddleButton, Qt::NoModifier, Front());
        break;
      case Road::Drop: {
        e.SetOleDropTarget(true);
        QMimeData m;
        m.setText(QString::fromLatin1(text.c_str()));
        lastDrop_ = DropOn(&e, &m, Front(), Qt::ControlModifier);
        break;
      }
    }
  }

  // The menu a right click brings up, and a click on one of its commands.
  void ChooseFromContextMenu(const char* command) {
    QContextMenuEvent ask(QContextMenuEvent::Mouse, Front(), edit_->mapToGlobal(Front()));
    QApplication::sendEvent(edit_.get(), &ask);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "a right click showed no menu";
    for (QAction* a : menu->actions()) {
      if (a->text() != QLatin1String(command)) continue;
      if (a->isEnabled()) QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
      break;
    }
    menu->close();
    QApplication::processEvents();
  }

  QWidget window_;
  std::unique_ptr<TExtEdit> edit_;
  std::string selection_;
  std::function<std::string()> savedReader_;
  Qt::DropAction lastDrop_ = Qt::IgnoreAction;
};

TEST_F(ExtEditPasteRoads, EveryRoadIntoEveryKindTakesTheOneRule) {
  const Road roads[] = {Road::ControlV, Road::ShiftInsert, Road::MenuPaste, Road::MiddleClick, Road::Drop};
  for (const Kind& k : kKinds) {
    const std::string start = std::string(k.prefix) + k.start + k.suffix;
    for (Road road : roads) {
      SCOPED_TRACE(std::string(k.name) + ", " + NameOf(road));
      if (k.unfit) {
        TExtEdit& e = Make(k, false);
        Paste(road, k.unfit);
        EXPECT_EQ(e.WindowText(), start) << "\"" << k.unfit << "\" went in";
        // (The offscreen platform hands the window's activation to the menu,
        // and a number edit losing the focus shows its number again, marked
        // modified; so the flag is read on the other roads.)
        if (road != Road::MenuPaste) {
          EXPECT_FALSE(e.isModified());
        }
        if (road == Road::Drop) {
          EXPECT_EQ(lastDrop_, Qt::IgnoreAction) << "a refused drop answered as taken";
        }
      }
      if (k.fit) {
        TExtEdit& e = Make(k, false);
        Paste(road, k.fit);
        EXPECT_EQ(e.WindowText(), std::string(k.fitWindow));
        EXPECT_TRUE(e.isModified());
        if (road == Road::Drop) {
          EXPECT_EQ(lastDrop_, Qt::CopyAction);
        }

        // Read-only, the edit takes nothing on any road.
        TExtEdit& locked = Make(k, true);
        Paste(road, k.fit);
        EXPECT_EQ(locked.WindowText(), start) << "a read-only edit took a paste";
      }
    }
  }
}

// The clipboard's other keys work in every kind too: Control+C copies the
// value, Control+X cuts it and Control+Z brings it back (a number edit has
// no character of them to refuse).
TEST_F(ExtEditPasteRoads, ControlCXAndZCopyCutAndUndoInEveryKind) {
  for (const Kind& k : kKinds) {
    if (k.type == etPassword) continue;  // its text is not copied
    SCOPED_TRACE(k.name);
    const std::string start = std::string(k.prefix) + k.start + k.suffix;
    TExtEdit& e = Make(k, false);
    e.SelectValue();
    QApplication::clipboard()->setText("before");
    QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), k.start) << "Control+C";
    EXPECT_EQ(e.WindowText(), start);

    QApplication::clipboard()->setText("before");
    QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), k.start) << "Control+X";
    EXPECT_EQ(e.Text(), "") << "Control+X";
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.WindowText(), start) << "Control+Z";
  }
}

// A middle click pastes at the character under the pointer, and a refused
// one leaves the caret and the selection where they were.
TEST_F(ExtEditPasteRoads, AMiddleClickPastesAtThePointer) {
  const Kind& k = kKinds[3];  // string
  TExtEdit& e = Make(k, false);
  e.SetEditAlign(eaLeft);
  e.SetText("hello");
  int between = -1;
  for (int x = 0; x < e.width() && between < 0; ++x)
    if (e.cursorPositionAt(QPoint(x, 12)) == 2) between = x;
  ASSERT_GE(between, 0);
  e.setSelection(3, 2);
  selection_ = "XY\nZ";
  QTest::mouseClick(&e, Qt::MiddleButton, Qt::NoModifier, QPoint(between, 12));
  EXPECT_EQ(e.WindowText(), "heXYllo");  // the first line only, the selection kept as text
  EXPECT_EQ(e.cursorPosition(), 4);

  TExtEdit& f = Make(kKinds[0], false);  // "Enter value:"
  f.setSelection(0, 2);
  selection_ = "abc";
  QTest::mouseClick(&f, Qt::MiddleButton, Qt::NoModifier, Front());
  EXPECT_EQ(f.WindowText(), "20.0000");
  EXPECT_EQ(f.selectedText(), QString("20"));
}

}  // namespace
}  // namespace qx
