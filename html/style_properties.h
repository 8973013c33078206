// The style of one element, or the declarations of one style rule: 47 CSS
// properties held as tagged values with the flags of the values the element
// was given itself, the element's identity, its character set, its em and ex
// sizes, its cached font and the looks of an enclosing link; the inheritance
// and merging of values, and the readers that layout uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_fonts.h"
#include "html/style_values.h"

namespace qx::html {

constexpr int kPropertyCount = 47;

enum TPropIndex : int {
  piFontFamily,
  piFontSize,
  piFontStyle,
  piFontWeight,
  piTextAlign,
  piTextDecoration,
  piBorderStyle,
  piColor,
  piBackgroundColor,
  piBorderColor,
  piMarginTop,
  piMarginRight,
  piMarginBottom,
  piMarginLeft,
  piPaddingTop,
  piPaddingRight,
  piPaddingBottom,
  piPaddingLeft,
  piBorderTopWidth,
  piBorderRightWidth,
  piBorderBottomWidth,
  piBorderLeftWidth,
  piBorderTopStyle,
  piBorderRightStyle,
  piBorderBottomStyle,
  piBorderLeftStyle,
  piWidth,
  piHeight,
  piTop,
  piLeft,
  piVisibility,
  piLineHeight,
  piBackgroundImage,
  piBackgroundPosition,
  piBackgroundRepeat,
  piVerticalAlign,
  piPosition,
  piZIndex,
  piListStyleType,
  piListStyleImage,
  piFloat,
  piClear,
  piTextIndent,
  piPageBreakBefore,
  piPageBreakAfter,
  piPageBreakInside,
  piDisplay,
};

// The property names, by index.
extern const char* const kPropertyNames[kPropertyCount];
bool FindPropIndex(std::string_view name, int& index);
std::string UrlFromValue(const PropValue& value);

enum ItemAlign : std::uint8_t { ANone, ATop, AMiddle, ABaseline, ABottom, ALeft, ARight };
enum ClearSide : std::uint8_t { clrNone, clrLeft, clrRight, clrBoth };
enum BulletStyle : std::uint8_t {
  lbBlank,
  lbCircle,
  lbDecimal,
  lbDisc,
  lbLowerAlpha,
  lbLowerRoman,
  lbNone,
  lbSquare,
  lbUpperAlpha,
  lbUpperRoman
};
enum PositionKind : std::uint8_t { posStatic, posAbsolute, posRelative };
enum VisibilityKind : std::uint8_t { viHidden = 1, viVisible = 2 };

class TStyleList;
class TPropStack;

// The number of values an element takes from its parent as they are.
constexpr int kInheritedCount = 13;

// What an entry passes on to the entries opened inside it, kept apart from
// the entry (an entry holds every value and is large).
struct TInheritedValues {
  std::array<PropValue, kInheritedCount> Values;
  std::int32_t FontBackground = NoColor;
  int Charset = 0;
  int CodePage = 0;
};

// A font worked out from an entry's values, with the values it came from,
// kept where entries opened alike find it (the style memo): elements opened
// alike nearly always take the same font.
struct TFontMade {
  // The values the font is worked out from (see TProperties::GetFontInfo).
  static constexpr std::array<int, 6> kFrom = {0, 1, 2, 3, 5, 7};  // family, size, style, weight, decoration, colour
  std::array<PropValue, kFrom.size()> Values;
  std::int32_t FontBackground = 0;
  int Charset = 0;
  double PointSize = 0;
  const void* Service = nullptr;  // the font-metrics service it was worked out with
  std::optional<TMyFont> Font;
  // Names the font each time it is worked out (entries that copied it know
  // theirs by it), and the run font made for it when a text first asked.
  std::uint64_t Made = 0;
  std::optional<TRunFont> Run;
  // The stamp of an entry found to hold what the font was worked out from
  // (0: none): an entry of that stamp holds the same, and is not compared.
  std::uint64_t EntryStamp = 0;
};

class TProperties {
 public:
  TProperties();
  ~TProperties();
  TProperties(const TProperties&) = delete;
  TProperties& operator=(const TProperties&) = delete;
  // An entry is opened and closed for nearly every element of a page, and
  // is large: freed entries are kept for the next ones (a few, per
  // thread) instead of going back to the heap each time.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  // Makes the entry what a fresh one is; value I what a fresh entry's is
  // (the margins, paddings, borders, sizes and offsets unset, the stacking
  // order 0, the others empty).
  void Reset();
  void ResetValue(std::size_t i) {
    Stamp = 0;
    PropValue& v = Values[i];
    if ((i >= piMarginTop && i <= piLeft) || i == piZIndex) {
      const std::int32_t n = i == piZIndex ? 0 : NoValue;
      if (std::int32_t* p = std::get_if<std::int32_t>(&v))
        *p = n;
      else
        v.emplace<std::int32_t>(n);
    } else if (v.index() != 0) {
      v.emplace<std::monostate>();
    }
  }

  // ---- setting values
  void SetPropertyValue(int index, const std::string& text);
  void SetPropertyByName(std::string_view name, const std::string& text);
  void SetFromAttribute(int index, const PropValue& value);
  void CopyValues(const TProperties& source);
  void InitFromDefault(const TProperties& source);
  void AssignCharset(int charset);
  void SetFontBackground();

  // ---- cascade
  void Inherit(const TProperties& parent);
  // True when an entry inheriting from this one takes the same as one
  // inheriting from Other; KeepInherited takes what Source passes on, to
  // be compared so later.
  bool InheritsAlike(const TProperties& other) const;
  void KeepInherited(const TProperties& source);
  // The same against what an entry passed on, kept apart.
  bool InheritsAlike(const TInheritedValues& kept) const;
  void KeepInherited(TInheritedValues& kept) const;
  // Merges the rules of the sheet that apply to this element (the entry at
  // the top of the stack, or the entry given by its place in Stack).
  void Combine(TStyleList& styles, TPropStack& stack, const std::string& tag, const std::string& elemClass,
               const std::string& elemId, const std::string& pseudo, const std::string& title,
               const TProperties* inlineStyle);
  void MergeFrom(const TProperties& source);
  // Merges one value of a rule (empty values and unset margins are passed over).
  void MergeValue(int index, const PropValue& v);
  void Reinherit(const TProperties& parent, TStyleList& styles, TPropStack& stack, int stackIndex);

  // ---- reading
  bool GetVerticalAlign(ItemAlign& align) const;
  bool GetFloat(ItemAlign& align) const;
  bool GetClear(ClearSide& side) const;
  BulletStyle GetBulletStyle() const;
  std::string GetBulletImage() const;
  PositionKind GetPosition() const;
  VisibilityKind GetVisibility() const;
  int GetZIndex() const;
  bool DisplayNone() const;
  int GetLineHeight(int fontHeight) const;
  int GetTextIndent(bool& isPercent) const;
  void GetPageBreaks(bool& before, bool& after, bool& keepTogether) const;
  std::int32_t GetOwnBackground() const;
  std::int32_t GetOwnColor() const;
  bool HasBorderStyle() const;
  bool GetBackgroundImage(std::string& url) const;

  // ---- fonts
  std::unique_ptr<TMyFont> GetFont() const;
  // The element's font as GetFont gives it, without a copy.
  const TMyFont& CachedFontRef() const;
  // The run font of CachedFontRef where the font came from FontMade (kept
  // there, made once for all the entries that took the same font), else
  // null: a text's runs take it without looking their font up.
  const TRunFont* KeptRunFont() const;
  void GetFontInfo(ThtFontInfo& info) const;
  void ComputeLinkVariants(TStyleList& styles, TPropStack& stack, int n);
  void CopyLinkVariants(TFontInfoArray& target) const;

  // ---- box values
  void GetBoxValues(TBoxValues& values) const;
  void GetBackgroundPosition(int emSize, int exSize, BackgroundPos (&pos)[2]) const;

  const PropValue& Value(int i) const { return Values[static_cast<std::size_t>(i)]; }

  // Names the entry's state since it was last changed (0: not named): what
  // an entry passes on and what it holds are then known by their stamp to
  // be what they were when the style memo compared or set them. Every
  // member that changes the entry clears it; the entries of the parser's
  // stack are changed only through them.
  mutable std::uint64_t Stamp = 0;
  // A stamp no entry has had (unique across threads).
  static std::uint64_t NewStamp();
  // The stamp of the style memo's result whose values the entry holds, but
  // for those changed since (bit I for value I), or 0: changed in more ways
  // than that. The members that change values keep them: an entry set from
  // one result and changed in a value or two (an attribute) is set from the
  // next result in the values the two differ in and those alone.
  std::uint64_t ValuesFrom = 0;
  std::uint64_t ValuesChanged = 0;
  // Where the memo kept that result when it set the entry (it looks there
  // first, and checks the stamp).
  std::uint32_t ValuesFromSlot = 0;

  mutable std::optional<TMyFont> CachedFont;  // kept in place: elements are many
  // The Made of FontMade's font when CachedFont is a copy of it (0: none).
  mutable std::uint64_t CachedFontMade = 0;
  // Where a font worked out for an entry opened alike may be found (and the
  // font worked out for this one is left), or null.
  TFontMade* FontMade = nullptr;
  bool HasLinkVariants = false;
  std::string Tag;
  std::string ElemClass;
  std::string ElemId;
  std::string Pseudo;
  std::string Title;
  const TProperties* InlineStyle = nullptr;
  std::int32_t FontBackground = NoColor;
  int Charset = 0;
  int CodePage = 0;
  int EmSize = 0;
  int ExSize = 0;
  std::array<PropValue, kPropertyCount> Values;
  std::array<bool, kPropertyCount> Explicit{};
  std::unique_ptr<TFontInfoArray> LinkVariants;

 private:
  void UpdateLinkVariant(int index, const PropValue& value);
};

// The document parser's stack of open elements; entry 0 is the base entry
// made from the default rule.
class TPropStack {
 public:
  int Count() const { return static_cast<int>(Items.size()); }
  TProperties& operator[](int i) { return *Items[static_cast<std::size_t>(i)]; }
  TProperties& Last() { return *Items.back(); }
  TProperties& Push() {
    Items.push_back(std::make_unique<TProperties>());
    return *Items.back();
  }
  // An entry for an element being opened that the caller sets whole
  // (TStyleMemo::Take, or Reset and the cascade): the entry of an element
  // closed lately, as that element left it, or a fresh one. Entries are
  // opened and closed for nearly every element of a page, and those closed
  // lately mostly hold what the next ones take.
  TProperties& PushReused();
  // Closes the top entry, or entry I, and keeps it for PushReused.
  void Pop();
  void Erase(int i);
  // The entries kept for PushReused (a few).
  std::vector<std::unique_ptr<TProperties>> Spare;
  // Index of an entry, -1 when it is not on the stack.
  int IndexOf(const TProperties* p) const;

  TFreeList<TProperties> Items;
};

}  // namespace qx::html
