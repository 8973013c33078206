// The caption buttons: standard and custom buttons, their layout, the mouse
// routed to them from the frame, their painting and the shared tip window.

#include <QPainter>
#include <algorithm>
#include <cctype>

#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "skin/form_decorator.h"

namespace qx::skin {

// The order is fixed by CaptionButtonIndex, which TipText uses to pick the text.
const char* const StandardButtonHints[4] = {"Roll Up", "Help?", "Start Menu", "On Top"};

// Fields count from zero. A missing field and a blank one both come back empty: with a comma,
// "Save, 3 ,,Keep" gives "3" for 1, nothing for 2 and 4, and "Keep" for 3.
std::string ExtractField(const std::string& text, int n, char delimiter) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t d = text.find(delimiter, start);
    if (d == std::string::npos) return {};
    start = d + 1;
  }
  std::size_t end = text.find(delimiter, start);
  if (end == std::string::npos) end = text.size();
  // The unsigned cast keeps bytes above 127 from counting as blanks, so accented letters and UTF-8
  // survive the trimming.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

namespace {
// A whole number, or Fallback when the text is not one.
int IntOr(const std::string& s, int fallback) {
  if (s.empty()) return fallback;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return fallback;
  long long v = 0;
  for (; i < s.size(); ++i) {
    // One stray character spoils the whole number: "12px" gives the fallback, not 12.
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return fallback;
    v = v * 10 + (s[i] - '0');
    // Tested after each digit, so v cannot overflow however long the text is. The limit applies
    // before the sign, so -2147483648 gives the fallback too.
    if (v > 2147483647LL) return fallback;
  }
  return static_cast<int>(s[0] == '-' ? -v : v);
}
}  // namespace

// ---- buttons -------------------------------------------------------------------

TNCButton::TNCButton(ToxForm* owner) : owner_(owner) {}

std::string TNCButton::TipText() const {
  return CaptionButtonIndex >= 0 && CaptionButtonIndex < 4 ? StandardButtonHints[CaptionButtonIndex] : Hint;
}

// Left and Top count from the form's own origin, which is mapped to the screen afresh on each
// call, so a moved window needs no update.
TRect TNCButton::ScreenRect() const {
  const QPoint o = owner_->Form()->mapToGlobal(QPoint(0, 0));
  return {o.x() + Left, o.y() + Top, o.x() + Left + Width, o.y() + Top + Height};
}

bool TNCButton::ScreenContains(QPoint g) const {
  const TRect r = ScreenRect();
  return g.x() >= r.Left && g.x() < r.Right && g.y() >= r.Top && g.y() <= r.Bottom;
}

// Tracking tells MouseHook that the press was accepted and the button should keep the mouse.
// Another mouse button or a disabled button leaves it unset.
void TNCButton::MouseDown(Qt::MouseButton button) {
  if (button != Qt::LeftButton || !Enabled) return;
  NCHint().Cancel();
  pressed_ = true;
  Tracking = true;
  owner_->PaintCaption();
}

void TNCButton::MouseMove(QPoint global) {
  // While tracking, leaving the button raises it and coming back presses it again, with a repaint
  // only when that changes. Tips wait until the release.
  if (Tracking) {
    const bool inside = ScreenContains(global);
    if (inside != pressed_) {
      pressed_ = inside;
      owner_->PaintCaption();
    }
    return;
  }
  NCHint().RequestHint(TipText(), ScreenRect());
}

void TNCButton::MouseUp(Qt::MouseButton button, QPoint global) {
  if (button != Qt::LeftButton || !Tracking) return;
  // The button is raised and repainted before the command runs, since a command may open a menu or
  // a dialog and the button would look pressed meanwhile. A release outside only ends the press.
  Tracking = false;
  pressed_ = false;
  owner_->PaintCaption();
  if (ScreenContains(global)) Click();
}

void TNCButton::Click() {
  if (OnClick) OnClick();
}

TNCCustomButton::TNCCustomButton(ToxForm* owner) : TNCButton(owner) {
  // A custom button's click goes through the same OnClick as the others; replacing the handler
  // also drops the popup menu and the call to DoButtonClick.
  OnClick = [this] { CustomClick(); };
}

TNCCustomButton::~TNCCustomButton() = default;

void TNCCustomButton::CustomClick() {
  TForm* form = Owner()->Form();
  if (!PopupMenuName.empty()) {
    const QString wanted = QString::fromLatin1(PopupMenuName.c_str());
    // Only direct children of the form are searched, and the names compare without regard to case.
    // When no menu matches, the click is reported by caption as if no name were given.
    for (QObject* child : form->children()) {
      auto* popup = dynamic_cast<TPopupMenu*>(child);
      if (popup && popup->objectName().compare(wanted, Qt::CaseInsensitive) == 0) {
        // The menu opens at the button's lower left corner.
        const QPoint at = form->mapToGlobal(QPoint(Left, Top + Height));
        popup->Popup(at.x(), at.y());
        return;
      }
    }
  }
  Owner()->DoButtonClick(Caption);
}

// ---- painting -------------------------------------------------------------------

namespace {
// A monochrome picture in the button's colours, or a coloured one with its
// transparent colour (the bottom-left pixel's) in the face colour.
QImage ButtonPicture(const QImage& picture) {
  // A TColor keeps red in its lowest byte, so 0x0000FF is pure red; qRgb takes the parts in the
  // order red, green, blue.
  const TColor f = ColorToRGB(clBtnFace), t = ColorToRGB(clBtnText);
  const QRgb faceRgb = qRgb(f & 0xFF, (f >> 8) & 0xFF, (f >> 16) & 0xFF);
  const QRgb textRgb = qRgb(t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF);
  QImage out = picture.convertToFormat(QImage::Format_RGB32);
  // One bit per pixel carries no colours of its own: dark pixels take the text colour and light
  // ones the face colour, so the glyph follows the system colours.
  if (picture.depth() == 1) {
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, qGray(out.pixel(x, y)) < 128 ? textRgb : faceRgb);
  } else {
    const QRgb transparent = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        if (out.pixel(x, y) == transparent) out.setPixel(x, y, faceRgb);
  }
  return out;
}
}  // namespace

void TNCButton::PaintInto(TCaptionPainter& painter, TRect r) {
  if (!owner_->Enabled() || !ShowInCaption) return;
  const TRect bounds = r;
  painter.Font = owner_->CaptionFont();
  painter.Font.Color = clBtnText;
  if (OwnFont) {
    painter.Font.Name = FontName;
    painter.Font.Style = FontStyle;
  }
  painter.FillRect(r, clBtnFace);
  const TNCButtonState state = State();
  if (state == nbPressed) {
    painter.Frame3D(r, clWindowFrame, 1, clBtnHighlight);
    painter.Frame3D(r, clBtnShadow, 1, clBtnFace);
  } else if (state == nbDown) {
    painter.Frame3D(r, clBtnShadow, 1, clBtnHighlight);
  } else {
    painter.Frame3D(r, clBtnHighlight, 1, clWindowFrame);
    painter.Frame3D(r, clBtnFace, 1, clBtnShadow);
  }
  // The frames narrowed r as they were drawn; the picture is placed from the full bounds again.
  r = bounds;
  // The upright picture sits one pixel left and the others one pixel low, so a press seems to move
  // it right and down.
  if (state == nbUp) {
    r.Left -= 1;
    r.Right -= 1;
  } else {
    r.Top += 1;
    r.Bottom += 1;
  }
  QImage picture;
  bool fromImages = false;
  // With an index and an image list the button's own glyphs are not considered. An index past the
  // end of the list leaves the picture null, and the caption's first character is drawn instead.
  if (ImageIndex >= 0 && owner_->Images()) {
    const TImageList& list = *owner_->Images();
    if (ImageIndex < list.Count()) {
      picture = QImage(list.Width, list.Height, QImage::Format_ARGB32);
      picture.fill(Qt::transparent);
      list.Draw(picture, 0, 0, ImageIndex);
      fromImages = true;
    }
  } else {
    picture = state != nbUp && !DownGlyph.isNull() ? DownGlyph : Glyph;
  }
  if (picture.isNull()) {
    painter.CenteredText(r, Caption.substr(0, 1));
  } else if (fromImages) {
    painter.StretchPicture({r.Left + 3, r.Top + 2, r.Right - 2, r.Bottom - 1}, picture);
  } else {
    const int pw = picture.width(), ph = picture.height();
    // A glyph too large is shrunk to fit, while a smaller one keeps its size. One of 10 by 10 on a
    // button of 16 by 14 is drawn unscaled, 3 from the left and 2 from the top of r.
    const int dw = std::min(pw, Width - 3), dh = std::min(ph, Height - 4);
    const int x = r.Left + (r.Width() - std::min(pw, Width - 4)) / 2;
    const int y = r.Top + (r.Height() - std::min(ph, Height - 4)) / 2;
    painter.StretchPicture({x, y, x + dw, y + dh}, ButtonPicture(picture));
  }
}

// ---- the decorator's buttons ------------------------------------------------------

std::vector<TNCButton*> ToxForm::AllButtons() const {
  // Standard buttons come first, then the custom ones. ArrangeCaptionButtons places them from
  // right to left in this order. The pointers are borrowed and hold only until ParseCustomButtons
  // drops a button.
  std::vector<TNCButton*> all;
  for (const auto& b : buttons_)
    if (b) all.push_back(b.get());
  for (const auto& b : custom_) all.push_back(b.get());
  return all;
}

void ToxForm::ParseCustomButtons() {
  const std::size_t n = customLines_.size();
  // Custom buttons may be destroyed just below, so a capture on one of them is given up first; a
  // capture on a standard button stays.
  if (capture_ && std::none_of(buttons_, buttons_ + 4, [&](const auto& b) { return b.get() == capture_; }))
    capture_ = nullptr;
  while (custom_.size() > n) custom_.pop_back();
  while (custom_.size() < n) custom_.push_back(std::make_unique<TNCCustomButton>(this));
  // Buttons are reused by position and only these five fields are rewritten, so whatever else was
  // set on a button stays with its place in the row.
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& line = customLines_[i];
    TNCCustomButton& b = *custom_[i];
    b.Caption = ExtractField(line, 0);
    // With -1, a missing or unreadable index means no picture from the image list.
    b.ImageIndex = IntOr(ExtractField(line, 1), -1);
    // The gap is kept in a byte.
    b.Gap = static_cast<std::uint8_t>(IntOr(ExtractField(line, 2), 0));
    b.Hint = ExtractField(line, 3);
    b.PopupMenuName = ExtractField(line, 4);
  }
  ArrangeCaptionButtons();
}

// Places the row twice at most: first at its natural place, then left of the cover if that is in
// the way and there is room.
void ToxForm::ArrangeCaptionButtons() {
  int w, h, top;
  if (FrameMetrics().NewStyleControls) {
    w = captionButtonWidth_ - 2;
    h = captionHeight_ - 4;
    top = frameHeight_ + 2;
  } else {
    w = captionButtonWidth_ + 1;
    h = captionHeight_ + 1;
    top = frameHeight_;
  }
  const int start = form_->Width() - (SystemButtonsWidth() + 2);
  // Where the caption cover stands over the caption (window pixels, from
  // the left of the cover to its right): none when it does not, nor over a
  // window that runs modally or stays on top, unless that window lies over
  // the cover's whole place (it fills the screen: the cover stays over it).
  int coverLeft = 0, coverRight = 0;
  QWidget* cover = CaptionCover();
  if (KeepButtonsClear && cover != nullptr && cover != form_ && cover->isVisible() && form_->isVisible() &&
      !form_->isMinimized()) {
    // Brings the cover into the form's own coordinates, the ones the buttons' Left and Top use.
    const QRect c = cover->frameGeometry().translated(-form_->mapToGlobal(QPoint(0, 0)));
    const bool lifted = form_->InModal() || (form_->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    if (c.top() < top + h && c.bottom() >= top && c.right() >= 0 && c.left() < form_->Width() &&
        (!lifted || QRect(0, 0, form_->Width(), form_->Height()).contains(c))) {
      coverLeft = c.left();
      // QRect's right is the last pixel inside, so one is added: a cover 100 wide at 300 ends at
      // 399 and coverRight is 400. Equal values mean that no cover counts.
      coverRight = c.right() + 1;
    }
  }
  // The buttons stand together: when the cover stands over any of them, the
  // whole row stands left of it.
  auto arrange = [&](bool clear) {
    // x moves left from the end of the row. From 300, with w 16 and a gap of 2, the first button
    // stands at 284 and the next at 264, because the gap counts twice.
    int x = clear ? coverLeft - 2 : start;
    for (TNCButton* b : AllButtons()) {
      // A hidden button takes no room and keeps its old place.
      if (!b->ShowInCaption) continue;
      x -= w;
      b->Left = x;
      b->Top = top;
      b->Width = w;
      b->Height = h;
      x -= 2 * b->Gap;
    }
    return x;
  };
  naturalButtonsLeft_ = arrange(false);
  buttonsLeft_ = naturalButtonsLeft_;
  // Nothing to avoid: no cover, or the row lies wholly to its right or wholly to its left.
  if (coverRight <= coverLeft || naturalButtonsLeft_ >= coverRight || start <= coverLeft) return;
  // Left of the cover only while the icon and a part of the title keep
  // their room; else the buttons stay where they were.
  const int left = arrange(true);
  // Asks room for the frame, an icon as wide as the caption is high and two button widths of
  // title. With 4, 20 and 18 the row must not start left of 60.
  if (left >= frameWidth_ + captionHeight_ + 2 * captionButtonWidth_)
    buttonsLeft_ = left;
  else
    arrange(false);
}

void ToxForm::FollowCaptionCover() {
  std::vector<int> before;
  // The places are compared before and after, so calling this often is cheap: the caption is
  // repainted only when a button has really moved.
  for (TNCButton* b : AllButtons()) before.push_back(b->Left);
  ArrangeCaptionButtons();
  std::vector<int> after;
  for (TNCButton* b : AllButtons()) after.push_back(b->Left);
  if (after != before) PaintCaption();
}

TNCButton* ToxForm::ButtonAt(QPoint p) const {
  const std::vector<TNCButton*> all = AllButtons();
  // Searched from the end, so where two buttons overlap the later one gets the mouse. Hidden and
  // disabled buttons are passed over, and the point then falls to whatever lies beneath.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    TNCButton* b = *it;
    if (b->ShowInCaption && b->Enabled && p.x() >= b->Left && p.x() < b->Left + b->Width && p.y() >= b->Top &&
        p.y() < b->Top + b->Height)
      return b;
  }
  return nullptr;
}

// True means that a button took the event, and false leaves it to the caller. While a button holds
// the capture it gets the moves and the release even far outside its bounds.
bool ToxForm::MouseHook(TNCMouseEvent& ev) {
  if (!Running()) return false;
  // A pressed button keeps the mouse until the release.
  TNCButton* b = capture_ ? capture_ : ButtonAt(ev.Pos);
  if (!b) return false;
  switch (ev.Kind) {
    case QEvent::MouseButtonPress:
    // The second press of a fast pair arrives as a double click; treating it as a press makes each
    // click count.
    case QEvent::MouseButtonDblClick:
      form_->BringToFrontByItsFrame();
      b->MouseDown(ev.Button);
      if (b->Tracking) capture_ = b;
      break;
    case QEvent::MouseMove: b->MouseMove(ev.GlobalPos); break;
    case QEvent::MouseButtonRelease:
      // Cleared before MouseUp, because the click may run a command that rebuilds the custom
      // buttons or handles further mouse events.
      capture_ = nullptr;
      b->MouseUp(ev.Button, ev.GlobalPos);
      break;
    default: break;
  }
  return true;
}

// ---- glyphs ---------------------------------------------------------------------------

QImage ToxForm::GlyphResource(const std::string& name) {
  // Ten by ten: '#' ink, '.' paper; the start glyph in four colours.
  static const char* const kRollUp[10] = {"..........", "..........", "....##....", "...####...", "..######..",
                                          ".###..###.", ".##....##.", "..........", "..........", ".........."};
  static const char* const kRollDown[10] = {"..........", "..........", ".##....##.", ".###..###.", "..######..",
                                            "...####...", "....##....", "..........", "..........", ".........."};
  static const char* const kPinUp[10] = {"..........", "......#...", "......#...", "#.#####...", "###...#...",
                                         "#.#...#...", "#.#####...", "......#...", "......#...", ".........."};
  static const char* const kPinDown[10] = {"..........", "..........", "....#.....", "....####..", "#####..#..",
                                           "....#..#..", "....####..", "....#.....", "..........", ".........."};
  static const char* const kStart[10] = {"..........", ".rrrr.ggg.", ".rrrr.ggg.", ".rrrr.ggg.", "..........",
                                         ".bbbb.yyy.", ".bbbb.yyy.", ".bbbb.yyy.", "..........", ".........."};
  const char* const* rows = nullptr;
  if (name == "RollUpButton") rows = kRollUp;
  if (name == "RollDownButton") rows = kRollDown;
  if (name == "OnTopButtonU") rows = kPinUp;
  if (name == "OnTopButtonD") rows = kPinDown;
  if (name == "StartButton") rows = kStart;
  // An unknown name gives a null image, for which PaintInto falls back to the caption's first
  // character.
  if (!rows) return {};
  QImage image(10, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      QRgb c = qRgb(255, 255, 255);
      switch (rows[y][x]) {
        case '#': c = qRgb(0, 0, 0); break;
        case 'r': c = qRgb(255, 0, 0); break;
        case 'g': c = qRgb(0, 160, 0); break;
        case 'b': c = qRgb(0, 0, 255); break;
        case 'y': c = qRgb(255, 200, 0); break;
        default: break;
      }
      image.setPixel(x, y, c);
    }
  // ButtonPicture takes the bottom-left pixel as transparent, so the paper needs a colour that
  // none of the four coloured squares uses.
  if (name == "StartButton") {
    // The paper of the coloured glyph is its transparent colour.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (image.pixel(x, y) == qRgb(255, 255, 255)) image.setPixel(x, y, qRgb(0, 128, 128));
    return image;
  }
  // One bit per pixel is what makes ButtonPicture recolour the glyph with the system's text and
  // face colours.
  return image.convertToFormat(QImage::Format_Mono);
}

// ---- tips ------------------------------------------------------------------------------

TNCHint::TNCHint() {
  // The three timers rest until RequestHint starts the show and poll timers; ShowNow then swaps
  // the show timer for the hide timer.
  ShowTimer.SetEnabled(false);
  HideTimer.SetEnabled(false);
  PollTimer.SetEnabled(false);
  PollTimer.SetInterval(250);
  ShowTimer.OnTimer = [this] { ShowNow(); };
  HideTimer.OnTimer = [this] {
    // Only the window goes away. hintText_ stays, so further moves over the same button do not
    // bring the tip back until the pointer has left and Cancel has cleared it.
    HideTimer.SetEnabled(false);
    if (window_) window_->ReleaseHint();
  };
  PollTimer.OnTimer = [this] {
    // Four times a second the pointer is compared with the button's rectangle, so the tip also
    // ends when no mouse event reports the leaving.
    const TPoint p = CursorPos();
    const TRect& r = hintRect_;
    if (!(p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y <= r.Bottom)) Cancel();
  };
}

TNCHint::~TNCHint() = default;

bool TNCHint::Showing() const { return window_ && window_->isVisible(); }

void TNCHint::RequestHint(const std::string& text, const TRect& rect) {
  // Each mouse move over a button calls this; ignoring the same text keeps the pause from starting
  // anew with every move.
  if (text.empty() || text == hintText_) return;
  // Has to come before the text is stored, since Cancel clears it.
  Cancel();
  hintText_ = text;
  hintRect_ = rect;
  ShowTimer.SetInterval(HintSettings().HintPause);
  ShowTimer.SetEnabled(true);
  PollTimer.SetEnabled(true);
}

void TNCHint::ShowNow() {
  ShowTimer.SetEnabled(false);
  HideTimer.SetInterval(HintSettings().HintHidePause);
  HideTimer.SetEnabled(true);
  if (!window_) window_ = std::make_unique<THintWindow>();
  window_->Color = HintSettings().HintColor;
  // The text is measured at the origin with a width limit of 100, and the rectangle is then moved
  // beside the pointer: 10 to the right and below its shape, so the pointer does not cover the
  // tip.
  TRect r = window_->CalcHintRect(100, hintText_);
  const TPoint p = CursorPos();
  const int dx = p.X + 10, dy = p.Y + CursorHeightBelowHotSpot();
  r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  window_->ActivateHint(r, hintText_);
}

// Forgetting the text lets the same button ask for its tip again.
void TNCHint::Cancel() {
  hintText_.clear();
  ShowTimer.SetEnabled(false);
  HideTimer.SetEnabled(false);
  PollTimer.SetEnabled(false);
  if (window_) window_->ReleaseHint();
}

TNCHint& NCHint() {
  // Made on the first call and not deleted, so no destructor touches its timers or window while
  // the program shuts down.
  static TNCHint* hint = new TNCHint;  // lives as long as the program
  return *hint;
}

int CursorHeightBelowHotSpot() {
  // The pointer's mask cannot be read here: its height stands in.
  return FrameMetrics().CyCursor;
}

}  // namespace qx::skin
