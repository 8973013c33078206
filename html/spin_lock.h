// A lock for the few instructions the page's shared tables hold it (the
// record places, the fonts runs share): taken and given back for nearly
// every record and run a page makes, and nearly always free, where a
// system mutex costs a call each way.
#pragma once

#include <atomic>
#include <thread>

namespace qx::html {

class TSpinLock {
 public:
  void lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire)) {
      // Held by another thread: wait reading, and give the processor up
      // now and then (the holder may be waiting for it).
      for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins)
        if (spins >= 64) {
          std::this_thread::yield();
          spins = 0;
        }
    }
  }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace qx::html
