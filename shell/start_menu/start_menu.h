#pragma once
// The Start menu's contents: a tree of model applications described by
// "dir.txt" files, one entry per line, in the model directory and below.
// Each entry carries the command line it runs; the window side turns the
// tree into a popup menu and parses the command line of the chosen entry.
//
// A line of dir.txt: name, optional blank and parameters, optional "#" and
// icon name, optional "|" and caption. Without "|" the caption is the whole
// line.

#include <string>
#include <string_view>
#include <vector>

namespace qx::shell {

struct TStartMenuLine {
  std::string Caption;
  std::string Icon = "dir";
  std::string Name;
  std::string Parameters;
};

// Splits one line: the "|" caption first, then the "#" icon, then the name
// up to the first blank and the parameters after it.
TStartMenuLine SplitStartMenuLine(std::string_view line);

struct TStartMenuEntry {
  std::string Caption;
  std::string Hint;       // the command line the entry runs
  std::string ImageFile;  // the entry's icon file; empty when it has none
  bool Enabled = true;    // a directory without its own dir.txt is disabled
  std::vector<TStartMenuEntry> Entries;  // sub-entries; an entry with them runs nothing itself
};

// The entries of Dir + "dir.txt" (Dir ends in "/"), descending into the
// subdirectories that have their own dir.txt. A missing dir.txt gives no
// entries. Blank lines are skipped.
std::vector<TStartMenuEntry> ReadStartMenu(const std::string& dir);

// A chosen entry: its command line becomes the parameter line and is
// parsed. True when the choice is to load at once (feature switch 1, "Load &
// Go"); otherwise the main window only updates its start buttons.
bool ChooseStartMenuEntry(const TStartMenuEntry& entry);

}  // namespace qx::shell
