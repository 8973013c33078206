/*
 * Answers questions about the process, host, clock and memory from libc calls and the text of
 * /proc files, makes random identifiers, and finds, starts and watches programs. Paths and words
 * read from the system pass through ProgramName, and those handed back to it through SystemName.
 * FindProgram yields a path for SpawnDetached, which records the new process id in g_children;
 * ChildRunning and the next SpawnDetached take ended processes out again. That list is shared by
 * all threads and is touched only under g_childrenLock.
 */
#include "platform/core/system_info.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/core/paths.h"

// POSIX leaves the declaration of this variable to the program; SpawnDetached hands it to the
// child as its environment.
extern char** environ;

namespace qx {

// ---- process and host ------------------------------------------------------

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

// Goes straight to the kernel, so no libc wrapper for the call is needed. In the main thread the
// result equals the process id.
std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

std::string HostName() {
  char buf[256];
  if (::gethostname(buf, sizeof buf) != 0) return {};
  // POSIX doesn't promise a terminator when the name had to be cut to fit, so the last byte is set
  // by hand.
  buf[sizeof buf - 1] = '\0';
  return buf;
}

// ---- clock -----------------------------------------------------------------

LocalDateTime NowLocal() {
  // One reading supplies both the seconds and the milliseconds. Two readings could fall on either
  // side of a second's change and give a time that never was.
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  ::localtime_r(&secs, &local);
  LocalDateTime t;
  // tm counts years from 1900 and months from 0.
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  t.Second = std::min(local.tm_sec, 59);  // a leap second counts as :59
  // At most 999,999,999 ns, so the quotient stays within 0 to 999.
  t.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

// Whole years first, with their leap days by the 4/100/400 rule, then the months and the day. For
// 1 January 1970, y is 1969: 718685 + 492 - 19 + 4 = 719162, and the day makes it 719163.
std::int32_t DayNumber(int year, int month, int day) {
  // Days before the given date since 1 January 0001, plus one.
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // The clamp keeps the index into kBefore valid. The day is not checked but simply added, so day
  // 0 gives the last day of the month before.
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  const std::int64_t y = year - 1;
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  days += kBefore[month - 1];
  // kBefore holds the figures of a common year, so dates after February in a leap year need one
  // more. 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (leap && month > 2) ++days;
  days += day;
  return static_cast<std::int32_t>(days);
}

// The largest result for a valid time, 23:59:59.999, is 86,399,999 and fits 32 bits.
std::int32_t MillisecondsOfDay(const LocalDateTime& t) {
  return ((t.Hour * 60 + t.Minute) * 60 + t.Second) * 1000 + t.Millisecond;
}

// tzset must come first, as it is what sets timezone from the TZ variable or the system's setting.
// A zone one hour east of UTC has -3600 seconds there and gives -60.
std::int32_t TimeZoneBiasMinutes() {
  ::tzset();
  // POSIX keeps the standard-time offset in seconds west of UTC.
  return static_cast<std::int32_t>(::timezone / 60);
}

// ---- identifiers -------------------------------------------------------------

namespace {

// Fills all n bytes. getrandom may deliver fewer bytes than asked or be interrupted by a signal,
// so the loop asks for the remainder until it is complete or another error ends it.
void FillRandom(unsigned char* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::getrandom(out + done, n - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (done < n) {
    // No kernel randomness: fall back to the library's generator.
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                        static_cast<std::uint64_t>(::time(nullptr)));
    // Goes on at done, so bytes the kernel did deliver are kept. Each step keeps the low 8 bits of
    // one draw.
    for (; done < n; ++done) out[done] = static_cast<unsigned char>(gen());
  }
}

}  // namespace

std::string NewGuidText() {
  unsigned char b[16];
  FillRandom(b, sizeof b);
  // The high half of byte 6 becomes the digit 4 and the low half stays random: 0xA7 turns into
  // 0x47.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so the first digit of this group is 8, 9, A or B: 0xFF turns into
  // 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(38);
  s += '{';
  for (int i = 0; i < 16; ++i) {
    // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits. With 32 digits, 4
    // hyphens and 2 braces the text has the 38 characters reserved above.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[b[i] >> 4];
    s += kHex[b[i] & 0x0F];
  }
  s += '}';
  return s;
}

// ---- memory ------------------------------------------------------------------

HeapFigures CurrentHeapFigures() {
  // mallinfo2 has size_t fields where the older mallinfo has int, so figures past 2 GiB don't
  // wrap.
  const struct mallinfo2 mi = ::mallinfo2();
  HeapFigures h;
  // Large blocks that malloc maps on their own are counted in hblkhd and not in arena, hence the
  // sum. Such blocks are in use until freed, so TotalAllocated adds them too.
  h.TotalAddrSpace = mi.arena + mi.hblkhd;
  h.TotalCommitted = mi.arena + mi.hblkhd;
  h.TotalUncommitted = 0;
  h.TotalAllocated = mi.uordblks + mi.hblkhd;
  h.TotalFree = mi.fordblks;
  // The minimum keeps the unsigned subtraction for FreeBig from wrapping below zero.
  h.FreeSmall = std::min<std::uint64_t>(mi.fsmblks, mi.fordblks);
  h.FreeBig = mi.fordblks - h.FreeSmall;
  // The free space at the top of the heap that malloc_trim could give back.
  h.Unused = mi.keepcost;
  h.Overhead = 0;
  h.HeapErrorCode = 0;
  return h;
}

namespace {

// Reads "Key: <number> kB" lines of a /proc file; missing keys stay 0.
std::uint64_t ProcKiloBytes(const std::string& text, const char* key) {
  const std::string k = std::string(key) + ":";
  std::size_t at = 0;
  while ((at = text.find(k, at)) != std::string::npos) {
    // Only a match at the start of a line counts. Otherwise a search for "Cached:" would stop at
    // "SwapCached:".
    if (at == 0 || text[at - 1] == '\n') {
      std::size_t p = at + k.size();
      while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
      std::uint64_t v = 0;
      while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        v = v * 10 + static_cast<std::uint64_t>(text[p] - '0');
        ++p;
      }
      // The kernel's kB are 1024 bytes: "2048 kB" gives 2097152. A key without digits after it
      // gives 0, just as a missing key does.
      return v * 1024;
    }
    at += k.size();
  }
  return 0;
}

// Copies the stream to its end without asking for the size first, because files under /proc report
// a size of 0. A file that can't be opened gives an empty text, which ProcKiloBytes turns into
// zeros.
std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

MemoryFigures CurrentMemoryFigures() {
  MemoryFigures m;
  const std::string info = ReadWholeFile("/proc/meminfo");
  m.TotalPhys = ProcKiloBytes(info, "MemTotal");
  m.AvailPhys = ProcKiloBytes(info, "MemAvailable");
  // Old kernels have no MemAvailable line; MemFree is the nearest figure they offer.
  if (m.AvailPhys == 0) m.AvailPhys = ProcKiloBytes(info, "MemFree");
  // Keeps TotalPhys - AvailPhys from wrapping in the load figure below.
  if (m.AvailPhys > m.TotalPhys) m.AvailPhys = m.TotalPhys;
  m.TotalPageFile = m.TotalPhys + ProcKiloBytes(info, "SwapTotal");
  m.AvailPageFile = m.AvailPhys + ProcKiloBytes(info, "SwapFree");
  if (m.TotalPhys > 0) {
    // Multiplied before dividing, or the integer quotient would be 0 for any load below 100
    // percent. With 16 GiB in total and 4 GiB available this is 12 * 100 / 16 = 75.
    m.MemoryLoad = static_cast<std::uint32_t>((m.TotalPhys - m.AvailPhys) * 100 / m.TotalPhys);
  }
  // User address space: 47 bits on the common 64-bit machines, 3 GiB on 32-bit.
  m.TotalVirtual = sizeof(void*) >= 8 ? (std::uint64_t{1} << 47) : (std::uint64_t{3} << 30);
  const std::string status = ReadWholeFile("/proc/self/status");
  const std::uint64_t used = ProcKiloBytes(status, "VmSize");
  // Guards the unsigned subtraction, as VmSize can exceed the assumed address space.
  m.AvailVirtual = used < m.TotalVirtual ? m.TotalVirtual - used : 0;
  return m;
}

// ---- programs ----------------------------------------------------------------

std::string OwnProgramPath() {
  char buf[PATH_MAX + 1];
  // readlink writes no terminating NUL, so the text is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return {};
  return ProgramName(std::string_view(buf, static_cast<std::size_t>(n)));
}

std::string OwnProgramName() {
  std::string path = OwnProgramPath();
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar". A dot in first place is part of the
  // name, so ".tool" stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string ParamStr(int n) {
  if (n < 0) return {};
  // Taken from the kernel's link and not from the first word of cmdline, which whoever starts the
  // process may choose freely.
  if (n == 0) return OwnProgramPath();
  // The kernel keeps the words the process started with, NUL after each.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string word;
  // Word 0 is read and counted but never returned here. Empty arguments count as words too, so the
  // numbering matches argv.
  for (int i = 0; std::getline(in, word, '\0'); ++i)
    if (i == n) return ProgramName(word);
  return {};
}

namespace {

bool IsExecutableFile(const std::string& path) {
  const std::string p = SystemName(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  // Folders carry execute permission as well, so the access test alone would accept them. stat
  // follows symbolic links, so a link to a program passes.
  if (!S_ISREG(st.st_mode)) return false;
  return ::access(p.c_str(), X_OK) == 0;
}

// Spawned processes not yet reaped.
std::mutex g_childrenLock;
// An id stays here until waitpid has answered for it. The kernel can't reuse the number of an
// unreaped child, so a running entry can't mean a stranger's process.
std::vector<int> g_children;

// Drops each child for which waitpid returns anything but 0, the answer for one still running;
// errors count as gone. The exit status is discarded, so a caller who wants it must ask
// ChildRunning before the next SpawnDetached.
void ReapEnded() {
  std::lock_guard<std::mutex> lock(g_childrenLock);
  g_children.erase(std::remove_if(g_children.begin(), g_children.end(),
                                  [](int pid) {
                                    int status = 0;
                                    return ::waitpid(pid, &status, WNOHANG) != 0;
                                  }),
                   g_children.end());
}

}  // namespace

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  const std::string n(name);
  // A name with a folder is never looked up in PATH, the same rule a shell follows.
  if (n.find('/') != std::string::npos) return IsExecutableFile(n) ? n : std::string();
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      const std::size_t colon = rest.find(':');
      std::string dir = ProgramName(rest.substr(0, colon));
      // An empty entry in PATH means the current folder: "/usr/bin::/bin" is searched as
      // "/usr/bin", "." and "/bin".
      if (dir.empty()) dir = ".";
      const std::string candidate = dir + "/" + n;
      if (IsExecutableFile(candidate)) return candidate;
      // Without a further colon the substr above has already taken all that was left, so this was
      // the last folder.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  const std::string own = OwnProgramPath();
  const std::size_t slash = own.rfind('/');
  if (slash != std::string::npos) {
    const std::string candidate = own.substr(0, slash + 1) + n;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

int SpawnDetached(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return 0;
  // The program's path and its words as the system has text.
  std::vector<std::string> argStore;
  argStore.reserve(args.size() + 1);
  argStore.push_back(SystemName(path));
  for (const std::string& a : args) argStore.push_back(SystemName(a));
  std::vector<char*> argv;
  // argv points into the strings of argStore, so argStore must not be changed or destroyed before
  // posix_spawn returns.
  for (std::string& a : argStore) argv.push_back(a.data());
  // The null pointer marks the end of the arguments for the new program.
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (::posix_spawn_file_actions_init(&actions) != 0) return 0;
  if (::posix_spawnattr_init(&attr) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return 0;
  }
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Nothing of ours beyond the standard streams goes along: an inherited
  // descriptor would keep our files (and the locks on them) open after we end.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // Its own session, so that a terminal's signals for us do not reach it,
  // and default signal handling whatever we installed.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  // Ignored signals stay ignored across exec. Without the reset a child would inherit, for one,
  // the effect of IgnoreFileSizeSignal.
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Cleaning up before each start keeps the list and the number of zombies from growing in a
  // program that never calls ChildRunning.
  ReapEnded();
  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does no search in PATH, which is why the path must be
  // complete. It returns the error number itself and does not use errno.
  const int rc = ::posix_spawn(&pid, argStore.front().c_str(), &actions, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || pid <= 0) return 0;
  {
    std::lock_guard<std::mutex> lock(g_childrenLock);
    g_children.push_back(pid);
  }
  return pid;
}

bool ChildRunning(int pid, int* exitStatus) {
  // Set first, so that each return without a known status leaves -1, also the one for a process
  // still running.
  if (exitStatus) *exitStatus = -1;
  if (pid <= 0) return false;
  // Held across waitpid so that no other thread reaps the same child in between. WNOHANG makes the
  // call return at once, so the lock is held only briefly.
  std::lock_guard<std::mutex> lock(g_childrenLock);
  auto it = std::find(g_children.begin(), g_children.end(), pid);
  if (it == g_children.end()) return false;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return true;
  // Reached when the child has ended and also when waitpid failed; either way there is nothing
  // more to learn about this id, and later calls give false and -1.
  g_children.erase(it);
  if (r == pid && exitStatus) {
    // An exit with code 3 gives 3, an end by signal 9 gives 137, as shells report it.
    if (WIFEXITED(status)) *exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) *exitStatus = 128 + WTERMSIG(status);
  }
  return false;
}

// The setting holds for the whole process, not just the calling thread.
void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace qx
