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

// A number typed into it that the field takes (within its range and, where
// its owner gives one, the owner's test) is taken at each key, so what
// shows it follows at once; one it does not take, or a text that is no
// number, waits until the user enters it: Return, Tab, an arrow, leaving
// the field, or any click or key elsewhere in the program (a command that
// reads the value) judges it first, and says why it holds it (a number
// past the range is held at its end) or refuses it.  The message is shown
// while the field still shows what the user typed; after it the user is
// back in the field, and the click or key that judged it goes no further.
// It takes no drops.
class TSpinEdit : public TControlOf<QSpinBox> {
 public:
  explicit TSpinEdit(QWidget* parent);
  ~TSpinEdit() override;
  int Value() const { return value(); }
  // Setting the value from the program fires OnChange as well.
  void SetValue(int v) { setValue(v); }
  void SetRange(int min, int max) { setRange(min, max); }
  std::function<void()> OnChange;
  // The owner's test of a number typed within the range: false keeps it
  // waiting for its entry (OnChange then judges it).  None: every one.
  std::function<bool(int)> TakesAsTyped;
  // Judges what the user typed and has not entered yet; true when the
  // program said something about it (the keys are then back in the field).
  bool Enter();
  // Judges the entry once the events under way are through.
  void EnterLater();
  // Whether what the field shows waits for its entry.
  bool Waiting() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 private:
  void Typed();
  void WatchWhileWaiting();
  QString ShownValue() const;
  // A text that is no number, said once: it stays until the user types or
  // leaves the field.
  QString refused_;
  bool refusedSaid_ = false;
  mutable bool heldSaid_ = false;  // a limit's message is on its way
  bool entering_ = false;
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
