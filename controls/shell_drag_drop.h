#pragma once
// Drag and drop of shell items: the data a drag of items carries (our
// ID-list array type first, then "text/uri-list"), the format list and its
// query rules, the drop source's button rule, the effects that dropped
// items allow, and the drop target of a folder, which copies, moves or
// links what is dropped into it (never replacing a file without asking the
// overwrite host).

#include <QMimeData>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/item_id_lists.h"
#include "platform/ui/shell_namespace.h"

namespace qx {

// The ID-list array ("Shell IDList Array") as a MIME type of ours.
inline constexpr const char* kShellIdListMime = "application/x-quorlix-shell-idlist-array";

// Drop effects (bit values as the item attributes can copy / move / link).
enum : std::uint32_t {
  DROPEFFECT_NONE = 0,
  DROPEFFECT_COPY = 1,
  DROPEFFECT_MOVE = 2,
  DROPEFFECT_LINK = 4,
  DROPEFFECT_SCROLL = 0x80000000u,
};

// Key state bits.
enum : std::uint32_t { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 16, MK_ALT = 32 };

// ---- the data object --------------------------------------------------------
// The formats it offers, in order.
enum TShellClipFormat : int { cfShellIdList = 1, cfHDrop = 15 };
enum : std::uint32_t { DVASPECT_CONTENT = 1, DVASPECT_THUMBNAIL = 2, DVASPECT_ICON = 4 };
enum : std::uint32_t { TYMED_HGLOBAL = 1, TYMED_FILE = 2, TYMED_ISTREAM = 4 };
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);

struct TFormatEtc {
  int Format = 0;
  std::uint32_t Aspect = DVASPECT_CONTENT;
  std::int32_t Index = -1;
  std::uint32_t Tymed = TYMED_HGLOBAL;
};

class TFsFormatEtcList {
 public:
  void Add(int format) { items_.push_back(TFormatEtc{format, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TFormatEtc& Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  // S_OK, DV_E_TYMED (format there, no medium in common) or DV_E_FORMATETC.
  HRESULT QueryGetData(const TFormatEtc& request) const;

 private:
  std::vector<TFormatEtc> items_;
};

// Walks a format list: Next copies up to Count records from the position
// (S_FALSE when it gave fewer), Skip moves on (S_FALSE past the end, which
// it stops at), Reset goes back to the start, Clone copies the position.
class TFsFormatEtcList_IEnumFormatEtc {
 public:
  explicit TFsFormatEtcList_IEnumFormatEtc(const TFsFormatEtcList* list) : list_(list) {}
  HRESULT Next(int count, std::vector<TFormatEtc>& out, int* fetched = nullptr);
  HRESULT Skip(int count);
  HRESULT Reset() {
    position_ = 0;
    return S_OK;
  }
  std::unique_ptr<TFsFormatEtcList_IEnumFormatEtc> Clone() const {
    return std::make_unique<TFsFormatEtcList_IEnumFormatEtc>(*this);
  }

 private:
  const TFsFormatEtcList* list_;
  int position_ = 0;
};

// The data of a drag of items of one folder.
class TDataObject_shlv {
 public:
  // Parent: the folder's absolute list; Items: relative lists of it.
  TDataObject_shlv(PCItemIDList parent, const std::vector<PCItemIDList>& items);
  const TFsFormatEtcList& Formats() const { return formats_; }
  HRESULT QueryGetData(const TFormatEtc& request) const { return formats_.QueryGetData(request); }
  // A walk over the offered formats.
  std::unique_ptr<TFsFormatEtcList_IEnumFormatEtc> EnumFormatEtc() const {
    return std::make_unique<TFsFormatEtcList_IEnumFormatEtc>(&formats_);
  }
  // The ID-list array block and the parsing names (full paths).
  const std::string& IdListArray() const { return idListArray_; }
  const std::vector<std::string>& Paths() const { return paths_; }
  // MIME data for a drag or the clipboard (the caller owns it).
  QMimeData* ToMimeData() const;

 private:
  TFsFormatEtcList formats_;
  std::string idListArray_;
  std::vector<std::string> paths_;
};

// The data of a drag of one tree node: its item under its parent folder;
// nullptr for the root, which has no folder above it.
std::unique_ptr<TDataObject_shlv> NodeDataObject(PCItemIDList absolute);

// What a dropped object holds: the items of a valid ID-list array, else
// the local files of its URI list. A malformed array is ignored.
struct TShellDropItems {
  bool FromIdListArray = false;
  std::vector<std::string> Paths;
};
TShellDropItems ReadShellDropItems(const QMimeData* data);

// The effects every dropped item allows: 7 when the data holds no ID-list
// array; else the copy, move and link attributes common to its items.
// Raises EShellError when the array's folder cannot be reached.
std::uint32_t DropEffectOfData(const QMimeData* data);

// ---- drop source ------------------------------------------------------------
inline constexpr HRESULT DRAGDROP_S_DROP = 0x40100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x40101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x40102;

class TDropSource_shlvtv {
 public:
  // The button that started the drag: MK_LBUTTON, MK_RBUTTON or MK_MBUTTON.
  explicit TDropSource_shlvtv(std::uint32_t dragButton) : button_(dragButton) {}
  // Cancel on Escape or another button pressed; drop when the drag button
  // is released; S_OK while it is held.
  HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) const;
  HRESULT GiveFeedback(std::uint32_t) const { return DRAGDROP_S_USEDEFAULTCURSORS; }
  std::uint32_t DragButton() const { return button_; }

 private:
  std::uint32_t button_;
};

// ---- the drop target of a folder ---------------------------------------------
// Ctrl copies, Shift moves, Ctrl+Shift (or Alt) links; otherwise items on
// the same file system move and others copy. The answer is limited to the
// allowed effects. Dropping a folder onto itself or into its own subtree
// answers none. A drop made with the right button asks first: a menu at the
// drop point offers "Copy Here", "Move Here" and "Create Link Here" (those
// allowed; the one the keys choose in bold) and "Cancel". The menu shows as
// soon as the drag has ended (while a drag lasts the pointer is the drag's),
// so such a drop answers none at once and OnDeferredDrop hears the effect
// carried out when the user has chosen.
class TShellFolderDropTarget {
 public:
  explicit TShellFolderDropTarget(std::string folderPath) : folder_(std::move(folderPath)) {}
  const std::string& FolderPath() const { return folder_; }
  std::uint32_t DragEnter(const QMimeData* data, std::uint32_t keyState, std::uint32_t allowed);
  std::uint32_t DragOver(std::uint32_t keyState, std::uint32_t allowed);
  void DragLeave();
  // Carries the drop out; answers the effect done (none when nothing was).
  // ScreenPoint is where the drop menu of a right-button drop shows.
  std::uint32_t Drop(const QMimeData* data, std::uint32_t keyState, std::uint32_t allowed, QPoint screenPoint = {});
  // After a right-button drop: the effect chosen and carried out (none for
  // Cancel or when nothing could be done). Runs when the view may be gone:
  // what it calls must look after that.
  std::function<void(std::uint32_t effect)> OnDeferredDrop;

 private:
  std::uint32_t Effect(std::uint32_t keyState, std::uint32_t allowed) const;
  std::string folder_;
  TShellDropItems items_;
};

// The drop target of an item (a folder) named by its absolute list;
// nullptr for files and for places that take no drops.
std::unique_ptr<TShellFolderDropTarget> GetDropTargetOfAbs(PCItemIDList absolute);
// The drop target of the desktop directory.
std::unique_ptr<TShellFolderDropTarget> DesktopDropTarget();

}  // namespace qx
