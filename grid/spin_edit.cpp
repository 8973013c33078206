/*
 * Builds a line edit whose text is a number, a date or a time, together with the pair of arrow
 * buttons that step it. A click or a repeat tick on an arrow runs its OnClick, which TGxSpinButton
 * passes on to OnUpClick or OnDownClick, and the edit's handlers turn that into Step. Step reads
 * the current text, adds the increment and writes the result back through the setter of the
 * current spin type. The text itself is the stored value, so the getters parse it anew on each
 * call. Typed keys go through AcceptsKey first, and leaving the edit checks the limits.
 */
#include "grid/spin_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>
#include <map>

#include "grid/edit_button.h"
#include "platform/core/format_settings.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx::grid {

// ---- arrow buttons ----------------------------------------------------------------

TExtTimerSpeedButton::TExtTimerSpeedButton(QWidget* parent, int arrowKind) : QWidget(parent), arrowKind_(arrowKind) {
  setFocusPolicy(Qt::NoFocus);
}

void TExtTimerSpeedButton::SetArrowKind(int k) {
  arrowKind_ = k;
  update();
}

void TExtTimerSpeedButton::Click() {
  if (OnClick) OnClick();
}

// The interval drops to 100 on the first tick, so the long 400 ms wait set by the press applies
// once. A handler that throws stops the timer before the exception goes on; otherwise a failing
// step would fail again ten times a second while the button is held.
void TExtTimerSpeedButton::Tick() {
  timer_->SetInterval(100);
  if (!down_) return;
  try {
    Click();
  } catch (...) {
    timer_->SetEnabled(false);
    throw;
  }
}

// The press itself does not click: clicks come from the ticks and from the release. A short press
// therefore gives one click at its release, while a hold of 650 ms gives ticks at about 400, 500
// and 600 ms and a fourth click when the button is let go over the arrow.
void TExtTimerSpeedButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  down_ = true;
  if (auto* spin = dynamic_cast<TGxSpinButton*>(parentWidget())) spin->ButtonPressed(this);
  if (Flags & 2) {
    // The timer is made on the first press that needs it and then kept, so RepeatTimer() is null
    // until then.
    if (!timer_) {
      timer_ = std::make_unique<TTimer>(this, "spin repeat");
      timer_->OnTimer = [this] { Tick(); };
    }
    timer_->SetInterval(400);
    timer_->SetEnabled(true);
  }
  if (parentWidget()) parentWidget()->update();
  update();
}

// down_ is cleared and the timer stopped before the click, so a handler that runs an event loop of
// its own finds the button up and gets no further ticks. Letting go outside the button ends the
// hold without a last click.
void TExtTimerSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !down_) return;
  down_ = false;
  if (timer_) timer_->SetEnabled(false);
  if (parentWidget()) parentWidget()->update();
  update();
  if (rect().contains(e->position().toPoint())) Guarded([&] { Click(); });
}

void TExtTimerSpeedButton::SetGlyph(const QImage& g) {
  glyph_ = g;
  update();
}

void TExtTimerSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  if (!Transparent) p.fillRect(r, palette().color(QPalette::Button));
  if (!Flat || down_) {
    p.setPen(down_ ? QColor(0x80, 0x80, 0x80) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down_ ? Qt::white : QColor(0x80, 0x80, 0x80));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  const int off = down_ ? 1 : 0;
  if (arrowKind_ == 2 || arrowKind_ == 3) {
    // Up and down show their glyph, centred, its background left out.
    if (glyph_.isNull()) return;
    // With several pictures side by side only the first is cut out: a glyph 36 wide with NumGlyphs
    // 4 gives a picture 9 wide. At least one picture is assumed, so a count of 0 cannot divide by
    // zero. The copy is converted to a format with alpha, since its background pixels are then
    // overwritten with fully clear ones.
    const int n = std::max(1, NumGlyphs);
    QImage g = glyph_.copy(0, 0, glyph_.width() / n, glyph_.height()).convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = g.pixel(0, g.height() - 1);
    for (int y = 0; y < g.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
      for (int x = 0; x < g.width(); ++x)
        if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
    p.drawImage(QPoint((r.width() - g.width()) / 2 + off, (r.height() - g.height()) / 2 + off), g);
    return;
  }
  // Left and right: the scroll arrow, a black triangle of rows 7, 5, 3 and 1.
  const int cx = r.width() / 2 + off, cy = r.height() / 2 + off;
  p.setPen(Qt::black);
  for (int i = 0; i < 4; ++i) {
    const int half = 3 - i;
    if (arrowKind_ == 0) p.drawLine(cx - 2 + i, cy - half, cx - 2 + i, cy + half);
    else p.drawLine(cx + 1 - i, cy - half, cx + 1 - i, cy + half);
  }
}

// ---- the arrow pictures ---------------------------------------------------------------

const QImage& SpinGlyphResource(const std::string& name) {
  // The map is built on the first call and lives as long as the program, so the returned reference
  // stays valid. A row is 2 * half + 1 pixels wide around column 4: the up arrow's halves 0, 1, 2,
  // 3 give 1, 3, 5 and 7 pixels.
  static const std::map<std::string, QImage> pictures = [] {
    auto draw = [](bool up) {
      QImage img(9, 6, QImage::Format_RGB32);
      img.fill(QColor(0x80, 0x80, 0x00));  // the transparent background
      for (int row = 0; row < 4; ++row) {
        const int half = up ? row : 3 - row;
        for (int x = 4 - half; x <= 4 + half; ++x) img.setPixel(x, 1 + row, qRgb(0, 0, 0));
      }
      return img;
    };
    return std::map<std::string, QImage>{{"GxSpinUp", draw(true)}, {"GxSpinDown", draw(false)}};
  }();
  static const QImage none;
  const auto it = pictures.find(name);
  return it == pictures.end() ? none : it->second;
}

// ---- the spin button -----------------------------------------------------------------

TGxSpinButton::TGxSpinButton(QWidget* parent) : QWidget(parent) {
  up_ = new TExtTimerSpeedButton(this, 2);
  down_ = new TExtTimerSpeedButton(this, 3);
  SetUpGlyph(QImage());
  SetDownGlyph(QImage());
  focused_ = up_;
  up_->OnClick = [this] {
    if (OnUpClick) OnUpClick();
  };
  down_->OnClick = [this] {
    if (OnDownClick) OnDownClick();
  };
  setFocusPolicy(Qt::NoFocus);
  resize(15, 25);
  Layout();
}

void TGxSpinButton::SetUpGlyph(const QImage& g) {
  if (!g.isNull()) {
    up_->SetGlyph(g);
    return;
  }
  // The built-in picture is a single one, so the count goes back to 1; a count left over from an
  // earlier glyph would cut it into slices. A glyph passed in keeps the current count.
  up_->NumGlyphs = 1;
  up_->SetGlyph(SpinGlyphResource("GxSpinUp"));
}

void TGxSpinButton::SetDownGlyph(const QImage& g) {
  if (!g.isNull()) {
    down_->SetGlyph(g);
    return;
  }
  down_->NumGlyphs = 1;
  down_->SetGlyph(SpinGlyphResource("GxSpinDown"));
}

void TGxSpinButton::SetUpNumGlyphs(int n) {
  up_->NumGlyphs = std::max(1, n);
  up_->update();
}

void TGxSpinButton::SetDownNumGlyphs(int n) {
  down_->NumGlyphs = std::max(1, n);
  down_->update();
}

void TGxSpinButton::SetDirection(TSpinDirection d) {
  if (d == direction_) return;
  direction_ = d;
  up_->SetArrowKind(d == spHorizontal ? 1 : 2);
  down_->SetArrowKind(d == spHorizontal ? 0 : 3);
  resize(d == spHorizontal ? 20 : 15, height());
  Layout();
}

// Stacked buttons share one row of pixels: at a height of 25 the upper takes rows 0 to 11 and the
// lower starts at row 11 with a height of 14. Side by side, a width of 20 gives the down button 10
// pixels, then a gap of one, then 9 for the up button.
void TGxSpinButton::Layout() {
  if (direction_ == spVertical) {
    const int w = std::max(width(), 15);
    const int half = height() / 2;
    up_->setGeometry(0, 0, w, half);
    down_->setGeometry(0, half - 1, w, height() - half + 1);
  } else {
    const int w = std::max(width(), 20);
    const int half = w / 2;
    down_->setGeometry(0, 0, half, height());
    up_->setGeometry(half + 1, 0, w - half - 1, height());
  }
}

void TGxSpinButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

// The focused button changes only when the spin button can itself take the focus, which its
// constructor turns off. FocusControl gets the focus with the mouse reason; for TGxSpinEdit this
// means that an enabled editor does not select its text, so the caret stays in the date or time
// field that Step is about to change.
void TGxSpinButton::ButtonPressed(TExtTimerSpeedButton* b) {
  if (focusPolicy() != Qt::NoFocus) {
    focused_->Flags &= static_cast<std::uint8_t>(~1u);
    focused_ = b;
  }
  if (FocusControl != nullptr && FocusControl->focusPolicy() != Qt::NoFocus && FocusControl->isEnabled() &&
      !FocusControl->hasFocus())
    FocusControl->setFocus(Qt::MouseFocusReason);
  else if (FocusControl == nullptr && focusPolicy() != Qt::NoFocus && !hasFocus())
    setFocus(Qt::MouseFocusReason);
}

void TGxSpinButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space: focused_->Click(); return;
    case Qt::Key_Up:
      focused_ = up_;
      up_->Click();
      return;
    case Qt::Key_Down:
      focused_ = down_;
      down_->Click();
      return;
    default: QWidget::keyPressEvent(e);
  }
}

void TGxSpinButton::focusInEvent(QFocusEvent* e) {
  focused_->Flags |= 1;
  focused_->update();
  QWidget::focusInEvent(e);
}

void TGxSpinButton::focusOutEvent(QFocusEvent* e) {
  // The mask clears bit 0 alone; bit 1, which turns on the repeat, has to survive a loss of focus.
  focused_->Flags &= static_cast<std::uint8_t>(~1u);
  focused_->update();
  QWidget::focusOutEvent(e);
}

// ---- the spin edit ---------------------------------------------------------------------

TGxSpinEdit::TGxSpinEdit(QWidget* parent) : QLineEdit(parent) {
  button_ = new TGxSpinButton(this);
  button_->resize(15, 17);
  button_->FocusControl = this;
  button_->OnUpClick = [this] { SpinUp(); };
  button_->OnDownClick = [this] { SpinDown(); };
  setText("0");
  // The minimum height: the font's height plus a quarter of it, and room for
  // the border.
  const int fh = fontMetrics().height();
  const int sys = QFontMetrics(QApplication::font()).height();
  // With both fonts 16 pixels high this gives 16 + 4 + 2 + 4 = 26.
  setMinimumHeight(fh + std::min(fh, sys) / 4 + 2 + 4);
  Layout();
}

// The right text margin is the button's width plus the two pixels beside it, so text does not run
// under the arrows. At a width of 100 with a 15-pixel button, the button starts at 83 and the
// margin is 17. It must run again whenever the button's width changes, as SetDirection does.
void TGxSpinEdit::Layout() {
  const int bw = button_->width();
  button_->setGeometry(width() - bw - 2, 2, bw, std::max(0, height() - 4));
  setTextMargins(0, 0, bw + 2, 0);
}

void TGxSpinEdit::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  Layout();
}

void TGxSpinEdit::SetDirection(TSpinDirection d) {
  button_->SetDirection(d);
  Layout();
}

void TGxSpinEdit::SetSpinFlat(bool on) {
  button_->UpButton()->Flat = on;
  button_->DownButton()->Flat = on;
  button_->update();
}

void TGxSpinEdit::SetSpinTransparent(bool on) {
  button_->UpButton()->Transparent = on;
  button_->DownButton()->Transparent = on;
  Layout();
  button_->update();
}

// The present text is read as the new type and written back in that type's form, limits included
// where the setter applies them. A fresh edit holding "0" thus shows today's date when it becomes
// a date edit, because DateValue takes "0" for now.
void TGxSpinEdit::SetSpinType(TGxSpinType t) {
  spinType_ = t;
  switch (t) {
    case sptNormal: SetValue(Value()); break;
    case sptFloat: SetFloatValue(FloatValue()); break;
    case sptDate: SetDateValue(DateValue()); break;
    case sptTime: SetTimeValue(TimeValue()); break;
  }
}

void TGxSpinEdit::SetPrecision(int p) {
  precision_ = p;
  if (spinType_ == sptFloat) SetFloatValue(FloatValue());
}

// The limits are not applied here, so while the user types the result can lie outside them. Text
// that is not an integer counts as MinValue.
int TGxSpinEdit::Value() const {
  int v = 0;
  return TryStrToInt(FromQ(text()), v) ? v : MinValue;
}

void TGxSpinEdit::SetValue(int v) {
  // std::clamp needs its lower bound first, so the limits are put in order; MinValue 10 with
  // MaxValue 0 works as 0 to 10.
  if (MinValue != MaxValue) v = std::clamp(v, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
  setText(ToQ(IntToStr(v)));
  if (!EditorEnabled) selectAll();
}

double TGxSpinEdit::FloatValue() const {
  std::string t = FromQ(text());
  const FormatSettings& fs = CurrentFormatSettings();
  // The text is parsed with a point and shown with the separator of the format settings: "2,5" is
  // read as "2.5" here, and SetFloatValue swaps it back when writing.
  if (fs.DecimalSeparator != '.') std::replace(t.begin(), t.end(), fs.DecimalSeparator, '.');
  double v = 0;
  return TryStrToFloat(t, v) ? v : MinValue;
}

void TGxSpinEdit::SetFloatValue(double v) {
  if (MinFloatValue != MaxFloatValue)
    v = std::clamp(v, std::min(MinFloatValue, MaxFloatValue), std::max(MinFloatValue, MaxFloatValue));
  std::string t = precision_ > 0 ? FixedText(v, 0, precision_) : FloatToStr(v);
  const FormatSettings& fs = CurrentFormatSettings();
  if (fs.DecimalSeparator != '.') std::replace(t.begin(), t.end(), '.', fs.DecimalSeparator);
  setText(ToQ(t));
}

// An empty text or "0" stands for the present moment. A text that is no date, such as one half
// typed, falls back to the date last given to SetDateValue.
TDateTime TGxSpinEdit::DateValue() const {
  const std::string t = FromQ(text());
  if (t.empty() || t == "0") return Now();
  TDateTime d = 0;
  return TryStrToDate(t, d) ? d : lastDate_;
}

// QLineEdit::setText moves the caret to the end, and Step picks the date or time field by the
// caret. Without putting it back, the second step of a held arrow would change the last field
// instead of the one the user chose. The caret is capped at the length, as the new text may be
// shorter.
void TGxSpinEdit::WriteKeepingCaret(const std::string& t) {
  const int caret = cursorPosition();
  setText(ToQ(t));
  setCursorPosition(std::min(caret, static_cast<int>(t.size())));
}

void TGxSpinEdit::SetDateValue(TDateTime v) {
  lastDate_ = v;
  if (MinDateValue != MaxDateValue)
    v = std::clamp(v, std::min(MinDateValue, MaxDateValue), std::max(MinDateValue, MaxDateValue));
  WriteKeepingCaret(DateToStr(v));
}

TDateTime TGxSpinEdit::TimeValue() const {
  TDateTime t = 0;
  return TryStrToTime(FromQ(text()), t) ? t : 0;
}

void TGxSpinEdit::SetTimeValue(TDateTime v) {
  lastTime_ = v;
  WriteKeepingCaret(TimeToStr(v));
}

void TGxSpinEdit::Step(int sign) {
  if (isReadOnly()) {
    QApplication::beep();
    return;
  }
  switch (spinType_) {
    case sptNormal: SetValue(Value() + sign * Increment); break;
    case sptFloat: SetFloatValue(FloatValue() + sign * IncrementFloat); break;
    case sptDate: {
      // The caret's field: day, month and year in that order, whatever the
      // order of the format.
      const std::string t = FromQ(text());
      const char sep = CurrentFormatSettings().DateSeparator;
      // In "12/05/2024" the separators are at 2 and 5, so a caret at 0 to 2 steps the day, at 3 to
      // 5 the month and beyond that the year. A caret directly before a separator belongs to the
      // field on its left, and a selection counts by its start.
      const auto s1 = t.find(sep);
      const auto s2 = s1 == std::string::npos ? std::string::npos : t.find(sep, s1 + 1);
      const auto caret = static_cast<std::size_t>(hasSelectedText() ? selectionStart() : cursorPosition());
      const TDateTime d = DateValue();
      if (s1 == std::string::npos || caret <= s1) SetDateValue(d + sign);
      else if (s2 == std::string::npos || caret <= s2) SetDateValue(IncMonth(d, sign));
      else SetDateValue(IncYear(d, sign));  // 29 February steps to 28 February
      break;
    }
    case sptTime: {
      const std::string t = FromQ(text());
      const char sep = CurrentFormatSettings().TimeSeparator;
      const auto s1 = t.find(sep);
      const auto s2 = s1 == std::string::npos ? std::string::npos : t.find(sep, s1 + 1);
      const auto caret = static_cast<std::size_t>(hasSelectedText() ? selectionStart() : cursorPosition());
      double step = 1.0 / 86400.0;
      if (s1 == std::string::npos || caret <= s1) step = 1.0 / 24.0;
      else if (s2 == std::string::npos || caret <= s2) step = 1.0 / 1440.0;
      // A time is a fraction of a day, and taking off the floor wraps it round midnight: 23:30
      // plus an hour is about 1.021 and becomes 0.021, or 00:30, while 00:30 less an hour is about
      // -0.021 and becomes 0.979, or 23:30.
      double v = TimeValue() + sign * step;
      v -= std::floor(v);
      SetTimeValue(v);
      break;
    }
  }
}

// Decides whether a typed character may enter the text, and may change it: the caller must use key
// as it stands afterwards. Character 13 is kept out of the allowed control characters, so Enter
// ends in a beep unless ReturnIsTab has already moved the focus on.
bool TGxSpinEdit::AcceptsKey(char& key) {
  const FormatSettings& fs = CurrentFormatSettings();
  const auto c = static_cast<unsigned char>(key);
  const bool control = c < 32 && c != 13;
  const bool allowed = key == '+' || key == '-' || (key >= '0' && key <= '9') || key == fs.DecimalSeparator ||
                       key == fs.ThousandSeparator || key == fs.TimeSeparator || key == fs.DateSeparator || control;
  if (!allowed) return false;
  const std::string t = FromQ(text());
  if (key == fs.TimeSeparator && spinType_ != sptTime) return false;
  // Where the date and decimal separators are the same character, it has to stay usable in the
  // other types.
  if (key == fs.DateSeparator && spinType_ != sptDate && fs.DateSeparator != fs.DecimalSeparator) return false;
  if (spinType_ == sptFloat && key != 8 && key != 13 && key != 27) {
    if (key == fs.ThousandSeparator) key = fs.DecimalSeparator;
    const auto p = t.find(fs.DecimalSeparator);
    if (key == fs.DecimalSeparator && p != std::string::npos) return false;
    // With precision 2 the text "1.25" is full: its size 4 reaches 1 + 1 + 2, so a caret at 2 or
    // later takes no further character. Before the point typing is still open, and with a
    // selection the key replaces text and is let through.
    if (precision_ >= 1 && p != std::string::npos && !hasSelectedText() &&
        cursorPosition() >= static_cast<int>(p) + 1 && t.size() >= p + 1 + static_cast<std::size_t>(precision_))
      return false;
  }
  if (spinType_ == sptTime && key == fs.TimeSeparator && t.find(fs.TimeSeparator) != std::string::npos) return false;
  if (!EditorEnabled && (c >= 32 || key == 8)) return false;
  return true;
}

void TGxSpinEdit::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up: SpinUp(); return;
    case Qt::Key_Down: SpinDown(); return;
    case Qt::Key_Delete:
      if (!EditorEnabled) return;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ReturnIsTab) {
        focusNextChild();
        return;
      }
      break;
    default: break;
  }
  if ((e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) && (!EditorEnabled || isReadOnly())) return;
  const QString t = e->text();
  if (t.size() == 1 && t[0].unicode() < 256 && !(e->modifiers() & Qt::ControlModifier)) {
    char key = static_cast<char>(t[0].unicode());
    if (key == 8 && !EditorEnabled) return;
    if (!AcceptsKey(key)) {
      QApplication::beep();
      return;
    }
    // AcceptsKey has swapped the thousands separator for the decimal one. The event still carries
    // the original character, so the new one is inserted here and the base class does not see the
    // event.
    if (key != static_cast<char>(t[0].unicode())) {
      insert(QString(QChar(static_cast<unsigned char>(key))));
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TGxSpinEdit::contextMenuEvent(QContextMenuEvent* e) {
  // The caller owns the menu that createStandardContextMenu returns, so it is freed when the
  // handler ends.
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  if (!PasteAndCutAllowed(EditorEnabled, *this)) DisablePasteAndCut(*menu);
  menu->exec(e->globalPos());
}

void TGxSpinEdit::mousePressEvent(QMouseEvent* e) {
  // Where the platform has a primary selection, the middle button pastes it; press and release are
  // both held back when pasting is not allowed.
  if (e->button() == Qt::MiddleButton && !PasteAndCutAllowed(EditorEnabled, *this)) return;
  QLineEdit::mousePressEvent(e);
}

void TGxSpinEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton && !PasteAndCutAllowed(EditorEnabled, *this)) return;
  QLineEdit::mouseReleaseEvent(e);
}

// A mouse click keeps the caret where it lands; arriving by Tab or another way selects everything,
// as does any arrival while typing is off.
void TGxSpinEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (e->reason() != Qt::MouseFocusReason || !EditorEnabled) selectAll();
}

void TGxSpinEdit::focusOutEvent(QFocusEvent* e) {
  // A value out of its limits is pulled into them when the edit is left.
  switch (spinType_) {
    case sptNormal: {
      const int v = Value();
      // Text within the limits is left as typed, while "250" under limits of 0 to 100 becomes
      // "100". The check comes before the base class's handler, which emits editingFinished, so
      // listeners read the corrected value.
      if (MinValue != MaxValue && (v < std::min(MinValue, MaxValue) || v > std::max(MinValue, MaxValue))) SetValue(v);
      break;
    }
    case sptFloat: {
      const double v = FloatValue();
      if (MinFloatValue != MaxFloatValue &&
          (v < std::min(MinFloatValue, MaxFloatValue) || v > std::max(MinFloatValue, MaxFloatValue)))
        SetFloatValue(v);
      break;
    }
    case sptDate: break;  // limited on every write
    case sptTime: {
      const double v = TimeValue();
      if (MinDateValue != MaxDateValue && (v < MinDateValue || v > MaxDateValue)) SetTimeValue(v);
      break;
    }
  }
  QLineEdit::focusOutEvent(e);
}

}  // namespace qx::grid
