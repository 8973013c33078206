// Equation tokens: the record an equation is kept as, the token codes and
// their texts, and the lexer that turns a line of equation text into tokens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qx::engine {

class VariableObjectX;

// Highest token index: an equation uses entries 1..MaxEquationTokens of its
// array; entry 0 is a spare record.
constexpr int MaxEquationTokens = 100;

// Token codes. 0..18 index TokenStrings.
enum : std::int32_t {
  TokEquals = 0,
  TokPlus = 1,
  TokMinus = 2,
  TokTimes = 3,
  TokDivide = 4,
  TokPower = 5,
  TokLeftParen = 6,
  TokRightParen = 7,
  TokSemicolon = 8,
  TokMin = 9,
  TokMax = 10,
  TokNeg = 11,
  TokAbs = 12,
  TokLog = 13,
  TokExp = 14,
  TokSqrt = 15,
  TokSqr = 16,
  TokExpect = 17,   // "E(": the kept value of its argument
  TokFuture = 18,   // "F(": no evaluation
  TokVariable = -1,
  TokNumber = -2,
  TokUnknown = -3,  // operand text that is neither a variable nor a number
  TokIV = -4,       // display form only
  TokLM = -5,       // display form only
};

constexpr int TokenStringCount = 19;
// Texts of the codes 0..18.
extern const char* const TokenStrings[TokenStringCount];

struct TEquationToken {
  std::int32_t Code = 0;
  VariableObjectX* Variable = nullptr;
  std::int32_t Lag = 0;
  double Number = 0.0;
  std::int32_t Link = 0;
  std::int32_t RightX = 0;
  std::int32_t BottomY = 0;
  // An unrecognised operand: 1 + the index of its text in the equation's
  // OperandTexts, 0 when its text is not known.
  std::int32_t Text = 0;
};

inline bool IsOperandCode(int code) { return code < 0; }
inline bool IsFunctionCode(int code) { return code >= TokNeg && code <= TokFuture; }
inline bool IsOperatorOrFunctionCode(int code) { return code >= 0 && code < TokenStringCount; }

// Table text of an operator or function code; "?" for any other code.
const char* TokenString(int code);

// Recognises an operator, a function or the "$C[" number prefix at the
// 0-based Position of Line, comparing case-sensitively. On success stores the
// code (-2 for "$C[") and the length of its text and returns true.
bool ClassifyToken(std::string_view line, std::size_t position, int& code, int& length);

// What tokenising a line needs from its caller.
struct EquationLexHooks {
  // Looks operand text up as a series reference; true with the variable and
  // the lag when it names a variable.
  std::function<bool(const std::string& text, VariableObjectX*& variable, int& lag)> resolveVariable;
  // Called for each operand text that is neither a variable nor a number,
  // after the token has been stored and ErrorCount incremented.
  std::function<void(const std::string& text)> onUnrecognized;
};

// State the lexer updates while it reads the lines of one equation.
struct EquationLexState {
  TEquationToken* tokens = nullptr;  // entries 0..MaxEquationTokens
  int tokenCount = 0;
  int errorCount = 0;
  int largestLag = 0;
  // Set when the text held more tokens than the array: everything from the
  // first token that did not fit is dropped.
  bool overflow = false;
};

// Tokenises one line of equation text, appending to State.
void TokenizeEquationLine(std::string line, EquationLexState& state, const EquationLexHooks& hooks);

// ShortName of a token's variable, empty when there is none. Defined with the
// equation object, which knows the variable class.
std::string VariableNameOf(const VariableObjectX* variable);

// Conversion of operand text to a number: the whole text (blanks around it
// allowed) must be a real in the usual notation.
bool ReadNumberText(std::string_view text, double& value);

}  // namespace qx::engine
