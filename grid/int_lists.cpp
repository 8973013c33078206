/*
 * Stores integers and tells a listener about each write and addition, the value being in place
 * before OnChange runs; the sort list adds and flips its entries through the same two methods, so
 * those changes are reported too.
 */
#include "grid/int_lists.h"

namespace qx::grid {

void TIntList::SetItem(int index, std::int32_t value) {
  items_.at(static_cast<std::size_t>(index)) = value;
  if (OnChange) OnChange(this, col_, row_);
}

int TIntList::Add(std::int32_t value) {
  items_.push_back(value);
  if (OnChange) OnChange(this, col_, row_);
  return Count() - 1;
}

void TSortIndexList::AddSortIndex(std::int32_t col, bool ascending) {
  // Column 3 is stored as 3 ascending and as 0x80000003 descending.
  const std::uint32_t v = static_cast<std::uint32_t>(col) | (ascending ? 0u : kDescending);
  Add(static_cast<std::int32_t>(v));
}

int TSortIndexList::FindSortIndex(std::int32_t col) const {
  // Masking the direction bit finds either form; of duplicates, the first wins.
  for (int i = 0; i < Count(); ++i)
    if ((static_cast<std::uint32_t>(Item(i)) & ~kDescending) == static_cast<std::uint32_t>(col)) return i;
  return -1;
}

void TSortIndexList::ToggleSortIndex(std::int32_t col) {
  const int i = FindSortIndex(col);
  if (i >= 0) SetItem(i, static_cast<std::int32_t>(static_cast<std::uint32_t>(Item(i)) ^ kDescending));
}

}  // namespace qx::grid
