#pragma once
// A combo box that draws itself flat: a thin frame in the parent's colour
// instead of the sunken border, and a flat drop-down button that is raised
// (or etched) only while the mouse is over the control or it has the focus.

#include <QComboBox>
#include <QColor>

namespace qx::grid {

// csDropDown: an edit with a drop-down list; csSimple: an edit alone, no
// drop-down button and no list to drop; csDropDownList: a list without an
// edit. The owner-drawn styles draw like csDropDownList.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TGXComboBox : public QComboBox {
 public:
  explicit TGXComboBox(QWidget* parent);

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  bool Flat() const { return flat_; }
  void SetFlat(bool on);
  bool Etched() const { return etched_; }
  void SetEtched(bool on);
  bool FocusBorder = false;
  bool AutoFocus = false;
  int ButtonWidth() const { return buttonWidth_; }
  // Only 14 to 32 are taken; other widths are ignored.
  void SetButtonWidth(int w);
  int DropWidth() const { return dropWidth_; }
  void SetDropWidth(int w);
  // Hot: the mouse is inside or the control has the focus.
  bool Hot() const { return mouseInside_ || hasFocus(); }
  bool MouseInside() const { return mouseInside_; }
  // The list does not drop in the csSimple style.
  void showPopup() override;
  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PlaceEditor();
  void NoOwnCompletion();
  TComboBoxStyle style_ = csDropDown;
  bool flat_ = true;
  bool etched_ = false;
  int buttonWidth_;
  int dropWidth_ = 0;
  bool mouseInside_ = false;
  bool dropped_ = false;
  QPalette savedPalette_;
  bool paletteSaved_ = false;
};

}  // namespace qx::grid
