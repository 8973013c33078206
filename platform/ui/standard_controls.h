#pragma once
// The standard controls, kept thin: each is the Qt widget plus the names and
// event rules the windows use.  Event rules that windows rely on:
// - an edit's OnChange fires whenever its text changes, also when the
//   program sets it;
// - a check box's OnClick fires when its state changes, also when set by the
//   program;
// - list box, combo box and radio group events fire on the user's choice
//   only, never when the program sets the index;
// - a scroll bar's OnChange fires on every change of position.
// A control created on a TForm goes on the form's client area; it is
// visible unless hidden, as soon as its form is shown.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/desktop.h"
#include "platform/ui/font.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"

namespace qx {

class TForm;

// The widget that children of `parent` go on (a form's client area).
QWidget* ParentFor(QWidget* parent);
// The form a widget sits on, or nullptr.
TForm* OwningForm(QWidget* w);

template <class W>
class TControlOf : public W {
 public:
  // A control made on a parent that is on screen shows at once, as one
  // made before its form is shown appears with the form.
  explicit TControlOf(QWidget* parent) : W(ParentFor(parent)) {
    if (QWidget* p = this->parentWidget(); p && p->isVisible() && !this->isWindow()) this->show();
  }

  int Left() const { return this->x(); }
  int Top() const { return this->y(); }
  int Width() const { return this->width(); }
  int Height() const { return this->height(); }
  void SetBounds(int left, int top, int width, int height) { this->setGeometry(left, top, width, height); }
  bool Visible() const { return !this->isHidden(); }
  void SetVisible(bool v) { this->setVisible(v); }
  bool Enabled() const { return this->isEnabled(); }
  void SetEnabled(bool e) { this->setEnabled(e); }
  std::string Hint() const { return FromQ(this->toolTip()); }
  void SetHint(const std::string& h) {
    this->setToolTip(ToQ(h));
    this->setStatusTip(ToQ(h));
  }
  void SetFont(const TFont& f) {
    this->setFont(ToQFont(f));
    QPalette pal = this->palette();
    pal.setColor(QPalette::WindowText, ToQColor(f.Color));
    pal.setColor(QPalette::Text, ToQColor(f.Color));
    pal.setColor(QPalette::ButtonText, ToQColor(f.Color));
    this->setPalette(pal);
  }
  void SetColor(TColor c) {
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, ToQColor(c));
    pal.setColor(QPalette::Base, ToQColor(c));
    pal.setColor(QPalette::Button, ToQColor(c));
    this->setPalette(pal);
    this->setAutoFillBackground(true);
  }
  int Tag = 0;
};

class TLabel : public TControlOf<QLabel> {
 public:
  explicit TLabel(QWidget* parent, const std::string& caption = {});
  std::string Caption() const { return FromQ(text()); }
  void SetCaption(const std::string& c) { setText(ToQ(c)); }
};

class TButton : public TControlOf<QPushButton> {
 public:
  explicit TButton(QWidget* parent, const std::string& caption = {});
  std::string Caption() const { return FromQ(text()); }
  void SetCaption(const std::string& c) { setText(ToQ(c)); }
  // A non-zero modal result closes the modal form the button sits on.
  int ModalResult = 0;
  std::function<void()> OnClick;
  void Click();  // as if the user had clicked

 protected:
  // Return on the button with the focus presses it, as Space does.
  void keyPressEvent(QKeyEvent* e) override;
};

class TEdit : public TControlOf<QLineEdit> {
 public:
  explicit TEdit(QWidget* parent, const std::string& text = {});
  std::string Text() const { return FromQ(text()); }
  void SetText(const std::string& t) { setText(ToQ(t)); }
  std::function<void()> OnChange;
};

class TCheckBox : public TControlOf<QCheckBox> {
 public:
  explicit TCheckBox(QWidget* parent, const std::string& caption = {});
  std::string Caption() const { return FromQ(text()); }
  void SetCaption(const std::string& c) { setText(ToQ(c)); }
  bool Checked() const { return isChecked(); }
  void SetChecked(bool c) { setChecked(c); }
  std::function<void()> OnClick;
};

class TCanvas;
struct TRect;

// The state of an item an owner draws: selected, and holding the focus.
enum TOwnerDrawStateBits : unsigned { odSelected = 1, odFocused = 16 };

class TListBox : public TControlOf<QListWidget> {
 public:
  explicit TListBox(QWidget* parent);
  // Owner-drawn items of one height: OnDrawItem draws each item on a canvas
  // of the item's size (Rect is the whole item on it), which comes with the
  // brush and font colours of the item's state; 0 goes back to plain items.
  void SetOwnerDrawFixed(int itemHeight);
  int ItemHeight() const { return itemHeight_; }
  std::function<void(TCanvas& canvas, int index, const TRect& rect, unsigned state)> OnDrawItem;
  int Count() const { return count(); }
  void Add(const std::string& s) { addItem(ToQ(s)); }
  void Clear();
  std::string Item(int i) const;
  void SetItems(const std::vector<std::string>& items);
  std::vector<std::string> Items() const;
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int i);
  void SetMultiSelect(bool m);
  bool Selected(int i) const;
  void SetSelected(int i, bool s);
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

 private:
  bool quiet_ = false;
  int itemHeight_ = 0;
};

enum TComboStyle { csDropDown, csDropDownList };

class TComboBox : public TControlOf<QComboBox> {
 public:
  explicit TComboBox(QWidget* parent, TComboStyle style = csDropDownList);
  int Count() const { return count(); }
  void Add(const std::string& s) { addItem(ToQ(s)); }
  void Clear() { clear(); }
  std::string Item(int i) const { return FromQ(itemText(i)); }
  void SetItems(const std::vector<std::string>& items);
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int i);
  std::string Text() const { return FromQ(currentText()); }
  void SetText(const std::string& t);
  std::function<void()> OnChange;
  // A double click on the box (on its text where it has one).
  std::function<void()> OnDblClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool quiet_ = false;
};

// A text control of the toolkit (a plain or rich text edit) whose pastes and
// drops insert what they bring read once into data of the program's own
// (OwnCopyOfPastedData): another program's clipboard that goes away during
// the paste leaves the text as it was.
template <class W>
class TOwnPasteOf : public W {
 public:
  using W::W;

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (std::unique_ptr<QMimeData> own = OwnCopyOfPastedData(source, false)) W::insertFromMimeData(own.get());
  }
};

class TMemo : public TControlOf<TOwnPasteOf<QPlainTextEdit>> {
 public:
  explicit TMemo(QWidget* parent);
  std::string Text() const { return FromQ(toPlainText()); }
  void SetText(const std::string& t) { setPlainText(ToQ(t)); }
  std::vector<std::string> Lines() const;
  int LineCount() const;
  void Add(const std::string& line);
  // Inserts a line before line `index` (0 = at the top).
  void Insert(int index, const std::string& line);
  void Clear() { clear(); }
  void SetWordWrap(bool w) { setLineWrapMode(w ? WidgetWidth : NoWrap); }
  std::function<void()> OnChange;
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControlOf<QFrame> {
 public:
  explicit TPanel(QWidget* parent, const std::string& caption = {});
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  void SetBevelOuter(TBevelCut b);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string caption_;
};

enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TControlOf<QScrollBar> {
 public:
  explicit TScrollBar(QWidget* parent, TScrollBarKind kind = sbHorizontal);
  int Min() const { return minimum(); }
  int Max() const { return maximum(); }
  int Position() const { return value(); }
  void SetPosition(int p) { setValue(p); }
  void SetParams(int position, int min, int max);
  int LargeChange() const { return pageStep(); }
  void SetLargeChange(int n) { setPageStep(n); }
  int SmallChange() const { return singleStep(); }
  void SetSmallChange(int n) { setSingleStep(n); }
  std::function<void()> OnChange;
};

// A group of radio buttons under a caption.  The caption sits on the top
// line of the frame; the items share the room below it evenly, column by
// column (items 0..rows-1 in the first column), so every item shows whole
// in a group as low as its caption and one text line per row.
class TRadioGroup : public TControlOf<QGroupBox> {
 public:
  explicit TRadioGroup(QWidget* parent, const std::string& caption = {});
  std::string Caption() const { return FromQ(title()); }
  void SetCaption(const std::string& c) {
    setTitle(ToQ(c));
    update();
  }
  void SetItems(const std::vector<std::string>& items);
  int Count() const { return static_cast<int>(buttons_.size()); }
  std::string Item(int i) const;
  int ItemIndex() const;
  // Sets the choice without firing OnClick.
  void SetItemIndex(int i);
  void SetColumns(int columns);
  QRadioButton* Button(int i) const;
  std::function<void()> OnClick;

  // Where the caption is drawn: on the frame's top line, from its left.
  QRect CaptionRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void Layout();
  std::vector<QRadioButton*> buttons_;
  int columns_ = 1;
};

}  // namespace qx
