#pragma once
// Panels with a layered 3-D border (TBvCustomPanel), the tool bar that lays
// its controls out in rows in a stored order and sizes itself to them
// (TBvToolbar), the gap between tool-bar controls (TBvSpacer), and the status
// bar with its size grip and simple-status line (TBvStatusBar).

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/common_3d.h"
#include "platform/ui/panel_alignment.h"
#include "platform/ui/standard_controls.h"

namespace qx {

class TBvCustomPanel;

// The dock manager of a panel that is a dock site: the docked controls share
// the panel's content rectangle, one after the other down the panel (side by
// side in a panel aligned at the top or the bottom), each under a 13-pixel
// caption band with its caption and a close button (down its left side in a
// panel at the top or the bottom). Without ShowDockClientCaptions a plain
// grabber of two raised bars and a close button takes the band's place. The
// close button hides its control; the others take its room.
class TBvPanelDockManager : public QObject {
 public:
  explicit TBvPanelDockManager(TBvCustomPanel* site);
  ~TBvPanelDockManager() override;

  void InsertControl(QWidget* client);
  void RemoveControl(QWidget* client);
  // The docked controls in order (shown or not).
  std::vector<QWidget*> Clients() const;
  // Places the shown controls.
  void ResetBounds();
  // Paints the bands over the site's canvas.
  void PaintSite(TCanvas& canvas) const;
  // The band and the close button of a shown control, in the site's
  // coordinates (empty for others).
  TRect CaptionRect(const QWidget* client) const;
  TRect CloseRect(const QWidget* client) const;
  // A left press at a point of the site: true when it closed a control.
  bool MouseDown(QPoint at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The band runs down the left side (sites at the top or the bottom).
  bool BandDownTheLeft() const;
  int BandSize() const;
  std::vector<QWidget*> Shown() const;
  TRect ZoneOf(const QWidget* client) const;

  TBvCustomPanel* site_;
  std::vector<QPointer<QWidget>> clients_;
};

class TBvCustomPanel : public TControlOf<QWidget> {
 public:
  explicit TBvCustomPanel(QWidget* parent);
  ~TBvCustomPanel() override;

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

  TSides FrameSides() const { return border_.FrameSides; }
  virtual void SetFrameSides(TSides s);
  TFrameStyle BorderOuter() const { return border_.Outer; }
  virtual void SetBorderOuter(TFrameStyle s);
  TFrameStyle BorderInner() const { return border_.Inner; }
  virtual void SetBorderInner(TFrameStyle s);
  TSides BorderSides() const { return border_.Sides; }
  virtual void SetBorderSides(TSides s);
  int BorderWidth() const { return border_.Width; }
  void SetBorderWidth(int w);
  TColor BorderColor() const { return border_.Color; }
  void SetBorderColor(TColor c);
  int BevelWidth() const { return border_.BevelWidth; }
  void SetBevelWidth(int w);
  TColor FlatColor() const { return border_.FlatColor; }
  void SetFlatColor(TColor c);
  TColor BorderHighlight() const { return border_.Highlight; }
  void SetBorderHighlight(TColor c);
  TColor BorderShadow() const { return border_.Shadow; }
  void SetBorderShadow(TColor c);
  TAlignmentVertical CaptionAlignmentVertical() const { return captionVertical_; }
  void SetCaptionAlignmentVertical(TAlignmentVertical v);
  bool FullRepaint = true;

  // Docking: a dock site that uses a dock manager gets a
  // TBvPanelDockManager, which places the docked controls under caption
  // bands (ShowDockClientCaptions) or plain grabbers.
  bool DockSite() const { return dockSite_; }
  void SetDockSite(bool on);
  bool UseDockManager() const { return useDockManager_; }
  void SetUseDockManager(bool on);
  TBvPanelDockManager* DockManager() const { return dockManager_.get(); }
  bool ShowDockClientCaptions() const { return showDockClientCaptions_; }
  void SetShowDockClientCaptions(bool on);
  // Docks a control into the panel (a dock site); false when it is none.
  bool DockClient(QWidget* client);

  TAlign Align() const { return align_; }
  virtual void SetAlign(TAlign a);
  // The area inside the border (with or without the solid border width).
  TRect ContentRect(bool includeBorderWidth) const;
  // The rectangle the aligned child panels share: the client area inside all
  // the border layers, the solid border included.
  virtual TRect AlignRect() const { return ContentRect(true); }
  void SetEnabled(bool e);

  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

  // Places the aligned panels of a parent: top ones first, then bottom,
  // left, right, and the client one in what is left.
  static void RealignChildren(QWidget* parent);

 protected:
  virtual void Paint(TCanvas& canvas);
  void PaintCaption(TCanvas& canvas, TRect r);
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void BorderChanged();

  TBorderLayers border_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool showDockClientCaptions_ = true;

 private:
  void UpdateDockManager();
  bool dockSite_ = false;
  bool useDockManager_ = false;
  std::unique_ptr<TBvPanelDockManager> dockManager_;
  std::string caption_;
  TAlignment alignment_ = taCenter;
  TAlignmentVertical captionVertical_ = avCenter;
  TAlign align_ = alNone;
  QWidget* watchedParent_ = nullptr;
  QImage image_;
};

// A gap between tool-bar controls, optionally an etched groove.
class TBvSpacer : public TControlOf<QWidget> {
 public:
  explicit TBvSpacer(QWidget* parent);
  bool Grooved() const { return grooved_; }
  void SetGrooved(bool g);
  TOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOrientation o);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool grooved_ = false;
  TOrientation orientation_ = orHorizontal;
};

class TBvToolbar : public TBvCustomPanel {
 public:
  explicit TBvToolbar(QWidget* parent);

  TOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOrientation o);
  int RowHeight() const { return rowHeight_; }
  void SetRowHeight(int h);
  int Margin() const { return margin_; }
  void SetMargin(int m);
  int TopMargin() const { return topMargin_; }
  void SetTopMargin(int m);
  bool WrapControls() const { return wrap_; }
  void SetWrapControls(bool w);
  bool AutoResize() const { return autoResize_; }
  void SetAutoResize(bool a);
  bool AutoStyle() const { return autoStyle_; }
  void SetAutoStyle(bool a);
  bool ShowDivider() const { return showDivider_; }
  void SetShowDivider(bool s);
  const QImage& Background() const { return background_; }
  void SetBackground(const QImage& b);

  void SetAlign(TAlign a) override;
  void SetFrameSides(TSides s) override;
  void SetBorderOuter(TFrameStyle s) override;
  void SetBorderInner(TFrameStyle s) override;
  void SetBorderSides(TSides s) override;

  // The controls in layout order.
  const std::vector<QWidget*>& Controls() const { return controls_; }
  // "ToolbarControls": the names (object names) of the controls in order.
  std::vector<std::string> ToolbarControls() const;
  // Loads a stored order: the named children in that order, then the other
  // children in child order; names not found are skipped.
  void SetToolbarControls(const std::vector<std::string>& names);
  // Gives every tool-bar button on the bar this size and caption visibility.
  void SetButtonSize(int width, int height, bool showCaptions);
  void ArrangeControls();

  std::function<void()> OnVisibleChanged;

 protected:
  void Paint(TCanvas& canvas) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyAutoStyle();
  void Watch(QWidget* w);
  bool loading_ = false;
  bool arranging_ = false;
  TOrientation orientation_ = orHorizontal;
  int rowHeight_ = 25;
  int margin_ = 4;
  int topMargin_ = 2;
  bool wrap_ = true;
  bool autoResize_ = true;
  bool autoStyle_ = true;
  bool showDivider_ = true;
  QImage background_;
  std::vector<QWidget*> controls_;
};

class TBvStatusBar : public TBvCustomPanel {
 public:
  explicit TBvStatusBar(QWidget* parent);

  bool SimpleStatus() const { return simpleStatus_; }
  void SetSimpleStatus(bool s);
  std::string SimpleCaption() const { return simpleCaption_; }
  void SetSimpleCaption(const std::string& c);
  bool ShowSizeGrip() const { return showSizeGrip_; }
  void SetShowSizeGrip(bool s);
  bool AutoStyle() const { return autoStyle_; }
  void SetAutoStyle(bool a);
  bool AutoScalePanes = false;

  void SetFrameSides(TSides s) override;
  void SetBorderOuter(TFrameStyle s) override;
  void SetBorderInner(TFrameStyle s) override;
  void SetBorderSides(TSides s) override;
  // One pixel taller at the bottom; in simple status from the top 2 down,
  // otherwise from the top 1 down and one pixel wider on each side.
  TRect AlignRect() const override;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  void ApplyAutoStyle();
  bool GripShown() const;
  bool simpleStatus_ = false;
  std::string simpleCaption_;
  bool showSizeGrip_ = true;
  bool autoStyle_ = true;
  int lastWidth_ = -1;
};

}  // namespace qx
