#pragma once
// "Application Manager": what there is to know about the running model
// application — its about text, the versions, the directories, the start-up
// history and, on the developer's machine, the loaded files, the number of
// periods and the Model Date, saving, and the page of command links.

#include <QTabWidget>
#include <QTextEdit>

#include "platform/ui/form.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"

namespace qx::skin {
class ToxButton;
}

namespace qx::shell {


class TAppManForm : public qx::TForm {
 public:
  TAppManForm();

  QTabWidget* PageControl1 = nullptr;
  QWidget* AboutPage = nullptr;
  QWidget* VersionPage = nullptr;
  QWidget* DirectoriesPage = nullptr;
  QWidget* HistoryPage = nullptr;
  QWidget* FilesPage = nullptr;
  std::array<qx::TPanel*, 4> Margins{};  // left, right, top, bottom
  QTextEdit* RichEdit1 = nullptr;        // the about text

  qx::TEdit* RequiredVersionEdit = nullptr;
  qx::TEdit* ProgramVersionEdit = nullptr;
  qx::TEdit* ProgramLocationEdit = nullptr;
  qx::TEdit* UpdaterVersionEdit = nullptr;
  qx::TEdit* UpdaterLocationEdit = nullptr;

  qx::TEdit* BaseDirectoryEdit = nullptr;
  qx::TEdit* ModelDirectoryEdit = nullptr;
  qx::TEdit* WriteDirectoryEdit = nullptr;
  qx::TEdit* ProgramDirectoryEdit = nullptr;
  qx::TEdit* HomePageEdit = nullptr;

  qx::TMemo* HistoryMemo = nullptr;

  qx::TLabel* LoadedLabel = nullptr;  // "Model Loaded" or "File Loaded"
  qx::TSpinEdit* NobsEdit = nullptr;
  qx::TButton* SetButton = nullptr;
  qx::TSpinEdit* ModelDateEdit = nullptr;
  qx::TButton* SaveDataButton = nullptr;
  qx::TButton* HtmlButton = nullptr;
  qx::TMemo* LoadedFilesMemo = nullptr;
  qx::TButton* SaveApplicationButton = nullptr;
  qx::TLabel* SecurityLabel = nullptr;
  qx::skin::ToxButton* ExitButton = nullptr;

  // Fetches the application's "about.rtf" into the about box.
  void FormCreate();
  void FormActivate();
  void FormResize();
  void SetClick();
  void ModelDateChange();
  void HtmlClick();
  void SaveApplicationClick();

  void DoActivate() override;
  void DoResize() override;

 private:
  bool filling_ = false;
};

// The application's manager, made on first use, and its modal run.
TAppManForm& AppManForm();
void ShowApplicationManager();

}  // namespace qx::shell
