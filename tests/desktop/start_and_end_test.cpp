// The desktop test: the program's start and end: the closing screen, Exit during a computation, a new application,
// the tool box's docking kept to the next start, and the program's exit status on every road that ends it.
#include <cstdlib>

#include "tests/desktop/desktop_fixture.h"
#include "tests/net/loopback_site.h"

namespace {

// ---- the closing screen -------------------------------------------------------------------

// The closing screen in a run of its own (its "Exit" ends the program). Every
// way of putting it away other than "Exit" is "Return": the credits stop and
// the program runs on, its windows where they were; "Exit" ends the program.
class ClosingScreenRun : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("closing");
  }
};

// ---- "Exit" while a computation runs ------------------------------------------------------

// The sample with a member that never converges and an iteration limit of
// two thousand million: each period of the project's start computes for
// minutes. Asked to exit all the same, the program stops the computation at
// once (not when the period's iterations are through), and the closing
// screen's "Exit" ends it.
class ExitDuringAComputation : public ProgramPerTest {};

// The sample in a run of its own, ended and started again in its folder:
// the settings the first run wrote are those the second reads.
class PlaceKeptToTheNextStart : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("place-kept");
  }
};

// The new application's directory choice: after the file dialog's
// "Directory not found" box the keys are the dialog's again, so the path
// typed then is the one chosen, and the new model file is written there
// (never to the root of the file system).
class NewApplication : public ProgramPerTest {};

}  // namespace

TEST_F(ClosingScreenRun, AltF4AndReturnGoBackAndOnlyExitEndsTheProgram) {
  // Alt+F4 on the closing screen itself (the window manager's key, or the
  // program's own where none runs).
  ClosingScreen closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "Alt+F4 on the main window showed no closing screen; windows:\n" << D().WindowList();
  ASSERT_EQ(closing.buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help";
  D().MoveTo(closing.rect.CentreX(), closing.rect.CentreY());
  D().Key("F4", {"Alt_L"});
  EXPECT_TRUE(D().WaitGone(*closing.window, 30s)) << "Alt+F4 did not put the closing screen away";
  // "Return".
  closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "the closing screen did not open a second time";
  ASSERT_EQ(closing.buttons.size(), 3u);
  D().MoveTo(closing.buttons[1].CentreX(), closing.buttons[1].CentreY());
  D().Click(closing.buttons[1].CentreX(), closing.buttons[1].CentreY());
  EXPECT_TRUE(D().WaitGone(*closing.window, 30s)) << "\"Return\" did not put the closing screen away";
  // 30 s on, longer than the credits run, the program still runs with its
  // main window where it was.
  std::this_thread::sleep_for(30s);
  EXPECT_TRUE(Session::Get().ProgramRunning()) << "the program ended after the closing screen went back";
  ASSERT_TRUE(D().Exists(*main_) && D().Viewable(*main_)) << "the main window went";
  EXPECT_EQ(D().RootRectOf(*main_).Text(), mainRect_.Text()) << "the main window moved";
  for (Window w : D().NamedWindows())
    EXPECT_FALSE(CoversTheScreen(w, *main_)) << "\"" << D().NameOf(w) << "\" covers the screen after going back";
  // "Exit" ends it.
  closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "the closing screen did not open a third time";
  ASSERT_EQ(closing.buttons.size(), 3u);
  D().MoveTo(closing.buttons[0].CentreX(), closing.buttons[0].CentreY());
  D().Click(closing.buttons[0].CentreX(), closing.buttons[0].CentreY());
  EXPECT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 90s)) << "\"Exit\" did not end the program";
}

TEST_F(ExitDuringAComputation, ExitStopsTheRunAndEndsTheProgram) {
  const fs::path sample = Session::SampleIn("long-run");
  bool changed = false;
  Session::Get().StartSample("long-run", [&](const fs::path&) {
    changed = EditFile(sample, [](std::string& bytes) {
      const std::string limit = "      1.00 50\r\n";
      const std::string member = "   + $C[        0.75000000] * YD[-1] ; \r\n";
      const std::size_t at = bytes.find(limit), eq = bytes.find(member);
      if (at == std::string::npos || eq == std::string::npos) return false;
      bytes.replace(eq, member.size(), "   + $C[        0.75000000] * YD[-1] - $C[        1.00000000] * C ; \r\n");
      bytes.replace(bytes.find(limit), limit.size(), "      1.00 2000000000\r\n");
      return true;
    });
  });
  ASSERT_TRUE(changed) << "the sample's model or its consumption equation is not as this test knows it";
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  const std::optional<Window> main = MainWindow();
  ASSERT_TRUE(main);
  const Rect mainRect = D().RootRectOf(*main);
  // Alt+F4 while the model solves: the question whether to exit all the
  // same; "Yes", its default button, leads to the closing screen.
  const std::vector<Window> known = D().NamedWindows();
  const int x = mainRect.x + mainRect.w / 3, y = mainRect.Bottom() - 20;
  // (The program's first windows settle first: a loaded machine may still
  // be showing them, and the keys go where the click put them.)
  D().WaitStill(30s);
  D().MoveTo(x, y);
  D().Click(x, y);
  WaitFor([&] { return D().HasInputFocus(*main); }, 10s);
  D().Key("F4", {"Alt_L"});
  std::optional<Window> question;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && !CoversTheScreen(w, *main)) question = w;
        return question.has_value();
      },
      30s);
  ASSERT_TRUE(question) << "Alt+F4 during the computation asked nothing; windows:\n" << D().WindowList();
  WaitPaintedWindow(*question);
  D().Key("Return");
  ClosingScreen closing;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && CoversTheScreen(w, *main)) closing.window = w;
        return closing.window.has_value();
      },
      30s);
  ASSERT_TRUE(closing.window) << "\"Yes\" showed no closing screen; windows:\n" << D().WindowList();
  closing.rect = D().RootRectOf(*closing.window);
  D().WaitPixels(
      [&](const Image& img) {
        closing.buttons.clear();
        for (const Rect& b : Clusters(img, {closing.rect.x, closing.rect.Bottom() - 24, closing.rect.w, 1}, true, 4,
                                      [](std::uint32_t px) { return Luma(px) > 60; }))
          if (b.w >= 30) closing.buttons.push_back(b);
        return closing.buttons.size() == 3;
      },
      30s);
  ASSERT_EQ(closing.buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help buttons at its foot";
  ASSERT_TRUE(Session::Get().ProgramRunning());
  const Rect cr = closing.rect;
  D().MoveTo(closing.buttons[0].CentreX(), cr.Bottom() - 24);
  const Clock::time_point exitAt = Clock::now();
  D().Click(closing.buttons[0].CentreX(), cr.Bottom() - 24);
  // The bound only catches a program that waits for the whole run.
  EXPECT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 30s))
      << "the program still runs 30 s after Exit: it waits for the computation";
  std::cout << "  the program ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exitAt).count()
            << " ms after Exit\n";
}

TEST_F(NewApplication, ThePathTypedAfterTheNotFoundBoxIsTheOneWrittenTo) {
  Session::Get().StartProgram({}, "new-app");
  const fs::path chosen = Session::RunFolder("new-app") / "chosen";
  fs::create_directories(chosen);
  const bool rootHadOne = fs::exists("/qx.qx1") || fs::exists("/qx.QX1");
  auto preface = D().WaitNamed("Preface", 60s);
  ASSERT_TRUE(preface) << "started without command words, the program showed no start page";
  WaitPaintedWindow(*preface, true);
  D().SendDeleteWindow(*preface);
  ASSERT_TRUE(D().WaitGone(*preface, 30s));
  // The main window with its start buttons, its File menu, "New".
  const std::optional<Window> main = D().WaitNamed("Quorlix", 30s);
  ASSERT_TRUE(main) << "no main window after the start page closed; windows:\n" << D().WindowList();
  WaitPaintedWindow(*main);
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), D().RootRectOf(*main));
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  D().Click(titles[0].CentreX(), titles[0].CentreY());
  std::optional<Window> file;
  WaitFor([&] { return !D().Popups().empty() && (file = D().Popups().back()); }, 30s);
  ASSERT_TRUE(file) << "the File menu opened no popup";
  const Rect pr = D().RootRectOf(*file);
  const std::vector<Rect> rows = MenuRows(D().WaitStill(pr, 30s), pr);
  ASSERT_FALSE(rows.empty()) << "the File menu shows no rows";
  std::vector<Window> known = D().NamedWindows();
  D().Click(pr.x + pr.w / 3, rows[0].CentreY());
  auto dialog = WaitNew(known, "New Application", 30s);
  ASSERT_TRUE(dialog) << "File > New showed no \"New Application\" dialog";
  WaitPaintedWindow(*dialog);
  ExpectFrameOffersOfItsBorder(*dialog, "\"New Application\"");
  // Its OK button: the left one of the two at its foot.
  const Rect dr = D().RootRectOf(*dialog);
  const int okX = dr.x + (WithWm() ? 0 : 4) + 155, okY = dr.Bottom() - (WithWm() ? 0 : 4) - 26;
  known = D().NamedWindows();
  D().MoveTo(okX, okY);
  D().Click(okX, okY);
  auto choice = WaitNew(known, "Select Directory", 30s);
  ASSERT_TRUE(choice) << "OK showed no \"Select Directory\" dialog";
  WaitPaintedWindow(*choice);
  EXPECT_TRUE(TakesTheKeys(choice, "the directory choice"));
  // A path that does not exist: the dialog's box says so.
  D().Key("a", {"Control_L"});
  // (Names typed relative to the folder the dialog shows, the program's.)
  D().Type("missing");
  known = D().NamedWindows();
  D().Key("Return");
  auto box = WaitNewWindow(known, 30s);
  ASSERT_TRUE(box) << "a path that does not exist brought no box";
  WaitPaintedWindow(*box);
  EXPECT_TRUE(TakesTheKeys(box, "the \"Directory not found\" box"));
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*box, 30s)) << "Return did not close the box";
  EXPECT_TRUE(TakesTheKeys(choice, "the directory choice after its box closed"));
  // The path typed again is the one chosen; the boxes that follow are
  // answered with Return (the directory, then the new application's two).
  D().Key("a", {"Control_L"});
  D().Type("chosen");
  known = D().NamedWindows();
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*choice, 30s)) << "the directory typed after the box was not taken";
  for (int answered = 0; answered < 4 && Session::Get().ProgramRunning(); ++answered) {
    // (The next box is on the screen once the program has taken the answer
    // before it; a window that is no box, such as the main window made
    // anew, is none of the chain's.)
    SettleProgram();
    std::optional<Window> next;
    for (Window w : D().NamedWindows())
      if (std::find(known.begin(), known.end(), w) == known.end() && !OverrideRedirect(w) &&
          D().RootRectOf(w).h < 400)
        next = w;
    if (!next) break;
    WaitPaintedWindow(*next);
    D().Key("Return");
    known.push_back(*next);
  }
  const auto written = [&] {
    for (const auto& e : fs::directory_iterator(chosen)) {
      std::string n = e.path().filename().string();
      std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
      if (n == "qx.qx1") return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitFor(written, 30s)) << "no new model file in the directory typed after the box";
  if (!rootHadOne) {
    EXPECT_FALSE(fs::exists("/qx.qx1") || fs::exists("/qx.QX1")) << "the new model file went to the root";
  }
}

// The tool box docked at the screen's bottom by its own menu, then the
// program left (Alt+F4, the closing screen's "Exit") and started again: "T"
// shows the tool box docked there, as the user left it, not floating as
// the run began.
TEST_F(PlaceKeptToTheNextStart, TheToolBoxComesBackWhereItsOwnMenuDockedIt) {
  const Rect screen = D().Screen();
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  ASSERT_GT(D().RootRectOf(*box).h, 80) << "the tool box does not float as the run begins";
  ChooseToolBoxMenuRow(*box, 1, "Docked to Screen Bottom");
  const auto docked = [](const Rect& r, const Rect& screen) {
    return r.h < 60 && r.w == screen.w && std::abs(r.Bottom() - screen.Bottom()) <= 4;
  };
  ASSERT_TRUE(WaitFor([&] { return docked(D().RootRectOf(*box), screen); }, 30s))
      << "its menu did not dock the tool box at the screen's bottom: " << D().RootRectOf(*box).Text();
  ClosingScreen closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "Alt+F4 on the main window showed no closing screen";
  ASSERT_EQ(closing.buttons.size(), 3u);
  D().MoveTo(closing.buttons[0].CentreX(), closing.buttons[0].CentreY());
  D().Click(closing.buttons[0].CentreX(), closing.buttons[0].CentreY());
  ASSERT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 90s)) << "\"Exit\" did not end the program";

  Session::Get().StartProgram({Session::SampleIn("place-kept").string(), "+macro"}, "place-kept", true);
  bar_ = D().WaitNamed("View Bar", 60s);
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(bar_ && page) << "the program started again showed no view bar and index page";
  WaitPaintedWindow(*page);
  D().WaitPixels([&](const Image& img) { return !ViewBarButtons(img, D().RootRectOf(*bar_)).empty(); }, 60s);
  barRect_ = D().RootRectOf(*bar_);
  // "T" (a docked tool box is captioned "Tool Box", a floating one by the
  // project's name).
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_FALSE(buttons.empty()) << "the view bar shows no buttons after the new start";
  D().MoveTo(buttons[0].CentreX(), buttons[0].CentreY());
  D().Click(buttons[0].CentreX(), buttons[0].CentreY());
  box = D().WaitNamed([](const std::string& n) { return n == "Tool Box" || n == "Multiplier-Accelerator"; }, 30s);
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box after the new start";
  D().WaitStill(30s);
  EXPECT_TRUE(docked(D().RootRectOf(*box), screen))
      << "the tool box shows at " << D().RootRectOf(*box).Text() << " after the new start, not docked at the bottom"
      << Shot("tool-box-place-not-kept");
  EXPECT_TRUE(KeyLandsIn(box, "Shift_L", "the tool box after the new start"));
}

// ---- every road that ends the program, after each window that holds a socket ---------------

namespace {

// The program ends by itself within a bound (a hang fails) with exit status
// 0: no crash on the way out.
::testing::AssertionResult EndsCleanly(const std::string& road) {
  if (!WaitFor([] { return !Session::Get().ProgramRunning(); }, 60s))
    return ::testing::AssertionFailure() << "the program still runs 60 s after " << road << Shot("end-still-runs");
  const std::string how = Session::Get().HowTheProgramEnded();
  if (how == "exit status 0") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << road << " ended the program with " << how;
}

// The start pages of these checks, packed as the program's own are: links to
// the updater (a server folder and a local one inside the program's folder),
// to the sample application and to the program's end, one a line.
void PackStartPages(const fs::path& dir) {
  fs::create_directories(dir / "updates");
  const fs::path page = dir / "index.htm";
  std::ofstream(page, std::ios::binary)
      << "<html><head><title>Quorlix</title></head><body>\r\n"
         "<h1><a href=\"QXTP:/updates|updates\">Update the files</a></h1>\r\n"
         "<h1><a href=\"LOAD: %20models/macro/macro.QX1%20+macro\">Open the sample application</a></h1>\r\n"
         "<h1><a href=\"START:EXIT\">End Quorlix</a></h1>\r\n"
         "</body></html>\r\n";
  const std::string pack =
      std::string(QX_PACK_ARCHIVE) + " '" + (dir / "preface.arc").string() + "' '" + page.string() + "'";
  EXPECT_EQ(std::system(pack.c_str()), 0) << "the start pages were not packed: " << pack;
  fs::remove(page);
}

bool Yellowish(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return r > 180 && g > 180 && b < 120;
}

// The start page's links (yellow on its black page), top to bottom.
std::vector<Rect> StartPageLinks(Window page) {
  const Rect r = D().RootRectOf(page);
  const Image img = WaitPaintedWindow(page, true);
  // (Below the caption it draws, also under a window manager.)
  const int top = CaptionBottom(img, r);
  std::vector<Rect> links;
  for (const Rect& row : Clusters(img, {r.x + 4, top + 4, r.w / 2, r.Bottom() - top - 8}, false, 6, Yellowish)) {
    const std::vector<Rect> words = Clusters(img, row, true, 12, Yellowish);
    // (A line of words, not the program's icon.)
    if (row.h >= 8 && !words.empty() && words.back().Right() - words.front().x >= 60) links.push_back(words.front());
  }
  return links;
}

void ClickAt(const Rect& r) {
  D().MoveTo(r.CentreX(), r.CentreY());
  D().Click(r.CentreX(), r.CentreY());
}

// A click that ends the program: nothing waits for the program to answer
// after it.
void ClickToEnd(const Rect& r) {
  D().MoveTo(r.CentreX(), r.CentreY());
  D().QuickClick(r.CentreX(), r.CentreY());
}

}  // namespace

// The program's end, taken after the windows that hold sockets were used.
// Each check starts the program afresh (the end is what it checks), its
// freed memory filled with a pattern: a use of memory after it was freed
// (a window freed after the loop its sockets run on) fails at once, not
// only where the memory happens to be taken again. Each step is true when
// it went as the user expects (a failure says why).
class ProgramEnd : public CentreOnTheIndexPage {
 protected:
  inline static const std::vector<std::string> kFreedMemorySpoilt = {"MALLOC_PERTURB_=165"};
  static void SetUpTestSuite() {}
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
  }
  void TearDown() override { Session::Get().StopProgram(); }

  // Started without command words on the start pages above: the start page
  // once it shows, with its three links.
  std::optional<Window> StartOnTheStartPage(const std::string& runName, std::vector<Rect>& links) {
    Session::Get().StartProgram(
        {}, runName, false, [](const fs::path& dir) { PackStartPages(dir); }, kFreedMemorySpoilt);
    auto page = D().WaitNamed("Preface", 60s);
    if (!page) {
      ADD_FAILURE() << "started without command words, the program showed no start page";
      return page;
    }
    WaitFor([&] { return (links = StartPageLinks(*page)).size() == 3; }, 30s);
    if (links.size() == 3) return page;
    ADD_FAILURE() << "the start page shows " << links.size() << " links, not 3" << Shot("end-links");
    return std::nullopt;
  }
  // The updater from the start page's link: it shows with the keys, asks
  // for its listing, and Escape closes it; the keys are the page's again.
  bool UseTheUpdater(Window page, const Rect& link) {
    const std::vector<Window> known = D().NamedWindows();
    ClickAt(link);
    auto updater = WaitNew(known, "Update Model Directory", 30s);
    if (!updater) {
      ADD_FAILURE() << "the start page's updater link opened no updater";
      return false;
    }
    WaitPaintedWindow(*updater);
    if (!TakesTheKeys(updater, "the updater")) return false;
    D().Key("Escape");
    if (!D().WaitGone(*updater, 30s)) {
      ADD_FAILURE() << "Escape did not close the updater";
      return false;
    }
    return KeyLandsIn(page, "Shift_L", "the start page after the updater closed");
  }
  // The sample loaded (by the start page's link, or started on it): its
  // view bar, index page and main window as the sample's checks know them.
  bool SampleShown() {
    SampleApplication::SetUp();
    return main_.has_value() && bar_.has_value() && Session::Get().ProgramRunning();
  }
  // The closing screen that the road showed, with the keys; its Exit
  // clicked.
  bool ExitByTheClosingScreen(const std::string& road) {
    std::optional<Window> closing;
    WaitFor(
        [&] {
          for (Window w : D().NamedWindows())
            if (CoversTheScreen(w, *main_)) closing = w;
          return closing.has_value();
        },
        30s);
    if (!closing) {
      ADD_FAILURE() << road << " showed no closing screen; windows:\n" << D().WindowList();
      return false;
    }
    const Rect cr = D().RootRectOf(*closing);
    std::vector<Rect> buttons;
    D().WaitPixels(
        [&](const Image& img) {
          buttons.clear();
          for (const Rect& b : Clusters(img, {cr.x, cr.Bottom() - 24, cr.w, 1}, true, 4,
                                        [](std::uint32_t px) { return Luma(px) > 60; }))
            if (b.w >= 30) buttons.push_back(b);
          return buttons.size() == 3;
        },
        30s);
    if (buttons.size() != 3) {
      ADD_FAILURE() << "the closing screen shows no Exit, Return and Help at its foot";
      return false;
    }
    if (!TakesTheKeys(closing, "the closing screen after " + road)) return false;
    ClickToEnd({buttons[0].x, cr.Bottom() - 26, buttons[0].w, 4});
    return true;
  }
  // The main window's File > Exit, chosen by the mouse (New, Open, Save,
  // Exit).
  bool ChooseFileExitOfTheMainWindow() {
    auto menu = OpenMenu(0, "File");
    if (!menu) return false;
    const Rect pr = D().RootRectOf(*menu);
    const Image shot = D().WaitStill(pr, 30s);
    std::vector<Rect> items;
    for (const Rect& r : Clusters(shot, pr.Inset(3, 2), false, 3, [](std::uint32_t c) { return Luma(c) < 190; }))
      if (r.h >= 5) items.push_back(r);
    if (items.size() < 4) {
      ADD_FAILURE() << "the File menu shows too few items";
      return false;
    }
    ClickAt({pr.x + pr.w / 3, items[3].CentreY(), 1, 1});
    return true;
  }
  // The view bar's X (the dark mark at its right end).
  bool ClickTheViewBarsX() {
    const Rect bar = D().RootRectOf(*bar_);
    const std::vector<Rect> marks =
        Clusters(D().WaitStill(bar, 30s), {bar.Right() - 24, bar.y + 4, 24, bar.h - 8}, true, 1, Dark);
    if (marks.empty()) {
      ADD_FAILURE() << "the view bar shows no X at its right end";
      return false;
    }
    ClickAt({marks.back().CentreX(), bar.CentreY(), 1, 1});
    return true;
  }
  // The communications centre opened by the index page's link: its
  // connection check runs (a name lookup, an echo), Escape closes it and
  // the keys are the program's again.
  bool UseTheCentre() {
    auto page = D().WaitNamed("Index Page", 30s);
    if (!page) return false;
    auto centre = OpenTheCentreByThePagesLink(*page);
    if (!centre || !TakesTheKeys(centre, "the communications centre")) return false;
    // (Its check starts a second after it shows.)
    std::this_thread::sleep_for(1500ms);
    D().WaitStill(30s);
    D().Key("Escape");
    if (!D().WaitGone(*centre, 30s)) {
      ADD_FAILURE() << "Escape did not close the communications centre";
      return false;
    }
    return KeyLandsInTheProgram("Shift_L", "after the communications centre closed");
  }
  // A page of a loopback site in the index page, by its menu's "World Wide
  // Web": the web window's fetch through the program's HTTP client.
  bool UseTheWebWindow(qx::test::LoopbackSite& site) {
    site.Put("/end.htm", "<html><body bgcolor=white><p>A page from the web</p></body></html>");
    auto page = D().WaitNamed("Index Page", 30s);
    if (!page) return false;
    const Rect pr = D().RootRectOf(*page);
    D().WaitStill(30s);
    auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
    if (!menu) {
      ADD_FAILURE() << "a right click on the index page opened no menu";
      return false;
    }
    ChooseRow(*menu, 1, "World Wide Web");
    auto box = D().WaitNamed("World Wide Web", 30s);
    if (!box) {
      ADD_FAILURE() << "\"World Wide Web\" asked nothing";
      return false;
    }
    WaitPaintedWindow(*box);
    TypeAddress(site.Address("/end.htm"));
    D().Key("Return");
    if (!D().WaitGone(*box, 30s) || !WaitFor([&] { return site.Asked("/end.htm") > 0; }, 30s)) {
      ADD_FAILURE() << "the page was not asked of the site:" << site.LogText();
      return false;
    }
    D().WaitStill(30s);
    return KeyLandsIn(page, "Shift_L", "the index page showing the web page");
  }
};

// Every road that ends the program ends it with exit status 0 after the
// windows that hold sockets were used: the updater (from the start page),
// the communications centre, the web window's fetch. The roads: the start
// page's "End Quorlix" and its X (then the start window's Alt+F4), the view
// bar's X, File > Exit, the window manager's close of the main window and
// Alt+F4 on it, each of the last four through the closing screen's Exit.
TEST_F(ProgramEnd, EveryRoadEndsTheProgramWithExitStatusZeroAfterTheWindowsHoldingSockets) {
  struct Row {
    const char* what;
    // Starts the program, uses the windows and takes the road; false where
    // a step failed before the road was taken.
    std::function<bool()> run;
  };
  const std::vector<Row> rows = {
      {"the updater, then the start page's \"End Quorlix\"",
       [&] {
         std::vector<Rect> links;
         auto page = StartOnTheStartPage("end-start-exit", links);
         if (!page || !UseTheUpdater(*page, links[0])) return false;
         ClickToEnd(links[2]);
         return true;
       }},
      {"the updater, then the start page's X and Alt+F4 on the start window",
       [&] {
         std::vector<Rect> links;
         auto page = StartOnTheStartPage("end-start-close", links);
         if (!page || !UseTheUpdater(*page, links[0]) || !ClickCloseBox(*page, "the start page")) return false;
         if (!D().WaitGone(*page, 30s)) {
           ADD_FAILURE() << "the start page's X did not close it";
           return false;
         }
         auto start = D().WaitNamed("Quorlix", 30s);
         if (!start) {
           ADD_FAILURE() << "no start window after the start page closed; windows:\n" << D().WindowList();
           return false;
         }
         WaitPaintedWindow(*start);
         const Rect sr = D().RootRectOf(*start);
         ClickAt({sr.x + sr.w / 2, sr.Bottom() - 20, 1, 1});
         if (!TakesTheKeys(start, "the start window")) return false;
         D().Key("F4", {"Alt_L"});
         return true;
       }},
      {"the updater, then the sample from the start page and the view bar's X",
       [&] {
         std::vector<Rect> links;
         auto page = StartOnTheStartPage("end-bar-x", links);
         if (!page || !UseTheUpdater(*page, links[0])) return false;
         ClickAt(links[1]);
         return SampleShown() && ClickTheViewBarsX() && ExitByTheClosingScreen("the view bar's X");
       }},
      {"the communications centre, then File > Exit",
       [&] {
         StartWithTheCentresLink("end-file-exit", kFreedMemorySpoilt);
         return SampleShown() && UseTheCentre() && ChooseFileExitOfTheMainWindow() &&
                ExitByTheClosingScreen("File > Exit");
       }},
      {"the communications centre, then the window manager's close of the main window",
       [&] {
         StartWithTheCentresLink("end-wm-close", kFreedMemorySpoilt);
         if (!SampleShown() || !UseTheCentre()) return false;
         D().SendDeleteWindow(*main_);
         return ExitByTheClosingScreen("the window manager's close");
       }},
      {"the web window's page from a web site, then Alt+F4 on the main window",
       [&] {
         qx::test::LoopbackSite site;
         StartWithTheCentresLink("end-alt-f4", kFreedMemorySpoilt);
         if (!SampleShown() || !UseTheWebWindow(site)) return false;
         const ClosingScreen closing = OpenClosingScreen();
         return closing.window && ExitByTheClosingScreen("Alt+F4 on the main window");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.run()) {
      EXPECT_TRUE(EndsCleanly(row.what));
      std::cout << "  " << row.what << ": " << Session::Get().HowTheProgramEnded() << "\n";
    }
    Session::Get().StopProgram();
  }
}
