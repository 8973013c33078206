/*
 * Maps number handles to handlers in one table and calls them directly or through Qt's event
 * queue. SendMessage looks the handle up and runs its handler; PostMessage wraps the message in an
 * event for a single dispatcher object, which passes it to SendMessage when the event loop
 * delivers it. So a queued message meets the table as it is at delivery, not at posting.
 */
#include "platform/ui/window_messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <memory>
#include <unordered_map>

#include "platform/ui/exception_barrier.h"

namespace qx {

namespace {

struct WindowEntry {
  QPointer<QObject> owner;
  std::shared_ptr<TMessageHandler> handler;
  // Kept so that ReleaseHandle can cut the link to an owner that lives on.
  QMetaObject::Connection onDestroyed;
};

std::unordered_map<THandle, WindowEntry>& Table() {
  static std::unordered_map<THandle, WindowEntry> table;
  return table;
}

// Counts up from 1, as 0 means no window; a released number is not put back for reuse, so an old
// handle does not reach a newer window.
THandle g_next = 1;

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
 public:
  PostedMessage(THandle h, unsigned m, std::intptr_t w, std::intptr_t l)
      : QEvent(kPostedMessage), handle(h), msg(m), wParam(w), lParam(l) {}
  THandle handle;
  unsigned msg;
  std::intptr_t wParam;
  std::intptr_t lParam;
};

// Receives queued messages on the application thread.
class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kPostedMessage) return QObject::event(e);
    auto* m = static_cast<PostedMessage*>(e);
    SendMessage(m->handle, m->msg, m->wParam, m->lParam);
    return true;
  }
};

Dispatcher* TheDispatcher() {
  // Becomes null when the application deletes its child, so a later application gets a new
  // dispatcher.
  static QPointer<Dispatcher> d;
  if (!d && QCoreApplication::instance()) {
    d = new Dispatcher;
    // Goes with the application.
    d->setParent(QCoreApplication::instance());
  }
  return d;
}

}  // namespace

THandle AllocateHandle(QObject* owner, TMessageHandler handler) {
  THandle h = g_next++;
  WindowEntry e{owner, std::make_shared<TMessageHandler>(std::move(handler)), {}};
  if (owner) e.onDestroyed = QObject::connect(owner, &QObject::destroyed, [h] { Table().erase(h); });
  Table().emplace(h, std::move(e));
  return h;
}

void ReleaseHandle(THandle h) {
  auto it = Table().find(h);
  if (it == Table().end()) return;
  QObject::disconnect(it->second.onDestroyed);
  Table().erase(it);
}

bool IsHandle(THandle h) { return Table().count(h) != 0; }

std::intptr_t SendMessage(THandle h, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  auto it = Table().find(h);
  if (it == Table().end() || !*it->second.handler) return 0;
  // The handler may release its own handle; keep it alive while it runs.
  std::shared_ptr<TMessageHandler> handler = it->second.handler;
  std::intptr_t result = 0;
  Guarded([&] { result = (*handler)(msg, wParam, lParam); });
  return result;
}

bool PostMessage(THandle h, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (!IsHandle(h)) return false;
  Dispatcher* d = TheDispatcher();
  if (!d) return false;
  // The event queue takes ownership of the event and deletes it after delivery.
  QCoreApplication::postEvent(d, new PostedMessage(h, msg, wParam, lParam));
  return true;
}

}  // namespace qx
