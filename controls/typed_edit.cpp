/*
 * A single-line edit for typed values, whose window text is the prefix, the value and the suffix
 * joined. Text strips the two affixes and the value setters put them back after bringing the value
 * into the form of the edit type. Each change of the text, typed or set, ends in Change, which
 * calls the handlers and updates the error and link looks. The colours shown are the current pair,
 * chosen from the normal, focus, error, link, modified and disabled ones and written to the
 * palette by ApplyColors. Until Loaded is called, many of these look changes are held back.
 */
#include "controls/typed_edit.h"

#include <QDesktopServices>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "platform/core/ini_file.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ---------------------------------------------------------------------------
// Construction

TExtEdit::TExtEdit(QWidget* parent) : QLineEdit(parent) {
  labelFont_ = font();
  setAcceptDrops(false);
  setDragEnabled(false);
  // textChanged, unlike textEdited, also fires for text set by code, so the setters reach Change
  // as well.
  connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
  ApplyColors();
}

// The value is saved first, while the text still exists. The label is a child of the edit's
// parent, not of the edit, so it has to be deleted here.
TExtEdit::~TExtEdit() {
  SavePersistence();
  delete label_.data();
}

// Gives a reference to one function shared by the whole program: assigning to it changes how links
// open for every edit.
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
  // SetFlat only noted the flag while loading and returns early when the flag does not change.
  // Clearing it first lets the call do the real work: saving the colour, removing the frame and
  // setting the margins.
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

// Both ends are kept inside the text: in 10 characters, start 8 with length 5 selects 2. A
// negative length selects to the left, so start 3 with length -5 becomes -3.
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

// setText also clears the modified flag and the undo history, so callers that care about the flag
// set it afterwards. The caret at 0 shows the beginning of a long text.
void TExtEdit::SetWindowTextRaw(const std::string& text) {
  setText(ToQ(text));
  setCursorPosition(0);
}

// For changes of form only, not of value: the modified flag is put back after setText has cleared
// it.
void TExtEdit::ReplaceValue(const std::string& value) {
  const bool modified = isModified();
  SetWindowTextRaw(prefix_ + value + suffix_);
  setModified(modified);
}

void TExtEdit::SetText(const std::string& value) {
  SetWindowTextRaw(prefix_ + NormalizedValueText(value, editType_, precision_) + suffix_);
  setModified(false);
  // Setting the same text again fires no textChanged, so the link look cannot be left to Change
  // alone.
  if (showURL_) SetLinkLook(IsURLText());
}

double TExtEdit::GetFloatValue() const { return ValueTextToFloat(Text(), editType_, precision_); }

// A number that gives no text leaves the edit as it was. The modified state comes last, because
// SetText ends by clearing it; while loading it stays cleared.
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
  // Keeps the caret at the same distance from the end. If 1234 gains one separator, the length
  // goes from 4 to 5 and a caret after the 2 moves from 2 to 3, still before the 34. The caret
  // counts the prefix, but only the difference in length matters.
  SetSel(std::max(0, caret + static_cast<int>(value.size()) - oldLen), 0);
}

void TExtEdit::SelectValue() {
  int start = 0;
  int length = 0;
  ValueSelection(Text(), PrefixLen(), showURL_, start, length);
  SetSel(start, length);
}

bool TExtEdit::IsURLText() const { return IsURLValue(Text()); }

// While loading nothing is marked, so the starting values do not count as changes by the user.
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
  // The type is set before the checks below, since the value setters format by it. Text that
  // already fits the new type stays as it is; other text is replaced by 0. Hex keeps plain digits
  // without converting them, so 12 stays 12.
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

// For types other than float and money the precision is not even stored, so the edit type has to
// be set first.
void TExtEdit::SetPrecision(short precision) {
  if (precision == precision_) return;
  if (editType_ != etFloat && editType_ != etMoney) return;
  precision_ = precision;
  const int kind = ClassifyNumberText(Text());
  // Writes the value again in the new precision; text that is not a number becomes 0.
  SetFloatValue(kind == kIntegerText || kind == kDecimalText ? GetFloatValue() : 0);
}

// The value must be read while the old prefix is still set, or Text would look for the new one in
// the old window text. With the prefix going from $ to EUR and a space, $5 gives the value 5 and
// then EUR 5.
void TExtEdit::SetPrefix(const std::string& prefix) {
  const std::string v = Text();
  prefix_ = prefix;
  SetText(v);
}

// The same order as in SetPrefix, for the same reason.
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

// Every alignment but eaRight, eaDefault included, goes left. The vertical part is repeated
// because setAlignment replaces both parts.
void TExtEdit::ApplyAlignment() {
  setAlignment((editAlign_ == eaRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TExtEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  ApplyPasswordChar();
}

namespace {

// The look of the edit, with its own password character in place of the
// style's dot.
class TPasswordCharStyle : public QProxyStyle {
 public:
  // No base style is given, so QProxyStyle falls back on the application's style for all other
  // hints.
  explicit TPasswordCharStyle(char c) : c_(c) {}
  void SetChar(char c) { c_ = c; }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return ToQ(std::string(1, c_)).at(0).unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  char c_;
};

}  // namespace

void TExtEdit::ApplyPasswordChar() {
  if (passwordChar_ != 0) {
    // A style installed earlier is reused and only gets the new character.
    if (auto* own = dynamic_cast<TPasswordCharStyle*>(style()); own != nullptr) {
      own->SetChar(passwordChar_);
    } else {
      auto* look = new TPasswordCharStyle(passwordChar_);
      // setStyle does not take ownership; as a child of the edit the style is deleted with it.
      look->setParent(this);
      setStyle(look);
    }
  }
  // With character 0 a style of our own may stay installed: normal echo mode does not ask for a
  // password character.
  setEchoMode(passwordChar_ != 0 ? QLineEdit::Password : QLineEdit::Normal);
  update();
}

// ---------------------------------------------------------------------------
// Colours and look

void TExtEdit::ApplyColors() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, transparent_ ? QColor(Qt::transparent) : ToQColor(currentColor_));
  // Only the active and inactive groups get the font colour, so disabled text keeps the colour the
  // palette gives it.
  pal.setColor(QPalette::Active, QPalette::Text, ToQColor(currentFontColor_));
  pal.setColor(QPalette::Inactive, QPalette::Text, ToQColor(currentFontColor_));
  setPalette(pal);
}

// Set as the normal colour too, so it is also the one that returns when the focus leaves.
void TExtEdit::SetColor(TColor c) {
  currentColor_ = normalColor_ = c;
  ApplyColors();
}

void TExtEdit::SetFontColor(TColor c) {
  currentFontColor_ = normalFontColor_ = c;
  ApplyColors();
}

void TExtEdit::SetEnabled(bool on) {
  // Asks for the edit's own setting: isEnabled would also be false when only a parent is disabled.
  const bool was = !testAttribute(Qt::WA_ForceDisabled);
  setEnabled(on);
  // Without a real change nothing may be stored: disabling twice would otherwise remember the
  // disabled colour as the normal one.
  if (loading_ || was == on) return;
  if (on) {
    currentColor_ = normalColor_;
  } else {
    // setEnabled has run by now and taken the focus from the edit, so outside the error state the
    // focus colour is gone before the colour is remembered.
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

// The state is recorded even when errors are not shown. When an error ends, the colours return to
// those of the focus or the normal ones, whichever applies now.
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
  // Setting a font raises a FontChange event, so it is done only when the underline really
  // changes.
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
    // The parent's colour also becomes the normal and focus colour, so entering or leaving a flat
    // edit does not bring up another background.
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
    // A child added to a parent already on screen stays hidden until it is shown. isHidden is
    // asked instead of isVisible, as the parent may not be on screen yet. Without a parent the
    // label is not shown, since it would open as a window of its own.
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

// Places the label in the parent's coordinates, which it shares with the edit. It has to run after
// every change of geometry, font, caption or focus. For an edit at left 100, top 20 and 24 high,
// with text 50 wide, a label 14 high and margin 4, lpLeftCenter gives left 100 - 50 - 4 = 46 and
// top 20 + (24 - 14) / 2 = 25.
void TExtEdit::PlaceLabel() {
  if (!label_) return;
  label_->setAutoFillBackground(!labelTransparent_);
  QFont f = labelFont_;
  // Made bold before measuring, so a label on the left moves further out and keeps its margin.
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
    // In this and the next two positions the margin runs from the label's left edge to the edit's:
    // with the edit at 200 and margin 80 the label starts at 120, whatever its text. Labels of
    // edits in one column thus line up on the left.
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

// show and hide come through here as well, so the label appears and goes with its edit.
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
    // Key Software\App with section Edits gives the path Software\App\Edits; without a section the
    // key stands alone.
    const std::string path = p.Section.empty() ? p.Key : p.Key + "\\" + p.Section;
    section = TRegistry(RegRoot::CurrentUser).SectionFor(path);
    return;
  }
  // Without a key the file is named after the program: a program file demo gives demo.INI.
  file = p.Key.empty() ? ChangeFileExt(ExtractFileName(ProgramFileName()), ".INI") : p.Key;
  if (ExtractFilePath(ToSlashes(file)).empty()) file = ConfigDir() + file;  // a bare name: the settings folder
  section = p.Section;
}

}  // namespace

void TExtEdit::LoadPersistence() {
  if (!persistence_.Enable) return;
  std::string file, section;
  PersistenceTarget(persistence_, file, section);
  // Values are stored under the object name, so edits that share a section need different names.
  // The default "@" stands for nothing stored and leaves the present text alone.
  std::string stored = TIniFile(file).ReadString(section, Name(), "@");
  if (stored == "@") return;
  // The stored text is prefix + value + suffix; the value goes through the
  // text setter, so a hand-edited file cannot put a non-number into a
  // number edit.
  if (!prefix_.empty() && stored.compare(0, prefix_.size(), prefix_) == 0) stored.erase(0, prefix_.size());
  // The length is tested first: for a stored text shorter than the suffix the start position would
  // wrap around and compare would throw.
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
  // Runs before the validation, which reads the text afresh, so a correction made by this handler
  // is what gets checked. Setting the text from a handler enters Change again.
  if (OnChange) OnChange(*this);
  if (OnValueValidate) {
    // Starts as true, so a handler that leaves it alone accepts the value.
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
// Focus

void TExtEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // (Its window getting back the keys it kept is no entering of the edit.)
  const bool kept = std::exchange(keptThroughWindow_, false) && e->reason() == Qt::ActiveWindowFocusReason;
  // Matches the early return in focusOutEvent: a popup or a switch of windows changes neither
  // colours nor selection, and the width is not increased a second time. The flag is already
  // cleared above, whatever the reason of this event.
  if (loading_ || e->reason() == Qt::PopupFocusReason || kept) return;
  const std::string v = Text();
  escapeText_ = v;
  // A shown error keeps its colours through focus changes, and below a link keeps its font colour.
  if (!(errorState_ && showError_)) {
    currentColor_ = focusColor_;
    if (!(showURL_ && IsURLText())) currentFontColor_ = focusFontColor_;
    ApplyColors();
  }
  if (autoSelect_) {
    SelectValue();
  } else {
    // Puts the caret just before the decimal separator: with prefix $ and the value 12.50, where
    // the separator is a point, that is 1 + 2 = 3. Without a separator it goes to the start of the
    // value.
    const std::size_t d = v.find(kEditDecimalSeparator);
    SetSel(PrefixLen() + (d != std::string::npos ? static_cast<int>(d) : 0), 0);
  }
  if (focusLabel_ && label_) PlaceLabel();
  if (focusWidthInc_ > 0 && !alignSwitching_) resize(width() + focusWidthInc_, height());
  alignBeforeFocus_ = editAlign_;
  if (focusAlign_ != editAlign_ && focusAlign_ != eaDefault) {
    // A focus event arriving during the switch must not change the width or put the old alignment
    // back; both handlers check this flag.
    alignSwitching_ = true;
    SetEditAlign(focusAlign_);
    alignSwitching_ = false;
  }
}

void TExtEdit::focusOutEvent(QFocusEvent* e) {
  // Its window losing the keys (to a message about what the user typed, a
  // menu, another window) is no leaving of the edit: what was typed stays
  // as typed, not put in the type's form behind the message.
  // (A window that goes, closed or hidden, is left with the edit.)
  const bool windowOnly = e->reason() == Qt::ActiveWindowFocusReason && !window()->isHidden();
  // Tells the next focusInEvent that the edit was never really left.
  if (windowOnly && !loading_) keptThroughWindow_ = true;
  if (loading_ || e->reason() == Qt::PopupFocusReason || windowOnly) {
    QLineEdit::focusOutEvent(e);
    return;
  }
  if (!(errorState_ && showError_)) {
    currentColor_ = normalColor_;
    if (!(showURL_ && IsURLText())) currentFontColor_ = normalFontColor_;
    ApplyColors();
  }
  // On leaving, a number typed halfway is brought into the form of its type, and an empty field
  // becomes 0.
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
  // Takes back what focusInEvent did: an edit of 100 widened by 20 returns from 120 to 100 and
  // gets its earlier alignment.
  if (!alignSwitching_) {
    if (focusWidthInc_ > 0) resize(width() - focusWidthInc_, height());
    if (alignBeforeFocus_ != editAlign_ && focusAlign_ != eaDefault) SetEditAlign(alignBeforeFocus_);
  }
}

// ---------------------------------------------------------------------------
// Painting, geometry and other notifications

void TExtEdit::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  // A negative x means that no drop position is being shown.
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

// Both looks cover the same two outer pixels, so nothing shifts when the pointer or the focus
// arrives. At rest they have the parent's colour and the border blends into the background.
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
    // The shadow stops one pixel short, which leaves the top right and bottom left corners to the
    // highlight.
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

// The label is a sibling of the edit and does not move along by itself.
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
    // Changing a widget's parent hides it, so the label must be shown again after following the
    // edit.
    label_->setParent(parentWidget());
    if (parentWidget()) label_->setVisible(!isHidden());
    PlaceLabel();
  }
}

// A value wider than the edit is shown whole, without its affixes, in place of the usual tooltip.
// One that fits goes on to QLineEdit.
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
