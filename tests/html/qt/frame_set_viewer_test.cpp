// The frame-set viewer on a real window under the offscreen platform: frame
// sets laid out with nested sets and borders, boundaries dragged with the
// mouse, links whose targets load into named frames, back and forward
// through frame and document history, META refresh on the manual clock,
// the error page of a missing frame document, the host's requests, and what
// the control hands its frame viewers (cursor, keys, sounds, print margins).
#include "html/qt/frame_set_viewer.h"

#include "html/block.h"
#include "html/text_section.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/image_cache.h"
#include "html/layout_error_host.h"
#include "html/page_budget.h"
#include "html/qt/html_qt_canvas.h"
#include "html/qt/layout_error_boxes.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_boxes.h"
#include "tests/common/widget_clicks.h"

using namespace qx;
using namespace qx::html;

namespace {

// The control's inner area is 400 x 300 inside its 2-pixel outer bevel.
constexpr int kFramesW = 404, kFramesH = 304;

struct FrameViewerTest : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  QTemporaryDir dir;
  std::unique_ptr<TFrameSetViewer> fv;

  void SetUp() override {
    ResetHtmlEngineState();
    ResetFrameHistorySequence();
    ASSERT_TRUE(dir.isValid());
    fv = std::make_unique<TFrameSetViewer>();
    fv->resize(kFramesW, kFramesH);
    fv->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fv.get()));
  }
  void TearDown() override {
    fv.reset();
    TTimer::SetManualTicking(false);
    EXPECT_EQ(LiveFrameSetCount(), 0) << "every frame set is freed with the control";
  }

  std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static std::string Page(const std::string& title, const std::string& body, const std::string& color = "white") {
    return "<title>" + title + "</title><body bgcolor=" + color + ">" + body + "</body>";
  }
  // The host serves the pages by address from the map (read when asked);
  // what it was asked for goes to `asked` where given.
  void Serve(const std::map<std::string, std::string>& pages, std::vector<std::string>* asked = nullptr) {
    fv->OnStreamRequest = [this, &pages, asked](TFrameSet*, const std::string& src, TStream*& out) {
      if (asked) asked->push_back(src);
      out = nullptr;
      auto it = pages.find(src);
      if (it == pages.end()) return;
      served.Clear();
      served.WriteString(it->second);
      out = &served;
    };
  }
  TMemoryStream served;
  QWidget* FrameOf(const std::string& name) const {
    TPageViewerWidget* v = fv->GetViewerOfFrame(name);
    return v ? v->parentWidget() : nullptr;
  }
  // A frame's rectangle in the control's coordinates.
  QRect FrameRect(const std::string& name) const {
    QWidget* f = FrameOf(name);
    if (!f) return {};
    return QRect(f->mapTo(fv.get(), QPoint(0, 0)), f->size());
  }
  std::string FileIn(const std::string& frame) const {
    TPageViewerWidget* v = fv->GetViewerOfFrame(frame);
    if (!v) return "?";
    const std::string f = v->CurrentFile();
    return f.substr(f.find_last_of('/') + 1);
  }
  // A point inside the character at a document index of a frame's viewer.
  static QPoint At(TPageViewerWidget* v, int index) {
    QImage scratch(8, 8, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    THtmlQtCanvas engine(canvas);
    int x = 0, y = 0;
    EXPECT_TRUE(v->Document->CharIndexToXY(engine, index, x, y)) << index;
    return {x + 3 - v->HScrollPos(), y + 6 - v->Document->YOffset};
  }
  // Clicks a link in a named frame, or in the only viewer for "".
  void ClickLink(const std::string& frame, int index = 1) {
    TPageViewerWidget* v = frame.empty() ? fv->GetViewer(0) : fv->GetViewerOfFrame(frame);
    ASSERT_NE(v, nullptr) << frame;
    const QPoint p = At(v, index);
    QTest::mouseMove(v->PaintPanelWidget(), p);
    QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }
  QImage Grab() {
    QApplication::processEvents();
    return fv->grab().toImage();
  }
  static QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
};

// A frame set with a nested FRAMESET: a top row of 100 pixels and, below
// it, two columns of 30% and the rest.
void WriteNestedSet(FrameViewerTest& t) {
  t.Write("top.htm", FrameViewerTest::Page("Top", "<p>top</p>", "#ffff00"));
  t.Write("left.htm", FrameViewerTest::Page("Left",
                                            "<p><a href=\"page2.htm\" target=\"main\">two</a> "
                                            "<a href=\"page3.htm\" target=\"main\">three</a></p>",
                                            "#ff0000"));
  t.Write("right.htm", FrameViewerTest::Page("Right", "<p>right</p>", "#0000ff"));
  t.Write("page2.htm", FrameViewerTest::Page("Two", "<p>two</p>", "#00ff00"));
  t.Write("page3.htm", FrameViewerTest::Page("Three", "<p>three</p>", "#00ffff"));
  t.Write("set.htm",
          "<title>The set</title><frameset rows=\"100,*\"><frame src=top.htm name=top>"
          "<frameset cols=\"30%,*\"><frame src=left.htm name=left><frame src=right.htm name=Main></frameset>"
          "</frameset>");
}

TEST_F(FrameViewerTest, NestedFrameSetsLayOutAndPaintInTheirFrames) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  EXPECT_EQ(fv->GetDocumentTitle(), "The set");
  EXPECT_EQ(fv->GetViewerCount(), 3);
  EXPECT_EQ(FrameRect("top"), QRect(2, 2, 400, 100));
  EXPECT_EQ(FrameRect("left"), QRect(2, 102, 120, 200));
  EXPECT_EQ(FrameRect("MAIN"), QRect(122, 102, 280, 200)) << "frame names ignore case";
  EXPECT_EQ(FileIn("main"), "right.htm");

  // Each frame's page paints inside its bevel; the bevels stay between.
  const QImage shot = Grab();
  EXPECT_EQ(Rgb(shot, 390, 90), 0xFFFF00u);
  EXPECT_EQ(Rgb(shot, 60, 290), 0xFF0000u);
  EXPECT_EQ(Rgb(shot, 390, 290), 0x0000FFu);
  for (int x : {120, 121, 122, 123}) EXPECT_NE(Rgb(shot, x, 200), 0xFF0000u) << "bevel at " << x;

  // The control follows its size: the proportions stay.
  fv->resize(204, 304);
  QApplication::processEvents();
  EXPECT_EQ(FrameRect("left"), QRect(2, 102, 60, 200));
  EXPECT_EQ(FrameRect("main").width(), 140);
}

TEST_F(FrameViewerTest, BordersFromTheFrameSetAndFillingOfMissingFrames) {
  Write("a.htm", Page("A", "<p>a</p>"));
  struct Row {
    const char* set;
    std::vector<QRect> frames;  // a, b, c when named
  } rows[] = {
      // BORDER=0: frames without bevels inside an outer bevel of 2.
      {"<frameset cols=\"*,*\" border=0><frame name=a src=a.htm><frame name=b src=a.htm></frameset>",
       {QRect(2, 2, 200, 300), QRect(202, 2, 200, 300)}},
      // ROWS wins over COLS; three frames under one share each.
      {"<frameset rows=\"50%,50%\" cols=\"50%,50%\"><frame name=a src=a.htm><frame name=b src=a.htm></frameset>",
       {QRect(2, 2, 400, 150), QRect(2, 152, 400, 150)}},
      {"<frameset cols=\"*\"><frame name=a src=a.htm><frame name=b src=a.htm><frame name=c src=a.htm></frameset>",
       {QRect(2, 2, 133, 300), QRect(135, 2, 133, 300), QRect(268, 2, 133, 300)}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set);
    const std::string file = Write("set" + std::to_string(n++) + ".htm", row.set);
    fv->LoadFromFile(file);
    const char* names[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < row.frames.size(); ++i) EXPECT_EQ(FrameRect(names[i]), row.frames[i]) << names[i];
    EXPECT_EQ(static_cast<QFrame*>(FrameOf("a"))->lineWidth(), n == 1 ? 0 : 2) << "the frame's bevel";
  }
  // Too few frames: empty ones are added (three viewers would be four).
  const std::string few = Write("few.htm", "<frameset cols=\"*,*,*\"><frame name=a src=a.htm></frameset>");
  fv->LoadFromFile(few);
  EXPECT_EQ(fv->CurrentSet()->Children.size(), 3u);
  EXPECT_EQ(fv->GetViewerCount(), 1);
}

TEST_F(FrameViewerTest, MoreThanTwentyFramesKeepTheFirstTwenty) {
  Write("a.htm", Page("A", "<p>a</p>"));
  std::string set = "<frameset cols=\"";
  for (int i = 0; i < 25; ++i) set += i ? ",*" : "*";
  set += "\">";
  for (int i = 0; i < 25; ++i) set += "<frame name=f" + std::to_string(i) + " src=a.htm>";
  set += "</frameset>";
  fv->LoadFromFile(Write("many.htm", set));
  EXPECT_EQ(fv->CurrentSet()->Children.size(), 20u);
  EXPECT_NE(fv->GetViewerOfFrame("f19"), nullptr);
  EXPECT_EQ(fv->GetViewerOfFrame("f20"), nullptr);
}

TEST_F(FrameViewerTest, DraggingABoundaryWithTheMouseResizesTheFramesWithinItsNeighbours) {
  Write("a.htm", Page("A", "<p>a</p>"));
  fv->LoadFromFile(Write("cols.htm",
                         "<frameset cols=\"100,100,*\"><frame name=a src=a.htm><frame name=b src=a.htm>"
                         "<frame name=c src=a.htm noresize></frameset>"));
  ASSERT_EQ(FrameRect("a"), QRect(2, 2, 100, 300));
  QWidget* a = FrameOf("a");
  QWidget* b = FrameOf("b");
  // Over a's right bevel the split cursor shows; inside the page it does not.
  QTest::mouseMove(a, QPoint(99, 150));
  EXPECT_EQ(a->cursor().shape(), Qt::SplitHCursor);
  // b's right boundary touches the NORESIZE frame: no split there.
  QTest::mouseMove(b, QPoint(99, 150));
  EXPECT_NE(b->cursor().shape(), Qt::SplitHCursor);

  // Drag a's boundary 50 pixels right; a line shows while dragging.
  QTest::mouseMove(a, QPoint(99, 150));
  QTest::mousePress(a, Qt::LeftButton, {}, QPoint(99, 150));
  QTest::mouseMove(a, QPoint(149, 150));
  const QImage during = Grab();
  EXPECT_EQ(Rgb(during, 150, 60), 0x000000u) << "the drag line";
  QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(149, 150));
  QApplication::processEvents();
  EXPECT_EQ(FrameRect("a"), QRect(2, 2, 149, 300));
  EXPECT_EQ(FrameRect("b"), QRect(151, 2, 51, 300));
  EXPECT_EQ(FrameRect("c").left(), 202) << "the fixed boundary stays";

  // A drag far past b stops one pixel short of b's other boundary.
  QTest::mouseMove(a, QPoint(148, 150));
  ASSERT_EQ(a->cursor().shape(), Qt::SplitHCursor);
  QTest::mousePress(a, Qt::LeftButton, {}, QPoint(148, 150));
  QTest::mouseMove(a, QPoint(380, 150));
  QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(380, 150));
  QApplication::processEvents();
  EXPECT_EQ(FrameRect("a").width(), 199);
  EXPECT_EQ(FrameRect("b").width(), 1);
}

TEST_F(FrameViewerTest, ALinkWithATargetLoadsIntoTheNamedFrameAndBackAndForwardWalkTheFrames) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  std::vector<std::string> targets;
  fv->OnHotSpotTargetClick = [&](TFrameSetViewer*, const std::string& target, const std::string& url, bool&) {
    targets.push_back(target + " " + url);
  };
  EXPECT_FALSE(fv->FwdButtonEnabled());
  ClickLink("left", 1);
  EXPECT_EQ(targets, (std::vector<std::string>{"main page2.htm"}));
  EXPECT_EQ(FileIn("main"), "page2.htm");
  EXPECT_EQ(FileIn("left"), "left.htm") << "the clicked frame keeps its page";
  EXPECT_EQ(Rgb(Grab(), 390, 290), 0x00FF00u) << "the new page shows in the frame";
  ClickLink("left", 5);
  EXPECT_EQ(FileIn("main"), "page3.htm");
  EXPECT_TRUE(fv->BackButtonEnabled());

  fv->GoBack();
  EXPECT_EQ(FileIn("main"), "page2.htm");
  fv->GoBack();
  EXPECT_EQ(FileIn("main"), "right.htm");
  EXPECT_TRUE(fv->FwdButtonEnabled());
  fv->GoForward();
  EXPECT_EQ(FileIn("main"), "page2.htm");
  fv->GoForward();
  EXPECT_EQ(FileIn("main"), "page3.htm");
  EXPECT_FALSE(fv->FwdButtonEnabled());
  EXPECT_EQ(fv->VisitedList().front(), Path("page3.htm"));
}

TEST_F(FrameViewerTest, BackStepsTheNewestFrameFirst) {
  Write("a1.htm", Page("A1", "<p><a href=a2.htm>next</a></p>"));
  Write("a2.htm", Page("A2", "<p><a href=a3.htm>next</a></p>"));
  Write("a3.htm", Page("A3", "<p>end</p>"));
  Write("b1.htm", Page("B1", "<p><a href=b2.htm>next</a></p>"));
  Write("b2.htm", Page("B2", "<p>end</p>"));
  fv->LoadFromFile(
      Write("ab.htm", "<frameset cols=\"*,*\"><frame name=a src=a1.htm><frame name=b src=b1.htm></frameset>"));
  ClickLink("a");
  ClickLink("a");
  ClickLink("b");
  ASSERT_EQ(FileIn("a") + " " + FileIn("b"), "a3.htm b2.htm");
  const std::vector<std::string> expected = {"a3.htm b1.htm", "a2.htm b1.htm", "a1.htm b1.htm"};
  for (const std::string& e : expected) {
    fv->GoBack();
    EXPECT_EQ(FileIn("a") + " " + FileIn("b"), e);
  }
  fv->GoForward();
  EXPECT_EQ(FileIn("a") + " " + FileIn("b"), "a2.htm b1.htm");
}

TEST_F(FrameViewerTest, DocumentHistoryAcrossFrameSetsKeepsAtMostTheMaximumAndFreesTheRest) {
  fv->SetHistoryMaxCount(3);
  int changes = 0;
  fv->OnHistoryChange = [&](TFrameSetViewer*) { ++changes; };
  for (int i = 0; i < 5; ++i) fv->LoadFromFile(Write("d" + std::to_string(i) + ".htm", Page("D", "<p>d</p>")));
  EXPECT_EQ(fv->History().size(), 3u);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(LiveFrameSetCount(), 3) << "the sets of dropped steps are freed";
  fv->GoBack();
  EXPECT_EQ(fv->GetCurrentFile(), Path("d3.htm"));
  fv->GoBack();
  EXPECT_EQ(fv->GetCurrentFile(), Path("d2.htm"));
  fv->GoBack();
  EXPECT_EQ(fv->GetCurrentFile(), Path("d2.htm")) << "nothing older is kept";
  changes = 0;
  fv->SetHistoryIndex(fv->HistoryIndex());
  fv->SetHistoryIndex(7);
  EXPECT_EQ(changes, 0);
  fv->GoForward();
  fv->GoForward();
  EXPECT_EQ(fv->GetCurrentFile(), Path("d4.htm"));

  // Without history every new document frees the previous set.
  fv->SetHistoryMaxCount(0);
  fv->LoadFromFile(Path("d0.htm"));
  fv->LoadFromFile(Path("d1.htm"));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(LiveFrameSetCount(), 1);
}

TEST_F(FrameViewerTest, ALinkOutOfASingleDocumentMakesANewDocumentStep) {
  // Without history the clicked document's set goes, after the click.
  Write("x.htm", Page("X", "<p><a href=two.htm>two</a></p>"));
  Write("two.htm", Page("Two", "<p>two</p>"));
  fv->LoadFromFile(Path("x.htm"));
  ClickLink("", 1);
  EXPECT_EQ(fv->GetCurrentFile(), Path("two.htm"));
  // A link to the whole window reloads the frame set it was clicked in.
  WriteNestedSet(*this);
  Write("left.htm", Page("Left", "<p><a href=set.htm target=_top>all</a></p>"));
  fv->LoadFromFile(Path("set.htm"));
  ClickLink("left", 1);
  EXPECT_EQ(fv->GetViewerCount(), 3);
  EXPECT_EQ(FileIn("left"), "left.htm");

  fv->SetHistoryMaxCount(10);
  Write("one.htm", Page("One", "<p><a href=two.htm>two</a></p>"));
  Write("two.htm", Page("Two", "<p>two</p>"));
  fv->LoadFromFile(Path("one.htm"));
  TPageViewerWidget* v = fv->GetViewer(0);
  const QPoint p = At(v, 1);
  QTest::mouseMove(v->PaintPanelWidget(), p);
  QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, p);
  QApplication::processEvents();
  EXPECT_EQ(fv->GetCurrentFile(), Path("two.htm"));
  EXPECT_EQ(fv->GetDocumentTitle(), "Two");
  ASSERT_EQ(fv->History().size(), 2u);
  fv->GoBack();
  EXPECT_EQ(fv->GetCurrentFile(), Path("one.htm"));
}

// A double click on a link: its first click opens the link's page, whose
// window then stands under the pointer and gets the second press of the
// pair. That press is a press of its own there, not the double click the
// host answers (the web window goes to its home page on one). A double
// click on the page's text is one.
TEST_F(FrameViewerTest, ADoubleClickOnALinkOpensItsPageAndNoDoubleClickFollows) {
  Write("one.htm", Page("One", "<p><a href=two.htm>two</a> words of one</p>"));
  Write("two.htm", Page("Two", "<p>plain text of the second page</p>"));
  int doubles = 0;
  fv->OnMouseDouble = [&](TPageViewer*, TMouseButton, unsigned, int, int) { ++doubles; };
  fv->ViewerEventsChanged();
  for (const int history : {0, 10}) {
    SCOPED_TRACE(history);
    fv->SetHistoryMaxCount(history);
    fv->LoadFromFile(Path("one.htm"));
    TPageViewerWidget* v = fv->GetViewer(0);
    qx::testing::DoubleClickAt(v->PaintPanelWidget(), At(v, 1));
    QApplication::processEvents();
    EXPECT_EQ(fv->GetCurrentFile(), Path("two.htm"));
    EXPECT_EQ(doubles, 0);
    // On the new page a double click on a word is a double click.
    TPageViewerWidget* two = fv->GetViewer(0);
    qx::testing::DoubleClickAt(two->PaintPanelWidget(), At(two, 2));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(fv->GetCurrentFile(), Path("two.htm"));
    doubles = 0;
  }
}

// A double click on a link whose page has a link of its own under the same
// point: the first click follows the first link, and the second press of
// the pair follows nothing, wherever the link's page went: into a viewer
// alone, the same frame, another frame, the whole window or a frame set put
// into the frame; with and without history (the web window, the help window
// and the start page keep one).
TEST_F(FrameViewerTest, TheSecondPressOfADoubleClickOnALinkFollowsNoLinkOfTheNewPage) {
  // A page whose top is one link: many words, so that the link lies under
  // the point wherever the page's frame stands.
  const auto linkPage = [](const std::string& title, const std::string& href, const std::string& target = "") {
    std::string words;
    for (int i = 0; i < 120; ++i) words += "link ";
    return Page(title, "<p><a href=" + href + (target.empty() ? "" : " target=" + target) + ">" + words + "</a></p>");
  };
  Write("one.htm", linkPage("One", "two.htm"));
  Write("two.htm", linkPage("Two", "three.htm"));
  Write("three.htm", Page("Three", "<p>three</p>"));
  Write("nested.htm", "<title>Nested</title><frameset rows=\"*\"><frame src=two.htm name=inner></frameset>");
  Write("m.htm", Page("M", "<p>main</p>"));
  Write("set.htm",
        "<title>Set</title><frameset cols=\"50%,*\"><frame src=left.htm name=left><frame src=m.htm name=main>"
        "</frameset>");
  int doubles = 0;
  std::vector<std::string> clicks;
  fv->OnMouseDouble = [&](TPageViewer*, TMouseButton, unsigned, int, int) { ++doubles; };
  fv->OnHotSpotTargetClick = [&](TFrameSetViewer*, const std::string&, const std::string& url, bool&) {
    clicks.push_back(url);
  };
  fv->ViewerEventsChanged();
  const auto name = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };

  // A viewer alone follows its links itself.
  TPageViewerWidget alone;
  alone.resize(kFramesW, kFramesH);
  alone.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
  alone.OnHotSpotClick = [&](TPageViewer*, const std::string& url, bool&) { clicks.push_back(url); };
  alone.OnMouseDouble = fv->OnMouseDouble;
  alone.LoadFromFile(Path("one.htm"));
  qx::testing::DoubleClickAt(alone.PaintPanelWidget(), At(&alone, 3));
  QApplication::processEvents();
  EXPECT_EQ(name(alone.CurrentFile()), "two.htm");
  EXPECT_EQ(clicks, std::vector<std::string>{"two.htm"}) << "a viewer alone";
  EXPECT_EQ(doubles, 0);
  alone.hide();

  struct Row {
    const char* road;
    std::string left;   // the left frame's page; empty: one.htm alone
    std::string frame;  // where the link's page shows; empty: the whole window
  };
  const std::vector<Row> rows = {
      {"a page alone", "", ""},
      {"into its own frame", linkPage("Left", "two.htm"), "left"},
      {"into another frame", linkPage("Left", "two.htm", "main"), "main"},
      {"into the whole window", linkPage("Left", "two.htm", "_top"), ""},
      {"a frame set into its frame", linkPage("Left", "nested.htm"), "inner"},
  };
  for (const int history : {0, 20}) {
    fv->SetHistoryMaxCount(history);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.road) + ", history " + std::to_string(history));
      if (!row.left.empty()) Write("left.htm", row.left);
      fv->LoadFromFile(Path(row.left.empty() ? "one.htm" : "set.htm"));
      TPageViewerWidget* v = row.left.empty() ? fv->GetViewer(0) : fv->GetViewerOfFrame("left");
      ASSERT_NE(v, nullptr);
      clicks.clear();
      doubles = 0;
      qx::testing::DoubleClickAt(v->PaintPanelWidget(), At(v, 3));
      QApplication::processEvents();
      EXPECT_EQ(clicks.size(), 1u) << "links followed: " << ::testing::PrintToString(clicks);
      EXPECT_EQ(row.frame.empty() ? name(fv->GetCurrentFile()) : FileIn(row.frame), "two.htm");
      EXPECT_EQ(doubles, 0);
      fv->Clear();
    }
  }
}

TEST_F(FrameViewerTest, TargetsThatNameNoFrameGoToTheHostOrNowhere) {
  WriteNestedSet(*this);
  Write("left.htm", Page("Left", "<p><a href=\"w.htm?q=1#x\" target=\"other\">w</a></p>"));
  fv->LoadFromFile(Path("set.htm"));
  ClickLink("left", 0);
  EXPECT_EQ(FileIn("main"), "right.htm") << "no handler: the click is consumed";
  std::vector<std::string> asked;
  fv->OnBlankWindowRequest = [&](TFrameSetViewer*, const std::string& target, const std::string& url) {
    asked.push_back(target + " " + url);
  };
  ClickLink("left", 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"other w.htm?q=1#x"}));
  EXPECT_EQ(fv->VisitedList().front(), Path("w.htm") + "?q=1#x");
}

TEST_F(FrameViewerTest, AMissingFrameDocumentShowsTheErrorPageAndTheOthersLoad) {
  Write("a.htm", Page("A", "<p>a</p>"));
  fv->LoadFromFile(Write("m.htm",
                         "<frameset cols=\"*,*,*\"><frame name=a src=a.htm><frame name=b src=\"gone<b>.htm\">"
                         "<frame name=c></frameset>"));
  EXPECT_EQ(FileIn("a"), "a.htm");
  TPageViewerWidget* b = fv->GetViewerOfFrame("b");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->DocumentSource().find("Can't load "), std::string::npos);
  EXPECT_NE(b->DocumentSource().find("gone&lt;b&gt;.htm"), std::string::npos) << "the name is text, not markup";
  EXPECT_EQ(fv->GetViewerOfFrame("c"), nullptr) << "an empty SRC shows nothing";

  // A mouse press on the empty frame reaches the control's handler.
  std::vector<std::string> mouse;
  fv->OnMouseDown = [&](TPageViewer* sender, TMouseButton, unsigned, int x, int y) {
    EXPECT_EQ(sender, nullptr);
    mouse.push_back(std::to_string(x) + "," + std::to_string(y));
  };
  QWidget* c = fv->CurrentSet()->Children[2];
  QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(40, 50));
  EXPECT_EQ(mouse, (std::vector<std::string>{"40,50"}));
}

TEST_F(FrameViewerTest, AFrameSetThatHoldsItselfStopsAtTheFourthLevel) {
  fv->LoadFromFile(Write("self.htm", "<frameset rows=\"*,*\"><frame src=self.htm><frame></frameset>"));
  // Levels 1..4 are nested sets; the fourth level's frames stay empty.
  EXPECT_EQ(fv->GetViewerCount(), 0);
  int depth = 0;
  TSubFrameSet* set = fv->CurrentSet();
  while (set && !set->Children.empty()) {
    auto* f = dynamic_cast<TfvFrame*>(set->Children[0]);
    set = f ? f->NestedSet : nullptr;
    ++depth;
  }
  EXPECT_EQ(depth, 5);
}

TEST_F(FrameViewerTest, MetaRefreshReloadsAFrameAfterItsDelayOnTheClock) {
  TTimer::SetManualTicking(true);
  Write("next.htm", Page("Next", "<p>next</p>"));
  Write("a.htm", Page("A", "<p>a</p>"));
  Write("r.htm", "<meta http-equiv=refresh content=\"5; url=next.htm\">" + Page("R", "<p>r</p>"));
  Write("z.htm", "<meta http-equiv=refresh content=\"0\">" + Page("Z", "<p>z</p>"));
  const std::string set =
      Write("set.htm", "<frameset cols=\"*,*\"><frame name=a src=a.htm><frame name=r src=r.htm></frameset>");

  fv->LoadFromFile(set);
  TTimer::AdvanceTimers(10000);
  EXPECT_EQ(FileIn("r"), "r.htm") << "without the option nothing happens";

  fv->SetfvOptions(fv->fvOptions() | fvMetaRefresh);
  fv->Clear();
  fv->LoadFromFile(set);
  TTimer::AdvanceTimers(4999);
  EXPECT_EQ(FileIn("r"), "r.htm");
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(FileIn("r"), "next.htm");
  EXPECT_EQ(FileIn("a"), "a.htm");
  TTimer::AdvanceTimers(60000);
  EXPECT_EQ(FileIn("r"), "next.htm") << "a refresh fires once";

  // A delay of 0 waits one second; a document left behind never refreshes.
  Write("r.htm", "<meta http-equiv=refresh content=\"0; url=next.htm\">" + Page("R", "<p>r</p>"));
  fv->Clear();
  fv->LoadFromFile(set);
  TTimer::AdvanceTimers(999);
  EXPECT_EQ(FileIn("r"), "r.htm");
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(FileIn("r"), "next.htm");
  fv->Clear();
  fv->LoadFromFile(set);
  fv->LoadFromFile(Path("a.htm"));
  TTimer::AdvanceTimers(5000);
  EXPECT_EQ(fv->GetCurrentFile(), Path("a.htm"));
}

TEST_F(FrameViewerTest, LoadingErrorsAndTheHostsRequests) {
  try {
    fv->LoadFromFile(Path("none.htm") + "#x");
    FAIL() << "no error";
  } catch (const EfvLoadError& e) {
    EXPECT_EQ(std::string(e.what()), "Can't locate file: " + Path("none.htm"));
  }
  // Without a request event LoadURL does nothing, even for a real file.
  const std::string file = Write("real.htm", Page("Real", "<p>r</p>"));
  fv->LoadURL(file);
  EXPECT_EQ(fv->GetCurrentFile(), "");

  // Only the first assigned event is asked, even when it answers nothing.
  std::vector<std::string> asked;
  TStringList lines;
  lines.SetText(Page("Served", "<p>s</p>"));
  fv->OnStringsRequest = [&](TFrameSet*, const std::string& src, TStringList*& strings) {
    asked.push_back("strings " + src);
    strings = src == "doc" ? &lines : nullptr;
  };
  fv->OnStreamRequest = [&](TFrameSet*, const std::string& src, TStream*&) { asked.push_back("stream " + src); };
  fv->LoadURL("doc#top");
  EXPECT_EQ(asked, (std::vector<std::string>{"strings doc"}));
  EXPECT_EQ(fv->GetDocumentTitle(), "Served");
  EXPECT_EQ(fv->GetCurrentFile(), "doc");

  // A name the host does not serve is never read as a file in its place:
  // the load fails, keeps the previous document and ends the busy state.
  std::vector<bool> processing;
  fv->OnProcessing = [&](TFrameSetViewer*, bool on) { processing.push_back(on); };
  try {
    fv->LoadURL(file);
    ADD_FAILURE() << "no error";
  } catch (const EfvLoadError& e) {
    EXPECT_EQ(std::string(e.what()), "Can't load: " + file);
  }
  EXPECT_EQ(fv->GetDocumentTitle(), "Served");
  EXPECT_FALSE(fv->IsBusy());
  EXPECT_EQ(processing, (std::vector<bool>{true, false}));
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, ANestedSetHandsItsOuterEdgeToTheSetThatOwnsTheBoundary) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  // The top edge of the lower-left frame is the boundary of the outer rows.
  QWidget* left = FrameOf("left");
  QTest::mouseMove(left, QPoint(50, 1));
  EXPECT_EQ(left->cursor().shape(), Qt::SplitVCursor);
  QTest::mousePress(left, Qt::LeftButton, {}, QPoint(50, 1));
  QTest::mouseMove(left, QPoint(50, -40));
  QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(50, -40));
  QApplication::processEvents();
  EXPECT_EQ(FrameRect("top"), QRect(2, 2, 400, 60));
  EXPECT_EQ(FrameRect("left"), QRect(2, 62, 120, 240));
  // Its right edge is the nested set's own column boundary.
  QTest::mouseMove(left, QPoint(118, 100));
  EXPECT_EQ(left->cursor().shape(), Qt::SplitHCursor);
}

TEST_F(FrameViewerTest, ReturningThroughTheHistoryRestoresEachFramesPositionAndFormValues) {
  fv->SetHistoryMaxCount(10);
  std::string tall = "<p><input type=text name=t value=start></p>";
  for (int i = 0; i < 60; ++i) tall += "<p>line " + std::to_string(i) + "</p>";
  Write("tall.htm", Page("Tall", tall));
  Write("b.htm", Page("B", "<p>b</p>"));
  Write("other.htm", Page("Other", "<p>o</p>"));
  fv->LoadFromFile(
      Write("set.htm", "<frameset cols=\"*,*\"><frame name=a src=tall.htm><frame name=b src=b.htm></frameset>"));
  TPageViewerWidget* a = fv->GetViewerOfFrame("a");
  ASSERT_NE(a, nullptr);
  std::unique_ptr<TFormData> values = a->FormValues();
  ASSERT_TRUE(values);
  ASSERT_FALSE(values->empty());
  (*values)[0] = std::vector<std::string>{"t=typed"};
  a->SetFormValues(*values);
  a->SetDocumentPosition(300);
  const std::int32_t position = a->DocumentPosition();
  ASSERT_GT(position, 0);

  fv->LoadFromFile(Path("other.htm"));
  fv->GoBack();
  a = fv->GetViewerOfFrame("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->DocumentPosition(), position);
  EXPECT_EQ((*a->FormValues())[0], std::vector<std::string>{"t=typed"});
}

TEST_F(FrameViewerTest, AFrameSetDocumentRefreshesItselfAfterItsDelay) {
  TTimer::SetManualTicking(true);
  fv->SetfvOptions(fv->fvOptions() | fvMetaRefresh);
  Write("a.htm", Page("A", "<p>a</p>"));
  const std::string next = Write("next.htm", Page("Next", "<p>n</p>"));
  // The address counts from the frame-set document's folder.
  fv->LoadFromFile(Write("set.htm",
                         "<head><meta http-equiv=refresh content=\"2;url=next.htm\"></head><frameset "
                         "cols=\"*,*\"><frame src=a.htm><frame src=a.htm></frameset>"));
  TTimer::AdvanceTimers(1999);
  EXPECT_EQ(fv->GetViewerCount(), 2);
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(fv->GetCurrentFile(), next);
  EXPECT_EQ(fv->GetDocumentTitle(), "Next");
}

// A host may let the window's messages run while it serves a page (a slow
// server). The frame set's refresh falling due meanwhile, while a link in a
// frame waits on its page, does not replace the set that frame belongs to:
// it waits until the window is free, then loads.
TEST_F(FrameViewerTest, ARefreshDueWhileTheHostServesAFramesPageWaitsUntilItIsServed) {
  TTimer::SetManualTicking(true);
  fv->SetfvOptions(fv->fvOptions() | fvMetaRefresh);
  Write("a.htm", Page("A", "<p><a href=a2.htm>on</a></p>"));
  Write("a2.htm", Page("A2", "<p>a2</p>"));
  Write("b.htm", Page("B", "<p>b</p>"));
  const std::string next = Write("next.htm", Page("Next", "<p>n</p>"));
  const std::string set = Write("set.htm", "<head><meta http-equiv=refresh content=\"3;url=" + next +
                                               "\"></head><frameset cols=\"*,*\"><frame name=a src=a.htm>"
                                               "<frame name=b src=b.htm></frameset>");
  bool dueWhileServed = false;
  fv->OnFileRequest = [&](TFrameSet*, const std::string& src, std::string& newName) {
    newName = Path(src.substr(src.find_last_of('/') + 1));
    if (src != Path("a2.htm")) return;
    // The server is slow: the refresh falls due while it is asked.
    dueWhileServed = TTimer::AdvanceTimers(5000) > 0;
    QApplication::processEvents();
  };
  fv->LoadFromFile(set);
  ASSERT_EQ(FileIn("a"), "a.htm");
  ClickLink("a");
  EXPECT_TRUE(dueWhileServed);
  EXPECT_EQ(fv->GetCurrentFile(), set) << "the refresh loaded while the host served a frame's page";
  EXPECT_EQ(FileIn("a"), "a2.htm");
  EXPECT_EQ(FileIn("b"), "b.htm");
  for (int i = 0; i < 50 && fv->GetCurrentFile() != next; ++i) TTimer::AdvanceTimers(100);
  EXPECT_EQ(fv->GetCurrentFile(), next) << "the refresh did not load once the window was free";
  EXPECT_EQ(fv->GetDocumentTitle(), "Next");
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, ViewerEdgesNameTheOuterEdgesEachFrameReaches) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  std::vector<std::string> edges;
  for (const auto& [e, v] : fv->GetViewerEdges()) edges.push_back(e + " " + v->GetDocumentTitle());
  EXPECT_EQ(edges, (std::vector<std::string>{"ltr Top", "lb Left", "rb Right"}));
}

TEST_F(FrameViewerTest, WhileBusyLoadsAndClicksAreRefusedAndProcessingIsReportedOnChanges) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  std::vector<bool> processing;
  fv->OnProcessing = [&](TFrameSetViewer*, bool on) { processing.push_back(on); };
  // A frame viewer that is busy makes the control busy: once.
  TPageViewerWidget* top = fv->GetViewerOfFrame("top");
  top->OnProcessing(top, true);
  top->OnProcessing(top, true);
  EXPECT_TRUE(fv->IsBusy());
  EXPECT_EQ(processing, (std::vector<bool>{true}));
  fv->LoadFromFile(Path("page2.htm"));
  EXPECT_EQ(fv->GetDocumentTitle(), "The set") << "no load while busy";
  ClickLink("left", 1);
  EXPECT_EQ(FileIn("main"), "right.htm") << "no click while busy";
  top->OnProcessing(top, false);
  EXPECT_FALSE(fv->IsBusy());
  EXPECT_EQ(processing, (std::vector<bool>{true, false}));
  ClickLink("left", 1);
  EXPECT_EQ(FileIn("main"), "page2.htm");
}

// A host that serves its documents by address: a link is asked for by the
// address it has on the page that holds it, and what the host does not serve
// is never read from a local file instead, in a frame or by a link.
TEST_F(FrameViewerTest, AHostIsAskedForLinksByTheirAddressAndNothingElseIsRead) {
  const std::string local = Write("local.htm", Page("Local", "<p>never read</p>"));
  std::map<std::string, std::string> pages = {
      {"/site/index.htm", Page("Index", "<p><a href=\"pages/links.htm\">links</a></p>")},
      {"/site/pages/links.htm", Page("Links", "<p><a href=\"other.htm\">other</a> <a href=\"" + local +
                                                  "\">local</a> <a href=\"../index.htm\">up</a></p>")},
      {"/site/pages/other.htm", Page("Other", "<p>o</p>")},
      {"/site/set.htm", "<frameset cols=\"*,*\"><frame name=a src=\"/site/pages/other.htm\"><frame name=b src=\"" +
                            local + "\"></frameset>"},
      {"http://h.example:81/d/a.htm", Page("Web A", "<p><a href=\"../e/b.htm\">b</a></p>")},
      {"http://h.example:81/e/b.htm", Page("Web B", "<p>b</p>")},
  };
  std::vector<std::string> asked;
  Serve(pages, &asked);
  ScriptedInteraction ui;
  SetInteraction(&ui);
  fv->SetHistoryMaxCount(10);
  fv->LoadURL("/site/index.htm");
  ClickLink("", 1);
  EXPECT_EQ(fv->GetDocumentTitle(), "Links");
  ClickLink("", 1);
  EXPECT_EQ(fv->GetDocumentTitle(), "Other");
  fv->GoBack();
  ClickLink("", 13);  // "up"
  EXPECT_EQ(fv->GetDocumentTitle(), "Index");
  EXPECT_EQ(asked, (std::vector<std::string>{"/site/index.htm", "/site/pages/links.htm", "/site/pages/other.htm",
                                             "/site/pages/links.htm", "/site/index.htm"}));
  // A link to a file the host does not serve: reported, the page stays.
  fv->LoadURL("/site/pages/links.htm");
  ClickLink("", 7);  // "local"
  EXPECT_EQ(fv->GetDocumentTitle(), "Links");
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Can't load: " + local});
  // A frame the host does not serve shows the error page; its file is not read.
  fv->LoadURL("/site/set.htm");
  ASSERT_NE(fv->GetViewerOfFrame("b"), nullptr);
  EXPECT_NE(fv->GetViewerOfFrame("b")->DocumentSource().find("Can't load " + local), std::string::npos);
  EXPECT_EQ(fv->GetViewerOfFrame("b")->DocumentSource().find("never read"), std::string::npos);
  EXPECT_EQ(fv->GetViewerOfFrame("a")->GetDocumentTitle(), "Other");
  // Web addresses resolve as URLs do.
  fv->LoadURL("http://h.example:81/d/a.htm");
  ClickLink("", 1);
  EXPECT_EQ(fv->GetDocumentTitle(), "Web B");
  EXPECT_EQ(asked.back(), "http://h.example:81/e/b.htm");
  SetInteraction(nullptr);
}

// Every frame, nested frame set, sheet and picture is asked of the host by
// its address on the page that names it: a frame of the outer set after a
// nested set in a sub folder is the outer set's, and two folders' pictures of
// one name are two pictures (cached by their addresses). A page the host
// says was moved is known by where it came from: its link is taken there.
TEST_F(FrameViewerTest, AHostIsAskedForEveryNameByItsAddressOnThePageThatNamesIt) {
  std::map<std::string, std::string> pages = {
      {"/site/nest.htm",
       "<frameset cols=\"*,*\"><frame src=\"sub/fs.htm\"><frame name=l src=\"links.htm\"></frameset>"},
      {"/site/sub/fs.htm",
       "<frameset rows=\"*,*\"><frame name=a src=\"ca/p.htm\"><frame name=b src=\"cb/p.htm\">"
       "</frameset>"},
      {"/site/sub/ca/p.htm", "<head><link rel=stylesheet href=\"s.css\"></head><body><img src=\"x.png\"></body>"},
      {"/site/sub/ca/s.css", "p { margin-left: 1px }"},
      {"/site/sub/cb/p.htm", "<body><img src=\"x.png\"></body>"},
      {"/site/links.htm", Page("Links", "<p>l</p>")},
      {"/old/p.htm", Page("Moved", "<p><a href=\"next.htm\">next</a></p>")},
      {"/new/next.htm", Page("Next", "<p>n</p>")},
  };
  std::vector<std::string> asked, pictures;
  Serve(pages, &asked);
  const auto serve = fv->OnStreamRequest;
  fv->OnStreamRequest = [&](TFrameSet* set, const std::string& src, TStream*& out) {
    serve(set, src, out);
    if (src == "/old/p.htm") fv->DocumentMovedTo("/new/p.htm");
  };
  fv->OnImageRequest = [&](void*, const std::string& src, TStream*& out) {
    pictures.push_back(src);
    out = nullptr;
  };
  fv->ViewerEventsChanged();
  fv->LoadURL("/site/nest.htm");
  for (int i = 0; i < fv->GetViewerCount(); ++i) fv->GetViewer(i)->FetchWaitingPictures(true);
  EXPECT_EQ(asked, (std::vector<std::string>{"/site/nest.htm", "/site/sub/fs.htm", "/site/sub/ca/p.htm",
                                             "/site/sub/ca/s.css", "/site/sub/cb/p.htm", "/site/links.htm"}));
  std::sort(pictures.begin(), pictures.end());
  EXPECT_EQ(pictures, (std::vector<std::string>{"/site/sub/ca/x.png", "/site/sub/cb/x.png"}));
  ASSERT_NE(fv->GetViewerOfFrame("l"), nullptr);
  EXPECT_EQ(fv->GetViewerOfFrame("l")->GetDocumentTitle(), "Links");

  asked.clear();
  fv->LoadURL("/old/p.htm");
  EXPECT_EQ(fv->GetCurrentFile(), "/new/p.htm");
  ClickLink("", 1);
  EXPECT_EQ(fv->GetDocumentTitle(), "Next");
  EXPECT_EQ(asked, (std::vector<std::string>{"/old/p.htm", "/new/next.htm"}));
}

TEST_F(FrameViewerTest, TheHostsEventsReachEveryFrameViewer) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  int calls = 0;
  fv->OnRightClick = [&](TPageViewer*, const TRightClickParameters&) { ++calls; };
  fv->ViewerEventsChanged();
  for (const char* name : {"top", "left", "main"}) {
    TPageViewerWidget* v = fv->GetViewerOfFrame(name);
    QTest::mouseClick(v->PaintPanelWidget(), Qt::RightButton, {}, QPoint(20, 20));
  }
  EXPECT_EQ(calls, 3);
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, DefaultsReachEveryFrameViewerAndTheVisitedListFollowsItsLimit) {
  Write("plain.htm", "<p>no colour of its own</p>");
  fv->LoadFromFile(
      Write("two.htm", "<frameset cols=\"*,*\"><frame name=a src=plain.htm><frame name=b src=plain.htm></frameset>"));
  fv->SetDefBackground(TColor(0x00FF00));  // green, as stored: blue in the high byte
  fv->Reload();
  QImage shot = Grab();
  EXPECT_EQ(Rgb(shot, 100, 250), 0x00FF00u);
  EXPECT_EQ(Rgb(shot, 300, 250), 0x00FF00u);

  fv->SetDefFontName("Arial");
  fv->SetDefFontName("ARIAL");
  EXPECT_EQ(fv->DefFontName(), "Arial") << "the same name in other letters changes nothing";
  EXPECT_EQ(fv->GetViewerOfFrame("b")->DefFontName, "Arial");

  EXPECT_FALSE(fv->VisitedList().empty());
  fv->SetVisitedMaxCount(-5);
  EXPECT_EQ(fv->VisitedMaxCount(), 0);
  EXPECT_TRUE(fv->VisitedList().empty());
}

}  // namespace

namespace {

// A buffer of no size is no answer, and the name is not read as a local file
// in its place.
TEST_F(FrameViewerTest, ABufferOfNoSizeIsNoAnswerAndTheNameIsNotReadAsAFile) {
  const std::string file = Write("local.htm", Page("Local", "<p>l</p>"));
  const std::string served = Page("Buffer", "<p>b</p>");
  fv->OnBufferRequest = [&](TFrameSet*, const std::string& src, const char*& buffer, int& size) {
    buffer = served.data();
    size = src == "mem" ? static_cast<int>(served.size()) : 0;
  };
  EXPECT_THROW(fv->LoadURL(file), EfvLoadError);
  EXPECT_EQ(fv->GetDocumentTitle(), "");
  fv->LoadURL("mem");
  EXPECT_EQ(fv->GetDocumentTitle(), "Buffer");
  EXPECT_EQ(fv->GetCurrentFile(), "mem");
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, ALinkToANameInTheSameFrameScrollsAndAddsAStepOnlyWhenItMoved) {
  std::string body = "<p><a href=\"#end\">to the end</a></p>";
  for (int i = 0; i < 80; ++i) body += "<p>line " + std::to_string(i) + "</p>";
  body += "<p><a name=end href=\"#end\">end</a></p>";
  Write("long.htm", Page("Long", body));
  Write("b.htm", Page("B", "<p>b</p>"));
  fv->LoadFromFile(
      Write("set.htm", "<frameset cols=\"*,*\"><frame name=a src=long.htm><frame name=b src=b.htm></frameset>"));
  auto* frame = static_cast<TfvFrame*>(FrameOf("a"));
  TPageViewerWidget* a = fv->GetViewerOfFrame("a");
  ClickLink("a", 1);
  EXPECT_GT(a->DocumentPosition(), 0);
  EXPECT_EQ(frame->FrameHistory.size(), 2u) << "the jump is a step";
  // The same jump again (as the link beside the name would ask): the page
  // does not move, so no step.
  frame->LoadFromLink("", "#end", false, true);
  EXPECT_EQ(frame->FrameHistory.size(), 2u);
  fv->GoBack();
  EXPECT_EQ(a->DocumentPosition(), 0);
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, ALinkToAMissingDocumentSaysSoAndTheFrameKeepsItsPage) {
  ScriptedInteraction dialogs;
  ScopedInteraction scoped(&dialogs);
  WriteNestedSet(*this);
  Write("left.htm", Page("Left", "<p><a href=\"gone.htm\" target=\"main\">gone</a></p>"));
  fv->LoadFromFile(Path("set.htm"));
  ClickLink("left", 1);
  EXPECT_EQ(dialogs.Texts(ScriptedInteraction::kMessage),
            (std::vector<std::string>{"Can't load: " + Path("gone.htm")}));
  EXPECT_EQ(FileIn("main"), "right.htm");
  EXPECT_EQ(static_cast<TfvFrame*>(FrameOf("main"))->Source, Path("right.htm"));
  EXPECT_FALSE(fv->IsBusy());
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, ARefreshingSingleDocumentMovesTheWholeWindowOn) {
  TTimer::SetManualTicking(true);
  fv->SetfvOptions(fv->fvOptions() | fvMetaRefresh);
  fv->SetHistoryMaxCount(5);
  Write("next.htm", Page("Next", "<p>n</p>"));
  fv->LoadFromFile(Write("r.htm", "<meta http-equiv=refresh content=\"3; url=next.htm\">" + Page("R", "<p>r</p>")));
  TTimer::AdvanceTimers(2999);
  EXPECT_EQ(fv->GetDocumentTitle(), "R");
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(fv->GetCurrentFile(), Path("next.htm"));
  EXPECT_EQ(fv->History().size(), 2u) << "a new document step";
}

}  // namespace

namespace {

// The picture of a cursor, to tell the engine's cursors apart.
QImage CursorPicture(const QCursor& c) { return c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

TEST_F(FrameViewerTest, TheControlsCursorShowsOverTheTextOfEveryFrame) {
  WriteNestedSet(*this);
  fv->LoadFromFile(Path("set.htm"));
  EXPECT_EQ(fv->Cursor(), ThickIBeamCursor);
  const QImage thick = CursorPicture(HtmlCursor(ThickIBeamCursor));
  ASSERT_FALSE(thick.isNull());
  for (const char* name : {"top", "main"}) {
    TPageViewerWidget* v = fv->GetViewerOfFrame(name);
    QTest::mouseMove(v->PaintPanelWidget(), At(v, 1));
    EXPECT_EQ(CursorPicture(v->PaintPanelWidget()->cursor()), thick) << name;
  }
  // A new cursor reaches the viewers that are there.
  fv->SetCursor(kArrowCursor);
  TPageViewerWidget* v = fv->GetViewerOfFrame("main");
  QTest::mouseMove(v->PaintPanelWidget(), At(v, 2));
  EXPECT_EQ(v->PaintPanelWidget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FrameViewerTest, KeysAndSoundsReachTheFrameViewersMadeAfterTheHandlersWereGiven) {
  std::vector<std::string> heard;
  fv->OnSoundRequest = [&](TFrameSetViewer* sender, const std::string& src, int loop, bool stop) {
    EXPECT_EQ(sender, fv.get());
    heard.push_back(src + " " + std::to_string(loop) + (stop ? " stop" : ""));
  };
  std::vector<std::string> keys;
  auto record = [&keys](const std::string& what, TPageViewerWidget* sender) {
    keys.push_back(what + (sender && sender->OwnerFrame ? " " + static_cast<TfvFrame*>(sender->OwnerFrame)->FrameName
                                                        : std::string(" ?")));
  };
  fv->OnKeyDown = [&](TPageViewerWidget* s, int key, unsigned) {
    record("down " + std::to_string(key), s);
    return false;
  };
  fv->OnKeyPress = [&](TPageViewerWidget* s, char key) {
    record(std::string("press ") + key, s);
    return false;
  };
  fv->OnKeyUp = [&](TPageViewerWidget* s, int key, unsigned) {
    record("up " + std::to_string(key), s);
    return false;
  };
  Write("tune.htm", "<bgsound src=\"tune.wav\" loop=3>" + Page("Tune", "<p>music</p>"));
  Write("quiet.htm", Page("Quiet", "<p>quiet</p>"));
  fv->LoadFromFile(
      Write("two.htm", "<frameset cols=\"*,*\"><frame name=a src=tune.htm><frame name=b src=quiet.htm></frameset>"));
  EXPECT_NE(std::find(heard.begin(), heard.end(), "tune.wav 3"), heard.end());

  TPageViewerWidget* b = fv->GetViewerOfFrame("b");
  b->setFocus();
  QTest::keyClick(b, Qt::Key_Q);
  EXPECT_EQ(keys, (std::vector<std::string>{"down 81 b", "press q b", "up 81 b"}));

  // A handler given later reaches only the viewers of documents loaded after it.
  keys.clear();
  int later = 0;
  fv->OnKeyPress = [&](TPageViewerWidget*, char) {
    ++later;
    return true;
  };
  QTest::keyClick(b, Qt::Key_Q);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(keys.size(), 3u);
  fv->LoadFromFile(Path("quiet.htm"));
  TPageViewerWidget* single = fv->GetViewer(0);
  single->setFocus();
  QTest::keyClick(single, Qt::Key_Q);
  EXPECT_EQ(later, 1);
}

}  // namespace

namespace {

TEST_F(FrameViewerTest, PrintMarginsAndHeadersReachTheFrameViewersThatAreThere) {
  fv->LoadFromFile(Write("one.htm", Page("One", "<p>printed</p>")));
  std::vector<int> headers;
  fv->OnPrintHeader = [&](TPageViewerWidget*, TCanvas&, int, int, int h, bool&) { headers.push_back(h); };
  fv->ViewerEventsChanged();
  auto print = [&] {
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setResolution(300);
    printer.setOutputFileName(out.filePath("out.pdf"));
    fv->GetViewer(0)->Print(1, 1, &printer);
  };
  print();
  fv->SetPrintMarginTop(3.0);
  EXPECT_EQ(fv->PrintMarginTop(), 3.0);
  print();
  ASSERT_EQ(headers.size(), 2u);
  // The header band is the top margin: 2 cm, then 3 cm.
  EXPECT_NEAR(headers[1], headers[0] * 3 / 2, 2);
}

}  // namespace

namespace {

// The character set of the first run of text in a cell (depth first).
int FirstRunCharset(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    if (const auto* text = dynamic_cast<const TSection*>(item.get()); text && !text->Fonts.Items.empty())
      return text->Fonts.Items.front()->Font->Charset;
    if (const auto* block = dynamic_cast<const TBlock*>(item.get()))
      if (const int set = FirstRunCharset(block->Content); set >= 0) return set;
  }
  return -1;
}

// The character set a frame-set page names in its META goes to every frame
// made after it, and from there to the pages that name none of their own; a
// page's own META still rules its text, and a frame set that names none
// leaves the control's.
TEST_F(FrameViewerTest, AFrameSetsDeclaredCharacterSetReachesItsFramesPages) {
  Write("plain.htm", "<p>\xC0\xC1\xC2</p>");
  Write("own.htm",
        "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\"></head>"
        "<p>\xB9</p>");
  Write("inner.htm", "<frameset rows=\"*,*\"><frame name=c src=plain.htm><frame name=d src=plain.htm></frameset>");
  const std::string frames =
      "<frameset cols=\"*,*,*\"><frame name=a src=plain.htm><frame name=b src=own.htm>"
      "<frame name=n src=inner.htm></frameset>";
  // A frame's viewer's character set, and that of the first run of text of its page.
  auto charsets = [&](const std::string& frame) {
    TPageViewerWidget* v = fv->GetViewerOfFrame(frame);
    if (!v || !v->Document) return std::make_pair(-1, -1);
    return std::make_pair(v->CharSet, FirstRunCharset(*v->Document));
  };
  const struct {
    std::string meta;
    int set;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", 204},
      {"<meta http-equiv=content-type content=\"text/html; charset=iso-8859-7\">", 161},
      {"<meta name=\"author\" content=\"charset=windows-1251\">", 1},  // not a content type
      {"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meta.empty() ? "no META" : c.meta);
    fv->LoadFromFile(Write("set.htm", "<head>" + c.meta + "</head>" + frames));
    EXPECT_EQ(charsets("a"), std::make_pair(c.set, c.set));
    EXPECT_EQ(charsets("b"), std::make_pair(c.set, 238)) << "a page's own META rules its text";
    EXPECT_EQ(charsets("c"), charsets("a")) << "a nested set's frames take it from the frame that holds them";
    EXPECT_EQ(charsets("d"), charsets("a"));
  }
}

}  // namespace

namespace {

int CountRgb(const QImage& image, QRgb c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF) ? 1 : 0;
  return n;
}

// Pages the host serves from a folder: a followed link, written relative
// to its page (also with a query and a position), shows in the visited
// colour when the page shows again; a link not followed keeps the link
// colour.
TEST_F(FrameViewerTest, FollowedLinksOfHostServedPagesTakeTheVisitedColour) {
  const std::map<std::string, std::string> pages = {
      {"/site/docs/a.htm", Page("A",
                                "<p><a href=\"b.htm\">bbbbbbbb</a></p><p><a href=\"c.htm\">cccccccc</a></p>"
                                "<p><a href=\"sub/d.htm?x=1#p\">dddddddd</a></p>")},
      {"/site/docs/b.htm", Page("B", "<p>b</p>")},
      {"/site/docs/sub/d.htm", Page("D", "<p>d</p>")},
  };
  Serve(pages);
  fv->SetHistoryMaxCount(10);
  fv->SetDefHotSpotColor(TColor(0xFF0000));      // blue, as stored: 0x00BBGGRR
  fv->SetDefVisitedLinkColor(TColor(0x00FF00));  // green
  const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
  fv->LoadURL("/site/docs/a.htm");
  QImage shot = Grab();
  const int blueAtFirst = CountRgb(shot, blue);
  EXPECT_GT(blueAtFirst, 0);
  EXPECT_EQ(CountRgb(shot, green), 0);

  // Each link followed, then back to the page.
  int greenBefore = 0;
  const struct {
    int index;
    const char* title;
  } links[] = {{1, "B"}, {21, "D"}};
  for (const auto& link : links) {
    SCOPED_TRACE(link.title);
    ClickLink("", link.index);
    EXPECT_EQ(fv->GetDocumentTitle(), link.title);
    fv->GoBack();
    ASSERT_EQ(fv->GetDocumentTitle(), "A");
    // Moving the mouse away from the link leaves it in its own colour.
    QTest::mouseMove(fv->GetViewer(0)->PaintPanelWidget(), QPoint(390, 290));
    shot = Grab();
    const int seen = CountRgb(shot, green);
    EXPECT_GT(seen, greenBefore) << "the followed link shows in the visited colour";
    EXPECT_GT(CountRgb(shot, blue), 0) << "the link not followed keeps the link colour";
    greenBefore = seen;
  }
  EXPECT_EQ(fv->VisitedList().front(), "/site/docs/sub/d.htm?x=1#p");
}

// A page reached back by a link that steps out of its folder ("../a.htm") is
// the page itself: the link it holds to the page just left shows visited.
TEST_F(FrameViewerTest, APageReachedByDotDotShowsTheLinkJustFollowedVisited) {
  const std::map<std::string, std::string> pages = {
      {"/site/docs/a.htm", Page("A", "<p><a href=\"sub/b.htm\">bbbbbbbb</a></p>")},
      {"/site/docs/sub/b.htm", Page("B", "<p><a href=\"../a.htm\">aaaaaaaa</a></p>")}};
  std::vector<std::string> asked;
  Serve(pages, &asked);
  ScriptedInteraction ui;
  SetInteraction(&ui);
  fv->SetHistoryMaxCount(10);
  fv->SetDefHotSpotColor(TColor(0xFF0000));      // blue, as stored: 0x00BBGGRR
  fv->SetDefVisitedLinkColor(TColor(0x00FF00));  // green
  fv->LoadURL("/site/docs/a.htm");
  ClickLink("", 1);
  ASSERT_EQ(fv->GetDocumentTitle(), "B");
  ClickLink("", 1);
  ASSERT_EQ(fv->GetDocumentTitle(), "A");
  QTest::mouseMove(fv->GetViewer(0)->PaintPanelWidget(), QPoint(390, 290));
  EXPECT_GT(CountRgb(Grab(), qRgb(0, 255, 0)), 0) << "the link to the page just left is not shown visited";
  EXPECT_EQ(asked.back(), "/site/docs/a.htm");
}

// A frame whose page the control reads from its file (no host serves it) is
// read only as far as the window has room for what its text becomes, as a
// fetched one is: a long comment the parse would pass over cheaply is not
// read whole either, and the user is told once that the page was cut.
TEST_F(FrameViewerTest, AFramesFileIsReadOnlyAsFarAsTheWindowHasRoom) {
  struct Told : LayoutErrorHost {
    std::vector<std::string> messages;
    void ShowError(const std::string& message) override { messages.push_back(message); }
  } told;
  ScopedLayoutErrorHost host(&told);
  TPageBudget budget;
  budget.Bytes = 4 << 20;
  budget.WindowBytes = 6 << 20;
  ScopedPageBudget scoped(budget);
  const std::int64_t room = budget.Bytes / kTextByteBytes;
  Write("long.htm", "<body><p>Beginning of the page</p><!--" + std::string(static_cast<std::size_t>(3 * room), 'x') +
                        "--><p>End of the page</p></body>");
  Write("short.htm", Page("Short", "<p>short and whole</p>"));
  fv->LoadFromFile(Write("set.htm",
                         "<frameset cols=\"*,*\"><frame src=long.htm name=a><frame src=short.htm "
                         "name=b></frameset>"));
  TPageViewerWidget* cut = fv->GetViewerOfFrame("a");
  TPageViewerWidget* whole = fv->GetViewerOfFrame("b");
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(whole, nullptr);
  EXPECT_LE(static_cast<std::int64_t>(cut->DocumentSource().size()), room);
  EXPECT_GE(cut->Document->FindText(0, "Beginning of the page", true), 0);
  EXPECT_LT(cut->Document->FindText(0, "End of the page", true), 0);
  EXPECT_GE(whole->Document->FindText(0, "short and whole", true), 0);
  EXPECT_EQ(std::count(told.messages.begin(), told.messages.end(), PageCutMessage(pcMemory)), 1);
  EXPECT_EQ(told.messages.size(), 1u);
}

// A host that keeps the last page it read and serves it again for the same
// name (as the program's web window does) hands every frame of a set the
// whole page. Each frame takes no more of it than the window has room for,
// so the window's account, what its frames' texts and structures are
// charged, stays within its ceiling however many frames show the page.
TEST_F(FrameViewerTest, FramesServedAPageKeptByTheHostTakeOnlyTheRoomTheWindowHas) {
  struct Told : LayoutErrorHost {
    std::vector<std::string> messages;
    void ShowError(const std::string& message) override { messages.push_back(message); }
  } told;
  ScopedLayoutErrorHost host(&told);
  TPageBudget budget;
  budget.Bytes = 4 << 20;
  budget.WindowBytes = 6 << 20;
  ScopedPageBudget scoped(budget);
  const std::int64_t room = budget.Bytes / kTextByteBytes;
  const std::string longPage = "<body><p>Beginning of the page</p><!--" +
                               std::string(static_cast<std::size_t>(3 * room), 'x') + "--><p>End</p></body>";
  std::string set = "<frameset cols=\"*";
  for (int i = 1; i < 16; ++i) set += ",*";
  set += "\">";
  for (int i = 0; i < 16; ++i) set += "<frame src=f.htm>";
  set += "</frameset>";
  std::string keptName;
  TMemoryStream kept;
  int reads = 0;
  fv->OnStreamRequest = [&](TFrameSet*, const std::string& src, TStream*& out) {
    if (src != keptName) {
      keptName = src;
      ++reads;
      kept.Clear();
      kept.WriteString(src == "set.htm" ? set : longPage);
    }
    kept.Seek(0, SeekOrigin::Beginning);
    out = &kept;
  };
  fv->LoadURL("set.htm");
  ASSERT_EQ(fv->GetViewerCount(), 16);
  EXPECT_EQ(reads, 2) << "the host read the frames' page once";
  std::int64_t texts = 0;
  for (int i = 0; i < fv->GetViewerCount(); ++i) {
    TPageViewerWidget* v = fv->GetViewer(i);
    EXPECT_LE(static_cast<std::int64_t>(v->DocumentSource().size()), room) << i;
    texts += static_cast<std::int64_t>(v->DocumentSource().size());
  }
  EXPECT_GE(fv->GetViewer(0)->Document->FindText(0, "Beginning of the page", true), 0);
  EXPECT_LE(texts, budget.WindowBytes);
  const auto& cache = fv->GetViewer(0)->Document->ImageCache;
  ASSERT_NE(cache, nullptr);
  EXPECT_LE(cache->WindowBytes(), budget.WindowBytes);
  EXPECT_FALSE(told.messages.empty());
}

// A page cut at its budget is told in a box, once the window's pages are
// in: a box shown while a frame's page is still being read (a host that lets
// the window's messages run while it serves it, as a slow server makes the
// web window do) would hold the reading up under it until the user answers.
TEST_F(FrameViewerTest, ACutPagesBoxWaitsUntilTheFramesPagesAreIn) {
  struct Boxes : ScriptedInteraction {
    std::vector<bool> whileReading;
    int MessageBox(const TMessageRequest& request) override {
      whileReading.push_back(PageWorkRunning());
      return ScriptedInteraction::MessageBox(request);
    }
  } boxes;
  ScopedInteraction interaction(&boxes);
  TLayoutErrorBoxes errorBoxes;
  ScopedLayoutErrorHost host(&errorBoxes);
  TPageBudget budget;
  budget.Bytes = 4 << 20;
  budget.WindowBytes = 6 << 20;
  ScopedPageBudget scoped(budget);
  const std::string longPage =
      "<body><p>Beginning</p><!--" + std::string(static_cast<std::size_t>(budget.Bytes), 'x') + "--></body>";
  TMemoryStream served;
  fv->OnStreamRequest = [&](TFrameSet*, const std::string& src, TStream*& out) {
    served.Clear();
    if (src == "set.htm")
      served.WriteString("<frameset cols=\"*,*\"><frame src=long.htm><frame src=slow.htm></frameset>");
    if (src == "long.htm") served.WriteString(longPage);
    if (src == "slow.htm") {
      // A slow server: the window's messages run while the page comes.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      served.WriteString(Page("Slow", "<p>slow page</p>"));
    }
    served.Seek(0, SeekOrigin::Beginning);
    out = &served;
  };
  fv->LoadURL("set.htm");
  ASSERT_EQ(fv->GetViewerCount(), 2);
  EXPECT_TRUE(boxes.whileReading.empty()) << "a box came up while a frame's page was read";
  QTRY_COMPARE_WITH_TIMEOUT(boxes.whileReading.size(), std::size_t{1}, 10000);
  EXPECT_EQ(boxes.whileReading, std::vector<bool>{false});
  EXPECT_EQ(boxes.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{PageCutMessage(pcMemory)});
}

}  // namespace

namespace {

// A page three windows tall: a link at its top, a magenta band at its end.
constexpr QRgb kPageEnd = 0xFF00FF;
std::string TallPage(const std::string& title, const std::string& link) {
  std::string lines;
  for (int i = 0; i < 90; ++i) lines += "line<br>";
  return "<title>" + title + "</title><body bgcolor=white><p>" + link + "</p>" + lines +
         "<table width=100% bgcolor=#ff00ff><tr><td height=60>end</td></tr></table></body>";
}

// After every step that shows another page, the keys typed where the window
// sends them move the page shown: End shows its end, Home its top again. The
// step may hide or free the viewer that had them (a page replaced by the
// next, a frame's page by a frame set, a history step to a set kept from
// before), and a viewer of the page shown takes them on, not a control of
// the window beside the pages (here a button, as a window's tool bar has).
// Where the step showed one frame's page (a frame set put into the left
// frame, and back), that page moves and the frame beside it stays.
TEST_F(FrameViewerTest, ThePageShownTakesTheKeysAfterEveryStepThatShowsIt) {
  QWidget window;
  window.resize(kFramesW, kFramesH + 30);
  fv->setParent(&window);
  fv->move(0, 0);
  QPushButton beside("Beside", &window);
  beside.setGeometry(0, kFramesH, 80, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  fv->SetHistoryMaxCount(20);
  Write("t1.htm", TallPage("T1", "<a href=t2.htm>two</a>"));
  Write("t2.htm", TallPage("T2", "<a href=fs.htm>set</a>"));
  Write("fs.htm", "<frameset cols=\"*,*\"><frame name=a src=fa.htm><frame name=b src=fb.htm></frameset>");
  Write("fa.htm", TallPage("FA", "<a href=inner.htm>inner</a>"));
  Write("fb.htm", TallPage("FB", "<a href=fa.htm>fa</a>"));
  Write("inner.htm", "<frameset rows=\"*\"><frame src=ia.htm></frameset>");
  Write("ia.htm", TallPage("IA", "<a href=t1.htm>one</a>"));
  fv->LoadFromFile(Path("t1.htm"));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The user clicks into the page.
  QTest::mouseClick(fv->GetViewer(0)->PaintPanelWidget(), Qt::LeftButton, {}, QPoint(200, 150));
  // Whether the page's end shows between the columns From and To.
  auto endShows = [&](int from, int to) {
    const QImage img = Grab();
    for (int y = 0; y < img.height(); y += 3)
      for (int x = from; x < std::min(to, img.width()); x += 3)
        if (Rgb(img, x, y) == kPageEnd) return true;
    return false;
  };
  auto pageEndShows = [&] { return endShows(0, kFramesW); };
  auto type = [](Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "the keys go nowhere";
    QTest::keyClick(target, key);
    QApplication::processEvents();
  };
  struct Road {
    const char* name;
    std::function<void()> take;
    const char* shows;
    bool leftFrame = false;  // the page shown is the left frame's: the right one stays
  };
  const Road roads[] = {
      {"a link", [&] { ClickLink("", 1); }, "t2.htm"},
      {"back", [&] { fv->GoBack(); }, "t1.htm"},
      {"forward", [&] { fv->GoForward(); }, "t2.htm"},
      {"a step chosen from the history", [&] { fv->SetHistoryIndex(1); }, "t1.htm"},
      {"a frame set loaded by its name", [&] { fv->LoadFromFile(Path("fs.htm")); }, "fs.htm"},
      {"a link that puts a frame set into its frame", [&] { ClickLink("a", 1); }, "fs.htm", true},
      {"back in the frame", [&] { fv->GoBack(); }, "fs.htm", true},
      {"a reload", [&] { fv->Reload(); }, "fs.htm"},
      {"back to a page alone", [&] { fv->GoBack(); }, "t1.htm"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.take();
    const std::string file = fv->GetCurrentFile();
    ASSERT_EQ(file.substr(file.find_last_of('/') + 1), road.shows);
    ASSERT_FALSE(pageEndShows()) << "the page shows its end before any key";
    type(Qt::Key_End);
    if (road.leftFrame) {
      EXPECT_TRUE(endShows(0, kFramesW / 2)) << "End did not bring the end of the page shown";
      EXPECT_FALSE(endShows(kFramesW / 2, kFramesW)) << "End moved the page beside the one shown";
    }
    EXPECT_TRUE(pageEndShows()) << "End did not bring the page's end";
    type(Qt::Key_Home);
    EXPECT_FALSE(pageEndShows()) << "Home did not bring the page's top";
  }
  fv.reset();
}

}  // namespace
