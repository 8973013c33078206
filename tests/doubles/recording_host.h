// A host that records what the engine asked for, for tests.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine_host.h"

namespace qx::engine {

class RecordingHost : public Host {
 public:
  struct Redraw {
    bool Lines, Dots, All;
    bool operator==(const Redraw&) const = default;
  };
  struct ObsUpdate {
    std::int32_t Period;
    bool RedrawAll;
    bool operator==(const ObsUpdate&) const = default;
  };
  struct Fetch {
    std::string Url, ArchiveDirectory, ArchiveName;
    std::uint32_t Key;
  };

  // What was asked, in order of arrival per kind. The solution log is kept
  // in call order (the tool box shows the newest first).
  std::vector<std::string> SolutionLogLines;
  std::vector<std::string> FatalErrors;
  std::vector<Redraw> Redraws;
  int ModelDateShows = 0;
  std::vector<ObsUpdate> ObsUpdates;
  int Flashes = 0;
  std::vector<std::string> Hints;
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;
  int Pumps = 0;
  std::vector<bool> BusyChanges;
  std::vector<std::string> LogLines;
  std::vector<Fetch> Fetches;
  struct Open {
    std::string File, Parameters, Directory;
    int ShowCommand;
  };
  std::vector<Open> Opens;

  // Answers it gives.
  bool YesNoAnswer = false;
  std::map<std::string, FetchedDocument> Documents;  // by URL; missing: empty

  void SolutionLog(const std::string& msg) override { SolutionLogLines.push_back(msg); }
  void FatalError(const std::string& msg) override {
    FatalErrors.push_back(msg);
    throw FatalErrorRaised(msg);
  }
  void RedrawViews(bool lines, bool dots, bool all) override { Redraws.push_back({lines, dots, all}); }
  void ShowModelDate() override { ++ModelDateShows; }
  void ObsUpdateViews(std::int32_t period, bool redrawAll) override {
    ObsUpdates.push_back({period, redrawAll});
  }
  void FlashSignal() override { ++Flashes; }
  void ToolBoxHint(const std::string& text) override { Hints.push_back(text); }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    Questions.push_back(text);
    return YesNoAnswer;
  }
  void ProcessMessages() override { ++Pumps; }
  void SetBusyCursor(bool busy) override { BusyChanges.push_back(busy); }
  void WriteLog(const std::string& line) override { LogLines.push_back(line); }
  FetchedDocument FetchDocument(const std::string& url, const std::string& archiveDirectory,
                                const std::string& archiveName, std::uint32_t key) override {
    Fetches.push_back({url, archiveDirectory, archiveName, key});
    auto it = Documents.find(url);
    if (it == Documents.end()) return FetchedDocument{"", 4, 1};
    return it->second;
  }

  int ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
                int showCommand) override {
    Opens.push_back({file, parameters, directory, showCommand});
    return 42;
  }

  // Error lines written to the log ("*****" ...).
  std::vector<std::string> ErrorLogLines() const {
    std::vector<std::string> out;
    for (const auto& l : LogLines)
      if (IsErrorLogLine(l)) out.push_back(l);
    return out;
  }
};

}  // namespace qx::engine
