#pragma once
// The start page, `TPrefaceForm` ("Preface"): a full-screen page window that
// the shell shows modally at a browse start and from "Browse". Its pages come
// from the model directory or its archive "preface.arc". Its links are start
// instructions: a project archive or "LOAD:" re-parses the command line,
// "START:" chooses a start mode or acts, "QXTP:" opens the updater; any
// other link is followed as a page link.

#include <memory>
#include <string>
#include <vector>

#include "documents/page_requests.h"
#include "html/qt/frame_set_viewer.h"
#include "platform/core/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "skin/graphic_button.h"

namespace qx::documents {

// The windows the start page's links open. The defaults open the settings
// form on the page asked for, reach the main window's command host for the
// new-application dialog, and open the updater and end the application.
class TStartPageHost {
 public:
  virtual ~TStartPageHost() = default;
  virtual void ShowSettings(const std::string& page);
  virtual void ShowNewApplication();
  virtual void ShowUpdater(const std::string& serverDirectory, const std::string& localDirectory);
  virtual void EndApplication();
};
void SetStartPageHost(TStartPageHost* host);  // not owned; nullptr: the defaults
TStartPageHost& CurrentStartPageHost();

// What a clicked link asks of the start page.
struct TStartLinkResult {
  bool Handled = false;  // a start instruction: the viewer does not follow it
  bool Close = false;    // the start page closes
};
// Interprets a link as clicked (case ignored): sets ParameterLine,
// RealCommandLine and StartMode and runs the parser as the link says.
// A "START:LAST" without a readable lastup.ini raises the file error.
TStartLinkResult DecodeStartLink(const std::string& link);

// A status line of panels side by side.
class TPanelStatusBar : public QWidget {
 public:
  TPanelStatusBar(QWidget* parent, int panels);
  void SetPanel(int index, const std::string& text);
  std::string Panel(int index) const;
  // Gives a panel its width in pixels (the last one's is its least: it runs
  // to the bar's end).
  void SetPanelWidth(int index, int width);
  QWidget* PanelWidget(int index) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<TLabel*> panels_;
};

class TPrefaceForm : public TForm {
 public:
  TPrefaceForm();
  ~TPrefaceForm() override;

  html::TFrameSetViewer* FrameViewer1 = nullptr;
  // The tool bar, hidden at first, docked at the top: twelve graphic
  // buttons, of which back, forward, history and web location act.
  ToxDockBar* oxDockBar1 = nullptr;
  std::vector<skin::ToxGraphicButton*> ToolButtons;
  skin::ToxGraphicButton* BackButton = nullptr;
  skin::ToxGraphicButton* ForwardButton = nullptr;
  skin::ToxGraphicButton* HistoryButton = nullptr;
  skin::ToxGraphicButton* WebButton = nullptr;
  // The painted caption with the buttons ">", "<", "H", "@", "+".
  skin::ToxForm* oxForm1 = nullptr;
  TPanelStatusBar* StatusBar1 = nullptr;
  QWidget* Shape1 = nullptr;

  // The link-click handler's interpreter: Handled when the link was a start
  // instruction; closes the page when the instruction says so.
  void DecodeURL(const std::string& link, bool& handled);

  void DoShow() override;
  void DoResize() override;

 private:
  void StreamRequest(const std::string& src, TStream*& stream);
  void ImageRequest(const std::string& src, TStream*& stream);
  void Processing(bool on);
  void KeyDown(int& key, Qt::KeyboardModifiers shift);
  void ShowHistory();
  void AskWebLocation();
  void ToggleStatusBar();
  void ToggleToolBar();
  void PlaceShape();

  bool refitQueued_ = false;  // the page goes back to the whole screen soon
  // The pages, sheets and pictures the viewer asks for, by address; its base
  // and last request survive between showings.
  std::unique_ptr<TPageRequests> requests_;
};

// The program's start page, made on first use; the application owns it.
TPrefaceForm* PrefaceForm();
// Shows the start page modally; what its links leave takes effect when it
// returns.
void ShowStartPage();

}  // namespace qx::documents
