// The grid's clipboard text, window-free: a range of cells as tab-separated
// lines each ended by CR LF (marked rows only in disjunct row selection),
// text pasted back into cells with the grid growing where allowed, and the
// smart fill that repeats one pasted cell over the selection or continues a
// numeric, date or time series from two.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "grid/grid_model.h"
#include "platform/core/grid_cells.h"

namespace qx::grid {

// A date series that falls (a later year, month or day smaller than the
// first one's) is refused with this.
class ERangeError : public std::range_error {
 public:
  ERangeError() : std::range_error("Range check error") {}
};

// The widest line's field count and the number of lines, both at least 1.
struct TClipboardSize {
  int Cols = 1, Rows = 1;
};
TClipboardSize ClipboardTextSize(std::string_view text);

class TGridClipboard {
 public:
  explicit TGridClipboard(TGridModel& model) : model_(model) {}

  // ---- the grid's settings (the grid copies its own in)
  bool Editing = false;  // goEditing
  bool AllowClipboardAlways = false;
  bool AllowClipboardRowGrow = false;
  bool AllowClipboardColGrow = false;
  bool AllowSmartClipboard = false;
  bool CopyHTMLTagsToClipboard = false;
  bool QuoteMultilineClipboard = false;
  bool Multilinecells = false;
  bool DisjunctRowSelect = false;
  std::string FloatFormat = "%.2f";

  // ---- the grid's answers; each has a default over the model
  std::function<int()> ColCount;  // displayed columns
  std::function<int()> RowCount;
  std::function<int(int displayed)> RealColIndex;
  std::function<bool(int col, int row)> CellIsEditable;  // default: Editing
  std::function<void(int n)> SetColCount;
  std::function<void(int n)> SetRowCount;
  std::function<std::string(int col, int row)> GetCell;  // by display column
  std::function<void(int col, int row, const std::string& text)> SetCell;
  // The plain text of a cell holding rich text ("{\").
  std::function<std::string(const std::string& rtf)> RichToPlain;
  std::function<void(TGridCoord origin, const TGridRect& pasted, bool lastWasCopy)> PasteDone;
  std::function<void(const TGridRect& r)> CellsChanged;

  // The copy origin and the last-action-was-copy flag handed to PasteDone.
  TGridCoord CopyOrigin{0, 0};
  bool LastActionWasCopy = false;

  // The clipboard text of a range of display columns and rows; records the
  // copy origin.
  std::string RangeText(const TGridRect& range);
  // The text one cell gives on the clipboard.
  std::string CellClipboardText(int col, int row);
  // Pastes at (col, row); the number of fields counted.
  int PasteText(int col, int row, const std::string& text);
  // Whether a paste may store anything at all (editing on, or pasting always allowed).
  bool MayPaste() const { return Editing || AllowClipboardAlways; }
  // The cells the last PasteText stored.
  int Stored = 0;
  // The fill after a paste that counted Fields fields at the selection's
  // top left. A date series whose texts do not read raises EConvertError;
  // a bad FloatFormat raises EFormatError.
  void SmartFill(int fields, const TGridRect& selection);

 private:
  int Cols() const;
  int Rows() const;
  bool Editable(int col, int row) const;
  std::string Get(int col, int row) const;
  void Set(int col, int row, const std::string& text);

  TGridModel& model_;
};

}  // namespace qx::grid
