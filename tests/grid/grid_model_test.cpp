// The grid's cell model: graphics and their ownership, typed reads, rows
// inserted, removed and cleared, hidden rows, nodes and the row filter.
#include "grid/grid_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::grid {
namespace {

// Column 0 holds "r<real index>" so that moved rows can be told apart.
TGridModel& Numbered(TGridModel& g) {
  // Cells returns a reference that can be written through. The header row is numbered too, so call
  // this before any row is hidden or moved: the label is the row's place at this moment.
  for (int r = 0; r < g.RowCount(); ++r) g.Cells(0, r) = "r" + std::to_string(r);
  return g;
}

// Reads the rows the grid shows now, so hidden rows are missing from the result: with rows 2 to 4
// of seven hidden it gives r0, r1, r5, r6.
std::vector<std::string> Column0(TGridModel& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.RowCount(); ++r) out.push_back(g.Cells(0, r));
  return out;
}

// Number and State mean different things by kind. For kind 4 State is the check mark, for 9 and 11
// it lays the items side by side; Number is the chosen item for 9 and the packed size for 17.
std::unique_ptr<TCellGraphic> Graphic(int kind, int number = 0, bool state = false) {
  auto g = std::make_unique<TCellGraphic>();
  g->Kind = static_cast<std::uint8_t>(kind);
  g->Number = number;
  g->State = state;
  return g;
}

TEST(GridModelGraphics, KindQueriesFollowEnableGraphics) {
  TGridModel g(2, 3);
  // The graphic is stored although graphics are off. The queries below report none until
  // EnableGraphics is set, and then find it without a second store.
  g.SetCellGraphic(1, 1, Graphic(4));
  EXPECT_EQ(g.CellGraphicKind(1, 1), kNoGraphicKind);
  EXPECT_EQ(g.GetCellGraphicColor(1, 1), kNoColor);
  g.EnableGraphics = true;
  EXPECT_EQ(g.CellGraphicKind(1, 1), 4);
  EXPECT_EQ(g.CellGraphicKind(0, 1), kNoGraphicKind);
  EXPECT_TRUE(g.HasCheckBox(1, 1));
  EXPECT_TRUE(g.RemoveCellGraphic(1, 1));
  // The result tells whether there was a graphic to remove, so a second call on the same cell
  // returns false.
  EXPECT_FALSE(g.RemoveCellGraphic(1, 1));
}

// The two check box kinds keep their state in different places: kind 5 in the cell's text as "Y"
// or "N", kind 4 in the graphic's State.
TEST(GridModelGraphics, CheckBoxesAndSizes) {
  TGridModel g(2, 2);
  g.EnableGraphics = true;
  g.SetCellGraphic(0, 0, Graphic(5));
  g.SetCellGraphic(1, 0, Graphic(4, 0, true));
  // A text that is neither "Y" nor "N" counts as unchecked, so toggling "maybe" gives "Y".
  struct Case {
    std::string before, after;
  } cases[] = {{"Y", "N"}, {"N", "Y"}, {"maybe", "Y"}};
  for (const Case& c : cases) {
    g.Cells(0, 0) = c.before;
    EXPECT_TRUE(g.ToggleCheckBox(0, 0));
    EXPECT_EQ(g.Cells(0, 0), c.after) << c.before;
  }
  // Starts as the opposite of the expected answer, so a call that leaves the output alone fails
  // the test.
  bool checked = false;
  EXPECT_TRUE(g.CheckBoxState(1, 0, checked));
  EXPECT_TRUE(checked);
  g.ToggleCheckBox(1, 0);
  g.CheckBoxState(1, 0, checked);
  EXPECT_FALSE(checked);
  EXPECT_EQ(g.CellGraphicSize(1, 0, 60, 60), (TSize{15, 15}));
  // The arguments are mode, picture width and height, cell width and height, margin. Here 100x50
  // is scaled by 60/100 to 60x30.
  EXPECT_EQ(FittedPictureSize(4, 100, 50, 60, 60, 0), (TSize{60, 30}));
  EXPECT_EQ(FittedPictureSize(3, 10, 10, 60, 60, 4), (TSize{10, 10}));
  // Mode 1 stretches the picture to the cell less the margin, 60 - 4 = 56 both ways, where mode 3
  // above leaves the same small picture at its own size.
  EXPECT_EQ(FittedPictureSize(1, 10, 10, 60, 60, 4), (TSize{56, 56}));
}

TEST(GridModelGraphics, ClearRectLeavesGraphicsWhileGraphicsAreOff) {
  TGridModel g(1, 1);
  g.SetCellGraphic(0, 0, Graphic(4));
  g.Cells(0, 0) = "x";
  g.ClearRect(0, 0, 0, 0);
  EXPECT_EQ(g.Cells(0, 0), "");
  // The kind can be read only with graphics on, so the flag is set after the clearing to show that
  // the graphic outlived it.
  g.EnableGraphics = true;
  EXPECT_EQ(g.CellGraphicKind(0, 0), 4);
}

// A picture that counts how often pictures are freed.
struct CountedPicture : TCellPicture {
  CountedPicture(int w, int h, int* freed) : w_(w), h_(h), freed_(freed) {}
  ~CountedPicture() override { ++*freed_; }
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  int w_, h_;
  // Borrowed, and usually shared by several pictures. The destructor writes through it, so the
  // counter must outlive the pictures that point to it.
  int* freed_;
};

// Builds a graphic that owns a new counted picture. Kind 1 carries its picture in Icon, the other
// kinds used here in Object.
std::unique_ptr<TCellGraphic> PictureGraphic(int kind, int w, int h, int* freed) {
  auto g = Graphic(kind);
  auto* pic = new CountedPicture(w, h, freed);
  if (kind == 1) g->Icon = pic;
  else g->Object = pic;
  // Hands the picture's lifetime to the graphic. Without the flag the graphic leaves its picture
  // alone, and the one allocated above would leak.
  g->OwnsObject = true;
  return g;
}

TEST(GridModelGraphics, SizesByKind) {
  TFixedFontMetrics fm;
  // Makes the fixed metrics the ones the grid measures with. The expected sizes below are computed
  // from the same object, so they hold whatever fonts the machine has.
  ScopedFontMetricsService scoped(&fm);
  TGridModel g(1, 1);
  g.EnableGraphics = true;
  // An assigned image list with images of 16 by 12, the unit for the list image and the several
  // images below.
  g.GridImages = {true, 5, 16, 12};
  const int gh = fm.Metrics(g.Font).Height;
  const auto w = [&](std::string_view s) { return fm.TextWidth(g.Font, s, 0); };
  int freed = 0;
  struct Case {
    std::string name;
    // A maker, not a finished graphic: the vector copies its cases out of the brace list, and a
    // unique_ptr cannot be copied.
    std::function<std::unique_ptr<TCellGraphic>()> make;
    std::string text;
    TSize size;
  };
  // Across, the width is the sum of the captions plus 12 for each button, one line high. Down, it
  // is the widest caption plus 12, with one line for each caption.
  const auto radio = [](bool horizontal) {
    auto r = Graphic(9, 0, horizontal);
    r->Lines = {"a", "bbb"};
    return r;
  };
  // Three images of 16x12 give 48x12 side by side and 16x36 one under the other.
  const auto images = [](bool horizontal) {
    auto r = Graphic(11, 0, horizontal);
    r->Images.Add(1);
    r->Images.Add(2);
    r->Images.Add(3);
    return r;
  };
  // The text matters to the size: a bitmap or list image that shares its cell with text reports
  // width 0 but keeps its height, unless it is aligned beside the text. The button's size is
  // packed in Number, height in the upper 16 bits and width in the lower, so (14 << 16) | 40 is
  // 40x14.
  const std::vector<Case> cases = {
      {"bitmap, empty cell", [&] { return PictureGraphic(0, 30, 20, &freed); }, "", {30, 20}},
      {"bitmap under text", [&] { return PictureGraphic(0, 30, 20, &freed); }, "x", {0, 20}},
      {"bitmap beside text",
       [&] {
         auto p = PictureGraphic(0, 30, 20, &freed);
         // This alignment sets the bitmap beside the text, so it takes up its 30 pixels of width
         // again.
         p->HAlign = 3;
         return p;
       },
       "x",
       {30, 20}},
      {"icon", [&] { return PictureGraphic(1, 32, 32, &freed); }, "", {32, 32}},
      {"list image", [] { return Graphic(3, 2); }, "", {16, 12}},
      {"list image under text", [] { return Graphic(3, 2); }, "x", {0, 12}},
      {"check box", [] { return Graphic(5); }, "Y", {15, 15}},
      {"radio across", [&] { return radio(true); }, "", {w("a") + 12 + w("bbb") + 12, gh}},
      {"radio down", [&] { return radio(false); }, "", {w("bbb") + 12, 2 * gh}},
      {"images across", [&] { return images(true); }, "", {48, 12}},
      {"images down", [&] { return images(false); }, "", {16, 36}},
      {"fitted picture, mode 4",
       [&] {
         auto p = PictureGraphic(12, 100, 50, &freed);
         p->Mode = 4;
         return p;
       },
       "",
       {60, 30}},
      {"file picture, mode 1 with margin",
       [&] {
         auto p = PictureGraphic(13, 10, 10, &freed);
         p->Mode = 1;
         // For this kind Number is the margin: 60 - 4 = 56 on both sides.
         p->Number = 4;
         return p;
       },
       "",
       {56, 56}},
      {"button", [] { return Graphic(17, (14 << 16) | 40); }, "", {40, 14}},
      {"rotated text", [] { return Graphic(6, 0); }, "x", {0, 0}},
  };
  for (const Case& c : cases) {
    g.SetCellGraphic(0, 0, c.make());
    // Set before measuring, since the same graphic can measure differently with and without text.
    // It also overwrites the text of the case before.
    g.Cells(0, 0) = c.text;
    EXPECT_EQ(g.CellGraphicSize(0, 0, 60, 60), c.size) << c.name;
  }
  // Without an assigned list there is no image size to report, so a list image measures 0x0.
  g.GridImages.Assigned = false;
  g.SetCellGraphic(0, 0, Graphic(3, 1));
  EXPECT_EQ(g.CellGraphicSize(0, 0, 60, 60), (TSize{0, 0}));
  g.EnableGraphics = false;
  g.SetCellGraphic(0, 0, Graphic(5));
  // The same check box measured 15x15 above; with graphics off it takes no room.
  EXPECT_EQ(g.CellGraphicSize(0, 0, 60, 60), (TSize{0, 0}));

  // Mode 2 scales up as well as down: 20x40 grows by 60/40 to 30x60. Mode 4 only shrinks: 20x10
  // stays, 30x120 is halved to 15x60. Mode 3 keeps a small picture but stretches a large one to
  // the cell less the margin, 58x58. Mode 0 leaves 100x50 as it is, though wider than the cell. An
  // empty picture in mode 2 gives width 0 and the full height.
  struct FitCase {
    int mode, w, h, margin;
    TSize size;
  } fits[] = {
      {1, 100, 50, 2, {58, 58}}, {2, 100, 50, 0, {60, 30}}, {2, 20, 40, 0, {30, 60}},
      {2, 0, 0, 0, {0, 60}},     {3, 100, 50, 2, {58, 58}}, {3, 20, 10, 2, {20, 10}},
      {4, 100, 50, 0, {60, 30}}, {4, 20, 10, 0, {20, 10}},  {4, 30, 120, 0, {15, 60}},
      {0, 100, 50, 0, {100, 50}},
  };
  for (const FitCase& f : fits)
    EXPECT_EQ(FittedPictureSize(f.mode, f.w, f.h, 60, 60, f.margin), f.size) << f.mode << " " << f.w << "x" << f.h;
}

TEST(GridModelGraphics, QueriesByKind) {
  int freed = 0;  // outlives the grid, which frees the picture into it
  TGridModel g(6, 1);
  g.EnableGraphics = true;
  auto radio = Graphic(9, 1);
  // Number 1 in the graphic above is the chosen item counted from 0, here "two".
  radio->Lines = {"one", "two"};
  g.SetCellGraphic(0, 0, std::move(radio));
  auto button = Graphic(17, (14 << 16) | 40);
  button->Value = (3 << 16) | 5;  // drawn 5 right and 3 down in its cell
  g.SetCellGraphic(1, 0, std::move(button));
  auto comment = Graphic(16);
  comment->Lines = {"first", "second"};
  g.SetCellGraphic(2, 0, std::move(comment));
  auto images = Graphic(11, 77);
  images->Images.Add(4);
  g.SetCellGraphic(3, 0, std::move(images));
  g.SetCellGraphic(4, 0, Graphic(5));

  int index = -1;
  EXPECT_TRUE(g.HasRadio(0, 0) && g.HasCheckOrRadio(0, 0));
  EXPECT_TRUE(g.RadioIndex(0, 0, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(g.RadioIndex(1, 0, index));
  EXPECT_TRUE(g.HasButton(1, 0));
  EXPECT_FALSE(g.HasButton(0, 0));
  // The last two arguments are the cell's left and top. Left is 100 + 5 and top 200 + 3; right and
  // bottom add the size 40x14, giving 145 and 217.
  EXPECT_EQ(g.ButtonRect(1, 0, 100, 200), (TCellRect{105, 203, 145, 217}));
  std::string text;
  EXPECT_TRUE(g.CellComment(2, 0, text));
  // The lines are joined by a carriage return and line feed, with none after the last.
  EXPECT_EQ(text, "first\r\nsecond");
  EXPECT_FALSE(g.CellComment(0, 0, text));
  // Asserted, because the next line reads through the pointer.
  ASSERT_NE(g.MultiImages(3, 0), nullptr);
  EXPECT_EQ(g.MultiImages(3, 0)->Item(0), 4);
  EXPECT_EQ(g.MultiImages(0, 0), nullptr);
  EXPECT_TRUE(g.HasCheckOrRadio(4, 0));
  EXPECT_FALSE(g.HasCheckOrRadio(3, 0));
  // The graphic sort value: the number of several images, -1 for kinds
  // without one and cells without a graphic.
  EXPECT_EQ(g.GraphicSortValue(3, 0), 77);
  // The radio group's Number is 1, yet it is not used as a sort value.
  EXPECT_EQ(g.GraphicSortValue(0, 0), -1);
  EXPECT_EQ(g.GraphicSortValue(5, 0), -1);
  g.SetCellGraphic(5, 0, PictureGraphic(0, 1, 1, &freed));
  // A picture sorts by the low 32 bits of its address. That differs from run to run, so the
  // expected value is taken from the stored pointer.
  EXPECT_EQ(g.GraphicSortValue(5, 0),
            static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(g.CellGraphic(5, 0)->Object)));
  g.EnableGraphics = false;
  EXPECT_FALSE(g.HasButton(1, 0) || g.HasRadio(0, 0) || g.HasCheckOrRadio(4, 0));
  EXPECT_EQ(g.GraphicSortValue(3, 0), -1);
}

// With true as third argument the toggle first asks CanEditCell. A refusal returns false, changes
// neither the State nor the text, and repaints nothing.
TEST(GridModelGraphics, ToggleAsksFirstAndRepaints) {
  TGridModel g(2, 1);
  g.EnableGraphics = true;
  g.SetCellGraphic(0, 0, Graphic(4));
  g.SetCellGraphic(1, 0, Graphic(5));
  g.Cells(1, 0) = "N";
  std::vector<std::pair<int, int>> repainted;
  g.OnRepaintCell = [&](int c, int r) { repainted.push_back({c, r}); };
  bool allow = false;
  int asked = 0;
  // Answers with whatever allow holds at the time of the call, so the test can switch from
  // refusing to allowing without a new handler.
  g.CanEditCell = [&](int, int, bool& can) {
    ++asked;
    EXPECT_TRUE(can);  // starts allowed
    can = allow;
  };
  EXPECT_FALSE(g.ToggleCheckBox(0, 0, true));
  EXPECT_FALSE(g.ToggleCheckBox(1, 0, true));
  bool checked = true;
  g.CheckBoxState(0, 0, checked);
  EXPECT_FALSE(checked);
  EXPECT_EQ(g.Cells(1, 0), "N");
  EXPECT_TRUE(repainted.empty());
  EXPECT_TRUE(g.ToggleCheckBox(0, 0));  // without asking
  // Still the two refused calls: the toggle just above went through although allow is false,
  // because it never asked.
  EXPECT_EQ(asked, 2);
  allow = true;
  EXPECT_TRUE(g.ToggleCheckBox(1, 0, true));
  EXPECT_EQ(g.Cells(1, 0), "Y");
  EXPECT_EQ(repainted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));

  repainted.clear();
  // The unasked toggle left this box checked, so this is a real change and repaints the cell once.
  g.SetGraphicState(0, 0, false);
  g.CheckBoxState(0, 0, checked);
  EXPECT_FALSE(checked);
  EXPECT_EQ(repainted, (std::vector<std::pair<int, int>>{{0, 0}}));
}

// Every cell holds a picture graphic that counts its frees; the address
// sanitizer reports a second free of a graphic, the counts a lost one.
TEST(GridModelGraphics, EachGraphicFreedOnceThroughRemoveClearInsertAndDestroy) {
  for (bool graphicsOn : {true, false}) {
    int freed = 0;
    {
      // The grid lives in an inner block so that the last count is read after its destruction. It
      // starts with 3 x 8 = 24 pictures.
      TGridModel g(3, 8);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) g.SetCellGraphic(c, r, PictureGraphic(12, 1, 1, &freed));
      g.EnableGraphics = graphicsOn;
      EXPECT_TRUE(g.RemoveCellGraphic(0, 0));  // removing works whether graphics show or not
      EXPECT_EQ(freed, 1);
      g.ClearRect(0, 1, 2, 1);
      EXPECT_EQ(freed, graphicsOn ? 4 : 1);  // clearing takes graphics only while they are on
      g.InsertRows(2, 2);  // the new rows hold nothing, the old ones moved down
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(g.Objects(c, 2), nullptr);
        EXPECT_EQ(g.Objects(c, 3), nullptr);
        // Row 4 is the old row 2, moved down by the two new rows with its graphics.
        EXPECT_NE(g.Objects(c, 4), nullptr);
      }
      g.ClearRect(0, 2, 2, 3);  // nothing to free in the new rows
      EXPECT_EQ(freed, graphicsOn ? 4 : 1);
      g.RemoveRows(4, 1);
      // Removing a row frees its three graphics whether graphics are on or off, unlike clearing: 4
      // + 3 or 1 + 3.
      EXPECT_EQ(freed, graphicsOn ? 7 : 4);
      g.HideRows(5, 6);  // into the store, freed with the grid
      g.SetRowCount(5);  // rows cut off free their graphics
      // Nine rows less two hidden leaves seven. Cutting to five drops two rows of three graphics,
      // 6 more; the hidden rows' six are not counted yet.
      EXPECT_EQ(freed, graphicsOn ? 13 : 10);
      // Turned round just before the destruction, which must free what is left whichever way the
      // flag stands.
      g.EnableGraphics = !graphicsOn;
    }
    // The grid's end frees the other 11 or 14: two in row 0, three in row 1 if the clearing left
    // them, three in row 4, and six in the store.
    EXPECT_EQ(freed, 24) << graphicsOn;
  }
}

// A graphic that does not own its picture leaves it alone.
TEST(GridModelGraphics, PictureFreedOnlyWhenOwned) {
  int freed = 0;
  // Lives on the stack, so the grid must not delete it. The count is read before its own
  // destructor adds one.
  CountedPicture kept(1, 1, &freed);
  {
    TGridModel g(1, 1);
    auto graphic = Graphic(0);
    graphic->Object = &kept;
    g.SetCellGraphic(0, 0, std::move(graphic));
  }
  EXPECT_EQ(freed, 0);
}

TEST(GridModelRows, InsertKeepsHeightsAndMarksWithTheirRows) {
  TGridModel g(2, 10);
  Numbered(g);
  g.EnableGraphics = true;
  g.SetRowHeight(3, 40);
  g.SetCellGraphic(1, 3, Graphic(4));
  g.SetRowSelected(3, true);
  // Two rows go in before row 3, so the old row 3 becomes row 5 and must bring its height, graphic
  // and selection mark.
  g.InsertRows(3, 2);
  ASSERT_EQ(g.RowCount(), 12);
  EXPECT_EQ(g.Cells(0, 5), "r3");
  EXPECT_EQ(g.RowHeight(5), 40);
  EXPECT_EQ(g.CellGraphicKind(1, 5), 4);
  EXPECT_TRUE(g.RowSelected(5));
  for (int r : {3, 4}) {
    EXPECT_EQ(g.Cells(0, r), "");
    EXPECT_EQ(g.RowHeight(r), g.DefaultRowHeight);
    EXPECT_EQ(g.CellGraphicKind(1, r), kNoGraphicKind);
    EXPECT_FALSE(g.RowSelected(r));
  }
}

TEST(GridModelRows, RemoveAndDropShiftRowsAndReportTheChange) {
  struct Change {
    int c1, r1, c2, r2;
    // Needed to compare the recorded changes as vectors.
    bool operator==(const Change&) const = default;
  };
  for (bool drop : {false, true}) {
    TGridModel g(3, 6);
    Numbered(g);
    g.SetRowHeight(4, 33);
    g.SetRowSelected(4, true);
    std::vector<Change> changes;
    g.OnCellsChanged = [&](int c1, int r1, int c2, int r2) { changes.push_back({c1, r1, c2, r2}); };
    if (drop) g.DropRows(1, 2);
    else g.RemoveRows(1, 2);
    EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r3", "r4", "r5"})) << drop;
    EXPECT_EQ(g.RowHeight(2), 33) << drop;
    EXPECT_TRUE(g.RowSelected(2)) << drop;
    // Four rows are left, so row 4 is past the end. Its old mark must have moved to row 2 and not
    // stayed behind.
    EXPECT_FALSE(g.RowSelected(4)) << drop;
    // One report, for all three columns and for rows 1 to 3: from the first row removed to the new
    // last row, since all of these show other cells now.
    EXPECT_EQ(changes, (std::vector<Change>{{0, 1, 2, 3}})) << drop;
  }
  TGridModel g(1, 2);
  g.RemoveRows(1, 1);  // the only data row
  EXPECT_EQ(g.RowCount(), 1);
  g.RemoveRows(5, 1);  // outside: nothing
  g.DropRows(-1, 1);
  EXPECT_EQ(g.RowCount(), 1);
}

// An integer read takes the whole text or fails, so "12.5" and "4x" throw. 99999999999 is beyond a
// 32-bit int and throws too, while the float read takes it.
TEST(GridModelTyped, ReadsAndTheirErrorTexts) {
  TGridModel g(1, 1);
  const std::string noInt = "Cell does not contain integer value";
  const std::string noFloat = "Cell does not contain a float value";
  struct Case {
    std::string text;
    int integer;  // when intError is empty
    std::string intError;
    double real;  // when floatError is empty
    std::string floatError;
  } cases[] = {
      {"", 0, "", 0.0, ""},  // an empty cell reads as 0
      {"42", 42, "", 42.0, ""},
      {"-7", -7, "", -7.0, ""},
      {"abc", 0, noInt, 0, noFloat},
      {"12.5", 0, noInt, 12.5, ""},
      {"4x", 0, noInt, 4.0, ""},  // the float reading takes the number out of its text
      {"99999999999", 0, noInt, 99999999999.0, ""},
  };
  for (const Case& c : cases) {
    g.Cells(0, 0) = c.text;
    // Both outcomes are checked: a read that returns must belong to a case without an error text,
    // and one that throws must carry exactly the text of its case.
    try {
      EXPECT_EQ(g.CellInteger(0, 0), c.integer) << c.text;
      EXPECT_TRUE(c.intError.empty()) << c.text;
    } catch (const EExtGridError& e) {
      EXPECT_EQ(e.what(), c.intError) << c.text;
    }
    try {
      EXPECT_DOUBLE_EQ(g.CellFloat(0, 0), c.real) << c.text;
      EXPECT_TRUE(c.floatError.empty()) << c.text;
    } catch (const EExtGridError& e) {
      EXPECT_EQ(e.what(), c.floatError) << c.text;
    }
  }
  g.SetCellInteger(0, 0, 12);
  EXPECT_EQ(g.Cells(0, 0), "12");

  g.Cells(0, 0) = "3/15/2001";
  // The month comes first: 3/15/2001 is 15 March.
  EXPECT_DOUBLE_EQ(g.CellDate(0, 0), EncodeDate(2001, 3, 15));
  g.Cells(0, 0) = "soon";
  try {
    (void)g.CellDate(0, 0);
    // Reached only if the read did not throw. A bad date raises EConvertError, not the
    // EExtGridError of the number reads.
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'soon' is not a valid date");
  }
}

TEST(GridModelTyped, AlignmentByNumberThenTheGridsOperation) {
  TGridModel g(2, 1);
  g.Cells(0, 0) = "12";
  g.Cells(1, 0) = "twelve";
  EXPECT_EQ(g.CellAlignment(0, 0), TAlignment::taLeftJustify);
  g.AutoNumAlign = true;
  g.Cells(1, 0) = "1.5";
  EXPECT_EQ(g.CellAlignment(0, 0), TAlignment::taRightJustify);
  EXPECT_EQ(g.CellAlignment(1, 0), TAlignment::taRightJustify);
  g.Cells(1, 0) = "twelve";
  EXPECT_EQ(g.CellAlignment(1, 0), TAlignment::taLeftJustify);
  // Called after the number rule and given its result, so leaving the argument alone keeps it:
  // column 0 stays right-aligned, column 1 is centred.
  g.GetCellAlignment = [](int col, int, TAlignment& a) {
    if (col == 1) a = TAlignment::taCenter;
  };
  EXPECT_EQ(g.CellAlignment(0, 0), TAlignment::taRightJustify);
  EXPECT_EQ(g.CellAlignment(1, 0), TAlignment::taCenter);
}

TEST(GridModelRowSelect, FlagsAndInvalidRow) {
  TGridModel g(1, 6);
  std::vector<int> repainted;
  g.OnRepaintRow = [&](int r) { repainted.push_back(r); };
  // With six rows the valid ones are 0 to 5, so these are the nearest bad values on either side.
  for (int bad : {-1, 6}) {
    try {
      g.SetRowSelected(bad, true);
      ADD_FAILURE() << bad;
    } catch (const EExtGridError& e) {
      EXPECT_STREQ(e.what(), "Invalid Row accessed");
    }
  }
  g.SetRowSelected(5, true);
  g.SetRowSelected(5, true);
  // The second call changed nothing, so the row was repainted once.
  EXPECT_EQ(repainted, (std::vector<int>{5}));
  g.SelectionToRowSelect(2, 3, false);
  EXPECT_TRUE(g.RowSelected(2) && g.RowSelected(3) && g.RowSelected(5));
  // True as last argument clears the marks of other rows first; with false, above, row 5 kept its
  // mark beside rows 2 and 3.
  g.SelectionToRowSelect(1, 1, true);
  EXPECT_TRUE(g.RowSelected(1));
  EXPECT_FALSE(g.RowSelected(2) || g.RowSelected(5));
  repainted.clear();
  g.ClearRowSelect();
  EXPECT_EQ(repainted, (std::vector<int>{1}));
  EXPECT_FALSE(g.RowSelected(1));
}

TEST(GridModelHidden, MappingsAndRestore) {
  TGridModel g(2, 7);
  Numbered(g);
  g.EnableGraphics = true;
  g.SetCellGraphic(1, 3, Graphic(4));
  g.HideRows(2, 2);
  EXPECT_TRUE(g.IsHiddenRow(2));
  // With real row 2 hidden, the row shown at 2 is real row 3, and real row 4 is shown at 3.
  EXPECT_EQ(g.RealRowIndex(2), 3);
  EXPECT_EQ(g.DisplayRowIndex(4), 3);
  g.UnHideRows(2, 2);
  g.HideRows(2, 4);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r5", "r6"}));
  // Rows are named by their real index. Place 3 now shows r6, but the call means r3 and so leaves
  // r6 alone.
  g.HideRows(3, 3);  // already hidden: nothing
  EXPECT_EQ(g.HiddenRowCount(), 3);
  g.UnHideRows(2, 4);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
  EXPECT_EQ(g.CellGraphicKind(1, 3), 4);
  g.HideRows(1, 1);
  // Real rows again: r4 and r5, though they stand at 3 and 4 once r1 is hidden.
  g.HideRows(4, 5);
  g.UnHideAllRows();
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
}

TEST(GridModelFilter, NothingMatchesThenOff) {
  TGridModel g(2, 5);
  Numbered(g);
  for (int r = 1; r < 5; ++r) g.Cells(1, r) = r % 2 ? "apple" : "pear";
  g.Filter.push_back({1, "a*", false});
  g.SetFilterActive(true);
  // Only the data rows are tested: the header r0 stays although its cell in column 1 is empty and
  // does not match.
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r3"}));
  g.SetFilterActive(false);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));

  g.Filter = {{1, "kiwi", false}};
  g.SetFilterActive(true);
  // When no row matches, one blank row stays under the header, so the grid has two rows and keeps
  // its fixed row. The blank row goes when the filter is turned off.
  ASSERT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.Cells(0, 1), "");
  EXPECT_EQ(g.FixedRows, 1);
  g.SetFilterActive(false);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
}

// The node's Number is its span, counting the node's own row: 3 at row 1 hides r2 and r3. A span
// of 0 reaches to the row before the next node, here r2 to r4.
TEST(GridModelNodes, SpansAndNextNode) {
  struct Case {
    int span;
    std::vector<std::string> contracted;
  } cases[] = {
      {3, {"r0", "r1", "r4", "r5", "r6"}},
      {0, {"r0", "r1", "r5", "r6"}},
  };
  for (const Case& c : cases) {
    TGridModel g(1, 7);
    Numbered(g);
    g.EnableGraphics = true;
    g.SetCellGraphic(0, 1, Graphic(kNodeKind, c.span, true));
    g.SetCellGraphic(0, 5, Graphic(kNodeKind, 0, true));
    g.ContractNode(1);
    EXPECT_EQ(Column0(g), c.contracted) << c.span;
    g.ExpandNode(1);
    EXPECT_EQ(g.RowCount(), 7) << c.span;
    EXPECT_EQ(g.Cells(0, 3), "r3");
  }
}

TEST(GridModelNodes, ExpandingFirstKeepsSecondContractedAndFilteredRowsHidden) {
  TGridModel g(2, 8);
  Numbered(g);
  g.EnableGraphics = true;
  g.SetCellGraphic(0, 1, Graphic(kNodeKind, 0, true));
  g.SetCellGraphic(0, 4, Graphic(kNodeKind, 0, true));
  g.Cells(1, 3) = "out";
  // Stored but not active yet, so the first expanding below still brings r3 back. The pattern
  // takes out rows whose text is "out".
  g.Filter.push_back({1, "!out", false});
  g.ContractNode(4);  // hides 5..7
  g.ContractNode(1);  // hides 2, 3
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r4"}));
  g.ExpandNode(1);
  // Rows r5 to r7 belong to the second node, which is still contracted, so expanding the first
  // leaves them hidden.
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));

  g.SetFilterActive(true);  // takes r3 out
  g.ContractNode(1);
  g.ExpandNode(1);
  // Expanding brings back r2 but not r3, which the active filter holds out, and r5 to r7 stay with
  // their own node.
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r4"}));
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

// Columns dropped by a smaller column count free their graphics (ASan
// watches for a leak or a second free), and moved columns and rows take
// their texts and graphics along.
TEST(GridModelShape, ColumnCountAndMovesKeepCellsTogether) {
  TGridModel g(4, 3);
  g.EnableGraphics = true;
  for (int c = 0; c < 4; ++c) {
    g.Cells(c, 1) = "c" + std::to_string(c);
    // Text and Number carry the same column number, so a text parted from its graphic shows up
    // after the moves.
    g.SetCellGraphic(c, 1, Graphic(3, c));
  }
  g.MoveColumn(0, 2);  // c1 c2 c0 c3
  g.MoveColumn(3, 1);  // c1 c3 c2 c0
  const char* order[] = {"c1", "c3", "c2", "c0"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(g.Cells(c, 1), order[c]);
    // The digit in the expected text is the number its graphic was given: "c3" goes with 3.
    EXPECT_EQ(g.CellGraphic(c, 1)->Number, order[c][1] - '0');
  }
  g.MoveColumn(0, 4);  // outside: nothing
  EXPECT_EQ(g.Cells(0, 1), "c1");
  g.MoveRow(1, 0);
  EXPECT_EQ(g.Cells(0, 0), "c1");
  EXPECT_EQ(g.CellGraphic(0, 0)->Number, 1);
  // The old row 0 came down to row 1, and it had no graphics.
  EXPECT_EQ(g.CellGraphic(0, 1), nullptr);
  g.SetColCount(2);  // c2 and c0 go with their graphics
  EXPECT_EQ(g.ColCount(), 2);
  g.SetColCount(3);
  // The column added again is a new, empty one; the texts and graphics cut off before do not
  // return.
  EXPECT_EQ(g.Cells(2, 0), "");
  EXPECT_EQ(g.CellGraphic(2, 0), nullptr);
  g.EnableGraphics = false;  // the rest is freed at destruction all the same
}

}  // namespace
}  // namespace qx::grid
