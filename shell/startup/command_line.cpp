/*
 * Collects the command words, turns them into the start settings and keeps a one-line record of
 * the last command. ParamWords picks the source: the process's words while RealCommandLine is set,
 * otherwise ParameterLine cut up by SplitParameterLine. ParseCommandLine fills a TCommandLineState
 * from the globals, has ParseCommandWords work on it and copies the result back. RecallLastCommand
 * switches the source to the recorded line before it parses. SetProcessArguments has to run before
 * the first parse, or the process source is empty.
 */
#include "shell/startup/command_line.h"

#include <cstdio>
#include <fstream>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/load_request.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "shell/startup/startup.h"

namespace qx::shell {

namespace {

// A path is absolute when it begins with a separator or names a drive.
bool HasRoot(std::string_view path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         path.find(':') != std::string_view::npos;
}

// A word names a path rather than a bare name when it holds a separator or
// a drive colon.
bool LooksLikePath(std::string_view word) {
  return word.find_first_of("/\\:") != std::string_view::npos;
}

// The mark counts wherever it stands in the word, not only at its end.
bool IsArchiveName(std::string_view word) { return PosText(".QX0", word) > 0; }
bool IsModelFileName(std::string_view word) {
  return PosText(".QX0", word) > 0 || PosText(".QX1", word) > 0;
}

// The directory of a word that names a file, absolute: a relative one is
// taken below the program directory.
std::string DirectoryBelowProgram(std::string_view word, const std::string& programDirectory) {
  // Slashes are unified first so that the path is cut at either kind of separator. With the
  // program directory "/p/", the word "books\m.QX1" gives "books/" and then "/p/books/"; a bare
  // "m.QX1" gives "/p/" itself.
  std::string dir = ExtractFilePath(ToSlashes(word));
  if (!HasRoot(dir)) dir = programDirectory + dir;
  return dir;
}

void LogLine(const TCommandLineLog& log, const std::string& line) {
  if (log.Line) log.Line(line);
}

}  // namespace

std::vector<std::string> SplitParameterLine(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    // A quote only toggles the state and may stand inside a word: the line a "b c"d gives the two
    // words a and b cd. A quote that is never closed takes in the rest of the line.
    for (; i < line.size() && (quoted || line[i] != ' '); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        word += line[i];
    }
    // A pair of quotes with nothing between them yields no word.
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

// Works in passes over the same words: the immediate load of word 1, then the "@" directories,
// then the marked words. A later pass overwrites what an earlier one set, so their order decides
// which word wins.
void ParseCommandWords(const std::vector<std::string>& words, TCommandLineState& st,
                       const TCommandLineLog& log) {
  const int count = static_cast<int>(words.size());
  auto word = [&](int n) -> const std::string& { return words[static_cast<size_t>(n - 1)]; };

  // Reset.
  st.BookDirectory = st.CurrentDirectory;
  st.ModelDirectory = st.BookDirectory;
  st.StartProjectName.clear();
  st.ArcFileName.clear();
  st.ProjectNumber = 0;
  st.PrefacePage = "index.htm";
  st.StartMode = smNothing;
  st.StartPageName = "PREFACE";
  st.FileList.clear();

  // This return comes before the defaults at the end, so FileList stays empty, while ArchiveMode,
  // ModelOutputMode and ModelFileName keep the values the caller passed in.
  if (count >= 1 && SameText(word(1), "BROWSE")) {
    st.StartMode = smStartPage;
    return;
  }
  st.StartMode = count == 0 ? smNoWords : smNothing;

  LogLine(log, "Command Line CmdParms:");
  st.ArchiveMode = false;

  // Immediate load: word 1 names a model file or a project archive.
  if (count >= 1 && IsModelFileName(word(1))) {
    const std::string& w = word(1);
    LogLine(log, "Immediate Load " + w);
    st.StartMode = smLoad;
    st.ModelDirectory = DirectoryBelowProgram(w, st.ProgramDirectory);
    LogLine(log, "Model Directory " + st.ModelDirectory);
    std::string fileName = ExtractFileName(ToSlashes(w));
    if (IsArchiveName(w)) {
      st.ArchiveMode = true;
      st.ArcFileName = fileName;
    }
    // This number is provisional: a "+N" behind an "@" directory replaces it in the next pass.
    st.ProjectNumber = qx::engine::ProjectNumberOf(fileName);
    if (log.SendInteger) log.SendInteger("Project Number", st.ProjectNumber);
    LogLine(log, "Project Number " + IntToStr(st.ProjectNumber));
  }

  // Book directories, from the last word to the first.
  for (int n = count; n >= 1; --n) {
    const std::string& w = word(n);
    LogLine(log, IntText(n, 4) + "  " + w);
    // Pos counts from 1 and gives 0 for no match. For "@books\x+12", at is 1 and plus is 8, so the
    // project number is 12 and the directory becomes "books/x/" below BaseDirectory.
    int at = Pos("@", w);
    if (at == 0) continue;
    st.StartMode = smLoad;
    std::string dir = CopyFrom(w, at + 1);
    int plus = Pos("+", dir);
    if (plus > 0) {
      int number;
      // Text after the "+" that is no number leaves ProjectNumber as it was, but is still cut off
      // the directory.
      if (TryStrToInt(CopyFrom(dir, plus + 1), number)) st.ProjectNumber = number;
      dir = Copy(dir, 1, plus - 1);
      LogLine(log, "Project Num " + IntToStr(st.ProjectNumber));
    }
    dir = ToSlashes(dir);
    // A lone "@" leaves dir empty. It must not get a delimiter, since "/" would pass for an
    // absolute path; left empty, it stands for BaseDirectory itself.
    if (!dir.empty()) dir = IncludeTrailingPathDelimiter(dir);
    if (!HasRoot(dir)) dir = st.BaseDirectory + dir;
    st.BookDirectory = dir;
    st.ModelDirectory = dir;
  }

  // Marked words, again from the last word to the first.
  for (int n = count; n >= 1; --n) {
    const std::string& w = word(n);
    if (w.empty()) continue;  // an empty process argument carries no mark
    std::string arg = w.substr(1);
    switch (w[0]) {
      case '@':
        break;
      // Inserting at the front while going backwards restores the written order: "+A +B" gives the
      // list A, B, and A becomes ModelFileName.
      case '+':
        // A "+" alone names no file; it would only make the loader look
        // for a nameless one.
        if (!arg.empty()) st.FileList.insert(st.FileList.begin(), arg);
        break;
      case '*':
        // Underscores stand for blanks, so a name can be written without quotes: "*My_Project"
        // means "My Project".
        st.StartProjectName = ReplaceAll(arg, "_", " ");
        break;
      case '!':
        // Several marks set StartMode, and again the leftmost decides: "!A $" ends as smLoad, "$
        // !A" as smStartPage.
        st.StartMode = smLoad;
        if (!arg.empty()) st.StartPageName = arg;
        break;
      case '$':
      case '#':
        st.StartMode = smStartPage;
        // Only the model directory changes here; BookDirectory stays, and a relative path is taken
        // as written, without a base in front.
        if (!arg.empty()) st.ModelDirectory = IncludeTrailingPathDelimiter(ToSlashes(arg));
        break;
      case ':':
        // A bare ":" and any text other than "2" choose mode 1.
        st.ModelOutputMode = arg == "2" ? 2 : 1;
        break;
      default:
        // Without a mark only word 1 counts, and only when it names a path. An archive was dealt
        // with in the first pass and leaves BookDirectory alone; a ".QX1" file with a path gets
        // here and sets BookDirectory as well.
        if (n != 1) break;
        if (IsArchiveName(w) || Pos("@", w) > 0) break;
        if (!LooksLikePath(w)) break;
        st.ModelDirectory = DirectoryBelowProgram(w, st.ProgramDirectory);
        st.BookDirectory = st.ModelDirectory;
        st.StartMode = smLoad;
        break;
    }
  }

  // The list is never empty past this point, which front() on the next line relies on.
  if (st.FileList.empty()) st.FileList.emplace_back("QX");
  st.ModelFileName = st.FileList.front();
}

// ---- the process's words and the global parse ----

namespace {
std::string ProcessProgramPath;
std::vector<std::string> ProcessWords;
}  // namespace

void SetProcessArguments(std::string programPath, std::vector<std::string> words) {
  ProcessProgramPath = std::move(programPath);
  ProcessWords = std::move(words);
}

// The directories, FileList, ArcFileName and ModelFileName of the engine are not reset here; the
// next ParseCommandLine assigns them.
void ResetCommandLineState() {
  RealCommandLine = true;
  ParameterLine.clear();
  StartMode = smNothing;
  ArchiveMode = false;
  ProjectNumber = 0;
  StartProjectName.clear();
  PrefacePage = "index.htm";
  StartPageName = "PREFACE";
  ModelOutputMode = 2;
  ProcessProgramPath.clear();
  ProcessWords.clear();
}

// The parameter line is split afresh on each call, so a change to ParameterLine or RealCommandLine
// takes effect at once.
std::vector<std::string> ParamWords() {
  return RealCommandLine ? ProcessWords : SplitParameterLine(ParameterLine);
}

int ParamWordCount() { return static_cast<int>(ParamWords().size()); }

std::string ParamWord(int n) {
  if (n == 0) return ProcessProgramPath.empty() ? ProgramFileName() : ProcessProgramPath;
  std::vector<std::string> words = ParamWords();
  // A number outside the list gives an empty string, so callers can ask for a word without
  // checking the count.
  if (n < 0 || n > static_cast<int>(words.size())) return {};
  return words[static_cast<size_t>(n - 1)];
}

void ParseCommandLine() {
  namespace eng = qx::engine;
  const std::vector<std::string> words = ParamWords();
  auto word = [&](size_t n) { return n <= words.size() ? words[n - 1] : std::string(); };
  const TSetupSettings& s = SetupSettings;
  if (!RealCommandLine) {
    eng::LogLine("parameter line:  " + ParameterLine);
    eng::LogLine(IntToStr(static_cast<std::int64_t>(words.size())) + " CmdParms");
    eng::LogLine(word(1));
    eng::LogLine(word(2));
  }
  eng::LogLine("Screen");
  eng::LogLine(IntText(s.ScreenL, 5) + " o " + IntToStr(s.ScreenT));
  eng::LogLine(IntText(s.ScreenW, 5) + " x " + IntToStr(s.ScreenH));
  if (s.SplashF != 0) {
    eng::LogLine("");
  } else {
    eng::LogLine("Background");
    eng::LogLine(IntText(s.SplashL, 5) + " o " + IntToStr(s.SplashT));
    eng::LogLine(IntText(s.SplashW, 5) + " x " + IntToStr(s.SplashH));
  }

  // ArchiveMode, ModelOutputMode and ModelFileName must go in as well, because the parser doesn't
  // set them on every path and all fields are copied back below.
  TCommandLineState st;
  st.ProgramDirectory = eng::ProgramDirectory;
  st.CurrentDirectory = eng::CurrentDirectory;
  st.BaseDirectory = eng::BaseDirectory;
  st.ArchiveMode = ArchiveMode;
  st.ModelOutputMode = ModelOutputMode;
  st.ModelFileName = eng::ModelFileName;
  TCommandLineLog log;
  log.Line = [](const std::string& line) { eng::LogLine(line); };
  log.SendInteger = [](const std::string& name, std::int32_t value) { GlobalTracer->SendInteger(name, value); };
  ParseCommandWords(words, st, log);

  StartMode = st.StartMode;
  eng::BookDirectory = st.BookDirectory;
  eng::ModelDirectory = st.ModelDirectory;
  ArchiveMode = st.ArchiveMode;
  eng::ArcFileName = st.ArcFileName;
  ProjectNumber = st.ProjectNumber;
  StartProjectName = st.StartProjectName;
  PrefacePage = st.PrefacePage;
  StartPageName = st.StartPageName;
  ModelOutputMode = st.ModelOutputMode;
  eng::FileList = st.FileList;
  eng::ModelFileName = st.ModelFileName;
}

bool RecallLastCommand() {
  auto line = ReadLastCommand(qx::engine::WriteDirectory + "lastup.ini");
  if (!line) return false;
  ParameterLine = *line;
  // The source stays switched after the return, so a following RecordLastCommand writes the
  // recalled words again.
  RealCommandLine = false;
  ParseCommandLine();
  return true;
}

void RecordLastCommand() {
  if (FileExists(qx::engine::ProgramDirectory + "cd")) return;
  // The words of the command being loaded: after the Start menu or the
  // start page has set a parameter line, those are the words to repeat.
  std::string error;
  if (!WriteLastCommand(qx::engine::WriteDirectory + "lastup.ini", ParamWords(), &error)) ReportSettingsNotSaved(error);
}

// The leading blank does no harm on reading back, since SplitParameterLine skips it. The words
// "+A" and "My Dir/x" become the line: blank, +A, blank, "My Dir/x" in quotes.
std::string LastCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& w : words) {
    line += ' ';
    if (w.find(' ') != std::string::npos)
      line += '"' + w + '"';
    else
      line += w;
  }
  return line;
}

bool WriteLastCommand(const std::string& path, const std::vector<std::string>& words, std::string* error) {
  // A full disk or a failed write leaves the previous record in place.
  try {
    WriteFileBytes(path, LastCommandLine(words) + "\r\n");
    return true;
  } catch (const EStreamError& e) {
    if (error != nullptr) *error = e.what();
    return false;
  }
}

std::optional<std::string> ReadLastCommand(const std::string& path) {
  std::ifstream in(SystemName(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  // Only a read error counts as unreadable. An empty file yields an empty line, which
  // RecallLastCommand then parses as a command without words.
  if (in.bad()) return std::nullopt;
  // The record ends in CR LF and is read in binary mode, where getline removes only the LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace qx::shell
