/*
 * Builds, walks, checks and packs item lists: runs of items that each start with a 16-bit
 * little-endian count covering itself and its data, closed by a count of zero. The walking
 * functions add each count to the pointer and have no end to test against, so bytes from outside
 * go through CheckIdList first, as ReadIdListArray does. Functions that return a PItemIDList hand
 * the caller a new block, taken from the given allocator or, failing that, from ShellMalloc.
 * NextIdListItem and LastIdListItem instead point into the list they were given.
 */
#include "platform/core/item_id_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qx {

namespace {

class TShellMalloc final : public IMalloc {
 public:
  void* Alloc(std::size_t size) override {
    // malloc may answer null for size 0, which would look like exhausted memory, so at least one
    // byte is asked for.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  void Free(void* block) override { std::free(block); }
};

// Read byte by byte because items can start at odd addresses, and so that the order does not
// depend on the machine.
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void WriteU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void AppendU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

PItemIDList AllocWith(IMalloc* allocator, std::size_t size) {
  if (!allocator) allocator = ShellMalloc();
  return static_cast<PItemIDList>(allocator->Alloc(size));
}

}  // namespace

IMalloc* ShellMalloc() {
  static TShellMalloc malloc;
  return &malloc;
}

void* ShellAlloc(std::size_t size) { return ShellMalloc()->Alloc(size); }
void ShellFree(void* block) {
  if (block) ShellMalloc()->Free(block);
}

std::size_t IdListSize(PCItemIDList list) {
  if (!list) return 0;
  // Starts at 2 for the terminator. An item with 3 data bytes has count 5, so its list takes 7
  // bytes; an empty list takes 2 and null gives 0.
  std::size_t size = 2;
  for (std::uint16_t cb = ReadU16(list); cb != 0; cb = ReadU16(list)) {
    size += cb;
    list += cb;
  }
  return size;
}

int IdListItemCount(PCItemIDList list) {
  if (!list) return 0;
  int n = 0;
  for (std::uint16_t cb = ReadU16(list); cb != 0; cb = ReadU16(list)) {
    ++n;
    list += cb;
  }
  return n;
}

PItemIDList CopyIdList(IMalloc* allocator, PCItemIDList list) {
  // A null list is copied as an empty one, so the result is a valid list either way.
  std::size_t size = list ? IdListSize(list) : 2;
  PItemIDList copy = AllocWith(allocator, size);
  if (size > 2) std::memcpy(copy, list, size - 2);
  WriteU16(copy + size - 2, 0);
  return copy;
}

PItemIDList ConcatIdLists(IMalloc* allocator, PCItemIDList head, PCItemIDList tail) {
  // Both terminators are left out and one is written at the end: lists of 7 and 6 bytes give 5 + 4
  // + 2 = 11.
  std::size_t h = head ? IdListSize(head) - 2 : 0;
  std::size_t t = tail ? IdListSize(tail) - 2 : 0;
  PItemIDList list = AllocWith(allocator, h + t + 2);
  if (h) std::memcpy(list, head, h);
  if (t) std::memcpy(list + h, tail, t);
  WriteU16(list + h + t, 0);
  return list;
}

PItemIDList MakeIdListItem(std::string_view bytes) {
  // The count includes its own two bytes and must fit 16 bits, so data is cut at 65533 bytes,
  // giving the count 65535.
  std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFF - 2);
  PItemIDList list = AllocWith(nullptr, n + 4);
  WriteU16(list, static_cast<std::uint16_t>(n + 2));
  if (n) std::memcpy(list + 2, bytes.data(), n);
  WriteU16(list + n + 2, 0);
  return list;
}

std::vector<std::string> IdListItems(PCItemIDList list) {
  std::vector<std::string> items;
  if (!list) return items;
  for (std::uint16_t cb = ReadU16(list); cb != 0; cb = ReadU16(list)) {
    items.emplace_back(reinterpret_cast<const char*>(list + 2), cb - 2u);
    list += cb;
  }
  return items;
}

PItemIDList IdListFromItems(const std::vector<std::string>& items) {
  std::size_t size = 2;
  // The cut here must match the one in the loop below, or the writes would run past the block.
  for (const auto& s : items) size += 2 + std::min<std::size_t>(s.size(), 0xFFFF - 2);
  PItemIDList list = AllocWith(nullptr, size);
  PItemIDList p = list;
  for (const auto& s : items) {
    std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF - 2);
    WriteU16(p, static_cast<std::uint16_t>(n + 2));
    if (n) std::memcpy(p + 2, s.data(), n);
    p += n + 2;
  }
  WriteU16(p, 0);
  return list;
}

// Stays on the terminator at the end of the list, so a loop must test the count, not wait for
// null. The list itself must not be null.
PCItemIDList NextIdListItem(PCItemIDList list) {
  std::uint16_t cb = ReadU16(list);
  return cb ? list + cb : list;
}

PCItemIDList LastIdListItem(PCItemIDList list) {
  if (!list || ReadU16(list) == 0) return nullptr;
  PCItemIDList last = list;
  for (PCItemIDList p = list; ReadU16(p) != 0; p += ReadU16(p)) last = p;
  return last;
}

// Returns the size including the terminator, or 0 when the list is broken. The bytes 05 00 a b c
// 00 00 give 7; cut to 6 bytes, only one is left at position 5 and the answer is 0. Bytes after
// the terminator are allowed, which ReadIdListArray relies on.
std::size_t CheckIdList(const std::uint8_t* data, std::size_t size) {
  if (!data) return 0;
  std::size_t pos = 0;
  while (true) {
    if (pos > size || size - pos < 2) return 0;
    std::uint16_t cb = ReadU16(data + pos);
    if (cb == 0) return pos + 2;
    // An item holds its count and at least one byte, and must end before
    // the terminator's two bytes.
    if (cb < 3 || cb > size - pos) return 0;
    pos += cb;
  }
}

// A null or empty prefix matches any list, but a null list matches only a null prefix.
bool IdListHasPrefix(PCItemIDList list, PCItemIDList prefix) {
  if (!prefix) return true;
  std::size_t n = IdListSize(prefix) - 2;
  if (!list || IdListSize(list) - 2 < n) return false;
  // The item counts are compared with the bytes, so a match ends on an
  // item boundary of the list.
  return std::memcmp(list, prefix, n) == 0;
}

// Only the sign matters. The first bytes compared belong to the first item's count, so this is a
// stable order for sorting and equality, not an alphabetical one. Null has size 0 and comes before
// an empty list.
int CompareIdListsBinary(PCItemIDList left, PCItemIDList right) {
  std::size_t ls = IdListSize(left), rs = IdListSize(right);
  std::size_t n = std::min(ls, rs);
  for (std::size_t i = 0; i < n; ++i)
    if (left[i] != right[i]) return static_cast<int>(left[i]) - static_cast<int>(right[i]);
  return static_cast<int>(ls) - static_cast<int>(rs);
}

// The count of 4 ensures that both the zero marker at byte 2 and the tag at byte 3 are there to
// read.
bool IsVirtualItem(PCItemIDList item) { return item && ReadU16(item) >= 4 && item[2] == 0; }

char VirtualItemTag(PCItemIDList item) { return IsVirtualItem(item) ? static_cast<char>(item[3]) : 0; }

std::string VirtualItemText(PCItemIDList item) {
  if (!IsVirtualItem(item)) return {};
  return std::string(reinterpret_cast<const char*>(item + 4), ReadU16(item) - 4u);
}

// Gives the item data without its count, ready for MakeIdListItem. The text "xy" makes 4 bytes and
// the count 6, from which VirtualItemText takes 6 - 4 = 2 characters.
std::string VirtualItemBytes(char tag, std::string_view text) {
  std::string s(1, '\0');
  s.push_back(tag);
  s.append(text);
  return s;
}

std::string BuildIdListArray(PCItemIDList parent, const std::vector<PCItemIDList>& items) {
  std::uint32_t n = static_cast<std::uint32_t>(items.size());
  std::string header;
  AppendU32(header, n);
  std::string body;
  // Offsets count from the start of the block: the number of items, then n + 1 offsets, the
  // parent's first. Two items give base 16; after a parent of 7 bytes the first item starts at 23.
  std::uint32_t base = 4 + 4 * (n + 1);
  auto add = [&](PCItemIDList list) {
    // The offset must be taken before the list is appended, while the body's size is still its
    // start.
    AppendU32(header, base + static_cast<std::uint32_t>(body.size()));
    if (list)
      body.append(reinterpret_cast<const char*>(list), IdListSize(list));
    else
      body.append(2, '\0');
  };
  add(parent);
  for (PCItemIDList item : items) add(item);
  return header + body;
}

bool ReadIdListArray(const std::uint8_t* data, std::size_t size, TIdListArray& out) {
  // Emptied at once and filled only after all lists passed, so a failure leaves no partial result.
  out.parent.reset();
  out.items.clear();
  if (!data || size < 4) return false;
  std::uint32_t n = ReadU32(data);
  // Each list takes at least 2 bytes and each offset 4.
  if (n > (size - 4) / 6) return false;
  std::size_t headerSize = 4 + 4 * (static_cast<std::size_t>(n) + 1);
  if (headerSize > size) return false;
  std::vector<TIdListPtr> lists;
  for (std::uint32_t i = 0; i <= n; ++i) {
    std::uint32_t offset = ReadU32(data + 4 + 4 * i);
    // An offset into the header would read the offsets themselves as a list.
    if (offset < headerSize || offset >= size) return false;
    std::size_t len = CheckIdList(data + offset, size - offset);
    if (len == 0) return false;
    PItemIDList copy = AllocWith(nullptr, len);
    std::memcpy(copy, data + offset, len);
    lists.emplace_back(copy);
  }
  out.parent = std::move(lists[0]);
  for (std::size_t i = 1; i < lists.size(); ++i) out.items.push_back(std::move(lists[i]));
  return true;
}

// An empty text stays empty and does not become the lone character.
std::string IncludeTrailingChar(std::string_view text, char c) {
  std::string s(text);
  if (s.empty() || s.back() == c) return s;
  s.push_back(c);
  return s;
}

// Copies one byte from the 1-based position and steps past it; outside the text neither position
// nor target changes.
void AppendMbcsChar(int& position, std::string_view text, std::string& target) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return;
  target.push_back(text[static_cast<std::size_t>(position - 1)]);
  ++position;
}

}  // namespace qx
