// The grid's side of cell editing: which editor a cell gets and showing it
// over the cell, the editor's value taken back into the cell, entering a
// cell, the Enter rule that moves on to the next cell, and characters typed
// at the grid (the lookup of a row by its first letters).
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <exception>

#include "grid/cell_editors.h"
#include "grid/ext_string_grid.h"
#include "grid/grid_text_editor.h"
#include "grid/grid_utilities.h"
#include "platform/core/date_time.h"
#include "platform/core/text.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

namespace {

bool IsSpinKind(int k) { return k == ekSpin || k == ekFloatSpin || k == ekTimeSpin || k == ekDateSpin; }

// All the text an editor holds selected, whatever kind of text control it is.
void SelectAllText(QWidget* w) {
  if (auto* text = dynamic_cast<TInplaceEdit*>(w))
    text->SelectEditorText();
  else if (auto* line = qobject_cast<QLineEdit*>(w))
    line->selectAll();
  else if (auto* rich = qobject_cast<QTextEdit*>(w))
    rich->selectAll();
  else if (auto* lines = qobject_cast<QPlainTextEdit*>(w))
    lines->selectAll();
  else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
    spin->selectAll();
  else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
    combo->lineEdit()->selectAll();
}

}  // namespace

// ---- the grid's side: choosing, showing and leaving editors ------------------------------

void TExtStringGrid::HandOnTypedKey(QWidget* editor, Qt::KeyboardModifiers mods) {
  TEditState& ed = *edit_;
  if (editor == nullptr || ed.PendingChar.isEmpty()) return;
  SelectAllText(editor);
  // The key goes to the editor now, before the grid's handling of it ends:
  // the keys typed after it, waiting already, reach the editor (which has
  // the focus now) only after it, in the order typed.
  QKeyEvent key(QEvent::KeyPress, ed.PendingKey, mods, ed.PendingChar);
  QCoreApplication::sendEvent(editor, &key);
}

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
    // No hint stands over an open editor: the cell's hint goes as it opens.
    if (self->hintCell_.X >= 0) self->ReleaseHint();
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
    // The mask decides how the editor edits (a masked text is one line).
    self->TextEditor()->SetEditorMask(ToQ(self->GetEditMask(Col(), Row())));
    self->TextEditor()->PrepareFor(ed.Kind);
  }
  return answer;
}

void TExtStringGrid::ShowCellEditor(int col, int row) {
  TEditState& ed = *edit_;
  const int real = RealColIndex(col);
  const QRect r = CellRect(col, row);
  const auto post = [&](QWidget* w) { HandOnTypedKey(w, Qt::NoModifier); };
  // The controls draw in the cell's font.
  const QFont cellFont = ToQFont(CellFont(real, row));
  const auto present = [&](QWidget* w) {
    w->setFont(cellFont);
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
      // number (or date) opens no editor, and the user is told why once
      // the key or click that asked for the editor has been handled.
      int i = 0;
      double f = 0;
      TDateTime d = 0;
      try {
        if (ed.Kind == ekSpin) i = model_.CellInteger(real, row);
        else if (ed.Kind == ekFloatSpin) f = model_.CellFloat(real, row);
        else if (ed.Kind == ekDateSpin) d = model_.CellDate(real, row);
      } catch (const std::exception&) {
        ed.PendingChar.clear();
        if (ed.RefusedCell != QPoint(real, row)) {
          ed.RefusedCell = QPoint(real, row);
          QMetaObject::invokeMethod(
              this, [error = std::current_exception()] { ReportException(error); }, Qt::QueuedConnection);
        }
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
      c->setFont(cellFont);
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
      p->setFont(cellFont);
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
      u->ShowUnitText(GetEditText(col, row));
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
        // A form left up by an earlier edit goes.
        if (link->PopupForm != nullptr) link->PopupForm->close();
        auto* form = new QWidget(window(), Qt::Tool | Qt::FramelessWindowHint);
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Its going inactive completes the edit (EditLinkFormDeactivated).
        form->installEventFilter(this);
        linkForm_ = form;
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
      // A pop-up form shows as the active window, so that its control gets
      // the keys the user types next (and its going inactive ends the edit).
      if (link->EditStyle == TEditLink::esPopup && link->PopupForm != nullptr) {
        link->PopupForm->raise();
        link->PopupForm->activateWindow();
      }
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
      // All its text selected: a key typed now replaces it.
      SelectAllText(w);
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
      // A popup form stays until the link's edit completes (it goes inactive,
      // or the link ends it).
      if (EditLink != nullptr && EditLink->EditStyle != TEditLink::esPopup) EditLink->SetEditVisible(false);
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

// ---- the editor link's completion ----------------------------------------------------------

void TExtStringGrid::EditLinkSetCell(const std::string& text) { SetCells(RealCol(), Row(), text); }

void TExtStringGrid::PutLinkValue() {
  TEditLink* link = EditLink;
  if (link == nullptr) return;
  // The value goes into the cell the link edits (the current cell, unless
  // the cursor went on before the edit completed).
  const std::string value = link->GetEditValue();
  if (link->EditCol >= 0 && link->EditRow >= 0)
    SetCells(link->EditCol, link->EditRow, value);
  else
    EditLinkSetCell(value);
}

void TExtStringGrid::EditLinkDone() {
  TEditLink* link = EditLink;
  if (link == nullptr) return;
  PutLinkValue();
  QWidget* control = link->GetEditControl();
  const bool hadFocus = control != nullptr && control->hasFocus();
  HideCellEditor();
  if (control != nullptr) control->close();
  if (hadFocus) setFocus();
}

void TExtStringGrid::EditLinkDoneAndFree() {
  TEditLink* link = EditLink;
  if (link == nullptr) return;
  EditLinkDone();
  if (link->EditStyle == TEditLink::esPopup && link->PopupForm != nullptr) {
    QWidget* form = link->PopupForm;
    link->PopupForm = nullptr;
    linkForm_ = nullptr;
    form->removeEventFilter(this);
    form->hide();
    form->deleteLater();
  }
}

void TExtStringGrid::EditLinkFormDeactivated() {
  TEditLink* link = EditLink;
  if (link == nullptr) return;
  const std::string value = link->GetEditValue();
  TextEditor()->SetEditorText(ToQ(value));
  if (link->KeepEditorOpen)
    EditLinkSetCell(value);
  else
    EditLinkDoneAndFree();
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
  if (ed.RefusedCell != QPoint(real, row)) ed.RefusedCell = QPoint(-1, -1);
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
  // A cell entered makes a selection again, whatever was hidden.
  UnHideSelection();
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

}  // namespace qx::grid
