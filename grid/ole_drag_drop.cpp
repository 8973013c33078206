/*
 * Judges drags that enter a grid and routes dropped data to the virtual operations, and runs
 * outgoing drags of text or a column. On the target side, entry must come first: it sets
 * DropAllowed, on which the later over and drop steps depend. On the source side, both kinds of
 * drag build a data object and go through Run, which reports feedback and continue steps until the
 * drag ends.
 */
#include "grid/ole_drag_drop.h"

#include <QDrag>
#include <QTimer>

namespace qx::grid {

bool RTFDragDropEnabled = false;

void SetRTFDragDrop(bool enabled) { RTFDragDropEnabled = enabled; }

TDropEffect TGXDropTarget::DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint) {
  DropAllowed = (data.HasText() && AcceptText) || (data.HasFiles() && AcceptFiles) ||
                (data.HasRichText() && RTFDragDropEnabled && AcceptText) || (data.HasColumn() && AcceptColumns);
  // The bits record what the drag holds, accepted or not: text with files gives 1 | 2 = 3.
  OfferedFormats = static_cast<std::uint8_t>((data.HasText() ? kOfferText : 0) | (data.HasFiles() ? kOfferFiles : 0) |
                                             (data.HasColumn() ? kOfferColumn : 0) |
                                             (data.HasRichText() ? kOfferRichText : 0));
  OfferedFiles = data.Files();
  const TDropEffect effect = DropAllowed ? KeyboardEffect(keys) : deNone;
  DragEntered();
  return effect;
}

TDropEffect TGXDropTarget::DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) {
  TDropEffect effect = DropAllowed ? KeyboardEffect(keys) : deNone;
  bool allowed = effect != deNone;
  // The override can only withdraw permission; setting allowed to true does not revive an effect
  // that is already deNone.
  DraggedOver(pt, allowed, OfferedFormats);
  if (!allowed) effect = deNone;
  return effect;
}

TDropEffect TGXDropTarget::DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) {
  if (!DropAllowed) return deNone;
  // Cleared before the handlers run, so that an earlier drop's answer cannot cancel this one.
  StoredNothing = false;
  // One of column, rich text and plain text is delivered, in that order of preference; files are
  // handed over in addition.
  if (data.HasColumn()) ColumnDropped(pt, data.Column());
  else if (data.HasRichText() && RTFDragDropEnabled) RichTextDropped(pt, data.RichText());
  else if (data.HasText()) TextDropped(pt, data.Text());
  if (data.HasFiles()) FilesDropped(pt, data.Files());
  if (StoredNothing) return deNone;
  return KeyboardEffect(keys);
}

TSourceDataObject TGXDropSource::TextData(const std::string& text, const std::string& rtf) {
  TSourceDataObject d;
  d.Text = text;
  d.RichText = rtf;
  d.Column = -1;
  d.RichTextEnabled = RTFDragDropEnabled;
  d.ListColumn = false;
  return d;
}

TSourceDataObject TGXDropSource::ColumnData(std::int32_t column) {
  TSourceDataObject d;
  d.Column = column;
  d.RichTextEnabled = RTFDragDropEnabled;
  // Column -1 stands for no column, so the object is then not marked as holding one.
  d.ListColumn = column != -1;
  return d;
}

TDragResult TGXDropSource::Run(QWidget* source, const TSourceDataObject& data, TDropEffects allowed,
                               TDropEffect& effect) {
  // Each change of the window under the cursor is feedback; and the drag
  // goes on step by step while it runs: DragContinuing at its start, at
  // every change and every few milliseconds (the mouse moves in between).
  QTimer steps;
  steps.setInterval(kDragStepInterval);
  QObject::connect(&steps, &QTimer::timeout, &steps, [this] { DragContinuing(); });
  const TDragResult r = StartDrag(source, data, allowed, effect, [this, &steps](QDrag& drag) {
    QObject::connect(&drag, &QDrag::actionChanged, &drag, [this](Qt::DropAction a) {
      NoTarget = a == Qt::IgnoreAction;
      FeedbackGiven(FromDropAction(a));
      DragContinuing();
    });
    DragContinuing();
    steps.start();
  });
  // Stopped before the closing feedback, so no timed step follows it.
  steps.stop();
  // The final effect replaces whatever the last action change left in NoTarget, and deNone turns
  // any result into Cancel.
  NoTarget = effect == deNone;
  FeedbackGiven(effect);
  return NoTarget ? TDragResult::Cancel : r;
}

TDragResult TGXDropSource::StartTextDrag(QWidget* source, const std::string& text, const std::string& rtf,
                                         TDropEffects allowed, TDropEffect& effect) {
  return Run(source, TextData(text, rtf), allowed, effect);
}

TDragResult TGXDropSource::StartColumnDrag(QWidget* source, std::int32_t column, TDropEffects allowed,
                                           TDropEffect& effect) {
  return Run(source, ColumnData(column), allowed, effect);
}

}  // namespace qx::grid
