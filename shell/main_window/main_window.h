#pragma once
// The main window: a multiple-document frame whose client area holds the
// view windows. It opens as a start window with a few start buttons, loads
// the model application a second after it is first shown (deferred start),
// keeps the view bar and the busy marker at its top right corner while it
// moves, and owns the shutdown that every way out of the program ends in.

#include <memory>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "shell/startup/engine_host_window.h"
#include "skin/form_decorator.h"
#include "skin/owner_drawn_menus.h"

namespace qx::shell {

class TRtgForm : public qx::TMainForm {
 public:
  TRtgForm();
  ~TRtgForm() override;

  void DoCreate() override;
  void DoShow() override;
  void DoActivate() override;
  // Back from a modal window it opened (which may have hidden the tool box
  // by its activation, as the Application Manager and the help do): the
  // tool box shows again, as with an activation.
  void DoResume() override;
  void DoResize() override;
  void DoClose(qx::TCloseAction& action) override;

  // The deferred start (Timer2), the project restart (Timer3) and the busy
  // marker's hiding (Timer6).
  void Timer2Timer();
  void Timer3Timer();
  void Timer6Timer();
  // The "Load" button: loads the model files of the command line.
  void LoadStart();
  // The "Last" button: repeats the last command line and loads it.
  void RecallLast();

  // The "Browse" button: the start page, then the start buttons again.
  void BrowseClick();
  // The "Start" buttons: the Start menu, built on first use from the model
  // directory.
  void ToolButton8Click();
  // Runs the size arithmetic of the view area again.
  void RecalcViewArea() { DoResize(); }
  // After loading: hides the "Start" button, disables New, Open and Browse,
  // shows the "Views" menu.
  void EnableMenuItems();

  // Components.
  qx::TPanel* Panel1 = nullptr;  // the white start panel
  qx::TPanel* Panel4 = nullptr;  // the start buttons
  qx::TButton* LoadButton = nullptr;
  qx::TButton* LastButton = nullptr;
  qx::TButton* NewsButton = nullptr;
  qx::TButton* BrowseButton = nullptr;
  qx::TButton* SearchButton = nullptr;
  qx::TButton* StartButton = nullptr;
  qx::TButton* oxGraphicButton1 = nullptr;  // the "Start" speed button
  qx::skin::ToxPopupMenu* PopupMenu1 = nullptr;  // the Start menu
  qx::skin::ToxPopupMenu* oxPopupMenu1 = nullptr;  // one item; nothing opens it
  // The Start menu's pictures, 32 x 32; an entry shows the one its tag names.
  qx::TImageList ImageList1;
  qx::skin::ToxMenu* MainMenu1 = nullptr;
  qx::TMenuItem* File1 = nullptr;
  qx::TMenuItem* New1 = nullptr;
  qx::TMenuItem* Open1 = nullptr;
  qx::TMenuItem* Browse1 = nullptr;
  qx::TMenuItem* Setup1 = nullptr;
  qx::TMenuItem* ApplicationManager1 = nullptr;
  qx::TMenuItem* ProjectManager1 = nullptr;
  qx::TMenuItem* ObjectEditor1 = nullptr;
  qx::TMenuItem* Views1 = nullptr;
  qx::TMenuItem* Model1 = nullptr;
  qx::TMenuItem* EqCgt1 = nullptr;
  qx::TMenuItem* Test1 = nullptr;
  qx::TMenuItem* Help1 = nullptr;
  qx::TTimer* Timer1 = nullptr;
  qx::TTimer* Timer2 = nullptr;
  qx::TTimer* Timer3 = nullptr;
  qx::TTimer* Timer4 = nullptr;
  qx::TTimer* Timer5 = nullptr;
  qx::TTimer* Timer6 = nullptr;
  qx::TTimer* Timer99 = nullptr;
  // The caption decorator: a roll-up button, and the start picture that
  // shapes the window until loading ends.
  qx::skin::ToxForm* oxForm1 = nullptr;
  // The solve path's logging object (category "Solve").
  TSolveTracer TracerObject1;

  // True once the start picture is gone (the window has its normal shape).
  bool StartPictureShown() const { return startPicture_; }
  void RemoveStartPicture();
  // The start buttons, when the window waits for the user or a start
  // failed: the ordinary window (without the picture's shape) with them.
  void ShowStartButtons();

  // What a move of the window does (with ViewBarDocked set: the view bar and
  // the busy marker follow it). A window system reports a move made by the
  // program later than the move itself: code that moves the window calls
  // this at once, and the late report of the same place changes nothing.
  void FollowMove();
  // The same after the program itself gave the window a new size: its
  // caption's buttons take their places at the new right end first (the
  // window's own resize comes later), so the view bar keeps clear of them
  // where they are.
  void FollowSize();
  // The screen x where the caption's own buttons begin, and the bottom of
  // the caption bar; x is the window's right edge while no caption shows.
  int CaptionButtonsLeft() const;
  int CaptionBottom() const;

 private:
  // The tool box comes with the main window's activation: shown when it is
  // hidden, unless the start is yet to load or it is to stay hidden.
  void ShowToolBoxWithActivation();
  void MakeMenus();
  void MakeStartPanels();
  void PlaceStartPanels();
  // The client's own controls let the start picture show through.
  void ShowThroughToPicture(bool on);
  // The screen's size changed (the display's resolution) from Was: a main
  // window of the full screen's size fills the screen at its new size; the
  // view bar follows the window's new place and size.
  void ScreenSizeChanged(QSize was);
  QSize screenSize_;
  bool shown_ = false;
  bool startPicture_ = true;
  // The place of the window FollowMove last followed (left, top, width,
  // client left).
  QRect followed_;
};

// The main window (nullptr before the program entry makes it and after it
// has gone).
TRtgForm* RtgForm();

// The rest of the load after "Load": records the command line, loads the
// model files, sets the project up, imports in.wks, shows the view bar, the
// busy marker and the tool box, then ProjectPreloads. False when nothing
// could be started (no project in the files); the start window then stays.
bool LoadContinue();
// The project's start: base values, the preloaded views and the default
// view, one computation at the model date, the redraw, and the preloaded
// experiments.
void ProjectPreloads();
// Closes every child window (last first) and frees the views' windows.
void ClearDisplayedForms();
// Enables the start buttons that can do something.
void ResetScreen();
// Ends the program: writes the settings, frees every object, closes the
// log and ends the message loop. While a computation runs it waits: the
// shutdown timer tries again until the computation has stopped.
void ShutDown();
// True once ShutDown has run.
bool ShutDownDone();

// The message for a model file without a project.
std::string NoProjectMessage(const std::string& modelDirectory);
// The message when there is no last command to repeat.
std::string NoLastCommandMessage();

}  // namespace qx::shell
