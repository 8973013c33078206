// The typed edit's mouse: a press inside the selection drags the text out,
// a left click on a link-look edit opens it, a middle click pastes the
// screen's selection at the pointer, text dropped on the edit comes in at
// the drop caret (TEditDropTarget); the last two through the paste rule of
// the keys. And the pointer entering and leaving.
#include <QEnterEvent>
#include <QMouseEvent>
#include <algorithm>

#include "controls/typed_edit.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ---------------------------------------------------------------------------
// Mouse

void TExtEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    // The paste comes at the release; the line edit's own never runs.
    e->accept();
    return;
  }
  if (e->button() == Qt::LeftButton && oleDropSource_ && hasSelectedText() && hasFocus()) {
    // A press inside the selection may start a drag: the selection stays.
    const int pos = cursorPositionAt(e->position().toPoint());
    const int start = selectionStart();
    if (pos >= start && pos <= start + static_cast<int>(selectedText().size())) {
      dragPending_ = true;
      return;
    }
  }
  const bool openLink = e->button() == Qt::LeftButton && linkLook_ && hasFocus();
  QLineEdit::mousePressEvent(e);
  if (openLink && LinkOpener()) LinkOpener()(Text());
}

void TExtEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    // The text selected on the screen goes in at the pointer, by the rule
    // every paste follows (the line edit's own paste would take any text).
    PasteText(SelectionReader()(), cursorPositionAt(e->position().toPoint()));
    e->accept();
    return;
  }
  if (dragPending_) {
    // The drag did not start: a plain click at that character.
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    dragPending_ = false;
  }
  QLineEdit::mouseReleaseEvent(e);
  const int lp = PrefixLen();
  if (!prefix_.empty() && Caret() < lp) SetSel(lp, static_cast<int>(Text().size()));
  KeepSelectionBeforeSuffix();
}

void TExtEdit::mouseMoveEvent(QMouseEvent* e) {
  // While a drag is pending the selection must stay as it is.
  if (!dragPending_) QLineEdit::mouseMoveEvent(e);
  if (!dragPending_ || !hasSelectedText() || !oleDropSource_ || !(e->buttons() & Qt::LeftButton)) return;
  dragPending_ = false;
  draggingFromSelf_ = true;
  droppedOnSelf_ = false;
  TDropEffect effect = deNone;
  const TDragResult r = StartTextDrag(this, FromQ(selectedText()), std::string(), deCopy | deMove, effect);
  draggingFromSelf_ = false;
  // A move takes the text away here, unless it was dropped on the edit
  // itself, which moved it there.
  if (r == TDragResult::Drop && effect == deMove && !droppedOnSelf_ && hasSelectedText()) {
    del();
    SetDropCaret(QPoint(-1, -1));
    update();
  }
  droppedOnSelf_ = false;
}

int TExtEdit::CharX(int pos) const {
  const QString t = displayText();
  pos = std::clamp(pos, 0, static_cast<int>(t.size()));
  const QMargins m = textMargins();
  return contentsRect().left() + m.left() + 2 + fontMetrics().horizontalAdvance(t.left(pos));
}

void TExtEdit::SetDropCaret(QPoint p) {
  if (p == dropCaret_) return;
  const int h = fontMetrics().height();
  if (dropCaret_.x() >= 0) update(QRect(dropCaret_.x(), dropCaret_.y(), 1, h));
  dropCaret_ = p;
  if (dropCaret_.x() >= 0) update(QRect(dropCaret_.x(), dropCaret_.y(), 1, h));
}

void TExtEdit::SetOleDropTarget(bool on) {
  oleDropTarget_ = on;
  if (on && dropTarget_ == nullptr) {
    dropTarget_ = new TEditDropTarget(this);
  } else if (!on && dropTarget_ != nullptr) {
    delete dropTarget_;
    dropTarget_ = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The drop target

TDropEffect TEditDropTarget::DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) {
  dragged_ = data.HasText() ? data.Text() : std::string();
  return TAEDropTarget::DoDragEnter(data, keys, pt);
}

void TEditDropTarget::DraggedOver(QPoint pt, bool& allowed) {
  TAEDropTarget::DraggedOver(pt, allowed);
  const QPoint local = edit_->mapFromGlobal(pt);
  const int pos = edit_->cursorPositionAt(local);
  // A text the paste rule would refuse there is refused as it is dragged
  // over (no drop caret): the drag's source, in this program or another,
  // then keeps it.  (The edit's own selection moved within it is judged
  // when it lands, once the selection has gone.)
  const bool ownMove = edit_->draggingFromSelf_ && edit_->hasSelectedText();
  // So is a drag with no text for the edit (files alone): nothing of it
  // could go in.
  if (allowed && !ownMove && (PastedLine(dragged_).empty() || !edit_->TakesPaste(dragged_, pos))) allowed = false;
  if (!allowed) {
    edit_->SetDropCaret(QPoint(-1, -1));
    return;
  }
  const int y = (edit_->height() - edit_->fontMetrics().height()) / 2;
  edit_->SetDropCaret(QPoint(edit_->CharX(pos), y));
}

void TEditDropTarget::DoDragLeave() { edit_->SetDropCaret(QPoint(-1, -1)); }

TDropEffect TEditDropTarget::DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) {
  dropKeys_ = keys;
  refused_ = false;
  const TDropEffect effect = TAEDropTarget::DoDrop(data, keys, pt);
  // A text the edit did not take, or a drop with no text for it (files
  // alone), was not dropped: its source keeps what it offered, and a file
  // manager does not take a file away as moved.
  return refused_ ? deNone : effect;
}

void TEditDropTarget::TextDropped(QPoint pt, const std::string& dropped) {
  TAEDropTarget::TextDropped(pt, dropped);
  edit_->SetDropCaret(QPoint(-1, -1));
  if (PastedLine(dropped).empty()) {  // files alone: nothing comes in
    refused_ = true;
    return;
  }
  const QPoint local = edit_->mapFromGlobal(pt);
  if (!edit_->draggingFromSelf_ || !edit_->hasSelectedText()) {
    refused_ = !edit_->PasteText(dropped, edit_->cursorPositionAt(local));
    edit_->update();
    return;
  }
  // The edit's own selection dropped on itself.
  edit_->droppedOnSelf_ = true;
  const int pos = edit_->cursorPositionAt(local);
  const int start = edit_->selectionStart();
  const int length = static_cast<int>(edit_->selectedText().size());
  if (pos >= start && pos <= start + length) return;  // back inside it: nothing changes
  if (dropKeys_ & Qt::ControlModifier) {
    refused_ = !edit_->PasteText(dropped, pos);
  } else {
    // A move: the selection goes, and the text comes in where it was
    // dropped; when the type refuses the result, the selection is put back.
    const QString before = edit_->text();
    const bool modified = edit_->isModified();
    edit_->del();
    refused_ = !edit_->PasteText(dropped, edit_->cursorPositionAt(local));
    if (refused_) {
      edit_->SetWindowTextRaw(FromQ(before));
      edit_->setModified(modified);
      edit_->setSelection(start, length);
    }
  }
  edit_->update();
}

void TExtEdit::enterEvent(QEnterEvent* e) {
  QLineEdit::enterEvent(e);
  if (!isEnabled()) return;
  if (autoFocus_) setFocus(Qt::MouseFocusReason);
  mouseInside_ = true;
  if (focusBorder_) update();
}

void TExtEdit::leaveEvent(QEvent* e) {
  QLineEdit::leaveEvent(e);
  mouseInside_ = false;
  if (focusBorder_) update();
}

}  // namespace qx
