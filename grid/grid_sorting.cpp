/*
 * Sorts the rows of a grid model in place with a quicksort that compares and swaps through the
 * model. A run first adds scratch rows through TSortFrame, then partitions the data rows around a
 * pivot copied into one of them, and the frame's destructor restores the shape. Comparisons all
 * end in CompareCells, which settles the style, reads both texts by it and applies the blank rule;
 * the row comparisons add the tie-breaks. CursorRow and the counters are updated as rows swap.
 * QuickSortRows and QuickSortRowsIndexed do not add the scratch rows themselves, so a direct
 * caller must have them in place.
 */
#include "grid/grid_sorting.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "grid/cell_html.h"
#include "grid/grid_utilities.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/core/number_text.h"

namespace qx::grid {

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <class T>
int CompareValues(T a, T b) {
  return a > b ? 1 : (a < b ? -1 : 0);
}

// Compares byte values, so "Z" (90) comes before "a" (97). Sign cuts the result to -1, 0 or 1,
// because the partition tests for exactly those values.
int CompareOrdinal(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

// Changes only the letters a to z; the bytes of other characters, accented ones included, stay as
// they are.
std::string AsciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Takes out only the first occurrence, wherever in the text it stands.
void EraseFirst(std::string& s, const std::string& part) {
  if (part.empty()) return;
  const auto at = s.find(part);
  if (at != std::string::npos) s.erase(at, part.size());
}

// The number in a cell after its affixes (and, grouped, its thousand
// separators) are taken out; false when it does not read.
bool SortNumber(std::string s, bool grouped, const std::string& prefix, const std::string& suffix, double& out) {
  // Noted before the affixes go: an empty cell that does not convert counts as 0, while a cell
  // left without a number after its affix is removed does not.
  const bool wasEmpty = s.empty();
  EraseFirst(s, suffix);
  EraseFirst(s, prefix);
  const FormatSettings& fs = CurrentFormatSettings();
  // Must come before the decimal separator becomes a point. With '.' for thousands and ',' for
  // decimals, "1.234,5" turns into "1234,5" and then "1234.5"; the other way round the decimal
  // point would be erased too.
  if (grouped) std::erase(s, fs.ThousandSeparator);
  if (fs.DecimalSeparator != '.') {
    const auto at = s.find(fs.DecimalSeparator);
    if (at != std::string::npos) s[at] = '.';
  }
  // The standard conversion allows leading blanks only.
  if (ValReal(s, out) == 0) return true;
  out = 0;
  return wasEmpty;
}

// The common date of three fields of digits (no blanks, no time), read as
// the short date format orders them; false sends the text to the full reader.
bool QuickDate(const std::string& text, TDateTime& out) {
  const FormatSettings& fs = CurrentFormatSettings();
  int f[3] = {0, 0, 0};
  int n = 0, digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 4) return false;
      f[n] = f[n] * 10 + (c - '0');
    } else if (c == fs.DateSeparator && digits > 0 && n < 2) {
      ++n;
      digits = 0;
    } else {
      return false;
    }
  }
  if (n != 2 || digits == 0) return false;
  const auto at = [&](char lower) {
    const auto p = fs.ShortDateFormat.find_first_of(std::string{lower, static_cast<char>(lower - 32)});
    return p == std::string::npos ? fs.ShortDateFormat.size() : p;
  };
  const std::size_t pd = at('d'), pm = at('m'), py = at('y');
  // A letter's rank is the number of the other letters that stand before it in the format. For
  // "mm/dd/yyyy" the positions are m 0, d 3 and y 6, so the month is field 0, the day field 1 and
  // the year field 2.
  const auto rank = [&](std::size_t p) { return (p > pd) + (p > pm) + (p > py); };
  int d = f[rank(pd)], m = f[rank(pm)], y = f[rank(py)];
  if (y < 100) y += 2000;
  return TryEncodeDate(y, m, d, out);
}

// Date and time in the short formats: a date, a time, or a date and a time
// separated by a blank. 0.0 when it does not read.
double SortDateTime(const std::string& text) {
  TDateTime d = 0, t = 0;
  if (QuickDate(text, d) || TryStrToDate(text, d)) return d;
  if (TryStrToTime(text, t)) return t;
  const auto blank = text.find(' ');
  if (blank != std::string::npos && TryStrToDate(text.substr(0, blank), d) &&
      TryStrToTime(text.substr(blank + 1), t))
    return d + t;
  return 0.0;
}

// Turns a conversion error into 0.0, so one unreadable date does not abort the sort; other
// exceptions pass through.
template <class Reader>
double ReadOrZero(Reader reader, const std::string& text) {
  try {
    return reader(text);
  } catch (const EConvertError&) {
    return 0.0;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TSortStyle DetectSortStyle(const std::string& text) {
  const int kind = NumberKind(text);
  if (kind == 0 || kind == 1) return stNumber;
  const auto slash = text.find('/');
  if (slash != std::string::npos) {
    const std::size_t p = slash + 1;  // from 1
    // The first slash must be the second or third character, with a digit on each side: "1/2" and
    // "12/5" pass, "123/4" and "a/b" do not. The size test keeps the read after the slash inside
    // the text.
    if ((p == 2 || p == 3) && p < text.size() && IsDigit(text[slash - 1]) && IsDigit(text[slash + 1]))
      return stDateTime;
  }
  return stText;
}

int CompareTexts(TSortStyle style, const std::string& a, const std::string& b, const std::string& prefix,
                 const std::string& suffix) {
  switch (style) {
    case stText:
    case stTextCase:
      return CompareOrdinal(a, b);
    case stTextNoCase:
      return CompareOrdinal(AsciiUpper(a), AsciiUpper(b));
    case stNumber:
    case stNumberGrouped: {
      double x = 0, y = 0;
      const bool grouped = style == stNumberGrouped;
      // One unreadable side makes the pair equal, so with "x" unreadable "5" equals "x" and "x"
      // equals "9", although "5" is less than "9".
      if (!SortNumber(a, grouped, prefix, suffix, x) || !SortNumber(b, grouped, prefix, suffix, y)) return 0;
      return CompareValues(x, y);
    }
    case stDateTime:
      return CompareValues(SortDateTime(a), SortDateTime(b));
    case stDateDayFirst:
      return CompareValues(ReadOrZero([](const std::string& s) { return DMYStrToDate(s); }, a),
                           ReadOrZero([](const std::string& s) { return DMYStrToDate(s); }, b));
    case stDateMonthFirst:
      return CompareValues(ReadOrZero([](const std::string& s) { return MDYStrToDate(s); }, a),
                           ReadOrZero([](const std::string& s) { return MDYStrToDate(s); }, b));
    case stPlainText:
      return CompareOrdinal(HTMLToPlainText(a), HTMLToPlainText(b));
    default:
      return 1;
  }
}

int TGridSorter::CompareCells(int col, int row1, int row2) {
  ++Comparisons;
  TSortStyle style = SortAutoFormat ? stAuto : stText;
  std::string prefix, suffix;
  if (GetCellFormat) GetCellFormat(col, style, prefix, suffix);
  const std::string& a = model_.Cells(col, row1);
  const std::string& b = model_.Cells(col, row2);
  // Detection reads only the first row's text; the second is compared under the style found there.
  if (style == stAuto) style = DetectSortStyle(a);

  int res = 1;
  switch (style) {
    case stCustom:
      res = 0;
      // The handler's value is used as it stands, so it has to be exactly -1, 0 or 1; a 2 would
      // match neither order in the partition.
      if (OnCustomCompare) OnCustomCompare(a, b, res);
      break;
    case stRaw:
      res = 0;
      if (OnRawCompare) OnRawCompare(col, row1, row2, res);
      break;
    case stLocaleText:
    case stLocaleTextNoCase: {
      const bool caseSensitive = style == stLocaleText;
      if (LocaleCompare) res = Sign(LocaleCompare(a, b, caseSensitive));
      else res = caseSensitive ? CompareOrdinal(a, b) : CompareOrdinal(AsciiUpper(a), AsciiUpper(b));
      break;
    }
    case stGraphicValue:
      res = CompareValues(model_.GraphicSortValue(col, row1), model_.GraphicSortValue(col, row2));
      break;
    default:
      res = CompareTexts(style, a, b, prefix, suffix);
      break;
  }

  // Blank cells go last whichever way the sort runs: the partition reverses
  // the order for a descending sort.
  if (SortIgnoreBlanks) {
    // The cells are read again: an event may have changed them.
    const bool blank1 = model_.Cells(col, row1).empty(), blank2 = model_.Cells(col, row2).empty();
    // Ascending, "" against "b" gives -1 and becomes 1, which puts the blank after "b".
    // Descending, -1 already means later, so only a blank that compares greater is turned, such as
    // one read as 0 against "-5". A result of 0 is left alone.
    if (SortDirection == TSortDirection::sdAscending) {
      if (res == -1 && blank1) res = 1;
      else if (res == 1 && blank2) res = -1;
    } else {
      if (res == 1 && blank1) res = -1;
      else if (res == -1 && blank2) res = 1;
    }
  }
  return res;
}

int TGridSorter::CompareRowsFull(int col, int row1, int row2) {
  int res = CompareCells(col, row1, row2);
  // Ties move on to the columns at the right only. The bound keeps the increment inside the grid:
  // with 5 columns, column 3 may step to 4, and 4 ends the loop.
  while (res == 0 && SortFull && col <= model_.ColCount() - 2) {
    ++col;
    res = CompareCells(col, row1, row2);
  }
  return res;
}

int TGridSorter::CompareRowsIndexed(int depth, int row1, int row2) {
  for (;;) {
    // An entry packs the column number and a descending flag. The sign is turned here, level by
    // level, so each column can have its own direction.
    const auto entry = static_cast<std::uint32_t>(Indexes->Item(depth));
    const int col = static_cast<int>(entry & ~TSortIndexList::kDescending);
    const int res = CompareCells(col, row1, row2);
    if (res == 0) {
      if (SortFull && depth < Indexes->Count() - 1) {
        ++depth;
        continue;
      }
      return 0;
    }
    return (entry & TSortIndexList::kDescending) ? -res : res;
  }
}

void TGridSorter::CopyRow(int from, int to) {
  for (int c = 0; c < model_.ColCount(); ++c) {
    model_.Cells(c, to) = model_.Cells(c, from);
    model_.Objects(c, to) = model_.Objects(c, from);  // shared: the scratch row never frees it
  }
}

void TGridSorter::SwapRows(int row1, int row2) {
  ++Swaps;
  // Only the sort column's text and graphic move in this mode; heights, marks and the cursor row
  // stay where they are.
  if (SortSingleColumn) {
    std::swap(model_.Cells(SortColumn, row1), model_.Cells(SortColumn, row2));
    std::swap(model_.Objects(SortColumn, row1), model_.Objects(SortColumn, row2));
    return;
  }
  for (int c = 0; c < model_.ColCount(); ++c) {
    std::swap(model_.Cells(c, row1), model_.Cells(c, row2));
    std::swap(model_.Objects(c, row1), model_.Objects(c, row2));
  }
  const int h1 = model_.RowHeight(row1), h2 = model_.RowHeight(row2);
  if (h1 != h2) {
    model_.SetRowHeight(row1, h2);
    model_.SetRowHeight(row2, h1);
  }
  if (DisjunctRowSelect) {
    const bool m1 = model_.RowSelected(row1), m2 = model_.RowSelected(row2);
    if (m1 != m2) {
      model_.SetRowSelected(row1, m2);
      model_.SetRowSelected(row2, m1);
    }
  }
  // The else matters: when rows 3 and 7 swap, a cursor on 3 moves to 7, and a second independent
  // test would send it straight back.
  if (CursorRow == row1) CursorRow = row2;
  else if (CursorRow == row2) CursorRow = row1;
}

void TGridSorter::QuickSortPart(int col, int first, int last, bool indexed) {
  // The smaller part recurses, the larger one loops: the depth stays
  // logarithmic whatever the data.
  while (first < last) {
    // The pivot is a copy in a scratch row, because swaps may move the middle row while the others
    // are still being compared with it.
    const int pivot = PivotRow();
    CopyRow((first + last) / 2, pivot);
    int i = first, j = last;
    const auto cmp = [&](int r1, int r2) { return indexed ? CompareRowsIndexed(0, r1, r2) : CompareRowsFull(col, r1, r2); };
    // The indexed comparison has the direction worked in already, so it always runs with 1.
    const int order = indexed ? 1 : order_;
    // Both scans also stop at rows equal to the pivot. Their bounds keep them within first..last
    // even when the comparisons contradict each other.
    do {
      while (cmp(pivot, i) == order && i < last) ++i;
      while (cmp(j, pivot) == order && j > first) --j;
      if (i <= j) {
        // Outside the indexed sort, rows that compare equal are not swapped. Both indexes move on
        // in either case, which is what ends the loop.
        if (i != j && (indexed || cmp(i, j) != 0)) SwapRows(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - first < last - i) {
      if (j > first) QuickSortPart(col, first, j, indexed);
      first = i;
    } else {
      if (i < last) QuickSortPart(col, i, last, indexed);
      last = j;
    }
  }
}

void TGridSorter::QuickSortRows(int col, int first, int last) {
  order_ = SortDirection == TSortDirection::sdDescending ? -1 : 1;
  QuickSortPart(col, first, last, false);
}

void TGridSorter::QuickSortRowsIndexed(int first, int last) { QuickSortPart(0, first, last, true); }

void TGridSorter::SortByColumn() { Run(TRun::Column); }
void TGridSorter::SortGroups() { Run(TRun::Groups); }

void TGridSorter::SortByIndex() {
  // Checked before the run starts, so the grid has not been extended when this throws.
  if (Indexes == nullptr || Indexes->Count() == 0) throw EExtGridError("No indexes specified for indexed sort");
  Run(TRun::Index);
}

namespace {

// Puts the grid back into its shape when a sort run ends, normally or by an
// exception: column 0 as it was set aside, the scratch rows emptied of the
// references they share with data rows and removed.
class TSortFrame {
 public:
  TSortFrame(TGridModel& model, bool keepColumn0) : model_(model), rows_(model.RowCount()) {
    if (keepColumn0 && model_.ColCount() > 0)
      for (int r = 0; r < rows_; ++r) column0_.emplace_back(model_.Cells(0, r), model_.Objects(0, r));
    model_.SetRowCount(rows_ + 3);
  }
  ~TSortFrame() {
    for (int r = rows_; r < model_.RowCount(); ++r)
      for (int c = 0; c < model_.ColCount(); ++c) {
        model_.Objects(c, r) = nullptr;
        model_.Cells(c, r).clear();
      }
    model_.SetRowCount(rows_);
    // Written back by row number, so column 0 keeps its old order while the other columns hold the
    // sorted one.
    for (int r = 0; r < static_cast<int>(column0_.size()); ++r) {
      model_.Cells(0, r) = std::move(column0_[static_cast<std::size_t>(r)].first);
      model_.Objects(0, r) = column0_[static_cast<std::size_t>(r)].second;
    }
  }
  TSortFrame(const TSortFrame&) = delete;
  TSortFrame& operator=(const TSortFrame&) = delete;

 private:
  TGridModel& model_;
  int rows_;
  // Stays empty when column 0 is to move with its rows, and the write-back then does nothing.
  std::vector<std::pair<std::string, TCellGraphic*>> column0_;
};

}  // namespace

void TGridSorter::Run(TRun run) {
  if (run == TRun::Column && Indexes != nullptr) Indexes->Clear();
  const bool keep0 = run != TRun::Index && SortNormalCellsOnly && FixedCols > 0;
  const int cursor = CursorRow;
  {
    // Built before the limits below are worked out, since they count the three added rows. A grid
    // of 10 rows has 13 now: scratch starts at 10, and with one footer the last row to sort is 8.
    TSortFrame frame(model_, keep0);
    const int firstScratch = model_.RowCount() - 3;
    const int first = model_.FixedRows;
    const int last = model_.RowCount() - model_.FixedFooters - 4;
    try {
      if (run == TRun::Column) {
        if (last > first) QuickSortRows(SortColumn, first, last);
      } else if (run == TRun::Index) {
        if (last > first) QuickSortRowsIndexed(first, last);
      } else {
        int nodes = 0;
        for (int r = 0; r < firstScratch; ++r)
          if (model_.IsNodeRow(r)) ++nodes;
        int r = 1;
        for (int step = 0; step < nodes; ++step) {
          if (r >= firstScratch || !model_.IsNodeRow(r)) continue;
          int next = r + 1;
          while (next < firstScratch && !model_.IsNodeRow(next)) ++next;
          // A group is the rows between two node rows, and the node rows themselves stay put. With
          // nodes at 1 and 5 in a grid of 10 rows, the groups are 2..4 and 6..9.
          const int groupFirst = r + 1, groupLast = next - 1;
          r = next;
          if (groupLast > groupFirst) QuickSortRows(SortColumn, groupFirst, groupLast);
        }
      }
    } catch (...) {
      // The cursor row followed its data so far; the frame restores the shape.
      if (CursorRow >= firstScratch) CursorRow = cursor;
      throw;
    }
    // Rows from here on vanish with the frame, so the cursor must not be left on one.
    if (CursorRow >= firstScratch) CursorRow = cursor;
  }
}

}  // namespace qx::grid
