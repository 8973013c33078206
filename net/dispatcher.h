// The message loop as the socket core sees it: a small seam with no window
// system behind it. Objects that take messages (the sockets' and the HTTP
// client's hidden windows) register as sinks and get messages posted to them
// in order; descriptors are watched for reading and writing; a message can be
// posted after a delay; the loop can be pumped with a bounded wait. Two
// implementations: TPollDispatcher here (poll(), for tests and for programs
// without windows) and the one over the Qt loop in net/qt/.
#pragma once

#include <cstdint>
#include <functional>

namespace qx {

// An object that takes messages, as a hidden window did.
class TMessageSink {
 public:
  virtual ~TMessageSink() = default;
  virtual void WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

class TDispatcher {
 public:
  using SinkId = std::uint64_t;   // never reused; 0 is none
  using WatchId = std::uint64_t;  // never reused; 0 is none
  enum : unsigned { kRead = 1, kWrite = 2 };
  // Called with the ready events among those watched (hang-ups and errors
  // count as ready for both).
  using WatchHandler = std::function<void(unsigned ready)>;

  virtual ~TDispatcher() = default;

  // Loop thread only. A removed sink gets none of its queued messages.
  virtual SinkId AddSink(TMessageSink* sink) = 0;
  virtual void RemoveSink(SinkId id) = 0;
  virtual bool HasSink(SinkId id) const = 0;
  // Any thread: queues the message; delivered in posting order by the loop.
  virtual bool PostMessage(SinkId id, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
  // Loop thread: queues the message once delayMs have passed.
  virtual bool PostMessageAfter(SinkId id, int delayMs, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) = 0;

  // Loop thread: watches a descriptor; events 0 pauses the watch.
  virtual WatchId Watch(int fd, unsigned events, WatchHandler handler) = 0;
  virtual void SetWatchEvents(WatchId id, unsigned events) = 0;
  virtual void Unwatch(WatchId id) = 0;

  // Handles what is ready; when nothing is, waits up to waitMs for something.
  virtual void ProcessMessages(int waitMs) = 0;
  // The program is closing: waits give up.
  virtual bool Terminating() const = 0;
};

// The dispatcher new sockets and HTTP clients use: the one installed by the
// program (the Qt loop's), else a poll dispatcher of the process's own.
TDispatcher& DefaultDispatcher();
// nullptr goes back to the process's own poll dispatcher.
void SetDefaultDispatcher(TDispatcher* dispatcher);

// The poll() loop, for tests and programs without windows.
class TPollDispatcher : public TDispatcher {
 public:
  TPollDispatcher();
  ~TPollDispatcher() override;
  TPollDispatcher(const TPollDispatcher&) = delete;
  TPollDispatcher& operator=(const TPollDispatcher&) = delete;

  SinkId AddSink(TMessageSink* sink) override;
  void RemoveSink(SinkId id) override;
  bool HasSink(SinkId id) const override;
  bool PostMessage(SinkId id, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;
  bool PostMessageAfter(SinkId id, int delayMs, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;
  WatchId Watch(int fd, unsigned events, WatchHandler handler) override;
  void SetWatchEvents(WatchId id, unsigned events) override;
  void Unwatch(WatchId id) override;
  void ProcessMessages(int waitMs) override;
  bool Terminating() const override;

  void SetTerminating(bool on);
  // Number of watches (tests: nothing left behind).
  std::size_t WatchCount() const;

 private:
  struct Impl;
  Impl* d_;
};

// Milliseconds of a monotonic clock.
std::int64_t MonotonicMs();

}  // namespace qx
