/*
 * Checks the chalkboard's model without a window: press, drag and release calls with plain
 * coordinates go in, and shapes, selection, base picture and history are read back. The tool field
 * decides what a gesture does: add a shape, ask for a note's text, move, edit or delete. Shapes
 * are numbered from 1 in the order they were added, so 0 from a hit test or as the selection means
 * none. Drying empties the pending shapes and pushes the base picture into the history, while note
 * placement and flood fill are free functions tested on plain data.
 */
#include "documents/chalkboard_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::documents {
namespace {

// A shape tool gesture: press, drag to the end, release with the button.
void Gesture(TChalkboardModel& m, int x1, int y1, int x2, int y2, TBoardButton b = TBoardButton::Left) {
  m.Press(x1, y1);
  m.Drag(x2, y2, b == TBoardButton::Left, b == TBoardButton::Right);
  // The empty callback will do because shape tools ask for no text; note tests call Release
  // themselves and pass an Answer.
  m.Release(x2, y2, b, {});
}

// Stands in for the text prompt. With ok false it leaves the text alone and returns false, which
// the model takes as a cancelled note.
TChalkboardModel::TAskText Answer(bool ok, const std::string& text = "hello") {
  return [ok, text](std::string& t) {
    if (ok) t = text;
    return ok;
  };
}

TEST(ChalkboardModelTest, NotePlacementFollowsTheReleasePoint) {
  // A note 60 x 20 anchored at (100, 100).
  struct Case {
    const char* what;
    int x2, y2;
    int left, top;
  } cases[] = {
      {"a click centres the note on it", 100, 100, 70, 90},
      {"down and right: the note hangs from the release point", 150, 150, 150, 150},
      {"up and left: the note ends at the release point", 40, 40, -20, 20},
      // Further sideways than half the width, closer vertically than half
      // the height: vertically centred, on the side away from the anchor.
      {"sideways to the right", 140, 105, 140, 95},
      {"sideways to the left", 60, 95, 0, 85},
      // Straight up or down by more than half the height, less than half the
      // width sideways: horizontally centred.
      {"straight down", 110, 150, 80, 150},
  };
  // The box is worked out from the anchor, the release point and the note's size. For the release
  // at (140, 105), 40 sideways is more than half of 60 and 5 down is less than half of 20, so left
  // is 140 and top is 105 - 10 = 95.
  for (const Case& c : cases) {
    DrawingNotes n;
    n.X1 = 100, n.Y1 = 100, n.X2 = c.x2, n.Y2 = c.y2;
    PlaceNote(n, 60, 20);
    EXPECT_EQ(n.BoxLeft, c.left) << c.what;
    EXPECT_EQ(n.BoxTop, c.top) << c.what;
    EXPECT_EQ(n.BoxRight, c.left + 60) << c.what;
    EXPECT_EQ(n.BoxBottom, c.top + 20) << c.what;
    EXPECT_EQ(n.RadiusX, 60) << c.what;
    EXPECT_EQ(n.NoteHeight, 20) << c.what;
  }
}

TEST(ChalkboardModelTest, TheTwoHundredAndFirstShapeIsIgnoredUntilDryPaint) {
  TChalkboardModel m;
  m.Tool = DrawTool::Line;
  for (int i = 0; i < 200; ++i) Gesture(m, i, 0, i + 5, 10);
  ASSERT_EQ(m.Count(), 200);
  // A copy, not a reference: a reference would follow a change to the shape, and the comparison
  // below could then never fail.
  const DrawingNotes last = m.Shape(200);
  Gesture(m, 300, 300, 350, 350);
  EXPECT_EQ(m.Count(), 200);
  EXPECT_EQ(m.Shape(200), last) << "a full board changes none of its shapes";
  // Notes are added on release by a path of their own, so the limit of 200 is checked for them
  // too, even with a text given.
  m.Tool = DrawTool::Text;
  m.Press(5, 5);
  m.Release(5, 5, TBoardButton::Left, Answer(true));
  EXPECT_EQ(m.Count(), 200);

  m.Dry(TBoardPicture{1, 1, {0xFFFFFFFF}});
  EXPECT_EQ(m.Count(), 0);
  m.Tool = DrawTool::Line;
  Gesture(m, 1, 1, 2, 2);
  EXPECT_EQ(m.Count(), 1);
}

TEST(ChalkboardModelTest, ShapesTakeTheirBoxAndTheButtonsColours) {
  TChalkboardModel m;
  m.LeftColor = clRed;
  m.RightColor = clBlue;
  m.PenWidth = 3;
  m.Tool = DrawTool::Line;
  // Drawn from right to left, so the box must come out sorted: x runs from 50 to 10, yet left is
  // 10 and right is 50. The right button also swaps the two colours.
  Gesture(m, 50, 40, 10, 80, TBoardButton::Right);
  m.Tool = DrawTool::CenteredRect;
  // The press is the centre and the drag gives the half sizes, 10 and 5 here: 100 - 10 = 90 to 110
  // across, and 95 to 105 down.
  Gesture(m, 100, 100, 110, 95);
  m.Tool = DrawTool::Circle;
  // The radius is the distance from press to pointer: 3 across and 4 down give 5, so the box
  // starts at 200 - 5 = 195.
  Gesture(m, 200, 200, 203, 204);
  m.Tool = DrawTool::Ellipse;
  m.Press(300, 300);
  // The size comes from the drag, not from the release: without a drag the radius stays 0 and the
  // box stays at the press point, although the button came up at (320, 310).
  m.Release(320, 310, TBoardButton::Left, {});  // no rubber band was shown

  const DrawingNotes& line = m.Shape(1);
  EXPECT_EQ(line.Color, clBlue);
  EXPECT_EQ(line.Background, clRed);
  EXPECT_EQ(line.Size, 3);
  EXPECT_EQ((std::vector<int>{line.BoxLeft, line.BoxTop, line.BoxRight, line.BoxBottom}),
            (std::vector<int>{10, 40, 50, 80}));
  const DrawingNotes& rect = m.Shape(2);
  EXPECT_EQ(rect.Color, clRed);
  EXPECT_EQ((std::vector<int>{rect.BoxLeft, rect.BoxTop, rect.BoxRight, rect.BoxBottom}),
            (std::vector<int>{90, 95, 110, 105}));
  EXPECT_EQ(m.Shape(3).RadiusX, 5);
  EXPECT_EQ(m.Shape(3).BoxLeft, 195);
  EXPECT_EQ(m.Shape(4).RadiusX, 0);
  EXPECT_EQ(m.Shape(4).BoxRight, 300);
}

TEST(ChalkboardModelTest, DeleteAndMoveWorkOnTheElementUnderThePointer) {
  TChalkboardModel m;
  m.Tool = DrawTool::CornerRect;
  Gesture(m, 10, 10, 50, 50);
  Gesture(m, 30, 30, 80, 80);
  Gesture(m, 200, 200, 220, 220);
  // The point lies in both shape 1 (10 to 50) and shape 2 (30 to 80); the higher number is
  // returned.
  ASSERT_EQ(m.HitTest(40, 40), 2) << "the newest shape wins";
  EXPECT_EQ(m.HitTest(50, 10), 1) << "edges count";
  EXPECT_EQ(m.HitTest(100, 100), 0);

  m.Tool = DrawTool::MoveElement;
  m.Press(210, 210);
  EXPECT_EQ(m.Selected(), 3);
  // The pointer went 5 right and 10 up from the press, so the outline of the shape at (200, 200)
  // shows at (205, 190) before anything is committed. The release then shifts the end points and
  // the box by the same amount.
  m.Drag(215, 200, true, false);
  int l, t, r, b;
  m.FocusRect(l, t, r, b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{205, 190, 225, 210}));
  m.Release(215, 200, TBoardButton::Left, {});
  const DrawingNotes& moved = m.Shape(3);
  EXPECT_EQ((std::vector<int>{moved.X1, moved.Y1, moved.X2, moved.Y2, moved.BoxLeft, moved.BoxTop}),
            (std::vector<int>{205, 190, 225, 210, 205, 190}));

  m.Tool = DrawTool::DeleteElement;
  m.Press(40, 40);
  m.Release(40, 40, TBoardButton::Left, {});
  ASSERT_EQ(m.Count(), 2);
  // The old shape 3 is now number 2, so a shape number kept across a deletion no longer names the
  // same shape.
  EXPECT_EQ(m.Shape(2).X1, 205) << "later shapes move down";

  // Leaving the element before the release cancels the deletion.
  m.Press(20, 20);
  m.Drag(150, 150, true, false);
  m.Release(150, 150, TBoardButton::Left, {});
  EXPECT_EQ(m.Count(), 2);
}

// The seed point itself does not hit the fill, so a pointer tool finds it at (0, 0) and nowhere
// near the place that was clicked.
TEST(ChalkboardModelTest, AFillIsHitOnlyAtTheBoardsTopLeftPoint) {
  TChalkboardModel m;
  m.Tool = DrawTool::Fill;
  Gesture(m, 100, 100, 100, 100);
  ASSERT_EQ(m.Count(), 1);
  EXPECT_EQ(m.HitTest(100, 100), 0);
  EXPECT_EQ(m.HitTest(0, 0), 1);
  EXPECT_EQ(m.HitTest(1, 0), 0);
}

TEST(ChalkboardModelTest, NotesAskForTheirTextAndACancelledNoteIsRemoved) {
  TChalkboardModel m;
  m.NoteColor = clRed;
  m.NoteBackground = clYellow;
  m.NoteSize = 11;
  m.Tool = DrawTool::LinkedText;
  m.Press(10, 10);
  m.Release(60, 70, TBoardButton::Right, Answer(true, "note"));
  ASSERT_EQ(m.Count(), 1);
  const DrawingNotes& n = m.Shape(1);
  EXPECT_EQ(n.Text, "note");
  // With the right button the note's two colours change places, as they do for shapes.
  EXPECT_EQ(n.Color, clYellow);
  EXPECT_EQ(n.Background, clRed);
  EXPECT_EQ(n.Size, 11);
  EXPECT_EQ(n.BoxFlag, 1);
  EXPECT_EQ(n.LineFlag, 1);

  m.Tool = DrawTool::Text;  // plain text is black on white whatever the colours
  m.Press(10, 10);
  m.Release(10, 10, TBoardButton::Left, Answer(true));
  EXPECT_EQ(m.Shape(2).Color, clBlack);
  EXPECT_EQ(m.Shape(2).Background, clWhite);
  EXPECT_EQ(m.Shape(2).BoxFlag, 0);

  m.Press(10, 10);
  m.Release(10, 10, TBoardButton::Left, Answer(false));
  EXPECT_EQ(m.Count(), 2);
}

TEST(ChalkboardModelTest, ANoteReleasedWhileAShapeIsSelectedIsAddedAndTheShapeKept) {
  TChalkboardModel m;
  m.Tool = DrawTool::Line;
  Gesture(m, 10, 10, 50, 50);
  // Copied before the edit click, so the comparison at the end also catches a text wrongly written
  // into the line.
  const DrawingNotes line = m.Shape(1);
  // An edit click on a shape that is not a note leaves it selected.
  m.Tool = DrawTool::EditText;
  m.Press(30, 30);
  m.Release(30, 30, TBoardButton::Left, Answer(true, "never asked"));
  m.Press(30, 30);  // the press of the edit tool again selects the line
  ASSERT_EQ(m.Selected(), 1);
  m.Tool = DrawTool::Text;
  // The tool changed between press and release, so shape 1 is still selected when the note
  // arrives. The release must append a new note, not write into the selected shape, and must clear
  // the selection.
  m.Release(90, 90, TBoardButton::Left, Answer(true, "new"));
  ASSERT_EQ(m.Count(), 2);
  EXPECT_EQ(m.Shape(1), line);
  EXPECT_EQ(m.Shape(2).Text, "new");
  EXPECT_EQ(m.Selected(), 0);
}

TEST(ChalkboardModelTest, EditTextReplacesANotesText) {
  TChalkboardModel m;
  m.Tool = DrawTool::BoxedText;
  m.Press(10, 10);
  m.Release(10, 10, TBoardButton::Left, Answer(true, "old"));
  // Gives the note a known box: 40 x 20 centred on the click at (10, 10) runs from (-10, 0) to
  // (30, 20), so the edit press below lands inside it.
  PlaceNote(m.Shape(1), 40, 20);
  m.Tool = DrawTool::EditText;
  m.Press(10, 10);
  m.Release(10, 10, TBoardButton::Left, Answer(true, "new"));
  EXPECT_EQ(m.Shape(1).Text, "new");
}

// A tiny picture of one colour, so that each version in the history can be told apart by a single
// number.
TBoardPicture Solid(std::uint32_t c) { return TBoardPicture{2, 1, {c, c}}; }

TEST(ChalkboardModelTest, DryPaintKeepsThreeEarlierVersions) {
  TChalkboardModel m;
  m.NewBase(Solid(0xFF000000));
  EXPECT_FALSE(m.Restore(THistorySlot::Back1)) << "an empty slot: " << kNoImageMessage;
  EXPECT_EQ(m.Base, Solid(0xFF000000)) << "an empty slot changes nothing";

  m.SetWetPaint(true);
  m.Dry(Solid(0xFF000001));
  m.Dry(Solid(0xFF000002));
  // After the third dry the base ends in 3, Back1 in 2 and Back3 in 0. The restores below run in
  // mixed order to show that restoring changes the base but does not shift the slots.
  m.Dry(Solid(0xFF000003));
  EXPECT_FALSE(m.WetPaint());
  EXPECT_EQ(m.Base, Solid(0xFF000003));
  ASSERT_TRUE(m.Restore(THistorySlot::Back3));
  EXPECT_EQ(m.Base, Solid(0xFF000000)) << "Back 3 is the picture from before the first dry";
  ASSERT_TRUE(m.Restore(THistorySlot::Back1));
  EXPECT_EQ(m.Base, Solid(0xFF000002));
  ASSERT_TRUE(m.Restore(THistorySlot::Latest));
  EXPECT_EQ(m.Base, Solid(0xFF000003));
}

TEST(ChalkboardModelTest, FloodFillFillsTheSeedsAreaOnly) {
  // A 5 x 4 picture: a wall of 1s splits it; the fill from the left stops
  // at the wall and reaches round the corner.
  std::vector<std::uint32_t> p = {
      0, 0, 1, 0, 0,  //
      0, 1, 1, 0, 0,  //
      0, 0, 0, 1, 0,  //
      1, 1, 0, 1, 0,  //
  };
  // Only side neighbours count: the 0 in row 1, column 3 touches the filled pixel in row 2, column
  // 2 at a corner, and it stays 0.
  FloodFill(p.data(), 5, 4, 5, 0, 0, 7);
  const std::vector<std::uint32_t> want = {
      7, 7, 1, 0, 0,  //
      7, 1, 1, 0, 0,  //
      7, 7, 7, 1, 0,  //
      1, 1, 7, 1, 0,  //
  };
  EXPECT_EQ(p, want);
  FloodFill(p.data(), 5, 4, 5, 9, 9, 3);  // outside: nothing
  FloodFill(p.data(), 5, 4, 5, 0, 0, 7);  // same colour: ends at once
  EXPECT_EQ(p, want);
}

TEST(ChalkboardModelTest, FloodFillCoversAHugeSerpentineWithoutRecursion) {
  // 2000 x 2000 with walls that leave a one-pixel path snaking through
  // every other row: a recursive fill would go millions of calls deep.
  const int n = 2000;
  std::vector<std::uint32_t> p(static_cast<std::size_t>(n) * n, 0xFFFFFFFF);
  // Odd rows are walls with one gap, at the right end for y = 1, the left end for y = 3, and so on
  // in turn. The fill must therefore cross each open row in full to get to the next.
  for (int y = 1; y < n; y += 2)
    for (int x = 0; x < n; ++x)
      if (x != ((y / 2) % 2 == 0 ? n - 1 : 0)) p[static_cast<std::size_t>(y) * n + x] = 0xFF000000;
  FloodFill(p.data(), n, n, n, 0, 0, 0xFFFF0000);
  EXPECT_EQ(p[0], 0xFFFF0000u);
  // Row 1998 is the last open one, since row 1999 is a wall, so reaching it means the whole path
  // was followed.
  EXPECT_EQ(p[static_cast<std::size_t>(n - 2) * n + 5], 0xFFFF0000u) << "the last open row is reached";
  EXPECT_EQ(p[static_cast<std::size_t>(1) * n + 5], 0xFF000000u) << "the walls stay";
}

}  // namespace
}  // namespace qx::documents
