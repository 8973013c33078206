#pragma once
// Edits with an embedded push button at their right end: TGxEditBtn (the
// button, or F4, runs ClickButton, which calls OnClickBtn), and
// TGxUnitEditBtn, which shows a unit of measure beside the text and lets the
// user pick it from a menu of Units instead.

#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

namespace qx::grid {

// The button control: one push button over its whole area.
class TGxEditButton : public QWidget {
 public:
  explicit TGxEditButton(QWidget* parent);
  QToolButton* Button() const { return button_; }
  void SetButtonCaption(const std::string& caption);
  // The button's picture: NumGlyphs pictures side by side, the first the
  // normal one; the colour of its bottom-left pixel is transparent.
  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& g);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n);
  QWidget* FocusControl = nullptr;
  // Runs when the left button that pressed the button is released.
  std::function<void()> OnClick;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowFace();
  QToolButton* button_;
  QImage glyph_;
  int numGlyphs_ = 1;
};

// Whether a focus gained enters the control from another one with no mouse
// button down: the edits select their whole text then.
bool EntersFromAnotherControl(const QFocusEvent& e);

// Paste and cut are left to an edit whose editor is enabled and that is not
// read-only: they are greyed in its context menu, and the middle button does
// not paste the selection.
bool PasteAndCutAllowed(bool editorEnabled, const QLineEdit& edit);
void DisablePasteAndCut(class QMenu& menu);

class TGxEditBtn : public QLineEdit {
 public:
  explicit TGxEditBtn(QWidget* parent);

  bool EditorEnabled = true;
  // The whole text is selected on entering the edit (unless a mouse button
  // is down), so that a typed key replaces it.
  bool AutoSelect = true;
  bool RightAlign() const { return rightAlign_; }
  void SetRightAlign(bool on);
  int UnitSpace() const { return unitSpace_; }
  void SetUnitSpace(int s);
  void SetButtonCaption(const std::string& c) { button_->SetButtonCaption(c); }
  const QImage& Glyph() const { return button_->Glyph(); }
  void SetGlyph(const QImage& g) { button_->SetGlyph(g); }
  std::function<void(TGxEditBtn&)> OnClickBtn;
  virtual void ClickButton();
  TGxEditButton* ButtonControl() const { return button_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void Layout();

 private:
  TGxEditButton* button_;
  bool rightAlign_ = false;
  int unitSpace_ = 0;
};

class TGxUnitEditBtn : public TGxEditBtn {
 public:
  explicit TGxUnitEditBtn(QWidget* parent);
  std::vector<std::string> Units;
  const std::string& UnitID() const { return unitID_; }
  void SetUnitID(const std::string& id);
  // The unit menu, tracked just below the right end of the edit.
  void ClickButton() override;
  // The menu runner: shows the entries at a screen point and gives the
  // chosen entry's identifier (1, 2, ...) or 0; replaceable for tests.
  static std::function<int(QWidget* owner, const std::vector<std::string>& entries, QPoint at)> MenuRunner;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string unitID_;
};

}  // namespace qx::grid
