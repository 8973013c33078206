/*
 * Puts the series of a time view into an editable string grid and carries typed numbers back to
 * the engine's variables. SetupGrid writes the headers first, then fills the rows period by period
 * through ShowPeriod and ShowSeriesCell or, with ByCase set, from the table that LoadCases reads.
 * Edits come in through the grid's events and pass EditedVariable, which turns away text that is
 * no number and columns that show a transformed series. Time mode stores a number at the row's
 * period, case mode at the model date. ColumnMap links loading and saving, since SaveData1Click
 * writes the grid columns that LoadCases matched.
 */
#include "shell/views/time/data_grid_window.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "shell/views/time/data_table.h"
#include "shell/views/time/time_view.h"

namespace qx::shell {

namespace {

// The width is a minimum: text that is already as long comes back whole, never cut.
std::string PadLeft(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

TTgf2Form::TTgf2Form(TGraphObjectX* view) : TViewForm(view, 435, 300) {
  Box2 = new TPaintBox(Client());
  Box2->OnPaint = [this] { GraphPaint2(); };
  Box2->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    FrameMouseDown(Box2, b, x, y);
  };
  Box2->OnMouseMove = [this](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) { FrameMouseMove(b, x, y); };

  Grid2 = new TStringGrid(Client());
  // Column 0 holds the period or case number, so series k sits in grid column k + 1 throughout.
  Grid2->SetColCount(kGridSeriesColumns + 1);
  Grid2->SetRowCount(2);
  Grid2->SetFixedCols(1);
  Grid2->SetFixedRows(1);
  Grid2->SetDefaultColWidth(50);
  Grid2->SetDefaultRowHeight(14);
  Grid2->SetOptions(kDefaultGridOptions | goColSizing | goColMoving | goEditing);
  TFont f;
  f.Name = "Arial";
  f.SetSize(8);
  Grid2->SetFont(f);
  Grid2->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives the point in viewport coordinates, while the menu is placed by screen
  // coordinates.
  QObject::connect(Grid2, &QWidget::customContextMenuRequested, Grid2, [this](const QPoint& p) {
    QPoint g = Grid2->viewport()->mapToGlobal(p);
    PopupMenu1->Popup(g.x(), g.y());
  });
  Grid2->OnSetEditText = [this](int col, int row, const std::string& text) { Grid2SetEditText(col, row, text); };
  // A typed number shows as its variable shows it once the cell is left
  // (111 becomes 111.00 in a column of two decimals).
  Grid2->OnEditDone = [this](int col, int row) { ShowTypedCell(col, row); };
  Grid2->OnSelectCell = [this](int col, int row, bool& canSelect) {
    // If the handler throws, canSelect keeps the value the grid passed in.
    Guarded([&] { canSelect = Grid2SelectCell(col, row); });
  };

  RepeatBtn = NewRepeatButton(Client());
  RepeatBtn->OnClick = [this] { RepeatBtnClick(); };
  CloseBox = NewCloseBox(Client(), *this);

  BuildCommonMenu("Clipboard");
  SaveData1 = PopupMenu1->Items()->Add("Save Data", [this] { SaveData1Click(); });
  OnResize = [this] { FormResize(); };
  ColumnMap.assign(kMaxTableCells, -1);
  // Comes after the child controls are made, because it dereferences them.
  FormResize();
}

// The constructor takes nothing but a TGraphObjectX, which is what this unchecked cast of view_
// relies on. The pointer can be null, so callers test it.
TGraphObjectX* TTgf2Form::Graph() const { return static_cast<TGraphObjectX*>(view_); }

// Box2 fills the client area and the grid covers it from 18 pixels down to 4 above the bottom, so
// the title strip stays visible. The two buttons overlap that strip and are raised to remain on
// top.
void TTgf2Form::FormResize() {
  Box2->SetBounds(0, 0, ClientWidth(), ClientHeight());
  Grid2->setGeometry(0, 18, ClientWidth(), std::max(0, ClientHeight() - 22));
  RepeatBtn->SetBounds(0, 0, 24, 24);
  RepeatBtn->raise();
  CloseBox->SetBounds(ClientWidth() - 17, 1, 16, 16);
  CloseBox->raise();
}

void TTgf2Form::Activated() {}

std::string TTgf2Form::Cell(int col, int row) const { return Grid2->Cells(col, row); }

void TTgf2Form::SetCell(int col, int row, const std::string& text) { Grid2->SetCells(col, row, text); }

// MapTableColumns rebuilds this form (a blank in front, padded to 8) from a file's header, so both
// must change together or tables no longer match their columns. A null entry or variable gives an
// empty header.
std::string TTgf2Form::SeriesHeader(int k) const {
  const TGraphObjectX* g = Graph();
  const engine::ListObject* e = g != nullptr ? g->SeriesEntry(k) : nullptr;
  const engine::VariableObjectX* v = g != nullptr ? g->SeriesVariable(k) : nullptr;
  if (e == nullptr || v == nullptr) return {};
  return PadLeft(" " + engine::FormatSeriesRef(v->Description, e->TimeTransform, e->ScaleTransform, e->Lag,
                                                e->BaseTransform, e->Selected != 0),
                 8);
}

// Takes a grid column, hence col - 1 for the series. A lag counts as a transformation too, because
// the cell then shows another period's value. A null entry counts as untransformed.
bool TTgf2Form::Transformed(int col) const {
  const TGraphObjectX* g = Graph();
  const engine::ListObject* e = g != nullptr ? g->SeriesEntry(col - 1) : nullptr;
  return e != nullptr &&
         (e->TimeTransform != 0 || e->ScaleTransform != 0 || e->Lag != 0 || e->BaseTransform != 0);
}

void TTgf2Form::SetupGrid() {
  TGraphObjectX* g = Graph();
  GlobalTracer->SendMsg("TGF2 Setup2");
  if (g == nullptr) return;
  // In case mode a repeated call stops here, since clearing the grid and reading the file again
  // would discard edits that were not saved.
  if (g->ByCase && CasesLoaded) return;
  SaveData1->SetVisible(g->ByCase != 0);
  GlobalTracer->SendRect("TGF2 " + g->ShortName, TRect{Left(), Top(), Left() + Width(), Top() + Height()});
  SetCaption(ChildOfMain() ? g->ShortName : " ");

  Grid2->ClearCells();
  // Worked out in 64 bits because the difference of two 32-bit periods can overflow. The 2 stands
  // for the last period itself and the header row: periods 1 to 10 give 11 rows. A reversed range
  // is clamped to the header row alone.
  const std::int64_t rows = std::int64_t{g->LastPeriod} - g->FirstPeriod + 2;
  Grid2->SetRowCount(static_cast<int>(std::clamp<std::int64_t>(rows, 1, engine::kMaxObservations + 1)));
  SetCell(0, 0, g->ByCase ? "case" : "obs");
  for (int k = 0; k < kGridSeriesColumns; ++k) SetCell(k + 1, 0, SeriesHeader(k));
  if (g->ByCase) {
    LoadCases();
  } else {
    // Periods beyond the clamped row count are asked for as well; ShowPeriod ignores them.
    for (std::int32_t p = g->FirstPeriod; p <= g->LastPeriod; ++p) ShowPeriod(p);
  }
  CurrentCaseRow = 1;
  CasesLoaded = 1;
}

void TTgf2Form::ShowPeriod(std::int32_t p) {
  TGraphObjectX* g = Graph();
  if (g == nullptr || g->ByCase) return;
  // Done before the row check, so a period outside the grid hides the button too.
  RepeatBtn->hide();
  const std::int64_t r = std::int64_t{p} - g->FirstPeriod + 1;
  if (r < 1 || r >= Grid2->RowCount()) return;
  const int row = static_cast<int>(r);
  SetCell(0, row, IntText(p, 4));
  for (int k = 0; k < std::min(g->SeriesCount(), kGridSeriesColumns); ++k) ShowSeriesCell(k, p);
}

// The text comes from the evaluated series reference, so transforms and lag are already in it.
// ShowTypedCell relies on the result: true means the cell now holds the variable's text, false
// that nothing was written.
bool TTgf2Form::ShowSeriesCell(int k, std::int32_t p) {
  TGraphObjectX* g = Graph();
  if (g == nullptr || k < 0 || k >= std::min(g->SeriesCount(), kGridSeriesColumns)) return false;
  const std::int64_t row = std::int64_t{p} - g->FirstPeriod + 1;
  const engine::ListObject* e = g->SeriesEntry(k);
  const engine::VariableObjectX* v = g->SeriesVariable(k);
  if (row < 1 || row >= Grid2->RowCount() || e == nullptr || v == nullptr) return false;
  std::string text = engine::EvalSeriesRef(v, p, e->TimeTransform, e->ScaleTransform, e->Lag, e->BaseTransform).Text;
  if (v->Kind == engine::VariableKind::String) text = PadLeft(text, 8);
  SetCell(k + 1, static_cast<int>(row), text);
  return true;
}

void TTgf2Form::ShowTypedCell(int col, int row) {
  TGraphObjectX* g = Graph();
  if (g == nullptr || g->ByCase || row < 1) return;
  // The inverse of the row formula in ShowSeriesCell: with FirstPeriod 20, row 3 is period 22, and
  // 22 - 20 + 1 is row 3 again.
  const auto period = static_cast<std::int32_t>(std::int64_t{g->FirstPeriod} + row - 1);
  if (ShowSeriesCell(col - 1, period)) g->NoteShownValues(period, period);
}

// Runs on each change of the text, so half-typed input such as a lone minus sign is dropped
// without a message. The number test comes before the transform test, so a blank cell in a
// transformed column stays silent. x may be written even when nullptr is returned; callers test
// the pointer first.
engine::VariableObjectX* TTgf2Form::EditedVariable(TGraphObjectX& g, int col, const std::string& text, double& x) {
  GlobalTracer->SendInteger("SetEdit", col);
  if (text.empty() || !TryStrToFloat(text, x)) return nullptr;
  GlobalTracer->SendFloat("SetEdit", x);
  if (Transformed(col)) {
    ShowMessage("XX Cannot modify a transformed variable");
    return nullptr;
  }
  return g.SeriesVariable(col - 1);
}

void TTgf2Form::ApplyCaseCell(int col, const std::string& text) {
  TGraphObjectX* g = Graph();
  if (g == nullptr) {
    GlobalTracer->SendInteger("SetEdit", col);
    return;
  }
  double x = 0.0;
  engine::VariableObjectX* v = EditedVariable(*g, col, text, x);
  if (v == nullptr) return;
  // A constant has to read the same at whatever period it is asked for, so it is written to
  // periods 1 to Nobs; other kinds change at the model date alone. Working and base value are set
  // together, so the case counts as both.
  if (v->Kind == engine::VariableKind::Constant) {
    for (std::int32_t t = 1; t <= engine::Nobs; ++t) {
      v->SetValue(t, x);
      v->SetBaseValue(t, x);
    }
  } else {
    v->SetValue(engine::ModelDate, x);
    v->SetBaseValue(engine::ModelDate, x);
  }
}

void TTgf2Form::Grid2SetEditText(int col, int row, const std::string& text) {
  TGraphObjectX* g = Graph();
  if (g == nullptr) return;
  if (g->ByCase) {
    ApplyCaseCell(col, text);
    return;
  }
  double x = 0.0;
  engine::VariableObjectX* v = EditedVariable(*g, col, text, x);
  if (v == nullptr) return;
  const auto period = static_cast<std::int32_t>(std::int64_t{g->FirstPeriod} + row - 1);
  // The base value stays as it is here, unlike in case mode.
  v->SetValue(period, x);
  g->NoteShownValues(period, period);  // the cell now shows the typed value
  RepeatBtn->show();
  RepeatBtn->raise();
}

bool TTgf2Form::Grid2SelectCell(int col, int row) {
  TGraphObjectX* g = Graph();
  if (g == nullptr) return true;
  if (row == 0) {
    ShowMessage("row 0");
    return true;
  }
  // Columns right of the last series have nothing to edit, and selecting one does not switch the
  // case either.
  if (col > g->SeriesCount()) return true;
  if (g->ByCase && row != CurrentCaseRow) {
    GlobalTracer->SendInteger("New Row", row);
    // The mark moves from the old row to the new one, then the new row's cells are written to
    // their variables. A cell that holds no number leaves its variable as it was.
    SetCell(0, CurrentCaseRow, IntToStr(CurrentCaseRow));
    SetCell(0, row, IntToStr(row) + " **");
    for (int c = 1; c <= kGridSeriesColumns; ++c) ApplyCaseCell(c, Cell(c, row));
    CurrentCaseRow = row;
  }
  // Tested after the case switch, so a click in a transformed column still changes the case
  // although the cell itself is refused.
  if (Transformed(col)) {
    ShowMessage("Cannot modify a transformed variable");
    return false;
  }
  return true;
}

void TTgf2Form::LoadCases() {
  TGraphObjectX* g = Graph();
  if (g == nullptr) return;
  engine::FetchedDocument doc = engine::FetchDocument(engine::ModelDirectory + g->Description + ".dat",
                                                      engine::ModelDirectory, engine::ArcFileName, engine::AppKey);
  if (doc.Data.empty()) return;
  // The limit is the grid's row count with the header row included, so each parsed line has a row
  // to go to.
  const std::vector<TTableLine> lines = ParseDataTable(doc.Data, static_cast<std::size_t>(Grid2->RowCount()));
  if (lines.empty()) return;
  std::vector<std::string> headers;
  // Read back from the grid, so SetupGrid must have written the headers before this runs.
  for (int c = 1; c <= kGridSeriesColumns; ++c) headers.push_back(Cell(c, 0));
  std::vector<int> map = MapTableColumns(lines[0], headers);
  ColumnMap.assign(kMaxTableCells, -1);
  for (std::size_t i = 0; i < map.size() && i < ColumnMap.size(); ++i) {
    ColumnMap[i] = map[i];
    std::string t = " " + lines[0][i];
    if (t.size() < 8) t.insert(0, 8 - t.size(), ' ');
    GlobalTracer->SendInteger(t, map[i]);
  }
  for (std::size_t j = 1; j < lines.size(); ++j) {
    const int row = static_cast<int>(j);
    SetCell(0, row, IntToStr(row) + (row == 1 ? " **" : ""));
    // A line may be longer or shorter than the header line. Cells whose column matched no series
    // are skipped, so a later save does not write them.
    for (std::size_t i = 0; i < lines[j].size() && i < ColumnMap.size(); ++i)
      if (ColumnMap[i] >= 1) SetCell(ColumnMap[i], row, lines[j][i]);
  }
  // Row 1 is the current case from the start, and Grid2SelectCell applies a row only when it
  // differs from the current one, so its values are written here.
  for (int c = 1; c <= kGridSeriesColumns; ++c) ApplyCaseCell(c, Cell(c, 1));
}

void TTgf2Form::SaveData1Click() {
  TGraphObjectX* g = Graph();
  if (g == nullptr) return;
  // A set, because two table columns can map to the same grid column, which is then written once.
  // The order becomes the grid's: a map of 3, -1, 1 saves columns 1 and 3.
  std::set<int> columns;
  for (int c : ColumnMap)
    if (c >= 1) columns.insert(c);
  std::vector<TTableLine> rows;
  // Row 0 is included, so the file gets the header line that the next load matches against.
  for (int r = 0; r < Grid2->RowCount(); ++r) {
    TTableLine line;
    for (int c : columns) line.push_back(Cell(c, r));
    rows.push_back(std::move(line));
  }
  const std::string text = DataTableText(rows);
  const std::string path = engine::ModelDirectory + g->Description + ".dat";
  // The model file names the view, not the place: the data stays in the
  // model's folder. The path is taken as the system opens it (links first,
  // then ".."), and exactly that path is written.
  const std::optional<std::string> target = ResolveInside(path, engine::ModelDirectory);
  if (!target) {
    ShowError("Cannot write the file " + path + ": it lies outside the model folder " + engine::ModelDirectory + ".");
    return;
  }
  try {
    WriteFileBytes(*target, text);
  } catch (const EStreamError& e) {
    ShowError(e.what());  // the old file stays as it was
  }
}

void TTgf2Form::RepeatBtnClick() { RepeatComputation(*RepeatBtn); }

void TTgf2Form::GraphPaint2() { PaintTitle(Box2->Canvas(), Width()); }

void TTgf2Form::CopyNumbersToClipboard() {
  if (Graph() != nullptr) CopyViewNumbersToClipboard(*Graph());
}

void TTgf2Form::CopyNumbersToFile() {
  if (Graph() != nullptr) CopyViewNumbersToFile(*Graph());
}

}  // namespace qx::shell
