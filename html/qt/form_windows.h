// The window controls of a page's forms on Qt widgets: one-line edits (with
// a password look), push buttons, check boxes, radio buttons on a borderless
// panel, list boxes, drop-down lists without typing and memos, children of
// the document's window. Moves and shows are carried out after the current
// event (so never inside a paint); focus, clicks and keys are reported to
// the page's controls.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include "html/html_container.h"
#include "platform/ui/standard_controls.h"

namespace qx::html {

// A check box and a radio button that keep the arrow keys for the page.
class TFormCheckBox : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
};

// Its group is kept by the page's form, by the control's NAME.
class TFormRadioButton : public QRadioButton {
 public:
  explicit TFormRadioButton(QWidget* parent);
};

class THtmlQtFormWindow : public QObject, public TFormWindow {
 public:
  THtmlQtFormWindow(QWidget* parent, TFormWindowKind kind, const TFontSpec& font);
  ~THtmlQtFormWindow() override;

  // The widget placed on the document's window, and the one that takes
  // the focus (the radio button inside its panel).
  QWidget* Widget() const { return outer_; }
  QWidget* FocusWidget() const { return inner_; }

  int Left() const override { return x_; }
  int Top() const override { return y_; }
  int Width() const override;
  int Height() const override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetSize(int width, int height) override;
  void SetClientSize(int width, int height) override;
  void MoveTo(int x, int y) override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override;
  bool Focused() const override;
  void SetFocus() override;
  int ScrollBarWidth() const override;

  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetMaxLength(int length) override;
  void SetPassword(bool password) override;
  bool Checked() const override;
  void SetChecked(bool checked) override;
  void SetItems(const std::vector<std::string>& items) override;
  int Count() const override;
  std::string Item(int index) const override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  void SetMultiSelect(bool multi) override;
  bool Selected(int index) const override;
  void SetSelected(int index, bool selected) override;
  int TopIndex() const override;
  void SetTopIndex(int index) override;
  void SetWrap(int wrap) override;
  std::vector<std::string> DisplayedLines() const override;
  void SetCaretToStart() override;
  void SetColor(TColorRef color) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Width and height that frames and scroll bars take around the client.
  int FrameWidth(bool horizontal) const;
  void SchedulePlacement();
  void ApplyPlacement();
  // Places every window that waits, on one turn of the loop: one timer for
  // all, however many controls a page has.
  static void ApplyPendingPlacements();

  // Guarded: the document's window may go first and take them along.
  QPointer<QWidget> outer_;
  QPointer<QWidget> inner_;
  QPointer<TEdit> edit_;
  QPointer<TButton> button_;
  QPointer<TFormCheckBox> check_;
  QPointer<TFormRadioButton> radio_;
  QPointer<TListBox> list_;
  QPointer<TComboBox> combo_;
  QPointer<TMemo> memo_;
  int x_ = 0;
  int y_ = -400;
  bool visible_ = false;
  bool placementPending_ = false;
};

}  // namespace qx::html
