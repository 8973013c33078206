#pragma once
// "Setup": the installation as it stands (the program and its folder, the
// desktop's association for project archives, the versions) and, on the
// developer's machine, the feature switches, the write directory, the home
// page and the view colours, saved to the settings file.

#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <array>
#include <memory>
#include <string>

#include "platform/core/file_types.h"
#include "platform/ui/color_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

namespace qx {
class TFsShellList;
}
namespace qx::skin {
class ToxButton;
}

namespace qx::shell {

// The feature list's items, in order (item i is switch i).
extern const std::array<const char*, 40> kFeatureItems;
// The colour of the colour grids' cell C (0..15): the first and the last
// eight entries of the 20-entry system palette.
TColor PaletteCellColor(int c);

class TSetupForm : public qx::TForm {
 public:
  TSetupForm();
  ~TSetupForm() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* FilesPage = nullptr;        // "Files Installed"
  QWidget* AssociationPage = nullptr;  // "qx0 File Association"
  QWidget* VersionPage = nullptr;      // "Version"
  QWidget* ScreenPage = nullptr;       // "Screen"
  QWidget* LocationsPage = nullptr;    // "File Locations"
  QWidget* FeaturesPage = nullptr;     // "Features"
  std::array<qx::TPanel*, 4> Margins{};  // left, right, top, bottom
  qx::TPanel* Panel1 = nullptr;          // the client panel the margins follow

  qx::TEdit* ProgramEdit = nullptr;
  qx::TFsShellList* ShellList1 = nullptr;
  qx::skin::ToxButton* oxButton1 = nullptr;  // "Refresh"

  qx::TEdit* IdEdit = nullptr;
  qx::TEdit* DescriptionEdit = nullptr;
  qx::TEdit* EditFlagsEdit = nullptr;
  qx::TEdit* AssociationProgramEdit = nullptr;
  qx::TCheckBox* CheckBox1 = nullptr;  // "Open automatically with no dialog"
  qx::TListView* ListView1 = nullptr;  // "Verb", "Name", "Command", "DDE"

  qx::TEdit* ProgramVersionEdit = nullptr;
  qx::TEdit* InstallationVersionEdit = nullptr;
  qx::TEdit* InstallationLocationEdit = nullptr;
  qx::TEdit* VersionProgramEdit = nullptr;

  qx::TRadioGroup* ScreenSizeGroup = nullptr;  // nothing is bound to it
  std::array<qx::TColorGrid*, 5> ColorGrids{};  // "Frame", "Title", "Font", "Date", "Pen"

  qx::TEdit* HomePageEdit = nullptr;
  qx::TEdit* HelpDirectoryEdit = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Program Directory"
  QRadioButton* RadioButton2 = nullptr;  // "Specify:"
  qx::TEdit* DirectoryEdit = nullptr;
  qx::TEdit* ProgramDirectoryEdit = nullptr;
  qx::TEdit* ModelDirectoryEdit = nullptr;

  QListWidget* Box1 = nullptr;  // the features

  qx::skin::ToxButton* BitBtn1 = nullptr;  // "Save"
  qx::skin::ToxButton* BitBtn2 = nullptr;  // "Exit"

  // The ".qx0" registration the form shows.
  qx::TRegExt RegExt1;
  qx::TRegFileType RegFileType1;

  void FormCreate();
  void FormShow();
  void FormActivate();
  void BitBtn1Click();
  void BitBtn2Click();
  void Box1ClickCheck();
  void RadioButton1Click();
  void RadioButton2Click();
  void Edit3Change();
  void ColorGridChange(int grid);
  void CheckBox1Click();
  void oxButton1Click();
  void Panel1Resize();

  void DoShow() override;
  void DoActivate() override;
  void DoResize() override;

  // The page the next showing opens on (its caption; empty: the page last
  // shown); its tab shows for that showing even where it is hidden.
  std::string OpenOnPage;

 private:
  bool filling_ = false;
};

// The application's settings form, made on first use, and its modal run;
// with Page, the form opens on the page of that caption (a page whose tab
// is hidden off the developer's machine shows all the same, without a tab).
TSetupForm& SetupForm();
void ShowSettingsForm(const std::string& page = {});

}  // namespace qx::shell
