// Pages by the address each name resolves to, in the two windows that browse
// them, the web document window and the start page: every name a page gives
// (a frame, a nested frame set's frames, a sheet, a background, a picture and
// its place in the cache, a link of a moved page) is asked of a loopback web
// site by the address the page that names it gives it, each seen in the
// site's log; and the application's own page, left for a web page, comes
// back by every road back (keys, buttons, caption boxes, the History form,
// favourites, a gesture) as the local page, never asked of the site.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "documents/document_fetcher.h"
#include "documents/history_window.h"
#include "documents/http_web_source.h"
#include "documents/start_page.h"
#include "documents/web_document_window.h"
#include "engine/directories.h"
#include "html/html_types.h"
#include "html/qt/frame_set_viewer.h"
#include "html/qt/page_viewer_widget.h"
#include "html/section_list.h"
#include "net/qt/qt_dispatcher.h"
#include "platform/core/font_metrics_service.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "shell/startup/command_line.h"
#include "shell/startup/startup.h"
#include "skin/form_decorator.h"
#include "tests/common/widget_clicks.h"
#include "tests/documents/viewer_points.h"
#include "tests/net/loopback_site.h"

namespace eng = qx::engine;

namespace qx::documents {
namespace {

constexpr QRgb kLocalDot = qRgb(200, 30, 30);
constexpr QRgb kWebDot = qRgb(30, 160, 60);

// A picture of one colour, as a PNG file's bytes.
std::string Png(QRgb colour, int side = 16) {
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Pumps the window loop until Done (a hang, not a speed, fails here).
bool Until(const std::function<bool()>& done) {
  QDeadlineTimer hang(30000);
  while (!done() && !hang.hasExpired()) ProcessMessagesNow();
  return done();
}

// A page of the site: its body on white.
std::string WhitePage(const std::string& body) { return "<html><body bgcolor=white>" + body + "</body></html>"; }
// A frame set of two frames side by side (Axis "cols") or one above the
// other ("rows").
std::string TwoFrames(const std::string& axis, const std::string& first, const std::string& second) {
  return "<html><frameset " + axis + "=\"50%,50%\"><frame src=\"" + first + "\"><frame src=\"" + second +
         "\"></frameset></html>";
}

// A favourites form that hands back the address the user picks.
class FavoriteChoice : public TWebWindowHost {
 public:
  bool RunLinkCommand(const std::string&, const std::string&, const std::string&) override { return false; }
  bool ChooseFavorite(std::string& address) override {
    address = choice;
    return !choice.empty();
  }
  std::string choice;
};

// The application's folder with its own page (a picture of its own and a
// title), a loopback web site, and the web reached over HTTP. Each window's
// fixture opens its window on the application's page.
class PagesByAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    html::ResetHtmlEngineState();
    shell::ResetStartupState();
    dir_ = ::testing::TempDir() + "qx_addresses_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ + "index.htm") << "<html><head><title>Local</title></head><body bgcolor=white>"
                                         "<p>Local page</p><img src=\"dot.png\"></body></html>";
    std::ofstream(dir_ + "dot.png", std::ios::binary) << Png(kLocalDot);
    eng::ModelDirectory = dir_;
    eng::CurrentDirectory = dir_;
    eng::BaseDirectory = dir_;
    eng::ProgramDirectory.clear();
    SetInteraction(&ui);
    SetWebWindowHost(&favorites);
    webSource_ = std::make_unique<THttpWebSource>(&dispatcher_);
    installed_ = std::make_unique<ScopedWebSource>(*webSource_);
  }
  void TearDown() override {
    installed_.reset();
    webSource_.reset();
    SetWebWindowHost(nullptr);
    SetInteraction(nullptr);
    eng::ModelDirectory.clear();
    shell::ResetStartupState();
    std::filesystem::remove_all(dir_);
  }

  // The window's viewer, and the user's way to a web page in it.
  virtual html::TFrameSetViewer* Viewer() const = 0;
  virtual void Visit(const std::string& hostAndPath) = 0;
  // The roads back to the page before, each as the user takes it.
  virtual std::vector<std::pair<std::string, std::function<void()>>> RoadsBack() = 0;
  virtual TForm* Window() const = 0;
  virtual skin::ToxForm* Decorator() const = 0;

  // Where a key goes: the control with the focus, else the window.
  QWidget* KeyTarget() const {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr && f->window() == Window() ? f : Window();
  }
  void Caption(const std::string& letter) {
    skin::ToxForm* decorator = Decorator();
    for (int i = 0; i < decorator->CustomButtonCount(); ++i) {
      const skin::TNCButton* b = decorator->CustomButton(i);
      if (b->Caption != letter) continue;
      qx::testing::ClickAt(Window(), QPoint(b->Left + b->Width / 2, b->Top + b->Height / 2));
      ProcessMessagesNow();
      return;
    }
    ADD_FAILURE() << "no caption button " << letter;
  }
  // Chooses the History form's second line, the page before (its title is
  // Title), on the form's next showing.
  void ChooseInHistory(const std::string& title) {
    ui.AnswerModal(mrOk, [title](TForm& f) {
      auto& history = static_cast<TBrowserXForm&>(f);
      ASSERT_GE(history.ListBox1->count(), 2);
      EXPECT_EQ(history.ListBox1->item(1)->text().toStdString(), title);
      history.ListBox1->item(1)->setSelected(true);
    });
  }

  // The pixels of the colour drawn in all the window's frames.
  int FramePixels(QRgb colour) const {
    int n = 0;
    for (int i = 0; i < Viewer()->GetViewerCount(); ++i) {
      const QImage shot =
          Viewer()->GetViewer(i)->PaintPanelWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    }
    return n;
  }
  html::TPageViewerWidget* FrameShowing(const std::string& text) const {
    for (int i = 0; i < Viewer()->GetViewerCount(); ++i)
      if (html::TPageViewerWidget* v = Viewer()->GetViewer(i))
        if (v->Document->FindText(0, text, true) >= 0) return v;
    return nullptr;
  }
  bool LocalPageShows() const {
    return Viewer()->GetCurrentFile() == dir_ + "index.htm" && FrameShowing("Local page") != nullptr &&
           FramePixels(kLocalDot) >= 16 * 16;
  }
  std::vector<std::string> LogSince(std::size_t from) {
    const std::vector<std::string> log = site.Log();
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
  }
  void ClickText(const std::string& text) {
    html::TPageViewerWidget* v = FrameShowing(text);
    ASSERT_NE(v, nullptr) << text;
    const QPoint at = qx::documents::testing::PointOfText(v, text);
    QTest::mouseMove(v->PaintPanelWidget(), at);
    QTest::mouseClick(v->PaintPanelWidget(), Qt::LeftButton, {}, at);
    ProcessMessagesNow();
  }

  // ---- the two tables

  // Every name against the page that names it: for each row the site is
  // asked for exactly the addresses the pages give, each once, and the
  // pages and pictures show.
  void NamesAreAskedByTheirAddresses();
  // The application's page, left for a web page, comes back by every road.
  void TheLocalPageComesBackByEveryRoad();
  // Pictures asked for while the web is busy come once it is free, in a
  // frame set nested in a frame too.
  void PicturesAskedWhileTheWebIsBusyComeOnceItIsFree();

  qx::test::LoopbackSite site;
  ScriptedInteraction ui;
  FavoriteChoice favorites;
  std::string dir_;

 private:
  TQtDispatcher dispatcher_;
  std::unique_ptr<THttpWebSource> webSource_;
  std::unique_ptr<ScopedWebSource> installed_;
};

struct NameRow {
  const char* road;
  std::vector<const char*> visits;          // visited in order
  std::vector<std::string> asked;           // each asked once, nothing else
  std::vector<const char*> texts;           // shown in the frames
  std::vector<std::pair<QRgb, int>> drawn;  // colours drawn, at least so many pixels
  const char* click = nullptr;              // then a link clicked ...
  const char* clickAsks = nullptr;          // ... asks for this address
  const char* clickShows = nullptr;         // ... and its page shows this text
};

constexpr QRgb kRed = qRgb(220, 20, 20), kBlue = qRgb(20, 20, 220), kGreen = qRgb(20, 200, 20),
               kYellow = qRgb(220, 220, 20), kViolet = qRgb(140, 20, 200), kTeal = qRgb(20, 160, 160),
               kBrown = qRgb(140, 80, 20), kGrey = qRgb(90, 90, 90);

void PagesByAddress::NamesAreAskedByTheirAddresses() {
  // A frame set whose first frame is itself a frame set in a sub folder, and
  // a later frame of the outer set.
  site.Put("/n/nest.htm", TwoFrames("cols", "sub/fs.htm", "links.htm"));
  site.Put("/n/sub/fs.htm", TwoFrames("rows", "p1.htm", "p2.htm"));
  site.Put("/n/sub/p1.htm", WhitePage("<p>Nested one</p>"));
  site.Put("/n/sub/p2.htm", WhitePage("<p>Nested two</p>"));
  site.Put("/n/links.htm", WhitePage("<p>Outer links</p>"));
  // Two folders' pages naming a picture by one name, in one frame set ...
  site.Put("/c/cab.htm", TwoFrames("cols", "ca/p.htm", "cb/p.htm"));
  site.Put("/c/ca/p.htm", WhitePage("<p>Folder A</p><img src=\"x.png\">"));
  site.Put("/c/cb/p.htm", WhitePage("<p>Folder B</p><img src=\"x.png\">"));
  site.Put("/c/ca/x.png", Png(kRed), "image/png");
  site.Put("/c/cb/x.png", Png(kBlue), "image/png");
  // ... and one after the other, the second reached through a move.
  site.Put("/d/da/p.htm", WhitePage("<p>Folder DA</p><img src=\"x.png\">"));
  site.Move("/d/old/p.htm", "/d/db/p.htm");
  site.Put("/d/db/p.htm", WhitePage("<p>Folder DB</p><img src=\"x.png\">"));
  site.Put("/d/da/x.png", Png(kGreen), "image/png");
  site.Put("/d/db/x.png", Png(kYellow), "image/png");
  // Sheets beside and above the page, its background and a rooted picture.
  site.Put("/s/sub/page.htm",
           "<html><head><link rel=stylesheet href=\"s.css\"><link rel=stylesheet href=\"../t.css\"></head>"
           "<body bgcolor=white background=\"bg.png\"><p>Sheets</p><img src=\"/s-root.png\">"
           "<div class=boxed>Boxed</div></body></html>");
  site.Put("/s/sub/s.css", "p { margin-left: 2px }", "text/css");
  // A picture a sheet names is its folder's.
  site.Put("/s/t.css", "p { margin-top: 2px } div.boxed { height: 30px; background-image: url(tb.png) }", "text/css");
  site.Put("/s/tb.png", Png(kRed, 8), "image/png");
  site.Put("/s/sub/bg.png", Png(kViolet, 8), "image/png");
  site.Put("/s-root.png", Png(kTeal), "image/png");
  // A frame set its server moved: its frames and their pictures and links
  // where it came from.
  site.Move("/r/fs.htm", "/r2/fs.htm");
  site.Put("/r2/fs.htm", "<html><frameset cols=\"100%\"><frame src=\"f.htm\"></frameset></html>");
  site.Put("/r2/f.htm", WhitePage("<p>Moved frame</p><img src=\"q.png\"><p><a href=\"next.htm\">Onwards</a></p>"));
  site.Put("/r2/q.png", Png(kBrown), "image/png");
  site.Put("/r2/next.htm", WhitePage("<p>Beside the moved frame</p>"));
  // A page its server moved, and its link.
  site.Move("/m/old.htm", "/m2/new.htm");
  site.Put("/m2/new.htm", WhitePage("<p>Moved page</p><p><a href=\"next.htm\">Further</a></p>"));
  site.Put("/m2/next.htm", WhitePage("<p>Beside the moved page</p>"));
  // One picture drawn small in one frame and whole in the other.
  site.Put("/t/tw.htm", TwoFrames("cols", "small.htm", "whole.htm"));
  site.Put("/t/small.htm", WhitePage("<p>Small</p><img src=\"big.png\" width=20 height=20>"));
  site.Put("/t/whole.htm", WhitePage("<p>Whole</p><img src=\"big.png\">"));
  site.Put("/t/big.png", Png(kGrey, 120), "image/png");

  const NameRow rows[] = {
      {"a frame set nested in a frame, and a later frame of the outer set",
       {"/n/nest.htm"},
       {"/n/nest.htm", "/n/sub/fs.htm", "/n/sub/p1.htm", "/n/sub/p2.htm", "/n/links.htm"},
       {"Nested one", "Nested two", "Outer links"},
       {}},
      {"one picture name in two folders' frames (one cache)",
       {"/c/cab.htm"},
       {"/c/cab.htm", "/c/ca/p.htm", "/c/cb/p.htm", "/c/ca/x.png", "/c/cb/x.png"},
       {"Folder A", "Folder B"},
       {{kRed, 16 * 16}, {kBlue, 16 * 16}}},
      {"one picture name in two folders' pages, the second moved there",
       {"/d/da/p.htm", "/d/old/p.htm"},
       {"/d/da/p.htm", "/d/da/x.png", "/d/old/p.htm", "/d/db/p.htm", "/d/db/x.png"},
       {"Folder DB"},
       {{kYellow, 16 * 16}}},
      {"sheets beside and above the page, the picture a sheet names, a background and a rooted picture",
       {"/s/sub/page.htm"},
       {"/s/sub/page.htm", "/s/sub/s.css", "/s/t.css", "/s/sub/bg.png", "/s-root.png", "/s/tb.png"},
       {"Sheets", "Boxed"},
       {{kTeal, 16 * 16}, {kViolet, 8 * 8}, {kRed, 8 * 8}}},
      {"a moved frame set's frame, picture and link",
       {"/r/fs.htm"},
       {"/r/fs.htm", "/r2/fs.htm", "/r2/f.htm", "/r2/q.png"},
       {"Moved frame"},
       {{kBrown, 16 * 16}},
       "Onwards",
       "/r2/next.htm",
       "Beside the moved frame"},
      {"a moved page's link",
       {"/m/old.htm"},
       {"/m/old.htm", "/m2/new.htm"},
       {"Moved page"},
       {},
       "Further",
       "/m2/next.htm",
       "Beside the moved page"},
      {"one picture drawn small in one frame and whole in another",
       {"/t/tw.htm"},
       {"/t/tw.htm", "/t/small.htm", "/t/whole.htm", "/t/big.png"},
       {"Small", "Whole"},
       {{kGrey, 120 * 120 + 20 * 20}}},
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.road);
    const std::size_t from = site.Log().size();
    for (const char* path : row.visits) {
      Visit(site.Address(path));
      EXPECT_TRUE(Until([&] { return !Viewer()->IsBusy() && site.Asked(path) > 0; })) << path;
    }
    const bool shown = Until([&] {
      for (const std::string& p : row.asked)
        if (site.Asked(p) == 0) return false;
      for (const char* text : row.texts)
        if (FrameShowing(text) == nullptr) return false;
      for (const auto& [colour, pixels] : row.drawn)
        if (FramePixels(colour) < pixels) return false;
      return true;
    });
    EXPECT_TRUE(shown) << "asked for:" << site.LogText();
    std::vector<std::string> asked = LogSince(from), expected = row.asked;
    std::sort(asked.begin(), asked.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(asked, expected) << "asked for:" << site.LogText();
    if (row.click == nullptr) continue;
    const std::size_t before = site.Log().size();
    ClickText(row.click);
    EXPECT_TRUE(Until([&] { return FrameShowing(row.clickShows) != nullptr; })) << "asked for:" << site.LogText();
    EXPECT_EQ(LogSince(before), std::vector<std::string>{row.clickAsks});
  }
}

void PagesByAddress::TheLocalPageComesBackByEveryRoad() {
  site.Put("/w/page.htm",
           "<html><head><title>Web</title></head><body bgcolor=white><p>Web page</p>"
           "<img src=\"wp.png\"></body></html>");
  site.Put("/w/wp.png", Png(kWebDot), "image/png");
  ASSERT_TRUE(Until([&] { return LocalPageShows(); })) << "the application's page does not show";
  for (const auto& [road, back] : RoadsBack()) {
    SCOPED_TRACE(road);
    Visit(site.Address("/w/page.htm"));
    ASSERT_TRUE(Until([&] { return FrameShowing("Web page") != nullptr && FramePixels(kWebDot) >= 16 * 16; }))
        << "the web page does not show; asked for:" << site.LogText();
    const std::size_t from = site.Log().size();
    back();
    EXPECT_TRUE(Until([&] { return LocalPageShows() || site.Log().size() > from; }));
    EXPECT_TRUE(LocalPageShows()) << "shows " << Viewer()->GetCurrentFile() << "; asked for:" << site.LogText();
    EXPECT_EQ(LogSince(from), std::vector<std::string>{}) << "the local page was asked of the site";
    EXPECT_EQ(FrameShowing("Not found"), nullptr);
  }
}

// A frame set with a frame set nested in its first frame. The nested set's
// first page's first picture is held until the nested set's second page has
// taken its turn, so that page asks for its pictures while the web is busy:
// they are asked for again once the web is free, and every picture of every
// frame is asked for once and drawn.
void PagesByAddress::PicturesAskedWhileTheWebIsBusyComeOnceItIsFree() {
  site.Put("/g/outer.htm", TwoFrames("cols", "sub/inner.htm", "three.htm"));
  site.Put("/g/sub/inner.htm", TwoFrames("rows", "one.htm", "two.htm"));
  site.Put("/g/sub/one.htm", WhitePage("<p>One</p><img src=\"a.png\"> <img src=\"b.png\">"));
  site.Put("/g/sub/two.htm", WhitePage("<p>Two</p><img src=\"c.png\"> <img src=\"d.png\">"));
  site.Put("/g/three.htm", WhitePage("<p>Three</p><img src=\"e.png\">"));
  const std::vector<std::pair<std::string, QRgb>> pictures = {{"/g/sub/a.png", kRed},
                                                              {"/g/sub/b.png", kBlue},
                                                              {"/g/sub/c.png", kGreen},
                                                              {"/g/sub/d.png", kYellow},
                                                              {"/g/e.png", kViolet}};
  for (const auto& [path, colour] : pictures) site.Put(path, Png(colour), "image/png");
  std::atomic<bool> release{false};
  site.Hold("/g/sub/a.png", [&] { return release.load(); });
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (release || site.Asked("/g/sub/a.png") == 0) return;
    html::TPageViewerWidget* two = FrameShowing("Two");
    if (!two) return;
    two->PaintPanelWidget()->repaint();
    if (!two->PicturesWaiting()) release = true;
  });
  watch.start();
  Visit(site.Address("/g/outer.htm"));
  EXPECT_TRUE(Until([&] { return release.load(); })) << "the nested set's second page took no turn while held";
  release = true;
  watch.stop();
  for (const auto& [path, colour] : pictures) {
    EXPECT_TRUE(Until([&, colour = colour] { return FramePixels(colour) >= 16 * 16; })) << path << " is not drawn";
    EXPECT_EQ(site.Asked(path), 1) << path << "; asked for:" << site.LogText();
  }
}

// ---- the web document window

class WebWindowPages : public PagesByAddress {
 protected:
  void SetUp() override {
    PagesByAddress::SetUp();
    doc_.ShortName = "Doc";
    doc_.Directory = dir_;
    doc_.FileName = "index.htm";
    form_ = std::make_unique<TWeb1Form>(&doc_);
    form_->SetBounds(0, 0, 600, 450);
    form_->Show();
    form_->OpenDocument();
    form_->ToggleToolBar();
    ProcessMessagesNow();
  }
  void TearDown() override {
    form_.reset();
    PagesByAddress::TearDown();
  }
  html::TFrameSetViewer* Viewer() const override { return form_->FrameViewer1; }
  TForm* Window() const override { return form_.get(); }
  skin::ToxForm* Decorator() const override { return form_->oxForm1; }
  void Tool(const std::string& hint) {
    auto* b = form_->ToolButton(hint);
    ASSERT_NE(b, nullptr) << hint;
    qx::testing::ClickOn(b);
    ProcessMessagesNow();
  }
  void Visit(const std::string& hostAndPath) override {
    ui.AnswerInput(true, hostAndPath);
    Tool("WWW");
  }
  std::vector<std::pair<std::string, std::function<void()>>> RoadsBack() override {
    return {
        {"the Left key", [this] { QTest::keyClick(KeyTarget(), Qt::Key_Left); }},
        {"the Backward button", [this] { Tool("Backward"); }},
        {"the < box", [this] { Caption("<"); }},
        {"a History choice",
         [this] {
           ChooseInHistory("Local");
           Caption("H");
         }},
        {"a favourite",
         [this] {
           favorites.choice = dir_ + "index.htm";
           Tool("Favorites");
         }},
        {"a gesture to the left",
         [this] {
           QWidget* panel = Viewer()->GetViewer(0)->PaintPanelWidget();
           QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(300, 300));
           QTest::mouseMove(panel, QPoint(260, 300));
           QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(260, 300));
         }},
    };
  }

  shell::DocumentObjectX doc_;
  std::unique_ptr<TWeb1Form> form_;
};

TEST_F(WebWindowPages, NamesAreAskedByTheAddressesTheirPagesGive) { NamesAreAskedByTheirAddresses(); }
TEST_F(WebWindowPages, TheApplicationsPageComesBackByEveryRoad) { TheLocalPageComesBackByEveryRoad(); }
TEST_F(WebWindowPages, PicturesAskedWhileTheWebIsBusyComeOnceItIsFree) {
  PicturesAskedWhileTheWebIsBusyComeOnceItIsFree();
}

// ---- the start page

class StartPagePages : public PagesByAddress {
 protected:
  void SetUp() override {
    PagesByAddress::SetUp();
    shell::PrefacePage = "index.htm";
    form_ = std::make_unique<TPrefaceForm>();
    form_->Show();
    ProcessMessagesNow();
    QTest::keyClick(KeyTarget(), Qt::Key_Control);  // the tool bar
    ProcessMessagesNow();
  }
  void TearDown() override {
    form_.reset();
    PagesByAddress::TearDown();
  }
  html::TFrameSetViewer* Viewer() const override { return form_->FrameViewer1; }
  TForm* Window() const override { return form_.get(); }
  skin::ToxForm* Decorator() const override { return form_->oxForm1; }
  void Visit(const std::string& hostAndPath) override {
    ui.AnswerInput(true, hostAndPath);
    qx::testing::ClickOn(form_->WebButton);
    ProcessMessagesNow();
  }
  std::vector<std::pair<std::string, std::function<void()>>> RoadsBack() override {
    return {
        {"the Left key", [this] { QTest::keyClick(KeyTarget(), Qt::Key_Left); }},
        {"the < box", [this] { Caption("<"); }},
        {"the Back button", [this] { qx::testing::ClickOn(form_->BackButton); }},
        {"a History choice",
         [this] {
           ChooseInHistory("Local");
           Caption("H");
         }},
    };
  }

  TFixedFontMetrics metrics_;
  ScopedFontMetricsService scopedMetrics_{&metrics_};
  std::unique_ptr<TPrefaceForm> form_;
};

TEST_F(StartPagePages, NamesAreAskedByTheAddressesTheirPagesGive) { NamesAreAskedByTheirAddresses(); }
TEST_F(StartPagePages, TheApplicationsPageComesBackByEveryRoad) { TheLocalPageComesBackByEveryRoad(); }
TEST_F(StartPagePages, PicturesAskedWhileTheWebIsBusyComeOnceItIsFree) {
  PicturesAskedWhileTheWebIsBusyComeOnceItIsFree();
}

}  // namespace
}  // namespace qx::documents
