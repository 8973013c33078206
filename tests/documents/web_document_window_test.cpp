// The web document window: the sample application's index page in the
// running program, a click on a command link, and the window's own link
// verbs and page requests.
#include "documents/web_document_window.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "documents/board_protocol.h"
#include "documents/discussion_wizard.h"
#include "documents/document_settings_forms.h"
#include "documents/history_window.h"
#include "documents/http_web_source.h"
#include "engine/directories.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/view_bar.h"
#include "engine/object_registry.h"
#include "engine/variable.h"
#include "html/form_controls.h"
#include "html/gif_image.h"
#include "html/page_budget.h"
#include "html/qt/form_windows.h"
#include "html/qt/frame_set_viewer.h"
#include "html/qt/html_qt_canvas.h"
#include "html/qt/page_viewer_widget.h"
#include "html/section_list.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/canvas.h"
#include "platform/ui/printer.h"
#include "platform/ui/timer.h"
#include "shell/document_objects/document_windows.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/time/data_grid_window.h"
#include "shell/views/time/time_graph_window.h"
#include "shell/views/time/time_view_object.h"
#include "skin/owner_drawn_menus.h"
#include "net/qt/qt_dispatcher.h"
#include "platform/ui/menus.h"
#include "tests/common/message_box_parts.h"
#include "tests/common/file_text.h"
#include "tests/common/open_watch.h"
#include "tests/common/widget_clicks.h"
#include "tests/documents/archive_writer.h"
#include "tests/documents/viewer_points.h"
#include "tests/net/loopback_peer.h"
#include "tests/net/loopback_site.h"
#include "tests/shell/program_fixture.h"

namespace eng = qx::engine;

namespace qx::documents {
namespace {

// A folder of this test's own: ctest runs the tests of one fixture side by
// side, each in its own process.
std::string ScratchFolder(const std::string& prefix) {
  return ::testing::TempDir() + prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
         std::to_string(::getpid()) + "/";
}

using shell::testing::ProgramFolderTest;

// The open web document windows.
std::vector<TWeb1Form*> WebWindows() {
  std::vector<TWeb1Form*> found;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* f = dynamic_cast<TWeb1Form*>(w)) found.push_back(f);
  return found;
}

using testing::PointOfText;

class WebWindowInTheProgram : public ProgramFolderTest {
 protected:
  WebWindowInTheProgram() : ProgramFolderTest("qx_web_") {}

  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterWebDocumentClass();
  }
  void TearDown() override {
    ProgramFolderTest::TearDown();
    shell::SetDocumentClass(nullptr);
    shell::SetDocumentWindowLookup(nullptr);
  }

  // The sample application, or the one the command words name.
  void StartSample(const std::vector<std::string>& words = {}) {
    ASSERT_TRUE(shell::StartProgram(ProgramPath(), words.empty() ? SampleWords() : words));
    ASSERT_NE(shell::RtgForm(), nullptr);
    shell::RtgForm()->Show();
    qx::TTimer::AdvanceTimers(1000);  // the deferred start loads and computes
    qx::ProcessMessagesNow();
    ASSERT_TRUE(shell::ToolBoxFormExists());
    shell::ToolBoxForm()->Hide();  // the tool box outlives the program of an earlier test
    shell::ToolBoxForm()->Show();
    const auto windows = WebWindows();
    ASSERT_EQ(windows.size(), 1u);
    web = windows[0];
    ASSERT_TRUE(web->isVisible());
    graph = dynamic_cast<shell::TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->Form1, nullptr);
    y = static_cast<eng::VariableObjectX*>(eng::FindObject("Y", eng::ObjectType::Variable));
    ASSERT_NE(y, nullptr);
  }

  void ClickLink(const std::string& text) {
    html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
    ASSERT_NE(v, nullptr);
    QPoint p = PointOfText(v, text);
    if (!v->PaintPanelWidget()->rect().contains(p)) {
      // Scrolled into view the way a user brings it up: by the scroll bar.
      v->VScrollBar()->setValue(v->VScrollBar()->value() + p.y() - v->PaintPanelWidget()->height() / 2);
      qx::ProcessMessagesNow();
      p = PointOfText(v, text);
    }
    ASSERT_TRUE(v->PaintPanelWidget()->rect().contains(p)) << text;
    QTest::mouseMove(v->PaintPanelWidget(), p);
    QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, p);
    qx::ProcessMessagesNow();
  }

  QImage Graph() const { return graph->Form1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  TWeb1Form* web = nullptr;
  shell::TGraphObject* graph = nullptr;
  eng::VariableObjectX* y = nullptr;
};

TEST_F(WebWindowInTheProgram, TheIndexPageOpensAndAnExperimentLinkRunsTheExperiment) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  EXPECT_EQ(web->FrameViewer1->GetDocumentTitle(), "Multiplier-Accelerator Model");
  EXPECT_EQ(web->Caption(), "Index Page");
  EXPECT_NEAR(y->ValueAt(8), 400.0, 1e-6);  // the baseline the project runs first
  const QImage before = Graph();

  ClickLink("Spending Shock");

  EXPECT_NEAR(y->ValueAt(8), 460.8, 0.05);
  EXPECT_NE(Graph(), before);
  // The page stays: a command link is not followed as a page.
  EXPECT_EQ(web->FrameViewer1->GetDocumentTitle(), "Multiplier-Accelerator Model");
  EXPECT_TRUE(Messages().empty());

  // What the user sees: the main window with the page, the graph and the
  // tool box, each window drawn where it stands on the screen.
  QWidget* main = shell::RtgForm()->Frame();
  QImage shot = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
  {
    QPainter p(&shot);
    const QPoint origin = main->mapToGlobal(QPoint(0, 0));
    for (QWidget* w : {graph->Form1->window(), web->window(), static_cast<QWidget*>(shell::ToolBoxForm())->window()})
      if (w != main->window() && w->isVisible())
        p.drawImage(w->mapToGlobal(QPoint(0, 0)) - origin, w->grab().toImage());
  }
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(shot.save(QX_BINARY_DIR "/screenshots/sample-page-after-link.png"));
}

// A page's "DISCUSSION GROUP" command link opens the communications centre
// on the board and group it names, with the page it stands on.
TEST_F(WebWindowInTheProgram, ADiscussionGroupLinkOpensTheCommunicationsCentre) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  {
    std::ofstream page(eng::ModelDirectory + "talk.htm", std::ios::binary);
    page << "<html><head><title>Talk</title></head><body><p>"
            "<a href=\"CMD:DISCUSSION GROUP&&&&http://127.0.0.1/board&&&&Macro Group\">Discuss</a></p></body></html>";
  }
  std::vector<std::string> opened;
  shell::DiscussionGroupWindow = [&](const std::string& board, const std::string& group, const std::string& address,
                                     const std::string& title) { opened = {board, group, address, title}; };
  web->FrameViewer1->LoadURL(eng::ModelDirectory + "talk.htm");
  qx::ProcessMessagesNow();
  ClickLink("Discuss");
  shell::DiscussionGroupWindow = nullptr;
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  ASSERT_EQ(opened.size(), 4u) << "the link opened no communications centre";
  EXPECT_EQ(opened[0], "http://127.0.0.1/board");
  EXPECT_EQ(opened[1], "Macro Group");
  EXPECT_EQ(opened[3], "Talk");
}

// The pointer moving over the page names the current model in the tool
// box's hint line.
TEST_F(WebWindowInTheProgram, MouseMovesOverThePageNameTheCurrentModelInTheToolBox) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  ASSERT_TRUE(eng::CurrentModel);
  const std::string model = eng::CurrentModel.Base()->ShortName;
  ASSERT_FALSE(model.empty());
  shell::ToolBoxForm()->Hints1->SetCaption("");
  QWidget* panel = web->FrameViewer1->GetViewer(0)->PaintPanelWidget();
  QWidget* top = panel->window();
  const QPoint middle = panel->rect().center();
  QTest::mouseMove(top->windowHandle(), panel->mapTo(top, middle));
  QTest::mouseMove(top->windowHandle(), panel->mapTo(top, middle + QPoint(10, 5)));
  qx::ProcessMessagesNow();
  EXPECT_EQ(shell::ToolBoxForm()->Hints1->Caption(), model);
}

TEST_F(WebWindowInTheProgram, ClosedByTheUserTheViewBarButtonOpensThePageAgain) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  eng::TIconButton* button = nullptr;
  for (eng::TIconButton* b : eng::IconsForm()->Buttons())
    if (b->ListObject1 != nullptr && b->ListObject1->Item != nullptr && b->ListObject1->Item->ShortName == "Index Page")
      button = b;
  ASSERT_NE(button, nullptr);
  // The open window is the button's: a click brings it up, no second one.
  qx::testing::ClickOn(button);
  qx::ProcessMessagesNow();
  EXPECT_EQ(WebWindows().size(), 1u);

  web->Close();
  qx::ProcessMessagesNow();
  ASSERT_TRUE(WebWindows().empty());
  qx::testing::ClickOn(button);
  qx::ProcessMessagesNow();
  const auto windows = WebWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_EQ(windows[0]->FrameViewer1->GetDocumentTitle(), "Multiplier-Accelerator Model");
}

TEST_F(WebWindowInTheProgram, SpecifyInThePopUpMenuReachesTheSettingsHook) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  class SpecifyHost : public TWebWindowHost {
   public:
    void Specify(shell::DocumentObjectX& d) override { specified.push_back(d.ShortName); }
    std::vector<std::string> specified;
  } host;
  SetWebWindowHost(&host);
  QMenu* shown = nullptr;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
  QTest::mouseClick(web->FrameViewer1->GetViewer(0)->PaintPanelWidget(), Qt::RightButton, {}, QPoint(50, 50));
  SetPopupShower(old);
  ASSERT_NE(shown, nullptr);
  for (QAction* a : shown->actions())
    if (a->text() == "Specify") a->trigger();
  qx::ProcessMessagesNow();
  SetWebWindowHost(nullptr);
  EXPECT_EQ(host.specified, std::vector<std::string>{"Index Page"});
  EXPECT_EQ(web->FrameViewer1->GetDocumentTitle(), "Multiplier-Accelerator Model");
}

// Without a hook of its own, "Specify" opens the document's specification
// form; its "Black" preset shows in the window once the form is closed.
TEST_F(WebWindowInTheProgram, SpecifyOpensTheSpecificationForm) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  std::string caption;
  ui_.AnswerModal(mrOk, [&caption](TForm& f) {
    auto& form = dynamic_cast<TDoc1eForm&>(f);
    form.Show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow(); }, 30000));
    caption = form.Caption();
    qx::testing::ClickOn(form.BlackButton);
    form.Close();
  });
  QMenu* shown = nullptr;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
  QTest::mouseClick(web->FrameViewer1->GetViewer(0)->PaintPanelWidget(), Qt::RightButton, {}, QPoint(50, 50));
  SetPopupShower(old);
  ASSERT_NE(shown, nullptr);
  for (QAction* a : shown->actions())
    if (a->text() == "Specify") a->trigger();
  qx::ProcessMessagesNow();
  EXPECT_EQ(caption, "Browser:  Index Page");
  EXPECT_EQ(web->Document()->DisplaySettings, "Comic Sans MS,10,clWhite,clYellow,clBlack");
  EXPECT_EQ(web->FrameViewer1->DefBackground(), clBlack);
  EXPECT_EQ(web->FrameViewer1->GetDocumentTitle(), "Multiplier-Accelerator Model");
}

// The sample's project with the index page's entry marked "Maximize": the
// page opens maximised from its preloaded view-bar button, the diagnostic log
// gets its set and get dimensions, and "Screen Location" from the page's
// pop-up menu leaves it maximised; the Space key restores it and the
// document keeps the new state, so the next placement shows it at its place.
TEST_F(WebWindowInTheProgram, APageWhoseEntrySaysMaximizeOpensMaximised) {
  {
    const std::string file = (models_ / "macro.QX1").string();
    std::string bytes = qx::testing::Slurp(file);
    const std::size_t entry = bytes.find("Index Page\r\n  0.600000");
    ASSERT_NE(entry, std::string::npos);
    const std::size_t end = bytes.find("\r\n", entry + 12);
    bytes.insert(end, "  Maximize");
    std::ofstream(file, std::ios::binary) << bytes;
  }
  ASSERT_NO_FATAL_FAILURE(StartSample());
  EXPECT_EQ(web->WindowState(), wsMaximized);
  EXPECT_EQ(web->geometry().size(), web->screen()->availableGeometry().size());
  EXPECT_EQ(web->Document()->WindowState, 2);
  const std::string log = qx::testing::Slurp(cfg_ / "QX.DBG");
  const std::size_t set = log.find("DOC Set Dimensions ");
  ASSERT_NE(set, std::string::npos) << "no \"DOC Set Dimensions\" in the log";
  EXPECT_EQ(log.substr(set, log.find_first_of("\r\n", set) - set).size(), 19u + 4 * 8);

  // "Screen Location" reads the place (logged) and leaves the window maximised.
  auto screenLocation = [&] {
    QMenu* shown = nullptr;
    TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
    QTest::mouseClick(web->FrameViewer1->GetViewer(0)->PaintPanelWidget(), Qt::RightButton, {}, QPoint(50, 50));
    SetPopupShower(old);
    ASSERT_NE(shown, nullptr);
    for (QAction* a : shown->actions())
      if (a->text() == "Screen Location") a->trigger();
    qx::ProcessMessagesNow();
  };
  ui_.AnswerModal(mrOk, [](TForm& f) {
    f.SetModalResult(mrOk);
  });
  screenLocation();
  EXPECT_NE(qx::testing::Slurp(cfg_ / "QX.DBG").find("DOC Get Dimensions "), std::string::npos);
  EXPECT_EQ(web->WindowState(), wsMaximized);

  // Space restores the window; the document keeps it, and a placement now
  // puts the window where it says.
  QTest::keyClick(web->FrameViewer1->GetViewer(0)->PaintPanelWidget(), Qt::Key_Space);
  EXPECT_EQ(web->WindowState(), wsNormal);
  EXPECT_EQ(web->Document()->WindowState, 0);
  web->Document()->SetSize(0.0, 0.0, 0.5, 0.5);
  EXPECT_EQ(web->WindowState(), wsNormal);
  EXPECT_NEAR(web->Width(), shell::CurrentViewArea().Width / 2, 2);
}

// "COLOR:BLACK" and "COLOR:WHITE" links turn the page dark and light at
// once, its text too: white letters on black, then black on white.
TEST_F(WebWindowInTheProgram, ColourLinksRecolourThePageAndItsTextAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  {
    std::ofstream page(eng::ModelDirectory + "colours.htm", std::ios::binary);
    page << "<html><head><title>Colours</title></head><body>"
            "<p>Some words of ordinary text to read in either scheme, long enough to count.</p>"
            "<p><a href=\"COLOR:BLACK\">Dark page</a> <a href=\"Color%3Awhite\">Light page</a></p></body></html>";
  }
  web->FrameViewer1->LoadURL(eng::ModelDirectory + "colours.htm");
  qx::ProcessMessagesNow();
  // Near-white and near-black pixels of the page.
  auto counts = [&] {
    const QImage img = web->FrameViewer1->GetViewer(0)->PaintPanelWidget()->grab().toImage();
    int white = 0, black = 0;
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx) {
        const QColor c = img.pixelColor(xx, yy);
        if (std::min({c.red(), c.green(), c.blue()}) > 200) ++white;
        if (std::max({c.red(), c.green(), c.blue()}) < 50) ++black;
      }
    return std::make_pair(white, black);
  };
  ClickLink("Dark page");
  auto [white, black] = counts();
  EXPECT_GT(black, white * 4) << "the page is not dark";
  EXPECT_GT(white, 100) << "no light text on the dark page";
  // A visited link reads on the black as well.
  EXPECT_EQ(web->FrameViewer1->DefVisitedLinkColor(), kVisitedOnBlack);
  ClickLink("Light page");
  std::tie(white, black) = counts();
  EXPECT_GT(white, black * 4) << "the page is not light";
  EXPECT_GT(black, 100) << "no dark text on the light page";
  EXPECT_EQ(web->FrameViewer1->DefVisitedLinkColor(), clPurple);
  EXPECT_EQ(web->FrameViewer1->GetDocumentTitle(), "Colours");
}

// A link host that records what reaches the interpreter.
class RecordingWebHost : public TWebWindowHost {
 public:
  bool RunLinkCommand(const std::string& link, const std::string&, const std::string&) override {
    links.push_back(link);
    return handles;
  }
  std::vector<std::string> links;
  bool handles = true;
};

class WebWindowLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    qx::SetInteraction(&ui);
    SetWebWindowHost(&host);
    doc.ShortName = "Doc";
    form = std::make_unique<TWeb1Form>(&doc);
  }
  void TearDown() override {
    form.reset();
    SetWebWindowHost(nullptr);
    qx::SetInteraction(nullptr);
  }
  bool Click(const std::string& url) {
    bool handled = false;
    form->HotSpotTargetClick("", url, handled);
    return handled;
  }

  qx::ScriptedInteraction ui;
  RecordingWebHost host;
  shell::DocumentObjectX doc;
  std::unique_ptr<TWeb1Form> form;
};

TEST_F(WebWindowLinks, OwnVerbsAreHandledHereAndTheRestGoesToTheInterpreter) {
  EXPECT_TRUE(Click("font:Arial%20Black"));
  EXPECT_EQ(form->FrameViewer1->DefFontName(), "Arial%20Black");
  const int size = form->FrameViewer1->DefFontSize();
  EXPECT_TRUE(Click("fontsize:x"));
  EXPECT_EQ(form->FrameViewer1->DefFontSize(), size);
  EXPECT_TRUE(Click("FontSize:14"));
  EXPECT_EQ(form->FrameViewer1->DefFontSize(), 14);
  EXPECT_TRUE(Click("color:Black"));
  EXPECT_EQ(form->FrameViewer1->DefBackground(), kBlackScheme.Background);
  EXPECT_TRUE(Click("Color%3Awhite"));
  EXPECT_EQ(form->FrameViewer1->DefBackground(), kWhiteScheme.Background);
  EXPECT_EQ(form->FrameViewer1->DefHotSpotColor(), kWhiteScheme.Link);
  EXPECT_TRUE(Click("other/Model.qx0"));
  EXPECT_TRUE(Click("REF:Smith (1990)"));
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage),
            (std::vector<std::string>{kArchiveLinkMessage, "Smith (1990)"}));
  EXPECT_TRUE(host.links.empty());

  // Anything else reaches the interpreter as clicked; it decides.
  EXPECT_TRUE(Click("exp:Spending_Shock%21"));
  host.handles = false;
  EXPECT_FALSE(Click("page2.htm"));
  EXPECT_EQ(host.links, (std::vector<std::string>{"exp:Spending_Shock%21", "page2.htm"}));
}

// "ADD:" opens the discussion wizard on the link's group and topic; when the
// wizard finishes, the web window shows again.
TEST_F(WebWindowLinks, AnAddLinkOpensTheWizardOnItsGroupAndTopic) {
  EXPECT_TRUE(Click("add: Macro Group :: Prices :: 7 :: MG1"));
  EXPECT_TRUE(host.links.empty());
  TDisc1Form* w = Disc1Form();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->Panel1->Caption(), "Macro Group");
  EXPECT_EQ(w->Panel2->Caption(), "Prices");
  EXPECT_EQ(w->TopicNumber, 7);
  EXPECT_EQ(w->GroupAddress, "MG1");
  EXPECT_EQ(w->BoardAddress, DefaultBoardAddress);
  EXPECT_TRUE(w->AddToTopicButton->isVisible());
  EXPECT_EQ(w->WebWindow, form.get());
  form->Hide();
  w->PageControl1->setCurrentWidget(w->DonePage);
  qx::testing::ClickOn(w->DoneOKButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(WebWindowLinks, FontSpecReadsUpToTheFirstMissingCommaAndKeepsUnreadableColours) {
  struct Case {
    const char* spec;
    TDocumentFont want;
    bool sound;
  };
  const Case cases[] = {
      {"Comic Sans MS,10,clWhite,clYellow,clBlack", {"Comic Sans MS", 10, 0xFFFFFF, 0x00FFFF, 0}, true},
      {"Arial,12,255,$FF0000,16777215", {"Arial", 12, 255, 0xFF0000, 0xFFFFFF}, true},
      {"Arial,12", {"Arial", 10, 0, 255, 0xFFFFFF}, true},  // no comma after the size: size not read
      {"Arial,big,clRed,", {"Arial", 10, 0x0000FF, 255, 0xFFFFFF}, true},
      {"Times", {"Georgia", 10, 0, 255, 0xFFFFFF}, true},
      {"Arial,11,clNoSuch,clRed,clSilver", {"Arial", 11, 0, 0x0000FF, 0xC0C0C0}, false},
  };
  for (const Case& c : cases) {
    TDocumentFont f;
    EXPECT_EQ(ParseFontSpec(c.spec, f), c.sound) << c.spec;
    EXPECT_EQ(f.Name, c.want.Name) << c.spec;
    EXPECT_EQ(f.Size, c.want.Size) << c.spec;
    EXPECT_EQ(f.FontColor, c.want.FontColor) << c.spec;
    EXPECT_EQ(f.LinkColor, c.want.LinkColor) << c.spec;
    EXPECT_EQ(f.Background, c.want.Background) << c.spec;
  }
}

TEST_F(WebWindowLinks, AnUnreadableColourStillLoadsThePage) {
  const std::string dir = ScratchFolder("qx_web_colour");
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "page.htm") << "<html><head><title>Colour page</title></head><body>x</body></html>"; }
  eng::ModelDirectory = dir;
  doc.Directory = dir;
  doc.FileName = "page.htm";
  doc.DisplaySettings = "Verdana,12,clNoSuch,clRed,clBlack";
  form->OpenDocument();
  qx::ProcessMessagesNow();
  EXPECT_EQ(form->FrameViewer1->GetDocumentTitle(), "Colour page");
  EXPECT_EQ(form->FrameViewer1->DefFontName(), "Verdana");
  EXPECT_EQ(form->FrameViewer1->DefFontColor(), 0);
  EXPECT_EQ(form->FrameViewer1->DefBackground(), 0);
  eng::ModelDirectory.clear();
  std::filesystem::remove_all(dir);
}

TEST_F(WebWindowLinks, ThePageStreamServesARepeatedRequestUntilRefresh) {
  const std::string dir = ScratchFolder("qx_web_pages");
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "index.htm") << "<html><body>home</body></html>"; }
  eng::ModelDirectory = dir;
  TStream* s = nullptr;
  form->StreamRequest(dir + "index.htm", s);
  ASSERT_NE(s, nullptr);
  form->StreamRequest(dir + "index.htm", s);
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(form->PageFetches(), 1);
  form->Refresh();
  form->StreamRequest(dir + "index.htm", s);
  EXPECT_EQ(form->PageFetches(), 2);
  form->StreamRequest("", s);
  EXPECT_EQ(s, nullptr);
  form->StreamRequest(dir + "missing.htm", s);
  EXPECT_EQ(s, nullptr);
  eng::ModelDirectory.clear();
  std::filesystem::remove_all(dir);
}

// A page's links and pictures reach only the application's folder: ".."
// that climbs out of it reads nothing.
TEST_F(WebWindowLinks, PagesAndPicturesOutsideTheModelFolderAreNotRead) {
  const std::string top = ScratchFolder("qx_web_escape");
  const std::string dir = top + "app/";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "index.htm") << "<html><body>home</body></html>"; }
  { std::ofstream(dir + "pic.png") << "inside"; }
  { std::ofstream(top + "secret.htm") << "<html><body>secret</body></html>"; }
  { std::ofstream(top + "secret.png") << "outside"; }
  eng::ModelDirectory = dir;
  TStream* s = nullptr;
  form->StreamRequest(dir + "index.htm", s);
  ASSERT_NE(s, nullptr);
  form->ImageRequest("pic.png", s);
  ASSERT_NE(s, nullptr);
  for (const std::string& src : {std::string("../secret.png"), std::string("sub/../../secret.png")}) {
    form->ImageRequest(src, s);
    EXPECT_EQ(s, nullptr) << src;
  }
  // A page that is refused says so, naming the address it was taken as;
  // nothing of the file is in it.
  for (const std::string& src :
       {dir + "../secret.htm", "file:///" + dir + "../secret.htm", std::string("../secret.htm"), top + "secret.htm"}) {
    form->StreamRequest(src, s);
    ASSERT_NE(s, nullptr) << src;
    s->Seek(0, SeekOrigin::Beginning);
    const std::string page = s->ReadRest();
    EXPECT_TRUE(EndsText("secret.htm", form->LastURL())) << src;
    EXPECT_EQ(page, RefusedDocumentPage(form->LastURL())) << src;
    EXPECT_EQ(page.find("<body>secret"), std::string::npos) << src;
  }
  eng::ModelDirectory.clear();
  std::filesystem::remove_all(top);
}

// Two pages: the first links to the second, far from where the gestures run.
class WebWindowBrowsing : public WebWindowLinks {
 protected:
  void SetUp() override {
    WebWindowLinks::SetUp();
    dir = ScratchFolder("qx_web_browse");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "one.htm") << "<html><head><title>One</title></head><body>"
                                      "<a href=\"two.htm\">Second</a><p>first page</p></body></html>";
    std::ofstream(dir + "two.htm") << "<html><head><title>Two</title></head><body><p>second page</p></body></html>";
    eng::ModelDirectory = dir;
    doc.Directory = dir;
    doc.FileName = "one.htm";
    host.handles = false;  // page links are followed
    form->SetBounds(0, 0, 500, 400);
    form->Show();
    form->OpenDocument();
    qx::ProcessMessagesNow();
  }
  void TearDown() override {
    eng::ModelDirectory.clear();
    WebWindowLinks::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::string Title() const { return form->FrameViewer1->GetDocumentTitle(); }
  QWidget* Panel() const { return form->FrameViewer1->GetViewer(0)->PaintPanelWidget(); }
  // Where a key goes: the control with the focus, else the window.
  QWidget* KeyTarget() const {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr && f->window() == form.get() ? f : form.get();
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(Panel(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Panel(), to);
    QTest::mouseRelease(Panel(), Qt::LeftButton, {}, to);
    qx::ProcessMessagesNow();
  }
  std::string dir;
};

TEST_F(WebWindowBrowsing, LinksKeysAndGesturesMoveThroughThePages) {
  ASSERT_EQ(Title(), "One");
  html::TPageViewerWidget* v = form->FrameViewer1->GetViewer(0);
  const QPoint link = PointOfText(v, "Second");
  QTest::mouseMove(Panel(), link);
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, link);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "Two");
  EXPECT_EQ(host.links, std::vector<std::string>{"two.htm"});

  QTest::keyClick(KeyTarget(), Qt::Key_Left);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "One");
  QTest::keyClick(KeyTarget(), Qt::Key_Right);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "Two");

  // A drag of 20 pixels is no gesture; more than 20 to the left goes back,
  // more than 20 to the right forward again.
  Drag({300, 300}, {280, 300});
  EXPECT_EQ(Title(), "Two");
  Drag({300, 300}, {270, 300});
  EXPECT_EQ(Title(), "One");
  Drag({270, 300}, {300, 300});
  EXPECT_EQ(Title(), "Two");
  // Left and up: the home page.
  Drag({300, 300}, {270, 270});
  EXPECT_EQ(Title(), "One");
}

// A link followed shows in the visited colour when its page shows again
// (the page's link is written relative to the page's folder).
TEST_F(WebWindowBrowsing, AFollowedLinkShowsInTheVisitedColourBackOnItsPage) {
  const QRgb link = qx::ToQColor(form->FrameViewer1->DefHotSpotColor()).rgb() & 0xFFFFFF;
  const QRgb visited = qx::ToQColor(form->FrameViewer1->DefVisitedLinkColor()).rgb() & 0xFFFFFF;
  ASSERT_NE(link, visited);
  // The pixels drawn in a colour, the pointer away from the link.
  auto drawnIn = [&](QRgb colour) {
    QTest::mouseMove(Panel(), QPoint(300, 300));
    qx::ProcessMessagesNow();
    const QImage shot = Panel()->grab().toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
    return n;
  };
  EXPECT_GT(drawnIn(link), 0);
  EXPECT_EQ(drawnIn(visited), 0);
  const QPoint at = PointOfText(form->FrameViewer1->GetViewer(0), "Second");
  QTest::mouseMove(Panel(), at);
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, at);
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  QTest::keyClick(KeyTarget(), Qt::Key_Left);
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "One");
  EXPECT_GT(drawnIn(visited), 0) << "the followed link does not show in the visited colour";
  EXPECT_EQ(drawnIn(link), 0);
}

// With the page itself holding the focus (clicked into, as a user does),
// Left and Right still go back and forward and Space maximises: the window
// sees its keys first.  A text field of a page keeps them for its text.
TEST_F(WebWindowBrowsing, ArrowKeysGoBackAndForwardWhileThePageHasTheFocus) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, QPoint(300, 300));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  ASSERT_TRUE(form->FrameViewer1->isAncestorOf(focus)) << "the click leaves the focus in the page";
  QTest::keyClick(focus, Qt::Key_Left);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "One");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "Two");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(form->WindowState(), wsNormal);

  std::ofstream(dir + "field.htm") << "<html><head><title>Field</title></head><body>"
                                      "<form><input type=\"text\" name=\"q\" value=\"abcd\"></form></body></html>";
  form->FrameViewer1->LoadURL(dir + "field.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Field");
  // The page places its controls, and makes their widgets, when it paints.
  form->FrameViewer1->update();
  QList<QLineEdit*> fields;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        fields = form->FrameViewer1->findChildren<QLineEdit*>();
        return fields.size() == 1 && fields[0]->isVisible();
      },
      30000));
  QLineEdit* field = fields[0];
  qx::testing::ClickAt(field, QPoint(field->width() - 3, field->height() / 2));
  ASSERT_EQ(QApplication::focusWidget(), field)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
  field->setCursorPosition(4);
  QTest::keyClick(field, Qt::Key_Left);
  QTest::keyClick(field, Qt::Key_Space);
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "Field");
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_EQ(field->text(), "abc d");

  // A focused check box keeps Space (it ticks) and the arrows: the window
  // neither maximises nor goes back.
  std::ofstream(dir + "box.htm") << "<html><head><title>Box</title></head><body>"
                                    "<form><input type=\"checkbox\" name=\"c\"> tick</form></body></html>";
  form->FrameViewer1->LoadURL(dir + "box.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Box");
  form->FrameViewer1->update();
  QList<QCheckBox*> boxes;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        boxes = form->FrameViewer1->findChildren<QCheckBox*>();
        return boxes.size() == 1 && boxes[0]->isVisible();
      },
      30000));
  QCheckBox* box = boxes[0];
  box->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), box);
  QTest::keyClick(box, Qt::Key_Space);
  QTest::keyClick(box, Qt::Key_Left);
  qx::ProcessMessagesNow();
  EXPECT_TRUE(box->isChecked()) << "Space did not reach the check box";
  EXPECT_EQ(form->WindowState(), wsNormal) << "Space on the check box maximised the window";
  EXPECT_EQ(Title(), "Box") << "Left on the check box went back a page";

  // So a focused radio button (Left and Right move the choice, Space
  // chooses), a button (Space presses it) and a list (the arrows move in
  // it).
  std::ofstream(dir + "choices.htm") << "<html><head><title>Choices</title></head><body><form>"
                                        "<input type=\"radio\" name=\"r\" value=\"a\"> a "
                                        "<input type=\"radio\" name=\"r\" value=\"b\"> b "
                                        "<input type=\"button\" value=\"Press\"> "
                                        "<select name=\"s\" size=\"3\"><option>x<option>y<option>z</select>"
                                        "</form></body></html>";
  form->FrameViewer1->LoadURL(dir + "choices.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Choices");
  form->FrameViewer1->update();
  QList<QRadioButton*> radios;
  QList<QPushButton*> buttons;
  QList<QListWidget*> lists;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        radios = form->FrameViewer1->findChildren<QRadioButton*>();
        buttons = form->FrameViewer1->findChildren<QPushButton*>();
        lists = form->FrameViewer1->findChildren<QListWidget*>();
        return radios.size() == 2 && radios[0]->isVisible() && !buttons.isEmpty() && !lists.isEmpty();
      },
      30000))
      << radios.size() << " radio buttons, " << buttons.size() << " buttons, " << lists.size() << " lists";
  struct Case {
    const char* what;
    QWidget* control;
    Qt::Key key;
  };
  const Case cases[] = {
      {"Space on a radio button", radios[1], Qt::Key_Space}, {"Left on a radio button", radios[1], Qt::Key_Left},
      {"Right on a radio button", radios[0], Qt::Key_Right}, {"Space on a button", buttons[0], Qt::Key_Space},
      {"Left on a button", buttons[0], Qt::Key_Left},        {"Down in a list", lists[0], Qt::Key_Down},
      {"Left in a list", lists[0], Qt::Key_Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), c.control);
    QTest::keyClick(c.control, c.key);
    qx::ProcessMessagesNow();
    EXPECT_EQ(form->WindowState(), wsNormal) << "the key maximised the window";
    EXPECT_EQ(Title(), "Choices") << "the key moved the window to another page";
  }
  EXPECT_TRUE(radios[0]->isChecked() || radios[1]->isChecked()) << "the keys did not reach the radio buttons";
  EXPECT_GE(lists[0]->currentRow(), 0) << "Down did not reach the list";
}

// A local page's names are addresses, and the names of its files are the
// disk's, in the system's UTF-8, whatever their letters: a link to
// "dir%20x/in.htm" opens the file "dir x/in.htm" (and so does the link
// written with the blank), a picture named "my%20pic.png" is the file "my
// pic.png"; a page, a picture, a frame and a style sheet named "caf\xE9" (as
// the page writes the letter, or escaped in UTF-8) are the files "café", and
// one named by the escapes of a letter beyond Windows-1252 ("łódź") is that
// file; the Local Disk File dialog opens both. The files are made by another
// program (by their UTF-8 names).
TEST_F(WebWindowBrowsing, ALocalPagesEscapedNamesAreItsFiles) {
  // "łódź" escaped as a page writes it, and as the disk has it.
  const std::string lodz = "%C5%82%C3%B3d%C5%BA";
  const std::string lodzFile = std::string("\xC5\x82\xC3\xB3") + "d\xC5\xBA";
  std::filesystem::create_directories(dir + "dir x");
  const auto page = [](const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
  };
  std::ofstream(dir + "dir x/in.htm") << page("Inside", "<p>inside</p>");
  std::ofstream(dir + "caf\xC3\xA9.htm") << page("Cafe", "<p>cafe</p>");
  std::ofstream(dir + lodzFile + ".htm") << page("Lodz", "<p>lodz</p>");
  std::ofstream(dir + "caf\xC3\xA9.css") << "body { background-color: #30C0C0 }";
  std::ofstream(dir + "styled.htm") << "<html><head><title>Styled</title><link rel=stylesheet href=\"caf\xE9.css\">"
                                       "</head><body><p>styled</p></body></html>";
  std::ofstream(dir + "frames.htm") << "<html><head><title>Frames</title></head><frameset cols=\"50%,*\">"
                                       "<frame src=\"caf\xE9.htm\"><frame src=\"" +
                                           lodz + ".htm\"></frameset></html>";
  constexpr QRgb kRed = 0xDC1E1E, kBlue = 0x1E1EDC, kGreen = 0x1EDC1E, kTeal = 0x30C0C0;
  for (const auto& [file, colour] : std::vector<std::pair<std::string, QRgb>>{
           {"my pic.png", kRed}, {"caf\xC3\xA9.png", kBlue}, {lodzFile + ".png", kGreen}}) {
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromUtf8(dir + file), "PNG"));
  }
  std::ofstream(dir + "names.htm") << page(
      "Names", "<p><img src=\"my%20pic.png\"> <img src=\"caf\xE9.png\"> <img src=\"" + lodz +
                   ".png\"></p>"
                   "<p><a href=\"dir%20x/in.htm\">Escaped</a></p><p><a href=\"dir x/in.htm\">Plain</a></p>"
                   "<p><a href=\"caf\xE9.htm\">Letter</a></p><p><a href=\"caf%C3%A9.htm\">Utf</a></p>"
                   "<p><a href=\"" +
                   lodz +
                   ".htm\">Beyond</a></p><p><a href=\"frames.htm\">Framed</a></p>"
                   "<p><a href=\"styled.htm\">Sheet</a></p>");
  form->FrameViewer1->LoadURL(dir + "names.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Names");
  const auto pixels = [&](QRgb colour) {
    int n = 0;
    const QImage shot = form->FrameViewer1->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
  };
  // (Pictures are decoded after the page's text shows; a hang fails here.)
  for (const QRgb colour : {kRed, kBlue, kGreen}) {
    QDeadlineTimer hang(30000);
    while (pixels(colour) < 24 * 24 && !hang.hasExpired()) qx::ProcessMessagesNow();
    EXPECT_GE(pixels(colour), 24 * 24) << "the picture of colour " << std::hex << colour << " is not drawn";
  }
  // The pages each road shows: their titles (a frame set's, its frames').
  const auto titles = [&] {
    std::vector<std::string> t{Title()};
    if (form->FrameViewer1->GetViewerCount() > 1)
      for (int i = 0; i < form->FrameViewer1->GetViewerCount(); ++i)
        t.push_back(form->FrameViewer1->GetViewer(i)->GetDocumentTitle());
    return t;
  };
  struct Road {
    const char* name;
    std::function<void()> take;
    std::vector<std::string> shows;
    std::string file;  // the name it is known by in the history
  };
  const auto click = [&](const char* link) {
    return [this, link] {
      const QPoint at = PointOfText(form->FrameViewer1->GetViewer(0), link);
      QTest::mouseMove(Panel(), at);
      QTest::mouseClick(Panel(), Qt::LeftButton, {}, at);
      qx::ProcessMessagesNow();
    };
  };
  const auto chosen = [&](const std::string& file) {
    return [this, file] {
      ui.AnswerFile(true, dir + file);
      form->LocalDiskFile();
      qx::ProcessMessagesNow();
    };
  };
  const std::string lodzName = qx::ProgramName(lodzFile + ".htm");
  const std::vector<Road> roads = {
      {"a link written with an escaped blank", click("Escaped"), {"Inside"}, "dir x/in.htm"},
      {"a link written with the blank", click("Plain"), {"Inside"}, "dir x/in.htm"},
      {"a link written with the page's letter", click("Letter"), {"Cafe"}, "caf\xE9.htm"},
      {"a link written with the letter's UTF-8 escapes", click("Utf"), {"Cafe"}, "caf\xE9.htm"},
      {"a link to a name beyond Windows-1252", click("Beyond"), {"Lodz"}, lodzName},
      {"frames named so", click("Framed"), {"Frames", "Cafe", "Lodz"}, "frames.htm"},
      {"a page whose style sheet is named so", click("Sheet"), {"Styled"}, "styled.htm"},
      {"the Local Disk File dialog", chosen("caf\xE9.htm"), {"Cafe"}, "caf\xE9.htm"},
      {"the Local Disk File dialog beyond Windows-1252", chosen(lodzName), {"Lodz"}, lodzName},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.take();
    EXPECT_EQ(titles(), road.shows);
    EXPECT_EQ(form->FrameViewer1->History().front().Name, dir + road.file);
    EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage), std::vector<std::string>{});
    if (road.shows.front() == "Styled") {
      EXPECT_GE(pixels(kTeal), 10000) << "the style sheet did not colour the page";
    }
    if (Title() != "Names") form->Backward();
    qx::ProcessMessagesNow();
    ASSERT_EQ(Title(), "Names");
  }
}

// The status bar ("@") stands on the black window in the face of the
// controls: every panel's text can be read.
TEST_F(WebWindowBrowsing, TheStatusBarsPanelsCanBeRead) {
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
    const skin::TNCButton* b = form->oxForm1->CustomButton(i);
    if (b->Caption == "@") qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
  }
  qx::ProcessMessagesNow();
  ASSERT_TRUE(form->StatusBar1->isVisible());
  // The three texts, the link under the pointer included.
  std::ofstream(dir + "three.htm") << "<html><head><title>Three</title></head><body>"
                                      "<p><a href=\"one.htm\">Back to one</a></p></body></html>";
  form->FrameViewer1->LoadURL(dir + "three.htm");
  qx::ProcessMessagesNow();
  QTest::mouseMove(Panel(), QPoint(300, 300));
  QTest::mouseMove(Panel(), PointOfText(form->FrameViewer1->GetViewer(0), "Back to one"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(form->StatusBar1->Panel(0), "DOC");
  ASSERT_FALSE(form->StatusBar1->Panel(1).empty());
  ASSERT_FALSE(form->StatusBar1->Panel(2).empty());
  const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint origin = form->StatusBar1->mapTo(form.get(), QPoint(0, 0));
  for (int panel = 0; panel < 3; ++panel) {
    SCOPED_TRACE(panel);
    const QWidget* w = form->StatusBar1->PanelWidget(panel);
    const QRect r(origin + w->geometry().topLeft() + QPoint(2, 2), w->size() - QSize(4, 4));
    int ground = 0, ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c(shot.pixel(x, y));
        ground += FromQColor(c) == ColorToRGB(clBtnFace);
        ink += c.lightness() < 100;
      }
    const int area = r.width() * r.height();
    EXPECT_GT(ground, area / 2) << "the panel's ground is the controls' face";
    EXPECT_GT(ink, 10) << "dark letters on it";
  }
}

TEST_F(WebWindowBrowsing, ThePopUpMenuOpensALocalFileButNoProjectArchive) {
  QMenu* shown = nullptr;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
  QTest::mouseClick(Panel(), Qt::RightButton, {}, QPoint(300, 300));
  SetPopupShower(old);
  ASSERT_NE(shown, nullptr);
  auto choose = [&](const std::string& caption) {
    for (QAction* a : shown->actions())
      if (a->text().toStdString() == caption) {
        a->trigger();
        qx::ProcessMessagesNow();
        return;
      }
    ADD_FAILURE() << caption << " is not in the menu";
  };
  std::vector<std::string> captions;
  for (QAction* a : shown->actions()) captions.push_back(a->text().toStdString());
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Home Page", "World Wide Web", "Local Disk File", "Screen Location", "Specify"}));

  ui.AnswerFile(true, dir + "other.QX0");
  choose("Local Disk File");
  EXPECT_EQ(Title(), "One");
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage), std::vector<std::string>{kArchiveLinkMessage});
  ui.AnswerFile(true, dir + "two.htm");
  choose("Local Disk File");
  EXPECT_EQ(Title(), "Two");
  // A file that is not there is reported; the page stays.
  ui.AnswerFile(true, dir + "gone.htm");
  choose("Local Disk File");
  EXPECT_EQ(Title(), "Two");
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage).size(), 2u);
  choose("Home Page");
  EXPECT_EQ(Title(), "One");
}

// The caption's buttons, the tool bar and the status bar, clicked with the
// mouse where the user sees them.
class FavoriteHost : public RecordingWebHost {
 public:
  bool ChooseFavorite(std::string& address) override {
    offered.push_back(address);
    if (choice.empty()) return false;
    address = choice;
    return true;
  }
  std::vector<std::string> offered;
  std::string choice;
};

TEST_F(WebWindowBrowsing, CaptionButtonsToolBarAndStatusBar) {
  FavoriteHost favorites;
  favorites.handles = false;
  SetWebWindowHost(&favorites);
  auto caption = [&](const std::string& letter) {
    for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
      const skin::TNCButton* b = form->oxForm1->CustomButton(i);
      if (b->Caption != letter) continue;
      qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
      qx::ProcessMessagesNow();
      return;
    }
    ADD_FAILURE() << "no caption button " << letter;
  };
  auto tool = [&](const std::string& hint) {
    auto* b = form->ToolButton(hint);
    ASSERT_NE(b, nullptr) << hint;
    ASSERT_TRUE(b->isVisible()) << hint;
    qx::testing::ClickOn(b);
    qx::ProcessMessagesNow();
  };
  ASSERT_EQ(Title(), "One");
  html::TPageViewerWidget* v = form->FrameViewer1->GetViewer(0);
  const QPoint link = PointOfText(v, "Second");
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, link);
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");

  // "@": the status bar, which tells the last page asked for.
  ASSERT_FALSE(form->StatusBar1->isVisible());
  caption("@");
  ASSERT_TRUE(form->StatusBar1->isVisible());
  EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->Client()->height() - 1) << "the status bar lies at the foot";
  EXPECT_LE(form->FrameViewer1->geometry().bottom(), form->StatusBar1->geometry().top());
  for (auto [panel, width] : {std::pair{0, 50}, {1, 200}})
    EXPECT_EQ(form->StatusBar1->PanelWidget(panel)->width(), width) << panel;
  // The last panel, 50 pixels at least, runs on to the bar's end.
  EXPECT_GE(form->StatusBar1->PanelWidget(2)->width(), 50);
  EXPECT_GE(form->StatusBar1->PanelWidget(2)->geometry().right(), form->StatusBar1->width() - 4);
  EXPECT_EQ(form->StatusBar1->Panel(0), "DOC");
  // The page is asked for by its address on the page that linked it.
  EXPECT_EQ(form->StatusBar1->Panel(1), dir + "two.htm");
  caption("<");
  EXPECT_EQ(Title(), "One");
  EXPECT_TRUE(qx::EndsText("one.htm", form->StatusBar1->Panel(1))) << form->StatusBar1->Panel(1);
  caption(">");
  EXPECT_EQ(Title(), "Two");
  caption("M");
  EXPECT_EQ(Title(), "One");
  // The link under the mouse.
  QTest::mouseMove(Panel(), QPoint(300, 300));
  QTest::mouseMove(Panel(), PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  EXPECT_TRUE(qx::EndsText("two.htm", form->StatusBar1->Panel(2))) << form->StatusBar1->Panel(2);
  QTest::mouseMove(Panel(), QPoint(300, 300));
  qx::ProcessMessagesNow();
  EXPECT_EQ(form->StatusBar1->Panel(2), "");
  caption("@");
  EXPECT_FALSE(form->StatusBar1->isVisible());

  // "+": the tool bar, docked above the page.
  ASSERT_FALSE(form->oxDockBar1->isVisible());
  caption("+");
  ASSERT_TRUE(form->oxDockBar1->isVisible());
  EXPECT_LE(form->oxDockBar1->geometry().bottom(), form->FrameViewer1->geometry().top());
  std::vector<std::string> hints;
  for (const char* h : {"TOC", "Home Page", "Backward", "Forward", "Refresh", "History", "WWW", "Local Disk",
                        "Standard Browser", "Print", "Favorites"})
    if (form->ToolButton(h) == nullptr) hints.push_back(h);
  EXPECT_TRUE(hints.empty()) << "missing tool " << hints.front();
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  tool("Backward");
  EXPECT_EQ(Title(), "One");
  tool("Forward");
  EXPECT_EQ(Title(), "Two");
  const int fetches = form->PageFetches();
  tool("Refresh");
  EXPECT_EQ(Title(), "Two");
  EXPECT_GT(form->PageFetches(), fetches) << "Refresh fetches the page again";
  tool("Home Page");
  EXPECT_EQ(Title(), "One");

  // The standard browser gets the address of the last page asked for.
  tool("Standard Browser");
  ASSERT_EQ(ui.Texts(qx::ScriptedInteraction::kOpen).size(), 1u);
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kOpen)[0], form->LastURL());
  EXPECT_NE(form->LastURL().find("one.htm"), std::string::npos);

  // Favourites: offered the last address; a chosen one loads, none stays.
  tool("Favorites");
  EXPECT_EQ(favorites.offered, std::vector<std::string>{form->LastURL()});
  EXPECT_EQ(Title(), "One");
  favorites.choice = dir + "two.htm";
  tool("Favorites");
  EXPECT_EQ(Title(), "Two");

  caption("+");
  EXPECT_FALSE(form->oxDockBar1->isVisible());
  SetWebWindowHost(&host);
}

// The tool bar's graphic buttons lie in one row inside the bar, each showing
// its picture, and the one caption ("IE/N") shows whole.
// The caption's "M" shows the home picture of the window's image list, the
// other caption buttons their letters.
TEST_F(WebWindowBrowsing, TheHomeCaptionButtonShowsItsPicture) {
  const skin::TNCButton* home = nullptr;
  const skin::TNCButton* history = nullptr;
  for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
    const skin::TNCButton* b = form->oxForm1->CustomButton(i);
    if (b->Caption == "M") home = b;
    if (b->Caption == "H") history = b;
  }
  ASSERT_NE(home, nullptr);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(home->ImageIndex, 0);
  ASSERT_EQ(form->ImageList4.Count(), 1);
  form->update();
  qx::ProcessMessagesNow();
  const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The house's red roof and yellow wall; a letter is drawn in one dark ink.
  const auto count = [&](const skin::TNCButton* b, auto wanted) {
    int n = 0;
    for (int y = b->Top; y < b->Top + b->Height; ++y)
      for (int x = b->Left; x < b->Left + b->Width; ++x) n += wanted(QColor(shot.pixel(x, y)));
    return n;
  };
  const auto red = [](QColor c) { return c.red() > 140 && c.green() < 90 && c.blue() < 90; };
  const auto yellow = [](QColor c) { return c.red() > 180 && c.green() > 150 && c.blue() < 90; };
  EXPECT_GE(count(home, red), 3);
  EXPECT_GE(count(home, yellow), 3);
  EXPECT_EQ(count(history, red), 0);
  // Still the home page.
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  qx::testing::ClickAt(form.get(), QPoint(home->Left + home->Width / 2, home->Top + home->Height / 2));
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "One");
}

// "REF:" shows its text in a box without buttons, the real one: Escape
// takes it away, and the page stays.
TEST_F(WebWindowBrowsing, AReferenceShowsInABoxWithoutButtons) {
  std::ofstream(dir + "ref.htm") << "<html><head><title>Refs</title></head><body>"
                                    "<p><a href=\"REF:Smith_1990\">Smith</a></p></body></html>";
  form->FrameViewer1->LoadURL(dir + "ref.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Refs");
  qx::SetInteraction(nullptr);  // the desktop's own boxes
  std::string text;
  int buttons = -1;
  bool modal = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = qx::testing::ModalBox("MessageBox");
    if (box == nullptr) return;
    poll.stop();
    modal = true;
    text = qx::testing::BoxText(box).toStdString();
    buttons = qx::testing::VisibleBoxButtons(box);
    QApplication::setActiveWindow(box);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
  });
  poll.start();
  const QPoint link = PointOfText(form->FrameViewer1->GetViewer(0), "Smith");
  QTest::mouseMove(Panel(), link);
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, link);
  qx::ProcessMessagesNow();
  poll.stop();
  qx::SetInteraction(&ui);
  EXPECT_TRUE(modal);
  EXPECT_EQ(text, "Smith_1990");
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Title(), "Refs");
  EXPECT_TRUE(host.links.empty());
}

TEST_F(WebWindowBrowsing, ToolBarButtonsShowWholeInTheBar) {
  form->ToggleToolBar();
  qx::ProcessMessagesNow();
  const auto buttons = form->oxDockBar1->findChildren<skin::ToxGraphicButton*>();
  ASSERT_EQ(buttons.size(), 12);
  for (skin::ToxGraphicButton* b : buttons) {
    SCOPED_TRACE(b->Hint());
    EXPECT_TRUE(b->isVisible());
    EXPECT_GE(b->x(), 0);
    EXPECT_LE(b->x() + b->width(), form->oxDockBar1->width());
    EXPECT_LE(b->y() + b->height(), form->oxDockBar1->height());
    const QImage face = b->grab().toImage();
    int ink = 0;  // pixels of neither the face nor its bevel
    for (int y = 3; y < face.height() - 3; ++y)
      for (int x = 3; x < face.width() - 3; ++x) ink += FromQColor(face.pixelColor(x, y)) != ColorToRGB(clBtnFace);
    EXPECT_GT(ink, 8) << "a picture or a caption";
  }
  // The help picture stands at the bar's right end, also when the window
  // grows; the other buttons run from the left.
  for (int width : {500, 720}) {
    form->SetBounds(0, 0, width, 400);
    qx::ProcessMessagesNow();
    skin::ToxGraphicButton* help = form->ToolButton("Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->geometry().right(), form->oxDockBar1->width() - 1 - form->oxDockBar1->BorderWidth()) << width;
    EXPECT_LT(form->ToolButton("Favorites")->geometry().right() + 8, help->x()) << width;
  }
  skin::ToxGraphicButton* ien = form->ToolButton("Standard Browser");
  ASSERT_NE(ien, nullptr);
  EXPECT_EQ(ien->Caption(), "IE/N");
  ien->FaceImage();
  const TRect text = ien->TextRect();
  EXPECT_GE(text.Left, 2);
  EXPECT_LE(text.Right, ien->width() - 2);
  // The caption's ink reaches neither side of the button.
  const QImage face = ien->grab().toImage();
  auto columnInk = [&](int x) {
    int n = 0;
    for (int y = 3; y < face.height() - 3; ++y) n += QColor(face.pixel(x, y)).lightness() < 64;
    return n;
  };
  EXPECT_EQ(columnInk(2), 0);
  EXPECT_EQ(columnInk(face.width() - 3), 0);
  int inked = 0;
  for (int x = 3; x < face.width() - 3; ++x) inked += columnInk(x) > 0;
  EXPECT_GT(inked, 8);
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form->oxDockBar1->grab().toImage().save(QX_BINARY_DIR "/screenshots/web_window_tool_bar.png"));
}

// The page's pop-up menu is owner-drawn; opened with a right click, an entry
// is chosen with the mouse and another with the keys.
TEST_F(WebWindowBrowsing, ThePopupMenuIsOwnerDrawnAndChosenByMouseAndKeys) {
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  auto open = [&] {
    QTest::mouseClick(Panel(), Qt::RightButton, {}, QPoint(200, 150));
    qx::ProcessMessagesNow();
    auto* popup = dynamic_cast<TMenuWindow*>(form->PopupMenu1->Menu());
    EXPECT_TRUE(popup != nullptr && popup->isVisible());
    return popup;
  };
  TMenuWindow* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(skin::ToxPopupMenu::OfMenu(popup), form->PopupMenu1);
  EXPECT_NE(skin::PopupList().DataFor(*form->PopupMenu1->Items()), nullptr) << "drawn by the skin";
  TMenuItem* home = form->PopupMenu1->Items()->Find("Home Page");
  ASSERT_NE(home, nullptr);
  QTest::mouseMove(popup, popup->actionGeometry(home->Action()).center());
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(home->Action()).center());
  qx::ProcessMessagesNow();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(Title(), "One");

  popup = open();
  ASSERT_NE(popup, nullptr);
  ui.AnswerInput(false);
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  qx::ProcessMessagesNow();
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kInput), std::vector<std::string>{"Enter Internet address:"});
  EXPECT_EQ(Title(), "One");
}

// Without a "toc.txt" in the pages' folder the TOC button has nothing to
// offer: no menu at all.
TEST_F(WebWindowBrowsing, WithoutAContentsListTheContentsButtonPopsUpNoMenu) {
  form->ToggleToolBar();
  qx::ProcessMessagesNow();
  QMenu* shown = nullptr;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
  qx::testing::ClickOn(form->ToolButton("TOC"));
  SetPopupShower(old);
  EXPECT_EQ(shown, nullptr) << "an empty menu popped up";
  EXPECT_EQ(Title(), "One");
}

// The tool bar's TOC button pops up the contents of the pages' folder with
// the page on show marked; an entry opens its page.
TEST_F(WebWindowBrowsing, TheContentsButtonMarksThePageOnShowAndOpensAnEntry) {
  std::ofstream(dir + "toc.txt") << "Start|one.htm\n\tSecond|two.htm\nGone|gone.htm\n";
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  form->ToggleToolBar();
  qx::ProcessMessagesNow();
  QMenu* shown = nullptr;
  QPoint at;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint p) { shown = m, at = p; });
  qx::testing::ClickOn(form->ToolButton("TOC"));
  SetPopupShower(old);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(at, QPoint(50, 50));
  TMenuItem* items = form->PopupMenu2->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_TRUE(items->Item(0)->Checked()) << "the ancestor of the page on show";
  EXPECT_TRUE(items->Item(0)->Item(0)->Checked());
  EXPECT_FALSE(items->Item(1)->Checked());

  std::vector<std::string> captions;
  QAction* start = nullptr;
  QAction* gone = nullptr;
  for (QAction* a : shown->actions()) {
    captions.push_back(a->text().toStdString());
    if (a->text() == "Start") start = a;
    if (a->text() == "Gone") gone = a;
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Start", "Gone"}));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(gone, nullptr);
  start->trigger();
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "One");
  // An entry whose page is missing is reported; the page stays.
  gone->trigger();
  qx::ProcessMessagesNow();
  EXPECT_EQ(Title(), "One");
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage).size(), 1u);
}

// The contents menu marks the entry under the pointer with a raised frame
// (light above and left, shadow below and right) on the menu's own colour,
// where other menus fill it with the highlight.
TEST_F(WebWindowBrowsing, TheContentsMenuRaisesTheEntryUnderThePointer) {
  std::ofstream(dir + "toc.txt") << "Start|one.htm\nSecond|two.htm\n";
  form->ToggleToolBar();
  qx::ProcessMessagesNow();
  qx::testing::ClickOn(form->ToolButton("TOC"));
  QMenu* menu = form->PopupMenu2->Menu();
  ASSERT_TRUE(menu != nullptr && menu->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  TMenuItem* second = form->PopupMenu2->Items()->Item(1);
  const QRect r = menu->actionGeometry(second->Action());
  QTest::mouseMove(menu, r.center());
  ASSERT_EQ(menu->activeAction(), second->Action());
  const QImage shot = menu->grab().toImage();
  EXPECT_EQ(FromQColor(shot.pixelColor(r.left(), r.center().y())), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(FromQColor(shot.pixelColor(r.center().x(), r.top())), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(FromQColor(shot.pixelColor(r.right(), r.center().y())), ColorToRGB(clBtnShadow));
  EXPECT_EQ(FromQColor(shot.pixelColor(r.center().x(), r.bottom())), ColorToRGB(clBtnShadow));
  EXPECT_EQ(FromQColor(shot.pixelColor(r.right() - 3, r.center().y())), ColorToRGB(clMenu));
  menu->hide();
}

// The caption's "H" shows the viewer's history; the entry chosen there is
// shown, and a closed list without a choice leaves the page.
TEST_F(WebWindowBrowsing, TheHistoryButtonMovesToTheChosenEntry) {
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, PointOfText(form->FrameViewer1->GetViewer(0), "Second"));
  qx::ProcessMessagesNow();
  ASSERT_EQ(Title(), "Two");
  auto history = [&] {
    for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
      const skin::TNCButton* b = form->oxForm1->CustomButton(i);
      if (b->Caption != "H") continue;
      qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
      qx::ProcessMessagesNow();
    }
  };
  std::vector<std::string> listed;
  ui.AnswerModal(mrCancel, [&](TForm& f) { listed = static_cast<TBrowserXForm&>(f).ListBox1->Items(); });
  history();
  ASSERT_EQ(ui.Texts(qx::ScriptedInteraction::kModal), std::vector<std::string>{"History"});
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(Title(), "Two");
  ui.AnswerModal(mrOk, [](TForm& f) { static_cast<TBrowserXForm&>(f).ListBox1->item(1)->setSelected(true); });
  history();
  EXPECT_EQ(Title(), "One");
}

// The tool bar's Print offers the print dialog, then prints the page on
// show through the program's printer (here a PDF file).
TEST_F(WebWindowBrowsing, PrintPrintsThePageOnShow) {
  form->ToggleToolBar();
  qx::ProcessMessagesNow();
  const std::string pdf = dir + "page.pdf";
  ui.AnswerPrint(true, pdf);
  qx::testing::ClickOn(form->ToolButton("Print"));
  qx::ProcessMessagesNow();
  qx::Printer().setOutputFileName({});
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kPrint), std::vector<std::string>{"One"});
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
  EXPECT_TRUE(ui.Texts(qx::ScriptedInteraction::kMessage).empty());
  EXPECT_EQ(Title(), "One");
}

// The picture at the tool bar's right end opens the help window, with the
// hourglass showing meanwhile.
TEST_F(WebWindowBrowsing, TheHelpPictureOpensTheHelpWindow) {
  struct HelpHost : eng::FormsHost {
    void ShowHelpWindow() override {
      ++shown;
      const QCursor* c = QApplication::overrideCursor();
      busy = c != nullptr && c->shape() == Qt::WaitCursor;
    }
    int shown = 0;
    bool busy = false;
  } help;
  eng::SetFormsHost(&help);
  form->ToggleToolBar();
  qx::ProcessMessagesNow();
  auto* picture = form->ToolButton("Help");
  ASSERT_NE(picture, nullptr);
  for (const char* h : {"TOC", "Favorites"})
    EXPECT_GT(picture->x(), form->ToolButton(h)->x()) << "the help picture comes after " << h;
  qx::testing::ClickOn(picture);
  qx::ProcessMessagesNow();
  eng::SetFormsHost(nullptr);
  EXPECT_EQ(help.shown, 1);
  EXPECT_TRUE(help.busy);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The pointer over a page names the current model in the tool box the
// program made; where there is none yet, it makes none (the program's start
// makes it, with the services its command links reach).
TEST_F(WebWindowBrowsing, ThePointerOverAPageMakesNoToolBox) {
  if (shell::ToolBoxFormExists()) delete shell::ToolBoxForm();
  QWidget* top = Panel()->window();
  const QPoint middle = Panel()->mapTo(top, Panel()->rect().center());
  QTest::mouseMove(top->windowHandle(), middle);
  QTest::mouseMove(top->windowHandle(), middle + QPoint(10, 5));
  qx::ProcessMessagesNow();
  EXPECT_FALSE(shell::ToolBoxFormExists());
}

// Pages three windows tall, each a link at its top and a magenta band at its
// end, by which the checks see where the page stands.
class WebWindowKeys : public WebWindowLinks {
 protected:
  static std::string Tall(const std::string& title, const std::string& links) {
    std::string lines;
    for (int i = 0; i < 90; ++i) lines += "line<br>";
    return "<html><head><title>" + title + "</title></head><body>" + links + "<p>" + lines +
           "</p><table width=100% bgcolor=#ff00ff><tr><td height=60>end</td></tr></table></body></html>";
  }
  void SetUp() override {
    WebWindowLinks::SetUp();
    dir = ScratchFolder("qx_web_keys");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "one.htm") << Tall("One", "<a href=\"two.htm\">Second</a>");
    std::ofstream(dir + "two.htm") << Tall("Two", "<a href=\"one.htm\">First</a>");
    std::ofstream(dir + "fs.htm") << "<html><head><title>Set</title></head><frameset cols=\"*,*\">"
                                     "<frame name=a src=\"fa.htm\"><frame name=b src=\"two.htm\"></frameset></html>";
    std::ofstream(dir + "fa.htm") << Tall("FA", "<a href=\"inner.htm\">Inner</a>");
    std::ofstream(dir + "inner.htm") << "<html><frameset rows=\"*\"><frame src=\"one.htm\"></frameset></html>";
    eng::ModelDirectory = dir;
    doc.Directory = dir;
    doc.FileName = "one.htm";
    host.handles = false;
    favorites.handles = false;
    SetWebWindowHost(&favorites);
    form->SetBounds(0, 0, 500, 400);
    form->Show();
    form->OpenDocument();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    qx::ProcessMessagesNow();
  }
  void TearDown() override {
    SetWebWindowHost(&host);
    eng::ModelDirectory.clear();
    WebWindowLinks::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::string Title() const { return form->FrameViewer1->GetDocumentTitle(); }
  // A click on a link's text in the first viewer that shows it.
  void ClickLink(const std::string& text) {
    for (int i = 0; i < form->FrameViewer1->GetViewerCount(); ++i) {
      html::TPageViewerWidget* v = form->FrameViewer1->GetViewer(i);
      if (!v->isVisible() || v->Document->FindText(0, text, true) < 0) continue;
      const QPoint at = PointOfText(v, text);
      QTest::mouseMove(v->PaintPanelWidget(), at);
      QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, at);
      qx::ProcessMessagesNow();
      return;
    }
    ADD_FAILURE() << "no link " << text;
  }
  void Caption(const std::string& letter) {
    for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
      const skin::TNCButton* b = form->oxForm1->CustomButton(i);
      if (b->Caption != letter) continue;
      qx::testing::ClickAt(form.get(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
      qx::ProcessMessagesNow();
      return;
    }
    ADD_FAILURE() << "no caption button " << letter;
  }
  void Tool(const std::string& hint) {
    if (!form->oxDockBar1->isVisible()) Caption("+");
    auto* b = form->ToolButton(hint);
    ASSERT_NE(b, nullptr) << hint;
    qx::testing::ClickOn(b);
    qx::ProcessMessagesNow();
  }
  // A key typed where the window sends it: to the focused control, else
  // to the window.
  void Type(Qt::Key key) {
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f != nullptr && f->window() == form.get() ? f : form.get(), key);
    qx::ProcessMessagesNow();
  }
  bool PageEndShows() const {
    const QImage img = form->FrameViewer1->grab().toImage();
    for (int y = 0; y < img.height(); y += 3)
      for (int x = 0; x < img.width(); x += 3)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF00FFu) return true;
    return false;
  }
  FavoriteHost favorites;
  std::string dir;
};

// Every road that shows a page in the web window leaves the keys with the
// page shown: End, typed where the window sends it, shows the page's end,
// Home its top. A step of the history replaces the page that had the keys.
TEST_F(WebWindowKeys, ThePageShownTakesTheKeysOnEveryRoad) {
  struct Road {
    const char* name;
    std::function<void()> take;
    const char* shows;
  };
  const Road roads[] = {
      {"a link", [&] { ClickLink("Second"); }, "Two"},
      {"the Left key", [&] { Type(Qt::Key_Left); }, "One"},
      {"the Right key", [&] { Type(Qt::Key_Right); }, "Two"},
      {"the caption's \"<\"", [&] { Caption("<"); }, "One"},
      {"the caption's \">\"", [&] { Caption(">"); }, "Two"},
      {"a choice in the History form",
       [&] {
         ui.AnswerModal(mrOk, [](TForm& f) { static_cast<TBrowserXForm&>(f).ListBox1->item(1)->setSelected(true); });
         Caption("H");
       },
       "One"},
      {"a link again", [&] { ClickLink("Second"); }, "Two"},
      {"the caption's home box", [&] { Caption("M"); }, "One"},
      {"the tool bar's Backward", [&] { Tool("Backward"); }, "Two"},
      {"the tool bar's Forward", [&] { Tool("Forward"); }, "One"},
      {"a favourite",
       [&] {
         favorites.choice = dir + "two.htm";
         Tool("Favorites");
       },
       "Two"},
      {"a local file",
       [&] {
         ui.AnswerFile(true, dir + "fs.htm");
         Tool("Local Disk");
       },
       "Set"},
      {"a link that puts a frame set into its frame", [&] { ClickLink("Inner"); }, "Set"},
      {"the tool bar's Refresh", [&] { Tool("Refresh"); }, "Set"},
      {"the Left key out of the frame set", [&] { Type(Qt::Key_Left); }, "Two"},
      {"the Right key back to the frame set", [&] { Type(Qt::Key_Right); }, "Set"},
  };
  ASSERT_EQ(Title(), "One");
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.take();
    ASSERT_EQ(Title(), road.shows);
    ASSERT_FALSE(PageEndShows()) << "the page shows its end before any key";
    Type(Qt::Key_End);
    EXPECT_TRUE(PageEndShows()) << "End did not reach the page";
    Type(Qt::Key_Home);
    EXPECT_FALSE(PageEndShows()) << "Home did not reach the page";
  }
}

TEST_F(WebWindowBrowsing, GifPicturesAreFetchedOnlyWithTheirFeatureOn) {
  std::ofstream(dir + "pic.gif") << "GIF89a";
  std::ofstream(dir + "pic.png") << "png";
  TStream* s = nullptr;
  form->HomePage();  // the base is the pages' folder
  qx::ProcessMessagesNow();
  shell::Features[13] = false;
  form->ImageRequest("pic.GIF", s);
  EXPECT_EQ(s, nullptr);
  form->ImageRequest("pic.png", s);
  EXPECT_NE(s, nullptr);
  shell::Features[13] = true;
  form->ImageRequest("pic.gif", s);
  EXPECT_NE(s, nullptr);
  form->ImageRequest("none.gif", s);
  EXPECT_EQ(s, nullptr);
  shell::Features[13] = false;
}

}  // namespace
}  // namespace qx::documents

namespace qx::documents {
namespace {

// A local port nothing listens on: what a web address meets offline.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t size = sizeof a;
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The share of a picture's pixels that are black, and of those that are white.
struct Shades {
  double Black = 0, White = 0;
};
Shades ShadesOf(const QImage& picture) {
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  Shades s;
  int n = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2, ++n) {
      const QRgb c = img.pixel(x, y);
      if (c == qRgb(0, 0, 0)) s.Black += 1;
      if (c == qRgb(255, 255, 255)) s.White += 1;
    }
  if (n > 0) {
    s.Black /= n;
    s.White /= n;
  }
  return s;
}

// Offline, as the user meets it: the view bar's "Web Browser" opens on its
// white page (it has no address of its own), an address typed through its
// "WWW" button that cannot be reached shows why as the page, and so does a
// browser the program opens on such an address.
TEST_F(WebWindowInTheProgram, OfflineTheWebBrowserShowsWhyAPageDidNotComeNeverABlackWindow) {
  THttpWebSource webSource;
  ScopedWebSource installed(webSource);
  StartSample();
  const std::string address = "127.0.0.1:" + std::to_string(ClosedPort()) + "/news.htm";

  eng::TIconButton* button = nullptr;
  for (QWidget* w : eng::IconsForm()->findChildren<QWidget*>())
    if (auto* b = dynamic_cast<eng::TIconButton*>(w); b != nullptr && b->Kind == 14) button = b;
  ASSERT_NE(button, nullptr) << "the view bar's Web Browser";
  qx::testing::ClickOn(button);
  qx::ProcessMessagesNow();
  TWeb1Form* browser = nullptr;
  for (TWeb1Form* w : WebWindows())
    if (w->Caption() == "Web Browser") browser = w;
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->isVisible());
  Shades empty = ShadesOf(browser->FrameViewer1->grab().toImage());
  EXPECT_LT(empty.Black, 0.05) << "no black window";
  EXPECT_GT(empty.White, 0.9) << "the page's white";

  browser->ToggleToolBar();
  qx::ProcessMessagesNow();
  ui_.AnswerInput(true, address);
  qx::testing::ClickOn(browser->ToolButton("WWW"));
  qx::ProcessMessagesNow();
  auto showsWhy = [](TWeb1Form* w) {
    html::TPageViewerWidget* v = w->FrameViewer1->GetViewer(0);
    return v != nullptr && v->Document->FindText(0, "Are you connected to the Internet?", true) >= 0;
  };
  EXPECT_TRUE(showsWhy(browser));
  const Shades typed = ShadesOf(browser->FrameViewer1->grab().toImage());
  EXPECT_LT(typed.Black, 0.05);
  EXPECT_GT(typed.White, 0.8);

  // A browser opened on the address (the communications centre's way).
  ASSERT_NE(eng::IconsForm()->AddWebBrowser("http://" + address), nullptr);
  qx::ProcessMessagesNow();
  TWeb1Form* opened = nullptr;
  for (TWeb1Form* w : WebWindows())
    if (w != browser && w != web) opened = w;
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(showsWhy(opened));
  const QImage page = opened->FrameViewer1->grab().toImage();
  const Shades shown = ShadesOf(page);
  EXPECT_LT(shown.Black, 0.05);
  EXPECT_GT(shown.White, 0.8);
  // The text is drawn: dark pixels in the page's first lines, inside the
  // frame's edge.
  int dark = 0;
  for (int y = 8; y < std::min(60, page.height()); ++y)
    for (int x = 8; x < page.width() - 8; ++x)
      if (qGray(page.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 100);
  EXPECT_TRUE(Messages().empty());
}

// ---- pages past their budget, as the application's index page ---------------------------

// The sample application whose index page is the given page, with the
// budget a test lowers, so that small pages show what big ones would.
class WebWindowPageBudget : public WebWindowInTheProgram {
 protected:
  // Writes the index page, starts the program on it, and waits for the
  // pictures it waits for (they are fetched on the turns after its paint).
  void StartOnPage(const std::string& page) {
    qx::testing::Spit(models_ / "index.htm", page);
    ASSERT_NO_FATAL_FAILURE(StartSample());
    viewer = web->FrameViewer1->GetViewer(0);
    ASSERT_NE(viewer, nullptr);
    QDeadlineTimer hang(30000);
    while (viewer->PicturesWaiting() && !hang.hasExpired()) qx::ProcessMessagesNow();
    ASSERT_FALSE(viewer->PicturesWaiting());
    qx::ProcessMessagesNow();
  }
  // Pictures of Side x Side pixels, each of its own colour.
  std::vector<QRgb> WritePictures(int count, int side = 64) const {
    std::vector<QRgb> colours;
    for (int i = 0; i < count; ++i) {
      const QRgb c = qRgb(20 + 19 * i, 240 - 17 * i, (i * 53) % 256);
      QImage picture(side, side, QImage::Format_RGB32);
      picture.fill(c);
      EXPECT_TRUE(picture.save(QString::fromStdString((models_ / ("p" + std::to_string(i) + ".png")).string()), "PNG"));
      colours.push_back(c);
    }
    return colours;
  }
  int Pixels(QRgb colour) const {
    const QImage shot = viewer->PaintPanelWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
  }
  // Closed while a fetch was held, the web window goes once the fetch is
  // over (a hang, not a speed, fails here).
  void ExpectGoneOnceTheFetchEnds(const QPointer<TWeb1Form>& window) {
    QDeadlineTimer hang(30000);
    while (window && !hang.hasExpired()) qx::ProcessMessagesNow();
    EXPECT_TRUE(window.isNull()) << "the closed window stays";
    web = nullptr;
  }
  // Whether one of the window's frames comes to show one of the texts.
  bool ComesToShow(std::initializer_list<const char*> texts) {
    QDeadlineTimer hang(30000);
    while (!hang.hasExpired()) {
      qx::ProcessMessagesNow();
      for (int i = 0; i < web->FrameViewer1->GetViewerCount(); ++i)
        if (html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(i))
          for (const char* text : texts)
            if (v->Document->FindText(0, text, true) >= 0) return true;
    }
    return false;
  }
  // The dark pixels of the window's top 40 rows: the page's beginning drawn.
  int DarkPixelsAtTop() const {
    const QImage shot = viewer->PaintPanelWidget()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < std::min(40, shot.height()); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 100) ++dark;
    return dark;
  }
  std::size_t Told(const std::string& text) const {
    const auto m = Messages();
    return static_cast<std::size_t>(std::count(m.begin(), m.end(), text));
  }

  html::TPageViewerWidget* viewer = nullptr;
};

// Twelve big pictures drawn small, under a budget that holds only two of
// them whole: each is kept at the size it is drawn at, so every one shows and
// nothing is cut.
TEST_F(WebWindowPageBudget, ManyPicturesDrawnSmallAllShowWithinTheBudget) {
  html::TPageBudget budget;
  budget.PicturePixels = 2 * 64 * 64;
  html::ScopedPageBudget scoped(budget);
  const std::vector<QRgb> colours = WritePictures(12);
  std::string page = "<html><body bgcolor=white><p>Pictures of the model</p><p>";
  for (int i = 0; i < 12; ++i) page += "<img src=p" + std::to_string(i) + ".png width=8 height=8> ";
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page + "</p></body></html>"));
  for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(Pixels(colours[i]), 64) << "picture " << i;
  EXPECT_EQ(Told(html::PageCutMessage(html::pcPictures)), 0u);
}

// The same pictures drawn whole: the first two fit, the others show as the
// broken-picture mark with their alternative text, and the page says once
// that some pictures are not shown.
TEST_F(WebWindowPageBudget, PicturesPastTheBudgetShowTheirAltTextAndThePageSaysSoOnce) {
  html::TPageBudget budget;
  budget.PicturePixels = 2 * 64 * 64;
  html::ScopedPageBudget scoped(budget);
  const std::vector<QRgb> colours = WritePictures(6);
  std::string page = "<html><body bgcolor=white><p>Pictures of the model</p>";
  for (int i = 0; i < 6; ++i)
    page += "<p><img src=p" + std::to_string(i) + ".png alt=\"picture " + std::to_string(i) + "\">";
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page + "</body></html>"));
  // The page is tall: what is below the window is brought up by the bar.
  std::vector<int> shown(colours.size(), 0);
  for (int pos = 0;; pos += viewer->PaintPanelWidget()->height() / 2) {
    viewer->VScrollBar()->setValue(pos);
    qx::ProcessMessagesNow();
    for (std::size_t i = 0; i < colours.size(); ++i) shown[i] = std::max(shown[i], Pixels(colours[i]));
    if (pos >= viewer->VScrollBar()->maximum()) break;
  }
  EXPECT_EQ(shown[0], 64 * 64);
  EXPECT_EQ(shown[1], 64 * 64);
  for (std::size_t i = 2; i < colours.size(); ++i) EXPECT_EQ(shown[i], 0) << "picture " << i;
  EXPECT_EQ(Told(html::PageCutMessage(html::pcPictures)), 1u);
}

// A page of many elements shows its beginning and says once that it was cut;
// a table wider than a page may hold says so too (it took the whole page
// with it, which was blank and silent before).
TEST_F(WebWindowPageBudget, APageOfManyElementsShowsItsBeginningAndSaysItWasCut) {
  html::TPageBudget budget;
  budget.Sections = 500;
  html::ScopedPageBudget scoped(budget);
  std::string page = "<html><body bgcolor=white><p>Beginning of the page<p>";
  for (int i = 0; i < 2000; ++i) page += "line<br>";
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page + "<p>End of the page</body></html>"));
  EXPECT_GE(viewer->Document->FindText(0, "Beginning of the page", true), 0);
  EXPECT_LT(viewer->Document->FindText(0, "End of the page", true), 0);
  EXPECT_EQ(Told(html::PageCutMessage(html::pcSections)), 1u);
  EXPECT_GT(DarkPixelsAtTop(), 50) << "the beginning is drawn";
}

TEST_F(WebWindowPageBudget, ATableOfTooManyColumnsSaysWhatFailed) {
  html::TPageBudget budget;
  budget.Sections = 2000;
  html::ScopedPageBudget scoped(budget);
  std::string page = "<html><body bgcolor=white><table>";
  for (int row = 0; row < 40; ++row) {
    page += "<tr>";
    for (int col = 0; col < 250; ++col) page += "<td>x";
  }
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page + "</table></body></html>"));
  EXPECT_EQ(Told("Table has too many Columns"), 1u);
  EXPECT_EQ(Told(html::PageCutMessage(html::pcSections)), 1u);
}

// Pages built from what no count of elements covers meet the memory ceiling
// (lowered here, so that small pages show what big ones would): each is cut
// where it passes the ceiling, shows what came before, and says so once.
struct CeilingCase {
  const char* what;
  std::string (*page)();
  std::int64_t bytes;
  const char* hidden;  // text after the cut that must not show
};

std::string Repeated(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}
const char kCeilingBegin[] = "<html><body bgcolor=white><p>Beginning of the page</p>";
const char kCeilingEnd[] = "<p>End of the page</p></body></html>";

const CeilingCase kCeilingCases[] = {
    {"attributes", [] { return kCeilingBegin + ("<p" + Repeated(" a", 40000) + ">after the tag") + kCeilingEnd; },
     400'000, "after the tag"},
    {"row_span_fillers",
     [] {
       return kCeilingBegin + ("<table>" + Repeated("<tr><td rowspan=190>cell", 299) + "<tr><td>lastrow</table>") +
              kCeilingEnd;
     },
     2'000'000, "lastrow"},
    {"text", [] { return kCeilingBegin + ("<p>" + Repeated("lorem ipsum ", 100000)) + kCeilingEnd; }, 1'000'000,
     "End of the page"},
    {"anchor_names_falling",
     [] {
       std::string anchors;
       for (int i = 20000; i > 0; --i) anchors += "<a name=n" + std::to_string(i) + ">" + std::to_string(i) + "</a> ";
       return kCeilingBegin + anchors + kCeilingEnd;
     },
     1'000'000, "End of the page"},
    {"form_controls",
     [] {
       std::string selects;
       for (int i = 0; i < 2000; ++i)
         selects += "<select name=s" + std::to_string(i) + "><option>one<option>two</select>";
       return kCeilingBegin + ("<form>" + selects + "</form>") + kCeilingEnd;
     },
     500'000, "End of the page"},
};

class WebWindowMemoryCeiling : public WebWindowPageBudget, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(WebWindowMemoryCeiling, ThePageIsCutWhereItPassesTheCeilingAndSaysSoOnce) {
  const CeilingCase& c = GetParam();
  html::TPageBudget budget;
  budget.Bytes = c.bytes;
  html::ScopedPageBudget scoped(budget);
  ASSERT_NO_FATAL_FAILURE(StartOnPage(c.page()));
  EXPECT_GE(viewer->Document->FindText(0, "Beginning of the page", true), 0);
  EXPECT_LT(viewer->Document->FindText(0, c.hidden, true), 0);
  EXPECT_LE(viewer->Document->BytesCharged, c.bytes + c.bytes / 4) << "charged within reach of the ceiling";
  EXPECT_EQ(Told(html::PageCutMessage(html::pcMemory)), 1u);
  EXPECT_GT(DarkPixelsAtTop(), 50) << "the beginning is drawn";
}

INSTANTIATE_TEST_SUITE_P(Constructs, WebWindowMemoryCeiling, ::testing::ValuesIn(kCeilingCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A window holds a bounded number of frames in all its nested frame sets,
// whether they come from pages that nest each other or from one document;
// the frame-set reader is held to the page's budget of elements. The first
// frames show, and the window says once what was cut.
struct FrameCase {
  const char* what;
  std::string (*page)();
  html::TPageCut cut;
};

std::string TwentyFramesOf(const std::string& src) {
  std::string set = "<html><frameset rows=\"" + std::string(39, '*') + "\">";
  for (int i = 0; i < 20; ++i) set += "<frame src=" + src + ">";
  return set + "</frameset></html>";
}

const FrameCase kFrameCases[] = {
    {"pages_nesting_each_other",
     [] {
       std::string set = TwentyFramesOf("level1.htm");
       return set.replace(set.find("level1.htm"), 10, "leaf.htm");
     },
     html::pcFrames},
    {"sets_nested_in_one_document",
     [] { return "<html>" + Repeated("<frameset rows=\"*,*\"><frame src=leaf.htm>", 150); }, html::pcFrames},
    {"many_elements",
     [] {
       return "<html><frameset rows=\"*,*\"><frame src=leaf.htm><frame src=leaf.htm><noframes>" +
              Repeated("<b>no frames</b>", 3000) + "</noframes></frameset></html>";
     },
     html::pcElements},
};

class WebWindowFrameBudget : public WebWindowPageBudget, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(WebWindowFrameBudget, TheWindowHoldsBoundedFramesAndSaysSoOnce) {
  const FrameCase& c = GetParam();
  qx::testing::Spit(models_ / "leaf.htm", "<html><body bgcolor=white><p>Leaf page</p></body></html>");
  qx::testing::Spit(models_ / "level2.htm", TwentyFramesOf("leaf.htm"));
  qx::testing::Spit(models_ / "level1.htm", TwentyFramesOf("level2.htm"));
  html::TPageBudget budget;
  budget.Frames = 30;
  budget.Elements = 1000;
  html::ScopedPageBudget scoped(budget);
  ASSERT_NO_FATAL_FAILURE(StartOnPage(c.page()));
  ASSERT_NE(web->FrameViewer1->CurrentSet(), nullptr);
  EXPECT_LE(web->FrameViewer1->CurrentSet()->FramesHeld(), 30);
  EXPECT_GE(viewer->Document->FindText(0, "Leaf page", true), 0) << "the first frame shows its page";
  qx::ProcessMessagesNow();
  EXPECT_EQ(Told(html::PageCutMessage(c.cut)), 1u);
}

INSTANTIATE_TEST_SUITE_P(Constructs, WebWindowFrameBudget, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Pictures count against the window's ceiling with its pages: past it, the
// rest show their alternative text and the page says so once.
TEST_F(WebWindowPageBudget, PicturesPastTheWindowCeilingAreLeftOutAndThePageSaysSoOnce) {
  // The page itself counts what it really holds (a few hundred kilobytes at
  // most for this one): the pictures are large beside it.
  html::TPageBudget budget;
  budget.WindowBytes = 1'200'000;
  html::ScopedPageBudget scoped(budget);
  const std::vector<QRgb> colours = WritePictures(6, 250);
  std::string page = "<html><body bgcolor=white><p>Pictures of the model</p><p>";
  for (int i = 0; i < 6; ++i) page += "<img src=p" + std::to_string(i) + ".png alt=\"picture\"><br>";
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page + "</p></body></html>"));
  int shown = 0;
  for (QRgb c : colours) shown += Pixels(c) > 0 ? 1 : 0;
  EXPECT_GE(shown, 1);
  EXPECT_LT(shown, 6);
  EXPECT_LE(viewer->Document->ImageCache->WindowBytes(), budget.WindowBytes);
  EXPECT_EQ(Told(html::PageCutMessage(html::pcPictures)), 1u);
}

// An animated GIF of two frames of 2 x 2 pixels, each restoring what was
// under it; its LZW codes keep to three bits (a clear code before each pixel).
std::string TwoFrameGif() {
  std::string g = "GIF89a";
  g += std::string("\x02\x00\x02\x00\x81\x00\x00", 7);
  g += std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\x00\x00", 12);
  g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int frame = 0; frame < 2; ++frame) {
    g += std::string("\x21\xF9\x04\x0C\x0A\x00\x00\x00", 8);  // restore to previous, 0.1 s
    g += std::string("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
    std::string data;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
      bits |= static_cast<std::uint32_t>(code) << count;
      count += 3;
      while (count >= 8) {
        data += static_cast<char>(bits & 0xFF);
        bits >>= 8;
        count -= 8;
      }
    };
    for (int p = 0; p < 4; ++p) {
      put(4);
      put(frame);
    }
    put(5);
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    g += '\x02';
    g += static_cast<char>(data.size());
    g += data;
    g += '\0';
  }
  return g + ";";
}

// An animated GIF is read as one whatever its name says, and however often
// it is placed its frames are held once: every placement animates on
// surfaces of its own over the same frames.
TEST_F(WebWindowPageBudget, AnAnimatedPictureNamedAsAnotherKindAnimatesAndItsPlacementsShareItsFrames) {
  qx::testing::Spit(models_ / "spin.png", TwoFrameGif());
  std::string page = "<html><body bgcolor=white><p>Spinning</p><p>";
  for (int i = 0; i < 5; ++i) page += "<img src=spin.png> ";
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page + "</p></body></html>"));
  const auto& animated = viewer->Document->AnimatedImages;
  ASSERT_EQ(animated.size(), 5u);
  for (const html::TGIFImage* gif : animated) {
    ASSERT_EQ(gif->Frames.size(), animated[0]->Frames.size());
    for (std::size_t f = 0; f < gif->Frames.size(); ++f) EXPECT_EQ(gif->Frames[f], animated[0]->Frames[f]);
  }
}

// The application packed in an archive whose index page claims more than a
// document may be: the window says so, where it showed a blank page.
TEST_F(WebWindowPageBudget, AnArchivePageLargerThanADocumentMaySaysSo) {
  namespace fs = std::filesystem;
  const fs::path packed = root_ / "packed";
  qx::testing::ArchiveOptions options;
  options.Key = eng::AppKey;
  qx::testing::ArchiveMember model{"macro.QX1", qx::testing::Slurp(models_ / "macro.QX1"), 4, 2, {}, {}, {}, {}};
  qx::testing::ArchiveMember index{"index.htm", "<html><body>small</body></html>", 2, 0, {}, {}, {}, {}};
  index.ExpandedSize = 65 << 20;
  qx::testing::Spit(packed / "macro.QX0", qx::testing::WriteArchive({model, index}, options));
  ASSERT_NO_FATAL_FAILURE(StartSample({(packed / "macro.QX0").string(), "+macro"}));
  html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
  ASSERT_NE(v, nullptr);
  EXPECT_GE(v->Document->FindText(0, "larger than 64 MiB", true), 0);
  EXPECT_GE(v->Document->FindText(0, "index.htm", false), 0);
}

// ---- a page of many form controls ----------------------------------------------------------

// Only the controls in view have widgets of their own; what the user types
// and chooses stays through scrolls away and back, Tab goes on in the
// page's order and brings each control into view, and Reset reaches every
// control, those never shown too.
TEST_F(WebWindowPageBudget, APageOfManyControlsKeepsWhatWasTypedThroughScrollsTabAndReset) {
  constexpr int kRows = 200;
  std::string page = "<html><body bgcolor=white><form>";
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    page += "<p>Row " + n + " <input name=e" + n + " value=v" + n + "> <select name=s" + n +
            "><option>one<option>two<option>three</select></p>";
  }
  page += "<p><input type=reset value=Reset></p></form></body></html>";
  ASSERT_NO_FATAL_FAILURE(StartOnPage(page));
  const auto control = [&](int i) { return (*viewer->FormControls())[static_cast<std::size_t>(i)]; };
  const auto window = [&](int i) -> html::THtmlQtFormWindow& {
    return *static_cast<html::THtmlQtFormWindow*>(control(i)->Control.get());
  };
  const int total = static_cast<int>(viewer->FormControls()->size());
  ASSERT_EQ(total, 2 * kRows + 1);
  const auto settle = [] {
    qx::ProcessMessagesNow();
    qx::ProcessMessagesNow();
  };
  const auto scrollTo = [&](int value) {
    viewer->VScrollBar()->setValue(value);
    settle();
  };
  const auto focused = [&] {
    for (int i = 0; i < total; ++i)
      if (control(i)->WindowHasFocus()) return i;
    return -1;
  };
  EXPECT_GT(html::THtmlQtFormWindow::WidgetCount(), 0);
  EXPECT_LT(html::THtmlQtFormWindow::WidgetCount(), total / 4) << "only the controls in view";

  // Typed into the first edit, "three" chosen by keys in the first list.
  ASSERT_TRUE(window(0).HasWidget());
  QWidget* edit = window(0).FocusWidget();
  // (Activated once the sample's own windows have had their turn.)
  web->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return web->isActiveWindow(); }, 30000));
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_EQ(focused(), 0);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, "typed");
  QTest::keyClick(edit, Qt::Key_Tab);
  settle();
  ASSERT_EQ(focused(), 1);
  QTest::keyClick(window(1).FocusWidget(), Qt::Key_Down);
  QTest::keyClick(window(1).FocusWidget(), Qt::Key_Down);

  // Away to the bottom by the scroll bar, which takes the focus to the
  // page: both widgets go, and both controls keep what they hold.
  scrollTo(viewer->VScrollBar()->maximum());
  EXPECT_EQ(focused(), -1);
  EXPECT_FALSE(window(0).HasWidget());
  EXPECT_FALSE(window(1).HasWidget());
  EXPECT_EQ(control(0)->Control->Text(), "typed");
  EXPECT_EQ(control(1)->Control->Text(), "three");
  EXPECT_LT(html::THtmlQtFormWindow::WidgetCount(), total / 4);
  // And back: the edit and the list show them again.
  scrollTo(0);
  ASSERT_TRUE(window(0).HasWidget());
  EXPECT_EQ(static_cast<QLineEdit*>(window(0).FocusWidget())->text(), "typed");
  EXPECT_TRUE(window(0).Widget()->isVisible());
  EXPECT_EQ(static_cast<QComboBox*>(window(1).Widget())->currentText(), "three");

  // A jump the page makes itself leaves the focus where it is: the focused
  // list keeps its widget out of view, and the keyboard reaches it there.
  QTest::mouseClick(window(0).FocusWidget(), Qt::LeftButton);
  QTest::keyClick(window(0).FocusWidget(), Qt::Key_Tab);
  settle();
  ASSERT_EQ(focused(), 1);
  viewer->SetVScrollPos(viewer->DocumentHeight());
  settle();
  EXPECT_FALSE(window(0).HasWidget());
  ASSERT_TRUE(window(1).HasWidget());
  EXPECT_EQ(focused(), 1);
  QTest::keyClick(window(1).FocusWidget(), Qt::Key_Up);
  EXPECT_EQ(control(1)->Control->Text(), "two");

  // Tab goes on row by row, far below the first screen, each control in view.
  QWidget* panel = viewer->PaintPanelWidget();
  for (int i = 2; i <= 60; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    ASSERT_EQ(focused(), i);
    const QWidget* w = window(i).Widget();
    EXPECT_TRUE(w->isVisible()) << i;
    EXPECT_TRUE(panel->rect().intersects(w->geometry())) << i;
  }
  EXPECT_GT(viewer->VScrollPos(), 0);
  EXPECT_LT(html::THtmlQtFormWindow::WidgetCount(), total / 4);

  // Reset, clicked at the page's end, puts back every control's value.
  scrollTo(viewer->VScrollBar()->maximum());
  ASSERT_TRUE(window(total - 1).HasWidget());
  QTest::mouseClick(window(total - 1).Widget(), Qt::LeftButton);
  settle();
  const std::vector<std::string> values = viewer->Document->Forms[0]->SaveValues();
  ASSERT_EQ(values.size(), static_cast<std::size_t>(2 * kRows));
  for (int i = 0; i < kRows; ++i) {
    EXPECT_EQ(values[static_cast<std::size_t>(2 * i)], "e" + std::to_string(i) + "=v" + std::to_string(i));
    EXPECT_EQ(values[static_cast<std::size_t>(2 * i + 1)], "s" + std::to_string(i) + "=one");
  }
  scrollTo(0);
  EXPECT_EQ(static_cast<QLineEdit*>(window(0).FocusWidget())->text(), "v0");
}

// Addresses typed through "WWW" whose server answers but gives no page: the
// page says what failed, and only a server that cannot be reached asks about
// the Internet.
TEST_F(WebWindowInTheProgram, APageTheServerDidNotGiveSaysWhatFailed) {
  THttpWebSource webSource;
  ScopedWebSource installed(webSource);
  StartSample();
  std::vector<qx::test::LoopbackPeer::Script> moves;
  for (int i = 0; i <= THttpClient::kMaxRelocations; ++i)
    moves.push_back(qx::test::AnswerOnce("HTTP/1.0 302 Found\r\nLocation: /moved" + std::to_string(i) +
                                         ".htm\r\nContent-Length: 0\r\n\r\n"));
  const struct {
    std::vector<qx::test::LoopbackPeer::Script> scripts;
    std::string shows;
  } cases[] = {
      {{qx::test::AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot here!")}, "404: Not found"},
      {{qx::test::AnswerOnce("<p>an old server's page</p>\r\n")},
       "502: The server's answer is not HTTP: it has no status line"},
      {moves, "302: The page moved more than 20 times"},
  };
  web->ToggleToolBar();
  qx::ProcessMessagesNow();
  for (const auto& c : cases) {
    qx::test::LoopbackPeer peer(c.scripts);
    ui_.AnswerInput(true, "127.0.0.1:" + peer.PortText() + "/news.htm");
    qx::testing::ClickOn(web->ToolButton("WWW"));
    qx::ProcessMessagesNow();
    html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
    ASSERT_NE(v, nullptr);
    EXPECT_GE(v->Document->FindText(0, c.shows, true), 0) << c.shows;
    EXPECT_LT(v->Document->FindText(0, "Are you connected to the Internet?", true), 0) << c.shows;
    ASSERT_TRUE(peer.WaitDone());
  }
  EXPECT_TRUE(Messages().empty());
}

// The sample application among hostile neighbours, set up as an outsider
// would: a private folder beside it, a folder link and a file link inside it
// that lead there, a sibling folder whose name differs from the
// application's only in case, and pages in a sub-folder. The index page
// carries links that try each road out. What the program opens, creates or
// writes in the private folder, the sibling and the folder above them both is
// watched by the system.
class WebWindowAmongHostileNeighbours : public WebWindowInTheProgram {
 protected:
  void SetUp() override {
    WebWindowInTheProgram::SetUp();
    namespace fs = std::filesystem;
    using qx::testing::Slurp;
    using qx::testing::Spit;
    private_ = root_ / "private";
    sibling_ = root_ / "models" / "MACRO";
    Spit(private_ / "private.htm", "<html><head><title>Private</title></head><body>secret contents</body></html>");
    fs::create_directories(sibling_);
    fs::copy_file(models_ / "sketch.png", sibling_ / "CASE.png");
    fs::create_directory_symlink(private_, models_ / "deep");
    fs::create_symlink(private_ / "private.htm", models_ / "outlink.htm");
    Spit(models_ / "pages" / "links.htm",
         "<html><head><title>Links</title></head><body><p><a href=\"other.htm\">The other page</a></p></body></html>");
    Spit(models_ / "pages" / "other.htm", "<html><head><title>Other</title></head><body><p>other</p></body></html>");
    std::string index = Slurp(models_ / "index.htm");
    index.insert(index.find("</body>"),
                 "<p><img src=\"../MACRO/CASE.png\" width=20 height=20> <a href=\"" +
                     (private_ / "private.htm").string() +
                     "\">Private by its path</a> <a href=\"../../private/private.htm\">Private by climbing</a> "
                     "<a href=\"..\\..\\private\\private.htm\">Private by backslashes</a> "
                     "<a href=\"outlink.htm\">Private by a file link</a> "
                     "<a href=\"deep/private.htm\">Private by a folder link</a> "
                     "<a href=\"pages/links.htm\">Pages in a folder</a> "
                     "<a href=\"VIEW:Case_Grid\">Case Grid</a> <a href=\"VIEW:Climb_Grid\">Climb Grid</a></p>\n");
    Spit(models_ / "index.htm", index);
    ASSERT_TRUE(watch_.Add(private_.string()));
    ASSERT_TRUE(watch_.Add(sibling_.string()));
    ASSERT_TRUE(watch_.Add(root_.string()));
  }
  // Replaces the first Old in the sample's model file.
  void EditModelFile(const std::string& old, const std::string& replacement) {
    std::string text = qx::testing::Slurp(models_ / "macro.QX1");
    const std::size_t at = text.find(old);
    ASSERT_NE(at, std::string::npos) << old;
    text.replace(at, old.size(), replacement);
    qx::testing::Spit(models_ / "macro.QX1", text);
  }
  std::string Title() const { return web->FrameViewer1->GetDocumentTitle(); }

  std::filesystem::path private_, sibling_;
  qx::testing::OpenWatch watch_;
};

// A click on a link that leads outside the application shows why, whatever
// road the address takes; no file outside is opened (the picture in the
// folder whose name differs only in case neither).
TEST_F(WebWindowAmongHostileNeighbours, LinksOutOfTheApplicationShowWhyAndOpenNothing) {
  ASSERT_NO_FATAL_FAILURE(StartSample());
  const std::string index = Title();
  for (const char* text : {"Private by its path", "Private by climbing", "Private by backslashes",
                           "Private by a file link", "Private by a folder link"}) {
    ClickLink(text);
    EXPECT_EQ(Title(), "Not shown") << text;
    html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
    ASSERT_NE(v, nullptr);
    EXPECT_LT(v->Document->FindText(0, "secret contents", false), 0) << text;
    QTest::keyClick(web, Qt::Key_Left);  // back to the index page
    qx::ProcessMessagesNow();
    ASSERT_EQ(Title(), index) << text;
  }
  EXPECT_EQ(watch_.Touched(), std::vector<std::string>{});
  EXPECT_TRUE(Messages().empty());
}

// A relative link on a page in a folder opens the page beside it, whatever
// the program's working folder holds.
TEST_F(WebWindowAmongHostileNeighbours, ARelativeLinkOpensThePageBesideTheOneThatHoldsIt) {
  qx::testing::Spit(std::filesystem::current_path() / "other.htm", "");  // a decoy in the working folder
  ASSERT_NO_FATAL_FAILURE(StartSample());
  ClickLink("Pages in a folder");
  EXPECT_EQ(Title(), "Links");
  ClickLink("The other page");
  EXPECT_EQ(Title(), "Other");
  EXPECT_EQ(web->FrameViewer1->GetCurrentFile(), (models_ / "pages" / "other.htm").string());
  EXPECT_TRUE(Messages().empty());
  std::filesystem::remove(std::filesystem::current_path() / "other.htm");
}

// A model file whose document names a page outside the application: the
// window opens on the reason, not on the page.
TEST_F(WebWindowAmongHostileNeighbours, ADocumentRecordOutsideTheApplicationShowsWhy) {
  ASSERT_NO_FATAL_FAILURE(EditModelFile("%MODEL%index.htm", "%MODEL%../../private/private.htm"));
  ASSERT_TRUE(shell::StartProgram(ProgramPath(), SampleWords()));
  shell::RtgForm()->Show();
  qx::TTimer::AdvanceTimers(1000);
  qx::ProcessMessagesNow();
  const auto windows = WebWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->FrameViewer1->GetDocumentTitle(), "Not shown");
  EXPECT_EQ(watch_.Touched(), std::vector<std::string>{});
}

// Data grids whose model file names a data table outside the application (a
// folder link and "..", a sibling folder that differs only in case, plain
// ".."): "Save Data", chosen from the grid's menu, refuses and writes nothing
// anywhere, and the table is never read from there either.
TEST_F(WebWindowAmongHostileNeighbours, SaveDataWritesNothingOutsideTheApplication) {
  const std::string place = "  0.000000  0.550000  1.000000  1.000000\r\n";
  const auto grid = [](const std::string& name, const std::string& table) {
    return "DATABASE\r\n" + name + "," + table +
           "\r\ngraphs.htm\r\nAbsolute      1    40\r\nPeriod\r\n\r\nT  ByCase\r\nA\r\n\r\nY\r\nC\r\n\r\n";
  };
  ASSERT_NO_FATAL_FAILURE(
      EditModelFile("National Accounts,Accounts\r\ngraphs.htm\r\nAbsolute      1    40\r\nPeriod\r\n\r\nT \r\n",
                    "National Accounts,deep/../pwned\r\ngraphs.htm\r\nAbsolute      1    40\r\n"
                    "Period\r\n\r\nT  ByCase\r\n"));
  ASSERT_NO_FATAL_FAILURE(EditModelFile(
      "SCREEN\r\n", grid("Case Grid", "../MACRO/CASE") + grid("Climb Grid", "../../private/escaped") + "SCREEN\r\n"));
  ASSERT_NO_FATAL_FAILURE(
      EditModelFile("National Accounts\r\n" + place,
                    "National Accounts\r\n" + place + "Case Grid\r\n" + place + "Climb Grid\r\n" + place));
  ASSERT_NO_FATAL_FAILURE(StartSample());
  for (const char* name : {"National Accounts", "Case Grid", "Climb Grid"}) {
    ClickLink(name);
    auto* view = dynamic_cast<shell::TGraphObject*>(eng::FindObject(name, eng::ObjectType::TimeView));
    ASSERT_NE(view, nullptr) << name;
    ASSERT_NE(view->Form2, nullptr) << name;
    shell::TTgf2Form* form = view->Form2;
    QMenu* shown = nullptr;
    TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
    QWidget* cells = form->Grid2->viewport();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(40, 30), cells->mapToGlobal(QPoint(40, 30)));
    QApplication::sendEvent(cells, &menu);
    SetPopupShower(old);
    ASSERT_NE(shown, nullptr) << name;
    ui_.Clear();
    bool chosen = false;
    for (QAction* a : shown->actions())
      if (a->text() == "Save Data" && a->isVisible()) {
        a->trigger();
        chosen = true;
      }
    qx::ProcessMessagesNow();
    ASSERT_TRUE(chosen) << name;
    ASSERT_EQ(Messages().size(), 1u) << name;
    EXPECT_NE(Messages()[0].find("lies outside the model folder"), std::string::npos) << Messages()[0];
  }
  EXPECT_EQ(watch_.Touched(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(root_ / "pwned.dat"));
  EXPECT_FALSE(std::filesystem::exists(sibling_ / "CASE.dat"));
  EXPECT_FALSE(std::filesystem::exists(private_ / "escaped.dat"));
}

// ---- the ceiling counts what a page really holds ---------------------------------------

// Pages built from structures that once said too little of what they cost
// (the fillers of column spans, linked style sheets, the class texts of an
// element's style, a list's options, an image map's coordinates), alone or
// in frames, reached through a link of the index page as a user reaches
// them, under a lowered ceiling: each is cut, the user is told once, and
// what the process holds afterwards (what the heap says it holds, not what
// the page was charged) stays within the window's ceiling, besides the
// pages' own texts.
struct RealCeilingCase {
  const char* what;
  // Writes what the page pulls in; returns the page.
  std::string (*write)(const std::filesystem::path& folder);
  const char* hidden;  // text after the cut that no frame shows; null when the page is whole
};

constexpr std::int64_t kRealPageBytes = 4 << 20;
constexpr std::int64_t kRealWindowBytes = 6 << 20;

std::string FramesOf(const std::string& src, int count) {
  std::string set = "<html><frameset cols=\"" + Repeated("*,", count - 1) + "*\">";
  for (int i = 0; i < count; ++i) set += "<frame src=" + src + ">";
  return set + "</frameset></html>";
}

const RealCeilingCase kRealCeilingCases[] = {
    {"column_span_fillers",
     [](const std::filesystem::path&) {
       return kCeilingBegin +
              ("<table>" + Repeated("<tr><td colspan=199 rowspan=2>c", 2000) + "<tr><td>lastrow</table>") + kCeilingEnd;
     },
     "lastrow"},
    {"one_sheet_linked_a_hundred_times",
     [](const std::filesystem::path& folder) {
       std::string sheet;
       for (int i = 0; i < 200000; ++i) sheet += "p.c" + std::to_string(i) + " { color: red }\n";
       qx::testing::Spit(folder / "big.css", sheet);
       return "<html><head>" + Repeated("<link rel=stylesheet href=big.css>", 100) + "</head>" + (kCeilingBegin + 6) +
              kCeilingEnd;
     },
     nullptr},
    {"class_names_in_frames",
     [](const std::filesystem::path& folder) {
       const std::string names = Repeated("cls ", 12500);
       qx::testing::Spit(folder / "frame.htm",
                         kCeilingBegin + Repeated("<span class=\"" + names + "\">x</span>", 200) + kCeilingEnd);
       return FramesOf("frame.htm", 4);
     },
     "End of the page"},
    {"options_in_frames",
     [](const std::filesystem::path& folder) {
       qx::testing::Spit(
           folder / "frame.htm",
           kCeilingBegin +
               ("<form><select size=5>" + Repeated("<option>" + std::string(200, 'o'), 20000) + "</select></form>") +
               kCeilingEnd);
       return FramesOf("frame.htm", 2);
     },
     "End of the page"},
    {"map_coordinates_in_frames",
     [](const std::filesystem::path& folder) {
       qx::testing::Spit(
           folder / "frame.htm",
           kCeilingBegin +
               ("<map name=m>" +
                Repeated("<area shape=poly href=x.htm coords=\"" + Repeated("1,2,", 150) + "\">", 12000) + "</map>") +
               kCeilingEnd);
       return FramesOf("frame.htm", 2);
     },
     "End of the page"},
    {"long_pages_in_frames",
     [](const std::filesystem::path& folder) {
       // A comment costs the parse next to nothing: only the room the
       // window gives a frame's page stops it being read whole.
       qx::testing::Spit(folder / "frame.htm",
                         kCeilingBegin + ("<!--" + std::string(2 << 20, 'c') + "-->") + kCeilingEnd);
       return FramesOf("frame.htm", 3);
     },
     "End of the page"},
};

class WebWindowRealCeiling : public WebWindowPageBudget, public ::testing::WithParamInterface<RealCeilingCase> {};

TEST_P(WebWindowRealCeiling, EachConstructIsCutAtWhatItReallyHolds) {
  const RealCeilingCase& c = GetParam();
  html::TPageBudget budget;
  budget.Bytes = kRealPageBytes;
  budget.WindowBytes = kRealWindowBytes;
  html::ScopedPageBudget scoped(budget);
  const std::string big = c.write(models_);
  qx::testing::Spit(models_ / "big.htm", big);
  std::int64_t texts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(models_))
    if (entry.path().extension() == ".htm" || entry.path().extension() == ".css")
      texts += static_cast<std::int64_t>(entry.file_size());
  ASSERT_NO_FATAL_FAILURE(
      StartOnPage("<html><body bgcolor=white><p><a href=big.htm>Open the big page</a></p></body></html>"));
  const std::int64_t before = html::HeldBytes();
  ClickLink("Open the big page");
  qx::ProcessMessagesNow();
  const std::int64_t after = html::HeldBytes();

  EXPECT_EQ(Told(html::PageCutMessage(html::pcMemory)), 1u) << c.what;
  std::vector<html::TPageViewerWidget*> frames;
  for (int i = 0; i < web->FrameViewer1->GetViewerCount(); ++i) frames.push_back(web->FrameViewer1->GetViewer(i));
  ASSERT_FALSE(frames.empty());
  EXPECT_GE(frames[0]->Document->FindText(0, "Beginning of the page", true), 0) << c.what;
  if (c.hidden) {
    for (html::TPageViewerWidget* frame : frames) EXPECT_LT(frame->Document->FindText(0, c.hidden, true), 0) << c.what;
  }
  // What the window holds now, measured by the heap: its ceiling, with room
  // for the page texts each frame keeps and what passed the last measure.
  const auto framesShowing = static_cast<std::int64_t>(frames.size());
  EXPECT_LE(after - before, kRealWindowBytes + 2 * texts * framesShowing + (4 << 20)) << c.what;
  for (html::TPageViewerWidget* frame : frames)
    EXPECT_LE(frame->Document->BytesCharged, kRealPageBytes + (2 << 20)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Constructs, WebWindowRealCeiling, ::testing::ValuesIn(kRealCeilingCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A rule with ancestors whose selector is long, reached by spans of four
// hundred classes in two frames: the rule's selector is cut once and shared
// by every kind of element that reaches it, so the window holds about what
// its sheets say, not a copy of the selector for each kind.
TEST_F(WebWindowPageBudget, ALongSelectorIsHeldOnceWhateverReachesIt) {
  html::TPageBudget budget;
  budget.Bytes = kRealPageBytes;
  budget.WindowBytes = kRealWindowBytes;
  html::ScopedPageBudget scoped(budget);
  std::string spans;
  for (int i = 0; i < 400; ++i) spans += "<span class=k" + std::to_string(i) + ">x</span>";
  const std::string frame = "<html><head><style>" + Repeated("p ", 50000) + "span { color: red }</style></head>" +
                            (kCeilingBegin + 6) + spans + kCeilingEnd;
  qx::testing::Spit(models_ / "frame.htm", frame);
  qx::testing::Spit(models_ / "big.htm", FramesOf("frame.htm", 2));
  ASSERT_NO_FATAL_FAILURE(
      StartOnPage("<html><body bgcolor=white><p><a href=big.htm>Open the big page</a></p></body></html>"));
  const std::int64_t before = html::HeldBytes();
  ClickLink("Open the big page");
  qx::ProcessMessagesNow();
  const std::int64_t after = html::HeldBytes();
  ASSERT_EQ(web->FrameViewer1->GetViewerCount(), 2);
  for (int i = 0; i < 2; ++i) {
    html::TPageViewerWidget* shown = web->FrameViewer1->GetViewer(i);
    EXPECT_GE(shown->Document->FindText(0, "End of the page", true), 0) << "frame " << i << " was cut";
  }
  // Each frame keeps its text and its sheet; 400 copies of a 100 KB
  // selector would be 40 MB a frame.
  EXPECT_LE(after - before, kRealWindowBytes) << "two frames of a long selector hold " << (after - before) << " bytes";
}

// A style element after most of what a page may hold, whose selector
// (100 KB) and the key made of it would pass what is left: the sheet is cut
// while the selector is read, before it grows past the room, the user is
// told once, the page goes on after the sheet, and the heap holds nothing of
// the dropped rule afterwards. (The room a page's text is read in keeps a
// page of a long selector alone under the ceiling.)
TEST_F(WebWindowPageBudget, ASelectorLongerThanThePageHasRoomForIsCutAsItIsRead) {
  html::TPageBudget budget;
  budget.Bytes = 1 << 20;
  budget.WindowBytes = kRealWindowBytes;
  html::ScopedPageBudget scoped(budget);
  const std::string selector = Repeated("p ", 50'000);
  const std::string page = kCeilingBegin + Repeated("<b>x</b>", 3200) + "<style>em { color: red } " + selector +
                           "{ color: blue }</style>" + kCeilingEnd;
  qx::testing::Spit(models_ / "big.htm", page);
  ASSERT_NO_FATAL_FAILURE(
      StartOnPage("<html><body bgcolor=white><p><a href=big.htm>Open the big page</a></p></body></html>"));
  const std::int64_t before = html::HeldBytes();
  ClickLink("Open the big page");
  qx::ProcessMessagesNow();
  const std::int64_t after = html::HeldBytes();
  html::TSectionList* shown = web->FrameViewer1->GetViewer(0)->Document.get();
  EXPECT_EQ(Told(html::PageCutMessage(html::pcMemory)), 1u);
  EXPECT_GE(shown->FindText(0, "End of the page", true), 0) << "the page goes on after the cut sheet";
  EXPECT_NE(shown->Styles->FindRule("em"), nullptr) << "the rule before the cut stays";
  for (const auto& entry : *shown->Styles) EXPECT_LT(entry.first.size(), 1000u) << "the long rule was kept";
  EXPECT_LE(shown->BytesCharged, budget.Bytes);
  EXPECT_LE(after - before, 2 * static_cast<std::int64_t>(page.size()) + budget.Bytes);
}

// A structure no charge knows (a long link address, which each piece of the
// link's text keeps) is cut all the same: what the heap holds for the page
// passes the ceiling, whatever the estimates say.
TEST_F(WebWindowPageBudget, AStructureNoChargeKnowsIsCutByWhatTheHeapHolds) {
  html::TPageBudget budget;
  budget.Bytes = kRealPageBytes;
  budget.WindowBytes = kRealWindowBytes;
  html::ScopedPageBudget scoped(budget);
  const std::string address = "x.htm?" + std::string(20000, 'q');
  qx::testing::Spit(models_ / "big.htm",
                    kCeilingBegin +
                        Repeated("<a href=\"" + address + "\">" + Repeated("<b>x</b>y ", 100) + "</a> ", 25) +
                        kCeilingEnd);
  ASSERT_NO_FATAL_FAILURE(
      StartOnPage("<html><body bgcolor=white><p><a href=big.htm>Open the big page</a></p></body></html>"));
  const std::int64_t before = html::HeldBytes();
  ClickLink("Open the big page");
  qx::ProcessMessagesNow();
  const std::int64_t after = html::HeldBytes();
  html::TSectionList* page = web->FrameViewer1->GetViewer(0)->Document.get();
  EXPECT_LT(page->BytesEstimated(), kRealPageBytes) << "the estimates alone would not cut it";
  EXPECT_GE(page->BytesHeld, kRealPageBytes) << "what the page really holds does";
  EXPECT_LT(page->FindText(0, "End of the page", true), 0);
  EXPECT_EQ(Told(html::PageCutMessage(html::pcMemory)), 1u);
  EXPECT_LE(after - before, kRealWindowBytes + (4 << 20));
}

// A page over HTTP linking a sheet longer than the page has room for: the
// server's answer is refused at its announced length, the refusal is not read
// as rules (a sheet that came cut would be), and the user is told once that
// the page was cut, as for a sheet read from a file.
TEST_F(WebWindowPageBudget, ASheetRefusedForItsSizeOverHttpCutsThePageAndIsNotReadAsRules) {
  html::TPageBudget budget;
  budget.Bytes = kRealPageBytes;
  budget.WindowBytes = kRealWindowBytes;
  html::ScopedPageBudget scoped(budget);
  THttpWebSource webSource;
  ScopedWebSource installed(webSource);
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  const std::string page =
      "<html><head><link rel=stylesheet href=big.css></head><body><p>Beginning of the page</p></body></html>";
  const std::string sheet = Repeated("p { color: red }\n", 1000);
  qx::test::LoopbackPeer peer({
      qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                           std::to_string(page.size()) + "\r\n\r\n" + page),
      // It says it is far longer than it is: the length decides the refusal.
      qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Type: text/css\r\nContent-Length: " +
                           std::to_string(kRealPageBytes) + "\r\n\r\n" + sheet),
  });
  web->ToggleToolBar();
  qx::ProcessMessagesNow();
  ui_.AnswerInput(true, "127.0.0.1:" + peer.PortText() + "/page.htm");
  const std::size_t rulesBefore = viewer->Document->Styles ? viewer->Document->Styles->Count() : 0;
  qx::testing::ClickOn(web->ToolButton("WWW"));
  qx::ProcessMessagesNow();
  ASSERT_TRUE(peer.WaitDone());
  html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
  ASSERT_NE(v, nullptr);
  EXPECT_GE(v->Document->FindText(0, "Beginning of the page", true), 0);
  EXPECT_EQ(Told(html::PageCutMessage(html::pcMemory)), 1u);
  // The page's rules are the defaults alone: nothing of the answer (the
  // refusal's text, or the rules before it) was read.
  EXPECT_LE(v->Document->Styles->Count(), rulesBefore);
}

// While a slow server holds a sheet the page links, the program answers the
// user: the web window repaints, and a click on the main window's "File"
// opens its menu; the page comes once the sheet has come.
TEST_F(WebWindowPageBudget, TheProgramAnswersWhileASlowServerSendsASheet) {
  // The program's own loop: its HTTP clients wait on the window loop.
  TQtDispatcher dispatcher;
  THttpWebSource webSource(&dispatcher);
  ScopedWebSource installed(webSource);
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  shell::TRtgForm* rtg = shell::RtgForm();
  ASSERT_NE(rtg, nullptr);
  rtg->show();
  TMenuItem* file = rtg->MainMenu1->Items()->Find("File");
  ASSERT_NE(file, nullptr);
  const std::string page =
      "<html><head><link rel=stylesheet href=slow.css></head><body><p>Beginning of the page</p></body></html>";
  std::atomic<bool> release{false};
  qx::test::LoopbackPeer peer({
      qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                           std::to_string(page.size()) + "\r\n\r\n" + page),
      qx::test::AnswerWhenReleased("HTTP/1.0 200 OK\r\nContent-Type: text/css\r\n\r\np { color: red }\r\n", release),
  });
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  web->installEventFilter(&paints);
  // Once the sheet is asked for, and while it is held: a repaint asked for,
  // then the menu clicked open and closed, then the sheet let go.
  int step = 0;
  int paintsWhileHeld = 0;
  bool menuOpened = false;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (peer.Accepted() < 2 || release) return;
    if (step == 0) {
      paints.count = 0;
      web->update();
    } else if (step >= 3) {
      paintsWhileHeld = paints.count;
      QMenuBar* bar = rtg->MainMenu1->Bar();
      qx::testing::ClickAt(bar, bar->actionGeometry(file->Action()).center());
      auto* popup = dynamic_cast<TMenuWindow*>(file->SubMenu());
      menuOpened = popup != nullptr && popup->isVisible();
      if (popup) popup->close();
      release = true;
    }
    ++step;
  });
  watch.start();
  web->ToggleToolBar();
  qx::ProcessMessagesNow();
  ui_.AnswerInput(true, "127.0.0.1:" + peer.PortText() + "/page.htm");
  qx::testing::ClickOn(web->ToolButton("WWW"));
  // A hang, not a speed, fails here: the sheet is let go from the loop the
  // fetch keeps running.
  QDeadlineTimer hang(30000);
  while (!release && !hang.hasExpired()) qx::ProcessMessagesNow();
  release = true;
  watch.stop();
  web->removeEventFilter(&paints);
  ASSERT_TRUE(peer.WaitDone());
  qx::ProcessMessagesNow();
  EXPECT_GT(paintsWhileHeld, 0) << "the web window did not repaint while the sheet was awaited";
  EXPECT_TRUE(menuOpened) << "the File menu did not open while the sheet was awaited";
  html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
  ASSERT_NE(v, nullptr);
  EXPECT_GE(v->Document->FindText(0, "Beginning of the page", true), 0);
}

}  // namespace
}  // namespace qx::documents

namespace qx::documents {
namespace {

// A long style sheet over HTTP lets the program answer while it is read, not
// only while it arrives: the File menu opens while the sheet's rules are
// being added, and closing the web window meanwhile is safe (the window goes
// once the page is read). The pump is let run at every chance.
class WebWindowLongSheet : public WebWindowPageBudget {
 protected:
  void SetUp() override {
    WebWindowPageBudget::SetUp();
    qx::SetPumpClock([] {
      static std::int64_t now = 0;
      return now += 2 * qx::kPumpIntervalMs;
    });
  }
  void TearDown() override {
    qx::SetPumpClock(nullptr);
    WebWindowPageBudget::TearDown();
  }
  // Loads a page over HTTP that links a sheet of many rules; Step runs on
  // the window loop's turns while the sheet's rules are being added.
  void LoadWhileReading(const std::function<void()>& step) {
    TQtDispatcher dispatcher;
    THttpWebSource webSource(&dispatcher);
    ScopedWebSource installed(webSource);
    ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
    const std::size_t rulesAtStart = viewer->Document->Styles->Count();
    std::string sheet;
    for (int i = 0; i < 60000; ++i) sheet += "p.c" + std::to_string(i) + " { color: red }\r\n";
    const std::string page =
        "<html><head><link rel=stylesheet href=long.css></head><body><p>Beginning of the page</p></body></html>";
    qx::test::LoopbackPeer peer({
        qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             std::to_string(page.size()) + "\r\n\r\n" + page),
        qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Type: text/css\r\nContent-Length: " +
                             std::to_string(sheet.size()) + "\r\n\r\n" + sheet),
    });
    QPointer<TWeb1Form> window(web);
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!window || html::THtmlParser::ParsesRunning() == 0) return;
      html::TPageViewerWidget* shown = window->FrameViewer1->GetViewer(0);
      if (shown == nullptr || !shown->Document->Styles) return;
      const std::size_t rules = shown->Document->Styles->Count();
      if (rules <= rulesAtStart + 100 || rules >= rulesAtStart + 59000) return;
      watch.stop();
      readingSeen = true;
      step();
    });
    watch.start();
    web->ToggleToolBar();
    qx::ProcessMessagesNow();
    ui_.AnswerInput(true, "127.0.0.1:" + peer.PortText() + "/page.htm");
    qx::testing::ClickOn(web->ToolButton("WWW"));
    watch.stop();
    ASSERT_TRUE(peer.WaitDone());
    qx::ProcessMessagesNow();
  }
  bool readingSeen = false;
};

TEST_F(WebWindowLongSheet, TheFileMenuOpensWhileASheetIsRead) {
  bool menuOpened = false;
  ASSERT_NO_FATAL_FAILURE(LoadWhileReading([&] {
    shell::TRtgForm* rtg = shell::RtgForm();
    ASSERT_NE(rtg, nullptr);
    rtg->show();
    TMenuItem* file = rtg->MainMenu1->Items()->Find("File");
    ASSERT_NE(file, nullptr);
    QMenuBar* bar = rtg->MainMenu1->Bar();
    qx::testing::ClickAt(bar, bar->actionGeometry(file->Action()).center());
    auto* popup = dynamic_cast<TMenuWindow*>(file->SubMenu());
    menuOpened = popup != nullptr && popup->isVisible();
    if (popup) popup->close();
  }));
  EXPECT_TRUE(readingSeen) << "no turn of the window loop came while the sheet was read";
  EXPECT_TRUE(menuOpened) << "the File menu did not open while the sheet was read";
  html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(0);
  ASSERT_NE(v, nullptr);
  EXPECT_GE(v->Document->FindText(0, "Beginning of the page", true), 0);
  EXPECT_GE(v->Document->Styles->Count(), 60000u) << "the whole sheet was read";
}

TEST_F(WebWindowLongSheet, ClosingTheWindowWhileASheetIsReadIsSafe) {
  QPointer<TWeb1Form> window;
  ASSERT_NO_FATAL_FAILURE(LoadWhileReading([&] {
    window = web;
    web->Close();
  }));
  EXPECT_TRUE(readingSeen) << "no turn of the window loop came while the sheet was read";
  ExpectGoneOnceTheFetchEnds(window);
}

}  // namespace
}  // namespace qx::documents

namespace qx::documents {
namespace {

// Every fetch made for a page over HTTP keeps the window's messages running
// while a slow server holds it, and the user may close the web window
// meanwhile: the page itself, a frame's page, a sheet the page or a frame's page links,
// a picture, the page's background picture. Closing is safe whichever
// fetch waits (the window goes once the fetch is over), and the window that
// was not closed shows the page once the server answers.
struct HeldFetchCase {
  const char* what;
  // The answers in the order they are asked for; the last one is held.
  std::vector<std::string> bodies;
};

std::string HttpAnswer(const std::string& body) {
  const bool css = body.find('{') != std::string::npos && body.find('<') == std::string::npos;
  return "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(css ? "text/css" : "text/html") +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string PictureBytes() {
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(qRgb(200, 40, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

const HeldFetchCase kHeldFetchCases[] = {
    {"ThePage", {"<html><body bgcolor=white><p>Beginning of the page</p></body></html>"}},
    {"AFramesPage",
     {"<html><frameset cols=\"50%,50%\"><frame src=a.htm><frame src=b.htm></frameset></html>",
      "<html><body bgcolor=white><p>Left frame</p></body></html>",
      "<html><body bgcolor=white><p>Beginning of the page</p></body></html>"}},
    {"ASheet",
     {"<html><head><link rel=stylesheet href=slow.css></head><body><p>Beginning of the page</p></body></html>",
      "p { color: red }\r\n"}},
    {"AFramesSheet",
     {"<html><frameset rows=\"*\"><frame src=a.htm></frameset></html>",
      "<html><head><link rel=stylesheet href=s.css></head><body><p>Beginning of the page</p></body></html>",
      "p { color: red }\r\n"}},
    {"APicture",
     {"<html><body bgcolor=white><p>Beginning of the page</p><p><img src=pic.png></p></body></html>", "picture"}},
    {"ABackgroundPicture", {"<html><body background=back.png><p>Beginning of the page</p></body></html>", "picture"}},
};

class WebWindowHeldFetch : public WebWindowPageBudget, public ::testing::WithParamInterface<HeldFetchCase> {
 protected:
  // Loads the case's page over HTTP through the "WWW" button; Held runs on
  // the window loop's turns once the last fetch waits on the server, and
  // the server answers when it returns.
  void LoadWhileHeld(const std::function<void()>& held) {
    TQtDispatcher dispatcher;
    THttpWebSource webSource(&dispatcher);
    ScopedWebSource installed(webSource);
    ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
    const std::vector<std::string>& bodies = GetParam().bodies;
    std::atomic<bool> release{false};
    std::vector<qx::test::LoopbackPeer::Script> scripts;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      const std::string answer = bodies[i] == "picture"
                                     ? "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n" + PictureBytes()
                                     : HttpAnswer(bodies[i]);
      scripts.push_back(i + 1 < bodies.size() ? qx::test::AnswerOnce(answer)
                                              : qx::test::AnswerWhenReleased(answer, release));
    }
    qx::test::LoopbackPeer peer(std::move(scripts));
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (peer.Accepted() < static_cast<int>(bodies.size()) || release) return;
      heldSeen = true;
      held();
      release = true;
    });
    watch.start();
    web->ToggleToolBar();
    qx::ProcessMessagesNow();
    ui_.AnswerInput(true, "127.0.0.1:" + peer.PortText() + "/page.htm");
    qx::testing::ClickOn(web->ToolButton("WWW"));
    // A hang, not a speed, fails here.
    QDeadlineTimer hang(30000);
    while (!release && !hang.hasExpired()) qx::ProcessMessagesNow();
    release = true;
    watch.stop();
    ASSERT_TRUE(peer.WaitDone());
    qx::ProcessMessagesNow();
  }
  bool heldSeen = false;
};

TEST_P(WebWindowHeldFetch, ClosingTheWindowWhileTheServerHoldsTheFetchIsSafe) {
  QPointer<TWeb1Form> window;
  ASSERT_NO_FATAL_FAILURE(LoadWhileHeld([&] {
    window = web;
    web->Close();
  }));
  EXPECT_TRUE(heldSeen) << "the fetch was not held";
  ExpectGoneOnceTheFetchEnds(window);
}

TEST_P(WebWindowHeldFetch, TheWindowNotClosedShowsThePageOnceTheServerAnswers) {
  ASSERT_NO_FATAL_FAILURE(LoadWhileHeld([] {}));
  EXPECT_TRUE(heldSeen) << "the fetch was not held";
  EXPECT_TRUE(ComesToShow({"Beginning of the page"})) << "the page did not show";
}

// Going to the home page meanwhile (its tool button) is safe too: the page
// the window shows afterwards is the one asked for last or the one held.
TEST_P(WebWindowHeldFetch, GoingHomeWhileTheServerHoldsTheFetchIsSafe) {
  ASSERT_NO_FATAL_FAILURE(LoadWhileHeld([&] { qx::testing::ClickOn(web->ToolButton("Home Page")); }));
  EXPECT_TRUE(heldSeen) << "the fetch was not held";
  EXPECT_TRUE(ComesToShow({"Beginning of the page", "Start"})) << "no page shows";
}

INSTANTIATE_TEST_SUITE_P(Fetches, WebWindowHeldFetch, ::testing::ValuesIn(kHeldFetchCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qx::documents

namespace qx::documents {
namespace {

// A frame's page asks to be refreshed with another page while the server
// still holds the page of the frame beside it: the refresh falling due then
// waits until that load is over (loading it at once would replace the frame
// set that load is still filling), and refreshes the frame afterwards. The
// web window leaves refreshes off; its frame viewer has them on here, as a
// program showing pages with it may.
TEST_F(WebWindowPageBudget, ARefreshDueWhileAnotherFramesPageIsHeldWaitsForIt) {
  TQtDispatcher dispatcher;
  THttpWebSource webSource(&dispatcher);
  ScopedWebSource installed(webSource);
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  web->FrameViewer1->SetfvOptions(web->FrameViewer1->fvOptions() | html::fvMetaRefresh);
  std::atomic<bool> release{false};
  qx::test::LoopbackPeer peer({
      qx::test::AnswerOnce(
          HttpAnswer("<html><frameset cols=\"50%,50%\"><frame src=a.htm><frame src=b.htm></frameset></html>")),
      qx::test::AnswerOnce(HttpAnswer("<html><head><meta http-equiv=\"refresh\" content=\"1; url=c.htm\"></head>"
                                      "<body bgcolor=white><p>Left frame</p></body></html>")),
      qx::test::AnswerWhenReleased(HttpAnswer("<html><body bgcolor=white><p>Right frame</p></body></html>"), release),
      qx::test::AnswerOnce(HttpAnswer("<html><body bgcolor=white><p>Refreshed page</p></body></html>")),
  });
  bool refreshFired = false;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (peer.Accepted() < 3 || release) return;
    // The right frame's page is held: the left frame's refresh falls due.
    refreshFired = TTimer::FireTimer("frame refresh");
    TTimer::AdvanceTimers(1000);
    qx::ProcessMessagesNow();
    release = true;
  });
  watch.start();
  web->ToggleToolBar();
  qx::ProcessMessagesNow();
  ui_.AnswerInput(true, "127.0.0.1:" + peer.PortText() + "/page.htm");
  qx::testing::ClickOn(web->ToolButton("WWW"));
  // A hang, not a speed, fails here.
  QDeadlineTimer hang(30000);
  while (!release && !hang.hasExpired()) qx::ProcessMessagesNow();
  release = true;
  watch.stop();
  EXPECT_TRUE(refreshFired) << "the refresh was not due while the page was held";
  const auto shows = [&](const char* text) {
    for (int i = 0; i < web->FrameViewer1->GetViewerCount(); ++i)
      if (html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(i))
        if (v->Document->FindText(0, text, true) >= 0) return true;
    return false;
  };
  // The window's timers run on the test's clock: the waiting refresh tries
  // again as it moves on.
  while (!(shows("Refreshed page") && shows("Right frame")) && !hang.hasExpired()) {
    TTimer::AdvanceTimers(100);
    qx::ProcessMessagesNow();
  }
  EXPECT_TRUE(shows("Refreshed page")) << "the refresh did not load once the window was free";
  EXPECT_TRUE(shows("Right frame")) << "the held frame's page does not show";
  EXPECT_FALSE(shows("Left frame"));
  EXPECT_TRUE(peer.WaitDone());
}

}  // namespace
}  // namespace qx::documents

namespace qx::documents {
namespace {

// Pages, frame sets, sheets and pictures over HTTP from a small web site
// whose log shows every request, opened as the user opens them: "WWW" on the
// tool bar and the address typed, or a click on a link.
class WebWindowOverHttp : public WebWindowPageBudget {
 protected:
  void SetUp() override {
    WebWindowPageBudget::SetUp();
    webSource_ = std::make_unique<THttpWebSource>(&dispatcher_);
    installed_ = std::make_unique<ScopedWebSource>(*webSource_);
  }
  void TearDown() override {
    WebWindowPageBudget::TearDown();
    installed_.reset();
    webSource_.reset();
  }
  void Visit(const std::string& address) {
    if (web->oxDockBar1->isHidden()) web->ToggleToolBar();
    qx::ProcessMessagesNow();
    ui_.AnswerInput(true, address);
    qx::testing::ClickOn(web->ToolButton("WWW"));
  }
  // Pumps the window loop until Done (a hang, not a speed, fails here).
  static bool Until(const std::function<bool()>& done) {
    QDeadlineTimer hang(30000);
    while (!done() && !hang.hasExpired()) qx::ProcessMessagesNow();
    return done();
  }
  // A picture of one colour, as a PNG file's bytes.
  static std::string Png(QRgb colour, int side = 16) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
  }
  // The pixels of the colour drawn in all the window's frames.
  int FramePixels(QRgb colour) const {
    int n = 0;
    for (int i = 0; i < web->FrameViewer1->GetViewerCount(); ++i) {
      const QImage shot =
          web->FrameViewer1->GetViewer(i)->PaintPanelWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    }
    return n;
  }
  // The frame viewer whose page shows the text, or nullptr.
  html::TPageViewerWidget* FrameShowing(const char* text) const {
    for (int i = 0; i < web->FrameViewer1->GetViewerCount(); ++i)
      if (html::TPageViewerWidget* v = web->FrameViewer1->GetViewer(i))
        if (v->Document->FindText(0, text, true) >= 0) return v;
    return nullptr;
  }

  qx::test::LoopbackSite site;

 private:
  TQtDispatcher dispatcher_;
  std::unique_ptr<THttpWebSource> webSource_;
  std::unique_ptr<ScopedWebSource> installed_;
};

// A frame set over HTTP whose frames come from its folder and a sub folder
// (the third frame's name after the second's sub folder), each page linking
// a sheet and showing pictures named every way a page names them: every
// frame, sheet and picture is asked for by the address its page gives it,
// nothing else is asked for, and every picture is drawn.
TEST_F(WebWindowOverHttp, AFrameSetsFramesSheetsAndPicturesAreAskedForByTheirAddressesAndDrawn) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  const QRgb a = qRgb(200, 30, 30), o = qRgb(30, 200, 30), x = qRgb(30, 30, 200), c = qRgb(200, 200, 30),
             b = qRgb(200, 30, 200), r = qRgb(30, 200, 200), d = qRgb(120, 60, 10);
  site.Put("/fs/frames.htm",
           "<html><head><title>Frames</title></head><frameset cols=\"34%,33%,33%\">"
           "<frame src=\"f1.htm\"><frame src=\"sub/f2.htm\"><frame src=\"f3.htm\"></frameset></html>");
  site.Put("/fs/f1.htm",
           "<html><head><link rel=stylesheet href=\"sub/s.css\"></head><body bgcolor=white>"
           "<p>Left</p><img src=\"a.png\"> <img src=\"/o.png\"> <img src=\"" +
               site.Url("/abs/x.png") + "\"> <img src=\"sub/../c.png\"></body></html>");
  site.Put("/fs/sub/f2.htm",
           "<html><head><link rel=stylesheet href=\"s2.css\"></head><body bgcolor=white>"
           "<p>Middle</p><img src=\"b.png\"> <img src=\"../r.png\">"
           "<p><a href=\"next.htm\">Onwards</a></p></body></html>");
  site.Put("/fs/sub/next.htm", "<html><body bgcolor=white><p>Next page</p></body></html>");
  site.Put("/fs/f3.htm", "<html><body bgcolor=white><p>Right</p><img src=\"d.png\"></body></html>");
  site.Put("/fs/sub/s.css", "p { margin-left: 2px }", "text/css");
  site.Put("/fs/sub/s2.css", "p { margin-left: 3px }", "text/css");
  const std::vector<std::pair<std::string, QRgb>> pictures = {{"/fs/a.png", a}, {"/o.png", o},        {"/abs/x.png", x},
                                                              {"/fs/c.png", c}, {"/fs/sub/b.png", b}, {"/fs/r.png", r},
                                                              {"/fs/d.png", d}};
  for (const auto& [path, colour] : pictures) site.Put(path, Png(colour), "image/png");
  Visit(site.Address("/fs/frames.htm"));
  const std::vector<std::string> documents = {"/fs/frames.htm", "/fs/f1.htm",     "/fs/sub/s.css",
                                              "/fs/sub/f2.htm", "/fs/sub/s2.css", "/fs/f3.htm"};
  const bool allAsked = Until([&] {
    for (const std::string& p : documents)
      if (site.Asked(p) == 0) return false;
    for (const auto& [path, colour] : pictures)
      if (site.Asked(path) == 0) return false;
    return true;
  });
  EXPECT_TRUE(allAsked) << "asked for:" << site.LogText();
  for (const std::string& asked : site.Log()) {
    const bool known = std::find(documents.begin(), documents.end(), asked) != documents.end() ||
                       std::any_of(pictures.begin(), pictures.end(), [&](const auto& p) { return p.first == asked; });
    EXPECT_TRUE(known) << asked << " is no address the pages give; asked for:" << site.LogText();
  }
  for (const char* text : {"Left", "Middle", "Right"}) EXPECT_NE(FrameShowing(text), nullptr) << text;
  for (const auto& [path, colour] : pictures)
    EXPECT_TRUE(Until([&, colour = colour] { return FramePixels(colour) >= 16 * 16; })) << path << " is not drawn";

  // A link in the sub folder's page opens the page beside it, in its frame.
  html::TPageViewerWidget* middle = FrameShowing("Onwards");
  ASSERT_NE(middle, nullptr);
  const QPoint at = PointOfText(middle, "Onwards");
  QTest::mouseMove(middle->PaintPanelWidget(), at);
  QTest::mouseClick(middle->PaintPanelWidget(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(Until([&] { return FrameShowing("Next page") != nullptr; })) << "asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/fs/sub/next.htm"), 1) << site.LogText();
  EXPECT_NE(FrameShowing("Left"), nullptr);
}

// A page its server moved: its pictures come from the folder it was moved
// to, not from the one it was asked for in.
TEST_F(WebWindowOverHttp, AMovedPagesPicturesComeFromWhereItWasMoved) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  const QRgb colour = qRgb(40, 160, 220);
  site.Move("/old/p.htm", "/new/p.htm");
  site.Put("/new/p.htm", "<html><body bgcolor=white><p>Moved page</p><img src=\"pic.png\"></body></html>");
  site.Put("/new/pic.png", Png(colour), "image/png");
  Visit(site.Address("/old/p.htm"));
  EXPECT_TRUE(Until([&] { return FrameShowing("Moved page") && FramePixels(colour) >= 16 * 16; }))
      << "asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/new/pic.png"), 1) << site.LogText();
  EXPECT_EQ(site.Asked("/old/pic.png"), 0) << site.LogText();
  EXPECT_EQ(web->LastURL(), site.Url("/new/p.htm"));
}

// A link to a picture shows the picture (fetched once), a link to plain text
// shows the text as it stands: preformatted, its markup as characters.
TEST_F(WebWindowOverHttp, PictureAndTextLinksShowThePictureAndTheText) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  const QRgb colour = qRgb(230, 120, 20);
  site.Put("/d/links.htm",
           "<html><body bgcolor=white><p><a href=\"pic.png\">Picture</a></p>"
           "<p><a href=\"notes.txt\">Notes</a></p></body></html>");
  site.Put("/d/pic.png", Png(colour, 64), "image/png");
  site.Put("/d/notes.txt", "first  <b>not bold</b>    wide\r\nsecond line\r\n", "text/plain");
  Visit(site.Address("/d/links.htm"));
  ASSERT_TRUE(Until([&] { return FrameShowing("Picture") != nullptr; })) << site.LogText();
  ClickLink("Picture");
  EXPECT_TRUE(Until([&] { return FramePixels(colour) >= 64 * 64; })) << "the picture is not drawn" << site.LogText();
  EXPECT_EQ(site.Asked("/d/pic.png"), 1) << site.LogText();

  web->Backward();
  ASSERT_TRUE(Until([&] { return FrameShowing("Notes") != nullptr; })) << site.LogText();
  ClickLink("Notes");
  EXPECT_TRUE(Until([&] { return FrameShowing("first  <b>not bold</b>    wide") != nullptr; }))
      << "the text is not shown as it stands";
  EXPECT_NE(FrameShowing("second line"), nullptr);
}

// A page names a picture with a blank, a picture with a letter beyond ASCII
// and a page with a blank, once as written and once with escapes, and a page
// with a "%" that begins no escape: the server is asked for each by its
// address as an address is written (the blank as "%20", the letter as its
// UTF-8 bytes, the "%" as "%25"), never for the name cut at the blank nor
// with a bare "%", and the pictures show. Both links, and the address typed with its
// blank in the location box, lead to one page, known by one address in the
// history and among the visited links.
TEST_F(WebWindowOverHttp, NamesWithABlankOrALetterBeyondAsciiAreAskedByTheirEscapedAddress) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  const QRgb red = qRgb(220, 30, 30), blue = qRgb(30, 30, 220);
  site.Put("/d/names.htm",
           "<html><body bgcolor=white><p><img src=\"my pic.png\"> <img src=\"caf\xE9.png\"></p>"
           "<p><a href=\"next page.htm\">Onward</a></p><p><a href=\"next%20page.htm\">Again</a></p>"
           "<p><a href=\"100% off.htm\">Percent</a></p></body></html>");
  site.Put("/d/100%25%20off.htm", "<html><body bgcolor=white><p>Reduced</p></body></html>");
  site.Put("/d/my%20pic.png", Png(red, 32), "image/png");
  site.Put("/d/caf%C3%A9.png", Png(blue, 32), "image/png");
  site.Put("/d/next%20page.htm", "<html><body bgcolor=white><p>Arrived</p></body></html>");
  Visit(site.Address("/d/names.htm"));
  ASSERT_TRUE(Until([&] { return FrameShowing("Onward") != nullptr; })) << site.LogText();
  EXPECT_TRUE(Until([&] { return FramePixels(red) >= 32 * 32 && FramePixels(blue) >= 32 * 32; }))
      << "the pictures are not drawn; the site was asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/d/my%20pic.png"), 1) << site.LogText();
  EXPECT_EQ(site.Asked("/d/caf%C3%A9.png"), 1) << site.LogText();

  const std::string next = site.Url("/d/next%20page.htm");
  for (const char* link : {"Onward", "Again"}) {
    SCOPED_TRACE(link);
    ClickLink(link);
    ASSERT_TRUE(Until([&] { return FrameShowing("Arrived") != nullptr; })) << site.LogText();
    EXPECT_EQ(web->FrameViewer1->History().front().Name, next);
    EXPECT_EQ(std::count(web->FrameViewer1->VisitedList().begin(), web->FrameViewer1->VisitedList().end(), next), 1);
    web->Backward();
    ASSERT_TRUE(Until([&] { return FrameShowing("Again") != nullptr; })) << site.LogText();
  }
  ClickLink("Percent");
  ASSERT_TRUE(Until([&] { return FrameShowing("Reduced") != nullptr; })) << site.LogText();
  EXPECT_EQ(site.Asked("/d/100%25%20off.htm"), 1) << site.LogText();
  web->Backward();
  ASSERT_TRUE(Until([&] { return FrameShowing("Again") != nullptr; })) << site.LogText();
  // The address typed with its blank in the location box is that page too.
  const int before = site.Asked("/d/next%20page.htm");
  Visit(site.Address("/d/next page.htm"));
  ASSERT_TRUE(Until([&] { return FrameShowing("Arrived") != nullptr; })) << site.LogText();
  EXPECT_EQ(site.Asked("/d/next%20page.htm"), before + 1) << site.LogText();
  EXPECT_EQ(web->FrameViewer1->History().front().Name, next);
  for (const std::string& asked : site.Log())
    EXPECT_EQ(asked.find_first_of(" \xE9"), std::string::npos) << "asked for \"" << asked << "\"";
  EXPECT_EQ(site.Asked("/d/my"), 0) << "a name cut at its blank";
  EXPECT_EQ(site.Asked("/d/next"), 0) << "a name cut at its blank";
  for (const std::string& asked : site.Log())
    for (std::size_t at = asked.find('%'); at != std::string::npos; at = asked.find('%', at + 1))
      EXPECT_TRUE(at + 2 < asked.size() && std::isxdigit(static_cast<unsigned char>(asked[at + 1])) &&
                  std::isxdigit(static_cast<unsigned char>(asked[at + 2])))
          << "asked for \"" << asked << "\" with a bare \"%\"";
}

// A camera's photo (6000 x 4000, 24 megapixels) on a page drawn at 300 x
// 200 shows in its colour, not as the error picture.
TEST_F(WebWindowOverHttp, ACamerasPhotoDrawnSmallShows) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  QImage photo(6000, 4000, QImage::Format_RGB32);
  photo.fill(qRgb(200, 90, 20));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(photo.save(&buffer, "JPG", 90));
  site.Put("/p/photo.jpg", bytes.toStdString(), "image/jpeg");
  site.Put("/p/page.htm",
           "<html><body bgcolor=white><p>Photo</p><p><img src=photo.jpg width=300 height=200 alt=Photo></p>"
           "</body></html>");
  Visit(site.Address("/p/page.htm"));
  ASSERT_TRUE(Until([&] { return FrameShowing("Photo") != nullptr; })) << site.LogText();
  // The pixels within a few steps of the photo's colour.
  const auto photoPixels = [&] {
    const QImage shot =
        web->FrameViewer1->GetViewer(0)->PaintPanelWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        n += std::abs(qRed(c) - 200) < 12 && std::abs(qGreen(c) - 90) < 12 && std::abs(qBlue(c) - 20) < 12;
      }
    return n;
  };
  EXPECT_TRUE(Until([&] { return photoPixels() >= 300 * 200 * 9 / 10; }))
      << "the photo is not drawn; " << photoPixels() << " pixels of its colour";
  EXPECT_EQ(site.Asked("/p/photo.jpg"), 1) << site.LogText();
}

// A big picture drawn small and then at its own size on one page is fetched
// once; both show.
TEST_F(WebWindowOverHttp, APictureDrawnSmallAndWholeIsFetchedOnce) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  const QRgb colour = qRgb(90, 20, 160);
  site.Put("/b/page.htm",
           "<html><body bgcolor=white><p>Twice<img src=\"big.png\" width=40></p>"
           "<p><img src=\"big.png\"></p></body></html>");
  site.Put("/b/big.png", Png(colour, 200), "image/png");
  Visit(site.Address("/b/page.htm"));
  EXPECT_TRUE(Until([&] { return FrameShowing("Twice") && FramePixels(colour) >= 200 * 200 + 40 * 40; }))
      << "both pictures are not drawn; asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/b/big.png"), 1) << site.LogText();
}

// While a slow server holds a page, the program sleeps until something
// happens: the window loop wakes a few times at most, where a loop that
// polled would wake without end. The server answers once the loop has woken
// 200 times (it polls) or after half a second (it sleeps).
TEST_F(WebWindowOverHttp, TheProgramSleepsWhileASlowServerHoldsAPage) {
  ASSERT_NO_FATAL_FAILURE(StartOnPage("<html><body bgcolor=white><p>Start</p></body></html>"));
  site.Put("/slow/p.htm", "<html><body bgcolor=white><p>Slow page</p></body></html>");
  std::atomic<int> wakes{0};
  const QMetaObject::Connection counting =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  std::atomic<int> wakesWhileHeld{-1};
  int first = -1;
  std::int64_t since = 0;
  site.Hold("/slow/p.htm", [&] {
    if (first < 0) {
      first = wakes;
      since = MonotonicMs();
    }
    const int woken = wakes - first;
    if (woken < 200 && MonotonicMs() - since < 500) return false;
    wakesWhileHeld = woken;
    return true;
  });
  Visit(site.Address("/slow/p.htm"));
  EXPECT_TRUE(Until([&] { return FrameShowing("Slow page") != nullptr; }));
  QObject::disconnect(counting);
  EXPECT_GE(wakesWhileHeld, 0) << "the page was not held";
  EXPECT_LT(wakesWhileHeld, 20) << "the window loop kept waking while the server held the page";
}

}  // namespace
}  // namespace qx::documents
