/*
 * Holds the data side of a time view: it turns the view's record into memory and back, works out
 * its vertical scale and gives its numbers as text. TextIn reads the record line by line through
 * ParseModeLine, ParseScaleLine and ParseStoredSeriesRef, and TextOut writes the same lines in the
 * same order. The series are children of VariablesNode in the shared lists tree, and each entry
 * carries its transformations and a TPointBuffers block. Setup resolves the period range that
 * NumbersText later walks. NoteShownValues fills the buffers from which NumbersText prefers to
 * take its values.
 */
#include "shell/views/time/time_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/model_file_reader.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;
using engine::VariableObjectX;

// Lines of the record are read with at most this many characters.
constexpr int kLineLimit = 80;

// Observations are numbered from 0 to nobs inclusive, hence the extra element: nobs 40 needs 41. A
// negative nobs still leaves room for observation 0. Each vector is tested by itself, and existing
// entries keep their contents.
void TPointBuffers::Fit(std::int32_t nobs) {
  const std::size_t n = static_cast<std::size_t>(nobs < 0 ? 0 : nobs) + 1;
  if (PointY.size() < n) PointY.resize(n, 0);
  if (PointValid.size() < n) PointValid.resize(n, 0);
  if (ShownValue.size() < n) ShownValue.resize(n, 0.0);
  if (ValueShown.size() < n) ValueShown.resize(n, 0);
}

// ---- numbers ---------------------------------------------------------------

std::string TextWriterReal(double value) {
  if (std::isnan(value)) return std::string(19, ' ') + "Nan";
  if (std::isinf(value)) return std::string(19, ' ') + (value < 0 ? "-Inf" : " Inf");
  char buf[64];
  // The absolute value is formatted and the sign is put in front at the end, so positive and
  // negative numbers line up. A precision of 14 gives the digits after the point.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string s(buf, res.ptr);  // "1.00000000000000e+02"
  std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  int exponent = 0;
  // std::from_chars accepts a minus sign but not a plus sign, so a plus has to be stepped over.
  // For 100 the text after 'e' is "+02", which reads as 2 and is padded below to "0002".
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  std::string expText = IntToStr(exponent < 0 ? -exponent : exponent);
  while (expText.size() < 4) expText.insert(expText.begin(), '0');
  // Negative zero has its sign bit set but is written with a blank, like ordinary zero.
  const bool negative = std::signbit(value) && value != 0.0;
  return std::string(negative ? "-" : " ") + mantissa + "E" + (exponent < 0 ? "-" : "+") + expText;
}

// ---- series references -------------------------------------------------------

namespace {

// Changes s only when it returns true, so a failed test leaves the text intact for the next
// alternative. StripSuffix works the same way.
bool StripPrefix(std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size() || s.compare(0, prefix.size(), prefix) != 0) return false;
  s.erase(0, prefix.size());
  return true;
}

bool StripSuffix(std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size() || s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  s.resize(s.size() - suffix.size());
  return true;
}

}  // namespace

// Peels the transformations from the outside in: base comparison, time transformation, scale
// transformation. What remains goes to the engine's parser. "d:log(X[-1])-#" loses "-#", then
// "d:", then "log(" and ")", which leaves "X[-1]". If the remainder can't be used, the failed
// result for the whole text is returned.
engine::SeriesRef ParseStoredSeriesRef(std::string_view text) {
  // A name that reads as it stands wins, whatever characters it holds.
  engine::SeriesRef direct = engine::ParseSeriesRef(text);
  if (direct.Found) return direct;

  std::string s = TrimBlanks(text);
  std::int32_t base = engine::BaseTransform::None;
  std::int32_t time = engine::TimeTransform::None;
  std::int32_t scale = engine::ScaleTransform::None;
  // "(" and "-#)/#" take six characters, so a longer text holds at least one character of name.
  // StripSuffix stands last in the condition because it alters s, which must not happen unless the
  // other two tests hold. "(X-#)/#" becomes "(X", and the erase leaves "X".
  if (s.size() > 6 && s.front() == '(' && StripSuffix(s, "-#)/#")) {
    s.erase(0, 1);
    base = engine::BaseTransform::Percentage;
  } else if (StripSuffix(s, "-#")) {
    base = engine::BaseTransform::Difference;
  }
  if (StripPrefix(s, "d:")) time = engine::TimeTransform::Difference;
  else if (StripPrefix(s, "%:")) time = engine::TimeTransform::Percentage;

  struct Wrapper {
    std::string_view open;
    std::int32_t scale;
  };
  static constexpr Wrapper kWrappers[] = {
      {"ilogit(", engine::ScaleTransform::InverseLogit}, {"logit(", engine::ScaleTransform::Logit},
      {"sqrt(", engine::ScaleTransform::Sqrt},           {"sqr(", engine::ScaleTransform::Square},
      {"exp(", engine::ScaleTransform::Exp},             {"log(", engine::ScaleTransform::Log},
  };
  // The opening is compared at position 0, so "ilogit(X)" is not mistaken for "logit(". One
  // wrapper at most is removed. For "sqrt(X)" the cut starts at 5 and takes 7 - 5 - 1 = 1
  // character, "X".
  for (const Wrapper& w : kWrappers) {
    if (s.size() > w.open.size() && s.back() == ')' && s.compare(0, w.open.size(), w.open) == 0) {
      s = s.substr(w.open.size(), s.size() - w.open.size() - 1);
      scale = w.scale;
      break;
    }
  }
  if (scale == engine::ScaleTransform::None && StripPrefix(s, "1/")) scale = engine::ScaleTransform::Reciprocal;

  // What is left is the name with its lag.
  if (s.empty() || s.find(',') != std::string::npos) return direct;
  engine::SeriesRef r = engine::ParseSeriesRef(s);
  // The remainder may not bring a time or base transformation of its own, because the assignments
  // below would overwrite it silently.
  if (!r.Found || r.TimeTransform != 0 || r.BaseTransform != 0) return direct;
  r.TimeTransform = time;
  r.ScaleTransform = scale;
  r.BaseTransform = base;
  // The selected mark is not part of the reference here; TextIn splits it off beforehand and sets
  // it on the entry itself.
  r.Selected = false;
  return r;
}

// ---- construction ----------------------------------------------------------------

TGraphObjectX::TGraphObjectX() {
  TypeCode = engine::ObjectType::TimeView;
  Subtype = TimeViewKind::Graph;
  HelpTopic = "GRAPHS.TXT";
  VariablesNode = engine::Lists().AddRoot("new time view variables", 6, std::make_unique<ListObject>());
}

TGraphObjectX::~TGraphObjectX() = default;

// ---- series ----------------------------------------------------------------------

int TGraphObjectX::SeriesCount() const { return VariablesNode != nullptr ? VariablesNode->Count() : 0; }

ListObject* TGraphObjectX::SeriesEntry(int index) const {
  if (VariablesNode == nullptr) return nullptr;
  ListNode* n = VariablesNode->Child(index);
  return n != nullptr ? n->Entry() : nullptr;
}

// The type code is tested before the static_cast, so an entry that refers to another kind of
// object gives nullptr as well. Loops over the series therefore have to skip null results even for
// indexes below SeriesCount.
VariableObjectX* TGraphObjectX::SeriesVariable(int index) const {
  ListObject* e = SeriesEntry(index);
  if (e == nullptr || e->Item == nullptr || e->Item->TypeCode != engine::ObjectType::Variable) return nullptr;
  return static_cast<VariableObjectX*>(e->Item);
}

ListObject* TGraphObjectX::AddSeries(VariableObjectX* variable, const std::string& text) {
  if (VariablesNode == nullptr || variable == nullptr) return nullptr;
  auto entry = std::make_unique<ListObject>(variable);
  entry->Selected = 0;
  // The raw pointer is taken before the entry is moved into the tree, which owns it from then on.
  // The returned pointer is borrowed.
  ListObject* e = entry.get();
  engine::Lists().AddChild(VariablesNode, text.empty() ? variable->ShortName : text, 4, std::move(entry));
  AllocatePointBuffers(*e);
  return e;
}

// Replaces whatever buffers the entry had, so pixel positions and shown values noted before are
// lost.
void TGraphObjectX::AllocatePointBuffers(ListObject& entry) {
  auto buffers = std::make_shared<TPointBuffers>();
  buffers->Fit(engine::Nobs);
  entry.Blocks[1] = buffers;
}

// The cast is unchecked and relies on slot 1 of Blocks holding nothing but the TPointBuffers that
// AllocatePointBuffers puts there.
TPointBuffers* TGraphObjectX::PointBuffersOf(const ListObject& entry) {
  return static_cast<TPointBuffers*>(entry.Blocks[1].get());
}

std::string TGraphObjectX::SeriesLine(int index) const {
  const ListObject* e = SeriesEntry(index);
  const VariableObjectX* v = SeriesVariable(index);
  // An entry without a variable gives an empty line, which TextOut leaves out.
  if (e == nullptr || v == nullptr) return {};
  std::string line =
      engine::FormatSeriesRef(v->ShortName, e->TimeTransform, e->ScaleTransform, e->Lag, e->BaseTransform,
                              e->Selected != 0);
  // Styles beyond the table have no name; such a series is written without one.
  if (e->LineStyle > 0 && e->LineStyle < static_cast<std::int32_t>(engine::LineStyleNames.size()))
    line += "," + std::string(engine::LineStyleNames[static_cast<std::size_t>(e->LineStyle)]);
  return line;
}

// ---- the record --------------------------------------------------------------------

std::string ModeLineText(const TGraphObjectX& view) {
  // The first two characters are the mode and are cut off as a pair by ParseModeLine, so "T" keeps
  // its blank even with nothing after it. Two columns are the default and are not written. Mode 1
  // from 5 to 40 with Square set gives "E 5 40 Square".
  std::string line;
  switch (view.HorizontalMode) {
    case 1: line = "E " + IntToStr(view.BeginDate) + " " + IntToStr(view.EndDate); break;
    case 2: line = "P " + IntToStr(view.BeginDate) + " " + IntToStr(view.PixelsPerPeriod); break;
    default: line = "T "; break;
  }
  if (view.ByCase) line += " ByCase";
  if (view.Square) line += " Square";
  if (view.Columns != 2) line += " C" + IntToStr(view.Columns);
  return line;
}

std::string ScaleLineText(const TGraphObjectX& view) {
  switch (view.ScaleMode) {
    case 1: return "S";
    case 2: return "C " + TextWriterReal(view.ScaleMin) + " " + TextWriterReal(view.ScaleMax);
    default: return "A";
  }
}

// "P 5 16 Square C3" gives mode 2 and leaves "5 16 Square C3"; then BeginDate is 5,
// PixelsPerPeriod is 16, Square is 1 and Columns is 3. A line with another beginning gets mode 0.
// A number that doesn't parse leaves its member as it was.
void ParseModeLine(TGraphObjectX& view, std::string line) {
  std::int32_t mode = 0;
  if (line.size() >= 2) {
    const std::string head = line.substr(0, 2);
    if (head == "E ") mode = 1;
    else if (head == "P ") mode = 2;
    line.erase(0, 2);
  }
  view.HorizontalMode = mode;
  if (mode == 1 || mode == 2) {
    std::size_t blank = line.find(' ');
    if (blank != std::string::npos) {
      int v = 0;
      if (TryStrToInt(line.substr(0, blank), v)) view.BeginDate = v;
      line.erase(0, blank + 1);
      blank = line.find(' ');
      const std::string word = line.substr(0, blank);
      line.erase(0, blank == std::string::npos ? line.size() : blank + 1);
      // The mode decides which member receives the second number: the end date for "E", the pixels
      // per period for "P".
      if (TryStrToInt(word, v)) (mode == 1 ? view.EndDate : view.PixelsPerPeriod) = v;
    }
  }
  // The options are looked for anywhere in what is left, so their order is free. A missing word
  // clears its flag, even though a new view starts with Square set.
  view.Square = line.find("Square") != std::string::npos ? 1 : 0;
  view.ByCase = line.find("ByCase") != std::string::npos ? 1 : 0;
  view.Columns = 2;
  // The lowest number found wins. The "C" inside "ByCase" does no harm, since a digit must follow
  // it.
  for (int c = 1; c <= 4; ++c) {
    if (line.find("C" + IntToStr(c)) != std::string::npos) {
      view.Columns = c;
      break;
    }
  }
}

void ParseScaleLine(TGraphObjectX& view, const std::string& line) {
  if (line.empty()) {
    view.ScaleMode = 0;
    return;
  }
  switch (line[0]) {
    case 'A': view.ScaleMode = 0; return;
    case 'S': view.ScaleMode = 1; return;
    case 'C': break;
    default: return;  // the mode stays as it was
  }
  view.ScaleMode = 2;
  // Both limits are cleared first, so a limit that can't be read ends up as 0. If the minimum
  // fails, the maximum is not tried.
  view.ScaleMin = view.ScaleMax = 0.0;
  std::size_t blank = line.find(' ');
  std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  // For a text of blanks alone find_first_not_of returns npos, and std::min turns that into
  // erasing the whole text. Leading blanks are normal here, because TextWriterReal puts one before
  // a number that isn't negative.
  auto dropLeading = [](std::string& s) { s.erase(0, std::min(s.find_first_not_of(' '), s.size())); };
  dropLeading(rest);
  blank = rest.find(' ');
  double v = 0.0;
  if (!TryStrToFloat(rest.substr(0, blank), v)) return;
  view.ScaleMin = v;
  rest = blank == std::string::npos ? std::string() : rest.substr(blank);
  dropLeading(rest);
  if (TryStrToFloat(rest.substr(0, rest.find(' ')), v)) view.ScaleMax = v;
}

void TGraphObjectX::TextOut() {
  BasicObject::TextOut();
  // A view marked as deleted gets no more than what the base class writes.
  if (ShortName == engine::kReferenceDeleted) return;
  engine::ModelTextOut& out = engine::Output();
  WriteSampleLine();
  out.WriteLine(HorizontalCaption);
  out.WriteLine(VerticalCaption);
  out.WriteLine(ModeLineText(*this));
  out.WriteLine(ScaleLineText(*this));
  // Without a reference variable an empty line is still written, because TextIn finds these fields
  // by their position.
  out.WriteLine(ReferenceVariable != nullptr ? ReferenceVariable->ShortName : std::string());
  for (int i = 0; i < SeriesCount(); ++i) {
    std::string line = SeriesLine(i);
    // An empty line would end the series list when the record is read back and cut off the series
    // after it.
    if (!line.empty()) out.WriteLine(line);
  }
  out.WriteLine("");
}

void TGraphObjectX::TextIn() {
  engine::ModelTextIn& in = engine::Input();
  BasicObject::TextIn();
  // The node was created under a general text; it takes the view's name once the base class has
  // read it.
  if (VariablesNode != nullptr) VariablesNode->Text = ShortName;
  ReadSampleLine();
  HorizontalCaption = in.ReadLine(kLineLimit);
  VerticalCaption = in.ReadLine(kLineLimit);
  ParseModeLine(*this, in.ReadLine(kLineLimit));
  ParseScaleLine(*this, in.ReadLine(kLineLimit));

  const std::string reference = in.ReadLine(kLineLimit);
  ReferenceVariable = nullptr;
  // Only the variable is kept from the reference; a lag or transformation in the text is dropped.
  if (!reference.empty()) ReferenceVariable = ParseStoredSeriesRef(reference).Variable;

  // The series, up to the empty line that ends the list. A line naming no
  // variable (one deleted or misspelt) is skipped; the series after it are
  // kept. A record keyword where a series should be means the list had no
  // end: that record is handed to its reader.
  while (!in.Eof()) {
    const std::string line = in.ReadLine(kLineLimit);
    if (TrimBlanks(line).empty()) break;
    engine::LogLine("    +" + line);
    std::string ref = line;
    std::string rest;
    bool selected = false;
    // The first comma ends the reference. "X,*,style" splits into "X" and "*,style"; the star sets
    // the selected mark, and "style" is left for the line style lookup.
    const std::size_t comma = line.find(',');
    if (comma != std::string::npos) {
      ref = line.substr(0, comma);
      rest = line.substr(comma + 1);
      if (!rest.empty() && rest[0] == '*') {
        selected = true;
        rest.erase(0, 1);
        if (!rest.empty() && rest[0] == ',') rest.erase(0, 1);
      }
    }
    engine::SeriesRef r = ParseStoredSeriesRef(ref);
    engine::LogLine(std::string(selected ? "Selected" : "") +
                    (r.Variable != nullptr ? " match " + r.Variable->ShortName : std::string(" no match")));
    if (r.Variable == nullptr) {
      // The variable match has been tried before this, so a line that names a variable is taken as
      // a series even if it could also start a record. After the reader returns, the loop ends and
      // AutoScale still runs for this view.
      if (const engine::RecordReader* reader = engine::FindRecordReader(line)) {
        (*reader)(line);
        break;
      }
      engine::LogLine("***** series skipped in " + ShortName + ": " + line);
      continue;
    }
    // The node's text is the reference as it stood in the file, without the mark and the style.
    ListObject* e = AddSeries(r.Variable, ref);
    e->TimeTransform = r.TimeTransform;
    e->ScaleTransform = r.ScaleTransform;
    e->Lag = r.Lag;
    e->BaseTransform = r.BaseTransform;
    e->Selected = selected ? 1 : 0;
    e->LineStyle = engine::LineStyleIndexOf(rest);
  }
  // Has to follow the list, because scale mode 1 depends on the selected marks just read. A custom
  // range from the scale line is left alone.
  AutoScale();
}

// ---- operations ------------------------------------------------------------------

void TGraphObjectX::Setup() {
  // The range comes first, since CheckParameters tests it and the window is set up on it. The
  // checks only write to the log and don't stop the setup.
  engine::ResolveSampleRange(*this, FirstPeriod, LastPeriod);
  CheckParameters();
  SetupWindow();
}

void TGraphObjectX::CheckParameters() {
  if (SeriesCount() == 0) engine::LogLine("**** numvar = " + IntToStr(SeriesCount()) + " for " + ShortName);
  if (ScaleMax <= ScaleMin) {
    engine::LogLine("**** max <= min for  " + ShortName);
    engine::LogLine("  min,max = " + TextWriterReal(ScaleMin) + " " + TextWriterReal(ScaleMax));
  }
  // A range of a single period is reported too, not just a reversed one.
  if (FirstPeriod >= LastPeriod) {
    engine::LogLine("**** time dimension for " + ShortName);
    engine::LogLine("beg " + IntToStr(FirstPeriod) + " >= end " + IntToStr(LastPeriod));
  }
}

// The range starts from the first series that counts, not from zero: series of 2..5 and 3..9 give
// 2..9. If none counts, as in mode 1 with nothing selected, both limits stay 0 and CheckParameters
// logs it.
void TGraphObjectX::AutoScale() {
  if (ScaleMode == 2) return;
  ScaleMin = ScaleMax = 0.0;
  bool first = true;
  for (int i = 0; i < SeriesCount(); ++i) {
    const ListObject* e = SeriesEntry(i);
    const VariableObjectX* v = SeriesVariable(i);
    if (e == nullptr || v == nullptr) continue;
    if (ScaleMode == 1 && e->Selected == 0) continue;
    if (first) {
      ScaleMin = v->Minimum;
      ScaleMax = v->Maximum;
      first = false;
    }
    if (v->Minimum < ScaleMin) ScaleMin = v->Minimum;
    if (v->Maximum > ScaleMax) ScaleMax = v->Maximum;
  }
}

std::string TGraphObjectX::NumbersText() const {
  std::string text = " obs  ";
  for (int i = 0; i < SeriesCount(); ++i) {
    const VariableObjectX* v = SeriesVariable(i);
    if (v == nullptr) continue;
    // A negative width would turn into a huge length in substr, so it is raised to 0 first.
    const int width = v->Width < 0 ? 0 : v->Width;
    std::string d = v->Description.substr(0, static_cast<std::size_t>(width));
    // Pads the heading on the left towards the column width, with 8 blanks at most. For a 3-letter
    // description, width 10 gives 7 blanks, while width 12 gives 8 and not 9.
    const int pad = std::min(8, width - static_cast<int>(d.size()));
    text += "\t" + std::string(static_cast<std::size_t>(pad > 0 ? pad : 0), ' ') + d;
  }
  text += "\r\n";
  for (std::int32_t p = FirstPeriod; p <= LastPeriod; ++p) {
    text += IntText(p, 4) + "  ";
    for (int i = 0; i < SeriesCount(); ++i) {
      const VariableObjectX* v = SeriesVariable(i);
      if (v == nullptr) continue;
      double value = v->ValueAt(p);
      // The graph and the grid keep what they drew; the one-period table
      // paints the current values.
      const bool keepsShown = Subtype == TimeViewKind::Graph || Subtype == TimeViewKind::Grid;
      // The entry can be dereferenced because SeriesVariable has just found a variable in it. A
      // period below 0, beyond the buffers or not yet shown keeps the current value.
      if (const TPointBuffers* b = PointBuffersOf(*SeriesEntry(i)); keepsShown && b != nullptr && p >= 0) {
        const auto k = static_cast<std::size_t>(p);
        if (k < b->ValueShown.size() && b->ValueShown[k] != 0) value = b->ShownValue[k];
      }
      text += "\t" + FixedText(value, v->Width, v->Decimals);
    }
    text += "\r\n";
  }
  return text;
}

// Copies the values instead of referring to the variable, so NumbersText can still give them after
// the variable has been recomputed. Periods below 0 are left out, as the buffers start at 0.
void TGraphObjectX::NoteShownValues(std::int32_t first, std::int32_t last) {
  if (first < 0) first = 0;
  for (int i = 0; i < SeriesCount(); ++i) {
    ListObject* e = SeriesEntry(i);
    const VariableObjectX* v = SeriesVariable(i);
    if (e == nullptr || v == nullptr) continue;
    if (PointBuffersOf(*e) == nullptr) AllocatePointBuffers(*e);
    TPointBuffers* b = PointBuffersOf(*e);
    // Must come before the loop, which indexes without a check; last may lie beyond Nobs.
    b->Fit(std::max<std::int32_t>(engine::Nobs, last));
    for (std::int32_t p = first; p <= last; ++p) {
      b->ShownValue[static_cast<std::size_t>(p)] = v->ValueAt(p);
      b->ValueShown[static_cast<std::size_t>(p)] = 1;
    }
  }
}

// The text is complete before the file is touched. Only EStreamError becomes a message; other
// exceptions pass to the caller. On success the error text is left as it was.
bool TGraphObjectX::WriteNumbersFile(const std::string& path, std::string& error) const {
  const std::string text = NumbersText();
  try {
    WriteFileBytes(path, text);
    return true;
  } catch (const EStreamError& e) {
    error = "The numbers could not be written to " + path + ": " + e.what();
    return false;
  }
}

namespace {

bool HasEntryFor(const ListNode* node, const BasicObject* obj) {
  // The tree is asked whether it still holds the node before the node is read, so a pointer to a
  // removed node isn't followed.
  if (node == nullptr || !engine::Lists().Contains(node)) return false;
  for (int i = 0; i < node->Count(); ++i) {
    const ListNode* c = node->Child(i);
    if (c != nullptr && c->Entry() != nullptr && c->Entry()->Item == obj) return true;
  }
  return false;
}

}  // namespace

// Lists both directions: first the variables this view uses, then the projects and screens that
// hold the view. A screen that has it in both of its nodes is listed once.
void TGraphObjectX::ListXref(engine::ListSink& sink) {
  sink.Clear();
  for (int i = 0; i < SeriesCount(); ++i)
    if (VariableObjectX* v = SeriesVariable(i)) sink.Add(v->ShortName, 4, v);
  for (BasicObject* o = engine::FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == engine::ObjectType::Project && HasEntryFor(o->ViewsNode, this))
      sink.Add(o->ShortName, 12, o);
    else if (o->TypeCode == engine::ObjectType::Screen &&
             (HasEntryFor(o->ViewsNode, this) || HasEntryFor(o->VariablesNode, this)))
      sink.Add(o->ShortName, 9, o);
  }
}

void TGraphObjectX::ListChoices(engine::ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = engine::FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == engine::ObjectType::Variable || o->TypeCode == engine::ObjectType::VariableList)
      sink.Add(o->ShortName, engine::ObjectImageIndex(o->TypeCode), o);
}

// Walks the series one call at a time, with LevelCursor keeping the place between calls. Call it
// with false to start and with true to go on. Entries without a variable are passed over, and
// nullptr marks the end; further calls with true keep returning nullptr until a restart.
BasicObject* TGraphObjectX::NextLevel(bool continueWalk, std::int32_t& levelKind) {
  if (!continueWalk) LevelCursor = 0;
  BasicObject* found = nullptr;
  while (found == nullptr && LevelCursor < SeriesCount()) {
    found = SeriesVariable(LevelCursor);
    ++LevelCursor;
  }
  levelKind = 3;
  return found;
}

void TGraphObjectX::DropReferencesTo(BasicObject& gone) {
  BasicObject::DropReferencesTo(gone);
  // Compares addresses only. With the pointer cleared, TextOut writes an empty reference line.
  if (ReferenceVariable == &gone) ReferenceVariable = nullptr;
}

// Must run before a model file with time views is read, because the reader creates them through
// the factory. A later registration for the same type takes this one's place.
void RegisterTimeViewClass() {
  engine::RegisterObjectClass(engine::ObjectType::TimeView,
                              engine::ObjectClass{[]() -> BasicObject* { return new TGraphObjectX(); }, {}});
}

}  // namespace qx::shell
