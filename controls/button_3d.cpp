/*
 * Draws two kinds of push button and turns mouse, keyboard and shortcut input into clicks. The
 * common base tracks the left button and the hover state, paints through the derived Paint into an
 * off-screen image and calls ClickAction when the button is released inside. TBvButton adds modal
 * results, default and cancel keys and groups whose members notify each other through their
 * parent. TBvToolbarButton adds glyphs, a caption that can be hidden and a link to an action. The
 * mouse and key release paths hold a QPointer across the click, since a handler may delete the
 * button.
 */
#include "controls/button_3d.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "platform/ui/exception_barrier.h"

namespace qx {

// ---- the common base ---------------------------------------------------------------

TBvCustomButton::TBvCustomButton(QWidget* parent) : TControlOf<QWidget>(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent covers the whole widget, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(115, 17);
}

void TBvCustomButton::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  // Has to follow the store: the overrides read Caption() to rebuild the shortcut.
  CaptionChanged();
  update();
}

void TBvCustomButton::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void TBvCustomButton::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  update();
}

// Setters for properties that only affect drawing. decltype takes the parameter type from the
// field.
#define QX_SETTER(Name, member)                         \
  void TBvCustomButton::Set##Name(decltype(member) v) { \
    if (v == member) return;                            \
    member = v;                                         \
    update();                                           \
  }
QX_SETTER(AlignmentVertical, alignmentVertical_)
QX_SETTER(TextStyle, textStyle_)
QX_SETTER(LightTextStyle, lightTextStyle_)
QX_SETTER(HighlightColor, highlightColor_)
QX_SETTER(ShadowColor, shadowColor_)
QX_SETTER(ShadowDepth, shadowDepth_)
#undef QX_SETTER

void TBvCustomButton::DrawCaption(TCanvas& canvas, TRect r, unsigned flags) {
  canvas.Brush.Style = bsClear;
  canvas.Font = font_;
  TRect measure = r;
  // dtCalcRect only measures. The copy takes any change to the rectangle, so r keeps its place.
  const int h = canvas.DrawText(caption_, measure, dtCenter | dtVCenter | dtWordBreak | dtExpandTabs | dtCalcRect);
  if (alignmentVertical_ == avCenter) {
    // Between 5 and 20 a caption 13 high starts at (5 + 20 - 13) / 2 = 6 and ends at 19.
    r.Top = (r.Top + r.Bottom - h) / 2;
    r.Bottom = r.Top + h;
  } else if (alignmentVertical_ == avBottom) {
    r.Top = r.Bottom - h - 1;
  }
  auto at = [&](int dx, int dy, TColor c) {
    TRect moved{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    canvas.Font.Color = c;
    canvas.DrawText(caption_, moved, flags);
  };
  if (!isEnabled()) {
    // The gray text over a highlight copy one pixel down and right looks etched. Text styles do
    // not apply while disabled.
    at(1, 1, clBtnHighlight);
    at(0, 0, clGrayText);
    return;
  }
  if (textStyle_ == tsRaised || textStyle_ == tsRecessed) {
    // Raised puts the highlight up left and the shadow down right; recessed swaps them. In both,
    // lightTextStyle_ leaves out the copy in shadowColor_.
    const TColor light = textStyle_ == tsRaised ? highlightColor_ : shadowColor_;
    const TColor dark = textStyle_ == tsRaised ? shadowColor_ : highlightColor_;
    if (!(textStyle_ == tsRaised && lightTextStyle_)) at(1, 1, dark);
    if (!(textStyle_ == tsRecessed && lightTextStyle_)) at(-1, -1, light);
  } else if (textStyle_ == tsShadow) {
    if (flags & dtRight)
      at(0, shadowDepth_, shadowColor_);
    else
      at(shadowDepth_, shadowDepth_, shadowColor_);
  }
  // Right-aligned text moves left by the shadow depth, in every text style. With tsShadow the
  // shadow was drawn unshifted across, so it ends at the caption's right edge.
  if (flags & dtRight) {
    r.Left -= shadowDepth_;
    r.Right -= shadowDepth_;
  }
  // Drawn last so that it lies over the shadow and highlight copies.
  at(0, 0, font_.Color);
}

void TBvCustomButton::paintEvent(QPaintEvent*) {
  // Made anew only when the size changes. At least 1 x 1, because an empty QImage is null and
  // cannot be painted on.
  if (image_.size() != size()) image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image_.fill(ToQColor(color_));
  TCanvas canvas(&image_);
  Guarded([&] { Paint(canvas); });
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void TBvCustomButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled()) return;
  setFocus(Qt::MouseFocusReason);
  // pressed_ says whether the button looks pushed, tracking_ whether a left press that began here
  // is still held. They differ while the mouse is dragged outside.
  pressed_ = true;
  tracking_ = true;
  update();
}

void TBvCustomButton::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) return;
  const QPoint p = e->position().toPoint();
  const bool inside = p.x() >= 0 && p.x() <= width() - 1 && p.y() >= 0 && p.y() <= height();
  // Repaints only when the mouse crosses the edge: dragging off lifts the button, dragging back
  // pushes it again.
  if (inside != pressed_) {
    pressed_ = inside;
    update();
  }
}

void TBvCustomButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !tracking_) return;
  // Both flags drop before the click, so a handler that opens a dialog does not leave the button
  // tracking or drawn as pushed.
  tracking_ = false;
  pressed_ = false;
  QPointer<TBvCustomButton> self(this);
  if (rect().contains(e->position().toPoint())) ClickAction();
  if (self) update();
}

void TBvCustomButton::enterEvent(QEnterEvent*) {
  mouseInside_ = true;
  Fire(OnMouseEnter);
  // The derived class decides whether hovering changes its look; for TBvButton that depends on
  // frameFlat_.
  if (RepaintOnHover()) update();
}

void TBvCustomButton::leaveEvent(QEvent*) {
  mouseInside_ = false;
  Fire(OnMouseLeave);
  if (RepaintOnHover()) update();
}

void TBvCustomButton::focusInEvent(QFocusEvent*) { update(); }
void TBvCustomButton::focusOutEvent(QFocusEvent*) { update(); }

void TBvCustomButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

// ---- TBvButton -----------------------------------------------------------------------

TBvButton::TBvButton(QWidget* parent, const std::string& caption) : TBvCustomButton(parent) {
  resize(75, 25);
  SetCaption(caption);
  activeDefault_ = default_;
  // Watches focus across the whole application, because the default role also changes when focus
  // moves between two other widgets.
  focusLink_ =
      QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
}

// Disconnected here because QWidget's destructor can still move the focus, and the lambda would
// then run on a button already partly destroyed.
TBvButton::~TBvButton() { QObject::disconnect(focusLink_); }

// The letter after "&" in the caption clicks the button with Alt held.
void TBvButton::CaptionChanged() {
  // The old shortcut goes first, or its letter would still click the button after the caption
  // changed.
  delete accelerator_;
  accelerator_ = nullptr;
  // "&Save" gives Alt+S. A caption without a marked letter gives an empty sequence and the button
  // gets no shortcut.
  const QKeySequence keys = QKeySequence::mnemonic(ToQ(Caption()));
  if (keys.isEmpty()) return;
  accelerator_ = new QShortcut(keys, this);
  accelerator_->setContext(Qt::WindowShortcut);
  QObject::connect(accelerator_, &QShortcut::activated, this, [this] {
    // Goes to RunClick and not ClickAction, so the shortcut does not toggle a group button.
    if (CanFocus()) RunClick();
  });
}

void TBvButton::FocusMoved(QWidget* now) {
  bool active;
  // A focused button takes the default role for itself; with focus elsewhere or nowhere the role
  // returns to the button with default_ set. With Ok as default and Cancel focused, Return clicks
  // Cancel.
  if (dynamic_cast<TBvButton*>(now) || dynamic_cast<TButton*>(now))
    active = now == this;
  else
    active = default_;
  if (active != activeDefault_) {
    activeDefault_ = active;
    update();
  }
}

void TBvButton::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  update();
}

void TBvButton::SetDefault(bool d) {
  if (d == default_) return;
  default_ = d;
  // Works the role out again at once instead of at the next focus change.
  FocusMoved(QApplication::focusWidget());
  update();
}

void TBvButton::SetGroupIndex(int g) {
  if (g == groupIndex_) return;
  groupIndex_ = g;
  // A button that joins a group while down lifts the member that was down there.
  NotifyGroup();
  update();
}

void TBvButton::SetAllowAllUp(bool a) {
  if (a == allowAllUp_) return;
  allowAllUp_ = a;
  NotifyGroup();
}

void TBvButton::SetDown(bool d) {
  if (groupIndex_ == 0) d = false;
  if (d == down_) return;
  // Without allowAllUp_ a down button cannot be lifted from here. The next member to go down lifts
  // it in GroupButtonPressed, which writes the fields directly.
  if (!d && !allowAllUp_) return;
  down_ = d;
  // Paint takes 3 as stuck down and fills the face with the pattern.
  groupState_ = d ? 3 : 0;
  update();
  if (d) NotifyGroup();
}

void TBvButton::NotifyGroup() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  for (QObject* o : parent->children())
    if (auto* b = dynamic_cast<TBvButton*>(o)) b->GroupButtonPressed(groupIndex_, this);
}

void TBvButton::GroupButtonPressed(int group, TBvButton* sender) {
  if (sender == this || group != groupIndex_ || groupIndex_ == 0) return;
  // The sender has to be down as well, since NotifyGroup also runs when only allowAllUp_ changed.
  if (down_ && sender->down_) {
    down_ = false;
    groupState_ = 0;
    update();
  }
  // The whole group shares one setting. Writing the field avoids another round of notices.
  allowAllUp_ = sender->allowAllUp_;
}

void TBvButton::SetFrameFlat(bool f) {
  if (f == frameFlat_) return;
  frameFlat_ = f;
  update();
}

void TBvButton::SetShowDownPattern(bool s) {
  if (s == showDownPattern_) return;
  showDownPattern_ = s;
  update();
}

void TBvButton::SetShowFocusRect(bool s) {
  if (s == showFocusRect_) return;
  showFocusRect_ = s;
  update();
}

void TBvButton::RunClick() {
  QPointer<TBvButton> self(this);
  // Zero means no modal result. It is set ahead of OnClick, so the handler runs with the form's
  // result already in place.
  if (ModalResult != 0)
    if (TForm* f = OwningForm(this)) f->SetModalResult(ModalResult);
  if (self) Fire(OnClick);
}

void TBvButton::ClickAction() {
  // The toggle precedes the click, so OnClick sees the new Down.
  if (groupIndex_ != 0)
    SetDown(!down_);
  else
    update();
  QPointer<TBvButton> self(this);
  // Makes Paint keep the extra outer frame while the handler runs.
  clicking_ = true;
  RunClick();
  if (self) clicking_ = false;
}

bool TBvButton::DialogKey(int key) {
  // Return belongs to the button holding the default role, Escape to one with cancel_ set. False
  // tells the caller that the key was not used here.
  const bool wanted = (key == Qt::Key_Return && activeDefault_) || (key == Qt::Key_Escape && cancel_);
  if (!wanted || !CanFocus()) return false;
  RunClick();
  return true;
}

void TBvButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && !(e->modifiers() & Qt::AltModifier)) {
    // A held Space sends repeated presses. The first arms the click and the release carries it
    // out.
    if (!e->isAutoRepeat()) {
      spacePending_ = true;
      pressed_ = true;
      update();
    }
    return;
  }
  e->ignore();
}

void TBvButton::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    pressed_ = false;
    QPointer<TBvButton> self(this);
    // A release whose press went to another widget, as when focus arrives with Space held, does
    // not click.
    if (spacePending_) {
      spacePending_ = false;
      ClickAction();
    }
    if (self) update();
    return;
  }
  e->ignore();
}

QImage TBvButton::DownPattern(TColor color) {
  const TColor rgb = ColorToRGB(color);
  // Silver dots would vanish on a silver face, so that one gets gray.
  const TColor dots = rgb == clSilver ? clGray : clSilver;
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, ToQColor((x % 2) == (y % 2) ? dots : rgb).rgb());
  return pattern;
}

void TBvButton::Paint(TCanvas& canvas) {
  TRect r{0, 0, width(), height()};
  TRect captionRect{r.Left + 5, r.Top + 5, r.Right - 5, r.Bottom - 5};
  TRect focusRect{r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4};
  const bool grouped = groupIndex_ != 0;
  const bool isDown = groupState_ == 3 || groupState_ == 2;
  if ((!grouped && pressed_) || (grouped && (isDown || pressed_))) {
    captionRect = {captionRect.Left + 1, captionRect.Top + 1, captionRect.Right + 1, captionRect.Bottom + 1};
    // The focus rectangle moves with the caption only for group buttons.
    if (grouped) focusRect = {focusRect.Left + 1, focusRect.Top + 1, focusRect.Right + 1, focusRect.Bottom + 1};
  }
  // An extra outer frame marks the default or focused button. The next frame starts from the
  // rectangle returned here.
  if (!grouped && (((activeDefault_ || hasFocus()) && !pressed_) || clicking_))
    r = PaintFrameStyleAll(canvas, r, fsFlat);
  // The plain button face uses the standard frame; other colours get one tinted from color_.
  const bool system = color_ == clBtnFace;
  auto frame = [&](TFrameStyle style) {
    r = system ? PaintFrameStyleAll(canvas, r, style) : PaintTintedFrameStyleAll(canvas, r, color_, style);
  };
  if (frameFlat_)
    frame(mouseInside_ ? (pressed_ ? fsButtonDown : fsButtonUp) : fsPopup);
  else if (!grouped)
    frame(pressed_ ? fsButtonDown : fsButtonUp);
  else
    frame(isDown || pressed_ ? fsLowered : fsButtonUp);
  if (grouped && groupState_ == 3 && showDownPattern_) {
    canvas.Brush.Style = bsSolid;
    // Fills what the frame left of r. The pattern is cleared afterwards so that later fills on
    // this canvas stay plain.
    canvas.BrushPattern = DownPattern(color_);
    canvas.FillRect(r);
    canvas.BrushPattern = QImage();
  }
  canvas.Font = font_;
  canvas.Brush.Color = color_;
  const unsigned align = alignment_ == taLeftJustify ? dtLeft : (alignment_ == taRightJustify ? dtRight : dtCenter);
  DrawCaption(canvas, captionRect, align | dtWordBreak | dtExpandTabs);
  if (hasFocus() && showFocusRect_) {
    // Dotted, every other pixel inverted.
    QImage* img = canvas.Image();
    auto invert = [&](int x, int y) {
      // On a very small button the focus rectangle can lie outside the image.
      if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return;
      img->setPixel(x, y, img->pixel(x, y) ^ 0xFFFFFFu);
    };
    for (int x = focusRect.Left; x < focusRect.Right; x += 2) {
      invert(x, focusRect.Top);
      invert(x, focusRect.Bottom - 1);
    }
    // Starts two rows down so that corner pixels inverted by the rows above are not inverted back.
    for (int y = focusRect.Top + 2; y < focusRect.Bottom - 1; y += 2) {
      invert(focusRect.Left, y);
      invert(focusRect.Right - 1, y);
    }
  }
}

// ---- TBvToolbarButton ------------------------------------------------------------------

TBvToolbarButton::TBvToolbarButton(QWidget* parent) : TBvCustomButton(parent) {
  resize(23, 22);
  // Keeps tool-bar buttons out of the Tab order.
  setFocusPolicy(Qt::NoFocus);
}

void TBvToolbarButton::SetGlyph(const QImage& g) {
  glyph_ = g;
  update();
}

void TBvToolbarButton::SetNumGlyphs(int n) {
  numGlyphs_ = std::clamp(n, 1, 4);
  update();
}

void TBvToolbarButton::SetHotGlyph(const QImage& g) {
  hotGlyph_ = g;
  useHotGlyph_ = true;
  // Takes the strip as square images: 64 x 16 holds 4. 80 x 16 would hold 5, more than there are
  // states, and counts as one image. Other proportions leave the count as it was.
  if (g.height() != 0 && g.width() % g.height() == 0) {
    const int n = g.width() / g.height();
    hotNumGlyphs_ = n < 5 ? std::max(n, 1) : 1;
  }
  update();
}

void TBvToolbarButton::SetHotNumGlyphs(int n) {
  n = std::clamp(n, 1, 4);
  if (n == hotNumGlyphs_) return;
  hotNumGlyphs_ = n;
  update();
}

void TBvToolbarButton::SetShowCaption(bool s) {
  if (s == showCaption_) return;
  showCaption_ = s;
  // Hiding empties the base caption, which also removes its shortcut, and showing brings both
  // back. The base setter is called by name because SetCaption would follow showCaption_, which
  // has already changed.
  if (!s) {
    savedCaption_ = Caption();
    TBvCustomButton::SetCaption({});
  } else {
    TBvCustomButton::SetCaption(savedCaption_);
    savedCaption_.clear();
  }
}

void TBvToolbarButton::SetGlyphAbove(bool above) {
  if (above == glyphAbove_) return;
  glyphAbove_ = above;
  update();
}

void TBvToolbarButton::SetFlat(bool f) {
  if (f == flat_) return;
  flat_ = f;
  update();
}

void TBvToolbarButton::SetDown(bool d) {
  if (GroupIndex == 0) d = false;
  if (d == down_) return;
  if (!d && !AllowAllUp) {
    // The last one down of its group stays down.
    bool other = false;
    if (QWidget* parent = parentWidget())
      for (QObject* o : parent->children())
        if (auto* b = dynamic_cast<TBvToolbarButton*>(o); b && b != this && b->GroupIndex == GroupIndex && b->down_)
          other = true;
    if (!other) return;
  }
  down_ = d;
  if (d)
    if (QWidget* parent = parentWidget())
      for (QObject* o : parent->children())
        if (auto* b = dynamic_cast<TBvToolbarButton*>(o); b && b != this && b->GroupIndex == GroupIndex && b->down_) {
          // Written directly, since SetDown would search the group again for each button.
          b->down_ = false;
          b->update();
        }
  update();
}

void TBvToolbarButton::Click() {
  // Toggles first, so the handler or action finds the new Down.
  if (GroupIndex != 0) SetDown(!down_);
  if (OnClick || !actionLink_ || !actionLink_->Execute()) Fire(OnClick);
}

// The letter after "&" in the shown caption clicks the button with Alt held
// while it is enabled and shows on a showing parent; in a group the click
// puts it down.
void TBvToolbarButton::CaptionChanged() {
  delete accelerator_;
  accelerator_ = nullptr;
  const QKeySequence keys = QKeySequence::mnemonic(ToQ(Caption()));
  if (keys.isEmpty()) return;
  accelerator_ = new QShortcut(keys, this);
  accelerator_->setContext(Qt::WindowShortcut);
  QObject::connect(accelerator_, &QShortcut::activated, this, [this] {
    if (isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible()) Click();
  });
}

void TBvToolbarButton::SetCaption(const std::string& c) {
  if (showCaption_)
    TBvCustomButton::SetCaption(c);
  else
    savedCaption_ = c;
}

void TBvToolbarButton::SetAction(TAction* a) {
  if (a == Action()) return;
  if (!a) {
    // The link's destructor takes it off the action's list. What the button took over from the
    // action stays.
    actionLink_.reset();
    return;
  }
  if (!actionLink_) actionLink_ = std::make_unique<TBvToolbarButtonActionLink>(this);
  actionLink_->SetAction(a);
  ActionChange(false);
}

QImage TBvToolbarButton::ActionGlyph(const TImageList& images, int index) {
  constexpr QRgb kTransparent = qRgb(255, 0, 255);
  QImage g(std::max(images.Width, 1), std::max(images.Height, 1), QImage::Format_ARGB32);
  g.fill(kTransparent);
  images.Draw(g, 0, 0, index);
  // The magenta left around the picture lets the face show through.
  for (int y = 0; y < g.height(); ++y) {
    // The comparison is exact, so pure magenta within the picture turns transparent too.
    auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
    for (int x = 0; x < g.width(); ++x)
      if (line[x] == kTransparent) line[x] = qRgba(255, 0, 255, 0);
  }
  return g;
}

void TBvToolbarButton::ActionChange(bool checkDefaults) {
  TAction* a = Action();
  if (!a) return;
  // Both captions are kept, because SetCaption below overwrites the shown or the hidden one
  // depending on showCaption_.
  const std::string remembered = Caption();
  const std::string rememberedHidden = savedCaption_;
  if (!checkDefaults || remembered.empty()) SetCaption(a->Caption());
  if (!checkDefaults || isEnabled()) setEnabled(a->Enabled());
  if (!checkDefaults || Hint().empty()) SetHint(a->Hint());
  if (!checkDefaults || Visible()) setVisible(a->Visible());
  // An index of -1 or past the end of the list leaves the present glyph alone.
  if (const TImageList* images = a->Images(); images && a->ImageIndex() >= 0 && a->ImageIndex() < images->Count()) {
    glyph_ = ActionGlyph(*images, a->ImageIndex());
    numGlyphs_ = 1;
    update();
  }
  if (IgnoreActionCaption) {
    SetCaption(remembered);
    // With the caption hidden, the SetCaption above put the shown, empty caption into
    // savedCaption_, so the hidden one has to be restored.
    if (!showCaption_) savedCaption_ = rememberedHidden;
  }
  // SetDown forces a button with GroupIndex 0 up, so a checked action shows only on a grouped
  // button.
  if (!checkDefaults || !down_) SetDown(a->Checked());
}

bool TBvToolbarButtonActionLink::IsCheckedLinked() const { return Action() && Action()->Checked() == client_->Down(); }

void TBvToolbarButtonActionLink::SetChecked(bool checked) {
  // Runs before the action stores the value. A button that is not linked is passed over here, but
  // Changed follows and sets Down through ActionChange in either case.
  if (IsCheckedLinked()) client_->SetDown(checked);
}

void TBvToolbarButtonActionLink::Changed() { client_->ActionChange(false); }

void TBvToolbarButton::mousePressEvent(QMouseEvent* e) {
  if (useHotGlyph_) hotPending_ = true;
  TBvCustomButton::mousePressEvent(e);
}

void TBvToolbarButton::enterEvent(QEnterEvent* e) {
  TBvCustomButton::enterEvent(e);
  if (!useHotGlyph_) return;
  if (hotPending_) {
    hotPending_ = false;
  } else {
    hotPending_ = true;
    // The normal glyph is put aside together with its image count for leaveEvent to restore.
    savedGlyph_ = glyph_;
    savedNumGlyphs_ = numGlyphs_;
    glyph_ = hotGlyph_;
    numGlyphs_ = hotNumGlyphs_;
  }
  update();
}

void TBvToolbarButton::leaveEvent(QEvent* e) {
  TBvCustomButton::leaveEvent(e);
  // Real counts run from 1 to 4, so 0 means nothing is put aside. Zeroing it below keeps a second
  // leave from restoring an old glyph.
  if (useHotGlyph_ && savedNumGlyphs_ != 0) {
    glyph_ = savedGlyph_;
    numGlyphs_ = savedNumGlyphs_;
    savedNumGlyphs_ = 0;
  }
  hotPending_ = false;
  update();
}

void TBvToolbarButton::Paint(TCanvas& canvas) {
  TRect r{0, 0, width(), height()};
  const bool showDown = pressed_ || down_;
  // A flat button shows its frame only under the mouse or while down.
  if (!flat_ || mouseInside_ || showDown) r = PaintFrameStyleAll(canvas, r, showDown ? fsStatus : fsPopup);
  // The image for the state: up, disabled, down, stuck down.
  int index = 0;
  if (!isEnabled())
    index = 1;
  else if (pressed_)
    index = 2;
  else if (down_)
    index = 3;
  // A glyph without an image for the state shows its first: with 2 images a pressed button asks
  // for index 2 and gets 0.
  if (index >= numGlyphs_) index = 0;
  const int shift = showDown ? 1 : 0;
  const std::string& caption = Caption();
  int glyphWidth = 0, glyphHeight = 0;
  if (!glyph_.isNull()) {
    glyphWidth = glyph_.width() / numGlyphs_;
    glyphHeight = glyph_.height();
    // A 64 x 16 glyph with 4 images has parts 16 wide, and index 2 starts at x = 32.
    const QImage part = glyph_.copy(index * glyphWidth, 0, glyphWidth, glyphHeight);
    int x = (width() - glyphWidth) / 2, y = (height() - glyphHeight) / 2;
    if (!caption.empty()) {
      if (glyphAbove_)
        y = r.Top + 2;
      else
        x = r.Left + 3;
    }
    canvas.Draw(x + shift, y + shift, part);
  }
  if (!caption.empty()) {
    // Text moves with the glyph by one pixel when down, and its area then starts beyond the glyph.
    TRect text{r.Left + shift, r.Top + shift, r.Right + shift, r.Bottom + shift};
    if (glyphAbove_)
      text.Top += glyphHeight + 2;
    else
      text.Left += glyphWidth + 4;
    DrawCaption(canvas, text, dtCenter | dtSingleLine | dtVCenter);
  }
}

}  // namespace qx
