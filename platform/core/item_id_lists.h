#pragma once
// Item identifier lists (ID lists): how the shell controls name a folder or
// a file. A list is a run of items, each an unsigned 16-bit little-endian
// byte count (the count included) followed by the item's bytes, ended by a
// 16-bit zero. One item stands for one path component; the empty list (the
// terminator alone) is the root of the namespace, "/". A few items name
// places that are no path: their bytes start with a zero byte (a path
// component never holds one) followed by a tag letter (see kVirtualItem*).
//
// Blocks come from the shell allocator (ShellAlloc) and belong to whoever
// received them; ShellFree gives them back and accepts nullptr.
//
// Lists built here are trusted. Lists that arrive from outside (a stored
// "Pidl" value, a dropped ID-list array) are checked against the size of the
// block they came in with CheckIdList before anything walks them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

using PItemIDList = std::uint8_t*;
using PCItemIDList = const std::uint8_t*;

// The allocator interface of the shell; ShellMalloc is the process-wide one.
class IMalloc {
 public:
  virtual ~IMalloc() = default;
  virtual void* Alloc(std::size_t size) = 0;
  virtual void Free(void* block) = 0;
};
IMalloc* ShellMalloc();

void* ShellAlloc(std::size_t size);
void ShellFree(void* block);

// Owns one list and frees it with ShellFree.
struct ShellFreeDeleter {
  void operator()(std::uint8_t* p) const { ShellFree(p); }
};
using TIdListPtr = std::unique_ptr<std::uint8_t, ShellFreeDeleter>;

// Bytes of the list including the terminator; 0 for nullptr.
std::size_t IdListSize(PCItemIDList list);
// Number of items; 0 for nullptr.
int IdListItemCount(PCItemIDList list);
// A fresh copy; a nullptr source gives an empty list (the terminator only);
// a nullptr allocator means ShellMalloc.
PItemIDList CopyIdList(IMalloc* allocator, PCItemIDList list);
// A fresh list: the head's items, then the tail's.
PItemIDList ConcatIdLists(IMalloc* allocator, PCItemIDList head, PCItemIDList tail);
// A fresh one-item list holding Bytes (at most 65533 of them).
PItemIDList MakeIdListItem(std::string_view bytes);
// The bytes of each item, in order.
std::vector<std::string> IdListItems(PCItemIDList list);
// A fresh list of one item per entry.
PItemIDList IdListFromItems(const std::vector<std::string>& items);
// The item that follows the first one (its terminator for the last item).
PCItemIDList NextIdListItem(PCItemIDList list);
// The last item alone, as a pointer into the list; nullptr for an empty list.
PCItemIDList LastIdListItem(PCItemIDList list);

// Length of the valid list at the start of a block of Size bytes: every item
// count at least 3 and inside the block, and a terminator inside it. 0 when
// the block holds no valid list (every valid list is at least 2 bytes).
std::size_t CheckIdList(const std::uint8_t* data, std::size_t size);

// Whether List begins with every item of Prefix, byte for byte (an empty or
// nullptr prefix begins every list).
bool IdListHasPrefix(PCItemIDList list, PCItemIDList prefix);

// The default order: byte by byte over the smaller of the two sizes
// (terminators included), then by size. Negative, 0 or positive.
int CompareIdListsBinary(PCItemIDList left, PCItemIDList right);

// Orders two lists of one folder (a bound folder answers it; the sorted
// ID-list list takes one).
class IIdListComparer {
 public:
  virtual ~IIdListComparer() = default;
  virtual int CompareIDs(PCItemIDList a, PCItemIDList b) const = 0;
};

// Places that are no path. An item of these starts with 0, then the tag.
inline constexpr char kVirtualItemDrives = 'D';  // the mounted drives
inline constexpr char kVirtualItemMount = 'M';   // a mount point: the tag, then its path
bool IsVirtualItem(PCItemIDList item);
char VirtualItemTag(PCItemIDList item);
// The text that follows the tag (a mount point's path).
std::string VirtualItemText(PCItemIDList item);
std::string VirtualItemBytes(char tag, std::string_view text = {});

// The "Shell IDList Array" block: a 32-bit count n, n + 1 32-bit offsets
// from the start of the block, then the parent folder's absolute list and
// the n relative item lists at those offsets.
std::string BuildIdListArray(PCItemIDList parent, const std::vector<PCItemIDList>& items);
// Reads such a block. Every offset must lie inside the block and every list
// must be whole inside it; a count beyond what the block can hold is
// refused. On success the lists are fresh copies.
struct TIdListArray {
  TIdListPtr parent;
  std::vector<TIdListPtr> items;
};
bool ReadIdListArray(const std::uint8_t* data, std::size_t size, TIdListArray& out);

// Text helpers of the shell unit.
// The text unchanged when it is empty or already ends with C; else C appended.
std::string IncludeTrailingChar(std::string_view text, char c);
// Appends the character at the 1-based Position of Text to Target and moves
// Position past it (text is single-byte, so one byte per character).
void AppendMbcsChar(int& position, std::string_view text, std::string& target);

}  // namespace qx
