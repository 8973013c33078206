/*
 * Runs message sinks, descriptor watches and delayed messages on the Qt event loop. Both kinds of
 * target are kept in maps under ids counted up from 1, and an event carries the id, not a pointer,
 * so whatever arrives after a removal finds no entry and is dropped. Posted and delayed messages
 * meet in Impl::Deliver, notifier signals in Impl::Fire. The maps have no lock: apart from
 * PostMessage, which does not touch them, the methods that use them belong on the loop's thread.
 */
#include "net/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/ui/application.h"
#include "platform/ui/exception_barrier.h"

namespace qx {

namespace {

// registerEventType hands out a type no other event uses, so the type test in Receiver::event is
// enough to justify its static_cast.
const QEvent::Type kSinkMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class SinkMessage : public QEvent {
 public:
  SinkMessage(TDispatcher::SinkId s, unsigned m, std::intptr_t w, std::intptr_t l)
      : QEvent(kSinkMessage), sink(s), msg(m), wParam(w), lParam(l) {}
  TDispatcher::SinkId sink;
  unsigned msg;
  std::intptr_t wParam;
  std::intptr_t lParam;
};

}  // namespace

struct TQtDispatcher::Impl {
  // Receives the posted messages on the loop's thread.
  class Receiver : public QObject {
   public:
    explicit Receiver(Impl* owner) : owner_(owner) {}
    bool event(QEvent* e) override {
      if (e->type() != kSinkMessage) return QObject::event(e);
      auto* m = static_cast<SinkMessage*>(e);
      // postEvent took ownership of the event, so Qt deletes it after this returns; the handler
      // must not keep it.
      owner_->Deliver(m->sink, m->msg, m->wParam, m->lParam);
      return true;
    }

   private:
    Impl* owner_;
  };

  struct WatchEntry {
    std::unique_ptr<QSocketNotifier> read, write;
    std::shared_ptr<WatchHandler> handler;
  };

  // Declared first and so destroyed last. Its QObject destructor discards events still queued for
  // it, and the timers and notifier connections that use it as context end with it.
  Receiver receiver{this};
  std::unordered_map<SinkId, TMessageSink*> sinks;
  SinkId nextSink = 1;
  std::map<WatchId, WatchEntry> watches;
  WatchId nextWatch = 1;

  void Deliver(SinkId id, unsigned msg, std::intptr_t w, std::intptr_t l) {
    auto it = sinks.find(id);
    if (it == sinks.end()) return;
    // Copied out of the map because WndProc may remove its own sink, which invalidates the
    // iterator. The map does not own the sink; its owner must call RemoveSink before destroying
    // it.
    TMessageSink* sink = it->second;
    Guarded([&] { sink->WndProc(msg, w, l); });
  }

  void Fire(WatchId id, unsigned ready) {
    auto it = watches.find(id);
    if (it == watches.end()) return;
    // Holding a second reference keeps the handler alive while it runs, even when it calls Unwatch
    // on its own id and the entry is erased.
    std::shared_ptr<WatchHandler> h = it->second.handler;
    Guarded([&] { (*h)(ready); });
  }
};

TQtDispatcher::TQtDispatcher() : d_(new Impl) {}

TQtDispatcher::~TQtDispatcher() {
  d_->watches.clear();
  delete d_;
}

TDispatcher::SinkId TQtDispatcher::AddSink(TMessageSink* sink) {
  SinkId id = d_->nextSink++;
  d_->sinks[id] = sink;
  return id;
}

void TQtDispatcher::RemoveSink(SinkId id) { d_->sinks.erase(id); }

bool TQtDispatcher::HasSink(SinkId id) const { return d_->sinks.count(id) != 0; }

bool TQtDispatcher::PostMessage(SinkId id, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  // Ids start at 1, so 0 means no sink. Any other id is accepted without a look at the map, which
  // may belong to another thread; true therefore means queued, not delivered.
  if (id == 0) return false;
  // Safe from any thread: the event is queued for the receiver's thread.
  QCoreApplication::postEvent(&d_->receiver, new SinkMessage(id, msg, wParam, lParam));
  return true;
}

bool TQtDispatcher::PostMessageAfter(SinkId id, int delayMs, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  // Reads the map, so unlike PostMessage this must run on the loop's thread. Deliver looks the id
  // up again when the timer fires, as the sink may be gone by then.
  if (!HasSink(id)) return false;
  Impl* d = d_;
  QTimer::singleShot(delayMs < 0 ? 0 : delayMs, &d_->receiver,
                     [d, id, msg, wParam, lParam] { d->Deliver(id, msg, wParam, lParam); });
  return true;
}

TDispatcher::WatchId TQtDispatcher::Watch(int fd, unsigned events, WatchHandler handler) {
  WatchId id = d_->nextWatch++;
  Impl::WatchEntry e;
  e.handler = std::make_shared<WatchHandler>(std::move(handler));
  e.read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  e.write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  Impl* d = d_;
  QObject::connect(e.read.get(), &QSocketNotifier::activated, &d_->receiver,
                   [d, id] { d->Fire(id, TDispatcher::kRead); });
  QObject::connect(e.write.get(), &QSocketNotifier::activated, &d_->receiver,
                   [d, id] { d->Fire(id, TDispatcher::kWrite); });
  // A new notifier starts enabled, so the directions not asked for have to be switched off here.
  // With kRead alone, read stays on and write goes off.
  e.read->setEnabled((events & kRead) != 0);
  e.write->setEnabled((events & kWrite) != 0);
  d_->watches.emplace(id, std::move(e));
  return id;
}

void TQtDispatcher::SetWatchEvents(WatchId id, unsigned events) {
  auto it = d_->watches.find(id);
  if (it == d_->watches.end()) return;
  it->second.read->setEnabled((events & kRead) != 0);
  it->second.write->setEnabled((events & kWrite) != 0);
}

void TQtDispatcher::Unwatch(WatchId id) {
  auto it = d_->watches.find(id);
  if (it == d_->watches.end()) return;
  // The notifier may be the one whose signal is running: let the loop delete it.
  it->second.read->setEnabled(false);
  // Disabling comes first because the notifiers outlive the entry until the loop deletes them.
  // Without release(), erasing the entry would destroy them at once.
  it->second.write->setEnabled(false);
  it->second.read.release()->deleteLater();
  it->second.write.release()->deleteLater();
  d_->watches.erase(it);
}

void TQtDispatcher::ProcessMessages(int waitMs) {
  if (!QCoreApplication::instance()) return;
  if (waitMs <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // Waits for the first event, at most waitMs, then handles what is there.
  QTimer wake;
  // The timer needs no slot: its expiry is itself an event and ends the wait below. With waitMs 50
  // and an idle loop, the first processEvents returns after about 50 ms.
  wake.setSingleShot(true);
  wake.start(waitMs);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TQtDispatcher::Terminating() const {
  TApplication* app = TApplication::Instance();
  return (app && app->Terminated()) || QCoreApplication::closingDown();
}

}  // namespace qx
