/*
 * Settles at drag enter whether the data is usable, keeps the answer in DropAllowed for the moves
 * and the drop that follow, and passes the dropped data to virtual operations; the functions at
 * the end build and run an outgoing text drag.
 */
#include "controls/typed_edit_drag_drop.h"

namespace qx {

bool EditRTFDragDropEnabled = false;

TDropEffect TAEDropTarget::DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint) {
  DropAllowed = data.HasText() || data.HasFiles() || (data.HasRichText() && EditRTFDragDropEnabled);
  return DropAllowed ? KeyboardEffect(keys) : deNone;
}

TDropEffect TAEDropTarget::DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) {
  if (!DropAllowed) return deNone;
  bool allowed = true;
  DraggedOver(pt, allowed);
  return allowed ? KeyboardEffect(keys) : deNone;
}

TDropEffect TAEDropTarget::DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) {
  if (!DropAllowed) return deNone;
  if (data.HasRichText() && EditRTFDragDropEnabled) RichTextDropped(pt, data.RichText());
  else TextDropped(pt, data.Text());
  // Files come in addition to the text call above, which also runs for files alone; an override of
  // TextDropped must expect a drop without text.
  if (data.HasFiles()) FilesDropped(pt, data.Files());
  return KeyboardEffect(keys);
}

TSourceDataObject EditDragData(const std::string& text, const std::string& rtf) {
  TSourceDataObject d;
  d.Text = text;
  d.RichText = rtf;
  d.RichTextEnabled = EditRTFDragDropEnabled;
  d.TextEvenWhenEmpty = true;
  return d;
}

TDragResult StartTextDrag(QWidget* source, const std::string& text, const std::string& rtf, TDropEffects allowed,
                          TDropEffect& effect) {
  TAEDropSource src;
  const TDragResult r = StartDrag(source, EditDragData(text, rtf), allowed, effect);
  // An effect of deNone overrides the result StartDrag returned.
  src.NoTarget = effect == deNone;
  return src.NoTarget ? TDragResult::Cancel : r;
}

}  // namespace qx
