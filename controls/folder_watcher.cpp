#include "controls/folder_watcher.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "platform/core/paths.h"
#include "platform/ui/shell_namespace.h"

namespace qx {

namespace {

bool IsDirectory(const std::string& path) { return IsFolderPath(path); }

// What a watched folder holds: the entries its filter cares about (folders
// only for filter 2, every entry otherwise), each with what it is on the disk,
// and its subfolders. An entry replaced under its own name (a file saved
// through a temporary renamed over it, a file that became a folder) is a new
// entry, as the system names it in its own change notices, though the names
// are the same once the change is over.
struct EntryIdentity {
  ino_t inode = 0;
  bool folder = false;
  bool operator==(const EntryIdentity& o) const { return inode == o.inode && folder == o.folder; }
};

struct FolderState {
  std::map<std::string, EntryIdentity> names;
  std::set<std::string> subfolders;
};

FolderState StateOf(const std::string& path, unsigned filter) {
  FolderState state;
  const bool foldersOnly = (filter & FILE_NOTIFY_CHANGE_FILE_NAME) == 0;
  DIR* d = ::opendir(SystemName(path).c_str());
  if (!d) return state;
  while (dirent* e = ::readdir(d)) {
    const std::string name = ProgramName(e->d_name);
    if (name == "." || name == "..") continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = IsDirectory(path + "/" + name);
    if (isDir || !foldersOnly) state.names[name] = EntryIdentity{e->d_ino, isDir};
    if (isDir) state.subfolders.insert(name);
  }
  ::closedir(d);
  return state;
}

std::string JoinFolder(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool Below(const std::string& path, const std::string& dir) {
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         (dir.back() == '/' || path[dir.size()] == '/');
}

// The device of a real folder (not a link to one); false otherwise.
bool RealFolderDevice(const std::string& path, dev_t& device) {
  struct stat st {};
  if (::lstat(SystemName(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  device = st.st_dev;
  return true;
}

}  // namespace

// Lives in the worker thread; everything below runs there.
class TChangeHandlerThread::Worker : public QObject {
 public:
  Worker(THandle target, unsigned message) : target_(target), message_(message) {}

  struct Slot {
    std::string path;  // empty: free
    unsigned filter = 0;
    bool subtree = false;
    dev_t device = 0;
    int generation = 0;                          // grows each time the slot is closed
    std::map<std::string, FolderState> folders;  // the folder, and with a subtree those below it
    std::set<std::string> dirty;                 // folders changed since the last notice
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

  int Add(const std::string& path, unsigned filter, bool subtree) {
    int free = -1;
    for (int i = 0; i < kSlotCount; ++i)
      if (slots_[i].path.empty()) {
        free = i;
        break;
      }
    if (free < 0) return -1;
    Slot& s = slots_[free];
    s.filter = filter;
    s.subtree = subtree;
    if (subtree && !RealFolderDevice(path, s.device)) subtree = s.subtree = false;  // a link: the folder alone
    if (!WatchFolder(free, path)) return -2;
    s.path = path;
    // The nearest folders are taken in before the add is acknowledged, so
    // that what the owner reads next is watched; a larger subtree follows
    // in steps.
    ScanSome(kFoldersBeforeAck);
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
  bool Scanning() const { return !pending_.empty(); }
  int coalesceMs = 30;

 private:
  // A folder still to be taken into a subtree watch.
  struct Pending {
    int slot;
    int generation;
    std::string path;
  };

  // Starts watching one folder for a slot; with a subtree, its subfolders
  // follow in later steps, the nearest first.
  bool WatchFolder(int i, const std::string& path) {
    Slot& s = slots_[i];
    if (s.folders.count(path)) return true;
    if (watchCount_[path] == 0) {
      if (watched_ >= kMaxWatchedFolders || !watcher_->addPath(PathToQString(path))) {
        watchCount_.erase(path);
        return false;
      }
      ++watched_;
    }
    ++watchCount_[path];
    FolderState& state = s.folders[path] = StateOf(path, s.filter);
    if (s.subtree) {
      for (const std::string& name : state.subfolders) pending_.push_back({i, s.generation, JoinFolder(path, name)});
      ScheduleScan();
    }
    return true;
  }

  void UnwatchFolder(const std::string& path) {
    auto c = watchCount_.find(path);
    if (c == watchCount_.end()) return;
    if (--c->second > 0) return;
    watchCount_.erase(c);
    --watched_;
    watcher_->removePath(PathToQString(path));
  }

  // Takes a folder and everything below it out of a slot.
  void DropFolders(Slot& s, const std::string& path) {
    for (auto f = s.folders.lower_bound(path); f != s.folders.end() && (f->first == path || Below(f->first, path));) {
      UnwatchFolder(f->first);
      f = s.folders.erase(f);
    }
  }

  void ScheduleScan() {
    if (scanScheduled_ || pending_.empty()) return;
    scanScheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { ScanSome(); }, Qt::QueuedConnection);
  }

  static constexpr int kFoldersBeforeAck = 512;
  static constexpr int kFoldersPerStep = 64;

  // Takes some of the waiting subfolders in, then lets commands and change
  // notices through before the next ones.
  void ScanSome(int count = kFoldersPerStep) {
    scanScheduled_ = false;
    for (int n = 0; n < count && !pending_.empty(); ++n) {
      Pending p = std::move(pending_.front());
      pending_.pop_front();
      Slot& s = slots_[p.slot];
      if (s.path.empty() || s.generation != p.generation) continue;
      dev_t device = 0;
      // Another file system, or a link to a folder, is not part of the subtree.
      if (!RealFolderDevice(p.path, device) || device != s.device) continue;
      WatchFolder(p.slot, p.path);
    }
    ScheduleScan();
  }

  void Close(int i) {
    Slot& s = slots_[i];
    for (const auto& f : s.folders) UnwatchFolder(f.first);
    s.folders.clear();
    s.dirty.clear();
    s.path.clear();
    ++s.generation;
    s.timer->stop();
  }

  void Changed(const std::string& path) {
    for (int i = 0; i < kSlotCount; ++i) {
      Slot& s = slots_[i];
      if (s.path.empty() || !s.folders.count(path)) continue;
      s.dirty.insert(path);
      if (!s.timer->isActive()) s.timer->start(coalesceMs);
    }
  }

  // One wake-up for all changes since the last: post one notice when the
  // names the filter watches changed anywhere in the watch; a watched folder
  // that went away is reported once more, and a slot whose own folder went
  // away is closed.
  void Notify(int i) {
    Slot& s = slots_[i];
    if (s.path.empty()) return;
    std::set<std::string> dirty;
    dirty.swap(s.dirty);
    bool changed = false;
    bool gone = false;
    for (const std::string& path : dirty) {
      auto f = s.folders.find(path);
      if (f == s.folders.end()) continue;  // went with a folder above it
      if (!IsDirectory(path)) {
        changed = true;
        if (path == s.path) gone = true;
        DropFolders(s, path);
        continue;
      }
      FolderState now = StateOf(path, s.filter);
      if (now.names != f->second.names) changed = true;
      const std::set<std::string> before = std::move(f->second.subfolders);
      f->second = now;
      if (!s.subtree) continue;
      for (const std::string& name : before)
        if (!now.subfolders.count(name)) DropFolders(s, JoinFolder(path, name));
      // A new folder is watched before the notice goes out, so that what is
      // made in it next is seen; the folders it already holds follow.
      for (const std::string& name : now.subfolders) {
        const std::string sub = JoinFolder(path, name);
        dev_t device = 0;
        if (!before.count(name) && RealFolderDevice(sub, device) && device == s.device) WatchFolder(i, sub);
      }
    }
    if (!changed) return;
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
  std::map<std::string, int> watchCount_;  // slots watching each folder
  int watched_ = 0;                        // folders given to the system
  std::deque<Pending> pending_;
  bool scanScheduled_ = false;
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

bool TChangeHandlerThread::Run(Command c, const std::string& path, unsigned filter, int slotIn, int& slotOut,
                               bool subtree) {
  std::lock_guard<std::mutex> g(commandLock_);
  auto h = std::make_shared<Handover>();
  Worker* w = worker_;
  bool init = c == Command::RemoveAll && slotIn == -2;
  QMetaObject::invokeMethod(
      w,
      [h, w, c, path, filter, slotIn, init, subtree] {
        std::lock_guard<std::mutex> lock(h->m);
        if (h->withdrawn) return;
        switch (c) {
          case Command::Add: h->result = w->Add(path, filter, subtree); break;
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

bool TChangeHandlerThread::AddWatch(const std::string& path, unsigned notifyFilter, int& slot, bool watchSubtree) {
  slot = -1;
  if (path.empty() || !IsDirectory(path)) return false;
  int result = -1;
  if (!Run(Command::Add, path, notifyFilter, -1, result, watchSubtree)) return false;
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

bool TChangeHandlerThread::Scanning() const {
  bool scanning = false;
  Worker* w = worker_;
  std::lock_guard<std::mutex> g(commandLock_);
  QMetaObject::invokeMethod(
      w, [&scanning, w] { scanning = w->Scanning(); }, Qt::BlockingQueuedConnection);
  return scanning;
}

void TChangeHandlerThread::SetCoalesceMs(int ms) {
  std::lock_guard<std::mutex> g(commandLock_);
  Worker* w = worker_;
  QMetaObject::invokeMethod(
      w, [w, ms] { w->coalesceMs = ms; }, Qt::BlockingQueuedConnection);
}

}  // namespace qx
