// How a skinned graphic button paints a face: the face index, background,
// picture with its shadow or disabled look, the caption in relief, the focus
// mark, the bevel of its look and the cache of finished faces.
#include <QPainter>

#include "skin/graphic_button.h"

namespace qx::skin {

// The case wins over the flags, and among the flags focus comes before default and default before
// hover: a focused button under the pointer gives 4, not 1. The results run from 0 to 6, and
// DrawFace uses them as column numbers in a cache seven faces wide, so a new face needs a wider
// cache too.
int FaceIndexOf(int state, bool focusLook, bool defaultLook, bool fsDefaultSet, bool mouseInside, bool hotLook) {
  switch (state) {
    case 1: return 5;
    case 2: return 2;
    case 4: return 6;
    default: break;
  }
  if (focusLook) return 4;
  if (defaultLook && fsDefaultSet) return 3;
  if (mouseInside && hotLook) return 1;
  return 0;
}

// Above zero the setting is the distance from the near edge, zero centres, and below zero it
// counts back from the far edge. With a client of 100 and a size of 20, 0 gives 40 and -5 gives
// 75, which leaves five pixels free. A picture larger than the client starts at a negative place
// when centred.
int PlacePicture(int setting, int client, int size) {
  if (setting > 0) return setting;
  if (setting == 0) return (client - size) / 2;
  return setting + client - size;
}

// The rings are listed from the outside in, and DrawFrame draws them in that order, each inside
// the one before. Pressed and latched both arrive as down; bsAuto and bsWin31 alone also tell them
// apart.
std::vector<TBevelRing> BevelRings(ToxBtnStyle look, bool down, bool pressed, bool /*value*/, bool frame, bool hot,
                                   bool enabled, bool autoShade, const TBevelColors& c) {
  std::vector<TBevelRing> r;
  const TBevelRing outline{c.Dark, c.Dark};
  switch (look) {
    case bsAuto:
    case bsWin31:
      r.push_back(outline);
      // The default frame is a second outline, so an upright face has three rings without it and
      // four with it. The focus mark in DrawFace is set in to match.
      if (frame) r.push_back(outline);
      if (down) {
        // The shadow line along the top and left: twice while pressed, once
        // while only latched (value).
        r.push_back({c.Shadow, clNone});
        // The third member becomes the ring's Grow flag, which makes DrawFrame draw this ring on a
        // rectangle one pixel larger at the right and bottom.
        if (pressed) r.push_back({c.Shadow, clNone, autoShade});
      } else {
        r.push_back({c.Highlight, c.Shadow});
        r.push_back({c.Highlight, c.Shadow});
      }
      break;
    case bsWin95:
      if (down) {
        // With the default frame a pressed face goes flat, the same shadow on all four sides;
        // without it the face looks sunken, dark above and light below.
        if (frame) {
          r.push_back(outline);
          r.push_back({c.Shadow, c.Shadow});
        } else {
          r.push_back({c.Dark, c.Highlight});
          r.push_back({c.Shadow, c.Light});
        }
      } else {
        if (frame) r.push_back(outline);
        r.push_back({c.Highlight, c.Dark});
        r.push_back({c.Light, c.Shadow});
      }
      break;
    case bsInset:
      r.push_back({c.Shadow, c.Highlight});
      r.push_back(outline);
      if (down)
        r.push_back({c.Shadow, clNone});
      else
        r.push_back({c.Highlight, frame ? c.Dark : c.Shadow});
      break;
    case bsDarkBevel:
      if (down) {
        r.push_back({c.Shadow, c.Highlight});
        r.push_back({c.Dark, c.Shadow});
      } else {
        r.push_back({c.Shadow, c.Dark});
        r.push_back({c.Highlight, frame ? c.Dark : c.Shadow});
      }
      break;
    case bsSpeed:
      if (down) {
        r.push_back({c.Dark, c.Highlight});
        r.push_back({c.Shadow, c.Light});
      } else {
        r.push_back({c.Highlight, c.Dark});
        r.push_back({c.Light, c.Shadow});
      }
      break;
    // A flat look: at rest there is no ring at all. The default frame or the pointer raises one,
    // on an enabled button only, while a button that is down shows its ring even when disabled.
    case bsWin97:
      if (down) {
        if (frame) {
          r.push_back(outline);
          r.push_back({c.Shadow, c.Shadow});
        } else {
          r.push_back({c.Shadow, c.Highlight});
        }
      } else if ((frame || hot) && enabled) {
        if (frame) r.push_back(outline);
        r.push_back({c.Highlight, c.Shadow});
      }
      break;
    // No rings, so the face rectangle is not narrowed. For bsShaped the relief follows the
    // picture's outline instead and is drawn by DrawPicture.
    case bsBorderless:
    case bsShaped: break;
  }
  return r;
}

namespace {
// A picture one pixel high counts as none. ChoosePicture asks this of the down and disabled
// pictures; the other two are tested for null only, and DrawPicture then skips one that is too
// low.
bool Usable(const QImage& p) { return !p.isNull() && p.height() > 1; }

// The checkered face of a latched toggle: white on every pixel whose row and
// column have the same parity, the rest left alone.
void DrawDither(TCanvas& c, const TRect& face) {
  for (int y = face.Top; y < face.Bottom; ++y)
    for (int x = face.Left; x < face.Right; ++x)
      if (((x - face.Left) & 1) == ((y - face.Top) & 1)) c.SetPixel(x, y, clWhite);
}

// The mask alone decides which pixels are written, since the conversion drops any alpha; the
// target keeps its own pixels elsewhere.
void DrawTransparent(TCanvas& c, int x, int y, const QImage& pic, const QImage& mask, bool grey) {
  const QImage src = pic.convertToFormat(QImage::Format_RGB32);
  for (int py = 0; py < src.height(); ++py)
    for (int px = 0; px < src.width(); ++px) {
      if (!MaskInk(mask, px, py)) continue;
      TColor col = FromQColor(QColor(src.pixel(px, py)));
      if (grey) {
        // The plain mean of the three parts, so pure red (255, 0, 0) becomes 85.
        const int g = (RedOf(col) + GreenOf(col) + BlueOf(col)) / 3;
        col = RGBColor(g, g, g);
      }
      c.SetPixel(x + px, y + py, col);
    }
}
}  // namespace

int ToxCustomGraphicButton::FaceIndex() const {
  // Disabled hides any press. DrawFace works out the same state but takes the press from its
  // argument instead of paintState_, so a change to this order belongs in both.
  const int state = !isEnabled() ? 1 : paintState_ == 2 ? 2 : paintState_ == 4 ? 4 : 0;
  return FaceIndexOf(state, focusLook_, defaultLook_, (FocusStyle & fsDefault) != 0, mouseInside_, HotLook());
}

// The result points into the button's own pictures or the shared list, so it holds only until
// those change. The last fallback may be a null image, which is why callers test isNull as well as
// the pointer.
const QImage* ToxCustomGraphicButton::ChoosePicture(int state) const {
  // A valid index into the list wins over every state picture, the disabled one included. An index
  // outside the list falls through to the button's own pictures.
  if (images_ && imageIndex_ >= 0 && imageIndex_ < static_cast<int>(images_->size()))
    return &(*images_)[static_cast<std::size_t>(imageIndex_)];
  const QImage* pic = nullptr;
  if ((state == 2 || value_) && Usable(picDown_))
    pic = &picDown_;
  else if ((mouseInside_ || focusLook_) && !picOver_.isNull())
    pic = &picOver_;
  else if (!picUp_.isNull())
    pic = &picUp_;
  else
    pic = &picOver_;
  if (!isEnabled() && Usable(picDisabled_)) pic = &picDisabled_;
  return pic;
}

// Sets pictureRect_, from which the shadow, the disabled look and DrawPicture all take their
// place, so it has to run before them. Without a picture the rectangle is empty.
void ToxCustomGraphicButton::LayoutPicture(const QImage* pic) {
  int w = 0, h = 0;
  if (pic && !pic->isNull()) {
    w = (options_ & oxbSmallIcons) ? std::min(16, pic->width()) : pic->width();
    h = (options_ & oxbSmallIcons) ? std::min(16, pic->height()) : pic->height();
  }
  const int x = PlacePicture(pictureX_, width(), w), y = PlacePicture(pictureY_, height(), h);
  pictureRect_ = TRect{x, y, x + w, y + h};
}

// Sets textRect_ and returns the flags the text was measured with; DrawCaption needs both to draw
// the same lines in the same place. It measures with the canvas's font, so name, weight and angle
// must be set before the call.
unsigned ToxCustomGraphicButton::LayoutText(TCanvas& c, bool selected) {
  const std::string caption = Caption();
  if (caption.empty()) {
    textRect_ = TRect{};
    return 0;
  }
  int shift = 0;
  // The caption moves two pixels while pressed and one while latched. The fsShadow relief stays
  // where it is, because DrawCaption lengthens its shadow instead.
  if (font3D_ != fsShadow) shift = selected ? 2 : (value_ ? 1 : 0);
  TRect r{0, 0, width(), height()};
  unsigned format = dtSingleLine | dtCenter;
  std::string text = caption;
  if (textAngle_ != 0) {
    format = 0;
  } else if (multiLine_) {
    // The offset also narrows the width at which lines wrap: 10 or -10 on a button 100 wide leaves
    // 90, and the sign picks left or right alignment.
    if (textX_ >= 1) {
      format = dtWordBreak;
      r.Right -= textX_;
    } else if (textX_ < 0) {
      format = dtWordBreak | dtRight;
      r.Right += textX_;
    } else {
      format = dtWordBreak | dtCenter;
      r.Right -= 2;
    }
    CaptionToLines(text);
  }
  TRect m = r;
  // A turned caption gets a square with the longer measure as its side, so 60 by 12 becomes 60 by
  // 60. DrawCaption anchors the text at the middle of that square.
  if (textAngle_ != 0) {
    m.Right = m.Left + c.TextWidth(text);
    m.Bottom = m.Top + c.TextHeight(text);
    const int side = std::max(m.Width(), m.Height());
    m.Right = m.Left + side;
    m.Bottom = m.Top + side;
  } else {
    // With dtCalcRect nothing is drawn; the call only fits m to the text.
    c.DrawText(text, m, format | dtCalcRect);
  }
  // Two pixels of room at each side and one above and below. Text 40 wide on a button 100 wide
  // makes w 44, which starts at 28 when centred and at 51 with textX_ at -5.
  int w = m.Width() + 4, h = m.Height() + 2;
  int left = textX_ == 0 ? (width() - w) / 2 : textX_ < 0 ? width() + textX_ - w : textX_;
  int top = textY_ == 0 ? (height() - h) / 2 : textY_ < 0 ? height() + textY_ - h : textY_;
  textRect_ = TRect{left + shift, top + shift, left + shift + w, top + shift + h};
  return format;
}

void ToxCustomGraphicButton::DrawBackground(TCanvas& c, const TRect& face) {
  PaintBackground(c, face, background_.Style(), background_.Style() == oxbClear ? color_ : FaceColor(),
                  background_.Picture(), &background_.GradientPainter());
  // The checkered pattern marks a latched toggle only while the pointer is elsewhere, and it has
  // to come before text and picture, which go on top.
  if (background_.DitherDown && value_ && !mouseInside_) DrawDither(c, face);
}

// Draws the same text up to three times: the shifted copies first, the real colour last so that it
// covers them.
void ToxCustomGraphicButton::DrawCaption(TCanvas& c, unsigned format, bool selected) {
  if (font3D_ == fsNone || Caption().empty()) return;
  TColor t = font_.Color;
  TFontStyle relief = font3D_;
  // A disabled caption takes a fixed grey and the inset relief whatever font3D_ says, except
  // fsNone, which has already returned.
  if (!isEnabled()) {
    t = static_cast<TColor>(0x808080);
    relief = fsInset;
  }
  TColor hi = highlight_, sh = shadow_;
  // Text needs one solid colour, so a shade code is worked out once against the face colour.
  if (IsShadeCode(hi)) hi = ShadeColor(FaceColor(), ShadeDelta(hi));
  if (IsShadeCode(sh)) sh = ShadeColor(FaceColor(), ShadeDelta(sh));
  std::string text = Caption();
  if (multiLine_) CaptionToLines(text);
  const TBrush savedBrush = c.Brush;
  // A clear brush keeps each copy from painting a box over the copy drawn before it.
  c.Brush.Style = bsClear;
  auto at = [&](int dx, int dy, TColor col) {
    c.Font.Color = col;
    if (textAngle_ != 0) {
      c.TextAlign = txCenter | txBaseline;
      c.TextOut((textRect_.Left + textRect_.Right) / 2 + dx, (textRect_.Top + textRect_.Bottom) / 2 + dy, text);
    } else {
      TRect r{textRect_.Left + dx, textRect_.Top + dy, textRect_.Right + dx, textRect_.Bottom + dy};
      c.DrawText(text, r, format);
    }
  };
  switch (relief) {
    case fsNone: break;
    case fsNormal: at(0, 0, t); break;
    case fsRaised:
      at(-1, -1, hi);
      at(0, 0, t);
      break;
    case fsInset:
      at(1, 1, hi);
      at(0, 0, t);
      break;
    case fsRidged:
      at(1, 1, sh);
      at(-1, -1, hi);
      at(0, 0, t);
      break;
    case fsGrooved:
      at(-1, -1, sh);
      at(1, 1, hi);
      at(0, 0, t);
      break;
    case fsShadow:
      at(selected ? 4 : 2, selected ? 4 : 2, sh);
      at(0, 0, t);
      break;
  }
  c.Brush = savedBrush;
  // The turned text changed the alignment; DrawText and later drawing count on left and top.
  c.TextAlign = txLeft | txTop;
}

// Narrows face ring by ring, so the caller gets back what is left inside the bevel. A combo calls
// this twice, and lastRings_ then holds the rings of the body followed by those of the arrow.
void ToxCustomGraphicButton::DrawFrame(TCanvas& c, TRect& face, bool frame, bool pressed) {
  const bool down = pressed || value_;
  const bool hot = mouseInside_ && HotLook();
  const auto rings = BevelRings(effective_, down, pressed, value_, frame, hot, isEnabled(), borderColors_ == oxbAutoShade,
                                BevelColors());
  for (const auto& ring : rings) {
    lastRings_.push_back(ring);
    if (ring.Grow) {
      // The extra pixel at the right and bottom is taken off again after drawing, so it affects
      // this ring and not the place of the next one.
      TRect g{face.Left, face.Top, face.Right + 1, face.Bottom + 1};
      DrawFrame3D(c, g, ring.TopLeft, 1, ring.BottomRight);
      face = TRect{g.Left, g.Top, g.Right - 1, g.Bottom - 1};
    } else {
      DrawFrame3D(c, face, ring.TopLeft, 1, ring.BottomRight);
    }
  }
}

// Paints the strips outside the face in the colour of the window behind the button. It runs after
// the frame and before the picture, so a picture reaching into an inset stays visible. Without an
// owner or its parent the strips are left as they are.
void ToxCustomGraphicButton::FillInsets(TCanvas& c) {
  QWidget* owner = ownerButton_.data();
  if (!owner || !owner->parentWidget()) return;
  const TColor col = FromQColor(owner->parentWidget()->palette().color(QPalette::Window));
  const int w = width(), h = height();
  if (inset_.Left()) FillOrShade(c, TRect{0, 0, inset_.Left(), h}, col);
  if (inset_.Top()) FillOrShade(c, TRect{0, 0, w, inset_.Top()}, col);
  if (inset_.Right()) FillOrShade(c, TRect{w - inset_.Right(), 0, w, h}, col);
  if (inset_.Bottom()) FillOrShade(c, TRect{0, h - inset_.Bottom(), w, h}, col);
}

void ToxCustomGraphicButton::DrawPicture(TCanvas& c, const QImage* pic, const QImage& mask, bool selected) {
  if (!pic || pic->height() <= 1) return;
  int x = pictureRect_.Left, y = pictureRect_.Top;
  const bool hot = mouseInside_ && HotLook();
  // Without effects the picture is drawn whole: no mask, no greying and no movement when pressed.
  if (options_ & oxbNoPicEffects) {
    if (pic->height() >= 2) c.Draw(x, y, *pic);
    return;
  }
  // A shadow in the button's own colour does not show, so the picture itself moves to mark the
  // press. With a visible shadow it stands still and DrawFace varies the shadow's distance
  // instead.
  if (shadowColor_ == color_) {
    if (selected) x += 2, y += 2;
    else if (value_) x += 1, y += 1;
  } else if (effective_ == bsBorderless) {
    // Hover lifts the picture by one pixel and a press lowers it by two, so a hot pressed picture
    // ends one pixel down and right.
    if (hot) x -= 1, y -= 1;
    if (selected) x += 2, y += 2;
    else if (value_) x += 1, y += 1;
  } else if (effective_ == bsShaped) {
    // A relief around the picture's outline: outer pair when hot, latched or
    // focused, inner pair always; sunken while down.
    const int d = (selected || value_) ? -1 : 1;
    if (selected || value_) x += 2, y += 2;
    // Draws the picture's silhouette in one colour, shifted from its resting place. The picture
    // drawn last covers all but the rim. A shade code tints what lies beneath instead of painting
    // over it.
    auto edge = [&](TColor col, int shift) {
      if (IsShadeCode(col)) {
        ShadeMaskEdge(c, pictureRect_.Left + shift, pictureRect_.Top + shift, shift, ShadeDelta(col), mask);
        return;
      }
      const TColor saved = c.Font.Color;
      c.Font.Color = col;
      DrawMask(c, pictureRect_.Left + shift, pictureRect_.Top + shift, mask);
      c.Font.Color = saved;
    };
    const bool outer = hot || value_ || focusLook_;
    // The outer pair goes first so that the inner pair covers its near half. With d at 1 the dark
    // edge lies at +2 and the light one at -2; down turns d to -1 and swaps the sides.
    if (outer) {
      edge(dark_, 2 * d);
      edge(highlight_, -2 * d);
    }
    edge(shadow_, d);
    edge(outer ? light_ : highlight_, -d);
  }
  const bool frameDrawn = (focusLook_ || defaultLook_) && (FocusStyle & fsDefault);
  // A greyed picture gets its colours back under the pointer, with focus or with the default
  // frame.
  const bool grey = grayed_ && !hot && !focusLook_ && !frameDrawn;
  DrawTransparent(c, x, y, *pic, mask, grey);
}

// Composes one face in layers, from background and shadow through caption and frame to the
// picture, or copies a finished one from the cache. Every face but a clear one is built in its own
// image and copied over at the end, so the target never shows it half drawn.
void ToxCustomGraphicButton::DrawFace(TCanvas& target, bool selected) {
  const int state = !isEnabled() ? 1 : selected ? 2 : paintState_ == 4 ? 4 : 0;
  const int index = FaceIndexOf(state, focusLook_, defaultLook_, (FocusStyle & fsDefault) != 0, mouseInside_, HotLook());
  const bool clear = background_.Style() == oxbClear;
  const int w = std::max(1, width()), h = std::max(1, height());
  const bool caching = (options_ & oxbCacheImages) && !clear;
  // Each face owns one column: index 4 at a width of 80 starts at 320. The test knows only index
  // and size, so a changed caption, colour or latch needs cachedFaces_ cleared. A hit leaves
  // pictureRect_, textRect_ and lastRings_ as the last composed face set them.
  if (caching && (cachedFaces_ & (1u << index)) && faceCache_.width() == 7 * w && faceCache_.height() == h) {
    QPainter p(target.Image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), faceCache_, QRect(index * w, 0, w, h));
    return;
  }
  ++compositions_;
  lastRings_.clear();
  QImage work;
  TCanvas own;
  TCanvas* c = &target;
  // A clear button lets what is already on the target show through, so it draws straight onto it
  // and is not cached.
  if (!clear) {
    work = QImage(w, h, QImage::Format_RGB32);
    work.fill(Qt::white);
    own.SetTarget(&work);
    c = &own;
  }
  const QImage* pic = ChoosePicture(state);
  const QImage mask = (pic && !pic->isNull()) ? MakeMask(*pic) : QImage();
  LayoutPicture(pic);
  TRect face{inset_.Left(), inset_.Top(), w - inset_.Right(), h - inset_.Bottom()};
  DrawBackground(*c, face);
  const bool usableDisabled = Usable(picDisabled_);
  if (!(options_ & oxbNoPicEffects) && pic && !mask.isNull()) {
    if (isEnabled()) {
      if ((!grayed_ || mouseInside_) && effective_ != bsShaped && shadowColor_ != color_ && shadowColor_ != clNone) {
        // The shadow grows with the press: two pixels at rest, three latched, four pressed, and
        // two in each case for bsBorderless. It is drawn here so that the picture later covers it.
        const int k = effective_ == bsBorderless ? 2 : selected ? 4 : value_ ? 3 : 2;
        if (IsShadeCode(shadowColor_)) {
          ShadeMask(*c, pictureRect_.Left + k, pictureRect_.Top + k, ShadeDelta(shadowColor_), mask);
        } else {
          const TColor saved = c->Font.Color;
          c->Font.Color = shadowColor_;
          DrawMask(*c, pictureRect_.Left + k, pictureRect_.Top + k, mask);
          c->Font.Color = saved;
        }
      }
    } else if (!usableDisabled) {
      // With no disabled picture the look is embossed from the mask alone: highlight one pixel
      // down and right, shadow one up and left, the button's colour between them on top. The
      // picture itself is left out further down.
      const int b = selected ? 2 : value_ ? 1 : 0;
      const TColor saved = c->Font.Color;
      c->Font.Color = highlight_;
      DrawMask(*c, pictureRect_.Left + b + 1, pictureRect_.Top + b + 1, mask);
      c->Font.Color = shadow_;
      DrawMask(*c, pictureRect_.Left + b - 1, pictureRect_.Top + b - 1, mask);
      c->Font.Color = color_;
      DrawMask(*c, pictureRect_.Left + b, pictureRect_.Top + b, mask);
      c->Font.Color = saved;
    } else {
      DrawTransparent(*c, pictureRect_.Left, pictureRect_.Top, *pic, mask, false);
    }
  }
  c->Font = font_;
  // The weight follows focus here, so the style also takes bold away from a font that has it. This
  // comes before LayoutText, because bold text is wider.
  if (FocusStyle & fsBoldFont) {
    if (focusLook_ || defaultLook_)
      c->Font.Style |= fsBold;
    else
      c->Font.Style &= ~static_cast<TFontStyles>(fsBold);
  }
  // Orientation counts tenths of a degree, so 90 becomes 900.
  if (textAngle_ != 0) c->Font.Orientation = textAngle_ * 10;
  const unsigned format = LayoutText(*c, selected);
  const TRect client{0, 0, w, h};
  if (focusLook_) {
    if ((FocusStyle & fsText) && textAngle_ == 0 && !Caption().empty()) {
      // A turned caption has no fitting rectangle for the mark, so it gets the outline instead.
      c->DrawFocusRect(textRect_);
    } else if ((FocusStyle & fsOutline) || ((FocusStyle & fsText) && textAngle_ != 0)) {
      int inset = 0;
      // The mark stands just inside the bevel: bsWin31 has four rings with the default frame,
      // hence 5, and three without, hence 4.
      if (effective_ == bsWin31) inset = (FocusStyle & fsDefault) ? 5 : 4;
      else if (effective_ == bsWin95 || effective_ == bsWin97 || effective_ == bsInset) inset = 4;
      else if (effective_ == bsDarkBevel) inset = 3;
      TRect f{client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset};
      if (selected && (effective_ == bsWin31 || effective_ == bsInset)) f = TRect{f.Left + 1, f.Top + 1, f.Right + 1, f.Bottom + 1};
      c->DrawFocusRect(f);
    }
  }
  DrawCaption(*c, format, selected);
  const bool frame = (focusLook_ || defaultLook_) && (FocusStyle & fsDefault);
  if (type_ == oxbCombo) {
    TRect arrow = face;
    // The arrow takes the right 14 pixels. On a face from 0 to 100 the body ends at 86, or at 87
    // while either part is down; the arrow's frame is drawn second and wins the shared column.
    arrow.Left = face.Right - 14;
    TRect main = face;
    main.Right = face.Right - 14 + ((selected != (state == 4)) ? 1 : 0);
    const int d = state == 4 ? 0 : -1;
    const int aw = arrow.Width();
    const TBrush savedBrush = c->Brush;
    const TPen savedPen = c->Pen;
    c->Brush.Style = bsSolid;
    c->Brush.Color = clBtnText;
    c->Pen.Color = clBtnText;
    const int mid = arrow.Bottom / 2 + d;
    // At rest d is -1, so a press moves the arrow one pixel right and down. For an arrow part from
    // 86 to 100 with its bottom at 30, the corners at rest are (89, 14) and (95, 14), with the tip
    // at (92, 17).
    c->Polygon({{arrow.Left + aw / 3 + d, mid}, {arrow.Right - aw / 3 + d, mid}, {arrow.Left + aw / 2 + d, mid + aw / 4}});
    c->Brush = savedBrush;
    c->Pen = savedPen;
    DrawFrame(*c, main, frame, selected);
    DrawFrame(*c, arrow, frame, state == 4);
  } else {
    DrawFrame(*c, face, frame, selected);
  }
  FillInsets(*c);
  if (pic && (isEnabled() || (options_ & oxbNoPicEffects))) DrawPicture(*c, pic, mask, selected);
  if (clear) return;
  if (caching) {
    // Another size drops all the stored faces. The new image starts with undefined pixels, and the
    // cleared bits keep them from being shown.
    if (faceCache_.width() != 7 * w || faceCache_.height() != h) {
      faceCache_ = QImage(7 * w, h, QImage::Format_RGB32);
      cachedFaces_ = 0;
    }
    {
      QPainter p(&faceCache_);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(index * w, 0, work);
    }
    cachedFaces_ |= 1u << index;
  }
  QPainter p(target.Image());
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, work);
}

}  // namespace qx::skin
