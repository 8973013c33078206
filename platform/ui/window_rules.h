#pragma once
// The rules of the program's windows, in one place: which window a window
// belongs to, which window is on top, which window is active and where the
// keys go.  The forms (form.h) call these rules at their show, hide,
// activation and key steps; nothing else decides these four things.  Each
// rule below has a file of its own, named after it; window_rules.cpp holds
// what the rules remember and the watch over the user's input that feeds
// them.
//
// Owner (window_rules_owner.cpp).  A shown window belongs to a window: a
// window shown while a modal window runs belongs to the topmost modal window
// and takes the input; a modal window belongs to the window the user works
// in (not a bar of buttons he opened it from); a window the program names an
// owner for (a floating tool bar) belongs to that one while it shows; any
// other window belongs to the main window.  When a modal window closes, the
// windows that belonged to it pass to the window the rule gives them then;
// so does a modal window whose owner hides.
//
// On top (window_rules_on_top.cpp).  A window stays above the window it
// belongs to, and stay-on-top windows stay above the rest, with or without a
// window manager.  A window the user brings forward (a click, an activation)
// or opens rises over its peers, stay-on-top windows among them; the windows
// that stay over windows brought forward (the program's own tool windows, the
// view bar, the tool box and a floating tool bar, and the Lists window, always
// on top) go over it again, and while a modal window runs the windows that
// hold the input stay over every other window, but the bar over the windows'
// captions (the view bar) over a window that lies under it whole (one that
// fills the screen, whose caption keeps its buttons clear of the bar).  A
// window shown with the window it belongs to, before that one reaches the
// screen (a floating bar), goes over it once it is there.  A stay-on-top
// window that a window manager stacks under the window it belongs to (by its
// own rules, as the user clicks that window or its frame) goes back over it;
// so does a window that stays over windows brought forward, stacked under
// one it stays over (as the window manager takes a change of its owner: the
// Lists window passing to the main window as the object editor closes).
// The main window the program brings to the front for the user (the
// screen's button, the button of a view inside it) comes over the windows
// that belong to it, but those that stay over windows brought forward and
// the windows of a modal run: they give way to it (the window system learns
// that they belong to none) until they come forward again (brought forward,
// shown, clicked, made active), and go along when it is minimised (not
// when a window manager takes it along with a window the user minimised
// and it comes back at once: they stay where they are, also made active by
// the window manager meanwhile).  A
// window inside the main window brought to the front brings the main window
// along; the user's press on a window's own frame brings it over its peers
// only.
//
// Active (window_rules_active.cpp).  The window the user opens (by a key, a
// click, a menu item, a button, F1) becomes the active window and takes the
// keys, with or without a window manager.  However the active window goes
// (closed, hidden, minimised; a box, a menu or a pop-up menu at its end; a
// dialog of the window system's own), the keys go back to the window the user
// opened it from, else to the newest window on the chain of windows he was
// in, else to the window it belongs to: never to a bar of buttons (the view
// bar), never to a window that does not show or that another window of the
// program covers whole, never to none while a window of the program shows.
// (A click on a menu of the main window's menu bar leaves the user in the
// window he was in, a view the main window frames; a menu of any other
// window's menu bar is that window's.)  A question the window asks as it
// goes, answered at whatever pace, leaves the keys with the window the user
// was in.  A window the window manager minimises gives them to the window the
// user was in before it, once that one is back on the screen (a window
// manager may take the whole program along).  A window the window manager
// hands the activation to on its own as the window goes gives it back, unless
// the user clicks or types there.  A window the program shows again with a
// window's activation (the tool box with the main window) does not come back
// that way when the user hid or minimised it; it does when the keys come back
// from a modal window that took it away.  A window that another window's
// activation took away (the tool box as the help or the object editor becomes
// active) comes back as that window goes, with the keys when the user was in
// it.  A click in a window makes it active and raises it over its peers.
// Windows the program shows by itself (those coming back with the main
// window, tool windows of a bar) do not take the activation.
//
// Keys (window_rules_keys.cpp).  A key reaches the focused control first.  A
// form's key preview and its key-up handler see only keys bound for its own
// window, and leave the keys a focused control uses to it: arrows and Space
// on buttons, check boxes, radio buttons, lists and boxes; the typing keys
// in a text field. Alt+F4 closes the window, Ctrl+F4 the main window's
// child, before any control or key preview sees the key.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;
class QWindow;

namespace qx {

class TForm;

class TWindowRules {
 public:
  // Installs the watch over the user's input (once, when the first form is
  // made).
  static void Watch();

  // ---- owner -------------------------------------------------------------------------
  // The window system learns the window a form belongs to now.
  static void TakeOwner(TForm& form);
  // The windows named to belong to this one come to it as it shows.
  static void TakeNamedWindows(TForm& form);
  // A modal window closes: the windows that belonged to it go to the window
  // the rule gives them now, and (where no window manager keeps them there)
  // the windows that stay over the windows brought forward (the view bar,
  // the tool box) go over them again, as over any window of the program:
  // they stayed under the windows of the run while it ran.
  static void PassOnOwnedWindows(const TForm& modal);
  // The window a window belongs to (nullptr: none).
  static QWidget* OwnerOf(const QWidget* window);

  // ---- on top ------------------------------------------------------------------------
  // A window was raised: the windows it owns, and the stay-on-top windows,
  // go over it (of the stay-on-top ones, for a window brought forward, only
  // those that stay over such windows).
  static void RaiseOwnedWindows(TForm& form, bool broughtForward = false);
  // Whether a window that starts its modal run is lifted over the program's
  // stay-on-top windows.
  static bool LiftsForModalRun(const TForm& form);
  // Where no window manager keeps minimised windows, the main window put
  // away takes the program's other windows along; they come back with it.
  static void PutAwayWithMainWindow(const TForm& main);
  static void BringBackWithMainWindow();
  // A window that is not the main window is minimised alone, with the
  // windows that belong to it (a window manager may minimise the window it
  // belongs to along with it, and every window that belongs to that one:
  // openbox takes the main window and the whole program).  The keys go
  // where they go when it hides.  As it comes back, the window system learns
  // again which window it belongs to.
  static void MinimiseAlone(TForm& form);
  static void BackFromMinimised(TForm& form);
  // The window system minimised a form (spontaneous: of its own accord, as
  // the window manager's own minimise box on a window it frames): when the
  // window manager took the main window along with the window the user
  // minimised, the main window and the others come back, and that window
  // goes alone.
  static void Minimised(TForm& form, bool spontaneous);

  // ---- active ------------------------------------------------------------------------
  // Whether a form that shows now becomes the active window.
  static bool ActivatesOnShow(const TForm& form);
  // The program hands the activation to a window it showed or brought
  // forward: no other window waits to be active again.
  static void Activate(TForm& form);
  // The window system's activation of a form changed (a click, a window
  // manager, the program).
  static void ActivationChanged(TForm& form);
  // A form hides: the window to give the activation back to (nullptr: none).
  static QWidget* ActiveGoes(TForm& form);
  // The window that was active went: the window it belonged to is active
  // again.
  static void ActivateOwnerAgain(QWidget* owner);
  // The form that had the keys went (hidden, closed): the activation that
  // takes them does not show it again (see ShowHeldBack).
  static void WentAway(TForm& form);
  // Whether a show of the form is held back: it went a moment ago while it
  // had the keys, and the activation step of the window they went to (the
  // main window's, which shows the tool box) would show it again.
  static bool ShowHeldBack(const TForm& form);
  // The form hid: it is no longer the program's active form.  Hidden by
  // another window's activation step, it was taken away as that window came
  // up.
  static void Hidden(TForm& form);
  // The form showed: it is no longer a window taken away.
  static void Shown(TForm& form);
  // Whether the window was taken away as another window came up (hidden by
  // that window's activation step) and has not shown since.
  static bool TakenAway(const QWidget& window);
  // A window the program shows by itself does not take the activation while
  // this runs.
  class TQuietShow {
   public:
    TQuietShow();
    ~TQuietShow();
    TQuietShow(const TQuietShow&) = delete;
    TQuietShow& operator=(const TQuietShow&) = delete;
  };

  // ---- keys --------------------------------------------------------------------------
  // Whether the control uses the key itself (see above): a form's preview
  // and key-up handlers leave it to the control.
  static bool ControlUsesKey(const QWidget* control, const QKeyEvent& e);
  // A form with key preview sees a key of its own window first: true when
  // its handler took it.
  static bool PreviewKey(TForm& form, QObject* watched, QEvent* event);
  // The form's own key step was reached by a key's press (no control took it).
  static void PressReachedForm(const TForm& form, int key);
  // Whether a key let go at the form is the form's: its press reached the
  // form itself.
  static bool ReleaseIsTheForms(const TForm& form, int key);
};

// The window a message box or dialog that opens now belongs to: the modal
// window that holds the input, else the active window, else the window that
// was active last and still shows, else the application's main window
// (nullptr when none shows). The box is transient for it and comes up above it.
QWidget* DialogParent();

// A modal run of a box or dialog of the window system's own (a message box,
// an input box, a file dialog): while it is up the program's active form
// steps back; when it ends, the window it belonged to is the active window
// again and the form that was active is the active form again as it was,
// with what the program keeps about it (its help topic) as it was.
class TModalRun {
 public:
  TModalRun();
  ~TModalRun();
  TModalRun(const TModalRun&) = delete;
  TModalRun& operator=(const TModalRun&) = delete;

 private:
  QPointer<TForm> form_;
  QPointer<QWidget> owner_;
  std::function<void()> restore_;
};

// What a modal run keeps for the window under it: called as a modal window
// opens, the keeper answers what puts that state back when it closes (the
// shell keeps the help topic so).  An empty keeper keeps nothing.
void SetModalStateKeeper(std::function<std::function<void()>()> keeper);
// What the keeper answers now (empty when none is set).
std::function<void()> KeepModalState();

}  // namespace qx
