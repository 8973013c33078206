// The desktop test: what the user typed or painted is kept, whatever another program does or however the program
// ends: a paste whose clipboard owner quits during it, into the report writer and a plain memo; the save questions
// of the report writer and the chalkboard on every road that ends the program.
#include "tests/desktop/desktop_fixture.h"

namespace {

// The report writer, opened by its view bar button (the last red one), or
// the one already on the screen.
std::optional<Window> Writer(const Rect& barRect) {
  auto isWriter = [](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); };
  if (auto writer = D().FindNamed(isWriter)) return writer;
  const auto button = LastViewBarButton(D().WaitStill(30s), barRect, Reddish);
  if (!button) {
    ADD_FAILURE() << "the view bar shows no red button of the report writer";
    return std::nullopt;
  }
  D().Click(button->CentreX(), button->CentreY());
  auto writer = D().WaitNamed(isWriter, 30s);
  if (!writer) ADD_FAILURE() << "the report writer's button showed no \"DezoruReveza\" window";
  if (writer) WaitPaintedWindow(*writer);
  return writer;
}

// The writer's text area: the white area under its menu and tools, left of
// its scroll bar (found down the writer's middle, below its caption).
Rect WriterText(Window writer) {
  const Rect wr = D().RootRectOf(writer);
  const Image img = D().WaitStill(wr, 30s);
  const int x = wr.x + wr.w / 2;
  for (int y = CaptionBottom(img, wr); y + 30 < wr.Bottom(); ++y) {
    bool white = true;
    for (int k = 0; k < 30 && white; ++k) white = Luma(img.At(x, y + k)) >= 245;
    if (white) return {wr.x + 4, y, wr.w - 30, wr.Bottom() - y - 6};
  }
  return {};
}

// A click in the writer's text (its empty foot) gives it the keys; the caret
// goes to the end of the text and a new line starts.
void NewLineInWriter(Window writer, const Rect& text) {
  D().MoveTo(text.CentreX(), text.Bottom() - 10);
  D().Click(text.CentreX(), text.Bottom() - 10);
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer clicked in its text"));
  D().Key("End", {"Control_L"});
  D().Key("Return");
}

// The bounds of the pixels that differ between two pictures in an area.
Rect Differing(const Image& a, const Image& b, const Rect& area) {
  int l = area.Right(), t = area.Bottom(), r = area.x, bottom = area.y;
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x)
      if (a.At(x, y) != b.At(x, y))
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), bottom = std::max(bottom, y + 1);
  return r > l ? Rect{l, t, r - l, bottom - t} : Rect{};
}

// Words typed where the keys go, on a line of their own in a text area: the
// letters as they show (runs of dark columns at least two wide: the caret is
// one), the band of their line and the screen with them.
struct Typed {
  std::vector<Rect> letters;
  Rect line;
  Image shot;
  int End() const { return letters.empty() ? line.x : letters.back().Right(); }
};

Typed TypeInto(const Rect& area, const std::string& words) {
  const Image before = D().WaitStill(area, 30s);
  for (char c : words) {
    if (c == ' ')
      D().Key("space");
    else
      D().Type(std::string(1, c));
  }
  Typed t;
  // (Once a letter shows: the caret, a column wide, may move first.)
  WaitFor(
      [&] {
        const Image now = D().Grab();
        const std::vector<Rect> runs = Clusters(now, Differing(before, now, area), true, 1, Dark);
        return std::any_of(runs.begin(), runs.end(), [](const Rect& r) { return r.w >= 2; });
      },
      30s);
  t.shot = D().WaitStill(area, 30s);
  t.line = Differing(before, t.shot, area);
  for (const Rect& run : Clusters(t.shot, t.line, true, 1, Dark))
    if (run.w >= 2) t.letters.push_back(run);
  return t;
}

// How far right of the typed letters, on their line, dark pixels reach.
int InkRightOf(const Image& img, const Typed& t, const Rect& area) {
  int reach = 0;
  for (int y = t.line.y; y < t.line.Bottom(); ++y)
    for (int x = t.End(); x < area.Right(); ++x)
      if (Dark(img.At(x, y))) reach = std::max(reach, x - t.End() + 1);
  return reach;
}

// A paste into the text where the keys are, from another program's
// clipboard that serves so many requests: the program lives, the letters
// typed before stay as they were, and a letter typed after shows (so the
// paste was through); what the paste brought shows after them or not.
// With movesFirst the caret moves (Left, then Right) after the owner took
// the clipboard, before the paste.
void PasteKeepsTheText(const Rect& area, const std::string& what, const std::string& type, int requests, bool arrives,
                       bool movesFirst = false) {
  SCOPED_TRACE(what);
  const Typed typed = TypeInto(area, "Typed ");
  ASSERT_FALSE(typed.letters.empty()) << "the letters typed showed nowhere" << Shot("paste-not-typed");
  ClipboardOwner owner(
      type == "text/uri-list" ? "file://" + (Session::RunFolder("user-work") / "pasted.png").string() : "pasted words",
      type, requests);
  ASSERT_TRUE(owner.Took()) << "the clipboard probe did not take the clipboard (see clipboard-probe.log)";
  // (The program hears of the new owner at once; what it does then is
  // through before the keys that follow.)
  SettleProgram();
  if (movesFirst) {
    D().Key("Left");
    D().Key("Right");
    SettleProgram();
  }
  D().Key("v", {"Control_L"});
  if (!arrives) {
    EXPECT_TRUE(owner.WaitGone(30s)) << "the clipboard's owner did not serve its request";
  }
  const Image pasted = D().WaitStill(area, 30s);
  const int reachPasted = InkRightOf(pasted, typed, area);
  D().Type("z");
  // (The caret, a column after the text, may blink meanwhile: the letter
  // reaches further.)
  const bool typedAfter = WaitFor([&] { return InkRightOf(D().Grab(), typed, area) > reachPasted + 4; }, 30s);
  ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program ended at the paste" << Shot("paste-ended");
  EXPECT_TRUE(typedAfter) << "a letter typed after the paste showed nowhere" << Shot("paste-no-letter");
  const Image after = D().WaitStill(area, 30s);
  for (const Rect& letter : typed.letters)
    EXPECT_TRUE(Unchanged(typed.shot, after, letter, "a letter typed before the paste", 0));
  const int reach = InkRightOf(after, typed, area);
  if (arrives)
    EXPECT_GT(reach, 50) << "the text pasted did not arrive" << Shot("paste-missing");
  else
    EXPECT_LT(reach, 20) << "more than the letter typed after the paste shows" << Shot("paste-more");
}

// The program's start for these checks: the sample in a folder of its own,
// where the report and the picture saved on the way out land.
class UserWork : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("user-work");
  }
  // The main window's File > Exit, chosen by the mouse.
  void ChooseFileExitOfTheMainWindow() {
    auto menu = OpenMenu(0, "File");
    ASSERT_TRUE(menu);
    const Rect pr = D().RootRectOf(*menu);
    const Image shot = D().WaitStill(pr, 30s);
    std::vector<Rect> rows;
    for (const Rect& r : Clusters(shot, pr.Inset(3, 2), false, 3, [](std::uint32_t c) { return Luma(c) < 190; }))
      if (r.h >= 5) rows.push_back(r);
    ASSERT_GE(rows.size(), 4u) << "the File menu shows too few items";
    D().Click(pr.x + pr.w / 3, rows[3].CentreY());  // New, Open, Save, Exit
  }
  // Views > Restart Project, chosen by the mouse.
  void RestartFromTheViewsMenu() {
    auto menu = OpenMenu(2, "Views");
    ASSERT_TRUE(menu);
    ChooseRow(*menu, 0, "Restart Project");
  }
  // The object editor opened by the view bar, its File Views page, the
  // first document there (the writer's) chosen, "D" and Delete.
  void DeleteTheWritersDocumentInTheObjectEditor(std::optional<Window>& editor) {
    const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
    ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
    ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
    editor = seen.editor;
    D().Click(seen.pages[8].CentreX(), seen.pages[8].CentreY());
    D().WaitStill(seen.rect, 30s);
    const std::vector<Rect> rows = TreeRows(*seen.editor);
    ASSERT_FALSE(rows.empty()) << "the File Views page shows no document" << Shot("no-file-views");
    D().Click(rows[0].CentreX(), rows[0].CentreY());
    D().Type("D");
    D().Key("Delete");
  }
  // The project manager's "Start / Restart", by Space on it as it opens.
  void RestartFromTheProjectManager() {
    auto manager = OpenProjectManager();
    ASSERT_TRUE(manager) << "Setup > Project Manager showed no \"Project Manager\"";
    WaitPaintedWindow(*manager);
    ASSERT_TRUE(TakesTheKeys(manager, "the project manager"));
    D().Key("space");
  }
  // A restart with No to every question: the project's windows come back
  // holding no work (the chalkboard an earlier check painted on goes).
  void RestartLettingTheWorkGo() {
    const std::vector<Window> known = D().NamedWindows();
    RestartFromTheViewsMenu();
    if (HasFatalFailure()) return;
    std::optional<Window> page;
    for (int questions = 0; questions < 4 && !page; ++questions) {
      std::optional<Window> ask;
      WaitFor(
          [&] {
            for (Window w : D().NamedWindows())
              if (std::find(known.begin(), known.end(), w) == known.end() && D().Viewable(w)) {
                if (D().NameOf(w) == "Index Page") page = w;
                if (D().NameOf(w) == "Confirm") ask = w;
              }
            return page || ask;
          },
          30s);
      if (!ask) break;
      WaitPaintedWindow(*ask);
      D().Key("n");
      D().WaitGone(*ask, 30s);
    }
    ASSERT_TRUE(page) << "the restart showed the project's views again";
    SettleProgram();
  }
};

}  // namespace

// Ctrl+V into the report writer while another program holds the clipboard
// and quits after its first answer (a text, a file list), and with an owner
// that stays: the writer keeps its text, and takes what the owner gave. The
// clipboard is read at the paste, not before: an owner that answers the two
// requests a paste makes (its list of types, then the text) and quits gives
// the paste its text, also after the caret moved meanwhile.
TEST_F(UserWork, APasteWhoseClipboardOwnerQuitsKeepsTheWritersText) {
  auto writer = Writer(barRect_);
  ASSERT_TRUE(writer);
  const Rect text = WriterText(*writer);
  ASSERT_FALSE(text.Empty()) << "the report writer shows no text area" << Shot("writer-no-text-area");
  struct Owner {
    const char* what;
    const char* type;
    int requests;
    bool arrives;
    bool movesFirst;
  };
  for (const Owner& o :
       {Owner{"a text, its owner gone after one request", "UTF8_STRING", 1, false, false},
        Owner{"a file list, its owner gone after one request", "text/uri-list", 1, false, false},
        Owner{"a text, its owner there", "UTF8_STRING", 1000, true, false},
        Owner{"a text, its owner gone after the two requests of a paste", "UTF8_STRING", 2, true, false},
        Owner{"a text, its owner gone after the two requests of a paste, the caret moved first", "UTF8_STRING", 2, true,
              true}}) {
    NewLineInWriter(*writer, text);
    PasteKeepsTheText(text, o.what, o.type, o.requests, o.arrives, o.movesFirst);
  }
}

// The same in a plain memo, the names row dialog's "Comment (256 char)";
// also with an owner that quit before the paste.
TEST_F(UserWork, APasteWhoseClipboardOwnerQuitsKeepsAMemosText) {
  CloseWhenDone done{{"Names", "Object Editor"}};
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = seen.rect;
  ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
  // The Variables page, and its "Names" button (third from the right of the row).
  D().Click(seen.pages[4].CentreX(), seen.pages[4].CentreY());
  const Rect before = seen.pages[seen.pages.size() - 3];
  Rect names;
  WaitFor(
      [&] {
        const std::vector<Rect> row = WordRow(D().Grab(), {er.x, er.y, er.w, 90}, 12);
        names = row.size() >= 3 ? row[row.size() - 3] : Rect{};
        return names.x > before.x + 40 || names.x < before.x - 40;
      },
      30s);
  ASSERT_FALSE(names.Empty()) << "the Variables page shows no \"Names\" button";
  D().WaitStill(er, 30s);
  const NamesListSeen namesList = OpenNamesList(names);
  ASSERT_TRUE(namesList.list);
  const std::vector<Rect>& rows = namesList.rows;
  ASSERT_GE(rows.size(), 2u) << "the names list shows no variable";
  const std::vector<Window> known = D().NamedWindows();
  D().DoubleClick(rows[1].CentreX(), rows[1].CentreY());
  auto row = WaitNew(known, "Names", 30s);
  ASSERT_TRUE(row) << "a double click on a name opened no row dialog";
  WaitPaintedWindow(*row);
  // "Comment (256 char)": the memo 270 by 100 at the dialog's right, 52
  // pixels above its foot (and the frame's border where the program draws
  // it).
  const Rect rr = D().RootRectOf(*row);
  const int border = WithWm() ? 0 : 4;
  const Rect memo{rr.Right() - border - 276, rr.Bottom() - border - 148, 260, 90};
  D().Click(memo.CentreX(), memo.CentreY());
  // The owner gone after one request, and gone before the paste (a program
  // that copied and quit: nothing keeps its clipboard).
  for (const auto& [what, requests] : {std::pair{"a text, its owner gone after one request", 1},
                                       std::pair{"a text, its owner gone before the paste", 0}}) {
    D().Key("End", {"Control_L"});
    D().Key("Return");
    PasteKeepsTheText(memo, what, "UTF8_STRING", requests, false);
  }
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*row, 30s)) << "Escape did not close the names row dialog";
}

namespace {

// The report writer with text typed and the chalkboard with paint on its
// picture, both on the screen: what each shows of the work (the screen as it
// was then), to be seen again after every question.
struct WorkShown {
  Window writer = 0, board = 0;
  Typed text;
  Rect paint;
  Image paintShot;
};

// The board's picture: the bounds of the light pixels in the middle of the
// board (its white picture on the grey scroll box).
Rect PictureOf(const Image& img, const Rect& board) {
  const Rect middle = board.Inset(board.w / 5, board.h / 5);
  int l = middle.Right(), t = middle.Bottom(), r = middle.x, b = middle.y;
  for (int y = middle.y; y < middle.Bottom(); ++y)
    for (int x = middle.x; x < middle.Right(); ++x)
      if (Luma(img.At(x, y)) > 240)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
  return r > l ? Rect{l, t, r - l, b - t} : Rect{};
}

// A spot of a window that no window above it covers: on its caption (the
// window manager's, or the program's own) between its title and its boxes,
// else low in its body; none when it is covered whole.
std::optional<std::pair<int, int>> UncoveredSpotOf(Window w) {
  const std::vector<Window> stack = D().NamedWindows();
  std::vector<Rect> above;
  for (auto it = std::find(stack.begin(), stack.end(), w); it != stack.end() && ++it != stack.end();)
    above.push_back(D().FrameRectOf(*it));
  auto free = [&](int x, int y) {
    return std::none_of(above.begin(), above.end(), [&](const Rect& o) {
      return x >= o.x - 2 && x < o.Right() + 2 && y >= o.y - 2 && y < o.Bottom() + 2;
    });
  };
  const Rect f = D().FrameRectOf(w);
  for (int x = f.x + 150; x < f.Right() - 200; x += 20)
    if (free(x, f.y + 8)) return std::make_pair(x, f.y + 8);
  for (int y = f.Bottom() - 12; y > f.y + f.h * 2 / 3; y -= 10)
    for (int x = f.x + 20; x < f.Right() - 30; x += 20)
      if (free(x, y)) return std::make_pair(x, y);
  return std::nullopt;
}

// Brings a window forward over another by a click on a part of it that
// shows (its caption, else low in its body: the writer's empty text, the
// board's grey around its picture), as the user does.
void BringForward(Window w, Window over) {
  const auto spot = UncoveredSpotOf(w);
  ASSERT_TRUE(spot) << "\"" << D().NameOf(w) << "\" is covered whole";
  D().MoveTo(spot->first, spot->second);
  D().Click(spot->first, spot->second);
  EXPECT_TRUE(WaitFor([&] { return StacksAbove(w, over); }, 30s))
      << "a click on it left \"" << D().NameOf(w) << "\" under \"" << D().NameOf(over) << "\"";
}

// Puts the work on the screen: words typed on a line of their own in the
// report writer (opened, or the one on the screen), a stroke of the paint
// tool (the board's tool at its start) across the empty middle of the
// chalkboard's picture.
void ShowWork(const Rect& barRect, WorkShown& work) {
  auto writer = Writer(barRect);
  ASSERT_TRUE(writer);
  work.writer = *writer;
  auto board = D().FindNamed([](const std::string& n) { return NameHas(n, "VerazUroru"); });
  if (board) BringForward(work.writer, *board);
  const Rect text = WriterText(work.writer);
  ASSERT_FALSE(text.Empty()) << "the report writer shows no text area" << Shot("writer-no-text-area");
  NewLineInWriter(work.writer, text);
  work.text = TypeInto(text, "Kept words ");
  ASSERT_FALSE(work.text.letters.empty()) << "the words typed showed nowhere in the writer";

  if (!board) board = OpenChalkboard(barRect);
  ASSERT_TRUE(board);
  work.board = *board;
  BringForward(work.board, work.writer);
  const Rect br = D().RootRectOf(work.board);
  const Rect picture = PictureOf(D().WaitStill(br, 30s), br);
  ASSERT_GE(picture.w, 200) << "the board shows no picture" << Shot("board-no-picture");
  const int y = picture.y + picture.h * 62 / 100, x0 = picture.x + picture.w / 4, x1 = picture.x + picture.w * 3 / 4;
  D().MoveTo(x0, y);
  D().Press(1);
  for (int x = x0; x <= x1; x += 2) D().MoveTo(x, y);
  D().Release(1);
  work.paint = {x0 - 4, y - 4, x1 - x0 + 8, 9};
  work.paintShot = D().WaitStill(work.paint, 30s);
  ASSERT_GT(DarkPixels(work.paintShot, work.paint), (x1 - x0) / 4)
      << "the stroke painted nothing" << Shot("board-no-paint");
}

// A spot of the main window's own area, under none of the program's other
// windows, low on it (below its menu bar and caption).
std::optional<std::pair<int, int>> FreeSpotOf(Window main) {
  const Rect m = D().RootRectOf(main);
  std::vector<Rect> others;
  for (Window w : D().NamedWindows())
    if (w != main) others.push_back(D().FrameRectOf(w));
  for (int y = m.Bottom() - 12; y > m.y + m.h / 2; y -= 20)
    for (int x = m.x + 20; x < m.Right() - 20; x += 20) {
      const bool covered = std::any_of(others.begin(), others.end(), [&](const Rect& o) {
        return x >= o.x - 4 && x < o.Right() + 4 && y >= o.y - 4 && y < o.Bottom() + 4;
      });
      if (!covered) return std::make_pair(x, y);
    }
  return std::nullopt;
}

// The work seen again where it was: the writer's text, the board's paint,
// each brought forward first.
void ExpectTheWorkKept(const WorkShown& work, const std::string& when) {
  ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program ended " << when;
  ASSERT_TRUE(D().Viewable(work.writer) && D().Viewable(work.board)) << "a window went " << when;
  BringForward(work.writer, work.board);
  const Image now = D().WaitStill(work.text.line, 30s);
  for (const Rect& letter : work.text.letters)
    EXPECT_TRUE(Unchanged(work.text.shot, now, letter, "the writer's text " + when, 0));
  BringForward(work.board, work.writer);
  EXPECT_TRUE(Unchanged(work.paintShot, D().WaitStill(work.paint, 30s), work.paint, "the board's paint " + when, 0));
}

// The question a road to the program's end asks: a new "Confirm" box that
// belongs to the window it asks about, brought forward over the other.
std::optional<Window> QuestionOver(Window asking, Window other, const std::vector<Window>& known,
                                   const std::string& what) {
  auto box = WaitNew(known, "Confirm", 30s);
  if (!box) {
    ADD_FAILURE() << "no question about " << what << "; windows:\n" << D().WindowList();
    return box;
  }
  WaitPaintedWindow(*box);
  EXPECT_EQ(D().TransientFor(*box), asking)
      << "the question about " << what << " belongs to \"" << D().NameOf(D().TransientFor(*box)) << "\"";
  EXPECT_TRUE(StacksAbove(asking, other))
      << what << " was not brought forward over the other window that asks" << Shot("question-not-forward");
  EXPECT_TRUE(TakesTheKeys(box, "the question about " + what));
  return box;
}

// A full-screen window (the closing screen) other than the main window.
std::optional<Window> ClosingScreenShown(Window main) {
  for (Window w : D().NamedWindows())
    if (CoversTheScreen(w, main)) return w;
  return std::nullopt;
}

}  // namespace

// Every road that ends the program asks the report writer's question and,
// when the writer's answer lets it go on, the chalkboard's, each window
// brought forward; Cancel keeps the program running with the text and the
// paint as they were, and no closing screen comes.
TEST_F(UserWork, EveryRoadThatEndsTheProgramAsksAndCancelKeepsTheWork) {
  WorkShown work;
  ShowWork(barRect_, work);
  if (HasFatalFailure()) return;

  struct Road {
    const char* name;
    std::function<void()> take;
    bool writerSaysNo;  // No to the writer, then Cancel to the board; else Cancel to the writer
  };
  const std::vector<Road> roads = {
      {"File > Exit", [&] { ChooseFileExitOfTheMainWindow(); }, false},
      {"the view bar's X",
       [&] {
         const Rect bar = D().RootRectOf(*bar_);
         const std::vector<Rect> marks =
             Clusters(D().WaitStill(bar, 30s), {bar.Right() - 24, bar.y + 4, 24, bar.h - 8}, true, 1, Dark);
         ASSERT_FALSE(marks.empty()) << "the view bar shows no X at its right end";
         D().Click(marks.back().CentreX(), bar.CentreY());
       },
       true},
      {"Alt+F4 on the main window",
       [&] {
         const auto spot = FreeSpotOf(*main_);
         ASSERT_TRUE(spot) << "no spot of the main window is free to click";
         const auto [x, y] = *spot;
         D().MoveTo(x, y);
         D().Click(x, y);
         WaitFor([&] { return D().HasInputFocus(*main_); }, 10s);
         D().Key("F4", {"Alt_L"});
       },
       false},
      {"the session's end (the window manager's close of the main window)", [&] { D().SendDeleteWindow(*main_); },
       true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    D().WaitStill(30s);
    std::vector<Window> known = D().NamedWindows();
    road.take();
    auto ask = QuestionOver(work.writer, work.board, known, "the writer's text");
    ASSERT_TRUE(ask);
    known = D().NamedWindows();
    if (road.writerSaysNo) {
      D().Key("n");
      ASSERT_TRUE(D().WaitGone(*ask, 30s));
      ask = QuestionOver(work.board, work.writer, known, "the board's paint");
      ASSERT_TRUE(ask);
    }
    D().Key("Escape");
    ASSERT_TRUE(D().WaitGone(*ask, 30s)) << "Escape did not put the question away";
    D().WaitStill(30s);
    EXPECT_FALSE(ClosingScreenShown(*main_)) << "the closing screen came after Cancel";
    for (Window w : D().NamedWindows())
      EXPECT_FALSE(std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == "Confirm")
          << "another question came after Cancel";
    ExpectTheWorkKept(work, std::string("after ") + road.name);
  }
}

namespace {

// The report writer with words typed on a line of their own, brought
// forward (opened by its view bar button when it is not on the screen).
struct WriterWork {
  Window writer = 0;
  Rect text;
  Typed typed;
};

void TypeIntoTheWriter(const Rect& barRect, WriterWork& work, const std::string& words) {
  auto writer = Writer(barRect);
  ASSERT_TRUE(writer);
  work.writer = *writer;
  // (Over any other window that covers its text: the program's tool bars
  // may stay over it.)
  const auto textCovered = [&] {
    const Rect wr = D().RootRectOf(work.writer);
    const std::vector<Window> stack = D().NamedWindows();
    for (auto it = std::find(stack.begin(), stack.end(), work.writer); it != stack.end() && ++it != stack.end();) {
      const Rect o = D().FrameRectOf(*it);
      if (!OverrideRedirect(*it) && o.x <= wr.CentreX() && o.Right() > wr.CentreX() && o.Bottom() > wr.y + 40 &&
          o.w * o.h > 40000)
        return true;
    }
    return false;
  };
  if (const auto spot = UncoveredSpotOf(work.writer); spot && textCovered()) {
    D().MoveTo(spot->first, spot->second);
    D().Click(spot->first, spot->second);
    EXPECT_TRUE(WaitFor([&] { return !textCovered(); }, 30s)) << "a click left the writer's text covered";
  }
  work.text = WriterText(work.writer);
  ASSERT_FALSE(work.text.Empty()) << "the report writer shows no text area" << Shot("writer-no-text-area");
  NewLineInWriter(work.writer, work.text);
  work.typed = TypeInto(work.text, words);
  ASSERT_FALSE(work.typed.letters.empty()) << "the words typed showed nowhere in the writer";
}

// The writer shows the words typed as they were, and a letter typed now
// lands in its text after them.
void ExpectTheWritersWordsKept(const WriterWork& work, const std::string& when) {
  ASSERT_TRUE(D().Viewable(work.writer)) << "the report writer went " << when;
  const Image now = D().WaitStill(work.typed.line, 30s);
  for (const Rect& letter : work.typed.letters)
    EXPECT_TRUE(Unchanged(work.typed.shot, now, letter, "the writer's words " + when, 0));
  ASSERT_TRUE(TakesTheKeys(work.writer, "the report writer " + when));
  const int reach = InkRightOf(now, work.typed, work.text);
  D().Type("x");
  EXPECT_TRUE(WaitFor([&] { return InkRightOf(D().Grab(), work.typed, work.text) > reach + 3; }, 30s))
      << "a letter typed " << when << " did not land in the writer's text" << Shot("letter-not-in-writer");
}

// A question new since Known on the screen now.
bool NewQuestion(const std::vector<Window>& known) {
  for (Window w : D().NamedWindows())
    if (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == "Confirm") return true;
  return false;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Every road that closes the report writer on its way without ending the
// program (a restart of the project from the Views menu or from the
// project manager, the writer's document deleted in the object editor,
// the writer's own close box) asks the writer's question first, as the
// roads to the program's end do: Yes saves the words in the file chosen,
// No lets them go, Cancel keeps the writer with its words (the road is not
// taken); after each answer a key typed lands in a window of the program,
// after Cancel in the writer's text.
TEST_F(UserWork, EveryRoadThatClosesTheWriterAsksAndCancelKeepsItsWords) {
  const fs::path folder = Session::RunFolder("user-work") / "models" / "macro";
  RestartLettingTheWorkGo();
  if (HasFatalFailure()) return;
  struct Road {
    const char* name;
    std::function<void(const WriterWork&)> take;
    bool freesTheDocument;  // the writer's button goes with it until a restart
  };
  std::optional<Window> editor;
  const std::vector<Road> roads = {
      {"Views > Restart Project", [&](const WriterWork&) { RestartFromTheViewsMenu(); }, false},
      {"the project manager's \"Start / Restart\" (Space on it as it opens)",
       [&](const WriterWork&) { RestartFromTheProjectManager(); }, false},
      {"the writer's document deleted in the object editor (D, then Delete in its File Views tree)",
       [&](const WriterWork&) { DeleteTheWritersDocumentInTheObjectEditor(editor); }, true},
      {"the writer's own close box",
       [&](const WriterWork& work) {
         const Rect wr = D().RootRectOf(work.writer);
         const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(wr, 30s), wr);
         if (WithWm() && boxes.empty()) {
           // (Its frame is the window manager's.)
           D().SendDeleteWindow(work.writer);
           return;
         }
         ASSERT_FALSE(boxes.empty()) << "the writer's caption shows no close box" << Shot("writer-no-close-box");
         D().MoveTo(boxes.back().CentreX(), boxes.back().CentreY());
         D().Click(boxes.back().CentreX(), boxes.back().CentreY());
       },
       false},
  };
  enum class Answer { Cancel, No, Yes };
  int n = 0;
  for (const Road& road : roads) {
    for (const Answer answer : {Answer::Cancel, Answer::No, Answer::Yes}) {
      const std::string said = answer == Answer::Cancel ? "Cancel" : answer == Answer::No ? "No" : "Yes";
      SCOPED_TRACE(std::string(road.name) + ", answered " + said);
      ++n;
      WriterWork work;
      TypeIntoTheWriter(barRect_, work, "Kept words " + std::to_string(n) + " ");
      if (HasFatalFailure()) return;
      D().WaitStill(30s);
      std::vector<Window> known = D().NamedWindows();
      road.take(work);
      if (HasFatalFailure()) return;
      auto ask = WaitNew(known, "Confirm", 30s);
      ASSERT_TRUE(ask) << "no question about the writer's words; windows:\n"
                       << D().WindowList() << Shot("no-question-" + std::to_string(n));
      WaitPaintedWindow(*ask);
      ASSERT_TRUE(TakesTheKeys(ask, "the question about the writer's words"));
      known = D().NamedWindows();
      const fs::path saved = folder / ("closed" + std::to_string(n) + ".txt");
      if (answer == Answer::Cancel) {
        D().Key("Escape");
        ASSERT_TRUE(D().WaitGone(*ask, 30s)) << "Escape did not put the question away";
        // (No restart comes a moment later either.)
        SettleProgram();
        D().WaitStill(30s);
        EXPECT_FALSE(NewQuestion(known)) << "another question came after Cancel";
        if (editor && D().Viewable(*editor)) {
          EXPECT_TRUE(KeyLandsIn(editor, "Shift_L", "the object editor after Cancel"));
          CloseByWindowManager(*editor);
          BringForward(work.writer, *main_);
        }
        ExpectTheWritersWordsKept(work, "after Cancel on " + std::string(road.name));
        continue;
      }
      if (answer == Answer::No) {
        D().Key("n");
      } else {
        D().Key("y");
        auto dialog = WaitNewWindow(known, 30s);
        ASSERT_TRUE(dialog) << "Yes showed no file dialog";
        WaitPaintedWindow(*dialog);
        ASSERT_TRUE(TakesTheKeys(dialog, "the file dialog"));
        D().Key("a", {"Control_L"});
        D().Type(saved.stem().string());
        D().Key("period");
        D().Type("txt");
        D().Key("Return");
        ASSERT_TRUE(D().WaitGone(*dialog, 30s)) << "the file dialog did not take the name";
      }
      ASSERT_TRUE(D().WaitGone(*ask, 30s));
      // The road goes on: the writer goes (and, for a restart, the project's
      // views come back); no second question about the same words.
      EXPECT_TRUE(D().WaitGone(work.writer, 30s)) << "the writer stayed after " << said;
      SettleProgram();
      D().WaitStill(30s);
      EXPECT_FALSE(NewQuestion(known)) << "the writer asked again as it closed";
      EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after " + said));
      if (editor && D().Viewable(*editor)) CloseByWindowManager(*editor);
      editor.reset();
      if (answer == Answer::Yes)
        EXPECT_NE(FileText(saved).find("Kept words " + std::to_string(n)), std::string::npos)
            << "the words were not saved in " << saved;
      else
        EXPECT_FALSE(fs::exists(saved));
      // The writer's document deleted: a restart (nothing left to ask
      // about) brings its button back.
      if (road.freesTheDocument) {
        RestartLettingTheWorkGo();
        if (HasFatalFailure()) return;
      }
    }
  }
  // (The next checks meet a writer of their own.)
  RestartLettingTheWorkGo();
}

namespace {

// The writer minimised: by the minimise box of the caption the writer
// draws (the third box from the right), or by the window manager (as its
// task bar or its keys ask it).
void MinimiseTheWriter(Window writer, bool byTheWindowManager) {
  if (byTheWindowManager) {
    D().Iconify(writer);
  } else {
    const Rect r = D().RootRectOf(writer);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_GE(boxes.size(), 3u) << "the writer shows no minimise box" << Shot("writer-no-minimise-box");
    const Rect& box = boxes[boxes.size() - 3];
    D().MoveTo(box.CentreX(), box.CentreY());
    D().Click(box.CentreX(), box.CentreY());
  }
  ASSERT_TRUE(WaitFor([&] { return !D().Viewable(writer); }, 30s)) << "the writer was not minimised";
}

}  // namespace

// The report writer holding words and minimised (by its own box where no
// window manager runs, by the window manager's under one) is asked on every
// road that would close it, as one on the screen is: it comes back to ask,
// and Cancel leaves it on the screen with its words, a letter typed landing
// after them; No lets the road go on.
TEST_F(UserWork, EveryRoadAsksAMinimisedWriterAndCancelBringsItBackWithItsWords) {
  RestartLettingTheWorkGo();
  if (HasFatalFailure()) return;
  std::optional<Window> editor;
  struct Road {
    const char* name;
    std::function<void(Window writer)> take;
    bool underAWindowManagerOnly;  // a road the user has only there
  };
  const std::vector<Road> roads = {
      {"Views > Restart Project by the keys (Alt+V, Return in the main window)",
       [&](Window) {
         ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
         const size_t popups = D().Popups().size();
         D().Key("v", {"Alt_L"});
         ASSERT_TRUE(WaitNewPopup(popups)) << "Alt+V opened no menu";
         // (Restart Project is the menu's first item.)
         D().Key("Return");
       },
       false},
      {"Views > Restart Project by the mouse", [&](Window) { RestartFromTheViewsMenu(); }, false},
      {"the project manager's \"Start / Restart\" (Space on it as it opens)",
       [&](Window) { RestartFromTheProjectManager(); }, false},
      {"the program's end by File > Exit", [&](Window) { ChooseFileExitOfTheMainWindow(); }, false},
      {"the writer's own close while minimised (the window manager's close)",
       [&](Window writer) { D().SendDeleteWindow(writer); }, true},
      // (The question comes over the object editor, which keeps the keys;
      // the writer comes back under it, there as the editor closes.)
      {"the writer's document deleted in the object editor (D, then Delete in its File Views tree)",
       [&](Window) { DeleteTheWritersDocumentInTheObjectEditor(editor); }, false},
  };
  // (Only a window manager minimises a window but the window itself.)
  const std::vector<bool> byTheWindowManager = WithWm() ? std::vector<bool>{false, true} : std::vector<bool>{false};
  int n = 0;
  for (const Road& road : roads)
    for (const bool byWm : byTheWindowManager) {
      if (road.underAWindowManagerOnly && !WithWm()) continue;
      SCOPED_TRACE(std::string(road.name) +
                   (byWm ? ", minimised by the window manager" : ", minimised by its own box"));
      ++n;
      WriterWork work;
      TypeIntoTheWriter(barRect_, work, "Minimised words " + std::to_string(n) + " ");
      if (HasFatalFailure()) return;
      MinimiseTheWriter(work.writer, byWm);
      if (HasFatalFailure()) return;
      D().WaitStill(30s);
      std::vector<Window> known = D().NamedWindows();
      road.take(work.writer);
      if (HasFatalFailure()) return;
      auto ask = WaitNew(known, "Confirm", 30s);
      ASSERT_TRUE(ask) << "no question about the minimised writer's words; windows:\n"
                       << D().WindowList() << Shot("minimised-no-question-" + std::to_string(n));
      WaitPaintedWindow(*ask);
      EXPECT_TRUE(D().Viewable(work.writer)) << "the writer asks while it stays minimised";
      ASSERT_TRUE(TakesTheKeys(ask, "the question about the minimised writer's words"));
      known = D().NamedWindows();
      D().Key("Escape");
      ASSERT_TRUE(D().WaitGone(*ask, 30s)) << "Escape did not put the question away";
      SettleProgram();
      D().WaitStill(30s);
      EXPECT_FALSE(NewQuestion(known)) << "another question came after Cancel";
      if (editor && D().Viewable(*editor)) {
        EXPECT_TRUE(KeyLandsIn(editor, "Shift_L", "the object editor after Cancel"));
        CloseByWindowManager(*editor);
        EXPECT_TRUE(D().Viewable(work.writer)) << "the writer is not on the screen as the object editor closes";
        BringForward(work.writer, *main_);
      }
      editor.reset();
      ExpectTheWritersWordsKept(work, "after Cancel on " + std::string(road.name));
    }
  // No: the restart closes the minimised writer and shows the project's
  // views again, asking nothing more.
  WriterWork work;
  TypeIntoTheWriter(barRect_, work, "Words let go ");
  if (HasFatalFailure()) return;
  MinimiseTheWriter(work.writer, false);
  if (HasFatalFailure()) return;
  D().WaitStill(30s);
  const std::vector<Window> known = D().NamedWindows();
  RestartFromTheViewsMenu();
  if (HasFatalFailure()) return;
  auto ask = WaitNew(known, "Confirm", 30s);
  ASSERT_TRUE(ask) << "no question about the minimised writer's words on the restart";
  WaitPaintedWindow(*ask);
  ASSERT_TRUE(TakesTheKeys(ask, "the question about the minimised writer's words"));
  const std::vector<Window> asked = D().NamedWindows();
  D().Key("n");
  ASSERT_TRUE(D().WaitGone(*ask, 30s));
  EXPECT_TRUE(WaitNew(known, "Index Page", 30s)) << "the restart did not show the project's views again";
  SettleProgram();
  EXPECT_FALSE(D().Viewable(work.writer)) << "the writer stayed after No";
  EXPECT_FALSE(NewQuestion(asked)) << "the writer asked again as it closed";
  EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after the restart"));
}

// A restart with work in the writer and on the chalkboard asks both, each
// brought forward, as the roads to the program's end do: Cancel to the
// board after No to the writer keeps both windows with their work and
// restarts nothing; No to both lets the restart close them.
TEST_F(UserWork, ARestartAsksTheWriterAndTheChalkboardInTurn) {
  WorkShown work;
  ShowWork(barRect_, work);
  if (HasFatalFailure()) return;
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "No, then Cancel" : "No to both");
    D().WaitStill(30s);
    std::vector<Window> known = D().NamedWindows();
    auto menu = OpenMenu(2, "Views");
    ASSERT_TRUE(menu);
    ChooseRow(*menu, 0, "Restart Project");
    auto ask = QuestionOver(work.writer, work.board, known, "the writer's text");
    ASSERT_TRUE(ask);
    known = D().NamedWindows();
    D().Key("n");
    ASSERT_TRUE(D().WaitGone(*ask, 30s));
    ask = QuestionOver(work.board, work.writer, known, "the board's paint");
    ASSERT_TRUE(ask);
    known = D().NamedWindows();
    D().Key(keep ? "Escape" : "n");
    ASSERT_TRUE(D().WaitGone(*ask, 30s));
    if (keep) {
      SettleProgram();
      D().WaitStill(30s);
      EXPECT_FALSE(NewQuestion(known)) << "another question came after Cancel";
      EXPECT_TRUE(TakesTheKeys(work.board, "the chalkboard after Cancel"));
      ExpectTheWorkKept(work, "after Cancel on a restart");
    } else {
      EXPECT_TRUE(D().WaitGone(work.writer, 30s) && D().WaitGone(work.board, 30s))
          << "the restart left the writer or the board";
      EXPECT_TRUE(WaitNew(known, "Index Page", 30s)) << "the restart showed the project's views again";
      EXPECT_FALSE(NewQuestion(known)) << "a window asked again as it closed";
      EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after the restart"));
    }
  }
}

namespace {

// The view bar's buttons: the tool box's, then the project's views in the
// order of its list (the time graph, the index page, two more views, the
// guide, the sketch), then the built-in documents.
constexpr std::size_t kGuideButton = 5;

}  // namespace

// The guide's picture on the chalkboard (its step's "pic"), painted, then
// closed by Ctrl+Q with No to its question: no road that ends the program
// or restarts the project asks about it again or shows it again. Each road
// to the program's end shows the closing screen without a question, and
// "Return" (Escape) goes back, a key typed landing in the program; the
// restart shows the project's views again without a question.
TEST_F(UserWork, ABoardClosedWithNoIsNeitherAskedNorShownOnAnyRoad) {
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(30s), barRect_);
  ASSERT_GT(buttons.size(), kGuideButton) << "the view bar is not seen whole on the screen";
  D().Click(buttons[kGuideButton].CentreX(), buttons[kGuideButton].CentreY());
  auto guide = D().WaitNamed("A Tour of the Macro Model", 30s);
  ASSERT_TRUE(guide) << "the guide's button showed no guide; windows:\n" << D().WindowList();
  ASSERT_TRUE(TakesTheKeys(guide, "the guide"));
  // Its bar's last buttons: "pic", then "Edit" at the right end.
  const Rect gr = D().RootRectOf(*guide);
  const Image gimg = WaitPaintedWindow(*guide);
  std::vector<Rect> words;
  for (const Rect& c : Clusters(gimg, {gr.x + gr.w / 2, ContentTop(gimg, gr) + 2, gr.w / 2 - 4, 24}, true, 8, Dark))
    if (c.w >= 6 && c.w <= 40) words.push_back(c);
  ASSERT_GE(words.size(), 2u) << "the guide's bar shows no \"pic\" and \"Edit\"" << Shot("no-guide-bar");
  const Rect pic = words[words.size() - 2];
  D().MoveTo(pic.CentreX(), pic.CentreY());
  D().Click(pic.CentreX(), pic.CentreY());
  auto board = D().WaitNamed([](const std::string& n) { return NameHas(n, "VerazUroru"); }, 30s);
  ASSERT_TRUE(board) << "\"pic\" opened no chalkboard" << Shot("guide-no-board");
  ASSERT_TRUE(TakesTheKeys(board, "the guide's chalkboard"));
  // A stroke of the paint tool across the middle of its picture.
  const Rect br = D().RootRectOf(*board);
  const Rect picture = PictureOf(WaitPaintedWindow(*board, true), br);
  ASSERT_GE(picture.w, 100) << "the board shows no picture" << Shot("guide-board-no-picture");
  const int y = picture.CentreY(), x0 = picture.x + picture.w / 4, x1 = picture.x + picture.w * 3 / 4;
  D().MoveTo(x0, y);
  D().Press(1);
  for (int x = x0; x <= x1; x += 2) D().MoveTo(x, y);
  D().Release(1);
  std::vector<Window> known = D().NamedWindows();
  D().Key("q", {"Control_L"});
  auto ask = WaitNew(known, "Confirm", 30s);
  ASSERT_TRUE(ask) << "Ctrl+Q asked nothing about the paint" << Shot("guide-board-no-question");
  WaitPaintedWindow(*ask);
  ASSERT_TRUE(TakesTheKeys(ask, "the board's question"));
  D().Key("n");
  ASSERT_TRUE(D().WaitGone(*board, 30s)) << "No left the board on the screen";
  ASSERT_TRUE(TakesTheKeys(guide, "the guide after its board closed"));
  D().SendDeleteWindow(*guide);
  ASSERT_TRUE(D().WaitGone(*guide, 30s));

  struct Road {
    const char* name;
    std::function<void()> take;
    bool restarts;
  };
  const std::vector<Road> roads = {
      {"File > Exit", [&] { ChooseFileExitOfTheMainWindow(); }, false},
      {"the view bar's X",
       [&] {
         const Rect bar = D().RootRectOf(*bar_);
         const std::vector<Rect> marks =
             Clusters(D().WaitStill(bar, 30s), {bar.Right() - 24, bar.y + 4, 24, bar.h - 8}, true, 1, Dark);
         ASSERT_FALSE(marks.empty()) << "the view bar shows no X at its right end";
         D().Click(marks.back().CentreX(), bar.CentreY());
       },
       false},
      {"Alt+F4 on the main window",
       [&] {
         const auto spot = FreeSpotOf(*main_);
         ASSERT_TRUE(spot) << "no spot of the main window is free to click";
         D().MoveTo(spot->first, spot->second);
         D().Click(spot->first, spot->second);
         WaitFor([&] { return D().HasInputFocus(*main_); }, 10s);
         D().Key("F4", {"Alt_L"});
       },
       false},
      {"the window manager's close of the main window", [&] { D().SendDeleteWindow(*main_); }, false},
      {"Views > Restart Project", [&] { RestartFromTheViewsMenu(); }, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    D().WaitStill(30s);
    known = D().NamedWindows();
    road.take();
    if (HasFatalFailure()) return;
    std::optional<Window> closing;
    if (road.restarts) {
      EXPECT_TRUE(WaitNew(known, "Index Page", 30s)) << "the restart did not show the project's views again";
    } else {
      WaitFor([&] { return (closing = ClosingScreenShown(*main_)).has_value() || NewQuestion(known); }, 30s);
    }
    SettleProgram();
    D().WaitStill(30s);
    EXPECT_FALSE(NewQuestion(known)) << "the closed board was asked about again" << Shot("closed-board-asked");
    EXPECT_FALSE(D().Viewable(*board)) << "the closed board came back on the screen" << Shot("closed-board-shown");
    if (!road.restarts) {
      ASSERT_TRUE(closing) << "no closing screen; windows:\n" << D().WindowList();
      EXPECT_TRUE(TakesTheKeys(closing, "the closing screen"));
      D().Key("Escape");
      ASSERT_TRUE(D().WaitGone(*closing, 30s)) << "Escape did not put the closing screen away";
    }
    EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", std::string("after ") + road.name));
  }
}

// Yes to both questions on the way out saves the work: the writer's text in
// the file chosen in its Save As dialog, the board's picture in a PNG file;
// then the closing screen, whose Exit ends the program.
TEST_F(UserWork, YesSavesTheWorkAndTheClosingScreensExitEndsTheProgram) {
  WorkShown work;
  ShowWork(barRect_, work);
  if (HasFatalFailure()) return;
  const fs::path folder = Session::RunFolder("user-work") / "models" / "macro";
  const fs::path report = folder / "report.txt", picture = folder / "board.png";
  std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(*main_);
  // Each question, then its file dialog (in the model's folder): a name typed,
  // Return.
  for (const auto& [what, name, ext] :
       {std::tuple{"the writer's text", "report", "txt"}, std::tuple{"the board's paint", "board", "png"}}) {
    SCOPED_TRACE(what);
    auto ask = WaitNew(known, "Confirm", 30s);
    ASSERT_TRUE(ask) << "no question about " << what << "; windows:\n" << D().WindowList();
    WaitPaintedWindow(*ask);
    ASSERT_TRUE(TakesTheKeys(ask, "the question about " + std::string(what)));
    known = D().NamedWindows();
    D().Key("y");
    ASSERT_TRUE(D().WaitGone(*ask, 30s));
    auto dialog = WaitNewWindow(known, 30s);
    ASSERT_TRUE(dialog) << "Yes showed no file dialog";
    WaitPaintedWindow(*dialog);
    ASSERT_TRUE(TakesTheKeys(dialog, "the file dialog"));
    D().Key("a", {"Control_L"});
    D().Type(name);
    D().Key("period");
    D().Type(ext);
    known = D().NamedWindows();
    D().Key("Return");
    ASSERT_TRUE(D().WaitGone(*dialog, 30s)) << "the file dialog did not take the name";
  }
  std::optional<Window> closing;
  WaitFor([&] { return (closing = ClosingScreenShown(*main_)).has_value(); }, 30s);
  ASSERT_TRUE(closing) << "no closing screen after the questions; windows:\n" << D().WindowList();
  // The report holds the words typed, the picture is a PNG file.
  std::ifstream in(report, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Kept words"), std::string::npos) << "the saved report: \"" << text << "\"";
  std::ifstream png(picture, std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head.substr(1, 3), "PNG") << "no picture saved at " << picture;
  // The closing screen's Exit (the first of its buttons) ends the program.
  const Rect cr = D().RootRectOf(*closing);
  std::vector<Rect> buttons;
  D().WaitPixels(
      [&](const Image& shot) {
        buttons.clear();
        for (const Rect& b :
             Clusters(shot, {cr.x, cr.Bottom() - 24, cr.w, 1}, true, 4, [](std::uint32_t px) { return Luma(px) > 60; }))
          if (b.w >= 30) buttons.push_back(b);
        return buttons.size() == 3;
      },
      30s);
  ASSERT_EQ(buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help";
  D().MoveTo(buttons[0].CentreX(), cr.Bottom() - 24);
  D().Click(buttons[0].CentreX(), cr.Bottom() - 24);
  EXPECT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 90s)) << "\"Exit\" did not end the program";
}
