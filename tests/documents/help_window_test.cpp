// The help window driven as a user drives it: tool-bar, dock-bar and
// caption buttons clicked, links in its pages clicked, F1 pressed in the
// main window.
#include "documents/help_window.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/document_fetcher.h"
#include "engine/directories.h"
#include "engine/forms/variable_editor.h"
#include "engine/object_registry.h"
#include "html/qt/page_viewer_widget.h"
#include "html/section_list.h"
#include "html/qt/print_job.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/printer.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "engine/forms/view_bar.h"
#include "platform/ui/timer.h"
#include "shell/startup/wiring.h"
#include "shell/views/view_window_base.h"
#include "skin/owner_drawn_menus.h"
#include "tests/common/widget_clicks.h"
#include "tests/documents/viewer_points.h"
#include "tests/shell/program_fixture.h"

namespace eng = qx::engine;

namespace qx::documents {
namespace {

using testing::PointOfText;

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString() + "/";
    Write("index.htm",
          "<html><head><title>Help Index</title></head><body><p><a href=\"eq.htm\">Equations</a></p>"
          "<p><a href=\"http://www.example.org/news.htm\">lower web</a></p>"
          "<p><a href=\"HTTP://WWW.EXAMPLE.ORG/NEWS.HTM\">upper web</a></p></body></html>");
    Write("eq.htm", "<html><head><title>Equation Editor</title></head><body><p>formulas</p></body></html>");
    Write("frames1.htm",
          "<html><head><title>Frames</title></head><frameset cols=\"100,*\">"
          "<frame name=\"contents\" src=\"eq.htm\"><frame name=\"main\" src=\"index.htm\"></frameset></html>");
    Write("help1.htm", "<html><head><title>Using Help</title></head><body><p>tabs</p></body></html>");
    Write("toc.txt", "Index|index.htm\nEditors\n\tEquations|eq.htm#top\n");
    savedHelp = eng::HelpDirectory;
    eng::HelpDirectory = folder;
    shell::HelpPage = "eq.htm|Equation Editor";
    shell::DeveloperMachine = false;
    qx::SetInteraction(&ui);
    SetScreenFontsSource([] { return std::vector<std::string>{"Georgia", "Verdana"}; });
  }
  void TearDown() override {
    delete Help1Form();
    SetScreenFontsSource(nullptr);
    qx::SetInteraction(nullptr);
    eng::HelpDirectory = savedHelp;
    shell::HelpPage = "index.htm";
    shell::Features = {};
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder + name, std::ios::binary) << text;
  }

  THelp1Form* Shown() {
    THelp1Form* form = &ShowHelpWindow();
    // Wide enough for the whole dock bar.
    form->SetBounds(0, 0, 1400, 600);
    qx::ProcessMessagesNow();
    return form;
  }
  static void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    qx::testing::ClickOn(w);
    qx::ProcessMessagesNow();
  }
  static void Caption(THelp1Form* form, const std::string& letter) {
    for (int i = 0; i < form->oxForm1->CustomButtonCount(); ++i) {
      const skin::TNCButton* b = form->oxForm1->CustomButton(i);
      if (b->Caption != letter) continue;
      qx::testing::ClickAt(form, QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
      qx::ProcessMessagesNow();
      return;
    }
    ADD_FAILURE() << "no caption button " << letter;
  }
  static html::TPageViewerWidget* Page(THelpTabSheet* tab) {
    html::TPageViewerWidget* main = tab->Viewer->GetViewerOfFrame("main");
    return main != nullptr ? main : tab->Viewer->GetViewer(0);
  }
  static void ClickText(THelpTabSheet* tab, const std::string& text) {
    html::TPageViewerWidget* v = Page(tab);
    ASSERT_NE(v, nullptr);
    const QPoint p = PointOfText(v, text);
    QTest::mouseMove(v->PaintPanelWidget(), p);
    QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, p);
    qx::ProcessMessagesNow();
  }
  static std::string TabText(THelp1Form* form, int helpTab) {
    return form->PageControl1->tabText(helpTab + 1).toStdString();
  }

  QTemporaryDir dir;
  std::string folder, savedHelp;
  qx::ScriptedInteraction ui;
};

// Showing the window opens no tab, and with only the hidden first page the
// commands that need a help tab do nothing.
TEST_F(HelpWindowTest, WithOnlyTheHiddenPageTheTabCommandsDoNothing) {
  THelp1Form* form = Shown();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->Caption(), kHelpWindowCaption);
  EXPECT_EQ(form->HelpTabCount(), 0);
  EXPECT_FALSE(form->PageControl1->isTabVisible(0));
  EXPECT_FALSE(form->oxDockBar1->isVisible()) << "no developer machine";
  QMenu* popped = nullptr;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint) { popped = m; });
  Click(form->BtnPrevious);
  Click(form->BtnNext);
  Click(form->BtnPrint);
  Caption(form, "+");
  ASSERT_TRUE(form->oxDockBar1->isVisible());
  for (const char* hint : {"Backward", "Forward", "Reload", "Index", "New TOC", "Print", "H"})
    Click(form->DockButton(hint));
  Caption(form, "@");
  SetPopupShower(old);
  EXPECT_EQ(popped, nullptr);
  EXPECT_EQ(form->HelpTabCount(), 0);
  EXPECT_TRUE(ui.asked().empty());
  EXPECT_TRUE(form->isVisible());
}

// The tool bar: 25 by 25 picture buttons with hints and the bold title
// beside them, laid out in the stored order.
TEST_F(HelpWindowTest, ToolbarShowsPictureButtonsAndTheBoldTitle) {
  THelp1Form* form = Shown();
  std::vector<int> lefts;
  for (QWidget* w : form->BvToolbar1->Controls()) lefts.push_back(w->x());
  EXPECT_EQ(lefts, (std::vector<int>{4, 29, 54, 62, 258, 266, 291, 316, 324, 349, 357}));
  const QImage bar = form->BvToolbar1->grab().toImage();
  const QRgb face = bar.pixel(600, 14);
  struct Case {
    TBvToolbarButton* button;
    const char* hint;
  } cases[] = {{form->BtnNew, "New"},   {form->BtnOpen, "Open"},   {form->BtnPrevious, "Previous"},
               {form->BtnNext, "Next"}, {form->BtnPrint, "Print"}, {form->BtnExit, "Exit"}};
  std::vector<QImage> pictures;
  for (const Case& c : cases) {
    EXPECT_EQ(c.button->size(), QSize(25, 25)) << c.hint;
    EXPECT_EQ(c.button->Hint(), c.hint);
    EXPECT_EQ(c.button->Caption(), "") << "pictures only";
    const QImage shot = c.button->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixel(x, y) != face;
    EXPECT_GT(ink, 20) << c.hint;
    for (const QImage& other : pictures) EXPECT_NE(shot, other) << c.hint;
    pictures.push_back(shot);
  }
  EXPECT_EQ(form->BvLabel1->geometry(), QRect(62, 6, 196, 16));
  EXPECT_EQ(form->BvLabel1->Font().Name, "Arial");
  EXPECT_EQ(form->BvLabel1->Font().PixelSize(), 13);
  EXPECT_TRUE(form->BvLabel1->Font().Style & fsBold);
}

// Open offers the context page of HelpPage: the page before "|" in a new
// tab, the title after it beside the button; without "|" the page name is
// the title too.
TEST_F(HelpWindowTest, OpenOpensTheContextPageWithAndWithoutATitle) {
  struct Case {
    const char* helpPage;
    const char* label;
  } cases[] = {{"eq.htm|Equation Editor", "Equation Editor"}, {"eq.htm", "eq.htm"}};
  int tabs = 0;
  for (const Case& c : cases) {
    shell::HelpPage = c.helpPage;
    THelp1Form* form = Shown();
    form->Hide();
    form->Show();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    qx::ProcessMessagesNow();
    EXPECT_EQ(form->BvLabel1->Caption(), c.label) << c.helpPage;
    Click(form->BtnOpen);
    ASSERT_EQ(form->HelpTabCount(), ++tabs) << c.helpPage;
    THelpTabSheet* tab = form->HelpTab(tabs - 1);
    EXPECT_EQ(form->CurrentTab(), tab);
    EXPECT_EQ(form->PageControl1->currentWidget(), tab);
    ASSERT_NE(tab->Viewer, nullptr);
    EXPECT_EQ(tab->Viewer->GetDocumentTitle(), "Equation Editor") << c.helpPage;
    EXPECT_EQ(TabText(form, tabs - 1), "Equation Editor");
  }
}

// On a developer machine the dock bar shows: graphic buttons side by side,
// each caption whole, the context-help button named after the context page
// and opening it.
TEST_F(HelpWindowTest, DockBarButtonsShowTheirCaptionsWhole) {
  shell::DeveloperMachine = true;
  THelp1Form* form = Shown();
  form->activateWindow();
  QApplication::setActiveWindow(form);
  qx::ProcessMessagesNow();
  ASSERT_TRUE(form->oxDockBar1->isVisible());
  skin::ToxGraphicButton* context = form->DockButton("Context Help");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->Caption(), "Equation Editor");
  std::vector<skin::ToxGraphicButton*> buttons;
  for (auto* b : form->oxDockBar1->findChildren<skin::ToxGraphicButton*>()) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 16u);
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    skin::ToxGraphicButton* b = buttons[i];
    SCOPED_TRACE(b->Hint());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->isEnabled());
    if (i > 0) {
      EXPECT_GE(b->x(), buttons[i - 1]->x() + buttons[i - 1]->width()) << "no overlap";
    }
    EXPECT_LE(b->x() + b->width(), form->oxDockBar1->width());
    b->FaceImage();
    EXPECT_GE(b->TextRect().Left, 0);
    EXPECT_LE(b->TextRect().Right, b->width());
  }
  Click(context);
  ASSERT_EQ(form->HelpTabCount(), 1);
  EXPECT_EQ(form->HelpTab(0)->Viewer->GetDocumentTitle(), "Equation Editor");
}

// Each tab keeps its own page and history; hiding the window keeps them.
TEST_F(HelpWindowTest, TabsStayEachWithItsOwnViewerAndHistory) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(form->HelpTabCount(), 2);
  THelpTabSheet* first = form->HelpTab(0);
  THelpTabSheet* second = form->HelpTab(1);
  ClickText(second, "Equations");
  EXPECT_EQ(second->Viewer->GetDocumentTitle(), "Equation Editor");
  EXPECT_EQ(first->Viewer->GetDocumentTitle(), "Help Index");
  EXPECT_EQ(TabText(form, 1), "Equation Editor");
  Click(form->BtnPrevious);
  EXPECT_EQ(second->Viewer->GetDocumentTitle(), "Help Index");
  Click(form->BtnNext);
  EXPECT_EQ(second->Viewer->GetDocumentTitle(), "Equation Editor");
  // A click on the first tab makes it the one the buttons work on.
  TMultiLineTabBar* bar = form->PageControl1->Rows();
  qx::testing::ClickAt(bar, bar->TabRowRect(1).center());
  qx::ProcessMessagesNow();
  ASSERT_EQ(form->PageControl1->currentWidget(), first);
  Click(form->BtnNext);
  EXPECT_EQ(form->CurrentTab(), first);
  EXPECT_EQ(second->Viewer->GetDocumentTitle(), "Equation Editor");

  Click(form->BtnExit);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(&ShowHelpWindow(), form);
  EXPECT_EQ(form->HelpTabCount(), 2);
}

// Web addresses in help pages (any case) go to the desktop's program and
// the tab keeps its page.
TEST_F(HelpWindowTest, AnHttpLinkGoesToTheDesktopAndLeavesTheTab) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  THelpTabSheet* tab = form->HelpTab(0);
  const std::string file = tab->Viewer->GetCurrentFile();
  for (const char* text : {"lower web", "upper web"}) {
    ClickText(tab, text);
    EXPECT_EQ(tab->Viewer->GetDocumentTitle(), "Help Index") << text;
    EXPECT_EQ(tab->Viewer->GetCurrentFile(), file) << text;
  }
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kOpen),
            (std::vector<std::string>{"http://www.example.org/news.htm", "HTTP://WWW.EXAMPLE.ORG/NEWS.HTM"}));
  EXPECT_EQ(form->HelpTabCount(), 1);
}

TEST_F(HelpWindowTest, TheTabFontIsTheFirstOfTheFallbacksTheScreenHas) {
  struct Case {
    std::vector<std::string> fonts;
    const char* chosen;
  } cases[] = {{{"Arial", "Georgia", "Verdana"}, "Georgia"},
               {{"DejaVu Sans", "verdana", "Arial"}, "Verdana"},
               {{"Arial"}, "Arial"},
               {{"DejaVu Sans"}, "MS Sans Serif"},
               {{}, "MS Sans Serif"}};
  for (const Case& c : cases) EXPECT_EQ(ChooseHelpFont(c.fonts), c.chosen);

  SetScreenFontsSource([] { return std::vector<std::string>{"DejaVu Sans", "Verdana"}; });
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  EXPECT_EQ(form->HelpTab(0)->Viewer->DefFontName(), "Verdana");
  EXPECT_EQ(form->HelpTab(0)->Viewer->DefFontSize(), 10);
}

// The colour scheme turns the page dark; a print from the dark scheme
// gives a white page with dark text, and the page is dark again after it.
TEST_F(HelpWindowTest, PrintingTheDarkSchemeGivesAWhitePdfPage) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "eq.htm");
  qx::ProcessMessagesNow();
  Caption(form, "+");
  Click(form->DockButton("Color Scheme"));
  html::TFrameSetViewer* v = form->HelpTab(0)->Viewer;
  ASSERT_EQ(v->DefBackground(), 0x000000u);
  EXPECT_EQ(v->DefFontColor(), 0xFFFFFFu);

  // The print dialog offers the page's PDF file; cancelled, nothing prints.
  const std::string pdf = folder + "help.pdf";
  std::vector<QImage> pages;
  html::SetPageSentObserver([&](const QImage& page) { pages.push_back(page); });
  ui.AnswerPrint(false);
  Click(form->BtnPrint);
  EXPECT_TRUE(pages.empty());
  ui.AnswerPrint(true, pdf);
  Click(form->BtnPrint);
  html::SetPageSentObserver(nullptr);
  qx::Printer().setOutputFileName({});
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kPrint).size(), 2u);
  EXPECT_TRUE(ui.Texts(qx::ScriptedInteraction::kMessage).empty());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
  const QImage page = pages[0].convertToFormat(QImage::Format_RGB32);
  int white = 0, dark = 0;
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2) {
      const int g = qGray(page.pixel(x, y));
      white += g > 240;
      dark += g < 80;
    }
  EXPECT_GT(white, page.width() * page.height() / 4 * 9 / 10) << "the page is white";
  EXPECT_GT(dark, 0) << "the text is dark";
  EXPECT_EQ(v->DefBackground(), 0x000000u) << "dark again after the print";
  EXPECT_EQ(v->DefFontColor(), 0xFFFFFFu);
  EXPECT_EQ(v->DefHotSpotColor(), 0x00FFFFu);
}

// The colour scheme turns the page dark with light text, readable at once,
// and back to dark text on white.
TEST_F(HelpWindowTest, TheColourSchemeShowsReadableTextAtOnce) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "eq.htm");
  qx::ProcessMessagesNow();
  Caption(form, "+");
  html::TFrameSetViewer* v = form->HelpTab(0)->Viewer;
  // Shares of dark and light pixels of the page.
  auto shares = [&] {
    qx::ProcessMessagesNow();
    const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0, light = 0, all = 0;
    // Away from the scroll bars at the right and the bottom.
    for (int y = 4; y < img.height() - 40; y += 2)
      for (int x = 4; x < img.width() - 40; x += 2, ++all) {
        const int g = qGray(img.pixel(x, y));
        dark += g < 60;
        light += g > 200;
      }
    return std::tuple<double, int, double, int>(double(dark) / all, dark, double(light) / all, light);
  };
  Click(form->DockButton("Color Scheme"));
  auto [darkShare, dark, lightShare, light] = shares();
  EXPECT_GT(darkShare, 0.6) << "the page is not dark";
  EXPECT_GT(light, 10) << "no light text on the dark page";
  Click(form->DockButton("Color Scheme"));
  std::tie(darkShare, dark, lightShare, light) = shares();
  EXPECT_GT(lightShare, 0.6) << "the page is not white again";
  EXPECT_GT(dark, 10) << "no dark text on the white page";
}

// In the dark scheme a visited link reads on the black. Back from it the
// page has the white scheme's colours (black text, blue links on white),
// drawn so, whatever colours the tab began with (red links).
TEST_F(HelpWindowTest, VisitedLinksReadInTheDarkSchemeAndBackGivesTheWhiteSchemesBlueLinks) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  Caption(form, "+");
  THelpTabSheet* tab = form->HelpTab(0);
  html::TFrameSetViewer* v = tab->Viewer;
  ASSERT_EQ(v->DefHotSpotColor(), 255u) << "the tab begins with red links";
  ClickText(tab, "Equations");
  ASSERT_EQ(v->GetDocumentTitle(), "Equation Editor");
  Click(form->BtnPrevious);
  ASSERT_EQ(v->GetDocumentTitle(), "Help Index");
  // The ink of a link: its pixels farthest from grey, the pointer away.
  auto linkInk = [&](const std::string& text) {
    html::TPageViewerWidget* page = Page(tab);
    QTest::mouseMove(page->PaintPanelWidget(), QPoint(400, 400));
    qx::ProcessMessagesNow();
    const QPoint at = PointOfText(page, text);
    const QImage shot = page->PaintPanelWidget()->grab().toImage();
    QColor best;
    int bestSpread = -1, brightest = 0;
    for (int y = at.y() - 8; y <= at.y() + 8; ++y)
      for (int x = at.x() - 3; x < at.x() + 50; ++x) {
        if (!shot.rect().contains(x, y)) continue;
        const QColor c = shot.pixelColor(x, y);
        brightest = std::max(brightest, qGray(c.rgb()));
        const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
        if (spread > bestSpread) bestSpread = spread, best = c;
      }
    return std::pair<QColor, int>(best, brightest);
  };
  Click(form->DockButton("Color Scheme"));
  ASSERT_EQ(v->DefBackground(), 0x000000u);
  EXPECT_GT(linkInk("Equations").second, 140) << "the visited link is too dark to read on black";
  Click(form->DockButton("Color Scheme"));
  EXPECT_EQ(v->DefFontColor(), 0x000000u);
  EXPECT_EQ(v->DefHotSpotColor(), 0xFF0000u) << "the links are not the white scheme's blue";
  EXPECT_EQ(v->DefBackground(), 0xFFFFFFu);
  const QColor ink = linkInk("lower web").first;
  EXPECT_TRUE(ink.blue() > 180 && ink.red() < 80 && ink.green() < 80)
      << "the link is drawn in " << ink.name().toStdString() << ", not blue";
}

// Every road that shows a help page leaves the keys with the page shown:
// End, typed where the window sends it, shows the page's end (a magenta
// band below three screens of lines), Home its top. A tab opened by a
// command, a link, Previous and Next, Index and a contents entry each show
// another page; the page that had the keys may be gone or hidden.
TEST_F(HelpWindowTest, ThePageShownTakesTheKeysOnEveryRoad) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line<br>";
  const std::string end = "<table width=100% bgcolor=#ff00ff><tr><td height=60>end</td></tr></table>";
  Write("index.htm", "<html><head><title>Help Index</title></head><body><p><a href=\"eq.htm\">Equations</a></p>" +
                         lines + end + "</body></html>");
  Write("eq.htm",
        "<html><head><title>Equation Editor</title></head><body><p>formulas</p>" + lines + end + "</body></html>");
  THelp1Form* form = Shown();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  auto viewer = [&] { return form->HelpTab(form->HelpTabCount() - 1)->Viewer; };
  auto type = [&](Qt::Key key) {
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f != nullptr && f->window() == form ? f : static_cast<QWidget*>(form), key);
    qx::ProcessMessagesNow();
  };
  auto pageEndShows = [&] {
    const QImage img = form->PageControl1->currentWidget()->grab().toImage();
    for (int y = 0; y < img.height(); y += 3)
      for (int x = 0; x < img.width(); x += 3)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF00FFu) return true;
    return false;
  };
  struct Road {
    const char* name;
    std::function<void()> take;
    const char* shows;
  };
  const Road roads[] = {
      {"a tab opened by Open", [&] { Click(form->BtnOpen); }, "Equation Editor"},
      {"a tab opened by New", [&] { Click(form->BtnNew); }, "Frames"},
      {"the Index of the dock bar",
       [&] {
         Caption(form, "+");
         Click(form->DockButton("Index"));
         Caption(form, "+");
       },
       "Frames"},
      {"a link", [&] { ClickText(form->HelpTab(form->HelpTabCount() - 1), "Equations"); }, "Frames"},
      {"Previous", [&] { Click(form->BtnPrevious); }, "Frames"},
      {"Next", [&] { Click(form->BtnNext); }, "Frames"},
      {"a tab opened by the context's Open again", [&] { Click(form->BtnOpen); }, "Equation Editor"},
      {"a contents entry",
       [&] {
         THelpTabSheet* tab = form->HelpTab(form->HelpTabCount() - 1);
         QTest::mouseClick(Page(tab)->PaintPanelWidget(), Qt::RightButton, {}, QPoint(200, 200));
         qx::ProcessMessagesNow();
         auto* menu = dynamic_cast<TMenuWindow*>(tab->Menu->Menu());
         ASSERT_TRUE(menu != nullptr && menu->isVisible());
         QTest::keyClick(menu, Qt::Key_Down);
         QTest::keyClick(menu, Qt::Key_Return);
         qx::ProcessMessagesNow();
       },
       "Help Index"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.take();
    ASSERT_EQ(viewer()->GetDocumentTitle(), road.shows);
    ASSERT_FALSE(pageEndShows()) << "the page shows its end before any key";
    type(Qt::Key_End);
    EXPECT_TRUE(pageEndShows()) << "End did not reach the page";
    type(Qt::Key_Home);
    EXPECT_FALSE(pageEndShows()) << "Home did not reach the page";
  }
}

// Every road by which another window shows the help leaves the keys with
// the page the help shows, as the help comes up: the help command of a
// window (F1, its Help items, the "?" of a caption), the first time and
// again after the help's Exit put it away; a window's help page opened by
// its name; the help shown alone (the web window's picture); the help
// shown modally (the report writer's). The user works in a text field of
// another window before each; End typed where the window sends it then
// shows the page's end (a magenta band below three screens of lines).
TEST_F(HelpWindowTest, EveryRoadThatShowsTheHelpGivesItsPageTheKeys) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line<br>";
  const std::string end = "<table width=100% bgcolor=#ff00ff><tr><td height=60>end</td></tr></table>";
  Write("eq.htm",
        "<html><head><title>Equation Editor</title></head><body><p>formulas</p>" + lines + end + "</body></html>");
  Write("views.htm", "<html><head><title>Views</title></head><body><p>views</p>" + lines + end + "</body></html>");
  QWidget other;
  QLineEdit field(&other);
  other.resize(300, 100);
  other.show();
  auto pageEndShows = [](THelp1Form* form) {
    const QImage img = form->PageControl1->currentWidget()->grab().toImage();
    for (int y = 0; y < img.height(); y += 3)
      for (int x = 0; x < img.width(); x += 3)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF00FFu) return true;
    return false;
  };
  // End and Home typed where the help sends the keys: its page moves.
  auto keysMoveThePage = [&](THelp1Form* form) {
    if (!QTest::qWaitForWindowActive(form)) {
      ADD_FAILURE() << "the help is not the active window";
      return;
    }
    ASSERT_FALSE(pageEndShows(form)) << "the page shows its end before any key";
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
      QWidget* f = QApplication::focusWidget();
      QTest::keyClick(f != nullptr && f->window() == form ? f : static_cast<QWidget*>(form), key);
      qx::ProcessMessagesNow();
      EXPECT_EQ(pageEndShows(form), key == Qt::Key_End)
          << (key == Qt::Key_End ? "End" : "Home") << " did not reach the page";
    }
  };
  struct Road {
    const char* name;
    std::function<void()> show;
  };
  const Road roads[] = {
      {"the help command of a window", [] { ShowContextHelp(); }},
      {"the help command again after the help's Exit", [] { ShowContextHelp(); }},
      {"a window's help page by its name", [&] { OpenHelpPage(folder, "views.htm"); }},
      {"the help shown alone", [] { ShowHelpWindow(); }},
      {"the help shown modally",
       [&] {
         ui.AnswerModal(mrOk, [&](TForm&) { keysMoveThePage(Help1Form()); });
         ShowContextHelpModally();
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (THelp1Form* form = Help1Form()) form->Exit();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field.setFocus();
    road.show();
    qx::ProcessMessagesNow();
    if (Help1Form()->isVisible()) keysMoveThePage(Help1Form());
  }
}

// Escape puts the help window away as its Exit button does, with the page
// holding the focus as with nothing of it focused.
TEST_F(HelpWindowTest, EscapeHidesTheWindow) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  ASSERT_TRUE(form->isVisible());
  QWidget* page = Page(form->HelpTab(0))->PaintPanelWidget();
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(400, 300));
  QTest::keyClick(page, Qt::Key_Escape);
  qx::ProcessMessagesNow();
  EXPECT_FALSE(form->isVisible()) << "Escape on the page";
  ShowHelpWindow();
  qx::ProcessMessagesNow();
  ASSERT_TRUE(form->isVisible());
  QTest::keyClick(form, Qt::Key_Escape);
  qx::ProcessMessagesNow();
  EXPECT_FALSE(form->isVisible()) << "Escape on the window";
  EXPECT_EQ(form->HelpTabCount(), 1) << "hiding keeps the tabs";
}

// A printer that cannot print is reported, and the page keeps its dark
// scheme.
TEST_F(HelpWindowTest, AFailedPrintIsReportedAndTheDarkSchemeStays) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "eq.htm");
  qx::ProcessMessagesNow();
  Caption(form, "+");
  Click(form->DockButton("Color Scheme"));
  ui.AnswerPrint(true, "/no/such/folder/help.pdf");
  Click(form->BtnPrint);
  qx::Printer().setOutputFileName({});
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage).size(), 1u);
  html::TFrameSetViewer* v = form->HelpTab(0)->Viewer;
  EXPECT_EQ(v->DefBackground(), 0x000000u);
  EXPECT_EQ(v->DefFontColor(), 0xFFFFFFu);
  // The scheme goes back to white on a second click, with blue links.
  Click(form->DockButton("Color Scheme"));
  EXPECT_EQ(v->DefBackground(), 0xFFFFFFu);
  EXPECT_EQ(v->DefHotSpotColor(), 0xFF0000u);
}

// A file from the disk loads into the current tab; a missing one is
// reported and the tab keeps its page. The font menu sets the tab's font.
TEST_F(HelpWindowTest, LoadLocalFileAndTheFontMenuActOnTheCurrentTab) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  html::TFrameSetViewer* v = form->HelpTab(0)->Viewer;
  Caption(form, "+");
  ui.AnswerFile(true, folder + "eq.htm");
  Click(form->DockButton("Load Local File"));
  EXPECT_EQ(v->GetDocumentTitle(), "Equation Editor");
  ui.AnswerFile(true, folder + "gone.htm");
  Click(form->DockButton("Load Local File"));
  ASSERT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage).size(), 1u);
  EXPECT_NE(ui.Texts(qx::ScriptedInteraction::kMessage)[0].find("gone.htm"), std::string::npos);
  EXPECT_EQ(v->GetDocumentTitle(), "Equation Editor");

  QMenu* popped = nullptr;
  QPoint at;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint p) {
    popped = m;
    at = p;
  });
  Caption(form, "F");
  SetPopupShower(old);
  ASSERT_EQ(popped, form->oxPopupMenu2->Menu());
  EXPECT_EQ(at, QPoint(100, 100));
  ASSERT_EQ(form->oxPopupMenu2->Items()->Count(), 4);
  form->oxPopupMenu2->Items()->Find("Arial")->Action()->trigger();
  EXPECT_EQ(v->DefFontName(), "Arial");
}

// The tab's contents menu (right click in the page) and New TOC list the
// help folder's contents and mark the page on show; an entry opens its page.
TEST_F(HelpWindowTest, ContentsMenusMarkThePageOnShowAndOpenEntries) {
  THelp1Form* form = Shown();
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  THelpTabSheet* tab = form->HelpTab(0);
  ClickText(tab, "Equations");
  ASSERT_EQ(tab->Viewer->GetDocumentTitle(), "Equation Editor");
  QMenu* popped = nullptr;
  QPoint at;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint p) {
    popped = m;
    at = p;
    Q_EMIT m->aboutToShow();
  });
  QTest::mouseClick(Page(tab)->PaintPanelWidget(), Qt::RightButton, {}, QPoint(200, 200));
  qx::ProcessMessagesNow();
  ASSERT_EQ(popped, tab->Menu->Menu());
  TMenuItem* items = tab->Menu->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_FALSE(items->Item(0)->Checked());
  EXPECT_TRUE(items->Item(1)->Checked()) << "the branch of the page on show";
  EXPECT_TRUE(items->Item(1)->Item(0)->Checked());
  EXPECT_EQ(form->Topic(), "eq.htm");
  items->Item(0)->Action()->trigger();
  qx::ProcessMessagesNow();
  EXPECT_EQ(tab->Viewer->GetDocumentTitle(), "Help Index");

  popped = nullptr;
  Caption(form, "+");
  Click(form->DockButton("New TOC"));
  SetPopupShower(old);
  ASSERT_EQ(popped, form->oxPopupMenu1->Menu());
  EXPECT_EQ(at, QPoint(50, 50));
  EXPECT_EQ(form->oxPopupMenu1->Items()->Caption(), "Test");
  ASSERT_EQ(form->oxPopupMenu1->Items()->Count(), 2);
  EXPECT_TRUE(form->oxPopupMenu1->Items()->Item(0)->Checked());
  form->oxPopupMenu1->Items()->Item(1)->Item(0)->Action()->trigger();
  qx::ProcessMessagesNow();
  EXPECT_EQ(tab->Viewer->GetDocumentTitle(), "Equation Editor");
}

// The dock bar's message buttons, Index and the status line.
TEST_F(HelpWindowTest, DockBarCommandsWithATab) {
  THelp1Form* form = Shown();
  Caption(form, "+");
  Click(form->DockButton("New Index Tab"));
  ASSERT_EQ(form->HelpTabCount(), 1);
  THelpTabSheet* tab = form->HelpTab(0);
  EXPECT_EQ(TabText(form, 0), "Help Index") << "the title of the frame \"main\"";
  ASSERT_NE(tab->Viewer->GetViewerOfFrame("main"), nullptr);
  for (const char* hint : {"H", "WWW", "Choose Book", "U"}) Click(form->DockButton(hint));
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage),
            (std::vector<std::string>{kHelpNotEnabled, kHelpLockedToFolder, kHelpOneManual}));

  ASSERT_FALSE(tab->StatusBar->isVisible());
  Caption(form, "@");
  ASSERT_TRUE(tab->StatusBar->isVisible());
  EXPECT_EQ(tab->Viewer->geometry().bottom() + 1, tab->StatusBar->y());
  EXPECT_NE(tab->StatusBar->SimpleCaption().find("Frames"), std::string::npos) << tab->StatusBar->SimpleCaption();

  // Help on help opens in a tab of its own; Index then shows the contents
  // beside the pages in that tab.
  Click(form->DockButton("Help"));
  ASSERT_EQ(form->HelpTabCount(), 2);
  THelpTabSheet* help = form->HelpTab(1);
  EXPECT_EQ(help->Viewer->GetDocumentTitle(), "Using Help");
  EXPECT_EQ(help->Viewer->GetViewerOfFrame("main"), nullptr);
  Click(form->DockButton("Index"));
  ASSERT_NE(help->Viewer->GetViewerOfFrame("main"), nullptr);
  EXPECT_EQ(Page(help)->GetDocumentTitle(), "Help Index");
  EXPECT_EQ(form->HelpTabCount(), 2);
  // The second Help hides the window.
  Click(form->DockButton("Hide"));
  EXPECT_FALSE(form->isVisible());
}

// The contents menus and the font menu are drawn by the skin: New TOC's
// menu with its blue banner across the top over a background shading from
// white to yellow, the tab's menu blue shading to white; entries are chosen
// with the keys and the mouse.
TEST_F(HelpWindowTest, OwnerDrawnMenusChosenByMouseAndKeys) {
  THelp1Form* form = Shown();
  Caption(form, "+");
  form->OpenHelpPage(folder, "index.htm");
  qx::ProcessMessagesNow();
  THelpTabSheet* tab = form->HelpTab(0);
  ClickText(tab, "Equations");
  ASSERT_EQ(tab->Viewer->GetDocumentTitle(), "Equation Editor");

  Click(form->DockButton("New TOC"));
  auto* toc = dynamic_cast<TMenuWindow*>(form->oxPopupMenu1->Menu());
  ASSERT_TRUE(toc != nullptr && toc->isVisible());
  EXPECT_EQ(skin::ToxPopupMenu::OfMenu(toc), form->oxPopupMenu1);
  {
    const QImage shot = toc->grab().toImage();
    const int fw = TMenuWindow::kFrameWidth;
    int blue = 0;
    for (int x = fw; x < shot.width() - fw; ++x) blue += FromQColor(shot.pixelColor(x, fw + 3)) == clBlue;
    EXPECT_GT(blue, (shot.width() - 2 * fw) / 2) << "the banner across the top";
    const QColor left = shot.pixelColor(fw + 2, shot.height() - fw - 2);
    const QColor right = shot.pixelColor(shot.width() - fw - 2, shot.height() - fw - 2);
    EXPECT_GT(left.blue(), 200) << "white at the left";
    EXPECT_GT(right.red(), 200);
    EXPECT_GT(right.green(), 200);
    EXPECT_LT(right.blue(), 80) << "yellow at the right";
    QDir().mkpath(QX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(shot.save(QX_BINARY_DIR "/screenshots/help_contents_menu.png"));
  }
  // Keys: the first entry, "Index".
  QTest::keyClick(toc, Qt::Key_Down);
  QTest::keyClick(toc, Qt::Key_Return);
  qx::ProcessMessagesNow();
  EXPECT_FALSE(toc->isVisible());
  EXPECT_EQ(tab->Viewer->GetDocumentTitle(), "Help Index");

  // The tab's own menu, opened with a right click in the page.
  QTest::mouseClick(Page(tab)->PaintPanelWidget(), Qt::RightButton, {}, QPoint(200, 200));
  qx::ProcessMessagesNow();
  auto* menu = dynamic_cast<TMenuWindow*>(tab->Menu->Menu());
  ASSERT_TRUE(menu != nullptr && menu->isVisible());
  EXPECT_EQ(skin::ToxPopupMenu::OfMenu(menu), tab->Menu);
  {
    const QImage shot = menu->grab().toImage();
    const int fw = TMenuWindow::kFrameWidth;
    const QColor right = shot.pixelColor(shot.width() - fw - 2, shot.height() - fw - 2);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 80) << "blue at the right";
  }
  // Mouse: "Editors" opens its entries; "Equations" shows that page.
  TMenuItem* editors = tab->Menu->Items()->Item(1);
  QTest::mouseMove(menu, menu->actionGeometry(editors->Action()).center());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(editors->Action()).center());
  qx::ProcessMessagesNow();
  auto* sub = dynamic_cast<TMenuWindow*>(editors->SubMenu());
  ASSERT_TRUE(sub != nullptr && sub->isVisible());
  TMenuItem* equations = editors->Item(0);
  QTest::mouseMove(sub, sub->actionGeometry(equations->Action()).center());
  QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(equations->Action()).center());
  qx::ProcessMessagesNow();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(tab->Viewer->GetDocumentTitle(), "Equation Editor");

  // The font menu from the caption's "F": the second entry by keys.
  Caption(form, "F");
  auto* fonts = dynamic_cast<TMenuWindow*>(form->oxPopupMenu2->Menu());
  ASSERT_TRUE(fonts != nullptr && fonts->isVisible());
  EXPECT_EQ(skin::ToxPopupMenu::OfMenu(fonts), form->oxPopupMenu2);
  QTest::keyClick(fonts, Qt::Key_Down);
  QTest::keyClick(fonts, Qt::Key_Down);
  QTest::keyClick(fonts, Qt::Key_Return);
  qx::ProcessMessagesNow();
  EXPECT_EQ(tab->Viewer->DefFontName(), "Verdana");
}

// Tabs that do not fit the window's width wrap into further rows; a click on
// a tab of the second row shows its page, and the pages start below the
// last row. A wide window takes them back into one row.
TEST_F(HelpWindowTest, TabsWrapIntoRowsAndASecondRowTabIsClicked) {
  THelp1Form* form = Shown();
  for (int i = 0; i < 8; ++i) form->OpenHelpPage(folder, i % 2 == 0 ? "index.htm" : "eq.htm");
  qx::ProcessMessagesNow();
  ASSERT_EQ(form->HelpTabCount(), 8);
  TMultiLineTabBar* bar = form->PageControl1->Rows();
  EXPECT_EQ(bar->RowCount(), 1) << "all in one row at 1400 pixels";
  form->SetBounds(0, 0, 420, 600);
  qx::ProcessMessagesNow();
  ASSERT_GE(bar->RowCount(), 2);
  EXPECT_EQ(bar->height(), bar->RowCount() * bar->TabRowRect(1).height());
  EXPECT_EQ(bar->RowOf(0), -1) << "the hidden first page has no tab";
  int second = -1;
  for (int i = 1; i < form->PageControl1->count() && second < 0; ++i)
    if (bar->RowOf(i) == 1) second = i;
  ASSERT_GT(second, 0);
  for (int i = 1; i < form->PageControl1->count(); ++i) {
    const QRect r = bar->TabRowRect(i);
    EXPECT_GE(r.left(), 0);
    EXPECT_LE(r.right(), bar->width() - 1) << "tab " << i << " lies inside the row";
  }
  // The tabs are drawn: the row band holds the captions' ink.
  const QImage shot = bar->grab().toImage();
  const QRect target = bar->TabRowRect(second);
  int ink = 0;
  for (int y = target.top() + 3; y < target.bottom() - 2; ++y)
    for (int x = target.left() + 6; x < target.right() - 6; ++x) ink += QColor(shot.pixel(x, y)).lightness() < 80;
  EXPECT_GT(ink, 10);
  // Each caption shows whole: its ink spans as wide as the caption written
  // out in the bar's font.
  auto inkSpan = [](const QImage& image, const QRect& area) {
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y)
        if (QColor(image.pixel(x, y)).lightness() < 60) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return first < 0 ? 0 : last - first + 1;
  };
  for (int i = 1; i < form->PageControl1->count(); ++i) {
    const QString text = form->PageControl1->tabText(i);
    QImage written(bar->fontMetrics().horizontalAdvance(text) + 20, bar->fontMetrics().height() + 4,
                   QImage::Format_RGB32);
    written.fill(Qt::white);
    {
      QPainter p(&written);
      p.setFont(bar->font());
      p.setPen(Qt::black);
      p.drawText(written.rect(), Qt::AlignCenter, text);
    }
    const QRect r = bar->TabRowRect(i);
    EXPECT_GE(inkSpan(shot, r.adjusted(2, 3, -2, -3)), inkSpan(written, written.rect()) - 2) << text.toStdString();
  }

  qx::testing::ClickAt(bar, target.center());
  qx::ProcessMessagesNow();
  EXPECT_EQ(form->PageControl1->currentIndex(), second);
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form->grab().toImage().save(QX_BINARY_DIR "/screenshots/help_tab_rows.png"));
  THelpTabSheet* shown = form->HelpTab(second - 1);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_GE(shown->mapTo(form->PageControl1, QPoint(0, 0)).y(), bar->height());
  Click(form->BtnPrevious);
  EXPECT_EQ(form->CurrentTab(), shown) << "the buttons work on the tab clicked";

  form->SetBounds(0, 0, 1400, 600);
  qx::ProcessMessagesNow();
  EXPECT_EQ(bar->RowCount(), 1);
  EXPECT_EQ(bar->height(), bar->TabRowRect(1).height());
}

// With the viewers switched off the tabs come with their menu only.
TEST_F(HelpWindowTest, WithoutViewersTabsHaveOnlyTheirMenu) {
  shell::Features[27 - 1] = true;
  THelp1Form* form = Shown();
  Click(form->BtnOpen);
  ASSERT_EQ(form->HelpTabCount(), 1);
  EXPECT_EQ(form->HelpTab(0)->Viewer, nullptr);
  EXPECT_EQ(form->HelpTab(0)->Menu->Items()->Count(), 2);
  Click(form->BtnPrevious);
  Click(form->BtnPrint);
  Caption(form, "+");
  Click(form->DockButton("WWW"));
  Click(form->DockButton("Color Scheme"));
  EXPECT_TRUE(ui.Texts(qx::ScriptedInteraction::kMessage).empty());
}

// The program's own help book, packed by the build: New shows its contents
// beside its first page.
TEST_F(HelpWindowTest, TheShippedHelpBookOpens) {
  eng::HelpDirectory = QX_BINARY_DIR "/app/";
  ASSERT_TRUE(QFile::exists(QX_BINARY_DIR "/app/qx.hlp"));
  THelp1Form* form = Shown();
  form->SetBounds(0, 0, 900, 620);
  Click(form->BtnNew);
  ASSERT_EQ(form->HelpTabCount(), 1);
  THelpTabSheet* tab = form->HelpTab(0);
  ASSERT_NE(tab->Viewer->GetViewerOfFrame("main"), nullptr);
  EXPECT_EQ(TabText(form, 0), "Welcome to Quorlix");
  EXPECT_EQ(tab->Menu->Items()->Count(), 9) << "the contents list beside the book";
  ClickText(tab, "The tool box");
  EXPECT_EQ(Page(tab)->GetDocumentTitle(), "The tool box");
  ClickText(tab, "Link commands");
  EXPECT_EQ(Page(tab)->GetDocumentTitle(), "Link commands");
  QDir().mkpath(QX_BINARY_DIR "/screenshots");
  EXPECT_TRUE(form->grab().save(QX_BINARY_DIR "/screenshots/help_window.png"));
}

// Every page the program's windows offer as their help, and every page the
// book's links and contents list name, is in the packed book.
TEST_F(HelpWindowTest, TheShippedBookHoldsEveryPageItsLinksAndTheWindowsName) {
  eng::HelpDirectory = QX_BINARY_DIR "/app/";
  std::vector<std::string> names = {"index.htm",    "frames1.htm",  "help1.htm",     "start.htm",  "toolbox.htm",
                                    "timeview.htm", "xyview.htm",   "spread.htm",    "mvs.htm",    "webbrowser.htm",
                                    "oe.htm",       "model.htm",    "eq.htm",        "var.htm",    "xtransform.htm",
                                    "projects.htm", "exper.htm",    "links.htm",     "create.htm", "discuss.htm"};
  // The pages the windows name as their help, read from their sources, so a
  // new window's page cannot be missed.
  const QRegularExpression helpPage(R"re((?:HelpPage = |SetHelpPage\()"([^"|]+))re");
  for (const char* folder : {"/documents", "/shell", "/engine", "/grid"}) {
    QDirIterator it(QString(QX_SOURCE_DIR) + folder, {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      for (auto m = helpPage.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
        names.push_back(m.next().captured(1).toStdString());
    }
  }
  ASSERT_NE(std::find(names.begin(), names.end(), "reportwr.htm"), names.end()) << "the windows' pages were read";
  for (const char* set : {"webs.htm", "reports.htm", "images.htm"})
    ASSERT_NE(std::find(names.begin(), names.end(), set), names.end()) << "the pages set through SetHelpPage were read";
  const QDir source(QX_SOURCE_DIR "/app/help");
  const QRegularExpression link(R"((?:href|src)="([^":#]+)(#[^"]*)?")");
  for (const QString& page : source.entryList({"*.htm"})) {
    QFile f(source.filePath(page));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (auto m = link.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
      names.push_back(m.next().captured(1).toStdString());
  }
  std::ifstream toc(QX_SOURCE_DIR "/app/help/toc.txt");
  for (std::string line; std::getline(toc, line);) {
    const std::size_t bar = line.find('|');
    if (bar != std::string::npos) names.push_back(line.substr(bar + 1, line.find('#', bar) - bar - 1));
  }
  ASSERT_GT(names.size(), 100u) << "the links were read";
  for (const std::string& name : names) {
    std::unique_ptr<TMemoryStream> page = BrowserX().HelpStreamRequest(name);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_NE(page->Bytes().find("<title>"), std::string::npos) << name;
  }
}

// The views' help items open their page in a new tab of the window.
TEST_F(HelpWindowTest, TheViewsHelpItemsOpenTheirPageInANewTab) {
  RegisterHelpWindow();
  shell::WireProgram();
  shell::CurrentViewWindowHost().OpenHelpPage(folder + "eq.htm");
  qx::ProcessMessagesNow();
  THelp1Form* form = Help1Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(form->HelpTabCount(), 1);
  EXPECT_EQ(form->HelpTab(0)->Viewer->GetDocumentTitle(), "Equation Editor");
  shell::CurrentViewWindowHost().OpenHelpPage(std::string());
  EXPECT_EQ(form->HelpTabCount(), 1);
  shell::HelpWindow = nullptr;
  shell::HelpPageWindow = nullptr;
}

// A view's "Economics Help" names a page of the application, in the model
// folder: the tab shows it from there. A page that cannot be found opens no
// tab and no window, and one message names it.
TEST_F(HelpWindowTest, AViewsHelpPageComesFromTheApplicationAndAMissingOneIsNamed) {
  RegisterHelpWindow();
  shell::WireProgram();
  const std::string model = folder + "model/";
  std::filesystem::create_directories(model);
  std::ofstream(model + "graphs.htm", std::ios::binary)
      << "<html><head><title>Reading the views</title></head><body><p>graphs</p></body></html>";
  const std::string savedModel = eng::ModelDirectory;
  eng::ModelDirectory = model;
  shell::CurrentViewWindowHost().OpenHelpPage(model + "missing.htm");
  qx::ProcessMessagesNow();
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage),
            std::vector<std::string>{HelpPageMissingMessage(model + "missing.htm")});
  EXPECT_EQ(Help1Form(), nullptr) << "no help window for a page that is missing";
  shell::CurrentViewWindowHost().OpenHelpPage(model + "graphs.htm");
  qx::ProcessMessagesNow();
  THelp1Form* form = Help1Form();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->HelpTabCount(), 1);
  EXPECT_EQ(form->HelpTab(0)->Viewer->GetDocumentTitle(), "Reading the views");
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage).size(), 1u);
  eng::ModelDirectory = savedModel;
  shell::HelpWindow = nullptr;
  shell::HelpPageWindow = nullptr;
}

class HelpInTheProgram : public shell::testing::ProgramFolderTest {
 protected:
  HelpInTheProgram() : ProgramFolderTest("qx_help_") {}
  void TearDown() override {
    delete Help1Form();
    shell::HelpWindow = nullptr;
    shell::HelpPageWindow = nullptr;
    ProgramFolderTest::TearDown();
  }
};

std::string TabText(THelp1Form* form, int helpTab) { return form->PageControl1->tabText(helpTab + 1).toStdString(); }

// The words of the help page a tab shows, as its viewer laid them out.
bool TabShows(THelpTabSheet* tab, const std::string& text) {
  if (tab == nullptr || tab->Viewer == nullptr) return false;
  html::TPageViewerWidget* v = tab->Viewer->GetViewer(0);
  return v != nullptr && v->Document->FindText(0, text, true) >= 0;
}

// F1 in the main window, the Test menu's F2 and the view bar's Help button
// show the help window on the main window's page; showing it puts the tool
// box away.
TEST_F(HelpInTheProgram, F1F2AndTheViewBarButtonShowTheHelpWindow) {
  std::filesystem::copy_file(QX_BINARY_DIR "/app/qx.hlp", prog_ / "qx.hlp");
  RegisterHelpWindow();
  qx::testing::ScopedEnv developer("QX_DEVELOPER_MACHINE", "1");  // the Test menu shows
  ASSERT_TRUE(shell::StartProgram(ProgramPath(), SampleWords()));
  shell::TRtgForm* main = shell::RtgForm();
  ASSERT_NE(main, nullptr);
  main->Show();
  qx::TTimer::AdvanceTimers(1000);  // the deferred start loads the sample
  qx::ProcessMessagesNow();
  auto activateMain = [&] {
    main->activateWindow();
    QApplication::setActiveWindow(main);
    qx::ProcessMessagesNow();
  };
  activateMain();
  ASSERT_EQ(Help1Form(), nullptr);
  QTest::keyClick(main->windowHandle(), Qt::Key_F1);
  qx::ProcessMessagesNow();
  THelp1Form* form = Help1Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(form->HelpTabCount(), 1) << "the main window's page, not an empty window";
  EXPECT_EQ(form->PageControl1->currentWidget(), form->HelpTab(0));
  EXPECT_EQ(TabText(form, 0), "Multi-view screens");
  EXPECT_TRUE(TabShows(form->HelpTab(0), "A multi-view screen puts several views into one window"));
  EXPECT_EQ(form->BvLabel1->Caption(), "Multi-View Screens");
  EXPECT_TRUE(form->oxDockBar1->isVisible()) << "a developer machine keeps the dock bar";

  form->Hide();
  activateMain();
  QTest::keyClick(main->windowHandle(), Qt::Key_F2);
  qx::ProcessMessagesNow();
  EXPECT_TRUE(form->isVisible()) << "Test > Context Sensitive Help";
  EXPECT_EQ(form->HelpTabCount(), 1) << "the page's tab comes to the front again";

  form->Hide();
  ASSERT_TRUE(shell::ToolBoxFormExists());
  shell::ToolBoxForm()->Show();
  eng::TIconsForm* bar = eng::IconsForm();
  ASSERT_NE(bar, nullptr);
  qx::testing::ClickOn(bar->HelpButton);
  qx::ProcessMessagesNow();
  EXPECT_TRUE(form->isVisible()) << "the view bar's Help button";
  form->activateWindow();
  QApplication::setActiveWindow(form);
  qx::ProcessMessagesNow();
  EXPECT_FALSE(shell::ToolBoxForm()->isVisible());
  EXPECT_EQ(Help1Form(), form) << "one window for the whole program";
  EXPECT_EQ(form->HelpTabCount(), 1);

  // F1 in the variable editor shows the variable editor's page.
  form->Hide();
  auto* y = dynamic_cast<eng::VariableObject*>(eng::FindObject("Y", eng::ObjectType::Variable));
  ASSERT_NE(y, nullptr);
  ui_.AnswerModal(0, [&](qx::TForm& editor) {
    editor.show();
    editor.activateWindow();
    QApplication::setActiveWindow(&editor);
    qx::ProcessMessagesNow();
    QTest::keyClick(editor.windowHandle(), Qt::Key_F1);
    qx::ProcessMessagesNow();
  });
  y->Specify();
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(form->HelpTabCount(), 2);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->HelpTab(1));
  EXPECT_EQ(TabText(form, 1), "The variable editor");
  EXPECT_TRUE(TabShows(form->HelpTab(1), "A variable holds one value for each period"));
}

}  // namespace
}  // namespace qx::documents
