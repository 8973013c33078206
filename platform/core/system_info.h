// Process, host, clock and memory facts, a random identifier, and starting
// and finding programs. Plain POSIX/Linux; no toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// ---- process and host ------------------------------------------------------

std::uint32_t CurrentProcessId();
// The kernel's id of the calling thread (not the pthread handle).
std::uint32_t CurrentThreadId();
// The machine's host name; empty when it cannot be read.
std::string HostName();

// ---- clock -----------------------------------------------------------------

struct LocalDateTime {
  int Year = 1;
  int Month = 1;   // 1..12
  int Day = 1;     // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// The current local date and time, to the millisecond.
LocalDateTime NowLocal();
// Day of a date counted in the proleptic Gregorian calendar with
// 1 January 0001 = 1 (so 1 January 1970 = 719163).
std::int32_t DayNumber(int year, int month, int day);
// Milliseconds since local midnight.
std::int32_t MillisecondsOfDay(const LocalDateTime& t);
// Standard-time offset of the local time zone in minutes, counted so that
// UTC = local time + bias (west of Greenwich is positive).
std::int32_t TimeZoneBiasMinutes();

// ---- identifiers -------------------------------------------------------------

// A fresh random (version 4) identifier in registry form: 38 characters,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hexadecimal digits.
std::string NewGuidText();

// ---- memory ------------------------------------------------------------------

// The allocator's view of the heap, in bytes. Figures that this platform's
// allocator does not keep are 0.
struct HeapFigures {
  std::uint64_t TotalAddrSpace = 0;
  std::uint64_t TotalUncommitted = 0;
  std::uint64_t TotalCommitted = 0;
  std::uint64_t TotalAllocated = 0;
  std::uint64_t TotalFree = 0;
  std::uint64_t FreeSmall = 0;
  std::uint64_t FreeBig = 0;
  std::uint64_t Unused = 0;
  std::uint64_t Overhead = 0;
  std::uint64_t HeapErrorCode = 0;
};

// The machine's memory, in bytes, with 64-bit counts throughout so that
// machines with more than 4 GiB report true figures. "Page file" is the
// commit limit (physical memory plus swap); "virtual" is the process's
// user address space.
struct MemoryFigures {
  std::uint32_t MemoryLoad = 0;  // percent of physical memory in use
  std::uint64_t TotalPhys = 0;
  std::uint64_t AvailPhys = 0;
  std::uint64_t TotalPageFile = 0;
  std::uint64_t AvailPageFile = 0;
  std::uint64_t TotalVirtual = 0;
  std::uint64_t AvailVirtual = 0;
};

HeapFigures CurrentHeapFigures();
MemoryFigures CurrentMemoryFigures();

// ---- programs ----------------------------------------------------------------

// Full path of the running program (from /proc/self/exe); empty when unknown.
std::string OwnProgramPath();
// The running program's file name without folder and extension.
std::string OwnProgramName();
// Argument N of the process as it was started: 0 is the program's full path,
// 1.. the words after it; empty past the last one.
std::string ParamStr(int n);

// Finds a program to start. A name that contains "/" is taken as a path and
// returned when it names an executable file. A bare name is looked up in the
// folders of PATH, then beside the running program. Empty when not found.
std::string FindProgram(std::string_view name);

// Starts a program detached from this one: its own session, standard input
// from /dev/null, no descriptor of ours but standard output and error, no
// wait for it. Path must name the executable (use
// FindProgram first); Args are the arguments after the program name.
// Returns the new process id, or 0 when the program could not be started.
// Started programs that have ended are reaped by the next SpawnDetached or
// by ChildRunning, so none lingers as a zombie.
int SpawnDetached(const std::string& path, const std::vector<std::string>& args = {});
// True while a process started by SpawnDetached is still running. Once it
// has ended it is reaped, false is returned and ExitStatus (when given)
// receives its exit code, 128 + the signal number when a signal ended it, or
// -1 when the process is not (or no longer) known here.
bool ChildRunning(int pid, int* exitStatus = nullptr);

// Makes a write past the process's file-size limit fail with EFBIG ("File
// too large") instead of ending the program with SIGXFSZ. Idempotent.
void IgnoreFileSizeSignal();

}  // namespace qx
