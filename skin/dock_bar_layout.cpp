/*
 * Arranges a dock bar's controls by arithmetic on plain item records, so nothing here touches a
 * window. SortDockItems turns the items' positions into a reading order, and that index list
 * drives LayoutDocked for one row or column and LayoutWrapped for several rows. Both write
 * positions back only when placing. The next sort reads those positions, so hidden and set-aside
 * items also get coordinates meant to hold their place in the order. FloatShapes runs
 * LayoutWrapped over a range of widths without placing, and SnapToShape chooses among the sizes it
 * found.
 */
#include "skin/dock_bar_layout.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace qx {

void QuickSortIndices(std::vector<int>& order, const std::function<int(int, int)>& compare) {
  if (order.size() < 2) return;
  // Ranges still to sort; the larger half goes on the stack, the smaller is
  // taken at once, so the stack stays shallow.
  std::vector<std::pair<int, int>> ranges{{0, static_cast<int>(order.size()) - 1}};
  while (!ranges.empty()) {
    auto [l, r] = ranges.back();
    ranges.pop_back();
    while (l < r) {
      int i = l, j = r;
      // The pivot is held by value because the swaps below may move it to another slot.
      const int pivot = order[static_cast<std::size_t>((l + r) / 2)];
      do {
        while (i < r && compare(order[static_cast<std::size_t>(i)], pivot) < 0) ++i;
        while (j > l && compare(order[static_cast<std::size_t>(j)], pivot) > 0) --j;
        // Equal positions count too: both indices must step past each other, or the loop would
        // stand still on a single element. Each round thus shortens the range at both ends,
        // whatever compare answers.
        if (i <= j) {
          std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (j - l < r - i) {
        if (l < j) ranges.push_back({l, j});
        l = i;
      } else {
        if (i < r) ranges.push_back({i, r});
        r = j;
      }
    }
  }
}

int RowHeightOf(const std::vector<TDockItem>& items) {
  int h = 0;
  for (const TDockItem& it : items)
    if (it.Visible) h = std::max(h, it.Height);
  return h;
}

std::vector<int> SortDockItems(const std::vector<TDockItem>& items) {
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  // With a row height of 22, half is 11, so centres at 30 and 40 share a row and centres at 30 and
  // 41 do not. With no visible item it is 0 and the centres alone decide.
  const int half = RowHeightOf(items) / 2;
  // Sharing a row is not transitive: with half at 11, centres 0, 8 and 16 pair up as neighbours,
  // yet 0 and 16 are in different rows. std::sort may not be given such a comparison,
  // QuickSortIndices may.
  QuickSortIndices(order, [&](int a, int b) {
    const TDockItem& x = items[static_cast<std::size_t>(a)];
    const TDockItem& y = items[static_cast<std::size_t>(b)];
    const int cx = x.Top + x.Height / 2, cy = y.Top + y.Height / 2;
    // In one row by Left; one above the other at the same Left (the
    // controls scrolled out of a column, 3 pixels apart) by their centres,
    // so that they come back in the order they went.
    if (std::abs(cx - cy) < half && x.Left != y.Left) return x.Left - y.Left;
    return cx - cy;
  });
  return order;
}

TDockMeasures Measure(const std::vector<TDockItem>& items, int spacesSize, int gapSize) {
  TDockMeasures m;
  m.MaxWidth = spacesSize;
  // The totals start at 1 and each item brings its gap, the last of which is taken off again.
  // Widths 20 and 30 with a gap of 2 give 1 + 22 + 32 - 2 = 53.
  m.TotalWidth = m.TotalHeight = 1;
  bool any = false;
  for (const TDockItem& it : items) {
    if (!it.Visible) continue;
    any = true;
    m.RowHeight = std::max(m.RowHeight, it.Height);
    if (it.Separator) {
      m.TotalWidth += spacesSize + gapSize;
      m.TotalHeight += spacesSize + gapSize;
    } else {
      m.MaxWidth = std::max(m.MaxWidth, it.Width);
      m.TotalWidth += it.Width + gapSize;
      m.TotalHeight += it.Height + gapSize;
    }
  }
  // Without a visible item no gap was added, so the totals stay at 1.
  if (any) {
    m.TotalWidth -= gapSize;
    m.TotalHeight -= gapSize;
  }
  return m;
}

TDockedLayout LayoutDocked(std::vector<TDockItem>& items, const std::vector<int>& order, TLayoutRect r,
                           bool horizontal, const TDockLayoutParams& params, bool placing) {
  constexpr int B = TDockLayoutParams::ButtonSize;
  TDockedLayout out;
  const TDockMeasures m = Measure(items, params.SpacesSize, params.GapSize);
  const int total = horizontal ? m.TotalWidth : m.TotalHeight;
  const int length = horizontal ? r.Width() : r.Height();
  // Compared before any button takes room, so a bar that just fits gets no buttons.
  out.Overflows = length < total;
  // Overflow buttons take their room at the ends of the row.
  if (params.Overflow == TOverflow::More && out.Overflows) {
    if (horizontal) {
      out.More = {r.Right - B, r.Top, r.Right, r.Bottom};
      r.Right -= B;
    } else {
      out.More = {r.Left, r.Bottom - B, r.Right, r.Bottom};
      r.Bottom -= B;
    }
  } else if (params.Overflow == TOverflow::Scroll && out.Overflows) {
    // The back button has no extent until something is scrolled out. For a row from 0 to 100 the
    // room is 0 to 88 at offset 0, and 12 to 88 from offset 1 on.
    const int lead = params.ScrollOffset >= 1 ? B : 0;
    if (horizontal) {
      out.Back = {r.Left, r.Top, r.Left + lead, r.Bottom};
      out.Forward = {r.Right - B, r.Top, r.Right, r.Bottom};
      r = {r.Left + lead, r.Top, r.Right - B, r.Bottom};
    } else {
      out.Back = {r.Left, r.Top, r.Right, r.Top + lead};
      out.Forward = {r.Left, r.Bottom - B, r.Right, r.Bottom};
      r = {r.Left, r.Top + lead, r.Right, r.Bottom - B};
    }
  }
  out.Room = r;
  out.Measured = horizontal ? TLayoutSize{m.TotalWidth, m.RowHeight} : TLayoutSize{m.MaxWidth, m.TotalHeight};
  // Nothing visible: positions stay untouched and the enabled flags stay false, but Room and
  // Measured are already filled.
  if (m.RowHeight == 0) return out;

  const bool scroll = params.Overflow == TOverflow::Scroll;
  const bool aside = params.Overflow != TOverflow::None;
  int pos = horizontal ? r.Left : r.Top;
  int counted = 0;
  int previous = -1;
  int last = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int idx = order[k];
    TDockItem& it = items[static_cast<std::size_t>(idx)];
    // A separator that comes first in the order keeps its size; later ones are turned across the
    // direction of the bar.
    if (placing && it.Separator && k >= 1) {
      it.Horizontal = !horizontal;
      if (horizontal) {
        it.Width = params.SpacesSize;
        it.Height = m.RowHeight;
      } else {
        it.Width = m.MaxWidth;
        it.Height = params.SpacesSize;
      }
    }
    if (!it.Visible) {
      // A hidden control lies under its neighbour and takes no room.
      if (placing) {
        // One pixel to the right of its predecessor, so that a sort which takes both as one row
        // reads it directly after.
        if (previous >= 0) {
          const TDockItem& p = items[static_cast<std::size_t>(previous)];
          it.Left = p.Left + 1;
          it.Top = p.Top;
        } else {
          it.Left = it.Top = 0;
        }
      }
      previous = idx;
      continue;
    }
    const int i = counted++;
    const int across = horizontal ? r.Top + (r.Height() - it.Height) / 2 : r.Left + (r.Width() - it.Width) / 2;
    // Items scrolled out go before the start at -500, -497, -494 and so on, which keeps them apart
    // and in order. They do not advance pos, so the first one kept starts at the edge of the room.
    if (scroll && i < params.ScrollOffset) {
      if (placing) {
        (horizontal ? it.Left : it.Top) = 3 * i - TDockLayoutParams::AsideDistance;
        (horizontal ? it.Top : it.Left) = across;
      }
    } else {
      const int size = horizontal ? it.Width : it.Height;
      const int end = horizontal ? r.Right : r.Bottom;
      int at = pos;
      // In a room ending at 88, a control 20 wide at 80 would end at 100 and is moved to 580. pos
      // still advances, so with a gap of 0 or more all later controls are set aside too, in order.
      const bool setAside = aside && pos + size > end;
      if (setAside) at += TDockLayoutParams::AsideDistance;
      if (placing) {
        (horizontal ? it.Left : it.Top) = at;
        (horizontal ? it.Top : it.Left) = across;
        if (setAside) out.Hidden.push_back({idx, it.Left, it.Top});
      }
      pos += size + params.GapSize;
    }
    previous = idx;
    last = idx;
  }
  if (placing) {
    out.BackEnabled = scroll && params.ScrollOffset > 0;
    bool beyond = false;
    // The last visible item is enough to look at, since setting aside runs from the first misfit
    // to the end.
    if (last >= 0) {
      const TDockItem& l = items[static_cast<std::size_t>(last)];
      beyond = horizontal ? l.Left > r.Right : l.Top > r.Bottom;
    }
    out.ForwardEnabled = scroll && beyond;
    out.MoreEnabled = params.Overflow == TOverflow::More && beyond;
  }
  return out;
}

TLayoutSize LayoutWrapped(std::vector<TDockItem>& items, const std::vector<int>& order, TLayoutRect r,
                          const TDockLayoutParams& params, bool placing) {
  const int rowHeight = RowHeightOf(items);
  int x = r.Left, y = r.Top;
  bool any = false;
  TLayoutRect u;
  int previous = -1;
  auto unite = [&](TLayoutRect c) {
    if (!any) {
      u = c;
      any = true;
    } else {
      u = {std::min(u.Left, c.Left), std::min(u.Top, c.Top), std::max(u.Right, c.Right), std::max(u.Bottom, c.Bottom)};
    }
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    TDockItem& it = items[static_cast<std::size_t>(order[k])];
    if (!it.Visible) {
      if (placing) {
        // previous is the last visible item here, so several hidden ones in a row share the spot
        // just right of it; those before any visible item go left of the first.
        if (previous >= 0) {
          it.Left = items[static_cast<std::size_t>(previous)].Left + items[static_cast<std::size_t>(previous)].Width + 1;
          it.Top = y;
        } else {
          it.Left = r.Left - 1;
          it.Top = r.Top;
        }
      }
      continue;
    }
    TLayoutRect cell;
    if (it.Separator) {
      int next = -1;
      for (std::size_t n = k + 1; n < order.size() && next < 0; ++n)
        if (items[static_cast<std::size_t>(order[n])].Visible && !items[static_cast<std::size_t>(order[n])].Separator)
          next = order[n];
      const int nextWidth = next >= 0 ? items[static_cast<std::size_t>(next)].Width : 0;
      // The separator stays upright only if the next visible control fits behind it. At x 70 with
      // a right edge of 100, a separator of 10, no gap and a control of 25 need 105, so the row
      // breaks. A separator with no control after it does not break the row.
      if (next >= 0 && r.Right < x + nextWidth + params.SpacesSize + params.GapSize) {
        // At the end of a row the separator becomes a line of its own.
        it.Horizontal = true;
        x = r.Left;
        y += params.GapSize + rowHeight;
        cell = {x, y, x + params.SpacesSize, y + params.SpacesSize};
        // Only a placed line spans the full width. When measuring it stays short, so that it does
        // not widen the size FloatShapes records.
        if (placing) cell.Right = std::max(cell.Right, r.Right);
        y += params.SpacesSize;
      } else {
        it.Horizontal = false;
        cell = {x, y, x + params.SpacesSize, y + rowHeight};
        x += params.SpacesSize + params.GapSize;
      }
      if (placing) {
        it.Left = cell.Left;
        it.Top = cell.Top;
        it.Width = cell.Width();
        it.Height = cell.Height();
      }
    } else {
      // A control wider than the whole rectangle stays at the start of its row; without the test
      // on x it would leave an empty row above itself.
      if (x + it.Width > r.Right && x != r.Left) {
        x = r.Left;
        y += params.GapSize + rowHeight;
      }
      // The cell has the full row height and the control is centred in it: 16 high in a row of 22
      // sits 3 pixels down.
      cell = {x, y, x + it.Width, y + rowHeight};
      if (placing) {
        it.Left = x;
        it.Top = y + (rowHeight - it.Height) / 2;
      }
      x += params.GapSize + it.Width;
    }
    unite(cell);
    previous = order[k];
  }
  return any ? TLayoutSize{u.Width(), u.Height()} : TLayoutSize{};
}

std::vector<TLayoutSize> FloatShapes(const std::vector<TDockItem>& items, const std::vector<int>& order,
                                     const TDockLayoutParams& params) {
  std::vector<TLayoutSize> shapes;
  const TDockMeasures m = Measure(items, params.SpacesSize, params.GapSize);
  // LayoutWrapped sets a separator's Horizontal even without placing, so it works on a copy.
  std::vector<TDockItem> scratch = items;
  bool have = false;
  TLayoutSize prev;
  // Narrows by one pixel at a time from a width that holds everything in one row. When the height
  // changes, prev is the narrowest arrangement of the height before. With nothing visible and a
  // separator size above 1 the loop does not run, and the list stays empty.
  for (int w = m.TotalWidth; w >= m.MaxWidth; --w) {
    const TLayoutSize s = LayoutWrapped(scratch, order, {0, 0, w, 0}, params, false);
    if (have && s.Height != prev.Height) shapes.push_back(prev);
    prev = s;
    have = true;
  }
  // The last height has no change after it to record it.
  if (have) shapes.push_back(prev);
  return shapes;
}

TLayoutSize SnapToShape(const std::vector<TLayoutSize>& shapes, TLayoutSize requested, bool verticalSizing) {
  if (shapes.empty()) return requested;
  const TLayoutSize* best = &shapes.front();
  int bestDistance = -1;
  for (const TLayoutSize& s : shapes) {
    const int d = verticalSizing ? std::abs(s.Height - requested.Height) : std::abs(s.Width - requested.Width);
    if (bestDistance < 0 || d < bestDistance) {
      best = &s;
      bestDistance = d;
    }
  }
  return *best;
}

// A row of 22 with borders of 2 gives 26; a row of 8 with borders of 1 gives 10 and is raised to
// 15.
int DockThickness(int rowHeightOrMaxWidth, int borderWidth) {
  return std::max(MinDockSize, rowHeightOrMaxWidth + 2 * borderWidth);
}

}  // namespace qx
