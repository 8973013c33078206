#include "grid/cell_editors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "grid/ext_string_grid.h"
#include "grid/grid_text_editor.h"
#include "grid/grid_utilities.h"
#include "platform/core/date_time.h"
#include "platform/core/text.h"
#include "platform/ui/desktop.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

std::function<void()> EditorBeepService;

void EditorBeep() {
  if (EditorBeepService) EditorBeepService();
  else Beep();
}

bool IsTextEditorKind(int kind) { return kind == ekText || (kind >= ekInteger && kind <= ekPassword) || kind == ekLowerCase || kind == ekUpperCase; }

namespace {

bool IsSpinKind(int k) { return k == ekSpin || k == ekFloatSpin || k == ekTimeSpin || k == ekDateSpin; }

bool IsLeavingArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right; }

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The text and selection of a line edit, for the character filters.
bool LineEditAccepts(int kind, char ch, const QLineEdit& e, bool& beep) {
  const std::string text = FromQ(e.text());
  const int selStart = e.hasSelectedText() ? e.selectionStart() : e.cursorPosition();
  const int selLen = e.hasSelectedText() ? static_cast<int>(e.selectedText().size()) : 0;
  return AcceptsNumericChar(kind, ch, text, selStart, selStart, selLen, beep);
}

// Tab reaches the key handling of an editor control when the grid has goTabs.
bool WantsTab(TExtStringGrid* grid, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (grid->Options() & goTabs);
}

}  // namespace

bool AcceptsNumericChar(int kind, char ch, const std::string& text, int caret, int selStart, int selLen, bool& beep) {
  beep = false;
  if (ch == '\b' || ch == '\t' || ch == '\r') return true;
  const bool digit = ch >= '0' && ch <= '9';
  const std::size_t from = static_cast<std::size_t>(std::clamp(selStart, 0, static_cast<int>(text.size())));
  const std::string selected = text.substr(from, static_cast<std::size_t>(std::max(0, selLen)));
  switch (kind) {
    case ekInteger:
    case ekIntegerEllipsis:
      if (digit) return true;
      if (ch == '-' && text.find('-') == std::string::npos && caret == 0) return true;
      beep = true;
      return false;
    case ekUnsigned:
      if (digit) return true;
      beep = true;
      return false;
    case ekDecimal:
    case ekDecimalEllipsis: {
      if (digit) return true;
      if (ch == '.' || ch == ',') {
        const bool none = text.find_first_of(".,") == std::string::npos;
        return none || selected.find_first_of(".,") != std::string::npos;
      }
      if (ch == '-') {
        if ((caret == 0 && text.find('-') == std::string::npos) || selected.find('-') != std::string::npos) return true;
        beep = true;
        return false;
      }
      return false;
    }
    default: return true;
  }
}

// ---- the grid's side: choosing, showing and leaving editors ------------------------------

void TExtStringGrid::SetupEditing() {
  WatchInput();
  // The grid's own operations; tests and other owners may put theirs.
  Operations.InsertRows = [this](int index, int count) { InsertRows(index, count); };
  Operations.RemoveRows = [this](int index, int count) { RemoveRows(index, count); };
  Operations.ClearRows = [this](int row, int count) { ClearRows(row, count); };
  Operations.CutToClipboard = [this] { CutSelectionToClipboard(); };
  Operations.CopyToClipboard = [this] { CopySelectionToClipboard(); };
  Operations.PasteFromClipboard = [this] { PasteSelectionFromClipboard(); };
  Operations.Zoom = [this](int steps) { Zoom(steps); };
  Operations.AutoSizeColEx = [this](int col, bool growOnly) { AutoSizeColEx(col, growOnly); };
  Operations.AutoSizeRow = [this](int row) { AutoSizeRow(row); };
  Operations.SetRowLines = [this](int row, int lines, int extra) { SetRowLines(row, lines, extra); };
  Operations.MaxRowLines = [this](int row) { return MaxRowLines(row); };
}

TInplaceEdit* TExtStringGrid::CreateEditor() { return new TExtInplaceEdit(this); }

TExtInplaceEdit* TExtStringGrid::TextEditor() { return static_cast<TExtInplaceEdit*>(InplaceEditor()); }

namespace {
template <typename T>
T* Prepared(T*& slot, TExtStringGrid* grid) {
  if (slot == nullptr) {
    slot = new T(grid);
    slot->hide();
    slot->setEnabled(false);
  }
  return slot;
}
}  // namespace

TGridSpin* TExtStringGrid::SpinEdit() { return Prepared(edit_->Spin, this); }
TGridEditBtn* TExtStringGrid::EditButton() { return Prepared(edit_->EditBtn, this); }
TGridUnitEditBtn* TExtStringGrid::UnitEditButton() { return Prepared(edit_->UnitEditBtn, this); }
TGridCheckBox* TExtStringGrid::CheckBoxEditor() { return Prepared(edit_->CheckBox, this); }
TGridDatePicker* TExtStringGrid::DatePicker() { return Prepared(edit_->DatePicker, this); }
TGridButton* TExtStringGrid::ButtonEditor() { return Prepared(edit_->Button, this); }

TGridCombo* TExtStringGrid::Combobox() {
  if (edit_->Combo != nullptr) return edit_->Combo;
  TGridCombo* c = Prepared(edit_->Combo, this);
  // A selection changed by the user, or the text typed into the edit field.
  QObject::connect(c, &QComboBox::currentIndexChanged, c, [this, c](int index) {
    if (c->Filling || !c->isVisible()) return;
    Guarded([&] {
      const std::string text = FromQ(c->itemText(index));
      if (OnComboChange) OnComboChange(Col(), Row(), index, text);
      if (OnComboObjectChange) OnComboObjectChange(Col(), Row(), index, text, c->itemData(index).value<void*>());
    });
  });
  QObject::connect(c, &QComboBox::editTextChanged, c, [this, c](const QString& text) {
    if (c->Filling || !c->isVisible() || !c->hasFocus()) return;
    Guarded([&] {
      if (OnComboChange) OnComboChange(Col(), Row(), -1, FromQ(text));
    });
  });
  return c;
}

bool TExtStringGrid::CellHasToggle(int col, int row) const {
  const int real = RealColIndex(col);
  return real >= 0 && row >= 0 && real < model_.ColCount() && row < model_.RowCount() && model_.HasCheckOrRadio(real, row);
}

bool TExtStringGrid::CanEditShow() const {
  auto* self = const_cast<TExtStringGrid*>(this);
  TEditState& ed = *edit_;
  // While validating, or over a shown editor control, no text editor.
  if (ed.Validating || ed.EditorShown) return false;
  bool answer = TStringGrid::CanEditShow() && self->CellIsEditable(RealCol(), Row());
  if (answer && CellHasToggle(Col(), Row())) return false;
  if (answer) {
    // Validation compares with the text the cell has when its edit starts.
    if (!ed.Edited) self->StartCellEdit(Col(), Row());
    ed.EntryText = self->CurrentCell();
    int kind = ekText;
    self->GetCellEditor(RealCol(), Row(), kind);
    ed.Kind = kind;
    if (!IsTextEditorKind(kind)) {
      self->ShowCellEditor(Col(), Row());
      // A spin over a cell that holds no number shows nothing and starts nothing.
      if (!IsSpinKind(kind) || ed.EditorShown) ed.EditStarted = ed.Edited = true;
      return false;
    }
  }
  if (answer) {
    ed.EditStarted = ed.Edited = true;
    self->TextEditor()->PrepareFor(ed.Kind);
  }
  return answer;
}

void TExtStringGrid::ShowCellEditor(int col, int row) {
  TEditState& ed = *edit_;
  const int real = RealColIndex(col);
  const QRect r = CellRect(col, row);
  const auto post = [&](QWidget* w) {
    if (w != nullptr && !ed.PendingChar.isEmpty())
      QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, ed.PendingKey, Qt::NoModifier, ed.PendingChar));
  };
  const auto present = [&](QWidget* w) {
    w->setEnabled(true);
    w->show();
    w->raise();
    w->setFocus();
  };
  const int limit = MaxEditLength() > 0 ? MaxEditLength() : 32767;
  switch (ed.Kind) {
    case ekSpin:
    case ekFloatSpin:
    case ekTimeSpin:
    case ekDateSpin: {
      // The cell is read before anything shows: a cell that holds no
      // number (or date) opens no editor.
      int i = 0;
      double f = 0;
      TDateTime d = 0;
      try {
        if (ed.Kind == ekSpin) i = model_.CellInteger(real, row);
        else if (ed.Kind == ekFloatSpin) f = model_.CellFloat(real, row);
        else if (ed.Kind == ekDateSpin) d = model_.CellDate(real, row);
      } catch (const std::exception&) {
        ed.PendingChar.clear();
        return;
      }
      TGridSpin* s = SpinEdit();
      ed.EditorShown = true;
      s->setGeometry(r);
      if (ed.Kind == ekSpin) {
        s->SetSpinType(sptNormal);
        s->SetValue(i);
      } else if (ed.Kind == ekFloatSpin) {
        s->SetSpinType(sptFloat);
        s->SetFloatValue(f);
      } else if (ed.Kind == ekTimeSpin) {
        s->SetSpinType(sptTime);
        TDateTime t = 0;
        s->SetTimeValue(TryStrToTime(Cells(real, row), t) ? t : Now());
      } else {
        s->SetDateValue(d);
        s->SetSpinType(sptDate);
      }
      present(s);
      post(s);
      break;
    }
    case ekComboEdit:
    case ekComboList: {
      TGridCombo* c = Combobox();
      ed.EditorShown = true;
      c->Filling = true;
      c->SetStyle(ed.Kind == ekComboEdit ? csDropDown : csDropDownList);
      c->setGeometry(r);
      const std::string text = GetEditText(col, row);
      if (ed.Kind == ekComboEdit) {
        c->setEditText(ToQ(text));
      } else {
        const int index = c->findText(ToQ(text), Qt::MatchExactly);
        c->setCurrentIndex(index >= 0 ? index : (c->count() > 0 ? 0 : -1));
      }
      c->Filling = false;
      if (Navigation.AutoComboDropSize) {
        int widest = 0;
        const QFontMetrics fm(c->font());
        for (int k = 0; k < c->count(); ++k) widest = std::max(widest, fm.horizontalAdvance(c->itemText(k)));
        c->SetDropWidth(std::max(widest + 6, c->width()));
      }
      present(c);
      if (MouseActions.DirectComboDrop) c->showPopup();
      if (ed.Kind == ekComboEdit) post(c);
      break;
    }
    case ekEllipsis:
    case ekIntegerEllipsis:
    case ekDecimalEllipsis: {
      TGridEditBtn* b = EditButton();
      ed.EditorShown = true;
      b->setGeometry(r);
      b->setText(ToQ(GetEditText(col, row)));
      b->setMaxLength(limit);
      present(b);
      post(b);
      break;
    }
    case ekCheckBox: {
      TGridCheckBox* b = CheckBoxEditor();
      ed.EditorShown = true;
      b->setGeometry(r);
      b->setText(ToQ(GetEditText(col, row)));
      b->setChecked(false);
      present(b);
      break;
    }
    case ekDate:
    case ekDateUpDown:
    case ekTime: {
      TGridDatePicker* p = DatePicker();
      ed.EditorShown = true;
      p->SetKind(ed.Kind);
      TDateTime v = 0;
      const std::string text = Cells(real, row);
      const bool ok = ed.Kind == ekTime ? TryStrToTime(text, v) : TryStrToDate(text, v);
      const TDateTime shown = ok ? v : Now();
      int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
      DecodeDate(shown, y, m, d);
      DecodeTime(shown, h, n, s, ms);
      if (ed.Kind == ekTime) p->setTime(QTime(h, n, s));
      else p->setDate(QDate(y, m, d));
      p->setGeometry(r.left(), r.top(), r.width(), p->sizeHint().height());
      present(p);
      break;
    }
    case ekButton: {
      TGridButton* b = ButtonEditor();
      ed.EditorShown = true;
      b->setGeometry(r.adjusted(-1, -1, 1, 1));
      b->setText(ToQ(GetEditText(col, row)));
      present(b);
      break;
    }
    case ekUnitEdit: {
      TGridUnitEditBtn* u = UnitEditButton();
      ed.EditorShown = true;
      u->setGeometry(r);
      u->setMaxLength(limit);
      std::string number, unit;
      for (const char ch : GetEditText(col, row)) {
        if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '-' || ch == '.') number += ch;
        else unit += ch;
      }
      u->setText(ToQ(number));
      u->SetUnitID(unit);
      present(u);
      post(u);
      break;
    }
    case ekCustom: {
      if (EditLink == nullptr) break;
      TEditLink* link = EditLink;
      ed.EditorShown = true;
      link->Grid = this;
      link->EditCol = real;
      link->EditRow = row;
      if (link->EditStyle == TEditLink::esPopup) {
        auto* form = new QWidget(window(), Qt::Tool | Qt::FramelessWindowHint);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setGeometry(QRect(viewport()->mapToGlobal(r.topLeft()), QSize(link->PopupWidth, link->PopupHeight)));
        link->PopupForm = form;
        form->show();
        link->CreateEditControl(form);
        link->SetEditRect(QRect(0, 0, link->PopupWidth, link->PopupHeight));
      } else {
        link->CreateEditControl(viewport());
        link->SetEditRect(r);
      }
      link->SetEditVisible(true);
      link->ApplyProperties();
      if (OnGetEditorProp) OnGetEditorProp(col, row, link);
      link->SetEditValue(GetEditText(col, row));
      link->FocusEditControl(true);
      post(link->GetEditControl());
      break;
    }
    case ekRichEdit: {
      if (RichEditor == nullptr || RichEditor->Control() == nullptr) break;
      QWidget* w = RichEditor->Control();
      ed.EditorShown = true;
      if (w->parentWidget() != viewport()) w->setParent(viewport());
      w->setGeometry(r);
      RichEditor->LoadCell(real, row);
      present(w);
      post(w);
      break;
    }
    default: break;  // ekNoEditor: nothing at all
  }
  ed.PendingChar.clear();
}

void TExtStringGrid::TransferEditorValue(int col, int row) {
  TEditState& ed = *edit_;
  ed.PendingChar.clear();
  const int real = RealColIndex(col);
  const auto put = [&](QWidget* w) {
    w->setEnabled(false);
    w->hide();
    ed.EditorShown = false;
  };
  switch (ed.Kind) {
    case ekSpin:
    case ekFloatSpin:
    case ekTimeSpin:
    case ekDateSpin:
      ed.EditorShown = false;
      SetCells(real, row, FromQ(SpinEdit()->text()));
      put(SpinEdit());
      break;
    case ekComboEdit:
    case ekComboList:
      if (!ed.EditorShown) break;
      ed.EditorShown = false;
      SetCells(real, row, FromQ(Combobox()->currentText()));
      if (LookupHistory) {
        const QString t = Combobox()->currentText();
        if (!t.isEmpty() && Combobox()->findText(t, Qt::MatchExactly) < 0) {
          Combobox()->Filling = true;
          Combobox()->addItem(t);
          Combobox()->Filling = false;
        }
      }
      put(Combobox());
      break;
    case ekEllipsis:
    case ekIntegerEllipsis:
    case ekDecimalEllipsis:
      SetCells(real, row, FromQ(EditButton()->text()));
      put(EditButton());
      break;
    case ekCheckBox: put(CheckBoxEditor()); break;
    case ekDate:
    case ekDateUpDown: {
      const QDate d = DatePicker()->date();
      SetCells(real, row, DateToStr(EncodeDate(d.year(), d.month(), d.day())));
      put(DatePicker());
      break;
    }
    case ekTime: {
      const QTime t = DatePicker()->time();
      SetCells(real, row, TimeToStr(EncodeTime(t.hour(), t.minute(), t.second(), 0)));
      put(DatePicker());
      break;
    }
    case ekButton: put(ButtonEditor()); break;
    case ekUnitEdit:
      SetCells(real, row, FromQ(UnitEditButton()->text()) + UnitEditButton()->UnitID());
      put(UnitEditButton());
      break;
    case ekCustom:
      if (EditLink != nullptr) {
        if (EditLink->EditStyle != TEditLink::esPopup) EditLink->SetEditVisible(false);
        else if (EditLink->PopupForm != nullptr) {
          // The popup form goes with the edit.
          EditLink->PopupForm->close();
          EditLink->PopupForm = nullptr;
        }
      }
      ed.EditorShown = false;
      break;
    case ekRichEdit:
      if (RichEditor != nullptr && RichEditor->Control() != nullptr) {
        RichEditor->SaveCell(real, row);
        put(RichEditor->Control());
      }
      ed.EditorShown = false;
      break;
    default: ed.EditorShown = false; break;
  }
}

void TExtStringGrid::RestoreCellText() { SetCells(RealCol(), Row(), edit_->EntryText); }

std::string TExtStringGrid::CurrentCell() const { return Cells(RealCol(), Row()); }

void TExtStringGrid::SetCurrentCell(const std::string& text) { SetCells(RealCol(), Row(), text); }

void TExtStringGrid::HideCellEditor() {
  if (edit_->EditorShown) TransferEditorValue(Col(), Row());
}

bool TExtStringGrid::CheckEditorText(std::string& text) {
  SetCurrentCell(text);
  const bool valid = ValidateCell(CurrentCell());
  text = CurrentCell();
  return valid;
}

// ---- entering a cell -------------------------------------------------------------------

bool TExtStringGrid::SelectCell(int col, int row) {
  if (col < 0 || row < 0) return false;
  TEditState& ed = *edit_;
  bool allow = true;
  const int oldCol = Col(), oldRow = Row();
  if (row != oldRow && OnRowChanging) OnRowChanging(oldRow, row, allow);
  if (col != oldCol && OnColChanging) OnColChanging(oldCol, col, allow);
  if ((row != oldRow || col != oldCol) && OnCellChanging) OnCellChanging(oldRow, oldCol, row, col, allow);
  // Column 0 holds the nodes' buttons: it cannot be entered while there are nodes.
  if (!allow || (col == 0 && HasNodes())) return false;
  const int real = RealColIndex(col);
  ed.EntryText = Cells(real, row);
  if (!(real < model_.ColCount() && row < model_.RowCount() && model_.HasCheckOrRadio(real, row))) {
    bool editable = (Options() & goEditing) || ed.EditingSuspended;
    ed.EditingSuspended = false;
    CanEditCell(real, row, editable);
    if (editable) {
      if (!(Options() & goEditing)) SetOptions(Options() | goEditing);
      if (ed.EditorShown) {
        HideCellEditor();
        setFocus();
      }
    } else if (Options() & goEditing) {
      ed.EditingSuspended = true;
      SetOptions(Options() & ~TGridOptions(goEditing));
    }
  }
  bool answer = true;
  if (ed.Edited && !ed.Validating) answer = ValidateCell(CurrentCell());
  if (answer && CellIsFixed(real, row)) answer = false;
  if (answer) answer = TStringGrid::SelectCell(col, row);
  if (!answer) return false;
  // The cell about to be entered is the one the next validation compares.
  StartCellEdit(col, row);
  ed.EditStarted = false;
  if (FixedCols() > 0) {
    RepaintCell(0, oldRow);
    RepaintCell(0, row);
  }
  if (activeCellShow_) {
    RepaintCell(oldCol, 0);
    RepaintCell(0, oldRow);
    RepaintCell(col, 0);
    RepaintCell(0, row);
  }
  return true;
}

// ---- the Enter rule ------------------------------------------------------------------------

void TExtStringGrid::AdvanceCell(int col, int row, bool forward, bool showEditor, bool force) {
  if (!Navigation.AdvanceOnEnter && !force) return;
  const int startCol = Col();
  // One full cycle over the normal cells at most: a grid without an
  // editable cell leaves the cursor where it is.
  const int cells = std::max(1, (ColCount() - FixedRightCols() - FixedCols()) * (RowCount() - FixedFooters() - FixedRows()));
  bool found = false;
  for (int step = 0; step <= cells && !found; ++step) {
    const int lastCol = ColCount() - FixedRightCols() - 1;
    const int lastRow = RowCount() - FixedFooters() - 1;
    int c = col, r = row;
    const bool leftRight = Navigation.AdvanceDirection == TAdvanceDirection::adLeftRight;
    if (forward && leftRight) {
      if (c < lastCol) {
        ++c;
      } else if (r < lastRow) {
        c = FixedCols();
        ++r;
      } else if (Navigation.AdvanceInsert) {
        bool canAdd = true;
        if (OnCanAddRow) OnCanAddRow(canAdd);
        if (canAdd) {
          SetRowCount(RowCount() + 1);
          c = FixedCols();
          r = RowCount() - FixedFooters() - 1;
          if (OnAutoAddRow) OnAutoAddRow(RowCount() - FixedFooters() - 1);
        }
      } else {
        c = FixedCols();
        r = FixedRows();
      }
    } else if (forward) {
      if (r < lastRow) {
        ++r;
      } else if (c < lastCol) {
        ++c;
        r = FixedRows();
      } else if (Navigation.AdvanceInsert) {
        SetColCount(ColCount() + 1);
        c = ColCount() - FixedRightCols() - 1;
        r = FixedRows();
        if (OnAutoInsertCol) OnAutoInsertCol(ColCount() - FixedRightCols() - 1);
      } else {
        c = FixedCols();
        r = FixedRows();
      }
      Repaint();
    } else if (leftRight) {
      if (c > FixedCols()) {
        --c;
      } else {
        c = lastCol;
        r = r > FixedRows() ? r - 1 : lastRow;
      }
    } else {
      if (r > FixedRows()) {
        --r;
      } else {
        r = lastRow;
        c = c > FixedCols() ? c - 1 : lastCol;
      }
    }
    if (c == col && r == row && !CellIsEditable(RealColIndex(c), r)) break;  // nowhere to go
    col = c;
    row = r;
    found = CellIsEditable(RealColIndex(col), row);
  }
  if (!found) return;
  if (col != Col() || row != Row()) FocusCell(col, row);
  if (!showEditor && !CellHasToggle(Col(), Row())) return;
  if (CellHasToggle(Col(), Row())) {
    // The check box or radio cell is entered afresh.
    const int now = Col();
    if (startCol != now && FocusCell(startCol, Row())) FocusCell(now, Row());
    return;
  }
  ShowEditor();
}

// ---- characters for the grid ---------------------------------------------------------------

void TExtStringGrid::KeyPress(char& key, bool fromEditor) {
  TEditState& ed = *edit_;
  if (key == 27) {
    // Only a cell whose edit started has a text to go back to.
    if ((Options() & goEditing) && ed.EditStarted) RestoreCellText();
    return;
  }
  if (key == '\r' && (fromEditor || CellHasToggle(Col(), Row()))) {
    AdvanceCell(Col(), Row(), true, false, false);
    const int real = RealCol();
    if (real < model_.ColCount() && model_.HasCheckBox(real, Row())) key = 0;
    return;
  }
  if (!(Options() & goEditing) && Navigation.AutoGotoWhenSorted && key != '\r') {
    if (Navigation.AutoGotoIncremental) {
      if (key == '\b') {
        if (!ed.LookupText.empty()) ed.LookupText.pop_back();
      } else {
        ed.LookupText += key;
      }
    } else {
      ed.LookupText = std::string(1, key);
    }
    const int r = LookupRow(UpperCase(ed.LookupText));
    if (r != -1) FocusCell(Col(), r);
  }
}

int TExtStringGrid::LookupRow(const std::string& prefix) const {
  if (RowCount() < 2) return -1;
  const int col = SortShow() ? SortColumn() : 1;
  for (int r = FixedRows(); r < RowCount(); ++r) {
    const std::string text = Cells(col, r);
    if (UpperCase(text.substr(0, prefix.size())) == prefix) return r;
  }
  return -1;
}

// ---- the editor controls ----------------------------------------------------------------------

TGridSpin::TGridSpin(TExtStringGrid* grid) : TGxSpinEdit(grid->viewport()), grid_(grid) {
  MinValue = 0;
  MaxValue = 100;
  Increment = 1;
  Button()->OnUpClick = [this] {
    SpinUp();
    FireClick(true);
  };
  Button()->OnDownClick = [this] {
    SpinDown();
    FireClick(true);
  };
}

void TGridSpin::FireClick(bool upDown) {
  TExtStringGrid& g = *grid_;
  switch (SpinType()) {
    case sptNormal:
      if (g.OnSpinClick) g.OnSpinClick(g.Col(), g.Row(), Value(), upDown);
      break;
    case sptFloat:
      if (g.OnFloatSpinClick) g.OnFloatSpinClick(g.Col(), g.Row(), FloatValue(), upDown);
      break;
    case sptDate:
      if (g.OnDateSpinClick) g.OnDateSpinClick(g.Col(), g.Row(), DateValue(), upDown);
      break;
    case sptTime:
      if (g.OnTimeSpinClick) g.OnTimeSpinClick(g.Col(), g.Row(), TimeValue(), upDown);
      break;
  }
}

bool TGridSpin::event(QEvent* e) {
  if (WantsTab(grid_, e)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return TGxSpinEdit::event(e);
}

void TGridSpin::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  const int key = e->key();
  const bool isFloat = SpinType() == sptFloat;
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End) {
    if (key == Qt::Key_End) {
      if (isFloat) SetFloatValue(MinFloatValue);
      else SetValue(MinValue);
    } else {
      const int sign = key == Qt::Key_PageUp ? 1 : -1;
      if (isFloat) {
        const double v = FloatValue() + sign * IncrementFloat;
        if (sign > 0 ? v <= MaxFloatValue : v >= MinFloatValue) SetFloatValue(v);
      } else {
        const int v = Value() + sign * Increment;
        if (sign > 0 ? v <= MaxValue : v >= MinValue) SetValue(v);
      }
    }
    if (g.OnSpinClick) g.OnSpinClick(g.Col(), g.Row(), Value(), false);
    return;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || IsEnter(key) || key == Qt::Key_Up ||
      key == Qt::Key_Down) {
    if (key == Qt::Key_Escape) {
      setText(ToQ(g.CurrentCell()));
    } else if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
      std::string text = FromQ(this->text());
      const bool valid = g.CheckEditorText(text);
      setText(ToQ(text));
      end(false);
      if (!valid) {
        update();
        return;
      }
    }
    g.EditorKeyToGrid(key, e->modifiers());
    return;
  }
  TGxSpinEdit::keyPressEvent(e);
}

void TGridSpin::focusOutEvent(QFocusEvent* e) {
  Guarded([this] { grid_->HideCellEditor(); });
  TGxSpinEdit::focusOutEvent(e);
}

TGridCombo::TGridCombo(TExtStringGrid* grid) : TGXComboBox(grid->viewport()), grid_(grid) {
  SetButtonWidth(16);
  setInsertPolicy(QComboBox::NoInsert);
}

bool TGridCombo::event(QEvent* e) {
  if (WantsTab(grid_, e)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return TGXComboBox::event(e);
}

void TGridCombo::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  const int key = e->key();
  const bool listStyle = Style() == csDropDownList;
  const bool leaves = listStyle ? (key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnter(key) ||
                                   key == Qt::Key_Escape || key == Qt::Key_Left || key == Qt::Key_Right)
                                : (key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnter(key) ||
                                   key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                                   key == Qt::Key_End || key == Qt::Key_Up || key == Qt::Key_Down);
  if (leaves) {
    if (key == Qt::Key_Escape) {
      Filling = true;
      const QString cell = ToQ(g.CurrentCell());
      const int index = findText(cell, Qt::MatchExactly);
      if (index >= 0) setCurrentIndex(index);
      if (isEditable()) setEditText(cell);
      Filling = false;
    } else if (IsEnter(key) || key == Qt::Key_Up || key == Qt::Key_Down) {
      std::string text = FromQ(currentText());
      if (!g.CheckEditorText(text)) {
        Filling = true;
        if (isEditable()) setEditText(ToQ(text));
        Filling = false;
        if (lineEdit() != nullptr) lineEdit()->end(false);
        update();
        return;
      }
    }
    g.EditorKeyToGrid(key, e->modifiers());
    return;
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) lookupOff_ = true;
  TGXComboBox::keyPressEvent(e);
}

void TGridCombo::keyReleaseEvent(QKeyEvent* e) {
  TGXComboBox::keyReleaseEvent(e);
  if (IsEnter(e->key())) return;
  if (!lookupOff_) RunLookup();
  lookupOff_ = false;
}

void TGridCombo::RunLookup() {
  TExtStringGrid& g = *grid_;
  QLineEdit* edit = lineEdit();
  if (!g.Lookup || edit == nullptr || edit->hasSelectedText()) return;
  const int typedLength = edit->cursorPosition();
  if (typedLength == 0) return;
  std::string typed = FromQ(edit->text().left(typedLength));
  if (!g.LookupCaseSensitive) typed = UpperCase(typed);
  for (int k = 0; k < count(); ++k) {
    std::string item = FromQ(itemText(k));
    const std::string compared = g.LookupCaseSensitive ? item : UpperCase(item);
    if (compared.compare(0, typed.size(), typed) != 0) continue;
    const QString completed = edit->text().left(typedLength) + ToQ(item.substr(typed.size(), 255));
    setCurrentIndex(k);
    edit->setText(completed);
    edit->setSelection(typedLength, static_cast<int>(completed.size()) - typedLength);
    return;
  }
}

void TGridCombo::wheelEvent(QWheelEvent* e) {
  // Away from the user: the previous item; towards: the next one.
  const int dy = e->angleDelta().y();
  if (dy > 0 && currentIndex() > 0) setCurrentIndex(currentIndex() - 1);
  else if (dy < 0 && currentIndex() + 1 < count()) setCurrentIndex(currentIndex() + 1);
  e->accept();
}

void TGridCombo::focusOutEvent(QFocusEvent* e) {
  // The list dropping down takes the focus for a while: the edit goes on.
  if (e->reason() != Qt::PopupFocusReason) Guarded([this] { grid_->HideCellEditor(); });
  TGXComboBox::focusOutEvent(e);
}

TGridEditBtn::TGridEditBtn(TExtStringGrid* grid) : TGxEditBtn(grid->viewport()), grid_(grid) {
  SetButtonCaption("...");
  setFrame(false);
  OnClickBtn = [this](TGxEditBtn&) {
    std::string result;
    grid_->EllipsisClick(FromQ(text()), result);
    setText(ToQ(result));
    selectAll();
  };
}

bool TGridEditBtn::event(QEvent* e) {
  if (WantsTab(grid_, e)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return TGxEditBtn::event(e);
}

namespace {

// The keys that hand the edit back to the grid, checked first where asked.
bool LeaveEdit(TExtStringGrid& g, QLineEdit& edit, QKeyEvent* e, bool repaintOnRefusal) {
  const int key = e->key();
  const bool leaves = key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnter(key) || key == Qt::Key_Escape ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
  if (!leaves) return false;
  if (key == Qt::Key_Escape) {
    edit.setText(ToQ(g.CurrentCell()));
  } else if (IsEnter(key) || key == Qt::Key_Up || key == Qt::Key_Down) {
    std::string text = FromQ(edit.text());
    const bool valid = g.CheckEditorText(text);
    edit.setText(ToQ(text));
    if (!valid) {
      if (repaintOnRefusal) {
        edit.end(false);
        edit.update();
      }
      return true;
    }
  }
  g.EditorKeyToGrid(key, e->modifiers());
  return true;
}

}  // namespace

void TGridEditBtn::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  if (LeaveEdit(g, *this, e, true)) return;
  const QString t = e->text();
  if (!(e->modifiers() & Qt::ControlModifier) && t.size() == 1 && t[0].isPrint() && g.EditorKind() != ekEllipsis) {
    bool beep = false;
    if (!LineEditAccepts(g.EditorKind(), static_cast<char>(t[0].toLatin1()), *this, beep)) {
      if (beep) EditorBeep();
      return;
    }
  }
  TGxEditBtn::keyPressEvent(e);
}

void TGridEditBtn::focusOutEvent(QFocusEvent* e) {
  if (e->reason() != Qt::PopupFocusReason) Guarded([this] { grid_->HideCellEditor(); });
  TGxEditBtn::focusOutEvent(e);
}

TGridUnitEditBtn::TGridUnitEditBtn(TExtStringGrid* grid) : TGxUnitEditBtn(grid->viewport()), grid_(grid) {
  SetButtonCaption("...");
  setFrame(false);
}

bool TGridUnitEditBtn::event(QEvent* e) {
  if (WantsTab(grid_, e)) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return TGxUnitEditBtn::event(e);
}

void TGridUnitEditBtn::keyPressEvent(QKeyEvent* e) {
  if (LeaveEdit(*grid_, *this, e, false)) return;
  TGxUnitEditBtn::keyPressEvent(e);
}

void TGridUnitEditBtn::focusOutEvent(QFocusEvent* e) {
  // The unit menu takes the focus while it is open.
  if (e->reason() != Qt::PopupFocusReason) Guarded([this] { grid_->HideCellEditor(); });
  TGxUnitEditBtn::focusOutEvent(e);
}

TGridCheckBox::TGridCheckBox(TExtStringGrid* grid) : QCheckBox(grid->viewport()), grid_(grid) {
  setAutoFillBackground(true);
}

void TGridCheckBox::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  const int key = e->key();
  if (IsEnter(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || IsLeavingArrow(key)) {
    g.HideCellEditor();
    g.setFocus();
    if (IsEnter(key)) {
      g.AdvanceCell(g.Col(), g.Row(), true, true, false);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
      QKeyEvent down(QEvent::KeyPress, key, e->modifiers());
      QApplication::sendEvent(&g, &down);
    }
    return;
  }
  QCheckBox::keyPressEvent(e);
}

void TGridCheckBox::focusOutEvent(QFocusEvent* e) {
  Guarded([this] { grid_->HideCellEditor(); });
  QCheckBox::focusOutEvent(e);
}

TGridDatePicker::TGridDatePicker(TExtStringGrid* grid) : QDateTimeEdit(grid->viewport()), grid_(grid) {}

void TGridDatePicker::SetKind(int kind) {
  if (kind == ekTime) {
    setCalendarPopup(false);
    setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
  } else {
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setCalendarPopup(kind == ekDate);
    // The calendar's drop-down and close-up are watched.
    if (kind == ekDate && calendarWidget() != nullptr) calendarWidget()->installEventFilter(this);
  }
}

bool TGridDatePicker::eventFilter(QObject* watched, QEvent* e) {
  if (watched == calendarWidget()) {
    if (e->type() == QEvent::Show) dropped_ = true;
    else if (e->type() == QEvent::Hide) dropped_ = false;
  }
  return QDateTimeEdit::eventFilter(watched, e);
}

void TGridDatePicker::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  const int key = e->key();
  if (IsEnter(key) || key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End) {
    if (dropped_) return;
    if (key == Qt::Key_Escape) {
      TDateTime v = 0;
      const std::string text = g.CurrentCell();
      const bool isTime = displayFormat().contains('h', Qt::CaseInsensitive) && !displayFormat().contains('d');
      const bool ok = isTime ? TryStrToTime(text, v) : TryStrToDate(text, v);
      const TDateTime shown = ok ? v : Now();
      int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
      DecodeDate(shown, y, m, d);
      DecodeTime(shown, h, n, s, ms);
      setDateTime(QDateTime(QDate(y, m, d), QTime(h, n, s)));
    }
    g.EditorKeyToGrid(key, e->modifiers());
    return;
  }
  QDateTimeEdit::keyPressEvent(e);
}

void TGridDatePicker::focusOutEvent(QFocusEvent* e) {
  if (e->reason() != Qt::PopupFocusReason && !dropped_) Guarded([this] { grid_->HideCellEditor(); });
  QDateTimeEdit::focusOutEvent(e);
}

void TGridDatePicker::paintEvent(QPaintEvent* e) {
  QDateTimeEdit::paintEvent(e);
  // Framed with two one-pixel rectangles in the window colour.
  QPainter p(this);
  p.setPen(palette().color(QPalette::Base));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}

TGridButton::TGridButton(TExtStringGrid* grid) : QPushButton(grid->viewport()), grid_(grid) { setAutoDefault(false); }

void TGridButton::Leave() {
  hide();
  setEnabled(false);
  grid_->EditState().EditorShown = false;
  grid_->setFocus();
}

void TGridButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    TExtStringGrid& g = *grid_;
    Leave();
    g.RestoreCellText();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(&g, &esc);
    return;
  }
  if (IsLeavingArrow(e->key())) return;  // handled on release
  if (e->key() == Qt::Key_Space) return;
  QPushButton::keyPressEvent(e);
}

void TGridButton::keyReleaseEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    std::string result;
    g.EllipsisClick(FromQ(text()), result);
    setText(ToQ(result));
    return;
  }
  if (IsLeavingArrow(e->key())) {
    QKeyEvent down(QEvent::KeyPress, e->key(), e->modifiers());
    Leave();
    QApplication::sendEvent(&g, &down);
    QKeyEvent up(QEvent::KeyRelease, e->key(), e->modifiers());
    QApplication::sendEvent(&g, &up);
    return;
  }
  QPushButton::keyReleaseEvent(e);
}

void TGridButton::mouseReleaseEvent(QMouseEvent* e) {
  QPushButton::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
    std::string result;
    grid_->EllipsisClick(FromQ(text()), result);
    setText(ToQ(result));
  }
}

void TGridButton::focusOutEvent(QFocusEvent* e) {
  Guarded([this] { grid_->HideCellEditor(); });
  QPushButton::focusOutEvent(e);
}

}  // namespace qx::grid
