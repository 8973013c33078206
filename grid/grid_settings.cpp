/*
 * Decides a cell's brush and active-font flag in fixed steps, where a later step may overwrite an
 * earlier one.
 */
#include "grid/grid_settings.h"

namespace qx::grid {

TCellLook GetCellColor(const TBands& bands, const TCellColorContext& c, TCellLook look,
                       const std::function<void(TCellLook&)>& onGetCellColor) {
  const bool normalCol = c.Col >= c.FixedCols && c.Col < c.ColCount + c.HiddenCols - c.FixedRightCols;
  const bool dataRow = c.Row >= c.FixedRows && c.Row < c.RowCount - c.FixedFooters;
  // With lengths 2 and 1 and one fixed row, rows 1 and 2 are primary, row 3 secondary, row 4
  // primary again.
  const int total = bands.TotalLength();
  if (bands.Active && normalCol && dataRow && total > 0)
    look.Brush = (c.Row - c.FixedRows) % total < bands.PrimaryLength ? bands.PrimaryColor : bands.SecondaryColor;
  if (c.ActiveCellShow && ((c.FixedCols > 0 && c.Col == 0 && c.Row == c.CurRow) ||
                           (c.FixedRows > 0 && c.Row == 0 && c.Col == c.CurCol)))
    look.ActiveCellFont = true;
  if (c.GraphicColor != 0x1FFFFFFF) look.Brush = c.GraphicColor;
  if (onGetCellColor) onGetCellColor(look);
  return look;
}

}  // namespace qx::grid
