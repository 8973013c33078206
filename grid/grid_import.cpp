#include "grid/grid_import.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "grid/grid_utilities.h"
#include "platform/core/number_text.h"
#include "platform/core/streams.h"

namespace qx::grid {

namespace {

constexpr char kBusy[] = "Please wait for the previous command to finish.";
constexpr char kCandidates[] = {',', ';', '#', '\t', '|'};

// The lines of a text file: each ends at LF (a CR before it dropped) or at
// the file's end.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = lf + 1;
  }
  return lines;
}

char DetectDelimiter(const std::vector<std::string>& lines) {
  const std::string first = lines.empty() ? std::string() : lines[0];
  const std::string second = lines.size() > 1 ? lines[1] : std::string();
  char best = '\0';
  int bestCount = 0;
  for (char c : kCandidates) {
    const int a = SingleCharCount(c, first), b = SingleCharCount(c, second);
    if (a == b && a > bestCount) {
      best = c;
      bestCount = a;
    }
  }
  return best;
}

}  // namespace

// Marks an import as running for its scope; holds the shared state, so it
// may end after the importer went.
class TGridImporter::TImportFlag {
 public:
  explicit TImportFlag(std::shared_ptr<TState> state) : state_(std::move(state)) {
    if (state_->Importing) throw EExtGridError(kBusy);
    state_->Importing = true;
  }
  ~TImportFlag() { state_->Importing = false; }
  TImportFlag(const TImportFlag&) = delete;
  TImportFlag& operator=(const TImportFlag&) = delete;

 private:
  std::shared_ptr<TState> state_;
};

std::string SheetValueText(const TSheetValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return FloatToStr(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

std::unique_ptr<TSpreadsheetServer> NoSpreadsheetServer(const std::string&) { return nullptr; }

bool ParseUsedRange(const std::string& address, int& firstCol, int& firstRow, int& lastCol, int& lastRow) {
  const auto colon = address.find(':');
  if (colon == std::string::npos) return false;
  const auto part = [](std::string cell, int& col, int& row) {
    if (!cell.empty() && cell[0] == '$') cell.erase(0, 1);
    const auto dollar = cell.find('$');
    if (dollar == std::string::npos || dollar == 0 || dollar > 2) return false;
    if (!TryStrToInt(cell.substr(dollar + 1), row) || row < 1) return false;
    const std::string letters = cell.substr(0, dollar);
    for (char c : letters)
      if (c < 'A' || c > 'Z') return false;
    col = letters.size() == 1 ? letters[0] - 64 : (letters[0] - 64) * 26 + letters[1] - 64;
    return true;
  };
  return part(address.substr(0, colon), firstCol, firstRow) && part(address.substr(colon + 1), lastCol, lastRow);
}

int TGridImporter::Cols() const { return ColCount ? ColCount() : model_.ColCount(); }

void TGridImporter::GrowCols(int n) {
  if (Cols() >= n) return;
  if (SetColCount) SetColCount(n);
  else model_.SetColCount(n);
}

void TGridImporter::SetRows(int n) {
  if (SetRowCount) SetRowCount(n);
  else model_.SetRowCount(n);
}

void TGridImporter::Store(int col, int row, std::string text) {
  // What the host ran may have changed the grid's shape: write only where
  // the cell is.
  if (row >= model_.RowCount()) SetRows(row + 1);
  GrowCols(col + 1);
  if (col < model_.ColCount() && row < model_.RowCount()) model_.Cells(col, row) = std::move(text);
}

void TGridImporter::Finish() {
  if (CellsChanged) CellsChanged({0, 0, Cols(), model_.RowCount()});
  if (LoadDone) LoadDone();
}

void TGridImporter::ImportCSV(const std::string& fileName, bool append) {
  TImportFlag running(state_);
  const int startCol = IncludeFixedCells ? 0 : FixedCols;
  const int startRow = IncludeFixedCells ? 0 : model_.FixedRows;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EExtGridError("Cannot open file " + fileName);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EReadError("Read error in file " + fileName);
  in.close();
  ReadCSV(content, append, startCol, startRow);
}

void TGridImporter::ImportCSVText(const std::string& content, bool append) {
  TImportFlag running(state_);
  ReadCSV(content, append, IncludeFixedCells ? 0 : FixedCols, IncludeFixedCells ? 0 : model_.FixedRows);
}

void TGridImporter::ReadCSV(const std::string& content, bool append, int startCol, int startRow) {
  const std::vector<std::string> lines = SplitLines(content);
  const int n = static_cast<int>(lines.size());

  int offset = 0;
  if (append) {
    startRow = 0;
    offset = model_.RowCount();
  }
  // A detected delimiter serves this file only.
  const char delimiter = Delimiter != '\0' ? Delimiter : DetectDelimiter(lines);
  SetRows(append ? model_.RowCount() + n : startRow + n);

  const std::shared_ptr<TState> state = state_;
  int lastProgress = -1;
  const auto convert = [&](std::string& field) {
    if (TildeLineBreaks) TildeToCRLF(field);
    else LFToCRLF(field);
  };
  for (int k = 1; k <= n; ++k) {
    std::string rest = lines[static_cast<std::size_t>(k - 1)];
    if (OemConvert) OemToAnsiText(rest);
    const int row = offset + startRow + k - 1;
    int f = 0;
    std::size_t dp = delimiter != '\0' ? rest.find(delimiter) : std::string::npos;
    while (dp != std::string::npos) {
      std::string field;
      if (!rest.empty() && rest[0] == '"') {
        rest.erase(0, 1);
        const int p = SingleCharPos('"', rest);
        if (p > 0) {
          field = CollapseQuotes('"', std::string_view(rest).substr(0, static_cast<std::size_t>(p - 1)));
          rest.erase(0, static_cast<std::size_t>(p));
        }
        dp = rest.find(delimiter);
      } else {
        field = rest.substr(0, dp);
      }
      convert(field);
      Store(startCol + f, row, std::move(field));
      rest.erase(0, dp == std::string::npos ? rest.size() : dp + 1);
      ++f;
      dp = rest.find(delimiter);
    }
    if (!rest.empty()) {
      if (rest.front() == '"') rest.erase(0, 1);
      if (!rest.empty() && rest.back() == '"') rest.pop_back();
      std::string field = CollapseQuotes('"', rest);
      convert(field);
      Store(startCol + f, row, std::move(field));
    }
    if (OnFileProgress) {
      const int progress = static_cast<int>(std::lround(static_cast<double>(k) / n * 100.0));
      if (progress != lastProgress) {
        lastProgress = progress;
        const auto progressEvent = OnFileProgress;  // outlives this importer during the call
        progressEvent(static_cast<short>(progress));
        if (!state->Alive) return;
      }
    }
    if (ProcessMessages) {
      const auto pump = ProcessMessages;  // outlives this importer during the call
      pump();
      // The grid (and this importer with it) may be gone now.
      if (!state->Alive) return;
    }
  }
  Finish();
}

void TGridImporter::ImportXLS(const std::string& fileName, const std::string& sheetName) {
  TImportFlag running(state_);
  struct TCursor {
    const std::function<void(bool)>& fn;
    explicit TCursor(const std::function<void(bool)>& f) : fn(f) {
      if (fn) fn(true);
    }
    ~TCursor() {
      if (fn) fn(false);
    }
  } cursor(Hourglass);

  std::unique_ptr<TSpreadsheetServer> server = ServerFactory ? ServerFactory("excel.application") : nullptr;
  if (!server) throw EExtGridError("Excel OLE server not found");
  // The workbook is closed and the server quit on every way out, errors too.
  struct TServerGuard {
    TSpreadsheetServer& server;
    TSpreadsheetWorkbook* workbook = nullptr;
    ~TServerGuard() {
      try {
        if (workbook) workbook->Close(false);
      } catch (...) {
      }
      try {
        server.Quit();
      } catch (...) {
      }
    }
  } guard{*server};
  guard.workbook = &server->OpenWorkbook(fileName);
  TSpreadsheetWorkbook& book = *guard.workbook;

  TSpreadsheetSheet* sheet = nullptr;
  if (!sheetName.empty()) {
    const int count = book.SheetCount();
    for (int i = 1; i <= count; ++i)
      if (book.Sheet(i).Name() == sheetName) sheet = &book.Sheet(i);
    if (sheet == nullptr) throw EExtGridError("Excel worksheet " + sheetName + " not found");
  } else {
    sheet = &book.ActiveSheet();
  }

  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  // A used range of one cell (no ":") or one that does not read gives
  // nothing to copy: the grid stays as it is.
  if (ParseUsedRange(sheet->UsedRangeAddress(), c1, r1, c2, r2) && c2 >= c1 && r2 >= r1) {
    const auto letters = [](int col) {
      std::string s;
      if (col > 26) s += static_cast<char>('A' + (col - 1) / 26 - 1);
      s += static_cast<char>('A' + (col - 1) % 26);
      return s;
    };
    const std::string range =
        letters(c1) + std::to_string(r1) + ":" + letters(c2) + std::to_string(r2);
    const auto data = sheet->RangeValue(range);
    int cols = c2 - c1 + 1, rows = r2 - r1 + 1;
    const int startCol = IncludeFixedCells ? 0 : FixedCols;
    const int startRow = IncludeFixedCells ? 0 : model_.FixedRows;
    cols += startCol;
    rows += startRow;
    if (SetColCount) SetColCount(cols);
    else model_.SetColCount(cols);
    SetRows(rows);
    for (int r = 1; r <= rows - startRow; ++r)
      for (int c = 1; c <= cols - startCol; ++c) {
        const auto ri = static_cast<std::size_t>(r - 1), ci = static_cast<std::size_t>(c - 1);
        // A server that answers fewer values than the range holds leaves the rest empty.
        std::string text = ri < data.size() && ci < data[ri].size() ? SheetValueText(data[ri][ci]) : std::string();
        const int col = startCol + c - 1, row = startRow + r - 1;
        if (col < model_.ColCount() && row < model_.RowCount()) model_.Cells(col, row) = std::move(text);
      }
  }
  Finish();
}

}  // namespace qx::grid
