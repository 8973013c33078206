// Syntax check of an equation's tokens and the evaluation chain: an
// operator-precedence parse that links the tokens, through their Link
// fields, into postfix order from token 1 to the ";".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/equation_tokens.h"

namespace qx::engine {

// Scratch neighbour lists of the chain builder, reused by the evaluator as
// back links. Sized with room past the last token: the builder's right list
// points one place beyond the ";".
constexpr int ChainArraySize = MaxEquationTokens + 3;
extern std::int32_t ChainLeft[ChainArraySize];
extern std::int32_t ChainRight[ChainArraySize];

// Token class of a code as both tables use it: 1..10 the operators "+" to
// "*max*", 11 any function, 12 any operand (and "=" in the pair check).
int TokenClass(int code);

// PairTable[earlier][later] over classes 1..12: 0 allowed, else the error number.
extern const std::int32_t PairTable[13][13];
// PrecedenceTable[old][new] over classes 1..11: the parse action.
extern const std::int32_t PrecedenceTable[12][12];

enum ParseAction : int {
  ActReduce = 1,        // perform binary operation
  ActShift = 2,         // higher precedence
  ActCloseParens = 3,   // close up two parentheses
  ActCloseFunction = 4, // close up function
  ActCloseEnds = 5,     // close up two ends
  ActError = 6,
};
extern const char* const ParseActionNames[7];

// Text of a syntax error number 801..810 ("" for any other number).
const char* SyntaxMessageText(int number);

struct ChainCheckResult {
  int errorCount = 0;
  std::string message;   // the first syntax message, empty when none
  int chainEnd = 0;      // index of the first ";" (0 when there is none)
  bool complete = false; // the parse reached the ";" and linked every token
  // The linked chain is one the evaluation can walk to its ";": every
  // operator finds its operands (a "-" right after the "=" or a "(" finds no
  // left one). False, untried, when the parse did not complete or the pair
  // check found a fault.
  bool evaluable = false;
};

// Checks tokens 1..TokenCount and rewrites their Link fields. LogLine, when
// set, receives the diagnostic lines of each finding; TokenLogText gives the
// text of a token for those lines.
ChainCheckResult BuildChain(TEquationToken* tokens, int tokenCount,
                            const std::function<void(const std::string&)>& logLine = {});

// Text of a token in the check's diagnostic lines.
std::string TokenCheckText(const TEquationToken& token);

}  // namespace qx::engine
