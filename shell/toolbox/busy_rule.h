#pragma once
// The busy rule of the computing commands (one at a time, the others answer
// with the wait message) and the clamp of the Model Date.

#include <cstdint>
#include <string>

namespace qx::shell {

inline constexpr const char* kWaitMessage = "Please wait for the previous command to finish.";
inline constexpr const char* kPastMaximumMessage = "You cannot go past the maximum observation number.";

// Holds ExpRunning for one computing command. When another command holds it
// already, Taken() is false and the wait message has been shown.
class TBusyRule {
 public:
  TBusyRule();
  ~TBusyRule();
  TBusyRule(const TBusyRule&) = delete;
  TBusyRule& operator=(const TBusyRule&) = delete;
  bool Taken() const { return taken_; }
  // Lets the flag go before the end of the command.
  void Release();

 private:
  bool taken_;
};

// The usable date for a wanted one: at least LargestLag + 1 and at most
// Nobs. Message receives the text that says why it was moved (empty when it
// was not).
std::int32_t ClampModelDate(std::int32_t wanted, std::string& message);

}  // namespace qx::shell
