// What a cell needs on screen and the grid fitted to it: cell text sizes
// (plain, multi-line, links, mini-HTML, rich text by its plain text plus the
// cell's graphic), column widths and row heights, row heights by lines, and
// the zoom that Ctrl and the wheel step.
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/cell_html.h"
#include "grid/cell_html_canvas.h"
#include "grid/ext_string_grid.h"
#include "grid/grid_utilities.h"
#include "platform/ui/font.h"
#include "platform/ui/rtf_text.h"

namespace qx::grid {

namespace {

constexpr int kMinZoom = -10, kMaxZoom = 10;

// The lines a text takes in a column Width pixels wide, broken at words as
// the platform's text calculation breaks them (tabs count as eight blanks).
int WrappedLines(const TFont& font, std::string text, int width) {
  for (std::size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at)) text.replace(at, 1, "        ");
  int lines = 0;
  std::size_t start = 0;
  IFontMetrics& m = FontMetrics();
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Greedy word breaking; a word wider than the column stands alone.
    int taken = 1;
    std::string current;
    std::size_t p = 0;
    while (p < line.size()) {
      std::size_t q = line.find(' ', p);
      const std::string word = line.substr(p, q == std::string::npos ? std::string::npos : q - p + 1);
      const std::string tried = current + word;
      std::string trimmed = tried;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      if (!current.empty() && m.TextWidth(font, trimmed) > width) {
        ++taken;
        current = word;
      } else {
        current = tried;
      }
      if (q == std::string::npos) break;
      p = q + 1;
    }
    lines += taken;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

TFont TExtStringGrid::CellFont(int col, int row) {
  // The painter's choice: the fixed font in the fixed rows and columns.
  const bool fixed = DisplayColIndex(col) < FixedCols() || row < FixedRows();
  TFont font = fixed ? fixedFont_ : Font;
  TBrush brush{static_cast<qx::TColor>(fixed ? FixedColor : Color), bsSolid};
  GetCellColor(col, row, 0, brush, font);
  if (zoom_ != 0) font.SetSize(std::max(1, font.Size() + zoom_));
  return font;
}

QSize TExtStringGrid::GetCellTextSize(int col, int row) {
  const TFont font = CellFont(col, row);
  std::string text = Cells(col, row);
  const int kind = CellTextKind(text, EnableHTML);
  if (kind == 1) {
    THTMLCellInput in = HTMLInputFor(text, font, {0, 0, 65535, 65535});
    in.MeasureOnly = true;
    in.KeepColors = true;
    const THTMLCellResult out = LayoutHTMLCell(in);
    return {out.Width, out.Height};
  }
  if (kind == 2) {
    // Rich text takes the size its own layout needs, line by line unwrapped.
    QTextDocument doc;
    doc.setDefaultFont(ToQFont(font));
    if (ReadRtf(text, doc)) {
      doc.setDocumentMargin(0);
      doc.setTextWidth(-1);
      return {static_cast<int>(std::ceil(doc.idealWidth())), static_cast<int>(std::ceil(doc.size().height()))};
    }
  }
  IFontMetrics& m = FontMetrics();
  int width = 0, lines = 0;
  std::string rest = text;
  do {
    std::string line;
    SplitFirstLine(rest, Multilinecells, line);
    if (kind == 0 && URLShow() && !URLFull() && IsURL(line)) StripURLProtocol(line);
    width = std::max(width, m.TextWidth(font, line));
    ++lines;
  } while (!rest.empty());
  return {width, m.TextHeight(font) * lines};
}

void TExtStringGrid::AutoSizeColEx(int col, bool growOnly) {
  if (col < 0 || col >= ColCount()) return;
  const int real = RealColIndex(col);
  int widest = 0;
  for (int r = 0; r < RowCount(); ++r) {
    const TSize g = model_.CellGraphicSize(real, r, ColWidths(col), RowHeights(r));
    widest = std::max(widest, GetCellTextSize(real, r).width() + g.Width);
  }
  const int width = widest + 4;
  if (!growOnly || ColWidths(col) < width) SetColWidths(col, width);
}

void TExtStringGrid::AutoSizeColumns(bool includeFixed, int extra) {
  for (int c = includeFixed ? 0 : FixedCols(); c < ColCount(); ++c) {
    AutoSizeCol(c);
    if (extra != 0) SetColWidths(c, ColWidths(c) + extra);
  }
}

void TExtStringGrid::AutoSizeRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  int height = DefaultRowHeight();
  for (int c = 0; c < ColCount(); ++c) {
    const int real = RealColIndex(c);
    const TFont font = CellFont(real, row);
    std::string text = Cells(real, row);
    const int kind = CellTextKind(text, EnableHTML);
    int textHeight = 0;
    if (kind == 1) {
      THTMLCellInput in = HTMLInputFor(text, font, {0, 0, ColWidths(c), 65535});
      in.MeasureOnly = true;
      in.KeepColors = true;
      textHeight = LayoutHTMLCell(in).Height;
    } else {
      if (kind == 2 && RichTextToPlain) text = RichTextToPlain(text);
      textHeight = WrappedLines(font, text, ColWidths(c) - 4) * FontMetrics().TextHeight(font);
    }
    const int sum = textHeight + model_.CellGraphicSize(real, row, ColWidths(c), height).Height;
    if (height < sum + 2) height = sum + 4;
  }
  SetRowHeights(row, height);
}

void TExtStringGrid::SetRowLines(int row, int lines, int extra) {
  TFont font = Font;
  if (zoom_ != 0) font.SetSize(std::max(1, font.Size() + zoom_));
  const int h = FontMetrics().TextHeight(font);
  SetRowHeights(row, extra + lines * (h + h / 4));
}

int TExtStringGrid::MaxRowLines(int row) {
  if (!Multilinecells || model_.ColCount() == 0) return 1;
  int most = 1;
  for (int c = 0; c < model_.ColCount(); ++c) most = std::max(most, LineCount(Cells(c, row), true));
  return most;
}

void TExtStringGrid::Zoom(int step) {
  if (zoom_ + step < kMinZoom || zoom_ + step > kMaxZoom) return;
  zoom_ += step;
  for (int c = 0; c < ColCount(); ++c)
    if (ColWidths(c) + step > 0) SetColWidths(c, ColWidths(c) + step);
  for (int r = 0; r < RowCount(); ++r)
    if (RowHeights(r) + step > 0) SetRowHeights(r, RowHeights(r) + step);
  Repaint();
}

}  // namespace qx::grid
