#include "html/style_memo.h"

#include <bit>
#include <type_traits>

#include "html/style_sheet.h"
#include "html/style_values.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {

namespace {

// The em size an entry inheriting from Parent takes (as Inherit works it out).
int EmOf(const TProperties& parent) {
  const TFontMetricsInfo m = FontMetricsService().Metrics(parent.CachedFontRef().Spec());
  return m.Height - m.InternalLeading;
}

// The index of Entry's parent on the stack, as the cascade finds it.
int ParentIndex(TPropStack& stack, const TProperties& entry) {
  const int self = stack.IndexOf(&entry);
  return self >= 0 ? self - 1 : stack.Count() - 1;
}

void CopyLooks(const std::unique_ptr<TFontInfoArray>& from, std::unique_ptr<TFontInfoArray>& to) {
  if (from) {
    if (!to) to = std::make_unique<TFontInfoArray>();
    to->Assign(*from);
  } else {
    to.reset();
  }
}

}  // namespace

TStyleMemo::TStyleMemo() = default;
TStyleMemo::~TStyleMemo() = default;

void TStyleMemo::Clear() {
  for (Slot& slot : slots_) {
    slot.Used = false;
    slot.ParentStamp = 0;
    slot.EntryStamp = 0;
  }
  styles_ = nullptr;
  next_ = 0;
}

bool TStyleMemo::Valid(const TStyleList& styles) const {
  return styles_ == &styles && version_ == styles.Version() && fonts_ == &FontMetricsService() &&
         pointSize_ == DefaultPointSize;
}

bool TStyleMemo::SameParent(const Slot& slot, const TProperties& parent, int parentEm) {
  if (parentEm != slot.ParentEm || parent.HasLinkVariants != slot.ParentHasLinkVariants ||
      (parent.LinkVariants != nullptr) != slot.ParentLinkVariants || parent.Title != slot.ParentTitle)
    return false;
  if (slot.ParentLinkVariants && !(*parent.LinkVariants == slot.ParentLooks)) return false;
  return parent.InheritsAlike(slot.Parent);
}

template <typename SlotT, typename Entry, typename F>
void TStyleMemo::EachField(SlotT& slot, Entry& entry, F f) {
  f(slot.Explicit, entry.Explicit);
  f(slot.ElemTag, entry.Tag);
  f(slot.ElemClass, entry.ElemClass);
  f(slot.ElemId, entry.ElemId);
  f(slot.ElemPseudo, entry.Pseudo);
  f(slot.ElemTitle, entry.Title);
  f(slot.FontBackground, entry.FontBackground);
  f(slot.Charset, entry.Charset);
  f(slot.CodePage, entry.CodePage);
  f(slot.EmSize, entry.EmSize);
  f(slot.ExSize, entry.ExSize);
  f(slot.HasLinkVariants, entry.HasLinkVariants);
}

void TStyleMemo::SetValues(const Slot& slot, TProperties& entry) {
  // The entry mostly holds values of the same kinds already.
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    PropValue& to = entry.Values[i];
    const PropValue& from = slot.Values[i];
    if (to.index() == from.index()) {
      if (const auto* n = std::get_if<std::int32_t>(&from))
        *std::get_if<std::int32_t>(&to) = *n;
      else if (const auto* t = std::get_if<TStyleText>(&from))
        *std::get_if<TStyleText>(&to) = *t;
      else if (const auto* r = std::get_if<double>(&from))
        *std::get_if<double>(&to) = *r;
    } else {
      AssignValue(to, from);
    }
  }
}

std::uint64_t TStyleMemo::KeyOf(const std::string& tag, const std::string& cls, const std::string& id,
                                const std::string& pseudo, const std::string& title) {
  const auto byte = [](std::size_t v) { return static_cast<std::uint64_t>(v & 0xFF); };
  std::uint64_t key = byte(tag.size()) | byte(cls.size()) << 8 | byte(id.size()) << 16 | byte(pseudo.size()) << 24 |
                      byte(title.size()) << 32;
  if (!tag.empty())
    key |= byte(static_cast<unsigned char>(tag.front())) << 40 | byte(static_cast<unsigned char>(tag.back())) << 48;
  return key;
}

bool TStyleMemo::Take(TProperties& entry, const TProperties& parent, TStyleList& styles, const std::string& tag,
                      const std::string& cls, const std::string& id, const std::string& pseudo,
                      const std::string& title, TPropStack* stack) {
  if (!Valid(styles)) return false;
  int parentEm = 0;
  bool emKnown = false;
  std::uint64_t reached = 0;
  int reachKnown = 0;  // 1: Reached worked out, -1: cannot be
  const std::uint64_t key = KeyOf(tag, cls, id, pseudo, title);
  for (Slot& slot : slots_) {
    if (!slot.Used || slot.Key != key || slot.Tag != tag || slot.Class != cls || slot.Id != id || slot.Pseudo != pseudo ||
        slot.Title != title)
      continue;
    if (slot.HasContextual) {
      if (reachKnown == 0)
        reachKnown = stack && ContextualReach(styles.RulesFor(tag, cls, pseudo), *stack, ParentIndex(*stack, entry), id,
                                              reached)
                         ? 1
                         : -1;
      if (reachKnown < 0 || reached != slot.Reached) continue;
    }
    // A parent unchanged since it was found alike for this slot is alike.
    if (parent.Stamp == 0 || parent.Stamp != slot.ParentStamp) {
      if (!emKnown) {
        parentEm = EmOf(parent);
        emKnown = true;
      }
      if (!SameParent(slot, parent, parentEm)) continue;
      if (parent.Stamp == 0) parent.Stamp = TProperties::NewStamp();
      slot.ParentStamp = parent.Stamp;
    }
    entry.CachedFont.reset();
    if (entry.Stamp != 0 && entry.Stamp == slot.EntryStamp) {
      // The entry holds this slot's result, unchanged since it was set.
      entry.FontMade = &slot.Font;
      ++taken_;
      return true;
    }
    // Every value is set, and everything else the entry holds after its
    // style is worked out but the font made from its values (made when
    // first asked for, from the values as they stand then).
    if (slot.EntryStamp == 0) slot.EntryStamp = TProperties::NewStamp();
    // The slot whose result the entry holds the values of (but for those
    // changed since).
    std::size_t from = kSlots;
    if (entry.ValuesFrom != 0) {
      if (entry.ValuesFromSlot < kSlots && slots_[entry.ValuesFromSlot].Used &&
          slots_[entry.ValuesFromSlot].EntryStamp == entry.ValuesFrom)
        from = entry.ValuesFromSlot;
      for (std::size_t k = 0; k < kSlots && from == kSlots; ++k)
        if (slots_[k].Used && slots_[k].EntryStamp == entry.ValuesFrom) from = k;
    }
    if (from != kSlots) {
      // Only the values the two results hold apart need setting.
      Slot::Differ& d = slot.DifferFrom[from];
      if (d.From != entry.ValuesFrom || d.To != slot.EntryStamp) {
        d = {entry.ValuesFrom, slot.EntryStamp, 0};
        for (std::size_t i = 0; i < kPropertyCount; ++i)
          if (!SameValue(slots_[from].Values[i], slot.Values[i])) d.Values |= std::uint64_t{1} << i;
      }
      for (std::uint64_t v = d.Values | entry.ValuesChanged; v != 0; v &= v - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(v));
        AssignValue(entry.Values[i], slot.Values[i]);
      }
    } else {
      SetValues(slot, entry);
    }
    EachField(slot, entry, [](const auto& kept, auto& to) {
      // The class, ID, pseudo-class and title of most elements are empty,
      // as the entry's mostly are already: nothing to copy then.
      if constexpr (std::is_same_v<std::decay_t<decltype(kept)>, std::string>)
        if (kept.size() == to.size() && (kept.empty() || kept == to)) return;
      to = kept;
    });
    entry.InlineStyle = nullptr;
    CopyLooks(slot.LinkVariants, entry.LinkVariants);
    entry.FontMade = &slot.Font;
    // Every entry set from the slot's result holds the same: they share
    // its stamp (a parent found alike for the slot once is so for all).
    entry.Stamp = slot.EntryStamp;
    entry.ValuesFrom = slot.EntryStamp;
    entry.ValuesChanged = 0;
    entry.ValuesFromSlot = static_cast<std::uint32_t>(&slot - slots_.data());
    ++taken_;
    return true;
  }
  return false;
}

void TStyleMemo::Keep(const TProperties& entry, const TProperties& parent, TStyleList& styles, const std::string& tag,
                      const std::string& cls, const std::string& id, const std::string& pseudo,
                      const std::string& title, TPropStack* stack) {
  // Rules with ancestors look past the parent: which of them reached the
  // element is kept with it, for one without a pseudo-class. A link's
  // other looks are worked out on the stack when they may.
  if (entry.InlineStyle) return;
  const TStyleList::ElementRules& rules = styles.RulesFor(tag, cls, pseudo);
  std::uint64_t reached = 0;
  const bool contextual = !rules.Contextual.empty();
  if (contextual &&
      (!stack || !pseudo.empty() || !ContextualReach(rules, *stack, ParentIndex(*stack, entry), id, reached)))
    return;
  if (pseudo == "link" && (!id.empty() || !styles.RulesFor(tag, cls, "visited").Contextual.empty() ||
                           !styles.RulesFor(tag, cls, "hover").Contextual.empty()))
    return;
  if (!Valid(styles)) {
    Clear();
    styles_ = &styles;
    version_ = styles.Version();
    fonts_ = &FontMetricsService();
    pointSize_ = DefaultPointSize;
  }
  Slot& slot = slots_[next_];
  next_ = (next_ + 1) % kSlots;
  slot.Used = true;
  slot.HasContextual = contextual;
  slot.Reached = reached;
  slot.ParentStamp = 0;
  slot.EntryStamp = 0;
  slot.Tag = tag;
  slot.Class = cls;
  slot.Id = id;
  slot.Pseudo = pseudo;
  slot.Title = title;
  slot.Key = KeyOf(tag, cls, id, pseudo, title);
  parent.KeepInherited(slot.Parent);
  slot.ParentTitle = parent.Title;
  slot.ParentHasLinkVariants = parent.HasLinkVariants;
  slot.ParentLinkVariants = parent.LinkVariants != nullptr;
  if (parent.LinkVariants) slot.ParentLooks = *parent.LinkVariants;
  slot.ParentEm = entry.EmSize;
  for (std::size_t i = 0; i < kPropertyCount; ++i) AssignValue(slot.Values[i], entry.Values[i]);
  EachField(slot, entry, [](auto& to, const auto& from) { to = from; });
  CopyLooks(entry.LinkVariants, slot.LinkVariants);
}

}  // namespace qx::html
