// The host interface and the model text streams.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "engine/log_switch.h"

namespace qx::engine::testing {
namespace {

// A host whose fatal error returns, as a careless implementation might.
class ReturningHost : public Host {
 public:
  // Keeps the messages in order, so the test can tell that the host was called before the
  // exception left the engine's FatalError.
  std::vector<std::string> Fatal;
  void FatalError(const std::string& msg) override { Fatal.push_back(msg); }
};

// FatalError first hands the message to the installed host and then throws, even when the host's
// override simply returns. Engine code behind a FatalError call can therefore rely on not being
// reached.
TEST(HostTest, FatalErrorNeverReturnsToTheEngine) {
  ReturningHost returning;
  {
    ScopedHost scope(returning);
    EXPECT_THROW(FatalError("broken chain"), FatalErrorRaised);
    EXPECT_EQ(returning.Fatal, (std::vector<std::string>{"broken chain"}));
  }
  // Back on the default host, which reports by the same exception.
  EXPECT_THROW(FatalError("x"), FatalErrorRaised);
  RecordingHost recording;
  // Declared after the host it installs, so it is destroyed first and the engine is back on
  // another host before this one goes away.
  ScopedHost scope(recording);
  try {
    FatalError("ILLEGAL OPERAND IN STACK AT EXECUTION TIME. ");
    // FAIL ends the test if FatalError came back normally. The handler also checks that the text
    // arrives unchanged, its trailing blank included.
    FAIL();
  } catch (const FatalErrorRaised& e) {
    EXPECT_STREQ(e.what(), "ILLEGAL OPERAND IN STACK AT EXECUTION TIME. ");
  }
  EXPECT_EQ(recording.FatalErrors.size(), 1u);
}

// Each free function of the engine is called once or twice with telling arguments, and the second
// half of the test compares what the host recorded.
TEST(HostTest, CallsReachTheInstalledHost) {
  RecordingHost h;
  ScopedHost scope(h);
  // There is no fixture here to set the start state, so the log switch is set explicitly before
  // the lines that depend on it.
  LogEnabled = true;
  ReportStatus("RTG Solve");
  ViewsChanged(true, false, true);
  ModelDateChanged();
  PeriodSolved(7, false);
  SignalActivity();
  ModelInUse("Model");
  ShowMessage("hello");
  h.YesNoAnswer = true;
  EXPECT_TRUE(AskYesNo("sure?"));
  ProcessMessages();
  { BusyCursor busy; }
  LogLine("***** bad");
  LogLine("fine");
  // With the switch off LogLine does not reach the host, which is why LogLines ends with two
  // entries and not three.
  LogEnabled = false;
  LogLine("not written");
  LogEnabled = true;
  // Only this name has a document. The fetch of b finds none and gives empty data instead of
  // failing, yet it is recorded as a fetch too.
  h.Documents["m/a.QX1"] = FileDocument("SET");
  EXPECT_EQ(FetchDocument("m/a.QX1", "m/", "", 7).Data, "SET");
  EXPECT_EQ(FetchDocument("m/b.QX1", "m/", "", 7).Data, "");

  EXPECT_EQ(h.StatusLines, (std::vector<std::string>{"RTG Solve"}));
  EXPECT_EQ(h.ViewChanges, (std::vector<RecordingHost::ViewChange>{{true, false, true}}));
  EXPECT_EQ(h.ModelDateChanges, 1);
  EXPECT_EQ(h.SolvedPeriods, (std::vector<RecordingHost::SolvedPeriod>{{7, false}}));
  EXPECT_EQ(h.Signals, 1);
  EXPECT_EQ(h.ModelsInUse, (std::vector<std::string>{"Model"}));
  EXPECT_EQ(h.Messages, (std::vector<std::string>{"hello"}));
  EXPECT_EQ(h.Questions, (std::vector<std::string>{"sure?"}));
  EXPECT_EQ(h.Pumps, 1);
  // BusyCursor reports true when it is created and false when its scope ends, so one short block
  // leaves this pair.
  EXPECT_EQ(h.BusyChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(h.LogLines, (std::vector<std::string>{"***** bad", "fine"}));
  EXPECT_EQ(h.ErrorLogLines(), (std::vector<std::string>{"***** bad"}));
  ASSERT_EQ(h.Fetches.size(), 2u);
  EXPECT_EQ(h.Fetches[0].Key, 7u);

  // No such file exists for this test: the recording host only notes the request and answers that
  // it started.
  EXPECT_EQ(ShellOpen("page.htm", "-x", "m/", ShowCommand::Normal), ShellOpenResult::Started);
  ASSERT_EQ(h.Opens.size(), 1u);
  EXPECT_EQ(h.Opens[0].File, "page.htm");
  EXPECT_EQ(h.Opens[0].Directory, "m/");
}

// The default host starts an executable file itself, with the parameters as
// separate words, from its directory; a missing file is reported, not opened.
TEST(HostTest, DefaultShellOpenStartsProgramsAndReportsMissingFiles) {
  // This must be a writable array, because mkdtemp replaces the X characters in place with the
  // name it chose.
  char tmpl[] = "/tmp/qx-shellopen-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/";
  const std::string out = dir + "args.txt";
  std::filesystem::create_directory(dir + "Bin");
  {
    std::ofstream script(dir + "Bin/Show.sh");
    // The script writes to a ".part" file and renames it at the end, so the polling loop below
    // sees either no file or the whole line, not half of it. The shell's printf repeats its format
    // for each argument, which puts a bar behind every word.
    script << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << out << ".part\"\nmv \"" << out << ".part\" \"" << out
           << "\"\n";
  }
  ::chmod((dir + "Bin/Show.sh").c_str(), 0755);

  Host plain;
  ScopedHost scope(plain);
  // Found under its directory although the case differs and "\\" separates.
  EXPECT_EQ(ShellOpen("bin\\show.SH", "  one  two ", dir, ShowCommand::Normal), ShellOpenResult::Started);
  std::string got;
  // The program runs on its own after ShellOpen has returned, so its result is polled for: at most
  // 200 tries of 10 ms, about two seconds, before the comparison fails.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    std::ifstream in(out);
    std::getline(in, got);
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An empty argument would show as an extra bar, so this also proves that the repeated and outer
  // blanks of the parameters give no empty words.
  EXPECT_EQ(got, "one|two|");

  EXPECT_EQ(ShellOpen("missing.htm", "", dir, ShowCommand::Normal), ShellOpenResult::FileNotFound);
  EXPECT_EQ(ShellOpen("", "", dir, ShowCommand::Normal), ShellOpenResult::FileNotFound);
  std::filesystem::remove_all(dir);
}

TEST(ModelTextTest, LinesEndWithCrLfOrLfAndTheTextAtByte26) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line end closes its line and opens no further one: the first text gives two lines, not a
  // third empty one. An empty line between two others is kept.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},             // the last line needs no line end
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\r\nb\x1a" "c\r\n", {"a", "b"}},  // byte 26 ends the text
      {"\x1a" "a", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    MemoryTextIn in(c.text);
    std::vector<std::string> got;
    while (!in.Eof()) got.push_back(in.ReadLine());
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(in.ReadLine(), "") << "reading past the end gives empty lines";
  }
}

TEST(ModelTextTest, LongLinesAreCutAndTheirRestSkipped) {
  MemoryTextIn in("abcdefgh\r\nnext\r\n");
  // The limit cuts the returned text, but the reader still consumes the line to its end: "defgh"
  // is dropped and the next call starts at "next", not at "def".
  EXPECT_EQ(in.ReadLine(3), "abc");
  EXPECT_EQ(in.ReadLine(3), "nex");
  EXPECT_TRUE(in.Eof());
  MemoryTextOut out;
  out.WriteLine("x");
  out.WriteLine("");
  EXPECT_EQ(out.Text(), "x\r\n\r\n");
}

}  // namespace
}  // namespace qx::engine::testing
