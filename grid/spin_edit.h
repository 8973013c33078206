#pragma once
// The grid family's spin edit: TGxSpinEdit, an edit holding an integer, a
// floating-point number, a date or a time, stepped up and down with its
// TGxSpinButton (two auto-repeating arrow buttons, TExtTimerSpeedButton),
// the arrow keys, or the mouse. Limits are applied when the edit is left
// (dates on every write); equal limits mean none.

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/date_time.h"
#include "platform/ui/timer.h"

namespace qx::grid {

enum TSpinDirection { spVertical, spHorizontal };

// The arrow pictures of the spin buttons, "GxSpinUp" and "GxSpinDown": 9 x 6
// pixels, a black triangle of rows 7, 5, 3 and 1 pixels with a one-pixel
// margin, on a background colour that counts as transparent (the colour of
// the bottom-left pixel). They are drawn once and kept under their names; an
// unknown name gives a null image.
const QImage& SpinGlyphResource(const std::string& name);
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
  // Transparent: the face is not filled, so the parent shows through.
  bool Transparent = false;
  // The picture of kinds 2 and 3; the colour of its bottom-left pixel is
  // transparent. NumGlyphs pictures side by side, the first the normal one.
  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& g);
  int NumGlyphs = 1;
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
  QImage glyph_;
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
  // A null glyph loads the picture "GxSpinUp" or "GxSpinDown".
  const QImage& UpGlyph() const { return up_->Glyph(); }
  void SetUpGlyph(const QImage& g);
  const QImage& DownGlyph() const { return down_->Glyph(); }
  void SetDownGlyph(const QImage& g);
  int UpNumGlyphs() const { return up_->NumGlyphs; }
  void SetUpNumGlyphs(int n);
  int DownNumGlyphs() const { return down_->NumGlyphs; }
  void SetDownNumGlyphs(int n);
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
  bool SpinFlat() const { return button_->UpButton()->Flat; }
  void SetSpinFlat(bool on);
  bool SpinTransparent() const { return button_->UpButton()->Transparent; }
  void SetSpinTransparent(bool on);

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
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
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
