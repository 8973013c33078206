// The view bar: a small borderless stay-on-top window with one button per
// view of the current project, a button that shows or hides the tool box,
// the buttons of the built-in documents and three fixed buttons at its right
// end (Object Editor, Help System, Exit). A click on a view button opens the
// view's window at the placement stored in the project, or brings it forward.
//
// The windows the bar opens belong to the shell (main window, tool box, view
// and document windows, object editor, closing screen ...). The bar reaches
// them through the views' own operations (SetSize, Setup) and through
// ViewBarHost, which the shell fills in (it finds the window of every kind
// of view to bring it forward); while a window is missing its host call does
// nothing.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "engine/lists_tree.h"
#include "engine/project.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"

class QButtonGroup;

namespace qx::engine {

class TIconsForm;

// A button of the view bar. ListObject1 is the project entry it shows (the
// entry's Button holds this button's Handle); Form1 the window it last opened.
class TIconButton : public QToolButton {
 public:
  explicit TIconButton(QWidget* parent);

  // What the engine keeps for this button (unique, never reused).
  const ViewButtonHandle Handle;
  ListObject* ListObject1 = nullptr;
  QPointer<QWidget> Form1;
  int Kind = 0;
  int GroupIndex = 0;
  int GlyphIndex = -1;  // image of the bar's image list shown (-1: none)
  int Tag = 0;
  std::function<void(TIconButton&)> OnClick;

  std::string Hint() const;
  int Left() const { return x(); }
  // As if the user had clicked it.
  void Click();
};

// What the view bar needs from the application around it. Every default is
// what happens while that window does not exist.
class ViewBarHost {
 public:
  virtual ~ViewBarHost() = default;

  // ---- screen and main window ----
  virtual int ScreenLeft() { return 0; }
  virtual int ScreenTop() { return 0; }
  // The main window's screen area (ScreenW, ScreenH) changed.
  virtual void SetScreenSize(int width, int height) { (void)width, (void)height; }
  // The application's backdrop area changed (SplashW, SplashH); Hide: "None".
  virtual void SetBackdropSize(int width, int height) { (void)width, (void)height; }
  virtual void HideBackdrop() {}
  virtual void ShowMainWindow() {}
  // The main window comes back when it was put away (minimised where no
  // window manager keeps it): before any of the bar's buttons acts.
  virtual void RestoreMainWindow() {}
  // The left edge for a bar of these bounds that leaves the main window's
  // caption buttons free: moved left of them when it would cover them.
  virtual int ClearOfMainCaptionButtons(int left, int top, int width, int height) {
    (void)top, (void)width, (void)height;
    return left;
  }
  virtual void SetMainCaption(const std::string& caption) { (void)caption; }
  // The bar follows the main window again (DockViewBar): the main window
  // puts it at its caption as the window stands now, which may have moved
  // or changed size (the screen's with it) while the bar kept still.
  virtual void PlaceDockedBar() {}

  // ---- tool box ----
  virtual bool ToolBoxVisible() { return false; }
  // Visible and not minimised (by a window manager): "T" hides it, else shows it.
  virtual bool ToolBoxOnScreen() { return ToolBoxVisible(); }
  virtual bool ToolBoxKeepHidden() { return true; }
  virtual void ShowToolBox() {}
  virtual void HideToolBox() {}
  // The user puts the tool box away by its button: it stays hidden until he
  // brings it back (the buttons and windows that show it unless it is kept
  // hidden leave it).
  virtual void PutToolBoxAway() { HideToolBox(); }

  // ---- views ----
  // Whether the view's window exists (default: the view says it is open).
  virtual bool ViewWindowExists(BasicObject& view) { return view.ViewOpen != 0; }
  // Moves the view's window (screen pixels); used for full-screen entries.
  virtual void SetViewWindowBounds(BasicObject& view, int left, int top, int width, int height) {
    (void)view, (void)left, (void)top, (void)width, (void)height;
  }
  // Shows the view's window, whatever its kind, and brings it to the front
  // with the keys; default: the view's own bring-forward.
  virtual void ShowViewWindow(BasicObject& view) { view.BringForward(); }
  // Scales an XY view to its data before its window is set up.
  virtual void AutoScale(BasicObject& xyView) { (void)xyView; }
  // Shows a multi-view screen (it is CurrentScreen already).
  virtual void ShowScreen(BasicObject& screen) { (void)screen; }

  // ---- documents ----
  // Whether the document shows its index icon instead of its page glyph.
  virtual bool DocumentIndexIcon(const BasicObject& document);
  // The document's window of the mode (web, report, chalkboard), nullptr
  // when it has none open.
  virtual QWidget* DocumentWindow(BasicObject& document, int mode) {
    (void)document, (void)mode;
    return nullptr;
  }
  // Opens the steps of a title document; returns the window shown.
  virtual QWidget* OpenSteps(BasicObject& document, ListObject& entry) {
    (void)document, (void)entry;
    return nullptr;
  }
  // The chalkboard's first showing loads its background.
  virtual void PasteChalkboard(BasicObject& document) { (void)document; }

  // ---- projects ----
  // The main window's project restart: it clears the displayed windows, sets
  // the current project up and runs its preloads a second later. Without a
  // main window the project is set up at once.
  virtual void RestartProject();

  // ---- other windows ----
  virtual void ShowObjectEditor() {}
  virtual void ShowApplicationManager() {}
  virtual void ShowHelp() { ShowHelpWindow(); }
  virtual void ShowCommunications() {}
  // The closing screen, shown modally; it ends the program when done.
  virtual void ShowClosingScreen() {}
  // The path of the program's INI file (default: beside the program).
  virtual std::string IniFileName();
  // The exit's [LastOpen] entry could not be written; Error names the file
  // and the system's reason (default: an error line in the diagnostic log).
  virtual void SettingsNotSaved(const std::string& error);
};

// Installs the host (not owned); nullptr returns to the defaults.
void SetViewBarHost(ViewBarHost* host);
ViewBarHost& CurrentViewBarHost();

// The control whose action the bar is handling.
inline QObject* ViewBarSender = nullptr;

// Whether the bar follows the main window (kept at its top right when the
// main window moves); leaving the program turns it off.
inline bool ViewBarDocked = true;
// Docks the bar again after leaving the program was called off (the closing
// screen's "Return" and every close that acts as it, a question answered
// Cancel): it follows the main window from here and takes its place on the
// main window's caption at once.
void DockViewBar();
// Puts the bar's settings back to their initial values (docked).
void ResetViewBarSettings();

// Texts of the bar.
inline constexpr const char* kExitWhileSolvingQuestion =
    "A model is currently solving.\rExiting will cause access violations.\rDo you really want to exit?";

class TIconsForm : public TEngineForm, public ProjectViewBarHost, public FreeListener, public ListTreeObserver {
 public:
  TIconsForm();
  ~TIconsForm() override;

  QToolButton* EditButton;
  QToolButton* HelpButton;
  QToolButton* ExitButton;
  TPopupMenu* PopupMenu1;

  // The [Setup] "ViewBar" value read when the bar was made; written back as it is.
  std::int32_t ViewBarSetting = 0;

  // ---- ProjectViewBarHost ----
  void RemoveIconButtons() override;
  void ResetBar() override;
  void AddGap() override;
  ViewButtonHandle AddButton(int kind, const std::string& hint, ListObject* entry) override;
  void ClickButton(ViewButtonHandle button) override;

  // The same with the bar's own buttons.
  TIconButton* AddIconButton(int kind, const std::string& hint, ListObject* entry);
  void ClickButton(TIconButton* button);
  // The bar's button of a handle (nullptr: none, or it is gone).
  TIconButton* ButtonOf(ViewButtonHandle handle) const;

  void SetButtonGlyph(TIconButton& button, int image);
  // A web document for the address, listed among the current project's
  // views, with its button, clicked at once.
  BasicObject* AddWebBrowser(const std::string& url);
  void ShowObjectEditor(QObject* sender);
  // The exit sequence: the windows holding unsaved work ask to save it (an
  // answer may keep the program running), then the closing screen.
  void ExitButtonClick(QObject* sender);
  void ScreenCaptureClick() {}

  // Moves the bar (the main window keeps it at its caption while docked).
  void MoveTo(int left, int top);

  // The bar's view buttons in the order added.
  std::vector<TIconButton*> Buttons() const;
  int ButtonCount() const { return buttonCount_; }
  int NextX() const { return nextX_; }
  int BarLeft() const { return left_; }
  int BarTop() const { return top_; }
  int BarWidth() const { return width_; }
  int BarHeight() const { return height_; }

  void DoResize() override;
  void ObjectFreeing(BasicObject& obj) override;
  void NodeRemoving(ListNode& node) override;
  void TreeChanged() override {}

 private:
  void ApplyBounds();
  void Grow(int n);
  // Opens a view's window as the entry says, when it has none.
  void OpenView(BasicObject& view, ListObject* entry, bool autoScale);
  void HandleClick(TIconButton& button);
  void ScreenClick(TIconButton& button);
  void SpreadsheetClick(TIconButton& button);
  void TimeViewClick(TIconButton& button);
  void XYViewClick(TIconButton& button);
  void DocumentClick(TIconButton& button);
  void ToolBoxToggle(TIconButton& button);
  void ShowToolBoxUnlessHidden();
  void FinishExit();

  QButtonGroup* viewGroup_;
  int buttonCount_ = 0;
  int nextX_ = 2;
  int left_ = 0, top_ = 0, width_ = 74, height_ = 24;
};

// The one view bar (created on first use; the application owns it).
TIconsForm* IconsForm();
bool IconsFormExists();

// The bar's pictures: sixteen 16 x 16 images.
const TImageList& ViewBarImages();

// Makes the view bar the project's view bar: the project set-up and the
// object factory's add-view routines put their buttons on it.
void InstallViewBar();

// What the program's start does once for this part: the project and
// experiment classes with their editors join the factory, and the view bar
// is installed.
void InstallProjectWindows();

}  // namespace qx::engine
