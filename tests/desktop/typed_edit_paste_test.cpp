// The desktop test: the program's typed edits ("Enter value:" of a one-period
// table, "Screen Location" of a time graph) take a paste by one rule on every
// road a user has (Control+V, Shift+Insert, the edit's menu, a middle click
// with the text another program selected): what the edit's type cannot hold
// goes in on none of them, and the value stays what it was.
#include "tests/desktop/desktop_fixture.h"

namespace {

enum class Road { ControlV, ShiftInsert, MenuPaste, MiddleClick };

const char* NameOf(Road r) {
  switch (r) {
    case Road::ControlV: return "Control+V";
    case Road::ShiftInsert: return "Shift+Insert";
    case Road::MenuPaste: return "the edit's menu's Paste";
    case Road::MiddleClick: return "a middle click";
  }
  return "";
}

const Road kRoads[] = {Road::ControlV, Road::ShiftInsert, Road::MenuPaste, Road::MiddleClick};

// Pastes the text into the edit at (x, y), which has the keys, by the road:
// another program holds it as the clipboard, or as the selection a middle
// click pastes.
void PasteBy(Road road, const std::string& text, int x, int y) {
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

class TypedEditPastes : public ProgramPerTest {};

}  // namespace

// "Enter value:" (a click on the one-period table's Govt cell) with its
// number selected: a text that is no number changes nothing on any road, so
// Return leaves Govt as it was; a number goes in by Shift+Insert, the menu
// and the middle button (Control+V is no key a number edit types).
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
  for (Road road : kRoads) {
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
      PasteBy(road, text, x, edit->CentreY());
      answer(*box, "Return");
      const Image after = D().WaitStill(tr, 30s);
      const bool takes = text != "abc" && road != Road::ControlV;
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
// OK: nothing went in, so the graph stays where it was.
TEST_F(SampleApplication, ScreenLocationTakesNoTextThatIsNoFractionOnAnyRoad) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const Rect gr = D().RootRectOf(*graph);
  for (Road road : kRoads) {
    for (const std::string text : {"xyz", "-"}) {
      SCOPED_TRACE(std::string(NameOf(road)) + ", \"" + text + "\"");
      D().MoveTo(gr.x + gr.w / 2, gr.y + gr.h / 2);
      D().Click(gr.x + gr.w / 2, gr.y + gr.h / 2);
      ASSERT_TRUE(TakesTheKeys(graph, "the time graph clicked"));
      const size_t menus = MenuPopups().size();
      D().Key("Menu");
      ASSERT_TRUE(WaitFor([&] { return MenuPopups().size() > menus; }, 30s))
          << "the menu key in the time graph opened no pop-up menu";
      ChooseRow(MenuPopups().back(), 3, "Screen Location");
      auto place = D().WaitNamed("Screen Location", 30s);
      ASSERT_TRUE(place) << "\"Screen Location\" did not open";
      const Rect pr = D().RootRectOf(*place);
      const Image shot = WaitPaintedWindow(*place);
      ASSERT_TRUE(TakesTheKeys(place, "\"Screen Location\""));
      // The Bottom edit (the last of the four in a row, 226 pixels down the
      // dialog's client area), clicked into its number "0.xxxx".
      const int x = pr.x + 308 + 22, y = ContentTop(shot, pr) + 226 + 11;
      D().MoveTo(x, y);
      D().Click(x, y);
      PasteBy(road, text, x, y);
      D().Key("Return");
      ASSERT_TRUE(D().WaitGone(*place, 30s)) << "OK did not close \"Screen Location\"" << Shot("screen-location-stays");
      SettleProgram();
      const Rect now = D().RootRectOf(*graph);
      ASSERT_TRUE(D().Viewable(*graph) && now.x == gr.x && now.y == gr.y && now.w == gr.w && now.h == gr.h)
          << "the graph moved from " << gr.Text() << " to " << now.Text() << Shot("screen-location-moved");
      EXPECT_TRUE(TakesTheKeys(graph, "the time graph after \"Screen Location\""));
    }
  }
}
