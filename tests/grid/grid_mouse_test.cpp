// The grid under the mouse as a user meets it, judged by what is drawn: a
// link in a mini-HTML cell answers a click where it is drawn (and plain
// text beside it does not), the hand shows over it; a fixed cell pressed as
// a button looks sunk until the release; cell hints take the hint colour; a
// click that opens the editor puts the caret where it was; a selection shows
// again after the grid hid it; a column sized to its text in a large font
// shows the whole text. Real fonts throughout, so that what is measured is
// what is drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "grid/ext_string_grid.h"
#include "grid/grid_text_editor.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/font_metrics_service.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/timer.h"

namespace qx::grid {
namespace {

// A shown, active form with a grid measured and drawn in the real fonts.
struct MouseGrid {
  QtFontMetricsService service;
  ScopedFontMetricsService scopedService{&service};
  QWidget form;
  TExtStringGrid* grid;
  explicit MouseGrid(int cols = 4, int rows = 5) {
    form.resize(640, 420);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(10, 10, 620, 400);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  TExtStringGrid& g() { return *grid; }
  QWindow* Win() { return form.windowHandle(); }
  QPoint At(QPoint viewportPoint) const { return grid->viewport()->mapTo(&form, viewportPoint); }
  void Click(QPoint p) { QTest::mouseClick(Win(), Qt::LeftButton, {}, At(p)); }
  void Move(QPoint p) { QTest::mouseMove(Win(), At(p)); }
  // What the cell area shows now.
  QImage Shot() {
    QApplication::processEvents();
    return grid->viewport()->grab().toImage();
  }
};

bool Bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 110 && qGreen(c) < 110; }
bool Dark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

// The box of the pixels inside R that pass the test (empty when none).
QRect PixelBox(const QImage& img, const QRect& r, const std::function<bool(QRgb)>& test) {
  QRect box;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (test(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// ---- links in mini-HTML cells --------------------------------------------------------------

struct LinkCase {
  const char* name;
  int fontSize;  // points of the grid's Font (0: as it comes)
  int colWidth;  // the link's column
  int rowHeight;
  bool glyph;  // the column is the sort column, its header drawn with the glyph
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkCells : public ::testing::TestWithParam<LinkCase> {};

// The link is clicked where its blue letters are drawn; the black text after
// it is no link; the hand shows over the link alone, with enter and exit.
TEST_P(LinkCells, TheDrawnLinkAnswersTheMouse) {
  const LinkCase& c = GetParam();
  MouseGrid w;
  TExtStringGrid& g = w.g();
  if (c.fontSize > 0) g.Font.SetSize(c.fontSize);
  g.SetColWidths(1, c.colWidth);
  g.SetRowHeights(2, c.rowHeight);
  const int row = c.glyph ? 0 : 2;
  if (c.glyph) {
    g.SetRowHeights(0, c.rowHeight);
    g.SetSortShow(true);
    g.SetSortColumn(1);
  }
  g.SetCells(1, row, "see <A HREF=\"target\">the link</A> and plain words after it");
  std::vector<std::string> clicks, hover;
  g.OnAnchorClick = [&](int, int, const std::string& a, bool& autoHandle) {
    clicks.push_back(a);
    autoHandle = false;
  };
  g.OnAnchorEnter = [&](int, int, const std::string& a) { hover.push_back("enter " + a); };
  g.OnAnchorExit = [&](int, int, const std::string&) { hover.push_back("exit"); };

  const QRect cell = g.CellRect(1, row);
  const QImage shot = w.Shot();
  const QRect link = PixelBox(shot, cell, Bluish);
  ASSERT_FALSE(link.isEmpty()) << "no link drawn";
  // The plain words: dark pixels right of the link on its line (or below it
  // when the text wraps).
  QRect after =
      PixelBox(shot, QRect(link.right() + 6, link.top(), cell.right() - link.right() - 6, link.height()), Dark);
  if (after.isEmpty())
    after =
        PixelBox(shot, QRect(cell.left(), link.bottom() + 3, cell.width(), cell.bottom() - link.bottom() - 3), Dark);
  ASSERT_FALSE(after.isEmpty()) << "no plain text drawn after the link";
  const QPoint onLink = link.center(), onText(after.left() + 2, after.center().y());

  w.Move(onLink);
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
  w.Move(onText);
  EXPECT_NE(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(hover, (std::vector<std::string>{"enter target", "exit"}));

  w.Click(onText);
  EXPECT_TRUE(clicks.empty()) << "the plain text answered as a link";
  w.Click(onLink);
  EXPECT_EQ(clicks, (std::vector<std::string>{"target"}));
  // The link's first and last letters answer too.
  clicks.clear();
  w.Click(QPoint(link.left() + 1, link.center().y()));
  w.Click(QPoint(link.right() - 1, link.center().y()));
  EXPECT_EQ(clicks.size(), 2u);
}

const LinkCase kLinkCases[] = {
    {"DefaultFont", 0, 420, 21, false},
    {"LargeFont", 18, 560, 40, false},
    // A narrow column wraps the text: the words after the link stand below it.
    {"WrappedText", 0, 150, 60, false},
    // A header cell: its text makes room for the sort glyph.
    {"HeaderWithSortGlyph", 0, 420, 24, true},
};

INSTANTIATE_TEST_SUITE_P(Table, LinkCells, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// ---- radio groups in cells --------------------------------------------------------------------

// A click on a caption of a horizontal radio group chooses that caption's
// item, in the grid's own font as in a large one: the captions are found
// where they are drawn.
TEST(GridRadio, AClickOnADrawnCaptionChoosesItsItem) {
  for (const bool horizontal : {true, false})
    for (const int size : {0, 18}) {
      MouseGrid w;
      TExtStringGrid& g = w.g();
      if (size > 0) g.Font.SetSize(size);
      g.SetEnableGraphics(true);
      g.SetColWidths(1, 420);
      const int th = FontMetrics().TextHeight(g.Font);
      g.SetRowHeights(2, horizontal ? 44 : 3 * th + 6);
      auto radio = std::make_unique<TCellGraphic>();
      radio->Kind = 9;
      radio->State = horizontal;  // side by side, or one under the other
      radio->Lines = {"first", "second", "third"};
      g.Model().SetCellGraphic(1, 2, std::move(radio));
      std::vector<int> chosen;
      g.OnRadioClick = [&](int, int, int idx) { chosen.push_back(idx); };
      const QRect cell = g.CellRect(1, 2);
      const QImage shot = w.Shot();
      // Side by side each caption stands after its button (12 pixels per
      // button); one under the other each takes a line of the font's height.
      int x = cell.left();
      std::vector<QPoint> middles;
      int line = 0;
      for (const char* caption : {"first", "second", "third"}) {
        const int width = FontMetrics().TextWidth(g.Font, caption);
        QRect box;
        if (horizontal) {
          x += 12;
          box = QRect(x, cell.top(), width, cell.height());
          x += width;
        } else {
          box = QRect(cell.left() + th + 2, cell.top() + line * th, width, th);
          ++line;
        }
        ASSERT_FALSE(PixelBox(shot, box, Dark).isEmpty()) << size << " " << caption << ": drawn there";
        middles.push_back(horizontal ? QPoint(box.center().x(), cell.center().y()) : box.center());
      }
      for (const QPoint& p : middles) w.Click(p);
      EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2})) << size << " " << horizontal;
    }
}

// ---- fixed cells as buttons, hints -------------------------------------------------------

// With FixedAsButtons a pressed header cell shows a sunk edge (dark at its
// left, light at its foot) until the release raises it again; without it a
// press changes nothing.
TEST(GridFixedButtons, APressedHeaderLooksSunkUntilTheRelease) {
  MouseGrid w;
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goFixedVertLine | goFixedHorzLine);
  const QRect r = g.CellRect(2, 0);
  const QPoint left(r.left(), r.center().y()), foot(r.center().x(), r.bottom());
  const auto lightness = [](const QImage& img, QPoint p) { return QColor(img.pixel(p)).lightness(); };
  for (const bool buttons : {false, true}) {
    g.FixedAsButtons = buttons;
    const QImage before = w.Shot();
    QTest::mousePress(w.Win(), Qt::LeftButton, {}, w.At(r.center()));
    const QImage pressed = w.Shot();
    QTest::mouseRelease(w.Win(), Qt::LeftButton, {}, w.At(r.center()));
    const QImage after = w.Shot();
    if (buttons) {
      EXPECT_LT(lightness(pressed, left), lightness(before, left));
      EXPECT_GT(lightness(pressed, foot), lightness(before, foot));
    } else {
      EXPECT_EQ(pressed.copy(r), before.copy(r));
    }
    EXPECT_EQ(after.copy(r), before.copy(r));
  }
}

// Cell hints (a comment, a cell's text, a text wider than its column) show
// on the hint colour.
TEST(GridHints, CellHintsTakeTheHintColour) {
  MouseGrid w;
  TExtStringGrid& g = w.g();
  g.HintColor = RGBColor(200, 255, 120);
  g.SetEnableGraphics(true);
  auto comment = std::make_unique<TCellGraphic>();
  comment->Kind = 16;
  comment->Lines = {"a note"};
  g.Model().SetCellGraphic(1, 1, std::move(comment));
  g.SetCells(2, 1, "a text much wider than its narrow column");
  g.SetColWidths(2, 40);
  g.HintShowLargeText = true;
  for (const QPoint cell : {QPoint(1, 1), QPoint(2, 1)}) {
    const QPoint p = g.CellRect(cell.x(), cell.y()).center();
    w.Move(p);
    QHelpEvent help(QEvent::ToolTip, p, g.viewport()->mapToGlobal(p));
    QApplication::sendEvent(g.viewport(), &help);
    const QLabel* hint = g.HintWindow();
    ASSERT_TRUE(hint != nullptr && hint->isVisible());
    const QImage img = const_cast<QLabel*>(hint)->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, 2)), QColor(200, 255, 120)) << hint->text().toStdString();
  }
  EXPECT_EQ(g.HintWindow()->text().toStdString(), "a text much wider than its narrow column");
}

// A text shown at the cell's top comes up under a pointer resting in the
// cell: the hint lets the pointer through and stays, though the window
// system reports the pointer leaving the cells for it; it goes when the
// pointer really leaves them.
TEST(GridHints, AHintUnderThePointerStays) {
  MouseGrid w;
  TExtStringGrid& g = w.g();
  g.SetCells(2, 1, "a text much wider than its narrow column");
  g.SetColWidths(2, 40);
  g.HintShowLargeText = true;
  const QPoint p = g.CellRect(2, 1).topLeft() + QPoint(8, 4);
  w.Move(p);
  QCursor::setPos(g.viewport()->mapToGlobal(p));
  QHelpEvent help(QEvent::ToolTip, p, g.viewport()->mapToGlobal(p));
  QApplication::sendEvent(g.viewport(), &help);
  const QLabel* hint = g.HintWindow();
  ASSERT_TRUE(hint != nullptr && hint->isVisible());
  ASSERT_TRUE(hint->geometry().contains(QCursor::pos())) << "shown at the cell's top, under the pointer";
  EXPECT_TRUE(hint->windowFlags() & Qt::WindowTransparentForInput);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(g.viewport(), &leave);
  QApplication::processEvents();
  EXPECT_TRUE(hint->isVisible());
  // Away from the grid it goes.
  QCursor::setPos(g.viewport()->mapToGlobal(QPoint(-30, -30)));
  QApplication::sendEvent(g.viewport(), &leave);
  EXPECT_FALSE(hint->isVisible());
}

// Where the window system still gives the pointer to a hint shown over its
// cell, a click on the hint is the cells': the cell under it is entered and
// the hint goes.
TEST(GridHints, AClickOnAHintEntersTheCellUnderIt) {
  MouseGrid w;
  TExtStringGrid& g = w.g();
  g.SetCells(2, 2, "a text much wider than its narrow column");
  g.SetColWidths(2, 40);
  g.HintShowLargeText = true;
  const QPoint p = g.CellRect(2, 2).topLeft() + QPoint(8, 4);
  w.Move(p);
  QHelpEvent help(QEvent::ToolTip, p, g.viewport()->mapToGlobal(p));
  QApplication::sendEvent(g.viewport(), &help);
  QLabel* hint = const_cast<QLabel*>(g.HintWindow());
  ASSERT_TRUE(hint != nullptr && hint->isVisible());
  ASSERT_EQ(g.Col(), 1);
  const QPoint onHint = hint->mapFromGlobal(g.viewport()->mapToGlobal(p));
  ASSERT_TRUE(hint->rect().contains(onHint));
  QTest::mouseClick(hint->windowHandle(), Qt::LeftButton, {}, onHint);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_FALSE(hint->isVisible());
}

// The pointer resting at a point of the cell area, as the window system
// tells it: the hint event goes to the widget under the pointer (an editor
// open there) and on up to the cells.
void RestAt(TExtStringGrid& g, QPoint p) {
  QWidget* under = g.viewport()->childAt(p);
  if (under == nullptr) under = g.viewport();
  const QPoint global = g.viewport()->mapToGlobal(p);
  QHelpEvent help(QEvent::ToolTip, under->mapFromGlobal(global), global);
  QApplication::sendEvent(under, &help);
}

// The window an X server gives a press at a point of the cell area: a hint
// shown there, else the grid's form; and the point in that window.
QWindow* WindowAt(MouseGrid& w, QPoint p, QPoint& at) {
  const QPoint global = w.g().viewport()->mapToGlobal(p);
  const QLabel* hint = w.g().HintWindow();
  if (hint != nullptr && hint->isVisible() && hint->geometry().contains(global)) {
    at = hint->mapFromGlobal(global);
    return hint->windowHandle();
  }
  at = w.form.mapFromGlobal(global);
  return w.Win();
}

// No hint comes up over an open editor, and a hint shown over a cell goes as
// an editor opens there: a click where the pointer rests reaches the editor,
// and the letter typed after it goes into the cell's text instead of
// replacing it. The roads: a long text with HintShowLargeText, its editor
// opened by F2 before or after its hint showed; every cell's text with
// HintShowCells and the editor always open.
TEST(GridHints, NoHintStandsOverAnOpenEditor) {
  enum Road { kLargeText, kLargeTextHintFirst, kCellsAlwaysEdit };
  const std::string text = "a text much wider than its narrow column";
  for (const Road road : {kLargeText, kLargeTextHintFirst, kCellsAlwaysEdit}) {
    SCOPED_TRACE(road);
    MouseGrid w;
    TExtStringGrid& g = w.g();
    g.SetOptions(g.Options() | goEditing);
    g.SetCells(1, 1, text);
    g.SetColWidths(1, 60);
    if (road == kCellsAlwaysEdit) {
      g.HintShowCells = true;
      g.Navigation.AlwaysEdit = true;
    } else {
      g.HintShowLargeText = true;
    }
    // The grid entered afresh (with AlwaysEdit its editor opens).
    g.clearFocus();
    g.setFocus();
    QApplication::processEvents();
    const QPoint p = g.CellRect(1, 1).topLeft() + QPoint(30, 5);
    w.Move(p);
    if (road == kLargeTextHintFirst) {
      RestAt(g, p);
      ASSERT_TRUE(g.HintShown()) << "no hint over the long cell";
    }
    if (road != kCellsAlwaysEdit) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(g.EditorMode() && g.TextEditor()->isVisible()) << "no editor opened";
    // (A pointer that rests on brings no second hint event.)
    if (road != kLargeTextHintFirst) RestAt(g, p);
    EXPECT_FALSE(g.HintWindow() != nullptr && g.HintWindow()->isVisible()) << "a hint over the open editor";
    QPoint at;
    QWindow* pressed = WindowAt(w, p, at);
    QTest::mouseClick(pressed, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), 'Z');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    const std::string now = g.Cells(1, 1);
    EXPECT_EQ(now.size(), text.size() + 1) << now;
    EXPECT_NE(now.find('Z'), std::string::npos) << now;
  }
}

// A drag begun under a shown hint selects the range the pointer goes over:
// the press goes through the hint, the hint goes, and the moves and the
// release that follow reach the cells.
TEST(GridHints, ADragFromUnderAHintSelectsTheRange) {
  MouseGrid w(6, 5);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goRangeSelect);
  g.SetCells(1, 3, "a text much wider than its narrow column");
  g.SetColWidths(1, 40);
  g.HintShowLargeText = true;
  const QPoint p = g.CellRect(1, 3).topLeft() + QPoint(8, 4);
  w.Move(p);
  RestAt(g, p);
  ASSERT_TRUE(g.HintShown());
  QPoint at;
  QWindow* pressed = WindowAt(w, p, at);
  ASSERT_EQ(pressed, g.HintWindow()->windowHandle()) << "the hint does not lie under the pointer";
  QTest::mousePress(pressed, Qt::LeftButton, {}, at);
  EXPECT_FALSE(g.HintWindow()->isVisible());
  const QPoint to = g.CellRect(4, 3).center();
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(w.Win(), w.At(p + (to - p) * i / 4));
  QTest::mouseRelease(w.Win(), Qt::LeftButton, {}, w.At(to));
  EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 4, 3}));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the pointer stays held after the release";
}

// A hint that would run past the screen's right edge (the last column's,
// the grid at the screen's edge) stands whole on the screen.
TEST(GridHints, AHintStaysOnTheScreen) {
  MouseGrid w;
  TExtStringGrid& g = w.g();
  const QRect screen = w.form.screen()->geometry();
  w.form.move(screen.right() - w.form.width() + 1, screen.top() + 40);
  QApplication::processEvents();
  const int last = g.ColCount() - 1;
  g.SetCells(last, 2, "a long text in the last column, much wider than the column and what is left of the screen");
  g.SetColWidths(last, 40);
  g.HintShowLargeText = true;
  const QPoint p = g.CellRect(last, 2).topLeft() + QPoint(8, 4);
  ASSERT_TRUE(g.viewport()->rect().contains(p));
  RestAt(g, p);
  ASSERT_TRUE(g.HintShown());
  const QRect hint = g.HintWindow()->geometry();
  EXPECT_TRUE(screen.contains(hint)) << hint.x() << "," << hint.y() << " " << hint.width() << "x" << hint.height();
  EXPECT_EQ(hint.right(), screen.right());
  EXPECT_EQ(hint.top(), g.viewport()->mapToGlobal(g.CellRect(last, 2).topLeft()).y());
}

// Two grids on a form (a: a long text in a(1,1) shown as its hint, rows to
// scroll; b: short texts) and another window with a line edit, for the
// roads off a hinted cell. The hint's timer ticks only when a case says.
struct HintRoads {
  QtFontMetricsService service;
  ScopedFontMetricsService scopedService{&service};
  QWidget form, other;
  TExtStringGrid *a, *b;
  QLineEdit* otherEdit;
  HintRoads() {
    form.setGeometry(40, 40, 640, 420);
    a = new TExtStringGrid(&form);
    a->setGeometry(10, 10, 300, 400);
    a->SetColCount(5);
    a->SetRowCount(40);
    a->SetOptions(a->Options() | goEditing);
    for (int c = 1; c < 5; ++c) a->SetColWidths(c, 50);
    a->HintShowLargeText = true;
    a->SetCells(1, 1, "a text much wider than its narrow column");
    b = new TExtStringGrid(&form);
    b->setGeometry(330, 10, 300, 400);
    b->SetColCount(3);
    b->SetRowCount(4);
    b->SetCells(1, 1, "b");
    other.setGeometry(700, 40, 200, 100);
    otherEdit = new QLineEdit(&other);
    otherEdit->setGeometry(10, 10, 180, 24);
    other.show();
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    a->setFocus();
    QApplication::processEvents();
  }
  QPoint On(TExtStringGrid* g, int c, int r) const { return g->viewport()->mapTo(&form, g->CellRect(c, r).center()); }
  // The pointer comes to rest under the place of a(1,1)'s hint, which shows.
  bool Rest() {
    const QPoint p = a->CellRect(1, 1).topLeft() + QPoint(8, 4);
    QTest::mouseMove(form.windowHandle(), a->viewport()->mapTo(&form, p));
    // The screen's pointer, which the window system is asked for, is there.
    QCursor::setPos(a->viewport()->mapToGlobal(p));
    QApplication::processEvents();
    RestAt(*a, p);
    return Shown();
  }
  bool Shown() const { return a->HintWindow() != nullptr && a->HintWindow()->isVisible(); }
  void OpenEditorOn(int c, int r) {
    a->FocusCell(c, r);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  }
};

// A cell's hint goes whenever the pointer leaves the cell, by every road,
// and when the user turns to something else with the pointer still on it:
// a key (also typed into an open editor, where it lands), the wheel, a
// button pressed in another window, another window active, the window
// hidden, the cells scrolled, the window moved or sized from under the
// resting pointer, and the pointer gone where no event says so (the
// pointer's place asked by the hint's timer).
TEST(GridHints, AHintGoesByEveryRoadOffItsCell) {
  TTimer::SetManualTicking(true);
  const struct Road {
    const char* what;
    std::function<void(HintRoads&)> before, go;
  } roads[] = {
      {"a key typed", nullptr, [](HintRoads&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); }},
      {"a key typed into the editor open below", [](HintRoads& f) { f.OpenEditorOn(1, 2); },
       [](HintRoads&) { QTest::keyClick(QApplication::focusWidget(), 'Q'); }},
      {"the wheel turned", nullptr,
       [](HintRoads& f) {
         const QPoint at = f.a->CellRect(1, 1).topLeft() + QPoint(8, 4);
         QWheelEvent e(QPointF(at), QPointF(f.a->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(f.a->viewport(), &e);
       }},
      {"a button pressed in another window", nullptr,
       [](HintRoads& f) { QTest::mouseClick(f.other.windowHandle(), Qt::LeftButton, {}, QPoint(50, 60)); }},
      {"the pointer into another window", nullptr,
       [](HintRoads& f) { QTest::mouseMove(f.other.windowHandle(), QPoint(50, 60)); }},
      {"the pointer into the other grid", nullptr,
       [](HintRoads& f) { QTest::mouseMove(f.form.windowHandle(), f.On(f.b, 2, 2)); }},
      {"the pointer onto the editor open below", [](HintRoads& f) { f.OpenEditorOn(1, 2); },
       [](HintRoads& f) { QTest::mouseMove(f.form.windowHandle(), f.On(f.a, 1, 2)); }},
      {"another window active", nullptr,
       [](HintRoads& f) {
         f.other.activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(&f.other));
       }},
      {"the window hidden", nullptr, [](HintRoads& f) { f.form.hide(); }},
      {"the cells scrolled", nullptr, [](HintRoads& f) { f.a->SetTopRow(10); }},
      {"the window moved from under the resting pointer", nullptr,
       [](HintRoads& f) { f.form.move(f.form.pos() + QPoint(0, 200)); }},
      {"the window sized smaller than the cell's place", nullptr, [](HintRoads& f) { f.form.resize(40, 40); }},
      {"the pointer gone without a word", nullptr,
       [](HintRoads&) {
         QCursor::setPos(QPoint(5, 700));
         TTimer::FireTimer("GridHintWatch");
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    HintRoads f;
    if (road.before) road.before(f);
    ASSERT_TRUE(f.Rest()) << "no hint over a(1,1)";
    road.go(f);
    QApplication::processEvents();
    EXPECT_FALSE(f.Shown()) << "the hint stays";
    if (std::string(road.what) == "a key typed into the editor open below") {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      EXPECT_EQ(f.a->Cells(1, 2), "Q");
    }
  }
  // The pointer still over the cell: the hint stays through the timer's ticks.
  HintRoads f;
  ASSERT_TRUE(f.Rest());
  for (int i = 0; i < 3; ++i) TTimer::FireTimer("GridHintWatch");
  EXPECT_TRUE(f.Shown()) << "the hint went with the pointer on its cell";
  TTimer::SetManualTicking(false);
}

// No hint of a cell comes up over an editor open beside it (a long text's
// hint running over the next cell, a cell's text with the editor always
// open on the next cell), and a letter typed goes into that editor; the
// same hint shows where no editor lies under it.
TEST(GridHints, NoHintOfANeighbourStandsOverAnOpenEditor) {
  const std::string text = "a text much wider than its narrow column";
  for (const bool alwaysEdit : {false, true}) {
    for (const bool under : {true, false}) {
      SCOPED_TRACE(std::string(alwaysEdit ? "HintShowCells, AlwaysEdit" : "HintShowLargeText") +
                   (under ? ", editor under the hint" : ", editor elsewhere"));
      MouseGrid w(5, 5);
      TExtStringGrid& g = w.g();
      g.SetOptions(g.Options() | goEditing);
      g.SetCells(1, 1, text);
      for (int c = 1; c < 5; ++c) g.SetColWidths(c, 60);
      if (alwaysEdit) {
        g.HintShowCells = true;
        g.Navigation.AlwaysEdit = true;
      } else {
        g.HintShowLargeText = true;
      }
      // The editor on the next cell along, under the hint's text, or on a
      // cell away from it.
      const QPoint cell = under ? QPoint(2, 1) : QPoint(3, 3);
      g.FocusCell(cell.x(), cell.y());
      // The grid entered afresh (with AlwaysEdit its editor opens).
      g.clearFocus();
      g.setFocus();
      if (!alwaysEdit) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
      QApplication::processEvents();
      ASSERT_TRUE(g.EditorMode() && g.TextEditor()->isVisible()) << "no editor opened";
      const QPoint p = g.CellRect(1, 1).topLeft() + QPoint(8, 4);
      w.Move(p);
      RestAt(g, p);
      EXPECT_EQ(g.HintShown(), !under);
      if (!under) continue;
      QTest::keyClick(QApplication::focusWidget(), 'R');
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QApplication::processEvents();
      EXPECT_EQ(g.Cells(cell.x(), cell.y()), "R");
    }
  }
}

// ---- the caret where the click was --------------------------------------------------------

// With DirectEdit a click opens the editor; with CaretPositioning the caret
// stands where the click was, so typing inserts there; without it the whole
// text is selected and typing replaces it. The same for a combo's field.
TEST(GridCaret, TheClickThatOpensTheEditorPlacesTheCaret) {
  struct Case {
    bool positioning;
    int kind;
    std::string after;
  };
  const std::string abc = "abcdefghijklmnopqrstuvwxyz";
  for (const Case& c : {Case{true, ekText, "abcdefghijXklmnopqrstuvwxyz"}, Case{false, ekText, "X"},
                        Case{true, ekComboEdit, "Xitem"}, Case{false, ekComboEdit, "itemX"}}) {
    MouseGrid w;
    TExtStringGrid& g = w.g();
    g.SetOptions(g.Options() | goEditing);
    g.MouseActions.DirectEdit = true;
    g.MouseActions.CaretPositioning = c.positioning;
    g.SetColWidths(1, 300);
    const int kind = c.kind;
    g.OnGetEditorType = [kind](int, int, TEditorType& k) { k = kind; };
    g.Combobox()->addItem("item");
    g.SetCells(1, 2, kind == ekText ? abc : "item");
    const QRect r = g.CellRect(1, 2);
    // Between the tenth and the eleventh letter of the text as drawn; the
    // combo's field at its start.
    const QFontMetrics fm(ToQFont(g.Font));
    const int x = kind == ekText ? r.left() + 2 + fm.horizontalAdvance(ToQ(abc.substr(0, 10))) : r.left() + 5;
    w.Click(QPoint(x, r.center().y()));
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "X");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(g.Cells(1, 2), c.after) << (c.positioning ? "positioning" : "selecting") << " kind " << kind;
  }
}

// ---- the selection coming back --------------------------------------------------------------

// Removing the last data row hides the selection; rows inserted later and
// a range dragged over them show the selection again. A one-row grid with
// FixedRowAlways hides it on focus; once rows come, a click selects again.
TEST(GridSelection, ShowsAgainAfterTheGridHidIt) {
  const QColor magenta(255, 0, 255);
  const auto selectedAt = [&](MouseGrid& w, int col, int row) {
    return QColor(w.Shot().pixel(w.g().CellRect(col, row).center() + QPoint(0, -6))) == magenta;
  };
  {
    MouseGrid w(4, 5);
    TExtStringGrid& g = w.g();
    g.SetSelectionColor(RGBColor(255, 0, 255));
    g.SetSelectionTextColor(RGBColor(255, 0, 255));
    g.RemoveRows(1, 4);
    EXPECT_TRUE(g.SelectionHidden());
    g.InsertRows(1, 4);
    QTest::mousePress(w.Win(), Qt::LeftButton, {}, w.At(g.CellRect(1, 1).center()));
    w.Move(g.CellRect(2, 3).center());
    QTest::mouseRelease(w.Win(), Qt::LeftButton, {}, w.At(g.CellRect(2, 3).center()));
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 3}));
    EXPECT_TRUE(selectedAt(w, 1, 2));
    EXPECT_TRUE(selectedAt(w, 2, 1));
    EXPECT_FALSE(selectedAt(w, 3, 2));
  }
  {
    MouseGrid w(3, 1);
    TExtStringGrid& g = w.g();
    g.SetSelectionColor(RGBColor(255, 0, 255));
    g.FixedRowAlways = true;
    g.clearFocus();
    g.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(g.SelectionHidden());
    g.SetRowCount(4);
    w.Click(g.CellRect(2, 2).center());
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_FALSE(g.SelectionHidden());
    EXPECT_TRUE(selectedAt(w, 2, 2));
  }
}

// ---- sizing in the grid's own font ----------------------------------------------------------

// A column sized to its text in an 18-point Font shows the whole text: no
// letter reaches the column's right edge. A fixed column is sized in the
// fixed font.
TEST(GridAutoSizeFonts, AColumnSizedInALargeFontShowsItsWholeText) {
  MouseGrid w(3, 4);
  TExtStringGrid& g = w.g();
  g.Font.SetSize(18);
  TFont fixed = g.FixedFont();
  fixed.SetSize(14);
  g.SetFixedFont(fixed);
  const std::string text = "a long text in a large font";
  g.SetCells(1, 2, text);
  g.SetCells(0, 2, "fixed column text");
  g.SetRowHeights(2, 36);
  g.AutoSizeCol(1);
  g.AutoSizeCol(0);
  EXPECT_GE(g.ColWidths(1), QFontMetrics(ToQFont(g.Font)).horizontalAdvance(ToQ(text)) + 4);
  EXPECT_GE(g.ColWidths(0), QFontMetrics(ToQFont(fixed)).horizontalAdvance(ToQ("fixed column text")) + 4);
  const QRect r = g.CellRect(1, 2);
  const QRect ink = PixelBox(w.Shot(), r, Dark);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.right(), r.right() - 1) << "the text reaches the column's edge";
  // AutoSize sizes the normal columns to their texts; the fixed one stays.
  g.SetColWidths(1, 30);
  g.SetColWidths(0, 50);
  g.SetAutoSize(true);
  EXPECT_GE(g.ColWidths(1), QFontMetrics(ToQFont(g.Font)).horizontalAdvance(ToQ(text)) + 4);
  EXPECT_EQ(g.ColWidths(0), 50);
}

}  // namespace
}  // namespace qx::grid
