// The desktop test: windows that stay over the windows they belong to, and
// the program's own windows that change their docking, their state or their
// size while the user works in another: the Lists window over the object
// editor, "Convergence Parameters" over the model editor, the tool box
// docked from "Default Size", a modal picker minimised by the window
// manager, the main window on a screen made smaller and larger again. A key
// is typed after each step, and the window it reaches is read.
#include "tests/desktop/desktop_fixture.h"

namespace {

// Whether a window shows on the screen (mapped, not kept hidden by a window
// manager).
bool OnTheScreen(Window w) {
  if (!D().Viewable(w)) return false;
  const std::vector<std::string> s = D().AtomsOf(w, "_NET_WM_STATE");
  return std::find(s.begin(), s.end(), "_NET_WM_STATE_HIDDEN") == s.end();
}

// The report writer's formatting bar shown by the "F" box of its caption
// (beside "+"), and the last of the bar's small buttons right of the
// font's name and size ("sub", "sup", "n", "ab", "dir"): the folder
// chooser. Empty, and the check fails saying why, where none shows.
Rect FolderButton(Window writer) {
  const Rect wr = D().RootRectOf(writer);
  const Image before = D().WaitStill(wr, 30s);
  const std::vector<Rect> boxes = CaptionBoxesOf(before, wr);
  if (boxes.size() < 5) {
    ADD_FAILURE() << "the report writer's caption shows too few boxes" << Shot("writer-caption-boxes");
    return {};
  }
  D().MoveTo(boxes[1].CentreX(), boxes[1].CentreY());
  D().Click(boxes[1].CentreX(), boxes[1].CentreY());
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
  if (barTop < 0) {
    ADD_FAILURE() << "the writer's \"F\" box showed no formatting bar" << Shot("writer-no-formatting-bar");
    return {};
  }
  const Image shot = D().WaitStill(wr, 30s);
  std::vector<Rect> small;
  for (const Rect& c : Clusters(shot, {wr.x + 200, barTop + 6, std::min(wr.w - 200, 200), 16}, true, 5, Dark))
    if (c.w >= 3) small.push_back(c);
  if (small.size() < 5) {
    ADD_FAILURE() << "the formatting bar shows no row of small buttons (" << small.size() << ")"
                  << Shot("writer-formatting-bar");
    return {};
  }
  return small[4];
}

// The rows of text of a dialog's area, each at least 5 pixels high.
std::vector<Rect> ChoiceRows(const Image& img, const Rect& area) {
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, area, false, 2, Dark))
    if (r.h >= 5) rows.push_back(r);
  return rows;
}

// The sample with the Lists window switched on (feature 3), in a run of its
// own: the checks leave the Lists window open.
class ListsOverEditors : public SampleApplication {
 protected:
  static void SetUpTestSuite() { StartSampleWithTheListsWindow("lists-over-editors"); }
  // The object editor's command buttons end its row of page buttons, 72
  // pixels apart: "Application", "Lists", "Names", "New", "Del".
  static int CommandX(const ObjectEditorSeen& seen, int fromDel) { return seen.pages.back().CentreX() - fromDel * 72; }
};

}  // namespace

// The Lists window left open when the object editor closes stands over the
// editor opened again, and its "Lists" button hides it at the first click
// and shows it at the next; while a box over the editor runs ("Names"), the
// Lists window does not go under the editor, in both modes. "Solve" in the model editor
// shows "Convergence Parameters", which stays over the editors after a
// click on a member and one on the model editor's caption (a window
// manager's title bar), as long as it shows; the Lists window stays over
// the object editor meanwhile. The keys stay where the user works.
TEST_F(ListsOverEditors, TheListsWindowAndConvergenceParametersStayOverTheEditors) {
  TCloseNewWindows leftovers;
  ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
  ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
  const Window editor = *seen.editor;
  const int listsX = CommandX(seen, 3), rowY = seen.pages.back().CentreY();
  std::vector<Window> known = D().NamedWindows();
  D().MoveTo(listsX, rowY);
  D().Click(listsX, rowY);
  auto lists = WaitNew(known, "Lists", 30s);
  ASSERT_TRUE(lists) << "the object editor's \"Lists\" showed no \"Lists\" window";
  WaitPaintedWindow(*lists);
  leftovers.Keep(*lists);
  ASSERT_TRUE(StaysOnTop(*lists, "the Lists window"));
  // Moved aside by its caption, clear of the editor's page buttons and tree
  // (a window manager's title bar above it, or its own caption).
  {
    const Rect lr = D().RootRectOf(*lists), frame = D().FrameRectOf(*lists);
    const int captionY =
        frame.y < lr.y ? frame.y + (lr.y - frame.y) / 2 : lr.y + (CaptionBottom(D().WaitStill(lr, 30s), lr) - lr.y) / 2;
    D().MoveTo(lr.x + 60, captionY);
    D().Press(1);
    for (int step = 1; step <= 8; ++step) {
      D().MoveTo(lr.x + 60 + 80 * step, captionY + 60 * step);
      std::this_thread::sleep_for(50ms);
    }
    D().Release(1);
    ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*lists).x >= lr.x + 500; }, 30s))
        << "the Lists window did not follow its caption: " << D().RootRectOf(*lists).Text();
    D().WaitStill(30s);
  }
  // A point of the editor that the Lists window leaves free.
  const Rect lf = D().FrameRectOf(*lists);
  const Rect er = seen.rect;
  int fx = er.x + er.w * 3 / 4, fy = er.y + er.h * 3 / 4;
  if (fx >= lf.x && fx < lf.Right() && fy >= lf.y && fy < lf.Bottom()) fx = er.x + er.w / 8;

  // The editor clicked, then closed by Escape: the Lists window stays, the
  // keys go back.
  D().MoveTo(fx, fy);
  D().Click(fx, fy);
  ASSERT_TRUE(KeyLandsIn(editor, "Shift_L", "the object editor clicked"));
  D().Key("Escape");
  ASSERT_TRUE(D().WaitGone(editor, 30s)) << "Escape did not close the object editor";
  EXPECT_TRUE(OnTheScreen(*lists)) << "the Lists window went with the object editor";
  EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after the object editor closed"));

  // Opened again: the Lists window stands over it.
  seen = OpenObjectEditor(barRect_);
  ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\" the second time";
  EXPECT_TRUE(StaysAbove(*lists, *seen.editor, "the object editor opened again"));
  EXPECT_TRUE(StaysOnTop(*lists, "the Lists window over the object editor opened again"));
  EXPECT_TRUE(KeyLandsIn(seen.editor, "Down", "the object editor opened again"));
  // Its "Lists" button hides it at the first click, and shows it again.
  D().MoveTo(listsX, rowY);
  D().Click(listsX, rowY);
  EXPECT_TRUE(WaitFor([&] { return !D().Viewable(*lists); }, 30s))
      << "the first click on \"Lists\" did not hide the Lists window" << Shot("lists-first-click");
  EXPECT_TRUE(KeyLandsIn(seen.editor, "Down", "the object editor after \"Lists\" hid the Lists window"));
  D().Click(listsX, rowY);
  EXPECT_TRUE(WaitFor([&] { return D().Viewable(*lists); }, 30s)) << "the second click on \"Lists\" did not show it";
  EXPECT_TRUE(StaysOnTop(*lists, "the Lists window shown again by its button"));
  EXPECT_TRUE(KeyLandsIn(lists, "Down", "the Lists window its button showed"));

  // A box over the editor ("Names") runs: the Lists window stays over the
  // editor; the box has the keys, and after it the editor.
  known = D().NamedWindows();
  {
    const std::vector<Rect> row =
        WordRow(D().WaitStill(seen.rect, 30s), {seen.rect.x, seen.rect.y, seen.rect.w, 90}, 12);
    ASSERT_GE(row.size(), 3u) << "the object editor shows no \"Names\" button";
    D().MoveTo(row[row.size() - 3].CentreX(), row[row.size() - 3].CentreY());
    D().Click(row[row.size() - 3].CentreX(), row[row.size() - 3].CentreY());
  }
  auto names = WaitNew(known, "Names", 30s);
  ASSERT_TRUE(names) << "the object editor's \"Names\" showed no \"Names\" window";
  WaitPaintedWindow(*names);
  EXPECT_TRUE(StaysAbove(*lists, *seen.editor, "the Lists window while \"Names\" runs over the object editor"))
      << Shot("lists-under-names");
  // (Under a window manager the Lists window, which stays on top of every
  // window, may lie over the box as well: a window manager restacks the
  // whole modal run when the box rises, and openbox puts the windows the
  // run's lower windows own under those.)
  if (WithWm())
    EXPECT_TRUE(StaysAbove(*names, *seen.editor, "\"Names\""));
  else
    EXPECT_TRUE(StaysOnTop(*names, "\"Names\""));
  EXPECT_TRUE(KeyLandsIn(names, "Down", "\"Names\""));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*names, 30s)) << "Escape did not close \"Names\"";
  EXPECT_TRUE(StaysOnTop(*lists, "the Lists window after \"Names\" closed"));
  EXPECT_TRUE(KeyLandsIn(seen.editor, "Down", "the object editor after \"Names\" closed"));

  // The model editor's "Solve": "Convergence Parameters" over the editors.
  ConvergenceSeen opened;
  ASSERT_NO_FATAL_FAILURE(OpenConvergenceParametersFrom(*seen.editor, opened));
  const std::optional<Window> model = opened.model, convergence = opened.convergence;
  const Rect mr = D().RootRectOf(*model);
  ASSERT_TRUE(StaysOnTop(*convergence, "Convergence Parameters"));
  EXPECT_TRUE(StaysAbove(*lists, *seen.editor, "the Lists window while the model editor runs"));
  const Rect cf = D().FrameRectOf(*convergence);
  const Image img = D().WaitStill(mr, 30s);
  const int top = CaptionBottom(img, mr);
  const Rect memberList{mr.x + 8, top + 30, std::min(mr.w / 3, cf.x - mr.x - 16), mr.h * 3 / 4 - 60 - top};
  const std::vector<Rect> rows = TextRows(img, memberList);
  ASSERT_GE(rows.size(), 3u) << "the model editor shows no members in " << memberList.Text();
  const Rect mf = D().FrameRectOf(*model);
  const int captionY = mf.y < mr.y ? mf.y + (mr.y - mf.y) / 2 : mr.y + (top - mr.y) / 2;
  // A click on a member, then one on the model editor's caption; twice.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    D().MoveTo(memberList.x + 30, rows[rows.size() / 2].CentreY());
    D().Click(memberList.x + 30, rows[rows.size() / 2].CentreY());
    EXPECT_TRUE(StaysOnTop(*convergence, "Convergence Parameters after a click on a member"));
    EXPECT_TRUE(KeyLandsIn(model, "Shift_L", "the model editor after a click on a member"));
    D().MoveTo(mr.x + 200, captionY);
    D().Click(mr.x + 200, captionY);
    EXPECT_TRUE(StaysOnTop(*convergence, "Convergence Parameters after a click on the model editor's caption"))
        << Shot("convergence-under-the-editors");
    if (!WithWm()) {
      EXPECT_TRUE(StaysAbove(*lists, *seen.editor, "the Lists window after a click on the model editor's caption"));
    }
    EXPECT_TRUE(KeyLandsIn(model, "Shift_L", "the model editor after a click on its caption"));
  }
  // (Three seconds on, as the reading found it: still on top.)
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(OnTopOfTheProgram(*convergence, "Convergence Parameters three seconds after the clicks"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*model, 30s)) << "Escape in the model editor did not close it";
  EXPECT_TRUE(D().WaitGone(*convergence, 30s)) << "\"Convergence Parameters\" stayed after the model editor closed";
  EXPECT_TRUE(StaysAbove(*lists, *seen.editor, "the Lists window after the model editor closed"));
  EXPECT_TRUE(KeyLandsIn(seen.editor, "Down", "the object editor after the model editor closed"));
  D().MoveTo(fx, fy);
  D().Click(fx, fy);
  EXPECT_TRUE(KeyLandsIn(seen.editor, "Shift_L", "the object editor clicked"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*seen.editor, 30s)) << "Escape did not close the object editor";
}

// ---- "Default Size" docks the tool box --------------------------------------------------

namespace {

// The sample in a run of its own: the tool box's docking changes.
class DefaultSizeDocking : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("default-size-docking");
  }
};

}  // namespace

// "Bottom of Form" picked in "Default Size" (by Tab and Space, or by a
// click) docks the tool box at once, under the dialog: the dialog stays over
// it and keeps the keys (Tab moves its focus, Escape closes it), and leaving
// the dialog without "OK" puts the tool box back where it was, with the keys
// back in it: the user was in the tool box "T" showed when he opened the
// dialog from the main window's menu.
TEST_F(DefaultSizeDocking, TheDialogKeepsTheKeysOverTheDockedToolBoxAndCancelUndoesTheDocking) {
  TCloseNewWindows leftovers;
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's first button showed no tool box";
  D().WaitStill(30s);
  const Rect floating = D().RootRectOf(*box);
  ASSERT_GT(floating.h, 80) << "the tool box does not float at first: " << floating.Text();
  // Picked by a click and left by Cancel; picked by the keys and left by Escape.
  for (const std::string how : {"a click", "the keys"}) {
    SCOPED_TRACE("\"Bottom of Form\" picked by " + how);
    auto dialog = OpenDefaultSize();
    ASSERT_TRUE(dialog) << "Setup > Main Screen Size showed no \"Default Size\" window";
    const Rect dr = D().RootRectOf(*dialog);
    Image img = WaitPaintedWindow(*dialog);
    ASSERT_TRUE(KeyLandsIn(dialog, "Shift_L", "\"Default Size\""));
    const int top = ContentTop(img, dr);
    // "ToolBar": its title, then "Bottom of Form", "Bottom of Screen", "Float".
    const std::vector<Rect> rows = ChoiceRows(img, {dr.x + 160, top + 88, 160, 88});
    ASSERT_GE(rows.size(), 4u) << "the Default Size window shows no ToolBar choices" << Shot("default-size-toolbar");
    if (how == "a click") {
      const std::vector<Rect> words = Clusters(img, rows[1], true, 8, Dark);
      ASSERT_FALSE(words.empty());
      D().MoveTo(words.back().CentreX(), rows[1].CentreY());
      D().Click(words.back().CentreX(), rows[1].CentreY());
    } else {
      // Tab till the focus reaches the ToolBar choices (their face
      // changes), on "Float", the one the floating tool box has; Up twice
      // to "Bottom of Form", then Space.
      const Rect choices{dr.x + 150, top + 80, 190, 100};
      bool reached = false;
      for (int tab = 0; tab < 16 && !reached; ++tab) {
        const Image before = D().WaitStill(dr, 30s);
        D().Key("Tab");
        SettleProgram();
        reached = ChangedPixels(before, D().WaitStill(dr, 30s), choices) > 0;
      }
      ASSERT_TRUE(reached) << "Tab never reached the ToolBar choices of \"Default Size\"" << Shot("default-size-tabs");
      for (const char* key : {"Up", "Up", "space"}) {
        D().WaitStill(30s);
        D().Key(key);
      }
    }
    // The tool box docks at once, under the dialog, which keeps the keys.
    EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*box).h < 60; }, 30s))
        << "\"Bottom of Form\" did not dock the tool box: " << D().RootRectOf(*box).Text();
    // Docked under the views its rows show whole: 48 pixels high.
    EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*box).h >= 46; }, 30s))
        << "the docked tool box at " << D().RootRectOf(*box).Text() << " cuts its rows";
    EXPECT_TRUE(StaysOnTop(*dialog, "\"Default Size\" after \"Bottom of Form\"")) << Shot("default-size-docked");
    EXPECT_TRUE(TakesTheKeys(dialog, "\"Default Size\" after \"Bottom of Form\""));
    // Tab moves the dialog's focus: its face changes, and it keeps the keys.
    const Image before = D().WaitStill(dr, 30s);
    D().Key("Tab");
    EXPECT_TRUE(WaitFor([&] { return ChangedPixels(before, D().Grab(), dr) > 0; }, 30s))
        << "Tab changed nothing in \"Default Size\": the keys went elsewhere";
    EXPECT_TRUE(TakesTheKeys(dialog, "\"Default Size\" after Tab"));
    if (how == "the keys") {
      D().Key("Escape");
    } else {
      // Its buttons at its foot: Project Restart, OK, Restore Default, Cancel.
      img = D().WaitStill(dr, 30s);
      std::vector<Rect> buttons;
      for (const Rect& b : Clusters(img, {dr.x, dr.Bottom() - 44, dr.w, 40}, true, 10, Dark))
        if (b.w >= 8) buttons.push_back(b);
      ASSERT_GE(buttons.size(), 4u) << "the Default Size window shows no Cancel";
      D().MoveTo(buttons[3].CentreX(), buttons[3].CentreY());
      D().Click(buttons[3].CentreX(), buttons[3].CentreY());
    }
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << (how == "the keys" ? "Escape" : "Cancel")
                                             << " did not close \"Default Size\"";
    EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*box).h > 80; }, 30s))
        << "the tool box stayed docked after \"Default Size\" was left without OK: " << D().RootRectOf(*box).Text();
    EXPECT_TRUE(KeyLandsIn(box, "Shift_L", "the tool box after \"Default Size\" closed"));
  }
}

// ---- a modal picker minimised ---------------------------------------------------------

// The minimise box of a sizeable modal picker ("Pick Time View" of Views >
// Single Views > Add Existing) never leaves the user with nothing: under a
// window manager (which takes every window of the program along) the picker
// and the program's windows come back at once and the picker keeps the
// keys; where no window manager runs, the box the picker draws stands
// greyed while it runs and a click on it leaves the picker on the screen
// with the keys. The user starts in the main window.
TEST_F(SampleApplication, AModalPickersMinimiseBoxLeavesTheProgramOnTheScreen) {
  TCloseNewWindows leftovers;
  ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  auto views = OpenMenu(2, "Views");
  ASSERT_TRUE(views);
  auto single = OpenSubMenu(*views, 1, "Single Views");
  ASSERT_TRUE(single);
  auto existing = OpenSubMenu(*single, 0, "Add Existing");
  ASSERT_TRUE(existing);
  ChooseRow(*existing, 0, "Time View");
  auto picker = D().WaitNamed([](const std::string& n) { return NameHas(n, "Pick"); }, 30s);
  ASSERT_TRUE(picker) << "Add Existing > Time View showed no picker";
  WaitPaintedWindow(*picker);
  ASSERT_TRUE(KeyLandsIn(picker, "Shift_L", "the picker"));
  const Rect frame = D().FrameRectOf(*picker), client = D().RootRectOf(*picker);
  std::optional<Rect> minimise;
  if (WithWm()) {
    ASSERT_GT(client.y - frame.y, 8) << "the window manager draws no title bar over the picker";
    minimise = WindowManagerMinimiseBox(*picker);
    ASSERT_TRUE(minimise) << "the picker's title bar shows no minimise box" << Shot("picker-wm-boxes");
  } else {
    const std::vector<Rect> boxes = CaptionBoxesOf(WaitPaintedWindow(*picker), client);
    if (boxes.size() < 3) GTEST_SKIP() << "the picker's own caption offers no minimise box";
    minimise = boxes[boxes.size() - 3];
  }
  D().MoveTo(minimise->CentreX(), minimise->CentreY());
  D().Click(minimise->CentreX(), minimise->CentreY());
  auto graph = Largest(" ");
  const std::vector<std::pair<std::string, Window>> program{{"the main window", *main_}, {"the view bar", *bar_}};
  auto hidden = [&] {
    std::string gone;
    for (const auto& [what, w] : program)
      if (!OnTheScreen(w)) gone += " " + what;
    return gone;
  };
  if (WithWm()) {
    EXPECT_TRUE(WaitFor([&] { return hidden().empty() && OnTheScreen(*picker); }, 30s))
        << "not on the screen after the picker's minimise box:" << hidden()
        << (OnTheScreen(*picker) ? "" : " the picker") << Shot("picker-minimised");
    EXPECT_TRUE(KeyLandsIn(picker, "Down", "the picker after its minimise box"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*picker, 30s)) << "Escape did not close the picker";
    EXPECT_TRUE(KeyLandsIn(main_, "Shift_L", "the main window after the picker"));
  } else {
    SettleProgram();
    EXPECT_TRUE(OnTheScreen(*picker)) << "the picker's minimise box took it off the screen" << Shot("picker-bare");
    EXPECT_EQ(hidden(), "") << "went with the picker";
    EXPECT_TRUE(KeyLandsIn(picker, "Down", "the picker after its minimise box"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*picker, 30s)) << "Escape did not close the picker";
    EXPECT_TRUE(KeyLandsIn(main_, "Shift_L", "the main window after the picker"));
  }
  if (graph) {
    EXPECT_TRUE(OnTheScreen(*graph)) << "the time graph is not on the screen after the picker";
  }
}

// ---- the minimise box of every modal window ------------------------------------------

// No modal window takes the program off the screen by its minimise box,
// the toolkit's dialogs (open, save, print, font, folder, and the question
// a save dialog raises by itself) as the program's own windows (Setup, the
// Application Manager, the object editor): each opened the user's way, its
// minimise box (the window manager's where it offers one, else the one its
// own caption draws) is clicked where there is one, and the window, the
// window it was opened from, the main window and the view bar are on the
// screen after it, the window with the keys. The window left by the keys
// (Escape, or the window manager's close), the keys go back where the user
// was.
TEST_F(SampleApplication, NoModalWindowsMinimiseBoxTakesTheProgramOffTheScreen) {
  TCloseNewWindows leftovers;
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  const Rect wr = D().RootRectOf(*writer);
  const auto inWriter = [&]() -> std::optional<Window> {
    const Rect text{wr.x + 8, wr.y + 80, wr.w - 40, wr.h - 100};
    D().MoveTo(text.CentreX(), text.CentreY());
    D().Click(text.CentreX(), text.CentreY());
    return writer;
  };
  std::optional<Window> grid;
  const auto inGrid = [&]() -> std::optional<Window> {
    if (!grid) {
      const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
      if (buttons.size() < 4) return std::nullopt;
      D().Click(buttons[3].CentreX(), buttons[3].CentreY());
      grid = WaitDataGrid();
      if (grid) WaitPaintedWindow(*grid);
    }
    if (grid) ClickInto(*grid, "the data grid");
    return grid;
  };
  const auto inMain = [&]() -> std::optional<Window> {
    if (!ClickMainWindow(*main_, mainRect_)) return std::nullopt;
    return main_;
  };
  const auto newWindow = [](const std::function<void()>& act, const std::string& name) {
    const std::vector<Window> known = D().NamedWindows();
    act();
    return WaitNew(known, name, 30s);
  };
  const auto escape = [](Window w) {
    const Rect r = D().RootRectOf(w);
    D().MoveTo(r.CentreX(), r.y + std::min(40, r.h / 2));
    D().Key("Escape");
  };
  // The grid's "Copy Numbers to File": the save dialog "Save As".
  const auto copyNumbersToFile = [&]() -> std::optional<Window> {
    auto menu = ViewMenu(*grid);
    if (!menu) return std::nullopt;
    auto copy = OpenSubMenu(*menu, 4, "Copy Information");
    if (!copy) return std::nullopt;
    return newWindow([&] { ChooseRow(*copy, 3, "Copy Numbers to File"); }, "Save As");
  };
  std::optional<Window> saveAs;
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> from;  // where the user is
    std::function<std::optional<Window>()> open;
    std::function<void(Window)> leave;
    std::function<std::optional<Window>()> back;  // the window the keys go back to
  };
  const std::vector<Row> rows{
      {"the report writer's open dialog (Ctrl+O)", inWriter,
       [&] { return newWindow([] { D().Key("o", {"Control_L"}); }, "Quorlix Documents"); }, escape,
       [&] { return writer; }},
      {"the report writer's print dialog (Ctrl+P)", inWriter,
       [&] { return newWindow([] { D().Key("p", {"Control_L"}); }, "Print"); }, escape, [&] { return writer; }},
      {"the report writer's font dialog (Alt+O, t)", inWriter,
       [&] {
         const std::vector<Window> known = D().NamedWindows();
         D().Key("o", {"Alt_L"});
         if (!WaitMenuPopup()) return std::optional<Window>();
         D().Key("t");
         return WaitNewWindow(known, 30s);
       },
       escape, [&] { return writer; }},
      {"the report writer's folder dialog (the last button of its formatting bar)", inWriter,
       [&]() -> std::optional<Window> {
         const Rect folder = FolderButton(*writer);
         if (folder.Empty()) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         D().MoveTo(folder.CentreX(), folder.CentreY());
         D().Click(folder.CentreX(), folder.CentreY());
         return WaitNewWindow(known, 30s);
       },
       escape, [&] { return writer; }},
      {"the data grid's Copy Numbers to File", inGrid, copyNumbersToFile, escape, [&] { return grid; }},
      {"the question of the save dialog on a file that exists", inGrid,
       [&]() -> std::optional<Window> {
         saveAs = copyNumbersToFile();
         if (!saveAs) return std::nullopt;
         WaitPaintedWindow(*saveAs);
         if (!TakesTheKeys(saveAs, "the save dialog")) return std::nullopt;
         D().Key("a", {"Control_L"});
         D().Type("macro");
         D().Key("period");
         D().Type("QX1");
         const std::vector<Window> known = D().NamedWindows();
         D().Key("Return");
         return WaitNewWindow(known, 30s);
       },
       [&](Window w) {
         // No: the file stays, the save dialog shows again; Escape leaves it.
         escape(w);
         EXPECT_TRUE(D().WaitGone(w, 30s)) << "Escape did not answer the question";
         EXPECT_TRUE(TakesTheKeys(saveAs, "the save dialog after its question"));
         escape(*saveAs);
         EXPECT_TRUE(D().WaitGone(*saveAs, 30s)) << "Escape did not close the save dialog";
       },
       [&] { return grid; }},
      {"Setup", inMain,
       [&]() -> std::optional<Window> {
         auto setup = OpenMenu(1, "Setup");
         if (!setup) return std::nullopt;
         return newWindow([&] { ChooseRow(*setup, 0, "Quorlix Setup"); }, "Setup");
       },
       escape, [&] { return main_; }},
      {"the Application Manager", inMain,
       [&]() -> std::optional<Window> {
         auto setup = OpenMenu(1, "Setup");
         if (!setup) return std::nullopt;
         return newWindow([&] { ChooseRow(*setup, 1, "Application Manager"); }, "Application Manager");
       },
       escape, [&] { return main_; }},
      {"the object editor (the view bar's \"E\")", inMain,
       [&]() -> std::optional<Window> {
         return newWindow([&] { D().Click(barRect_.Right() - 57, barRect_.CentreY()); }, "Object Editor");
       },
       [](Window w) { D().SendDeleteWindow(w); }, [&] { return main_; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::optional<Window> from = row.from();
    ASSERT_TRUE(from) << "the window " << row.what << " is opened from did not show";
    ASSERT_TRUE(TakesTheKeys(from, "the window " + row.what + " is opened from"));
    const std::optional<Window> w = row.open();
    ASSERT_TRUE(w) << row.what << " did not open; windows:\n" << D().WindowList() << Shot("minimise-open");
    WaitPaintedWindow(*w);
    ASSERT_TRUE(TakesTheKeys(w, row.what));
    // Its minimise box, where its frame shows one.
    std::optional<Rect> minimise;
    const Rect frame = D().FrameRectOf(*w), client = D().RootRectOf(*w);
    if (WithWm() && client.y - frame.y > 8) {
      std::vector<std::string> actions;
      WaitFor([&] { return !(actions = D().AtomsOf(*w, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, 30s);
      if (std::find(actions.begin(), actions.end(), "_NET_WM_ACTION_MINIMIZE") != actions.end()) {
        minimise = WindowManagerMinimiseBox(*w);
        EXPECT_TRUE(minimise) << "the window manager offers to minimise " << row.what
                              << " and its title bar shows no minimise box" << Shot("minimise-no-box");
      }
    } else {
      const std::vector<Rect> boxes = CaptionBoxesBesideTheBar(WaitPaintedWindow(*w), client, barRect_);
      if (boxes.size() >= 3) minimise = boxes[boxes.size() - 3];
    }
    if (minimise) {
      D().MoveTo(minimise->CentreX(), minimise->CentreY());
      D().Click(minimise->CentreX(), minimise->CentreY());
    }
    const std::vector<std::pair<std::string, Window>> program{
        {row.what, *w}, {"the window it was opened from", *from}, {"the main window", *main_}, {"the view bar", *bar_}};
    const auto notShown = [&] {
      std::string gone;
      for (const auto& [what, window] : program)
        if (!OnTheScreen(window)) gone += " " + what;
      return gone;
    };
    SettleProgram();
    EXPECT_TRUE(WaitFor([&] { return notShown().empty(); }, 30s))
        << "not on the screen after " << (minimise ? "the minimise box of " : "") << row.what << ":" << notShown()
        << Shot("minimise-took-the-program");
    EXPECT_TRUE(KeyLandsIn(w, "Shift_L", row.what + (minimise ? " after its minimise box" : "")));
    row.leave(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << row.what << " did not go";
    EXPECT_TRUE(KeyLandsIn(row.back(), "Shift_L", "the window the user was in after " + row.what));
  }
  CloseNewWriter(leftovers, *writer);
}
