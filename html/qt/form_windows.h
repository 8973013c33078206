// The window controls of a page's forms on Qt widgets: one-line edits (with
// a password look), push buttons, check boxes, radio buttons on a borderless
// panel, list boxes, drop-down lists without typing and memos, children of
// the document's window. Moves and shows are carried out after the current
// event (so never inside a paint); focus, clicks and keys are reported to
// the page's controls.
//
// A page may hold thousands of controls, and a widget each would cost the
// window system more than the page itself. So a control has its widget only
// while it stands in the visible part of the document's window or has the
// focus; otherwise it keeps what the widget would hold (text, check, items,
// choice, size) and answers from that. What the user typed or chose stays
// when the widget goes and comes back with the next one.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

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

// The document's window as the form controls on it see it: Tab moves
// through its controls in the document's order, whichever of them have
// widgets at the moment.
class TFormFocusOrder {
 public:
  virtual ~TFormFocusOrder() = default;
  // The focus came to a control from outside the page by Tab (Forward) or
  // Shift+Tab; the page gives it to its first or last control.
  virtual void TabbedIn(bool forward) = 0;
};

class THtmlQtFormWindow : public QObject, public TFormWindow {
 public:
  THtmlQtFormWindow(QWidget* parent, TFormWindowKind kind, const TFontSpec& font);
  ~THtmlQtFormWindow() override;

  // The widget placed on the document's window, and the one that takes
  // the focus (the radio button inside its panel). A control without a
  // widget gets one for the asking, where it was last placed.
  QWidget* Widget();
  QWidget* FocusWidget();
  // Whether the control has its widget at the moment.
  bool HasWidget() const { return outer_ != nullptr; }
  // How many controls of all pages have widgets at the moment.
  static int WidgetCount();
  // Runs Move, in which the page itself gives the focus on by Tab
  // (Forward) or Shift+Tab: the control that takes it is told so, and is
  // not sent on to the page's first or last control.
  static void WhilePageTabs(bool forward, const std::function<void()>& move);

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
  // What the control holds while it has no widget; a new widget starts
  // from it and a widget that goes leaves its state in it.
  struct TKept {
    int Width = 100;
    int Height = 30;
    std::string Text;  // edit; memo as the memo holds it (LF line ends)
    int Cursor = 0;    // edit and memo caret
    int Scroll = 0;    // memo's vertical scroll
    int MaxLength = 32767;
    bool Password = false;
    bool Checked = false;
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::vector<bool> Selected;  // list box
    bool Multi = false;
    int TopIndex = 0;
    bool Wraps = true;  // memo
    bool VBarAlways = false, HBarAlways = false;
    bool HasColor = false;
    TColorRef Color = 0;
  };

  // The document's window is gone, and the widget with it: the control
  // holds nothing any more.
  bool Gone() const { return !parent_; }
  // Makes the widget from what is kept, where the control was last placed.
  void Build();
  // Keeps the widget's state and lets the widget go.
  void Release();
  // Whether the control needs its widget: shown within the document's
  // window, or holding the focus.
  bool WidgetNeeded() const;
  // Width and height that frames and scroll bars take around the client.
  int FrameWidth(bool horizontal) const;
  void SchedulePlacement();
  void ApplyPlacement();
  // Places every window that waits, on one turn of the loop: one timer for
  // all, however many controls a page has.
  static void ApplyPendingPlacements();

  QPointer<QWidget> parent_;
  TFormWindowKind kind_;
  QFont font_;
  TKept kept_;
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
  // Where the control was asked to be, and where its widget stands (or
  // would stand) now.
  int x_ = 0;
  int y_ = -400;
  bool visible_ = false;
  int placedX_ = 0;
  int placedY_ = -400;
  bool placedVisible_ = false;
  bool placementPending_ = false;
};

}  // namespace qx::html
