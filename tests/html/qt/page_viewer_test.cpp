// The page viewer on a real window under the offscreen platform: loading
// from a file, a buffer, a string list and a stream with the host's events
// in their order, scrolling by the bar, keys and the wheel, painting with a
// tiled background, jumps to names, link following, history with positions
// and form contents, visited links, META refresh and form submission.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "html/page_viewer.h"
#include "html/qt/page_viewer_widget.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/streams.h"

using namespace qx;
using namespace qx::html;

namespace {

constexpr int kW = 320, kH = 240;

struct ViewerTest : ::testing::Test {
  TFixedFontMetrics metrics;
  ScopedFontMetricsService scoped{&metrics};
  QTemporaryDir dir;
  std::unique_ptr<TPageViewerWidget> viewer;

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
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  QImage Grab() {
    QApplication::processEvents();
    return viewer->PaintPanelWidget()->grab().toImage();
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
  EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_GT(CountNot(shot, qRgb(255, 255, 255), QRect(0, 0, 150, 40)), 20) << "the text is drawn";

  const std::string buffer = "<title>Buf</title><body bgcolor=#00ff00><p>x</p></body>";
  viewer->LoadFromBuffer(buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_EQ(viewer->CurrentFile(), "");
  EXPECT_EQ(viewer->GetDocumentTitle(), "Buf");
  shot = Grab();
  EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, 0x00FF00u);

  viewer->LoadFromStrings({"<title>Lines</title>", "<p>one</p>"});
  EXPECT_EQ(viewer->GetDocumentTitle(), "Lines");
  EXPECT_EQ(viewer->DocumentSource(), "<title>Lines</title>\r\n<p>one</p>\r\n");

  // The stream is read from its beginning, wherever it stands.
  TMemoryStream stream;
  const std::string text = "<title>Stream</title><p>s</p>";
  stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
  viewer->LoadFromStream(stream);
  EXPECT_EQ(viewer->GetDocumentTitle(), "Stream");
  EXPECT_EQ(viewer->DocumentSource(), text);
}

TEST_F(ViewerTest, MissingFileRaisesAndLeavesTheViewerUsable) {
  const std::string good = "<p>before</p>";
  viewer->LoadFromBuffer(good.data(), static_cast<int>(good.size()));
  std::vector<bool> processing;
  viewer->OnProcessing = [&](TPageViewer*, bool on) { processing.push_back(on); };
  const std::string missing = Path("nowhere.htm");
  try {
    viewer->LoadFromFile(missing);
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

}  // namespace
