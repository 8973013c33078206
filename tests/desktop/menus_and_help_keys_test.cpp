// The desktop test: menus by the keyboard and the help by F1 on every road. Every way a menu of a
// window's menu bar opens (a click on its title, Alt and a letter, Alt alone then a letter, F10), in
// every window with a menu bar, and where the keys land after it; F1 in a menu opened by the keyboard;
// Alt+F4 in a window whose own keys take F4.
#include "tests/desktop/desktop_fixture.h"

namespace {

// The sample with a spreadsheet among its preloaded views (a window with a
// menu bar of its own), on a developer's machine (the main window's "&Model"
// and "Test" menus, the chalkboard's "Test"), with the object editor's
// "Lists" switched on (feature 3).
class MenusAndHelpKeys : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("menus-and-help-keys",
                               [](const fs::path& dir) {
                                 AddBudgetSheetToTheSample(dir);
                                 std::ofstream(dir / "quorlix.INI") << "[Setup]\nFeatures=001\n";
                               },
                               {"QX_DEVELOPER_MACHINE=1"});
  }

  // The Application Manager by Setup > Application Manager.
  std::optional<Window> ApplicationManagerFromSetup() {
    return OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 1, "Application Manager");
        },
        "the Application Manager");
  }
  // The Application Manager by the object editor's "Application" (over the
  // editor, which holds the input; the editor opened first where it does
  // not show).
  std::optional<Window> ApplicationManagerFromTheEditor(ObjectEditorSeen& editor) {
    if (!editor.editor || !D().Viewable(*editor.editor)) editor = OpenObjectEditor(barRect_);
    if (!editor.editor || editor.pages.size() < 13) {
      ADD_FAILURE() << "the object editor shows no row of page buttons";
      return std::nullopt;
    }
    // From the right, 72 pixels apart: "Del", "New", "Names", "Lists", "Application".
    const Rect del = editor.pages.back();
    return OpenedBy(
        [&] {
          D().MoveTo(del.CentreX() - 4 * 72, del.CentreY());
          D().Click(del.CentreX() - 4 * 72, del.CentreY());
        },
        "the Application Manager");
  }
};

// The titles of a window's menu bar, left to right: the first row under the
// caption the window draws itself (if any) that shows at least Count words.
std::vector<Rect> BarTitles(Window w, size_t count) {
  const Rect r = D().RootRectOf(w);
  const Image img = D().WaitStill(r, 30s);
  const int top = CaptionBottom(img, r);
  return WordRow(img, {r.x + 2, top, std::min(r.w - 4, 520), 40}, count);
}

// The index of the title a popup of the bar opened under (it stands at the
// title's left), or -1.
int TitleUnder(Window popup, const std::vector<Rect>& titles) {
  const Rect pr = D().RootRectOf(popup);
  for (size_t i = 0; i < titles.size(); ++i)
    if (std::abs(pr.x - titles[i].x) <= 16) return static_cast<int>(i);
  return -1;
}

// One way of opening a menu of the bar: the input, and the title whose menu
// it opens.
struct MenuRoad {
  std::string what;
  std::function<void(const std::vector<Rect>& titles)> open;
  size_t title;
};

MenuRoad Click(size_t title) {
  return {"a click on title " + std::to_string(title + 1),
          [title](const std::vector<Rect>& titles) {
            D().MoveTo(titles[title].CentreX(), titles[title].CentreY());
            D().Click(titles[title].CentreX(), titles[title].CentreY());
          },
          title};
}

// (Then keys, where the letter begins more than one title and only
// highlights the first.)
MenuRoad AltAnd(const std::string& letter, size_t title, const std::vector<std::string>& then = {}) {
  std::string what = "Alt+" + letter;
  for (const std::string& k : then) what += ", " + k;
  return {what,
          [letter, then](const std::vector<Rect>&) {
            D().Key(letter, {"Alt_L"});
            for (const std::string& k : then) D().Key(k);
          },
          title};
}

MenuRoad AltThen(const std::string& letter, size_t title) {
  return {"Alt, then " + letter,
          [letter](const std::vector<Rect>&) {
            D().Key("Alt_L");
            D().Key(letter);
          },
          title};
}

MenuRoad F10Then(const std::vector<std::string>& keys, size_t title) {
  std::string what = "F10";
  for (const std::string& k : keys) what += ", " + k;
  return {what,
          [keys](const std::vector<Rect>&) {
            D().Key("F10");
            for (const std::string& k : keys) D().Key(k);
          },
          title};
}

// A window with a menu bar, the roads to its menus, and where a key typed
// after a menu closed again must land: the window's text (the part of the
// window given, where it has one), else the window.
struct BarWindow {
  std::string what;
  std::function<std::optional<Window>()> find;
  size_t titles;  // the number of titles its bar shows
  std::vector<MenuRoad> roads;
  std::function<std::optional<Rect>(const Rect&)> text;
  // How the check puts the window away after its rows (none: it stays).
  std::function<void(Window)> close;
  // Where the right button opens the window's pop-up menu (none: it has
  // none): the menu key and Shift+F10 open the same menu.
  std::function<std::optional<std::pair<int, int>>(const Rect&)> popupAt = {};
};

// Where the user works in the window: its text, else the empty end of its
// menu bar (a click there gives the window the keys and opens nothing).
std::pair<int, int> WorkPlace(const BarWindow& win, const Rect& r, const std::vector<Rect>& titles) {
  if (win.text) {
    const Rect t = *win.text(r);
    return {t.CentreX(), t.CentreY()};
  }
  return {titles.back().Right() + 60, titles.back().CentreY()};
}

// The report writer's text: below its caption, menu bar and tool bar.
std::optional<Rect> WriterText(const Rect& r) { return Rect{r.x + 8, r.y + 80, r.w - 40, r.h - 100}; }

// The band of a menu bar's title that its highlight fills: the rows of its
// text's ink (read while the bar is idle), a pixel more around.
Rect TitleBand(const Image& img, const Rect& title) {
  const std::vector<Rect> ink = Clusters(img, title, false, 2, Dark);
  if (ink.empty()) return title;
  return {title.x - 2, ink.front().y - 1, title.w + 4, ink.back().Bottom() - ink.front().y + 2};
}

// Pixels of the selection's blue (a highlighted menu item, a menu bar's
// title with the keyboard) in an area.
int HighlightPixels(const Image& img, const Rect& area) {
  int n = 0;
  const Rect a = area.Intersect({0, 0, img.Width(), img.Height()});
  for (int y = a.y; y < a.Bottom(); ++y)
    for (int x = a.x; x < a.Right(); ++x) {
      const std::uint32_t c = img.At(x, y);
      if ((c & 0xff) > ((c >> 16) & 0xff) + 60 && (c & 0xff) > 120) ++n;
    }
  return n;
}

// Where a user works in a window that has a pop-up menu: the control a
// click gives the keys, where the right button asks for the menu, and what
// a key typed there after the menu closed shows (an area it changes; none:
// the window keeps the keys).
struct PopupPlace {
  std::string what;
  std::pair<int, int> keysAt, rightAt;
  // (One key a road, in turn: a list's Down and Up walk its rows to and fro.)
  std::vector<std::string> keys = {"Shift_L"};
  std::optional<Rect> changes = {};
  // The item the keys work on there (the current cell, row or token): a
  // menu the keys open opens on it (none: anywhere).
  std::optional<Rect> item = {};
  // (Whether the right button opens the same menu there.)
  bool rightButton = true;
  // (Whether the menu key's menu shows its first item highlighted: the
  // report writer's does not yet.)
  bool menuKeyHighlights = true;
};

// Whether a menu shows its first item highlighted: the selection's blue in
// one band of an item's height at the top of its items, and nowhere else.
bool FirstItemHighlighted(const Image& img, const Rect& popup) {
  std::vector<int> lines;
  for (int y = popup.y + 1; y < popup.Bottom() - 1; ++y)
    if (HighlightPixels(img, {popup.x + 3, y, popup.w - 6, 1}) > popup.w / 3) lines.push_back(y);
  return !lines.empty() && lines.front() - popup.y <= 8 && lines.back() - lines.front() < 30 &&
         static_cast<int>(lines.size()) == lines.back() - lines.front() + 1;
}

// The window's pop-up menu by the right button, then by the menu key and by
// Shift+F10 where the user clicked: the same menu each time (as large as the
// right button's), the keys' showing its first item highlighted, and on the
// item the keys work on; closed by Escape, and the keys where the user was:
// a key typed then lands there.
void ExpectPopupByEachRoad(Window w, const PopupPlace& place) {
  std::optional<Rect> byButton;
  size_t road = 0;
  for (const std::string way : {"the right button", "the menu key", "Shift+F10"}) {
    if (way == "the right button" && !place.rightButton) continue;
    SCOPED_TRACE(place.what + ", " + way);
    const std::string key = place.keys[road++ % place.keys.size()];
    const auto [x, y] = place.keysAt;
    D().MoveTo(x, y);
    D().Click(x, y);
    ASSERT_TRUE(TakesTheKeys(w, place.what + " after a click in it"));
    const size_t before = D().Popups().size();
    if (way == "the right button") {
      D().MoveTo(place.rightAt.first, place.rightAt.second);
      D().Click(place.rightAt.first, place.rightAt.second, 3);
    } else {
      // (The pointer out of the way: over the menu the keys open, it would
      // choose the item it rests on.)
      D().MoveTo(D().Screen().Right() - 2, D().Screen().Bottom() - 2);
      if (way == "the menu key")
        D().Key("Menu");
      else
        D().Key("F10", {"Shift_L"});
    }
    const std::optional<Window> popup = WaitNewPopup(before);
    EXPECT_TRUE(popup) << way << " opened no menu in " << place.what << Shot("popup-" + place.what + "-" + way);
    if (popup) {
      WaitPaintedWindow(*popup);
      const Rect pr = D().RootRectOf(*popup);
      if (!byButton) byButton = pr;
      EXPECT_EQ(pr.w, byButton->w) << way << " opened another menu than the right button's"
                                   << Shot("popup-" + place.what + "-" + way);
      EXPECT_EQ(pr.h, byButton->h) << way << " opened another menu than the right button's";
      if (way != "the right button" && (way != "the menu key" || place.menuKeyHighlights)) {
        const Image img = D().WaitPixels([&](const Image& i) { return FirstItemHighlighted(i, pr); }, 10s);
        EXPECT_TRUE(FirstItemHighlighted(img, pr)) << way << " opened a menu without its first item highlighted"
                                                   << Shot("popup-first-" + place.what + "-" + way);
        if (place.item) {
          const Rect on = place.item->Inset(-3, -3);
          EXPECT_TRUE(on.x <= pr.x && pr.x < on.Right() && on.y <= pr.y && pr.y < on.Bottom())
              << way << " opened the menu at " << pr.x << "," << pr.y << ", not on the item the keys work on ("
              << place.item->Text() << ")" << Shot("popup-at-" + place.what + "-" + way);
        }
      }
    }
    for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s)) << "Escape left the menu open";
    EXPECT_TRUE(TakesTheKeys(w, place.what + " after its pop-up menu closed"));
    if (place.changes) {
      const Image still = D().WaitStill(30s);
      D().Key(key);
      EXPECT_TRUE(WaitFor([&] { return ChangedPixels(still, D().Grab(), *place.changes) > 10; }, 10s))
          << "\"" << key << "\" typed after the menu closed did not reach " << place.what
          << Shot("popup-typed-" + place.what + "-" + way);
    } else {
      EXPECT_TRUE(KeyLandsIn(w, key, place.what + " after its pop-up menu closed"));
    }
  }
}

}  // namespace

// Every menu of every window with a menu bar opens by each road: a click on
// its title, Alt and its "&" letter or, where it has none, its first letter,
// Alt alone and then that letter, F10 and then that letter or the arrows.
// The menu opened is the one under its title. Closed by Escape (and Escape
// again, which takes the keyboard off the bar), the window has the keys: a
// letter typed opens no menu, and in the report writer it shows in the text.
// A window's pop-up menu opens by the menu key and Shift+F10 as by the
// right button (the same menu), and the keys come back as it closes.
TEST_F(MenusAndHelpKeys, EveryMenuOfEveryBarOpensByEachRoadAndTheKeysComeBack) {
  TCloseNewWindows leftovers;
  ObjectEditorSeen editor;
  std::optional<Window> lists;
  const std::vector<BarWindow> windows{
      {"the spreadsheet",
       [] {
         // (It opened under the time graph: a click on its lower part, which
         // shows, brings it forward.)
         auto sheet = D().WaitNamed("Spreadsheet", 30s);
         if (sheet) {
           const Rect r = D().RootRectOf(*sheet);
           D().MoveTo(r.CentreX(), r.Bottom() - 12);
           D().Click(r.CentreX(), r.Bottom() - 12);
         }
         return sheet;
       },
       6,
       {Click(1), AltAnd("f", 0, {"Down"}), AltAnd("f", 0, {"f", "f", "Return"}), AltAnd("e", 1), AltAnd("m", 3),
        AltAnd("l", 4), AltThen("h", 5), F10Then({"Right", "Down"}, 1)},
       {},
       // (Its floating "Links" bar, which stays over the windows opened
       // after it, goes with it: it would cover the writer's first letters.)
       CloseByWindowManager,
       [](const Rect& r) {
         return std::optional<std::pair<int, int>>({r.CentreX(), r.CentreY() + 40});
       }},
      {"the main window",
       [&] { return main_; },
       6,
       {Click(1), AltAnd("f", 0), AltAnd("s", 1), AltAnd("v", 2), AltAnd("m", 3), AltAnd("t", 4), AltAnd("h", 5),
        AltThen("s", 1), F10Then({"v"}, 2), F10Then({"Right", "Down"}, 1)},
       {},
       {}},
      {"the report writer",
       [&] { return OpenReportWriter(barRect_); },
       5,
       {Click(2), AltAnd("f", 0), AltAnd("o", 2), AltAnd("i", 3), AltThen("e", 1), F10Then({"h"}, 4),
        F10Then({"Left", "Down"}, 4)},
       WriterText,
       [&](Window writer) { CloseNewWriter(leftovers, writer); },
       [](const Rect& r) {
         const Rect t = *WriterText(r);
         return std::optional<std::pair<int, int>>({t.CentreX(), t.CentreY()});
       }},
      {"the chalkboard",
       [&] { return OpenChalkboard(barRect_); },
       3,
       {Click(1), AltAnd("f", 0), AltAnd("t", 1), AltThen("t", 1), F10Then({"Down"}, 0)},
       {},
       CloseByWindowManager},
      {"the Lists window",
       [&]() -> std::optional<Window> {
         OpenListsOverTheObjectEditor(barRect_, editor, lists);
         return lists;
       },
       2,
       {Click(1), AltAnd("l", 0), AltAnd("i", 1), AltThen("i", 1), F10Then({"Right", "Down"}, 1)},
       {},
       [&](Window w) {
         CloseByWindowManager(w);
         if (editor.editor) CloseByWindowManager(*editor.editor);
       }},
  };
  for (const BarWindow& win : windows) {
    SCOPED_TRACE(win.what);
    const std::optional<Window> w = win.find();
    ASSERT_TRUE(w) << win.what << " did not show";
    WaitPaintedWindow(*w, true);
    const Rect r = D().RootRectOf(*w);
    const std::vector<Rect> titles = BarTitles(*w, win.titles);
    ASSERT_EQ(titles.size(), win.titles) << win.what << "'s menu bar shows other titles" << Shot("bar-" + win.what);
    std::vector<Rect> bands;
    const Image idle = D().WaitStill(r, 30s);
    for (const Rect& t : titles) bands.push_back(TitleBand(idle, t));
    const auto [x, y] = WorkPlace(win, r, titles);
    for (const MenuRoad& road : win.roads) {
      SCOPED_TRACE(road.what);
      D().MoveTo(x, y);
      D().Click(x, y);
      ASSERT_TRUE(TakesTheKeys(w, win.what + " after a click in it"));
      const size_t before = D().Popups().size();
      road.open(titles);
      const std::optional<Window> popup = WaitNewPopup(before);
      EXPECT_TRUE(popup) << road.what << " opened no menu of " << win.what << Shot("road-" + road.what);
      if (popup) {
        WaitPaintedWindow(*popup);
        EXPECT_EQ(TitleUnder(*popup, titles), static_cast<int>(road.title))
            << road.what << " opened the menu at " << D().RootRectOf(*popup).Text();
      }
      for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
      EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s)) << "Escape left the menu open";
      // The keyboard stays on the bar after Escape, its title highlighted;
      // the next Escape takes it off.
      const Rect title = bands[road.title];
      EXPECT_TRUE(WaitFor([&] { return HighlightPixels(D().Grab(), title) > 40; }, 10s))
          << "with the keyboard on the bar after " << road.what << " and Escape, its title shows no highlight"
          << Shot("bar-keys-" + win.what + "-" + road.what);
      D().Key("Escape");
      EXPECT_TRUE(WaitFor([&] { return HighlightPixels(D().Grab(), title) < 10; }, 10s))
          << "the bar's title stayed highlighted after the keyboard left it";
      EXPECT_TRUE(TakesTheKeys(w, win.what + " after its menu closed"));
      const Image still = D().WaitStill(30s);
      if (win.text) {
        const Rect text = *win.text(r);
        const int ink = DarkPixels(still, text);
        D().Type("WWW");
        EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > ink + 40; }, 10s))
            << "letters typed after " << road.what << " did not show in the text" << Shot("typed-" + road.what);
      } else {
        // (The bar would open a menu for its first title's letter.)
        D().Type("f");
        SettleProgram();
        EXPECT_EQ(D().Popups().size(), before) << "a letter typed after " << road.what << " opened a menu";
        for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
      }
    }
    if (win.popupAt) {
      PopupPlace place{win.what, {x, y}, *win.popupAt(r)};
      place.menuKeyHighlights = win.what != "the report writer";
      ExpectPopupByEachRoad(*w, place);
    }
    if (win.close) win.close(*w);
  }
}

// F1 in a menu, opened by each road (a click, Alt and its letter, Alt alone
// then the letter, F10 then Down), one item down: the menu closes and the
// help comes up with the keys. The help closed (by Alt+F4, by Escape), the
// keys are where the user was: letters typed show in the report writer's
// text; in the main window a letter opens no menu.
TEST_F(MenusAndHelpKeys, F1InAMenuOpenedByEachRoadGivesTheKeysBackWhenTheHelpCloses) {
  TCloseNewWindows leftovers;
  const std::vector<MenuRoad> roads{Click(0), AltAnd("f", 0), AltThen("f", 0), F10Then({"Down"}, 0)};
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  const Rect wr = D().RootRectOf(*writer);
  const Rect text = *WriterText(wr);
  // The letters typed go a good way into the text's first line: the start
  // of it may lie under a bar of another window (the budget sheet's Links
  // bar floats there when no earlier check moved it).
  D().MoveTo(text.CentreX(), text.CentreY());
  D().Click(text.CentreX(), text.CentreY());
  ASSERT_TRUE(TakesTheKeys(writer, "the report writer"));
  for (int i = 0; i < 40; ++i) D().Key("space");
  const std::vector<Rect> writerTitles = BarTitles(*writer, 5);
  ASSERT_EQ(writerTitles.size(), 5u) << "the report writer's menu bar shows other titles" << Shot("writer-bar");
  const std::vector<Rect> mainTitles = BarTitles(*main_, 6);
  ASSERT_EQ(mainTitles.size(), 6u) << "the main window's menu bar shows other titles" << Shot("main-bar");
  struct Place {
    std::string what;
    Window window;
    const std::vector<Rect>& titles;
    std::pair<int, int> at;  // a click there puts the user in the window
  };
  const std::vector<Place> places{
      {"the report writer", *writer, writerTitles, {text.CentreX(), text.CentreY()}},
      {"the main window", *main_, mainTitles, {mainTitles.back().Right() + 60, mainTitles.back().CentreY()}},
  };
  for (const Place& place : places)
    for (const MenuRoad& road : roads)
      for (const std::string closeBy : {"Alt+F4", "Escape"}) {
        SCOPED_TRACE(place.what + ", " + road.what + ", the help closed by " + closeBy);
        D().MoveTo(place.at.first, place.at.second);
        D().Click(place.at.first, place.at.second);
        ASSERT_TRUE(TakesTheKeys(place.window, place.what + " after a click in it"));
        const size_t before = D().Popups().size();
        road.open(place.titles);
        const std::optional<Window> popup = WaitNewPopup(before);
        ASSERT_TRUE(popup) << road.what << " opened no menu";
        WaitPaintedWindow(*popup);
        if (road.what.rfind("a click", 0) == 0) D().Key("Down");
        D().Key("Down");
        D().Key("F1");
        auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
        ASSERT_TRUE(help) << "F1 in the menu opened no help window";
        WaitPaintedWindow(*help);
        EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s)) << "the menu stayed open";
        EXPECT_TRUE(TakesTheKeys(help, "the help from the menu"));
        if (closeBy == "Alt+F4")
          D().Key("F4", {"Alt_L"});
        else
          D().Key("Escape");
        EXPECT_TRUE(D().WaitGone(*help, 30s)) << closeBy << " did not close the help";
        EXPECT_TRUE(TakesTheKeys(place.window, place.what + " after its help closed"));
        const Image still = D().WaitStill(30s);
        if (place.window == *writer) {
          const int ink = DarkPixels(still, text);
          D().Type("WWW");
          EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > ink + 40; }, 10s))
              << "letters typed after the help closed did not show in the writer's text"
              << Shot("help-typed-" + road.what);
        } else {
          D().Type("h");
          SettleProgram();
          EXPECT_EQ(D().Popups().size(), before) << "a letter typed after the help closed opened a menu";
          for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
        }
      }
  CloseNewWriter(leftovers, *writer);
}

// Alt+F4 closes the active window also where the window's own keys take F4
// (the report writer shows its help for F4) or see every key first: with no
// window manager (the program takes the key) and under one. The writer
// holding text asks first: Cancel keeps it open with its text and the keys;
// "n" lets it close. Each time the keys go back to the main window the user
// came from. (The writer holding no text, the chalkboard and the index page
// hold no work: they close without a question.)
TEST_F(MenusAndHelpKeys, AltF4ClosesWindowsWhoseOwnKeysSeeF4First) {
  TCloseNewWindows leftovers;
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;
    std::string typed;  // typed into the window first: unsaved work
  };
  const std::vector<Row> rows{
      {"the report writer",
       [&]() -> std::optional<Window> {
         // Emptied by File > New (Ctrl+N) as the user empties it, the text an
         // earlier check left in it let go ("n"): it holds no work.
         const std::optional<Window> writer = OpenReportWriter(barRect_);
         if (!writer) return writer;
         const Rect text = *WriterText(D().RootRectOf(*writer));
         D().MoveTo(text.CentreX(), text.CentreY());
         D().Click(text.CentreX(), text.CentreY());
         if (!TakesTheKeys(writer, "the report writer to be emptied")) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         D().Key("n", {"Control_L"});
         // (Its question, where it asks one, shows once the program has
         // taken the key.)
         SettleProgram();
         if (const std::optional<Window> asked = WaitNewWindow(known, 0s)) {
           WaitPaintedWindow(*asked);
           D().Key("n");
           D().WaitGone(*asked, 30s);
         }
         EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) < 40; }, 30s))
             << "File > New left text in the report writer" << Shot("alt-f4-writer-not-empty");
         return writer;
       },
       ""},
      {"the report writer holding text", [&] { return OpenReportWriter(barRect_); }, "abc"},
      {"the chalkboard", [&] { return OpenChalkboard(barRect_); }, ""},
      {"the index page", [&] { return ShowIndexPageByItsButton(); }, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    const std::optional<Window> w = row.open();
    ASSERT_TRUE(w) << row.what << " did not show";
    const Rect r = D().RootRectOf(*w);
    WaitPaintedWindow(*w, true);
    // (Where the user works in it: the writer's text, another window's
    // lower right.)
    if (NameHas(D().NameOf(*w), "DezoruReveza")) {
      const Rect text = *WriterText(r);
      D().MoveTo(text.CentreX(), text.CentreY());
      D().Click(text.CentreX(), text.CentreY());
      ASSERT_TRUE(TakesTheKeys(w, row.what + " after a click in it"));
    } else {
      ASSERT_TRUE(ClickInto(*w, row.what));
    }
    if (!row.typed.empty()) D().Type(row.typed);
    for (const std::string answer : {"Escape", "n"}) {
      if (row.typed.empty() && answer == "Escape") continue;
      const std::vector<Window> known = D().NamedWindows();
      D().Key("F4", {"Alt_L"});
      const std::optional<Window> asked = WaitGoneOrAsked(*w, known, 30s);
      EXPECT_FALSE(D().FindNamed([](const std::string& n) { return NameHas(n, "Help System"); }))
          << "Alt+F4 in " << row.what << " opened the help";
      if (row.typed.empty()) {
        EXPECT_FALSE(asked) << row.what << " asked \"" << (asked ? D().NameOf(*asked) : "") << "\" as Alt+F4 closed it";
        break;
      }
      ASSERT_TRUE(asked) << "Alt+F4 did not have " << row.what << " ask before it closed" << Shot("alt-f4-" + row.what);
      EXPECT_TRUE(TakesTheKeys(asked, "the question of " + row.what));
      D().Key(answer);
      if (answer == "Escape") {
        EXPECT_TRUE(D().WaitGone(*asked, 30s));
        EXPECT_TRUE(D().Viewable(*w)) << "Cancel closed " << row.what;
        EXPECT_TRUE(TakesTheKeys(w, row.what + " after Cancel"));
      }
    }
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "Alt+F4 did not close " << row.what << Shot("alt-f4-open-" + row.what);
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after Alt+F4 closed " + row.what));
  }
  EXPECT_TRUE(ShowIndexPageByItsButton()) << "the index page did not come back";
}

// F1 gives the help in a window by every road that opens it: "Convergence
// Parameters" from Setup > Convergence and from the model editor's "Solve"
// (over the model editor, which holds the input); the Lists window over the
// object editor that shows it, and left open after that editor closed; the
// Application Manager from Setup and from the object editor's "Application". The
// help comes up above the window with the keys and gives them back as it
// closes; Escape then closes the window.
TEST_F(MenusAndHelpKeys, F1GivesTheHelpInAWindowByEveryRoadThatOpensIt) {
  TCloseNewWindows leftovers;
  ConvergenceSeen model;
  ObjectEditorSeen editor;
  std::optional<Window> lists;
  struct Road {
    std::string what;
    std::function<std::optional<Window>()> open;
    std::function<void(Window)> close;
  };
  const auto escape = [](Window w) {
    const Rect r = D().RootRectOf(w);
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(w, 30s)) << "Escape did not close \"" << D().NameOf(w) << "\"";
  };
  const std::vector<Road> roads{
      {"Convergence Parameters from Setup > Convergence",
       [&] {
         return OpenedBy(
             [&] {
               if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 4, "Convergence");
             },
             "Convergence Parameters");
       },
       escape},
      {"Convergence Parameters from the model editor's Solve",
       [&]() -> std::optional<Window> {
         OpenConvergenceParameters(barRect_, model);
         return model.convergence;
       },
       [&](Window w) {
         escape(w);
         for (const auto& back : {model.model, model.editor})
           if (back) escape(*back);
       }},
      {"the Lists window over the object editor",
       [&]() -> std::optional<Window> {
         OpenListsOverTheObjectEditor(barRect_, editor, lists);
         return lists;
       },
       [&](Window) {
         // (The Lists window has the keys: the editor goes by its frame.)
         if (editor.editor) CloseByWindowManager(*editor.editor);
         EXPECT_TRUE(lists && D().Viewable(*lists)) << "the Lists window went with the object editor";
       }},
      {"the Lists window left open after the object editor closed", [&] { return lists; }, CloseByWindowManager},
      {"the Application Manager from Setup > Application Manager", [&] { return ApplicationManagerFromSetup(); },
       escape},
      {"the Application Manager from the object editor's Application",
       [&] { return ApplicationManagerFromTheEditor(editor); },
       [&](Window w) {
         escape(w);
         if (editor.editor) CloseByWindowManager(*editor.editor);
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::optional<Window> w = road.open();
    ASSERT_TRUE(w) << road.what << ": nothing opened";
    WaitPaintedWindow(*w);
    ASSERT_TRUE(TakesTheKeys(w, road.what));
    // (The Lists window stays always on top, also over the help it opens,
    // and so does the spreadsheet's floating "Links" bar where the sheet
    // shows: the program's floats stay over the windows opened after them.)
    std::vector<Window> alwaysOnTop = lists ? std::vector<Window>{*lists} : std::vector<Window>{};
    if (auto links = D().FindNamed([](const std::string& n) { return n == "Links"; }); links && D().Viewable(*links))
      alwaysOnTop.push_back(*links);
    EXPECT_TRUE(HelpComesUpAboveAndTakesInput(*w, road.what, alwaysOnTop));
    road.close(*w);
  }
}

// The steps window of a title document (the guide, the view bar's first red
// button): its "Edit" opens the tree editor "Title Document" at the first
// click of the program's run, over the steps window with the keys, also
// after "Steps" showed a step's pages; Escape closes the editor and the keys
// are the steps window's again. A second "Edit" opens it again.
TEST_F(MenusAndHelpKeys, TheGuidesEditOpensItsEditorAtTheFirstClick) {
  TCloseNewWindows leftovers;
  const Image start = D().WaitStill(30s);
  std::optional<Rect> red;
  for (const Rect& b : ViewBarButtons(start, barRect_)) {
    int n = 0;
    for (int y = b.y; y < b.Bottom(); ++y)
      for (int x = b.x; x < b.Right(); ++x) n += Reddish(start.At(x, y));
    if (n >= 20 && !red) red = b;
  }
  ASSERT_TRUE(red) << "the view bar shows no red button";
  auto guide = OpenedBy([&] { D().Click(red->CentreX(), red->CentreY()); }, "the guide");
  ASSERT_TRUE(guide);
  ASSERT_TRUE(TakesTheKeys(guide, "the guide"));
  const Rect gr = D().RootRectOf(*guide);
  // Its buttons right of its title: "Steps", "pic", "Edit".
  const Image img = D().WaitStill(gr, 30s);
  const int top = CaptionBottom(img, gr);
  std::vector<Rect> words = WordRow(img, {gr.x + gr.w / 2, top, gr.w / 2 - 4, 40}, 3);
  ASSERT_GE(words.size(), 3u) << "the guide shows no row of buttons" << Shot("guide-buttons");
  const Rect steps = words[words.size() - 3], edit = words.back();
  for (const std::string way : {"Edit", "Steps, then Edit", "Edit again"}) {
    SCOPED_TRACE(way);
    if (way == "Steps, then Edit") {
      D().MoveTo(steps.CentreX(), steps.CentreY());
      D().Click(steps.CentreX(), steps.CentreY());
      D().WaitStill(gr, 30s);
    }
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(edit.CentreX(), edit.CentreY());
    D().Click(edit.CentreX(), edit.CentreY());
    auto editor = WaitNew(known, "Title Document", 30s);
    ASSERT_TRUE(editor) << "\"Edit\" opened no tree editor" << Shot("guide-edit-" + way);
    WaitPaintedWindow(*editor);
    EXPECT_TRUE(StaysOnTop(*editor, "the tree editor"));
    EXPECT_TRUE(KeyLandsIn(editor, "Down", "the tree editor"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the tree editor";
    EXPECT_TRUE(TakesTheKeys(guide, "the guide after its editor closed"));
  }
  CloseByWindowManager(*guide);
}

// The Application Manager has one size by every road that opens it: its
// client 640 x 480, centred on the screen, from Setup > Application Manager
// and from the object editor's "Application" (over the editor, which holds
// the input), the first time and again.
TEST_F(MenusAndHelpKeys, TheApplicationManagerHasOneSizeByEveryRoad) {
  TCloseNewWindows leftovers;
  ObjectEditorSeen editor;
  struct Road {
    std::string what;
    std::function<std::optional<Window>()> open;
  };
  const auto fromSetup = [&] { return ApplicationManagerFromSetup(); };
  const auto fromTheEditor = [&] { return ApplicationManagerFromTheEditor(editor); };
  // (The tool box shown and the time graph the user's window: the manager
  // hides the tool box as it comes up.)
  const auto fromTheGraph = [&]() -> std::optional<Window> {
    if (!ShownToolBox()) ADD_FAILURE() << "the view bar's \"T\" showed no tool box";
    if (auto graph = Largest(" "); !graph || !ClickInto(*graph, "the time graph")) return std::nullopt;
    return fromSetup();
  };
  const std::vector<Road> roads{{"Setup > Application Manager from the time graph", fromTheGraph},
                                {"the object editor's Application", fromTheEditor},
                                {"Setup > Application Manager", fromSetup},
                                {"Setup > Application Manager from the time graph again", fromTheGraph},
                                {"the object editor's Application again", fromTheEditor}};
  std::optional<Rect> size;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    if (road.what.rfind("Setup", 0) == 0 && editor.editor && D().Viewable(*editor.editor))
      CloseByWindowManager(*editor.editor);
    const std::optional<Window> manager = road.open();
    ASSERT_TRUE(manager);
    ASSERT_EQ(D().NameOf(*manager), "Application Manager");
    SettleProgram();
    // (Without a window manager the window draws its own frame around its
    // client: the first road's size is the size by every road.)
    const Rect r = D().RootRectOf(*manager);
    if (!size) size = r;
    EXPECT_EQ(r.w, WithWm() ? 640 : size->w) << road.what << ": the Application Manager at " << r.Text();
    EXPECT_EQ(r.h, WithWm() ? 480 : size->h) << road.what << ": the Application Manager at " << r.Text();
    // (Centred: its frame, or its client where the window manager's frame
    // was not known yet as it first showed.)
    const Rect f = D().FrameRectOf(*manager), screen = D().Screen();
    EXPECT_NEAR(f.CentreX(), screen.CentreX(), 13) << road.what << ": its frame at " << f.Text();
    EXPECT_NEAR(f.CentreY(), screen.CentreY(), 13) << road.what << ": its frame at " << f.Text();
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*manager, 30s)) << "Escape did not close the Application Manager";
  }
  if (editor.editor && D().Viewable(*editor.editor)) CloseByWindowManager(*editor.editor);
}

// Every kind of menu the program shows chooses an item by its letter, by
// the same rule: an item's "&" letter, else its first letter; one match is
// chosen, several are highlighted in turn (Return chooses). The main
// window's skin-drawn menu bar, the Lists window's plain menu bar, a view's
// pop-up menu by the menu key, the report writer's by the right button, the
// web window's skin-drawn one by the right button, and an edit control's own
// menu (the system's kind). After the letter the item's window comes up
// with the keys; left by Escape, the keys are back where the user was.
TEST_F(MenusAndHelpKeys, EveryKindOfMenuChoosesAnItemByItsLetter) {
  TCloseNewWindows leftovers;
  // (The spreadsheet's floating "Links" bar, which stays over the windows
  // opened after it, would cover the writer's first letters: it goes with
  // the spreadsheet.)
  if (auto sheet = D().FindNamed([](const std::string& n) { return n == "Spreadsheet"; })) CloseByWindowManager(*sheet);
  ObjectEditorSeen editor;
  std::optional<Window> lists;
  struct MenuKind {
    std::string what;
    std::function<std::optional<Window>()> find;
    // Puts the user in the window and opens its menu.
    std::function<void(Window)> open;
    std::vector<std::string> letters;
    std::string opens;  // the name of the window the item opens
    // Where letters typed after show, if they do.
    std::function<std::optional<Rect>(Window)> text = {};
    // Puts the window away after its row (none: it stays).
    std::function<void(Window)> close = {};
  };
  const auto writerText = [](Window w) { return WriterText(D().RootRectOf(w)); };
  // The user in the index page (a click low on its page, away from its
  // links), then its menu opened there by the road given.
  const auto indexPageMenu = [](std::function<void(int x, int y)> road) {
    return [road](Window w) {
      const Rect r = D().RootRectOf(w);
      WaitPaintedWindow(w);
      const int x = r.x + r.w / 2, y = r.Bottom() - 40;
      D().MoveTo(x, y);
      D().Click(x, y);
      ASSERT_TRUE(TakesTheKeys(w, "the index page clicked"));
      road(x, y);
    };
  };
  const std::vector<MenuKind> kinds{
      {"the main window's menu bar (Alt+S, q: Quorlix Setup)",
       [&] { return main_; },
       [&](Window) {
         ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
         D().Key("s", {"Alt_L"});
       },
       {"q"},
       "Setup"},
      {"the Lists window's menu bar (Alt+L, n)",
       [&]() -> std::optional<Window> {
         OpenListsOverTheObjectEditor(barRect_, editor, lists);
         return lists;
       },
       [&](Window w) {
         // (A click on its menu bar right of its titles.)
         const Rect r = D().RootRectOf(w);
         const int y = ContentTop(D().WaitStill(r, 30s), r) + 9;
         D().MoveTo(r.Right() - 30, y);
         D().Click(r.Right() - 30, y);
         ASSERT_TRUE(TakesTheKeys(w, "the Lists window clicked on its menu bar"));
         D().Key("l", {"Alt_L"});
       },
       {"n"},
       "New List",
       {},
       [&](Window w) {
         CloseByWindowManager(w);
         if (editor.editor && D().Exists(*editor.editor)) CloseByWindowManager(*editor.editor);
       }},
      {"the time graph's pop-up menu by the menu key (s, s, Return)",
       [] { return Largest(" "); },
       [](Window w) {
         const Rect r = D().RootRectOf(w);
         D().MoveTo(r.CentreX(), r.CentreY());
         D().Click(r.CentreX(), r.CentreY());
         ASSERT_TRUE(TakesTheKeys(w, "the time graph clicked"));
         D().Key("Menu");
       },
       // ("Specification" and "Screen Location" begin with it.)
       {"s", "s", "Return"},
       "Screen Location"},
      {"the report writer's pop-up menu by the right button (s)",
       [&] { return OpenReportWriter(barRect_); },
       [&](Window w) {
         const Rect t = *writerText(w);
         D().MoveTo(t.CentreX(), t.CentreY());
         D().Click(t.CentreX(), t.CentreY());
         ASSERT_TRUE(TakesTheKeys(w, "the report writer clicked in its text"));
         D().Click(t.CentreX(), t.CentreY(), 3);
       },
       {"s"},
       "Screen Location",
       writerText,
       [&](Window w) { CloseNewWriter(leftovers, w); }},
      {"the index page's skin-drawn pop-up menu by the right button (s, Return)",
       [&] { return ShowIndexPageByItsButton(); },
       indexPageMenu([](int x, int y) { D().Click(x, y, 3); }),
       // ("Screen Location" and "Specify" begin with it.)
       {"s", "Return"},
       "Screen Location"},
      {"the index page's skin-drawn pop-up menu by the menu key (s, Return)",
       [&] { return ShowIndexPageByItsButton(); },
       indexPageMenu([](int, int) { D().Key("Menu"); }),
       {"s", "Return"},
       "Screen Location"},
      {"the index page's skin-drawn pop-up menu by Shift+F10 (s, Return)",
       [&] { return ShowIndexPageByItsButton(); },
       indexPageMenu([](int, int) { D().Key("F10", {"Shift_L"}); }),
       {"s", "Return"},
       "Screen Location"},
  };
  for (const MenuKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    const std::optional<Window> w = kind.find();
    ASSERT_TRUE(w) << kind.what << ": its window did not show";
    WaitPaintedWindow(*w);
    const size_t before = D().Popups().size();
    kind.open(*w);
    if (HasFatalFailure()) return;
    const std::optional<Window> popup = WaitNewPopup(before);
    ASSERT_TRUE(popup) << "no menu opened" << Shot("letter-nomenu-" + kind.what);
    WaitPaintedWindow(*popup);
    const std::vector<Window> known = D().NamedWindows();
    for (const std::string& k : kind.letters) D().Key(k);
    const std::optional<Window> opened =
        WaitNewWindow(known, 30s, [&](const std::string& n) { return n == kind.opens; });
    EXPECT_TRUE(opened) << "the letters chose no item: \"" << kind.opens << "\" did not open"
                        << Shot("letter-nothing-" + kind.what);
    if (!opened) {
      for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
      WaitFor([&] { return D().Popups().size() <= before; }, 30s);
      if (kind.close) kind.close(*w);
      continue;
    }
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s)) << "the menu stayed open";
    WaitPaintedWindow(*opened);
    EXPECT_TRUE(TakesTheKeys(opened, "\"" + kind.opens + "\"")) << Shot("letter-opened-" + kind.what);
    D().Key("Escape");
    if (!D().WaitGone(*opened, 15s)) {
      ADD_FAILURE() << "Escape did not leave \"" << kind.opens << "\"";
      D().SendDeleteWindow(*opened);
      D().WaitGone(*opened, 30s);
    }
    EXPECT_TRUE(TakesTheKeys(w, kind.what + " after \"" + kind.opens + "\" was left"));
    if (kind.text) {
      const Rect text = *kind.text(*w);
      const int ink = DarkPixels(D().WaitStill(30s), text);
      D().Type("WWW");
      EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > ink + 40; }, 10s))
          << "letters typed did not show in the text" << Shot("letter-typed-" + kind.what);
    } else {
      EXPECT_TRUE(KeyLandsIn(w, "Shift_L", kind.what + " after \"" + kind.opens + "\" was left"));
    }
    if (kind.close) kind.close(*w);
  }

  // The system's own kind: the edit's menu in "Screen Location" (the time
  // graph's), by the right button on its Bottom edit, by Shift+F10 and by
  // the menu key. "s" begins "Select &All" and no item has it as its "&"
  // letter: the edit's value shows selected, and a key typed then reaches
  // the edit.
  const std::optional<Window> graph = Largest(" ");
  ASSERT_TRUE(graph);
  auto place = OpenScreenLocation(*graph);
  ASSERT_TRUE(place);
  const Rect pr = D().RootRectOf(*place);
  const Image shot = WaitPaintedWindow(*place);
  // (The Bottom edit: the last of the four in a row, 226 pixels down the
  // dialog's client area; its number "0.xxxx".)
  const int x = pr.x + 308 + 22, y = ContentTop(shot, pr) + 226 + 11;
  const Rect edit{pr.x + 310, y - 6, 60, 12};
  D().MoveTo(x, y);
  D().Click(x, y);
  const auto highlighted = [&](const Image& img) {
    int n = 0;
    for (int yy = edit.y; yy < edit.Bottom(); ++yy)
      for (int xx = edit.x; xx < edit.Right(); ++xx) {
        const std::uint32_t c = img.At(xx, yy);
        if ((c & 0xff) > ((c >> 16) & 0xff) + 60) ++n;
      }
    return n;
  };
  for (const std::string road : {"the right button", "Shift+F10", "the menu key"}) {
    SCOPED_TRACE("the edit's menu by " + road);
    const size_t popups = D().Popups().size();
    if (road == "the right button")
      D().Click(x, y, 3);
    else if (road == "Shift+F10")
      D().Key("F10", {"Shift_L"});
    else
      D().Key("Menu");
    const std::optional<Window> menu = WaitNewPopup(popups);
    ASSERT_TRUE(menu) << road << " on the edit showed no menu" << Shot("letter-edit-nomenu-" + road);
    WaitPaintedWindow(*menu);
    D().Key("s");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= popups; }, 30s))
        << "\"s\" chose nothing in the edit's menu" << Shot("letter-edit-stays-" + road);
    for (int i = 0; i < 3 && D().Popups().size() > popups; ++i) D().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return highlighted(D().Grab()) > 100; }, 10s))
        << "\"s\" did not select the edit's value" << Shot("letter-edit-unselected-" + road);
    // (End, typed in the edit, leaves the value unselected.)
    D().Key("End");
    EXPECT_TRUE(WaitFor([&] { return highlighted(D().Grab()) < 20; }, 10s))
        << "End typed did not reach the edit" << Shot("letter-edit-end-" + road);
  }
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*place, 30s)) << "OK did not leave \"Screen Location\"";
  EXPECT_TRUE(TakesTheKeys(graph, "the time graph after \"Screen Location\""));
}

// Every window's pop-up menu opens by the right button, by the menu key and
// by Shift+F10, the same menu each time, where the user works in it: the
// tool box's (on its log), the data grid's (on a cell), the editors' "Help"
// (the equation editor's listing, the model editor's members list and its
// face, the project editor's experiments, the experiment editor, the time
// view's editor and its grid), the project editor's views' (by the keys on
// a row), and the object editor's: its tree's, its cross-reference list's
// and, by the right button on its face, its own "Help". The keys' menu
// shows its first item highlighted, and opens on the current cell, the
// current row, the token at the equation editor's cursor. After each, the
// keys are where the user was: a key typed there shows.
TEST_F(MenusAndHelpKeys, EveryWindowsPopUpMenuOpensByTheRightButtonTheMenuKeyAndShiftF10) {
  TCloseNewWindows leftovers;
  // The tool box, shown by the view bar's "T" where it is not on the screen.
  if (!ToolBoxShown()) {
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    ASSERT_FALSE(buttons.empty()) << "the view bar shows no buttons";
    D().Click(buttons[0].CentreX(), buttons[0].CentreY());
  }
  ASSERT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s)) << "\"T\" showed no tool box";
  {
    const Window box = *ToolBoxShown();
    const Rect r = D().RootRectOf(box);
    const int top = ContentTop(WaitPaintedWindow(box), r);
    // (Its log: right of the solve column, which starts at the left when
    // floating, below the strips.)
    const std::pair<int, int> log{r.x + r.w / 2 + 120, top + (r.h > 100 ? 64 : 24)};
    ExpectPopupByEachRoad(box, {"the tool box's log", log, log});
  }
  // A cell of the data grid "National Accounts" (the view bar's fourth
  // button): Govt of the third period.
  {
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    ASSERT_GE(buttons.size(), 4u) << "the view bar shows too few buttons";
    D().Click(buttons[3].CentreX(), buttons[3].CentreY());
    const std::optional<Window> grid = WaitDataGrid();
    ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid";
    DataGridSeen cells;
    ASSERT_TRUE(SeeDataGrid(WaitPaintedWindow(*grid), D().RootRectOf(*grid), cells));
    const Rect govt = cells.TextArea(4, 2);
    const std::pair<int, int> cell{govt.CentreX(), govt.CentreY()};
    // (A click on the current cell opens its editor, whose menu is its own:
    // the right button asks on another cell, and Down and Up move off it.)
    const Rect income = cells.TextArea(1, 0);
    ExpectPopupByEachRoad(
        *grid, {"a cell of the data grid", cell, {income.CentreX(), income.CentreY()}, {"Down", "Up"}, {}, govt});
  }

  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Window editor = *seen.editor;
  // The first object of a page, opened by a double click.
  const auto openFirst = [&](size_t page, const std::string& what) -> std::optional<Window> {
    if (!ShowObjectEditorPage(editor, page)) {
      ADD_FAILURE() << "the object editor shows no page button for " << what;
      return std::nullopt;
    }
    const std::vector<Rect> rows = TreeRows(editor);
    if (rows.empty()) {
      ADD_FAILURE() << "the object editor's page shows no object for " << what;
      return std::nullopt;
    }
    return OpenedBy(
        [&] {
          D().MoveTo(rows[0].CentreX(), rows[0].CentreY());
          D().Click(rows[0].CentreX(), rows[0].CentreY());
          D().DoubleClick(rows[0].CentreX(), rows[0].CentreY());
        },
        what);
  };
  struct EditorRow {
    std::string what;
    size_t page;
    // Where the user works in it, from its rectangle and the top of its content.
    std::function<std::vector<PopupPlace>(Window, const Rect&, int top)> places;
  };
  const std::vector<EditorRow> editors{
      {"the equation editor", 3,
       [](Window, const Rect& r, int top) -> std::vector<PopupPlace> {
         // Its listing, on the token the cursor's yellow marks (the first
         // at the opening): "a" moves the cursor on.
         const Rect listing{r.x, top, r.w / 2, 160};
         const Image img = D().WaitStill(r, 30s);
         const auto yellow = [](std::uint32_t c) {
           return ((c >> 16) & 0xff) > 200 && ((c >> 8) & 0xff) > 200 && (c & 0xff) < 80;
         };
         const std::vector<Rect> columns = Clusters(img, listing, true, 2, yellow);
         if (columns.empty()) {
           ADD_FAILURE() << "the equation editor shows no cursor" << Shot("popup-equation-editor");
           return {};
         }
         const std::vector<Rect> rows = Clusters(img, columns.front(), false, 1, yellow);
         const std::pair<int, int> token{columns.front().CentreX(), rows.front().CentreY()};
         const Rect tokenArea{columns.front().x, rows.front().y, columns.front().w, rows.front().h};
         return {{"the equation editor's listing", token, token, {"a"}, listing, tokenArea}};
       }},
      {"the model editor", 2,
       [](Window, const Rect& r, int top) -> std::vector<PopupPlace> {
         // Its members list (below its rows, which Down walks) and its face
         // under the button row.
         const std::pair<int, int> list{r.x + r.w / 2, top + 300};
         const Rect rows{r.x + 8, top + 20, r.w / 2, 140};
         return {{"the model editor's members list", list, list, {"Down", "Up"}, rows},
                 {"the model editor's face", list, {r.x + r.w * 3 / 8, r.Bottom() - 100}, {"Down", "Up"}, rows}};
       }},
      {"the project editor", 0,
       [](Window, const Rect& r, int top) -> std::vector<PopupPlace> {
         // Its experiments list, a quarter of its width right of the views.
         const std::pair<int, int> list{r.x + r.w / 2 + r.w / 8, top + 300};
         std::vector<PopupPlace> places{
             {"the project editor's experiments", list, list, {"Down", "Up"}, Rect{r.x + r.w / 2, top, r.w / 4, 160}}};
         // Its rows, the views' and the experiments', each with its coloured
         // letter at its left: the second of each clicked, the keys' menu
         // opens on it (the right button on a view places the view instead).
         const Image img = D().WaitStill(r, 30s);
         const auto coloured = [](std::uint32_t c) {
           const int red = (c >> 16) & 0xff, green = (c >> 8) & 0xff, blue = c & 0xff;
           return std::max({red, green, blue}) - std::min({red, green, blue}) > 60;
         };
         for (const auto& [what, x] : {std::pair<std::string, int>{"the project editor's views, a row", r.x + 2},
                                       {"the project editor's experiments, a row", r.x + r.w / 2 + 2}}) {
           const std::vector<Rect> icons = Clusters(img, {x, top + 40, 24, 200}, false, 1, coloured);
           if (icons.size() < 2) {
             ADD_FAILURE() << what << ": the list shows too few rows" << Shot("popup-project-rows");
             continue;
           }
           const Rect row{x, icons[1].y - 2, r.w / 4 - 8, icons[1].h + 4};
           const std::pair<int, int> at{icons[1].Right() + 30, icons[1].CentreY()};
           places.push_back({what, at, at, {"Down", "Up"}, {}, row, what.find("views") == std::string::npos});
         }
         return places;
       }},
      {"the experiment editor", 1,
       [](Window, const Rect& r, int top) -> std::vector<PopupPlace> {
         const std::pair<int, int> face{r.x + r.w / 2, top + 130};
         return {{"the experiment editor", face, face}};
       }},
      {"the time view's editor", 5,
       [](Window, const Rect& r, int top) -> std::vector<PopupPlace> {
         // Its grid of series: the first row (Down walks them), and its
         // empty part below.
         const std::pair<int, int> row{r.x + 72, top + 62};
         return {{"the time view's editor",
                  row,
                  {r.x + r.w / 2, top + 170},
                  {"Down"},
                  Rect{r.x + 8, top + 40, r.w - 16, 80}}};
       }},
  };
  for (const EditorRow& row : editors) {
    SCOPED_TRACE(row.what);
    const std::optional<Window> w = openFirst(row.page, row.what);
    if (!w) continue;
    const Rect r = D().RootRectOf(*w);
    const int top = ContentTop(D().WaitStill(r, 30s), r);
    for (const PopupPlace& place : row.places(*w, r, top)) ExpectPopupByEachRoad(*w, place);
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "Escape did not close " << row.what;
    ASSERT_TRUE(TakesTheKeys(editor, "the object editor after " + row.what));
  }

  // The object editor's own menus: its tree's (on the Equations page) and
  // its cross-reference list's, each its own; its face's "Help" by the right
  // button (its controls that hold the keys have menus of their own).
  ASSERT_TRUE(ShowObjectEditorPage(editor, 3));
  const std::vector<Rect> nodes = TreeRows(editor);
  ASSERT_FALSE(nodes.empty()) << "the object editor's Equations page shows no equation";
  const Rect er = D().RootRectOf(editor);
  const int top = ContentTop(D().WaitStill(er, 30s), er);
  const std::pair<int, int> node{nodes[0].CentreX(), nodes[0].CentreY()};
  ExpectPopupByEachRoad(
      editor, {"the object editor's tree", node, node, {"Down"}, Rect{er.x + 8, nodes[0].y - 4, er.w / 2 - 24, 120}});
  const std::pair<int, int> list{er.x + er.w * 3 / 4, er.y + er.h / 2};
  ExpectPopupByEachRoad(editor, {"the object editor's cross-reference list", list, list});
  const size_t before = D().Popups().size();
  D().MoveTo(er.Right() - 240, top + 50);
  D().Click(er.Right() - 240, top + 50, 3);
  const std::optional<Window> help = WaitNewPopup(before);
  ASSERT_TRUE(help) << "the right button on the object editor's face opened no menu" << Shot("popup-object-editor");
  const Rect hr = D().RootRectOf(*help);
  EXPECT_EQ(MenuRows(WaitPaintedWindow(*help), hr).size(), 1u) << "its menu is not the one \"Help\"";
  D().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s));
  EXPECT_TRUE(KeyLandsIn(editor, "Shift_L", "the object editor after its menu closed"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(editor, 30s)) << "Escape did not close the object editor";
}

// Alt and a letter open the main window's menu wherever the keys are in a
// window without a menu bar of its own: a cell of the data grid "National
// Accounts", the time graph, the index page, the tool box's model date (an
// edit) and its log. The menu opens under its title, the control keeps what
// it had (the cell opens no editor holding the letter), Escape closes the
// menu, the main window's bar does not keep the keyboard (no title
// highlighted), and a key typed then lands where the user was: in the grid
// it starts the cell's editor. So also after Alt+F and Right to Setup, and
// from the grid after Left and Right, Escape twice, and a click beside the cells
// that closes the menu; the bar then opens its menus by a click and by Alt
// and a letter. From the grid, Alt+S and "a" open the Application Manager;
// left by Escape, the keys are the grid's again.
TEST_F(MenusAndHelpKeys, AltAndALetterOpenTheMainWindowsMenuWhereverTheKeysAre) {
  TCloseNewWindows leftovers;
  const std::vector<Rect> mainTitles = BarTitles(*main_, 6);
  ASSERT_EQ(mainTitles.size(), 6u) << "the main window's menu bar shows other titles";
  const Rect setupTitle = TitleBand(D().WaitStill(mainRect_, 30s), mainTitles[1]);

  // The index page by its button on the view bar (which puts the tool box
  // away), the data grid by the fourth, and the grid's Govt cell of
  // the third period (the cell's editor, where it opens, shows what it holds).
  const std::optional<Window> page = ShowIndexPageByItsButton();
  ASSERT_TRUE(page);
  WaitPaintedWindow(*page);
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 4u) << "the view bar shows too few buttons";
  if (!DataGridShown()) D().Click(buttons[3].CentreX(), buttons[3].CentreY());
  const std::optional<Window> grid = WaitDataGrid();
  ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid";
  DataGridSeen cells;
  const Rect gr = D().RootRectOf(*grid);
  ASSERT_TRUE(SeeDataGrid(WaitPaintedWindow(*grid), gr, cells));
  const Rect govt = cells.TextArea(4, 2);
  // The tool box, by the view bar's "T" where it is not on the screen.
  if (!ToolBoxShown()) D().Click(buttons[0].CentreX(), buttons[0].CentreY());
  ASSERT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s)) << "\"T\" showed no tool box";
  const Window box = *ToolBoxShown();
  const Rect br = D().RootRectOf(box);
  const int boxTop = ContentTop(WaitPaintedWindow(box), br);
  const std::optional<Window> graph = Largest(" ");
  ASSERT_TRUE(graph);

  struct Place {
    std::string what;
    Window w;
    std::pair<int, int> at;  // a click here gives the control the keys
    // What shows as it was while the menu is open (none: nothing to see),
    // a key typed after the menu closed, and the area it changes (none: the
    // window keeps the keys).
    std::optional<Rect> keeps = {};
    std::string key = "Shift_L";
    std::optional<Rect> changes = {};
  };
  const Rect pr = D().RootRectOf(*page), tr = D().RootRectOf(*graph);
  // (The tool box first, as "T" left it over the views.)
  const std::vector<Place> places{
      // (The model date's field at the tool box's right end, at its foot
      // under its buttons; its log right of the solve column.)
      {"the tool box's model date", box, {br.Right() - 40, br.Bottom() - 16}},
      {"the tool box's log", box, {br.x + br.w / 2 + 120, boxTop + (br.h > 100 ? 64 : 24)}},
      {"the time graph", *graph, {tr.CentreX(), tr.CentreY()}},
      {"the index page", *page, {pr.x + pr.w / 2, pr.Bottom() - 40}},
      {"a cell of the data grid", *grid, {govt.CentreX(), govt.CentreY()}, govt, "7", govt},
  };
  // The roads: Alt+S; Alt+F and Right to the title beside it (the toolkit's
  // own way there gave the main window the keys); from the grid also Left
  // and Right again, Escape twice, and a click in the grid's window (beside
  // its cells) that closes it.
  struct AltRoad {
    std::string what, letter;
    std::vector<std::string> then;
    std::string close = "Escape";
    bool gridOnly = false;
  };
  const std::vector<AltRoad> roads{
      {"Alt+S", "s", {}},
      {"Alt+F, Right", "f", {"Right"}},
      {"Alt+F, Right, Left, Right, Escape twice", "f", {"Right", "Left", "Right"}, "Escape twice", true},
      {"Alt+F, Right, a click beside the cells", "f", {"Right"}, "click", true},
  };
  for (const Place& place : places)
    for (const AltRoad& road : roads) {
      if (road.gridOnly && !place.keeps) continue;
      SCOPED_TRACE(place.what + ", " + road.what);
      // (The first road from a click there; the next ones from where the
      // keys are after it: a click on the grid's current cell opens its
      // editor.)
      if (&road == &roads.front()) {
        D().MoveTo(place.at.first, place.at.second);
        D().Click(place.at.first, place.at.second);
      }
      ASSERT_TRUE(TakesTheKeys(place.w, place.what + " with the keys"));
      const Image before = D().WaitStill(30s);
      const size_t popups = D().Popups().size();
      // (Each key once the menu it goes to shows: the keys go to the menu
      // only while one is open.)
      const auto menuUnder = [&](int title) {
        std::optional<Window> menu;
        WaitFor(
            [&] {
              const std::vector<Window> open = D().Popups();
              menu = open.size() > popups ? std::optional<Window>(open.back()) : std::nullopt;
              return menu && TitleUnder(*menu, mainTitles) == title;
            },
            30s);
        return menu;
      };
      D().Key(road.letter, {"Alt_L"});
      int title = road.letter == "s" ? 1 : 0;
      for (const std::string& k : road.then) {
        menuUnder(title);
        D().Key(k);
        title += k == "Right" ? 1 : -1;
      }
      const std::optional<Window> menu = menuUnder(title);
      EXPECT_TRUE(menu) << road.what << " opened no menu" << Shot("alt-s-" + place.what);
      if (menu) {
        WaitPaintedWindow(*menu);
        EXPECT_EQ(TitleUnder(*menu, mainTitles), 1)
            << road.what << " opened a menu at " << D().RootRectOf(*menu).Text();
      }
      if (place.keeps) {
        EXPECT_LT(ChangedPixels(before, D().Grab(), *place.keeps), 5)
            << place.what << " changed as " << road.what << " was typed" << Shot("alt-s-changed-" + place.what);
      }
      if (road.close == "click") {
        // (On the grid's empty part right of its columns.)
        D().MoveTo(gr.x + gr.w * 3 / 4, place.at.second);
        D().Click(gr.x + gr.w * 3 / 4, place.at.second);
      } else {
        for (int i = 0; i < 3 && D().Popups().size() > popups; ++i) D().Key("Escape");
      }
      EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= popups; }, 30s)) << "the menu stayed open";
      if (road.close == "Escape twice") D().Key("Escape");
      EXPECT_TRUE(TakesTheKeys(place.w, place.what + " after the menu closed"));
      const Image still = D().WaitStill(30s);
      EXPECT_LT(HighlightPixels(still, setupTitle), 10)
          << "the main window's bar kept the keyboard" << Shot("alt-s-bar-" + place.what);
      if (place.changes) {
        D().Key(place.key);
        EXPECT_TRUE(WaitFor([&] { return ChangedPixels(still, D().Grab(), *place.changes) > 10; }, 10s))
            << "\"" << place.key << "\" typed after the menu closed did not reach " << place.what
            << Shot("alt-s-typed-" + place.what);
        D().Key("Escape");  // (the cell's editor leaves the cell as it was)
        EXPECT_TRUE(WaitFor([&] { return ChangedPixels(still, D().Grab(), *place.changes) < 5; }, 10s));
      } else {
        EXPECT_TRUE(KeyLandsIn(place.w, place.key, place.what + " after the menu closed"));
      }
    }

  // The main window's bar works on: a click on its Views title opens that
  // menu, and so does Alt+V from the grid's cell.
  {
    const size_t popups = D().Popups().size();
    D().MoveTo(mainTitles[2].CentreX(), mainTitles[2].CentreY());
    D().Click(mainTitles[2].CentreX(), mainTitles[2].CentreY());
    const std::optional<Window> views = WaitNewPopup(popups);
    EXPECT_TRUE(views && TitleUnder(*views, mainTitles) == 2)
        << "a click on Views opened no menu under it" << Shot("bar-dead-click");
    for (int i = 0; i < 3 && D().Popups().size() > popups; ++i) D().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= popups; }, 30s)) << "Escape left Views open";
    D().Key("Escape");
    D().MoveTo(govt.CentreX(), govt.CentreY());
    D().Click(govt.CentreX(), govt.CentreY());
    ASSERT_TRUE(TakesTheKeys(grid, "the data grid after a click in its cell"));
    D().Key("v", {"Alt_L"});
    const std::optional<Window> again = WaitNewPopup(popups);
    EXPECT_TRUE(again && TitleUnder(*again, mainTitles) == 2)
        << "Alt+V in the grid opened no menu under Views" << Shot("bar-dead-alt-v");
    for (int i = 0; i < 3 && D().Popups().size() > popups; ++i) D().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= popups; }, 30s)) << "Escape left Views open";
    EXPECT_TRUE(TakesTheKeys(grid, "the data grid after Views closed"));
  }

  // Alt+S, "a" from the grid's cell: the Application Manager, with the keys.
  D().MoveTo(govt.CentreX(), govt.CentreY());
  D().Click(govt.CentreX(), govt.CentreY());
  ASSERT_TRUE(TakesTheKeys(grid, "the data grid after a click in its cell"));
  const Image before = D().WaitStill(30s);
  const std::vector<Window> known = D().NamedWindows();
  D().Key("s", {"Alt_L"});
  ASSERT_TRUE(WaitNewPopup()) << "Alt+S opened no menu in the data grid";
  D().Key("a");
  const std::optional<Window> manager =
      WaitNewWindow(known, 30s, [](const std::string& n) { return n == "Application Manager"; });
  ASSERT_TRUE(manager) << "Alt+S, \"a\" in the data grid opened no Application Manager" << Shot("alt-s-a");
  WaitPaintedWindow(*manager);
  EXPECT_TRUE(TakesTheKeys(manager, "the Application Manager"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*manager, 30s)) << "Escape did not leave the Application Manager";
  EXPECT_TRUE(TakesTheKeys(grid, "the data grid after the Application Manager"));
  EXPECT_LT(ChangedPixels(before, D().WaitStill(30s), govt), 5) << "the cell changed" << Shot("alt-s-a-cell");
  const Image still = D().WaitStill(30s);
  D().Key("7");
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(still, D().Grab(), govt) > 10; }, 10s))
      << "\"7\" typed after the Application Manager did not reach the cell" << Shot("alt-s-a-typed");
  D().Key("Escape");
}

// A menu's letters choose alike however it opened: Views opened by a click
// on its title and by Alt+V (which highlights its first item, "Restart
// Project", also an "r"), then "r", "r": "Reset Data" is highlighted on both
// roads, the second of the items "r" begins.
TEST_F(MenusAndHelpKeys, AMenusLettersChooseAlikeByTheMouseAndByTheKeys) {
  const std::vector<Rect> titles = BarTitles(*main_, 6);
  ASSERT_EQ(titles.size(), 6u) << "the main window's menu bar shows other titles";
  // (The click first: its menu opens with no item highlighted, where its
  // rows are read; the keys' open at the same place.)
  const std::vector<MenuRoad> roads{Click(2), AltAnd("v", 2), F10Then({"v"}, 2)};
  std::vector<Rect> rows;
  for (const MenuRoad& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    const size_t before = D().Popups().size();
    road.open(titles);
    const std::optional<Window> menu = WaitNewPopup(before);
    ASSERT_TRUE(menu) << road.what << " opened no menu";
    const Rect mr = D().RootRectOf(*menu);
    const Image shown = WaitPaintedWindow(*menu);
    if (rows.empty()) rows = MenuRows(shown, mr);
    ASSERT_EQ(rows.size(), 6u) << "Views shows other items";
    D().Key("r");
    D().Key("r");
    const auto highlighted = [&](const Image& img) {
      int best = -1, most = 0;
      for (size_t i = 0; i < rows.size(); ++i) {
        const int n = HighlightPixels(img, {mr.x + 3, rows[i].y, mr.w - 6, rows[i].h});
        if (n > most) most = n, best = static_cast<int>(i);
      }
      return best;
    };
    // ("Restart Project", "Single Views", "Multi-View Screen", "Solve", "Reset Data", "Clear Screen")
    EXPECT_TRUE(WaitFor([&] { return highlighted(D().Grab()) == 4; }, 10s))
        << "\"r\", \"r\" highlighted row " << highlighted(D().Grab()) << Shot("views-rr-" + road.what);
    for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s));
    D().Key("Escape");
  }
}

// On the developer's machine, Test > New ToolBox, chosen by the keys (Alt
// and the menu's first letter, then the item's), opens a further tool box:
// a child window of the main window at 0,400 of its area, 80 pixels high.
// (It lies in the main window, under the views: the check closes the time
// graph that covers that place, so it comes last in the suite.)
TEST_F(MenusAndHelpKeys, TestNewToolBoxOpensAFurtherToolBoxInTheMainWindow) {
  const std::optional<Window> graph = Largest(" ");
  ASSERT_TRUE(graph) << "no time graph";
  const Rect area = D().RootRectOf(*graph);
  CloseByWindowManager(*graph);
  ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  // (Left of the other views, which may cover the rest of it.)
  const Rect place{area.x - 8, area.y + 380, 100, 120};
  const Image before = D().WaitStill(30s);
  const size_t popups = D().Popups().size();
  D().Key("t", {"Alt_L"});
  ASSERT_TRUE(WaitNewPopup(popups)) << "Alt+T opened no menu";
  D().Key("n");
  ASSERT_TRUE(WaitFor([&] { return ChangedPixels(before, D().Grab(), place) > 400; }, 30s))
      << "Test > New ToolBox showed nothing at 0,400 of the main window" << Shot("new-toolbox");
  const Image after = D().WaitStill(30s);
  Rect box{place.Right(), place.Bottom(), 0, 0};
  int right = place.x, bottom = place.y;
  for (int y = place.y; y < place.Bottom(); ++y)
    for (int x = place.x; x < place.Right(); ++x)
      if (before.At(x, y) != after.At(x, y)) {
        box.x = std::min(box.x, x);
        box.y = std::min(box.y, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
  box.w = right - box.x;
  box.h = bottom - box.y;
  EXPECT_NEAR(box.x, area.x, 6) << "the further tool box at " << box.Text() << Shot("new-toolbox");
  EXPECT_NEAR(box.y, area.y + 400, 6) << "the further tool box at " << box.Text();
  EXPECT_NEAR(box.h, 80, 4) << "the further tool box at " << box.Text();
}
