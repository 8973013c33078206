// The grid's cell painting on the offscreen platform, read back from the
// window's pixels with pinned fonts and the classic colours: the update
// lock, selection colours, sort glyphs and their index triangles, bands,
// check boxes, nodes, progress bars, background tiles and image-list cells;
// and the placement of rotated text.
#include "grid/cell_painting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>

#include "grid/ext_string_grid.h"
#include "platform/ui/draw_text.h"
#include "tests/common/widget_clicks.h"

namespace qx::grid {
namespace {

using qx::testing::ClickAt;

TFont Pinned(int height = -12) {
  TFont f;
  f.Name = "DejaVu Sans";
  f.Height = height;
  f.Color = clBlack;
  return f;
}

QRgb Rgb(qx::TColor c) { return ToQColor(c).rgb() & 0xFFFFFF; }

// A form with a grid of 5 columns and 8 rows and a line edit that can take
// the focus away, shown.
struct Painted : ::testing::Test {
  ScopedClassicPalette classic;
  QWidget form;
  TExtStringGrid* grid;
  QLineEdit* other;
  int paints = 0;
  int cellsDrawn = 0;

  struct PaintCounter : QObject {
    int* n;
    explicit PaintCounter(int* count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  } counter{&paints};

  Painted() {
    form.resize(520, 320);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(0, 0, 420, 300);
    grid->SetColCount(5);
    grid->SetRowCount(8);
    grid->Font = Pinned();
    grid->SetFixedFont(Pinned());
    other = new QLineEdit(&form);
    other->setGeometry(430, 10, 80, 24);
    grid->OnDrawCell = [this](int, int, const QRect&, TGridDrawState) { ++cellsDrawn; };
    grid->viewport()->installEventFilter(&counter);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Active, so that the grid takes the focus a click gives it (on a real
    // screen without a window manager too).
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    Settle();
  }
  TExtStringGrid& g() { return *grid; }
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // What the grid's cell area shows now.
  QImage Shot() {
    Settle();
    return grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect Cell(int col, int row) const { return grid->CellRect(col, row); }
  // Presses the mouse at one point of the cell area and lets it go at another.
  void DragSelect(QPoint from, QPoint to) {
    QWindow* win = form.windowHandle();
    QTest::mousePress(win, Qt::LeftButton, {}, g().viewport()->mapTo(&form, from));
    QTest::mouseMove(win, g().viewport()->mapTo(&form, to));
    QTest::mouseRelease(win, Qt::LeftButton, {}, g().viewport()->mapTo(&form, to));
  }
  static QRgb At(const QImage& img, QPoint p) { return img.pixel(p) & 0xFFFFFF; }
  static int Count(const QImage& img, QRect box, QRgb rgb) {
    int n = 0;
    box = box.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) n += At(img, {x, y}) == rgb;
    return n;
  }
  // The bounding box of the pixels of either colour inside the box.
  static QRect Extent(const QImage& img, QRect box, std::initializer_list<QRgb> colours) {
    QRect out;
    box = box.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (std::find(colours.begin(), colours.end(), At(img, {x, y})) != colours.end())
          out = out.united(QRect(x, y, 1, 1));
    return out;
  }
  void Graphic(int col, int row, int kind, std::int32_t number = 0, bool state = false) {
    auto gr = std::make_unique<TCellGraphic>();
    gr->Kind = static_cast<std::uint8_t>(kind);
    gr->Number = number;
    gr->State = state;
    g().Model().SetCellGraphic(col, row, std::move(gr));
  }
};

TEST_F(Painted, NestedLocksPaintOnceWhenTheLastIsReleased) {
  g().BeginUpdate();
  g().BeginUpdate();
  cellsDrawn = 0;
  g().SetCells(1, 1, "changed");
  g().Repaint();
  Settle();
  EXPECT_EQ(cellsDrawn, 0) << "nothing is drawn while the lock is held";
  g().EndUpdate();
  Settle();
  EXPECT_EQ(g().UpdateCount(), 1);
  EXPECT_EQ(cellsDrawn, 0) << "one hold is left";
  paints = 0;
  g().EndUpdate();
  Settle();
  EXPECT_EQ(g().UpdateCount(), 0);
  EXPECT_EQ(paints, 1) << "one repaint when the count reaches 0";
  EXPECT_GT(cellsDrawn, 0);
  // A surplus release changes nothing and paints nothing.
  paints = 0;
  g().EndUpdate();
  Settle();
  EXPECT_EQ(g().UpdateCount(), 0);
  EXPECT_EQ(paints, 0);
  g().BeginUpdate();
  EXPECT_EQ(g().UpdateCount(), 1) << "the count did not go below 0";
  g().EndUpdate();
}

TEST_F(Painted, WithoutFocusTheSelectionHidesOnlyWhenShowSelectionIsOff) {
  const qx::TColor selection = RGBColor(200, 0, 0);
  g().SetSelectionColor(selection);
  // Select cells (1,1) to (2,2) with the mouse, then click elsewhere.
  DragSelect(Cell(1, 1).center(), Cell(2, 2).center());
  // A selected cell that is not the current one.
  const bool currentAtStart = g().Col() == 1 && g().Row() == 1;
  const QPoint other2 = (currentAtStart ? Cell(2, 2) : Cell(1, 1)).bottomRight() - QPoint(3, 3);
  EXPECT_EQ(At(Shot(), other2), Rgb(selection)) << "selected, with the focus";
  ClickAt(other, QPoint(5, 5));
  Settle();
  ASSERT_FALSE(g().hasFocus());
  EXPECT_EQ(At(Shot(), other2), Rgb(selection)) << "ShowSelection on: the selection stays";
  g().SetShowSelection(false);
  EXPECT_EQ(At(Shot(), other2), Rgb(clWindow)) << "ShowSelection off, no focus: normal colours";
}

// What the screen shows as the focus leaves and comes back, with nothing
// else repainting the grid: with ShowSelection off the selected cells take
// their normal colours while the grid has no focus and the selection colour
// again when it has it back; the current cell's dotted focus outline goes
// and comes with the focus.
TEST_F(Painted, TheFocusComingAndGoingRepaintsTheSelectionAndTheFocusOutline) {
  const qx::TColor selection = RGBColor(200, 0, 0);
  g().SetSelectionColor(selection);
  g().SetShowSelection(false);
  QWidget* top = &form;
  DragSelect(Cell(1, 1).center(), Cell(2, 2).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return g().hasFocus(); }, 30000));
  const bool currentAtStart = g().Col() == 1 && g().Row() == 1;
  const QRect current = currentAtStart ? Cell(1, 1) : Cell(2, 2);
  const QPoint selected = (currentAtStart ? Cell(2, 2) : Cell(1, 1)).bottomRight() - QPoint(3, 3);
  // The form's pixels as the screen has them (no fresh painting for the look).
  const auto screen = [&] {
    Settle();
    const QPoint origin = g().viewport()->mapTo(top, QPoint(0, 0));
    return form.screen()
        ->grabWindow(form.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(QRect(origin, g().viewport()->size()));
  };
  const auto outline = [&](const QImage& img) {
    return Count(img, QRect(current.topLeft(), QSize(current.width(), 1)), 0);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool focused;
  } steps[] = {
      {"selected with the mouse", [] {}, true},
      {"the focus went to the edit", [&] { ClickAt(other, QPoint(5, 5)); }, false},
      {"Tab brought it back", [&] { QTest::keyClick(other, Qt::Key_Tab); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g().hasFocus() == step.focused; }, 30000)) << step.what;
    const QImage img = screen();
    EXPECT_EQ(At(img, selected), step.focused ? Rgb(selection) : Rgb(clWindow)) << step.what;
    if (step.focused) {
      EXPECT_GT(outline(img), 0) << step.what << ": the dotted outline shows";
    } else {
      EXPECT_EQ(outline(img), 0) << step.what << ": no outline";
    }
  }
}

TEST_F(Painted, SortGlyphFollowsLeftAlignedTextAndStaysInsideTheCell) {
  g().SetSortShow(true);
  g().SetSortColumn(1);
  g().SortDirection = TSortDirection::sdAscending;
  const QRgb white = 0xFFFFFF, grey = 0x808080;
  QFontMetrics fm(ToQFont(Pinned()));
  // Short text: the glyph's middle is 10 pixels after the text.
  g().SetCells(1, 0, "ab");
  QImage img = Shot();
  const QRect cell = Cell(1, 0);
  QRect glyph = Extent(img, cell.adjusted(2, 2, -2, -2), {white, grey});
  ASSERT_FALSE(glyph.isEmpty());
  const int textLeft = cell.left() + 2;
  EXPECT_EQ(glyph.center().x(), textLeft + fm.horizontalAdvance("ab") + 10);
  // Long text: never beyond the right edge minus 10.
  g().SetCells(1, 0, "a very long header text indeed");
  img = Shot();
  glyph = Extent(img, cell.adjusted(2, 2, -2, -2), {white, grey});
  ASSERT_FALSE(glyph.isEmpty());
  EXPECT_LE(glyph.left() + 4, cell.left() + cell.width() - 10);
  EXPECT_EQ(glyph.width(), 9) << "the whole glyph shows";
  // Only the sort column's header has one.
  EXPECT_TRUE(Extent(img, Cell(2, 0).adjusted(2, 2, -2, -2), {grey}).isEmpty());
}

TEST_F(Painted, IndexTrianglesAreNumberedOneToThree) {
  g().SetSortShow(true);
  g().SetSortIndexShow(true);
  g().SortIndexes.AddSortIndex(3, true);
  g().SortIndexes.AddSortIndex(1, false);
  g().SortIndexes.AddSortIndex(2, true);
  const QImage img = Shot();
  if (qEnvironmentVariableIsSet("QX_DUMP")) img.save("/tmp/gp_index.png");
  const QRgb yellow = 0xFFFF00;
  // The digits as the glyph draws them, on their own.
  TFont digitFont = Pinned();
  digitFont.SetSize(5);
  const auto dark = [](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) < 200; };
  std::vector<QImage> refs;
  for (int d = 1; d <= 3; ++d) {
    QImage ref(12, 12, QImage::Format_RGB32);
    ref.fill(qRgb(255, 255, 0));
    TCanvas c(&ref);
    c.Font = digitFont;
    c.Brush.Style = bsClear;
    c.TextOut(0, 0, std::to_string(d));
    refs.push_back(ref);
  }
  const int columns[3] = {3, 1, 2};  // the list's order: 1st, 2nd, 3rd
  for (int i = 0; i < 3; ++i) {
    const QRect cell = Cell(columns[i], 0);
    const QRect tri = Extent(img, cell, {yellow});
    ASSERT_FALSE(tri.isEmpty()) << "a yellow triangle in column " << columns[i];
    EXPECT_GE(tri.width(), 12);
    // The number stands at (x - 2, y - 4); x is the triangle's middle.
    const int x = tri.center().x();
    const bool descending = i == 1;
    const int y = descending ? tri.top() + 5 : tri.bottom() - 8;
    // Each digit's best fit near that point (the triangle's pixel edges
    // leave its corners a pixel either way).
    int best = -1, bestScore = 1 << 30;
    for (int d = 0; d < 3; ++d)
      for (int oy = -2; oy <= 2; ++oy)
        for (int ox = -2; ox <= 2; ++ox) {
          int score = 0;
          for (int yy = 0; yy < 12; ++yy)
            for (int xx = 0; xx < 12; ++xx) {
              const QPoint p(x - 2 + ox + xx, y - 4 + oy + yy);
              if (!img.rect().contains(p)) continue;
              score += dark(img.pixel(p)) != dark(refs[static_cast<std::size_t>(d)].pixel(xx, yy));
            }
          if (score < bestScore) bestScore = score, best = d;
        }
    EXPECT_EQ(best, i) << "column " << columns[i] << " shows the number " << i + 1;
  }
  EXPECT_TRUE(Extent(img, Cell(4, 0), {yellow}).isEmpty()) << "a column that is not listed gets nothing";
}

TEST_F(Painted, OnlyTheUpGlyphSetStillDrawsTheTriangle) {
  // Red glyphs whose corner pixel (the transparent colour) is white.
  const auto glyphOf = [](QColor c) {
    QImage img(9, 9, QImage::Format_RGB32);
    img.fill(c);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    return QPixmap::fromImage(img);
  };
  const QPixmap up = glyphOf(QColor(255, 0, 0));
  g().SetSortUpGlyph(up);
  g().SetSortShow(true);
  g().SetSortColumn(1);
  g().SetCells(1, 0, "ab");
  QImage img = Shot();
  EXPECT_EQ(Count(img, Cell(1, 0), 0xFF0000), 0) << "the glyph pictures need both";
  EXPECT_FALSE(Extent(img, Cell(1, 0).adjusted(2, 2, -2, -2), {0x808080}).isEmpty());
  g().SetSortDownGlyph(glyphOf(QColor(0, 0, 255)));
  g().Repaint();
  img = Shot();
  EXPECT_GT(Count(img, Cell(1, 0), 0xFF0000), 0) << "with both, the up picture shows";
}

TEST_F(Painted, BandsOfTwoAndOneUnderOneFixedRow) {
  const qx::TColor primary = RGBColor(0, 200, 0), secondary = RGBColor(0, 0, 200);
  g().Bands.SetPrimaryColor(primary);
  g().Bands.SetSecondaryColor(secondary);
  g().Bands.SetPrimaryLength(2);
  g().Bands.SetSecondaryLength(1);
  g().Bands.SetActive(true);
  const QImage img = Shot();
  const QRgb want[] = {0, Rgb(primary), Rgb(primary), Rgb(secondary), Rgb(primary), Rgb(primary), Rgb(secondary)};
  for (int row = 1; row <= 6; ++row)
    EXPECT_EQ(At(img, Cell(2, row).bottomRight() - QPoint(2, 2)), want[row]) << "row " << row;
  EXPECT_EQ(At(img, Cell(0, 1).bottomRight() - QPoint(3, 3)), Rgb(clBtnFace)) << "fixed cells keep their colour";
}

TEST_F(Painted, AnInactiveBandsColourChangeDoesNotRepaint) {
  Settle();
  paints = 0;
  g().Bands.SetPrimaryColor(RGBColor(1, 2, 3));
  g().Bands.SetPrimaryLength(3);
  Settle();
  EXPECT_EQ(paints, 0);
  g().Bands.SetActive(true);
  Settle();
  EXPECT_GE(paints, 1);
  paints = 0;
  g().Bands.SetPrimaryColor(RGBColor(4, 5, 6));
  Settle();
  EXPECT_GE(paints, 1) << "while active, the colour repaints";
}

TEST_F(Painted, TextBoundCheckBoxIsCheckedExactlyAtCheckedText) {
  g().SetEnableGraphics(true);
  const char* texts[] = {"Y", "N", "y", "", "Yes"};
  for (int row = 1; row <= 5; ++row) {
    g().SetCells(1, row, texts[row - 1]);
    Graphic(1, row, 5);
    g().Model().CellGraphic(1, row)->VAlign = 2;
  }
  // Right-aligned cells put the box at the right edge.
  g().SetCells(2, 1, "Y");
  Graphic(2, 1, 5);
  g().Model().CellGraphic(2, 1)->VAlign = 2;
  g().OnGetAlignment = [](int row, int col, TAlignment& a) {
    if (row == 1 && col == 2) a = TAlignment::taRightJustify;
  };
  const QImage img = Shot();
  const QRect right = Cell(2, 1);
  EXPECT_GT(Count(img, QRect(right.right() - 13, right.top() + 2, 12, right.height() - 4), Rgb(clWindowText)), 10);
  EXPECT_EQ(Count(img, QRect(right.left(), right.top(), 20, right.height()), Rgb(clWindowText)), 0);
  for (int row = 1; row <= 5; ++row) {
    const QRect cell = Cell(1, row);
    const int ink = Count(img, QRect(cell.left() + 3, cell.top() + 2, 13, cell.height() - 4), Rgb(clWindowText));
    if (row == 1) EXPECT_GT(ink, 10) << texts[row - 1];
    else EXPECT_EQ(ink, 0) << "'" << texts[row - 1] << "' is not checked";
  }
}

TEST_F(Painted, ThreeDimensionalNodeIsRaisedWhenContractedAndSunkenWhenExpanded) {
  g().SetFixedCols(0);
  g().SetEnableGraphics(true);
  g().CellNode.SetNodeType(TNodeType::cn3D);
  Graphic(0, 1, kNodeKind, 1, false);
  Graphic(0, 3, kNodeKind, 1, true);
  const QImage img = Shot();
  for (const auto& [row, expanded] : {std::pair{1, false}, std::pair{3, true}}) {
    const QRect cell = Cell(0, row);
    const int bx = cell.left() + 2, by = cell.top() + (cell.height() - 9) / 2;
    const QRgb topLeft = At(img, {bx + 4, by}), bottomRight = At(img, {bx + 4, by + 8});
    if (!expanded) {
      EXPECT_EQ(topLeft, Rgb(clBtnHighlight)) << "raised";
      EXPECT_EQ(bottomRight, Rgb(cl3DDkShadow));
    } else {
      EXPECT_EQ(topLeft, Rgb(cl3DDkShadow)) << "sunken";
      EXPECT_EQ(bottomRight, Rgb(clBtnHighlight));
    }
  }
}

TEST_F(Painted, ProgressBarsFillByTheirValueHeldToTheCell) {
  g().SetEnableGraphics(true);
  const qx::TColor bar = RGBColor(0, 128, 0), back = RGBColor(255, 255, 0);
  const char* values[] = {"0", "100", "150", "-20", "50"};
  for (int row = 1; row <= 5; ++row) {
    g().SetCells(1, row, values[row - 1]);
    Graphic(1, row, 15);
    g().Model().CellGraphic(1, row)->BarColor = static_cast<std::uint32_t>(bar);
    g().Model().CellGraphic(1, row)->Color = static_cast<std::uint32_t>(back);
  }
  const QImage img = Shot();
  for (int row = 1; row <= 5; ++row) {
    const QRect cell = Cell(1, row);
    const QRect box(cell.left() + 2, cell.top() + 2, cell.width() - 4, cell.height() - 4);
    const int bars = Count(img, box, Rgb(bar)), backs = Count(img, box, Rgb(back));
    const std::string v = values[row - 1];
    if (v == "0" || v == "-20") {
      EXPECT_EQ(bars, 0) << v;
      EXPECT_GT(backs, box.width() * box.height() / 2) << v;
    } else if (v == "100" || v == "150") {
      EXPECT_EQ(backs, 0) << v;
      EXPECT_GT(bars, box.width() * box.height() / 2) << v;
    } else {
      EXPECT_EQ(At(img, {box.left() + 1, box.top() + 1}), Rgb(bar));
      EXPECT_EQ(At(img, {box.right() - 1, box.top() + 1}), Rgb(back));
    }
    // Nothing of the bar beyond its frame.
    EXPECT_NE(At(img, {cell.right(), cell.center().y()}), Rgb(bar)) << v;
  }
}

TEST_F(Painted, TiledBackgroundContinuesIntoTheNextCell) {
  // A tile whose columns and rows each have their own colour.
  TBitmap tile;
  tile.Width = 50;
  tile.Height = 15;
  for (int y = 0; y < tile.Height; ++y)
    for (int x = 0; x < tile.Width; ++x)
      tile.Pixels.push_back(static_cast<std::uint32_t>(RGBColor(x * 5, y * 16, 100)));
  g().BackGround.SetBitmap(tile);
  const QImage img = Shot();
  const auto tileAt = [&](int tx, int ty) { return Rgb(RGBColor(tx * 5, ty * 16, 100)); };
  // Away from the current cell (1, 1) and its focus outline.
  const QRect first = Cell(1, 1), a = Cell(2, 2), b = Cell(3, 2), below = Cell(2, 3);
  const QPoint mid = first.center() - first.topLeft();
  EXPECT_EQ(At(img, first.center()), tileAt(mid.x(), mid.y()))
      << "the first normal cell starts the tile";
  const int ax = first.width() % 50, ay = first.height() % 15;
  EXPECT_EQ(At(img, a.topLeft()), tileAt(ax, ay));
  // The next cell starts where the previous one's width ended in the tile.
  EXPECT_EQ(At(img, b.topLeft()), tileAt((ax + a.width()) % 50, ay));
  EXPECT_EQ(At(img, b.topLeft() + QPoint(50 - (ax + a.width()) % 50, 0)), tileAt(0, ay)) << "and wraps round";
  EXPECT_EQ(At(img, below.topLeft()), tileAt(ax, (ay + a.height()) % 15));
  EXPECT_EQ(At(img, Cell(1, 0).bottomRight() - QPoint(2, 2)), Rgb(clBtnFace)) << "fixed cells have none";
}

TEST_F(Painted, ImageCellsByValueDrawNothingForTextOrANegativeIndex) {
  QPixmap red(16, 16);
  red.fill(QColor(255, 0, 0));
  TImageList images;
  images.Add(QIcon(red));
  images.Add(QIcon(red));
  g().SetGridImages(&images);
  g().SetEnableGraphics(true);
  struct Case {
    const char* text;
    int offset;
    bool shows;
  } cases[] = {{"abc", 0, false}, {"-1", 0, false}, {"1", -2, false}, {"1", 0, true}, {"0", 1, true}, {"2", 0, false}};
  int row = 1;
  for (const Case& c : cases) {
    g().SetCells(1, row, c.text);
    Graphic(1, row, 7, c.offset);
    ++row;
  }
  const QImage img = Shot();
  row = 1;
  for (const Case& c : cases) {
    const int reds = Count(img, Cell(1, row), 0xFF0000);
    if (c.shows) EXPECT_GT(reds, 100) << c.text << " + " << c.offset;
    else EXPECT_EQ(reds, 0) << c.text << " + " << c.offset;
    ++row;
  }
  g().SetGridImages(nullptr);
}

TEST_F(Painted, LongSingleLinesEndInAnEllipsisOnlyWithEnhTextSize) {
  // Dense capitals run on to the cell's edge; an ellipsis shows only dots
  // on the base line there.
  g().SetCells(1, 1, "WWWWWWWWWWWWWWWWWWWW");
  const QRect cell = Cell(1, 1);
  QFontMetrics fm(ToQFont(Pinned()));
  const auto inkRows = [&](const QImage& img) {
    // Rows with ink in the last 8 pixels of the text's room.
    int rows = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      bool ink = false;
      for (int x = cell.right() - 2 - 8; x <= cell.right() - 3; ++x) ink = ink || qGray(img.pixel(x, y)) < 128;
      rows += ink;
    }
    return rows;
  };
  const int plain = inkRows(Shot());
  EXPECT_GE(plain, fm.ascent() - 3) << "the letters run to the edge, whole height";
  g().EnhTextSize = true;
  g().Repaint();
  const int ellipsis = inkRows(Shot());
  EXPECT_GE(ellipsis, 1);
  EXPECT_LE(ellipsis, 4) << "only the dots";
  EXPECT_GT(plain, ellipsis + 3);
}

TEST_F(Painted, CellBordersFromTheEventAndLinesRoundFooters) {
  const qx::TColor red = RGBColor(255, 0, 0);
  g().OnGetCellBorder = [&](int row, int col, TPen& pen, TCellBorders& borders) {
    if (row == 2 && col == 2) {
      pen.Color = red;
      borders = unsigned(cbLeft) | unsigned(cbBottom);
    }
  };
  g().SetFixedFooters(1);
  const QImage img = Shot();
  const QRect cell = Cell(2, 2);
  EXPECT_EQ(At(img, {cell.left(), cell.center().y()}), Rgb(red)) << "left side";
  EXPECT_EQ(At(img, {cell.center().x(), cell.bottom()}), Rgb(red)) << "bottom side";
  EXPECT_NE(At(img, {cell.right(), cell.center().y()}), Rgb(red)) << "not the right side";
  EXPECT_NE(At(img, {cell.center().x(), cell.top()}), Rgb(red)) << "nor the top";
  EXPECT_EQ(Count(img, Cell(3, 2), Rgb(red)), 0) << "only that cell";
  // The footer row is drawn as fixed, with a black line above it.
  const QRect footer = Cell(2, 7);
  EXPECT_EQ(At(img, footer.center() + QPoint(0, 4)), Rgb(clBtnFace));
  EXPECT_EQ(At(img, {footer.center().x(), footer.top() - 1}), 0x000000u);
}

TEST_F(Painted, MiniHTMLAndURLCellsShowTheirColours) {
  g().SetColWidths(1, 200);
  g().SetCells(1, 1, "<font color=\"clRed\">red</font> text");
  g().SetCells(1, 2, "http://www.example.com");
  // Reddish ink: the stems of small letters are not all of the pure colour.
  const auto reds = [](const QImage& i, QRect box) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QRgb p = i.pixel(x, y);
        n += qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110;
      }
    return n;
  };
  g().SetCells(1, 3, "www");
  QImage img = Shot();
  EXPECT_GT(reds(img, Cell(1, 1)), 3) << "mini-HTML colours its run";
  EXPECT_EQ(Count(img, Cell(1, 2), 0x0000FF), 0) << "URLShow is off";
  g().SetURLShow(true);
  img = Shot();
  const QRect url = Extent(img, Cell(1, 2), {0x0000FF});
  ASSERT_FALSE(url.isEmpty()) << "a URL in the URL colour";
  EXPECT_GE(url.width(), QFontMetrics(ToQFont(Pinned())).horizontalAdvance("www.example.com") - 2)
      << "an underline under the text without its protocol";
  EXPECT_LE(url.width(), QFontMetrics(ToQFont(Pinned())).horizontalAdvance("www.example.com") + 1);
  EXPECT_EQ(Count(img, Cell(1, 3), 0x0000FF), 0) << "no URL";
  g().EnableHTML = false;
  g().Repaint();
  EXPECT_EQ(reds(Shot(), Cell(1, 1)), 0) << "without HTML the tags are text";
}

// A mini-HTML cell whose run is a word of a hundred thousand characters
// shows exactly what a cell holding only the part that shows does, wrapped
// (the run runs on past the cell) or cut with an ellipsis.
TEST_F(Painted, AMiniHTMLCellOfAHugeWordShowsWhatItsShownPartShows) {
  std::string word;
  for (int i = 0; i < 100000; ++i)
    word += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 29 + i / 5) % 64];
  g().SetColWidths(1, 150);
  // Away from the current cell, whose focus outline would differ.
  g().SetCells(1, 3, "<b>" + word + "</b>");
  g().SetCells(1, 4, "<b>" + word.substr(0, 50) + "</b>");
  for (const bool ellipsis : {false, true}) {
    SCOPED_TRACE(ellipsis);
    g().EnhTextSize = ellipsis;
    g().Repaint();
    const QImage img = Shot();
    const QRect huge = Cell(1, 3), part = Cell(1, 4);
    ASSERT_EQ(huge.size(), part.size());
    EXPECT_TRUE(img.copy(huge) == img.copy(part));
    EXPECT_GT(Count(img, part, 0x000000), 10) << "the text shows";
  }
}

TEST_F(Painted, RowIndicatorAndHiddenFocusOutline) {
  // The indicator: a green square with a white corner (transparent).
  QImage ind(8, 8, QImage::Format_RGB32);
  ind.fill(qRgb(0, 255, 0));
  ind.setPixel(0, 0, qRgb(255, 255, 255));
  g().SetRowIndicator(QPixmap::fromImage(ind));
  ClickAt(g().viewport(), Cell(2, 3).center());
  ASSERT_EQ(g().Row(), 3);
  QImage img = Shot();
  const QRect head = Cell(0, 3);
  EXPECT_EQ(At(img, head.topLeft() + QPoint(4, 4)), 0x00FF00u) << "on the current row";
  EXPECT_EQ(At(img, head.topLeft()), Rgb(clBtnFace)) << "its corner colour lets the fixed colour through";
  EXPECT_EQ(Count(img, Cell(0, 2), 0x00FF00), 0);
  // The focus outline of the current cell, and without it.
  const QRect cur = Cell(2, 3);
  const auto outline = [&](const QImage& i) {
    int n = 0;
    for (int x = cur.left(); x <= cur.right(); ++x) n += At(i, {x, cur.top()}) == 0;
    return n;
  };
  ASSERT_TRUE(g().hasFocus());
  EXPECT_GT(outline(img), 5);
  g().HideFocusRect = true;
  g().Repaint();
  EXPECT_EQ(outline(Shot()), 0);
}

TEST_F(Painted, FilePicturesAreReadAgainAtEveryPaint) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("cell.png");
  const auto write = [&](QColor c) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(c);
    ASSERT_TRUE(img.save(file));
  };
  write(QColor(255, 0, 0));
  g().SetEnableGraphics(true);
  auto gr = std::make_unique<TCellGraphic>();
  gr->Kind = 13;
  gr->OwnsObject = true;
  gr->Object = new TCellFilePicture(file.toStdString(), 20, 12);
  g().Model().SetCellGraphic(2, 2, std::move(gr));
  QImage img = Shot();
  const QRect box(Cell(2, 2).left() + 1, Cell(2, 2).top() + 1, 20, 12);
  EXPECT_EQ(Count(img, box, 0xFF0000), 20 * 12) << "stretched into its box";
  write(QColor(0, 0, 255));
  g().Repaint();
  img = Shot();
  EXPECT_EQ(Count(img, box, 0x0000FF), 20 * 12) << "the file as it is now";
  QFile::remove(file);
  g().Repaint();
  EXPECT_EQ(Count(Shot(), box, 0x0000FF), 0) << "a missing file draws nothing";
}

TEST_F(Painted, ZoomGrowsTheTextOfEveryCell) {
  g().SetColWidths(1, 200);
  g().SetRowHeights(1, 40);
  g().SetCells(1, 1, "MMMMM");
  const auto inkWidth = [&] {
    const QRect ink = Extent(Shot(), Cell(1, 1), {0x000000});
    return ink.width();
  };
  const int normal = inkWidth();
  ASSERT_GT(normal, 0);
  g().Zoom(3);
  const int zoomed = inkWidth();
  EXPECT_GT(zoomed, normal);
  g().Zoom(-6);
  EXPECT_LT(inkWidth(), normal);
}

TEST(RotatedText, StartPointsByQuadrantAndAlignment) {
  const TRect r{10, 20, 110, 80};  // the rule works in (10, 20) .. (108, 78)
  struct Case {
    int angle;
    TAlignment align;
    TRotatedVAlign valign;
    TPoint at;
  } cases[] = {
      // 90 degrees: d = 0, b = w, c = h, e = 0 (w = 30, h = 10)
      {90, TAlignment::taLeftJustify, TRotatedVAlign::Top, {10 + 2, 20 + 30 + 2}},
      {90, TAlignment::taRightJustify, TRotatedVAlign::Bottom, {108 - 10 + 2, 78 + 2}},
      {90, TAlignment::taCenter, TRotatedVAlign::Center, {10 + (98 - 10) / 2 + 2, 20 + 30 - (20 + 30 - 78) / 2 + 2}},
      // 0 degrees: d = w, e = h
      {0, TAlignment::taLeftJustify, TRotatedVAlign::Bottom, {12, 78 - 10 + 2}},
      {0, TAlignment::taRightJustify, TRotatedVAlign::Top, {108 - 30 + 2, 22}},
      // 180: quadrant 2, d = w, e = h
      {180, TAlignment::taLeftJustify, TRotatedVAlign::Top, {10 + 30 + 2, 20 + 10 + 2}},
      {180, TAlignment::taRightJustify, TRotatedVAlign::Bottom, {108 + 2, 78 + 2}},
      // 270: quadrant 3, b = w, c = h
      {270, TAlignment::taLeftJustify, TRotatedVAlign::Top, {10 + 10 + 2, 20 + 2}},
      {270, TAlignment::taCenter, TRotatedVAlign::Bottom, {108 - (98 - 10) / 2 + 2, 78 - 30 + 2}},
      // 300: quadrant 4
      {300, TAlignment::taLeftJustify, TRotatedVAlign::Top, {10 + 8 + 2, 20 + 2}},
      {300, TAlignment::taRightJustify, TRotatedVAlign::Bottom, {108 - 15 + 2, 78 - 5 - 25 + 2}},
      // 45: quadrant 1, d = b = 21, c = e = 7
      {45, TAlignment::taCenter, TRotatedVAlign::Top, {10 + (98 - 7 - 21) / 2 + 2, 20 + 21 + 2}},
      // Angles outside 0..359 turn round.
      {450, TAlignment::taLeftJustify, TRotatedVAlign::Top, {12, 52}},
      {-90, TAlignment::taLeftJustify, TRotatedVAlign::Top, {22, 22}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RotatedTextStart(r, c.angle, 30, 10, c.align, c.valign), c.at) << c.angle;
}

TEST(ProgressFillRule, ValuesAreHeldToTheBar) {
  EXPECT_EQ(ProgressFill(0, 80), 0);
  EXPECT_EQ(ProgressFill(50, 80), 40);
  EXPECT_EQ(ProgressFill(100, 80), 80);
  EXPECT_EQ(ProgressFill(250, 80), 80);
  EXPECT_EQ(ProgressFill(-5, 80), 0);
}

}  // namespace
}  // namespace qx::grid
