/*
 * Carries files between windows by drag and drop: one side packs items of a folder into MIME data,
 * the other reads them back and copies, moves or links them into a target folder. Items travel
 * both as an ID-list block and as file URLs, and ReadShellDropItems prefers the block. DragEnter
 * stores the items that DragOver judges, while Drop reads the data again and then clears them;
 * Effect decides for all three. Most drops transfer at once, but a right-button drop returns no
 * effect and finishes later from a menu.
 */
#include "controls/shell_drag_drop.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "controls/shell_context_menu.h"
#include "controls/shell_overwrite_question.h"
#include "controls/shell_popup_menu.h"
#include "platform/core/paths.h"
#include "platform/ui/shell_file_operations.h"

namespace qx {

namespace {

// Follows links, so a link counts as being on its target's device. A path that cannot be read
// gives -1 converted to dev_t.
dev_t DeviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(SystemName(path).c_str(), &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

}  // namespace

HRESULT TFsFormatEtcList::QueryGetData(const TFormatEtc& request) const {
  if (request.Aspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
  bool formatThere = false;
  for (const auto& f : items_) {
    // The same format may be listed more than once with different media, so the search goes on
    // after a medium that does not match. DV_E_TYMED tells the caller that the format exists but
    // not in the requested medium.
    if (f.Format != request.Format) continue;
    formatThere = true;
    if (f.Tymed & request.Tymed) return S_OK;
  }
  return formatThere ? DV_E_TYMED : DV_E_FORMATETC;
}

HRESULT TFsFormatEtcList_IEnumFormatEtc::Next(int count, std::vector<TFormatEtc>& out, int* fetched) {
  int given = 0;
  // Appends to out without clearing it. With two formats and a count of 3 it gives both and
  // answers S_FALSE; a further call gives none.
  while (given < count && list_ && position_ < list_->Count()) {
    out.push_back(list_->Items(position_++));
    ++given;
  }
  if (fetched) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

HRESULT TFsFormatEtcList_IEnumFormatEtc::Skip(int count) {
  int total = list_ ? list_->Count() : 0;
  // Skipping past the end stops at the end: from position 1 of 2, a skip of 2 leaves position 2
  // and answers S_FALSE.
  if (position_ + count > total) {
    position_ = total;
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

TDataObject_shlv::TDataObject_shlv(PCItemIDList parent, const std::vector<PCItemIDList>& items) {
  formats_.Add(cfShellIdList);
  formats_.Add(cfHDrop);
  idListArray_ = BuildIdListArray(parent, items);
  std::unique_ptr<TShellFolder> folder;
  // The ID-list block is built even if the folder cannot be bound. Items without a parsing name
  // are missing from paths_, so it can be shorter than the item list.
  if (Succeeded(BindToFolder(parent, folder)))
    for (PCItemIDList item : items) {
      std::string path = GetDisplayNameOf(folder.get(), item, SHGDN_FORPARSING);
      if (!path.empty()) paths_.push_back(path);
    }
}

// The caller owns the returned object. The block's bytes are copied into it, so it does not depend
// on this data object's lifetime.
QMimeData* TDataObject_shlv::ToMimeData() const {
  auto* data = new QMimeData;
  data->setData(kShellIdListMime, QByteArray(idListArray_.data(), static_cast<int>(idListArray_.size())));
  QList<QUrl> urls;
  for (const auto& p : paths_) urls.push_back(QUrl::fromLocalFile(PathToQString(p)));
  data->setUrls(urls);
  return data;
}

std::unique_ptr<TDataObject_shlv> NodeDataObject(PCItemIDList absolute) {
  std::unique_ptr<TShellFolder> folder;
  TIdListPtr parent, item;
  if (!Succeeded(SplitIdList(absolute, folder, parent, item))) return nullptr;
  return std::make_unique<TDataObject_shlv>(parent.get(), std::vector<PCItemIDList>{item.get()});
}

TShellDropItems ReadShellDropItems(const QMimeData* data) {
  TShellDropItems out;
  if (!data) return out;
  if (data->hasFormat(kShellIdListMime)) {
    QByteArray block = data->data(kShellIdListMime);
    TIdListArray array;
    if (ReadIdListArray(reinterpret_cast<const std::uint8_t*>(block.constData()), static_cast<std::size_t>(block.size()),
                        array)) {
      std::unique_ptr<TShellFolder> folder;
      if (Succeeded(BindToFolder(array.parent.get(), folder))) {
        // Once the folder is bound the block is final, even if no item has a path. A malformed
        // block or a folder that cannot be bound falls through to the URLs instead.
        out.FromIdListArray = true;
        for (const auto& item : array.items) {
          std::string path = folder->ItemPath(item.get());
          if (!path.empty()) out.Paths.push_back(path);
        }
        return out;
      }
    }
  }
  if (data->hasUrls())
    for (const QUrl& u : data->urls())
      if (u.isLocalFile()) out.Paths.push_back(PathFromQString(u.toLocalFile()));
  return out;
}

std::uint32_t DropEffectOfData(const QMimeData* data) {
  std::uint32_t effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  if (!data || !data->hasFormat(kShellIdListMime)) return effect;
  QByteArray block = data->data(kShellIdListMime);
  TIdListArray array;
  // A malformed block is no ID-list array: the answer stays as for other data.
  if (!ReadIdListArray(reinterpret_cast<const std::uint8_t*>(block.constData()), static_cast<std::size_t>(block.size()),
                       array))
    return effect;
  std::unique_ptr<TShellFolder> folder;
  if (!Succeeded(BindToFolder(array.parent.get(), folder)))
    throw EShellError("The folder of the dropped items cannot be reached.");
  std::vector<PCItemIDList> items;
  for (const auto& i : array.items) items.push_back(i.get());
  // The attribute bits left in this mask are returned directly as drop effects, so the two sets of
  // bits have to coincide.
  std::uint32_t a = 7;
  if (!Succeeded(folder->GetAttributesOf(items, a))) throw EShellError("The dropped items cannot be reached.");
  return a & 7;
}

HRESULT TDropSource_shlvtv::QueryContinueDrag(bool escapePressed, std::uint32_t keyState) const {
  std::uint32_t buttons = keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  // Tested before the held button, so pressing a second button cancels even while the first is
  // down. With the left button as button_, left plus right cancels, left alone goes on, and
  // neither drops.
  if (escapePressed || (buttons & ~button_) != 0) return DRAGDROP_S_CANCEL;
  if (buttons & button_) return S_OK;
  return DRAGDROP_S_DROP;
}

std::uint32_t TShellFolderDropTarget::Effect(std::uint32_t keyState, std::uint32_t allowed) const {
  if (items_.Paths.empty()) return DROPEFFECT_NONE;
  // Nothing goes into itself or its own subtree.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::weakly_canonical(SystemName(folder_), ec);
  for (const auto& p : items_.Paths) {
    std::filesystem::path src = std::filesystem::weakly_canonical(SystemName(p), ec);
    // Compares whole path components: /a/b into /a/b/c uses up the source and is refused, while
    // /a/b into /a/bc is not. A source that cannot be canonicalised comes back empty and is
    // refused too.
    auto [a, b] = std::mismatch(src.begin(), src.end(), target.begin(), target.end());
    if (a == src.end()) return DROPEFFECT_NONE;
  }
  std::uint32_t want;
  bool ctrl = keyState & MK_CONTROL, shift = keyState & MK_SHIFT;
  // Ctrl with Shift must be tested before either key alone. Without keys the first item's device
  // decides for the whole set: move on the same device, copy across devices.
  if ((ctrl && shift) || (keyState & MK_ALT))
    want = DROPEFFECT_LINK;
  else if (ctrl)
    want = DROPEFFECT_COPY;
  else if (shift)
    want = DROPEFFECT_MOVE;
  else
    want = DeviceOf(items_.Paths.front()) == DeviceOf(folder_) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  // A wish the source does not allow falls back to copy, then move, then link. If a move is wanted
  // but only copy and link are allowed, the answer is copy.
  if (allowed & want) return want;
  for (std::uint32_t e : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
    if (allowed & e) return e;
  return DROPEFFECT_NONE;
}

std::uint32_t TShellFolderDropTarget::DragEnter(const QMimeData* data, std::uint32_t keyState, std::uint32_t allowed) {
  // Parsed once here so that the frequent DragOver calls need not decode the data again.
  items_ = ReadShellDropItems(data);
  return Effect(keyState, allowed);
}

std::uint32_t TShellFolderDropTarget::DragOver(std::uint32_t keyState, std::uint32_t allowed) {
  return Effect(keyState, allowed);
}

void TShellFolderDropTarget::DragLeave() { items_ = TShellDropItems{}; }

namespace {

// The drop menu of a right-button drop: the effect chosen, none for Cancel.
std::uint32_t ChooseDropEffect(QPoint screenPoint, std::uint32_t allowed, std::uint32_t preferred) {
  struct Choice {
    std::uint32_t effect;
    const char* caption;
  } choices[] = {
      {DROPEFFECT_COPY, "&Copy Here"}, {DROPEFFECT_MOVE, "&Move Here"}, {DROPEFFECT_LINK, "Create &Link Here"}};
  std::vector<TShellMenuItem> items;
  for (const Choice& c : choices) {
    TShellMenuItem item;
    // The effect bit doubles as the command id, so the id that Track returns can be turned
    // straight back into an effect.
    item.Id = static_cast<int>(c.effect);
    item.Caption = c.caption;
    item.Enabled = (allowed & c.effect) != 0;
    item.Default = c.effect == preferred;
    items.push_back(item);
  }
  TShellMenuItem separator;
  separator.Separator = true;
  items.push_back(separator);
  TShellMenuItem cancel;
  cancel.Id = 8;
  cancel.Caption = "Cancel";
  items.push_back(cancel);
  TShellPopupMenu menu;
  menu.Load(items, nullptr, 0);
  const int id = menu.Track(screenPoint);
  // Masking with allowed drops any id that is not a permitted effect, and an id of 0 comes out as
  // no effect.
  return id == 8 ? DROPEFFECT_NONE : static_cast<std::uint32_t>(id) & allowed;
}

}  // namespace

namespace {

// Copies, moves or links the items into the folder; the effect done.
std::uint32_t TransferDropped(const std::vector<std::string>& paths, const std::string& folder, std::uint32_t effect) {
  if (effect == DROPEFFECT_NONE) return DROPEFFECT_NONE;
  const TTransferKind kind = effect == DROPEFFECT_MOVE   ? TTransferKind::Move
                             : effect == DROPEFFECT_LINK ? TTransferKind::Link
                                                         : TTransferKind::Copy;
  // One item done is enough to report the effect, even if others were skipped or failed.
  return TransferItems(paths, folder, kind).Done > 0 ? effect : DROPEFFECT_NONE;
}

}  // namespace

std::uint32_t TShellFolderDropTarget::Drop(const QMimeData* data, std::uint32_t keyState, std::uint32_t allowed,
                                           QPoint screenPoint) {
  items_ = ReadShellDropItems(data);
  const std::uint32_t effect = Effect(keyState, allowed);
  // The paths are moved out so that the deferred branch can keep them after the MIME data has
  // gone.
  std::vector<std::string> paths = std::move(items_.Paths);
  items_ = TShellDropItems{};
  // Nothing may go into itself; otherwise a right-button drop asks once the
  // drag is over.
  if (effect != DROPEFFECT_NONE && (keyState & MK_RBUTTON)) {
    std::uint32_t possible = 0;
    for (std::uint32_t e : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
      if (allowed & e) possible |= e;
    // Runs from the event loop after Drop has returned. The lambda holds its own paths, folder and
    // callback and does not capture this, so the drop target may be destroyed in the meantime.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [paths = std::move(paths), folder = folder_, possible, effect, screenPoint,
                        done = OnDeferredDrop] {
                         const std::uint32_t chosen = ChooseDropEffect(screenPoint, possible, effect);
                         std::uint32_t carried = DROPEFFECT_NONE;
                         {
                           // The inner braces end the life of ask before done is called.
                           TAskBeforeOverwrite ask;
                           carried = TransferDropped(paths, folder, chosen);
                         }
                         // Called after Cancel as well, with no effect, so the receiver learns
                         // that the drop is over.
                         if (done) done(carried);
                       });
    return DROPEFFECT_NONE;
  }
  return TransferDropped(paths, folder_, effect);
}

std::unique_ptr<TShellFolderDropTarget> GetDropTargetOfAbs(PCItemIDList absolute) {
  std::string path = IdListToPath(absolute);
  struct stat st {};
  // stat follows links, so a link to a folder is a valid target; anything else, or a list without
  // a path, gives null.
  if (path.empty() || ::stat(SystemName(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return std::make_unique<TShellFolderDropTarget>(path);
}

std::unique_ptr<TShellFolderDropTarget> DesktopDropTarget() {
  PItemIDList list = nullptr;
  if (!Succeeded(GetSpecialFolderIdList(CSIDL_DESKTOPDIRECTORY, list))) return nullptr;
  // Takes over the list so that it is freed on return; the target made from it keeps only the
  // path.
  TIdListPtr owned(list);
  return GetDropTargetOfAbs(list);
}

}  // namespace qx
