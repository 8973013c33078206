/*
 * Turns a range of grid cells into tab-separated lines of text, puts such text back into cells,
 * and continues a short series across a selection. Cells are reached through Get and Set, which
 * prefer the owner's callbacks and fall back on the model. RangeText remembers where the copy
 * began, and PasteText hands that origin to PasteDone. SmartFill reads its starting values from
 * the grid, so the paste must have stored them first, and it expects a field count made the way
 * PasteText counts.
 */
#include "grid/grid_clipboard.h"

#include <algorithm>
#include <cstdint>

#include "grid/cell_html.h"
#include "grid/grid_utilities.h"
#include "platform/core/date_time.h"
#include "platform/core/format.h"
#include "platform/core/format_settings.h"
#include "platform/core/number_text.h"

namespace qx::grid {

namespace {

// Splits a clipboard text into its lines: each ends at a CR, an LF right
// after it skipped; the last line ends at the text's end (it may be empty).
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
  // A lone LF ends no line, so it stays inside its field. "a\r\n" gives "a" and then an empty last
  // line.
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = text.find('\r', start);
    if (cr == std::string_view::npos) {
      fn(text.substr(start), true);
      return;
    }
    std::size_t next = cr + 1;
    if (next < text.size() && text[next] == '\n') ++next;
    fn(text.substr(start, cr - start), false);
    start = next;
  }
}

int FieldCount(std::string_view line) { return 1 + static_cast<int>(std::count(line.begin(), line.end(), '\t')); }

// A date, a time, or a date and a time; EConvertError when it reads as none.
TDateTime ReadDateTime(const std::string& text) {
  TDateTime d = 0, t = 0;
  // The whole text is tried before it is split at its first blank.
  if (TryStrToDate(text, d)) return d;
  if (TryStrToTime(text, t)) return t;
  const auto blank = text.find(' ');
  if (blank != std::string::npos && TryStrToDate(text.substr(0, blank), d) &&
      TryStrToTime(text.substr(blank + 1), t))
    return d + t;
  throw EConvertError("'" + text + "' is not a valid date and time");
}

// A calendar difference held as the series step holds it: unsigned 16 bits.
std::uint16_t Step16(int later, int first) {
  // A part that falls cannot be held unsigned: 31 January followed by 1 February takes the day
  // from 31 to 1 and throws, before SmartFill has written a cell.
  if (later < first) throw ERangeError();
  return static_cast<std::uint16_t>(later - first);
}

}  // namespace

TClipboardSize ClipboardTextSize(std::string_view text) {
  TClipboardSize size{1, 0};
  ForEachLine(text, [&](std::string_view line, bool last) {
    size.Cols = std::max(size.Cols, FieldCount(line));
    // Only a line closed by a CR counts here, so the empty line after a final break adds no row:
    // "a\tb\r\n" is 2 columns by 1 row.
    if (!last) ++size.Rows;
  });
  size.Rows = std::max(size.Rows, 1);
  return size;
}

int TGridClipboard::Cols() const { return ColCount ? ColCount() : model_.ColCount(); }
int TGridClipboard::Rows() const { return RowCount ? RowCount() : model_.RowCount(); }

bool TGridClipboard::Editable(int col, int row) const { return CellIsEditable ? CellIsEditable(col, row) : Editing; }

std::string TGridClipboard::Get(int col, int row) const {
  if (GetCell) return GetCell(col, row);
  // Without a GetCell callback the column is mapped to the model's own, and a cell outside the
  // model reads as empty.
  const int real = RealColIndex ? RealColIndex(col) : col;
  if (real < 0 || row < 0 || real >= model_.ColCount() || row >= model_.RowCount()) return {};
  return model_.Cells(real, row);
}

void TGridClipboard::Set(int col, int row, const std::string& text) {
  if (SetCell) {
    SetCell(col, row, text);
    return;
  }
  const int real = RealColIndex ? RealColIndex(col) : col;
  if (real < 0 || row < 0 || real >= model_.ColCount() || row >= model_.RowCount()) return;
  model_.Cells(real, row) = text;
}

std::string TGridClipboard::CellClipboardText(int col, int row) {
  std::string text = Get(col, row);
  // The rich text mark is looked for first; a text that has it is never treated as HTML, even when
  // no converter is set.
  if (text.find("{\\") != std::string::npos) {
    if (RichToPlain) text = RichToPlain(text);
  } else if (!CopyHTMLTagsToClipboard && text.find("</") != std::string::npos) {
    text = HTMLToPlainText(text);
  }
  // Quoting comes last, so that the lines counted are those of the converted text.
  if (QuoteMultilineClipboard && LineCount(text, Multilinecells) > 1) QuoteMultiLine(text);
  return text;
}

std::string TGridClipboard::RangeText(const TGridRect& range) {
  CopyOrigin = {range.Left, range.Top};
  std::string out;
  for (int r = range.Top; r <= range.Bottom; ++r) {
    if (DisjunctRowSelect && !model_.RowSelected(r)) continue;
    for (int c = range.Left; c <= range.Right; ++c) {
      out += CellClipboardText(c, r);
      // The last row gets its line break too: two rows of two cells give "a\tb\r\nc\td\r\n".
      out += c < range.Right ? "\t" : "\r\n";
    }
  }
  return out;
}

int TGridClipboard::PasteText(int col, int row, const std::string& text) {
  Stored = 0;
  if (col < 0 || row < 0 || !MayPaste()) return 0;
  int fields = 0;
  int r = row, maxCol = col, maxRow = row;
  // Follows the position in the whole text, which the line callback is not given; it must advance
  // just as ForEachLine does.
  std::size_t consumed = 0;
  ForEachLine(text, [&](std::string_view line, bool lastLine) {
    consumed += line.size();
    int c = col;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      const bool lastField = tab == std::string_view::npos;
      std::string field(line.substr(start, lastField ? std::string_view::npos : tab - start));
      ++fields;
      // The empty field after a final line break is counted but not stored, so it does not clear
      // the cell below the pasted block. Empty fields before it are stored and do clear their
      // cells.
      if (!lastField || !field.empty() || !lastLine) {
        // A field grows the grid to its column only when it is stored there.
        if (c >= Cols() && AllowClipboardColGrow) {
          if (SetColCount) SetColCount(c + 1);
          else model_.SetColCount(c + 1);
        }
        if (c < Cols() && r < Rows() && (AllowClipboardAlways || Editable(c, r))) {
          // Quotes are taken off only around a field with a line feed inside; a quoted text of one
          // line keeps them.
          if (QuoteMultilineClipboard && field.find('\n') != std::string::npos) {
            if (!field.empty() && field.front() == '"') field.erase(0, 1);
            if (!field.empty() && field.back() == '"') field.pop_back();
            LFToCRLF(field);
          }
          Set(c, r, field);
          ++Stored;
          maxCol = std::max(maxCol, c);
          maxRow = std::max(maxRow, r);
        }
      }
      if (lastField) break;
      start = tab + 1;
      ++c;
    }
    if (lastLine) return;
    // The line break itself.
    consumed += 1;
    if (consumed < text.size() && text[consumed] == '\n') ++consumed;
    ++r;
    // A row is added only while text remains. With "a\r\nb\r\n" pasted into the last row, 3 of 6
    // characters are consumed after "a" and a row is added; after "b" all 6 are, and none is.
    if (AllowClipboardRowGrow && r == Rows() && consumed < text.size()) {
      if (SetRowCount) SetRowCount(Rows() + 1);
      else model_.SetRowCount(model_.RowCount() + 1);
    }
  });
  // The area runs from the starting cell to the furthest column and row stored, and is that one
  // cell when nothing was.
  const TGridRect pasted{col, row, maxCol, maxRow};
  if (PasteDone) PasteDone(CopyOrigin, pasted, LastActionWasCopy);
  if (CellsChanged) CellsChanged(pasted);
  return fields;
}

void TGridClipboard::SmartFill(int fields, const TGridRect& sel) {
  // Text ending in a line break has one extra empty field: "1\r\n2\r\n" counts 3 fields, so n is
  // 2, the two values that start a series.
  const int n = fields - 1;
  if (!AllowSmartClipboard) return;
  const bool singleCell = sel.Left == sel.Right && sel.Top == sel.Bottom;
  if (n == 1) {
    if (singleCell) return;
    const std::string text = Get(sel.Left, sel.Top);
    for (int c = sel.Left; c <= sel.Right; ++c)
      for (int r = sel.Top; r <= sel.Bottom; ++r)
        if (Editable(c, r)) Set(c, r, text);
    return;
  }
  if (n != 2) return;
  const bool column = sel.Left == sel.Right && !singleCell;
  const bool row = sel.Top == sel.Bottom;
  // A series runs along a single column or a single row; a block of both is left as pasted.
  if (!column && !row) return;
  const std::string c1 = Get(sel.Left, sel.Top);
  const std::string c2 = column ? Get(sel.Left, sel.Top + 1) : Get(sel.Left + 1, sel.Top);
  const FormatSettings& fs = CurrentFormatSettings();
  const auto has = [](const std::string& s, char c) { return s.find(c) != std::string::npos; };

  // Walks the selection column by column, top to bottom within a column.
  const auto walk = [&](auto&& fn) {
    for (int c = sel.Left; c <= sel.Right; ++c)
      for (int r = sel.Top; r <= sel.Bottom; ++r) fn(c, r);
  };

  if ((has(c1, fs.DateSeparator) || has(c1, fs.TimeSeparator)) &&
      (has(c2, fs.DateSeparator) || has(c2, fs.TimeSeparator))) {
    TDateTime value = ReadDateTime(c1);
    const TDateTime other = ReadDateTime(c2);
    const double step = other - value;
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(value, y1, m1, d1);
    DecodeDate(other, y2, m2, d2);
    const std::uint16_t ys = Step16(y2, y1), ms = Step16(m2, m1), ds = Step16(d2, d1);
    const bool date = has(c1, fs.DateSeparator);
    walk([&](int c, int r) {
      // The value moves on past cells that may not be edited, so later cells keep their place in
      // the series.
      if (Editable(c, r)) Set(c, r, date ? DateToStr(value) : TimeToStr(value));
      value = NextDateInSeries(ys, ms, ds, step, value);
    });
    return;
  }
  // One fraction is enough: 3 and 3.5 go on with 4 and 4.5.
  if (has(c1, fs.DecimalSeparator) || has(c2, fs.DecimalSeparator)) {
    const auto read = [&](std::string s) {
      if (fs.DecimalSeparator != '.') std::replace(s.begin(), s.end(), fs.DecimalSeparator, '.');
      return StrToFloat(s);
    };
    double value = read(c1);
    const double step = read(c2) - value;
    walk([&](int c, int r) {
      if (Editable(c, r)) Set(c, r, FormatValue(FloatFormat, value));
      value += step;
    });
    return;
  }
  int i1 = 0, i2 = 0;
  // Two values that are not both whole numbers form no series, and the cells stay as they are.
  if (!TryStrToInt(c1, i1) || !TryStrToInt(c2, i2)) return;
  const int step = i2 - i1;
  // Held in 64 bits so that the series can pass the range of int: 2000000000 and 2100000000 go on
  // with 2200000000.
  std::int64_t value = i1;
  walk([&](int c, int r) {
    if (Editable(c, r)) Set(c, r, std::to_string(value));
    value += step;
  });
}

}  // namespace qx::grid
