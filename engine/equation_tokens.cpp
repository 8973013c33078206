/*
 * Cuts the text of an equation line into tokens and appends them to the caller's lexer state.
 * TokenizeEquationLine scans for the next operator with ClassifyToken, hands the text before it to
 * AppendOperand, then appends the operator itself. Operands become variables through the caller's
 * hook or else numbers; text that is neither keeps its place as an unknown token and raises the
 * error count. Token count, overflow flag and largest lag live in that state, so a further call
 * continues after the tokens already there.
 */
#include "engine/equation_tokens.h"

#include <cstdint>
#include <cstring>

#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

// Indexed directly by token code, so the order must match the numbering of the codes.
const char* const TokenStrings[TokenStringCount] = {
    "=", "+", "-", "*", "/", "**", "(", ")", ";", "*min*", "*max*",
    "neg(", "abs(", "log(", "exp(", "sqrt(", "sqr(", "E(", "F("};

const char* TokenString(int code) {
  return IsOperatorOrFunctionCode(code) ? TokenStrings[code] : "?";
}

namespace {

bool StartsAt(std::string_view line, std::size_t pos, std::string_view what) {
  return line.size() - pos >= what.size() && line.compare(pos, what.size(), what) == 0;
}

void TrimTrailingBlanks(std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  s.resize(n);
}

// Appends a token with the given code; false when the array is full.
TEquationToken* AppendToken(EquationLexState& st, int code) {
  if (st.overflow) return nullptr;
  // Once full, the flag stays set and also ends the tokenizing loop.
  if (st.tokenCount >= MaxEquationTokens) {
    st.overflow = true;
    return nullptr;
  }
  // The count is raised first, so tokens start at index 1 and index 0 stays free; a chain link of
  // 0 means the end.
  TEquationToken& t = st.tokens[++st.tokenCount];
  t = TEquationToken{};
  t.Code = code;
  return &t;
}

void AppendOperand(const std::string& text, EquationLexState& st, const EquationLexHooks& hooks) {
  TEquationToken* t = AppendToken(st, TokUnknown);
  if (!t) return;
  VariableObjectX* var = nullptr;
  int lag = 0;
  if (hooks.resolveVariable && hooks.resolveVariable(text, var, lag) && var) {
    t->Code = TokVariable;
    t->Variable = var;
    t->Lag = lag;
    // A lead (positive lag) never lowers it: LargestLag only guards the past.
    const std::int64_t back = -static_cast<std::int64_t>(lag);
    // Lag -3 gives back 3. The negation is done in 64 bits because the lowest int has no positive
    // int counterpart; that case is capped at INT32_MAX.
    if (back > st.largestLag) st.largestLag = back > INT32_MAX ? INT32_MAX : static_cast<int>(back);
    return;
  }
  double value = 0.0;
  if (ReadNumberText(text, value)) {
    t->Code = TokNumber;
    t->Number = value;
    return;
  }
  ++st.errorCount;
  if (hooks.onUnrecognized) hooks.onUnrecognized(text);
}

}  // namespace

bool ReadNumberText(std::string_view text, double& value) {
  return TryStrToFloat(text, value);
}

bool ClassifyToken(std::string_view line, std::size_t position, int& code, int& length) {
  if (position >= line.size()) return false;
  switch (line[position]) {
    case '(': code = TokLeftParen; length = 1; return true;
    case ')': code = TokRightParen; length = 1; return true;
    case '+': code = TokPlus; length = 1; return true;
    case '-': code = TokMinus; length = 1; return true;
    case '/': code = TokDivide; length = 1; return true;
    case ';': code = TokSemicolon; length = 1; return true;
    case '=': code = TokEquals; length = 1; return true;
    case '*':
      // The longer spellings must be tried before the single "*", or "a*min*b" would split into
      // two multiplications around an operand "min".
      if (StartsAt(line, position, "*min*")) { code = TokMin; length = 5; return true; }
      if (StartsAt(line, position, "*max*")) { code = TokMax; length = 5; return true; }
      if (position + 1 < line.size() && line[position + 1] == '*') { code = TokPower; length = 2; return true; }
      code = TokTimes; length = 1;
      return true;
    default:
      break;
  }
  struct Prefix { const char* text; int code; };
  static const Prefix kPrefixes[] = {
      {"$C[", TokNumber}, {"sqrt(", TokSqrt}, {"E(", TokExpect}, {"F(", TokFuture},
      {"neg(", TokNeg},   {"abs(", TokAbs},   {"log(", TokLog},   {"exp(", TokExp},
      {"sqr(", TokSqr},
  };
  for (const Prefix& p : kPrefixes) {
    if (StartsAt(line, position, p.text)) {
      code = p.code;
      length = static_cast<int>(std::strlen(p.text));
      return true;
    }
  }
  return false;
}

void TokenizeEquationLine(std::string line, EquationLexState& st, const EquationLexHooks& hooks) {
  while (!line.empty() && !st.overflow) {
    // Find the first operator; a lag in brackets is operand text, signs and all.
    std::size_t pos = 0;
    int code = 0, length = 0;
    bool found = false;
    while (pos < line.size()) {
      // In "X[-1]+Y" the scan jumps from "[" past "]" and stops at "+", leaving "X[-1]" whole. A
      // "$C[" is recognized at its "$", before its bracket is reached.
      if (line[pos] == '[') {
        std::size_t close = line.find(']', pos + 1);
        if (close == std::string::npos) {
          pos = line.size();
          break;
        }
        pos = close + 1;
        continue;
      }
      if (ClassifyToken(line, pos, code, length)) {
        found = true;
        break;
      }
      ++pos;
    }

    if (pos > 0) {
      std::string text = line.substr(0, pos);
      // Moves the operator to the front, where the erasures below expect it.
      line.erase(0, pos);
      TrimTrailingBlanks(text);
      if (!text.empty()) AppendOperand(text, st, hooks);
    }

    if (found) {
      // Only "$C[" yields a negative code here.
      if (code >= 0) {
        line.erase(0, static_cast<std::size_t>(length));
        AppendToken(st, code);
      } else {
        // "$C[" number "]"; without a closing bracket the rest of the line is the number.
        TEquationToken* t = AppendToken(st, TokNumber);
        std::size_t close = line.find(']', 3);
        std::string text = close == std::string::npos ? line.substr(3) : line.substr(3, close - 3);
        // For "$C[2.5]+X" the number text is "2.5" and "+X" remains.
        line.erase(0, close == std::string::npos ? line.size() : close + 1);
        if (t) {
          double value = 0.0;
          if (ReadNumberText(text, value)) {
            t->Number = value;
          } else {
            t->Code = TokUnknown;
            st.errorCount = 1;
          }
        }
      }
    }
    line = DropLeadingBlanks(line);
  }
}

}  // namespace qx::engine
