/*
 * Lays out an equation's tokens as a coloured listing, checks their syntax during the same pass,
 * and answers which objects the equation refers to. Paint is the centre: List leads to it when the
 * canvas is an EquationPaintTarget, and it draws through that interface alone, so the layout does
 * not depend on the device. Besides drawing, it writes SyntaxMessage, ErrorCount and each painted
 * token's edges back into the equation. The token array is used from index 1, and counts are
 * capped at MaxEquationTokens before it is read.
 */
#include "engine/forms/equation_object.h"

#include "engine/forms/equation_editor.h"
#include "engine/model.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"

namespace qx::engine {

void TPaintBoxTarget::FillBackground() {
  TCanvas& c = box_.Canvas();
  c.Brush.Style = bsSolid;
  c.FillRect(c.ClipRect());
}

// Puts the brush colour back after drawing, because Background() and FillBackground() read that
// same brush. Otherwise the next listing would take the last token's back colour for its
// background.
void TPaintBoxTarget::PaintText(int x, int y, const std::string& text, TColor font, TColor back) {
  TCanvas& c = box_.Canvas();
  const TColor brush = c.Brush.Color;
  c.Brush.Color = back;
  c.Brush.Style = bsSolid;
  c.Font.Color = font;
  c.TextOut(x, y, text);
  c.Brush.Color = brush;
}

// Constructor and destructor are defined here because the header only forward declares
// TEquationForm, and the unique_ptr needs the complete type to delete it.
EquationObject::EquationObject() = default;
EquationObject::~EquationObject() = default;

void EquationObject::List(ListCanvas& canvas) {
  if (auto* target = dynamic_cast<EquationPaintTarget*>(&canvas)) Paint(*target);
}

namespace {

bool IsArithmetic(std::int32_t code) {
  return code == TokPlus || code == TokMinus || code == TokTimes || code == TokDivide || code == TokPower;
}

bool IllegalAfterEquals(std::int32_t code) {
  return code == TokEquals || IsArithmetic(code) || code == TokRightParen || code == TokMin || code == TokMax;
}

}  // namespace

void EquationObject::Paint(EquationPaintTarget& target) {
  constexpr int kMargin = 10;
  constexpr int kLine = 16;
  const TColor background = target.Background();
  const bool coloured = background == kListingBlack;
  target.FillBackground();
  const int available = target.TargetWidth() - 13;

  ErrorCount = 0;
  SyntaxMessage.clear();
  std::string chainMessage;
  if (BuildEvaluationChain(chainMessage) != 0) SyntaxMessage = chainMessage;

  // Colours of a normal token at the current depth.
  TColor font = kListingText;
  TColor back = background;
  auto setPlain = [&](TColor f) {
    font = coloured ? f : kListingBlack;
    back = background;
  };
  setPlain(kListingText);

  int x = 3, y = 0, depth = 0;
  bool afterEnd = false;
  const int count = TokenCount < 0 ? 0 : (TokenCount > MaxEquationTokens ? MaxEquationTokens : TokenCount);
  for (int i = 1; i <= count; ++i) {
    TEquationToken& tok = Tokens[static_cast<size_t>(i)];
    const std::int32_t code = tok.Code;
    // A function code opens a level just like a left parenthesis, and a right parenthesis closes
    // one only after it is painted. In "(a)" at the top level all three tokens are therefore
    // painted at depth 1. From depth 3 on, the colour last set stays.
    if (code == TokLeftParen || IsFunctionCode(code)) ++depth;

    if (afterEnd) {
      setPlain(kListingText);
    } else if (depth < 0) {
      font = coloured ? kListingError : kListingBlack;
      back = background;
      SyntaxMessage = "parenthesis mismatch";
      ++ErrorCount;
    } else if (depth == 0) {
      setPlain(kListingText);
    } else if (depth == 1) {
      setPlain(kListingDepth1);
    } else if (depth == 2) {
      setPlain(kListingError);
    }
    TColor tokenFont = font, tokenBack = back;

    // A later fault replaces the message of an earlier one, while ErrorCount adds them up. The
    // colours change for this token only.
    auto fault = [&](const char* message) {
      SyntaxMessage = message;
      ++ErrorCount;
      tokenFont = kListingBlack;
      tokenBack = coloured ? kListingError : background;
    };
    const bool hasNext = i < count;
    const std::int32_t next = hasNext ? Tokens[static_cast<size_t>(i + 1)].Code : 0;
    if (code == TokUnknown) fault("token type -3");
    if (!afterEnd && hasNext && IsOperandCode(code) && IsOperandCode(next)) fault("adjacent variables");
    if (!afterEnd && hasNext && IsArithmetic(code) && IsArithmetic(next)) fault("adjacent operators");
    if (i == 3 && IllegalAfterEquals(code)) fault("illegal symbol after equals");
    if (i == 2 && code != TokEquals) fault("equal sign must come second");

    if ((code == TokPlus && depth == 0) || afterEnd) {
      y += kLine;
      x = 3;
    }
    // Comes after the checks so that the cursor's colours win over the error colours.
    if (i == Cursor) {
      tokenFont = kListingBlack;
      tokenBack = coloured ? kListingCursor : background;
    }

    const std::string text = TokenText(tok, false);
    const int w = target.TextWidth(text);
    if (x + w > available) {
      y += kLine;
      x = 13;
    }
    target.PaintText(x + kMargin, y + kMargin, text, tokenFont, tokenBack);
    // Edges are in target pixels: with x 3 and a text 20 wide, RightX is 3 + 10 + 20 + 1 = 34.
    // They hold only until the tokens or the target's width change.
    tok.RightX = x + kMargin + w + 1;
    tok.BottomY = kMargin + y + target.TextHeight(text) + 1;
    x += w;

    if (code == TokEquals) {
      y += kLine;
      x = 6;
    } else if (code == TokRightParen) {
      --depth;
      if (depth < 0) ++ErrorCount;
    } else if (code == TokSemicolon) {
      afterEnd = true;
    }
  }
  if (depth != 0) {
    SyntaxMessage = "parenthesis mismatch";
    ++ErrorCount;
  }
  if (count == 0 || Tokens[static_cast<size_t>(count)].Code != TokSemicolon) {
    SyntaxMessage = "Does not end with semicolon.";
    ++ErrorCount;
  }
  setPlain(kListingText);
  if (Damping < 1) {
    y += 2 * kLine;
    target.PaintText(13, y + kMargin, "Damping " + FloatToStr(Damping), font, back);
  }
  if (CgtCrit != DefaultCgtCrit) {
    y += kLine;
    target.PaintText(16, y + kMargin, "CgtCrit " + FloatToStr(CgtCrit), font, back);
  }
  if (SyntaxMessage.size() > 80) SyntaxMessage.resize(80);
}

void EquationObject::Specify() {
  if (!EForm) EForm = std::make_unique<TEquationForm>();
  EForm->Equation = this;
  EForm->ShowModal();
}

void EquationObject::CloseForms() {
  if (EForm) EForm->Hide();
}

void EquationObject::ListXref(ListSink& sink) {
  sink.Clear();
  for (BasicObject* o : ObjectsOfType(ObjectType::Model)) {
    auto* m = static_cast<ModelObjectX*>(o);
    for (int i = 0; i < m->MemberCount(); ++i)
      if (m->Member(i) == this) {
        sink.Add(m->ShortName, 2, m);
        // One entry per model is enough, even if the equation is in it more than once.
        break;
      }
  }
  const int count = TokenCount > MaxEquationTokens ? MaxEquationTokens : TokenCount;
  for (int i = 1; i <= count; ++i) {
    const TEquationToken& t = Tokens[static_cast<size_t>(i)];
    if (t.Code == TokVariable && t.Variable != nullptr) sink.Add(t.Variable->ShortName, 4, t.Variable);
  }
}

BasicObject* EquationObject::NextLevel(bool continueWalk, std::int32_t& levelKind) {
  levelKind = 3;
  if (!continueWalk) LevelCursor = 0;
  const int count = TokenCount > MaxEquationTokens ? MaxEquationTokens : TokenCount;
  // LevelCursor keeps the index of the last token looked at. For Y = C + I ; successive calls stop
  // at tokens 1, 3 and 5, and the next one runs to 6 and returns null.
  while (LevelCursor >= 0 && LevelCursor < count) {
    const TEquationToken& t = Tokens[static_cast<size_t>(++LevelCursor)];
    if (t.Code == TokVariable && t.Variable != nullptr) return t.Variable;
  }
  return nullptr;
}

}  // namespace qx::engine
