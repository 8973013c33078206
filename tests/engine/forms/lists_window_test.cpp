#include "engine/forms/lists_window.h"

#include <QCoreApplication>

#include "forms_fixture.h"

namespace qx::engine::testing {
namespace {

class ListsWindowTest : public FormsTest {
 protected:
  TList1Form* Window() { return List1Form(); }
  // The sample with the default lists (its models' lists are there before them).
  void LoadWithLists() {
    LoadSample();
    if (Lists().FindRoot(kAllVariables) == nullptr) BuildDefaultLists();
  }
  // Texts of a node's children as the window shows them.
  std::vector<std::string> Shown(const ListNode* node) {
    std::vector<std::string> out;
    QTreeWidgetItem* item = Window()->ItemOf(node);
    if (item == nullptr) return out;
    for (int i = 0; i < item->childCount(); ++i) out.push_back(TTreeView::Text(item->child(i)));
    return out;
  }
  std::vector<std::string> ShownRoots() {
    std::vector<std::string> out;
    for (int i = 0; i < Window()->Tree->topLevelItemCount(); ++i)
      out.push_back(TTreeView::Text(Window()->Tree->topLevelItem(i)));
    return out;
  }
};

TEST_F(ListsWindowTest, TheWindowShowsTheWholeTreeAndFollowsAReload) {
  LoadWithLists();
  TList1Form* w = Window();
  w->Rebuild();
  EXPECT_EQ(w->Caption(), "Lists");
  EXPECT_EQ(w->FormStyle(), fsStayOnTop);
  EXPECT_EQ(w->Tree->NodeCount(), Lists().NodeCount());
  ListNode* all = Lists().FindRoot(kAllVariables);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(Shown(all), (std::vector<std::string>{"Y", "C", "I", "G", "T", "YD", "TaxRate"}));
  SaveAndReload();
  // A load's many changes are shown together once the program is idle.
  EXPECT_TRUE(w->RebuildPending());
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->RebuildPending());
  EXPECT_EQ(w->Tree->NodeCount(), Lists().NodeCount());
  EXPECT_EQ(Shown(Model("Macro")->EquationsNode).size(), 5u);
}

TEST_F(ListsWindowTest, DragAndDropRearrangesTheLists) {
  LoadWithLists();
  TList1Form* w = Window();
  ListNode* mine = Lists().AddRoot("Mine", 13);
  w->Rebuild();
  ListNode* all = Lists().FindRoot(kAllVariables);
  ListNode* g = all->Child(3);
  ASSERT_EQ(g->Text, "G");
  // A variable dragged onto another list moves there.
  w->DropNode(g, true, mine);
  EXPECT_EQ(Shown(mine), (std::vector<std::string>{"G"}));
  EXPECT_EQ(Shown(all).size(), 6u);
  // That list dragged onto "All Variables" goes in front of it.
  w->DropNode(mine, true, all);
  const auto roots = ShownRoots();
  const auto pos = std::find(roots.begin(), roots.end(), "Mine") - roots.begin();
  ASSERT_LT(pos + 1, static_cast<long>(roots.size()));
  EXPECT_EQ(roots[static_cast<size_t>(pos + 1)], kAllVariables);
  // A member dragged onto a member goes in front of it.
  ListNode* y = all->Child(0);
  ListNode* t = all->Child(3);
  w->DropNode(t, true, y);
  EXPECT_EQ(Shown(all).front(), "T");
  // An object dragged from the object editor gets a node of its own.
  w->DropNode(Var("C"), false, mine);
  EXPECT_EQ(Shown(mine), (std::vector<std::string>{"G", "C"}));
  EXPECT_EQ(mine->Child(1)->Entry()->Item, Var("C"));
  // Onto a member: at the end of that member's level.
  w->DropNode(Var("I"), false, mine->Child(0));
  EXPECT_EQ(Shown(mine), (std::vector<std::string>{"G", "C", "I"}));
  // A member list's node dragged from another window is copied with its entry.
  ListNode* consumption = Model("Macro")->EquationsNode->Child(0);
  w->DropNode(consumption, false, mine);
  EXPECT_EQ(Shown(mine).back(), "Consumption");
  EXPECT_EQ(mine->Child(3)->Entry()->Item, FindObject("Consumption", ObjectType::Equation));
  EXPECT_EQ(Model("Macro")->MemberCount(), 5);
  // Anything else is left alone.
  int notAnObject = 0;
  w->DropNode(&notAnObject, false, mine);
  EXPECT_EQ(mine->Count(), 4);
}

TEST_F(ListsWindowTest, MenuCommandsAddAndDeleteLists) {
  LoadWithLists();
  TList1Form* w = Window();
  ui.AnswerInput(true, "Favourites");
  w->Menu->Items()->Find("Lists")->Find("New List")->Click();
  ASSERT_NE(Lists().FindRoot("Favourites"), nullptr);
  EXPECT_EQ(ShownRoots().back(), "Favourites");
  EXPECT_EQ(ui.asked().back().caption, "New List");
  EXPECT_EQ(ui.asked().back().text, "Name:");
  ui.AnswerInput(false);
  w->NewList();
  EXPECT_EQ(Lists().RootCount(), static_cast<int>(ShownRoots().size()));

  w->SelectNode(Lists().FindRoot("Favourites"));
  w->Menu->Items()->Find("Items")->Find("Delete Item")->Click();
  EXPECT_EQ(Lists().FindRoot("Favourites"), nullptr);
  EXPECT_EQ(w->Tree->NodeCount(), Lists().NodeCount());

  // A member of a model's list can go; the model's own list stays.
  ModelObjectX* macro = Model("Macro");
  w->SelectNode(macro->EquationsNode->Child(0));
  w->DeleteItem();
  EXPECT_EQ(macro->MemberCount(), 4);
  w->SelectNode(macro->EquationsNode);
  w->DeleteItem();
  EXPECT_TRUE(Lists().Contains(macro->EquationsNode));
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage).back(), "This list belongs to Macro and cannot be deleted.");
  EXPECT_EQ(MemberNames(*macro).size(), 4u);
}

TEST_F(ListsWindowTest, ScreenLocationGoesToTheSelectedEntry) {
  LoadWithLists();
  TList1Form* w = Window();
  ListNode* y = Lists().FindRoot(kAllVariables)->Child(0);
  w->SelectNode(y);
  w->SetScreenLocation();  // no placement dialog yet: nothing happens
  EXPECT_EQ(y->Entry()->Right, 1.0);
  forms.Placement = [](double& l, double& r, double& t, double& b, std::uint8_t&) {
    l = 0.1;
    r = 0.6;
    t = 0.2;
    b = 0.9;
    return true;
  };
  w->SetScreenLocation();
  EXPECT_EQ(y->Entry()->Left, 0.1);
  EXPECT_EQ(y->Entry()->Right, 0.6);
  EXPECT_EQ(y->Entry()->Top, 0.2);
  EXPECT_EQ(y->Entry()->Bottom, 0.9);
}

}  // namespace
}  // namespace qx::engine::testing
