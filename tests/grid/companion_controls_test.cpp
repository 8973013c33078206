// The grid's companion controls on the offscreen platform, through real keys
// and mouse presses, with the timers on a manual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>
#include <memory>

#include "grid/arrow_windows.h"
#include "grid/edit_button.h"
#include "grid/flat_combo.h"
#include "grid/spin_edit.h"
#include "platform/core/date_time.h"
#include "platform/ui/timer.h"

namespace qx::grid {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 200);
    other = new QLineEdit(&window);
    other->setGeometry(10, 150, 100, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void Focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  TGxSpinEdit* Spin() {
    auto* s = new TGxSpinEdit(&window);
    s->setGeometry(10, 10, 120, 24);
    s->show();
    return s;
  }
  QWidget window;
  QLineEdit* other = nullptr;
};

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
  s->Increment = 5;
  QTest::keyClick(s, Qt::Key_Up);
  EXPECT_EQ(s->Value(), -3995);
  QTest::keyClick(s, Qt::Key_Down);
  QTest::keyClick(s, Qt::Key_Down);
  EXPECT_EQ(s->Value(), -4005);
}

TEST_F(ControlsTest, FloatPrecisionAndIncrement) {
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
  s->setCursorPosition(4);
  QTest::keyClicks(s, "7");
  EXPECT_EQ(s->text().toStdString(), "1.25");  // a third decimal is refused
  s->setSelection(3, 1);
  QTest::keyClicks(s, "7");
  EXPECT_EQ(s->text().toStdString(), "1.27");  // typing over a selection is fine
  // A second separator is refused; a thousands separator becomes one.
  s->setText("12");
  s->setCursorPosition(2);
  QTest::keyClicks(s, ",5.");
  EXPECT_EQ(s->text().toStdString(), "12.5");
}

TEST_F(ControlsTest, DatesStepByTheCaretField) {
  SetDateTimeClock([] { return EncodeDate(2024, 6, 1) + 0.5; });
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
    const auto s1 = text.find(l.fs.DateSeparator), s2 = text.rfind(l.fs.DateSeparator);
    struct Step {
      std::size_t caret;
      const char* expected;
    } steps[] = {{0, l.day}, {s1 + 1, l.month}, {s2 + 1, l.year}};
    for (const Step& st : steps) {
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
  s->SetDateValue(EncodeDate(2024, 2, 29));
  s->setCursorPosition(8);
  EXPECT_NO_THROW(s->Button()->UpButton()->Click());
  EXPECT_EQ(s->text().toStdString(), "2/28/2025");
  SetDateTimeClock({});
}

TEST_F(ControlsTest, ArrowsRepeatAfter400ThenEvery100Milliseconds) {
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

TEST_F(ControlsTest, SpinButtonKeysAndLayout) {
  TGxSpinButton* b = new TGxSpinButton(&window);
  b->setFocusPolicy(Qt::StrongFocus);
  b->setGeometry(200, 10, 15, 26);
  b->show();
  int ups = 0, downs = 0;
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
  EXPECT_EQ(b->DownButton()->geometry(), QRect(0, 12, 15, 14));
  b->SetDirection(spHorizontal);
  EXPECT_EQ(b->width(), 20);
  EXPECT_EQ(b->DownButton()->geometry().left(), 0);
  EXPECT_EQ(b->UpButton()->geometry().left(), 11);
  EXPECT_EQ(b->UpButton()->ArrowKind(), 1);
  EXPECT_EQ(b->DownButton()->ArrowKind(), 0);
}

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
  s->ReturnIsTab = true;
  Focus(s);
  QTest::keyClick(s, Qt::Key_Return);
  EXPECT_FALSE(s->hasFocus());
}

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
  TGxUnitEditBtn::MenuRunner = [&](QWidget* owner, const std::vector<std::string>& entries, QPoint at) {
    EXPECT_EQ(owner, u);
    EXPECT_EQ(at, u->mapToGlobal(QPoint(u->width() - 15, u->height())));
    menus.push_back(entries);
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
  for (int x = u->width() - bw - 3 - u->UnitSpace(); x < u->width() - bw - 3; ++x)
    for (int y = 4; y < u->height() - 4; ++y)
      if (qGray(shot.pixel(x, y)) < 100) dark = true;
  EXPECT_TRUE(dark);
  TGxUnitEditBtn::MenuRunner = nullptr;
}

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
    const QImage img = c->grab().toImage();
    // The raised button's top line is white while hot.
    return QColor(img.pixel(c->width() - 20, 2));
  };
  EXPECT_FALSE(c->Hot());
  const QColor cold = buttonEdge();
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
  EXPECT_EQ(caption.geometry().bottomLeft(), QPoint(300, 199));
}

TEST(CellDrawingTest, BitmapsDrawnTransparent) {
  QImage bmp(4, 3, QImage::Format_RGB32);
  bmp.fill(QColor(255, 0, 255));  // the colour at (0,0) counts as transparent
  bmp.setPixel(2, 1, qRgb(0, 0, 255));
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    DrawBitmapTransparent(p, bmp, QColor(0, 128, 0), QRect(3, 4, 50, 50));
  }
  EXPECT_EQ(QColor(canvas.pixel(3, 4)), QColor(0, 128, 0));
  EXPECT_EQ(QColor(canvas.pixel(5, 5)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(canvas.pixel(7, 4)), QColor(Qt::white));  // drawn at its own size
  EXPECT_EQ(QColor(canvas.pixel(2, 4)), QColor(Qt::white));
}

}  // namespace
}  // namespace qx::grid
