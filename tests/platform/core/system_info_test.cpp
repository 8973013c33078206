// Process, clock, identifier, memory and program helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "platform/core/system_info.h"

namespace qx {
namespace {

TEST(SysInfo, DayNumberTable) {
  struct Case {
    int y, m, d;
    std::int32_t day;
  } cases[] = {
      {1, 1, 1, 1},          {1, 12, 31, 365},      {4, 3, 1, 1156},  // year 4 is a leap year
      {1899, 12, 30, 693594}, {1970, 1, 1, 719163}, {1900, 3, 1, 693655},  // 1900 is no leap year
      {2000, 2, 29, 730179}, {2000, 3, 1, 730180}, {2024, 12, 31, 739251},
  };
  // Day 1 is 1 January of year 1. For 1 March of year 4, three years give 1095 days, January and
  // February 60 more, and the day itself makes 1156.
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;
  }
  // Consecutive days across every month end of a leap and a common year.
  for (int year : {2023, 2024}) {
    // Starts one day before 1 January so that the first month passes the same check as the others;
    // from then on each month's first day must follow the previous month's last.
    std::int32_t last = DayNumber(year, 1, 1) - 1;
    const int lengths[] = {31, (year % 4 == 0) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(DayNumber(year, m, 1), last + 1) << year << "-" << m;
      last = DayNumber(year, m, lengths[m - 1]);
    }
    EXPECT_EQ(DayNumber(year + 1, 1, 1), last + 1);
  }
}

TEST(SysInfo, LocalTimeAgreesWithTheClock) {
  const LocalDateTime t = NowLocal();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(t.Year, local.tm_year + 1900);
  EXPECT_EQ(t.Month, local.tm_mon + 1);
  EXPECT_GE(t.Millisecond, 0);
  EXPECT_LT(t.Millisecond, 1000);
  LocalDateTime noon;
  noon.Hour = 12;
  noon.Minute = 34;
  noon.Second = 56;
  noon.Millisecond = 789;
  // 12 hours, 34 minutes and 56 seconds are 45296 seconds; times 1000 plus 789 gives the figure.
  EXPECT_EQ(MillisecondsOfDay(noon), 45296789);
  LocalDateTime last;
  last.Hour = 23;
  last.Minute = 59;
  last.Second = 59;
  last.Millisecond = 999;
  EXPECT_EQ(MillisecondsOfDay(last), 86399999);
}

TEST(SysInfo, TimeZoneBiasIsMinutesWestOfUtc) {
  const char* old = std::getenv("TZ");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable; afterwards the pointer itself is only tested for null, to tell an unset TZ from an
  // empty one.
  const std::string saved = old ? old : "";
  struct Case {
    const char* tz;
    std::int32_t bias;
  } cases[] = {{"UTC0", 0}, {"EST5EDT", 300}, {"CET-1CEST", -60}, {"IST-5:30", -330}};
  // POSIX TZ strings count hours west of UTC as positive, the same sign as the bias, so "IST-5:30"
  // gives -(5 * 60 + 30) = -330. EST5EDT is expected to give 300 whatever the season, which is the
  // standard offset without daylight time.
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    EXPECT_EQ(TimeZoneBiasMinutes(), c.bias) << c.tz;
  }
  if (old) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST(SysInfo, GuidsAreRegistryFormVersion4AndDistinct) {
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string g = NewGuidText();
    // 32 hex digits, four hyphens and two braces make 38 characters.
    ASSERT_EQ(g.size(), 38u);
    EXPECT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(SysInfo, ProcessThreadAndHost) {
  EXPECT_EQ(CurrentProcessId(), static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(CurrentThreadId(), static_cast<std::uint32_t>(::getpid())) << "the main thread's id is the process id";
  std::uint32_t other = 0;
  // The join must come before the comparison: it ensures the other thread has finished writing the
  // variable.
  std::thread([&other] { other = CurrentThreadId(); }).join();
  EXPECT_NE(other, CurrentThreadId());
  char buf[256] = {};
  // The last byte is kept back and stays zero, so the name is terminated even if gethostname cuts
  // it.
  ASSERT_EQ(::gethostname(buf, sizeof buf - 1), 0);
  EXPECT_EQ(HostName(), buf);
}

TEST(SysInfo, MemoryFiguresAreConsistent64BitCounts) {
  const MemoryFigures m = CurrentMemoryFigures();
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kb = 0;
  in >> key >> kb;
  ASSERT_EQ(key, "MemTotal:");
  // /proc/meminfo counts in units of 1024 bytes, so its first figure is scaled before comparing.
  EXPECT_EQ(m.TotalPhys, kb * 1024) << "no 32-bit wrap";
  EXPECT_LE(m.AvailPhys, m.TotalPhys);
  EXPECT_LE(m.MemoryLoad, 100u);
  EXPECT_GE(m.TotalPageFile, m.TotalPhys);
  EXPECT_GE(m.AvailPageFile, m.AvailPhys);
  EXPECT_GT(m.TotalVirtual, std::uint64_t{4} << 30);
  EXPECT_LT(m.AvailVirtual, m.TotalVirtual);
  const HeapFigures h = CurrentHeapFigures();
  EXPECT_GE(h.TotalAddrSpace, h.TotalFree);
  EXPECT_EQ(h.FreeSmall + h.FreeBig, h.TotalFree);
}

TEST(SysInfo, ParamStrGivesTheProcessWords) {
  EXPECT_EQ(ParamStr(0), OwnProgramPath());
  EXPECT_EQ(ParamStr(-1), "");
  EXPECT_EQ(ParamStr(100000), "");
  // Word 1 on is what the process was started with (the test runner's flags, or nothing).
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // The kernel separates the words with zero bytes. The first is read only to get past it, as
  // ParamStr(0) is checked against the program path instead. Without arguments the second stays
  // empty, which is also what ParamStr gives for a missing word.
  std::string first, second;
  std::getline(in, first, '\0');
  std::getline(in, second, '\0');
  EXPECT_EQ(ParamStr(1), second);
}

TEST(SysInfo, OwnProgramAndFindProgram) {
  const std::string own = OwnProgramPath();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.substr(own.rfind('/') + 1), OwnProgramName());
  EXPECT_EQ(FindProgram(own), own) << "a path is taken as it is";
  EXPECT_EQ(FindProgram("/no/such/program"), "");
  EXPECT_EQ(FindProgram("/etc/passwd"), "") << "not executable";
  EXPECT_EQ(FindProgram(""), "");
  const std::string sh = FindProgram("sh");
  EXPECT_FALSE(sh.empty()) << "found on PATH";
  EXPECT_EQ(FindProgram("qx-surely-no-such-program-here"), "");

  // Beside the running program, when PATH does not have it.
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", "/nonexistent-dir", 1);
  // With PATH pointing at a missing folder, only the search beside the running program can
  // succeed, so the program's own name is found while "sh" is not.
  EXPECT_EQ(FindProgram(OwnProgramName()), own);
  EXPECT_EQ(FindProgram("sh"), "");
  ::setenv("PATH", saved.c_str(), 1);
}

// Waits for a child of ours to end (a minute at most: only a hang takes
// that long) and gives its exit status.
int WaitForTheChild(int pid) {
  // A value that differs from the -1 reported for an unknown child, so a wait that ends without
  // any status can be told apart.
  int status = -2;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The steady clock keeps the limit right even if the system time is changed meanwhile.
  while (ChildRunning(pid, &status) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return status;
}

TEST(SysInfo, SpawnDetachedReportsTheChildsEnd) {
  const std::string sh = FindProgram("sh");
  ASSERT_FALSE(sh.empty());
  const int pid = SpawnDetached(sh, {"-c", "exit 3"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForTheChild(pid), 3);
  int status = -2;
  // The wait above has already collected the exit status, and the system hands it out once; a
  // later call therefore reports not running and -1.
  EXPECT_FALSE(ChildRunning(pid, &status)) << "reaped once";
  EXPECT_EQ(status, -1);

  // Its own session, and standard input from /dev/null.
  const std::string out = "/tmp/qx-sysinfo-" + std::to_string(::getpid()) + ".txt";
  // The shell writes its session id, then its own process id, to the file. The final cat ends only
  // when standard input does, so a child left with an open terminal or pipe would hang here until
  // the wait runs out.
  const int pid2 = SpawnDetached(sh, {"-c", "ps -o sid= -p $$ > " + out + "; echo $$ >> " + out + "; cat >> " + out});
  ASSERT_GT(pid2, 0);
  EXPECT_EQ(WaitForTheChild(pid2), 0);
  std::ifstream in(out);
  long sid = 0, self = 0;
  in >> sid >> self;
  EXPECT_EQ(sid, self) << "the child leads a session of its own";
  ::unlink(out.c_str());

  // No descriptor of ours goes along.
  const int mine = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // Numbers 0 to 2 are the standard streams, which the child has anyway, so a lower descriptor
  // would prove nothing.
  ASSERT_GE(mine, 3);
  // The child looks for the same descriptor number in its own table and exits with 7 if it was
  // inherited, 0 if not.
  const int pid3 = SpawnDetached(sh, {"-c", "[ -e /proc/self/fd/" + std::to_string(mine) + " ] && exit 7; exit 0"});
  ASSERT_GT(pid3, 0);
  EXPECT_EQ(WaitForTheChild(pid3), 0);
  ::close(mine);

  // A program that cannot be started gives 0 instead of a process id, which is why the calls above
  // require a pid greater than 0.
  EXPECT_EQ(SpawnDetached("/no/such/program"), 0);
  EXPECT_EQ(SpawnDetached(""), 0);
  EXPECT_FALSE(ChildRunning(0));
  // This process is plainly alive, yet the answer is false: ChildRunning tells only about children
  // of the caller and cannot serve as a general test for a live process.
  EXPECT_FALSE(ChildRunning(::getpid())) << "not a child of ours";
}

}  // namespace
}  // namespace qx
