#pragma once
// Number entry with arrows: TSpinEdit (an integer edit with its own arrows)
// and TUpDown (a pair of arrows that steps a position and writes it into an
// edit it is attached to).

#include <QSpinBox>
#include <QWidget>
#include <functional>

#include "platform/ui/standard_controls.h"

class QToolButton;

namespace qx {

// A number typed into it is taken as the user enters it (Return, leaving
// the field, the modal window it is in closing), not at each key, so that a change that
// says something about the number is said once, of the number the user
// meant; the arrows step at once.  A number typed past the field's range
// is held at its end, with a word of why.  It takes no drops.
class TSpinEdit : public TControlOf<QSpinBox> {
 public:
  explicit TSpinEdit(QWidget* parent);
  int Value() const { return value(); }
  // Setting the value from the program fires OnChange as well.
  void SetValue(int v) { setValue(v); }
  void SetRange(int min, int max) { setRange(min, max); }
  std::function<void()> OnChange;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 private:
  mutable bool heldSaid_ = false;  // a limit's message is on its way
};

class TUpDown : public TControlOf<QWidget> {
 public:
  explicit TUpDown(QWidget* parent);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Sets the position without touching the attached edit.
  void SetPosition(int p);
  // The edit that shows the position; each step writes the new position in it.
  void SetAssociate(TEdit* edit) { associate_ = edit; }
  // One step up or down, as a click on an arrow.
  void StepUp() { Step(1); }
  void StepDown() { Step(-1); }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Step(int delta);
  QToolButton* up_;
  QToolButton* down_;
  TEdit* associate_ = nullptr;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace qx
