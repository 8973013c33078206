#pragma once
// The folder change watcher: a worker thread that watches up to 63 folders
// and posts a notice to its owner's window whenever one of them changes
// (message Message, WParam the watch's slot, LParam 0). The owner refreshes
// itself on its own thread when the notice arrives.
//
// Commands (add, remove one, remove all) are handed to the worker one at a
// time under a lock and acknowledged within 2000 ms. An add that is not
// acknowledged in time is withdrawn: the worker drops it when it comes to it,
// so no watch is left behind that nobody knows of.
//
// Changes that follow each other within a few milliseconds give one notice,
// as one wake-up of the worker stands for every change since the last.
//
// A watch of a subtree covers the folder and every folder below it on the
// same file system (links to folders are not followed): the subfolders are
// taken in by the worker after the add is acknowledged, the nearest first,
// and folders made later join as they appear. One watcher gives the system
// at most kMaxWatchedFolders folders to watch, so that a subtree as large as
// a whole disk cannot use up what other programs need.

#include <QObject>
#include <QThread>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/window_messages.h"

class QFileSystemWatcher;

namespace qx {

// Notify filters.
enum : unsigned { FILE_NOTIFY_CHANGE_FILE_NAME = 1, FILE_NOTIFY_CHANGE_DIR_NAME = 2 };

// The notice the shell controls take.
inline constexpr unsigned WM_FS_CHANGE_NOTIFY = WM_USER + 101;

class TChangeHandlerThread {
 public:
  static constexpr int kSlotCount = 63;
  static constexpr int kAckTimeoutMs = 2000;
  static constexpr int kMaxWatchedFolders = 4096;

  // Starts the worker. Target 0 posts nothing.
  TChangeHandlerThread(THandle targetWindow, unsigned message);
  // Ends the worker and closes every watch.
  ~TChangeHandlerThread();
  TChangeHandlerThread(const TChangeHandlerThread&) = delete;
  TChangeHandlerThread& operator=(const TChangeHandlerThread&) = delete;

  // Watches a folder, with watchSubtree also every folder below it. False
  // for an empty path, a path that is no folder, no free slot, or no
  // acknowledgement in time.
  bool AddWatch(const std::string& path, unsigned notifyFilter, int& slot, bool watchSubtree = false);
  // Closes one watch; false when the slot holds none or no acknowledgement came.
  bool RemoveWatch(int slot);
  // Closes every watch.
  void RemoveAllWatches();

  // The folder a slot watches; empty when free.
  std::string SlotPath(int slot) const;
  // True while subfolders of a subtree watch are still being taken in.
  bool Scanning() const;
  // Milliseconds within which changes count as one (tests may shorten it).
  void SetCoalesceMs(int ms);
  // How long a command waits for its acknowledgement (2000 ms; tests shorten it).
  void SetAckTimeoutMs(int ms) { ackTimeoutMs_ = ms; }
  // The worker's thread (tests hold it up to see a command time out).
  QThread* WorkerThread() { return &thread_; }

  class Worker;

 private:
  enum class Command { Add, RemoveOne, RemoveAll };
  bool Run(Command c, const std::string& path, unsigned filter, int slotIn, int& slotOut, bool subtree = false);

  QThread thread_;
  Worker* worker_ = nullptr;  // lives in thread_, deleted there
  mutable std::mutex commandLock_;  // one command at a time
  THandle target_;
  unsigned message_;
  int ackTimeoutMs_ = kAckTimeoutMs;
};

}  // namespace qx
