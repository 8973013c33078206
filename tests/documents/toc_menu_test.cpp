// Contents menus built from a directory's toc.txt and marked for the page
// on show.
#include "documents/toc_menu.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

using namespace qx;
using namespace qx::documents;

namespace {

struct TocMenuTest : ::testing::Test {
  QTemporaryDir dir;
  std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  // The temporary stream closes at the end of the statement, so the list is complete on disk
  // before BuildTocMenu reads it; binary mode keeps the line ends as given.
  void WriteToc(const std::string& text) const { std::ofstream(Path("toc.txt"), std::ios::binary) << text; }
};

TEST_F(TocMenuTest, BuildsNestedItemsWithTargetsInTheHints) {
  WriteToc("Model|index.htm\n\tEquations|eq.htm#top\n\tData|data.htm\nNotes\n");
  TMenuItem root;
  std::string clicked;
  BuildTocMenu(root, Path("index.htm"), [&](TMenuItem& item) { clicked = item.Hint(); });
  ASSERT_EQ(root.Count(), 2);
  TMenuItem* model = root.Item(0);
  EXPECT_EQ(model->Caption(), "Model");
  EXPECT_EQ(model->Hint(), "index.htm");
  ASSERT_EQ(model->Count(), 2);
  EXPECT_EQ(model->Item(0)->Hint(), "eq.htm#top");
  // Tag is 0 before CheckTocItems has run, so 0 alone does not mean a marked item; the helpers in
  // the marking test look at Checked() as well.
  EXPECT_EQ(model->Item(1)->Tag, 0);
  EXPECT_EQ(root.Item(1)->Caption(), "Notes");
  EXPECT_EQ(root.Item(1)->Hint(), "");
  // Clicking a nested item shows that the one handler given for the root reaches the lower level
  // too.
  model->Item(1)->Click();
  EXPECT_EQ(clicked, "data.htm");
}

TEST_F(TocMenuTest, MissingListLeavesTheMenuAsItWas) {
  TMenuItem root;
  root.Add("Kept");
  // The folder sub is never made, so there is no list beside the page to read.
  BuildTocMenu(root, Path("sub/index.htm"), {});
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.Item(0)->Caption(), "Kept");
}

TEST_F(TocMenuTest, MarksTheMatchAndItsAncestorsOnly) {
  WriteToc("A|a.htm\n\tA1|eq.htm#top\n\tA2|x.htm\nB|b.htm\n\tB1|y.htm\n");
  TMenuItem root;
  BuildTocMenu(root, Path("a.htm"), {});
  TMenuItem* a = root.Item(0);
  TMenuItem* b = root.Item(1);
  // A stale mark from the page shown before.
  b->Item(0)->SetChecked(true);
  b->Item(0)->Tag = 0;

  bool found = false;
  TMenuItem* hit = CheckTocItems("EQ.HTM", root, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(hit, a->Item(0));
  auto marked = [](TMenuItem* i) { return i->Checked() && i->Tag == 0; };
  auto unmarked = [](TMenuItem* i) { return !i->Checked() && i->Tag == -1; };
  EXPECT_TRUE(marked(a->Item(0)));
  EXPECT_TRUE(marked(a)) << "the ancestor of the match";
  EXPECT_TRUE(unmarked(a->Item(1)));
  EXPECT_TRUE(unmarked(b));
  EXPECT_TRUE(unmarked(b->Item(0))) << "other branches lose their marks";

  // found still holds true from the first call, so the checks below show that a search without a
  // match sets it to false and clears the earlier marks.
  EXPECT_EQ(CheckTocItems("SUB/EQ.HTM", root, found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_TRUE(unmarked(a) && unmarked(a->Item(0)));
}

}  // namespace
