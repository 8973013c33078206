// Evaluation of an equation's right-hand side along its chain (the postfix
// order that the chain builder linked through the tokens' Link fields).
//
// This is the solver's inner loop: no allocation, no text and no logging on
// the way; undefined arithmetic is handed to the reader, which reports it.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/equation_chain.h"
#include "engine/equation_tokens.h"

namespace qx::engine {

// Undefined arithmetic, each with its substitute value.
enum class MathError {
  Divide,                // "/" by |r| <= 1e-5: 100000
  PowerLargeExponent,    // "**" with a base above 0 (too small, or exponent >= 100): 0
  PowerNonPositiveBase,  // "**" with a base at most 0: 0
  Log,                   // "log(" of r <= 1e-5: -14
  Exp,                   // "exp(" of |r| >= 100: 100000
  Sqrt,                  // "sqrt(" of r < 0: 0
};

// Why a chain could not be evaluated.
enum class ChainFault {
  None,
  NoSemicolon,     // the walk ended, left the token range or looped before a ";"
  IllegalOperand,  // a parenthesis (or an unknown code) in the chain
  MissingOperand,  // an operator found no operand of its own before it
};

struct ChainValue {
  ChainFault Fault = ChainFault::None;
  int FaultCode = 0;  // code of the offending token
  int FaultToken = 0; // its index
  double Value = 0.0;
};

// Per-token scratch of the evaluation, indexed by token number.
extern double NodeValues[ChainArraySize];
extern double NodeKeptValues[ChainArraySize];

inline constexpr double kMathEps = 1e-5;

// Walks the chain from token 1 and returns the value that reaches the ";".
// Reader supplies the operands and hears of undefined arithmetic:
//   double Current(const TEquationToken&)   value of a variable token
//   double Kept(const TEquationToken&)      its kept value (read by "E(")
//   void MathError(MathError, double arg)   the argument named in the report
template <class Reader>
ChainValue EvaluateChain(const TEquationToken* tokens, Reader& reader) {
  ChainValue out;
  constexpr int kLast = MaxEquationTokens;

  // First walk: operand values, and each element's predecessor.
  ChainLeft[1] = 0;
  NodeValues[0] = 0.0;
  NodeKeptValues[0] = 0.0;
  int t = 1;
  for (int steps = 0;; ++steps) {
    if (steps > kLast) {
      out.Fault = ChainFault::NoSemicolon;
      return out;
    }
    const TEquationToken& tok = tokens[t];
    double v = 0.0, kept = 0.0;
    if (tok.Code == TokNumber) {
      v = kept = tok.Number;
    } else if (tok.Code == TokVariable) {
      v = reader.Current(tok);
      kept = reader.Kept(tok);
    }
    NodeValues[t] = v;
    NodeKeptValues[t] = kept;
    const int next = tok.Link;
    if (next < 0 || next > kLast) {
      out.Fault = ChainFault::NoSemicolon;
      return out;
    }
    ChainLeft[next] = t;
    if (next == 0) break;
    t = next;
  }

  // Second walk: operators take their operands from the back links, and
  // their result takes the operands' place.
  int d = 1;
  for (int steps = 0;; ++steps) {
    d = tokens[d].Link;
    if (d <= 0 || d > kLast || steps > kLast) {
      out.Fault = ChainFault::NoSemicolon;
      return out;
    }
    const int code = tokens[d].Code;
    if (IsOperandCode(code)) continue;

    if (code == TokSemicolon) {
      out.Value = NodeValues[ChainLeft[d]];
      return out;
    }

    const int right = ChainLeft[d];
    // Index 1 is the left-hand side and 0 lies before it: reaching either means
    // an operator ran out of operands.
    if (right < 2) {
      out.Fault = ChainFault::MissingOperand;
      out.FaultCode = code;
      out.FaultToken = d;
      return out;
    }
    const double r = NodeValues[right];

    if (IsFunctionCode(code)) {
      double res = 0.0;
      switch (code) {
        case TokNeg: res = -r; break;
        case TokAbs: res = std::fabs(r); break;
        case TokLog:
          if (r > kMathEps) {
            res = std::log(r);
          } else {
            res = -14.0;
            reader.MathError(MathError::Log, r);
          }
          break;
        case TokExp:
          if (std::fabs(r) < 100.0) {
            res = std::exp(r);
          } else {
            res = 100000.0;
            reader.MathError(MathError::Exp, r);
          }
          break;
        case TokSqrt:
          if (r >= 0.0) {
            res = std::sqrt(r);
          } else {
            res = 0.0;
            reader.MathError(MathError::Sqrt, r);
          }
          break;
        case TokSqr: res = r * r; break;
        case TokExpect: res = NodeKeptValues[right]; break;
        default:  // "F(": no value, and its argument stays in place
          continue;
      }
      NodeValues[d] = res;
      ChainLeft[d] = ChainLeft[right];
      continue;
    }

    if (code == TokLeftParen || code == TokRightParen || code == TokEquals ||
        !IsOperatorOrFunctionCode(code)) {
      out.Fault = ChainFault::IllegalOperand;
      out.FaultCode = code;
      out.FaultToken = d;
      return out;
    }

    const int left = ChainLeft[right];
    if (left < 2) {
      out.Fault = ChainFault::MissingOperand;
      out.FaultCode = code;
      out.FaultToken = d;
      return out;
    }
    const double l = NodeValues[left];
    double res = 0.0;
    switch (code) {
      case TokPlus: res = l + r; break;
      case TokMinus: res = l - r; break;
      case TokTimes: res = l * r; break;
      case TokDivide:
        if (std::fabs(r) > kMathEps) {
          res = l / r;
        } else {
          res = 100000.0;
          reader.MathError(MathError::Divide, r);
        }
        break;
      case TokPower:
        if (l > kMathEps && r < 100.0) {
          res = std::exp(r * std::log(l));
        } else if (l > 0.0) {
          res = 0.0;
          reader.MathError(MathError::PowerLargeExponent, r);
        } else {
          res = 0.0;
          reader.MathError(MathError::PowerNonPositiveBase, l);
        }
        break;
      case TokMin: res = l >= r ? r : l; break;
      case TokMax: res = l > r ? l : r; break;
      default: break;
    }
    NodeValues[d] = res;
    ChainLeft[d] = ChainLeft[left];
  }
}

}  // namespace qx::engine
