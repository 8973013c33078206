#pragma once
// The grid's text editor, TExtInplaceEdit: the in-place editor over the
// current cell for the text editor kinds, with a character filter per kind,
// right alignment, password display, a length limit, the clipboard events,
// filtered paste, completion from the grid's lookup list, validation when it
// is left, cursor walking into the neighbouring cells, line breaks on Enter
// and growing the cell while typing.
#include <string>

#include "platform/ui/string_grid.h"

namespace qx::grid {

class TExtStringGrid;

class TExtInplaceEdit : public TInplaceEdit {
 public:
  explicit TExtInplaceEdit(TExtStringGrid* grid);

  bool VAlign() const { return vAlign_; }
  void SetVAlign(bool on);
  // Kept from the grid's WordWrap; the editor shows one line of the text.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on) { wordWrap_ = on; }
  short LengthLimit() const { return lengthLimit_; }
  void SetLengthLimit(short n);
  bool LookupEnabled() const { return lookupEnabled_; }
  // Made ready for a cell of the given editor kind before it shows.
  void PrepareFor(int kind);
  int Kind() const { return kind_; }

  // The clipboard commands as the user gives them (keys or menu).
  void CopySelection();
  void CutSelection();
  void PasteText();

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // Text typed or pasted, with the cell following it.
  void Edited();
  void InsertTyped(const QString& s);
  void RunLookup();
  bool FilterCharacter(QKeyEvent* e);
  void EnterPressed(QKeyEvent* e);
  void Walk(bool forward);
  int CaretLine() const;

  TExtStringGrid* grid_;
  bool vAlign_ = false;
  bool wordWrap_ = false;
  short lengthLimit_ = 0;
  bool lookupEnabled_ = true;
  int kind_ = 0;
};

}  // namespace qx::grid
