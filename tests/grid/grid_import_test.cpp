// Filling the grid from files: the CSV reader's delimiter detection, quotes,
// line-break markers, fixed cells and progress; a second import refused
// while the host pumps and an importer that goes mid-import; the workbook
// import through a fake server that is closed on every path.
#include "grid/grid_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/code_pages.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"

namespace qx::grid {
namespace {

using Texts = std::vector<std::string>;

// The importer is built on a reference to the model, so model has to stay declared before imp.
// Members are made in that order and destroyed in reverse, which lets the importer go before the
// grid it fills.
struct CsvFixture {
  qx::testing::ScratchDir dir{"qx-gridcsv"};
  TGridModel model{2, 2};
  TGridImporter imp{model};
  std::string Write(const std::string& text, const std::string& name = "data.csv") {
    const auto p = dir.path() / name;
    qx::testing::Spit(p, text);
    return p.string();
  }
  Texts Row(int r) {
    Texts out;
    for (int c = 0; c < model.ColCount(); ++c) out.push_back(model.Cells(c, r));
    return out;
  }
  // The grid holds these rows (each as far as it is given) and no more.
  void ExpectRows(const std::vector<Texts>& rows) {
    // An ASSERT in a helper leaves only the helper: the calling test goes on to its next check or
    // case. Stopping here keeps the loop from reading rows the grid does not have.
    ASSERT_EQ(model.RowCount(), static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      Texts got = Row(static_cast<int>(r));
      // Cuts the grid's row to the cells the case names, so further columns go unchecked;
      // {"a,b,c"} is compared with column 0 alone. If the grid is narrower than the case, the
      // missing cells count as empty text.
      got.resize(rows[r].size());
      EXPECT_EQ(got, rows[r]);
    }
  }
};

TEST(GridCsvImport, Cases) {
  // The first case is a real tie: "a,b;c,d;e,f;g" has three commas and three semicolons, and so
  // has the line below it. Splitting at the commas gives the four cells "a", "b;c", "d;e" and
  // "f;g".
  struct Case {
    const char* name;
    const char* text;
    // '\0' leaves the choice to detection, which does not split a file of one line. The one-line
    // cases that expect a split or look at a single field therefore set ',' themselves.
    char delimiter;
    bool tilde;
    std::vector<Texts> rows;
  } cases[] = {
      {"commas win a tie with semicolons", "a,b;c,d;e,f;g\n1,2;3,4;5,6;7\n", '\0', false,
       {{"a", "b;c", "d;e", "f;g"}, {"1", "2;3", "4;5", "6;7"}}},
      {"one line is not split", "a,b,c\n", '\0', false, {{"a,b,c"}}},
      {"one line split with a set delimiter", "a,b,c\n", ',', false, {{"a", "b", "c"}}},
      {"CR LF line ends", "a;b\r\nc;d\r\n", '\0', false, {{"a", "b"}, {"c", "d"}}},
      {"doubled quotes and a quoted delimiter", "\"say \"\"hi\"\" now\",\"x,y\",z\n1,2,3\n", '\0', false,
       {{"say \"hi\" now", "x,y", "z"}, {"1", "2", "3"}}},
      {"a trailing delimiter stores no third cell", "a,b,\n", ',', false, {{"a", "b"}}},
      {"an unterminated quote gives an empty field", "\"abc,def\n", ',', false, {{"", "def"}}},
      {"a quoted field ending in an escaped quote", "\"q\"\"0\"\"\",x\n\"\"\"\",y\n", '\0', false,
       {{"q\"0\"", "x"}, {"\"", "y"}}},
      {"two escaped quotes stay two", "\"r\"\"\"\"1\",z\n", ',', false, {{"r\"\"1", "z"}}},
      {"delimiters inside quotes do not count in detection", "a,\"b,c,d\"\ne,f\n", '\0', false,
       {{"a", "b,c,d"}, {"e", "f"}}},
      {"a line break inside quotes stays in the cell", "a,\"b\nc\r\nd\",e\nf,g,h\n", '\0', false,
       {{"a", "b\r\nc\r\nd", "e"}, {"f", "g", "h"}}},
      {"text after a closing quote is dropped", "\"a\"b,c\n", ',', false, {{"a", "c"}}},
      {"the last field loses a trailing quote and collapses runs", "a,b\"\"c\"\n", ',', false, {{"a", "b\"c"}}},
      {"tilde line breaks", "a~b\n", ',', true, {{"a\r\nb"}}},
      {"tilde kept without the switch", "a~b\n", ',', false, {{"a~b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvFixture f;
    f.imp.Delimiter = c.delimiter;
    f.imp.TildeLineBreaks = c.tilde;
    f.imp.LoadFromCSV(f.Write(c.text));
    f.ExpectRows(c.rows);
    // A detected delimiter does not stay.
    EXPECT_EQ(f.imp.Delimiter, c.delimiter);
  }
}

// Lines end at CR LF, LF or a lone CR (as old Macintosh programs write);
// a UTF-8 byte order mark says UTF-8 and is no part of the first cell.
TEST(GridCsvImport, LineEndsAndTheByteOrderMark) {
  // There is no delimiter here, so each text needs at least two records for detection to work;
  // that is why the last case has the extra line "a,b". With the mark, UTF-8 becomes single-byte
  // text as in Windows-1252: C3 A9 is stored as E9 and the euro sign E2 82 AC as 80.
  struct Case {
    const char* name;
    const char* text;
    std::vector<Texts> rows;
  } cases[] = {
      {"CR line ends", "a;b\rc;d\re;f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
      {"CR, LF and CR LF", "a,b\r\nc,d\re,f\ng,h\r", {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
      {"a CR in quotes is a line break", "a,\"b\rc\",d\re,f,g\r", {{"a", "b\r\nc", "d"}, {"e", "f", "g"}}},
      {"a byte order mark says UTF-8",
       "\xEF\xBB\xBFname,caf\xC3\xA9\r\n\xE2\x82\xAC 5,x\r\n",
       {{"name", "caf\xE9"}, {"\x80 5", "x"}}},
      {"without the mark the bytes stay", "name,caf\xC3\xA9\r\na,b\r\n", {{"name", "caf\xC3\xA9"}, {"a", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvFixture f;
    f.imp.LoadFromCSV(f.Write(c.text));
    f.ExpectRows(c.rows);
  }
}

// OEM text is converted; a file with a byte order mark is UTF-8, not OEM.
TEST(GridCsvImport, ByteOrderMarkWinsOverOemText) {
  CsvFixture f;
  f.imp.OemConvert = true;
  // Both files have one line, which detection would leave unsplit, and then cell 0 would hold ",x"
  // as well.
  f.imp.Delimiter = ',';
  f.imp.LoadFromCSV(f.Write("caf\x82,x\n"));
  EXPECT_EQ(f.model.Cells(0, 0), "caf\xE9");
  // OemConvert is still on from the first load. If it were applied here, C3 and A9 would be
  // converted as two separate OEM characters instead of giving the one byte E9.
  f.imp.LoadFromCSV(f.Write(std::string(kUtf8ByteOrderMark) + "caf\xC3\xA9,x\n"));
  EXPECT_EQ(f.model.Cells(0, 0), "caf\xE9");
}

// Files written by Python's csv module, each beside the cells its reader
// gives (row, column, text with \\, \t, \r and \n escaped). Cells hold line
// breaks as CR LF; a record that ends with the delimiter stores no last cell
// (it stays empty).
TEST(GridCsvImport, FilesFromPythonsCsvModuleGiveItsCells) {
  const std::filesystem::path dir = std::filesystem::path(QX_FIXTURES) / "grid" / "csv";
  // Undoes the escapes of a .cells file. A backslash before any other character gives that
  // character, and one at the very end of the text is kept.
  const auto unescape = [](const std::string& t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '\\' || i + 1 == t.size()) {
        out += t[i];
        continue;
      }
      // Stepping over the second character here keeps pairs together: an escaped backslash
      // followed by n gives a backslash and an n, not a line feed.
      const char c = t[++i];
      out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
  };
  // Brings line breaks to the form the cells hold. The CR of a CR LF is skipped and put back at
  // the LF, so "a\nb" and "a\r\nb" both end as "a\r\nb" and no CR is doubled. A CR with no LF
  // after it stays as it is.
  const auto crlf = [](std::string t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
      if (t[i] == '\n') out += '\r';
      out += t[i];
    }
    return out;
  };
  int files = 0;
  for (const char* name : {"escaped-quotes", "commas-in-quotes", "line-breaks", "semicolons"}) {
    SCOPED_TRACE(name);
    ++files;
    std::vector<std::vector<std::string>> want;
    std::istringstream cells(qx::testing::Slurp(dir / (std::string(name) + ".cells")));
    for (std::string line; std::getline(cells, line);) {
      // A line is row, tab, column, tab, text, with both numbers counted from 0. The text runs
      // from the second tab to the end of the line; tabs and line breaks inside it are escaped, so
      // one line is always one cell.
      const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
      const auto r = static_cast<std::size_t>(std::stoi(line.substr(0, t1)));
      const auto c = static_cast<std::size_t>(std::stoi(line.substr(t1 + 1, t2 - t1 - 1)));
      // The table only grows, so cells may come in any order, and a cell the file leaves out stays
      // empty.
      if (want.size() <= r) want.resize(r + 1);
      if (want[r].size() <= c) want[r].resize(c + 1);
      want[r][c] = crlf(unescape(line.substr(t2 + 1)));
    }
    ASSERT_FALSE(want.empty());
    TGridModel model(1, 1);
    TGridImporter imp(model);
    imp.LoadFromCSV((dir / (std::string(name) + ".csv")).string());
    ASSERT_EQ(model.RowCount(), static_cast<int>(want.size()));
    for (std::size_t r = 0; r < want.size(); ++r) {
      Texts got;
      // Compares over the wider of the grid and the expected row. A cell the grid lacks reads as
      // empty, which lets a record ending with the delimiter match, while unexpected text in a
      // further column still fails.
      for (int c = 0; c < std::max<int>(model.ColCount(), static_cast<int>(want[r].size())); ++c)
        got.push_back(c < model.ColCount() ? model.Cells(c, static_cast<int>(r)) : std::string());
      Texts expected = want[r];
      expected.resize(got.size());
      EXPECT_EQ(got, expected) << "row " << r;
    }
  }
  EXPECT_EQ(files, 4);
}

TEST(GridCsvImport, FixedCellsAppendAndErrors) {
  CsvFixture f;
  f.imp.IncludeFixedCells = false;
  f.model.FixedRows = 1;
  f.model.Cells(0, 0) = "header";
  f.imp.LoadFromCSV(f.Write("a,b\nc,d\n"));
  // The fixed header row plus the two records: loading starts below the fixed row and leaves
  // "header" alone.
  EXPECT_EQ(f.model.RowCount(), 3);
  EXPECT_EQ(f.model.Cells(0, 0), "header");
  EXPECT_EQ(f.Row(1), (Texts{"a", "b"}));

  // Appending puts the new records after the last row, so the three rows become five and "e,f"
  // lands in row 3.
  f.imp.ImportCSV(f.Write("e,f\ng,h\n", "more.csv"), true);
  EXPECT_EQ(f.model.RowCount(), 5);
  EXPECT_EQ(f.Row(3), (Texts{"e", "f"}));

  const std::string missing = (f.dir.path() / "none.csv").string();
  try {
    f.imp.LoadFromCSV(missing);
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
  }
  // A file that cannot be opened must leave the rows as they were and clear the importing state,
  // or later imports would be refused.
  EXPECT_EQ(f.model.RowCount(), 5);
  EXPECT_FALSE(f.imp.Importing());
}

TEST(GridCsvImport, ProgressRisesToAHundredAtMostOnceEach) {
  CsvFixture f;
  std::string text;
  // Ten lines share each percentage, so a report for every line would repeat values and fail the
  // strict rise checked below.
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + ",x\n";
  std::vector<short> seen;
  f.imp.OnFileProgress = [&](short p) { seen.push_back(p); };
  f.imp.LoadFromCSV(f.Write(text));
  ASSERT_FALSE(seen.empty());
  EXPECT_LE(seen.size(), 101u);
  EXPECT_EQ(seen.back(), 100);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_EQ(f.model.Cells(0, 999), "999");
}

TEST(GridCsvImport, PumpingRefusesReentryAndSurvivesTheGridGoing) {
  CsvFixture f;
  const std::string file = f.Write("a,b\nc,d\ne,f\n");
  int refused = 0;
  // Runs in the middle of the import. The nested call has to throw before it loads anything, since
  // an accepted one would pump again and nest further.
  f.imp.ProcessMessages = [&] {
    try {
      f.imp.LoadFromCSV(file);
    } catch (const EExtGridError& e) {
      EXPECT_STREQ(e.what(), "Please wait for the previous command to finish.");
      ++refused;
    }
    // The host meanwhile shrinks the grid once: the import writes on safely.
    if (refused == 1) f.model.SetRowCount(1);
  };
  bool done = false;
  f.imp.LoadDone = [&] { done = true; };
  f.imp.LoadFromCSV(file);
  // One pump, and so one refusal, for each of the three records.
  EXPECT_EQ(refused, 3);
  EXPECT_TRUE(done);
  // The grid was cut to one row after the first pump; three rows at the end show that the import
  // makes the grid grow again as it writes.
  ASSERT_EQ(f.model.RowCount(), 3);
  EXPECT_EQ(f.model.Cells(0, 2), "e");

  // A host that destroys the grid (and the importer) mid-import.
  auto model = std::make_unique<TGridModel>(2, 2);
  auto imp = std::make_unique<TGridImporter>(*model);
  int pumps = 0;
  bool finished = false;
  imp->LoadDone = [&] { finished = true; };
  imp->ProcessMessages = [&] {
    ++pumps;
    imp.reset();
    model.reset();
  };
  imp->LoadFromCSV(file);
  // The file has three records but only one pump happens: once the importer is gone, the running
  // LoadFromCSV must return without touching itself or the grid, and without calling LoadDone.
  EXPECT_EQ(pumps, 1);
  EXPECT_FALSE(finished);
}

// A spreadsheet server that serves one workbook from memory and records
// what was called.
struct FakeSheet : TSpreadsheetSheet {
  std::string name, used;
  std::string askedRange;
  std::string Name() override { return name; }
  std::string UsedRangeAddress() override { return used; }
  // Gives a block of 4 rows by 3 columns whatever the address, the size of sheet One's $B$2:$D$5.
  // Column 0 holds the numbers 0, 1.5, 3 and 4.5; the other columns hold "t" and the row number.
  std::vector<std::vector<TSheetValue>> RangeValue(const std::string& address) override {
    askedRange = address;
    std::vector<std::vector<TSheetValue>> rows(4);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c)
        rows[static_cast<std::size_t>(r)].push_back(c == 0 ? TSheetValue(r * 1.5) : TSheetValue("t" + std::to_string(r)));
    return rows;
  }
};

// Kept outside the server because each import receives and owns a new one, which is gone when the
// test looks. The counts add up over all imports of a test.
struct FakeLog {
  int opened = 0, closed = 0, quit = 0;
  bool savedChanges = false;
  bool failOpen = false;
};

struct FakeBook : TSpreadsheetWorkbook {
  FakeLog& log;
  FakeSheet first, second;
  explicit FakeBook(FakeLog& l) : log(l) {
    first.name = "One";
    first.used = "$B$2:$D$5";
    second.name = "Two";
    second.used = "$A$1";
  }
  int SheetCount() override { return 2; }
  // Sheets are numbered from 1, as in Excel's own object model.
  TSpreadsheetSheet& Sheet(int i) override { return i == 1 ? static_cast<TSpreadsheetSheet&>(first) : second; }
  TSpreadsheetSheet& ActiveSheet() override { return first; }
  void Close(bool save) override {
    ++log.closed;
    log.savedChanges = save;
  }
};

struct FakeServer : TSpreadsheetServer {
  FakeLog& log;
  // Uses log, so it must stay declared after it; members are initialised in the order of
  // declaration.
  FakeBook book{log};
  explicit FakeServer(FakeLog& l) : log(l) {}
  // The workbook is part of the server, so the reference is good only while the server lives. A
  // failing open throws before there is a workbook to close, which leaves only Quit to be called.
  TSpreadsheetWorkbook& OpenWorkbook(const std::string&) override {
    if (log.failOpen) throw std::runtime_error("cannot read the workbook");
    ++log.opened;
    return book;
  }
  void Quit() override { ++log.quit; }
};

TEST(GridXlsImport, UsedRangeFillsTheGridAndTheServerAlwaysCloses) {
  FakeLog log;
  TGridModel model(1, 1);
  TGridImporter imp(model);
  std::string className;
  imp.ServerFactory = [&](const std::string& cls) -> std::unique_ptr<TSpreadsheetServer> {
    className = cls;
    return std::make_unique<FakeServer>(log);
  };
  int hourglass = 0;
  // Counts on as +1 and off as -1, so 0 at the end means that every switch on was matched by a
  // switch off, after errors too.
  imp.Hourglass = [&](bool on) { hourglass += on ? 1 : -1; };
  imp.LoadFromXLS("book.xls");
  EXPECT_EQ(className, "excel.application");
  EXPECT_EQ(model.ColCount(), 3);
  EXPECT_EQ(model.RowCount(), 4);
  // Row 3 of the range holds the number 3 * 1.5, stored in the grid as text.
  EXPECT_EQ(model.Cells(0, 3), "4.5");
  EXPECT_EQ(model.Cells(2, 1), "t1");
  EXPECT_EQ(log.closed, 1);
  EXPECT_FALSE(log.savedChanges);
  EXPECT_EQ(log.quit, 1);
  EXPECT_EQ(hourglass, 0);

  // With fixed cells kept out the grid grows by them.
  imp.IncludeFixedCells = false;
  imp.FixedCols = 1;
  model.FixedRows = 1;
  imp.ImportXLS("book.xls", "One");
  // One fixed column and three from the range; the rows are likewise 1 + 4. The range's first
  // value, 0, therefore lands in cell (1, 1).
  EXPECT_EQ(model.ColCount(), 4);
  EXPECT_EQ(model.RowCount(), 5);
  EXPECT_EQ(model.Cells(1, 1), "0");

  // An unknown sheet, a one-cell used range and a server error: closed each time.
  try {
    imp.ImportXLS("book.xls", "Three");
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& e) {
    EXPECT_STREQ(e.what(), "Excel worksheet Three not found");
  }
  // Totals so far: the two good imports and the one that failed after its workbook was open.
  EXPECT_EQ(log.closed, 3);
  EXPECT_EQ(log.quit, 3);
  imp.ImportXLS("book.xls", "Two");
  // "$A$1" has no second corner and does not parse as a range, so the import ends without an error
  // and the grid keeps its four columns.
  EXPECT_EQ(model.ColCount(), 4);
  EXPECT_EQ(log.quit, 4);
  log.failOpen = true;
  // The server's own exception comes through unchanged, not as an EExtGridError, and Quit is still
  // called.
  EXPECT_THROW(imp.ImportXLS("book.xls", ""), std::runtime_error);
  EXPECT_EQ(log.quit, 5);
  EXPECT_EQ(hourglass, 0);
}

TEST(GridXlsImport, NoServerInstalled) {
  TGridModel model(2, 2);
  TGridImporter imp(model);
  // The inner handler checks the message and throws again, so that EXPECT_THROW can check the
  // type.
  EXPECT_THROW(
      {
        try {
          imp.LoadFromXLS("book.xls");
        } catch (const EExtGridError& e) {
          EXPECT_STREQ(e.what(), "Excel OLE server not found");
          throw;
        }
      },
      EExtGridError);
  EXPECT_FALSE(imp.Importing());
  int a = 0, b = 0, c = 0, d = 0;
  EXPECT_TRUE(ParseUsedRange("$AB$3:$AC$10", a, b, c, d));
  // Column letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28 and AC is 29.
  EXPECT_EQ(a, 28);
  EXPECT_EQ(c, 29);
  EXPECT_EQ(d, 10);
  EXPECT_FALSE(ParseUsedRange("$A$1", a, b, c, d));
}

}  // namespace
}  // namespace qx::grid
