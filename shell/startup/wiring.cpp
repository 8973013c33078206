#include "shell/startup/wiring.h"

#include <algorithm>

#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/new_application_dialog.h"
#include "engine/forms/project_manager.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "engine/object_classes.h"
#include "html/qt/layout_error_boxes.h"
#include "platform/ui/application.h"
#include "platform/ui/context_help.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "shell/document_objects/spreadsheet_window.h"
#include "shell/dialogs/application_manager.h"
#include "shell/dialogs/closing_screen.h"
#include "shell/dialogs/settings_form.h"
#include "shell/dialogs/style_dialog.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_commands.h"
#include "shell/document_objects/document_object.h"
#include "shell/document_objects/document_windows.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/object_editor/object_editor.h"
#include "shell/screens/screen_window.h"
#include "skin/persistence_window_hooks.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/screen_location_dialog.h"
#include "shell/views/time/time_graph_window.h"
#include "shell/views/time/time_view_editor.h"
#include "shell/views/time/time_view_object.h"
#include "shell/views/view_window_base.h"
#include "shell/views/xy/xy_graph_window.h"
#include "shell/views/xy/xy_view.h"

namespace qx::shell {

namespace eng = qx::engine;

namespace {

// The window that shows a view, whatever its kind (nullptr: none open).
qx::TForm* ViewWindowOf(eng::BasicObject& view) {
  switch (view.TypeCode) {
    case eng::ObjectType::TimeView:
      if (auto* v = dynamic_cast<TGraphObject*>(&view)) return v->Window();
      return nullptr;
    case eng::ObjectType::XYView:
      if (auto* v = dynamic_cast<XYGraphObject*>(&view)) return v->Form1.data();
      return nullptr;
    case eng::ObjectType::Spreadsheet:
      if (auto* v = dynamic_cast<SpreadObject*>(&view)) return v->Form2.data();
      return nullptr;
    default:
      return nullptr;
  }
}

// What the view bar asks of the program around it. The documents' windows
// (web page, steps pages, chalkboard) come from the documents subsystem
// through the document windows' hooks; a mode without one opens nothing.
class TWiredViewBarHost : public eng::ViewBarHost {
 public:
  QWidget* DocumentWindow(eng::BasicObject& document, int mode) override { return DocumentWindowOf(document, mode); }
  QWidget* OpenSteps(eng::BasicObject& document, eng::ListObject& entry) override {
    (void)entry;
    return OpenStepsWindow(document);
  }
  void PasteChalkboard(eng::BasicObject& document) override {
    ModeWindowShown(document, DocumentMode::Chalkboard);
  }
  int ScreenLeft() override { return SetupSettings.ScreenL; }
  int ScreenTop() override { return SetupSettings.ScreenT; }

  // The screen area's new size; the main window takes it and works out its
  // view area again, and the docked view bar keeps to its caption's right
  // end (a window that only grows reports no move).  The window stays on
  // the screen: where the new size would take it past the screen's right
  // or bottom edge, it moves back (to the corner for the full screen).
  void SetScreenSize(int width, int height) override {
    SetupSettings.ScreenW = width;
    SetupSettings.ScreenH = height;
    if (TRtgForm* rtg = RtgForm()) {
      const int left = std::max(0, std::min(rtg->Left(), qx::ScreenWidth() - width));
      const int top = std::max(0, std::min(rtg->Top(), qx::ScreenHeight() - height));
      if (left != rtg->Left() || top != rtg->Top()) {
        SetupSettings.ScreenL = left;
        SetupSettings.ScreenT = top;
      }
      rtg->SetBounds(left, top, width, height);
      rtg->FollowSize();
      rtg->RecalcViewArea();
    }
  }
  // There is no backdrop window: only the size is kept for the INI file.
  void SetBackdropSize(int width, int height) override {
    SetupSettings.SplashW = width;
    SetupSettings.SplashH = height;
  }
  void ShowMainWindow() override {
    if (TRtgForm* rtg = RtgForm()) {
      rtg->Show();
      rtg->BringToFront();
    }
  }
  int ClearOfMainCaptionButtons(int left, int top, int width, int height) override {
    const TRtgForm* rtg = RtgForm();
    if (rtg == nullptr || !rtg->Visible()) return left;
    const int buttons = rtg->CaptionButtonsLeft(), right = rtg->Left() + rtg->Width();
    const bool onCaption = top < rtg->CaptionBottom() && top + height > rtg->Top();
    const bool overButtons = left < right && left + width > buttons;
    return onCaption && overButtons ? buttons - width : left;
  }
  void RestoreMainWindow() override {
    TRtgForm* rtg = RtgForm();
    if (rtg == nullptr || !eng::ProjectStarted) return;
    if (!rtg->Visible())
      ShowMainWindow();
    else if (rtg->WindowState() == qx::wsMinimized)
      rtg->SetWindowState(qx::wsNormal);
  }
  void PlaceDockedBar() override {
    if (TRtgForm* rtg = RtgForm(); rtg != nullptr && rtg->Visible()) rtg->FollowSize();
  }
  void SetMainCaption(const std::string& caption) override {
    if (TRtgForm* rtg = RtgForm()) rtg->SetCaption(caption);
  }

  bool ToolBoxVisible() override { return CurrentShellWindowsHost().ToolBoxVisible(); }
  bool ToolBoxOnScreen() override { return CurrentShellWindowsHost().ToolBoxOnScreen(); }
  bool ToolBoxKeepHidden() override { return CurrentShellWindowsHost().ToolBoxKeepHidden(); }
  void ShowToolBox() override { CurrentShellWindowsHost().ShowToolBox(); }
  void HideToolBox() override {
    if (ToolBoxFormExists()) ToolBoxForm()->Hide();
  }
  void PutToolBoxAway() override { CurrentShellWindowsHost().PutToolBoxAway(); }

  bool ViewWindowExists(eng::BasicObject& view) override {
    switch (view.TypeCode) {
      case eng::ObjectType::TimeView:
      case eng::ObjectType::XYView:
      case eng::ObjectType::Spreadsheet:
        return ViewWindowOf(view) != nullptr;
      default:
        return eng::ViewBarHost::ViewWindowExists(view);
    }
  }
  void SetViewWindowBounds(eng::BasicObject& view, int left, int top, int width, int height) override {
    if (qx::TForm* w = ViewWindowOf(view)) w->SetBounds(left, top, width, height);
  }
  void ShowViewWindow(eng::BasicObject& view) override {
    if (qx::TForm* w = ViewWindowOf(view)) {
      w->Show();
      w->BringToFront();
      return;
    }
    view.BringForward();
  }
  void AutoScale(eng::BasicObject& xyView) override {
    if (auto* xy = dynamic_cast<XYGraphObjectX*>(&xyView)) xy->AutoScale();
  }
  void ShowScreen(eng::BasicObject& screen) override {
    if (auto* s = dynamic_cast<ScreenObject*>(&screen)) s->ShowScreen();
  }

  // The main window clears the displayed windows, sets the project up and
  // runs its preloads a second later; without it the project starts at once.
  void RestartProject() override {
    TRtgForm* rtg = RtgForm();
    if (rtg == nullptr) {
      eng::ViewBarHost::RestartProject();
      return;
    }
    qx::SetBusyCursor(true);
    rtg->Timer3->SetEnabled(true);
  }

  void ShowObjectEditor() override { qx::shell::ShowObjectEditor(); }
  void ShowCommunications() override {
    if (CommunicationsWindow) CommunicationsWindow();
  }

  // Leaving goes through the closing screen, which shuts the program down or
  // returns to it.
  void ShowClosingScreen() override { qx::shell::ShowClosingScreen(); }
  std::string IniFileName() override { return qx::shell::IniFileName(); }
  void SettingsNotSaved(const std::string& error) override { ReportSettingsNotSaved(error); }
};

// The view area where view windows are placed: the main window's, as its
// last resize worked it out (so a tool box docked under the screens is left
// out); before the main window exists, the screen.
TViewArea ProgramViewArea() {
  TViewArea a;
  // A view's window keeps room for its caption and boxes.
  const TFrameSizes frame = FrameSizesFor(bsSizeable);
  a.LeastWidth = 2 * frame.FrameWidth + 5 * frame.CaptionButtonWidth;
  a.LeastHeight = 2 * frame.FrameHeight + frame.CaptionHeight;
  TRtgForm* rtg = RtgForm();
  if (rtg != nullptr && ViewAreaWidth > 0 && ViewAreaHeight > 0) {
    a.Width = ViewAreaWidth;
    a.Height = ViewAreaHeight;
    const TPoint o = rtg->ClientOrigin();
    a.OriginX = o.X;
    a.OriginY = o.Y;
    return a;
  }
  a.Width = qx::ScreenWidth() - 4;
  a.Height = qx::ScreenHeight() - 4;
  return a;
}

void WireViewWindows() {
  class ProgramViewWindows : public TViewWindowHost {
   public:
    TViewArea ViewArea() override { return ProgramViewArea(); }
    void ShowToolBox() override {
      TShellWindowsHost& w = CurrentShellWindowsHost();
      if (w.ToolBoxExists() && !w.ToolBoxVisible() && !w.ToolBoxKeepHidden())
        w.ShowToolBox();
      else
        RaiseToolBox();
    }
    void BringBackToolBox() override {
      TShellWindowsHost& w = CurrentShellWindowsHost();
      if (w.ToolBoxExists() && !w.ToolBoxHiddenByItsCommand()) w.ShowToolBox();
    }
    // The tool box stays over the views, also over those that stay on top.
    void RaiseToolBox() override {
      if (ToolBoxFormExists() && ToolBoxForm()->isVisible()) ToolBoxForm()->raise();
    }
    bool ToolBoxVisible() override { return CurrentShellWindowsHost().ToolBoxVisible(); }
    bool ToolBoxOnScreen() override { return CurrentShellWindowsHost().ToolBoxOnScreen(); }
    void HideToolBox() override {
      if (ToolBoxFormExists()) ToolBoxForm()->Hide();
    }
    // A page path opens in a tab of the help window; none just shows it.
    void OpenHelpPage(const std::string& page) override {
      if (page.empty()) {
        eng::ShowHelpWindow();
        return;
      }
      const std::size_t cut = page.find_last_of("/\\");
      const std::size_t split = cut == std::string::npos ? 0 : cut + 1;
      if (HelpPageWindow) HelpPageWindow(page.substr(0, split), page.substr(split));
    }
    bool HasPlacementDialog() override { return true; }
    bool PlacementDialog(TFractions& place, std::uint8_t& formStyle) override {
      return EditPlacement(place, formStyle);
    }
    void SolveCurrentModel() override {
      TShellWindowsHost& w = CurrentShellWindowsHost();
      if (!w.ToolBoxExists()) w.CreateToolBox();
      if (ToolBoxFormExists()) ToolBoxForm()->Box().SolveCurrentModel();
    }
  };
  static ProgramViewWindows views;
  SetViewWindowHost(&views);
  // The editors of the views (time views and XY views).
  InstallViewEditors();
}

// What the engine's windows ask of the program: the screen area, the
// feature switches, the help topic of the active form, the placement dialog.
void WireEngineForms() {
  class ProgramForms : public eng::FormsHost {
   public:
    int ScreenWidth() override { return SetupSettings.ScreenW > 0 ? SetupSettings.ScreenW : qx::ScreenWidth(); }
    int ScreenHeight() override { return SetupSettings.ScreenH > 0 ? SetupSettings.ScreenH : qx::ScreenHeight(); }
    bool Feature(int i) override {
      return i >= 1 && i <= FeatureCount && Features[static_cast<std::size_t>(i - 1)];
    }
    void SetHelpPage(const std::string& page) override { HelpPage = page; }
    void ShowHelpWindow() override {
      if (HelpWindow) HelpWindow();
    }
    bool HasPlacementDialog() override { return true; }
    bool PlacementDialog(double& left, double& right, double& top, double& bottom, std::uint8_t& formStyle) override {
      TFractions place{left, top, right, bottom};
      if (!EditPlacement(place, formStyle)) return false;
      left = place.Left;
      right = place.Right;
      top = place.Top;
      bottom = place.Bottom;
      return true;
    }
    void LastPlacement(double& left, double& right, double& top, double& bottom, std::uint8_t& formStyle) override {
      const TSizesForm& d = SizesForm();
      left = d.InLeft;
      right = d.InRight;
      top = d.InTop;
      bottom = d.InBottom;
      formStyle = d.StyleIn;
    }
  };
  static ProgramForms forms;
  eng::SetFormsHost(&forms);
}

// The main window's commands that open the engine's dialogs and the view
// bar's screen capture.
void WireMainCommands() {
  class ProgramMainCommands : public TMainCommandHost {
   public:
    void NewApplication() override { eng::ShowNewApplicationDialog(); }
    void ProjectManager() override { eng::ShowProjectManager(); }
    void DiscussionGroup() override {
      if (DiscussionWizardWindow) DiscussionWizardWindow();
    }
    void Discuss1() override {
      if (CentreFromWizardWindow) CentreFromWizardWindow();
    }
    void Updater() override {
      if (UpdaterWindow) UpdaterWindow();
    }
    void Settings() override { ShowSettingsForm(); }
    void ApplicationManager() override { ShowApplicationManager(); }
    void ScreenSize() override { ShowSizeDialog(); }
    void About() override { ShowAboutBox(); }
    void LineStyles() override { ShowStyleDialog(); }
    void NewToolBox() override { NewFurtherToolBox(); }
    // The screen capture is the default's: the view bar's, when it exists.
  };
  static ProgramMainCommands commands;
  SetMainCommandHost(&commands);
}

// F1 in an open menu, and the help of a context number, show the help window
// at the topic of the active form.
void WireMenuHelp() {
  class ProgramMenuHelp : public qx::TMenuHelpHost {
   public:
    void MenuHelp(qx::TMenuItem&) override { eng::ShowHelpWindow(); }
  };
  static ProgramMenuHelp help;
  qx::SetMenuHelpHost(&help);
  // The help of a control's context number (F1 on a decorated window) is the
  // help window at the topic of the active form: the program has no help
  // file of numbered topics.
  class ProgramContextHelp : public qx::THelpContextHost {
   public:
    void HelpContext(int) override { eng::ShowHelpWindow(); }
  };
  static ProgramContextHelp contextHelp;
  qx::SetHelpContextHost(&contextHelp);
}

}  // namespace

eng::ViewBarHost& WiredViewBarHost() {
  static TWiredViewBarHost host;
  return host;
}

void WireProgram() {
  // The bare classes first; the classes with windows then take their place.
  eng::RegisterEngineClasses();
  eng::RegisterEngineForms();
  RegisterTimeViewWindows();
  // XY views, spreadsheets, documents and screens.
  RegisterScreenWindows();
  // Projects and experiments with their editors; the view bar becomes the
  // project's view bar.
  eng::InstallProjectWindows();
  eng::SetViewBarHost(&WiredViewBarHost());
  WireEngineForms();
  WireViewWindows();
  WireMainCommands();
  WireMenuHelp();
  // What a page's layout could not show (a table with too many columns, a
  // page cut at its budget) is told in an error box.
  html::InstallLayoutErrorBoxes();
  // Saved properties come back once a form's creation has finished.
  qx::InstallPersistenceWindowHooks();
  // A modal window's help topic goes with it: the window under it is
  // active again with its own.
  qx::SetModalStateKeeper([] { return [page = HelpPage] { HelpPage = page; }; });
  // An "EDIT" line of a model file opens the object editor where it stands,
  // over the objects read so far; the load goes on when it closes.
  eng::RegisterRecordReader("EDIT", [](const std::string&) { ShowObjectEditor(); });
}

}  // namespace qx::shell
