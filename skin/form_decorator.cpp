// The decorator's properties, life cycle, roll-up, on top, hit test, system
// commands, size handling, tracking limits and the notification-area icon.

#include "skin/form_decorator.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>

#include "platform/ui/context_help.h"
#include "platform/ui/menus.h"

namespace qx::skin {

namespace {
// Loaded adds these two to the system menu, Modify finds them there again and SysCommandHook acts
// on them. They differ only in their lowest bits, so they must be compared whole: the 0xFFF0 mask
// used for SC_MINIMIZE would make them equal.
constexpr unsigned kRollUpCommand = 3448;
constexpr unsigned kOnTopCommand = 3449;

// Every decorator alive, for the caption cover's moves.
std::vector<ToxForm*>& LiveDecorators() {
  // Holds plain pointers: the constructor enters a decorator as its last step and the destructor
  // takes it out as its first.
  static std::vector<ToxForm*> live;
  return live;
}

// Becomes null by itself when the cover is destroyed, so CaptionCover() then answers null.
QPointer<QWidget> g_captionCover;

// The captions follow the cover when it moves, changes its size, shows or
// hides.
class TCaptionCoverWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        // The loop runs over a copy, so a change to the list during a call does not upset the
        // iteration. The events are only observed; the cover still handles them itself.
        if (watched == g_captionCover.data())
          for (ToxForm* f : std::vector<ToxForm*>(LiveDecorators())) f->FollowCaptionCover();
        break;
      default: break;
    }
    return false;
  }
};

TCaptionCoverWatch& CaptionCoverWatch() {
  static auto* watch = new TCaptionCoverWatch;  // lives as long as the program
  return *watch;
}
}  // namespace

// The old cover loses the filter before the new one gets it, so only one widget is watched. Null
// takes the cover away, and the decorators are told in that case too.
void SetCaptionCover(QWidget* cover) {
  if (g_captionCover == cover) return;
  if (g_captionCover) g_captionCover->removeEventFilter(&CaptionCoverWatch());
  g_captionCover = cover;
  if (cover != nullptr) cover->installEventFilter(&CaptionCoverWatch());
  for (ToxForm* f : std::vector<ToxForm*>(LiveDecorators())) f->FollowCaptionCover();
}

QWidget* CaptionCover() { return g_captionCover.data(); }

ToxForm::ToxForm(QObject* owner) : ToxBaseSubClass(owner) {
  form_ = dynamic_cast<TForm*>(owner);
  // Thrown before the decorator enters the live list, so a failed construction leaves no pointer
  // behind.
  if (!form_) throw ENotOwnerError("A Form MUST be the owner");
  SetControl(form_);
  activeGradient_.SetStartColor(clBlack);
  inactiveGradient_.SetStartColor(clBlack);
  ReadSystemMetrics();
  // The standard buttons, in this order: on top, roll up, help, start.
  for (auto& b : buttons_) b = std::make_unique<TNCButton>(this);
  // The slot in buttons_ and CaptionButtonIndex are separate orders: slots 0 to 3 carry the
  // indices 3, 0, 1 and 2.
  TNCButton& onTop = *buttons_[0];
  onTop.Glyph = GlyphResource("OnTopButtonU");
  onTop.DownGlyph = GlyphResource("OnTopButtonD");
  onTop.OwnFont = true;
  onTop.FontName = "MS Sans Serif";
  onTop.FontStyle = fsBold;
  onTop.CaptionButtonIndex = 3;
  onTop.OnClick = [this] { OnTopToggle(); };
  TNCButton& roll = *buttons_[1];
  roll.Glyph = GlyphResource("RollUpButton");
  roll.Gap = 1;
  roll.CaptionButtonIndex = 0;
  roll.OnClick = [this] { RollUpToggle(); };
  TNCButton& help = *buttons_[2];
  help.Caption = "?";
  help.OwnFont = true;
  help.FontName = "MS Sans Serif";
  help.FontStyle = fsBold;
  help.Gap = 1;
  help.CaptionButtonIndex = 1;
  // Goes through the form's system command instead of opening help directly, with the cursor's
  // place as the point.
  help.OnClick = [this] {
    const TPoint p = CursorPos();
    form_->SysCommand(SC_CONTEXTHELP, QPoint(p.X, p.Y));
  };
  TNCButton& start = *buttons_[3];
  start.Glyph = GlyphResource("StartButton");
  start.Gap = 1;
  start.CaptionButtonIndex = 2;
  // The start menu of the window system has no counterpart here.
  start.OnClick = [] {};
  SetEnabled(true);
  ArrangeCaptionButtons();
  Changed();
  LiveDecorators().push_back(this);
}

ToxForm::~ToxForm() {
  // First of all, so that a moving caption cover no longer reaches a decorator that is being taken
  // down.
  std::erase(LiveDecorators(), this);
  destroying_ = true;
  // The icon is created without a parent, so it has to be deleted here.
  if (tray_) {
    tray_->hide();
    delete tray_;
    tray_ = nullptr;
  }
  if (!NCHint().HintText().empty()) NCHint().Cancel();
}

// While the reader runs, SetCustomButtons only stores its lines; they are parsed once, after all
// properties are in. If the reader throws, the flag is cleared, the lines stay unparsed and the
// exception goes on to the caller.
void ToxForm::ReadState(const std::function<void(ToxForm&)>& reader) {
  reading_ = true;
  try {
    reader(*this);
  } catch (...) {
    reading_ = false;
    throw;
  }
  reading_ = false;
  ParseCustomButtons();
}

void ToxForm::Loaded() {
  // The entries follow the caption buttons as they are set at this moment, so those must be set
  // before. Each call appends, so a second one would add the entries again.
  if (captionButtons_ & (CaptionButtonBit(oxbRollUp) | CaptionButtonBit(oxbOnTop))) {
    TSystemMenu& menu = form_->SystemMenu();
    menu.AppendSeparator();
    if (captionButtons_ & CaptionButtonBit(oxbRollUp)) menu.Append(kRollUpCommand, "Rollup");
    if (captionButtons_ & CaptionButtonBit(oxbOnTop)) menu.Append(kOnTopCommand, "Stay on Top");
  }
  PictureChanged();
  PaintCaption();
}

void ToxForm::SetEnabled(bool on) {
  ToxBaseSubClass::SetEnabled(on);
  // The emulated frame goes on and off with the decorator, since the painting in WndProc answers
  // that frame's events.
  if (form_) form_->SetFrameEmulated(on);
}

void ToxForm::Changed() { FrameChanged(); }

void ToxForm::Rehook() {
  ToxBaseSubClass::Rehook();
  ReadSystemMetrics();
}

void ToxForm::FrameChanged() {
  if (form_) form_->NCRepaint();
}

// ---- property writers ----------------------------------------------------------

void ToxForm::SetActiveGradient(TColor c) {
  if (c == activeGradient_.StartColor()) return;
  activeGradient_.SetStartColor(c);
  ReadSystemMetrics();
}

void ToxForm::SetInactiveGradient(TColor c) {
  if (c == inactiveGradient_.StartColor()) return;
  inactiveGradient_.SetStartColor(c);
  ReadSystemMetrics();
}

std::string ToxForm::Caption() const { return form_->Caption(); }

void ToxForm::SetCaption(const std::string& caption) {
  // The caption is painted once, after the form has its new text.  The
  // window's shape is left alone: a picture shape stays.
  settingCaption_ = true;
  // The flag spans this call because a title change also reaches WndProc, which calls PaintCaption
  // on its own.
  form_->SetCaption(caption);
  settingCaption_ = false;
  PaintCaption();
}

void ToxForm::SetItalicWords(int n) {
  if (n == italicWords_) return;
  italicWords_ = n;
  ReadSystemMetrics();
}

void ToxForm::SetOptions(ToxfOptions o) {
  if (o == options_) return;
  // The exclusive or leaves only the bits that differ, so this is true just when the task-bar
  // option itself is switched.
  const bool taskbarChanged = (o ^ options_) & OptionBit(oxfShowInTaskbar);
  options_ = o;
  if (taskbarChanged && Running() && form_ && form_->testAttribute(Qt::WA_WState_Created)) {
    // The window leaves the screen while its task-bar entry changes.
    const bool visible = form_->Visible();
    // A window that was hidden before stays hidden afterwards, as visible was read first.
    form_->Hide();
    form_->SetShowInTaskbar(o & OptionBit(oxfShowInTaskbar));
    if (visible) form_->Show();
  }
  FrameChanged();
}

void ToxForm::SetCaptionButtons(TCaptionButtons b) {
  if (b == captionButtons_) return;
  captionButtons_ = b;
  HelpButton()->ShowInCaption = b & CaptionButtonBit(oxbHelp);
  RollUpButton()->ShowInCaption = b & CaptionButtonBit(oxbRollUp);
  StartButton()->ShowInCaption = b & CaptionButtonBit(oxbStart);
  OnTopButton()->ShowInCaption = b & CaptionButtonBit(oxbOnTop);
  ArrangeCaptionButtons();
  Changed();
}

void ToxForm::SetCustomButtons(const std::vector<std::string>& lines) {
  customLines_ = lines;
  // Outside ReadState the lines take effect at once; inside it, parsing waits for the end of the
  // reading.
  if (!reading_) ParseCustomButtons();
  ArrangeCaptionButtons();
}

void ToxForm::SetCustomButtonIndex(int i) {
  // Taken only while properties are being read; at other times the call has no effect.
  if (reading_) customButtonIndex_ = i;
}

// All six are stored before the single Changed, so the frame is asked to repaint once and not six
// times.
void ToxForm::SetEffects(T3DEffect activeCaption, T3DEffect activeText, T3DEffect activeBorder,
                         T3DEffect inactiveCaption, T3DEffect inactiveText, T3DEffect inactiveBorder) {
  ActiveCaption = activeCaption;
  ActiveText = activeText;
  ActiveBorder = activeBorder;
  InactiveCaption = inactiveCaption;
  InactiveText = inactiveText;
  InactiveBorder = inactiveBorder;
  Changed();
}

void ToxForm::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Changed();
}

void ToxForm::SetActiveTextColor(TColor c) {
  if (c == activeTextColor_) return;
  activeTextColor_ = c;
  Changed();
}

void ToxForm::SetInactiveTextColor(TColor c) {
  if (c == inactiveTextColor_) return;
  inactiveTextColor_ = c;
  Changed();
}

void ToxForm::SetImages(const TImageList* images) {
  // Compared by address: new pictures inside the same list cause no repaint. Only the pointer is
  // kept, so the list must live as long as it is set here.
  if (images == images_) return;
  images_ = images;
  Changed();
}

void ToxForm::SetTrayHint(const std::string& hint) {
  if (hint == trayHint_) return;
  trayHint_ = hint;
  // Set before the update, because UpdateTrayIcon renews the picture and tool tip only when this
  // flag is on.
  trayChanged_ = true;
  UpdateTrayIcon();
}

void ToxForm::SetTrayEnabled(bool on) {
  if (on == trayEnabled_) return;
  trayEnabled_ = on;
  UpdateTrayIcon();
}

void ToxForm::SetTrayShows(ToxfTrayShows s) {
  if (s == trayShows_) return;
  trayShows_ = s;
  UpdateTrayIcon();
}

// ---- roll-up and on top ------------------------------------------------------------

void ToxForm::SetRollUp(bool v) {
  if (v == rollUp_) return;
  // Setting the height leads back into this class through the resize. The flag keeps SizeHandling
  // from resetting the roll-up state and MinMaxInfo from imposing its limits meanwhile.
  rollingBusy_ = true;
  rollUp_ = v;
  // When not running, only the flag changes; the window keeps its height and none is remembered.
  if (Running()) {
    if (v) {
      RollUpButton()->Glyph = GlyphResource("RollDownButton");
      // Must be read before the height is set, as it is what rolling down restores.
      unrolledHeight_ = form_->Height();
      // Leaves the caption and the two frame edges: a frame of 4 and a caption of 19 give 27.
      form_->SetHeightKeepingState(2 * frameHeight_ + captionHeight_);
      PictureChanged();
      form_->SystemMenu().Modify(kRollUpCommand, "Roll Down");
    } else {
      RollUpButton()->Glyph = GlyphResource("RollUpButton");
      form_->SetHeightKeepingState(unrolledHeight_);
      PictureChanged();
      unrolledHeight_ = 0;
      form_->SystemMenu().Modify(kRollUpCommand, "Roll Up");
    }
    PaintCaption();
  }
  rollingBusy_ = false;
}

// The path of the button and the menu entry. OnRollUp is raised here and not in SetRollUp, so
// setting the property from code raises no event.
void ToxForm::RollUpToggle() {
  SetRollUp(!rollUp_);
  DoRollUp();
}

// The button's Down is itself the state; no second field has to be kept in step with it.
bool ToxForm::OnTop() const { return OnTopButton()->Down; }

void ToxForm::SetOnTop(bool v) {
  if (v == OnTopButton()->Down) return;
  OnTopButton()->Down = v;
  if (Running()) {
    form_->SetStayOnTop(v);
    form_->SystemMenu().Modify(kOnTopCommand, "Stay on Top", v);
  }
  PaintCaption();
}

void ToxForm::OnTopToggle() {
  SetOnTop(!OnTop());
  FrameChanged();
}

void ToxForm::DoRollUp() {
  if (OnRollUp) OnRollUp(this);
}

void ToxForm::DoButtonClick(const std::string& caption) {
  if (OnButtonClick) OnButtonClick(this, caption);
}

void ToxForm::DoHelpSelect(QWidget* control, int contextId, bool& cancel) {
  if (OnHelpSelect) OnHelpSelect(this, control, contextId, cancel);
}

void ToxForm::ContextHelp(QWidget* control, QPoint globalPos) {
  if (!control) return;
  bool cancel = false;
  // The handler gets the control that was asked about and that control's own context, before any
  // parent is searched, and can stop everything that follows.
  DoHelpSelect(control, HelpContextOf(control), cancel);
  if (cancel) return;
  // The topic is the control's, else that of its nearest parent with one,
  // up to the form (whose parents are the main window's when it is a child
  // window).
  QWidget* topic = control;
  while (topic && HelpContextOf(topic) == 0 && topic != form_) topic = topic->parentWidget();
  // The search ended without a topic: at the form, or at null when the control is not inside the
  // form.
  if (!topic || HelpContextOf(topic) == 0) return;
  // With the help button or the help border icon the topic's text pops up
  // at the point; otherwise the application shows the topic's help.
  if ((captionButtons_ & CaptionButtonBit(oxbHelp)) || (form_->BorderIcons() & biHelp))
    ShowHelpPopup(HelpTextOf(topic), globalPos);
  else
    ApplicationHelpContext(HelpContextOf(topic));
}

void ToxForm::DoTrayClick() {
  if (OnTrayClick) OnTrayClick(this);
}

void ToxForm::DoTrayDblClk() {
  if (OnTrayDblClk) OnTrayDblClk(this);
}

// ---- the messages ------------------------------------------------------------------

bool ToxForm::eventFilter(QObject* watched, QEvent* event) {
  // While the form is being destroyed its TForm part goes first, and the cast then fails. Events
  // sent from the remaining base destructors are dropped here, since the handlers use form_ as a
  // whole TForm.
  if (watched == form_ && !dynamic_cast<TForm*>(watched)) return false;
  return ToxBaseSubClass::eventFilter(watched, event);
}

bool ToxForm::WndProc(QEvent* event) {
  const QEvent::Type t = event->type();
  if (t == TFrameEventTypes::HitTest()) {
    auto* e = static_cast<TNCHitTestEvent*>(event);
    e->Result = HitTestAdjust(e->Result, e->Pos, e->Control);
    return true;
  }
  if (t == TFrameEventTypes::Paint()) {
    auto* e = static_cast<TNCPaintEvent*>(event);
    if (form_->WindowState() == wsMinimized) return false;
    // Remembered from the event, so that a later PaintCaption outside a paint event draws the same
    // state.
    isActive_ = e->Active;
    PaintNonClient(*e->Image, isActive_);
    return true;
  }
  if (t == TFrameEventTypes::Activate()) {
    // Stored before painting, or the caption would be drawn in the state it is just leaving.
    isActive_ = static_cast<TNCActivateEvent*>(event)->Active;
    PaintCaption();
    return false;
  }
  if (t == TFrameEventTypes::Mouse()) return MouseHook(*static_cast<TNCMouseEvent*>(event));
  if (t == TFrameEventTypes::SysCommand()) {
    auto* e = static_cast<TSysCommandEvent*>(event);
    return SysCommandHook(e->Command, e->AfterTheFact);
  }
  if (t == TFrameEventTypes::MinMaxInfo()) {
    auto* e = static_cast<TMinMaxInfoEvent*>(event);
    MinMaxInfo(e->MinTrackSize, e->MaxTrackSize);
    return true;
  }
  if (t == TFrameEventTypes::EraseBackground()) {
    return EraseBackground(*static_cast<TEraseBackgroundEvent*>(event)->Image);
  }
  if (t == TFrameEventTypes::ContextHelp()) {
    auto* e = static_cast<TContextHelpEvent*>(event);
    e->accept();  // the form's own help handling does not follow
    ContextHelp(e->Control, e->GlobalPos);
    return true;
  }
  switch (t) {
    case QEvent::Resize:
      SizeHandling();
      // The shape is renewed only if the size differs from the one it was made for, so a resize to
      // the same size costs nothing.
      if (IsPictureShaped() && Running() && (form_->Width() != shapeWidth_ || form_->Height() != shapeHeight_)) {
        shapeStale_ = true;
        PictureChanged();
      }
      break;
    case QEvent::WindowTitleChange: PaintCaption(); break;
    case QEvent::ParentChange: ReadSystemMetrics(); break;  // a new window
    case QEvent::Move:
      if (CaptionCover() != nullptr) FollowCaptionCover();
      break;
    case QEvent::Show:
      if (CaptionCover() != nullptr) FollowCaptionCover();
      UpdateTrayIcon();
      break;
    case QEvent::Hide: UpdateTrayIcon(); break;
    case QEvent::Close:
    case QEvent::Destroy:
      // Clearing trayShown_ along with hiding lets UpdateTrayIcon show the icon again if the form
      // is shown later.
      if (trayShown_ && tray_) tray_->hide();
      trayShown_ = false;
      break;
    default: break;
  }
  return false;
}

int ToxForm::HitTestAdjust(int answer, QPoint p, QWidget* control) {
  if (answer != HTCLIENT) return answer;
  // Where no visible, enabled control lies under the point, the client area acts as the caption,
  // so the window can be dragged by it.
  if (!(control && control->isVisible() && control->isEnabled()) && Moveable) answer = HTCAPTION;
  const TFormBorderStyle border = form_->BorderStyle();
  // The window can also be sized from inside its client area. These zones overrule the caption
  // answer above and hold over controls as well.
  if ((pictureOptions_ & PictureOptionBit(oxfSizeable)) && (border == bsSizeable || border == bsSizeToolWin)) {
    const TRect client = form_->ClientRectInWindow();
    const int x = p.x() - client.Left, y = p.y() - client.Top;
    const int cw = form_->ClientWidth(), ch = form_->ClientHeight();
    // The zones are two frame widths deep: with a frame of 4 and a client width of 200, left is 0
    // to 8 and right 192 to 200. Where they overlap in a very small window, right wins over left
    // and top over bottom.
    const bool right = x >= cw - 2 * frameWidth_ && x <= cw;
    const bool left = !right && x >= 0 && x <= 2 * frameWidth_;
    const bool top = y >= 0 && y <= 2 * frameHeight_;
    const bool bottom = !top && y >= ch - 2 * frameHeight_ && y <= ch;
    // Corners are tested before the sides, since a point in a corner also lies in both of its
    // sides.
    if (right && top) return HTTOPRIGHT;
    if (right && bottom) return HTBOTTOMRIGHT;
    if (left && top) return HTTOPLEFT;
    if (left && bottom) return HTBOTTOMLEFT;
    if (right) return HTRIGHT;
    if (left) return HTLEFT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  return answer;
}

bool ToxForm::SysCommandHook(unsigned command, bool afterTheFact) {
  if ((command & 0xFFF0) == SC_MINIMIZE && Running()) {
    TMinimizeAction action = MinimizeAction;
    // The handler starts from the MinimizeAction setting and has the last word. With any result
    // but oxfMinimize the hook answers true, as the minimizing has been replaced.
    if (OnMinimize) OnMinimize(this, action);
    if (action == oxfHide) form_->Hide();
    if (action == oxfClose) form_->Close();
    return action != oxfMinimize;
  }
  // The entries below are toggles, so a command that is merely reported afterwards must not flip
  // them.
  if (afterTheFact) return false;
  if (command == SC_DRAGMOVE) {
    PaintCaption();
    return false;
  }
  if (command == kRollUpCommand) {
    RollUpToggle();
    return false;
  }
  if (command == kOnTopCommand) {
    OnTopToggle();
    return false;
  }
  return false;
}

void ToxForm::SizeHandling() {
  // Half the height must exceed the rolled-up height: with a frame of 4 and a caption of 19 that
  // is 27, so a window 55 high still counts as rolled up and one 56 high does not.
  if (!rollingBusy_ && form_->Height() / 2 > 2 * frameHeight_ + captionHeight_) {
    // A window made taller by hand is no longer rolled up.
    rollUp_ = false;
    RollUpButton()->Glyph = GlyphResource("RollUpButton");
    form_->SystemMenu().Modify(kRollUpCommand, "Roll Up");
  }
  UpdateTrayIcon();
  ArrangeCaptionButtons();
  FrameChanged();
  lastWidth_ = form_->Width();
}

void ToxForm::MinMaxInfo(QSize& minTrack, QSize& maxTrack) {
  // A minimum height would keep the window from shrinking to its caption, so no limits are set
  // while it is rolled up or changing.
  if (rollingBusy_ || rollUp_) return;
  if (IsPictureShaped() && !(pictureOptions_ & PictureOptionBit(oxfSizeable))) {
    // The space around the client area plus the picture: a window 208 wide with a client width of
    // 200 and a picture of 150 is held at 158. Equal minimum and maximum make the size fixed.
    const QSize held(form_->Width() - form_->ClientWidth() + picture_.width(),
                     form_->Height() - form_->ClientHeight() + picture_.height());
    minTrack = maxTrack = held;
    return;
  }
  // These limits come first, so the width the caption needs, worked out below, can still raise a
  // MinWidth that is too small.
  if (Running() && (options_ & OptionBit(oxfMinMax))) {
    minTrack = QSize(MinWidth, MinHeight);
    maxTrack = QSize(MaxWidth, MaxHeight);
  }
  // The caption keeps every box it shows, with its icon and a part of the
  // title left of them to move the window by.
  if (Running() && captionHeight_ > 0)
    minTrack.setWidth(std::max(minTrack.width(), form_->Width() - naturalButtonsLeft_ + frameWidth_ + captionHeight_ +
                                                     2 * captionButtonWidth_));
}

// ---- the notification-area icon ----------------------------------------------------

void ToxForm::UpdateTrayIcon() {
  if (!Running() || !form_) return;
  const bool minimized = form_->WindowState() == wsMinimized;
  // The three cases may overlap: a hidden window that is not minimized also counts as restored, so
  // oxfRestored alone shows its icon too.
  const bool show = trayEnabled_ && ((minimized && (trayShows_ & (1u << oxfMinimized))) ||
                                     (!minimized && (trayShows_ & (1u << oxfRestored))) ||
                                     (!form_->Visible() && (trayShows_ & (1u << oxfInvisible))));
  // Leaves trayShown_ and trayChanged_ as they are, so a later call tries again once a
  // notification area exists.
  if (show && !QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (trayChanged_ && tray_) {
    // The picture is TrayIcon if set, else the window's icon, else the application's.
    QImage icon = !TrayIcon.isNull() ? TrayIcon : QImage();
    QIcon qi = !icon.isNull() ? QIcon(QPixmap::fromImage(icon)) : form_->windowIcon();
    if (qi.isNull()) qi = QApplication::windowIcon();
    tray_->setIcon(qi);
    tray_->setToolTip(QString::fromLatin1(trayHint_.substr(0, 63).c_str()));
  }
  if (show && !trayShown_) {
    if (!tray_) {
      tray_ = new QSystemTrayIcon();
      // With tray_ as the context object the connection ends when the icon is deleted, so the
      // captured this is not used after that.
      QObject::connect(tray_, &QSystemTrayIcon::activated, tray_, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) DoTrayClick();
        if (r == QSystemTrayIcon::DoubleClick) DoTrayDblClk();
        if (r == QSystemTrayIcon::Context && TrayMenu) {
          // The form is brought to the front first; on Windows a menu opened from the notification
          // area may otherwise stay open when the user clicks elsewhere.
          form_->activateWindow();
          const TPoint p = CursorPos();
          TrayMenu->Popup(p.X, p.Y);
        }
      });
      // The second call finds tray_ set, so it fills in the picture and tool tip and then shows
      // the icon; it cannot come back to this branch.
      trayChanged_ = true;
      UpdateTrayIcon();
      return;
    }
    tray_->show();
  } else if (!show && trayShown_ && tray_) {
    tray_->hide();
  }
  trayShown_ = show;
  trayChanged_ = false;
}

// ---- the shared settings -----------------------------------------------------------

void ApplyFormDecoratorSettings(ToxForm& form, const std::string& caption, TCaptionButtons buttons,
                                const std::vector<std::string>& customLines, bool defaultLook,
                                const std::function<void(ToxForm&)>& more) {
  // Going through ReadState means the custom buttons are parsed once, after the last setting.
  form.ReadState([&](ToxForm& f) {
    // The default look keeps the gradients and options the decorator already has; otherwise the
    // system's caption colours are used and all options are cleared.
    if (!defaultLook) {
      f.SetActiveGradient(clActiveCaption);
      f.SetInactiveGradient(clInactiveCaption);
    }
    f.SetCaption(caption);
    f.SetItalicWords(0);
    if (!defaultLook) f.SetOptions(0);
    f.SetCaptionButtons(buttons);
    f.SetCustomButtons(customLines);
    // Runs last but still inside the reading, so it can override the settings above and may set
    // the custom button index.
    if (more) more(f);
  });
}

}  // namespace qx::skin
