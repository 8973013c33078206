/*
 * Keeps the data of an XY view and its text form. The traces sit in a list tree: a root, a node
 * for each trace, and under that an x and a y entry; the entries hold the point buffers that the
 * window fills and NumbersText prints. TextOut and TextIn must keep to the same sequence of lines,
 * with the optional fields of a trace at its end. TextIn finishes with AutoScale, which takes the
 * ranges from the variables and so needs all the traces in place. Other methods list, walk and
 * drop the variables the view refers to.
 */
#include "shell/views/xy/xy_view.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;
using engine::Lists;
namespace ObjectType = engine::ObjectType;
using engine::VariableObjectX;

namespace {

constexpr std::int32_t kVariablesImage = 7;
constexpr std::int32_t kSeriesImage = 4;
constexpr std::int32_t kTraceImage = 4;

// Buffer slots of an entry.
constexpr std::size_t kPointsBlock = 0;

// Gives null unless the entry holds a variable; the type is tested before the cast because Item is
// a pointer to the common base.
VariableObjectX* VariableOf(const ListObject* entry) {
  if (entry == nullptr || entry->Item == nullptr || entry->Item->TypeCode != ObjectType::Variable) return nullptr;
  return static_cast<VariableObjectX*>(entry->Item);
}

ListObject* ChildEntry(ListNode* trace, int child) {
  if (trace == nullptr) return nullptr;
  ListNode* n = trace->Child(child);
  return n != nullptr ? n->Entry() : nullptr;
}

// The entry must have an item, which is read without a test; TraceLine makes sure of that first.
std::string RefText(const ListObject& e) {
  return engine::FormatSeriesRef(e.Item->ShortName, e.TimeTransform, e.ScaleTransform, e.Lag, e.BaseTransform,
                                 false);
}

// Looks at the direct children of the list and goes no deeper. A list that is no longer live
// counts as not holding the view.
bool ListsView(ListNode* list, const BasicObject* view) {
  list = engine::LiveNode(list);
  if (list == nullptr) return false;
  for (int i = 0; i < list->Count(); ++i) {
    ListObject* e = list->Child(i)->Entry();
    if (e != nullptr && e->Item == view) return true;
  }
  return false;
}

// Text before the first comma of Rest; Rest keeps what follows the comma.
// False when Rest holds no comma.
bool TakeField(std::string& rest, std::string& field) {
  std::size_t comma = rest.find(',');
  // Both strings stay as they were in this case. TextIn relies on that when it presets a field
  // with the whole rest.
  if (comma == std::string::npos) return false;
  field = rest.substr(0, comma);
  rest.erase(0, comma + 1);
  return true;
}

}  // namespace

// ---- numbers and pixels ------------------------------------------------------------

std::string XYWriterReal(double value) {
  // The text of an infinity or a NaN has no exponent to split off below, so these values take
  // another way, at the same width of 23.
  if (!std::isfinite(value)) return FixedText(value, 23, 0);
  char buf[64];
  // 1234.5 gives "1.23450000000000e+03" here and " 1.23450000000000E+0003" in the end. The blank
  // holds the place of a minus sign and the exponent is filled up to four digits, so finite values
  // come out 23 characters wide.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string s(buf, res.ptr);
  std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  int exponent = std::stoi(s.substr(e + 1));
  if (mantissa[0] != '-') mantissa = " " + mantissa;
  std::string digits = IntToStr(exponent < 0 ? -exponent : exponent);
  while (digits.size() < 4) digits = "0" + digits;
  return mantissa + "E" + (exponent < 0 ? "-" : "+") + digits;
}

// Maps a value to a pixel along an axis: 25 in 0 to 100 over 200 pixels gives 50, or 150 when
// reversed. An empty or non-finite range puts the value in the middle, which also avoids dividing
// by zero.
std::int32_t XYPixelOf(double value, double min, double max, std::int32_t extent, bool reversed) {
  double f;
  if (max == min || !std::isfinite(max - min))
    f = 0.5;
  else
    f = (value - min) / (max - min);
  if (reversed) f = 1.0 - f;
  double p = f * extent;
  // NaN passes both comparisons below unchanged, and converting it to an integer is undefined, so
  // it is caught first and placed far off the plot.
  if (std::isnan(p)) return -1000;
  if (p > 10000.0) p = 10000.0;
  if (p < -10000.0) p = -10000.0;
  // The limits above keep the conversion within range. The result lies between -1000 and 10000;
  // halves go to the even pixel in the default rounding mode, so 2.5 gives 2.
  auto px = static_cast<std::int32_t>(std::nearbyint(p));
  return px < -1000 ? -1000 : px;
}

// ---- stored series references -------------------------------------------------------

engine::SeriesRef ParseXYSeriesRef(std::string_view text) {
  // The transformations are peeled off from the outside in: first the base, then the time prefix,
  // then the scale. "d:log(X)-#" gives a base difference, a time difference and a log, and leaves
  // "X".
  std::string ref = TrimBlanks(text);
  std::int32_t base = engine::BaseTransform::None;
  if (ref.size() > 6 && ref.front() == '(' && EndsStr("-#)/#", ref)) {
    base = engine::BaseTransform::Percentage;
    // One character goes at the front and the five of "-#)/#" at the end: "(log(X)-#)/#" has 12
    // characters, and the 6 that stay are "log(X)".
    ref = ref.substr(1, ref.size() - 6);
  } else if (EndsStr("-#", ref)) {
    base = engine::BaseTransform::Difference;
    ref.resize(ref.size() - 2);
  }
  std::int32_t time = engine::TimeTransform::None;
  if (StartsStr("d:", ref)) {
    time = engine::TimeTransform::Difference;
    ref.erase(0, 2);
  } else if (StartsStr("%:", ref)) {
    time = engine::TimeTransform::Percentage;
    ref.erase(0, 2);
  }
  struct Wrap {
    const char* open;
    std::int32_t scale;
  };
  // Longer openings first, so that "sqrt(" is not taken for "sqr(".
  static const Wrap wraps[] = {{"ilogit(", engine::ScaleTransform::InverseLogit},
                               {"logit(", engine::ScaleTransform::Logit},
                               {"sqrt(", engine::ScaleTransform::Sqrt},
                               {"sqr(", engine::ScaleTransform::Square},
                               {"exp(", engine::ScaleTransform::Exp},
                               {"log(", engine::ScaleTransform::Log}};
  std::int32_t scale = engine::ScaleTransform::None;
  for (const Wrap& w : wraps) {
    std::string_view open = w.open;
    // The closing bracket has to be the very last character; otherwise the text goes on to the
    // plain parser as it is.
    if (ref.size() > open.size() && StartsStr(open, ref) && ref.back() == ')') {
      scale = w.scale;
      ref = ref.substr(open.size(), ref.size() - open.size() - 1);
      break;
    }
  }
  // The reciprocal is a prefix without brackets and is tried when no wrapping function was found,
  // so one scale at most is taken.
  if (scale == engine::ScaleTransform::None && ref.size() > 2 && StartsStr("1/", ref)) {
    scale = engine::ScaleTransform::Reciprocal;
    ref.erase(0, 2);
  }
  engine::SeriesRef r = engine::ParseSeriesRef(ref);
  // Without a variable the result goes back as the parser made it; callers test Variable for null.
  if (r.Variable == nullptr) return r;
  // The plain parser sees no transformation in what is left.
  r.TimeTransform = time;
  r.ScaleTransform = scale;
  r.BaseTransform = base;
  return r;
}

// ---- the object ------------------------------------------------------------------------

XYGraphObjectX::XYGraphObjectX() {
  TypeCode = ObjectType::XYView;
  HelpTopic = "GRAPHS.TXT";
  // The root has a placeholder name until TextIn replaces it with the view's ShortName.
  VariablesNode = Lists().AddRoot("new XY view variables", kVariablesImage, std::make_unique<ListObject>());
}

XYGraphObjectX::~XYGraphObjectX() = default;

// XYFlag picks the buffer type, so it must be set before this call and stay the same afterwards:
// TracePointsOf and SeriesPointsOf trust it when they cast.
void XYGraphObjectX::AllocateBuffers(ListObject& entry) {
  if (entry.XYFlag)
    entry.Blocks[kPointsBlock] = std::make_shared<TXYTracePoints>();
  else
    entry.Blocks[kPointsBlock] = std::make_shared<TXYSeriesPoints>();
}

TXYTracePoints* XYGraphObjectX::TracePointsOf(const ListObject& entry) {
  if (!entry.XYFlag) return nullptr;
  return static_cast<TXYTracePoints*>(entry.Blocks[kPointsBlock].get());
}

TXYSeriesPoints* XYGraphObjectX::SeriesPointsOf(const ListObject& entry) {
  if (entry.XYFlag) return nullptr;
  return static_cast<TXYSeriesPoints*>(entry.Blocks[kPointsBlock].get());
}

int XYGraphObjectX::TraceCount() const { return engine::LiveCount(VariablesNode); }

ListNode* XYGraphObjectX::TraceNode(int index) const { return engine::LiveChild(VariablesNode, index); }

ListObject* XYGraphObjectX::TraceEntry(int index) const { return engine::LiveEntry(VariablesNode, index); }

// Child 0 is the x entry and child 1 the y entry, the order in which AddTrace adds them.
ListObject* XYGraphObjectX::XEntry(int index) const { return ChildEntry(TraceNode(index), 0); }
ListObject* XYGraphObjectX::YEntry(int index) const { return ChildEntry(TraceNode(index), 1); }
VariableObjectX* XYGraphObjectX::XVariable(int index) const { return VariableOf(XEntry(index)); }
VariableObjectX* XYGraphObjectX::YVariable(int index) const { return VariableOf(YEntry(index)); }

ListNode* XYGraphObjectX::AddTrace(const std::string& label, const engine::SeriesRef& x, const engine::SeriesRef& y) {
  ListNode* root = engine::LiveNode(VariablesNode);
  if (root == nullptr) return nullptr;
  auto trace = std::make_unique<ListObject>();
  // Set ahead of AllocateBuffers, which would otherwise give the trace a series buffer.
  trace->XYFlag = 1;
  AllocateBuffers(*trace);
  ListNode* node = Lists().AddChild(root, label, kTraceImage, std::move(trace));
  // The order matters, since x and y are told apart by position alone. Each entry takes over the
  // transformations and the lag of its reference and gets a buffer of its own.
  for (const engine::SeriesRef* r : {&x, &y}) {
    auto e = std::make_unique<ListObject>(r->Variable);
    e->TimeTransform = r->TimeTransform;
    e->ScaleTransform = r->ScaleTransform;
    e->Lag = r->Lag;
    e->BaseTransform = r->BaseTransform;
    AllocateBuffers(*e);
    // A reference without a variable is allowed and gives an entry with an empty name; TraceLine
    // later returns no text for such a trace.
    std::string name = r->Variable != nullptr ? r->Variable->ShortName : std::string();
    Lists().AddChild(node, name, kSeriesImage, std::move(e));
  }
  return node;
}

std::string XYGraphObjectX::TraceLine(int index) const {
  ListNode* node = TraceNode(index);
  ListObject* t = TraceEntry(index);
  ListObject* x = XEntry(index);
  ListObject* y = YEntry(index);
  // Both variables are tested before RefText reads their names. The empty result tells TextOut to
  // leave the trace out.
  if (node == nullptr || t == nullptr || VariableOf(x) == nullptr || VariableOf(y) == nullptr) return {};
  std::string line = node->Text + "," + RefText(*x) + "," + RefText(*y);
  // Values outside the name tables are written as the defaults.
  std::int32_t color = t->ColorIndex >= 0 && t->ColorIndex <= 16 ? t->ColorIndex : 0;
  std::int32_t style = t->LineStyle >= 0 && t->LineStyle <= 5 ? t->LineStyle : 0;
  const std::string colorName(engine::ColorNames[static_cast<std::size_t>(color)]);
  const std::string styleName(engine::LineStyleNames[static_cast<std::size_t>(style)]);
  // The fields are read by position, so a later one needs those before it. A width of 2 writes
  // colour and style even when both are defaults, a style brings the colour along, and a trace
  // with defaults alone ends after y.
  if (t->LineWidth >= 2)
    line += "," + colorName + "," + styleName + "," + IntToStr(t->LineWidth);
  else if (style > 0)
    line += "," + colorName + "," + styleName;
  else if (color > 0)
    line += "," + colorName;
  return line;
}

std::string XYGraphObjectX::AxisLineText(std::int32_t mode, double min, double max) {
  if (mode == XYRangeMode::Selected) return "S";
  // XYWriterReal starts a positive number with a blank, so two blanks can stand in a row here;
  // ParseAxisLine skips them.
  if (mode == XYRangeMode::Custom) return "C " + XYWriterReal(min) + " " + XYWriterReal(max);
  return "A";
}

void XYGraphObjectX::TextOut() {
  if (ShortName == engine::kReferenceDeleted) return;
  BasicObject::TextOut();
  engine::ModelTextOut& out = engine::Output();
  // From here on the lines must come in the order in which TextIn reads them: sample, two
  // captions, two axis lines, then the traces.
  WriteSampleLine();
  out.WriteLine(XCaption);
  out.WriteLine(YCaption);
  out.WriteLine(AxisLineText(XMode, XMin, XMax));
  out.WriteLine(AxisLineText(YMode, YMin, YMax));
  for (int i = 0; i < TraceCount(); ++i) {
    std::string line = TraceLine(i);
    if (line.empty()) {
      // A trace still without both variables (just made in the editor).
      engine::LogLine("***** XY view " + ShortName + ": trace " + IntToStr(i + 1) + " has no variables, not saved");
      continue;
    }
    out.WriteLine(line);
  }
  // The empty line has no commas, and that is how TextIn knows that the traces are over.
  out.WriteLine("");
}

void XYGraphObjectX::ParseAxisLine(std::string_view text, std::int32_t& mode, double& min, double& max) {
  // The results are set before anything is parsed, so an empty, unknown or broken line still
  // leaves defined values.
  mode = XYRangeMode::All;
  min = 0.0;
  max = 0.0;
  if (text.empty()) return;
  switch (text[0]) {
    case 'S': mode = XYRangeMode::Selected; return;
    case 'C': break;
    default: return;  // "A" and anything else
  }
  mode = XYRangeMode::Custom;
  std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view rest = text.substr(blank + 1);
  // Skips leading blanks, returns the text up to the next blank and leaves the remainder in its
  // argument. It gives an empty string when nothing is left.
  auto word = [](std::string_view& s) {
    std::size_t lead = s.find_first_not_of(' ');
    s = lead == std::string_view::npos ? std::string_view() : s.substr(lead);
    std::size_t end = s.find(' ');
    std::string_view w = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    return std::string(w);
  };
  double v = 0.0;
  if (!TryStrToFloat(word(rest), v)) return;
  // The lower bound is kept even if the upper one cannot be read: "C 5" gives 5 and 0.
  min = v;
  if (TryStrToFloat(word(rest), v)) max = v;
}

void XYGraphObjectX::TextIn() {
  BasicObject::TextIn();
  ReadSampleLine();
  // A sample whose begin and end are the same does not count as running over time.
  OverTime = SampleBegin != SampleEnd ? 1 : 0;
  if (ListNode* root = engine::LiveNode(VariablesNode)) root->Text = ShortName;
  engine::ModelTextIn& in = engine::Input();
  XCaption = in.ReadLine();
  YCaption = in.ReadLine();
  ParseAxisLine(in.ReadLine(), XMode, XMin, XMax);
  ParseAxisLine(in.ReadLine(), YMode, YMin, YMax);

  while (!in.Eof()) {
    std::string rest = in.ReadLine();
    std::string label;
    std::string xText;
    // Fewer than two commas (the record's empty last line among them) ends
    // the traces.
    if (!TakeField(rest, label) || !TakeField(rest, xText)) break;
    // Each field is first given the whole rest and cut down if another comma follows, so the last
    // field needs no comma after it. "L,X,Y,C,S" gives Y, C and S and leaves the width text empty.
    std::string yText = rest;
    std::string colorName;
    std::string styleName;
    std::string widthText;
    if (TakeField(rest, yText)) {
      colorName = rest;
      if (TakeField(rest, colorName)) {
        styleName = rest;
        if (TakeField(rest, styleName)) widthText = rest;
      }
    }
    engine::SeriesRef x = ParseXYSeriesRef(xText);
    // The y reference is parsed once x is known to have its variable, since the trace is dropped
    // without it anyway.
    engine::SeriesRef y = x.Variable != nullptr ? ParseXYSeriesRef(yText) : engine::SeriesRef{};
    if (x.Variable == nullptr || y.Variable == nullptr) {
      // A trace of a variable the file does not have: that trace is lost,
      // the ones after it are read.
      engine::LogLine("***** XY view " + ShortName + ": no variable for the trace " + label);
      continue;
    }
    ListNode* node = AddTrace(label, x, y);
    if (node == nullptr) continue;
    ListObject* t = node->Entry();
    t->ColorIndex = engine::ColorIndexOf(colorName);
    t->LineStyle = engine::LineStyleIndexOf(styleName);
    int width = 1;
    // A width that is missing or no number becomes 1, which matches TraceLine leaving out widths
    // below 2.
    t->LineWidth = TryStrToInt(widthText, width) ? width : 1;
  }
  // Comes after the last trace, because the ranges are taken over all of them.
  AutoScale();
}

void XYGraphObjectX::AutoScale() {
  for (int axis = 0; axis < 2; ++axis) {
    const std::int32_t mode = axis == 0 ? XMode : YMode;
    // A custom range belongs to the user and is left as it is. The other modes are worked out
    // again at each call.
    if (mode == XYRangeMode::Custom) continue;
    double& lo = axis == 0 ? XMin : YMin;
    double& hi = axis == 0 ? XMax : YMax;
    bool taken = false;
    for (int i = 0; i < TraceCount(); ++i) {
      ListObject* e = axis == 0 ? XEntry(i) : YEntry(i);
      if (e == nullptr) continue;
      if (mode == XYRangeMode::Selected && e->Selected == 0) continue;
      VariableObjectX* v = VariableOf(e);
      if (v == nullptr) continue;
      // The first variable used replaces the old bounds and the later ones widen them: -2 to 5 and
      // 0 to 9 give -2 to 9. If no variable qualifies, the old bounds stay.
      if (!taken) {
        lo = v->Minimum;
        hi = v->Maximum;
        taken = true;
      }
      if (v->Minimum < lo) lo = v->Minimum;
      if (v->Maximum > hi) hi = v->Maximum;
    }
  }
}

std::string XYGraphObjectX::NumbersText() const {
  // Cuts the description to the variable's width and fills up on the left, by 8 blanks at most:
  // width 12 with a text of 3 characters would need 9 and gets 8.
  auto title = [](const VariableObjectX* v) {
    if (v == nullptr) return std::string();
    const int width = v->Width > 0 ? v->Width : 0;
    std::string d = v->Description.substr(0, static_cast<std::size_t>(width));
    int pad = width - static_cast<int>(d.size());
    if (pad > 8) pad = 8;
    return std::string(static_cast<std::size_t>(pad > 0 ? pad : 0), ' ') + d;
  };
  const int traces = TraceCount();
  std::string text = "  pt  ";
  for (int t = 0; t < traces; ++t) text += "\t" + title(XVariable(t)) + "\t" + title(YVariable(t));
  text += "\r\n";
  // PointCount is the index of the newest point, so the loop includes it; at -1 the text is the
  // heading line alone. The upper limit keeps the index inside the buffers.
  const int last = PointCount < kXYLastPoint ? PointCount : kXYLastPoint;
  for (int i = 0; i <= last; ++i) {
    text += IntText(i, 4) + "  ";
    for (int t = 0; t < traces; ++t) {
      for (int side = 0; side < 2; ++side) {
        ListObject* e = side == 0 ? XEntry(t) : YEntry(t);
        VariableObjectX* v = VariableOf(e);
        TXYSeriesPoints* p = e != nullptr ? SeriesPointsOf(*e) : nullptr;
        // A series without a buffer prints as 0 instead of being skipped, so that the columns stay
        // under their titles.
        double value = p != nullptr ? p->Values[static_cast<std::size_t>(i)] : 0.0;
        text += "\t" + FixedText(value, v != nullptr ? v->Width : 0, v != nullptr ? v->Decimals : 0);
      }
      ListObject* te = TraceEntry(t);
      TXYTracePoints* tp = te != nullptr ? TracePointsOf(*te) : nullptr;
      // The star after a pair marks a point whose PointValid is set; others get a blank, which
      // keeps the rows alike.
      text += tp != nullptr && tp->PointValid[static_cast<std::size_t>(i)] ? "*" : " ";
    }
    text += "\r\n";
  }
  return text;
}

bool XYGraphObjectX::WriteNumbersFile(const std::string& path, std::string& error) const {
  // A failed write arrives as an exception and leaves as false with a message, so that a caller
  // such as the window's copy command can show the text.
  try {
    WriteFileBytes(path, NumbersText());
    return true;
  } catch (const std::exception& e) {
    error = "The numbers could not be written to " + path + ": " + e.what();
    return false;
  }
}

// Lists both directions: the variables under each trace label, then the projects and screens whose
// lists hold this view. A variable used by several traces appears once under each.
void XYGraphObjectX::ListXref(engine::ListSink& sink) {
  sink.Clear();
  for (int i = 0; i < TraceCount(); ++i) {
    sink.Add(TraceNode(i)->Text, 0, nullptr);
    for (VariableObjectX* v : {XVariable(i), YVariable(i)})
      if (v != nullptr) sink.Add(v->ShortName, 4, v);
  }
  for (BasicObject* p : engine::ObjectsOfType(ObjectType::Project))
    if (ListsView(p->ViewsNode, this)) sink.Add(p->ShortName, 12, p);
  for (BasicObject* s : engine::ObjectsOfType(ObjectType::Screen))
    if (ListsView(s->VariablesNode, this)) sink.Add(s->ShortName, 9, s);
}

// Gives one variable per call and keeps its place in LevelCursor between calls; a call without
// continueWalk starts again. Even positions are x and odd ones y, so position 3 is the y variable
// of trace 1. Empty places are passed over, and null ends the walk.
BasicObject* XYGraphObjectX::NextLevel(bool continueWalk, std::int32_t& levelKind) {
  if (!continueWalk) LevelCursor = 0;
  const int end = 2 * TraceCount();
  while (LevelCursor < end) {
    const int c = LevelCursor++;
    VariableObjectX* v = c % 2 == 0 ? XVariable(c / 2) : YVariable(c / 2);
    if (v != nullptr) {
      levelKind = c % 2 == 0 ? 7 : 8;
      return v;
    }
  }
  return nullptr;
}

void XYGraphObjectX::DropReferencesTo(BasicObject& gone) {
  // Runs from the last trace to the first, because deleting one moves those after it down by one.
  // The whole trace goes even if a single side refers to the object, as a trace needs both.
  for (int i = TraceCount() - 1; i >= 0; --i) {
    ListObject* x = XEntry(i);
    ListObject* y = YEntry(i);
    if ((x != nullptr && x->Item == &gone) || (y != nullptr && y->Item == &gone)) Lists().Delete(TraceNode(i));
  }
  BasicObject::DropReferencesTo(gone);
}

// The factory here makes the plain view, which keeps its data without having a window.
void RegisterXYViewClass() {
  engine::RegisterObjectClass(ObjectType::XYView,
                              engine::ObjectClass{[]() -> BasicObject* { return new XYGraphObjectX(); }, {}});
}

}  // namespace qx::shell
