/*
 * Keeps a list of all live timers and drives them by one of two clocks: the QTimer inside each, or
 * a shared count of milliseconds that moves only in AdvanceTimers. Both ways end in Fire, which
 * calls the handler. Restart sets up both whenever the interval, the enabled state or the mode
 * changes.
 */
#include "platform/ui/timer.h"

#include <algorithm>
#include <vector>

#include "platform/ui/exception_barrier.h"

namespace qx {

namespace {

bool g_manual = false;
std::int64_t g_clock = 0;
std::uint64_t g_serial = 0;

std::vector<TTimer*>& AllTimers() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

TTimer::TTimer(QObject* owner, std::string name) : QObject(owner), name_(std::move(name)), serial_(++g_serial) {
  AllTimers().push_back(this);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
  Restart();
}

TTimer::~TTimer() {
  auto& all = AllTimers();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TTimer::SetEnabled(bool on) {
  // Enabling a timer that is already enabled must not start its count again.
  if (on == enabled_) return;
  enabled_ = on;
  Restart();
}

void TTimer::SetInterval(int ms) {
  interval_ = ms < 0 ? 0 : ms;
  Restart();
}

void TTimer::Restart() {
  timer_.stop();
  due_ = g_clock + interval_;
  // An interval of 0 never fires, as with the window timers it stands for.
  if (enabled_ && interval_ > 0 && !g_manual) timer_.start(interval_);
}

void TTimer::Fire() {
  if (OnTimer) Guarded([this] { OnTimer(); });
}

void TTimer::SetManualTicking(bool manual) {
  g_manual = manual;
  for (TTimer* t : AllTimers()) t->Restart();
}

bool TTimer::ManualTicking() { return g_manual; }

std::int64_t TTimer::ManualClock() { return g_clock; }

int TTimer::AdvanceTimers(std::int64_t ms) {
  const std::int64_t target = g_clock + std::max<std::int64_t>(ms, 0);
  int fired = 0;
  for (;;) {
    // The earliest due timer; a handler may create, delete or change
    // timers, so look again after each call.
    TTimer* next = nullptr;
    for (TTimer* t : AllTimers()) {
      if (!t->enabled_ || t->interval_ <= 0 || t->due_ > target) continue;
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->serial_ < next->serial_)) next = t;
    }
    if (!next) break;
    g_clock = std::max(g_clock, next->due_);
    // Moved on first, as the handler may delete the timer or restart its count. Interval 100 from
    // clock 0, advanced by 250: fires at 100 and 200, next due 300.
    next->due_ += next->interval_;
    next->Fire();
    ++fired;
  }
  g_clock = target;
  return fired;
}

bool TTimer::FireTimer(const std::string& name) {
  TTimer* found = nullptr;
  for (TTimer* t : AllTimers())
    if (t->enabled_ && t->name_ == name && (!found || t->serial_ > found->serial_)) found = t;
  if (!found) return false;
  // The due time stays as it was, so the manual clock still fires the timer on schedule.
  found->Fire();
  return true;
}

}  // namespace qx
