#include "grid/grid_import.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "grid/grid_utilities.h"
#include "platform/core/code_pages.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"

namespace qx::grid {

namespace {

constexpr char kBusy[] = "Please wait for the previous command to finish.";
constexpr char kCandidates[] = {',', ';', '#', '\t', '|'};

// The lines of a text file: each ends at CR LF, a lone CR or a lone LF (old
// Macintosh programs end lines with CR alone), or at the file's end.
std::vector<std::string> SplitLines(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  return lines.Lines();
}

// Reads the records of a CSV text one by one. A field that begins with a
// double quote is quoted: within it a doubled double quote stands for one,
// the delimiter and line breaks are text, and the next single double quote
// closes it (what follows that quote up to the delimiter is dropped). The
// last field of a line loses a trailing double quote and has its runs of
// double quotes collapsed, as a quoted one would.
// A quoted field that no quote closes before the end of the file is empty,
// and its line goes on after the next delimiter (or, with none left, the
// rest of the line is the last field). A record that ends with the delimiter
// has no field after it.
class TCsvRecords {
 public:
  TCsvRecords(const std::vector<std::string>& lines, char delimiter) : lines_(lines), delimiter_(delimiter) {}

  // The next record's fields, and its text outside quoted fields (each
  // quoted field one placeholder), for delimiter detection. False at the end.
  bool Next(std::vector<std::string>& fields, std::string* outside = nullptr) {
    if (next_ >= lines_.size()) return false;
    fields.clear();
    if (outside) outside->clear();
    const auto keep = [&](std::string_view text) {
      if (outside) outside->append(text);
    };
    std::size_t li = next_, pos = 0;
    for (;;) {
      const std::string& line = lines_[li];
      if (pos < line.size() && line[pos] == '"') {
        std::size_t endLine = li, endPos = pos + 1;
        std::string text;
        if (ClosingQuote(endLine, endPos, text)) {
          li = endLine;
          const std::string& last = lines_[li];
          pos = endPos + 1;
          keep("\x01");
          const std::size_t d = Find(last, pos);
          const std::size_t stop = d == std::string::npos ? last.size() : d;
          // What stands between the closing quote and the delimiter is not
          // part of the field.
          keep(std::string_view(last).substr(pos, stop - pos));
          fields.push_back(std::move(text));
          if (d == std::string::npos) break;
          keep(std::string_view(&delimiter_, 1));
          pos = d + 1;
          if (pos == last.size()) break;
          continue;
        }
        // Never closed: an empty field, and on after the next delimiter.
        const std::size_t d = Find(line, pos + 1);
        if (d == std::string::npos) {
          std::string rest = line.substr(pos + 1);
          if (!rest.empty() && rest.back() == '"') rest.pop_back();
          keep(rest);
          fields.push_back(CollapseQuotes('"', rest));
          break;
        }
        keep(std::string_view(line).substr(pos, d + 1 - pos));
        fields.emplace_back();
        pos = d + 1;
        if (pos == line.size()) break;
        continue;
      }
      const std::size_t d = Find(line, pos);
      if (d == std::string::npos) {
        if (pos < line.size()) {
          keep(std::string_view(line).substr(pos));
          std::string last = line.substr(pos);
          if (last.back() == '"') last.pop_back();
          fields.push_back(CollapseQuotes('"', last));
        }
        break;
      }
      keep(std::string_view(line).substr(pos, d + 1 - pos));
      fields.push_back(line.substr(pos, d - pos));
      pos = d + 1;
      if (pos == line.size()) break;
    }
    next_ = li + 1;
    return true;
  }

 private:
  std::size_t Find(const std::string& line, std::size_t from) const {
    return delimiter_ == '\0' || from > line.size() ? std::string::npos : line.find(delimiter_, from);
  }

  // From just after an opening quote at (line, pos): the field's text up to
  // its closing quote, whose place is left in (line, pos). False when no
  // quote closes it before the end of the text.
  bool ClosingQuote(std::size_t& line, std::size_t& pos, std::string& text) const {
    std::size_t li = line, p = pos;
    for (;;) {
      const std::string& l = lines_[li];
      const std::size_t q = l.find('"', p);
      if (q == std::string::npos) {
        if (li + 1 >= lines_.size()) return false;
        text.append(l, p, std::string::npos);
        text += '\n';
        ++li;
        p = 0;
        continue;
      }
      text.append(l, p, q - p);
      if (q + 1 < l.size() && l[q + 1] == '"') {
        text += '"';
        p = q + 2;
        continue;
      }
      line = li;
      pos = q;
      return true;
    }
  }

  const std::vector<std::string>& lines_;
  char delimiter_;
  std::size_t next_ = 0;
};

// The first candidate that occurs equally often, and most often, in the
// first two records, counting only single occurrences outside quoted fields.
char DetectDelimiter(const std::vector<std::string>& lines) {
  char best = '\0';
  int bestCount = 0;
  for (char c : kCandidates) {
    TCsvRecords records(lines, c);
    std::vector<std::string> fields;
    std::string first, second;
    records.Next(fields, &first);
    records.Next(fields, &second);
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
  std::ifstream in(SystemName(fileName), std::ios::binary);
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
  // A byte order mark says the file is UTF-8; it is no part of the first
  // cell, and the text becomes the grid's 8-bit text (OEM text it is not).
  const bool utf8 = StartsWithUtf8ByteOrderMark(content);
  std::vector<std::string> lines =
      SplitLines(utf8 ? Utf8ToAnsi(std::string_view(content).substr(kUtf8ByteOrderMark.size())) : content);

  int offset = 0;
  if (append) {
    startRow = 0;
    offset = model_.RowCount();
  }
  // A detected delimiter serves this file only.
  const char delimiter = Delimiter != '\0' ? Delimiter : DetectDelimiter(lines);
  if (OemConvert && !utf8)
    for (std::string& line : lines) OemToAnsiText(line);
  std::vector<std::string> fields;
  int n = 0;
  for (TCsvRecords counting(lines, delimiter); counting.Next(fields);) ++n;
  SetRows(append ? model_.RowCount() + n : startRow + n);

  const std::shared_ptr<TState> state = state_;
  int lastProgress = -1;
  TCsvRecords records(lines, delimiter);
  for (int k = 1; k <= n && records.Next(fields); ++k) {
    const int row = offset + startRow + k - 1;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      std::string& field = fields[f];
      if (TildeLineBreaks) TildeToCRLF(field);
      else LFToCRLF(field);
      Store(startCol + static_cast<int>(f), row, std::move(field));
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
