// The grid's companion controls on the offscreen platform, through real keys
// and mouse presses, with the timers on a manual clock.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/arrow_windows.h"
#include "grid/edit_button.h"
#include "grid/flat_combo.h"
#include "grid/spin_edit.h"
#include "platform/core/date_time.h"
#include "platform/ui/timer.h"

namespace qx::grid {
namespace {

// Fixture with a fresh, active window for each test. The controls are made as children of
// `window`, which deletes them when the fixture goes, so a test deletes one itself only when the
// next pass needs its place. `other` is a plain edit that takes the focus away from the control
// under test.
class ControlsTest : public ::testing::Test {
 protected:
  // `other` is created before the window is shown and so appears with it; a control added later
  // stays hidden until its own `show()`. The wait matters because a widget gets the keyboard focus
  // only in an active window, and the ASSERT keeps the test body from running without one.
  void SetUp() override {
    window.resize(400, 200);
    other = new QLineEdit(&window);
    other->setGeometry(10, 150, 100, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Leaving a control is done by focusing another one, as in `Focus(other)`. The pending events
  // are run before returning, so the checks that follow see the focus change finished.
  void Focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  // Makes a spin edit in its starting state: whole numbers, text "0", an upper limit of 100 and a
  // step of 1.
  TGxSpinEdit* Spin() {
    auto* s = new TGxSpinEdit(&window);
    s->setGeometry(10, 10, 120, 24);
    s->show();
    return s;
  }
  QWidget window;
  QLineEdit* other = nullptr;
};

// The limits act when the focus goes, not while typing: 150 stays readable as typed and becomes
// 100 on leaving. With both limits at 0 there is no range, and -4000 survives the same route.
TEST_F(ControlsTest, IntegerLimitsApplyWhenTheEditIsLeft) {
  TGxSpinEdit* s = Spin();
  EXPECT_EQ(s->text().toStdString(), "0");
  Focus(s);
  s->selectAll();
  QTest::keyClicks(s, "150");
  EXPECT_EQ(s->text().toStdString(), "150");
  Focus(other);
  EXPECT_EQ(s->text().toStdString(), "100");
  // Equal limits mean none.
  s->MinValue = s->MaxValue = 0;
  Focus(s);
  s->selectAll();
  QTest::keyClicks(s, "-4000");
  Focus(other);
  EXPECT_EQ(s->Value(), -4000);
  // Letters are refused; the arrows step by the increment.
  Focus(s);
  QTest::keyClicks(s, "x");
  EXPECT_EQ(s->Value(), -4000);
  // From -4000 one step up gives -3995, and two steps down from there give -4005.
  s->Increment = 5;
  QTest::keyClick(s, Qt::Key_Up);
  EXPECT_EQ(s->Value(), -3995);
  QTest::keyClick(s, Qt::Key_Down);
  QTest::keyClick(s, Qt::Key_Down);
  EXPECT_EQ(s->Value(), -4005);
}

// The float type has a step of its own, `IncrementFloat`, and the arrows change nothing until it
// is set. The values 1.5, 0.25 and 1.75 are exact in binary, which is why plain equality works
// here.
TEST_F(ControlsTest, FloatPrecisionAndIncrement) {
  // The texts expected below need a point as the decimal separator, so the test sets the format
  // itself and does not depend on the machine's locale.
  ScopedFormatSettings fs(FormatSettings{});
  TGxSpinEdit* s = Spin();
  s->SetSpinType(sptFloat);
  s->SetFloatValue(1.5);
  QTest::keyClick(s, Qt::Key_Up);
  EXPECT_EQ(s->FloatValue(), 1.5);  // no increment set
  s->IncrementFloat = 0.25;
  QTest::keyClick(s, Qt::Key_Up);
  EXPECT_EQ(s->FloatValue(), 1.75);
  s->SetPrecision(2);
  EXPECT_EQ(s->text().toStdString(), "1.75");
  Focus(s);
  s->setText("1.25");
  // Position 4 is the end of "1.25", where another digit would be the third decimal. The selection
  // made further down covers just the "5", so the typed 7 replaces it and the count of decimals
  // stays at two.
  s->setCursorPosition(4);
  QTest::keyClicks(s, "7");
  EXPECT_EQ(s->text().toStdString(), "1.25");  // a third decimal is refused
  s->setSelection(3, 1);
  QTest::keyClicks(s, "7");
  EXPECT_EQ(s->text().toStdString(), "1.27");  // typing over a selection is fine
  // A second separator is refused; a thousands separator becomes one.
  s->setText("12");
  // Traced key by key: the comma turns "12" into "12.", the 5 gives "12.5", and the final point is
  // refused because a separator is already there.
  s->setCursorPosition(2);
  QTest::keyClicks(s, ",5.");
  EXPECT_EQ(s->text().toStdString(), "12.5");
}

// One press of Up changes the field that holds the caret. The table fixes the rule by position:
// the first field steps the day, the second the month and the third the year, in both formats,
// although the first format writes the month in front. Rolling over and shortening are covered by
// starting on 31 January.
TEST_F(ControlsTest, DatesStepByTheCaretField) {
  // The clock is pinned to noon on 1 June 2024, so the value read from an empty date can be
  // compared exactly.
  SetDateTimeClock([] { return EncodeDate(2024, 6, 1) + 0.5; });
  // One format with a start text and the texts expected after a single step up of the day, month
  // and year. A day step from 31 January runs into February, while a month step is cut to the
  // 28th.
  struct Locale {
    FormatSettings fs;
    const char* start;
    const char* day;
    const char* month;
    const char* year;
  };
  FormatSettings us;
  us.ShortDateFormat = "m/d/yyyy";
  FormatSettings de;
  // The slash in the format stands for the date separator, so "dd/mm/yyyy" with '.' gives texts
  // such as "01.02.2023".
  de.DateSeparator = '.';
  de.ShortDateFormat = "dd/mm/yyyy";
  const Locale locales[] = {{us, "1/31/2023", "2/1/2023", "2/28/2023", "1/31/2024"},
                            {de, "31.01.2023", "01.02.2023", "28.02.2023", "31.01.2024"}};
  for (const Locale& l : locales) {
    SCOPED_TRACE(l.start);
    ScopedFormatSettings hold(l.fs);
    TGxSpinEdit* s = Spin();
    s->SetSpinType(sptDate);
    // An empty date reads as now.
    s->setText("");
    EXPECT_EQ(s->DateValue(), EncodeDate(2024, 6, 1) + 0.5);
    const std::string text = l.start;
    // The first and last separators mark where the second and third fields begin. In "1/31/2023"
    // they are at 1 and 4, giving carets 0, 2 and 5; in "31.01.2023" they are at 2 and 5, giving
    // 0, 3 and 6.
    const auto s1 = text.find(l.fs.DateSeparator), s2 = text.rfind(l.fs.DateSeparator);
    struct Step {
      std::size_t caret;
      const char* expected;
    } steps[] = {{0, l.day}, {s1 + 1, l.month}, {s2 + 1, l.year}};
    for (const Step& st : steps) {
      // The start text is put back before every step, so the three results don't build on each
      // other. Setting the text moves the caret, so the caret has to be placed after it.
      s->setText(l.start);
      s->setCursorPosition(static_cast<int>(st.caret));
      QTest::keyClick(s, Qt::Key_Up);
      EXPECT_EQ(s->text().toStdString(), st.expected) << "caret " << st.caret;
    }
  }
  // A year step from 29 February lands on 28 February.
  ScopedFormatSettings hold(us);
  TGxSpinEdit* s = Spin();
  s->SetSpinType(sptDate);
  // The text is now "2/29/2024", whose year begins at position 5, so caret 8 is inside the year.
  // 29 February 2025 doesn't exist, hence the check that the click doesn't throw before the
  // shortened date is compared.
  s->SetDateValue(EncodeDate(2024, 2, 29));
  s->setCursorPosition(8);
  EXPECT_NO_THROW(s->Button()->UpButton()->Click());
  EXPECT_EQ(s->text().toStdString(), "2/28/2025");
  // The clock function is set for the whole program, so the pinned one is taken out again before
  // other tests run.
  SetDateTimeClock({});
}

// Holding an arrow: the press itself doesn't step. The first step comes at 400 ms, the next at
// 500, and the 300 ms after that bring those at 600, 700 and 800, which makes 5.
TEST_F(ControlsTest, ArrowsRepeatAfter400ThenEvery100Milliseconds) {
  // Manual ticking is a static switch of the timer class. While it is on, time passes only through
  // `AdvanceTimers`, which makes the checks at 399 and 400 ms exact; it has to be switched off at
  // the end for the tests that follow.
  TTimer::SetManualTicking(true);
  TGxSpinEdit* s = Spin();
  s->MaxValue = 1000;
  TExtTimerSpeedButton* up = s->Button()->UpButton();
  const QPoint mid = up->rect().center();
  QTest::mousePress(up, Qt::LeftButton, Qt::NoModifier, mid);
  EXPECT_EQ(s->Value(), 0);
  TTimer::AdvanceTimers(399);
  EXPECT_EQ(s->Value(), 0);
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(s->Value(), 1);
  TTimer::AdvanceTimers(99);
  EXPECT_EQ(s->Value(), 1);
  TTimer::AdvanceTimers(1);
  EXPECT_EQ(s->Value(), 2);
  TTimer::AdvanceTimers(300);
  EXPECT_EQ(s->Value(), 5);
  // The release is the last click; then nothing repeats.
  QTest::mouseRelease(up, Qt::LeftButton, Qt::NoModifier, mid);
  EXPECT_EQ(s->Value(), 6);
  TTimer::AdvanceTimers(1000);
  EXPECT_EQ(s->Value(), 6);
  // The press gave the edit the focus.
  EXPECT_TRUE(s->hasFocus());
  TTimer::SetManualTicking(false);
}

// An arrow key both moves the inner focus to its button and clicks it, and Space clicks whichever
// button has that focus. Down, Space, Up therefore gives two down clicks and one up click, and
// leaves the up button focused.
TEST_F(ControlsTest, SpinButtonKeysAndLayout) {
  TGxSpinButton* b = new TGxSpinButton(&window);
  b->setFocusPolicy(Qt::StrongFocus);
  b->setGeometry(200, 10, 15, 26);
  b->show();
  int ups = 0, downs = 0;
  // The callbacks refer to the local counters, so they may fire only while this test body is
  // running.
  b->OnUpClick = [&] { ++ups; };
  b->OnDownClick = [&] { ++downs; };
  Focus(b);
  QTest::keyClick(b, Qt::Key_Down);
  QTest::keyClick(b, Qt::Key_Space);  // the focused button is now the down one
  QTest::keyClick(b, Qt::Key_Up);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(b->FocusedButton(), b->UpButton());
  // Vertical: the up button takes the upper half, the down one starts a
  // pixel above its end.
  EXPECT_EQ(b->UpButton()->geometry(), QRect(0, 0, 15, 13));
  // With a height of 26 the up button has rows 0 to 12 and the down button rows 12 to 25: they
  // share row 12, and the down button is 14 high so that it still reaches the bottom.
  EXPECT_EQ(b->DownButton()->geometry(), QRect(0, 12, 15, 14));
  // Turning the control sideways widens it from 15 to 20 by itself and puts the down button on the
  // left, with the up button starting at 11.
  b->SetDirection(spHorizontal);
  EXPECT_EQ(b->width(), 20);
  EXPECT_EQ(b->DownButton()->geometry().left(), 0);
  EXPECT_EQ(b->UpButton()->geometry().left(), 11);
  EXPECT_EQ(b->UpButton()->ArrowKind(), 1);
  EXPECT_EQ(b->DownButton()->ArrowKind(), 0);
}

// A time steps as a whole value, not field by field: raising the minutes of 10:59:59 carries into
// the hour and gives 11:00:59. The carets 0, 4 and 7 lie in the hours, minutes and seconds of the
// eight-character text.
TEST_F(ControlsTest, TimesStepByTheCaretFieldAndReturnCanTab) {
  ScopedFormatSettings hold(FormatSettings{});
  TGxSpinEdit* s = Spin();
  s->SetSpinType(sptTime);
  s->SetTimeValue(EncodeTime(9, 59, 59, 0));
  EXPECT_EQ(s->text().toStdString(), "09:59:59");
  s->setCursorPosition(0);
  QTest::keyClick(s, Qt::Key_Up);
  EXPECT_EQ(s->text().toStdString(), "10:59:59");
  s->setCursorPosition(4);
  QTest::keyClick(s, Qt::Key_Up);
  EXPECT_EQ(s->text().toStdString(), "11:00:59");
  s->setCursorPosition(7);
  QTest::keyClick(s, Qt::Key_Down);
  EXPECT_EQ(s->text().toStdString(), "11:00:58");
  EXPECT_EQ(s->cursorPosition(), 7);  // the caret stays
  // Date separators are refused in a time.
  QTest::keyClicks(s, "/");
  EXPECT_EQ(s->text().toStdString(), "11:00:58");
  // With this flag set, Return moves the focus on to another control, as Tab would.
  s->ReturnIsTab = true;
  Focus(s);
  QTest::keyClick(s, Qt::Key_Return);
  EXPECT_FALSE(s->hasFocus());
}

// F4 on the plain edit acts like a click on its button and reaches `OnClickBtn`. On the unit edit
// it opens the unit menu instead, so `clicks` stays at 2 although a handler is set there too.
TEST_F(ControlsTest, F4ClicksTheButtonOrOpensTheUnitMenu) {
  auto* e = new TGxEditBtn(&window);
  e->setGeometry(10, 40, 120, 24);
  e->show();
  int clicks = 0;
  e->OnClickBtn = [&](TGxEditBtn&) { ++clicks; };
  Focus(e);
  QTest::keyClick(e, Qt::Key_F4);
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(e->ButtonControl()->Button(), Qt::LeftButton);
  EXPECT_EQ(clicks, 2);

  auto* u = new TGxUnitEditBtn(&window);
  u->setGeometry(10, 70, 160, 24);
  u->show();
  u->OnClickBtn = [&](TGxEditBtn&) { ++clicks; };
  u->Units = {"mm", "cm", "m"};
  std::vector<std::vector<std::string>> menus;
  // The static hook takes the place of a real popup, which would wait for the user. It records the
  // entries and checks that the menu belongs below the edit, 15 pixels in from its right edge.
  TGxUnitEditBtn::MenuRunner = [&](QWidget* owner, const std::vector<std::string>& entries, QPoint at) {
    EXPECT_EQ(owner, u);
    EXPECT_EQ(at, u->mapToGlobal(QPoint(u->width() - 15, u->height())));
    menus.push_back(entries);
    // Answering with the number of entries picks the last one, since the answer counts from 1: 3
    // gives "m". For an empty list the answer is 0, and the unit stays as it was.
    return static_cast<int>(entries.size());
  };
  Focus(u);
  QTest::keyClick(u, Qt::Key_F4);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(u->UnitID(), "m");
  u->Units.clear();
  QTest::keyClick(u, Qt::Key_F4);
  EXPECT_TRUE(menus.back().empty());
  EXPECT_EQ(u->UnitID(), "m");
  // The unit is drawn left of the button.
  const QImage shot = u->grab().toImage();
  const int bw = u->ButtonControl()->width();
  bool dark = false;
  // Scans a strip as wide as `UnitSpace()`, ending 3 pixels left of the button. Four rows are
  // skipped at the top and bottom so that the edit's frame isn't taken for the unit's dark text.
  for (int x = u->width() - bw - 3 - u->UnitSpace(); x < u->width() - bw - 3; ++x)
    for (int y = 4; y < u->height() - 4; ++y)
      if (qGray(shot.pixel(x, y)) < 100) dark = true;
  EXPECT_TRUE(dark);
  // The hook is static and holds references to locals of this test, so it must be cleared before
  // they go out of scope.
  TGxUnitEditBtn::MenuRunner = nullptr;
}

// `EditorEnabled` blocks pasting but not typing. The refused paste must also leave the selection
// alone: the 7 typed next replaces the selected "0" and gives "7", not "07".
TEST_F(ControlsTest, PasteNeedsTheEditorEnabledTypingDoesNot) {
  auto* e = new TGxEditBtn(&window);
  e->setGeometry(10, 40, 120, 24);
  e->show();
  Focus(e);
  QApplication::clipboard()->setText("pasted");
  e->EditorEnabled = false;
  e->selectAll();
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e->text().toStdString(), "0");
  QTest::keyClicks(e, "7");
  EXPECT_EQ(e->text().toStdString(), "7");
  e->EditorEnabled = true;
  e->selectAll();
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e->text().toStdString(), "pasted");
  // Too low a height is raised to the font's.
  e->resize(120, 4);
  EXPECT_GE(e->height(), e->fontMetrics().height());
}

// Covers the button's width, its raised look while hot and the colours when disabled. A width
// outside 14 to 32 is ignored, not moved to the nearest limit: after 13 or 40 the earlier width
// still holds.
TEST_F(ControlsTest, FlatComboButtonWidthAndHotLook) {
  auto* c = new TGXComboBox(&window);
  c->setGeometry(10, 100, 150, 24);
  c->addItems({"one", "two"});
  c->show();
  const int w = c->ButtonWidth();
  EXPECT_GE(w, 14);
  EXPECT_LE(w, 32);
  for (int bad : {13, 40}) {
    c->SetButtonWidth(bad);
    EXPECT_EQ(c->ButtonWidth(), w);
  }
  c->SetButtonWidth(14);
  EXPECT_EQ(c->ButtonWidth(), 14);
  c->SetButtonWidth(32);
  EXPECT_EQ(c->ButtonWidth(), 32);

  Focus(other);
  auto buttonEdge = [&] {
    // The column 20 pixels from the right lies inside the button only because the width was just
    // set to 32; with a button of 14 the sample would hit the edit part.
    const QImage img = c->grab().toImage();
    // The raised button's top line is white while hot.
    return QColor(img.pixel(c->width() - 20, 2));
  };
  EXPECT_FALSE(c->Hot());
  const QColor cold = buttonEdge();
  // The enter and leave events are sent straight to the combo, so the hot state changes without
  // moving a real pointer.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(c, &enter);
  EXPECT_TRUE(c->Hot());
  EXPECT_EQ(buttonEdge(), QColor(Qt::white));
  EXPECT_NE(cold, buttonEdge());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(c, &leave);
  EXPECT_FALSE(c->Hot());
  Focus(c);
  EXPECT_TRUE(c->Hot());  // the focus keeps it raised

  // Disabled, it takes the parent's colour; enabled again, its own.
  const QColor own = c->palette().color(QPalette::Base);
  QPalette pp = window.palette();
  pp.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  window.setPalette(pp);
  c->setEnabled(false);
  EXPECT_EQ(c->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
  c->setEnabled(true);
  EXPECT_EQ(c->palette().color(QPalette::Base), own);
}

// Direction 2 points right with its tip at (8,5), and the window's mask follows that outline:
// (7,5) belongs to the window, while (9,5) and the corner (1,1) don't. Each of the four directions
// has an outline of seven points.
TEST_F(ControlsTest, ArrowWindowsAndThePopupCaption) {
  TArrowWindow right(&window, 2);
  const QRegion mask = right.mask();
  EXPECT_TRUE(mask.contains(QPoint(7, 5)));   // just inside the tip at (8,5)
  EXPECT_FALSE(mask.contains(QPoint(9, 5)));  // beyond it
  EXPECT_FALSE(mask.contains(QPoint(1, 1)));
  EXPECT_EQ(TArrowWindow::ArrowPolygon(2).point(4), QPoint(8, 5));
  const QImage img = right.grab().toImage();
  EXPECT_EQ(QColor(img.pixel(6, 5)), QColor(0, 255, 0));
  for (int d = 0; d < 4; ++d) EXPECT_EQ(TArrowWindow::ArrowPolygon(d).size(), 7);

  TPopupButton caption(&window);
  caption.SetCaption("a very long column caption that will not fit");
  caption.FollowMouse(QPoint(300, 200));
  // `bottomLeft()` counts the last row as part of the rectangle, so 199 means that the caption
  // ends directly above the pointer's row 200, however tall the text makes it.
  EXPECT_EQ(caption.geometry().bottomLeft(), QPoint(300, 199));
}

// The bitmap's pixels in its corner colour come out in the given background colour, and the others
// keep their own. The 4 by 3 bitmap placed at (3,4) covers x 3 to 6 and y 4 to 6, so its blue
// pixel (2,1) lands on (5,5), while (7,4) stays white despite the 50 by 50 target.
TEST(CellDrawingTest, BitmapsDrawnTransparent) {
  QImage bmp(4, 3, QImage::Format_RGB32);
  bmp.fill(QColor(255, 0, 255));  // the colour at (0,0) counts as transparent
  bmp.setPixel(2, 1, qRgb(0, 0, 255));
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The inner block ends the painter before the canvas is read.
    QPainter p(&canvas);
    DrawBitmapTransparent(p, bmp, QColor(0, 128, 0), QRect(3, 4, 50, 50));
  }
  EXPECT_EQ(QColor(canvas.pixel(3, 4)), QColor(0, 128, 0));
  EXPECT_EQ(QColor(canvas.pixel(5, 5)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(canvas.pixel(7, 4)), QColor(Qt::white));  // drawn at its own size
  EXPECT_EQ(QColor(canvas.pixel(2, 4)), QColor(Qt::white));
}

// Counts the pixels of one colour inside a rectangle of an image.
int CountPixels(const QImage& img, const QRect& r, const QColor& c) {
  // `QRect` includes its right and bottom edges, hence `<=` in both loops. The rectangle must lie
  // inside the image, because reading a pixel outside it is not valid.
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (QColor(img.pixel(x, y)) == c) ++n;
  return n;
}

// Checks the built-in arrow pictures row by row: 9 by 6 pixels, black on a single background
// colour, with an empty row at the top and bottom. A name without a picture gives a null image.
TEST(SpinArrowPictures, NamedPicturesHoldCentredTriangles) {
  struct Case {
    const char* name;
    std::vector<int> rowWidths;  // rows 0..5
  };
  for (const Case& c : {Case{"GxSpinUp", {0, 1, 3, 5, 7, 0}}, Case{"GxSpinDown", {0, 7, 5, 3, 1, 0}}}) {
    SCOPED_TRACE(c.name);
    const QImage& g = SpinGlyphResource(c.name);
    ASSERT_EQ(g.size(), QSize(9, 6));
    EXPECT_EQ(&g, &SpinGlyphResource(c.name));  // drawn once, kept under its name
    // Row 5 is empty in both pictures, so its first pixel gives the background colour.
    const QRgb background = g.pixel(0, 5);
    for (int y = 0; y < 6; ++y) {
      int black = 0, first = -1;
      for (int x = 0; x < 9; ++x) {
        if (g.pixel(x, y) == qRgb(0, 0, 0)) {
          ++black;
          if (first < 0) first = x;
        } else {
          EXPECT_EQ(g.pixel(x, y), background);
        }
      }
      EXPECT_EQ(black, c.rowWidths[static_cast<std::size_t>(y)]) << "row " << y;
      if (black > 0) {
        // Column 4 is the middle of nine: a row of 7 starts at 4 - 3 = 1, and a row of 1 at 4 - 0
        // = 4.
        EXPECT_EQ(first, 4 - black / 2) << "row " << y;  // centred
      }
    }
  }
  EXPECT_TRUE(SpinGlyphResource("GxSpinLeft").isNull());
}

// Follows the arrow pictures from the named resource to the pixels on the buttons: at rest, held
// down, replaced by an own glyph and put back. The samples are taken relative to `at` and `dat`,
// the corners of the centred 9 by 6 picture.
TEST_F(ControlsTest, SpinArrowsShowTheirPicturesAndOwnGlyphs) {
  TGxSpinEdit* s = Spin();
  TGxSpinButton* b = s->Button();
  EXPECT_EQ(b->UpGlyph(), SpinGlyphResource("GxSpinUp"));
  EXPECT_EQ(b->DownGlyph(), SpinGlyphResource("GxSpinDown"));
  EXPECT_EQ(b->UpNumGlyphs(), 1);
  const QColor olive(0x80, 0x80, 0x00);
  auto shot = [](QWidget* w) { return w->grab().toImage(); };
  // The picture is drawn centred, its background left out.
  TExtTimerSpeedButton* up = b->UpButton();
  const QPoint at((up->width() - 9) / 2, (up->height() - 6) / 2);
  QImage img = shot(up);
  EXPECT_EQ(QColor(img.pixel(at + QPoint(4, 1))), QColor(Qt::black));  // the tip
  EXPECT_EQ(QColor(img.pixel(at + QPoint(1, 4))), QColor(Qt::black));  // the base row
  EXPECT_NE(QColor(img.pixel(at + QPoint(3, 1))), QColor(Qt::black));
  EXPECT_EQ(CountPixels(img, img.rect(), olive), 0);
  TExtTimerSpeedButton* down = b->DownButton();
  const QPoint dat((down->width() - 9) / 2, (down->height() - 6) / 2);
  img = shot(down);
  EXPECT_EQ(QColor(img.pixel(dat + QPoint(4, 4))), QColor(Qt::black));
  EXPECT_EQ(QColor(img.pixel(dat + QPoint(1, 1))), QColor(Qt::black));
  // Held down, the picture moves one pixel right and down.
  QTest::mousePress(up, Qt::LeftButton, {}, QPoint(2, 2));
  // The tip was at (4,1) of the picture, so one pixel right and down puts it at (5,2).
  img = shot(up);
  EXPECT_EQ(QColor(img.pixel(at + QPoint(5, 2))), QColor(Qt::black));
  QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(s->Value(), 1);
  // An own glyph of two pictures shows the first; a null one brings the
  // named picture back.
  QImage own(18, 6, QImage::Format_RGB32);
  // Olive fills the ground of both halves, corners included. It counts as the background and must
  // not show up on the button.
  own.fill(olive);
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 8; ++x) {
      own.setPixel(x, y, qRgb(255, 0, 0));
      own.setPixel(x + 9, y, qRgb(0, 255, 0));
    }
  b->SetUpGlyph(own);
  b->SetUpNumGlyphs(2);
  img = shot(up);
  // The first half has a red block of 7 by 4, which makes 28 pixels; the green block of the second
  // half must not appear.
  EXPECT_EQ(CountPixels(img, img.rect(), QColor(255, 0, 0)), 28);
  EXPECT_EQ(CountPixels(img, img.rect(), QColor(0, 255, 0)), 0);
  EXPECT_EQ(CountPixels(img, img.rect(), olive), 0);
  b->SetUpGlyph(QImage());
  EXPECT_EQ(b->UpGlyph(), SpinGlyphResource("GxSpinUp"));
  EXPECT_EQ(b->UpNumGlyphs(), 1);
  img = shot(up);
  EXPECT_EQ(CountPixels(img, img.rect(), QColor(255, 0, 0)), 0);
  // The named arrow has rows of 1, 3, 5 and 7 black pixels, 16 together.
  EXPECT_EQ(CountPixels(img, img.rect(), QColor(Qt::black)), 16);
}

// The edit's colour and the button's face are set to two different values, so one sampled pixel
// shows which was painted. When transparent, the button shows the edit's colour where its face
// would be, and it still takes clicks.
TEST_F(ControlsTest, TransparentSpinArrowsShowTheEditThrough) {
  const QColor base(0x20, 0x40, 0x60), face(0xC8, 0xB4, 0xA0);
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    TGxSpinEdit* s = Spin();
    QPalette p = s->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Button, face);
    s->setPalette(p);
    s->SetSpinTransparent(transparent);
    EXPECT_EQ(s->SpinTransparent(), transparent);
    const QImage img = s->grab().toImage();
    // A point of the up button clear of its frame and its arrow.
    const QRect upRect = s->Button()->UpButton()->geometry().translated(s->Button()->pos());
    // The up button's geometry is relative to the spin button, so the spin button's own position
    // is added to reach the coordinates of the grabbed edit.
    const QPoint inside = upRect.topLeft() + QPoint(2, 2);
    EXPECT_EQ(QColor(img.pixel(inside)), transparent ? base : face);
    // The arrows still work.
    QTest::mouseClick(s->Button()->UpButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(s->Value(), 1);
    // Removed before the next pass, which puts its edit in the same place.
    delete s;
  }
}

// The glyph holds two 8 by 8 pictures side by side. With the count set to 2 only the first is
// drawn, so its red 4 by 4 block gives 16 pixels and neither green nor the olive ground appears. A
// null glyph clears the picture.
TEST_F(ControlsTest, EditButtonShowsItsGlyph) {
  auto* e = new TGxEditBtn(&window);
  e->setGeometry(10, 40, 120, 24);
  e->show();
  int clicks = 0;
  e->OnClickBtn = [&](TGxEditBtn&) { ++clicks; };
  const QColor olive(0x80, 0x80, 0x00);
  QImage glyph(16, 8, QImage::Format_RGB32);  // two pictures: red, then green
  glyph.fill(olive);
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) {
      glyph.setPixel(x, y, qRgb(255, 0, 0));
      glyph.setPixel(x + 8, y, qRgb(0, 255, 0));
    }
  e->SetGlyph(glyph);
  e->ButtonControl()->SetNumGlyphs(2);
  EXPECT_EQ(e->Glyph(), glyph);
  const QRect button = e->ButtonControl()->geometry();
  QImage img = e->grab().toImage();
  EXPECT_EQ(CountPixels(img, button, QColor(255, 0, 0)), 16);
  EXPECT_EQ(CountPixels(img, button, QColor(0, 255, 0)), 0);
  EXPECT_EQ(CountPixels(img, button, olive), 0);
  QTest::mouseClick(e->ButtonControl()->Button(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  e->SetGlyph(QImage());
  img = e->grab().toImage();
  EXPECT_EQ(CountPixels(img, button, QColor(255, 0, 0)), 0);
}

// Opens the edit's context menu with a right-click's event, and runs `inMenu`
// on the menu while it is up; the menu is closed afterwards.
void WithContextMenu(QWidget* edit, const std::function<void(QMenu&)>& inMenu) {
  // The menu is expected to run its own event loop while the event is being handled, so
  // `sendEvent` comes back only once the menu is closed. The timer started beforehand fires inside
  // that loop and is the way in; if no menu comes up, `seen` stays false and the check at the end
  // fails.
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || seen) return;
    // Set before the callback runs, so that a timer tick arriving during it can't run it a second
    // time.
    seen = true;
    inMenu(*menu);
    // Closing the menu ends its loop and lets `sendEvent` return.
    menu->close();
  });
  poll.start(5);
  const QPoint local(5, 5);
  QContextMenuEvent ev(QContextMenuEvent::Mouse, local, edit->mapToGlobal(local));
  QApplication::sendEvent(edit, &ev);
  EXPECT_TRUE(seen);
}

// Runs both kinds of edit with the editor on and off. Cut and Paste must be enabled exactly when
// the editor is, and the paste is carried out as well, so the text is checked along with the look
// of the menu.
TEST_F(ControlsTest, ContextMenuPastesOnlyWithTheEditorEnabled) {
  struct Case {
    const char* edit;
    bool editorEnabled;
    const char* expected;
  };
  const Case cases[] = {{"edit button", false, "0"}, {"edit button", true, "42"},
                        {"spin edit", false, "0"},   {"spin edit", true, "42"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + (c.editorEnabled ? " enabled" : " disabled"));
    QLineEdit* edit = nullptr;
    if (std::string(c.edit) == "spin edit") {
      TGxSpinEdit* s = Spin();
      s->EditorEnabled = c.editorEnabled;
      edit = s;
    } else {
      auto* e = new TGxEditBtn(&window);
      e->setGeometry(10, 40, 120, 24);
      e->show();
      e->EditorEnabled = c.editorEnabled;
      edit = e;
    }
    Focus(edit);
    QApplication::clipboard()->setText("42");
    // With everything selected, Cut has something to act on, and an accepted paste replaces the
    // "0", giving "42" rather than a mix of both.
    edit->selectAll();
    WithContextMenu(edit, [&](QMenu& menu) {
      int checked = 0;
      QAction* paste = nullptr;
      for (QAction* a : menu.actions()) {
        // An entry's text may carry its shortcut after a tab; just the part before it is compared.
        const QString entry = a->text().section('\t', 0, 0);
        if (entry == "&Paste") paste = a;
        if (entry == "&Paste" || entry == "Cu&t") {
          EXPECT_EQ(a->isEnabled(), c.editorEnabled) << entry.toStdString();
          ++checked;
        }
      }
      // Both entries must have been found, otherwise the checks in the loop could pass by never
      // running. A failing ASSERT in here leaves only this callback, so the menu is still closed.
      EXPECT_EQ(checked, 2);
      ASSERT_NE(paste, nullptr);
      // Triggered in the disabled cases too, where the text must stay "0".
      paste->trigger();
    });
    EXPECT_EQ(edit->text().toStdString(), c.expected);
    // The middle button pastes the selection only where the menu may.
    if (QApplication::clipboard()->supportsSelection()) {
      QApplication::clipboard()->setText("7", QClipboard::Selection);
      edit->setText("0");
      QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(5, 5));
      EXPECT_EQ(edit->text().contains('7'), c.editorEnabled);
    }
    delete edit;
  }
}

// Compares the two editable styles. csDropDown has a button and a list; csSimple keeps the flat
// frame but lets the edit run on to the right end, and neither a click there nor Alt+Down opens
// anything.
TEST_F(ControlsTest, SimpleFlatComboHasFrameButNoButton) {
  const QColor base(0xFF, 0xFF, 0xE0), parentColor(0x12, 0x34, 0x56);
  QPalette wp = window.palette();
  wp.setColor(QPalette::Window, parentColor);
  window.setPalette(wp);
  for (TComboBoxStyle style : {csDropDown, csSimple}) {
    SCOPED_TRACE(style);
    auto* c = new TGXComboBox(&window);
    c->setGeometry(10, 100, 150, 24);
    QPalette p = c->palette();
    p.setColor(QPalette::Base, base);
    c->setPalette(p);
    c->addItems({"one", "two"});
    c->SetStyle(style);
    EXPECT_EQ(c->Style(), style);
    EXPECT_TRUE(c->isEditable());
    c->show();
    QApplication::processEvents();
    const QImage img = c->grab().toImage();
    // The flat frame in the parent's colour in both styles.
    EXPECT_EQ(QColor(img.pixel(0, 12)), parentColor);
    EXPECT_EQ(QColor(img.pixel(1, 12)), parentColor);
    // The button strip: a face and an arrow, or the edit's own colour.
    const QRect strip(c->width() - c->ButtonWidth() + 2, 4, c->ButtonWidth() - 6, c->height() - 8);
    // The strip is inset from the button's edges, so that the frame adds nothing to either count.
    const int black = CountPixels(img, strip, QColor(Qt::black));
    const int face = CountPixels(img, strip, QColor(0xF0, 0xF0, 0xF0));
    if (style == csSimple) {
      EXPECT_EQ(black, 0);
      EXPECT_EQ(face, 0);
      EXPECT_GE(c->lineEdit()->geometry().right(), c->width() - 4);
    } else {
      EXPECT_EQ(black, 16);  // the arrow's rows of 7, 5, 3 and 1
      EXPECT_GT(face, 0);
    }
    // Hot, the button's raised edge shows above the edit, except in csSimple
    // where the frame in the combo's own colour runs on.
    Focus(c);
    ASSERT_TRUE(c->Hot());
    const QImage hot = c->grab().toImage();
    EXPECT_EQ(QColor(hot.pixel(c->width() - 10, 2)), style == csSimple ? base : QColor(Qt::white));
    // A click on the right end, or Alt+Down, drops the list only where
    // there is one.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() - 6, c->height() / 2));
    EXPECT_EQ(c->view()->isVisible(), style == csDropDown);
    c->hidePopup();
    QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(c->view()->isVisible(), style == csDropDown);
    c->hidePopup();
    delete c;
    window.activateWindow();  // the list took the activation
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  {
    // The third style, a list without free typing, is the one that makes the combo not editable.
    auto* c = new TGXComboBox(&window);
    c->SetStyle(csDropDownList);
    EXPECT_FALSE(c->isEditable());
    delete c;
  }
}

// With `AutoFocus` on, the entering pointer moves the focus from `other` to the combo; with it
// off, `other` keeps it. Once the pointer has left, `Hot()` equals `autoFocus`, because then just
// the focus can keep the button raised.
TEST_F(ControlsTest, AutoFocusTakesTheFocusWhenTheMouseEnters) {
  for (bool autoFocus : {false, true}) {
    SCOPED_TRACE(autoFocus);
    auto* c = new TGXComboBox(&window);
    c->setGeometry(10, 100, 150, 24);
    c->addItems({"one", "two"});
    c->AutoFocus = autoFocus;
    c->show();
    Focus(other);
    // On a real screen the pointer's moves come back as events a moment
    // later: each step waits for the control to see the pointer.
    QTest::mouseMove(&window, QPoint(300, 190));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->MouseInside(); }, 30000));
    QTest::mouseMove(c, QPoint(20, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->MouseInside(); }, 30000));
    // The focus may arrive a little after the pointer, so it is waited for. The result is dropped
    // because the next line reports a failure anyway.
    if (autoFocus) (void)QTest::qWaitFor([&] { return c->hasFocus(); }, 30000);
    EXPECT_EQ(c->hasFocus(), autoFocus);
    EXPECT_EQ(other->hasFocus(), !autoFocus);
    // Leaving: the button stays raised only while the combo has the focus.
    QTest::mouseMove(&window, QPoint(300, 190));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->MouseInside(); }, 30000));
    EXPECT_EQ(c->Hot(), autoFocus);
    delete c;
  }
}

// The 2 by 2 picture is stretched over x and y 10 to 19, so each of its pixels fills a 5 by 5
// quarter. The probes sit near the outer corners of the quarters, and (9,9) and (20,20) lie just
// outside the target.
TEST(CellDrawingTest, FilePicturesAreStretchedAndReadAtEveryPaint) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath("cell.png").toStdString();
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(0, 1, qRgb(0, 0, 255));
  picture.setPixel(1, 1, qRgb(255, 255, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  auto paint = [](const std::string& name) {
    QImage canvas(30, 30, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    DrawFilePicture(name, p, QRect(10, 10, 10, 10));
    // The painter is ended by hand because the canvas is returned while the painter is still in
    // scope.
    p.end();
    return canvas;
  };
  struct Probe {
    QPoint at;
    QColor colour;
  };
  QImage canvas = paint(file);
  for (const Probe& pr : {Probe{{11, 11}, QColor(255, 0, 0)}, Probe{{18, 11}, QColor(0, 255, 0)},
                          Probe{{11, 18}, QColor(0, 0, 255)}, Probe{{18, 18}, QColor(255, 255, 255)},
                          Probe{{9, 9}, QColor(Qt::black)}, Probe{{20, 20}, QColor(Qt::black)}})
    EXPECT_EQ(QColor(canvas.pixel(pr.at)), pr.colour) << pr.at.x() << "," << pr.at.y();
  // The file is read again at every paint.
  picture.fill(qRgb(255, 255, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  canvas = paint(file);
  EXPECT_EQ(QColor(canvas.pixel(11, 11)), QColor(255, 255, 0));
  // No name, or no such file: nothing is drawn.
  for (const std::string& name : {std::string(), dir.filePath("missing.png").toStdString()}) {
    canvas = paint(name);
    // 900 is the whole 30 by 30 canvas, so not a single pixel was touched.
    EXPECT_EQ(CountPixels(canvas, canvas.rect(), QColor(Qt::black)), 900) << name;
  }
}

}  // namespace
}  // namespace qx::grid
