// The grid window's side of its window-free operations: sort runs over the
// model with the window's row heights and cursor, the clipboard through the
// desktop's clipboard, and file imports pumping through the host.
#include <QClipboard>
#include <QCollator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>
#include <exception>

#include "grid/ext_string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/rtf_text.h"

namespace qx::grid {

// Text that ReadRtf cannot parse comes back unchanged, so a caller may pass a plain cell as well.
// For parsed text each '\n' gains a '\r' in front: "a\nb" returns as "a\r\nb".
std::string RtfPlainText(const std::string& rtf) {
  QTextDocument doc;
  if (!ReadRtf(rtf, doc)) return rtf;
  std::string plain = FromQ(doc.toPlainText());
  // Paragraphs end in CR LF as the cells write them.
  std::string out;
  for (char ch : plain) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// ---- sorting ----------------------------------------------------------------------

void TExtStringGrid::SyncHeightsToModel() {
  // The smaller of the two row counts bounds the loop, so neither side is indexed past its end
  // when they differ.
  for (int r = 0; r < RowCount() && r < model_.RowCount(); ++r) model_.SetRowHeight(r, RowHeights(r));
}

void TExtStringGrid::SyncHeightsFromModel() {
  for (int r = 0; r < RowCount() && r < model_.RowCount(); ++r)
    if (RowHeights(r) != model_.RowHeight(r)) SetRowHeights(r, model_.RowHeight(r));
}

// Here run picks the sort: 0 by column, 1 by groups, 2 by the index list. The sorter holds its own
// copies of the settings, so they are assigned afresh on each run; a property changed since the
// last sort would otherwise be missed.
void TExtStringGrid::RunSort(int run) {
  sorter_.SortColumn = SortColumn();
  sorter_.SortDirection = SortDirection;
  sorter_.SortFull = SortFull;
  sorter_.SortSingleColumn = SortSingleColumn;
  sorter_.SortIgnoreBlanks = SortIgnoreBlanks;
  sorter_.SortAutoFormat = SortAutoFormat;
  sorter_.SortNormalCellsOnly = SortNormalCellsOnly;
  sorter_.DisjunctRowSelect = MouseActions.DisjunctRowSelect;
  sorter_.FixedCols = FixedCols();
  // A pointer, not a copy: the sorter works on the grid's own index list.
  sorter_.Indexes = &SortIndexes;
  sorter_.GetCellFormat = [this](int col, TSortStyle& style, std::string& prefix, std::string& suffix) {
    GetCellFormat(col, style, prefix, suffix);
  };
  sorter_.OnCustomCompare = OnCustomCompare;
  sorter_.OnRawCompare = OnRawCompare;
  // Compares by the default locale's collation rules instead of byte values, with case counted
  // only when the sorter asks for it.
  sorter_.LocaleCompare = [](const std::string& a, const std::string& b, bool caseSensitive) {
    QCollator collator;
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return collator.compare(ToQ(a), ToQ(b));
  };
  model_.FixedRows = FixedRows();
  model_.FixedFooters = fixedFooters_;
  // Read before any parking, because FocusCell below moves Row() to a scratch row.
  const int cursor = Row();
  sorter_.CursorRow = cursor;
  SyncHeightsToModel();
  // An indexed sort without indexes is refused before anything changes.
  if (run == 2 && SortIndexes.Count() == 0) throw EExtGridError("No indexes specified for indexed sort");
  // Nothing paints while the rows move; the release repaints the grid.
  BeginUpdate();
  // Whatever the run ends with, the window shows the model as it is now.
  struct TAfter {
    TExtStringGrid& g;
    int cursor;
    bool keepEntered;
    bool park = false;
    // Restoring the cursor may throw, hence noexcept(false). While another exception is already
    // unwinding, a second one leaving this destructor would end the program, so it is swallowed
    // then and rethrown otherwise. Finish runs on either path, so BeginUpdate gets its EndUpdate.
    ~TAfter() noexcept(false) {
      const bool unwinding = std::uncaught_exceptions() > 0;
      try {
        // The sorter's CursorRow says where the cursor belongs after the run. Starting on row 5
        // and ending with 2, the focus goes to row 2; an unchanged 5 needs a focus call only if
        // the cursor was parked.
        const int to = g.sorter_.CursorRow;
        // The flag that a cell was entered since the last validation stays
        // as it was before the cursor comes back.
        const bool entered = g.edit_->Edited;
        if ((park || to != cursor) && to >= 0 && to < g.model_.RowCount()) g.FocusCell(g.Col(), to);
        // True for the column and index sorts; a group sort leaves the flag as FocusCell left it.
        if (keepEntered) g.edit_->Edited = entered;
      } catch (...) {
        if (!unwinding) {
          Finish();
          throw;
        }
      }
      Finish();
    }
    void Finish() {
      // The scratch rows go only after the cursor has left them. The model never received them, so
      // its row count is the size to return to, and the heights are copied back once both counts
      // agree again.
      if (park) g.TStringGrid::SetRowCount(g.model_.RowCount());
      g.SyncHeightsFromModel();
      g.EndUpdate();
      g.Repaint();
    }
  } after{*this, cursor, run != 1};
  // With MoveRowOnSort the cursor waits on the first of the three scratch
  // rows below the grid while the rows move (the row events tell it), and
  // comes back to its row afterwards.
  if (Navigation.MoveRowOnSort) {
    // Set before the rows are added, so the destructor also removes them if the focus change
    // throws.
    after.park = true;
    TStringGrid::SetRowCount(RowCount() + 3);
    // RowCount() already includes the added rows: a grid of 10 rows now has 13, and the cursor
    // goes to row 10, the first scratch row.
    FocusCell(Col(), RowCount() - 3);
  }
  if (run == 0) sorter_.SortByColumn();
  else if (run == 1) sorter_.SortGroups();
  else sorter_.SortByIndex();
}

void TExtStringGrid::SortByColumn() { RunSort(0); }
void TExtStringGrid::SortGroups() { RunSort(1); }
void TExtStringGrid::SortByIndex() { RunSort(2); }

// ---- clipboard ------------------------------------------------------------------------

void TExtStringGrid::ConfigureClipboard() {
  // Run before each clipboard operation so that the copied settings are current. The callbacks
  // take displayed column numbers and translate them with RealColIndex, which keeps hidden or
  // moved columns out of the clipboard code.
  TGridClipboard& c = clipboard_;
  c.Editing = (Options() & goEditing) != 0;
  c.AllowClipboardAlways = Navigation.AllowClipboardAlways;
  c.AllowClipboardRowGrow = Navigation.AllowClipboardRowGrow;
  c.AllowClipboardColGrow = Navigation.AllowClipboardColGrow;
  c.AllowSmartClipboard = Navigation.AllowSmartClipboard;
  c.CopyHTMLTagsToClipboard = Navigation.CopyHTMLTagsToClipboard;
  c.QuoteMultilineClipboard = QuoteMultilineClipboard;
  c.Multilinecells = Multilinecells;
  c.DisjunctRowSelect = MouseActions.DisjunctRowSelect;
  c.FloatFormat = FloatFormat;
  c.ColCount = [this] { return ColCount(); };
  c.RowCount = [this] { return RowCount(); };
  c.RealColIndex = [this](int col) { return RealColIndex(col); };
  c.CellIsEditable = [this](int col, int row) { return CellIsEditable(RealColIndex(col), row); };
  c.SetColCount = [this](int n) { SetColCount(n); };
  c.SetRowCount = [this](int n) { SetRowCount(n); };
  c.GetCell = [this](int col, int row) { return Cells(RealColIndex(col), row); };
  c.SetCell = [this](int col, int row, const std::string& text) { SetCells(RealColIndex(col), row, text); };
  // Without a RichTextToPlain handler the text passes through unconverted.
  c.RichToPlain = [this](const std::string& rtf) { return RichTextToPlain ? RichTextToPlain(rtf) : rtf; };
  c.PasteDone = [this](TGridCoord origin, const TGridRect& r, bool wasCopy) { PasteDone(origin, r, wasCopy); };
  c.CellsChanged = [this](const TGridRect& r) { CellsChanged(r); };
  model_.FixedRows = FixedRows();
}

void TExtStringGrid::CopyRangeToClipboard(const TGridRect& range) {
  ConfigureClipboard();
  const std::string text = clipboard_.RangeText(range);
  auto* data = new QMimeData;
  data->setText(ToQ(text));
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  // Must follow the plain text, which the call reads back from the clipboard. Only the range's top
  // left cell is offered as RTF.
  if (Navigation.AllowRTFClipboard) CopyRTFCellToClipboard(range.Left, range.Top);
}

void TExtStringGrid::CopyRTFCellToClipboard(int col, int row) {
  const std::string text = Cells(RealColIndex(col), row);
  // A cell without an opening brace followed by a backslash is not taken as RTF, and the clipboard
  // stays as it is.
  if (text.find("{\\") == std::string::npos) return;
  // The plain text stays alongside.
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  auto* data = new QMimeData;
  // The text is copied over before setMimeData replaces the object it comes from.
  if (now != nullptr && now->hasText()) data->setText(now->text());
  data->setData(kRichTextMime, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  QGuiApplication::clipboard()->setMimeData(data);
}

void TExtStringGrid::CopySelectionToClipboard() {
  TGridRect range = Selection();
  if (MouseActions.DisjunctRowSelect) {
    // The range stretches from the first marked row to the last, keeping the selection's columns:
    // marks on rows 3 and 7 give rows 3 to 7.
    int top = -1, bottom = -1;
    for (int r = 0; r < RowCount(); ++r)
      if (model_.RowSelected(r)) {
        if (top < 0) top = r;
        bottom = r;
      }
    // With no row marked, neither the clipboard nor LastActionWasCopy changes.
    if (top < 0) return;
    range.Top = top;
    range.Bottom = bottom;
  }
  CopyRangeToClipboard(range);
  clipboard_.LastActionWasCopy = true;
}

void TExtStringGrid::CutSelectionToClipboard() {
  CopySelectionToClipboard();
  if (MouseActions.DisjunctRowSelect) {
    // Starts below the fixed rows, so a marked header row is copied but not cleared.
    for (int r = FixedRows(); r < RowCount(); ++r)
      if (model_.RowSelected(r)) ClearRows(r, 1);
  } else {
    const TGridRect s = Selection();
    // Cells that are not editable keep their text, though it was copied, unless
    // AllowClipboardAlways is set.
    for (int r = s.Top; r <= s.Bottom; ++r)
      for (int c = s.Left; c <= s.Right; ++c)
        if (Navigation.AllowClipboardAlways || CellIsEditable(RealColIndex(c), r)) SetCells(RealColIndex(c), r, {});
  }
  // Comes last because the copy above has just set the flag to true.
  clipboard_.LastActionWasCopy = false;
}

int TExtStringGrid::PasteText(int col, int row, const std::string& text) {
  ConfigureClipboard();
  return clipboard_.PasteText(col, row, text);
}

int TExtStringGrid::PasteFromClipboard(int col, int row) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return 0;
  // RTF takes precedence over plain text and fills a single cell. It returns 0, as does an empty
  // clipboard, since no fields were split out.
  if (Navigation.AllowRTFClipboard && data->hasFormat(kRichTextMime)) {
    if (CellIsEditable(RealColIndex(col), row)) SetCells(RealColIndex(col), row, data->data(kRichTextMime).toStdString());
    return 0;
  }
  if (!data->hasText()) return 0;
  return PasteText(col, row, FromQ(data->text()));
}

void TExtStringGrid::PasteSelectionFromClipboard() {
  // Taken before the paste, so the fill works from the selection the user made even if pasting
  // changes it.
  const TGridRect s = Selection();
  const int fields = PasteFromClipboard(s.Left, s.Top);
  // Needed here too, as PasteFromClipboard configures the clipboard only when it reaches
  // PasteText.
  ConfigureClipboard();
  clipboard_.SmartFill(fields, s);
  Repaint();
}

// ---- import -------------------------------------------------------------------------------

void TExtStringGrid::ConfigureImporter() {
  TGridImporter& i = importer_;
  i.Delimiter = Delimiter;
  i.TildeLineBreaks = TildeLineBreaks;
  i.IncludeFixedCells = IncludeFixedCells;
  i.OemConvert = OemConvert;
  i.FixedCols = FixedCols();
  model_.FixedRows = FixedRows();
  i.SetColCount = [this](int n) { SetColCount(n); };
  i.SetRowCount = [this](int n) { SetRowCount(n); };
  i.ColCount = [this] { return ColCount(); };
  i.OnFileProgress = OnFileProgress;
  // Pending events are handled during an import, so user actions can reach the grid, and even
  // start another import, before the first one ends.
  i.ProcessMessages = [] { qx::ProcessMessages(); };
  i.Hourglass = [](bool on) { SetBusyCursor(on); };
  i.CellsChanged = [this](const TGridRect& r) {
    Repaint();
    CellsChanged(r);
  };
  i.LoadDone = [this] { LoadDone(); };
  i.ServerFactory = SpreadsheetServer;
}

void TExtStringGrid::ImportCSV(const std::string& fileName, bool append) {
  // Another import may be running (the host pumps): the importer refuses
  // it before anything here changes.
  if (importer_.Importing()) {
    importer_.ImportCSV(fileName, append);
    return;
  }
  ConfigureImporter();
  importer_.ImportCSV(fileName, append);
}

void TExtStringGrid::LoadFromCSV(const std::string& fileName) { ImportCSV(fileName, false); }

void TExtStringGrid::ImportXLS(const std::string& fileName, const std::string& sheetName) {
  // A running import keeps the settings it began with; the call still goes to the importer, which
  // decides on it.
  if (!importer_.Importing()) ConfigureImporter();
  importer_.ImportXLS(fileName, sheetName);
}

void TExtStringGrid::LoadFromXLS(const std::string& fileName) { ImportXLS(fileName, {}); }

}  // namespace qx::grid
