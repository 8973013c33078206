/*
 * Drives the modal pickers through scripted answers: a test queues one with ui.AnswerModal, whose
 * callback selects or clicks rows while the form is up, then calls PickObject, ChooseExperiment or
 * ChooseVariable and checks the result. The answer has to be queued first, because the call runs
 * the dialog to its end. PickObject returns the first selected object, and PickedObject then hands
 * out the rest of that selection until it gives null.
 */
#include "engine/forms/object_picker.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"

#include "forms_fixture.h"

namespace qx::engine::testing {
namespace {

class PickerTest : public FormsTest {
 protected:
  // Reads the captions in row order. The list is filled by the call that opens the dialog, so the
  // tests call this from inside the callback.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    TListView* l = PickobjForm()->List;
    for (int i = 0; i < l->Count(); ++i) out.push_back(l->Caption(i));
    return out;
  }
};

TEST_F(PickerTest, ModelsAndEquationsOfferTheDefaultModelFirst) {
  LoadSample();
  std::vector<std::string> rows;
  std::string caption;
  PickobjForm()->SetCaption("before");
  ui.AnswerModal(mrPick, [&](TForm& f) {
    rows = Rows();
    caption = f.Caption();
    // Row 0 stands for no particular object, so picking it gives null although the dialog was
    // answered with mrPick.
    PickobjForm()->List->SetSelected(0, true);
  });
  EXPECT_EQ(PickObject(ObjectType::ModelOrEquation, 0, 0.5, 0.2, 1.0, 1.0), nullptr);
  EXPECT_EQ(rows, (std::vector<std::string>{"default model", "Macro", "Consumption", "Investment", "Income", "Taxes",
                                            "Disposable income"}));
  EXPECT_EQ(caption, "before");  // 2002 keeps the caption it had
  // Placed by fractions of the screen.
  EXPECT_EQ(PickobjForm()->Width(), 512);
  // The size comes from the four fractions: on a 1024 by 768 screen, (1.0 - 0.5) * 1024 = 512 and
  // (1.0 - 0.2) * 768 = 614.4, which becomes 614.
  EXPECT_EQ(PickobjForm()->Height(), 614);
}

TEST_F(PickerTest, EachTypeHasItsCaptionAndObjects) {
  struct Case {
    std::int32_t type;
    const char* caption;
  };
  const Case cases[] = {{1000, "Pick Project"},     {1002, "Pick Experiment"},        {2000, "Pick Model"},
                        {2001, "Pick Equation"},    {3001, "Pick Variable"},          {5001, "Pick Time View"},
                        {5002, "Pick XY View"},     {6002, "Pick Spreadsheet"},       {6003, "Pick Document"},
                        {7001, "Pick Multi-View Screen"}};
  // One object for each type puts it at row 1 of its own list, below the "no selection" row.
  for (const Case& c : cases) new PlainObject(c.type, std::string("obj ") + c.caption);
  // The icon of a Document depends on Subtype: 2 gets the ordinary image of the type, while 1 gets
  // image 14.
  FindObject("obj Pick Document", ObjectType::Document)->Subtype = 2;  // a report, not a web page
  auto* web = new PlainObject(ObjectType::Document, "web page");
  web->Subtype = 1;
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    ui.AnswerModal(mrPick, [&](TForm& f) {
      EXPECT_EQ(f.Caption(), c.caption);
      rows = Rows();
      PickobjForm()->List->SetSelected(1, true);
    });
    BasicObject* got = PickObject(c.type, 0, 0, 0, 0.5, 0.5);
    ASSERT_NE(got, nullptr) << c.caption;
    EXPECT_EQ(got->ShortName, std::string("obj ") + c.caption);
    EXPECT_EQ(rows.front(), "no selection");
    EXPECT_EQ(PickobjForm()->List->Image(1), ObjectImageIndex(c.type)) << c.caption;
  }
  // The list keeps its rows after the dialog has closed, so the image can be read afterwards. Row
  // 0 is "no selection", row 1 the report and row 2 the web page.
  ui.AnswerModal(mrCancel, {});
  PickObject(ObjectType::Document, 0, 0, 0, 1, 1);
  EXPECT_EQ(PickobjForm()->List->Image(2), 14);  // a web page
}

TEST_F(PickerTest, SeveralSelectedObjectsComeOneByOne) {
  for (const char* n : {"v1", "v2", "v3", "v4"}) new PlainObject(ObjectType::TimeView, n);
  ui.AnswerModal(mrPick, [](TForm&) {
    TListView* l = PickobjForm()->List;
    // With "no selection" at row 0, rows 1, 3 and 4 are v1, v3 and v4; v2 is left out.
    for (int row : {1, 3, 4}) l->SetSelected(row, true);
  });
  BasicObject* first = PickObject(ObjectType::TimeView, 0, 0, 0, 1, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ShortName, "v1");
  BasicObject* second = PickedObject();
  BasicObject* third = PickedObject();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(second->ShortName, "v3");
  EXPECT_EQ(third->ShortName, "v4");
  // Null marks the end of the selection, which is what a caller's loop can stop on.
  EXPECT_EQ(PickedObject(), nullptr);
}

TEST_F(PickerTest, ClosingReturnsNothingAndNewMakesAnObject) {
  new PlainObject(ObjectType::TimeView, "v1");
  // A row is selected, yet the modal result decides: after mrCancel the selection counts for
  // nothing.
  ui.AnswerModal(mrCancel, [](TForm&) { PickobjForm()->List->SetSelected(1, true); });
  EXPECT_EQ(PickObject(ObjectType::TimeView, 2, 0, 0, 1, 1), nullptr);

  bool newShown = false;
  // The New button shows when the second argument is 2 and is hidden when it is 0, as the last
  // part of the test checks.
  ui.AnswerModal(mrNew, [&](TForm&) { newShown = PickobjForm()->NewButton->Visible(); });
  BasicObject* made = PickObject(ObjectType::Variable, 2, 0, 0, 1, 1);
  EXPECT_TRUE(newShown);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ShortName, "New Variable");
  // The newest variable is at VariableCount itself, not one below it, because the table is used
  // from index 1.
  EXPECT_EQ(VariableTable[VariableCount], made);

  ui.AnswerModal(mrCancel, [&](TForm&) { newShown = PickobjForm()->NewButton->Visible(); });
  PickObject(ObjectType::Variable, 0, 0, 0, 1, 1);
  EXPECT_FALSE(newShown);
}

TEST_F(PickerTest, SingleClickModeReturnsTheClickedObject) {
  new PlainObject(ObjectType::Variable, "a");
  new PlainObject(ObjectType::Variable, "b");
  bool buttonsShown = true;
  int result = 0;
  ui.AnswerModal(mrPick, [&](TForm& f) {
    buttonsShown = PickobjForm()->ButtonPanel->Visible();
    // The handler is called with row 2, which is "b", since row 0 holds no object. The row is not
    // selected first; the click alone has to choose it.
    PickobjForm()->List->OnClick(2);
    // Read inside the callback to see what the click set, because the scripted answer is mrPick in
    // any case.
    result = f.ModalResult();
  });
  BasicObject* got = PickObject(ObjectType::Variable, 1, 0, 0, 1, 1);
  EXPECT_FALSE(buttonsShown);
  EXPECT_EQ(result, mrPick);  // the click itself ends the dialog
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->ShortName, "b");
}

TEST_F(PickerTest, ARowOfAFreedObjectIsNotHandedOut) {
  auto* a = new PlainObject(ObjectType::TimeView, "a");
  new PlainObject(ObjectType::TimeView, "b");
  ui.AnswerModal(mrPick, [](TForm&) {
    PickobjForm()->List->SetSelected(1, true);
    PickobjForm()->List->SetSelected(2, true);
  });
  EXPECT_EQ(PickObject(ObjectType::TimeView, 0, 0, 0, 1, 1), a);
  ui.AnswerModal(mrPick, [](TForm&) {
    PickobjForm()->List->SetSelected(1, true);
    PickobjForm()->List->SetSelected(2, true);
  });
  PickObject(ObjectType::TimeView, 0, 0, 0, 1, 1);
  // "b" is still waiting to be handed out when it is freed. PickedObject has to notice this and
  // give null instead of a dangling pointer.
  ASSERT_TRUE(FreeObject(FindObject("b", ObjectType::TimeView)));
  EXPECT_EQ(PickedObject(), nullptr);
}

TEST_F(PickerTest, ExperimentListRunsOnlyWhatIsClicked) {
  new PlainObject(ObjectType::Experiment, "Baseline", "Base");
  auto* shock = new PlainObject(ObjectType::Experiment, "Shock run", "Shock");
  std::vector<std::string> rows;
  ui.AnswerModal(mrOk, [&](TForm& f) {
    TListView* l = PickexpForm()->List;
    for (int i = 0; i < l->Count(); ++i) rows.push_back(l->Caption(i));
    // This list has no "no selection" row, so row 1 is the second experiment. Pressing the mouse
    // on it is enough to choose it and end the dialog.
    l->OnMouseDown(1);
    EXPECT_EQ(f.ModalResult(), mrOk);
  });
  EXPECT_EQ(ChooseExperiment(), shock);
  EXPECT_EQ(rows, (std::vector<std::string>{"Base -- Baseline", "Shock -- Shock run"}));
  // Closed without a click: nothing, though something was chosen last time.
  ui.AnswerModal(mrCancel, {});
  EXPECT_EQ(ChooseExperiment(), nullptr);
}

TEST_F(PickerTest, VariableChooserShowsNamesAndClosesAtOnceWithoutVariables) {
  EXPECT_EQ(ChooseVariable(), nullptr);
  EXPECT_EQ(ui.asked().size(), 0u);  // never shown

  auto* v = new VariableObjectX();
  v->ShortName = "Income";
  v->Description = "Y";
  // A VariableObjectX made with plain new is entered in the registry by hand, so that the chooser
  // has something to list.
  EnterObject(v);
  std::string hover;
  ui.AnswerModal(mrOk, [&](TForm& f) {
    EXPECT_EQ(f.Caption(), "Choose Variable");
    // Hovering shows the Description of the row in the name panel without choosing it; the mouse
    // press below does that.
    PickvarForm()->List->OnHover(0);
    hover = PickvarForm()->NamePanel->Caption();
    PickvarForm()->List->OnMouseDown(0);
  });
  EXPECT_EQ(ChooseVariable(), v);
  EXPECT_EQ(hover, "Y");
}

}  // namespace
}  // namespace qx::engine::testing
