#include "controls/typed_edit.h"

#include <QAction>
#include <algorithm>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>

#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

QColor ToQColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TExtEdit::TExtEdit(QWidget* parent) : QLineEdit(parent) {
  labelFont_ = font();
  setAcceptDrops(false);
  setDragEnabled(false);
  connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
  ApplyColors();
}

TExtEdit::~TExtEdit() {
  SavePersistence();
  delete label_.data();
}

std::function<void(const std::string&)>& TExtEdit::LinkOpener() {
  static std::function<void(const std::string&)> opener = [](const std::string& address) {
    QDesktopServices::openUrl(QUrl(ToQ(address)));
  };
  return opener;
}

void TExtEdit::Loaded() {
  const bool wasLoading = loading_;
  loading_ = false;
  normalColor_ = currentColor_;
  normalFontColor_ = currentFontColor_;
  if (wasLoading && flat_) {
    flat_ = false;
    SetFlat(true);
  }
  PlaceLabel();
  LoadPersistence();
}

// ---------------------------------------------------------------------------
// Caret and selection

int TExtEdit::Caret() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TExtEdit::SelLength() const { return hasSelectedText() ? selectionLength() : 0; }

void TExtEdit::SetSel(int start, int length) {
  const int n = static_cast<int>(QLineEdit::text().size());
  start = std::clamp(start, 0, n);
  if (length == 0) {
    deselect();
    setCursorPosition(start);
  } else {
    length = std::clamp(start + length, 0, n) - start;
    setSelection(start, length);
  }
}

// ---------------------------------------------------------------------------
// Value model

std::string TExtEdit::WindowText() const { return FromQ(QLineEdit::text()); }

std::string TExtEdit::Text() const { return ValueOfWindowText(WindowText(), prefix_, suffix_); }

void TExtEdit::SetWindowTextRaw(const std::string& text) {
  setText(ToQ(text));
  setCursorPosition(0);
}

void TExtEdit::ReplaceValue(const std::string& value) {
  const bool modified = isModified();
  SetWindowTextRaw(prefix_ + value + suffix_);
  setModified(modified);
}

void TExtEdit::SetText(const std::string& value) {
  SetWindowTextRaw(prefix_ + NormalizedValueText(value, editType_, precision_) + suffix_);
  setModified(false);
  if (showURL_) SetLinkLook(IsURLText());
}

double TExtEdit::GetFloatValue() const { return ValueTextToFloat(Text(), editType_, precision_); }

void TExtEdit::SetFloatValue(double x) {
  std::string s;
  if (!FloatValueText(x, editType_, precision_, s)) return;
  SetText(s);
  if (editType_ == etMoney) Regroup();
  SetModifiedState(true);
}

void TExtEdit::SetIntValue(int value) {
  std::string s;
  if (IntValueText(value, editType_, s)) {
    SetText(s);
    if (editType_ == etMoney) Regroup();
  }
  SetModifiedState(true);
}

void TExtEdit::Regroup() {
  const std::string v = Text();
  const int oldLen = static_cast<int>(v.size());
  const int caret = Caret();
  if (v.empty()) return;
  const std::string value = RegroupedValue(v, editType_, precision_, autoThousandSeparator_);
  ReplaceValue(value);
  SetSel(std::max(0, caret + static_cast<int>(value.size()) - oldLen), 0);
}

void TExtEdit::SelectValue() {
  int start = 0;
  int length = 0;
  ValueSelection(Text(), PrefixLen(), showURL_, start, length);
  SetSel(start, length);
}

bool TExtEdit::IsURLText() const { return IsURLValue(Text()); }

void TExtEdit::SetModifiedState(bool modified) {
  if (loading_) return;
  if (showModified_) {
    currentFontColor_ = modified ? modifiedColor_ : normalFontColor_;
    ApplyColors();
  }
  setModified(modified);
}

// ---------------------------------------------------------------------------
// Property setters

void TExtEdit::SetEditType(TExtEditType type) {
  if (type == editType_) return;
  editType_ = type;
  SetPasswordChar(type == etPassword ? '*' : 0);
  const int kind = ClassifyNumberText(Text());
  switch (type) {
    case etNumeric:
      if (kind != kIntegerText) SetIntValue(0);
      break;
    case etFloat:
    case etMoney:
      if (kind != kIntegerText && kind != kDecimalText) SetFloatValue(0);
      break;
    case etHex:
      if (kind != kIntegerText && kind != kHexText) SetIntValue(0);
      break;
    default:
      break;
  }
}

void TExtEdit::SetPrecision(short precision) {
  if (precision == precision_) return;
  if (editType_ != etFloat && editType_ != etMoney) return;
  precision_ = precision;
  const int kind = ClassifyNumberText(Text());
  SetFloatValue(kind == kIntegerText || kind == kDecimalText ? GetFloatValue() : 0);
}

void TExtEdit::SetPrefix(const std::string& prefix) {
  const std::string v = Text();
  prefix_ = prefix;
  SetText(v);
}

void TExtEdit::SetSuffix(const std::string& suffix) {
  const std::string v = Text();
  suffix_ = suffix;
  SetText(v);
}

void TExtEdit::SetAutoThousandSeparator(bool on) {
  autoThousandSeparator_ = on;
  if (editType_ == etFloat || editType_ == etMoney) Regroup();
}

void TExtEdit::SetCanUndo(bool on) { canUndo_ = on; }

void TExtEdit::SetEditAlign(TEditAlign align) {
  if (align == editAlign_) return;
  editAlign_ = align;
  ApplyAlignment();
}

void TExtEdit::ApplyAlignment() {
  setAlignment((editAlign_ == eaRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TExtEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  ApplyPasswordChar();
}

void TExtEdit::ApplyPasswordChar() { setEchoMode(passwordChar_ != 0 ? QLineEdit::Password : QLineEdit::Normal); }

// ---------------------------------------------------------------------------
// Colours and look

void TExtEdit::ApplyColors() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, transparent_ ? QColor(Qt::transparent) : ToQColor(currentColor_));
  pal.setColor(QPalette::Active, QPalette::Text, ToQColor(currentFontColor_));
  pal.setColor(QPalette::Inactive, QPalette::Text, ToQColor(currentFontColor_));
  setPalette(pal);
}

void TExtEdit::SetColor(TColor c) {
  currentColor_ = normalColor_ = c;
  ApplyColors();
}

void TExtEdit::SetFontColor(TColor c) {
  currentFontColor_ = normalFontColor_ = c;
  ApplyColors();
}

void TExtEdit::SetEnabled(bool on) {
  const bool was = !testAttribute(Qt::WA_ForceDisabled);
  setEnabled(on);
  if (loading_ || was == on) return;
  if (on) {
    currentColor_ = normalColor_;
  } else {
    normalColor_ = currentColor_;
    currentColor_ = disabledColor_;
  }
  ApplyColors();
}

void TExtEdit::SetDisabledColor(TColor c) {
  disabledColor_ = c;
  if (!isEnabled() && !loading_) {
    currentColor_ = c;
    ApplyColors();
  }
}

void TExtEdit::SetErrorState(bool on) {
  if (loading_ || on == errorState_) return;
  errorState_ = on;
  if (!showError_) return;
  if (on) {
    currentColor_ = errorColor_;
    currentFontColor_ = errorFontColor_;
  } else if (hasFocus()) {
    currentColor_ = focusColor_;
    currentFontColor_ = focusFontColor_;
  } else {
    currentColor_ = normalColor_;
    currentFontColor_ = normalFontColor_;
  }
  ApplyColors();
}

void TExtEdit::SetLinkLook(bool on) {
  linkLook_ = on;
  QFont f = font();
  if (f.underline() != on) {
    f.setUnderline(on);
    setFont(f);
  }
  currentFontColor_ = on ? urlColor_ : normalFontColor_;
  ApplyColors();
  if (on)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void TExtEdit::SetFlat(bool on) {
  if (on == flat_) return;
  flat_ = on;
  if (loading_) return;
  if (on) {
    // The colour before the flat look comes back when it ends.
    flatSavedColor_ = currentColor_;
    if (flatParentColor_ && parentWidget()) {
      const TColor parentColor = FromQColor(parentWidget()->palette().color(QPalette::Window));
      currentColor_ = normalColor_ = parentColor;
      focusColor_ = parentColor;
    }
    setFrame(false);
  } else {
    currentColor_ = normalColor_ = flatSavedColor_;
    setFrame(true);
  }
  ApplyTextMargins();
  ApplyColors();
  update();
}

void TExtEdit::ApplyTextMargins() {
  // The flat look keeps the text 2 pixels off the sides; vertical insets
  // would clip the text of a normal-height edit, so the text stays centred.
  if (flat_)
    setTextMargins(2, 0, 2, 0);
  else
    setTextMargins(0, 0, 0, 0);
}

void TExtEdit::SetFlatLineColor(TColor c) {
  flatLineColor_ = c;
  update();
}

void TExtEdit::SetFlatParentColor(bool on) {
  flatParentColor_ = on;
  update();
}

void TExtEdit::SetTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  setAutoFillBackground(!on);
  ApplyColors();
  update();
}

// ---------------------------------------------------------------------------
// Attached label

std::string TExtEdit::LabelCaption() const { return label_ ? FromQ(label_->text()) : std::string(); }

void TExtEdit::SetLabelCaption(const std::string& caption) {
  if (!label_) {
    label_ = new QLabel(parentWidget());
    label_->setBuddy(this);
    label_->setFont(labelFont_);
    if (parentWidget()) label_->setVisible(!isHidden());
  }
  label_->setText(ToQ(caption));
  PlaceLabel();
}

void TExtEdit::SetLabelPosition(TLabelPosition p) {
  labelPosition_ = p;
  PlaceLabel();
}

void TExtEdit::SetLabelMargin(int m) {
  labelMargin_ = m;
  PlaceLabel();
}

void TExtEdit::SetLabelTransparent(bool on) {
  labelTransparent_ = on;
  PlaceLabel();
}

void TExtEdit::SetLabelFont(const QFont& f) {
  labelFont_ = f;
  PlaceLabel();
}

void TExtEdit::PlaceLabel() {
  if (!label_) return;
  label_->setAutoFillBackground(!labelTransparent_);
  QFont f = labelFont_;
  if (focusLabel_ && hasFocus()) f.setBold(true);
  label_->setFont(f);
  label_->adjustSize();
  const int w = QFontMetrics(f).horizontalAdvance(label_->text());
  const int m = labelMargin_;
  const int lw = label_->width();
  const int lh = label_->height();
  const QRect r = geometry();
  int top = r.top();
  int left = r.left();
  switch (labelPosition_) {
    case lpLeftTop:
      left = r.left() - w - m;
      break;
    case lpLeftCenter:
      top = r.top() + (r.height() - lh) / 2;
      left = r.left() - w - m;
      break;
    case lpLeftBottom:
      top = r.top() + r.height() - lh;
      left = r.left() - w - m;
      break;
    case lpTopLeft:
      top = r.top() - lh - m;
      break;
    case lpBottomLeft:
      top = r.top() + r.height() + m;
      break;
    case lpLeftTopLeft:
      left = r.left() - m;
      break;
    case lpLeftCenterLeft:
      top = r.top() + (r.height() - lh) / 2;
      left = r.left() - m;
      break;
    case lpLeftBottomLeft:
      top = r.top() + r.height() - lh;
      left = r.left() - m;
      break;
    case lpTopCenter:
      top = r.top() - lh - m;
      left = r.left() + (r.width() - lw) / 2;
      break;
    case lpBottomCenter:
      top = r.top() + r.height() + m;
      left = r.left() + (r.width() - lw) / 2;
      break;
  }
  label_->move(left, top);
}

void TExtEdit::setVisible(bool visible) {
  QLineEdit::setVisible(visible);
  if (label_ && label_->parentWidget()) label_->setVisible(visible);
}

// ---------------------------------------------------------------------------
// Persistence

std::string TExtEdit::Name() const { return FromQ(objectName()); }

namespace {

// The file and section that hold the edit's value.
void PersistenceTarget(const TPersistence& p, std::string& file, std::string& section) {
  if (p.Location == plRegistry) {
    // The registry stand-in keeps one section per key path.
    file = RegistryFileName();
    const std::string path = p.Section.empty() ? p.Key : p.Key + "\\" + p.Section;
    section = TRegistry(RegRoot::CurrentUser).SectionFor(path);
    return;
  }
  file = p.Key.empty() ? ChangeFileExt(ExtractFileName(ProgramFileName()), ".INI") : p.Key;
  if (ExtractFilePath(ToSlashes(file)).empty()) file = ConfigDir() + file;  // a bare name: the settings folder
  section = p.Section;
}

}  // namespace

void TExtEdit::LoadPersistence() {
  if (!persistence_.Enable) return;
  std::string file, section;
  PersistenceTarget(persistence_, file, section);
  std::string stored = TIniFile(file).ReadString(section, Name(), "@");
  if (stored == "@") return;
  // The stored text is prefix + value + suffix; the value goes through the
  // text setter, so a hand-edited file cannot put a non-number into a
  // number edit.
  if (!prefix_.empty() && stored.compare(0, prefix_.size(), prefix_) == 0) stored.erase(0, prefix_.size());
  if (!suffix_.empty() && stored.size() >= suffix_.size() &&
      stored.compare(stored.size() - suffix_.size(), suffix_.size(), suffix_) == 0)
    stored.erase(stored.size() - suffix_.size());
  SetText(stored);
}

void TExtEdit::SavePersistence() {
  if (!persistence_.Enable) return;
  std::string file, section;
  PersistenceTarget(persistence_, file, section);
  try {
    TIniFile(file).WriteString(section, Name(), prefix_ + Text() + suffix_);
  } catch (const std::exception&) {
    // The edit is going away; a settings file that cannot be written keeps
    // its old value.
  }
}

// ---------------------------------------------------------------------------
// Change notification

void TExtEdit::Change() {
  if (OnChange) OnChange(*this);
  if (OnValueValidate) {
    bool valid = true;
    OnValueValidate(*this, Text(), valid);
    if (showError_) SetErrorState(!valid);
  }
  if (showURL_) {
    const bool url = IsURLText();
    if (url != linkLook_) SetLinkLook(url);
  }
  if (transparent_) update();
}

// ---------------------------------------------------------------------------
// Keyboard

void TExtEdit::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
  const bool keypad = mods & Qt::KeypadModifier;
  const int key = e->key();

  // The character the key types, as the platform translates it: Control
  // with a letter gives the control characters 1..26.
  int ch = -1;
  if (key == Qt::Key_Backspace) {
    ch = 8;
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ch = 13;
  } else if (key == Qt::Key_Escape) {
    ch = 27;
  } else if (control) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) ch = key - Qt::Key_A + 1;
  } else if (!(mods & Qt::AltModifier) && !e->text().isEmpty()) {
    const char16_t u = e->text().at(0).unicode();
    bool ok = false;
    const unsigned char b = CharToCp1252(u, &ok);
    if (ok && b >= 32 && b != 127) ch = b;
  }

  KeyDown(e);
  // A read-only edit moves the caret and copies, nothing else.
  if (isReadOnly() && ch != 3 && ch != 13 && ch != 27) ch = -1;
  if (ch >= 0) KeyChar(static_cast<char>(ch), keypad, control);

  // Return and Escape that the edit leaves alone reach the window, which
  // turns them into its default and cancel buttons; so do keys an edit has
  // no use for (function keys, Up, Down, ...).
  const bool editKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                       key == Qt::Key_End || key == Qt::Key_Delete || key == Qt::Key_Insert;
  if ((ch == 13 && !returnIsTab_) || (ch == 27 && (!canUndo_ || isReadOnly())) || (ch < 0 && !editKey))
    e->ignore();
  else
    e->accept();
}

bool TExtEdit::KeyDown(QKeyEvent* e) {
  int key = e->key();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const int lp = PrefixLen();
  const int valueEnd = ValueEnd();
  const int caret = Caret();
  const int selLen = SelLength();
  const int selEnd = caret + selLen;
  const bool editable = !isReadOnly();

  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && returnIsTab_) {
    PostTab();
    key = Qt::Key_Tab;
  }
  if (key == Qt::Key_Right && !suffix_.empty() && selEnd >= valueEnd) return false;
  if (key == Qt::Key_Delete && !suffix_.empty()) {
    if (selEnd >= valueEnd && selLen == 0) return false;
    if (editable) SetModifiedState(true);
  }
  if (key == Qt::Key_Left && !prefix_.empty() && selEnd <= lp) return false;
  if (key == Qt::Key_End && !suffix_.empty()) {
    if (shift)
      SetSel(caret, valueEnd - caret);
    else
      SetSel(valueEnd, 0);
    return false;
  }
  if (key == Qt::Key_Escape && canUndo_ && editable) {
    SetText(escapeText_);
    currentFontColor_ = normalFontColor_;
    ApplyColors();
    SelectValue();
    SetModifiedState(false);
    return false;
  }
  if (key == Qt::Key_Home && !prefix_.empty()) {
    if (shift)
      SetSel(valueEnd, lp - valueEnd);
    else
      SetSel(lp, 0);
    return false;
  }

  bool swallowed = false;
  if (key == Qt::Key_Backspace && !prefix_.empty()) {
    if (caret <= lp + 1)
      swallowed = true;
    else if (editable)
      SetModifiedState(true);
  }
  if (key == Qt::Key_Delete && caret >= lp) {
    const std::string after = SimulateDelete(false);
    if (lengthLimit_ > 0 && IntegerPartEnd(after) - 1 > lengthLimit_)
      swallowed = true;
    else if (editable)
      SetModifiedState(true);
  }
  if (!swallowed) {
    DefaultKeyDown(e);
    if (key == Qt::Key_Delete && editType_ == etMoney && editable) Regroup();
  }
  // Keep the caret and the selection on the value.
  if (!prefix_.empty() && Caret() < lp) SetSel(lp, 0);
  KeepSelectionBeforeSuffix();
  return !swallowed;
}

void TExtEdit::DefaultKeyDown(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      QLineEdit::keyPressEvent(e);
      break;
    case Qt::Key_Delete:
      if (mods == Qt::ShiftModifier)
        CutToClipboard();
      else if (mods == Qt::NoModifier && !isReadOnly())
        del();
      break;
    case Qt::Key_Insert:
      if (mods == Qt::ShiftModifier)
        PasteFromClipboard();
      else if (mods == Qt::ControlModifier)
        CopyToClipboard();
      break;
    default:
      break;  // characters are typed in the character step
  }
}

std::string TExtEdit::SimulateDelete(bool backward) const {
  return ValueAfterDelete(Text(), PrefixLen(), Caret(), SelLength(), backward);
}

void TExtEdit::PostTab() {
  QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

void TExtEdit::ToggleSign() {
  const int selLen = SelLength();
  int caret = 0;
  ReplaceValue(ToggledSign(Text(), PrefixLen(), Caret(), caret));
  SetSel(caret, selLen);
  SetModifiedState(true);
}

void TExtEdit::KeyChar(char ch, bool keypad, bool control) {
  if (ch == '\r') {
    if (OnKeyPress) {
      char k = ch;
      OnKeyPress(*this, k);
    }
    return;
  }
  if (ch == 27) return;  // nothing in the edit: Escape either restored the text or goes to the window
  if (excelStyleDecimal_ && keypad && (ch == '.' || ch == ',')) ch = kEditDecimalSeparator;

  const char dec = kEditDecimalSeparator;
  const char thousand = kEditThousandSeparator;
  const int lp = PrefixLen();
  const std::string value = Text();
  const int len = static_cast<int>(value.size());
  const int caret = Caret();
  const int selLen = SelLength();
  const auto integerPartFull = [this](const std::string& v) {
    return lengthLimit_ > 0 && IntegerPartEnd(v) > lengthLimit_;
  };

  if (ch == 8 && !prefix_.empty() && caret <= lp && selLen == 0) return;
  if (lengthLimit_ > 0 && integerPartFull(value) && selLen == 0 && ch != 8 && ch != dec) {
    const std::size_t d = value.find(dec);
    const int decimalLimit = d != std::string::npos ? lp + static_cast<int>(d) + 1
                                                   : lp + len + static_cast<int>(suffix_.size()) + 1;
    if (caret < decimalLimit) return;
  }
  if (ch == 8 && lengthLimit_ > 0 && IntegerPartEnd(SimulateDelete(true)) - 1 > lengthLimit_) return;
  if (ch == '-' && IsSignedType(editType_) && !signed_) return;

  // The selected part of the value.
  const int vs = std::clamp(caret - lp, 0, len);
  const int ve = std::clamp(caret + selLen - lp, 0, len);
  const std::string selected = value.substr(vs, ve - vs);

  bool ended = false;
  switch (editType_) {
    case etString:
    case etPassword:
      DefaultChar(ch);
      break;
    case etUppercase:
    case etLowerCase:
      DefaultChar(TypedCaseChar(editType_, ch));
      break;
    case etMixedCase: {
      DefaultChar(ch);
      const std::string v = Text();
      const std::string proper = TypedCaseText(editType_, v);
      if (proper != v) {
        const int c = Caret();
        ReplaceValue(proper);
        SetSel(c, 0);
      }
      break;
    }
    case etNumeric:
      if (!TypeAcceptsChar(editType_, ch, control)) break;
      if (ch == '-')
        ToggleSign();
      else
        DefaultChar(ch);
      break;
    case etHex:
      if (TypeAcceptsChar(editType_, ch, control)) DefaultChar(ch);
      break;
    case etRange: {
      if (!TypeAcceptsChar(editType_, ch, control)) break;
      const bool separator = ch == ',' || ch == '-' || ch == ';';
      if (separator && !RangeSeparatorFits(WindowText(), caret, lp)) {
        ended = true;
        break;
      }
      DefaultChar(ch);
      break;
    }
    case etFloat:
    case etMoney: {
      if (!TypeAcceptsChar(editType_, ch, control)) break;
      ended = true;
      if (ch == dec && (editType_ == etMoney || selected.find(dec) == std::string::npos)) {
        const std::size_t d = value.find(dec);
        if (d != std::string::npos || precision_ == 0) {
          if (precision_ > 0 && d != std::string::npos) SetSel(lp + static_cast<int>(d) + 1, 0);
          break;
        }
      }
      if (editType_ == etFloat && ch == ',' && value.find(',') != std::string::npos &&
          selected.find(',') == std::string::npos && thousand != ',')
        break;
      if ((ch == thousand || ch == dec) && ThousandSeparatorMisplaced(value, caret, lp)) break;
      if (DecimalsFull(value, caret, lp, precision_) && (IsDigit(ch) || ch == dec) && selLen == 0) {
        if (!IsDigit(ch)) break;
        if (caret == lp + len) break;
        SetSel(caret, 1);  // the digit types over the one behind the caret
      }
      if (caret == lp && value.empty() && ch == dec) {
        ReplaceValue(std::string("0") + dec);
        SetSel(lp + 2, 0);
        SetModifiedState(true);
        break;
      }
      if (ch == '-' && selLen == 0) {
        ToggleSign();
        break;
      }
      ended = false;
      DefaultChar(ch);
      if (editType_ == etMoney) {
        const std::string v = Text();
        if (!v.empty() && v != "-" && ch != dec) {
          if (isModified()) SetModifiedState(true);
          Regroup();
        }
      }
      break;
    }
  }
  if (ended) return;

  if (tabOnFullLength_ && lengthLimit_ > 0 && integerPartFull(Text()) && SelLength() == 0 &&
      Caret() == lengthLimit_)
    PostTab();
  if (isModified()) SetModifiedState(true);
}

void TExtEdit::DefaultChar(char ch) {
  if (OnKeyPress) {
    OnKeyPress(*this, ch);
    if (ch == 0) return;
  }
  switch (ch) {
    case 3:
      CopyToClipboard();
      return;
    case 8:
      if (!isReadOnly()) backspace();
      return;
    case 22:
      PasteFromClipboard();
      return;
    case 24:
      CutToClipboard();
      return;
    case 26:
      if (!isReadOnly()) undo();
      return;
    default:
      break;
  }
  if (static_cast<unsigned char>(ch) < 32 || isReadOnly()) return;
  insert(QString(QChar(CharFromCp1252(static_cast<unsigned char>(ch)))));
}

void TExtEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Composed text is typed character by character through the same rules.
  const QString commit = e->commitString();
  for (QChar q : commit) {
    bool ok = false;
    const unsigned char b = CharToCp1252(q.unicode(), &ok);
    if (ok && b >= 32 && b != 127) KeyChar(static_cast<char>(b), false, false);
  }
  e->accept();
}

// ---------------------------------------------------------------------------
// Clipboard

void TExtEdit::SelectedValueRange(int& start, int& end) const {
  qx::SelectedValueRange(static_cast<int>(Text().size()), PrefixLen(), Caret(), SelLength(), start, end);
}

void TExtEdit::KeepSelectionBeforeSuffix() {
  if (suffix_.empty()) return;
  int caret = Caret();
  int selLength = SelLength();
  if (KeepBeforeSuffix(ValueEnd(), caret, selLength)) SetSel(caret, selLength);
}

void TExtEdit::CopyToClipboard() {
  if (OnClipboardCopy) {
    int vs = 0;
    int ve = 0;
    SelectedValueRange(vs, ve);
    bool allow = true;
    OnClipboardCopy(*this, Text().substr(vs, ve - vs), allow);
    if (!allow) return;
  }
  copy();
}

void TExtEdit::CutToClipboard() {
  if (isReadOnly()) return;
  if (OnClipboardCut) {
    int vs = 0;
    int ve = 0;
    SelectedValueRange(vs, ve);
    bool allow = true;
    OnClipboardCut(*this, Text().substr(vs, ve - vs), allow);
    if (!allow) return;
  }
  cut();
}

void TExtEdit::PasteFromClipboard() {
  if (isReadOnly()) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  std::string clip = FromQ(data->text());
  // A single-line edit takes the first line only.
  const std::size_t lineEnd = clip.find_first_of("\r\n");
  if (lineEnd != std::string::npos) clip.erase(lineEnd);
  if (clip.empty()) return;

  const int lp = PrefixLen();
  const std::string value = Text();
  const int selLen = SelLength();
  int vs = 0;
  int ve = 0;
  SelectedValueRange(vs, ve);
  if (OnClipboardPaste) {
    bool allow = true;
    OnClipboardPaste(*this, value.substr(vs, ve - vs), allow);
    if (!allow) return;
  }
  const std::string candidate = value.substr(0, vs) + clip + value.substr(ve);
  const int clipLen = static_cast<int>(clip.size());
  const int newStart = selLen > 0 ? lp + vs : lp + vs + clipLen;
  const int newLen = selLen > 0 ? clipLen : 0;

  const int kind = ClassifyNumberText(candidate);
  switch (editType_) {
    case etString:
    case etPassword:
      SetText(candidate);
      break;
    case etNumeric:
      if (kind != kIntegerText) return;
      SetText(candidate);
      SetModifiedState(true);
      break;
    case etUppercase:
    case etLowerCase:
    case etMixedCase:
      SetText(TypedCaseText(editType_, candidate));
      break;
    case etFloat:
    case etMoney:
      if (kind != kIntegerText && kind != kDecimalText) return;
      if (precision_ == 0 && clip.find(kEditDecimalSeparator) != std::string::npos) return;
      SetText(candidate);
      SetFloatValue(GetFloatValue());
      SetModifiedState(true);
      break;
    case etRange:
    case etHex:
      return;
  }
  if (editType_ == etMoney && Text().size() > 3)
    SelectValue();
  else
    SetSel(newStart, newLen);
  switch (editType_) {
    case etString:
    case etUppercase:
    case etMixedCase:
    case etLowerCase:
    case etPassword:
      SetModifiedState(true);
      break;
    default:
      break;
  }
}

QMenu* TExtEdit::CreateContextMenu() {
  // The edit's own menu, so that its clipboard commands go through the
  // same rules as the keys.
  auto* menu = new QMenu(this);
  const bool plain = echoMode() == QLineEdit::Normal;
  const bool selection = hasSelectedText();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  const auto add = [menu](const char* text, bool enabled, std::function<void()> run) {
    QAction* a = menu->addAction(QString::fromLatin1(text));
    a->setEnabled(enabled);
    QObject::connect(a, &QAction::triggered, menu, std::move(run));
  };
  add("&Undo", !isReadOnly() && isUndoAvailable(), [this] { undo(); });
  menu->addSeparator();
  add("Cu&t", !isReadOnly() && plain && selection, [this] { CutToClipboard(); });
  add("&Copy", plain && selection, [this] { CopyToClipboard(); });
  add("&Paste", !isReadOnly() && clip && clip->hasText(), [this] { PasteFromClipboard(); });
  add("&Delete", !isReadOnly() && selection, [this] {
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    KeyDown(&del);
  });
  menu->addSeparator();
  add("Select &All", !Text().empty(), [this] { SelectValue(); });
  return menu;
}

void TExtEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

// ---------------------------------------------------------------------------
// Focus

void TExtEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (loading_ || e->reason() == Qt::PopupFocusReason) return;
  const std::string v = Text();
  escapeText_ = v;
  if (!(errorState_ && showError_)) {
    currentColor_ = focusColor_;
    if (!(showURL_ && IsURLText())) currentFontColor_ = focusFontColor_;
    ApplyColors();
  }
  if (autoSelect_) {
    SelectValue();
  } else {
    const std::size_t d = v.find(kEditDecimalSeparator);
    SetSel(PrefixLen() + (d != std::string::npos ? static_cast<int>(d) : 0), 0);
  }
  if (focusLabel_ && label_) PlaceLabel();
  if (focusWidthInc_ > 0 && !alignSwitching_) resize(width() + focusWidthInc_, height());
  alignBeforeFocus_ = editAlign_;
  if (focusAlign_ != editAlign_ && focusAlign_ != eaDefault) {
    alignSwitching_ = true;
    SetEditAlign(focusAlign_);
    alignSwitching_ = false;
  }
}

void TExtEdit::focusOutEvent(QFocusEvent* e) {
  if (loading_ || e->reason() == Qt::PopupFocusReason) {
    QLineEdit::focusOutEvent(e);
    return;
  }
  if (!(errorState_ && showError_)) {
    currentColor_ = normalColor_;
    if (!(showURL_ && IsURLText())) currentFontColor_ = normalFontColor_;
    ApplyColors();
  }
  if (editType_ == etFloat || editType_ == etMoney) {
    if (Text().empty()) SetFloatValue(0);
    if (precision_ > 0) SetFloatValue(GetFloatValue());
  } else if (editType_ == etNumeric && Text().empty()) {
    SetText("0");
  }
  if (OnValueValidate) {
    bool valid = true;
    OnValueValidate(*this, Text(), valid);
  }
  QLineEdit::focusOutEvent(e);
  if (focusLabel_ && label_) PlaceLabel();  // after losing the focus: normal weight again
  if (focusBorder_) update();
  if (!alignSwitching_) {
    if (focusWidthInc_ > 0) resize(width() - focusWidthInc_, height());
    if (alignBeforeFocus_ != editAlign_ && focusAlign_ != eaDefault) SetEditAlign(alignBeforeFocus_);
  }
}

// ---------------------------------------------------------------------------
// Mouse

void TExtEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && oleDropSource_ && hasSelectedText() && hasFocus()) {
    // A press inside the selection may start a drag: the selection stays.
    const int pos = cursorPositionAt(e->position().toPoint());
    const int start = selectionStart();
    if (pos >= start && pos <= start + static_cast<int>(selectedText().size())) {
      dragPending_ = true;
      return;
    }
  }
  const bool openLink = e->button() == Qt::LeftButton && linkLook_ && hasFocus();
  QLineEdit::mousePressEvent(e);
  if (openLink && LinkOpener()) LinkOpener()(Text());
}

void TExtEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (dragPending_) {
    // The drag did not start: a plain click at that character.
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    dragPending_ = false;
  }
  QLineEdit::mouseReleaseEvent(e);
  const int lp = PrefixLen();
  if (!prefix_.empty() && Caret() < lp) SetSel(lp, static_cast<int>(Text().size()));
  KeepSelectionBeforeSuffix();
}

void TExtEdit::mouseMoveEvent(QMouseEvent* e) {
  // While a drag is pending the selection must stay as it is.
  if (!dragPending_) QLineEdit::mouseMoveEvent(e);
  if (!dragPending_ || !hasSelectedText() || !oleDropSource_ || !(e->buttons() & Qt::LeftButton)) return;
  dragPending_ = false;
  draggingFromSelf_ = true;
  droppedOnOwnSelection_ = false;
  TDropEffect effect = deNone;
  const TDragResult r = StartTextDrag(this, FromQ(selectedText()), std::string(), deCopy | deMove, effect);
  draggingFromSelf_ = false;
  // A move takes the text away here, unless it was dropped back on itself.
  if (r == TDragResult::Drop && effect == deMove && !droppedOnOwnSelection_ && hasSelectedText()) {
    del();
    SetDropCaret(QPoint(-1, -1));
    update();
  }
  droppedOnOwnSelection_ = false;
}

int TExtEdit::CharX(int pos) const {
  const QString t = displayText();
  pos = std::clamp(pos, 0, static_cast<int>(t.size()));
  const QMargins m = textMargins();
  return contentsRect().left() + m.left() + 2 + fontMetrics().horizontalAdvance(t.left(pos));
}

void TExtEdit::SetDropCaret(QPoint p) {
  if (p == dropCaret_) return;
  const int h = fontMetrics().height();
  if (dropCaret_.x() >= 0) update(QRect(dropCaret_.x(), dropCaret_.y(), 1, h));
  dropCaret_ = p;
  if (dropCaret_.x() >= 0) update(QRect(dropCaret_.x(), dropCaret_.y(), 1, h));
}

void TExtEdit::SetOleDropTarget(bool on) {
  oleDropTarget_ = on;
  if (on && dropTarget_ == nullptr) {
    dropTarget_ = new TEditDropTarget(this);
  } else if (!on && dropTarget_ != nullptr) {
    delete dropTarget_;
    dropTarget_ = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The drop target

void TEditDropTarget::DraggedOver(QPoint pt, bool& allowed) {
  TAEDropTarget::DraggedOver(pt, allowed);
  const QPoint local = edit_->mapFromGlobal(pt);
  const int pos = edit_->cursorPositionAt(local);
  const int y = (edit_->height() - edit_->fontMetrics().height()) / 2;
  edit_->SetDropCaret(QPoint(edit_->CharX(pos), y));
}

void TEditDropTarget::DoDragLeave() { edit_->SetDropCaret(QPoint(-1, -1)); }

TDropEffect TEditDropTarget::DoDrop(const TDropData& data, Qt::KeyboardModifiers keys, QPoint pt) {
  dropKeys_ = keys;
  return TAEDropTarget::DoDrop(data, keys, pt);
}

void TEditDropTarget::TextDropped(QPoint pt, const std::string& dropped) {
  TAEDropTarget::TextDropped(pt, dropped);
  std::string text = dropped;
  if (auto cr = text.find('\r'); cr != std::string::npos) text.resize(cr);
  if (auto lf = text.find('\n'); lf != std::string::npos) text.resize(lf);
  const QPoint local = edit_->mapFromGlobal(pt);
  if (edit_->draggingFromSelf_ && edit_->hasSelectedText()) {
    const int pos = edit_->cursorPositionAt(local);
    const int start = edit_->selectionStart();
    if (pos >= start && pos <= start + static_cast<int>(edit_->selectedText().size())) {
      // Dropped back inside its own selection: nothing changes.
      edit_->droppedOnOwnSelection_ = true;
      edit_->SetDropCaret(QPoint(-1, -1));
      return;
    }
    if (!(dropKeys_ & Qt::ControlModifier)) edit_->del();  // a move within the edit
  }
  edit_->SetDropCaret(QPoint(-1, -1));
  edit_->setCursorPosition(edit_->cursorPositionAt(local));
  edit_->insert(ToQ(text));
  edit_->update();
}

void TExtEdit::enterEvent(QEnterEvent* e) {
  QLineEdit::enterEvent(e);
  if (!isEnabled()) return;
  if (autoFocus_) setFocus(Qt::MouseFocusReason);
  mouseInside_ = true;
  if (focusBorder_) update();
}

void TExtEdit::leaveEvent(QEvent* e) {
  QLineEdit::leaveEvent(e);
  mouseInside_ = false;
  if (focusBorder_) update();
}

// ---------------------------------------------------------------------------
// Painting, geometry and other notifications

void TExtEdit::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  if (!flat_ && dropCaret_.x() < 0) return;
  QPainter p(this);
  if (flat_) {
    if (focusBorder_) {
      DrawFlatBorder(p);
    } else {
      const QMargins m = textMargins();
      const int y = height() - 1 - kFlatLineOffset;
      p.fillRect(QRect(m.left(), y, width() - m.left() - m.right(), 1), ToQColor(flatLineColor_));
    }
  }
  if (dropCaret_.x() >= 0)
    p.fillRect(QRect(dropCaret_.x(), dropCaret_.y(), 1, fontMetrics().height()), palette().color(QPalette::Text));
}

void TExtEdit::DrawFlatBorder(QPainter& p) {
  const bool focusLook = focusBorder_ && (mouseInside_ || hasFocus());
  const QColor parentColor = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                            : palette().color(QPalette::Window);
  QRect r = rect();
  const auto frame = [&p](const QRect& rc, const QColor& c) {
    p.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), c);
    p.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), c);
    p.fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), c);
    p.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), c);
  };
  if (focusLook) {
    // Sunken outer edge: shadow above and left, highlight below and right.
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor light = ToQColor(clBtnHighlight);
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), shadow);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), shadow);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), light);
    frame(r.adjusted(1, 1, -1, -1), ToQColor(clBtnFace));
  } else {
    frame(r, parentColor);
    frame(r.adjusted(1, 1, -1, -1), parentColor);
  }
}

void TExtEdit::moveEvent(QMoveEvent* e) {
  QLineEdit::moveEvent(e);
  PlaceLabel();
}

void TExtEdit::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  PlaceLabel();
}

void TExtEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    ApplyTextMargins();
  } else if (e->type() == QEvent::ParentChange && label_) {
    label_->setParent(parentWidget());
    if (parentWidget()) label_->setVisible(!isHidden());
    PlaceLabel();
  }
}

bool TExtEdit::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && hintShowLargeText_) {
    const QString value = ToQ(Text());
    if (fontMetrics().horizontalAdvance(value) > width()) {
      QToolTip::showText(mapToGlobal(QPoint(0, 0)), value, this);
      return true;
    }
  }
  return QLineEdit::event(e);
}

}  // namespace qx
