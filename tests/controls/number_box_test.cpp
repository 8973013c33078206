// The question for one number, run for real on the offscreen platform: its
// field keeps out what a number cannot hold on every road in, and its OK
// says why it refuses an answer that reads as no number.
#include "controls/number_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "controls/typed_edit.h"
#include "edit_drops.h"
#include "edit_keys.h"
#include "platform/ui/message_boxes.h"

namespace qx {
namespace {

// Forms run for real; message boxes are recorded and answered, and what
// the test does next runs once the box was answered.
class RecordedBoxes : public QtInteraction {
 public:
  std::vector<std::string> Messages;
  std::function<void()> AfterMessage;
  int MessageBox(const TMessageRequest& r) override {
    Messages.push_back(r.Text);
    // A box takes the keys from the field, as a real one does.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    if (AfterMessage) QTimer::singleShot(0, AfterMessage);
    return mrOk;
  }
};

struct Asked {
  bool ok = false;
  std::string value;
  std::string shown;            // the field as the box opened
  bool typedEdit = false;       // the field is a typed edit
  bool stayed = false;          // after a refusal: the box still there,
  bool keysInTheField = false;  // with the keys in its field
  std::string fieldAfter;       // and what the field shows
};

// Asks with Drive working on the box's field. A refusal said by the box
// lets the test see where the user is, and then closes the box.
Asked Ask(RecordedBoxes& boxes, const std::string& start, TNumberKind kind,
          const std::function<void(QWidget&, QLineEdit&)>& drive) {
  Asked a;
  a.value = start;
  QPointer<QWidget> window;
  QPointer<QLineEdit> field;
  boxes.AfterMessage = [&] {
    a.stayed = window && window->isVisible();
    a.keysInTheField = field && field->hasFocus();
    if (field) a.fieldAfter = field->text().toStdString();
    if (window) window->close();
  };
  QObject guard;
  QTimer::singleShot(0, &guard, [&] {
    window = QApplication::activeModalWidget();
    if (!window) return;
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    field = window->findChild<QLineEdit*>(QStringLiteral("Value"));
    if (!field) return;
    a.shown = field->text().toStdString();
    a.typedEdit = dynamic_cast<TExtEdit*>(field.data()) != nullptr;
    EXPECT_TRUE(field->hasFocus());
    drive(*window, *field);
  });
  // (Only a box left open by a fault is closed here.)
  QTimer::singleShot(10000, &guard, [&] {
    if (window && window->isVisible()) window->close();
  });
  a.ok = InputNumber("Quorlix", "Enter value for Govt:", a.value, kind);
  boxes.AfterMessage = {};
  return a;
}

TEST(NumberBox, TheFieldKeepsOutWhatANumberCannotHoldOnEveryRoad) {
  RecordedBoxes boxes;
  ScopedInteraction scope(&boxes);
  const std::function<std::string()> reader = TExtEdit::SelectionReader();
  std::string seen;
  const Asked a = Ask(boxes, "  100.00", TNumberKind::Real, [&](QWidget&, QLineEdit& field) {
    auto& edit = static_cast<TExtEdit&>(field);
    edit.setCursorPosition(static_cast<int>(edit.text().size()));
    TypeKeys(&edit, "q");
    QApplication::clipboard()->setText("abc20");
    TypeKeys(&edit, "^V{S-INS}");
    TExtEdit::SelectionReader() = [] { return std::string("abc20"); };
    QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier, QPoint(2, edit.height() / 2));
    QMimeData text;
    text.setText("abc20");
    EXPECT_EQ(DropOn(&edit, &text, QPoint(2, edit.height() / 2), Qt::NoModifier), Qt::IgnoreAction);
    seen = edit.text().toStdString();
    // A number goes in by the same roads.
    QApplication::clipboard()->setText("5");
    TypeKeys(&edit, "^V{RET}");
  });
  TExtEdit::SelectionReader() = reader;
  EXPECT_TRUE(a.typedEdit);
  EXPECT_EQ(a.shown, "100.00");  // the default without its blanks
  EXPECT_EQ(seen, "100.00") << "letters went into the number's field";
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, "100.005");
  EXPECT_TRUE(boxes.Messages.empty());
}

// OK refuses, with a word, what reads as no number of the kind, and keeps
// the user in the field to mend it; Escape and Cancel answer no.
TEST(NumberBox, OkSaysWhyItRefusesAndCancelAnswersNo) {
  struct Case {
    const char* what;
    TNumberKind kind;
    const char* start;
    const char* keys;  // typed over the selected default
    bool ok;
    const char* value;    // on OK
    const char* message;  // said on OK (nullptr: none)
    const char* left;     // the field after a refusal: what was refused
  };
  const Case cases[] = {
      {"a number", TNumberKind::Real, "100.00", "-12.5{RET}", true, "-12.5", nullptr, nullptr},
      {"thousands", TNumberKind::Real, "100.00", "1,250{RET}", true, "1250", nullptr, nullptr},
      {"the default", TNumberKind::Real, "100.00", "{RET}", true, "100.00", nullptr, nullptr},
      {"emptied", TNumberKind::Real, "100.00", "{BS}{RET}", false, "100.00", "Please enter a number.", ""},
      {"emptied, a whole number", TNumberKind::Integer, "3", "{BS}{RET}", false, "3", "Please enter a whole number.",
       ""},
      {"a lone sign", TNumberKind::Real, "100.00", "{BS}-{RET}", false, "100.00", "Please enter a number.", "-"},
      {"a lag", TNumberKind::Integer, "0", "-2{RET}", true, "-2", nullptr, nullptr},
      {"no decimals in a whole number", TNumberKind::Integer, "3", "2.5{RET}", true, "25", nullptr, nullptr},
      {"Escape", TNumberKind::Real, "100.00", "7{ESC}", false, "100.00", nullptr, nullptr},
      {"a default that is no number", TNumberKind::Real, "n/a", "{RET}", false, "n/a", "Please enter a number.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedBoxes boxes;
    ScopedInteraction scope(&boxes);
    const Asked a = Ask(boxes, c.start, c.kind, [&](QWidget&, QLineEdit& field) { TypeKeys(&field, c.keys); });
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(a.value, c.value);
    if (c.message) {
      EXPECT_EQ(boxes.Messages, std::vector<std::string>{c.message});
      EXPECT_TRUE(a.stayed && a.keysInTheField) << "the box went with a refused answer";
      EXPECT_EQ(a.fieldAfter, c.left);
    } else {
      EXPECT_TRUE(boxes.Messages.empty());
    }
  }
}

}  // namespace
}  // namespace qx
