// The grid's keys, focus, validation, timer, wheel and panning.
#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

#include "grid/ext_string_grid.h"
#include "grid/grid_text_editor.h"
#include "platform/core/format_settings.h"
#include "platform/core/text.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

namespace {

bool IsArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right; }

bool IsNavigation(int key) {
  return IsArrow(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End ||
         key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// The pan cursors of the program's resources, drawn once: 8000 neutral,
// 8001 down, 8002 left, 8003 right, 8004 up, 8005 up-right, 8006 up-left,
// 8007 down-right, 8008 down-left. A dot in the middle with an arrow head
// for each direction it shows.
int PanCursorId(int dx, int dy) {
  if (dx == 0 && dy == 0) return 8000;
  if (dx == 0) return dy > 0 ? 8001 : 8004;
  if (dy == 0) return dx < 0 ? 8002 : 8003;
  if (dy < 0) return dx > 0 ? 8005 : 8006;
  return dx > 0 ? 8007 : 8008;
}

void DrawArrowHead(QPainter& p, QPointF tip, QPointF dir) {
  const QPointF side(-dir.y(), dir.x());
  QPainterPath path;
  path.moveTo(tip);
  path.lineTo(tip - dir * 6 + side * 5);
  path.lineTo(tip - dir * 6 - side * 5);
  path.closeSubpath();
  p.fillPath(path, Qt::black);
}

const QCursor& PanCursor(int id) {
  static std::map<int, QCursor> cursors;
  auto it = cursors.find(id);
  if (it != cursors.end()) return it->second;
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 16), 3, 3);
  static const int kDirs[9][2] = {{0, 0}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
  const int dx = kDirs[id - 8000][0], dy = kDirs[id - 8000][1];
  if (dx == 0 && dy == 0) {
    for (const auto& d : {QPointF(0, -1), QPointF(0, 1), QPointF(-1, 0), QPointF(1, 0)})
      DrawArrowHead(p, QPointF(16, 16) + d * 14, d);
  } else {
    const double len = std::hypot(dx, dy);
    const QPointF d(dx / len, dy / len);
    DrawArrowHead(p, QPointF(16, 16) + d * 14, d);
  }
  p.end();
  return cursors.emplace(id, QCursor(pm, 16, 16)).first->second;
}

}  // namespace

// The origin marks "INTLI1" (both directions), "INTLI2" (horizontal) and
// "INTLI3" (vertical): 32 x 32, arrows round a circle on a background whose
// colour (that of pixel (0, 0)) is transparent.
const QPixmap& TExtStringGrid::PanOriginMark(TIntelliPan pan) {
  static std::map<int, QPixmap> marks;
  const int key = static_cast<int>(pan);
  auto it = marks.find(key);
  if (it != marks.end()) return it->second;
  QImage img(32, 32, QImage::Format_ARGB32);
  const QColor background(255, 0, 255);
  img.fill(background);
  {
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15.5, 15.5), 5, 5);
    const bool vertical = pan != TIntelliPan::ipHorizontal;
    const bool horizontal = pan != TIntelliPan::ipVertical;
    if (vertical) {
      DrawArrowHead(p, QPointF(16, 2), QPointF(0, -1));
      DrawArrowHead(p, QPointF(16, 30), QPointF(0, 1));
    }
    if (horizontal) {
      DrawArrowHead(p, QPointF(2, 16), QPointF(-1, 0));
      DrawArrowHead(p, QPointF(30, 16), QPointF(1, 0));
    }
  }
  // The colour of pixel (0, 0) is the transparent one.
  const QRgb transparent = img.pixel(0, 0);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == transparent) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  return marks.emplace(key, QPixmap::fromImage(img)).first->second;
}

// ---- keys ------------------------------------------------------------------------------------

void TExtStringGrid::keyPressEvent(QKeyEvent* e) {
  // Letters typed on while a pop-up editor comes up reach the grid's window
  // until the window system has made the pop-up active: they are its
  // control's, after the first, in the order typed.
  if (linkForm_ != nullptr && linkForm_->isVisible() && EditLink != nullptr && EditLink->PopupForm == linkForm_ &&
      !e->text().isEmpty() && e->text()[0].isPrint() &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    if (QWidget* control = EditLink->GetEditControl()) {
      QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
      QCoreApplication::sendEvent(control, &copy);
      return;
    }
  }
  int key = e->key();
  edit_->RefusedCell = QPoint(-1, -1);
  if (OnKeyDown) {
    OnKeyDown(key, e->modifiers());
    if (key == 0) return;
  }
  if (edit_->Panning) {
    EndPanning();
    return;
  }
  const TGridCoord before{Col(), Row()};
  Guarded([&] { KeyDownSteps(e); });
  if ((Col() != before.X || Row() != before.Y) && OnClick) OnClick();
}

void TExtStringGrid::KeyDownSteps(QKeyEvent* e) {
  TEditState& ed = *edit_;
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier, alt = mods & Qt::AltModifier;
  const TGridRect selBefore = Selection();

  // 1. Navigation by the base grid (a hidden selection shows again).
  if (IsNavigation(key)) {
    UnHideSelection();
    TStringGrid::keyPressEvent(e);
    const TGridRect now = Selection();
    if (selectionRectangle_ && (now.Left != selBefore.Left || now.Top != selBefore.Top || now.Right != selBefore.Right ||
                                now.Bottom != selBefore.Bottom))
      Repaint();
  }
  // 2. Space toggles a check box.
  if (key == Qt::Key_Space && !ctrl) {
    const int real = RealCol();
    if (real < model_.ColCount() && model_.HasCheckBox(real, Row())) {
      if (Options() & goEditing) {
        bool can = true;
        CanEditCell(real, Row(), can);
        if (can) {
          model_.ToggleCheckBox(real, Row());
          bool state = false;
          model_.CheckBoxState(real, Row(), state);
          RepaintCell(Col(), Row());
          if (OnCheckBoxClick) OnCheckBoxClick(Col(), Row(), state);
        }
      }
      return;
    }
  }
  // 3. The clipboard shortcuts.
  if (Navigation.AllowClipboardShortCuts) {
    const auto run = [](const std::function<void(bool&)>& ask, const std::function<void()>& op) {
      bool allow = true;
      if (ask) ask(allow);
      if (allow && op) op();
    };
    if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) return run(OnClipboardCut, Operations.CutToClipboard);
    if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert))
      return run(OnClipboardPaste, Operations.PasteFromClipboard);
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_Insert)) return run(OnClipboardCopy, Operations.CopyToClipboard);
  }
  // 4. Insert adds a row.
  if (key == Qt::Key_Insert && !ctrl && !shift && !alt && Navigation.AllowInsertRow) {
    bool can = true;
    if (OnCanInsertRow) OnCanInsertRow(Row(), can);
    if (can && Operations.InsertRows) {
      if (Navigation.InsertPosition == TInsertPosition::pInsertAfter) {
        Operations.InsertRows(Row() + 1, 1);
        if (OnAutoInsertRow) OnAutoInsertRow(Row() + 1);
        FocusCell(Col(), Row() + 1);
      } else {
        Operations.InsertRows(Row(), 1);
        if (OnAutoInsertRow) OnAutoInsertRow(Row());
      }
    }
    return;
  }
  // 5. Row marks follow Up and Down.
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && MouseActions.DisjunctRowSelect) {
    if (!shift && !ctrl) {
      model_.ClearRowSelect();
      model_.SetRowSelected(Row(), true);
    } else if (shift) {
      const TGridRect s = Selection();
      model_.SelectionToRowSelect(s.Top, s.Bottom, true);
    } else {
      model_.SetRowSelected(Row(), true);
    }
    Repaint();
  }
  // 6. Space flips the current row's mark.
  if (key == Qt::Key_Space && MouseActions.DisjunctRowSelect) {
    model_.SetRowSelected(Row(), !model_.RowSelected(Row()));
    RepaintRow(Row());
    return;
  }
  // 7. Delete removes the current row; the only data row is emptied.
  // Delete without Alt; with Shift too when Shift+Delete is no clipboard key.
  if (key == Qt::Key_Delete && !alt && Navigation.AllowDeleteRow) {
    const int dataRows = RowCount() - FixedRows() - fixedFooters_;
    if (dataRows > 0) {
      bool can = true;
      const int row = Row();
      if (OnCanDeleteRow) OnCanDeleteRow(row, can);
      if (can) {
        if (dataRows == 1) {
          if (Operations.ClearRows) Operations.ClearRows(row, 1);
        } else if (Operations.RemoveRows) {
          Operations.RemoveRows(row, 1);
        }
        if (OnAutoDeleteRow) OnAutoDeleteRow(row);
      }
    }
    return;
  }
  // 8. Tab goes round the normal cells (TabRange): past the fixed columns
  // at the right and the fixed footers, in step 1.
  if (IsNavigation(key)) return;

  // Characters: Esc, Enter and typed ones.
  if (key == Qt::Key_Escape) {
    char k = 27;
    KeyPress(k, false);
    TStringGrid::keyPressEvent(e);
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    char k = '\r';
    KeyPress(k, false);
    if (k != 0 && !CellHasToggle(Col(), Row())) TStringGrid::keyPressEvent(e);
    return;
  }
  QString t = e->text();
  if (t.isEmpty() || ctrl || !(t[0] == QChar('\b') || t[0].isPrint())) {
    TStringGrid::keyPressEvent(e);
    return;
  }
  // The keypad's full stop types the locale's decimal separator.
  if (t == "." && (mods & Qt::KeypadModifier) && ExcelStyleDecimalSeparator)
    t = QString(QChar(CurrentFormatSettings().DecimalSeparator));
  char ch = static_cast<char>(t[0].toLatin1());
  if (OnKeyPress && ch != '\b') {
    OnKeyPress(ch);
    if (ch == 0) return;
    t = QString(QChar(static_cast<unsigned char>(ch)));
  }
  if (Options() & goEditing) {
    // The character starts the editor and is handed to it.
    ed.PendingChar = t;
    ed.PendingKey = key;
    if (!CellHasToggle(Col(), Row())) {
      ShowEditor();
      if (EditorMode()) HandOnTypedKey(TextEditor(), mods);
    }
    ed.PendingChar.clear();
    return;
  }
  KeyPress(ch, false);
}

void TExtStringGrid::keyReleaseEvent(QKeyEvent* e) {
  int key = e->key();
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || IsArrow(key) ||
      key == Qt::Key_Insert || key == Qt::Key_Delete)
    edit_->LookupText.clear();
  if (OnKeyUp) OnKeyUp(key, e->modifiers());
  if (key == 0) return;
  TStringGrid::keyReleaseEvent(e);
  // Shift+Tab comes as a key of its own: it goes on in the editor as Tab does.
  const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
  if (Navigation.AlwaysEdit && (IsArrow(key) || (tab && (Options() & goTabs)))) ShowEditor();
}

void TExtStringGrid::EditorKeyToGrid(int key, Qt::KeyboardModifiers shift) {
  TEditState& ed = *edit_;
  ed.KeyReturn = true;
  HideCellEditor();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || IsArrow(key)) {
    QKeyEvent down(QEvent::KeyPress, key, shift);
    keyPressEvent(&down);
  }
  const bool always = Navigation.AlwaysEdit;
  Navigation.AlwaysEdit = false;
  setFocus();
  Navigation.AlwaysEdit = always;
  ed.KeyReturn = false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) AdvanceCell(Col(), Row(), true, true, false);
}

bool TExtStringGrid::TabFromEditor(QEvent* e) {
  if (!IsTabKey(e)) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  TEditState& ed = *edit_;
  Guarded([&] {
    // The application's editor link does not end its edit as its control
    // loses the keys: its value goes into the cell here, as its completion
    // puts it there.
    if (ed.EditorShown && ed.Kind == ekCustom) PutLinkValue();
    if (Options() & goTabs) {
      // The grid takes the key: an editor control ends first; the text
      // editor goes on in the cell the grid moves to.
      if (ed.EditorShown)
        EditorKeyToGrid(k->key(), k->modifiers());
      else
        EditorKey(k);
      return;
    }
    // The editors, made when first needed, stand last in the window's focus
    // order: their own step would go round to the window's first stop, or to
    // the window itself, instead of the control beside the grid.
    const bool forward = TabForward(e);
    if (QWidget* next = ControlBeside(forward)) {
      // An editor control losing the focus puts its value into the cell; the
      // rich-text editor and an editor link stay open without it, and end here.
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      if (ed.EditorShown) HideCellEditor();
      return;
    }
    // The grid is the window's only stop: the edit ends, and the grid keeps
    // the keys.
    if (ed.EditorShown) {
      EditorKeyToGrid(0, Qt::NoModifier);
    } else {
      HideEditor();
      setFocus(Qt::TabFocusReason);
    }
  });
  return true;
}

// ---- validation ----------------------------------------------------------------------------

bool TExtStringGrid::ValidateCell(const std::string& text) {
  TEditState& ed = *edit_;
  if (!ed.Edited) return true;
  ed.Edited = false;
  ed.Validating = true;
  bool valid = true, reopen = false;
  const int col = RealColIndex(editCell_.X), row = editCell_.Y;
  if (text != editCellText_) {
    CellTextChanging(editCell_.X, row);
    std::string value = text;
    if (OnCellValidate) OnCellValidate(col, row, value, valid);
    CellsChanged({editCell_.X, row, editCell_.X, row});
    if (valid) {
      SetCells(col, row, value);
    } else {
      SetCells(col, row, value != text ? value : editCellText_);
      if (editCell_.X != Col() || editCell_.Y != Row()) {
        FocusCell(editCell_.X, editCell_.Y);
        if (editCell_.X != Col()) TextEditor()->update();
      }
      ed.Edited = true;
      reopen = true;
    }
  }
  StartCellEdit(Col(), Row());
  ed.Validating = false;
  // The refused cell is edited again.
  if (reopen && !ed.EditorShown) {
    ShowEditor();
    ed.Edited = true;
  }
  return valid;
}

// ---- focus -------------------------------------------------------------------------------------

void TExtStringGrid::focusInEvent(QFocusEvent* e) {
  TEditState& ed = *edit_;
  TStringGrid::focusInEvent(e);
  if (ed.KeyReturn) return;
  Guarded([&] {
    if (!entered_) {
      entered_ = true;
      if (OnEnter) OnEnter();
      // The current cell is entered afresh (editable or not), then its edit
      // starts, whatever the check said.
      try {
        SelectCell(Col(), Row());
      } catch (...) {
        StartCellEdit(Col(), Row());
        throw;
      }
      StartCellEdit(Col(), Row());
    }
    if ((RowCount() == 1 && FixedRowAlways) || (ColCount() == 1 && FixedColAlways)) HideSelection();
    if (CellHasToggle(Col(), Row())) return;
    if (ed.EditorShown && ed.Kind == ekRichEdit) HideCellEditor();
    if (Navigation.AlwaysEdit && !EditorMode() && !ed.EditorShown) ShowEditor();
  });
}

void TExtStringGrid::focusOutEvent(QFocusEvent* e) {
  TStringGrid::focusOutEvent(e);
  // The focus going to the grid's own editor does not leave the grid.
  const QWidget* now = QApplication::focusWidget();
  if (now != nullptr && (now == this || isAncestorOf(now))) return;
  if (!entered_ || edit_->KeyReturn) return;
  entered_ = false;
  Guarded([&] {
    if (!EditorMode()) ValidateCell(CurrentCell());
    if (OnExit) OnExit();
  });
}

// ---- scrolling, size, wheel and timer --------------------------------------------------------------------

TGridRect TExtStringGrid::TabRange() const {
  return {FixedCols(), FixedRows(), ColCount() - fixedRightCols_ - 1, RowCount() - fixedFooters_ - 1};
}

void TExtStringGrid::TopLeftChanged() {
  TStringGrid::TopLeftChanged();
  // The cells moved from under the pointer: a cell's hint goes with its cell.
  if (hintCell_.X >= 0) ReleaseHint();
  // An editor control does not scroll with the cells: it goes.
  if (edit_->EditorShown && !IsTextEditorKind(edit_->Kind)) HideCellEditor();
}

void TExtStringGrid::resizeEvent(QResizeEvent* e) {
  TStringGrid::resizeEvent(e);
  StretchRightColumn();
  // With SynchWithGrid the columns keep their share of the width; a grid
  // that had no width gives no share to keep.
  const int newWidth = e->size().width();
  if (ColumnSize.SynchWithGrid && lastWidth_ > 0 && newWidth != lastWidth_)
    for (int c = 0; c < ColCount(); ++c)
      SetColWidths(c, static_cast<int>(std::lround(static_cast<double>(newWidth) / lastWidth_ * ColWidths(c))));
  lastWidth_ = newWidth;
  UpdateScrollBars();
}

bool TExtStringGrid::WheelEvent(QWheelEvent* e) {
  const int notches = e->angleDelta().y() / 120;
  if (notches == 0) return false;
  // Not while panning.
  if (edit_->Panning) {
    e->accept();
    return true;
  }
  // With Ctrl the wheel zooms: in by the lines per notch when it turns
  // towards the user.
  if ((e->modifiers() & Qt::ControlModifier) && IntelliZoom) {
    e->accept();
    if (Operations.Zoom) Operations.Zoom(-notches * wheelLines_);
    return true;
  }
  // A shown combo takes the wheel for its items.
  if (edit_->EditorShown && (edit_->Kind == ekComboEdit || edit_->Kind == ekComboList)) {
    QApplication::sendEvent(Combobox(), e);
    return true;
  }
  return false;
}

void TExtStringGrid::TimerTick() {
  // Hovering: the normal cell under the mouse becomes current.
  if (Hovering && mouseInside_ && isVisible()) {
    const TGridCoord c = MouseCoord(mousePos_.x(), mousePos_.y());
    if (c.X >= FixedCols() && c.Y >= FixedRows() && !CellIsFixed(RealColIndex(c.X), c.Y)) {
      setFocus();
      if (c.X != Col() || c.Y != Row()) FocusCell(c.X, c.Y);
    }
  }
  // Blinking text: the cells in view whose text asks for it are drawn again
  // in the other phase.
  blinkOn_ = !blinkOn_;
  const auto blinks = [this](int col, int row) {
    return UpperCase(Cells(RealColIndex(col), row)).find("<BLI") != std::string::npos;
  };
  const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
  const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
  std::vector<int> rows, cols;
  for (int r = 0; r < FixedRows() && r < RowCount(); ++r) rows.push_back(r);
  for (int r = TopRow(); r <= lastRow; ++r) rows.push_back(r);
  for (int c = 0; c < FixedCols() && c < ColCount(); ++c) cols.push_back(c);
  for (int c = LeftCol(); c <= lastCol; ++c) cols.push_back(c);
  for (const int r : rows)
    for (const int c : cols)
      if (blinks(c, r)) RepaintCell(c, r);
}

// ---- panning with the wheel button ----------------------------------------------------------

// Watches the cell area for panning and the wheel before the grid's own
// handling sees the events, and every editor on it, whatever it is made of
// (the grid's controls, its text and rich-text editors, an editor link's
// control), for the keys that leave an editor by the grid's one rule.
class TGridInputFilter : public QObject {
 public:
  explicit TGridInputFilter(TExtStringGrid* grid) : QObject(grid), grid_(grid), area_(grid->viewport()) {}
  // The widget and the widgets on it, those put on it later too.
  void Watch(QObject* o) {
    if (!o->isWidgetType()) return;
    o->installEventFilter(this);
    for (QObject* child : o->children()) Watch(child);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::ChildAdded) {
      Watch(static_cast<QChildEvent*>(e)->child());
      return false;
    }
    if (watched != area_) {
      // Only what stands on the cell area now: a list or a calendar an
      // editor drops down is a window of its own, with its own keys.
      if (e->type() == QEvent::KeyPress && area_->isAncestorOf(static_cast<QWidget*>(watched)))
        return grid_->TabFromEditor(e);
      return false;
    }
    bool taken = false;
    Guarded([&] {
      taken = e->type() == QEvent::Wheel ? grid_->WheelEvent(static_cast<QWheelEvent*>(e)) : grid_->PanEvent(e);
    });
    return taken;
  }

 private:
  TExtStringGrid* grid_;
  QWidget* area_;
};

void TExtStringGrid::WatchInput() {
  auto* filter = new TGridInputFilter(this);
  filter->Watch(viewport());
  edit_->InputFilter = filter;
}

bool TExtStringGrid::PanEvent(QEvent* e) {
  TEditState& ed = *edit_;
  if (e->type() == QEvent::MouseMove && ed.Panning) {
    // The pan cursor stays while panning; the ticks read the position.
    mousePos_ = static_cast<QMouseEvent*>(e)->position().toPoint();
    return true;
  }
  if (e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (ed.Panning) {
      if (m->button() == Qt::MiddleButton || m->button() == Qt::LeftButton || m->button() == Qt::RightButton) {
        EndPanning();
        return true;
      }
      return false;
    }
    if (m->button() == Qt::MiddleButton && IntelliPan != TIntelliPan::ipNone) {
      StartPanning(m->position().toPoint());
      return true;
    }
  }
  return false;
}

void TExtStringGrid::StartPanning(QPoint at) {
  TEditState& ed = *edit_;
  ed.Panning = true;
  ed.SavedCursor = viewport()->cursor();
  viewport()->setCursor(PanCursor(8000));
  ed.PanOrigin = at;
  mousePos_ = at;
  ed.PanDirX = ed.PanDirY = 0;
  panTimer_.SetEnabled(true);
  viewport()->grabMouse();
  ReleaseHint();
  auto* mark = viewport()->findChild<QLabel*>("panOriginMark", Qt::FindDirectChildrenOnly);
  if (mark == nullptr) {
    mark = new QLabel(viewport());
    mark->setObjectName("panOriginMark");
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setAttribute(Qt::WA_TranslucentBackground);
  }
  mark->setPixmap(PanOriginMark(IntelliPan));
  mark->setGeometry(at.x() - 16, at.y() - 16, 32, 32);
  mark->show();
}

void TExtStringGrid::PanTick() {
  TEditState& ed = *edit_;
  if (!ed.Panning) return;
  const QPoint at = mousePos_;
  ed.PanDirX = ed.PanDirY = 0;
  if (IntelliPan != TIntelliPan::ipVertical) {
    if (at.x() < ed.PanOrigin.x() - 5) ed.PanDirX = -1;
    else if (at.x() > ed.PanOrigin.x() + 5) ed.PanDirX = 1;
  }
  if (IntelliPan != TIntelliPan::ipHorizontal) {
    if (at.y() < ed.PanOrigin.y() - 5) ed.PanDirY = -1;
    else if (at.y() > ed.PanOrigin.y() + 5) ed.PanDirY = 1;
  }
  viewport()->setCursor(PanCursor(PanCursorId(ed.PanDirX, ed.PanDirY)));
  const int lastCol = ColCount() - fixedRightCols_ - 1, lastRow = RowCount() - fixedFooters_ - 1;
  int col = std::clamp(Col(), FixedCols(), std::max(FixedCols(), lastCol));
  int row = std::clamp(Row(), FixedRows(), std::max(FixedRows(), lastRow));
  col = std::clamp(col + ed.PanDirX, FixedCols(), std::max(FixedCols(), lastCol));
  row = std::clamp(row + ed.PanDirY, FixedRows(), std::max(FixedRows(), lastRow));
  const bool outside = col < LeftCol() || col >= LeftCol() + VisibleColCount() || row < TopRow() ||
                       row >= TopRow() + VisibleRowCount();
  if (col != Col() || row != Row()) FocusCell(col, row);
  if (auto* mark = viewport()->findChild<QLabel*>("panOriginMark", Qt::FindDirectChildrenOnly)) {
    if (outside) viewport()->update(QRect(ed.PanOrigin - QPoint(16, 16), QSize(32, 32)));
    mark->raise();
    mark->update();
  }
}

void TExtStringGrid::EndPanning() {
  TEditState& ed = *edit_;
  if (!ed.Panning) return;
  ed.Panning = false;
  viewport()->releaseMouse();
  panTimer_.SetEnabled(false);
  viewport()->setCursor(ed.SavedCursor);
  if (auto* mark = viewport()->findChild<QLabel*>("panOriginMark", Qt::FindDirectChildrenOnly)) mark->hide();
  viewport()->update(QRect(ed.PanOrigin - QPoint(16, 16), QSize(32, 32)));
}

}  // namespace qx::grid
