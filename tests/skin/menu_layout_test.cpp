// The window-free rules of the owner-drawn menus: item sizes from measured
// text and settings, the room a banner takes, and typed characters in an
// open popup.
#include <gtest/gtest.h>

#include "skin/menu_layout.h"

namespace {

using namespace qx::skin;

// Text 40 wide and one line 13 high in an 11-pixel font, check marks 13 wide.
TMenuItemMetrics Text40() {
  TMenuItemMetrics m;
  m.TextWidth = 40;
  m.TextHeight = 13;
  // Font height plus leading, 11 + 2, equals the text's 13, so a plain one-line item is 13 + 4 =
  // 17 high whichever of the two decides.
  m.FontHeight = 11;
  m.InternalLeading = 2;
  m.CheckWidth = 13;
  return m;
}

TEST(MenuItemSize, Table) {
  struct Case {
    const char* what;
    TMenuItemMetrics m;
    TMenuItemSize size;
  };
  // Every row changes a fresh copy of Text40, so no setting carries over from one row to the next.
  auto with = [](auto change) {
    TMenuItemMetrics m = Text40();
    change(m);
    return m;
  };
  const Case cases[] = {
      {"separator", with([](auto& m) { m.Separator = true; }), {13, 8}},
      {"first separator under a banner", with([](auto& m) { m.Separator = true, m.ExtraHeight = 17; }), {13, 25}},
      {"separator with a vertical banner", with([](auto& m) { m.Separator = true, m.ExtraWidth = 17; }), {13, 8}},
      // W + 4 + height + 2 x font height - check width.
      {"Win97 without images", with([](auto& m) { m.Win97 = true; }), {40 + 4 + 17 + 22 - 13, 17}},
      {"Win97 with a checked sibling", with([](auto& m) { m.Win97 = true, m.AnyItemChecked = true; }), {70, 17}},
      {"Win95, nothing checked", Text40(), {40 + 4 - 13 + 22, 17}},
      {"Win95, a checked sibling", with([](auto& m) { m.AnyItemChecked = true; }), {40 + 4 + 22, 17}},
      {"Win95 without a parent", with([](auto& m) { m.HasParent = false; }), {66, 17}},
      {"glyphs 16 x 16", with([](auto& m) { m.MenuHasGlyphs = true; }), {16 + 40 + 4 - 13 + 22, 20}},
      {"glyphs 32 x 32",
       with([](auto& m) { m.MenuHasGlyphs = true, m.GlyphWidth = 32, m.GlyphHeight = 32; }),
       {32 + 40 + 4 - 13 + 22, 36}},
      {"two lines", with([](auto& m) { m.TextHeight = 26; }), {53, 30}},
      {"vertical banner", with([](auto& m) { m.ExtraWidth = 17; }), {53 + 17, 17}},
      {"horizontal banner, first item", with([](auto& m) { m.ExtraHeight = 17; }), {53, 34}},
      {"Win97 under a horizontal banner",
       with([](auto& m) { m.Win97 = true, m.ExtraHeight = 17; }),
       {40 + 4 + 34 + 22 - 13, 34}},
      {"empty text", with([](auto& m) { m.TextEmpty = true, m.TextWidth = 0; }), {4 - 13, 17}},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuItemSize(c.m), c.size) << c.what;
}

// A text height of 5 would give 9; the font's line height of 13 sets the floor, so the item stays
// 17 high.
TEST(MenuItemSize, LineHeightWinsOverShorterText) {
  TMenuItemMetrics m = Text40();
  m.TextHeight = 5;
  EXPECT_EQ(MenuItemSize(m).Height, 11 + 2 + 4);
}

TEST(BannerExtra, VerticalWidensTheFirstColumnHorizontalHeightensTheTopOfEachColumn) {
  struct Case {
    bool vertical;
    int position;
    // The first flag holds for the whole first column, the second only for an item right after a
    // break. Item 0 has startsColumn false, so the top of the first column has to be recognised by
    // position 0.
    bool beforeFirstBreak, startsColumn;
    int width, height;
  } cases[] = {
      {true, 0, true, false, 17, 0},   // the first item
      {true, 5, true, false, 17, 0},   // further down the first column
      {true, 6, false, true, 0, 0},    // the first item of the second column
      {true, 9, false, false, 0, 0},   // below it
      {false, 0, true, false, 0, 17},  // the top of the popup
      {false, 1, true, false, 0, 0},   // below it
      {false, 6, false, true, 0, 17},  // the top of the second column
      {false, 7, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes a row with 0 fail unless BannerExtra writes both outputs, including the
    // one its orientation does not use.
    int w = -1, h = -1;
    BannerExtra(c.vertical, 17, c.position, c.beforeFirstBreak, c.startsColumn, w, h);
    EXPECT_EQ(w, c.width) << c.vertical << " " << c.position;
    EXPECT_EQ(h, c.height) << c.vertical << " " << c.position;
  }
}

// A single & marks the character after it, in either case. A pair stands for a literal & and is
// skipped whole, so in "Fish && &Chips" only the third one marks a letter, and an & at the very
// end marks nothing.
TEST(IsAccel, AmpersandMarksTheLetter) {
  EXPECT_TRUE(IsAccel('o', "&Open"));
  EXPECT_TRUE(IsAccel('X', "E&xit"));
  EXPECT_FALSE(IsAccel('e', "E&xit"));
  EXPECT_FALSE(IsAccel('c', "Fish && Chips"));
  EXPECT_TRUE(IsAccel('c', "Fish && &Chips"));
  EXPECT_FALSE(IsAccel('o', "Open&"));
  EXPECT_FALSE(IsAccel('o', ""));
}

TEST(HandleMenuChar, Table) {
  using I = TMenuCharItem;
  // The result is an action and an item index: 0 no match, 1 close, 2 execute, 3 select. First
  // letters are tried only when no accelerator matches. The two passes treat disabled items
  // differently: a disabled accelerator is passed over for a later enabled one, while a disabled
  // first letter closes the menu even with an enabled match behind it.
  struct Case {
    const char* what;
    std::vector<I> items;
    char ch;
    TMenuCharResult result;
  };
  const Case cases[] = {
      {"several matches, none highlighted: the first", {{"&Open"}, {"&Options"}, {"&Print"}}, 'o', {3, 0}},
      {"the last match after the highlighted one",
       {{"&Open", true, true}, {"&Options"}, {"&Print"}, {"O&rder"}, {"&Out"}},
       'o',
       {3, 4}},
      {"a match after the highlighted one", {{"&Open", true, true}, {"&Options"}}, 'o', {3, 1}},
      {"none after the highlighted one: the first", {{"&Open"}, {"&Options"}, {"&Out", true, true}}, 'o', {3, 0}},
      {"disabled matches are not selected", {{"&Open", true, true}, {"&Options"}, {"&Out", false}}, 'o', {3, 1}},
      {"a single enabled match executes", {{"&Open"}, {"&Print"}, {"E&xit"}}, 'x', {2, 2}},
      {"upper and lower case alike", {{"&Open"}, {"&Print"}}, 'P', {2, 1}},
      {"only disabled matches close", {{"&Open", false}, {"&Options", false}, {"&Print"}}, 'o', {1, 0}},
      {"a disabled match before an enabled one", {{"&Open", false}, {"&Options"}}, 'o', {2, 1}},
      {"no accelerator: first letters, several", {{"Save"}, {"Setup"}, {"Quit"}}, 's', {3, 0}},
      {"no accelerator: first letters, after the highlighted",
       {{"Save", true, true}, {"Setup"}, {"Quit"}},
       's',
       {3, 1}},
      {"no accelerator: a single first letter", {{"Save"}, {"Setup"}, {"Quit"}}, 'q', {2, 2}},
      {"a disabled first letter closes at once", {{"Zoom", false}, {"Zebra"}}, 'z', {1, 0}},
      {"accelerators before first letters", {{"Save"}, {"Re&set"}}, 's', {2, 1}},
      {"&& is no accelerator", {{"Fish && Chips"}, {"Bread"}}, 'c', {0, 0}},
      {"no match", {{"&Open"}, {"&Print"}}, 'z', {0, 0}},
      {"an empty menu", {}, 'a', {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(HandleMenuChar(c.items, c.ch), c.result) << c.what;
}

// The action goes in the high 16 bits and the index in the low 16, so {2, 5} becomes 0x20005, the
// layout Windows expects as the answer to WM_MENUCHAR.
TEST(HandleMenuChar, AnswerAsOneNumber) {
  EXPECT_EQ((TMenuCharResult{2, 5}.Code()), 0x20005u);
  EXPECT_EQ((TMenuCharResult{3, 1}.Code()), 0x30001u);
  EXPECT_EQ((TMenuCharResult{1, 0}.Code()), 0x10000u);
  EXPECT_EQ((TMenuCharResult{0, 0}.Code()), 0u);
}

}  // namespace
