// The text form of equations: the lexer, the EQUATION record reader and
// writer, the line formatter and the display text of a token.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/equation.h"
#include "engine/periods.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

constexpr const char* kHead = "EQ1\r\nEQS.TXT\r\n";

class EqTextTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Nobs = 10;
    for (const char* n : {"Y", "A", "B", "C", "X", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"})
      AddVariable(n);
  }

  // An equation read from the record body that follows the head.
  EquationObjectX* Read(const std::string& body) {
    auto* eq = new EquationObjectX();
    ReadInto(*eq, kHead + body);
    return eq;
  }

  // What TextOut writes after the head.
  static std::string Body(EquationObjectX& eq) {
    const std::string all = Written(eq);
    const std::size_t at = all.find(kHead);
    return at == std::string::npos ? all : all.substr(at + std::string(kHead).size());
  }

  // The tokens as words: variables with their lag, numbers, "?" for an
  // unrecognised operand, operators by their text.
  static std::string Words(const EquationObjectX& eq) {
    std::ostringstream out;
    for (int i = 1; i <= eq.TokenCount; ++i) {
      const TEquationToken& t = eq.Tokens[static_cast<std::size_t>(i)];
      if (i > 1) out << ' ';
      if (t.Code == TokVariable) {
        out << t.Variable->ShortName;
        if (t.Lag != 0) out << '[' << t.Lag << ']';
      } else if (t.Code == TokNumber) {
        out << t.Number;
      } else {
        out << TokenString(t.Code);
      }
    }
    return out.str();
  }
};

TEST_F(EqTextTest, LexerSplitsLinesIntoTokens) {
  struct Case {
    const char* line;
    const char* words;
    int errors;
    int largestLag;
  } cases[] = {
      {"Y = C + $C[   0.5   ] * X[-1] ;", "Y = C + 0.5 * X[-1] ;", 0, 1},
      {"Y=A+B;", "Y = A + B ;", 0, 0},
      {"Y = A**B ;", "Y = A ** B ;", 0, 0},
      {"Y = A*B ;", "Y = A * B ;", 0, 0},
      {"Y = A***B ;", "Y = A ** * B ;", 0, 0},
      {"Y = A *min* B *max* C ;", "Y = A *min* B *max* C ;", 0, 0},
      {"Y = sqrt(A) - sqr(A) + neg(A) * abs(A) / exp(A) ;",
       "Y = sqrt( A ) - sqr( A ) + neg( A ) * abs( A ) / exp( A ) ;", 0, 0},
      {"Y = E(X[-3]) + F(X) ;", "Y = E( X[-3] ) + F( X ) ;", 0, 3},
      // Signs inside a lag belong to the operand; a lead never raises LargestLag.
      {"Y = X[-1]-X[2] ;", "Y = X[-1] - X[2] ;", 0, 1},
      {"Y = X[-2147483648] ;", "Y = X[-2147483648] ;", 0, 2147483647},
      {"Y = 2.5 * A + $C[1.5E3] ;", "Y = 2.5 * A + 1500 ;", 0, 0},
      // Function names are case-sensitive: "LOG" is operand text.
      {"Y = log(A) + LOG(A) ;", "Y = log( A ) + ? ( A ) ;", 1, 0},
      {"Y = Q * A ;", "Y = ? * A ;", 1, 0},
      {"Y = $C[abc] + 2 ;", "Y = ? + 2 ;", 1, 0},
      {"Y = A + $C[7 ;", "Y = A + ?", 1, 0},  // no "]": the rest of the line is the number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LargestLag = 0;
    EquationObjectX* eq = Read(std::string(c.line) + "\r\n\r\n\r\n");
    EXPECT_EQ(Words(*eq), c.words);
    EXPECT_EQ(eq->ErrorCount, c.errors);
    EXPECT_EQ(LargestLag, c.largestLag);
  }
}

TEST_F(EqTextTest, ClassifyTokenRecognisesOperatorsAtAPosition) {
  struct Case {
    const char* line;
    std::size_t pos;
    bool found;
    int code;
    int length;
  } cases[] = {
      {"**", 0, true, TokPower, 2},
      {"a*", 1, true, TokTimes, 1},  // a "*" at the end of the line
      {"*min*", 0, true, TokMin, 5},
      {"*mi", 0, true, TokTimes, 1},
      {"$C[1]", 0, true, TokNumber, 3},
      {"sqrt(", 0, true, TokSqrt, 5},
      {"sqr(", 0, true, TokSqr, 4},
      {"E(", 0, true, TokExpect, 2},
      {"e(", 0, false, 0, 0},
      {"Exp(", 0, false, 0, 0},
      {"X[1]", 1, false, 0, 0},
      {".", 0, false, 0, 0},
      {"a", 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int code = -99, length = -99;
    EXPECT_EQ(ClassifyToken(c.line, c.pos, code, length), c.found);
    if (c.found) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(length, c.length);
    }
  }
}

TEST_F(EqTextTest, UnrecognisedOperandIsReportedToTheUser) {
  EquationObjectX* eq = Read("Y = Q + R ;\r\n\r\n\r\n");
  EXPECT_EQ(eq->ErrorCount, 2);
  ASSERT_EQ(host.Messages.size(), 2u);
  EXPECT_EQ(host.Messages[0], "Syntax error in equation:  EQ1\nCheck qx.dbg.  Do not save.");
  EXPECT_EQ(host.ErrorLogLines(),
            (std::vector<std::string>{"***** Unrecognized token in equation.",
                                      "***** Unrecognized token in equation."}));
}

TEST_F(EqTextTest, DampingPartFollowsTheSemicolon) {
  struct Case {
    const char* line;
    double damping;
    double crit;
  } cases[] = {
      {"Y = A ; 0.005", 1.0, 1e-5},
      {"Y = A ; 0.5 0.0001", 0.5, 1e-4},
      {"Y = A ;      0.500             0.000100", 0.5, 1e-4},
      {"Y = A ; 0.25", 0.25, 1e-5},
      {"Y = A ; abc", 1.0, 1e-5},
      {"Y = A ; -3 0.01", 1.0, 0.01},
      {"Y = A ;", 1.0, 1e-5},
      // Written earlier after a second ";" that the keypad left.
      {"Y = A ; ;      0.500             0.001000", 0.5, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EquationObjectX* eq = Read(std::string(c.line) + "\r\n\r\n\r\n");
    EXPECT_EQ(Words(*eq), "Y = A ;");
    EXPECT_DOUBLE_EQ(eq->Damping, c.damping);
    EXPECT_DOUBLE_EQ(eq->CgtCrit, c.crit);
  }
}

TEST_F(EqTextTest, RecordEndsAfterTheEmptyLineAndTheLineAfterIt) {
  struct Case {
    const char* text;
    const char* words;
    const char* nextLine;  // what the loader reads next
  } cases[] = {
      // The empty equation is one line.
      {" ; \r\nNEXT\r\n", ";", "NEXT"},
      {";\r\nNEXT\r\n", ";", "NEXT"},
      // Lines before the "=" line are skipped; lines after the ";" line are
      // read up to the empty line, and one more.
      {"old text\r\nY = A\r\n + B ;\r\ncomment\r\n\r\nspare\r\nNEXT\r\n", "Y = A + B ;", "NEXT"},
      // A record whose text lacks "=" ends at its empty line too.
      {"A B ;\r\n\r\n\r\n\r\nEQUATION\r\n", "", "EQUATION"},
      {"\r\nY A\r\n\r\n\r\n\r\nEQUATION\r\n", "", "EQUATION"},
      // The last line of the input counts.
      {"Y = A + B ;", "Y = A + B ;", ""},
      // Note lines before the text may hold empty lines; the equation line
      // after them is read, and a record without one ends at the next
      // keyword, which is left for the loader.
      {"a note\r\n\r\nY = A + B ;\r\n\r\n\r\nNEXT\r\n", "Y = A + B ;", "NEXT"},
      {"a note\r\n\r\n\r\nmore\r\n\r\nY = A ;\r\n\r\n\r\nNEXT\r\n", "Y = A ;", "NEXT"},
      {"a note\r\n\r\nmore\r\n\r\nMODEL\r\nM\r\n", "", "MODEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* eq = new EquationObjectX();
    MemoryTextIn in(std::string(kHead) + c.text);
    ScopedModelInput bind(in);
    eq->TextIn();
    EXPECT_EQ(Words(*eq), c.words);
    if (*c.nextLine) {
      std::string next = in.ReadLine();
      if (next.empty()) next = in.ReadLine();
      EXPECT_EQ(next, c.nextLine);
    } else {
      EXPECT_TRUE(in.Eof());
    }
  }
}

TEST_F(EqTextTest, TooManyTokensAreCutAtTheArrayWithAnError) {
  std::string line = "Y = A";
  for (int i = 0; i < 60; ++i) line += " + A";
  line += " ;";
  EquationObjectX* eq = Read(line + "\r\n\r\n\r\n");
  EXPECT_EQ(eq->TokenCount, MaxEquationTokens);
  EXPECT_EQ(eq->ErrorCount, 1);
  EXPECT_EQ(host.Messages.size(), 1u);
  ASSERT_EQ(host.ErrorLogLines().size(), 1u);
  EXPECT_EQ(host.ErrorLogLines()[0], "***** Equation EQ1 holds more than 100 tokens; the rest is dropped.");
  std::string msg;
  eq->BuildEvaluationChain(msg);
  EXPECT_FALSE(eq->IsSolvable());
}

TEST_F(EqTextTest, WriterGivesTheRecordLines) {
  EquationObjectX* eq = Read("Y = A + B ;\r\n\r\n\r\n");
  EXPECT_EQ(Body(*eq), "Y = \r\n     A\r\n   + B ; \r\n\r\n\r\n");

  eq->Damping = 0.5;
  eq->CgtCrit = 0.0001;
  EXPECT_EQ(Body(*eq), "Y = \r\n     A\r\n   + B ;       0.500             0.000100\r\n\r\n\r\n");

  eq->CgtCrit = DefaultCgtCrit;
  EXPECT_EQ(Body(*eq), "Y = \r\n     A\r\n   + B ;       0.500\r\n\r\n\r\n");

  EquationObjectX* coef = Read("Y = $C[0.5] * X[-1] ;\r\n\r\n\r\n");
  EXPECT_EQ(Body(*coef), "Y = \r\n     $C[        0.50000000] * X[-1] ; \r\n\r\n\r\n");

  auto* fresh = new EquationObjectX();
  fresh->ShortName = fresh->Description = "EQ1";
  EXPECT_EQ(Body(*fresh), " ; \r\n\r\n\r\n");

  fresh->ShortName = "reference deleted";
  EXPECT_EQ(Written(*fresh), "");
}

TEST_F(EqTextTest, FormatterBreaksSumsAndWrapsLongLines) {
  EquationObjectX* sum = Read("Y = A1 + A2 + A3 ;\r\n\r\n\r\n");
  std::vector<std::string> lines;
  FormatEquationLines(*sum, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Y = ", "     A1", "   + A2", "   + A3 ; "}));

  EquationObjectX* nested =
      Read("Y = ( A1 + A2 + A3 + A4 + A5 + A6 + A7 + A8 + A1 + A2 + A3 + A4 + A5 + A6 ) ;\r\n\r\n\r\n");
  lines.clear();
  FormatEquationLines(*nested, lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Y = ");
  EXPECT_EQ(lines[1], "      ( A1 + A2 + A3 + A4 + A5 + A6 + A7 + A8 + A1 + A2 + A3 + A4 + ");
  EXPECT_EQ(lines[2], "     A5 + A6 )  ; ");
  for (const auto& l : lines) EXPECT_LE(l.size(), 70u);
}

TEST_F(EqTextTest, WrittenEquationsReadBackToTheSameTokens) {
  const char* equations[] = {
      "Y = C + $C[0.5] * X[-1] ;",
      "Y = ( A1 + A2 + A3 + A4 + A5 + A6 + A7 + A8 + A1 + A2 + A3 + A4 + A5 + A6 ) ;",
      "Y = log(A) - sqrt( B ** $C[-2.25] ) *min* E(X[-2]) ;",
      "Y = neg(A) / abs(B) + exp(C) * sqr(X[3]) + F(A) ;",
      "Y = Q + A ;",
      "Y = A + B",
  };
  for (const char* text : equations) {
    SCOPED_TRACE(text);
    EquationObjectX* eq = Read(std::string(text) + " ; 0.5 0.001\r\n\r\n\r\n");
    auto* back = new EquationObjectX();
    ReadInto(*back, Written(*eq).substr(std::string("\r\nEQUATION\r\n").size()));
    EXPECT_EQ(Words(*back), Words(*eq));
    EXPECT_EQ(back->Damping, eq->Damping);
    EXPECT_EQ(back->CgtCrit, eq->CgtCrit);
  }
}

// Damping and tolerance survive a save and a load whatever the keypad left
// after the chain's ";".
TEST_F(EqTextTest, DampingAndToleranceSurviveSavingWhateverFollowsTheChain) {
  struct Case {
    const char* text;
    int extraSemicolons;
    double damping;
    double crit;
  } cases[] = {
      {"Y = A + B ;", 1, 0.5, 1e-5},  {"Y = A + B ;", 2, 0.5, 0.001}, {"Y = A + B ;", 1, 1.0, 0.001},
      {"Y = A + B ;", 0, 0.25, 1e-5}, {"Y = A + B ;", 0, 1.0, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " +" + std::to_string(c.extraSemicolons));
    EquationObjectX* eq = Read(std::string(c.text) + "\r\n\r\n\r\n");
    for (int i = 0; i < c.extraSemicolons; ++i)
      eq->Tokens[static_cast<std::size_t>(++eq->TokenCount)].Code = TokSemicolon;
    eq->Damping = c.damping;
    eq->CgtCrit = c.crit;
    auto* back = new EquationObjectX();
    ReadInto(*back, Written(*eq).substr(std::string("\r\nEQUATION\r\n").size()));
    EXPECT_EQ(Words(*back), c.text);
    EXPECT_DOUBLE_EQ(back->Damping, c.damping);
    EXPECT_DOUBLE_EQ(back->CgtCrit, c.crit);
    // A second round gives the same record.
    EXPECT_EQ(Written(*back), Written(*eq));
  }
}

// An operand that names no variable (a variable deleted since, or one not
// yet defined) keeps its text: the equation is written back as it was and
// works again once a variable of that name exists.
TEST_F(EqTextTest, UnrecognisedOperandsKeepTheirTextAndResolveAgain) {
  EquationObjectX* eq = Read("Y = A + B[-1] * Q ;\r\n\r\n\r\n");
  EnterObject(eq);
  EXPECT_EQ(Words(*eq), "Y = A + B[-1] * ? ;");
  const std::string read = Body(*eq);
  EXPECT_NE(read.find("B[-1] * Q"), std::string::npos) << read;

  // Deleting B turns its use into an unrecognised operand with B's text.
  BasicObject* b = FindObject("B", ObjectType::Variable);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(EquationsUsing(*static_cast<VariableObjectX*>(b)), std::vector<std::string>{"EQ1"});
  FreeObject(b);
  EXPECT_EQ(Body(*eq), read);
  auto* back = new EquationObjectX();
  ReadInto(*back, Written(*eq).substr(std::string("\r\nEQUATION\r\n").size()));
  EXPECT_EQ(Body(*back), read);
  FreeObject(back);

  // Variables of those names make the equation whole again.
  AddVariable("B");
  AddVariable("Q");
  LargestLag = 0;
  std::string message;
  EXPECT_EQ(eq->BuildEvaluationChain(message), 0) << message;
  EXPECT_TRUE(eq->IsSolvable());
  EXPECT_EQ(Words(*eq), "Y = A + B[-1] * Q ;");
  EXPECT_EQ(LargestLag, 1);
  EXPECT_EQ(Body(*eq), read);
}

// Fixed notation with 8 (coefficients) or 6 (criterion) decimals would write
// very small values as zero; they keep their digits instead.
TEST_F(EqTextTest, SmallCoefficientsAndCriteriaSurviveWriting) {
  EquationObjectX* eq = Read("Y = $C[1.25E-10] * A ; 1 1E-9\r\n\r\n\r\n");
  ASSERT_EQ(eq->Tokens[3].Code, TokNumber);
  auto* back = new EquationObjectX();
  ReadInto(*back, Written(*eq).substr(std::string("\r\nEQUATION\r\n").size()));
  ASSERT_EQ(back->Tokens[3].Code, TokNumber);
  EXPECT_NEAR(back->Tokens[3].Number, 1.25e-10, 1e-17);
  EXPECT_NEAR(back->CgtCrit, 1e-9, 1e-16);
}

TEST_F(EqTextTest, TokenTextShowsOneToken) {
  auto* x = static_cast<VariableObjectX*>(FindObject("X", ObjectType::Variable));
  ModelDate = 4;
  x->SetValue(3, 2.5);
  TEquationToken num;
  num.Code = TokNumber;
  TEquationToken var;
  var.Code = TokVariable;
  var.Variable = x;
  var.Lag = -1;
  TEquationToken op;
  op.Code = TokPower;
  TEquationToken iv;
  iv.Code = TokIV;
  iv.Variable = x;
  TEquationToken unknown;
  unknown.Code = TokUnknown;

  // Numbers in the program's general format: four significant digits, and
  // an exponent without "+" or leading zeros.
  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {3.14159, "3.142"}, {12346, "1.235E4"}, {-0.5, "-0.5"}, {0.00001236, "1.236E-5"}}) {
    num.Number = value;
    EXPECT_EQ(TokenText(num, false), text) << value;
  }
  EXPECT_EQ(TokenText(var, false), "X[-1]");
  EXPECT_EQ(TokenText(var, true), "[  2.50]");
  var.Lag = 2147483647;
  EXPECT_EQ(TokenText(var, true), "[  0.00]");
  var.Lag = -1;
  EXPECT_EQ(TokenText(op, false), " ** ");
  EXPECT_EQ(TokenText(iv, false), "IV X");
  EXPECT_EQ(TokenText(unknown, false), " ? ");

  x->ShortName = std::string(70, 'L');
  EXPECT_EQ(TokenText(var, false), std::string(60, 'L'));
}

}  // namespace
}  // namespace qx::engine::testing
