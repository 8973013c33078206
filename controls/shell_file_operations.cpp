/*
 * Matches names against file filters and trashes, renames, copies or moves items on disk.
 * TransferItems makes each path canonical, skips an item that is already in the folder or would
 * land inside itself, asks before replacing, then renames or falls back to CopyItem. The file
 * system calls take an error code rather than throw, so one item that fails does not stop the
 * others.
 */
#include "controls/shell_file_operations.h"

#include <fnmatch.h>

#include <QFile>
#include <filesystem>
#include <system_error>

#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace fs = std::filesystem;

std::vector<std::string> SplitShellMasks(std::string_view filter) {
  std::vector<std::string> out;
  size_t start = 0;
  // In "a;;b" the pieces span 0-1, 2-2 and 3-4; the empty middle one is dropped, and start then
  // becomes 5, past the size of 4, which ends the loop.
  while (start <= filter.size()) {
    size_t end = filter.find(';', start);
    if (end == std::string_view::npos) end = filter.size();
    if (end > start) out.emplace_back(filter.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool FilterPassesAll(std::string_view filter) { return filter.empty() || filter == "*" || filter == "*.*"; }

// An empty mask list matches nothing, so the filter "", which splits into no masks, passes only
// through FilterPassesAll.
bool NameMatchesAnyMask(std::string_view name, const std::vector<std::string>& masks) {
  const std::string n(name);
  for (const auto& m : masks) {
    // "*.*" matches names without a dot too, as the old wildcard rules did.
    if (m == "*.*" || fnmatch(m.c_str(), n.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

bool MoveItemToTrash(const std::string& path) {
  if (path.empty()) return false;
  return QFile::moveToTrash(QString::fromStdString(path));
}

bool RenameShellItem(const std::string& path, const std::string& newName) {
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos) return false;
  const fs::path from(path);
  const fs::path to = from.parent_path() / newName;
  std::error_code ec;
  // Must come before the existence check, which would find the item itself and refuse.
  if (to == from) return true;
  // A different name that only differs in case is still another file here.
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return false;
  fs::rename(from, to, ec);
  return !ec;
}

namespace {

// Compares whole path components, so /a/bc is not inside /a/b; a path counts as inside itself.
bool IsInside(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

bool CopyItem(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // The status of the link itself is asked, so a link to a folder is copied as a link and not
  // descended into.
  if (fs::is_directory(fs::symlink_status(from, ec)))
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  else
    fs::copy(from, to, fs::copy_options::copy_symlinks, ec);
  return !ec;
}

}  // namespace

int TransferItems(const std::vector<std::string>& paths, const std::string& folder, bool move) {
  int done = 0;
  std::error_code ec;
  const fs::path dest = fs::weakly_canonical(fs::path(folder), ec);
  for (const auto& p : paths) {
    const fs::path from = fs::weakly_canonical(fs::path(p), ec);
    if (from.empty() || !fs::exists(fs::symlink_status(from, ec))) continue;
    // Both paths are canonical here, so links and ".." cannot hide that the folder lies below the
    // item: /a dropped into /a/b is skipped.
    if (from.parent_path() == dest || IsInside(dest, from)) continue;
    const fs::path to = dest / from.filename();
    if (fs::exists(fs::symlink_status(to, ec))) {
      const std::string text = "The folder already holds an item named \"" + from.filename().string() +
                               "\".\nReplace it?";
      if (MessageDlg(text, mtConfirmation, mbYesNo) != mrYes) continue;
      // Keep the old item until the new one is in place: it goes to a
      // side name first and is removed only after the transfer worked.
      const fs::path aside = dest / (".~" + from.filename().string() + ".replaced");
      fs::rename(to, aside, ec);
      if (ec) continue;
      bool ok = false;
      if (move) {
        // A rename cannot cross file systems; copying and then deleting the source takes over when
        // it fails.
        fs::rename(from, to, ec);
        ok = !ec || (CopyItem(from, to) && fs::remove_all(from, ec) != static_cast<std::uintmax_t>(-1));
      } else {
        ok = CopyItem(from, to);
      }
      if (ok) {
        fs::remove_all(aside, ec);
        ++done;
      } else {
        // A partial copy has to go first, or it would stand in the way of the old item's return to
        // its name.
        fs::remove_all(to, ec);
        fs::rename(aside, to, ec);
      }
      continue;
    }
    if (move) {
      fs::rename(from, to, ec);
      if (ec) {
        if (!CopyItem(from, to)) continue;
        fs::remove_all(from, ec);
      }
      ++done;
    } else if (CopyItem(from, to)) {
      ++done;
    }
  }
  return done;
}

}  // namespace qx
