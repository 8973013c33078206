#include "grid/grid_text_editor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

#include "grid/ext_string_grid.h"
#include "grid/grid_utilities.h"
#include "platform/core/format_settings.h"
#include "platform/core/text.h"
#include "platform/ui/desktop.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

namespace {

bool TakesLineFeed(int kind) {
  return kind == ekText || kind == ekCapitals || kind == ekProperCase || kind == ekLowerCase || kind == ekUpperCase;
}

}  // namespace

TExtInplaceEdit::TExtInplaceEdit(TExtStringGrid* grid) : TInplaceEdit(grid), grid_(grid) {
  lengthLimit_ = static_cast<short>(grid->MaxEditLength());
  wordWrap_ = grid->WordWrap();
}

void TExtInplaceEdit::SetVAlign(bool on) {
  vAlign_ = on;
  setAlignment(on ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
}

void TExtInplaceEdit::SetLengthLimit(short n) { lengthLimit_ = n < 0 ? 0 : n; }

void TExtInplaceEdit::PrepareFor(int kind) {
  TExtStringGrid& g = *grid_;
  kind_ = kind;
  lookupEnabled_ = true;
  setEchoMode(kind == ekPassword ? QLineEdit::Password : QLineEdit::Normal);
  if (lengthLimit_ == 0) lengthLimit_ = static_cast<short>(g.MaxEditLength());
  TAlignment a = g.Model().CellAlignment(g.RealCol(), g.Row());
  g.GetCellAlignment(g.RealCol(), g.Row(), a);
  SetVAlign(a == TAlignment::taRightJustify);
}

void TExtInplaceEdit::Edited() { emit textEdited(text()); }

void TExtInplaceEdit::InsertTyped(const QString& s) {
  insert(s);
  Edited();
}

int TExtInplaceEdit::CaretLine() const { return static_cast<int>(text().left(cursorPosition()).count('\n')); }

bool TExtInplaceEdit::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (grid_->Options() & goTabs)) {
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    }
  }
  return TInplaceEdit::event(e);
}

void TExtInplaceEdit::Walk(bool forward) {
  TExtStringGrid& g = *grid_;
  const TAdvanceDirection saved = g.Navigation.AdvanceDirection;
  g.Navigation.AdvanceDirection = TAdvanceDirection::adLeftRight;
  g.AdvanceCell(g.Col(), g.Row(), forward, true, true);
  g.Navigation.AdvanceDirection = saved;
}

void TExtInplaceEdit::keyPressEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  const int key = e->key();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (e->matches(QKeySequence::Copy)) return CopySelection();
  if (e->matches(QKeySequence::Cut)) return CutSelection();
  if (e->matches(QKeySequence::Paste)) return PasteText();
  if (key == Qt::Key_Escape) {
    // The text the cell had when it was entered comes back.
    setText(ToQ(g.EditState().EntryText));
    TInplaceEdit::keyPressEvent(e);
    char k = 27;
    g.KeyPress(k, true);
    return;
  }
  if (enter && ctrl) {
    if (g.Navigation.LineFeedOnEnter) return EnterPressed(e);
    if (g.SizeWhileTyping.Height && g.Multilinecells) {
      const int n = LineCount(FromQ(text()) + "\r\n ", true);
      const int most = g.Operations.MaxRowLines ? g.Operations.MaxRowLines(g.Row()) : 1;
      if (n < most) {
        if (g.Operations.AutoSizeRow) g.Operations.AutoSizeRow(g.Row());
      } else if (g.Operations.SetRowLines) {
        g.Operations.SetRowLines(g.Row(), n, 0);
      }
    }
    if (g.Multilinecells) return InsertTyped("\r\n");
    return EnterPressed(e);
  }
  const int lines = static_cast<int>(text().count('\n')) + 1;
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    lookupEnabled_ = false;
  } else if (key == Qt::Key_Left && !hasSelectedText() && cursorPosition() == 0 && !shift &&
             g.Navigation.CursorWalkEditor) {
    return Walk(false);
  } else if (key == Qt::Key_Right && !hasSelectedText() && cursorPosition() == text().size() && !shift &&
             g.Navigation.CursorWalkEditor) {
    return Walk(true);
  } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
    const int line = CaretLine();
    if ((key == Qt::Key_Up && line > 0) || (key == Qt::Key_Down && line < lines - 1)) {
      // The caret moves to the same place of the line above (below).
      const QStringList all = text().split('\n');
      const int lineStart = static_cast<int>(text().left(cursorPosition()).lastIndexOf('\n')) + 1;
      const int column = cursorPosition() - lineStart;
      const int target = key == Qt::Key_Up ? line - 1 : line + 1;
      int start = 0;
      for (int i = 0; i < target; ++i) start += static_cast<int>(all[i].size()) + 1;
      setCursorPosition(start + std::min(column, static_cast<int>(all[target].size())));
      return;
    }
  } else {
    lookupEnabled_ = true;
  }
  if (FilterCharacter(e)) return;
  if (enter) return EnterPressed(e);
  TInplaceEdit::keyPressEvent(e);
  // A filled edit mask moves on by itself.
  if (g.Navigation.AdvanceAuto && !inputMask().isEmpty() && !text().contains(' ') &&
      cursorPosition() == text().size()) {
    char k = '\r';
    g.KeyPress(k, true);
  }
}

bool TExtInplaceEdit::FilterCharacter(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  QString t = e->text();
  if (t.isEmpty() || (e->modifiers() & Qt::ControlModifier)) return false;
  char ch = static_cast<char>(t[0].toLatin1());
  // The keypad's full stop types the locale's decimal separator.
  bool changed = false;
  if (ch == '.' && (e->modifiers() & Qt::KeypadModifier) && g.ExcelStyleDecimalSeparator) {
    ch = CurrentFormatSettings().DecimalSeparator;
    changed = ch != '.';
  }
  const bool enter = ch == '\r' || ch == '\n';
  if (lengthLimit_ > 0 && text().size() >= lengthLimit_ && !hasSelectedText() && ch != '\b' && ch != 27 && !enter &&
      ch != '\t')
    return true;  // dropped silently
  if (enter && g.Navigation.LineFeedOnEnter && TakesLineFeed(kind_)) {
    InsertTyped("\r\n");
    return true;
  }
  if (static_cast<unsigned char>(ch) < 32 || ch == 127) return false;
  switch (kind_) {
    case ekInteger:
    case ekUnsigned:
    case ekDecimal: {
      bool beep = false;
      const std::string text = FromQ(this->text());
      const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
      const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
      if (!AcceptsNumericChar(kind_, ch, text, selStart, selStart, selLen, beep)) {
        if (beep) EditorBeep();
        return true;
      }
      break;
    }
    case ekCapitals:
    case ekUpperCase: InsertTyped(ToQ(std::string(1, ch)).toUpper()); return true;
    case ekLowerCase: InsertTyped(ToQ(std::string(1, ch)).toLower()); return true;
    case ekProperCase: {
      const int caret = (hasSelectedText() ? selectionStart() : cursorPosition());
      insert(ToQ(std::string(1, ch)));
      setText(ToQ(ProperNameCase(FromQ(text()))));
      setCursorPosition(caret + 1);
      Edited();
      return true;
    }
    default: break;
  }
  if (changed) {
    InsertTyped(ToQ(std::string(1, ch)));
    return true;
  }
  return false;
}

void TExtInplaceEdit::EnterPressed(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  if (!g.Navigation.LineFeedOnEnter && !g.ValidateCell(FromQ(text()))) {
    setText(ToQ(g.CurrentCell()));
    return;
  }
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(QChar('\r')));
  TInplaceEdit::keyPressEvent(&plain);
  (void)e;
  char k = '\r';
  g.KeyPress(k, true);
}

void TExtInplaceEdit::keyReleaseEvent(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  TInplaceEdit::keyReleaseEvent(e);
  if (!isVisible()) return;
  if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right) RunLookup();
  if (g.SizeWhileTyping.Width && g.Operations.AutoSizeColEx) g.Operations.AutoSizeColEx(g.Col(), true);
  if (g.SizeWhileTyping.Height && g.WordWrap() && g.Operations.AutoSizeRow) g.Operations.AutoSizeRow(g.Row());
}

void TExtInplaceEdit::RunLookup() {
  TExtStringGrid& g = *grid_;
  if (!lookupEnabled_ || hasSelectedText() || !g.Lookup || g.LookupItems().empty()) return;
  const int n = cursorPosition();
  if (n == 0) return;
  std::string typed = FromQ(text().left(n));
  if (!g.LookupCaseSensitive) typed = UpperCase(typed);
  for (const std::string& item : g.LookupItems()) {
    const std::string compared = g.LookupCaseSensitive ? item : UpperCase(item);
    if (compared.compare(0, typed.size(), typed) != 0) continue;
    const QString completed = text().left(n) + ToQ(item.substr(typed.size(), 255));
    setText(completed);
    setSelection(n, static_cast<int>(completed.size()) - n);
    Edited();
    return;
  }
}

void TExtInplaceEdit::focusInEvent(QFocusEvent* e) {
  TExtStringGrid& g = *grid_;
  TInplaceEdit::focusInEvent(e);
  Guarded([&] {
    // The cell's background colour.
    TBrush brush;
    brush.Color = g.Color;
    TFont font;
    g.GetCellColor(g.RealCol(), g.Row(), 0, brush, font);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(brush.Color));
    setPalette(pal);
    if (!inputMask().isEmpty() && g.Navigation.ImproveMaskSel) setSelection(0, 1);
  });
}

void TExtInplaceEdit::focusOutEvent(QFocusEvent* e) {
  TExtStringGrid& g = *grid_;
  if (g.LookupHistory && !text().isEmpty()) {
    const std::string t = FromQ(text());
    std::vector<std::string> items = g.LookupItems();
    if (std::find(items.begin(), items.end(), t) == items.end()) {
      items.push_back(t);
      g.SetLookupItems(items);
    }
  }
  TInplaceEdit::focusOutEvent(e);
  // A menu or the window going inactive does not end the edit.
  if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
  Guarded([&] {
    g.ValidateCell(FromQ(text()));
    setText(ToQ(g.CurrentCell()));
  });
}

void TExtInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  TInplaceEdit::mouseDoubleClickEvent(e);
  if (grid_->OnDblClickCell) grid_->OnDblClickCell(grid_->Row(), grid_->Col());
}

void TExtInplaceEdit::contextMenuEvent(QContextMenuEvent* e) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  // The menu's clipboard commands go through the grid's clipboard events.
  for (QAction* a : menu->actions()) {
    const QString name = a->objectName();
    std::function<void()> run;
    if (name == "edit-copy") run = [this] { CopySelection(); };
    else if (name == "edit-cut") run = [this] { CutSelection(); };
    else if (name == "edit-paste") run = [this] { PasteText(); };
    if (!run) continue;
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    QObject::connect(a, &QAction::triggered, this, [run] { Guarded(run); });
  }
  menu->exec(e->globalPos());
}

void TExtInplaceEdit::CopySelection() {
  bool allow = true;
  if (grid_->OnClipboardCopy) grid_->OnClipboardCopy(allow);
  if (allow) copy();
}

void TExtInplaceEdit::CutSelection() {
  bool allow = true;
  if (grid_->OnClipboardCut) grid_->OnClipboardCut(allow);
  if (!allow) return;
  cut();
  Edited();
}

void TExtInplaceEdit::PasteText() {
  TExtStringGrid& g = *grid_;
  const std::string pasted = ClipboardText();
  // The limit is on the pasted text alone.
  if (lengthLimit_ > 0 && static_cast<int>(pasted.size()) > lengthLimit_) return;
  bool allow = true;
  if (g.OnClipboardPaste) g.OnClipboardPaste(allow);
  if (!allow) return;
  const std::string old = FromQ(text());
  const bool selected = hasSelectedText();
  const int start = selected ? selectionStart() : cursorPosition();
  const int length = selected ? static_cast<int>(selectedText().size()) : 0;
  std::string now = old.substr(0, static_cast<std::size_t>(start)) + pasted + old.substr(static_cast<std::size_t>(start + length));
  switch (kind_) {
    case ekInteger:
    case ekUnsigned:
      if (NumberKind(now) != 0) return;
      break;
    case ekDecimal:
      if (NumberKind(now) > 1) return;
      break;
    case ekProperCase: now = ProperNameCase(now); break;
    case ekLowerCase: now = FromQ(ToQ(now).toLower()); break;
    case ekUpperCase: now = FromQ(ToQ(now).toUpper()); break;
    default: break;
  }
  setText(ToQ(now));
  if (selected) setSelection(start, static_cast<int>(pasted.size()));
  else setCursorPosition(start + static_cast<int>(pasted.size()));
  Edited();
}

}  // namespace qx::grid
