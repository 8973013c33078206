// The typed edit's keys: the caret kept between prefix and suffix, Return
// as Tab, Escape restoring the entry text, Delete and Backspace by the
// value's rules, and the characters each edit type takes.
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

#include "controls/typed_edit.h"
#include "controls/typed_edit_text.h"
#include "platform/core/text.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ---------------------------------------------------------------------------
// Keyboard

void TExtEdit::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
  const bool keypad = mods & Qt::KeypadModifier;
  const int key = e->key();

  // The character the key types, as the platform translates it: Control
  // with a letter gives the control characters 1..26.
  int ch = -1;
  if (key == Qt::Key_Backspace) {
    ch = 8;
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ch = 13;
  } else if (key == Qt::Key_Escape) {
    ch = 27;
  } else if (control) {
    // Control with C, V, X and Z gives 3, 22, 24 and 26, the codes KeyChar and DefaultChar test
    // for.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) ch = key - Qt::Key_A + 1;
  } else if (!(mods & Qt::AltModifier) && !e->text().isEmpty()) {
    const char16_t u = e->text().at(0).unicode();
    bool ok = false;
    // A character with no place in code page 1252 leaves ch at -1 and is not typed. 127 is left
    // out because deleting belongs to KeyDown.
    const unsigned char b = CharToCp1252(u, &ok);
    if (ok && b >= 32 && b != 127) ch = b;
  }

  // The key step comes before the character step, and its result is not consulted: KeyChar makes
  // its own checks for Backspace.
  KeyDown(e);
  // A read-only edit moves the caret and copies, nothing else.
  if (isReadOnly() && ch != 3 && ch != 13 && ch != 27) ch = -1;
  if (ch >= 0) KeyChar(static_cast<char>(ch), keypad, control);

  // Return and Escape that the edit leaves alone reach the window, which
  // turns them into its default and cancel buttons; so do keys an edit has
  // no use for (function keys, Up, Down, ...).
  const bool editKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                       key == Qt::Key_End || key == Qt::Key_Delete || key == Qt::Key_Insert;
  if ((ch == 13 && !returnIsTab_) || (ch == 27 && (!canUndo_ || isReadOnly())) || (ch < 0 && !editKey))
    e->ignore();
  else
    e->accept();
}

// Handles the keys that move, delete or restore, and returns false when it has dealt with the key
// itself or refused it. Positions count in the window text and are read before anything changes.
bool TExtEdit::KeyDown(QKeyEvent* e) {
  int key = e->key();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const int lp = PrefixLen();
  const int valueEnd = ValueEnd();
  const int caret = Caret();
  const int selLen = SelLength();
  const int selEnd = caret + selLen;
  const bool editable = !isReadOnly();

  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && returnIsTab_) {
    PostTab();
    // Changes the local copy, so none of the tests below match; the event itself still says
    // Return, for which DefaultKeyDown does nothing.
    key = Qt::Key_Tab;
  }
  if (key == Qt::Key_Right && !suffix_.empty() && selEnd >= valueEnd) return false;
  if (key == Qt::Key_Delete && !suffix_.empty()) {
    // With nothing selected at the end of the value, Delete would take the first character of the
    // suffix.
    if (selEnd >= valueEnd && selLen == 0) return false;
    if (editable) SetModifiedState(true);
  }
  if (key == Qt::Key_Left && !prefix_.empty() && selEnd <= lp) return false;
  if (key == Qt::Key_End && !suffix_.empty()) {
    if (shift)
      SetSel(caret, valueEnd - caret);
    else
      SetSel(valueEnd, 0);
    return false;
  }
  // The modified state is cleared last, after the steps that rewrite the text and select it.
  if (key == Qt::Key_Escape && canUndo_ && editable) {
    SetText(escapeText_);
    currentFontColor_ = normalFontColor_;
    ApplyColors();
    SelectValue();
    SetModifiedState(false);
    return false;
  }
  if (key == Qt::Key_Home && !prefix_.empty()) {
    // The negative length runs backwards from the end of the value: with a prefix of 2 and a value
    // end of 7 it passes 7 and -5, which covers the whole value wherever the caret was.
    if (shift)
      SetSel(valueEnd, lp - valueEnd);
    else
      SetSel(lp, 0);
    return false;
  }

  bool swallowed = false;
  if (key == Qt::Key_Backspace && !prefix_.empty()) {
    if (caret <= lp + 1)
      swallowed = true;
    else if (editable)
      SetModifiedState(true);
  }
  if (key == Qt::Key_Delete && caret >= lp) {
    // Tried on a copy first, because deleting the decimal separator joins the decimals to the
    // integer part. With a limit of 4 and a point as separator, "123.45" would become "12345", 5
    // digits, so the key is swallowed.
    const std::string after = SimulateDelete(false);
    if (lengthLimit_ > 0 && IntegerPartEnd(after) - 1 > lengthLimit_)
      swallowed = true;
    else if (editable)
      SetModifiedState(true);
  }
  if (!swallowed) {
    DefaultKeyDown(e);
    // A deletion shifts the digits against the thousand separators, so a money text is regrouped
    // at once.
    if (key == Qt::Key_Delete && editType_ == etMoney && editable) Regroup();
  }
  // Keep the caret and the selection on the value.
  if (!prefix_.empty() && Caret() < lp) SetSel(lp, 0);
  KeepSelectionBeforeSuffix();
  return !swallowed;
}

// Hands just the four caret keys to QLineEdit. Other keys stop here, since the line edit would
// type or paste without the type's rules.
void TExtEdit::DefaultKeyDown(QKeyEvent* e) {
  // Without the keypad flag, Delete and Insert on the keypad compare equal to the plain keys
  // below.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      QLineEdit::keyPressEvent(e);
      break;
    case Qt::Key_Delete:
      if (mods == Qt::ShiftModifier)
        CutToClipboard();
      else if (mods == Qt::NoModifier && !isReadOnly())
        del();
      break;
    case Qt::Key_Insert:
      if (mods == Qt::ShiftModifier)
        PasteFromClipboard();
      else if (mods == Qt::ControlModifier)
        CopyToClipboard();
      break;
    default:
      break;  // characters are typed in the character step
  }
}

std::string TExtEdit::SimulateDelete(bool backward) const {
  return ValueAfterDelete(Text(), PrefixLen(), Caret(), SelLength(), backward);
}

void TExtEdit::PostTab() {
  // Posted, not sent: the Tab arrives after the current key is finished. The event must be on the
  // heap, as Qt's queue takes ownership and deletes it.
  QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

void TExtEdit::ToggleSign() {
  const int selLen = SelLength();
  int caret = 0;
  // ToggledSign works out the caret for the new text, so SetSel has to follow; the selection
  // length was read before the text changed.
  ReplaceValue(ToggledSign(Text(), PrefixLen(), Caret(), caret));
  SetSel(caret, selLen);
  SetModifiedState(true);
}

void TExtEdit::KeyChar(char ch, bool keypad, bool control) {
  if (ch == '\r') {
    if (OnKeyPress) {
      // The handler gets a copy, so changing the character has no effect for Return.
      char k = ch;
      OnKeyPress(*this, k);
    }
    return;
  }
  if (ch == 27) return;  // nothing in the edit: Escape either restored the text or goes to the window
  // The clipboard's keys (Control with C, X, V and Z) are no characters a
  // type could refuse: they copy, cut, paste and undo in every edit, and
  // what they paste meets the paste rule of the other roads.
  if (control && (ch == 3 || ch == 22 || ch == 24 || ch == 26)) {
    DefaultChar(ch);
    return;
  }
  // Done before any rule looks at the character, so a keypad point or comma is judged as the
  // decimal separator.
  if (excelStyleDecimal_ && keypad && (ch == '.' || ch == ',')) ch = kEditDecimalSeparator;

  const char dec = kEditDecimalSeparator;
  const char thousand = kEditThousandSeparator;
  const int lp = PrefixLen();
  const std::string value = Text();
  const int len = static_cast<int>(value.size());
  const int caret = Caret();
  const int selLen = SelLength();
  const auto integerPartFull = [this](const std::string& v) {
    return lengthLimit_ > 0 && IntegerPartEnd(v) > lengthLimit_;
  };

  // Backspace at the start of the value, with nothing selected, would eat into the prefix.
  if (ch == 8 && !prefix_.empty() && caret <= lp && selLen == 0) return;
  if (lengthLimit_ > 0 && integerPartFull(value) && selLen == 0 && ch != 8 && ch != dec) {
    const std::size_t d = value.find(dec);
    // Marks the first caret position behind the decimal separator. With a limit of 4, a prefix of
    // 1 and "1234.5", it is 1 + 4 + 1 = 6: a caret at 5 is still in the full integer part and the
    // character is dropped, at 6 it goes on. Without a separator the mark lies beyond the suffix,
    // so no caret position passes.
    const int decimalLimit = d != std::string::npos ? lp + static_cast<int>(d) + 1
                                                   : lp + len + static_cast<int>(suffix_.size()) + 1;
    if (caret < decimalLimit) return;
  }
  if (ch == 8 && lengthLimit_ > 0 && IntegerPartEnd(SimulateDelete(true)) - 1 > lengthLimit_) return;
  if (ch == '-' && IsSignedType(editType_) && !signed_) return;

  // The selected part of the value.
  const int vs = std::clamp(caret - lp, 0, len);
  const int ve = std::clamp(caret + selLen - lp, 0, len);
  const std::string selected = value.substr(vs, ve - vs);

  // Set when the character is refused or already settled; the automatic Tab and the modified state
  // at the end are then skipped.
  bool ended = false;
  switch (editType_) {
    case etString:
    case etPassword:
      DefaultChar(ch);
      break;
    case etUppercase:
    case etLowerCase:
      DefaultChar(TypedCaseChar(editType_, ch));
      break;
    case etMixedCase: {
      DefaultChar(ch);
      // The character goes in first and the whole text is recased after it, since one letter can
      // change the case of others. Recasing keeps the length, so the old caret position still
      // fits.
      const std::string v = Text();
      const std::string proper = TypedCaseText(editType_, v);
      if (proper != v) {
        const int c = Caret();
        ReplaceValue(proper);
        SetSel(c, 0);
      }
      break;
    }
    case etNumeric:
      if (!TypeAcceptsChar(editType_, ch, control)) break;
      if (ch == '-')
        ToggleSign();
      else
        DefaultChar(ch);
      break;
    case etHex:
      if (TypeAcceptsChar(editType_, ch, control)) DefaultChar(ch);
      break;
    case etRange: {
      if (!TypeAcceptsChar(editType_, ch, control)) break;
      const bool separator = ch == ',' || ch == '-' || ch == ';';
      if (separator && !RangeSeparatorFits(WindowText(), caret, lp)) {
        ended = true;
        break;
      }
      DefaultChar(ch);
      break;
    }
    case etFloat:
    case etMoney: {
      if (!TypeAcceptsChar(editType_, ch, control)) break;
      // Assumed in advance, so every break below drops out of the later steps; it is cleared once
      // the character is really typed.
      ended = true;
      // A second decimal separator is not typed: the caret jumps behind the existing one, from
      // anywhere in "12.50" to offset 3. In a float, a selection that holds the separator is typed
      // over instead.
      if (ch == dec && (editType_ == etMoney || selected.find(dec) == std::string::npos)) {
        const std::size_t d = value.find(dec);
        if (d != std::string::npos || precision_ == 0) {
          if (precision_ > 0 && d != std::string::npos) SetSel(lp + static_cast<int>(d) + 1, 0);
          break;
        }
      }
      if (editType_ == etFloat && ch == ',' && value.find(',') != std::string::npos &&
          selected.find(',') == std::string::npos && thousand != ',')
        break;
      if ((ch == thousand || ch == dec) && ThousandSeparatorMisplaced(value, caret, lp)) break;
      // With the decimals full, a digit overtypes: at precision 2, typing 5 at offset 3 of "12.34"
      // gives "12.54". At the end of the value there is nothing to type over, so it is dropped.
      if (DecimalsFull(value, caret, lp, precision_) && (IsDigitChar(ch) || ch == dec) && selLen == 0) {
        if (!IsDigitChar(ch)) break;
        if (caret == lp + len) break;
        SetSel(caret, 1);  // the digit types over the one behind the caret
      }
      if (caret == lp && value.empty() && ch == dec) {
        ReplaceValue(std::string("0") + dec);
        SetSel(lp + 2, 0);
        SetModifiedState(true);
        break;
      }
      if (ch == '-' && selLen == 0) {
        ToggleSign();
        break;
      }
      ended = false;
      DefaultChar(ch);
      if (editType_ == etMoney) {
        const std::string v = Text();
        // An empty text, a lone minus or a decimal separator just typed is left as it stands, so
        // the number can be continued.
        if (!v.empty() && v != "-" && ch != dec) {
          if (isModified()) SetModifiedState(true);
          Regroup();
        }
      }
      break;
    }
  }
  if (ended) return;

  // Needs the caret exactly at the limit: with no prefix and a limit of 4, typing the 4 of "1234"
  // moves on to the next control.
  if (tabOnFullLength_ && lengthLimit_ > 0 && integerPartFull(Text()) && SelLength() == 0 &&
      Caret() == lengthLimit_)
    PostTab();
  if (isModified()) SetModifiedState(true);
}

void TExtEdit::DefaultChar(char ch) {
  if (OnKeyPress) {
    // The handler sees a character that has passed the type's rules; leaving it at 0 drops it, and
    // a different character is what gets carried out below.
    OnKeyPress(*this, ch);
    if (ch == 0) return;
  }
  switch (ch) {
    case 3:
      CopyToClipboard();
      return;
    case 8:
      if (!isReadOnly()) backspace();
      return;
    case 22:
      PasteFromClipboard();
      return;
    case 24:
      CutToClipboard();
      return;
    case 26:
      if (!isReadOnly()) undo();
      return;
    default:
      break;
  }
  if (static_cast<unsigned char>(ch) < 32 || isReadOnly()) return;
  // insert() also replaces the selection. The unsigned cast keeps characters above 127 from
  // turning negative.
  insert(QString(QChar(CharFromCp1252(static_cast<unsigned char>(ch)))));
}

void TExtEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Composed text is typed character by character through the same rules.
  const QString commit = e->commitString();
  // QLineEdit's own handler is not called, as it would insert the committed text past these rules.
  for (QChar q : commit) {
    bool ok = false;
    const unsigned char b = CharToCp1252(q.unicode(), &ok);
    if (ok && b >= 32 && b != 127) KeyChar(static_cast<char>(b), false, false);
  }
  e->accept();
}

}  // namespace qx
