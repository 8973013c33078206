#include "documents/start_page.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <functional>

#include "documents/document_fetcher.h"
#include "documents/history_window.h"
#include "documents/tool_buttons.h"
#include "documents/updater.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/log_switch.h"
#include "engine/model_file_reader.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/message_boxes.h"
#include "shell/dialogs/settings_form.h"
#include "shell/main_window/main_window_commands.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"

namespace qx::documents {

namespace eng = qx::engine;
namespace sh = qx::shell;

// ---- the host ----

void TStartPageHost::ShowSettings(const std::string& page) { sh::ShowSettingsForm(page); }
void TStartPageHost::ShowNewApplication() { sh::CurrentMainCommandHost().NewApplication(); }
void TStartPageHost::ShowUpdater(const std::string& serverDirectory, const std::string& localDirectory) {
  documents::ShowUpdater(serverDirectory, localDirectory);
}
void TStartPageHost::EndApplication() {
  if (TApplication* app = TApplication::Instance()) app->Terminate();
}

namespace {
TStartPageHost DefaultHost;
TStartPageHost* InstalledHost = nullptr;

std::string DropLeadingSlashes(std::string s) {
  const size_t n = s.find_first_not_of('/');
  return n == std::string::npos ? std::string() : s.substr(n);
}

void ReParse(const std::string& parameters) {
  sh::ParameterLine = parameters;
  sh::RealCommandLine = false;
  sh::ParseCommandLine();
}
}  // namespace

void SetStartPageHost(TStartPageHost* host) { InstalledHost = host; }
TStartPageHost& CurrentStartPageHost() { return InstalledHost ? *InstalledHost : DefaultHost; }

// ---- the links ----

TStartLinkResult DecodeStartLink(const std::string& link) {
  eng::LogLine("DecodeURL Preface " + link);
  TStartPageHost& host = CurrentStartPageHost();
  const std::string upper = UpperCase(link);

  if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".QX0") == 0) {
    // The parser takes "\" and "/" alike; the directory keeps its own.
    ReParse(eng::ModelDirectory + ReplaceAll(link, "/", "\\"));
    return {true, true};
  }
  if (StartsText("LOAD:", link)) {
    std::string rest = TrimBlanks(link.substr(5));
    rest = DropLeadingSlashes(ReplaceAll(rest, "%20", " "));
    ReParse(rest);
    return {true, true};
  }
  if (StartsText("START:", link)) {
    std::string word = ReplaceAll(link.substr(6), "%20", " ");
    word = UpperCase(TrimBlanks(DropLeadingSlashes(word)));
    if (word == "SETUP") {
      host.ShowSettings("File Locations");
      sh::StartMode = sh::smSetup;
      return {true, false};
    }
    if (word == "EXIT") {
      if (eng::LogEnabled) sh::CloseDiagnosticLog();
      host.EndApplication();
      return {true, false};
    }
    if (word == "SEARCH") {
      sh::StartMode = sh::smSearch;
      return {true, false};
    }
    if (word == "CREATE") {
      if (sh::Features[9 - 1])
        host.ShowNewApplication();
      else
        ShowMessage("Not enabled.");
      sh::StartMode = sh::smCreate;
      return {true, true};
    }
    if (word == "LAST") {
      const std::string file = ResolveFileCase(eng::WriteDirectory + "lastup.ini");
      const std::string text = ReadFileBytes(file);  // raises when missing or unreadable
      ReParse(text.substr(0, text.find_first_of("\r\n")));
      sh::StartMode = sh::smRecallLast;
      return {true, true};
    }
    return {true, false};  // "START" and unknown words: nothing further
  }
  if (StartsText("QXTP:", link)) {
    const std::string rest = TrimBlanks(DropLeadingSlashes(link.substr(5)));
    const size_t bar = rest.find('|');
    if (bar == std::string::npos)
      host.ShowUpdater(rest, rest);
    else
      host.ShowUpdater(rest.substr(0, bar), rest.substr(bar + 1));
    return {true, false};
  }
  return {};
}

// ---- the window ----

TPanelStatusBar::TPanelStatusBar(QWidget* parent, int panels) : QWidget(parent) {
  // A status bar has the face of the controls whatever the colour of the
  // window it stands on: its texts are read in the button text's colour on
  // the button face, each in a sunken panel.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(clBtnFace));
  pal.setColor(QPalette::WindowText, ToQColor(clBtnText));
  setPalette(pal);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  for (int i = 0; i < panels; ++i) {
    auto* panel = new TLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panels_.push_back(panel);
    row->addWidget(panels_.back(), i == panels - 1 ? 1 : 0);
  }
  // The last panel runs to the bar's end and cuts what is longer (an
  // address, an error's text): however long, its text makes the window no
  // wider, nor keeps the user from narrowing it.
  if (!panels_.empty()) panels_.back()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setFixedHeight(sizeHint().height());
}

void TPanelStatusBar::SetPanel(int index, const std::string& text) {
  if (index >= 0 && index < static_cast<int>(panels_.size())) panels_[static_cast<size_t>(index)]->SetCaption(text);
}

void TPanelStatusBar::SetPanelWidth(int index, int width) {
  QWidget* w = PanelWidget(index);
  if (w == nullptr) return;
  // The panels stand side by side from the left at their widths; the last
  // one runs on to the bar's right end, so its width is the least it has.
  if (index == static_cast<int>(panels_.size()) - 1)
    w->setMinimumWidth(width);
  else
    w->setFixedWidth(width);
}

void TPanelStatusBar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The window places the bar as it shows; the panels follow its width then.
  layout()->invalidate();
  layout()->activate();
}

QWidget* TPanelStatusBar::PanelWidget(int index) const {
  return index >= 0 && index < static_cast<int>(panels_.size()) ? panels_[static_cast<size_t>(index)] : nullptr;
}

std::string TPanelStatusBar::Panel(int index) const {
  return index >= 0 && index < static_cast<int>(panels_.size()) ? panels_[static_cast<size_t>(index)]->Caption()
                                                                : std::string();
}

TPrefaceForm::TPrefaceForm() {
  SetCaption("Preface");
  SetKeyPreview(true);
  // The page runs modally before any other window of the program shows.
  // Without a window manager a minimised window leaves the screen, and a
  // modal window that leaves it ends its run: the user's start would be
  // lost with nothing left to bring it back. There the page offers no
  // minimise; under a window manager it is minimised and comes back as the
  // main window does.
  if (!WindowManagerRunning()) SetBorderIcons(BorderIcons() & ~biMinimize);
  FrameViewer1 = new html::TFrameSetViewer(Client());
  FrameViewer1->SetDefBackground(clBlack);
  FrameViewer1->SetDefFontName("Comic Sans MS");
  FrameViewer1->SetDefPreFontName("Courier New");
  FrameViewer1->SetDefFontSize(11);
  FrameViewer1->SetDefFontColor(clWhite);
  FrameViewer1->SetDefHotSpotColor(clYellow);
  FrameViewer1->SetHistoryMaxCount(20);
  FrameViewer1->OnHotSpotTargetClick = [this](html::TFrameSetViewer*, const std::string&, const std::string& url,
                                              bool& handled) {
    // An error out of a link (a missing lastup.ini) is reported, not let
    // through into the window system.
    handled = false;
    bool h = false;
    if (!Guarded([&] { DecodeURL(url, h); })) h = true;
    handled = h;
  };
  FrameViewer1->OnStreamRequest = [this](html::TFrameSet*, const std::string& src, TStream*& stream) {
    StreamRequest(src, stream);
  };
  FrameViewer1->OnImageRequest = [this](void*, const std::string& src, TStream*& stream) {
    ImageRequest(src, stream);
  };
  FrameViewer1->OnParseBegin = [this](html::TPageViewer* viewer, std::string&) { requests_->PageRead(viewer); };
  // The start page's documents: the model folder or its archive
  // "preface.arc" (with the help key), or the web.
  requests_ = std::make_unique<TPageRequests>(
      *FrameViewer1, [](const std::string& address, TMemoryStream& stream, TFetchOutcome& outcome) {
        FetchSource source = FetchSource::None;
        FetchStatus status = FetchStatus::Failed;
        BrowserX().GoGet(address, eng::ModelDirectory, "preface.arc", stream, eng::HelpKey, source, status,
                         &outcome.FinalAddress);
        outcome.Status = status;
        return !(source == FetchSource::None && status == FetchStatus::Failed);
      });
  FrameViewer1->OnProcessing = [this](html::TFrameSetViewer*, bool on) { Processing(on); };
  FrameViewer1->ViewerEventsChanged();

  StatusBar1 = new TPanelStatusBar(Client(), 3);
  StatusBar1->setVisible(false);

  oxDockBar1 = new ToxDockBar(Client());
  oxDockBar1->setObjectName("oxDockBar1");
  oxDockBar1->SetDock(dkTop);
  struct Tool {
    const char* picture;
    const char* hint;
    std::function<void()> click;
  };
  const Tool tools[] = {
      {"back", "Back", [this] { FrameViewer1->GoBack(); }},
      {"forward", "Forward", [this] { FrameViewer1->GoForward(); }},
      {"history", "History", [this] { ShowHistory(); }},
      {"www", "Web Location", [this] { AskWebLocation(); }},
  };
  for (const Tool& t : tools) ToolButtons.push_back(NewToolButton(oxDockBar1, t.picture, t.hint, t.click));
  // The bar's other eight buttons have no command.
  for (int i = 0; i < 8; ++i) ToolButtons.push_back(NewToolButton(oxDockBar1, "blank", "", {}));
  BackButton = ToolButtons[0];
  ForwardButton = ToolButtons[1];
  HistoryButton = ToolButtons[2];
  WebButton = ToolButtons[3];
  int x = 2;
  for (skin::ToxGraphicButton* b : ToolButtons) {
    b->move(x, 2);
    x += b->width() + 1;
  }
  oxDockBar1->Loaded();
  oxDockBar1->setVisible(false);
  SetWidgetAlign(FrameViewer1, alClient);

  Shape1 = new QWidget(Client());
  Shape1->setFixedSize(10, 10);
  Shape1->setStyleSheet("background: yellow; border-radius: 5px;");
  Shape1->setVisible(false);

  oxForm1 = new skin::ToxForm(this);
  skin::ApplyFormDecoratorSettings(*oxForm1, "Preface", skin::CaptionButtonBit(skin::oxbCustom),
                                   {">;;;Forward", "<;;;Back", "H;;;History", "@;;;Status Bar", "+;;;Tool Bar"},
                                   /*defaultLook=*/true);
  oxForm1->OnButtonClick = [this](skin::ToxForm*, const std::string& caption) {
    if (caption == ">") FrameViewer1->GoForward();
    if (caption == "<") FrameViewer1->GoBack();
    if (caption == "H") ShowHistory();
    if (caption == "@") ToggleStatusBar();
    if (caption == "+") ToggleToolBar();
  };
  oxForm1->Loaded();

  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { KeyDown(key, shift); };
}

TPrefaceForm::~TPrefaceForm() = default;

void TPrefaceForm::DecodeURL(const std::string& link, bool& handled) {
  const TStartLinkResult r = DecodeStartLink(link);
  handled = r.Handled;
  if (r.Close) Close();
}

namespace {
// The whole screen, which the page always takes.
QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? QRect(QPoint(0, 0), screen->geometry().size()) : QRect();
}
}  // namespace

void TPrefaceForm::DoShow() {
  TForm::DoShow();
  const QRect g = ScreenRect();
  if (!g.isEmpty() && QRect(Left(), Top(), Width(), Height()) != g) SetBounds(0, 0, g.width(), g.height());
  PlaceShape();
  requests_->FetchAgain();
  std::string address;
  GetFileURL(eng::ModelDirectory, sh::PrefacePage, address);
  if (StartsText("FILE:///", address)) address = address.substr(8);
  Guarded([&] { FrameViewer1->LoadURL(address); });
}

void TPrefaceForm::DoResize() {
  TForm::DoResize();
  // The page always takes the whole screen: a window sized otherwise is put
  // back once this resize is over (never inside it).
  const QRect g = ScreenRect();
  if (!g.isEmpty() && QRect(Left(), Top(), Width(), Height()) != g && !refitQueued_) {
    refitQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          refitQueued_ = false;
          const QRect now = ScreenRect();
          if (!now.isEmpty() && QRect(Left(), Top(), Width(), Height()) != now)
            SetBounds(0, 0, now.width(), now.height());
        },
        Qt::QueuedConnection);
  }
  PlaceShape();
}

void TPrefaceForm::PlaceShape() {
  Shape1->move(FrameViewer1->x() + FrameViewer1->width() - 5 - Shape1->width(), 50);
  Shape1->raise();
  // The status bar lies over the page's foot, so showing it does not make
  // the page lay itself out again.
  const int h = StatusBar1->sizeHint().height();
  StatusBar1->setGeometry(0, Client()->height() - h, Client()->width(), h);
  StatusBar1->raise();
}

void TPrefaceForm::StreamRequest(const std::string& src, TStream*& stream) {
  StatusBar1->SetPanel(0, "DOC");
  StatusBar1->SetPanel(1, src);
  stream = requests_->Page(src);
  StatusBar1->SetPanel(2, requests_->Base());
}

void TPrefaceForm::ImageRequest(const std::string& src, TStream*& stream) {
  StatusBar1->SetPanel(0, "IMG");
  StatusBar1->SetPanel(1, src);
  stream = requests_->Picture(src);
}

void TPrefaceForm::Processing(bool on) {
  StatusBar1->setVisible(on);
  Shape1->setVisible(on);
  PlaceShape();
  if (!on) StatusBar1->SetPanel(0, "Done");
}

void TPrefaceForm::KeyDown(int& key, Qt::KeyboardModifiers /*shift*/) {
  switch (key) {
    case Qt::Key_F2:
      // The history form as it stands: the fetcher's trace of its web
      // requests until a history was last shown, and no move after it.
      BrowserXForm()->ShowModal();
      break;
    case Qt::Key_Space:
      SetWindowState(WindowState() == wsMaximized ? wsNormal : wsMaximized);
      break;
    case Qt::Key_Control:
      ToggleToolBar();
      break;
    case Qt::Key_Shift:
      ToggleStatusBar();
      break;
    case Qt::Key_Left:
      FrameViewer1->GoBack();
      break;
    case Qt::Key_Right:
      FrameViewer1->GoForward();
      break;
    default:
      return;
  }
  key = 0;
}

void TPrefaceForm::ShowHistory() {
  TBrowserXForm* history = BrowserXForm();
  std::vector<std::string> urls, titles;
  for (const auto& step : FrameViewer1->History()) {
    urls.push_back(step.Name);
    titles.push_back(step.Title);
  }
  history->SetHistoryLists(urls, titles);
  history->ShowModal();
  const int index = history->SelectedIndex();
  if (index >= 0) FrameViewer1->SetHistoryIndex(index);
}

void TPrefaceForm::ToggleStatusBar() {
  StatusBar1->setVisible(StatusBar1->isHidden());
  PlaceShape();
}

void TPrefaceForm::ToggleToolBar() { oxDockBar1->setVisible(oxDockBar1->isHidden()); }

void TPrefaceForm::AskWebLocation() {
  std::string where;
  if (!Interaction().InputQuery("Word Wide Web Location", "Where do you want to go?", where)) return;
  Guarded([&] { FrameViewer1->LoadURL("http://" + where); });
}

TPrefaceForm* PrefaceForm() {
  static TPrefaceForm* form = nullptr;
  if (!form) form = new TPrefaceForm();
  return form;
}

void ShowStartPage() { PrefaceForm()->ShowModal(); }

}  // namespace qx::documents
