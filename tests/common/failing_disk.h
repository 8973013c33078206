// A failing disk for the program's file writers: each writer writes a file
// that already exists while the disk fails in one way, and the old file must
// stay byte for byte as it was, no temporary file may stay behind, and the
// writer's message must name the file and give the system's reason.
//
// The ways the disk fails:
//   - a full file system (a 64 KiB tmpfs filled up; needs the right to mount),
//   - a file-size limit (RLIMIT_FSIZE in a child process, which ignores
//     SIGXFSZ as the program does from its start),
//   - a read-only folder (chmod 0555; as root, where that stops nothing, the
//     writer runs in a child process that has become "nobody"),
//   - a failure injected at each step of the one file writer (create, write,
//     flush, rename) through its test seam.
// "None" is the control: the same writer on a sound disk succeeds.
//
// Use: INSTANTIATE a parameterised test over AllDiskConditions() and call
// ExpectWritersKeepTheOldFile with the writers of the library.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_replacement.h"
#include "platform/core/system_info.h"
#include "tests/common/scratch_dir.h"

namespace qx::testing {

enum class DiskCondition { None, FullFileSystem, FileSizeLimit, ReadOnlyFolder, FailedCreate, FailedWrite, FailedFlush, FailedRename };

inline std::vector<DiskCondition> AllDiskConditions() {
  return {DiskCondition::None,           DiskCondition::FullFileSystem, DiskCondition::FileSizeLimit,
          DiskCondition::ReadOnlyFolder, DiskCondition::FailedCreate,   DiskCondition::FailedWrite,
          DiskCondition::FailedFlush,    DiskCondition::FailedRename};
}

inline std::string DiskConditionName(DiskCondition c) {
  switch (c) {
    case DiskCondition::None: return "SoundDisk";
    case DiskCondition::FullFileSystem: return "FullFileSystem";
    case DiskCondition::FileSizeLimit: return "FileSizeLimit";
    case DiskCondition::ReadOnlyFolder: return "ReadOnlyFolder";
    case DiskCondition::FailedCreate: return "FailedCreate";
    case DiskCondition::FailedWrite: return "FailedWrite";
    case DiskCondition::FailedFlush: return "FailedFlush";
    case DiskCondition::FailedRename: return "FailedRename";
  }
  return "?";
}

// The system's error each condition must be reported with.
inline int ExpectedError(DiskCondition c) {
  switch (c) {
    case DiskCondition::None: return 0;
    case DiskCondition::FullFileSystem: return ENOSPC;
    case DiskCondition::FileSizeLimit: return EFBIG;
    case DiskCondition::ReadOnlyFolder: return EACCES;
    case DiskCondition::FailedCreate: return EMFILE;
    case DiskCondition::FailedWrite: return ENOSPC;
    case DiskCondition::FailedFlush: return EIO;
    case DiskCondition::FailedRename: return EXDEV;
  }
  return 0;
}

// A writer under test: writes the file Path anew with contents that hold
// Payload (at least Payload's size in bytes); returns "" when it reported
// success, else the message it reported (or showed).
using FileWriterUnderTest = std::function<std::string(const std::string& path, const std::string& payload)>;

struct WriterCase {
  std::string name;
  FileWriterUnderTest write;
  // The file's name in the folder (its extension may matter to the writer).
  std::string fileName = "file.dat";
};

namespace failing_disk_detail {

inline std::set<std::string> Listing(const std::filesystem::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

inline std::string Slurp(const std::string& path) {
  std::string r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing: " + std::string(std::strerror(errno)) + ">";
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) r.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return r;
}

inline bool PutFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

// Fills the file system that holds Dir until it refuses more.
inline void FillUp(const std::filesystem::path& dir) {
  const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const std::string one(1, 'f');
  while (::write(fd, one.data(), 1) > 0) {
  }
  ::close(fd);
}

// Runs Body in a child process after Prepare, and returns what Body returned
// (or a line saying how the child died).
inline std::string InChild(const std::function<void()>& prepare, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    prepare();
    std::string message;
    try {
      message = body();
    } catch (const std::exception& e) {
      message = std::string("<uncaught: ") + e.what() + ">";
    }
    const char* p = message.data();
    std::size_t left = message.size();
    while (left > 0) {
      const ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) _exit(3);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  ::close(fds[1]);
  std::string message;
  char buf[1024];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) message.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<the writing process died, status " + std::to_string(status) + ">";
  return message;
}

}  // namespace failing_disk_detail

// Why Condition cannot be set up here ("" when it can).
inline std::string DiskConditionUnavailable(DiskCondition c) {
  if (c == DiskCondition::FullFileSystem) {
    ScratchDir probe("qx-disk-probe");
    if (!probe.ok()) return "no scratch folder";
    const std::string at = (probe.path() / "m").string();
    std::filesystem::create_directory(at);
    if (::mount("qx-full", at.c_str(), "tmpfs", 0, "size=64k") != 0)
      return std::string("a full file system needs a small tmpfs, and mounting one failed here: ") +
             std::strerror(errno) + " (run as root, or with the right to mount, to include this case)";
    ::umount2(at.c_str(), MNT_DETACH);
  }
  return {};
}

// Runs every writer of Writers under Condition and checks what it left.
inline void ExpectWritersKeepTheOldFile(DiskCondition condition, const std::vector<WriterCase>& writers) {
  namespace fs = std::filesystem;
  using namespace failing_disk_detail;
  const std::string payload = [] {
    std::string p;
    for (int i = 0; p.size() < 20000; ++i) p += "Payload" + std::to_string(i);
    return p;
  }();
  const std::string old = "The old contents\r\nkept byte for byte \x01\x02\xff\r\n" + std::string(900, 'o');
  for (const WriterCase& w : writers) {
    SCOPED_TRACE(w.name + " under " + DiskConditionName(condition));
    ScratchDir scratch("qx-disk");
    ASSERT_TRUE(scratch.ok());
    const fs::path dir = scratch.path() / "folder";
    fs::create_directory(dir);
    bool mounted = false;
    if (condition == DiskCondition::FullFileSystem) {
      ASSERT_EQ(::mount("qx-full", dir.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
      mounted = true;
    }
    const std::string path = (dir / w.fileName).string();
    ASSERT_TRUE(PutFile(path, old));
    if (condition == DiskCondition::FullFileSystem) FillUp(dir);
    const std::set<std::string> before = Listing(dir);

    std::string message;
    const int expected = ExpectedError(condition);
    switch (condition) {
      case DiskCondition::None: message = w.write(path, payload); break;
      case DiskCondition::FullFileSystem: message = w.write(path, payload); break;
      case DiskCondition::FileSizeLimit:
        message = InChild(
            [] {
              // As the program does at its start.
              ::signal(SIGXFSZ, SIG_DFL);
              IgnoreFileSizeSignal();
              struct rlimit rl {};
              rl.rlim_cur = rl.rlim_max = 16;
              ::setrlimit(RLIMIT_FSIZE, &rl);
            },
            [&] { return w.write(path, payload); });
        break;
      case DiskCondition::ReadOnlyFolder: {
        // Everyone may pass through the scratch folder; nobody may write in
        // the folder itself.
        fs::permissions(scratch.path(), fs::perms(0755));
        fs::permissions(dir, fs::perms(0555));
        message = InChild(
            [] {
              if (::geteuid() == 0) {
                // Root writes through any permission: become "nobody".
                ::setgroups(0, nullptr);
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(4);
              }
            },
            [&] { return w.write(path, payload); });
        fs::permissions(dir, fs::perms(0755));
        break;
      }
      case DiskCondition::FailedCreate:
      case DiskCondition::FailedWrite:
      case DiskCondition::FailedFlush:
      case DiskCondition::FailedRename: {
        const FileWriteStep step = condition == DiskCondition::FailedCreate ? FileWriteStep::Create
                                   : condition == DiskCondition::FailedWrite ? FileWriteStep::Write
                                   : condition == DiskCondition::FailedFlush ? FileWriteStep::Flush
                                                                             : FileWriteStep::Rename;
        const std::string leaf = w.fileName;
        FileWriteFault before = SetFileWriteFault([step, expected, leaf](FileWriteStep s, const std::string& name) {
          const bool ours = name.size() >= leaf.size() && name.compare(name.size() - leaf.size(), leaf.size(), leaf) == 0;
          return ours && s == step ? expected : 0;
        });
        try {
          message = w.write(path, payload);
        } catch (...) {
          SetFileWriteFault(std::move(before));
          throw;
        }
        SetFileWriteFault(std::move(before));
        break;
      }
    }

    if (condition == DiskCondition::None) {
      EXPECT_EQ(message, "") << "a write on a sound disk failed";
      EXPECT_NE(Slurp(path), old) << "the file was not written";
      for (const std::string& name : Listing(dir))
        EXPECT_FALSE(IsTemporaryOf(name, w.fileName)) << "a temporary file stayed behind: " << name;
    } else {
      EXPECT_NE(message, "") << "the failure was reported as success";
      EXPECT_NE(message.find(path), std::string::npos) << "the message does not name the file: " << message;
      EXPECT_NE(message.find(std::strerror(expected)), std::string::npos)
          << "the message does not give the reason \"" << std::strerror(expected) << "\": " << message;
      EXPECT_TRUE(Slurp(path) == old) << "the old file was changed";
      EXPECT_EQ(Listing(dir), before) << "a temporary file stayed behind";
    }
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
  }
}

}  // namespace qx::testing
