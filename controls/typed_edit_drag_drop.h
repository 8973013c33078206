#pragma once
// The typed edit's drag and drop: a narrower twin of the grid family's, with
// no column format and a rich-text switch of its own (off, and nothing in
// the program turns it on). TAEDropTarget hands dropped text, rich text and
// files to virtual operations; StartTextDrag drags a text out.

#include <string>
#include <vector>

#include "platform/ui/drag_drop.h"

namespace qx {

extern bool EditRTFDragDropEnabled;

class TAEDropTarget : public TDropTargetBase {
 public:
  explicit TAEDropTarget(QWidget* widget) : TDropTargetBase(widget) {}
  bool DropAllowed = false;

  // Points are screen coordinates.
  virtual void TextDropped(QPoint, const std::string&) {}
  virtual void RichTextDropped(QPoint, const std::string&) {}
  virtual void FilesDropped(QPoint, const std::vector<std::string>&) {}
  virtual void DraggedOver(QPoint, bool& allowed) { allowed = true; }

 protected:
  TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override;
  TDropEffect DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) override;
  void DoDragLeave() override {}
  TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override;
};

class TAEDropSource {
 public:
  bool NoTarget = false;
};

// The data object of a typed edit's drag: text formats answer even for an
// empty text; rich text only with the switch on.
TSourceDataObject EditDragData(const std::string& text, const std::string& rtf);
// Drags the text; Cancel when it ended on no target.
TDragResult StartTextDrag(QWidget* source, const std::string& text, const std::string& rtf, TDropEffects allowed,
                          TDropEffect& effect);

}  // namespace qx
