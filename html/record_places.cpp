#include "html/record_places.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "html/spin_lock.h"
#include "platform/core/sanitizers.h"

namespace qx::html {
namespace {

constexpr bool kPoolRecords = !kUnderAddressSanitizer;
constexpr std::size_t kBlockBytes = 16 * 1024;
// A region is one large page of the system.
constexpr std::size_t kRegionBytes = 2 * 1024 * 1024;
constexpr std::size_t kBlocksPerRegion = kRegionBytes / kBlockBytes;
constexpr std::size_t kSizeCount = kMaxPooledRecord / kRecordAlignment;

// The bytes of the blocks given to record sizes and not given back.
std::atomic<std::size_t> RecordBlockBytes{0};

// Makes room for one more item before anything is taken that it must hold,
// so that taking it cannot fail half way.
template <class T>
void RoomForOneMore(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.empty() ? 16 : v.size() * 2);
}

// Blocks of 16 KiB cut from regions of 2 MiB. The first region keeps the
// small pages of the system, so that a small page does not hold a large
// one; the next ones ask for large pages.
class TRegions {
 public:
  void* TakeBlock() {
    void* block;
    if (!freeBlocks_.empty()) {
      block = freeBlocks_.back();
      freeBlocks_.pop_back();
    } else {
      if (fresh_ == kBlocksPerRegion) {
        RoomForOneMore(regions_);
        regions_.push_back(MapRegion(!regions_.empty()));
        fresh_ = 0;
      }
      block = regions_.back() + fresh_++ * kBlockBytes;
    }
    ++liveBlocks_;
    RecordBlockBytes.fetch_add(kBlockBytes, std::memory_order_relaxed);
    return block;
  }

  void GiveBlock(void* block) {
    freeBlocks_.push_back(block);
    RecordBlockBytes.fetch_sub(kBlockBytes, std::memory_order_relaxed);
    if (--liveBlocks_ != 0) return;
    // No record is left: the regions are kept for the next page, as the
    // heap keeps what is freed, and the system may take their memory back
    // when it needs it (what it takes comes back zeroed at the next touch).
    for (char* region : regions_) {
#ifdef MADV_FREE
      if (madvise(region, kRegionBytes, MADV_FREE) == 0) continue;
#endif
      madvise(region, kRegionBytes, MADV_DONTNEED);
    }
  }

  // Room for the blocks a size is about to give back.
  void ReserveFree(std::size_t count) { freeBlocks_.reserve(freeBlocks_.size() + count); }

  std::size_t Bytes() const { return regions_.size() * kRegionBytes; }

 private:
  static char* MapRegion(bool largePages) {
    // Twice the size is asked for, so that a region aligned to its size
    // lies inside; the rest is given back at once.
    void* p = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    auto* base = static_cast<char*>(p);
    const auto at = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t lead = (kRegionBytes - at % kRegionBytes) % kRegionBytes;
    if (lead != 0) munmap(base, lead);
    if (kRegionBytes - lead != 0) munmap(base + lead + kRegionBytes, kRegionBytes - lead);
    base += lead;
#ifdef MADV_HUGEPAGE
    if (largePages) madvise(base, kRegionBytes, MADV_HUGEPAGE);  // a hint: refused, small pages serve
#else
    (void)largePages;
#endif
    return base;
  }

  std::vector<char*> regions_;
  std::vector<void*> freeBlocks_;
  std::size_t fresh_ = kBlocksPerRegion;  // the next unused block of the newest region
  std::size_t liveBlocks_ = 0;
};

// The places of one size: the freed ones linked through their first word,
// then the rest of the newest block.
struct TSizePlaces {
  void* Free = nullptr;
  char* Next = nullptr;
  char* End = nullptr;
  std::vector<void*> Blocks;
  std::size_t Live = 0;
};

struct TPlaces {
  TSpinLock Lock;
  TRegions Regions;
  TSizePlaces Sizes[kSizeCount];
  std::size_t Records = 0;
};

TPlaces& Places() {
  static auto* places = new TPlaces;  // never freed: records may outlive every other static
  return *places;
}

}  // namespace

void* TakeRecordPlace(std::size_t size) {
  if (!kPoolRecords || size == 0 || size > kMaxPooledRecord) return ::operator new(size);
  const std::size_t index = (size - 1) / kRecordAlignment;
  const std::size_t bytes = (index + 1) * kRecordAlignment;
  TPlaces& places = Places();
  const std::lock_guard<TSpinLock> hold(places.Lock);
  TSizePlaces& s = places.Sizes[index];
  void* p;
  if (s.Free) {
    p = s.Free;
    s.Free = *static_cast<void**>(p);
  } else {
    if (static_cast<std::size_t>(s.End - s.Next) < bytes) {
      RoomForOneMore(s.Blocks);
      auto* block = static_cast<char*>(places.Regions.TakeBlock());
      s.Blocks.push_back(block);
      s.Next = block;
      s.End = block + kBlockBytes / bytes * bytes;
    }
    p = s.Next;
    s.Next += bytes;
  }
  ++s.Live;
  ++places.Records;
  return p;
}

void GiveRecordPlace(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPoolRecords || size == 0 || size > kMaxPooledRecord) {
    ::operator delete(p);
    return;
  }
  TPlaces& places = Places();
  const std::lock_guard<TSpinLock> hold(places.Lock);
  TSizePlaces& s = places.Sizes[(size - 1) / kRecordAlignment];
  *static_cast<void**>(p) = s.Free;
  s.Free = p;
  --places.Records;
  if (--s.Live != 0) return;
  // The last record of this size went: its blocks serve other sizes again.
  try {
    places.Regions.ReserveFree(s.Blocks.size());
  } catch (const std::bad_alloc&) {
    return;  // the blocks stay with this size until the next time
  }
  for (void* block : s.Blocks) places.Regions.GiveBlock(block);
  s.Blocks.clear();
  s.Free = nullptr;
  s.Next = s.End = nullptr;
}

std::size_t RecordPlaceBytes() { return RecordBlockBytes.load(std::memory_order_relaxed); }

TRecordPlaceCounts RecordPlaceCounts() {
  TPlaces& places = Places();
  const std::lock_guard<TSpinLock> hold(places.Lock);
  return {places.Records, places.Regions.Bytes()};
}

}  // namespace qx::html
