/*
 * Edits a grid cell's text through one of two widgets: a plain-text box laid over the editor, or
 * the line edit itself for passwords and masked input. memoMode_ picks the widget, and small
 * helpers such as Text, SetText and SetSel hide the choice from the rest. Events that reach the
 * box are forwarded to the same handlers the line edit uses, so keys, focus and clipboard behave
 * alike in both. PrepareFor must run before the text is set, because it decides the mode and with
 * it how line breaks are stored. Changes made by code run under settingText_ and are then reported
 * once through Edited.
 */
#include "grid/grid_text_editor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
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

// The grid's PasswordChar as the masking character of the line edit.
class TPasswordCharStyle : public QProxyStyle {
 public:
  explicit TPasswordCharStyle(const TExtStringGrid* grid) : grid_(grid) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // With an empty PasswordChar the base style chooses the mask character.
    if (hint == SH_LineEdit_PasswordCharacter && !grid_->PasswordChar.empty()) {
      const QString c = ToQ(grid_->PasswordChar);
      // A style hint carries one character, so just the first UTF-16 unit of PasswordChar counts.
      if (!c.isEmpty()) return c[0].unicode();
    }
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

 private:
  const TExtStringGrid* grid_;
};

// The kinds in which Enter may add a line when LineFeedOnEnter is set. For the others
// FilterCharacter lets Enter through to KeyDown, which ends the edit.
bool TakesLineFeed(int kind) {
  return kind == ekText || kind == ekCapitals || kind == ekProperCase || kind == ekLowerCase || kind == ekUpperCase;
}

// A text as the box of lines holds it: every line break one "\n".
QString LinesOf(QString s) {
  // The pairs go first. Replacing lone "\r" first would turn "a\r\nb" into "a\n\nb", one line too
  // many.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

}  // namespace

// ---- the box of lines -------------------------------------------------------------------

TInplaceMemo::TInplaceMemo(TExtInplaceEdit* owner) : TOwnPasteOf<QPlainTextEdit>(owner), owner_(owner) {
  setFrameStyle(QFrame::NoFrame);
  // The hidden scroll bars still hold the scroll position, which the editor's constructor watches
  // and resets.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab leaves the cell as it leaves every editor (the grid's rule).
  setTabChangesFocus(true);
  // The text stands where the cell draws it, two pixels in.
  document()->setDocumentMargin(2);
  // Stays hidden until PrepareFor finds that the cell is edited on its lines.
  hide();
}

// A key the box leaves goes on up past the editor (to the grid), as a key a
// line edit leaves does.
void TInplaceMemo::keyPressEvent(QKeyEvent* e) {
  owner_->KeyDown(e);
  // Qt offers an ignored key event to the parent widget as the same object, so its address is
  // enough for PassedOn to recognise it. An accepted event clears the mark, since a later event
  // could be created at the same address.
  owner_->passedOn_ = e->isAccepted() ? nullptr : e;
}

void TInplaceMemo::keyReleaseEvent(QKeyEvent* e) {
  // The box handles the release first, so its accepted state is settled before the line below
  // reads it.
  QPlainTextEdit::keyReleaseEvent(e);
  owner_->KeyUp(e->key());
  owner_->passedOn_ = e->isAccepted() ? nullptr : e;
}

void TInplaceMemo::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  owner_->FocusGained();
}

void TInplaceMemo::focusOutEvent(QFocusEvent* e) {
  // Runs before FocusLost, which may replace the typed text with what the cell holds after
  // validation.
  owner_->KeepInHistory();
  QPlainTextEdit::focusOutEvent(e);
  owner_->FocusLost(e);
}

void TInplaceMemo::mouseDoubleClickEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseDoubleClickEvent(e);
  owner_->DoubleClicked();
}

void TInplaceMemo::contextMenuEvent(QContextMenuEvent* e) { owner_->ContextMenu(e); }

// ---- the editor --------------------------------------------------------------------------

TExtInplaceEdit::TExtInplaceEdit(TExtStringGrid* grid) : TInplaceEdit(grid), grid_(grid) {
  lengthLimit_ = static_cast<short>(grid->MaxEditLength());
  memo_ = new TInplaceMemo(this);
  // What the user types in the box goes into the cell as it is typed.
  QObject::connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires for changes made by code. Those set settingText_, and their callers
    // report the change themselves, which avoids a second report or one of a half-finished text.
    if (memoMode_ && !settingText_) Edited();
  });
  // A box as tall as the cell's lines need (the row sized to them) shows
  // them all, from the first: the box's own layout, a fraction of a pixel
  // taller per line, would scroll the first line away for the last one.
  QObject::connect(memo_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Setting 0 fires this signal again, but then value > 0 fails and the recursion ends there.
    if (value > 0 && LinesFitTheBox()) memo_->verticalScrollBar()->setValue(0);
  });
  SetWordWrap(grid->WordWrap());
  // The style lives with the grid, which outlives its editor.
  auto* style = new TPasswordCharStyle(grid);
  // QWidget::setStyle takes no ownership, so the parent set here is what frees the style.
  style->setParent(grid);
  setStyle(style);
}

// The switch is about horizontal alignment: on means right, off means left. Both widgets stay
// centred or top-placed as before.
void TExtInplaceEdit::SetVAlign(bool on) {
  vAlign_ = on;
  setAlignment(on ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
  // The option is read, changed and written back so that its other settings, such as the wrap
  // mode, survive.
  QTextOption option = memo_->document()->defaultTextOption();
  option.setAlignment(on ? Qt::AlignRight : Qt::AlignLeft);
  memo_->document()->setDefaultTextOption(option);
}

void TExtInplaceEdit::SetWordWrap(bool on) {
  wordWrap_ = on;
  memo_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// A negative limit becomes 0. While the limit is 0, typing and pasting are unrestricted, but the
// next PrepareFor replaces it with the grid's MaxEditLength.
void TExtInplaceEdit::SetLengthLimit(short n) { lengthLimit_ = n < 0 ? 0 : n; }

void TExtInplaceEdit::PrepareFor(int kind) {
  TExtStringGrid& g = *grid_;
  kind_ = kind;
  lookupEnabled_ = true;
  // A password shows masked on the line edit; every other kind is edited
  // on its lines.
  memoMode_ = kind != ekPassword && inputMask().isEmpty();
  setEchoMode(kind == ekPassword ? QLineEdit::Password : QLineEdit::Normal);
  // Fetched just when the limit is 0; a limit set earlier carries over to the next cell.
  if (lengthLimit_ == 0) lengthLimit_ = static_cast<short>(g.MaxEditLength());
  TAlignment a = g.Model().CellAlignment(g.RealCol(), g.Row());
  // The model's alignment is the starting value, which the grid's own call may then replace.
  g.GetCellAlignment(g.RealCol(), g.Row(), a);
  // Centred cells are edited left-aligned, since only right alignment is told apart here.
  SetVAlign(a == TAlignment::taRightJustify);
  SetWordWrap(g.WordWrap());
  // The cell's font and text colour, as the cell is drawn.
  const TFont font = g.CellFont(g.RealCol(), g.Row());
  const QFont qfont = ToQFont(font);
  setFont(qfont);
  memo_->setFont(qfont);
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(memo_)}) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, ToQColor(font.Color));
    w->setPalette(pal);
  }
  memo_->setGeometry(rect());
  memo_->setVisible(memoMode_);
  // As focus proxy the box receives the focus given to the editor. The password and mask case must
  // clear it, or the keys would go to a hidden box.
  setFocusProxy(memoMode_ ? memo_ : nullptr);
}

void TExtInplaceEdit::resizeEvent(QResizeEvent* e) {
  TInplaceEdit::resizeEvent(e);
  memo_->setGeometry(rect());
}

// ---- the text ------------------------------------------------------------------------------

QString TExtInplaceEdit::Text() const { return memoMode_ ? memo_->toPlainText() : text(); }

// Replaces the whole text without reporting an edit and leaves the caret at the end, so callers
// that care place the caret or selection afterwards. settingText_ is a plain flag and not a
// counter: a nested call would clear it too early.
void TExtInplaceEdit::SetText(const QString& s) {
  settingText_ = true;
  if (memoMode_) {
    memo_->setPlainText(s);
    memo_->moveCursor(QTextCursor::End);
  } else {
    setText(s);
  }
  settingText_ = false;
}

int TExtInplaceEdit::Caret() const { return memoMode_ ? memo_->textCursor().position() : cursorPosition(); }

void TExtInplaceEdit::SetCaret(int position) {
  if (!memoMode_) return setCursorPosition(position);
  QTextCursor c = memo_->textCursor();
  // A QTextCursor refuses a position outside the document, so the value is brought into range
  // first.
  c.setPosition(std::clamp(position, 0, static_cast<int>(Text().size())));
  memo_->setTextCursor(c);
}

bool TExtInplaceEdit::HasSel() const { return memoMode_ ? memo_->textCursor().hasSelection() : hasSelectedText(); }

int TExtInplaceEdit::SelStart() const {
  // Without a selection the caret stands in for its start, so callers can use the result as the
  // insertion point in both cases.
  if (!HasSel()) return Caret();
  return memoMode_ ? memo_->textCursor().selectionStart() : selectionStart();
}

void TExtInplaceEdit::SetSel(int start, int length) {
  if (!memoMode_) return setSelection(start, length);
  const int size = static_cast<int>(Text().size());
  QTextCursor c = memo_->textCursor();
  // The first call drops the anchor at the start and the second drags the caret to the end. With 5
  // characters, start 3 and length 10, the anchor is at 3 and the caret at 5.
  c.setPosition(std::clamp(start, 0, size));
  c.setPosition(std::clamp(start + length, 0, size), QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}

// Replaces the selection, if there is one, without calling Edited; the caller does that once the
// text is final.
void TExtInplaceEdit::InsertText(const QString& s) {
  settingText_ = true;
  if (memoMode_)
    memo_->insertPlainText(s);
  else
    insert(s);
  settingText_ = false;
}

// Measured on the cell's form of the text, so a "\r\n" break counts as two: two lines of two
// characters make 6 here, while positions in the box see 5.
int TExtInplaceEdit::EditLength() const { return static_cast<int>(EditorText().size()); }

QString TExtInplaceEdit::EditorText() const {
  if (!memoMode_) return text();
  QString s = memo_->toPlainText();
  // The box knows just "\n", so the cell's own break is put back here. SetEditorText chose it when
  // the text came in.
  if (lineBreak_ != QStringLiteral("\n")) s.replace(QChar('\n'), lineBreak_);
  return s;
}

// In the box a text with mixed breaks comes back uniform. "\r\n" is looked for first, so
// "a\r\nb\nc" is returned by EditorText as "a\r\nb\r\nc". A text without breaks gets "\r\n" for
// those typed later.
void TExtInplaceEdit::SetEditorText(const QString& text) {
  // Line breaks typed later take the form the cell's text has.
  if (text.contains(QStringLiteral("\r\n")))
    lineBreak_ = QStringLiteral("\r\n");
  else if (text.contains(QChar('\n')))
    lineBreak_ = QStringLiteral("\n");
  else if (text.contains(QChar('\r')))
    lineBreak_ = QStringLiteral("\r");
  else
    lineBreak_ = QStringLiteral("\r\n");
  SetText(memoMode_ ? LinesOf(text) : text);
}

void TExtInplaceEdit::SelectEditorText() {
  if (memoMode_)
    memo_->selectAll();
  else
    selectAll();
}

QString TExtInplaceEdit::EditorSelection() const {
  if (!memoMode_) return selectedText();
  QString s = memo_->textCursor().selectedText();
  // QTextCursor marks a line break in a selection with the paragraph separator. One "\n" in its
  // place keeps the size equal to the number of box positions, which PasteText relies on.
  s.replace(QChar::ParagraphSeparator, QChar('\n'));
  return s;
}

// Uses the line edit's own signal, so listeners hear of changes in the box as they would of typing
// in the line edit.
void TExtInplaceEdit::Edited() { emit textEdited(EditorText()); }

void TExtInplaceEdit::InsertTyped(const QString& s) {
  InsertText(s);
  Edited();
}

void TExtInplaceEdit::InsertLineBreak() { InsertTyped(memoMode_ ? QStringLiteral("\n") : QStringLiteral("\r\n")); }

// ---- keys ------------------------------------------------------------------------------------

void TExtInplaceEdit::Walk(bool forward) {
  TExtStringGrid& g = *grid_;
  const TAdvanceDirection saved = g.Navigation.AdvanceDirection;
  // Walking goes sideways whatever direction the user chose for advancing, so the setting is
  // swapped for this one step and then put back.
  g.Navigation.AdvanceDirection = TAdvanceDirection::adLeftRight;
  g.AdvanceCell(g.Col(), g.Row(), forward, true, true);
  g.Navigation.AdvanceDirection = saved;
}

void TExtInplaceEdit::Inherited(QKeyEvent* e) {
  // In box mode the base handler must not run, as it would edit the line edit hidden beneath the
  // box.
  if (!memoMode_) return TInplaceEdit::keyPressEvent(e);
  // The keys the base editor hands to the grid; others edit the lines.
  if (TInplaceEdit::LeavesTheCell(e->key())) return grid_->EditorKey(e);
  memo_->BaseKeyPress(e);
}

void TExtInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (PassedOn(e)) return;
  KeyDown(e);
}

// True means the box has already dealt with this event. It is ignored again so that it travels on
// to the grid, and the mark is cleared because it holds for one delivery.
bool TExtInplaceEdit::PassedOn(QKeyEvent* e) {
  if (e != passedOn_) return false;
  passedOn_ = nullptr;
  e->ignore();
  return true;
}

// The order matters: clipboard shortcuts, Escape and Ctrl+Enter are settled first, then caret
// movement, then the character filter, and what remains goes to Inherited. Both widgets come
// through here.
void TExtInplaceEdit::KeyDown(QKeyEvent* e) {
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
    SetEditorText(ToQ(g.EditState().EntryText));
    Inherited(e);
    char k = 27;
    g.KeyPress(k, true);
    return;
  }
  if (enter && ctrl) {
    // Ctrl+Enter is the opposite of plain Enter: where Enter adds a line, Ctrl+Enter ends the
    // edit.
    if (g.Navigation.LineFeedOnEnter) return EnterPressed();
    if (g.SizeWhileTyping.Height && g.Multilinecells) {
      // The appended break and blank make this the count after the new line is added: "a\r\nb" has
      // 2 lines and gives 3.
      const int n = LineCount(FromQ(EditorText()) + "\r\n ", true);
      // Without a MaxRowLines callback the limit is 1, so the row is set to n lines directly
      // instead of being autosized.
      const int most = g.Operations.MaxRowLines ? g.Operations.MaxRowLines(g.Row()) : 1;
      if (n < most) {
        if (g.Operations.AutoSizeRow) g.Operations.AutoSizeRow(g.Row());
      } else if (g.Operations.SetRowLines) {
        g.Operations.SetRowLines(g.Row(), n, 0);
      }
    }
    if (g.Multilinecells) return InsertLineBreak();
    return EnterPressed();
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    // Otherwise the lookup on key release would put back the completion just deleted. Another key
    // turns it on again, except Up and Down, which leave the flag as it is.
    lookupEnabled_ = false;
  } else if (key == Qt::Key_Left && !HasSel() && Caret() == 0 && !shift && g.Navigation.CursorWalkEditor) {
    // At position 0 with nothing selected there is nowhere left to go, so the key moves to the
    // previous cell. With Shift held it stays an editing key.
    return Walk(false);
  } else if (key == Qt::Key_Right && !HasSel() && Caret() == Text().size() && !shift && g.Navigation.CursorWalkEditor) {
    return Walk(true);
  } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
    // Between the lines the editor shows the caret moves in the editor; from
    // the first (last) line the key goes on to the grid.
    if (memoMode_) {
      // The move is tried on a copy of the cursor. If it fails, the visible caret is untouched and
      // the key falls through to the grid.
      QTextCursor c = memo_->textCursor();
      if (c.movePosition(key == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down,
                         shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor)) {
        memo_->setTextCursor(c);
        return;
      }
    }
  } else {
    lookupEnabled_ = true;
  }
  // Must come before the Enter test below, because the filter turns Enter into a line break where
  // LineFeedOnEnter asks for one.
  if (FilterCharacter(e)) return;
  if (enter) return EnterPressed();
  Inherited(e);
  // A filled edit mask moves on by itself: the text as shown, with the
  // mask's blanks where nothing was typed yet, holds none and the caret
  // stands at its end.
  // (The text without the blanks is as long as the text shown exactly when
  // no blank is left: a typed character is never the blank.)
  const QString shown = displayText();
  if (g.Navigation.AdvanceAuto && !inputMask().isEmpty() && text().size() == shown.size() &&
      cursorPosition() == shown.size()) {
    char k = '\r';
    g.KeyPress(k, true);
  }
}

// True means the key is finished, whether inserted, changed or dropped. False lets KeyDown carry
// on with it.
bool TExtInplaceEdit::FilterCharacter(QKeyEvent* e) {
  TExtStringGrid& g = *grid_;
  QString t = e->text();
  if (t.isEmpty() || (e->modifiers() & Qt::ControlModifier)) return false;
  // A character outside Latin-1 becomes 0 here, which matches no case below and leaves with the
  // control characters.
  char ch = static_cast<char>(t[0].toLatin1());
  // The keypad's full stop types the locale's decimal separator.
  bool changed = false;
  if (ch == '.' && (e->modifiers() & Qt::KeypadModifier) && g.ExcelStyleDecimalSeparator) {
    ch = CurrentFormatSettings().DecimalSeparator;
    changed = ch != '.';
  }
  const bool enter = ch == '\r' || ch == '\n';
  // A selection makes room, so typing over it is allowed at the limit. Backspace, Escape, Enter
  // and Tab add nothing to the line and pass.
  if (lengthLimit_ > 0 && EditLength() >= lengthLimit_ && !HasSel() && ch != '\b' && ch != 27 && !enter && ch != '\t')
    return true;  // dropped silently
  if (enter && g.Navigation.LineFeedOnEnter && TakesLineFeed(kind_)) {
    InsertLineBreak();
    return true;
  }
  // The cast matters: where char is signed, accented letters are negative and would be taken for
  // control characters.
  if (static_cast<unsigned char>(ch) < 32 || ch == 127) return false;
  switch (kind_) {
    case ekInteger:
    case ekUnsigned:
    case ekDecimal: {
      bool beep = false;
      // Text() and not EditorText(), since the selection positions below count a line break as one
      // character.
      const std::string text = FromQ(Text());
      const int selStart = SelStart();
      const int selLen = HasSel() ? static_cast<int>(EditorSelection().size()) : 0;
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
      // The whole text is recased, because a letter's case depends on what precedes it. SetText
      // sends the caret to the end, so it is put back: "b" typed at 5 in "Mary Rown" gives "Mary
      // Brown" with the caret at 6.
      const int caret = SelStart();
      InsertText(ToQ(std::string(1, ch)));
      SetText(ToQ(ProperNameCase(FromQ(Text()))));
      SetCaret(caret + 1);
      Edited();
      return true;
    }
    default: break;
  }
  // The event still carries the full stop, so the substituted separator has to be inserted here
  // and the event consumed.
  if (changed) {
    InsertTyped(ToQ(std::string(1, ch)));
    return true;
  }
  return false;
}

void TExtInplaceEdit::EnterPressed() {
  TExtStringGrid& g = *grid_;
  if (!g.Navigation.LineFeedOnEnter && !g.ValidateCell(FromQ(EditorText()))) {
    // A refused entry is replaced by what the cell holds, and the editor stays open.
    SetEditorText(ToQ(g.CurrentCell()));
    return;
  }
  // The base editor's Enter: the grid ends the edit.
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(QChar('\r')));
  g.EditorKey(&plain);
  char k = '\r';
  g.KeyPress(k, true);
}

void TExtInplaceEdit::keyReleaseEvent(QKeyEvent* e) {
  if (PassedOn(e)) return;
  TInplaceEdit::keyReleaseEvent(e);
  KeyUp(e->key());
}

void TExtInplaceEdit::KeyUp(int key) {
  TExtStringGrid& g = *grid_;
  // The key press may already have closed the editor, in which case its release has nothing left
  // to update.
  if (!isVisible()) return;
  // The lookup waits for the release because the typed character is in the text by then. Left and
  // Right merely move the caret and should not trigger a completion.
  if (key != Qt::Key_Left && key != Qt::Key_Right) RunLookup();
  if (g.SizeWhileTyping.Width && g.Operations.AutoSizeColEx) g.Operations.AutoSizeColEx(g.Col(), true);
  if (g.SizeWhileTyping.Height && g.WordWrap() && g.Operations.AutoSizeRow) {
    g.Operations.AutoSizeRow(g.Row());
    // Before the row grew, the box may have scrolled to show the caret; now that the lines fit,
    // the first one is brought back into view.
    if (memoMode_ && LinesFitTheBox()) memo_->verticalScrollBar()->setValue(0);
  }
}

bool TExtInplaceEdit::LinesFitTheBox() const {
  // As the grid sizes a row for its lines: their text heights and 4 pixels.
  const int lineHeight = QFontMetrics(memo_->font()).height();
  // Wrapped lines count as lines too. Three lines of 15 pixels need 3 * 15 + 4 = 49 pixels of
  // height.
  return memo_->document()->lineCount() * lineHeight + 4 <= memo_->height();
}

void TExtInplaceEdit::RunLookup() {
  TExtStringGrid& g = *grid_;
  if (!lookupEnabled_ || HasSel() || !g.Lookup || g.LookupItems().empty()) return;
  const int n = Caret();
  // An empty prefix would match the first item in the list.
  if (n == 0) return;
  const QString now = Text();
  std::string typed = FromQ(now.left(n));
  if (!g.LookupCaseSensitive) typed = UpperCase(typed);
  for (const std::string& item : g.LookupItems()) {
    const std::string compared = g.LookupCaseSensitive ? item : UpperCase(item);
    // The first item in list order that begins with the typed text wins. An item shorter than the
    // typed text cannot match.
    if (compared.compare(0, typed.size(), typed) != 0) continue;
    // The typed letters keep their case, and whatever stood after the caret is dropped. Ignoring
    // case, "lo" with item "London" gives "london" with positions 2 to 6 selected, so the next
    // character typed overwrites the proposal.
    const QString completed = now.left(n) + ToQ(item.substr(typed.size(), 255));
    SetText(completed);
    SetSel(n, static_cast<int>(completed.size()) - n);
    Edited();
    return;
  }
}

// ---- focus, clicks and the clipboard ---------------------------------------------------------

void TExtInplaceEdit::focusInEvent(QFocusEvent* e) {
  TInplaceEdit::focusInEvent(e);
  FocusGained();
}

void TExtInplaceEdit::FocusGained() {
  TExtStringGrid& g = *grid_;
  Guarded([&] {
    // The cell's background colour.
    TBrush brush;
    brush.Color = g.Color;
    TFont font;
    g.GetCellColor(g.RealCol(), g.Row(), 0, brush, font);
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(memo_)}) {
      QPalette pal = w->palette();
      pal.setColor(QPalette::Base, ToQColor(brush.Color));
      w->setPalette(pal);
    }
    TEditState& ed = g.EditState();
    // When no click opened a masked editor, the first position is selected so that typing starts
    // there.
    if (!memoMode_ && !inputMask().isEmpty() && !ed.CaretRequest && g.Navigation.ImproveMaskSel) setSelection(0, 1);
    // A click that opened the editor puts the caret under the mouse.
    if (!ed.CaretRequest) return;
    if (memoMode_) {
      // cursorForPosition expects viewport coordinates, not those of the box.
      const QPoint at = memo_->viewport()->mapFromGlobal(ed.CaretPoint);
      // A point outside the box leaves CaretRequest set; it is cleared just when the caret has
      // been placed.
      if (!memo_->viewport()->rect().contains(at)) return;
      memo_->setTextCursor(memo_->cursorForPosition(at));
    } else {
      const QPoint at = mapFromGlobal(ed.CaretPoint);
      if (!rect().contains(at)) return;
      setCursorPosition(cursorPositionAt(at));
    }
    ed.CaretRequest = false;
  });
}

void TExtInplaceEdit::KeepInHistory() {
  TExtStringGrid& g = *grid_;
  const std::string t = FromQ(EditorText());
  if (!g.LookupHistory || t.empty()) return;
  std::vector<std::string> items = g.LookupItems();
  // Exact comparison keeps duplicates out; entries that differ in case are stored separately.
  if (std::find(items.begin(), items.end(), t) == items.end()) {
    items.push_back(t);
    g.SetLookupItems(items);
  }
}

void TExtInplaceEdit::focusOutEvent(QFocusEvent* e) {
  KeepInHistory();
  TInplaceEdit::focusOutEvent(e);
  FocusLost(e);
}

void TExtInplaceEdit::FocusLost(QFocusEvent* e) {
  TExtStringGrid& g = *grid_;
  // A menu or the window going inactive does not end the edit.
  if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
  Guarded([&] {
    // The result is not needed: accepted or refused, the editor is refilled from the cell, which
    // also picks up changes made by the validation.
    g.ValidateCell(FromQ(EditorText()));
    SetEditorText(ToQ(g.CurrentCell()));
  });
}

void TExtInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  TInplaceEdit::mouseDoubleClickEvent(e);
  DoubleClicked();
}

void TExtInplaceEdit::DoubleClicked() {
  if (grid_->OnDblClickCell) grid_->OnDblClickCell(grid_->Row(), grid_->Col());
}

void TExtInplaceEdit::contextMenuEvent(QContextMenuEvent* e) { ContextMenu(e); }

void TExtInplaceEdit::ContextMenu(QContextMenuEvent* e) {
  // The caller owns a standard context menu. exec blocks until it closes, so the menu outlives the
  // chosen action.
  std::unique_ptr<QMenu> menu(memoMode_ ? memo_->createStandardContextMenu() : createStandardContextMenu());
  // The menu's clipboard commands go through the grid's clipboard events.
  for (QAction* a : menu->actions()) {
    // Qt gives its standard edit actions these object names, which, unlike the captions, do not
    // change with the language.
    const QString name = a->objectName();
    std::function<void()> run;
    if (name == "edit-copy") run = [this] { CopySelection(); };
    else if (name == "edit-cut") run = [this] { CutSelection(); };
    else if (name == "edit-paste") run = [this] { PasteText(); };
    if (!run) continue;
    // Removes Qt's built-in handler; otherwise the command would run twice, once past the grid's
    // events.
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    QObject::connect(a, &QAction::triggered, this, [run] { Guarded(run); });
  }
  menu->exec(e->globalPos());
}

void TExtInplaceEdit::CopySelection() {
  bool allow = true;
  // The handler may clear allow to veto the command; without a handler it is allowed.
  if (grid_->OnClipboardCopy) grid_->OnClipboardCopy(allow);
  if (!allow) return;
  if (memoMode_)
    memo_->copy();
  else
    copy();
}

void TExtInplaceEdit::CutSelection() {
  bool allow = true;
  if (grid_->OnClipboardCut) grid_->OnClipboardCut(allow);
  if (!allow) return;
  // Keeps the box's textChanged from reporting, so that the cut is announced through Edited below.
  settingText_ = true;
  if (memoMode_)
    memo_->cut();
  else
    cut();
  settingText_ = false;
  Edited();
}

void TExtInplaceEdit::PasteText() {
  TExtStringGrid& g = *grid_;
  const std::string clip = ClipboardText();
  // The limit is on the pasted text alone.
  if (lengthLimit_ > 0 && static_cast<int>(clip.size()) > lengthLimit_) return;
  bool allow = true;
  if (g.OnClipboardPaste) g.OnClipboardPaste(allow);
  if (!allow) return;
  const std::string pasted = memoMode_ ? FromQ(LinesOf(ToQ(clip))) : clip;
  const std::string old = FromQ(Text());
  const bool selected = HasSel();
  const int start = SelStart();
  const int length = selected ? static_cast<int>(EditorSelection().size()) : 0;
  // The new text is built and tested before the editor is touched. "12345" with 2 characters
  // selected from 1 and "99" pasted gives "1" + "99" + "45". The min keeps substr from throwing
  // when the end lies past the text.
  std::string now = old.substr(0, static_cast<std::size_t>(start)) + pasted +
                    old.substr(static_cast<std::size_t>(std::min(start + length, static_cast<int>(old.size()))));
  // Numeric kinds judge the complete result, not the pasted piece, and returning here leaves the
  // text unchanged.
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
  SetText(ToQ(now));
  // Text pasted over a selection is left selected; otherwise the caret ends behind it.
  if (selected)
    SetSel(start, static_cast<int>(pasted.size()));
  else
    SetCaret(start + static_cast<int>(pasted.size()));
  Edited();
}

}  // namespace qx::grid
