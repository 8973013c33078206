/*
 * Keeps a style sheet as a sorted table of selector keys with their property settings, and works
 * out an element's properties from it. A sheet starts on a table of built-in rules shared by
 * sheets with equal defaults; the first change gives it a table of its own, and adding a key drops
 * the lookups cached for the old set of keys. AddRule turns property text into values, and
 * TProperties::Combine merges the matching rules into an entry that has already inherited from its
 * parent. Rules with ancestors are tested against the entries lower in the property stack. The
 * visited and hover looks of a link come from running temporary entries through the same cascade.
 */
#include "html/style_sheet.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

// The parts are views into the string that was cut, so they are good only while that string lives
// and stays where it is.
struct TSelectorParts {
  std::string_view Tag, Class, Id, Pseudo;
};

// A simple selector's parts: what follows the first ":" is the
// pseudo-class, then what follows the first "#" the ID, then what follows
// the first "." the class; the rest is the tag.
TSelectorParts CutSimpleSelector(std::string_view p) {
  // The cuts run from the back of the selector to its front, each one shortening what the next
  // searches. "a.big#top:hover" gives Pseudo "hover", Id "top", Class "big" and Tag "a". In
  // "::link" the first colon is at 0, so the tag is empty and Pseudo is ":link", with the second
  // colon kept.
  TSelectorParts s;
  std::size_t at;
  if ((at = p.find(':')) != std::string_view::npos) {
    s.Pseudo = p.substr(at + 1);
    p = p.substr(0, at);
  }
  if ((at = p.find('#')) != std::string_view::npos) {
    s.Id = p.substr(at + 1);
    p = p.substr(0, at);
  }
  if ((at = p.find('.')) != std::string_view::npos) {
    s.Class = p.substr(at + 1);
    p = p.substr(0, at);
  }
  s.Tag = p;
  return s;
}

}  // namespace

// ---- the sheet --------------------------------------------------------------

std::uint64_t TStyleList::NextVersion() {
  // One counter serves the sheets of all threads, so two sheets do not get the same number and a
  // cache can tell them apart by version alone. The first number handed out is 1, which leaves 0
  // free to mean that nothing is kept.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// Empties the sheet, built-in rules included, and gives it a new version so that results kept for
// the old rules no longer match.
void TStyleList::Clear() {
  version_ = NextVersion();
  if (sharedTable_) {
    // Other sheets may be using the shared table, so this one just lets go of it; a table of its
    // own is emptied in place.
    table_.reset();
    sharedTable_ = false;
  } else if (table_) {
    table_->Reach.clear();
    table_->LastRules = nullptr;
    table_->Indexed = false;
    table_->Map.clear();
  }
  // Released after the rules: entries that were not changed still point at properties owned by the
  // defaults.
  defaults_.reset();
  DefaultProps = nullptr;
  Sequence = 10;
}

// Hands out the current number as text and then advances it, so the first call after Clear or
// Initialize gives "10".
std::string TStyleList::NextSequence() { return IntToStr(Sequence++); }

// The order of the table. Find and the scan in RulesFor compare with CompareText too; a different
// comparison in one of them would make their binary searches miss keys.
bool TStyleList::KeyLess::operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }

// On success "at" is the first of the entries with this key. On failure it is the place where the
// key would have to be inserted, which AddRule and AddRuleTaking use as the hint for a new entry.
bool TStyleList::Find(std::string_view key, const_iterator& at) const {
  const Table& t = Tab();
  at = t.Map.lower_bound(key);
  return at != t.Map.end() && CompareText(at->first, key) == 0;
}

// Gives properties that the caller may change: FindRule has made the table private and get() has
// turned the entry into a full copy. Null if the sheet has no such key.
TProperties* TStyleList::FindProps(std::string_view key) {
  TRuleProps* rule = FindRule(key);
  return rule ? rule->get() : nullptr;
}

// Own comes before the search because it may replace the whole table, and an iterator found
// earlier would lead into the shared one. Having a private table is also what permits casting the
// const away.
TRuleProps* TStyleList::FindRule(std::string_view key) {
  Own();
  const_iterator at;
  return Find(key, at) ? const_cast<TRuleProps*>(&at->second.Props) : nullptr;
}

// An entry has its values in one of three forms: a pointer to a shared built-in entry, a full
// record of its own, or a short list of settings in one_ or set_. This turns the first or the last
// into a full record and the entry stays in that form. The record still belongs to the entry.
TProperties* TRuleProps::get() const {
  if (!full_ && shared_) {
    // Copied before anyone may change it: the shared entry stays as built.
    const TProperties& s = *shared_;
    full_ = std::make_unique<TProperties>();
    full_->Tag = s.Tag;
    full_->ElemClass = s.ElemClass;
    full_->ElemId = s.ElemId;
    full_->Pseudo = s.Pseudo;
    full_->Title = s.Title;
    full_->InlineStyle = s.InlineStyle;
    full_->HasLinkVariants = s.HasLinkVariants;
    // The variants are held by a unique pointer, so they need a copy of their own.
    if (s.LinkVariants) full_->LinkVariants = std::make_unique<TFontInfoArray>(*s.LinkVariants);
    full_->FontBackground = s.FontBackground;
    full_->Charset = s.Charset;
    full_->CodePage = s.CodePage;
    full_->EmSize = s.EmSize;
    full_->ExSize = s.ExSize;
    full_->Values = s.Values;
    full_->Explicit = s.Explicit;
    shared_ = nullptr;
  }
  if (!full_) {
    full_ = std::make_unique<TProperties>();
    full_->Tag = std::string(Key());
    // The short list becomes part of the full record and is then emptied, so that a value has one
    // home. Swapping with a fresh vector also gives back the memory, which clear() would not do.
    for (const Setting* e = SetBegin(); e != SetEnd(); ++e) full_->Values[e->first] = e->second;
    one_ = Setting{kNoIndex, PropValue()};
    std::vector<Setting>().swap(set_);
  }
  return full_.get();
}

// Hands the full record to the caller and leaves the entry without values. Initialize uses it to
// take the finished records out of its scratch sheet.
std::unique_ptr<TProperties> TRuleProps::Release() {
  get();
  return std::move(full_);
}

// Sets one property in whichever form the entry has. A shared entry is copied first, since other
// sheets read it; a full record is written directly; otherwise the value joins the short list.
void TRuleProps::Assign(int index, PropValue value) {
  if (shared_) get();
  if (full_) {
    full_->Values[static_cast<std::size_t>(index)] = std::move(value);
    return;
  }
  // A single setting stays in one_, so that an entry with one property needs no vector. Setting
  // index 5 fills one_; setting 5 again replaces it; setting 3 then moves 5 into set_ and inserts
  // 3 before it, leaving {3, 5} and one_ marked empty.
  if (set_.empty()) {
    if (one_.first == kNoIndex || one_.first == index) {
      one_ = Setting{static_cast<std::uint8_t>(index), std::move(value)};
      return;
    }
    set_.push_back(std::move(one_));
    one_ = Setting{kNoIndex, PropValue()};
  }
  // The list is kept sorted by index without duplicates: MergeInto relies on the order to place
  // the stacking order among the other values.
  auto at = std::lower_bound(set_.begin(), set_.end(), index, [](const Setting& e, int i) { return e.first < i; });
  if (at != set_.end() && at->first == index)
    at->second = std::move(value);
  else
    set_.emplace(at, static_cast<std::uint8_t>(index), std::move(value));
}

// Merges the entry's values into the target without changing the entry's form, so a shared entry
// can be used in the cascade without being copied.
void TRuleProps::MergeInto(TProperties& target) const {
  if (full_ || shared_) {
    target.MergeFrom(full_ ? *full_ : *shared_);
    return;
  }
  // A fresh entry's stacking order is 0, which merges like a set value;
  // its margins and offsets are unset.
  bool zIndexSeen = false;
  for (const Setting* e = SetBegin(); e != SetEnd(); ++e) {
    const int index = e->first;
    const PropValue& value = e->second;
    // The zero takes the place piZIndex has in index order: before the first higher index, or
    // after the loop if there is none. A setting for piZIndex itself suppresses it.
    if (index > piZIndex && !zIndexSeen) {
      target.MergeValue(piZIndex, PropValue(std::int32_t{0}));
      zIndexSeen = true;
    }
    if (index == piZIndex) zIndexSeen = true;
    target.MergeValue(index, value);
  }
  if (!zIndexSeen) target.MergeValue(piZIndex, PropValue(std::int32_t{0}));
}

// The record's Tag becomes the whole key, not just the tag part. Ownership passes to the entry by
// pointer; AddCopy and BuildDefaults go on using references to the record after this call.
void TStyleList::AddEntry(const std::string& key, std::unique_ptr<TProperties> props) {
  props->Tag = key;
  AddRuleEntry(key).Adopt(std::move(props));
}

// The position is searched in the table that Own returns, after any switch from the shared table
// to a private one.
TRuleProps& TStyleList::AddRuleEntry(const std::string& key) {
  Table& table = Own();
  return AddTo(table, key, table.Map.lower_bound(key));
}

// For a caller that has already searched. It must have called Own before the search, so that the
// position belongs to the table in use now.
TRuleProps& TStyleList::AddRuleEntry(std::string key, const_iterator before) {
  version_ = NextVersion();
  return AddTo(Tab(), std::move(key), before);
}

TRuleProps& TStyleList::AddTo(Table& table, std::string key, const_iterator before) {
  // The cached lists name the rules that matched before this key existed, and the scan index holds
  // positions that the insertion shifts. Both are built again at the next lookup.
  table.Reach.clear();
  table.LastRules = nullptr;
  table.Indexed = false;
  // Just before the first entry that is not less than the key: a
  // duplicate key goes before the entries that have it already.
  const auto at = table.Map.emplace_hint(before, std::move(key), Rule{});
  Rule& rule = at->second;
  // The rule's parts and its key pointer refer to the string inside the table entry, not to the
  // parameter, which was moved from and ends with this call.
  const std::string_view k = at->first;
  rule.Props.SetKey(&at->first);
  // The element's own selector is what stands before the first blank. "p 11pre" is contextual with
  // Tag "p"; its ancestors are cut later, when RulesFor first needs them. Without a blank the
  // whole key is cut.
  const std::size_t blank = k.find(' ');
  rule.Contextual = blank != std::string_view::npos;
  const TSelectorParts first = CutSimpleSelector(k.substr(0, blank));
  rule.Tag = first.Tag;
  rule.Class = first.Class;
  rule.Id = first.Id;
  rule.Pseudo = first.Pseudo;
  return rule.Props;
}

// Copies the values of the source into a new entry; the two are independent afterwards. The
// reference stays usable because the entry takes over the record itself.
TProperties& TStyleList::AddCopy(const std::string& key, const TProperties& source) {
  auto p = std::make_unique<TProperties>();
  p->CopyValues(source);
  TProperties& ref = *p;
  AddEntry(key, std::move(p));
  return ref;
}

// Changes the colour in an entry such as "::hover" if the sheet has it; a missing entry is not
// created.
void TStyleList::SetLinkVariantColor(const std::string& name, std::int32_t color) {
  if (TRuleProps* p = FindRule("::" + name)) p->Assign(piColor, color);
}

// Adds one property to the rule for a selector, creating the rule if needed. A property name that
// is not known is dropped before the sheet is touched, so it leaves no empty rule and no new
// version.
void TStyleList::AddRule(const std::string& selector, std::string_view propName, const std::string& value) {
  int index;
  if (!FindPropIndex(propName, index)) return;
  // Must precede the search: the position found is used as an insertion hint and has to belong to
  // the private table.
  Own();
  // A new key goes where the search for it ended.
  const_iterator at;
  TRuleProps* entry = Find(selector, at) ? const_cast<TRuleProps*>(&at->second.Props) : &AddRuleEntry(selector, at);
  Assign(*entry, selector, index, propName, value);
}

// Works as AddRule does, but saves copying a new key by moving the caller's string into the sheet.
// The selector comes back empty if the key was new and unchanged if it was there already or the
// property is unknown. The result points at the key in the sheet, or is null for an unknown
// property.
const std::string* TStyleList::AddRuleTaking(std::string& selector, std::string_view propName,
                                             const std::string& value) {
  int index;
  if (!FindPropIndex(propName, index)) return nullptr;
  Own();
  const_iterator at;
  TRuleProps* entry;
  if (Find(selector, at)) {
    entry = const_cast<TRuleProps*>(&at->second.Props);
  } else {
    entry = &AddRuleEntry(std::move(selector), at);
    selector = std::string();
  }
  // The key as the sheet holds it (the entry's, which stays where it is).
  const std::string* key = entry->KeyText();
  // The stored key is passed, since the caller's selector may have been emptied above and Assign
  // still compares the text with ":link", ":visited" and "a".
  Assign(*entry, *key, index, propName, value);
  return key;
}

// Turns the text of a property into the stored value and carries out the side effects of some
// selectors. The callers have already made the table private, so the lookups of other entries in
// here do not replace the table under the target.
void TStyleList::Assign(TRuleProps& target, const std::string& selector, int index, std::string_view propName,
                        const std::string& value) {
  TRuleProps* entry = &target;
  switch (index) {
    case piBorderStyle:
      // The shorthand writes the four sides as well, replacing side styles set earlier.
      for (int i : {piBorderStyle, piBorderTopStyle, piBorderRightStyle, piBorderBottomStyle, piBorderLeftStyle})
        entry->Assign(i, value);
      break;
    // A colour that cannot be read leaves the earlier value in place.
    case piColor: {
      std::int32_t c;
      if (ParseColor(value, false, c)) {
        // Link colours flow on to the later states: ":link" also colours "::hover" and
        // "::visited", and ":visited" also colours "::hover". Rules for ":hover" or "a:hover" have
        // keys of their own and are merged after "::hover".
        if (selector == ":link") {
          SetLinkVariantColor("hover", c);
          SetLinkVariantColor("visited", c);
        } else if (selector == ":visited") {
          SetLinkVariantColor("hover", c);
        }
        entry->Assign(piColor, c);
      }
      break;
    }
    // Unlike the text colour, an unreadable value here replaces the earlier one, with NoColor.
    case piBackgroundColor:
    case piBorderColor: {
      std::int32_t c;
      entry->Assign(index, ParseColor(value, false, c) ? c : NoColor);
      break;
    }
    // Setting one side also sets the general style, so after a left style of "solid" both
    // piBorderStyle and piBorderLeftStyle hold "solid".
    case piBorderTopStyle:
    case piBorderRightStyle:
    case piBorderBottomStyle:
    case piBorderLeftStyle:
      entry->Assign(piBorderStyle, value);
      entry->Assign(index, value);
      break;
    // Words other than these two are ignored and the earlier setting stays.
    case piVisibility:
      if (value == "visible")
        entry->Assign(piVisibility, std::int32_t{viVisible});
      else if (value == "hidden")
        entry->Assign(piVisibility, std::int32_t{viHidden});
      break;
    default: entry->Assign(index, value);
  }
  // The test covers the whole key, so a ":hover" on an ancestor counts as well as one on the
  // element itself.
  if (selector.find(":hover") != std::string::npos && Owner) Owner->SetLinksActive();
  // A rule for "a" is repeated for "::link". The call goes one level deep: "::link" is neither "a"
  // nor ":link", so it triggers neither this line nor the spreading of colours.
  if (selector == "a") AddRule("::link", propName, value);
}

namespace {

// The built-in rules for one set of defaults, in the sheet's order. Every
// document starts from them and most change none, so they are built once
// per thread and shared: a sheet copies an entry only to change it.
struct TDefaultSheet {
  using Key = std::tuple<std::string, std::string, int, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool,
                         int, int, int>;
  // The arguments of Initialize; two sheets share a built table when these are all equal.
  Key Defaults;
  // Owns the property records. The rules in Shared and the pointer in Default refer to them, so a
  // sheet using Shared must also hold the whole default sheet, which it does through defaults_.
  std::vector<std::pair<std::string, std::unique_ptr<const TProperties>>> Entries;
  // The sheet of just these rules that pages share, and its default entry.
  std::shared_ptr<TStyleList::Table> Shared;
  const TProperties* Default = nullptr;
};

}  // namespace

// Makes sure that the sheet has a table of its own and gives it a new version. A table that is
// private already is returned as it is; a shared one is rebuilt here, though its properties stay
// shared entry by entry until one is changed.
TStyleList::Table& TStyleList::Own() {
  // Called before every change of the rules.
  version_ = NextVersion();
  if (!sharedTable_) return Tab();
  // In the built sheet's order; a key met again goes after the ones before.
  const auto sheet = std::static_pointer_cast<const TDefaultSheet>(defaults_);
  auto own = std::make_shared<Table>();
  for (const auto& [key, props] : sheet->Entries) AddTo(*own, key, own->Map.end()).Share(props.get());
  // The private table has to be in place before the Find below, which searches the current table.
  table_ = std::move(own);
  sharedTable_ = false;
  // The default entry is this sheet's own from now on.
  const_iterator at;
  // get() copies the default entry at once, so that DefaultProps and later changes to the
  // "default" rule reach the same record.
  if (DefaultProps && Find("default", at)) DefaultProps = at->second.Props.get();
  return *table_;
}

void TStyleList::Initialize(const std::string& fontName, const std::string& preFontName, int fontSize,
                            std::int32_t fontColor, std::int32_t linkColor, std::int32_t visitedColor,
                            std::int32_t hoverColor, bool underlineLinks, int charset, int marginHeight,
                            int marginWidth) {
  // A few sets of defaults are kept (a viewer's and a frame's rarely differ).
  constexpr std::size_t kKept = 8;
  // Kept per thread, so lookups and additions here need no lock.
  thread_local std::vector<std::shared_ptr<const TDefaultSheet>> built;
  const TDefaultSheet::Key defaults{fontName,     preFontName,    fontSize, fontColor,    linkColor,  visitedColor,
                                    hoverColor,   underlineLinks, charset,  marginHeight, marginWidth};
  std::shared_ptr<const TDefaultSheet> sheet;
  for (const auto& b : built)
    if (b->Defaults == defaults) sheet = b;
  if (!sheet) {
    auto made = std::make_shared<TDefaultSheet>();
    made->Defaults = defaults;
    // The rules are built in an ordinary sheet, which sorts them, and their records are then moved
    // to Entries in that order. The scratch sheet ends with this block.
    TStyleList scratch;
    scratch.BuildDefaults(fontName, preFontName, fontSize, fontColor, linkColor, visitedColor, hoverColor,
                          underlineLinks, charset, marginHeight, marginWidth);
    for (auto& [key, rule] : scratch.Tab().Map) made->Entries.emplace_back(key, rule.Props.Release());
    made->Shared = std::make_shared<Table>();
    // The rules point at the records on the heap, not at elements of the vector. Each key is added
    // at the end, which keeps the order of Entries.
    for (const auto& [key, props] : made->Entries) {
      AddTo(*made->Shared, key, made->Shared->Map.end()).Share(props.get());
      if (!made->Default && key == "default") made->Default = props.get();
    }
    // The set built longest ago goes first, however recently it was used. Sheets that still use it
    // keep it alive through their own pointers.
    if (built.size() >= kKept) built.erase(built.begin());
    built.push_back(made);
    sheet = std::move(made);
  }
  // From here the sheet takes up the shared rules without copying an entry; rules it had before
  // are dropped along with its reference to the old table.
  Sequence = 10;
  DefaultPointSize = fontSize;
  version_ = NextVersion();
  // Replaced before defaults_: the old table may point at records that the old defaults own.
  table_ = sheet->Shared;
  sharedTable_ = true;
  defaults_ = sheet;
  // The default entry: the parser and the viewer read it.
  DefaultProps = sheet->Default;
}

// Fills the sheet with the built-in rules. It changes the sheet it is called on; Initialize runs
// it on a scratch sheet when the given defaults have not been built yet.
void TStyleList::BuildDefaults(const std::string& fontName, const std::string& preFontName, int fontSize,
                               std::int32_t fontColor, std::int32_t linkColor, std::int32_t visitedColor,
                               std::int32_t hoverColor, bool underlineLinks, int charset, int marginHeight,
                               int marginWidth) {
  Clear();
  DefaultPointSize = fontSize;
  // Adds an empty entry first and returns its record, so the values below are written to the entry
  // already in the sheet.
  auto make = [this](const std::string& key) -> TProperties& {
    auto p = std::make_unique<TProperties>();
    TProperties& ref = *p;
    AddEntry(key, std::move(p));
    return ref;
  };
  // Copies the values as they stand at the call, so it has to follow the last setting of the first
  // entry.
  auto copies = [this](const TProperties& first, std::initializer_list<const char*> keys) {
    for (const char* k : keys) AddCopy(k, first);
  };
  // Writes straight to the record without the text handling of Assign, so the value must already
  // have the type that readers of the property expect.
  auto set = [](TProperties& p, int i, PropValue v) { p.Values[static_cast<std::size_t>(i)] = std::move(v); };

  TProperties& def = make("default");
  set(def, piFontFamily, fontName);
  set(def, piFontSize, static_cast<double>(fontSize));
  set(def, piFontStyle, std::string("none"));
  set(def, piFontWeight, std::string("normal"));
  set(def, piTextAlign, std::string("left"));
  set(def, piTextDecoration, std::string("none"));
  set(def, piColor, fontColor);
  set(def, piMarginTop, marginHeight);
  set(def, piMarginBottom, marginHeight);
  set(def, piMarginLeft, marginWidth);
  set(def, piMarginRight, marginWidth);
  set(def, piVisibility, std::int32_t{viVisible});
  def.AssignCharset(charset);
  DefaultProps = &def;

  // RulesFor looks up keys with two colons for the tag "a" alone, and before the others. A page's
  // rules for "a", ":link" or "a:link" are therefore merged after these built-in ones.
  TProperties& link = make("::link");
  set(link, piColor, linkColor | HashColorFlag);
  set(link, piTextDecoration, std::string(underlineLinks ? "underline" : "none"));
  set(make("::visited"), piColor, visitedColor | HashColorFlag);
  set(make("::hover"), piColor, hoverColor | HashColorFlag);
  make("null");

  // Ten twelfths of the base size, as a real number: a base of 12 gives 10.0. A real size is final
  // and is not worked out again in Combine.
  TProperties& pre = make("pre");
  set(pre, piFontFamily, preFontName);
  set(pre, piFontSize, fontSize * 10.0 / 12.0);
  set(pre, piFontStyle, std::string("none"));
  set(pre, piFontWeight, std::string("normal"));
  set(pre, piTextDecoration, std::string("none"));

  TProperties& p = make("p");
  set(p, piMarginTop, AutoParagraphMargin);
  set(p, piMarginBottom, AutoParagraphMargin);
  set(make("p 11pre"), piMarginTop, std::int32_t{0});

  TProperties& ul = make("ul");
  set(ul, piMarginLeft, std::int32_t{35});
  set(ul, piMarginTop, AutoParagraphMargin);
  set(ul, piMarginBottom, AutoParagraphMargin);
  set(ul, piListStyleType, std::string("blank"));
  copies(ul, {"ol", "menu", "dir"});

  TProperties& dl = make("dl");
  set(dl, piMarginLeft, std::int32_t{0});
  set(dl, piMarginTop, std::int32_t{0});
  set(dl, piMarginBottom, std::int32_t{0});
  set(dl, piListStyleType, std::string("none"));

  TProperties& dd = make("dd");
  set(dd, piMarginLeft, std::int32_t{40});
  set(dd, piMarginTop, std::int32_t{0});
  set(dd, piMarginBottom, std::int32_t{0});

  TProperties& bq = make("blockquote");
  set(bq, piMarginLeft, std::int32_t{35});
  set(bq, piMarginTop, AutoParagraphMargin);
  set(bq, piMarginBottom, std::int32_t{14});

  // The size is given as text, as it is for "sup" below, so Combine works it out against the size
  // that the element had before the rules were merged.
  TProperties& code = make("code");
  set(code, piFontFamily, preFontName);
  set(code, piFontSize, std::string("0.833em"));
  copies(code, {"tt", "kbd", "samp"});

  TProperties& b = make("b");
  set(b, piFontWeight, std::string("bold"));
  copies(b, {"strong", "th"});

  TProperties& sup = make("sup");
  set(sup, piFontSize, std::string("75%"));
  copies(sup, {"sub"});

  set(make("big"), piFontSize, std::string("1.25em"));
  set(make("small"), piFontSize, std::string("0.75em"));
  set(make("table"), piTextAlign, std::string("none"));

  TProperties& i = make("i");
  set(i, piFontStyle, std::string("italic"));
  copies(i, {"em", "cite", "var", "address"});

  set(make("u"), piTextDecoration, std::string("underline"));
  TProperties& s = make("s");
  set(s, piTextDecoration, std::string("line-through"));
  copies(s, {"strike"});

  TProperties& center = make("center");
  set(center, piTextAlign, std::string("center"));
  copies(center, {"caption"});

  // The form controls set their whole font, so they do not take it from the text around them.
  // "textarea" is copied from this entry and then gets the font of "pre".
  TProperties& input = make("input");
  set(input, piFontFamily, std::string("MS sans serif, sans-serif"));
  set(input, piFontSize, std::string("10pt"));
  set(input, piFontStyle, std::string("none"));
  set(input, piFontWeight, std::string("normal"));
  set(input, piTextAlign, std::string("left"));
  set(input, piTextDecoration, std::string("none"));
  set(input, piColor, fontColor);
  copies(input, {"select"});
  set(AddCopy("textarea", input), piFontFamily, preFontName);

  TProperties& hr = make("hr");
  set(hr, piMarginLeft, std::int32_t{0});
  set(hr, piMarginRight, std::int32_t{0});
  set(hr, piMarginTop, std::int32_t{10});
  set(hr, piMarginBottom, std::int32_t{10});

  // Point sizes for h1 to h6 at a base size of 12, scaled with the base: at 10, h1 gets 20.0 and
  // h2 gets 15.0.
  const int kHeadingSizes[6] = {24, 18, 14, 12, 10, 8};
  for (int h = 0; h < 6; ++h) {
    TProperties& e = make("h" + IntToStr(h + 1));
    set(e, piFontSize, fontSize / 12.0 * kHeadingSizes[h]);
    set(e, piMarginTop, std::int32_t{19});
    set(e, piMarginBottom, std::int32_t{19});
    set(e, piFontWeight, std::string("bold"));
  }
}

// ---- matching ---------------------------------------------------------------

namespace {

using TSimpleSelector = TStyleList::Selector;

// Cuts a key into its simple selectors: the element first, then its
// ancestors from the innermost outwards (at most 10 components). The parts
// are places in the key, which stays where it is while the rule does.
std::vector<TSimpleSelector> SplitSelector(std::string_view key) {
  // Drops characters up to and including the blank from both ends, so that several blanks between
  // components do not yield empty ones.
  const auto trim = [](std::string_view v) {
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
    return v;
  };
  std::vector<std::string_view> parts;
  std::string_view text = key;
  std::size_t blank;
  // At most nine components are cut off; whatever is left becomes the tenth, with its blanks.
  while ((blank = text.find(' ')) != std::string_view::npos && parts.size() < 9) {
    parts.push_back(text.substr(0, blank));
    text = trim(text.substr(blank + 1));
  }
  parts.push_back(text);
  // In a key with ancestors the second component begins with one character and a run of digits
  // that are not part of its selector. In "p 11pre" the first "1" goes as the character and the
  // second as a digit, leaving "pre". A key without this prefix would lose the first letter of its
  // ancestor.
  if (parts.size() >= 2) {
    std::string_view& second = parts[1];
    if (!second.empty()) second.remove_prefix(1);
    std::size_t d = 0;
    while (d < second.size() && second[d] >= '0' && second[d] <= '9') ++d;
    second.remove_prefix(d);
  }
  std::vector<TSimpleSelector> out;
  out.reserve(parts.size());
  for (const std::string_view p : parts) {
    const TSelectorParts cut = CutSimpleSelector(p);
    // The values are given by position, in the order tag, class, ID, pseudo-class.
    out.push_back({cut.Tag, cut.Class, cut.Id, cut.Pseudo});
  }
  return out;
}

// Tests one component against one element. An empty part of the component fits anything and the
// others must be equal, so ".x" fits a "p" and a "div" of class "x" alike.
template <class Selector>
bool Fits(const Selector& c, const std::string& tag, const std::string& cls, const std::string& id,
          const std::string& pseudo) {
  return (c.Tag.empty() || c.Tag == tag) && (c.Class.empty() || c.Class == cls) && (c.Id.empty() || c.Id == id) &&
         (c.Pseudo.empty() || c.Pseudo == pseudo);
}

}  // namespace

namespace {

// The null character keeps the two names apart: "ab" with "c" and "a" with "bc" would otherwise
// give the same name.
std::string TagAndClass(std::string_view tag, std::string_view cls) {
  std::string name(tag);
  name += '\0';
  name += cls;
  return name;
}

}  // namespace

// Lays the table out as a vector, so that RulesFor can search it by position and skip over runs.
// Positions and iterators hold until a key is added, when AddTo clears Indexed.
void TStyleList::MakeScanIndex() const {
  Table& t = Tab();
  t.Ordered.clear();
  t.ContextualAt.clear();
  t.ContextualTags.clear();
  t.ContextualAnyTag = false;
  for (auto i = t.Map.begin(); i != t.Map.end(); ++i) {
    if (i->second.Contextual) {
      // Filled in table order, so each list of positions is ascending, as the binary search in
      // fittingIn requires.
      t.ContextualAt[TagAndClass(i->second.Tag, i->second.Class)].push_back(t.Ordered.size());
      if (i->second.Tag.empty())
        t.ContextualAnyTag = true;
      else
        t.ContextualTags.emplace(i->second.Tag);
    }
    t.Ordered.push_back(i);
  }
  // For each position, the first position after it whose rule has another tag. It is filled from
  // the back: for the tags b, b, p the entries become 2, 2, 3.
  t.RunEnd.assign(t.Ordered.size(), t.Ordered.size());
  for (std::size_t k = t.Ordered.size(); k-- > 1;)
    t.RunEnd[k - 1] = t.Ordered[k - 1]->second.Tag == t.Ordered[k]->second.Tag ? t.RunEnd[k] : k;
  t.Indexed = true;
}

// The rules with ancestors that may apply, before the element's ID and ancestors are tested. The
// list belongs to the cache of RulesFor, so it is not to be kept over a later lookup or a change
// of the sheet.
const std::vector<TStyleList::Reached>& TStyleList::ContextualReach(const std::string& tag, const std::string& cls,
                                                                    const std::string& pseudo) const {
  return RulesFor(tag, cls, pseudo).Contextual;
}

// Finds the rules that depend on tag, class and pseudo-class alone and caches them under these
// three, empty results included. Own holds rules without ancestors, ready to merge in order;
// Contextual holds rules that Reaches must still test for each element.
const TStyleList::ElementRules& TStyleList::RulesFor(const std::string& tag, const std::string& cls,
                                                     const std::string& pseudo) const {
  Table& t = Tab();
  std::string name = tag;
  name += '\0';
  name += cls;
  name += '\0';
  name += pseudo;
  // Neighbouring elements are often alike, so the last answer is tried before the map is searched.
  if (t.LastRules && name == t.LastKey) return *t.LastRules;
  const auto known = t.Reach.find(name);
  if (known != t.Reach.end()) {
    t.LastKey = std::move(name);
    t.LastRules = &known->second;
    return known->second;
  }
  if (!t.Indexed) MakeScanIndex();
  // Pages may name any number of classes; what is kept for them stays
  // bounded (the rules handed out earlier are not held across this call).
  constexpr std::size_t kReachKept = 4096;
  if (t.Reach.size() >= kReachKept) t.Reach.clear();
  // From here LastKey and LastRules describe the new entry, which replaces any pointer to an entry
  // that the clearing removed. The lists are filled in place afterwards.
  ElementRules& rules = t.Reach[name];
  t.LastKey = name;
  t.LastRules = &rules;

  // The element's own keys, in the order their rules merge.
  const auto own = [&](const std::string& key) {
    // Entries with the same key stand next to each other, and Find gives the first of them.
    const_iterator i;
    if (!Find(key, i)) return;
    rules.Own.push_back(&i->second.Props);
    for (++i; i != end() && i->first == key; ++i) rules.Own.push_back(&i->second.Props);
  };
  // ComputeLinkVariants lets the visited and hover entries inherit from the link, which has had
  // the rules without a pseudo-class merged already. Merging them again would undo the colours of
  // the states before.
  const bool plain = pseudo != "hover" && pseudo != "visited";
  // For the tag "a", class "big" and pseudo-class "link" the order is "::link", "a", ":link",
  // ".big", "a.big", "a:link", ".big:link", "a.big:link".
  if (tag == "a" && !pseudo.empty()) own("::" + pseudo);
  if (plain) own(tag);
  if (!pseudo.empty()) own(":" + pseudo);
  if (!cls.empty() && plain) {
    own("." + cls);
    own(tag + "." + cls);
  }
  if (!pseudo.empty()) own(tag + ":" + pseudo);
  if (!cls.empty() && !pseudo.empty()) {
    own("." + cls + ":" + pseudo);
    own(tag + "." + cls + ":" + pseudo);
  }

  // Only rules with ancestors whose own selector has this tag or none can
  // be reached: most elements meet none.
  if (!t.ContextualAnyTag && t.ContextualTags.find(tag) == t.ContextualTags.end()) return rules;
  std::vector<Reached>& reach = rules.Contextual;
  const std::vector<const_iterator>& ordered = t.Ordered;
  const std::vector<std::size_t>& runEnd = t.RunEnd;
  auto add = [&](const Rule& rule) {
    // Only a rule whose own selector fits is cut whole; its ID is compared
    // for each element.
    if (rule.Contextual && (rule.Tag.empty() || rule.Tag == tag) && (rule.Class.empty() || rule.Class == cls) &&
        (rule.Pseudo.empty() || rule.Pseudo == pseudo))
    {
      // Cut on first use and kept with the rule, so other elements reuse the parts. The pointers
      // put into the list last as long as the rule; the cache is cleared whenever the set of rules
      // changes.
      if (!rule.Cut)
        rule.Cut = std::make_shared<const std::vector<TSimpleSelector>>(SplitSelector(rule.Props.Key()));
      reach.push_back({&rule, rule.Cut.get()});
    }
  };
  // The positions in [from, to) of the rules with ancestors whose selector
  // has this tag and one of the classes that fit the element.
  auto fittingIn = [&](std::size_t from, std::size_t to) {
    std::vector<std::size_t> found;
    // Adds the positions for one class that lie within the range. It is called for rules without a
    // class and for those with the element's class.
    auto collect = [&](std::string_view c) {
      const auto list = t.ContextualAt.find(TagAndClass(tag, c));
      if (list == t.ContextualAt.end()) return;
      for (auto p = std::lower_bound(list->second.begin(), list->second.end(), from);
           p != list->second.end() && *p < to; ++p)
        found.push_back(*p);
    };
    collect({});
    if (!cls.empty()) collect(cls);
    // Each of the two lists is in order but their union is not; sorting restores the order of the
    // sheet, which is the order of merging.
    std::sort(found.begin(), found.end());
    return found;
  };
  // An own selector that fits may begin with the tag, with the class or with the pseudo-class, and
  // such keys lie in different places in the table. One scan covers each beginning.
  for (int scan = 0; scan < 3; ++scan) {
    const std::string prefix = scan == 0 ? tag : scan == 1 ? "." + cls : ":" + pseudo;
    std::size_t k = static_cast<std::size_t>(
        std::lower_bound(ordered.begin(), ordered.end(), prefix,
                         [](const const_iterator& e, const std::string& key) { return CompareText(e->first, key) < 0; }) -
        ordered.begin());
    while (k < ordered.size()) {
      const std::string& key = ordered[k]->first;
      // Keys with a common beginning lie together, so the first one without the prefix ends the
      // scan.
      if (key.compare(0, prefix.size(), prefix) != 0) break;
      const Rule& rule = ordered[k]->second;
      // The element's own selector was cut when the rule was added; a key
      // that matches none of its parts ends the scan.
      if (rule.Tag != tag && rule.Class != cls && rule.Pseudo != pseudo) break;
      if (scan == 0 && rule.Tag == tag) {
        // The keys of the element's own tag begin with the prefix and
        // match: the scan passes them all, and only the rules with
        // ancestors among them that fit count.
        const std::size_t end = runEnd[k];
        for (std::size_t p : fittingIn(k, end)) add(ordered[p]->second);
        k = end;
        continue;
      }
      // Keys that begin with the prefix without having the tag also come here, such as "big" when
      // the tag is "b"; add turns them down. The scans by class and pseudo-class go through here
      // as well.
      add(rule);
      ++k;
    }
  }
  return rules;
}

// Tells whether the rule's ID fits the element and its ancestors are found on the stack. The walk
// goes from the parent down and stops above entry 0, which is not tested. Entries that do not fit
// are passed over. For the parts p, ul, div with div at 1 and ul at 2, a parent index of 2 matches
// ul, then div, and the rule applies.
bool Reaches(const TStyleList::Reached& reached, TPropStack& stack, int parentIndex, const std::string& elemId) {
  if (!reached.Entry->Id.empty() && reached.Entry->Id != elemId) return false;
  const std::vector<TSimpleSelector>& c = *reached.Parts;
  std::size_t j = 1;  // 0-based: the next ancestor component to find
  for (int k = parentIndex; k >= 1 && j < c.size(); --k) {
    const TProperties& e = stack[k];
    if (Fits(c[j], e.Tag, e.ElemClass, e.ElemId, e.Pseudo)) {
      if (j == c.size() - 1) return true;
      ++j;
    }
  }
  return false;
}

// Records as bits which of the contextual rules apply, bit r standing for rule r: if rules 0 and 2
// apply, the result is 5. With more than 64 rules the bits do not suffice; it then returns false
// and the zero in "reached" says nothing.
bool ContextualReach(const TStyleList::ElementRules& rules, TPropStack& stack, int parentIndex,
                     const std::string& elemId, std::uint64_t& reached) {
  reached = 0;
  if (rules.Contextual.size() > 64) return false;
  for (std::size_t r = 0; r < rules.Contextual.size(); ++r)
    if (Reaches(rules.Contextual[r], stack, parentIndex, elemId)) reached |= std::uint64_t{1} << r;
  return true;
}

// Merges the rules for one element into this entry, which should already hold what it inherits.
// The order is rules without an ID, rules with an ID, rules with ancestors, then the inline style,
// so the inline style has the last word.
void TProperties::Combine(TStyleList& styles, TPropStack& stack, const std::string& tag, const std::string& elemClass,
                          const std::string& elemId, const std::string& pseudo, const std::string& title,
                          const TProperties* inlineStyle) {
  Stamp = 0;
  ValuesFrom = 0;
  const PropValue& size = Values[piFontSize];
  // Taken before the merging, which may replace the size with text such as "75%" that has to be
  // measured against the inherited size. An inherited size that is not a positive real number
  // gives way to DefaultPointSize.
  const double oldSize = IsRealValue(size) && std::get<double>(size) > 0 ? std::get<double>(size) : DefaultPointSize;

  auto mergeMatching = [&](const std::string& key) {
    // Looks the key up afresh each time: IDs differ from element to element, so caching their
    // rules would gain little.
    TStyleList::const_iterator i;
    if (!styles.Find(key, i)) return;
    i->second.Props.MergeInto(*this);
    for (++i; i != styles.end() && i->first == key; ++i) i->second.Props.MergeInto(*this);
  };

  // The keys without an ID are the same for every element of the tag,
  // class and pseudo-class: the sheet keeps their rules.
  const TStyleList::ElementRules& rules = styles.RulesFor(tag, elemClass, pseudo);
  // The reference into the cache is used again in the contextual loop below, so nothing in between
  // may call RulesFor.
  for (const TRuleProps* rule : rules.Own) rule->MergeInto(*this);
  // Keys are found by their text, so they are put together in the order tag, class, ID,
  // pseudo-class; a rule written in another order is not found here.
  if (!elemId.empty()) {
    mergeMatching("#" + elemId);
    mergeMatching(tag + "#" + elemId);
    if (!elemClass.empty()) mergeMatching("." + elemClass + "#" + elemId);
    if (!pseudo.empty()) {
      mergeMatching("#" + elemId + ":" + pseudo);
      mergeMatching(tag + "#" + elemId + ":" + pseudo);
    }
    if (!elemClass.empty()) mergeMatching(tag + "." + elemClass + "#" + elemId);
    mergeMatching("." + elemClass + "#" + elemId + ":" + pseudo);
    mergeMatching(tag + "." + elemClass + "#" + elemId + ":" + pseudo);
  }

  // Contextual rules: ancestors are looked for from the entry below this one.
  const int self = stack.IndexOf(this);
  const int parentIndex = self >= 0 ? self - 1 : stack.Count() - 1;
  for (const TStyleList::Reached& reached : rules.Contextual)
    if (Reaches(reached, stack, parentIndex, elemId)) reached.Entry->Props.MergeInto(*this);

  if (inlineStyle) MergeFrom(*inlineStyle);
  // A size that is still text is turned into points here, so that entries inheriting from this one
  // get a number and do not apply a percentage a second time.
  if (!IsRealValue(Values[piFontSize]) && !IsIntValue(Values[piFontSize]))
    Values[piFontSize] = FontSizeToPoints(TextOf(Values[piFontSize]), oldSize);

  // Tag, class, ID and pseudo-class are what Fits compares when this entry is later tested as an
  // ancestor.
  Tag = tag;
  ElemClass = elemClass;
  ElemId = elemId;
  Pseudo = pseudo;
  InlineStyle = inlineStyle;
  // Without a title of its own the element keeps the one already in the entry.
  if (!title.empty()) Title = title;
  // Combine runs again for the temporary entries in ComputeLinkVariants, but with "visited" or
  // "hover", so the recursion ends there.
  if (pseudo == "link") {
    if (!LinkVariants) LinkVariants = std::make_unique<TFontInfoArray>();
    const int n = stack.IndexOf(this);
    HasLinkVariants = true;
    // The entry has to be on the stack, because the temporary entries are put directly above it.
    if (n >= 0) ComputeLinkVariants(styles, stack, n);
  }
}

namespace {

// The looks of the link worked out last and what they came from. The links
// of a page mostly stand alike (one sheet, the same style around them), and
// working their looks out takes three entries through the cascade.
struct TLinkLooks {
  std::uint64_t Version = 0;  // of the sheet; 0: nothing kept
  const TFontMetricsService* Fonts = nullptr;
  double PointSize = 0;
  std::string Tag, ElemClass;
  std::unique_ptr<TProperties> Source;  // what the link passed on
  // Slots 1 to 3 are in use; the look of the link itself, slot 0, is worked out each time.
  ThtFontInfo Looks[4];
};

}  // namespace

// Fills the four looks of the link at position n: 0 as it stands, 1 visited, 2 hovered, 3 visited
// and hovered. The stack has its former content again at the end.
void TProperties::ComputeLinkVariants(TStyleList& styles, TPropStack& stack, int n) {
  Stamp = 0;
  if (!LinkVariants) LinkVariants = std::make_unique<TFontInfoArray>();
  // Stays valid while entries are inserted above it, since the stack moves pointers and not the
  // entries themselves.
  TProperties& link = stack[n];
  link.SetFontBackground();
  link.GetFontInfo(LinkVariants->Infos[0]);
  // The other looks follow from what the link passes on and the sheet's
  // rules for its tag and class, unless rules with ancestors, an ID or an
  // inline style take part: then they are worked out in full.
  thread_local TLinkLooks kept;
  const bool alone = link.ElemId.empty() && !link.InlineStyle &&
                     styles.RulesFor(link.Tag, link.ElemClass, "visited").Contextual.empty() &&
                     styles.RulesFor(link.Tag, link.ElemClass, "hover").Contextual.empty();
  // Source is looked at last, after the version and the font service have shown that something is
  // kept. The base size is compared too, because the cascade falls back on it.
  if (alone && kept.Version == styles.Version() && kept.Fonts == &FontMetricsService() &&
      kept.PointSize == DefaultPointSize && kept.Tag == link.Tag && kept.ElemClass == link.ElemClass &&
      link.InheritsAlike(*kept.Source)) {
    for (int k = 1; k < 4; ++k) LinkVariants->Infos[k] = kept.Looks[k];
    return;
  }
  // Puts a temporary entry on the stack, lets it inherit from the one below and runs the cascade
  // on it. It has to be on the stack before Combine, which finds the ancestors from its position.
  auto push = [&](int at, const std::string& pseudo, int infoIndex) {
    auto e = std::make_unique<TProperties>();
    TProperties& ref = *e;
    stack.Items.insert(stack.Items.begin() + at, std::move(e));
    ref.Inherit(stack[at - 1]);
    ref.Combine(styles, stack, link.Tag, link.ElemClass, link.ElemId, pseudo, link.Title, link.InlineStyle);
    ref.SetFontBackground();
    ref.GetFontInfo(LinkVariants->Infos[infoIndex]);
  };
  // The hover entry placed on top of the visited one gives the look of a visited link under the
  // mouse. Both are then removed, so that the second hover entry inherits from the link directly.
  push(n + 1, "visited", 1);
  push(n + 2, "hover", 3);
  stack.Items.erase(stack.Items.begin() + n + 1, stack.Items.begin() + n + 3);
  push(n + 1, "hover", 2);
  stack.Items.erase(stack.Items.begin() + n + 1);
  // A result that depends on the ID, the inline style or the ancestors would not hold for another
  // link, so nothing is kept.
  if (!alone) {
    kept.Version = 0;
    return;
  }
  if (!kept.Source) kept.Source = std::make_unique<TProperties>();
  // Keeps a copy of what the link passes on, since the link's own entry may be gone or changed
  // when the next link is compared.
  kept.Source->KeepInherited(link);
  kept.Version = styles.Version();
  kept.Fonts = &FontMetricsService();
  kept.PointSize = DefaultPointSize;
  kept.Tag = link.Tag;
  kept.ElemClass = link.ElemClass;
  for (int k = 1; k < 4; ++k) kept.Looks[k] = LinkVariants->Infos[k];
}

}  // namespace qx::html
