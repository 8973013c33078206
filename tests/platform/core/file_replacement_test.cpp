// The one file writer and the core's writers on a failing disk.
#include "platform/core/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/ini_file.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "tests/common/failing_disk.h"
#include "tests/common/scratch_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using qx::testing::DiskCondition;
using qx::testing::WriterCase;

template <typename F>
std::string Reported(F&& f) {
  try {
    f();
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Every writer of the core, each the way its callers use it.
std::vector<WriterCase> CoreWriters() {
  return {
      {"WriteFileBytes", [](const std::string& path, const std::string& payload) {
         return Reported([&] { WriteFileBytes(path, payload); });
       }},
      {"TFileStream in create mode, written in pieces",
       [](const std::string& path, const std::string& payload) {
         return Reported([&] {
           TFileStream f(path, FileMode::Create);
           for (std::size_t at = 0; at < payload.size(); at += 1000)
             f.WriteString(std::string_view(payload).substr(at, 1000));
           f.Commit();
         });
       }},
      {"TMemoryStream::SaveToFile", [](const std::string& path, const std::string& payload) {
         return Reported([&] { TMemoryStream(payload).SaveToFile(path); });
       }},
      {"TStringList::SaveToFile", [](const std::string& path, const std::string& payload) {
         return Reported([&] {
           TStringList l;
           l.Add("first line");
           l.Add(payload);
           l.SaveToFile(path);
         });
       }},
      {"TIniFile", [](const std::string& path, const std::string& payload) {
         return Reported([&] {
           TIniFile ini(path);
           ini.WriteString("Big", "Value", payload);
         });
       },
       "settings.ini"},
  };
}

class CoreWritersOnAFailingDisk : public ::testing::TestWithParam<DiskCondition> {};

TEST_P(CoreWritersOnAFailingDisk, KeepTheOldFileAndSayWhichAndWhy) {
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), CoreWriters());
}

INSTANTIATE_TEST_SUITE_P(Disk, CoreWritersOnAFailingDisk, ::testing::ValuesIn(testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
  std::string Path(const std::string& name) const { return (scratch_.path() / name).string(); }
  std::set<std::string> Listing() const {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(scratch_.path())) r.insert(e.path().filename().string());
    return r;
  }
  qx::testing::ScratchDir scratch_{"qx-replace"};
};

// A write killed half way (the process gets SIGKILL just before the new
// file would be flushed and renamed) leaves the old file whole and a
// temporary file named after it; the next write of that file removes it.
TEST_F(FileReplacementTest, ATemporaryFileOfAKilledWriteGoesWithTheNextWrite) {
  const std::string path = Path("kept.txt");
  WriteFileBytes(path, "old");
  WriteFileBytes(Path("other.txt"), "other");
  const pid_t child = ::fork();
  if (child == 0) {
    SetFileWriteFault([](FileWriteStep step, const std::string&) {
      if (step == FileWriteStep::Flush) ::raise(SIGKILL);
      return 0;
    });
    WriteFileBytes(path, std::string(100000, 'n'));
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(ReadFileBytes(path), "old");
  std::set<std::string> left = Listing();
  ASSERT_EQ(left.size(), 3u);
  std::string temp;
  for (const std::string& n : left)
    if (n != "kept.txt" && n != "other.txt") temp = n;
  EXPECT_TRUE(IsTemporaryOf(temp, "kept.txt")) << temp;
  EXPECT_FALSE(IsTemporaryOf(temp, "other.txt"));
  EXPECT_EQ(temp.rfind(".kept.txt.qxnew-" + std::to_string(child) + "-", 0), 0u) << temp;

  // Writing another file leaves it; writing this one removes it.
  WriteFileBytes(Path("other.txt"), "other 2");
  EXPECT_EQ(Listing().size(), 3u);
  WriteFileBytes(path, "new");
  EXPECT_EQ(Listing(), (std::set<std::string>{"kept.txt", "other.txt"}));
  EXPECT_EQ(ReadFileBytes(path), "new");
}

// A temporary file whose process still runs, and one this process is
// writing now, are not touched; names that only look alike are not either.
TEST_F(FileReplacementTest, TemporaryFilesInUseAndLookAlikesStay) {
  const std::string path = Path("f.txt");
  WriteFileBytes(path, "old");
  const std::string running = Path(".f.txt.qxnew-1-abcdef");  // process 1 always runs
  const std::string lookAlikes[] = {Path(".f.txt.qxnew-x-abcdef"), Path(".f.txt.qxnew-99999999-abc"),
                                    Path(".f.txt.bak-99999999-abcdef"), Path("f.txt.qxnew-99999999-abcdef")};
  WriteFileBytes(running, "busy");
  for (const std::string& l : lookAlikes) WriteFileBytes(l, "mine");
  const std::string stale = Path(".f.txt.qxold-99999999-abcdef");
  WriteFileBytes(stale, "left by a killed save");

  TFileReplacement open(path);
  open.Write("first");
  // A second write of the same file meanwhile leaves the open one alone.
  WriteFileBytes(path, "second");
  EXPECT_TRUE(fs::exists(open.TempName()));
  EXPECT_TRUE(fs::exists(running));
  for (const std::string& l : lookAlikes) EXPECT_TRUE(fs::exists(l)) << l;
  EXPECT_FALSE(fs::exists(stale));
  open.Commit();
  EXPECT_EQ(ReadFileBytes(path), "first");
}

// The replacement keeps what the old file was: a symbolic link stays a link
// to the replaced file, the permissions stay.
TEST_F(FileReplacementTest, ALinkStaysALinkAndThePermissionsStay) {
  fs::create_directory(Path("real"));
  const std::string real = Path("real/data.txt");
  WriteFileBytes(real, "old");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink(real, Path("link.txt"));
  WriteFileBytes(Path("link.txt"), "new");
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(ReadFileBytes(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), (std::set<std::string>{"real", "link.txt"}));
}

// A device is written as it is, never renamed over; a folder in the file's
// place is an error naming the file.
TEST_F(FileReplacementTest, ADeviceIsWrittenDirectlyAndAFolderIsRefused) {
  EXPECT_NO_THROW(WriteFileBytes("/dev/null", "nothing"));
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  fs::create_directory(Path("folder"));
  const std::string message = Reported([&] { WriteFileBytes(Path("folder"), "x"); });
  EXPECT_EQ(message, "Cannot create file \"" + Path("folder") + "\". Is a directory");
}

// A stream in create mode that is not committed (its writer failed, or an
// exception passed) leaves the old file; a failed piece is reported by the
// write and again by Commit, each time with the file and the reason.
TEST_F(FileReplacementTest, AnUncommittedOrFailedStreamLeavesTheOldFile) {
  const std::string path = Path("s.bin");
  WriteFileBytes(path, "old");
  {
    TFileStream f(path, FileMode::Create);
    f.WriteString("half of it");
  }
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(Listing(), std::set<std::string>{"s.bin"});

  int writes = 0;
  FileWriteFault before = SetFileWriteFault([&writes](FileWriteStep step, const std::string&) {
    return step == FileWriteStep::Write && ++writes == 2 ? ENOSPC : 0;
  });
  TFileStream f(path, FileMode::Create);
  f.WriteString("one");
  const std::string expected = "Cannot write file \"" + path + "\". No space left on device";
  EXPECT_EQ(Reported([&] { f.WriteString("two"); }), expected);
  EXPECT_EQ(Reported([&] { f.WriteString("three"); }), expected);
  EXPECT_EQ(Reported([&] { f.Commit(); }), expected);
  SetFileWriteFault(std::move(before));
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(Listing(), std::set<std::string>{"s.bin"});
}

TEST(FileErrorReason, IsTheTextAfterTheQuotedName) {
  EXPECT_EQ(FileErrorReason("Cannot write file \"/a/b \". c\". File too large"), "File too large");
  EXPECT_EQ(FileErrorReason("something else"), "something else");
}

}  // namespace
}  // namespace qx
