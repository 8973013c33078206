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
