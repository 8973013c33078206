/*
 * Exercises TStringList in its several roles: an indexed list with an object pointer beside each
 * entry, a sorted list, name=value storage, and text that goes to and from files. Most checks
 * compare the whole Lines() vector or an index, and within a test each step works on the state
 * left by the one before, so reordering calls changes the expected numbers. Sorting, case
 * sensitivity and duplicate mode are settings of the list that alter what later calls do.
 */
#include "platform/core/string_list.h"

#include <gtest/gtest.h>

#include "platform/core/streams.h"
#include "tempdir.h"

namespace qx {
namespace {

TEST(StringList, AddInsertDeleteAndCaseInsensitiveSearch) {
  TStringList l;
  int a = 1, b = 2;
  EXPECT_EQ(l.Add("Alpha"), 0);
  EXPECT_EQ(l.AddObject("beta", &b), 1);
  l.InsertObject(0, "zero", &a);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"zero", "Alpha", "beta"}));
  EXPECT_EQ(l.IndexOf("ALPHA"), 1);
  EXPECT_EQ(l.IndexOf("gamma"), -1);
  EXPECT_EQ(l.ObjectAs<int>(2), &b);
  EXPECT_EQ(l.IndexOfObject(&a), 0);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf("ALPHA"), -1);
  l.SetCaseSensitive(false);
  // The second index is where the entry ends up: taking "zero" out of slot 0 shifts the other two
  // down, and it lands in slot 2.
  l.Move(0, 2);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"Alpha", "beta", "zero"}));
  l.Exchange(0, 1);
  EXPECT_EQ(l[0], "beta");
  l.Delete(0);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_THROW(l.Strings(2), EStringListError);
  EXPECT_THROW(l.Delete(-1), EStringListError);
  EXPECT_THROW(l.Insert(3, "x"), EStringListError);
  try {
    l.Objects(5);
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  l.AddStrings(l);  // adding a list to itself doubles it
  EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, SortedWithDuplicateModes) {
  TStringList l;
  l.Add("pear");
  l.Add("Apple");
  l.Add("fig");
  l.SetSorted(true);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"Apple", "fig", "pear"}));
  // In a sorted list Add returns the slot that the order dictates, here 1, between "Apple" and
  // "fig", not the end.
  EXPECT_EQ(l.Add("banana"), 1);
  EXPECT_EQ(l.Add("APPLE"), 0);  // ignored: index of the existing entry
  EXPECT_EQ(l.Count(), 4);
  int idx = -1;
  EXPECT_FALSE(l.Find("grape", idx));
  // A miss still sets the index, to where the text would go: "grape" belongs after "fig" at 2, so
  // 3.
  EXPECT_EQ(idx, 3);
  EXPECT_EQ(l.IndexOf("FIG"), 2);
  EXPECT_THROW(l.Insert(0, "x"), EStringListError);
  EXPECT_THROW(l.SetString(0, "x"), EStringListError);
  l.SetDuplicates(Duplicates::Error);
  EXPECT_THROW(l.Add("pear"), EStringListError);
  l.SetDuplicates(Duplicates::Accept);
  l.Add("Pear");
  EXPECT_EQ(l.Count(), 5);
  EXPECT_TRUE(l.Find("PEAR", idx));
  EXPECT_EQ(idx, 3);  // the first of the equal entries

  TStringList c;
  c.Add("b");
  c.Add("a");
  c.Add("c");
  // The comparer receives indexes, not strings. Comparing j with i reverses the order: for "b" at
  // 0 and "a" at 1 the result is negative, so "b" comes first.
  c.CustomSort([](const TStringList& s, int i, int j) { return s[j].compare(s[i]); });  // descending
  EXPECT_EQ(c.Lines(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(StringList, NamesAndValues) {
  TStringList l;
  l.SetText("Key=1\r\nother\r\nname=a=b\r\n");
  EXPECT_EQ(l.Names(0), "Key");
  EXPECT_EQ(l.Names(1), "");
  EXPECT_EQ(l.Values("KEY"), "1");
  // Only the first equals sign separates name from value; later ones belong to the value.
  EXPECT_EQ(l.Values("name"), "a=b");
  EXPECT_EQ(l.Values("other"), "");
  EXPECT_EQ(l.ValueFromIndex(2), "a=b");
  l.SetValue("key", "2");
  EXPECT_EQ(l[0], "key=2");  // the line takes the name as given
  l.SetValue("new", "x");
  EXPECT_EQ(l[3], "new=x");
  // An empty value removes the line, so the four lines become three.
  l.SetValue("KEY", "");
  EXPECT_EQ(l.IndexOfName("key"), -1);
  EXPECT_EQ(l.Count(), 3);
}

TEST(StringList, TextSplitsEveryLineEndAndJoinsWithCrLf) {
  const struct {
    const char* in;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n", {""}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetText(c.in);
    EXPECT_EQ(l.Lines(), c.lines) << ::testing::PrintToString(std::string(c.in));
  }
  TStringList l;
  l.SetText("x\ny");
  EXPECT_EQ(l.Text(), "x\r\ny\r\n");
}

using StringListFiles = qx::testing::TempDirTest;

TEST_F(StringListFiles, SaveAndLoad) {
  TStringList l;
  l.Add("first");
  l.Add("");
  l.Add("last \xe9");
  l.SaveToFile(Path("l.txt"));
  EXPECT_EQ(ReadFileBytes(Path("l.txt")), "first\r\n\r\nlast \xe9\r\n");
  TStringList r;
  r.Add("old");
  r.LoadFromFile(Path("l.txt"));
  EXPECT_EQ(r.Lines(), l.Lines());
  EXPECT_THROW(r.LoadFromFile(Path("missing")), EFOpenError);
  EXPECT_EQ(r.Lines(), l.Lines());  // a failed load leaves the list alone
}

}  // namespace
}  // namespace qx
