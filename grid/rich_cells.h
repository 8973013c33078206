#pragma once
// Rich-text cells: TExtRichEdit, the grid's rich edit, used both as the
// hidden renderer that draws and measures rich cells and as the in-place
// editor of such cells; and the start-up of the grid's unit, which
// registers the grid with the class registry.

#include <QTextEdit>
#include <string>
#include <string_view>

#include "platform/ui/standard_controls.h"

namespace qx::grid {

class TExtStringGrid;

// A paste into the editor inserts what it brings read once into data of the
// program's own.
class TExtRichEdit : public TOwnPasteOf<QTextEdit> {
 public:
  // The owner is always a grid: none raises "Invalid class typecast".
  explicit TExtRichEdit(TExtStringGrid* grid, bool renderer);
  TExtStringGrid& Grid() const { return *grid_; }
  bool IsRenderer() const { return renderer_; }

  // The size the content last asked for.
  int ReqWidth() const { return reqWidth_; }
  int ReqHeight() const { return reqHeight_; }
  // While set, the editor does not grow its row with its text.
  void NoAutoHeight() { noAutoHeight_ = true; }
  void AutoHeight() { noAutoHeight_ = false; }

  // Reads RTF into the edit (an empty text empties it); false, with the
  // text shown as it stands, when the RTF cannot be read.
  bool LoadRtf(std::string_view rtf);
  // The content as RTF; empty for an empty edit.
  std::string SaveRtf() const;

  // The content asks for a size: the renderer keeps it, the editor grows
  // its row (with SizeWhileTyping.Height) when the row is lower and the
  // grid has the room.
  void RequestResize();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // The height of a line shown cut at the top of the editor's view, 0 when
  // the view starts with a whole line.
  int CutTopLine() const;
  TExtStringGrid* grid_;
  bool renderer_;
  int reqWidth_ = 0, reqHeight_ = 0;
  bool noAutoHeight_ = false;
};

// Registers the grid class "TExtStringGrid" so that it can be made by name.
void StartGridUnit();

}  // namespace qx::grid
