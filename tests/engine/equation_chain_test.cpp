// The syntax check and the evaluation chain, on token arrays built word by word
// (so that faults the lexer cannot produce, such as two adjacent operands, can
// be given to the check).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/equation.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

class EqChainTest : public EngineTest {
 protected:
  // Tokens from blank-separated words: operator and function texts give their
  // codes, numbers give number tokens, anything else a variable of that name.
  void Set(EquationObjectX& eq, const std::string& words) {
    eq.Tokens = {};
    eq.TokenCount = 0;
    std::size_t pos = 0;
    while (pos < words.size()) {
      std::size_t end = words.find(' ', pos);
      if (end == std::string::npos) end = words.size();
      const std::string w = words.substr(pos, end - pos);
      pos = end + 1;
      if (w.empty()) continue;
      TEquationToken& t = eq.Tokens[static_cast<std::size_t>(++eq.TokenCount)];
      t.Code = TokVariable;
      for (int c = 0; c < TokenStringCount; ++c)
        if (w == TokenStrings[c]) t.Code = c;
      if (t.Code != TokVariable) continue;
      if ((w[0] >= '0' && w[0] <= '9')) {
        t.Code = TokNumber;
        t.Number = std::stod(w);
      } else {
        t.Variable = Var(w);
      }
    }
  }

  VariableObjectX* Var(const std::string& name) {
    if (auto* v = static_cast<VariableObjectX*>(FindObject(name, ObjectType::Variable))) return v;
    return AddVariable(name);
  }

  // The chain from token 1 as words.
  static std::string Chain(const EquationObjectX& eq) {
    std::string out;
    int i = 1;
    for (int n = 0; n <= MaxEquationTokens && i != 0; ++n) {
      const TEquationToken& t = eq.Tokens[static_cast<std::size_t>(i)];
      if (!out.empty()) out += ' ';
      if (t.Code == TokVariable)
        out += t.Variable->ShortName;
      else if (t.Code == TokNumber)
        out += std::to_string(static_cast<int>(t.Number));
      else
        out += TokenString(t.Code);
      i = t.Link;
    }
    return out;
  }

  EquationObjectX* NewEquation(const std::string& words) {
    auto* eq = new EquationObjectX();
    eq->ShortName = "EQ";
    Set(*eq, words);
    return eq;
  }
};

TEST_F(EqChainTest, ChainsFollowPrecedenceAndGroupFromTheLeft) {
  struct Case {
    const char* equation;
    const char* chain;
  } cases[] = {
      {"Y = A + B * C ;", "Y A B C * + ;"},
      {"Y = log( A ) ;", "Y A log( ;"},
      {"Y = ( A - B ) / C ;", "Y A B - C / ;"},
      {"Y = A + B ;", "Y A B + ;"},
      {"Y = A / ( B - C ) * D ;", "Y A B C - / D * ;"},
      {"Y = abs( A - B ) * C ;", "Y A B - abs( C * ;"},
      {"Y = A - B - C ;", "Y A B - C - ;"},
      {"Y = A ** B ** C ;", "Y A B ** C ** ;"},
      {"Y = A + B *min* C ;", "Y A B + C *min* ;"},
      {"Y = A *max* B * C ;", "Y A B C * *max* ;"},
      {"Y = A * B ** 2 + C ;", "Y A B 2 ** * C + ;"},
      {"Y = neg( exp( A ) ) ;", "Y A exp( neg( ;"},
      {"Y = sqrt( A + sqr( B ) ) - E( C ) ;", "Y A B sqr( + sqrt( C E( - ;"},
      {"Y = ( ( A ) ) ;", "Y A ;"},
      {"Y = 3 ;", "Y 3 ;"},
      {"Y = ;", "Y ;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    EquationObjectX* eq = NewEquation(c.equation);
    std::string msg;
    EXPECT_EQ(eq->BuildEvaluationChain(msg), 0);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(Chain(*eq), c.chain);
    EXPECT_TRUE(eq->IsSolvable());
  }
}

TEST_F(EqChainTest, TokensAfterTheFirstSemicolonAreIgnored) {
  EquationObjectX* eq = NewEquation("Y = A + B ; C * ;");
  std::string msg;
  EXPECT_EQ(eq->BuildEvaluationChain(msg), 0);
  EXPECT_EQ(eq->ChainEnd, 6);
  EXPECT_EQ(Chain(*eq), "Y A B + ;");
}

TEST_F(EqChainTest, EverySyntaxErrorIsReportedWithItsMessage) {
  struct Case {
    const char* equation;
    int errorCount;  // 1 for the findings of the pair check, 1 more when the parse fails
    const char* message;
    const char* logNumber;  // the first " ***** ERROR NUMBER" line, "" for none
  } cases[] = {
      {"Y = A + * B ;", 1, "adjacent operators.", " ***** ERROR NUMBER 801"},
      {"Y = ( ) ;", 1, "right paren cannot come here.", " ***** ERROR NUMBER 802"},
      {"Y = ( A ) B ;", 2, "above cannot follow right paren.", " ***** ERROR NUMBER 803"},
      {"Y = log( + A ) ;", 1, "above cannot be function argument.", " ***** ERROR NUMBER 804"},
      {"Y = A B ;", 2, "above cannot follow operand.", " ***** ERROR NUMBER 805"},
      {"Y = A + ;", 1, "cannot begin or end with operator.", " ***** ERROR NUMBER 809"},
      {"Y = ( A + B ;", 2, "Parentheses mismatch.", ""},
      {"Y = A + B ) ;", 2, "Parentheses mismatch.", ""},
      // The first message is kept when several pairs fail.
      {"Y = A B + * C ;", 2, "above cannot follow operand.", " ***** ERROR NUMBER 805"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    host.LogLines.clear();
    EquationObjectX* eq = NewEquation(c.equation);
    std::string msg;
    EXPECT_EQ(eq->BuildEvaluationChain(msg), c.errorCount);
    EXPECT_EQ(eq->ErrorCount, c.errorCount);
    EXPECT_EQ(msg, c.message);
    EXPECT_FALSE(eq->IsSolvable());
    if (*c.logNumber) {
      ASSERT_GE(host.LogLines.size(), 3u);
      EXPECT_EQ(host.LogLines[0], c.logNumber);
      EXPECT_EQ(host.LogLines[2], c.message);
    }
  }
}

// An operator first in the expression, or first inside parentheses, has no
// left operand: the evaluation could not compute it, so the check refuses it
// with the message of an equation that ends with an operator, and logs the
// operator. Functions and parentheses first stay sound.
TEST_F(EqChainTest, AnOperatorWithoutItsLeftOperandIsRefused) {
  struct Case {
    const char* equation;
    const char* logToken;
  } refused[] = {
      {"Y = - A ;", "-"},
      {"Y = - 0.5 * A ;", "-"},
      {"Y = * A ;", "*"},
      {"Y = *min* A ;", "*min*"},
      {"Y = ( - A ) ;", "-"},
      {"Y = A * ( - B ) ;", "-"},
      {"Y = log( A ) + ( / B ) ;", "/"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.equation);
    host.LogLines.clear();
    EquationObjectX* eq = NewEquation(c.equation);
    std::string msg;
    EXPECT_EQ(eq->BuildEvaluationChain(msg), 1);
    EXPECT_EQ(msg, "cannot begin or end with operator.");
    EXPECT_FALSE(eq->IsSolvable());
    EXPECT_EQ(host.LogLines, (std::vector<std::string>{" ***** ERROR NUMBER 809", c.logToken,
                                                       "cannot begin or end with operator."}));
  }

  // The same operator behind an operator is refused by the pair check.
  EquationObjectX* behind = NewEquation("Y = 0.5 * A + - 1 ;");
  std::string msg;
  EXPECT_GE(behind->BuildEvaluationChain(msg), 1);
  EXPECT_EQ(msg, "adjacent operators.");
  EXPECT_FALSE(behind->IsSolvable());

  for (const char* sound : {"Y = neg( A ) ;", "Y = ( A ) - B ;", "Y = ( A - B ) ;", "Y = A - ( B - C ) ;",
                            "Y = ( ( A ) ) * neg( B ) ;", "Y = abs( A - B ) / 2 ;"}) {
    SCOPED_TRACE(sound);
    EquationObjectX* eq = NewEquation(sound);
    EXPECT_EQ(eq->BuildEvaluationChain(msg), 0);
    EXPECT_EQ(msg, "");
    EXPECT_TRUE(eq->IsSolvable());
  }
}

TEST_F(EqChainTest, ErrorLogLinesNameTheOffendingToken) {
  EquationObjectX* eq = NewEquation("Y = A B[-2] ;");
  eq->Tokens[4].Lag = -2;
  eq->Tokens[4].Variable = Var("B");
  std::string msg;
  eq->BuildEvaluationChain(msg);
  ASSERT_GE(host.LogLines.size(), 3u);
  EXPECT_EQ(host.LogLines[1], "B[-2]");

  host.LogLines.clear();
  Set(*eq, "Y = ( A + B ;");
  eq->BuildEvaluationChain(msg);
  ASSERT_EQ(host.LogLines.size(), 1u);
  EXPECT_EQ(host.LogLines[0], " ***** PARENTHESES MISMATCH.1 LEFT    0 RIGHT");

  host.LogLines.clear();
  Set(*eq, "Y = 2 3 ;");
  eq->BuildEvaluationChain(msg);
  ASSERT_GE(host.LogLines.size(), 2u);
  EXPECT_EQ(host.LogLines[1], "    3.00");
}

TEST_F(EqChainTest, NumbersOfErrorsTheTablesNeverProduceKeepTheirTexts) {
  EXPECT_STREQ(SyntaxMessageText(806), "error 806");
  EXPECT_STREQ(SyntaxMessageText(807), "error 807");
  EXPECT_STREQ(SyntaxMessageText(808), "error 808");
  EXPECT_STREQ(SyntaxMessageText(810), "error 810");
}

TEST_F(EqChainTest, NewAndEmptyEquationsCannotBeChained) {
  auto* fresh = new EquationObjectX();
  std::string msg;
  EXPECT_EQ(fresh->BuildEvaluationChain(msg), 1);
  EXPECT_EQ(fresh->ChainEnd, 1);
  EXPECT_EQ(msg, "");
  EXPECT_FALSE(fresh->IsSolvable());

  auto* empty = new EquationObjectX();
  empty->TokenCount = 0;
  EXPECT_EQ(empty->BuildEvaluationChain(msg), 1);
  EXPECT_EQ(empty->ChainEnd, 0);

  EquationObjectX* noEnd = NewEquation("Y = A + B");
  EXPECT_EQ(noEnd->BuildEvaluationChain(msg), 1);
  EXPECT_EQ(noEnd->ChainEnd, 0);
  EXPECT_FALSE(noEnd->IsSolvable());
}

// A chain the check accepts may still not be fit to solve.
TEST_F(EqChainTest, OnlySoundEquationsAreSolvable) {
  struct Case {
    const char* equation;
    bool solvable;
  } cases[] = {
      {"Y = A ;", true},
      {"3 = A ;", false},   // no variable on the left
      {"Y A = B ;", false},  // "=" not second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    EquationObjectX* eq = NewEquation(c.equation);
    std::string msg;
    eq->BuildEvaluationChain(msg);
    EXPECT_EQ(eq->IsSolvable(), c.solvable);
  }
  EquationObjectX* eq = NewEquation("Y = A + B ;");
  eq->Tokens[5].Code = TokUnknown;
  eq->Tokens[5].Variable = nullptr;
  std::string msg;
  EXPECT_EQ(eq->BuildEvaluationChain(msg), 0);
  EXPECT_FALSE(eq->IsSolvable());
}

// Arbitrary token arrays, with a 100-token equation among them: the check
// stays inside its arrays (the sanitizers watch) and always ends.
TEST_F(EqChainTest, ArbitraryTokenArraysNeverLeaveTheArrays) {
  std::mt19937 rng(12345);
  auto* eq = new EquationObjectX();
  VariableObjectX* a = Var("A");
  std::uniform_int_distribution<int> code(-5, 20);
  std::uniform_int_distribution<int> count(0, MaxEquationTokens);
  for (int round = 0; round < 3000; ++round) {
    eq->TokenCount = round == 0 ? MaxEquationTokens : count(rng);
    for (int i = 0; i <= MaxEquationTokens; ++i) {
      TEquationToken& t = eq->Tokens[static_cast<std::size_t>(i)];
      t = TEquationToken{};
      t.Code = code(rng);
      if (t.Code == TokVariable) t.Variable = a;
    }
    if (round % 3 == 0) eq->Tokens[static_cast<std::size_t>(eq->TokenCount)].Code = TokSemicolon;
    std::string msg;
    const int errors = eq->BuildEvaluationChain(msg);
    EXPECT_GE(errors, 0);
    // The chain, when there is one, runs forward and stays within the equation.
    for (int i = 1; i <= eq->ChainEnd; ++i) {
      const int link = eq->Tokens[static_cast<std::size_t>(i)].Link;
      EXPECT_GE(link, 0);
      EXPECT_LE(link, eq->ChainEnd);
    }
  }
}

}  // namespace
}  // namespace qx::engine::testing
