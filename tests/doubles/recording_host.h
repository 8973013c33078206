// A host that records what the engine asked for, for tests.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine_host.h"

namespace qx::engine {

// A document as the fetcher delivers a plain file of the model directory.
inline FetchedDocument FileDocument(std::string data) {
  // The text is moved in, and the status is Ok even when the text is empty; an unsuccessful fetch
  // has to be built by hand.
  return FetchedDocument{std::move(data), FetchSource::NoArchiveThenFile, FetchStatus::Ok};
}

class RecordingHost : public Host {
 public:
  struct ViewChange {
    bool Lines, Dots, All;
    // Member-wise equality lets a test compare the whole vector of changes with an expected list
    // in one check.
    bool operator==(const ViewChange&) const = default;
  };
  struct SolvedPeriod {
    std::int32_t Period;
    bool RedrawAll;
    bool operator==(const SolvedPeriod&) const = default;
  };
  struct Fetch {
    std::string Url, ArchiveDirectory, ArchiveName;
    std::uint32_t Key;
  };

  // What was reported or asked, in order of arrival per kind. Status lines
  // are kept in call order (the tool box shows the newest first).
  std::vector<std::string> StatusLines;
  std::vector<std::string> FatalErrors;
  std::vector<ViewChange> ViewChanges;
  int ModelDateChanges = 0;
  std::vector<SolvedPeriod> SolvedPeriods;
  int Signals = 0;
  std::vector<std::string> ModelsInUse;
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;
  int Pumps = 0;
  // One entry per call, true or false, so a test can check that each busy cursor is taken back.
  std::vector<bool> BusyChanges;
  std::vector<std::string> LogLines;
  std::vector<Fetch> Fetches;
  struct Open {
    std::string File, Parameters, Directory;
    ShowCommand Show;
  };
  std::vector<Open> Opens;

  // Answers it gives.
  bool YesNoAnswer = false;
  std::map<std::string, FetchedDocument> Documents;  // by URL; missing: empty

  void ReportStatus(const std::string& line) override { StatusLines.push_back(line); }
  void FatalError(const std::string& msg) override {
    FatalErrors.push_back(msg);
    // The message is stored before the throw, so a test can still read it after catching the
    // exception. Control does not return to the code that reported the error.
    throw FatalErrorRaised(msg);
  }
  void ViewsChanged(bool lines, bool dots, bool all) override { ViewChanges.push_back({lines, dots, all}); }
  void ModelDateChanged() override { ++ModelDateChanges; }
  void PeriodSolved(std::int32_t period, bool redrawAll) override {
    SolvedPeriods.push_back({period, redrawAll});
  }
  void SignalActivity() override { ++Signals; }
  void ModelInUse(const std::string& modelName) override { ModelsInUse.push_back(modelName); }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    Questions.push_back(text);
    // The same answer goes to each question until the test changes it, and the question is
    // recorded whichever answer is set.
    return YesNoAnswer;
  }
  // Only the count rises; no event is handled here, so code under test is not re-entered through
  // this call.
  void ProcessMessages() override { ++Pumps; }
  void SetBusyCursor(bool busy) override { BusyChanges.push_back(busy); }
  void WriteLog(const std::string& line) override { LogLines.push_back(line); }
  FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                const std::string& archiveName, std::uint32_t key) override {
    // The request is recorded before the lookup, so Fetches also holds the ones that fail.
    Fetches.push_back({url, archiveDirectory, archiveName, key});
    auto it = Documents.find(url);
    // A URL without an entry in Documents answers as a failed fetch with empty data, so a test
    // sets up only the documents that should be found.
    if (it == Documents.end()) return FetchedDocument{"", FetchSource::NoArchiveThenFile, FetchStatus::Failed};
    // The document is returned as a copy, so the same URL can be fetched again with the same
    // result.
    return it->second;
  }

  ShellOpenResult ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                            ShowCommand show) override {
    Opens.push_back({file, parameters, directory, show});
    // Nothing is launched; the caller is told that the start succeeded, whatever the file is.
    return ShellOpenResult::Started;
  }

  // Error lines written to the log ("*****" ...).
  std::vector<std::string> ErrorLogLines() const {
    // Picks out of LogLines what IsErrorLogLine accepts, in the order written. LogLines itself
    // stays as it is.
    std::vector<std::string> out;
    for (const auto& l : LogLines)
      if (IsErrorLogLine(l)) out.push_back(l);
    return out;
  }
};

}  // namespace qx::engine
