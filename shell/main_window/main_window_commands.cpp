/*
 * Gives the main menu and two start buttons their work. The main window's constructor calls
 * InstallMainWindowCommands, which finds each item by its caption or adds it and attaches a small
 * handler; the functions before it are what those handlers call. Commands that open other windows
 * mostly go through CurrentMainCommandHost or CurrentShellWindowsHost, so a different host can be
 * put behind them. Opening a file loads nothing by itself: Open1Click leaves the choice in shared
 * settings and switches on Timer2, whose handler does the load.
 */
#include "shell/main_window/main_window_commands.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <filesystem>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/model_editor.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "logclient/tracer.h"
#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/printer.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/x11_window_state.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/object_editor/object_editor.h"
#include "shell/screens/screen_window.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/time/time_view_editor.h"

namespace qx::shell {

namespace eng = qx::engine;
namespace OT = eng::ObjectType;

namespace {

// Pixels by which each cascaded window is set right of and below the one before.
constexpr int kCascadeStep = 22;

// The news page opens in the program the desktop has for web addresses; a
// desktop without one is told so rather than nothing happening.
void OpenNewsPage() {
  const std::string page = CurrentMainCommandHost().NewsPage();
  if (!qx::OpenDocument(page)) qx::ShowMessage(kNewsNotOpenedMessage + page);
}

// The "Tracer" destinations of the Test menu.
const char* const kLaptopDestination = "TCP:devlaptop:9000";

// Finds the item by caption or adds it. An empty handler or short cut leaves an existing item's
// own in place, so Item(root, "File") can be used just to fetch the menu made by MakeMenus, while
// Item(setup, "Main Screen Size", ...) adds an entry that was not there.
qx::TMenuItem* Item(qx::TMenuItem* parent, const std::string& caption, std::function<void()> fn = {},
                    const std::string& shortCut = {}) {
  qx::TMenuItem* item = parent->Find(caption);
  if (item == nullptr) return parent->Add(caption, std::move(fn), shortCut);
  if (fn) item->OnClick = std::move(fn);
  if (!shortCut.empty()) item->SetShortCut(shortCut);
  return item;
}

// Gives null both without a current screen and when the current object is not a ScreenObject, so
// callers have one case to test.
ScreenObject* Screen() {
  eng::BasicObject* s = eng::CurrentScreen.Base();
  return dynamic_cast<ScreenObject*>(s);
}

// A screen command: with a current screen, else the message.
std::function<void()> OnScreen(std::function<void(ScreenObject&)> fn) {
  // The screen is looked up at each click, not when the menu is built, so the command acts on the
  // screen that is current then.
  return [fn = std::move(fn)] {
    if (ScreenObject* s = Screen())
      fn(*s);
    else
      qx::ShowMessage(kNoScreenMessage);
  };
}

// Takes the button as a pointer to member, so one function serves them all. The click runs the
// button's own handler, which keeps menu and tool box doing the same; without a tool box nothing
// happens.
template <class Button>
void ClickToolBox(Button* TToolBoxForm::*button) {
  if (TToolBoxForm* box = ToolBoxForm()) (box->*button)->Click();
}

// Keeps the two tracers and TracerDestination the same. DoCreate reads that global, so a main
// window made later takes over the choice.
void SetTracer(TRtgForm& rtg, const std::string& destination) {
  GlobalTracer->SetDestinationDetails(destination);
  rtg.TracerObject1.Tracer().SetDestinationDetails(destination);
  TracerDestination = destination;
  // With the marker file present the choice holds for this run only and the ini file stays as it
  // is.
  if (!MarkerFileExists()) {
    qx::TIniFile ini(IniFileName());
    ini.WriteString("Setup", "Tracer", destination);
  }
}

// Closes or shows every child and traces the number of children on the way, for use from the Test
// menu.
void MdiLogging(TRtgForm& rtg, bool close) {
  GlobalTracer->SendMsg("Test Close MDI");
  int count = rtg.MDIChildCount();
  GlobalTracer->SendInteger("MDI Children", count);
  // Downwards, so that a closed child leaving the list does not move those still to come. The null
  // test covers an index that no longer has a child because a close took more than one away.
  for (int i = count - 1; i >= 0; --i) {
    qx::TForm* child = rtg.MDIChildren(i);
    if (child == nullptr) continue;
    if (close) {
      GlobalTracer->SendString("Close MDI Child", child->Caption());
      child->Close();
      // Lets the pending events of the close run, so that the count read next reflects it.
      qx::ProcessMessagesNow();
      count = rtg.MDIChildCount();
      GlobalTracer->SendInteger("Dec MDI Children", count);
    } else {
      GlobalTracer->SendString("Show MDI Child", child->Caption());
      child->Show();
    }
  }
  GlobalTracer->SendInteger("MDI Children", rtg.MDIChildCount());
}

void CopyGraphicsToFile(TRtgForm& rtg) {
  qx::TFileDialogRequest request;
  request.Title = "Save Graphics";
  request.Filter = "Bitmap|*.bmp";
  request.InitialDir = eng::ModelDirectory;
  request.DefaultExt = "bmp";
  std::string path;
  // A cancelled dialog ends the command without a message.
  if (!qx::SaveFileName(request, path)) return;
  const QImage image = rtg.grab().toImage();
  // The picture is encoded in memory first, so a failure to encode it does not touch the chosen
  // file. An error while writing is caught separately and shown with its reason.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) {
    qx::ShowMessage("The picture could not be written to " + path + ".");
    return;
  }
  try {
    qx::WriteFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const qx::EStreamError& e) {
    qx::ShowMessage("The picture could not be written to " + path + ": " + e.what());
  }
}

// Not owned: whoever sets a host keeps it alive for as long as it is set. Null stands for the
// built-in one.
TMainCommandHost* g_mainCommandHost = nullptr;

// The object editor's buttons that reach the main window: "S" saves the
// model file, "Application" opens the application manager.
class TMainWindowObjectEditorHost : public TObjectEditorHost {
 public:
  void ApplicationManager() override { CurrentMainCommandHost().ApplicationManager(); }
  void SaveModel() override { SaveModelFile(); }
  // The existence test comes first, since the result of ToolBoxForm() is used without a check
  // after it.
  void HideToolBox() override {
    if (ToolBoxFormExists() && ToolBoxForm()->Visible()) ToolBoxForm()->Hide();
  }
};

}  // namespace

void TMainCommandHost::ScreenCapture() {
  // Runs the view bar's own capture command, and does nothing while there is no view bar.
  if (eng::IconsFormExists()) eng::IconsForm()->ScreenCaptureClick();
}

QImage MainWindowAsShown(TRtgForm& rtg) {
  // The main window with the windows of the program that show over it (the
  // views, the pages, the bars are windows of their own), as the screen
  // stacks them.
  QImage image = rtg.grab().toImage();
  // The windows' places are in screen coordinates, so this rectangle is used both to find those
  // that overlap and to shift them into the picture.
  const QRect main = rtg.geometry();
  std::vector<QWidget*> over;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    // Leaves out the main window itself, which is in the picture already, windows that cannot be
    // seen, and pop-ups and tool tips, such as the menu the command was chosen from.
    if (w == &rtg || !w->isVisible() || w->isMinimized() || type == Qt::Popup || type == Qt::ToolTip) continue;
    if (w->geometry().intersects(main)) over.push_back(w);
  }
  QPainter p(&image);
  // Later drawings cover earlier ones, so the list has to run from the lowest window to the
  // topmost. With the main window at 100, 50, a view at 300, 200 is drawn at 200, 150; whatever
  // reaches beyond the image is cut off.
  for (QWidget* w : qx::InStackingOrder(over)) p.drawPixmap(w->geometry().topLeft() - main.topLeft(), w->grab());
  p.end();
  return image;
}

void TMainCommandHost::PrintMainWindow(TRtgForm& rtg) {
  // A cancelled printer choice ends the command quietly.
  if (!qx::ChoosePrinter(rtg.Caption())) return;
  QPrinter& printer = qx::Printer();
  QPainter painter;
  if (!painter.begin(&printer)) {
    qx::ShowMessage("The printer could not be started.");
    return;
  }
  // Taken after the printer dialog has been answered, so the picture shows the windows as they are
  // then.
  const QImage image = MainWindowAsShown(rtg);
  const QRect page = painter.viewport();
  QSize size = image.size();
  // The image grows or shrinks to the largest size that fits without distortion. An image of 1000
  // x 800 on a page of 4000 x 6000 becomes 4000 x 3200 and is drawn from the top left corner.
  size.scale(page.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRect(page.topLeft(), size), image);
  painter.end();
}

// Passing null brings the built-in host back.
void SetMainCommandHost(TMainCommandHost* host) { g_mainCommandHost = host; }

// The built-in host is made at the first call and lasts until the program ends, so a reference is
// returned even when no host has been set.
TMainCommandHost& CurrentMainCommandHost() {
  static TMainCommandHost defaults;
  return g_mainCommandHost != nullptr ? *g_mainCommandHost : defaults;
}

std::string NotOpenedMessage(const std::string& extension) {
  return "Quorlix does not open files of type " + extension;
}

std::string CopyGraphicsMessage() {
  return "Under development.\nUse the \"Print Screen\" key\nto copy the entire screen to the clipboard.";
}

// ---- window arrangements ----------------------------------------------------------

void CascadeChildren(qx::TMainForm& frame) {
  // The frame's child order, oldest first, so that the last one ends on top.
  const QList<QMdiSubWindow*> subs = frame.MdiArea()->subWindowList(QMdiArea::CreationOrder);
  int i = 0;
  for (QMdiSubWindow* sub : subs) {
    auto* form = dynamic_cast<qx::TForm*>(sub->widget());
    if (form == nullptr) continue;
    // Each window keeps its size. The first goes to 0, 0, the second to 22, 22 and the third to
    // 44, 44.
    form->SetBounds(kCascadeStep * i, kCascadeStep * i, form->Width(), form->Height());
    // (Over the others inside the main window, which stays where it is.)
    form->BringToFrontByItsFrame();
    // Counts only the windows that were placed, so a child that is not a TForm leaves no gap in
    // the cascade.
    ++i;
  }
}

// Each row is left, top, right and bottom as parts of the area: 0 is a centred half-size window, 1
// to 4 the quarters from top left to bottom right by rows, 5 to 8 the top, bottom, left and right
// halves, and 9 the whole. An index out of range gives row 0.
TTileFractions TileFractions(int index) {
  static constexpr TTileFractions kTable[10] = {
      {0.25, 0.25, 0.75, 0.75}, {0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 0.5, 1, 1},
      {0, 0, 1, 0.5},           {0, 0.5, 1, 1},   {0, 0, 0.5, 1},   {0.5, 0, 1, 1},   {0, 0, 1, 1}};
  return kTable[(index >= 0 && index < 10) ? index : 0];
}

// Uses the quarters only, rows 1 to 4, so the fifth child (index 4) lands on the first one's
// place. The casts cut fractions off: in an area of 1001 x 600, index 3 gives left 500, top 300,
// width 500, height 300, and one column stays free at the right.
TTileRect TileRectOf(int childIndex, std::int32_t w, std::int32_t h) {
  const TTileFractions f = TileFractions((childIndex % 4) + 1);
  return TTileRect{static_cast<std::int32_t>(w * f.Left), static_cast<std::int32_t>(h * f.Top),
                   static_cast<std::int32_t>((f.Right - f.Left) * w), static_cast<std::int32_t>((f.Bottom - f.Top) * h)};
}

// The places follow the order in which the children were made, and the index moves on only for
// real forms. With fewer than four of them the remaining quarters stay empty.
void TileChildren(qx::TMainForm& frame, std::int32_t w, std::int32_t h) {
  const QList<QMdiSubWindow*> subs = frame.MdiArea()->subWindowList(QMdiArea::CreationOrder);
  int i = 0;
  for (QMdiSubWindow* sub : subs) {
    auto* form = dynamic_cast<qx::TForm*>(sub->widget());
    if (form == nullptr) continue;
    const TTileRect r = TileRectOf(i++, w, h);
    form->SetBounds(r.Left, r.Top, r.Width, r.Height);
  }
}

// ---- File ---------------------------------------------------------------------------

void Open1Click() {
  TRtgForm* rtg = RtgForm();
  if (rtg) rtg->Timer1->SetEnabled(false);
  qx::TFileDialogRequest request;
  request.Title = "Search for Quorlix Files";
  request.Filter = "Quorlix Files|*.qx0;*.qx1|All Files|*.*";
  request.InitialDir = eng::ProgramDirectory;
  request.FileName = eng::ProgramDirectory + "qx.qx1";
  ArchiveMode = false;
  std::string path;
  if (!qx::OpenFileName(request, path)) return;
  const std::string fileName = qx::ExtractFileName(path);
  const std::string ext = qx::ExtractFileExt(fileName);
  // Compared in upper case, so .qx1 and .QX1 are the same. The test is needed in spite of the
  // dialog's filter, as its "All Files" entry lets other types through.
  const std::string upper = qx::UpperCase(ext);
  if (upper != ".QX0" && upper != ".QX1") {
    // Nothing to load: the choice is refused and the start window stays.
    qx::ShowMessage(NotOpenedMessage(ext));
    return;
  }
  // Changed only after the type has been accepted; a cancelled or refused choice leaves the model
  // directory as it was.
  eng::ModelDirectory = qx::ExtractFilePath(path);
  if (upper == ".QX0") {
    // An archive is loaded by its full file name, and the project number is worked out from that
    // name.
    ArchiveMode = true;
    eng::ArcFileName = fileName;
    eng::ProjectNumber = eng::ProjectNumberOf(eng::ArcFileName);
    GlobalTracer->SendString("ModelDirectory", eng::ModelDirectory);
    GlobalTracer->SendString("ArcFileName", eng::ArcFileName);
    GlobalTracer->SendInteger("Project Number", eng::ProjectNumber);
  } else {
    // The model name goes without its extension: "demo.qx1" becomes "demo".
    const std::string::size_type dot = fileName.find('.');
    eng::ModelFileName = fileName.substr(0, dot);
    // The file chosen is the one the deferred load reads.
    eng::FileList = {eng::ModelFileName};
    GlobalTracer->SendString("ModelDirectory", eng::ModelDirectory);
    GlobalTracer->SendString("QxFileName", eng::ModelFileName);
  }
  // The load is recorded as the last application with the words that load
  // the chosen file again, as a model link's words would.
  std::vector<std::string> words{path};
  // For a model file "demo.qx1" the words are its path and "+demo"; for an archive the path alone
  // is enough.
  if (upper == ".QX1") words.push_back("+" + eng::ModelFileName);
  ParameterLine = LastCommandLine(words);
  // Marks ParameterLine as put together here and not given at the program's start.
  RealCommandLine = false;
  ResetScreen();
  // Has to be set before Timer2 fires, because Timer2Timer chooses between load, recall and
  // nothing by it.
  StartMode = smLoad;
  // The load starts a second later, when this handler and its dialog are done. Without a main
  // window the choice is only recorded.
  if (rtg) rtg->Timer2->SetEnabled(true);
}

// The model file name is kept and put back on both ways out, so a change made to it during the
// save does not last.
void SaveModelFile() {
  qx::TBusyCursor busy;
  if (eng::LogEnabled) {
    eng::LogLine("Save Start");
    eng::LogLine("processing");
  }
  const std::string name = eng::ModelFileName;
  eng::ModelOutputMode = 2;
  // A failed save ends here as a message and a log line; the model in memory stays open and the
  // save can be tried again.
  try {
    eng::SaveModel();
  } catch (const std::exception& e) {
    eng::ModelFileName = name;
    qx::ShowMessage(std::string("The model file was not saved: ") + e.what());
    if (eng::LogEnabled) eng::LogLine("Save Failed");
    return;
  }
  eng::ModelFileName = name;
  if (eng::LogEnabled) eng::LogLine("Save Done");
}

// The editor can hide the tool box through its host, so the tool box is shown again here, unless
// it is meant to stay hidden.
void ObjectEditorCommand() {
  ShowObjectEditor();
  TShellWindowsHost& w = CurrentShellWindowsHost();
  // Back as it was: the keys stay where the editor left them.
  qx::TWindowRules::TQuietShow quiet;
  if (w.ToolBoxExists() && !w.ToolBoxKeepHidden()) w.ShowToolBox();
}

// ---- the menu ---------------------------------------------------------------------------

void InstallMainWindowCommands(TRtgForm& rtg) {
  InstallViewEditors();
  // Static because only its address is handed over: the object must still be there when the editor
  // uses it, long after this function has returned.
  static TMainWindowObjectEditorHost objectEditor;
  SetObjectEditorHost(&objectEditor);

  qx::TMenuItem* root = rtg.MainMenu1->Items();
  // The handlers keep this plain pointer. The menu they hang on belongs to the same window, so
  // they do not outlast it.
  TRtgForm* r = &rtg;

  // File
  qx::TMenuItem* file = Item(root, "File");
  // The host deals with the new application first; after that the running program leaves through
  // the view bar's exit sequence.
  Item(file, "New", [] {
    CurrentMainCommandHost().NewApplication();
    CurrentShellWindowsHost().ViewBarExit();
  });
  Item(file, "Open", [] { Open1Click(); });
  Item(file, "Save", [] { SaveModelFile(); });
  Item(file, "Exit", [] { CurrentShellWindowsHost().ViewBarExit(); });

  // Setup
  qx::TMenuItem* setup = Item(root, "Setup");
  Item(setup, "Quorlix Setup", [r] {
    r->Timer1->SetEnabled(false);
    CurrentMainCommandHost().Settings();
  });
  Item(setup, "Application Manager", [] { CurrentMainCommandHost().ApplicationManager(); });
  Item(setup, "Project Manager", [] {
    // Chosen without a current project, the command does nothing.
    if (eng::CurrentProject) CurrentMainCommandHost().ProjectManager();
  });
  Item(setup, "Object Editor", [] {
    if (eng::ProjectStarted) ObjectEditorCommand();
  });
  Item(setup, "Convergence", [] { eng::ShowConvergenceParameters(); });
  Item(setup, "Main Screen Size", [] { CurrentMainCommandHost().ScreenSize(); });
  Item(setup, "Lines Styles", [] { CurrentMainCommandHost().LineStyles(); });

  // Views
  qx::TMenuItem* views = Item(root, "Views");
  qx::TMenuItem* single = Item(views, "Single Views");
  qx::TMenuItem* addExisting = Item(single, "Add Existing");
  // One handler is made for each pair. It takes a copy under the same name, because before C++20 a
  // lambda could not capture a structured binding directly.
  for (const auto& [caption, type] : {std::pair<const char*, std::int32_t>{"Time View", OT::TimeView},
                                      {"XY View", OT::XYView},
                                      {"File View", OT::Document},
                                      {"MV Screen", OT::Screen}})
    Item(addExisting, caption, [type = type] { eng::PickAndAddView(type); });
  qx::TMenuItem* createNew = Item(single, "Create New");
  for (const auto& [caption, type] : {std::pair<const char*, std::int32_t>{"Time View", OT::TimeView},
                                      {"XY View", OT::XYView},
                                      {"MV Screen", OT::Screen}})
    Item(createNew, caption, [type = type] { eng::AddViewToProject(type); });
  for (const auto& [caption, mode] : {std::pair<const char*, std::int32_t>{"Web Browser", 1},
                                      {"DezoruReveza", 4},
                                      {"VerazUroru", 5}})
    // The new document has its mode before its button is made and clicked:
    // the button is of its kind and opens the window of that mode alone (a
    // chalkboard on the clipboard's picture), never a report writer first.
    Item(createNew, caption, [mode = mode] {
      eng::AddViewToProject(OT::Document, [mode](eng::BasicObject& doc) { doc.Subtype = mode; });
    });
  Item(createNew, "Spreadsheet", [] { qx::ShowMessage(kNotEnabledMessage); });

  qx::TMenuItem* screen = Item(views, "Multi-View Screen");
  qx::TMenuItem* placeExisting = Item(screen, "Add Existing View");
  for (const auto& [caption, type] : {std::pair<const char*, std::int32_t>{"Time View", OT::TimeView},
                                      {"XY View", OT::XYView},
                                      {"Spreadsheet", OT::Spreadsheet},
                                      {"Web Browser", OT::Document},
                                      {"DezoruReveza", OT::Document}})
    Item(placeExisting, caption, OnScreen([type = type](ScreenObject& s) { s.PickAndPlaceView(type); }));
  qx::TMenuItem* placeNew = Item(screen, "Create New View");
  for (const auto& [caption, type] : {std::pair<const char*, std::int32_t>{"Time View", OT::TimeView},
                                      {"XY View", OT::XYView},
                                      {"Spreadsheet", OT::Spreadsheet}})
    Item(placeNew, caption, OnScreen([type = type](ScreenObject& s) {
           // The object is made first and then goes through the same picking and placing as an
           // existing view.
           eng::NewObject(type);
           s.PickAndPlaceView(type);
         }));
  for (const auto& [caption, mode] : {std::pair<const char*, std::int32_t>{"Web Browser", 1}, {"DezoruReveza", 4}})
    Item(placeNew, caption, OnScreen([mode = mode](ScreenObject& s) {
           // The kind is set before the document is picked and placed. If none could be made, the
           // picker still opens.
           if (eng::BasicObject* doc = eng::NewObject(OT::Document)) doc->Subtype = mode;
           s.PickAndPlaceView(OT::Document);
         }));
  Item(screen, "Select", [] { eng::PickAndAddView(OT::Screen); });
  Item(screen, "Specify", [] {
    // Not made with OnScreen, because this command has its own message for a missing screen and
    // redraws the views after the change.
    if (ScreenObject* s = Screen()) {
      s->Specify();
      CurrentShellWindowsHost().RedrawViews(true, true, true);
    } else {
      qx::ShowMessage(kNoScreenToSpecifyMessage);
    }
  });
  qx::TMenuItem* copyInfo = Item(screen, "Copy Info");
  Item(copyInfo, "Copy Graphics to Clipboard", [] { qx::ShowMessage(CopyGraphicsMessage()); });
  // Item returns the entry, so it can be disabled on the spot: it shows in the menu but cannot be
  // chosen.
  Item(copyInfo, "Copy Graphics to File", [r] { CopyGraphicsToFile(*r); })->SetEnabled(false);
  Item(screen, "Print", [r] { CurrentMainCommandHost().PrintMainWindow(*r); });
  Item(screen, "Cascade", [r] { CascadeChildren(*r); });
  // The view area is read at the click, so the tiles fit the size that DoResize last worked out.
  Item(screen, "Tile", [r] { TileChildren(*r, ViewAreaWidth, ViewAreaHeight); });
  Item(views, "Solve", [] { ClickToolBox(&TToolBoxForm::SolveBtn); });
  Item(views, "Reset Data", [] { ClickToolBox(&TToolBoxForm::ResetBtn); });
  Item(views, "Clear Screen", [] { ClickToolBox(&TToolBoxForm::ClearBtn); });
  // MakeMenus normally has added this item with the same action. The test keeps that one and adds
  // another only to a menu without it.
  if (views->Find("Restart Project") == nullptr)
    Item(views, "Restart Project", [r] {
      qx::SetBusyCursor(true);
      r->Timer3->SetEnabled(true);
    });

  // &Model
  qx::TMenuItem* model = Item(root, "&Model");
  Item(model, "Select Model", [] {
    eng::BasicObject* picked = eng::PickObject(OT::Model, 0, 0.2, 0.2, 0.65, 0.8);
    // A cancelled choice or an object of another type leaves the current model as it is.
    if (picked != nullptr && picked->TypeCode == OT::Model) {
      eng::CurrentModel = picked;
      picked->Initialize();
    }
  });
  Item(model, "Solve", [] { ClickToolBox(&TToolBoxForm::SolveBtn); });
  Item(model, "Eq Cgt", [] { eng::ShowEquationDamping(); });

  // Test
  qx::TMenuItem* test = Item(root, "Test");
  Item(test, "Editor", [] { ObjectEditorCommand(); });
  qx::TMenuItem* tracer = Item(test, "Tracer");
  Item(tracer, "Viewer", [r] { SetTracer(*r, "Viewer"); });
  Item(tracer, "Laptop", [r] { SetTracer(*r, kLaptopDestination); });
  // Both destinations go into one string, separated by a comma.
  Item(tracer, "Both", [r] { SetTracer(*r, std::string("Viewer,") + kLaptopDestination); });
  if (test->Find("Reset Exp Running") == nullptr)
    Item(test, "Reset Exp Running", [] {
      eng::ExpRunning = false;
      if (TStatus1Form* marker = Status1Form()) marker->Hide();
    });
  Item(test, "Discussion Group", [] { CurrentMainCommandHost().DiscussionGroup(); });
  Item(test, "Disc1", [] { CurrentMainCommandHost().DiscussionGroup(); });
  Item(test, "Discuss1", [] { CurrentMainCommandHost().Discuss1(); });
  Item(test, "Current Selections", [] {
    // All three have to be set, because the message reads a name from each; otherwise nothing is
    // shown.
    if (eng::CurrentProject && eng::CurrentScreen && eng::CurrentModel)
      qx::ShowMessage(eng::CurrentProject.Base()->ShortName + " || " + eng::CurrentScreen.Base()->ShortName +
                      " || " + eng::CurrentModel.Base()->ShortName);
  });
  Item(test, "Model Directory", [] { qx::ShowMessage(eng::ModelDirectory); });
  Item(test, "Monte Carlo Global", [] { qx::ShowMessage(kNotEnabledMessage); });
  Item(test, "Context Sensitive Help", [] { eng::ShowHelpWindow(); }, "F2");
  Item(test, "Hide RTG", [r] { r->Hide(); });
  Item(test, "New ToolBox", [] { CurrentMainCommandHost().NewToolBox(); });
  Item(test, "Screen Capture", [] { CurrentMainCommandHost().ScreenCapture(); });
  Item(test, "Update", [] { CurrentMainCommandHost().Updater(); });
  Item(test, "Yellow Background", [r] {
    r->SetColor(r->Color() == qx::clYellow ? qx::clBtnFace : qx::clYellow);
    r->update();
  });
  Item(test, "Test Close MDI", [r] { MdiLogging(*r, true); });
  Item(test, "Test Show MDI", [r] { MdiLogging(*r, false); });
  Item(test, "Count MDI Children", [r] { GlobalTracer->SendInteger("Count MDI Children", r->MDIChildCount()); });
  Item(test, "Close One", [r] {
    if (r->MDIChildCount() > 0) r->MDIChildren(0)->Close();
  });
  Item(test, "Timer4", [r] { r->Timer4->SetEnabled(true); });
  Item(test, "Application Terminate", [] {
    eng::ViewBarDocked = false;
    // Ends the message loop directly, past ShutDown with its writing of the settings and freeing
    // of the objects. It acts only as long as no project has started.
    if (!eng::ProjectStarted)
      if (qx::TApplication* app = qx::TApplication::Instance()) app->Terminate();
  });

  // &Help
  qx::TMenuItem* help = Item(root, "&Help");
  Item(help, "Help System", [] { eng::ShowHelpWindow(); }, "F1");
  Item(help, "News", [] { OpenNewsPage(); });
  Item(help, "About", [] { CurrentMainCommandHost().About(); });

  // Start buttons.
  rtg.NewsButton->OnClick = [r] {
    r->Timer1->SetEnabled(false);
    OpenNewsPage();
  };
  // Search on the start panel opens the same file dialog as Open in the File menu.
  rtg.SearchButton->OnClick = [] { Open1Click(); };
}

}  // namespace qx::shell
