#pragma once
// The XY view with its window: XYGraphObjectX (shell/views/xy/xy_view.h) plus the XY
// graph window TXYgf1Form. The view opens the window in SetSize, empties it
// in Setup, adds one point per trace at every Update (each redraw of the
// views), marks the newest points as big dots at BigDot and repaints at
// DateUpdate.
//
// The plot (Box1) is kept in an image that is drawn on as the points come
// and repainted from the stored points only when the window is set up,
// resized or the Model Date changes. The cursor crosses (Box3) are drawn on
// the same image in exclusive-or, so that drawing a cross again removes it.

#include <QFrame>
#include <QPointer>
#include <cstdint>

#include "platform/ui/canvas.h"
#include "shell/views/view_window_base.h"
#include "shell/views/xy/xy_view.h"

namespace qx::shell {

// The plot's background and the colour drawn instead of a trace colour that
// equals it.
inline TColor XYBackColor = clWhite;
inline TColor XYForeColor = clBlack;

class TXYgf1Form;

class XYGraphObject : public XYGraphObjectX {
 public:
  XYGraphObject();
  ~XYGraphObject() override;

  QPointer<TXYgf1Form> Form1;

  void Setup() override;
  void SetSize(double left, double top, double right, double bottom) override;
  void GetSize(double& left, double& top, double& right, double& bottom) override;
  void CloseForms() override;
  void Specify() override;
  void BigDot() override;
  void Update() override;
  void DateUpdate() override;
  void FreeMemory() override;
};

class TXYgf1Form : public TViewForm {
 public:
  explicit TXYgf1Form(XYGraphObjectX* view);

  XYGraphObjectX* Graph() const;

  TPaintBox* Box2 = nullptr;  // the frame: title, bounds, captions
  QFrame* Bevel1 = nullptr;
  TPaintBox* Box1 = nullptr;  // the plot
  TPaintBox* Image1 = nullptr;  // opens the help window

  void SetupPlot();
  void AddPoint();
  void MarkBigDots();
  void DateRefresh();
  void DrawBigDot(int x, int y, int size);
  void GraphPaint1();
  void GraphPaint2();
  void FormResize();
  void SetupView() override { SetupPlot(); }

  // The cursor cross at (x, y) in exclusive-or on the plot (Box3); drawing
  // it twice leaves the plot as it was.
  void DrawCross(int x, int y, TColor penColor);
  // The colour a trace is drawn in.
  static TColor TraceColor(const engine::ListObject& trace);

  void CopyGraphicToFileClick();

 protected:
  void CopyNumbersToClipboard() override;
  void CopyNumbersToFile() override;
};

// Makes XYGraphObject the class of XY views in the object factory, so that
// views read from model files and made by the user get their windows.
void RegisterXYViewWindows();

}  // namespace qx::shell
