// The computed styles of the elements opened lately, for the next elements
// opened alike.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/style_properties.h"

namespace qx {
class TFontMetricsService;
}

namespace qx::html {

class TStyleList;

// An element's entry on the parser's stack is its parent's inherited values
// merged with the sheet's rules for its tag, class, ID and pseudo-class:
// most elements of a page (the links of a paragraph, the cells of a table)
// come out as one opened a little earlier. The memo keeps the last few
// results with everything they came from, and hands one out only when all
// of it is the same again:
//  - the sheet (and its version), the font-metrics service and the default
//    point size;
//  - the element's tag, class, ID, pseudo-class and title;
//  - what the parent passes on (its inherited values, font background,
//    character set and code page, title, link looks, and the em size of
//    its font).
// Elements with a STYLE attribute are never kept. Of those that rules with
// ancestors can reach (whose style depends on more of the stack than the
// parent), an element without a pseudo-class is kept with which of those
// rules reached it, and handed out only where the same ones reach it; the
// others are never kept.
class TStyleMemo {
 public:
  TStyleMemo();
  ~TStyleMemo();
  TStyleMemo(const TStyleMemo&) = delete;
  TStyleMemo& operator=(const TStyleMemo&) = delete;

  // Sets Entry (just pushed over Parent: fresh, or as an element closed
  // earlier left it) whole to a kept result for the element; false, with
  // Entry as it was, when none fits.
  // Stack, when given, holds Entry at the top (or is where its ancestors
  // are found): elements reached by rules with ancestors are kept and
  // handed out with which of those rules reach them.
  bool Take(TProperties& entry, const TProperties& parent, TStyleList& styles, const std::string& tag,
            const std::string& cls, const std::string& id, const std::string& pseudo, const std::string& title,
            TPropStack* stack = nullptr);
  // Keeps Entry, just worked out from Parent, when it may be handed out again.
  void Keep(const TProperties& entry, const TProperties& parent, TStyleList& styles, const std::string& tag,
            const std::string& cls, const std::string& id, const std::string& pseudo, const std::string& title,
            TPropStack* stack = nullptr);
  void Clear();

  // Results handed out since the memo was made (for tests).
  std::int64_t Taken() const { return taken_; }

 private:
  static constexpr std::size_t kSlots = 16;
  static_assert(kPropertyCount <= 64);
  // The memo is kept small: a slot holds what the parent passed on, not the
  // parent's entry.
  struct Slot {
    bool Used = false;
    std::string Tag, Class, Id, Pseudo, Title;
    // KeyOf the five: a slot of another element is passed over without
    // comparing the texts.
    std::uint64_t Key = 0;
    // What the parent passed on.
    TInheritedValues Parent;
    std::string ParentTitle;
    bool ParentHasLinkVariants = false;
    bool ParentLinkVariants = false;
    TFontInfoArray ParentLooks;
    int ParentEm = 0;
    // The element's entry.
    std::array<PropValue, kPropertyCount> Values;
    std::array<bool, kPropertyCount> Explicit{};
    // Whether the element's rules include rules with ancestors, and which
    // of them reached it (bit R for the sheet's Contextual[R]).
    bool HasContextual = false;
    std::uint64_t Reached = 0;
    std::string ElemTag, ElemClass, ElemId, ElemPseudo, ElemTitle;
    std::int32_t FontBackground = NoColor;
    int Charset = 0;
    int CodePage = 0;
    int EmSize = 0;
    int ExSize = 0;
    bool HasLinkVariants = false;
    std::unique_ptr<TFontInfoArray> LinkVariants;
    // The font of the last entry handed out.
    TFontMade Font;
    // The stamp of a parent's state found to pass on what Parent holds, and
    // the stamp of the entries set to the result (0: none yet).
    std::uint64_t ParentStamp = 0;
    std::uint64_t EntryStamp = 0;
    // The values in which the result differs from another slot's (bit I
    // for value I), worked out for the stamps of the two results.
    struct Differ {
      std::uint64_t From = 0, To = 0;
      std::uint64_t Values = 0;
    };
    std::array<Differ, kSlots> DifferFrom{};
  };


  bool Valid(const TStyleList& styles) const;
  // Calls F with each of the slot's fields of the result that a whole
  // field of the entry is kept in, and that field.
  template <typename SlotT, typename Entry, typename F>
  static void EachField(SlotT& slot, Entry& entry, F f);
  // Sets every value of Entry to the slot's.
  static void SetValues(const Slot& slot, TProperties& entry);
  // The lengths of an element's tag, class, ID, pseudo-class and title and
  // the first and last bytes of its tag: equal for equal elements.
  static std::uint64_t KeyOf(const std::string& tag, const std::string& cls, const std::string& id,
                             const std::string& pseudo, const std::string& title);
  static bool SameParent(const Slot& slot, const TProperties& parent, int parentEm);

  const TStyleList* styles_ = nullptr;
  std::uint64_t version_ = 0;
  const TFontMetricsService* fonts_ = nullptr;
  double pointSize_ = 0;
  std::array<Slot, kSlots> slots_;
  std::size_t next_ = 0;  // the slot the next result goes to
  std::int64_t taken_ = 0;
};

}  // namespace qx::html
