// Dock bars: tool-bar panels that dock at an edge of their home parent or
// float in a small tool window of their own, move between these places when
// dragged or double-clicked, arrange their controls (dock_bar_layout), and
// set surplus controls aside behind scroll buttons or a "more" button whose
// pop-up lends them out.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/form.h"
#include "platform/ui/panel_alignment.h"
#include "platform/ui/timer.h"
#include "skin/dock_bar_layout.h"
#include "skin/skin_toolkit.h"

namespace qx {

enum TDockAlign { dkFloat, dkTop, dkBottom, dkLeft, dkRight };

enum TOption : unsigned {
  opAllowFloat = 1u << 0,
  opAllowSideDock = 1u << 1,
  opAllowTopBtmDock = 1u << 2,
  opAutoHide = 1u << 3,
  opAutoSave = 1u << 4,
  opAutoAlign = 1u << 5,
  opAutoSize = 1u << 6,
  opCaption = 1u << 7,
  opCloseBox = 1u << 8,
  opLock = 1u << 9,
  opSizeable = 1u << 10,
  opDblClkDock = 1u << 11,
};
using TOptions = unsigned;
inline constexpr TOptions DefaultDockOptions = opAllowFloat | opAllowSideDock | opAllowTopBtmDock | opAutoAlign |
                                                opAutoSize | opCaption | opCloseBox | opSizeable | opDblClkDock;

enum TDockBarStyle { oxdAuto, oxdWin31, oxdWin95, oxdWin97, oxdWin98, oxdWin2K };
enum ToxDockBackStyle { oxdSolid, oxdPictureClip, oxdPictureStretch, oxdPicturePattern, oxdGradient, oxdVertGradient };

class ToxDockBar;

// A separator between groups of controls; it takes no mouse input.
class ToxSpace : public QWidget {
 public:
  explicit ToxSpace(QWidget* parent);
  bool Horizontal = false;  // lying across (set by the layout)

 protected:
  void paintEvent(QPaintEvent*) override;
};

enum class TSystemGlyph { Left, Right, Up, Down, More };

// The bar's own flat buttons; the layout never arranges them.
class ToxDockbarSystemBtn : public QWidget {
 public:
  ToxDockbarSystemBtn(ToxDockBar* bar, TSystemGlyph glyph);
  void SetGlyph(TSystemGlyph g);
  TSystemGlyph Glyph() const { return glyph_; }
  bool Down() const { return down_; }
  std::function<void()> OnClick;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void changeEvent(QEvent*) override;
  virtual void Pressed() {}
  virtual void Released() {}

  ToxDockBar* bar_;
  TSystemGlyph glyph_;
  bool down_ = false;
  bool held_ = false;  // the press is still on
};

// A scroll button: held, it steps after 300 ms and then every 200 ms.
class ToxScrollBtn : public ToxDockbarSystemBtn {
 public:
  ToxScrollBtn(ToxDockBar* bar, bool back);
  bool Back() const { return back_; }
  TTimer* RepeatTimer() const { return timer_; }

 protected:
  void Pressed() override;
  void Released() override;

 private:
  bool back_;
  TTimer* timer_ = nullptr;
};

class ToxMoreBtn : public ToxDockbarSystemBtn {
 public:
  explicit ToxMoreBtn(ToxDockBar* bar);
};

// The float window: a small stay-on-top tool window with a painted caption.
class TDockForm : public TForm {
 public:
  explicit TDockForm(ToxDockBar* bar);
  ToxDockBar* Bar() const { return bar_; }
  // The bar is going: the window no longer speaks to it.
  void DetachBar() { bar_ = nullptr; }
  // Sees every event after the window's own handling (the pop-up uses it).
  std::function<void(QEvent*)> MessageHook;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The user's sizing by an edge: the window's rectangle for the pointer.
  void SizeTo(QPoint global);
  ToxDockBar* bar_;
  int sizing_ = 0;  // the edge held (a hit-test code), 0 when not sizing
  QPoint sizeStart_;
  QRect sizeGeometry_;
};

class ToxDockBar : public QWidget {
 public:
  // HomeParent: the widget the bar docks into (nullptr: it only floats).
  explicit ToxDockBar(QWidget* homeParent);
  ~ToxDockBar() override;

  // Runs once the owner has set the properties: the place is applied (with
  // opAutoSave first read from the program's INI file, section the bar's
  // object name; written back when the bar goes).
  void Loaded();
  static std::string PlaceFileName();

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TDockAlign Dock() const { return dock_; }
  void SetDock(TDockAlign v);
  TDockAlign LastDockedSide() const { return lastDockedSide_; }
  // Writing an alignment other than alClient writes the same place (alNone
  // floats); reading answers the panel's own alignment.
  TAlign Align() const { return WidgetAlign(this); }
  void SetAlign(TAlign a);
  TOptions Options() const { return options_; }
  void SetOptions(TOptions v);
  TDockBarStyle Style() const { return style_; }
  void SetStyle(TDockBarStyle v);
  int ResolvedStyle() const { return resolvedStyle_; }
  int DockHeight() const { return dockHeight_; }
  void SetDockHeight(int v);
  int DockWidth() const { return dockWidth_; }
  void SetDockWidth(int v);
  int SpacesSize() const { return spacesSize_; }
  void SetSpacesSize(int v) { spacesSize_ = v; }
  int GapSize() const { return gapSize_; }
  void SetGapSize(int v);
  bool ScrollButtons() const { return scrollButtons_; }
  void SetScrollButtons(bool v);
  bool MoreButton() const { return moreButton_; }
  void SetMoreButton(bool v);
  bool UseLibraryDocking() const { return false; }
  int ScrollOffset() const { return scrollOffset_; }
  void SetScrollOffset(int v);

  int FloatLeft() const { return floatRect_.left(); }
  int FloatTop() const { return floatRect_.top(); }
  int FloatWidth() const { return floatRect_.width(); }
  int FloatHeight() const { return floatRect_.height(); }
  void SetFloatLeft(int v);
  void SetFloatTop(int v);
  void SetFloatWidth(int v);
  void SetFloatHeight(int v);

  ToxDockBackStyle BackgroundStyle = oxdSolid;
  QImage BackgroundPicture;
  TColor BackgroundGradient = clWhite;
  TFont TitleFont{"Small Fonts", 7, 0, clCaptionText, 0};

  std::function<void()> OnShow, OnHide, OnDocked, OnPaint;

  QWidget* HomeParent() const { return homeParent_; }
  TDockForm* FloatWindow() const { return floatWindow_; }
  ToxScrollBtn* BackButton() const { return back_; }
  ToxScrollBtn* ForwardButton() const { return forward_; }
  ToxMoreBtn* MoreBtn() const { return more_; }
  bool IsSystemButton(const QWidget* w) const { return w == back_ || w == forward_ || w == more_; }
  // The controls in layout order, and those the last docked layout set aside.
  const std::vector<QWidget*>& SortedControls() const { return sorted_; }
  struct TReturnChildren {
    QPointer<QWidget> Control;
    int Top = 0, Left = 0;
  };
  const std::vector<TReturnChildren>& HiddenControls() const { return hidden_; }
  bool Dragging() const { return drag_.dragging; }
  bool UserSizing() const { return userSizing_; }
  bool VerticalSizing() const { return verticalSizing_; }
  const std::vector<TLayoutSize>& CandidateSizes() const { return shapes_; }

  // Arranges the controls for the present place.
  void Realign();
  // Showing or hiding a floating bar shows or hides its float window.
  void setVisible(bool visible) override;
  // The more button's click: lends the set-aside controls to the pop-up.
  void ShowHiddenControls();

  // The float window's user sizing (its frame tells).
  void BeginUserSizing(bool vertical);
  void EndUserSizing();
  // The client size the float window takes for a requested one.
  QSize SnapFloatClient(QSize requested) const;

  // The drag, in screen pixels: press, move, release, and the double click.
  void DragPress(QPoint screen);
  void DragMove(QPoint screen);
  void DragRelease(QPoint screen);
  void DoubleClick();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void childEvent(QChildEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class TDockForm;
  friend class ToxPopupToolbar;
  void ApplyDock();
  void ArrangeDocked();
  void ArrangeFloating();
  void UpdateSystemButtons();
  bool OverflowInForce() const;
  std::vector<QWidget*> LayoutChildren() const;
  std::vector<TDockItem> Items(const std::vector<QWidget*>& controls) const;
  void Apply(const std::vector<QWidget*>& controls, const std::vector<TDockItem>& items);
  // The reading order of the controls, kept as SortedControls.
  std::vector<int> SortControls(const std::vector<QWidget*>& controls, const std::vector<TDockItem>& items);
  TDockLayoutParams LayoutParams() const;
  void EnsureFloatWindow();
  void FloatWindowMoved();
  QSize NaturalSize(bool horizontal);
  // The float window's size nearest to Window (frame included) in which the
  // controls take one of their arrangements; Window itself where the bar
  // does not size itself.
  QSize FloatShapeNear(QSize window);
  // The room the aligned children (alLeft ... alBottom) take: their widths
  // side by side, their heights above and below.
  QSize AlignedRoom() const;
  // R less the border, with the aligned children placed along its edges:
  // the room left for the arranged controls.
  TLayoutRect AlignInside(TLayoutRect r);
  // What the float window's frame adds to the bar's size.
  QSize FloatFrame() const;
  QRect ScreenRectOf(QWidget* w) const;
  void DrawOutline();
  bool Horizontal() const { return dock_ == dkTop || dock_ == dkBottom; }

  QPointer<QWidget> homeParent_;
  TDockForm* floatWindow_ = nullptr;
  ToxScrollBtn* back_ = nullptr;
  ToxScrollBtn* forward_ = nullptr;
  ToxMoreBtn* more_ = nullptr;
  std::string caption_;
  int borderWidth_ = 4;
  TColor color_ = clBtnFace;
  TDockAlign dock_ = dkTop;
  TDockAlign lastDockedSide_ = dkTop;
  TOptions options_ = DefaultDockOptions;
  TDockBarStyle style_ = oxdAuto;
  int resolvedStyle_ = 3;
  int dockHeight_ = 15, dockWidth_ = 15;
  int spacesSize_ = 10, gapSize_ = 0;
  bool scrollButtons_ = false, moreButton_ = true;
  int scrollOffset_ = 0;
  QRect floatRect_;
  bool loading_ = true;
  bool applying_ = false, arranging_ = false;
  bool userSizing_ = false, verticalSizing_ = false;
  bool fitPending_ = true;  // the controls changed: a floating bar fits them in one row
  QSize requestedClient_;   // the shape asked of the float window and not yet taken
  bool inResize_ = false;   // arranging for the bar's own resize
  std::vector<TLayoutSize> shapes_;
  std::vector<QWidget*> sorted_;
  std::vector<TReturnChildren> hidden_;

  struct DragState {
    bool dragging = false, moved = false, thick = false;
    QRect outline;
    QPoint last;
    QSize floatSize, fallback;
    QRect top, bottom, left, right;
    QRect noDrag;
  } drag_;
  TScreenOutline outline_;
};

// The one pop-up that lends a bar's set-aside controls.
class ToxPopupToolbar : public ToxDockBar {
 public:
  ToxPopupToolbar();
  ~ToxPopupToolbar() override;
  static ToxPopupToolbar* Instance(bool create = true);
  ToxDockBar* Source() const { return source_; }
  bool Active() const { return active_; }
  // Opens for Source under (or beside) the more button's screen rectangle.
  void Open(ToxDockBar* source, const QRect& moreButton);
  // Hides and gives the controls back to their bar.
  void ClosePopup();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void ReturnControls();
  QPointer<ToxDockBar> source_;
  std::vector<TReturnChildren> lent_;
  bool active_ = false;
  bool closing_ = false;
};

}  // namespace qx
