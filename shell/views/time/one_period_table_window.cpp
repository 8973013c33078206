/*
 * Draws the series of a time view as a table of cells on a paint box and lets the user change a
 * value at the model date. SetupTable derives the row and column counts, FormResize turns them
 * into cell sizes, and PaintGrid draws each cell from the texts CellTexts gathers afresh, so a
 * repaint is enough to show new values. A left click sets Col and Row, and both the value entry
 * and the menu's Edit Variable work on that cell. SeriesOfCell ties cells to series for drawing
 * and editing alike.
 */
#include "shell/views/time/one_period_table_window.h"

#include <algorithm>

#include "engine/engine_host.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/ui/message_boxes.h"
#include "shell/views/time/time_view.h"

namespace qx::shell {

// Kind is tested before Role, so a constant or string is tagged as such whatever role it carries.
std::string RoleTag(const engine::VariableObjectX& v) {
  if (v.Kind == engine::VariableKind::Constant) return "constant";
  if (v.Kind == engine::VariableKind::String) return "string";
  switch (v.Role) {
    case 1: return "endog";
    case 2: return "exog";
    case 3: return "errorterm";
    case 4: return "latentvar";
    default: return "n.a.";
  }
}

TTgf3Form::TTgf3Form(TGraphObjectX* view) : TViewForm(view, 435, 300) {
  Box2 = new TPaintBox(Client());
  Box2->OnPaint = [this] { PaintTitle(Box2->Canvas(), Width()); };
  Box2->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    FrameMouseDown(Box2, b, x, y);
  };
  Box2->OnMouseMove = [this](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) { FrameMouseMove(b, x, y); };

  Grid3 = new TPaintBox(Client());
  Grid3->SetColor(clWindow);
  Grid3->OnPaint = [this] { PaintGrid(); };
  Grid3->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    if (b != Qt::LeftButton) return;
    // A cell takes its width plus one pixel of grid line: with a width of 64, x = 130 falls in
    // column 130 / 65 = 2. A click in the margin beyond the last cell counts as the last column or
    // row.
    SelectCell(std::min(colCount_ - 1, x / std::max(1, colWidth_ + 1)),
               std::min(rowCount_ - 1, y / std::max(1, rowHeight_ + 1)));
    Grid3Click();
  };
  Grid3->OnMouseMove = [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
    // No button is passed on, so moving with a button held over the grid looks like plain movement
    // to the frame code.
    FrameMouseMove(Qt::NoButton, x, y);
  };

  RepeatBtn = NewRepeatButton(Client());
  RepeatBtn->OnClick = [this] { RepeatBtnClick(); };

  ExtQueryDialog1.Caption = "Enter value:";
  ExtQueryDialog1.EditType = etFloat;
  ExtQueryDialog1.Precision = 4;
  ExtQueryDialog1.EditAlign = eaRight;
  ExtQueryDialog1.Signed = true;
  ExtQueryDialog1.CanUndo = false;

  BuildCommonMenu("Clipboard");
  PopupMenu1->Items()->Add("Edit Variable", [this] { EditVariable1Click(); });
  OnResize = [this] { FormResize(); };
  FormResize();
}

TGraphObjectX* TTgf3Form::Graph() const { return static_cast<TGraphObjectX*>(view_); }

void TTgf3Form::Activated() {
  if (entryAwaitsActivation_) {
    entryAwaitsActivation_ = false;
    return;
  }
  RepeatBtn->hide();
}

void TTgf3Form::FormResize() {
  Box2->SetBounds(0, 0, ClientWidth(), ClientHeight());
  const int w = ClientWidth();
  const int h = std::max(1, ClientHeight() - 22);
  Grid3->SetBounds(0, 18, w, h);
  // The one-pixel lines and a small margin are taken off before dividing: height 200 and 3 rows
  // give (200 - 3 - 4) / 3 = 64. The counts must be at least 1, which their initial values and
  // SetupTable ensure.
  rowHeight_ = std::max(1, (h - rowCount_ - 4) / rowCount_);
  colWidth_ = std::max(1, (w - colCount_ - 5) / colCount_);
  RepeatBtn->raise();
  Grid3->Repaint();
}

void TTgf3Form::SetupTable() {
  TGraphObjectX* g = Graph();
  if (g == nullptr) return;
  colCount_ = std::max(1, g->Columns);
  // Rounds up so that a partly filled last row counts: 7 series in 3 columns give (7 - 1) / 3 + 1
  // = 3 rows.
  rowCount_ = std::max(1, (g->SeriesCount() - 1) / colCount_ + 1);
  if (g->SeriesCount() == 0) rowCount_ = 1;
  // The cell sizes depend on the new counts, so they are worked out again here; this repaints the
  // grid too.
  FormResize();
  GlobalTracer->SendRect("TGF3 " + g->ShortName, TRect{Left(), Top(), Left() + Width(), Top() + Height()});
  SetCaption(ChildOfMain() ? g->ShortName : " ");
}

void TTgf3Form::UpdateTable() {
  RepeatBtn->hide();
  Grid3->Repaint();
}

// Series fill the table row by row: with 3 columns, column 1 of row 2 is series 1 + 2 * 3 = 7. The
// unused cells at the end of the last row give -1.
int TTgf3Form::SeriesOfCell(int col, int row) const {
  const TGraphObjectX* g = Graph();
  if (g == nullptr || col < 0 || row < 0 || col >= colCount_) return -1;
  const std::int64_t i = std::int64_t{col} + std::int64_t{row} * colCount_;
  if (i >= g->SeriesCount()) return -1;
  return static_cast<int>(i);
}

// Leaves one pixel between neighbours, where the background painted by PaintGrid shows as the grid
// line. The mouse handler divides by the same pitch, so the two must agree.
TRect TTgf3Form::CellRect(int col, int row) const {
  const int x = col * (colWidth_ + 1);
  const int y = row * (rowHeight_ + 1);
  return {x, y, x + colWidth_, y + rowHeight_};
}

// Keeps the current cell inside the table as it is now. If SetupTable shrinks the table later,
// SeriesOfCell answers -1 for a cell left outside.
void TTgf3Form::SelectCell(int col, int row) {
  Col = std::clamp(col, 0, colCount_ - 1);
  Row = std::clamp(row, 0, rowCount_ - 1);
}

void TTgf3Form::PaintGrid() {
  TCanvas& c = Grid3->Canvas();
  c.Brush.Style = bsSolid;
  c.Brush.Color = clBtnShadow;
  c.FillRect(c.ClipRect());
  for (int r = 0; r < rowCount_; ++r)
    for (int col = 0; col < colCount_; ++col) DrawCell3(col, r, CellRect(col, r));
}

TTgf3Form::TCellTexts TTgf3Form::CellTexts(int col, int row) const {
  TCellTexts t;
  const int i = SeriesOfCell(col, row);
  const TGraphObjectX* g = Graph();
  if (i < 0 || g == nullptr) return t;
  const engine::ListObject* e = g->SeriesEntry(i);
  const engine::VariableObjectX* v = g->SeriesVariable(i);
  if (e == nullptr || v == nullptr) return t;
  t.Label = engine::FormatSeriesRef(v->Description, e->TimeTransform, e->ScaleTransform, e->Lag, e->BaseTransform,
                                    false)
                .substr(0, 60);
  t.Tag = RoleTag(*v);
  t.Value = engine::EvalSeriesRef(v, engine::ModelDate, e->TimeTransform, e->ScaleTransform, e->Lag, e->BaseTransform)
                .Text.substr(0, 60);
  return t;
}

void TTgf3Form::DrawCell3(int col, int row, const TRect& r) {
  TCanvas& c = Grid3->Canvas();
  c.Brush.Style = bsSolid;
  c.Brush.Color = clWindow;
  c.FillRect(r);
  const TCellTexts t = CellTexts(col, row);
  // The cell has been filled by now, so an empty one appears as plain window background.
  if (t.Label.empty() && t.Tag.empty()) return;
  c.Brush.Style = bsClear;
  c.Font.Name = "Arial";
  c.Font.Height = -13;
  c.Font.Style = fsBold;
  c.Font.Orientation = 0;
  c.Font.Color = clWindowText;
  c.TextRect(r, r.Left + 2, r.Top + 2, t.Label);
  // Font.Height is negative, so adding it moves the tag up from the lower edge: with r.Bottom at
  // 100 its top is 100 - 5 - 13 = 82.
  c.TextRect(r, r.Left + c.TextWidth(t.Label) + 6, r.Bottom - 5 + c.Font.Height, t.Tag);
  c.TextRect(r, r.Right - c.TextWidth(t.Value) - 2, r.Top + 2, t.Value);
}

void TTgf3Form::Grid3Click() {
  if (!isActiveWindow()) entryAwaitsActivation_ = true;
  RepeatBtn->show();
  RepeatBtn->raise();
  TGraphObjectX* g = Graph();
  const int i = SeriesOfCell(Col, Row);
  if (g == nullptr || i < 0) return;
  engine::VariableObjectX* v = g->SeriesVariable(i);
  if (v == nullptr) return;
  // The entry works on the variable's own value, not on the transformed or lagged one the cell may
  // show.
  ExtQueryDialog1.Text = FloatToStr(v->ValueAt(engine::ModelDate));
  if (ExtQueryDialog1.Execute() == 1) {
    double x = 0.0;
    // Text that is no number leaves the value unchanged.
    if (TryStrToFloat(ExtQueryDialog1.Text, x)) v->SetValue(engine::ModelDate, x);
  }
  GlobalTracer->SendFloat("TGF3 " + v->ShortName, v->ValueAt(engine::ModelDate));
  // An activation taken while the box was up hid the button: the entry shows it.
  if (isActiveWindow()) entryAwaitsActivation_ = false;
  RepeatBtn->show();
  RepeatBtn->raise();
  Grid3->Repaint();
}

// Works on the cell chosen last; a right click on the grid does not move Col and Row.
void TTgf3Form::EditVariable1Click() {
  RepeatBtn->show();
  RepeatBtn->raise();
  TGraphObjectX* g = Graph();
  const int i = SeriesOfCell(Col, Row);
  if (g == nullptr || i < 0) return;
  if (engine::VariableObjectX* v = g->SeriesVariable(i)) v->Specify();
}

void TTgf3Form::RepeatBtnClick() { RepeatComputation(*RepeatBtn); }

void TTgf3Form::CopyNumbersToClipboard() {
  if (Graph() != nullptr) CopyViewNumbersToClipboard(*Graph());
}

void TTgf3Form::CopyNumbersToFile() {
  if (Graph() != nullptr) CopyViewNumbersToFile(*Graph());
}

}  // namespace qx::shell
