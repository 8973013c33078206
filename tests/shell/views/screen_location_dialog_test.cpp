// The placement dialog: presets, the edits' four decimals, the checks of
// "OK" and what goes back to the caller.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/message_boxes.h"
#include "shell/views/screen_location_dialog.h"
#include "shell/views/view_base.h"
#include "tests/common/radio_group_items.h"

namespace qx::shell {
namespace {

class SizesTest : public ::testing::Test {
 protected:
  void SetUp() override { form_ = new TSizesForm(); }
  void TearDown() override { delete form_; }
  void Start(double l, double r, double t, double b, std::uint8_t style = 0) {
    form_->InLeft = l;
    form_->InRight = r;
    form_->InTop = t;
    form_->InBottom = b;
    form_->StyleIn = style;
    // Each showing starts the dialog from its inputs.
    form_->Hide();
    form_->Show();
  }
  void Choose(TRadioGroup* g, int i) {
    g->Button(i)->click();  // as the user does
  }
  TSizesForm* form_ = nullptr;
  ScriptedInteraction ui_;
  ScopedInteraction bind_{&ui_};
};

TEST_F(SizesTest, OutputsAreTheInputsAsShown) {
  Start(0.333333, 0.9, 0.12345, 1);
  EXPECT_EQ(form_->Edit1->WindowText(), "0.3333");
  EXPECT_DOUBLE_EQ(form_->OutLeft, 0.3333);
  EXPECT_DOUBLE_EQ(form_->OutRight, 0.9);
  EXPECT_DOUBLE_EQ(form_->OutTop, 0.1235);
  EXPECT_DOUBLE_EQ(form_->OutBottom, 1.0);
  EXPECT_EQ(form_->RadioGroup1->ItemIndex(), -1);
  form_->OKClick();
  EXPECT_EQ(form_->ModalResult(), mrOk);
  EXPECT_TRUE(ui_.Texts(ScriptedInteraction::kMessage).empty());

  // A window that reaches a pixel past the view area starts the dialog at
  // the area's edge, which "OK" accepts at once.
  Start(0.4, 1.001, -0.0005, 1.001);
  EXPECT_EQ(form_->Edit2->WindowText(), "1.0000");
  EXPECT_EQ(form_->Edit3->WindowText(), "0.0000");
  EXPECT_EQ(form_->Edit4->WindowText(), "1.0000");
  form_->SetModalResult(mrNone);
  form_->OKClick();
  EXPECT_EQ(form_->ModalResult(), mrOk);
  EXPECT_TRUE(ui_.Texts(ScriptedInteraction::kMessage).empty());
}

// Shown, each preset reads whole beside its circle ("Bottom Two-Thirds",
// the longest, among them), inside its group.
TEST_F(SizesTest, EveryPresetShowsWhole) {
  Start(0.2, 0.4, 0.2, 0.4);
  int groups = 0;
  EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(*form_, &groups));
  EXPECT_EQ(groups, 2);
}

TEST_F(SizesTest, PresetsSetTheirAxis) {
  Start(0.2, 0.4, 0.2, 0.4);
  Choose(form_->RadioGroup1, 8);  // "Middle 90%"
  Choose(form_->RadioGroup2, 5);  // "Bottom Third"
  EXPECT_EQ(form_->RadioGroup1->Item(8), "Middle 90%");
  EXPECT_EQ(form_->RadioGroup2->Item(5), "Bottom Third");
  EXPECT_DOUBLE_EQ(form_->OutLeft, 0.05);
  EXPECT_DOUBLE_EQ(form_->OutRight, 0.95);
  EXPECT_DOUBLE_EQ(form_->OutTop, 0.6667);
  EXPECT_DOUBLE_EQ(form_->OutBottom, 1.0);
  EXPECT_EQ(form_->Edit3->WindowText(), "0.6667");

  // Typing stores at every change.
  form_->Edit2->SetText("0.75");
  EXPECT_DOUBLE_EQ(form_->OutRight, 0.75);
}

TEST_F(SizesTest, OkChecksInOrder) {
  struct Case {
    double l, r, t, b;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {0.5, 0.5, 0, 1, nullptr},  // equal edges pass
      {0, 1, 0, 1, nullptr},
      {1.2, 1.5, 0, 1, kBoundsAboveOneMessage},
      {-0.1, 1.5, 0, 1, kNegativeBoundsMessage},  // negative before too large
      {0, 1, 0.5, -0.2, kNegativeBoundsMessage},
      {0.6, 0.4, 0, 1, kEdgeOrderMessage},
      {0, 1, 0.7, 0.2, kEdgeOrderMessage},
  };
  for (const Case& c : cases) {
    ui_.Clear();
    Start(0, 1, 0, 1);
    form_->OutLeft = c.l;
    form_->OutRight = c.r;
    form_->OutTop = c.t;
    form_->OutBottom = c.b;
    form_->SetModalResult(mrNone);
    form_->OKClick();
    const auto texts = ui_.Texts(ScriptedInteraction::kMessage);
    if (c.message == nullptr) {
      EXPECT_EQ(form_->ModalResult(), mrOk) << c.l << " " << c.r;
      EXPECT_TRUE(texts.empty());
    } else {
      EXPECT_EQ(form_->ModalResult(), mrNone) << c.message;
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], c.message);
    }
  }
}

// A refused "OK" says why in a box of its own; when the dialog comes back
// active, the user's figures are still there to mend.
TEST_F(SizesTest, ARefusedOkKeepsTheFiguresWhenTheDialogComesBack) {
  Start(0, 1, 0, 1, 0);
  form_->Edit1->SetText("1.2");
  form_->SetModalResult(mrNone);
  form_->OKClick();
  ASSERT_EQ(ui_.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kBoundsAboveOneMessage});
  TForm box;
  box.SetBorderStyle(bsDialog);
  box.Show();
  QApplication::processEvents();
  box.Hide();
  QApplication::setActiveWindow(form_);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(form_->Edit1->GetFloatValue(), 1.2);
  EXPECT_DOUBLE_EQ(form_->OutLeft, 1.2);
}

TEST_F(SizesTest, StayOnTopChoice) {
  Start(0, 1, 0, 1, 1);
  EXPECT_TRUE(form_->GroupBox1->isHidden());
  EXPECT_EQ(form_->StyleOut, 1);

  Start(0, 1, 0, 1, 3);
  EXPECT_FALSE(form_->GroupBox1->isHidden());
  EXPECT_TRUE(form_->YesButton->isChecked());
  form_->NoButton->click();
  EXPECT_EQ(form_->StyleOut, 0);
  EXPECT_TRUE(form_->NoButton->isChecked());
  form_->YesButton->click();
  EXPECT_EQ(form_->StyleOut, 3);

  Start(0, 1, 0, 1, 0);
  EXPECT_TRUE(form_->NoButton->isChecked());
}

// The caller's side: "OK" hands the edited rectangle back; any other way of
// closing hands back nothing unchecked.
TEST_F(SizesTest, OnlyOkHandsBackTheEdits) {
  TFractions place{0.1, 0.2, 0.3, 0.4};  // left, top, right, bottom
  std::uint8_t style = 0;
  ui_.AnswerModal(mrOk, [](TForm& f) {
    auto& d = static_cast<TSizesForm&>(f);
    d.RadioGroup1->Button(1)->click();  // "Left Half"
    d.YesButton->click();
    d.OKClick();
  });
  EXPECT_TRUE(EditPlacement(place, style));
  EXPECT_DOUBLE_EQ(place.Left, 0.0);
  EXPECT_DOUBLE_EQ(place.Right, 0.5);
  EXPECT_DOUBLE_EQ(place.Top, 0.2);
  EXPECT_DOUBLE_EQ(place.Bottom, 0.4);
  EXPECT_EQ(style, 3);

  // Closed by the window manager after typing a broken rectangle.
  ui_.AnswerModal(mrCancel, [](TForm& f) {
    auto& d = static_cast<TSizesForm&>(f);
    d.Edit1->SetText("0.9");
    d.NoButton->click();
  });
  EXPECT_FALSE(EditPlacement(place, style));
  EXPECT_DOUBLE_EQ(place.Left, 0.0);
  EXPECT_DOUBLE_EQ(place.Right, 0.5);
  EXPECT_EQ(style, 3);
  EXPECT_DOUBLE_EQ(SizesForm().OutLeft, 0.0);
  EXPECT_EQ(SizesForm().StyleOut, 3);
}

}  // namespace
}  // namespace qx::shell
