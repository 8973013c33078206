#include "grid/grid_drag_drop.h"

#include <QCursor>

#include "grid/ext_string_grid.h"
#include "grid/grid_clipboard.h"
#include "grid/grid_utilities.h"
#include "platform/ui/exception_barrier.h"

namespace qx::grid {

// ---- the source -----------------------------------------------------------------------

void TGridDropSource::FeedbackGiven(TDropEffect effect) {
  if (effect == deCopy || effect == deMove) LastEffect = effect;
}

void TGridDropSource::DragContinuing() {
  if (QWidget* caption = grid_.DragCaption(); caption != nullptr && caption->isVisible())
    static_cast<TPopupButton*>(caption)->FollowMouse(QCursor::pos());
}

std::string TExtStringGrid::GetDragText() {
  TGridRect r = Selection();
  const bool rowSelect = (Options() & goRowSelect) != 0;
  if (rowSelect && OleEntireRows) {
    r.Left = 0;
    r.Right = ColCount() - 1;
  }
  std::string out;
  for (int row = MouseActions.DisjunctRowSelect ? FixedRows() : r.Top;
       row <= (MouseActions.DisjunctRowSelect ? RowCount() - 1 : r.Bottom); ++row) {
    if (MouseActions.DisjunctRowSelect && !model_.RowSelected(row)) continue;
    for (int c = r.Left; c <= r.Right; ++c) {
      std::string text = Cells(RealColIndex(c), row);
      if (text.find("{\\") != std::string::npos && RichTextToPlain) text = RichTextToPlain(text);
      if (QuoteMultilineClipboard && LineCount(text, Multilinecells) > 1) QuoteMultiLine(text);
      out += text;
      out += c < r.Right ? "\t" : "\r\n";
    }
  }
  return out;
}

void TExtStringGrid::StartOleDrag(int col, int row) {
  const int real = RealColIndex(col);
  TGridDropSource source(*this);
  if (OnOleDragStart) OnOleDragStart(row, real);
  TDropEffect effect = deNone;
  if (row >= FixedRows() || col < 0) {
    dragSource_ = Selection();
    const TDragResult result =
        source.StartTextDrag(this, GetDragText(), Cells(real, row), deCopy | deMove, effect);
    const TGridRect moved = dragSource_;
    dragSource_ = {-1, -1, -1, -1};
    if (result == TDragResult::Cancel || source.NoTarget) return;
    if (effect == deMove) {
      if (OleRemoveRows && (Options() & goRowSelect)) {
        if (MouseActions.DisjunctRowSelect) RemoveMarkedRows();
        else RemoveRows(moved.Top, moved.Bottom - moved.Top + 1);
      } else {
        ClearRect(RealColIndex(moved.Left), moved.Top, RealColIndex(moved.Right), moved.Bottom);
      }
    }
    if (OnOleDragStop) OnOleDragStop(effect);
    return;
  }
  // A header cell drags its column, the caption button following the mouse.
  if (dragCaption_ == nullptr) dragCaption_ = new TPopupButton(this);
  auto* caption = static_cast<TPopupButton*>(dragCaption_);
  caption->resize(ColWidths(col), RowHeights(0));
  caption->SetCaption(Cells(real, 0));
  caption->FollowMouse(QCursor::pos());
  caption->show();
  caption->raise();
  const TDragResult result = source.StartColumnDrag(this, real, deCopy | deMove, effect);
  if (result != TDragResult::Cancel && !source.NoTarget && OnOleDragStop) OnOleDragStop(effect);
  caption->hide();
  ArrowWindow(0)->hide();
  ArrowWindow(1)->hide();
}

void TExtStringGrid::SetOleDropTarget(bool on) {
  if (on == (dropTarget_ != nullptr)) return;
  if (on) {
    dropTarget_ = new TGridDropTarget(*this);
    dropTarget_->AcceptText = OleAcceptText;
    dropTarget_->AcceptFiles = OleAcceptFiles;
    dropTarget_->AcceptColumns = OleAcceptText;
  } else {
    delete dropTarget_;
    dropTarget_ = nullptr;
  }
}

// ---- the target ----------------------------------------------------------------------------

TGridDropTarget::TGridDropTarget(TExtStringGrid& grid) : TGXDropTarget(grid.viewport()), grid_(grid) {
  setParent(&grid);  // goes with the grid
  // A column drag carries the column alone (its text format stays empty):
  // the grid admits it as it admits text.
  AcceptColumns = true;
}

void TGridDropTarget::HideArrows() {
  for (int d = 0; d < 4; ++d) grid_.ArrowWindow(d)->hide();
}

void TGridDropTarget::DragLeft() { HideArrows(); }

void TGridDropTarget::DraggedOver(QPoint pt, bool& allowed, std::uint8_t offered) {
  TGXDropTarget::DraggedOver(pt, allowed, offered);
  int col = -1, row = -1;
  allowed = grid_.CellAtScreen(pt, col, row);
  const bool column = (offered & kOfferColumn) != 0;
  if (allowed && !column) {
    // Near the window's foot or head the grid scrolls a row.
    const int lastShown = grid_.TopRow() + grid_.VisibleRowCount() - 1;
    if (row == lastShown + 1 && row < grid_.RowCount()) grid_.SetTopRow(grid_.TopRow() + 1);
    else if (row == 0 && grid_.TopRow() > grid_.FixedRows()) grid_.SetTopRow(grid_.TopRow() - 1);
  }
  if (allowed) {
    if (!column && row < grid_.FixedRows() && !(grid_.RowCount() == 1 && grid_.FixedRowAlways)) allowed = false;
    if (column && (row >= grid_.FixedRows() || col < grid_.FixedCols())) allowed = false;
  }
  // A program that drags to this grid deletes what it dragged when the
  // answer is "move": a grid that would keep nothing of the drop refuses it.
  // (Within this program such a drop still reaches OnOleDrop, and the source
  // keeps its cells.)
  if (allowed && !DragFromThisProgram() && !WouldStore(offered)) allowed = false;
  if (grid_.OnOleDragOver) grid_.OnOleDragOver(row, col, allowed);
  HideArrows();
  if (!allowed) return;
  const QRect r = grid_.CellRect(col, row);
  QWidget* vp = grid_.viewport();
  if (column) {
    TArrowWindow* up = grid_.ArrowWindow(1);
    TArrowWindow* down = grid_.ArrowWindow(0);
    // The arrows are windows of their own: placed on the screen, one 8
    // pixels above the cell, pointing down at it, one at its foot.
    up->move(vp->mapToGlobal(QPoint(r.left() - up->width() / 2, r.top() - 8)));
    down->move(vp->mapToGlobal(QPoint(r.left() - down->width() / 2, r.bottom() + 1)));
    up->show();
    down->show();
  } else {
    TArrowWindow* right = grid_.ArrowWindow(2);
    const int x = grid_.OleEntireRows ? grid_.CellRect(0, row).right() + 1 : r.left();
    right->move(vp->mapToGlobal(QPoint(x - 12, r.top() - right->height() / 2)));
    right->show();
  }
}

bool TGridDropTarget::WouldStore(std::uint8_t offered) {
  if (offered & kOfferColumn) return true;  // a column drop moves nothing at either end
  if ((offered & kOfferFiles) && AcceptFiles && OfferedFiles.size() == 1) {
    const std::string upper = AnsiUpperCase(OfferedFiles.front());
    if (upper.find(".CSV") != std::string::npos || upper.find(".XLS") != std::string::npos) return true;
  }
  if ((offered & kOfferRichText) && RTFDragDropEnabled && AcceptText) return true;
  if ((offered & kOfferText) && AcceptText) {
    grid_.ConfigureClipboard();
    return grid_.clipboard_.MayPaste();
  }
  return false;
}

void TGridDropTarget::TextDropped(QPoint pt, const std::string& text) {
  int col = -1, row = -1;
  grid_.CellAtScreen(pt, col, row);
  const TClipboardSize size = ClipboardTextSize(text);
  if (grid_.Options() & goRowSelect) col = grid_.OleEntireRows ? 0 : grid_.FixedCols();
  bool allow = true;
  if (grid_.OnOleDrop) grid_.OnOleDrop(row, col, text, allow);
  if (!allow || col < 0 || row < 0) return;
  // A grid that takes no pasted text keeps nothing of the drop: it changes
  // nothing, and the source of a move keeps its cells.
  grid_.ConfigureClipboard();
  if (!grid_.clipboard_.MayPaste()) {
    StoredNothing = true;
    HideArrows();
    return;
  }
  if (row == 0 && grid_.RowCount() == 1 && grid_.FixedRowAlways) row = 1;
  if (grid_.OleInsertRows) {
    // Rows inserted above the source of this grid's own running drag push
    // it down, so that a move then removes the rows that were dragged.
    if (grid_.dragSource_.Top >= row) {
      grid_.dragSource_.Top += size.Rows;
      grid_.dragSource_.Bottom += size.Rows;
    }
    const int top = grid_.TopRow();
    grid_.InsertRows(row, size.Rows);
    grid_.SetTopRow(top > grid_.FixedRows() ? top + 1 : top);
  }
  grid_.PasteText(col, row, text);
  if (grid_.clipboard_.Stored == 0) StoredNothing = true;
  TGridRect sel;
  sel.Left = std::max(col, grid_.FixedCols());
  sel.Top = row;
  sel.Bottom = std::min(row + size.Rows - 1, grid_.RowCount() - 1);
  sel.Right = (grid_.Options() & goRowSelect) ? sel.Left + size.Cols - grid_.FixedCols() : sel.Left + size.Cols - 1;
  sel.Right = std::min(sel.Right, grid_.ColCount() - 1);
  grid_.SetSelection(sel);
  grid_.ArrowWindow(2)->hide();
  if (grid_.DragCaption() != nullptr) grid_.DragCaption()->hide();
}

void TGridDropTarget::RichTextDropped(QPoint pt, const std::string& rtf) {
  int col = -1, row = -1;
  grid_.CellAtScreen(pt, col, row);
  bool allow = true;
  if (grid_.OnOleDrop) grid_.OnOleDrop(row, col, rtf, allow);
  if (allow && col >= 0 && row >= 0) grid_.SetCells(grid_.RealColIndex(col), row, rtf);
}

void TGridDropTarget::ColumnDropped(QPoint pt, std::int32_t column) {
  int col = -1, row = -1;
  grid_.CellAtScreen(pt, col, row);
  if (OfferedFormats & kOfferColumn) {
    grid_.ArrowWindow(0)->hide();
    grid_.ArrowWindow(1)->hide();
    if (grid_.DragCaption() != nullptr) grid_.DragCaption()->hide();
  }
  if (grid_.OnOleDropCol) grid_.OnOleDropCol(row, col, column);
}

void TGridDropTarget::FilesDropped(QPoint, const std::vector<std::string>& names) {
  if (names.size() != 1) return;
  const std::string& name = names.front();
  const std::string upper = AnsiUpperCase(name);
  bool allow = true;
  // An import error leaves the drop for the user to see; the drag ends as usual.
  Guarded([&] {
    if (upper.find(".CSV") != std::string::npos) {
      if (grid_.OnOleDrop) grid_.OnOleDrop(-1, -1, name, allow);
      if (allow) grid_.LoadFromCSV(name);
    }
    if (upper.find(".XLS") != std::string::npos) {
      if (grid_.OnOleDrop) grid_.OnOleDrop(-1, -1, name, allow);
      if (allow) grid_.LoadFromXLS(name);
    }
  });
}

}  // namespace qx::grid
