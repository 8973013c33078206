#include "engine/equation_chain.h"

#include "engine/equation_eval.h"
#include "platform/core/number_text.h"

namespace qx::engine {

std::int32_t ChainLeft[ChainArraySize];
std::int32_t ChainRight[ChainArraySize];

// Row and column 0 are unused so that the classes index the tables directly.
const std::int32_t PairTable[13][13] = {
    {0},
    //   +    -    *    /    **   (    )    ;    min  max  fn   opd
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // +
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // -
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // *
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // /
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // **
    {0, 0, 0, 0, 0, 0, 0, 802, 809, 0, 0, 0, 0},                  // (
    {0, 0, 0, 0, 0, 0, 803, 0, 0, 0, 0, 803, 803},                // )
    {0, 809, 809, 809, 809, 809, 0, 809, 0, 809, 809, 0, 0},      // ;
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // *min*
    {0, 801, 801, 801, 801, 801, 0, 802, 809, 801, 801, 0, 0},    // *max*
    {0, 804, 804, 804, 804, 804, 0, 804, 809, 804, 804, 0, 0},    // function
    {0, 0, 0, 0, 0, 0, 805, 0, 0, 0, 0, 805, 805},                // operand
};

const std::int32_t PrecedenceTable[12][12] = {
    {0},
    //  +  -  *  /  ** (  )  ;  mn mx fn
    {0, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2},  // +
    {0, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2},  // -
    {0, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2},  // *
    {0, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2},  // /
    {0, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2},  // **
    {0, 2, 2, 2, 2, 2, 2, 3, 6, 2, 2, 2},  // (
    {0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},  // )
    {0, 2, 2, 2, 2, 2, 2, 6, 5, 2, 2, 2},  // ; or =
    {0, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2},  // *min*
    {0, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2},  // *max*
    {0, 2, 2, 2, 2, 2, 2, 4, 6, 2, 2, 2},  // function
};

const char* const ParseActionNames[7] = {
    "",
    "perform binary operation",
    "higher precedence",
    "close up two parentheses",
    "close up function",
    "close up two ends",
    "error",
};

int TokenClass(int code) {
  if (code >= TokPlus && code <= TokMax) return code;
  if (IsFunctionCode(code)) return 11;
  return 12;
}

const char* SyntaxMessageText(int number) {
  switch (number) {
    case 801: return "adjacent operators.";
    case 802: return "right paren cannot come here.";
    case 803: return "above cannot follow right paren.";
    case 804: return "above cannot be function argument.";
    case 805: return "above cannot follow operand.";
    case 806: return "error 806";
    case 807: return "error 807";
    case 808: return "error 808";
    case 809: return "cannot begin or end with operator.";
    case 810: return "error 810";
    default: return "";
  }
}

std::string TokenCheckText(const TEquationToken& token) {
  switch (token.Code) {
    case TokNumber:
      return FixedText(token.Number, 8, 2);
    case TokVariable: {
      std::string s = VariableNameOf(token.Variable);
      if (token.Lag != 0) s += "[" + std::to_string(token.Lag) + "]";
      return s;
    }
    default:
      return TokenString(token.Code);
  }
}

namespace {

// The precedence parse over the neighbour lists. Returns true when it closed
// the two ends; every index it follows is checked against the token range, so
// that a malformed token array ends the parse instead of reading past it.
bool ParseChain(TEquationToken* tokens, int chainEnd) {
  if (chainEnd < 3) return false;
  auto valid = [chainEnd](int i) { return i >= 1 && i <= chainEnd; };
  auto inLists = [](int i) { return i >= 0 && i < ChainArraySize; };
  auto isOperand = [&](int i) { return valid(i) && IsOperandCode(tokens[i].Code); };

  int old = 2;
  int last = 1;
  int nw = IsOperandCode(tokens[3].Code) ? 4 : 3;
  bool broken = false;
  auto emit = [&](int t) {
    if (!valid(t)) {
      broken = true;
      return;
    }
    tokens[last].Link = t;
    last = t;
  };

  for (int steps = 1;; ++steps) {
    if (old < 2 || old > chainEnd || !valid(nw)) return false;
    const int oc = tokens[old].Code;
    const int nc = tokens[nw].Code;
    int action = ActError;
    if (!IsOperandCode(oc) && !IsOperandCode(nc)) {
      const int d = oc == TokEquals ? 8 : TokenClass(oc);
      const int e = TokenClass(nc);
      if (d <= 11 && e <= 11) action = PrecedenceTable[d][e];
    }

    switch (action) {
      case ActReduce: {
        int g = ChainLeft[old];
        if (g > 1 && isOperand(g)) {
          emit(g);
          g = ChainLeft[g];
        }
        if (!inLists(g)) return false;
        ChainLeft[nw] = g;
        int t = ChainRight[old];
        if (isOperand(t)) {
          emit(t);
          t = ChainRight[t];
        }
        ChainRight[g] = t;
        emit(old);
        old = g;
        break;
      }
      case ActShift: {
        const int a = ChainLeft[old];
        if (a > 1 && isOperand(a)) {
          emit(a);
          ChainLeft[old] = ChainLeft[a];
        }
        old = nw;
        nw = ChainRight[nw];
        if (isOperand(nw)) nw = ChainRight[nw];
        break;
      }
      case ActCloseParens:
      case ActCloseFunction: {
        const int t = ChainRight[old];
        if (t != nw) emit(t);
        if (action == ActCloseFunction) emit(old);
        nw = ChainRight[nw];
        old = ChainLeft[old];
        if (!inLists(nw) || !inLists(old)) return false;
        ChainLeft[nw] = old;
        ChainRight[old] = nw;
        break;
      }
      case ActCloseEnds: {
        const int t = ChainLeft[nw];
        if (t != old) emit(t);
        emit(nw);
        if (broken) return false;
        tokens[nw].Link = 0;
        return true;
      }
      default:
        return false;
    }
    if (broken || nw == 0 || steps > 100) return false;
  }
}

// Operands for a trial walk of the chain: only the shape of the chain is
// looked at, never the values.
struct TrialReader {
  double Current(const TEquationToken&) const { return 1.0; }
  double Kept(const TEquationToken&) const { return 1.0; }
  void MathError(MathError, double) {}
};

}  // namespace

ChainCheckResult BuildChain(TEquationToken* tokens, int tokenCount,
                            const std::function<void(const std::string&)>& logLine) {
  ChainCheckResult r;
  if (tokenCount > MaxEquationTokens) tokenCount = MaxEquationTokens;
  if (tokenCount < 0) tokenCount = 0;

  for (int i = 1; i <= tokenCount; ++i) {
    if (tokens[i].Code == TokSemicolon) {
      r.chainEnd = i;
      break;
    }
  }
  const int chainEnd = r.chainEnd;

  // Pairs of neighbours after the "=", and the parenthesis count.
  bool faulty = false;
  int lefts = 0, rights = 0;
  int prevClass = 0;
  for (int i = 3; i <= chainEnd; ++i) {
    const int code = tokens[i].Code;
    const int cls = TokenClass(code);
    if (code == TokLeftParen || IsFunctionCode(code)) ++lefts;
    if (code == TokRightParen) ++rights;
    if (i > 3) {
      const int err = PairTable[prevClass][cls];
      if (err != 0) {
        faulty = true;
        if (logLine) {
          logLine(" ***** ERROR NUMBER " + std::to_string(err));
          logLine(TokenCheckText(tokens[i]));
          logLine(SyntaxMessageText(err));
        }
        if (r.message.empty()) r.message = SyntaxMessageText(err);
      }
    }
    prevClass = cls;
  }
  if (lefts != rights) {
    faulty = true;
    if (logLine)
      logLine(" ***** PARENTHESES MISMATCH." + std::to_string(lefts) + " LEFT    " +
              std::to_string(rights) + " RIGHT");
    if (r.message.empty()) r.message = "Parentheses mismatch.";
  }
  if (faulty) ++r.errorCount;

  for (int i = 1; i <= chainEnd; ++i) {
    ChainLeft[i] = i - 1;
    ChainRight[i] = i + 1;
  }
  for (int i = 0; i <= chainEnd; ++i) tokens[i].Link = 0;

  r.complete = ParseChain(tokens, chainEnd);
  if (!r.complete) {
    ++r.errorCount;
    return r;
  }
  // A faulty equation is refused already; its chain is not tried.
  if (faulty) return r;

  // The parse links an operator that stands first in the expression or in
  // parentheses ("Y = - A", "Y = ( - A )") as if it had a left operand; the
  // evaluation would find none. Such an equation begins with an operator: it
  // is refused here, as the pair check refuses one that ends with one.
  TrialReader trial;
  const ChainValue walk = EvaluateChain(tokens, trial);
  r.evaluable = walk.Fault == ChainFault::None;
  if (walk.Fault != ChainFault::None && walk.Fault != ChainFault::MissingOperand) {
    // Not a chain the parse leaves when it completes; counted as a failed parse.
    r.complete = false;
    ++r.errorCount;
  } else if (!r.evaluable) {
    constexpr int kBeginsWithOperator = 809;
    ++r.errorCount;
    if (logLine) {
      // The log names the operator that stands first; the walk may only run
      // short at a later one, which the first one robbed of its operand.
      int first = walk.FaultToken;
      for (int i = 3; i <= chainEnd; ++i) {
        const int prev = tokens[i - 1].Code;
        const int cls = TokenClass(tokens[i].Code);
        const bool binary = (cls >= 1 && cls <= 5) || cls == 9 || cls == 10;
        if (binary && (i == 3 || prev == TokLeftParen)) {
          first = i;
          break;
        }
      }
      logLine(" ***** ERROR NUMBER " + std::to_string(kBeginsWithOperator));
      if (first >= 1 && first <= chainEnd) logLine(TokenCheckText(tokens[first]));
      logLine(SyntaxMessageText(kBeginsWithOperator));
    }
    if (r.message.empty()) r.message = SyntaxMessageText(kBeginsWithOperator);
  }
  return r;
}

}  // namespace qx::engine
