/*
 * Reads file types, extensions and shell commands from a tree of keys and values like the Windows
 * registry's. TFakeClassesRegistry holds such a tree in memory; TMimeClassesRegistry answers from
 * the desktop's MIME files, loading its tables when constructed and looking up programs when
 * asked. TRegExt and TRegFileType use the registry they were given, else the one from
 * CurrentClassesRegistry. TRegExt reads an extension's type id and hands it to its linked
 * TRegFileType, which then reads the description, icon, flags and commands. The two point at each
 * other, and SetRegFileType and the destructors keep both ends in step.
 */
#include "platform/core/file_types.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx {

namespace fs = std::filesystem;

std::size_t TRegValue::Size() const {
  switch (Kind) {
    // The terminating zero counts, so a string value that exists has at least size 1 even when its
    // text is empty; the QuickView test in TRegFileType relies on a size above 0.
    case TRegValueKind::String: return Text.size() + 1;
    case TRegValueKind::Binary: return Bytes.size();
    case TRegValueKind::Integer: return 4;
    case TRegValueKind::None: break;
  }
  return 0;
}

namespace {

// A key path in one form: upper case, "\" between parts, none at the ends.
std::string NormalKey(std::string_view key) {
  std::string out;
  // "/Foo//bar\" becomes "FOO\BAR". A "/" separates parts here, so a MIME type such as
  // "text/plain" is held as two levels, TEXT and PLAIN.
  for (char c : key) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += UpCase(c);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string Parent(const std::string& normal) {
  const std::size_t cut = normal.rfind('\\');
  return cut == std::string::npos ? std::string() : normal.substr(0, cut);
}

}  // namespace

// ---- TFakeClassesRegistry ----

void TFakeClassesRegistry::AddKey(std::string_view key) {
  std::string path = NormalKey(key);
  std::string given(key);
  // Walks from the key up to its root so that each parent exists too, cutting the normal path and
  // the given spelling in parallel. "Foo\shell" creates FOO\SHELL with the name "shell", then FOO
  // with the name "Foo"; a name once stored keeps its first spelling.
  while (!path.empty()) {
    Key& k = keys_[path];
    if (k.Name.empty()) {
      const std::size_t cut = given.find_last_of("\\/");
      k.Name = cut == std::string::npos ? given : given.substr(cut + 1);
    }
    path = Parent(path);
    const std::size_t cut = given.find_last_of("\\/");
    given = cut == std::string::npos ? std::string() : given.substr(0, cut);
  }
}

void TFakeClassesRegistry::Set(std::string_view key, std::string_view name, TRegValue value) {
  AddKey(key);
  keys_[NormalKey(key)].Values[UpperCase(name)] = std::move(value);
}

void TFakeClassesRegistry::SetString(std::string_view key, std::string_view name, std::string_view text) {
  TRegValue v;
  v.Kind = TRegValueKind::String;
  v.Text = std::string(text);
  Set(key, name, std::move(v));
}

void TFakeClassesRegistry::SetBinary(std::string_view key, std::string_view name, std::vector<std::uint8_t> bytes) {
  TRegValue v;
  v.Kind = TRegValueKind::Binary;
  v.Bytes = std::move(bytes);
  Set(key, name, std::move(v));
}

void TFakeClassesRegistry::SetInteger(std::string_view key, std::string_view name, std::uint32_t number) {
  TRegValue v;
  v.Kind = TRegValueKind::Integer;
  v.Number = number;
  Set(key, name, std::move(v));
}

bool TFakeClassesRegistry::KeyExists(std::string_view key) const {
  const std::string path = NormalKey(key);
  return !path.empty() && keys_.count(path) != 0;
}

// A missing key and a missing value both give a default TRegValue; the lookup uses find, so asking
// creates nothing.
TRegValue TFakeClassesRegistry::Value(std::string_view key, std::string_view name) const {
  auto k = keys_.find(NormalKey(key));
  if (k == keys_.end()) return {};
  auto v = k->second.Values.find(UpperCase(name));
  return v == k->second.Values.end() ? TRegValue{} : v->second;
}

std::vector<std::string> TFakeClassesRegistry::SubKeys(std::string_view key) const {
  const std::string path = NormalKey(key);
  std::vector<std::string> names;
  if (path.empty() || keys_.count(path) == 0) return names;
  // The added "\" keeps FOOBAR from passing as a child of FOO. Of the keys below FOO, FOO\SHELL is
  // listed and FOO\SHELL\OPEN is not, because another "\" follows the prefix.
  const std::string prefix = path + "\\";
  for (const auto& [p, k] : keys_)
    if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
        p.find('\\', prefix.size()) == std::string::npos)
      names.push_back(k.Name);
  return names;
}

// ---- the MIME back end ----

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and an empty one look the same to the callers, which then take their default
  // folders.
  return v != nullptr ? ProgramName(v) : std::string();
}

// Empty parts are dropped, so "a.desktop;b.desktop;" gives two ids, and the first part of a split
// key has at least one character.
std::vector<std::string> SplitList(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// A file that cannot be opened gives no lines, so callers can try each folder without checking
// that the file is there.
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  std::ifstream in(SystemName(fileName), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key=value lines of one [Section] of a desktop-entry style file; the
// first occurrence of a key wins.
std::map<std::string, std::string> ReadSection(const std::string& fileName, const std::string& section) {
  std::map<std::string, std::string> values;
  bool inside = false;
  for (const std::string& raw : ReadLines(fileName)) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // A header of another section switches reading off again, so keys of later sections do not
      // mix in.
      inside = line == "[" + section + "]";
      continue;
    }
    if (!inside) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    values.emplace(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return values;
}

// The text of the first <comment> element without a language.
std::string XmlComment(const std::string& fileName) {
  std::ifstream in(SystemName(fileName), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string xml = buffer.str();
  // The bare tag is searched for, so a translated element such as <comment xml:lang="de"> does not
  // match.
  const std::string open = "<comment>", close = "</comment>";
  const std::size_t a = xml.find(open);
  if (a == std::string::npos) return {};
  const std::size_t b = xml.find(close, a);
  if (b == std::string::npos) return {};
  std::string text = xml.substr(a + open.size(), b - a - open.size());
  // "&amp;" must come last: "&amp;lt;" then becomes the text "&lt;", whereas replacing it first
  // would turn it into "<".
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) text = ReplaceAll(text, from, to);
  return text;
}

// ".ext" for a simple glob "*.ext"; "" for any other pattern.
std::string SimpleGlobExtension(const std::string& glob) {
  // "*.tar.gz" gives ".tar.gz"; "*~", "*." and "*.[ch]" give nothing, because a lookup by
  // extension cannot stand for them.
  if (glob.size() < 3 || glob[0] != '*' || glob[1] != '.') return {};
  if (glob.find_first_of("*?[", 1) != std::string::npos) return {};
  return LowerCase(glob.substr(1));
}

bool IsTypeKey(const std::string& key) {
  return !key.empty() && key[0] != '.' && key.find('/') != std::string::npos;
}

}  // namespace

// The order of the folders is their rank: the user's own come first, then the system's in the
// order listed, and the lookups below prefer the earlier folder. Without HOME and the matching XDG
// variable the user's folder is left out.
TMimeRoots DefaultMimeRoots() {
  TMimeRoots roots;
  const std::string home = Env("HOME");
  std::string dataHome = Env("XDG_DATA_HOME");
  if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  if (!dataHome.empty()) roots.DataDirs.push_back(WithSlash(dataHome));
  std::string dataDirs = Env("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share/:/usr/share/";
  for (const std::string& d : SplitList(dataDirs, ':')) roots.DataDirs.push_back(WithSlash(d));
  std::string configHome = Env("XDG_CONFIG_HOME");
  if (configHome.empty() && !home.empty()) configHome = home + "/.config";
  if (!configHome.empty()) roots.ConfigDirs.push_back(WithSlash(configHome));
  std::string configDirs = Env("XDG_CONFIG_DIRS");
  if (configDirs.empty()) configDirs = "/etc/xdg";
  for (const std::string& d : SplitList(configDirs, ':')) roots.ConfigDirs.push_back(WithSlash(d));
  return roots;
}

TMimeClassesRegistry::TMimeClassesRegistry(TMimeRoots roots) : roots_(std::move(roots)) {
  // Later paths are made by plain joining, so each folder must end with "/", also when the caller
  // passed its own roots.
  for (std::string& d : roots_.DataDirs) d = WithSlash(d);
  for (std::string& d : roots_.ConfigDirs) d = WithSlash(d);
  // Globs: the heaviest weight wins; on equal weights the more important folder.
  for (const std::string& dir : roots_.DataDirs) {
    const std::string mime = dir + "mime/";
    std::error_code ec;
    // A folder's older "globs" file is read only when it has no "globs2", which carries the
    // weights.
    if (fs::exists(SystemName(mime + "globs2"), ec)) {
      for (const std::string& line : ReadLines(mime + "globs2")) {
        if (line.empty() || line[0] == '#') continue;
        // A line such as "50:text/plain:*.txt" splits into weight, type and pattern.
        const std::vector<std::string> f = SplitList(line, ':');
        if (f.size() < 3) continue;
        const std::string ext = SimpleGlobExtension(f[2]);
        const std::string type = LowerCase(f[1]);
        // Noted before the pattern is judged, so a type whose only patterns are complex ones is
        // still known.
        types_.insert(type);
        if (ext.empty()) continue;
        const int weight = std::atoi(f[0].c_str());
        auto it = globs_.find(ext);
        // Strictly heavier is needed to replace: a second 50 from a later folder leaves the first
        // in place, a 60 takes over.
        if (it == globs_.end() || weight > it->second.first) globs_[ext] = {weight, type};
      }
    } else {
      for (const std::string& line : ReadLines(mime + "globs")) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string type = LowerCase(line.substr(0, colon));
        types_.insert(type);
        const std::string ext = SimpleGlobExtension(line.substr(colon + 1));
        // This format has no weights, so an entry counts as 50. It does not displace one already
        // found, but a heavier one from a later folder's globs2 can still replace it.
        if (!ext.empty() && globs_.count(ext) == 0) globs_[ext] = {50, type};
      }
    }
    for (const char* list : {"generic-icons", "icons"})
      for (const std::string& line : ReadLines(mime + list)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        icons_.emplace(LowerCase(line.substr(0, colon)), line.substr(colon + 1));
      }
  }
  // Default applications: mimeapps.list in the configuration folders, then
  // in the data folders' applications/, then the desktop database's cache.
  std::vector<std::string> lists;
  for (const std::string& d : roots_.ConfigDirs) lists.push_back(d + "mimeapps.list");
  for (const std::string& d : roots_.DataDirs) lists.push_back(d + "applications/mimeapps.list");
  // Since emplace keeps what is there, the first list that names a type decides its defaults.
  for (const std::string& file : lists)
    for (const auto& [type, ids] : ReadSection(file, "Default Applications"))
      defaults_.emplace(LowerCase(type), SplitList(ids, ';'));
  for (const std::string& d : roots_.DataDirs)
    for (const auto& [type, ids] : ReadSection(d + "applications/mimeinfo.cache", "MIME Cache")) {
      // The cache's programs are appended behind the chosen defaults, so HandlerOf reaches them
      // only when those before them have no usable entry.
      auto& list = defaults_[LowerCase(type)];
      for (const std::string& id : SplitList(ids, ';')) list.push_back(id);
    }
}

// The extension is given with its dot, as the table's keys have it; case does not matter. An
// unknown one gives an empty string.
std::string TMimeClassesRegistry::TypeOfExtension(std::string_view ext) const {
  auto it = globs_.find(LowerCase(ext));
  return it == globs_.end() ? std::string() : it->second.second;
}

// The type must already be in lower case. The XML file is the second chance for types that no glob
// list names.
bool TMimeClassesRegistry::KnownType(const std::string& type) const {
  if (types_.count(type) != 0) return true;
  std::error_code ec;
  for (const std::string& dir : roots_.DataDirs)
    if (fs::exists(SystemName(dir + "mime/" + type + ".xml"), ec)) return true;
  return false;
}

std::string TMimeClassesRegistry::Comment(const std::string& type) const {
  std::error_code ec;
  for (const std::string& dir : roots_.DataDirs) {
    const std::string file = dir + "mime/" + type + ".xml";
    // The first folder that has the type's file decides, even when that file yields no comment.
    if (fs::exists(SystemName(file), ec)) return XmlComment(file);
  }
  return {};
}

std::string TMimeClassesRegistry::Icon(const std::string& type) const {
  auto it = icons_.find(type);
  if (it != icons_.end()) return it->second;
  // Without a listed icon the name is formed from the type: "text/plain" gives "text-plain".
  return ReplaceAll(type, "/", "-");
}

const TMimeClassesRegistry::Handler* TMimeClassesRegistry::HandlerOf(const std::string& type) const {
  auto cached = handlers_.find(type);
  // An entry with an empty Exec records that an earlier search found nothing, so the folders are
  // not searched again.
  if (cached != handlers_.end()) return cached->second.Exec.empty() ? nullptr : &cached->second;
  Handler found;
  std::vector<std::string> ids;
  auto d = defaults_.find(type);
  if (d != defaults_.end()) ids = d->second;
  // Without a listed default, any desktop entry that names the type.
  if (ids.empty()) {
    for (const std::string& dir : roots_.DataDirs) {
      std::error_code ec;
      // The error code versions are used so that a missing or unreadable folder ends the loop
      // instead of throwing.
      for (fs::directory_iterator it(SystemName(dir + "applications"), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".desktop") continue;
        const auto entry = ReadSection(ProgramName(it->path().string()), "Desktop Entry");
        auto mt = entry.find("MimeType");
        if (mt == entry.end()) continue;
        for (const std::string& t : SplitList(mt->second, ';'))
          if (SameText(t, type)) ids.push_back(ProgramName(it->path().filename().string()));
      }
    }
    // Folders are read in no fixed order; sorting makes the choice the same from run to run.
    std::sort(ids.begin(), ids.end());
  }
  for (const std::string& id : ids) {
    // The earliest folder whose entry has an Exec line wins; an entry without one is passed over
    // for the same id in the next folder, then for the next id.
    for (const std::string& dir : roots_.DataDirs) {
      const auto entry = ReadSection(dir + "applications/" + id, "Desktop Entry");
      auto exec = entry.find("Exec");
      if (exec == entry.end() || exec->second.empty()) continue;
      auto name = entry.find("Name");
      found.Name = name == entry.end() ? id : name->second;
      found.Exec = exec->second;
      break;
    }
    if (!found.Exec.empty()) break;
  }
  Handler& slot = handlers_[type];
  // Stored even when nothing was found, which is the negative answer tested at the top. The
  // pointer returned is to this stored copy, not to the local one.
  slot = found;
  return slot.Exec.empty() ? nullptr : &slot;
}

bool TMimeClassesRegistry::KeyExists(std::string_view key) const {
  // Only "\" separates parts here, so "text/plain\shell\open" has three parts and the type stays
  // whole in the first.
  const std::vector<std::string> parts = SplitList(std::string(key), '\\');
  if (parts.empty()) return false;
  const std::string first = LowerCase(parts[0]);
  // An extension is a key only when a glob gives it a type, and it has no keys below it.
  if (first[0] == '.') return parts.size() == 1 && !TypeOfExtension(first).empty();
  if (!IsTypeKey(first) || !KnownType(first)) return false;
  if (parts.size() == 1) return true;
  const std::string second = LowerCase(parts[1]);
  if (parts.size() == 2 && second == "defaulticon") return true;
  // The shell branch exists only for a type with a handler. Value relies on this when it uses the
  // handler's pointer without a test of its own.
  if (second != "shell" || HandlerOf(first) == nullptr) return false;
  if (parts.size() == 2) return true;
  if (LowerCase(parts[2]) != "open") return false;
  return parts.size() == 3 || (parts.size() == 4 && LowerCase(parts[3]) == "command");
}

TRegValue TMimeClassesRegistry::Value(std::string_view key, std::string_view name) const {
  TRegValue v;
  // Past this check the parts are not empty and their names are known to fit the tree, so the
  // number of parts alone tells the levels below shell apart.
  if (!KeyExists(key)) return v;
  const std::vector<std::string> parts = SplitList(std::string(key), '\\');
  const std::string first = LowerCase(parts[0]);
  const std::string value = UpperCase(name);
  auto text = [&v](std::string s) {
    v.Kind = TRegValueKind::String;
    v.Text = std::move(s);
    return v;
  };
  if (first[0] == '.') {
    if (value.empty() || value == "CONTENT TYPE") return text(TypeOfExtension(first));
    return v;
  }
  if (!value.empty()) return v;  // types carry only default values here
  if (parts.size() == 1) return text(Comment(first));
  const std::string second = LowerCase(parts[1]);
  if (second == "defaulticon") return text(Icon(first));
  const Handler* handler = HandlerOf(first);
  // The default value of shell names the default verb; the level below gives the program's name as
  // caption, and the last its Exec line, with any field codes left as they are.
  if (parts.size() == 2) return text("open");
  if (parts.size() == 3) return text(handler->Name);
  return text(handler->Exec);
}

std::vector<std::string> TMimeClassesRegistry::SubKeys(std::string_view key) const {
  if (!KeyExists(key)) return {};
  const std::vector<std::string> parts = SplitList(std::string(key), '\\');
  const std::string first = LowerCase(parts[0]);
  if (first[0] == '.') return {};
  const bool handled = HandlerOf(first) != nullptr;
  if (parts.size() == 1) {
    std::vector<std::string> names{"DefaultIcon"};
    if (handled) names.push_back("shell");
    return names;
  }
  // KeyExists has already refused unknown names, so what is left besides shell is DefaultIcon,
  // which has no keys below it.
  const std::string second = LowerCase(parts[1]);
  if (second != "shell") return {};
  if (parts.size() == 2) return {"open"};
  if (parts.size() == 3) return {"command"};
  return {};
}

namespace {
// Only the pointer is kept: the installed registry must outlive its use, and nullptr brings back
// the live one.
const TClassesRegistry* installedRegistry = nullptr;
}

void SetClassesRegistry(const TClassesRegistry* registry) { installedRegistry = registry; }

const TClassesRegistry& CurrentClassesRegistry() {
  if (installedRegistry != nullptr) return *installedRegistry;
  // Built at the first call that finds none installed, so a program that installs its own registry
  // beforehand does not read the MIME files here.
  static const TMimeClassesRegistry live;
  return live;
}

// ---- edit flags ----

std::uint32_t EditFlagBit(TRegEditFlags flag) {
  // Indexed by the flag's position in the enumeration, so the two orders must agree. A shift would
  // not do: position 10 is 0x400, but position 11 is 0x10000, not 0x800.
  static constexpr std::uint32_t bits[] = {0x1,  0x2,  0x4,   0x8,   0x10,  0x20,
                                           0x40, 0x80, 0x100, 0x200, 0x400, 0x10000};
  return bits[static_cast<int>(flag)];
}

std::string EditFlagsToHex(const TRegEditFlagsSet& flags) {
  std::uint32_t value = 0;
  for (TRegEditFlags f : flags) value |= EditFlagBit(f);
  return UIntToHex(value, 8);
}

// Bits without a flag are dropped: 0x809 yields the flags for 0x1 and 0x8, and turning the set
// back gives 0x9.
TRegEditFlagsSet HexToEditFlags(std::uint32_t value) {
  TRegEditFlagsSet flags;
  for (int i = 0; i <= static_cast<int>(TRegEditFlags::efNoOpenSave); ++i) {
    const auto f = static_cast<TRegEditFlags>(i);
    if ((value & EditFlagBit(f)) == EditFlagBit(f)) flags.insert(f);
  }
  return flags;
}

// ---- TRegShellCommands ----

TRegShellCommand& TRegShellCommands::Items(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds (" + IntToStr(index) + ")");
  return items_[index];
}

const TRegShellCommand& TRegShellCommands::Items(int index) const {
  // The cast is only for sharing the range check; the other overload changes nothing itself.
  return const_cast<TRegShellCommands*>(this)->Items(index);
}

// Names are compared exactly, and a name already present gives its old index instead of a second
// entry. The default is not updated here, so ChooseDefault has to follow.
int TRegShellCommands::Add(const std::string& name) {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].Name == name) return i;
  TRegShellCommand c;
  c.Name = name;
  items_.push_back(std::move(c));
  return Count() - 1;
}

void TRegShellCommands::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // The default is kept as an index and must follow the shift: with default 2, deleting 0 makes it
  // 1, deleting 3 leaves it, and deleting 2 itself calls for a new choice.
  if (index == default_) {
    ChooseDefault();
  } else if (index < default_) {
    --default_;
  }
}

void TRegShellCommands::Clear() {
  items_.clear();
  DefaultName.clear();
  default_ = -1;
}

// Tries the exact DefaultName, then "open" in any case, then the first command; -1 remains only
// when the list is empty.
void TRegShellCommands::ChooseDefault() {
  default_ = -1;
  for (int i = 0; i < Count() && default_ < 0; ++i)
    if (items_[i].Name == DefaultName) default_ = i;
  for (int i = 0; i < Count() && default_ < 0; ++i)
    if (SameText(items_[i].Name, "open")) default_ = i;
  if (default_ < 0 && Count() > 0) default_ = 0;
}

// ---- TRegFileType ----

TRegFileType::TRegFileType(const TClassesRegistry* registry) : registry_(registry) {}

TRegFileType::~TRegFileType() {
  // Clears the back pointers, since an extension that outlives this object would otherwise reach
  // into it from its own destructor. SetRegFileType is not used, as it would change the list
  // during the loop.
  for (TRegExt* e : exts_) e->fileType_ = nullptr;
}

const TClassesRegistry& TRegFileType::Registry() const {
  // Asked anew at each call when none was given, so a registry installed later is used from then
  // on.
  return registry_ != nullptr ? *registry_ : CurrentClassesRegistry();
}

void TRegFileType::SetId(const std::string& id) {
  if (id == id_) return;
  id_ = id;
  // Linked extensions take over the new id at once, but nothing is read until ReadFromRegistry is
  // called.
  for (TRegExt* e : exts_) e->FileTypeId = id;
}

// The id and the linked extensions stay, so ReadFromRegistry can start from here without losing
// what it has to read.
void TRegFileType::Clear() {
  Desc.clear();
  DefaultIcon.clear();
  EditFlags.clear();
  ShowExt = TRegShowExt::seNormal;
  IsShortcut = false;
  QuickView = false;
  Commands.Clear();
}

void TRegFileType::ReadFromRegistry() {
  Clear();
  const TClassesRegistry& reg = Registry();
  if (id_.empty() || !reg.KeyExists(id_)) return;
  Desc = reg.Value(id_, "").Text;
  const TRegValue flags = reg.Value(id_, "EditFlags");
  if (flags.Kind == TRegValueKind::Binary) {
    std::uint32_t value = 0;
    // The lowest byte comes first and bytes past the fourth are ignored: 01 00 01 00 gives 0x1 |
    // 0x10000 = 0x10001. A shorter value leaves the high bits 0.
    for (std::size_t i = 0; i < flags.Bytes.size() && i < 4; ++i) value |= std::uint32_t(flags.Bytes[i]) << (8 * i);
    EditFlags = HexToEditFlags(value);
  }
  if (reg.Value(id_, "AlwaysShowExt").Exists()) ShowExt = TRegShowExt::seAlwaysShow;
  // Tested second, so it wins when both values are present. Only their presence counts, not their
  // contents.
  if (reg.Value(id_, "NeverShowExt").Exists()) ShowExt = TRegShowExt::seNeverShow;
  IsShortcut = reg.Value(id_, "IsShortcut").Exists();
  DefaultIcon = reg.Value(id_ + "\\DefaultIcon", "").Text;
  const std::string quick = id_ + "\\QuickView";
  QuickView = reg.KeyExists(quick) && reg.Value(quick, "").Size() > 0;
  ReadShellCommands(id_);
}

void TRegFileType::ReadShellCommands(const std::string& typeKey) {
  const TClassesRegistry& reg = Registry();
  const std::string shell = typeKey + "\\shell";
  if (!reg.KeyExists(shell)) return;
  std::string verb = reg.Value(shell, "").Text;
  const std::size_t comma = verb.find(',');
  // The value may list several verbs; from "print,open" only "print" is kept as the default name.
  if (comma != std::string::npos) verb.resize(comma);
  Commands.DefaultName = Trim(verb);
  for (const std::string& name : reg.SubKeys(shell)) {
    if (name.size() > 260) continue;
    // The reference is fetched afresh for each name, because adding a command may move the stored
    // ones.
    TRegShellCommand& c = Commands.Items(Commands.Add(name));
    const std::string key = shell + "\\" + name;
    c.Caption = reg.Value(key, "").Text;
    c.Command = reg.Value(key + "\\command", "").Text;
    const std::string dde = key + "\\ddeexec";
    if (reg.KeyExists(dde)) {
      c.UsesDDE = true;
      c.DDEMessage = reg.Value(dde, "").Text;
      c.DDEApplication = reg.Value(dde + "\\Application", "").Text;
      c.DDETopic = reg.Value(dde + "\\Topic", "").Text;
      c.DDEIfExec = reg.Value(dde + "\\IfExec", "").Text;
    }
  }
  // Has to wait until all commands are in, since it falls back to "open" or the first one when the
  // named verb is missing.
  Commands.ChooseDefault();
}

// ---- TRegExt ----

TRegExt::TRegExt(const TClassesRegistry* registry) : registry_(registry) {}

// Takes this extension off its file type's list, which would otherwise keep a dangling pointer.
TRegExt::~TRegExt() { SetRegFileType(nullptr); }

const TClassesRegistry& TRegExt::Registry() const {
  return registry_ != nullptr ? *registry_ : CurrentClassesRegistry();
}

void TRegExt::SetExt(const std::string& value) {
  std::string ext = Trim(value);
  // "txt" becomes ".txt", while an empty text and "." both end up as a single dot and are refused.
  // The member is set last, so after the exception the old extension remains.
  if (ext.empty() || ext[0] != '.') ext.insert(0, ".");
  if (ext.size() < 2) throw std::runtime_error(kInvalidExtensionMessage);
  ext_ = ext;
}

void TRegExt::SetRegFileType(TRegFileType* fileType) {
  // Without this test, linking the same file type again would do needless work on its list;
  // passing nullptr for a linked one goes on and unlinks it.
  if (fileType == fileType_) return;
  if (fileType_ != nullptr) {
    auto& list = fileType_->exts_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  fileType_ = fileType;
  if (fileType_ != nullptr) fileType_->exts_.push_back(this);
}

void TRegExt::ReadFromRegistry() {
  ContentType.clear();
  FileTypeId.clear();
  if (ext_.empty()) return;
  const TClassesRegistry& reg = Registry();
  if (reg.KeyExists(ext_)) {
    FileTypeId = reg.Value(ext_, "").Text;
    const TRegValue content = reg.Value(ext_, "Content Type");
    if (content.Kind == TRegValueKind::String) ContentType = content.Text;
  }
  // Runs even when the extension has no key: the file type then gets an empty id and is cleared,
  // so it does not keep the data of an earlier extension. SetId must come first, because the
  // reading goes by that id.
  if (fileType_ != nullptr) {
    fileType_->SetId(FileTypeId);
    fileType_->ReadFromRegistry();
  }
}

}  // namespace qx
