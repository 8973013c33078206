/*
 * Translates file names between the program's Windows-1252 text and the system's bytes, edits path
 * text, resolves paths against the disk and wraps the file and folder calls. Paths go through
 * SystemName just before a system call and names that come back go through ProgramName, so the
 * code in between can split and compare text byte by byte. StatPath and FolderNames carry that
 * step for most lookups; SystemPathOf builds on them to follow links and letter case, and
 * ResolveInside builds on SystemPathOf. Results about the disk aren't kept, so an answer describes
 * the moment of the call.
 */
#include "platform/core/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/core/code_pages.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// The Windows-1252 byte of a letter from U+0080 up, 0 where there is none
// (and for U+0081, whose byte marks a foreign name's bytes).
unsigned char Cp1252ByteOf(char32_t c) {
  // Built once, on the first call. Index i holds the letter of byte 0x80 + i, so the search below
  // turns a position back into a byte.
  static const std::array<char32_t, 128> letters = [] {
    std::array<char32_t, 128> t{};
    for (int b = 0x80; b <= 0xFF; ++b)
      t[static_cast<std::size_t>(b - 0x80)] = Cp1252ToUnicode(static_cast<unsigned char>(b));
    return t;
  }();
  if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);  // Latin-1's letters stand as they are
  // Reached by letters such as the euro sign U+20AC, found at index 0 and returned as 0x80. The
  // marker's own index is passed over, so a marker in program text can't stem from a real letter.
  for (std::size_t i = 0; i < letters.size(); ++i)
    if (letters[i] == c && i + 0x80 != static_cast<unsigned char>(kForeignNameByte))
      return static_cast<unsigned char>(i + 0x80);
  return 0;
}

// Letters of Windows-1252 all lie below U+10000, so three bytes are enough and there is no
// four-byte branch. U+20AC becomes E2 82 AC.
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsDelim(char c) { return c == '/' || c == '\\'; }

// Looks at i - 1 while counting down, so the unsigned index can't pass below zero and an empty
// path gives npos.
std::size_t LastDelim(std::string_view p) {
  for (std::size_t i = p.size(); i > 0; --i)
    if (IsDelim(p[i - 1])) return i - 1;
  return std::string_view::npos;
}

// Follows links: a link to a folder counts as a folder, and a link that leads nowhere counts as
// missing.
bool StatPath(std::string_view path, struct stat& st) {
  if (path.empty()) return false;
  return ::stat(SystemName(path).c_str(), &st) == 0;
}

// Splits at "/" only, so callers apply ToSlashes first. Empty parts are kept: "/a//b/" gives "",
// "a", "", "b", "". FindPathAnyCase recognises a trailing "/" by the empty last part.
std::vector<std::string> SplitComponents(const std::string& p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Sorted because the searches ignoring case take the first match, and readdir's order is up to the
// file system. A folder that can't be opened gives an empty list, just like one without entries.
std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : SystemName(dir).c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(ProgramName(n));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Byte E9 becomes C3 A9, while the marked pair 81 E9 becomes the single byte E9.
std::string SystemName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + name.size() / 4);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      out += name[i];
    } else if (name[i] == kForeignNameByte && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80) {
      out += name[++i];  // a byte of a foreign name, as the system has it
    } else {
      // A marker without a high byte after it also ends up here and is converted like other bytes.
      PutUtf8(out, Cp1252ToUnicode(b));
    }
  }
  return out;
}

std::string ProgramName(std::string_view systemName) {
  std::string out;
  out.reserve(systemName.size());
  for (std::size_t i = 0; i < systemName.size();) {
    const auto b = static_cast<unsigned char>(systemName[i]);
    if (b < 0x80) {
      out += systemName[i++];
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(systemName, i, c);
    if (length > 0) {
      // Zero can mean "no such letter" because ASCII was dealt with above.
      if (const unsigned char ansi = Cp1252ByteOf(c); ansi != 0) {
        out += static_cast<char>(ansi);
        i += length;
        continue;
      }
    }
    // A letter the program's text lacks, or a byte that is no UTF-8: each
    // byte as it stands, marked.
    for (const std::size_t end = i + std::max<std::size_t>(length, 1); i < end; ++i) {
      // The marker is repeated for each byte, not once per letter, because SystemName takes
      // exactly one byte after a marker. A three-byte letter therefore fills six bytes here.
      out += kForeignNameByte;
      out += systemName[i];
    }
  }
  return out;
}

std::string ToSlashes(std::string_view path) {
  std::string r(path);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && IsDelim(path[0]); }

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty() || IsAbsolutePath(name)) return ToSlashes(name);
  std::string r = IncludeTrailingPathDelimiter(dir);
  std::size_t i = 0;
  while (i < name.size() && IsDelim(name[i])) ++i;
  r += ToSlashes(name.substr(i));
  return r;
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t d = LastDelim(path);
  return d == std::string_view::npos ? std::string() : ToSlashes(path.substr(0, d + 1));
}

std::string ExtractFileDir(std::string_view path) {
  const std::size_t d = LastDelim(path);
  if (d == std::string_view::npos) return {};
  // Cutting in front of a delimiter at position 0 would leave "", which means that the path has no
  // folder part.
  if (d == 0) return "/";
  return ToSlashes(path.substr(0, d));
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t d = LastDelim(path);
  return std::string(d == std::string_view::npos ? path : path.substr(d + 1));
}

// Only the name part is searched, so "a.d/file" has no extension. The last dot decides: "x.tar.gz"
// gives ".gz", and ".profile" is all extension, which leaves ExtractFileBase empty.
std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ExtractFileBase(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::string p = ToSlashes(path);
  const std::size_t d = LastDelim(p);
  const std::size_t nameStart = d == std::string::npos ? 0 : d + 1;
  const std::size_t dot = p.rfind('.');
  // A dot in a folder name must not be cut at. In "v1.2/data" the dot is at 2 and the name starts
  // at 5, so ".txt" is appended to give "v1.2/data.txt".
  std::string r = (dot != std::string::npos && dot >= nameStart) ? p.substr(0, dot) : p;
  r += ext;
  return r;
}

// Empty text becomes "/", the root. Callers for whom empty means the current folder replace it
// first, as ListFolder does with ".".
std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string r = ToSlashes(path);
  if (r.empty() || r.back() != '/') r += '/';
  return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string r = ToSlashes(path);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string ExpandFileName(std::string_view path) {
  std::string p = ToSlashes(path);
  if (!IsAbsolutePath(p)) p = IncludeTrailingPathDelimiter(GetCurrentDir()) + p;
  std::vector<std::string> out;
  for (const std::string& part : SplitComponents(p)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing left to remove, so "/../a" gives "/a".
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string r;
  for (const std::string& part : out) r += "/" + part;
  if (r.empty()) r.push_back('/');
  // Keep a trailing delimiter the caller gave (a folder).
  if (!p.empty() && p.back() == '/' && r.back() != '/') r += '/';
  return r;
}

// Walks the path one component at a time, with cur as the part resolved so far. After the first
// name that isn't found, the rest is added as text without asking the disk, so a file still to be
// created gets a path too. The result has no trailing "/" unless it is the root.
std::optional<std::string> SystemPathOf(std::string_view path, std::string_view base) {
  std::string p = ToSlashes(path);
  if (!IsAbsolutePath(p)) {
    std::string b = ToSlashes(base);
    if (!IsAbsolutePath(b)) b = IncludeTrailingPathDelimiter(GetCurrentDir()) + b;
    p = IncludeTrailingPathDelimiter(b) + p;
  }
  std::string cur;  // the resolved part; empty stands for the root
  bool missing = false;
  for (const std::string& part : SplitComponents(p)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Under a name that does not exist, or under a file, the system opens nothing.
      if (missing) return std::nullopt;
      struct stat dir {};
      if (!cur.empty() && (!StatPath(cur, dir) || !S_ISDIR(dir.st_mode))) return std::nullopt;
      // A cur that isn't empty starts with "/", so "/a/b" shrinks to "/a" and "/a" to "", the
      // root.
      const std::size_t d = cur.rfind('/');
      cur.erase(d == std::string::npos ? 0 : d);
      continue;
    }
    if (missing) {
      cur += "/" + part;
      continue;
    }
    std::string candidate = cur + "/" + part;
    struct stat st {};
    // Uses lstat so that a link leading nowhere isn't taken for a missing name: it goes on to
    // realpath, which turns it down.
    if (::lstat(SystemName(candidate).c_str(), &st) != 0) {
      bool found = false;
      for (const std::string& name : FolderNames(cur.empty() ? "/" : cur))
        if (SameText(name, part)) {
          candidate = cur + "/" + name;
          // Fills st again for the entry just chosen, because the link test below reads it.
          found = ::lstat(SystemName(candidate).c_str(), &st) == 0;
          break;
        }
      if (!found) {
        missing = true;
        cur += "/" + part;
        continue;
      }
    }
    if (S_ISLNK(st.st_mode)) {
      // The whole link is resolved by the system: its target, and every link
      // and ".." in that, as opening it would.
      char* real = ::realpath(SystemName(candidate).c_str(), nullptr);
      if (real == nullptr) return std::nullopt;
      // The link's target comes back absolute, so it replaces cur as a whole instead of being
      // appended.
      cur = ProgramName(real);
      std::free(real);
      // The root is held as empty text; otherwise the next part would give "//name", and
      // ResolveInside compares the text exactly.
      if (cur == "/") cur.clear();
    } else {
      cur = std::move(candidate);
    }
  }
  return cur.empty() ? std::string("/") : cur;
}

std::string RealPathOf(std::string_view path) {
  const std::string given = ToSlashes(path);
  // Noted now because SystemPathOf drops a trailing delimiter.
  const bool folder = given.size() > 1 && given.back() == '/';
  std::string p = SystemPathOf(given, GetCurrentDir()).value_or(ExpandFileName(given));
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (folder && p != "/") p += '/';
  return p;
}

// Both sides are resolved before they are compared, as plain text would hide links and "..". With
// folder "/a/doc" and a real folder "sub" in it, "sub/../../x" resolves to "/a/x" and is refused.
std::optional<std::string> ResolveInside(std::string_view path, std::string_view folder) {
  if (folder.empty()) return std::nullopt;
  const std::optional<std::string> f = SystemPathOf(folder, GetCurrentDir());
  if (!f) return std::nullopt;
  std::optional<std::string> p = SystemPathOf(path, *f);
  if (!p) return std::nullopt;
  if (*p == *f) return p;
  // The closing "/" keeps out neighbours whose names merely begin alike: the prefix "/a/doc/"
  // doesn't match "/a/docs/x". The root already ends in one.
  const std::string prefix = *f == "/" ? *f : *f + "/";
  if (p->size() > prefix.size() && p->compare(0, prefix.size(), prefix) == 0) return p;
  return std::nullopt;
}

bool PathIsInside(std::string_view path, std::string_view folder) { return ResolveInside(path, folder).has_value(); }

std::string UpperPath(std::string_view path) { return UpperCase(ToSlashes(path)); }

bool SamePath(std::string_view a, std::string_view b) { return SameText(ToSlashes(a), ToSlashes(b)); }

std::optional<std::string> FindPathAnyCase(std::string_view path) {
  const std::string p = ToSlashes(path);
  if (p.empty()) return std::nullopt;
  struct stat st {};
  if (StatPath(p, st)) return p;
  const std::vector<std::string> parts = SplitComponents(p);
  std::string cur;  // the resolved prefix, ending in "/" once it is a folder
  std::size_t i = 0;
  if (IsAbsolutePath(p)) {
    cur = "/";
    // Part 0 of an absolute path is the empty text before its first "/", already covered by cur.
    i = 1;
  }
  for (; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.empty()) {
      if (last) break;  // a trailing "/"
      continue;         // "//" counts as one
    }
    std::string candidate = cur + part;
    if (part != "." && part != ".." && !StatPath(candidate, st)) {
      bool found = false;
      // For the first part of a relative path cur is empty, which FolderNames reads as the current
      // folder.
      for (const std::string& name : FolderNames(cur)) {
        if (SameText(name, part)) {
          candidate = cur + name;
          found = true;
          break;
        }
      }
      if (!found) return std::nullopt;
    }
    cur = candidate;
    if (!last) cur += '/';
  }
  // When Path ended in "/", so does cur, and stat refuses that for a plain file. A name found by
  // listing may also be a link that leads nowhere.
  if (!StatPath(cur, st)) return std::nullopt;
  return cur;
}

std::string ResolveFileCase(std::string_view path) {
  if (auto found = FindPathAnyCase(path)) return *found;
  return ToSlashes(path);
}

bool FileExists(std::string_view path) {
  struct stat st {};
  return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st {};
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// Climbs to the nearest existing folder and creates downwards on the way back: with only "/a"
// present, "/a/b/c" makes "/a/b" first. Folders made before a failure stay.
bool ForceDirectories(std::string_view path) {
  std::string p = ExcludeTrailingPathDelimiter(path);
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  const std::string parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
  if (::mkdir(SystemName(p).c_str(), 0777) == 0) return true;
  // Another process may have created the folder since the test above, which counts as success; a
  // file of that name doesn't.
  return errno == EEXIST && DirectoryExists(p);
}

bool DeleteFile(std::string_view path) {
  const std::string p = SystemName(path);
  struct stat st {};
  // With lstat a link is judged as itself, so the link is removed and its target stays, even when
  // that is a folder.
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool RenameFile(std::string_view oldName, std::string_view newName) {
  const std::string from = SystemName(oldName), to = SystemName(newName);
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  // lstat also notices a link leading nowhere at the new name. Renaming to the identical name is
  // let through.
  if (from != to && ::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The whole file is held in memory between reading and writing. Exceptions other than EStreamError
// pass on to the caller.
bool CopyFile(std::string_view source, std::string_view dest) {
  try {
    const std::string bytes = ReadFileBytes(std::string(source));
    WriteFileBytes(std::string(dest), bytes);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

std::int64_t FileSize(std::string_view path) {
  struct stat st {};
  // Folders give -1 as well, which keeps them apart from an empty file's 0.
  if (!StatPath(path, st) || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

std::time_t FileAge(std::string_view path) {
  struct stat st {};
  if (!StatPath(path, st) || S_ISDIR(st.st_mode)) return -1;
  return st.st_mtime;
}

std::string GetCurrentDir() {
  std::string buf(4096, '\0');
  // ERANGE means the buffer is too short, so it grows from 4096 to 8192 and on; other errors give
  // ".".
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  // Cut at the terminating zero first, or ProgramName would copy the unused rest of the buffer
  // too.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return ProgramName(buf);
}

std::int64_t DiskSize(std::string_view path) {
  struct statvfs vfs {};
  const std::string p = SystemName(path.empty() ? std::string_view(".") : path);
  if (::statvfs(p.c_str(), &vfs) != 0) return -1;
  // f_blocks counts units of f_frsize. Both are widened before multiplying: 2,000,000 blocks of
  // 4096 bytes already exceed 32 bits.
  return static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize);
}

std::int64_t DiskFree(std::string_view path) {
  struct statvfs vfs {};
  const std::string p = SystemName(path.empty() ? std::string_view(".") : path);
  if (::statvfs(p.c_str(), &vfs) != 0) return -1;
  // The space an ordinary user may still fill.
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // "*.*" also takes names without a dot, which the matching below would refuse.
  if (mask == "*" || mask == "*.*") return true;
  // Iterative wildcard match with one back-track point.
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || UpCase(mask[m]) == UpCase(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes behind it. For
      // "aab" and "*ab", the second "a" fails against "b", so n returns to 1 and "ab" then
      // matches.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<DirEntry> ListFolder(std::string_view dir, std::string_view pattern) {
  std::vector<DirEntry> entries;
  const std::string base = IncludeTrailingPathDelimiter(dir.empty() ? std::string_view(".") : dir);
  for (const std::string& name : FolderNames(base)) {
    if (!MatchesMask(name, pattern)) continue;
    DirEntry e;
    e.name = name;
    struct stat st {};
    // An entry that can't be examined, such as a link leading nowhere, is still listed with
    // DirEntry's default values.
    if (StatPath(base + name, st)) {
      e.isDir = S_ISDIR(st.st_mode);
      e.size = e.isDir ? 0 : st.st_size;
      e.modified = st.st_mtime;
    }
    entries.push_back(std::move(e));
  }
  // Stable, so names that differ only in case keep the byte order FolderNames gave them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirEntry& a, const DirEntry& b) { return CompareText(a.name, b.name) < 0; });
  return entries;
}

std::string ProgramFileName() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so its count sets the length.
  buf.resize(static_cast<std::size_t>(n));
  return ProgramName(buf);
}

std::string ProgramDir() {
  const std::string exe = ProgramFileName();
  return exe.empty() ? IncludeTrailingPathDelimiter(GetCurrentDir()) : ExtractFilePath(exe);
}

std::string ConfigDir() { return ConfigDirFor(ProgramDir()); }

std::string ConfigDirFor(std::string_view programDir) {
  if (const char* over = std::getenv("QX_CONFIG_DIR"); over && *over) {
    const std::string d = IncludeTrailingPathDelimiter(ProgramName(over));
    ForceDirectories(d);
    return d;
  }
  const std::string prog = IncludeTrailingPathDelimiter(programDir);
  // The raw argument is tested because an empty one has become "/" in prog, and the root would be
  // tried as the program's folder.
  if (!programDir.empty() && ::access(SystemName(prog).c_str(), W_OK) == 0) return prog;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = ProgramName(xdg);
  } else {
    const char* home = std::getenv("HOME");
    std::string h = (home && *home) ? home : "";
    if (h.empty()) {
      if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    if (h.empty()) h = "/tmp";
    base = IncludeTrailingPathDelimiter(ProgramName(h)) + ".config";
  }
  const std::string d = IncludeTrailingPathDelimiter(base) + "quorlix/";
  // The path is returned whether or not the folder could be made, so callers must expect that
  // opening a file in it can fail.
  ForceDirectories(d);
  return d;
}

}  // namespace qx
