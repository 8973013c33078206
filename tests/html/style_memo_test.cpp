#include "html/style_memo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "html/style_values.h"
#include "platform/core/font_metrics_service.h"

#include "cascade_fixture.h"

namespace qx::html {
namespace {

struct Element {
  Element(std::string tag, std::string cls = "", std::string id = "", std::string pseudo = "", std::string title = "")
      : Tag(std::move(tag)),
        Class(std::move(cls)),
        Id(std::move(id)),
        Pseudo(std::move(pseudo)),
        Title(std::move(title)) {}
  std::string Tag, Class, Id, Pseudo, Title;
};

// Opens the element over the top entry the way the parser does without
// the memo.
TProperties& Work(Cascade& c, const Element& e) {
  TProperties& p = c.Stack.Push();
  p.Inherit(c.Stack[c.Stack.Count() - 2]);
  p.Combine(c.Sheet, c.Stack, e.Tag, e.Class, e.Id, e.Pseudo, e.Title, nullptr);
  return p;
}

void ExpectSameStyle(const TProperties& a, const TProperties& b) {
  EXPECT_TRUE(a.Values == b.Values);
  EXPECT_EQ(a.Explicit, b.Explicit);
  EXPECT_EQ(a.Tag, b.Tag);
  EXPECT_EQ(a.ElemClass, b.ElemClass);
  EXPECT_EQ(a.ElemId, b.ElemId);
  EXPECT_EQ(a.Pseudo, b.Pseudo);
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.FontBackground, b.FontBackground);
  EXPECT_EQ(a.Charset, b.Charset);
  EXPECT_EQ(a.CodePage, b.CodePage);
  EXPECT_EQ(a.EmSize, b.EmSize);
  EXPECT_EQ(a.ExSize, b.ExSize);
  EXPECT_EQ(a.HasLinkVariants, b.HasLinkVariants);
  ASSERT_EQ(a.LinkVariants != nullptr, b.LinkVariants != nullptr);
  if (a.LinkVariants) {
    EXPECT_TRUE(*a.LinkVariants == *b.LinkVariants);
  }
  EXPECT_TRUE(*a.GetFont() == *b.GetFont());
}

// The memo's result for the element taken into Entry (pushed on the stack
// for the time of the take), checked against the element worked out anew.
void TakeAndCheck(Cascade& c, TStyleMemo& memo, const TProperties& parent, std::unique_ptr<TProperties>& entry,
                  const Element& e) {
  c.Stack.Items.push_back(std::move(entry));
  const bool taken = memo.Take(c.Stack.Last(), parent, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title);
  entry = std::move(c.Stack.Items.back());
  c.Stack.Items.pop_back();
  ASSERT_TRUE(taken);
  ExpectSameStyle(*entry, Work(c, e));
  c.Close();
}

// One element is worked out and kept, something changes (or nothing), and a
// second element is opened: the memo hands out the kept result only when
// everything it came from is the same, and what it hands out is what the
// cascade gives.
TEST(StyleMemoTest, AResultIsHandedOutOnlyWhenAllItCameFromIsTheSame) {
  const Element b{"b"};
  const Element link{"a", "", "", "link"};
  struct Case {
    const char* Name;
    const char* Css;
    Element First, Second;
    std::function<void(Cascade&, TProperties& parent)> Change;
    bool Taken;
  };
  const std::function<void(Cascade&, TProperties&)> none = [](Cascade&, TProperties&) {};
  const Case cases[] = {
      {"alike", "", b, b, none, true},
      {"a link alike", "a:visited { color: green }", link, link, none, true},
      {"rules with ancestors for other tags", "ul i { color: red }", b, b, none, true},
      {"parent's colour", "", b, b, [](Cascade&, TProperties& p) { p.Values[piColor] = std::int32_t{0x123456}; },
       false},
      {"parent's font size", "", link, link,
       [](Cascade&, TProperties& p) {
         p.Values[piFontSize] = 20.0;
         p.CachedFont.reset();
       },
       false},
      {"parent's face", "", b, b,
       [](Cascade&, TProperties& p) {
         p.Values[piFontFamily] = std::string("Courier New");
         p.CachedFont.reset();
       },
       false},
      {"parent's character set", "", b, b, [](Cascade&, TProperties& p) { p.AssignCharset(128); }, false},
      {"parent's title", "", b, b, [](Cascade&, TProperties& p) { p.Title = "tip"; }, false},
      {"parent's font background", "", b, b, [](Cascade&, TProperties& p) { p.FontBackground = 0x00FF00; }, false},
      {"parent's link looks", "", b, b,
       [](Cascade&, TProperties& p) {
         p.HasLinkVariants = true;
         p.LinkVariants = std::make_unique<TFontInfoArray>();
         p.LinkVariants->Infos[1].Color = 0x0000AA;
       },
       false},
      {"class", ".x { color: red }", b, {"b", "x"}, none, false},
      {"ID", "#k { color: red }", b, {"b", "", "k"}, none, false},
      {"pseudo-class", "", {"a"}, link, none, false},
      {"title", "", b, {"b", "", "", "", "tip"}, none, false},
      {"a rule added to the sheet", "", b, b, [](Cascade& c, TProperties&) { c.Rules("b { color: red }"); }, false},
      {"default point size", "", b, b, [](Cascade&, TProperties&) { DefaultPointSize = 14; }, false},
      {"a rule with ancestors", "p b { color: red }", b, b, none, false},
      {"a link's hover rule with ancestors", "p a:hover { color: red }", link, link, none, false},
  };
  const double pointSize = DefaultPointSize;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Cascade c;
    c.Rules(k.Css);
    TProperties& parent = c.Open("p");
    TStyleMemo memo;
    memo.Keep(Work(c, k.First), parent, c.Sheet, k.First.Tag, k.First.Class, k.First.Id, k.First.Pseudo, k.First.Title);
    c.Close();
    k.Change(c, parent);
    const Element& e = k.Second;
    TProperties& worked = Work(c, e);
    TProperties& taken = c.Stack.Push();
    EXPECT_EQ(memo.Take(taken, parent, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title), k.Taken);
    if (k.Taken) ExpectSameStyle(taken, worked);
    EXPECT_EQ(memo.Taken(), k.Taken ? 1 : 0);
    DefaultPointSize = pointSize;
  }
}

// An entry handed out finds the font of the one handed out before it when
// its font is asked for, unless what the font comes from is no longer the
// same: its values, character set and font background, the default point
// size or the font-metrics service (and the faces it has).
TEST(StyleMemoTest, AnEntryHandedOutTakesTheFontOfWhatItHoldsWhenItIsAskedFor) {
  const Element b{"b"};
  TFixedFontMetrics verdanaOnly;
  verdanaOnly.Installed = {"verdana"};
  std::optional<ScopedFontMetricsService> scoped;
  struct Case {
    const char* Name;
    std::function<void(TProperties&)> Change;
    // Done to every entry before its font is asked for.
    std::function<void(TProperties&)> Prepare = [](TProperties&) {};
  };
  // The entries are changed through their members, as the parser changes
  // them (which tells the memo they changed).
  const Case cases[] = {
      {"nothing", [](TProperties&) {}},
      {"colour", [](TProperties& p) { p.MergeValue(piColor, std::int32_t{0x123456}); }},
      {"size", [](TProperties& p) { p.MergeValue(piFontSize, std::int32_t{20}); }},
      {"face", [](TProperties& p) { p.MergeValue(piFontFamily, std::string("Courier New")); }},
      {"style", [](TProperties& p) { p.MergeValue(piFontStyle, std::string("italic")); }},
      {"weight", [](TProperties& p) { p.MergeValue(piFontWeight, std::string("normal")); }},
      {"decoration", [](TProperties& p) { p.MergeValue(piTextDecoration, std::string("underline")); }},
      {"character set", [](TProperties& p) { p.AssignCharset(128); }},
      {"font background",
       [](TProperties& p) {
         p.MergeValue(piBackgroundColor, std::int32_t{0x00FF00});
         p.SetFontBackground();
       }},
      // A size in words is read in points of the default size when the font is made.
      {"default point size", [](TProperties&) { DefaultPointSize = 15; },
       [](TProperties& p) { p.MergeValue(piFontSize, std::string("larger")); }},
      {"service",
       [&](TProperties&) {
         if (!scoped) scoped.emplace(&verdanaOnly);
       }},
  };
  const double pointSize = DefaultPointSize;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Cascade c;
    c.Rules("b { font-family: Arial, Verdana; font-size: medium }");
    TProperties& parent = c.Open("p");
    TStyleMemo memo;
    memo.Keep(Work(c, b), parent, c.Sheet, b.Tag, b.Class, b.Id, b.Pseudo, b.Title);
    c.Close();
    // The first entry handed out works its font out and leaves it.
    TProperties& first = c.Stack.Push();
    ASSERT_TRUE(memo.Take(first, parent, c.Sheet, b.Tag, b.Class, b.Id, b.Pseudo, b.Title));
    k.Prepare(first);
    const TMyFont firstFont = first.CachedFontRef();
    c.Close();
    TProperties& taken = c.Stack.Push();
    ASSERT_TRUE(memo.Take(taken, parent, c.Sheet, b.Tag, b.Class, b.Id, b.Pseudo, b.Title));
    k.Prepare(taken);
    k.Change(taken);
    const TMyFont font = taken.CachedFontRef();
    c.Close();
    TProperties& worked = Work(c, b);
    k.Prepare(worked);
    k.Change(worked);
    EXPECT_TRUE(font == worked.CachedFontRef());
    EXPECT_EQ(std::string(k.Name) == "nothing", font == firstFont);
    c.Close();
    scoped.reset();
    DefaultPointSize = pointSize;
  }
}

// The kept results are those of the last elements opened: a page that
// alternates between a few kinds of element finds each again.
TEST(StyleMemoTest, TheLastFewKindsOfElementAreFoundAgain) {
  Cascade c;
  c.Rules(".x { color: red } i { font-size: 20pt }");
  TProperties& parent = c.Open("p");
  TStyleMemo memo;
  const Element kinds[] = {{"b"}, {"i"}, {"b", "x"}, {"a", "", "", "link"}, {"font"}};
  for (const Element& e : kinds) {
    memo.Keep(Work(c, e), parent, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title);
    c.Close();
  }
  for (const Element& e : kinds) {
    SCOPED_TRACE(e.Tag + "." + e.Class);
    TProperties& worked = Work(c, e);
    TProperties& taken = c.Stack.Push();
    ASSERT_TRUE(memo.Take(taken, parent, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title));
    ExpectSameStyle(taken, worked);
    c.Close();
    c.Close();
  }
  memo.Clear();
  TProperties& taken = c.Stack.Push();
  EXPECT_FALSE(memo.Take(taken, parent, c.Sheet, "b", "", "", "", ""));
}

// The parser opens elements in the entries of elements closed before: a
// result handed out into an entry another element left (with other values,
// margins, a font, link looks and an inline style) is what the cascade gives
// in a fresh entry, and so is an entry made fresh again.
TEST(StyleMemoTest, AnEntryLeftByAnotherElementIsSetWhole) {
  Cascade c;
  c.Rules(".x { color: red; margin-left: 7px; z-index: 3 } a:visited { color: green } b { font-size: 20pt }");
  TProperties& parent = c.Open("p");
  TStyleMemo memo;
  const Element b{"b"};
  memo.Keep(Work(c, b), parent, c.Sheet, b.Tag, b.Class, b.Id, b.Pseudo, b.Title);
  c.Close();
  const Element others[] = {{"div", "x", "k", "", "tip"}, {"a", "", "", "link"}, {"td", "x"}};
  for (const Element& other : others) {
    SCOPED_TRACE(other.Tag);
    Work(c, other);
    // The other element is closed; its entry is opened again over the parent.
    std::unique_ptr<TProperties> left = std::move(c.Stack.Items.back());
    c.Stack.Items.pop_back();
    left->Values[piWidth] = std::string("50%");
    left->Values[piZIndex] = std::int32_t{9};
    left->CachedFontRef();
    TProperties inlineStyle;
    left->InlineStyle = &inlineStyle;
    left->FontMade = nullptr;
    ASSERT_TRUE(memo.Take(*left, parent, c.Sheet, b.Tag, b.Class, b.Id, b.Pseudo, b.Title));
    TProperties& worked = Work(c, b);
    ExpectSameStyle(*left, worked);
    EXPECT_EQ(left->InlineStyle, nullptr);
    c.Close();
    TProperties& reset = Work(c, other);
    reset.CachedFontRef();
    reset.Reset();
    EXPECT_FALSE(reset.CachedFont.has_value());
    EXPECT_EQ(reset.InlineStyle, nullptr);
    EXPECT_EQ(reset.FontMade, nullptr);
    const TProperties fresh;
    ExpectSameStyle(reset, fresh);
    c.Close();
  }
}

// One entry opened again and again for elements of different kinds, as the
// parser reuses the entries of closed elements: each time it holds what the
// cascade gives for the element, whichever kept result it held before.
TEST(StyleMemoTest, AnEntryHandedOutOneResultAfterAnotherHoldsEachWhole) {
  Cascade c;
  c.Rules(".x { color: red; margin-left: 7px } i { font-size: 20pt; z-index: 4 } b { width: 50% }");
  TProperties& parent = c.Open("p");
  TStyleMemo memo;
  const Element kinds[] = {{"b"}, {"i"}, {"b", "x"}, {"a", "", "", "link"}, {"span"}};
  for (const Element& e : kinds) {
    memo.Keep(Work(c, e), parent, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title);
    c.Close();
  }
  std::unique_ptr<TProperties> entry = std::make_unique<TProperties>();
  for (int round = 0; round < 2; ++round)
    for (const Element& e : kinds) {
      SCOPED_TRACE(e.Tag + "." + e.Class);
      ASSERT_NO_FATAL_FAILURE(TakeAndCheck(c, memo, parent, entry, e));
    }
}

// The same, with the entry changed after each result the way the parser
// changes an element's entry (its attributes, a style merged in): the next
// result sets the values changed as well as those the two results differ in.
TEST(StyleMemoTest, AnEntryChangedAfterAResultHoldsTheNextWhole) {
  Cascade c;
  c.Rules(".x { color: red; margin-left: 7px } i { font-size: 20pt; z-index: 4 } b { width: 50% }");
  TProperties& parent = c.Open("p");
  TStyleMemo memo;
  const Element kinds[] = {{"b"}, {"i"}, {"b", "x"}, {"b"}, {"i"}, {"a", "", "", "link"}, {"b"}};
  for (const Element& e : kinds) {
    memo.Keep(Work(c, e), parent, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title);
    c.Close();
  }
  const std::function<void(TProperties&)> changes[] = {
      [](TProperties& p) { p.SetFromAttribute(piColor, std::int32_t{0x123456}); },
      [](TProperties& p) { p.SetPropertyValue(piBorderTopStyle, "solid"); },
      [](TProperties& p) { p.SetPropertyValue(piBorderStyle, "dotted"); },
      [](TProperties& p) { p.MergeValue(piMarginLeft, std::int32_t{5}); },
      [](TProperties& p) {
        p.SetFromAttribute(piFontSize, 30.0);
        p.SetFromAttribute(piWidth, std::int32_t{12});
      },
      [](TProperties& p) { p.SetFontBackground(); },
      [](TProperties& p) { p.AssignCharset(1); },
  };
  std::unique_ptr<TProperties> entry = std::make_unique<TProperties>();
  std::size_t change = 0;
  for (int round = 0; round < 3; ++round)
    for (const Element& e : kinds) {
      SCOPED_TRACE(e.Tag + "." + e.Class + " after change " + std::to_string(change));
      ASSERT_NO_FATAL_FAILURE(TakeAndCheck(c, memo, parent, entry, e));
      changes[change % std::size(changes)](*entry);
      ++change;
    }
}

// An element that rules with ancestors can reach is kept with which of them
// reached it, when the parser's stack is given: it is handed out where the
// same rules reach it (none, or the same ones) and not where others do; an
// element with a pseudo-class is not kept so.
TEST(StyleMemoTest, AnElementReachedByRulesWithAncestorsIsHandedOutWhereTheSameReachIt) {
  const char* const css = "div.x b { color: red } div.x p b { font-size: 20pt } span b { font-style: italic }";
  struct Case {
    const char* Name;
    const char* FirstAbove;  // the class of the DIV above the paragraph
    const char* SecondAbove;
    Element Opened;
    bool Taken;
  };
  const Case cases[] = {
      {"the same rules reach it", "x", "x", {"b"}, true},
      {"none reaches it either time", "y", "z", {"b"}, true},
      {"rules reach it only the first time", "x", "y", {"b"}, false},
      {"rules reach it only the second time", "y", "x", {"b"}, false},
      {"a link", "x", "x", {"a", "", "", "link"}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Cascade c;
    c.Rules(std::string(css) + " div.x a { color: green }");
    const Element& e = k.Opened;
    c.Open("div", k.FirstAbove);
    TProperties& first = c.Open("p");
    TStyleMemo memo;
    memo.Keep(Work(c, e), first, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title, &c.Stack);
    c.Close();
    c.Close();
    c.Close();
    c.Open("div", k.SecondAbove);
    TProperties& second = c.Open("p");
    const TProperties& worked = Work(c, e);
    // Kept apart: the entry below is the paragraph's again when it is taken.
    const std::unique_ptr<TProperties> cascaded = std::move(c.Stack.Items.back());
    c.Stack.Items.pop_back();
    TProperties& taken = c.Stack.Push();
    EXPECT_EQ(memo.Take(taken, second, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title, &c.Stack), k.Taken);
    if (k.Taken) ExpectSameStyle(taken, worked);
    // Without the stack the element is never handed out.
    TProperties& again = c.Stack.Push();
    EXPECT_FALSE(memo.Take(again, second, c.Sheet, e.Tag, e.Class, e.Id, e.Pseudo, e.Title));
  }
}

}  // namespace
}  // namespace qx::html
