// The decorator's painting: the caption metrics of the border style, the
// caption image composed off screen (background, icon, text with its
// effect, caption buttons), and the 3-D effects over the caption bar and the
// frame.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "skin/form_decorator.h"

namespace qx::skin {

// ---- the canvas painter --------------------------------------------------------

int TCanvasCaptionPainter::TextWidth(const std::string& text) {
  // The painter's Font is copied to the canvas before each measurement, as TextOut does before
  // drawing, so a caller changes only Font and the width it gets fits the text drawn later.
  canvas_.Font = Font;
  return canvas_.TextWidth(text);
}

int TCanvasCaptionPainter::TextHeight(const std::string& text) {
  canvas_.Font = Font;
  return canvas_.TextHeight(text);
}

void TCanvasCaptionPainter::FillRect(const TRect& r, TColor c) {
  canvas_.Brush.Style = bsSolid;
  canvas_.Brush.Color = c;
  canvas_.FillRect(r);
}

void TCanvasCaptionPainter::Gradient(TGradient& g, const TRect& r) { g.Draw(canvas_, r); }

void TCanvasCaptionPainter::Icon(int x, int y, int width, int height, const QImage& icon) {
  // With a null icon the background stays as painted; RenderCaption still moves the text past the
  // icon's place.
  if (icon.isNull()) return;
  canvas_.StretchDraw({x, y, x + width, y + height}, icon);
}

void TCanvasCaptionPainter::TextOut(int x, int y, const std::string& text) {
  canvas_.Font = Font;
  // The clear brush lets the gradient show between the letters. It goes back to solid afterwards,
  // so that the clear style does not stay on the canvas.
  canvas_.Brush.Style = bsClear;
  canvas_.TextOut(x, y, text);
  canvas_.Brush.Style = bsSolid;
}

void TCanvasCaptionPainter::Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) {
  DrawFrame3D(canvas_, r, topLeft, width, bottomRight);
}

void TCanvasCaptionPainter::Line(int x1, int y1, int x2, int y2, TColor c) {
  canvas_.Pen.Color = c;
  canvas_.MoveTo(x1, y1);
  canvas_.LineTo(x2, y2);
}

void TCanvasCaptionPainter::StretchPicture(const TRect& r, const QImage& picture) { canvas_.StretchDraw(r, picture); }

void TCanvasCaptionPainter::CenteredText(const TRect& r, const std::string& text) {
  canvas_.Font = Font;
  canvas_.Brush.Style = bsClear;
  // The area is passed to DrawText as a copy, because r is const and the canvas takes its own box.
  TRect box = r;
  canvas_.DrawText(text, box, dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
  canvas_.Brush.Style = bsSolid;
}

// ---- metrics ------------------------------------------------------------------------

void ToxForm::ReadSystemMetrics() {
  const TFrameMetrics& m = FrameMetrics();
  // System gradients count only above 8 bits per pixel. With fewer colours the gradients end in
  // the plain caption colours, as they do when the system has no gradient captions.
  const bool moreColours = m.ScreenBitsPerPixel > 8;
  if (m.SystemGradientCaptions && moreColours) {
    activeGradient_.SetEndColor(clGradientActiveCaption);
    inactiveGradient_.SetEndColor(clGradientInactiveCaption);
  } else {
    activeGradient_.SetEndColor(clActiveCaption);
    inactiveGradient_.SetEndColor(clInactiveCaption);
  }
  activeGradient_.Build();
  TFormBorderStyle border = form_->BorderStyle();
  // An MDI child gets the sizeable frame's measures whatever border style it has.
  if (form_->FormStyle() == fsMDIChild) border = bsSizeable;
  if (m.NewStyleControls) {
    menuHeight_ = m.MenuHeight;
    const TFont* font = nullptr;
    switch (border) {
      // No border means no new measures: the sizes keep their last values, and font stays null, so
      // the caption font is kept as well.
      case bsNone: break;
      case bsSingle:
      case bsDialog:
        frameWidth_ = m.CxDlgFrame;
        frameHeight_ = m.CyDlgFrame;
        captionHeight_ = m.CaptionHeight;
        captionButtonWidth_ = m.CaptionWidth;
        font = &m.CaptionFont;
        break;
      case bsSizeable:
        frameWidth_ = m.CxFrame;
        frameHeight_ = m.CyFrame;
        captionHeight_ = m.CaptionHeight;
        captionButtonWidth_ = m.CaptionWidth;
        font = &m.CaptionFont;
        break;
      case bsToolWindow:
        frameWidth_ = m.CxDlgFrame;
        frameHeight_ = m.CyDlgFrame;
        captionHeight_ = m.SmCaptionHeight;
        captionButtonWidth_ = m.SmCaptionWidth;
        font = &m.SmCaptionFont;
        break;
      case bsSizeToolWin:
        frameWidth_ = m.CxFrame;
        frameHeight_ = m.CyFrame;
        captionHeight_ = m.SmCaptionHeight;
        captionButtonWidth_ = m.SmCaptionWidth;
        font = &m.SmCaptionFont;
        break;
    }
    // Only name, height and the style bits listed are taken over; the other fields of captionFont_
    // stay as they were.
    if (font) {
      captionFont_.Name = font->Name;
      captionFont_.Height = font->Height;
      captionFont_.Style = font->Style & (fsItalic | fsUnderline | fsStrikeOut | fsBold);
    }
  } else {
    captionFont_ = TFont{};
    switch (border) {
      case bsSingle:
        frameWidth_ = m.CxBorder;
        frameHeight_ = m.CyBorder;
        break;
      case bsSizeable:
        frameWidth_ = m.CxFrame;
        frameHeight_ = m.CyFrame;
        break;
      case bsDialog:
        frameWidth_ = m.CxDlgFrame + 1;
        frameHeight_ = m.CyDlgFrame + 1;
        break;
      default: break;
    }
    if (border == bsSingle || border == bsSizeable || border == bsDialog) {
      captionHeight_ = m.CaptionHeight;
      captionButtonWidth_ = m.CaptionWidth;
    }
  }
  // The buttons are arranged after the new frame and caption sizes are stored, and Changed comes
  // last, when both are in place.
  ArrangeCaptionButtons();
  Changed();
}

int ToxForm::SystemButtonsWidth() const {
  // Either of the minimize and maximize icons makes room for three buttons, otherwise there is
  // room for one. With a frame of 4 and buttons 18 wide that is 4 + 4 + 3 * 16 = 56, or 4 + 4 + 16
  // = 24. A tool window adds one more button's width, so 24 becomes 40.
  const int n = (form_->BorderIcons() & (biMinimize | biMaximize)) ? 3 : 1;
  int w = frameWidth_ + 4 + n * (captionButtonWidth_ - 2);
  const TFormBorderStyle b = form_->BorderStyle();
  if (b == bsToolWindow || b == bsSizeToolWin) w += captionButtonWidth_ - 2;
  return w;
}

TRect ToxForm::CaptionRect() const {
  // Window coordinates, with the system buttons left out at the right. A form 300 wide with a
  // frame of 4 and 56 for the buttons gives a caption from 4 to 244. In a narrow form the width
  // can be zero or negative, which PaintNonClient tests for.
  return {frameWidth_, frameHeight_, form_->Width() - SystemButtonsWidth(), frameHeight_ + captionHeight_};
}

// ---- painting ------------------------------------------------------------------------

void ToxForm::PaintCaption() {
  if (!form_ || form_->BorderStyle() == bsNone || settingCaption_) return;
  // Nothing is painted here: the form is asked to repaint its non-client area.
  form_->NCRepaint();
}

void ToxForm::PaintNonClient(QImage& window, bool active) {
  if (form_->BorderStyle() == bsNone || settingCaption_) return;
  const TRect cap = CaptionRect();
  // A form too narrow for a caption skips the image but still gets its border and caption effects
  // below.
  if (cap.Width() > 0 && cap.Height() > 0) {
    QImage image(cap.Width(), cap.Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas c(&image);
    TCanvasCaptionPainter painter(c);
    // The image has its own origin, so RenderCaption works from 0, 0 and the finished image is
    // then drawn at the caption's place in the window.
    RenderCaption(painter, {0, 0, cap.Width(), cap.Height()}, active);
    TCanvas w(&window);
    w.Draw(cap.Left, cap.Top, image);
  }
  TCanvas w(&window);
  TCanvasCaptionPainter painter(w);
  // The effects come after the caption image because they draw over its edges; in the other order
  // the image would cover them.
  DrawBorderEffect(painter, window.width(), window.height(), active);
  DrawCaptionEffect(painter, window.width(), active);
}

namespace {
// The colour each pixel column of the caption image shows after the
// gradient's bands are filled over it (Columns holds the image's width, from
// its left edge), as FillHorizontal lays them.
void GradientColumns(TGradient& g, std::vector<TColor>& columns) {
  // Each band is one pixel wider than its step, so rounding leaves no gaps, and a later band
  // overwrites the overlap. For 100 columns and 32 steps w is 3.125 and b is 4: band 1 fills
  // columns 3 to 6, then band 2 starts at 6 and takes that column over.
  const int steps = g.Steps(), width = static_cast<int>(columns.size());
  if (steps <= 0 || width <= 0) return;
  const float w = static_cast<float>(width) / static_cast<float>(steps);
  const int b = static_cast<int>(std::trunc(w + 1.0f));
  for (int i = 0; i < steps; ++i) {
    const int x = i == 0 ? 0 : static_cast<int>(std::trunc(w * static_cast<float>(i)));
    const TColor c = ColorToRGB(g.GetColor(i));
    // The last bands can reach past the image, so the range is clipped to the columns that exist.
    for (int k = std::max(0, x); k < std::min(width, x + b); ++k) columns[static_cast<std::size_t>(k)] = c;
  }
}

// The mean of the columns X1..X2-1 (within the image), channel by channel.
TColor MeanColour(const std::vector<TColor>& columns, int x1, int x2) {
  x1 = std::max(0, x1);
  x2 = std::min(static_cast<int>(columns.size()), x2);
  // An empty range, such as text of no width, gives the first column's colour, or black when there
  // are no columns.
  if (x2 <= x1) return columns.empty() ? clBlack : columns.front();
  long long red = 0, green = 0, blue = 0;
  for (int x = x1; x < x2; ++x) {
    const TColor c = columns[static_cast<std::size_t>(x)];
    red += RedOf(c), green += GreenOf(c), blue += BlueOf(c);
  }
  const long long n = x2 - x1;
  return RGBColor(static_cast<int>(red / n), static_cast<int>(green / n), static_cast<int>(blue / n));
}

}  // namespace

// Paints from back to front: background, icon, text, buttons. As it goes, r shrinks to the room
// left for the text, while image keeps the whole area for placing the buttons.
void ToxForm::RenderCaption(TCaptionPainter& painter, TRect r, bool active) {
  const TFrameMetrics& m = FrameMetrics();
  const TRect image = r;
  // The background, and the colour it leaves in each column.
  TGradient& g = active ? activeGradient_ : inactiveGradient_;
  const bool option = options_ & OptionBit(active ? oxfActiveGradient : oxfInactiveGradient);
  // Starts with the end colour in each column, which is already right for the flat fill;
  // GradientColumns overwrites it when a gradient is drawn.
  std::vector<TColor> columns(static_cast<std::size_t>(std::max(0, r.Width())), ColorToRGB(g.EndColor()));
  // Three cases: with neither the option nor system gradients the caption is filled flat; with
  // system gradients alone the gradient starts at the system's caption colour; with the option on
  // it keeps its own start colour.
  if (!option && !m.SystemGradientCaptions) {
    painter.FillRect(r, g.EndColor());
  } else {
    // The start colour must be set before the gradient is drawn and before its columns are read,
    // or the text colour would be chosen against other colours than those painted.
    if (m.SystemGradientCaptions && !option) g.SetStartColor(active ? clActiveCaption : clInactiveCaption);
    painter.Gradient(g, r);
    GradientColumns(g, columns);
  }
  // The icon.
  const TFormBorderStyle border = form_->BorderStyle();
  if (border == bsDialog || border == bsToolWindow || border == bsSizeToolWin) {
    // These borders show no icon. DrawCaptionText adds 4 on the left, so the text starts 2 pixels
    // from the caption's edge.
    r.Left -= 2;
  } else {
    QIcon icon = form_->windowIcon();
    if (icon.isNull()) icon = QApplication::windowIcon();
    const int iw = captionButtonWidth_ - 2, ih = captionHeight_ - 2;
    QImage picture;
    if (!icon.isNull()) picture = icon.pixmap(QSize(iw, ih)).toImage();
    painter.Icon(r.Left + 1, r.Top + 1, iw, ih, picture);
    // The width is taken off even when no icon was found, so the text starts at the same place
    // either way.
    r.Left += iw;
  }
  // The text, up to the caption buttons.
  r.Right = buttonsLeft_ - frameWidth_;
  // The right limit was turned from window to image coordinates by taking off frameWidth_, which
  // is the caption's left edge in the window.
  DrawCaptionText(painter, r, active ? activeTextColor_ : inactiveTextColor_, active, columns);
  // The buttons, at their window places moved by the caption's origin.
  const TRect cap = CaptionRect();
  for (TNCButton* b : AllButtons()) {
    if (!b->ShowInCaption) continue;
    const TRect bounds = b->Bounds();
    b->PaintInto(painter, {bounds.Left - cap.Left + image.Left, bounds.Top - cap.Top + image.Top,
                           bounds.Right - cap.Left + image.Left, bounds.Bottom - cap.Top + image.Top});
  }
}

namespace {
// Text with its 3-D effect, Colour its own colour.
void EffectText(TCaptionPainter& p, int x, int y, const std::string& t, TColor colour, T3DEffect effect) {
  // Draws one copy of the text at an offset. The cases below draw the shifted copies first and the
  // unshifted text last, so that it lies on top.
  auto at = [&](int dx, int dy, TColor c) {
    p.Font.Color = c;
    p.TextOut(x + dx, y + dy, t);
  };
  const TColor highlight = clBtnHighlight, shadow = clBtnShadow;
  switch (effect) {
    case ox3Normal:
    case ox3Flat: at(0, 0, colour); break;
    case ox3Raised:
      // A copy in the text's own colour would only make the letters look thicker, so it is left
      // out.
      if (highlight != colour) at(-1, -1, highlight);
      if (shadow != colour) at(1, 1, shadow);
      at(0, 0, colour);
      break;
    case ox3Inset:
      if (shadow != colour) at(-1, -1, shadow);
      if (highlight != colour) at(1, 1, highlight);
      at(0, 0, colour);
      break;
    case ox3Ridged:
      at(1, 1, shadow);
      at(-1, -1, highlight);
      // Ridged and grooved text ignore the colour passed in and take the window text colour for
      // the face.
      at(0, 0, clWindowText);
      break;
    case ox3Grooved:
      at(1, 1, highlight);
      at(-1, -1, shadow);
      at(0, 0, clWindowText);
      break;
    case ox3Shadow:
      at(2, 2, shadow);
      at(0, 0, colour);
      break;
    case ox3None:
    // These two draw no text at all, unlike ox3Normal, which draws it plain.
    case ox3Disabled: break;
  }
  p.Font.Color = colour;
}
}  // namespace

// Fits the text to the room, places it, settles a colour that can be read on the background, and
// draws it in one piece or as an italic and an upright part.
void ToxForm::DrawCaptionText(TCaptionPainter& painter, TRect r, TColor colour, bool active,
                              const std::vector<TColor>& background) {
  r.Left += 4;
  std::string t = form_->Caption();
  painter.Font = captionFont_;
  painter.Font.Color = colour;
  const int w = painter.TextWidth(t);
  const int room = r.Right - r.Left;
  TAlignment alignment = alignment_;
  if (w > room) {
    // Too long: cut to fit with an ellipsis, from the left.
    alignment = taLeftJustify;
    while (painter.TextWidth(t + "...") >= room && t.size() > 1) t.pop_back();
    // At least one character stays before the dots, however small the room is. From here w is
    // still the width of the uncut text, but with left alignment nothing below uses it.
    t += "...";
  }
  // The height of a fixed letter keeps the line at the same place for each caption. In the default
  // rounding mode halves go to the even number: 5 spare pixels give 2, and 7 give 4.
  const int y = static_cast<int>(std::nearbyint((r.Bottom - r.Top - painter.TextHeight("y")) / 2.0));
  int x = r.Left;
  if (alignment == taRightJustify) x = r.Right - w;
  // With room from 20 to 220 and text 80 wide, x is 20 + 120 / 2 = 80.
  if (alignment == taCenter) x = r.Left + (r.Right - r.Left - w) / 2;
  // The system's caption text colours are made for its own caption colours;
  // on a caption that runs from another colour (black, by default) they may
  // not read, and white or black takes their place.
  if (!background.empty() && (colour == clCaptionText || colour == clInactiveCaptionText))
    colour = ReadableTextColor(colour, MeanColour(background, x, x + painter.TextWidth(t)));
  painter.Font.Color = colour;
  const T3DEffect effect = active ? ActiveText : InactiveText;
  if (italicWords_ <= 0) {
    EffectText(painter, x, y, t, colour, effect);
    return;
  }
  // The cut falls just after the space that ends the last italic word. For "My Program File" and
  // one italic word it is 3: "My " is italic and "Program File" upright. With fewer spaces than
  // italicWords_ the whole text is italic.
  std::size_t cut = std::string::npos;
  int spaces = 0;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == ' ' && ++spaces == italicWords_) {
      cut = i + 1;
      break;
    }
  const std::string italic = cut == std::string::npos ? t : t.substr(0, cut);
  const std::string upright = cut == std::string::npos ? std::string() : t.substr(cut);
  painter.Font.Style |= fsItalic;
  EffectText(painter, x, y, italic, colour, effect);
  // Measured while the font is still italic, since the upright letters can have other widths. The
  // part includes its trailing space, so the next word starts at the right distance.
  const int italicWidth = painter.TextWidth(italic);
  // This clears the bit even if the caption font is itself italic, so the rest stands out from the
  // first words.
  painter.Font.Style &= ~static_cast<TFontStyles>(fsItalic);
  if (!upright.empty()) EffectText(painter, x + italicWidth, y, upright, colour, effect);
}

// Each Frame3D call goes on from b as the call before left it. Without the shadow case, the ring
// widths add up to the frame width: a raised frame of 4 is 1 + 2 + 1.
void ToxForm::DrawBorderEffect(TCaptionPainter& p, int width, int height, bool active) {
  TRect b{0, 0, width, height};
  const TColor hl = clBtnHighlight, sh = clBtnShadow, face = clBtnFace, frame = clWindowFrame;
  const int fw = frameWidth_;
  switch (active ? ActiveBorder : InactiveBorder) {
    case ox3Flat:
      p.Frame3D(b, hl, 1, sh);
      p.Frame3D(b, face, 1, frame);
      p.Frame3D(b, face, fw - 2, face);
      break;
    case ox3Raised:
      p.Frame3D(b, face, 1, frame);
      p.Frame3D(b, hl, 2, sh);
      p.Frame3D(b, face, fw - 3, face);
      break;
    case ox3Inset:
      p.Frame3D(b, frame, 1, face);
      p.Frame3D(b, sh, 1, hl);
      p.Frame3D(b, face, fw - 2, face);
      break;
    case ox3Ridged:
      p.Frame3D(b, face, 1, sh);
      p.Frame3D(b, hl, 1, face);
      p.Frame3D(b, face, 1, hl);
      p.Frame3D(b, sh, fw - 3, face);
      break;
    case ox3Grooved:
      p.Frame3D(b, sh, 1, face);
      p.Frame3D(b, face, 1, hl);
      p.Frame3D(b, hl, 1, face);
      p.Frame3D(b, face, fw - 3, sh);
      break;
    case ox3Shadow:
      for (int a : {2, 1}) {
        p.Line(b.Left + 2, b.Bottom - a, b.Right - a, b.Bottom - a, clBlack);
        p.Line(b.Right - a, b.Bottom - a, b.Right - a, b.Top + 1, clBlack);
      }
      // Silver squares cover the two ends of the shadow, so that it seems to start 2 pixels in
      // from the corners.
      p.FillRect({b.Left, b.Bottom - 2, b.Left + 2, b.Bottom}, clSilver);
      p.FillRect({b.Right - 2, b.Top, b.Right, b.Top + 2}, clSilver);
      // The frame itself gives up 2 pixels at the right and bottom, where the shadow lies.
      b = {b.Left, b.Top, b.Right - 2, b.Bottom - 2};
      p.Frame3D(b, face, 1, frame);
      p.Frame3D(b, hl, 1, sh);
      p.Frame3D(b, face, fw - 2, face);
      break;
    case ox3Normal:
    case ox3None:
    case ox3Disabled: break;
  }
}

void ToxForm::DrawCaptionEffect(TCaptionPainter& p, int width, bool active) {
  // Unlike CaptionRect this spans the whole width between the side frames, the system buttons
  // included.
  TRect c{frameWidth_, frameHeight_, width - frameWidth_, frameHeight_ + captionHeight_};
  const TColor hl = clBtnHighlight, sh = clBtnShadow, frame = clWindowFrame;
  // Effects of two rings start one pixel outside the caption, so the second ring falls on the
  // caption's own edge.
  auto grow = [&] { c = {c.Left - 1, c.Top - 1, c.Right + 1, c.Bottom + 1}; };
  switch (active ? ActiveCaption : InactiveCaption) {
    case ox3Flat: p.Frame3D(c, frame, 1, frame); break;
    case ox3Raised: p.Frame3D(c, hl, 1, sh); break;
    case ox3Inset: p.Frame3D(c, sh, 1, hl); break;
    case ox3Ridged:
      grow();
      p.Frame3D(c, hl, 1, sh);
      p.Frame3D(c, sh, 1, hl);
      break;
    case ox3Grooved:
      grow();
      p.Frame3D(c, sh, 1, hl);
      p.Frame3D(c, hl, 1, sh);
      break;
    case ox3Shadow:
      grow();
      for (int a : {2, 1}) {
        p.Line(c.Left, c.Bottom - a, c.Right - a, c.Bottom - a, clBlack);
        p.Line(c.Right - a, c.Bottom - a, c.Right - a, c.Top, clBlack);
      }
      p.FillRect({c.Left, c.Bottom - 2, c.Left + 3, c.Bottom}, clSilver);
      p.FillRect({c.Right - 2, c.Top, c.Right, c.Top + 3}, clSilver);
      // After grow, the shadow's two columns are the caption's last column and the one beyond it,
      // so the raised body ends one pixel before the caption's right and bottom edges.
      c = {c.Left + 1, c.Top + 1, c.Right - 2, c.Bottom - 2};
      p.Frame3D(c, hl, 1, sh);
      break;
    case ox3Normal:
    case ox3None:
    case ox3Disabled: break;
  }
}

}  // namespace qx::skin
