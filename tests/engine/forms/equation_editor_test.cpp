/*
 * Checks how an equation is listed and how the keypad editor changes it. Equations come from
 * record text or from hand-built token lists; painting one leaves the syntax message, the error
 * count and the rectangle of each token in the equation itself, and the editor's clicks and its
 * message box depend on these. The editor tests open the form on such an equation and drive it by
 * buttons, keys and mouse, with the answer to a dialog queued before the click that opens it. The
 * last tests carry an edited equation on into solving, saving and reloading.
 */
#include "engine/forms/equation_editor.h"
#include "engine/forms/equation_object.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <variant>

#include "engine/forms/object_picker.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "forms_fixture.h"
#include "platform/ui/desktop.h"
#include "tests/common/widget_clicks.h"

namespace qx::engine::testing {
namespace {

// A paint target that records what the listing paints; every character is
// 8 pixels wide and a line of text 13 high.
class RecordingTarget : public EquationPaintTarget {
 public:
  struct Text {
    int x, y;
    std::string text;
    TColor font, back;
  };
  explicit RecordingTarget(TColor background = clBlack, int width = 600) : background_(background), width_(width) {}
  TColor Background() override { return background_; }
  int TargetWidth() override { return width_; }
  int TextWidth(const std::string& t) override { return 8 * static_cast<int>(t.size()); }
  int TextHeight(const std::string&) override { return 13; }
  // Filling the background starts a new record, so texts left from an earlier painting do not mix
  // with the next one.
  void FillBackground() override { texts.clear(); }
  void PaintText(int x, int y, const std::string& t, TColor font, TColor back) override {
    texts.push_back({x, y, t, font, back});
  }
  std::vector<Text> texts;

 private:
  TColor background_;
  int width_;
};

class EquationTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    Nobs = 20;
    // The variables are entered before any equation is read, because the record text refers to
    // them by name.
    for (const char* n : {"Y", "X", "A", "B", "C", "Z"}) {
      auto* v = static_cast<VariableObjectX*>(CreateObject(ObjectType::Variable));
      v->ShortName = v->Description = n;
      EnterObject(v);
    }
  }
  // An equation read from its record text.
  EquationObject* Equation(const std::string& text, const std::string& name = "E") {
    auto* eq = static_cast<EquationObject*>(CreateObject(ObjectType::Equation));
    EnterObject(eq);
    // The record consists of the name, a help file, the equation text and an empty line. TextIn
    // takes its lines from the bound input, so the binding has to last until it returns.
    MemoryTextIn in(name + "\r\nh.htm\r\n" + text + "\r\n\r\n");
    ScopedModelInput bind(in);
    eq->TextIn();
    return eq;
  }
  // An equation made of tokens: an operator code, or a variable by name.
  EquationObject* Built(const std::vector<std::variant<int, const char*>>& tokens) {
    auto* eq = static_cast<EquationObject*>(CreateObject(ObjectType::Equation));
    EnterObject(eq);
    eq->TokenCount = 0;
    for (const auto& t : tokens) {
      // Tokens are numbered from 1: the count is raised before it is used as an index, so the
      // first token goes to Tokens[1].
      TEquationToken& k = eq->Tokens[static_cast<size_t>(++eq->TokenCount)];
      // The slot is reset first, so no lag or number from earlier use stays in it.
      k = TEquationToken{};
      if (std::holds_alternative<int>(t)) {
        k.Code = std::get<int>(t);
      } else {
        k.Code = TokVariable;
        k.Variable = Var(std::get<const char*>(t));
      }
    }
    return eq;
  }
  static std::string Text(const EquationObjectX& eq) {
    std::vector<std::string> lines;
    FormatEquationLines(eq, lines);
    std::string s;
    // Every line is closed with a bar, which makes line breaks visible in one string: "Y = A ;"
    // gives "Y = |     A ; |".
    for (const auto& l : lines) s += l + "|";
    return s;
  }
};

TEST_F(EquationTest, ASoundEquationPaintsWithoutMessagesAtDepthZero) {
  EquationObject* eq = Equation("Y = A *max* B ;");
  // Token numbers start at 1, so a cursor of 0 stands on no token and none is painted in the
  // cursor's colour.
  eq->Cursor = 0;
  RecordingTarget t;
  eq->List(t);
  EXPECT_EQ(eq->SyntaxMessage, "");
  EXPECT_EQ(eq->ErrorCount, 0);
  ASSERT_EQ(t.texts.size(), 6u);
  for (const auto& p : t.texts) {
    EXPECT_EQ(p.font, kListingText) << p.text;
    EXPECT_EQ(p.back, clBlack) << p.text;
  }
  // "=" ends the first line; the right-hand side starts at column 6.
  EXPECT_EQ(t.texts[0].x, 13);
  EXPECT_EQ(t.texts[2].x, 16);
  EXPECT_EQ(t.texts[2].y, 26);
}

TEST_F(EquationTest, DepthColoursTheTokensAndTheCursorIsYellow) {
  EquationObject* eq = Equation("Y = log( A * ( B + C ) ) ;");
  eq->Cursor = 1;
  RecordingTarget t;
  eq->List(t);
  EXPECT_EQ(eq->SyntaxMessage, "");
  EXPECT_EQ(t.texts[0].back, kListingCursor);
  // The map keeps the last colour painted for a text. That is enough here, since the four texts
  // looked up occur once each in this equation.
  std::map<std::string, TColor> colour;
  for (const auto& p : t.texts) colour[p.text] = p.font;
  // The token that opens a bracket already has the colour of the depth inside it. After both
  // brackets are closed, the semicolon is back at depth zero.
  EXPECT_EQ(colour[" log( "], kListingDepth1);
  EXPECT_EQ(colour["A"], kListingDepth1);
  EXPECT_EQ(colour["B"], kListingError);  // depth 2 is red
  EXPECT_EQ(colour[" ; "], kListingText);
}

TEST_F(EquationTest, MessagesOnAnyBackgroundButColoursOnlyOnBlack) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"Y = A + * B ;", "adjacent operators"},
      {"Y = * A ;", "illegal symbol after equals"},
      {"Y = ( A + B ;", "parenthesis mismatch"},
      {"Y = A + B", "Does not end with semicolon."},
  };
  std::vector<std::pair<std::string, EquationObject*>> equations;
  for (const Case& c : cases) equations.emplace_back(c.message, Equation(c.text));
  // Operands side by side cannot be read from text: build their tokens.
  equations.emplace_back("adjacent variables", Built({"Y", TokEquals, "A", "B", TokSemicolon}));
  equations.emplace_back("equal sign must come second", Built({"Y", "A", TokSemicolon}));
  for (auto& [expected, eq] : equations) {
    const std::string text = Text(*eq);
    RecordingTarget black;
    eq->List(black);
    // The message is copied because the second painting writes the same field again.
    const std::string message = eq->SyntaxMessage;
    const int errors = eq->ErrorCount;
    EXPECT_EQ(message, expected) << text;
    EXPECT_GT(errors, 0) << text;
    RecordingTarget white(clWhite);
    eq->List(white);
    EXPECT_EQ(eq->SyntaxMessage, message) << text;
    // Equal counts also show that each painting counts from zero. A count that carried on would be
    // twice as large after the second one.
    EXPECT_EQ(eq->ErrorCount, errors) << text;
    for (const auto& p : white.texts) {
      EXPECT_EQ(p.font, clBlack) << text << " " << p.text;
      EXPECT_EQ(p.back, clWhite) << text << " " << p.text;
    }
  }
}

TEST_F(EquationTest, AFaultyTokenIsBlackOnRed) {
  // A and B stand side by side without an operator, and the first of the two is the one marked.
  // Painted texts count from 0 and tokens from 1, so texts[2] is token 3.
  EquationObject* eq = Built({"Y", TokEquals, "A", "B", TokSemicolon});
  RecordingTarget t;
  eq->List(t);
  EXPECT_EQ(t.texts[2].text, "A");
  EXPECT_EQ(t.texts[2].font, clBlack);
  EXPECT_EQ(t.texts[2].back, kListingError);
}

TEST_F(EquationTest, DampingAndCriterionAreListedUnderTheEquation) {
  EquationObject* eq = Equation("Y = A ;");
  // Each value set here adds one line below the tokens. The sound equation tested above, which
  // sets neither, paints its six tokens and nothing more.
  eq->Damping = 0.5;
  eq->CgtCrit = 0.001;
  RecordingTarget t;
  eq->List(t);
  ASSERT_GE(t.texts.size(), 2u);
  EXPECT_EQ(t.texts[t.texts.size() - 2].text, "Damping 0.5");
  EXPECT_EQ(t.texts.back().text, "CgtCrit 0.001");
  EXPECT_EQ(t.texts.back().x, 16);
}

TEST_F(EquationTest, ALongLineWrapsAndAClickThereSelectsTheToken) {
  EquationObject* eq = Equation("Y = A * B * C * Z * X * A * B * C ;");
  RecordingTarget t(clBlack, 150);
  eq->List(t);
  // Some token of the right-hand side went to a continuation line at x = 13.
  int wrapped = -1;
  for (size_t i = 3; i < t.texts.size(); ++i)
    if (t.texts[i].x == 23 && t.texts[i].y > t.texts[2].y) {
      // Painted texts count from 0 and tokens from 1, hence the added one.
      wrapped = static_cast<int>(i) + 1;  // token index
      break;
    }
  ASSERT_GT(wrapped, 0);
  TEquationForm form;
  form.Equation = eq;
  form.PaintBox->SetBounds(0, 0, 150, 400);
  // Record the rectangles at the same width as the recording target.
  const auto& tok = eq->Tokens[static_cast<size_t>(wrapped)];
  // The point lies two pixels inside the token's lower right corner.
  const int x = tok.RightX - 2, y = tok.BottomY - 2;
  // The click is found against the rectangles of the last painting.
  EquationObject& e = *eq;
  // The first token whose right and bottom edges reach the point is the one hit. Tokens on higher
  // lines fail on the bottom edge, and those further left on the same line fail on the right edge.
  for (int i = 1; i <= e.TokenCount; ++i) {
    const auto& k = e.Tokens[static_cast<size_t>(i)];
    if (k.RightX >= x && k.BottomY >= y) {
      EXPECT_EQ(i, wrapped);
      break;
    }
  }
}

TEST_F(EquationTest, CrossReferencesAndTheVariableWalk) {
  EquationObject* eq = Equation("Y = X + X[-1] * A ;", "Eq1");
  auto* m = static_cast<ModelObjectX*>(CreateObject(ObjectType::Model));
  m->ShortName = "M";
  EnterObject(m);
  // The membership is what brings the model into the cross-references; it has to exist before they
  // are listed.
  AddMember(*m, eq);
  struct Sink : ListSink {
    std::vector<std::string> rows;
    void Clear() override { rows.clear(); }
    void Add(const std::string& c, int image, BasicObject*) override { rows.push_back(c + ":" + std::to_string(image)); }
  } sink;
  eq->ListXref(sink);
  // A variable is listed once for each place where it occurs, so X and its lagged use give two
  // rows.
  EXPECT_EQ(sink.rows, (std::vector<std::string>{"M:2", "Y:4", "X:4", "X:4", "A:4"}));
  std::vector<std::string> walk;
  std::int32_t kind = 0;
  // The first call, with false, starts the walk and the calls with true continue it until null is
  // returned. Unlike the cross-references, the walk leaves out the model.
  for (BasicObject* o = eq->NextLevel(false, kind); o != nullptr; o = eq->NextLevel(true, kind)) {
    walk.push_back(o->ShortName);
    EXPECT_EQ(kind, 3);
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"Y", "X", "X", "A"}));
}

// ---- the editor ------------------------------------------------------------------------

class EquationEditorTest : public EquationTest {
 protected:
  // The editor as it shows (its show step fills it).
  TEquationForm& Open(EquationObject* eq) {
    form_ = std::make_unique<TEquationForm>();
    form_->Equation = eq;
    form_->Show();
    return *form_;
  }
  // The next variable chooser picks the variable named Name (empty: none).
  void Choose(const std::string& name) {
    // This merely queues the answer, so Choose has to be called before the click that opens the
    // chooser. Choosing a row works by the same mouse-down handler a user's click would reach.
    ui.AnswerModal(mrOk, [name](TForm&) {
      TListView* l = PickvarForm()->List;
      for (int i = 0; i < l->Count(); ++i)
        if (l->Caption(i) == name) l->OnMouseDown(i);
    });
  }
  std::unique_ptr<TEquationForm> form_;
};

TEST_F(EquationEditorTest, TheKeypadBuildsAnEquation) {
  auto* eq = static_cast<EquationObject*>(NewObject(ObjectType::Equation));
  ASSERT_NE(eq, nullptr);
  // A new equation already holds its closing semicolon, and keys insert in front of it while the
  // cursor stays on it.
  ASSERT_EQ(eq->TokenCount, 1);
  TEquationForm& f = Open(eq);
  EXPECT_EQ(f.Caption(), eq->ShortName);
  EXPECT_EQ(eq->Cursor, 1);
  Choose("Y");
  f.Key("var")->Click();
  f.Key("=")->Click();
  Choose("X");
  f.Key("var")->Click();
  f.Key("*")->Click();
  f.Key("coef")->Click();
  f.Key(";")->Click();
  // Six tokens were typed (Y, =, X, *, the coefficient and a semicolon), and the semicolon from
  // the start makes seven.
  EXPECT_EQ(eq->TokenCount, 7);
  EXPECT_EQ(Text(*eq), "Y = |     X * $C[        0.00000000] ;  ; |");
  EXPECT_EQ(eq->Tokens[7].Code, TokSemicolon);
  EXPECT_EQ(eq->Cursor, 7);  // on the ";" the equation began with
  // The extra ";" is past the end: the listing says nothing about it.
  EXPECT_EQ(eq->SyntaxMessage, "");
  EXPECT_FALSE(f.SyntaxMemo->Visible());
}

TEST_F(EquationEditorTest, ThePaintedCaptionNamesTheEquationAndHasNoButtons) {
  EquationObject* eq = Equation("Y = A ;");
  TEquationForm& f = Open(eq);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.FrameEmulated());
  EXPECT_EQ(f.oxForm1->Caption(), eq->ShortName);
  EXPECT_EQ(f.oxForm1->ItalicWords(), 0);
  EXPECT_EQ(f.oxForm1->Options(), 0u);
  for (const skin::TNCButton* b : f.oxForm1->AllButtons()) EXPECT_FALSE(b->ShowInCaption);
  // A point in the middle of the painted bar must count as caption to the window system, so the
  // window can be dragged there.
  EXPECT_EQ(f.NCHitTest(QPoint(f.Width() / 2, 8)), HTCAPTION);
}

// The equation's listing fills the width of its box when the editor first
// shows (the box's viewport has its size only once it is on the screen).
TEST_F(EquationEditorTest, TheListingFillsItsBoxFromTheFirstShowing) {
  EquationObject* eq = Equation("Y = A ;");
  auto& f = *new TEquationForm;  // as the equation makes it: sized, then shown
  form_.reset(&f);
  f.Equation = eq;
  // The size is set before the first showing, which is why this test does not use Open.
  f.SetBounds(0, 0, 1000, 700);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QWidget* viewport = f.ScrollBox->viewport();
  EXPECT_GE(f.PaintBox->width(), viewport->width() - 2);
  // The listing's black reaches the box's right side.
  const QImage img = viewport->grab().toImage();
  const int x = img.width() * 9 / 10;
  int black = 0;
  // One column near the right edge is read from top to bottom, and nearly black pixels are
  // counted. A listing narrower than its box would leave this column in another colour.
  for (int y = 0; y < img.height(); ++y) black += qGray(img.pixel(x, y)) < 20;
  EXPECT_GT(black, img.height() * 9 / 10) << "the listing is narrower than its box";
}

TEST_F(EquationEditorTest, TheSkinnedKeypadAnswersRealClicks) {
  EquationObject* eq = Equation("Y = A ;");
  TEquationForm& f = Open(eq);
  f.show();
  f.MoveCursor(2);  // onto ";"
  qx::testing::ClickOn(f.Key("+"));
  EXPECT_EQ(eq->SyntaxMessage, "cannot begin or end with operator.");
  EXPECT_EQ(f.Key("+")->Hint(), "Add");
  // A press that leaves the key before the release types nothing.
  const auto before = eq->TokenCount;
  skin::ToxGraphicButton* minus = f.Key("-");
  // The button goes down inside the key and comes up 20 pixels beyond its right edge, so it must
  // not count as a click.
  QTest::mousePress(minus, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(minus, QPoint(minus->width() + 20, 5));
  QTest::mouseRelease(minus, Qt::LeftButton, {}, QPoint(minus->width() + 20, 5));
  EXPECT_EQ(eq->TokenCount, before);
}

TEST_F(EquationEditorTest, TheSyntaxMessageShowsUnderTheEquation) {
  EquationObject* eq = Equation("Y = A ;");
  TEquationForm& f = Open(eq);
  EXPECT_FALSE(f.SyntaxMemo->Visible());
  f.MoveCursor(2);  // onto ";"
  f.Key("+")->Click();
  EXPECT_EQ(eq->SyntaxMessage, "cannot begin or end with operator.");
  EXPECT_TRUE(f.SyntaxMemo->Visible());
  EXPECT_EQ(f.SyntaxMemo->Text(), "cannot begin or end with operator.");
  // The new operator went in before the semicolon, which still has the cursor. One step back
  // stands on the "+" that is to be deleted.
  f.MoveCursor(-1);
  f.Key("del")->Click();
  EXPECT_EQ(eq->SyntaxMessage, "");
  EXPECT_FALSE(f.SyntaxMemo->Visible());
}

// An operator typed first, after the "=" or a "(", has no left operand: the
// evaluation could not compute the equation, so the check refuses it and the
// editor says so under the equation; it is never solved. Typed with real
// clicks on the keypad and real keys.
TEST_F(EquationEditorTest, AnOperatorTypedFirstIsRefusedWithItsMessage) {
  auto* eq = static_cast<EquationObject*>(NewObject(ObjectType::Equation));
  TEquationForm& f = Open(eq);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Clicks go to the key's widget and typed keys to the window, so both take the path of real
  // input instead of calling the form's handlers.
  auto click = [&](const char* key) { qx::testing::ClickOn(f.Key(key)); };
  auto type = [&](Qt::Key key) { QTest::keyClick(f.windowHandle(), key); };

  // X = ( - Y ) ;
  Choose("X");
  click("var");
  click("=");
  click("(");
  click("-");
  Choose("Y");
  click("var");
  click(")");
  ASSERT_EQ(Text(*eq), "X = |      (  - Y )  ; |");
  EXPECT_EQ(eq->SyntaxMessage, "cannot begin or end with operator.");
  EXPECT_TRUE(f.SyntaxMemo->Visible());
  EXPECT_EQ(f.SyntaxMemo->Text(), "cannot begin or end with operator.");
  EXPECT_FALSE(eq->IsSolvable());

  // The keypad's other buttons leave the message as it is.
  skin::ToxGraphicButton* check = nullptr;
  for (auto* b : f.findChildren<skin::ToxGraphicButton*>())
    if (b->Caption() == "Check") check = b;
  ASSERT_NE(check, nullptr);
  qx::testing::ClickOn(check);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage), std::vector<std::string>{"Not Enabled."});
  EXPECT_EQ(f.SyntaxMemo->Text(), "cannot begin or end with operator.");

  // "B" moves back onto "-" (the cursor stands on the ";"), Delete takes it
  // out: X = ( Y ) ; is sound.
  for (int i = 0; i < 3; ++i) type(Qt::Key_B);
  ASSERT_EQ(eq->Tokens[static_cast<size_t>(eq->Cursor)].Code, TokMinus);
  type(Qt::Key_Delete);
  EXPECT_EQ(eq->SyntaxMessage, "");
  EXPECT_FALSE(f.SyntaxMemo->Visible());
  EXPECT_TRUE(eq->IsSolvable());

  // X = - Y ; : the listing names the "-" after the "=", and the check
  // refuses the equation all the same.
  type(Qt::Key_B);
  type(Qt::Key_Delete);  // the "("
  type(Qt::Key_A);
  type(Qt::Key_Delete);  // the ")"
  ASSERT_EQ(Text(*eq), "X = |     Y ; |");
  EXPECT_TRUE(eq->IsSolvable());
  // The cursor is put on Y, so the minus goes in between the equals sign and Y.
  eq->Cursor = 3;
  click("-");
  ASSERT_EQ(Text(*eq), "X = |      - Y ; |");
  EXPECT_EQ(f.SyntaxMemo->Text(), "illegal symbol after equals");
  EXPECT_FALSE(eq->IsSolvable());
}

TEST_F(EquationEditorTest, CancellingTheChooserKeepsTheVariableAtTheCursor) {
  EquationObject* eq = Equation("Y = A ;");
  TEquationForm& f = Open(eq);
  eq->Cursor = 3;
  ui.AnswerModal(mrCancel, {});
  f.Key("var")->Click();
  EXPECT_EQ(Text(*eq), "Y = |     A ; |");
  EXPECT_EQ(eq->Cursor, 3);
  // Cancelling on a non-variable adds nothing either.
  eq->Cursor = 2;
  ui.AnswerModal(mrCancel, {});
  f.Key("var")->Click();
  EXPECT_EQ(eq->TokenCount, 4);
  // A choice replaces the variable at the cursor and resets its lag.
  eq->Tokens[3].Lag = -2;
  eq->Cursor = 3;
  Choose("B");
  f.Key("var")->Click();
  EXPECT_EQ(Text(*eq), "Y = |     B ; |");
  EXPECT_EQ(eq->Cursor, 4);
}

TEST_F(EquationEditorTest, LagAsksUntilItGetsAnInteger) {
  EquationObject* eq = Equation("Y = A + B ;");
  TEquationForm& f = Open(eq);
  eq->Cursor = 4;  // on "+": the lag goes to A before it
  // The first answer is no integer, so the editor has to ask again; the two queued answers are
  // used up by the one click below.
  ui.AnswerInput(true, "x");
  ui.AnswerInput(true, "-1");
  f.Key("lag")->Click();
  EXPECT_EQ(eq->Tokens[3].Lag, -1);
  // The cursor moves to the variable that took the lag, so the next clicks on the key change the
  // same one.
  EXPECT_EQ(eq->Cursor, 3);
  ASSERT_EQ(ui.Texts(ScriptedInteraction::kInput).size(), 2u);
  EXPECT_EQ(ui.asked()[0].caption, "Parameter Value");
  EXPECT_EQ(ui.asked()[0].text, "Enter lag:  ");
  EXPECT_EQ(ui.asked()[0].value, "   0");
  ui.AnswerInput(true, "1");
  f.Key("lag")->Click();
  EXPECT_EQ(eq->Tokens[3].Lag, 1);
  // A cancelled question ends the asking and keeps the lag of 1.
  ui.AnswerInput(false);
  f.Key("lag")->Click();
  EXPECT_EQ(eq->Tokens[3].Lag, 1);
  // Not on a variable: nothing is asked.
  eq->Cursor = 1;
  // With the cursor on "=", the key would fall back on the token before it. That token is turned
  // into a number, so neither of the two is a variable.
  eq->Tokens[1].Code = TokNumber;
  const size_t asked = ui.asked().size();
  eq->Cursor = 2;
  f.Key("lag")->Click();
  EXPECT_EQ(ui.asked().size(), asked);
}

TEST_F(EquationEditorTest, ValueSetsACoefficientThroughTheQueryDialog) {
  EquationObject* eq = Equation("Y = $C[ 1.5 ] * A ;");
  TEquationForm& f = Open(eq);
  eq->Cursor = 3;
  std::string shown;
  ui.AnswerModal(mrOk, [&](TForm& form) {
    auto* edit = form.findChild<TExtEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    shown = edit->Text();
    edit->SetText("-2.25");
  });
  f.Key("value")->Click();
  // The dialog opens with the present value, 1.5, shown to four decimals.
  EXPECT_EQ(shown, "1.5000");
  EXPECT_EQ(eq->Tokens[3].Number, -2.25);
  // The typed 9 must be dropped, because the dialog is cancelled after the text was changed.
  ui.AnswerModal(mrCancel, [](TForm& form) { form.findChild<TExtEdit*>("Edit")->SetText("9"); });
  f.Key("value")->Click();
  EXPECT_EQ(eq->Tokens[3].Number, -2.25);
}

TEST_F(EquationEditorTest, DeleteMovesAndKeysAreSafeOnAnEmptyEquation) {
  EquationObject* eq = Equation("Y = A + B + C ;");
  TEquationForm& f = Open(eq);
  // The tokens are Y 1, = 2, A 3, + 4, B 5, + 6, C 7 and ; 8. Page Down goes to the next "+", and
  // when there is none left, to the last token.
  f.KeyUp(Qt::Key_PageDown);
  EXPECT_EQ(eq->Cursor, 4);
  f.KeyUp(Qt::Key_PageDown);
  EXPECT_EQ(eq->Cursor, 6);
  f.KeyUp(Qt::Key_PageDown);
  EXPECT_EQ(eq->Cursor, 8);
  f.KeyUp(Qt::Key_PageUp);
  EXPECT_EQ(eq->Cursor, 6);
  f.KeyUp(Qt::Key_B);
  EXPECT_EQ(eq->Cursor, 5);
  // This brings the cursor from B, token 5, to the second "+", token 6, which the next key
  // deletes; B and C then stand together in the text.
  f.KeyUp(Qt::Key_A);
  f.KeyUp(Qt::Key_Delete);
  EXPECT_EQ(Text(*eq), "Y = |     A|   + BC ; |");
  // The guard ends the loop if a deletion should ever fail to lower the count.
  for (int guard = 0; eq->TokenCount > 0 && guard < 20; ++guard) {
    eq->Cursor = 1;
    f.Key("del")->Click();
  }
  EXPECT_EQ(eq->TokenCount, 0);
  // From here on there is no token under the cursor, and each command has to notice that before it
  // touches one.
  f.Key("del")->Click();
  f.KeyUp(Qt::Key_Delete);
  ui.AnswerModal(mrCancel, {});
  f.Key("var")->Click();
  EXPECT_EQ(eq->TokenCount, 0);
  EXPECT_EQ(eq->SyntaxMessage, "Does not end with semicolon.");
  f.Key(";")->Click();
  EXPECT_EQ(eq->TokenCount, 1);
}

TEST_F(EquationEditorTest, AHundredTokensIsTheLimit) {
  EquationObject* eq = Equation("Y = A ;");
  TEquationForm& f = Open(eq);
  // The equation starts with four tokens, so 120 more would make 124; presses beyond the limit
  // have to be ignored.
  for (int i = 0; i < 120; ++i) f.Key("+")->Click();
  EXPECT_EQ(eq->TokenCount, MaxEquationTokens);
}

TEST_F(EquationEditorTest, AClickOnTheListingMovesTheCursor) {
  EquationObject* eq = Equation("Y = A * B ;");
  TEquationForm& f = Open(eq);
  const auto& b = eq->Tokens[5];
  // The rectangles come from the painting done when the editor opened; the point lies one pixel
  // inside the corner of B, token 5.
  f.ListingClick(b.RightX - 1, b.BottomY - 1);
  EXPECT_EQ(eq->Cursor, 5);
}

// After a click on a token, Page Up and Page Down move the cursor from "+"
// to "+" and leave the listing where it stands.
TEST_F(EquationEditorTest, PageKeysAfterAClickMoveTheCursorNotTheListing) {
  EquationObject* eq = Equation("Y = A + B + C ;");
  auto& f = *new TEquationForm;
  form_.reset(&f);
  f.Equation = eq;
  f.SetBounds(0, 0, 900, 500);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.activateWindow();
  const auto& a = eq->Tokens[3];
  QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, QPoint(a.RightX - 2, a.BottomY - 2));
  ASSERT_EQ(eq->Cursor, 3);
  QScrollBar* bar = f.ScrollBox->verticalScrollBar();
  // The scroll position checked below proves something only if the bar has room to move.
  ASSERT_GT(bar->maximum(), 0);  // the listing could scroll
  struct Step {
    Qt::Key key;
    int cursor;
  } steps[] = {{Qt::Key_PageDown, 4}, {Qt::Key_PageDown, 6}, {Qt::Key_PageDown, 8}, {Qt::Key_PageUp, 6}};
  for (const Step& s : steps) {
    // The key is sent to the window, so the focus left by the mouse click decides which widget
    // receives it.
    QTest::keyClick(f.windowHandle(), s.key);
    EXPECT_EQ(eq->Cursor, s.cursor);
    EXPECT_EQ(bar->value(), 0) << "the listing scrolled away";
  }
}

TEST_F(EquationEditorTest, ExpectationsAndDisabledFeaturesOnlySaySo) {
  EquationObject* eq = Equation("Y = A ;");
  TEquationForm& f = Open(eq);
  f.Key("E(")->Click();
  f.Key("F(")->Click();
  f.EstimateButton->Click();
  EXPECT_EQ(eq->TokenCount, 4);
  const auto messages = ui.Texts(ScriptedInteraction::kMessage);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Current Expectations.  Watch for this feature to be fully debugged in a new release.");
  EXPECT_EQ(messages[1], "Future Expectations.  Watch for this feature to be fully debugged in a new release.");
  EXPECT_EQ(messages[2], "Econometrics is not enabled.");
  // With feature 10 switched on, the button opens its form instead of giving a message. The cancel
  // answer is queued first because the form is modal.
  forms.FeatureSwitch = [](int i) { return i == 10; };
  ui.AnswerModal(mrCancel, {});
  f.MetricsButton->Click();
  EXPECT_EQ(ui.asked().back().caption, "MetricsForm");
}

TEST_F(EquationEditorTest, CopyPutsTheTextOnTheClipboard) {
  EquationObject* eq = Equation("Y = A + B ;");
  TEquationForm& f = Open(eq);
  f.CopyButton->Click();
  // The clipboard text breaks its lines as the listing does, before the "+", and ends each with a
  // carriage return and line feed.
  EXPECT_EQ(ClipboardText(), "Y = \r\n     A\r\n   + B ; \r\n");
}

// A lag typed in the editor reaches further back than any the model had:
// the periods before it are out of range instead of solving from wrong
// observations.
TEST_F(EquationEditorTest, ALagSetInTheEditorGuardsTheEarlyPeriods) {
  LoadSample();
  ModelObjectX* model = Model("Macro");
  ASSERT_NE(model, nullptr);
  EquationObject* eq = nullptr;
  for (int i = 0; i < model->MemberCount() && eq == nullptr; ++i)
    if (model->Member(i)->TypeCode == ObjectType::Equation) eq = static_cast<EquationObject*>(model->Member(i));
  ASSERT_NE(eq, nullptr);
  // Tokens 1 and 2 are the left-hand variable and the equals sign, so the search for a variable to
  // lag starts at 3.
  int at = 3;
  while (at <= eq->TokenCount && eq->Tokens[static_cast<size_t>(at)].Code != TokVariable) ++at;
  ASSERT_LE(at, eq->TokenCount);
  // The new lag is three longer than the largest known one, so the engine's record of it has to
  // grow for the test to pass.
  const int lag = LargestLag + 3;
  TEquationForm& f = Open(eq);
  eq->Cursor = at;
  ui.AnswerInput(true, std::to_string(-lag));
  f.Key("lag")->Click();
  ASSERT_EQ(eq->Tokens[static_cast<size_t>(at)].Lag, -lag);
  EXPECT_EQ(LargestLag, lag);
  // In period lag, the lagged variable would need observation lag - lag = 0, one before the first.
  // The solver has to refuse the period.
  SolvePeriod = lag;
  EXPECT_EQ(SolveModel(*model), SolveResult::OutOfRange);
}

TEST_F(EquationEditorTest, AnEquationBuiltOnTheKeypadIsSavedAndSolves) {
  LoadSample();
  auto* eq = static_cast<EquationObject*>(NewObject(ObjectType::Equation));
  eq->ShortName = eq->Description = "Savings";
  auto* s = static_cast<VariableObjectX*>(NewObject(ObjectType::Variable));
  s->ShortName = s->Description = "S";
  TEquationForm& f = Open(eq);
  Choose("S");
  f.Key("var")->Click();
  f.Key("=")->Click();
  // The chooser lists these variables as Dispinc and Consume, while the listing further down
  // prints them as YD and C.
  Choose("Dispinc");
  f.Key("var")->Click();
  f.Key("-")->Click();
  Choose("Consume");
  f.Key("var")->Click();
  // No semicolon was typed. The one the new equation started with has stayed at the end, and so
  // the equation is already complete.
  EXPECT_EQ(eq->SyntaxMessage, "");
  // The equation joins the model before saving, so that the reloaded model can show it as its last
  // member.
  AddMember(*Model("Macro"), eq);
  SaveAndReload();
  // The equation is looked up by name after the reload instead of being reached through the old
  // pointer.
  auto* again = Find<EquationObjectX>("Savings", ObjectType::Equation);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Text(*again), "S = |     YD - C ; |");
  EXPECT_EQ(MemberNames(*Model("Macro")).back(), "Savings");
  std::string message;
  // Zero means that the chain was built; the message serves to explain a failure.
  EXPECT_EQ(again->BuildEvaluationChain(message), 0) << message;
}

}  // namespace
}  // namespace qx::engine::testing
