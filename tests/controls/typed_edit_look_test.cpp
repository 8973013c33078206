// The typed edit on a shown window: focus and error colours, focus width and
// alignment, padding on focus loss, Escape, moving on when full, the link
// look, the attached label and the kept value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QToolTip>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <sstream>

#include "controls/typed_edit.h"
#include "edit_keys.h"
#include "platform/core/ini_file.h"

namespace qx {
namespace {

// Shows a real window holding a typed edit and a plain line edit, then moves the focus between
// them and reads back colours, geometry, text and selection. Most behaviour under test happens on
// entering or leaving the edit, so the tests set their properties first and then send the focus
// across. Keys, clicks and events go through Qt, and pending events are processed before a result
// that may arrive late is checked. A second fixture points the configuration directory at a
// temporary one and checks that a value outlives the edit that held it.
class ExtEditOnWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 200);
    edit_ = new TExtEdit(&window_);
    edit_->setGeometry(100, 60, 120, 24);
    other_ = new QLineEdit(&window_);
    other_->setGeometry(100, 120, 120, 24);
    window_.show();
    window_.activateWindow();
    // Only an active window can give a child the focus. If activation fails, this fatal assertion
    // ends the set-up and the test body does not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    Focus(other_);  // each test brings the focus to the edit itself
  }
  // The fatal assertion in here returns from this helper only, so a test whose focus change failed
  // still runs its remaining checks.
  void Focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w->hasFocus());
  }

  // The window owns both edits as their Qt parent, so the raw pointers below are not deleted by
  // the fixture.
  QWidget window_;
  TExtEdit* edit_ = nullptr;
  QLineEdit* other_ = nullptr;
};

TEST_F(ExtEditOnWindow, FocusAndErrorColours) {
  edit_->SetColor(clWhite);
  edit_->SetFocusColor(clYellow);
  edit_->SetShowError(true);
  edit_->OnValueValidate = [](TExtEdit&, const std::string& v, bool& valid) { valid = v != "bad"; };

  Focus(edit_);
  EXPECT_EQ(edit_->Color(), clYellow);
  Focus(other_);
  EXPECT_EQ(edit_->Color(), clWhite);

  // The text is set while the focus is elsewhere, so validation has to run on the change itself
  // and not on a focus move.
  edit_->SetText("bad");
  EXPECT_TRUE(edit_->ErrorState());
  EXPECT_EQ(edit_->Color(), clRed);
  EXPECT_EQ(edit_->FontColor(), clWhite);
  Focus(edit_);
  EXPECT_EQ(edit_->Color(), clRed);  // the error look stays on focus entry

  // The error clears while the edit has the focus, so the colour to come back is the focus yellow,
  // not the white of an unfocused edit.
  edit_->SetText("good");
  EXPECT_FALSE(edit_->ErrorState());
  EXPECT_EQ(edit_->Color(), clYellow);
  // The palette is read as well, since it is what Qt paints with.
  EXPECT_EQ(edit_->palette().color(QPalette::Base), QColor(255, 255, 0));
  Focus(other_);
  EXPECT_EQ(edit_->Color(), clWhite);
}

TEST_F(ExtEditOnWindow, FocusWidensAndRealigns) {
  edit_->SetFocusWidthInc(20);
  edit_->SetFocusAlign(eaRight);
  Focus(edit_);
  // 120 wide plus the increment of 20; leaving must take exactly those 20 off again.
  EXPECT_EQ(edit_->width(), 140);
  EXPECT_EQ(edit_->EditAlign(), eaRight);
  EXPECT_TRUE(edit_->alignment() & Qt::AlignRight);
  Focus(other_);
  EXPECT_EQ(edit_->width(), 120);
  EXPECT_EQ(edit_->EditAlign(), eaLeft);
  EXPECT_TRUE(edit_->alignment() & Qt::AlignLeft);

  // A focus alignment equal to the edit's own changes nothing.
  edit_->SetEditAlign(eaRight);
  // The focus alignment is still eaRight from above. Entering and leaving must not bring back the
  // eaLeft that was restored earlier.
  edit_->SetFocusWidthInc(0);
  Focus(edit_);
  Focus(other_);
  EXPECT_EQ(edit_->EditAlign(), eaRight);
}

TEST_F(ExtEditOnWindow, FocusLossPadsDecimalsAndMarksModified) {
  edit_->SetEditType(etFloat);
  edit_->SetPrecision(4);
  edit_->setText("1.5");
  Focus(edit_);
  Focus(other_);
  EXPECT_EQ(edit_->WindowText(), "1.5000");
  // No key was typed, so the flag can only come from the padding.
  EXPECT_TRUE(edit_->isModified());

  // An empty real number becomes zero with all its decimals, while an empty integer below becomes
  // a bare "0".
  edit_->setText("");
  Focus(edit_);
  Focus(other_);
  EXPECT_EQ(edit_->WindowText(), "0.0000");

  edit_->SetEditType(etNumeric);
  edit_->setText("");
  Focus(edit_);
  Focus(other_);
  EXPECT_EQ(edit_->WindowText(), "0");
}

TEST_F(ExtEditOnWindow, FocusSelectsTheValueOrPutsTheCaretBeforeThePoint) {
  edit_->SetEditType(etFloat);
  edit_->SetPrecision(2);
  edit_->SetPrefix("$");
  edit_->SetText("12.5");
  Focus(edit_);
  EXPECT_EQ(edit_->selectedText(), QString("12.50"));
  Focus(other_);
  // Changed while the focus is away, because selection and caret are decided on the next entry.
  edit_->SetAutoSelect(false);
  Focus(edit_);
  EXPECT_FALSE(edit_->hasSelectedText());
  EXPECT_EQ(edit_->cursorPosition(), 3);  // "$12|.50"
}

TEST_F(ExtEditOnWindow, EscapeRestoresTheTextOfFocusEntry) {
  edit_->SetText("12");
  Focus(edit_);
  // Entering selected the whole value. Placing the caret drops that selection, so "34" is appended
  // instead of replacing "12".
  edit_->setCursorPosition(2);
  TypeKeys(edit_, "34");
  EXPECT_EQ(edit_->WindowText(), "1234");
  EXPECT_TRUE(edit_->isModified());
  TypeKeys(edit_, "{ESC}");
  EXPECT_EQ(edit_->WindowText(), "12");
  EXPECT_FALSE(edit_->isModified());
  EXPECT_EQ(edit_->selectedText(), QString("12"));

  // Without undo, Escape is left to the window.
  edit_->SetCanUndo(false);
  // The Escape above left "12" selected, so "5" replaces it, and the second Escape must then leave
  // "5" alone.
  TypeKeys(edit_, "5{ESC}");
  EXPECT_EQ(edit_->WindowText(), "5");
}

TEST_F(ExtEditOnWindow, FullIntegerPartMovesTheFocusOn) {
  edit_->SetEditType(etFloat);
  edit_->SetLengthLimit(3);
  edit_->SetTabOnFullLength(true);
  Focus(edit_);
  edit_->setText("");
  TypeKeys(edit_, "12");
  // Pending events run before the check, so a focus move queued too early, at two of three digits,
  // would show up here.
  QApplication::processEvents();
  EXPECT_TRUE(edit_->hasFocus());
  TypeKeys(edit_, "3");
  QApplication::processEvents();
  EXPECT_TRUE(other_->hasFocus());
  // The digit that fills the limit is kept before the focus moves on.
  EXPECT_EQ(edit_->WindowText(), "123");
}

TEST_F(ExtEditOnWindow, ReturnIsTab) {
  std::string pressed;
  // The handler gets Return as "\r", after the "a", even when the key does nothing else.
  edit_->OnKeyPress = [&pressed](TExtEdit&, char& c) { pressed += c; };
  Focus(edit_);
  TypeKeys(edit_, "a{RET}");
  QApplication::processEvents();
  EXPECT_EQ(pressed, "a\r");
  EXPECT_TRUE(edit_->hasFocus());

  edit_->SetReturnIsTab(true);
  TypeKeys(edit_, "{RET}");
  QApplication::processEvents();
  EXPECT_TRUE(other_->hasFocus());
  EXPECT_EQ(edit_->WindowText(), "a");
}

TEST_F(ExtEditOnWindow, ModifiedAndDisabledColours) {
  edit_->SetFontColor(clBlack);
  edit_->SetShowModified(true);
  edit_->SetModifiedColor(clBlue);
  Focus(edit_);
  edit_->setCursorPosition(0);
  TypeKeys(edit_, "x");
  EXPECT_EQ(edit_->FontColor(), clBlue);
  // Clearing the state by code has to repaint the font colour at once, without a focus change.
  edit_->SetModifiedState(false);
  EXPECT_EQ(edit_->FontColor(), clBlack);

  edit_->SetColor(clWhite);
  edit_->SetEnabled(false);
  EXPECT_EQ(edit_->Color(), clSilver);
  edit_->SetEnabled(true);
  EXPECT_EQ(edit_->Color(), clWhite);
}

TEST_F(ExtEditOnWindow, LinkLookForAddresses) {
  edit_->SetFontColor(clBlack);
  edit_->SetShowURL(true);
  struct Case {
    const char* text;
    bool link;
  };
  // "@example" is no link because nothing stands before the "@".
  const Case cases[] = {{"joe@example.org", true}, {"@example", false}, {"http://x", true}, {"plain", false}};
  for (const Case& c : cases) {
    edit_->SetText(c.text);
    EXPECT_EQ(edit_->LinkLook(), c.link) << c.text;
    EXPECT_EQ(edit_->font().underline(), c.link) << c.text;
    EXPECT_EQ(edit_->FontColor(), c.link ? clBlue : clBlack) << c.text;
  }
  // Typing turns the look on and off.
  edit_->SetText("joe");
  // With the caret at the end the keys give "joe@x", and two backspaces lead back to "joe".
  edit_->setCursorPosition(3);
  TypeKeys(edit_, "@x");
  EXPECT_TRUE(edit_->LinkLook());
  TypeKeys(edit_, "{BS}{BS}");
  EXPECT_FALSE(edit_->LinkLook());

  // A click on a focused link opens it.
  std::string opened;
  // The opener is one hook shared by all typed edits. It is replaced so that the click starts no
  // browser, and put back for the tests that follow.
  auto saved = TExtEdit::LinkOpener();
  TExtEdit::LinkOpener() = [&opened](const std::string& a) { opened = a; };
  edit_->SetText("http://example.org");
  Focus(edit_);
  QTest::mouseClick(edit_, Qt::LeftButton);
  TExtEdit::LinkOpener() = saved;
  EXPECT_EQ(opened, "http://example.org");
}

TEST_F(ExtEditOnWindow, LabelFollowsTheEdit) {
  edit_->SetLabelMargin(4);
  edit_->SetLabelCaption("Left");
  QLabel* label = edit_->Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(edit_->LabelCaption(), "Left");
  EXPECT_EQ(label->buddy(), edit_);
  EXPECT_TRUE(label->isVisible());

  // Labels wholly to the left are placed by the advance width of their text, the centred ones by
  // the width of the label widget. The two can differ, so both are measured.
  const int w = QFontMetrics(edit_->LabelFont()).horizontalAdvance("Left");
  struct Case {
    TLabelPosition pos;
    int left, top;  // relative to the edit's top-left corner
  };
  const int lw = label->width();
  const int lh = label->height();
  const int ew = 120, eh = 24, m = 4;
  // With the edit at (100, 60), lpBottomLeft gives (0, 24 + 4), so the label stands at (100, 88);
  // lpLeftTopLeft gives (-4, 0), so it stands at (96, 60).
  const Case cases[] = {
      {lpLeftTop, -w - m, 0},
      {lpLeftCenter, -w - m, (eh - lh) / 2},
      {lpLeftBottom, -w - m, eh - lh},
      {lpTopLeft, 0, -lh - m},
      {lpBottomLeft, 0, eh + m},
      {lpLeftTopLeft, -m, 0},
      {lpLeftCenterLeft, -m, (eh - lh) / 2},
      {lpLeftBottomLeft, -m, eh - lh},
      {lpTopCenter, (ew - lw) / 2, -lh - m},
      {lpBottomCenter, (ew - lw) / 2, eh + m},
  };
  for (const Case& c : cases) {
    edit_->SetLabelPosition(c.pos);
    // Both positions are in the window's coordinates, which is why the offset can simply be added.
    EXPECT_EQ(label->pos(), edit_->pos() + QPoint(c.left, c.top)) << c.pos;
  }

  edit_->SetLabelPosition(lpTopLeft);
  edit_->move(150, 90);
  EXPECT_EQ(label->pos(), QPoint(150, 90 - lh - 4));
  edit_->hide();
  EXPECT_FALSE(label->isVisible());
  edit_->show();
  EXPECT_TRUE(label->isVisible());

  edit_->SetFocusLabel(true);
  Focus(edit_);
  EXPECT_TRUE(label->font().bold());
  Focus(other_);
  EXPECT_FALSE(label->font().bold());
}

// The window-placement dialog's fraction edits: real numbers with four
// decimals, unsigned, a label above.
TEST_F(ExtEditOnWindow, FractionEditOfThePlacementDialog) {
  edit_->SetEditType(etFloat);
  edit_->SetPrecision(4);
  edit_->SetText("0.0000");
  edit_->SetLabelPosition(lpTopLeft);
  edit_->SetLabelCaption("Left");
  // Starts at a value no step below produces, so a change handler that never ran is noticed.
  double seen = -1;
  edit_->OnChange = [&seen](TExtEdit& e) { seen = e.GetFloatValue(); };

  edit_->SetFloatValue(0.25);
  EXPECT_EQ(edit_->WindowText(), "0.2500");
  EXPECT_DOUBLE_EQ(seen, 0.25);
  // No margin is set in this test, so the 4 is the default one.
  EXPECT_EQ(edit_->Label()->pos(), QPoint(100, 60 - edit_->Label()->height() - 4));

  Focus(edit_);
  TypeKeys(edit_, ".75");  // replaces the selected value
  EXPECT_EQ(edit_->WindowText(), ".75");
  TypeKeys(edit_, "-");    // unsigned
  Focus(other_);
  // The refused "-" left ".75" as it was; leaving the edit then adds the leading zero and pads to
  // four decimals.
  EXPECT_EQ(edit_->WindowText(), "0.7500");
  EXPECT_DOUBLE_EQ(seen, 0.75);
}

TEST_F(ExtEditOnWindow, FlatLookDrawsItsLine) {
  // Green differs from both the edit's white and the line's red, so each pixel below tells which
  // of the three was painted.
  QPalette pal = window_.palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 0));
  window_.setPalette(pal);
  edit_->SetColor(clWhite);
  edit_->SetFlatLineColor(clRed);
  edit_->SetFlat(true);
  EXPECT_FALSE(edit_->hasFrame());
  EXPECT_EQ(edit_->Color(), RGBColor(0, 128, 0));  // the parent's colour
  const QImage flat = edit_->grab().toImage();
  // In an edit 24 high this is row 22, where the line runs; the next check reads row 4, which must
  // show the background.
  EXPECT_EQ(flat.pixelColor(edit_->width() / 2, edit_->height() - 2), QColor(255, 0, 0));
  EXPECT_EQ(flat.pixelColor(edit_->width() / 2, edit_->height() / 2 - 8), QColor(0, 128, 0));

  edit_->SetFlat(false);
  EXPECT_TRUE(edit_->hasFrame());
  EXPECT_EQ(edit_->Color(), clWhite);
  const QImage framed = edit_->grab().toImage();
  EXPECT_NE(framed.pixelColor(edit_->width() / 2, edit_->height() - 2), QColor(255, 0, 0));
}

TEST_F(ExtEditOnWindow, MouseClicksStayOnTheValue) {
  edit_->SetPrefix("$");
  edit_->SetSuffix(" kg");
  edit_->SetText("12");
  Focus(edit_);
  // One pixel from the left edge lies on the "$" side. Such a click selects the value from
  // position 1 and leaves the prefix out.
  QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(1, edit_->height() / 2));
  EXPECT_EQ(edit_->selectionStart(), 1);
  EXPECT_EQ(edit_->selectedText(), QString("12"));
  // Past the suffix the caret stops at the end of the value: one character of prefix plus two
  // digits gives 3.
  QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(edit_->width() - 2, edit_->height() / 2));
  EXPECT_FALSE(edit_->hasSelectedText());
  EXPECT_EQ(edit_->cursorPosition(), 3);
}

// A password shows one "*" for each character typed.
TEST_F(ExtEditOnWindow, PasswordShowsStars) {
  edit_->SetEditType(etPassword);
  Focus(edit_);
  QTest::keyClicks(edit_, "abc");
  // The focus leaves first, since a caret or focus look would make the two pictures differ.
  Focus(other_);
  EXPECT_EQ(edit_->WindowText(), "abc");
  auto* stars = new TExtEdit(&window_);
  stars->setGeometry(100, 150, 120, 24);
  // Setting a style does not pass on its ownership, so this edit must be gone before the one that
  // lends it.
  stars->setStyle(edit_->style());
  stars->SetText("***");
  stars->show();
  QApplication::processEvents();
  EXPECT_EQ(edit_->grab().toImage(), stars->grab().toImage());
  // Another type shows the text itself again.
  edit_->SetEditType(etString);
  EXPECT_NE(edit_->grab().toImage(), stars->grab().toImage());
  delete stars;  // it borrowed the edit's look
}

TEST_F(ExtEditOnWindow, AutoFocusAndLargeTextHint) {
  edit_->SetAutoFocus(true);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(edit_->mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(edit_, &enter);
  QApplication::processEvents();
  EXPECT_TRUE(edit_->hasFocus());

  // Sixty wide letters cannot fit into 120 pixels, which is the case the hint is for.
  const std::string longText(60, 'w');
  edit_->SetText(longText);
  edit_->SetHintShowLargeText(true);
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit_->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit_, &help);
  EXPECT_EQ(QToolTip::text().toStdString(), longText);
  QToolTip::hideText();
}

// ---- kept value ----------------------------------------------------------------

class ExtEditPersistence : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_ = qgetenv("QX_CONFIG_DIR");
    qputenv("QX_CONFIG_DIR", dir_.path().toLocal8Bit() + "/");
  }
  void TearDown() override {
    // An empty earlier value is treated as not set, so the variable is removed instead of being
    // left empty.
    if (saved_.isEmpty())
      qunsetenv("QX_CONFIG_DIR");
    else
      qputenv("QX_CONFIG_DIR", saved_);
  }
  std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }

  QTemporaryDir dir_;
  QByteArray saved_;
};

TEST_F(ExtEditPersistence, IniFileRoundTrip) {
  const std::string ini = Path("tests_controls.INI");  // the program's name with ".INI"
  {
    // The block ends the writer's life before the edits open the same file.
    TIniFile f(ini);
    f.WriteString("Sizes", "Edit1", "$7.5 kg");
    f.WriteString("Sizes", "Edit2", "@");
    f.WriteString("Sizes", "Edit3", "abc");
  }
  // Local to the test, so the edits still in it are destroyed while the temporary directory and
  // its variable are in place.
  QWidget window;
  // Loaded() comes last because it fetches the kept value under the section and object name set
  // before it. The "1" is what remains when nothing was kept.
  const auto make = [&window](const char* name) {
    auto* e = new TExtEdit(&window);
    e->setObjectName(name);
    e->SetEditType(etFloat);
    e->SetPrecision(2);
    e->SetPrefix("$");
    e->SetSuffix(" kg");
    e->SetText("1");
    e->Persistence().Enable = true;
    e->Persistence().Section = "Sizes";
    e->Loaded();
    return e;
  };
  TExtEdit* e1 = make("Edit1");
  TExtEdit* e2 = make("Edit2");
  TExtEdit* e3 = make("Edit3");
  // The kept text carries prefix and suffix: "$7.5 kg" is read as 7.5 and shown with two decimals.
  EXPECT_EQ(e1->WindowText(), "$7.50 kg");
  EXPECT_EQ(e2->WindowText(), "$1.00 kg");  // "@": nothing kept
  EXPECT_EQ(e3->WindowText(), "$0.00 kg");  // a hand-edited non-number stays out

  e1->SetFloatValue(2.25);
  delete e1;  // the value is kept when the edit goes
  EXPECT_EQ(TIniFile(ini).ReadString("Sizes", "Edit1", ""), "$2.25 kg");
}

TEST_F(ExtEditPersistence, RegistryRoundTrip) {
  QWidget window;
  {
    // The inner block destroys this edit, and that is the moment its value is written.
    TExtEdit e(&window);
    e.setObjectName("Name");
    e.Persistence().Enable = true;
    e.Persistence().Location = plRegistry;
    e.Persistence().Key = "Software\\Quorlix\\Test";
    e.Persistence().Section = "Form";
    e.SetText("Ada");
  }
  TExtEdit back(&window);
  // Name, location, key and section must match those of the first edit, or the value is not found.
  back.setObjectName("Name");
  back.Persistence().Enable = true;
  back.Persistence().Location = plRegistry;
  back.Persistence().Key = "Software\\Quorlix\\Test";
  back.Persistence().Section = "Form";
  back.Loaded();
  EXPECT_EQ(back.WindowText(), "Ada");
  // Switched off so that this edit keeps nothing when it is destroyed.
  back.Persistence().Enable = false;
}

}  // namespace
}  // namespace qx
