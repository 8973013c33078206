#pragma once
// Time views: the definition behind the time graph, the data grid, the
// one-period table and the correlation meter. TGraphObjectX holds the view's
// series, time range, scales and captions, and reads and writes the
// TGRAPH / DATABASE / TABLE / VARLIST record. It needs no window; the window
// layer's TGraphObject (shell/views/time/time_view_object.h) adds the windows.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/basic_object.h"
#include "engine/series_reference.h"

namespace qx::engine {
class VariableObjectX;
}

namespace qx::shell {

// Subtypes of a time view.
namespace TimeViewKind {
constexpr std::int32_t Graph = 1;     // "TGRAPH"
constexpr std::int32_t Grid = 2;      // "DATABASE"
constexpr std::int32_t Table = 3;     // "TABLE"
constexpr std::int32_t Meter = 4;     // "VARLIST", no window
}  // namespace TimeViewKind

// The time graph's memory of one series: the vertical pixel of each plotted
// observation and whether it has been plotted. Index = observation (0..Nobs).
struct TPointBuffers {
  std::vector<std::int32_t> PointY;
  std::vector<std::uint8_t> PointValid;
  // The working value of each observation as the view's window last showed
  // it, and whether it has shown it: what the view copies as its numbers, so
  // that the copy keeps the solution on view even after an input it was
  // computed with has been put back.
  std::vector<double> ShownValue;
  std::vector<std::uint8_t> ValueShown;
  // Makes room for the observations 0..Nobs (never shrinks); new entries are
  // not plotted.
  void Fit(std::int32_t nobs);
};

class TGraphObjectX : public engine::BasicObject {
 public:
  TGraphObjectX();
  ~TGraphObjectX() override;

  engine::VariableObjectX* ReferenceVariable = nullptr;
  std::int32_t FirstPeriod = 0;
  std::int32_t LastPeriod = 0;
  std::int32_t ScaleMode = 0;  // 0 "A" all series, 1 "S" selected series, 2 "C" custom
  std::int32_t Columns = 2;    // of the one-period table, 1..4
  double ScaleMin = 0.0;
  double ScaleMax = 0.0;
  std::int32_t BeginDate = 0;
  std::int32_t EndDate = 0;
  std::int32_t PixelsPerPeriod = 16;
  std::int32_t HorizontalMode = 0;  // 0 "T" time dimension, 1 "E" begin and end, 2 "P" pixels per period
  std::uint8_t ByCase = 0;
  std::uint8_t Square = 1;
  std::string HorizontalCaption;
  std::string VerticalCaption;

  void TextOut() override;
  void TextIn() override;
  // Resolves the sample into FirstPeriod..LastPeriod, checks the settings
  // (warnings in the diagnostic log) and sets up the window of the subtype.
  void Setup() override;
  void ListXref(engine::ListSink& sink) override;
  void ListChoices(engine::ListSink& sink) override;
  engine::BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind) override;
  void DropReferencesTo(engine::BasicObject& gone) override;

  // Warnings about a view that cannot show much (no series, an empty scale,
  // an empty time range); the view is shown all the same.
  void CheckParameters();
  // ScaleMin and ScaleMax from the variables' Minimum and Maximum (all
  // series, or the selected ones in mode S); mode C keeps its range.
  void AutoScale();
  // The view's numbers: a header line and one line per observation of
  // FirstPeriod..LastPeriod, tab-separated, CR LF line ends. Each value is
  // the one the window last showed for that observation, the current
  // working value where it has shown none.
  std::string NumbersText() const;
  // Notes the working values of the observations First..Last as shown by
  // the view's window (see TPointBuffers::ShownValue).
  void NoteShownValues(std::int32_t first, std::int32_t last);
  // Writes NumbersText to Path (created or replaced). False with a message
  // when the file cannot be written.
  bool WriteNumbersFile(const std::string& path, std::string& error) const;

  // The series, in drawing and file order.
  int SeriesCount() const;
  engine::ListObject* SeriesEntry(int index) const;               // nullptr out of range
  engine::VariableObjectX* SeriesVariable(int index) const;       // nullptr out of range
  // Appends a series of the variable (node text: Text, or the variable's
  // name when empty) with its point buffers; returns its entry.
  engine::ListObject* AddSeries(engine::VariableObjectX* variable, const std::string& text = {});
  // The stored line of series Index (reference, selected mark, style).
  std::string SeriesLine(int index) const;

  // Point buffers of a series entry, made with room for the current Nobs.
  static void AllocatePointBuffers(engine::ListObject& entry);
  // The entry's buffers, nullptr when it has none.
  static TPointBuffers* PointBuffersOf(const engine::ListObject& entry);

 protected:
  // Sets up the window of the subtype; the window layer overrides it.
  virtual void SetupWindow() {}
};

// Parses a stored series reference. Besides the forms the engine's parser
// reads ("d:X[-1]-#") it reads the forms the writer gives a series with a
// scale transformation ("log(X)", "1/X") or a percentage comparison with the
// base ("(X-#)/#"), so that every series written reads back. The text must
// not carry the ",*" mark or a style.
engine::SeriesRef ParseStoredSeriesRef(std::string_view text);

// A real as the model file's text writer gives it: 23 characters, a blank or
// a minus sign, one digit, a point, 14 digits, "E", the exponent's sign and
// four digits (100 -> " 1.00000000000000E+0002").
std::string TextWriterReal(double value);

// The mode line and the scale line of the record.
std::string ModeLineText(const TGraphObjectX& view);
std::string ScaleLineText(const TGraphObjectX& view);
void ParseModeLine(TGraphObjectX& view, std::string line);
void ParseScaleLine(TGraphObjectX& view, const std::string& line);

// Makes TGraphObjectX the class of time views (type 5001) in the object
// factory, through which the model-file reader creates the TGRAPH,
// DATABASE, TABLE and VARLIST records. The window layer registers its
// subclass over it.
void RegisterTimeViewClass();

}  // namespace qx::shell
