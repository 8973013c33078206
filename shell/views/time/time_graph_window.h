#pragma once
// The time graph window: one line per series over the observations of the
// view's range, drawn period by period while the model computes and redrawn
// from the stored pixel positions when the window is painted.

#include <QFrame>
#include <cstdint>

#include "platform/ui/canvas.h"
#include "shell/views/view_window_base.h"

namespace qx::shell {

class TGraphObjectX;

class TTgf1Form : public TViewForm {
 public:
  explicit TTgf1Form(TGraphObjectX* view);

  TGraphObjectX* Graph() const;

  TPaintBox* Box2 = nullptr;  // the frame: title, axes, labels, captions
  QFrame* Bevel1 = nullptr;
  TPaintBox* Box1 = nullptr;  // the plot
  TPaintBox* Image1 = nullptr;  // opens the help window

  void SetupGraph();
  void PlotPeriod(std::int32_t period);
  void RefreshFrame();
  void GraphPaint1();
  void GraphPaint2();
  void FormResize();
  void SetupView() override { SetupGraph(); }

  // Horizontal pixel in the plot of the observation D periods after the
  // left edge, and vertical pixel of a value.
  int XOf(std::int64_t d) const;
  int YOf(double value) const;
  // Pixels per period as the plot uses it (at least 1).
  int StepWidth() const;

 protected:
  void CopyNumbersToClipboard() override;
  void CopyNumbersToFile() override;

 private:
  void DrawSegment(TCanvas& c, std::int64_t d, int yPrevious, int y, int width);
};

}  // namespace qx::shell
