// The page viewer's mouse on a real window under the offscreen platform,
// driven by real mouse events on the drawing panel: links that light up and
// report, clicks that follow them and drags that select instead, words
// selected by a double click, right-click parameters, middle-button panning
// and auto-scrolling while a selection is dragged beyond the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "html/page_viewer.h"
#include "html/qt/html_qt_canvas.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/core/font_metrics_service.h"
#include "tests/common/widget_clicks.h"

using namespace qx;
using namespace qx::html;

namespace {

constexpr int kMouseW = 320, kMouseH = 240;

struct MouseTest : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  std::unique_ptr<TPageViewerWidget> viewer;
  std::vector<std::string> events;

  void SetUp() override {
    ResetHtmlEngineState();
    viewer = std::make_unique<TPageViewerWidget>();
    viewer->resize(kMouseW, kMouseH);
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    viewer->OnHotSpotCovered = [this](TPageViewer*, const std::string& url) { events.push_back("covered " + url); };
    viewer->OnHotSpotClick = [this](TPageViewer*, const std::string& url, bool& handled) {
      events.push_back("click " + url);
      handled = true;
    };
    viewer->OnMouseUp = [this](TPageViewer*, TMouseButton, unsigned, int, int) { events.push_back("up"); };
  }
  void TearDown() override { viewer.reset(); }

  void Load(const std::string& html) {
    viewer->LoadFromBuffer(html.data(), static_cast<int>(html.size()));
    QApplication::processEvents();
  }
  QWidget* Panel() const { return viewer->PaintPanelWidget(); }

  // A point inside the character at a document index, in panel coordinates.
  QPoint At(int index) {
    QImage scratch(8, 8, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    THtmlQtCanvas engine(canvas);
    int x = 0, y = 0;
    EXPECT_TRUE(viewer->Document->CharIndexToXY(engine, index, x, y)) << index;
    return {x + 3 - viewer->HScrollPos(), y + 6 - viewer->Document->YOffset};
  }
  std::string Selected() const {
    std::string text;
    for (int i = viewer->Document->SelectionStart; i < viewer->Document->SelectionEnd; ++i) {
      char c = 0;
      TIDObject* holder = nullptr;
      if (viewer->Document->CharAtIndex(i, c, holder)) text += c;
    }
    return text;
  }
  Qt::CursorShape PanelCursor() const { return Panel()->cursor().shape(); }
  QImage Grab() {
    QApplication::processEvents();
    return Panel()->grab().toImage();
  }
  static int Count(const QImage& image, QRgb c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
    return n;
  }
  static std::string TallPage(int lines) {
    std::string html = "<body bgcolor=white>";
    for (int i = 0; i < lines; ++i) html += "<p>line " + std::to_string(i) + " of words</p>";
    return html + "</body>";
  }
};

// "link text" starts at index 0, "plain words" at 10.
const char kLinkPage[] =
    "<style>a:hover {color: red}</style><body bgcolor=white link=blue>"
    "<p><a href=\"b.htm\" target=\"main\">link text</a> plain words</p></body>";

TEST_F(MouseTest, LinksLightUpUnderTheMouseAndReportWhenCoveredAndLeft) {
  viewer->SetHtOptions(viewer->htOptions() | htOverLinksActive);
  Load(kLinkPage);
  const QImage before = Grab();
  EXPECT_EQ(Count(before, qRgb(255, 0, 0)), 0);
  EXPECT_GT(Count(before, qRgb(0, 0, 255)), 10);

  QTest::mouseMove(Panel(), At(2));
  EXPECT_EQ(events, (std::vector<std::string>{"covered b.htm"}));
  EXPECT_EQ(viewer->HoverUrl, "b.htm");
  EXPECT_EQ(viewer->HoverTarget, "main");
  EXPECT_EQ(PanelCursor(), HtmlCursor(HandCursor).shape());
  const QImage lit = Grab();
  EXPECT_GT(Count(lit, qRgb(255, 0, 0)), 10) << "the whole link takes the hover colour";
  EXPECT_EQ(Count(lit, qRgb(0, 0, 255)), 0);

  // Over another piece of the same link nothing new is reported; over
  // plain text the empty URL comes once.
  QTest::mouseMove(Panel(), At(6));
  QTest::mouseMove(Panel(), At(12));
  QTest::mouseMove(Panel(), At(14));
  EXPECT_EQ(events, (std::vector<std::string>{"covered b.htm", "covered "}));
  EXPECT_EQ(Count(Grab(), qRgb(255, 0, 0)), 0);

  // Staying on a link keeps it lit; leaving the window from it: the 200 ms
  // check reports it.
  events.clear();
  QTest::mouseMove(Panel(), At(2));
  QTest::qWait(500);
  EXPECT_EQ(events, (std::vector<std::string>{"covered b.htm"}));
  EXPECT_GT(Count(Grab(), qRgb(255, 0, 0)), 10);
  QTest::mouseMove(viewer.get(), QPoint(kMouseW + 40, kMouseH + 40));
  QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2u, 30000);
  EXPECT_EQ(events, (std::vector<std::string>{"covered b.htm", "covered "}));
  EXPECT_EQ(viewer->HoverUrl, "");
  EXPECT_EQ(Count(Grab(), qRgb(255, 0, 0)), 0);
}

TEST_F(MouseTest, AClickFollowsALinkButADragOverTextSelectsInstead) {
  Load(kLinkPage);
  // Press and release on the link: the host hears the click after the
  // mouse-up.
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, At(2));
  EXPECT_EQ(events, (std::vector<std::string>{"up", "click b.htm"}));

  // Press on the link, drag over the plain text and back, release on the
  // link: text is selected and the link is not followed.
  events.clear();
  QTest::mousePress(Panel(), Qt::LeftButton, {}, At(2));
  QTest::mouseMove(Panel(), At(15));
  EXPECT_EQ(Selected(), "nk text plain");
  QTest::mouseMove(Panel(), At(7));
  QTest::mouseRelease(Panel(), Qt::LeftButton, {}, At(7));
  EXPECT_EQ(Selected(), "nk te");
  EXPECT_EQ(std::count(events.begin(), events.end(), "click b.htm"), 0);

  // The selection shows as a block of the text's colour (five characters of
  // 8 x 19 pixels; the link under the mouse is red); a plain click on text
  // clears it again.
  const int selectedRed = Count(Grab(), qRgb(255, 0, 0));
  EXPECT_GT(selectedRed, 500);
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, At(18));
  EXPECT_EQ(viewer->Document->SelectionStart, viewer->Document->SelectionEnd);
  EXPECT_LT(Count(Grab(), qRgb(255, 0, 0)), selectedRed - 400);
}

TEST_F(MouseTest, ADoubleClickSelectsTheWordUnderTheMouse) {
  struct Case {
    std::string text;
    int index;
    std::string word;
  };
  const std::vector<Case> cases{
      {"ab_cd ef", 0, "ab"},           // the underscore ends a word
      {"ab_cd ef", 4, "cd"},           //
      {"one caf\xe9s two", 6, "caf\xe9s"},  // letters above 191 belong to words
      {"x 42nd y", 3, "42nd"},         //
  };
  for (const Case& c : cases) {
    Load("<body bgcolor=white><p>" + c.text + "</p></body>");
    std::string doubled;
    viewer->OnMouseDouble = [&](TPageViewer*, TMouseButton, unsigned, int, int) { doubled = "double"; };
    qx::testing::DoubleClickAt(Panel(), At(c.index));
    EXPECT_EQ(Selected(), c.word) << c.text << " at " << c.index;
    EXPECT_EQ(doubled, "double");
    viewer->OnMouseDouble = nullptr;
  }
  // Over a space there is no word: nothing is selected.
  Load("<body bgcolor=white><p>ab cd</p></body>");
  qx::testing::DoubleClickAt(Panel(), At(2));
  EXPECT_EQ(Selected(), "");
}

TEST_F(MouseTest, ADoubleClickRightAfterAFollowedLinkSelectsNothing) {
  Load(kLinkPage);
  int doubles = 0;
  viewer->OnMouseDouble = [&](TPageViewer*, TMouseButton, unsigned, int, int) { ++doubles; };
  qx::testing::DoubleClickAt(Panel(), At(2));
  EXPECT_EQ(std::count(events.begin(), events.end(), "click b.htm"), 1);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(doubles, 0);
}

// The title of a box, a link or a picture shows as the hint under the
// pointer; over text without one no hint shows, and a hint that shows goes
// with the pointer from one title to the next.
TEST_F(MouseTest, TheTitleUnderThePointerShowsAsItsHint) {
  Load(
      "<body bgcolor=white><div title=\"Box hint\" style=\"height: 60px\"><p>words in the box</p></div>"
      "<p><a href=x.htm title=\"Link hint\">the link</a> plain words</p>"
      "<p><img src=nosuch.png title=\"Picture hint\" width=40 height=40></p></body>");
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  QPoint picture(-1, -1);
  for (int y = 0; y < kMouseH && picture.x() < 0; y += 4)
    for (int x = 0; x < kMouseW && picture.x() < 0; x += 4) {
      TIDObject* image = nullptr;
      int ix = 0, iy = 0;
      if (viewer->Document->ImageAtPoint(x, y + viewer->Document->YOffset, image, ix, iy)) picture = QPoint(x, y);
    }
  ASSERT_GE(picture.x(), 0);
  const int link = viewer->Document->FindText(0, "the link", true);
  const int plain = viewer->Document->FindText(0, "plain", true);
  ASSERT_GE(link, 0);
  ASSERT_GE(plain, 0);
  // The window asks for the hint once the pointer rests.
  const auto rest = [&](QPoint at) {
    QTest::mouseMove(Panel(), at);
    QHelpEvent help(QEvent::ToolTip, at, Panel()->mapToGlobal(at));
    QApplication::sendEvent(Panel(), &help);
  };
  // Over the box's blank, right of and below its text.
  rest(At(2) + QPoint(150, 30));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Box hint");
  QTest::mouseMove(Panel(), At(link + 2));
  EXPECT_EQ(QToolTip::text(), "Link hint") << "the hint that shows goes with the pointer";
  QTest::mouseMove(Panel(), At(plain + 2));
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
  rest(At(plain + 2));
  EXPECT_FALSE(QToolTip::isVisible()) << "no title, no hint";
  rest(picture + QPoint(6, 6));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Picture hint");
  QToolTip::hideText();
}

TEST_F(MouseTest, ARightClickReportsTheLinkAndTheWordAtThePoint) {
  Load(kLinkPage);
  std::vector<TRightClickParameters> clicks;
  viewer->OnRightClick = [&](TPageViewer*, const TRightClickParameters& p) { clicks.push_back(p); };
  QTest::mouseClick(Panel(), Qt::RightButton, {}, At(1));
  QTest::mouseClick(Panel(), Qt::RightButton, {}, At(12));
  QTest::mouseClick(Panel(), Qt::RightButton, {}, QPoint(kMouseW - 40, kMouseH - 40));
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[0].LinkUrl, "b.htm");
  EXPECT_EQ(clicks[0].LinkTarget, "main");
  EXPECT_EQ(clicks[0].ClickWord, "link");
  EXPECT_EQ(clicks[1].LinkUrl, "");
  EXPECT_EQ(clicks[1].ClickWord, "plain");
  // Empty space: reported with nothing filled.
  EXPECT_EQ(clicks[2].LinkUrl, "");
  EXPECT_EQ(clicks[2].ClickWord, "");
  EXPECT_EQ(clicks[2].Image, nullptr);
  // A right click never follows the link.
  EXPECT_EQ(std::count(events.begin(), events.end(), "click b.htm"), 0);
}

TEST_F(MouseTest, TheMiddleButtonPansByTheDistanceFromWhereItWasPressed) {
  Load(TallPage(200));
  ASSERT_GT(viewer->DocumentHeight(), 3000);
  viewer->SetVScrollPos(1000);
  const QPoint start(100, 100);
  QTest::mouseMove(Panel(), start);
  QTest::mouseClick(Panel(), Qt::MiddleButton, {}, start);
  EXPECT_TRUE(viewer->Panning());
  EXPECT_EQ(PanelCursor(), HtmlCursor(UpDownCursor).shape());

  struct Case {
    int dy;
    int step;
    int cursor;
  };
  for (const Case& c : std::vector<Case>{{30, 8, DownOnlyCursor}, {70, 32, DownOnlyCursor}, {-30, -8, UpOnlyCursor}}) {
    QTest::mouseMove(Panel(), start + QPoint(0, c.dy));
    const int from = viewer->VScrollPos();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT((viewer->VScrollPos() - from) / c.step >= 2, 30000);
    const int moved = viewer->VScrollPos() - from;
    EXPECT_EQ(moved % c.step, 0) << c.dy << ": " << moved;
    EXPECT_LE(moved / c.step, 1 + clock.elapsed() / 100) << c.dy << ": " << moved << " (one step per 100 ms)";
    EXPECT_EQ(PanelCursor(), HtmlCursor(c.cursor).shape());
    EXPECT_EQ(viewer->Document->YOffset, viewer->VScrollPos());
    EXPECT_EQ(viewer->VScrollBar()->value(), viewer->VScrollPos());
  }
  // Back near the start: scrolling stops, the two-way cursor returns.
  QTest::mouseMove(Panel(), start + QPoint(0, 5));
  QTRY_VERIFY_WITH_TIMEOUT(!viewer->AutoScrolling(), 30000);
  const int stopped = viewer->VScrollPos();
  QTest::qWait(150);
  EXPECT_EQ(viewer->VScrollPos(), stopped);
  EXPECT_EQ(PanelCursor(), HtmlCursor(UpDownCursor).shape());
  // Any press ends panning, and so does any key.
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, start);
  EXPECT_FALSE(viewer->Panning());
  QTest::mouseClick(Panel(), Qt::MiddleButton, {}, start);
  ASSERT_TRUE(viewer->Panning());
  QTest::keyClick(viewer.get(), Qt::Key_Shift);
  EXPECT_FALSE(viewer->Panning());
}

TEST_F(MouseTest, DraggingASelectionAboveOrBelowTheWindowScrollsAndExtendsIt) {
  Load(TallPage(200));
  struct Case {
    int y;
    int step;
  };
  for (const Case& c : std::vector<Case>{{-20, -128}, {-5, -16}, {kMouseH + 30, 128}}) {
    viewer->SetVScrollPos(2000);
    const QPoint inside(60, 100);
    QTest::mouseMove(Panel(), inside);
    QTest::mousePress(Panel(), Qt::LeftButton, {}, inside);
    const int anchor = viewer->CaretPosition();
    QTest::mouseMove(Panel(), QPoint(60, c.y));
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT((viewer->VScrollPos() - 2000) / c.step >= 2, 30000);
    const int moved = viewer->VScrollPos() - 2000;
    EXPECT_EQ(moved % c.step, 0) << c.y << ": " << moved;
    EXPECT_LE(moved / c.step, 1 + clock.elapsed() / 100) << c.y << ": one step per 100 ms";
    EXPECT_TRUE(viewer->AutoScrolling());
    // The selection runs from the anchor to what scrolled into view.
    if (c.step < 0) {
      EXPECT_LT(viewer->Document->SelectionStart, anchor - 20) << c.y;
      EXPECT_EQ(viewer->Document->SelectionEnd, anchor) << c.y;
    } else {
      EXPECT_EQ(viewer->Document->SelectionStart, anchor) << c.y;
      EXPECT_GT(viewer->Document->SelectionEnd, anchor + 50) << c.y;
    }
    QTest::mouseRelease(Panel(), Qt::LeftButton, {}, QPoint(60, c.y));
    EXPECT_FALSE(viewer->AutoScrolling());
    const int stopped = viewer->VScrollPos();
    QTest::qWait(200);
    EXPECT_EQ(viewer->VScrollPos(), stopped) << c.y;
  }
}

}  // namespace

namespace {

// A page whose first thing is a linked 40 x 40 picture from a file.
struct ImageMouseTest : MouseTest {
  QTemporaryDir dir;
  void LoadPicturePage() {
    const QString picture = dir.filePath("p.bmp");
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(picture, "BMP"));
    Load("<body bgcolor=white><a href=\"pic.htm\"><img src=\"" + picture.toStdString() +
         "\" width=40 height=40 border=0></a> caption</body>");
    ASSERT_GT(Count(Grab(), qRgb(0, 255, 0)), 1000) << "the picture is shown";
  }
  const QPoint onPicture{25, 25};
};

TEST_F(ImageMouseTest, ImagesReportTheMouseOverThemAndTheirClicksBeforeTheLink) {
  LoadPicturePage();
  viewer->OnImageOver = [this](TPageViewer*, TIDObject* image, unsigned, int x, int y) {
    events.push_back("over " + std::to_string(image != nullptr) + " " + std::to_string(x) + "," +
                     std::to_string(y));
  };
  viewer->OnImageClick = [this](TPageViewer*, TIDObject*, TMouseButton button, unsigned, int, int) {
    events.push_back(button == mbLeft ? "image left" : "image right");
  };
  QTest::mouseMove(Panel(), onPicture);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].rfind("over 1 ", 0), 0u) << events[0];
  EXPECT_EQ(events[1], "covered pic.htm");
  EXPECT_EQ(PanelCursor(), HtmlCursor(HandCursor).shape());
  events.clear();
  QTest::mouseClick(Panel(), Qt::LeftButton, {}, onPicture);
  EXPECT_EQ(events, (std::vector<std::string>{"up", "image left", "click pic.htm"}));
}

TEST_F(ImageMouseTest, ARightClickOnALinkedImageReportsTheImageAndTheLink) {
  LoadPicturePage();
  std::vector<TRightClickParameters> clicks;
  viewer->OnRightClick = [&](TPageViewer*, const TRightClickParameters& p) { clicks.push_back(p); };
  QTest::mouseClick(Panel(), Qt::RightButton, {}, onPicture);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_NE(clicks[0].Image, nullptr);
  EXPECT_GT(clicks[0].ImageX, 0);
  EXPECT_LT(clicks[0].ImageX, 40);
  EXPECT_GT(clicks[0].ImageY, 0);
  EXPECT_LT(clicks[0].ImageY, 40);
  EXPECT_EQ(clicks[0].LinkUrl, "pic.htm");
  EXPECT_EQ(clicks[0].ClickWord, "");
}

}  // namespace
