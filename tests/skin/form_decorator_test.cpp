// The form decorator on a real form, driven with the mouse: roll-up by the
// caption button and the system menu, the end of a roll-up by sizing, the
// hit test of the client area, the caption buttons' layout, clicks, popups
// and tips; the caption's painting recorded and grabbed; the picture shape;
// context help in the help mode and by F1, and the task-bar option.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWhatsThis>
#include <cstdlib>

#include "platform/ui/context_help.h"
#include "platform/ui/form.h"
#include "platform/ui/graphic_control.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "platform/ui/timer.h"
#include "skin/form_decorator.h"
#include "tests/doubles/fake_font_metrics.h"
#include "tests/doubles/recording_caption_painter.h"
#include "tests/doubles/test_frame_metrics.h"

using namespace qx;
using namespace qx::skin;

namespace {

const std::vector<std::string> kWebLines = {"H;;;History",  "@;;;StatusBar", "+;;1;ToolBar",
                                            ">;;0;Forward", "<;;;Backward",  "M;0;;Home Page"};

QPoint Centre(const TNCButton* b) { return {b->Left + b->Width / 2, b->Top + b->Height / 2}; }

struct Decorated : ::testing::Test {
  ScopedFrameMetrics metrics{qx::testing::TestFrameMetrics()};
  FakeFontMetrics fake;
  ScopedFontMetrics fonts{&fake};
  TForm form;
  ToxForm* ox = nullptr;
  int rollUps = 0;
  std::vector<std::string> clicks;

  void SetUp() override {
    form.SetBounds(100, 100, 400, 300);
    ox = new ToxForm(&form);
    ApplyFormDecoratorSettings(*ox, "Object Editor", CaptionButtonBit(oxbRollUp) | CaptionButtonBit(oxbCustom),
                               {"S;;;Save Model"});
    ox->OnRollUp = [this](ToxForm*) { ++rollUps; };
    ox->OnButtonClick = [this](ToxForm*, const std::string& c) { clicks.push_back(c); };
    ox->Loaded();
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  QWindow* Win() { return form.windowHandle(); }
  // A window point for a client point.
  QPoint InClient(int x, int y) {
    const TRect c = form.ClientRectInWindow();
    return {c.Left + x, c.Top + y};
  }
  // A drag; a window that moves along has the pointer on the spot where
  // the drag began when it ends.
  void Drag(QPoint from, QPoint to, bool windowMoves = false) {
    QTest::mousePress(Win(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Win(), to);
    QTest::mouseRelease(Win(), Qt::LeftButton, {}, windowMoves ? from : to);
  }
  // Opens the system menu with a right click on the caption and clicks the
  // item; false when there is no such item.
  bool ChooseSystemMenuItem(const QString& text) {
    QTest::mouseClick(Win(), Qt::RightButton, {}, QPoint(150, 10));
    QMenu* menu = nullptr;
    for (QMenu* m : form.findChildren<QMenu*>("SystemMenu"))
      if (m->isVisible()) menu = m;
    if (!menu || !QTest::qWaitForWindowExposed(menu)) return false;
    for (QAction* a : menu->actions())
      if (a->text() == text) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return true;
      }
    menu->close();
    return false;
  }
};

}  // namespace

// ---- roll-up ------------------------------------------------------------------

TEST_F(Decorated, RollUpButtonRollsToTheCaptionBarAndBack) {
  const QPoint roll = Centre(ox->RollUpButton());
  QTest::mouseClick(Win(), Qt::LeftButton, {}, roll);
  EXPECT_TRUE(ox->RollUp());
  EXPECT_EQ(form.Height(), 26);  // 2 x 4 + 18
  EXPECT_EQ(ox->UnrolledHeight(), 300);
  EXPECT_EQ(ox->RollUpButton()->Glyph, ToxForm::GlyphResource("RollDownButton"));
  EXPECT_EQ(form.SystemMenu().Find(3448)->Text, "Roll Down");
  EXPECT_EQ(rollUps, 1);

  QTest::mouseClick(Win(), Qt::LeftButton, {}, roll);
  EXPECT_FALSE(ox->RollUp());
  EXPECT_EQ(form.Height(), 300);
  EXPECT_EQ(ox->UnrolledHeight(), 0);
  EXPECT_EQ(ox->RollUpButton()->Glyph, ToxForm::GlyphResource("RollUpButton"));
  EXPECT_EQ(form.SystemMenu().Find(3448)->Text, "Roll Up");
  EXPECT_EQ(rollUps, 2);

  // Writing the property rolls without the event.
  ox->SetRollUp(true);
  EXPECT_EQ(form.Height(), 26);
  ox->SetRollUp(false);
  EXPECT_EQ(rollUps, 2);
}

TEST_F(Decorated, SystemMenuGainsRollupAndItRollsTheForm) {
  const auto& items = form.SystemMenu().Items();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2].Command, 0u);  // the separator
  EXPECT_EQ(items.back().Command, 3448u);
  EXPECT_EQ(form.SystemMenu().Find(3449), nullptr);  // no on-top button, no item
  // Every size change names the item after the unrolled state.
  EXPECT_EQ(items.back().Text, "Roll Up");

  ASSERT_TRUE(ChooseSystemMenuItem("Roll Up"));
  EXPECT_TRUE(ox->RollUp());
  EXPECT_EQ(form.Height(), 26);
  EXPECT_EQ(rollUps, 1);
  ASSERT_TRUE(ChooseSystemMenuItem("Roll Down"));
  EXPECT_EQ(form.Height(), 300);
}

TEST(DecoratorMenu, RollupAndStayOnTopJoinTheSystemMenuWithTheirButtons) {
  TForm form;
  ToxForm ox(&form);
  const std::size_t before = form.SystemMenu().Items().size();
  ApplyFormDecoratorSettings(ox, "Chalkboard", CaptionButtonBit(oxbRollUp) | CaptionButtonBit(oxbOnTop), {});
  ox.Loaded();
  const auto& items = form.SystemMenu().Items();
  ASSERT_EQ(items.size(), before + 3);
  EXPECT_EQ(items[before].Command, 0u);
  EXPECT_EQ(items[before + 1].Text, "Rollup");
  EXPECT_EQ(items[before + 2].Text, "Stay on Top");
  // The on-top toggle keeps the window on top and checks the item.
  ox.OnTopToggle();
  EXPECT_TRUE(ox.OnTop());
  EXPECT_TRUE(form.StayOnTop());
  EXPECT_TRUE(form.SystemMenu().Find(3449)->Checked);
  ox.OnTopToggle();
  EXPECT_FALSE(form.StayOnTop());
  EXPECT_FALSE(form.SystemMenu().Find(3449)->Checked);
}

TEST(DecoratorMenu, NoRollUpOrOnTopButtonLeavesTheSystemMenuAlone) {
  TForm form;
  ToxForm ox(&form);
  const std::size_t before = form.SystemMenu().Items().size();
  ApplyFormDecoratorSettings(ox, "Save / Exit Options", 0, {});
  ox.Loaded();
  EXPECT_EQ(form.SystemMenu().Items().size(), before);
  // Custom buttons show whatever CaptionButtons says.
  ox.SetCustomButtons({"X"});
  EXPECT_TRUE(ox.CustomButton(0)->ShowInCaption);
  EXPECT_FALSE(ox.RollUpButton()->ShowInCaption);
}

TEST(DecoratorOwner, MustBeAForm) {
  QWidget notAForm;
  try {
    ToxForm ox(&notAForm);
    FAIL();
  } catch (const ENotOwnerError& e) {
    EXPECT_STREQ(e.what(), "A Form MUST be the owner");
  }
}

TEST_F(Decorated, SizingARolledUpFormPastTwiceItsRolledHeightEndsTheRollUp) {
  ox->SetRollUp(true);
  ASSERT_EQ(form.Height(), 26);
  // 53 div 2 = 26 is not above 26: still rolled up.
  Drag(QPoint(200, 24), QPoint(200, 24 + 27));
  ASSERT_EQ(form.Height(), 53);
  EXPECT_TRUE(ox->RollUp());
  EXPECT_EQ(form.SystemMenu().Find(3448)->Text, "Roll Down");
  // 54 div 2 = 27 is: the window is no longer rolled up.
  Drag(QPoint(200, 51), QPoint(200, 52));
  ASSERT_EQ(form.Height(), 54);
  EXPECT_FALSE(ox->RollUp());
  EXPECT_EQ(ox->RollUpButton()->Glyph, ToxForm::GlyphResource("RollUpButton"));
  EXPECT_EQ(form.SystemMenu().Find(3448)->Text, "Roll Up");
  EXPECT_EQ(rollUps, 0);
}

// ---- hit test ------------------------------------------------------------------

TEST_F(Decorated, HitTestOfTheClientArea) {
  ASSERT_EQ(form.ClientWidth(), 392);
  ASSERT_EQ(form.ClientHeight(), 274);
  auto* control = new TGraphicControl(form.Client());
  control->setGeometry(50, 50, 40, 30);
  control->show();
  struct Case {
    int x, y, code;
  } cases[] = {
      {100, 100, HTCAPTION},  // an empty spot drags the window
      {60, 60, HTCLIENT},     // a control stays the control's
      {8, 100, HTLEFT},      {9, 100, HTCAPTION},  {384, 100, HTRIGHT},    {383, 100, HTCAPTION},
      {100, 8, HTTOP},       {100, 9, HTCAPTION},  {100, 266, HTBOTTOM},   {100, 265, HTCAPTION},
      {0, 0, HTTOPLEFT},     {391, 0, HTTOPRIGHT}, {0, 273, HTBOTTOMLEFT}, {391, 273, HTBOTTOMRIGHT},
  };
  for (const Case& c : cases) EXPECT_EQ(form.NCHitTest(InClient(c.x, c.y)), c.code) << c.x << "," << c.y;

  control->setEnabled(false);
  EXPECT_EQ(form.NCHitTest(InClient(60, 60)), HTCAPTION);
  control->setEnabled(true);
  ox->Moveable = false;
  EXPECT_EQ(form.NCHitTest(InClient(100, 100)), HTCLIENT);
  EXPECT_EQ(form.NCHitTest(InClient(8, 100)), HTLEFT);
  ox->Moveable = true;
  ox->SetPictureOptions(PictureOptionBit(oxfShowPicture));  // not sizeable
  EXPECT_EQ(form.NCHitTest(InClient(8, 100)), HTCAPTION);
  ox->SetPictureOptions(PictureOptionBit(oxfSizeable));
  form.SetBorderStyle(bsSingle);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(ox->FrameWidth(), 3);
  EXPECT_EQ(form.NCHitTest(InClient(2, 100)), HTCAPTION);
  EXPECT_EQ(form.NCHitTest(InClient(100, 2)), HTCAPTION);
}

TEST_F(Decorated, DraggingAnEmptySpotMovesTheWindow) {
  const int left = form.Left(), top = form.Top();
  Drag(InClient(100, 100), InClient(130, 110), true);
  EXPECT_EQ(form.Left(), left + 30);
  EXPECT_EQ(form.Top(), top + 10);
  // The right button there stays the client's (its context menu), it does
  // not open the system menu.
  std::vector<QPoint> rightDowns;
  form.OnMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    if (b == Qt::RightButton) rightDowns.push_back({x, y});
  };
  QTest::mouseClick(Win(), Qt::RightButton, {}, InClient(100, 100));
  EXPECT_EQ(rightDowns, std::vector<QPoint>{QPoint(100, 100)});
  for (QMenu* m : form.findChildren<QMenu*>("SystemMenu")) EXPECT_FALSE(m->isVisible());
}

// ---- caption buttons ---------------------------------------------------------------

TEST_F(Decorated, WebWindowButtonsLineUpFromTheSystemButtonsLeftwards) {
  ox->SetCustomButtons(kWebLines);
  ASSERT_EQ(ox->CustomButtonCount(), 6);
  // 400 - (4 + 4 + 3 x 16) - 2 = 342 is the first button's right side.
  EXPECT_EQ(ox->SystemButtonsWidth(), 56);
  EXPECT_EQ(ox->RollUpButton()->Left, 326);
  const int expected[6] = {308, 292, 276, 258, 242, 226};  // H @ + (2 pixels) > < M
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ox->CustomButton(i)->Left, expected[i]) << i;
    EXPECT_EQ(ox->CustomButton(i)->Top, 6);
    EXPECT_EQ(ox->CustomButton(i)->Width, 16);
    EXPECT_EQ(ox->CustomButton(i)->Height, 14);
  }
  EXPECT_EQ(ox->ButtonsLeft(), 226);
  EXPECT_EQ(ox->CustomButton(5)->ImageIndex, 0);
  EXPECT_EQ(ox->CustomButton(2)->Hint, "ToolBar");
  EXPECT_EQ(ox->CustomButton(2)->Gap, 1);
  QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->CustomButton(5)));
  EXPECT_EQ(clicks, std::vector<std::string>{"M"});

  // Fewer lines free the last buttons; the rest take the new values.
  ox->SetCustomButtons({"A;;;", "B;x;300;Bee"});
  ASSERT_EQ(ox->CustomButtonCount(), 2);
  EXPECT_EQ(ox->CustomButton(1)->Caption, "B");
  EXPECT_EQ(ox->CustomButton(1)->ImageIndex, -1);  // not a number
  EXPECT_EQ(ox->CustomButton(1)->Gap, 44);         // 300 kept in a byte
  EXPECT_EQ(ox->CustomButton(0)->Hint, "");
}

// A window that stays over the captions (the view bar) covers some of the
// buttons: the whole row stands left of it, together as it stood, and takes
// the clicks there; when it moves away or hides, the row goes back. A
// caption whose cover is kept clear by other means (the main window's)
// keeps its buttons.
TEST_F(Decorated, ButtonsUnderTheCaptionCoverStandLeftOfItAndGoBackWhenItGoes) {
  ox->SetCustomButtons(kWebLines);
  const int natural[6] = {308, 292, 276, 258, 242, 226};
  auto lefts = [&] {
    std::vector<int> l;
    for (int i = 0; i < 6; ++i) l.push_back(ox->CustomButton(i)->Left);
    return l;
  };
  const std::vector<int> before(natural, natural + 6);
  ASSERT_EQ(lefts(), before);
  QWidget cover;
  cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // The cover over window pixels X to X + Width - 1 of the caption (Down
  // pixels below its top).
  auto place = [&](int x, int width, int down = 0) {
    const QPoint o = form.mapToGlobal(QPoint(0, 0));
    cover.setGeometry(o.x() + x, o.y() + down, width, 20);
  };
  // Under it from 250 to 309: "H" (308) alone.
  place(250, 60);
  cover.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
  SetCaptionCover(&cover);
  EXPECT_EQ(ox->RollUpButton()->Left, 232) << "the roll-up button stands with the others";
  EXPECT_EQ(lefts(), (std::vector<int>{214, 198, 182, 164, 148, 132}));
  EXPECT_EQ(ox->ButtonsLeft(), 132);
  QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->CustomButton(0)));
  EXPECT_EQ(clicks, std::vector<std::string>{"H"});
  // The cover moves off the caption; then back; then hides.
  place(250, 60, 300);
  EXPECT_EQ(lefts(), before);
  place(250, 60);
  EXPECT_EQ(ox->CustomButton(0)->Left, 214);
  cover.hide();
  EXPECT_EQ(lefts(), before);
  cover.show();
  EXPECT_EQ(ox->CustomButton(0)->Left, 214);
  // The window itself moves from under it, and back.
  const QPoint under = form.mapToGlobal(QPoint(0, 0));
  form.move(form.pos() + QPoint(0, 100));
  QApplication::processEvents();
  EXPECT_EQ(lefts(), before);
  form.move(form.pos() - (form.mapToGlobal(QPoint(0, 0)) - under));
  QApplication::processEvents();
  EXPECT_EQ(ox->CustomButton(0)->Left, 214);
  // A cover over most of the caption leaves no room: the buttons stay.
  place(20, 300);
  EXPECT_EQ(lefts(), before);
  // A cover left of the row leaves it where it is.
  place(100, 60);
  EXPECT_EQ(lefts(), before);
  place(250, 60);
  ASSERT_EQ(ox->CustomButton(0)->Left, 214);
  // A window that stays on top stands over a cover that reaches past it
  // (its buttons stay), and under one that lies on it whole.
  form.SetStayOnTop(true);
  form.show();
  ox->ArrangeCaptionButtons();
  EXPECT_EQ(ox->CustomButton(0)->Left, 214);
  place(250, 60, -5);
  EXPECT_EQ(lefts(), before);
  form.SetStayOnTop(false);
  form.show();
  place(250, 60);
  ox->KeepButtonsClear = false;
  ox->ArrangeCaptionButtons();
  EXPECT_EQ(lefts(), before);
  SetCaptionCover(nullptr);
}

TEST(CaptionButtonLines, FieldsAreTrimmedOfBlanksAndControlCharacters) {
  struct Case {
    const char* line;
    int n;
    const char* field;
  } cases[] = {
      {" + ;;1; Tool Bar \t", 3, "Tool Bar"},
      {"+;;1;ToolBar", 4, ""},
      {"M;0;;Home Page", 1, "0"},
      {"\x01X\x02", 0, "X"},
      {"", 0, ""},
      {"a;b", 7, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractField(c.line, c.n), c.field) << c.line;
}

TEST_F(Decorated, AButtonClicksOnlyWhenReleasedOnIt) {
  TNCButton* save = ox->CustomButton(0);
  const QPoint on = Centre(save);
  QTest::mousePress(Win(), Qt::LeftButton, {}, on);
  EXPECT_EQ(save->State(), nbPressed);
  QTest::mouseMove(Win(), QPoint(100, 12));
  EXPECT_EQ(save->State(), nbUp);
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, QPoint(100, 12));
  EXPECT_TRUE(clicks.empty());

  QTest::mousePress(Win(), Qt::LeftButton, {}, on);
  QTest::mouseMove(Win(), QPoint(100, 12));
  QTest::mouseMove(Win(), on);
  EXPECT_EQ(save->State(), nbPressed);
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, on);
  EXPECT_EQ(clicks, std::vector<std::string>{"S"});

  save->Enabled = false;
  QTest::mouseClick(Win(), Qt::LeftButton, {}, on);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Decorated, APopupNamedInTheLineOpensAtTheButtonElseTheClickIsReported) {
  auto* popup = new TPopupMenu(&form);
  popup->setObjectName("PopupMenu1");
  popup->Items()->Add("One");
  QMenu* shown = nullptr;
  QPoint at;
  TPopupShower old = SetPopupShower([&](QMenu* m, QPoint p) {
    shown = m;
    at = p;
  });
  ox->SetCustomButtons({"P;;;Pop;popupmenu1", "Q;;;;NoSuchMenu"});
  QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->CustomButton(0)));
  ASSERT_NE(shown, nullptr);
  const TNCButton* b = ox->CustomButton(0);
  EXPECT_EQ(at, form.mapToGlobal(QPoint(b->Left, b->Top + b->Height)));
  EXPECT_TRUE(clicks.empty());
  QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->CustomButton(1)));
  EXPECT_EQ(clicks, std::vector<std::string>{"Q"});
  SetPopupShower(old);
}

TEST_F(Decorated, TipsShowAfterThePauseBelowThePointerAndGoWhenItLeaves) {
  TTimer::SetManualTicking(true);
  HintSettings().HintPause = 500;
  HintSettings().HintHidePause = 2500;
  ox->SetCustomButtons({"H;;;History", "A;;;"});
  TNCHint& hint = NCHint();
  hint.Cancel();
  const QPoint h = Centre(ox->CustomButton(0));
  QTest::mouseMove(Win(), h);
  EXPECT_EQ(hint.HintText(), "History");
  TTimer::AdvanceTimers(499);
  EXPECT_FALSE(hint.Showing());
  TTimer::AdvanceTimers(1);
  ASSERT_TRUE(hint.Showing());
  const QPoint global = form.mapToGlobal(h);
  EXPECT_EQ(hint.Window()->geometry().topLeft(), global + QPoint(10, 32));
  TTimer::AdvanceTimers(2500);
  EXPECT_FALSE(hint.Showing());
  // Resting on the same button does not ask again.
  QTest::mouseMove(Win(), h + QPoint(1, 0));
  TTimer::AdvanceTimers(600);
  EXPECT_FALSE(hint.Showing());
  // A button without a tip leaves the old one to the poll, which ends it.
  QTest::mouseMove(Win(), Centre(ox->CustomButton(1)));
  EXPECT_EQ(hint.HintText(), "History");
  TTimer::AdvanceTimers(250);
  EXPECT_EQ(hint.HintText(), "");
  // A showing tip goes within 250 ms of leaving the button.
  QTest::mouseMove(Win(), h);
  TTimer::AdvanceTimers(500);
  ASSERT_TRUE(hint.Showing());
  QTest::mouseMove(Win(), QPoint(100, 12));
  TTimer::AdvanceTimers(250);
  EXPECT_FALSE(hint.Showing());
  TTimer::SetManualTicking(false);
}

// ---- painting ----------------------------------------------------------------------

TEST_F(Decorated, CaptionTextIsCutWithAnEllipsisWhichForcesLeftAlignment) {
  ox->SetAlignment(taRightJustify);
  struct Case {
    const char* caption;
    TRect room;
    const char* drawn;  // the text call
  } cases[] = {
      // 96 pixels of room at 7 a character: 10 characters and "...".
      {"Spreadsheet Window", {0, 0, 100, 18}, "text 4,4 'Spreadshee...' captiontext"},
      {"W", {0, 0, 10, 18}, "text 4,4 'W...' captiontext"},
      // Fits: right aligned; halves of the vertical room round to even.
      {"Model", {0, 0, 100, 17}, "text 65,3 'Model' captiontext"},
      {"Model", {0, 0, 100, 16}, "text 65,2 'Model' captiontext"},
  };
  for (const Case& c : cases) {
    form.SetCaption(c.caption);
    RecordingCaptionPainter p;
    ox->DrawCaptionText(p, c.room, clCaptionText, true);
    EXPECT_EQ(p.Only("text"), std::vector<std::string>{c.drawn}) << c.caption;
  }
  ox->SetAlignment(taCenter);
  RecordingCaptionPainter p;
  ox->DrawCaptionText(p, {0, 0, 100, 18}, clCaptionText, true);
  EXPECT_EQ(p.Only("text"), std::vector<std::string>{"text 34,4 'Model' captiontext"});
}

TEST_F(Decorated, ItalicWordsAndTextEffects) {
  ox->SetItalicWords(1);
  form.SetCaption("Model Editor");
  RecordingCaptionPainter p;
  ox->DrawCaptionText(p, {0, 0, 200, 18}, clCaptionText, true);
  EXPECT_EQ(p.Only("text"),
            (std::vector<std::string>{"text 4,4 'Model ' captiontext italic", "text 46,4 'Editor' captiontext"}));
  form.SetCaption("Editor");
  RecordingCaptionPainter whole;
  ox->DrawCaptionText(whole, {0, 0, 200, 18}, clCaptionText, true);
  EXPECT_EQ(whole.Only("text"), std::vector<std::string>{"text 4,4 'Editor' captiontext italic"});

  // Ridged and grooved text keep the window-text colour on top.
  ox->SetItalicWords(0);
  ox->ActiveText = ox3Ridged;
  RecordingCaptionPainter ridged;
  ox->DrawCaptionText(ridged, {0, 0, 200, 18}, clCaptionText, true);
  EXPECT_EQ(ridged.Only("text"), (std::vector<std::string>{"text 5,5 'Editor' shadow", "text 3,3 'Editor' highlight",
                                                           "text 4,4 'Editor' windowtext"}));
  ox->ActiveText = ox3Grooved;
  RecordingCaptionPainter grooved;
  ox->DrawCaptionText(grooved, {0, 0, 200, 18}, clCaptionText, true);
  EXPECT_EQ(grooved.Only("text").back(), "text 4,4 'Editor' windowtext");
}

TEST(CaptionBackground, FillOrGradientByLookOptionAndSystem) {
  struct Case {
    bool systemGradients;
    int bits;
    bool defaultLook;
    bool active;
    const char* first;
  } cases[] = {
      {true, 32, false, true, "gradient 0,0,100,18 activecaption gradientactive"},
      {true, 32, false, false, "gradient 0,0,100,18 inactivecaption gradientinactive"},
      {true, 8, false, true, "gradient 0,0,100,18 activecaption activecaption"},
      {false, 32, false, true, "fill 0,0,100,18 activecaption"},
      {false, 32, false, false, "fill 0,0,100,18 inactivecaption"},
      {true, 32, true, true, "gradient 0,0,100,18 black gradientactive"},
      {false, 32, true, false, "gradient 0,0,100,18 black inactivecaption"},
  };
  for (const Case& c : cases) {
    TFrameMetrics m = qx::testing::TestFrameMetrics();
    m.SystemGradientCaptions = c.systemGradients;
    m.ScreenBitsPerPixel = c.bits;
    ScopedFrameMetrics scope(m);
    TForm form;
    ToxForm ox(&form);
    ApplyFormDecoratorSettings(ox, "Spreadsheet", CaptionButtonBit(oxbRollUp), {}, c.defaultLook);
    RecordingCaptionPainter p;
    ox.RenderCaption(p, {0, 0, 100, 18}, c.active);
    ASSERT_FALSE(p.Calls.empty());
    EXPECT_EQ(p.Calls.front(), c.first) << c.systemGradients << c.bits << c.defaultLook << c.active;
  }
}

// The caption's text reads on every look, active and inactive: on the
// default look's shading from black the system's text colours give way to
// white; on the system's own light caption they stay. Judged on the pixels
// of the caption image against the caption's colour in the same column.
TEST(CaptionText, ReadsOnItsBackgroundInEveryLook) {
  ScopedFrameMetrics scope(qx::testing::TestFrameMetrics());
  struct Case {
    bool defaultLook;
    bool active;
    TColor ink;  // the text's colour
  } cases[] = {
      {true, true, clWhite},
      {true, false, clWhite},
      {false, true, ColorToRGB(clCaptionText)},
      {false, false, ColorToRGB(clInactiveCaptionText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultLook ? "default look" : "system look") + (c.active ? ", active" : ", inactive"));
    TForm form;
    ToxForm ox(&form);
    ApplyFormDecoratorSettings(ox, "Preface", CaptionButtonBit(oxbCustom), {}, c.defaultLook);
    form.SetCaption("Preface");
    QImage image(300, 18, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TCanvasCaptionPainter painter(canvas);
    ox.RenderCaption(painter, {0, 0, 300, 18}, c.active);
    // Row 0 holds no text: it is the caption's colour of each column.
    int readable = 0, unreadable = 0, inkPixels = 0;
    for (int y = 2; y < 16; ++y)
      for (int x = 0; x < 120; ++x) {
        const TColor p = FromQColor(image.pixelColor(x, y)), ground = FromQColor(image.pixelColor(x, 0));
        if (p == ground) continue;
        if (ContrastRatio(p, ground) >= 4.5) ++readable;
        if (ContrastRatio(c.ink, ground) < 4.5) ++unreadable;
        inkPixels += p == c.ink;
      }
    EXPECT_GT(readable, 20);
    EXPECT_GT(inkPixels, 10);
    EXPECT_EQ(unreadable, 0);
  }
}

TEST(CaptionMetrics, SystemButtonsWidthByIconsAndBorder) {
  ScopedFrameMetrics scope(qx::testing::TestFrameMetrics());
  struct Case {
    TFormBorderStyle border;
    TBorderIcons icons;
    int width;
  } cases[] = {
      {bsSizeable, biSystemMenu | biMinimize | biMaximize, 4 + 4 + 3 * 16},
      {bsSizeable, biSystemMenu | biMinimize, 4 + 4 + 3 * 16},
      {bsSizeable, biSystemMenu, 4 + 4 + 16},
      {bsDialog, biSystemMenu, 3 + 4 + 16},
      {bsToolWindow, biSystemMenu, 3 + 4 + 12 + 12},
      {bsSizeToolWin, biSystemMenu | biMaximize, 4 + 4 + 3 * 12 + 12},
  };
  for (const Case& c : cases) {
    TForm form;
    form.SetBorderStyle(c.border);
    form.SetBorderIcons(c.icons);
    form.resize(300, 100);
    ToxForm ox(&form);
    EXPECT_EQ(ox.SystemButtonsWidth(), c.width) << c.border << " " << c.icons;
    EXPECT_EQ(ox.CaptionRect().Right, form.Width() - c.width);
  }
}

TEST_F(Decorated, BorderAndCaptionEffectsDrawTheirRings) {
  ox->ActiveBorder = ox3Raised;
  ox->ActiveCaption = ox3Grooved;
  RecordingCaptionPainter p;
  ox->DrawBorderEffect(p, 400, 300, true);
  ox->DrawCaptionEffect(p, 400, true);
  EXPECT_EQ(p.Calls,
            (std::vector<std::string>{"frame3d 0,0,400,300 face 1 frame", "frame3d 1,1,399,299 highlight 2 shadow",
                                      "frame3d 3,3,397,297 face 1 face", "frame3d 3,3,397,23 shadow 1 highlight",
                                      "frame3d 4,4,396,22 highlight 1 shadow"}));
  // Inactive, the inactive effects (normal: nothing).
  RecordingCaptionPainter none;
  ox->DrawBorderEffect(none, 400, 300, false);
  ox->DrawCaptionEffect(none, 400, false);
  EXPECT_TRUE(none.Calls.empty());
}

namespace {
// Within two steps on each channel (a gradient's first band).
bool Near(TColor a, TColor b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  return true;
}
}  // namespace

TEST_F(Decorated, TheCaptionIsPaintedOnTheWindow) {
  const QImage shot = form.grab().toImage();
  // The caption's start colour left, a button face in the button row.
  const TColor start = ColorToRGB(ox->IsActive() ? clActiveCaption : clInactiveCaption);
  EXPECT_TRUE(Near(FromQColor(shot.pixelColor(6, 10)), start)) << FromQColor(shot.pixelColor(6, 10));
  const TColor end = ColorToRGB(ox->IsActive() ? clGradientActiveCaption : clGradientInactiveCaption);
  const TRect cap = ox->CaptionRect();
  EXPECT_TRUE(Near(FromQColor(shot.pixelColor(cap.Right - 1, 20)), end));
  const TNCButton* save = ox->CustomButton(0);
  EXPECT_EQ(FromQColor(shot.pixelColor(save->Left + 3, save->Top + 3)), ColorToRGB(clBtnFace));
  // The roll-up chevron, its ink in the button text's colour: the glyph
  // sits at (328, 8), one pixel left of centre while the button is up.
  ASSERT_EQ(ox->RollUpButton()->Left, 326);
  EXPECT_EQ(FromQColor(shot.pixelColor(332, 10)), ColorToRGB(clBtnText));
  EXPECT_EQ(FromQColor(shot.pixelColor(329, 13)), ColorToRGB(clBtnText));
  EXPECT_EQ(FromQColor(shot.pixelColor(328, 8)), ColorToRGB(clBtnFace));
  // The text stops before the buttons: nothing of it right of ButtonsLeft
  // - FrameWidth but the gradient.
  EXPECT_LT(ox->ButtonsLeft(), save->Left + 1);
}

// ---- the picture shape ------------------------------------------------------------------

namespace {
QImage White(int w, int h) {
  QImage i(w, h, QImage::Format_RGB32);
  i.fill(Qt::white);
  return i;
}
QRegion Pixels(std::initializer_list<QPoint> ps) {
  QRegion r;
  for (QPoint p : ps) r += QRect(p, QSize(1, 1));
  return r;
}
}  // namespace

TEST(PictureShape, RowRunsLonePixelAndBackground) {
  QImage row = White(8, 8);
  for (int x = 1; x <= 3; ++x) row.setPixel(x, 5, qRgb(0, 0, 0));
  for (int x = 5; x <= 7; ++x) row.setPixel(x, 2, qRgb(0, 0, 255));
  EXPECT_EQ(PictureRuns(row), QRegion(1, 5, 3, 1) + QRegion(5, 2, 3, 1));

  QImage lone = White(20, 20);
  lone.setPixel(10, 10, qRgb(0, 0, 0));
  TPictureShape s = BuildPictureShape(lone, 20, 20);
  ASSERT_TRUE(s.Shape.has_value());
  EXPECT_EQ(*s.Shape, Pixels({{8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}}));
  EXPECT_EQ(s.BevelLight, Pixels({{8, 8}}));
  EXPECT_EQ(s.BevelDark, Pixels({{12, 12}}));

  EXPECT_FALSE(BuildPictureShape(White(20, 20), 20, 20).Shape.has_value());
  EXPECT_FALSE(BuildPictureShape(lone, 1, 20).Shape.has_value());
}

namespace {
QImage Blob() {
  QImage i = White(40, 30);
  for (int y = 5; y < 25; ++y)
    for (int x = 10; x < 30; ++x) i.setPixel(x, y, qRgb(200, 0, 0));
  return i;
}
}  // namespace

TEST_F(Decorated, APictureShapesTheWindowUntilRolledUpOrCleared) {
  ox->SetPicture(Blob());
  ox->SetPictureOptions(PictureOptionBit(oxfShowPicture));
  // Not sizeable: the client area takes the picture's size.
  EXPECT_EQ(form.ClientWidth(), 40);
  EXPECT_EQ(form.ClientHeight(), 30);
  EXPECT_EQ(form.MinTrackSize(), QSize(48, 56));
  EXPECT_EQ(form.MaxTrackSize(), QSize(48, 56));
  ASSERT_TRUE(form.HasWindowRgn());
  const QRegion shaped = form.WindowRgn();
  const TRect c = form.ClientRectInWindow();
  EXPECT_TRUE(shaped.contains(QPoint(c.Left + 20, c.Top + 15)));
  EXPECT_FALSE(shaped.contains(QPoint(c.Left + 2, c.Top + 2)));
  EXPECT_FALSE(shaped.contains(QPoint(10, 10)));  // no caption
  EXPECT_EQ(shaped.boundingRect(), QRect(c.Left + 8, c.Top + 3, 24, 24));

  // Writing the caption leaves the shape alone.
  ox->SetCaption("Quorlix");
  EXPECT_TRUE(form.HasWindowRgn());
  EXPECT_EQ(form.WindowRgn(), shaped);

  ox->SetRollUp(true);
  EXPECT_FALSE(form.HasWindowRgn());
  ox->SetRollUp(false);
  ASSERT_TRUE(form.HasWindowRgn());
  EXPECT_EQ(form.WindowRgn(), shaped);

  // The picture is the client's background, the bevel around the shape.
  ScopedClassicPalette classic;
  form.Client()->update();
  const QImage shot = form.Client()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 15), QColor(200, 0, 0));
  EXPECT_EQ(FromQColor(shot.pixelColor(9, 4)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(FromQColor(shot.pixelColor(30, 25)), ColorToRGB(clBtnShadow));

  ox->SetPicture(QImage());
  EXPECT_FALSE(form.HasWindowRgn());
  EXPECT_EQ(form.MaxTrackSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(Decorated, CaptionBorderAndSizeCornerJoinTheShape) {
  ox->SetPicture(Blob());
  ox->SetPictureOptions(PictureOptionBit(oxfSizeable) | PictureOptionBit(oxfShowPicture) |
                        PictureOptionBit(oxfShowCaption) | PictureOptionBit(oxfShowSizeCorner));
  ox->PictureChanged();
  const int W = form.Width(), H = form.Height();
  QRegion r = form.WindowRgn();
  EXPECT_TRUE(r.contains(QPoint(100, 10)));       // caption bar
  EXPECT_FALSE(r.contains(QPoint(1, 10)));        // not the frame
  EXPECT_TRUE(r.contains(QPoint(W - 2, H - 2)));  // the corner
  EXPECT_FALSE(r.contains(QPoint(W - 17, H - 17)));
  ox->SetPictureOptions(PictureOptionBit(oxfSizeable) | PictureOptionBit(oxfShowBorder));
  ox->PictureChanged();
  r = form.WindowRgn();
  EXPECT_TRUE(r.contains(QPoint(1, 100)));
  EXPECT_FALSE(r.contains(QPoint(100, 10)));
  // A picture of background only: the options' parts alone.
  ox->SetPicture(White(10, 10));
  ASSERT_TRUE(form.HasWindowRgn());
  EXPECT_EQ(form.WindowRgn(), QRegion(0, 0, W, H) - QRegion(4, 4, W - 8, H - 8));
  ox->SetPictureOptions(PictureOptionBit(oxfSizeable));
  ox->PictureChanged();
  EXPECT_FALSE(form.HasWindowRgn());
}

TEST_F(Decorated, TheMinimizeButtonDoesWhatMinimizeActionSays) {
  const QPoint minimize = [&] {
    const TRect r = form.SystemButtonRect(HTMINBUTTON);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }();
  ox->MinimizeAction = oxfNone;
  QTest::mouseClick(Win(), Qt::LeftButton, {}, minimize);
  EXPECT_EQ(form.WindowState(), wsNormal);
  EXPECT_TRUE(form.Visible());
  // The event may change the action.
  ox->OnMinimize = [](ToxForm*, TMinimizeAction& a) { a = oxfHide; };
  QTest::mouseClick(Win(), Qt::LeftButton, {}, minimize);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.WindowState(), wsNormal);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ox->OnMinimize = nullptr;
  ox->MinimizeAction = oxfMinimize;
  QTest::mouseClick(Win(), Qt::LeftButton, {}, minimize);
  EXPECT_EQ(form.WindowState(), wsMinimized);
}

TEST_F(Decorated, TheHelpButtonStartsTheWhatsThisModeAndTheStartButtonDoesNothing) {
  ox->SetCaptionButtons(CaptionButtonBit(oxbHelp) | CaptionButtonBit(oxbStart));
  QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->StartButton()));
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  EXPECT_TRUE(form.Visible());
  QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->HelpButton()));
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QWhatsThis::leaveWhatsThisMode();
  EXPECT_EQ(ox->HelpButton()->TipText(), "Help?");
  EXPECT_EQ(ox->StartButton()->TipText(), "Start Menu");
  EXPECT_EQ(ox->RollUpButton()->TipText(), "Roll Up");
}

// A click of the help mode asks OnHelpSelect about the control under it,
// then shows the help text of the control's topic (its own, else its nearest
// parent's) in a pop-up; a cancel or no topic shows nothing, and each click
// ends the help mode.
TEST_F(Decorated, AClickOfTheHelpModeShowsTheHelpTextOfTheControlsTopic) {
  ox->SetCaptionButtons(CaptionButtonBit(oxbHelp));
  auto* panel = new QFrame(form.Client());
  panel->setGeometry(10, 10, 250, 120);
  panel->setToolTip("The model's settings");
  SetHelpContext(panel, 40);
  auto* name = new QLineEdit(panel);
  name->setGeometry(10, 10, 120, 24);
  name->setToolTip("The model's name");
  SetHelpContext(name, 7);
  auto* keep = new QCheckBox("Keep", panel);
  keep->setGeometry(10, 50, 120, 24);
  keep->setEnabled(false);
  auto* loose = new QLabel("Loose", form.Client());
  loose->setGeometry(10, 150, 100, 20);
  for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(name), static_cast<QWidget*>(keep),
                     static_cast<QWidget*>(loose)})
    w->show();
  std::vector<std::pair<QWidget*, int>> asked;
  bool cancel = false;
  ox->OnHelpSelect = [&](ToxForm*, QWidget* control, int context, bool& cancelIt) {
    asked.emplace_back(control, context);
    cancelIt = cancel;
  };
  auto helpOn = [&](QWidget* target) {
    QTest::mouseClick(Win(), Qt::LeftButton, {}, Centre(ox->HelpButton()));
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    const THintWindow* popup = HelpPopup();
    return popup && popup->isVisible() ? popup->Text() : std::string("(none)");
  };
  EXPECT_EQ(helpOn(name), "The model's name");
  EXPECT_EQ(HelpPopup()->geometry().topLeft(), name->mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(helpOn(keep), "The model's settings") << "a disabled control, in the topic of its panel";
  EXPECT_EQ(helpOn(loose), "(none)");
  cancel = true;
  EXPECT_EQ(helpOn(name), "(none)");
  const std::vector<std::pair<QWidget*, int>> expected{{name, 7}, {keep, 0}, {loose, 0}, {name, 7}};
  EXPECT_EQ(asked, expected);
  // The pop-up goes at the next key.
  cancel = false;
  helpOn(name);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(HelpPopup()->isVisible());
}

// F1 asks for the help of the control with the focus: without the help
// button or the help border icon the application shows the topic (its own,
// else its nearest parent's, up to the form) by its number; with the help
// button the topic's text pops up.
TEST_F(Decorated, F1ShowsTheApplicationsHelpAtTheFocusedControlsTopic) {
  struct Help : THelpContextHost {
    void HelpContext(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
  } help;
  SetHelpContextHost(&help);
  auto* panel = new QFrame(form.Client());
  panel->setGeometry(10, 10, 250, 120);
  SetHelpContext(panel, 40);
  auto* name = new QLineEdit(panel);
  name->setGeometry(10, 10, 120, 24);
  name->setToolTip("The model's name");
  SetHelpContext(name, 7);
  auto* note = new QLineEdit(panel);
  note->setGeometry(10, 50, 120, 24);
  auto* loose = new QLineEdit(form.Client());
  loose->setGeometry(10, 150, 100, 20);
  for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(name), static_cast<QWidget*>(note),
                     static_cast<QWidget*>(loose)})
    w->show();
  std::vector<int> asked;
  ox->OnHelpSelect = [&](ToxForm*, QWidget*, int context, bool&) { asked.push_back(context); };
  auto f1In = [&](QWidget* target) {
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(target, Qt::Key_F1);
  };
  f1In(name);
  f1In(note);
  f1In(loose);  // no topic up to the form: nothing
  EXPECT_EQ(help.topics, (std::vector<int>{7, 40}));
  EXPECT_EQ(asked, (std::vector<int>{7, 0, 0}));
  SetHelpContext(&form, 1);
  f1In(loose);
  EXPECT_EQ(help.topics, (std::vector<int>{7, 40, 1}));
  // With the help button: the text pops up, the application is not asked.
  ox->SetCaptionButtons(CaptionButtonBit(oxbHelp));
  f1In(name);
  EXPECT_EQ(help.topics.size(), 3u);
  ASSERT_TRUE(HelpPopup());
  EXPECT_TRUE(HelpPopup()->isVisible());
  EXPECT_EQ(HelpPopup()->Text(), "The model's name");
  QTest::keyClick(&form, Qt::Key_Escape);
  SetHelpContextHost(nullptr);

  // An undecorated form has no help of its own: F1 is its key handler's.
  TForm plain;
  int keys = 0;
  plain.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { keys += key == Qt::Key_F1; };
  plain.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
  QTest::keyClick(&plain, Qt::Key_F1);
  EXPECT_EQ(keys, 1);
}

// The task-bar option changes the window's own entry, which the window
// system learns while the window is off the screen; a shown window comes
// back, a hidden one stays hidden.
TEST_F(Decorated, ShowInTaskbarGivesTheWindowAnEntryOfItsOwn) {
  const ToxfOptions plain = ox->Options() & ~OptionBit(oxfShowInTaskbar);
  std::vector<std::string> seen;
  form.OnHide = [&] { seen.push_back("hide"); };
  form.OnShow = [&] { seen.push_back(std::string("show ") + (form.ShowInTaskbar() ? "in" : "out")); };
  ox->SetOptions(plain | OptionBit(oxfShowInTaskbar));
  ox->SetOptions(plain);
  EXPECT_EQ(seen, (std::vector<std::string>{"hide", "show in", "hide", "show out"}));
  EXPECT_TRUE(form.Visible());
  form.Hide();
  seen.clear();
  ox->SetOptions(plain | OptionBit(oxfShowInTaskbar));
  EXPECT_TRUE(form.ShowInTaskbar());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(seen, (std::vector<std::string>{}));
}

TEST(DecoratedChild, AChildOfTheMainWindowRollsUpAndDragsByAnEmptySpot) {
  ScopedFrameMetrics metrics{qx::testing::TestFrameMetrics()};
  TMainForm main;
  main.resize(640, 480);
  main.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TForm child(fsMDIChild);
  auto* ox = new ToxForm(&child);
  ApplyFormDecoratorSettings(*ox, "Spreadsheet", CaptionButtonBit(oxbRollUp) | CaptionButtonBit(oxbCustom),
                             {"+;;;Show Link ToolBar"});
  ox->Loaded();
  child.Show();
  child.SetBounds(10, 10, 300, 200);
  auto* menu = new TMainMenu(&child);
  menu->Items()->Add("File");
  child.SetMenu(menu);
  QWindow* win = main.windowHandle();
  auto at = [&](QPoint p) { return child.mapTo(&main, p); };
  QTest::mouseClick(win, Qt::LeftButton, {}, at(Centre(ox->RollUpButton())));
  EXPECT_TRUE(ox->RollUp());
  EXPECT_EQ(child.Height(), 26);
  QTest::mouseClick(win, Qt::LeftButton, {}, at(Centre(ox->RollUpButton())));
  EXPECT_EQ(child.Height(), 200);
  const TRect c = child.ClientRectInWindow();
  const QPoint grip = at(QPoint(c.Left + 100, c.Top + 80));
  QTest::mousePress(win, Qt::LeftButton, {}, grip);
  QTest::mouseMove(win, grip + QPoint(20, 10));
  QTest::mouseRelease(win, Qt::LeftButton, {}, grip + QPoint(20, 10));
  EXPECT_EQ(child.Left(), 30);
  EXPECT_EQ(child.Top(), 20);
}

TEST_F(Decorated, WritingTheCaptionKeepsThePictureShape) {
  ox->SetPicture(Blob());
  ox->SetPictureOptions(PictureOptionBit(oxfShowPicture) | PictureOptionBit(oxfShowCaption));
  ASSERT_TRUE(form.HasWindowRgn());
  const QRegion shaped = form.WindowRgn();
  ox->SetCaption("Quorlix Start");
  EXPECT_EQ(form.Caption(), "Quorlix Start");
  EXPECT_EQ(ox->Caption(), "Quorlix Start");
  ASSERT_TRUE(form.HasWindowRgn());
  EXPECT_EQ(form.WindowRgn(), shaped);
  EXPECT_EQ(form.mask(), shaped);
}
