/*
 * Replaces a file's contents through a temporary file in the same folder. The constructor settles
 * the target and opens the temporary file, Write appends to it, Finish syncs and closes it, and
 * Commit renames it over the target; a failure in these three goes through Raise, which abandons
 * the temporary file before it throws. The set behind Active, guarded by Lock, lists the temporary
 * files in use, so that the clean-up run by each new replacement leaves them alone. Devices, pipes
 * and sockets are written directly, with no temporary file or rename.
 */
#include "platform/core/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "platform/core/paths.h"
#include "platform/core/streams.h"

namespace qx {

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

FileWriteFault& Fault() {
  static FileWriteFault fault;
  return fault;
}

// The temporary files this process is writing now.
std::set<std::string>& Active() {
  static std::set<std::string> active;
  return active;
}

int Injected(FileWriteStep step, const std::string& fileName) {
  // The hook is copied under the lock and called outside it: the mutex is not recursive, so a hook
  // that calls SetFileWriteFault itself would otherwise lock up.
  FileWriteFault fault;
  {
    std::lock_guard<std::mutex> g(Lock());
    fault = Fault();
  }
  return fault ? fault(step, fileName) : 0;
}

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the target's own spelling of the folder: "d/a.txt" gives "d/" and the name, a bare target
// gives the bare name. Paths in Active are compared as text, so the writer and the clean-up both
// build them here.
std::string Beside(const std::string& target, const std::string& name) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? name : target.substr(0, slash + 1) + name;
}

constexpr std::string_view kKinds[] = {"qxnew", "qxold"};

// The process number in a temporary name of FileName, or 0 when Name is no
// such name.
long OwnerOf(std::string_view name, std::string_view fileName) {
  // "." + file name + "." + kind + "-" + process + "-" + six characters
  if (name.size() < fileName.size() + 2 || name[0] != '.' || name.substr(1, fileName.size()) != fileName ||
      name[fileName.size() + 1] != '.')
    return 0;
  // For ".a.txt.qxnew-1234-AbCdEf" and "a.txt" this leaves "qxnew-1234-AbCdEf"; without the kind
  // it is "1234-AbCdEf", where the dash is at 4, six characters follow it, and the result is 1234.
  std::string_view rest = name.substr(fileName.size() + 2);
  bool kindFound = false;
  for (std::string_view kind : kKinds) {
    if (rest.size() > kind.size() && rest.substr(0, kind.size()) == kind && rest[kind.size()] == '-') {
      rest.remove_prefix(kind.size() + 1);
      kindFound = true;
      break;
    }
  }
  if (!kindFound) return 0;
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || rest.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  // Signal 0 sends nothing and only checks that the process exists; EPERM means it does but
  // belongs to another user, so its file must stay.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Syncing a file does not cover its entry in the folder, so the folder is synced too. Errors are
// ignored, because the rename has already been done.
void SyncFolder(const std::string& dir) {
  const int fd = ::open(SystemName(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // a folder that cannot be synced still holds the rename
  ::close(fd);
}

}  // namespace

FileWriteFault SetFileWriteFault(FileWriteFault fault) {
  std::lock_guard<std::mutex> g(Lock());
  FileWriteFault before = std::move(Fault());
  Fault() = std::move(fault);
  return before;
}

std::string FileErrorReason(std::string_view message) {
  // Searched from the end, so that the same three characters inside the file name are not taken
  // for the end of the name.
  const std::size_t quote = message.rfind("\". ");
  return std::string(quote == std::string_view::npos ? message : message.substr(quote + 3));
}

bool IsTemporaryOf(std::string_view name, std::string_view fileName) { return OwnerOf(name, fileName) != 0; }

std::string TemporaryNameBeside(const std::string& target, std::string_view kind) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return Beside(target, "." + BaseOf(target) + "." + std::string(kind) + "-" + std::to_string(::getpid()) + "-" +
                            suffix);
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string dir = DirOf(target);
  const std::string base = BaseOf(target);
  DIR* d = ::opendir(SystemName(dir).c_str());
  if (d == nullptr) return;
  std::set<std::string> stale;
  const long self = static_cast<long>(::getpid());
  while (const dirent* e = ::readdir(d)) {
    const std::string name = ProgramName(e->d_name);
    const long owner = OwnerOf(name, base);
    if (owner == 0) continue;
    const std::string path = Beside(target, name);
    // A killed process may have had the number this one has now, so its own number proves nothing;
    // only a listing in Active does.
    if (owner == self) {
      std::lock_guard<std::mutex> g(Lock());
      if (Active().count(path) != 0) continue;
    } else if (ProcessRuns(owner)) {
      continue;
    }
    stale.insert(path);
  }
  ::closedir(d);
  for (const std::string& path : stale) {
    // Since lstat does not follow links, a link or a folder that bears such a name is left in
    // place.
    struct stat st {};
    if (const std::string p = SystemName(path); ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      ::unlink(p.c_str());
  }
}

// ---- TFileReplacement -------------------------------------------------------

TFileReplacement::TFileReplacement(const std::string& fileName) : fileName_(fileName), target_(fileName) {
  // Beside the real file when the name is a symbolic link, so the link stays.
  if (char* real = ::realpath(SystemName(fileName).c_str(), nullptr)) {
    target_ = ProgramName(real);
    std::free(real);
  }
  const std::string cannot = "Cannot create file \"" + fileName + "\". ";
  // The error is raised with errno set to its number, for callers that
  // speak in error numbers.
  auto refuse = [&cannot](int err) {
    EFCreateError e(cannot + std::strerror(err));
    errno = err;
    return e;
  };
  struct stat st {};
  const bool exists = ::stat(SystemName(target_).c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw refuse(EISDIR);
  if (const int err = Injected(FileWriteStep::Create, fileName_)) throw refuse(err);
  if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    // A device or a pipe holds no contents to keep and must not be renamed
    // over: it is written as it is.
    direct_ = true;
    do {
      fd_ = ::open(SystemName(target_).c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw refuse(errno);
    return;
  }
  RemoveStaleTemporaries(target_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = TemporaryNameBeside(target_, "qxnew");
    {
      // Listed before the file exists; otherwise another thread's clean-up could find the new file
      // unlisted and remove it.
      std::lock_guard<std::mutex> g(Lock());
      Active().insert(temp_);
    }
    // O_EXCL makes an existing name fail with EEXIST instead of being opened, and the loop then
    // tries a new name.
    fd_ = ::open(SystemName(temp_).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const int err = errno;
    {
      std::lock_guard<std::mutex> g(Lock());
      Active().erase(temp_);
    }
    temp_.clear();
    if (err != EEXIST && err != EINTR) throw refuse(err);
  }
  if (fd_ < 0) throw refuse(EEXIST);
  if (exists) {
    // The new file gets the permissions and, where allowed, the owner of the
    // one it replaces.
    ::fchmod(fd_, st.st_mode & 07777);
    // A change of owner can clear the set-user-ID and set-group-ID bits, so the mode is set once
    // more after it.
    struct stat mine {};
    if (::fstat(fd_, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid))
      if (::fchown(fd_, st.st_uid, st.st_gid) == 0) ::fchmod(fd_, st.st_mode & 07777);
  }
}

TFileReplacement::~TFileReplacement() {
  if (!committed_) Abandon();
}

void TFileReplacement::Abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(SystemName(temp_).c_str());
    std::lock_guard<std::mutex> g(Lock());
    Active().erase(temp_);
    temp_.clear();
  }
  finished_ = true;
}

void TFileReplacement::Raise(int err) {
  if (err == 0) err = EIO;
  // The first error is kept, so that later calls report the cause and not the closed handle.
  if (error_ == 0) error_ = err;
  Abandon();
  throw EWriteError("Cannot write file \"" + fileName_ + "\". " + std::strerror(err));
}

void TFileReplacement::Fail(int err) { Raise(err); }

void TFileReplacement::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || finished_) Raise(error_ != 0 ? error_ : EBADF);  // an earlier failure again
  if (size == 0) return;
  if (const int err = Injected(FileWriteStep::Write, fileName_)) Raise(err);
  const char* p = static_cast<const char*>(data);
  // The system may take only a part: if 60 of 100 bytes go, p moves on by 60 and 40 remain. A
  // result of 0 counts as a full disk, which also keeps the loop from running forever.
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Raise(n < 0 ? errno : ENOSPC);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void TFileReplacement::Finish() {
  if (finished_) {
    if (fd_ < 0 && temp_.empty() && !direct_) Raise(error_ != 0 ? error_ : EBADF);
    return;
  }
  if (const int err = Injected(FileWriteStep::Flush, fileName_)) Raise(err);
  // EINVAL and EROFS mean that the target cannot be synced, as with a pipe, not that data was
  // lost.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) Raise(errno);
  const int fd = fd_;
  // Forgotten before the close, so that Abandon, reached through Raise, does not close the same
  // number again when it may already belong to another file.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Raise(errno);
  finished_ = true;
}

void TFileReplacement::Commit() {
  if (committed_) return;
  Finish();
  if (direct_) {
    committed_ = true;
    return;
  }
  if (const int err = Injected(FileWriteStep::Rename, fileName_)) Raise(err);
  if (::rename(SystemName(temp_).c_str(), SystemName(target_).c_str()) != 0) Raise(errno);
  {
    // The name stays listed until the rename is done, since a clean-up running before that could
    // remove the finished file.
    std::lock_guard<std::mutex> g(Lock());
    Active().erase(temp_);
  }
  temp_.clear();
  committed_ = true;
  SyncFolder(DirOf(target_));
}

}  // namespace qx
