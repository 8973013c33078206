/*
 * Links drive, directory, filter and file boxes so that a choice in one moves the others. A chosen
 * drive goes to the directory list, whose SetDirectory rebuilds its items and then passes the
 * folder to the file list and back to the drive box. The filter box sends only a mask. Both paths
 * end in the file list's Update, which reads the folder again and reports a changed choice. The
 * links are plain pointers that may be null, and the panel makes the boxes and connects them.
 */
#include "controls/file_list_panel.h"

#include <QKeyEvent>
#include <algorithm>

#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/shell_namespace.h"

namespace qx {

namespace {

// Empty parts are kept so that descriptions and masks stay paired: "a||b" gives "a", "" and "b",
// and an empty text gives one empty part.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

bool MatchesAnyMask(const std::string& name, const std::string& masks) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = masks.find(';', start);
    const std::string mask = Trim(masks.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    // "*.*" is taken as every file, also one without a dot in its name. Blank masks are skipped,
    // so a list of nothing but blanks matches no file.
    if (!mask.empty() && (mask == "*.*" || MatchesMask(name, mask))) return true;
    if (semi == std::string::npos) return false;
    start = semi + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget* parent) : TComboBox(parent) {
  Refill();
  OnChange = [this] {
    if (dirList_ != nullptr) dirList_->SetDirectory(IncludeTrailingPathDelimiter(Drive()));
  };
}

void TDriveComboBox::Refill() {
  // "/" is put in by hand and skipped in the loop, so it appears once and at index 0, which
  // ShowDriveOf falls back on.
  std::vector<std::string> drives{"/"};
  for (const TMountEntry& m : DriveMounts())
    if (m.MountPoint != "/") drives.push_back(m.MountPoint);
  SetItems(drives);
  SetItemIndex(0);
}

void TDriveComboBox::ShowDriveOf(const std::string& path) {
  const std::string mount = MountOfPath(path).MountPoint;
  for (int i = 0; i < Count(); ++i)
    if (Item(i) == mount) {
      SetItemIndex(i);
      return;
    }
  // A mount made since the last Refill is not among the items, so "/" stands in for it.
  SetItemIndex(0);
}

// ---------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TListBox(parent) {
  OnDblClick = [this] { Open(ItemIndex()); };
}

std::string TDirectoryListBox::ItemPath(int index) const {
  return index >= 0 && index < static_cast<int>(paths_.size()) ? paths_[index] : std::string();
}

bool TDirectoryListBox::SetDirectory(const std::string& path) {
  const std::string dir = IncludeTrailingPathDelimiter(ExpandFileName(path.empty() ? "/" : path));
  // The test comes before any member is changed, which is what leaves the list intact on a
  // refusal.
  if (!DirectoryExists(dir)) return false;
  directory_ = dir;
  // The ancestors from the root down, each a step further in, then the subfolders.
  std::vector<std::string> items;
  paths_.clear();
  std::string walked = "/";
  items.push_back("/");
  paths_.push_back("/");
  int depth = 1;
  std::size_t start = 1;
  // For "/usr/lib/" the steps add "usr" indented by 2 with path "/usr/", then "lib" indented by 4
  // with "/usr/lib/"; subfolders then get 6. The trailing slash is essential: without it find
  // would return npos, start would wrap to 0 and the loop would not end.
  while (start < dir.size()) {
    const std::size_t slash = dir.find('/', start);
    const std::string part = dir.substr(start, slash - start);
    walked += part + "/";
    items.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') + part);
    paths_.push_back(walked);
    ++depth;
    start = slash + 1;
  }
  // The last ancestor is the folder itself, so it is selected and not its first subfolder; for "/"
  // this is index 0.
  const int current = static_cast<int>(items.size()) - 1;
  for (const DirEntry& e : ListFolder(dir))
    if (e.isDir) {
      items.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') + e.name);
      // Each item gets its path at the same index in paths_, since ItemPath looks it up by
      // position and the indented text is no path.
      paths_.push_back(dir + e.name + "/");
    }
  SetItems(items);
  SetItemIndex(current);
  if (fileList_ != nullptr) fileList_->SetDirectory(dir);
  if (drive_ != nullptr) drive_->ShowDriveOf(dir);
  // Called last, so a listener finds the linked file list and drive box already moved to the new
  // folder.
  if (OnChange) OnChange();
  return true;
}

void TDirectoryListBox::SetFileList(TFileListBox* list) {
  fileList_ = list;
  // A list linked late catches up with the folder already shown; before the first SetDirectory
  // there is nothing to pass on.
  if (fileList_ != nullptr && !directory_.empty()) fileList_->SetDirectory(directory_);
}

void TDirectoryListBox::Open(int index) {
  const std::string path = ItemPath(index);
  // With no item chosen the path is empty, and SetDirectory would take that as "/" and jump to the
  // root.
  if (!path.empty()) SetDirectory(path);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Open(ItemIndex());
    return;
  }
  TListBox::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

TFilterComboBox::TFilterComboBox(QWidget* parent) : TComboBox(parent) {
  SetFilter("All files (*.*)|*.*");
  OnChange = [this] {
    if (fileList_ != nullptr) fileList_->SetMask(Mask());
  };
}

void TFilterComboBox::SetFilter(const std::string& filter) {
  filter_ = filter;
  const std::vector<std::string> parts = SplitBars(filter);
  std::vector<std::string> names;
  masks_.clear();
  // A last description without a mask is left out: "Text|*.txt|All" gives one filter. An empty
  // text gives none, so the index becomes -1 and Mask() answers "*.*".
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    names.push_back(parts[i]);
    masks_.push_back(parts[i + 1]);
  }
  SetItems(names);
  SetItemIndex(names.empty() ? -1 : 0);
  if (fileList_ != nullptr) fileList_->SetMask(Mask());
}

std::string TFilterComboBox::Mask() const {
  const int i = ItemIndex();
  return i >= 0 && i < static_cast<int>(masks_.size()) ? masks_[i] : std::string("*.*");
}

void TFilterComboBox::SetFileList(TFileListBox* list) {
  fileList_ = list;
  if (fileList_ != nullptr) fileList_->SetMask(Mask());
}

// ---------------------------------------------------------------------------

TFileListBox::TFileListBox(QWidget* parent) : TListBox(parent) {
  OnClick = [this] { Changed(); };
}

// Emptied as it goes, the list reports nothing more.
TFileListBox::~TFileListBox() { OnClick = nullptr; }

void TFileListBox::SetDirectory(const std::string& path) {
  directory_ = IncludeTrailingPathDelimiter(path);
  Update();
}

void TFileListBox::SetMask(const std::string& mask) {
  // An empty mask would match no file at all in MatchesAnyMask, so it is read as all files.
  mask_ = mask.empty() ? std::string("*.*") : mask;
  Update();
}

std::string TFileListBox::FileName() const {
  const int i = ItemIndex();
  // A list widget can have a current item that is not selected; only a selected one counts as
  // chosen.
  if (i < 0 || currentItem() == nullptr || !currentItem()->isSelected()) return {};
  return directory_ + Item(i);
}

void TFileListBox::Update() {
  std::vector<std::string> names;
  if (!directory_.empty())
    for (const DirEntry& e : ListFolder(directory_))
      if (!e.isDir && MatchesAnyMask(e.name, mask_)) names.push_back(e.name);
  SetItems(names);
  // Called directly, so a refill that drops or alters the choice is reported without a click.
  Changed();
}

void TFileListBox::Changed() {
  const std::string now = FileName();
  if (now == last_) return;
  // Stored before the call, so a listener that causes another Update is compared with the new name
  // and does not get the same change twice.
  last_ = now;
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------

TFileListPanel::TFileListPanel(QWidget* owner) : TPanel(owner) {
  TFont font;
  font.Name = "Arial";
  SetFont(font);
  resize(300, 300);
  RadioGroup = new TRadioGroup(this);
  DriveComboBox = new TDriveComboBox(this);
  DirectoryListBox = new TDirectoryListBox(this);
  FilterComboBox = new TFilterComboBox(this);
  FileListBox = new TFileListBox(this);
  // The directory list has no folder yet, so this link passes nothing on; the filter link below
  // does set the file list's mask at once.
  DirectoryListBox->SetFileList(FileListBox);
  DirectoryListBox->SetDriveCombo(DriveComboBox);
  DriveComboBox->SetDirList(DirectoryListBox);
  FilterComboBox->SetFileList(FileListBox);
  RadioGroup->OnClick = [this] { LookInClick(); };
  Layout();
}

TFileListPanel::~TFileListPanel() = default;

void TFileListPanel::InitLookIn() {
  RadioGroup->SetColumns(1);
  RadioGroup->SetCaption("Look in:");
  // The order of these items is what the cases in LookInClick count on.
  RadioGroup->SetItems({"Model Directory", "User Specified Directory", "World Wide Web"});
  RadioGroup->SetItemIndex(0);
}

void TFileListPanel::LookInClick() {
  switch (RadioGroup->ItemIndex()) {
    case 0:
      DriveComboBox->SetVisible(true);
      DirectoryListBox->SetVisible(true);
      DriveComboBox->SetEnabled(false);
      DirectoryListBox->SetEnabled(false);
      // The folder goes straight to the file list; the directory list keeps its own folder and is
      // only greyed out.
      FileListBox->SetDirectory(ModelDirectory);
      break;
    case 1:
      DriveComboBox->SetVisible(true);
      DirectoryListBox->SetVisible(true);
      DriveComboBox->SetEnabled(true);
      DirectoryListBox->SetEnabled(true);
      break;
    case 2:
      DriveComboBox->SetVisible(false);
      DirectoryListBox->SetVisible(false);
      if (OnWorldWideWeb) OnWorldWideWeb(this);
      break;
    default: break;
  }
}

void TFileListPanel::resizeEvent(QResizeEvent* e) {
  TPanel::resizeEvent(e);
  Layout();
}

void TFileListPanel::Layout() {
  // The right column takes the odd pixel: a width of 301 gives 150 and 151. Both lists start at
  // 119, below the boxes at 100, so a height of 300 leaves them 181, and one under 119 leaves 0
  // instead of a negative size.
  const int w = width(), h = height(), a = w / 2;
  RadioGroup->SetBounds(0, 0, a, 100);
  DriveComboBox->SetBounds(0, 100, a, DriveComboBox->Height());
  DirectoryListBox->SetBounds(0, 119, a, std::max(0, h - 119));
  FilterComboBox->SetBounds(a, 100, w - a, FilterComboBox->Height());
  FileListBox->SetBounds(a, 119, w - a, std::max(0, h - 119));
}

}  // namespace qx
