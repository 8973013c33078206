// The experiment editor: the kind taken on closing, the change rules of the
// range edits, the linked buttons, and a run with the edited settings.
#include <QDir>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <map>

#include "engine/experiment.h"
#include "engine/forms/experiment_editor.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/project_editor.h"
#include "engine/periods.h"
#include "forms_fixture.h"
#include "tests/common/radio_group_items.h"

namespace qx::engine::testing {
namespace {

class ExpEditTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    RegisterProjectWindows();
    RegisterExperimentWindows();
    Nobs = 10;
    exp = static_cast<ExperimentObjectX*>(NewObject(ObjectType::Experiment));
    var = static_cast<VariableObjectX*>(NewObject(ObjectType::Variable));
    var->ShortName = "X";
    exp->Variable = var;
    form = std::make_unique<TExpForm>();
    form->Experiment = exp;
  }
  void TearDown() override {
    form.reset();
    FormsTest::TearDown();
  }
  // The editor shows as its experiment's Specify shows it: its show and
  // activation steps fill it.
  void Open() {
    form->Hide();
    form->ShowActivated();
  }

  ExperimentObjectX* exp = nullptr;
  VariableObjectX* var = nullptr;
  std::unique_ptr<TExpForm> form;
};

TEST_F(ExpEditTest, ClosingTakesTheKindFromTheOpenPageAndItsButton) {
  struct Case {
    std::int32_t stored;  // kind before opening
    int page;             // page open at closing (-1: as opened)
    const char* button;   // button clicked before closing ("" none)
    std::int32_t expected;
  };
  const Case cases[] = {
      {ExperimentKind::IncreaseByVariable, -1, "Multiply by Variable", ExperimentKind::MultiplyByVariable},
      {ExperimentKind::MonteCarlo, -1, "", ExperimentKind::MonteCarlo},
      {ExperimentKind::MonteCarlo, TExpForm::RangePage, "", ExperimentKind::Range},
      {ExperimentKind::SolveModel, -1, "", ExperimentKind::SolveModel},
      {ExperimentKind::SolveModel, -1, "Exchange Equations", ExperimentKind::ExchangeEquations},
      {ExperimentKind::SolveModel, TExpForm::ConstantPage, "Replace with Constant", ExperimentKind::ReplaceWithConstant},
      {ExperimentKind::Range, TExpForm::SetDataPage, "Load Data", ExperimentKind::LoadData},
  };
  for (const Case& c : cases) {
    exp->ExperimentType = c.stored;
    Open();
    if (c.page >= 0) form->SelectPage(c.page);
    std::int32_t afterClick = -1;
    if (*c.button) {
      bool found = false;
      for (TToggleButton* b : form->findChildren<TToggleButton*>())
        if (b->Caption() == c.button && !found) {
          b->Click();
          found = true;
        }
      ASSERT_TRUE(found) << c.button;
      afterClick = exp->ExperimentType;
    }
    form->Closed();
    EXPECT_EQ(exp->ExperimentType, c.expected) << c.stored << " " << c.button;
    // The variable page's buttons store the constant kinds until closing.
    if (std::string(c.button) == "Multiply by Variable") {
      EXPECT_EQ(afterClick, ExperimentKind::MultiplyByConstant);
    }
  }
}

TEST_F(ExpEditTest, RangeEditsFollowTheirRules) {
  exp->ExperimentType = ExperimentKind::Range;
  exp->RangeMinimum = 1;
  exp->RangeMaximum = 3;
  exp->RangeSteps = 4;
  exp->RangeIncrement = 0.5;
  Open();
  EXPECT_EQ(form->MinimumEdit->Text(), "  1.00");  // the variable's width and decimals
  EXPECT_EQ(form->StepsEdit->Text(), "4");

  form->MinimumEdit->SetText("1e");
  EXPECT_EQ(form->MinimumEdit->palette().color(QPalette::Base), ToQColor(clRed));
  EXPECT_EQ(exp->RangeMinimum, 1.0);
  form->MinimumEdit->SetText("1e2");
  EXPECT_EQ(form->MinimumEdit->palette().color(QPalette::Base), ToQColor(clWhite));
  EXPECT_EQ(exp->RangeMinimum, 100.0);
  // The maximum follows: steps x increment on top of the minimum.
  EXPECT_EQ(exp->RangeMaximum, 102.0);
  EXPECT_EQ(form->MaximumEdit->Text(), "102");

  form->StepsEdit->SetText("0");
  EXPECT_EQ(exp->RangeSteps, 0);
  EXPECT_EQ(exp->RangeIncrement, 0.0);
  form->StepsEdit->SetText("2");
  EXPECT_EQ(exp->RangeIncrement, 1.0);  // (102 - 100) / 2
  form->DrawsEdit->SetText("7");
  EXPECT_EQ(exp->RangeSteps, 7);  // draws and steps share the field
}

TEST_F(ExpEditTest, WithoutAVariableTheRangeEditsKeepTheirText) {
  Open();
  form->MinimumEdit->SetText("5");
  exp->Variable = nullptr;
  exp->RangeMinimum = 9;
  ComeBackActive(*form);  // activated again: filled again
  EXPECT_EQ(form->MinimumEdit->Text(), "5");
  EXPECT_EQ(form->VariablePanel->Caption(), kNoVariableText);
  EXPECT_EQ(form->ModelPanel->Caption(), kDefaultModelText);
}

TEST_F(ExpEditTest, PermanenceIsLinkedAcrossPagesAndRelativeTakesEffect) {
  exp->Temporary = 1;
  exp->Relative = 0;
  Open();
  EXPECT_TRUE(form->TemporaryButton2->Down());
  EXPECT_TRUE(form->AbsoluteButton->Down());
  form->PermanentButton1->Click();
  EXPECT_EQ(exp->Temporary, 0);
  EXPECT_TRUE(form->PermanentButton2->Down());
  form->TemporaryButton2->Click();
  EXPECT_EQ(exp->Temporary, 1);
  EXPECT_TRUE(form->TemporaryButton1->Down());

  form->RelativeButton->Click();
  EXPECT_EQ(exp->Relative, 1);
  form->AbsoluteButton->Click();
  EXPECT_EQ(exp->Relative, 0);
}

TEST_F(ExpEditTest, SampleAndChoicesGoStraightIntoTheExperiment) {
  exp->SampleBegin = 0;
  exp->SampleEnd = 35;
  exp->SampleMode = 0;
  Open();
  EXPECT_EQ(form->TimePanel->Last, 35);
  form->TimePanel->FirstEdit->SetText("2");
  EXPECT_EQ(exp->SampleBegin, 2);
  EXPECT_EQ(exp->SampleEnd, 35);

  auto* other = static_cast<VariableObjectX*>(NewObject(ObjectType::Variable));
  other->ShortName = "Z";
  // The second variable is picked with a single click.
  ui.AnswerModal(mrPick, [&](TForm&) { PickobjForm()->List->OnClick(PickobjForm()->List->IndexOfData(other)); });
  form->SubVariableClick();
  EXPECT_EQ(exp->SubVariable, other);
  EXPECT_EQ(form->SubVariablePanel->Caption(), "Z");
  // Nothing picked for the model: the experiment uses the current model.
  exp->UseCurrentModel = 0;
  ui.AnswerModal(mrCancel, {});
  form->ModelClick();
  EXPECT_EQ(exp->FocusModel, nullptr);
  EXPECT_EQ(exp->UseCurrentModel, 1);

  form->TimeIncrementGroup->Button(2)->click();
  EXPECT_EQ(exp->TimeIncrement, 2);
  form->LinesCheck->SetChecked(true);
  EXPECT_EQ(exp->DrawLines, 1);
  form->ConstantEdit->SetText("2.5");
  EXPECT_EQ(exp->Constant, 2.5);
}

TEST_F(ExpEditTest, ValueListStaysOneLineOfTheModelFile) {
  Open();
  form->ValueListMemo->SetText("ALPHA,0.5\nBETA,0.3");
  EXPECT_EQ(exp->ValueList, "ALPHA,0.5,BETA,0.3");
  form->ValueListMemo->SetText("ALPHA,0.5,\r\nBETA,0.3");
  EXPECT_EQ(exp->ValueList, "ALPHA,0.5,BETA,0.3");
}

class ExpEditSampleTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    RegisterProjectWindows();
    RegisterExperimentWindows();
  }
};

TEST_F(ExpEditSampleTest, EditedShockRunsWithTheNewSettings) {
  LoadSample();
  auto* shock = static_cast<ExperimentObjectX*>(FindObject("Spending Shock", ObjectType::Experiment));
  ASSERT_NE(shock, nullptr);
  ASSERT_NE(dynamic_cast<ExperimentObject*>(shock), nullptr);  // the class with windows
  TExpForm form;
  form.Experiment = shock;
  form.ShowActivated();
  EXPECT_EQ(form.Pages->currentIndex(), TExpForm::ConstantPage);
  form.ConstantEdit->SetText("40");
  form.PermanentButton1->Click();
  form.Closed();
  EXPECT_EQ(shock->ExperimentType, ExperimentKind::IncreaseByConstant);
  shock->Update();
  // Forty more spending, kept: output settles 2.5 times higher.
  EXPECT_NEAR(Var("Y")->ValueAt(40), 500.0, 0.01);
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(40), 140.0);
}


// Every caption on every page shows whole: no control covers a group's
// title or a label's text, and no tab's caption is cut short.
TEST_F(ExpEditTest, EveryCaptionShowsWholeOnEveryPage) {
  exp->ExperimentType = ExperimentKind::IncreaseByConstant;
  Open();
  form->show();
  QApplication::processEvents();
  const QFont normal = form->font();
  // Where a label draws its text, in its parent's coordinates.
  auto textOf = [](QLabel* l) {
    return l->style()
        ->itemTextRect(l->fontMetrics(), l->contentsRect(), static_cast<int>(l->alignment()), true, l->text())
        .translated(l->pos());
  };
  auto covered = [&textOf](QWidget* owner, const QRect& text, QWidget* except) -> std::string {
    for (QObject* o : owner->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w == nullptr || w == except || w->isHidden() || w->isWindow()) continue;
      // A neighbouring label covers only where it draws its text.
      QRect drawn = w->geometry();
      if (auto* l = qobject_cast<QLabel*>(w)) drawn = l->text().isEmpty() ? QRect() : textOf(l);
      if (drawn.intersects(text)) {
        std::string what = w->metaObject()->className();
        if (auto* l = qobject_cast<QLabel*>(w)) what += " " + l->text().toStdString();
        return what;
      }
    }
    return {};
  };
  // With this screen's font and with a larger one, as a desktop may have.
  for (double scale : {1.0, 1.25}) {
  QFont font = normal;
  font.setPointSizeF(normal.pointSizeF() * scale);
  form->setFont(font);
  form->resize(form->width() - 1, form->height());
  form->resize(form->width() + 1, form->height());
  QApplication::processEvents();
  for (int page = 0; page < form->Pages->count(); ++page) {
    form->SelectPage(page);
    QApplication::processEvents();
    const std::string where = form->Pages->tabText(page).toStdString() + " at " + std::to_string(scale);
    // The radio groups' items whole (circle and text) at the screen's font.
    if (scale == 1.0) {
      EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(*form)) << where;
    }
    // Group titles: inside the group, clear of its controls.
    for (QGroupBox* g : form->findChildren<QGroupBox*>()) {
      if (!g->isVisible() || g->title().isEmpty()) continue;
      QStyleOptionGroupBox opt;
      opt.initFrom(g);
      opt.text = g->title();
      opt.lineWidth = 1;
      opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      opt.textAlignment = g->alignment();
      // A radio group draws its own caption, on its frame's top line.
      auto* radios = dynamic_cast<TRadioGroup*>(g);
      const QRect title = radios != nullptr
                              ? radios->CaptionRect()
                              : g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      EXPECT_TRUE(g->rect().contains(title)) << g->title().toStdString();
      EXPECT_GE(title.width(), g->fontMetrics().horizontalAdvance(g->title())) << g->title().toStdString();
      EXPECT_EQ(covered(g, title, nullptr), "") << g->title().toStdString() << " on " << where;
    }
    // Panel captions (drawn in the middle of the panel).
    for (QWidget* w : form->findChildren<QWidget*>()) {
      auto* p = dynamic_cast<TPanel*>(w);
      if (p == nullptr || !p->isVisible() || p->Caption().empty()) continue;
      const QRect text = p->fontMetrics().boundingRect(p->contentsRect(), Qt::AlignCenter, QString::fromStdString(p->Caption()));
      EXPECT_EQ(covered(p, text, nullptr), "") << p->Caption() << " on " << where;
    }
    // Labels: wide enough for their text, and no neighbour lies over it.
    for (QLabel* l : form->findChildren<QLabel*>()) {
      if (!l->isVisible() || l->text().isEmpty()) continue;
      // The shared time panel keeps its own fixed spacing, made for the
      // screen's font.
      if (scale != 1.0 && form->TimePanel->isAncestorOf(l)) continue;
      const int needed = l->fontMetrics().horizontalAdvance(l->text());
      EXPECT_GE(l->width(), needed) << l->text().toStdString();
      const QRect text = textOf(l);
      EXPECT_EQ(covered(l->parentWidget(), text, l), "") << l->text().toStdString() << " on " << where;
    }
  }
  // Tabs: every caption whole, the row inside the pages.
  QTabBar* bar = form->Pages->tabBar();
  EXPECT_LE(bar->geometry().right(), form->Pages->width());
  EXPECT_LE(bar->sizeHint().width(), bar->width()) << "the whole row, with no scrolling, at " << scale;
  for (int i = 0; i < bar->count(); ++i) {
    const QRect r = bar->tabRect(i);
    EXPECT_GE(r.left(), 0) << bar->tabText(i).toStdString() << " at " << scale;
    EXPECT_LE(r.right(), bar->width()) << bar->tabText(i).toStdString() << " at " << scale;
    EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
        << bar->tabText(i).toStdString() << " at " << scale;
  }
  }
  form->setFont(normal);
}

}  // namespace
}  // namespace qx::engine::testing

namespace qx::engine::testing {
namespace {

// The skinned toggles of each page, by group: exactly one of each group is
// down, whatever the user clicks.
TEST_F(ExpEditTest, OneToggleDownPerGroupThroughMouseClicks) {
  exp->ExperimentType = ExperimentKind::IncreaseByConstant;
  Open();
  form->show();
  auto downPerGroup = [this] {
    std::map<std::pair<QWidget*, int>, int> down;
    for (TToggleButton* b : form->findChildren<TToggleButton*>()) {
      auto& n = down[{b->parentWidget(), b->Group()}];
      if (b->Down()) ++n;
    }
    return down;
  };
  EXPECT_TRUE(form->IncreaseConstantButton->Down());
  form->SelectPage(TExpForm::VariablePage);  // its page presses its first kind
  form->SelectPage(TExpForm::ConstantPage);
  for (const auto& [group, n] : downPerGroup()) EXPECT_EQ(n, 1) << group.second;
  QTest::mouseClick(form->ReplaceConstantButton, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(form->TemporaryButton1, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(form->ReplaceConstantButton->Down());
  EXPECT_FALSE(form->IncreaseConstantButton->Down());
  EXPECT_EQ(exp->ExperimentType, ExperimentKind::ReplaceWithConstant);
  QTest::mouseClick(form->ReplaceConstantButton, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(form->ReplaceConstantButton->Down());  // a pressed toggle stays down
  for (const auto& [group, n] : downPerGroup()) EXPECT_EQ(n, 1) << group.second;
  EXPECT_TRUE(form->TemporaryButton1->Down());
  EXPECT_TRUE(form->TemporaryButton2->Down());  // the linked button of the other page
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form->grab().save(QX_BINARY_DIR "/screenshots/experiment_editor.png"));
}


}  // namespace
}  // namespace qx::engine::testing
