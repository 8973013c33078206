#pragma once
// What the shell tree and the shell file list do to files themselves: file
// masks, moving to the trash, renaming in place, and copying or moving files
// into a folder (a drop or a paste), which never replaces an existing file
// without asking the user first.

#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The masks of a filter such as "*.htm;*.html", in order; empty pieces are
// dropped, blanks stay part of a mask.
std::vector<std::string> SplitShellMasks(std::string_view filter);
// Whether a filter lets everything through ("", "*", "*.*").
bool FilterPassesAll(std::string_view filter);
// Whether a file name matches one of the masks, letters of either case alike.
bool NameMatchesAnyMask(std::string_view name, const std::vector<std::string>& masks);

// Moves a file or folder to the desktop's trash; false when it could not.
bool MoveItemToTrash(const std::string& path);
// Gives an item of a folder a new name inside the same folder. Refused
// (false, nothing changed): an empty name, a name with "/", "." or "..", or
// a name that another item of the folder already has.
bool RenameShellItem(const std::string& path, const std::string& newName);

// Copies (or moves) each file or folder into Folder. When an item of that
// name is already there the user is asked whether to replace it; "No" skips
// that item. An item dropped on its own folder, or a folder on itself or
// below itself, is skipped. Gives the number of items carried over.
int TransferItems(const std::vector<std::string>& paths, const std::string& folder, bool move);

}  // namespace qx
