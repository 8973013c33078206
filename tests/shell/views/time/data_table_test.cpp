// Data tables of the data grid: reading the tab-separated file safely,
// matching its headers to the grid's columns, and writing it back.
#include <gtest/gtest.h>

#include "shell/views/time/data_table.h"

using namespace qx::shell;

namespace {

TEST(DataTable, LinesAndCells) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<TTableLine> want;
  };
  const std::vector<Case> cases = {
      {"CR LF", "a\tb\r\n1\t2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"LF alone", "a\tb\n1\t2\n", {{"a", "b"}, {"1", "2"}}},
      {"no final line end", "a\tb\r\n1\t2", {{"a", "b"}, {"1", "2"}}},
      {"empty cells", "a\t\tc\r\n\t5\t\r\n", {{"a", "", "c"}, {"", "5", ""}}},
      {"empty line", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"nothing", "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ParseDataTable(k.bytes, 100), k.want);
  }
}

TEST(DataTable, LimitsCutInsteadOfFailing) {
  // At most MaxLines lines (the grid's rows, headers included).
  EXPECT_EQ(ParseDataTable("h\r\n1\r\n2\r\n3\r\n", 3).size(), 3u);
  // A cell keeps its first 1023 characters; a line its first 1025 cells.
  std::string longCell(5000, 'x');
  auto lines = ParseDataTable(longCell + "\tnext\r\n", 10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][0].size(), kMaxTableCell);
  EXPECT_EQ(lines[0][1], "next");
  std::string wide;
  for (int i = 0; i < 3000; ++i) wide += "c\t";
  lines = ParseDataTable(wide + "\r\nlast\r\n", 10);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), kMaxTableCells);
  EXPECT_EQ(lines[1], TTableLine{"last"});
}

TEST(DataTable, HeadersMatchTheGridColumns) {
  // Grid headers: a blank, the formatted description, padded to 8.
  const std::vector<std::string> grid = {"  Income", " Consume", " Income", "        ", " d:Invest[-1]"};
  const TTableLine table = {"Consume", "Other", "Income", "d:Invest[-1]", "", "Consume"};
  EXPECT_EQ(MapTableColumns(table, grid), (std::vector<int>{2, -1, 1, 5, -1, 2}));
  // A table column without a header gets no grid column (more cells than headers).
  EXPECT_EQ(MapTableColumns(TTableLine{}, grid), std::vector<int>{});
}

TEST(DataTable, WrittenTextReadsBack) {
  const std::vector<TTableLine> rows = {{"  Income", " Consume"}, {"  400.00", "260"}, {"", ""}};
  const std::string text = DataTableText(rows);
  EXPECT_EQ(text, "Income\tConsume\r\n400.00\t260\r\n\t\r\n");
  EXPECT_EQ(ParseDataTable(text, 10),
            (std::vector<TTableLine>{{"Income", "Consume"}, {"400.00", "260"}, {"", ""}}));
}

}  // namespace
