// The spin edit: a typed number is taken once, as the user enters it, and
// one typed past the field's range is held at its end with a word of why.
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

// The change of a typed number comes once, with the whole number, as the
// user enters it by Return or by leaving the field; the arrows step at once.
TEST_F(SpinEditTest, ATypedNumberIsTakenAsTheUserEntersIt) {
  spin_->SetRange(0, 100);
  spin_->SetValue(5);
  form_.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  changes_.clear();
  Type("12");
  EXPECT_TRUE(changes_.empty()) << "the field changed at a key of the number";
  QTest::keyClick(spin_, Qt::Key_Return);
  EXPECT_EQ(changes_, std::vector<int>{12});

  changes_.clear();
  Type("34");
  other_->setFocus();
  EXPECT_EQ(changes_, std::vector<int>{34}) << "leaving the field";

  changes_.clear();
  spin_->setFocus();
  QTest::keyClick(spin_, Qt::Key_Up);
  EXPECT_EQ(changes_, std::vector<int>{35}) << "the up arrow";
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
  EXPECT_EQ(changes_, std::vector<int>{77});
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
