/*
 * Shows an XY view in its window: each trace plots one series against another and gains a point at
 * every update. The view side opens, places and releases the window and passes set-up, update,
 * big-dot and date calls on to it, while the window reads traces, ranges and point buffers back
 * from the view. PointCount, the index of the newest point, ties them together: SetupPlot sets it
 * to -1, AddPoint moves it on and fills the buffers, and GraphPaint1 repaints the path from them.
 * Set-up comes before the first point, so that the buffers start empty.
 */
#include "shell/views/xy/xy_graph_window.h"

#include <algorithm>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/qt_text.h"
#include "shell/startup/startup.h"
#include "shell/views/redraw.h"

namespace qx::shell {

using engine::ListObject;
using engine::VariableObjectX;

namespace {

TColor ColorOf(std::int32_t index) {
  engine::RgbColor c = engine::ColorOfIndex(index);
  return RGBColor(c.Red, c.Green, c.Blue);
}


// The type test has to come before the cast, since an entry can hold another kind of object. A
// missing entry, an entry without an item and an item that is no variable all give null.
VariableObjectX* VariableOf(const ListObject* e) {
  if (e == nullptr || e->Item == nullptr || e->Item->TypeCode != engine::ObjectType::Variable) return nullptr;
  return static_cast<VariableObjectX*>(e->Item);
}

// Both variables need a non-zero Role. Otherwise AddPoint stores the point without drawing it and
// MarkBigDots puts no dot there.
bool InCurrentModel(const VariableObjectX* x, const VariableObjectX* y) {
  return x != nullptr && y != nullptr && x->Role != 0 && y->Role != 0;
}

// The pieces of trace T that drawing needs; Ok is false when one is missing.
struct TraceParts {
  ListObject* trace = nullptr;
  ListObject* x = nullptr;
  ListObject* y = nullptr;
  TXYTracePoints* tp = nullptr;
  TXYSeriesPoints* xs = nullptr;
  TXYSeriesPoints* ys = nullptr;
  // The three entries need no test of their own: PartsOf looks for buffers after it has found all
  // of them, so buffers that are set imply entries that are set.
  bool Ok() const { return tp != nullptr && xs != nullptr && ys != nullptr; }
};

TraceParts PartsOf(const XYGraphObjectX& g, int t) {
  TraceParts p;
  p.trace = g.TraceEntry(t);
  p.x = g.XEntry(t);
  p.y = g.YEntry(t);
  if (p.trace == nullptr || p.x == nullptr || p.y == nullptr) return p;
  // These getters look at XYFlag and give null for an entry of the other kind, so a misplaced
  // entry makes Ok false instead of being read as the wrong buffer type.
  p.tp = XYGraphObjectX::TracePointsOf(*p.trace);
  p.xs = XYGraphObjectX::SeriesPointsOf(*p.x);
  p.ys = XYGraphObjectX::SeriesPointsOf(*p.y);
  return p;
}

TColor PlotBackground() { return GraphBackground == 2 ? clBlack : clWhite; }

}  // namespace

// ---- the view ---------------------------------------------------------------------

XYGraphObject::XYGraphObject() = default;

XYGraphObject::~XYGraphObject() { FreeMemory(); }

void XYGraphObject::Setup() {
  XYGraphObjectX::Setup();
  // Form1 is a QPointer and turns null when the window object is destroyed, so the calls passed on
  // through it then do nothing.
  if (Form1) Form1->SetupPlot();
}

void XYGraphObject::SetSize(double left, double top, double right, double bottom) {
  GlobalTracer->SendString("SetSize", ShortName);
  // The window is made on the first call and kept for later ones, which show and move it. After
  // FreeMemory or CloseForms the next call makes a new one.
  if (!Form1) {
    Form1 = new TXYgf1Form(this);
    Form1->SetFormStyle(FormStyleOf(FormStyle));
  }
  ViewOpen = 1;
  Form1->Show();
  // The sides come as fractions and become pixels for the view area as it is now; GetSize goes the
  // other way through the window's Place.
  const TPixelPlace p = PixelsOfFractions({left, top, right, bottom}, CurrentViewArea(), Form1->ChildOfMain());
  Form1->SetBounds(p.X, p.Y, p.W, p.H);
  engine::LogLine("XYGF Set Dimensions " + IntText(p.X, 8) + IntText(p.Y, 8) + IntText(p.W, 8) + IntText(p.H, 8));
}

void XYGraphObject::GetSize(double& left, double& top, double& right, double& bottom) {
  // Without a window the four results keep whatever the caller had in them.
  if (!Form1) return;
  const TFractions f = Form1->Place();
  left = f.Left;
  top = f.Top;
  right = f.Right;
  bottom = f.Bottom;
  engine::LogLine("XYGF Get Dimensions " + FixedText(left, 10, 3) + FixedText(top, 10, 3) + FixedText(right, 10, 3) +
                  FixedText(bottom, 10, 3));
}

// Forgets the window without hiding or releasing it, unlike FreeMemory. Updates and repaints do
// nothing from here on until SetSize makes a window again.
void XYGraphObject::CloseForms() { Form1 = nullptr; }

void XYGraphObject::Specify() { CurrentViewEditorHost().EditXYView(*this); }

void XYGraphObject::BigDot() {
  if (Form1) Form1->MarkBigDots();
}

void XYGraphObject::Update() {
  if (Form1) Form1->AddPoint();
}

void XYGraphObject::DateUpdate() {
  if (Form1) Form1->DateRefresh();
}

void XYGraphObject::FreeMemory() {
  ViewOpen = 0;
  // The plain pointer is taken before Form1 is cleared, because the steps below still need the
  // window. With Form1 already null, a call that reaches the view meanwhile leaves the window
  // alone.
  TXYgf1Form* f = Form1.data();
  Form1 = nullptr;
  if (f == nullptr) return;
  // The window lets go of the view first, so that nothing it still does
  // reaches a view that is being freed.
  f->DetachView();
  f->Hide();
  f->Release();
}

// ---- the window -----------------------------------------------------------------------

TXYgf1Form::TXYgf1Form(XYGraphObjectX* view) : TViewForm(view, 300, 170) {
  HelpPageOf = "xyview.htm|XY Views";
  // The parts must exist before the handlers below are hung on them; up to this call their
  // pointers are null.
  MakeGraphParts(Box2, Bevel1, Box1, Image1);

  // The frame repaints itself; the plot is drawn as points come (see the
  // header) and repainted from the stored points by GraphPaint1.
  Box2->OnPaint = [this] { GraphPaint2(); };
  Box2->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    engine::LogLine(">>>>" + IntToStr(x) + " " + IntToStr(Left()));
    FrameMouseDown(Box2, b, x, y);
  };

  TMenuItem* root = PopupMenu1->Items();
  root->Add("Specification", [this] { SpecifyClick(); });
  root->Add("Documentation");
  root->Add("Screen Location", [this] { ScreenLocationClick(); });
  TMenuItem* save = root->Add("Save Contents");
  save->Add("Copy Graphic to Clipboard", [this] { CopyGraphicToClipboard(); });
  save->Add("Copy Graphic to File", [this] { CopyGraphicToFileClick(); });
  save->Add("Copy Numbers to Clipboard", [this] { CopyNumbersToClipboard(); });
  save->Add("Copy Numbers to File", [this] { CopyNumbersToFile(); });
  root->Add("Print")->SetEnabled(false);

  OnResize = [this] { FormResize(); };
  // Called once by hand, so that the parts have their places before the first resize event.
  FormResize();
}

// The cast holds because the constructor takes an XYGraphObjectX. The result can be null once the
// view has been detached, which is why the methods here test it first.
XYGraphObjectX* TXYgf1Form::Graph() const { return static_cast<XYGraphObjectX*>(view_); }

void TXYgf1Form::FormResize() {
  // The parts move first: GraphPaint1 fills the plot to Box1's new size, and the frame's ticks and
  // numbers are placed from Box1's position.
  PlaceGraphParts(Box2, Bevel1, Box1, Image1);
  GraphPaint1();
  Box2->Repaint();
}

TColor TXYgf1Form::TraceColor(const ListObject& trace) {
  TColor c = ColorOf(trace.ColorIndex);
  // Both colours are compared as RGB values, so two codes for the same colour count as equal. With
  // the default colours a white trace is drawn black.
  return ColorToRGB(c) == ColorToRGB(XYBackColor) ? XYForeColor : c;
}

// The pen colour is the trace colour exclusive-or the background. For red on white that is cyan:
// white becomes red at the first drawing, and red becomes white again at the second. Both calls
// must therefore pass the same colour.
void TXYgf1Form::DrawCross(int x, int y, TColor penColor) {
  // Each stroke starts its own dot pattern, so that both are drawn whole
  // and the second drawing takes the first away.
  for (int stroke = 0; stroke < 2; ++stroke) {
    TCanvas box3(&Box1->Picture());
    box3.Pen.Color = penColor;
    box3.Pen.Style = psDot;
    box3.Pen.Mode = pmXor;
    box3.Pen.Width = 1;
    if (stroke == 0) {
      box3.MoveTo(x, y - 1);
      box3.LineTo(x, y + 2);
    } else {
      box3.MoveTo(x - 1, y);
      box3.LineTo(x + 2, y);
    }
  }
  Box1->update();
}

void TXYgf1Form::SetupPlot() {
  XYGraphObjectX* g = Graph();
  if (g == nullptr) return;
  // -1 stands for no points: AddPoint makes it 0 for the first one, and the path loop in
  // GraphPaint1 does not run.
  g->PointCount = -1;
  SetCaption(ChildOfMain() ? g->ShortName : " ");
  GlobalTracer->SendRect("XYGF1 " + g->ShortName, TRect{Left(), Top(), Left() + Width(), Top() + Height()});
  const char* style = FormStyle() == fsMDIChild ? "mdi child" : (FormStyle() == fsStayOnTop ? "stayontop" : "fsNormal");
  GlobalTracer->SendString(style, g->ShortName);
  for (int t = 0; t < g->TraceCount(); ++t) {
    TraceParts p = PartsOf(*g, t);
    if (!p.Ok()) continue;
    p.tp->PointValid.fill(0);
    p.xs->Values.fill(0.0);
    p.xs->PointPixels.fill(0);
    p.ys->Values.fill(0.0);
    p.ys->PointPixels.fill(0);
  }
  GraphPaint1();
  Box2->Repaint();
}

void TXYgf1Form::AddPoint() {
  XYGraphObjectX* g = Graph();
  if (g == nullptr) return;
  // PointCount is an index, so kXYLastPoint is itself a usable slot and a path can hold
  // kXYLastPoint + 1 points.
  const int n = g->PointCount + 1;
  if (n > kXYLastPoint) {
    // The buffers are full: the path stays as it is until the next set-up.
    engine::LogLine("***** XY view " + g->ShortName + ": no room for more points");
    return;
  }
  // Moved on once per update and before the loop, so that all traces share the same index. A trace
  // skipped below still uses up this index.
  g->PointCount = n;
  const std::size_t i = static_cast<std::size_t>(n);
  TCanvas& plot = Box1->Canvas();
  const TColor back = XYBackColor;
  for (int t = 0; t < g->TraceCount(); ++t) {
    TraceParts p = PartsOf(*g, t);
    if (!p.Ok()) continue;
    VariableObjectX* vx = VariableOf(p.x);
    VariableObjectX* vy = VariableOf(p.y);
    const double a = engine::EvalSeriesRef(vx, engine::ModelDate, p.x->TimeTransform, p.x->ScaleTransform, p.x->Lag,
                                           p.x->BaseTransform)
                         .Value;
    const double b = engine::EvalSeriesRef(vy, engine::ModelDate, p.y->TimeTransform, p.y->ScaleTransform, p.y->Lag,
                                           p.y->BaseTransform)
                         .Value;
    // The values are kept even when nothing is drawn for the point; NumbersText lists them all and
    // stars the valid ones.
    p.xs->Values[i] = a;
    p.ys->Values[i] = b;

    // The previous point's cross goes, if it is still there.
    if (n > 1 && p.tp->PointMarks[i - 1] == 2 && GraphPenWidth == 1 && p.trace->LineWidth == 1) {
      const int qx = p.xs->PointPixels[i - 1];
      const int qy = p.ys->PointPixels[i - 1];
      const TColor backRgb = ColorToRGB(back);
      int differing = 0;
      const int around[4][2] = {{qx - 1, qy}, {qx + 1, qy}, {qx, qy - 1}, {qx, qy + 1}};
      for (const auto& q : around)
        if (plot.Pixel(q[0], q[1]) != backRgb) ++differing;
      // GraphPaint1 wipes a cross but leaves its mark at 2, and drawing again would then add a
      // cross instead of removing one. So the picture decides: a cross colours the four
      // neighbours, while the end of a thin line usually touches one or two, and three or more are
      // taken for a cross.
      if (differing > 2) DrawCross(qx, qy, ColorToRGB(TraceColor(*p.trace)) ^ backRgb);
      p.tp->PointMarks[i - 1] = 0;
    }

    const int px = XYPixelOf(a, g->XMin, g->XMax, Box1->width(), false);
    // Pixel rows count downwards, so the y axis is reversed to put YMax at the top. The pixels are
    // stored for later repaints.
    const int py = XYPixelOf(b, g->YMin, g->YMax, Box1->height(), true);
    p.xs->PointPixels[i] = px;
    p.ys->PointPixels[i] = py;
    engine::LogLine("xy " + IntToStr(px) + "  " + IntToStr(py) + " " + XYWriterReal(a) + " " + XYWriterReal(b));

    if (n == 0) continue;  // the first point after a set-up draws nothing
    plot.MoveTo(p.xs->PointPixels[i - 1], p.ys->PointPixels[i - 1]);
    p.tp->PointValid[i] = 0;
    // With lines off, the point is stored with PointValid 0, so GraphPaint1 leaves it out as well.
    if (!DrawLines) {
      plot.MoveTo(px, py);
      continue;
    }
    plot.Pen.Color = TraceColor(*p.trace);
    plot.Pen.Style = PenStyleOf(p.trace->LineStyle);
    plot.Pen.Mode = pmCopy;
    if (InCurrentModel(vx, vy)) p.tp->PointValid[i] = 1;
    if (p.tp->PointValid[i]) {
      // A GraphPenWidth above 1 wins over the trace's own width: 3 and 1 give 3, while 1 and 2
      // give 2.
      plot.Pen.Width = GraphPenWidth > 1 ? GraphPenWidth : p.trace->LineWidth;
      plot.LineTo(px, py);
      plot.Pen.Width = 1;
      p.tp->PointMarks[i] = 0;
    } else {
      plot.MoveTo(px, py);
    }
    // The cross goes on thin lines alone. Mark 2 tells the next AddPoint to take it off again.
    if (p.tp->PointValid[i] && GraphPenWidth == 1 && p.trace->LineWidth == 1) {
      DrawCross(px, py, ColorToRGB(plot.Pen.Color) ^ ColorToRGB(back));
      p.tp->PointMarks[i] = 2;
    }
  }
}

// The dot takes the plot canvas's present pen colour, so the caller sets that first. A size of 1
// or less gives 9 pixels, 2 gives 21, and 3 or more gives 49.
void TXYgf1Form::DrawBigDot(int x, int y, int size) {
  TCanvas& c = Box1->Canvas();
  const TColor ink = c.Pen.Color;
  auto put = [&](int px, int py) { c.SetPixel(px, py, ink); };
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) put(x + dx, y + dy);
  if (size > 1) {
    // The 5 x 5 square without its corners.
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if ((dx == -2 || dx == 2 || dy == -2 || dy == 2) && !((dx == -2 || dx == 2) && (dy == -2 || dy == 2)))
          put(x + dx, y + dy);
  }
  // The corners left out above come back, then five pixels along each side at distance 3 and one
  // at distance 4, which makes a rounded dot nine pixels across.
  if (size >= 3) {
    for (int dx : {-2, 2})
      for (int dy : {-2, 2}) put(x + dx, y + dy);
    for (int d = -2; d <= 2; ++d) {
      put(x + 3, y + d);
      put(x - 3, y + d);
      put(x + d, y - 3);
      put(x + d, y + 3);
    }
    put(x + 4, y);
    put(x - 4, y);
    put(x, y + 4);
    put(x, y - 4);
  }
}

void TXYgf1Form::MarkBigDots() {
  XYGraphObjectX* g = Graph();
  if (g == nullptr) return;
  TCanvas& c = Box1->Canvas();
  for (int t = 0; t < g->TraceCount(); ++t) {
    TraceParts p = PartsOf(*g, t);
    if (!p.Ok()) continue;
    c.Pen.Color = TraceColor(*p.trace);
    c.Pen.Style = psSolid;
    if (g->PointCount < 0 || g->PointCount > kXYLastPoint || !InCurrentModel(VariableOf(p.x), VariableOf(p.y)))
      continue;
    const std::size_t k = static_cast<std::size_t>(g->PointCount);
    // Mark 1 replaces a 2, so the next AddPoint does not try to remove a cross here. PointValid is
    // set as well, because GraphPaint1 draws dots at valid points alone.
    p.tp->PointMarks[k] = 1;
    p.tp->PointValid[k] = 1;
    DrawBigDot(p.xs->PointPixels[k], p.ys->PointPixels[k], std::max<int>(GraphPenWidth, p.trace->LineWidth));
  }
  Box1->update();
}

void TXYgf1Form::DateRefresh() {
  GlobalTracer->SendMsg("XFGF Date Update");
  GraphPaint1();
}

void TXYgf1Form::GraphPaint1() {
  TCanvas& c = Box1->Canvas();
  c.Pen.Mode = pmCopy;
  c.Brush.Color = PlotBackground();
  c.Brush.Style = bsSolid;
  // The plot is cleared before the view is tested, so a window without a view shows an empty plot.
  c.FillRect({0, 0, Box1->width(), Box1->height()});
  XYGraphObjectX* g = Graph();
  if (g == nullptr) {
    Box1->update();
    return;
  }
  c.Brush.Style = bsClear;
  c.Font = ArialFont(0, 0, clBlack);
  c.Font.SetSize(8);
  int x = 2;
  for (int t = 0; t < g->TraceCount(); ++t) {
    const ListObject* e = g->TraceEntry(t);
    c.Font.Color = ColorOf(e != nullptr ? e->ColorIndex : 0);
    const std::string& label = g->TraceNode(t)->Text;
    c.TextOut(x, 0, label);
    // The labels follow one another along the top: one that is 40 pixels wide at x = 2 puts the
    // next at 50.
    x += c.TextWidth(label) + 8;
  }
  const std::string date = IntToStr(engine::ModelDate);
  c.TextOut(Box1->width() - c.TextWidth(date) - 2, 0, date);

  const int last = std::min(g->PointCount, kXYLastPoint);
  for (int n = 0; n <= last; ++n) {
    const std::size_t i = static_cast<std::size_t>(n);
    // Points are the outer loop and traces the inner one, the order AddPoint drew them in, so the
    // same trace ends on top where two cross.
    for (int t = 0; t < g->TraceCount(); ++t) {
      TraceParts p = PartsOf(*g, t);
      if (!p.Ok()) continue;
      c.Pen.Color = TraceColor(*p.trace);
      c.Pen.Style = PenStyleOf(p.trace->LineStyle);
      // The path starts at point 0, not wherever the pen was left.
      const std::size_t from = n > 0 ? i - 1 : i;
      c.MoveTo(p.xs->PointPixels[from], p.ys->PointPixels[from]);
      if (p.tp->PointValid[i]) {
        c.Pen.Width = GraphPenWidth > 1 ? GraphPenWidth : p.trace->LineWidth;
        c.LineTo(p.xs->PointPixels[i], p.ys->PointPixels[i]);
        c.Pen.Width = 1;
        // Big dots are drawn again, cursor crosses (mark 2) are not; AddPoint allows for that when
        // it removes a cross.
        if (p.tp->PointMarks[i] == 1)
          DrawBigDot(p.xs->PointPixels[i], p.ys->PointPixels[i], std::max<int>(GraphPenWidth, p.trace->LineWidth));
      } else {
        c.MoveTo(p.xs->PointPixels[i], p.ys->PointPixels[i]);
      }
    }
  }
  c.Pen.Width = 1;
  c.Pen.Style = psSolid;
  Box1->update();
}

void TXYgf1Form::GraphPaint2() {
  XYGraphObjectX* g = Graph();
  if (g == nullptr || g->TraceCount() == 0) return;
  TCanvas& c = Box2->Canvas();
  const int H = ClientHeight();
  const int left = Box1->x();
  const int top = Box1->y();
  const int width = Box1->width();
  const int height = Box1->height();
  VariableObjectX* vx = g->XVariable(0);
  VariableObjectX* vy = g->YVariable(0);
  // The numbers at the axis ends take width and decimals from the first trace's variables, or 0
  // for both where there is none.
  const int xw = vx != nullptr ? vx->Width : 0;
  const int xd = vx != nullptr ? vx->Decimals : 0;
  const int yw = vy != nullptr ? vy->Width : 0;
  const int yd = vy != nullptr ? vy->Decimals : 0;

  PaintTitle(c, Width());
  c.MoveTo(4, 18);
  c.LineTo(Box2->width() - 8, 18);

  std::string s = TrimBlanks(FixedText(g->XMin, xw, xd));
  c.MoveTo(left, H - 20);
  c.LineTo(left, H - 15);
  // Half the text width is taken off, so that the number is centred under its tick.
  c.TextOut(left - c.TextWidth(s) / 2, H - 15, s);
  s = TrimBlanks(FixedText(g->XMax, xw, xd));
  c.MoveTo(left + width, H - 20);
  c.LineTo(left + width, H - 15);
  c.TextOut(left + width - c.TextWidth(s) / 2, H - 15, s);

  c.Font = ArialFont(15, 0, ViewTitleColor);
  c.TextOut(left + (width - c.TextWidth(g->XCaption)) / 2, H - 17, g->XCaption);

  // The font is turned by 900 tenths of a degree, so text runs upwards from its starting point.
  // Below, tw is therefore the length up the screen and th the extent sideways.
  c.Font = ArialFont(-11, 0, ViewFontColor, 900);
  c.Pen.Color = ViewPenColor;
  s = TrimBlanks(FixedText(g->YMax, yw, yd));
  int tw = c.TextWidth(s);
  int th = c.TextHeight(s);
  c.MoveTo(left - 5, top);
  c.LineTo(left, top);
  // With tw = 30 and th = 12 the text starts at top + 26 and runs up to top - 4, so it ends near
  // the tick.
  c.TextOut(left - th - 5, top + tw - th / 2 + 2, s);
  s = TrimBlanks(FixedText(g->YMin, yw, yd));
  th = c.TextHeight(s);
  c.MoveTo(left - 5, top + height);
  c.LineTo(left, top + height);
  c.TextOut(left - th - 5, top + height - 2 + th / 2, s);

  c.Font = ArialFont(-13, 0, ViewTitleColor, 900);
  tw = c.TextWidth(g->YCaption);
  th = c.TextHeight(g->YCaption);
  // Half the height plus half the text length centres the caption: with height 200 and tw 60 it
  // runs from top + 132 up to top + 72.
  c.TextOut(left - th - 4, top + height / 2 + tw / 2 + 2, g->YCaption);
}

void TXYgf1Form::CopyGraphicToFileClick() { CopyGraphicToFile("bmp files|*.bmp"); }

void TXYgf1Form::CopyNumbersToClipboard() {
  if (Graph() != nullptr) SetClipboardText(Graph()->NumbersText());
}

void TXYgf1Form::CopyNumbersToFile() {
  if (Graph() == nullptr) return;
  // The view is asked again after the dialog: it may have gone meanwhile.
  CopyNumbersToChosenFile([this](const std::string& path, std::string& error) {
    // WriteNumbersFile gives true on success, so a view that has gone is not reported as a failed
    // write.
    return Graph() == nullptr || Graph()->WriteNumbersFile(path, error);
  });
}

// Uses the same type as RegisterXYViewClass, but with a factory that makes the view that has a
// window.
void RegisterXYViewWindows() {
  engine::RegisterObjectClass(engine::ObjectType::XYView,
                              engine::ObjectClass{[]() -> engine::BasicObject* { return new XYGraphObject(); }, {}});
}

}  // namespace qx::shell
