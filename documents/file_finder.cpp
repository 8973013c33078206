/*
 * Wires the chooser's controls into a chain: drive box to directory list to file list, with the
 * filter box also acting on the file list. The fixed folders go straight to the file list. One
 * shared form serves its openers, so ClientObject and Callback hold whatever was set last.
 */
#include "documents/file_finder.h"

#include <QPointer>
#include <algorithm>

#include "engine/directories.h"

namespace qx::documents {

TOpen1Form::TOpen1Form() {
  SetCaption("File Finder");
  SetClientSize(420, 300);
  QWidget* c = Client();
  RadioGroup1 = new TRadioGroup(c, "Directory");
  RadioGroup1->SetItems({"Model Directory", "Help Directory", "Program Directory", "User Specified Directory"});
  DriveComboBox1 = new TDriveComboBox(c);
  DirectoryListBox1 = new TDirectoryListBox(c);
  FileListBox1 = new TFileListBox(c);
  FilterComboBox1 = new TFilterComboBox(c);
  DriveComboBox1->SetDirList(DirectoryListBox1);
  DirectoryListBox1->SetDriveCombo(DriveComboBox1);
  DirectoryListBox1->SetFileList(FileListBox1);
  FilterComboBox1->SetFileList(FileListBox1);
  DriveComboBox1->SetVisible(false);
  DirectoryListBox1->SetVisible(false);
  RadioGroup1->OnClick = [this] { DirectoryClick(); };
  // Both members are read at each change, so a later opener needs no rewiring; an empty file name
  // is not reported.
  FileListBox1->OnChange = [this] {
    if (!FileListBox1->FileName().empty() && Callback) Callback(ClientObject, FileListBox1);
  };
  Layout();
}

void TOpen1Form::DoResize() {
  Layout();
  TForm::DoResize();
}

void TOpen1Form::Layout() {
  // The right column takes w - a, so an odd width loses no pixel: 421 splits into 210 and 211.
  const int w = ClientWidth(), h = ClientHeight(), a = w / 2;
  RadioGroup1->SetBounds(0, 0, a, 110);
  DriveComboBox1->SetBounds(0, 112, a, 22);
  DirectoryListBox1->SetBounds(0, 136, a, std::max(0, h - 136));
  FilterComboBox1->SetBounds(a, 0, w - a, 22);
  FileListBox1->SetBounds(a, 24, w - a, std::max(0, h - 24));
}

void TOpen1Form::DirectoryClick() {
  DriveComboBox1->SetVisible(false);
  DirectoryListBox1->SetVisible(false);
  switch (RadioGroup1->ItemIndex()) {
    case 0: FileListBox1->SetDirectory(engine::ModelDirectory); break;
    case 1: FileListBox1->SetDirectory(engine::HelpDirectory); break;
    case 2: FileListBox1->SetDirectory(engine::ProgramDirectory); break;
    case 3:
      DriveComboBox1->SetVisible(true);
      DirectoryListBox1->SetVisible(true);
      // Only an empty directory starts at the root; a folder picked earlier is kept.
      if (DirectoryListBox1->Directory().empty()) DirectoryListBox1->SetDirectory("/");
      FileListBox1->SetDirectory(DirectoryListBox1->Directory());
      break;
    default: break;
  }
}

namespace {
// Becomes null when the form is destroyed, so the next Open1Form call builds a new one.
QPointer<TOpen1Form> finder;
}

TOpen1Form* Open1Form() {
  if (!finder) finder = new TOpen1Form;
  return finder;
}

void FreeOpen1Form() { delete finder.data(); }

}  // namespace qx::documents
