/*
 * Turns the bytes of a data table into lines of cells and back, and matches the table's headers
 * with the grid's. The functions share no state; the header padding that DataTableText trims is
 * put back by MapTableColumns.
 */
#include "shell/views/time/data_table.h"

#include "platform/core/text.h"

namespace qx::shell {

std::vector<TTableLine> ParseDataTable(std::string_view bytes, std::size_t maxLines) {
  std::vector<TTableLine> lines;
  TTableLine line;
  std::string cell;
  bool lineHasText = false;
  auto endCell = [&] {
    if (line.size() < kMaxTableCells) line.push_back(cell);
    cell.clear();
  };
  // A line's end closes its last cell as well, so an empty line becomes one empty cell and keeps
  // its place in the row count.
  auto endLine = [&] {
    endCell();
    lines.push_back(std::move(line));
    line.clear();
    lineHasText = false;
  };
  for (std::size_t i = 0; i < bytes.size() && lines.size() < maxLines; ++i) {
    const char c = bytes[i];
    if (c == '\t') {
      endCell();
      lineHasText = true;
    } else if (c == '\r' || c == '\n') {
      // CR LF, CR alone or LF alone end a line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      endLine();
    } else {
      // Characters past the limit are dropped, yet the cell runs on to its tab, so later cells
      // keep their columns.
      if (cell.size() < kMaxTableCell) cell.push_back(c);
      lineHasText = true;
    }
  }
  // A last line without its end still counts.
  if (lineHasText && lines.size() < maxLines) endLine();
  return lines;
}

std::vector<int> MapTableColumns(const TTableLine& tableHeaders, const std::vector<std::string>& gridHeaders) {
  std::vector<int> map(tableHeaders.size(), -1);
  for (std::size_t i = 0; i < tableHeaders.size(); ++i) {
    // A column without a header (a stray tab) belongs to no series.
    if (tableHeaders[i].empty()) continue;
    // The table header gdp becomes five blanks and gdp, 8 characters in all, as SeriesHeader
    // writes it.
    std::string t = " " + tableHeaders[i];
    if (t.size() < 8) t.insert(0, 8 - t.size(), ' ');
    for (std::size_t k = 0; k < gridHeaders.size(); ++k) {
      if (gridHeaders[k] == t) {
        map[i] = static_cast<int>(k) + 1;
        break;
      }
    }
  }
  return map;
}

std::string DataTableText(const std::vector<TTableLine>& rows) {
  std::string text;
  for (const TTableLine& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += '\t';
      text += TrimBlanks(row[i]);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace qx::shell
