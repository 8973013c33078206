/*
 * Edits one equation as a row of tokens. Keypad buttons, clicks on the listing and key releases
 * change the Tokens, TokenCount or Cursor of the shared Equation directly, and Repaint then draws
 * it again. Tokens occupy the entries 1..TokenCount; Cursor normally points at one of them, but
 * can stand one past the end after an insertion or a deletion. Equation has to be set before the
 * form is shown, and the handlers do nothing without it. Two small estimation forms with a drawn
 * picture follow at the end.
 */
#include "engine/forms/equation_editor.h"

#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include "controls/number_box.h"
#include "engine/forms/object_picker.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/desktop.h"

namespace qx::engine {

namespace {
TGlobalForm<TEstimateForm> g_estimate;
TGlobalForm<TMetricsForm> g_metrics;
// The key sizes and the row count feed AddKey, the side buttons and DoResize alike, so the layout
// follows when one is changed.
constexpr int kKeyWidth = 52;
constexpr int kKeyHeight = 28;
constexpr int kKeypadRows = 4;

// A skinned command button of the keypad, its caption centred.
skin::ToxGraphicButton* NewKeypadButton(QWidget* parent, const std::string& caption) {
  // The button is a child of the parent widget, and Qt deletes it together with that parent.
  auto* b = new skin::ToxGraphicButton(parent);
  b->SetStyle(skin::bsWin95);
  b->SetCaption(caption);
  b->SetTextX(0);
  b->SetTextY(0);
  return b;
}
}  // namespace

TEquationForm::TEquationForm() {
  oxForm1 = new qx::skin::ToxForm(this);
  qx::skin::ApplyFormDecoratorSettings(*oxForm1, Caption(), 0, {});
  oxForm1->Loaded();
  ScrollBox = new QScrollArea(Client());
  PaintBox = new TPaintBox;
  PaintBox->SetColor(clBlack);
  PaintBox->Canvas().Brush.Color = clBlack;
  ScrollBox->setWidget(PaintBox);
  // The listing is chosen from with the mouse only: the keys (Page Up, Page
  // Down among them) stay with the form, which moves the cursor with them.
  ScrollBox->setFocusPolicy(Qt::NoFocus);
  PaintBox->setFocusPolicy(Qt::NoFocus);
  SyntaxMemo = new TMemo(this);
  SyntaxMemo->setReadOnly(true);
  // Stays hidden until Repaint finds a syntax message to show.
  SyntaxMemo->SetVisible(false);
  HintPanel = new TPanel(this);
  Keypad = new TPanel(this);
  OnHint = [this](const std::string& h) { HintPanel->SetCaption(h); };

  // Set up once here; ValueClick only fills in the text before each use.
  ValueQuery.Caption = "Enter value:";
  ValueQuery.EditType = etFloat;
  ValueQuery.Precision = 4;
  ValueQuery.EditAlign = eaRight;
  ValueQuery.Signed = true;

  // Builds the click handler for a token code. The inner lambda copies the code, because the
  // parameter is gone by the time a key is clicked.
  auto ins = [this](std::int32_t code) { return [this, code] { InsertToken(code); }; };
  AddKey(0, 0, "+", "Add", ins(TokPlus));
  AddKey(1, 0, "-", "Subtract", ins(TokMinus));
  AddKey(2, 0, "*", "Multiply", ins(TokTimes));
  AddKey(3, 0, "/", "Divide", ins(TokDivide));
  AddKey(4, 0, "**", "Exponentiation, X**3 means X*X*X.", ins(TokPower));
  AddKey(5, 0, "(", "left parenthesis", ins(TokLeftParen));
  AddKey(6, 0, ")", "right parenthesis", ins(TokRightParen));
  AddKey(7, 0, "=", "Assignment, X = Y means set X to the value of Y.", ins(TokEquals));
  AddKey(8, 0, ";", "End of Equation", ins(TokSemicolon));
  AddKey(0, 1, "min", "x = y *min* z means x is the minimum of y and z.", ins(TokMin));
  AddKey(1, 1, "max", "x = y *max* z means x is the maximum of y and z.", ins(TokMax));
  AddKey(2, 1, "neg(", "negative, x+neg(y) = x-y", ins(TokNeg));
  AddKey(3, 1, "abs(", "absolute value", ins(TokAbs));
  AddKey(4, 1, "log(", "natural logarithm", ins(TokLog));
  AddKey(5, 1, "exp(", "exponential function", ins(TokExp));
  AddKey(6, 1, "sqrt(", "square root", ins(TokSqrt));
  AddKey(7, 1, "sqr(", "square", ins(TokSqr));
  AddKey(8, 1, "E(", "current expectation", [] {
    qx::ShowMessage("Current Expectations.  Watch for this feature to be fully debugged in a new release.");
  });
  AddKey(9, 1, "F(", "future expectation", [] {
    qx::ShowMessage("Future Expectations.  Watch for this feature to be fully debugged in a new release.");
  });
  AddKey(0, 2, "coef", "Create and Insert Coefficient", [this] { CoefClick(); });
  AddKey(1, 2, "value", "Set value of coefficient", [this] { ValueClick(); });
  AddKey(2, 2, "var", "Insert Variable from List", [this] { VarClick(); });
  AddKey(3, 2, "lag", "Set lag of variable", [this] { LagClick(); });
  AddKey(4, 2, "del", "delete selected item", [this] { DeleteClick(); });
  AddKey(5, 2, "+", "Add", ins(TokPlus));
  AddKey(6, 2, "*", "Multiply", ins(TokTimes));
  // The arguments are the codes of MoveCursor: -2 first token, -1 one left, 1 one right, 2 last
  // token.
  AddKey(0, 3, "|<", "move highlight left", [this] { MoveCursor(-2); });
  AddKey(1, 3, "<", "move highlight left", [this] { MoveCursor(-1); });
  AddKey(2, 3, ">", "move highlight right", [this] { MoveCursor(1); });
  AddKey(3, 3, ">|", "move highlight right", [this] { MoveCursor(2); });

  CopyButton = NewKeypadButton(Keypad, "Copy");
  CopyButton->SetHint("Copy the equation to the clipboard");
  // Ten key columns of 54 pixels plus 8 put this column at 548; the next starts at 644, 6 pixels
  // after these 90-pixel buttons end.
  CopyButton->SetBounds(10 * (kKeyWidth + 2) + 8, 2, 90, kKeyHeight);
  CopyButton->OnClick = [this] { CopyToClipboard(); };
  auto* notEnabled1 = NewKeypadButton(Keypad, "Check");
  auto* notEnabled2 = NewKeypadButton(Keypad, "Print");
  notEnabled1->SetBounds(10 * (kKeyWidth + 2) + 8, 2 + (kKeyHeight + 2), 90, kKeyHeight);
  notEnabled2->SetBounds(10 * (kKeyWidth + 2) + 8, 2 + 2 * (kKeyHeight + 2), 90, kKeyHeight);
  notEnabled1->OnClick = [] { qx::ShowMessage("Not Enabled."); };
  notEnabled2->OnClick = [] { qx::ShowMessage("Not Enabled."); };
  EstimateButton = NewKeypadButton(Keypad, "Estimate");
  MetricsButton = NewKeypadButton(Keypad, "Metrics");
  EstimateButton->SetBounds(10 * (kKeyWidth + 2) + 104, 2, 90, kKeyHeight);
  MetricsButton->SetBounds(10 * (kKeyWidth + 2) + 104, 2 + (kKeyHeight + 2), 90, kKeyHeight);
  EstimateButton->OnClick = [] {
    if (!FeatureOn(10)) return qx::ShowMessage("Econometrics is not enabled.");
    EstimateForm()->ShowModal();
  };
  MetricsButton->OnClick = [] {
    if (!FeatureOn(10)) return qx::ShowMessage("Econometrics is not enabled.");
    MetricsForm()->ShowModal();
  };

  Popup = new TPopupMenu(this);
  Popup->Items()->Add("Help", [] { ShowHelpWindow(); }, "F1");
  // Adding the actions to the form as well lets their shortcuts work while the menu is closed.
  for (QAction* a : Popup->Menu()->actions()) addAction(a);
  PopupMenu = Popup;

  PaintBox->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { ListingClick(x, y); };
  SetKeyPreview(true);
  OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
    KeyUp(key);
  };
  SetBounds(0, 0, ScreenW(), ScreenH());
}

void TEquationForm::AddKey(int column, int row, const std::string& caption, const std::string& hint,
                           std::function<void()> act) {
  // Column 3 of row 1, for example, lands at x = 4 + 3 * 54 = 166 and y = 2 + 30 = 32.
  auto* b = NewKeypadButton(Keypad, caption);
  b->SetHint(hint);
  b->SetBounds(4 + column * (kKeyWidth + 2), 2 + row * (kKeyHeight + 2), kKeyWidth, kKeyHeight);
  // A click must not take the keyboard focus from the form, which handles the cursor keys.
  b->setFocusPolicy(Qt::NoFocus);
  b->OnClick = std::move(act);
  // emplace keeps the first button of a caption. "+" and "*" are added twice; both buttons work,
  // but Key finds the one from row 0.
  Keys.emplace(caption, b);
}

skin::ToxGraphicButton* TEquationForm::Key(const std::string& caption) const {
  auto it = Keys.find(caption);
  // An unknown caption gives nullptr, so callers have to test the result.
  return it != Keys.end() ? it->second : nullptr;
}

// Lays the form out from the bottom up: keypad, hint line, syntax memo, and the listing in what is
// left.
void TEquationForm::DoResize() {
  const int margin = 5;
  const int keypadHeight = kKeypadRows * (kKeyHeight + 2) + 4;
  const int w = ClientWidth(), h = ClientHeight();
  Keypad->SetBounds(margin, h - keypadHeight - margin, w - 2 * margin, keypadHeight);
  HintPanel->SetBounds(margin, h - keypadHeight - margin - 24, w - 2 * margin, 22);
  // A hidden memo takes no height, which gives its 40 pixels to the listing.
  const int memoHeight = SyntaxMemo->Visible() ? 40 : 0;
  SyntaxMemo->SetBounds(margin, h - keypadHeight - margin - 26 - memoHeight, w - 2 * margin, memoHeight);
  // With a client height of 800 and no memo, the keypad takes 124 and the listing gets 800 - 124 -
  // 10 - 28 = 638. On a very small form it keeps 40.
  const int scrollHeight = h - keypadHeight - 2 * margin - 28 - memoHeight;
  ScrollBox->setGeometry(margin, margin, w - 2 * margin, scrollHeight > 40 ? scrollHeight : 40);
  // The listing is as wide as the scroll box shows it. The box's own width
  // counts: its viewport takes its size only when the box is laid out on the
  // screen, after the first sizing.
  const int tall = 1200;
  const int inner = ScrollBox->width() - 2 * ScrollBox->frameWidth();
  // The scroll bar's width is taken off only when the 1200-pixel listing is taller than the box,
  // so that the listing does not run under the bar.
  const int bar =
      ScrollBox->height() - 2 * ScrollBox->frameWidth() < tall ? ScrollBox->verticalScrollBar()->sizeHint().width() : 0;
  const int boxWidth = inner - bar;
  PaintBox->SetBounds(0, 0, boxWidth > 100 ? boxWidth : 100, tall);
  TEngineForm::DoResize();
}

void TEquationForm::DoActivate() {
  TEngineForm::DoActivate();
  SetHelpPage("eq.htm|Equations");
}

void TEquationForm::DoShow() {
  TEngineForm::DoShow();
  if (Equation == nullptr) return;
  SetCaption(Equation->ShortName);
  // Each showing starts at the first token, wherever the cursor was left before.
  Equation->Cursor = 1;
  PaintBox->Canvas().Brush.Color = clBlack;
  HintPanel->SetCaption({});
  // Sizes the listing before Repaint, so that the equation is laid out for the final width.
  DoResize();
  Repaint();
}

void TEquationForm::Repaint() {
  if (Equation == nullptr) return;
  PaintBox->Canvas().Brush.Color = clBlack;
  TPaintBoxTarget target(*PaintBox);
  Equation->List(target);
  // Only schedules the update of the screen; the equation has already been drawn by List above.
  PaintBox->update();
  SyntaxMemo->SetText(Equation->SyntaxMessage);
  const bool show = !Equation->SyntaxMessage.empty();
  // The layout is redone only when the memo appears or disappears; a changed message alone needs
  // no resize.
  if (show != SyntaxMemo->Visible()) {
    SyntaxMemo->SetVisible(show);
    DoResize();
  }
}

// False for an empty equation and when the cursor stands one past the last token, as it does after
// something has been added at the end. Handlers that read the token at the cursor rely on this
// check.
bool TEquationForm::CursorOnToken() const {
  return Equation != nullptr && Equation->TokenCount > 0 && Equation->Cursor >= 1 &&
         Equation->Cursor <= Equation->TokenCount;
}

// Inserts in front of the token at the cursor. A full equation is left unchanged without a
// message, so callers that go on to fill in the token have to make sure that one was added.
void TEquationForm::InsertToken(std::int32_t code) {
  if (Equation == nullptr) return;
  EquationObject& e = *Equation;
  if (e.TokenCount >= MaxEquationTokens || e.TokenCount < 0) return;
  // Brings the cursor into 1..TokenCount + 1; the upper end means appending.
  if (e.Cursor < 1) e.Cursor = 1;
  if (e.Cursor > e.TokenCount + 1) e.Cursor = e.TokenCount + 1;
  e.TokenCount += 1;
  // Copies from the top down, so no entry is overwritten before it has moved. With 5 tokens and
  // the cursor at 3, entries 5, 4 and 3 go to 6, 5 and 4, and entry 3 takes the new code.
  for (int i = e.TokenCount; i > e.Cursor; --i) e.Tokens[static_cast<size_t>(i)] = e.Tokens[static_cast<size_t>(i - 1)];
  // Only the code is set here; callers that insert an operand fill in its variable, lag or number
  // themselves.
  e.Tokens[static_cast<size_t>(e.Cursor)].Code = code;
  // The cursor moves past the new token, so that the next insertion follows it. Callers find the
  // new token at Cursor - 1.
  e.Cursor += 1;
  // Operand codes are negative and still lack their contents at this point; their callers repaint
  // once these are set.
  if (code >= 0) Repaint();
}

void TEquationForm::CoefClick() {
  if (Equation == nullptr) return;
  const int before = Equation->TokenCount;
  InsertToken(TokNumber);
  // An unchanged count means that the equation was full. Without this test the token before the
  // cursor would be overwritten.
  if (Equation->TokenCount != before) {
    TEquationToken& t = Equation->Tokens[static_cast<size_t>(Equation->Cursor - 1)];
    t.Number = 0;
    t.Variable = nullptr;
    t.Lag = 0;
  }
  Repaint();
}

// Replaces the variable at the cursor, or inserts one in front of a token of another kind.
void TEquationForm::VarClick() {
  if (!CursorOnToken()) return;
  EquationObject& e = *Equation;
  const bool onVariable = e.Tokens[static_cast<size_t>(e.Cursor)].Code == TokVariable;
  // Checked before the chooser opens, because a full equation can take a replacement but not a new
  // token.
  if (!onVariable && e.TokenCount >= MaxEquationTokens) return;
  VariableObjectX* chosen = ChooseVariable();
  // Leaving the chooser without a choice changes nothing: the variable at
  // the cursor stays, and no token is added.
  if (chosen != nullptr) {
    // Stepping over the old variable matches what InsertToken does, so in both cases the token to
    // fill is at Cursor - 1.
    if (onVariable)
      e.Cursor += 1;
    else
      InsertToken(TokVariable);
    TEquationToken& t = e.Tokens[static_cast<size_t>(e.Cursor - 1)];
    t.Variable = chosen;
    // A lag entered for the previous variable does not carry over to the new one.
    t.Lag = 0;
    t.Code = TokVariable;
  }
  Repaint();
}

void TEquationForm::LagClick() {
  if (Equation == nullptr || Equation->TokenCount <= 0) return;
  EquationObject& e = *Equation;
  // Tests the index first, since the cursor may be one past the end and Cursor - 1 may be 0, the
  // spare record.
  auto isVar = [&](int i) {
    return i >= 1 && i <= e.TokenCount && e.Tokens[static_cast<size_t>(i)].Code == TokVariable;
  };
  // After a variable has been inserted the cursor stands just behind it; stepping back lets its
  // lag be set at once.
  if (!isVar(e.Cursor) && isVar(e.Cursor - 1)) e.Cursor -= 1;
  if (!isVar(e.Cursor)) return;
  TEquationToken& t = e.Tokens[static_cast<size_t>(e.Cursor)];
  // Asks again, starting from the present lag, until the answer is a whole number or the dialog is
  // cancelled.
  for (;;) {
    std::string answer = IntText(t.Lag, 4);
    if (!qx::InputNumber("Parameter Value", "Enter lag:  ", answer, TNumberKind::Integer)) break;
    int lag = 0;
    if (TryStrToInt(Trim(answer), lag)) {
      t.Lag = lag;
      // The solver leaves out the periods the longest lag reaches before.
      RaiseLargestLag(lag);
      break;
    }
  }
  Repaint();
}

void TEquationForm::ValueClick() {
  if (!CursorOnToken()) return;
  TEquationToken& t = Equation->Tokens[static_cast<size_t>(Equation->Cursor)];
  // Only number tokens have a value to edit; on others the key does nothing.
  if (t.Code != TokNumber) return;
  ValueQuery.Text = FloatToStr(t.Number);
  if (ValueQuery.Execute() == mrOk) {
    double v = 0;
    // A text that is no number keeps the value the coefficient had.
    if (TryStrToFloat(Trim(ValueQuery.Text), v)) t.Number = v;
  }
  Repaint();
}

void TEquationForm::DeleteClick() {
  if (!CursorOnToken()) return;
  EquationObject& e = *Equation;
  // Copies upward from the cursor, so each entry is read before it is overwritten. With 5 tokens
  // and the cursor at 3, entries 4 and 5 move to 3 and 4. The cursor keeps its number and so
  // stands on the token that followed, or one past the end if the last was deleted.
  for (int i = e.Cursor; i < e.TokenCount; ++i) e.Tokens[static_cast<size_t>(i)] = e.Tokens[static_cast<size_t>(i + 1)];
  e.TokenCount -= 1;
  Repaint();
}

void TEquationForm::MoveCursor(int how) {
  if (Equation == nullptr) return;
  EquationObject& e = *Equation;
  switch (how) {
    case -1: e.Cursor = e.Cursor - 1 < 1 ? 1 : e.Cursor - 1; break;
    // In an empty equation this gives 0, as does moving to the last token; InsertToken raises it
    // to 1 again.
    case 1: e.Cursor = e.Cursor + 1 > e.TokenCount ? e.TokenCount : e.Cursor + 1; break;
    case -2: e.Cursor = 1; break;
    default: e.Cursor = e.TokenCount; break;
  }
  Repaint();
}

void TEquationForm::CopyToClipboard() {
  if (Equation == nullptr) return;
  std::vector<std::string> lines;
  FormatEquationLines(*Equation, lines);
  std::string text;
  // Lines end in CR LF, the last one included.
  for (const auto& l : lines) text += l + "\r\n";
  SetClipboardText(text);
}

void TEquationForm::ListingClick(int x, int y) {
  if (Equation == nullptr) return;
  EquationObject& e = *Equation;
  for (int i = 1; i <= e.TokenCount && i <= MaxEquationTokens; ++i) {
    const TEquationToken& t = e.Tokens[static_cast<size_t>(i)];
    // Takes the first token that ends at or to the right of the click and at or below it, which
    // relies on tokens being laid out in reading order. For a click at y = 30, tokens with BottomY
    // 20 are passed over, and those with BottomY 40 are then compared by RightX. If none fits, the
    // cursor stays.
    if (t.RightX >= x && t.BottomY >= y) {
      e.Cursor = i;
      break;
    }
  }
  Repaint();
}

// Cases that only move the cursor break out to the Repaint at the end; those that call DeleteClick
// or MoveCursor return, since these repaint themselves.
void TEquationForm::KeyUp(int key) {
  if (Equation == nullptr) return;
  EquationObject& e = *Equation;
  switch (key) {
    case Qt::Key_Escape:
      // Edits go straight into the equation, so leaving with Escape keeps them.
      SetModalResult(mrOk);
      Close();
      return;
    case Qt::Key_PageUp: {
      // Starts one before the cursor, so that repeated presses do not stick on the same plus sign.
      // In A = B + C + D the cursor goes from 7 to 6, then 4, then 1.
      int i = e.Cursor - 1;
      while (i > 1 && e.Tokens[static_cast<size_t>(i)].Code != TokPlus) --i;
      e.Cursor = i < 1 ? 1 : i;
      break;
    }
    case Qt::Key_PageDown: {
      // The same search to the right: from 1 it stops at 4, 6 and then at the last token, 7.
      int i = e.Cursor + 1;
      while (i < e.TokenCount && e.Tokens[static_cast<size_t>(i)].Code != TokPlus) ++i;
      e.Cursor = i > e.TokenCount ? e.TokenCount : i;
      break;
    }
    case Qt::Key_Delete:
      DeleteClick();
      return;
    case Qt::Key_A:
      return MoveCursor(1);
    case Qt::Key_B:
      return MoveCursor(-1);
    default:
      return;
  }
  Repaint();
}

// ---- placeholder estimation forms ------------------------------------------------------

namespace {

// The placeholder forms' picture: observations scattered about a fitted line.
QLabel* NewEstimationPicture(QWidget* parent) {
  QPixmap picture(280, 140);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::gray, 1));
  p.drawLine(20, 125, 270, 125);
  p.drawLine(20, 125, 20, 10);
  // Fixed points. Pixel rows count downward, so falling y values draw a rising trend.
  const QPointF dots[] = {{35, 110}, {55, 104}, {70, 96},  {92, 99},  {110, 84}, {128, 80}, {150, 72},
                          {168, 60}, {185, 66}, {204, 50}, {222, 44}, {240, 36}, {258, 26}};
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 160));
  for (const QPointF& d : dots) p.drawEllipse(d, 3, 3);
  p.setPen(QPen(QColor(200, 0, 0), 2));
  p.drawLine(QPointF(28, 114), QPointF(266, 24));
  // Painting has to end before the pixmap is handed to the label.
  p.end();
  // The label belongs to the parent widget, which deletes it.
  auto* label = new QLabel(parent);
  label->setPixmap(picture);
  label->setGeometry(10, 10, 280, 140);
  return label;
}

}  // namespace

TEstimateForm::TEstimateForm() {
  SetCaption("EstimateForm");
  SetClientSize(300, 200);
  Picture = NewEstimationPicture(Client());
  ExitButton = new TButton(this, "Exit");
  ExitButton->SetBounds(110, 160, 80, 26);
}

TMetricsForm::TMetricsForm() {
  SetCaption("MetricsForm");
  SetClientSize(300, 200);
  Picture = NewEstimationPicture(Client());
  SpecifyButton = new TButton(this, "Specify");
  EstimateButton = new TButton(this, "Estimate");
  SpecifyButton->SetBounds(60, 160, 80, 26);
  EstimateButton->SetBounds(160, 160, 80, 26);
  // Opens the same form as the editor's own Estimate button, modally on top of this one.
  EstimateButton->OnClick = [] { EstimateForm()->ShowModal(); };
}

TEstimateForm* EstimateForm() { return g_estimate.Get(); }
TMetricsForm* MetricsForm() { return g_metrics.Get(); }

}  // namespace qx::engine
