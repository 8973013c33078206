/*
 * Runs the dialog once as a modal form. The answer callback clicks through the choices and
 * collects the result label, and the test then checks the fields left after mrOk.
 */
#include "engine/forms/variable_transformations_dialog.h"

#include "forms_fixture.h"
#include "tests/common/radio_group_items.h"

namespace qx::engine::testing {
namespace {

using VarTransTest = FormsTest;

TEST_F(VarTransTest, ChoicesShowAsASeriesReferenceAndAreKept) {
  TVarTransForm* f = VarTransForm();
  // Set before Execute so that the first label shows the lag, y[-1].
  f->Lag = -1;
  std::vector<std::string> labels;
  ui.AnswerModal(mrOk, [&](TForm& form) {
    EXPECT_EQ(form.Caption(), "Variable Transformations");
    int groups = 0;
    EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(form, &groups));
    EXPECT_EQ(groups, 3);  // "Variable" holds the lag, no items
    labels.push_back(f->ResultLabel->Caption());
    f->ScaleGroup->SetItemIndex(5);
    f->GroupClick();
    labels.push_back(f->ResultLabel->Caption());
    f->TimeGroup->SetItemIndex(1);
    f->BaseGroup->SetItemIndex(2);
    // One GroupClick after both index changes is enough: the label takes the time and base choices
    // together and keeps log(y) from scale item 5.
    f->GroupClick();
    labels.push_back(f->ResultLabel->Caption());
  });
  EXPECT_EQ(f->Execute(), mrOk);
  EXPECT_EQ(labels, (std::vector<std::string>{"y[-1]", "log(y)", "(d:log(y)-#)/#"}));
  EXPECT_EQ(f->ScaleTransform, 5);
  EXPECT_EQ(f->TimeTransform, 1);
  EXPECT_EQ(f->BaseTransform, 2);
  EXPECT_EQ(f->Lag, 0);  // a click sets the lag back to 0
  EXPECT_EQ(LastHelpPage(), "xtransform.htm|Variable Transformations");
  EXPECT_FALSE(f->VariableGroup->Enabled());
}

}  // namespace
}  // namespace qx::engine::testing
