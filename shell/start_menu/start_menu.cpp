/*
 * Builds the menu tree from dir.txt files and runs a chosen entry. ReadInto turns each line into
 * an entry through SplitStartMenuLine and calls itself for subdirectories that have a dir.txt of
 * their own. The command line built into an entry's Hint is what ChooseStartMenuEntry later
 * parses.
 */
#include "shell/start_menu/start_menu.h"

#include <fstream>
#include <optional>

#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"

namespace qx::shell {

namespace {

// Directory trees with links that lead back up stop here.
constexpr int kMaxDepth = 16;

std::optional<std::string> ExistingFile(const std::string& path) {
  auto found = FindPathAnyCase(path);
  if (found && FileExists(*found)) return found;
  return std::nullopt;
}

std::optional<std::string> ExistingDirectory(const std::string& path) {
  // The delimiter is removed for the search and put back on the result, so callers can append a
  // file name directly.
  auto found = FindPathAnyCase(ExcludeTrailingPathDelimiter(path));
  if (found && DirectoryExists(*found)) return IncludeTrailingPathDelimiter(*found);
  return std::nullopt;
}

void ReadInto(const std::string& dir, std::vector<TStartMenuEntry>& entries, int depth) {
  auto list = ExistingFile(dir + "dir.txt");
  if (!list) return;
  std::ifstream in(SystemName(*list), std::ios::binary);
  if (!in) return;
  std::string dirImage;
  // The weakest choice of icon: one named on the line replaces it, and a subdirectory's own
  // dir.ico replaces both.
  if (auto ico = ExistingFile(dir + "dir.ico")) dirImage = *ico;

  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so lines ending in CR LF still carry the CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (TrimBlanks(line).empty()) continue;
    TStartMenuLine parts = SplitStartMenuLine(line);
    TStartMenuEntry entry;
    entry.ImageFile = dirImage;
    if (parts.Icon != "dir")
      if (auto ico = ExistingFile(dir + parts.Icon + ".ico")) entry.ImageFile = *ico;

    const std::string path = dir + ToSlashes(parts.Name) + "/";
    // An entry without a name would name its own directory again.
    auto subdir = parts.Name.empty() ? std::nullopt : ExistingDirectory(path);
    if (subdir) {
      entry.Caption = parts.Caption;
      entry.Hint = *subdir;
      if (auto ico = ExistingFile(*subdir + "dir.ico")) entry.ImageFile = *ico;
      // The top directory has depth 0, so directories at depth 16 are still read but their
      // subdirectories come out disabled.
      if (depth < kMaxDepth && ExistingFile(*subdir + "dir.txt"))
        ReadInto(*subdir, entry.Entries, depth + 1);
      else
        entry.Enabled = false;
    } else if (!parts.Name.empty() && ExistingFile(dir + parts.Name + ".qx1")) {
      entry.Caption = parts.Caption;
      // In directory "models/", the name "pump" with parameters "3 4" gives "models/pump 3 4".
      entry.Hint = dir + parts.Name + " " + parts.Parameters;
    } else if (ExistingFile(dir + "qx.qx1")) {
      entry.Caption = parts.Caption;
      entry.Hint = dir + " " + parts.Parameters;
    } else {
      // Nothing was found to run: the star marks the entry, which stays enabled.
      entry.Caption = "* " + parts.Caption;
      entry.Hint = path;
    }
    entries.push_back(std::move(entry));
  }
}

}  // namespace

TStartMenuLine SplitStartMenuLine(std::string_view line) {
  TStartMenuLine parts;
  std::string rest(line);
  parts.Caption = rest;
  // Positions count from 1, with 0 for not found. "pump 3 4#gear|Pump #2" gives caption "Pump #2",
  // icon "gear", name "pump" and parameters "3 4"; cutting the caption off first protects its "#"
  // and blanks.
  if (int bar = Pos("|", rest); bar > 0) {
    parts.Caption = CopyFrom(rest, bar + 1);
    rest = Copy(rest, 1, bar - 1);
  }
  if (int hash = Pos("#", rest); hash > 0) {
    parts.Icon = CopyFrom(rest, hash + 1);
    rest = Copy(rest, 1, hash - 1);
  }
  if (int blank = Pos(" ", rest); blank > 0) {
    parts.Name = Copy(rest, 1, blank - 1);
    parts.Parameters = CopyFrom(rest, blank + 1);
  } else {
    parts.Name = rest;
  }
  return parts;
}

std::vector<TStartMenuEntry> ReadStartMenu(const std::string& dir) {
  std::vector<TStartMenuEntry> entries;
  ReadInto(IncludeTrailingPathDelimiter(ToSlashes(dir)), entries, 0);
  return entries;
}

bool ChooseStartMenuEntry(const TStartMenuEntry& entry) {
  // Both globals must be set before the parse, and the feature switch is read after it.
  ParameterLine = entry.Hint;
  RealCommandLine = false;
  ParseCommandLine();
  return Features[1 - 1];
}

}  // namespace qx::shell
