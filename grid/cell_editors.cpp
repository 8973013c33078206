/*
 * Gives the controls that edit a grid cell their keyboard and focus behaviour. Each control is a
 * child of the grid's viewport and keeps a pointer back to the grid. A key that ends the edit goes
 * back to the grid, for most controls through EditorKeyToGrid and on Enter often after
 * CheckEditorText has passed the text; other keys go to the Qt base class. Losing the focus calls
 * HideCellEditor, except where a control's own list, menu or calendar has taken it. The combo and
 * the date picker track that with a flag of their own.
 */
#include "grid/cell_editors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <algorithm>

#include "grid/ext_string_grid.h"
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

// The range test relies on the numeric order of the enum: it takes kinds 11 to 16, and 17, the
// unit edit, stays out because it has a control of its own.
bool IsTextEditorKind(int kind) { return kind == ekText || (kind >= ekInteger && kind <= ekPassword) || kind == ekLowerCase || kind == ekUpperCase; }

namespace {

bool IsLeavingArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right; }

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The text and selection of a line edit, for the character filters.
bool LineEditAccepts(int kind, char ch, const QLineEdit& e, bool& beep) {
  const std::string text = FromQ(e.text());
  // Without a selection selectionStart() gives -1, so the caret position stands in. The same
  // number serves as caret below: with a selection the caret counts as standing at its start,
  // whichever end it is really at.
  const int selStart = e.hasSelectedText() ? e.selectionStart() : e.cursorPosition();
  const int selLen = e.hasSelectedText() ? static_cast<int>(e.selectedText().size()) : 0;
  return AcceptsNumericChar(kind, ch, text, selStart, selStart, selLen, beep);
}

}  // namespace

bool AcceptsNumericChar(int kind, char ch, const std::string& text, int caret, int selStart, int selLen, bool& beep) {
  beep = false;
  // Backspace, Tab and Return are editing keys, not text, and pass for every kind.
  if (ch == '\b' || ch == '\t' || ch == '\r') return true;
  const bool digit = ch >= '0' && ch <= '9';
  // Clamped because substr throws when its start lies beyond the end of the text; a length that
  // runs too far is merely cut.
  const std::size_t from = static_cast<std::size_t>(std::clamp(selStart, 0, static_cast<int>(text.size())));
  const std::string selected = text.substr(from, static_cast<std::size_t>(std::max(0, selLen)));
  switch (kind) {
    case ekInteger:
    case ekIntegerEllipsis:
      if (digit) return true;
      // A minus goes in only at the very start of a text that has none: "12" with the caret at 0
      // may become "-12", with the caret at 1 the key is refused with a beep.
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
        // Point and comma both count as the decimal separator, and a text holds one of them at
        // most. A second one passes only when the selection it replaces contains the first: in
        // "1.5" with ".5" selected, a comma is accepted and gives "1,". Otherwise it is refused
        // without a beep.
        const bool none = text.find_first_of(".,") == std::string::npos;
        return none || selected.find_first_of(".,") != std::string::npos;
      }
      if (ch == '-') {
        if ((caret == 0 && text.find('-') == std::string::npos) || selected.find('-') != std::string::npos) return true;
        beep = true;
        return false;
      }
      // Other characters are refused silently here, whereas the integer and unsigned kinds beep.
      return false;
    }
    default: return true;
  }
}

// ---- the editor controls ----------------------------------------------------------------------

TGridSpin::TGridSpin(TExtStringGrid* grid) : TGxSpinEdit(grid->viewport()), grid_(grid) {
  MinValue = 0;
  MaxValue = 100;
  Increment = 1;
  // The value changes first and the event follows, so a handler is told the new value.
  Button()->OnUpClick = [this] {
    SpinUp();
    FireClick(true);
  };
  Button()->OnDownClick = [this] {
    SpinDown();
    FireClick(true);
  };
}

// Calls the one grid event that matches the spin type, with the value in that type; an event
// nobody has set is skipped. The flag is true when the buttons caused the change.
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
        // A step that would pass the limit is dropped, not cut to it: at 95 with a step of 10 and
        // a maximum of 100, Page Up leaves 95.
        if (sign > 0 ? v <= MaxFloatValue : v >= MinFloatValue) SetFloatValue(v);
      } else {
        const int v = Value() + sign * Increment;
        if (sign > 0 ? v <= MaxValue : v >= MinValue) SetValue(v);
      }
    }
    if (g.OnSpinClick) g.OnSpinClick(g.Col(), g.Row(), Value(), false);
    return;
  }
  // These keys leave the editor. Escape first shows the cell's text again, and Tab goes to the
  // grid with no check at this point. Enter, Up and Down have the text checked first.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || IsEnter(key) || key == Qt::Key_Up ||
      key == Qt::Key_Down) {
    if (key == Qt::Key_Escape) {
      setText(ToQ(g.CurrentCell()));
    } else if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
      std::string text = FromQ(this->text());
      // CheckEditorText may change the text it is given, so the text is written back whether it
      // passed or not. On a refusal the key never reaches the grid and the editor stays open.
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
  // By default Qt adds the text typed into an editable combo to its list on Enter; the list here
  // must stay as it was filled.
  setInsertPolicy(QComboBox::NoInsert);
}

void TGridCombo::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  const int key = e->key();
  const bool listStyle = Style() == csDropDownList;
  // The pure list keeps Up and Down to move through its items and gives Left and Right away. The
  // editable style does the reverse, since there Left and Right move the caret in the text.
  const bool leaves = listStyle ? (key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnter(key) ||
                                   key == Qt::Key_Escape || key == Qt::Key_Left || key == Qt::Key_Right)
                                : (key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnter(key) ||
                                   key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                                   key == Qt::Key_End || key == Qt::Key_Up || key == Qt::Key_Down);
  if (leaves) {
    if (key == Qt::Key_Escape) {
      // Filling is up while code sets the text, so that this does not count as a change made by
      // the user.
      Filling = true;
      const QString cell = ToQ(g.CurrentCell());
      const int index = findText(cell, Qt::MatchExactly);
      // The index is set before the edit text because choosing an item also writes that item's
      // text into the field. A cell text that is not in the list then still shows as it is.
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
  // Remembered until the key is released. Otherwise the lookup would at once put back the
  // characters just deleted.
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) lookupOff_ = true;
  TGXComboBox::keyPressEvent(e);
}

// The lookup runs on release because by then the edit holds the typed character. The flag set by
// Backspace or Delete covers one release and is then cleared.
void TGridCombo::keyReleaseEvent(QKeyEvent* e) {
  TGXComboBox::keyReleaseEvent(e);
  if (IsEnter(e->key())) return;
  if (!lookupOff_) RunLookup();
  lookupOff_ = false;
}

// Completes the typed text from the first item that begins with it and selects the added part, so
// the next key typed replaces it. With case ignored, "be" and the item "Berlin" give "berlin" with
// the four characters from position 2 selected. The user's own spelling of the typed part is kept.
void TGridCombo::RunLookup() {
  TExtStringGrid& g = *grid_;
  QLineEdit* edit = lineEdit();
  if (!g.Lookup || edit == nullptr || edit->hasSelectedText()) return;
  const int typedLength = edit->cursorPosition();
  // An empty prefix would match the first item of the list.
  if (typedLength == 0) return;
  std::string typed = FromQ(edit->text().left(typedLength));
  if (!g.LookupCaseSensitive) typed = UpperCase(typed);
  for (int k = 0; k < count(); ++k) {
    std::string item = FromQ(itemText(k));
    const std::string compared = g.LookupCaseSensitive ? item : UpperCase(item);
    if (compared.compare(0, typed.size(), typed) != 0) continue;
    const QString completed = edit->text().left(typedLength) + ToQ(item.substr(typed.size(), 255));
    // Must come before setText: changing the index writes the whole item into the edit, which
    // would undo the completed text and its selection.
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
  // Accepted even at either end of the list; an ignored wheel event would go on to the parent, the
  // grid's cell area.
  e->accept();
}

void TGridCombo::focusInEvent(QFocusEvent* e) {
  TGXComboBox::focusInEvent(e);
  // A click that opened the combo puts the caret under the mouse in its
  // edit field.
  TEditState& ed = grid_->EditState();
  QLineEdit* edit = lineEdit();
  if (!ed.CaretRequest || edit == nullptr) return;
  const QPoint at = edit->mapFromGlobal(ed.CaretPoint);
  if (!edit->rect().contains(at)) return;
  edit->setCursorPosition(edit->cursorPositionAt(at));
  // Cleared only once it has been used, so a later focus-in does not move the caret again. A point
  // outside the edit field leaves the request standing.
  ed.CaretRequest = false;
}

void TGridCombo::showPopup() {
  // The list's window is watched: while it shows, the focus it takes is no
  // leaving of the editor.
  listShown_ = true;
  // A view that sits in the combo's own window is not watched, since hiding that window would then
  // pass for the list closing. Qt keeps one entry per filter object, so installing it at every
  // drop-down does not double the calls.
  if (QWidget* list = view() != nullptr ? view()->window() : nullptr; list != nullptr && list != window()) {
    list->installEventFilter(this);
    // The list has the keys while it shows: Tab is watched there.
    view()->installEventFilter(this);
  }
  TGXComboBox::showPopup();
  // Qt opens no list for a combo without items. The flag has to come down here, because no Hide
  // event will follow to clear it.
  if (view() == nullptr || !view()->isVisible()) listShown_ = false;
}

// Watches two objects: the view for Tab while the list is open, and the list's window for its
// closing. Tab with Ctrl or Alt is left to Qt.
bool TGridCombo::eventFilter(QObject* watched, QEvent* e) {
  if (view() != nullptr && watched == view() && listShown_ && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Tab leaves an open list as it leaves the combo: the item the list
      // stands on is chosen, the list closes, and the Tab goes on.
      if (const QModelIndex at = view()->currentIndex(); at.isValid()) setCurrentIndex(at.row());
      hidePopup();
      // A new event is built for the grid, and returning true keeps the original from the list, so
      // the Tab acts once.
      QKeyEvent tab(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
      grid_->TabFromEditor(&tab);
      return true;
    }
  }
  if (view() != nullptr && watched == view()->window() && e->type() == QEvent::Hide && listShown_) {
    listShown_ = false;
    // The focus comes back to the combo once the list is gone; where it went
    // elsewhere (a click beside the list), the edit ends as a focus loss
    // ends it.
    QTimer::singleShot(0, this, [this] {
      // By now the edit may have ended by another way, as after Tab, or the list may be open
      // again; both leave nothing to do.
      if (!isVisible() || listShown_) return;
      QWidget* focus = QApplication::focusWidget();
      // The editable combo's line edit is a child, so the focus there counts as still in the
      // editor. No focus widget at all ends the edit.
      if (focus != this && !isAncestorOf(focus)) Guarded([this] { grid_->HideCellEditor(); });
    });
  }
  return TGXComboBox::eventFilter(watched, e);
}

void TGridCombo::focusOutEvent(QFocusEvent* e) {
  // The list dropping down takes the focus for a while: the edit goes on.
  if (e->reason() != Qt::PopupFocusReason && !listShown_) Guarded([this] { grid_->HideCellEditor(); });
  TGXComboBox::focusOutEvent(e);
}

TGridEditBtn::TGridEditBtn(TExtStringGrid* grid) : TGxEditBtn(grid->viewport()), grid_(grid) {
  SetButtonCaption("...");
  setFrame(false);
  // Hands the present text to the grid and shows what comes back. The result starts empty and
  // replaces the text in every case, so a call that leaves it untouched empties the edit.
  OnClickBtn = [this](TGxEditBtn&) {
    std::string result;
    grid_->EllipsisClick(FromQ(text()), result);
    setText(ToQ(result));
    selectAll();
  };
}

namespace {

// The keys that hand the edit back to the grid, checked first where asked.
// Value is what the edit stands for in the cell, Put shows a cell's text in
// the edit (for the unit edit the number and the unit together).
bool LeaveEdit(TExtStringGrid& g, QLineEdit& edit, QKeyEvent* e, bool repaintOnRefusal,
               const std::function<std::string()>& value, const std::function<void(const std::string&)>& put) {
  const int key = e->key();
  const bool leaves = key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnter(key) || key == Qt::Key_Escape ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
  // False tells the caller that the key belongs to the edit; true means it was dealt with here, be
  // it handed on or refused.
  if (!leaves) return false;
  if (key == Qt::Key_Escape) {
    // The cell stays as it was: the edit shows the cell's text again, and
    // that text is what goes back into the cell.
    const std::string cell = g.CurrentCell();
    put(cell);
    g.EditorKeyToGrid(key, e->modifiers());
    // Handing over the key may have written to the cell. The text saved before it is compared and
    // put back if it differs.
    if (g.CurrentCell() != cell) g.SetCurrentCell(cell);
    return true;
  }
  // Tab and the Page keys skip this check and go straight to the grid. The checked text is put
  // back in either case, since the check may have changed it.
  if (IsEnter(key) || key == Qt::Key_Up || key == Qt::Key_Down) {
    std::string text = value();
    const bool valid = g.CheckEditorText(text);
    put(text);
    if (!valid) {
      if (repaintOnRefusal) {
        // Puts the caret behind the text with nothing selected, ready for a correction.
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
  if (LeaveEdit(
          g, *this, e, true, [this] { return FromQ(text()); }, [this](const std::string& t) { setText(ToQ(t)); }))
    return;
  const QString t = e->text();
  // Only a single printable character is filtered. Control shortcuts and cursor keys must get
  // through to the base class, and the plain ellipsis kind takes any text.
  if (!(e->modifiers() & Qt::ControlModifier) && t.size() == 1 && t[0].isPrint() && g.EditorKind() != ekEllipsis) {
    bool beep = false;
    // A character outside Latin-1 turns into 0 here, which the numeric kinds refuse like any other
    // non-digit.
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

// Sorts the characters one by one, wherever they stand: "12,5 cm" gives the number "12,5" and the
// unit " cm", with the space kept in the unit. Joining number and unit again gives back a text
// whose number comes first.
void SplitUnitText(const std::string& text, std::string& number, std::string& unit) {
  number.clear();
  unit.clear();
  for (const char ch : text) {
    if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '-' || ch == '.')
      number += ch;
    else
      unit += ch;
  }
}

void TGridUnitEditBtn::ShowUnitText(const std::string& text) {
  std::string number, unit;
  SplitUnitText(text, number, unit);
  setText(ToQ(number));
  SetUnitID(unit);
}

void TGridUnitEditBtn::keyPressEvent(QKeyEvent* e) {
  // The grid checks number and unit as one text, and a corrected text is split again for showing.
  // With false, a refusal neither moves the caret nor repaints.
  if (LeaveEdit(
          *grid_, *this, e, false, [this] { return FromQ(text()) + UnitID(); },
          [this](const std::string& t) { ShowUnitText(t); }))
    return;
  TGxUnitEditBtn::keyPressEvent(e);
}

void TGridUnitEditBtn::focusOutEvent(QFocusEvent* e) {
  // The unit menu takes the focus while it is open.
  if (e->reason() != Qt::PopupFocusReason) Guarded([this] { grid_->HideCellEditor(); });
  TGxUnitEditBtn::focusOutEvent(e);
}

TGridCheckBox::TGridCheckBox(TExtStringGrid* grid) : QCheckBox(grid->viewport()), grid_(grid) {
  // Without a filled background the cell painted beneath would show through around the box.
  setAutoFillBackground(true);
}

// Enter, the arrows, the Page keys and End close the editor before anything else happens, and the
// grid has the focus when the move starts. Enter then advances the cell, and Up and Down are
// replayed on the grid as new key presses. Left, Right, the Page keys and End only end the edit.
// There is no text to check.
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

namespace {

// Letters stand quoted in a picker's format; other characters as they are.
QString PickerLiteral(const std::string& text) {
  // Unquoted, a letter such as d would be read by Qt as a date field. Two quotes in a row stand
  // for one shown quote.
  QString out;
  for (const char ch : text) {
    const QString c = ToQ(std::string(1, ch));
    if (ch == '\'')
      out += QStringLiteral("''");
    else if (c[0].isLetter())
      out += "'" + c + "'";
    else
      out += c;
  }
  return out;
}

}  // namespace

QString PickerDateFormat(const FormatSettings& fs) {
  // Day, month and year as the cells' short dates write them (DateToStr).
  QString out;
  const std::string& f = fs.ShortDateFormat;
  // Goes through the format in runs of the same letter, whatever its case. "dd/mm/yyyy" with a
  // point as separator gives "dd.MM.yyyy". The month must be in capitals because Qt reads a small
  // m as minutes. Longer runs of d or m shrink to two letters, and a year of three or more becomes
  // four digits.
  for (std::size_t i = 0; i < f.size();) {
    const char c = static_cast<char>(LowCase(f[i]));
    std::size_t n = 1;
    while (i + n < f.size() && LowCase(f[i + n]) == c) ++n;
    if (c == 'd')
      out += n >= 2 ? "dd" : "d";
    else if (c == 'm')
      out += n >= 2 ? "MM" : "M";
    else if (c == 'y')
      out += n <= 2 ? "yy" : "yyyy";
    else if (c == '/')
      out += PickerLiteral(std::string(n, fs.DateSeparator));
    else
      out += PickerLiteral(f.substr(i, n));
    // A run is at least one character long, so the loop always moves on.
    i += n;
  }
  return out;
}

QString PickerTimeFormat(const FormatSettings& fs) {
  // As TimeToStr writes it: hours (0-23), minutes and seconds in two digits.
  const QString sep = PickerLiteral(std::string(1, fs.TimeSeparator));
  // Capital HH makes Qt count from 0 to 23; a colon as separator gives "HH:mm:ss".
  return "HH" + sep + "mm" + sep + "ss";
}

TGridDatePicker::TGridDatePicker(TExtStringGrid* grid) : QDateTimeEdit(grid->viewport()), grid_(grid) {}

// Reads the format settings at each call, so the picker follows a change of them the next time its
// kind is set.
void TGridDatePicker::SetKind(int kind) {
  if (kind == ekTime) {
    setCalendarPopup(false);
    setDisplayFormat(PickerTimeFormat(CurrentFormatSettings()));
  } else {
    setDisplayFormat(PickerDateFormat(CurrentFormatSettings()));
    // The order matters: Qt offers the calendar only for a display format with a date in it, and
    // calendarWidget() gives nothing until the popup is switched on.
    setCalendarPopup(kind == ekDate);
    // The calendar's drop-down and close-up are watched.
    if (kind == ekDate && calendarWidget() != nullptr) calendarWidget()->installEventFilter(this);
  }
}

// Only keeps dropped_ in step with the calendar and lets the events go on to Qt. The key and focus
// handlers depend on this flag.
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
  // F4 and Alt+Down (or Alt+Up) drop the calendar down, as a press on the
  // arrow does.
  const bool dropKey = (key == Qt::Key_F4 && !(e->modifiers() & Qt::AltModifier)) ||
                       ((key == Qt::Key_Down || key == Qt::Key_Up) && (e->modifiers() & Qt::AltModifier));
  // An open calendar is left alone, as a second simulated press on the arrow could close it.
  if (dropKey && calendarPopup() && !dropped_) {
    DropCalendar();
    return;
  }
  if (IsEnter(key) || key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End) {
    // While the calendar is down these keys neither end the edit nor reach the base class.
    if (dropped_) return;
    if (key == Qt::Key_Escape) {
      TDateTime v = 0;
      const std::string text = g.CurrentCell();
      // The kind is read back from the display format: "HH:mm:ss" has an h and no d and means a
      // time, "M/d/yy" a date.
      const bool isTime = displayFormat().contains('h', Qt::CaseInsensitive) && !displayFormat().contains('d');
      const bool ok = isTime ? TryStrToTime(text, v) : TryStrToDate(text, v);
      // An empty or unreadable cell shows the present date and time, as the picker cannot be
      // blank.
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

// Opens the calendar by playing a left click on the arrow to the base class, which has no public
// call for it. The style says where the arrow is; if it does not, the point 4 pixels from the
// right edge at half height is used, (116, 10) for a picker of 120 by 20.
void TGridDatePicker::DropCalendar() {
  QStyleOptionComboBox opt;
  opt.initFrom(this);
  opt.editable = true;
  opt.frame = true;
  opt.subControls = QStyle::SC_All;
  const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
  const QPointF at = arrow.isValid() ? QPointF(arrow.center()) : QPointF(width() - 4, height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QDateTimeEdit::mousePressEvent(&press);
  // The release completes the click, so the base class does not go on treating the button as held
  // down.
  QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QDateTimeEdit::mouseReleaseEvent(&release);
}

void TGridDatePicker::focusOutEvent(QFocusEvent* e) {
  // The calendar takes the focus while it is open, and that must not end the edit.
  if (e->reason() != Qt::PopupFocusReason && !dropped_) Guarded([this] { grid_->HideCellEditor(); });
  QDateTimeEdit::focusOutEvent(e);
}

void TGridDatePicker::paintEvent(QPaintEvent* e) {
  QDateTimeEdit::paintEvent(e);
  // Framed with two one-pixel rectangles in the window colour.
  QPainter p(this);
  p.setPen(palette().color(QPalette::Base));
  // A one-pixel outline reaches one pixel beyond the width and height it is given, hence the
  // shrinking: at a width of 100 the two frames run over columns 0 to 99 and 1 to 98.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}

// In a dialog Qt makes push buttons auto-default, and Enter would then click this one.
TGridButton::TGridButton(TExtStringGrid* grid) : QPushButton(grid->viewport()), grid_(grid) { setAutoDefault(false); }

// Takes the button off the cell. EditorShown is cleared before the grid gets the focus, so code
// run by that focus change already finds no editor open.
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
    // The order counts: the editor is gone before the cell text is restored, and only then does
    // the grid get an Escape of its own to act on.
    g.RestoreCellText();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(&g, &esc);
    return;
  }
  if (IsLeavingArrow(e->key())) return;  // handled on release
  // Kept from the base class, which would press the button and click it on release. The release
  // handler calls the grid instead.
  if (e->key() == Qt::Key_Space) return;
  QPushButton::keyPressEvent(e);
}

void TGridButton::keyReleaseEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  // A held key sends repeated releases, and testing for them leaves one call for each real press.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    std::string result;
    g.EllipsisClick(FromQ(text()), result);
    setText(ToQ(result));
    return;
  }
  if (IsLeavingArrow(e->key())) {
    // The grid never saw the press of this arrow, so it gets both a press and a release. They are
    // sent after Leave, when the grid has the focus and no editor stands in the way.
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
  // Letting go outside the button cancels the click, as with any push button. The base class has
  // run first, so the button is already up when the grid is called.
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
