// The grid's cell painting: the update lock, each cell's colours,
// selection, text (plain, mini-HTML and rich), sort glyphs, borders, edges,
// graphics and background pictures. Cells are drawn on the grid's own
// picture (Canvas) and each cell is then shown from it.
#include "grid/cell_painting.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/arrow_windows.h"
#include "grid/cell_html_canvas.h"
#include "grid/ext_string_grid.h"
#include "grid/grid_utilities.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/frame_controls.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

// ---- pure rules ----------------------------------------------------------------------

TPoint RotatedTextStart(const TRect& rect, int angle, int w, int h, TAlignment align, TRotatedVAlign valign) {
  // Brings the angle into 0 to 359, since the remainder of a negative number is negative in C++:
  // -90 becomes 270, which falls in the third quadrant.
  int a = angle % 360;
  if (a < 0) a += 360;
  const double rad = a * std::numbers::pi / 180.0;
  // The extents along each axis; the quadrant decides from which side they count.
  const int d = static_cast<int>(std::trunc(w * std::fabs(std::cos(rad))));
  // The start point is where the text's own top left corner lands after turning, so each quadrant
  // adds different extents to reach it. With w 40 and h 12 at 90 degrees, b is 40, c is 12, and d
  // and e are 0. In a rectangle from (0, 0) to (100, 60), left and top aligned, y becomes 0 + 40
  // and the result is (2, 42): the text runs upwards from there.
  const int b = static_cast<int>(std::trunc(w * std::fabs(std::sin(rad))));
  const int c = static_cast<int>(std::trunc(h * std::fabs(std::sin(rad))));
  const int e = static_cast<int>(std::trunc(h * std::fabs(std::cos(rad))));
  const int left = rect.Left, top = rect.Top, right = rect.Right - 2, bottom = rect.Bottom - 2;
  const int q = a <= 90 ? 1 : a <= 180 ? 2 : a <= 270 ? 3 : 4;
  const auto half = [](int v) { return v / 2; };
  int x = left, y = top;
  const bool r = align == TAlignment::taRightJustify, ce = align == TAlignment::taCenter;
  switch (q) {
    case 1:
      x = r ? right - d - c : ce ? left + half(right - left - c - d) : left;
      y = valign == TRotatedVAlign::Top      ? top + b
          : valign == TRotatedVAlign::Bottom ? bottom - e
                                             : top + b - half(top + e + b - bottom);
      break;
    case 2:
      x = r ? right - c : ce ? right - half(right + c - left - d) : left + d;
      y = valign == TRotatedVAlign::Top      ? top + b + e
          : valign == TRotatedVAlign::Bottom ? bottom
                                             : top + e + b - half(top + e + b - bottom);
      break;
    case 3:
      x = r ? right : ce ? right - half(right - left - c - d) : left + c + d;
      y = valign == TRotatedVAlign::Top      ? top + e
          : valign == TRotatedVAlign::Bottom ? bottom - b
                                             : top + e - half(top + e + b - bottom);
      break;
    default:
      x = r ? right - d : ce ? left + half(right + c - left - d) : left + c;
      y = valign == TRotatedVAlign::Top      ? top
          : valign == TRotatedVAlign::Bottom ? bottom - e - b
                                             : top - half(top + e + b - bottom);
      break;
  }
  return {x + 2, y + 2};
}

// Rounds down, so 50 percent of 33 pixels gives 16. Values outside 0 to 100 fill nothing or the
// full width, and the product is formed in long long so that a large width cannot overflow int.
int ProgressFill(int value, int width) {
  const int v = std::clamp(value, 0, 100);
  return static_cast<int>(static_cast<long long>(width) * v / 100);
}

namespace {

// The grid keeps its colours unsigned; the canvas takes them as they are.
qx::TColor Ink(std::uint32_t c) { return static_cast<qx::TColor>(c); }

// QRect's right() and bottom() name the last pixel inside, while TRect's Right and Bottom lie one
// past it, so the far edges are built from the size. A QRect at (10, 5) of 20 x 8 becomes {10, 5,
// 30, 13}.
TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0)); }

// A settings bitmap (0x00BBGGRR pixels) as an image.
QImage ImageOf(const TBitmap& b) {
  // A bitmap with fewer pixels than its width times its height gives a null image, which keeps the
  // loop below from reading past the end of the pixel array.
  if (b.Empty() || b.Pixels.size() < static_cast<std::size_t>(b.Width) * static_cast<std::size_t>(b.Height))
    return {};
  QImage img(b.Width, b.Height, QImage::Format_RGB32);
  for (int y = 0; y < b.Height; ++y) {
    auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
    for (int x = 0; x < b.Width; ++x) {
      const std::uint32_t c = b.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.Width) + static_cast<std::size_t>(x)];
      // Red and blue change places and the top byte is set to opaque. Pure blue, 0x00FF0000 in the
      // bitmap, becomes 0xFF0000FF in the image.
      line[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
  }
  return img;
}

// The null image is static so that a reference can be returned in every case. A null pointer or a
// picture of another class ends there, and callers need only test isNull().
const QImage& PictureOf(const TCellPicture* p) {
  static const QImage none;
  const auto* img = dynamic_cast<const TCellImage*>(p);
  return img ? img->Image() : none;
}

// One object serves the painter and the mouse's link search, so a resource loaded for one paint is
// still cached for the next.
TGridHTMLPictures& HTMLPictures() {
  static TGridHTMLPictures pictures;
  return pictures;
}

std::size_t CodePoints(const std::string& s) {
  // In UTF-8 the bytes that continue a character have 10 as their top two bits. Counting the other
  // bytes counts the characters, so a two-byte letter is masked by one password character and not
  // by two.
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

void FillWith(TCanvas& c, const TRect& r, TColor color) {
  const TBrush saved = c.Brush;
  c.Brush = {Ink(color), bsSolid};
  c.FillRect(r);
  c.Brush = saved;
}

}  // namespace

// ---- the update lock -------------------------------------------------------------------

void TExtStringGrid::BeginUpdate() { ++updateCount_; }

// Calls nest: only the EndUpdate that brings the count back to zero asks for a repaint, which
// makes up for the paint events dropped meanwhile. A call without a matching BeginUpdate is
// ignored, so the count never goes negative.
void TExtStringGrid::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) viewport()->update();
}

void TExtStringGrid::SetGridImages(const TImageList* list) {
  if (list == gridImages_) return;
  // Only the pointer is kept, so the list must outlive its use by the grid. The model receives the
  // count and size as they are at this moment; without a list it is given a count of 0 and a size
  // of 16 x 16.
  gridImages_ = list;
  model_.GridImages.Assigned = list != nullptr;
  model_.GridImages.Count = list ? list->Count() : 0;
  model_.GridImages.Width = list ? list->Width : 16;
  model_.GridImages.Height = list ? list->Height : 16;
}

// ---- the paint ---------------------------------------------------------------------------

void TExtStringGrid::paintEvent(QPaintEvent* e) {
  // Held back: the window keeps what it showed.
  if (updateCount_ > 0) return;
  const QSize size = viewport()->size().expandedTo(QSize(1, 1));
  // The frame follows the viewport's size, and at least 1 x 1, because an empty QImage cannot be
  // painted on. The canvas is given its target again after the image has been replaced.
  if (frame_.size() != size) {
    frame_ = QImage(size, QImage::Format_RGB32);
    frame_.fill(Qt::white);
    canvas_.SetTarget(&frame_);
  }
  paintHasNodes_ = -1;  // looked for when a cell of column 0 is drawn
  TStringGrid::paintEvent(e);
  // Lines round the cells that count as fixed inside the normal area, the
  // fixed right columns and the footer rows.
  QPainter p(viewport());
  // From here on the painting goes straight to the viewport and not to the frame. It comes after
  // the base class's paint so that these lines lie on top of the cells.
  p.setPen(Qt::black);
  const TGridOptions o = Options();
  const int lw = GridLineWidth();
  const auto lines = [&](int col, int row) {
    const QRect r = CellRect(col, row);
    if (r.isEmpty()) return;
    // The rectangle's right() and bottom() are its last pixels, so one more is the pixel of the
    // grid line beside the cell. An empty rectangle was turned away above.
    if ((o & goFixedHorzLine) && lw > 0) p.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
    if (o & goFixedVertLine) {
      p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
      p.drawLine(r.left() - 1, r.top(), r.left() - 1, r.bottom() + 1);
    }
  };
  // The limits leave out the fixed right columns and the footer rows, which the two loops further
  // down handle with positions counted from the grid's end.
  const int lastCol = std::min(LeftCol() + VisibleColCount(), ColCount() - fixedRightCols_ - 1);
  const int lastRow = std::min(TopRow() + VisibleRowCount(), RowCount() - fixedFooters_ - 1);
  for (int row = std::max(TopRow(), FixedRows()); row <= lastRow; ++row)
    for (int col = std::max(LeftCol(), FixedCols()); col <= lastCol; ++col)
      if (CellIsFixed(RealColIndex(col), row)) lines(col, row);
  if (fixedRightCols_ > 0 && fixedRightCols_ < ColCount())
    for (int col = ColCount() - fixedRightCols_; col < ColCount(); ++col)
      for (int row = TopRow(); row <= std::min(TopRow() + VisibleRowCount(), RowCount() - 1); ++row) lines(col, row);
  if (fixedFooters_ > 0 && fixedFooters_ < RowCount())
    for (int row = RowCount() - fixedFooters_; row < RowCount(); ++row) {
      const QRect first = CellRect(0, row);
      if (first.isEmpty()) continue;
      p.drawLine(0, first.top() - 1, viewport()->width(), first.top() - 1);
      if (o & goFixedHorzLine) p.drawLine(0, first.bottom() + 1, viewport()->width(), first.bottom() + 1);
      if (o & goFixedVertLine)
        for (int col = 0; col < ColCount(); ++col) {
          const QRect r = CellRect(col, row);
          if (!r.isEmpty()) p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
        }
    }
}

void TExtStringGrid::SetPushedButton(TGridCoord cell) {
  // The coordinate holds the real column index, as DrawCellGraphic compares it with cell.Col, so
  // it is converted to the displayed column for the repaints. The new value is stored before
  // either repaint, so the old button is drawn released and the new one pushed. A negative X means
  // no button.
  if (cell == pushedButton_) return;
  const TGridCoord old = pushedButton_;
  pushedButton_ = cell;
  if (old.X >= 0) RepaintCell(DisplayColIndex(old.X), old.Y);
  if (cell.X >= 0) RepaintCell(DisplayColIndex(cell.X), cell.Y);
}

bool TExtStringGrid::DrawsFocusRect(int col, int row) const {
  (void)col;
  (void)row;
  // With whole rows selected the outline stays even when HideFocusRect is set.
  return !HideFocusRect || (Options() & goRowSelect);
}

// ---- a cell's look, shared by the painter and the mouse --------------------------------------

void TExtStringGrid::PrepareCellLook(int col, int row, const QRect& qr, bool selected, bool focused, bool& fixed,
                                     TCellDrawRecord& cell, TBrush& brush, TFont& font, int& indicator) {
  // The incoming column is the displayed one. The record keeps the real one, so code that works
  // from the record must go back through DisplayColIndex before it compares with FixedCols() or
  // the selection.
  cell.Col = RealColIndex(col);
  cell.Row = row;
  cell.Rect = ToTRect(qr);
  cell.State = (selected ? unsigned(gdSelected) : 0u) | (focused ? unsigned(gdFocused) : 0u) |
               (fixed ? unsigned(gdFixed) : 0u);
  if (selectionHidden_) cell.State &= ~unsigned(gdSelected);
  // The fixed rows and columns take the fixed font; cells the grid counts
  // as fixed besides (footers, right columns) the fixed colour.
  font = fixed ? fixedFont_ : Font;
  brush = TBrush{Ink(fixed ? FixedColor : Color), bsSolid};
  // A cell fixed by CellIsFixed loses its selected and focused bits, so no selection colours reach
  // it. The flag is changed in the caller as well, which makes DrawCell give footers and right
  // columns the edges of fixed cells.
  if (CellIsFixed(cell.Col, row)) {
    brush.Color = FixedColor;
    cell.State = gdFixed;
    fixed = true;
  }
  // The defaults must be in place before this call, since it may replace the brush and font. The
  // highlight below then overrides the brush for selected cells without focus, but only when no
  // selection colour is set; a set colour is applied later, in PrepareCellContent.
  GetCellColor(cell.Col, row, cell.State, brush, font);
  if ((cell.State & gdSelected) && !(cell.State & gdFocused) && selectionColor_ == static_cast<TColor>(kNoColor))
    brush.Color = clHighlight;
  // The zoom step grows or shrinks every cell's font.
  if (zoom_ != 0) font.SetSize(std::max(1, font.Size() + zoom_));
  cell.Brush = brush.Color;
  cell.Font = font;
  // The row indicator takes the left of the current row's fixed cell.
  indicator = 0;
  // The strip is as wide as the indicator's picture. Taking it off the cell's left edge moves the
  // text, borders and graphic to the right together, and DrawCell fills the strip from the full
  // rectangle.
  if (col == 0 && row == Row() && FixedCols() > 0 && !rowIndicator_.isNull()) indicator = rowIndicator_.width();
  cell.Rect.Left += indicator;
}

// Second half of the look, run after PrepareCellLook: settles the selection colours and returns
// the text to show. The painter and HTMLAnchorAt both use it, so any change to the font or text
// here also moves the places where links are found.
std::string TExtStringGrid::PrepareCellContent(TCellDrawRecord& cell, TBrush& brush, TFont& font, TColor& urlColor,
                                               bool& selected) {
  const int col = cell.Col, row = cell.Row;
  const bool fixed = cell.State & gdFixed;
  const bool fixedCol = DisplayColIndex(col) < FixedCols();
  const TGridOptions o = Options();
  urlColor = urlColor_;
  // In disjunct row selection the model decides which rows count as selected, whatever the state
  // bits say, though not for the fixed columns.
  selected = (cell.State & gdSelected) ||
             (MouseActions.DisjunctRowSelect && model_.RowSelected(row) && (o & goRowSelect) && !fixedCol);
  // Starts again from the grid's defaults, so the zoom has to be added once more. It is added to
  // the unzoomed font size, so it is not counted twice.
  const auto normalColours = [&](TGridDrawState state) {
    brush = TBrush{Ink(fixed ? FixedColor : Color), bsSolid};
    font = fixed ? fixedFont_ : Font;
    GetCellColor(col, row, state, brush, font);
    if (zoom_ != 0) font.SetSize(std::max(1, font.Size() + zoom_));
  };
  // The focused cell keeps its own colours unless goDrawFocusSelected is set. Links take the
  // selection's text colour too, so that they do not keep their usual colour on the selection's
  // background.
  if (selected && (!(cell.State & gdFocused) || (o & goDrawFocusSelected))) {
    if (selectionColor_ != static_cast<TColor>(kNoColor)) brush.Color = selectionColor_;
    if (selectionTextColor_ != static_cast<TColor>(kNoColor)) {
      font.Color = selectionTextColor_;
      urlColor = selectionTextColor_;
    }
  }
  // With showSelection_ off, the selection's look is undone when the grid has no focus, and on
  // check box cells even when it has. State 0 is passed so that the colour hook does not see the
  // cell as selected.
  if (!showSelection_ && (!hasFocus() || model_.HasCheckBox(col, row))) {
    normalColours(0);
    urlColor = urlColor_;
    selected = false;
  }
  // The text.
  std::string text = Cells(col, row);
  cell.TextKind = CellTextKind(text, EnableHTML);
  // The formula's result takes the place of the text before the password check, so the mask covers
  // what would have been shown and has its length.
  if (cell.TextKind == 3) GetFormulaText(col, row, text);
  bool password = false;
  IsPasswordCell(col, row, password);
  if (password) {
    std::string masked;
    for (std::size_t i = CodePoints(text); i > 0; --i) masked += PasswordChar;
    text = masked;
  }
  // The ordinary selection can cover rows that the model does not count as selected. Their colours
  // are rebuilt here, after the selection colours above, so that only the chosen rows stand out.
  if (MouseActions.DisjunctRowSelect && !fixed && !model_.RowSelected(row)) normalColours(cell.State);
  // Kept after the last change of colour, because DrawCellGraphic uses it as the background behind
  // transparent pictures.
  cell.Brush = brush.Color;
  return text;
}

// Two answers: glyph reserves room beside the text, showGlyph says that the mark is drawn. With
// several sort columns each has its room, but without sort numbers only the first in the list
// (position 0), or a sort column missing from the list (negative position), shows a mark.
void TExtStringGrid::SortGlyphPlace(int col, int row, bool& glyph, bool& showGlyph) const {
  const bool fixedCol = DisplayColIndex(col) < FixedCols();
  const int sortPos = SortIndexes.FindSortIndex(col);
  glyph = sortShow_ && row == 0 && RowCount() > 2 && FixedRows() > 0 && (col == sortColumn_ || sortPos >= 0) &&
          (!fixedCol || SortFixedCols);
  showGlyph = glyph && (sortPos < 1 || sortIndexShow_);
}

THTMLCellInput TExtStringGrid::HTMLInputFor(const std::string& text, const TFont& font, const TCellRect& r) {
  THTMLCellInput in;
  in.Text = text;
  in.Rect = r;
  in.Font = SpecOf(font);
  in.FontColor = font.Color;
  // EnhTextSize shortens plain text with an ellipsis instead of wrapping it, and here it likewise
  // turns wrapping off.
  in.Wrap = !EnhTextSize;
  in.ImageCount = gridImages_ ? gridImages_->Count() : 0;
  in.ImageWidth = gridImages_ ? gridImages_->Width : 16;
  in.ImageHeight = gridImages_ ? gridImages_->Height : 16;
  in.Pictures = &HTMLPictures();
  return in;
}

THTMLCellInput TExtStringGrid::HTMLCellInput(const TCellDrawRecord& cell, const std::string& text, const TFont& font,
                                             TColor brush, TColor urlColor) {
  bool glyph = false, showGlyph = false;
  SortGlyphPlace(cell.Col, cell.Row, glyph, showGlyph);
  TRect r = cell.Rect;
  r.Left += 2;
  r.Top += 2;
  // The ten pixels taken from the right hold the sort glyph, which DrawCellContent centres two
  // pixels past this edge. Both the painter and the mouse get the narrower rectangle, so the lines
  // break at the same words.
  if (glyph) r.Right -= 10;
  THTMLCellInput in = HTMLInputFor(text, font, {r.Left, r.Top, r.Right, r.Bottom});
  in.BrushColor = brush;
  in.AnchorColor = urlColor;
  in.Blink = blinkOn_;
  return in;
}

bool TExtStringGrid::HTMLAnchorAt(int col, int row, QPoint p, std::string& url) {
  url.clear();
  const QRect qr = CellRect(col, row);
  // Without default drawing DrawCell writes the cell's text as it stands and lays out no HTML, so
  // there is no link to find.
  if (qr.isEmpty() || !DefaultDrawing) return false;
  // The cell is laid out exactly as the painter lays it out.
  bool selected = false, focused = false, fixed = false;
  CellDrawState(col, row, selected, focused, fixed);
  TCellDrawRecord cell;
  TBrush brush;
  TFont font;
  int indicator = 0;
  PrepareCellLook(col, row, qr, selected, focused, fixed, cell, brush, font, indicator);
  TColor urlColor = urlColor_;
  bool shownSelected = false;
  const std::string text = PrepareCellContent(cell, brush, font, urlColor, shownSelected);
  if (cell.TextKind != 1) return false;
  THTMLCellInput in = HTMLCellInput(cell, text, font, brush.Color, urlColor);
  // The point is in viewport coordinates, the same as the cell's rectangle, so it needs no
  // conversion. The layout then reports whether it falls on an anchor.
  in.HitTestOnly = true;
  in.HitX = p.x();
  in.HitY = p.y();
  const THTMLCellResult out = LayoutHTMLCell(in);
  if (!out.AnchorHit) return false;
  url = out.AnchorURL;
  return true;
}

void TExtStringGrid::DrawCell(QPainter& p, int col, int row, const QRect& qr, bool selected, bool focused, bool fixed) {
  TCanvas& c = canvas_;
  TCellDrawRecord cell;
  TBrush brush;
  TFont font;
  int indicator = 0;
  // The order below matters: the graphic's size is needed before the text is placed, the text's
  // height before the graphic is drawn, and the cell is copied to the screen only when everything
  // is on the frame.
  PrepareCellLook(col, row, qr, selected, focused, fixed, cell, brush, font, indicator);
  const bool ctl3D = !flat_;
  c.Pen = TPen{};
  // The pointer goes to the model's own object, and drawing a button (kind 17) writes its position
  // back into it.
  TCellGraphic* graphic = EnableGraphics() ? model_.CellGraphic(cell.Col, row) : nullptr;
  if (graphic) {
    cell.HAlign = graphic->HAlign;
    cell.VAlign = graphic->VAlign;
    const auto images = [&](int& w, int& h) {
      w = gridImages_ ? gridImages_->Width : 0;
      h = gridImages_ ? gridImages_->Height : 0;
    };
    switch (graphic->Kind) {
      case 0: case 12: case 13: {
        const TCellPicture* pic = graphic->Object;
        cell.GraphicWidth = pic ? pic->Width() : 0;
        cell.GraphicHeight = pic ? pic->Height() : 0;
        break;
      }
      case 1:
        cell.GraphicWidth = graphic->Icon ? graphic->Icon->Width() : 0;
        cell.GraphicHeight = graphic->Icon ? graphic->Icon->Height() : 0;
        break;
      case 3: case 7: images(cell.GraphicWidth, cell.GraphicHeight); break;
      case 4: case 5:
        cell.GraphicWidth = 16;
        cell.GraphicHeight = 15;
        break;
      case 11: {
        int w = 0, h = 0;
        images(w, h);
        const int n = graphic->Images.Count();
        // The images lie side by side when State is set and are stacked when it is not. Three
        // images of 16 x 16 take 48 x 16 or 16 x 48.
        cell.GraphicWidth = graphic->State ? w * n : w;
        cell.GraphicHeight = graphic->State ? h : h * n;
        break;
      }
      case 17:
        // One number holds both sizes, the width in the low 16 bits and the height above it:
        // 1638475 is 25 * 65536 + 75, a button 75 wide and 25 high.
        cell.GraphicWidth = graphic->Number & 0xFFFF;
        cell.GraphicHeight = (graphic->Number >> 16) & 0xFFFF;
        break;
      default: break;
    }
    const int k = graphic->Kind;
    // These kinds take the place of the cell's text. Kind 6 draws the same text itself, turned,
    // and kind 9 uses it to find the marked choice.
    cell.DrawText = !(k == 5 || k == 6 || k == 7 || k == 9 || k == 15);
  }
  // The alignment: numbers to the right with AutoNumAlign, then the event.
  model_.AutoNumAlign = AutoNumAlign;
  // The model's rule comes first and the hook receives its answer, so a handler that changes
  // nothing leaves the model's alignment standing.
  cell.Alignment = model_.CellAlignment(cell.Col, row);
  GetCellAlignment(cell.Col, row, cell.Alignment);
  // DrawCellContent starts from the canvas's font and brush, so both must be set before it is
  // called.
  c.Font = font;
  c.Brush = brush;
  // The row indicator.
  if (indicator > 0) {
    const QImage ind = rowIndicator_.toImage();
    const TRect r = ToTRect(qr);
    FillWith(c, {r.Left, r.Top, r.Left + ind.width(), r.Bottom}, FixedColor);
    DrawTransparent(c, r.Left, r.Top, ind);
  }
  if (DefaultDrawing) {
    DrawCellContent(cell);
  } else {
    FillWith(c, cell.Rect, brush.Color);
    TRect tr{cell.Rect.Left + 2, cell.Rect.Top + 2, cell.Rect.Right, cell.Rect.Bottom};
    DrawTextEx(c, Cells(cell.Col, row), tr, dtNoPrefix | dtSingleLine);
  }
  DrawCellBorders(cell.Col, row, cell.Rect);
  if (fixed) {
    TRect r = cell.Rect;
    const TGridOptions o = Options();
    const bool v = o & goFixedVertLine, h = o & goFixedHorzLine;
    if (ctl3D) {
      if (v && h) {
        // A fixed cell pressed as a button looks sunk until the release.
        const unsigned edge = pressedFixed_.X == col && pressedFixed_.Y == row ? bdrSunkenInner : bdrRaisedInner;
        DrawEdge(c, r, edge, bfRight | bfBottom);
        DrawEdge(c, r, edge, bfLeft | bfTop);
      } else if (v) {
        DrawEdge(c, r, bdrRaisedInner, bfRight | bfLeft);
      } else if (h) {
        DrawEdge(c, r, bdrRaisedInner, bfBottom | bfTop);
      }
    } else {
      const TPen saved = c.Pen;
      c.Pen = TPen{clBtnShadow};
      if (v) {
        c.MoveTo(r.Right - 1, r.Top);
        c.LineTo(r.Right - 1, r.Bottom);
      }
      if (h) {
        c.MoveTo(r.Left, r.Bottom - 1);
        c.LineTo(r.Right, r.Bottom - 1);
      }
      c.Pen = saved;
    }
  }
  if (EnableGraphics()) {
    // Looking for nodes is put off until the first normal cell of column 0 and the answer is kept
    // for the rest of this paint. paintEvent sets it back to -1, so nodes added or removed count
    // at the next paint.
    if (!fixed && cell.Col == 0 && row >= FixedRows() && paintHasNodes_ < 0) paintHasNodes_ = HasNodes() ? 1 : 0;
    if (paintHasNodes_ > 0 && !fixed && cell.Col == 0 && row >= FixedRows()) {
      const TPen savedPen = c.Pen;
      const TBrush savedBrush = c.Brush;
      c.Pen = TPen{Ink(FixedCols() > 0 ? FixedColor : Color)};
      c.Brush = {Ink(cell.Brush), bsSolid};
      const int top = row == TopRow() ? cell.Rect.Top : cell.Rect.Top - 1;
      c.Rectangle(cell.Rect.Left, top, cell.Rect.Right, cell.Rect.Bottom + 1);
      c.Pen = savedPen;
      c.Brush = savedBrush;
    }
    if (graphic) DrawCellGraphic(cell.Rect, *graphic, cell);
  }
  // The cell's part of the frame goes to the same place on the screen. OnDrawCell runs after that
  // and is given the displayed column and the full rectangle, not the real column and not the one
  // narrowed by the indicator.
  p.drawImage(qr, frame_, qr);
  if (OnDrawCell) OnDrawCell(col, row, qr, cell.State);
}

// ---- a cell's content ------------------------------------------------------------------

void TExtStringGrid::DrawCellContent(TCellDrawRecord& cell) {
  TCanvas& c = canvas_;
  const int col = cell.Col, row = cell.Row;
  const bool fixed = cell.State & gdFixed;
  TBrush brush = c.Brush;
  TFont font = c.Font;
  TColor urlColor = urlColor_;
  bool selected = false;
  std::string text = PrepareCellContent(cell, brush, font, urlColor, selected);
  c.Brush = brush;
  c.Font = font;
  // The background.
  const TBitmap& bitmap = BackGround.Bitmap();
  const bool pictured = !bitmap.Empty() && ((BackGround.Cells() == TBackGroundCells::bcFixed && fixed) ||
                                            (BackGround.Cells() == TBackGroundCells::bcNormal && !fixed));
  // A selected cell shows its plain colour instead of the picture, unless the selection is not
  // shown at all.
  if (pictured && !(selected && showSelection_)) {
    if (BackGround.Display() == TBackGroundDisplay::bdFixed) {
      // A fixed picture sits at one place and may cover only part of this cell or none of it, so
      // the colour goes underneath first. Tiles cover the whole cell and need no fill.
      FillWith(c, cell.Rect, c.Brush.Color);
      DrawBackgroundFixed(cell.Rect);
    } else {
      DrawBackgroundTiled(DisplayColIndex(col), row, cell.Rect);
    }
  } else {
    FillWith(c, cell.Rect, c.Brush.Color);
  }
  // The selection's outline.
  if (selectionRectangle_) {
    // The selection is kept in displayed columns. Each cell draws only the sides that lie on the
    // selection's outer edge, so a block of cells gets a single frame round it.
    const TGridRect s = Selection();
    const int dcol = DisplayColIndex(col);
    if (dcol >= s.Left && dcol <= s.Right && row >= s.Top && row <= s.Bottom) {
      const TPen saved = c.Pen;
      c.Pen = TPen{clBlack, 2};
      const TRect& r = cell.Rect;
      const auto line = [&](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
      };
      // The pen is two pixels wide, so the lines stand one pixel inside the edge. On the edge
      // itself, half of the line would fall in the neighbouring cell.
      if (dcol == s.Left) line(r.Left + 1, r.Top, r.Left + 1, r.Bottom);
      if (dcol == s.Right) line(r.Right - 1, r.Top, r.Right - 1, r.Bottom);
      if (row == s.Top) line(r.Left, r.Top + 1, r.Right, r.Top + 1);
      if (row == s.Bottom) line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
      c.Pen = saved;
    }
  }
  // The sort glyph's place.
  bool glyph = false, showGlyph = false;
  SortGlyphPlace(col, row, glyph, showGlyph);
  const auto glyphY = [&](const TRect& r) {
    switch (vAlignment_) {
      case TVAlignment::vtaCenter: return r.Top + r.Height() / 2;
      case TVAlignment::vtaBottom: return r.Bottom - 8;
      default: return r.Top + 8;
    }
  };
  if (cell.TextKind == 1) {
    // The mouse finds the links through the same layout (HTMLAnchorAt).
    const THTMLCellInput in = HTMLCellInput(cell, text, c.Font, c.Brush.Color, urlColor);
    TGridHTMLCanvas target(c, &HTMLPictures(), gridImages_);
    THTMLCellResult out;
    DrawHTMLCell(&target, in, out);
    if (showGlyph) DrawSortGlyph(col, glyphY(cell.Rect), in.Rect.Right + 2);
  } else if (cell.TextKind == 2) {
    const bool plainSelection =
        selected && !(cell.State & gdFocused) && selectionColor_ == static_cast<TColor>(kNoColor);
    if (!plainSelection) FillWith(c, cell.Rect, c.Brush.Color);
    DrawRichTextCell(col, row, cell.Rect, selected);
  } else if (cell.DrawText) {
    const TAlignment align = cell.Alignment;
    TRect r = cell.Rect;
    r.Right -= 2;
    r.Left += 2;
    if (row == 0 && sortShow_ && align == TAlignment::taCenter && col == sortColumn_) r.Left += 10;
    // Alignments 3 and 4 put the graphic beside the text or above and below it, so its size is
    // taken off the text's rectangle. Centred text keeps the full width. DrawCellGraphic works out
    // the graphic's own place separately, and the two must agree.
    if (align != TAlignment::taCenter) {
      if (cell.HAlign == 3) r.Left += cell.GraphicWidth;
      if (cell.HAlign == 4) r.Right -= cell.GraphicWidth;
    }
    if (cell.VAlign == 4) r.Top += cell.GraphicHeight;
    if (cell.VAlign == 3) r.Bottom -= cell.GraphicHeight;
    r.Top += 2;
    if (glyph) {
      if (align == TAlignment::taLeftJustify) r.Right -= 14;
      else r.Left += 14;
    }
    // Only the local copy loses its protocol; the text stored in the cell stays as it is.
    if (urlShow_ && IsURL(text)) {
      if (!urlFull_) StripURLProtocol(text);
      c.Font.Style |= fsUnderline;
      c.Font.Color = urlColor;
    }
    unsigned flags = unsigned(dtNoPrefix) | unsigned(dtExpandTabs) | vAlignFlag_;
    flags |= align == TAlignment::taRightJustify ? dtRight : align == TAlignment::taCenter ? dtCenter : dtLeft;
    flags = DrawTextBiDiModeFlags(flags, layoutDirection() == Qt::RightToLeft);
    // Wrapped text uses several lines, so the ellipsis is reserved for text of one line. Text with
    // line breaks and no wrapping gets neither flag and shows each line.
    if (wordWrap_) flags |= unsigned(dtWordBreak) | unsigned(dtEditControl);
    else if (LineCount(text, Multilinecells) <= 1) flags |= unsigned(dtSingleLine) | (EnhTextSize ? unsigned(dtEndEllipsis) : 0u);
    // The height is kept because a graphic with vertical alignment 3 is placed just below the
    // text.
    cell.TextHeight = DrawTextEx(c, text, r, flags);
    if (showGlyph) {
      // Text cut off by the cell counts only as wide as its rectangle. Left aligned text 50 wide
      // in a cell starting at 0 has r.Left at 2, so the glyph's centre is at 2 + 50 + 10 = 62.
      const int w = std::min(c.TextWidth(text), r.Width());
      int x = align == TAlignment::taLeftJustify    ? r.Left + w + 10
              : align == TAlignment::taRightJustify ? r.Right - w - 10
                                                    : r.Left + 8;
      // The glyph stays inside its cell, clear of the right edge.
      x = std::min(x, cell.Rect.Right - 10);
      DrawSortGlyph(col, glyphY(cell.Rect), x);
    }
  } else if (showGlyph) {
    // Reached by kinds that draw no cell text, where there is no text width to place the glyph by.
    DrawSortGlyph(col, glyphY(cell.Rect), cell.Rect.Left + 8);
  }
}

// The point is the glyph's centre, with y before x in the parameter list.
void TExtStringGrid::DrawSortGlyph(int col, int y, int x) {
  TCanvas& c = canvas_;
  const TPen savedPen = c.Pen;
  const TBrush savedBrush = c.Brush;
  const TFont savedFont = c.Font;
  if (sortIndexShow_) {
    const int p = SortIndexes.FindSortIndex(col);
    // Leaves before anything on the canvas has been changed, so there is nothing to put back.
    if (p < 0) return;
    // One integer per entry carries the sort direction in a flag bit, so it is masked as an
    // unsigned value.
    const bool descending = static_cast<std::uint32_t>(SortIndexes.Item(p)) & TSortIndexList::kDescending;
    c.Pen = TPen{RGBColor(255, 255, 0)};
    c.Brush = {RGBColor(255, 255, 0), bsSolid};
    if (descending) c.Polygon({{x - 7, y - 5}, {x + 7, y - 5}, {x, y + 8}});
    else c.Polygon({{x - 6, y + 8}, {x + 6, y + 8}, {x, y - 4}});
    c.Brush.Style = bsClear;
    c.Font = Font;
    c.Font.SetSize(5);
    c.Font.Color = clBlack;
    c.Font.Style = 0;
    // Positions count from zero, the numbers shown to the user from one: the first sort column
    // shows 1.
    c.TextOut(x - 2, y - 4, std::to_string(p + 1));
  } else if (!sortUpGlyph_.isNull() && !sortDownGlyph_.isNull()) {
    const QPixmap& g = SortDirection == TSortDirection::sdAscending ? sortUpGlyph_ : sortDownGlyph_;
    DrawTransparent(c, x - 4, y - 4, g.toImage());
  } else {
    const auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
      c.Pen = TPen{Ink(color)};
      c.MoveTo(x1, y1);
      c.LineTo(x2, y2);
    };
    // Three separate lines make a hollow triangle, pointing down for descending and up for
    // ascending. The white and grey sides give it an engraved look.
    if (SortDirection == TSortDirection::sdDescending) {
      line(clWhite, x + 4, y - 4, x, y + 4);
      line(RGBColor(128, 128, 128), x, y + 4, x - 4, y - 4);
      line(RGBColor(128, 128, 128), x - 4, y - 4, x + 4, y - 4);
    } else {
      line(clWhite, x - 4, y + 4, x + 4, y + 4);
      line(clWhite, x + 4, y + 4, x, y - 4);
      line(RGBColor(128, 128, 128), x, y - 4, x - 4, y + 4);
    }
  }
  c.Pen = savedPen;
  // The pen returns with its saved settings except for the colour, which is left black for
  // whatever is drawn next in this cell.
  c.Pen.Color = clBlack;
  c.Brush = savedBrush;
  c.Font = savedFont;
}

void TExtStringGrid::DrawCellBorders(int col, int row, TRect r) {
  TCanvas& c = canvas_;
  const TPen saved = c.Pen;
  TPen pen = c.Pen;
  TCellBorders borders = 0;
  // The hook gets the canvas's present pen as its starting point and may change a copy of it. With
  // no border bits set, the method ends before the canvas is touched.
  GetCellBorder(col, row, pen, borders);
  if (borders == 0) return;
  c.Pen = pen;
  // Moves the lines inwards so that a thick pen stays inside the cell. A pen 3 wide gives an inset
  // of 1, a pen 1 wide gives none.
  const int half = pen.Width / 2;
  r = {r.Left + half, r.Top + half, r.Right - half, r.Bottom - half};
  const auto line = [&](int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  if (borders & cbTop) line(r.Left, r.Top, r.Right, r.Top);
  if (borders & cbLeft) line(r.Left, r.Top, r.Left, r.Bottom);
  if (borders & cbRight) line(r.Right - 1, r.Top, r.Right - 1, r.Bottom);
  if (borders & cbBottom) line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
  c.Pen = saved;
}

// ---- cell graphics -------------------------------------------------------------------------

void TExtStringGrid::DrawCheckBox(const TRect& r, bool checked) {
  // Centres a box of 15 x 15 in the rectangle: in one of 40 x 21 it starts 12 pixels in and 3
  // down. The graphic's code passes a rectangle already 15 wide, so there only the vertical
  // centring can have an effect.
  const int x = r.Left + (r.Width() - 15) / 2, y = r.Top + (r.Height() - 15) / 2;
  DrawFrameControl(canvas_, {x, y, x + 15, y + 15}, dfcButton, dfcsButtonCheck | (checked ? dfcsChecked : 0u));
}

void TExtStringGrid::DrawRadioGroup(const TRect& r, int count, int index, const std::vector<std::string>* items,
                                    bool horizontal, const std::string& cellText) {
  TCanvas& c = canvas_;
  const TBrush savedBrush = c.Brush;
  const int th = c.TextHeight("gh");
  // Captions, when there are any, decide the number of buttons and the given count is ignored.
  if (items && !items->empty()) count = static_cast<int>(items->size());
  // Index -1 means that the cell's own text names the marked choice. If two captions are equal to
  // it, the later one is marked; if none is, no button is.
  if (index == -1 && items)
    for (std::size_t i = 0; i < items->size(); ++i)
      if ((*items)[i] == cellText) index = static_cast<int>(i);
  c.Brush.Style = bsClear;
  int widths = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string caption = items && i - 1 < static_cast<int>(items->size()) ? (*items)[static_cast<std::size_t>(i - 1)] : std::string();
    int x = 0, y = 0;
    if (!items || items->empty()) {
      x = r.Left + (r.Width() - 10) / 2;
      y = r.Top + (i - 1) * th + 2;
    } else if (horizontal) {
      // Each button takes 10 pixels plus 2 of space, added to the captions before it. With a first
      // caption 30 wide, the first button is at 2 and its caption ends at 42, so the second is at
      // 30 + 24 - 10 = 44.
      x = r.Left + widths + 12 * i - 10;
      y = r.Top + (r.Height() - 10) / 2;
    } else {
      x = r.Left + 2;
      y = r.Top + (i - 1) * th + 2;
    }
    DrawFrameControl(c, {x, y, x + 10, y + 10}, dfcButton, dfcsButtonRadio | (i - 1 == index ? dfcsChecked : 0u));
    if (items && !items->empty()) {
      if (horizontal) c.TextOut(x + 10, y - 2, caption);
      else c.TextOut(r.Left + th + 2, y - 2, caption);
      widths += c.TextWidth(caption);
    }
  }
  c.Brush = savedBrush;
}

void TExtStringGrid::DrawCellGraphic(const TRect& r, TCellGraphic& g, const TCellDrawRecord& cell) {
  TCanvas& c = canvas_;
  const int w = cell.GraphicWidth, h = cell.GraphicHeight;
  const bool rightText = cell.Alignment == TAlignment::taRightJustify;
  const bool centreText = cell.Alignment == TAlignment::taCenter;
  int x = r.Left + 1, y = r.Top + 1;
  switch (g.HAlign) {
    case 1: x = r.Right - w - 1; break;
    // A graphic wider than the cell starts at the left edge, since centring it would push its
    // beginning out of the cell.
    case 2: x = w < r.Width() ? r.Left + (r.Width() - w) / 2 : r.Left + 1; break;
    case 3: x = (rightText || centreText) ? std::max(r.Right - w, r.Left + 1) : r.Left + 1; break;
    case 4: x = rightText ? r.Right - w - 1 : r.Left; break;
    default: break;
  }
  switch (g.VAlign) {
    case 1: y = r.Bottom - h - 1; break;
    case 2: y = h < r.Height() ? r.Top + (r.Height() - h) / 2 : r.Top + 1; break;
    // Uses the height stored by DrawCellContent, which is why the text has to be drawn before the
    // graphic.
    case 3: y = r.Top + cell.TextHeight + 1; break;
    default: break;
  }
  const std::string text = Cells(cell.Col, cell.Row);
  // Draws straight on the canvas's image, so it needs one to be set. An index outside the list
  // draws nothing.
  const auto listImage = [&](int index, int ix, int iy) {
    if (!gridImages_ || index < 0 || index >= gridImages_->Count() || !c.Image()) return;
    gridImages_->Draw(*c.Image(), ix, iy, index);
  };
  switch (g.Kind) {
    case 0: {
      const QImage& img = PictureOf(g.Object);
      if (img.isNull()) break;
      if (g.Transparent) {
        const TColor back = (cell.State & gdSelected) ? selectionColor_ : cell.Brush;
        // The area behind the picture is filled again because the picture's transparent parts let
        // it show through.
        FillWith(c, {x, y, x + img.width(), y + img.height()}, back);
        DrawTransparent(c, x, y, img);
      } else {
        c.Draw(x, y, img);
      }
      break;
    }
    case 1: {
      const QImage& img = PictureOf(g.Icon);
      if (!img.isNull()) c.Draw(x, y, img);
      break;
    }
    case 3: listImage(g.Number, x, y); break;
    case 4: case 5: {
      // The box follows the alignment of the cell's text, not the graphic's horizontal alignment.
      // The limit below keeps it from starting left of a narrow cell.
      int bx = r.Left + 1;
      if (rightText) bx = r.Right - 15;
      else if (centreText) bx = r.Left + (r.Width() - 15) / 2;
      bx = std::max(bx, r.Left + 1);
      bool checked = false;
      model_.CheckBoxState(cell.Col, cell.Row, checked);
      DrawCheckBox({bx, y, bx + 15, y + std::max(h, 15)}, checked);
      break;
    }
    case 6: {
      const TFont saved = c.Font;
      // Measured before the font is turned, since RotatedTextStart expects the width and height of
      // level text. The extra letter leaves a little room at the end.
      const int tw = FontMetrics().TextWidth(saved, text + "w");
      const int th = FontMetrics().TextHeight(saved);
      c.Font.Orientation = g.Mode * 10;
      const TRotatedVAlign va = vAlignment_ == TVAlignment::vtaTop      ? TRotatedVAlign::Top
                                : vAlignment_ == TVAlignment::vtaBottom ? TRotatedVAlign::Bottom
                                                                         : TRotatedVAlign::Center;
      const TPoint at = RotatedTextStart(r, g.Mode, tw, th, cell.Alignment, va);
      const TBrush savedBrush = c.Brush;
      c.Brush.Style = bsClear;
      c.TextRect(r, at.X, at.Y, text);
      c.Brush = savedBrush;
      c.Font = saved;
      break;
    }
    case 7: {
      // The index comes from the cell's number; text that is no number,
      // or an index outside the list, draws nothing.
      int value = 0;
      try {
        value = model_.CellInteger(cell.Col, cell.Row);
      } catch (const std::exception&) {
        break;
      }
      // The graphic's number is an offset into the list: a cell holding 3 with an offset of 10
      // shows image 13. Adding in long long keeps a huge cell value from overflowing int before
      // the range check.
      const long long index = static_cast<long long>(value) + g.Number;
      if (index >= 0 && gridImages_ && index < gridImages_->Count()) listImage(static_cast<int>(index), x, y);
      break;
    }
    case 8: {
      const bool expanded = g.State;
      const TPen savedPen = c.Pen;
      const TBrush savedBrush = c.Brush;
      c.Brush = {Ink(CellNode.Color), bsSolid};
      const TNodeType type = CellNode.GetNodeType();
      if (type == TNodeType::cn3D) {
        TRect frame = r;
        c.Pen = TPen{Ink(CellNode.Color)};
        c.Rectangle(frame);
        DrawEdge(c, frame, bdrRaisedInner, bfRect);
      }
      const QImage expand = ImageOf(CellNode.ExpandGlyph()), contract = ImageOf(CellNode.ContractGlyph());
      const int bx = r.Left + 2, by = r.Top + (r.Height() - 9) / 2;
      // The glyph style needs both pictures; if either is missing, the drawn box further down is
      // used.
      if (type == TNodeType::cnGlyph && !expand.isNull() && !contract.isNull()) {
        const QImage& img = expanded ? expand : contract;
        DrawTransparent(c, bx, r.Top + (r.Height() - img.height()) / 2, img);
      } else if (type == TNodeType::cn3D) {
        // An expanded node looks sunk, a contracted one raised. No sign is drawn inside the box in
        // this style.
        TRect box{bx, by, bx + 9, by + 9};
        FillWith(c, box, Ink(CellNode.Color));
        DrawEdge(c, box, expanded ? edgeSunken : edgeRaised, bfRect | bfSoft);
      } else {
        c.Pen = TPen{Ink(CellNode.NodeColor)};
        c.Brush = {clWindow, bsSolid};
        c.Rectangle(bx, by, bx + 9, by + 9);
        // The horizontal stroke alone reads as a minus on an expanded node; a contracted one gets
        // the vertical stroke as well and becomes a plus.
        c.MoveTo(bx + 2, by + 4);
        c.LineTo(bx + 7, by + 4);
        if (!expanded) {
          c.MoveTo(bx + 4, by + 2);
          c.LineTo(bx + 4, by + 7);
        }
      }
      c.Pen = savedPen;
      c.Brush = savedBrush;
      break;
    }
    case 9: {
      int index = g.Number;
      // Without captions a null pointer is passed, so that the number of buttons comes from Mode.
      const std::vector<std::string>* items = g.Lines.empty() ? nullptr : &g.Lines;
      DrawRadioGroup(r, g.Mode, index, items, g.State, text);
      break;
    }
    case 11: {
      int ix = x, iy = y;
      for (int i = 0; i < g.Images.Count(); ++i) {
        listImage(g.Images.Item(i), ix, iy);
        // Steps by the list's image size, the same size from which DrawCell worked out the whole
        // row or column.
        if (g.State) ix += gridImages_ ? gridImages_->Width : 0;
        else iy += gridImages_ ? gridImages_->Height : 0;
      }
      break;
    }
    case 12: {
      const QImage& img = PictureOf(g.Object);
      if (img.isNull()) break;
      const TSize fit = FittedPictureSize(g.Mode, img.width(), img.height(), cell.Rect.Width(), cell.Rect.Height(),
                                          g.Number);
      // Mode 0 shows the picture at its own size; in the other modes it is stretched to the size
      // FittedPictureSize returns.
      if (g.Mode != 0) c.StretchDraw({x, y, x + fit.Width, y + fit.Height}, img);
      else c.Draw(x, y, img);
      break;
    }
    case 13: {
      const auto* file = dynamic_cast<const TCellFilePicture*>(g.Object);
      if (!file || !c.Image()) break;
      QPainter p(c.Image());
      // At least one pixel each way is asked for, so that the target rectangle is never empty.
      DrawFilePicture(file->FileName(), p, QRect(x, y, std::max(w, 1), std::max(h, 1)));
      break;
    }
    case 15: {
      TRect box{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
      int value = 0;
      try {
        value = model_.CellInteger(cell.Col, cell.Row);
      } catch (const std::exception&) {
        // Text that is not a number counts as 0 here, so the bar is drawn empty, while the image
        // index of kind 7 draws nothing in that case.
        value = 0;
      }
      const int clamped = std::clamp(value, 0, 100);
      const TColor bar = g.BarColor == kNoColor ? clHighlight : static_cast<TColor>(g.BarColor);
      const TColor back = g.Color == kNoColor ? clWindow : static_cast<TColor>(g.Color);
      // Only the bar is limited; the label keeps the cell's value. In a box 80 wide, 45 fills 36
      // pixels, while 150 fills all 80 and still reads "150%".
      const int fill = ProgressFill(clamped, box.Width());
      const TRect left{box.Left, box.Top, box.Left + fill, box.Bottom};
      const TRect rest{box.Left + fill, box.Top, box.Right, box.Bottom};
      FillWith(c, left, bar);
      FillWith(c, rest, back);
      const std::string label = std::to_string(value) + "%";
      const auto inverse = [](TColor col) { return static_cast<TColor>(~ColorToRGB(col) & 0xFFFFFF); };
      // With State set, Number is the label's colour on both parts. Otherwise each part uses the
      // inverse of its own colour: on white, 0xFFFFFF, the label is black.
      const TColor onBar = g.State ? static_cast<TColor>(g.Number) : inverse(bar);
      const TColor onBack = g.State ? static_cast<TColor>(g.Number) : inverse(back);
      const TFont saved = c.Font;
      // The centred text, in the colour for the part it stands on.
      QImage* img = c.Image();
      if (img) {
        QPainter p(img);
        p.setFont(ToQFont(c.Font));
        // The whole label is drawn twice at the same place, clipped first to the bar and then to
        // the rest, so a letter standing across the boundary changes colour in the middle. An
        // empty part is skipped.
        for (int part = 0; part < 2; ++part) {
          const TRect& clip = part == 0 ? left : rest;
          if (clip.Width() <= 0) continue;
          p.setClipRect(ToQRect(clip));
          p.setPen(ToQColor(part == 0 ? onBar : onBack));
          p.drawText(ToQRect(box), Qt::AlignCenter | Qt::TextSingleLine, ToQ(label));
        }
      }
      c.Font = saved;
      const TBrush savedBrush = c.Brush;
      c.Brush = {clBtnShadow, bsSolid};
      c.FrameRect(box);
      c.Brush = {clBtnFace, bsSolid};
      // The second frame lies one pixel outside the first. The box was set two pixels inside the
      // cell, so both frames stay within it.
      c.FrameRect({box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1});
      c.Brush = savedBrush;
      break;
    }
    case 16: {
      const TPen savedPen = c.Pen;
      const TBrush savedBrush = c.Brush;
      c.Pen = TPen{RGBColor(255, 0, 0)};
      c.Brush = {RGBColor(255, 0, 0), bsSolid};
      c.Polygon({{r.Right - 7, r.Top + 1}, {r.Right - 2, r.Top + 1}, {r.Right - 2, r.Top + 6}});
      c.Pen = savedPen;
      c.Brush = savedBrush;
      break;
    }
    case 17: {
      const int bw = g.Number & 0xFFFF, bh = (g.Number >> 16) & 0xFFFF;
      // Stores where the button lies inside the cell, the vertical offset above the low 16 bits
      // and the horizontal one in them. A button one pixel in and one down is stored as 65537.
      g.Value = static_cast<double>(((y - r.Top) << 16) | ((x - r.Left) & 0xFFFF));
      const bool pushed = pushedButton_.X == cell.Col && pushedButton_.Y == cell.Row;
      DrawFrameControl(c, {x, y, x + bw, y + bh}, dfcButton, dfcsButtonPush | (pushed ? dfcsPushed : 0u));
      const TBrush savedBrush = c.Brush;
      c.Brush = {clBtnFace, bsSolid};
      // The caption of a pushed button moves one pixel right and down, together with the sunken
      // frame.
      const int inset = pushed ? 3 : 2;
      TRect tr{x + inset, y + inset, x + bw - 2, y + bh - 2};
      const TFont saved = c.Font;
      c.Font.Color = clBtnText;
      DrawTextEx(c, g.Caption, tr, dtNoPrefix | dtSingleLine);
      c.Font = saved;
      c.Brush = savedBrush;
      break;
    }
    default: break;
  }
}

// ---- background pictures ----------------------------------------------------------------

void TExtStringGrid::DrawBackgroundFixed(const TRect& r) {
  const QImage img = ImageOf(BackGround.Bitmap());
  if (img.isNull() || !canvas_.Image()) return;
  // The picture has one place in the viewport and each cell shows the part that falls on it, so
  // together the cells form a single picture that does not scroll with them. With the picture at x
  // 10, a cell starting at 50 shows it from column 40.
  const QRect at(BackGround.Left(), BackGround.Top(), img.width(), img.height());
  const QRect overlap = at.intersected(ToQRect(r));
  if (overlap.isEmpty()) return;
  QPainter p(canvas_.Image());
  p.drawImage(overlap.topLeft(), img, overlap.translated(-at.topLeft()));
}

// Takes the displayed column, because the widths of the columns standing to its left are added up.
void TExtStringGrid::DrawBackgroundTiled(int col, int row, const TRect& r) {
  const QImage img = ImageOf(BackGround.Bitmap());
  if (img.isNull() || !canvas_.Image()) return;
  // The offset of the cell in the tile, counted from the first normal
  // cell (normal cells) or from cell (0, 0) (fixed cells).
  const bool normal = BackGround.Cells() == TBackGroundCells::bcNormal;
  const int firstCol = normal ? FixedCols() : 0, firstRow = normal ? FixedRows() : 0;
  long long dx = 0, dy = 0;
  // Counting from the first column and not from the first visible one ties the pattern to the
  // cells, so it moves with them when the grid scrolls. The sums cover every row above the cell,
  // hence long long.
  for (int c = firstCol; c < col; ++c) dx += ColWidths(c);
  for (int rr = firstRow; rr < row; ++rr) dy += RowHeights(rr);
  // With 130 pixels to the left and a tile 50 wide the offset is 30: the first tile starts 30
  // pixels before the cell and its last 20 columns show, which continues the neighbour's pattern.
  const int ox = static_cast<int>(dx % img.width()), oy = static_cast<int>(dy % img.height());
  QPainter p(canvas_.Image());
  // The first tiles begin outside the cell and the last ones may run past it, so the clip keeps
  // them off the cells around it.
  p.setClipRect(ToQRect(r));
  for (int y = r.Top - oy; y < r.Bottom; y += img.height())
    for (int x = r.Left - ox; x < r.Right; x += img.width()) p.drawImage(x, y, img);
}

}  // namespace qx::grid
