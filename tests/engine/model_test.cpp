// Models: the MODEL record, the object factory's models and the listings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equation.h"
#include "engine/model.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine_fixture.h"
#include "model_fixture.h"

namespace qx::engine::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// ---- the MODEL record ----------------------------------------------------------------

TEST_F(ModelTest, RecordWithMinimisedVariablesRoundTrips) {
  // The record refers to its variables and equation by name, so they must exist before it is read.
  NewVar("GAP");
  NewVar("R");
  NewVar("T");
  NewEq("EQ1", "GAP = R + T ;");
  auto* m = new ModelObjectX();
  EnterObject(m);
  // The count line holds two things: its sign gives the direction and its size the number of
  // variables listed after the focus. Here -2 gives MinMode 1 and Objective 2, with GAP as the
  // focus and R and T as the listed variables. A positive count gives Objective 1, as in the table
  // of the next test. Then come the damping and the iteration limit, and the member names up to a
  // blank line.
  const std::string record =
      "POLICY,Pol\r\nMODELS.TXT\r\nRelative    -3     0\r\n    -2\r\nGAP\r\nR\r\nT\r\n      0.50 30\r\nEQ1\r\n\r\n";
  ReadInto(*m, record);
  EXPECT_EQ(m->ShortName, "POLICY");
  EXPECT_EQ(m->Description, "Pol");
  EXPECT_EQ(m->MinMode, 1);
  EXPECT_EQ(m->Objective, 2);
  EXPECT_EQ(m->FocusVariable, Var("GAP"));
  ASSERT_EQ(m->ListedVariableCount(), 2);
  EXPECT_EQ(m->ListedVariable(0), Var("R"));
  EXPECT_EQ(m->ListedVariable(1), Var("T"));
  EXPECT_EQ(m->Damping, 0.5);
  EXPECT_EQ(m->IterationLimit, 30);
  ASSERT_EQ(m->MemberCount(), 1);
  EXPECT_EQ(m->Member(0), Eq("EQ1"));
  // Both member lists are named after the model.
  EXPECT_EQ(m->VariablesNode->Text, "POLICY");
  EXPECT_EQ(m->EquationsNode->Text, "POLICY");
  EXPECT_EQ(m->EquationsNode->Child(0)->ImageIndex, 3);
  EXPECT_EQ(m->VariablesNode->Child(0)->ImageIndex, 4);

  // The sample line comes back with one more blank than was read, because the writer sets fixed
  // widths: 7 characters for the first number and 6 for the second.
  EXPECT_EQ(Written(*m),
            "\r\nMODEL\r\nPOLICY,Pol\r\nMODELS.TXT\r\nRelative     -3     0\r\n    -2\r\nGAP\r\nR\r\nT\r\n      0.50 "
            "30\r\nEQ1\r\n\r\n");
}

TEST_F(ModelTest, RecordReadingTable) {
  NewEq("E1", "A = 1 ;");
  NewEq("SAME", "B = 2 ;");
  NewModel("SAME", {});  // an equation and a model of one name: both become members
  // Some rows traced: "abc" counts as 0, so no focus line is expected and E1 is still read as a
  // member. NOPE adds nothing while SAME adds an equation and a model, which makes 2. With the
  // huge count, A becomes the focus and B the one listed variable; the text then ends, and damping
  // and limit keep their defaults of 1.0 and 50.
  struct Case {
    const char* name;
    std::string body;  // after the head and the sample line
    int minMode, objective, listed, limit, members;
    double damping;
  } cases[] = {
      {"damping below 0.01 becomes 1", "     0\r\n      0.00 50\r\nE1\r\n\r\n", 0, 0, 0, 50, 1, 1.0},
      {"maximise one", "     1\r\nA\r\nB\r\n      1.00 50\r\n\r\n", 1, 1, 1, 50, 0, 1.0},
      {"unreadable count counts as 0", "   abc\r\n      0.70 20\r\nE1\r\n\r\n", 0, 0, 0, 20, 1, 0.7},
      {"bad numbers keep the defaults", "     0\r\n  xx yy\r\nE1\r\n\r\n", 0, 0, 0, 50, 1, 1.0},
      {"empty damping line", "     0\r\n\r\nE1\r\n", 0, 0, 0, 50, 1, 1.0},
      {"unknown member skipped, shared name adds both", "     0\r\n  1.0 50\r\nNOPE\r\nSAME\r\n\r\n", 0, 0, 0,
       50, 2, 1.0},
      {"member list ends at a line starting with a blank", "     0\r\n  1.0 50\r\nE1\r\n E1\r\nE1\r\n", 0, 0, 0, 50, 1,
       1.0},
      {"count beyond the text", "999999999\r\nA\r\nB\r\n", 1, 1, 1, 50, 0, 1.0},
  };
  // Every pass reads into a new model, so no value can carry over from the row before. Only
  // numbers and counts are checked, not which A or B was found.
  for (const Case& c : cases) {
    auto* v = NewVar("A");
    auto* b = NewVar("B");
    (void)v;
    (void)b;
    auto* m = new ModelObjectX();
    EnterObject(m);
    ReadInto(*m, "M\r\nMODELS.TXT\r\nAbsolute      2    10\r\n" + c.body);
    EXPECT_EQ(m->MinMode, c.minMode) << c.name;
    EXPECT_EQ(m->Objective, c.objective) << c.name;
    EXPECT_EQ(m->ListedVariableCount(), c.listed) << c.name;
    EXPECT_EQ(m->IterationLimit, c.limit) << c.name;
    EXPECT_EQ(m->Damping, c.damping) << c.name;
    EXPECT_EQ(m->MemberCount(), c.members) << c.name;
  }
}

TEST_F(ModelTest, RecordWithoutListedVariablesWritesZeroOnly) {
  auto* m = NewModel("M", {});
  m->MinMode = 1;  // optimised, but nothing listed: the reader expects no focus line
  m->Objective = 2;
  m->SampleMode = 1;
  m->SampleBegin = 2;
  m->SampleEnd = 9;
  m->Damping = 0.25;
  m->IterationLimit = 7;
  // The count written follows the listed variables, not MinMode or Objective, so it is 0 here and
  // the damping line comes next. The description equals the name and is left out; "POLICY,Pol"
  // above has both.
  EXPECT_EQ(Written(*m), "\r\nMODEL\r\nM\r\nMODELS.TXT\r\nAbsolute      2     9\r\n     0\r\n      0.25 7\r\n\r\n");
  // A model whose name is the deleted marker writes no record at all, not even the keyword.
  m->ShortName = std::string(kReferenceDeleted);
  EXPECT_EQ(Written(*m), "");
}

TEST_F(ModelTest, FactoryMakesEquationsAndModelsByDefault) {
  // Only the default classes are left after the reset, so the test shows that models and equations
  // need no registration of their own.
  ResetObjectClasses();
  BasicObject* m = NewObject(ObjectType::Model);
  BasicObject* e = NewObject(ObjectType::Equation);
  ASSERT_NE(dynamic_cast<ModelObjectX*>(m), nullptr);
  ASSERT_NE(dynamic_cast<EquationObjectX*>(e), nullptr);
  EXPECT_EQ(m->ShortName, "New Model");
  EXPECT_EQ(e->ShortName, "new equation");
  // The tables count from 1, so the first object entered is at Base(1).
  EXPECT_EQ(ModelTable.Base(1), m);
  EXPECT_EQ(EquationTable.Base(1), e);
  EXPECT_THAT(host.Messages, IsEmpty());
}
// ---- listings ----------------------------------------------------------------------------

TEST_F(ModelTest, ListingsAndMemberWalk) {
  LoadFixture("optimise.qx1");
  ModelObjectX* m = Mdl("OPTIM");

  // These are the eight heading lines. The members appear in their order, and a submodel gives its
  // name only, not its equations.
  std::vector<std::string> lines, expected = {"",   "MODEL:  OPTIM", "", "SUBMODEL:  MINX",
                                              "",   "SUBMODEL:  MAXP", "", "EQ:  EQZ"};
  // Appends the lines of the equation itself, so the test does not depend on how an equation is
  // laid out. The size check below makes sure that something was appended.
  FormatEquationLines(*Eq("EQZ"), expected);
  ListModelText(*m, lines);
  EXPECT_EQ(lines, expected);
  EXPECT_GT(lines.size(), 8u);

  RecordingSink sink;
  // The models that hold MAXP come first, then its focus P, its listed variables and its
  // equations. The number after the slash is the image: 2 for a model, 3 for an equation, 4 for a
  // variable.
  Mdl("MAXP")->ListXref(sink);
  EXPECT_THAT(sink.items, ElementsAre("OPTIM/2", "P/4", "X1/4", "X2/4", "EQP/3"));
  // The sink still holds the earlier listing, and none of it may remain. The model itself is among
  // the choices.
  m->ListChoices(sink);
  EXPECT_THAT(sink.items, ElementsAre("EQF/3", "EQP/3", "EQZ/3", "MINX/2", "MAXP/2", "OPTIM/2"));

  std::int32_t kind = 0;
  // False starts the walk at the first member and true goes on from the last one given. The kind
  // tells a submodel (1) from an equation (2). After the null at the end, false starts again.
  EXPECT_EQ(m->NextLevel(false, kind), Mdl("MINX"));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(m->NextLevel(true, kind), Mdl("MAXP"));
  EXPECT_EQ(m->NextLevel(true, kind), Eq("EQZ"));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(m->NextLevel(true, kind), nullptr);
  EXPECT_EQ(m->NextLevel(false, kind), Mdl("MINX"));
}

TEST_F(ModelTest, FreeingAVariableClearsTheFocus) {
  LoadFixture("optimise.qx1");
  ModelObjectX* sub = Mdl("MAXP");
  // Freeing an object must also drop the references models hold to it: the focus becomes null,
  // while a listed variable or a member leaves its list. X1 and X2 become one, and the three
  // members of OPTIM become two.
  FreeObject(Var("P"));
  EXPECT_EQ(sub->FocusVariable, nullptr);
  FreeObject(Var("X1"));
  EXPECT_EQ(sub->ListedVariableCount(), 1);
  FreeObject(Eq("EQZ"));
  EXPECT_EQ(Mdl("OPTIM")->MemberCount(), 2);
}

}  // namespace
}  // namespace qx::engine::testing
