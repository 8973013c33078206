/*
 * Keeps ID lists paired with caller objects, and cuts single items or shortened copies out of one
 * list. Find does the ordered work: AddObject takes its insertion point and IndexOf its match,
 * both only while the list is marked sorted. Changing CompareFolder does not reorder the entries,
 * so Sort has to run again before Find can be relied on.
 */
#include "controls/shell_id_list_lists.h"

#include <algorithm>

#include "platform/core/format.h"

namespace qx {

TFsPidlList::~TFsPidlList() { Clear(); }

int TFsPidlList::Compare(PCItemIDList a, PCItemIDList b) const {
  if (CompareFolder) {
    // Only the low 16 bits of a folder's answer count, read as signed.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(CompareFolder->CompareIDs(a, b) & 0xFFFF));
  }
  return CompareIdListsBinary(a, b);
}

// The entries must already be in Compare's order. With entries b, b, c and a search for b, the
// first probe hits index 1: dupAccept searches on to the first equal entry, index 0, while the
// other modes set low above high and stop at 1.
bool TFsPidlList::Find(PCItemIDList list, int& index) const {
  bool found = false;
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = Compare(entries_[static_cast<std::size_t>(middle)].first, list);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != dupAccept) low = middle;
      }
    }
  }
  index = low;
  return found;
}

int TFsPidlList::IndexOf(PCItemIDList list) const {
  if (sorted_) {
    int i = 0;
    return Find(list, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(entries_[static_cast<std::size_t>(i)].first, list) == 0) return i;
  return -1;
}

int TFsPidlList::AddObject(PItemIDList list, void* object) {
  int index = Count();
  // An unsorted list appends without looking for duplicates. A list that is ignored or refused
  // here is not stored, so it stays the caller's even when Allocator is set.
  if (sorted_ && Find(list, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EShellListError("TFsPidlList: Duplicate PIDL");
  }
  entries_.insert(entries_.begin() + index, {list, object});
  return index;
}

void TFsPidlList::Delete(int index) {
  auto& e = entries_.at(static_cast<std::size_t>(index));
  if (Allocator && e.first) Allocator->Free(e.first);
  entries_.erase(entries_.begin() + index);
}

void TFsPidlList::Clear() {
  if (Allocator)
    for (auto& e : entries_)
      if (e.first) Allocator->Free(e.first);
  entries_.clear();
}

void TFsPidlList::Sort() {
  // Insertion into a fresh vector keeps equal entries in their order.
  std::vector<std::pair<PItemIDList, void*>> sorted;
  sorted.reserve(entries_.size());
  for (auto& e : entries_) {
    auto it = std::upper_bound(sorted.begin(), sorted.end(), e,
                               [this](const auto& a, const auto& b) { return Compare(a.first, b.first) < 0; });
    sorted.insert(it, e);
  }
  entries_.swap(sorted);
}

// Sorts only on the change from unsorted to sorted; equal entries already present stay, whatever
// Duplicates says.
void TFsPidlList::SetSorted(bool sorted) {
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TFsPidlList::SetCapacity(int capacity) {
  if (capacity > Count()) entries_.reserve(static_cast<std::size_t>(capacity));
}

TFsIdListArray::~TFsIdListArray() { ShellFree(result_); }

// Takes ownership of r and frees the previous result, so a pointer handed out earlier is dead
// after this.
void TFsIdListArray::SetResult(PItemIDList r) {
  ShellFree(result_);
  result_ = r;
}

PItemIDList TFsIdListArray::Item(int n) {
  int count = Count();
  if (!list_ || n < 0 || (n >= count && count != 0))
    throw EShellListError(Format("TFsIdListArray - index %d out of range", {n}));
  if (count == 0) {
    SetResult(n == 0 ? CopyIdList(nullptr, nullptr) : nullptr);
    return result_;
  }
  PCItemIDList p = list_;
  for (int i = 0; i < n; ++i) p = NextIdListItem(p);
  // The little-endian size counts its own two bytes: 05 00 followed by three bytes gives cb = 5
  // and a payload of 3.
  std::uint16_t cb = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  SetResult(MakeIdListItem(std::string_view(reinterpret_cast<const char*>(p + 2), cb - 2u)));
  return result_;
}

PItemIDList TFsIdListArray::Truncated(int n) {
  int count = Count();
  // Keeps count - n from going negative before the cast to an unsigned size; unlike Item, a bad n
  // gives nullptr and does not throw.
  if (n > count || n < 0 || !list_) {
    SetResult(nullptr);
    return result_;
  }
  std::vector<std::string> items = IdListItems(list_);
  items.resize(static_cast<std::size_t>(count - n));
  SetResult(IdListFromItems(items));
  return result_;
}

}  // namespace qx
