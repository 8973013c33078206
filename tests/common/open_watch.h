// Files opened in watched folders, as the system reports them (inotify): a
// test watches the folders a program must not read from or write to, does
// what a user does, and then asks which files were opened, created or
// written there. Listing a folder is not counted.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qx::testing {

class OpenWatch {
 public:
  OpenWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // Watches a folder (its files, not its sub-folders); false when it cannot.
  bool Add(const std::string& folder) {
    return fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CREATE | IN_MODIFY | IN_MOVED_TO) >= 0;
  }
  // The names touched since the last call, one entry per event: "open x",
  // "create x", "modify x", "move x".
  std::vector<std::string> Touched() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = fd_ >= 0 ? ::read(fd_, buffer, sizeof buffer) : -1;
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->mask & IN_ISDIR) continue;
        const std::string name = e->len > 0 ? std::string(e->name) : std::string();
        if (e->mask & IN_OPEN) names.push_back("open " + name);
        if (e->mask & IN_CREATE) names.push_back("create " + name);
        if (e->mask & IN_MODIFY) names.push_back("modify " + name);
        if (e->mask & IN_MOVED_TO) names.push_back("move " + name);
      }
    }
    return names;
  }

 private:
  int fd_;
};

}  // namespace qx::testing
