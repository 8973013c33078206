// The desktop test: where the keys go: the window the user opens takes them, and they come back to the window the user was in.
#include "tests/desktop/desktop_fixture.h"

namespace {

// A click in the main window, which raises the windows that belong to it
// where no window manager does, keeps their order among themselves: the
// report writer opened over the web browser stays over it.

// Waits (bounded) until the stacking of the named windows stays as it is
// for a few reads in a row (a window manager's and the program's restacking
// after a click are through); the caret of a text blinking on the screen
// does not keep it waiting, as it keeps the screen's pixels changing.
void WaitStackingStill(Clock::duration timeout) {
  std::vector<Window> last = D().NamedWindows();
  int same = 0;
  WaitFor(
      [&] {
        std::this_thread::sleep_for(100ms);
        const std::vector<Window> now = D().NamedWindows();
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 3;
      },
      timeout);
}

// The report writer closed by the window manager's close: a question it
// asks as it closes (about a report typed in) has the keys and is answered
// "n"; once it is gone the keys are the main window's.
void CloseWriterAnsweringNo(Window writer, std::optional<Window> main) {
  const std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(writer);
  if (SettleProgram(); D().Viewable(writer))
    if (auto ask = WaitNewWindow(known, 30s)) {
      EXPECT_TRUE(TakesTheKeys(ask, "the report writer's question as it closes"));
      D().Key("n");
    }
  EXPECT_TRUE(D().WaitGone(writer, 30s)) << "the report writer did not close";
  EXPECT_TRUE(TakesTheKeys(main, "the main window after the report writer closed"));
}

}  // namespace

TEST_F(SampleApplication, TheWindowTheUserOpensTakesTheKeysAndGivesThemBack) {
  TCloseNewWindows leftovers;
  auto helpWindow = [] {
    return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  };
  // The main window, clicked on its menu bar right of its titles.
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect_);
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  const int gx = titles.back().Right() + 150, gy = titles.back().CentreY();
  auto clickMain = [&] {
    D().WaitStill(30s);
    D().MoveTo(gx, gy);
    D().Click(gx, gy);
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
  };
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;  // the window that should take the keys
  };
  const std::vector<Row> rows{
      {"F1 in the main window",
       [&] {
         clickMain();
         D().Key("F1");
         return helpWindow();
       }},
      {"Help > Help System",
       [&]() -> std::optional<Window> {
         clickMain();
         auto menu = OpenMenu(3, "Help");
         if (!menu) return std::nullopt;
         ChooseRow(*menu, 0, "Help System");
         return helpWindow();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto w = row.open();
    ASSERT_TRUE(w) << row.what << " opened no window";
    WaitPaintedWindow(*w);
    EXPECT_TRUE(TakesTheKeys(w, "the window " + row.what + " opened"));
    // The key Escape typed now is the help window's, not the window under it.
    D().SendDeleteWindow(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s));
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after the window " + row.what + " opened closed"));
  }

  // The report writer opened by the view bar's red button takes the keys:
  // its F2 answers with its box; the box's Escape gives the keys back to the
  // writer, and the writer's F2 answers again.
  Rect button;
  auto writer = OpenReportWriter(barRect_, &button);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer opened by the view bar"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "F2 typed after the view bar's click" : "F2 typed after the box closed");
    const std::vector<Window> known = D().NamedWindows();
    D().Key("F2");
    auto box = WaitNewWindow(known, 30s);
    ASSERT_TRUE(box) << "F2 typed for the report writer opened no box: the key went elsewhere";
    WaitPaintedWindow(*box);
    EXPECT_TRUE(TakesTheKeys(box, "the report writer's box"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*box, 30s)) << "Escape did not close the report writer's box";
    EXPECT_TRUE(D().Viewable(*writer)) << "the Escape meant for the box closed the report writer";
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its box closed"));
  }
  // F1 in the writer: its help, and back.
  D().Key("F1");
  auto help = helpWindow();
  ASSERT_TRUE(help) << "F1 in the report writer opened no help window";
  WaitPaintedWindow(*help);
  EXPECT_TRUE(TakesTheKeys(help, "the help window opened from the report writer"));
  D().SendDeleteWindow(*help);
  EXPECT_TRUE(D().WaitGone(*help, 30s));
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its help closed"));
  // The writer's File Finder (its text's pop-up menu, "File Name"): it takes
  // the keys, its Escape closes it alone, and the keys go back to the
  // writer's text, not to a window the window manager picks: a Space typed
  // then is the writer's (the index page, Space's other taker, keeps its
  // size).
  {
    const Rect wr = D().RootRectOf(*writer);
    auto menu = MenuAt(wr.CentreX(), wr.y + wr.h * 2 / 3);
    ASSERT_TRUE(menu) << "a right click on the report writer's text opened no menu";
    const std::vector<Window> beforeFinder = D().NamedWindows();
    ChooseRow(*menu, 0, "File Name");
    auto finder = WaitNewWindow(beforeFinder, 30s, [](const std::string& n) { return n == "File Finder"; });
    ASSERT_TRUE(finder) << "the writer's \"File Name\" opened no \"File Finder\"";
    WaitPaintedWindow(*finder);
    EXPECT_TRUE(TakesTheKeys(finder, "the writer's File Finder"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*finder, 30s)) << "Escape did not close the File Finder";
    EXPECT_TRUE(D().Viewable(*writer)) << "the Escape meant for the File Finder closed the report writer";
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its File Finder closed"));
    auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; });
    const std::optional<Rect> pageRect = page ? std::optional<Rect>(D().RootRectOf(*page)) : std::nullopt;
    D().Key("space");
    D().WaitStill(30s);
    if (page && pageRect) {
      EXPECT_EQ(D().RootRectOf(*page).Text(), pageRect->Text())
          << "the Space meant for the writer reached the index page";
    }
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after a Space typed in it"));
  }
  // The user goes to the main window, and back by the view bar's button
  // while the writer still shows: it takes the keys again.
  clickMain();
  D().Click(button.CentreX(), button.CentreY());
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer brought back by the view bar"));
  // The writer closes: the keys go to the main window it belongs to, not to
  // a window the window manager picks. (A report typed in by an earlier
  // case is asked about first: its box has the keys, and "n" answers it.)
  CloseWriterAnsweringNo(*writer, main_);

  // The tool box shown by the view bar's "T" takes the keys at once (no
  // click in it); the object editor the bar's "E" opens takes them next, and
  // when its Escape closes it the tool box comes back.
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_FALSE(buttons.empty()) << "the view bar shows no buttons";
  if (ToolBoxShown()) {
    D().Click(buttons[0].CentreX(), buttons[0].CentreY());
    ASSERT_TRUE(WaitFor([&] { return !ToolBoxShown(); }, 30s)) << "the view bar's \"T\" did not hide the tool box";
  }
  D().Click(buttons[0].CentreX(), buttons[0].CentreY());
  ASSERT_TRUE(WaitFor([&] { return ToolBoxShown().has_value(); }, 30s)) << "the view bar's \"T\" showed no tool box";
  EXPECT_TRUE(TakesTheKeys(ToolBoxShown(), "the tool box shown by the view bar's T"));
  D().WaitStill(30s);
  const std::vector<Window> beforeEditor = D().NamedWindows();
  D().Click(barRect_.Right() - 57, barRect_.CentreY());
  auto editor = WaitNewWindow(beforeEditor, 30s, [](const std::string& n) { return n == "Object Editor"; });
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  WaitPaintedWindow(*editor);
  EXPECT_TRUE(TakesTheKeys(editor, "the object editor opened by the view bar"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
  EXPECT_TRUE(WaitFor([&] { return ToolBoxShown().has_value(); }, 30s))
      << "the tool box did not come back when the object editor closed";
}

// The names row dialog takes the keys at every opening, in one run of the
// object editor and in the next: letters typed at once land in its first
// field, "Short Name", also after the user left the keys in another field
// the time before.
TEST_F(SampleApplication, TheNamesRowDialogTakesTheKeysAtEveryOpening) {
  CloseWhenDone done{{"Names", "Object Editor"}};
  // The Variables page's "Names" button, found in the first run (the next
  // run may open on the page it was left at).
  std::optional<Rect> namesButton;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the object editor's first run" : "the object editor's next run");
    const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
    auto editor = seen.editor;
    ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
    const Rect er = seen.rect;
    Image img = seen.img;
    const std::vector<Rect> words = seen.pages;
    ASSERT_GE(words.size(), 12u) << "the object editor shows no row of page buttons";
    Rect namesBefore = words[words.size() - 3];
    if (!namesButton) {
      // (The editor opens on the page it was left at, which may be the
      // Variables page: "Names" is measured on the Projects page first.)
      D().Click(words[0].CentreX(), words[0].CentreY());  // " Projects"
      const std::vector<Rect> row = WordRow(D().WaitStill(er, 30s), {er.x, er.y, er.w, 90}, 12);
      if (row.size() >= 3) namesBefore = row[row.size() - 3];
    }
    D().Click(words[4].CentreX(), words[4].CentreY());  // " Variables"
    auto namesNow = [&](const Image& shot) {
      const std::vector<Rect> row = WordRow(shot, {er.x, er.y, er.w, 90}, 12);
      return row.size() >= 3 ? row[row.size() - 3] : Rect{};
    };
    if (!namesButton) {
      WaitFor([&] { return namesNow(D().Grab()).x > namesBefore.x + 40; }, 30s);
      namesButton = namesNow(D().WaitStill(er, 30s));
      ASSERT_GT(namesButton->x, namesBefore.x + 40) << "the Variables page shows no \"Names\" button";
    }
    D().WaitStill(er, 30s);
    const Rect names = *namesButton;
    const NamesListSeen namesList = OpenNamesList(names);
    const std::optional<Window> list = namesList.list;
    ASSERT_TRUE(list);
    const std::vector<Rect>& rows = namesList.rows;
    ASSERT_GE(rows.size(), 2u) << "the names list shows no variable";
    std::vector<Window> known;
    for (int opening = 0; opening < 2; ++opening) {
      SCOPED_TRACE(opening == 0 ? "the row dialog's first opening" : "the row dialog's next opening");
      known = D().NamedWindows();
      D().DoubleClick(rows[1].CentreX(), rows[1].CentreY());
      auto row = WaitNew(known, "Names", 30s);
      ASSERT_TRUE(row) << "a double click on a name opened no row dialog";
      const Rect rr = D().RootRectOf(*row);
      const Image shot = WaitPaintedWindow(*row);
      EXPECT_TRUE(TakesTheKeys(row, "the names row dialog"));
      // Its first field, "Short Name" (140, 8 in its client area, 110 x 22),
      // takes the letters at every opening, also after the user left the
      // keys in "Help File" the time before.
      const int top = ContentTop(shot, rr);
      const Rect shortName{rr.x + 140, top + 8, 110, 22};
      const Image before = D().WaitStill(rr, 30s);
      D().Type("qq");
      EXPECT_TRUE(WaitFor([&] { return ChangedPixels(before, D().Grab(), shortName) > 20; }, 30s))
          << "letters typed into the names row dialog did not land in its \"Short Name\"" << Shot("names-row-typed");
      // Two Tabs: the keys in "Help File" as the dialog goes.
      if (opening == 0) {
        D().Key("Tab");
        D().Key("Tab");
      }
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*row, 30s)) << "Escape did not close the names row dialog";
      EXPECT_TRUE(D().Viewable(*list)) << "the Escape meant for the row dialog closed the names list";
      EXPECT_TRUE(TakesTheKeys(list, "the names list after its row dialog closed"));
    }
    CloseByWindowManager(*list);
    D().MoveTo(er.CentreX(), er.CentreY());
    D().Key("Escape");
    if (!D().WaitGone(*editor, 30s)) CloseByWindowManager(*editor);
  }
}

// ---- the keys go back to the window under a dock bar's "»" pop-up ------------------------

// The report writer narrowed until its tool bar's buttons do not fit shows
// "»" at the bar's end; the pop-up it opens takes the keys, and when Escape
// closes it the keys go back to the writer, the window the bar sits on.
TEST_F(SampleApplication, TheKeysGoBackToTheWindowUnderTheMorePopup) {
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  CloseWhenDone done{{"DezoruReveza"}};
  const Image shot = WaitPaintedWindow(*writer);
  Rect wr = D().RootRectOf(*writer);
  const Rect wide = wr;
  const std::vector<Rect> titles = MenuTitles(shot, wr);
  ASSERT_FALSE(titles.empty()) << "the report writer shows no menu bar";
  const std::vector<Rect> words = WordRow(shot, {wr.x, titles[0].Bottom() + 2, std::min(wr.w, 1000), 60}, 8);
  ASSERT_GE(words.size(), 8u) << "the report writer shows no row of tool buttons under its menu";
  const int rowY = words.front().CentreY(), rowTop = words.front().y - 4, rowH = words.front().h + 8;
  // Narrowed to a few of its buttons, as a user drags its side.
  const int narrow = words[3].Right() + 30 - wr.x;
  XResizeWindow(D().Dpy(), *writer, static_cast<unsigned>(narrow), static_cast<unsigned>(wr.h));
  D().Sync();
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*writer).w <= narrow + 2; }, 30s))
      << "the report writer did not narrow; it is " << D().RootRectOf(*writer).Text();
  wr = D().RootRectOf(*writer);
  const Image narrowed = D().WaitStill({wr.x, rowTop, wr.w, rowH}, 30s);
  // "»": the last mark of ink at the bar's right end.
  std::optional<Rect> more;
  for (const Rect& c : Clusters(narrowed, {wr.Right() - 30, rowTop, 28, rowH}, true, 2, Dark)) more = c;
  ASSERT_TRUE(more) << "the narrowed report writer shows no \"»\" at its tool bar's end" << Shot("more-none");
  std::vector<Window> known = D().NamedWindows();
  D().MoveTo(more->CentreX(), rowY);
  D().Click(more->CentreX(), rowY);
  std::optional<Window> popup;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && !OverrideRedirect(w)) popup = w;
        return popup.has_value();
      },
      30s);
  ASSERT_TRUE(popup) << "\"»\" opened no pop-up" << Shot("more-no-popup");
  WaitPaintedWindow(*popup);
  EXPECT_TRUE(TakesTheKeys(popup, "the \"»\" pop-up"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*popup, 30s)) << "Escape left the \"»\" pop-up open";
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its \"»\" pop-up closed")) << Shot("more-closed");
  // The writer gets its width back and closes; a report typed in by an
  // earlier case is asked about first ("n": not kept), so no question is
  // left open for the cases after this one.
  XResizeWindow(D().Dpy(), *writer, static_cast<unsigned>(wide.w), static_cast<unsigned>(wide.h));
  D().Sync();
  WaitFor([&] { return D().RootRectOf(*writer).w >= wide.w - 2; }, 30s);
  const std::vector<Window> beforeClose = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  if (SettleProgram(); D().Viewable(*writer))
    if (auto ask = WaitNewWindow(beforeClose, 30s)) D().Key("n");
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

// The report writer's formatting bar, shown as the user shows it (the "F"
// box of the writer's caption, beside "+" for its tools), holds "ab": the
// symbol picker. The picker takes the keys at each opening; when a symbol is
// picked or the picker closes unpicked, the keys are the writer's text's
// again. So after the writer's File Finder and its help. After each, a
// letter typed shows in the writer's text, and a Space is the writer's (the
// index page, Space's other taker, keeps its size).
TEST_F(SampleApplication, TheKeysGoBackToTheWritersTextAfterItsPickersAndBoxes) {
  TCloseNewWindows leftovers;
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  Image shot = WaitPaintedWindow(*writer);
  const Rect wr = D().RootRectOf(*writer);
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer opened by the view bar"));

  // The caption's boxes: "+", "F", "R", "S" (left to right), the roll-up
  // box and the system boxes.
  const std::vector<Rect> boxes = CaptionBoxesOf(shot, wr);
  ASSERT_GE(boxes.size(), 5u) << "the report writer's caption shows too few boxes" << Shot("writer-caption-boxes");
  const Rect formatting = boxes[1];
  const Image before = D().WaitStill(wr, 30s);
  D().MoveTo(formatting.CentreX(), formatting.CentreY());
  D().Click(formatting.CentreX(), formatting.CentreY());
  // The bar comes in under the writer's menu and tools: the first row of the
  // window that changed, under its caption.
  const int captionBottom = CaptionBand(before, wr) ? CaptionBand(before, wr)->second : wr.y + 20;
  int barTop = -1;
  D().WaitPixels(
      [&](const Image& now) {
        barTop = -1;
        for (int y = captionBottom + 2; y < wr.y + wr.h / 2 && barTop < 0; ++y) {
          int differs = 0;
          for (int x = wr.x + 200; x < wr.x + std::min(wr.w, 520); ++x) differs += now.At(x, y) != before.At(x, y);
          if (differs > 20) barTop = y;
        }
        return barTop >= 0;
      },
      30s);
  ASSERT_GE(barTop, 0) << "the writer's \"F\" box showed no formatting bar" << Shot("writer-no-formatting-bar");
  shot = D().WaitStill(wr, 30s);
  // Its small buttons right of the font's name and size: "sub", "sup", "n",
  // "ab", "dir".
  std::vector<Rect> small;
  for (const Rect& c : Clusters(shot, {wr.x + 200, barTop + 6, std::min(wr.w - 200, 200), 16}, true, 5, Dark))
    if (c.w >= 3) small.push_back(c);
  ASSERT_GE(small.size(), 5u) << "the formatting bar shows no row of small buttons (" << small.size() << ")"
                              << Shot("writer-formatting-bar");
  const Rect ab = small[3];
  const int textTop = barTop + 34;
  const Rect text{wr.x + 4, textTop, wr.w - 30, wr.Bottom() - textTop - 8};

  auto helpWindow = [] {
    return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  };
  // The symbol picker, opened by the formatting bar's "ab".
  auto openSymbols = [&] {
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(ab.CentreX(), ab.CentreY());
    D().Click(ab.CentreX(), ab.CentreY());
    return WaitNew(known, "Symbols", 30s);
  };
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;  // the window that should take the keys
    std::function<void(Window)> close;
  };
  const std::vector<Row> rows{
      {"the symbol picker, a symbol picked",
       openSymbols,
       [&](Window picker) {
         // A cell of the grid's second row.
         const Rect pr = D().RootRectOf(picker);
         D().MoveTo(pr.x + 16 + 8, pr.y + 16 + 8);
         D().Click(pr.x + 16 + 8, pr.y + 16 + 8);
       }},
      {"the symbol picker, closed unpicked",
       openSymbols,
       [&](Window picker) {
         D().Key("Escape");
         if (SettleProgram(); D().Viewable(picker)) D().SendDeleteWindow(picker);
       }},
      {"the File Finder",
       [&]() -> std::optional<Window> {
         auto menu = MenuAt(text.CentreX(), text.y + text.h * 2 / 3);
         if (!menu) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(*menu, 0, "File Name");
         return WaitNewWindow(known, 30s, [](const std::string& n) { return n == "File Finder"; });
       },
       [&](Window) { D().Key("Escape"); }},
      {"the help by F1",
       [&] {
         D().Key("F1");
         return helpWindow();
       },
       [&](Window help) { D().SendDeleteWindow(help); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto w = row.open();
    ASSERT_TRUE(w) << row.what << " did not open";
    WaitPaintedWindow(*w);
    EXPECT_TRUE(TakesTheKeys(w, row.what));
    row.close(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << row.what << " did not close";
    EXPECT_TRUE(D().Viewable(*writer)) << "the report writer went with " << row.what;
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after " + row.what + " closed"));
    // A letter typed now shows in the writer's text (three of them: more
    // than the caret's blink).
    const int inkBefore = DarkPixels(D().WaitStill(text, 30s), text);
    auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; });
    const std::optional<Rect> pageRect = page ? std::optional<Rect>(D().RootRectOf(*page)) : std::nullopt;
    D().Type("WWW");
    D().Key("space");
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > inkBefore + 40; }, 10s))
        << "letters typed after " << row.what << " closed did not show in the writer's text"
        << Shot("writer-typed-" + row.what);
    D().WaitStill(30s);
    if (page && pageRect) {
      EXPECT_EQ(D().RootRectOf(*page).Text(), pageRect->Text())
          << "the Space meant for the writer after " << row.what << " reached the index page";
    }
  }

  // A click on the writer's own caption (its empty part, left of its boxes)
  // leaves the keys with its text, whether the writer was active or the
  // user was in the main window before; so does a click on the title bar a
  // window manager puts above it.
  const auto band = CaptionBand(D().WaitStill(wr, 30s), wr);
  ASSERT_TRUE(band) << "the report writer shows no caption of its own";
  // (Under a window manager, its title bar above the writer too.)
  const Rect frame = D().FrameRectOf(*writer);
  const bool titleBar = WithWm() && frame.y < wr.y - 8;
  for (const int way : {0, 1, 2}) {
    if (way == 2 && !titleBar) break;
    const bool fromMain = way == 1;
    const std::string what = way == 0   ? "a click on the active writer's caption"
                             : way == 1 ? "a click on the writer's caption from the main window"
                                        : "a click on the window manager's title bar of the writer";
    const int cx = way == 2 ? frame.x + frame.w / 2 : boxes.front().x - 30;
    const int cy = way == 2 ? (frame.y + wr.y) / 2 : (band->first + band->second) / 2;
    SCOPED_TRACE(what);
    if (fromMain) {
      const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect_);
      ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
      D().MoveTo(titles.back().Right() + 150, titles.back().CentreY());
      D().Click(titles.back().Right() + 150, titles.back().CentreY());
      EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
    }
    D().MoveTo(cx, cy);
    D().Click(cx, cy);
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after " + what));
    const int inkBefore = DarkPixels(D().WaitStill(text, 30s), text);
    D().Type("WWW");
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > inkBefore + 40; }, 10s))
        << "letters typed after " << what << " did not show in the writer's text" << Shot("writer-caption-typed");
    EXPECT_EQ(D().RootRectOf(*writer).Text(), wr.Text()) << what << " moved the writer";
  }

  // The bar goes again by the same box; the writer closes, its changes not
  // kept.
  D().MoveTo(formatting.CentreX(), formatting.CentreY());
  D().Click(formatting.CentreX(), formatting.CentreY());
  D().WaitStill(wr, 30s);
  CloseWriterAnsweringNo(*writer, main_);
}

// "Create New Object" (the object editor's "New") takes the keys; what is
// typed into its comment stays there, and Tab goes on from the comment to
// its three buttons: the third, "Cancel", pressed by Space, closes it, and
// the keys are the editor's again.
TEST_F(SampleApplication, TabGoesFromTheNewObjectsCommentToItsButtons) {
  TCloseNewWindows leftovers;
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  auto editor = seen.editor;
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
  // The Projects page (a page of files shows its kinds between the comment
  // and the buttons); "New" second from the right.
  // (Its command buttons move as the page changes: the row is read again.)
  auto dialog = OpenCreateNewObject(seen);
  ASSERT_TRUE(dialog);
  const Rect dr = D().RootRectOf(*dialog);
  const Image img = WaitPaintedWindow(*dialog);
  EXPECT_TRUE(TakesTheKeys(dialog, "\"Create New Object\""));
  // The comment: 400 x 80 pixels, 122 below the top of the dialog's content.
  const int top = ContentTop(img, dr);
  const Rect comment{dr.x + 14, top + 126, 390, 72};
  D().MoveTo(comment.CentreX(), comment.CentreY());
  D().Click(comment.CentreX(), comment.CentreY());
  const int inkBefore = DarkPixels(D().WaitStill(comment, 30s), comment);
  D().Type("WWW");
  EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), comment) > inkBefore + 40; }, 10s))
      << "letters typed into the comment did not show in it" << Shot("new-object-comment");
  const Image typed = D().WaitStill(comment, 30s);
  for (int i = 0; i < 3; ++i) D().Key("Tab");
  D().Key("space");
  const bool gone = D().WaitGone(*dialog, 10s);
  EXPECT_TRUE(gone) << "Tab three times from the comment, then Space, did not press \"Cancel\""
                    << Shot("new-object-tab");
  if (!gone) {
    EXPECT_TRUE(Unchanged(typed, D().Grab(), comment, "the comment after Tab", 0.002))
        << "Tab was typed into the comment";
    return;
  }
  EXPECT_TRUE(TakesTheKeys(editor, "the object editor after \"Create New Object\" closed"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
}

TEST_F(SampleApplication, AClickInTheMainWindowKeepsItsWindowsInTheirOrder) {
  TCloseNewWindows leftovers;
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar shows no buttons";
  D().MoveTo(buttons.back().CentreX(), buttons.back().CentreY());
  D().Click(buttons.back().CentreX(), buttons.back().CentreY());
  auto browser = D().WaitNamed("Web Browser", 30s);
  ASSERT_TRUE(browser) << "the view bar's last button showed no web browser";
  WaitPaintedWindow(*browser);
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(WaitFor([&] { return StacksAbove(*writer, *browser); }, 30s))
      << "the report writer opened after the web browser is not over it";
  // The main window's caption and menu bar (the report writer's caret
  // blinks elsewhere on the screen).
  const Rect menuBand{mainRect_.x, mainRect_.y, std::min(mainRect_.w, 420), 100};
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(menuBand, 30s), mainRect_);
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  for (int round = 0; round < 2; ++round) {
    D().MoveTo(titles.back().Right() + 150, titles.back().CentreY());
    D().Click(titles.back().Right() + 150, titles.back().CentreY());
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
    // The windows that belong to the main window go back over it once the
    // click's restacking is through.
    WaitFor([&] { return StacksAbove(*writer, *main_) && StacksAbove(*browser, *main_); }, 30s);
    WaitStackingStill(30s);
    EXPECT_TRUE(StacksAbove(*writer, *browser))
        << "a click in the main window put the web browser over the report writer" << Shot("main-click-order");
  }
  CloseNewWriter(leftovers, *writer);
}

// ---- the keys given back on every road ----------------------------------------------------

namespace {

// The first view bar button of a hue (the guide page's red one, left of the
// report writer's).
std::optional<Rect> FirstViewBarButton(const Image& img, const Rect& bar, bool (*hue)(std::uint32_t)) {
  for (const Rect& b : ViewBarButtons(img, bar)) {
    int n = 0;
    for (int y = b.y; y < b.Bottom(); ++y)
      for (int x = b.x; x < b.Right(); ++x)
        if (hue(img.At(x, y))) ++n;
    if (n >= 20) return b;
  }
  return std::nullopt;
}

}  // namespace

// The user works in the index page and opens a document window from the
// view bar (the chalkboard, the report writer, the guide's title
// document); however it closes (its File > Exit, its close box, Alt+F4) the
// keys come back to the index page, not to the main window, and a key typed
// then reaches it.
TEST_F(SampleApplication, ADocumentWindowFromTheViewBarGivesTheKeysBackToThePageTheUserWasIn) {
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const Image start = D().WaitStill(30s);
  const auto writerButton = LastViewBarButton(start, barRect_, Reddish);
  const auto guideButton = FirstViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(writerButton && guideButton) << "the view bar shows no red buttons of the guide and the report writer";
  auto openBy = [&](const Rect& button, const std::string& name) -> std::optional<Window> {
    const std::vector<Window> known = D().NamedWindows();
    D().Click(button.CentreX(), button.CentreY());
    auto w = WaitNewWindow(known, 30s, [&](const std::string& n) { return NameHas(n, name); });
    if (w) WaitPaintedWindow(*w, true);
    return w;
  };
  // How a window closes: its File menu's Exit (the chalkboard's), a click on
  // its close box (the one on the window manager's title bar, or the one the
  // program draws where none is), Alt+F4.
  auto byCloseBox = [&](Window w) { ASSERT_TRUE(ClickCloseBox(w, "the window")); };
  auto byAltF4 = [&](Window) { D().Key("F4", {"Alt_L"}); };
  auto byFileExit = [&](Window w) { ChooseFileExit(w); };
  struct Road {
    std::string what;
    std::function<std::optional<Window>()> open;
    std::function<void(Window)> close;
  };
  const std::vector<Road> roads{
      {"the chalkboard closed by File > Exit", [&] { return OpenChalkboard(barRect_); }, byFileExit},
      {"the chalkboard closed by its close box", [&] { return OpenChalkboard(barRect_); }, byCloseBox},
      {"the chalkboard closed by Alt+F4", [&] { return OpenChalkboard(barRect_); }, byAltF4},
      {"the report writer closed by its close box", [&] { return openBy(*writerButton, "DezoruReveza"); },
       byCloseBox},
      {"the guide's title document closed by Alt+F4", [&] { return openBy(*guideButton, "Tour"); }, byAltF4},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(ClickInto(*page, "the index page"));
    auto w = road.open();
    ASSERT_TRUE(w) << road.what << ": the window did not open";
    EXPECT_TRUE(TakesTheKeys(w, "the window opened for " + road.what));
    const std::vector<Window> known = D().NamedWindows();
    road.close(*w);
    // (A report typed in by an earlier case is asked about first: its box
    // has the keys, and "n" answers it.)
    if (auto ask = WaitGoneOrAsked(*w, known, 30s)) {
      EXPECT_TRUE(TakesTheKeys(ask, "the question as " + road.what));
      D().Key("n");
    }
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << road.what << ": the window did not close";
    EXPECT_TRUE(TakesTheKeys(page, "the index page after " + road.what));
    D().Key("Down");
    EXPECT_TRUE(TakesTheKeys(page, "the index page after a key typed after " + road.what));
  }
}

// F1 in an open menu of the main window: the menu closes and the help comes
// up active (its caption painted as the active window's, as when F1 opens
// it from the main window) with the keys; Alt+F4 closes the help alone and
// the keys go back to the main window, where Alt+H opens the Help menu.
TEST_F(SampleApplication, F1InAnOpenMenuOpensTheHelpActiveAndAltF4GivesTheKeysBack) {
  TCloseNewWindows leftovers;
  auto helpWindow = [] { return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s); };
  // The caption's colour halfway along, two rows down.
  auto captionColour = [](Window help) {
    const Rect r = D().RootRectOf(help);
    const Image img = D().WaitStill(r, 30s);
    const auto band = CaptionBand(img, r);
    const int y = band ? (band->first + band->second) / 2 : r.y + 8;
    return img.At(r.x + r.w * 5 / 8, y);
  };
  ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  D().Key("F1");
  auto help = helpWindow();
  ASSERT_TRUE(help) << "F1 in the main window opened no help window";
  WaitPaintedWindow(*help);
  ASSERT_TRUE(TakesTheKeys(help, "the help opened by F1 in the main window"));
  const std::uint32_t active = captionColour(*help);
  D().Key("F4", {"Alt_L"});
  ASSERT_TRUE(D().WaitGone(*help, 30s));
  ASSERT_TRUE(TakesTheKeys(main_, "the main window after its help closed"));

  for (const auto& [index, title] : std::vector<std::pair<size_t, std::string>>{{2, "Views"}, {1, "Setup"}}) {
    SCOPED_TRACE("F1 in the open menu " + title);
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    auto menu = OpenMenu(index, title);
    ASSERT_TRUE(menu);
    const Rect mr = D().RootRectOf(*menu);
    const std::vector<Rect> rows = MenuRows(D().WaitStill(mr, 30s), mr);
    ASSERT_FALSE(rows.empty());
    D().MoveTo(mr.x + mr.w / 3, rows[0].CentreY());
    const std::vector<Window> known = D().NamedWindows();
    D().Key("F1");
    help = helpWindow();
    ASSERT_TRUE(help) << "F1 in the open menu " << title << " opened no help window";
    WaitPaintedWindow(*help);
    EXPECT_TRUE(WaitFor([] { return D().Popups().empty(); }, 30s)) << "the menu stayed open under the help";
    EXPECT_TRUE(TakesTheKeys(help, "the help opened by F1 in the menu " + title));
    EXPECT_TRUE(WaitFor([&] { return captionColour(*help) == active; }, 30s))
        << "the help opened from the menu paints its caption " << std::hex << captionColour(*help)
        << ", not as the active window's " << active;
    D().Key("F4", {"Alt_L"});
    EXPECT_TRUE(D().WaitGone(*help, 30s)) << "Alt+F4 did not close the help";
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after the help from its menu closed"));
    D().WaitStill(30s);
    for (Window w : D().NamedWindows())
      EXPECT_TRUE(std::find(known.begin(), known.end(), w) != known.end() || w == *help)
          << "Alt+F4 meant for the help opened \"" << D().NameOf(w) << "\"";
    EXPECT_TRUE(MainMenuOpensByItsKey("h", "after the help closed"));
  }
}

// A right click in a window that is not the active one (the index page,
// the time graph active) opens its menu; Escape closes it and the keys are
// in the window clicked, with or without a window manager.
TEST_F(SampleApplication, EscapeOnAPopupMenuGivesTheKeysToTheWindowItWasOpenedIn) {
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(ClickInto(*graph, "the time graph"));
    const Rect pr = D().RootRectOf(*page);
    // (A click as quick as a user's: press and release at once, round 1.)
    const size_t popups = D().Popups().size();
    if (round == 0)
      D().QuickClick(pr.Right() - 60, pr.Bottom() - 40, 3);
    else
      D().Click(pr.Right() - 60, pr.Bottom() - 40, 3);
    const std::optional<Window> menu = WaitNewPopup(popups);
    ASSERT_TRUE(menu) << "a right click in the index page opened no menu";
    WaitPaintedWindow(*menu);
    D().Key("Escape");
    EXPECT_TRUE(WaitFor([] { return D().Popups().empty(); }, 30s)) << "Escape did not close the menu";
    EXPECT_TRUE(TakesTheKeys(page, "the index page after Escape closed its menu"));
    D().Key("Down");
    EXPECT_TRUE(TakesTheKeys(page, "the index page after a key typed in it"));
  }
}

// Where no window manager runs, a quick click (press and release at once) on
// the close box of a window that is not the active one closes it, and the
// keys stay with the window the user was in (the main window: its Alt+H
// opens its Help menu), not with the root window: the chalkboard, the
// report writer, the index page, the tool box. The report writer holds a
// letter typed in it, so it asks its save question first: the question has
// the keys, and answered, they are the main window's again.
TEST_F(SampleApplication, AQuickClickOnTheCloseBoxOfAnInactiveWindowLeavesTheKeysWhereTheyWere) {
  if (WithWm()) GTEST_SKIP() << "a window manager draws the close boxes and hands the keys on";
  TCloseNewWindows leftovers;
  const Image start = D().WaitStill(30s);
  const auto writerButton = LastViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(writerButton);
  std::vector<Rect> buttons = ViewBarButtons(start, barRect_);
  ASSERT_GE(buttons.size(), 3u);
  const Rect webButton = buttons[2];  // T, V, W: the index page's
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;
    bool asks = false;  // holds unsaved work: asks before it closes
  };
  const std::vector<Row> rows{
      {"the chalkboard", [&] { return OpenChalkboard(barRect_); }},
      {"the report writer",
       [&]() -> std::optional<Window> {
         const std::vector<Window> known = D().NamedWindows();
         D().Click(writerButton->CentreX(), writerButton->CentreY());
         auto writer = WaitNewWindow(known, 30s, [](const std::string& n) { return NameHas(n, "DezoruReveza"); });
         if (writer && TakesTheKeys(writer, "the report writer opened")) D().Type("q");
         return writer;
       },
       true},
      {"the index page", [&] { return D().WaitNamed("Index Page", 30s); }},
      {"the tool box", [&] { return ShownToolBox(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto w = row.open();
    ASSERT_TRUE(w) << row.what << " did not show";
    WaitPaintedWindow(*w, true);
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    const Rect r = D().RootRectOf(*w);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_FALSE(boxes.empty()) << row.what << " shows no caption boxes";
    const std::vector<Window> known = D().NamedWindows();
    D().QuickClick(boxes.back().CentreX(), boxes.back().CentreY());
    if (row.asks) {
      auto ask = WaitNewWindow(known, 30s);
      EXPECT_TRUE(ask) << row.what << " holding unsaved work closed without its question";
      if (ask) {
        EXPECT_TRUE(TakesTheKeys(ask, "the question as a quick click closes " + row.what));
        D().Key("n");
      }
    }
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "a quick click on its close box did not close " << row.what;
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after a quick click closed " + row.what));
    EXPECT_TRUE(MainMenuOpensByItsKey("h", "after a quick click closed " + row.what));
  }
  // The index page back, by its view bar button.
  D().Click(webButton.CentreX(), webButton.CentreY());
  EXPECT_TRUE(D().WaitNamed("Index Page", 30s)) << "the view bar's \"W\" did not bring the index page back";
}

// Setup opened from the main window's menu while the user is in the time
// graph: when it closes, the keys are the time graph's again.
TEST_F(SampleApplication, SetupClosedGivesTheKeysBackToTheTimeGraphTheUserCameFrom) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  ASSERT_TRUE(ClickInto(*graph, "the time graph"));
  auto setup = OpenedBy(
      [&] {
        if (auto menu = OpenMenu(1, "Setup")) ChooseRow(*menu, 0, "Quorlix Setup");
      },
      "Setup");
  ASSERT_TRUE(setup);
  EXPECT_TRUE(TakesTheKeys(setup, "Setup"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*setup, 30s)) << "Escape did not close Setup";
  EXPECT_TRUE(TakesTheKeys(graph, "the time graph after Setup closed"));
}

// F1 in "Convergence Parameters" (a dialog that stays on top): the help
// takes the keys; when its Exit hides it they are the dialog's again, and
// its Escape closes it.
TEST_F(SampleApplication, TheHelpFromConvergenceParametersGivesTheKeysBackToIt) {
  TCloseNewWindows leftovers;
  auto dialog = OpenedBy(
      [&] {
        if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 4, "Convergence");
      },
      "Convergence Parameters");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(TakesTheKeys(dialog, "Convergence Parameters"));
  const Rect r = D().RootRectOf(*dialog);
  D().MoveTo(r.CentreX(), r.CentreY());
  D().Key("F1");
  auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(help) << "F1 in Convergence Parameters opened no help window";
  WaitPaintedWindow(*help);
  EXPECT_TRUE(TakesTheKeys(help, "the help opened from Convergence Parameters"));
  ASSERT_NO_FATAL_FAILURE(HideHelpByItsExit(*help, "help-exit"));
  EXPECT_TRUE(TakesTheKeys(dialog, "Convergence Parameters after its help closed"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape after the help closed did not close Convergence Parameters";
}

// ---- a one-period table over the data grid -----------------------------------------------

namespace {

class OnePeriodTable : public ProgramPerTest {};

}  // namespace

// The sample's project opens a one-period table ("One Period": Income,
// Consumption, the tax rate and Govt in two columns) beside the data grid
// "National Accounts", under the index page. The user works in the grid, then
// clicks the table's Govt cell: "Enter value:" asks for its value and takes
// the keys; answered, the keys are the table's, not the grid's: an "a"
// typed then edits no cell of the grid.
TEST_F(OnePeriodTable, AValueEnteredInATableThatWasNotActiveLeavesTheKeysInTheTable) {
  const OnePeriodTableSeen seen = StartOnePeriodTableSample("one-period-table");
  ASSERT_TRUE(seen.table && seen.grid);
  const Window table = *seen.table;
  const std::optional<Window> grid = seen.grid;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(ClickInto(*grid, "the data grid"));
    const int x = seen.GovtCell().x, y = seen.GovtCell().y;
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(x, y);
    D().Click(x, y);
    auto box = WaitNewWindow(known, 30s, [](const std::string& n) { return n == "Enter value:"; });
    ASSERT_TRUE(box) << "a click on the table's Govt cell asked no \"Enter value:\"";
    WaitPaintedWindow(*box);
    EXPECT_TRUE(TakesTheKeys(box, "\"Enter value:\""));
    D().Type(round == 0 ? "110" : "100");
    D().Key("Return");
    EXPECT_TRUE(D().WaitGone(*box, 30s)) << "Return did not answer \"Enter value:\"";
    EXPECT_TRUE(TakesTheKeys(table, "the table after \"Enter value:\" was answered"));
    const Rect gr = D().RootRectOf(*grid);
    const Image before = D().WaitStill(gr, 30s);
    D().Type("a");
    const Image after = D().WaitStill(gr, 30s);
    EXPECT_EQ(ChangedPixels(before, after, gr), 0) << "the \"a\" typed after the box reached the data grid"
                                                   << Shot("one-period-table-a");
    EXPECT_TRUE(TakesTheKeys(table, "the table after a letter typed in it"));
  }
}

// ---- dialogs' close boxes and default buttons -------------------------------------------

// The names row dialog (a double click on a name of "Names" over the object
// editor's Variables page) shows a close box that leaves it as "Cancel"
// does, and Return in its "Short Name" presses "Ok"; the keys go back to the
// names list each time.
TEST_F(SampleApplication, TheNamesRowDialogClosesByItsBoxAndReturnPressesOk) {
  CloseWhenDone done{{"Names", "Object Editor"}};
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = seen.rect;
  ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
  D().Click(seen.pages[4].CentreX(), seen.pages[4].CentreY());  // " Variables"
  std::vector<Rect> row;
  WaitFor(
      [&] {
        row = WordRow(D().WaitStill(er, 30s), {er.x, er.y, er.w, 90}, 12);
        return row.size() >= 3 && row[row.size() - 3].x > seen.pages[seen.pages.size() - 3].x + 40;
      },
      30s);
  ASSERT_GE(row.size(), 3u) << "the Variables page shows no \"Names\" button";
  const NamesListSeen namesList = OpenNamesList(row[row.size() - 3]);
  const std::optional<Window> list = namesList.list;
  ASSERT_TRUE(list);
  const std::vector<Rect>& rows = namesList.rows;
  ASSERT_GE(rows.size(), 2u) << "the names list shows no variable";
  std::vector<Window> known;
  for (const std::string how : {"its close box", "Return in its Short Name"}) {
    SCOPED_TRACE(how);
    known = D().NamedWindows();
    D().DoubleClick(rows[1].CentreX(), rows[1].CentreY());
    auto dialog = WaitNew(known, "Names", 30s);
    ASSERT_TRUE(dialog) << "a double click on a name opened no row dialog";
    const Rect rr = D().RootRectOf(*dialog);
    WaitPaintedWindow(*dialog);
    ASSERT_TRUE(KeyLandsIn(dialog, "Shift_L", "the names row dialog"));
    if (how == "its close box") {
      if (WithWm()) {
        EXPECT_TRUE(D().FrameRectOf(*dialog).y < rr.y) << "the window manager draws no title bar over the row dialog";
      }
      ASSERT_TRUE(ClickCloseBox(*dialog, "the names row dialog")) << Shot("names-row-no-close-box");
    } else {
      // "Short Name" is the first edit, right of its label at the top.
      const int cx = rr.x + 160, cy = ContentTop(D().WaitStill(rr, 30s), rr) + 19;
      D().MoveTo(cx, cy);
      D().Click(cx, cy);
      D().Key("Return");
    }
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << how << " did not close the names row dialog" << Shot("names-row-open");
    EXPECT_TRUE(D().Viewable(*list)) << how << " closed the names list too";
    EXPECT_TRUE(KeyLandsIn(list, "Down", "the names list after its row dialog closed"));
  }
}

// "Screen Location" (the time graph's pop-up menu, opened by the menu key or
// Shift+F10 as by the right button): Return pressed as it opens presses its
// "OK"; its close box leaves it as Escape does; the keys go back to the
// time graph.
TEST_F(SampleApplication, TheGraphsMenuKeyOpensItsPopUpAndScreenLocationTakesReturnAndItsCloseBox) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const Rect gr = D().RootRectOf(*graph);
  D().MoveTo(gr.x + gr.w / 2, gr.y + gr.h / 2);
  D().Click(gr.x + gr.w / 2, gr.y + gr.h / 2);
  ASSERT_TRUE(TakesTheKeys(graph, "the time graph clicked"));
  const size_t menus = MenuPopups().size();
  auto openMenu = [&](bool shiftF10) {
    if (shiftF10)
      D().Key("F10", {"Shift_L"});
    else
      D().Key("Menu");
    return WaitFor([&] { return MenuPopups().size() > menus; }, 30s);
  };
  ASSERT_TRUE(openMenu(true)) << "Shift+F10 in the time graph opened no pop-up menu" << Shot("graph-shift-f10");
  D().Key("Escape");
  WaitFor([&] { return MenuPopups().size() <= menus; }, 30s);
  EXPECT_TRUE(KeyLandsIn(graph, "Shift_L", "the time graph after its pop-up menu"));
  for (const std::string how : {"Return", "its close box"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(openMenu(false)) << "the menu key in the time graph opened no pop-up menu" << Shot("graph-menu-key");
    // "Screen Location", its fourth row, opens the dialog.
    ChooseRow(MenuPopups().back(), 3, "Screen Location");
    auto place = D().WaitNamed("Screen Location", 30s);
    ASSERT_TRUE(place) << "\"Screen Location\" did not open";
    const Rect pr = D().RootRectOf(*place);
    WaitPaintedWindow(*place);
    ASSERT_TRUE(TakesTheKeys(place, "\"Screen Location\""));
    if (how == "Return") {
      D().Key("Return");
    } else {
      if (WithWm()) {
        EXPECT_TRUE(D().FrameRectOf(*place).y < pr.y)
            << "the window manager draws no title bar over \"Screen Location\"";
      }
      ASSERT_TRUE(ClickCloseBox(*place, "\"Screen Location\"")) << Shot("screen-location-no-box");
    }
    EXPECT_TRUE(D().WaitGone(*place, 30s))
        << how << " did not close \"Screen Location\"" << Shot("screen-location-open");
    EXPECT_TRUE(KeyLandsIn(graph, "Shift_L", "the time graph after \"Screen Location\""));
  }
}
