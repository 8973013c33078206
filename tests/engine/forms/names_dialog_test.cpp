/*
 * Checks the window that lists the names of all objects of one type, and the dialog that edits the
 * names of one row. EditorObjectType decides which objects are listed and how strictly names are
 * checked, so it is set before a window opens. A click on a column heading asks for one text and
 * writes it to the selected rows, while the row dialog hands back four texts together. Answers are
 * queued on the fixture's ui before the call that asks for them.
 */
#include "engine/forms/names_dialog.h"

#include "forms_fixture.h"

namespace qx::engine::testing {
namespace {

class NamesTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // Set after the base SetUp, which resets the engine state. Tests for other types change it
    // before they open a window.
    EditorObjectType = ObjectType::Equation;
  }
  void TearDown() override {
    // A global that outlives the test, so it is put back for whichever test runs next.
    EditorObjectType = 0;
    FormsTest::TearDown();
  }
  // Shows the names list modally, as the object editor's "Names" button
  // does, and runs Act on it while it shows.
  void Open(const std::function<void(TNamesForm&)>& act) {
    // Without this flag a list that never opened would skip all checks inside act and the test
    // would still pass. The locals can be captured by reference because ShowModal runs the
    // callback before it returns.
    bool shown = false;
    ui.AnswerModal(mrOk, [&](TForm& f) {
      shown = true;
      act(static_cast<TNamesForm&>(f));
    });
    NamesForm()->ShowModal();
    EXPECT_TRUE(shown);
  }
};

TEST_F(NamesTest, RowsShowTheFourNamesOfTheEditedType) {
  // The objects are not deleted here: the list finds them with no further call, and the fixture's
  // TearDown calls FreeAllObjects.
  new PlainObject(ObjectType::Equation, "Consumption", "Cons");
  new PlainObject(ObjectType::Model, "Macro");
  auto* e = new PlainObject(ObjectType::Equation, "Income");
  e->HelpTopic = "income.htm";
  e->HelpTopic2 = "Y = C + I + G";
  Open([](TNamesForm& f) {
    // Two rows for three objects, since Macro is a model and equations are being edited.
    ASSERT_EQ(f.List->Count(), 2);
    // The columns are Description, ShortName, HelpTopic and HelpTopic2, in that order. The heading
    // for the short name thus belongs to Description, and the one for the long name to ShortName.
    EXPECT_EQ(f.List->Caption(0), "Cons");
    EXPECT_EQ(f.List->Cell(0, 1), "Consumption");
    EXPECT_EQ(f.List->Cell(1, 2), "income.htm");
    EXPECT_EQ(f.List->Cell(1, 3), "Y = C + I + G");
  });
  // Shown again, it lists the objects as they are then.
  new PlainObject(ObjectType::Equation, "Investment");
  Open([](TNamesForm& f) { EXPECT_EQ(f.List->Count(), 3); });
}

TEST_F(NamesTest, ShortNameHeadingRenamesTheLongNameOnlyWhenTheyWereEqual) {
  auto* same = new PlainObject(ObjectType::Equation, "Tax", "Tax");
  auto* differ = new PlainObject(ObjectType::Equation, "Consumption", "Cons");
  Open([&](TNamesForm& form) {
  TNamesForm* f = &form;
  f->List->SetSelected(0, true);
  ui.AnswerInput(true, "Taxes");
  // Both names were "Tax", so the one answer changes both.
  f->ColumnClick(0);
  EXPECT_EQ(same->Description, "Taxes");
  EXPECT_EQ(same->ShortName, "Taxes");
  // The click clears the selection, so a row has to be selected again before each further heading.
  EXPECT_FALSE(f->List->Selected(0));
  ASSERT_EQ(ui.asked().size(), 2u);  // the list itself, then the question
  EXPECT_EQ(ui.asked()[1].caption, "Short Name");
  EXPECT_EQ(ui.asked()[1].text, "Please enter a short name for Tax (8 characters max):");

  f->List->SetSelected(1, true);
  ui.AnswerInput(true, "C");
  // "Cons" and "Consumption" differ, so only Description takes the answer and ShortName stays.
  f->ColumnClick(0);
  EXPECT_EQ(differ->Description, "C");
  EXPECT_EQ(differ->ShortName, "Consumption");

  // The long name heading: the same rule the other way round.
  f->List->SetSelected(1, true);
  ui.AnswerInput(true, "Household consumption");
  f->ColumnClick(1);
  EXPECT_EQ(differ->ShortName, "Household consumption");
  EXPECT_EQ(differ->Description, "C");
  EXPECT_EQ(f->List->Cell(1, 1), "Household consumption");
  });
}

TEST_F(NamesTest, OneAnswerGoesToEverySelectedRow) {
  auto* a = new PlainObject(ObjectType::Equation, "a");
  auto* b = new PlainObject(ObjectType::Equation, "b");
  auto* c = new PlainObject(ObjectType::Equation, "c");
  a->HelpTopic = "old.htm";
  Open([&](TNamesForm& form) {
  TNamesForm* f = &form;
  f->List->SetSelected(0, true);
  f->List->SetSelected(2, true);
  ui.AnswerInput(true, "eq.htm");
  f->ColumnClick(2);
  EXPECT_EQ(a->HelpTopic, "eq.htm");
  EXPECT_EQ(b->HelpTopic, "");
  EXPECT_EQ(c->HelpTopic, "eq.htm");
  EXPECT_EQ(ui.asked().back().value, "old.htm");  // the first row's value as the default

  // A cancelled box gives its default, the first selected row's value, to all.
  b->HelpTopic2 = "first";
  f->List->SetSelected(1, true);
  f->List->SetSelected(2, true);
  ui.AnswerInput(false);
  f->ColumnClick(3);
  EXPECT_EQ(c->HelpTopic2, "first");
  });
  // Names typed through the headings are not checked, even for variables.
  EditorObjectType = ObjectType::Variable;
  auto* v = new PlainObject(ObjectType::Variable, "v");
  Open([&](TNamesForm& f) {
    f.List->SetSelected(0, true);
    // The hyphen would be refused for a variable in the row dialog; here it goes through.
    ui.AnswerInput(true, "v-1!");
    f.ColumnClick(1);
  });
  EXPECT_EQ(v->ShortName, "v-1!");
}

// A name with a comma would leave its model when the file is read again:
// the name headings refuse it for every type, and nothing changes.
TEST_F(NamesTest, NameHeadingsRefuseACommaForEveryType) {
  for (std::int32_t type : {ObjectType::Equation, ObjectType::Model, ObjectType::Variable}) {
    SCOPED_TRACE(type);
    EditorObjectType = type;
    auto* o = new PlainObject(type, "Name", "Short");
    Open([&](TNamesForm& f) {
      for (int column : {0, 1}) {
        // Forgets the messages of the previous column, so that the check below sees exactly one.
        ui.Clear();
        f.List->SetSelected(0, true);
        ui.AnswerInput(true, "a,b");
        f.ColumnClick(column);
        EXPECT_EQ(o->ShortName, "Name");
        EXPECT_EQ(o->Description, "Short");
        EXPECT_EQ(
            ui.Texts(ScriptedInteraction::kMessage),
            std::vector<std::string>{"Variable names cannot contain characters except numbers, letters, and spaces."});
      }
    });
    FreeObject(o);
  }
}

TEST_F(NamesTest, RowDialogChecksVariableNamesOnOk) {
  struct Case {
    std::int32_t type;
    std::string shortName, longName;
    bool accepted;
  };
  // A variable needs a short name, and its names may hold only letters, digits and spaces. For the
  // other types an empty short name and other punctuation pass, and only a comma is refused.
  const Case cases[] = {
      {ObjectType::Variable, "GDP", "Gross product 2", true},
      {ObjectType::Variable, "", "Gross product", false},
      {ObjectType::Variable, "GDP", "Gross-product", false},
      {ObjectType::Equation, "", "any: name!", true},
      // A comma would split the name when the file is read again.
      {ObjectType::Equation, "Cons", "Consumption, private", false},
      {ObjectType::Model, "M,1", "Model", false},
      {ObjectType::Model, "M1", "Model one", true},
  };
  for (const Case& c : cases) {
    EditorObjectType = c.type;
    ui.Clear();
    // Edit takes these as its starting texts and writes the new ones back into them only when the
    // names are accepted.
    std::string s = "old", l = "old long", h = "h.htm", m = "note";
    bool stillOpen = false;
    ui.AnswerModal(mrOk, [&](TForm& f) {
      auto& d = static_cast<TName2Form&>(f);
      // Cleared first so that the value after the click tells the outcome: still mrNone means the
      // names were refused and the dialog stays open.
      d.SetModalResult(mrNone);
      d.ShortEdit->SetText(c.shortName);
      d.LongEdit->SetText(c.longName);
      d.HelpEdit->SetText("new.htm");
      d.OkButton->Click();
      stillOpen = d.ModalResult() == mrNone;
    });
    Name2Form()->Edit(s, l, h, m);
    EXPECT_EQ(stillOpen, !c.accepted) << c.shortName << "/" << c.longName;
    // A refusal shows exactly one message, an accepted set none.
    EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage).size(), c.accepted ? 0u : 1u);
    if (c.accepted) {
      EXPECT_EQ(s, c.shortName);
      EXPECT_EQ(l, c.longName);
      EXPECT_EQ(h, "new.htm");
    } else {
      EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage)[0],
                "Variable names cannot contain characters except numbers, letters, and spaces.");
      EXPECT_EQ(s, "old");
    }
  }
}

TEST_F(NamesTest, CancelGivesBackTheCallersTextsAndCopyFillsTheLongName) {
  std::string s = "S", l = "Long", h = "h", m = "m";
  ui.AnswerModal(mrCancel, [](TForm& f) {
    auto& d = static_cast<TName2Form&>(f);
    EXPECT_EQ(d.LongEdit->Text(), "Long");
    d.ShortEdit->SetText("X");
    // The copy button puts the short name, as typed so far, into the long name field. Cancelling
    // then drops both changes, and the caller keeps "S" and "Long".
    d.CopyButton->Click();
    EXPECT_EQ(d.LongEdit->Text(), "X");
  });
  Name2Form()->Edit(s, l, h, m);
  EXPECT_EQ(s, "S");
  EXPECT_EQ(l, "Long");
}

TEST_F(NamesTest, EditRowChangesTheObjectAndTheChangeIsSaved) {
  LoadSample();
  EditorObjectType = ObjectType::Equation;
  Open([&](TNamesForm& f) {
    f.List->SetSelected(2, true);  // Income
    // Queued while the list is already showing, so this answer goes to the row dialog that EditRow
    // opens on top of it.
    ui.AnswerModal(mrOk, [](TForm& form) {
      auto& d = static_cast<TName2Form&>(form);
      // The row dialog shows the row's names as it opens.
      EXPECT_EQ(d.LongEdit->Text(), "Income");
      d.ShortEdit->SetText("IncId");
      d.LongEdit->SetText("Income identity");
      d.CommentMemo->SetText("Y adds up the spending");
      d.OkButton->Click();
    });
    f.EditRow();
    // The list shows the new long name at once, without being opened again.
    EXPECT_EQ(f.List->Cell(2, 1), "Income identity");
  });
  SaveAndReload();
  // FindObject goes by ShortName, which is what the long name field fills; the short name field
  // ends up in Description and the comment in HelpTopic2.
  auto* eq = FindObject("Income identity", ObjectType::Equation);
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(eq->Description, "IncId");
  EXPECT_EQ(eq->HelpTopic2, "Y adds up the spending");
}

}  // namespace
}  // namespace qx::engine::testing
