/*
 * Paints skinned faces on a TCanvas, presents a caption as editable lines and watches a control's
 * events. PaintBackground ties the painters together: it picks a gradient, a plain fill or a
 * picture drawn through a mask. A colour may be a shade code, and the frame and fill code then
 * reads the pixels already on the canvas and shades them, so painting the same area twice shades
 * the result again. A pen, brush or font colour changed on the caller's canvas is put back before
 * the painter returns. TCaptionStrings stores no lines itself, and ToxBaseSubClass keeps its event
 * filter in step with its control and enabled flag.
 */
#include "skin/skin_toolkit.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <cmath>

#include "platform/ui/qt_text.h"


namespace qx::skin {

// --- TGradient -------------------------------------------------------------

void TGradient::SetStartColor(TColor c) {
  // An equal colour returns early, which keeps the computed table. Any real change drops it, and
  // the next GetColor or fill builds it again.
  if (c == start_) return;
  start_ = c;
  Release();
}

void TGradient::SetEndColor(TColor c) {
  if (c == end_) return;
  end_ = c;
  Release();
}

void TGradient::SetSteps(int steps) {
  // Clamped to 0..255 before the comparison, so 300 on a gradient that already has 255 steps
  // changes nothing. With 0 steps the fills draw nothing.
  steps = ClampInt(steps, 0, 255);
  if (steps == steps_) return;
  steps_ = steps;
  Release();
}

void TGradient::Build() {
  FreeTable();
  // With no steps the table stays empty, so GetColor then throws for every index.
  if (steps_ > 0) ComputeTable();
}

void TGradient::ComputeTable() { table_ = GradientTable(start_, end_, steps_); }

TColor TGradient::GetColor(int index) {
  // An empty table means "not computed yet", so the build has to come before the range check,
  // which uses the table's size.
  if (table_.empty()) Build();
  if (index < 0 || index >= static_cast<int>(table_.size())) throw EInvalidIndex("Index out of range");
  return table_[static_cast<std::size_t>(index)];
}

// Draws one solid band per step, each cut to clip. The band's place comes from r alone, so a
// narrower clip shows a part of the same gradient and does not squeeze it.
void TGradient::FillHorizontal(TCanvas& canvas, const TRect& r, const TRect& clip) {
  if (steps_ <= 0) return;
  if (table_.empty()) Build();
  const float w = static_cast<float>(r.Right - r.Left) / static_cast<float>(steps_);
  // One pixel is added so that rounding leaves no gaps. At 300 pixels and 128 steps w is about
  // 2.34 and b is 3: bands start at 0, 2, 4 and 7, each covering the join to the next. At 256
  // pixels the last band would span 254..257, and the clip cuts it to 256.
  const int b = static_cast<int>(std::trunc(w + 1.0f));
  const TBrush saved = canvas.Brush;
  canvas.Brush.Style = bsSolid;
  for (int i = 0; i < steps_; ++i) {
    canvas.Brush.Color = GetColor(i);
    const int x = i == 0 ? r.Left : r.Left + static_cast<int>(std::trunc(w * static_cast<float>(i)));
    TRect band{std::max(x, clip.Left), std::max(r.Top, clip.Top), std::min(x + b, clip.Right), std::min(r.Bottom, clip.Bottom)};
    if (band.Right > band.Left && band.Bottom > band.Top) canvas.FillRect(band);
  }
  canvas.Brush = saved;
}

void TGradient::FillVertical(TCanvas& canvas, const TRect& r, const TRect&) {
  if (steps_ <= 0) return;
  if (table_.empty()) Build();
  const float w = static_cast<float>(r.Bottom - r.Top) / static_cast<float>(steps_);
  const int b = static_cast<int>(std::trunc(w + 1.0f));
  const TBrush saved = canvas.Brush;
  canvas.Brush.Style = bsSolid;
  for (int i = 0; i < steps_; ++i) {
    canvas.Brush.Color = GetColor(i);
    const int y = r.Top + static_cast<int>(std::trunc(w * static_cast<float>(i)));
    canvas.FillRect(TRect{r.Left, y, r.Right, y + b});
  }
  canvas.Brush = saved;
}

// Any Direction other than 0 or 1 draws nothing. The calls go through the virtual Draw methods, so
// a descendant's override is used here too.
void TGradient::Draw(TCanvas& canvas, const TRect& r) {
  if (Direction == 0)
    DrawHorizontal(canvas, r);
  else if (Direction == 1)
    DrawVertical(canvas, r);
}

// --- shading and frames ------------------------------------------------------

void ShadeLine(TCanvas& canvas, int x, int y, int delta, bool horizontal, int length) {
  const int step = length > 0 ? 1 : -1;
  // Both ends count: a length of -3 from x = 10 touches 10, 9, 8 and 7, and a length of 0 touches
  // the one start pixel.
  const int n = std::abs(length) + 1;
  for (int i = 0; i < n; ++i) {
    const int px = horizontal ? x + i * step : x;
    const int py = horizontal ? y : y + i * step;
    const TColor c = canvas.Pixel(px, py);
    // Where no colour can be read there is nothing to shade, so the line simply goes on to the
    // next pixel.
    if (c == kInvalidColor) continue;
    canvas.SetPixel(px, py, ShadeColor(c, delta));
  }
}

namespace {
// Draws one ring whose Right and Bottom are the last pixels inside it, not one past them;
// DrawFrame3D adjusts its rectangle for this before the first call.
void Ring(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
  if (topLeft != clNone) {
    if (IsShadeCode(topLeft)) {
      const int d = ShadeDelta(topLeft);
      // The shaded sides are split so that no pixel is shaded twice. For a ring from 0 to 9 the
      // top takes x 0..8, the left y 1..8, the bottom x 9..0 and the right y 8..0, which leaves
      // the top right and bottom left corners to the second colour.
      ShadeLine(canvas, r.Left, r.Top, d, true, r.Right - r.Left - 1);
      ShadeLine(canvas, r.Left, r.Top + 1, d, false, r.Bottom - r.Top - 2);
    } else {
      canvas.Pen.Color = topLeft;
      canvas.MoveTo(r.Left, r.Bottom);
      canvas.LineTo(r.Left, r.Top);
      canvas.LineTo(r.Right + 1, r.Top);
    }
  }
  if (bottomRight != clNone) {
    if (IsShadeCode(bottomRight)) {
      const int d = ShadeDelta(bottomRight);
      ShadeLine(canvas, r.Right, r.Bottom, d, true, r.Left - r.Right);
      ShadeLine(canvas, r.Right, r.Bottom - 1, d, false, r.Top - r.Bottom + 1);
    } else {
      // Drawn after the top left colour, so a solid bottom right colour wins the two corners that
      // both lines touch.
      canvas.Pen.Color = bottomRight;
      canvas.MoveTo(r.Right, r.Top);
      canvas.LineTo(r.Right, r.Bottom);
      canvas.LineTo(r.Left - 1, r.Bottom);
    }
  }
}
}  // namespace

void DrawFrame3D(TCanvas& canvas, TRect& r, TColor topLeft, int width, TColor bottomRight) {
  const TRect entry = r;
  const TPen saved = canvas.Pen;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Mode = pmCopy;
  // From here to the end of the loop r holds its last inner pixels, the form Ring expects. For r =
  // (0, 0, 20, 10) and width 2 the rings use right edges 19 and 18, and adding the 1 back leaves
  // (2, 2, 18, 8).
  r.Right -= 1;
  r.Bottom -= 1;
  for (int i = 0; i < std::abs(width); ++i) {
    Ring(canvas, r, topLeft, bottomRight);
    r.Left += 1;
    r.Top += 1;
    r.Right -= 1;
    r.Bottom -= 1;
  }
  r.Right += 1;
  r.Bottom += 1;
  // A negative width draws the same number of rings but hands the caller's rectangle back
  // unchanged.
  if (width < 0) r = entry;
  canvas.Pen = saved;
}

void FillOrShade(TCanvas& canvas, const TRect& r, TColor c) {
  if (IsShadeCode(c)) {
    const int d = ShadeDelta(c);
    // Shading depends on the colour under each pixel, so it cannot be one brush fill. It costs a
    // read and a write per pixel, which matters for large areas.
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const TColor p = canvas.Pixel(x, y);
        if (p != kInvalidColor) canvas.SetPixel(x, y, ShadeColor(p, d));
      }
    return;
  }
  const TBrush saved = canvas.Brush;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = c;
  canvas.FillRect(r);
  canvas.Brush = saved;
}

// Only the size of item counts, not its position. An odd difference is cut toward zero: 10 wide in
// 15 starts 2 in. An item larger than the container sticks out on both sides, so callers must
// clip.
TRect CenterRect(const TRect& item, const TRect& container) {
  const int w = item.Width(), h = item.Height();
  const int left = container.Left + (container.Width() - w) / 2;
  const int top = container.Top + (container.Height() - h) / 2;
  return TRect{left, top, left + w, top + h};
}

// Note the argument order, height before width. The icon is stretched to exactly that size,
// without keeping its proportions.
void DrawIconSized(TCanvas& canvas, int x, int y, int height, int width, const QImage& icon) {
  if (icon.isNull()) return;
  if (!canvas.Image() || canvas.Image()->isNull()) return;
  QPainter p(canvas.Image());
  p.drawImage(QRect(x, y, width, height), icon);
}

// --- masks -------------------------------------------------------------------

bool MaskInk(const QImage& mask, int x, int y) {
  // Outside the mask there is no ink. ShadeMaskEdge relies on this when it looks past the border.
  if (x < 0 || y < 0 || x >= mask.width() || y >= mask.height()) return false;
  return qGray(mask.pixel(x, y)) < 128;
}

QImage MakeMask(const QImage& picture) {
  if (picture.isNull()) return {};
  // A fixed 32-bit format makes the pixel comparison below exact and gives every pixel an alpha
  // value, whatever the picture's own format.
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = src.pixel(0, src.height() - 1);
  QImage mask(src.size(), QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      const QRgb p = src.pixel(x, y);
      // Pixels less than half opaque are left out as well, even if their colour differs from the
      // corner's. The bottom left pixel itself can never be ink.
      const bool ink = p != transparent && qAlpha(p) >= 128;
      mask.setPixel(x, y, ink ? 0xFF000000u : 0xFFFFFFFFu);
    }
  return mask;
}

void DrawMask(TCanvas& canvas, int x, int y, const QImage& mask) {
  // Resolved once to plain RGB, because the font colour may be a symbolic system colour.
  const TColor ink = ColorToRGB(canvas.Font.Color);
  for (int my = 0; my < mask.height(); ++my)
    for (int mx = 0; mx < mask.width(); ++mx)
      if (MaskInk(mask, mx, my) && canvas.Pixel(x + mx, y + my) != kInvalidColor) canvas.SetPixel(x + mx, y + my, ink);
}

void ShadeMask(TCanvas& canvas, int x, int y, int delta, const QImage& mask) {
  for (int my = 0; my < mask.height(); ++my)
    for (int mx = 0; mx < mask.width(); ++mx) {
      if (!MaskInk(mask, mx, my)) continue;
      const TColor p = canvas.Pixel(x + mx, y + my);
      if (p != kInvalidColor) canvas.SetPixel(x + mx, y + my, ShadeColor(p, delta));
    }
}

void ShadeMaskEdge(TCanvas& canvas, int x, int y, int shift, int delta, const QImage& mask) {
  for (int my = 0; my < mask.height(); ++my)
    for (int mx = 0; mx < mask.width(); ++mx) {
      // Keeps ink whose neighbour at (-shift, -shift) is not ink. With shift 1 a solid 3 by 3
      // block shades its top row and left column, 5 pixels; with shift -1 it shades the bottom row
      // and right column.
      if (!MaskInk(mask, mx, my) || MaskInk(mask, mx - shift, my - shift)) continue;
      const TColor p = canvas.Pixel(x + mx, y + my);
      if (p != kInvalidColor) canvas.SetPixel(x + mx, y + my, ShadeColor(p, delta));
    }
}

namespace {
// The glyph drawn black at one offset and white at the other on a white
// work bitmap one pixel larger.
QImage EmbossWork(const QImage& glyph, int blackAt, int whiteAt) {
  QImage work(glyph.width() + 1, glyph.height() + 1, QImage::Format_RGB32);
  work.fill(Qt::white);
  TCanvas c(&work);
  c.Font.Color = clBlack;
  DrawMask(c, blackAt, blackAt, glyph);
  c.Font.Color = clWhite;
  // The white copy goes on last and wipes out the black it overlaps, leaving a thin black edge.
  // That edge is the only ink when the result is used as a mask. The extra row and column hold the
  // copy drawn at offset 1.
  DrawMask(c, whiteAt, whiteAt, glyph);
  return work;
}
}  // namespace

void DrawShadowEdge(TCanvas& canvas, int x, int y, const QImage& glyph) {
  const TColor saved = canvas.Font.Color;
  canvas.Font.Color = clBtnShadow;
  // Black at 0 and white at 1 leaves the edge facing the top left.
  DrawMask(canvas, x, y, EmbossWork(glyph, 0, 1));
  canvas.Font.Color = saved;
}

// The shadow lies on the top left edges and the highlight on the bottom right ones, so the glyph
// looks pressed into the face. The glyph is used as a mask: its dark pixels count, its colours do
// not.
void DrawEmbossed(TCanvas& canvas, int x, int y, const QImage& glyph) {
  const TColor saved = canvas.Font.Color;
  DrawShadowEdge(canvas, x, y, glyph);
  canvas.Font.Color = clBtnHighlight;
  // The offsets are swapped here, which leaves the edge facing the bottom right, one pixel further
  // out than the glyph.
  DrawMask(canvas, x, y, EmbossWork(glyph, 1, 0));
  canvas.Font.Color = saved;
}

// --- text --------------------------------------------------------------------

std::string FitTextEllipsis(TCanvas& canvas, const std::string& text, int maxWidth) {
  // A width of 0 or less means no limit. Text that fits comes back without dots.
  if (maxWidth <= 0 || canvas.TextWidth(text) <= maxWidth) return text;
  std::string t = text;
  while (!t.empty() && canvas.TextWidth(t + "...") > maxWidth) t.pop_back();
  // When even the dots are too wide the loop empties the text, and "..." is returned all the same.
  return t + "...";
}

void DrawText3D(TCanvas& canvas, const TRect& r, const std::string& text, int maxWidth, unsigned format, T3DEffect effect) {
  const std::string s = FitTextEllipsis(canvas, text, maxWidth);
  // The colour is saved before any pass, since each pass overwrites the font colour; Effect3D also
  // needs the original to choose its highlight and shadow.
  const TColor t = canvas.Font.Color;
  const TBrush savedBrush = canvas.Brush;
  // The passes overlap, so a later one must not fill its background over an earlier one.
  canvas.Brush.Style = bsClear;
  auto at = [&](int k, TColor c) {
    TRect moved{r.Left + k, r.Top + k, r.Right + k, r.Bottom + k};
    canvas.Font.Color = c;
    canvas.DrawText(s, moved, format);
  };
  Effect3D(effect, t, at);
  canvas.Font.Color = t;
  canvas.Brush = savedBrush;
}

void DrawText3DAt(TCanvas& canvas, int x, int y, int maxWidth, T3DEffect effect, const std::string& text) {
  DrawText3D(canvas, TRect{x, y, x + 1, y + 1}, text, maxWidth, 0x100, effect);
}

void GetMenuFont(TFont& font) {
  const QFont f = QApplication::font("QMenu");
  font.Name = FromQ(f.family());
  // Qt reports -1 for a pixel size when the font was set in points, so the point size is the
  // fallback. If neither is positive, the font keeps the height it came with.
  if (f.pixelSize() > 0)
    font.Height = -f.pixelSize();
  else if (f.pointSize() > 0)
    font.SetSize(f.pointSize());
  // Cleared first, so style flags the caller's font already had do not mix with the menu's.
  font.Style = 0;
  if (f.bold()) font.Style |= fsBold;
  if (f.italic()) font.Style |= fsItalic;
  if (f.underline()) font.Style |= fsUnderline;
  if (f.strikeOut()) font.Style |= fsStrikeOut;
}

// --- background --------------------------------------------------------------

void PaintBackground(TCanvas& canvas, const TRect& r, ToxBackgroundStyle style, TColor face, const QImage& picture,
                     TGradient* gradient) {
  // An empty area leaves at once, before the gradient's end colour is touched.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  switch (style) {
    case oxbClear:
      if (IsShadeCode(face)) FillOrShade(canvas, r, face);
      return;
    case oxbGradient:
    case oxbVertGradient:
      if (gradient) {
        // This changes the caller's gradient for good. Its table is rebuilt only if the face
        // colour differs from last time.
        gradient->SetEndColor(face);
        if (style == oxbGradient)
          gradient->DrawHorizontal(canvas, r);
        else
          gradient->DrawVertical(canvas, r);
        return;
      }
      // Without a gradient object the gradient styles fall back to the plain fill, as the solid
      // style does.
      break;
    default: break;
  }
  // The face is filled before the picture, because transparent pixels are skipped and must show
  // the face.
  FillOrShade(canvas, r, face);
  // This also guards the pattern loops: a picture that is not null is at least one pixel wide and
  // high, so their steps always move on.
  if (picture.isNull()) return;
  const QImage mask = MakeMask(picture);
  // Clips each pixel to r by hand, since a centred picture may be larger than r and the last
  // pattern tiles may stick out.
  auto drawTransparent = [&](int x, int y, const QImage& pic, const QImage& m) {
    for (int py = 0; py < pic.height(); ++py)
      for (int px = 0; px < pic.width(); ++px)
        if (MaskInk(m, px, py) && x + px >= r.Left && x + px < r.Right && y + py >= r.Top && y + py < r.Bottom)
          canvas.SetPixel(x + px, y + py, FromQColor(QColor(pic.pixel(px, py))));
  };
  if (style == oxbPictureClip) {
    const TRect at = CenterRect(TRect{0, 0, picture.width(), picture.height()}, r);
    drawTransparent(at.Left, at.Top, picture, mask);
  } else if (style == oxbPictureStretch) {
    const QImage scaled = picture.scaled(r.Width(), r.Height());
    // The mask is made again from the scaled picture, as it must match it pixel for pixel. Qt's
    // default scaling does not blend colours, so the transparent colour stays exact.
    drawTransparent(r.Left, r.Top, scaled, MakeMask(scaled));
  } else if (style == oxbPicturePattern) {
    for (int x = r.Left; x < r.Right; x += picture.width())
      for (int y = r.Top; y < r.Bottom; y += picture.height()) drawTransparent(x, y, picture, mask);
  }
}

// --- caption lines -----------------------------------------------------------

std::vector<std::string> TCaptionStrings::Lines() const {
  std::string text = GetTextBuf();
  std::vector<std::string> lines;
  // An empty caption has no lines at all, not one empty line.
  if (text.empty()) return lines;
  CaptionToLines(text);
  std::size_t start = 0;
  while (true) {
    const std::size_t p = text.find("\r\n", start);
    if (p == std::string::npos) {
      // The rest after the last break is a line even if empty, so a text ending in a break gives
      // an empty last line.
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, p - start));
    start = p + 2;
  }
  return lines;
}

// Joins the lines with the same break Lines splits on, then turns them back into caption form. A
// line that itself holds a break therefore comes back as several.
void TCaptionStrings::Store(const std::vector<std::string>& lines) {
  // The whole text, however long: a caption is never cut.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  LinesToCaption(text);
  SetTextBuf(text);
}

int TCaptionStrings::Count() const { return static_cast<int>(Lines().size()); }

std::string TCaptionStrings::Get(int i) const {
  const auto lines = Lines();
  if (i < 0 || i >= static_cast<int>(lines.size())) throw EInvalidIndex("Index out of range");
  return lines[static_cast<std::size_t>(i)];
}

// Like Insert and Delete, this splits the caption, changes the copy and stores it whole. A bad
// index throws before anything is stored, and each call sets the control's text once.
void TCaptionStrings::Put(int i, const std::string& s) {
  auto lines = Lines();
  if (i < 0 || i >= static_cast<int>(lines.size())) throw EInvalidIndex("Index out of range");
  lines[static_cast<std::size_t>(i)] = s;
  Store(lines);
}

void TCaptionStrings::Insert(int i, const std::string& s) {
  auto lines = Lines();
  // An index equal to the count is allowed here and appends; the other methods reject it.
  if (i < 0 || i > static_cast<int>(lines.size())) throw EInvalidIndex("Index out of range");
  lines.insert(lines.begin() + i, s);
  Store(lines);
}

void TCaptionStrings::Delete(int i) {
  auto lines = Lines();
  if (i < 0 || i >= static_cast<int>(lines.size())) throw EInvalidIndex("Index out of range");
  lines.erase(lines.begin() + i);
  Store(lines);
}

// --- window hook -------------------------------------------------------------

ToxBaseSubClass::~ToxBaseSubClass() { SetEnabled(false); }

void ToxBaseSubClass::SetControl(QWidget* control) {
  // A null control is ignored and the old one kept; to stop watching, use SetEnabled(false).
  if (!control || control == control_) return;
  // The filter must come off while control_ still points to the old control.
  if (hooked_) Unhook();
  control_ = control;
  if (enabled_) Hook();
}

void ToxBaseSubClass::SetEnabled(bool on) {
  if (on == enabled_) return;
  // Enabling without a control only sets the flag; SetControl installs the filter later.
  enabled_ = on;
  if (on)
    Hook();
  else
    Unhook();
  Changed();
}

void ToxBaseSubClass::Hook() {
  if (hooked_ || !control_) return;
  control_->installEventFilter(this);
  hooked_ = true;
}

void ToxBaseSubClass::Unhook() {
  if (!hooked_) return;
  // control_ turns null by itself when the widget is destroyed. Only the flag needs clearing then,
  // so that the next control can be hooked.
  if (control_) control_->removeEventFilter(this);
  hooked_ = false;
}

// Takes the filter off and installs it again, which makes it the first to run, since Qt calls the
// latest installed filter first. The enabled flag stays as it was, so Changed is not called.
void ToxBaseSubClass::Rehook() {
  ++rehooks_;
  const bool was = enabled_;
  Unhook();
  if (was) Hook();
}

bool ToxBaseSubClass::WndProc(QEvent*) { return false; }

bool ToxBaseSubClass::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && enabled_) {
    // Runs before WndProc, so the handler sees this event with the hook and any metrics an
    // override re-reads already renewed.
    if (event->type() == QEvent::WinIdChange) Rehook();
    return WndProc(event);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qx::skin
