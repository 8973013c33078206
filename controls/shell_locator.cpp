/*
 * Holds one folder either as an owned ID list (kind 0) or as a special-folder number (kind 1)
 * whose list is looked up on first use. The setters free the old list, store the new state and
 * then call Change last, so a handler sees the finished locator. A list item owns its relative
 * list and derives the absolute list, name and detail texts from it on demand. Those results stay
 * cached until ClearCache or SetRelIdList, while attributes are asked of the owner's folder at
 * each call.
 */
#include "controls/shell_locator.h"

#include <sys/stat.h>

#include <QDateTime>

#include "controls/shell_texts.h"
#include "platform/core/date_time.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx {

namespace {
constexpr int kMaxInt = 2147483647;

// The short time: the long time without its seconds.
std::string ShortTimeText(TDateTime time) {
  FormatSettings fs = CurrentFormatSettings();
  std::string& f = fs.LongTimeFormat;
  auto s = f.find('s');
  if (s != std::string::npos) {
    // Also cuts the separator before the seconds by walking back to the minutes or hours:
    // "h:nn:ss" loses ":ss" and becomes "h:nn", and "h:nn:ss AMPM" becomes "h:nn AMPM".
    std::size_t start = s;
    while (start > 0 && f[start - 1] != 'n' && f[start - 1] != 'h') --start;
    std::size_t end = s;
    while (end < f.size() && (f[end] == 's' || f[end] == 'z')) ++end;
    f.erase(start, end - start);
  }
  return TimeToStr(time, fs);
}
}

TFsShellLocator::~TFsShellLocator() { ShellFree(idList_); }

PCItemIDList TFsShellLocator::GetIdList() {
  if (kind_ == 0) return idList_;
  if (kind_ == 1) {
    if (!idList_) {
      PItemIDList list = nullptr;
      // A failed lookup leaves idList_ null, so the next call tries again.
      if (Succeeded(GetSpecialFolderIdList(specialFolder_, list))) idList_ = list;
    }
    return idList_;
  }
  return nullptr;
}

void TFsShellLocator::SetIdList(PCItemIDList list) {
  std::uint8_t oldKind = kind_;
  PItemIDList old = idList_;
  kind_ = 0;
  bool changed;
  if (old) {
    // The comparison has to come before ShellFree(old). A result of kMaxInt does not count as a
    // change, and leaving kind 1 counts as one whatever the lists hold.
    int c = CompareAbsIdLists(old, list);
    changed = oldKind != 0 || (c != 0 && c != kMaxInt);
    ShellFree(old);
  } else {
    changed = oldKind != 0 || list != nullptr;
  }
  idList_ = (list && IdListSize(list) > 2) ? CopyIdList(nullptr, list) : nullptr;
  specialFolder_ = CSIDL_NONE;
  if (changed) Change();
}

void TFsShellLocator::SetSpecialFolder(std::uint8_t folder) {
  if (kind_ == 1 && specialFolder_ == folder) return;
  // The list cached for the previous folder must go, or GetIdList would keep answering it for the
  // new number.
  ShellFree(idList_);
  idList_ = nullptr;
  kind_ = 1;
  specialFolder_ = folder;
  Change();
}

std::string TFsShellLocator::GetPath() { return IdListToPath(GetIdList()); }

void TFsShellLocator::SetPath(const std::string& path) {
  PItemIDList list = nullptr;
  if (!Succeeded(PathToIdList(path, list)) || !list) {
    SetIdList(nullptr);
    return;
  }
  // SetIdList takes its own copy, so the parsed list is still owned here and is freed on return.
  TIdListPtr owned(list);
  SetIdList(list);
}

bool TFsShellLocator::IsSame(const TFsShellLocator& other) {
  if (kind_ != other.kind_) return false;
  if (this == &other) return true;
  // Kind 0 compares the lists themselves; kind 1 needs only the numbers, so no list is fetched for
  // it.
  if (kind_ == 0) return CompareAbsIdLists(idList_, other.idList_) == 0;
  return specialFolder_ == other.specialFolder_;
}

void TFsShellLocator::Assign(const TFsShellLocator* source) {
  if (!source) {
    if (idList_) {
      ShellFree(idList_);
      idList_ = nullptr;
      kind_ = 0;
      Change();
    }
    return;
  }
  // This also stops self-assignment, which would otherwise free the list before copying it.
  if (IsSame(*source)) return;
  ShellFree(idList_);
  idList_ = nullptr;
  kind_ = source->kind_;
  if (kind_ == 1)
    specialFolder_ = source->specialFolder_;
  else
    idList_ = source->idList_ ? CopyIdList(nullptr, source->idList_) : nullptr;
  Change();
}

std::string TFsShellLocator::WritePidl() const {
  // For kind 1 only the number is stored, even when its list has already been fetched.
  return WritePidlValue(kind_, specialFolder_, kind_ == 0 ? idList_ : nullptr);
}

bool TFsShellLocator::ReadPidl(const std::string& data) {
  TPidlValue v;
  if (!ReadPidlValue(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), v)) return false;
  ShellFree(idList_);
  // The value was parsed into v first, so a failure above touches nothing. release() hands the
  // list over to the locator, which frees it from now on.
  idList_ = v.IdList.release();
  kind_ = v.Kind;
  specialFolder_ = v.SpecialFolder;
  return true;
}

void TFsShellLocator::Change() {
  if (OnChange) OnChange(this);
}

// ---- list item data -----------------------------------------------------------

TFsShListData::TFsShListData(TFsShListOwner* owner, PItemIDList relIdList) : owner_(owner), relIdList_(relIdList) {}

TFsShListData::~TFsShListData() {
  ShellFree(absIdList_);
  ShellFree(relIdList_);
}

PCItemIDList TFsShListData::AbsIdList() {
  // Built once from the owner's folder at that moment; after the owner moves to another folder,
  // ClearCache is needed before this is right again.
  if (!absIdList_) absIdList_ = ConcatIdLists(nullptr, owner_ ? owner_->FolderIdList() : nullptr, relIdList_);
  return absIdList_;
}

std::uint32_t TFsShListData::Attributes() {
  const TShellFolder* folder = owner_ ? owner_->CurrentFolder() : nullptr;
  if (!folder || !relIdList_) return 0;
  std::uint32_t a = kFsItemAttributeMask;
  // A failed query answers nothing rather than the request itself.
  if (!Succeeded(folder->GetAttributesOf({relIdList_}, a))) return 0;
  return a;
}

bool TFsShListData::IsLink() { return IsShortcutFile(GetPath()); }

const std::string& TFsShListData::DisplayName() {
  // A flag marks the name as fetched, so an empty name is not asked for again.
  if (!nameFetched_) {
    const TShellFolder* folder = owner_ ? owner_->CurrentFolder() : nullptr;
    displayName_ = GetDisplayNameOf(folder, relIdList_, SHGDN_INFOLDER);
    nameFetched_ = true;
  }
  return displayName_;
}

std::string TFsShListData::GetPath() { return IdListToPath(AbsIdList()); }

// Takes ownership of the list and drops what was derived from the old one.
void TFsShListData::SetRelIdList(PItemIDList list) {
  ShellFree(relIdList_);
  relIdList_ = list;
  ClearCache();
}

void TFsShListData::ClearCache() {
  ShellFree(absIdList_);
  absIdList_ = nullptr;
  displayName_.clear();
  nameFetched_ = false;
  detailsFetched_ = false;
}

void TFsShListData::FetchDetails() {
  // Set before the early returns below, so an item without size or date is not queried again for
  // each column.
  detailsFetched_ = true;
  sizeText_.clear();
  typeText_.clear();
  modifiedText_.clear();
  std::string path = GetPath();
  std::uint32_t a = Attributes();
  if (path.empty() || (a & SFGAO_FILESYSTEM) == 0)
    typeText_ = SFsSystemFolder;
  else
    typeText_ = ShellTypeName(path);
  // Mount points (the drives) show neither size nor date.
  PCItemIDList last = LastIdListItem(relIdList_);
  if (path.empty() || path == "/" || (last && IsVirtualItem(last))) return;
  struct stat st {};
  // stat follows links; lstat is the second try, so a link with a missing target still shows its
  // own size and date.
  if (const std::string system = SystemName(path);
      ::stat(system.c_str(), &st) != 0 && ::lstat(system.c_str(), &st) != 0)
    return;
  if (!S_ISDIR(st.st_mode)) sizeText_ = FileSizeText(static_cast<std::int64_t>(st.st_size));
  // A modification time of 0 is replaced by the status change time.
  std::time_t t = st.st_mtime != 0 ? st.st_mtime : st.st_ctime;
  QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
  QDate d = local.date();
  QTime tm = local.time();
  TDateTime date = EncodeDate(d.year(), d.month(), d.day());
  TDateTime time = EncodeTime(tm.hour(), tm.minute(), tm.second(), 0);
  modifiedText_ = DateToStr(date) + " " + ShortTimeText(time);
}

std::string TFsShListData::DetailText(int column) {
  // Checked before fetching, so a column without text costs no file access.
  if (column < 1 || column > 3) return {};
  if (!detailsFetched_) FetchDetails();
  switch (column) {
    case 1: return sizeText_;
    case 2: return typeText_;
    default: return modifiedText_;
  }
}

}  // namespace qx
