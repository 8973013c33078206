/*
 * Runs a window that posts text and graphics to a discussion board over HTTP and tests the
 * connection by name lookup and ping, both writing to one log. Submit commands start the log and
 * go through SendRequest; answers come back in ReplyArrived. A test goes from LookUp to
 * LookupDone, then EchoReply, and StepTimer moves it to the next host. TestHost and TestStep tie
 * these callbacks together. A second, small window can hold the text for a while and hand it back.
 * The addresses must be set before the window is shown, because showing copies them into its
 * fields.
 */
#include "documents/communications_centre.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

#include "documents/board_protocol.h"
#include "documents/http_web_source.h"
#include "documents/tool_buttons.h"
#include "engine/directories.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/view_bar.h"
#include "logclient/tracer.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/panel_alignment.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_pictures.h"

namespace qx::documents {

namespace eng = qx::engine;

namespace {

TPingServiceFactory g_pingService;

// The system's echo service where it opens; where it does not, the name
// lookups still run and every echo fails.
class TFallbackIcmpService : public TIcmpService {
 public:
  // Takes over the inner service, which may be null; Open then simply counts it as not opened.
  explicit TFallbackIcmpService(std::unique_ptr<TIcmpService> inner) : inner_(std::move(inner)) {}
  bool Open() override {
    // The real result is kept here while the caller is told true, so later calls know whether to
    // go to the inner service.
    open_ = inner_ && inner_->Open();
    return true;
  }
  void Close() override {
    // The inner service is closed only if it did open, and a second Close does nothing.
    if (open_) inner_->Close();
    open_ = false;
  }
  int SendEcho(std::uint32_t address, const std::string& data, const TIpOptionInformation& options,
               std::uint32_t timeoutMs, TIcmpEchoReply& reply, int& status) override {
    if (open_) return inner_->SendEcho(address, data, options, timeoutMs, reply, status);
    // The failure goes into both the status and the reply, so a caller sees it whichever of the
    // two it reads.
    status = IP_GENERAL_FAILURE;
    reply.Status = IP_GENERAL_FAILURE;
    return 0;
  }

 private:
  std::unique_ptr<TIcmpService> inner_;
  bool open_ = false;
};

TGlobalForm<TDiscuss1Form> g_discuss1;
TGlobalForm<TDiscuss2Form> g_discuss2;

// A lamp of the "Leds" list: dark green while released, bright green while
// pressed.
TButton* AddLamp(QWidget* parent, QBoxLayout* column, const std::string& caption, std::function<void()> onClick) {
  TButton* b = AddButton(parent, column, caption, std::move(onClick));
  // Being checkable is what lets the lamp hold its state. The icon has one picture for off and one
  // for on, so setChecked alone changes the colour, without a redraw by hand.
  b->setCheckable(true);
  QIcon icon;
  icon.addPixmap(shell::LedImage(0), QIcon::Normal, QIcon::Off);
  icon.addPixmap(shell::LedImage(5), QIcon::Normal, QIcon::On);
  b->setIcon(icon);
  b->setIconSize(QSize(12, 12));
  return b;
}

// A bar along the bottom of a page; the page's own controls go on the body.
ToxDockBar* PageBar(QWidget* page, const char* name, TDockBarStyle style, TOptions extra) {
  // The bar becomes a child of the page, which deletes it. The caller adds its buttons and then
  // calls Loaded on it, as the constructor does for each of its bars.
  auto* bar = new ToxDockBar(page);
  bar->setObjectName(name);
  bar->SetCaption(name);
  bar->SetOptions(DefaultDockOptions | extra);
  bar->SetStyle(style);
  bar->SetDockHeight(32);
  bar->SetDock(dkBottom);
  return bar;
}

// The "Internet" page's picture: the globe in its net of links, drawn on
// the black of the page's panel.
QPixmap InternetPicture() {
  constexpr int kSize = 220;
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::black);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(kSize / 2.0, kSize / 2.0);
  // The radius is 88 on a picture of 220, which leaves a margin of 22 for the hosts and arcs lying
  // outside the globe.
  const double r = kSize * 0.4;
  // The gradient's middle is moved up and left by a third of the radius, so the globe looks lit
  // from there.
  QRadialGradient sea(centre - QPointF(r / 3, r / 3), r * 1.4);
  sea.setColorAt(0, QColor(70, 140, 230));
  sea.setColorAt(1, QColor(10, 30, 110));
  p.setBrush(sea);
  p.setPen(QPen(QColor(120, 190, 255), 2));
  p.drawEllipse(centre, r, r);
  // Meridians and parallels.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(140, 200, 255, 160), 1));
  // A meridian seen from the front is an ellipse of full height and reduced width.
  for (double w : {0.3, 0.65}) p.drawEllipse(centre, r * w, r);
  p.drawLine(QPointF(centre.x(), centre.y() - r), QPointF(centre.x(), centre.y() + r));
  for (double h : {-0.55, 0.0, 0.55}) {
    const double y = centre.y() + r * h;
    // Half the length of the chord at height h, by Pythagoras, so the parallels end on the globe's
    // edge: at h 0.55 it is about 0.835 of the radius, some 73 pixels.
    const double half = r * std::sqrt(1 - h * h);
    p.drawLine(QPointF(centre.x() - half, y), QPointF(centre.x() + half, y));
  }
  // The net: hosts joined by arcs over the globe.
  const QPointF hosts[] = {
      {centre.x() - r * 0.55, centre.y() - r * 0.35}, {centre.x() + r * 0.5, centre.y() - r * 0.5},
      {centre.x() + r * 0.35, centre.y() + r * 0.45}, {centre.x() - r * 0.3, centre.y() + r * 0.6},
      {centre.x() + r * 1.05, centre.y() + r * 0.05}, {centre.x() - r * 1.05, centre.y() + r * 0.1}};
  p.setPen(QPen(QColor(255, 210, 60), 2));
  for (std::size_t i = 0; i < std::size(hosts); ++i) {
    const QPointF& a = hosts[i];
    // The remainder closes the ring: the last of the six hosts is joined to the first.
    const QPointF& b = hosts[(i + 1) % std::size(hosts)];
    QPainterPath arc(a);
    // a + b - 2 * centre is twice the way from the centre to the midpoint, so a quarter of it puts
    // the control point half as far out again as the midpoint. The arcs therefore bulge away from
    // the globe's centre.
    arc.quadTo((a + b) / 2 + (a + b - 2 * centre) * 0.25, b);
    p.drawPath(arc);
  }
  p.setBrush(QColor(255, 230, 120));
  p.setPen(QPen(QColor(255, 160, 0), 1));
  // Drawn last, so the dots cover the ends of the arcs.
  for (const QPointF& h : hosts) p.drawEllipse(h, 5, 5);
  return picture;
}

// Label and field are put into the column in this order, so the order of the calls is the order on
// the page.
TEdit* AddLabelledEdit(QWidget* page, QVBoxLayout* column, const std::string& label) {
  column->addWidget(new TLabel(page, label));
  auto* e = new TEdit(page);
  column->addWidget(e);
  return e;
}

}  // namespace

// The factory is read when a TDiscuss1Form is constructed, so it has to be set before that; a
// window that already exists keeps its service. An empty factory leaves the choice to the system's
// service.
void SetCentrePingService(TPingServiceFactory factory) { g_pingService = std::move(factory); }

TDiscuss1Form::TDiscuss1Form() {
  SetCaption("Communications Center");
  auto* row = new QHBoxLayout(Client());
  row->setContentsMargins(2, 2, 2, 2);

  // The left panel: lamps, tests, the board's pages and the host to test.
  auto* left = new QWidget(Client());
  auto* leftColumn = new QVBoxLayout(left);
  left->setFixedWidth(170);
  InternetLamp = AddLamp(left, leftColumn, "Internet Connection", [this] { ConnectionCheck(); });
  ServerLamp = AddLamp(left, leftColumn, "Quorlix Server", [this] { ConnectionCheck(); });
  AbortButton = AddButton(left, leftColumn, "Abort", [this] { AbortRequests(); });
  SequenceTestButton = AddButton(left, leftColumn, "Sequence Test", [this] { SequenceTest(); });
  DiscussionGroupButton = AddButton(left, leftColumn, "Discussion Group", nullptr);
  DiscussionGroupButton->setCheckable(true);
  // The button's own checked state decides whether the four board pages are shown.
  DiscussionGroupButton->OnClick = [this] { SetDiscussionPages(DiscussionGroupButton->isChecked()); };
  TopicSelectedLamp = AddLamp(left, leftColumn, "Topic Selected", nullptr);
  GroupSelectedLamp = AddLamp(left, leftColumn, "Group Selected", nullptr);
  for (TButton* lamp : {TopicSelectedLamp, GroupSelectedLamp}) {
    lamp->setFlat(true);
    // These two lamps are displays: they take neither mouse nor keyboard focus, so the user can't
    // toggle them and their state changes from code alone.
    lamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    lamp->setFocusPolicy(Qt::NoFocus);
  }
  leftColumn->addWidget(new TLabel(left, "Host"));
  Edit10 = new TEdit(left);
  leftColumn->addWidget(Edit10);
  HelpButton = AddButton(left, leftColumn, "Help", [] { eng::ShowHelpWindow(); });
  SharpenTestButton = AddButton(left, leftColumn, "Sharpen Test", nullptr);
  // Shown or hidden by the DeveloperMachine setting at the moment the window is built.
  SharpenTestButton->SetVisible(shell::DeveloperMachine);
  leftColumn->addStretch(1);
  row->addWidget(left);

  PageControl1 = new QTabWidget(Client());
  row->addWidget(PageControl1, 1);

  // "Internet".
  InternetPage = new QWidget;
  {
    auto* column = new QVBoxLayout(InternetPage);
    auto* panel = new TPanel(InternetPage);
    panel->SetColor(0x000000);
    column->addWidget(panel, 1);
    // The picture stays in the middle of the panel whatever its size.
    auto* middle = new QVBoxLayout(panel);
    middle->setContentsMargins(0, 0, 0, 0);
    InternetPicture1 = new QLabel(panel);
    InternetPicture1->setObjectName("InternetPicture");
    InternetPicture1->setPixmap(InternetPicture());
    InternetPicture1->setAlignment(Qt::AlignCenter);
    middle->addWidget(InternetPicture1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    WebBrowserButton = AddButton(InternetPage, buttons, "Web Browser", [this] { WebBrowser(); });
    FileOpenButton = AddButton(InternetPage, buttons, "File Open", [this] { FileOpen(); });
    HomeButton = AddButton(InternetPage, buttons, "Home", [this] { OpenBoardPage("/index.htm"); });
    NewsButton = AddButton(InternetPage, buttons, "News", [this] { OpenBoardPage("/news.htm"); });
  }
  // The page was made without a parent; adding it as a tab hands it to the tab control, which then
  // owns it.
  PageControl1->addTab(InternetPage, "Internet");

  // "Group / Topic".
  GroupTopicPage = new QWidget;
  {
    auto* column = new QVBoxLayout(GroupTopicPage);
    Edit8 = AddLabelledEdit(GroupTopicPage, column, "Group Name");
    Edit5 = AddLabelledEdit(GroupTopicPage, column, "DG Address");
    Edit9 = AddLabelledEdit(GroupTopicPage, column, "CGI Address");
    Edit6 = AddLabelledEdit(GroupTopicPage, column, "Topic");
    ComboBox1 = new TComboBox(GroupTopicPage);
    ComboBox1->hide();
    // The list takes the place of the topic field on screen once ChangeTopics has run, but Edit6
    // stays the one that is read. Each choice is therefore copied into it, hidden or not.
    ComboBox1->OnChange = [this] { Edit6->SetText(ComboBox1->Text()); };
    column->addWidget(ComboBox1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    ChangeTopicsButton = AddButton(GroupTopicPage, buttons, "Change Topics", [this] { ChangeTopics(); });
    NewTopicButton = AddButton(GroupTopicPage, buttons, "New Topic", [this] { ChangeTopics(); });
    Edit7 = AddLabelledEdit(GroupTopicPage, column, "Topic Number");
    Edit3 = AddLabelledEdit(GroupTopicPage, column, "Author Name");
    Edit1 = AddLabelledEdit(GroupTopicPage, column, "Reference Number");
    column->addStretch(1);
  }
  PageControl1->addTab(GroupTopicPage, "Group / Topic");

  // "Text".
  TextPage = new QWidget;
  {
    oxDockBar3 = PageBar(TextPage, "oxDockBar3", oxdAuto, 0);
    FormatBar = PageBar(TextPage, "Format", oxdWin97, opAutoHide);
    auto* body = new QWidget(TextPage);
    // The body takes the space the bars along the bottom leave free.
    SetWidgetAlign(body, alClient);
    auto* column = new QVBoxLayout(body);
    auto* kinds = new QHBoxLayout;
    column->addLayout(kinds);
    TextButton = AddButton(body, kinds, "Text", [this] { ShowTextPage(false); });
    GraphicsButton = AddButton(body, kinds, "Graphics", [this] { ShowGraphicPage(); });
    TextGraphicsButton = AddButton(body, kinds, "Text + Graphics", [this] { ShowTextPage(true); });
    Edit2 = AddLabelledEdit(body, column, "Title (appears above text)");
    Memo1 = new TMemo(body);
    column->addWidget(Memo1, 1);
    SubmitTextButton = AppendBarButton(oxDockBar3, "Submit", [this] { SubmitText(); });
    ClrButton = AppendBarButton(oxDockBar3, "CLR", [this] { Memo1->Clear(); });
    FloatButton = AppendBarButton(oxDockBar3, "FLOAT", [this] { FloatText(); });
    for (const char* caption : {"Cut", "Copy", "Paste", "Save", "Open", "Print"})
      AppendBarButton(FormatBar, caption, nullptr);
    // Called after the buttons have been added.
    oxDockBar3->Loaded();
    FormatBar->Loaded();
  }
  PageControl1->addTab(TextPage, "Text");

  // "Graphic".
  GraphicPage = new QWidget;
  {
    oxDockBar4 = PageBar(GraphicPage, "oxDockBar4", oxdAuto, 0);
    auto* body = new QWidget(GraphicPage);
    SetWidgetAlign(body, alClient);
    auto* column = new QVBoxLayout(body);
    Edit4 = AddLabelledEdit(body, column, "Title (above graphic)");
    column->addWidget(new TLabel(body, "Caption (below graphic, limited to xxx characters)"));
    Memo2 = new TMemo(body);
    column->addWidget(Memo2, 1);
    LoadClipboardButton = AppendBarButton(oxDockBar4, "Load from ClipBoard", nullptr);
    LoadFileButton = AppendBarButton(oxDockBar4, "Load from File", nullptr);
    SubmitGraphicButton = AppendBarButton(oxDockBar4, "Submit", [this] { SubmitGraphic(); });
    SubmitGraphicButton->SetEnabled(false);
    oxDockBar4->Loaded();
  }
  PageControl1->addTab(GraphicPage, "Graphic");

  // "Results".
  ResultsPage = new QWidget;
  {
    auto* column = new QVBoxLayout(ResultsPage);
    Memo4 = new TMemo(ResultsPage);
    // The log is for reading; Log and ClearLog write to it.
    Memo4->setReadOnly(true);
    column->addWidget(Memo4, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    // The response details are a text nothing fills.
    ResponseDetailsButton = AddButton(ResultsPage, buttons, "Response Details", [] { ShowMessage(""); });
  }
  PageControl1->addTab(ResultsPage, "Results");

  HelpPageSheet = new QWidget;
  PageControl1->addTab(HelpPageSheet, "Help");

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->Items()->Add("DG", [this] { ShowMessage(GroupAddress); });
  PopupMenu1->Items()->Add("URL", [this] { ShowMessage(GroupAddress); });
  PopupMenu1->Items()->Add("CGI", [this] { ShowMessage(BoardAddress); });
  // Texts the window never fills.
  PopupMenu1->Items()->Add("Headers", [] { ShowMessage(""); });
  PopupMenu1->Items()->Add("Data", [] { ShowMessage(""); });
  PopupMenu1->Items()->Add(
      "Help", [] { eng::ShowHelpWindow(); }, "F1");
  // Both the client area and the left panel get the menu. The click position is relative to the
  // panel that was clicked, so it is mapped to the screen, and the panel is captured by value
  // because the loop variable changes.
  for (QWidget* panel : {Client(), left}) {
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(panel, &QWidget::customContextMenuRequested, this, [this, panel](const QPoint& at) {
      const QPoint global = panel->mapToGlobal(at);
      PopupMenu1->Popup(global.x(), global.y());
    });
  }
  // With the preview on, the window sees F1 before the control that has the focus. Setting the key
  // to 0 marks it as used up.
  SetKeyPreview(true);
  OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F1) {
      key = 0;
      eng::ShowHelpWindow();
    }
  };

  // Creation: the board's pages hidden, the first page active.
  SetDiscussionPages(false);
  PageControl1->setCurrentWidget(InternetPage);
  for (TEdit* e : {Edit2, Edit4, Edit5, Edit6, Edit7, Edit8}) e->SetText("");

  // Fires once: its handler switches it off before starting the check. DoShow starts it each time
  // the window is shown.
  StartTimer = new TTimer(this, "Timer1");
  StartTimer->SetInterval(1000);
  StartTimer->OnTimer = [this] {
    StartTimer->SetEnabled(false);
    ConnectionCheck();
  };
  LookupWatchdog = new TTimer(this, "Timer2");
  LookupWatchdog->SetInterval(5000);
  LookupWatchdog->OnTimer = [this] { WatchdogTick(); };
  StepTimer = new TTimer(this, "Timer3");
  StepTimer->OnTimer = [this] { StepTick(); };
  // No timer may run yet, since their handlers use the client and the ping object, which are
  // created below.
  for (TTimer* t : {StartTimer, LookupWatchdog, StepTimer}) t->SetEnabled(false);

  http_ = std::make_unique<THttpClient>();
  THttpClient& h = *http_;
  h.Name = "HttpClient1";
  h.LocalAddr = "0.0.0.0";
  h.Agent = "Mozilla/3.0 (compatible)";
  h.Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
  h.ContentTypePost = "application/x-www-form-urlencoded";
  h.SetRequestVer("1.0");
  h.FollowRelocation = true;
  h.SetMultiThreaded(false);
  ApplyNetworkSettings(h);
  // Log lines and whole replies of the client are led into this window's Log and ReplyArrived. The
  // destructor undoes this with UnwireBoardClient, as the lambdas hold a pointer to the window.
  WireBoardClient(
      h, received_, [this](const std::string& line) { Log(line); },
      [this](const std::string& bytes) { ReplyArrived(bytes); });

  // A factory set through SetCentrePingService wins over the system's service. Either one is
  // wrapped, so the window can be built and names looked up even where echoes can't be sent.
  std::unique_ptr<TIcmpService> service = g_pingService ? g_pingService() : SystemIcmpService();
  ping_ = std::make_unique<TPing>(nullptr, std::make_unique<TFallbackIcmpService>(std::move(service)));
  ping_->SetSize(56);
  ping_->SetTimeout(10000);
  ping_->SetFlags(0);
  // The lookup and the echo report back through these handlers; each of the two outcomes also
  // moves the test on to its next step.
  ping_->OnDnsLookupDone = [this](TPing*, std::uint16_t error) { LookupDone(error); };
  ping_->OnEchoRequest = [this](TPing* sender, TICMP*) {
    Log("Sending " + IntToStr(sender->GetSize()) + " bytes to " + TestHost + " (" + sender->Address() + ")");
  };
  ping_->OnEchoReply = [this](TPing*, TICMP*, int status) { EchoReply(status); };
  ping_->OnDisplay = [this](TPing*, TICMP*, const std::string& msg) { Log(msg); };
}

TDiscuss1Form::~TDiscuss1Form() {
  // No event of the ping or the client reaches a window being destroyed.
  if (ping_) {
    ping_->OnDnsLookupDone = nullptr;
    ping_->OnDisplay = nullptr;
  }
  if (http_) UnwireBoardClient(*http_);
}

// ---- the log ----

void TDiscuss1Form::Log(const std::string& line) {
  // An empty document can mean no line at all or one empty line, and the memo can't tell them
  // apart. The flag remembers that an empty first line was logged. Logging an empty line and then
  // "abc" thus gives "\nabc", where the empty line would otherwise be lost.
  if (Memo4->document()->isEmpty()) {
    if (logLeadingEmpty_) {
      logLeadingEmpty_ = false;
      Memo4->SetText("\n" + line);
      return;
    }
    if (line.empty()) {
      logLeadingEmpty_ = true;
      return;
    }
  }
  Memo4->Add(line);
}

void TDiscuss1Form::ClearLog() {
  Memo4->Clear();
  // Without this reset, an empty line logged just before clearing would turn up at the top of the
  // next log.
  logLeadingEmpty_ = false;
}

void AppendGraphicMarker(TMemo& memo) {
  const std::string text = memo.Text();
  // The marker gets a line of its own with an empty line before it: "abc" becomes "abc", an empty
  // line, "#GRAPHIC#" and a final line break. With no lines in the memo the extra break is left
  // out.
  memo.SetText(text + (memo.LineCount() > 0 ? "\n" : "") + "\n#GRAPHIC#\n");
}

void TDiscuss1Form::StartLog(const std::string& what) {
  // The old log goes first, then the heading is written from the current fields, ending with
  // "Response:" and an empty line. It must run before SendRequest, so that the reply's lines land
  // beneath that heading.
  ClearLog();
  for (const std::string& line :
       {"Sending " + what, std::string(), "To:  " + Edit8->Text(), "     " + GroupAddress, "     " + BoardAddress,
        std::string(), "     " + Edit6->Text(), "     " + Edit7->Text(), std::string(), std::string(),
        std::string("Response:"), std::string()})
    Log(line);
  PageControl1->setCurrentWidget(ResultsPage);
}

// ---- board requests ----

bool TDiscuss1Form::SendRequest(int kind, const std::string& query, const std::string& body) {
  // Set before anything is sent, because ReplyArrived reads it to decide how to treat the reply.
  // The kinds in use are 1 for the topic list, 2 for text, 3 for a graphic and 4 for a graphic
  // with text.
  RequestKind = kind;
  // Features are numbered from 1 and stored from 0. With this one on the method reports success
  // without sending, so callers go on as after a finished post and no reply arrives.
  if (shell::Features[15 - 1]) return true;  // "HTTP with OCX": nothing is sent
  // The flag is up for the length of the post. The commands that send test it first and refuse,
  // because client and receive buffer are shared and serve one request at a time.
  requestRunning_ = true;
  const bool ok =
      PostBoardRequest(*http_, BoardAddress, query, body, kind == 1 ? "GET TOPICS Failed !" : "POST Failed !",
                       [this](const std::string& line) { Log(line); });
  requestRunning_ = false;
  return ok;
}

void TDiscuss1Form::ReplyArrived(const std::string& bytes) {
  const TBoardReply reply = ParseBoardReply(bytes);
  for (const std::string& line : reply.Lines) Log(line);
  // A reply longer than the log and the topic list take ends with a line
  // that says what was left out.
  if (!reply.CutNote.empty()) Log(reply.CutNote);
  if (reply.HasGraphicName) Edit4->SetText(reply.GraphicName);
  // Topics are taken over only when the list was asked for; replies to posts are just logged.
  // ChangeTopics has emptied the list beforehand, so the new topics don't mix with old ones. No
  // entry is selected afterwards, so the topic field keeps its text until the user chooses.
  if (RequestKind == 1) {
    for (const std::string& topic : reply.Topics) ComboBox1->Add(topic);
    if (reply.Topics.empty())
      ShowMessage(kTopicsNotFound);
    else
      ComboBox1->SetItemIndex(-1);
  }
}

void TDiscuss1Form::ChangeTopics() {
  // Tested before the controls are touched, so a refused command leaves the topic field, the list
  // and the running request's log as they were.
  if (requestRunning_) {
    ShowMessage(kRequestWaitingMessage);
    return;
  }
  Edit6->hide();
  ComboBox1->Clear();
  ComboBox1->show();
  StartLog("GET TOPIC LIST");
  // The query carries the whole request; the body is a single blank.
  SendRequest(1, TopicListQuery(GroupAddress), " ");
}

void TDiscuss1Form::SubmitText() {
  if (requestRunning_) {
    ShowMessage(kRequestWaitingMessage);
    return;
  }
  StartLog("TEXT");
  std::vector<std::string> lines;
  // An empty memo leaves the list of lines empty and is still submitted. Otherwise the marked
  // lines are written back to the memo, so the user sees the text in the form in which it is sent.
  if (!Memo1->Text().empty()) {
    lines = MarkEmptyLines(Memo1->Lines());
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    Memo1->SetText(text);
  }
  SendRequest(2, CentreTextQuery(GroupAddress, Edit7->Text(), Edit3->Text(), Edit1->Text(), Edit2->Text()),
              TextBody(lines));
}

void TDiscuss1Form::SubmitGraphic() {
  if (requestRunning_) {
    ShowMessage(kRequestWaitingMessage);
    return;
  }
  const std::string query = CentreGraphicQuery(GraphicWithText, GroupAddress, Edit7->Text(), Edit3->Text(),
                                               Edit1->Text(), Edit4->Text(), Memo2->Text());
  StartLog("GRAPHIC");
  std::string body;
  try {
    // The graphic comes from a fixed file in the program's directory, not from the window. If it
    // can't be read, the reason is logged under the heading and nothing is posted.
    body = ReadFileBytes(eng::ProgramDirectory + "cache2.png");
  } catch (const std::exception&) {
    Log("No graphic: " + eng::ProgramDirectory + "cache2.png");
    return;
  }
  // "Post Done" follows from SendRequest's result, so it is also logged when the feature switch
  // there holds the request back.
  if (SendRequest(GraphicWithText ? 4 : 3, query, body)) Log("Post Done");
}

// ---- the other commands ----

void TDiscuss1Form::ShowTextPage(bool withGraphic) {
  // SubmitGraphic reads this flag later, for the query as well as for the request kind, so the
  // last page button pressed decides how the graphic is sent.
  GraphicWithText = withGraphic;
  if (withGraphic) {
    Memo2->hide();
    AppendGraphicMarker(*Memo1);
  }
  PageControl1->setCurrentWidget(TextPage);
}

void TDiscuss1Form::ShowGraphicPage() {
  GraphicWithText = false;
  PageControl1->setCurrentWidget(GraphicPage);
}

// Copies the text into the small window, shows that and closes this one. Dock on the other side
// makes the return trip.
void TDiscuss1Form::FloatText() {
  TDiscuss2Form* memo = Discuss2Form();
  memo->Memo1->SetText(Memo1->Text());
  memo->Show();
  Close();
}

void TDiscuss1Form::SetDiscussionPages(bool on) {
  // Only the tabs are hidden: the pages remain in the control with the contents of their fields,
  // and the requests can go on reading them. Pages are found by pointer, so the order of the tabs
  // doesn't matter.
  for (QWidget* page : {GroupTopicPage, TextPage, GraphicPage, HelpPageSheet})
    PageControl1->setTabVisible(PageControl1->indexOf(page), on);
}

void TDiscuss1Form::WebBrowser() {
  std::string answer;
  InputQuery("New Web Browser", "Where would you like to go?", answer);
  // The browser belongs to the icons window; while that doesn't exist, the answer is dropped and
  // nothing opens.
  if (eng::IconsFormExists()) eng::IconsForm()->AddWebBrowser("http://" + answer);
}

void TDiscuss1Form::FileOpen() {
  TFileDialogRequest request;
  request.Filter = "html files|*.htm|all files|*.*";
  std::string file;
  // A cancelled dialog ends the command here.
  if (!OpenFileName(request, file)) return;
  if (eng::IconsFormExists()) eng::IconsForm()->AddWebBrowser("file:///" + file);
}

void TDiscuss1Form::OpenBoardPage(const std::string& page) {
  if (eng::IconsFormExists()) eng::IconsForm()->AddWebBrowser("http://" + BoardWebHost + page);
}

void TDiscuss1Form::AbortRequests() {
  // The command covers both kinds of work, a name lookup and a board request, without asking which
  // of them is under way.
  ping_->CancelDnsLookup();
  http_->Abort();
}

// ---- the connection test ----

bool TDiscuss1Form::TestingBoardHost() const { return SameText(TestHost, BoardWebHost); }

void TDiscuss1Form::LookUp(const std::string& host) {
  // Kept for the callbacks, which aren't given the name: the log lines and the test for the
  // board's host both go by it.
  TestHost = host;
  Log("");
  Log("Resolving host '" + host + "'");
  // Switching the timer off and on gives each lookup its full five seconds, even when the one
  // before was still being timed. It starts before the lookup, so a result that comes at once
  // finds it running and can stop it.
  LookupWatchdog->SetEnabled(false);
  LookupWatchdog->SetInterval(5000);
  LookupWatchdog->SetEnabled(true);
  ping_->DnsLookup(host);
}

void TDiscuss1Form::ConnectionCheck() {
  InternetLamp->setChecked(false);
  ServerLamp->setChecked(false);
  // Step 0 belongs to no sequence. When the single test is over, StepTick finds no host for it and
  // writes "End of Test." instead of going on to the public hosts.
  TestStep = 0;
  // An empty host field is filled with the board's own host. The lamps react to that host alone;
  // testing another one leaves both dark and reports in the log.
  if (Edit10->Text().empty()) Edit10->SetText(BoardWebHost);
  ClearLog();
  LookUp(Edit10->Text());
}

void TDiscuss1Form::SequenceTest() {
  // The test starts through a 10 millisecond timer, so the first host is handled by StepTick in
  // the same way as those after it.
  TestStep = 1;
  ClearLog();
  PageControl1->setCurrentWidget(ResultsPage);
  StepTimer->SetInterval(10);
  StepTimer->SetEnabled(true);
}

void TDiscuss1Form::StepTick() {
  StepTimer->SetEnabled(false);
  std::string host;
  // Step 1 is the board's host; steps 2 to 4 are entries 0 to 2 of the public list, as far as it
  // reaches. Any other step leaves the host empty, which ends the test.
  if (TestStep == 1)
    host = BoardWebHost;
  else if (TestStep >= 2 && TestStep <= 4 && static_cast<size_t>(TestStep - 2) < PublicTestHosts.size())
    host = PublicTestHosts[static_cast<size_t>(TestStep - 2)];
  if (host.empty()) {
    Log("");
    Log("End of Test.");
    TestStep = 5;
    return;
  }
  if (TestStep == 1) {
    InternetLamp->setChecked(false);
    ServerLamp->setChecked(false);
  }
  // Counted up before the lookup starts, so whichever callback fires next finds the following
  // step. After the host of step 4 the value is 5, and the next tick ends the test.
  ++TestStep;
  // A fallback for a host that never reports: after 14 seconds the test moves on anyway.
  // LookupDone and EchoReply shorten the wait to 10 milliseconds. It is set before LookUp, or it
  // would overwrite the short wait of a result that came at once.
  StepTimer->SetInterval(14000);
  StepTimer->SetEnabled(true);
  LookUp(host);
}

void TDiscuss1Form::WatchdogTick() {
  // One shot for each lookup; LookUp arms it again. In a sequence the 14 seconds set by StepTick
  // are still running and bring the next host if no callback does.
  LookupWatchdog->SetEnabled(false);
  Log("DNS lookup timed out.");
  ping_->CancelDnsLookup();
}

void TDiscuss1Form::LookupDone(std::uint16_t error) {
  LookupWatchdog->SetEnabled(false);
  const bool board = TestingBoardHost();
  // Zero means the name was found. For the board's host that already lights the Internet lamp,
  // while the server lamp waits for the echo. The ping then goes to the address just found, and
  // the return leaves the next step to EchoReply.
  if (error == 0) {
    if (board) InternetLamp->setChecked(true);
    Log("Host '" + TestHost + "' is " + ping_->LookupResult);
    ping_->SetAddress(ping_->LookupResult);
    ping_->Ping();
    return;
  }
  if (board) InternetLamp->setChecked(false);
  Log("Unknown Host '" + TestHost + "'");
  Log("Most likely reason:");
  // Two error codes get a definite explanation; any other gets both possible reasons.
  if (error == 11002) {
    Log("'" + TestHost + "' is not a valid address.");
  } else if (error == 11004) {
    Log("You are not presently connected to the Internet.");
  } else {
    Log("Either " + TestHost + " is not a valid address");
    Log("or you are not presently connected to the Internet.");
  }
  // No ping was sent, so no echo will come to move the test on; the next step has to be started
  // here.
  StepTimer->SetInterval(10);
  StepTimer->SetEnabled(true);
}

void TDiscuss1Form::EchoReply(int status) {
  const bool board = TestingBoardHost();
  // The sense is the reverse of LookupDone: here a status other than zero is success, and zero is
  // failure.
  if (status != 0) {
    const TIcmpEchoReply reply = ping_->GetReply();
    Log("Received " + IntToStr(reply.DataSize) + " bytes from " + ping_->GetHostIP() + " in " +
        IntToStr(reply.RoundTripTime) + " msecs");
    if (board) ServerLamp->setChecked(true);
  } else {
    Log("Cannot ping host (" + ping_->GetHostIP() + ") : " + ping_->GetErrorString());
    if (board) ServerLamp->setChecked(false);
  }
  // Reached after success and failure alike, so one silent host doesn't stop the sequence. After a
  // single check it leads to the closing line of the log.
  StepTimer->SetInterval(10);
  StepTimer->SetEnabled(true);
}

// ---- the window ----

void TDiscuss1Form::DoShow() {
  TForm::DoShow();
  // The centre takes the whole screen.
  SetBounds(0, 0, eng::ScreenW(), eng::ScreenH());
  // Showing is this window's activation: it is always shown modally.
  Edit5->SetText(GroupAddress);
  // These fields show the addresses but are not read back: requests and log use the GroupAddress
  // and BoardAddress members, so typing here doesn't change where a request goes.
  Edit9->SetText(BoardAddress);
  eng::SetHelpPage("discuss.htm|Discussion Groups");
  for (const std::string& s : {std::string("Export to Internet"), GroupAddress, BoardAddress, PageAddress, PageTitle})
    GlobalTracer->SendMsg(s);
  Edit1->SetText(IntToStr(UserReference));
  Edit3->SetText(UserName);
  ComboBox1->SetItemIndex(-1);
  InternetLamp->setChecked(false);
  ServerLamp->setChecked(false);
  // The first check waits a second and is started by the timer, so it runs after the window has
  // been shown and not while it is still opening.
  StartTimer->SetInterval(1000);
  StartTimer->SetEnabled(true);
}

TDiscuss2Form::TDiscuss2Form() {
  SetCaption("Export Memo");
  auto* column = new QVBoxLayout(Client());
  Memo1 = new TMemo(Client());
  column->addWidget(Memo1, 1);
  DockButton = new TButton(Client(), "DOCK");
  DockButton->OnClick = [this] { Dock(); };
  column->addWidget(DockButton);
  SetBounds(40, 40, 500, 400);
}

// The text is copied before the centre is shown, since ShowModal returns only when that window is
// closed again. Showing the centre refills its address and name fields but not Memo1, so the text
// survives. A centre that is already visible just receives the text.
void TDiscuss2Form::Dock() {
  Hide();
  TDiscuss1Form* centre = Discuss1Form();
  centre->Memo1->SetText(Memo1->Text());
  if (!centre->Visible()) centre->ShowModal();
}

// These functions are the way to both windows; the Exists forms let a caller ask without fetching
// the window.
TDiscuss1Form* Discuss1Form() { return g_discuss1.Get(); }
bool Discuss1FormExists() { return g_discuss1.Exists(); }
TDiscuss2Form* Discuss2Form() { return g_discuss2.Get(); }
bool Discuss2FormExists() { return g_discuss2.Exists(); }

void ShowCommunicationsCentre(const std::string& board, const std::string& group, const std::string& pageAddress,
                              const std::string& pageTitle) {
  TDiscuss1Form* centre = Discuss1Form();
  // The fields are set before ShowModal because DoShow copies them to the page and the tracer.
  // Board and group lose the blanks around them; page address and title are taken as given.
  centre->BoardAddress = TrimBlanks(board);
  centre->GroupAddress = TrimBlanks(group);
  centre->PageAddress = pageAddress;
  centre->PageTitle = pageTitle;
  centre->ShowModal();
}

// Sets no addresses, so the window opens with whatever its fields hold at that moment.
void ShowCommunicationsCentre() { Discuss1Form()->ShowModal(); }

}  // namespace qx::documents
