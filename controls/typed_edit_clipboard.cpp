// The typed edit's clipboard: copy, cut and paste of the value (the prefix
// and suffix stay), pasted text checked against the edit type, and the
// context menu whose commands go through the same rules.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

#include "controls/typed_edit.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ---------------------------------------------------------------------------
// Clipboard

void TExtEdit::SelectedValueRange(int& start, int& end) const {
  // The qualified name reaches the free function; a bare call would find this member again and not
  // match its arguments.
  qx::SelectedValueRange(static_cast<int>(Text().size()), PrefixLen(), Caret(), SelLength(), start, end);
}

void TExtEdit::KeepSelectionBeforeSuffix() {
  if (suffix_.empty()) return;
  int caret = Caret();
  int selLength = SelLength();
  if (KeepBeforeSuffix(ValueEnd(), caret, selLength)) SetSel(caret, selLength);
}

// Ctrl+C, Ctrl+Insert and the menu all come through here, so the handler can veto each of them. It
// is shown the selected part of the value, while copy() takes the line edit's own selection.
void TExtEdit::CopyToClipboard() {
  if (OnClipboardCopy) {
    int vs = 0;
    int ve = 0;
    SelectedValueRange(vs, ve);
    bool allow = true;
    OnClipboardCopy(*this, Text().substr(vs, ve - vs), allow);
    if (!allow) return;
  }
  copy();
}

// The read-only test comes first, so the handler is not asked about a cut that could not happen.
void TExtEdit::CutToClipboard() {
  if (isReadOnly()) return;
  if (OnClipboardCut) {
    int vs = 0;
    int ve = 0;
    SelectedValueRange(vs, ve);
    bool allow = true;
    OnClipboardCut(*this, Text().substr(vs, ve - vs), allow);
    if (!allow) return;
  }
  cut();
}

void TExtEdit::PasteFromClipboard() {
  if (isReadOnly()) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  // Goes to PasteText and not to QLineEdit::paste(), which would insert the text without asking
  // the edit type.
  PasteText(FromQ(data->text()));
}

// Returns a reference to one static function shared by all edits, so assigning to it replaces the
// source of a middle-click paste everywhere.
std::function<std::string()>& TExtEdit::SelectionReader() {
  static std::function<std::string()> reader = [] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? FromQ(clipboard->text(QClipboard::Selection)) : std::string();
  };
  return reader;
}

// Where a paste goes in the value: at the window position At (0 or more), or
// over the selection.
void TExtEdit::PasteRange(int at, int& vs, int& ve) const {
  if (at >= 0) {
    // At counts from the start of the window text, prefix included. With a prefix of 2 and the
    // value "123", At 4 gives offset 2, At 1 gives 0 and At 9 gives 3.
    vs = ve = std::clamp(at - PrefixLen(), 0, static_cast<int>(Text().size()));
  } else {
    SelectedValueRange(vs, ve);
  }
}

// A dry run of PasteText for the drag-over test: it changes nothing and does not ask
// OnClipboardPaste, so a handler can still refuse what this accepts.
bool TExtEdit::TakesPaste(const std::string& text, int at) const {
  if (isReadOnly()) return false;
  const std::string line = PastedLine(text);
  if (line.empty()) return false;
  int vs = 0;
  int ve = 0;
  PasteRange(at, vs, ve);
  std::string result;
  return PastedValue(Text(), vs, ve, line, editType_, precision_, signed_, result);
}

bool TExtEdit::PasteText(const std::string& text, int at) {
  if (isReadOnly()) return false;
  const std::string line = PastedLine(text);
  if (line.empty()) return false;

  const int lp = PrefixLen();
  const std::string value = Text();
  int vs = 0;
  int ve = 0;
  PasteRange(at, vs, ve);
  const bool replacing = ve > vs;
  if (OnClipboardPaste) {
    bool allow = true;
    // The handler is shown the text about to be replaced, not the incoming one; for a plain
    // insertion that is empty.
    OnClipboardPaste(*this, value.substr(vs, ve - vs), allow);
    if (!allow) return false;
  }
  std::string result;
  // The whole new value is built and judged before the edit is touched, so a refused paste leaves
  // text, selection and modified state alone. TextDropped relies on the false.
  if (!PastedValue(value, vs, ve, line, editType_, precision_, signed_, result)) return false;

  const int lineLen = static_cast<int>(line.size());
  SetText(result);
  switch (editType_) {
    case etFloat:
    case etMoney: SetFloatValue(GetFloatValue()); break;
    default: break;
  }
  SetModifiedState(true);
  if (editType_ == etMoney && Text().size() > 3)
    SelectValue();
  else if (replacing)
    SetSel(lp + vs, lineLen);
  else
    SetSel(lp + vs + lineLen, 0);
  return true;
}

QMenu* TExtEdit::CreateContextMenu() {
  // The edit's own menu, so that its clipboard commands go through the
  // same rules as the keys.
  auto* menu = new QMenu(this);
  // Masked text must not leave through the clipboard, so Cut and Copy are disabled unless the echo
  // mode is Normal.
  const bool plain = echoMode() == QLineEdit::Normal;
  const bool selection = hasSelectedText();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  const auto add = [menu](const char* text, bool enabled, std::function<void()> run) {
    QAction* a = menu->addAction(QString::fromLatin1(text));
    a->setEnabled(enabled);
    QObject::connect(a, &QAction::triggered, menu, std::move(run));
  };
  add("&Undo", !isReadOnly() && isUndoAvailable(), [this] { undo(); });
  menu->addSeparator();
  add("Cu&t", !isReadOnly() && plain && selection, [this] { CutToClipboard(); });
  add("&Copy", plain && selection, [this] { CopyToClipboard(); });
  add("&Paste", !isReadOnly() && clip && clip->hasText(), [this] { PasteFromClipboard(); });
  add("&Delete", !isReadOnly() && selection, [this] {
    // A made-up Delete key sent to KeyDown, so the suffix, length limit and regrouping rules hold
    // for the menu too.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    KeyDown(&del);
  });
  menu->addSeparator();
  add("Select &All", !Text().empty(), [this] { SelectValue(); });
  return menu;
}

void TExtEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = CreateContextMenu();
  // popup() returns at once, so the menu must outlive this call and delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

}  // namespace qx
