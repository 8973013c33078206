#include "engine/model_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

bool IsBuiltInDocument(const std::string& name) {
  return name == "DezoruReveza" || name == "VerazUroru" || name == "Web Browser";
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
  return out;
}

void WriteObject(BasicObject& obj) {
  obj.TextOut();
  obj.Marked = 0;
}

void WriteBody(ModelTextOut& out) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) o->Marked = 1;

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
        if (o->TypeCode != type) continue;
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

void DefaultWriter(const std::string& path, const std::string& bytes) {
  TFileStream file(path, FileMode::Create);
  file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  file.Flush();
}

SaveFileWriter& Writer() {
  static SaveFileWriter writer = DefaultWriter;
  return writer;
}

// The existing file that matches Dir/Base+Ext ignoring case, else that name.
std::string FileNameFor(const std::string& dir, const std::string& base, const std::string& ext) {
  const std::string wanted = JoinPath(dir, base + ext);
  if (auto found = FindPathAnyCase(wanted); found && FileExists(*found)) return *found;
  return wanted;
}

// Keeps Path in place and gives Backup the same contents: a second link
// where the file system allows it, else a copy.
bool KeepAsBackup(const std::string& path, const std::string& backup) {
  if (::link(path.c_str(), backup.c_str()) == 0) return true;
  return CopyFile(path, backup);
}

}  // namespace

void SetSaveFileWriter(SaveFileWriter writer) { Writer() = writer ? std::move(writer) : DefaultWriter; }

std::string ModelBodyText() {
  MemoryTextOut out;
  ScopedModelOutput bind(out);
  WriteBody(out);
  return out.Text();
}

std::string ModelFileBytes() {
  std::string bytes = HeaderBytes();
  std::string body = ModelBodyText();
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

void SaveModel() {
  const std::string bytes = ModelFileBytes();
  const std::string dir = ModelDirectory.empty() ? std::string(".") : ExcludeTrailingPathDelimiter(ToSlashes(ModelDirectory));
  const std::string target = FileNameFor(dir, ModelFileName, ".QX1");
  const std::string shown = JoinPath(dir, ModelFileName + ".QX1");

  // 1. The whole new text goes into a temporary file beside the model file.
  std::string temp = JoinPath(ExtractFileDir(target), "." + ExtractFileName(target) + ".XXXXXX");
  {
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
      throw EModelSaveError("Cannot save " + shown + ": " + std::strerror(errno) + ". The model file is unchanged.");
    // The new file gets the permissions of the one it replaces.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
      ::fchmod(fd, st.st_mode & 07777);
    else
      ::fchmod(fd, 0644);
    ::close(fd);
    temp.assign(name.data());
  }
  try {
    Writer()(temp, bytes);
  } catch (const std::exception& e) {
    DeleteFile(temp);
    throw EModelSaveError("Cannot save " + shown + ": " + e.what() + ". The model file is unchanged.");
  }

  // 2. Rotate the backups; the model file itself stays in place.
  const std::string qx2 = FileNameFor(dir, ModelFileName, ".QX2");
  const std::string qx3 = FileNameFor(dir, ModelFileName, ".QX3");
  const std::string qx4 = FileNameFor(dir, ModelFileName, ".QX4");
  const std::string base = JoinPath(dir, ModelFileName);
  DeleteFile(qx4);
  if (FileExists(qx3)) RenameFile(qx3, base + ".QX4");
  if (FileExists(qx2)) RenameFile(qx2, base + ".QX3");
  const bool hadFile = FileExists(target);
  if (hadFile) KeepAsBackup(target, base + ".QX2");

  // 3. The complete new file takes the model file's place in one step.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    DeleteFile(temp);
    throw EModelSaveError("Cannot save " + shown + ": " + reason + ". The previous version is kept.");
  }
}

}  // namespace qx::engine
