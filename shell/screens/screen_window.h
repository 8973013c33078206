#pragma once
// Multi-view screens with their windows: ScreenObjectX (shell/screens/screen.h)
// plus the showing of a screen (every window inside the main window closes
// and each view of the screen opens there as a child window at its
// rectangle), adding a picked view to a screen, and the screen editor.

#include <QPointer>
#include <cstdint>

#include "controls/button_3d.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "shell/screens/screen.h"
#include "skin/graphic_button.h"

namespace qx::shell {

class TSCREENEForm;

class ScreenObject : public ScreenObjectX {
 public:
  ScreenObject();
  ~ScreenObject() override;

  QPointer<TSCREENEForm> EForm;

  void Specify() override;
  void FreeMemory() override;

  // Closes every child window of the main window and opens the screen's
  // views there, each at its rectangle, in list order.
  void ShowScreen();
  // Lets the user pick an object of the type and places it on the screen
  // at a rectangle chosen in the placement dialog. Nothing picked: nothing
  // happens.
  void PickAndPlaceView(std::int32_t typeCode);
};

// "Multi-View Screen Editor": the screen's views with their rectangles.
class TSCREENEForm : public qx::TForm {
 public:
  explicit TSCREENEForm(ScreenObject* screen);

  ScreenObject* Screen() const { return screen_; }
  void SetScreen(ScreenObject* screen) { screen_ = screen; }

  qx::TListView* ListView1 = nullptr;
  qx::TPopupMenu* PopupMenu1 = nullptr;
  qx::TButton* TimeViewsButton = nullptr;
  qx::TButton* XYViewsButton = nullptr;
  qx::TButton* SpreadsheetsButton = nullptr;
  qx::TButton* DocumentsButton = nullptr;
  skin::ToxGraphicButton* DeleteButton = nullptr;  // "Drop items here to delete."
  qx::TBvButton* ExitButton = nullptr;
  qx::TTimer* Timer1 = nullptr;

  // The four add buttons: pick objects of the type and add them.
  void AddViews(std::int32_t typeCode);
  // Column clicks on "Left", "Right", "Top" and "Bottom" (1..4).
  void ColumnClick(int column);
  // The placement dialog for a row; Decimals: of the cells afterwards.
  void PlaceRow(int row, int width, int decimals);
  // Dropping a row on the delete button: the view leaves the screen.
  void DeleteRow(int row);
  // Dropping row From onto row To: the row moves in front of it.
  void MoveRow(int from, int to);

 protected:
  // Each activation: one row per view of the screen with its rectangle.
  void DoActivate() override;

 private:
  void FillRow(int row, const engine::ListObject& e, int width, int decimals);
  ScreenObject* screen_;
};

// Makes the window classes of XY views, screens and spreadsheets, and the
// document class, the classes of their types in the object factory, and
// gives the redraw and the view windows the screen's showing and the
// placement dialog.
void RegisterScreenWindows();

}  // namespace qx::shell
