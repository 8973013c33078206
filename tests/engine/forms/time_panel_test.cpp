/*
 * Checks that the time panel keeps First, Last and the mode in step with its edits, groups and
 * summary. Values set in code appear after Display, while text put into an edit acts at once. The
 * letter in a summary follows the mode: 0 gives R, 1 gives A and 2 gives S.
 */
#include "engine/forms/time_panel.h"
#include "engine/periods.h"

#include <memory>

#include "forms_fixture.h"

namespace qx::engine::testing {
namespace {

class TimePanelTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // Nobs is set before the panel is made, because the up-downs take their limits from it.
    Nobs = 40;
    host_ = std::make_unique<QWidget>();
    panel = new TTimeForm(host_.get());
    panel->HookEvents();
    panel->OnChange = [this](TTimeForm& t) { changes.push_back(t.Summary); };
    host_->resize(400, 300);
    panel->SetBounds(0, 0, 240, 220);
    host_->show();
  }
  void TearDown() override {
    // The panel is a child of host_, so this deletes it too.
    host_.reset();
    FormsTest::TearDown();
  }
  TTimeForm* panel = nullptr;
  std::vector<std::string> changes;

 private:
  std::unique_ptr<QWidget> host_;
};

TEST_F(TimePanelTest, ARangeShowsBothEditsAndTheSummary) {
  panel->SetFirst(-5);
  panel->SetLast(0);
  panel->SetMode(0);
  panel->Display();
  EXPECT_EQ(panel->SummaryLabel->Caption(), "[-5,0,R]");
  EXPECT_EQ(panel->Summary, "[-5,0,R]");
  EXPECT_TRUE(panel->LastEdit->Visible());
  EXPECT_EQ(panel->RangeGroup->ItemIndex(), 1);
  EXPECT_EQ(panel->FirstUpDown->Position(), -5);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), "[-5,0,R]");
  // The up-downs are limited to -Nobs..Nobs.
  EXPECT_EQ(panel->FirstUpDown->Min(), -40);
  EXPECT_EQ(panel->LastUpDown->Max(), 40);
}

TEST_F(TimePanelTest, ASingleDateMovesBothEnds) {
  panel->SetFirst(3);
  panel->SetLast(3);
  panel->SetMode(1);
  panel->Display();
  EXPECT_EQ(panel->RangeGroup->ItemIndex(), 0);
  EXPECT_FALSE(panel->LastEdit->Visible());
  // In single-date mode the first edit drives both ends, so 7 goes to First and Last alike.
  panel->FirstEdit->SetText("7");  // as if typed
  EXPECT_EQ(panel->First, 7);
  EXPECT_EQ(panel->Last, 7);
  EXPECT_EQ(panel->Summary, "[7,7,A]");
  panel->FirstUpDown->StepUp();
  EXPECT_EQ(panel->FirstEdit->Text(), "8");
  EXPECT_EQ(panel->Summary, "[8,8,A]");
}

TEST_F(TimePanelTest, RangeOfCasesHidesTheLastEditAndKeepsBothNumbers) {
  panel->SetFirst(4);
  panel->SetLast(4);
  panel->Display();
  panel->RangeGroup->SetItemIndex(2);
  // The handler is called by hand after the index is set, as a click would run it.
  panel->RangeClick();
  EXPECT_EQ(panel->Range, 2);
  EXPECT_FALSE(panel->LastEdit->Visible());
  EXPECT_EQ(panel->Summary, "[4,4,R]");
  panel->ModeGroup->SetItemIndex(2);
  panel->ModeClick();
  EXPECT_EQ(panel->Summary, "[4,4,S]");
  // Two different ends always make a range of dates.
  panel->LastEdit->SetText("9");
  EXPECT_EQ(panel->RangeGroup->ItemIndex(), 1);
  EXPECT_TRUE(panel->LastEdit->Visible());
}

TEST_F(TimePanelTest, ANonNumberEmptiesTheEditAndKeepsTheValue) {
  panel->SetFirst(2);
  panel->SetLast(6);
  panel->Display();
  panel->LastEdit->SetText("six");
  // Emptying the edit must not count as a new value, so Last stays 6.
  EXPECT_EQ(panel->LastEdit->Text(), "");
  EXPECT_EQ(panel->Last, 6);
  panel->FirstEdit->SetText("x1");
  EXPECT_EQ(panel->FirstEdit->Text(), "");
  EXPECT_EQ(panel->First, 2);
  EXPECT_EQ(panel->Summary, "[2,6,R]");
}

TEST_F(TimePanelTest, AnUnknownModeChangesNothing) {
  panel->SetMode(1);
  // Modes 5 and -1 are outside 0 to 2, so mode 1 stays in force.
  panel->SetMode(5);
  panel->SetMode(-1);
  EXPECT_EQ(panel->Mode, 1);
  EXPECT_EQ(panel->ModeGroup->ItemIndex(), 1);
}

}  // namespace
}  // namespace qx::engine::testing
