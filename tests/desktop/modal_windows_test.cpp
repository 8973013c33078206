// The desktop test: modal windows and dialogs: where they come up, their help and their boxes, their texts and buttons, the
// Lists window and the model editor's windows over the object editor.
#include "tests/desktop/desktop_fixture.h"

namespace {

// ---- the Lists window over the object editor -----------------------------------------------

// The sample with the Lists window switched on (feature 3 of the settings).
class ListsWindow : public SampleApplication {
 protected:
  static void SetUpTestSuite() { StartSampleWithTheListsWindow("lists"); }
};

// "Convergence Parameters", which the model editor's "Solve" shows above it,
// stays above the model editor when the user clicks in the editor (its
// members list, its caption), with or without a window manager: it shows
// whole, and the keys go to the list the user clicked, not to the dialog.
// (A program of its own: it starts with no window left by another check.)
class ModelEditorWindows : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("model-editor");
  }
};

}  // namespace

TEST_F(SampleApplication, ConvergenceClosesByEscapeAndByTheWindowManager) {
  for (int round = 0; round < 2; ++round) {
    auto setup = OpenMenu(1, "Setup");
    ASSERT_TRUE(setup);
    ChooseRow(*setup, 4, "Convergence");
    auto dialog = D().WaitNamed("Convergence Parameters", 30s);
    ASSERT_TRUE(dialog) << "Setup > Convergence showed no \"Convergence Parameters\" window";
    const Rect r = D().RootRectOf(*dialog);
    EXPECT_TRUE(Painted(WaitPainted(*dialog), r, "the convergence dialog"));
    // The pointer rests on the dialog, where the keys go without a window manager.
    D().MoveTo(r.x + r.w - 8, r.y + r.h - 4);
    if (round == 0) {
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape did not close \"Convergence Parameters\"";
    } else {
      // Alt+F4 of the window manager; without one, the close box at the
      // right end of the window's own caption.
      if (WithWm()) {
        D().Key("F4", {"Alt_L"});
      } else {
        D().MoveTo(r.Right() - 13, r.y + 12);
        D().Click(r.Right() - 13, r.y + 12);
      }
      EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "the close of \"Convergence Parameters\" did not close it";
      std::this_thread::sleep_for(500ms);
      EXPECT_FALSE(D().FindNamed([](const std::string& n) { return n == "Save / Exit Options"; }))
          << "the window manager's close reached the main window: its closing screen opened";
      if (auto closing = D().FindNamed([](const std::string& n) { return n == "Save / Exit Options"; })) D().Key("Escape");
    }
    if (D().Viewable(*dialog)) D().SendDeleteWindow(*dialog);
  }
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

TEST_F(SampleApplication, DialogButtonCaptionsAreCentred) {
  // The tool box shows; without a window manager it is moved (by its own
  // caption) to the middle of the screen, where the Setup window comes. The
  // Setup window, which holds the input, comes up over it and stays there.
  auto box = ShownToolBox();
  EXPECT_TRUE(box) << "the view bar's first button showed no tool box";
  const int lift = box ? D().RootRectOf(*box).y - (D().Screen().h / 2 - 60) : 0;
  if (box && !WithWm()) DragToolBox(*box, 0, -lift);
  auto setup = OpenMenu(1, "Setup");
  ASSERT_TRUE(setup);
  ChooseRow(*setup, 0, "Quorlix Setup");
  auto dialog = D().WaitNamed("Setup", 30s);
  ASSERT_TRUE(dialog) << "Setup > Quorlix Setup showed no \"Setup\" window";
  const Rect r = D().RootRectOf(*dialog);
  const Image img = WaitPaintedWindow(*dialog);
  Shot("setup-dialog");
  EXPECT_TRUE(StaysOnTop(*dialog, "the Setup window"));
  if (box && D().Viewable(*box)) {
    EXPECT_FALSE(OnTopOfTheProgram(*box, "the tool box")) << "the tool box is over the Setup window";
  }
  // It comes up over the main window, leaving the menu titles free.
  const Rect titleBand{mainRect_.x, mainRect_.y, 400, 60};
  EXPECT_TRUE(r.Intersect(titleBand).Empty())
      << "the Setup window at " << r.Text() << " covers the main window's menu titles";
  // "Refresh" under the file list: its caption's dark pixels, then the
  // button's face to either side of them along the caption's middle row.
  const Rect below{r.x + 20, r.y + r.h * 78 / 100, r.w / 2 - 20, r.h * 15 / 100};
  const std::vector<Rect> bands = Clusters(img, below, false, 2, Dark);
  ASSERT_FALSE(bands.empty()) << "no \"Refresh\" button under the Setup window's file list";
  const std::vector<Rect> words = Clusters(img, bands[0], true, 6, Dark);
  ASSERT_EQ(words.size(), 1u) << "the \"Refresh\" button's caption is not one word";
  const Rect text = words[0];
  const int y = text.CentreY();
  int left = text.x - 1;
  // Past the caption's smoothed edge to the face.
  while (left > r.x && Luma(img.At(left, y)) < 200) --left;
  const std::uint32_t face = img.At(left, y);
  while (left > r.x && img.At(left - 1, y) == face) --left;
  int right = text.Right();
  while (right < r.Right() - 1 && Luma(img.At(right, y)) < 200) ++right;
  while (right < r.Right() - 1 && img.At(right, y) == face) ++right;
  const int captionCentre = (text.x + text.Right()) / 2, buttonCentre = (left + right) / 2;
  EXPECT_LE(std::abs(captionCentre - buttonCentre), 4)
      << "the \"Refresh\" caption (x " << text.x << ".." << text.Right() << ") is not centred in its button (x " << left
      << ".." << right << ")";
  D().MoveTo(r.x + r.w - 8, r.y + r.h - 4);
  D().Key("Escape");
  if (SettleProgram(); D().Viewable(*dialog)) D().SendDeleteWindow(*dialog);
  D().WaitGone(*dialog, 30s);
  if (box && !WithWm()) DragToolBox(*box, 0, lift);
}

// A dialog that a window opens belongs to that window and comes up over it,
// placed over it and not over the main window's menu titles: the index
// page's "Screen Location".
TEST_F(SampleApplication, ADialogOfTheIndexPageComesUpOverIt) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const Rect pr = D().RootRectOf(*page);
  const Image before = D().WaitStill(30s);
  const std::vector<Rect> titles = MenuTitles(before, mainRect_);
  auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
  ASSERT_TRUE(menu) << "a right click on the index page opened no menu";
  ChooseRow(*menu, 3, "Screen Location");
  auto dialog = D().WaitNamed("Screen Location", 30s);
  ASSERT_TRUE(dialog) << "the index page's \"Screen Location\" showed no window";
  const Rect dr = D().RootRectOf(*dialog);
  const Image img = WaitPaintedWindow(*dialog);
  Shot("index-page-screen-location");
  EXPECT_TRUE(Painted(img, dr, "the index page's Screen Location dialog"));
  EXPECT_EQ(D().TransientFor(*dialog), *page) << "the dialog does not belong to the index page";
  const Rect overlap = dr.Intersect(pr);
  EXPECT_FALSE(overlap.Empty()) << "the dialog at " << dr.Text() << " is not over the index page at " << pr.Text();
  if (!overlap.Empty()) {
    EXPECT_GT(DifferingShare(before, img, overlap), 0.3) << "the index page covers its dialog";
  }
  for (const Rect& t : titles)
    EXPECT_TRUE(t.Intersect(dr).Empty()) << "the dialog covers the main window's menu titles";
  D().MoveTo(dr.CentreX(), dr.CentreY());
  D().Key("Escape");
  if (SettleProgram(); D().Viewable(*dialog)) D().SendDeleteWindow(*dialog);
  EXPECT_TRUE(D().WaitGone(*dialog, 30s));
}

// Windows that take the input come up above every window of the program and
// stay there while they hold it, also over the full-screen object editor and
// without a window manager: the project editor, the names table, the time
// view's editor, the equation editor and its "Enter value:" box, whose Ok
// and Cancel show whole.
// The windows a check opened go again, however it ended: the newest first,
// by Escape, else as a window manager closes them.

TEST_F(SampleApplication, ModalWindowsComeUpAboveTheObjectEditorAndStayThere) {
  D().WaitStill(30s);
  TCloseNewWindows leftovers;
  const std::vector<Window> known = leftovers.Known();
  D().Click(barRect_.Right() - 57, barRect_.CentreY());
  auto editor = WaitNewWindow(known, 10s, [](const std::string& n) { return n == "Object Editor"; });
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = D().RootRectOf(*editor);
  Image img = WaitPaintedWindow(*editor);
  EXPECT_TRUE(StaysOnTop(*editor, "the object editor"));
  const int top = CaptionBottom(img, er);
  // The page buttons in a row under the caption: " Projects" ... "Application", "Names", "New", "Del".
  std::vector<Rect> pages;
  for (const Rect& c : Clusters(img, {er.x, top + 6, er.w, 20}, true, 10, Dark))
    if (c.w >= 8) pages.push_back(c);
  ASSERT_GE(pages.size(), 13u) << "the object editor shows too few page buttons";
  // The first object of a page: the text of the tree's first row.
  auto firstNode = [&]() -> std::optional<Rect> {
    const Image now = D().WaitStill(er, 30s);
    for (const Rect& row : Clusters(now, {er.x + 8, top + 52, er.w / 2 - 24, 160}, false, 2, Dark)) {
      if (row.h < 6) continue;
      const std::vector<Rect> parts = Clusters(now, row, true, 6, Dark);
      if (!parts.empty()) return parts.back();
    }
    return std::nullopt;
  };
  auto open = [&](const std::string& what, const std::function<void()>& act) -> std::optional<Window> {
    const std::vector<Window> before = D().NamedWindows();
    act();
    auto w = WaitNewWindow(before, 30s);
    EXPECT_TRUE(w) << what << " did not open";
    if (!w) return w;
    // (The equation editor draws on black.)
    const Image shot = WaitPaintedWindow(*w, true);
    EXPECT_TRUE(Painted(shot, D().RootRectOf(*w), what, true));
    EXPECT_TRUE(StaysOnTop(*w, what));
    Shot("modal-" + what);
    return w;
  };
  auto close = [&](Window w, const std::string& what) {
    const Rect r = D().RootRectOf(w);
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    if (SettleProgram(); D().Viewable(w)) D().SendDeleteWindow(w);
    EXPECT_TRUE(D().WaitGone(w, 30s)) << what << " did not close";
  };
  auto openNode = [&](const std::string& what) -> std::optional<Window> {
    const auto node = firstNode();
    EXPECT_TRUE(node) << "the object editor's page shows no object for " << what;
    if (!node) return std::nullopt;
    return open(what, [&] {
      D().Click(node->CentreX(), node->CentreY());
      D().DoubleClick(node->CentreX(), node->CentreY());
    });
  };
  auto page = [&](size_t i) {
    D().Click(pages[i].CentreX(), pages[i].CentreY());
    D().WaitStill(er, 30s);
  };

  // (The boxes over the editors, and one Escape closing each alone, are
  // walked in ModalWindowsTheirHelpAndTheirBoxes.)
  if (auto w = openNode("the project editor")) close(*w, "the project editor");
  if (auto w = open("the names table", [&] { D().Click(pages[10].CentreX(), pages[10].CentreY()); }))
    close(*w, "the names table");
  page(5);  // Time Views
  if (auto w = openNode("the time view's editor")) close(*w, "the time view's editor");
  page(6);  // XY Views
  if (auto xy = openNode("the XY view's editor")) {
    // Its list under the two kind buttons: the "Variable" header, then the
    // trace row. A click on the header with the trace row selected asks for
    // the line label.
    const Rect xr = D().RootRectOf(*xy);
    const Image shot = D().WaitStill(xr, 30s);
    const std::vector<Rect> rows = TextRows(shot, {xr.x + 8, CaptionBottom(shot, xr) + 34, 120, 80});
    EXPECT_GE(rows.size(), 2u) << "the XY view's editor shows no trace row below its list's header";
    if (rows.size() >= 2) {
      D().Click(rows[1].CentreX(), rows[1].CentreY());
      if (auto label = open("the Line Label box", [&] { D().Click(rows[0].CentreX(), rows[0].CentreY()); })) {
        EXPECT_EQ(D().NameOf(*label), "Line Label");
        // One Escape closes the box alone: the editor stays.
        close(*label, "the Line Label box");
        D().WaitStill(30s);
        EXPECT_TRUE(D().Viewable(*xy)) << "the Escape that closed the Line Label box closed the XY view's editor too";
      }
    }
    close(*xy, "the XY view's editor");
  }
  page(3);  // Equations
  if (auto eq = openNode("the equation editor")) {
    const Rect qr = D().RootRectOf(*eq);
    const Image shot = D().WaitStill(qr, 30s);
    // The equation's lines, light on black: its second line holds the
    // constant 20; a click puts the cursor on it.
    std::vector<Rect> lines;
    for (const Rect& l : Clusters(shot, {qr.x + 16, CaptionBottom(shot, qr) + 12, qr.w / 2, 120}, false, 2,
                                  [](std::uint32_t c) { return Luma(c) > 150; }))
      if (l.h >= 5) lines.push_back(l);
    ASSERT_GE(lines.size(), 2u) << "the equation editor shows no equation";
    const std::vector<Rect> tokens = Clusters(shot, lines[1], true, 4, [](std::uint32_t c) { return Luma(c) > 150; });
    ASSERT_FALSE(tokens.empty());
    D().Click(tokens[0].CentreX(), tokens[0].CentreY());
    // The keypad at the foot, keys 54 pixels apart: the captions of its
    // first column ("+", "min", "coef", "|<"), inside the keys' edges; right
    // of "coef" is "value".
    std::vector<Rect> rows;
    for (const Rect& r : Clusters(shot, {qr.x + 24, qr.Bottom() - 130, 26, 126}, false, 1, Dark))
      if (r.h >= 5 && r.h <= 14) rows.push_back(r);
    // ("+" is too thin to count; "coef" stands above "|<", the last.)
    ASSERT_GE(rows.size(), 3u) << "the equation editor shows no keypad";
    const Rect coefRow = rows[rows.size() - 2];
    const std::vector<Rect> coef = Clusters(shot, {qr.x + 14, coefRow.y, 48, coefRow.h}, true, 6, Dark);
    ASSERT_EQ(coef.size(), 1u);
    if (auto value = open("the Enter value box", [&] { D().Click(coef[0].CentreX() + 54, coefRow.CentreY()); })) {
      EXPECT_EQ(D().NameOf(*value), "Enter value:");
      // Its Ok and Cancel show whole: their captions stand well above the
      // window's foot, with the buttons' lower halves below them.
      const Rect vr = D().RootRectOf(*value);
      const Image box = D().WaitStill(vr, 30s);
      std::vector<Rect> texts;
      for (const Rect& r : Clusters(box, {vr.x + 4, vr.y + vr.h / 2, vr.w - 8, vr.h / 2}, false, 2, Dark))
        if (r.h >= 4) texts.push_back(r);
      ASSERT_FALSE(texts.empty()) << "the Enter value box shows no Ok and Cancel";
      const Rect captions = texts.back();
      EXPECT_EQ(Clusters(box, captions, true, 8, Dark).size(), 2u) << "the Ok and Cancel captions";
      EXPECT_GE(vr.Bottom() - captions.Bottom(), 8) << "the Ok and Cancel buttons are cut at the window's foot";
      close(*value, "the Enter value box");
    }
    close(*eq, "the equation editor");
  }
  page(0);  // Projects again
  close(*editor, "the object editor");
}

// Dialog texts show whole: the Style dialog's group titles, the file
// dialog's columns and, with a window manager, a question box's title.
TEST_F(SampleApplication, DialogTextsShowWhole) {
  TCloseNewWindows leftovers;
  auto setup = OpenMenu(1, "Setup");
  ASSERT_TRUE(setup);
  ChooseRow(*setup, 6, "Lines Styles");
  auto style = D().WaitNamed("Style", 30s);
  ASSERT_TRUE(style) << "Setup > Lines Styles showed no \"Style\" window";
  {
    const Rect r = D().RootRectOf(*style);
    const Image img = WaitPaintedWindow(*style);
    Shot("style-dialog");
    // The panel in the middle: the title "Style", then the groups' titles
    // in a row, each ending well before the next begins.
    std::vector<Rect> rows;
    for (const Rect& row : Clusters(img, {r.x + r.w / 4, r.y + r.h / 4, r.w / 2, r.h / 2}, false, 3, Dark))
      if (row.h >= 5) rows.push_back(row);
    ASSERT_GE(rows.size(), 2u) << "the Style dialog shows no groups";
    const std::vector<Rect> titles = Clusters(img, rows[1], true, 7, Dark);
    ASSERT_EQ(titles.size(), 3u)
        << "the Style dialog's group titles: Line Width, Graphics Background, Browser Background";
    for (size_t i = 0; i + 1 < titles.size(); ++i)
      EXPECT_GE(titles[i + 1].x - titles[i].Right(), 12)
          << "the title of the Style dialog's group " << i + 1 << " is cut where the next group begins";
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    if (SettleProgram(); D().Viewable(*style)) D().SendDeleteWindow(*style);
    D().WaitGone(*style, 30s);
  }

  // A view's "Copy Numbers to File" file dialog, in the application's folder.
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  {
    auto menu = ViewMenu(*graph);
    ASSERT_TRUE(menu) << "a right click on the view opened no menu";
    auto copy = OpenSubMenu(*menu, 4, "Copy Information");
    ASSERT_TRUE(copy);
    const std::vector<Window> known = D().NamedWindows();
    ChooseRow(*copy, 3, "Copy Numbers to File");
    auto dialog = WaitNewWindow(known, 30s);
    ASSERT_TRUE(dialog) << "Copy Numbers to File showed no file dialog";
    const Rect dr = D().RootRectOf(*dialog);
    const Image img = WaitPaintedWindow(*dialog);
    Shot("file-dialog");
    EXPECT_FALSE(HasEllipsis(img, {dr.x + dr.w / 4, dr.y + 50, dr.w * 3 / 4 - 8, dr.h / 2}))
        << "the file dialog's list cuts its columns short";
    D().MoveTo(dr.CentreX(), dr.CentreY());
    D().Key("Escape");
    if (SettleProgram(); D().Viewable(*dialog)) D().SendDeleteWindow(*dialog);
    D().WaitGone(*dialog, 30s);
  }

  // The index page's "World Wide Web" asks for an address; a window
  // manager's title bar shows the box's title whole.
  if (WithWm()) {
    auto page = D().WaitNamed("Index Page", 30s);
    ASSERT_TRUE(page);
    const Rect pr = D().RootRectOf(*page);
    auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
    ASSERT_TRUE(menu) << "a right click on the index page opened no menu";
    ChooseRow(*menu, 1, "World Wide Web");
    auto box = D().WaitNamed("World Wide Web", 30s);
    ASSERT_TRUE(box) << "\"World Wide Web\" asked nothing";
    const Rect br = D().RootRectOf(*box);
    WaitPaintedWindow(*box);
    const Image img = D().WaitStill(30s);
    Shot("world-wide-web");
    EXPECT_FALSE(HasEllipsis(img, {br.x, br.y - 20, br.w, 20}, true))
        << "the box's title is cut short in its title bar";
    D().MoveTo(br.CentreX(), br.CentreY());
    D().Key("Escape");
    if (SettleProgram(); D().Viewable(*box)) D().SendDeleteWindow(*box);
    D().WaitGone(*box, 30s);
  }
}

// The project manager shows its column headers; a click on one opens the
// names dialog of the selected project (how a project is renamed).
TEST_F(SampleApplication, TheProjectManagersHeaderOpensTheNamesDialog) {
  CloseWhenDone done{{"Project Manager", "Names"}};
  auto manager = OpenProjectManager();
  ASSERT_TRUE(manager) << "Setup > Project Manager showed no \"Project Manager\" window";
  const Rect mr = D().RootRectOf(*manager);
  const Image img = SeenWhole(*manager);
  Shot("project-manager");
  // The list's first band of text: the headers "Name" and "Description",
  // then the project's row below them.
  const int top = ContentTop(img, mr);
  const std::vector<Rect> rows = TextRows(img, {mr.x + 8, top + 4, mr.w - 16, mr.h - (top - mr.y) - 48});
  ASSERT_GE(rows.size(), 2u) << "the project manager shows no header above its project";
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(mr.x + 40, rows[0].CentreY());
  D().Click(mr.x + 40, rows[0].CentreY());
  auto names = WaitNew(known, "Names", 30s);
  EXPECT_TRUE(names) << "a click on the project manager's \"Name\" header opened no names dialog";
  if (names) {
    SeenWhole(*names);
    Shot("project-names");
    CloseByWindowManager(*names);
  }
  CloseByWindowManager(*manager);
}

// The modal windows a user reaches and the boxes they open. In each modal
// window, F1 brings the help window up above it, where it takes the clicks;
// each box it opens comes up above it and one Escape closes the box, and it
// alone; windows it opens (the model editor's "Convergence Parameters") come
// up above it too and take F1 the same way; one Escape then closes the modal
// window, and it alone. After a modal window closes, F1 on the window under
// it opens that window's own page again.
TEST_F(SampleApplication, ModalWindowsTheirHelpAndTheirBoxes) {
  TCloseNewWindows leftovers;
  struct Row {
    using Opener = std::function<std::optional<Window>(Window under)>;  // Under: the window it opens from
    Row(std::string w, Opener o, std::vector<Row> in = {}, bool b = false, std::function<void(Window)> c = {},
        bool h = true)
        : what(std::move(w)), open(std::move(o)), inside(std::move(in)), box(b), check(std::move(c)), help(h) {}
    std::string what;
    Opener open;
    std::vector<Row> inside;            // windows and boxes it opens
    bool box = false;                   // a box: no F1, one Escape closes it
    std::function<void(Window)> check;  // what else to see on it
    bool help = true;                   // F1 in it shows the help window
  };
  // ---- openers -------------------------------------------------------------------------
  auto fromSetup = [&](size_t row, const std::string& item) {
    return [=, this](Window) -> std::optional<Window> {
      return OpenedBy(
          [&] {
            if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, row, item);
          },
          item);
    };
  };
  // The node'th object of an object editor's page, opened by a double click.
  auto editorNode = [=](size_t page, size_t node, const std::string& what) {
    return [=](Window editor) -> std::optional<Window> {
      if (!ShowObjectEditorPage(editor, page)) {
        ADD_FAILURE() << "the object editor shows no page button for " << what;
        return std::nullopt;
      }
      const std::vector<Rect> rows = TreeRows(editor);
      if (rows.size() <= node) {
        ADD_FAILURE() << "the object editor's page shows no object for " << what;
        return std::nullopt;
      }
      const Rect n = rows[node];
      return OpenedBy(
          [&] {
            D().Click(n.CentreX(), n.CentreY());
            D().DoubleClick(n.CentreX(), n.CentreY());
          },
          what);
    };
  };
  // A word of a row of words in a band of a window (a button's caption).
  auto clickWord = [](Window w, const Rect& band, size_t minWords, size_t index, const std::string& what) {
    const Image img = D().WaitStill(D().RootRectOf(w), 30s);
    const std::vector<Rect> words = WordRow(img, band, minWords);
    if (words.size() <= index) {
      ADD_FAILURE() << "no \"" << what << "\" found: " << words.size() << " words in " << band.Text();
      return;
    }
    D().MoveTo(words[index].CentreX(), words[index].CentreY());
    D().Click(words[index].CentreX(), words[index].CentreY());
  };
  // The project editor: its lists' headers (Name, L, R, ...) and rows.
  auto projectViews = [](Window editor) {
    const Rect pr = D().RootRectOf(editor);
    const Image img = D().WaitStill(pr, 30s);
    return TextRows(img, {pr.x + 8, ContentTop(img, pr) + 84, pr.w / 2 - 16, 200});
  };
  // The equation editor's keypad: the key right of "coef" by steps of 54 pixels.
  auto keypad = [](Window eq, int steps) {
    const Rect qr = D().RootRectOf(eq);
    const Image shot = D().WaitStill(qr, 30s);
    std::vector<Rect> rows;
    for (const Rect& r : Clusters(shot, {qr.x + 24, qr.Bottom() - 130, 26, 126}, false, 1, Dark))
      if (r.h >= 5 && r.h <= 14) rows.push_back(r);
    if (rows.size() < 3) {
      ADD_FAILURE() << "the equation editor shows no keypad";
      return;
    }
    const Rect coefRow = rows[rows.size() - 2];
    const std::vector<Rect> coef = Clusters(shot, {qr.x + 14, coefRow.y, 48, coefRow.h}, true, 6, Dark);
    if (coef.size() != 1) {
      ADD_FAILURE() << "the equation editor's keypad shows no \"coef\"";
      return;
    }
    // The cursor on the equation's constant first (its second line).
    std::vector<Rect> lines;
    for (const Rect& l : Clusters(shot, {qr.x + 16, CaptionBottom(shot, qr) + 12, qr.w / 2, 120}, false, 2,
                                  [](std::uint32_t c) { return Luma(c) > 150; }))
      if (l.h >= 5) lines.push_back(l);
    if (lines.size() >= 2) {
      const std::vector<Rect> tokens =
          Clusters(shot, lines[1], true, 4, [](std::uint32_t c) { return Luma(c) > 150; });
      if (!tokens.empty()) D().Click(tokens[0].CentreX(), tokens[0].CentreY());
    }
    D().Click(coef[0].CentreX() + 54 * steps, coefRow.CentreY());
  };
  // The model editor's buttons under its list: Models, Equations, Trash, Solve, ...
  auto modelButton = [=](Window editor, size_t index, const std::string& what) {
    const Rect mr = D().RootRectOf(editor);
    clickWord(editor, {mr.x, mr.y + mr.h * 3 / 4 - 40, mr.w * 2 / 3, mr.h / 4}, 6, index, what);
  };

  // ---- the table -----------------------------------------------------------------------
  const Row objectEditor{
      "the object editor",
      [&](Window) {
        return OpenedBy([&] { D().Click(barRect_.Right() - 57, barRect_.CentreY()); }, "the object editor");
      },
      {
          {
              "the project editor",
              editorNode(0, 0, "the project editor"),
              {
                  {"the project editor's Screen Location",
                   [&](Window pe) -> std::optional<Window> {
                     const std::vector<Rect> rows = projectViews(pe);
                     if (rows.size() < 2) return std::nullopt;
                     const int x = D().RootRectOf(pe).x + 40;
                     return OpenedBy([&] { D().MoveTo(x, rows[1].CentreY()), D().Click(x, rows[1].CentreY(), 3); },
                                     "Screen Location");
                   },
                   {},
                   true},
                  {"the project editor's L input box",
                   [&](Window pe) -> std::optional<Window> {
                     const std::vector<Rect> rows = projectViews(pe);
                     if (rows.empty()) return std::nullopt;
                     const std::vector<Rect> heads = Clusters(D().Grab(), rows[0], true, 6, Dark);
                     if (heads.size() < 2) return std::nullopt;
                     return OpenedBy(
                         [&] {
                           D().MoveTo(heads[1].CentreX(), heads[1].CentreY()),
                               D().Click(heads[1].CentreX(), heads[1].CentreY());
                         },
                         "the L input box");
                   },
                   {},
                   true},
                  {"Pick Experiment",
                   [&](Window pe) -> std::optional<Window> {
                     const Rect pr = D().RootRectOf(pe);
                     const int top = ContentTop(D().WaitStill(pr, 30s), pr);
                     // The second row of buttons: Time Views, XY Views, MV Screens,
                     // Delete, File Views, Experiments, Variables.
                     return OpenedBy(
                         [&] {
                           clickWord(pe, {pr.x, top + 32, pr.w, 30}, 7, 5, "Experiments");
                         },
                         "Pick Experiment");
                   },
                   {},
                   true,
                   [](Window w) { EXPECT_EQ(D().NameOf(w), "Pick Experiment"); }},
              },
          },
          {"the model editor",
           editorNode(2, 0, "the model editor"),
           {
               // It has no help page of its own: the clicks on its damping
               // bar's arrows reach it (a step left and a step right, back
               // where the damping was).
               {"the model editor's Convergence Parameters",
                [&](Window me) { return OpenedBy([&] { modelButton(me, 3, "Solve"); }, "Convergence Parameters"); },
                {},
                false,
                [](Window w) {
                  EXPECT_EQ(D().NameOf(w), "Convergence Parameters");
                  const Rect cr = D().RootRectOf(w);
                  const Image before = D().WaitStill(cr, 30s);
                  const int bar = ContentTop(before, cr) + 105;
                  for (int x : {cr.x + 14, cr.Right() - 14}) {
                    const Image was = D().WaitStill(cr, 30s);
                    D().MoveTo(x, bar);
                    D().Click(x, bar);
                    const bool changed = WaitFor([&] { return DifferingShare(was, D().Grab(), cr) > 0.002; }, 30s);
                    EXPECT_TRUE(changed) << "a click on Convergence Parameters' damping bar at (" << x << ", " << bar
                                         << ") did not reach it";
                  }
                  // The damping's edit, right of its label, above the bar.
                  const Rect edit{cr.x + 100, bar - 45, 120, 30};
                  EXPECT_LE(DifferingShare(before, D().WaitStill(cr, 30s), edit), 0.002)
                      << "a click left and a click right on the damping bar did not give the damping back";
                },
                false},
               {"the model editor's object picker",
                [&](Window me) { return OpenedBy([&] { modelButton(me, 1, "Equations"); }, "Pick Equation"); },
                {},
                true,
                [](Window w) { EXPECT_EQ(D().NameOf(w), "Pick Equation"); }},
           }},
          {"the equation editor",
           editorNode(3, 0, "the equation editor"),
           {
               {"the equation editor's Enter value box",
                [&](Window eq) { return OpenedBy([&] { keypad(eq, 1); }, "Enter value:"); },
                {},
                true,
                [](Window w) { EXPECT_EQ(D().NameOf(w), "Enter value:"); }},
               {"the equation editor's Choose Variable",
                [&](Window eq) { return OpenedBy([&] { keypad(eq, 2); }, "Choose Variable"); },
                {},
                true,
                [](Window w) { EXPECT_EQ(D().NameOf(w), "Choose Variable"); }},
           }},
          // The File Views: Index Page, Guide Steps, Sketch, DezoruReveza, ...
          {"the picture form", editorNode(8, 2, "the picture form")},
          {"the report specification form", editorNode(8, 3, "the report specification form")},
      }};
  std::vector<Row> rows{
      {"Style", fromSetup(6, "Lines Styles")},
      {"Default Size", fromSetup(5, "Main Screen Size"), {}, false,
       [](Window w) {
         // Placed at the screen's bottom right, clear of the views it sizes.
         const Rect f = D().FrameRectOf(w), screen = D().Screen();
         EXPECT_NEAR(f.Right(), screen.w - 40, 2) << "\"Default Size\" at " << f.Text() << " is not at the bottom right";
         EXPECT_NEAR(f.Bottom(), screen.h - 30, 2) << "\"Default Size\" at " << f.Text() << " is not at the bottom right";
       }},
      objectEditor,
      {"the index page's specification form",
       [&](Window) -> std::optional<Window> {
         // The index page brought forward by its view bar button, then its
         // menu's "Specify".
         const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
         if (buttons.size() < 3) return std::nullopt;
         D().Click(buttons[2].CentreX(), buttons[2].CentreY());
         auto page = D().WaitNamed("Index Page", 30s);
         if (!page) return std::nullopt;
         D().WaitStill(30s);
         const Rect pr = D().RootRectOf(*page);
         return OpenedBy(
             [&] {
               if (auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4)) ChooseRow(*menu, 4, "Specify");
             },
             "the index page's specification form");
       }},
  };

  // ---- the walk ------------------------------------------------------------------------
  std::function<void(const Row&, Window)> walk = [&](const Row& row, Window under) {
    SCOPED_TRACE(row.what);
    auto w = row.open(under);
    if (!w) {
      ADD_FAILURE() << row.what << " did not open";
      return;
    }
    EXPECT_TRUE(NoWindowOfTheProgramCovers(*w, row.what));
    // Full-screen forms too keep their frames inside the screen.
    EXPECT_TRUE(FrameInsideTheScreen(*w, row.what));
    if (row.check) row.check(*w);
    ExpectFrameOffersOfItsBorder(*w, row.what);
    std::optional<HelpPicture> help;
    if (!row.box && row.help) help = HelpComesUpAboveAndTakesInput(*w, row.what);
    for (const Row& inner : row.inside) walk(inner, *w);
    if (!row.inside.empty() && !row.box && row.help) {
      // The window under a closed one has its own help page again.
      EXPECT_TRUE(SameHelpPage(help, HelpComesUpAboveAndTakesInput(*w, row.what + " again"),
                               "F1 in " + row.what + " after the windows it opened closed"));
    }
    const Rect r = D().RootRectOf(*w);
    D().MoveTo(r.CentreX(), r.y + std::min(40, r.h / 2));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "one Escape did not close " << row.what;
    D().WaitStill(30s);
    EXPECT_TRUE(D().Exists(under) && D().Viewable(under)) << "the Escape that closed " << row.what
                                                          << " closed the window under it too";
    if (D().Viewable(*w)) CloseByWindowManager(*w);
  };
  // F1 on the main window (clicked on its grey area first), before and after.
  auto mainHelp = [&](const std::string& what) {
    D().WaitStill(30s);
    auto page = D().WaitNamed("Index Page", 30s);
    auto graph = Largest(" ");
    const int x = mainRect_.x + mainRect_.w / 3;
    const int y = std::max(page ? D().RootRectOf(*page).Bottom() : 0, graph ? D().RootRectOf(*graph).Bottom() : 0) + 60;
    D().MoveTo(x, y);
    D().Click(x, y);
    D().WaitStill(30s);
    std::optional<HelpPicture> out;
    D().Key("F1");
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    if (!help) {
      ADD_FAILURE() << "F1 on the main window " << what << " opened no help window";
      return out;
    }
    WaitPaintedWindow(*help);
    out = HelpPicture{D().RootRectOf(*help), D().WaitStill(D().RootRectOf(*help), 30s)};
    D().SendDeleteWindow(*help);
    EXPECT_TRUE(D().WaitGone(*help, 30s));
    return out;
  };
  const std::optional<HelpPicture> mainPage = mainHelp("at first");
  for (const Row& row : rows) {
    walk(row, *main_);
    EXPECT_TRUE(D().Viewable(*main_)) << "closing " << row.what << " closed the main window";
    // (The main window active again may show the tool box, as it does.)
    for (Window w : D().NamedWindows())
      if (std::find(leftovers.Known().begin(), leftovers.Known().end(), w) == leftovers.Known().end() &&
          !OverrideRedirect(w) && D().NameOf(w) != "Multiplier-Accelerator")
        ADD_FAILURE() << "\"" << D().NameOf(w) << "\" stays after " << row.what << " closed";
    if (row.what == "Style") {
      EXPECT_TRUE(SameHelpPage(mainPage, mainHelp("after Style"), "F1 on the main window after Setup > Lines Styles"));
    }
  }
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// Setup and the Application Manager keep their pages centred by margins
// that read as the form's own face: the bands above and left of the pages
// show one colour, no empty boxes. Setup's tabs stand just under its
// caption, with no empty band above them.
TEST_F(SampleApplication, SetupAndTheApplicationManagerShowNoEmptyBands) {
  TCloseNewWindows leftovers;
  for (const auto& entry : std::vector<std::pair<size_t, std::string>>{{0, "Quorlix Setup"}, {1, "Application Manager"}}) {
    const size_t row = entry.first;
    const std::string item = entry.second;
    auto w = OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, row, item);
        },
        item);
    if (!w) continue;
    const Rect r = D().RootRectOf(*w);
    const Image img = SeenWhole(*w);
    Shot("bands-" + item);
    const int top = ContentTop(img, r);
    // (Clear of a frame the window draws itself, and of the pages: they
    // begin some 20 pixels in.)
    const AreaColours above = ColoursOf(img, {r.x + 6, top + 1, r.w - 12, 5});
    const AreaColours left = ColoursOf(img, {r.x + 6, top + 60, 12, 300});
    if (row == 0) {
      const AreaColours tabs = ColoursOf(img, {r.x + 20, top + 8, r.w / 2, 16});
      EXPECT_GT(tabs.Distinct, 2) << "an empty band stands above Setup's tabs";
    }
    EXPECT_EQ(above.Distinct, 1) << item << " shows an edge in the band above its pages";
    EXPECT_EQ(left.Distinct, 1) << item << " shows an edge in the band left of its pages";
    EXPECT_EQ(above.Dominant, left.Dominant) << item << "'s bands differ in colour";
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "Escape did not close " << item;
  }
}

// Return on a focused button presses it: in the Project Manager (opened
// with "Start / Restart" focused), Tab and Return press "Edit", which opens
// the project editor; Tab, Tab and Return press "Cancel", which closes it.
TEST_F(SampleApplication, ReturnPressesTheProjectManagersFocusedButton) {
  TCloseNewWindows leftovers;
  auto openManager = [&]() -> std::optional<Window> {
    return OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 2, "Project Manager");
        },
        "the Project Manager");
  };
  auto manager = openManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(D().NameOf(*manager), "Project Manager");
  const Rect mr = D().RootRectOf(*manager);
  D().MoveTo(mr.CentreX(), mr.CentreY());
  auto editor = OpenedBy(
      [] {
        D().Key("Tab");
        D().Key("Return");
      },
      "Return on \"Edit\"");
  ASSERT_TRUE(editor) << "Return on the focused \"Edit\" opened no project editor";
  EXPECT_TRUE(StaysOnTop(*editor, "the project editor opened by Return"));
  const Rect er = D().RootRectOf(*editor);
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s));
  CloseByWindowManager(*manager);
  ASSERT_TRUE(D().WaitGone(*manager, 30s));
  manager = openManager();
  ASSERT_TRUE(manager);
  D().MoveTo(mr.CentreX(), mr.CentreY());
  D().Key("Tab");
  D().Key("Tab");
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*manager, 30s)) << "Return on the focused \"Cancel\" left the Project Manager open";
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// The object editor's "Lists" button shows the Lists window over the
// full-screen editor, where it takes the clicks (a node clicked is selected),
// while the editor holds the input.
TEST_F(ListsWindow, TheObjectEditorsListsButtonShowsItAboveTheEditor) {
  TCloseNewWindows leftovers;
  ObjectEditorSeen seen;
  std::optional<Window> lists;
  ASSERT_NO_FATAL_FAILURE(OpenListsOverTheObjectEditor(barRect_, seen, lists));
  auto editor = seen.editor;
  const Rect er = seen.rect;
  EXPECT_TRUE(StaysOnTop(*lists, "the Lists window"));
  Shot("lists-over-the-object-editor");
  const Rect lr = D().RootRectOf(*lists);
  const Image shot = D().WaitStill(lr, 30s);
  const int top = ContentTop(shot, lr);
  const std::vector<Rect> rows = TextRows(shot, {lr.x + 4, top + 2, lr.w - 8, lr.Bottom() - top - 6});
  // (Its last row: the first may be selected already.)
  ASSERT_GE(rows.size(), 3u) << "the Lists window shows no lists";
  const Rect row = rows.back();
  D().MoveTo(row.CentreX(), row.CentreY());
  D().Click(row.CentreX(), row.CentreY());
  const Image after = D().WaitStill(lr, 30s);
  EXPECT_GT(DifferingShare(shot, after, {lr.x, top, lr.w, lr.Bottom() - top}), 0.005)
      << "a click on a node of the Lists window changed nothing: the click did not reach it";
  EXPECT_TRUE(D().Viewable(*editor));

  // A node of the editor's tree dragged onto a list of the Lists window is
  // copied into that list, as its last child. The Lists window goes aside
  // first, by its caption, clear of the editor's tree, and stays where the
  // user put it (under a window manager the first move of a window the
  // program placed went back to the place asked for).
  // (A window manager's title bar above it, or its own caption; where the
  // title bar lies above the screen, the window manager's Alt+drag.)
  const Rect frame = D().FrameRectOf(*lists);
  const bool altDrag = frame.y < 0;
  const int captionY = altDrag          ? lr.y + lr.h / 2
                       : frame.y < lr.y ? frame.y + (lr.y - frame.y) / 2
                                        : lr.y + (CaptionBottom(shot, lr) - lr.y) / 2;
  D().MoveTo(lr.x + 60, captionY);
  if (altDrag) D().KeyDown("Alt_L");
  D().Press(1);
  // (The steps paced as a hand moves, so that a window manager that takes
  // the move over follows them.)
  for (int step = 1; step <= 8; ++step) {
    D().MoveTo(lr.x + 60 + 90 * step, captionY + 40 * step);
    std::this_thread::sleep_for(50ms);
  }
  D().Release(1);
  if (altDrag) D().KeyUp("Alt_L");
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*lists).x >= lr.x + 600; }, 30s))
      << "the Lists window did not follow its caption: " << D().RootRectOf(*lists).Text();
  // The editor's "Equations" (its fourth page button).
  {
    const Image ed = D().WaitStill(er, 30s);
    const int edTop = CaptionBottom(ed, er);
    std::vector<Rect> pages;
    for (const Rect& c : Clusters(ed, {er.x, edTop + 6, er.w, 20}, true, 10, Dark))
      if (c.w >= 8) pages.push_back(c);
    ASSERT_GE(pages.size(), 4u) << "the object editor shows no page buttons";
    D().Click(pages[3].CentreX(), pages[3].CentreY());
  }
  const std::vector<Rect> nodes = TreeRows(*editor);
  ASSERT_FALSE(nodes.empty()) << "the object editor's \"Equations\" shows no equations";
  // The list: a root of the Lists window without children (no expander).
  const Rect lr2 = D().RootRectOf(*lists);
  const Image moved = D().WaitStill(lr2, 30s);
  const int top2 = ContentTop(moved, lr2);
  const auto expander = [&](const Image& im, const Rect& row) {
    return !Clusters(im, {lr2.x + 6, row.y, 14, row.h}, true, 1, [](std::uint32_t c) { return Luma(c) < 170; }).empty();
  };
  std::optional<Rect> list;
  for (const Rect& row : TextRows(moved, {lr2.x + 4, top2 + 2, lr2.w - 8, lr2.Bottom() - top2 - 6}))
    if (!list && !expander(moved, row)) list = row;
  ASSERT_TRUE(list) << "the Lists window shows no list without members";
  const Rect from = nodes[0];
  const int tx = lr2.x + 80, ty = list->CentreY();
  D().MoveTo(from.CentreX(), from.CentreY());
  D().Press(1);
  for (int step = 1; step <= 12; ++step)
    D().MoveTo(from.CentreX() + (tx - from.CentreX()) * step / 12, from.CentreY() + (ty - from.CentreY()) * step / 12);
  D().MoveTo(tx, ty);
  D().Release(1);
  EXPECT_TRUE(WaitFor([&] { return expander(D().Grab(), *list); }, 30s))
      << "the equation dragged onto a list of the Lists window was not added to it";
  Shot("lists-after-a-drop");
  EXPECT_TRUE(D().Viewable(*editor));
}

// A click in the object editor leaves the stay-on-top Lists window it
// opened above it, with or without a window manager; the editor takes the
// keys (its Escape closes it, not the Lists window).
TEST_F(ListsWindow, AClickInTheObjectEditorLeavesTheListsWindowAboveIt) {
  TCloseNewWindows leftovers;
  ObjectEditorSeen seen;
  std::optional<Window> lists;
  ASSERT_NO_FATAL_FAILURE(OpenListsOverTheObjectEditor(barRect_, seen, lists));
  auto editor = seen.editor;
  const Rect er = seen.rect;
  ASSERT_TRUE(StaysOnTop(*lists, "the Lists window"));
  // A point of the editor's lower part that the Lists window leaves free.
  const Rect lr = D().FrameRectOf(*lists);
  const Rect client = D().RootRectOf(*lists);
  int x = er.x + er.w * 3 / 4, y = er.y + er.h * 3 / 4;
  if (x >= lr.x && x < lr.Right() && y >= lr.y && y < lr.Bottom()) x = er.x + er.w / 8;
  // One click, then two in quick succession (the second a double click to
  // the window system). After the first the Lists window shows as it does
  // while the editor is active; it shows so after the next ones.
  std::optional<Image> shown;
  for (int clicks = 1; clicks <= 2; ++clicks) {
    SCOPED_TRACE(std::to_string(clicks) + " click(s)");
    D().MoveTo(x, y);
    for (int i = 0; i < clicks; ++i) D().Click(x, y);
    EXPECT_TRUE(TakesTheKeys(editor, "the object editor after a click in it"));
    EXPECT_TRUE(StaysOnTop(*lists, "the Lists window after a click in the object editor"));
    const Image now = D().WaitStill(client, 30s);
    if (shown)
      EXPECT_TRUE(Unchanged(*shown, now, client, "the Lists window after a click in the editor"));
    else
      shown = now;
  }
  // One click on a node of the Lists window reaches it: the node is
  // selected.
  {
    const int top = ContentTop(*shown, client);
    const std::vector<Rect> rows = TextRows(*shown, {client.x + 4, top + 2, client.w - 8, client.Bottom() - top - 6});
    ASSERT_GE(rows.size(), 3u) << "the Lists window shows no lists";
    const Rect row = rows[rows.size() - 2];
    D().MoveTo(row.CentreX(), row.CentreY());
    D().Click(row.CentreX(), row.CentreY());
    EXPECT_GT(DifferingShare(*shown, D().WaitStill(client, 30s), client), 0.005)
        << "one click on a node of the Lists window changed nothing: the click did not reach it";
  }
  D().MoveTo(x, y);
  D().Click(x, y);
  EXPECT_TRUE(TakesTheKeys(editor, "the object editor after a click in it"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape after a click in the object editor did not close it";
}

// A window manager that puts the Lists window under the object editor by a
// rule of its own, again and again with no click or key between, finds it
// back over the editor each time: the program does not give up.
TEST_F(ListsWindow, TheListsWindowGoesBackOverTheEditorAsOftenAsTheWindowManagerPutsItUnder) {
  if (!WithWm()) GTEST_SKIP() << "only a window manager restacks the program's windows by rules of its own";
  TCloseNewWindows leftovers;
  ObjectEditorSeen seen;
  std::optional<Window> lists;
  ASSERT_NO_FATAL_FAILURE(OpenListsOverTheObjectEditor(barRect_, seen, lists));
  ASSERT_TRUE(StaysOnTop(*lists, "the Lists window"));
  for (int round = 1; round <= 8; ++round) {
    SCOPED_TRACE("put under the editor " + std::to_string(round) + " times");
    // (Asked of the window manager as another client asks it: it lowers
    // the window to the foot of its layer.)
    XLowerWindow(D().Dpy(), *lists);
    XFlush(D().Dpy());
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(*lists, *seen.editor); }, 30s))
        << "the Lists window stayed under the object editor";
  }
  EXPECT_TRUE(StaysAbove(*lists, *seen.editor, "the Lists window after the last time"));
  EXPECT_TRUE(TakesTheKeys(lists, "the Lists window the user opened"));
}

TEST_F(ModelEditorWindows, AClickInTheModelEditorLeavesConvergenceParametersAboveIt) {
  TCloseNewWindows leftovers;
  ConvergenceSeen seen;
  ASSERT_NO_FATAL_FAILURE(OpenConvergenceParameters(barRect_, seen));
  const auto editor = seen.editor, model = seen.model, convergence = seen.convergence;
  const Rect er = D().RootRectOf(*editor), mr = D().RootRectOf(*model);
  ASSERT_TRUE(StaysOnTop(*convergence, "Convergence Parameters"));
  const Rect cr = D().RootRectOf(*convergence), cf = D().FrameRectOf(*convergence);
  // The members list: the rows of text in the editor's left part, below its
  // header, clear of the dialog.
  const Image img = D().WaitStill(mr, 30s);
  const int top = CaptionBottom(img, mr);
  const Rect list{mr.x + 8, top + 30, std::min(mr.w / 3, cf.x - mr.x - 16), mr.h * 3 / 4 - 60 - top};
  std::vector<Rect> rows = TextRows(img, list);
  ASSERT_GE(rows.size(), 3u) << "the model editor shows no members in " << list.Text();
  // A click on a member, one on the editor's caption (a window manager's
  // title bar, or its own), one on a member and one on another soon after
  // (a double click to the window system). After the first the dialog shows
  // as it does while the editor is active; it shows so after the next ones.
  const Rect mf = D().FrameRectOf(*model);
  const int captionY = mf.y < mr.y ? mf.y + (mr.y - mf.y) / 2 : mr.y + (top - mr.y) / 2;
  const struct {
    std::string what;
    std::vector<std::pair<int, int>> points;
  } steps[] = {{"a click on a member", {{list.x + 30, rows[rows.size() / 2].CentreY()}}},
               {"a click on the model editor's caption", {{mr.x + 200, captionY}}},
               {"two clicks in quick succession on two members",
                {{list.x + 30, rows[1].CentreY()}, {list.x + 30, rows[2].CentreY()}}}};
  std::optional<Image> shown;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    D().MoveTo(step.points[0].first, step.points[0].second);
    for (const auto& [x, y] : step.points) D().Click(x, y);
    EXPECT_TRUE(TakesTheKeys(model, "the model editor after a click in it"));
    EXPECT_TRUE(StaysOnTop(*convergence, "Convergence Parameters after a click in the model editor"));
    const Image now = D().WaitStill(cr, 30s);
    if (shown)
      EXPECT_TRUE(Unchanged(*shown, now, cr, "Convergence Parameters after a click in the model editor"));
    else
      shown = now;
  }
  Shot("convergence-over-the-model-editor");
  // A key moves the list's selection: it lands in the list, not in the
  // dialog, which stays as it was, above the editor.
  const Image before = D().WaitStill(30s);
  D().Key("Down");
  EXPECT_TRUE(WaitFor([&] { return DifferingShare(before, D().Grab(), list) > 0.0005; }, 30s))
      << "Down typed after a click in the members list did not move its selection";
  EXPECT_TRUE(Unchanged(*shown, D().WaitStill(cr, 30s), cr, "Convergence Parameters after Down in the members list"));
  EXPECT_TRUE(StaysOnTop(*convergence, "Convergence Parameters after a key in the model editor"));
  EXPECT_TRUE(TakesTheKeys(model, "the model editor after a key in its members list"));
  // Escape closes the model editor, and the dialog with it.
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*model, 30s)) << "Escape in the model editor did not close it";
  EXPECT_TRUE(D().WaitGone(*convergence, 30s)) << "\"Convergence Parameters\" stayed after the model editor closed";
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
}

// ---- the multi-view screen editor's names ------------------------------------------------

namespace {

// The sample in a run of its own: its multi-view screen is shown.
class ScreenEditor : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("screen-editor");
  }
};

}  // namespace

// Views > Multi-View Screen > Specify with the sample's screen shown: the
// editor's Name column shows each view's name whole as it opens ("Income
// and Spending", not "Income and S..."); the editor has the keys.
TEST_F(ScreenEditor, TheNameColumnShowsTheNamesWholeAsItOpens) {
  TCloseNewWindows leftovers;
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 5u) << "the view bar shows too few view buttons";
  D().MoveTo(buttons[4].CentreX(), buttons[4].CentreY());
  D().Click(buttons[4].CentreX(), buttons[4].CentreY());
  ASSERT_TRUE(WaitFor([&] { return D().NameOf(*main_) == "Cycle Screen"; }, 30s))
      << "no view-bar button showed the multi-view screen \"Cycle Screen\"";
  D().WaitStill(30s);
  auto views = OpenMenu(2, "Views");
  ASSERT_TRUE(views);
  auto screen = OpenSubMenu(*views, 2, "Multi-View Screen");
  ASSERT_TRUE(screen);
  ChooseRow(*screen, 3, "Specify");
  auto editor = D().WaitNamed("Multi-View Screen Editor", 30s);
  ASSERT_TRUE(editor) << "Specify showed no \"Multi-View Screen Editor\"";
  const Rect er = D().RootRectOf(*editor);
  const Image img = WaitPaintedWindow(*editor);
  ShotOf("screen-editor", img, er);
  const int top = ContentTop(img, er);
  // The rows below the header: names at the left, numbers right of them.
  const Rect rows{er.x + 4, top + 20, er.w * 2 / 5, 60};
  EXPECT_GT(DarkPixels(img, rows), 100) << "the editor lists no views at " << rows.Text();
  EXPECT_FALSE(HasEllipsis(img, rows)) << "a name is cut short in the Name column" << Shot("screen-editor-names-cut");
  EXPECT_TRUE(KeyLandsIn(editor, "Down", "the multi-view screen editor"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the multi-view screen editor";
  EXPECT_TRUE(KeyLandsIn(main_, "Shift_L", "the main window after the screen editor"));
}
