#pragma once
// The grid's text editor, TExtInplaceEdit: the in-place editor over the
// current cell for the text editor kinds, with a character filter per kind,
// right alignment, password display, a length limit, the clipboard events,
// filtered paste, completion from the grid's lookup list, the caret placed
// where a click opened it, validation when it is left, cursor walking into
// the neighbouring cells, line breaks on Enter and growing the cell while
// typing.
//
// It edits the text as the cell shows it: on its lines, wrapped at the
// cell's width under the grid's WordWrap, in the cell's font. The lines are
// edited in a plain-text box that fills the editor (TInplaceMemo); only a
// password (shown masked) is edited on the line edit itself.
#include <QPlainTextEdit>
#include <string>

#include "platform/ui/standard_controls.h"
#include "platform/ui/string_grid.h"

namespace qx::grid {

class TExtStringGrid;
class TExtInplaceEdit;

// The box that edits the text on its lines; its keys, focus and clicks go
// through the editor's own handling.  A paste inserts what it brings read
// once into data of the program's own.
class TInplaceMemo : public TOwnPasteOf<QPlainTextEdit> {
 public:
  explicit TInplaceMemo(TExtInplaceEdit* owner);
  // The box's own handling of a key the editor passes on.
  void BaseKeyPress(QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TExtInplaceEdit* owner_;
};

class TExtInplaceEdit : public TInplaceEdit {
 public:
  explicit TExtInplaceEdit(TExtStringGrid* grid);

  bool VAlign() const { return vAlign_; }
  void SetVAlign(bool on);
  // Long lines wrap at the editor's width instead of scrolling sideways.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  short LengthLimit() const { return lengthLimit_; }
  void SetLengthLimit(short n);
  bool LookupEnabled() const { return lookupEnabled_; }
  // Made ready for a cell of the given editor kind before it shows.
  void PrepareFor(int kind);
  int Kind() const { return kind_; }
  // Whether the text is edited on its lines (every kind but the password).
  bool EditsLines() const { return memoMode_; }
  // The box that edits the lines.
  TInplaceMemo* LinesBox() const { return memo_; }

  // The text as the cell holds it, with its own line breaks.
  QString EditorText() const override;
  void SetEditorText(const QString& text) override;
  void SelectEditorText() override;
  // The selected part of the text (line breaks as "\n").
  QString EditorSelection() const;

  // The clipboard commands as the user gives them (keys or menu).
  void CopySelection();
  void CutSelection();
  void PasteText();

  // The editor's handling of what reaches the box of lines.
  friend class TInplaceMemo;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // ---- the text, on the line edit or in the box of lines; positions count
  // a line break as one character
  QString Text() const;
  void SetText(const QString& s);
  int Caret() const;
  void SetCaret(int position);
  bool HasSel() const;
  int SelStart() const;
  void SetSel(int start, int length);
  void InsertText(const QString& s);
  // The number of characters the cell's text has.
  int EditLength() const;

  // ---- the handling shared by the line edit and the box
  void KeyDown(QKeyEvent* e);
  void KeyUp(int key);
  void FocusGained();
  void KeepInHistory();
  void FocusLost(QFocusEvent* e);
  void DoubleClicked();
  void ContextMenu(QContextMenuEvent* e);
  // A key handled as the base editor handles it: the keys that leave go to
  // the grid, others edit the text.
  void Inherited(QKeyEvent* e);
  // Text typed or pasted, with the cell following it.
  void Edited();
  void InsertTyped(const QString& s);
  void InsertLineBreak();
  void RunLookup();
  bool FilterCharacter(QKeyEvent* e);
  void EnterPressed();
  void Walk(bool forward);

  TExtStringGrid* grid_;
  TInplaceMemo* memo_ = nullptr;
  // Whether all the box's lines fit it as the cell's lines fit their row.
  bool LinesFitTheBox() const;
  bool memoMode_ = true;
  // The line break the cell's text uses ("\r\n" unless it uses another).
  QString lineBreak_ = QStringLiteral("\r\n");
  // Text set by the editor itself, not typed.
  bool settingText_ = false;
  // The key event the box handled and left for the widgets above it: the
  // editor lets it pass on without handling it again.
  const QEvent* passedOn_ = nullptr;
  bool PassedOn(QKeyEvent* e);
  bool vAlign_ = false;
  bool wordWrap_ = false;
  short lengthLimit_ = 0;
  bool lookupEnabled_ = true;
  int kind_ = 0;
};

}  // namespace qx::grid
