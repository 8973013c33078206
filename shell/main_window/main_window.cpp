/*
 * Carries the main window from its first showing to the end of the program. DoShow picks a start
 * action from StartMode; a load runs through LoadStart into LoadContinue, which reads the model,
 * sets the project up, shows the bars and ends in ProjectPreloads. Load, restart and shutdown can
 * be set off by timers, so they run after the handler that asked for them has returned. They share
 * eng::ExpRunning: while it is set, load and restart are refused and the shutdown waits. The free
 * functions reach the window through RtgForm(), which can be null, and so test it before use.
 */
#include "shell/main_window/main_window.h"
#include "shell/main_window/start_picture.h"

#include <QFont>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/experiment.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "engine/worksheet_import.h"
#include "logclient/tracer.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/unsaved_work.h"
#include "shell/document_objects/document_windows.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window_commands.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/start_menu/start_menu_window.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/busy_rule.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

// A QPointer turns null by itself when the window is destroyed, so RtgForm() gives nullptr from
// then on without the destructor clearing anything.
QPointer<TRtgForm> g_rtg;
// Set once by ShutDown and read by DoClose, which then lets the window go. The constructor clears
// it, so a window made later in the same process starts afresh.
bool g_shutDown = false;
// The project whose views the program shows: the one set up last.
eng::BasicObject* g_projectShown = nullptr;

// The size of the ordinary start window: used when no picture shapes it, and again once the
// picture has been removed.
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 420;

// Sets ExpRunning for the life of the object, whatever leaves the scope.
class TRunningComputation {
 public:
  // The flag is not a count. Two of these objects must not be nested, as the end of the inner one
  // would clear the flag for the outer one too.
  TRunningComputation() { eng::ExpRunning = true; }
  ~TRunningComputation() { eng::ExpRunning = false; }
  // No copies: the destructor of a copy would clear the flag while the original's computation
  // still runs.
  TRunningComputation(const TRunningComputation&) = delete;
  TRunningComputation& operator=(const TRunningComputation&) = delete;
};

// The handler runs at every interval for as long as the timer is enabled, so a handler meant to
// run once has to switch its own timer off.
qx::TTimer* MakeTimer(QObject* owner, const char* name, int interval, bool enabled, std::function<void()> fn) {
  auto* t = new qx::TTimer(owner, name);
  t->SetInterval(interval);
  t->SetEnabled(enabled);
  t->OnTimer = std::move(fn);
  return t;
}

}  // namespace

TRtgForm* RtgForm() { return g_rtg.data(); }

std::string NoProjectMessage(const std::string& modelDirectory) {
  return "No project was found in the model files of " + modelDirectory + ".\nThe model application cannot start.";
}

std::string NoLastCommandMessage() { return "There is no last command to repeat."; }

// The order of the steps counts. Menus and panels come first, because ShowThroughToPicture needs
// Panel1 and InstallMainWindowCommands needs the main menu and the start buttons. The commands
// come last and attach handlers to the items made here.
TRtgForm::TRtgForm() {
  g_rtg = this;
  g_shutDown = false;
  g_projectShown = nullptr;
  SetCaption("Quorlix");
  SetKeyPreview(true);
  MakeMenus();
  MakeStartPanels();
  // The Start menu: large pictures by tag on a silver background.
  ImageList1.Width = ImageList1.Height = 32;
  PopupMenu1 = new qx::skin::ToxPopupMenu(this);
  PopupMenu1->SetImageList(&ImageList1);
  PopupMenu1->SetStyle(qx::skin::oxmWin97);
  PopupMenu1->SetOptions(qx::skin::oxmBackground | qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex);
  PopupMenu1->SetColor(qx::clSilver);
  PopupMenu1->Background().SetStyle(qx::skin::oxmSolid);
  PopupMenu1->Background().SetGradient(qx::clWhite);
  // A second pop-up menu of one item (its caption and command unnamed); no
  // control opens it.
  oxPopupMenu1 = new qx::skin::ToxPopupMenu(this);
  oxPopupMenu1->SetOptions(qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex);
  oxPopupMenu1->Items()->Add("");
  Timer1 = MakeTimer(this, "Timer1", 5000, false, [] {});
  Timer2 = MakeTimer(this, "Timer2", 1000, false, [this] { Timer2Timer(); });
  Timer3 = MakeTimer(this, "Timer3", 1000, false, [this] { Timer3Timer(); });
  // Closes one child, five seconds after the Test menu switches the timer on. It goes off before
  // the close, so one request closes one window.
  Timer4 = MakeTimer(this, "Timer4", 5000, false, [this] {
    Timer4->SetEnabled(false);
    if (MDIChildCount() > 0) MDIChildren(0)->Close();
  });
  // The handler leaves its timer on. ShutDown switches it off when it goes through; while a
  // computation runs, each further tick is another try, half a second apart.
  Timer5 = MakeTimer(this, "Timer5", 500, false, [] { ShutDown(); });
  // The one timer that is enabled from the start: it looks once a second whether the busy marker
  // can go.
  Timer6 = MakeTimer(this, "Timer6", 1000, true, [this] { Timer6Timer(); });
  // Ends a program that has nothing to start, a second after DoShow has switched it on. If a
  // computation is running then, ShutDown hands the retries to Timer5.
  Timer99 = MakeTimer(this, "Timer99", 1000, false, [this] {
    Timer99->SetEnabled(false);
    ShutDown();
  });
  OnMove = [this] { FollowMove(); };
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Kept because geometryChanged reports the new geometry only, while ScreenSizeChanged needs
    // the old size to tell whether the window was set to fill the screen.
    screenSize_ = screen->geometry().size();
    // (After the steps that keep every window on the screen.)
    QObject::connect(screen, &QScreen::geometryChanged, this, [this](const QRect& now) {
      const QSize was = screenSize_;
      screenSize_ = now.size();
      // A change that leaves the size alone, such as a screen that only moved, is ignored. Since
      // this window is the context object, Qt drops the queued call if the window is destroyed
      // before it runs.
      if (was != screenSize_) QTimer::singleShot(0, this, [this, was] { ScreenSizeChanged(was); });
    });
  }
  oxForm1 = new qx::skin::ToxForm(this);
  // The view bar keeps clear of this caption's buttons (it stands left of
  // them), not the other way round.
  oxForm1->KeepButtonsClear = false;
  qx::skin::ApplyFormDecoratorSettings(*oxForm1, "Quorlix", qx::skin::CaptionButtonBit(qx::skin::oxbRollUp), {},
                                       false, [](qx::skin::ToxForm& f) {
                                         f.SetPicture(StartPicture());
                                         f.SetPictureOptions(qx::skin::PictureOptionBit(qx::skin::oxfShowPicture));
                                       });
  oxForm1->Loaded();
  // Goes with startPicture_, which begins as true. RemoveStartPicture later undoes the picture,
  // this transparency and the flag together.
  ShowThroughToPicture(true);
  // The handlers of the menu items and start buttons.
  InstallMainWindowCommands(*this);
}

// DoCreate gave the solver the address of TracerObject1, a member of this window, so it has to be
// withdrawn before the member goes. The comparison leaves a host alone that other code has set
// since.
TRtgForm::~TRtgForm() {
  if (&eng::CurrentSolveTraceHost() == &TracerObject1) eng::SetSolveTraceHost(nullptr);
}

// The captions are keys: InstallMainWindowCommands looks these items up by caption and adds those
// it does not find. A caption changed here alone would therefore give the menu two items.
void TRtgForm::MakeMenus() {
  MainMenu1 = new qx::skin::ToxMenu(this);
  MainMenu1->SetStyle(qx::skin::oxmWin97);
  MainMenu1->SetOptions(qx::skin::oxmMultiLine | qx::skin::oxmUseTagAsImageIndex);
  MainMenu1->SetCaption("0");
  qx::TMenuItem* root = MainMenu1->Items();
  File1 = root->Add("File");
  New1 = File1->Add("New");
  Open1 = File1->Add("Open");
  Browse1 = File1->Add("Browse", [this] { BrowseClick(); });
  // Hidden in the menu, though the start panel's Browse button calls the same BrowseClick.
  Browse1->SetVisible(false);
  File1->Add("Save");
  File1->Add("Exit", [] { CurrentShellWindowsHost().ViewBarExit(); });
  Setup1 = root->Add("Setup");
  Setup1->Add("Quorlix Setup");
  ApplicationManager1 = Setup1->Add("Application Manager");
  ProjectManager1 = Setup1->Add("Project Manager");
  ObjectEditor1 = Setup1->Add("Object Editor");
  Setup1->Add("Convergence");
  Views1 = root->Add("Views");
  // Stays hidden and disabled until EnableMenuItems finds a started project.
  Views1->SetVisible(false);
  Views1->SetEnabled(false);
  // Only asks for the restart: Timer3Timer does it a second later, outside this menu handler, and
  // ends the busy cursor set here.
  Views1->Add("Restart Project", [this] {
    qx::SetBusyCursor(true);
    Timer3->SetEnabled(true);
  });
  Model1 = root->Add("&Model");
  EqCgt1 = Model1->Add("Eq Cgt");
  EqCgt1->SetVisible(false);
  Test1 = root->Add("Test");
  Test1->Add("Reset Exp Running", [] {
    eng::ExpRunning = false;
    if (TStatus1Form* marker = Status1Form()) marker->Hide();
  });
  Help1 = root->Add("&Help");
  SetMenu(MainMenu1);
}

// Panel1 is the white page with the titles, Panel4 the row of buttons. Panel4 is made hidden and
// appears through ShowStartButtons.
void TRtgForm::MakeStartPanels() {
  Panel1 = new qx::TPanel(Client());
  Panel1->SetColor(qx::clWhite);
  auto* title = new qx::TLabel(Panel1, "Quorlix");
  QFont big = title->font();
  big.setPointSize(28);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  // PlaceStartPanels tells the two labels apart by these object names, so the strings must match
  // there.
  title->setObjectName("StartTitle");
  auto* sub = new qx::TLabel(Panel1, "Economic models, solved period by period");
  sub->setAlignment(Qt::AlignCenter);
  sub->setObjectName("StartSubtitle");

  Panel4 = new qx::TPanel(Client());
  Panel4->SetVisible(false);
  auto button = [this](const char* caption, std::function<void()> fn) {
    auto* b = new qx::TButton(Panel4, caption);
    b->OnClick = std::move(fn);
    return b;
  };
  LoadButton = button("Load", [this] { LoadStart(); });
  LastButton = button("Last", [this] { RecallLast(); });
  // News and Search have no handler yet; InstallMainWindowCommands sets theirs at the end of the
  // constructor.
  NewsButton = button("News", {});
  BrowseButton = button("Browse", [this] { BrowseClick(); });
  SearchButton = button("Search", {});
  StartButton = button("Start", [this] { ToolButton8Click(); });
  // Six buttons at steps of 76 take x from 4 to 460. The last one ends at 456, and the panel
  // becomes 462 wide.
  int x = 4;
  for (qx::TButton* b : {LoadButton, LastButton, NewsButton, BrowseButton, SearchButton, StartButton}) {
    b->SetBounds(x, 4, 72, 26);
    x += 76;
  }
  Panel4->SetBounds(10, 10, x + 2, 34);

  oxGraphicButton1 = new qx::TButton(Client(), "Start");
  oxGraphicButton1->OnClick = [this] { ToolButton8Click(); };
  oxGraphicButton1->SetVisible(false);
}

// The null checks cover a resize that arrives before the controls have been made. Panel1 fills the
// whole client area and so has to be raised first; raised last, it would cover the buttons.
void TRtgForm::PlaceStartPanels() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  if (Panel1) {
    Panel1->SetBounds(0, 0, w, h);
    const auto labels = Panel1->findChildren<qx::TLabel*>();
    for (qx::TLabel* l : labels) {
      // The two labels meet around the middle. With a client height of 420 the title takes 160 to
      // 210 and the subtitle starts at 214.
      if (l->objectName() == "StartTitle") l->SetBounds(0, h / 2 - 50, w, 50);
      if (l->objectName() == "StartSubtitle") l->SetBounds(0, h / 2 + 4, w, 24);
    }
    Panel1->raise();
  }
  if (Panel4) Panel4->raise();
  if (oxGraphicButton1) oxGraphicButton1->raise();
}

// Gives both tracers their destination before the first message is sent, then sets what depends on
// the machine and centres the window.
void TRtgForm::DoCreate() {
  GlobalTracer->SetDestinationDetails(TracerDestination);
  TracerObject1.Tracer().SetDestinationDetails(TracerDestination);
  eng::SetSolveTraceHost(&TracerObject1);
  GlobalTracer->SendString("Form Create", "RTG");
  // These three work on a loaded project. LoadContinue enables them once the files have yielded
  // one.
  ApplicationManager1->SetEnabled(false);
  ProjectManager1->SetEnabled(false);
  ObjectEditor1->SetEnabled(false);
  Model1->SetVisible(DeveloperMachine);
  Test1->SetVisible(DeveloperMachine);
  // Centred: the start picture's size while it shapes the window.
  const bool shaped = oxForm1->IsPictureShaped();
  // A window shaped by the picture keeps its size and is only moved. Otherwise it is 640 x 420,
  // which on a 1920 x 1080 screen puts it at left 640 and top 330.
  const int w = shaped ? Width() : kStartWidth;
  const int h = shaped ? Height() : kStartHeight;
  // Without a primary screen these stay equal to the window's own size, which places it at 0, 0.
  int sw = w;
  int sh = h;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    sw = screen->geometry().width();
    sh = screen->geometry().height();
  }
  SetBounds((sw - w) / 2, (sh - h) / 2, w, h);
  HelpPage = "create.htm";
  Timer1->SetInterval(2000);
  qx::TMainForm::DoCreate();
}

void TRtgForm::DoShow() {
  qx::TMainForm::DoShow();
  // Only the first showing decides what the program does; a window shown
  // again later must not start or end anything.
  if (shown_) return;
  // Set before the work below, so that a showing caused by that work already counts as a later
  // one.
  shown_ = true;
  GlobalTracer->SendMsg("Form Show RTG");
  TShellWindowsHost& w = CurrentShellWindowsHost();
  if (w.ToolBoxExists() && !w.ToolBoxVisible() && StartMode != smLoad && StartMode != smRecallLast)
    w.MakeToolBoxFloating();
  PlaceStartPanels();
  switch (FirstShowAction(StartMode)) {
    // Nothing to start: the buttons that could begin something go dead, and Timer99 ends the
    // program a second later.
    case TFirstShow::ShutDown:
      LoadButton->SetEnabled(false);
      SearchButton->SetEnabled(false);
      BrowseButton->SetEnabled(false);
      Timer99->SetEnabled(true);
      break;
    // The load waits for Timer2, so this showing is finished before the model files are read.
    case TFirstShow::DeferredLoad:
      ResetScreen();
      Timer2->SetEnabled(true);
      break;
    case TFirstShow::Wait:
      ResetScreen();
      ShowStartButtons();
      break;
  }
}

void TRtgForm::ShowStartButtons() {
  // The start buttons hold their own "Start": the speed button of that name
  // stays hidden beside them, so each button shows once.
  Panel4->SetVisible(true);
  oxGraphicButton1->SetVisible(false);
  // Without the picture's shape: the window is an ordinary one again, and
  // every button on it can be reached.
  RemoveStartPicture();
}

void TRtgForm::RemoveStartPicture() {
  // Both ShowStartButtons and LoadContinue call this. Only the first call may act, as a second one
  // would set the start size again on a window that has since been given another.
  if (!startPicture_) return;
  // Cleared before the size changes, because CaptionButtonsLeft, CaptionBottom and FollowSize
  // decide by this flag whether the window has a caption.
  startPicture_ = false;
  oxForm1->SetPicture(QImage());
  ShowThroughToPicture(false);
  // The start window's own size again, until loading sets the window's.
  SetBounds(Left() + (Width() - kStartWidth) / 2, Top() + (Height() - kStartHeight) / 2, kStartWidth, kStartHeight);
}

void TRtgForm::ShowThroughToPicture(bool on) {
  // The picture shows, and any spot of it drags the window.
  MdiArea()->setBackground(on ? QBrush(Qt::NoBrush) : QBrush(qx::ToQColor(qx::clAppWorkSpace)));
  MdiArea()->viewport()->setAutoFillBackground(!on);
  // Qt then passes the mouse by this widget and its children. Nothing inside the area can be
  // clicked until the call with false, which therefore has to come before any view is used.
  MdiArea()->setAttribute(Qt::WA_TransparentForMouseEvents, on);
  Panel1->setAutoFillBackground(!on);
  Panel1->setAttribute(Qt::WA_TransparentForMouseEvents, on);
  // The start panel's titles do not fit the picture; they come with the
  // ordinary window.
  for (qx::TLabel* l : Panel1->findChildren<qx::TLabel*>()) l->setVisible(!on);
}

void TRtgForm::DoActivate() {
  EqCgt1->SetVisible(true);
  // Replaces the page set in DoCreate, which thus holds only until the window is first activated.
  HelpPage = "mvs.htm|Multi-View Screens";
  ShowToolBoxWithActivation();
  qx::TMainForm::DoActivate();
}

void TRtgForm::DoResume() {
  qx::TMainForm::DoResume();
  ShowToolBoxWithActivation();
}

void TRtgForm::ShowToolBoxWithActivation() {
  TShellWindowsHost& w = CurrentShellWindowsHost();
  // While StartMode still names a load, the tool box is left to LoadContinue. Timer2Timer sets
  // smNothing afterwards, and from then on each activation may bring the tool box back.
  if (w.ToolBoxExists() && !w.ToolBoxVisible() && StartMode != smLoad && StartMode != smRecallLast &&
      !w.ToolBoxKeepHidden())
    w.ShowToolBox();
}

// Works out the view area from the client size and the tool bar setting; the Tile command takes
// its width and height from the globals set here. RecalcViewArea calls this directly, so nothing
// here may rely on a real resize event.
void TRtgForm::DoResize() {
  const TViewAreaSize area = ViewAreaOf(ClientWidth(), ClientHeight(), SetupSettings.ToolBar);
  ViewAreaWidth = area.Width;
  ViewAreaHeight = area.Height;
  if (Panel4) Panel4->SetBounds(10, Panel4->Top(), Panel4->Width(), Panel4->Height());
  if (oxGraphicButton1)
    oxGraphicButton1->SetBounds(4, ClientHeight() - oxGraphicButton1->Height() - 4, oxGraphicButton1->Width(),
                                oxGraphicButton1->Height());
  PlaceStartPanels();
  qx::TMainForm::DoResize();
}

void TRtgForm::DoClose(qx::TCloseAction& action) {
  // After the shutdown the main window lets itself be closed (the program
  // is ending).
  if (g_shutDown) {
    action = qx::caHide;
    return;
  }
  GlobalTracer->SendMsg("Form Close RTG 1");
  // The close itself is refused. The program ends by way of the view bar's exit or Timer5, and the
  // window goes when ShutDown has run; if the user keeps the unsaved work, everything stays open.
  action = qx::caNone;
  TShellWindowsHost& w = CurrentShellWindowsHost();
  if (w.ViewBarExists() && w.ViewBarVisible())
    w.ViewBarExit();
  else if (qx::AskToSaveWorkBeforeProgramEnds())
    // (The view bar's exit sequence asks the windows that hold unsaved work
    // itself; this road ends the program without it.)
    Timer5->SetEnabled(true);
  GlobalTracer->SendMsg("Form Close RTG 2");
}

void TRtgForm::FollowMove() {
  if (!eng::ViewBarDocked) return;
  TShellWindowsHost& w = CurrentShellWindowsHost();
  if (!w.ViewBarExists()) return;
  // The rectangle serves only as four numbers to compare: its last value is the client's left
  // edge, not a height.
  const QRect place(Left(), Top(), Width(), ClientOrigin().X);
  if (place == followed_) return;
  // Noted before the bar moves, so that a late report of the same place stops at the test above.
  followed_ = place;
  const TPlace bar = DockedViewBarPlace(Left(), Top(), Width(), ClientOrigin().X, w.ViewBarWidth());
  w.MoveViewBar(bar.Left, bar.Top);
  // The marker is placed from the bar's new position, so the bar's place has to be worked out
  // first.
  if (TStatus1Form* marker = Status1Form()) {
    const TPlace m = BusyMarkerPlace(bar, w.ViewBarHeight(), w.ViewBarExitButtonLeft());
    marker->SetBounds(m.Left, m.Top, marker->Width(), marker->Height());
  }
}

// The order matters: the buttons take their new places, then the remembered place is emptied, so
// that FollowMove works everything out again even when left, top and width are those it last saw.
void TRtgForm::FollowSize() {
  if (!startPicture_ && oxForm1 != nullptr) oxForm1->ArrangeCaptionButtons();
  // A move reported on the way (with the buttons still at the old end) does
  // not count as followed.
  followed_ = QRect();
  FollowMove();
}

// Suppose the screen goes from 1920 x 1080 to 1280 x 720. Settings of 1920 x 1080 become 0, 0,
// 1280, 720 and the window fills the screen; settings of 1000 x 700 are kept, and only the bar,
// the marker and the view area are worked out again.
void TRtgForm::ScreenSizeChanged(QSize was) {
  if (!isVisible()) return;
  // This is the newest size, not necessarily the one that queued this call. After two quick
  // changes, A to B to C, the first call goes straight from A to C and the second finds settings
  // that no longer match B.
  const QSize now = screenSize_;
  if (SetupSettings.ScreenW == was.width() && SetupSettings.ScreenH == was.height()) {
    // The full screen, as the settings' defaults are the screen's size.
    SetupSettings.ScreenL = 0;
    SetupSettings.ScreenT = 0;
    SetupSettings.ScreenW = now.width();
    SetupSettings.ScreenH = now.height();
    SetBounds(0, 0, now.width(), now.height());
  }
  FollowSize();
  RecalcViewArea();
}

int TRtgForm::CaptionButtonsLeft() const {
  if (startPicture_ || oxForm1 == nullptr) return Left() + Width();
  return Left() + oxForm1->ButtonsLeft();
}

int TRtgForm::CaptionBottom() const {
  // No caption shows, so it ends where the window begins.
  if (startPicture_ || oxForm1 == nullptr) return Top();
  return Top() + oxForm1->FrameHeight() + oxForm1->CaptionHeight();
}

void TRtgForm::Timer2Timer() {
  // Off before the load, which can show message boxes: their event loop would let the timer fire
  // again in the middle of it.
  Timer2->SetEnabled(false);
  Open1->SetEnabled(false);
  GlobalTracer->SendInteger("RTG Timer2", StartMode);
  if (StartMode == smLoad)
    LoadStart();
  else if (StartMode == smRecallLast)
    RecallLast();
  // Reached after a failed load as well. Activations may show the tool box from here on, and a
  // later load through Timer2 must set StartMode again, as Open1Click does.
  StartMode = smNothing;
}

void TRtgForm::LoadStart() {
  GlobalTracer->SendMsgOfType(29, "RTG LoadStart");
  // Loading replaces every object; not while a computation holds them.
  if (eng::ExpRunning) {
    qx::ShowMessage(kWaitMessage);
    return;
  }
  // The buttons are out of the way while loading; the failure branch below brings them back
  // through ShowStartButtons.
  Panel4->SetVisible(false);
  eng::LogDirectories("LOAD");
  Timer1->SetEnabled(false);
  if (!LoadContinue()) {
    // Nothing started: back to the start buttons, on a window the user can
    // act in.
    ShowStartButtons();
    ResetScreen();
  }
}

void TRtgForm::RecallLast() {
  GlobalTracer->SendMsg("RecallLast");
  if (!RecallLastCommand()) {
    qx::ShowMessage(NoLastCommandMessage());
    ShowStartButtons();
    ResetScreen();
    return;
  }
  // Goes through the Load button's handler, so LoadStart's check for a running computation holds
  // for this road too.
  LoadButton->Click();
}

void TRtgForm::BrowseClick() {
  Timer1->SetEnabled(false);
  CurrentShellWindowsHost().ShowStartPage();
  ResetScreen();
}

// The menu is built while it has no entries and reused afterwards, so it keeps showing the model
// directory of the build that filled it. A build that yields nothing is tried again at the next
// click.
void TRtgForm::ToolButton8Click() {
  if (PopupMenu1->Items()->Count() == 0) {
    BuildStartMenu(*PopupMenu1->Items(), eng::ModelDirectory, &ImageList1, [](bool loadNow) {
      // The window is looked up when an entry is chosen, not kept from the time the menu was
      // built; if it has gone, the choice does nothing.
      TRtgForm* rtg = RtgForm();
      if (!rtg) return;
      if (loadNow)
        rtg->LoadButton->Click();
      else
        ResetScreen();
    });
  }
  PopupMenu1->Popup(20, 50);
}

void TRtgForm::EnableMenuItems() {
  if (!eng::ProjectStarted) return;
  oxGraphicButton1->SetVisible(false);
  New1->SetEnabled(false);
  Open1->SetEnabled(false);
  Browse1->SetEnabled(false);
  Views1->SetVisible(true);
  Views1->SetEnabled(true);
}

// Restarts the current project: asks about unsaved work, clears the windows, sets the project up
// and runs ProjectPreloads. The busy cursor from the menu command ends first, so the early returns
// do not leave it on.
void TRtgForm::Timer3Timer() {
  Timer3->SetEnabled(false);
  qx::SetBusyCursor(false);
  if (!eng::CurrentProject) return;
  if (eng::ExpRunning) {
    qx::ShowMessage(kWaitMessage);
    return;
  }
  eng::ProjectObjectX* project = eng::CurrentProject.Get();
  GlobalTracer->SendString("RTG attempting project start", project->ShortName);
  // The windows the restart closes (the main window's children, the
  // documents' windows) ask first about the work they hold; an answer that
  // keeps the work keeps the project on the screen as it is.
  const std::vector<eng::BasicObject*> documents = eng::ObjectsOfType(eng::ObjectType::Document);
  // Picks the windows the restart will close: those framed inside the main window and those that
  // belong to a document. Others are not asked.
  const auto closes = [&](const qx::TForm& f) { return f.SubWindow() != nullptr || IsWindowOfDocuments(f, documents); };
  // ClearDisplayedForms is handed over as the closing step. A false result means that the user
  // kept the work, and nothing below may run then.
  if (!qx::CloseAskingAboutWork(closes, ClearDisplayedForms)) {
    GlobalTracer->SendString("RTG project start kept back", project->ShortName);
    // CurrentProject may name a project other than the one on the screen by now, so the shown one
    // is made current again. The registry is asked first, because the remembered object may have
    // been freed by a later load.
    if (g_projectShown != nullptr && eng::InRegistry(g_projectShown)) eng::CurrentProject = g_projectShown;
    return;
  }
  project->Setup();
  // Noted only after Setup, so a restart that was kept back still finds the project that is really
  // shown.
  g_projectShown = project;
  ProjectPreloads();
  eng::ProjectStarted = true;
  if (eng::CurrentModel) CurrentShellWindowsHost().ToolBoxHint(eng::CurrentModel.Base()->ShortName);
  GlobalTracer->SendString("RTG project started", project->ShortName);
}

// The marker is hidden by polling, up to a second after ExpRunning drops, so a computation need
// not know about it.
void TRtgForm::Timer6Timer() {
  TStatus1Form* marker = Status1Form();
  if (!eng::ExpRunning && marker && marker->Visible()) marker->Hide();
}

// Works without a main window too: the steps on the window are skipped when rtg is null, while the
// model, the bars and the preloads go ahead.
bool LoadContinue() {
  TRtgForm* rtg = RtgForm();
  GlobalTracer->SendMsgOfType(29, "RTG LoadContinue");
  // Recorded before the files are read, so a load that then finds no project has been recorded as
  // well.
  RecordLastCommand();
  eng::LoadModel();
  GlobalTracer->SendMsg("RTG LoadModel Complete");
  if (!eng::CurrentProject) {
    // A model file without a PROJECT record has nothing to start.
    eng::ProjectStarted = false;
    eng::LogLine("***** " + NoProjectMessage(eng::ModelDirectory));
    qx::ShowMessage(NoProjectMessage(eng::ModelDirectory));
    return false;
  }
  if (rtg) {
    rtg->ApplicationManager1->SetEnabled(true);
    rtg->ProjectManager1->SetEnabled(true);
    rtg->ObjectEditor1->SetEnabled(true);
    rtg->Panel1->SetVisible(false);
    // Must come before SetBounds: removing the picture gives the window its start size, which
    // would otherwise replace the size from the settings.
    rtg->RemoveStartPicture();
    const TSetupSettings& s = SetupSettings;
    rtg->SetBounds(s.ScreenL, s.ScreenT, s.ScreenW, s.ScreenH);
  }
  eng::CurrentProject.Base()->Setup();
  g_projectShown = eng::CurrentProject.Base();
  GlobalTracer->SendMsg("RTG CurrentProject.Setup Complete");

  const eng::FetchedDocument wks =
      eng::FetchDocument(eng::ModelDirectory + "in.wks", eng::ModelDirectory, eng::ArcFileName, eng::AppKey);
  // Empty data means there is no worksheet to import, which is no error. The import comes before
  // ProjectPreloads makes the first computation.
  if (!wks.Data.empty()) eng::ImportWks(wks.Data);
  GlobalTracer->SendMsg("RTG wks stuff done");

  if (rtg) rtg->EnableMenuItems();
  TShellWindowsHost& w = CurrentShellWindowsHost();
  w.ShowViewBar();
  GlobalTracer->SendMsg("RTG IconsForm.Show");
  // Shown ahead of the computation in ProjectPreloads; Timer6 takes it away at the first tick that
  // finds none running.
  if (TStatus1Form* marker = Status1Form()) marker->Show();
  GlobalTracer->SendMsg("RTG Status1Form.Show");
  if (!w.ToolBoxExists()) w.CreateToolBox();
  // Asked again after CreateToolBox, so a host that makes no tool box is accepted.
  if (w.ToolBoxExists() && !w.ToolBoxKeepHidden()) w.ShowToolBox();
  GlobalTracer->SendMsg("RTG ToolBoxForm.Show");
  ProjectPreloads();
  GlobalTracer->SendMsg("RTG ProjectPreloads");
  return true;
}

// Used by both the first load and the restart, so each value a run depends on is set anew here
// before the views open and the model is computed.
void ProjectPreloads() {
  GlobalTracer->SendMsgOfType(29, "RTG ProjectPreloads");
  eng::RestoreBaseValues();
  eng::SolvePeriod = eng::ModelDate;
  eng::CurrentScreen = nullptr;
  eng::NoRedraw = false;
  eng::ModelDateChanged();
  TShellWindowsHost& w = CurrentShellWindowsHost();
  w.ClickPreloadedViewButtons();
  // The default view's button is clicked after the preloaded ones, so its click is the last.
  eng::CurrentProjectViewBarHost().ClickButton(eng::DefaultViewButton);
  // First and last are the same date: the active range starts as a single period.
  eng::ActiveFirst = eng::ModelDate;
  eng::ActiveLast = eng::ModelDate;
  if (eng::CurrentModel) {
    // The flag drops at the end of this block, before the views redraw and the experiments update,
    // and also when Compute throws.
    TRunningComputation running;
    eng::CurrentModel.Base()->Compute(true);
  }
  eng::ViewsChanged(false, false, true);
  if (!eng::CurrentProject) return;
  for (eng::ExperimentObjectX* exp : eng::PreloadedExperiments(*eng::CurrentProject.Get())) exp->Update();
}

void ClearDisplayedForms() {
  GlobalTracer->SendMsg("Clear Displayed Forms");
  if (TRtgForm* rtg = RtgForm()) {
    GlobalTracer->SendInteger("MDI Children", rtg->MDIChildCount());
    // From the last to the first, so that a child leaving the list does not shift those still to
    // be closed.
    for (int i = rtg->MDIChildCount() - 1; i >= 0; --i) {
      qx::TForm* child = rtg->MDIChildren(i);
      if (!child) continue;
      GlobalTracer->SendString("Close MDI Child", child->Caption());
      child->Close();
    }
    GlobalTracer->SendInteger("MDI Children", rtg->MDIChildCount());
  }
  // The link to the next object is read after FreeMemory, so FreeMemory must leave the object
  // itself alive and in the list.
  for (eng::BasicObject* o = eng::FirstObject; o != nullptr; o = o->NextObject) o->FreeMemory();
}

void ResetScreen() {
  GlobalTracer->SendMsg("ResetScreen RTG");
  TRtgForm* rtg = RtgForm();
  if (!rtg) return;
  const TStartButtons b = StartButtonStates();
  rtg->BrowseButton->SetEnabled(b.Browse);
  rtg->LastButton->SetEnabled(b.Last);
  rtg->LoadButton->SetEnabled(b.Load);
  if (b.Load) rtg->Timer1->SetEnabled(false);
}

bool ShutDownDone() { return g_shutDown; }

// Can be called again at any time: a second call returns at once, and a call during a computation
// only asks it to stop and leaves Timer5 to try again.
void ShutDown() {
  if (g_shutDown) return;
  TRtgForm* rtg = RtgForm();
  if (eng::ExpRunning) {
    // The computation holds objects that the shutdown would free: it is told
    // to stop, as by the tool box's signal square, and the shutdown tries
    // again once it has (a long run would otherwise hold the exit for as long
    // as it lasts).
    eng::StopIterations = 2;
    if (rtg) rtg->Timer5->SetEnabled(true);
    return;
  }
  // Set before anything is taken down, so that a close arriving from here on passes DoClose and a
  // nested call returns above.
  g_shutDown = true;
  if (rtg) {
    rtg->Timer5->SetEnabled(false);
    rtg->Timer99->SetEnabled(false);
  }
  GlobalTracer->SendMsg("The End");
  eng::ViewBarDocked = false;
  // The windows' settings are collected before the ini file is written, and both happen while the
  // objects still exist.
  CurrentShellWindowsHost().StoreSettings();
  WriteIniSettings();
  // Frees every object in registry order, tracing "Free <name>" as each goes.
  eng::FreeAllObjects();
  eng::FileList.clear();
  eng::StatusMessages.clear();
  eng::LoadedFiles.clear();
  CloseDiagnosticLog();
  GlobalTracer->SendMsgOfType(29, "Application Terminate");
  if (qx::TApplication* app = qx::TApplication::Instance()) app->Terminate();
}

}  // namespace qx::shell
