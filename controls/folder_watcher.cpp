#include "controls/folder_watcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <chrono>
#include <set>
#include <vector>

#include "platform/ui/shell_namespace.h"

namespace qx {

namespace {

bool IsDirectory(const std::string& path) { return IsFolderPath(path); }

// The names a filter cares about: folders only (filter 2) or every entry.
std::set<std::string> NamesOf(const std::string& path, unsigned filter) {
  std::set<std::string> names;
  bool foldersOnly = (filter & FILE_NOTIFY_CHANGE_FILE_NAME) == 0;
  ReadFolderEntries(path, [&](const std::string& name, bool isDir) {
    if (isDir || !foldersOnly) names.insert(name);
    return true;
  });
  return names;
}

}  // namespace

// Lives in the worker thread; everything below runs there.
class TChangeHandlerThread::Worker : public QObject {
 public:
  Worker(THandle target, unsigned message) : target_(target), message_(message) {}

  struct Slot {
    std::string path;  // empty: free
    unsigned filter = 0;
    std::set<std::string> names;
    QTimer* timer = nullptr;
  };

  void Init() {
    watcher_ = new QFileSystemWatcher(this);
    QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
                     [this](const QString& p) { Changed(PathFromQString(p)); });
    for (int i = 0; i < kSlotCount; ++i) {
      auto* t = new QTimer(this);
      t->setSingleShot(true);
      QObject::connect(t, &QTimer::timeout, this, [this, i] { Notify(i); });
      slots_[i].timer = t;
    }
  }

  int Add(const std::string& path, unsigned filter) {
    int free = -1;
    for (int i = 0; i < kSlotCount; ++i)
      if (slots_[i].path.empty()) {
        free = i;
        break;
      }
    if (free < 0) return -1;
    if (!Watched(path) && !watcher_->addPath(PathToQString(path))) return -2;
    Slot& s = slots_[free];
    s.path = path;
    s.filter = filter;
    s.names = NamesOf(path, filter);
    return free;
  }

  bool Remove(int i) {
    if (i < 0 || i >= kSlotCount || slots_[i].path.empty()) return false;
    Close(i);
    return true;
  }

  void RemoveAll() {
    for (int i = 0; i < kSlotCount; ++i)
      if (!slots_[i].path.empty()) Close(i);
  }

  std::string PathOf(int i) const { return slots_[i].path; }
  int coalesceMs = 30;

 private:
  bool Watched(const std::string& path) const {
    for (const Slot& s : slots_)
      if (s.path == path) return true;
    return false;
  }

  void Close(int i) {
    Slot& s = slots_[i];
    std::string path = s.path;
    s.path.clear();
    s.names.clear();
    s.timer->stop();
    if (!Watched(path)) watcher_->removePath(PathToQString(path));
  }

  void Changed(const std::string& path) {
    for (int i = 0; i < kSlotCount; ++i)
      if (slots_[i].path == path && !slots_[i].timer->isActive()) slots_[i].timer->start(coalesceMs);
  }

  // One wake-up for all changes since the last: post one notice when the
  // names the filter watches changed; a folder that went away is
  // reported once more and its watch closed.
  void Notify(int i) {
    Slot& s = slots_[i];
    if (s.path.empty()) return;
    bool gone = !IsDirectory(s.path);
    if (!gone) {
      std::set<std::string> names = NamesOf(s.path, s.filter);
      if (names == s.names) return;
      s.names = std::move(names);
    }
    if (target_ != 0) {
      THandle target = target_;
      unsigned message = message_;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [target, message, i] { SendMessage(target, message, i, 0); },
          Qt::QueuedConnection);
    }
    if (gone) Close(i);
  }

  THandle target_;
  unsigned message_;
  QFileSystemWatcher* watcher_ = nullptr;
  Slot slots_[kSlotCount];
};

namespace {

// One command's hand-over: the worker runs it only while the caller still
// waits, so a command given up after the time-out never runs late.
struct Handover {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool withdrawn = false;
  int result = -1;
};

}  // namespace

TChangeHandlerThread::TChangeHandlerThread(THandle targetWindow, unsigned message)
    : target_(targetWindow), message_(message) {
  worker_ = new Worker(targetWindow, message);
  worker_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.setObjectName("folder watcher");
  thread_.start();
  int unused = 0;
  Run(Command::RemoveAll, {}, 0, -2, unused);  // sets the watcher up
}

TChangeHandlerThread::~TChangeHandlerThread() {
  std::lock_guard<std::mutex> g(commandLock_);
  // The worker and its watches go when its thread ends.
  thread_.quit();
  thread_.wait();
}

bool TChangeHandlerThread::Run(Command c, const std::string& path, unsigned filter, int slotIn, int& slotOut) {
  std::lock_guard<std::mutex> g(commandLock_);
  auto h = std::make_shared<Handover>();
  Worker* w = worker_;
  bool init = c == Command::RemoveAll && slotIn == -2;
  QMetaObject::invokeMethod(
      w,
      [h, w, c, path, filter, slotIn, init] {
        std::lock_guard<std::mutex> lock(h->m);
        if (h->withdrawn) return;
        switch (c) {
          case Command::Add: h->result = w->Add(path, filter); break;
          case Command::RemoveOne: h->result = w->Remove(slotIn) ? slotIn : -1; break;
          case Command::RemoveAll:
            if (init)
              w->Init();
            else
              w->RemoveAll();
            h->result = 0;
            break;
        }
        h->done = true;
        h->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(h->m);
  if (!h->cv.wait_for(lock, std::chrono::milliseconds(ackTimeoutMs_), [&] { return h->done; })) {
    h->withdrawn = true;
    return false;
  }
  slotOut = h->result;
  return true;
}

bool TChangeHandlerThread::AddWatch(const std::string& path, unsigned notifyFilter, int& slot, bool) {
  slot = -1;
  if (path.empty() || !IsDirectory(path)) return false;
  int result = -1;
  if (!Run(Command::Add, path, notifyFilter, -1, result)) return false;
  if (result < 0) return false;
  slot = result;
  return true;
}

bool TChangeHandlerThread::RemoveWatch(int slot) {
  int result = -1;
  return Run(Command::RemoveOne, {}, 0, slot, result) && result == slot;
}

void TChangeHandlerThread::RemoveAllWatches() {
  int result = 0;
  Run(Command::RemoveAll, {}, 0, -1, result);
}

std::string TChangeHandlerThread::SlotPath(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return {};
  std::string path;
  Worker* w = worker_;
  std::lock_guard<std::mutex> g(commandLock_);
  QMetaObject::invokeMethod(
      w, [&path, w, slot] { path = w->PathOf(slot); }, Qt::BlockingQueuedConnection);
  return path;
}

void TChangeHandlerThread::SetCoalesceMs(int ms) {
  std::lock_guard<std::mutex> g(commandLock_);
  Worker* w = worker_;
  QMetaObject::invokeMethod(
      w, [w, ms] { w->coalesceMs = ms; }, Qt::BlockingQueuedConnection);
}

}  // namespace qx
