#pragma once
// The shell controls' context menus: our own verb menu for items of one
// folder (open, cut, copy, paste, delete to the trash, rename, create link,
// Send To), the Send To list with its typed-character rule, and the shell
// helpers around them (splitting an absolute list into folder and item,
// verbs to commands, the file clipboard).
//
// A menu is described as a tree of items (TShellMenuItem) that the windows
// show in their own popup. Command ids: the verbs from the first id given
// (1000 in the controls) plus their offset; Send To entries 1 to 999 (entry
// = id - 1). Rename is offset 18, so id 1018 with the controls' first id.

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/item_id_lists.h"
#include "platform/ui/menus.h"
#include "platform/ui/shell_namespace.h"
#include "platform/ui/window_messages.h"

class QMimeData;

namespace qx {

// Menu flags.
enum : unsigned { CMF_NORMAL = 0, CMF_DEFAULTONLY = 1, CMF_EXPLORE = 4, CMF_CANRENAME = 0x10 };
// GetCommandString kinds.
enum : unsigned { GCS_VERBA = 0, GCS_HELPTEXTA = 1 };

// The verbs and their offsets.
enum TShellVerb : int {
  svOpen = 0,
  svCreateLink = 16,
  svDelete = 17,
  svRename = 18,
  svCut = 24,
  svCopy = 25,
  svPaste = 26,
};

struct TShellMenuItem {
  int Id = 0;  // 0 for separators and submenus
  std::string Caption;
  bool Separator = false;
  bool Enabled = true;
  bool Default = false;  // shown in bold: what a double click does
  int ImageIndex = -1;   // Send To entries: the entry's icon
  std::vector<TShellMenuItem> Items;  // a submenu's items
};

// The verb menu of some items of one folder (or of the folder itself, when
// no items are given).
class TFsContextMenu {
 public:
  // Folder: an absolute list (copied); Items: relative lists (copied).
  TFsContextMenu(PCItemIDList folder, const std::vector<PCItemIDList>& items);
  ~TFsContextMenu();
  TFsContextMenu(const TFsContextMenu&) = delete;
  TFsContextMenu& operator=(const TFsContextMenu&) = delete;

  // Appends the verbs that fit the items to Menu, ids First + offset (none
  // above Last). The Send To submenu holds one disabled placeholder that
  // FillSendToMenu replaces; it is left out for the root and for items
  // without a path. Answers the number of ids used (highest offset + 1).
  HRESULT QueryContextMenu(std::vector<TShellMenuItem>& menu, int first, int last, unsigned flags);
  // Carries out the verb at Offset; E_INVALIDARG for an offset that is no
  // verb of this menu (nothing happens then).
  HRESULT InvokeCommand(THandle window, int offset);
  // GCS_VERBA: "open", "cut", ...; GCS_HELPTEXTA: a line for the status bar.
  HRESULT GetCommandString(int offset, unsigned kind, std::string& text) const;

  // The paths of the items (the folder's own for a folder menu).
  std::vector<std::string> ItemPaths() const;
  PCItemIDList FolderIdList() const { return folder_.get(); }

 private:
  std::vector<int> Verbs() const;
  TIdListPtr folder_;
  std::vector<TIdListPtr> items_;
};

// The failure of a shell operation, with the text of its code.
class EShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
std::string ShellErrorText(HRESULT code);
[[noreturn]] void RaiseShellError(HRESULT code);

// A name of an item of Folder (kind SHGDN_*); empty on failure.
inline std::string GetItemDisplayName(const TShellFolder* folder, PCItemIDList item, int flags) {
  return GetDisplayNameOf(folder, item, flags);
}

// The menu of items of a folder: GetUIObjectOf for a context menu.
HRESULT GetItemContextMenu(PCItemIDList folder, const std::vector<PCItemIDList>& items,
                           std::unique_ptr<TFsContextMenu>& menu);
// The menu of one item named by its absolute list.
HRESULT GetUIObjectOfAbs(PCItemIDList absolute, std::unique_ptr<TFsContextMenu>& menu);
// The offset of a verb ("copy", ignoring case); -1 when the menu has none.
int VerbToCommand(const TFsContextMenu& menu, const std::string& verb);
HRESULT InvokeCommand(THandle window, TFsContextMenu& menu, int offset);
// A verb the menu lacks does nothing and answers E_INVALIDARG.
HRESULT InvokeCommandByVerb(THandle window, TFsContextMenu& menu, const std::string& verb);

// Splits an absolute list into its parent list and last item (copies);
// the desktop (an empty list) is first replaced by the desktop directory.
HRESULT SplitIdList(PCItemIDList absolute, std::unique_ptr<TShellFolder>& folder, TIdListPtr& parent,
                    TIdListPtr& item);

// ---- Send To ----------------------------------------------------------------
struct TSendToEntry {
  std::string Name;  // file name in the Send To folder
  int ImageIndex = -1;
};
// The Send To list, read again from the folder: files that are neither
// folders nor hidden, sorted, duplicates ignored.
const std::vector<TSendToEntry>& LoadSendToList();
const std::vector<TSendToEntry>& SendToList();
// Replaces the placeholder of the Send To submenus in Menu by one item per
// entry (ids 1, 2, ...; captions without extension).
void FillSendToMenu(std::vector<TShellMenuItem>& menu);
// A typed character in the Send To submenu: the next entry (after the
// highlighted one, wrapping) starting with it; executes when only one
// entry starts with it, else highlights; closes when none does.
TMenuCharAnswer SendToMenuChar(const std::vector<TSendToEntry>& entries, int highlighted, char typed);
// Hands the paths to a Send To entry: a folder (or a link to one) receives
// copies, a ".desktop" application or a program is run with the paths.
// Raises EShellError on failure.
void SendToTarget(const std::string& entryName, const std::vector<std::string>& paths);


// ---- the file clipboard -----------------------------------------------------
// Copy and cut put the paths on the clipboard as a URI list with our cut
// marker; paste transfers them into a folder (cut ones are moved once).
void SetClipboardFiles(const std::vector<std::string>& paths, bool cut);
bool ClipboardHasFiles();
std::vector<std::string> ClipboardFiles(bool* cut = nullptr);

}  // namespace qx
