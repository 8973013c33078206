/*
 * Tests the two places where variables are edited: the editor of one variable, opened by Specify,
 * and the table of all variables, opened by VarsForm. In the editor a queued answer runs the
 * test's steps while the dialog is up, and the variable is checked after it closes. In the table
 * the form is shown without a modal loop, rows are selected, and a command is run on them. Both
 * write straight into the variable, so no separate step applies the edits.
 */
#include "engine/forms/variable_editor.h"
#include "engine/object_registry.h"
#include "engine/periods.h"

#include "forms_fixture.h"
#include "tests/common/radio_group_items.h"

namespace qx::engine::testing {
namespace {

class VariableEditorTest : public FormsTest {
 protected:
  // Opens the editor of a variable and runs Act on it while it is shown.
  void Edit(VariableObjectX* v, std::function<void(TVariableForm&)> act) {
    // The answer is queued before Specify, which runs the dialog to its end. Act is captured by
    // value, so the queued callback keeps its own copy.
    ui.AnswerModal(mrOk, [act](TForm& f) { act(static_cast<TVariableForm&>(f)); });
    v->Specify();
  }
  static void SelectObservations(TVariableForm& f, std::initializer_list<int> obs) {
    // Observations count from 1 and list rows from 0, so observation 3 is row 2.
    for (int t : obs) f.ObsList->SetSelected(t - 1, true);
  }
};

TEST_F(VariableEditorTest, TheSampleVariablesAreEditors) {
  LoadSample();
  auto* y = Var("Y");
  ASSERT_NE(dynamic_cast<VariableObject*>(y), nullptr);
  std::vector<std::string> items;
  std::string caption;
  Edit(y, [&](TVariableForm& f) {
    caption = f.Caption();
    for (int i = 0; i < 3; ++i) items.push_back(f.ObsList->Item(i));
    // LongEdit holds ShortName and ShortEdit holds Description, so "Y" is the variable's ShortName
    // and "Income" its Description. Later tests depend on this crossing.
    EXPECT_EQ(f.LongEdit->Text(), "Y");
    EXPECT_EQ(f.ShortEdit->Text(), "Income");
    EXPECT_EQ(f.WidthEdit->Text(), "8");
    EXPECT_EQ(f.MaximumEdit->Text(), "500.00");
    EXPECT_EQ(f.TypeGroup->ItemIndex(), 0);
  });
  EXPECT_EQ(caption, "Variable Editor");
  // Row 0 is observation 1, written in the variable's own format.
  EXPECT_EQ(items[0], y->FormatValue(y->ValueAt(1)));
  EXPECT_EQ(static_cast<int>(Nobs), 40);
  EXPECT_EQ(LastHelpPage(), "var.htm|Variables");
}

TEST_F(VariableEditorTest, ArithmeticAppliesToTheSelectedObservationsOnly) {
  LoadSample();
  auto* c = Var("C");
  // The series is 10 times the observation number, so each result can be traced: doubling
  // observations 3, 4 and 5 turns 30, 40 and 50 into 60, 80 and 100, while observation 6 keeps its
  // 60.
  for (int t = 1; t <= Nobs; ++t) c->SetValue(t, 10.0 * t);
  ModelDate = 4;
  Edit(c, [](TVariableForm& f) {
    SelectObservations(f, {3, 4, 5});
    f.InputEdit->SetText("2");
    f.TimesButton->Click();
    // Row 3 is observation 4, now 80 and padded to the width of 8. The selection is gone after the
    // operation.
    EXPECT_EQ(f.ObsList->Item(3), "   80.00");
    EXPECT_FALSE(f.ObsList->Selected(2));
  });
  EXPECT_EQ(c->ValueAt(2), 20.0);
  EXPECT_EQ(c->ValueAt(3), 60.0);
  EXPECT_EQ(c->ValueAt(5), 100.0);
  EXPECT_EQ(c->ValueAt(6), 60.0);
  EXPECT_EQ(c->Value, 80.0);  // the working value at the model date

  // "/" by zero, and any operation with no number, does nothing.
  Edit(c, [](TVariableForm& f) {
    SelectObservations(f, {3});
    f.InputEdit->SetText("0");
    f.DivideButton->Click();
    f.InputEdit->SetText("abc");
    f.PlusButton->Click();
    f.SetButton->Click();
  });
  // Observation 3 still has the 60 left by the first edit, so neither the division by zero nor the
  // text "abc" has touched it.
  EXPECT_EQ(c->ValueAt(3), 60.0);
}

TEST_F(VariableEditorTest, AParameterTakesEveryObservation) {
  LoadSample();
  auto* rate = Var("TaxRate");
  ASSERT_EQ(rate->Kind, VariableKind::Constant);
  const double before = rate->ValueAt(7);
  Edit(rate, [](TVariableForm& f) {
    // No observation is selected here. For a Constant the operation goes to the whole series, so
    // the value stays the same at each date.
    f.InputEdit->SetText("2");
    f.TimesButton->Click();
  });
  for (int t : {1, 7, 40}) EXPECT_DOUBLE_EQ(rate->ValueAt(t), 2 * before) << t;
  Edit(rate, [](TVariableForm& f) {
    f.InputEdit->SetText("0.25");
    f.SetButton->Click();
    EXPECT_EQ(f.InputEdit->Text(), "0.25");
  });
  EXPECT_DOUBLE_EQ(rate->ValueAt(40), 0.25);
}

TEST_F(VariableEditorTest, AStringVariableKeepsSevenCharacters) {
  auto* s = new VariableObject();
  s->ShortName = s->Description = "label";
  EnterObject(s);
  Nobs = 5;
  s->Kind = VariableKind::String;
  s->Width = 12;
  Edit(s, [](TVariableForm& f) {
    SelectObservations(f, {2});
    // "recession" has nine characters and is cut to "recessi", seven, even though Width is 12. The
    // list and the stored value are cut alike.
    f.InputEdit->SetText("recession");
    f.SetButton->Click();
    EXPECT_EQ(f.ObsList->Item(1), "recessi");
  });
  EXPECT_EQ(s->StringValueAt(2), "recessi");
}

TEST_F(VariableEditorTest, InvalidNumbersTurnTheEditRedAndChangeNothing) {
  LoadSample();
  auto* y = Var("Y");
  Edit(y, [](TVariableForm& f) {
    f.WidthEdit->SetText("abc");
    // Red marks text that is not a number, and Width keeps its 8. The valid edits beside it are
    // still taken.
    EXPECT_EQ(f.WidthEdit->palette().color(QPalette::Base), ToQColor(clRed));
    f.MinimumEdit->SetText("-5.5");
    EXPECT_EQ(f.MinimumEdit->palette().color(QPalette::Base), ToQColor(clWhite));
    f.DecimalsEdit->SetText("3");
  });
  EXPECT_EQ(y->Width, 8);
  EXPECT_EQ(y->Minimum, -5.5);
  EXPECT_EQ(y->Decimals, 3);
}

TEST_F(VariableEditorTest, ShowingTheEditorChangesNothing) {
  LoadSample();
  auto* y = Var("Y");
  // Y shows two decimals, so the edit holds a shortened number. If filling the edits wrote their
  // text back, -10.123 would lose its last digit just by opening the editor.
  y->Minimum = -10.123;  // more decimals than the variable shows
  Edit(y, [](TVariableForm&) {});
  EXPECT_EQ(y->Minimum, -10.123);
}

TEST_F(VariableEditorTest, EditsAreInTheVariableAtOnceAndSurviveASave) {
  LoadSample();
  auto* g = Var("G");
  Edit(g, [](TVariableForm& f) {
    SelectObservations(f, {10, 11});
    f.InputEdit->SetText("125.5");
    f.SetButton->Click();
    f.ShortEdit->SetText("Gov");
    f.MeanEdit->SetText("110");
    // Cells count from 0 and colour indexes from 1, so cell 9 gives ColorIndex 10.
    f.ColorGrid->ClickCell(9);  // red
    f.TypeGroup->SetItemIndex(1);
    // The handler is run by hand after the index is set, so that the new kind reaches the
    // variable.
    f.TypeGroup->OnClick();
  });
  EXPECT_EQ(g->ValueAt(10), 125.5);
  // A Parameter's value is written with it.
  Edit(Var("TaxRate"), [](TVariableForm& f) {
    f.InputEdit->SetText("0.3");
    f.SetButton->Click();
  });
  SaveAndReload();
  // The variable is looked up again after the reload instead of going on with the old pointer g.
  auto* again = Var("G");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Description, "Gov");
  EXPECT_EQ(again->ColorIndex, 10);
  EXPECT_EQ(again->Kind, VariableKind::Error);
  // The file keeps no observations of other kinds: they read back at the mean.
  EXPECT_EQ(again->Mean, 110.0);
  // The 125.5 set above is not in the file, so the observation comes back as the mean of 110,
  // while the Constant below keeps its 0.3.
  EXPECT_EQ(again->ValueAt(10), 110.0);
  EXPECT_EQ(Var("TaxRate")->ValueAt(20), 0.3);
}

TEST_F(VariableEditorTest, TheLongNameFollowsTheShortOnRequest) {
  LoadSample();
  auto* t = Var("T");
  // The copy replaces the ShortName "T" with the Description "Taxes", so both names end up the
  // same.
  Edit(t, [](TVariableForm& f) { f.CopyShortButton->Click(); });
  EXPECT_EQ(t->ShortName, "Taxes");
  EXPECT_EQ(t->Description, "Taxes");
}

TEST_F(VariableEditorTest, AClickedObservationGoesToTheInputAndEscapeCloses) {
  LoadSample();
  auto* c = Var("C");
  c->SetValue(6, 42.5);
  Edit(c, [](TVariableForm& f) {
    // Row 5 is observation 6. Clicking it puts the formatted text, padding included, into the
    // input edit.
    f.ObsList->SetItemIndex(5);
    f.ObsList->OnClick();
    EXPECT_EQ(f.InputEdit->Text(), "   42.50");
    // The result is cleared first, so that mrOk afterwards can be put down to the Escape key.
    f.SetModalResult(mrNone);
    int key = Qt::Key_Escape;
    f.OnKeyUp(key, Qt::NoModifier);
    EXPECT_EQ(f.ModalResult(), mrOk);
  });
}

// The group "Format and Numeric Characteristics" is as wide as its title,
// and the colour grid stands beside it, not over it.
TEST_F(VariableEditorTest, TheFormatGroupShowsItsWholeTitle) {
  LoadSample();
  Edit(Var("Y"), [](TVariableForm& f) {
    // The form is shown so that its layout is done before widths and positions are measured.
    f.Show();
    const int title = f.FormatGroup->fontMetrics().horizontalAdvance(f.FormatGroup->title());
    EXPECT_GE(f.FormatGroup->width(), title + 16) << "the title is cut off";
    EXPECT_GE(f.ColorGrid->x(), f.FormatGroup->geometry().right()) << "the colour grid covers the group";
    EXPECT_TRUE(qx::testing::ItemsShowWhole(*f.TypeGroup));
    f.Hide();
  });
}

TEST_F(VariableEditorTest, TheMeanButtonSetsEveryObservation) {
  LoadSample();
  auto* i = Var("I");
  Edit(i, [](TVariableForm& f) {
    f.MeanEdit->SetText("55");
    // The button copies the mean to the whole series and needs no selected observations.
    f.MeanButton->Click();
  });
  EXPECT_EQ(i->Mean, 55.0);
  for (int t : {1, 20, 40}) EXPECT_EQ(i->ValueAt(t), 55.0);
}

// ---- the table of all variables ---------------------------------------------------------

class VariableListTest : public FormsTest {
 protected:
  void TearDown() override {
    // Open leaves the table on screen, so it is hidden before the base fixture is torn down.
    VarsForm()->Hide();
    FormsTest::TearDown();
  }
  // The table as it shows (the object editor's "Edit Parameters" shows it
  // modally): its show step takes the screen and lists the variables.
  TVarsForm* Open() {
    TVarsForm* f = VarsForm();
    // Hiding first makes Show run the show step again, which lists the variables as they are now.
    f->Hide();
    f->Show();
    return f;
  }
};

TEST_F(VariableListTest, RowsShowFormatColourAndType) {
  LoadSample();
  // The kind is changed before the table opens, because the rows are filled when it shows.
  Var("YD")->Kind = VariableKind::String;
  TVarsForm* f = Open();
  ASSERT_EQ(f->List->Count(), 7);
  EXPECT_EQ(f->List->Caption(0), "Y");
  EXPECT_EQ(f->List->Cell(0, 1), "8");
  EXPECT_EQ(f->List->Cell(0, 4), "  500.00");
  EXPECT_EQ(f->List->Cell(0, 7), "Blue");
  EXPECT_EQ(f->List->Cell(0, 8), "Data");
  EXPECT_EQ(f->List->Cell(5, 8), "Unobs");  // a String
  EXPECT_EQ(f->List->Cell(6, 8), "Unobs");  // a Constant
  EXPECT_EQ(f->Width(), 1024);
}

TEST_F(VariableListTest, ColourKindAndNumbersGoToEverySelectedRow) {
  LoadSample();
  TVarsForm* f = Open();
  f->List->SetSelected(1, true);
  f->List->SetSelected(2, true);
  f->ColorGrid->ClickCell(12);  // blue
  // Cell 12 gives index 13 for both selected rows, since cells count from 0. The selection is then
  // dropped, so each command below selects its rows afresh.
  EXPECT_EQ(Var("C")->ColorIndex, 13);
  EXPECT_EQ(Var("I")->ColorIndex, 13);
  EXPECT_EQ(f->List->Cell(2, 7), "Blue");
  EXPECT_EQ(f->List->SelectedCount(), 0);

  f->List->SetSelected(3, true);
  f->KindCombo->SetItemIndex(1);
  f->KindChosen();
  EXPECT_EQ(Var("G")->Kind, VariableKind::Error);
  EXPECT_EQ(f->List->Cell(3, 8), "Unobs");

  // A column heading asks until the answer is a number.
  f->List->SetSelected(0, true);
  f->List->SetSelected(4, true);
  // "wide" is not a number, so the question is repeated. The accepted 10 goes to both selected
  // rows, while the prompt names the first of them, Y.
  ui.AnswerInput(true, "wide");
  ui.AnswerInput(true, "10");
  f->ColumnClick(1);
  EXPECT_EQ(Var("Y")->Width, 10);
  EXPECT_EQ(Var("T")->Width, 10);
  const auto prompts = ui.Texts(ScriptedInteraction::kInput);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Please enter the numeric width for Y (8 characters max):");

  f->List->SetSelected(0, true);
  ui.AnswerInput(true, "-3.5");
  f->ColumnClick(3);
  EXPECT_EQ(Var("Y")->Minimum, -3.5);

  // The colour column asks nothing and points to the colour grid instead.
  f->ColumnClick(7);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage).back(), "Try the color grid at the bottom of this screen.");
}

TEST_F(VariableListTest, ACancelledHeadingWithoutANumberEnds) {
  LoadSample();
  TVarsForm* f = Open();
  // The cell's text is the default of the question, and "Inf?" is not a number. Without an end on
  // Cancel the box would come back for ever; the count of one below shows that it does not.
  f->List->SetCell(0, 3, "Inf?");
  f->List->SetSelected(0, true);
  ui.AnswerInput(false);
  f->ColumnClick(3);
  EXPECT_EQ(Var("Y")->Minimum, 0.0);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kInput).size(), 1u);
}

TEST_F(VariableListTest, CloneCopiesTheFormatButNotTheKindOrSeries) {
  LoadSample();
  auto* rate = Var("TaxRate");
  TVarsForm* f = Open();
  // Row 6 is TaxRate, the Constant. Its clone takes width, decimals, maximum and colour, but
  // starts as Data with a series of zeros.
  f->List->SetSelected(6, true);
  ui.AnswerInput(true, "Rate2");
  f->CloneButton->Click();
  auto* clone = Var("Rate2");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Description, "Rate2");
  EXPECT_EQ(clone->Kind, VariableKind::Data);
  EXPECT_EQ(clone->Width, rate->Width);
  EXPECT_EQ(clone->Decimals, rate->Decimals);
  EXPECT_EQ(clone->Maximum, rate->Maximum);
  EXPECT_EQ(clone->ColorIndex, rate->ColorIndex);
  EXPECT_EQ(clone->ValueAt(5), 0.0);
  // The table grows from seven rows to eight at once, without being shown again.
  EXPECT_EQ(f->List->Count(), 8);
  EXPECT_EQ(ui.asked().back().value, "new var");
}

}  // namespace
}  // namespace qx::engine::testing
