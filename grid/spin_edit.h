#pragma once
// The grid family's spin edit: TGxSpinEdit, an edit holding an integer, a
// floating-point number, a date or a time, stepped up and down with its
// TGxSpinButton (two auto-repeating arrow buttons, TExtTimerSpeedButton),
// the arrow keys, or the mouse. Limits are applied when the edit is left
// (dates on every write); equal limits mean none.

#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/date_time.h"
#include "platform/ui/timer.h"

namespace qx::grid {

enum TSpinDirection { spVertical, spHorizontal };
enum TGxSpinType { sptNormal, sptFloat, sptDate, sptTime };

// An arrow button that repeats while held: 400 ms after the press, then every
// 100 ms. Kinds: 0 left, 1 right, 2 up, 3 down.
class TExtTimerSpeedButton : public QWidget {
 public:
  TExtTimerSpeedButton(QWidget* parent, int arrowKind);
  int ArrowKind() const { return arrowKind_; }
  void SetArrowKind(int k);
  // Bit 0: drawn as focused; bit 1: auto-repeat.
  std::uint8_t Flags = 2;
  bool Down() const { return down_; }
  bool Flat = false;
  std::function<void()> OnClick;
  void Click();
  TTimer* RepeatTimer() const { return timer_.get(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Tick();
  int arrowKind_;
  bool down_ = false;
  std::unique_ptr<TTimer> timer_;
};

class TGxSpinButton : public QWidget {
 public:
  explicit TGxSpinButton(QWidget* parent);
  TSpinDirection Direction() const { return direction_; }
  void SetDirection(TSpinDirection d);
  QWidget* FocusControl = nullptr;
  std::function<void()> OnUpClick;
  std::function<void()> OnDownClick;
  TExtTimerSpeedButton* UpButton() const { return up_; }
  TExtTimerSpeedButton* DownButton() const { return down_; }
  TExtTimerSpeedButton* FocusedButton() const { return focused_; }
  // A press on one of the buttons: it becomes the focused one, and the focus
  // goes to FocusControl (else to the spin button).
  void ButtonPressed(TExtTimerSpeedButton* b);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Layout();
  TSpinDirection direction_ = spVertical;
  TExtTimerSpeedButton* up_;
  TExtTimerSpeedButton* down_;
  TExtTimerSpeedButton* focused_;
};

class TGxSpinEdit : public QLineEdit {
 public:
  explicit TGxSpinEdit(QWidget* parent);

  int MinValue = 0;
  int MaxValue = 100;
  double MinFloatValue = 0.0;
  double MaxFloatValue = 100.0;
  TDateTime MinDateValue = 0;
  TDateTime MaxDateValue = 0;
  int Increment = 1;
  double IncrementFloat = 0.0;
  bool EditorEnabled = true;
  bool ReturnIsTab = false;

  TSpinDirection Direction() const { return button_->Direction(); }
  void SetDirection(TSpinDirection d);
  TGxSpinType SpinType() const { return spinType_; }
  void SetSpinType(TGxSpinType t);
  int Precision() const { return precision_; }
  void SetPrecision(int p);
  void SetSpinFlat(bool on);

  int Value() const;
  void SetValue(int v);
  double FloatValue() const;
  void SetFloatValue(double v);
  TDateTime DateValue() const;
  void SetDateValue(TDateTime v);
  TDateTime TimeValue() const;
  void SetTimeValue(TDateTime v);

  virtual bool AcceptsKey(char& key);
  virtual void SpinUp() { Step(1); }
  virtual void SpinDown() { Step(-1); }

  TGxSpinButton* Button() const { return button_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Step(int sign);
  void Layout();
  void WriteKeepingCaret(const std::string& text);
  TGxSpinButton* button_;
  TGxSpinType spinType_ = sptNormal;
  int precision_ = 0;
  TDateTime lastDate_ = 0;
  TDateTime lastTime_ = 0;
};

}  // namespace qx::grid
