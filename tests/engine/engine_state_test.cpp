// Global state: tables and their limits, base values, the observation count,
// and the small shared helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

using GlobalStateTest = EngineTest;

// Fills each limited table to its capacity and then tries one more object. The refusal must give
// one message and one error line, and leave the counter and the last entry as they were.
TEST_F(GlobalStateTest, FullTablesRefuseTheNextObjectWithAMessage) {
  struct Case {
    std::int32_t type;
    int capacity;
    // Points at the engine's own counter, so each check reads its current value.
    std::int32_t* count;
  };
  const Case cases[] = {
      {ObjectType::Variable, kMaxVariables, &VariableCount},
      {ObjectType::Equation, kMaxEquations, &EquationCount},
      {ObjectType::Model, kMaxModels, &ModelCount},
      {ObjectType::Project, kMaxProjects, &ProjectCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // One fixture serves all four rounds, so the messages are cleared here and the log lines
    // further down. Otherwise the counts of one would fail from the second round on.
    host.Messages.clear();
    BasicObject* last = nullptr;
    for (int i = 0; i < c.capacity; ++i) {
      last = new TestObject(c.type, "o" + std::to_string(i));
      // Stops the test at the first early refusal, since the later checks make sense only with a
      // full table.
      ASSERT_TRUE(EnterObject(last));
    }
    EXPECT_EQ(*c.count, c.capacity);
    auto* extra = new TestObject(c.type, "extra");
    EXPECT_FALSE(EnterObject(extra));
    EXPECT_EQ(*c.count, c.capacity);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], TableFullMessage(c.type));
    ASSERT_EQ(host.ErrorLogLines().size(), 1u);
    host.LogLines.clear();
    // A refused object still has to be freed by its caller, and FreeObject accepts it although the
    // table did not.
    EXPECT_TRUE(FreeObject(extra));
    // The table is untouched: its last entry is the last object entered.
    EXPECT_EQ(*c.count, c.capacity);
    // The names repeat from round to round, so the type is needed to find the right object.
    // Comparing the pointer shows that the last place was not overwritten by the refused one.
    EXPECT_EQ(FindObject("o" + std::to_string(c.capacity - 1), c.type), last);
  }
  EXPECT_EQ(TableFullMessage(ObjectType::Variable), "Too many variables: a model application holds at most 1000.");
}

TEST_F(GlobalStateTest, CountedTypesAreCounted) {
  const std::int32_t types[] = {ObjectType::Experiment, ObjectType::TimeView, ObjectType::XYView,
                                ObjectType::Document,   ObjectType::Spreadsheet, ObjectType::Screen};
  // All six objects have an empty name, so entering them also shows that equal names do not lead
  // to a refusal.
  for (std::int32_t t : types) EXPECT_TRUE(EnterObject(new TestObject(t)));
  EXPECT_EQ(ExperimentCount, 1);
  EXPECT_EQ(TimeGraphCount, 1);
  EXPECT_EQ(XYGraphCount, 1);
  EXPECT_EQ(DocumentCount, 1);
  EXPECT_EQ(SpreadsheetCount, 1);
  EXPECT_EQ(ScreenCount, 1);
  // A null object is refused with false and does not crash.
  EXPECT_FALSE(EnterObject(nullptr));
}

// Assigning Nobs is more than storing a number: it brings the value into the range 0 to
// kMaxObservations and enlarges the series of existing variables. It never shrinks them here.
TEST_F(GlobalStateTest, RaisingNobsGrowsEverySeriesAndLoweringItLosesNothing) {
  Nobs = 2;
  VariableObjectX* early = AddVariable("early");
  ScratchVariable = new VariableObjectX();
  // Taken out of the registry, so growth that walked only the registered objects would miss it.
  // The loop below checks that it grows all the same.
  DetachObject(ScratchVariable);
  // A series has Nobs + 1 elements because observations count from 1 and element 0 is extra: 2
  // observations give 3 elements, 40 give 41.
  EXPECT_EQ(early->Values.size(), 3u);
  Nobs = 40;
  for (VariableObjectX* v : {early, ScratchVariable}) {
    EXPECT_EQ(v->Values.size(), 41u);
    EXPECT_EQ(v->BaseValues.size(), 41u);
    EXPECT_EQ(v->SecondValues.size(), 41u);
  }
  early->SetValue(40, 1.5);
  EXPECT_EQ(early->ValueAt(40), 1.5);
  // A value above the limit is cut to the limit, and the series are sized by the cut value, not by
  // 99999.
  Nobs = 99999;
  EXPECT_EQ(Nobs, kMaxObservations);
  EXPECT_EQ(early->Values.size(), static_cast<std::size_t>(kMaxObservations) + 1);
  // A smaller Nobs (the next model file of a load starts at 1) keeps the values.
  Nobs = 1;
  EXPECT_EQ(early->ValueAt(40), 1.5);
  Nobs = -5;
  EXPECT_EQ(Nobs, 0);

  VariableObjectX fresh;  // created now: room for observation 0 only
  EXPECT_EQ(fresh.ValueAt(3), 0.0) << "outside the series reads as 0";
  fresh.SetValue(3, 2.0);  // ignored: no write past the end
  // The ignored write must not enlarge the series either.
  EXPECT_EQ(fresh.Values.size(), 1u);
  EXPECT_EQ(fresh.StringValueAt(3), "");
}

TEST_F(GlobalStateTest, TextSeriesAreKeptOnlyWhereTextsAre) {
  Nobs = 5;
  VariableObjectX* number = AddVariable("number");
  EXPECT_TRUE(number->StringValues.empty()) << "a numeric variable carries no texts";
  EXPECT_EQ(number->StringValueAt(3), "");
  // A text stored later (a worksheet cell, the editor) makes room for every observation.
  number->SetStringValue(5, "late");
  EXPECT_EQ(number->StringValueAt(5), "late");
  EXPECT_EQ(number->StringValueAt(4), "");
  number->SetStringValue(6, "past");  // past Nobs: ignored
  EXPECT_EQ(number->StringValueAt(6), "");

  VariableObjectX* text = AddVariable("text");
  text->Kind = VariableKind::String;
  text->SetStringValue(2, "b");
  Nobs = 9;  // the texts grow with the other series and keep their contents
  EXPECT_EQ(text->StringValues.size(), 10u);
  // Once a numeric variable has received a text, its text series grows along with the others: 9
  // observations give 10 elements here too.
  EXPECT_EQ(number->StringValues.size(), 10u);
  EXPECT_EQ(text->StringValueAt(2), "b");
  text->SetStringValue(9, "i");
  EXPECT_EQ(text->StringValueAt(9), "i");
}

TEST_F(GlobalStateTest, ResetEngineStateClearsTheSolveCounters) {
  // Values that differ from zero in all but the first place, so a counter that the reset forgets
  // shows up.
  SolveCounters = {0, 1, 2, 3, 4};
  ExpRunning = true;
  ResetEngineState();
  EXPECT_EQ(SolveCounters, (std::array<std::int32_t, 5>{}));
  EXPECT_FALSE(ExpRunning);
}

TEST_F(GlobalStateTest, BaseValuesAreSavedAndRestoredWithTheModelDate) {
  Nobs = 4;
  VariableObjectX* v = AddVariable("v");
  // Runs from 0, not 1, so that element 0 also holds a recognisable value and its separate
  // treatment becomes visible.
  for (int i = 0; i <= 4; ++i) {
    v->Values[i] = 10 + i;
    v->SecondValues[i] = 100 + i;
  }
  ModelDate = 3;
  SaveBaseValues();
  EXPECT_EQ(SavedModelDate, 3);
  EXPECT_EQ(v->BaseValues, (std::vector<double>{0, 11, 12, 13, 14})) << "element 0 holds no observation";
  // Element 0 keeps its 10. After the restore it is still 10 and not the 0 of the base values, so
  // restoring starts at observation 1.
  for (int i = 1; i <= 4; ++i) v->Values[i] = -1;
  // Moves the date on, so that the 3 expected below can only come from the saved date.
  ModelDate = 4;
  RestoreBaseValues();
  EXPECT_EQ(ModelDate, 3);
  EXPECT_EQ(v->Values, (std::vector<double>{10, 11, 12, 13, 14}));
  // The second values were not changed after saving. Restoring must leave them alone and not fill
  // them with the base values.
  EXPECT_EQ(v->SecondValues, (std::vector<double>{100, 101, 102, 103, 104}));
}

TEST_F(GlobalStateTest, LogDirectoriesWritesItsBlockOnlyWhenLogging) {
  ModelDirectory = "/m/";
  ModelFileName = "demo";
  LogDirectories("Start");
  // A blank line, the title, eight labelled lines and a closing blank line. The assertion stops
  // the test before the fixed indexes below could read past the end.
  ASSERT_EQ(host.LogLines.size(), 11u);
  EXPECT_EQ(host.LogLines[0], "");
  EXPECT_EQ(host.LogLines[1], "Start");
  EXPECT_EQ(host.LogLines[2], "PROGRAM DIRECTORY:  ");
  EXPECT_EQ(host.LogLines[7], "  MODEL DIRECTORY:  /m/");
  EXPECT_EQ(host.LogLines[8], "       MODEL FILE:  demo");
  EXPECT_EQ(host.LogLines[9], "         ARC FILE:  ");
  EXPECT_EQ(host.LogLines[10], "");
  host.LogLines.clear();
  LogEnabled = false;
  LogDirectories("Start");
  EXPECT_TRUE(host.LogLines.empty());
}

TEST_F(GlobalStateTest, UpdaterInfoComesFromTheRegistryStandIn) {
  const std::string file = std::string(QX_BINARY_DIR) + "/engine_updater_registry.ini";
  {
    // Binary mode keeps the written CR LF pairs exactly as they are on every platform.
    std::ofstream out(file, std::ios::binary);
    out << "[HKEY_LOCAL_MACHINE\\Software\\Quorlix\\Updater]\r\nVersion=3.02\r\nLocation=/opt/update\r\n";
  }
  ReadUpdaterInfo(file);
  EXPECT_EQ(UpdaterVersion, "3.02");
  EXPECT_EQ(UpdaterLocation, "/opt/update");
  {
    std::ofstream out(file, std::ios::binary);
    // The same key name and version under another root key must not count, so the whole section
    // name is compared.
    out << "[HKEY_CURRENT_USER\\Software\\Quorlix\\Updater]\r\nVersion=3.02\r\n";
  }
  ReadUpdaterInfo(file);
  // Both values fall back to "none" when nothing is found, so what the previous read delivered
  // does not survive.
  EXPECT_EQ(UpdaterVersion, "none");
  EXPECT_EQ(UpdaterLocation, "none");
  std::remove(file.c_str());
  ReadUpdaterInfo(file);
  EXPECT_EQ(UpdaterVersion, "none");
}

TEST(HelperTest, ColourAndLineStyleNames) {
  // Blanks around the name are ignored but the case of its letters is not: " Teal " is found,
  // "teal" gives 0 like an unknown name.
  EXPECT_EQ(ColorIndexOf(" Teal "), 7);
  EXPECT_EQ(ColorIndexOf("teal"), 0);
  EXPECT_EQ(ColorIndexOf("White"), 16);
  EXPECT_EQ(ColorIndexOf("Default"), 0);
  EXPECT_EQ(ColorIndexOf(""), 0);
  EXPECT_EQ(LineStyleIndexOf("  DashDotDot"), 5);
  EXPECT_EQ(LineStyleIndexOf("Solid"), 1);
  EXPECT_EQ(LineStyleIndexOf("dash"), 0);

  EXPECT_EQ(ColorOfIndex(0), (RgbColor{0, 0, 0}));
  EXPECT_EQ(ColorOfIndex(1), (RgbColor{0, 0, 0}));
  EXPECT_EQ(ColorOfIndex(2), (RgbColor{128, 0, 0}));
  EXPECT_EQ(ColorOfIndex(8), (RgbColor{128, 128, 128}));  // "Silver" draws the darker grey
  EXPECT_EQ(ColorOfIndex(9), (RgbColor{192, 192, 192}));
  EXPECT_EQ(ColorOfIndex(16), (RgbColor{255, 255, 255}));
  // Indexes past either end of the table give black, the same as index 0, instead of reading
  // outside it.
  EXPECT_EQ(ColorOfIndex(17), (RgbColor{0, 0, 0}));
  EXPECT_EQ(ColorOfIndex(-1), (RgbColor{0, 0, 0}));
}

TEST(HelperTest, ImageIndexAndDocumentMode) {
  const std::pair<std::int32_t, int> images[] = {{1000, 12}, {1002, 1}, {2000, 2},  {2001, 3},
                                                 {3001, 4},  {3002, 5}, {5001, 6},  {5002, 7},
                                                 {7001, 9},  {6002, 10}, {6003, 11}, {8000, 0}};
  for (auto [type, image] : images) EXPECT_EQ(ObjectImageIndex(type), image) << type;

  // The extension is compared without regard to case and as a whole: ".HTM" matches ".htm", while
  // ".html" falls to mode 4 like the empty extension.
  const std::pair<const char*, int> modes[] = {{".htm", 1}, {".HTM", 1}, {".qxd", 2}, {".QXC", 3},
                                               {".png", 5}, {".BMP", 5}, {".RTF", 4}, {".html", 4},
                                               {"", 4}};
  for (auto [ext, mode] : modes) EXPECT_EQ(DocumentModeOf(ext), mode) << ext;
}

TEST(HelperTest, PercentEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%20b", "a b"},
      {"%00x", "%00x"},      // code 0 stays
      {"end%", "end%"},      // a lone "%" at the end stays
      {"end%4", "end%4"},    // one character counts as "00"
      {"%2f", " "},          // a lower-case digit counts as 0: code 32
      {"%41%42", "AB"},
      {"%%41", "%A"},        // scanned from the end: the first "%" then sees "A" only
      {"%FF", "\xff"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    // Decoding works in place, so each case needs its own copy. The scan runs from the end:
    // "%41%42" first becomes "%41B" and then "AB".
    std::string s = in;
    DecodePercentEscapes(s);
    EXPECT_EQ(s, out) << in;
  }
}

// The number must stand between "+" and a following "." or "[" and consist of digits. "model+3"
// has nothing to close the number and gives 0, as do an empty or a bracketed one.
TEST(HelperTest, ProjectNumberFromFileName) {
  const std::pair<const char*, int> cases[] = {
      {"model.qx1", 0},     {"model+3.qx1", 3},  {"model+12.qx1", 12}, {"model+(2).qx1", 0},
      {"model+3[a].qx1", 3}, {"model+.qx1", 0},   {"model+3", 0},       {"model+x.qx1", 0},
      {"+", 0},             {"", 0},
  };
  for (auto [name, n] : cases) EXPECT_EQ(ProjectNumberOf(name), n) << name;
}

}  // namespace
}  // namespace qx::engine::testing
