#pragma once
// Lists of item ID lists for the shell controls: the sorted list
// TFsPidlList (each entry an ID list and an object, kept in binary order or
// in a folder's order) and TFsIdListArray, an indexed view of one list.
// Window-free.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/item_id_lists.h"

namespace qx {

class EShellListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TFsPidlList {
 public:
  TFsPidlList() = default;
  virtual ~TFsPidlList();
  TFsPidlList(const TFsPidlList&) = delete;
  TFsPidlList& operator=(const TFsPidlList&) = delete;

  int Add(PItemIDList list) { return AddObject(list, nullptr); }
  // The index the pair went to. Sorted: an equal list already there is
  // kept (dupIgnore: its index), refused ("TFsPidlList: Duplicate PIDL"),
  // or the new one goes in front of the first equal entry (dupAccept).
  virtual int AddObject(PItemIDList list, void* object);
  // Binary search; Index is the match or where the list would go.
  bool Find(PCItemIDList list, int& index) const;
  int IndexOf(PCItemIDList list) const;
  void Delete(int index);
  void Clear();
  void Sort();

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  int Count() const { return static_cast<int>(entries_.size()); }
  int Capacity() const { return static_cast<int>(entries_.capacity()); }
  void SetCapacity(int capacity);
  PItemIDList Pidls(int index) const { return entries_.at(static_cast<std::size_t>(index)).first; }
  void* Objects(int index) const { return entries_.at(static_cast<std::size_t>(index)).second; }
  void SetObject(int index, void* object) { entries_.at(static_cast<std::size_t>(index)).second = object; }

  // Set: entries compare in that folder's order; nullptr: binary order.
  const IIdListComparer* CompareFolder = nullptr;
  // Set: the list owns its ID lists and frees them with it.
  IMalloc* Allocator = nullptr;
  TDuplicates Duplicates = dupError;

 private:
  int Compare(PCItemIDList a, PCItemIDList b) const;
  std::vector<std::pair<PItemIDList, void*>> entries_;
  bool sorted_ = false;
};

class TFsIdListArray {
 public:
  // Looks at List (not owned).
  explicit TFsIdListArray(PCItemIDList list) : list_(list) {}
  ~TFsIdListArray();
  TFsIdListArray(const TFsIdListArray&) = delete;
  TFsIdListArray& operator=(const TFsIdListArray&) = delete;

  int Count() const { return IdListItemCount(list_); }
  // A one-item list of item N (from 0). Raises "TFsIdListArray - index %d
  // out of range" for a nullptr list, a negative N, or N not below a
  // non-zero Count; on an empty list item 0 is an empty list and any other
  // N gives nullptr. The result belongs to the array until the next call.
  PItemIDList Item(int n);
  // A copy without the last N items: N = 0 the whole list, N = Count an
  // empty list, N > Count nullptr. Kept like Item's result.
  PItemIDList Truncated(int n);

 private:
  void SetResult(PItemIDList r);
  PCItemIDList list_;
  PItemIDList result_ = nullptr;
};

}  // namespace qx
