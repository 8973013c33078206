#pragma once
// Forms: the program's windows.  A form is a top-level window, a child
// window inside the main window's MDI area, or a stay-on-top tool window; it
// may have no frame at all.  Controls go on Client(), below the menu bar.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form_frame.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/window_messages.h"
#include "platform/ui/window_rules.h"

class QMenuBar;
class QVBoxLayout;
class QEventLoop;

namespace qx {

class TMainForm;
class TMainMenu;
class TPopupMenu;

// A control that may answer Return or Escape for the form it sits on (a
// default or cancel button).  The form offers those keys, when no control
// used them, to each such control in child order until one takes it.
class TDialogKeyControl {
 public:
  virtual ~TDialogKeyControl() = default;
  // key is Qt::Key_Return or Qt::Key_Escape; true when the control used it.
  virtual bool DialogKey(int key) = 0;
};

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// Where a window first shows when nobody placed it: over the window it
// belongs to (the default), or in the middle of the screen.
// poOwnerFormCenter: over the window it belongs to whatever bounds it was given.
enum TPosition { poDefault, poScreenCenter, poOwnerFormCenter };

class TForm : public QWidget {
 public:
  explicit TForm(TFormStyle style = fsNormal);
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Bounds of the window with its frame: screen pixels for a top-level
  // window, MDI-area pixels for a child of the main window.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  // A top-level window sized for a screen of another size than the screen
  // has now (the screen changed while it was hidden, or while it shows) is
  // sized for the screen as it is: one that covered the whole screen covers
  // it again; any other is kept on it (moved back, and made smaller where it
  // is larger).  A window that shows is sized so before it appears, and the
  // windows on the screen as the screen changes.
  void FollowScreenSize();
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  // Sets the height and keeps the window's state: a maximised window stays
  // maximised and keeps the place Restore gives it back.  (A window manager
  // keeps no maximised window short: the form holds it maximised while it
  // is shorter, and has it maximised again once it is as tall as it was.)
  void SetHeightKeepingState(int height);
  // The area for controls (below the menu bar).
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);
  QWidget* Client() const { return client_; }
  // Screen position of the client area's top left corner.
  TPoint ClientOrigin() const;

  TFormStyle FormStyle() const { return style_; }
  void SetFormStyle(TFormStyle style);
  TFormBorderStyle BorderStyle() const { return border_; }
  void SetBorderStyle(TFormBorderStyle border);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  // With poScreenCenter the window shows centred on the screen, with its
  // frame, whatever bounds it was given before.
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }

  // The window that carries the frame (the MDI sub-window of a child form).
  QWidget* Frame() const;
  QMdiSubWindow* SubWindow() const { return subGuard_ ? sub_ : nullptr; }

  // A shown window belongs to a window, and the program's stacking keeps it
  // above that one, with or without a window manager: a window shown while
  // a modal window runs belongs to the topmost modal window, comes up above
  // it and takes the input; a modal window belongs to the window the user
  // works in; any other to the main window.  When a modal window closes,
  // the windows that belonged to it go to the window it belonged to.  The
  // window that shows becomes the active window and takes the keys (unless
  // the program shows it by itself); when it goes, the window the user came
  // from, or the one it belonged to, is active again.  The rules are in
  // window_rules.h.
  void Show();
  // Shows the form and makes it the active form at once, as a modal form
  // becomes: its show step (OnShow) and then its activation step
  // (OnActivate) have run when this returns.  ShowModal does this; a
  // stand-in for the modal loop (the scripted interaction) calls it.
  void ShowActivated();
  // The program's active form as the activation steps know it (nullptr
  // when another window of the program, or none, is active).
  static TForm* ActiveForm();
  // When a modal window (a dialog, a message box) closes, the form that was
  // active before it opened is the active form again as it was: its
  // activation step does not run again, and the command that opened the
  // modal window goes on with the form as it left it.  Its resume step
  // (DoResume) runs instead.
  static void ResumeActiveForm(TForm* form);
  void Hide();
  bool Visible() const;
  // Whether the form went by its close (its close steps let it hide) and
  // has not shown since.  A form hidden otherwise is not closed: minimised
  // where no window manager keeps minimised windows (the window leaves the
  // screen), put away with the main window, or hidden by the program.
  bool ClosedByItsClose() const { return closed_; }
  // Asks to close: OnCloseQuery, then OnClose with the default action (hide;
  // minimise for an MDI child), then the action.  Closing the application's
  // main form ends the program.
  void Close();
  // The program brings the window to the front with the keys, for the user
  // (a view's button, an item of a window list): over its peers, with the
  // windows that stay over it.  A window inside the main window brings the
  // main window along; the main window comes over the windows that belong
  // to it, which give way to it until they come forward again.
  void BringToFront();
  // The user presses the window's own frame (its caption, a button on it):
  // it comes to the front with the keys as a click in it brings it, over
  // its peers only (also as the program arranges the windows inside the
  // main window).
  void BringToFrontByItsFrame();
  // Frees the form later, from the message loop.
  void Release();

  // Modal use.  ShowModal goes through the interaction service (scripted in
  // tests); ExecModal is the real loop it runs.  A non-zero modal result
  // ends the loop as a close does (the close question and the close step
  // run, and may keep the form open); closing the form gives mrCancel.
  int ShowModal();
  int ExecModal();
  // How many modal runs have started so far (a control that ran one while
  // it handled a key knows the user answered something meanwhile).
  static unsigned ModalRunsStarted();
  // Ends every modal run now running (the program ends): each window of a
  // run hides without its close steps and its ExecModal returns mrCancel.
  static void EndModalRuns();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);
  bool InModal() const { return loop_ != nullptr; }

  void SetMenu(TMainMenu* menu);
  bool HasMenu() const { return menuBar_ != nullptr; }

  // The frame drawn by the form itself (the window system's is switched
  // off): caption bar, system buttons, system menu, sizing edges; moving and
  // sizing by hand inside the main window.  The frame's parts are offered to
  // hooks through the events of form_frame.h first.
  bool FrameEmulated() const { return emulated_; }
  void SetFrameEmulated(bool on);
  TBorderIcons BorderIcons() const { return icons_; }
  void SetBorderIcons(TBorderIcons icons);
  // The own frame's caption bar (on by default); without it the frame is
  // only the border, for a small window with no title.
  bool CaptionBar() const { return captionBar_; }
  void SetCaptionBar(bool on);
  // The frame's sizes for the border style (all 0 without the own frame).
  TFrameSizes NCSizes() const;
  // The client area (below the menu bar) in window pixels.
  TRect ClientRectInWindow() const;
  // The system buttons' rectangles in window pixels (empty when absent).
  TRect SystemButtonRect(int hitTest) const;
  // Whether the drawn caption's button answers: a minimise or maximise box
  // stands, greyed, beside the other where the form asks for only one.
  bool SystemButtonEnabled(int hitTest) const;
  TSystemMenu& SystemMenu() { return sysMenu_; }
  // Shows the system menu at a screen point; its choice arrives as a system
  // command.
  void ShowSystemMenu(QPoint at);
  // Sends a system command through the hooks to the form.
  void SysCommand(unsigned command, QPoint globalPos = {});
  // Asks the hooks where a window point lies.
  int NCHitTest(QPoint windowPos);
  // The frame is drawn again.
  void NCRepaint();
  // The caption's look: the form (or one of its own tool windows) is the
  // active window, or the active child of the main window.
  bool NCActive() const { return ncActive_; }
  // The window's shape (none: rectangular).
  void SetWindowRgn(const QRegion* region);
  bool HasWindowRgn() const { return hasRgn_; }
  QRegion WindowRgn() const { return rgn_; }
  bool StayOnTop() const;
  void SetStayOnTop(bool on);
  // A stay-on-top window that stays over a window the user brings to the
  // front (the program's own tool windows: the view bar, the tool box);
  // other stay-on-top windows give way to it until they come forward again.
  bool OverWindowsBroughtForward() const { return overBroughtForward_; }
  void SetOverWindowsBroughtForward(bool on) { overBroughtForward_ = on; }
  // The bar over the windows' captions (the view bar): it stays also over a
  // window that lies under it whole and stays on top or holds the input of
  // a modal run (a window that fills the screen: the help, the object
  // editor), whose caption keeps its buttons clear of it.
  bool OverCaptions() const { return overCaptions_; }
  void SetOverCaptions(bool on) { overCaptions_ = on; }
  // Where no window manager keeps minimised windows, the main window put
  // away takes the program's other windows along and brings them back when
  // it shows again, except one that stays to bring it back (the view bar).
  bool StaysWithoutMainWindow() const { return staysWithoutMain_; }
  void SetStaysWithoutMainWindow(bool on) { staysWithoutMain_ = on; }
  // A window the user works in (the default): when another window goes,
  // the keys may come back to it.  A bar of buttons that only opens or
  // steers other windows (the view bar, a floating tool bar, the busy
  // marker) is none: the keys go back past it to the window the user was in.
  bool UserWorksIn() const { return userWorksIn_; }
  void SetUserWorksIn(bool on) { userWorksIn_ = on; }
  // A window that never takes the keys itself (the view bar, whose buttons
  // are all it offers): a click in it leaves them where they are, with or
  // without a window manager.  Set before it first shows.
  bool TakesKeys() const { return takesKeys_; }
  void SetTakesKeys(bool on);
  // The window this one belongs to where the program names one (a floating
  // tool bar belongs to the window its bar sits on): while that window
  // shows, this one is transient for it and stays above it, with or without
  // a window manager.  None (the default): the rule of Show.
  QWidget* BelongsTo() const { return belongsTo_.data(); }
  void SetBelongsTo(QWidget* window) { belongsTo_ = window; }
  // A task-bar entry of the window's own (a top-level window; the window
  // system decides until this is set).
  bool ShowInTaskbar() const { return taskbar_ == 1; }
  void SetShowInTaskbar(bool on);
  // The tracking limits the hooks give (the user's moving and sizing).
  QSize MinTrackSize();
  QSize MaxTrackSize();

  // With key preview on, the form's key handlers see the keys of its
  // controls first.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on);

  // Message handle of the window (created on first use).
  THandle Handle();
  // Handles a message sent or posted to Handle(); calls OnMessage.
  virtual std::intptr_t WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);

  // Hooks.  The virtual Do* methods call the std::function members; a form
  // class may override either.
  //
  // A form's show step (DoShow) runs each time the window is shown, before
  // it appears.  Its activation step (DoActivate) runs each time the form
  // becomes the program's active form: when it shows modally or as a
  // dialog (at once, right after the show step, whether or not the window
  // system hands it the focus), and when the user or the program brings it
  // back from another of the program's windows.  Coming back from a modal
  // window it opened (ResumeActiveForm), or from another application, is no
  // new activation.
  std::function<void()> OnCreate;
  std::function<void()> OnShow;
  std::function<void()> OnHide;
  std::function<void()> OnActivate;
  std::function<void()> OnDeactivate;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void(TCloseAction& action)> OnClose;
  std::function<void()> OnResize;
  std::function<void()> OnMove;
  // Keys are Qt key codes; a handler that sets the key to 0 consumes it.
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
  std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
  TMessageHandler OnMessage;
  // The form's pop-up menu (not owned): a request for a menu that no control
  // of the form takes (the right button, the menu key, Shift+F10) opens it,
  // at the pointer, or where the keys are.
  TPopupMenu* PopupMenu = nullptr;
  // The item the form's keys work on, in client coordinates, where the
  // control with the keys has no place of its own (a caret, a current row):
  // a menu the keys open opens there. An invalid rectangle: none.
  std::function<QRect()> OnKeysPlace;

  virtual void DoCreate();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoActivate();
  virtual void DoDeactivate();
  // The resume step: the form is the active form again after a modal window
  // it opened closed (ResumeActiveForm), without a new activation step.  A
  // form brings back here what its activation step shows by itself and a
  // window that was up meanwhile took away (the main window's tool box).
  virtual void DoResume();
  virtual bool DoCloseQuery();
  virtual void DoClose(TCloseAction& action);
  virtual void DoResize();

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void changeEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab and Shift+Tab go from control to control, never to a form.
  bool focusNextPrevChild(bool next) override;
  // What the window system does with a system command that no hook kept.
  virtual void DefaultSysCommand(unsigned command, QPoint globalPos);

 private:
  friend class TMainForm;
  friend class TWindowRules;
  void ApplyStyle();
  Qt::WindowFlags TopLevelFlags() const;
  // The close steps: the close question, then the close step with the
  // action it starts from; false when either keeps the form open.  release:
  // the action frees the form; chosen: the action taken.
  bool RunCloseSteps(TCloseAction initial, bool& release, TCloseAction* chosen = nullptr);
  void StartKeysWhereTheyFirstStarted();
  void TakeTypedNumber();
  // The form becomes the program's active form: the previous one's
  // deactivation step, then this one's activation step (nothing when it is
  // the active form already).
  void RunActivation();
  TMainForm* Host() const;
  QMargins FrameMargins() const;
  // A top-level window whose frame is not the form's own (nor none).
  bool FramedByOthers() const;
  // The size the form's own frame will add when it first shows.
  QSize DrawnFrameToCome() const;
  // Before the window first shows: its own frame where no window manager
  // draws one, a place over its owner where nobody placed it.
  void PrepareFirstShow();
  // The main window goes away without a window manager: the others go along.
  void PutAwayWithMainWindow();
  // A window the program shows or brings forward while it is minimised
  // comes back as it was (unless the main window is minimised too: it comes
  // back with that one).
  void ComeBackFromMinimised();
  void UpdateFrameLayout();
  void UpdateNCActive();
  void PaintFrame(QImage& image);
  // Mouse handling of the own frame; true when the event was the frame's.
  bool NCMouse(QMouseEvent* e, QEvent::Type kind);
  void ApplyFramedBounds(bool dropOnly);
  void HoldSizeWhileMapped(bool on);
  void ResizeFollowingHeldSize(const std::function<void()>& resize);
  void SetStaysOnTopFlag(bool on);
  // byPress: started by a press of the left button, which is still held.
  void StartTracking(int hitTest, QPoint globalPos, bool byPress = false);
  // Hands a move or size to the window system; false when it cannot.
  bool SystemTrack(int hitTest);
  void TrackTo(QPoint globalPos);
  QWidget* GraphicControlAt(QPoint windowPos) const;

  TFormStyle style_;
  TFormBorderStyle border_ = bsSizeable;
  TColor color_ = clBtnFace;
  TPosition position_ = poDefault;
  QVBoxLayout* layout_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  // The frame of a child form; the guard tells whether it still exists.
  QMdiSubWindow* sub_ = nullptr;
  QPointer<QObject> subGuard_;
  THandle handle_ = 0;
  int modalResult_ = mrNone;
  QEventLoop* loop_ = nullptr;
  bool shownInRun_ = false;  // the modal run has had the window on the screen
  bool runEnded_ = false;    // the modal run was ended by the program's end
  bool closing_ = false;
  bool keyPreview_ = false;
  // The own frame.
  bool emulated_ = false;
  bool stayOnTop_ = false;
  int taskbar_ = -1;  // -1 as the window system decides, 0 left out, 1 shown
  TBorderIcons icons_ = biSystemMenu | biMinimize | biMaximize;
  bool captionBar_ = true;
  TSystemMenu sysMenu_;
  bool ncActive_ = false;
  bool hasRgn_ = false;
  QRegion rgn_;
  bool ownMinimize_ = false;
  bool closed_ = false;  // see ClosedByItsClose
  // A window held maximised while it is shorter than the window manager
  // keeps a maximised window: the place Restore gives back, the height it
  // had maximised and the height it is held at.
  QRect heldRestore_;
  int heldHeight_ = 0;
  int heldShort_ = 0;
  // Bounds with the frame asked for before the window manager framed the
  // window: applied again once its frame is known.
  QRect framedBounds_;
  // framedBounds_ were set with the frame the window was expected to get.
  bool framedByGuess_ = false;
  // framedBounds_ kept the window's size as it stood (a move): the real
  // frame keeps the client's size too.
  bool framedKeepsSize_ = false;
  // The size limits a fixed frame's window had before its size was held
  // for its mapping.
  bool sizeHeld_ = false;
  QSize heldMinimum_, heldMaximum_;
  // The place of a window this form maximised itself (no window manager).
  QRect restoredGeometry_;
  bool liftedForModal_ = false;  // on top while it runs modally
  // The screen (its geometry) the window was last sized or shown for.
  QRect sizedForScreen_;
  // Where the keys started as the form first ran modally (nullptr: in the
  // first control of the tab order); each later run starts them there.
  bool ranModal_ = false;
  QPointer<QWidget> firstModalFocus_;
  bool overBroughtForward_ = false;
  bool overCaptions_ = false;
  bool staysWithoutMain_ = false;
  bool userWorksIn_ = true;
  bool takesKeys_ = true;
  QPointer<QWidget> belongsTo_;
  bool activateOnShow_ = false;  // the show under way makes it the active form
  bool ncPress_ = false;   // the last press went to the frame
  int pressedButton_ = 0;  // a system button held down
  int tracking_ = 0;       // moving (HTCAPTION) or sizing by hand
  int pendingSystemTrack_ = 0;  // pressed on the caption or an edge, not yet dragged
  QPoint trackStart_;
  QRect trackGeometry_;
  QSize trackMin_, trackMax_;
  QPointer<QObject> focusWatch_;
};

// The main window: its client area is the MDI area that holds the child
// forms.
class TMainForm : public TForm {
 public:
  TMainForm();
  ~TMainForm() override;

  // The main form that MDI children join (the most recent one alive).
  static TMainForm* Current();

  QMdiArea* MdiArea() const { return area_; }
  // Children in stacking order, the front one first.
  int MDIChildCount() const;
  TForm* MDIChildren(int index) const;
  TForm* ActiveMDIChild() const;
  void Cascade();
  void Tile();
  // Screen position and size of the MDI area (where child forms live).
  TPoint MdiOrigin() const;
  int MdiWidth() const;
  int MdiHeight() const;

 private:
  friend class TForm;
  QMdiArea* area_;
};

// DialogParent, TModalRun and SetModalStateKeeper: see window_rules.h.

// Creates a form and runs its creation hook.
template <class F, class... Args>
F* CreateForm(Args&&... args) {
  F* f = new F(std::forward<Args>(args)...);
  f->DoCreate();
  return f;
}

// A form held globally and created on first use; the application owns it.
// If the form frees itself (close with caFree) the next Get creates it again.
template <class F>
class TGlobalForm {
 public:
  F* Get() {
    if (!form_) {
      form_ = CreateForm<F>();
      if (TApplication* app = TApplication::Instance()) app->Own(form_);
    }
    return form_;
  }
  F* operator->() { return Get(); }
  bool Exists() const { return !form_.isNull(); }
  F* IfExists() const { return form_.data(); }
  void Free() {
    delete form_.data();
    form_ = nullptr;
  }

 private:
  QPointer<F> form_;
};

}  // namespace qx
