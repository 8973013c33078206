// The query dialog, driven on the offscreen platform while it runs modally.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/typed_edit.h"
#include "edit_keys.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"

namespace qx {
namespace {

// Runs Execute while Drive works on the shown window; the window is closed
// after Drive at the latest, so a failed check never hangs the run.
int RunWith(TExtQueryDialog& dialog, const std::function<void(QWidget&, TExtEdit&)>& drive) {
  bool driven = false;
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    auto* edit = w->findChild<TExtEdit*>();
    if (edit) drive(*w, *edit);
    driven = true;
    if (QApplication::activeModalWidget() == w) w->close();
  });
  const int result = dialog.Execute();
  EXPECT_TRUE(driven);
  return result;
}

// The application's settings for the "Enter value:" dialog.
TExtQueryDialog ValueDialog(const char* text) {
  TExtQueryDialog d;
  d.Caption = "Enter value:";
  d.EditType = etFloat;
  d.Precision = 4;
  d.EditAlign = eaRight;
  d.Signed = true;
  d.Text = text;
  return d;
}

QPushButton* Button(QWidget& w, const char* caption) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == QLatin1String(caption)) return b;
  return nullptr;
}

TEST(QueryDialog, OkReturnsTheFormattedValue) {
  TExtQueryDialog d = ValueDialog("2.5");
  std::string shown, selected, title;
  bool rightAligned = false;
  const int result = RunWith(d, [&](QWidget& w, TExtEdit& edit) {
    title = w.windowTitle().toStdString();
    shown = edit.WindowText();
    selected = edit.selectedText().toStdString();
    rightAligned = edit.alignment() & Qt::AlignRight;
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.maxLength(), 255);
    QTest::mouseClick(Button(w, "Ok"), Qt::LeftButton);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(title, "Enter value:");
  EXPECT_EQ(shown, "2.5000");
  EXPECT_EQ(selected, "2.5000");
  EXPECT_TRUE(rightAligned);
  EXPECT_EQ(d.Text, "2.5000");
}

TEST(QueryDialog, TypedValueAndReturn) {
  TExtQueryDialog d = ValueDialog("2.5");
  const int result = RunWith(d, [](QWidget&, TExtEdit& edit) {
    TypeKeys(&edit, "-3.25");  // replaces the selected value
    TypeKeys(&edit, "{RET}");  // the default button
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.Text, "-3.2500");  // padded as the edit loses the focus
}

TEST(QueryDialog, OnlyOkCopiesTheTextBack) {
  struct Case {
    const char* name;
    std::function<void(QWidget&, TExtEdit&)> leave;
  };
  const Case cases[] = {
      {"Cancel", [](QWidget& w, TExtEdit&) { QTest::mouseClick(Button(w, "Cancel"), Qt::LeftButton); }},
      {"Escape", [](QWidget&, TExtEdit& e) { TypeKeys(&e, "{ESC}"); }},
      {"Close", [](QWidget& w, TExtEdit&) { w.close(); }},
  };
  for (const Case& c : cases) {
    TExtQueryDialog d = ValueDialog("2.5");
    const int result = RunWith(d, [&c](QWidget& w, TExtEdit& e) {
      TypeKeys(&e, "7");
      c.leave(w, e);
    });
    EXPECT_EQ(result, 2) << c.name;
    EXPECT_EQ(d.Text, "2.5") << c.name;
  }
}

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

// Ok takes a number only: a value that reads as none (emptied, a lone
// sign) is said, and the dialog stays with the user in the edit, instead
// of the caller keeping its old value (or a 0) without a word.
TEST(QueryDialog, OkRefusesAValueThatIsNoNumberAndSaysWhy) {
  struct Case {
    const char* typed;
    const char* text;  // Text after Ok (nullptr: refused, the dialog stays)
  };
  const Case cases[] = {{"{BS}", nullptr}, {"-", nullptr}, {"7", "7.0000"}, {"1,234.5", "1234.5000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RecordedBoxes boxes;
    ScopedInteraction scope(&boxes);
    TExtQueryDialog d = ValueDialog("2.5");
    QPointer<QWidget> window;
    QPointer<TExtEdit> field;
    bool stayed = false;
    bool keysInTheEdit = false;
    std::string left;
    // After the refusal was said: where the user is, then away.
    boxes.AfterMessage = [&] {
      stayed = window && window->isVisible();
      keysInTheEdit = field && field->hasFocus();
      if (field) left = field->WindowText();
      if (window) window->close();
    };
    QTimer::singleShot(0, [&] {
      window = QApplication::activeModalWidget();
      if (!window) return;
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
      field = window->findChild<TExtEdit*>();
      if (!field) return;
      TypeKeys(field, c.typed);  // over the selected value
      TypeKeys(field, "{RET}");
    });
    // (Only a dialog left open by a fault is closed here.)
    QObject guard;
    QTimer::singleShot(10000, &guard, [&] {
      if (window && window->isVisible()) window->close();
    });
    const int result = d.Execute();
    if (c.text) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(d.Text, c.text);
      EXPECT_TRUE(boxes.Messages.empty());
    } else {
      EXPECT_TRUE(stayed) << "Ok took a value that is no number";
      EXPECT_TRUE(keysInTheEdit);
      EXPECT_EQ(left, c.typed[0] == '{' ? "" : c.typed) << "the edit shows something else than was refused";
      EXPECT_EQ(boxes.Messages, std::vector<std::string>{"Please enter a number."});
      EXPECT_EQ(result, 2);  // closed afterwards
      EXPECT_EQ(d.Text, "2.5");
    }
  }
}

TEST(QueryDialog, TextThatDoesNotFitShowsZero) {
  TExtQueryDialog d = ValueDialog("abc");
  std::string shown;
  RunWith(d, [&shown](QWidget& w, TExtEdit& e) {
    shown = e.WindowText();
    QTest::mouseClick(Button(w, "Ok"), Qt::LeftButton);
  });
  EXPECT_EQ(shown, "0.0000");
  EXPECT_EQ(d.Text, "0.0000");
}

TEST(QueryDialog, PromptDoesNotMoveTheEdit) {
  QRect withPrompt, without;
  std::string label;
  TExtQueryDialog a = ValueDialog("1");
  a.Prompt = "Value of x:";
  RunWith(a, [&](QWidget& w, TExtEdit& e) {
    withPrompt = e.geometry();
    label = w.findChild<QLabel*>()->text().toStdString();
  });
  TExtQueryDialog b = ValueDialog("1");
  RunWith(b, [&](QWidget&, TExtEdit& e) { without = e.geometry(); });
  EXPECT_EQ(label, "Value of x:");
  EXPECT_EQ(withPrompt, without);
}

// The controls stand on the client area, whole, so a frame drawn around it
// (the window's own where no window manager runs) covers none of them.
TEST(QueryDialog, ItsControlsLieWholeOnItsClientArea) {
  TExtQueryDialog d = ValueDialog("1");
  RunWith(d, [&](QWidget& w, TExtEdit& edit) {
    auto* form = dynamic_cast<TForm*>(&w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(edit.parentWidget(), form->Client());
    for (const char* caption : {"Ok", "Cancel"}) {
      QPushButton* b = Button(w, caption);
      ASSERT_NE(b, nullptr) << caption;
      EXPECT_EQ(b->parentWidget(), form->Client()) << caption;
      EXPECT_TRUE(form->Client()->rect().contains(b->geometry())) << caption;
    }
  });
}

TEST(QueryDialog, SettingsReachTheEdit) {
  TExtQueryDialog d;
  d.EditType = etMoney;
  d.Precision = 2;
  d.Prefix = "$";
  d.Text = "1234.5";
  d.LengthLimit = 6;
  std::string shown;
  RunWith(d, [&](QWidget& w, TExtEdit& e) {
    shown = e.WindowText();
    EXPECT_EQ(e.LengthLimit(), 6);
    QTest::mouseClick(Button(w, "Ok"), Qt::LeftButton);
  });
  EXPECT_EQ(shown, "$1,234.50");
  EXPECT_EQ(d.Text, "1,234.50");
}

TEST(QueryDialog, ReturnOnTheFocusedCancelButtonCancels) {
  TExtQueryDialog d = ValueDialog("2.5");
  const int result = RunWith(d, [](QWidget& w, TExtEdit&) {
    QPushButton* cancel = Button(w, "Cancel");
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(d.Text, "2.5");
}

TEST(QueryDialog, CallersCanScriptTheWindow) {
  ScriptedInteraction script;
  ScopedInteraction scope(&script);
  script.AnswerModal(mrOk, [](TForm& f) {
    auto* edit = f.findChild<TExtEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->SetFloatValue(7.125);
  });
  TExtQueryDialog d = ValueDialog("2.5");
  EXPECT_EQ(d.Execute(), 1);
  EXPECT_EQ(d.Text, "7.1250");
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Enter value:");

  script.AnswerModal(mrCancel, [](TForm& f) { f.findChild<TExtEdit*>()->SetFloatValue(9); });
  EXPECT_EQ(d.Execute(), 2);
  EXPECT_EQ(d.Text, "7.1250");
}

TEST(QueryDialog, OutOfRangeSettingsRaiseBeforeShowing) {
  TExtQueryDialog d = ValueDialog("1");
  d.Precision = 40000;
  EXPECT_THROW(d.Execute(), std::out_of_range);
  d.Precision = 4;
  d.LengthLimit = -40000;
  EXPECT_THROW(d.Execute(), std::out_of_range);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(d.Text, "1");
}

}  // namespace
}  // namespace qx
