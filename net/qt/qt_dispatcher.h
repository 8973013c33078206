// The socket core's message loop over the Qt loop: sinks get their messages
// as posted Qt events (posting is safe from the name-lookup threads),
// descriptors are watched with socket notifiers, delayed messages use
// single-shot timers, and a bounded pump waits in the Qt loop. The program
// installs one at start-up (SetDefaultDispatcher) so that its sockets and HTTP
// clients run on the window loop.
#pragma once

#include "net/dispatcher.h"

namespace qx {

class TQtDispatcher : public TDispatcher {
 public:
  TQtDispatcher();
  ~TQtDispatcher() override;
  TQtDispatcher(const TQtDispatcher&) = delete;
  TQtDispatcher& operator=(const TQtDispatcher&) = delete;

  SinkId AddSink(TMessageSink* sink) override;
  void RemoveSink(SinkId id) override;
  bool HasSink(SinkId id) const override;
  bool PostMessage(SinkId id, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;
  bool PostMessageAfter(SinkId id, int delayMs, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;
  WatchId Watch(int fd, unsigned events, WatchHandler handler) override;
  void SetWatchEvents(WatchId id, unsigned events) override;
  void Unwatch(WatchId id) override;
  void ProcessMessages(int waitMs) override;
  // The application object is ending its loop.
  bool Terminating() const override;

 private:
  struct Impl;
  Impl* d_;
};

}  // namespace qx
