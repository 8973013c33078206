#include "html/style_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/text.h"

#include "cascade_fixture.h"

namespace qx::html {
namespace {

double Points(const TProperties& p) { return std::get<double>(p.Values[piFontSize]); }

TEST(DefaultStyleSheetTest, HeadingAndPreSizesAndRelativeSizes) {
  Cascade c;
  EXPECT_DOUBLE_EQ(std::get<double>(c.Sheet.FindProps("h1")->Values[piFontSize]), 24.0);
  EXPECT_DOUBLE_EQ(std::get<double>(c.Sheet.FindProps("pre")->Values[piFontSize]), 10.0);
  EXPECT_DOUBLE_EQ(DefaultPointSize, 12.0);
  TProperties& h1 = c.Open("h1");
  EXPECT_DOUBLE_EQ(Points(h1), 24.0);
  EXPECT_EQ(TextOf(h1.Values[piFontWeight]), "bold");
  EXPECT_DOUBLE_EQ(Points(c.Open("small")), 18.0);
  EXPECT_EQ(h1.GetFont()->Size, 24);
  EXPECT_EQ(h1.GetFont()->Style & fsBold, fsBold);
}

TEST(DefaultStyleSheetTest, CopiedRowsAndLinkEntries) {
  Cascade c;
  for (const char* key : {"ol", "menu", "dir"})
    EXPECT_EQ(std::get<std::int32_t>(c.Sheet.FindProps(key)->Values[piMarginLeft]), 35) << key;
  EXPECT_EQ(TextOf(c.Sheet.FindProps("textarea")->Values[piFontFamily]), "Courier New");
  EXPECT_EQ(TextOf(c.Sheet.FindProps("select")->Values[piFontFamily]), "MS sans serif, sans-serif");
  EXPECT_EQ(std::get<std::int32_t>(c.Sheet.FindProps("::link")->Values[piColor]), kLinkBlue | HashColorFlag);
  EXPECT_EQ(TextOf(c.Sheet.FindProps("::link")->Values[piTextDecoration]), "underline");
  c.Sheet.Clear();
  EXPECT_EQ(c.Sheet.NextSequence(), "10");
  EXPECT_EQ(c.Sheet.NextSequence(), "11");
}

// Every sheet starts from the same built-in rules; what one page's rules
// (or a reader writing through an entry) change must stay in that sheet.
TEST(DefaultStyleSheetTest, ChangesToTheBuiltInRulesStayInTheirOwnSheet) {
  auto expectPristine = [](Cascade& c, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(std::get<std::int32_t>(c.Sheet.FindProps("p")->Values[piMarginTop]), AutoParagraphMargin);
    EXPECT_TRUE(IsEmptyValue(c.Sheet.FindProps("p")->Values[piColor]));
    EXPECT_DOUBLE_EQ(std::get<double>(c.Sheet.FindProps("h1")->Values[piFontSize]), 24.0);
    EXPECT_EQ(std::get<std::int32_t>(c.Sheet.FindProps("::link")->Values[piColor]), kLinkBlue | HashColorFlag);
    EXPECT_EQ(std::get<std::int32_t>(c.Sheet.FindProps("::hover")->Values[piColor]), kHoverRed | HashColorFlag);
    EXPECT_EQ(std::get<std::int32_t>(c.Sheet.FindProps("::visited")->Values[piColor]), kVisitedPurple | HashColorFlag);
    EXPECT_DOUBLE_EQ(std::get<double>(c.Sheet.DefaultProps->Values[piFontSize]), 12.0);
    TProperties& p = c.Open("p");
    EXPECT_EQ(std::get<std::int32_t>(p.Values[piColor]), 0);
    c.Close();
    TProperties& b = c.Open("b");
    EXPECT_EQ(TextOf(b.Values[piFontWeight]), "bold");
    c.Close();
  };
  Cascade first;
  // Rules of the page under built-in keys, the link colours (which also set
  // the hover and visited looks), the default entry, and writes straight
  // into entries.
  first.Rules("p { color: #ff0000; margin-top: 3px } :link { color: #00ff00 } b { font-weight: normal }"
              " default { font-size: 20pt }");
  first.Sheet.FindProps("h1")->Values[piFontSize] = 99.0;
  EXPECT_EQ(ValueToText(first.Sheet.FindProps("p")->Values[piMarginTop]), "3px");
  EXPECT_DOUBLE_EQ(std::get<double>(first.Sheet.FindProps("h1")->Values[piFontSize]), 99.0);
  EXPECT_NE(std::get<std::int32_t>(first.Sheet.FindProps("::hover")->Values[piColor]), kHoverRed | HashColorFlag);
  EXPECT_EQ(ValueToText(first.Sheet.DefaultProps->Values[piFontSize]), "20pt");
  TProperties& red = first.Open("p");
  EXPECT_EQ(std::get<std::int32_t>(red.Values[piColor]) & 0xFFFFFF, 0x0000FF);
  first.Close();
  EXPECT_EQ(TextOf(first.Open("b").Values[piFontWeight]), "normal");
  first.Close();

  // A second sheet made while the first one lives, and the first one
  // started again, have the built-in rules as they were.
  Cascade second;
  expectPristine(second, "a second sheet");
  first.Restart();
  expectPristine(first, "the first sheet started again");

  // Other defaults give other built-in rules, and the first ones stay.
  TStyleList other;
  other.Initialize("Arial", "Courier New", 14, 0x123456, kLinkBlue, kVisitedPurple, kHoverRed, false, 0, 5, 10);
  EXPECT_DOUBLE_EQ(std::get<double>(other.FindProps("h1")->Values[piFontSize]), 28.0);
  EXPECT_EQ(TextOf(other.FindProps("::link")->Values[piTextDecoration]), "none");
  EXPECT_EQ(std::get<std::int32_t>(other.DefaultProps->Values[piColor]), 0x123456);
  Cascade third;
  expectPristine(third, "after other defaults");
}

TEST(CascadeTest, ContextualRules) {
  Cascade c;
  c.Rules("div p { color: red } ul div p#x { color: green } div #y { color: blue } ol li { margin-left: 7px }");
  // P inside PRE takes the default sheet's "p 11pre".
  c.Open("pre");
  TProperties& inPre = c.Open("p");
  EXPECT_EQ(std::get<std::int32_t>(inPre.Values[piMarginTop]), 0);
  c.Restart();
  c.Rules("div p { color: red } ul div p#x { color: green } div #y { color: blue } ol li { margin-left: 7px }");
  EXPECT_EQ(std::get<std::int32_t>(c.Open("p").Values[piMarginTop]), AutoParagraphMargin);
  c.Close();
  // A SPAN between DIV and P does not stop "div p".
  c.Open("div");
  c.Open("span");
  EXPECT_EQ(c.Open("p").GetOwnColor(), 0x0000FF);
  c.Close();
  // "div #y" never applies: no scan starts with "#".
  EXPECT_EQ(c.Open("p", "", "y").GetOwnColor(), 0x0000FF);
  c.Close();
  // Ancestors must come in order: ul outside div.
  EXPECT_EQ(c.Open("p", "", "x").GetOwnColor(), 0x0000FF);  // only "div p"
  c.Restart();
  c.Rules("div p { color: red } ul div p#x { color: green }");
  c.Open("ul");
  c.Open("div");
  EXPECT_EQ(c.Open("p", "", "x").GetOwnColor(), 0x008000);
}

// The sheet keeps what each kind of element takes from it; a rule added
// later (a second style sheet further down the page) must still reach the
// elements of that kind that follow, in the order of the keys.
TEST(CascadeTest, RulesAddedLaterReachTheNextElementsOfTheSameKind) {
  Cascade c;
  c.Rules("p { color: red; margin-left: 4px }");
  EXPECT_EQ(c.Open("p", "n").GetOwnColor(), 0x0000FF);
  c.Close();
  EXPECT_EQ(c.Open("p", "n").GetOwnColor(), 0x0000FF);  // asked again: the same
  c.Close();
  c.Rules(".n { color: lime }");
  EXPECT_EQ(c.Open("p", "n").GetOwnColor(), 0x00FF00);  // the class's rule after the tag's
  c.Close();
  c.Rules("p.n { color: blue } div p { margin-left: 9px }");
  TProperties& again = c.Open("p", "n");
  EXPECT_EQ(again.GetOwnColor(), 0xFF0000);  // tag and class after the class alone
  EXPECT_EQ(TextOf(again.Values[piMarginLeft]), "4px");
  c.Close();
  c.Open("div");
  EXPECT_EQ(TextOf(c.Open("p", "n").Values[piMarginLeft]), "9px");  // a contextual rule added later
}

// Sheets with just the built-in rules share them, with what their scans
// found; a sheet that gets rules of its own or has an entry written takes
// its own copy, and neither sees the other's rules, whichever scanned first.
TEST(CascadeTest, SheetsShareTheBuiltInRulesUntilOneChanges) {
  Cascade a, b;
  EXPECT_EQ(a.Sheet.DefaultProps, b.Sheet.DefaultProps);
  a.Open("div");
  a.Open("pre");
  EXPECT_EQ(std::get<std::int32_t>(a.Open("p").Values[piMarginTop]), 0);
  a.Stack.Items.resize(1);

  b.Rules("div p { color: red } default { font-size: 20pt }");
  EXPECT_NE(a.Sheet.DefaultProps, b.Sheet.DefaultProps);
  EXPECT_EQ(ValueToText(b.Sheet.DefaultProps->Values[piFontSize]), "20pt");
  EXPECT_DOUBLE_EQ(std::get<double>(a.Sheet.DefaultProps->Values[piFontSize]), 12.0);
  b.Open("div");
  b.Open("pre");
  TProperties& inB = b.Open("p");
  EXPECT_EQ(inB.GetOwnColor(), 0x0000FF);
  EXPECT_EQ(std::get<std::int32_t>(inB.Values[piMarginTop]), 0);
  a.Open("div");
  EXPECT_NE(a.Open("p").GetOwnColor(), 0x0000FF);
  a.Stack.Items.resize(1);

  // A sheet made now shares the first one's; a write through an entry
  // stays in the sheet that made it.
  Cascade c;
  EXPECT_EQ(c.Sheet.DefaultProps, a.Sheet.DefaultProps);
  c.Sheet.FindProps("h1")->Values[piFontSize] = 99.0;
  EXPECT_DOUBLE_EQ(std::get<double>(c.Open("h1").Values[piFontSize]), 99.0);
  EXPECT_DOUBLE_EQ(std::get<double>(a.Open("h1").Values[piFontSize]), 24.0);
  Cascade d;
  EXPECT_DOUBLE_EQ(std::get<double>(d.Open("h1").Values[piFontSize]), 24.0);
  EXPECT_EQ(d.Sheet.DefaultProps, a.Sheet.DefaultProps);
  // Cleared, a sheet has no rules and no default entry.
  d.Sheet.Clear();
  EXPECT_EQ(d.Sheet.Count(), 0u);
  EXPECT_EQ(d.Sheet.DefaultProps, nullptr);
  EXPECT_GT(a.Sheet.Count(), 30u);

  // A rule with ancestors that names no tag reaches elements of any tag.
  Cascade e;
  e.Rules("div .x { color: red }");
  e.Open("div");
  EXPECT_EQ(e.Open("span", "x").GetOwnColor(), 0x0000FF);
  e.Close();
  EXPECT_NE(e.Open("span", "y").GetOwnColor(), 0x0000FF);
}

TEST(CascadeTest, TagScanReachesEveryKeyOfItsTag) {
  Cascade c;
  c.Sheet.Clear();
  c.Rules("div a { color: red } ul a.x { margin-left: 3px } a:hover { color: blue } p address { color: lime }");
  EXPECT_TRUE(c.LinksActive);
  c.Stack.Items.clear();
  c.Stack.Push();
  c.Open("ul");
  c.Open("div");
  TProperties& a = c.Open("a", "x");
  EXPECT_EQ(a.GetOwnColor(), 0x0000FF);
  EXPECT_EQ(TextOf(a.Values[piMarginLeft]), "3px");
}

TEST(CascadeTest, AttributesLoseToRulesAndTheStyleAttributeWins) {
  Cascade c;
  c.Rules("font { color: red } .big { font-size: 20pt; margin-left: 4px } p { font-weight: bold }");
  TProperties& font = c.Open("font");
  font.SetFromAttribute(piColor, std::int32_t{0x00FF00});
  font.SetFromAttribute(piFontFamily, std::string("Arial"));
  EXPECT_EQ(font.GetOwnColor(), 0x0000FF);
  EXPECT_EQ(TextOf(font.Values[piFontFamily]), "Arial");
  c.Close();
  TProperties& p = c.Open("p");
  EXPECT_EQ(std::get<std::int32_t>(p.Values[piMarginLeft]), NoValue);  // a rule without lengths leaves them alone
  c.Close();
  TProperties inlineStyle;
  ParseInlineStyle("font-size: 9pt; MARGIN-LEFT: 1px; color: #00f !important", inlineStyle);
  TProperties& big = c.Open("span", "big", "", "", &inlineStyle);
  EXPECT_DOUBLE_EQ(Points(big), 9.0);
  EXPECT_EQ(TextOf(big.Values[piMarginLeft]), "1px");
  EXPECT_EQ(big.GetOwnColor(), 0xFF0000 | HashColorFlag);
  big.SetFromAttribute(piFontSize, 30.0);
  EXPECT_DOUBLE_EQ(Points(big), 9.0);
}

// The contextual scan for a prefix stops at the first key that is no
// selector of this element, so a rule after it is not reached.
TEST(CascadeTest, ContextualScanStopsAtTheFirstKeyThatFailsTheElement) {
  Cascade c;
  c.Rules("div .k:link { color: red }");
  c.Open("div");
  EXPECT_EQ(c.Open("a", "k", "", "link").GetOwnColor(), 0x0000FF);
  c.Restart();
  // ".k2:hover" sorts before ".k:link ..." and fits neither the tag, the
  // class nor the pseudo-class of the link.
  c.Rules(".k2:hover { margin-left: 1px } div .k:link { color: red }");
  c.Open("div");
  EXPECT_EQ(c.Open("a", "k", "", "link").GetOwnColor(), kLinkBlue | HashColorFlag);
  c.Restart();
  // ".k2:link" has the link's pseudo-class: the scan goes on past it.
  c.Rules(".k2:link { margin-left: 1px } div .k:link { color: red }");
  c.Open("div");
  EXPECT_EQ(c.Open("a", "k", "", "link").GetOwnColor(), 0x0000FF);
}

// The sheet keeps its keys in order ignoring case, a key added again before
// the entries that have it, whatever the order of adding: checked against
// a sorted vector that inserts at the first key not less than the new one.
TEST(StyleListTest, KeysStayInOrderAndARepeatedKeyGoesFirst) {
  TStyleList sheet;
  std::vector<std::pair<std::string, int>> model;
  static const char* const kParts[] = {"p", "P", "a", ".k", "#x", ":hover", "a.k", "p 11pre", "p 12div", "pre", "td",
                                       "A:link", "::link", "h1", "H1", ".K2", "span.s 10div", "b"};
  unsigned seed = 11;
  for (int n = 0; n < 3000; ++n) {
    seed = seed * 1103515245u + 12345u;
    std::string key = kParts[(seed >> 16) % std::size(kParts)];
    if ((seed >> 8) % 3 == 0) key += std::to_string((seed >> 20) % 50);
    auto props = std::make_unique<TProperties>();
    props->Values[piZIndex] = std::int32_t{n};
    sheet.AddEntry(key, std::move(props));
    auto at = std::lower_bound(model.begin(), model.end(), key,
                               [](const auto& e, const std::string& k) { return CompareText(e.first, k) < 0; });
    model.insert(at, {key, n});
  }
  ASSERT_EQ(sheet.Count(), model.size());
  std::size_t i = 0;
  for (const auto& [key, rule] : sheet) {
    EXPECT_EQ(key, model[i].first) << i;
    EXPECT_EQ(rule.Props->Tag, key);
    EXPECT_EQ(std::get<std::int32_t>(rule.Props->Values[piZIndex]), model[i].second) << key;
    ++i;
  }
  // Lookups give the first equal key ignoring case, or the next one.
  for (const char* key : {"p", "P", "h1", "p 11pre", "pa", "", "zz", ".k2"}) {
    TStyleList::const_iterator at;
    const bool found = sheet.Find(key, at);
    const auto m = std::lower_bound(model.begin(), model.end(), std::string(key),
                                    [](const auto& e, const std::string& k) { return CompareText(e.first, k) < 0; });
    EXPECT_EQ(found, m != model.end() && CompareText(m->first, key) == 0) << key;
    EXPECT_EQ(std::distance(sheet.begin(), at), m - model.begin()) << key;
  }
}

// Rules under the same key merge in the sheet's order: the one added first
// comes last and wins.
TEST(StyleListTest, TheFirstRuleAddedUnderAKeyWins) {
  Cascade c;
  auto first = std::make_unique<TProperties>();
  first->Values[piColor] = std::int32_t{0x0000FF};
  auto second = std::make_unique<TProperties>();
  second->Values[piColor] = std::int32_t{0x00FF00};
  second->Values[piFontWeight] = std::string("bold");
  c.Sheet.AddEntry("q", std::move(first));
  c.Sheet.AddEntry("Q", std::move(second));
  TProperties& q = c.Open("q");
  EXPECT_EQ(q.GetOwnColor(), 0x0000FF);
  EXPECT_EQ(TextOf(q.Values[piFontWeight]), "bold");
}

// The stack finds each of its entries, also after one was put in below the
// top (as a link's looks are made), and nothing else.
TEST(PropStackTest, IndexOfFindsEveryEntryAndNothingElse) {
  TPropStack stack;
  for (int i = 0; i < 6; ++i) stack.Push();
  stack.Items.insert(stack.Items.begin() + 2, std::make_unique<TProperties>());
  for (int i = 0; i < stack.Count(); ++i) EXPECT_EQ(stack.IndexOf(&stack[i]), i);
  TProperties other;
  EXPECT_EQ(stack.IndexOf(&other), -1);
  EXPECT_EQ(stack.IndexOf(nullptr), -1);
  EXPECT_EQ(TPropStack{}.IndexOf(&other), -1);
}

struct LinkLooks {
  ThtFontInfo infos[4];
};

LinkLooks LooksOf(Cascade& c) {
  TProperties& a = c.Open("a", "", "", "link");
  LinkLooks l;
  TFontInfoArray arr;
  a.CopyLinkVariants(arr);
  for (int i = 0; i < 4; ++i) l.infos[i] = arr.Infos[i];
  EXPECT_TRUE(a.HasLinkVariants);
  EXPECT_EQ(c.Stack.Count(), 2);  // the variants leave the stack as it was
  return l;
}

TEST(LinkLooksTest, ViewerColoursAndPageRules) {
  struct Case {
    const char* css;
    std::int32_t normal, visited, hover, visitedHover;
  } cases[] = {
      {"", kLinkBlue | HashColorFlag, kVisitedPurple | HashColorFlag, kHoverRed | HashColorFlag,
       kHoverRed | HashColorFlag},
      {"a { color: green }", 0x008000, kVisitedPurple | HashColorFlag, kHoverRed | HashColorFlag,
       kHoverRed | HashColorFlag},
      {":link { color: green }", 0x008000, 0x008000, 0x008000, 0x008000},
      {"a:hover { color: red } a:visited { color: gray }", kLinkBlue | HashColorFlag, 0x808080, 0x0000FF, 0x0000FF},
      {":visited { color: gray }", kLinkBlue | HashColorFlag, 0x808080, 0x808080, 0x808080},
  };
  for (const Case& k : cases) {
    Cascade c;
    c.Rules(k.css);
    const LinkLooks l = LooksOf(c);
    EXPECT_EQ(l.infos[0].Color, k.normal) << k.css;
    EXPECT_EQ(l.infos[1].Color, k.visited) << k.css;
    EXPECT_EQ(l.infos[2].Color, k.hover) << k.css;
    EXPECT_EQ(l.infos[3].Color, k.visitedHover) << k.css;
    EXPECT_EQ(l.infos[0].Style & fsUnderline, fsUnderline) << k.css;
  }
}

// The links of a page mostly stand alike, and one may take the looks worked
// out for the one before; any difference in what it inherits, in the sheet,
// in its class or ID, in an inline style or in rules that reach it through
// its ancestors must give it its own. Every link of one long page must look
// as a fresh sheet makes it look alone.
TEST(LinkLooksTest, EveryLinkLooksAsItsOwnPlaceMakesIt) {
  const std::string css =
      ".warm { color: maroon } .big { font-size: 20pt } .sans { font-family: Arial } a.k:hover { color: lime }"
      " a:visited { font-style: italic } b a:hover { color: teal } #x:hover { font-weight: bold }";
  const std::string added = "a:hover { color: navy; text-decoration: none }";
  TProperties inlineStyle;
  inlineStyle.Values[piColor] = std::int32_t{0x123456};
  struct Step {
    std::vector<std::pair<const char*, const char*>> around;  // tag and class of each ancestor
    const char* cls;
    const char* id;
    bool withInline;
    bool afterAdded;  // the page's sheet has the added rule by then
  };
  const Step steps[] = {
      {{}, "", "", false, false},
      {{}, "", "", false, false},
      {{{"span", "warm"}}, "", "", false, false},
      {{{"span", "warm"}}, "", "", false, false},
      {{}, "", "", false, false},
      {{{"span", "big"}}, "", "", false, false},
      {{{"div", "sans"}, {"span", "big"}}, "", "", false, false},
      {{}, "k", "", false, false},
      {{}, "", "", false, false},
      {{{"b", ""}}, "", "", false, false},
      {{{"b", ""}}, "", "", false, false},
      {{{"i", ""}}, "", "", false, false},
      {{}, "", "x", false, false},
      {{}, "", "", true, false},
      {{}, "", "", false, false},
      {{}, "", "", false, true},
      {{}, "", "", false, true},
      {{{"span", "warm"}}, "k", "", false, true},
  };
  auto looksOf = [&](Cascade& c, const Step& step) {
    for (const auto& [tag, cls] : step.around) c.Open(tag, cls);
    TProperties& a = c.Open("a", step.cls, step.id, "link", step.withInline ? &inlineStyle : nullptr);
    TFontInfoArray looks;
    a.CopyLinkVariants(looks);
    for (std::size_t k = 0; k <= step.around.size(); ++k) c.Close();
    return looks;
  };
  Cascade page;
  page.Rules(css);
  bool addedYet = false;
  for (std::size_t n = 0; n < std::size(steps); ++n) {
    const Step& step = steps[n];
    if (step.afterAdded && !addedYet) {
      page.Rules(added);
      addedYet = true;
    }
    const TFontInfoArray got = looksOf(page, step);
    Cascade alone;
    alone.Rules(css);
    if (step.afterAdded) alone.Rules(added);
    const TFontInfoArray expected = looksOf(alone, step);
    for (int k = 0; k < 4; ++k) {
      const ThtFontInfo &x = got.Infos[k], &y = expected.Infos[k];
      EXPECT_TRUE(x == y) << "link " << n << " look " << k << ": " << x.Name << " " << x.Size << " " << int(x.Style)
                          << " " << x.Color << " against " << y.Name << " " << y.Size << " " << int(y.Style) << " "
                          << y.Color;
    }
  }
  // The steps differ where they should: the check above would pass on
  // links that all look alike.
  EXPECT_FALSE(looksOf(page, steps[0]) == looksOf(page, steps[5]));
  EXPECT_FALSE(looksOf(page, steps[0]) == looksOf(page, steps[7]));
  EXPECT_FALSE(looksOf(page, steps[8]) == looksOf(page, steps[9]));
}

TEST(LinkLooksTest, TextInsideALinkFollowsItsLooks) {
  Cascade c;
  c.Rules("a:hover { text-decoration: none } b { color: olive }");
  c.Open("a", "", "", "link");
  TProperties& b = c.Open("b");
  ASSERT_TRUE(b.HasLinkVariants);
  EXPECT_EQ(b.LinkVariants->Infos[0].Style & fsBold, fsBold);
  EXPECT_EQ(b.LinkVariants->Infos[1].Color, 0x008080);
  EXPECT_EQ(b.LinkVariants->Infos[2].Style & fsUnderline, 0);
  EXPECT_EQ(b.LinkVariants->Infos[0].Style & fsUnderline, fsUnderline);
}

TEST(CascadeTest, ReinheritAfterAnElementBelowTheTopCloses) {
  // <b><i>...</b>: the B entry goes, the I entry keeps only its own values.
  Cascade c;
  c.Open("b");
  TProperties& i = c.Open("i");
  EXPECT_EQ(i.GetFont()->Style, fsBold | fsItalic);
  c.Stack.Items.erase(c.Stack.Items.begin() + 1);
  i.Reinherit(c.Stack[0], c.Sheet, c.Stack, 1);
  EXPECT_EQ(i.GetFont()->Style, fsItalic);
}

// Parsed rules keep only the values they set and merge them straight into
// the element; asking for a rule's full entry turns it into one. Both must
// style every element alike: the same sheet of overlapping selectors (tag,
// class, ID, pseudo-class, contextual, repeated keys, shorthands, link rules)
// is read twice, one copy with every rule made full before any element is
// styled, and again with rules added to keys that were made full already.
TEST(CascadeTest, CompactRulesStyleLikeFullEntries) {
  const std::string css =
      "p { color: #102030; margin-left: 3px } .k { font-weight: bold; z-index: 4 } p.k { text-align: right }"
      " #x { background-color: #0f0; border-style: dashed } div p { font-size: 20pt; margin-top: 0 }"
      " div p.k { font-style: italic } div.k p { visibility: hidden } a { color: #00f; text-decoration: none }"
      " a:hover { color: #f00 } :link { color: #abc } :visited { font-weight: 300 }"
      " span { border-left-style: solid; padding: 1px 2px } p { color: #405060; display: inline }"
      " td.t { text-align: center; vertical-align: top } div { z-index: 7; position: relative }"
      " .k:hover { text-decoration: underline } p#x.k { list-style: square }"
      " em { color: #111 } em { color: #222 } em { font-size: 9pt } u { z-index: 2 } u { color: #333 }";
  const std::string more = "p { line-height: 2 } .k { color: #123 } div p { margin-left: 9px }";

  struct Step {
    const char *tag, *cls, *id, *pseudo;
    int closeAfter;  // entries closed after this one is opened
  };
  const Step steps[] = {
      {"div", "k", "x", "", 0},  {"p", "k", "x", "", 0},    {"a", "", "", "link", 0}, {"span", "k", "", "", 2},
      {"a", "k", "", "hover", 1}, {"p", "", "", "", 2},      {"table", "", "", "", 0}, {"td", "t", "", "", 0},
      {"p", "k", "", "", 0},      {"span", "", "x", "", 3}, {"p", "", "x", "", 0},    {"span", "k", "", "hover", 0},
      {"em", "", "", "", 0},      {"u", "", "", "", 1},     {"u", "k", "", "", 2},
  };

  auto compare = [](const TProperties& a, const TProperties& b, const std::string& where) {
    for (int i = 0; i < kPropertyCount; ++i) {
      EXPECT_EQ(a.Values[static_cast<std::size_t>(i)], b.Values[static_cast<std::size_t>(i)])
          << where << " " << kPropertyNames[i];
      EXPECT_EQ(a.Explicit[static_cast<std::size_t>(i)], b.Explicit[static_cast<std::size_t>(i)])
          << where << " " << kPropertyNames[i];
    }
    ASSERT_EQ(a.LinkVariants != nullptr, b.LinkVariants != nullptr) << where;
    if (a.LinkVariants) {
      for (int k = 0; k < 4; ++k) {
        const ThtFontInfo &x = a.LinkVariants->Infos[k], &y = b.LinkVariants->Infos[k];
        EXPECT_EQ(x.Name, y.Name) << where << " look " << k;
        EXPECT_EQ(x.Size, y.Size) << where << " look " << k;
        EXPECT_EQ(x.Style, y.Style) << where << " look " << k;
        EXPECT_EQ(x.Color, y.Color) << where << " look " << k;
        EXPECT_EQ(x.Background, y.Background) << where << " look " << k;
      }
    }
  };

  for (bool addAfterMaking : {false, true}) {
    Cascade compact, full;
    compact.Rules(css);
    full.Rules(css);
    for (const auto& entry : full.Sheet) entry.second.Props.get();
    if (addAfterMaking) {
      compact.Rules(more);
      full.Rules(more);
    }
    int n = 0;
    for (const Step& s : steps) {
      const std::string where = std::string(s.tag) + "." + s.cls + "#" + s.id + ":" + s.pseudo + " (step " +
                                std::to_string(n++) + (addAfterMaking ? ", more rules)" : ")");
      compare(compact.Open(s.tag, s.cls, s.id, s.pseudo), full.Open(s.tag, s.cls, s.id, s.pseudo), where);
      for (int k = 0; k < s.closeAfter; ++k) {
        compact.Close();
        full.Close();
      }
    }
    // The sheets read back alike too.
    auto a = compact.Sheet.begin();
    for (auto b = full.Sheet.begin(); b != full.Sheet.end(); ++a, ++b) {
      ASSERT_EQ(a->first, b->first);
      EXPECT_EQ(a->second.Props->Tag, b->second.Props->Tag);
      for (int i = 0; i < kPropertyCount; ++i)
        EXPECT_EQ(a->second.Props->Values[static_cast<std::size_t>(i)],
                  b->second.Props->Values[static_cast<std::size_t>(i)])
            << a->first << " " << kPropertyNames[i];
    }
  }
}

}  // namespace
}  // namespace qx::html
