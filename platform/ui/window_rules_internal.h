#pragma once
// What the form layer and the window rules share beyond window_rules.h (a
// window the program makes again for a new style), and what the rules'
// files share among themselves: what the rules remember of the user's
// clicks, keys and windows (window_rules.cpp), the questions they ask of
// windows, and the steps one rule takes for another.
//
// The rules live one to a file: window_rules_owner.cpp (which window a
// window belongs to), window_rules_on_top.cpp (which window is on top, and
// minimising), window_rules_active.cpp (which window is active, and where
// the keys go back to), window_rules_keys.cpp (which keys a control keeps
// and which the form sees); window_rules.cpp holds the watch over the
// user's input that feeds them.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QKeyEvent;
class QWindow;

namespace qx {

class TForm;

// A window the program makes again for a new style (its border, its form
// style) comes back as it was while this runs: with the window it belonged
// to, and taking the activation only when it had it (a tool box docked from
// a modal dialog stays under the dialog, which keeps the keys).
class TRemadeWindowScope {
 public:
  explicit TRemadeWindowScope(TForm& form);
  ~TRemadeWindowScope();
  TRemadeWindowScope(const TRemadeWindowScope&) = delete;
  TRemadeWindowScope& operator=(const TRemadeWindowScope&) = delete;
};

namespace rules {

// ---- what the rules remember (window_rules.cpp) ----------------------------------------

// The top-level windows in the order they were last active, latest last.
std::vector<QPointer<QWidget>>& ActiveHistory();
// The window the user last clicked or typed in, or the program last opened
// for him.
QPointer<QWidget>& InputWindow();
// The window the user's last click or key went to, a menu bar's included.
QPointer<QWidget>& LastInputWindow();
// The chain of windows the user was in, newest last.
std::vector<QPointer<QWidget>>& UserChain();
// The window the user asked to be active by a click where no window manager
// runs, and since when.
QPointer<QWidget>& ActivationAsked();
QElapsedTimer& ActivationAskedClock();
// The window the user hid or minimised while it had the keys.
QPointer<QWidget>& WentByTheUser();
// The give-back hands the keys over even where the toolkit takes that
// window for the active one already.
bool& GiveBackForced();
// The window that is to be active again after the active window went, how
// often the activation went back to it, and since when it waits.
QPointer<QWidget>& ResumeTarget();
int& ResumeRounds();
QElapsedTimer& ResumeClock();
// How long a resume target waits for the activation.
inline constexpr qint64 kResumeWindowMs = 1500;
// The resume target while it still waits (nullptr: none).
QWidget* WaitingResumeTarget();
// The program's active form as far as the forms' activation steps go.
QPointer<TForm>& StepActiveForm();
// How many quiet shows run (TWindowRules::TQuietShow).
int& QuietShows();
// Whether the event in hand is the user's key or click.
bool& UserInputInHand();
// The user's clicks and keys so far; one more.
std::uint64_t UserInputs();
void NoteUserInput();
// The windows the program took away as another window came up, and the
// window that took each away; whether w comes back as the window going
// goes.
struct TTakenAway {
  QPointer<QWidget> Window;
  QPointer<QWidget> By;
};
std::vector<TTakenAway>& TakenAway();
bool IsTakenAway(const QWidget* w);
bool ComesBackAsItGoes(QWidget* w, const QWidget* going);
// The windows being made again for a new style, as they were.
struct TRemadeWindow {
  QPointer<TForm> Form;
  QPointer<QWidget> Owner;
  bool Active = false;
};
std::vector<TRemadeWindow>& RemadeWindows();
const TRemadeWindow* BeingRemade(const TForm& form);

// ---- windows (window_rules.cpp) ----------------------------------------------------------

// Menus, tips and splash pictures: windows of no stacking of their own.
bool IsMenuOrTip(const QWidget* w);
// A top-level window that shows, not minimised, not a menu or tip.
bool ShowsAsWindow(QWidget* w);
// The widget of a window of the window system (nullptr: none).
QWidget* WidgetOfWindow(const QWindow* window);
// The program's main window (nullptr: none yet).
TForm* MainForm();
// Whether w belongs to owner, directly or through the windows it belongs to.
bool OwnedBy(const QWidget* w, const QWidget* owner);
// Whether the keys may go back to w when the window going goes (with
// minimisedToo, also to a window minimised now).
bool TakesKeysBack(QWidget* w, const QWidget* going, bool minimisedToo = false);
// Whether another window of the program lies over the whole of w.
bool WhollyCovered(QWidget* w, const QWidget* going);
// Whether the user can reach w while a modal window runs.
bool WithinModalRun(const QWidget* w);
// The window joins the chain of windows the user was in, as its newest.
void JoinUserChain(QWidget* w);
// The newest window on that chain the keys may go back to, that the user
// can see or that comes back as the window going goes (nullptr: none).
QWidget* NewestWindowTheUserWasIn(const QWidget* going);
// Whether the window the user was in last, of those that show, is the
// window going.
bool UserWasInLast(const QWidget* going);
// The windows that hold the input, outermost first.
std::vector<QWidget*> ModalChain();

// ---- on top (window_rules_on_top.cpp) ------------------------------------------------------

void RaiseOwned(TForm& form, bool broughtForward);
void KeepWindowsOverBroughtForward(TForm& form);
void KeepStayOnTopWindowsOverOwners();
void KeepModalWindowsOnTop(QWidget* raised);
void KeepMenusOnTop(QWidget* raised);
void KeepOverOwnerReachingTheScreen(TForm& form);
// The main window brought to the front by the program for the user: the
// windows that belong to it and do not stay over windows brought forward
// give way to it, until they come forward again.
void GiveWayToMainWindow(TForm& main);
// Whether the window gave way to the main window and has not come forward
// since.
bool GaveWayToMainWindow(const QWidget* w);
// A window that gave way comes forward again (brought forward, shown,
// clicked, made the active window): it belongs to its owner again, over
// it.
void TakeBackItsPlace(TForm& form);
// The main window minimised takes the windows that gave way to it along,
// as it takes the windows that belong to it (spontaneous: by the window
// system).
void TakeAlongWindowsThatGaveWay(TForm& main, bool spontaneous);
// Whether the main window is minimised now, as the toolkit or the window
// system has it (the window system may say so first), or the window manager
// took it along with a window the user minimised and the user has done
// nothing since.
bool MainWindowWentAlong();

// ---- active (window_rules_active.cpp) -------------------------------------------------------

void BringForwardByClick(TForm& form);
// A window the window manager minimised: the keys go back to the window
// the user was in before it, once that one is back on the screen.
void GiveKeysBackFromMinimised(TForm& form, TForm& main);

// ---- keys (window_rules_keys.cpp) -----------------------------------------------------------

// The key's press went to this window.
void NoteKeyPress(int key, QWidget* window);
// The form that Alt+F4 or Ctrl+F4 typed in w closes, or nullptr.
TForm* ClosedByKey(QWidget* w, const QKeyEvent& e);
// Alt+F4 and Ctrl+F4, before any control or form's key preview sees them:
// true when taken.
bool CloseKey(QWidget* w, QKeyEvent* e);

}  // namespace rules
}  // namespace qx
