// Arbitrary bytes through the readers of ID lists that come from outside:
// the measuring check of a list, walking a checked list item by item, the
// dropped ID-list array and the stored "Pidl" value of a shell locator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/shell_id_list_lists.h"
#include "controls/shell_texts.h"
#include "platform/core/item_id_lists.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only a checked list is walked; copy it into a block of its own size so
  // that any walk past it is caught.
  std::size_t n = CheckIdList(data, size);
  if (n != 0) {
    std::vector<std::uint8_t> block(data, data + n);
    PCItemIDList list = block.data();
    if (IdListSize(list) != n) __builtin_trap();
    int count = IdListItemCount(list);
    TFsIdListArray view(list);
    for (int i = 0; i < count; ++i) view.Item(i);
    for (int i = 0; i <= count + 1; ++i) view.Truncated(i);
    TIdListPtr copy(CopyIdList(nullptr, list));
    TIdListPtr joined(ConcatIdLists(nullptr, copy.get(), list));
    if (IdListItemCount(joined.get()) != 2 * count) __builtin_trap();
    LastIdListItem(list);
    IdListItems(list);
  }
  TIdListArray array;
  if (ReadIdListArray(data, size, array)) {
    IdListSize(array.parent.get());
    for (const auto& item : array.items) IdListItems(item.get());
  }
  TPidlValue value;
  if (ReadPidlValue(data, size, value) && value.IdList) IdListItems(value.IdList.get());
  return 0;
}
