/*
 * Runs a tabbed setup dialog whose controls are built once and refilled from the engine's
 * variables, the Features array and the registry. FormShow fills the file association and picks
 * the tab; FormActivate fills the directories, versions and feature boxes. While they do so
 * filling_ is set, which keeps the change handlers from writing half-filled controls back. Changes
 * to the features, the colours and the home page address reach their variables at once, and the
 * "Save" button writes to the INI file. Panel1Resize keeps the fixed-size pages centred.
 */
#include "shell/dialogs/settings_form.h"

#include <algorithm>

#include <QSignalBlocker>

#include "controls/shell_list.h"
#include "engine/directories.h"
#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "shell/views/view_base.h"
#include "skin/windowed_button.h"

namespace qx::shell {

namespace eng = qx::engine;

// The position counts, not the number in the text: item i stands for Features[i] and for character
// i of the saved "Features" string. An item put in the middle would shift the meaning of the
// settings already saved after it.
const std::array<const char*, 40> kFeatureItems = {
    "1 - Load & Go",
    "2 - ",
    "3 - Editor - Lists",
    "4 - ",
    "5 - Help System Exit Button",
    "6 - Correlation Meter",
    "7",
    "8",
    "9 - ",
    "10 - Econometrics",
    "11",
    "12",
    "13 - Spreadsheet 1",
    "14 - GIF enable",
    "15 - HTTP with OCX",
    "16",
    "17 - VerazUroru Test Buttons",
    "18 - Clipboard Text Format",
    "19 - Test Input File",
    "20 - Test Help Pages",
    "21- Spreadsheet Designer",
    "22 - VW Bookmarks",
    "23 - Write Enabled",
    "24 - Automatic Internet Update",
    "25",
    "26 - VW",
    "27 - PageViewer Help",
    "28 - PageViewer Preface",
    "29 - PageViewer Doc1",
    "30 - Equation Convergence",
    "31",
    "32",
    "33",
    "34",
    "35",
    "36",
    "37",
    "38",
    "39",
    "40",
};

// Both the painting of the grid cells and the handling of a click go through here, so the colour
// seen is the colour set. An index out of range is clamped: -1 gives black and 16 gives white.
TColor PaletteCellColor(int c) {
  // Entries 0..7 and 12..19 of the system palette.
  static constexpr TColor kPalette[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy,    clPurple, clTeal, clSilver,
                                          clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  return kPalette[std::clamp(c, 0, 15)];
}

namespace {

// The pages keep this size whatever the window's; a resize only moves them and changes the
// margins.
constexpr int kSetupAreaWidth = 600;
constexpr int kSetupAreaHeight = 400;
// The band under the pages that holds "Save" and "Exit".
constexpr int kSetupButtonBand = 40;
// The margins beside the pages, and above the pages and below their
// buttons, at the form's own size.
constexpr int kSetupSideMargin = 20;
constexpr int kSetupMargin = 8;

// The program file as the desktop names it.
std::string ProgramPath() {
  // Falls back on word 0 of the command line when no program file name is known.
  const std::string p = ProgramFileName();
  return p.empty() ? ParamWord(0) : p;
}

}  // namespace

// The controls come first and FormCreate last, because it hides tabs and the "Save" button and
// lays everything out, and so needs them all to exist.
TSetupForm::TSetupForm() : TForm(qx::fsNormal) {
  SetCaption("Setup");
  SetBorderStyle(qx::bsSizeable);
  // That is 640 by 456: 600 plus two margins of 20, and 400 plus the band of 40 plus two margins
  // of 8.
  SetClientSize(kSetupAreaWidth + 2 * kSetupSideMargin, kSetupAreaHeight + kSetupButtonBand + 2 * kSetupMargin);
  Panel1 = new qx::TPanel(Client(), "");
  Panel1->SetBevelOuter(qx::bvNone);
  QWidget* c = Panel1;
  // The margins that keep the pages centred read as the form's own face:
  // no edge of theirs draws a band around the pages.
  for (auto& m : Margins) {
    m = new qx::TPanel(c, "");
    m->SetBevelOuter(qx::bvNone);
  }

  PageControl1 = new QTabWidget(c);
  FilesPage = new QWidget();
  AssociationPage = new QWidget();
  VersionPage = new QWidget();
  ScreenPage = new QWidget();
  LocationsPage = new QWidget();
  FeaturesPage = new QWidget();
  PageControl1->addTab(FilesPage, "Files Installed");
  PageControl1->addTab(AssociationPage, "qx0 File Association");
  PageControl1->addTab(VersionPage, "Version");
  PageControl1->addTab(ScreenPage, "Screen");
  PageControl1->addTab(LocationsPage, "File Locations");
  PageControl1->addTab(FeaturesPage, "Features");

  // "Files Installed"
  ProgramEdit = LabelledEdit(FilesPage, "Program", 8);
  auto* listTitle = new qx::TLabel(FilesPage, "Complete File List");
  listTitle->setGeometry(12, 56, 300, 18);
  ShellList1 = new qx::TFsShellList(FilesPage);
  ShellList1->SetViewStyle(qx::vsReport);
  ShellList1->setGeometry(12, 74, 560, 250);
  oxButton1 = DialogButton(FilesPage, "Refresh", [this] { oxButton1Click(); });
  oxButton1->setGeometry(12, 332, 90, 25);

  // "qx0 File Association"
  auto* heading = new qx::TLabel(AssociationPage, "QX0 Association from Registry");
  heading->setGeometry(12, 4, 300, 18);
  IdEdit = LabelledEdit(AssociationPage, "Id", 24);
  DescriptionEdit = LabelledEdit(AssociationPage, "Description", 68);
  EditFlagsEdit = LabelledEdit(AssociationPage, "EditFlags", 112);
  AssociationProgramEdit = LabelledEdit(AssociationPage, "Program", 156);
  CheckBox1 = new qx::TCheckBox(AssociationPage, "Open automatically with no dialog");
  CheckBox1->setGeometry(12, 202, 300, 20);
  CheckBox1->OnClick = [this] { CheckBox1Click(); };
  ListView1 = new qx::TListView(AssociationPage);
  ListView1->SetColumns({"Verb", "Name", "Command", "DDE"});
  ListView1->SetShowColumnHeaders(true);
  ListView1->setGeometry(12, 228, 560, 130);

  // "Version"
  ProgramVersionEdit = LabelledEdit(VersionPage, "Program Version", 8);
  InstallationVersionEdit = LabelledEdit(VersionPage, "Installation Version", 56);
  InstallationLocationEdit = LabelledEdit(VersionPage, "Location", 104);
  VersionProgramEdit = LabelledEdit(VersionPage, "Program", 152);

  // "Screen"
  ScreenSizeGroup = new qx::TRadioGroup(ScreenPage, "Screen Size");
  ScreenSizeGroup->SetItems({"Full Screen", "800 x 600", "640 x 480", "560 x 420", "560 x 300"});
  ScreenSizeGroup->setGeometry(12, 8, 150, 150);
  auto* colours = new qx::TPanel(ScreenPage, "");
  colours->setGeometry(172, 8, 400, 340);
  auto* coloursTitle = new qx::TLabel(colours, "Colors");
  coloursTitle->setGeometry(8, 2, 100, 18);
  // The order must match the switch in ColorGridChange, which knows a grid only by its index here.
  const char* gridNames[] = {"Frame", "Title", "Font", "Date", "Pen"};
  for (int i = 0; i < 5; ++i) {
    auto* label = new qx::TLabel(colours, gridNames[i]);
    // Rows stand 62 pixels apart, so the fifth grid runs from 272 to 328 and still fits the
    // panel's height of 340.
    label->setGeometry(8, 24 + i * 62, 60, 18);
    ColorGrids[static_cast<std::size_t>(i)] = new qx::TColorGrid(colours);
    // Each cell shows the colour a click on it sets.
    std::array<TColor, 16> cells{};
    for (int c = 0; c < 16; ++c) cells[static_cast<std::size_t>(c)] = PaletteCellColor(c);
    ColorGrids[static_cast<std::size_t>(i)]->SetColors(cells);
    ColorGrids[static_cast<std::size_t>(i)]->setGeometry(72, 24 + i * 62, 112, 56);
    ColorGrids[static_cast<std::size_t>(i)]->OnChange = [this, i] { ColorGridChange(i); };
  }

  // "File Locations"
  HomePageEdit = LabelledEdit(LocationsPage, "Quorlix Home Page", 8, false);
  HomePageEdit->OnChange = [this] { Edit3Change(); };
  HelpDirectoryEdit = LabelledEdit(LocationsPage, "Help Directory", 52, false);
  // Set before the handler is attached: Edit3Change running at this point could copy the still
  // empty home page edit over HomePageAddress.
  HelpDirectoryEdit->SetText("help\\");
  HelpDirectoryEdit->OnChange = [this] { Edit3Change(); };
  auto* disk = new qx::TPanel(LocationsPage, "");
  disk->setGeometry(12, 98, 560, 96);
  auto* diskTitle = new qx::TLabel(disk, "Write-Enabled Disk");
  diskTitle->setGeometry(8, 2, 200, 18);
  RadioButton1 = new QRadioButton("Program Directory", disk);
  RadioButton1->setGeometry(8, 22, 200, 20);
  // Qt's own exclusion is off for both buttons; RadioButton1Click and RadioButton2Click keep
  // exactly one of them checked.
  RadioButton1->setAutoExclusive(false);
  RadioButton2 = new QRadioButton("Specify:", disk);
  RadioButton2->setGeometry(8, 46, 200, 20);
  RadioButton2->setAutoExclusive(false);
  QObject::connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  QObject::connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  DirectoryEdit = new qx::TEdit(disk);
  DirectoryEdit->setGeometry(8, 68, 540, 22);
  ProgramDirectoryEdit = LabelledEdit(LocationsPage, "Program Directory", 200);
  ModelDirectoryEdit = LabelledEdit(LocationsPage, "Model Directory", 244);

  // "Features": two columns of check boxes.
  Box1 = new QListWidget(FeaturesPage);
  Box1->setGeometry(8, 8, 576, 350);
  Box1->setFlow(QListView::TopToBottom);
  Box1->setWrapping(true);
  Box1->setResizeMode(QListView::Adjust);
  Box1->setGridSize(QSize(280, 16));
  for (const char* item : kFeatureItems) {
    auto* it = new QListWidgetItem(QString::fromLatin1(item), Box1);
    it->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    it->setCheckState(Qt::Unchecked);
  }
  // Connected after the items are made, so that their first, unchecked state is not copied over
  // Features.
  QObject::connect(Box1, &QListWidget::itemChanged, this, [this] {
    if (!filling_) Box1ClickCheck();
  });

  BitBtn1 = DialogButton(c, "Save", [this] { BitBtn1Click(); });
  // Made last of the controls, since Panel1Resize takes this pointer as the sign that the form is
  // complete.
  BitBtn2 = DialogButton(c, "Exit", [this] { BitBtn2Click(); });
  // A click on the form's own background saves too.
  OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
    // Where "Save" is hidden, as on a machine that is not the developer's, a click on the
    // background does nothing.
    if (b == Qt::LeftButton && BitBtn1->isVisible()) BitBtn1Click();
  };

  RegExt1.SetExt(".qx0");
  // RegExt1 is given the address of RegFileType1, and FormShow reads the results from there.
  RegExt1.SetRegFileType(&RegFileType1);
  FormCreate();
}

// Takes the address back before the members are destroyed, so that RegExt1 does not hold a pointer
// to a RegFileType1 that has gone.
TSetupForm::~TSetupForm() { RegExt1.SetRegFileType(nullptr); }

void TSetupForm::FormCreate() {
  if (!DeveloperMachine) {
    // A hidden tab keeps its index and caption, so FormShow can still find it and bring it back
    // when it is asked for by name.
    for (QWidget* page : {LocationsPage, ScreenPage, FeaturesPage})
      PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    BitBtn1->setVisible(false);
  }
  PageControl1->setCurrentWidget(FilesPage);
  Panel1Resize();
}

void TSetupForm::DoShow() {
  qx::TForm::DoShow();
  FormShow();
}

void TSetupForm::FormShow() {
  filling_ = true;
  // Must come before the lines below, which show what this call leaves in RegFileType1.
  RegExt1.ReadFromRegistry();
  IdEdit->SetText(RegFileType1.Id());
  DescriptionEdit->SetText(RegFileType1.Desc);
  EditFlagsEdit->SetText("0x" + EditFlagsToHex(RegFileType1.EditFlags));
  {
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->SetChecked(RegFileType1.EditFlags.count(TRegEditFlags::efNoOpenSave) > 0);
  }
  ListView1->Clear();
  for (int i = 0; i < RegFileType1.Commands.Count(); ++i) {
    const TRegShellCommand& cmd = RegFileType1.Commands.Items(i);
    const int row = ListView1->Add(cmd.Name);
    ListView1->SetCell(row, 1, cmd.Caption);
    ListView1->SetCell(row, 2, cmd.Command);
    ListView1->SetCell(row, 3, cmd.UsesDDE ? "+" : "");
  }
  AssociationProgramEdit->SetText(ProgramPath());
  ProgramEdit->SetText(ProgramPath());
  // Repeated at each show because the form lives on between runs, and an earlier request through
  // OpenOnPage may have brought one of these pages back.
  if (!DeveloperMachine) {
    for (QWidget* page : {LocationsPage, FeaturesPage})
      PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    BitBtn1->setVisible(false);
  }
  // The request is matched against the tab's caption, for example "Screen", and shows the page
  // even where it is normally hidden. Without a match, or with an empty request, the current tab
  // stays.
  for (int i = 0; i < PageControl1->count() && !OpenOnPage.empty(); ++i) {
    if (PageControl1->tabText(i).toStdString() != OpenOnPage) continue;
    PageControl1->setTabVisible(i, true);
    PageControl1->setCurrentIndex(i);
  }
  // A request holds for one show only.
  OpenOnPage.clear();
  filling_ = false;
}

void TSetupForm::DoActivate() {
  qx::TForm::DoActivate();
  FormActivate();
}

// Runs at each activation and not just at the first show, so the fields take up the engine's
// current values again whenever the window is activated.
void TSetupForm::FormActivate() {
  // Checking a box raises itemChanged, and Box1ClickCheck copies all the boxes. Without this
  // guard, setting the first box could overwrite Features[1] and those after it with the old state
  // of their boxes before the loop below has read them.
  filling_ = true;
  ProgramDirectoryEdit->SetText(eng::ProgramDirectory);
  ModelDirectoryEdit->SetText(eng::ModelDirectory);
  HomePageEdit->SetText(eng::HomePageAddress);
  // There is no separate flag for the choice: a write directory that differs from the program
  // directory means "Specify:".
  if (eng::WriteDirectory != eng::ProgramDirectory) {
    DirectoryEdit->SetText(eng::WriteDirectory);
    RadioButton2->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to enable the edit and
    // clear the other button.
    RadioButton2Click();
  } else {
    RadioButton1->setChecked(true);
    RadioButton1Click();
  }
  for (int i = 0; i < Box1->count(); ++i)
    Box1->item(i)->setCheckState(Features[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  ShellList1->Folder().SetPath(eng::ProgramDirectory);
  ProgramVersionEdit->SetText(eng::ProgramVersion);
  InstallationVersionEdit->SetText(eng::UpdaterVersion);
  InstallationLocationEdit->SetText(eng::UpdaterLocation);
  VersionProgramEdit->SetText(ProgramPath());
  filling_ = false;
}

// Copies every box, not just the one that changed, and so must not run while the boxes are being
// filled. The new values count at once, without "Save".
void TSetupForm::Box1ClickCheck() {
  for (int i = 0; i < Box1->count() && i < FeatureCount; ++i)
    Features[static_cast<std::size_t>(i)] = Box1->item(i)->checkState() == Qt::Checked;
}

void TSetupForm::RadioButton1Click() {
  // With auto-exclusion off, a click on the button already checked unchecks it; checking it again
  // keeps one of the two on.
  RadioButton1->setChecked(true);
  DirectoryEdit->setEnabled(false);
  QPalette p = DirectoryEdit->palette();
  // The button colour as background makes the disabled edit look greyed out.
  p.setColor(QPalette::Base, DirectoryEdit->palette().color(QPalette::Button));
  DirectoryEdit->setPalette(p);
  RadioButton2->setChecked(false);
}

void TSetupForm::RadioButton2Click() {
  RadioButton2->setChecked(true);
  DirectoryEdit->setEnabled(true);
  // An empty palette drops the grey set by RadioButton1Click and lets the edit inherit its normal
  // colours again.
  DirectoryEdit->setPalette(QPalette());
  RadioButton1->setChecked(false);
}

void TSetupForm::Edit3Change() {
  // Filling the edit from HomePageAddress must not count as the user's typing.
  if (!filling_) eng::HomePageAddress = HomePageEdit->Text();
}

void TSetupForm::ColorGridChange(int grid) {
  // With grid 1 ("Title") and cell 9 chosen, ViewTitleColor becomes clRed. The default case below
  // serves grid 4, "Pen".
  const TColor color = PaletteCellColor(ColorGrids[static_cast<std::size_t>(grid)]->ForegroundIndex());
  switch (grid) {
    case 0: ViewFrameColor = color; break;
    case 1: ViewTitleColor = color; break;
    case 2: ViewFontColor = color; break;
    case 3: ViewDateColor = color; break;
    default: ViewPenColor = color; break;
  }
}

void TSetupForm::CheckBox1Click() {
  // The box shows the registry; it does not change it.
  const QSignalBlocker quiet(CheckBox1);
  // The click has already flipped the box, so its state is taken again from the flags last read.
  CheckBox1->SetChecked(RegFileType1.EditFlags.count(TRegEditFlags::efNoOpenSave) > 0);
}

void TSetupForm::oxButton1Click() {
  // Back to the program's folder; shown already, it is brought up to date
  // with what the folder holds now.
  ShellList1->Folder().SetPath(eng::ProgramDirectory);
  ShellList1->Refresh();
}

void TSetupForm::BitBtn1Click() {
  // The user asked for this save: each one that fails says so.
  std::string error;
  // The general settings go first; if they fail, the save stops here and the user gets one message
  // instead of two.
  if (!TryWriteIniSettings(error)) {
    ReportSettingsNotSaved(error, true);
    return;
  }
  // When the marker file exists, the features and the disk entry below are not written, and no
  // message appears.
  if (MarkerFileExists()) return;
  try {
    TIniFile ini(IniFileName());
    std::string features;
    // One character per box in list order: with just the first and third boxes ticked the string
    // starts "101" and is 40 characters long.
    for (int i = 0; i < Box1->count(); ++i) features += Box1->item(i)->checkState() == Qt::Checked ? '1' : '0';
    ini.WriteString(SetupSection, "Features", features);
    if (RadioButton2->isChecked()) ini.WriteString(SetupSection, "Write-Enabled Disk", DirectoryEdit->Text());
  } catch (const std::exception& e) {
    ReportSettingsNotSaved(e.what(), true);
  }
}

// Closes the dialog without writing the INI file; features, colours and the home page address
// changed meanwhile keep their new values in memory.
void TSetupForm::BitBtn2Click() { SetModalResult(1); }

void TSetupForm::DoResize() {
  qx::TForm::DoResize();
  Panel1Resize();
}

void TSetupForm::Panel1Resize() {
  // A resize may arrive while the constructor is still making the controls; nothing is laid out
  // until the last button exists.
  if (Panel1 == nullptr || BitBtn2 == nullptr) return;
  Panel1->setGeometry(0, 0, ClientWidth(), ClientHeight());
  const int w = Panel1->width(), h = Panel1->height();
  // The pages with their button band under them stay centred; the band is
  // the bottom margin's, so no empty strip stands above the tabs.
  const int side = (w - kSetupAreaWidth) / 2;
  // In a client area of 640 by 456, side is 20, top is 8 and bottom is 48, which holds the button
  // band and the lower margin. In a low window top stops at 0, so the tabs stay in view and the
  // lower part is cut off.
  const int top = std::max(0, (h - kSetupAreaHeight - kSetupButtonBand) / 2);
  const int bottom = std::max(0, h - top - kSetupAreaHeight);
  // In a window narrower than 600 side is negative: at 500 it is -50, the pages lose 50 pixels on
  // each side, and the margins shrink to nothing.
  Margins[0]->setGeometry(0, 0, std::max(0, side), h);
  Margins[1]->setGeometry(std::max(0, w - side), 0, std::max(0, side), h);
  Margins[2]->setGeometry(std::max(0, side), 0, kSetupAreaWidth, top);
  Margins[3]->setGeometry(std::max(0, side), h - bottom, kSetupAreaWidth, bottom);
  PageControl1->setGeometry(side, top, kSetupAreaWidth, kSetupAreaHeight);
  // Centres the 25-pixel buttons in the band of 40, 7 pixels below the pages.
  const int buttonsTop = top + kSetupAreaHeight + (kSetupButtonBand - 25) / 2;
  BitBtn1->setGeometry(side + kSetupAreaWidth - 190, buttonsTop, 90, 25);
  BitBtn2->setGeometry(side + kSetupAreaWidth - 90, buttonsTop, 90, 25);
  // The bottom margin panel covers the same band, so the buttons are kept above it.
  BitBtn1->raise();
  BitBtn2->raise();
}

TSetupForm& SetupForm() {
  // The QPointer turns null if the form is deleted, and the next call then makes a new one.
  // Otherwise the same form serves each run and keeps its state, such as the tab last chosen.
  static QPointer<TSetupForm> form;
  if (!form) form = new TSetupForm();
  return *form;
}

void ShowSettingsForm(const std::string& page) {
  TSetupForm& form = SetupForm();
  // Set before ShowModal, because FormShow reads it as the form appears.
  form.OpenOnPage = page;
  form.ShowModal();
}

}  // namespace qx::shell
