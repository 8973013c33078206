/*
 * Keeps the state of a graphic button, turns pointer and keyboard input into clicks, toggles and
 * menu drops, and paints its face through DrawFace. Property setters store a value and end in a
 * repaint, most by way of ResetFaces, which also voids the cached faces. A press runs through
 * mousePressEvent and Pressed, which set tracking_; moves then update the look, and the release
 * decides on value and click. These steps share paintState_: 0 is up, 2 pressed under the pointer,
 * 3 a held toggle, 4 a combo whose drop part is open. Toggles of one group keep in step through a
 * message broadcast to the parent's children.
 */
#include "skin/graphic_button.h"

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/application.h"
#include "platform/ui/qt_text.h"
#include "skin/button_menu_list.h"
#include "skin/owner_drawn_menus.h"
#include "skin/windowed_button.h"

namespace qx::skin {

namespace {
// Either 0 or 1, flipped at each picture swap of a repeating button; 1 means that up and down
// pictures stand exchanged. One value serves all buttons of the program.
int g_repeatPhase = 0;
}  // namespace

int RepeatPhase() { return g_repeatPhase; }

// Any style but bsAuto passes through unchanged. For bsAuto with new style controls, only the
// minor version counts: 0 gives bsWin95, 1 or 10 gives bsWin97.
ToxBtnStyle ResolveStyle(ToxBtnStyle style) {
  if (style != bsAuto) return style;
  if (kOsIdentity.NewStyleControls) return kOsIdentity.MinorVersion != 0 ? bsWin97 : bsWin95;
  return bsWin31;
}

// --- sub-objects -------------------------------------------------------------

void ToxBackground::SetStyle(ToxBackgroundStyle s) {
  if (s == style_) return;
  style_ = s;
  if (changed_) changed_();
}

// Images are not compared, so setting the same picture again still notifies the owner.
void ToxBackground::SetPicture(const QImage& p) {
  picture_ = p;
  if (changed_) changed_();
}

void ToxBackground::SetGradient(TColor c) {
  if (c == gradient_.StartColor()) return;
  gradient_.SetStartColor(c);
  if (changed_) changed_();
}

// Writes through the reference to whichever inset the caller passes, and voids the faces only on a
// real change.
void ToxBorderInset::Set(int& field, int v) {
  if (v == field) return;
  field = v;
  if (owner_) owner_->ResetFaces();
}
// Each inset is capped so that it and its opposite together fit the button's present size. With a
// width of 25 and a right inset of 5, SetLeft(30) stores 20. There is no lower cap here.
void ToxBorderInset::SetLeft(int v) { Set(left_, std::min(v, owner_->width() - right_)); }
void ToxBorderInset::SetRight(int v) { Set(right_, std::min(v, owner_->width() - left_)); }
void ToxBorderInset::SetTop(int v) { Set(top_, std::min(v, owner_->height() - bottom_)); }
void ToxBorderInset::SetBottom(int v) { Set(bottom_, std::min(v, owner_->height() - top_)); }

// --- button ------------------------------------------------------------------

ToxCustomGraphicButton::ToxCustomGraphicButton(QWidget* parent)
    : TGraphicControl(parent),
      background_([this] {
        // The attribute promises Qt that the button covers all its pixels. A clear background
        // shows the parent through, so the promise must be withdrawn for it, or Qt would not paint
        // the parent beneath first.
        setAttribute(Qt::WA_OpaquePaintEvent, background_.Style() != oxbClear);
        ResetFaces();
      }),
      inset_(this) {
  setGeometry(0, 0, 25, 25);
  setAttribute(Qt::WA_OpaquePaintEvent);
  font_.Color = clBtnText;
  effective_ = ResolveStyle(style_);
  ApplyBorderColors();
  // The line list holds no text of its own: it reads the caption and writes back through
  // SetCaption, so editing a line also voids the faces.
  lines_ = std::make_unique<TCaptionStrings>([this] { return Caption(); },
                                             [this](const std::string& t) { SetCaption(t); });
}

// The timer is created without a parent, so the button must delete it; a null pointer is harmless
// here.
ToxCustomGraphicButton::~ToxCustomGraphicButton() { delete repeatTimer_; }

// Clears only the marks of which faces are cached, not the image that holds them. update() queues
// the paint, so several setters in a row normally cost one repaint.
void ToxCustomGraphicButton::ResetFaces() {
  cachedFaces_ = 0;
  update();
}

// Generates setters that take the field's own type and do nothing for an equal value, which spares
// a needless redraw.
#define QX_SETTER(Name, field)                         \
  void ToxCustomGraphicButton::Name(decltype(field) v) { \
    if (v == field) return;                            \
    field = v;                                         \
    ResetFaces();                                      \
  }
QX_SETTER(SetFont3D, font3D_)
QX_SETTER(SetMultiLine, multiLine_)
QX_SETTER(SetPictureX, pictureX_)
QX_SETTER(SetPictureY, pictureY_)
QX_SETTER(SetTextX, textX_)
QX_SETTER(SetTextY, textY_)
QX_SETTER(SetTextAngle, textAngle_)
QX_SETTER(SetGrayed, grayed_)
QX_SETTER(SetImageIndex, imageIndex_)
#undef QX_SETTER

void ToxCustomGraphicButton::SetStyle(ToxBtnStyle s) {
  if (s == style_) return;
  style_ = s;
  // style_ keeps what was asked for, bsAuto included, while hit testing and the hot look go by the
  // resolved effective_.
  effective_ = ResolveStyle(s);
  ResetFaces();
}

void ToxCustomGraphicButton::SetButtonType(ToxButtonType t) {
  if (t == type_) return;
  type_ = t;
  // Only a toggle may hold a value, so a held button that changes type is let go here. This
  // bypasses SetValue, so OnChange does not run.
  if (t != oxbToggle && value_) {
    value_ = false;
    paintState_ = 0;
  }
  ResetFaces();
}

void ToxCustomGraphicButton::SetCaption(const std::string& caption) {
  if (caption == Caption()) return;
  TGraphicControl::SetCaption(caption);
  ResetFaces();
}

void ToxCustomGraphicButton::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // Under oxbAutoColor the edge colours derive from the face colour, so they must be worked out
  // again before the next drawing.
  ApplyBorderColors();
  ResetFaces();
}

void ToxCustomGraphicButton::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  ResetFaces();
}

void ToxCustomGraphicButton::SetPictureUp(const QImage& p) {
  picUp_ = p;
  ResetFaces();
}
void ToxCustomGraphicButton::SetPictureDown(const QImage& p) {
  picDown_ = p;
  ResetFaces();
}
void ToxCustomGraphicButton::SetPictureDisabled(const QImage& p) {
  picDisabled_ = p;
  ResetFaces();
}
void ToxCustomGraphicButton::SetPictureOver(const QImage& p) {
  picOver_ = p;
  ResetFaces();
}

void ToxCustomGraphicButton::SetOptions(unsigned o) {
  options_ = o;
  // Without caching the stored image serves no purpose, so its memory is given back.
  if (!(o & oxbCacheImages)) faceCache_ = QImage();
  ResetFaces();
}

// Only the pointer is kept: the vector must outlive the button or be replaced first.
void ToxCustomGraphicButton::SetImages(const std::vector<QImage>* images) {
  images_ = images;
  ResetFaces();
}

void ToxCustomGraphicButton::SetBorderColors(ToxBorderColors b) {
  borderColors_ = b;
  ApplyBorderColors();
  ResetFaces();
}

// A colour set by hand switches the scheme to oxbCustomColor. Otherwise the next
// ApplyBorderColors, for instance from SetColor, would overwrite it.
#define QX_COLOUR_SETTER(Name, field)          \
  void ToxCustomGraphicButton::Name(TColor c) { \
    field = c;                                  \
    borderColors_ = oxbCustomColor;             \
    ResetFaces();                               \
  }
QX_COLOUR_SETTER(SetShadowColor, shadowColor_)
QX_COLOUR_SETTER(SetBtnLightColor, light_)
QX_COLOUR_SETTER(SetBtnHighlightColor, highlight_)
QX_COLOUR_SETTER(SetBtnShadowColor, shadow_)
QX_COLOUR_SETTER(SetBtnDkShadowColor, dark_)
#undef QX_COLOUR_SETTER

void ToxCustomGraphicButton::SetDefaultLook(bool b) {
  if (b == defaultLook_) return;
  defaultLook_ = b;
  update();
}

void ToxCustomGraphicButton::SetFocusLook(bool b) {
  if (b == focusLook_) return;
  focusLook_ = b;
  update();
}

// A plain colour is returned as it is. A shade code is relative, so it is applied to the window
// colour of the parent, or to clBtnFace without one. When the button is the face of an owner
// button, the owner's parent counts, since that is what surrounds the visible control.
TColor ToxCustomGraphicButton::FaceColor() const {
  if (!IsShadeCode(color_)) return color_;
  const QWidget* owner = ownerButton_ ? ownerButton_.data() : static_cast<const QWidget*>(this);
  const QWidget* p = owner->parentWidget();
  const TColor under = p ? FromQColor(p->palette().color(QPalette::Window)) : ColorToRGB(clBtnFace);
  return ShadeColor(under, ShadeDelta(color_));
}

void ToxCustomGraphicButton::ApplyBorderColors() {
  switch (borderColors_) {
    // Colours set by hand stay as they are.
    case oxbCustomColor: break;
    case oxbWinColor:
      light_ = cl3DLight;
      highlight_ = clBtnHighlight;
      shadow_ = clBtnShadow;
      dark_ = cl3DDkShadow;
      shadowColor_ = clBtnShadow;
      break;
    case oxbAutoColor: {
      // The edges are steps lighter and darker than the resolved face: 2 and 4 up for light and
      // highlight, 2 and 4 down for shadow and dark.
      const TColor f = FaceColor();
      light_ = ShadeColor(f, 2);
      highlight_ = ShadeColor(f, 4);
      shadow_ = ShadeColor(f, -2);
      dark_ = ShadeColor(f, -4);
      shadowColor_ = dark_;
      break;
    }
    case oxbAutoShade:
      // These are constants, so unlike the oxbAutoColor edges they do not change with the face
      // colour.
      light_ = static_cast<TColor>(0x30000104);
      highlight_ = static_cast<TColor>(0x30000106);
      shadow_ = static_cast<TColor>(0x300000FC);
      dark_ = static_cast<TColor>(0x300000FA);
      shadowColor_ = dark_;
      break;
  }
}

TBevelColors ToxCustomGraphicButton::BevelColors() const { return TBevelColors{light_, highlight_, shadow_, dark_}; }

// --- value and groups ----------------------------------------------------------

void ToxCustomGraphicButton::Change() {
  if (OnChange) OnChange();
}

// Sets the held state; on a button that is not a toggle, true is turned into false. OnChange runs
// before the group is told, so a handler can still find the formerly held member of the group
// down.
void ToxCustomGraphicButton::SetValue(bool v) {
  if (type_ != oxbToggle) v = false;
  if (v == value_) return;
  // At this point the call wants to release a held button. Unless the group allows no selection,
  // that is refused, and the button comes up only when another member is pressed.
  if (value_ && !allowNoSel_) return;
  value_ = v;
  Change();
  paintState_ = v ? 3 : 0;
  ResetFaces();
  if (v) NotifyGroup();
}

void ToxCustomGraphicButton::SetGroup(int g) {
  if (g == group_) return;
  group_ = g;
  // A held button that joins a group releases the member held there, and its allowNoSel_ setting
  // is passed on to the group.
  NotifyGroup();
}

void ToxCustomGraphicButton::SetGroupAllowNoSel(bool b) {
  if (b == allowNoSel_) return;
  allowNoSel_ = b;
  NotifyGroup();
}

// Reaches the group through the common parent; a face inside an owner button uses the owner's
// parent, because its own parent would not hold the other members. Without a parent nothing is
// sent.
void ToxCustomGraphicButton::NotifyGroup() {
  if (type_ != oxbToggle) return;
  QWidget* holder = ownerButton_ ? ownerButton_.data() : static_cast<QWidget*>(this);
  QWidget* parent = holder->parentWidget();
  if (!parent) return;
  TGraphicControl::Broadcast(parent, CM_BUTTONPRESSED, group_, reinterpret_cast<std::intptr_t>(this));
}

// If B is held and A of the same group goes down, A's broadcast finds both values true and B
// releases itself. It writes value_ directly, since SetValue would refuse the release while
// allowNoSel_ is false. The setting is copied even from a sender that is not held, so the group
// shares the latest one.
void ToxCustomGraphicButton::ButtonPressed(int group, ToxCustomGraphicButton* sender) {
  if (group != group_ || !sender || sender == this) return;
  if (sender->value_ && value_) {
    value_ = false;
    paintState_ = 0;
    ResetFaces();
    Change();
  }
  allowNoSel_ = sender->allowNoSel_;
}

std::intptr_t ToxCustomGraphicButton::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (msg == CM_BUTTONPRESSED) {
    // The cast checks nothing: whoever sends this message must put a ToxCustomGraphicButton
    // pointer in lParam, as NotifyGroup does.
    ButtonPressed(static_cast<int>(wParam), reinterpret_cast<ToxCustomGraphicButton*>(lParam));
    return 0;
  }
  return TGraphicControl::Perform(msg, wParam, lParam);
}

bool ToxCustomGraphicButton::DialogChar() {
  // The face of a windowed button: the caption's letter is that button's
  // accelerator (a menu button drops its menu).
  if (auto* owner = dynamic_cast<ToxCustomButton*>(ownerButton_.data())) return owner->Accelerator();
  if (!isEnabled()) return false;
  // The value changes before the click, as on a mouse release, so OnClick sees the new state.
  if (type_ == oxbToggle) SetValue(!value_);
  Click();
  return true;
}

void ToxCustomGraphicButton::Click() {
  if (OnClick) OnClick();
}

// --- pointer -------------------------------------------------------------------

bool ToxCustomGraphicButton::HitTest(int x, int y) const {
  // These two styles react only on their picture, on 3-D text and, for a combo, on the 14-pixel
  // arrow strip at the right. At 60 by 25 the strip spans x 46 to 59 and y 5 to 19.
  if (effective_ == bsBorderless || effective_ == bsShaped) {
    auto in = [x, y](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
    if (in(pictureRect_) || (font3D_ != fsNone && in(textRect_))) return true;
    if (type_ == oxbCombo) {
      const int top = (height() - 14) / 2;
      return x >= width() - 14 && x < width() && y >= top && y <= top + 14;
    }
    return false;
  }
  return x >= 0 && x < width() && y >= 0 && y <= height();
}

// Tells whether the face can differ under the pointer; enter and leave skip the repaint when it
// cannot.
bool ToxCustomGraphicButton::HotLook() const {
  return effective_ == bsWin97 || effective_ == bsBorderless || effective_ == bsShaped || grayed_ ||
         (!picOver_.isNull() && !picUp_.isNull());
}

void ToxCustomGraphicButton::UpdateAnimation(int state) {
  // No picture of this system offers animation, so whatever the state asked
  // for, the animation falls back to none and no timer ever runs.
  if (state == animationState_) return;
  animationState_ = 0;
}

void ToxCustomGraphicButton::SetMouseInside(bool b) {
  mouseInside_ = b;
  if (paintState_ == 2 && !picDown_.isNull())
    UpdateAnimation(3);
  else if (!b)
    UpdateAnimation(1);
  else if (!picOver_.isNull())
    UpdateAnimation(2);
}

void ToxCustomGraphicButton::enterEvent(QEnterEvent* e) {
  TGraphicControl::enterEvent(e);
  // During a press mouseMoveEvent keeps mouseInside_, so entering must not touch it.
  if (!mouseInside_ && !tracking_ && isEnabled()) {
    SetMouseInside(true);
    if (HotLook()) update();
  }
  // The tool tip text doubles as the application's hint; leaveEvent clears it again.
  if (!toolTip().isEmpty()) SetApplicationHint(FromQ(toolTip()));
  if (OnMouseEnter) OnMouseEnter();
}

void ToxCustomGraphicButton::leaveEvent(QEvent* e) {
  TGraphicControl::leaveEvent(e);
  if (mouseInside_ && !tracking_ && isEnabled()) {
    SetMouseInside(false);
    if (HotLook()) update();
  }
  if (!toolTip().isEmpty()) SetApplicationHint({});
  if (OnMouseLeave) OnMouseLeave();
}

void ToxCustomGraphicButton::changeEvent(QEvent* e) {
  TGraphicControl::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) {
    // Enter and leave do not update mouseInside_ while the button is disabled, so it is read
    // afresh from the real pointer position.
    const QPoint p = mapFromGlobal(QCursor::pos());
    mouseInside_ = HitTest(p.x(), p.y()) && rect().contains(p);
    ResetFaces();
  } else if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange) {
    ResetFaces();
  }
}

void ToxCustomGraphicButton::resizeEvent(QResizeEvent* e) {
  TGraphicControl::resizeEvent(e);
  // An image made for the old size cannot serve the new one.
  faceCache_ = QImage();
  ResetFaces();
}

void ToxCustomGraphicButton::Pressed(int x, int y) {
  if (!isEnabled() || !HitTest(x, y)) return;
  paintState_ = 2;
  tracking_ = true;
  // A menu button drops its menu from anywhere; a combo does so only right of width() - 14, and
  // elsewhere acts as a push button. At a width of 60 that means x from 47.
  if (type_ == oxbMenu || (type_ == oxbCombo && x > width() - 14)) {
    ReleaseCapture();
    if (type_ == oxbCombo) paintState_ = 4;
    // repaint() draws at once, whereas update() would wait for the event loop and could leave the
    // pressed look unseen before the menu opens.
    repaint();
    DropDown();
    paintState_ = 0;
    // With tracking off, the mouse release that may still follow returns early and makes no click.
    tracking_ = false;
    // The pointer may have moved while the menu was open, so its place is looked up again.
    const QPoint p = mapFromGlobal(QCursor::pos());
    mouseInside_ = rect().contains(p) && HitTest(p.x(), p.y());
    update();
    return;
  }
  update();
  // Pressing does not click by itself: the first click comes after InitDelay, from RepeatTick. The
  // null test keeps a second press from making another timer.
  if (type_ == oxbRepeat && !repeatTimer_) {
    repeatTimer_ = new TTimer(nullptr, "RepeatTimer");
    repeatTimer_->SetInterval(InitDelay);
    repeatTimer_->OnTimer = [this] { RepeatTick(); };
    repeatTimer_->SetEnabled(true);
  }
}

void ToxCustomGraphicButton::mousePressEvent(QMouseEvent* e) {
  TGraphicControl::mousePressEvent(e);
  const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
  if (OnMouseDown) OnMouseDown(e->button(), e->modifiers(), x, y);
  if (e->button() == Qt::LeftButton) Pressed(x, y);
  // Passing the unchanged value looks pointless, but it picks the animation anew for the paint
  // state just set.
  SetMouseInside(mouseInside_);
  // A press the button took is its own: it does not reach the parent (a
  // dock bar would start a drag and keep the release from the button).
  if (tracking_) e->accept();
}

// Qt sends a double click in place of the second press; handled as a press, it lets fast clicking
// count every time.
void ToxCustomGraphicButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ToxCustomGraphicButton::mouseMoveEvent(QMouseEvent* e) {
  const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
  if (OnMouseMove) OnMouseMove(e->buttons(), e->modifiers(), x, y);
  if (tracking_) {
    // Dragging off the button lifts its look and dragging back presses it again; the release then
    // decides by position.
    const int s = (rect().contains(x, y) && HitTest(x, y)) ? 2 : 0;
    SetMouseInside(s == 2);
    if (s != paintState_) {
      paintState_ = s;
      update();
    }
  } else if (effective_ == bsBorderless) {
    // Here only parts of the rectangle are hot, so the pointer can cross their edge without an
    // enter or leave event.
    const bool in = HitTest(x, y);
    if (in != mouseInside_) {
      SetMouseInside(in);
      update();
    }
  }
}

void ToxCustomGraphicButton::mouseReleaseEvent(QMouseEvent* e) {
  const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
  TGraphicControl::mouseReleaseEvent(e);
  if (OnMouseUp) OnMouseUp(e->button(), e->modifiers(), x, y);
  // Stops repeating before the tracking test, so the timer goes even when no press is being
  // tracked.
  delete repeatTimer_;
  repeatTimer_ = nullptr;
  if (!tracking_) return;
  tracking_ = false;
  // A repeating button clicks from its timer, so it never counts as inside and its release adds no
  // click.
  const bool inside = rect().contains(x, y) && HitTest(x, y) && type_ != oxbRepeat;
  paintState_ = 0;
  if (!inside) SetMouseInside(false);
  if (type_ == oxbRepeat) SwapRepeatPictures(true);
  if (type_ != oxbToggle) {
    update();
  } else if (inside) {
    SetValue(!value_);
  } else {
    // A held toggle let go outside keeps its value and must return to the held look.
    if (value_) paintState_ = 3;
    update();
  }
  if (inside) Click();
  SetMouseInside(mouseInside_);
}

void ToxCustomGraphicButton::RepeatTick() {
  if (!repeatTimer_) return;
  // The first tick came after InitDelay; from here on they follow at Delay.
  repeatTimer_->SetInterval(Delay);
  // The timer runs on while the pointer is off the button, but such ticks do nothing; clicking
  // resumes when the pointer returns.
  if (paintState_ == 2 && MouseCapture()) {
    SwapRepeatPictures(false);
    try {
      Click();
    } catch (...) {
      // An exception from the click handler ends the repeating before it is passed on, or later
      // ticks could raise it again and again.
      delete repeatTimer_;
      repeatTimer_ = nullptr;
      throw;
    }
  }
}

// Each tick exchanges the up and down pictures, so the button blinks; the release calls this with
// true to undo an odd number of swaps. After three ticks the phase is 1 and one more swap restores
// the pictures; after two it is 0 and nothing is done. Both pictures are needed.
void ToxCustomGraphicButton::SwapRepeatPictures(bool onlyWhenSwapped) {
  if (onlyWhenSwapped && g_repeatPhase != 1) return;
  if (picUp_.isNull() || picDown_.isNull()) return;
  std::swap(picUp_, picDown_);
  g_repeatPhase = g_repeatPhase == 0 ? 1 : 0;
  ResetFaces();
}

void ToxCustomGraphicButton::DropDown() {
  QMenu* menu = popup_;
  if (!menu) return;
  // The real screen point of the button's bottom left corner.  A skinned
  // popup menu opens through its own drop-down call.
  const QPoint at = mapToGlobal(QPoint(0, height()));
  if (ToxPopupMenu* ox = ToxPopupMenu::OfMenu(menu))
    ox->DropDown(at);
  else
    DropDownMenu(menu, at);
}

void ToxCustomGraphicButton::paintEvent(QPaintEvent*) {
  // Only state 2 counts as selected; a held toggle (3) or an open combo (4) passes false to
  // DrawFace.
  const bool selected = paintState_ == 2;
  if (background_.Style() == oxbClear) {
    // Painted straight over what the parent shows, never cached.
    QImage img(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared for the parent to show wherever
    // the face draws nothing.
    img.fill(Qt::transparent);
    TCanvas c(&img);
    DrawFace(c, selected);
    QPainter(this).drawImage(0, 0, img);
    return;
  }
  QImage img(size(), QImage::Format_RGB32);
  TCanvas c(&img);
  DrawFace(c, selected);
  QPainter(this).drawImage(0, 0, img);
}

// Draws the present face into an image without touching the screen or the cache. The white fill
// gives pixels that DrawFace leaves alone a defined colour, as with a clear background, where no
// parent shows through.
QImage ToxCustomGraphicButton::FaceImage() {
  QImage img(size(), QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  DrawFace(c, paintState_ == 2);
  return img;
}

}  // namespace qx::skin
