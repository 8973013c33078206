/*
 * Keeps an element's style as an array of tagged values and works out from it what layout needs.
 * An entry is pushed, takes its parent's values in Inherit, has rule values laid over them by
 * MergeValue and gaps filled by SetFromAttribute; the getters then read the result. Explicit parts
 * an element's own values from inherited ones, while Stamp, ValuesFrom and ValuesChanged tell
 * whether an entry still holds what it did. CachedFontRef makes the font on first use, so the font
 * values must be settled by then. Closed entries are reused, as whole objects in TPropStack and as
 * raw memory in operator new.
 */
#include "html/style_properties.h"

#include <atomic>
#include <cmath>
#include <iterator>
#include <utility>

#include "platform/core/font_metrics_service.h"
#include "platform/core/number_text.h"
#include "platform/core/sanitizers.h"
#include "platform/core/text.h"

namespace qx::html {

// The order must be that of TPropIndex, since a name's place here is used as the index of its
// value. The compiler rejects a name too many, but a missing one would leave a null pointer at the
// end for FindPropIndex to compare with.
const char* const kPropertyNames[kPropertyCount] = {
    "font-family",
    "font-size",
    "font-style",
    "font-weight",
    "text-align",
    "text-decoration",
    "border-style",
    "color",
    "background-color",
    "border-color",
    "margin-top",
    "margin-right",
    "margin-bottom",
    "margin-left",
    "padding-top",
    "padding-right",
    "padding-bottom",
    "padding-left",
    "border-top-width",
    "border-right-width",
    "border-bottom-width",
    "border-left-width",
    "border-top-style",
    "border-right-style",
    "border-bottom-style",
    "border-left-style",
    "width",
    "height",
    "top",
    "left",
    "visibility",
    "line-height",
    "background-image",
    "background-position",
    "background-repeat",
    "vertical-align",
    "position",
    "z-index",
    "list-style-type",
    "list-style-image",
    "float",
    "clear",
    "text-indent",
    "page-break-before",
    "page-break-after",
    "page-break-inside",
    "display",
};

// Compares the names exactly, case included, one after the other. On a miss index is left as it
// was, so it may be read after a true result alone.
bool FindPropIndex(std::string_view name, int& index) {
  for (int i = 0; i < kPropertyCount; ++i)
    if (name == kPropertyNames[i]) {
      index = i;
      return true;
    }
  return false;
}

// Cuts the address out of a url(...) value: for url("a.png") the first four characters go, the
// text ends at the first ')' and the quotes are dropped, which leaves a.png. A value without
// "url(" gives an empty string, which GetBackgroundImage takes as no image.
std::string UrlFromValue(const PropValue& value) {
  const std::string& t = TextOf(value);
  if (t.find("url(") == std::string::npos) return {};
  std::string s = t.size() > 4 ? t.substr(4) : std::string();
  const std::size_t close = s.find(')');
  if (close != std::string::npos) s.erase(close);
  if (s.size() > 2 && (s[0] == '"' || s[0] == '\'')) {
    s.pop_back();
    s.erase(0, 1);
  }
  return s;
}

namespace {

// What an element takes from its parent: these values as they are; the
// margins, paddings, borders, sizes and offsets (piMarginTop to piLeft)
// start unset; the others keep what the entry holds.
constexpr int kInheritedProps[] = {piFontFamily,     piFontSize,       piFontStyle,  piFontWeight, piTextAlign,
                                   piTextDecoration, piColor,          piVisibility, piLineHeight, piZIndex,
                                   piListStyleType,  piListStyleImage, piTextIndent};
// TInheritedValues has kInheritedCount places and is walked by the position in this list, so a
// longer list with the old count would write past its end.
static_assert(std::size(kInheritedProps) == kInheritedCount);

bool IsNullOrEmpty(const PropValue& v) { return IsEmptyValue(v); }

bool IsTextEqual(const PropValue& v, std::string_view s) { return IsTextValue(v) && TextOf(v) == s; }

// A word counts as bold when it contains "bold", so "bolder" does too; otherwise its number
// decides, with 600 as the lowest bold weight. "700" is bold, while "normal" is no number, reads
// as 0 and is not.
bool IsWeightBold(const PropValue& v) {
  // Asked for every element's font: a number or a word is read as it
  // stands, without its text made first.
  if (const auto* weight = std::get_if<std::int32_t>(&v)) return *weight >= 600;
  if (std::holds_alternative<std::monostate>(v)) return false;
  if (const auto* text = std::get_if<TStyleText>(&v)) {
    const std::string& word = text->Str();
    return word.find("bold") != std::string::npos || StrToIntDef(word, 0) >= 600;
  }
  // What is left here is neither a whole number, a style text nor empty, so it goes through its
  // text form and the same two tests.
  const std::string text = ValueToText(v);
  if (text.find("bold") != std::string::npos) return true;
  return StrToIntDef(text, 0) >= 600;
}

// True when the face's name has "dings" in it, in any case (a symbol font).
bool IsSymbolFace(std::string_view name) {
  constexpr std::string_view kDings = "dings";
  // Adding the length to i, rather than taking it from the name's size, keeps the unsigned
  // arithmetic right for names shorter than five characters. In "Wingdings", nine long, i goes up
  // to 4, where the match is.
  for (std::size_t i = 0; i + kDings.size() <= name.size(); ++i) {
    std::size_t k = 0;
    while (k < kDings.size() && LowCase(name[i + k]) == kDings[k]) ++k;
    if (k == kDings.size()) return true;
  }
  return false;
}

}  // namespace

namespace {

// A fresh entry's value: the margins, paddings, borders, sizes and offsets
// unset, the stacking order 0, the others empty (as ResetValue makes it).
PropValue FreshValue(std::size_t i) {
  // The range test leans on the enum keeping the box values from piMarginTop to piLeft in one run.
  // Inherit, ResetValue and MergeValue use the same range, so a new property placed inside it is
  // treated as a box value by all of them.
  if (i >= piMarginTop && i <= piLeft) return PropValue(std::in_place_index<1>, NoValue);
  if (i == piZIndex) return PropValue(std::in_place_index<1>, 0);
  return PropValue();
}

// Every value made in its place at once (an entry is made for nearly every
// element opened).
template <std::size_t... I>
std::array<PropValue, sizeof...(I)> FreshValues(std::index_sequence<I...>) {
  // The pack expands to one FreshValue call per index, in order, and each result is built directly
  // in its element of the array, with no empty array assigned over afterwards.
  return {{FreshValue(I)...}};
}

}  // namespace

TProperties::TProperties() : Values(FreshValues(std::make_index_sequence<kPropertyCount>{})) {}

TProperties::~TProperties() = default;

void TProperties::Reset() {
  Stamp = 0;
  ValuesFrom = 0;
  // CachedFontMade can keep its old number: CachedFontRef sets it to 0 before it fills an empty
  // CachedFont, and KeptRunFont calls that first.
  CachedFont.reset();
  // The entry does not own what FontMade and InlineStyle point to, so both are let go without
  // being freed.
  FontMade = nullptr;
  HasLinkVariants = false;
  Tag.clear();
  ElemClass.clear();
  ElemId.clear();
  Pseudo.clear();
  Title.clear();
  InlineStyle = nullptr;
  FontBackground = NoColor;
  Charset = 0;
  CodePage = 0;
  EmSize = 0;
  ExSize = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) ResetValue(i);
  Explicit.fill(false);
  LinkVariants.reset();
}

// ---- setting values -----------------------------------------------------------

void TProperties::SetPropertyValue(int index, const std::string& text) {
  // Cleared ahead of the range test, so even a call with a bad index leaves the entry without a
  // name. That costs a comparison later but can never make a changed entry look unchanged.
  Stamp = 0;
  if (index < 0 || index >= kPropertyCount) return;
  // One bit per property: the highest index is 46, so a 64-bit mask holds them all. The constant
  // has to be 64 bits wide, as shifting a plain int that far is undefined.
  ValuesChanged |= std::uint64_t{1} << index;
  switch (index) {
    case piBorderStyle:
      // The shorthand is stored in its own slot and in the four sides, each with its own changed
      // bit, since GetBoxValues reads the sides and HasBorderStyle the shorthand.
      for (int i : {piBorderStyle, piBorderTopStyle, piBorderRightStyle, piBorderBottomStyle, piBorderLeftStyle}) {
        Values[static_cast<std::size_t>(i)] = text;
        ValuesChanged |= std::uint64_t{1} << i;
      }
      break;
    case piBorderTopStyle:
    case piBorderRightStyle:
    case piBorderBottomStyle:
    case piBorderLeftStyle:
      // HasBorderStyle looks at the shorthand slot alone, so a style given for a single side is
      // written there as well.
      Values[piBorderStyle] = text;
      ValuesChanged |= std::uint64_t{1} << piBorderStyle;
      Values[static_cast<std::size_t>(index)] = text;
      break;
    case piColor:
    case piBackgroundColor:
    case piBorderColor: {
      std::int32_t c = 0;
      // The slot gets a number whether or not the text is a colour, because the colour readers
      // take whole numbers. Text that cannot be parsed gives 0 for the text colour and NoColor for
      // the background and border.
      if (ParseColor(text, false, c))
        Values[static_cast<std::size_t>(index)] = c;
      else
        Values[static_cast<std::size_t>(index)] = index == piColor ? std::int32_t{0} : NoColor;
      break;
    }
    case piVisibility:
      // Words other than these two leave the old value in place; the changed bit set above then
      // marks a value that may have changed, which is harmless.
      if (text == "visible")
        Values[piVisibility] = std::int32_t{viVisible};
      else if (text == "hidden")
        Values[piVisibility] = std::int32_t{viHidden};
      break;
    default: Values[static_cast<std::size_t>(index)] = text;
  }
}

void TProperties::SetPropertyByName(std::string_view name, const std::string& text) {
  int index;
  if (FindPropIndex(name, index)) SetPropertyValue(index, text);
}

// An attribute yields to a value already marked explicit, whether a merged rule or an earlier
// attribute set it. The rules therefore have to be merged first, and of two attributes for one
// property the first wins.
void TProperties::SetFromAttribute(int index, const PropValue& value) {
  if (index < 0 || index >= kPropertyCount || Explicit[static_cast<std::size_t>(index)]) return;
  Stamp = 0;
  AssignValue(Values[static_cast<std::size_t>(index)], value);
  ValuesChanged |= std::uint64_t{1} << index;
  Explicit[static_cast<std::size_t>(index)] = true;
  // The link looks are kept as finished font descriptions and not worked out again from Values, so
  // a family, size or colour set here has to be written into each of them too.
  if (!HasLinkVariants || !LinkVariants) return;
  for (ThtFontInfo& info : LinkVariants->Infos) {
    if (index == piFontFamily)
      info.Name = ValueToText(value);
    else if (index == piFontSize)
      info.Size = IntOf(value);
    else if (index == piColor)
      info.Color = IntOf(value);
  }
}

// Takes the values alone: the Explicit flags, the cached font and the character set stay those of
// this entry. ValuesFrom is dropped because the whole array changes, which single changed bits do
// not describe.
void TProperties::CopyValues(const TProperties& source) {
  Stamp = 0;
  ValuesFrom = 0;
  Values = source.Values;
}

std::uint64_t TProperties::NewStamp() {
  // Taken from the shared count a block at a time.
  static std::atomic<std::uint64_t> shared{1};
  // With blocks of 65536 the first thread to ask gets 1 to 65536 and the next block starts at
  // 65537. The count starts at 1 so that 0 stays free to mean "not named".
  constexpr std::uint64_t kBlock = 1u << 16;
  thread_local std::uint64_t next = 0, end = 0;
  // Both start at 0, so a thread's first call fetches a block. Relaxed order is enough: the atomic
  // addition alone makes blocks distinct, and stamps are compared for equality, not for age across
  // threads.
  if (next == end) {
    next = shared.fetch_add(kBlock, std::memory_order_relaxed);
    end = next + kBlock;
  }
  return next++;
}

void TProperties::InitFromDefault(const TProperties& source) {
  Stamp = 0;
  ValuesFrom = 0;
  Values = source.Values;
  AssignCharset(source.Charset);
  Tag = "default";
}

void TProperties::AssignCharset(int charset) {
  Stamp = 0;
  // The engine realises no font to learn the character set: the set asked
  // for is the set used, and the code page follows from it.
  Charset = charset;
  // Set 1 is looked up as set 0, though Charset itself keeps the 1. A negative answer means no
  // code page is known, and the former one stays.
  const int cp = CodePageOfCharset(charset == 1 ? 0 : charset);
  if (cp >= 0) CodePage = cp;
}

// The background colour is not among the inherited values; FontBackground is what carries it down
// to text in nested elements. It is taken over when this element was given a background itself,
// otherwise the one from the parent stays.
void TProperties::SetFontBackground() {
  // Asked for most elements, and mostly changes nothing: the entry keeps
  // its stamp then.
  if (IsIntValue(Values[piBackgroundColor]) && Explicit[piBackgroundColor] &&
      FontBackground != std::get<std::int32_t>(Values[piBackgroundColor])) {
    Stamp = 0;
    FontBackground = std::get<std::int32_t>(Values[piBackgroundColor]);
  }
}

// ---- cascade ------------------------------------------------------------------

void TProperties::Inherit(const TProperties& parent) {
  Stamp = 0;
  ValuesFrom = 0;
  // Every element is opened through here: the lists of values are walked,
  // not every value asked what it does.
  for (const int i : kInheritedProps)
    AssignValue(Values[static_cast<std::size_t>(i)], parent.Values[static_cast<std::size_t>(i)]);
  for (int i = piMarginTop; i <= piLeft; ++i) {
    PropValue& v = Values[static_cast<std::size_t>(i)];
    if (std::int32_t* n = std::get_if<std::int32_t>(&v))
      *n = NoValue;
    else
      v = NoValue;
  }
  FontBackground = parent.FontBackground;
  Charset = parent.Charset;
  CodePage = parent.CodePage;
  Title = parent.Title;
  HasLinkVariants = parent.HasLinkVariants;
  if (HasLinkVariants && parent.LinkVariants) {
    if (!LinkVariants) LinkVariants = std::make_unique<TFontInfoArray>();
    LinkVariants->Assign(*parent.LinkVariants);
  }
  // Em and ex lengths of this element are measured against the parent's font, which is made here
  // if it was not yet. With a height of 16 and an internal leading of 3, EmSize is 13 and ExSize
  // 6, as the halving drops the fraction.
  const TFontMetricsInfo m = FontMetricsService().Metrics(parent.CachedFontRef().Spec());
  EmSize = m.Height - m.InternalLeading;
  ExSize = EmSize / 2;
}

// The em and ex sizes need no test, as they come from font values that are compared here. Title
// and the link looks are passed on by Inherit but are not compared, so a true result says nothing
// about them.
bool TProperties::InheritsAlike(const TProperties& other) const {
  for (const int i : kInheritedProps)
    if (!SameValue(Values[static_cast<std::size_t>(i)], other.Values[static_cast<std::size_t>(i)])) return false;
  return FontBackground == other.FontBackground && Charset == other.Charset && CodePage == other.CodePage;
}

bool TProperties::InheritsAlike(const TInheritedValues& kept) const {
  for (std::size_t k = 0; k < std::size(kInheritedProps); ++k)
    if (!SameValue(Values[static_cast<std::size_t>(kInheritedProps[k])], kept.Values[k])) return false;
  return FontBackground == kept.FontBackground && Charset == kept.Charset && CodePage == kept.CodePage;
}

// Position k in kept stands for property kInheritedProps[k], and the matching InheritsAlike reads
// it back by the same list. Reordering the list is fine as long as no set kept under the old order
// is compared later.
void TProperties::KeepInherited(TInheritedValues& kept) const {
  for (std::size_t k = 0; k < std::size(kInheritedProps); ++k)
    AssignValue(kept.Values[k], Values[static_cast<std::size_t>(kInheritedProps[k])]);
  kept.FontBackground = FontBackground;
  kept.Charset = Charset;
  kept.CodePage = CodePage;
}

void TProperties::KeepInherited(const TProperties& source) {
  Stamp = 0;
  ValuesFrom = 0;
  for (const int i : kInheritedProps)
    AssignValue(Values[static_cast<std::size_t>(i)], source.Values[static_cast<std::size_t>(i)]);
  FontBackground = source.FontBackground;
  Charset = source.Charset;
  CodePage = source.CodePage;
}

// Repeats a merged value in the looks of the enclosing link. LinkVariants must not be null here;
// MergeValue tests that before the call.
void TProperties::UpdateLinkVariant(int index, const PropValue& value) {
  Stamp = 0;
  for (ThtFontInfo& info : LinkVariants->Infos) {
    switch (index) {
      case piFontFamily: FirstInstalledFont(ValueToText(value), info.Name); break;
      case piFontSize:
        if (IsTextValue(value))
          info.Size = RoundHalfEven(FontSizeToPoints(TextOf(value), info.Size));
        else if (IsRealValue(value) || IsIntValue(value))
          info.Size = IntOf(value);  // a number here is points
        break;
      case piFontStyle:
        if (IsTextEqual(value, "italic") || IsTextEqual(value, "oblique"))
          info.Style |= fsItalic;
        else if (IsTextEqual(value, "normal"))
          info.Style &= static_cast<TFontStyleSet>(~fsItalic);
        break;
      case piFontWeight: {
        const std::string t = ValueToText(value);
        if (t.find("bold") != std::string::npos)
          info.Style |= fsBold;
        else if (t.find("normal") != std::string::npos)
          info.Style &= static_cast<TFontStyleSet>(~fsBold);
        else if (StrToIntDef(t, 0) >= 600)
          info.Style |= fsBold;
        break;
      }
      // Underline and line-through add up over several merges here, until "none" clears both;
      // GetFontInfo, which reads a single value, sets one or the other.
      case piTextDecoration:
        if (IsTextEqual(value, "underline"))
          info.Style |= fsUnderline;
        else if (IsTextEqual(value, "line-through"))
          info.Style |= fsStrikeOut;
        else if (IsTextEqual(value, "none"))
          info.Style &= static_cast<TFontStyleSet>(~(fsUnderline | fsStrikeOut));
        break;
      case piColor: info.Color = IntOf(value); break;
      case piBackgroundColor: info.Background = IntOf(value); break;
      default: break;
    }
  }
}

// Going through MergeValue value by value keeps empty ones from wiping what is there, marks the
// rest as explicit and brings the link looks along.
void TProperties::MergeFrom(const TProperties& source) {
  Stamp = 0;
  ValuesFrom = 0;
  for (int i = 0; i < kPropertyCount; ++i) MergeValue(i, source.Values[static_cast<std::size_t>(i)]);
}

// Unlike SetFromAttribute, this overwrites a value that is already explicit, so the last merge
// wins and rules have to come in rising order of precedence.
void TProperties::MergeValue(int i, const PropValue& v) {
  Stamp = 0;
  if (IsNullOrEmpty(v)) return;
  if (i < 0 || i >= kPropertyCount)
    ValuesFrom = 0;
  else
    ValuesChanged |= std::uint64_t{1} << i;
  switch (i) {
    // These seven are the values UpdateLinkVariant knows how to carry into the link looks; a
    // property added there needs its case here as well.
    case piFontFamily:
    case piFontSize:
    case piFontStyle:
    case piFontWeight:
    case piTextDecoration:
    case piColor:
    case piBackgroundColor:
      // The flag shields the value from SetFromAttribute and Reinherit, and lets GetOwnColor and
      // GetOwnBackground report it as the element's own.
      Explicit[static_cast<std::size_t>(i)] = true;
      AssignValue(Values[static_cast<std::size_t>(i)], v);
      if (HasLinkVariants && LinkVariants) UpdateLinkVariant(i, v);
      break;
    default:
      // NoValue is a whole number and so passes the empty test above, but for box values it means
      // unset; storing it would erase a margin or size set by an earlier rule.
      if (i >= piMarginTop && i <= piLeft && IsIntValue(v) && std::get<std::int32_t>(v) == NoValue) break;
      AssignValue(Values[static_cast<std::size_t>(i)], v);
      Explicit[static_cast<std::size_t>(i)] = true;
  }
}

// Takes the parent's values again after they changed. It goes by the Explicit flags, not by the
// list Inherit uses, so a value that was never set on this element is replaced, whichever property
// it is.
void TProperties::Reinherit(const TProperties& parent, TStyleList& styles, TPropStack& stack, int stackIndex) {
  Stamp = 0;
  ValuesFrom = 0;
  for (int i = 0; i < kPropertyCount; ++i)
    if (!Explicit[static_cast<std::size_t>(i)])
      AssignValue(Values[static_cast<std::size_t>(i)], parent.Values[static_cast<std::size_t>(i)]);
  // The cached font was made from the values just replaced, and CachedFontRef would go on
  // returning it while it is there.
  CachedFont.reset();
  if (LinkVariants) {
    // The parent's link looks come first; without them, an entry that is itself a link works out
    // its own anew, and any other entry drops looks that belonged to a link it is no longer
    // inside.
    if (parent.HasLinkVariants && parent.LinkVariants) {
      LinkVariants->Assign(*parent.LinkVariants);
    } else if (Pseudo == "link") {
      ComputeLinkVariants(styles, stack, stackIndex);
    } else {
      LinkVariants.reset();
      HasLinkVariants = false;
    }
  }
}

// ---- reading ------------------------------------------------------------------

bool TProperties::GetVerticalAlign(ItemAlign& align) const {
  const PropValue& v = Values[piVerticalAlign];
  if (!IsTextValue(v)) return false;
  const std::string& t = TextOf(v);
  if (t == "top" || t == "text-top")
    align = ATop;
  else if (t == "middle")
    align = AMiddle;
  else if (t == "baseline")
    align = ABaseline;
  else if (t == "bottom")
    align = ABottom;
  else
    return false;
  return true;
}

bool TProperties::GetFloat(ItemAlign& align) const {
  const PropValue& v = Values[piFloat];
  if (IsTextEqual(v, "left"))
    align = ALeft;
  else if (IsTextEqual(v, "right"))
    align = ARight;
  else if (IsTextEqual(v, "none"))
    align = ANone;
  else
    return false;
  return true;
}

bool TProperties::GetClear(ClearSide& side) const {
  const PropValue& v = Values[piClear];
  if (IsTextEqual(v, "left"))
    side = clrLeft;
  else if (IsTextEqual(v, "right"))
    side = clrRight;
  else if (IsTextEqual(v, "both"))
    side = clrBoth;
  else if (IsTextEqual(v, "none"))
    side = clrNone;
  else
    return false;
  return true;
}

BulletStyle TProperties::GetBulletStyle() const {
  // The order must be that of BulletStyle, since the place found is cast to it: "disc" is at 3,
  // which is lbDisc.
  static const char* const kNames[] = {"blank",       "circle", "decimal", "disc",        "lower-alpha",
                                       "lower-roman", "none",   "square",  "upper-alpha", "upper-roman"};
  const PropValue& v = Values[piListStyleType];
  if (!IsTextValue(v)) return lbBlank;
  for (int i = 0; i < 10; ++i)
    if (TextOf(v) == kNames[i]) return static_cast<BulletStyle>(i);
  return lbBlank;
}

std::string TProperties::GetBulletImage() const { return UrlFromValue(Values[piListStyleImage]); }

PositionKind TProperties::GetPosition() const {
  const PropValue& v = Values[piPosition];
  if (IsTextEqual(v, "absolute")) return posAbsolute;
  if (IsTextEqual(v, "relative")) return posRelative;
  return posStatic;
}

VisibilityKind TProperties::GetVisibility() const {
  const PropValue& v = Values[piVisibility];
  // Text or an empty value counts as visible, so the number viHidden is needed to hide an element.
  return IsIntValue(v) && std::get<std::int32_t>(v) == viHidden ? viHidden : viVisible;
}

int TProperties::GetZIndex() const { return IntOf(Values[piZIndex]); }

bool TProperties::DisplayNone() const { return IsTextEqual(Values[piDisplay], "none"); }

int TProperties::GetLineHeight(int fontHeight) const {
  const PropValue& v = Values[piLineHeight];
  if (!IsTextValue(v)) return 0;
  double factor;
  // A bare number multiplies the font height, so "1.5" at a height of 16 gives 24. Text with a
  // unit is no number and is read as a length below; 0 above means that no line height was given.
  if (TryStrToFloat(TextOf(v), factor)) return RoundHalfEven(fontHeight * factor);
  return LengthToPixels(TextOf(v), true, EmSize, EmSize, ExSize, 0);
}

int TProperties::GetTextIndent(bool& isPercent) const {
  isPercent = false;
  const PropValue& v = Values[piTextIndent];
  if (!IsTextValue(v)) return 0;
  const std::string& t = TextOf(v);
  if (t.find('%') != std::string::npos) {
    isPercent = true;
    // With 100 as the base the result is the percentage itself, 5 for "5%". The caller learns from
    // isPercent that it still has to apply it to a width.
    return LengthToPixels(t, true, 100, 0, 0, 0);
  }
  return LengthToPixels(t, false, 0, EmSize, ExSize, 0);
}

void TProperties::GetPageBreaks(bool& before, bool& after, bool& keepTogether) const {
  before = IsTextEqual(Values[piPageBreakBefore], "always");
  after = IsTextEqual(Values[piPageBreakAfter], "always");
  keepTogether = IsTextEqual(Values[piPageBreakInside], "avoid");
}

// Reinherit can put the parent's colour in this slot, so the number alone does not show whose it
// is; the Explicit flag does.
std::int32_t TProperties::GetOwnBackground() const {
  const PropValue& v = Values[piBackgroundColor];
  return IsIntValue(v) && Explicit[piBackgroundColor] ? std::get<std::int32_t>(v) : NoColor;
}

std::int32_t TProperties::GetOwnColor() const {
  const PropValue& v = Values[piColor];
  return IsIntValue(v) && Explicit[piColor] ? std::get<std::int32_t>(v) : NoColor;
}

bool TProperties::HasBorderStyle() const {
  const PropValue& v = Values[piBorderStyle];
  return IsTextValue(v) && TextOf(v) != "none";
}

bool TProperties::GetBackgroundImage(std::string& url) const {
  const PropValue& v = Values[piBackgroundImage];
  if (!IsTextValue(v)) return false;
  // "none" returns true with an empty url, an explicit wish for no image, while false means that
  // there is nothing to apply.
  if (TextOf(v) == "none") {
    url.clear();
    return true;
  }
  url = UrlFromValue(v);
  return !url.empty();
}

// ---- fonts ----------------------------------------------------------------------

void TProperties::GetFontInfo(ThtFontInfo& info) const {
  info.Background = FontBackground;
  info.Color = IntOf(Values[piColor]);
  TFontStyleSet style = 0;
  if (IsWeightBold(Values[piFontWeight])) style |= fsBold;
  if (IsTextEqual(Values[piFontStyle], "italic") || IsTextEqual(Values[piFontStyle], "oblique")) style |= fsItalic;
  if (IsTextEqual(Values[piTextDecoration], "underline"))
    style |= fsUnderline;
  else if (IsTextEqual(Values[piTextDecoration], "line-through"))
    style |= fsStrikeOut;
  info.Style = style;
  const PropValue& size = Values[piFontSize];
  // Text is converted to points starting from DefaultPointSize; a number is taken as points
  // already.
  info.Size = IsTextValue(size) ? RoundHalfEven(FontSizeToPoints(TextOf(size), DefaultPointSize)) : IntOf(size);
  info.Charset = Charset;
  const PropValue& family = Values[piFontFamily];
  const bool found = IsTextValue(family) ? FirstInstalledFont(TextOf(family), info.Name)
                                         : FirstInstalledFont(ValueToText(family), info.Name);
  // A symbol face such as Wingdings is given set 1 in place of the entry's own. This waits for the
  // search, because the installed face may be another than the first one asked for.
  if (found && IsSymbolFace(info.Name)) info.Charset = 1;
}

// Hands out a copy the caller owns, which stays valid after the entry is changed or closed, unlike
// the reference from CachedFontRef.
std::unique_ptr<TMyFont> TProperties::GetFont() const { return std::make_unique<TMyFont>(CachedFontRef()); }

namespace {

// kFrom spells its indices as plain numbers; this stops the build when TPropIndex is reordered and
// they no longer name the properties GetFontInfo reads.
static_assert(TFontMade::kFrom[0] == piFontFamily && TFontMade::kFrom[1] == piFontSize &&
              TFontMade::kFrom[2] == piFontStyle && TFontMade::kFrom[3] == piFontWeight &&
              TFontMade::kFrom[4] == piTextDecoration && TFontMade::kFrom[5] == piColor);

// True when the font was worked out from what the entry holds now.
bool MadeFrom(const TFontMade& made, const TProperties& p) {
  // The default size and the metrics service are not part of the entry but do shape the font, so a
  // change in either makes the kept font unusable even when all values agree.
  if (!made.Font || made.FontBackground != p.FontBackground || made.Charset != p.Charset ||
      made.PointSize != DefaultPointSize || made.Service != &FontMetricsService())
    return false;
  for (std::size_t k = 0; k < TFontMade::kFrom.size(); ++k)
    if (!SameValue(made.Values[k], p.Values[static_cast<std::size_t>(TFontMade::kFrom[k])])) return false;
  return true;
}

}  // namespace

// Once filled, CachedFont is returned without a look at the values. The setters and merges here do
// not clear it, while Reset and Reinherit do, so a font asked for too early keeps the old look.
const TMyFont& TProperties::CachedFontRef() const {
  if (!CachedFont) {
    CachedFontMade = 0;
    // An equal stamp saves comparing the values, but says nothing about the default size or the
    // service, which are tested beside it. Stamp must not be 0, or two unnamed entries would pass
    // as the same.
    if (FontMade && ((Stamp != 0 && FontMade->EntryStamp == Stamp && FontMade->Font &&
                      FontMade->PointSize == DefaultPointSize && FontMade->Service == &FontMetricsService()) ||
                     MadeFrom(*FontMade, *this))) {
      // MadeFrom may have just shown that this entry matches, so its stamp is noted and the next
      // entry with that stamp takes the short way.
      FontMade->EntryStamp = Stamp;
      CachedFontMade = FontMade->Made;
      return CachedFont.emplace(*FontMade->Font);
    }
    ThtFontInfo info;
    GetFontInfo(info);
    CachedFont.emplace().Take(info);
    if (FontMade) {
      TFontMade& made = *FontMade;
      for (std::size_t k = 0; k < TFontMade::kFrom.size(); ++k)
        AssignValue(made.Values[k], Values[static_cast<std::size_t>(TFontMade::kFrom[k])]);
      made.FontBackground = FontBackground;
      made.Charset = Charset;
      made.PointSize = DefaultPointSize;
      made.Service = &FontMetricsService();
      made.Font = *CachedFont;
      // Refilling FontMade gives it a new number, by which entries holding a copy of the earlier
      // font find out that it is no longer theirs.
      made.Made = NewStamp();
      made.EntryStamp = Stamp;
      // The run font belonged to the font just replaced; KeptRunFont makes a new one when it is
      // next asked.
      made.Run.reset();
      CachedFontMade = made.Made;
    }
  }
  return *CachedFont;
}

const TRunFont* TProperties::KeptRunFont() const {
  const TMyFont& font = CachedFontRef();
  // FontMade may have been refilled for another entry since this one copied its font. The numbers
  // then differ, and null is returned instead of a run font for the wrong look. For the same
  // reason the pointer should not be held across a refill.
  if (!FontMade || CachedFontMade == 0 || FontMade->Made != CachedFontMade) return nullptr;
  if (!FontMade->Run) FontMade->Run.emplace(RunFontFor(font));
  return &*FontMade->Run;
}

void TProperties::CopyLinkVariants(TFontInfoArray& target) const {
  if (LinkVariants) target.Assign(*LinkVariants);
}

// ---- box values -----------------------------------------------------------------

void TProperties::GetBoxValues(TBoxValues& values) const {
  // 8 to 29 are piBackgroundColor to piLeft, and each value keeps its own index in the result, so
  // the first eight places are not written here.
  for (int i = 8; i <= 29; ++i) {
    const PropValue& v = Values[static_cast<std::size_t>(i)];
    // Side styles shrink to a flag for whether a line is drawn: unset or "none" gives 0, any other
    // word such as "solid" gives 1.
    if (i >= piBorderTopStyle && i <= piBorderLeftStyle)
      values[static_cast<std::size_t>(i)] = std::int32_t{(!IsTextValue(v) || TextOf(v) == "none") ? 0 : 1};
    else
      AssignValue(values[static_cast<std::size_t>(i)], v);
  }
}

void TProperties::GetBackgroundPosition(int emSize, int exSize, BackgroundPos (&pos)[2]) const {
  // Both slots start as a length of 0, so that no slot is left without a value.
  pos[0] = BackgroundPos{};
  pos[1] = BackgroundPos{};
  const PropValue& v = Values[piBackgroundPosition];
  if (IsTextValue(v)) {
    const std::string text = Trim(TextOf(v));
    std::string parts[2];
    int count = 1;
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) {
      parts[0] = text;
    } else {
      parts[0] = text.substr(0, blank);
      parts[1] = Trim(text.substr(blank + 1));
      count = 2;
    }
    // Slot 1 is horizontal and slot 2 vertical, and j is the slot the next word would fill. The
    // keywords name their own direction, so they may come in either order and move j or the other
    // slot to suit.
    int j = 1;  // slot, 1-based
    for (int k = 0; k < count; ++k) {
      const std::string& part = parts[k];
      if (j >= 1 && j <= 2) pos[j - 1].Kind = bpLength;
      if (part == "center") {
        if (j >= 1 && j <= 2) pos[j - 1].Kind = bpCenter;
      } else if (part.find('%') != std::string::npos) {
        if (j >= 1 && j <= 2) pos[j - 1].Kind = bpPercent;
      } else if (part == "left" || part == "right") {
        // A horizontal word in second place moves the first word to the vertical slot: "center
        // left" becomes left and centred vertically.
        if (j == 2) pos[1] = pos[0];
        pos[0].Kind = part == "left" ? bpLeft : bpRight;
      } else if (part == "top" || part == "bottom") {
        pos[1].Kind = part == "top" ? bpTop : bpBottom;
        // A vertical word in first place leaves the horizontal slot free. With j at 0 the value
        // step below is skipped and the increment returns to slot 1, so in "top left" the second
        // word still lands there.
        if (j == 1) j = 0;
      }
      if (j >= 1 && j <= 2 && (pos[j - 1].Kind == bpPercent || pos[j - 1].Kind == bpLength))
        pos[j - 1].Value = LengthToPixels(part, false, 100, emSize, exSize, 0);
      ++j;
    }
    // With a single word the other direction is centred: "left" ends with j at 2 and centres the
    // vertical, "top" ends with j at 1 and centres the horizontal.
    if (count == 1) {
      if (j == 2)
        pos[1].Kind = bpCenter;
      else
        pos[0].Kind = bpCenter;
    }
  }
  // Tiling in both directions is the default and also covers unknown words; each known word
  // switches off the direction it rules out.
  pos[0].Repeat = true;
  pos[1].Repeat = true;
  const std::string repeat = Trim(TextOf(Values[piBackgroundRepeat]));
  if (repeat == "no-repeat") {
    pos[0].Repeat = false;
    pos[1].Repeat = false;
  } else if (repeat == "repeat-x") {
    pos[1].Repeat = false;
  } else if (repeat == "repeat-y") {
    pos[0].Repeat = false;
  }
}

namespace {

// Freed entries kept for reuse. Under the address sanitizer every entry
// comes from the heap, so that a use after free is still found.
class TFreeEntries {
 public:
  static constexpr std::size_t kKept = 64;
  // Reserving the full number here means the push in Keep never has to allocate, which matters as
  // Keep runs inside a noexcept operator delete, where an exception would end the program.
  TFreeEntries() { blocks_.reserve(kKept); }
  TFreeEntries(const TFreeEntries&) = delete;
  TFreeEntries& operator=(const TFreeEntries&) = delete;
  void* Take() {
    if (blocks_.empty()) return nullptr;
    void* b = blocks_.back();
    blocks_.pop_back();
    return b;
  }
  // True hands the block over to the list; on false it remains the caller's to free.
  bool Keep(void* block) {
    if (blocks_.size() >= kKept) return false;
    blocks_.push_back(block);
    return true;
  }

 private:
  std::vector<void*> blocks_;
};

constexpr bool kReuseEntries = !kUnderAddressSanitizer;

TFreeEntries& FreeEntries() {
  // Never destroyed: entries are still freed while the program ends.
  thread_local TFreeEntries* entries = new TFreeEntries;
  return *entries;
}

}  // namespace

void* TProperties::operator new(std::size_t size) {
  // Kept blocks are exactly the size of TProperties, so a request of another size, as for a
  // derived class, goes to the heap. The constructor runs on a reused block as on a new one.
  if (kReuseEntries && size == sizeof(TProperties))
    if (void* b = FreeEntries().Take()) return b;
  return ::operator new(size);
}

void TProperties::operator delete(void* block, std::size_t size) noexcept {
  if (kReuseEntries && size == sizeof(TProperties) && FreeEntries().Keep(block)) return;
  ::operator delete(block);
}

namespace {
constexpr std::size_t kSpareEntries = 16;
}

TProperties& TPropStack::PushReused() {
  // The entry still carries its last element's values, flags and cached font, unlike one from
  // Push, so the caller must set it whole before reading it.
  if (Spare.empty()) return Push();
  Items.push_back(std::move(Spare.back()));
  Spare.pop_back();
  return *Items.back();
}

void TPropStack::Pop() {
  // Moving the pointer out leaves a null one behind for pop_back to drop. When Spare is full
  // nothing is moved, and pop_back destroys the entry, whose memory then goes to operator delete.
  // The stack must not be empty.
  if (Spare.size() < kSpareEntries) Spare.push_back(std::move(Items.back()));
  Items.pop_back();
}

// Entries above i move down by one, so indices held for them are out of date, while pointers to
// them stay good because the list holds pointers and the entries themselves do not move.
void TPropStack::Erase(int i) {
  const auto at = Items.begin() + i;
  if (Spare.size() < kSpareEntries) Spare.push_back(std::move(*at));
  Items.erase(at);
}

int TPropStack::IndexOf(const TProperties* p) const {
  // The entry asked for is nearly always the top one or just below it (an
  // element being opened, a link's variants), so the search starts at the
  // top: deep nesting costs nothing per element. Entries are distinct
  // objects, so the index found is the same from either end.
  for (std::size_t i = Items.size(); i-- > 0;)
    if (Items[i].get() == p) return static_cast<int>(i);
  return -1;
}

}  // namespace qx::html
