/*
 * Draws bevelled panels and, built on them, a tool bar and a status bar, with a grooved spacer
 * beside them. An aligned panel watches its parent and, when either changes size, RealignChildren
 * places the parent's aligned panels again inside the room left free. Painting goes through an
 * off-screen image: border, fill and caption first, then what the dock manager adds. The dock
 * manager, present while docking is switched on, shares the panel's room among its clients and
 * draws a band with a close button for each one shown. The tool bar sets its children out in rows
 * and may then resize itself, so flags hold back the layout calls that its own changes would bring
 * on.
 */
#include "controls/panel_3d.h"

#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "controls/button_3d.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"
#include "platform/ui/form_frame.h"
#include "platform/ui/frame_controls.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

// Not hidden on purpose: a child of a window not yet shown counts as shown.
bool Shown(const QWidget* w) { return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)); }

unsigned AlignmentFlag(TAlignment a) {
  return a == taLeftJustify ? dtLeft : (a == taRightJustify ? dtRight : dtCenter);
}

}  // namespace

// ---- panels ------------------------------------------------------------------------

TBvCustomPanel::TBvCustomPanel(QWidget* parent) : TControlOf<QWidget>(parent) {
  // Qt does not clear the background before a paint with this attribute, so paintEvent must cover
  // the whole widget, as it does with its image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Resizing repaints what resizeEvent asks for, not the whole panel.
  setAttribute(Qt::WA_StaticContents);
  border_.Outer = fsRaised;
  resize(185, 41);
}

// SetAlign put this filter on the parent.
TBvCustomPanel::~TBvCustomPanel() {
  if (watchedParent_) watchedParent_->removeEventFilter(this);
}

// A caption also changes how the panel resizes: with one, resizeEvent repaints the whole panel,
// since the text may move; without one the border strips can be enough.
void TBvCustomPanel::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  update();
}

void TBvCustomPanel::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void TBvCustomPanel::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  update();
}

void TBvCustomPanel::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  update();
}

// Places the parent's aligned children again, this panel among them, and repaints. The border
// setters end here, while the colour setters need just the repaint.
void TBvCustomPanel::BorderChanged() {
  if (parentWidget()) RealignChildren(parentWidget());
  update();
}

void TBvCustomPanel::SetFrameSides(TSides s) {
  if (s == border_.FrameSides) return;
  border_.FrameSides = s;
  BorderChanged();
}

void TBvCustomPanel::SetBorderOuter(TFrameStyle s) {
  if (s == border_.Outer) return;
  border_.Outer = s;
  BorderChanged();
}

void TBvCustomPanel::SetBorderInner(TFrameStyle s) {
  if (s == border_.Inner) return;
  border_.Inner = s;
  BorderChanged();
}

void TBvCustomPanel::SetBorderSides(TSides s) {
  if (s == border_.Sides) return;
  border_.Sides = s;
  BorderChanged();
}

// The width is clamped before it is compared, so -3 given to a panel whose width is 0 changes
// nothing and lays nothing out.
void TBvCustomPanel::SetBorderWidth(int w) {
  w = std::max(w, 0);
  if (w == border_.Width) return;
  border_.Width = w;
  BorderChanged();
}

// A bevel is at least one pixel wide; 0 and negative widths become 1.
void TBvCustomPanel::SetBevelWidth(int w) {
  w = std::max(w, 1);
  if (w == border_.BevelWidth) return;
  border_.BevelWidth = w;
  BorderChanged();
}

// Colours take no room, so these setters repaint without laying anything out.
#define QX_COLOUR_SETTER(Name, member)       \
  void TBvCustomPanel::Set##Name(TColor c) { \
    if (c == member) return;                 \
    member = c;                              \
    update();                                \
  }
QX_COLOUR_SETTER(BorderColor, border_.Color)
QX_COLOUR_SETTER(FlatColor, border_.FlatColor)
QX_COLOUR_SETTER(BorderHighlight, border_.Highlight)
QX_COLOUR_SETTER(BorderShadow, border_.Shadow)
#undef QX_COLOUR_SETTER

void TBvCustomPanel::SetCaptionAlignmentVertical(TAlignmentVertical v) {
  if (v == captionVertical_) return;
  captionVertical_ = v;
  update();
}

// The repaint is needed because PaintCaption draws the text of a disabled panel differently.
void TBvCustomPanel::SetEnabled(bool e) {
  setEnabled(e);
  update();
}

TRect TBvCustomPanel::ContentRect(bool includeBorderWidth) const {
  return BorderContentRect({0, 0, width(), height()}, border_, includeBorderWidth);
}

// The parent is looked up here, so the panel needs its parent before the call. The filter on that
// parent is what makes the panel follow its resizing. Going back to alNone still realigns, so that
// the siblings take up the room given free.
void TBvCustomPanel::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  QWidget* parent = parentWidget();
  if (parent != watchedParent_) {
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parent;
    if (parent) parent->installEventFilter(this);
  }
  if (parent) RealignChildren(parent);
}

// The free room is the parent's whole rectangle, or its AlignRect when the parent is itself a
// panel, which keeps children off the border. Hidden panels and widgets that are not panels are
// reported as alNone and so claim no edge.
void TBvCustomPanel::RealignChildren(QWidget* parent) {
  QRect free = parent->rect();
  if (const auto* panel = dynamic_cast<const TBvCustomPanel*>(parent)) {
    const TRect r = panel->AlignRect();
    free = QRect(r.Left, r.Top, r.Width(), r.Height());
  }
  AlignChildren(parent, free, [](const QWidget* w) {
    const auto* p = dynamic_cast<const TBvCustomPanel*>(w);
    return p && Shown(p) ? p->align_ : alNone;
  });
}

// Qt sets a widget's new geometry before it sends Resize, so the parent's rectangle is already the
// new one here. The event is passed on, not swallowed.
bool TBvCustomPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedParent_ && event->type() == QEvent::Resize) RealignChildren(watchedParent_);
  return QWidget::eventFilter(watched, event);
}

// The text is measured first, wrapped to the panel's width, and then placed by its height. With
// Top 2, Bottom 39 and a height of 13, centring gives Top 14 and Bottom 27, and bottom alignment
// gives Top 25; otherwise the text starts at the top.
void TBvCustomPanel::PaintCaption(TCanvas& canvas, TRect r) {
  if (caption_.empty()) return;
  canvas.Font = font_;
  canvas.Brush.Style = bsClear;
  ++r.Left;
  const unsigned flags = AlignmentFlag(alignment_) | dtWordBreak | dtExpandTabs;
  // Measured on a copy, because dtCalcRect writes its result into the rectangle it is given.
  TRect measure = r;
  const int h = canvas.DrawText(caption_, measure, flags | dtVCenter | dtCalcRect);
  if (captionVertical_ == avCenter) {
    r.Top = (r.Top + r.Bottom - h) / 2;
    r.Bottom = r.Top + h;
  } else if (captionVertical_ == avBottom) {
    r.Top = r.Bottom - h - 1;
  }
  // A disabled caption looks engraved: a light copy goes one pixel right and down, and the grey
  // text is drawn over it, so this order matters.
  if (!isEnabled()) {
    TRect moved{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    canvas.Font.Color = clBtnHighlight;
    canvas.DrawText(caption_, moved, flags);
    canvas.Font.Color = clGrayText;
  }
  canvas.DrawText(caption_, r, flags);
}

// The border layers return the rectangle they leave free, and the fill and the caption keep to it.
// Derived panels call this first and draw on top.
void TBvCustomPanel::Paint(TCanvas& canvas) {
  TRect r = PaintBorderLayers(canvas, {0, 0, width(), height()}, border_);
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color_;
  canvas.FillRect(r);
  canvas.Brush.Style = bsClear;
  PaintCaption(canvas, r);
}

void TBvCustomPanel::paintEvent(QPaintEvent*) {
  // The image is kept between paints and made anew when the size changes. It is at least 1 by 1,
  // since a QImage with no area cannot be painted on.
  if (image_.size() != size()) image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it gets the panel's colour before any drawing; a Paint
  // that stops halfway then leaves plain colour behind.
  image_.fill(ToQColor(color_));
  TCanvas canvas(&image_);
  Guarded([&] {
    Paint(canvas);
    if (dockManager_) dockManager_->PaintSite(canvas);
  });
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

// An aligned panel that changes size keeps its place: one at the bottom keeps
// its bottom edge, one at the right its right edge, and the others move.
//
// A panel with a caption, or with FullRepaint, repaints whole; the others only
// the border strips at the right and bottom.  The strip starts at the inner
// edge of the narrower of the old and new size, so a growing panel also
// repaints its old border, which now lies inside.
void TBvCustomPanel::resizeEvent(QResizeEvent* e) {
  // The clients share the panel's room, so a new size moves their zones and bands, and the whole
  // panel must be painted again.
  if (dockManager_) {
    dockManager_->ResetBounds();
    update();
  }
  const QSize old = e->oldSize();
  if (FullRepaint || !caption_.empty() || !old.isValid()) {
    update();
  } else {
    // With a border of 2 on the right, growing from 100 to 120 wide gives left = 100 - 2 - 1 = 97,
    // so columns 97 to 119 are repainted, the old border among them. Shrinking from 120 to 100
    // also starts at 97 and repaints the last three columns.
    const TRect content = ContentRect(true);
    const int right = width() - content.Right, bottom = height() - content.Bottom;
    if (old.width() != width()) {
      const int left = std::min(old.width(), width()) - right - 1;
      update(QRect(left, 0, width() - left, height()));
    }
    if (old.height() != height()) {
      const int top = std::min(old.height(), height()) - bottom - 1;
      update(QRect(0, top, width(), height() - top));
    }
  }
  // One flag for all panels: realigning resizes siblings, whose own resizeEvent would otherwise
  // start the same layout again from within. Panels nested in a resized one still follow, because
  // eventFilter calls RealignChildren without asking this flag.
  static bool realigning = false;
  if (align_ == alNone || !parentWidget() || realigning) return;
  realigning = true;
  RealignChildren(parentWidget());
  realigning = false;
}

// The dock manager sees a left press first. A hit on a close button ends there; other presses go
// on to the base class.
void TBvCustomPanel::mousePressEvent(QMouseEvent* e) {
  if (dockManager_ && e->button() == Qt::LeftButton && dockManager_->MouseDown(e->position().toPoint())) {
    e->accept();
    return;
  }
  TControlOf<QWidget>::mousePressEvent(e);
}

void TBvCustomPanel::SetDockSite(bool on) {
  if (on == dockSite_) return;
  dockSite_ = on;
  UpdateDockManager();
}

void TBvCustomPanel::SetUseDockManager(bool on) {
  if (on == useDockManager_) return;
  useDockManager_ = on;
  UpdateDockManager();
}

// The manager exists just while both switches are on. Creating it docks the children already
// present; dropping it removes its filters and leaves the clients where they were last placed.
void TBvCustomPanel::UpdateDockManager() {
  if (dockSite_ && useDockManager_) {
    if (!dockManager_) dockManager_ = std::make_unique<TBvPanelDockManager>(this);
  } else {
    dockManager_.reset();
  }
  update();
}

void TBvCustomPanel::SetShowDockClientCaptions(bool on) {
  if (on == showDockClientCaptions_) return;
  showDockClientCaptions_ = on;
  if (dockManager_) dockManager_->ResetBounds();
  update();
}

// Refuses a null client, the panel itself, and any client while the panel is no dock site. Without
// a manager the client simply becomes a child, with no zone, and the answer is still true.
bool TBvCustomPanel::DockClient(QWidget* client) {
  if (!dockSite_ || !client || client == this) return false;
  if (client->parentWidget() != this) {
    // Read before setParent, which hides the widget; a client that was hidden stays hidden after
    // the move.
    const bool shown = !client->isHidden();
    client->setParent(this);
    client->setVisible(shown || client->isWindow());
  }
  if (dockManager_) dockManager_->InsertControl(client);
  return true;
}

// ---- the dock manager ----------------------------------------------------------------

namespace {

// The caption band's height (or width, down the left), and the plain
// grabber's.
constexpr int kDockCaption = 13;
constexpr int kDockGrabber = 12;

}  // namespace

// Children that are windows of their own are passed over. A hidden child is taken on too, but gets
// no zone until it is shown.
TBvPanelDockManager::TBvPanelDockManager(TBvCustomPanel* site) : site_(site) {
  // Controls the panel already holds are docked in their order.
  for (QObject* o : site->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) InsertControl(w);
}

// The list holds QPointers, which turn null when a client is destroyed, so the filter is taken off
// the living ones alone.
TBvPanelDockManager::~TBvPanelDockManager() {
  for (const QPointer<QWidget>& c : clients_)
    if (c) c->removeEventFilter(this);
}

// The order of the list is the order of the zones. A client already in it is ignored, as a second
// entry would count as another share of the room.
void TBvPanelDockManager::InsertControl(QWidget* client) {
  for (const QPointer<QWidget>& c : clients_)
    if (c == client) return;
  clients_.emplace_back(client);
  client->installEventFilter(this);
  ResetBounds();
}

void TBvPanelDockManager::RemoveControl(QWidget* client) {
  client->removeEventFilter(this);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), QPointer<QWidget>(client)), clients_.end());
  ResetBounds();
}

std::vector<QWidget*> TBvPanelDockManager::Clients() const {
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& c : clients_)
    if (c) out.push_back(c);
  return out;
}

// Asks isHidden rather than isVisible, so clients are laid out even while the site is not yet on
// screen. The parent test leaves out a client that has moved elsewhere but is still listed.
std::vector<QWidget*> TBvPanelDockManager::Shown() const {
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& c : clients_)
    if (c && c->parentWidget() == site_ && !c->isHidden()) out.push_back(c);
  return out;
}

// On a panel aligned to the top or bottom the zones lie side by side with their bands down the
// left; otherwise they are stacked, with the bands on top.
bool TBvPanelDockManager::BandDownTheLeft() const { return site_->Align() == alTop || site_->Align() == alBottom; }

int TBvPanelDockManager::BandSize() const { return site_->ShowDockClientCaptions() ? kDockCaption : kDockGrabber; }

// A client not shown gets an empty rectangle, and that early return also keeps n from being zero
// in the divisions. With 100 pixels for three clients, w is 33 and the zones are 0 to 33, 33 to 66
// and 66 to 100.
TRect TBvPanelDockManager::ZoneOf(const QWidget* client) const {
  const std::vector<QWidget*> shown = Shown();
  const auto at = std::find(shown.begin(), shown.end(), client);
  if (at == shown.end()) return {};
  const int i = static_cast<int>(at - shown.begin()), n = static_cast<int>(shown.size());
  const TRect r = site_->AlignRect();
  // The room is shared out evenly; the last zone takes what is left.
  if (BandDownTheLeft()) {
    const int w = r.Width() / n;
    return {r.Left + i * w, r.Top, i == n - 1 ? r.Right : r.Left + (i + 1) * w, r.Bottom};
  }
  const int h = r.Height() / n;
  return {r.Left, r.Top + i * h, r.Right, i == n - 1 ? r.Bottom : r.Top + (i + 1) * h};
}

// Each shown client fills its zone less the band. In a zone narrower than the band the minimum
// gives the client a size of 0 instead of a negative one. The filter does not react to Resize, so
// setting the geometry here does not lead back into this method.
void TBvPanelDockManager::ResetBounds() {
  const int band = BandSize();
  for (QWidget* c : Shown()) {
    TRect z = ZoneOf(c);
    if (BandDownTheLeft())
      z.Left = std::min(z.Left + band, z.Right);
    else
      z.Top = std::min(z.Top + band, z.Bottom);
    c->setGeometry(z.Left, z.Top, z.Width(), z.Height());
  }
  site_->update();
}

TRect TBvPanelDockManager::CaptionRect(const QWidget* client) const {
  const TRect z = ZoneOf(client);
  if (z.Width() <= 0 && z.Height() <= 0) return {};
  const int band = BandSize();
  if (BandDownTheLeft()) return {z.Left, z.Top, z.Left + band, z.Bottom};
  return {z.Left, z.Top, z.Right, z.Top + band};
}

// Painting and MouseDown both take the button from here, so what is drawn is what can be hit. The
// plain grabber has a 10 by 10 button; with captions it is 13 wide and 11 high, or 11 wide and 12
// high in a band down the left.
TRect TBvPanelDockManager::CloseRect(const QWidget* client) const {
  const TRect z = CaptionRect(client);
  if (z.Width() <= 0) return {};
  if (!site_->ShowDockClientCaptions()) {
    if (BandDownTheLeft()) return {z.Left + 1, z.Top + 1, z.Left + 11, z.Top + 11};
    return {z.Right - 11, z.Top + 1, z.Right - 1, z.Top + 11};
  }
  if (BandDownTheLeft()) return {z.Left + 1, z.Top + 1, z.Left + 12, z.Top + 13};
  return {z.Right - 14, z.Top + 1, z.Right - 1, z.Top + 12};
}

// Runs after the panel's own Paint on the same canvas, so the bands cover the panel's fill. The
// caption's rectangle ends where the close button begins.
void TBvPanelDockManager::PaintSite(TCanvas& canvas) const {
  const bool captions = site_->ShowDockClientCaptions();
  const bool left = BandDownTheLeft();
  TFont font;
  font.Name = "Arial";
  font.SetSize(8);
  font.Color = clCaptionText;
  for (QWidget* c : Shown()) {
    const TRect band = CaptionRect(c);
    const TRect close = CloseRect(c);
    canvas.Brush = {captions ? clActiveCaption : clBtnFace, bsSolid};
    canvas.FillRect(band);
    if (captions) {
      const std::string text = FromQ(c->windowTitle());
      canvas.Brush.Style = bsClear;
      if (left) {
        // Turned to read upwards, its base line near the band's right edge.
        canvas.Font = MakeAngledFont(font, 90);
        canvas.TextAlign = txLeft | txBaseline;
        canvas.TextRect({band.Left, close.Bottom, band.Right, band.Bottom}, band.Left + 11, band.Bottom - 3, text);
      } else {
        canvas.Font = font;
        canvas.TextAlign = txLeft | txTop;
        canvas.TextRect({band.Left, band.Top, close.Left, band.Bottom}, band.Left + 2, band.Top, text);
      }
      // Put back to the upper left, so that the alignment used for turned text does not carry over
      // into later drawing.
      canvas.TextAlign = txLeft | txTop;
    } else {
      // Two raised bars along the band beside the close button.
      auto bar = [&](TRect r) { DrawEdge(canvas, r, bdrRaisedInner, bfRect); };
      if (left) {
        // Across the band's 12 pixels the bars take 3 to 5 and 7 to 9, with one pixel between
        // them.
        bar({band.Left + 3, close.Bottom + 2, band.Left + 6, band.Bottom - 2});
        bar({band.Left + 7, close.Bottom + 2, band.Left + 10, band.Bottom - 2});
      } else {
        bar({band.Left + 2, band.Top + 3, close.Left - 2, band.Top + 6});
        bar({band.Left + 2, band.Top + 7, close.Left - 2, band.Top + 10});
      }
    }
    DrawFrameControl(canvas, close, dfcCaption, dfcsCaptionClose);
  }
}

// The button's right and bottom edges lie outside it. Hiding the client sends HideToParent, on
// which eventFilter shares its room among the rest. The client stays in the list, so showing it
// again brings its zone back.
bool TBvPanelDockManager::MouseDown(QPoint at) {
  for (QWidget* c : Shown()) {
    const TRect r = CloseRect(c);
    if (at.x() >= r.Left && at.x() < r.Right && at.y() >= r.Top && at.y() < r.Bottom) {
      c->hide();
      return true;
    }
  }
  return false;
}

// A title change needs the site repainted, which ResetBounds does at its end. Qt sends
// ParentChange after the move, so the new parent can be compared: a client that left the site is
// dropped, and the event still reaches it.
bool TBvPanelDockManager::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowTitleChange: ResetBounds(); break;
    case QEvent::ParentChange:
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget() != site_) {
        RemoveControl(w);
        return false;
      }
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void TBvCustomPanel::enterEvent(QEnterEvent*) { Fire(OnMouseEnter); }
void TBvCustomPanel::leaveEvent(QEvent*) { Fire(OnMouseLeave); }

// ---- spacer ------------------------------------------------------------------------

TBvSpacer::TBvSpacer(QWidget* parent) : TControlOf<QWidget>(parent) { resize(8, 25); }

void TBvSpacer::SetGrooved(bool g) {
  if (g == grooved_) return;
  grooved_ = g;
  update();
}

// Width and height change places, so the 8 by 25 spacer becomes 25 by 8.
void TBvSpacer::SetOrientation(TOrientation o) {
  if (o == orientation_) return;
  orientation_ = o;
  resize(height(), width());
  update();
}

// The direction of the groove follows the widget's shape, not orientation_; a square one gets an
// upright groove. At 25 by 8 the dark line is on row 3 and the light one on row 4.
void TBvSpacer::paintEvent(QPaintEvent*) {
  if (!grooved_) return;
  QPainter p(this);
  const int l = 0, t = 0, r = width(), b = height();
  if (width() > height()) {
    const int y = t + (b - t) / 2 - 1;
    p.fillRect(QRect(l + 1, y, r - l - 1, 1), ToQColor(clBtnShadow));
    p.fillRect(QRect(l + 1, y + 1, r - l - 1, 1), ToQColor(clBtnHighlight));
  } else {
    const int x = l + (r - l) / 2 - 1;
    p.fillRect(QRect(x, t + 1, 1, b - t - 1), ToQColor(clBtnShadow));
    p.fillRect(QRect(x + 1, t + 1, 1, b - t - 1), ToQColor(clBtnHighlight));
  }
}

// ---- tool bar ----------------------------------------------------------------------

TBvToolbar::TBvToolbar(QWidget* parent) : TBvCustomPanel(parent) {
  FullRepaint = false;
  showDockClientCaptions_ = false;
  resize(32, 32);
  SetAlign(alTop);
}

// Writes the border members directly, because the public setters would switch autoStyle_ off. The
// divider's side comes from Align(), so this must run again after the alignment changes.
void TBvToolbar::ApplyAutoStyle() {
  const TAlign a = Align();
  border_.Inner = fsNone;
  border_.Outer = showDivider_ ? fsGroove : fsNone;
  border_.FrameSides = kNoSides;
  if (a == alLeft)
    border_.Sides = SideBit(sdLeft);
  else if (a == alRight)
    border_.Sides = SideBit(sdRight);
  else if (a == alBottom)
    border_.Sides = SideBit(sdBottom);
  else
    border_.Sides = SideBit(sdTop);
  update();
}

void TBvToolbar::SetAlign(TAlign a) {
  // Styled before the early return, so that a call with the same alignment still refreshes the
  // border.
  if (autoStyle_) ApplyAutoStyle();
  if (a == Align()) return;
  // The thickness is reset before the bar changes edge; otherwise a top bar of 600 by 32 would go
  // to the left edge 600 wide. The style is applied again below, since it reads the new alignment.
  if (autoResize_) {
    if (a == alLeft || a == alRight)
      resize(32, height());
    else
      resize(width(), 32);
  }
  TBvCustomPanel::SetAlign(a);
  if (autoStyle_) ApplyAutoStyle();
  ArrangeControls();
}

// A border set by hand ends the automatic style, so a later SetAlign does not overwrite it.
// Setting the value already in force leaves the automatic style on.
#define QX_STYLE_SETTER(Name, Type)    \
  void TBvToolbar::Set##Name(Type v) { \
    if (v == Name()) return;           \
    autoStyle_ = false;                \
    TBvCustomPanel::Set##Name(v);      \
  }
QX_STYLE_SETTER(FrameSides, TSides)
QX_STYLE_SETTER(BorderOuter, TFrameStyle)
QX_STYLE_SETTER(BorderInner, TFrameStyle)
QX_STYLE_SETTER(BorderSides, TSides)
#undef QX_STYLE_SETTER

void TBvToolbar::SetAutoStyle(bool a) {
  // Switching it off keeps the border as it stands.
  autoStyle_ = a;
  if (a) ApplyAutoStyle();
}

// Changes the member directly, so autoStyle_ stays as it was.
void TBvToolbar::SetShowDivider(bool s) {
  if (s == showDivider_) return;
  showDivider_ = s;
  border_.Outer = s ? fsGroove : fsNone;
  update();
}

// Spacers turn with the bar. Their resizing can already start a layout through the filter, so
// orientation_ is set first; the call at the end covers a bar without spacers.
void TBvToolbar::SetOrientation(TOrientation o) {
  if (o == orientation_) return;
  orientation_ = o;
  for (QObject* c : children())
    if (auto* s = dynamic_cast<TBvSpacer*>(c)) s->SetOrientation(o);
  ArrangeControls();
}

#define QX_LAYOUT_SETTER(Name, member, Type) \
  void TBvToolbar::Set##Name(Type v) {       \
    if (v == member) return;                 \
    member = v;                              \
    ArrangeControls();                       \
  }
QX_LAYOUT_SETTER(RowHeight, rowHeight_, int)
QX_LAYOUT_SETTER(Margin, margin_, int)
QX_LAYOUT_SETTER(TopMargin, topMargin_, int)
QX_LAYOUT_SETTER(WrapControls, wrap_, bool)
QX_LAYOUT_SETTER(AutoResize, autoResize_, bool)
#undef QX_LAYOUT_SETTER

void TBvToolbar::SetBackground(const QImage& b) {
  background_ = b;
  update();
}

// The order of controls_ is the order on the bar. SetToolbarControls relies on duplicates being
// ignored here when it adds the remaining children after the named ones.
void TBvToolbar::Watch(QWidget* w) {
  if (std::find(controls_.begin(), controls_.end(), w) != controls_.end()) return;
  controls_.push_back(w);
  w->installEventFilter(this);
}

// Children join and leave the layout by Qt's child events, so nobody has to register them. While
// loading_ is set, added children are left to SetToolbarControls, which goes through all children
// itself.
bool TBvToolbar::event(QEvent* e) {
  if (e->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(e)->child();
    if (child->isWidgetType() && !loading_) {
      Watch(static_cast<QWidget*>(child));
      ArrangeControls();
    }
  } else if (e->type() == QEvent::ChildRemoved) {
    // The child may already be partly destroyed, so it is looked up by address and never used as a
    // widget.
    QObject* child = static_cast<QChildEvent*>(e)->child();
    auto it = std::find(controls_.begin(), controls_.end(), child);
    if (it != controls_.end()) {
      controls_.erase(it);
      ArrangeControls();
    }
  } else if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
    if (OnVisibleChanged) Guarded(OnVisibleChanged);
  }
  return TBvCustomPanel::event(e);
}

// The bar filters both its controls and, through SetAlign, its parent; the parent's events are
// left to the base class. Changes that ArrangeControls makes itself are ignored by way of
// arranging_.
bool TBvToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parentWidget() && !arranging_) {
    const auto t = event->type();
    if (t == QEvent::Resize || t == QEvent::ShowToParent || t == QEvent::HideToParent) ArrangeControls();
  }
  return TBvCustomPanel::eventFilter(watched, event);
}

std::vector<std::string> TBvToolbar::ToolbarControls() const {
  std::vector<std::string> names;
  for (QWidget* w : controls_) names.push_back(w->objectName().toStdString());
  return names;
}

void TBvToolbar::SetToolbarControls(const std::vector<std::string>& names) {
  // Holds the layout back until the list is complete; it then runs once at the end.
  loading_ = true;
  for (QWidget* w : controls_) w->removeEventFilter(this);
  controls_.clear();
  // Names of controls not on the tool bar, or of nothing, are dropped; the
  // children not named follow in child order.
  // Names are found without regard to case, as the form's components are.
  QWidget* owner = window();
  const QList<QWidget*> all = owner->findChildren<QWidget*>();
  for (const std::string& name : names) {
    const QString wanted = QString::fromStdString(name);
    const auto w = std::find_if(all.begin(), all.end(), [&](const QWidget* c) {
      return c->objectName().compare(wanted, Qt::CaseInsensitive) == 0;
    });
    // The search covers the whole window, but a control is taken only if the bar is its direct
    // parent.
    if (w != all.end() && (*w)->parentWidget() == this) Watch(*w);
  }
  for (QObject* c : children())
    if (c->isWidgetType()) Watch(static_cast<QWidget*>(c));
  loading_ = false;
  ArrangeControls();
}

// The row height is the buttons' size across the row: their height on a horizontal bar, their
// width on a vertical one. Glyphs go above the caption when captions are shown and the height is
// over 30, so at 31 but not at 30.
void TBvToolbar::SetButtonSize(int width, int height, bool showCaptions) {
  for (QObject* c : children())
    if (auto* b = dynamic_cast<TBvToolbarButton*>(c)) {
      b->resize(width, height);
      b->SetShowCaption(showCaptions);
      b->SetGlyphAbove(showCaptions && height > 30);
    }
  rowHeight_ = orientation_ == orHorizontal ? height : width;
  ArrangeControls();
}

// Places the controls in list order, moving pos along the row, then fits the bar to the rows if
// autoResize_ is set. Hidden controls take no room.
void TBvToolbar::ArrangeControls() {
  if (arranging_ || loading_) return;
  arranging_ = true;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int pos = margin_, row = 1, widest = 0;
  bool first = true;
  for (QWidget* w : controls_) {
    if (!Shown(w)) {
      first = false;
      continue;
    }
    if (orientation_ == orHorizontal) {
      // With width 100, margin 4 and controls 30 wide, three stand at 4, 34 and 64; the fourth
      // would end at 124, past 96, so widest becomes 94 and it starts row 2. The first control in
      // the list never wraps, which avoids an empty row before it.
      if (wrap_ && !first && pos + w->width() > width() - margin_) {
        widest = std::max(widest, pos);
        pos = margin_;
        ++row;
      }
      const int left = rtl ? width() - w->width() - pos : pos;
      // Centres the control in its row: with a row height of 25, a top margin of 2 and a control
      // 21 high, row 1 gives 0 + 2 + 12 - 10 = 4 and row 2 gives 29.
      const int top = (row - 1) * rowHeight_ + topMargin_ + rowHeight_ / 2 - w->height() / 2;
      w->setGeometry(left, top, w->width(), w->height());
      pos += w->width();
    } else {
      if (wrap_ && !first && pos + w->height() > height() - margin_) {
        widest = std::max(widest, pos);
        pos = margin_;
        ++row;
      }
      const int left = (row - 1) * rowHeight_ + margin_ + rowHeight_ / 2 - w->width() / 2;
      w->setGeometry(left, pos, w->width(), w->height());
      pos += w->height();
    }
    first = false;
  }
  // The side across the rows follows their number: two rows of 25 with a top margin of 2 make a
  // horizontal bar 54 high. The side along the rows changes just when something wrapped, as widest
  // is otherwise still 0.
  if (autoResize_) {
    const TAlign a = Align();
    QSize want = size();
    if (orientation_ == orHorizontal) {
      if ((a == alLeft || a == alRight) && widest != 0) want.setWidth(margin_ + widest);
      if (a == alTop || a == alBottom) want.setHeight(rowHeight_ * row + 2 * topMargin_);
    } else {
      if (a == alLeft || a == alRight) want.setWidth(rowHeight_ * row + topMargin_ + 2);
      if ((a == alTop || a == alBottom) && widest != 0) want.setHeight(margin_ + widest);
    }
    if (want != size()) {
      resize(want);
      update();
    }
  }
  arranging_ = false;
  // The bar may have a new thickness, so its siblings are placed again, after arranging_ is
  // cleared.
  if (parentWidget()) RealignChildren(parentWidget());
}

// The background is tiled over the base painting, caption included, and clipped to the content so
// that the border stays visible. The counts round up: a width of 100 with tiles of 32 needs (100 +
// 31) / 32 = 4 columns.
void TBvToolbar::Paint(TCanvas& canvas) {
  TBvCustomPanel::Paint(canvas);
  if (background_.isNull() || background_.width() <= 0 || background_.height() <= 0) return;
  const TRect r = ContentRect(true);
  QPainter p(canvas.Image());
  p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  const int cols = (width() + background_.width() - 1) / background_.width();
  const int rows = (height() + background_.height() - 1) / background_.height();
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      p.drawImage(r.Left + x * background_.width(), r.Top + y * background_.height(), background_);
}

// ---- status bar --------------------------------------------------------------------

TBvStatusBar::TBvStatusBar(QWidget* parent) : TBvCustomPanel(parent) {
  // Without tracking, Qt sends moves just while a button is held, and the cursor could not change
  // over the grip.
  setMouseTracking(true);
  ApplyAutoStyle();
  SetAlign(alBottom);
}

// Sets the members directly, as the setters would end the automatic style, and brings the bar back
// to a height of 19.
void TBvStatusBar::ApplyAutoStyle() {
  border_.Inner = fsNone;
  border_.Outer = fsNone;
  border_.Sides = kAllSides;
  border_.FrameSides = kNoSides;
  border_.Width = 0;
  resize(width(), 19);
  if (parentWidget()) RealignChildren(parentWidget());
  update();
}

void TBvStatusBar::SetAutoStyle(bool a) {
  autoStyle_ = a;
  if (a) ApplyAutoStyle();
}

// As on the tool bar, a border set by hand ends the automatic style.
#define QX_STYLE_SETTER(Name, Type)      \
  void TBvStatusBar::Set##Name(Type v) { \
    if (v == Name()) return;             \
    autoStyle_ = false;                  \
    TBvCustomPanel::Set##Name(v);        \
  }
QX_STYLE_SETTER(FrameSides, TSides)
QX_STYLE_SETTER(BorderOuter, TFrameStyle)
QX_STYLE_SETTER(BorderInner, TFrameStyle)
QX_STYLE_SETTER(BorderSides, TSides)
#undef QX_STYLE_SETTER

void TBvStatusBar::SetSimpleStatus(bool s) {
  if (s == simpleStatus_) return;
  simpleStatus_ = s;
  // Simple status hides the child widgets to make room for one text. Leaving it shows them all,
  // even one that was hidden before, and then aligns them; simpleStatus_ is already changed by
  // then, as AlignRect depends on it.
  for (QObject* c : children())
    if (c->isWidgetType()) static_cast<QWidget*>(c)->setVisible(!s);
  if (!s) RealignChildren(this);
  update();
}

void TBvStatusBar::SetSimpleCaption(const std::string& c) {
  if (c == simpleCaption_) return;
  simpleCaption_ = c;
  update();
}

void TBvStatusBar::SetShowSizeGrip(bool s) {
  if (s == showSizeGrip_) return;
  showSizeGrip_ = s;
  update();
}

// The room RealignChildren gives the bar's children: one row more at the bottom than the base
// allows and, with panes, one column more on either side. The top is fixed at 1 or 2, whatever the
// border.
TRect TBvStatusBar::AlignRect() const {
  TRect r = TBvCustomPanel::AlignRect();
  ++r.Bottom;
  if (simpleStatus_) {
    r.Top = 2;
  } else {
    r.Top = 1;
    --r.Left;
    ++r.Right;
  }
  return r;
}

// A maximized window is not sized by its corner. Painting, the cursor and the press all ask here,
// so they agree.
bool TBvStatusBar::GripShown() const { return showSizeGrip_ && !window()->isMaximized(); }

void TBvStatusBar::Paint(TCanvas& canvas) {
  TBvCustomPanel::Paint(canvas);
  if (simpleStatus_) {
    // The children's rectangle in simple status runs from row 2 to one row below the bar; the frame
    // stands inside it with its bottom one row up, on the bar's last row.
    const TRect client{0, 2, width(), height()};
    const TRect inside = PaintFrameStyle(canvas, client, fsStatus, kAllSides);
    canvas.Font = font_;
    canvas.Brush.Style = bsClear;
    const int h = canvas.TextHeight("Pp");
    canvas.TextRect(inside, inside.Left + 2, inside.Top + (inside.Height() - h) / 2, simpleCaption_);
  }
  if (GripShown()) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color_;
    // Clears the corner of panes' or frame's lines painted on the bar, then draws three ridges,
    // one light line and two dark ones each, 4 pixels apart. On a bar of 200 by 19 without border
    // width the first light line runs from (187, 17) towards (199, 5), the third from (195, 17)
    // towards (199, 13).
    canvas.FillRect({width() - 13, height() - 13, width(), height()});
    const int w = width() - border_.Width, h = height() - border_.Width;
    for (int i = 0; i < 3; ++i) {
      canvas.Pen.Color = clBtnHighlight;
      canvas.MoveTo(w + 4 * i - 13, h - 2);
      canvas.LineTo(w - 1, h + 4 * i - 14);
      canvas.Pen.Color = clBtnShadow;
      canvas.MoveTo(w + 4 * i - 12, h - 2);
      canvas.LineTo(w - 1, h + 4 * i - 13);
      canvas.MoveTo(w + 4 * i - 11, h - 2);
      canvas.LineTo(w - 1, h + 4 * i - 12);
    }
  }
}

void TBvStatusBar::resizeEvent(QResizeEvent* e) {
  TBvCustomPanel::resizeEvent(e);
  const int w = width();
  // Scaling needs an earlier width above zero to measure the panes against.
  if (lastWidth_ >= 0 && AutoScalePanes && lastWidth_ > 0 && w != lastWidth_) {
    const int change = w - lastWidth_;
    for (QObject* c : children()) {
      if (!c->isWidgetType()) continue;
      auto* child = static_cast<QWidget*>(c);
      // A pane keeps its share of the bar: from 400 to 500, a pane of 100 has the ratio 0.25,
      // grows by 25 and becomes 125. The growth is rounded to a whole pixel for each pane by
      // itself.
      const float ratio = static_cast<float>(child->width()) / static_cast<float>(lastWidth_);
      const int grow = static_cast<int>(std::nearbyint(static_cast<double>(change * ratio)));
      child->resize(child->width() + grow, child->height());
    }
  }
  // Recorded even when scaling is off, so switching it on later starts from the current width.
  lastWidth_ = w;
}

// The test looks at x alone, so the last 13 columns act as the grip over the bar's whole height.
// Such a press is used up here and does not reach the base class.
void TBvStatusBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && GripShown() && e->position().x() >= width() - 13) {
    // The parent form sizes itself from its bottom-right corner, as from
    // that corner of its frame (through the window system where one runs);
    // the mouse is the form's until the release.
    TForm* form = nullptr;
    // Searches upwards, so the nearest enclosing form is the one sized.
    for (QWidget* w = parentWidget(); w != nullptr && form == nullptr; w = w->parentWidget())
      form = dynamic_cast<TForm*>(w);
    if (form != nullptr) {
      form->grabMouse();
      form->SysCommand(SC_SIZE | 8, e->globalPosition().toPoint());
    } else if (QWindow* win = window()->windowHandle()) {
      // With no form around the bar, the window system is asked to size the window itself.
      win->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    }
    return;
  }
  TBvCustomPanel::mousePressEvent(e);
}

// Uses the same 13 columns as the press, so the cursor shows where dragging will work.
void TBvStatusBar::mouseMoveEvent(QMouseEvent* e) {
  if (GripShown() && e->position().x() >= width() - 13)
    setCursor(Qt::SizeFDiagCursor);
  else
    unsetCursor();
  TBvCustomPanel::mouseMoveEvent(e);
}

}  // namespace qx
