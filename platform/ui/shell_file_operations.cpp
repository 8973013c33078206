/*
 * Copies, moves and links files and folders on disk. TransferItems takes the sources in order,
 * settles the target of each, and makes links and plain renames itself; the rest goes to CopyTree,
 * which calls itself for what a folder holds. Both write into one TTransferResult, and the first
 * error ends the run with the earlier work left in place. Overwrite questions go to the host that
 * a file-wide pointer names, or to a default that refuses. Names become system paths on the way in
 * and are turned back for messages and questions.
 */
#include "platform/ui/shell_file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/paths.h"
#include "platform/core/streams.h"

namespace qx {

namespace fs = std::filesystem;

bool TShellFileOperationHost::ConfirmOverwrite(const std::string&, const std::string&) { return false; }

namespace {

TShellFileOperationHost g_defaultHost;
// Not owned: whoever installs a host keeps it alive until another one, or null, takes its place.
TShellFileOperationHost* g_host = nullptr;

// Within this file a path is the system's (SystemName); the callers and the
// user see the program's names.
fs::path SysPath(const std::string& name) { return fs::path(SystemName(name)); }
std::string Named(const fs::path& p) { return ProgramName(p.string()); }

// symlink_status looks at the name itself, so a link whose target is gone still counts as present
// and is asked about before it is replaced.
bool Present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Whether Inner is Outer or lies below it.
bool Within(const fs::path& inner, const fs::path& outer) {
  // Links in the existing part of both paths are resolved first, so a folder reached through a
  // link is compared by where it really lies.
  std::error_code ec;
  fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
  auto ai = a.begin(), bi = b.begin();
  // Compared component by component: "/a/bc" does not lie in "/a/b", though a plain text prefix
  // test would say so.
  for (; bi != b.end(); ++ai, ++bi) {
    if (bi->empty()) continue;
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// Copies Source to Target; an existing target is asked about, item by item
// inside folders. False with the reason in Error on failure; Skipped counts
// what was left alone.
bool CopyTree(const fs::path& source, const fs::path& target, TTransferResult& r) {
  std::error_code ec;
  // The status is that of the link, not of what it points to: a link to a folder is copied as a
  // link, and the recursion cannot follow one round in a circle.
  fs::file_status st = fs::symlink_status(source, ec);
  if (ec) {
    r.Error = "Cannot read " + Named(source) + ": " + ec.message();
    return false;
  }
  bool exists = Present(target);
  if (fs::is_directory(st)) {
    if (exists && !fs::is_directory(fs::symlink_status(target, ec))) {
      if (!CurrentShellFileOperationHost().ConfirmOverwrite(Named(source), Named(target))) {
        ++r.Skipped;
        return true;
      }
      // A file or link in the folder's place has to go first, because create_directories fails on
      // it.
      fs::remove(target, ec);
    } else if (exists && !CurrentShellFileOperationHost().ConfirmOverwrite(Named(source), Named(target))) {
      ++r.Skipped;
      return true;
    }
    // With an existing folder this changes nothing and the two are merged: what the target already
    // holds stays, and each entry of the same name is asked about in its own call.
    fs::create_directories(target, ec);
    if (ec) {
      r.Error = "Cannot create " + Named(target) + ": " + ec.message();
      return false;
    }
    for (const auto& e : fs::directory_iterator(source, ec)) {
      if (!CopyTree(e.path(), target / e.path().filename(), r)) return false;
    }
    if (ec) {
      r.Error = "Cannot read " + Named(source) + ": " + ec.message();
      return false;
    }
    return true;
  }
  if (exists) {
    if (!CurrentShellFileOperationHost().ConfirmOverwrite(Named(source), Named(target))) {
      ++r.Skipped;
      return true;
    }
    // Even after a yes, a file does not replace a folder; that would throw away the whole tree
    // below it.
    if (fs::is_directory(fs::symlink_status(target, ec))) {
      r.Error = "Cannot replace the folder " + Named(target) + " with a file.";
      return false;
    }
  }
  if (fs::is_symlink(st)) {
    // Creating a link fails on a name that is taken, so the old entry is removed first. The new
    // link gets the same target text as the source link, relative or not.
    if (exists) fs::remove(target, ec);
    fs::copy_symlink(source, target, ec);
  } else {
    // Through the program's one file writer: a copy that fails half way (a
    // full disk) leaves the file it was to replace as it was.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      r.Error = "Cannot copy " + Named(source) + ": " + std::strerror(errno);
      return false;
    }
    try {
      TFileStream out(Named(target), FileMode::Create);
      char buf[64 * 1024];
      while (true) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // A signal came before any data was read; the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError("Cannot read file \"" + Named(source) + "\". " + std::strerror(errno));
        if (n == 0) break;
        out.WriteBuffer(buf, n);
      }
      out.Commit();
      ::close(in);
    } catch (const EStreamError& e) {
      ::close(in);
      r.Error = "Cannot copy " + Named(source) + ": " + e.what();
      return false;
    }
    // Only a file that was not there before is given the source's mode here. A failure to set it
    // is cleared below, so that the last check does not report a finished copy as failed.
    if (!exists) fs::permissions(target, fs::status(source, ec).permissions(), ec);
    ec.clear();
  }
  if (ec) {
    r.Error = "Cannot copy " + Named(source) + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::string DuplicateName(const std::string& folder, const std::string& name, TTransferKind kind) {
  // The extension stays at the end of a copy's name ("." in front is no extension).
  const std::size_t dot = name.rfind('.');
  // "a.tar.gz" splits at its last dot into "a.tar" and ".gz", giving "a.tar (copy).gz"; ".profile"
  // has its dot at 0 and becomes ".profile (copy)".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  for (int n = 1;; ++n) {
    std::string candidate;
    if (kind == TTransferKind::Link)
      candidate = "Link to " + name + (n == 1 ? "" : " (" + std::to_string(n) + ")");
    else
      candidate = stem + (n == 1 ? " (copy)" : " (copy " + std::to_string(n) + ")") + extension;
    // The name is free at this moment but not reserved, so it should be used at once.
    if (!Present(SysPath(folder) / SystemName(candidate))) return candidate;
  }
}

// Null brings back the default host.
void SetShellFileOperationHost(TShellFileOperationHost* host) { g_host = host; }
TShellFileOperationHost& CurrentShellFileOperationHost() { return g_host ? *g_host : g_defaultHost; }
// The earlier host is saved before the new one is set, so scopes can be nested as long as they end
// in reverse order.
ScopedShellFileOperationHost::ScopedShellFileOperationHost(TShellFileOperationHost* host) : saved_(g_host) {
  g_host = host;
}
ScopedShellFileOperationHost::~ScopedShellFileOperationHost() { g_host = saved_; }

TTransferResult TransferItems(const std::vector<std::string>& sources, const std::string& targetFolder,
                              TTransferKind kind) {
  TTransferResult r;
  std::error_code ec;
  const fs::path folder = SysPath(targetFolder);
  if (!fs::is_directory(folder, ec)) {
    r.Error = "The folder " + targetFolder + " is not there.";
    return r;
  }
  for (const std::string& s : sources) {
    fs::path source = SysPath(s).lexically_normal();
    // "/a/b/" ends in an empty component; its parent path "/a/b" gives the name "b" for the
    // target.
    if (source.has_filename() == false) source = source.parent_path();
    if (!Present(source)) {
      r.Error = "The file " + s + " is not there.";
      return r;
    }
    fs::path target = folder / source.filename();
    // equivalent compares the folders themselves and not their spelling, so a target reached
    // through a link is recognised too. An error counts as a different folder.
    if (fs::equivalent(source.parent_path(), folder, ec) && !ec) {
      // Already in that folder: a move has nothing to do; a copy or a link
      // goes beside it under a name of its own.
      if (kind == TTransferKind::Move) {
        ++r.Skipped;
        continue;
      }
      target = folder / SystemName(DuplicateName(targetFolder, Named(source.filename()), kind));
    }
    // Without this, copying "/a" into "/a/b" would go on copying its own output. The test comes
    // before the kinds part ways, so a folder is not linked into itself either.
    if (fs::is_directory(fs::symlink_status(source, ec)) && Within(folder, source)) {
      r.Error = "Cannot put the folder " + s + " inside itself.";
      return r;
    }
    if (kind == TTransferKind::Link) {
      if (Present(target)) {
        if (!CurrentShellFileOperationHost().ConfirmOverwrite(s, Named(target))) {
          ++r.Skipped;
          continue;
        }
        if (fs::is_directory(fs::symlink_status(target, ec))) {
          r.Error = "Cannot replace the folder " + Named(target) + " with a link.";
          return r;
        }
        fs::remove(target, ec);
      }
      // The link text must be absolute: a relative one would be looked up from the folder that
      // holds the link.
      fs::create_symlink(fs::absolute(source), target, ec);
      if (ec) {
        r.Error = "Cannot link " + s + ": " + ec.message();
        return r;
      }
      ++r.Done;
      continue;
    }
    // rename replaces an existing file without asking, so it is tried only when the name is free;
    // otherwise CopyTree puts the question.
    if (kind == TTransferKind::Move && !Present(target)) {
      // Same file system: a rename; otherwise a copy and a removal below.
      if (::rename(source.c_str(), target.c_str()) == 0) {
        ++r.Done;
        continue;
      }
      if (errno != EXDEV) {
        r.Error = "Cannot move " + s + ": " + std::strerror(errno);
        return r;
      }
    }
    // One refusal anywhere in a folder keeps the whole source. If one of three files is refused,
    // Skipped goes from 0 to 1, the other two are copied, and the item is neither removed nor
    // counted in Done.
    int skippedBefore = r.Skipped;
    if (!CopyTree(source, target, r)) return r;
    if (kind == TTransferKind::Move && r.Skipped == skippedBefore) {
      // Everything arrived: the source goes.
      fs::remove_all(source, ec);
      if (ec) {
        r.Error = "Cannot remove " + s + " after moving it: " + ec.message();
        return r;
      }
    }
    if (r.Skipped == skippedBefore) ++r.Done;
  }
  return r;
}

}  // namespace qx
