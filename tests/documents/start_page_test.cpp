// The start page on a real window under the offscreen platform: its links,
// clicked where the user sees them, set the start mode and the command line
// or open what they name; other links are followed as page links.
#include "documents/start_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/history_window.h"
#include "engine/directories.h"
#include "engine/load_request.h"
#include "html/html_types.h"
#include "html/qt/html_qt_canvas.h"
#include "platform/core/font_metrics_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_boxes.h"
#include "shell/dialogs/settings_form.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "skin/form_decorator.h"
#include "tests/common/widget_clicks.h"

using namespace qx;
using namespace qx::documents;
namespace sh = qx::shell;
namespace eng = qx::engine;

namespace {

struct RecordingHost : TStartPageHost {
  std::vector<std::string> calls;
  void ShowSettings(const std::string& page) override { calls.push_back("settings " + page); }
  void ShowNewApplication() override { calls.push_back("new application"); }
  void ShowUpdater(const std::string& server, const std::string& local) override {
    calls.push_back("updater " + server + " | " + local);
  }
  void EndApplication() override { calls.push_back("end"); }
};

struct StartPageTest : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scopedMetrics{&metrics};
  ScriptedInteraction interaction;
  ScopedInteraction scopedInteraction{&interaction};
  RecordingHost host;
  QTemporaryDir dir;
  QTemporaryDir writeDir;
  std::unique_ptr<TPrefaceForm> form;

  void SetUp() override {
    html::ResetHtmlEngineState();
    sh::ResetStartupState();
    SetStartPageHost(&host);
    eng::ModelDirectory = Dir(dir);
    eng::CurrentDirectory = Dir(dir);
    eng::BaseDirectory = Dir(dir);
    eng::ProgramDirectory = Dir(dir);
    eng::WriteDirectory = Dir(writeDir);
  }
  void TearDown() override {
    form.reset();
    SetStartPageHost(nullptr);
    sh::ResetStartupState();
  }
  static std::string Dir(const QTemporaryDir& d) { return d.path().toStdString() + "/"; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Dir(dir) + name, std::ios::binary) << text;
  }

  // Shows a start page whose first page holds one link to Href.
  void ShowWithLink(const std::string& href) {
    Write("index.htm", "<title>Start</title><body><a href=\"" + href + "\">Go there</a> and more text</body>");
    Write("next.htm", "<title>Next</title><body>The next page</body>");
    form = std::make_unique<TPrefaceForm>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
  }
  // Clicks the link where it is drawn.
  void ClickLink() {
    html::TPageViewerWidget* v = form->FrameViewer1->GetViewer(0);
    ASSERT_NE(v, nullptr);
    QImage scratch(8, 8, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    html::THtmlQtCanvas engine(canvas);
    int x = 0, y = 0;
    ASSERT_TRUE(v->Document->CharIndexToXY(engine, 1, x, y));
    const QPoint p(x + 3 - v->HScrollPos(), y + 6 - v->Document->YOffset);
    QTest::mouseMove(v->PaintPanelWidget(), p);
    QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }
  std::string ShownFile() const {
    const std::string f = form->FrameViewer1->GetCurrentFile();
    return f.substr(f.find_last_of("/\\") + 1);
  }
};

TEST_F(StartPageTest, ShowsTheFirstPageFullScreen) {
  ShowWithLink("next.htm");
  EXPECT_EQ(form->Caption(), "Preface");
  EXPECT_EQ(ShownFile(), "index.htm");
  EXPECT_EQ(form->FrameViewer1->GetDocumentTitle(), "Start");
  const QRect screen = form->screen()->geometry();
  EXPECT_EQ(form->frameGeometry(), screen);
  // The dark page the viewer is set up for: black ground, white text.
  QApplication::processEvents();
  const QImage shot = form->FrameViewer1->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(Qt::black));
  // Links in yellow.
  bool yellow = false;
  for (int y = 0; y < 40 && !yellow; ++y)
    for (int x = 0; x < 100 && !yellow; ++x) yellow = QColor(shot.pixel(x, y)) == QColor(Qt::yellow);
  EXPECT_TRUE(yellow);
}

TEST_F(StartPageTest, LinksSetTheStartModeAndCommandWords) {
  std::ofstream(Dir(writeDir) + "lastup.ini", std::ios::binary) << " last.qx1 +last\r\nsecond line\r\n";
  struct Case {
    std::string link;
    std::int32_t mode;          // StartMode afterwards
    std::string parameterLine;  // "-": untouched
    bool closes;
    std::string call;  // what the host was asked, "" for nothing
  } cases[] = {
      {"Apps/Sample.qx0", sh::smLoad, Dir(dir) + "Apps\\Sample.qx0", true, ""},
      {"LOAD: /%20macro.qx1%20+macro", sh::smLoad, " macro.qx1 +macro", true, ""},
      {"start:/Setup", sh::smSetup, "-", false, "settings File Locations"},
      {"START:START", sh::smNothing, "-", false, ""},
      {"START:Elsewhere", sh::smNothing, "-", false, ""},
      {"START:SEARCH", sh::smSearch, "-", false, ""},
      {"START:LAST", sh::smRecallLast, " last.qx1 +last", true, ""},
      {"START:EXIT", sh::smNothing, "-", false, "end"},
      {"QXTP:/remote/dir|local", sh::smNothing, "-", false, "updater remote/dir | local"},
      {"QXTP:dir", sh::smNothing, "-", false, "updater dir | dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    sh::ResetCommandLineState();
    eng::ModelDirectory = Dir(dir);
    sh::ParameterLine = "-";
    host.calls.clear();
    ShowWithLink(c.link);
    ClickLink();
    EXPECT_EQ(sh::StartMode, c.mode);
    EXPECT_EQ(sh::ParameterLine, c.parameterLine);
    EXPECT_EQ(sh::RealCommandLine, c.parameterLine == "-");
    EXPECT_EQ(!form->isVisible(), c.closes);
    EXPECT_EQ(host.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    if (!c.closes) {
      EXPECT_EQ(ShownFile(), "index.htm") << "a start link is not followed";
    }
  }
  // The re-parsed words reached the loader's globals.
  EXPECT_TRUE(interaction.Texts(ScriptedInteraction::kMessage).empty());
}

// "start:/Setup" through the program's own host: the settings form opens
// modally on its page "File Locations", on the developer's machine and off
// it (where that page is otherwise hidden), and the start page stays; the
// form's next showing from the menu is as before.
TEST_F(StartPageTest, SetupOpensTheSettingsFormOnFileLocations) {
  SetStartPageHost(nullptr);
  for (const bool developer : {true, false}) {
    SCOPED_TRACE(developer ? "developer machine" : "user machine");
    sh::DeveloperMachine = developer;
    sh::StartMode = sh::smNothing;
    std::string page;
    bool pageShown = false;
    interaction.AnswerModal(1, [&](TForm& f) {
      auto& settings = dynamic_cast<sh::TSetupForm&>(f);
      settings.show();
      QApplication::processEvents();
      page = settings.PageControl1->tabText(settings.PageControl1->currentIndex()).toStdString();
      pageShown = settings.LocationsPage->isVisible();
      settings.hide();
    });
    ShowWithLink("start:/Setup");
    ClickLink();
    ASSERT_EQ(interaction.Texts(ScriptedInteraction::kModal), std::vector<std::string>{"Setup"});
    EXPECT_EQ(page, "File Locations");
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(sh::StartMode, sh::smSetup);
    EXPECT_TRUE(form->isVisible());
    interaction.Clear();

    // From the menu, off the developer's machine, the page is hidden again.
    bool hiddenAgain = false;
    interaction.AnswerModal(1, [&](TForm& f) {
      auto& settings = dynamic_cast<sh::TSetupForm&>(f);
      settings.show();
      QApplication::processEvents();
      hiddenAgain = !settings.PageControl1->isTabVisible(settings.PageControl1->indexOf(settings.LocationsPage));
      settings.hide();
    });
    sh::ShowSettingsForm();
    EXPECT_EQ(hiddenAgain, !developer);
    interaction.Clear();
    delete &sh::SetupForm();  // made again as the other machine makes it
  }
  sh::DeveloperMachine = false;
}

TEST_F(StartPageTest, CreateNeedsItsFeature) {
  ShowWithLink("START:CREATE");
  ClickLink();
  EXPECT_EQ(interaction.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Not enabled."});
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(sh::StartMode, sh::smCreate);
  EXPECT_FALSE(form->isVisible());

  sh::Features[9 - 1] = true;
  sh::StartMode = sh::smNothing;
  ShowWithLink("start:create");
  ClickLink();
  EXPECT_EQ(host.calls, std::vector<std::string>{"new application"});
  EXPECT_EQ(sh::StartMode, sh::smCreate);
}

TEST_F(StartPageTest, LastWithoutRecordReportsAndChangesNothing) {
  ShowWithLink("START:LAST");
  ClickLink();
  EXPECT_EQ(interaction.Texts(ScriptedInteraction::kMessage).size(), 1u) << "the file error reaches the user";
  EXPECT_EQ(sh::StartMode, sh::smNothing);
  EXPECT_TRUE(sh::RealCommandLine);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ShownFile(), "index.htm");
}

TEST_F(StartPageTest, OtherLinksAreFollowedAsPages) {
  ShowWithLink("next.htm");
  ClickLink();
  EXPECT_EQ(ShownFile(), "next.htm");
  EXPECT_EQ(form->FrameViewer1->GetDocumentTitle(), "Next");
  EXPECT_EQ(sh::StartMode, sh::smNothing);
  EXPECT_TRUE(form->isVisible());
  // Left arrow goes back to the first page.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : form.get(), Qt::Key_Left);
  QApplication::processEvents();
  EXPECT_EQ(ShownFile(), "index.htm");
}

// A link to a picture shows the picture; a link to plain text shows the
// text as it stands, its markup as characters.
TEST_F(StartPageTest, PictureAndTextLinksShowThePictureAndTheText) {
  QImage picture(48, 48, QImage::Format_RGB32);
  picture.fill(qRgb(230, 120, 20));
  ASSERT_TRUE(picture.save(QString::fromStdString(Dir(dir) + "pic.png"), "PNG"));
  ShowWithLink("pic.png");
  ClickLink();
  QApplication::processEvents();
  const auto drawn = [&] {
    const QImage shot = form->FrameViewer1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == (qRgb(230, 120, 20) & 0xFFFFFF);
    return n;
  };
  for (int i = 0; i < 100 && drawn() < 48 * 48; ++i) QApplication::processEvents();
  EXPECT_GE(drawn(), 48 * 48) << "the picture is not drawn";

  form.reset();
  Write("notes.txt", "first  <b>not bold</b>    wide\r\n");
  ShowWithLink("notes.txt");
  ClickLink();
  html::TPageViewerWidget* v = form->FrameViewer1->GetViewer(0);
  ASSERT_NE(v, nullptr);
  EXPECT_GE(v->Document->FindText(0, "first  <b>not bold</b>    wide", true), 0)
      << "the text is not shown as it stands";
}

// The caption's buttons and the tool bar, clicked with the mouse.
TEST_F(StartPageTest, CaptionButtonsAndToolBar) {
  ShowWithLink("next.htm");
  ClickLink();
  ASSERT_EQ(ShownFile(), "next.htm");
  auto caption = [&](int i) {
    const skin::TNCButton* b = form->oxForm1->CustomButton(i);
    qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
    QApplication::processEvents();
  };
  caption(1);  // "<"
  EXPECT_EQ(ShownFile(), "index.htm");
  caption(0);  // ">"
  EXPECT_EQ(ShownFile(), "next.htm");
  ASSERT_FALSE(form->StatusBar1->isVisible());
  caption(3);  // "@"
  EXPECT_TRUE(form->StatusBar1->isVisible());
  caption(3);
  EXPECT_FALSE(form->StatusBar1->isVisible());

  ASSERT_FALSE(form->oxDockBar1->isVisible());
  caption(4);  // "+"
  ASSERT_TRUE(form->oxDockBar1->isVisible());
  qx::testing::ClickOn(form->BackButton);
  EXPECT_EQ(ShownFile(), "index.htm");
  interaction.AnswerInput(false);
  qx::testing::ClickOn(form->WebButton);
  ASSERT_EQ(interaction.asked().size(), 1u);
  EXPECT_EQ(interaction.asked()[0].caption, "Word Wide Web Location");
  EXPECT_EQ(interaction.asked()[0].text, "Where do you want to go?");
  EXPECT_EQ(ShownFile(), "index.htm") << "a cancelled prompt goes nowhere";
}

// The tool bar, shown with Ctrl: a dock bar at the top holding twelve
// graphic buttons, all shown in one row with their pictures; back, forward,
// history and web location act and the other eight do nothing.
TEST_F(StartPageTest, DockBarGraphicButtonsDoTheirCommands) {
  ShowWithLink("next.htm");
  ClickLink();
  ASSERT_EQ(ShownFile(), "next.htm");
  ASSERT_FALSE(form->oxDockBar1->isVisible());
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : form.get(), Qt::Key_Control);
  QApplication::processEvents();
  ASSERT_TRUE(form->oxDockBar1->isVisible());
  EXPECT_EQ(form->oxDockBar1->Dock(), dkTop);
  EXPECT_LE(form->oxDockBar1->geometry().bottom(), form->FrameViewer1->geometry().top());
  ASSERT_EQ(form->ToolButtons.size(), 12u);
  int acting = 0;
  for (skin::ToxGraphicButton* b : form->ToolButtons) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->parentWidget(), form->oxDockBar1);
    EXPECT_EQ(b->y(), form->ToolButtons[0]->y()) << "one row";
    EXPECT_LE(b->x() + b->width(), form->oxDockBar1->width());
    acting += b->isEnabled() ? 1 : 0;
  }
  EXPECT_EQ(acting, 4);
  // The back button shows its green arrow.
  const QImage face = form->BackButton->grab().toImage();
  int green = 0;
  for (int y = 0; y < face.height(); ++y)
    for (int x = 0; x < face.width(); ++x) green += QColor(face.pixel(x, y)) == QColor(0, 128, 0) ? 1 : 0;
  EXPECT_GT(green, 20);
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form->oxDockBar1->grab().toImage().save(QX_BINARY_DIR "/screenshots/start_page_tool_bar.png"));

  qx::testing::ClickOn(form->BackButton);
  EXPECT_EQ(ShownFile(), "index.htm");
  qx::testing::ClickOn(form->ForwardButton);
  EXPECT_EQ(ShownFile(), "next.htm");
  // A button without a command leaves the page.
  qx::testing::ClickOn(form->ToolButtons[7]);
  EXPECT_EQ(ShownFile(), "next.htm");
  // History lists the pages and moves to the one chosen.
  std::vector<std::string> listed;
  interaction.AnswerModal(mrOk, [&](TForm& f) {
    auto& history = static_cast<TBrowserXForm&>(f);
    listed = history.ListBox1->Items();
    history.ListBox1->item(1)->setSelected(true);
  });
  qx::testing::ClickOn(form->HistoryButton);
  QApplication::processEvents();
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(ShownFile(), "index.htm");
  interaction.AnswerInput(false);
  qx::testing::ClickOn(form->WebButton);
  ASSERT_EQ(interaction.asked().size(), 2u);
  EXPECT_EQ(interaction.asked()[1].caption, "Word Wide Web Location");
  EXPECT_EQ(ShownFile(), "index.htm");
  // Ctrl again puts the bar away and the page takes its room.
  focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : form.get(), Qt::Key_Control);
  QApplication::processEvents();
  EXPECT_FALSE(form->oxDockBar1->isVisible());
  EXPECT_EQ(form->FrameViewer1->geometry().top(), 0);
}

// Every road that shows a page in the start page leaves the keys with the
// page shown: End, typed where the window sends it, shows the page's end (a
// magenta band below three screens of lines), Home its top. A step of the
// history replaces the page that had the keys.
TEST_F(StartPageTest, ThePageShownTakesTheKeysOnEveryRoad) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line<br>";
  const std::string end = "<table width=100% bgcolor=#ff00ff><tr><td height=60>end</td></tr></table>";
  Write("next.htm", "<title>Next</title><body><p>The next page</p>" + lines + end + "</body>");
  Write("index.htm",
        "<title>Start</title><body><a href=\"next.htm\">Go there</a><p>" + lines + "</p>" + end + "</body>");
  form = std::make_unique<TPrefaceForm>();
  form->Show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  auto caption = [&](int i) {
    const skin::TNCButton* b = form->oxForm1->CustomButton(i);
    qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
    QApplication::processEvents();
  };
  auto type = [&](Qt::Key key) {
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f != nullptr && f->window() == form.get() ? f : form.get(), key);
    QApplication::processEvents();
  };
  auto pageEndShows = [&] {
    const QImage img = form->FrameViewer1->grab().toImage();
    for (int y = 0; y < img.height(); y += 3)
      for (int x = 0; x < img.width(); x += 3)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF00FFu) return true;
    return false;
  };
  auto chooseInHistory = [&](int row) {
    interaction.AnswerModal(mrOk,
                            [row](TForm& f) { static_cast<TBrowserXForm&>(f).ListBox1->item(row)->setSelected(true); });
  };
  struct Road {
    const char* name;
    std::function<void()> take;
    const char* shows;
  };
  const Road roads[] = {
      {"a link", [&] { ClickLink(); }, "next.htm"},
      {"the Left key", [&] { type(Qt::Key_Left); }, "index.htm"},
      {"the Right key", [&] { type(Qt::Key_Right); }, "next.htm"},
      {"the caption's \"<\"", [&] { caption(1); }, "index.htm"},
      {"the caption's \">\"", [&] { caption(0); }, "next.htm"},
      {"a choice in the History form by \"H\"",
       [&] {
         chooseInHistory(1);
         caption(2);
       },
       "index.htm"},
      {"the tool bar's forward",
       [&] {
         if (!form->oxDockBar1->isVisible()) caption(4);
         qx::testing::ClickOn(form->ForwardButton);
         QApplication::processEvents();
       },
       "next.htm"},
      {"the tool bar's back",
       [&] {
         qx::testing::ClickOn(form->BackButton);
         QApplication::processEvents();
       },
       "index.htm"},
      {"a choice in the History form by the tool bar",
       [&] {
         chooseInHistory(0);
         qx::testing::ClickOn(form->HistoryButton);
         QApplication::processEvents();
       },
       "next.htm"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.take();
    ASSERT_EQ(ShownFile(), road.shows);
    ASSERT_FALSE(pageEndShows()) << "the page shows its end before any key";
    type(Qt::Key_End);
    EXPECT_TRUE(pageEndShows()) << "End did not reach the page";
    type(Qt::Key_Home);
    EXPECT_FALSE(pageEndShows()) << "Home did not reach the page";
  }
}

// F2 shows the history form as it stands: the fetcher's trace of its web
// requests, not the page titles in its place, and nothing chosen there moves
// the page.
TEST_F(StartPageTest, F2ShowsTheHistoryFormAsItIs) {
  ShowWithLink("next.htm");
  ClickLink();
  ASSERT_EQ(ShownFile(), "next.htm");
  const std::vector<std::string> trace = {"", "get>www.example.org/a.htm", "get>www.example.org/a.htm",
                                          "hdr>HTTP/1.0 200 OK"};
  BrowserXForm()->Fetcher().History.Lines = trace;
  std::vector<std::string> listed;
  interaction.AnswerModal(mrOk, [&](TForm& f) {
    auto& history = static_cast<TBrowserXForm&>(f);
    listed = history.ListBox1->Items();
    history.ListBox1->item(1)->setSelected(true);
  });
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : form.get(), Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_EQ(listed, trace);
  EXPECT_EQ(ShownFile(), "next.htm");
}

// The caption buttons "+ @ H < >" line up leftwards from the system buttons
// at the caption's right end; a page sized otherwise goes back to the whole
// screen after its resize, with its buttons following the right end.
TEST_F(StartPageTest, CaptionButtonsLineUpBesideTheSystemButtons) {
  ShowWithLink("next.htm");
  const QRect screen = form->screen()->geometry();
  auto check = [&] {
    skin::ToxForm& ox = *form->oxForm1;
    ASSERT_EQ(form->Width(), screen.width());
    int right = form->Width() - (ox.SystemButtonsWidth() + 2);
    const QImage shot = form->grab().toImage();
    for (int i = 0; i < 5; ++i) {
      const skin::TNCButton* b = ox.CustomButton(i);
      SCOPED_TRACE(b->Caption);
      EXPECT_EQ(b->Left + b->Width, right);
      right = b->Left - 2 * b->Gap;
      // Drawn where it lies: its face, not the caption bar, at its middle
      // column's edge.
      EXPECT_EQ(FromQColor(shot.pixelColor(b->Left + 1, b->Top + b->Height / 2)), ColorToRGB(clBtnFace));
    }
    EXPECT_GT(ox.CustomButton(4)->Left, form->Width() - 200);
  };
  check();
  form->SetBounds(0, 0, 500, 300);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(form->frameGeometry(), screen);
  check();
}

// The start pages the build packs: read from "preface.arc" with the help
// key when the model directory holds no pages of its own. The program's
// folder is a copy of the build's (the temporary folder): the sample's link
// leads to the sample the build puts beside the program, in that copy.
TEST_F(StartPageTest, ShippedPagesOpenTheSampleApplication) {
  QFile::copy(QX_BINARY_DIR "/app/preface.arc", QString::fromStdString(Dir(dir) + "preface.arc"));
  std::filesystem::copy(QX_BINARY_DIR "/app/models", Dir(dir) + "models", std::filesystem::copy_options::recursive);
  form = std::make_unique<TPrefaceForm>();
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::processEvents();
  EXPECT_EQ(form->FrameViewer1->GetDocumentTitle(), "Quorlix");
  EXPECT_EQ(form->StatusBar1->Panel(0), "Done");

  // The first link the pointer finds going down the page is the sample's.
  html::TPageViewerWidget* v = form->FrameViewer1->GetViewer(0);
  ASSERT_NE(v, nullptr);
  QWidget* panel = v->PaintPanelWidget();
  std::string covered;
  form->FrameViewer1->OnHotSpotTargetCovered = [&](html::TPageViewer*, const std::string&, const std::string& url) {
    covered = url;
  };
  form->FrameViewer1->ViewerEventsChanged();
  QPoint link(-1, -1);
  for (int y = 0; y < panel->height() && link.y() < 0; y += 3) {
    for (int x = 20; x < 200 && link.y() < 0; x += 10) {
      QTest::mouseMove(panel, QPoint(x, y));
      QApplication::processEvents();
      if (!covered.empty()) link = QPoint(x, y);
    }
  }
  ASSERT_GE(link.y(), 0) << "no link on the shipped page";
  EXPECT_EQ(covered.substr(0, 5), "LOAD:");
  QTest::mouseClick(panel, Qt::LeftButton, {}, link);
  QApplication::processEvents();

  EXPECT_EQ(sh::StartMode, sh::smLoad);
  EXPECT_EQ(sh::ParameterLine, " models/macro/macro.QX1 +macro");
  EXPECT_EQ(eng::ModelDirectory, Dir(dir) + "models/macro/");
  EXPECT_EQ(eng::FileList, std::vector<std::string>{"macro"});
  EXPECT_TRUE(std::filesystem::is_regular_file(eng::ModelDirectory + "macro.QX1"));
  EXPECT_TRUE(std::filesystem::is_regular_file(eng::ModelDirectory + "index.htm"));
  EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

// The start page keeps the decorator's own look: its caption's shading
// starts at black, left of the icon.
TEST_F(StartPageTest, TheCaptionShadingStartsAtBlack) {
  ShowWithLink("next.htm");
  const QImage shot = form->grab().toImage();
  const TRect cap = form->oxForm1->CaptionRect();
  EXPECT_EQ(FromQColor(shot.pixelColor(cap.Left, cap.Top)), ColorToRGB(clBlack));
  EXPECT_NE(FromQColor(shot.pixelColor(cap.Left, cap.Top)),
            FromQColor(shot.pixelColor(form->oxForm1->ButtonsLeft() - 1, cap.Top)));
}

}  // namespace
