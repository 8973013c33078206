// The page viewer on a Qt window: the control with its border, the drawing
// panel that paints the page through an off-screen picture and hands its
// mouse events to the viewer, the two scroll bars, keys, the wheel, the
// hourglass cursor while loading, the posted event that delivers a form
// submission after the click that caused it, and the posted turns in which
// the pictures of a shown page are fetched.
#pragma once

#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

class QPrinter;
#include <functional>
#include <memory>

#include "html/page_viewer.h"
#include "html/qt/form_windows.h"
#include "html/qt/html_qt_canvas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_drop.h"

namespace qx::html {

class TPageViewerWidget;

// Drags over a viewer's page, as the host sees them: entering, moving over
// and leaving the page; points are in the page window's pixels.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Sender is the control the host gave the handler to (the viewer, or the
// frame-set viewer around it). Accept starts true; the handler may refuse.
using TDragOverEvent =
    std::function<void(QWidget* sender, const TDropData& data, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(QWidget* sender, const TDropData& data, int x, int y)>;

// Draws the header or footer of a printed page: the canvas's y 0 is the top
// of the printable area (header) or of the bottom margin (footer); W is the
// page width, H the band's height, in screen pixels.
using TPrintBandEvent =
    std::function<void(TPageViewerWidget*, TCanvas& canvas, int numPage, int w, int h, bool& stopPrinting)>;

// The drawing panel. Tab moves through the page's form controls, which
// stand on it, in the document's order, and then on to what follows the page
// in its window.
class TPaintPanel : public QWidget, public TFormFocusOrder {
 public:
  explicit TPaintPanel(TPageViewerWidget* viewer);
  void TabbedIn(bool forward) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  // The title of what lies under the pointer (a box, a link, a picture)
  // shows as the hint under it.
  bool event(QEvent* event) override;

 private:
  // Puts the hint shown right to the title under the pointer now.
  void FollowTitle(const QPoint& globalPos);
  // Gives the focus to the next (previous) widget of the window outside the
  // page that Tab reaches; false when there is none.
  bool FocusBeyondPage(bool next);

  TPageViewerWidget* viewer_;
  // The last press of the left button the panel itself received, and when:
  // a double click pairs with it only.
  bool pressed_ = false;
  quint64 pressTime_ = 0;
};

// While one lives, a window asks its host for a document a page needs (the
// page, a frame's page, a sheet, a picture), and the host may let the
// window's messages run while it waits (a slow server): the deletion asked
// for meanwhile of Widget and of the windows around it (the user closed the
// window) waits until no such request waits and no page is being read, for
// the code below the messages still uses them.
class THostRequestHold {
 public:
  explicit THostRequestHold(QWidget* widget);
  ~THostRequestHold();
  THostRequestHold(const THostRequestHold&) = delete;
  THostRequestHold& operator=(const THostRequestHold&) = delete;
};

// Whether a page is being read or a request for one of its documents waits
// on this thread: the code below the messages that run meanwhile still uses
// its windows, and nothing may replace them yet.
bool PageWorkRunning();

class TPageViewerWidget : public QWidget, public TPageViewer {
 public:
  explicit TPageViewerWidget(QWidget* parent = nullptr);
  ~TPageViewerWidget() override;

  TPaintPanel* PaintPanelWidget() const { return panel_; }
  QScrollBar* VScrollBar() const { return vBar_; }
  QScrollBar* HScrollBar() const { return hBar_; }

  // ---- printing (page_viewer_printing.cpp)
  // Prints the pages fromPage..toPage (from 1) of the document on the
  // selected printer (or the given one): laid out for the paper, with the
  // host's header and footer on each page. A range that ends before it
  // starts is refused with EPrinter.
  void Print(int fromPage, int toPage, QPrinter* printer = nullptr);
  // Header and footer of each page.
  TPrintBandEvent OnPrintHeader, OnPrintFooter;
  std::function<void(TPageViewerWidget*, int page, bool& abort)> OnPageProgress;
  // The last page the last Print handled.
  int PrintPageNumber = 0;

  // Drops on the page from other windows and programs. Giving either
  // handler makes the drawing panel a drop target; with neither it takes no
  // drops. Without OnDragOver nothing is accepted.
  void SetOnDragOver(TDragOverEvent handler);
  void SetOnDragDrop(TDragDropEvent handler);
  const TDragOverEvent& OnDragOver() const { return onDragOver_; }
  const TDragDropEvent& OnDragDrop() const { return onDragDrop_; }

  // The host's key handlers: a key going down (before the viewer's own
  // keys), the character it types, and the key coming up; true swallows it.
  std::function<bool(TPageViewerWidget*, int key, unsigned shift)> OnKeyDown, OnKeyUp;
  std::function<bool(TPageViewerWidget*, char key)> OnKeyPress;

 protected:
  // ---- QWidget
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

  // ---- TPageViewer
  THtmlCanvas& MeasureCanvas() override { return measure_; }
  void ApplyScrollBars(const TScrollBarsLayout& bars) override;
  void ShowVScrollPosition(int pos) override;
  void ShowHScrollPosition(int pos) override;
  void InvalidatePanel() override;
  void ShowWaitCursor() override;
  void RestoreCursor() override;
  // The viewer and the windows around it stay while the host serves the
  // request (THostRequestHold).
  void HostRequest(const std::function<void()>& request) override;
  void PostFormSubmit() override;
  bool GivesPictureTurns() const override { return true; }
  // Lets the window's messages run while a style sheet arrives or is read;
  // the windows around a viewer that does so are not deleted while any page
  // is still being read (their deletion waits until none is).
  void LetMessagesThrough() override;
  void PostPictureTurn() override;
  bool ControlPassedKey(int key) override;
  void FocusViewer() override;
  bool ViewerFocused() const override;
  void UpdateBorder() override;
  void ColorChanged() override;
  // ---- TPageViewer: the mouse (page_viewer_widget_mouse.cpp)
  void SetPanelCursor(int cursor) override;
  void SetMouseLeaveTimer(bool enabled) override;
  void SetAutoScrollTimer(bool enabled) override;
  bool PointerOverPanel(bool& known) override;

 private:
  friend class TPaintPanel;
  TPaintPanel* panel_;
  QScrollBar* vBar_;
  QScrollBar* hBar_;
  std::unique_ptr<THtmlQtContainer> container_;
  QImage measureImage_{8, 8, QImage::Format_RGB32};
  TCanvas measureCanvas_{&measureImage_};
  THtmlQtCanvas measure_{measureCanvas_};
  int waitCursors_ = 0;
  QTimer* leaveTimer_ = nullptr;
  QTimer* autoScrollTimer_ = nullptr;
  bool borderShown_ = false;
  TDragOverEvent onDragOver_;
  TDragDropEvent onDragDrop_;
  TDropTargetBase* dropTarget_ = nullptr;  // the panel's child
  void UpdateDropTarget();
};

// Mouse buttons and shift flags of a Qt mouse event.
TMouseButton ViewerButton(Qt::MouseButton button);
unsigned ViewerShift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace qx::html
