// Painting, printed page breaks and the lookups of tables.
#include <algorithm>

#include "html/builtin_pictures.h"
#include "html/drawing_helpers.h"
#include "html/table.h"

namespace qx::html {

namespace {

TColorRef Plain(TColor c) { return static_cast<TColorRef>(ColorToRGB(c)) & 0xFFFFFF; }

// What is left of a set of rectangles after a rectangle is taken out.
void Subtract(std::vector<THtmlRect>& pieces, const THtmlRect& cut) {
  // Each piece that the cut overlaps becomes up to four that don't overlap: full-width strips
  // above and below the cut, then the parts left and right of it. Taking {10,10,40,30} out of
  // {0,0,100,50} leaves {0,0,100,10}, {0,30,100,50}, {0,10,10,30} and {40,10,100,30}.
  std::vector<THtmlRect> left;
  for (const THtmlRect& p : pieces) {
    // Rectangles that only touch count as apart, so the piece stays whole.
    if (cut.Right <= p.Left || cut.Left >= p.Right || cut.Bottom <= p.Top || cut.Top >= p.Bottom) {
      left.push_back(p);
      continue;
    }
    if (cut.Top > p.Top) left.push_back({p.Left, p.Top, p.Right, cut.Top});
    if (cut.Bottom < p.Bottom) left.push_back({p.Left, cut.Bottom, p.Right, p.Bottom});
    // The side parts are held between the two strips; otherwise the pieces would overlap where the
    // cut reaches past the piece.
    const int top = std::max(p.Top, cut.Top), bottom = std::min(p.Bottom, cut.Bottom);
    if (cut.Left > p.Left) left.push_back({p.Left, top, cut.Left, bottom});
    if (cut.Right < p.Right) left.push_back({cut.Right, top, p.Right, bottom});
  }
  pieces = std::move(left);
}

}  // namespace

// A change to either colour switches both the table's frame and the cells' frames from
// RaisedBorder to ColoredBorder.
bool ThtmlTable::DefaultBorderColors() const { return LightColor == clBtnHighlight && DarkColor == clBtnShadow; }

int ThtmlTable::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic&, int x, int xRef, int yRef) {
  // Every path returns the table's end in document coordinates, even when nothing is painted.
  // OriginY and y are document coordinates; subtracting YOffset gives the coordinates that clip
  // uses.
  const int result = OriginY + SectionHeight;
  TSectionList* list = OwnerList;
  const int yOffset = list ? list->YOffset : 0;
  const bool printing = list && list->Printing;
  const int top = OriginY;
  // A table that starts low on a page, does not fit below and fits on a
  // page of its own starts the next page.
  if (printing && top - yOffset > clip.Top + clip.Height() * 2 / 3 && result > list->PageBottom &&
      SectionHeight < clip.Height()) {
    // With a clip from 0 to 900 and the page's bottom at 900, a table 500 high at 650 starts below
    // 600 and would end at 1150, so the page ends at 650. The minimum keeps an earlier end that is
    // already set.
    list->PageBottom = std::min(list->PageBottom, top);
    return result;
  }
  if (result - yOffset < clip.Top || top - yOffset >= clip.Bottom || (printing && top >= list->PageBottom))
    return result;
  const int bodyX = x + TableOffset;
  // InCaptionBand and CellAtPoint measure from this left edge, so point lookups follow the place
  // of the last paint that got this far.
  PaintedX = bodyX;
  int y = top;
  if (CaptionOnTop) {
    Caption->Content.PaintCell(canvas, clip, OverallWidth, x + CaptionOffset, y, xRef, yRef);
    y += CaptionHeight;
  }
  const int bodyTop = y;
  std::vector<THtmlRect> cutOuts;
  const int rowCount = static_cast<int>(Rows.size());
  // Printing visits every row, because PaintRow also decides the page breaks. The index is used
  // only while its size matches the rows.
  if (!printing && rowIndex_ && static_cast<int>(rowIndex_->Reach.size()) == rowCount) {
    // On a screen only the rows that can show are visited: those whose
    // tallest cell reaches the clip's top and that start above its bottom.
    const std::vector<int>& tops = rowIndex_->Tops;
    const std::vector<int>& reach = rowIndex_->Reach;
    // Reach never falls from row to row, since it holds the lowest bottom so far, so it can be
    // searched by halving. With reaches 20, 70, 70, 80 and a clip top 65 below the body's top,
    // painting starts at row 1, whose tall cell still shows beside later rows.
    const int from =
        static_cast<int>(std::lower_bound(reach.begin(), reach.end(), clip.Top + yOffset - bodyTop) - reach.begin());
    // The last entry of Tops is the body's end, not a row, so it is kept out of the search and the
    // result is at most the row count.
    const int to = static_cast<int>(std::lower_bound(tops.begin(), tops.end() - 1, clip.Bottom + yOffset - bodyTop) -
                                    tops.begin());
    for (int r = from; r < to; ++r) {
      // PaintRow moves y by the row's height, but rows before the first visited one were skipped,
      // so y is set from the index.
      y = bodyTop + tops[static_cast<std::size_t>(r)];
      PaintRow(canvas, clip, r, bodyX, y, HasBorderColor ? &cutOuts : nullptr);
    }
    // The frame below takes its bottom side from y, which must be the body's end even when the
    // last rows were not visited.
    y = bodyTop + tops.back();
  } else {
    for (int r = 0; r < rowCount; ++r) PaintRow(canvas, clip, r, bodyX, y, HasBorderColor ? &cutOuts : nullptr);
  }
  if (HasBorderColor) {
    // The border colour fills only the gaps between cells: the visible part of the body, less the
    // boxes that the painted cells reported. It has to follow the rows, which collect those boxes.
    std::vector<THtmlRect> spacing{{bodyX, std::max(bodyTop - yOffset, clip.Top - 1), bodyX + TableWidth,
                                    std::min(bodyTop + BodyHeight - yOffset, clip.Bottom)}};
    for (const THtmlRect& cut : cutOuts) Subtract(spacing, cut);
    for (const THtmlRect& piece : spacing)
      if (piece.Right > piece.Left && piece.Bottom > piece.Top) canvas.FillRect(piece, Plain(BorderColor));
  }
  if (Border) {
    // The frame's right and bottom sides lie on its last column and row.
    const int left = bodyX, frameTop = bodyTop - yOffset, right = bodyX + TableWidth,
              bottom = y + CellSpacing - yOffset;
    if (DefaultBorderColors()) {
      const TBorderDocument document{printing, list && list->PrintMonochromeBlack,
                                     list ? static_cast<TColor>(list->BackgroundColor) : clWindow};
      RaisedBorder(document, canvas, left, frameTop, right, bottom, true);
    } else {
      ColoredBorder(canvas, left, frameTop, right, bottom, true, DarkColor, LightColor);
    }
  }
  // With the caption below, nothing was added to y before the rows, so the body starts at top and
  // the caption follows after BodyHeight.
  if (!CaptionOnTop) Caption->Content.PaintCell(canvas, clip, OverallWidth, x + CaptionOffset, top + BodyHeight, xRef, yRef);
  return result;
}

void ThtmlTable::PaintExtent(int& top, int& bottom) const {
  // Paint tests the same band before it paints any row or caption.
  top = OriginY;
  bottom = OriginY + SectionHeight;
}

void ThtmlTable::PaintRow(THtmlCanvas& canvas, const THtmlRect& clip, int rowIndex, int x, int& y,
                          std::vector<THtmlRect>* cutOuts) {
  // When printing, the row first settles whether it ends the page or moves to the next one; only
  // then are its cells painted.
  TCellList& row = *Rows[static_cast<std::size_t>(rowIndex)];
  TSectionList* list = OwnerList;
  const int yOffset = list ? list->YOffset : 0;
  const int screenY = y - yOffset;
  const int half = CellSpacing / 2;
  const bool printing = list && list->Printing;
  bool nextPage = false;
  if (printing) {
    // The page's end only ever moves up, so of several requests the highest one holds.
    const auto endPageAt = [list](int bottom) {
      if (bottom < list->PageBottom) {
        list->PageBottom = bottom;
        list->PageShortened = true;
      }
    };
    // A row that already starts at or above the page's top must not ask for a break before itself
    // again, or it would be put off on page after page. Breaks at y + half leave the row's start
    // slightly above the next page's top, which this test also accepts.
    const bool atPageTop = clip.Top >= screenY;
    if (row.BreakBefore && !atPageTop) {
      endPageAt(y + half);
      nextPage = true;
    } else if (row.AvoidBreakInside && !atPageTop &&
               (y + row.TallestCell > list->PageBottom || y + row.RowHeight > list->PageBottom) &&
               row.TallestCell < clip.Height()) {
      endPageAt(y + half);
      nextPage = true;
    } else if (row.BreakAfter && y + row.RowHeight - yOffset > clip.Top &&
               y + row.RowHeight + half < list->PageBottom) {
      // The row itself is still painted on this page. The test against clip.Top keeps a row that
      // ended on an earlier page from ending this one too.
      endPageAt(y + row.RowHeight + half);
    }
    // A row without break properties is moved whole only when it starts in the page's last third
    // and would fit on one page. With a clip from 0 to 900, a row at 650 whose tallest cell is 300
    // high moves; the same row at 590 does not.
    if (!nextPage && screenY > clip.Top + clip.Height() * 2 / 3 && y + row.TallestCell > list->PageBottom &&
        row.TallestCell < clip.Height()) {
      // Later rows break in the middle of the cell spacing; the first row breaks at its very top,
      // where the table's frame begins.
      endPageAt(rowIndex == 0 ? y : y + half);
      nextPage = true;
    }
  }
  // TallestCell, not RowHeight, decides whether the row shows, since a cell with a row span can
  // reach into the clip after its own row has left it.
  if (!nextPage && screenY + row.TallestCell >= clip.Top && screenY < clip.Bottom &&
      (!printing || y < list->PageBottom)) {
    int cellX = x;
    for (int c = 0; c < row.Count(); ++c) {
      if (TCellObj* cell = row.Cells[static_cast<std::size_t>(c)].get(); cell && !cell->IsFiller())
        PaintCellObj(canvas, clip, *cell, cellX, y, cutOuts);
      // Covered places paint nothing but still add their column's width. With columns of 50 and
      // 30, the cell after a span of two starts at x + 80.
      if (c < kColumnSlots) cellX += Widths[static_cast<std::size_t>(c)];
    }
  }
  // This also happens for rows that are not painted, as the next row's position depends on it.
  y += row.RowHeight;
}

void ThtmlTable::PaintCellObj(THtmlCanvas& canvas, const THtmlRect& clip, TCellObj& cell, int x, int y,
                              std::vector<THtmlRect>* cutOuts) {
  TSectionList* list = OwnerList;
  const int yOffset = list ? list->YOffset : 0;
  const int screenY = y - yOffset;
  // A cell's width and height include the spacing at its left and top. With x 100, spacing 2 and
  // width 80 the box runs from 102 to 180.
  const THtmlRect box{x + CellSpacing, screenY + CellSpacing, x + cell.Width, screenY + cell.Height};
  if (box.Top >= clip.Bottom) return;
  const THtmlRect inner{box.Left + cell.BorderLeft(), box.Top + cell.BorderTop(), box.Right - cell.BorderRight(),
                        box.Bottom - cell.BorderBottom()};
  TCellObj::TCellPicture* picture = cell.Picture();
  // The tiles are made at the first paint that has the real picture. While the default one stands
  // in, TilePending stays set and a later paint tries again.
  if (cell.TilePending && picture && picture->Image && picture->Image->Picture != &DefaultImageBitmap()) {
    cell.TileOpaque = TileBackgroundPicture(*picture->Image, picture->Position, inner.Width(), inner.Height(),
                                            picture->TiledImage, picture->TiledMask);
    cell.TilePending = false;
  }
  if (cell.Content.HasBackground) {
    // Only the part of the background near the clip is filled, however tall the cell is.
    const THtmlRect fill{inner.Left, std::max(inner.Top, clip.Top - 2), inner.Right, std::min(inner.Bottom, clip.Bottom)};
    if (fill.Bottom > fill.Top && fill.Right > fill.Left) canvas.FillRect(fill, cell.Content.BackgroundColor & 0xFFFFFF);
  }
  // The tiles go over the colour, which shows through where the mask leaves gaps. The target has
  // the bitmap's own size, so nothing is scaled.
  if (picture && picture->TiledImage && !cell.TilePending && list && list->ShowImages && inner.Bottom > clip.Top - 2 &&
      inner.Top < clip.Bottom)
    canvas.StretchPicture({inner.Left, inner.Top, inner.Left + picture->TiledImage->Width(),
                           inner.Top + picture->TiledImage->Height()},
                          *picture->TiledImage, cell.TileOpaque ? nullptr : picture->TiledMask.get());
  // The content gets y in document coordinates, unlike the box and the fills, which are in screen
  // coordinates.
  cell.Content.PaintCell(canvas, clip, cell.Width - cell.HSpace - CellSpacing,
                         x + CellSpacing + cell.PaddingLeft() + cell.BorderLeft(),
                         y + cell.PaddingTop() + cell.BorderTop() + cell.ContentOffset, 0, 0);
  // CellAtPoint reads this place; a cell that returned early above keeps the value it had.
  cell.Content.CellY = y;
  if (cutOuts) {
    // With a table border, the frame one pixel outside the box is kept free of the border colour
    // as well.
    const int grow = Border ? 1 : 0;
    cutOuts->push_back({box.Left - grow, std::max(box.Top - grow, -200), box.Right + grow,
                        std::min(box.Bottom + grow, 3000)});
  }
  if (cell.HasBorderStyle) {
    const TColorRef color = cell.BorderColor() == NoColor ? kBlackRef : Plain(cell.BorderColor());
    // The top and bottom strips take the corners, and the left and right ones run between them. A
    // side of width 0 gives an empty rectangle, which is skipped.
    const THtmlRect sides[] = {{box.Left, box.Top, box.Right, inner.Top},
                               {box.Left, inner.Bottom, box.Right, box.Bottom},
                               {box.Left, inner.Top, inner.Left, inner.Bottom},
                               {inner.Right, inner.Top, box.Right, inner.Bottom}};
    for (const THtmlRect& side : sides)
      if (side.Right > side.Left && side.Bottom > side.Top) canvas.FillRect(side, color);
  } else if (Border && !cell.Empty()) {
    // A sunken frame one pixel outside the cell's box.
    const int left = x + CellSpacing - 1, top = screenY + CellSpacing - 1, right = x + cell.Width + 1,
              bottom = screenY + cell.Height + 1;
    if (DefaultBorderColors()) {
      const TBorderDocument document{list && list->Printing, list && list->PrintMonochromeBlack,
                                     list ? static_cast<TColor>(list->BackgroundColor) : clWindow};
      RaisedBorder(document, canvas, left, top, right, bottom, false);
    } else {
      ColoredBorder(canvas, left, top, right, bottom, false, DarkColor, LightColor);
    }
  }
}

// ---- lookups ------------------------------------------------------------------------

bool ThtmlTable::InCaptionBand(int x, int y) const {
  // One bound is enough, because the callers have already checked that y lies between TopY and
  // BottomY.
  const bool band = CaptionOnTop ? y < TopY + CaptionHeight : y >= TopY + BodyHeight;
  // PaintedX includes TableOffset, so that is taken off before CaptionOffset is added, which gives
  // the left edge Paint used for the caption.
  const int left = PaintedX + CaptionOffset - TableOffset;
  return band && x >= left && x < left + OverallWidth;
}

TCellObj* ThtmlTable::CellAtPoint(int x, int y) {
  if (x < PaintedX || x >= PaintedX + TableWidth) return nullptr;
  for (const auto& row : Rows) {
    int cellX = PaintedX;
    for (int c = 0; c < row->Count(); ++c) {
      TCellObj* cell = row->Cells[static_cast<std::size_t>(c)].get();
      // The cell's own height is tested rather than the row's, so a cell with a row span is found
      // along its full height while the fillers below it are passed over.
      if (cell && !cell->IsFiller() && x >= cellX && x < cellX + cell->Width && y >= cell->Content.CellY &&
          y < cell->Content.CellY + cell->Height)
        return cell;
      if (c < kColumnSlots) cellX += Widths[static_cast<std::size_t>(c)];
    }
  }
  return nullptr;
}

int ThtmlTable::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                            std::string& title) {
  // Both results are cleared before any test, so a miss leaves no old target or control behind;
  // title is left as it was.
  target = nullptr;
  control = nullptr;
  if (y < TopY || y > BottomY) return 0;
  if (InCaptionBand(x, y)) return Caption->Content.LinkAtPoint(canvas, x, y, target, control, title);
  if (TCellObj* cell = CellAtPoint(x, y)) return cell->Content.LinkAtPoint(canvas, x, y, target, control, title);
  return 0;
}

bool ThtmlTable::ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) {
  object = nullptr;
  if (y < TopY || y > BottomY) return false;
  if (InCaptionBand(x, y)) return Caption->Content.ImageAtPoint(x, y, object, xInside, yInside);
  if (TCellObj* cell = CellAtPoint(x, y)) return cell->Content.ImageAtPoint(x, y, object, xInside, yInside);
  return false;
}

int ThtmlTable::CharIndexAtPoint(THtmlCanvas& canvas, int x, int y, int& caretX, int& caretY, int& caretHeight,
                                 bool& inText) {
  // On a miss the result is -1 and the caret values are not set here.
  if (y < TopY || y > BottomY) return -1;
  if (InCaptionBand(x, y))
    return Caption->Content.CharIndexAtPoint(canvas, x, y, caretX, caretY, caretHeight, inText);
  if (TCellObj* cell = CellAtPoint(x, y))
    return cell->Content.CharIndexAtPoint(canvas, x, y, caretX, caretY, caretHeight, inText);
  return -1;
}

std::vector<TCell*> ThtmlTable::ContentsInOrder(bool captionFirstAlways) {
  std::vector<TCell*> contents;
  // Lookups that pass false meet the caption where it stands on the page; those that pass true can
  // rely on it being entry 0. The list is never empty, since the caption is always in it.
  const bool captionFirst = CaptionOnTop || captionFirstAlways;
  if (captionFirst) contents.push_back(&Caption->Content);
  for (const auto& row : Rows)
    for (const auto& cell : row->Cells)
      if (cell && !cell->IsFiller()) contents.push_back(&cell->Content);
  if (!captionFirst) contents.push_back(&Caption->Content);
  return contents;
}

int ThtmlTable::FindText(int fromIndex, const std::string& text, bool matchCase) {
  for (TCell* content : ContentsInOrder(false))
    if (const int index = content->FindText(fromIndex, text, matchCase); index >= 0) return index;
  return -1;
}

int ThtmlTable::DocToSourcePos(int index) {
  for (TCell* content : ContentsInOrder(false))
    if (const int pos = content->DocToSourcePos(index); pos >= 0) return pos;
  return -1;
}

int ThtmlTable::SourceToDocPos(int sourcePos, bool previous) {
  // The caption must be entry 0 for the steps below. Caption, a, b, c becomes caption, c, b, a
  // after the reverse and c, b, a, caption after the rotation.
  std::vector<TCell*> contents = ContentsInOrder(true);
  if (previous) {
    // The cells from the last backwards, the caption last.
    std::reverse(contents.begin() + 1, contents.end());
    std::rotate(contents.begin(), contents.begin() + 1, contents.end());
  }
  for (TCell* content : contents)
    if (const int index = content->SourceToDocPos(sourcePos, previous); index >= 0) return index;
  return -1;
}

bool ThtmlTable::CharIndexToXY(THtmlCanvas& canvas, int index, int& x, int& y) {
  // The place just past the last character is still let through: with FirstIndex 100 and
  // IndexCount 20, index 120 is passed to the cells and 121 is refused.
  if (IndexCount == 0 || index > FirstIndex + IndexCount) return false;
  for (TCell* content : ContentsInOrder(false))
    if (content->CharIndexToXY(canvas, index, x, y)) return true;
  return false;
}

bool ThtmlTable::CharAtIndex(int index, char& character, TIDObject*& object) {
  if (index < FirstIndex || index > FirstIndex + IndexCount) return false;
  for (TCell* content : ContentsInOrder(true))
    if (content->CharAtIndex(index, character, object)) return true;
  return false;
}

void ThtmlTable::CopySelection() {
  // The caption is copied first or last as it stands, so the copied text follows the order of the
  // page.
  for (TCell* content : ContentsInOrder(false)) content->CopySelection();
}

}  // namespace qx::html
