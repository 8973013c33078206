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

#include "controls/typed_edit.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ---------------------------------------------------------------------------
// Clipboard

void TExtEdit::SelectedValueRange(int& start, int& end) const {
  qx::SelectedValueRange(static_cast<int>(Text().size()), PrefixLen(), Caret(), SelLength(), start, end);
}

void TExtEdit::KeepSelectionBeforeSuffix() {
  if (suffix_.empty()) return;
  int caret = Caret();
  int selLength = SelLength();
  if (KeepBeforeSuffix(ValueEnd(), caret, selLength)) SetSel(caret, selLength);
}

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
  std::string clip = FromQ(data->text());
  // A single-line edit takes the first line only.
  const std::size_t lineEnd = clip.find_first_of("\r\n");
  if (lineEnd != std::string::npos) clip.erase(lineEnd);
  if (clip.empty()) return;

  const int lp = PrefixLen();
  const std::string value = Text();
  const int selLen = SelLength();
  int vs = 0;
  int ve = 0;
  SelectedValueRange(vs, ve);
  if (OnClipboardPaste) {
    bool allow = true;
    OnClipboardPaste(*this, value.substr(vs, ve - vs), allow);
    if (!allow) return;
  }
  const std::string candidate = value.substr(0, vs) + clip + value.substr(ve);
  const int clipLen = static_cast<int>(clip.size());
  const int newStart = selLen > 0 ? lp + vs : lp + vs + clipLen;
  const int newLen = selLen > 0 ? clipLen : 0;

  const int kind = ClassifyNumberText(candidate);
  switch (editType_) {
    case etString:
    case etPassword:
      SetText(candidate);
      break;
    case etNumeric:
      if (kind != kIntegerText) return;
      SetText(candidate);
      SetModifiedState(true);
      break;
    case etUppercase:
    case etLowerCase:
    case etMixedCase:
      SetText(TypedCaseText(editType_, candidate));
      break;
    case etFloat:
    case etMoney:
      if (kind != kIntegerText && kind != kDecimalText) return;
      if (precision_ == 0 && clip.find(kEditDecimalSeparator) != std::string::npos) return;
      SetText(candidate);
      SetFloatValue(GetFloatValue());
      SetModifiedState(true);
      break;
    case etRange:
    case etHex:
      return;
  }
  if (editType_ == etMoney && Text().size() > 3)
    SelectValue();
  else
    SetSel(newStart, newLen);
  switch (editType_) {
    case etString:
    case etUppercase:
    case etMixedCase:
    case etLowerCase:
    case etPassword:
      SetModifiedState(true);
      break;
    default:
      break;
  }
}

QMenu* TExtEdit::CreateContextMenu() {
  // The edit's own menu, so that its clipboard commands go through the
  // same rules as the keys.
  auto* menu = new QMenu(this);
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
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    KeyDown(&del);
  });
  menu->addSeparator();
  add("Select &All", !Text().empty(), [this] { SelectValue(); });
  return menu;
}

void TExtEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

}  // namespace qx
