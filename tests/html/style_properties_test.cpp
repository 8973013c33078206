/*
 * Checks one property set on its own, with no style sheet or element stack around it. The cases
 * follow a set's life: what a new one answers, what it takes from a parent, how setters spread one
 * value over several properties, how readers turn stored text into numbers and enums, and what
 * merging a rule leaves alone. Many inputs go straight into Values, which skips the setters, so a
 * reader is tested on exactly the text given.
 */
#include "html/style_properties.h"

#include <gtest/gtest.h>

#include <set>

namespace qx::html {
namespace {

TEST(PropertiesTest, NewSetAnswersItsDefaults) {
  TProperties p;
  EXPECT_EQ(p.GetVisibility(), viVisible);
  EXPECT_EQ(p.GetZIndex(), 0);
  EXPECT_EQ(p.GetPosition(), posStatic);
  EXPECT_EQ(p.GetBulletStyle(), lbBlank);
  EXPECT_FALSE(p.DisplayNone());
  EXPECT_EQ(p.GetOwnBackground(), NoColor);
  EXPECT_EQ(p.FontBackground, NoColor);
  EXPECT_EQ(std::get<std::int32_t>(p.Values[piMarginTop]), NoValue);
  EXPECT_TRUE(IsEmptyValue(p.Values[piColor]));
  // Every value: the box lengths and offsets unset, the stacking order 0,
  // the rest empty.
  for (int i = 0; i < kPropertyCount; ++i) {
    // Relies on the lengths and offsets lying together from piMarginTop to piLeft in the enum: a
    // property inserted between them is expected to start as NoValue, which is not the same as an
    // empty value.
    const PropValue expected = i >= piMarginTop && i <= piLeft ? PropValue(NoValue)
                               : i == piZIndex                 ? PropValue(std::int32_t{0})
                                                               : PropValue();
    EXPECT_TRUE(p.Values[static_cast<std::size_t>(i)] == expected) << kPropertyNames[i];
  }
  int index = -1;
  EXPECT_TRUE(FindPropIndex("page-break-inside", index));
  EXPECT_EQ(index, piPageBreakInside);
  // One capital is enough to miss: the lookup does not fold case.
  EXPECT_FALSE(FindPropIndex("Color", index));
}

// Parent values are marked "p" and the child's "c", so each result shows whether Inherit copied,
// reset or left it. Properties outside the copied set and the length range keep what the child
// held, so a reused entry must be cleaned before it inherits.
TEST(PropertiesTest, InheritCopiesResetsOrKeepsEachProperty) {
  TProperties parent;
  for (int i = 0; i < kPropertyCount; ++i) parent.Values[static_cast<std::size_t>(i)] = std::string("p");
  // Replaces the text marker with a real size, from which the child's em and ex are worked out.
  parent.Values[piFontSize] = 12.0;
  parent.Title = "tip";
  parent.Charset = 204;
  parent.CodePage = 1251;
  TProperties child;
  for (int i = 0; i < kPropertyCount; ++i) child.Values[static_cast<std::size_t>(i)] = std::string("c");
  child.Inherit(parent);
  // Unlike in CSS, the z-index is handed down too.
  const std::set<int> copied = {piFontFamily,     piFontSize,       piFontStyle,  piFontWeight, piTextAlign,
                                piTextDecoration, piColor,          piVisibility, piLineHeight, piZIndex,
                                piListStyleType,  piListStyleImage, piTextIndent};
  for (int i = 0; i < kPropertyCount; ++i) {
    const PropValue& v = child.Values[static_cast<std::size_t>(i)];
    if (copied.count(i))
      EXPECT_EQ(v, parent.Values[static_cast<std::size_t>(i)]) << kPropertyNames[i];
    else if (i >= piMarginTop && i <= piLeft)
      EXPECT_EQ(v, PropValue(NoValue)) << kPropertyNames[i];
    else
      EXPECT_EQ(v, PropValue(std::string("c"))) << kPropertyNames[i];
  }
  EXPECT_EQ(child.Title, "tip");
  EXPECT_EQ(child.CodePage, 1251);
  // Em and ex from the parent's font (12 points = 16 pixels with the fixed metrics).
  EXPECT_EQ(child.EmSize, 16);
  EXPECT_EQ(child.ExSize, 8);
}

TEST(PropertiesTest, SettersFanOutAndJudgeColours) {
  TProperties p;
  // Spreading goes both ways: one side's style also sets the shorthand, and the shorthand
  // overwrites all four sides, including the left one set here.
  p.SetPropertyValue(piBorderLeftStyle, "dotted");
  EXPECT_EQ(TextOf(p.Values[piBorderStyle]), "dotted");
  p.SetPropertyByName("border-style", "solid");
  for (int i : {piBorderTopStyle, piBorderRightStyle, piBorderBottomStyle, piBorderLeftStyle})
    EXPECT_EQ(TextOf(p.Values[static_cast<std::size_t>(i)]), "solid");
  // Text that is no colour still has an effect: the text colour becomes 0, the background NoColor.
  p.SetPropertyValue(piColor, "no colour");
  p.SetPropertyValue(piBackgroundColor, "no colour");
  EXPECT_EQ(std::get<std::int32_t>(p.Values[piColor]), 0);
  EXPECT_EQ(std::get<std::int32_t>(p.Values[piBackgroundColor]), NoColor);
  p.SetPropertyValue(piVisibility, "hidden");
  EXPECT_EQ(p.GetVisibility(), viHidden);
  p.SetPropertyValue(piVisibility, "collapse");
  EXPECT_EQ(p.GetVisibility(), viHidden);
  // An unknown name must simply be passed over; the call has only to return.
  p.SetPropertyByName("no-such-property", "1");
  p.AssignCharset(1);
  EXPECT_EQ(p.Charset, 1);
  EXPECT_EQ(p.CodePage, 1252);
  p.AssignCharset(128);
  EXPECT_EQ(p.CodePage, 932);
}

TEST(PropertiesTest, Readers) {
  TProperties p;
  p.EmSize = 16;
  // Not half of the em, so 2ex gives 12 and could not be mistaken for a share of the em (16).
  p.ExSize = 6;
  struct LineHeight {
    const char* text;
    int expected;
  } lineHeights[] = {{"1.5", 24}, {"normal", 0}, {"150%", 24}, {"2em", 32}, {"20px", 20}};
  // Factors and percentages scale the argument: 1.5 and 150% of 16 both give 24. "normal" gives 0.
  for (const LineHeight& c : lineHeights) {
    p.Values[piLineHeight] = std::string(c.text);
    EXPECT_EQ(p.GetLineHeight(16), c.expected) << c.text;
  }
  bool percent = false;
  p.Values[piTextIndent] = std::string("10%");
  EXPECT_EQ(p.GetTextIndent(percent), 10);
  EXPECT_TRUE(percent);
  p.Values[piTextIndent] = std::string("2ex");
  // The flag is still true from the percentage, so this also shows that a plain length clears it.
  EXPECT_EQ(p.GetTextIndent(percent), 12);
  EXPECT_FALSE(percent);

  EXPECT_EQ(UrlFromValue(std::string("url('a.gif')")), "a.gif");
  EXPECT_EQ(UrlFromValue(std::string("url(a.gif)")), "a.gif");
  EXPECT_EQ(UrlFromValue(std::string("none")), "");
  // Starts non-empty to show that "none" counts as a given value: the reader returns true and
  // empties the text.
  std::string url = "x";
  p.Values[piBackgroundImage] = std::string("none");
  EXPECT_TRUE(p.GetBackgroundImage(url));
  EXPECT_EQ(url, "");
  p.Values[piBackgroundImage] = std::string("url(\"bg.png\")");
  EXPECT_TRUE(p.GetBackgroundImage(url));
  EXPECT_EQ(url, "bg.png");

  ItemAlign align = ANone;
  p.Values[piVerticalAlign] = std::string("text-top");
  EXPECT_TRUE(p.GetVerticalAlign(align));
  EXPECT_EQ(align, ATop);
  p.Values[piFloat] = std::string("right");
  EXPECT_TRUE(p.GetFloat(align));
  EXPECT_EQ(align, ARight);
  ClearSide side = clrNone;
  p.Values[piClear] = std::string("both");
  EXPECT_TRUE(p.GetClear(side));
  EXPECT_EQ(side, clrBoth);
  p.Values[piListStyleType] = std::string("upper-roman");
  EXPECT_EQ(p.GetBulletStyle(), lbUpperRoman);
  p.Values[piZIndex] = std::string("x");
  EXPECT_EQ(p.GetZIndex(), 0);
  p.Values[piPageBreakAfter] = std::string("always");
  p.Values[piPageBreakInside] = std::string("avoid");
  // Each flag starts opposite to its expected result, so GetPageBreaks has to write all three,
  // even the one whose property was never set.
  bool before = true, after = false, keep = false;
  p.GetPageBreaks(before, after, keep);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_TRUE(keep);
}

// A rule that sets only the weight still holds NoValue in its lengths. If MergeFrom copied those,
// the element's 20px margin would be lost.
TEST(PropertiesTest, MergeFromSkipsLengthsThatWereNeverGiven) {
  TProperties rule;
  rule.SetPropertyByName("font-weight", "bold");
  TProperties element;
  // Written directly, so Explicit stays false for the margin; the merge marks only the weight.
  element.Values[piMarginLeft] = std::string("20px");
  element.MergeFrom(rule);
  EXPECT_EQ(TextOf(element.Values[piMarginLeft]), "20px");
  EXPECT_FALSE(element.Explicit[piMarginLeft]);
  EXPECT_TRUE(element.Explicit[piFontWeight]);
}

}  // namespace
}  // namespace qx::html
