// Worksheet import: labels of row 0 bind columns to variables, cells of the
// rows below fill their observations; broken worksheets end with a message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/worksheet_import.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

// Builds worksheet bytes record by record.
class Sheet {
 public:
  Sheet& Record(int opcode, const std::string& body) {
    Int16(opcode);
    Int16(static_cast<int>(body.size()));
    bytes_ += body;
    return *this;
  }
  Sheet& Raw(int opcode, int length) {
    Int16(opcode);
    Int16(length);
    return *this;
  }
  Sheet& Integer(int col, int row, int value) { return Record(13, Cell(col, row) + Le16(value)); }
  Sheet& Number(int col, int row, double value) {
    std::string d(8, '\0');
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) d[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return Record(14, Cell(col, row) + d);
  }
  Sheet& Label(int col, int row, const std::string& text) {
    return Record(15, Cell(col, row) + "'" + text + std::string(1, '\0'));
  }
  Sheet& End() { return Record(1, ""); }
  const std::string& Bytes() const { return bytes_; }

 private:
  static std::string Le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  }
  static std::string Cell(int col, int row) { return std::string(1, '\xFF') + Le16(col) + Le16(row); }
  void Int16(int v) { bytes_ += Le16(v); }
  std::string bytes_;
};

class WksTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Nobs = 4;
  }
  VariableObjectX* Var(const std::string& name) {
    return static_cast<VariableObjectX*>(FindObject(name, ObjectType::Variable));
  }
};

TEST_F(WksTest, HeaderRowBindsColumnsAndDataRowsFillThem) {
  VariableObjectX* gdp = AddVariable("GDP");
  VariableObjectX* region = AddVariable("Region");
  region->Kind = VariableKind::String;
  gdp->FillSeries(-1.0);
  gdp->SetSecondValue(2, 99.0);

  Sheet s;
  s.Record(0, std::string("\x04\x04", 2))  // a record of another kind, skipped
      .Label(0, 0, "GDP")
      .Label(1, 0, "Rate")
      .Label(2, 0, "Region")
      .Integer(3, 0, 5)  // a number in row 0 names the variable ""
      .Number(0, 1, 101.5)
      .Integer(0, 2, -7)
      .Label(0, 3, "text")  // a label in a numeric column stores 0
      .Number(1, 2, 0.25)
      .Label(2, 1, "NorthEastern")
      .Number(2, 2, 3.0)  // a number in a String column stores ""
      .Number(3, 4, 8.0)
      .Number(0, 5, 555.0)  // beyond Nobs
      .End()
      .Number(0, 4, 1234.0);  // after the end

  EXPECT_EQ(ImportWks(s.Bytes()), "");
  EXPECT_TRUE(host.Messages.empty());

  EXPECT_EQ(gdp->ValueAt(1), 101.5);
  EXPECT_EQ(gdp->ValueAt(2), -7.0);
  EXPECT_EQ(gdp->ValueAt(3), 0.0);
  EXPECT_EQ(gdp->ValueAt(4), -1.0);
  EXPECT_EQ(gdp->BaseValueAt(1), 101.5);
  EXPECT_EQ(gdp->BaseValueAt(2), -7.0);
  // The second copy of the series is left alone.
  EXPECT_EQ(gdp->SecondValueAt(2), 99.0);
  EXPECT_EQ(gdp->SecondValueAt(1), -1.0);

  EXPECT_EQ(region->StringValueAt(1), "NorthEa");
  EXPECT_EQ(region->StringValueAt(2), "");

  // New names are created and appended to the table in column order.
  ASSERT_EQ(VariableCount, 4);
  EXPECT_EQ(VariableTable[3]->ShortName, "Rate");
  EXPECT_EQ(VariableTable[4]->ShortName, "");
  EXPECT_EQ(Var("Rate")->ValueAt(2), 0.25);
  EXPECT_EQ(VariableTable[4]->ValueAt(4), 8.0);
}

TEST_F(WksTest, CellsBeyondTheFormatsLimitsAreIgnored) {
  Sheet s;
  s.Label(256, 0, "Wide").Number(256, 1, 1.0).Label(0, 0, std::string(81, 'L')).Label(1, 0, std::string(80, 'M'));
  s.Number(1, 1, 2.0).End();
  EXPECT_EQ(ImportWks(s.Bytes()), "");
  ASSERT_EQ(VariableCount, 1);
  EXPECT_EQ(VariableTable[1]->ShortName, std::string(80, 'M'));
  EXPECT_EQ(VariableTable[1]->ValueAt(1), 2.0);
}

TEST_F(WksTest, BrokenWorksheetsEndWithAMessageAndKeepWhatCameBefore) {
  Sheet good;
  good.Label(0, 0, "A").Number(0, 1, 4.0);
  struct Case {
    std::string tail;
    const char* says;
  };
  const std::vector<Case> cases = {
      {Sheet().Raw(14, -4).Bytes(), "is 65532 bytes long, more than the 32,767 a record may have"},
      {Sheet().Raw(0, 0x8000).Bytes() + std::string(0x8000, 'x'), "is 32768 bytes long"},
      {Sheet().Raw(14, 200).Bytes() + "abc", "runs past the end"},
      {std::string("\x0e\x00\x0d", 3), "no complete header"},
  };
  for (const Case& c : cases) {
    ResetCounts();
    host.Messages.clear();
    const std::string msg = ImportWks(good.Bytes() + c.tail);
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    EXPECT_EQ(msg.find("The worksheet in.wks is damaged"), 0u);
    EXPECT_EQ(host.Messages, std::vector<std::string>{msg});
    ASSERT_EQ(VariableCount, 1);
    EXPECT_EQ(VariableTable[1]->ValueAt(1), 4.0);
  }
  // Records too short for their cell, and records of length zero, are
  // passed over; the import still reaches the end.
  Sheet odd;
  odd.Record(14, std::string(3, '\0')).Raw(99, 0).Raw(99, 0).Record(15, std::string(6, '\0')).Label(0, 0, "B").End();
  ResetCounts();
  EXPECT_EQ(ImportWks(odd.Bytes()), "");
  EXPECT_EQ(VariableCount, 1);
  EXPECT_EQ(ImportWks(""), "");
}

}  // namespace
}  // namespace qx::engine::testing
