// The object editor over the sample application: its pages and filters, and
// what it does to the registry: create, delete, reorder and move objects to
// another model file.

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidgetItem>

#include "engine/equation.h"
#include "engine/forms/names_dialog.h"
#include "engine/forms/variable_editor.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "platform/ui/drag_drop.h"
#include "shell/object_editor/object_editor.h"
#include "shell/toolbox/toolbox_window.h"
#include "tests/common/widget_clicks.h"
#include "tests/shell/main_window/main_window_commands_fixture.h"
#include "tests/shell/program_fixture.h"

namespace qx::shell::testing {
namespace {

namespace eng = qx::engine;
namespace OT = eng::ObjectType;

// The tests compare two views of the same objects: the page as the editor lists it (TopNames) and
// the registry as its links run (Registry, ExpectRegistryConsistent). A change made through the
// form has to show in both, and many tests also write the model to bytes and load it again to see
// that the file agrees.
class ObjectEditorTest : public CommandsTest {
 protected:
  // The editor is deleted before the base class takes down the rest. It is asked for only if it
  // exists, because some tests, such as the one that calls MoveObjectBefore directly, never open
  // it.
  void TearDown() override {
    if (EditorFormExists()) delete EditorForm();
    CommandsTest::TearDown();
  }
  // The argument is an object type code, not a tab position. The loop finds the position whose
  // entry carries that code, since ShowPage wants the position; a code that no page carries leaves
  // the form on the page it had.
  TEditorForm* Editor(std::int32_t page) {
    TEditorForm* e = EditorForm();
    for (size_t i = 0; i < TEditorForm::Pages().size(); ++i)
      if (TEditorForm::Pages()[i].second == page) e->ShowPage(static_cast<int>(i));
    return e;
  }
  // A null entry becomes "?" instead of being skipped, so positions in the result still match
  // those in TopObjects.
  static std::vector<std::string> TopNames(TEditorForm& e) {
    std::vector<std::string> out;
    for (eng::BasicObject* o : e.TopObjects()) out.push_back(o ? o->ShortName : "?");
    return out;
  }
  static std::vector<eng::BasicObject*> Registry() {
    std::vector<eng::BasicObject*> out;
    // The order of the links is kept, so comparing two results of this walk compares order as well
    // as content.
    for (eng::BasicObject* o = eng::FirstObject; o != nullptr; o = o->NextObject) out.push_back(o);
    return out;
  }
  // The registry walked backwards from LastObject gives the same objects.
  static void ExpectRegistryConsistent() {
    // Inserting each object at the front turns the backward walk into forward order, so the two
    // vectors are equal only if the links agree in both directions.
    std::vector<eng::BasicObject*> back;
    for (eng::BasicObject* o = eng::LastObject; o != nullptr; o = o->PreviousObject) back.insert(back.begin(), o);
    EXPECT_EQ(back, Registry());
    // Both ends are followed without a null test, so this helper needs a registry with at least
    // one object.
    EXPECT_EQ(eng::FirstObject->PreviousObject, nullptr);
    EXPECT_EQ(eng::LastObject->NextObject, nullptr);
  }
};

TEST_F(ObjectEditorTest, PagesListTheirTypeAndVariablesShowTheirValue) {
  LoadSample();
  eng::VariableObjectX* y = Var("Y");
  y->Width = 7;
  y->Decimals = 2;
  // With two decimals 1234.5 is written "1234.50", seven characters, which is just the width set
  // above. The node therefore reads "Y", two spaces and the number.
  y->SetValue(eng::ModelDate, 1234.5);
  TEditorForm* e = Editor(OT::Variable);
  EXPECT_EQ(TopNames(*e), NamesOf(OT::Variable));
  EXPECT_EQ(qx::TTreeView::Text(e->TreeView1->topLevelItem(0)), "Y  1234.50");
  // The form is not shown in this test, so isVisible() would be false for the button in any case;
  // isVisibleTo(e) asks whether it would appear together with the form.
  EXPECT_TRUE(e->EditParametersButton->isVisibleTo(e));

  e = Editor(OT::Equation);
  EXPECT_EQ(TopNames(*e), NamesOf(OT::Equation));
  EXPECT_FALSE(e->EditParametersButton->isVisibleTo(e));

  // A model shows its equations below it.
  e = Editor(OT::Model);
  ASSERT_EQ(e->TreeView1->topLevelItemCount(), 1);
  EXPECT_GT(e->TreeView1->topLevelItem(0)->childCount(), 0);
}

TEST_F(ObjectEditorTest, NodeImagesMarkWhatTheCurrentSelectionIncludes) {
  LoadSample();
  eng::BasicObject* model = eng::CurrentModel.Base();
  ASSERT_NE(model, nullptr);
  const int modelImage = eng::ObjectImageIndex(OT::Model);
  EXPECT_EQ(ObjectNodeImage(*model, OT::Model), modelImage);
  // The second argument alone makes the difference here: the same model has its plain picture for
  // type Model and the picture 15 places further on for type Project.
  EXPECT_EQ(ObjectNodeImage(*model, OT::Project), modelImage + 15);
  eng::BasicObject* view = eng::ObjectsOfType(OT::TimeView).front();
  // For a view the ViewOpen flag decides: 0 gives the picture shifted by 15, 1 the plain one. For
  // the variable below, Marked set to 1 gives the plain one.
  view->ViewOpen = 0;
  EXPECT_EQ(ObjectNodeImage(*view, OT::TimeView), eng::ObjectImageIndex(OT::TimeView) + 15);
  view->ViewOpen = 1;
  EXPECT_EQ(ObjectNodeImage(*view, OT::TimeView), eng::ObjectImageIndex(OT::TimeView));
  eng::VariableObjectX* c = Var("C");
  c->Marked = 1;
  EXPECT_EQ(ObjectNodeImage(*c, OT::Variable), eng::ObjectImageIndex(OT::Variable));
}

TEST_F(ObjectEditorTest, FileFilterAndMovingToAnotherFile) {
  LoadSample();
  // File numbers count from 1, so "macro" is file 1 and "extra" is file 2.
  eng::FileList = {"macro", "extra"};
  Var("C")->FileNumber = 2;
  Var("G")->FileNumber = 2;
  TEditorForm* e = Editor(OT::Variable);
  ASSERT_EQ(e->ComboBox1->Count(), 3);  // "All" and the two files
  ASSERT_EQ(e->FileName1->Count(), 2);
  // Entry 0 of the filter is "All", so a file's entry has the same index as its number: 2 selects
  // "extra". FileName1 has no such first entry, so its Item(0) stands for file 1.
  e->ComboBox1->SetItemIndex(2);
  e->FilterChange();
  EXPECT_EQ(TopNames(*e), (std::vector<std::string>{"C", "G"}));

  // Moving C to file 1 takes it off the filtered page at once.
  e->SelectObject(Var("C"));
  e->FileName1->Item(0)->Click();
  EXPECT_EQ(Var("C")->FileNumber, 1);
  EXPECT_EQ(TopNames(*e), (std::vector<std::string>{"G"}));

  // Without a selection: the message, nothing changes.
  e->TreeView1->setCurrentItem(nullptr);
  e->FileName1->Item(0)->Click();
  EXPECT_EQ(Var("G")->FileNumber, 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No item selected."}));
}

// The file filter stands under its label "File", clear of the other controls.
TEST_F(ObjectEditorTest, TheFileFilterStandsUnderItsLabel) {
  LoadSample();
  TEditorForm* e = Editor(OT::Variable);
  // A fixed size makes the positions compared below the same from run to run, and the messages are
  // processed after Show so that the layout has been applied before they are read.
  e->SetBounds(0, 0, 1024, 700);
  e->Show();
  qx::ProcessMessagesNow();
  EXPECT_EQ(e->FileLabel->Caption(), "File");
  ASSERT_TRUE(e->FileLabel->isVisible());
  // geometry() is relative to a widget's parent, so the comparisons below mean something only
  // while these controls share one parent. bottom() is the last row inside the rectangle: top 10
  // and height 15 give 24.
  const QRect label = e->FileLabel->geometry(), combo = e->ComboBox1->geometry();
  EXPECT_LE(label.bottom(), combo.top()) << "the label stands above the filter";
  EXPECT_EQ(label.left(), combo.left());
  // The casts give the braced list one element type; pointers to different widget classes would
  // not let it be deduced.
  for (QWidget* other : {static_cast<QWidget*>(e->TreeView1), static_cast<QWidget*>(e->ListView1),
                         static_cast<QWidget*>(e->Label3), static_cast<QWidget*>(e->DelButton)})
    for (const QRect& r : {label, combo})
      EXPECT_FALSE(r.intersects(other->geometry())) << other->metaObject()->className();
  // The word is drawn there.
  const QImage shot = e->FileLabel->grab().toImage();
  // qGray runs from 0 for black to 255 for white, so only clearly dark pixels count as ink. A
  // label that is visible but paints no text stays near zero and fails the limit of 10.
  int ink = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ink += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(ink, 10);
  e->Hide();
}

TEST_F(ObjectEditorTest, DeletingAVariableLeavesNothingPointingAtIt) {
  LoadSample();
  eng::VariableObjectX* c = Var("C");
  ASSERT_NE(c, nullptr);
  auto* view = static_cast<TGraphObjectX*>(eng::ObjectsOfType(OT::TimeView).front());
  auto* xy = static_cast<XYGraphObjectX*>(eng::ObjectsOfType(OT::XYView).front());
  // The lambda compares addresses and does not follow c, so it can be called again after the
  // variable has been deleted.
  auto shows = [c](const TGraphObjectX& v) {
    for (int i = 0; i < v.SeriesCount(); ++i)
      if (v.SeriesVariable(i) == c) return true;
    return false;
  };
  ASSERT_TRUE(shows(*view));
  // There is one trace before the deletion, so the count of zero checked later is a result of it.
  ASSERT_EQ(xy->TraceCount(), 1);
  const int variables = eng::VariableCount;

  TEditorForm* e = Editor(OT::Variable);
  e->SelectObject(c);
  // Pointing at C first gives the later check of PointedObject something to prove: the editor must
  // drop a pointer it really held.
  e->PointAt(c);
  // The answer has to be queued before the click, because the question is asked and answered
  // inside the click.
  ui.AnswerMessage(mrYes);  // equations use C
  e->DelButton->Click();

  // From here on c serves only as an address to compare with; its members must not be read.
  EXPECT_EQ(Var("C"), nullptr);
  EXPECT_EQ(eng::VariableCount, variables - 1);
  // Slots count from 1, and the scan goes to the table's capacity instead of the number of
  // variables, so a stale pointer in a slot beyond the live ones is found too.
  for (int i = 1; i <= eng::VariableTable.Capacity; ++i)
    ASSERT_NE(eng::VariableTable.Base(i), static_cast<eng::BasicObject*>(c)) << i;
  // No list entry stands for it any more.
  std::function<bool(eng::ListNode*)> refers = [&](eng::ListNode* n) {
    // A node can have no entry, so that is tested before Item is read. The children are then
    // searched in the same way, down to the leaves, and the first hit ends the search.
    if (n->Entry() && n->Entry()->Item == c) return true;
    for (int i = 0; i < n->Count(); ++i)
      if (refers(n->Child(i))) return true;
    return false;
  };
  for (int i = 0; i < eng::Lists().RootCount(); ++i) EXPECT_FALSE(refers(eng::Lists().Root(i)));
  EXPECT_FALSE(shows(*view));
  EXPECT_EQ(xy->TraceCount(), 0);  // the trace of (Y, C) cannot stand with one series
  EXPECT_EQ(e->PointedObject(), nullptr);
  EXPECT_EQ(TopNames(*e), NamesOf(OT::Variable));
  ExpectRegistryConsistent();
  // The rest still writes and reads back.
  const std::string bytes = eng::ModelFileBytes();
  // The line break in front ties the match to the start of a line, so a name that merely ends in
  // "C" is not taken for this variable.
  EXPECT_EQ(bytes.find("\r\nC,Consume"), std::string::npos);
  LoadBytes(bytes);
  EXPECT_EQ(eng::VariableCount, variables - 1);
}

// Deleting a variable that equations use asks first and names them; the
// equations keep its name, so the next save writes them as they were.
TEST_F(ObjectEditorTest, DeletingAVariableThatEquationsUseAsksFirst) {
  LoadSample();
  eng::VariableObjectX* c = Var("C");
  ASSERT_NE(c, nullptr);
  // The names of the users are collected while C still exists, since the query takes the variable
  // itself.
  const std::vector<std::string> users = eng::EquationsUsing(*c);
  ASSERT_FALSE(users.empty());
  // The bytes are taken before anything is deleted; they are the reference for the equation
  // records compared at the end.
  const std::string before = eng::ModelFileBytes();
  TEditorForm* e = Editor(OT::Variable);
  e->SelectObject(c);
  ui.AnswerMessage(mrNo);
  e->DelButton->Click();
  // Answering No must leave the very same object in place, so the pointer is compared and not just
  // the name.
  EXPECT_EQ(Var("C"), c);
  ASSERT_EQ(ui.asked().size(), 1u);
  const std::string question = ui.asked().back().text;
  for (const std::string& name : users) EXPECT_NE(question.find(name), std::string::npos) << question;
  // A find result of 0 means that the question begins with these words; the names of the equations
  // may stand anywhere in it.
  EXPECT_EQ(question.find("The variable C is used by the equation"), 0u) << question;

  e->SelectObject(c);
  ui.AnswerMessage(mrYes);
  e->DelButton->Click();
  EXPECT_EQ(Var("C"), nullptr);
  // Every equation that used C is written with C as before.
  const std::string after = eng::ModelFileBytes();
  for (const std::string& name : users) {
    auto record = [&name](const std::string& bytes) {
      // A record runs from its "EQUATION" line to the next blank line. The search for that end
      // starts at + 2, past the line break the match begins with. If no blank line follows, the
      // length becomes so large that substr stops at the end of the bytes.
      const std::size_t at = bytes.find("\r\nEQUATION\r\n" + name + "\r\n");
      return at == std::string::npos ? std::string() : bytes.substr(at, bytes.find("\r\n\r\n", at + 2) - at);
    };
    // A record that is not found gives an empty string, and two empty strings would compare equal
    // below, so the first one must have text.
    EXPECT_FALSE(record(before).empty()) << name;
    EXPECT_EQ(record(after), record(before)) << name;
  }
}

TEST_F(ObjectEditorTest, DeletingTheCurrentModelAndProjectClearsTheGlobals) {
  LoadSample();
  eng::BasicObject* model = eng::CurrentModel.Base();
  eng::BasicObject* project = eng::CurrentProject.Base();
  TEditorForm* e = Editor(OT::Model);
  e->SelectObject(model);
  e->DeleteClick();
  // The handle converts to bool, and it must be empty after the delete instead of still referring
  // to the deleted model.
  EXPECT_FALSE(eng::CurrentModel);
  EXPECT_EQ(eng::ModelCount, 0);
  e = Editor(OT::Project);
  e->SelectObject(project);
  e->DeleteClick();
  EXPECT_FALSE(eng::CurrentProject);
  EXPECT_EQ(eng::ProjectCount, 0);
  ExpectRegistryConsistent();
  // Writing the file has to work with neither a current model nor a current project.
  EXPECT_NO_THROW(eng::ModelFileBytes());
}

TEST_F(ObjectEditorTest, DeleteRefusesWhileComputingAndWithoutSelection) {
  LoadSample();
  TEditorForm* e = Editor(OT::Variable);
  // No node has been selected yet on this page, so this call must end in the first message, before
  // any object is touched.
  e->DeleteClick();
  eng::ExpRunning = true;
  e->SelectObject(Var("G"));
  e->DeleteClick();
  // ExpRunning is a global, so it is put back right after the one call that should be refused.
  eng::ExpRunning = false;
  EXPECT_NE(Var("G"), nullptr);
  // The order of the messages shows which call gave which refusal.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No selected item.", "Please wait for the previous command to finish."}));
}

TEST_F(ObjectEditorTest, DeletingTheTailKeepsTheRegistryWhole) {
  LoadSample();
  eng::BasicObject* tail = eng::LastObject;
  // The neighbour is read before the deletion, as the links of the tail cannot be used afterwards.
  eng::BasicObject* before = tail->PreviousObject;
  // The page follows from the type of the object that happens to be last, so the test does not
  // depend on which type the sample ends with.
  TEditorForm* e = Editor(tail->TypeCode);
  e->SelectObject(tail);
  e->DeleteClick();
  EXPECT_EQ(eng::LastObject, before);
  eng::BasicObject* made = eng::NewObject(OT::Variable);
  ASSERT_NE(made, nullptr);
  // A new object is hung on the last one. If the deletion had left LastObject or the neighbour's
  // link stale, the new object would be attached to the deleted tail.
  EXPECT_EQ(made->PreviousObject, before);
  EXPECT_EQ(eng::LastObject, made);
  ExpectRegistryConsistent();
}

TEST_F(ObjectEditorTest, ReorderingMovesTheObjectAndTheSaveWritesTheNewOrder) {
  LoadSample();
  const std::vector<eng::BasicObject*> all = Registry();
  TEditorForm* e = Editor(OT::Variable);
  const std::vector<std::string> before = TopNames(*e);
  ASSERT_GE(before.size(), 3u);
  // Drag the last variable onto the first.
  QTreeWidgetItem* last = e->TreeView1->topLevelItem(e->TreeView1->topLevelItemCount() - 1);
  QTreeWidgetItem* first = e->TreeView1->topLevelItem(0);
  // The first argument is the dragged node, the second the one it is dropped on; the dragged
  // object takes the place in front of the target.
  e->DropOnNode(last, first);
  std::vector<std::string> expected = before;
  // The expected order is built by copying the last name to the front and then dropping the old
  // one: A, B, C becomes C, A, B, C and then C, A, B.
  expected.insert(expected.begin(), expected.back());
  expected.pop_back();
  EXPECT_EQ(TopNames(*e), expected);
  EXPECT_EQ(NamesOf(OT::Variable), expected);
  EXPECT_EQ(Registry().size(), all.size());
  ExpectRegistryConsistent();

  // A drop on itself or on no node changes nothing.
  e->DropOnNode(e->TreeView1->topLevelItem(1), e->TreeView1->topLevelItem(1));
  e->DropOnNode(e->TreeView1->topLevelItem(1), nullptr);
  EXPECT_EQ(NamesOf(OT::Variable), expected);

  // Saved and read back in the new order.
  LoadBytes(eng::ModelFileBytes());
  EXPECT_EQ(NamesOf(OT::Variable), expected);
}

// A node dragged with the mouse onto another stays the selected one: "Del"
// pressed next deletes the dragged object, and every other object stays.
TEST_F(ObjectEditorTest, AfterADragDelActsOnTheDraggedObject) {
  LoadSample();
  TEditorForm* e = Editor(OT::Equation);
  e->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
  qx::TTreeView* tree = e->TreeView1;
  // With three nodes the last is at index 2 and the target at index 1. With two they would be the
  // same node, and nothing would move.
  ASSERT_GE(tree->topLevelItemCount(), 3);
  QTreeWidgetItem* dragged = tree->topLevelItem(tree->topLevelItemCount() - 1);
  QTreeWidgetItem* target = tree->topLevelItem(1);
  auto* draggedObj = static_cast<eng::BasicObject*>(qx::TTreeView::Data(dragged));
  // The other objects are noted before the drag, so the end of the test can tell that exactly the
  // dragged one has gone.
  std::vector<eng::BasicObject*> others;
  for (eng::BasicObject* o : e->TopObjects())
    if (o != draggedObj) others.push_back(o);
  const QPoint from = tree->visualItemRect(dragged).center();
  const QPoint to = tree->visualItemRect(target).center();
  // The drop lands where the pointer is let go.
  int drags = 0;
  // The runner stands in for the loop in which QDrag would wait for a real pointer. It sends the
  // enter, move and drop events itself and returns the resulting action as that loop would. The
  // earlier runner is kept so that it can be put back.
  const qx::TDragRunner old = qx::SetDragRunner([&](QDrag& drag, Qt::DropActions allowed) {
    ++drags;
    QWidget* vp = tree->viewport();
    QDragEnterEvent enter(to, allowed, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(to, allowed, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    // As in a real drag, a move that is not accepted means that no drop follows, and the drag ends
    // without an action.
    if (!move.isAccepted()) return Qt::IgnoreAction;
    // The drop carries no pressed button, because letting the button go is what causes it.
    QDropEvent drop(QPointF(to), allowed, drag.mimeData(), Qt::NoButton, {});
    QApplication::sendEvent(vp, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  });
  QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
  QPoint at = from;
  // Moves until the drag starts: the drag's own loop takes the rest.
  for (int step = 0; step < 3 && drags == 0; ++step) {
    // Each step goes further than the distance at which Qt starts a drag: with a distance of 10 it
    // is 12 pixels upward. The loop ends as soon as the runner has been called.
    at += QPoint(0, -(QApplication::startDragDistance() + 2));
    // For a move, the button that caused the event is none, while the held buttons must include
    // the left one; without it the tree would see plain hovering and no drag.
    QMouseEvent moved(QEvent::MouseMove, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &moved);
  }
  // (The release ends the drag inside the drag's own loop: the tree never
  // sees it.)
  qx::SetDragRunner(old);
  ASSERT_EQ(drags, 1);
  // Index 1 is where the target stood, so the dragged object must now be found there.
  ASSERT_EQ(e->TopObjects()[1], draggedObj) << "the drag did not reorder the tree";
  EXPECT_EQ(e->SelectedObject(), draggedObj) << "the selection left the dragged object";
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_TRUE(tree->currentItem()->isSelected());
  // A single selected item rules out that the target stayed selected beside the dragged node.
  EXPECT_EQ(tree->selectedItems().size(), 1);
  // "Del" with the tree focused.
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Delete);
  const std::vector<eng::BasicObject*> left = Registry();
  // The deleted object is searched for by address only, while each of the others must still occur
  // exactly once.
  EXPECT_EQ(std::count(left.begin(), left.end(), draggedObj), 0) << "the dragged object was not deleted";
  for (eng::BasicObject* o : others) EXPECT_EQ(std::count(left.begin(), left.end(), o), 1) << o->ShortName;
  e->Hide();
}

TEST_F(ObjectEditorTest, MovingTheTailThenCreatingLosesNothing) {
  LoadSample();
  eng::BasicObject* tail = eng::LastObject;
  // The third object is the target, so the move does not touch the head, which has its own rule
  // below.
  eng::BasicObject* target = eng::FirstObject->NextObject->NextObject;
  const size_t count = Registry().size();
  ASSERT_TRUE(MoveObjectBefore(tail, target));
  EXPECT_EQ(tail->NextObject, target);
  eng::BasicObject* made = eng::NewObject(OT::TimeView);
  ASSERT_NE(made, nullptr);
  // The move takes the tail away from the end, so LastObject has to step back to its former
  // neighbour before a new object can be linked behind it. A stale LastObject would cut off or
  // lose objects, which the count would show.
  EXPECT_EQ(eng::LastObject, made);
  EXPECT_EQ(Registry().size(), count + 1);
  ExpectRegistryConsistent();
  // The head stays first.
  EXPECT_FALSE(MoveObjectBefore(made, eng::FirstObject));
  EXPECT_FALSE(MoveObjectBefore(eng::FirstObject, made));
  EXPECT_EQ(eng::FirstObject->ShortName, "Begin");
}

TEST_F(ObjectEditorTest, CreateNewObjectChecksVariableNamesAndFillsTheFields) {
  LoadSample();
  const int variables = eng::VariableCount;
  TEditor4Form dialog(OT::Variable);
  EXPECT_FALSE(dialog.RadioGroup1->isVisibleTo(&dialog));
  dialog.Edit1->SetText("Sav/ng");
  EXPECT_EQ(dialog.Edit2->Text(), "Sav/ng");  // the short name is copied as typed
  // Both buttons must refuse the slash in the name and create nothing, which is why the same
  // message is expected twice.
  for (TBvButton* b : {dialog.CreateExitButton, dialog.CreateMoreButton}) {
    b->Click();
    EXPECT_EQ(eng::VariableCount, variables);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>(2, kBadVariableNameMessage));

  dialog.Edit1->SetText("Saving");
  dialog.Edit2->SetText("Household saving");
  dialog.Edit3->SetText("saving.htm");
  dialog.Memo1->SetText("What is left of income");
  dialog.CreateMoreButton->Click();
  ASSERT_EQ(eng::VariableCount, variables + 1);
  eng::BasicObject* v = Find("Household saving", OT::Variable);
  ASSERT_NE(v, nullptr);
  // The fields cross over: the text of Edit1 becomes Description, while that of Edit2 becomes
  // ShortName, the name the object is found by. The memo goes to HelpTopic2.
  EXPECT_EQ(v->Description, "Saving");
  EXPECT_EQ(v->HelpTopic, "saving.htm");
  EXPECT_EQ(v->HelpTopic2, "What is left of income");
  EXPECT_EQ(eng::LastObject, v);

  // Documents take their mode from the radio group.
  TEditor4Form docs(OT::Document);
  EXPECT_TRUE(docs.RadioGroup1->isVisibleTo(&docs));
  // The pairs hold the radio index and the Subtype it must produce. The two do not run in step:
  // indexes 0, 1 and 2 give 1, 4 and 5.
  const std::pair<int, std::int32_t> modes[] = {{0, 1}, {1, 4}, {2, 5}};
  for (const auto& [index, mode] : modes) {
    docs.Edit1->SetText("Doc" + std::to_string(index));
    docs.RadioGroup1->SetItemIndex(index);
    eng::BasicObject* d = docs.CreateObject();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Subtype, mode);
    // Only Edit1 was filled here. The short name still matches, because the text typed there is
    // copied to Edit2.
    EXPECT_EQ(d->ShortName, "Doc" + std::to_string(index));
  }
}

// A left-button click in the middle of a widget, as the window system sends it.
void MouseClick(QWidget* w) {
  const QPointF p(w->width() / 2.0, w->height() / 2.0);
  const QPointF g(w->mapToGlobal(p));
  QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // The held buttons describe the state after the event, so the release reports none while the
  // press reports the left one.
  QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST_F(ObjectEditorTest, CreateNewObjectButtonsWorkUnderTheMouse) {
  LoadSample();
  TEditor4Form dialog(OT::Equation);
  dialog.Show();
  dialog.Edit1->SetText("Sav");
  dialog.Edit2->SetText("Saving rule");
  QApplication::processEvents();
  // The picture of the dialog for the documentation.
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(dialog.grab().save(QX_BINARY_DIR "/screenshots/create_new_object.png"));
  // The 3-D frame: highlight up-left, dark shadow down-right.
  const QImage button = dialog.CancelButton->grab().toImage();
  EXPECT_EQ(FromQColor(button.pixelColor(0, 0)), ColorToRGB(clBtnHighlight));
  // Pixel (74, 24) is the bottom right corner of a button 75 wide and 25 high, so a change of that
  // size needs another pixel here.
  EXPECT_EQ(FromQColor(button.pixelColor(74, 24)), ColorToRGB(cl3DDkShadow));

  MouseClick(dialog.CreateMoreButton);
  EXPECT_NE(Find("Saving rule", OT::Equation), nullptr);
  // The result stays at none after this button, so the dialog would remain open for the next
  // object; Cancel is what ends it.
  EXPECT_EQ(dialog.ModalResult(), mrNone);
  MouseClick(dialog.CancelButton);
  EXPECT_EQ(dialog.ModalResult(), mrCancel);
}

TEST_F(ObjectEditorTest, NewFromTheEditorAddsToThePage) {
  LoadSample();
  TEditorForm* e = Editor(OT::Equation);
  const size_t before = e->TopObjects().size();
  // The callback runs on the dialog while the click on NewButton is still being handled, so it has
  // to be queued first. The cast in it holds only if the next modal form is the create dialog.
  ui.AnswerModal(mrOk, [](TForm& f) {
    auto& d = static_cast<TEditor4Form&>(f);
    d.Edit1->SetText("Sav");
    // Edit2 is filled after Edit1 because typing in Edit1 copies its text here; the page then
    // lists the object as "Saving".
    d.Edit2->SetText("Saving");
    d.CreateExitButton->Click();
  });
  e->NewButton->Click();
  EXPECT_EQ(e->TopObjects().size(), before + 1);
  EXPECT_EQ(TopNames(*e).back(), "Saving");
}

TEST_F(ObjectEditorTest, PointingShowsCommentAndCrossReferences) {
  LoadSample();
  TEditorForm* e = Editor(OT::Variable);
  eng::VariableObjectX* y = Var("Y");
  e->PointAt(y);
  EXPECT_EQ(e->Label3->Caption(), "Xref for Y");
  // The comment shown in the memo is the object's HelpTopic2, and its first line is compared with
  // the whole text, so the sample's comment must be a single line.
  EXPECT_EQ(e->Memo1->Lines().front(), y->HelpTopic2);
  EXPECT_GT(e->ListView1->Count(), 0);
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

TEST_F(ObjectEditorTest, NamesAndParametersDialogsThenTheSaveButton) {
  LoadSample();
  TEditorForm* e = Editor(OT::Variable);
  struct SavedFlag : TObjectEditorHost {
    bool saved = false;
    void SaveModel() override { saved = true; }
  };
  // The host is static so that it outlives the test body: a failing ASSERT returns early, before
  // the pointer to it is cleared. A static keeps its value, so the flag is reset by hand on the
  // next line.
  static SavedFlag host;
  host.saved = false;
  SetObjectEditorHost(&host);
  // An empty callback leaves the dialog untouched and just closes it with OK.
  ui.AnswerModal(mrOk, {});
  e->NamesButton->Click();
  ui.AnswerModal(mrOk, {});
  e->EditParametersButton->Click();
  // The captions prove which dialogs opened and in what order, first the names and then the
  // variables.
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kModal),
            (std::vector<std::string>{eng::NamesForm()->Caption(), eng::VarsForm()->Caption()}));
  EXPECT_EQ(eng::EditorObjectType, OT::Variable);
  // The caption's "S", clicked with the mouse.
  e->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
  const skin::TNCButton* save = e->oxForm1->CustomButton(0);
  EXPECT_EQ(save->Caption, "S");
  EXPECT_EQ(save->Hint, "Save Model");
  // The caption button is described by a rectangle within the form, not by a widget of its own, so
  // the click goes to the form at the middle of that rectangle.
  qx::testing::ClickAt(e, QPoint(save->Left + save->Width / 2, save->Top + save->Height / 2));
  EXPECT_TRUE(host.saved);
  SetObjectEditorHost(nullptr);
}

TEST_F(ObjectEditorTest, ChoicesModeDropsAChoiceUnderTheSelectedNodeForDisplayOnly) {
  LoadSample();
  TEditorForm* e = Editor(OT::Model);
  // The registry is noted before the drop, so that the comparison below shows the new child
  // belongs to the tree only.
  const std::vector<eng::BasicObject*> registry = Registry();
  e->ShowChoices();
  ASSERT_TRUE(e->ChoicesMode);
  ASSERT_GT(e->ListView1->Count(), 0);
  QTreeWidgetItem* top = e->TreeView1->topLevelItem(0);
  const int children = top->childCount();
  e->TreeView1->Select(top);
  e->ListView1->SetSelected(0, true);
  // The node passed as dragged is not what gets added: in this mode the selected row of the list
  // is put under the node, so the child count grows by one.
  e->DropOnNode(top->child(0), top);
  EXPECT_EQ(top->childCount(), children + 1);
  EXPECT_EQ(Registry(), registry);
  e->ShowXref();
  EXPECT_FALSE(e->ChoicesMode);
  EXPECT_EQ(e->ListView1->Count(), 0);
}

}  // namespace
}  // namespace qx::shell::testing

// The object editor as a user meets it: what it shows under the pointer and
// beside each object, and the tool box it puts away.
namespace qx::shell::testing {
namespace {

TEST_F(ObjectEditorTest, PointingAtAnEquationDrawsItsListingInThePane) {
  LoadSample();
  TEditorForm* e = Editor(OT::Equation);
  e->Show();
  qx::ProcessMessagesNow();
  QTreeWidgetItem* first = e->TreeView1->topLevelItem(0);
  ASSERT_NE(first, nullptr);
  const QPoint at = e->TreeView1->visualItemRect(first).center();
  QWidget* top = e->TreeView1->window();
  // The point is in viewport coordinates, while the event goes to the top window, so it is mapped
  // there first. The move then reaches the tree through the window, as a user's pointer would.
  QTest::mouseMove(top->windowHandle(), e->TreeView1->viewport()->mapTo(top, at));
  qx::ProcessMessagesNow();
  EXPECT_TRUE(e->ScrollBox1->isVisible());
  EXPECT_FALSE(e->Memo1->isVisible());
  // The listing's text shows dark on the pane's white.
  const QImage pane = e->ScrollBox1->viewport()->grab().toImage();
  // The limit of 50 dark pixels tells a drawn listing from an empty white pane without depending
  // on the font.
  int dark = 0;
  for (int yy = 0; yy < pane.height(); ++yy)
    for (int xx = 0; xx < pane.width(); ++xx)
      if (qGray(pane.pixel(xx, yy)) < 100) ++dark;
  EXPECT_GT(dark, 50);
  e->Hide();
}

TEST_F(ObjectEditorTest, ObjectsOutsideTheSelectionShowTheirFadedPicture) {
  LoadSample();
  // Both marks are set before the page is opened, so the pictures of its nodes already reflect
  // them.
  Var("Y")->Marked = 1;
  Var("C")->Marked = 0;
  TEditorForm* e = Editor(OT::Variable);
  e->Show();
  qx::ProcessMessagesNow();
  QIcon included, excluded;
  for (int i = 0; i < e->TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = e->TreeView1->topLevelItem(i);
    EXPECT_FALSE(node->icon(0).isNull()) << qx::TTreeView::Text(node);
    if (qx::TTreeView::Data(node) == Var("Y")) included = node->icon(0);
    if (qx::TTreeView::Data(node) == Var("C")) excluded = node->icon(0);
  }
  ASSERT_FALSE(included.isNull());
  ASSERT_FALSE(excluded.isNull());
  // QIcon has no comparison of its own, so both are rendered at 16 by 16 and their pixels
  // compared.
  EXPECT_NE(included.pixmap(16, 16).toImage(), excluded.pixmap(16, 16).toImage());
  e->Hide();
}

}  // namespace
}  // namespace qx::shell::testing

namespace qx::shell::testing {
namespace {

class ObjectEditorInTheProgram : public ProgramFolderTest {
 protected:
  // The prefix begins the name of the temporary folder; the base class adds the process id and the
  // test's name, which keeps runs apart.
  ObjectEditorInTheProgram() : ProgramFolderTest("qx_oe_") {}
};

// Opened from the view bar, the editor puts the tool box away while it
// shows; the tool box comes back when it closes.
TEST_F(ObjectEditorInTheProgram, TheEditorHidesTheToolBoxWhileItShows) {
  ASSERT_TRUE(StartProgram(ProgramPath(), SampleWords()));
  RtgForm()->Show();
  // Timers tick only by hand in this fixture, so start-up work waiting on one does not run until
  // the time is moved on here.
  qx::TTimer::AdvanceTimers(1000);
  ASSERT_TRUE(ToolBoxFormExists());
  ToolBoxForm()->Show();
  ASSERT_TRUE(eng::IconsFormExists());
  eng::IconsForm()->Show();
  qx::ProcessMessagesNow();
  bool hiddenWhileShown = false;
  // The scripted answer replaces the modal loop, so the callback itself shows and activates the
  // editor to bring the tool box to react.
  ui_.AnswerModal(mrOk, [&](TForm& editor) {
    editor.Show();
    editor.activateWindow();
    qx::ProcessMessagesNow();
    // The state is stored while the editor is still up, because the Hide that follows is what
    // brings the tool box back.
    hiddenWhileShown = !ToolBoxForm()->Visible();
    editor.Hide();
  });
  qx::testing::ClickOn(eng::IconsForm()->EditButton);
  EXPECT_TRUE(hiddenWhileShown);
  EXPECT_TRUE(ToolBoxForm()->Visible());
}

// A click on a row of a list, with the keys held.
void ClickListRow(qx::TListView* list, int row, Qt::KeyboardModifiers keys = {}) {
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
  // around it.
  qx::testing::ClickAt(list->viewport(), list->visualRect(list->model()->index(row, 0)).center(), Qt::LeftButton,
                       keys);
}

// "Names" and "Edit Parameters" open filled, each time, from the editor's
// buttons: the names of the page's type with their column commands and
// "Edit Row"; every variable on the whole screen, whose headings set a
// figure for the selected rows, and "Clone".
TEST_F(ObjectEditorInTheProgram, NamesAndEditParametersOpenFilledFromTheirButtons) {
  ASSERT_TRUE(StartProgram(ProgramPath(), SampleWords()));
  RtgForm()->Show();
  qx::TTimer::AdvanceTimers(1000);
  ASSERT_TRUE(eng::IconsFormExists());
  eng::IconsForm()->Show();
  qx::ProcessMessagesNow();
  const std::vector<eng::BasicObject*> variables = eng::ObjectsOfType(OT::Variable);
  ASSERT_GE(variables.size(), 3u);
  const int count = static_cast<int>(variables.size());
  // An ASSERT inside a callback leaves only that callback, and a callback that is not called
  // reports nothing. These flags, checked at the end, show that each form was really reached.
  bool editorShown = false, namesShown = false, rowShown = false, varsShown = false;
  ui_.AnswerModal(mrOk, [&](TForm& f) {
    auto& editor = static_cast<TEditorForm&>(f);
    editorShown = true;
    size_t page = 0;
    while (page < TEditorForm::Pages().size() && TEditorForm::Pages()[page].second != OT::Variable) ++page;
    ASSERT_LT(page, editor.PageButtons.size());
    qx::testing::ClickOn(editor.PageButtons[page]);
    ASSERT_TRUE(editor.EditParametersButton->isVisible());

    // This answer is queued while the editor is already open, so it serves the next modal form,
    // the one NamesButton opens.
    ui_.AnswerModal(mrOk, [&](TForm& n) {
      auto& names = static_cast<eng::TNamesForm&>(n);
      namesShown = true;
      ASSERT_EQ(names.List->Count(), count);
      for (int i = 0; i < count; ++i) {
        // The first column shows Description and the second ShortName. Row i must belong to
        // variables[i], which the checks on single rows below rely on.
        EXPECT_EQ(names.List->Caption(i), variables[static_cast<size_t>(i)]->Description);
        EXPECT_EQ(names.List->Cell(i, 1), variables[static_cast<size_t>(i)]->ShortName);
      }
      // A heading sets its column for the selected rows.
      ClickListRow(names.List, 0);
      // Control adds row 2 to the selection and leaves row 1 out, so the figure set next goes to
      // variables 0 and 2.
      ClickListRow(names.List, 2, Qt::ControlModifier);
      ui_.AnswerInput(true, "a national figure");
      qx::testing::ClickColumnHeader(names.List, 3);  // "Comment"
      EXPECT_EQ(variables[0]->HelpTopic2, "a national figure");
      EXPECT_EQ(variables[2]->HelpTopic2, "a national figure");
      EXPECT_EQ(names.List->Cell(2, 3), "a national figure");
      // "Edit Row": the row's names in the row dialog, and back.
      ClickListRow(names.List, 1);
      ui_.AnswerModal(mrOk, [&](TForm& d) {
        auto& row = static_cast<eng::TName2Form&>(d);
        rowShown = true;
        // The row dialog crosses the names in the same way: ShortEdit holds Description and
        // LongEdit holds ShortName.
        EXPECT_EQ(row.ShortEdit->Text(), variables[1]->Description);
        EXPECT_EQ(row.LongEdit->Text(), variables[1]->ShortName);
        row.CommentMemo->SetText("spent by households");
        qx::testing::ClickOn(row.OkButton);
      });
      qx::testing::ClickOn(names.EditRowButton);
      EXPECT_EQ(variables[1]->HelpTopic2, "spent by households");
      EXPECT_EQ(names.List->Cell(1, 3), "spent by households");
      qx::testing::ClickOn(names.ExitButton);
    });
    qx::testing::ClickOn(editor.NamesButton);

    ui_.AnswerModal(mrOk, [&](TForm& v) {
      auto& vars = static_cast<eng::TVarsForm&>(v);
      varsShown = true;
      EXPECT_EQ(vars.Caption(), "VarsForm");
      EXPECT_EQ(vars.Left(), 0);
      EXPECT_EQ(vars.Top(), 0);
      EXPECT_EQ(vars.Width(), eng::ScreenW());
      EXPECT_EQ(vars.Height(), eng::ScreenH());
      ASSERT_EQ(vars.List->Count(), count);
      EXPECT_EQ(vars.List->Caption(1), variables[1]->ShortName);
      ClickListRow(vars.List, 0);
      ClickListRow(vars.List, 1, Qt::ControlModifier);
      ui_.AnswerInput(true, "9");
      qx::testing::ClickColumnHeader(vars.List, 1);  // "Width"
      // The typed text "9" has to arrive as a number in both selected variables, and the list must
      // show it as well.
      EXPECT_EQ(static_cast<eng::VariableObjectX*>(variables[0])->Width, 9);
      EXPECT_EQ(static_cast<eng::VariableObjectX*>(variables[1])->Width, 9);
      EXPECT_EQ(vars.List->Cell(1, 1), "9");
      // A plain click replaces the earlier selection, so only row 2 is cloned.
      ClickListRow(vars.List, 2);
      ui_.AnswerInput(true, "Copy");
      qx::testing::ClickOn(vars.CloneButton);
      ASSERT_EQ(vars.List->Count(), count + 1);
      // Rows count from 0, so index count is the row added at the end, behind the former last one
      // at count - 1.
      EXPECT_EQ(vars.List->Caption(count), "Copy");
    });
    qx::testing::ClickOn(editor.EditParametersButton);
  });
  qx::testing::ClickOn(eng::IconsForm()->EditButton);
  EXPECT_TRUE(editorShown);
  EXPECT_TRUE(namesShown);
  EXPECT_TRUE(rowShown);
  EXPECT_TRUE(varsShown);
  EXPECT_NE(eng::FindObject("Copy", OT::Variable), nullptr);
  // Every queued answer must have been used; one left over would mean that an expected dialog or
  // input did not open.
  EXPECT_EQ(ui_.Unanswered(), 0);
}

}  // namespace
}  // namespace qx::shell::testing
