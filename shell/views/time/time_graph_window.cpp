/*
 * Plots the series of a time view as lines over the periods, with the plot in Box1 and the title,
 * axes and captions in Box2. PlotPeriod evaluates the series for one period, stores each pixel
 * height in the series' point buffers and draws the new piece of line. GraphPaint1 redraws from
 * those buffers without evaluating anything, so the stored heights hold only for the scale and box
 * height they were made with, and SetupGraph resets and refills them. GraphPaint2 also sets the
 * view's BeginDate and PixelsPerPeriod in the fitted modes, and the x positions of both paths rest
 * on these.
 */
#include "shell/views/time/time_graph_window.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_host.h"
#include "engine/log_switch.h"
#include "engine/name_tables.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/desktop.h"
#include "shell/views/time/time_view.h"

namespace qx::shell {

namespace {

// Without a variable the colour of index 0 is used.
TColor SeriesColor(const engine::VariableObjectX* v) {
  engine::RgbColor c = engine::ColorOfIndex(v != nullptr ? v->ColorIndex : 0);
  return RGBColor(c.Red, c.Green, c.Blue);
}

// Pixels far outside the plot are kept at a distance that drawing handles.
constexpr double kFarPixel = 1000000.0;

// Clamped while still 64 bits wide, because narrowing a large product to int first could turn it
// into a position inside the plot.
int ClampPixel(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -static_cast<std::int64_t>(kFarPixel),
                                                   static_cast<std::int64_t>(kFarPixel)));
}


}  // namespace

TTgf1Form::TTgf1Form(TGraphObjectX* view) : TViewForm(view, 295, 218) {
  MakeGraphParts(Box2, Bevel1, Box1, Image1);

  Box2->OnPaint = [this] { GraphPaint2(); };
  Box1->OnPaint = [this] { GraphPaint1(); };
  Box2->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    FrameMouseDown(Box2, b, x, y);
  };
  BuildCommonMenu();
  OnResize = [this] { FormResize(); };
  FormResize();
}

TGraphObjectX* TTgf1Form::Graph() const { return static_cast<TGraphObjectX*>(view_); }

void TTgf1Form::FormResize() {
  PlaceGraphParts(Box2, Bevel1, Box1, Image1);
}

// PixelsPerPeriod comes out as 0 when there are more periods than pixels (300 pixels over 400
// periods), and a step of 0 would put all points at the same x.
int TTgf1Form::StepWidth() const {
  const TGraphObjectX* g = Graph();
  return g != nullptr ? std::max(1, g->PixelsPerPeriod) : 1;
}

// d counts periods from BeginDate. Square mode shifts each point by half a step less one: with a
// step of 10, d = 3 lies at 34 instead of 30.
int TTgf1Form::XOf(std::int64_t d) const {
  const TGraphObjectX* g = Graph();
  const int step = StepWidth();
  const int offset = (g != nullptr && g->Square) ? step / 2 - 1 : 0;
  return ClampPixel(d * step + offset);
}

// Maps ScaleMax to 0 and ScaleMin to the box height: on a scale of 0 to 100 and a height of 200,
// the value 75 gives -25 * 200 / -100 = 50. Equal limits return early, as they would divide by
// zero.
int TTgf1Form::YOf(double value) const {
  const TGraphObjectX* g = Graph();
  if (g == nullptr || g->ScaleMin == g->ScaleMax) return 0;
  double y = (value - g->ScaleMax) * Box1->height() / (g->ScaleMin - g->ScaleMax);
  // NaN passes through clamp unchanged and has no defined conversion to int, so it is caught
  // first. Infinities are handled by the clamp.
  if (std::isnan(y)) return 0;
  y = std::clamp(y, -kFarPixel, kFarPixel);
  return static_cast<int>(std::nearbyint(y));
}

void TTgf1Form::SetupGraph() {
  TGraphObjectX* g = Graph();
  // A line needs at least two periods; with fewer, the buffers and the picture stay as they are.
  if (g == nullptr || g->SeriesCount() < 1 || g->LastPeriod <= g->FirstPeriod) return;
  SetCaption(ChildOfMain() ? g->ShortName : " ");
  for (int k = 0; k < g->SeriesCount(); ++k) {
    engine::ListObject* e = g->SeriesEntry(k);
    if (e == nullptr) continue;
    if (TGraphObjectX::PointBuffersOf(*e) == nullptr) TGraphObjectX::AllocatePointBuffers(*e);
    TPointBuffers* b = TGraphObjectX::PointBuffersOf(*e);
    b->Fit(engine::Nobs);
    // Marking the points invalid keeps the repaint below from joining positions of an earlier
    // scale or size.
    std::fill(b->PointY.begin(), b->PointY.end(), Box1->height());
    std::fill(b->PointValid.begin(), b->PointValid.end(), 0);
  }
  GlobalTracer->SendRect("TGF1 " + g->ShortName, TRect{Left(), Top(), Left() + Width(), Top() + Height()});
  Box1->Repaint();
  Box2->Repaint();
  // Plotting comes after the repaint of Box2, whose paint handler works out the BeginDate and
  // PixelsPerPeriod that the x positions need.
  for (std::int32_t p = g->FirstPeriod; p <= g->LastPeriod; ++p) PlotPeriod(p);
}

// Both callers have checked the graph, so g is not tested here. A GraphPenWidth above 1 overrides
// the series' own width, and the pen goes back to 1 for whatever is drawn next.
void TTgf1Form::DrawSegment(TCanvas& c, std::int64_t d, int yPrevious, int y, int width) {
  TGraphObjectX* g = Graph();
  c.MoveTo(XOf(d - 1), yPrevious);
  c.Pen.Width = GraphPenWidth > 1 ? GraphPenWidth : width;
  // Square mode draws a step: straight up or down at the old x, then across, so the level of
  // period d spans the stretch from d - 1 to d.
  if (g->Square) {
    c.LineTo(XOf(d - 1), y);
    c.LineTo(XOf(d), y);
  } else {
    c.LineTo(XOf(d), y);
  }
  c.Pen.Width = 1;
}

void TTgf1Form::PlotPeriod(std::int32_t p) {
  TGraphObjectX* g = Graph();
  if (g == nullptr) return;
  const std::int64_t d = std::int64_t{p} - g->BeginDate;
  if (g->ScaleMax <= g->ScaleMin) return;
  GlobalTracer->SendRect("Box1 " + g->ShortName,
                         TRect{Box1->x(), Box1->y(), Box1->x() + Box1->width(), Box1->y() + Box1->height()});
  TCanvas& c = Box1->Canvas();
  for (int k = 0; k < g->SeriesCount(); ++k) {
    engine::ListObject* e = g->SeriesEntry(k);
    engine::VariableObjectX* v = g->SeriesVariable(k);
    if (e == nullptr || v == nullptr) continue;
    TPointBuffers* b = TGraphObjectX::PointBuffersOf(*e);
    // Observations outside the buffers (outside 0..Nobs) are not plotted.
    if (b == nullptr || p < 0 || static_cast<std::size_t>(p) >= b->PointY.size()) continue;
    c.Pen.Color = SeriesColor(v);
    c.Pen.Style = PenStyleOf(e->LineStyle);
    engine::SeriesValue sv = engine::EvalSeriesRef(v, p, e->TimeTransform, e->ScaleTransform, e->Lag, e->BaseTransform);
    const int y = YOf(sv.Value);
    const auto i = static_cast<std::size_t>(p);
    // Stored before drawing, so that GraphPaint1 and the next period's segment can start from this
    // point.
    b->PointY[i] = y;
    b->PointValid[i] = 1;
    if (engine::LogEnabled)
      engine::LogLine(TextWriterReal(v->ValueAt(p + e->Lag)) + " " + TextWriterReal(g->ScaleMin) + " " +
                      TextWriterReal(g->ScaleMax) + " n & i " + IntToStr(p) + " " + IntToStr(k));
    // A segment needs a plotted predecessor inside the plot: d > 0 leaves out the first visible
    // period, p > 1 keeps observation 0 from being a starting point. Otherwise the pen is only
    // moved.
    if (p > 1 && d > 0 && b->PointValid[i - 1] != 0)
      DrawSegment(c, d, b->PointY[i - 1], y, e->LineWidth);
    else
      c.MoveTo(XOf(d), y);
  }
  GlobalTracer->SendInteger("TGF1 obsupdate1 ", p);
}

void TTgf1Form::RefreshFrame() { Box2->Repaint(); }

void TTgf1Form::GraphPaint1() {
  TCanvas& c = Box1->Canvas();
  c.Brush.Style = bsSolid;
  c.Brush.Color = GraphBackground == 2 ? clBlack : clWhite;
  c.FillRect(c.ClipRect());
  TGraphObjectX* g = Graph();
  if (g == nullptr) return;

  // The legend.
  c.Brush.Style = bsClear;
  c.Font = ArialFont(-11, 0, clBlack);
  c.Font.SetSize(8);
  int x = 2;
  for (int k = 0; k < g->SeriesCount(); ++k) {
    engine::VariableObjectX* v = g->SeriesVariable(k);
    if (v == nullptr) continue;
    c.Font.Color = SeriesColor(v);
    c.TextOut(x, 0, v->Description);
    // Each name starts 8 pixels after the end of the one before, so the legend is a single row in
    // series order.
    x += c.TextWidth(v->Description) + 8;
  }

  // The lines, from the stored positions.
  for (int k = 0; k < g->SeriesCount(); ++k) {
    engine::ListObject* e = g->SeriesEntry(k);
    engine::VariableObjectX* v = g->SeriesVariable(k);
    if (e == nullptr || v == nullptr) continue;
    TPointBuffers* b = TGraphObjectX::PointBuffersOf(*e);
    if (b == nullptr || b->PointY.size() < 2) continue;
    c.Pen.Color = SeriesColor(v);
    c.Pen.Style = PenStyleOf(e->LineStyle);
    c.MoveTo(StepWidth(), b->PointY[1]);
    // Nobs may have changed since the buffers were fitted, so the smaller bound is taken.
    const std::int32_t last = std::min<std::int32_t>(engine::Nobs, static_cast<std::int32_t>(b->PointY.size()) - 1);
    for (std::int32_t i = 1; i <= last; ++i) {
      const std::int64_t d = std::int64_t{i} - g->BeginDate;
      const auto u = static_cast<std::size_t>(i);
      // Both ends must have been plotted; a gap in the observations therefore stays a gap in the
      // line. Periods before BeginDate get negative x positions, left of the box.
      if (b->PointValid[u - 1] != 0 && b->PointValid[u] != 0)
        DrawSegment(c, d, b->PointY[u - 1], b->PointY[u], e->LineWidth);
      else
        c.MoveTo(XOf(d), b->PointY[u]);
    }
    c.Pen.Width = 1;
  }
  c.Font.Color = clBlack;
}

void TTgf1Form::GraphPaint2() {
  TGraphObjectX* g = Graph();
  TCanvas& c = Box2->Canvas();
  const int H = ClientHeight();
  const int boxLeft = Box1->x();
  const int boxTop = Box1->y();
  const int boxWidth = Box1->width();
  const int boxHeight = Box1->height();
  if (g != nullptr) {
    // Mode 0 follows the shown periods, mode 1 keeps the view's own BeginDate and EndDate, and
    // both fit the span to the box: 260 pixels over 20 periods give 13 per period. Other modes
    // leave PixelsPerPeriod alone. An empty or reversed span gets twice the screen width as its
    // step, so the tick loop soon runs past the box.
    if (g->HorizontalMode == 0) {
      g->BeginDate = g->FirstPeriod;
      g->EndDate = g->LastPeriod;
    }
    if (g->HorizontalMode == 0 || g->HorizontalMode == 1) {
      const std::int64_t span = std::int64_t{g->EndDate} - g->BeginDate;
      g->PixelsPerPeriod = span > 0 ? static_cast<std::int32_t>(boxWidth / span) : 2 * ScreenWidth();
    }
  }
  PaintTitle(c, Width());
  c.MoveTo(4, 18);
  c.LineTo(Box2->width() - 8, 18);
  if (g == nullptr) return;

  // The caption under the time axis shares the strip with the axis numbers:
  // a number that would run into it is left out, so both stay readable.
  c.Font = ArialFont(15, 0, ViewTitleColor);
  // Measured in the caption's font before switching to the font of the axis numbers, because the
  // tick loop needs the caption's place before it is drawn.
  const int captionWidth = c.TextWidth(g->HorizontalCaption);
  const int captionLeft = boxLeft + (boxWidth - captionWidth) / 2;
  const bool captioned = !g->HorizontalCaption.empty();
  c.Font = ArialFont(13, 0, ViewFontColor);

  // The time axis: a tick for every observation, a longer one with the
  // number for multiples of 5 and for the model date. The loop steps at
  // least one pixel per observation, so it ends however many periods the
  // plot holds.
  const std::int64_t step = StepWidth();
  // A negative BeginDate starts the ticks at observation 0, so no negative numbers appear on the
  // axis.
  for (std::int64_t i = std::max<std::int64_t>(0, g->BeginDate);; ++i) {
    const std::int64_t d = i - g->BeginDate;
    const bool date = i == engine::ModelDate;
    c.Font.Color = date ? ViewDateColor : ViewFontColor;
    c.Pen.Color = date ? ViewDateColor : ViewPenColor;
    const int x = ClampPixel(step * d + 22);
    c.MoveTo(x, H - 20);
    c.LineTo(x, H - 18);
    if (i % 5 == 0 || date) {
      c.LineTo(x, H - 15);
      const std::string n = IntToStr(i);
      const int left = x - c.TextWidth(n) / 2, right = left + c.TextWidth(n);
      // With the caption from 100 to 160, a number ending at 97 or starting at 163 is drawn, and
      // one ending at 98 is left out.
      if (!captioned || right + 3 <= captionLeft || left >= captionLeft + captionWidth + 3) c.TextOut(left, H - 15, n);
    }
    if (step * d > boxWidth) break;
  }

  // The vertical scale, in the first series' width and decimals.
  if (engine::VariableObjectX* v = g->SeriesVariable(0)) {
    c.Font = ArialFont(-11, 0, ViewFontColor, 900);
    c.Pen.Color = ViewPenColor;
    std::string top = TrimBlanks(FixedText(g->ScaleMax, v->Width, v->Decimals));
    int tw = c.TextWidth(top);
    int th = c.TextHeight(top);
    c.MoveTo(boxLeft - 5, boxTop + 2);
    c.LineTo(boxLeft, boxTop + 2);
    // Turned by 90 degrees, the text runs upwards from its anchor, so its length is added to y to
    // bring its upper end near the tick.
    c.TextOut(boxLeft - 5 - th, boxTop + 2 + tw - th / 2, top);
    std::string bottom = TrimBlanks(FixedText(g->ScaleMin, v->Width, v->Decimals));
    th = c.TextHeight(bottom);
    c.MoveTo(boxLeft - 5, boxTop + boxHeight - 2);
    c.LineTo(boxLeft, boxTop + boxHeight - 2);
    c.TextOut(boxLeft - 5 - th, boxTop + boxHeight - 2 + th / 2, bottom);
  }

  // The font is set again because captionLeft was measured with it and the axis numbers and scale
  // have changed it since.
  c.Font = ArialFont(15, 0, ViewTitleColor);
  c.TextOut(captionLeft, H - 17, g->HorizontalCaption);

  c.Font = ArialFont(-13, 0, ViewTitleColor, 900);
  const int tw = c.TextWidth(g->VerticalCaption);
  const int th = c.TextHeight(g->VerticalCaption);
  // Half the text's length below the middle of the box is where upward text must start to be
  // centred.
  c.TextOut(boxLeft - 4 - th, boxTop + 2 + boxHeight / 2 + tw / 2, g->VerticalCaption);
}

void TTgf1Form::CopyNumbersToClipboard() {
  if (Graph() != nullptr) CopyViewNumbersToClipboard(*Graph());
}

void TTgf1Form::CopyNumbersToFile() {
  if (Graph() != nullptr) CopyViewNumbersToFile(*Graph());
}

}  // namespace qx::shell
