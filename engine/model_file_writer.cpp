#include "engine/model_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "platform/core/file_replacement.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/system_info.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

// The file being written when an application was loaded from several model
// files: 1 for the first of FileList; 0 writes every object.
int WrittenFile = 0;
int WrittenFileCount = 0;
// The number of the last file that the load read; objects of no file, or of
// a file it could not read, go there.
int LastReadFile = 0;
std::vector<bool> FileWasRead;

// Whether Obj goes into the file being written. Objects made after the load
// (or carrying the number of no file read) go into the last file read, which
// the loader reads last, so every name they refer to is known by then.
bool InWrittenFile(const BasicObject& obj) {
  if (WrittenFile == 0) return true;
  const bool known = obj.FileNumber >= 1 && obj.FileNumber <= WrittenFileCount &&
                     FileWasRead[static_cast<std::size_t>(obj.FileNumber - 1)];
  const int n = known ? obj.FileNumber : LastReadFile;
  return n == WrittenFile;
}

// The documents every project makes again when it starts: never written. The
// "PopUp Browser" is one of them as much as the other three, so it is left
// out too (written, it would come back as a second copy's record).
bool IsBuiltInDocument(const std::string& name) {
  return name == kReportDocumentName || name == kChalkboardDocumentName || name == kWebBrowserName ||
         name == kPopUpBrowserName;
}

// Models in the order their records go out: registry order, except that a
// sub-model goes before every model that lists it, so that the reader finds
// it by name when it meets the parent. Models that include themselves keep
// their place in the cycle.
std::vector<BasicObject*> ModelsInWriteOrder() {
  std::vector<BasicObject*> models = ObjectsOfType(ObjectType::Model);
  std::vector<BasicObject*> out;
  std::set<const BasicObject*> done;
  std::set<const BasicObject*> visiting;
  std::function<void(BasicObject*)> visit = [&](BasicObject* m) {
    if (done.count(m) != 0 || visiting.count(m) != 0) return;
    visiting.insert(m);
    auto* model = static_cast<ModelObjectX*>(m);
    for (int i = 0; i < model->MemberCount(); ++i) {
      BasicObject* member = model->Member(i);
      if (member != nullptr && member->TypeCode == ObjectType::Model) visit(member);
    }
    visiting.erase(m);
    done.insert(m);
    out.push_back(m);
  };
  for (BasicObject* m : models) visit(m);
  std::erase_if(out, [](const BasicObject* m) { return !InWrittenFile(*m); });
  return out;
}

void WriteObject(BasicObject& obj) {
  obj.TextOut();
  obj.Marked = 0;
}

void WriteBody(ModelTextOut& out) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) o->Marked = InWrittenFile(*o) ? 1 : 0;

  out.WriteLine("SET");
  out.WriteLine("GROUP");
  out.WriteLine(ModelGroup);
  out.WriteLine("");
  out.WriteLine("VERSION");
  out.WriteLine(RequiredVersion);
  out.WriteLine("");
  out.WriteLine("WEBSITE");
  out.WriteLine(ModelWebSite);
  out.WriteLine("");
  out.WriteLine("NOBS");
  out.WriteLine(IntText(Nobs, 6) + " maximum observations");
  out.WriteLine("");
  out.WriteLine("MODELDATE");
  out.WriteLine(IntText(ModelDate, 6) + " model date");
  for (int i = 0; i < 5; ++i) out.WriteLine("");

  for (std::int32_t type : kSavePassOrder) {
    if (type == ObjectType::Model) {
      for (BasicObject* m : ModelsInWriteOrder()) WriteObject(*m);
    } else {
      for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
        if (o->TypeCode != type || !InWrittenFile(*o)) continue;
        const bool skip = (type == ObjectType::Spreadsheet && o->ShortName == "Spreadsheet") ||
                          (type == ObjectType::Document && IsBuiltInDocument(o->ShortName));
        if (skip)
          o->Marked = 0;
        else
          WriteObject(*o);
      }
    }
    out.WriteLine("");
  }

  // Objects of any other type still marked.
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->Marked == 0) continue;
    const std::string& n = o->ShortName;
    const bool skip = o->TypeCode == 1222 || o->TypeCode == ObjectType::Experiment || IsBuiltInDocument(n) ||
                      n == "WebBrowser" || StartsStr("blank", n) || StartsStr("coef", n);
    if (!skip && o->TypeCode != ObjectType::Plain) o->TextOut();
    if (!skip) o->Marked = 0;
  }
}

std::string HeaderBytes() {
  std::string bytes;
  for (const std::string& line : FileHeader) {
    bytes += line.substr(0, 80);
    bytes += "\r\n";
  }
  bytes += '\x1a';
  return bytes;
}

// The tests' replacements of the write and of the final rename (empty: the
// one file writer's own).
SaveFileWriter& Writer() {
  static SaveFileWriter writer;
  return writer;
}

SaveFileRenamer& Renamer() {
  static SaveFileRenamer renamer;
  return renamer;
}

// The existing file that matches Dir/Base+Ext ignoring case, else that name.
std::string FileNameFor(const std::string& dir, const std::string& base, const std::string& ext) {
  const std::string wanted = JoinPath(dir, base + ext);
  if (auto found = FindPathAnyCase(wanted); found && FileExists(*found)) return *found;
  return wanted;
}

// Gives Backup the contents of Path and leaves Path in place: a second link
// where the file system allows it, else a copy.
bool KeepAsBackup(const std::string& path, const std::string& backup) {
  if (::link(SystemName(path).c_str(), SystemName(backup).c_str()) == 0) return true;
  return CopyFile(path, backup);
}

// Saves Bytes as the model file Name (without extension) in ModelDirectory,
// keeping the three versions before it as .QX2 to .QX4.
//
// The new text goes in full into a temporary file beside the model file, and
// the current model file is kept under a second temporary name; only when
// the new file has taken the model file's place are the backups rotated. A
// failure on the way removes the temporary files and leaves the model file
// and every backup as they were.
void SaveOneFile(const std::string& name, const std::string& bytes) {
  const std::string dir =
      ModelDirectory.empty() ? std::string(".") : ExcludeTrailingPathDelimiter(ToSlashes(ModelDirectory));
  const std::string target = FileNameFor(dir, name, ".QX1");
  const std::string shown = JoinPath(dir, name + ".QX1");
  auto fail = [&shown](const std::string& reason) -> EModelSaveError {
    return EModelSaveError("Cannot save " + shown + ": " + reason + ". The model file and its backups are unchanged.");
  };

  struct stat st {};
  const bool hadFile = ::stat(SystemName(target).c_str(), &st) == 0;
  if (hadFile && !S_ISREG(st.st_mode)) throw fail(std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));

  // 1. The whole new text goes into a temporary file, through the one
  // file writer (which also removes what a killed earlier save left).
  std::unique_ptr<TFileReplacement> file;
  try {
    file = std::make_unique<TFileReplacement>(target);
    if (Writer()) {
      file->Finish();
      Writer()(file->TempName(), bytes);
    } else {
      file->Write(bytes);
      file->Finish();
    }
  } catch (const std::exception& e) {
    file.reset();
    throw fail(FileErrorReason(e.what()));
  }

  // 2. The current version is kept under a temporary name.
  std::string kept;
  if (hadFile) {
    errno = 0;
    kept = TemporaryNameBeside(target, "qxold");
    if (!KeepAsBackup(target, kept)) {
      const std::string reason = errno != 0 ? std::strerror(errno) : "The previous version cannot be kept";
      DeleteFile(kept);
      file.reset();
      throw fail(reason);
    }
  }

  // 3. The complete new file takes the model file's place in one step.
  try {
    if (Renamer())
      if (const int err = Renamer()(file->TempName(), target); err != 0) file->Fail(err);
    file->Commit();
  } catch (const std::exception& e) {
    file.reset();
    if (!kept.empty()) DeleteFile(kept);
    throw fail(FileErrorReason(e.what()));
  }

  // 4. Only now are the backups rotated; their errors cost no version of the
  // model file.
  const std::string qx2 = FileNameFor(dir, name, ".QX2");
  const std::string qx3 = FileNameFor(dir, name, ".QX3");
  const std::string qx4 = FileNameFor(dir, name, ".QX4");
  const std::string base = JoinPath(dir, name);
  if (kept.empty()) return;
  DeleteFile(qx4);
  if (FileExists(qx3)) RenameFile(qx3, base + ".QX4");
  if (FileExists(qx2)) RenameFile(qx2, base + ".QX3");
  if (!RenameFile(kept, base + ".QX2")) DeleteFile(kept);
}

}  // namespace

void SetSaveFileWriter(SaveFileWriter writer) { Writer() = std::move(writer); }

std::string ModelBodyText() {
  MemoryTextOut out;
  ScopedModelOutput bind(out);
  WriteBody(out);
  return out.Text();
}

std::string ModelFileBytes() {
  std::string bytes = HeaderBytes();
  std::string body = ModelBodyText();
  LastModelFileScrambled = ModelOutputMode == 1;
  if (ModelOutputMode == 1) {
    ScrambleState st;
    st.State = {kScrambleSignature[0], kScrambleSignature[1], kScrambleSignature[2], kScrambleSignature[3]};
    std::random_device rd;
    for (auto& b : st.Table) b = static_cast<std::uint8_t>(rd() & 0xFF);
    bytes.append(reinterpret_cast<const char*>(kScrambleSignature.data()), kScrambleSignature.size());
    bytes.append(reinterpret_cast<const char*>(st.Table.data()), st.Table.size());
    st.Scramble(body.data(), body.size());
  }
  bytes += body;
  return bytes;
}

void SetSaveFileRenamer(SaveFileRenamer renamer) { Renamer() = std::move(renamer); }

void SaveModel() {
  // Nothing was loaded (or the load was refused): an empty model must not
  // take the place of the file on disk.
  auto unread = [](const std::string& name) {
    return std::any_of(UnreadFiles.begin(), UnreadFiles.end(),
                       [&name](const std::string& u) { return CompareText(u, name) == 0; });
  };
  if (Nobs < 1 || (FileList.size() <= 1 && unread(ModelFileName)))
    throw EModelSaveError(
        "There is no model to save: nothing was loaded. The model file " +
        JoinPath(ModelDirectory.empty() ? std::string(".") : ExcludeTrailingPathDelimiter(ToSlashes(ModelDirectory)),
                 ModelFileName + ".QX1") +
        " is unchanged.");
  // A write past the file-size limit must fail, not end the program.
  IgnoreFileSizeSignal();

  // An application loaded from several files: each file gets back its own
  // objects, so that the next load finds each object once.
  const bool several = FileList.size() > 1 && std::any_of(FileList.begin(), FileList.end(), [](const std::string& f) {
                         return CompareText(f, ModelFileName) == 0;
                       });
  if (!several) {
    SaveOneFile(ModelFileName, ModelFileBytes());
    return;
  }
  // A file the load could not read holds nothing of the registry: it is
  // left as it is.
  WrittenFileCount = static_cast<int>(FileList.size());
  FileWasRead.assign(FileList.size(), true);
  LastReadFile = 0;
  for (std::size_t i = 0; i < FileList.size(); ++i) {
    FileWasRead[i] = !unread(FileList[i]);
    if (FileWasRead[i]) LastReadFile = static_cast<int>(i + 1);
  }
  if (LastReadFile == 0)
    throw EModelSaveError("There is no model to save: nothing was loaded. The model files are unchanged.");
  std::vector<std::string> bytes(FileList.size());
  try {
    for (int i = 1; i <= WrittenFileCount; ++i) {
      if (!FileWasRead[static_cast<std::size_t>(i - 1)]) continue;
      WrittenFile = i;
      bytes[static_cast<std::size_t>(i - 1)] = ModelFileBytes();
    }
  } catch (...) {
    WrittenFile = 0;
    throw;
  }
  WrittenFile = 0;
  for (std::size_t i = 0; i < FileList.size(); ++i)
    if (FileWasRead[i]) SaveOneFile(FileList[i], bytes[i]);
}

}  // namespace qx::engine
