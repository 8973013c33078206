// The communications centre and the discussion-group wizard against a
// scripted board on 127.0.0.1, driven through clicks and typing; the
// centre's connection test with an echo service of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "documents/board_protocol.h"
#include "documents/communications_centre.h"
#include "documents/discussion_wizard.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "shell/startup/startup.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "tests/common/widget_clicks.h"
#include "tests/net/fake_resolver.h"
#include "tests/documents/window_loop.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents {
namespace {

using qx::test::LoopbackPeer;
using qx::test::PeerConnection;
using qx::testing::ClickOn;

using qx::documents::testing::Loop;
using qx::documents::testing::RequestLine;
using qx::documents::testing::ScopedWindowLoop;
using qx::test::AnswerOnce;

// The body is what follows the first blank line. The request must have one: without it npos + 4
// wraps round to 3 and most of the request comes back as its body.
std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

// Goes through the tab bar as a user would, so a page whose tab is hidden fails here instead of
// being switched to behind the user's back. A failed ASSERT leaves only this helper; the calling
// test runs on.
void ClickTab(QTabWidget* tabs, QWidget* page) {
  QTabBar* bar = tabs->tabBar();
  const int index = tabs->indexOf(page);
  ASSERT_TRUE(bar->isTabVisible(index));
  qx::testing::ClickAt(bar, bar->tabRect(index).center());
  ASSERT_EQ(tabs->currentWidget(), page);
}

// Keys go in at the cursor and nothing is cleared first, so a second call on the same field adds
// to its text.
void Type(QWidget* w, const std::string& text) {
  w->setFocus();
  QTest::keyClicks(w, QString::fromStdString(text));
}

// Compares whole lines, unlike Count, which takes a line by its beginning.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// With rfind starting at 0 a prefix can match at the beginning of a line and nowhere else, so
// "Unknown Host '" counts hosts whatever name follows.
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The lamps' two pictures: dark while released, lit while pressed.
const QColor kDark(0, 96, 0);
const QColor kLit(0, 224, 0);

// How many pixels of the colour the widget shows.
int Pixels(QWidget* w, const QColor& colour) {
  // Works on the widget as painted and compares colours exactly, so a lamp showing the wrong
  // picture is noticed even when its checked state is right.
  const QImage shot = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == colour ? 1 : 0;
  return n;
}

// Gives each test fresh windows, a known user, a fake resolver and scripted answers to message
// boxes and modal forms. The tests drive the real forms by clicks and keys, and then look at the
// requests the peer received, the log, and the messages that scripted collected.
class BoardWindows : public ::testing::Test {
 protected:
  // The user set here shows up in the expected queries: the name as Ann%20Lee, the reference as
  // 4711, and the group, which the wizard sends, as ECON%20CLASS.
  BoardWindows() : interaction(&scripted) {
    ResetBoardSettings();
    shell::Features = {};
    UserName = "Ann Lee";
    UserReference = 4711;
    UserGroup = "Econ class";
    FreeBoardWindows();
  }
  // The body of a destructor runs before the members go, so the windows are deleted while the
  // window loop, the resolver and the scripted answers still exist.
  ~BoardWindows() override {
    TTimer::SetManualTicking(false);
    SetCentrePingService(nullptr);
    FreeBoardWindows();
  }
  // Each test meets the windows as the program makes them first: a toggle
  // left down, a text left typed or a bar left floating by an earlier test
  // (of this file or another) must not carry over.
  static void FreeBoardWindows() {
    // The form functions hand out a form again after the old one is deleted. Asking Exists first
    // avoids making a form just to delete it.
    if (Disc2FormExists()) delete Disc2Form();
    if (Disc3FormExists()) delete Disc3Form();
    if (Disc4FormExists()) delete Disc4Form();
    if (Disc5FormExists()) delete Disc5Form();
    if (Disc1FormExists()) delete Disc1Form();
    if (Discuss2FormExists()) delete Discuss2Form();
    if (Discuss1FormExists()) delete Discuss1Form();
    QApplication::processEvents();
  }

  // The centre on screen, its board on the peer, its board pages shown.
  TDiscuss1Form* OpenCentre(const LoopbackPeer& peer) {
    TTimer::SetManualTicking(true);  // no connection check unless asked
    TDiscuss1Form* c = Discuss1Form();
    // Host, port and path without a scheme. The peer's port differs from run to run, so the
    // address can be set only once the peer exists.
    c->BoardAddress = "127.0.0.1:" + peer.PortText() + "/cgi-bin/board.cgi";
    c->GroupAddress = "Macro Group";
    c->Show();
    c->SetBounds(0, 0, 800, 600);
    // The pages that the tests turn to with ClickTab must have visible tabs; pressing this button
    // is what shows the board's pages.
    ClickOn(c->DiscussionGroupButton);
    return c;
  }

  bool PumpUntil(const std::function<bool()>& cond) { return qx::test::PumpUntil(Loop(), cond); }

  ScopedWindowLoop windowLoop;
  qx::test::ScopedFakeResolver resolver;
  // Declared ahead of interaction, which is built with its address. Members are destroyed in
  // reverse order, so the pointer stays good for as long as interaction lives.
  ScriptedInteraction scripted;
  ScopedInteraction interaction;
};

// Once the peer has taken a connection (a request is on its way), runs Fn
// once from the window loop.
std::unique_ptr<QTimer> WhenOnItsWay(const LoopbackPeer& peer, std::function<void()> fn) {
  // A click that sends a request does not return before the request has ended, so whatever should
  // happen meanwhile has to come from a timer inside the window loop. The caller keeps the
  // returned timer: dropping it would cancel the action. The peer is held by reference and must
  // outlive it.
  auto look = std::make_unique<QTimer>();
  look->setInterval(10);
  QTimer* t = look.get();
  QObject::connect(t, &QTimer::timeout, [&peer, t, fn] {
    if (peer.Accepted() == 0) return;
    // Stopped before fn runs, because fn clicks and may turn the event loop, where another tick
    // would start it a second time.
    t->stop();
    fn();
  });
  t->start();
  return look;
}

TEST_F(BoardWindows, CentreListsTopicsAndPostsTheTextAsTyped) {
  LoopbackPeer peer({AnswerOnce("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n"
                            "<li><a href=\"#Prices\">Prices</a>\r\n<li>\"#Wages\" (2)\r\nno topic here\r\n"),
                     AnswerOnce("HTTP/1.0 200 OK\r\n\r\ngraf: chart 12.png\r\nThanks\r\n")});
  // The peer has one script per connection, in order: the topic list first, then the answer to the
  // posted text.
  TDiscuss1Form* c = OpenCentre(peer);
  ClickTab(c->PageControl1, c->GroupTopicPage);
  Type(c->Edit7, "12");
  ClickOn(c->ChangeTopicsButton);
  ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == 1; }));
  // The names come from the quoted "#..." parts, one from the link and one from plain text; the
  // third line has none and goes to the log alone.
  EXPECT_EQ(c->ComboBox1->Count(), 2);
  EXPECT_EQ(c->ComboBox1->Item(0), "Prices");
  EXPECT_EQ(c->ComboBox1->Item(1), "Wages");
  // Filling the list selects nothing by itself.
  EXPECT_EQ(c->ComboBox1->ItemIndex(), -1);
  EXPECT_TRUE(scripted.Texts(ScriptedInteraction::kMessage).empty());
  const std::vector<std::string> log = c->Memo4->Lines();
  EXPECT_EQ(log[0], "Sending GET TOPIC LIST");
  EXPECT_TRUE(Contains(log, "no topic here"));
  EXPECT_TRUE(Contains(log, "StatusCode = 200"));
  EXPECT_TRUE(Contains(log, "hdr>Content-Type: text/plain"));
  EXPECT_TRUE(Contains(log, "RequestDone Error = 0"));

  // The text, typed with an empty line, goes with "<p>" in its place.
  ClickTab(c->PageControl1, c->TextPage);
  Type(c->Edit2, "Rates #1 rise 5%");
  c->Memo1->setFocus();
  QTest::keyClicks(c->Memo1, "First");
  // Two Returns in a row leave an empty line between the words, the case that the body below has
  // to mark.
  QTest::keyClick(c->Memo1, Qt::Key_Return);
  QTest::keyClick(c->Memo1, Qt::Key_Return);
  QTest::keyClicks(c->Memo1, "Second");
  ClickOn(c->SubmitTextButton);
  ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == 2; }));
  const std::vector<std::string> sent = peer.Received();
  // The group is the address set in OpenCentre, with its blank encoded. A topic request has no
  // text, so its body is a single blank.
  EXPECT_EQ(RequestLine(sent[0]), "POST /cgi-bin/board.cgi?TopicList::Macro%20Group HTTP/1.0");
  EXPECT_EQ(Body(sent[0]), " ");
  // In order: group, topic number from Edit7, user name, reference, title, and a last field
  // holding one blank. In the title "#" becomes %23 and "%" becomes %25, so neither can be taken
  // for part of the URL's own syntax.
  EXPECT_EQ(RequestLine(sent[1]),
            "POST /cgi-bin/board.cgi?Text::Macro%20Group::12::Ann%20Lee::4711::Rates%20%231%20rise%205%25::%20 "
            "HTTP/1.0");
  EXPECT_NE(sent[1].find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(sent[1].find("\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n"), std::string::npos);
  EXPECT_EQ(Body(sent[1]), "First\r\n<p>\r\nSecond\r\n");
  // The marker is written into the memo as well, so the user sees the text as it was sent.
  EXPECT_EQ(c->Memo1->Text(), "First\n<p>\nSecond");
  // The name from the reply's "graf:" line lands in the graphic field.
  EXPECT_EQ(c->Edit4->Text(), "chart 12.png");
  // The first line is again a "Sending" line, so the log starts afresh with a request and the
  // topic exchange is gone.
  EXPECT_EQ(c->Memo4->Lines()[0], "Sending TEXT");

  // What the user sees: the exchange written on the Results page.
  ASSERT_EQ(c->PageControl1->currentWidget(), c->ResultsPage);
  const QImage shot = c->grab().toImage();
  QWidget* viewport = c->Memo4->viewport();
  // The picture is of the whole form, so the log's area is mapped into the form's coordinates. The
  // viewport leaves out the memo's frame and scroll bars, which would count as ink in an empty
  // log.
  const QRect logArea(viewport->mapTo(c, QPoint(0, 0)), viewport->size());
  int inked = 0;
  for (int y = logArea.top(); y <= logArea.bottom(); ++y)
    for (int x = logArea.left(); x <= logArea.right(); ++x)
      if (qGray(shot.pixel(x, y)) < 128) ++inked;
  EXPECT_GT(inked, 200);
  // QImage::save does not create directories, so the folder has to be there first.
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(shot.save(QX_BINARY_DIR "/screenshots/communications_centre.png"));
  c->Hide();
}

TEST_F(BoardWindows, CentreReportsFailuresAndSendsNothingWithFeature15) {
  LoopbackPeer peer({AnswerOnce("HTTP/1.0 200 OK\r\n\r\nnothing for you\r\n"),
                     AnswerOnce("HTTP/1.0 500 Server Error\r\nContent-Length: 4\r\n\r\noops")});
  // The first answer succeeds but names no topic, which calls for a message; the second is a
  // server error, which goes to the log.
  TDiscuss1Form* c = OpenCentre(peer);
  ClickTab(c->PageControl1, c->GroupTopicPage);
  ClickOn(c->NewTopicButton);
  ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == 1; }));
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Topics not found."});

  ClickTab(c->PageControl1, c->TextPage);
  ClickOn(c->SubmitTextButton);
  ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == 2; }));
  EXPECT_EQ(Body(peer.Received()[1]), " ");  // an empty text goes as one blank
  std::vector<std::string> log = c->Memo4->Lines();
  EXPECT_TRUE(Contains(log, "oops"));
  EXPECT_TRUE(Contains(log, "POST Failed !"));
  EXPECT_TRUE(Contains(log, "StatusCode   = 500"));
  EXPECT_TRUE(Contains(log, "ReasonPhrase = Server Error"));
  // Failure lines have three blanks before the equals sign and success lines have one. This checks
  // that the failed post was not logged as a success too.
  EXPECT_FALSE(Contains(log, "StatusCode = 500"));

  // "HTTP with OCX": the log is started, nothing leaves.
  LoopbackPeer silent({AnswerOnce("HTTP/1.0 200 OK\r\n\r\n")});
  c->BoardAddress = "127.0.0.1:" + silent.PortText() + "/cgi-bin/board.cgi";
  // Features counts from 0, so feature 15 sits at index 14.
  shell::Features[15 - 1] = true;
  ClickTab(c->PageControl1, c->TextPage);
  ClickOn(c->SubmitTextButton);
  // There is no event to wait for when nothing should be sent, so the loop gets 200 ms in which a
  // connection could turn up.
  qx::test::PumpFor(Loop(), 200);
  EXPECT_EQ(silent.Accepted(), 0);
  log = c->Memo4->Lines();
  EXPECT_EQ(log[0], "Sending TEXT");
  EXPECT_EQ(log.back(), "");
  // The request kind is set although nothing left, so the feature stops the request after the
  // click has been handled up to the sending.
  EXPECT_EQ(c->RequestKind, 2);
  shell::Features[15 - 1] = false;
  c->Hide();
}

// A topic list longer than the window takes: the log holds the lines read
// and ends with what was left out, the list the topics it takes.
TEST_F(BoardWindows, CentreReadsALongReplyAsFarAsItsLimitsAndSaysSo) {
  // Of the five topic lines and 100,000 empty ones, six lines are read: the five topics and one
  // empty line. Three of the five topics then fit the list.
  BoardReplyLimits.Lines = 6;
  BoardReplyLimits.Topics = 3;
  std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
  for (int i = 1; i <= 5; ++i) reply += "<li>\"#Topic " + std::to_string(i) + "\"\r\n";
  reply += std::string(100000, '\n');
  LoopbackPeer peer({AnswerOnce(reply)});
  TDiscuss1Form* c = OpenCentre(peer);
  ClickTab(c->PageControl1, c->GroupTopicPage);
  ClickOn(c->ChangeTopicsButton);
  ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == 1; }));
  ASSERT_EQ(c->ComboBox1->Count(), 3);
  EXPECT_EQ(c->ComboBox1->Item(2), "Topic 3");
  const std::vector<std::string> log = c->Memo4->Lines();
  // The limit on topics shortens the list, not the log: the fifth topic's line was read and is
  // shown there.
  EXPECT_TRUE(Contains(log, "<li>\"#Topic 5\""));
  EXPECT_TRUE(Contains(log, "The reply was cut: only its first 6 lines are read. Only the first 3 topics are listed."));
  // Far above the few lines expected and far below 100,000, so the bound fails if the empty lines
  // reach the log without tying the test to its exact length.
  EXPECT_LT(log.size(), 40u);
  EXPECT_TRUE(scripted.Texts(ScriptedInteraction::kMessage).empty());
  c->Hide();
}

TEST_F(BoardWindows, CentreRefusesARequestWhileAnotherWaits) {
  // The peer's script refers to this flag, so it is declared before the peer and outlives it.
  std::atomic<bool> answer{false};
  LoopbackPeer peer({qx::test::AnswerWhenReleased("HTTP/1.0 200 OK\r\n\r\n\"#Only\"\r\n", answer)});
  TDiscuss1Form* c = OpenCentre(peer);
  ClickTab(c->PageControl1, c->GroupTopicPage);
  bool clicked = false;
  // While the topic list is on its way, the user submits the text.
  const auto meanwhile = WhenOnItsWay(peer, [&] {
    ClickTab(c->PageControl1, c->TextPage);
    ClickOn(c->SubmitTextButton);
    clicked = true;
    // Released only after the second click, which ensures that the first request was still waiting
    // when the second was tried.
    answer = true;
  });
  ClickOn(c->ChangeTopicsButton);
  // The click on the topics button has returned, so the request is over and the timer's action
  // must have run. Without this check the test could pass with no second request tried.
  EXPECT_TRUE(clicked);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Accepted(), 1);
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kRequestWaitingMessage});
  EXPECT_EQ(c->ComboBox1->Count(), 1);
  // The refused request did not restart the log; it still begins with the one that was under way.
  EXPECT_EQ(c->Memo4->Lines()[0], "Sending GET TOPIC LIST");
  c->Hide();
}

TEST_F(BoardWindows, CentreTextFloatsAndDocksAndAbortEndsAWaitingPost) {
  std::atomic<bool> answer{false};
  LoopbackPeer peer({qx::test::AnswerWhenReleased("HTTP/1.0 200 OK\r\n\r\n\"#Late\"\r\n", answer)});
  TDiscuss1Form* c = OpenCentre(peer);
  ClickTab(c->PageControl1, c->TextPage);
  Type(c->Memo1, "draft");
  ClickOn(c->FloatButton);
  // Floating hides the centre and carries the draft over to the other form's memo; docking takes
  // the edited text back.
  EXPECT_FALSE(c->isVisible());
  TDiscuss2Form* memo = Discuss2Form();
  ASSERT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->Memo1->Text(), "draft");
  memo->Memo1->setFocus();
  // Ctrl+End puts the cursor behind the draft, so the new words follow it whatever place the
  // cursor had.
  QTest::keyClick(memo->Memo1, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo->Memo1, " two");
  ClickOn(memo->DockButton);
  EXPECT_FALSE(memo->isVisible());
  EXPECT_EQ(c->Memo1->Text(), "draft two");
  // Docking opens the centre as a modal form. The scripted interaction notes its caption and
  // returns at once, so the test has to show the centre again itself before it can go on clicking.
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kModal), std::vector<std::string>{"Communications Center"});

  // Abort while the topic list is awaited.
  c->Show();
  c->SetBounds(0, 0, 800, 600);
  ClickTab(c->PageControl1, c->GroupTopicPage);
  const auto meanwhile = WhenOnItsWay(peer, [&] {
    ClickOn(c->AbortButton);
    // The answer is released after the abort, so a topic that still arrives must not be used: the
    // list stays empty and "Late" does not appear.
    answer = true;
  });
  ClickOn(c->ChangeTopicsButton);
  const std::vector<std::string> log = c->Memo4->Lines();
  EXPECT_TRUE(Contains(log, "GET TOPICS Failed !"));
  EXPECT_TRUE(Contains(log, "ReasonPhrase = Connection aborted on request"));
  EXPECT_EQ(c->ComboBox1->Count(), 0);

  // The pop-up menu of the panels names the board.
  QMenu* shown = nullptr;
  // Catches the menu instead of popping it up, so the test can look at it and click an item
  // directly.
  TPopupShower previous = SetPopupShower([&](QMenu* menu, QPoint) { shown = menu; });
  QWidget* panel = c->AbortButton->parentWidget();
  // The event needs the same point twice, in the panel's coordinates and in the screen's.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, panel->height() - 5),
                              panel->mapToGlobal(QPoint(5, panel->height() - 5)));
  QApplication::sendEvent(panel, &menuEvent);
  // Put back before the ASSERT, which may leave the test: the replacement writes to the local
  // variable shown.
  SetPopupShower(previous);
  ASSERT_EQ(shown, c->PopupMenu1->Menu());
  // Forgets the earlier entries, so the list below holds just the message from the menu item.
  scripted.Clear();
  c->PopupMenu1->Items()->Find("CGI")->Click();
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{c->BoardAddress});
  c->Hide();
}

// ---- the connection test ----

class FakeEcho : public TIcmpService {
 public:
  bool Open() override { return true; }
  void Close() override {}
  int SendEcho(std::uint32_t address, const std::string& data, const TIpOptionInformation&, std::uint32_t,
               TIcmpEchoReply& reply, int& status) override {
    reply.Address = address;
    reply.RoundTripTime = 3;
    reply.DataSize = static_cast<std::uint16_t>(data.size());
    status = IP_SUCCESS;
    return 1;
  }
};

// Runs the timers by hand and the loop until the log ends the test.
bool RunTest(TDiscuss1Form* c) {
  // At most 500 rounds of 10 ms, which gives the program's timers 5 seconds of their own time. A
  // test that does not end returns false instead of hanging.
  for (int i = 0; i < 500; ++i) {
    const auto lines = c->Memo4->Lines();
    if (!lines.empty() && lines.back() == "End of Test.") return true;
    // Both steps are needed: OpenCentre switched the timers to manual ticking, so they move only
    // here, while results that arrive through the window loop need its messages processed.
    TTimer::AdvanceTimers(10);
    Loop().ProcessMessages(5);
  }
  return false;
}

// The "Text" page's bars lie along its bottom; "oxDockBar3" floats by a
// double click, its "CLR" works where it floats, and it docks again. The
// "Graphic" page has its own bar.
TEST_F(BoardWindows, CentreBarsDockAtThePagesBottomAndFloat) {
  // Sends no request; the peer is there because OpenCentre takes its port for the address.
  LoopbackPeer unused({});
  TDiscuss1Form* c = OpenCentre(unused);
  ClickTab(c->PageControl1, c->TextPage);
  ToxDockBar* bar = c->oxDockBar3;
  EXPECT_EQ(bar->Caption(), "oxDockBar3");
  EXPECT_EQ(c->FormatBar->Caption(), "Format");
  EXPECT_EQ(c->FormatBar->Style(), oxdWin97);
  EXPECT_TRUE(c->FormatBar->Options() & opAutoHide);
  for (ToxDockBar* b : {bar, c->FormatBar}) {
    EXPECT_EQ(b->Dock(), dkBottom);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->parentWidget(), c->TextPage);
  }
  // The lower of the two bars ends on the page's last pixel row; QRect's bottom is top + height -
  // 1.
  EXPECT_EQ(std::max(bar->geometry().bottom(), c->FormatBar->geometry().bottom()), c->TextPage->height() - 1);
  // The point one row below the memo, in the page's coordinates, lies above the bar, so the bar
  // does not cover the text.
  EXPECT_LT(c->Memo1->mapTo(c->TextPage, QPoint(0, c->Memo1->height())).y(), bar->y());
  EXPECT_EQ(c->SubmitTextButton->parentWidget(), bar);

  Type(c->Memo1, "to clear");
  // Three pixels from the right end there is no button, so the double click reaches the bar
  // itself.
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
  QApplication::processEvents();
  ASSERT_EQ(bar->Dock(), dkFloat);
  EXPECT_TRUE(bar->FloatWindow()->isVisible());
  ClickOn(c->ClrButton);
  EXPECT_EQ(c->Memo1->Text(), "");
  // The place is worked out anew, since the floating bar may differ in width and height from the
  // docked one.
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, 3));
  QApplication::processEvents();
  EXPECT_EQ(bar->Dock(), dkBottom);
  EXPECT_EQ(bar->parentWidget(), c->TextPage);
  EXPECT_FALSE(bar->FloatWindow()->isVisible());
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  // CentreListsTopicsAndPostsTheTextAsTyped saves under the same name, so the picture left behind
  // is from whichever test ran last.
  EXPECT_TRUE(c->grab().save(QX_BINARY_DIR "/screenshots/communications_centre.png"));

  ClickTab(c->PageControl1, c->GraphicPage);
  EXPECT_EQ(c->oxDockBar4->Dock(), dkBottom);
  EXPECT_TRUE(c->oxDockBar4->isVisible());
  EXPECT_EQ(c->SubmitGraphicButton->parentWidget(), c->oxDockBar4);
  EXPECT_FALSE(c->SubmitGraphicButton->isEnabled());
  c->Hide();
}

// The "Internet" page shows its picture in the middle of its black panel,
// at the first showing and after the window changes its size.
TEST_F(BoardWindows, TheInternetPageShowsItsPictureCentredOnBlack) {
  LoopbackPeer unused({});
  TDiscuss1Form* c = OpenCentre(unused);
  ClickTab(c->PageControl1, c->InternetPage);
  ASSERT_NE(c->InternetPicture1, nullptr);
  QWidget* panel = c->InternetPicture1->parentWidget();
  ASSERT_NE(panel, nullptr);
  // The box around every pixel that is not black; the panel's corners black.
  constexpr int kBevel = 4;
  // The ASSERT in here leaves the lambda, not the test, so the check after the resize runs even if
  // the first one fails; the trace tells which of them it was.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    QApplication::processEvents();
    // Inside the panel's bevel.
    const QImage shot = panel->grab()
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32)
                            .copy(panel->rect().adjusted(kBevel, kBevel, -kBevel, -kBevel));
    QDir().mkpath(QX_BINARY_DIR "/screenshots");
    shot.save(QX_BINARY_DIR "/screenshots/communications_centre_internet.png");
    QRect ink;
    // Joins the bright pixels into their bounding box. The threshold of 40 lets nearly black
    // pixels count as background.
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) > 40) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "the panel is empty";
    EXPECT_GT(ink.width(), 100);
    EXPECT_GT(ink.height(), 100);
    EXPECT_EQ(qGray(shot.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(shot.pixel(shot.width() - 1, shot.height() - 1)), 0);
    // Compares the margins on both sides: in a width of 600, ink from 100 to 497 leaves 100 and
    // 102, a difference of 2. Up to 4 is allowed for rounding and dark edges of the picture.
    EXPECT_LE(std::abs(ink.left() - (shot.width() - 1 - ink.right())), 4) << "not centred across";
    EXPECT_LE(std::abs(ink.top() - (shot.height() - 1 - ink.bottom())), 4) << "not centred down";
  };
  check("first showing");
  c->SetBounds(0, 0, 1000, 700);
  check("after a resize");
  c->Hide();
}

TEST_F(BoardWindows, SequenceTestWithoutANetworkMovesOnAfterEachFailedLookup) {
  LoopbackPeer unused({});
  // The fake resolver does not know these names, so each lookup fails without a real name server
  // being asked.
  BoardWebHost = "board.example";
  PublicTestHosts = {"one.example", "two.example", "three.example"};
  TDiscuss1Form* c = OpenCentre(unused);
  ClickOn(c->SequenceTestButton);
  ASSERT_TRUE(RunTest(c));
  const std::vector<std::string> log = c->Memo4->Lines();
  // One for the board's host and one for each of the three public hosts: a failed lookup must not
  // end the sequence.
  EXPECT_EQ(Count(log, "Unknown Host '"), 4);
  for (const char* host : {"board.example", "one.example", "two.example", "three.example"}) {
    EXPECT_TRUE(Contains(log, std::string("Resolving host '") + host + "'")) << host;
    EXPECT_TRUE(Contains(log, std::string("Unknown Host '") + host + "'")) << host;
    EXPECT_TRUE(Contains(log, std::string("Either ") + host + " is not a valid address")) << host;
  }
  EXPECT_EQ(Count(log, "Most likely reason:"), 4);
  EXPECT_FALSE(c->InternetLamp->isChecked());
  c->Hide();
}

TEST_F(BoardWindows, ConnectionCheckPingsTheBoardHostAndALookupTimeOutMovesOn) {
  LoopbackPeer unused({});
  // The centre gets a function that makes a ping service, not the service itself. The fixture's
  // destructor takes it away again.
  SetCentrePingService([] { return std::make_unique<FakeEcho>(); });
  BoardWebHost = "localhost";
  TDiscuss1Form* c = OpenCentre(unused);
  ClickOn(c->InternetLamp);
  ASSERT_TRUE(RunTest(c));
  std::vector<std::string> log = c->Memo4->Lines();
  EXPECT_TRUE(Contains(log, "Host 'localhost' is 127.0.0.1"));
  EXPECT_TRUE(Contains(log, "Sending 56 bytes to localhost (127.0.0.1)"));
  EXPECT_TRUE(Contains(log, "Received 56 bytes from 127.0.0.1 in 3 msecs"));
  // A successful check of the board's host leaves both lamps pressed, which the pixel counts below
  // confirm on screen.
  EXPECT_TRUE(c->InternetLamp->isChecked());
  EXPECT_TRUE(c->ServerLamp->isChecked());
  // Pressed, both lamps are lit; the status lamps nothing sets stay dark.
  for (TButton* lamp : {c->InternetLamp, c->ServerLamp}) {
    EXPECT_GT(Pixels(lamp, kLit), 20) << lamp->Caption();
    EXPECT_EQ(Pixels(lamp, kDark), 0) << lamp->Caption();
  }
  for (TButton* lamp : {c->TopicSelectedLamp, c->GroupSelectedLamp}) {
    EXPECT_GT(Pixels(lamp, kDark), 20) << lamp->Caption();
    EXPECT_EQ(Pixels(lamp, kLit), 0) << lamp->Caption();
  }

  // A name server that does not answer in time: the watchdog gives up. It
  // answers only once the test lets it, after the watchdog.
  // The flags are shared with the lookup threads, which may outlive the test
  // (a lookup started late still finds them).
  auto mayAnswer = std::make_shared<std::atomic<bool>>(false);
  auto answered = std::make_shared<std::atomic<bool>>(false);
  TNameResolver hanging;
  hanging.byName = [mayAnswer, answered](const std::string&, std::vector<std::uint32_t>& addrs, std::string&) {
    // The lookup runs on a thread of its own and waits for the test's permission. The limit of 60
    // seconds lets that thread end even if the test stops early and never grants it.
    const std::int64_t limit = MonotonicMs() + 60000;
    while (!*mayAnswer && MonotonicMs() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    addrs.push_back(htonl(0x7F000001));
    *answered = true;
    return 0;
  };
  SetNameResolver(hanging);
  c->Edit10->SetText("hang.host");
  // The lamp is still pressed from the check before, so this click releases it and starts a test
  // of the host in Edit10.
  ClickOn(c->ServerLamp);
  EXPECT_FALSE(c->ServerLamp->isChecked());
  EXPECT_GT(Pixels(c->ServerLamp, kDark), 20) << "released, the lamp goes dark";
  EXPECT_EQ(Pixels(c->ServerLamp, kLit), 0);
  // Jumps the timers 5 seconds ahead, past the watchdog's time, while the resolver is still
  // holding its answer back.
  TTimer::AdvanceTimers(5000);
  ASSERT_TRUE(RunTest(c));
  log = c->Memo4->Lines();
  EXPECT_TRUE(Contains(log, "DNS lookup timed out."));
  EXPECT_TRUE(Contains(log, "Unknown Host 'hang.host'"));
  EXPECT_EQ(log[0], "");
  EXPECT_EQ(log[1], "Resolving host 'hang.host'");
  // The late answer of the name server is dropped.
  *mayAnswer = true;
  ASSERT_TRUE(qx::test::PumpUntil(Loop(), [&] { return answered->load(); }, 60000));
  // The flag is set inside the resolver, just before it returns. The extra 100 ms give the late
  // result time to reach the centre, so that its absence from the log means something.
  qx::test::PumpFor(Loop(), 100);
  EXPECT_FALSE(Contains(c->Memo4->Lines(), "Host 'hang.host' is 127.0.0.1"));
  c->Hide();
}

// ---- the wizard ----

class WizardTest : public BoardWindows {
 protected:
  // The wizard as a page's "ADD:" link opens it, then a text typed in.
  TDisc1Form* Prepare(const LoopbackPeer& peer, const std::string& link) {
    // The link holds four parts separated by "::": the group's name, the topic, the topic's number
    // and the group's address. The board address is set after opening, so that the wizard talks to
    // the test's peer.
    OpenDiscussionWizardFromLink(link, nullptr);
    TDisc1Form* w = Disc1Form();
    w->BoardAddress = "127.0.0.1:" + peer.PortText() + "/cgi-bin/board.cgi";
    return w;
  }
  void TitleAndText(TDisc1Form* w, const std::string& title, const std::string& text) {
    // Walks the wizard from the title to the Submit page, and leaves a text that is typed and
    // confirmed but not sent.
    Type(w->Edit1, title);
    ClickOn(w->TitleOKButton);
    // The graphic question does not come up on each path through the wizard; where it does, the
    // answer is no.
    if (w->PageControl1->currentWidget() == w->GraphicPage) ClickOn(w->GraphicNoButton);
    ASSERT_EQ(w->PageControl1->currentWidget(), w->TextPage);
    ClickOn(w->TextYesButton);
    TDisc2Form* t = Disc2Form();
    // The text form must have unrolled after the Yes, or the typing would go to a folded form.
    ASSERT_FALSE(t->RollUp());
    Type(t->Memo1, text);
    ClickOn(w->TextIsItYesButton);
    ASSERT_EQ(w->PageControl1->currentWidget(), w->SubmitPage);
  }
  void Submit(TDisc1Form* w, const LoopbackPeer& peer, int finished) {
    // After a send the wizard may stand on another page, so a repeated submit first returns to
    // this one. The finished count covers the peer's whole life: a test passes 1, then 2, then 3.
    if (w->PageControl1->currentWidget() != w->SubmitPage) ClickTab(w->PageControl1, w->SubmitPage);
    ClickOn(w->SubmitButton);
    ASSERT_TRUE(PumpUntil([&] { return peer.Finished() == finished; }));
  }
};

TEST_F(WizardTest, ANewTopicWithoutTopicNumberIsSentOnceAndTheReplyRouted) {
  LoopbackPeer peer({AnswerOnce("HTTP/1.0 200 OK\r\n\r\n>>Thank you for your text.\r\ngraf: pic 7.png\r\nlog only\r\n")});
  TDisc1Form* w = Prepare(peer, " Macro Group :: Prices :: none :: MG1 ");
  // "none" in place of a number means there is no topic to add to, so the button for it is hidden
  // and the topic's panel stays empty, even though the link names "Prices". The blanks around the
  // parts are dropped.
  EXPECT_FALSE(w->AddToTopicButton->isVisible());
  EXPECT_EQ(w->Panel1->Caption(), "Macro Group");
  EXPECT_EQ(w->Panel2->Caption(), "");
  EXPECT_EQ(w->GroupAddress, "MG1");
  ClickOn(w->NewTopicButton);
  ASSERT_EQ(w->PageControl1->currentWidget(), w->TitlePage);
  TitleAndText(w, "New rates", "Why now?");
  EXPECT_EQ(w->TextState, 1);
  Submit(w, peer, 1);
  const std::string sent = peer.Received()[0];
  // A new topic goes out as "Topic" with number 0, the group in capitals and a blank behind the
  // title.
  EXPECT_EQ(RequestLine(sent),
            "POST /cgi-bin/board.cgi?Topic::MG1::0::Ann%20Lee::4711::ECON%20CLASS::New%20rates%20 HTTP/1.0");
  EXPECT_EQ(Body(sent), "Why now?\r\n");
  EXPECT_EQ(w->TextState, 2);
  EXPECT_EQ(w->StatusLabel->Caption(), "Text sent.");
  // The reply is split by line: "graf:" gives the graphic's name, lines with ">>" go to the text
  // form's second memo, and the rest is found in the log.
  EXPECT_EQ(w->GraphicName, "pic 7.png");
  TDisc2Form* t = Disc2Form();
  // isHidden tells whether the memo itself was hidden; isVisible would also depend on the form
  // around it.
  EXPECT_FALSE(t->Memo2->isHidden());
  EXPECT_EQ(t->Memo2->Lines(), std::vector<std::string>{"Thank you for your text."});
  const std::vector<std::string> log = Disc4Form()->Memo1->Lines();
  EXPECT_TRUE(Contains(log, "Sending Topic"));
  EXPECT_TRUE(Contains(log, "log only"));
  EXPECT_TRUE(Contains(log, "StatusCode = 200"));

  // Again, with nothing edited.
  ClickTab(w->PageControl1, w->SubmitPage);
  ClickOn(w->SubmitButton);
  qx::test::PumpFor(Loop(), 100);
  // Still the one connection from before, so the second click was stopped before anything was
  // sent.
  EXPECT_EQ(peer.Accepted(), 1);
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Text already submitted."});
  w->Hide();
}

TEST_F(WizardTest, AFailedPostLeavesTheTextToBeSentAgain) {
  LoopbackPeer peer({AnswerOnce("HTTP/1.0 500 Server Error\r\nContent-Length: 12\r\n\r\n>>not saved\n"),
                     AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"),
                     AnswerOnce("HTTP/1.0 200 OK\r\n\r\n>>Saved.\r\n")});
  TDisc1Form* w = Prepare(peer, "Macro Group::Prices::7::MG1");
  EXPECT_TRUE(w->AddToTopicButton->isVisible());
  ClickOn(w->AddToTopicButton);
  TitleAndText(w, "Prices", "They rise.");
  Submit(w, peer, 1);
  // State 1 marks a text waiting to be sent and 2 a sent one. The failure leaves it at 1, which is
  // what allows the next submit to go out.
  EXPECT_EQ(w->TextState, 1);
  EXPECT_EQ(w->SendResult, 0);
  EXPECT_EQ(RequestLine(peer.Received()[0]),
            "POST /cgi-bin/board.cgi?Text::MG1::7::Ann%20Lee::4711::ECON%20CLASS::Prices%20 HTTP/1.0");
  Submit(w, peer, 2);
  EXPECT_EQ(w->TextState, 1);
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage),
            (std::vector<std::string>{"500:  Server Error", kNotFoundMessage}));
  const std::vector<std::string> log = Disc4Form()->Memo1->Lines();
  EXPECT_EQ(Count(log, "POST Failed !"), 2);
  EXPECT_TRUE(Contains(log, "StatusCode   = 404"));
  // The third try sends the same text without any editing in between and succeeds.
  Submit(w, peer, 3);
  EXPECT_EQ(w->TextState, 2);
  EXPECT_EQ(w->SendResult, 1);
  w->Hide();
}

// Each way a post can fail says what failed in the message the user reads.
TEST_F(WizardTest, AFailedPostSaysWhatFailed) {
  std::vector<LoopbackPeer::Script> moves;
  // One redirect more than the client follows, hence the <=. With the limit of 20 named in the
  // expected message, that makes 21 answers.
  for (int i = 0; i <= THttpClient::kMaxRelocations; ++i)
    moves.push_back(AnswerOnce("HTTP/1.0 302 Found\r\nLocation: /cgi-bin/moved" + std::to_string(i) +
                               "\r\nContent-Length: 0\r\n\r\n"));
  struct Case {
    std::vector<LoopbackPeer::Script> scripts;
    std::string message;
  } cases[] = {
      {{AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")}, "404:  Not found"},
      {{AnswerOnce("Thanks from an old board\r\n")}, "502:  The server's answer is not HTTP: it has no status line"},
      {{AnswerOnce("")}, "502:  The server closed the connection without an answer"},
      {moves, "302:  The page moved more than 20 times"},
      {{}, kFailed404Message},  // nothing listens
  };
  LoopbackPeer first(cases[0].scripts);
  TDisc1Form* w = Prepare(first, "Macro Group::Prices::7::MG1");
  ClickOn(w->AddToTopicButton);
  TitleAndText(w, "Prices", "They rise.");
  // Waits on the number of messages, not on the peer: the last case has no listener whose finished
  // connections could be counted. The count also keeps an earlier case's message from being taken
  // for the new one.
  std::size_t asked = 0;
  for (Case& c : cases) {
    // Lives for one round of the loop, so each case's server is gone before the next begins. The
    // first case uses the peer that the wizard was opened with.
    std::optional<LoopbackPeer> peer;
    if (&c == &cases[0]) {
      w->BoardAddress = "127.0.0.1:" + first.PortText() + "/cgi-bin/board.cgi";
    } else if (!c.scripts.empty()) {
      peer.emplace(c.scripts);
      w->BoardAddress = "127.0.0.1:" + peer->PortText() + "/cgi-bin/board.cgi";
    } else {
      w->BoardAddress = "127.0.0.1:" + std::to_string(qx::test::ClosedPort()) + "/cgi-bin/board.cgi";
    }
    if (w->PageControl1->currentWidget() != w->SubmitPage) ClickTab(w->PageControl1, w->SubmitPage);
    ClickOn(w->SubmitButton);
    ASSERT_TRUE(PumpUntil([&] { return scripted.Texts(ScriptedInteraction::kMessage).size() > asked; }));
    asked = scripted.Texts(ScriptedInteraction::kMessage).size();
    EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage).back(), c.message);
    EXPECT_EQ(w->TextState, 1) << c.message;  // the text waits to be sent again
  }
  w->Hide();
}

TEST_F(WizardTest, TheGraphicAnswerPutsOneMarkerInTheTextAndASecondSubmitWaits) {
  std::atomic<bool> answer{false};
  LoopbackPeer peer({qx::test::AnswerWhenReleased("HTTP/1.0 200 OK\r\n\r\n>>ok\r\n", answer)});
  TDisc1Form* w = Prepare(peer, "Macro Group::Prices::7::MG1");
  ClickOn(w->AddToTopicButton);
  Type(w->Edit1, "Chart");
  ClickOn(w->TitleOKButton);
  ASSERT_EQ(w->PageControl1->currentWidget(), w->GraphicPage);
  ClickOn(w->GraphicYesButton);
  EXPECT_TRUE(w->GraphicIsItPanel->isVisible());
  EXPECT_FALSE(w->GraphicYesNo->isVisible());
  TDisc2Form* t = Disc2Form();
  // Saying yes to the graphic has already put the marker into the text, so there is a text to send
  // before anything is typed.
  EXPECT_EQ(w->TextState, 1);
  ClickOn(w->GraphicIsItYesButton);
  EXPECT_TRUE(Disc3Form()->RollUp());
  ASSERT_EQ(w->PageControl1->currentWidget(), w->TextPage);
  // The Text page unrolls the text form; its marker button adds no second
  // marker.
  EXPECT_FALSE(t->RollUp());
  ClickOn(t->InsertGraphicButton);
  EXPECT_EQ(t->Memo1->Lines(), (std::vector<std::string>{"", "#GRAPHIC#", ""}));
  ClickOn(w->TextNoButton);
  ASSERT_EQ(w->PageControl1->currentWidget(), w->SubmitPage);
  // The text is an empty line, the 9 characters of the marker and another empty line; the two line
  // breaks make it 11.
  EXPECT_EQ(w->SummaryLabel->Caption(), "5 character title.\n11 characters of text.\nNo graphic loaded.");
  // While the text is on its way (the server answers when the test has
  // seen what it looks for), the text form's own Submit is pressed, and the
  // lamps and the letter stream move.
  bool secondSubmit = false;
  std::string letters;
  // A colour outside the cycle below, so a lamp that was never read cannot match by chance.
  TColor firstLamp = 0x123456;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (peer.Accepted() == 0) return;  // not yet on its way
    if (!secondSubmit) {
      secondSubmit = true;
      // Pressed once, while the first request waits for its answer; it must end in the waiting
      // message and not in a second connection.
      ClickOn(t->SubmitButton);
    }
    if (w->LetterStream->Caption().size() < 4) return;
    letters = w->LetterStream->Caption();
    firstLamp = w->LampColors[0];
    look.stop();
    // The answer is held back until at least one letter with its three blanks has been seen, so
    // the animation is observed in mid-request.
    answer = true;
  });
  look.start();
  Submit(w, peer, 1);
  // Guards the indexing below: the string stays empty if the timer never got as far as reading it.
  ASSERT_GE(letters.size(), 4u);
  EXPECT_TRUE(letters[0] >= 'a' && letters[0] <= 'z') << letters;
  EXPECT_EQ(letters.substr(1, 3), "   ");
  // One letter a step, the newest first; the first lamp takes the cycle's
  // colours in turn, white first.
  const std::size_t steps = (letters.size() + 3) / 4;
  const TColor cycle[] = {0xFFFFFF, 0xFF0000, 0x00FFFF, 0x00FF00, 0xFF00FF, 0x000000};
  if (steps < 8) {
    // Step 1 shows the first colour and step 7, with (7 - 1) % 6 = 0, shows it again.
    EXPECT_EQ(firstLamp, cycle[(steps - 1) % 6]) << letters;
  }
  EXPECT_FALSE(w->LetterStream->isVisible());
  // The empty lines around the marker go out as "<p>", as in the centre's text.
  EXPECT_EQ(Body(peer.Received()[0]), "<p>\r\n#GRAPHIC#\r\n<p>\r\n");
  EXPECT_EQ(scripted.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{kRequestWaitingMessage});
  EXPECT_EQ(w->TextState, 2);

  // OK on the Done page closes the wizard and its forms.
  ClickOn(w->DoneOKButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(t->isVisible());
  EXPECT_EQ(w->Edit1->Text(), "");
}

// The text and graphic forms come rolled up to their caption bars below the
// wizard; the Text page unrolls the text form, and its caption's roll-up
// button folds it and opens it again with its text as it was. Their button
// bars float and dock.
TEST_F(WizardTest, TheFormsRollUpToTheirCaptionsAndTheirBarsFloat) {
  LoopbackPeer unused({});
  TDisc1Form* w = Prepare(unused, "Macro Group::Prices::7::MG1");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->oxForm1->Caption(), "Discussion Group");
  TDisc2Form* t = Disc2Form();
  TDisc3Form* g = Disc3Form();
  for (TRollUpForm* f : {static_cast<TRollUpForm*>(t), static_cast<TRollUpForm*>(g)}) {
    SCOPED_TRACE(f->Caption());
    ASSERT_TRUE(f->isVisible());
    EXPECT_TRUE(f->RollUp());
    const skin::ToxForm& ox = *f->oxForm1;
    // Rolled up, a form keeps just its caption between the upper and the lower frame.
    EXPECT_EQ(f->Height(), 2 * ox.FrameHeight() + ox.CaptionHeight());
    EXPECT_LT(f->Height(), 60) << "no empty grey window over the main window";
    EXPECT_GT(ox.UnrolledHeight(), 200);
    EXPECT_EQ(f->Left(), w->Left());
  }
  // The graphic form sits directly under the wizard and the text form 27 pixels lower, so both
  // captions can be seen and reached.
  EXPECT_EQ(t->Top(), w->Top() + w->Height() + 27);
  EXPECT_EQ(g->Top(), w->Top() + w->Height());
  EXPECT_EQ(g->oxForm1->Caption(), "Discussion Group Graphic");

  ClickOn(w->AddToTopicButton);
  Type(w->Edit1, "Chart");
  ClickOn(w->TitleOKButton);
  ClickOn(w->GraphicNoButton);
  ASSERT_EQ(w->PageControl1->currentWidget(), w->TextPage);
  EXPECT_FALSE(t->RollUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
  // Remembered to show that folding and unfolding brings back the same height.
  const int height = t->Height();
  EXPECT_GT(height, 200);
  ASSERT_TRUE(t->Memo1->isVisible());
  Type(t->Memo1, "kept");

  const skin::TNCButton* roll = t->oxForm1->RollUpButton();
  ASSERT_TRUE(roll->ShowInCaption);
  // The button is described by a rectangle in the caption, so the click goes to the form's window
  // at its middle. The caption stays in place when the form folds, so the same point serves to
  // open it again.
  const QPoint rollAt(roll->Left + roll->Width / 2, roll->Top + roll->Height / 2);
  QTest::mouseClick(t->windowHandle(), Qt::LeftButton, {}, rollAt);
  QApplication::processEvents();
  EXPECT_TRUE(t->RollUp());
  EXPECT_EQ(t->Height(), 2 * t->oxForm1->FrameHeight() + t->oxForm1->CaptionHeight());
  // What shows is the caption bar only.
  EXPECT_EQ(t->grab().height(), t->Height());
  QTest::mouseClick(t->windowHandle(), Qt::LeftButton, {}, rollAt);
  QApplication::processEvents();
  EXPECT_FALSE(t->RollUp());
  EXPECT_EQ(t->Height(), height);
  EXPECT_TRUE(t->Memo1->isVisible());
  EXPECT_EQ(t->Memo1->Text(), "kept");
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(t->grab().save(QX_BINARY_DIR "/screenshots/discussion_text_form.png"));

  // The text form's bar: docked along the bottom, floated by a double click
  // on an empty spot, its buttons working where it floats, docked again.
  ToxDockBar* bar = t->oxDockBar1;
  ASSERT_EQ(bar->Dock(), dkBottom);
  EXPECT_EQ(bar->parentWidget(), t->Client());
  EXPECT_EQ(bar->geometry().bottom(), t->Client()->height() - 1);
  EXPECT_EQ(t->SubmitButton->parentWidget(), bar);
  const QPoint empty(bar->width() - 3, bar->height() / 2);
  QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
  QApplication::processEvents();
  ASSERT_EQ(bar->Dock(), dkFloat);
  EXPECT_TRUE(bar->FloatWindow()->isVisible());
  // With the bar gone the memo's panel grows to nearly the full client height; 5 pixels are left
  // for borders.
  EXPECT_GT(t->Memo1->parentWidget()->height(), t->Client()->height() - 5) << "the text takes the bar's room";
  ClickOn(t->InsertGraphicButton);
  EXPECT_NE(t->Memo1->Text().find("#GRAPHIC#"), std::string::npos);
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, 3));
  QApplication::processEvents();
  EXPECT_EQ(bar->Dock(), dkBottom);
  EXPECT_EQ(bar->parentWidget(), t->Client());
  EXPECT_FALSE(bar->FloatWindow()->isVisible());

  EXPECT_EQ(g->oxDockBar2->Dock(), dkBottom);
  EXPECT_EQ(g->SubmitButton->parentWidget(), g->oxDockBar2);
  EXPECT_EQ(Disc4Form()->oxDockBar1->Dock(), dkBottom);
  w->Hide();
}

TEST_F(WizardTest, HelpShowsAndTheCentreTakesTheWizardsGroupAndTopic) {
  LoopbackPeer unused({});
  TDisc1Form* w = Prepare(unused, "Macro Group::Prices::7::MG1");
  ClickOn(w->TypeHelpButton);
  EXPECT_TRUE(Disc5Form()->isVisible());
  EXPECT_EQ(Disc5Form()->Caption(), "Discussion Group Help");

  TTimer::SetManualTicking(true);
  std::vector<std::string> seen;
  // Runs while the centre is up as a modal form, reads what the wizard handed over and then closes
  // it with mrCancel. The values are collected here and compared after the call.
  scripted.AnswerModal(mrCancel, [&](TForm& form) {
    // Casting to a reference throws if some other form was opened, so a wrong form cannot pass
    // unnoticed.
    auto& c = dynamic_cast<TDiscuss1Form&>(form);
    seen = {c.BoardAddress, c.GroupAddress, c.Edit8->Text(), c.Edit6->Text(), c.Edit7->Text()};
    seen.push_back(c.PageControl1->currentWidget() == c.GroupTopicPage ? "Group / Topic page" : "other page");
    seen.push_back(c.DiscussionGroupButton->isChecked() ? "board pages" : "no board pages");
  });
  ShowCentreFromWizard();
  // The group goes over twice: its address, which the queries use, and its name for the user to
  // read.
  EXPECT_EQ(seen, (std::vector<std::string>{w->BoardAddress, "MG1", "Macro Group", "Prices", "7", "Group / Topic page",
                                            "board pages"}));
  ClickOn(w->TypeHelpButton);
  Disc5Form()->Hide();
  w->Hide();
}

// The caption's first pixel, left of the icon: where its shading starts.
TColor CaptionStart(TRollUpForm* f) {
  const QImage shot = f->grab().toImage();
  // The rectangle comes from the decorator, so the pixel stays right if the frame's width changes.
  const TRect cap = f->oxForm1->CaptionRect();
  return FromQColor(shot.pixelColor(cap.Left, cap.Top));
}

// The text form keeps the decorator's own shading, which starts at black;
// the other two start at the system's caption colour.
TEST_F(WizardTest, OnlyTheTextFormsCaptionShadingStartsAtBlack) {
  LoopbackPeer unused({});
  TDisc1Form* w = Prepare(unused, "Macro Group::Prices::7::MG1");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  TDisc2Form* t = Disc2Form();
  TDisc3Form* g = Disc3Form();
  QApplication::processEvents();
  EXPECT_EQ(CaptionStart(t), ColorToRGB(clBlack));
  for (TRollUpForm* f : {static_cast<TRollUpForm*>(w), static_cast<TRollUpForm*>(g)}) {
    SCOPED_TRACE(f->Caption());
    const TColor start = CaptionStart(f);
    // Which of the windows is active is left open here, so either caption colour is accepted.
    EXPECT_TRUE(start == ColorToRGB(clActiveCaption) || start == ColorToRGB(clInactiveCaption)) << start;
  }
  w->Hide();
}

// The wizard's "Yes" to a text opens the text form with the keys in its
// text: what the user types next lands there, not on the bar's first button.
TEST_F(WizardTest, TheTextFormOpensWithTheKeysInItsText) {
  LoopbackPeer unused({});
  TDisc1Form* w = Prepare(unused, "Macro Group::Prices::7::MG1");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ClickOn(w->NewTopicButton);
  ASSERT_EQ(w->PageControl1->currentWidget(), w->TitlePage);
  Type(w->Edit1, "Rates");
  ClickOn(w->TitleOKButton);
  if (w->PageControl1->currentWidget() == w->GraphicPage) ClickOn(w->GraphicNoButton);
  ASSERT_EQ(w->PageControl1->currentWidget(), w->TextPage);
  ClickOn(w->TextYesButton);
  TDisc2Form* t = Disc2Form();
  // Keys reach the focus widget of the active window, so the form has to be active before the
  // focus says anything.
  ASSERT_TRUE(QTest::qWaitForWindowActive(t)) << "the text form the user opened is not the active window";
  QWidget* focus = QApplication::focusWidget();
  ASSERT_EQ(focus, t->Memo1) << (focus ? focus->metaObject()->className() : "no focus");
  // Sent to whatever holds the focus. The Type helper would set the focus itself and so hide the
  // very failure this test looks for.
  QTest::keyClicks(focus, "Why");
  EXPECT_EQ(t->Memo1->Text(), "Why");
  w->Hide();
  t->Hide();
}

}  // namespace
}  // namespace qx::documents
