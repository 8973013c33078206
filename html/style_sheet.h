// The style sheet of one document: selector keys (sorted ignoring case,
// duplicates kept) with the declarations given for each, the default style
// sheet built from the viewer's defaults, and the rule store that the
// style-sheet parser fills.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "html/style_properties.h"

namespace qx::html {

// What the sheet tells its owner (the document's section list).
class TStyleOwner {
 public:
  virtual ~TStyleOwner() = default;
  // A rule for :hover was added: links react to the mouse.
  virtual void SetLinksActive() = 0;
};

// The declarations of one rule. A sheet may hold a million rules that each
// set a property or two, so a rule keeps only the values it sets, in order
// of property index, and they are merged straight into the element being
// styled. Where a rule's full property entry is asked for (the built-in
// rules, readers of the sheet), it is made once and from then on holds the
// rule's values.
class TRuleProps {
 public:
  // The full entry, made from the values set when first asked for.
  TProperties* get() const;
  TProperties* operator->() const { return get(); }
  TProperties& operator*() const { return *get(); }
  // Sets one value, as writing Values[index] of the full entry would.
  void Assign(int index, PropValue value);
  // Merges the rule into an element's entry, as MergeFrom of the full
  // entry would: unset values are those of a fresh entry.
  void MergeInto(TProperties& target) const;
  void Adopt(std::unique_ptr<TProperties> full) { full_ = std::move(full); }
  // Takes an entry that other sheets share (the built-in rules): it is read
  // where it is, and copied into this rule before anything changes it
  // (get() gives the copy).
  // The sheet keeps the shared entry alive.
  void Share(const TProperties* shared) {
    full_.reset();
    shared_ = shared;
  }
  // The full entry, taken out of the rule (which is left without values).
  std::unique_ptr<TProperties> Release();

  // The rule's key (the map's, which stays where it is).
  std::string_view Key() const { return key_ ? std::string_view(*key_) : std::string_view(); }
  const std::string* KeyText() const { return key_; }
  void SetKey(const std::string* key) { key_ = key; }

 private:
  using Setting = std::pair<std::uint8_t, PropValue>;
  // Most rules set one value: it is kept here, without an allocation of
  // its own; rules of more values keep them all in the vector.
  static constexpr std::uint8_t kNoIndex = 0xFF;
  mutable Setting one_{kNoIndex, PropValue()};
  mutable std::vector<Setting> set_;
  mutable std::unique_ptr<TProperties> full_;
  mutable const TProperties* shared_ = nullptr;
  const std::string* key_ = nullptr;
  // The values set, in order of index.
  const Setting* SetBegin() const { return one_.first != kNoIndex ? &one_ : set_.data(); }
  const Setting* SetEnd() const { return one_.first != kNoIndex ? &one_ + 1 : set_.data() + set_.size(); }
};

class TStyleList {
 public:
  explicit TStyleList(TStyleOwner* owner = nullptr) : Owner(owner) {}
  ~TStyleList() = default;
  TStyleList(const TStyleList&) = delete;
  TStyleList& operator=(const TStyleList&) = delete;

  void Clear();
  std::string NextSequence();
  void AddRule(const std::string& selector, std::string_view propName, const std::string& value);
  // As AddRule, but a key not yet in the sheet is moved into it rather than
  // copied. Returns the sheet's own key for the selector (for the rule's
  // further declarations), or nullptr when the property is unknown: nothing
  // is added then and Selector stays as it was.
  const std::string* AddRuleTaking(std::string& selector, std::string_view propName, const std::string& value);
  void AddEntry(const std::string& key, std::unique_ptr<TProperties> props);
  // A rule under the key with no values yet.
  TRuleProps& AddRuleEntry(const std::string& key);
  TProperties& AddCopy(const std::string& key, const TProperties& source);
  void SetLinkVariantColor(const std::string& name, std::int32_t color);
  void Initialize(const std::string& fontName, const std::string& preFontName, int fontSize, std::int32_t fontColor,
                  std::int32_t linkColor, std::int32_t visitedColor, std::int32_t hoverColor, bool underlineLinks,
                  int charset, int marginHeight, int marginWidth);

  // Keys in order ignoring case; a key added again goes before the entries
  // that already have it.
  struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // A simple selector's parts: places in the rule's key.
  struct Selector {
    std::string_view Tag, Class, Id, Pseudo;
  };
  struct Rule {
    TRuleProps Props;
    // The key's first simple selector (the element itself) cut into its
    // parts, and whether ancestors follow it. Every element's scan of the
    // contextual rules reads them, so they are cut once, when the entry is
    // added; they point into the key, which stays where it is.
    std::string_view Tag, Class, Id, Pseudo;
    bool Contextual = false;
    // The whole key cut into its simple selectors, made the first time an
    // element reaches the rule and shared by every kind of element that
    // reaches it: a long selector is held once, not once per kind.
    mutable std::shared_ptr<const std::vector<Selector>> Cut;
  };
  using Entries = std::multimap<std::string, Rule, KeyLess>;
  // A rule with ancestors that an element's scans reach and whose own
  // selector fits the element (its ID aside), with its selectors cut.
  struct Reached {
    const Rule* Entry = nullptr;
    const std::vector<Selector>* Parts = nullptr;  // the rule's Cut
  };
  using const_iterator = Entries::const_iterator;

  // First entry equal to the key (ignoring case); At is that entry or where
  // the key would be inserted (the first entry after it).
  bool Find(std::string_view key, const_iterator& at) const;
  // The first rule's entry under the key, to read or change (the sheet
  // takes its own copy of the built-in rules first).
  TProperties* FindProps(std::string_view key);
  // The first rule under the key, nullptr when there is none.
  TRuleProps* FindRule(std::string_view key);
  // The rules with ancestors that the scans of the keys beginning with Tag,
  // "." + Class and ":" + Pseudo reach, in the order met; each scan ends
  // at its first key that is no selector of such an element. Kept for each
  // tag, class and pseudo-class until the sheet changes, so that the many
  // elements of a page do not each walk a long sheet.
  const std::vector<Reached>& ContextualReach(const std::string& tag, const std::string& cls,
                                              const std::string& pseudo) const;
  // What an element of the tag, class and pseudo-class takes from the
  // sheet: the rules under the keys its own selector makes without an ID,
  // in the order they merge, and the rules with ancestors that its scans
  // reach (see ContextualReach). Kept like those until the sheet changes.
  struct ElementRules {
    std::vector<const TRuleProps*> Own;
    std::vector<Reached> Contextual;
  };
  const ElementRules& RulesFor(const std::string& tag, const std::string& cls, const std::string& pseudo) const;
  std::size_t Count() const { return Tab().Map.size(); }
  // Changes whenever the sheet may change (a rule added or changed, the
  // sheet cleared or set up again), and differs between sheets: what was
  // worked out from the sheet holds while the version stays.
  std::uint64_t Version() const { return version_; }
  const_iterator begin() const { return Tab().Map.begin(); }
  const_iterator end() const { return Tab().Map.end(); }

  TStyleOwner* Owner;
  int Sequence = 10;
  // The "default" entry (the parser starts every page from it); rules of
  // the page under that key change it through AddRule.
  const TProperties* DefaultProps = nullptr;

  // The entries and what the scans know of them. A sheet that only has the
  // built-in rules uses the table built for its defaults, which every such
  // sheet of the thread shares with its scan index and the rules found for
  // each element, until it changes: then it makes a table of its own.
  struct Table {
    // Ordered so that a sheet of many rules is built in n log n: entries
    // are added among thousands without moving the ones after them.
    Entries Map;
    std::unordered_map<std::string, ElementRules> Reach;
    // The kind of element asked for last and its rules: elements of a kind
    // often follow each other (the cells of a row, a link's states).
    std::string LastKey;
    const ElementRules* LastRules = nullptr;
    bool Indexed = false;
    std::vector<const_iterator> Ordered;
    std::vector<std::size_t> RunEnd;
    std::unordered_map<std::string, std::vector<std::size_t>> ContextualAt;
    // The tags of the rules with ancestors, and whether one has none.
    std::unordered_set<std::string> ContextualTags;
    bool ContextualAnyTag = false;
  };

 private:
  // Made when first needed: most sheets take the shared one at once.
  mutable std::shared_ptr<Table> table_;
  Table& Tab() const {
    if (!table_) table_ = std::make_shared<Table>();
    return *table_;
  }
  // table_ is the built-in rules' table that other sheets share.
  bool sharedTable_ = false;
  std::uint64_t version_ = NextVersion();
  static std::uint64_t NextVersion();
  // The built-in rules that entries share (see Initialize).
  std::shared_ptr<const void> defaults_;
  // The table to change: a copy of the built-in rules when the sheet
  // shared them.
  Table& Own();
  // The entries in order, for the scans, made again after the sheet
  // changed: RunEnd[i] is the first entry after i whose selector has
  // another tag; ContextualAt gives, for a tag and class, the positions of
  // the rules with ancestors whose own selector has them.
  void MakeScanIndex() const;
  // The built-in rules as Initialize used to make them for every sheet.
  void BuildDefaults(const std::string& fontName, const std::string& preFontName, int fontSize,
                     std::int32_t fontColor, std::int32_t linkColor, std::int32_t visitedColor,
                     std::int32_t hoverColor, bool underlineLinks, int charset, int marginHeight, int marginWidth);
  // A rule under the key put in just before the entry given, which must be
  // the first entry not less than the key.
  TRuleProps& AddRuleEntry(std::string key, const_iterator before);
  static TRuleProps& AddTo(Table& table, std::string key, const_iterator before);
  // Sets one declaration of the property at Index in the rule's entry.
  void Assign(TRuleProps& entry, const std::string& selector, int index, std::string_view propName,
              const std::string& value);
};

// True when a rule with ancestors reaches the element whose parent is the
// entry ParentIndex of Stack (the entry above it is the element's, or is to be).
bool Reaches(const TStyleList::Reached& reached, TPropStack& stack, int parentIndex, const std::string& elemId);
// Which of the element's rules with ancestors reach it (bit R for
// Contextual[R]); false when they are more than 64.
bool ContextualReach(const TStyleList::ElementRules& rules, TPropStack& stack, int parentIndex,
                     const std::string& elemId, std::uint64_t& reached);

}  // namespace qx::html
