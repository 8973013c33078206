#pragma once
// Drive arrival and removal: one process-wide watcher of the mount table
// (/proc/self/mountinfo) whose handlers hear of every change, and the
// drive-refresh lock of the shell controls.
//
// A handler receives the watcher and a message record: message 1124, WParam
// 0x8000 when a mount arrived or 0x8004 when one went away, LParam 0.

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx {

inline constexpr unsigned WM_DEVICECHANGE = 537;
inline constexpr unsigned WM_FS_DEVICE_CHANGE = 1124;
inline constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

struct TDeviceMessage {
  unsigned Msg = WM_FS_DEVICE_CHANGE;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

class TFsDeviceChangeHandler;
using TDeviceChangeEvent = std::function<void(TFsDeviceChangeHandler&, TDeviceMessage&)>;

class TFsDeviceChangeHandler : public QObject {
 public:
  TFsDeviceChangeHandler();
  ~TFsDeviceChangeHandler() override;

  // Appends a handler; Owner identifies it for Unregister (several entries
  // of one owner are removed one by one, first first).
  void Register(const void* owner, TDeviceChangeEvent handler);
  void Unregister(const void* owner);
  bool Enabled = true;

  // A device message as the system would bring it: answered at once and
  // handed on to the handlers through the message loop.
  void DeviceChange(std::uintptr_t wParam, std::intptr_t lParam = 0);
  // Calls every handler in registration order; an exception of one handler
  // is reported and the others still run.
  void Dispatch(TDeviceMessage& message);
  // Reads the mount table again and reports what arrived or went.
  void CheckMounts();

 protected:
  bool event(QEvent* e) override;

 private:
  struct Entry {
    const void* owner;
    std::shared_ptr<TDeviceChangeEvent> handler;
  };
  std::vector<Entry> handlers_;
  std::vector<std::string> mounts_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

// The process-wide watcher, made on first call (after the application,
// with which it goes).
TFsDeviceChangeHandler& DeviceChangeHandler();
// Frees it (at the end, and between tests).
void FreeDeviceChangeHandler();

// Drops what is known of the drives unless the lock is held.
void RefreshDrives();
void LockDriveRefresh();
void UnlockDriveRefresh();
int DriveRefreshLockCount();
// How often RefreshDrives really refreshed (tests).
int DriveRefreshCount();

}  // namespace qx
