// The spin edit: a typed number the field takes is taken at each key; one
// it does not take waits until the user enters it (Return, Tab, leaving the
// field, a click or key elsewhere), is held at the range's end or refused
// with a word of why, and the user is back in the field after it.
#include "platform/ui/spin_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/standard_controls.h"

namespace qx {
namespace {

class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetBounds(10, 10, 240, 120);
    spin_ = new TSpinEdit(form_.Client());
    spin_->SetBounds(8, 8, 80, 22);
    other_ = new TEdit(form_.Client());
    other_->SetBounds(8, 40, 80, 22);
    spin_->OnChange = [this] { changes_.push_back(spin_->Value()); };
  }
  void Type(const char* digits) {
    spin_->setFocus();
    QTest::keyClick(spin_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin_, QString::fromLatin1(digits));
  }
  std::vector<std::string> Messages() {
    QApplication::processEvents();  // (said once the number is taken)
    return ui_.Texts(ScriptedInteraction::kMessage);
  }
  ScriptedInteraction ui_;
  ScopedInteraction scope_{&ui_};
  TForm form_;
  TSpinEdit* spin_ = nullptr;
  TEdit* other_ = nullptr;
  std::vector<int> changes_;
};

// A number the field takes is taken at each key (what shows it follows the
// keys); one its owner does not take at once waits for Return or for the
// user leaving the field, and is judged whole then; the arrows step at once.
TEST_F(SpinEditTest, ATypedNumberIsTakenAtOnceOrAsTheUserEntersIt) {
  spin_->SetRange(0, 100);
  spin_->SetValue(5);
  form_.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  changes_.clear();
  Type("12");
  EXPECT_EQ(changes_, (std::vector<int>{1, 12})) << "the field did not follow the keys";
  QTest::keyClick(spin_, Qt::Key_Return);
  EXPECT_EQ(changes_, (std::vector<int>{1, 12})) << "Return took the number again";

  // The owner takes only numbers from 10: "3" of "34" waits.
  spin_->TakesAsTyped = [](int v) { return v >= 10; };
  changes_.clear();
  Type("34");
  EXPECT_EQ(changes_, std::vector<int>{34});
  changes_.clear();
  Type("7");
  EXPECT_TRUE(changes_.empty()) << "a number the owner does not take at once was taken at its key";
  QTest::keyClick(spin_, Qt::Key_Tab);
  EXPECT_EQ(changes_, std::vector<int>{7}) << "leaving the field by Tab";

  changes_.clear();
  spin_->setFocus();
  QTest::keyClick(spin_, Qt::Key_Up);
  EXPECT_EQ(changes_, std::vector<int>{8}) << "the up arrow";
}

// A click elsewhere in the program (a button that takes no focus, whose
// command may read the value) judges a waiting entry first; when the
// program says something of it, the click goes no further and the user is
// back in the field.
TEST_F(SpinEditTest, AClickElsewhereJudgesTheEntryFirst) {
  spin_->SetRange(1, 10);
  spin_->SetValue(5);
  auto* button = new TButton(form_.Client(), "Go");
  button->SetBounds(120, 8, 80, 26);
  button->setFocusPolicy(Qt::NoFocus);
  std::vector<int> seenByCommand;
  QObject::connect(button, &QPushButton::clicked, [&] { seenByCommand.push_back(spin_->Value()); });
  form_.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  struct Case {
    const char* typed;
    int value;
    const char* message;  // nullptr: taken at its key, and the click goes on
  };
  const Case cases[] = {
      {"7", 7, nullptr}, {"15", 10, "The largest value allowed here is 10."}, {"", 10, "Please enter a whole number."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_.Clear();
    seenByCommand.clear();
    Type(c.typed);
    if (!*c.typed) QTest::keyClick(spin_, Qt::Key_Backspace);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(spin_->Value(), c.value);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(seenByCommand, c.message ? std::vector<int>{} : std::vector<int>{c.value});
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), spin_) << "the keys are not back in the field";
  }
  // The text that is no number stays as typed after its message; leaving
  // the field then shows the value again without a second word.
  EXPECT_EQ(spin_->text().toStdString(), "");
  ui_.Clear();
  other_->setFocus();
  EXPECT_EQ(spin_->text().toStdString(), "10");
  EXPECT_TRUE(Messages().empty());
}

// An entry that waits as another window's activation takes the field's
// window away (a window manager makes a window the user clicks active
// before the click reaches the program) is judged once that step is
// through: its message comes with the field's window back, showing what was
// typed, and the user is back in the field after it.
TEST_F(SpinEditTest, AnEntryWhoseWindowIsTakenAwayIsJudgedWithItsWindowBack) {
  spin_->SetRange(0, 100);
  spin_->SetValue(5);
  // (As the tool box's date: the owner takes only numbers up to 10 at once,
  // and says why it holds a larger one.)
  spin_->TakesAsTyped = [](int v) { return v <= 10; };
  bool inStep = false;
  struct Said {
    bool inStep, windowShown;
    std::string text;
  };
  std::vector<Said> said;
  spin_->OnChange = [&] {
    if (spin_->Value() <= 10) return;
    said.push_back({inStep, form_.isVisible(), spin_->text().toStdString()});
    ShowMessage("Past the last period.");
    spin_->SetValue(10);
  };
  TForm page;
  page.SetBounds(300, 10, 200, 120);
  page.OnActivate = [&] {
    inStep = true;
    form_.Hide();
    inStep = false;
  };
  page.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  form_.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  Type("45");
  ASSERT_TRUE(said.empty());
  // The window system makes the page active, as a window manager does the
  // window the user clicks.
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form_.isVisible() || !said.empty(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 5000)) << "the entry was not judged";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_FALSE(said[0].inStep) << "judged within the page's activation step";
  EXPECT_TRUE(said[0].windowShown) << "the message was said with the field's window away";
  EXPECT_EQ(said[0].text, "45") << "the field did not show what was typed as the message was said";
  EXPECT_EQ(Messages(), std::vector<std::string>{"Past the last period."});
  EXPECT_EQ(spin_->Value(), 10);
  EXPECT_TRUE(form_.isVisible()) << "the field's window did not come back";
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
  EXPECT_EQ(QApplication::focusWidget(), spin_) << "the keys are not back in the field";
}

// Escape or the close box ending the modal run of the field's window takes
// the number the user typed, as leaving the field would.
TEST_F(SpinEditTest, TheNumberTypedIsTakenAsItsModalWindowCloses) {
  spin_->SetRange(0, 100);
  spin_->SetValue(5);
  changes_.clear();
  QTimer::singleShot(0, spin_, [this] {
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    Type("77");
    form_.Close();
  });
  form_.ExecModal();
  ASSERT_FALSE(changes_.empty());
  EXPECT_EQ(changes_.back(), 77);
  EXPECT_EQ(spin_->Value(), 77);
}

// A number past the range can be typed; as it is entered it is held at the
// range's end, and the user is told why.
TEST_F(SpinEditTest, ANumberPastTheRangeIsHeldAtItsEndWithAWord) {
  spin_->SetRange(1, 10);
  spin_->SetValue(5);
  form_.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  struct Case {
    const char* typed;
    int value;
    const char* message;
  };
  const Case cases[] = {{"12", 10, "The largest value allowed here is 10."},
                        {"0", 1, "The smallest value allowed here is 1."},
                        {"7", 7, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_.Clear();
    Type(c.typed);
    EXPECT_EQ(spin_->text().toStdString(), c.typed) << "the number could not be typed";
    QTest::keyClick(spin_, Qt::Key_Return);
    EXPECT_EQ(spin_->Value(), c.value);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  // Left by the keys going elsewhere: held the same, and said once.
  ui_.Clear();
  Type("15");
  other_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(spin_->Value(), 10);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The largest value allowed here is 10."});
  spin_->setFocus();
  spin_->SetValue(7);
  // Letters stay out.
  Type("x");
  EXPECT_EQ(spin_->text().toStdString(), "7");
}

// Return that enters a number goes on to the window's default button, as
// in any field; once the number made the program ask or tell the user
// something in a box (answered meanwhile), that Return has done its work.
TEST_F(SpinEditTest, ReturnThatBroughtABoxGoesNoFurther) {
  auto* ok = new TButton(form_.Client(), "OK");
  ok->SetBounds(120, 8, 80, 26);
  ok->setDefault(true);
  int pressed = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
  bool askAbout = false;
  spin_->SetRange(0, 100);
  // (A number the program will say something of waits for its entry.)
  spin_->TakesAsTyped = [&askAbout](int) { return !askAbout; };
  spin_->OnChange = [&] {
    if (!askAbout) return;
    // A box over the field, answered.
    TForm box;
    QTimer::singleShot(0, &box, [&box] { box.SetModalResult(mrOk); });
    box.ExecModal();
  };
  form_.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  Type("12");
  QTest::keyClick(spin_, Qt::Key_Return);
  EXPECT_EQ(pressed, 1) << "Return in the field did not press the default button";
  askAbout = true;
  Type("13");
  QTest::keyClick(spin_, Qt::Key_Return);
  EXPECT_EQ(pressed, 1) << "the Return that brought a box pressed the default button too";
}

}  // namespace
}  // namespace qx
