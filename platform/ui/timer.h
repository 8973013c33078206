#pragma once
// Window timers.  A timer fires OnTimer every Interval milliseconds while it
// is enabled; a handler that disables its timer makes it a one-shot.
//
// For tests the real timing can be switched off for all timers at once: the
// manual clock then decides.  AdvanceTimers moves that clock and fires every
// timer that falls due, in time order; FireTimer fires one named timer now.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

namespace qx {

class TTimer : public QObject {
 public:
  explicit TTimer(QObject* owner = nullptr, std::string name = {});
  ~TTimer() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int Interval() const { return interval_; }
  // Setting the interval starts the count again.
  void SetInterval(int ms);

  std::function<void()> OnTimer;

  // Runs the handler now, as if the interval had passed (exceptions are
  // reported, not thrown).
  void Fire();

  // Manual timing for tests.
  static void SetManualTicking(bool manual);
  static bool ManualTicking();
  static std::int64_t ManualClock();
  // Moves the manual clock on and fires the timers that fall due; returns
  // the number of handler calls.
  static int AdvanceTimers(std::int64_t ms);
  // Fires every enabled timer already due on the manual clock.
  static int FireDueTimers() { return AdvanceTimers(0); }
  // Fires the enabled timer of that name (the most recently created one when
  // names repeat); false when there is none.
  static bool FireTimer(const std::string& name);

 private:
  void Restart();
  std::string name_;
  bool enabled_ = true;
  int interval_ = 1000;
  std::int64_t due_ = 0;  // manual clock
  QTimer timer_;
  std::uint64_t serial_;
};

}  // namespace qx
