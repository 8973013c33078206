#include "html/style_memo.h"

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

// Everything an element's entry holds after its style is worked out but its
// values and the font made from them (made when first asked for, from the
// values as they stand then).
void CopyAllButValues(const TProperties& from, TProperties& to) {
  to.Explicit = from.Explicit;
  to.Tag = from.Tag;
  to.ElemClass = from.ElemClass;
  to.ElemId = from.ElemId;
  to.Pseudo = from.Pseudo;
  to.Title = from.Title;
  to.InlineStyle = from.InlineStyle;
  to.FontBackground = from.FontBackground;
  to.Charset = from.Charset;
  to.CodePage = from.CodePage;
  to.EmSize = from.EmSize;
  to.ExSize = from.ExSize;
  to.HasLinkVariants = from.HasLinkVariants;
  if (from.LinkVariants) {
    if (!to.LinkVariants) to.LinkVariants = std::make_unique<TFontInfoArray>();
    to.LinkVariants->Assign(*from.LinkVariants);
  } else {
    to.LinkVariants.reset();
  }
}

}  // namespace

TStyleMemo::TStyleMemo() = default;
TStyleMemo::~TStyleMemo() = default;

void TStyleMemo::Clear() {
  for (Slot& slot : slots_) slot.Used = false;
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
  return parent.InheritsAlike(*slot.Parent);
}

bool TStyleMemo::Take(TProperties& entry, const TProperties& parent, TStyleList& styles, const std::string& tag,
                      const std::string& cls, const std::string& id, const std::string& pseudo,
                      const std::string& title) {
  if (!Valid(styles)) return false;
  int parentEm = 0;
  bool emKnown = false;
  for (const Slot& slot : slots_) {
    if (!slot.Used || slot.Tag != tag || slot.Class != cls || slot.Id != id || slot.Pseudo != pseudo ||
        slot.Title != title)
      continue;
    if (!emKnown) {
      parentEm = EmOf(parent);
      emKnown = true;
    }
    if (!SameParent(slot, parent, parentEm)) continue;
    // A fresh entry holds the values of a fresh entry: only the others
    // are copied.
    for (std::uint8_t i = 0; i < slot.ChangedCount; ++i)
      entry.Values[slot.Changed[i]] = slot.Result->Values[slot.Changed[i]];
    CopyAllButValues(*slot.Result, entry);
    ++taken_;
    return true;
  }
  return false;
}

void TStyleMemo::Keep(const TProperties& entry, const TProperties& parent, TStyleList& styles, const std::string& tag,
                      const std::string& cls, const std::string& id, const std::string& pseudo,
                      const std::string& title) {
  // Rules with ancestors look past the parent; a link's other looks are
  // worked out on the stack when they may.
  if (entry.InlineStyle || !styles.RulesFor(tag, cls, pseudo).Contextual.empty()) return;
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
  slot.Tag = tag;
  slot.Class = cls;
  slot.Id = id;
  slot.Pseudo = pseudo;
  slot.Title = title;
  if (!slot.Parent) slot.Parent = std::make_unique<TProperties>();
  slot.Parent->KeepInherited(parent);
  slot.ParentTitle = parent.Title;
  slot.ParentHasLinkVariants = parent.HasLinkVariants;
  slot.ParentLinkVariants = parent.LinkVariants != nullptr;
  if (parent.LinkVariants) slot.ParentLooks = *parent.LinkVariants;
  slot.ParentEm = entry.EmSize;
  if (!slot.Result) slot.Result = std::make_unique<TProperties>();
  slot.Result->Values = entry.Values;
  CopyAllButValues(entry, *slot.Result);
  static const TProperties fresh;
  slot.ChangedCount = 0;
  for (int i = 0; i < kPropertyCount; ++i)
    if (!(entry.Values[static_cast<std::size_t>(i)] == fresh.Values[static_cast<std::size_t>(i)]))
      slot.Changed[slot.ChangedCount++] = static_cast<std::uint8_t>(i);
}

}  // namespace qx::html
