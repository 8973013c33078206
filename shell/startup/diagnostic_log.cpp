#include "shell/startup/diagnostic_log.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/paths.h"
#include "platform/core/system_info.h"

namespace qx::shell {

TDiagnosticLog::~TDiagnosticLog() { Close(); }

TDiagnosticLog::OpenResult TDiagnosticLog::Open(const std::string& path) {
  Close();
  // A log that reaches the file-size limit loses lines; the program goes on.
  IgnoreFileSizeSignal();
  // No O_TRUNC here: the file may belong to a running copy. O_CLOEXEC keeps
  // programs we start (the logging dispatcher) from inheriting the lock.
  int fd = ::open(SystemName(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return OpenResult::CannotOpen;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    bool held = (errno == EWOULDBLOCK);
    ::close(fd);
    return held ? OpenResult::HeldByAnother : OpenResult::CannotOpen;
  }
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);  // closing releases the lock
    return OpenResult::CannotOpen;
  }
  fd_ = fd;
  path_ = path;
  return OpenResult::Opened;
}

void TDiagnosticLog::WriteLine(std::string_view line) {
  if (fd_ < 0) return;
  std::string buf;
  buf.reserve(line.size() + 2);
  buf.append(line);
  buf.append("\r\n");
  const char* p = buf.data();
  size_t left = buf.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a full disk loses log lines, never the program
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void TDiagnosticLog::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace qx::shell
