/*
 * Builds one modal window that shows the engine's versions, directories, status log and loaded
 * files, and lets a few of those globals be changed. The constructor makes the controls once and
 * loads the description. Each activation then copies the engine's globals into the controls, with
 * filling_ raised so that the copying is not taken for user input. Edits go the other way straight
 * into the engine: the needed version and the Model Date as they change, the number of
 * observations only when Set is clicked. Layout is worked out afresh at each resize around a page
 * area of fixed size.
 */
#include "shell/dialogs/application_manager.h"

#include <algorithm>

#include <QSignalBlocker>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/forms_environment.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/rtf_text.h"
#include "shell/dialogs/commands_page.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/main_window/main_window_commands.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/redraw.h"
#include "shell/views/view_editor_common.h"
#include "skin/windowed_button.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

// The constructor sizes the client area from these two numbers and FormResize centres the pages by
// them, so both follow a change here. The inner controls have fixed positions, some of which do
// not.
constexpr int kManagerAreaWidth = 600;
constexpr int kManagerAreaHeight = 400;

// The directory of the program file, without its trailing separator except
// at the root.
std::string ProgramLocation() {
  // Works on a copy, so the engine's own directory string keeps its separator. "/opt/qx/" gives
  // "/opt/qx", while "/" stays as it is because the loop stops at one character.
  std::string d = eng::ProgramDirectory;
  while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.pop_back();
  return d;
}

// The length of the series the loaded data fills (series never shrink):
// how far the number of observations may go without inventing periods.
std::int32_t LoadedSeriesLength() {
  std::size_t longest = 0;
  // The cast is unchecked: it relies on ObjectsOfType returning nothing but variables for this
  // type.
  for (eng::BasicObject* o : eng::ObjectsOfType(eng::ObjectType::Variable))
    longest = std::max(longest, static_cast<eng::VariableObjectX*>(o)->Values.size());
  // With no values loaded there is no data to set a limit, so the engine's maximum applies.
  if (longest == 0) return eng::kMaxObservations;
  // One element of a series does not count as an observation: a longest series of 101 values
  // allows 100. A series of a single value gives 0, which SetClick raises to 1.
  return static_cast<std::int32_t>(std::min<std::size_t>(longest - 1, eng::kMaxObservations));
}

}  // namespace

TAppManForm::TAppManForm() : TForm(qx::fsNormal) {
  SetCaption("Application Manager");
  SetBorderStyle(qx::bsSizeable);
  SetClientSize(kManagerAreaWidth + 40, kManagerAreaHeight + 80);
  QWidget* c = Client();

  const char* sides[] = {"", "", "", ""};
  // The margins that keep the pages centred read as the form's own face:
  // no edge of theirs draws a band around the pages.
  for (std::size_t i = 0; i < Margins.size(); ++i) {
    // FormResize places these by index: 0 left, 1 right, 2 above and 3 below the pages.
    Margins[i] = new qx::TPanel(c, sides[i]);
    Margins[i]->SetBevelOuter(qx::bvNone);
  }

  PageControl1 = new QTabWidget(c);
  // The pages are made without a parent; addTab below hands them to the tab widget, which then
  // owns them.
  AboutPage = new QWidget();
  VersionPage = new QWidget();
  DirectoriesPage = new QWidget();
  HistoryPage = new QWidget();
  FilesPage = new QWidget();
  PageControl1->addTab(AboutPage, "About");
  PageControl1->addTab(VersionPage, "Version");
  PageControl1->addTab(DirectoriesPage, "Directories");
  PageControl1->addTab(HistoryPage, "History");
  PageControl1->addTab(FilesPage, "Files");

  RichEdit1 = new QTextEdit(AboutPage);
  RichEdit1->setReadOnly(true);
  RichEdit1->setGeometry(8, 8, kManagerAreaWidth - 24, kManagerAreaHeight - 48);
  RichEdit1->setPlainText("This model application has no description.");

  RequiredVersionEdit = LabelledEdit(VersionPage, "Program Version Needed", 8, false);
  // Each change by the user is stored at once, with no confirming step. The filling_ test keeps
  // FormActivate's own SetText from being written back.
  RequiredVersionEdit->OnChange = [this] {
    if (!filling_) eng::RequiredVersion = RequiredVersionEdit->Text();
  };
  ProgramVersionEdit = LabelledEdit(VersionPage, "Current Program Version", 56);
  ProgramLocationEdit = LabelledEdit(VersionPage, "Location", 104);
  UpdaterVersionEdit = LabelledEdit(VersionPage, "Installation Version", 152);
  UpdaterLocationEdit = LabelledEdit(VersionPage, "Location", 200);

  BaseDirectoryEdit = LabelledEdit(DirectoriesPage, "Base Directory", 8);
  ModelDirectoryEdit = LabelledEdit(DirectoriesPage, "Model Directory", 56);
  WriteDirectoryEdit = LabelledEdit(DirectoriesPage, "Write Directory", 104);
  ProgramDirectoryEdit = LabelledEdit(DirectoriesPage, "Program Directory", 152);
  HomePageEdit = LabelledEdit(DirectoriesPage, "Application Home Page", 200);

  HistoryMemo = new qx::TMemo(HistoryPage);
  HistoryMemo->setReadOnly(true);
  HistoryMemo->setGeometry(8, 8, kManagerAreaWidth - 24, kManagerAreaHeight - 48);

  LoadedLabel = new qx::TLabel(FilesPage, "Model Loaded");
  LoadedLabel->setGeometry(12, 8, 200, 18);
  auto* nobsLabel = new qx::TLabel(FilesPage, "Maximum Observations");
  nobsLabel->setGeometry(12, 32, 160, 18);
  NobsEdit = new qx::TSpinEdit(FilesPage);
  // The range is far wider than the data allows, so that a number out of bounds reaches SetClick,
  // which limits it and tells the user.
  NobsEdit->SetRange(-1000000, 1000000);
  NobsEdit->setGeometry(176, 30, 80, 22);
  SetButton = new qx::TButton(FilesPage, "Set");
  SetButton->setGeometry(264, 29, 50, 24);
  SetButton->OnClick = [this] { SetClick(); };

  auto* dateGroup = new qx::TPanel(FilesPage, "");
  dateGroup->setGeometry(12, 60, 300, 120);
  auto* dateTitle = new qx::TLabel(dateGroup, "Model Date");
  dateTitle->setGeometry(8, 2, 200, 18);
  auto* dateText = new qx::TLabel(dateGroup,
                                  "The Model Date is the current time period for simulations.  For example, XY graphs "
                                  "are for the Model Date.  The Model Date is:");
  dateText->setWordWrap(true);
  dateText->setGeometry(8, 20, 284, 60);
  ModelDateEdit = new qx::TSpinEdit(dateGroup);
  ModelDateEdit->SetRange(-1000000, 1000000);
  ModelDateEdit->setGeometry(8, 86, 80, 22);
  // Unlike NobsEdit, this box takes effect with each change; ModelDateChange does the limiting.
  ModelDateEdit->OnChange = [this] { ModelDateChange(); };

  SaveDataButton = new qx::TButton(FilesPage, "Save Data");
  SaveDataButton->setGeometry(12, 190, 120, 24);
  HtmlButton = new qx::TButton(FilesPage, "HTML");
  HtmlButton->setGeometry(140, 190, 80, 24);
  HtmlButton->OnClick = [this] { HtmlClick(); };
  auto* filesLabel = new qx::TLabel(FilesPage, "The following QX files are now loaded:");
  filesLabel->setGeometry(324, 8, 260, 18);
  LoadedFilesMemo = new qx::TMemo(FilesPage);
  LoadedFilesMemo->setReadOnly(true);
  LoadedFilesMemo->setGeometry(324, 28, 256, 150);
  SaveApplicationButton = new qx::TButton(FilesPage, "Save Application");
  SaveApplicationButton->setGeometry(324, 190, 140, 24);
  SaveApplicationButton->OnClick = [this] { SaveApplicationClick(); };
  auto* securityTitle = new qx::TLabel(FilesPage, "Security Switch");
  securityTitle->setGeometry(12, 230, 120, 18);
  SecurityLabel = new qx::TLabel(FilesPage, "SW ");
  SecurityLabel->setGeometry(140, 230, 120, 18);

  ExitButton = DialogButton(c, "Exit", [this] { SetModalResult(qx::mrOk); });

  AddHelpPopup(*this);
  // Both calls need the controls above. FormResize is called outright because any resize during
  // construction returned early, ExitButton being still unset.
  FormCreate();
  FormResize();
}

// Runs once per form, so the description is not read again when the window is reopened.
// ModelDirectory must end in a separator, since the file name is joined straight to it.
void TAppManForm::FormCreate() {
  PageControl1->setCurrentWidget(AboutPage);
  const eng::FetchedDocument about =
      eng::FetchDocument(eng::ModelDirectory + "about.rtf", eng::ModelDirectory, eng::ArcFileName, eng::AppKey);
  // An absent or empty document leaves the constructor's placeholder text in place without a log
  // line; one that cannot be parsed leaves it too, but is logged.
  if (!about.Data.empty()) {
    QTextDocument doc;
    std::string error;
    if (ReadRtf(about.Data, doc, &error))
      RichEdit1->setDocument(doc.clone(RichEdit1));
    else
      eng::LogLine("***** about.rtf: " + error);
  }
}

void TAppManForm::DoActivate() {
  qx::TForm::DoActivate();
  FormActivate();
}

// Refreshes every field from the engine at each activation, since the form outlives a single
// showing and the globals may have changed in between.
void TAppManForm::FormActivate() {
  filling_ = true;
  const int files = PageControl1->indexOf(FilesPage);
  // The tab is hidden, not removed, so its controls still exist and are filled below either way.
  PageControl1->setTabVisible(files, DeveloperMachine);
  RequiredVersionEdit->SetText(eng::RequiredVersion);
  ProgramVersionEdit->SetText(eng::ProgramVersion);
  ProgramLocationEdit->SetText(ProgramLocation());
  UpdaterVersionEdit->SetText(eng::UpdaterVersion);
  UpdaterLocationEdit->SetText(eng::UpdaterLocation);
  BaseDirectoryEdit->SetText(eng::BaseDirectory);
  ModelDirectoryEdit->SetText(eng::ModelDirectory);
  WriteDirectoryEdit->SetText(eng::WriteDirectory);
  ProgramDirectoryEdit->SetText(eng::ProgramDirectory);
  // Add appends, so the memo is emptied first; otherwise each activation would repeat the whole
  // log. The loaded files below are treated alike.
  HistoryMemo->SetText("");
  for (const std::string& line : eng::StatusMessages) HistoryMemo->Add(line);
  LoadedLabel->SetCaption(eng::LastModelFileScrambled ? "File Loaded" : "Model Loaded");
  NobsEdit->SetValue(eng::Nobs);
  {
    const QSignalBlocker quiet(ModelDateEdit);
    ModelDateEdit->SetValue(eng::ModelDate);
  }
  LoadedFilesMemo->SetText("");
  for (const std::string& f : eng::LoadedFiles) LoadedFilesMemo->Add(f);
  SecurityLabel->SetCaption("SW " + IntToStr(eng::ModelOutputMode));
  filling_ = false;
  HelpPage = "projects.htm|Project Manager";
  if (ToolBoxFormExists() && ToolBoxForm()->Visible()) ToolBoxForm()->Hide();
}

void TAppManForm::DoResize() {
  qx::TForm::DoResize();
  FormResize();
}

void TAppManForm::FormResize() {
  // ExitButton is the last control made, so once it is set everything placed below exists.
  if (PageControl1 == nullptr || ExitButton == nullptr) return;
  // The pages fill a 600 x 400 area in the middle; the panels take the rest.
  const int w = ClientWidth(), h = ClientHeight();
  // A client area of 640 x 480 gives side 20 and top 40. In one narrower than 600 the side is held
  // at 0 and the pages run past the right edge.
  const int side = std::max(0, (w - kManagerAreaWidth) / 2);
  const int top = std::max(0, (h - kManagerAreaHeight) / 2);
  Margins[0]->setGeometry(0, 0, side, h);
  // Takes what is left over rather than side again, so an odd pixel is not lost: a width of 641
  // gives 20 on the left and 21 here.
  Margins[1]->setGeometry(side + kManagerAreaWidth, 0, std::max(0, w - side - kManagerAreaWidth), h);
  Margins[2]->setGeometry(side, 0, kManagerAreaWidth, top);
  Margins[3]->setGeometry(side, top + kManagerAreaHeight, kManagerAreaWidth, std::max(0, h - top - kManagerAreaHeight));
  PageControl1->setGeometry(side, top, kManagerAreaWidth, kManagerAreaHeight);
  ExitButton->setGeometry(side + kManagerAreaWidth - 90, top + kManagerAreaHeight + 6, 90, 25);
  // The button lies within the area of the lower margin panel, which could otherwise cover it.
  ExitButton->raise();
  // The window stays centred on the main screen's size.
  const int sw = SetupSettings.ScreenW > 0 ? SetupSettings.ScreenW : Width();
  const int sh = SetupSettings.ScreenH > 0 ? SetupSettings.ScreenH : Height();
  const int left = (sw - Width()) / 2, topEdge = (sh - Height()) / 2;
  // Moves the window only when its place differs, so a resize that follows from SetBounds settles
  // instead of repeating. Without a known screen size the window's own size stands in, which puts
  // it at 0, 0.
  if (left != Left() || topEdge != Top()) SetBounds(left, topEdge, Width(), Height());
}

void TAppManForm::SetClick() {
  // The number of observations stays within the data that was loaded, and
  // the Model Date follows it there.
  const std::int32_t wanted = NobsEdit->Value();
  // At least 1, because std::clamp needs its upper bound not to be below the lower one. With 100
  // observations loaded, an entry of 150 becomes 100 and one of -5 becomes 1.
  const std::int32_t most = std::max<std::int32_t>(1, LoadedSeriesLength());
  eng::Nobs = std::clamp<std::int32_t>(wanted, 1, most);
  NobsEdit->SetValue(eng::Nobs);
  // A number held at a limit says so.
  if (eng::Nobs != wanted)
    qx::ShowMessage("Maximum Observations can be from 1 to " + IntToStr(most) + ": it is held at " +
                    IntToStr(eng::Nobs) + ".");
  std::string message;
  // Comes after Nobs is stored, so the date is checked against the new number. The message is
  // dropped here, whereas ModelDateChange shows it.
  const std::int32_t date = ClampModelDate(eng::ModelDate, message);
  if (date != eng::ModelDate) {
    eng::ModelDate = date;
    const QSignalBlocker quiet(ModelDateEdit);
    ModelDateEdit->SetValue(date);
    ShowModelDate();
  }
}

// Limits the entered date, stores it and has it shown. A date that had to be changed is put back
// into the box with signals blocked, so that this handler does not run a second time for its own
// correction.
void TAppManForm::ModelDateChange() {
  if (filling_) return;
  std::string message;
  const std::int32_t date = ClampModelDate(ModelDateEdit->Value(), message);
  if (!message.empty()) qx::ShowMessage(message);
  eng::ModelDate = date;
  if (ModelDateEdit->Value() != date) {
    const QSignalBlocker quiet(ModelDateEdit);
    ModelDateEdit->SetValue(date);
  }
  ShowModelDate();
}

void TAppManForm::HtmlClick() {
  const std::string path = eng::ModelDirectory + "commands.htm";
  qx::ShowMessage("Writing HTML commands to " + path);
  // A failed write ends as a message to the user, and the window stays open.
  try {
    WriteCommandsPage(path);
  } catch (const std::exception& e) {
    qx::ShowMessage(e.what());
  }
}

void TAppManForm::SaveApplicationClick() { SaveModelFile(); }

TAppManForm& AppManForm() {
  // QPointer turns null if the form is deleted, so the next call makes a new one instead of using
  // a dangling pointer. Until then the same form is reused, and it opens on the page last chosen.
  static QPointer<TAppManForm> form;
  if (!form) form = new TAppManForm();
  return *form;
}

void ShowApplicationManager() { AppManForm().ShowModal(); }

}  // namespace qx::shell
