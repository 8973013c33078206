// Equations: EquationObjectX holds an equation as a fixed array of tokens,
// reads and writes the EQUATION record, checks the tokens and links them into
// their evaluation chain, and evaluates the chain at SolvePeriod with damping
// and the convergence test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/equation_chain.h"
#include "engine/equation_eval.h"
#include "engine/equation_program.h"
#include "engine/equation_tokens.h"

namespace qx::engine {

class VariableObjectX;

// Convergence criterion of an equation that sets none of its own.
inline double DefaultCgtCrit = 1e-5;

// Aligned to cache lines, so that the fields an evaluation touches (from
// the base's Value to the compiled terms) span as few of them as they can.
class alignas(64) EquationObjectX : public BasicObject {
 public:
  EquationObjectX();

  // What each evaluation reads and writes comes first, next to the base's
  // Value: the solver touches few cache lines per equation.
  std::uint8_t Damped = 0;      // damping is in force

 private:
  bool solvable_ = false;  // see IsSolvable()

 public:
  double CgtCrit = DefaultCgtCrit;
  double Damping = 1.0;
  double EffectiveDamping = 1.0;

 private:
  EquationProgram program_;

 public:
  std::int32_t ChainEnd = 0;    // index of the first ";" (set by the check)
  std::int32_t TokenCount = 1;  // a new equation holds one token, ";"
  std::int32_t Cursor = 0;      // the editor's insertion point
  std::string SyntaxMessage;  // at most 80 characters

  // The EQUATION record after the common head.
  void TextIn() override;
  void TextOut() override;

  // Clears the marks of the variables, models and equations in their tables,
  // then marks this equation and its left-hand-side variable.
  void Initialize() override;
  // Solves every period of the current model's sample.
  void Compute(bool redraw) override;
  // EvaluateAtModelDate.
  std::int32_t Solve() override;

  // A variable token whose variable is being freed becomes an unrecognised
  // operand; the equation is then faulty until it is mended.
  void DropReferencesTo(BasicObject& gone) override;

  // The syntax check and the evaluation chain. Returns the error count (also
  // stored in ErrorCount) and the first syntax message; sets ChainEnd.
  virtual std::int32_t BuildEvaluationChain(std::string& message);

  // Evaluates the right-hand side at SolvePeriod, damps, stores the result in
  // the left-hand-side variable and in Value. 1 converged, 2 not converged.
  // A faulty equation is not evaluated: it is reported once per check and
  // answers 2.
  std::int32_t EvaluateAtModelDate();

  // True when the last check found the equation sound: a variable on the
  // left, "=" second, no unrecognised operand, no syntax error and a complete
  // chain. Only such equations are evaluated.
  bool IsSolvable() const { return solvable_; }

  // Left-hand-side variable (token 1), nullptr when token 1 is not a variable.
  VariableObjectX* LeftHandSide() const;

  // The compiled steps that evaluate the chain; built by the check, empty
  // while the equation is faulty or its chain is one only the walk
  // evaluates. Tokens changed after the check take effect (in the steps as
  // in the chain) when the check runs again.
  const EquationProgram& Program() const { return program_; }

 private:
  // Evaluation along the chain: equations the steps do not cover, periods
  // whose reads reach the edges of the series, and faulty equations.
  std::int32_t EvaluateByWalk();
  void ReportNotSolvable(const char* reason);
  void ReportMathError(MathError err, double arg);

  bool skipReported_ = false;
  const char* notSolvableReason_ = nullptr;  // nullptr: never checked
  friend struct EquationReader;

 public:
  // Entries 1..TokenCount are the equation; entry 0 is a spare record. Kept
  // behind every other field, so that what the solver touches on each
  // evaluation shares a few cache lines.
  std::array<TEquationToken, MaxEquationTokens + 1> Tokens{};

  // Texts of unrecognised operands (an undefined name, the name of a deleted
  // variable), so that the equation is written back as it was and finds the
  // variable again once one of that name exists. Tokens refer to them by
  // their Text field.
  std::vector<std::string> OperandTexts;
  // The text of an unrecognised operand token, nullptr when not known.
  const std::string* OperandText(const TEquationToken& token) const;
  // Makes Token an unrecognised operand that keeps Text.
  void KeepOperandText(TEquationToken& token, std::string text);
  // Turns each unrecognised operand whose text now names a variable back
  // into that variable (raising LargestLag for its lag). True when any did.
  bool ResolveOperands();
  // True when a token of the equation refers to Variable.
  bool UsesVariable(const VariableObjectX& variable) const;
};

// The names of the equations that use Variable, in registry order.
std::vector<std::string> EquationsUsing(const VariableObjectX& variable);

// Appends the equation's text lines to Lines: a "+" at depth 0 starts a new
// line, long lines wrap at 70 columns.
void FormatEquationLines(const EquationObjectX& eq, std::vector<std::string>& lines);

// Display text of one token, cut to 60 characters. With values, a variable
// shows its working value at ModelDate + lag instead of its name.
std::string TokenText(const TEquationToken& token, bool withValues);

// The solution-log text of a math error ("** ZERO DIVIDE **" ...).
const char* MathErrorSolutionText(MathError err);
// The diagnostic-log text of a math error ("DIVIDE BY ZERO " ...).
const char* MathErrorLogText(MathError err);

}  // namespace qx::engine
