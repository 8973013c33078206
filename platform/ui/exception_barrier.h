#pragma once
// The exception barrier.  No C++ exception may leave one of our handlers into
// Qt: it is caught here, its message is shown to the user as an error box,
// and the program goes on with the next event.

#include <exception>
#include <functional>
#include <utility>

namespace qx {

// Shows the message of a caught exception (unknown exceptions get a fixed
// text).  Never throws.
void ReportException(std::exception_ptr e) noexcept;

// Runs f; an exception ends f and is reported.  Returns false when one was.
template <class F>
bool Guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    ReportException(std::current_exception());
    return false;
  }
}

// Calls an event handler when one is set, behind the barrier.
inline void Fire(const std::function<void()>& f) noexcept {
  if (f) Guarded(f);
}

}  // namespace qx
