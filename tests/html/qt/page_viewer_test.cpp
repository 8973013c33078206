// The page viewer on a real window under the offscreen platform: loading
// from a file, a buffer, a string list and a stream with the host's events
// in their order, scrolling by the bar, keys and the wheel, painting with a
// tiled background, jumps to names, link following, history with positions
// and form contents, visited links, META refresh and form submission.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/form_controls.h"
#include "html/page_viewer.h"
#include "html/qt/form_windows.h"
#include "html/qt/html_qt_canvas.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_metrics_service.h"

using namespace qx;
using namespace qx::html;

namespace {

// The viewer's outer size, not the drawing panel's. The panel is smaller by a pixel of border on
// each side and by the scroll bar's room, so checks that need its real size ask PaintPanelWidget()
// instead of using these.
constexpr int kW = 320, kH = 240;

// Gives each test a shown viewer, a temporary folder and fixed font metrics, so measured positions
// don't depend on the machine's fonts. The metrics are declared before the scope that installs
// them and the viewer comes last, so the members go in the reverse order and the font service
// outlives everything that measures text with it.
struct ViewerTest : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  QTemporaryDir dir;
  std::unique_ptr<TPageViewerWidget> viewer;

  // The engine's shared state is reset before the viewer is built, so nothing an earlier test left
  // behind reaches this one. The wait for exposure matters because the tests read pixels and send
  // events to a window that must already be on the screen. If an assertion fails here, gtest skips
  // the test body but still calls TearDown, where resetting an empty pointer does nothing.
  void SetUp() override {
    ResetHtmlEngineState();
    ASSERT_TRUE(dir.isValid());
    viewer = std::make_unique<TPageViewerWidget>();
    viewer->resize(kW, kH);
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
  }
  void TearDown() override { viewer.reset(); }

  std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  // Binary mode keeps the bytes exactly as given, which the byte order mark and line end checks
  // rely on. The stream is a temporary, so it is flushed and closed at the end of its statement,
  // before the path is returned, and a caller can pass the result straight to a load. Writing the
  // same name again replaces the file, and its folder must already exist.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // Pending events run first, so layout and scroll changes are settled before the panel paints
  // itself into a pixmap. The image covers the drawing panel alone, without the border and the
  // bars, so its coordinates are panel coordinates.
  QImage Grab() {
    QApplication::processEvents();
    return viewer->PaintPanelWidget()->grab().toImage();
  }
  // The page once the pictures it waited for have come: they are fetched on
  // the turns after a paint.
  QImage GrabWithPictures() {
    // This first paint is what makes the viewer ask for its pictures, so its image is thrown away.
    // The deadline bounds the loop to 10 seconds. If it runs out, the expectation below reports it
    // and the picture taken so far is still returned.
    Grab();
    QDeadlineTimer hang(10000);
    while (viewer->PicturesWaiting() && !hang.hasExpired()) QApplication::processEvents();
    EXPECT_FALSE(viewer->PicturesWaiting());
    return Grab();
  }
  // Pixels of the panel that are not the colour c.
  static int CountNot(const QImage& image, QRgb c, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != (c & 0xFFFFFF)) ++n;
    return n;
  }
  // The white background is stated in the page so that a pixel that isn't white can be taken as
  // text, whatever background the viewer would use by default.
  static std::string TallPage(int lines) {
    std::string html = "<body bgcolor=white>";
    for (int i = 0; i < lines; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    return html + "</body>";
  }
};

TEST_F(ViewerTest, LoadsFromFileBufferStringsAndStreamAndPaintsThePage) {
  const std::string file = Write("a.htm", "<title>First</title><body bgcolor=white><p>Hello file</p></body>");
  viewer->LoadFromFile(file);
  EXPECT_EQ(viewer->CurrentFile(), file);
  EXPECT_EQ(viewer->GetDocumentTitle(), "First");
  EXPECT_EQ(viewer->FileType(), 0);
  QImage shot = Grab();
  // Two pixels in from the bottom right corner lies far from the one short paragraph, so this
  // reads the page's background and not its text. The green page below is checked at the same
  // spot.
  EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_GT(CountNot(shot, qRgb(255, 255, 255), QRect(0, 0, 150, 40)), 20) << "the text is drawn";

  const std::string buffer = "<title>Buf</title><body bgcolor=#00ff00><p>x</p></body>";
  viewer->LoadFromBuffer(buffer.data(), static_cast<int>(buffer.size()));
  // A buffer has no file behind it, so the name left by the previous load must be gone, while the
  // title comes from the new text.
  EXPECT_EQ(viewer->CurrentFile(), "");
  EXPECT_EQ(viewer->GetDocumentTitle(), "Buf");
  shot = Grab();
  EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, 0x00FF00u);

  viewer->LoadFromStrings({"<title>Lines</title>", "<p>one</p>"});
  EXPECT_EQ(viewer->GetDocumentTitle(), "Lines");
  // The lines are joined with a CR LF after every one, the last included, so two strings give two
  // line ends.
  EXPECT_EQ(viewer->DocumentSource(), "<title>Lines</title>\r\n<p>one</p>\r\n");

  // The stream is read from its beginning, wherever it stands.
  TMemoryStream stream;
  // After this write the stream stands at its end. A load that read from the current position
  // would get nothing, and both the title and the source would come out empty.
  const std::string text = "<title>Stream</title><p>s</p>";
  stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
  viewer->LoadFromStream(stream);
  EXPECT_EQ(viewer->GetDocumentTitle(), "Stream");
  EXPECT_EQ(viewer->DocumentSource(), text);
}

// The document's text as the viewer holds it, character by character.
std::string DocumentText(TPageViewer& viewer) {
  std::string text;
  for (int i = 0;; ++i) {
    char c = 0;
    TIDObject* object = nullptr;
    if (!viewer.Document->CharAtIndex(i, c, object)) break;
    text += c;
  }
  return text;
}

// A UTF-8 byte order mark says UTF-8 and is no text: the page reads the same
// with a META charset, without one, and whole or as a fragment, from a file
// and from the host's stream.
TEST_F(ViewerTest, APageWithAByteOrderMarkReadsAsUtf8AndShowsNoMark) {
  const std::string bom = "\xEF\xBB\xBF";
  // "Café: 5 € — ok" in UTF-8, and as the program's Windows-1252 text.
  const std::string utf8 = "Caf\xC3\xA9: 5 \xE2\x82\xAC \xE2\x80\x94 ok";
  // The é is C3 A9 in UTF-8 and E9 in Windows-1252, the euro sign is E2 82 AC against 80, and the
  // em dash is E2 80 94 against 97. Eight bytes of the input therefore become three characters in
  // the document, which holds one byte per character.
  const std::string ansi = "Caf\xE9: 5 \x80 \x97 ok";
  const struct {
    const char* name;
    std::string page;
  } cases[] = {
      {"fragment with a META charset", bom + "<meta charset=\"utf-8\"><p>" + utf8 + "</p>"},
      {"fragment without a META", bom + "<p>" + utf8 + "</p>"},
      {"whole page without a META",
       bom + "<html><head><title>" + utf8 + "</title></head><body><p>" + utf8 + "</p></body></html>"},
      {"a META that names another charset", bom + "<meta charset=windows-1252><p>" + utf8 + "</p>"},
  };
  // Each case overwrites the same file, then feeds the same bytes through a stream, so both ways
  // of loading have to agree. The last case shows that the mark wins over a META naming
  // windows-1252: taking the META at its word would leave C3 A9 as two characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewer->LoadFromFile(Write("bom.htm", c.page));
    std::string text = DocumentText(*viewer);
    // Position 0 is the point of this check: if the mark left any character in the document, the
    // expected text would still be found, but further along. The search for a question mark
    // catches characters that were replaced because they could not be converted.
    EXPECT_EQ(text.find(ansi), 0u) << "the text begins with the first word: " << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    if (c.page.find("<title>") != std::string::npos) {
      EXPECT_EQ(viewer->GetDocumentTitle(), ansi);
    }

    TMemoryStream stream(c.page);
    viewer->LoadFromStream(stream);
    text = DocumentText(*viewer);
    EXPECT_EQ(text.find(ansi), 0u) << text;
  }
  // Without the mark and without a META the bytes stay as they stand.
  viewer->LoadFromFile(Write("plain.htm", "<p>" + utf8 + "</p>"));
  // Here the two bytes C3 A9 stay two characters, which is the reading a page without a declared
  // charset gets. It also shows that the mark, and not a guess from the content, made the cases
  // above read as UTF-8.
  EXPECT_EQ(DocumentText(*viewer).find("Caf\xC3\xA9"), 0u);
}

// The viewer gets a page first, so the failing load starts from a viewer in use. The host must see
// processing switched on and off again even though the load ends in an exception. Otherwise the
// viewer would stay busy and ignore later loads, as the busy test below shows.
TEST_F(ViewerTest, MissingFileRaisesAndLeavesTheViewerUsable) {
  const std::string good = "<p>before</p>";
  viewer->LoadFromBuffer(good.data(), static_cast<int>(good.size()));
  std::vector<bool> processing;
  viewer->OnProcessing = [&](TPageViewer*, bool on) { processing.push_back(on); };
  const std::string missing = Path("nowhere.htm");
  try {
    viewer->LoadFromFile(missing);
    // Reached only if the load returns without raising. FAIL records the failure and leaves the
    // test at once, so the checks below never run on a viewer that didn't raise.
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Can't locate file: " + missing);
  }
  EXPECT_FALSE(viewer->Processing());
  EXPECT_EQ(processing, (std::vector<bool>{true, false}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is gone";
  // The viewer still loads.
  viewer->LoadFromBuffer(good.data(), static_cast<int>(good.size()));
  EXPECT_FALSE(viewer->Document->Items.empty());
}

// The order of events differs by kind of load. A buffer or a stream reports the sound stop before
// parsing, strings and an HTML file report it after, plain text parses without a sound request,
// and a picture file does neither. All of them lie between processing on and processing off.
TEST_F(ViewerTest, LoadEventsComeInTheOrderOfEachKindOfLoad) {
  const std::string html = Write("e.htm", "<p>e</p>");
  const std::string text = Write("e.txt", "plain");
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const std::string bmp = Path("e.bmp");
  ASSERT_TRUE(picture.save(QString::fromStdString(bmp), "BMP"));
  std::vector<std::string> events;
  viewer->OnProcessing = [&](TPageViewer*, bool on) { events.push_back(on ? "on" : "off"); };
  // The request a load sends asks for silence: no source, no loop count and the stop flag set. It
  // is checked inside the handler because the event list keeps only the word "sound".
  viewer->OnSoundRequest = [&](TPageViewer*, const std::string& src, int loop, bool stop) {
    EXPECT_EQ(src, "");
    EXPECT_EQ(loop, 0);
    EXPECT_TRUE(stop);
    events.push_back("sound");
  };
  viewer->OnParseBegin = [&](TPageViewer*, std::string&) { events.push_back("parse"); };
  const std::string buffer = "<p>b</p>";
  TMemoryStream stream;
  stream.Write(buffer.data(), static_cast<std::int64_t>(buffer.size()));
  struct Row {
    const char* kind;
    std::function<void()> load;
    std::vector<std::string> expected;
  };
  // The loads are closures, so nothing runs while the table is built; each one starts after the
  // list has been emptied. The 8 in the first row is the length of "<p>b</p>". The stream row
  // works although the stream stands at its end, because a stream load starts from the beginning.
  const std::vector<Row> rows = {
      {"buffer", [&] { viewer->LoadFromBuffer(buffer.data(), 8); }, {"on", "sound", "parse", "off"}},
      {"stream", [&] { viewer->LoadFromStream(stream); }, {"on", "sound", "parse", "off"}},
      {"strings", [&] { viewer->LoadFromStrings({"<p>s</p>"}); }, {"on", "parse", "sound", "off"}},
      {"file", [&] { viewer->LoadFromFile(html); }, {"on", "parse", "sound", "off"}},
      {"plain text", [&] { viewer->LoadPlainTextFile(text); }, {"on", "parse", "off"}},
      {"picture", [&] { viewer->LoadPictureFile(bmp); }, {"on", "off"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    events.clear();
    row.load();
    EXPECT_EQ(events, row.expected);
  }
}

TEST_F(ViewerTest, ALoadStartedWhileBusyIsIgnored) {
  const std::string second = "<title>Second</title>";
  int nested = 0;
  // The handler runs while the outer load is busy and tries both another load and a Clear. It
  // skips the "off" call, when the viewer is about to be free again. If the inner load were
  // accepted it would raise "on" again and call this handler once more, so a count of exactly 1
  // proves that an ignored load raises no event either.
  viewer->OnProcessing = [&](TPageViewer* v, bool on) {
    if (!on) return;
    ++nested;
    v->LoadFromBuffer(second.data(), static_cast<int>(second.size()));
    v->Clear();
  };
  const std::string first = "<title>First</title><p>x</p>";
  viewer->LoadFromBuffer(first.data(), static_cast<int>(first.size()));
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(viewer->GetDocumentTitle(), "First");
  // A Clear that got through during the load would leave the document empty or the title blank, so
  // the first page's title and items show that both inner calls were ignored.
  EXPECT_FALSE(viewer->Document->Items.empty());
}

TEST_F(ViewerTest, MetaRefreshIsReportedAfterTheLoad) {
  struct Row {
    std::string metas;
    bool fired;
    int delay;
    std::string url;
  };
  // A delay of 0 is reported as 1, the least the host gets. Content that doesn't start with a
  // number reports nothing, a bare number gives an empty URL, and of two refresh tags the last one
  // counts. The name refresh is matched in either letter case, and other http-equiv names are left
  // alone.
  const Row rows[] = {
      {"<meta http-equiv=refresh content='0; URL=next.htm'>", true, 1, "next.htm"},
      {"<meta http-equiv=Refresh content='5'>", true, 5, ""},
      {"<meta http-equiv=refresh content='soon'>", false, 0, ""},
      {"<meta http-equiv=refresh content='3;url=A.htm'><meta http-equiv=refresh content='7; url=B.htm'>", true, 7,
       "B.htm"},
      {"<meta http-equiv=expires content='5'>", false, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.metas);
    // The flag starts as true so that it has to be cleared by the handler itself. The host may
    // start its next load from this event, which only works if processing has already ended, since
    // a load made while busy is ignored.
    bool fired = false, processingDuringEvent = true;
    int delay = 0;
    std::string url;
    viewer->OnMetaRefresh = [&](TPageViewer* v, int d, const std::string& u) {
      fired = true;
      delay = d;
      url = u;
      processingDuringEvent = v->Processing();
    };
    const std::string page = "<head>" + row.metas + "</head><p>x</p>";
    viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    EXPECT_EQ(fired, row.fired);
    if (row.fired) {
      EXPECT_EQ(delay, row.delay);
      EXPECT_EQ(url, row.url);
      EXPECT_FALSE(processingDuringEvent);
    }
  }
  // A file load reports it too, and a page without one reports nothing.
  int count = 0;
  viewer->OnMetaRefresh = [&](TPageViewer*, int, const std::string&) { ++count; };
  viewer->LoadFromFile(Write("m.htm", "<meta http-equiv=refresh content='2'><p>m</p>"));
  viewer->LoadFromFile(Write("n.htm", "<p>n</p>"));
  EXPECT_EQ(count, 1);
}

// Out-of-range values are pulled to the nearest limit instead of being refused: a font size of 3
// becomes 6, a cache count of 50 becomes 20, and negative counts become 0. The server root loses
// the blanks around it and then its closing backslash, so names can be joined to it in one way.
TEST_F(ViewerTest, PropertySettersClampAndNormalise) {
  viewer->SetDefFontSize(3);
  EXPECT_EQ(viewer->DefFontSize(), 6);
  viewer->SetImageCacheCount(50);
  EXPECT_EQ(viewer->ImageCacheCount(), 20);
  viewer->SetImageCacheCount(-1);
  EXPECT_EQ(viewer->ImageCacheCount(), 0);
  viewer->SetServerRoot(" c:\\site\\ ");
  EXPECT_EQ(viewer->ServerRoot(), "c:\\site");
  viewer->SetVisitedMaxCount(-5);
  EXPECT_EQ(viewer->VisitedMaxCount(), 0);
}

struct ScrollTest : ViewerTest {
  void Load(const std::string& html) {
    viewer->LoadFromBuffer(html.data(), static_cast<int>(html.size()));
    QApplication::processEvents();
  }
  // The largest scroll position: the panel's last row then shows the document's last row. It is
  // only meaningful for a page taller than the panel, since a shorter one gives a negative number.
  int Bottom() const { return viewer->DocumentHeight() - viewer->PaintPanelWidget()->height(); }
  // One notch of a wheel is 120 units in Qt, and a negative value turns it towards the user, which
  // scrolls down. The pixel delta is left empty so that the angle decides. sendEvent delivers the
  // event at once, so the scroll position can be read right after the call.
  void Wheel(int delta) {
    QWidget* panel = viewer->PaintPanelWidget();
    const QPointF at(20, 20);
    QWheelEvent event(at, panel->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &event);
  }
  // A part of a bar (the vertical one unless another is named): its arrows,
  // the track either side of the thumb, the thumb.
  QRect BarPart(QStyle::SubControl part, QScrollBar* bar = nullptr) const {
    if (!bar) bar = viewer->VScrollBar();
    // QScrollBar keeps its own initStyleOption protected, so the option is filled in by hand from
    // the bar's public state and the style is asked where the part lies. The rectangle is in the
    // bar's own coordinates and depends on the current value: the thumb and the track beside it
    // move with every scroll, so it has to be asked for again each time.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = false;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
  }
  QRect Slider(QScrollBar* bar = nullptr) const { return BarPart(QStyle::SC_ScrollBarSlider, bar); }
};

TEST_F(ScrollTest, TheWheelScrollsSixtyPixelsANotchAndStopsAtBothEnds) {
  Load(TallPage(80));
  ASSERT_GT(Bottom(), 200);
  // One notch down gives 60. The two notches up that follow ask for 60 less than the top and must
  // stop at 0, and the 200 notches after that ask for 12000 pixels, more than the page has, and
  // must stop at its bottom.
  Wheel(-120);
  EXPECT_EQ(viewer->VScrollPos(), 60);
  EXPECT_EQ(viewer->VScrollBar()->value(), 60);
  Wheel(120);
  Wheel(120);
  EXPECT_EQ(viewer->VScrollPos(), 0);
  for (int i = 0; i < 200; ++i) Wheel(-120);
  EXPECT_EQ(viewer->VScrollPos(), Bottom());
}

TEST_F(ScrollTest, KeysScrollAndAOneLineMoveShiftsWhatIsShown) {
  Load(TallPage(80));
  // Keys reach a widget through the window's focus, so the viewer has to be in the active window
  // and hold the focus before the first key is sent.
  viewer->activateWindow();
  viewer->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  const QImage before = Grab();
  QTest::keyClick(viewer.get(), Qt::Key_Down);
  EXPECT_EQ(viewer->VScrollPos(), 16);
  const QImage after = Grab();
  // The rows moved up by 16 pixels.
  const int h = after.height();
  int differing = 0;
  for (int y = 0; y < h - 16; ++y)
    for (int x = 0; x < after.width(); ++x)
      if (after.pixel(x, y) != before.pixel(x, y + 16)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_NE(CountNot(before, qRgb(255, 255, 255)), 0);

  // A page is the panel's height less one 16-pixel line, so a line stays in view across the move.
  // With a panel 238 pixels high that is 222: Page Down goes from 16 to 238, and one line up comes
  // back to 222, which is the page itself.
  const int page = viewer->PaintPanelWidget()->height() - 16;
  QTest::keyClick(viewer.get(), Qt::Key_PageDown);
  EXPECT_EQ(viewer->VScrollPos(), 16 + page);
  QTest::keyClick(viewer.get(), Qt::Key_Up);
  EXPECT_EQ(viewer->VScrollPos(), page);
  QTest::keyClick(viewer.get(), Qt::Key_End);
  EXPECT_EQ(viewer->VScrollPos(), Bottom());
  QTest::keyClick(viewer.get(), Qt::Key_Down);
  EXPECT_EQ(viewer->VScrollPos(), Bottom());
  QTest::keyClick(viewer.get(), Qt::Key_Home);
  EXPECT_EQ(viewer->VScrollPos(), 0);
  QTest::keyClick(viewer.get(), Qt::Key_PageUp);
  EXPECT_EQ(viewer->VScrollPos(), 0);
  // What is shown after a big move is the document at that place.
  QTest::keyClick(viewer.get(), Qt::Key_PageDown);
  QTest::keyClick(viewer.get(), Qt::Key_PageUp);
  EXPECT_EQ(Grab(), before);
}

TEST_F(ScrollTest, ATallDocumentScrollsToItsEndByDraggingTheThumb) {
  // 2200 lines make the document taller than 50000 pixels, so its end lies beyond 32767, the
  // largest value of a signed 16-bit number. The position must get through the bar, the viewer and
  // the document's offset without being cut to that range.
  Load(TallPage(2200));
  ASSERT_GT(viewer->DocumentHeight(), 50000);
  QScrollBar* bar = viewer->VScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const QRect slider = Slider();
  // A drag needs the whole sequence: press on the thumb, move, release. The first move to half the
  // bar's height shows that the page follows while the button is still down. The second goes 50
  // pixels past the bar's end, and the thumb has to stop at the last position.
  QTest::mousePress(bar, Qt::LeftButton, {}, slider.center());
  QTest::mouseMove(bar, QPoint(slider.center().x(), bar->height() / 2));
  const int middle = viewer->VScrollPos();
  EXPECT_GT(middle, 20000);
  QTest::mouseMove(bar, QPoint(slider.center().x(), bar->height() + 50));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(slider.center().x(), bar->height() + 50));
  EXPECT_EQ(viewer->VScrollPos(), Bottom());
  EXPECT_GT(viewer->VScrollPos(), 32767);
  EXPECT_EQ(viewer->Document->YOffset, Bottom());
  // The last line is on screen.
  EXPECT_NE(CountNot(Grab(), qRgb(255, 255, 255)), 0);
}

TEST_F(ScrollTest, ClickingTheBarsArrowMovesOneStep) {
  Load(TallPage(80));
  const QRect down = BarPart(QStyle::SC_ScrollBarAddLine);
  ASSERT_FALSE(down.isEmpty());
  QTest::mouseClick(viewer->VScrollBar(), Qt::LeftButton, {}, down.center());
  EXPECT_EQ(viewer->VScrollPos(), 16);
}

// A page of form controls scrolled by every road a user has: the keys on
// the page and on a focused check box, the bar's arrows, its track and its
// thumb dragged, the wheel and a link to a name. After each, the window
// shows what a paint of the whole page shows now, and the controls that
// stayed in view stand moved by the scroll. A one-step move lost the radio
// buttons it moved: their places showed what had lain below them.
TEST_F(ScrollTest, EveryKindOfScrollShowsTheFormControlsAtTheirNewPlace) {
  // Twelve groups of six controls each: an edit field, a check box, three radio buttons and a
  // list. The first letter of a name tells its kind, which checkBoxInView uses. Group 8 carries
  // the name that the link at the top of the page leads to.
  std::string page = "<body bgcolor=white><p><a href=#far>to the far group</a></p><form>";
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    page += "<p>" + std::string(i == 8 ? "<a name=far>far</a> " : "") + "Name " + n + " <input name=e" + n +
            " size=6></p><p><input type=checkbox name=c" + n + "> check</p><p><input type=radio name=r" + n +
            " value=1 checked> one <input type=radio name=r" + n + " value=2> two <input type=radio name=r" + n +
            " value=3> three</p><p><select name=s" + n + " size=3><option>x<option>y<option>z</select></p>";
  }
  page += "</form></body>";
  Load(page);
  QWidget* panel = viewer->PaintPanelWidget();
  QScrollBar* bar = viewer->VScrollBar();
  ASSERT_TRUE(bar->isVisible());
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  // The paints and the controls' moves they ask for, on the turns after.
  const auto settle = [] {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  };
  // What the window shows of the panel, and what a paint of it all shows.
  const auto onScreen = [&] {
    // The screen is asked for the pixels the window really shows. A grab of the widget would paint
    // it afresh and hide places that a scroll had left out of date. Both images are brought to the
    // same format so that pixels compare as plain numbers.
    const QPoint at = panel->mapTo(viewer.get(), QPoint(0, 0));
    return viewer->screen()
        ->grabWindow(viewer->winId(), at.x(), at.y(), panel->width(), panel->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const auto painted = [&] { return panel->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // The controls whose widgets show in the panel, by their place in the
  // document, with where they stand.
  const auto shown = [&] {
    // The key is the control's place in the document, so the maps taken before and after a scroll
    // can be matched. A control without a widget, or whose widget is hidden or outside the panel,
    // is left out. Geometry is in the panel's coordinates.
    std::map<int, QRect> at;
    const std::vector<TFormControlObj*>& controls = *viewer->FormControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
      auto* w = static_cast<THtmlQtFormWindow*>(controls[i]->Control.get());
      if (w->HasWidget() && w->Widget()->isVisible() && w->Widget()->geometry().intersects(panel->rect()))
        at[static_cast<int>(i)] = w->Widget()->geometry();
    }
    return at;
  };
  const auto checkBoxInView = [&]() -> QWidget* {
    for (TFormControlObj* c : *viewer->FormControls()) {
      auto* w = static_cast<THtmlQtFormWindow*>(c->Control.get());
      // The box has to lie wholly inside the panel, so giving it the focus needs no scroll of its
      // own that would mix with the one under test.
      if (c->Name.rfind('c', 0) == 0 && w->HasWidget() && w->Widget()->isVisible() &&
          panel->rect().contains(w->Widget()->geometry()))
        return w->FocusWidget();
    }
    return nullptr;
  };
  // The focused widget is looked up when the key is sent, not when the table of roads is built.
  // The key itself is copied into the inner closure, because the parameter is gone by the time the
  // closure runs.
  const auto key = [&](Qt::Key k) { return [k] { QTest::keyClick(QApplication::focusWidget(), k); }; };
  // The events are let run between taking the focus and sending the key, so whatever the change of
  // focus starts is over before the scroll begins. An ASSERT inside this closure leaves only the
  // closure; the loop's own check that the page moved then stops the test.
  const auto onCheckBox = [&](Qt::Key k) {
    return [&, k] {
      QWidget* box = checkBoxInView();
      ASSERT_NE(box, nullptr);
      box->setFocus(Qt::OtherFocusReason);
      settle();
      ASSERT_TRUE(box->hasFocus());
      QTest::keyClick(box, k);
      EXPECT_TRUE(box->hasFocus());
    };
  };
  // The part's rectangle is worked out at the moment of the click. The track below the thumb, for
  // instance, begins wherever the thumb stands at that time.
  const auto click = [&](QStyle::SubControl part) {
    return [&, part] { QTest::mouseClick(bar, Qt::LeftButton, {}, BarPart(part).center()); };
  };
  struct Road {
    const char* name;
    std::function<void()> scroll;
  };
  const std::vector<Road> roads = {
      {"Down", key(Qt::Key_Down)},
      {"Up", key(Qt::Key_Up)},
      {"Page Down", key(Qt::Key_PageDown)},
      {"Page Up", key(Qt::Key_PageUp)},
      {"Home", key(Qt::Key_Home)},
      {"End", key(Qt::Key_End)},
      {"Down on a focused check box", onCheckBox(Qt::Key_Down)},
      {"Up on a focused check box", onCheckBox(Qt::Key_Up)},
      {"Page Down on a focused check box", onCheckBox(Qt::Key_PageDown)},
      {"the bar's down arrow", click(QStyle::SC_ScrollBarAddLine)},
      {"the bar's up arrow", click(QStyle::SC_ScrollBarSubLine)},
      {"the bar's track", click(QStyle::SC_ScrollBarAddPage)},
      {"the bar's thumb dragged",
       [&] {
         const QPoint from = Slider().center();
         QTest::mousePress(bar, Qt::LeftButton, {}, from);
         QTest::mouseMove(bar, from + QPoint(0, 2));
         QTest::mouseMove(bar, from + QPoint(0, 5));
         QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, 5));
       }},
      {"the wheel", [&] { Wheel(-120); }},
      {"a link to a name",
       [&] {
         // The link stands at the top of the page, so the page goes back there first. With the
         // scroll at 0, the document's coordinates are also the panel's, and the found place can
         // be clicked directly. The move is still counted from 120, where the road began.
         viewer->SetVScrollPos(0);
         settle();
         // A tiny scratch image is enough, since the canvas is only needed for measuring the text
         // and nothing is read from it. The 3 and 6 added below bring the click from the
         // character's corner to its inside.
         QImage scratch(8, 8, QImage::Format_RGB32);
         TCanvas canvas(&scratch);
         THtmlQtCanvas engine(canvas);
         int x = 0, y = 0;
         ASSERT_TRUE(viewer->Document->CharIndexToXY(engine, viewer->Document->FindText(0, "far group", true), x, y));
         QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(x + 3, y + 6));
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // Every road starts from the same state: the focus on the page, which takes it from a check
    // box of an earlier road, and the scroll at 120, which leaves room for the roads that go up as
    // well as those that go down.
    viewer->setFocus(Qt::OtherFocusReason);
    viewer->SetVScrollPos(120);
    settle();
    const int from = viewer->VScrollPos();
    const std::map<int, QRect> before = shown();
    ASSERT_GT(before.size(), 4u);
    road.scroll();
    settle();
    const int moved = viewer->VScrollPos() - from;
    ASSERT_NE(moved, 0) << "the page did not scroll";
    // The window is read first and the full paint is made second. Painting can itself put controls
    // in their places, so the other order could mend what the comparison is meant to show.
    const QImage screen = onScreen(), whole = painted();
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x) differing += screen.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels of the window do not show the page as it now stands";
    // Those that stayed in view moved with the page.
    const std::map<int, QRect> after = shown();
    // A move of 16 must take a control from y 100 to y 84. Controls whose new place isn't wholly
    // inside the panel are skipped, since they may no longer show. A long jump can skip them all,
    // so the count after the loop makes sure the new place shows controls too.
    for (const auto& [i, r] : before) {
      const QRect now = r.translated(0, -moved);
      if (!panel->rect().contains(now)) continue;
      ASSERT_TRUE(after.count(i)) << "control " << i << " no longer shows; it stood at " << now.y();
      EXPECT_EQ(after.at(i), now) << "control " << i;
    }
    EXPECT_GT(after.size(), 2u);
  }
}

TEST_F(ScrollTest, AShortPageHasNoBarsAndHtShowVScrollKeepsADisabledOne) {
  Load("<p>short</p>");
  EXPECT_FALSE(viewer->VScrollBar()->isVisible());
  EXPECT_FALSE(viewer->HScrollBar()->isVisible());
  // The option adds to those already set. With it, the bar stays on a page that has nothing to
  // scroll, but it is disabled so that it takes no clicks.
  viewer->SetHtOptions(viewer->htOptions() | htShowVScroll);
  Load("<p>short</p>");
  EXPECT_TRUE(viewer->VScrollBar()->isVisible());
  EXPECT_FALSE(viewer->VScrollBar()->isEnabled());
  // The layout width leaves the bar's room whether or not it shows.
  EXPECT_EQ(viewer->PaintPanelWidget()->width(), kW - 2 - viewer->VScrollBar()->width());
}

TEST_F(ScrollTest, TheBackgroundTilesStayInPhaseAcrossPartialPaints) {
  QImage tile(7, 5, QImage::Format_RGB32);
  // Red counts the column and green the row, so no two of the tile's 35 pixels are alike and a
  // shift by a single pixel in either direction shows up.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) tile.setPixel(x, y, qRgb(30 * x, 40 * y, (x * y * 17) & 255));
  ASSERT_TRUE(tile.save(dir.filePath("tile.bmp"), "BMP"));
  std::string page = "<body background=tile.bmp>";
  for (int i = 0; i < 60; ++i) page += "<p>line " + std::to_string(i) + "</p>";
  viewer->LoadFromFile(Write("tiled.htm", page + "</body>"));
  QWidget* panel = viewer->PaintPanelWidget();
  // The tile is 5 rows high, and 37 and 101 leave 2 and 1 over when divided by 5. The page is thus
  // also looked at from places that are not a whole number of tiles down.
  for (int offset : {0, 37, 101}) {
    SCOPED_TRACE(offset);
    viewer->SetVScrollPos(offset);
    viewer->SetHScrollPos(0);
    QApplication::processEvents();
    QImage whole(panel->size(), QImage::Format_RGB32);
    panel->render(&whole);
    // The tile's own pixels show at the top left corner in phase.
    if (offset == 0) {
      EXPECT_EQ(whole.pixel(3, 3) & 0xFFFFFF, tile.pixel(3, 3) & 0xFFFFFF);
    }
    QImage pieces(panel->size(), QImage::Format_RGB32);
    pieces.fill(Qt::black);
    // The five pieces cover the panel without a gap: a band 11 rows high in two parts, then a left
    // column 97 wide in two parts beside the large remainder. Few of the edges fall on a multiple
    // of 7 or 5, so a tile pattern started anew at a piece's corner would not match. What lies
    // beyond the panel is cut off, and the black fill would betray an area no piece painted.
    for (const QRect r : {QRect(0, 0, 13, 11), QRect(13, 0, 400, 11), QRect(0, 11, 97, 150), QRect(97, 11, 400, 400),
                          QRect(0, 161, 97, 200)})
      panel->render(&pieces, r.topLeft(), QRegion(r));
    int differing = 0;
    // Keeps the first differing pixel for the message. The counter is raised as part of the
    // condition, so only the first difference finds it at 0.
    QPoint first(-1, -1);
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
        if (pieces.pixel(x, y) != whole.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
  }
}

// A paragraph that is one word of 200,000 characters (data, a long
// address): its first screen shows exactly what a page holding only the
// part that shows does; dragged sideways to the middle, the window shows
// the word there, the same whether painted whole or in pieces.
TEST_F(ScrollTest, AParagraphOfOneHugeWordShowsWhatShows) {
  std::string word;
  // The index goes 0, 37, 10, 48, giving the letters A, l, K, w. With i * 37 alone the sequence
  // would repeat every 64 characters; the slowly growing i / 3 shifts it, so the word's middle
  // differs from its start and the check that the scrolled view differs from the first one means
  // something.
  for (int i = 0; i < 200000; ++i)
    word += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 37 + i / 3) % 64];
  // Sixty characters of the fixed font, 8 pixels each, are 480 pixels wide, more than the window.
  // The short page therefore has a horizontal bar as well, and the two panels have the same height
  // and can be compared as whole images.
  Load("<body bgcolor=white><p>" + word.substr(0, 60) + "</p></body>");
  const QImage part = Grab();
  Load("<body bgcolor=white><p>" + word + "</p></body>");
  const QImage huge = Grab();
  EXPECT_GT(CountNot(part, qRgb(255, 255, 255)), 100);
  EXPECT_EQ(huge, part);

  QScrollBar* bar = viewer->HScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const QRect slider = Slider(bar);
  QTest::mousePress(bar, Qt::LeftButton, {}, slider.center());
  QTest::mouseMove(bar, QPoint(bar->width() / 2, slider.center().y()));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, slider.center().y()));
  // The drag moves the thumb to the middle of a bar that spans the huge word. The position only
  // has to be well past the window's width; the exact value depends on the style's bar.
  EXPECT_GT(viewer->HScrollPos(), 1500);
  QWidget* panel = viewer->PaintPanelWidget();
  QApplication::processEvents();
  QImage whole(panel->size(), QImage::Format_RGB32);
  panel->render(&whole);
  EXPECT_GT(CountNot(whole, qRgb(255, 255, 255)), 100);
  EXPECT_NE(whole, huge);
  QImage pieces(panel->size(), QImage::Format_RGB32);
  pieces.fill(Qt::black);
  // The cuts at columns 7, 57 and 190 and at row 9 run through the line of text, so characters are
  // painted partly by one piece and partly by the next. The pieces together cover the panel, and
  // the black fill shows up wherever one painted too little.
  for (const QRect r :
       {QRect(0, 0, 7, 400), QRect(7, 0, 50, 9), QRect(7, 9, 50, 400), QRect(57, 0, 133, 400), QRect(190, 0, 400, 400)})
    panel->render(&pieces, r.topLeft(), QRegion(r));
  EXPECT_EQ(pieces, whole);
}

// A preformatted line wider than the window: the horizontal bar takes the
// window to its end, where the line's end shows; inside a table cell the
// line keeps to the cell and does not run over what stands right of it.
TEST_F(ScrollTest, APreformattedLineWiderThanTheWindowScrollsIntoViewAndKeepsToItsCell) {
  // Three hundred numbers of three digits, each with an equals sign, and the closing END make 1203
  // characters without a blank, far wider than the window.
  std::string line;
  for (int i = 100; i < 400; ++i) line += std::to_string(i) + "=";
  line += "END";
  Load("<body bgcolor=white><pre>" + line + "</pre></body>");
  QScrollBar* bar = viewer->HScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const QRect lineBand(0, 0, viewer->PaintPanelWidget()->width(), 40);
  EXPECT_GT(CountNot(Grab(), qRgb(255, 255, 255), lineBand), 100);
  // The bar is set halfway and to its end, and the viewer must follow it exactly. Text has to show
  // at both places, so a line cut off at some width short of its end would leave the band white.
  for (const int at : {bar->maximum() / 2, bar->maximum()}) {
    SCOPED_TRACE(at);
    bar->setValue(at);
    ASSERT_EQ(viewer->HScrollPos(), at);
    EXPECT_GT(CountNot(Grab(), qRgb(255, 255, 255), lineBand), 100) << "the line shows where the bar took it";
  }

  // In a cell, a line longer than the widest a cell takes for it (2000
  // pixels) stops at the cell's edge; a paragraph after the table keeps
  // the page wide enough to look past that edge.
  Load("<body bgcolor=white><table cellspacing=0 cellpadding=0><tr><td bgcolor=#ffff00><pre>" + line +
       "</pre></td></tr></table><p>" + std::string(700, 'w') + "</p></body>");
  // The 700 letters of the paragraph make the page wider than the table, so the view can go past
  // the cell. From 1900, a cell edge near 2000 falls roughly 100 columns into the panel, with room
  // on both sides of it.
  ASSERT_GT(viewer->HScrollBar()->maximum(), 2100);
  viewer->HScrollBar()->setValue(1900);
  const QImage image = Grab();
  int edge = -1;  // the cell's right edge: its last yellow pixel
  // The text covers the yellow in places, so one row alone could end too early. The largest column
  // over 30 rows is the true edge. The two assertions after the loop leave at least some columns
  // of the cell to its left and 60 of the page to its right.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFF00) edge = std::max(edge, x);
  ASSERT_GT(edge, 20);
  ASSERT_LT(edge, image.width() - 60);
  EXPECT_GT(CountNot(image, qRgb(255, 255, 0), QRect(0, 0, edge, 30)), 20) << "the line up to the cell's edge";
  // The area begins one column after the last yellow one and must be purely white. A line running
  // over the cell's edge would put its colour there.
  EXPECT_EQ(CountNot(image, qRgb(255, 255, 255), QRect(edge + 1, 0, image.width() - edge - 1, 30)), 0)
      << "nothing of it past the edge";
}

// Adds a history of ten entries to the viewer. The base SetUp has to run first, because it creates
// the viewer the count is set on.
struct NavigationTest : ViewerTest {
  void SetUp() override {
    ViewerTest::SetUp();
    viewer->SetHistoryMaxCount(10);
  }
  // A page with named places far apart.
  static std::string Named(const std::string& title) {
    std::string html = "<title>" + title + "</title><body bgcolor=white><p>top of " + title + "</p>";
    for (int i = 0; i < 40; ++i) html += "<p>filler " + std::to_string(i) + "</p>";
    html += "<h2><a name=sec1>Section one</a></h2>";
    for (int i = 0; i < 40; ++i) html += "<p>more " + std::to_string(i) + "</p>";
    html += "<p id=sec2>Section two</p>";
    for (int i = 0; i < 40; ++i) html += "<p>tail " + std::to_string(i) + "</p>";
    return html + "</body>";
  }
  // The table of names is searched in capitals, so callers pass "SEC1" for a place the page writes
  // as sec1. The result is used without a check, so the name must exist in the document now
  // loaded.
  int NameY(const std::string& name) { return viewer->Document->IDNames->Find(name)->DocumentY(); }
  // Does what a click does once the mouse has settled on a link: the URL under the pointer is set
  // and then followed. It needs no window position, so tests can follow links the page doesn't
  // contain.
  void Follow(const std::string& url) {
    viewer->HoverUrl = url;
    viewer->FollowLink();
    QApplication::processEvents();
  }
  // The index is the control's place in the document, counted from 0. The widget belongs to the
  // document on show, so it has to be asked for again after a load.
  QWidget* ControlWidget(int i) {
    auto* control = (*viewer->FormControls())[static_cast<std::size_t>(i)];
    return static_cast<THtmlQtFormWindow*>(control->Control.get())->FocusWidget();
  }
};

TEST_F(NavigationTest, AFileNameWithAPositionScrollsThere) {
  const std::string a = Write("a.htm", Named("A"));
  // The part after the # is taken off the file's name and used as the place to scroll to, so
  // CurrentFile gives the plain path.
  viewer->LoadFromFile(a + "#sec1");
  EXPECT_EQ(viewer->CurrentFile(), a);
  EXPECT_EQ(viewer->VScrollPos(), NameY("SEC1"));
  EXPECT_GT(viewer->VScrollPos(), 0);
  // An ID serves as a name too.
  EXPECT_TRUE(viewer->ScrollToName("#sec2"));
  EXPECT_EQ(viewer->VScrollPos(), NameY("SEC2"));
  EXPECT_FALSE(viewer->ScrollToName("nosuch"));
  EXPECT_EQ(viewer->VScrollPos(), NameY("SEC2"));
  // Reloading the same file with an unknown name keeps the place; another
  // file starts at the top.
  const int kept = viewer->VScrollPos();
  viewer->LoadFromFile(a + "#nosuch");
  EXPECT_EQ(viewer->VScrollPos(), kept);
  viewer->LoadFromFile(Write("b.htm", Named("B")) + "#nosuch");
  EXPECT_EQ(viewer->VScrollPos(), 0);
}

TEST_F(NavigationTest, LinksToNamesAndFilesGoIntoTheHistoryAndBackAndForwardRestorePlaces) {
  const std::string a = Write("a.htm", Named("A"));
  const std::string b = Write("b.htm", Named("B"));
  int changes = 0;
  viewer->OnHistoryChange = [&](TPageViewer*) { ++changes; };
  viewer->LoadFromFile(a);
  EXPECT_EQ(viewer->History(), (std::vector<std::string>{a}));
  Follow("#sec1");
  // Kept as a number because the next link loads another file, and the table of names then belongs
  // to that file.
  const int sec1 = NameY("SEC1");
  EXPECT_EQ(viewer->VScrollPos(), sec1);
  ASSERT_EQ(viewer->History().size(), 2u) << "a jump to a name is a history entry";
  Follow("b.htm#sec2");
  EXPECT_EQ(viewer->CurrentFile(), b);
  EXPECT_EQ(viewer->VScrollPos(), NameY("SEC2"));
  // The newest entry comes first. Index 0 is b at its second section, index 1 is a at its first
  // section, and index 2 is a at the top, where it stood before the jump. The three moves below
  // visit them and expect exactly these places.
  EXPECT_EQ(viewer->History(), (std::vector<std::string>{b, a, a}));
  EXPECT_EQ(viewer->TitleHistory(), (std::vector<std::string>{"B", "A", "A"}));
  EXPECT_GE(changes, 3);

  viewer->SetHistoryIndex(1);
  EXPECT_EQ(viewer->CurrentFile(), a);
  EXPECT_EQ(viewer->VScrollPos(), sec1);
  viewer->SetHistoryIndex(2);
  EXPECT_EQ(viewer->VScrollPos(), 0);
  viewer->SetHistoryIndex(0);
  EXPECT_EQ(viewer->CurrentFile(), b);
  EXPECT_EQ(viewer->VScrollPos(), NameY("SEC2"));
  // Out of range: nothing.
  viewer->SetHistoryIndex(7);
  viewer->SetHistoryIndex(-1);
  EXPECT_EQ(viewer->HistoryIndex(), 0);
}

TEST_F(NavigationTest, ALinkToThePageItselfInOtherLettersJumpsWithoutALoad) {
  const std::string a = Write("a.htm", Named("A"));
  viewer->LoadFromFile(a);
  int loads = 0;
  viewer->OnParseBegin = [&](TPageViewer*, std::string&) { ++loads; };
  // The link differs from the loaded file's name only in the case of its letters. Parsing is
  // counted, so a second load of the page would be noticed even if it ended at the same place.
  Follow("A.HTM#sec1");
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(viewer->VScrollPos(), NameY("SEC1"));
  EXPECT_EQ(viewer->History().size(), 2u);
}

TEST_F(NavigationTest, HistoryKeepsItsLengthAndANewLoadDropsTheNewerEntries) {
  viewer->SetHistoryMaxCount(3);
  std::vector<std::string> files;
  for (const char* n : {"1.htm", "2.htm", "3.htm", "4.htm"}) files.push_back(Write(n, std::string("<p>") + n));
  for (const std::string& f : files) viewer->LoadFromFile(f);
  // With room for three, the load of the fourth file pushes out 1.htm. Going to index 2 then makes
  // 2.htm the current entry, and a new load from there drops the two newer ones, 4 and 3, before
  // it adds 1.htm in front. What is left is 1.htm and 2.htm.
  EXPECT_EQ(viewer->History(), (std::vector<std::string>{files[3], files[2], files[1]}));
  viewer->SetHistoryIndex(2);
  EXPECT_EQ(viewer->CurrentFile(), files[1]);
  viewer->LoadFromFile(files[0]);
  EXPECT_EQ(viewer->History(), (std::vector<std::string>{files[0], files[1]}));
  EXPECT_EQ(viewer->HistoryIndex(), 0);
  // The same file as plain text counts as another entry.
  viewer->LoadPlainTextFile(files[0]);
  EXPECT_EQ(viewer->History().size(), 3u);
  // No history at all when the count is 0; lowering it clears.
  viewer->SetHistoryMaxCount(0);
  EXPECT_TRUE(viewer->History().empty());
  viewer->LoadFromFile(files[2]);
  EXPECT_TRUE(viewer->History().empty());
}

TEST_F(NavigationTest, FormContentsTypedByTheUserComeBackWithTheHistory) {
  const std::string form = Write("form.htm", "<body bgcolor=white><form><input name=q size=10></form></body>");
  const std::string other = Write("other.htm", "<p>other</p>");
  viewer->LoadFromFile(form);
  // The first paint makes the viewer ask for the control's widget to be put in place, and the
  // event turn at the start of the second grab carries that out. Only then can the edit field be
  // visible and take a click.
  Grab();
  Grab();
  QWidget* edit = ControlWidget(0);
  ASSERT_TRUE(edit->isVisible());
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "typed");
  viewer->LoadFromFile(other);
  // After the second load the form page is entry 1. It is loaded from the file again, so the
  // control examined below is a new object, and its text can only have come from the history.
  viewer->SetHistoryIndex(1);
  ASSERT_EQ(viewer->CurrentFile(), form);
  Grab();
  EXPECT_EQ((*viewer->FormControls())[0]->Control->Text(), "typed");
  // Forward and back again: still there.
  viewer->SetHistoryIndex(0);
  viewer->SetHistoryIndex(1);
  EXPECT_EQ((*viewer->FormControls())[0]->Control->Text(), "typed");
}

TEST_F(NavigationTest, LinkKindsAndTheHostsClickHandler) {
  const std::string a = Write("a.htm", "<p>a</p>");
  QImage picture(6, 6, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(picture.save(dir.filePath("pic.bmp"), "BMP"));
  Write("notes.txt", "notes");
  viewer->LoadFromFile(a);
  // The viewer follows neither a text file nor a mail address itself, so the page stays. The
  // picture after them is shown, and FileType reports it as kind 2, where an HTML file is 0.
  Follow("notes.txt");
  EXPECT_EQ(viewer->CurrentFile(), a);
  Follow("mailto:someone@example.org");
  EXPECT_EQ(viewer->CurrentFile(), a);
  Follow("pic.bmp");
  EXPECT_EQ(viewer->CurrentFile(), Path("pic.bmp"));
  EXPECT_EQ(viewer->FileType(), 2);
  const QImage shot = Grab();
  // The picture has 6 x 6 = 36 red pixels. All the others must not be red, so the count also shows
  // that it is drawn once and at its own size.
  EXPECT_EQ(CountNot(shot, qRgb(255, 0, 0)), shot.width() * shot.height() - 36);
  // A host that handles the click stops the viewer's own following.
  std::string clicked;
  viewer->OnHotSpotClick = [&](TPageViewer*, const std::string& src, bool& handled) {
    clicked = src;
    handled = true;
  };
  Follow("a.htm");
  EXPECT_EQ(clicked, "a.htm");
  EXPECT_EQ(viewer->CurrentFile(), Path("pic.bmp"));
}

TEST_F(NavigationTest, DocumentPositionSurvivesALayoutAtAnotherWidth) {
  // The two calls of Named make two separate strings with the same content. The first lives until
  // the end of the statement, so the pointer stays valid during the load.
  viewer->LoadFromBuffer(Named("P").data(), static_cast<int>(Named("P").size()));
  const auto& positioned = *viewer->Document->Positioned;
  ASSERT_GT(positioned.size(), 10u);
  const int top4 = positioned[3]->DocumentY();
  viewer->SetVScrollPos(top4 + 25);
  ASSERT_LT(positioned[4]->DocumentY(), top4 + 25 + 1000);
  // The 4th object is the last one at or above the place only when the next
  // starts below it.
  if (positioned[4]->DocumentY() > top4 + 25) {
    // A position packs the object's number, counted from 1, into the upper 16 bits and the
    // distance below that object's top into the lower ones. The fourth object and 25 pixels give 4
    // * 65536 + 25 = 262169.
    EXPECT_EQ(viewer->DocumentPosition(), 4 * 65536 + 25);
  }
  viewer->SetVScrollPos(NameY("SEC1") + 7);
  const std::int32_t pos = viewer->DocumentPosition();
  int objectY = 0, index = 0;
  ASSERT_NE(viewer->Document->PositionedAt(viewer->VScrollPos(), objectY, index), nullptr);
  // PositionedAt counts from 0 and the packed number from 1, hence the + 1. Tying the position to
  // an object instead of a pixel row is what lets it survive the next step.
  EXPECT_EQ(pos, ((index + 1) << 16) + (viewer->VScrollPos() - objectY));
  // The narrower window lays the page out again, so heights change. The view must still stand the
  // same number of pixels below the same object, whose new top is read from the list after the
  // layout.
  viewer->resize(140, kH);
  QApplication::processEvents();
  EXPECT_EQ(viewer->VScrollPos(), positioned[static_cast<std::size_t>(index)]->DocumentY() + (pos & 0xFFFF));
  viewer->SetDocumentPosition((500 << 16) + 3);  // no such object: nothing
  EXPECT_EQ(viewer->DocumentPosition(), pos);
}

// Counts pixels of exactly one colour.
int CountColor(const QImage& image, QRgb c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
  return n;
}

TEST_F(NavigationTest, VisitedLinksAreDrawnInTheVisitedColour) {
  const std::string b = Write("b.htm", "<p>b</p>");
  const std::string a = Write("a.htm",
                              "<body bgcolor=white><p><a href=b.htm>a link to b</a></p>"
                              "<p><a href=c.htm>a link to c</a></p></body>");
  viewer->LoadFromFile(a);
  const QRgb blue = qRgb(0, 0, 255), purple = qRgb(128, 0, 128);
  QImage shot = Grab();
  // Both links are blue at first. After one has been visited, some blue must remain for the other,
  // but less than this.
  const int blueBefore = CountColor(shot, blue);
  EXPECT_GT(blueBefore, 0);
  EXPECT_EQ(CountColor(shot, purple), 0);
  Follow("b.htm");
  ASSERT_EQ(viewer->CurrentFile(), b);
  EXPECT_EQ(viewer->Visited().front(), b);
  // Goes back to the first page, which is drawn with the visited list as it now stands.
  viewer->SetHistoryIndex(1);
  shot = Grab();
  EXPECT_GT(CountColor(shot, purple), 0) << "the link to b is visited";
  EXPECT_GT(CountColor(shot, blue), 0) << "the link to c is not";
  EXPECT_LT(CountColor(shot, blue), blueBefore);
  // The visited list: adding the first again changes nothing, one from the
  // middle moves to the top; a count of 0 forgets them all.
  viewer->AddVisitedLink("x");
  viewer->AddVisitedLink("y");
  viewer->AddVisitedLink("y");
  EXPECT_EQ(viewer->Visited(), (std::vector<std::string>{"y", "x", b}));
  viewer->AddVisitedLink("x");
  EXPECT_EQ(viewer->Visited(), (std::vector<std::string>{"x", "y", b}));
  viewer->SetVisitedMaxCount(0);
  EXPECT_TRUE(viewer->Visited().empty());
  // No load takes place between the count of 0 and this picture, so the link's colour is decided
  // from the list at the time of painting.
  EXPECT_EQ(CountColor(Grab(), purple), 0);
}

// The submission is delivered after the click, and it carries its own copy
// of the values: a load or a Clear before the delivery takes nothing away.
TEST_F(NavigationTest, AFormSubmissionOutlivesTheDocumentItCameFrom) {
  struct Got {
    std::string action, target, encType, method;
    std::vector<std::string> results;
  };
  std::vector<Got> got;
  // The values are copied into the test's own record, so they can be looked at after the handler
  // has returned.
  viewer->OnFormSubmit = [&](TPageViewer*, const std::string& action, const std::string& target,
                             const std::string& encType, const std::string& method,
                             const std::vector<std::string>& results) {
    got.push_back({action, target, encType, method, results});
  };
  const std::string page =
      "<body bgcolor=white><form action=go.htm method=post target=main>"
      "<input name=q value=hello><input type=submit name=s value=Send></form></body>";
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  Grab();
  Grab();
  QWidget* button = ControlWidget(1);
  ASSERT_TRUE(button->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(got.empty()) << "not before the click is over";
  // The click only leaves the submission pending. The load and the Clear below remove the form and
  // its controls while it waits, and it is the turn of the event loop after them that calls the
  // handler.
  ASSERT_TRUE(viewer->SubmissionPending());
  const std::string next = "<p>another page</p>";
  viewer->LoadFromBuffer(next.data(), static_cast<int>(next.size()));
  viewer->Clear();
  QApplication::processEvents();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].action, "go.htm");
  EXPECT_EQ(got[0].target, "main");
  EXPECT_EQ(got[0].method, "post");
  // The results are name=value pairs in the document's order. The submit button is among them
  // because it is the one that was clicked.
  EXPECT_EQ(got[0].results, (std::vector<std::string>{"q=hello", "s=Send"}));
  QApplication::processEvents();
  EXPECT_EQ(got.size(), 1u) << "delivered once";
}

// A picture file shown alone, whatever its name: longer than 255 characters
// and with a double quote in it.
TEST_F(NavigationTest, APictureFileWithALongAndQuotedNameIsShown) {
  std::string sub;
  while (sub.size() < 300) sub += "a-rather-long-folder-name/";
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QString::fromStdString(sub))));
  const std::string name = Path(sub + "say \"cheese\".bmp");
  ASSERT_GT(name.size(), 300u);
  QImage picture(10, 8, QImage::Format_RGB32);
  picture.fill(qRgb(0, 200, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(name), "BMP"));
  viewer->LoadPictureFile(name);
  EXPECT_EQ(viewer->CurrentFile(), name);
  const QImage shot = GrabWithPictures();
  // The picture is 10 x 8, so 80 pixels mean that it was found and drawn whole, at its own size
  // and once.
  EXPECT_EQ(CountColor(shot, qRgb(0, 200, 0)), 80);
}

// Pages as the user sees them, with the real fonts: the sample model
// application's index page, and a page with a table, lists and pictures.
// The pictures are written to the build's screenshots folder.
struct ScreenshotTest : ::testing::Test {
  QtFontMetricsService fonts;
  ScopedFontMetricsService scoped{&fonts};
  QTemporaryDir dir;
  TPageViewerWidget viewer;

  void SetUp() override {
    ResetHtmlEngineState();
    viewer.resize(760, 560);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QDir().mkpath(QX_BINARY_DIR "/screenshots");
  }
  QImage Shot() {
    QApplication::processEvents();
    // This grab is only made for its paint, which starts the fetching of pictures. They arrive on
    // the event turn after it, and the second grab shows them. Unlike the panel grabs above, it
    // takes the whole widget, with its border and bars.
    viewer.grab();
    QApplication::processEvents();
    return viewer.grab().toImage();
  }
};

TEST_F(ScreenshotTest, TheSampleApplicationsIndexPage) {
  viewer.LoadFromFile(QX_SOURCE_DIR "/models/macro/index.htm");
  EXPECT_EQ(viewer.GetDocumentTitle(), "Multiplier-Accelerator Model");
  const QImage shot = Shot();
  // White page, dark text, the table's borders.
  EXPECT_EQ(shot.pixel(shot.width() / 2, 3) & 0xFFFFFF, 0xFFFFFFu);
  // Text and table lines are counted together as pixels with a grey value below 100. The bound is
  // a loose minimum, because the number depends on the fonts.
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 2000);
  EXPECT_TRUE(shot.save(QX_BINARY_DIR "/screenshots/page-viewer-index.png"));
}

TEST_F(ScreenshotTest, APageWithATableAListAndPictures) {
  QImage sun(48, 48, QImage::Format_RGB32);
  sun.fill(qRgb(255, 255, 255));
  // A disc of radius 20 around the middle, some 1250 pixels. The check below asks for more than
  // 1000 of them.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if ((x - 24) * (x - 24) + (y - 24) * (y - 24) < 400) sun.setPixel(x, y, qRgb(250, 190, 20));
  ASSERT_TRUE(sun.save(dir.filePath("sun.bmp"), "BMP"));
  QImage bars(120, 60, QImage::Format_RGB32);
  bars.fill(qRgb(240, 240, 255));
  const QRgb colours[] = {qRgb(40, 90, 200), qRgb(200, 60, 60), qRgb(60, 160, 80), qRgb(120, 80, 160)};
  // Bar i is 20 pixels wide, starts at column 10 + 28 * i and is 12 * (i + 1) high, measured from
  // the bottom edge. The second one, at i = 1, covers columns 38 to 57 and is 24 high.
  for (int i = 0; i < 4; ++i)
    for (int y = 60 - 12 * (i + 1); y < 60; ++y)
      for (int x = 10 + 28 * i; x < 30 + 28 * i; ++x) bars.setPixel(x, y, colours[i]);
  ASSERT_TRUE(bars.save(dir.filePath("bars.bmp"), "BMP"));
  const std::string page =
      "<html><head><title>Pictures, lists and a table</title></head><body bgcolor=white>"
      "<h2><img src=sun.bmp align=right>Quarterly figures</h2>"
      "<p>The model's results for the year, with the <a href=notes.htm>notes</a> that explain them.</p>"
      "<ul><li>Output grew in every quarter<li>Prices rose less than in the year before"
      "<ol><li>goods<li>services</ol><li>Employment was steady</ul>"
      "<table border=1 cellpadding=4 cellspacing=0><tr bgcolor=#dde4f0><th>Quarter<th>Output<th>Prices<th>Chart"
      "<tr><td>Q1<td align=right>101.2<td align=right>2.1<td rowspan=4><img src=bars.bmp>"
      "<tr><td>Q2<td align=right>102.0<td align=right>1.9<tr><td>Q3<td align=right>103.1<td align=right>1.8"
      "<tr><td>Q4<td align=right>104.5<td align=right>1.7</table>"
      "<p>Figures are in constant prices.</p></body></html>";
  std::ofstream(dir.filePath("pictures.htm").toStdString(), std::ios::binary) << page;
  viewer.LoadFromFile(dir.filePath("pictures.htm").toStdString());
  const QImage shot = Shot();
  int sunPixels = 0, barPixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if ((shot.pixel(x, y) & 0xFFFFFF) == (qRgb(250, 190, 20) & 0xFFFFFF)) ++sunPixels;
      if ((shot.pixel(x, y) & 0xFFFFFF) == (qRgb(200, 60, 60) & 0xFFFFFF)) ++barPixels;
    }
  EXPECT_GT(sunPixels, 1000);
  // The red of the second bar occurs nowhere else on the page, so exactly 20 * 24 = 480 pixels
  // show that the picture was drawn whole and without scaling.
  EXPECT_EQ(barPixels, 20 * 24);
  EXPECT_TRUE(shot.save(QX_BINARY_DIR "/screenshots/page-viewer-pictures.png"));
}

TEST_F(ViewerTest, TheHostsPictureRequestServesThePagesPictures) {
  std::vector<std::string> asked;
  viewer->OnBitmapRequest = [&](void* sender, const std::string& name, std::shared_ptr<TBitmap>& bitmap,
                                std::int64_t&) {
    // The sender comes as a void pointer, which has no type to adjust it by. It must be compared
    // with the address of the widget's TPageViewer base, which can differ from the address of the
    // widget itself.
    EXPECT_EQ(sender, static_cast<TPageViewer*>(viewer.get()));
    asked.push_back(name);
    bitmap = std::make_shared<TBitmap>(5, 4, 24);
    // The colour value has red in its lowest byte, so 0x0000FF is red here, while the image read
    // back below has red in the highest of its three bytes. The 5 x 4 picture gives 20 such
    // pixels.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) bitmap->SetPixel(x, y, 0x0000FF);  // red
  };
  const std::string page = "<body bgcolor=white><p>Text first</p><img src=host.pic></body>";
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  auto red = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000u) ++n;
    return n;
  };
  // The page's text is laid out and painted before the picture is asked
  // for: the picture comes on a turn after the paint.
  EXPECT_TRUE(asked.empty());
  // The panel is grabbed directly because Grab runs the event loop first, and a turn of the loop
  // could paint the window and fetch the picture before the first image is taken.
  const QImage first = viewer->PaintPanelWidget()->grab().toImage();
  EXPECT_TRUE(asked.empty());
  EXPECT_GT(CountNot(first, qRgb(255, 255, 255), QRect(0, 0, 150, 30)), 20) << "the text is drawn";
  EXPECT_EQ(red(first), 0);
  EXPECT_TRUE(viewer->PicturesWaiting());
  EXPECT_EQ(red(GrabWithPictures()), 20);
  EXPECT_EQ(asked, (std::vector<std::string>{"host.pic"}));

  // Pictures off and on again: the page is laid out anew each time, and the
  // cached picture shows at once.
  auto redPixels = [&] { return red(Grab()); };
  std::vector<bool> processing;
  viewer->OnProcessing = [&](TPageViewer*, bool on) { processing.push_back(on); };
  viewer->SetViewImages(false);
  EXPECT_EQ(redPixels(), 0);
  viewer->SetViewImages(true);
  EXPECT_EQ(redPixels(), 20);
  // Each switch gives the host one on and off pair for its new layout. The picture's name still
  // stands in the asked list only once at the check above, before these switches.
  EXPECT_EQ(processing, (std::vector<bool>{true, false, true, false}));
}

// Boxes, paragraphs, tables and cells whose background picture cannot be
// had: the page shows as it would without those pictures from its first
// showing, with no error picture tiled behind the text.
TEST_F(ViewerTest, BackgroundPicturesThatCannotBeHadAreDroppedAtTheFirstShowing) {
  // The same attribute goes into a div, a paragraph, a table and a cell. With an empty one the
  // page is otherwise identical, so the two images can be compared pixel by pixel.
  const auto page = [](const std::string& attribute) {
    return "<body bgcolor=white><div" + attribute + "><p>text of the box</p></div><p" + attribute +
           ">a paragraph</p><table" + attribute + "><tr><td>table</td></tr></table><table><tr><td" + attribute +
           ">cell</td></tr></table></body>";
  };
  viewer->LoadFromFile(Write("plain.htm", page("")));
  const QImage plain = GrabWithPictures();
  viewer->LoadFromFile(Write("missing.htm", page(" background=nosuch.png")));
  EXPECT_TRUE(viewer->PicturesWaiting()) << "the pictures are asked for after the first paint";
  EXPECT_EQ(GrabWithPictures(), plain);
}

TEST_F(NavigationTest, TabbingIntoAControlOutOfSightScrollsItIntoView) {
  std::string page = "<body bgcolor=white><form><input name=a size=8>";
  for (int i = 0; i < 60; ++i) page += "<p>filler " + std::to_string(i) + "</p>";
  page += "<input name=b size=8></form></body>";
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  Grab();
  Grab();
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  QTest::mouseClick(ControlWidget(0), Qt::LeftButton);
  ASSERT_TRUE(ControlWidget(0)->hasFocus());
  // A turn of the wheel: what went out of sight stays reachable by Tab.
  QWidget* panel = viewer->PaintPanelWidget();
  // The wheel is sent to the panel while the first field has the focus. One notch scrolls the page
  // by 60 and must not take the focus away, even if the field goes out of sight.
  const QPointF at(200, 100);
  QWheelEvent wheel(at, panel->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(panel, &wheel);
  EXPECT_EQ(viewer->VScrollPos(), 60);
  Grab();
  Grab();
  ASSERT_TRUE(ControlWidget(0)->hasFocus());
  QTest::keyClick(ControlWidget(0), Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_TRUE(ControlWidget(1)->hasFocus());
  const int top = (*viewer->FormControls())[1]->ControlY;
  // The control's top is put at half the panel's height, unless the page ends before that. With a
  // panel 220 high and a control at 1000, the scroll would be 890. The second value is the largest
  // scroll position and wins near the page's end.
  EXPECT_EQ(viewer->VScrollPos(), std::min(top - viewer->PaintPanelWidget()->height() / 2,
                                           viewer->DocumentHeight() - viewer->PaintPanelWidget()->height()));
  Grab();
  Grab();
  EXPECT_TRUE(ControlWidget(1)->isVisible());
  EXPECT_GE(ControlWidget(1)->y(), 0);
  EXPECT_LT(ControlWidget(1)->y(), viewer->PaintPanelWidget()->height());
}

// The keys on a focused check box go to the page: the arrows scroll it,
// once each, and the focus stays on the box; Space still checks it and Tab
// still moves on.
TEST_F(NavigationTest, KeysOnAFocusedCheckBoxScrollThePageOnceAndLeaveItTheFocus) {
  std::string page =
      "<body bgcolor=white><form><input name=a size=8><input type=checkbox name=c1>"
      "<input type=checkbox name=c2><input name=b size=8>";
  for (int i = 0; i < 60; ++i) page += "<p>filler " + std::to_string(i) + "</p>";
  // The 100 letters can't be wrapped, so the page is wider than the window and the Left and Right
  // keys have somewhere to go.
  page += "<p>" + std::string(100, 'w') + "</p></form></body>";
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  Grab();
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  QWidget* box = ControlWidget(1);
  box->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(box->hasFocus());
  ASSERT_EQ(viewer->VScrollPos(), 0);
  struct Step {
    Qt::Key key;
    int v, h;
  };
  // Each row gives the positions expected after its key, and they add up from row to row. The
  // vertical step is 16 and the horizontal one 15. Home goes to the top and leaves the horizontal
  // position at 15.
  for (const Step& step :
       {Step{Qt::Key_Down, 16, 0}, Step{Qt::Key_Down, 32, 0}, Step{Qt::Key_Up, 16, 0}, Step{Qt::Key_Right, 16, 15},
        Step{Qt::Key_Right, 16, 30}, Step{Qt::Key_Left, 16, 15}, Step{Qt::Key_Home, 0, 15}}) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    // The key goes to whichever widget has the focus, as a user's would. A key handled by both the
    // box and the page would scroll twice and miss the expected position.
    QTest::keyClick(QApplication::focusWidget(), step.key);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(viewer->VScrollPos(), step.v);
    EXPECT_EQ(viewer->HScrollPos(), step.h);
  }
  auto* check = qobject_cast<QAbstractButton*>(box);
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->isChecked());
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(check->isChecked());
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_TRUE(ControlWidget(2)->hasFocus());
}

// Tab moves through the page's controls in the document's order, though
// only the controls in view have widgets and the last ones got theirs
// first; each comes into view as it takes the focus. Past the last control
// the focus leaves the page for the next control of the window, and Tab
// from outside comes in at the page's first control (Shift+Tab at its last).
TEST(TabOrderTest, TabFollowsTheDocumentsOrderIntoThroughAndOutOfThePage) {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  ResetHtmlEngineState();
  // The window is declared after the font service, so it goes first when the test ends, and it
  // takes the two child widgets it owns with it.
  QWidget window;
  window.resize(kW, kH + 30);
  auto* above = new QLineEdit(&window);
  above->setGeometry(0, 0, kW, 24);
  auto* viewer = new TPageViewerWidget(&window);
  viewer->setGeometry(0, 30, kW, kH);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  constexpr int kControls = 30;
  std::string page = "<body bgcolor=white><form>";
  for (int i = 0; i < kControls; ++i)
    page += "<p>line " + std::to_string(i) + " <input name=e" + std::to_string(i) + " size=6></p>";
  page += "</form></body>";
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  QWidget* panel = viewer->PaintPanelWidget();
  // The first turn settles the layout, the grab paints, and the second turn carries out what the
  // paint asked for, such as making and placing the widgets of controls now in view.
  const auto show = [&] {
    QApplication::processEvents();
    panel->grab();
    QApplication::processEvents();
  };
  const auto control = [&](int i) { return (*viewer->FormControls())[static_cast<std::size_t>(i)]; };
  // Gives the number of the control that has the focus, or -1 if it lies outside the page, so one
  // value can be compared for both situations.
  const auto focused = [&] {
    for (int i = 0; i < kControls; ++i)
      if (control(i)->WindowHasFocus()) return i;
    return -1;
  };
  // The bottom of the page first: its controls make their widgets first.
  viewer->SetVScrollPos(viewer->DocumentHeight());
  show();
  viewer->SetVScrollPos(0);
  show();
  // Some widgets exist, but fewer than the 30 controls. Tab therefore can't rely on Qt's own chain
  // of widgets, which knows neither the missing ones nor their order in the document.
  EXPECT_GT(THtmlQtFormWindow::WidgetCount(), 0);
  EXPECT_LT(THtmlQtFormWindow::WidgetCount(), kControls);

  above->setFocus();
  QTest::keyClick(above, Qt::Key_Tab);
  show();
  EXPECT_EQ(focused(), 0);
  for (int i = 1; i < kControls; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    show();
    ASSERT_EQ(focused(), i);
    QWidget* w = static_cast<THtmlQtFormWindow*>(control(i)->Control.get())->Widget();
    EXPECT_TRUE(w->isVisible()) << i;
    EXPECT_GE(w->y(), 0) << i;
    EXPECT_LT(w->y(), panel->height()) << i;
    EXPECT_LT(THtmlQtFormWindow::WidgetCount(), kControls);
  }
  // From the last control, number 29, this goes back to 28. The two Tabs after it go to 29 and
  // then out of the page, to the field above it, which is the window's only other control.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  show();
  EXPECT_EQ(focused(), kControls - 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  show();
  EXPECT_TRUE(above->hasFocus());
  EXPECT_EQ(focused(), -1);
  QTest::keyClick(above, Qt::Key_Backtab);
  show();
  EXPECT_EQ(focused(), kControls - 1);
}

TEST_F(ViewerTest, TheBorderFollowsTheStyleAndTheFocus) {
  const std::string page = "<body bgcolor=white><p>x</p></body>";
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  auto corner = [&] {
    QApplication::processEvents();
    // Column 0 at half the height lies on the viewer's left border. The whole widget is grabbed
    // here, since the panel's own image would not contain it. A value of 0 is black.
    return viewer->grab().toImage().pixel(0, kH / 2) & 0xFFFFFF;
  };
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  viewer->clearFocus();
  EXPECT_NE(corner(), 0u) << "htFocused without the focus";
  QTest::mouseClick(viewer->PaintPanelWidget(), Qt::LeftButton, {}, QPoint(100, 100));
  ASSERT_TRUE(viewer->hasFocus());
  EXPECT_EQ(corner(), 0u) << "htFocused with the focus";
  // The focus is still on the viewer here, so a missing border comes from the style alone.
  // Afterwards the focus is removed before htSingle is set, which shows that this style draws the
  // border without it.
  viewer->SetBorderStyle(htNone);
  EXPECT_NE(corner(), 0u);
  viewer->clearFocus();
  viewer->SetBorderStyle(htSingle);
  EXPECT_EQ(corner(), 0u);
}

TEST_F(ViewerTest, ClearEmptiesTheViewer) {
  viewer->SetBase("http://example.org/");
  const std::string page = "<title>T</title>" + TallPage(60);
  viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
  viewer->SetVScrollPos(100);
  ASSERT_TRUE(viewer->VScrollBar()->isVisible());
  int sounds = 0;
  // Installed after the load, so only the request made by Clear is counted.
  viewer->OnSoundRequest = [&](TPageViewer*, const std::string&, int, bool) { ++sounds; };
  viewer->Clear();
  EXPECT_TRUE(viewer->Document->Items.empty());
  EXPECT_EQ(viewer->GetDocumentTitle(), "");
  EXPECT_EQ(viewer->Base(), "");
  EXPECT_FALSE(viewer->VScrollBar()->isVisible());
  EXPECT_FALSE(viewer->HScrollBar()->isVisible());
  EXPECT_EQ(viewer->VScrollPos(), 0);
  EXPECT_EQ(sounds, 1);
}

TEST_F(ViewerTest, LinkNamesExpandAgainstTheCurrentFileTheBaseAndTheServerRoot) {
  const std::string a = Write("a.htm", "<p>a</p>");
  viewer->LoadFromFile(a);
  // Path gives the folder without a closing slash for an empty name, so one is added here to build
  // the expected names.
  const std::string folder = Path("") + "/";
  struct Row {
    std::string link, expanded;
  };
  // Blanks around the name are dropped, backslashes become slashes, .. climbs out of the folder,
  // and %20 becomes a blank. A name that begins with a slash is taken as it is.
  const Row rows[] = {
      {"b.htm", folder + "b.htm"},
      {"  sub/c.htm ", folder + "sub/c.htm"},
      {"sub\\d.htm", folder + "sub/d.htm"},
      {"../up.htm", ExtractFilePath(ExcludeTrailingPathDelimiter(folder)) + "up.htm"},
      {"my%20page.htm", folder + "my page.htm"},
      {"/abs/e.htm", "/abs/e.htm"},
  };
  for (const Row& row : rows) EXPECT_EQ(viewer->ExpandLinkName(row.link), row.expanded) << row.link;
  // Under a server root every name lies below it.
  viewer->SetServerRoot("/srv/site/");
  // With a server root even a name that begins with a slash is put below it, and a relative name
  // no longer goes by the current file's folder. The root's closing slash is not doubled.
  EXPECT_EQ(viewer->ExpandLinkName("/top.htm"), "/srv/site/top.htm");
  EXPECT_EQ(viewer->ExpandLinkName("b.htm"), "/srv/site/b.htm");
  // The root has to be emptied before the base is tried, so that only the base can decide. It then
  // takes the place of the current file's folder.
  viewer->SetServerRoot("");
  viewer->SetBase("/elsewhere/");
  EXPECT_EQ(viewer->ExpandLinkName("b.htm"), "/elsewhere/b.htm");
}

}  // namespace
