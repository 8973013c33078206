/*
 * Turns changes of the mount table into device messages for registered handlers. A notifier on the
 * mount table file starts CheckMounts, which compares a fresh list with the stored one and posts
 * what it finds through DeviceChange. The posted event returns in event(), which dispatches it, so
 * handlers run from the event loop and not inside the check. The drive refresh lock is a separate
 * nesting counter.
 */
#include "controls/device_change.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <algorithm>
#include <exception>

#include "platform/core/paths.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/shell_namespace.h"

namespace qx {

namespace {

const QEvent::Type kDeviceEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class DeviceEvent : public QEvent {
 public:
  DeviceEvent(std::uintptr_t w, std::intptr_t l) : QEvent(kDeviceEvent), wParam(w), lParam(l) {}
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

std::vector<std::string> MountPoints() {
  std::vector<std::string> out;
  for (const auto& m : DriveMounts()) out.push_back(m.MountPoint);
  // CheckMounts compares whole lists and runs binary searches on them, and both need this sorted
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

TFsDeviceChangeHandler* g_handler = nullptr;
int g_lock = 0;
int g_refreshes = 0;

}  // namespace

TFsDeviceChangeHandler::TFsDeviceChangeHandler() {
  mounts_ = MountPoints();
  // The kernel marks the mount table readable-with-priority when it changes.
  fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { CheckMounts(); });
  }
}

TFsDeviceChangeHandler::~TFsDeviceChangeHandler() {
  // The application may delete this object as its child; clearing the pointer lets the next
  // DeviceChangeHandler() call make a new one.
  if (g_handler == this) g_handler = nullptr;
  // The notifier must go before its descriptor is closed; left to QObject's clean-up of children,
  // it would outlive it.
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void TFsDeviceChangeHandler::Register(const void* owner, TDeviceChangeEvent handler) {
  handlers_.push_back({owner, std::make_shared<TDeviceChangeEvent>(std::move(handler))});
}

void TFsDeviceChangeHandler::Unregister(const void* owner) {
  auto it = std::find_if(handlers_.begin(), handlers_.end(), [owner](const Entry& e) { return e.owner == owner; });
  if (it != handlers_.end()) handlers_.erase(it);
}

void TFsDeviceChangeHandler::DeviceChange(std::uintptr_t wParam, std::intptr_t lParam) {
  QCoreApplication::postEvent(this, new DeviceEvent(wParam, lParam));
}

bool TFsDeviceChangeHandler::event(QEvent* e) {
  if (e->type() != kDeviceEvent) return QObject::event(e);
  auto* d = static_cast<DeviceEvent*>(e);
  TDeviceMessage m;
  m.WParam = d->wParam;
  m.LParam = d->lParam;
  // Enabled is read on delivery, not on posting, so a message still queued when it is switched off
  // is dropped.
  if (Enabled) Dispatch(m);
  return true;
}

void TFsDeviceChangeHandler::Dispatch(TDeviceMessage& message) {
  // A handler may register or unregister others while it runs.
  std::vector<Entry> handlers = handlers_;
  // The shared pointer in the copied entry keeps a callable alive even if it unregisters itself
  // while running.
  for (const Entry& h : handlers) Guarded([&] { (*h.handler)(*this, message); });
}

void TFsDeviceChangeHandler::CheckMounts() {
  if (fd_ >= 0) ::lseek(fd_, 0, SEEK_SET);
  std::vector<std::string> now = MountPoints();
  if (now == mounts_) return;
  // When /a goes and /b comes between two checks, both flags are set and two messages are posted,
  // arrival first.
  bool arrived = std::any_of(now.begin(), now.end(),
                             [this](const std::string& m) { return !std::binary_search(mounts_.begin(), mounts_.end(), m); });
  bool removed = std::any_of(mounts_.begin(), mounts_.end(),
                             [&now](const std::string& m) { return !std::binary_search(now.begin(), now.end(), m); });
  mounts_ = std::move(now);
  if (arrived) DeviceChange(DBT_DEVICEARRIVAL);
  if (removed) DeviceChange(DBT_DEVICEREMOVECOMPLETE);
}

TFsDeviceChangeHandler& DeviceChangeHandler() {
  if (!g_handler) {
    g_handler = new TFsDeviceChangeHandler;
    // It goes with the application.
    if (QCoreApplication* app = QCoreApplication::instance()) g_handler->setParent(app);
  }
  return *g_handler;
}

void FreeDeviceChangeHandler() {
  delete g_handler;
  g_handler = nullptr;
}

void RefreshDrives() {
  if (g_lock != 0) return;
  ++g_refreshes;
}
void LockDriveRefresh() { ++g_lock; }
void UnlockDriveRefresh() {
  // A surplus unlock leaves the count at 0, so the next lock still takes effect.
  if (g_lock > 0) --g_lock;
}
int DriveRefreshLockCount() { return g_lock; }
int DriveRefreshCount() { return g_refreshes; }

}  // namespace qx
