#include "engine/equation.h"

#include <cmath>
#include <cstdint>

#include "engine/engine_host.h"
#include "engine/equation_solve.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/format.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

double NodeValues[ChainArraySize];
double NodeKeptValues[ChainArraySize];

std::string VariableNameOf(const VariableObjectX* variable) {
  return variable ? variable->ShortName : std::string();
}

namespace {

constexpr const char* kNoSemicolonText = " END OF STACK REACHED WITHOUT FINDING SEMICOLON.";
constexpr const char* kIllegalOperandText = "ILLEGAL OPERAND IN STACK AT EXECUTION TIME.";

// Fixed notation with Decimals decimals, except for a non-zero value so small
// that fewer than three significant digits would be left (or none at all):
// it gets the decimals it needs for eight, so that it does not read back as
// zero or as a coarse approximation.
std::string PreciseFixedText(double value, int width, int decimals) {
  const double a = std::fabs(value);
  if (a > 0.0 && a < std::pow(10.0, 2 - decimals)) {
    while (decimals < 40 && a * std::pow(10.0, decimals) < 1e7) ++decimals;
  }
  return FixedText(value, width, decimals);
}

void SyntaxErrorMessage(const std::string& name) {
  ShowMessage("Syntax error in equation:  " + name + "\n" + "Check qx.dbg.  Do not save.");
}

// The current model's sample; false when no model is current.
bool CurrentModelPeriods(std::int32_t& first, std::int32_t& last);

}  // namespace

// Operand access for the evaluation at one period.
struct EquationReader {
  EquationObjectX& eq;
  std::int32_t period;

  static std::int32_t Bounded(const VariableObjectX& v, std::int64_t t) {
    // Observations outside 1..Nobs (and outside the series) read the nearest
    // observation that exists.
    std::int64_t hi = Nobs;
    const auto size = static_cast<std::int64_t>(v.Values.size());
    if (hi > size - 1) hi = size - 1;
    if (t > hi) t = hi;
    if (t < 1) t = 1;
    return static_cast<std::int32_t>(t);
  }
  double Current(const TEquationToken& tok) const {
    const VariableObjectX& v = *tok.Variable;
    return v.ValueAt(Bounded(v, static_cast<std::int64_t>(period) + tok.Lag));
  }
  double Kept(const TEquationToken& tok) const {
    const VariableObjectX& v = *tok.Variable;
    return v.SecondValueAt(Bounded(v, period));
  }
  void MathError(engine::MathError err, double arg) { eq.ReportMathError(err, arg); }
};

const char* MathErrorSolutionText(MathError err) {
  switch (err) {
    case MathError::Divide: return "** ZERO DIVIDE **";
    case MathError::PowerLargeExponent: return "** EXPONENTIATION, EXPONENT > 100 **";
    case MathError::PowerNonPositiveBase: return "** EXPONENTIATION, NONPOSITIVE BASE **";
    case MathError::Log: return "** LOG OF ZERO OR NEGATIVE NUMBER **";
    case MathError::Exp: return "** EXP OF NUMBER OVER 100 **";
    case MathError::Sqrt: return "** SQRT OF NEGATIVE NUMBER **";
  }
  return "";
}

const char* MathErrorLogText(MathError err) {
  switch (err) {
    case MathError::Divide: return "DIVIDE BY ZERO ";
    case MathError::PowerLargeExponent: return "EXPONENTIATION, EXPONENT > 100 ";
    case MathError::PowerNonPositiveBase: return "EXPONENTIATION, NONPOSITIVE BASE ";
    case MathError::Log: return "LOG OF ZERO OR NEGATIVE NUMBER ";
    case MathError::Exp: return "EXP OF NUMBER OVER 100 ";
    case MathError::Sqrt: return "SQRT OF NEGATIVE NUMBER ";
  }
  return "";
}

namespace {

// Name of the value sent to the solve trace with a math error ("" for none).
const char* MathErrorTraceName(MathError err) {
  switch (err) {
    case MathError::Divide: return "";
    case MathError::PowerLargeExponent: return "EXPONENTIATION, EXPONENT";
    case MathError::PowerNonPositiveBase: return "EXPONENTIATION, NONPOSITIVE BASE";
    case MathError::Log: return "LOG argument <= 0";
    case MathError::Exp: return "EXP OF NUMBER OVER 100";
    case MathError::Sqrt: return "SQRT OF NEGATIVE NUMBER";
  }
  return "";
}

}  // namespace

// ---- the object --------------------------------------------------------------------

EquationObjectX::EquationObjectX() {
  TypeCode = ObjectType::Equation;
  HelpTopic = "EQS.TXT";
  Tokens[1].Code = TokSemicolon;
}

VariableObjectX* EquationObjectX::LeftHandSide() const {
  if (TokenCount < 1 || Tokens[1].Code != TokVariable) return nullptr;
  return Tokens[1].Variable;
}

void EquationObjectX::TextIn() {
  BasicObject::TextIn();
  ModelTextIn& in = Input();
  solvable_ = false;
  program_.Clear();
  notSolvableReason_ = nullptr;
  TokenCount = 0;

  std::string line = in.ReadLine();
  if (line == ";" || line == " ;" || line == " ; ") {
    Tokens[1] = TEquationToken{};
    Tokens[1].Code = TokSemicolon;
    TokenCount = 1;
    return;
  }

  EquationLexState st;
  st.tokens = Tokens.data();
  st.errorCount = ErrorCount;
  st.largestLag = LargestLag;
  EquationLexHooks hooks;
  hooks.resolveVariable = [](const std::string& text, VariableObjectX*& var, int& lag) {
    const SeriesRef ref = ParseSeriesRef(text);
    if (!ref.Found || !ref.Variable) return false;
    var = ref.Variable;
    lag = ref.Lag;
    return true;
  };
  OperandTexts.clear();
  hooks.onUnrecognized = [this, &st](const std::string& text) {
    // The lexer has just stored the operand's token.
    KeepOperandText(st.tokens[st.tokenCount], text);
    LogLine("***** Unrecognized token in equation.");
    SyntaxErrorMessage(ShortName);
  };

  bool seenEquals = false;
  bool seenSemicolon = false;
  bool seenText = false;
  bool done = false;
  for (;;) {
    // Note lines may stand before the equation's text, empty lines among
    // them; the record then ends at the next record's keyword, which is left
    // for the loader.
    if (!seenEquals && line.find('=') == std::string::npos && IsModelFileKeyword(line)) {
      in.PutBack(line);
      break;
    }
    // After the ";" the record's own lines are notes and empty lines; a
    // keyword there opens the next record (a file written by hand with one
    // empty line, or none, after the equation) and is left for the loader.
    if (seenSemicolon && IsModelFileKeyword(line)) {
      in.PutBack(line);
      break;
    }
    const bool holdsSemicolon = line.find(';') != std::string::npos;
    if (line.find('=') != std::string::npos) seenEquals = true;
    const bool tokenise = seenEquals && !seenSemicolon;
    if (holdsSemicolon) {
      const std::size_t sc = line.find(';');
      std::string rest = line.substr(sc + 1);
      line.resize(sc + 1);
      // Tokens after the end of the chain (a keypad equation may end in a
      // second ";") are no part of the damping part.
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == ';')) rest.erase(0, 1);
      const std::size_t blank = rest.find(' ');
      const std::string dampingText = blank == std::string::npos ? rest : rest.substr(0, blank);
      const std::string critText = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
      double x = 0.0;
      if (ReadNumberText(dampingText, x)) Damping = x;
      if (ReadNumberText(critText, x)) CgtCrit = x;
      if (Damping < 0.01) Damping = 1.0;
    }
    // An empty line ends the record once its text has begun; a text that
    // lacks the "=" ends there too instead of running on into the records
    // after it.
    line = DropLeadingBlanks(line);
    if (line.empty() && seenText && seenEquals) done = true;
    if (!line.empty()) seenText = true;
    if (tokenise) TokenizeEquationLine(line, st, hooks);
    if (holdsSemicolon) seenSemicolon = true;

    if (done) {
      // The line after the empty one belongs to the record too (the writer
      // ends the record with two empty lines), unless it is the next
      // record's keyword.
      if (!in.Eof()) {
        std::string after = in.ReadLine();
        if (IsModelFileKeyword(after)) in.PutBack(std::move(after));
      }
      break;
    }
    if (in.Eof()) break;
    line = in.ReadLine();
  }

  TokenCount = st.tokenCount;
  ErrorCount = st.errorCount;
  if (st.largestLag > LargestLag) LargestLag = st.largestLag;
  if (st.overflow) {
    ++ErrorCount;
    LogLine("***** Equation " + ShortName + " holds more than " +
            std::to_string(MaxEquationTokens) + " tokens; the rest is dropped.");
    SyntaxErrorMessage(ShortName);
  }
}

void EquationObjectX::TextOut() {
  if (ShortName == kReferenceDeleted) return;
  BasicObject::TextOut();
  ModelTextOut& out = Output();
  std::vector<std::string> lines;
  if (TokenCount < 1) {
    // Nothing left of the equation: the empty form, which reads back as a new equation.
    lines.push_back(" ; ");
  } else {
    // The text goes up to the end of the chain, the first ";", so that the
    // damping part follows the ";" the reader takes it after.
    const std::int32_t count = TokenCount;
    for (int i = 1; i < count && i <= MaxEquationTokens; ++i)
      if (Tokens[static_cast<std::size_t>(i)].Code == TokSemicolon) {
        TokenCount = i;
        break;
      }
    FormatEquationLines(*this, lines);
    TokenCount = count;
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) out.WriteLine(lines[i]);
  std::string last = lines.back();
  if (Damping < 1.0 || CgtCrit != DefaultCgtCrit) {
    last += " " + PreciseFixedText(Damping, 10, 3);
    if (CgtCrit != DefaultCgtCrit) last += " " + PreciseFixedText(CgtCrit, 20, 6);
  }
  out.WriteLine(last);
  out.WriteLine("");
  out.WriteLine("");
}

void EquationObjectX::Initialize() {
  for (int i = 1; i <= VariableCount && i <= kMaxVariables; ++i)
    if (BasicObject* v = VariableTable.Base(i)) v->Marked = 0;
  for (int i = 1; i <= ModelCount && i <= kMaxModels; ++i)
    if (BasicObject* m = ModelTable.Base(i)) m->Marked = 0;
  for (int i = 1; i <= EquationCount && i <= kMaxEquations; ++i)
    if (BasicObject* e = EquationTable.Base(i)) {
      e->Marked = 0;
      e->RebuildPending = 0;
    }
  Marked = 1;
  if (VariableObjectX* lhs = LeftHandSide()) lhs->Marked = 1;
}

void EquationObjectX::Compute(bool) {
  std::int32_t first = 0, last = 0;
  if (!CurrentModelPeriods(first, last)) return;
  for (SolvePeriod = first; SolvePeriod <= last; ++SolvePeriod) {
    Solve();
    GlobalTracer->SendInteger("EQX compute " + ShortName, SolvePeriod);
  }
}


void EquationObjectX::DropReferencesTo(BasicObject& gone) {
  BasicObject::DropReferencesTo(gone);
  bool changed = false;
  for (auto& tok : Tokens) {
    if (tok.Variable && static_cast<BasicObject*>(tok.Variable) == &gone) {
      if (tok.Code == TokVariable) {
        // The name stays in the equation, and the next save writes it.
        std::string text = gone.ShortName;
        if (tok.Lag != 0) text += "[" + std::to_string(tok.Lag) + "]";
        KeepOperandText(tok, std::move(text));
      } else if (tok.Code == TokIV || tok.Code == TokLM) {
        tok.Code = TokUnknown;
      }
      tok.Variable = nullptr;
      changed = true;
    }
  }
  // The steps may still read a variable that no token names any more (the
  // editor changed the tokens since the last check).
  if (changed || (gone.TypeCode == ObjectType::Variable &&
                  program_.RefersTo(static_cast<const VariableObjectX&>(gone))))
    program_.Clear();
  if (changed && solvable_) {
    solvable_ = false;
    notSolvableReason_ = "Unrecognized token in equation.";
    skipReported_ = false;
  }
}

const std::string* EquationObjectX::OperandText(const TEquationToken& token) const {
  if (token.Code != TokUnknown || token.Text < 1 || static_cast<std::size_t>(token.Text) > OperandTexts.size())
    return nullptr;
  return &OperandTexts[static_cast<std::size_t>(token.Text - 1)];
}

void EquationObjectX::KeepOperandText(TEquationToken& token, std::string text) {
  token.Code = TokUnknown;
  token.Variable = nullptr;
  token.Lag = 0;
  OperandTexts.push_back(std::move(text));
  token.Text = static_cast<std::int32_t>(OperandTexts.size());
}

bool EquationObjectX::ResolveOperands() {
  bool any = false;
  const int count = TokenCount > MaxEquationTokens ? MaxEquationTokens : TokenCount;
  for (int i = 1; i <= count; ++i) {
    TEquationToken& t = Tokens[static_cast<std::size_t>(i)];
    const std::string* text = OperandText(t);
    if (text == nullptr) continue;
    const SeriesRef ref = ParseSeriesRef(*text);
    if (!ref.Found || ref.Variable == nullptr) continue;
    t.Code = TokVariable;
    t.Variable = ref.Variable;
    t.Lag = ref.Lag;
    t.Text = 0;
    RaiseLargestLag(ref.Lag);
    any = true;
  }
  return any;
}

bool EquationObjectX::UsesVariable(const VariableObjectX& variable) const {
  const int count = TokenCount > MaxEquationTokens ? MaxEquationTokens : TokenCount;
  for (int i = 1; i <= count; ++i)
    if (Tokens[static_cast<std::size_t>(i)].Variable == &variable) return true;
  return false;
}

std::vector<std::string> EquationsUsing(const VariableObjectX& variable) {
  std::vector<std::string> names;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == ObjectType::Equation && static_cast<EquationObjectX*>(o)->UsesVariable(variable))
      names.push_back(o->ShortName);
  return names;
}

std::int32_t EquationObjectX::BuildEvaluationChain(std::string& message) {
  GlobalTracer->SendString("RPN", ShortName);
  ResolveOperands();
  // However a lag was set (read, typed in the editor), the periods it
  // reaches before the first observation are left out of solving.
  for (int i = 1; i <= TokenCount && i <= MaxEquationTokens; ++i) {
    const TEquationToken& t = Tokens[static_cast<std::size_t>(i)];
    if (t.Code == TokVariable) RaiseLargestLag(t.Lag);
  }
  if (TokenCount > MaxEquationTokens) TokenCount = MaxEquationTokens;
  if (TokenCount < 0) TokenCount = 0;
  std::function<void(const std::string&)> log;
  if (LogEnabled) log = [](const std::string& l) { LogLine(l); };
  ChainCheckResult r = BuildChain(Tokens.data(), TokenCount, log);
  ErrorCount = r.errorCount;
  ChainEnd = r.chainEnd;
  message = r.message;

  notSolvableReason_ = nullptr;
  for (int i = 1; i <= ChainEnd; ++i) {
    const TEquationToken& t = Tokens[static_cast<std::size_t>(i)];
    if (t.Code == TokUnknown || (t.Code == TokVariable && t.Variable == nullptr))
      notSolvableReason_ = "Unrecognized token in equation.";
  }
  if (notSolvableReason_ == nullptr) {
    if (ChainEnd == 0)
      notSolvableReason_ = kNoSemicolonText + 1;
    else if (!r.complete || r.errorCount != 0 || TokenCount < 2 || Tokens[2].Code != TokEquals ||
             Tokens[1].Code != TokVariable)
      notSolvableReason_ = "Syntax error in equation.";
  }
  solvable_ = notSolvableReason_ == nullptr;
  skipReported_ = false;
  if (solvable_)
    program_.Build(Tokens.data());
  else
    program_.Clear();
  return ErrorCount;
}

void EquationObjectX::ReportNotSolvable(const char* reason) {
  if (skipReported_) return;
  skipReported_ = true;
  LogLine(std::string("***** ") + reason);
  LogLine("***** Equation " + ShortName + " is not solved.");
  ReportStatus(std::string(reason) + "  Equation " + ShortName + " is not solved.");
}

void EquationObjectX::ReportMathError(MathError err, double arg) {
  LogLine(MathErrorLogText(err));
  ReportStatus(MathErrorSolutionText(err));
  const char* name = MathErrorTraceName(err);
  if (*name) {
    SolveTraceHost& trace = CurrentSolveTraceHost();
    trace.NamedError(name, arg);
    trace.NamedString(ShortName.c_str(), VariableNameOf(LeftHandSide()));
  }
}

std::int32_t EquationObjectX::Solve() { return EvaluateAtModelDate(); }

std::int32_t EquationObjectX::EvaluateAtModelDate() {
  // The usual case: the compiled steps, with every read known to lie inside
  // the series.
  const std::int32_t p = SolvePeriod;
  if (program_.Ready() && (program_.Covers(p, Nobs) || program_.Rebound(p, Nobs))) {
    VariableObjectX& lhs = *program_.LeftHandSide();
    const double old = lhs.Values[static_cast<std::size_t>(p)];
    double nv;
    if (program_.TermCount() > 0) {
      nv = program_.RunSum(p);
    } else {
      EquationReader reader{*this, p};
      nv = program_.Run(p, reader);
    }
    return StoreEquationResult(*this, lhs, p, old, nv);
  }
  return EvaluateByWalk();
}

std::int32_t EquationObjectX::EvaluateByWalk() {
  if (!solvable_) {
    ReportNotSolvable(notSolvableReason_ ? notSolvableReason_ : kNoSemicolonText + 1);
    return 2;
  }
  VariableObjectX& lhs = *Tokens[1].Variable;
  const std::int32_t p = SolvePeriod;
  if (p < 1 || p > Nobs || static_cast<std::size_t>(p) >= lhs.Values.size()) return 2;

  const double old = lhs.Values[static_cast<std::size_t>(p)];
  EquationReader reader{*this, p};
  const ChainValue cv = EvaluateChain(Tokens.data(), reader);
  if (cv.Fault != ChainFault::None) {
    // The chain cannot be evaluated: the equation is left out of solving
    // until it is checked again.
    if (cv.Fault == ChainFault::NoSemicolon) {
      LogLine("100" + std::string(kNoSemicolonText));
      notSolvableReason_ = kNoSemicolonText + 1;
    } else {
      LogLine(std::to_string(cv.FaultCode) + " " + kIllegalOperandText);
      notSolvableReason_ = kIllegalOperandText;
    }
    solvable_ = false;
    program_.Clear();
    skipReported_ = false;
    ReportNotSolvable(notSolvableReason_);
    return 2;
  }
  return StoreEquationResult(*this, lhs, p, old, cv.Value);
}

// ---- text form ---------------------------------------------------------------------

void FormatEquationLines(const EquationObjectX& eq, std::vector<std::string>& lines) {
  std::string cur;
  int column = 1;
  int depth = 0;
  const int count = eq.TokenCount > MaxEquationTokens ? MaxEquationTokens : eq.TokenCount;
  for (int i = 1; i <= count; ++i) {
    const TEquationToken& t = eq.Tokens[static_cast<std::size_t>(i)];
    if (t.Code == TokLeftParen || IsFunctionCode(t.Code)) ++depth;
    if (t.Code == TokPlus && depth == 0) {
      lines.push_back(cur);
      cur = "  ";
      column = 2;
    }
    std::string text;
    switch (t.Code) {
      case TokNumber:
        text = "$C[" + PreciseFixedText(t.Number, 18, 8) + "]";
        break;
      case TokVariable:
        text = VariableNameOf(t.Variable);
        if (t.Lag != 0) text += "[" + std::to_string(t.Lag) + "]";
        break;
      case TokUnknown:
        // Written back as it was read, so that it can resolve again.
        if (const std::string* kept = eq.OperandText(t))
          text = *kept;
        else
          text = std::string(" ") + TokenString(t.Code) + " ";
        break;
      case TokIV:
      case TokLM:
        lines.push_back(cur);
        cur = "  ";
        column = 2;
        text = (t.Code == TokIV ? "IV " : "LM ") + VariableNameOf(t.Variable);
        break;
      default:
        if (t.Code == TokSemicolon && i < eq.ChainEnd)
          text = " = ";
        else
          text = std::string(" ") + TokenString(t.Code) + " ";
        break;
    }
    if (column + static_cast<int>(text.size()) > 70) {
      lines.push_back(cur);
      cur = "     " + text;
      column = 6 + static_cast<int>(text.size());
    } else {
      cur += text;
      column += static_cast<int>(text.size());
    }
    if (t.Code == TokEquals) {
      lines.push_back(cur);
      cur = "     ";
      column = 6;
    }
    if (t.Code == TokRightParen) --depth;
  }
  lines.push_back(cur);
}

std::string TokenText(const TEquationToken& token, bool withValues) {
  std::string s;
  switch (token.Code) {
    case TokNumber:
      s = qx::Format("%.4g", {token.Number});
      break;
    case TokVariable:
      if (withValues && token.Variable) {
        const VariableObjectX& v = *token.Variable;
        const std::int64_t t = static_cast<std::int64_t>(ModelDate) + token.Lag;
        const double value = (t >= 0 && t <= INT32_MAX) ? v.ValueAt(static_cast<std::int32_t>(t)) : 0.0;
        s = "[" + v.FormatValue(value) + "]";
      } else {
        s = VariableNameOf(token.Variable);
        if (token.Lag != 0) s += "[" + std::to_string(token.Lag) + "]";
      }
      break;
    case TokIV:
      s = "IV " + VariableNameOf(token.Variable);
      break;
    case TokLM:
      s = "LM " + VariableNameOf(token.Variable);
      break;
    default:
      s = std::string(" ") + TokenString(token.Code) + " ";
      break;
  }
  if (s.size() > 60) s.resize(60);
  return s;
}

namespace {

bool CurrentModelPeriods(std::int32_t& first, std::int32_t& last) {
  if (!CurrentModel) return false;
  first = CurrentModel->FirstPeriod;
  last = CurrentModel->LastPeriod;
  return true;
}

}  // namespace

}  // namespace qx::engine
