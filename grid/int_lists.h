// Integer lists of the grid: TIntList, a list of 32-bit integers that
// reports each change with the column and row it belongs to, and
// TSortIndexList, the grid's multi-column sort order (a column number per
// entry, the top bit set for a descending column).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qx::grid {

class TIntList {
 public:
  TIntList(std::int32_t col = 0, std::int32_t row = 0) : col_(col), row_(row) {}
  virtual ~TIntList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  std::int32_t Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // Writes the entry, then reports the change.
  void SetItem(int index, std::int32_t value);
  // Appends, reports the change, and gives the new entry's index.
  int Add(std::int32_t value);
  void Clear() { items_.clear(); }
  std::int32_t Col() const { return col_; }
  std::int32_t Row() const { return row_; }

  // (sender, column, row) after each write and add.
  std::function<void(TIntList*, std::int32_t, std::int32_t)> OnChange;

 private:
  std::int32_t col_;
  std::int32_t row_;
  std::vector<std::int32_t> items_;
};

class TSortIndexList : public TIntList {
 public:
  static constexpr std::uint32_t kDescending = 0x80000000u;
  using TIntList::TIntList;

  void AddSortIndex(std::int32_t col, bool ascending);
  // Position of the column's entry, ascending or descending; -1 when absent.
  int FindSortIndex(std::int32_t col) const;
  // Flips the column's direction; nothing when it is not listed.
  void ToggleSortIndex(std::int32_t col);
};

}  // namespace qx::grid
