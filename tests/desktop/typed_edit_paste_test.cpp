// The desktop test: the program's number fields take only what a number
// holds on every road a user has into them (the keys, Control+V,
// Shift+Insert, the field's menu, a middle click with the text another
// program selected, a drop from another program's drag): "Enter value:" of
// a one-period table, "Screen Location" of a time graph, the tool box's
// "Enter value for Govt:", the time-view editor's question for a maximum and
// the tool box's Model Date. A value refused or held to its limit is said
// in a message that stays until the user answers it, and after each step a
// key typed lands where the user is. And a typed edit that takes drops
// refuses another program's file: the file manager that dragged it hears
// that nothing was dropped.
#include "tests/desktop/desktop_fixture.h"

namespace {

enum class Road { Keys, ControlV, ShiftInsert, MenuPaste, MiddleClick, Drop };

const char* NameOf(Road r) {
  switch (r) {
    case Road::Keys: return "the keys";
    case Road::ControlV: return "Control+V";
    case Road::ShiftInsert: return "Shift+Insert";
    case Road::MenuPaste: return "the edit's menu's Paste";
    case Road::MiddleClick: return "a middle click";
    case Road::Drop: return "a drop from another program";
  }
  return "";
}

const Road kPasteRoads[] = {Road::ControlV, Road::ShiftInsert, Road::MenuPaste, Road::MiddleClick, Road::Drop};

// What another program's drag is told, read from its state: "none",
// "copy", "move"; "" while no drag of it has ended.
std::string DragAnswer(const fs::path& state) {
  std::ifstream in(state);
  std::string answer;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("result ", 0) == 0) answer = line.substr(7);
  return answer;
}

// Another program (typed_edit_drop_probe) whose face drags a text or a
// file, at the screen's lower right, clear of the program's windows.
class DragSource {
 public:
  DragSource(const std::string& role, const std::string& what) {
    static int made = 0;
    dir_ = fs::path(g_out) / "run-typed-edit-drops";
    fs::create_directories(dir_ / "home");
    title_ = "Drag Source " + std::to_string(++made);
    state_ = dir_ / (title_ + ".state");
    fs::remove(state_);
    const Rect s = D().Screen();
    child_ = Child({QX_TYPED_EDIT_DROP_PROBE, role, title_, std::to_string(s.Right() - 300),
                    std::to_string(s.Bottom() - 140), state_.string(), what},
                   Session::Get().Environment(dir_), (dir_ / (title_ + ".log")).string(), dir_.string());
    window_ = D().WaitNamed(title_, 30s);
    if (window_) D().WaitStill(D().RootRectOf(*window_), 10s);
  }
  bool Up() const { return window_.has_value(); }
  std::optional<Window> Face() const { return window_; }
  // Drags from its face to the point as a hand does (moving on, and a few
  // moves where it stops) and drops there; what its drag was told, "" when
  // the drag never ended.
  std::string DragTo(int x, int y) {
    const Rect r = D().RootRectOf(*window_);
    const int fx = r.CentreX(), fy = r.CentreY();
    D().MoveTo(fx, fy);
    D().Press(1);
    for (int i = 1; i <= 20; ++i) {
      D().MoveTo(fx + (x - fx) * i / 20, fy + (y - fy) * i / 20);
      std::this_thread::sleep_for(40ms);
    }
    for (int i = 0; i < 4; ++i) {
      D().MoveTo(x + (i % 2), y);
      std::this_thread::sleep_for(80ms);
    }
    D().Release(1);
    std::string answer;
    WaitFor([&] { return !(answer = DragAnswer(state_)).empty(); }, 10s);
    return answer;
  }

 private:
  fs::path dir_, state_;
  std::string title_;
  Child child_;
  std::optional<Window> window_;
};

// What the last drop road's drag was told.
std::string g_dropAnswer;

// Puts the text into the field at (x, y), which has the keys, by the road:
// typed, held by another program as the clipboard or as the selection a
// middle click pastes, or dragged from another program. After a drop the
// user clicks back into the window (the drag's press was in the other
// program): into the field, or at Back where a click must leave the field
// as it is.
void PasteBy(Road road, const std::string& text, int x, int y, std::optional<std::pair<int, int>> back = {}) {
  if (road == Road::Keys) {
    D().Type(text);
    SettleProgram();
    return;
  }
  if (road == Road::Drop) {
    DragSource source("text", text);
    ASSERT_TRUE(source.Up()) << "the drag source did not show (see run-typed-edit-drops)";
    g_dropAnswer = source.DragTo(x, y);
    SettleProgram();
    const auto [bx, by] = back.value_or(std::pair<int, int>{x, y});
    D().MoveTo(bx, by);
    D().Click(bx, by);
    SettleProgram();
    return;
  }
  ClipboardOwner owner(text, "UTF8_STRING", 1000, road == Road::MiddleClick ? "PRIMARY" : "CLIPBOARD");
  ASSERT_TRUE(owner.Took()) << "the clipboard probe did not take the selection (see clipboard-probe.log)";
  switch (road) {
    case Road::ControlV: D().Key("v", {"Control_L"}); break;
    case Road::ShiftInsert: D().Key("Insert", {"Shift_L"}); break;
    case Road::MenuPaste: {
      const size_t popups = D().Popups().size();
      D().MoveTo(x, y);
      D().Click(x, y, 3);
      const std::optional<Window> menu = WaitNewPopup(popups);
      ASSERT_TRUE(menu) << "a right click on the edit showed no menu" << Shot("paste-no-menu");
      WaitPaintedWindow(*menu);
      D().Key("p");  // "&Paste"
      if (!WaitFor([&] { return D().Popups().size() <= popups; }, 10s)) {
        ADD_FAILURE() << "\"p\" did not choose the menu's Paste" << Shot("paste-menu-stays");
        D().Key("Escape");
      }
      break;
    }
    case Road::MiddleClick:
      D().MoveTo(x, y);
      D().Click(x, y, 2);
      break;
    default: break;
  }
  SettleProgram();
}

// The edit box in a dialog, found down the column x: between the first two
// lines of its frame (rows darker than the dialog's face) far enough apart
// to hold a line of text.
std::optional<Rect> EditBoxDown(const Image& img, const Rect& dialog, int x) {
  int top = -1;
  for (int y = ContentTop(img, dialog); y < dialog.Bottom(); ++y) {
    if (Luma(img.At(x, y)) >= 200) continue;
    if (top >= 0 && y - top > 10) return Rect{dialog.x, top, dialog.w, y - top + 1};
    top = y;
  }
  return std::nullopt;
}

// Whether a field's text is as it was: at most a caret (one pixel wide, a
// line high, blinking) differs.
bool SameText(const Image& before, const Image& after, const Rect& field) {
  return ChangedPixels(before, after, field) <= 20;
}

// A new window of the program (a box, a message) that came up since Known.
std::optional<Window> NewWindowSince(const std::vector<Window>& known, Clock::duration timeout) {
  return WaitNewWindow(known, timeout, [](const std::string&) { return true; });
}

// No window came up since Known once the program has handled what the user
// did (by construction: the program's windows are read after a round trip
// with it, which it answers once it has handled the input before).
bool NoNewWindowSince(const std::vector<Window>& known) {
  SettleProgram();
  D().WaitStill(30s);
  for (Window w : D().NamedWindows())
    if (std::find(known.begin(), known.end(), w) == known.end() && D().Viewable(w)) return false;
  return true;
}

class TypedEditPastes : public ProgramPerTest {};

// Another program's drags onto a typed edit that takes drops (in a program
// of its own: no window of the program takes drops into its typed edits).
class TypedEditDrops : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
  }
};

}  // namespace

// "Enter value:" (a click on the one-period table's Govt cell) with its
// number selected: a text that is no number changes nothing on any road,
// so Return leaves Govt as it was; a number goes in by Control+V,
// Shift+Insert, the menu and the middle button. A drop from another program
// changes nothing (the edit takes no drops), and the other program hears
// that nothing was dropped.
TEST_F(TypedEditPastes, EnterValueTakesOnlyANumberOnEveryRoad) {
  const OnePeriodTableSeen seen = StartOnePeriodTableSample("typed-edit-pastes");
  ASSERT_TRUE(seen.table);
  const Window table = *seen.table;
  const Rect tr = D().RootRectOf(table);
  const Rect cell = seen.GovtCell();
  // Opens the box from the table's cell; closed by Return or Escape.
  const auto ask = [&]() -> std::optional<Window> {
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(cell.x, cell.y);
    D().Click(cell.x, cell.y);
    auto box = WaitNewWindow(known, 30s, [](const std::string& n) { return n == "Enter value:"; });
    if (!box) {
      ADD_FAILURE() << "a click on the table's Govt cell asked no \"Enter value:\"" << Shot("paste-no-box");
      return box;
    }
    WaitPaintedWindow(*box);
    EXPECT_TRUE(TakesTheKeys(box, "\"Enter value:\""));
    return box;
  };
  const auto answer = [&](Window box, const char* key) {
    D().Key(key);
    EXPECT_TRUE(D().WaitGone(box, 30s)) << key << " did not answer \"Enter value:\"";
    EXPECT_TRUE(TakesTheKeys(table, "the table after \"Enter value:\" was answered"));
  };
  // The table as the cell's click leaves it (its current cell marked).
  if (auto box = ask()) answer(*box, "Escape");
  int digit = 5;
  for (Road road : kPasteRoads) {
    // (Each number differs from the one before, so that it shows as a change.)
    for (const std::string& text : {std::string("abc"), std::to_string(digit++)}) {
      SCOPED_TRACE(std::string(NameOf(road)) + ", \"" + text + "\"");
      const Image before = D().WaitStill(tr, 30s);
      auto box = ask();
      ASSERT_TRUE(box);
      const Rect vr = D().RootRectOf(*box);
      // Left of the number, which stands at the edit's right end.
      const int x = vr.x + vr.w / 4;
      const std::optional<Rect> edit = EditBoxDown(D().WaitStill(vr, 30s), vr, x);
      ASSERT_TRUE(edit) << "\"Enter value:\" shows no edit" << Shot("paste-no-edit");
      g_dropAnswer.clear();
      PasteBy(road, text, x, edit->CentreY());
      if (road == Road::Drop) {
        EXPECT_EQ(g_dropAnswer, "none") << "the other program was told its text was dropped";
      }
      answer(*box, "Return");
      const Image after = D().WaitStill(tr, 30s);
      const bool takes = text != "abc" && road != Road::Drop;
      if (takes)
        EXPECT_GT(ChangedPixels(before, after, tr), 0)
            << "the pasted number did not reach the table" << Shot("paste-number-lost");
      else
        EXPECT_EQ(ChangedPixels(before, after, tr), 0) << "the value changed" << Shot("paste-value-changed");
    }
  }
}

// "Screen Location" (the time graph's pop-up menu): its Bottom edit clicked
// into its number, then a letter or a sign pasted there on each road, and
// OK: nothing went in, so the graph stays where it was. Control+V pastes a
// fraction there as the other roads do (the field shows it; Escape takes
// the edit back to its number, and OK leaves the graph where it was).
TEST_F(SampleApplication, ScreenLocationTakesNoTextThatIsNoFractionOnAnyRoad) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const Rect gr = D().RootRectOf(*graph);
  // Opens "Screen Location" from the graph's menu (by the menu key); the
  // Bottom edit's point (the last of the four in a row, 226 pixels down the
  // dialog's client area), clicked into its number "0.xxxx".
  const auto open = [&](int& x, int& y) -> std::optional<Window> {
    auto place = OpenScreenLocation(*graph);
    if (!place) return place;
    const Rect pr = D().RootRectOf(*place);
    const Image shot = WaitPaintedWindow(*place);
    x = pr.x + 308 + 22, y = ContentTop(shot, pr) + 226 + 11;
    D().MoveTo(x, y);
    D().Click(x, y);
    return place;
  };
  const auto okAndTheGraphStays = [&](Window place) {
    D().Key("Return");
    ASSERT_TRUE(D().WaitGone(place, 30s)) << "OK did not close \"Screen Location\"" << Shot("screen-location-stays");
    SettleProgram();
    const Rect now = D().RootRectOf(*graph);
    ASSERT_TRUE(D().Viewable(*graph) && now.x == gr.x && now.y == gr.y && now.w == gr.w && now.h == gr.h)
        << "the graph moved from " << gr.Text() << " to " << now.Text() << Shot("screen-location-moved");
    EXPECT_TRUE(TakesTheKeys(graph, "the time graph after \"Screen Location\""));
  };
  for (Road road : kPasteRoads) {
    for (const std::string text : {"xyz", "-"}) {
      SCOPED_TRACE(std::string(NameOf(road)) + ", \"" + text + "\"");
      int x = 0, y = 0;
      auto place = open(x, y);
      ASSERT_TRUE(place);
      g_dropAnswer.clear();
      PasteBy(road, text, x, y);
      if (road == Road::Drop) {
        EXPECT_EQ(g_dropAnswer, "none") << "the other program was told its text was dropped";
        EXPECT_TRUE(TakesTheKeys(place, "\"Screen Location\" clicked after the drop"));
      }
      okAndTheGraphStays(*place);
    }
  }
  // Control+V over the Bottom edit's whole number.
  int x = 0, y = 0;
  auto place = open(x, y);
  ASSERT_TRUE(place);
  const Rect field{x - 30, y - 9, 60, 18};
  D().Key("Home");
  D().Key("End", {"Shift_L"});
  const Image before = D().WaitStill(field, 30s);
  {
    ClipboardOwner owner("0.25", "UTF8_STRING", 1000);
    ASSERT_TRUE(owner.Took());
    D().Key("v", {"Control_L"});
    EXPECT_TRUE(WaitFor([&] { return !SameText(before, D().Grab(), field); }, 10s))
        << "Control+V pasted no fraction into \"Screen Location\"" << Shot("screen-location-control-v");
  }
  D().Key("Escape");  // the edit's own: back to the number it had
  EXPECT_TRUE(WaitFor([&] { return SameText(before, D().Grab(), field); }, 10s))
      << "Escape did not give the edit its number back";
  okAndTheGraphStays(*place);
}

// The program's questions for a number (the tool box's Control+Up on Govt,
// "Enter value for Govt:", and the time-view editor's "Max" heading, "Enter
// the maximum value for this variable:"): their field takes no letters on
// any road; OK with nothing in it says so in a message that stays until it
// is answered, and the user is back in the field with the keys; Escape
// leaves the question and the keys go back where the user was.
TEST_F(SampleApplication, NumberQuestionsTakeNoLettersAndSayWhyTheyRefuse) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  const Rect r = D().RootRectOf(*box);
  const Image img = WaitPaintedWindow(*box);
  // The tool box's clear button (a red cross) at its right; the up button
  // two rows above it; the variables' strip 12 pixels above it: "Income",
  // "Govt", "taxrate".
  const std::vector<Rect> red = Clusters(img, {r.Right() - 120, r.y, 120, r.h}, true, 4, Reddish);
  ASSERT_FALSE(red.empty()) << "the tool box shows no clear button";
  const Rect clearGlyph = Clusters(img, red.back(), false, 4, Reddish).front();
  const int cx = red.back().CentreX(), cy = clearGlyph.CentreY();
  const std::vector<Rect> variables = Clusters(img, {r.x + 28, cy - 27, r.w / 2 - 28, 12}, true, 6, Dark);
  ASSERT_GE(variables.size(), 2u) << "the tool box's strip shows no Govt";
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);

  struct Question {
    std::string what;
    std::function<std::optional<Window>()> owner;  // the window the question comes from, made ready
    std::function<void()> ask;
    std::string caption;
  };
  std::optional<Window> editor;
  const std::vector<Question> questions{
      {"the tool box's \"Enter value for Govt:\"",
       [&]() -> std::optional<Window> {
         D().MoveTo(variables[1].CentreX(), variables[1].CentreY());
         D().Click(variables[1].CentreX(), variables[1].CentreY());
         D().WaitStill(r, 30s);
         return box;
       },
       [&] { D().Click(cx, cy - 48, 1, {"Control_L"}); }, "Quorlix"},
      {"the time-view editor's \"Enter the maximum value for this variable:\"",
       [&]() -> std::optional<Window> {
         if (editor && D().Viewable(*editor)) return editor;
         const Rect g = D().RootRectOf(*graph);
         D().MoveTo(g.x + g.w / 2, g.y + g.h / 2);
         D().Click(g.x + g.w / 2, g.y + g.h / 2);
         const size_t menus = MenuPopups().size();
         D().Key("Menu");
         if (!WaitFor([&] { return MenuPopups().size() > menus; }, 30s)) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(MenuPopups().back(), 0, "Specification");
         editor = WaitNew(known, "Income and Spending", 30s);
         if (editor) WaitPaintedWindow(*editor);
         return editor;
       },
       [&] {
         // Its list of series under the buttons: the headings' row, then a
         // row a series; "Max" is the ninth heading (widths 130, 40, 56,
         // 64, 64, 36, 36, 76, 76 from the list's left, 4 pixels in).
         const Rect er = D().RootRectOf(*editor);
         const Image shot = D().WaitStill(er, 30s);
         const int top = ContentTop(shot, er);
         const std::vector<Rect> rows = TextRows(shot, {er.x + 8, top + 36, 120, 160});
         if (rows.size() < 2) {
           ADD_FAILURE() << "the time-view editor shows no series" << Shot("number-question-no-series");
           return;
         }
         D().MoveTo(er.x + 40, rows[1].CentreY());
         D().Click(er.x + 40, rows[1].CentreY());
         D().WaitStill(er, 30s);
         D().MoveTo(er.x + 4 + 502 + 38, rows[0].CentreY());
         D().Click(er.x + 4 + 502 + 38, rows[0].CentreY());
       },
       "Time View"},
  };
  for (const Question& q : questions) {
    SCOPED_TRACE(q.what);
    const std::optional<Window> owner = q.owner();
    ASSERT_TRUE(owner) << "the window of the question did not show" << Shot("number-question-no-owner");
    // Opens the question; its field's point (left of its text).
    const auto open = [&](int& x, int& y) -> std::optional<Window> {
      const std::vector<Window> known = D().NamedWindows();
      q.ask();
      auto question = WaitNewWindow(known, 30s, [&](const std::string& n) { return n == q.caption; });
      if (!question) {
        ADD_FAILURE() << "no \"" << q.caption << "\" came up" << Shot("number-question-none");
        return question;
      }
      const Rect qr = D().RootRectOf(*question);
      x = qr.x + 40;
      // (Down a column right of the prompt's text: the field runs across.)
      const std::optional<Rect> field = EditBoxDown(WaitPaintedWindow(*question), qr, qr.Right() - 20);
      if (!field) {
        ADD_FAILURE() << "the question shows no field" << Shot("number-question-no-field");
        return std::nullopt;
      }
      y = field->CentreY();
      EXPECT_TRUE(TakesTheKeys(question, q.what));
      return question;
    };
    int x = 0, y = 0;
    auto question = open(x, y);
    ASSERT_TRUE(question);
    // A click on the prompt (above the field) comes back into the question
    // and leaves the field as it is.
    const Rect qr = D().RootRectOf(*question);
    const std::pair<int, int> prompt{qr.x + qr.w / 2, (ContentTop(D().WaitStill(qr, 30s), qr) + y) / 2 - 6};
    const Rect field{x - 30, y - 8, 200, 16};
    const Image asked = D().WaitStill(field, 30s);
    for (Road road : {Road::Keys, Road::ControlV, Road::ShiftInsert, Road::MenuPaste, Road::MiddleClick, Road::Drop}) {
      SCOPED_TRACE(NameOf(road));
      g_dropAnswer.clear();
      PasteBy(road, road == Road::Keys ? "qx" : "abc", x, y, prompt);
      if (road == Road::Drop) {
        EXPECT_EQ(g_dropAnswer, "none") << "the other program was told its text was dropped";
      }
      EXPECT_TRUE(TakesTheKeys(question, q.what + " after " + NameOf(road)));
      EXPECT_TRUE(SameText(asked, D().WaitStill(field, 30s), field))
          << "letters went into the field by " << NameOf(road) << Shot("number-question-letters");
    }
    // Emptied and OK'd: the message comes up over it and stays; answered,
    // the user is back in the field, where a typed digit shows.
    D().MoveTo(x, y);
    D().Click(x, y);
    D().Key("End");
    D().Key("Home", {"Shift_L"});
    D().Key("BackSpace");
    const Image cleared = D().WaitStill(field, 30s);
    const std::vector<Window> known = D().NamedWindows();
    D().Key("Return");
    const std::optional<Window> message = NewWindowSince(known, 30s);
    ASSERT_TRUE(message) << "OK with nothing in the field said nothing" << Shot("number-question-silent");
    EXPECT_TRUE(D().Viewable(*question)) << "the question went with an answer that is no number";
    EXPECT_TRUE(TakesTheKeys(message, "the message of the refused answer"));
    // Behind the message the field is as the user left it (empty), not
    // filled with a number he did not give: seen left of the message where
    // it covers the field.
    {
      const Rect mr = D().RootRectOf(*message);
      // (Inside the field's frame, which greys as its window loses the keys.)
      const Rect seen{field.x + 6, field.y + 3, std::min(field.Right(), mr.x) - field.x - 6, field.h - 6};
      if (!seen.Empty() && seen.w >= 12) {
        EXPECT_TRUE(SameText(cleared, D().WaitStill(seen, 30s), seen))
            << "the field showed something else behind the message" << Shot("number-question-behind-message");
      }
    }
    D().WaitStill(30s);
    EXPECT_TRUE(D().Viewable(*message)) << "the message went before it was answered";
    D().Key("Return");
    EXPECT_TRUE(D().WaitGone(*message, 30s)) << "Return did not answer the message";
    EXPECT_TRUE(TakesTheKeys(question, q.what + " after its message"));
    const Image emptied = D().WaitStill(field, 30s);
    D().Type("7");
    EXPECT_TRUE(WaitFor([&] { return !SameText(emptied, D().Grab(), field); }, 10s))
        << "a digit typed after the message did not land in the field" << Shot("number-question-digit-lost");
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*question, 30s)) << "Escape did not leave the question";
    EXPECT_TRUE(TakesTheKeys(owner, "the window the question came from"));
  }
  if (editor && D().Viewable(*editor)) {
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the time-view editor";
  }
}

// The tool box's Model Date: a number typed is judged as the user enters
// it. 12 (whose "1" alone leaves no room for the lags) is taken without a
// word and the graph's date mark moves; 45 says "You cannot go past the
// maximum observation number." once entered, and the message stays until
// the user answers it (the Return that entered the number does not dismiss
// it). Letters go in on no road, and another program's drop is refused.
TEST_F(SampleApplication, TheModelDateIsJudgedAsItIsEnteredAndTakesNoLetters) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  const Rect r = D().RootRectOf(*box);
  const Image img = WaitPaintedWindow(*box);
  const std::vector<Rect> red = Clusters(img, {r.Right() - 120, r.y, 120, r.h}, true, 4, Reddish);
  ASSERT_FALSE(red.empty()) << "the tool box shows no clear button";
  const Rect clearGlyph = Clusters(img, red.back(), false, 4, Reddish).front();
  // The Model Date's spin edit under the clear button, ending with its right
  // edge: its text left of its arrows.
  const int spinRight = red.back().CentreX() + 12, spinTop = clearGlyph.CentreY() + 12;
  const int x = spinRight - 40, y = spinTop + 11;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const Rect gr = D().RootRectOf(*graph);
  const auto enter = [&](const std::string& number) {
    D().MoveTo(x, y);
    D().Click(x, y);
    D().Key("a", {"Control_L"});
    D().Type(number);
  };

  const Image at5 = D().WaitStill(gr, 30s);
  std::vector<Window> known = D().NamedWindows();
  enter("12");
  D().WaitStill(30s);
  EXPECT_TRUE(NoNewWindowSince(known)) << "a message came up while the date was typed" << Shot("date-typing-box");
  D().Key("Return");
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(at5, D().Grab(), gr) > 0; }, 10s))
      << "the graph's date mark did not move to 12" << Shot("date-12-not-taken");
  D().WaitStill(30s);
  EXPECT_TRUE(NoNewWindowSince(known)) << "12 was refused" << Shot("date-12-refused");
  EXPECT_TRUE(TakesTheKeys(box, "the tool box after 12"));

  const Image at12 = D().WaitStill(gr, 30s);
  known = D().NamedWindows();
  enter("45");
  D().WaitStill(30s);
  EXPECT_TRUE(NoNewWindowSince(known)) << "a message came up while 45 was typed" << Shot("date-typing-box");
  D().Key("Return");
  const std::optional<Window> message = NewWindowSince(known, 30s);
  ASSERT_TRUE(message) << "45 was held at the last period without a word" << Shot("date-45-silent");
  EXPECT_TRUE(TakesTheKeys(message, "the Model Date's message"));
  D().WaitStill(30s);
  EXPECT_TRUE(D().Viewable(*message)) << "the message went before it was answered";
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*message, 30s)) << "Return did not answer the Model Date's message";
  EXPECT_TRUE(TakesTheKeys(box, "the tool box after the Model Date's message"));
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(at12, D().Grab(), gr) > 0; }, 10s))
      << "the graph's date mark did not move to the last period" << Shot("date-40-not-shown");

  // Letters, on every road: nothing goes in, so Return leaves the date (and
  // the graph's mark) where it is, without a word.
  const Image at40 = D().WaitStill(gr, 30s);
  for (Road road : {Road::Keys, Road::ControlV, Road::MiddleClick, Road::Drop}) {
    SCOPED_TRACE(NameOf(road));
    D().MoveTo(x, y);
    D().Click(x, y);
    g_dropAnswer.clear();
    PasteBy(road, road == Road::Keys ? "qx" : "abc", x, y);
    if (road == Road::Drop) {
      EXPECT_EQ(g_dropAnswer, "none") << "the other program was told its text was dropped";
    }
    known = D().NamedWindows();
    D().Key("Return");
    D().WaitStill(30s);
    EXPECT_TRUE(NoNewWindowSince(known)) << "letters by " << NameOf(road) << " made a message";
    EXPECT_EQ(ChangedPixels(at40, D().WaitStill(gr, 30s), gr), 0)
        << "letters by " << NameOf(road) << " changed the date" << Shot("date-letters");
  }
  // The date back at 5, as the sample starts.
  enter("5");
  D().Key("Return");
  D().WaitStill(30s);
  EXPECT_TRUE(TakesTheKeys(box, "the tool box after the date was put back"));
}

// The tool box's Model Date follows the keys: a date the model has room
// for moves the graph's date mark as it is typed, with no Return. A date
// past the last period waits until the user enters it, on every road that
// enters it or reads it: Return, Tab, a click on a tool box button (which
// takes no focus), a click on a view or on a page (whose activation puts the
// tool box away). Each says "You cannot go past the maximum observation
// number." while the field still shows what was typed, and after the
// message the keys are back in the field (a digit typed moves the date
// mark), not with another program the user was in before.
TEST_F(SampleApplication, TheModelDateFollowsTheKeysAndAWaitingDateIsJudgedOnEveryRoad) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  const Rect r = D().RootRectOf(*box);
  const Image img = WaitPaintedWindow(*box);
  const std::vector<Rect> red = Clusters(img, {r.Right() - 120, r.y, 120, r.h}, true, 4, Reddish);
  ASSERT_FALSE(red.empty()) << "the tool box shows no clear button";
  const Rect clearGlyph = Clusters(img, red.back(), false, 4, Reddish).front();
  const int cx = red.back().CentreX(), cy = clearGlyph.CentreY();
  // The Model Date's spin edit under the clear button, its text left of its
  // arrows.
  const int spinRight = cx + 12, spinTop = cy + 12;
  const int x = spinRight - 40, y = spinTop + 11;
  const Rect field{spinRight - 60, spinTop + 4, 40, 15};
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const Rect gr = D().RootRectOf(*graph);
  // Another program, the window the user was in before each step.
  DragSource other("text", "x");
  ASSERT_TRUE(other.Up()) << "the other program did not show";
  const std::optional<Window> otherWindow = other.Face();
  const auto enter = [&](const std::string& number) {
    if (otherWindow) {
      const Rect o = D().RootRectOf(*otherWindow);
      D().MoveTo(o.CentreX(), o.y + 10);
      D().Click(o.CentreX(), o.y + 10);
      SettleProgram();
    }
    D().MoveTo(x, y);
    D().Click(x, y);
    EXPECT_TRUE(TakesTheKeys(box, "the tool box clicked"));
    D().Key("a", {"Control_L"});
    D().Type(number);
  };

  // 12 moves the date mark from 5 as it is typed, without a word.
  const Image at5 = D().WaitStill(gr, 30s);
  std::vector<Window> known = D().NamedWindows();
  enter("12");
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(at5, D().Grab(), gr) > 0; }, 10s))
      << "the graph's date mark did not follow the keys to 12" << Shot("date-12-not-followed");
  EXPECT_TRUE(NoNewWindowSince(known)) << "12 brought a message" << Shot("date-12-message");
  D().Key("Return");
  SettleProgram();

  struct Step {
    const char* road;
    std::function<void()> act;
  };
  const std::vector<Step> roads{
      {"Return", [] { D().Key("Return"); }},
      {"Tab", [] { D().Key("Tab"); }},
      {"a click on the tool box's clear button",
       [&] {
         D().MoveTo(cx, cy);
         D().Click(cx, cy);
       }},
      {"a click on the time graph",
       [&] {
         D().MoveTo(gr.x + gr.w / 2, gr.y + gr.h / 2);
         D().Click(gr.x + gr.w / 2, gr.y + gr.h / 2);
       }},
      // (A page made active puts the tool box away: the message brings it
      // back with its field.)
      {"a click on the index page",
       [&] {
         const auto page = D().WaitNamed("Index Page", 30s);
         ASSERT_TRUE(page);
         const Rect pr = D().RootRectOf(*page);
         D().MoveTo(pr.x + pr.w / 2, pr.y + pr.h / 2);
         D().Click(pr.x + pr.w / 2, pr.y + pr.h / 2);
       }},
  };
  for (const Step& step : roads) {
    SCOPED_TRACE(step.road);
    enter("45");
    const Image typed = D().WaitStill(field, 30s);
    known = D().NamedWindows();
    step.act();
    const std::optional<Window> message = NewWindowSince(known, 30s);
    ASSERT_TRUE(message) << "45 was not judged before " << step.road << Shot("date-45-unjudged");
    EXPECT_TRUE(TakesTheKeys(message, "the Model Date's message"));
    const Rect mr = D().RootRectOf(*message);
    if (mr.Intersect(field).Empty()) {
      EXPECT_TRUE(SameText(typed, D().WaitStill(field, 30s), field))
          << "the field did not show what was typed behind the message" << Shot("date-45-behind-message");
    }
    D().Key("Return");
    ASSERT_TRUE(D().WaitGone(*message, 30s)) << "Return did not answer the message";
    EXPECT_TRUE(TakesTheKeys(box, "the tool box after the Model Date's message"));
    // The keys are in the field: 7 typed moves the mark from the last period.
    const Image at40 = D().WaitStill(gr, 30s);
    D().Type("7");
    EXPECT_TRUE(WaitFor([&] { return ChangedPixels(at40, D().Grab(), gr) > 0; }, 10s))
        << "a digit typed after the message did not reach the Model Date" << Shot("date-keys-lost");
    D().Key("Return");
    SettleProgram();
  }
  // The date back at 5, as the sample starts.
  enter("5");
  D().Key("Return");
  D().WaitStill(30s);
}

// "Screen Location" shown a second time starts with the keys where it
// started them the first time (the first preset, as no preset is chosen),
// not on the preset the user clicked last time: Space chooses the same one.
TEST_F(SampleApplication, ScreenLocationShownAgainStartsWithTheKeysInItsFirstField) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const auto open = [&] { return OpenScreenLocation(*graph); };
  // Space on the control with the keys; the presets as they show then.
  const auto spaceAndLook = [&](Window place) {
    const Rect pr = D().RootRectOf(place);
    const Rect presets{pr.x, ContentTop(D().WaitStill(pr, 30s), pr), pr.w, 204};
    D().Key("space");
    SettleProgram();
    return std::pair<Image, Rect>{D().WaitStill(presets, 30s), presets};
  };
  auto place = open();
  ASSERT_TRUE(place);
  const auto [first, presets] = spaceAndLook(*place);
  // "Middle 90%", the last horizontal preset, clicked; the dialog left.
  const Rect pr = D().RootRectOf(*place);
  const int mx = pr.x + 299, my = ContentTop(D().WaitStill(pr, 30s), pr) + 84;
  D().MoveTo(mx, my);
  D().Click(mx, my);
  SettleProgram();
  D().Key("Escape");
  ASSERT_TRUE(D().WaitGone(*place, 30s)) << "Escape did not leave \"Screen Location\"";
  place = open();
  ASSERT_TRUE(place);
  const auto [second, again] = spaceAndLook(*place);
  EXPECT_EQ(ChangedPixels(first, second, again), 0)
      << "Space chose another preset the second time: the keys started elsewhere"
      << Shot("screen-location-keys-elsewhere");
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*place, 30s)) << "Escape did not leave \"Screen Location\"";
}

// A typed edit that takes drops, another program's file dragged onto it:
// nothing comes in and the source hears that nothing was dropped (a file
// manager told "moved" would take its file away); a text dragged the same
// way goes in and is answered as taken, so the drag did reach the edit.
TEST_F(TypedEditDrops, AFileFromAnotherProgramIsRefusedAndTheSourceKeepsIt) {
  const fs::path dir = fs::path(g_out) / "run-typed-edit-drops";
  fs::create_directories(dir / "home");
  const fs::path file = dir / "notes.txt";
  { std::ofstream(file) << "notes"; }
  const fs::path state = dir / "edit.state";
  fs::remove(state);
  Child edit({QX_TYPED_EDIT_DROP_PROBE, "edit", "Drop Edit", "100", "100", state.string()},
             Session::Get().Environment(dir), (dir / "edit.log").string(), dir.string());
  const std::optional<Window> w = D().WaitNamed("Drop Edit", 30s);
  ASSERT_TRUE(w) << "the typed edit's probe did not show";
  WaitPaintedWindow(*w);
  const Rect er = D().RootRectOf(*w);
  const auto text = [&] {
    std::ifstream in(state);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("text=", 0) == 0) return line.substr(5);
    return std::string("(none)");
  };
  ASSERT_TRUE(WaitFor([&] { return text() == "kept"; }, 30s)) << "the probe wrote no state";
  const struct {
    const char* role;
    std::string what;
    bool taken;
  } cases[] = {{"files", file.string(), false}, {"text", "abc", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    DragSource source(c.role, c.what);
    ASSERT_TRUE(source.Up()) << "the drag source did not show";
    const std::string answer = source.DragTo(er.x + 30, er.y + 33);
    if (c.taken) {
      EXPECT_TRUE(answer == "move" || answer == "copy") << "the text's drag was told " << answer;
      EXPECT_TRUE(WaitFor([&] { return text().find("abc") != std::string::npos; }, 10s))
          << "the text did not come in: " << text();
    } else {
      EXPECT_EQ(answer, "none") << "the file manager was told its file was dropped";
      D().WaitStill(30s);
      EXPECT_EQ(text(), "kept") << "the file changed the edit";
      EXPECT_TRUE(fs::exists(file));
    }
  }
}
