#pragma once
// Leaving the program and the about box.
//
// TCloseForm covers the screen and scrolls the names of the project, the
// model and every object of the application, then the product's credits;
// when the scrolling ends (or "Exit" is pressed) the program shuts down.
// "Return" goes back into the program; "Help" shows the save and exit
// options page (TClose2Form). TAboutBox scrolls the program's or the
// application's "about.txt" and closes itself when the text has passed.

#include <functional>

#include "controls/credits_panel.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"

namespace qx {
class TBvButton;
}
namespace qx::html {
class TFrameSetViewer;
}
namespace qx::skin {
class ToxForm;
class ToxButton;
}  // namespace qx::skin

namespace qx::shell {

inline constexpr const char* kNoApplicationAboutMessage =
    "No information about this application is currently available.";

// The lines the closing screen scrolls: the project, the model and every
// object after the registry's head except those named "blank...", then the
// product's credits. A missing project or model is left out.
std::vector<std::string> ClosingCredits();

class TClose2Form;

class TCloseForm : public qx::TForm {
 public:
  TCloseForm();
  ~TCloseForm() override;

  qx::TPanel* Panel1 = nullptr;  // holds the marquee
  qx::TPanel* Panel2 = nullptr;  // the buttons
  qx::TMarquee* Marquee = nullptr;
  qx::TBvButton* BvButton1 = nullptr;  // "Exit"
  qx::TBvButton* BvButton2 = nullptr;  // "Return"
  qx::TBvButton* BvButton3 = nullptr;  // "Help"
  qx::TTimer* Timer1 = nullptr;  // 500 ms: fill the text
  qx::TTimer* Timer2 = nullptr;  // 100 ms: start scrolling
  qx::TTimer* Timer3 = nullptr;  // 100 ms: shut down
  bool ExitOnDone = true;

  // What ends the program when no project was ever started (default: the
  // application's Terminate).
  std::function<void()> OnTerminate;

  void FormCreate();
  void FormActivate();
  void Timer1Timer();
  void BitBtn4Click();  // Timer2
  void Timer3Timer();
  void BvButton1Click();
  void BvButton2Click();
  void BvButton3Click();

  void DoActivate() override;
  void DoHide() override;
  void DoResize() override;

 private:
  void MarqueeDone();
  // The exit options 50 pixels inside the credits' panel on each side.
  void PlaceOptions();
  // Stops the credits and what would end the program: the screen goes back.
  void GoBack();
  TClose2Form* close2_ = nullptr;
  bool exiting_ = false;  // "Exit" was chosen
};

// "Save / Exit Options": the page exit.htm of the help folder.
class TClose2Form : public qx::TForm {
 public:
  TClose2Form();

  qx::html::TFrameSetViewer* FrameViewer1 = nullptr;
  qx::skin::ToxForm* oxForm1 = nullptr;

  void FormShow();
  void DoShow() override;
  void DoResize() override;
};

class TAboutBox : public qx::TForm {
 public:
  TAboutBox();
  ~TAboutBox() override;

  qx::TPanel* Panel1 = nullptr;  // icon, product, version, credits
  qx::TPanel* Panel2 = nullptr;  // where the marquee goes
  qx::TLabel* ProgramIcon = nullptr;
  qx::TLabel* ProductName = nullptr;
  qx::TLabel* Version = nullptr;
  qx::TMarquee* Marquee = nullptr;
  qx::skin::ToxButton* BitBtn1 = nullptr;  // "Quorlix"
  qx::skin::ToxButton* BitBtn2 = nullptr;  // "Application"
  qx::skin::ToxButton* OKButton = nullptr;
  qx::TTimer* Timer1 = nullptr;  // closes the box after the text
  qx::TTimer* Timer2 = nullptr;  // starts scrolling

  void FormActivate();
  void OKButtonClick();
  void Timer1Timer();
  void Timer2Timer();
  void BitBtn1Click();
  void BitBtn2Click();

  void DoActivate() override;

 private:
  void EnsureMarquee();
  void LoadLines(const std::string& path);
};

// The application's windows, made on first use, and their modal runs.
TCloseForm& CloseForm();
TAboutBox& AboutBox();
// The closing screen: 1 when the user went back into the program.
int ShowClosingScreen();
void ShowAboutBox();

}  // namespace qx::shell
