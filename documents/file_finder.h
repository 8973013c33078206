#pragma once
// The file finder "File Finder", TOpen1Form: one file chooser shared by the
// document windows. The opener names itself (the client), the operation to
// call with the file list and the filter text, then shows it; the finder
// calls that operation each time the chosen file changes to another file.
// The folder comes from the "Directory" choice: the model's, the help's or
// the program's folder, or one the user picks with the drive box and
// directory list.

#include <functional>
#include <string>

#include "controls/file_list_panel.h"
#include "platform/ui/form.h"

namespace qx::documents {

class TOpen1Form : public TForm {
 public:
  TOpen1Form();

  TRadioGroup* RadioGroup1 = nullptr;
  TDriveComboBox* DriveComboBox1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  TFileListBox* FileListBox1 = nullptr;
  TFilterComboBox* FilterComboBox1 = nullptr;

  // Set by each opener before it shows the finder.
  QObject* ClientObject = nullptr;
  std::function<void(QObject* client, TFileListBox* list)> Callback;

 protected:
  void DoResize() override;

 private:
  void DirectoryClick();
  void Layout();
};

// The finder, made on first use and kept until the program ends.
TOpen1Form* Open1Form();
// Frees the finder (the program's end, tests).
void FreeOpen1Form();

inline constexpr const char* kReportFileFilter = "text|*.txt|rtf|*.rtf|All Files|*.*";
inline constexpr const char* kPictureFileFilter = "Graphics Files|*.bmp;*.gif;*.png|All Files|*.*";

}  // namespace qx::documents
