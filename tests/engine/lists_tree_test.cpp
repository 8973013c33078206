// The Lists tree: default lists, the LISTS section, drag and drop, and what a
// reload leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "engine/object_registry.h"

namespace qx::engine::testing {
namespace {

// Null stands for the root level, so a null node passed by mistake yields the root texts and not
// an empty list.
std::vector<std::string> Texts(const ListNode* parent) {
  std::vector<std::string> out;
  if (parent == nullptr) {
    for (int i = 0; i < Lists().RootCount(); ++i) out.push_back(Lists().Root(i)->Text);
  } else {
    for (int i = 0; i < parent->Count(); ++i) out.push_back(parent->Child(i)->Text);
  }
  return out;
}

using Strings = std::vector<std::string>;

class ListsTest : public EngineTest {
 protected:
  // Binds the text as the model input for this call only and lets ReadLists take its section from
  // it. The next line is then stored in rest, which shows where the reader stopped; at the end of
  // the text rest is empty.
  void ReadSection(const std::string& text) {
    MemoryTextIn in(text);
    ScopedModelInput bind(in);
    ReadLists();
    rest = in.Eof() ? "" : in.ReadLine();
  }
  std::string rest;
};

TEST_F(ListsTest, DefaultListsGatherExperimentsVariablesAndModes) {
  new TestObject(ObjectType::Screen, "screen");
  AddVariable("x");
  new TestObject(ObjectType::Experiment, "run");
  new TestObject(ObjectType::Document, "doc");
  new TestObject(ObjectType::Equation, "eq");
  new TestObject(ObjectType::Spreadsheet, "sheet");
  AddVariable("y");
  BuildDefaultLists();
  // The equation goes into none of the three lists. Within a list the objects keep the order in
  // which they were created.
  ASSERT_EQ(Texts(nullptr), (Strings{"Modes of Operation", "All Experiments", "All Variables"}));
  ListNode* modes = Lists().Root(0);
  EXPECT_EQ(Texts(modes), (Strings{"screen", "doc", "sheet"}));
  EXPECT_EQ(Texts(Lists().Root(1)), (Strings{"run"}));
  EXPECT_EQ(Texts(Lists().Root(2)), (Strings{"x", "y"}));
  // The image follows the kind of node: 13 for a list of modes, 1 for experiments and 4 for
  // variables, while the members of the modes list have an image for each object type.
  EXPECT_EQ(modes->ImageIndex, 13);
  EXPECT_EQ(Lists().Root(1)->ImageIndex, 1);
  EXPECT_EQ(Lists().Root(2)->ImageIndex, 4);
  EXPECT_EQ(modes->Child(0)->ImageIndex, 9);
  EXPECT_EQ(modes->Child(1)->ImageIndex, 11);
  EXPECT_EQ(modes->Child(2)->ImageIndex, 10);
  EXPECT_EQ(Lists().Root(2)->Child(1)->Entry()->Item, FindObject("y", ObjectType::Variable));
}

TEST_F(ListsTest, ReadsTheListsSection) {
  VariableObjectX* gdp = AddVariable("GDP");
  auto* gdpEq = new TestObject(ObjectType::Equation, "GDP");
  auto* cons = new TestObject(ObjectType::Equation, "Consumption");
  ReadSection(
      "\tGDP\r\n"               // a member before any list: a root node per object
      "Main list   \r\n"        // trailing blanks go
      "\tConsumption\r\n"
      "\tGDP  \r\n"             // two objects of this name: two children
      "\tNo such object\r\n"
      "   \r\n"                 // blanks only: skipped
      "Second\r\n"
      "\r\n"
      "AFTER\r\n");
  // The empty line that ends the section is consumed with it, so the next line read is "AFTER".
  // The line of blanks further up did not end the section.
  EXPECT_EQ(rest, "AFTER");
  // BuildDefaultLists is not called here, so the three default lists in front come from ReadLists.
  // "GDP" appears twice as a root because a variable and an equation share the name.
  ASSERT_EQ(Texts(nullptr), (Strings{"Modes of Operation", "All Experiments", "All Variables", "GDP", "GDP",
                                     "Main list", "Second"}));
  ListNode* main = Lists().FindRoot("Main list");
  EXPECT_EQ(main->ImageIndex, 13);
  ASSERT_EQ(Texts(main), (Strings{"Consumption", "GDP", "GDP"}));
  EXPECT_EQ(main->Child(0)->Entry()->Item, cons);
  // The variable, created first, comes before the equation. Only the entry and the image tell the
  // two children apart, since their texts are equal.
  EXPECT_EQ(main->Child(1)->Entry()->Item, gdp);
  EXPECT_EQ(main->Child(1)->ImageIndex, 4);
  EXPECT_EQ(main->Child(2)->Entry()->Item, gdpEq);
  EXPECT_EQ(main->Child(2)->ImageIndex, 3);
  // A list without members is still created.
  EXPECT_EQ(Lists().FindRoot("Second")->Count(), 0);
}

TEST_F(ListsTest, TheSectionMayEndWithTheText) {
  AddVariable("v");
  // No line end follows the last member and no empty line closes the section; the end of the text
  // does both.
  ReadSection("L\r\n\tv");
  EXPECT_EQ(Texts(Lists().FindRoot("L")), (Strings{"v"}));
}

TEST_F(ListsTest, DragAndDropRules) {
  VariableObjectX* a = AddVariable("a");
  AddVariable("b");
  BuildDefaultLists();
  ListTree& tree = Lists();
  ListNode* all = tree.FindRoot("All Variables");
  ListNode* mine = tree.AddRoot("Mine", 13);
  ListNode* nodeA = all->Child(0);
  ListNode* nodeB = all->Child(1);

  tree.DropNode(nodeA, mine);  // a member onto a list: its last child
  EXPECT_EQ(Texts(all), (Strings{"b"}));
  EXPECT_EQ(Texts(mine), (Strings{"a"}));
  // A move relinks the node itself, so nodeA and nodeB remain usable through the moves below.
  EXPECT_EQ(nodeA->Parent(), mine);

  tree.DropNode(nodeB, nodeA);  // a member onto a member: in front of it
  EXPECT_EQ(Texts(mine), (Strings{"b", "a"}));

  tree.DropNode(mine, all);  // a list onto a list: in front of it
  EXPECT_EQ(Texts(nullptr), (Strings{"Modes of Operation", "All Experiments", "Mine", "All Variables"}));

  tree.DropNode(all, nodeA);  // a list onto a member: stays
  EXPECT_EQ(Texts(nullptr), (Strings{"Modes of Operation", "All Experiments", "Mine", "All Variables"}));
  EXPECT_EQ(Texts(mine), (Strings{"b", "a"}));

  // Copies dropped from another tree keep text and entry.
  ListTree other;
  // The entry in the other tree refers to the same variable, and its lag is changed to see whether
  // the copy takes it over.
  ListNode* src = other.AddObject(other.AddRoot("src", 0), a);
  src->Entry()->Lag = -1;
  ListNode* copy = tree.DropCopy(*src, nodeB);
  EXPECT_EQ(copy->Parent(), mine);
  // "b" is still first, so a copy dropped on a member does not go in front of it as a moved node
  // does.
  EXPECT_EQ(Texts(mine), (Strings{"b", "a", "a"}));
  EXPECT_EQ(copy->Entry()->Item, a);
  EXPECT_EQ(copy->Entry()->Lag, -1);
  // The copy has an entry of its own, with the same object and lag.
  EXPECT_NE(copy->Entry(), src->Entry());
  ListNode* copy2 = tree.DropCopy(*src, all);
  EXPECT_EQ(copy2->Parent(), all);

  // A node cannot move into its own subtree.
  ListNode* deep = tree.AddChild(nodeA, "deep", 0);
  // The chain is mine, nodeA, deep, at levels 0, 1 and 2. Either move would hang a node below
  // itself, so both are refused and the tree is left as it was.
  EXPECT_FALSE(tree.MoveBefore(mine, deep));
  EXPECT_FALSE(tree.MoveToEnd(nodeA, deep));
  EXPECT_EQ(deep->Level(), 2);
  // A null parent means the root level.
  EXPECT_TRUE(tree.MoveToEnd(deep, nullptr));
  EXPECT_TRUE(deep->IsRoot());
}

TEST_F(ListsTest, DeleteRemovesASubtreeAndTellsObservers) {
  AddVariable("a");
  BuildDefaultLists();
  struct Observer : ListTreeObserver {
    Strings removed;
    int changes = 0;
    void NodeRemoving(ListNode& n) override { removed.push_back(n.Text); }
    void TreeChanged() override { ++changes; }
  } obs;
  Lists().AddObserver(&obs);
  Lists().Delete(Lists().FindRoot("All Variables"));
  // The observer is a local variable and the tree outlives it, so it has to be taken off before
  // the test returns.
  Lists().RemoveObserver(&obs);
  // Members are reported before the list that holds them.
  EXPECT_EQ(obs.removed, (Strings{"a", "All Variables"}));
  EXPECT_EQ(Lists().RootCount(), 2);
  // The default lists held four nodes, three roots and one variable; the subtree took two of them
  // away.
  EXPECT_EQ(Lists().NodeCount(), 2);
}

// A member list kept by pointer: its members and the walk over their objects
// while it is in the tree (entries without an object are passed over), and
// nothing once it has been deleted or for no list at all.
TEST_F(ListsTest, MemberListsThatMayBeGone) {
  BasicObject* a = AddVariable("a");
  BasicObject* b = AddVariable("b");
  ListNode* list = Lists().AddRoot("views", 0);
  Lists().AddObject(list, a);
  Lists().AddChild(list, "empty", 0, std::make_unique<ListObject>(nullptr));
  Lists().AddObject(list, b);

  EXPECT_EQ(LiveNode(list), list);
  EXPECT_EQ(LiveCount(list), 3);
  EXPECT_EQ(LiveChild(list, 1)->Text, "empty");
  EXPECT_EQ(LiveEntry(list, 2)->Item, b);
  EXPECT_EQ(LiveEntry(list, 3), nullptr);
  std::int32_t cursor = 0;
  EXPECT_EQ(NextListedObject(list, cursor), a);
  // The walk passes over the entry at index 1, which has no object, and returns b from index 2.
  // The cursor is left at 3, the index to continue from, so the next call finds nothing.
  EXPECT_EQ(NextListedObject(list, cursor), b);
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(NextListedObject(list, cursor), nullptr);
  // A negative cursor yields null instead of reading in front of the first member.
  cursor = -1;
  EXPECT_EQ(NextListedObject(list, cursor), nullptr);

  Lists().Delete(list);
  // After Delete the pointer dangles, so these functions may use it only as an address to look for
  // in the tree and must not read through it first. The casts give both elements one type, which
  // the braced list needs.
  for (const ListNode* gone : {static_cast<const ListNode*>(list), static_cast<const ListNode*>(nullptr)}) {
    EXPECT_EQ(LiveCount(gone), 0);
    EXPECT_EQ(LiveChild(gone, 0), nullptr);
    EXPECT_EQ(LiveEntry(gone, 0), nullptr);
    cursor = 0;
    EXPECT_EQ(NextListedObject(gone, cursor), nullptr);
    // For a list that is gone the cursor is not moved.
    EXPECT_EQ(cursor, 0);
  }
  EXPECT_EQ(LiveNode(list), nullptr);
}

TEST_F(ListsTest, AReloadLeavesOnlyTheNewNodes) {
  AddVariable("old");
  ReadSection("Old list\r\n\told\r\n");
  ResetCounts();
  EXPECT_TRUE(Lists().Empty());
  AddVariable("new");
  BuildDefaultLists();
  // Three roots and the variable "new" make four; neither "Old list" nor its member is left.
  EXPECT_EQ(Lists().NodeCount(), 4);
  EXPECT_EQ(Texts(Lists().FindRoot("All Variables")), (Strings{"new"}));
}

}  // namespace
}  // namespace qx::engine::testing
