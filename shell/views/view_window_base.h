#pragma once
// The window base that every view window shares: no title bar (the user
// drags the window with the left mouse button), the frame with the view's
// name, the pop-up menu with its common items, copying the window's picture,
// activation, closing, and the placement of the window between the view's
// fractions and pixels.

#include <QPointer>
#include <functional>
#include <string>

#include "engine/basic_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"
#include "shell/views/view_base.h"

namespace qx::shell {

// What the view windows need from the rest of the shell: the main window's
// area, the tool box, the help window and the placement dialog. The wiring
// installs it with SetViewWindowHost; the defaults are what happens while
// nothing is installed: the view area is the current main window's (or the
// screen's), there is no placement dialog, and the rest does nothing.
class TViewWindowHost {
 public:
  virtual ~TViewWindowHost() = default;
  // The area where view windows are placed.
  virtual TViewArea ViewArea();
  // Shows the tool box when it is hidden and the user did not hide it, and
  // keeps it over the views when it shows.
  virtual void ShowToolBox() {}
  // Keeps a tool box that shows over the views.
  virtual void RaiseToolBox() {}
  // The user's own command to show the tool box (a bar's button): shows it
  // unless the user hid it, also when a window manager minimised it.
  virtual void BringBackToolBox() { ShowToolBox(); }
  // Whether the tool box shows (and is not minimised), and putting it away.
  virtual bool ToolBoxVisible() { return false; }
  virtual bool ToolBoxOnScreen() { return ToolBoxVisible(); }
  virtual void HideToolBox() {}
  // Shows the help window (created on first use) with a page; an empty page
  // only shows the window.
  virtual void OpenHelpPage(const std::string& page) { (void)page; }
  // Whether there is a placement dialog; "Screen Location" does nothing
  // without one.
  virtual bool HasPlacementDialog() { return false; }
  // The placement dialog: edits the fractions and the window style; false
  // when the user did not confirm.
  virtual bool PlacementDialog(TFractions& place, std::uint8_t& formStyle) {
    (void)place, (void)formStyle;
    return false;
  }
  // The tool box's recomputation of the current model.
  virtual void SolveCurrentModel() {}
};
void SetViewWindowHost(TViewWindowHost* host);  // not owned; nullptr: the defaults
TViewWindowHost& CurrentViewWindowHost();

// The editors that the view objects open; InstallViewEditors installs them
// with SetViewEditorHost. The defaults open nothing.
class TViewEditorHost {
 public:
  virtual ~TViewEditorHost() = default;
  // The time-view editor.
  virtual void EditTimeView(engine::BasicObject& view) { (void)view; }
  // The XY view editor.
  virtual void EditXYView(engine::BasicObject& view) { (void)view; }
};
void SetViewEditorHost(TViewEditorHost* host);  // not owned; nullptr: the defaults
TViewEditorHost& CurrentViewEditorHost();

// The view area of the installed host.
TViewArea CurrentViewArea();

class TGraphObjectX;
// A time view's numbers on the clipboard as plain text, or in a file that
// the user chooses (starting in the model directory).
void CopyViewNumbersToClipboard(const TGraphObjectX& view);
void CopyViewNumbersToFile(const TGraphObjectX& view);
// The file dialog of "Copy Numbers to File" (starting in the model
// directory); Write writes the chosen file, its error text is shown.
void CopyNumbersToChosenFile(const std::function<bool(const std::string& path, std::string& error)>& write);
// The window style of a view's FormStyle (1 child of the main window, 3 stay
// on top, else a normal window).
TFormStyle FormStyleOf(std::uint8_t formStyle);

// The repeat button of the grid and the table: recomputes the current model
// and redraws every view, the button hidden again; while a computation still
// runs it only says so.
void RepeatComputation(QWidget& repeatButton);
// That button, made hidden in the top left corner of Parent.
TButton* NewRepeatButton(QWidget* parent);

// A close square for a window without a caption of its own, to be placed at
// the right end of its title strip: an "x" on the frame's colour; a click
// closes Form, as Alt+F4 does.
TPaintBox* NewCloseBox(QWidget* parent, TForm& form);

// Lets every window still showing the view (also one its view has already
// forgotten) let go of it, and closes them. Called before a view is freed.
void ReleaseViewWindows(const engine::BasicObject* view);

// The Arial font the graph windows draw with.
TFont ArialFont(int height, TFontStyles style, TColor color, int orientation = 0);
// The pen of a series' line style (0 and 1 solid, 2 dash, 3 dot, 4 dash-dot,
// 5 dash-dot-dot; solid for any other).
TPenStyle PenStyleOf(std::int32_t lineStyle);

class TViewForm : public TForm {
 public:
  TViewForm(engine::BasicObject* view, int width, int height);
  ~TViewForm() override;

  engine::BasicObject* View() const { return view_; }
  // The view no longer exists (or gives up its window): the window draws
  // nothing more and closes without calling it.
  void DetachView() { view_ = nullptr; }
  // True for a window inside the main window.
  bool ChildOfMain() const;

  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* CopyInformation1 = nullptr;

  // Sets up the window again (after "Screen Location").
  virtual void SetupView() = 0;

  // Places the window at the view's fractions; reads them back.
  void PlaceAt(const TFractions& f);
  TFractions Place() const;

  // The common menu items: "Specification", "Documentation", "Economics
  // Help", "Screen Location" and "Copy Information" with its four entries
  // (the graph's menu spells them "ClipBoard", the grid's and the table's
  // "Clipboard").
  void BuildCommonMenu(const std::string& clipboard = "ClipBoard");

  // The frame: the window colour, the view's name centred at the top.
  void PaintTitle(TCanvas& canvas, int windowWidth);

  // Mouse on the frame: a press remembers the place, a move shows the
  // current model's name on the tool box's hint line and drags the window
  // while the left button is held (the right button asks for the window's
  // pop-up menu, which the window opens as it opens it by the keys).
  void FrameMouseDown(QWidget* source, Qt::MouseButton button, int x, int y);
  void FrameMouseMove(Qt::MouseButtons buttons, int x, int y);

  // The picture of the client area, to the clipboard or a bitmap file (the
  // file dialog offers Filter).
  QImage ClientPicture();
  void CopyGraphicToClipboard();
  void CopyGraphicToFile(const std::string& filter = "bmp file|*.bmp");

  // Menu actions.
  void SpecifyClick();
  void DocumentationClick();
  void EconomicsHelpClick();
  void ScreenLocationClick();

  // The page the help window offers while this window is active.
  std::string HelpPageOf = "timeview.htm|Time Views";

 protected:
  // Copy numbers of the view (time views override).
  virtual void CopyNumbersToClipboard() {}
  virtual void CopyNumbersToFile() {}
  virtual void Activated() {}

  // The parts of a graph window, made in this order on the client area: the
  // frame (title, axes, captions), a sunken bevel, the white plot and the
  // help square, a "?" that opens the help window. A move over the frame and
  // the right button on the plot act as on the frame; the frame's own press
  // is left to the window.
  void MakeGraphParts(TPaintBox*& frame, QFrame*& bevel, TPaintBox*& plot, TPaintBox*& help);
  // Lays those parts out over the client area: the frame fills it, the help
  // square sits in its top right corner, the bevel and the plot inside a
  // margin left for the axes' texts.
  void PlaceGraphParts(TPaintBox* frame, QFrame* bevel, TPaintBox* plot, TPaintBox* help);

  engine::BasicObject* view_;
  int downX_ = 0;
  int downY_ = 0;
};

}  // namespace qx::shell
