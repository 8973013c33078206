#pragma once
// The command line: the word source (process arguments or a parameter
// line), the parser that turns command words into the start mode, the
// directories, the project and the file list, and the last-command record
// lastup.ini that the "Last" button repeats.
//
// Paths in command words may be written with "\" (model links written on
// Windows) or "/"; the directories built here always use "/". A directory
// counts as absolute when it begins with "/" or holds a drive colon.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"

namespace qx::shell {

// Start modes.
enum : std::int32_t {
  smNothing = 0,      // nothing to do: the program ends
  smStartPage = 1,    // show the start page
  smLoad = 4,         // load the model files
  smSearch = 6,       // set by the start page
  smRecallLast = 7,   // recall the last command line and load
  smSetup = 8,        // set by the start page
  smCreate = 11,      // set by the start page
  smNoWords = 13      // no command words: the program ends
};

// Everything the parser reads and fills. The directory fields read
// (ProgramDirectory, CurrentDirectory, BaseDirectory) end in "/".
struct TCommandLineState {
  std::string ProgramDirectory;
  std::string CurrentDirectory;
  std::string BaseDirectory;

  std::int32_t StartMode = smNothing;
  std::string BookDirectory;
  std::string ModelDirectory;
  bool ArchiveMode = false;
  std::string ArcFileName;
  std::int32_t ProjectNumber = 0;
  std::string StartProjectName;
  std::string PrefacePage;
  std::string StartPageName;
  std::int32_t ModelOutputMode = 0;  // kept unless a ":" word sets it
  std::vector<std::string> FileList;
  std::string ModelFileName;
};

// Where the parser reports: lines of the diagnostic log and the integer it
// sends to the logging object. Either may be empty.
struct TCommandLineLog {
  std::function<void(const std::string&)> Line;
  std::function<void(const std::string&, std::int32_t)> SendInteger;
};

// The words of a parameter line: maximal runs of non-blank characters; a
// run between double quotes is one word (blanks kept, quotes dropped), so a
// folder with blanks in its name stays one word.
std::vector<std::string> SplitParameterLine(std::string_view line);

// Parses command words 1..n (Words[0] is word 1; the program path is not
// among them) into State. Never fails: words it cannot use are ignored.
void ParseCommandWords(const std::vector<std::string>& words, TCommandLineState& state,
                       const TCommandLineLog& log = {});

// ---- the start globals ----
// The project number, the start project's name and the writer's output mode
// are the engine's own: the loader and the writer read them, so a command
// line's "+N", "*name" and ":" words reach them through these names. The
// directories, ArcFileName, FileList and ModelFileName are the engine's too
// (engine/directories.h, engine/load_request.h).

using qx::engine::ModelOutputMode;
using qx::engine::ProjectNumber;
using qx::engine::StartProjectName;

inline bool RealCommandLine = true;  // words come from the process, else from ParameterLine
inline std::string ParameterLine;
inline std::int32_t StartMode = smNothing;
inline bool ArchiveMode = false;
inline std::string PrefacePage = "index.htm";
inline std::string StartPageName = "PREFACE";

// Puts the start globals above and the process's words back to their
// initial values; tests start from it.
void ResetCommandLineState();

// ---- the process's word source and the global parse ----

// Set once by the program entry: the program path and the process's words.
void SetProcessArguments(std::string programPath, std::vector<std::string> words);

// Number of command words: the process's when RealCommandLine is set, else
// those of ParameterLine.
int ParamWordCount();
// Word N: 0 is the program path; 1.. the words of the current source.
std::string ParamWord(int n);
// Words 1..ParamWordCount() of the current source.
std::vector<std::string> ParamWords();

// Parses the current source into the globals (and logs as it goes).
void ParseCommandLine();

// The "Last" button's read: the first line of lastup.ini in the write
// directory becomes ParameterLine and is parsed. False, with nothing
// changed, when there is no readable record.
bool RecallLastCommand();
// Rewrites lastup.ini in the write directory with the words of the command
// being loaded, unless the marker file "cd" switches records off. A record
// that cannot be written keeps the old one; the failure goes to
// ReportSettingsNotSaved and the load goes on.
void RecordLastCommand();

// ---- lastup.ini ----

// The record's one line: each word preceded by one blank; a word holding a
// blank is written between double quotes, so it reads back as one word.
std::string LastCommandLine(const std::vector<std::string>& words);
// Rewrites the record at Path; false (and nothing written) when the file
// cannot be written. A half-written record never replaces a good one.
bool WriteLastCommand(const std::string& path, const std::vector<std::string>& words, std::string* error = nullptr);
// The first line of the record at Path, without its line end; nothing when
// the file is missing or unreadable.
std::optional<std::string> ReadLastCommand(const std::string& path);

}  // namespace qx::shell
