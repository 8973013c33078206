// Places for the records a page makes by the ten thousand (sections, blocks,
// table cells and rows, the link data of font runs, the arrays of lines,
// index runs and font runs of finished sections): they are taken from
// blocks of equal places, one set of blocks per record size, instead of
// from the heap one by one. The blocks come from large regions of memory
// that the system may back with large pages, so that a big page's records
// cost a few page faults rather than one for every 4 KiB they fill; a size
// gives its blocks back when its last record goes. When no record is left
// the regions stay for the next page (as the heap keeps what is freed),
// and the system may take their memory back meanwhile.
//
// A class takes part through its own operator new and delete:
//   static void* operator new(std::size_t size) { return TakeRecordPlace(size); }
//   static void operator delete(void* p, std::size_t size) noexcept { GiveRecordPlace(p, size); }
// Its delete must be given the size of the object (a virtual destructor
// does that for derived classes). Records larger than kMaxPooledRecord, and
// every record under the address sanitizer (so that a use after free is
// still found), come from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace qx::html {

// The largest record kept in the blocks; places are multiples of 8 bytes
// aligned to 8.
constexpr std::size_t kMaxPooledRecord = 1024;
constexpr std::size_t kRecordAlignment = 8;

void* TakeRecordPlace(std::size_t size);
void GiveRecordPlace(void* p, std::size_t size) noexcept;

// What the places hold now: the records taken and not given back, and the
// bytes of the regions taken from the system (tests and diagnostics).
struct TRecordPlaceCounts {
  std::size_t Records = 0;
  std::size_t RegionBytes = 0;
};
TRecordPlaceCounts RecordPlaceCounts();

// The bytes of the blocks the record sizes hold now (cheap: no lock).
std::size_t RecordPlaceBytes();

// An allocator of arrays in the record places (those larger than
// kMaxPooledRecord on the heap), for the small arrays a page keeps by the
// ten thousand.
template <class T>
struct TRecordPlaceAllocator {
  static_assert(alignof(T) <= kRecordAlignment);
  using value_type = T;

  TRecordPlaceAllocator() = default;
  template <class U>
  TRecordPlaceAllocator(const TRecordPlaceAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TakeRecordPlace(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { GiveRecordPlace(p, n * sizeof(T)); }
  friend bool operator==(const TRecordPlaceAllocator&, const TRecordPlaceAllocator&) { return true; }
};

}  // namespace qx::html
