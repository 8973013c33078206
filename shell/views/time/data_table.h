#pragma once
// Data tables of the data grid: the file <ModelDirectory><Description>.dat,
// plain text, cells separated by a tab, lines ended by CR LF. Line 1 holds
// the headers (a series' formatted description); each further line is one
// case. Reading also takes lines ended by LF alone and a last line without
// an end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::shell {

// A cell keeps at most this many characters; a line at most this many cells.
inline constexpr std::size_t kMaxTableCell = 1023;
inline constexpr std::size_t kMaxTableCells = 1025;

using TTableLine = std::vector<std::string>;

// The lines of a table, at most MaxLines of them (headers included); cells
// and lines beyond the limits above are dropped.
std::vector<TTableLine> ParseDataTable(std::string_view bytes, std::size_t maxLines);

// The grid column (1..GridHeaders.size()) of each table column: the first
// grid header equal to the table header written as a grid header (a blank
// in front, padded on the left to 8 characters); -1 for a column that
// belongs to no series. GridHeaders[k] is the header of grid column k + 1.
std::vector<int> MapTableColumns(const TTableLine& tableHeaders, const std::vector<std::string>& gridHeaders);

// A table's text: each row's cells, blank-trimmed, joined by a tab and ended
// by CR LF.
std::string DataTableText(const std::vector<TTableLine>& rows);

}  // namespace qx::shell
