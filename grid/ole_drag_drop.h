#pragma once
// The grid family's drag and drop: a drop target that reads what is dropped
// (text, rich text, a grid column, files) and hands it to virtual
// operations, and a drop source that starts a drag of text or of a column.
// The switch RTFDragDropEnabled (off at start) lets rich text be accepted
// and offered; while it is off rich text is neither, whatever a drag holds.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/drag_drop.h"

namespace qx::grid {

// What a drag offers, as bits of OfferedFormats.
enum : std::uint8_t { kOfferText = 1, kOfferFiles = 2, kOfferColumn = 4, kOfferRichText = 8 };

extern bool RTFDragDropEnabled;
void SetRTFDragDrop(bool enabled);

// The formats of one dropped data object.
using TEnumFormats = TDropData;

class TGXDropTarget : public TDropTargetBase {
 public:
  explicit TGXDropTarget(QWidget* widget) : TDropTargetBase(widget) {}

  bool DropAllowed = false;
  bool AcceptText = true;
  bool AcceptFiles = true;
  bool AcceptColumns = false;
  std::uint8_t OfferedFormats = 0;
  // The files the drag in progress offers (read at its entry).
  std::vector<std::string> OfferedFiles;

  // Points are screen coordinates. A drop operation that could keep nothing
  // of what was dropped sets StoredNothing: the drop then answers no effect,
  // so that the source of a move keeps its data.
  bool StoredNothing = false;
  virtual void TextDropped(QPoint, const std::string&) {}
  virtual void ColumnDropped(QPoint, std::int32_t) {}
  virtual void RichTextDropped(QPoint, const std::string&) {}
  virtual void FilesDropped(QPoint, const std::vector<std::string>&) {}
  virtual void DraggedOver(QPoint, bool& /*allowed*/, std::uint8_t /*offered*/) {}
  virtual void DragEntered() {}
  virtual void DragLeft() {}

 protected:
  TDropEffect DoDragEnter(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override;
  TDropEffect DoDragOver(Qt::KeyboardModifiers keys, QPoint pt) override;
  void DoDragLeave() override { DragLeft(); }
  TDropEffect DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) override;
};

// The milliseconds between the continue steps of a running drag.
constexpr int kDragStepInterval = 15;

class TGXDropSource {
 public:
  virtual ~TGXDropSource() = default;
  // Set when the drag ended where no window took it.
  bool NoTarget = false;

  virtual void FeedbackGiven(TDropEffect) {}
  virtual void DragContinuing() {}

  TDragResult StartTextDrag(QWidget* source, const std::string& text, const std::string& rtf,
                            TDropEffects allowed, TDropEffect& effect);
  TDragResult StartColumnDrag(QWidget* source, std::int32_t column, TDropEffects allowed, TDropEffect& effect);

  // The data objects the two drags carry.
  static TSourceDataObject TextData(const std::string& text, const std::string& rtf);
  static TSourceDataObject ColumnData(std::int32_t column);

 private:
  TDragResult Run(QWidget* source, const TSourceDataObject& data, TDropEffects allowed, TDropEffect& effect);
};

}  // namespace qx::grid
