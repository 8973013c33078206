// Experiments: the EXPERIMENT record, and what a run of each kind leaves in
// the series of a fixture model (X = A * Z + 1 in MAIN, X = A * W + 5 in ALT,
// A = 2, Z = 4, W = 3, model sample periods 4 to 6 around the model date 5).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine_fixture.h"
#include "experiment_fixture.h"

namespace qx::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A host that also lets a test act when the engine redraws or pumps.
class HookedHost : public RecordingHost {
 public:
  std::function<void()> OnRedraw;
  std::function<void()> OnPump;
  // The recording host takes the call first and the hook runs after it, so a hook finds the engine
  // in the state that this redraw reports.
  void ViewsChanged(bool lines, bool dots, bool all) override {
    RecordingHost::ViewsChanged(lines, dots, all);
    if (OnRedraw) OnRedraw();
  }
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    if (OnPump) OnPump();
  }
};

// A model stand-in whose computation runs a test's action.
class SpyModel : public BasicObject {
 public:
  explicit SpyModel(std::function<void()> onCompute) : onCompute_(std::move(onCompute)) {
    TypeCode = ObjectType::Model;
    ShortName = "SPY";
  }
  // The flag is ignored. Whatever the action throws passes through here into the run that called
  // Compute, which is how a test breaks a run in the middle.
  void Compute(bool) override { onCompute_(); }

 private:
  std::function<void()> onCompute_;
};

using ViewChange = RecordingHost::ViewChange;

// ---- the record ------------------------------------------------------------------

TEST_F(ExperimentEngineTest, EveryRecordOfTheFixtureIsWrittenBackByteForByte) {
  LoadFixture();
  const std::string file = ReadExperimentFixture("experiments.qx1");
  int seen = 0;
  for (BasicObject* o : ObjectsOfType(ObjectType::Experiment)) {
    SCOPED_TRACE(o->ShortName);
    const std::string written = Written(*o);
    // The line ends on both sides of the name keep one record from being taken for another:
    // without the closing one, a search for RANGE could stop at RANGEREL.
    const std::size_t at = file.find("\r\nEXPERIMENT\r\n" + o->ShortName + "\r\n");
    // The position must be valid before the next line uses it, since substr throws when it is
    // given npos.
    ASSERT_NE(at, std::string::npos);
    // As many bytes are compared as were written, so the records that follow in the file play no
    // part.
    EXPECT_EQ(file.substr(at, written.size()), written);
    ++seen;
  }
  // The count shows that the loop really ran. With no experiments loaded, the comparisons above
  // would pass without having tested anything.
  EXPECT_EQ(seen, 14);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ExperimentEngineTest, FieldsReadFromTheRecord) {
  LoadFixture();
  ExperimentObjectX* addw = Exp("ADDW");
  EXPECT_EQ(addw->FocusModel, Mdl("MAIN"));
  EXPECT_EQ(addw->UseCurrentModel, 0);
  EXPECT_EQ(addw->Variable, Var("Z"));
  EXPECT_EQ(addw->SubVariable, Var("W"));
  EXPECT_EQ(addw->ExperimentType, ExperimentKind::IncreaseByVariable);
  EXPECT_EQ(addw->ErrorCount, 0);

  ExperimentObjectX* range = Exp("RANGEREL");
  EXPECT_DOUBLE_EQ(range->RangeMinimum, 1.0);
  EXPECT_DOUBLE_EQ(range->RangeMaximum, 2.0);
  EXPECT_EQ(range->RangeSteps, 2);
  // Two steps of 0.5 lead from the minimum 1.0 to the maximum 2.0, so a sweep visits three values:
  // 1.0, 1.5 and 2.0.
  EXPECT_DOUBLE_EQ(range->RangeIncrement, 0.5);
  EXPECT_EQ(range->Temporary, 1);
  EXPECT_EQ(range->Relative, 1);

  ExperimentObjectX* solve = Exp("SOLVE");
  EXPECT_EQ(solve->DrawLines, 1);
  EXPECT_EQ(solve->DrawDots, 0);

  ExperimentObjectX* current = Exp("CURRENT");
  EXPECT_EQ(current->FocusModel, nullptr);
  EXPECT_EQ(current->UseCurrentModel, 1);
  // The list is kept as its raw text, blanks included. It is split into names and values by the
  // run, which the SETV test below covers.
  EXPECT_EQ(Exp("SETV")->ValueList, "A,3,BETA,x, Z , 8,W");
}

TEST_F(ExperimentEngineTest, ReadingPicksTheLastModelAndVariableOfTheName) {
  LoadFixture();
  // A second MAIN and a second Z are entered after those of the fixture, so each name now fits two
  // objects and the lookup has to choose.
  auto* mainAgain = new ModelObjectX();
  mainAgain->ShortName = "MAIN";
  EnterObject(mainAgain);
  VariableObjectX* zAgain = AddVariable("Z");
  auto* e = new ExperimentObjectX();
  // The fourth line names the model and the fifth the two variables around a comma. Blanks before
  // a name are dropped, as W shows, but a blank after the first name stays part of it.
  ReadInto(*e, "E\r\n\r\nRelative 0 0\r\nMAIN\r\n  Z ,  W\r\n   8 0 0 0 0 0 0 1 0\r\n\r\n");
  EXPECT_EQ(e->FocusModel, mainAgain);
  EXPECT_EQ(e->Variable, nullptr);  // "Z " with its blank names no variable
  EXPECT_EQ(e->SubVariable, Var("W"));
  (void)zAgain;

  auto* f = new ExperimentObjectX();
  // Here the model line is empty, which selects the current model, and Z has no trailing blank, so
  // the lookup succeeds and finds the Z entered last.
  ReadInto(*f, "F\r\n\r\nRelative 0 0\r\n\r\nZ\r\n   8 0 0 0 0 0 0 1 0\r\n\r\n");
  EXPECT_EQ(f->Variable, zAgain);
  EXPECT_EQ(f->UseCurrentModel, 1);
  EXPECT_EQ(f->ErrorCount, 1);  // kind 8 needs a second variable
}

TEST_F(ExperimentEngineTest, OldFilesHaveNoDrawFlagsAndGetThemWhenWritten) {
  AddVariable("Z");
  struct Case {
    const char* version;
    const char* numbers;
    int lines, dots;
    const char* written;
  };
  // The last two numbers are the line and dot flags, and the version decides whether they count.
  // At 2.03e they are absent and at 0.00a they are ignored although present; from 2.03f they are
  // read. The last case shows that just the value 1 sets a flag: 2 is read as 0 and written back
  // as 0.
  const Case cases[] = {
      {"2.03e", "   4   1.00   0.00   0.00    0   0.00   0.00  1  0", 0, 0,
       "   4   1.00   0.00   0.00    0   0.00   0.00  1  0  0  0 "},
      {"0.00a", "   4   1.00   0.00   0.00    0   0.00   0.00  1  0  1  1", 0, 0,
       "   4   1.00   0.00   0.00    0   0.00   0.00  1  0  0  0 "},
      {"2.03f", "   4   1.00   0.00   0.00    0   0.00   0.00  1  0  1  1", 1, 1,
       "   4   1.00   0.00   0.00    0   0.00   0.00  1  0  1  1 "},
      {"3.01", "   4   1.00   0.00   0.00    0   0.00   0.00  0  1  2  1", 0, 1,
       "   4   1.00   0.00   0.00    0   0.00   0.00  0  1  0  1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The version has to be set before the record is read, because reading consults it to decide
    // about the flags.
    RequiredVersion = c.version;
    auto* e = new ExperimentObjectX();
    ReadInto(*e, std::string("E\r\nEXPER.TXT\r\nRelative      0     0\r\n\r\nZ\r\n") + c.numbers + "\r\nlist\r\n");
    EXPECT_EQ(e->DrawLines, c.lines);
    EXPECT_EQ(e->DrawDots, c.dots);
    EXPECT_EQ(Written(*e), std::string("\r\nEXPERIMENT\r\nE\r\nEXPER.TXT\r\nRelative      0     0\r\n\r\nZ\r\n") +
                               c.written + "\r\nlist\r\n\r\n");
  }
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ExperimentEngineTest, ABrokenNumbersLineGivesTheMessageAndReadsOn) {
  RequiredVersion = "3.01";
  // The three lines fail in different ways: a word where a number belongs, no numbers at all, and
  // a line that stops after eight of the eleven numbers this version expects.
  for (const char* numbers : {"   4   1.00  abc", "", "   4   1.00   0.00   0.00    0   0.00   0.00  1"}) {
    SCOPED_TRACE(numbers);
    // The messages of the previous pass must go, since each pass expects exactly one.
    host.Messages.clear();
    auto* e = new ExperimentObjectX();
    ReadInto(*e, std::string("BAD\r\n\r\nRelative 0 0\r\n\r\n\r\n") + numbers + "\r\nthe list\r\n\r\n");
    EXPECT_EQ(host.Messages, (std::vector<std::string>{"Invalid parameters for experiment\nBAD"}));
    EXPECT_EQ(e->ValueList, "the list");  // the next line is still the value list
  }
  auto* e = new ExperimentObjectX();
  // Numbers that stand before the fault are kept: 5 becomes the kind and 3.50 the constant, and
  // reading the numbers stops at "abc".
  ReadInto(*e, "BAD\r\n\r\nRelative 0 0\r\n\r\n\r\n   5   3.50  abc\r\n\r\n");
  EXPECT_EQ(e->ExperimentType, 5);
  EXPECT_DOUBLE_EQ(e->Constant, 3.5);
}

TEST_F(ExperimentEngineTest, NumbersKeepTheirValueWhenWritten) {
  VariableObjectX* z = AddVariable("Z");
  // The width and decimals of the experiment's variable set the format of its numbers: 1.5 is
  // written as 1.500, right-aligned in eight places after a separating blank.
  z->Width = 8;
  z->Decimals = 3;
  auto* e = new ExperimentObjectX();
  e->ShortName = e->Description = "E";
  e->Variable = z;
  e->ExperimentType = 4;
  e->Constant = 1.5;
  // Three decimals would turn 0.00025 into 0.000 and lose the increment, so the writer has to use
  // five for this one number while its neighbours keep three.
  e->RangeIncrement = 0.00025;  // more decimals than the variable shows
  e->DrawStdDev = -2.0;
  const std::string text = Written(*e);
  EXPECT_THAT(text, HasSubstr("   4    1.500    0.000    0.000    0  0.00025   -2.000  1  0  0  0 \r\n"));

  auto* back = new ExperimentObjectX();
  MemoryTextIn in(text);
  ScopedModelInput bind(in);
  // Written text opens with an empty line and the word EXPERIMENT. Both are skipped here because
  // TextIn expects to start at the name.
  in.ReadLine();
  in.ReadLine();
  back->TextIn();
  EXPECT_DOUBLE_EQ(back->RangeIncrement, 0.00025);
  EXPECT_DOUBLE_EQ(back->Constant, 1.5);
}

// ---- runs ------------------------------------------------------------------------------

TEST_F(ExperimentEngineTest, SolveComputesTheModelSampleAndRedrawsWithItsLineSettings) {
  LoadFixture();
  ModelObjectX* alt = Mdl("ALT");
  // ALT is made current first. The experiment solves MAIN, so the test can tell a restored model
  // from one that was simply left in place.
  InitializeModel(*alt);
  Exp("SOLVE")->Update();
  VariableObjectX* x = Var("X");
  EXPECT_EQ(x->ValueAt(3), 0.0);
  // MAIN gives X = 2 * 4 + 1 = 9 in the sample periods 4 to 6. Periods 3 and 7 lie just outside
  // and keep their initial zero.
  for (int t = 4; t <= 6; ++t) EXPECT_DOUBLE_EQ(x->ValueAt(t), 9.0) << t;
  EXPECT_EQ(x->ValueAt(7), 0.0);
  EXPECT_THAT(host.ViewChanges, ElementsAre(ViewChange{true, false, true}));
  EXPECT_THAT(host.StatusLines, ElementsAre("EXP SOLVE"));
  EXPECT_EQ(CurrentModel.Base(), alt);  // the previous model is current again
  EXPECT_FALSE(ExpRunning);
}

TEST_F(ExperimentEngineTest, ShocksChangeTheVariableOverTheActiveRangeAndSolveAgain) {
  struct Case {
    const char* name;
    bool add;
    double z;  // Z at 5 and 6 after the run
    double x;  // X at 5 and 6 after the run
  };
  // Each X follows from the shocked Z by X = 2 * Z + 1. For ADDW with the add flag clear, Z is 4 -
  // 3 = 1 and X is 3; for TIMESW, Z is 4 * 3 = 12 and X is 25.
  const Case cases[] = {
      {"SHOCKP", true, 5.0, 11.0},   // permanent: Z + 1 stays
      {"SHOCKP", false, 3.0, 7.0},   // add flag clear: Z - 1
      {"SHOCKT", true, 4.0, 11.0},   // temporary: Z back, X keeps the shocked solution
      {"HALVE", false, 2.0, 5.0},    // Z / 2
      {"HALVE", true, 8.0, 17.0},    // Z * 2
      {"REPLACE", true, 6.0, 13.0},  // Z := 6
      {"ADDW", true, 7.0, 15.0},     // Z + W
      {"ADDW", false, 1.0, 3.0},     // Z - W
      {"TIMESW", true, 12.0, 25.0},  // Z * W
      {"USEW", false, 3.0, 7.0},     // Z := W, whatever the add flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.add ? " add" : " subtract"));
    // Shocks stay in the series, so every case starts from a reset engine, a fresh host and a
    // newly loaded fixture. Otherwise the second SHOCKP case would start from the first one's Z of
    // 5.
    ResetEngineState();
    host = RecordingHost{};
    LoadFixture();
    ExperimentObjectX* e = Exp(c.name);
    e->AddShock = c.add ? 1 : 0;
    e->Update();
    VariableObjectX* z = Var("Z");
    VariableObjectX* x = Var("X");
    for (int t : {5, 6}) {
      EXPECT_DOUBLE_EQ(z->ValueAt(t), c.z) << t;
      EXPECT_DOUBLE_EQ(x->ValueAt(t), c.x) << t;
    }
    // Outside the active range the values are those of the first solution.
    EXPECT_DOUBLE_EQ(z->ValueAt(4), 4.0);
    EXPECT_DOUBLE_EQ(x->ValueAt(4), 9.0);
    EXPECT_DOUBLE_EQ(z->ValueAt(7), 4.0);
    // There are two redraws because the run solves twice, once before the shock and once after it.
    EXPECT_THAT(host.ViewChanges, ElementsAre(ViewChange{true, true, true}, ViewChange{true, true, true}));
    EXPECT_FALSE(ExpRunning);
  }
}

TEST_F(ExperimentEngineTest, DividingByZeroLeavesTheValueAndSaysSo) {
  LoadFixture();
  ExperimentObjectX* e = Exp("HALVE");
  // With the add flag clear, HALVE divides by its constant, so a constant of zero reaches the
  // division. With the flag set it would multiply instead.
  e->Constant = 0.0;
  e->AddShock = 0;
  e->Update();
  for (int t : {5, 6}) {
    EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(t), 4.0);
    EXPECT_DOUBLE_EQ(Var("X")->ValueAt(t), 9.0);
  }
  // The active range holds two periods, 5 and 6, yet the error is logged once for the run.
  EXPECT_EQ(host.ErrorLogLines().size(), 1u);
  EXPECT_THAT(host.StatusLines, ::testing::Contains(HasSubstr("ZERO DIVIDE")));
}

TEST_F(ExperimentEngineTest, RangeSweepComputesAtEachValueThenWithTheSavedValues) {
  struct Case {
    const char* name;
    std::vector<double> z;  // Z at 6 at each redraw
    std::vector<double> x;  // X at 6 at each redraw
  };
  // RANGE puts the sweep value into Z itself, while RANGEREL adds it to the saved 4, so 1.0
  // becomes 5.0 and X is 11. The fourth entry of each list is the closing solution with Z back at
  // 4 and X at 9.
  const Case cases[] = {
      {"RANGE", {1.0, 1.5, 2.0, 4.0}, {3.0, 4.0, 5.0, 9.0}},
      {"RANGEREL", {5.0, 5.5, 6.0, 4.0}, {11.0, 12.0, 13.0, 9.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngineState();
    HookedHost hooked;
    ScopedHost scoped(hooked);
    LoadFixture();
    std::vector<double> zs, xs;
    // The hook is set after loading and samples Z and X at each redraw, while the sweep value is
    // still in the series. After the run Z has been restored and the steps could no longer be
    // seen.
    hooked.OnRedraw = [&] {
      zs.push_back(Var("Z")->ValueAt(6));
      xs.push_back(Var("X")->ValueAt(6));
    };
    Exp(c.name)->Update();
    EXPECT_EQ(zs, c.z);
    EXPECT_EQ(xs, c.x);
    // The first value is drawn without lines and the following two with them. The closing solution
    // is the one that asks for a complete redraw.
    EXPECT_THAT(hooked.ViewChanges, ElementsAre(ViewChange{false, false, false}, ViewChange{true, false, false},
                                            ViewChange{true, false, false}, ViewChange{false, false, true}));
    EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(5), 4.0);
  }
}

TEST_F(ExperimentEngineTest, RangeSweepEndsOneStepAfterARunawayStopButTheWholeSweepAfterTheUsers) {
  struct Case {
    std::int32_t stop;
    std::vector<double> x;  // X at 6 at each redraw
    std::int32_t stopAfter;
  };
  const Case cases[] = {
      // The stop is raised inside the first step: its later periods stay
      // unsolved. A runaway stop (1) is cleared, so the next step and the
      // final solution run; the user's stop (2) ends the sweep, and the
      // final solution returns at once.
      {1, {3.0, 3.0, 5.0, 9.0}, 0},
      {2, {3.0, 3.0, 3.0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    ResetEngineState();
    HookedHost hooked;
    ScopedHost scoped(hooked);
    LoadFixture();
    std::vector<double> xs;
    bool armed = false;
    hooked.OnRedraw = [&] {
      // The first redraw arms the stop, so it falls while the second value, 1.5, is being solved.
      // X at 6 then still holds the 3.0 of the first value instead of 4.0.
      if (xs.empty()) armed = true;
      xs.push_back(Var("X")->ValueAt(6));
    };
    hooked.OnPump = [&] {
      if (!armed) return;
      // The stop is raised once. If it were raised at every pump, the later solutions of the
      // runaway case would be cut short as well and never reach 5.0 and 9.0.
      armed = false;
      StopIterations = c.stop;
    };
    ExperimentObjectX* e = Exp("RANGE");
    if (c.stop == 2) e->RangeSteps = 2000000000;  // no end but the stop
    e->Update();
    EXPECT_EQ(xs, c.x);
    EXPECT_EQ(StopIterations, c.stopAfter);
    EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(6), 4.0);  // restored either way
    EXPECT_FALSE(ExpRunning);
  }
}

TEST_F(ExperimentEngineTest, SetValuesSetsNamedValuesAndComputesNothing) {
  LoadFixture();
  // The list "A,3,BETA,x, Z , 8,W" is taken in pairs: A gets 3, BETA is paired with something that
  // is no number, Z gets 8 despite the blanks around it, and W has no partner.
  Exp("SETV")->Update();
  VariableObjectX* a = Var("A");
  for (int t = 1; t <= 10; ++t) EXPECT_DOUBLE_EQ(a->ValueAt(t), 3.0) << t;  // a Constant everywhere
  EXPECT_DOUBLE_EQ(a->Value, 3.0);
  VariableObjectX* z = Var("Z");
  EXPECT_DOUBLE_EQ(z->ValueAt(5), 8.0);  // a Data variable at the model date only
  EXPECT_DOUBLE_EQ(z->ValueAt(4), 4.0);
  EXPECT_DOUBLE_EQ(z->Value, 8.0);
  EXPECT_DOUBLE_EQ(Var("BETA")->ValueAt(5), 1.0);  // "x" is no number
  EXPECT_DOUBLE_EQ(Var("W")->ValueAt(5), 3.0);     // a last name without a value
  EXPECT_EQ(Var("X")->ValueAt(5), 0.0);
  EXPECT_EQ(host.Signals, 1);
  EXPECT_TRUE(host.SolvedPeriods.empty());
  EXPECT_TRUE(host.ViewChanges.empty());
}

TEST_F(ExperimentEngineTest, ExchangeSwapsTheEquationsOfEveryModel) {
  LoadFixture();
  // The swap works on both models at once: MAIN held EX and now holds EX2, and ALT the reverse.
  Exp("SWAP")->Update();
  BasicObject* ex = FindObject("EX", ObjectType::Equation);
  BasicObject* ex2 = FindObject("EX2", ObjectType::Equation);
  EXPECT_EQ(Mdl("MAIN")->Member(0), ex2);
  EXPECT_EQ(Mdl("ALT")->Member(0), ex);
  EXPECT_EQ(Mdl("MAIN")->EquationsNode->Child(0)->Text, "EX");  // the tree text stays
  EXPECT_EQ(host.Signals, 1);

  // MAIN now solves X = A * W + 5.
  Exp("SOLVE")->Update();
  // With EX2 in MAIN, X is 2 * 3 + 5 = 11 where the original equation gave 9.
  EXPECT_DOUBLE_EQ(Var("X")->ValueAt(5), 11.0);
}

TEST_F(ExperimentEngineTest, SetModelLeavesItsModelCurrentWhileSolveRestoresThePrevious) {
  LoadFixture();
  ModelObjectX* main = Mdl("MAIN");
  ModelObjectX* alt = Mdl("ALT");
  ASSERT_EQ(CurrentModel.Base(), main);  // the first model read

  Exp("SETALT")->Update();
  EXPECT_EQ(CurrentModel.Base(), alt);
  // The value 11 = 2 * 3 + 5 shows that SETALT also solved the model it made current.
  EXPECT_DOUBLE_EQ(Var("X")->ValueAt(5), 11.0);

  Exp("SOLVE")->Update();  // MAIN, then ALT is current again
  EXPECT_EQ(CurrentModel.Base(), alt);
  EXPECT_DOUBLE_EQ(Var("X")->ValueAt(5), 9.0);
}

TEST_F(ExperimentEngineTest, AnExperimentWithoutAModelUsesTheCurrentOne) {
  LoadFixture();
  // ALT is chosen because its solution, 11, differs from MAIN's 9; the result shows which model
  // the run took.
  InitializeModel(*Mdl("ALT"));
  Exp("CURRENT")->Update();
  EXPECT_DOUBLE_EQ(Var("X")->ValueAt(5), 11.0);
  EXPECT_EQ(CurrentModel.Base(), Mdl("ALT"));
}

TEST_F(ExperimentEngineTest, RunsThatCannotStartChangeNothingAndReleaseTheBusyFlag) {
  LoadFixture();
  struct Case {
    const char* name;
    std::function<void(ExperimentObjectX&)> spoil;
    const char* message;
  };
  // The cases share one loaded fixture and their damage adds up. This works because a refused run
  // leaves Z at 4 and X at 0. CURRENT comes last since it clears the engine-wide current model,
  // not a field of its own.
  const Case cases[] = {
      {"SHOCKP", [](ExperimentObjectX& e) { e.Variable = nullptr; }, kNoVariableMessage},
      {"ADDW", [](ExperimentObjectX& e) { e.SubVariable = nullptr; }, kNoSubVariableMessage},
      {"SOLVE", [](ExperimentObjectX& e) { e.FocusModel = nullptr; }, kNoModelMessage},
      {"CURRENT", [](ExperimentObjectX&) { CurrentModel = nullptr; }, kNoModelMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Messages.clear();
    ExperimentObjectX* e = Exp(c.name);
    c.spoil(*e);
    e->Update();
    EXPECT_EQ(host.Messages, (std::vector<std::string>{c.message}));
    EXPECT_FALSE(ExpRunning);
    for (int t = 1; t <= 10; ++t) {
      EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(t), 4.0);
      EXPECT_EQ(Var("X")->ValueAt(t), 0.0);
    }
  }
  EXPECT_TRUE(host.ViewChanges.empty());
}

TEST_F(ExperimentEngineTest, TheActiveRangeFollowsTheModelDateAndStaysInsideTheSample) {
  LoadFixture();
  ExperimentObjectX* e = Exp("SHOCKP");
  e->TimeIncrement = 1;  // the date moves to 6 first
  e->Update();
  // TimeIncrement selects when the date moves, not how far: 1 moves it one period before the run,
  // 2 one period after it. Here 5 becomes 6 first, so the active range is 6 to 7 and Z at 5 is
  // untouched.
  EXPECT_EQ(ModelDate, 6);
  EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(5), 4.0);
  EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(7), 5.0);

  // Offsets far outside the sample: every observation is shocked.
  ExperimentObjectX* wide = Exp("REPLACE");
  // Offsets of 100 either way would reach from -94 to 106 around the date 6; the range is cut to
  // the ten observations that exist.
  wide->SampleBegin = -100;
  wide->SampleEnd = 100;
  wide->TimeIncrement = 2;  // the date moves after the run
  wide->Update();
  for (int t = 1; t <= 10; ++t) EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(t), 6.0) << t;
  EXPECT_EQ(ModelDate, 7);

  ExperimentObjectX* none = Exp("SOLVE");
  // An experiment of kind None still moves the date. At period 10, the last one, the move is
  // refused with a message and the date stays.
  none->ExperimentType = ExperimentKind::None;
  none->TimeIncrement = 2;
  ModelDate = 10;
  host.Messages.clear();
  none->Update();
  EXPECT_EQ(ModelDate, 10);
  EXPECT_EQ(host.Messages, (std::vector<std::string>{kModelDatePastEndMessage}));
}

TEST_F(ExperimentEngineTest, ASecondCommandDuringARunIsRefused) {
  HookedHost hooked;
  ScopedHost scoped(hooked);
  LoadFixture();
  ExperimentObjectX* inner = Exp("SHOCKP");
  int tries = 0;
  hooked.OnPump = [&] {
    // A click on another experiment while the model solves.
    if (tries++ == 0) inner->Update();
  };
  // The hook fires inside this call, so the inner Update runs while the outer run still holds the
  // busy flag.
  Exp("SOLVE")->Update();
  EXPECT_EQ(tries > 0, true);
  EXPECT_EQ(hooked.Messages, (std::vector<std::string>{"Please wait for the previous command to finish."}));
  EXPECT_THAT(hooked.StatusLines, ElementsAre("EXP SOLVE"));
  EXPECT_DOUBLE_EQ(Var("Z")->ValueAt(5), 4.0);  // the refused shock changed nothing
  EXPECT_FALSE(ExpRunning);

  // The busy flag held by another command refuses a run as well.
  ExpRunning = true;
  hooked.Messages.clear();
  inner->Update();
  EXPECT_EQ(hooked.Messages, (std::vector<std::string>{kBusyMessage}));
  EXPECT_TRUE(ExpRunning);  // not ours to release
  // The refused run leaves the flag as it found it, so the test has to clear what it set itself.
  ExpRunning = false;
}

TEST_F(ExperimentEngineTest, AnErrorInsideARunDoesNotLeaveTheProgramBusy) {
  LoadFixture();
  auto* spy = new SpyModel([] { throw std::runtime_error("broken chain"); });
  ExperimentObjectX* e = Exp("SHOCKP");
  // The run calls Compute on whatever object stands here. The exception must reach the caller, and
  // the busy flag must be released on the way out, or every later command would be refused.
  e->FocusModel = spy;
  EXPECT_THROW(e->Update(), std::runtime_error);
  EXPECT_FALSE(ExpRunning);

  // The next command runs.
  Exp("SOLVE")->Update();
  EXPECT_DOUBLE_EQ(Var("X")->ValueAt(5), 9.0);
  EXPECT_FALSE(ExpRunning);
}

TEST_F(ExperimentEngineTest, ListsOfAnExperiment) {
  LoadFixture();
  ProjectObjectX* first = Proj("First");
  ASSERT_NE(first, nullptr);

  struct Sink : ListSink {
    std::vector<std::string> items;
    void Clear() override { items.clear(); }
    void Add(const std::string& caption, int image, BasicObject*) override {
      items.push_back(caption + "/" + std::to_string(image));
    }
  } sink;
  Exp("SHOCKT")->ListXref(sink);
  EXPECT_THAT(sink.items, ElementsAre("First/12", "MAIN/2", "Z/4"));
  // The same sink is used again without being emptied, so the exact match below also requires
  // ListXref to clear the list first.
  Exp("CURRENT")->ListXref(sink);
  EXPECT_THAT(sink.items, ElementsAre("Second/12", "Current Model/2"));
  Mdl("MAIN")->ListXref(sink);
  EXPECT_THAT(sink.items, ::testing::IsSupersetOf({"First/12", "SOLVE/1", "SHOCKP/1"}));

  // The old entry has to disappear: the listing replaces the lines it is given. ADDW's second
  // variable, W, is not listed.
  std::vector<std::string> lines{"old"};
  ListExperimentText(*Exp("ADDW"), lines);
  EXPECT_THAT(lines, ElementsAre("", "EXPERIMENT:  ADDW", "     MODEL:  MAIN", "     VAR:    Z"));
}

TEST_F(ExperimentEngineTest, FreeingItsObjectsLeavesTheExperimentWithoutThem) {
  LoadFixture();
  ExperimentObjectX* e = Exp("ADDW");
  ASSERT_TRUE(FreeObject(Var("W")));
  ASSERT_TRUE(FreeObject(Mdl("MAIN")));
  EXPECT_EQ(e->SubVariable, nullptr);
  EXPECT_EQ(e->FocusModel, nullptr);
  e->Update();
  // Both the model and the second variable are gone, but a single message appears: the second
  // variable is checked before the model.
  EXPECT_EQ(host.Messages, (std::vector<std::string>{kNoSubVariableMessage}));
}

TEST_F(ExperimentEngineTest, NewExperimentsComeFromTheFactory) {
  BasicObject* e = NewObject(ObjectType::Experiment);
  ASSERT_NE(dynamic_cast<ExperimentObjectX*>(e), nullptr);
  EXPECT_EQ(e->ShortName, "new experiment");
  EXPECT_EQ(ExperimentCount, 1);
  auto* x = static_cast<ExperimentObjectX*>(e);
  EXPECT_EQ(x->UseCurrentModel, 1);
  EXPECT_EQ(x->Temporary, 1);
  EXPECT_EQ(x->HelpTopic, "EXPER.TXT");
}

// ---- the sample model application -------------------------------------------------------

class SampleApplicationTest : public ExperimentEngineTest {
 protected:
  void LoadSample() {
    std::ifstream f(std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    ASSERT_FALSE(ss.str().empty());
    // The reader returns its error text, so an empty string means that the model was read.
    ASSERT_EQ(ReadModelBytes(ss.str()), "");
    ASSERT_TRUE(CurrentProject);
  }
  static double Y(int t) { return Var("Y")->ValueAt(t); }
};

TEST_F(SampleApplicationTest, BaselineKeepsTheStationaryState) {
  LoadSample();
  // The project runs the baseline when it starts.
  const std::vector<ExperimentObjectX*> preloads = PreloadedExperiments(*CurrentProject.Get());
  ASSERT_EQ(preloads.size(), 1u);
  EXPECT_EQ(preloads[0]->ShortName, "Baseline");
  preloads[0]->Update();
  for (int t = 3; t <= 40; ++t) {
    // The stationary values add up: consumption 260, investment 40 and spending 100 make the
    // output of 400.
    EXPECT_NEAR(Y(t), 400.0, 1e-6) << t;
    EXPECT_NEAR(Var("C")->ValueAt(t), 260.0, 1e-6) << t;
    EXPECT_NEAR(Var("I")->ValueAt(t), 40.0, 1e-6) << t;
  }
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(SampleApplicationTest, SpendingShockCyclesToTheNewLevel) {
  LoadSample();
  Exp("Spending Shock")->Update();
  EXPECT_NEAR(Y(4), 400.0, 1e-6);
  // The shock adds 20 to spending, and in its first period output rises by just that amount;
  // consumption and investment follow in later periods.
  EXPECT_NEAR(Y(5), 420.0, 0.05);  // spending is output
  EXPECT_NEAR(Y(6), 442.0, 0.05);
  EXPECT_NEAR(Y(8), 460.8, 0.05);  // the peak
  for (int t = 5; t <= 40; ++t) EXPECT_LE(Y(t), Y(8) + 1e-9) << t;
  EXPECT_NEAR(Y(13), 447.9, 0.05);  // the dip
  for (int t = 9; t <= 40; ++t) EXPECT_GE(Y(t), Y(13) - 1e-9) << t;
  EXPECT_NEAR(Y(40), 450.0, 0.01);  // 2.5 times 20 more
  // Taxes are the rate times output: 0.20 * 450 = 90.
  EXPECT_NEAR(Var("T")->ValueAt(40), 90.0, 0.01);
  for (int t = 1; t <= 40; ++t) EXPECT_DOUBLE_EQ(Var("G")->ValueAt(t), 100.0) << t;  // put back
}

TEST_F(SampleApplicationTest, TaxRateRangeSettlesWhereTheMultiplierSays) {
  LoadSample();
  std::vector<double> settled;
  HookedHost hooked;
  ScopedHost scoped(hooked);
  // Y is sampled in the last period, 40, where the cycle that follows a changed rate has died
  // down.
  hooked.OnRedraw = [&] { settled.push_back(Y(40)); };
  Exp("Tax Rate Range")->Update();
  // Five rates and the closing solution with the restored rate make six redraws. The size is
  // asserted because the entries are indexed below.
  ASSERT_EQ(settled.size(), 6u);
  const double rates[] = {0.10, 0.15, 0.20, 0.25, 0.30};
  // At the normal rate of 0.20 the formula gives 160 / (1 - 0.75 * 0.80) = 160 / 0.40 = 400, the
  // baseline; at 0.10 it gives 160 / 0.325 = 492.3.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(settled[k], 160.0 / (1.0 - 0.75 * (1.0 - rates[k])), 0.01) << rates[k];
  EXPECT_NEAR(settled[0], 492.3, 0.05);
  EXPECT_NEAR(settled[4], 336.8, 0.05);
  EXPECT_NEAR(settled[5], 400.0, 0.01);  // the rate restored
  for (int t = 1; t <= 40; ++t) EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(t), 0.20) << t;
}

}  // namespace
}  // namespace qx::engine::testing
