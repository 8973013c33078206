#pragma once
// File choosing controls over the file system and the panel that combines them:
//  - TDriveComboBox: "/" and the mounted file systems;
//  - TDirectoryListBox: a folder's ancestors and subfolders, opened by a
//    double click or Enter;
//  - TFilterComboBox: the filters of a filter text "text|*.txt|All Files|*.*";
//  - TFileListBox: the files of a folder that match a mask ("*.bmp;*.png"),
//    reporting each change of the chosen file;
//  - TFileListPanel: a "Look in:" choice above a drive box and directory list
//    on the left, a filter box and file list on the right.
// Linked, a drive box moves its directory list, a directory list its file
// list, and a filter box sets its file list's mask.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/standard_controls.h"

namespace qx {

class TDirectoryListBox;
class TFileListBox;

class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(QWidget* parent);
  // "/" first, then the mount points.
  void Refill();
  std::string Drive() const { return Text(); }
  void SetDirList(TDirectoryListBox* list) { dirList_ = list; }
  // Shows the mount that holds Path.
  void ShowDriveOf(const std::string& path);

 private:
  TDirectoryListBox* dirList_ = nullptr;
};

class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(QWidget* parent);
  const std::string& Directory() const { return directory_; }
  // Shows Path (ending in "/"); a folder that does not exist is refused and
  // leaves the list as it was.
  bool SetDirectory(const std::string& path);
  void SetFileList(TFileListBox* list);
  void SetDriveCombo(TDriveComboBox* drive) { drive_ = drive; }
  // The folder an item stands for.
  std::string ItemPath(int index) const;
  std::function<void()> OnChange;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Open(int index);
  std::string directory_;
  std::vector<std::string> paths_;
  TFileListBox* fileList_ = nullptr;
  TDriveComboBox* drive_ = nullptr;
};

class TFilterComboBox : public TComboBox {
 public:
  explicit TFilterComboBox(QWidget* parent);
  const std::string& Filter() const { return filter_; }
  // "Description|mask|Description|mask..."; the first filter is chosen.
  void SetFilter(const std::string& filter);
  // The chosen filter's mask ("*.*" when there is none).
  std::string Mask() const;
  void SetFileList(TFileListBox* list);

 private:
  std::string filter_;
  std::vector<std::string> masks_;
  TFileListBox* fileList_ = nullptr;
};

class TFileListBox : public TListBox {
 public:
  explicit TFileListBox(QWidget* parent);
  ~TFileListBox() override;
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& path);
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask);
  // The chosen file's full path; "" when none is chosen.
  std::string FileName() const;
  void Update();
  // Fired whenever FileName changes (also to "" when a refill drops the choice).
  std::function<void()> OnChange;

 private:
  void Changed();
  std::string directory_;
  std::string mask_ = "*.*";
  std::string last_;
};

class TFileListPanel : public TPanel {
 public:
  // Made on Owner, which is also its parent: 300 by 300 pixels in "Arial".
  explicit TFileListPanel(QWidget* owner);
  ~TFileListPanel() override;

  // "Look in:": "Model Directory", "User Specified Directory", "World Wide Web".
  void InitLookIn();

  TRadioGroup* RadioGroup = nullptr;
  TDriveComboBox* DriveComboBox = nullptr;
  TDirectoryListBox* DirectoryListBox = nullptr;
  TFilterComboBox* FilterComboBox = nullptr;
  TFileListBox* FileListBox = nullptr;

  // The model's folder, for "Model Directory" (set by the embedder).
  std::string ModelDirectory;
  std::function<void(TFileListPanel*)> OnWorldWideWeb;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void LookInClick();
  void Layout();
};

}  // namespace qx
