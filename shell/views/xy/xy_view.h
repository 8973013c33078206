#pragma once
// XY views: one variable plotted against another. Each trace is a pair of
// series (X for the horizontal axis, Y for the vertical one); every redraw of
// the views adds one point per trace, the pair of values at the Model Date.
//
// XYGraphObjectX holds the view's definition and its stored points, and reads
// and writes the XYGRAPH / "XY-T GRAPH" record. It needs no window; the
// window layer's XYGraphObject (shell/views/xy/xy_graph_window.h) adds the graph window.
//
// The traces are the children of VariablesNode, in drawing and file order.
// A trace node's text is its label and its entry carries the colour, line
// style and width; its two children are the X series and the Y series, each
// with a series entry (variable, lag, transformations, selected mark).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/basic_object.h"
#include "engine/series_reference.h"

namespace qx::engine {
class VariableObjectX;
}

namespace qx::shell {

// Points are stored at the indices 0..kXYLastPoint.
inline constexpr int kXYLastPoint = 1000;
inline constexpr int kXYPointSlots = kXYLastPoint + 1;

// What a trace remembers of its points: whether the segment to point i was
// drawn, and its mark (0 none, 1 a big dot, 2 the cursor cross).
struct TXYTracePoints {
  std::array<std::uint8_t, kXYPointSlots> PointValid{};
  std::array<std::int32_t, kXYPointSlots> PointMarks{};
};

// What a series of a trace remembers: the value of each point and its pixel
// (horizontal for X, vertical for Y).
struct TXYSeriesPoints {
  std::array<double, kXYPointSlots> Values{};
  std::array<std::int32_t, kXYPointSlots> PointPixels{};
};

// Axis range modes.
namespace XYRangeMode {
constexpr std::int32_t All = 0;       // "A": from every trace
constexpr std::int32_t Selected = 1;  // "S": from the marked series
constexpr std::int32_t Custom = 2;    // "C": set by hand
}  // namespace XYRangeMode

class XYGraphObjectX : public engine::BasicObject {
 public:
  XYGraphObjectX();
  ~XYGraphObjectX() override;

  std::int32_t Spare = 1;
  std::int32_t XMode = XYRangeMode::All;
  std::int32_t YMode = XYRangeMode::All;
  std::uint8_t OverTime = 0;  // the sample spans more than one period
  double XMin = 0.0;
  double XMax = 0.0;
  double YMin = 0.0;
  double YMax = 0.0;
  // Index of the newest stored point; -1 when none.
  std::int32_t PointCount = 0;
  std::string XCaption;
  std::string YCaption;

  void TextOut() override;
  void TextIn() override;
  void ListXref(engine::ListSink& sink) override;
  engine::BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind) override;
  // A trace whose X or Y variable goes away goes with it: a trace cannot be
  // drawn or stored with one series.
  void DropReferencesTo(engine::BasicObject& gone) override;

  // Reads an axis line ("A", "S" or "C min max").
  static void ParseAxisLine(std::string_view text, std::int32_t& mode, double& min, double& max);
  // The axis line of a mode and range.
  static std::string AxisLineText(std::int32_t mode, double min, double max);
  // Each axis not in mode C takes the smallest Minimum and the largest
  // Maximum of the variables of its series (mode S: of the marked ones).
  void AutoScale();
  // Gives an entry its point buffers: a trace entry (XYFlag set) the valid
  // flags and marks, a series entry the values and pixels. All zero.
  static void AllocateBuffers(engine::ListObject& entry);
  static TXYTracePoints* TracePointsOf(const engine::ListObject& entry);
  static TXYSeriesPoints* SeriesPointsOf(const engine::ListObject& entry);

  // The stored points as text: a header naming the series, then one line per
  // point, tab-separated, CR LF line ends.
  std::string NumbersText() const;
  // Writes NumbersText to Path (created or replaced); false with a message
  // when the file cannot be written.
  bool WriteNumbersFile(const std::string& path, std::string& error) const;

  // ---- traces ----
  int TraceCount() const;
  engine::ListNode* TraceNode(int index) const;         // nullptr out of range
  engine::ListObject* TraceEntry(int index) const;      // nullptr out of range
  engine::ListObject* XEntry(int index) const;          // nullptr when missing
  engine::ListObject* YEntry(int index) const;          // nullptr when missing
  engine::VariableObjectX* XVariable(int index) const;  // nullptr when missing
  engine::VariableObjectX* YVariable(int index) const;  // nullptr when missing
  // Appends a trace with its two series and their buffers; returns its node.
  engine::ListNode* AddTrace(const std::string& label, const engine::SeriesRef& x, const engine::SeriesRef& y);
  // The stored line of trace Index; empty when the trace lacks a variable.
  std::string TraceLine(int index) const;
};

// Reads a series reference as the record stores it. Besides the forms that
// ParseSeriesRef reads ("d:X[-1]-#") it reads a scale transformation
// ("log(X)", "1/X", ...) and the percentage comparison with the base
// ("(X-#)/#"), which the record writes and must read back.
engine::SeriesRef ParseXYSeriesRef(std::string_view text);

// A real as the model file's text writer gives it: 23 characters, a blank
// or a minus sign, one digit, a point, 14 digits, "E", the exponent's sign
// and four digits (100 -> " 1.00000000000000E+0002").
std::string XYWriterReal(double value);

// The pixel of a value on an axis of Extent pixels running from Min to Max
// (Reversed: the vertical axis, Max at the top). Limited to -10000..10000,
// then raised to -1000. An axis whose bounds are equal has no scale: every
// value sits at its middle. A value that is not a number sits at -1000.
std::int32_t XYPixelOf(double value, double min, double max, std::int32_t extent, bool reversed);

// Makes XYGraphObjectX the class of XY views (type 5002) in the object
// factory, through which the model-file reader creates the XYGRAPH and
// "XY-T GRAPH" records. The window layer registers its subclass over it.
void RegisterXYViewClass();

}  // namespace qx::shell
