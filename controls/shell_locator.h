#pragma once
// The shell locator TFsShellLocator (one folder, named by an absolute ID
// list or a special-folder number, stored as the form property "Pidl") and
// TFsShListData, the data behind one item of the shell file list: its
// lists, name, attributes and the "Size", "Type" and "Modified" texts.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/item_id_lists.h"
#include "platform/ui/shell_namespace.h"

namespace qx {

class TFsShellLocator {
 public:
  TFsShellLocator() = default;
  virtual ~TFsShellLocator();
  TFsShellLocator(const TFsShellLocator&) = delete;
  TFsShellLocator& operator=(const TFsShellLocator&) = delete;

  std::uint8_t Kind() const { return kind_; }
  std::uint8_t SpecialFolder() const { return specialFolder_; }

  // Kind 0: the list (nullptr = the desktop); kind 1: the special folder's
  // list, fetched once; nullptr when it cannot be located.
  PCItemIDList GetIdList();
  // Takes a copy (an empty list is kept as nullptr); the caller keeps its
  // own. Change runs when the folder really changes.
  void SetIdList(PCItemIDList list);
  void SetSpecialFolder(std::uint8_t folder);
  std::string GetPath();
  // A path that cannot be parsed moves the locator to the desktop.
  void SetPath(const std::string& path);
  void Clear() { SetIdList(nullptr); }
  bool IsSame(const TFsShellLocator& other);
  // nullptr: back to the desktop; another locator: a copy of it.
  void Assign(const TFsShellLocator* source);

  // The stored "Pidl" value; written only when HasPidlValue.
  bool HasPidlValue() const { return kind_ != 0 || idList_ != nullptr; }
  std::string WritePidl() const;
  // False (the locator unchanged) for a value that is cut short or whose
  // list does not fit its size. Reading runs no Change.
  bool ReadPidl(const std::string& data);

  std::function<void(TFsShellLocator*)> OnChange;

 protected:
  virtual void Change();

 private:
  std::uint8_t kind_ = 0;
  PItemIDList idList_ = nullptr;
  std::uint8_t specialFolder_ = 0;
};

// What an item's data asks of its file list.
class TFsShListOwner {
 public:
  virtual ~TFsShListOwner() = default;
  // The list's current folder (absolute list) and its bound folder.
  virtual PCItemIDList FolderIdList() const = 0;
  virtual const TShellFolder* CurrentFolder() const = 0;
};

// The attribute request of an item.
inline constexpr std::uint32_t kFsItemAttributeMask = 0xF00F0037u;

class TFsShListData {
 public:
  // Takes ownership of the relative list.
  TFsShListData(TFsShListOwner* owner, PItemIDList relIdList);
  ~TFsShListData();
  TFsShListData(const TFsShListData&) = delete;
  TFsShListData& operator=(const TFsShListData&) = delete;

  PCItemIDList RelIdList() const { return relIdList_; }
  PCItemIDList AbsIdList();
  // Asked of the folder each time; 0 when the folder cannot answer.
  std::uint32_t Attributes();
  bool IsFolder() { return (Attributes() & SFGAO_FOLDER) != 0; }
  bool CanRename() { return (Attributes() & SFGAO_CANRENAME) != 0; }
  bool IsLink();
  const std::string& DisplayName();
  std::string GetPath();
  void SetRelIdList(PItemIDList list);
  void ClearCache();
  // Column 0 empty; 1 size, 2 type, 3 modified; others empty.
  std::string DetailText(int column);

 private:
  void FetchDetails();
  TFsShListOwner* owner_;
  PItemIDList absIdList_ = nullptr;
  PItemIDList relIdList_ = nullptr;
  std::string displayName_;
  bool nameFetched_ = false;
  bool detailsFetched_ = false;
  std::string sizeText_, typeText_, modifiedText_;
};

}  // namespace qx
