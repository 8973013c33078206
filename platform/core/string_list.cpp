/*
 * Keeps strings with their object pointers in one vector, either in the caller's order or, while
 * sorted_ is set, in the order Compare gives. In sorted mode Find does a binary search that serves
 * both lookup and the choice of the insertion place, so calls that would put a string at a place
 * of the caller's choosing, such as Insert and Move, are refused. The name and value calls treat
 * each string as a line split at its first '='. Loading and saving convert between the list and
 * one text, with the file access left to the stream helpers.
 */
#include "platform/core/string_list.h"

#include <algorithm>

#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx {

// Sorting, Find, IndexOf and IndexOfName all compare through here; the binary search works only if
// it uses the same rule the list was sorted by.
int TStringList::Compare(std::string_view a, std::string_view b) const {
  return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].s;
}

void TStringList::SetString(int index, std::string_view s) {
  // New text could belong elsewhere in the order and mislead the binary search. SetObject needs no
  // such check, because objects play no part in the order.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)].s = std::string(s);
}

void* TStringList::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::SetObject(int index, void* object) {
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)].object = object;
}

int TStringList::Add(std::string_view s) { return AddObject(s, nullptr); }

int TStringList::AddObject(std::string_view s, void* object) {
  if (!sorted_) {
    items_.push_back({std::string(s), object});
    return Count() - 1;
  }
  int index = 0;
  if (Find(s, index)) {
    // The string already there keeps its own object; the one passed in is not stored.
    if (duplicates_ == Duplicates::Ignore) return index;
    if (duplicates_ == Duplicates::Error) throw EStringListError("String list does not allow duplicates");
  }
  // With Duplicates::Accept, Find gives the first equal entry, so the new one goes in front of its
  // equals.
  items_.insert(items_.begin() + index, Item{std::string(s), object});
  return index;
}

void TStringList::AddStrings(const TStringList& other) {
  const std::vector<Item> copy = other.items_;  // other may be this list
  // Each entry passes through AddObject, so a sorted list places it and applies its own Duplicates
  // rule.
  for (const Item& it : copy) AddObject(it.s, it.object);
}

void TStringList::Insert(int index, std::string_view s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, std::string_view s, void* object) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  // Count itself is allowed here, unlike in CheckIndex, and appends.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  items_.insert(items_.begin() + index, Item{std::string(s), object});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(int i, int j) {
  CheckIndex(i);
  CheckIndex(j);
  std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
}

void TStringList::Move(int from, int to) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(from);
  CheckIndex(to);
  Item it = std::move(items_[static_cast<std::size_t>(from)]);
  items_.erase(items_.begin() + from);
  // The index to counts after the removal, so it is the entry's final place: Move(0, 2) on a, b, c
  // gives b, c, a.
  items_.insert(items_.begin() + to, std::move(it));
}

void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  items_ = other.items_;
  // The copied entries come in the other list's order, which may be unsorted or sorted under
  // another case rule.
  if (sorted_) SortItems();
}

int TStringList::IndexOf(std::string_view s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[static_cast<std::size_t>(i)].s, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const void* object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].object == object) return i;
  return -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
  // Lower bound; with duplicates the first equal entry is found.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  // An equal entry does not end the search but moves hi below it, so lo settles on the first of
  // several equals. In a, c, c, d, looking for c hits index 1, then a at 0, and ends with lo at 1;
  // looking for b also ends at 1, with found false.
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = Compare(items_[static_cast<std::size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

std::string TStringList::Names(int index) const {
  const std::string& s = Strings(index);
  // Only the first '=' splits, so "a=b=c" has the name "a" and the value "b=c".
  const std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& s = Strings(index);
  const std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  // Looks at the lines one by one even while sorted, since the order is that of whole lines, not
  // of names. Lines without '=' are skipped.
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<std::size_t>(i)].s;
    const std::size_t eq = s.find('=');
    if (eq != std::string::npos && Compare(std::string_view(s).substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line(name);
  line += '=';
  line += value;
  if (i < 0) {
    Add(line);
  } else if (sorted_) {
    void* obj = items_[static_cast<std::size_t>(i)].object;
    // A new value can change where the line sorts, so it is taken out and added again with its
    // object. An unsorted list just replaces the text and keeps the place.
    Delete(i);
    AddObject(line, obj);
  } else {
    items_[static_cast<std::size_t>(i)].s = line;
  }
}

void TStringList::SortItems() {
  // Stable, so strings that compare equal, such as "A" and "a" without case, keep their relative
  // order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.s, b.s) < 0; });
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) SortItems();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool on) {
  if (on == caseSensitive_) return;
  caseSensitive_ = on;
  // The old order may be wrong under the new rule, and Find relies on it.
  if (sorted_) SortItems();
}

void TStringList::Sort() { SortItems(); }

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort a permutation of indexes with the caller's comparison, then apply it.
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The comparison gets indexes into the list as it stands, so items_ must not change until the
  // order is complete. For c, a, b in alphabetical order, the result is 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sortedItems;
  sortedItems.reserve(items_.size());
  for (int i : order) sortedItems.push_back(items_[static_cast<std::size_t>(i)]);
  items_ = std::move(sortedItems);
}

std::string TStringList::Text() const {
  std::string r;
  for (const Item& it : items_) {
    r += it.s;
    r += "\r\n";
  }
  return r;
}

void TStringList::SetText(std::string_view s) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && s[j] != '\r' && s[j] != '\n') ++j;
    lines.emplace_back(s.substr(i, j - i));
    // CR and LF are each skipped at most once, so CR LF counts as one line end while two LFs
    // enclose an empty line: "a", CR, LF, LF, "b" gives "a", "" and "b".
    if (j < s.size() && s[j] == '\r') ++j;
    if (j < s.size() && s[j] == '\n') ++j;
    i = j;
  }
  // Cleared only after the split, because s may point into one of the strings held here.
  items_.clear();
  if (sorted_) {
    // Goes through Add, so the lines are put in order and duplicates are handled; the count can
    // end up below the number of lines.
    for (const std::string& l : lines) Add(l);
  } else {
    for (std::string& l : lines) items_.push_back({std::move(l), nullptr});
  }
}

// Takes the whole file: unlike LineReader, a Ctrl-Z byte does not end the text here.
void TStringList::LoadFromFile(const std::string& fileName) { SetText(ReadFileBytes(fileName)); }

void TStringList::SaveToFile(const std::string& fileName) const { WriteFileBytes(fileName, Text()); }

std::vector<std::string> TStringList::Lines() const {
  std::vector<std::string> r;
  r.reserve(items_.size());
  for (const Item& it : items_) r.push_back(it.s);
  return r;
}

}  // namespace qx
