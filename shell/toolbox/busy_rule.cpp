/*
 * Guards the computing commands with one shared flag, ExpRunning, held for the life of a guard
 * object, and moves a wanted Model Date into the usable range.
 */
#include "shell/toolbox/busy_rule.h"

#include "engine/engine_host.h"
#include "engine/log_switch.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "platform/core/text.h"

namespace qx::shell {

TBusyRule::TBusyRule() : taken_(!engine::ExpRunning) {
  if (taken_)
    engine::ExpRunning = true;
  else
    engine::ShowMessage(kWaitMessage);
}

TBusyRule::~TBusyRule() { Release(); }

void TBusyRule::Release() {
  // Only the guard that took the flag lowers it; a refused guard leaves the running command's flag
  // up.
  if (taken_) engine::ExpRunning = false;
  taken_ = false;
}

std::int32_t ClampModelDate(std::int32_t wanted, std::string& message) {
  message.clear();
  const std::int32_t first = engine::LargestLag + 1;
  if (wanted < first) {
    message = "You need room for " +
              (engine::LargestLag == 1 ? std::string("1 lag.") : IntToStr(engine::LargestLag) + " lags.");
    return first;
  }
  if (wanted > engine::Nobs) {
    message = kPastMaximumMessage;
    return engine::Nobs;
  }
  return wanted;
}

}  // namespace qx::shell
