/*
 * Joins a focusable window to the graphic button that draws its face. Clicks made on the face and
 * those the keyboard code starts on it are meant to come back through the face's OnClick handler
 * to Click(), which decides between help, closing the form, and the modal result with OnClick. The
 * caption is held both here and in the face, so it must be changed through SetCaption. The default
 * look depends on focus across the whole application and is worked out again at every focus
 * change.
 */
#include "skin/windowed_button.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/context_help.h"

namespace qx::skin {

namespace {
// What SetKind applies and Kind compares against.
struct KindRow {
  const char* caption;
  int modalResult;
  bool isDefault;
  bool isCancel;
};
// Indexed directly by ToxBtnKind, so the rows must keep the enum's order. The bkCustom row only
// holds the place; neither method reads it.
constexpr KindRow kKinds[] = {
    {"", 0, false, false},        {"OK", 1, true, false},     {"&Cancel", 2, false, true},
    {"&Help", 0, false, false},   {"&Yes", 6, true, false},   {"&No", 7, false, true},
    {"&Close", 0, false, false},
};
}  // namespace

ToxCustomButton::ToxCustomButton(QWidget* parent) : TControlOf<QWidget>(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // The window paints nothing itself: its face covers it, and a clear face
  // lets the parent show through. (The face is there before the first size:
  // on a parent on the screen the size reaches it at once.)
  inner_ = new ToxCustomGraphicButton(this);
  inner_->SetOwnerButton(this);
  inner_->FocusStyle = fsDefault | fsText;
  resize(75, 25);
  // A hidden widget gets its resize event only when it is shown, so the face is sized here as
  // well.
  inner_->setGeometry(rect());
  // Calls the virtual Click(), so a descendant's override also serves clicks on the face. The
  // handlers below are looked up when they fire and may be assigned later.
  inner_->OnClick = [this] { Click(); };
  inner_->OnChange = [this] {
    if (OnChange) OnChange();
  };
  inner_->OnMouseEnter = [this] {
    if (OnMouseEnter) OnMouseEnter();
  };
  inner_->OnMouseLeave = [this] {
    if (OnMouseLeave) OnMouseLeave();
  };
  inner_->show();
  // Edits to the lines go through SetCaption and so reach the face too.
  lines_ = std::make_unique<TCaptionStrings>([this] { return Caption(); },
                                             [this](const std::string& t) { SetCaption(t); });
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, this, [this] { UpdateDefaultLook(); });
}

// Disconnected by hand because focus can still move while the base classes are being destroyed,
// when this class's members are already gone.
ToxCustomButton::~ToxCustomButton() { QObject::disconnect(focusWatch_); }

void ToxCustomButton::SetCaption(const std::string& c) {
  caption_ = c;
  inner_->SetCaption(c);
}

void ToxCustomButton::SetDefault(bool d) {
  default_ = d;
  UpdateDefaultLook();
}

// Gives the stored kind only while the button still matches it. After SetKind(bkOK), a caption of
// "Apply" makes this return bkCustom; setting "OK" again brings bkOK back, since kind_ itself is
// kept.
ToxBtnKind ToxCustomButton::Kind() const {
  if (kind_ == bkCustom) return bkCustom;
  const KindRow& row = kKinds[kind_];
  if ((kind_ == bkOK || kind_ == bkYes) && !default_) return bkCustom;
  if ((kind_ == bkCancel || kind_ == bkNo) && !cancel_) return bkCustom;
  if (caption_ != row.caption || ModalResult != row.modalResult) return bkCustom;
  return kind_;
}

void ToxCustomButton::SetKind(ToxBtnKind k) {
  // bkCustom changes only the stored kind; caption, flags and modal result stay as they are.
  if (k != bkCustom) {
    const KindRow& row = kKinds[k];
    SetDefault(row.isDefault);
    cancel_ = row.isCancel;
    SetCaption(row.caption);
    ModalResult = row.modalResult;
  }
  kind_ = k;
  inner_->update();
}

void ToxCustomButton::Click() {
  // Uses the checked kind, not kind_, so a Help or Close button with another caption or modal
  // result acts as an ordinary one.
  const ToxBtnKind kind = Kind();
  if (kind == bkHelp) {
    for (const QWidget* w = this; w != nullptr; w = w->parentWidget()) {
      if (const int context = HelpContextOf(w); context != 0) {
        ApplicationHelpContext(context);
        return;
      }
    }
  }
  if (kind == bkClose) {
    if (TForm* form = OwningForm(this)) {
      form->Close();
      return;
    }
  }
  // A help or close button that falls through to here has a ModalResult of 0, or Kind() would have
  // said bkCustom, so only its OnClick runs.
  if (ModalResult != 0)
    if (TForm* form = OwningForm(this)) form->SetModalResult(ModalResult);
  if (OnClick) OnClick();
}

void ToxCustomButton::UpdateDefaultLook() {
  // The default look: this button has the focus, or it is the default button
  // and the focus is on no other button.
  QWidget* focus = QApplication::focusWidget();
  // Only a ToxCustomButton counts as another button. With the focus in a text field, or nowhere,
  // the default button keeps its look.
  const bool otherButton = focus && focus != this && dynamic_cast<ToxCustomButton*>(focus);
  inner_->SetDefaultLook(hasFocus() || (default_ && !otherButton));
}

bool ToxCustomButton::Accelerator() {
  if (!isEnabled() || !isVisible()) return false;
  switch (inner_->ButtonType()) {
    case oxbToggle:
      // The value changes before the click, so a click handler sees the new state.
      inner_->SetValue(!inner_->Value());
      inner_->Click();
      break;
    case oxbMenu:
      inner_->SetPaintState(2);
      // repaint draws at once, where update would only queue it; the pressed face must be visible
      // before the menu opens.
      inner_->repaint();
      inner_->DropDown();
      inner_->SetPaintState(0);
      inner_->update();
      break;
    default: inner_->Click(); break;
  }
  return true;
}

bool ToxCustomButton::DialogKey(int key) {
  // Tests the look, not default_. A focused button takes Return, and the default button has then
  // given up its look, so the two do not compete.
  if (key == Qt::Key_Return && inner_->DefaultLook()) return Accelerator();
  if (key == Qt::Key_Escape && cancel_) return Accelerator();
  return false;
}

std::intptr_t ToxCustomButton::ForwardMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  return inner_->Perform(msg, wParam, lParam);
}

void ToxCustomButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && !e->modifiers()) {
    // Auto-repeat sends more presses while Space is down; only the first one may start the press.
    if (!e->isAutoRepeat() && !spaceHeld_) {
      spaceHeld_ = true;
      inner_->SetPaintState(2);
      inner_->repaint();
      if (inner_->ButtonType() == oxbMenu) {
        inner_->DropDown();
        inner_->SetPaintState(0);
        inner_->update();
        // The press ends with the menu, so the later release of Space finds nothing held and does
        // not click.
        spaceHeld_ = false;
      }
    }
    // Every key press of a held Space, the first included, clicks a repeat
    // button.
    if (spaceHeld_ && inner_->ButtonType() == oxbRepeat) inner_->Click();
    inner_->SetMouseInside(inner_->MouseInside());
    e->accept();
    return;
  }
  // The first MnemonicOf test rules out a caption without a mnemonic.
  if ((e->modifiers() & Qt::AltModifier) && MnemonicOf(caption_) &&
      e->key() == static_cast<int>(MnemonicOf(caption_))) {
    Accelerator();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void ToxCustomButton::keyReleaseEvent(QKeyEvent* e) {
  // Auto-repeat also sends releases while the key is down; these must not end the press.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    // A release whose press began elsewhere, for example before the focus came here, does not
    // click.
    if (spaceHeld_) {
      spaceHeld_ = false;
      inner_->SetPaintState(0);
      if (inner_->ButtonType() == oxbToggle)
        inner_->SetValue(!inner_->Value());
      else
        inner_->update();
      inner_->Click();
    }
    inner_->SetMouseInside(inner_->MouseInside());
    e->accept();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void ToxCustomButton::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  inner_->SetFocusLook(true);
  UpdateDefaultLook();
}

void ToxCustomButton::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  inner_->SetFocusLook(false);
  UpdateDefaultLook();
}

// Keeps the face covering the whole window, which paints nothing itself.
void ToxCustomButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  inner_->setGeometry(rect());
}

void ToxCustomButton::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The face draws with this window's state, font and colours, so these changes make it reset its
  // faces.
  if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange)
    inner_->ResetFaces();
}

}  // namespace qx::skin
