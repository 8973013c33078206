#include "engine/variable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/log_switch.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solve_plan.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

// Room a formatted number may take: widths and decimals come from files, and
// absurd ones must not make huge texts.
constexpr int kMaxFormatWidth = 255;
constexpr int kMaxFormatDecimals = 30;

// Series of one length allocated one after another start at one offset in
// the page whenever that length (with the heap's own words) is a whole number
// of pages: the same period of every series then falls in the same few cache
// sets, and a solve sweep, which reads them all at one period, evicts its own
// lines. Each allocation gets 0..15 spare cache lines of capacity, varied from
// one allocation to the next, so the series after it start elsewhere.
std::size_t SeriesStagger() {
  static std::atomic<std::uint32_t> allocations{0};
  const std::uint32_t n = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  const std::uint32_t lines = (n * 0x9E3779B9u) >> 28;  // spread evenly over 0..15
  return lines * (64 / sizeof(double));
}

// Grows V to N elements (new ones 0), at least doubling the capacity as a
// plain resize would, plus the stagger.
void GrowSeries(std::vector<double>& v, std::size_t n) {
  if (v.size() >= n) return;
  if (v.capacity() < n) v.reserve(std::max(n, 2 * v.size()) + SeriesStagger());
  v.resize(n, 0.0);
}

// Removes leading blanks from Rest, then takes the text up to the next blank.
std::string TakeWord(std::string& rest) {
  rest = DropLeadingBlanks(rest);
  std::size_t blank = rest.find(' ');
  std::string word = rest.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : rest.substr(blank);
  return word;
}

int IntOr(const std::string& word, int def) {
  int v = 0;
  return TryStrToInt(word, v) ? v : def;
}

double RealOr(const std::string& word, double def) {
  double v = 0.0;
  return TryStrToFloat(word, v) ? v : def;
}

bool HasEntryFor(const ListNode* node, const BasicObject* obj) {
  if (node == nullptr) return false;
  for (int i = 0; i < node->Count(); ++i) {
    const ListNode* c = node->Child(i);
    if ((c->Entry() != nullptr && c->Entry()->Item == obj) || HasEntryFor(c, obj)) return true;
  }
  return false;
}

// True when the equation names the variable in one of its tokens (the
// equation's member walk gives its token variables).
bool EquationUses(BasicObject& eq, const BasicObject* var) {
  std::int32_t kind = 0;
  bool cont = false;
  // A walk longer than any equation can be means a broken cursor: stop.
  for (int guard = 0; guard < 100000; ++guard) {
    BasicObject* m = eq.NextLevel(cont, kind);
    cont = true;
    if (m == nullptr) return false;
    if (m == var) return true;
  }
  return false;
}

void LogVariable(const VariableObjectX& v) {
  if (!LogEnabled) return;
  LogLine(v.Description + " " + IntToStr(v.Role) + " " + IntToStr(v.ColorIndex) + " " +
          IntToStr(v.Width) + " " + IntToStr(v.Decimals) + " " + FloatToStr(v.Minimum) + " " +
          FloatToStr(v.Maximum) + " " + FloatToStr(v.Mean) + " " + FloatToStr(v.StdDev) + " " +
          FloatToStr(v.Value));
}

}  // namespace

VariableObjectX::VariableObjectX() {
  TypeCode = ObjectType::Variable;
  HelpTopic = "VARS.TXT";
  ResizeSeries(Nobs);
}

std::string VariableObjectX::StringValueAt(std::int32_t t) const {
  if (t < 0 || static_cast<std::size_t>(t) >= StringValues.size()) return {};
  return StringValues[static_cast<std::size_t>(t)];
}

void VariableObjectX::SetStringValue(std::int32_t t, const std::string& s) {
  if (t < 0 || static_cast<std::size_t>(t) >= Values.size()) return;
  if (StringValues.size() < Values.size()) StringValues.resize(Values.size());
  StringValues[static_cast<std::size_t>(t)] = s.substr(0, kMaxStringValue);
}

void VariableObjectX::ResizeSeries(std::int32_t nobs) {
  std::size_t n = static_cast<std::size_t>(std::clamp<std::int32_t>(nobs, 0, kMaxObservations)) + 1;
  // Only String variables (or one that has held a string) carry the text
  // series; a file of many long numeric series would otherwise spend most of
  // its load making empty strings.
  const bool texts = Kind == VariableKind::String || !StringValues.empty();
  if (Values.size() < n || SecondValues.size() < n || BaseValues.size() < n) {
    InvalidateSolvePlans();  // the series may move
    GrowSeries(Values, n);
    GrowSeries(SecondValues, n);
    GrowSeries(BaseValues, n);
  }
  if (texts && StringValues.size() < Values.size()) StringValues.resize(Values.size());
}

void VariableObjectX::FillSeries(double v) {
  for (std::int32_t i = 1; i <= Nobs; ++i) {
    SetValue(i, v);
    SetBaseValue(i, v);
    SetSecondValue(i, v);
  }
}

std::string VariableObjectX::FormatValue(double v) const {
  return FixedText(v, std::clamp(Width, 0, kMaxFormatWidth), std::clamp(Decimals, 0, kMaxFormatDecimals));
}

std::string KindWord(std::int32_t kind) {
  switch (kind) {
    case VariableKind::Error: return "Error";
    case VariableKind::Constant: return "Constant";
    case VariableKind::String: return "String";
    default: return "Data ";
  }
}

std::string VariableObjectX::DataLine() const {
  std::string_view colour = ColorIndex < ColorNames.size() ? ColorNames[ColorIndex] : ColorNames[0];
  std::string line = StringOfChar(' ', 12 - static_cast<int>(colour.size())) + std::string(colour);
  line += ' ';
  std::string kind = KindWord(Kind);
  line += StringOfChar(' ', 5 - static_cast<int>(kind.size())) + kind;
  line += IntText(Width, 4);
  line += IntText(Decimals, 3);
  for (double v : {Minimum, Maximum, Mean, StdDev}) line += " " + FormatValue(v);
  if (Kind == VariableKind::Constant) line += " " + FormatValue(Value);
  return line;
}

void VariableObjectX::ParseDataLine(const std::string& line) {
  ColorIndex = static_cast<std::uint16_t>(ColorIndexOf(Trim(line.substr(0, std::min<std::size_t>(12, line.size())))));
  std::string rest = line.size() > 12 ? line.substr(12) : std::string();
  std::string kind = TakeWord(rest);
  switch (kind.empty() ? ' ' : kind[0]) {
    case 'D': Kind = VariableKind::Data; break;
    case 'E': Kind = VariableKind::Error; break;
    case 'C': Kind = VariableKind::Constant; break;
    case 'S': Kind = VariableKind::String; break;
    default: Kind = VariableKind::Data; break;
  }
  std::string words[7];
  for (auto& w : words) w = TakeWord(rest);
  Width = IntOr(words[0], 8);
  Decimals = IntOr(words[1], 2);
  Minimum = RealOr(words[2], 0.0);
  Maximum = RealOr(words[3], 0.0);
  Mean = RealOr(words[4], 0.0);
  StdDev = RealOr(words[5], 0.0);
  Value = Mean;
  double v = 0.0;
  if (TryStrToFloat(words[6], v)) Value = v;
}

void VariableObjectX::TextIn() {
  BasicObject::TextIn();
  ParseDataLine(Input().ReadLine());
  ResizeSeries(Nobs);
  FillSeries(Value);
  LogVariable(*this);
}

void VariableObjectX::TextOut() {
  if (ShortName == kReferenceDeleted) return;
  BasicObject::TextOut();
  Output().WriteLine(DataLine());
}

void VariableObjectX::List(ListCanvas& canvas) {
  canvas.Clear();
  int h = canvas.TextHeight("A");
  int y = 2 * h;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Equation || !EquationUses(*o, this)) continue;
    canvas.TextOut(5, y, o->ShortName);
    y += h;
  }
}

void VariableObjectX::ListXref(ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    switch (o->TypeCode) {
      case ObjectType::Equation:
        if (EquationUses(*o, this)) sink.Add(o->ShortName, 3, o);
        break;
      case ObjectType::TimeView:
        if (HasEntryFor(o->VariablesNode, this)) sink.Add(o->ShortName, 6, o);
        break;
      case ObjectType::XYView:
        // Traces hold their X and Y series one level down.
        if (HasEntryFor(o->VariablesNode, this)) sink.Add(o->ShortName, 7, o);
        break;
      default: break;
    }
  }
}

void EnsureAllSeries(std::int32_t nobs) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == ObjectType::Variable) static_cast<VariableObjectX*>(o)->ResizeSeries(nobs);
  if (ScratchVariable != nullptr) ScratchVariable->ResizeSeries(nobs);
}

BasicObject* ScratchObject() { return ScratchVariable; }

ObservationCount& ObservationCount::operator=(std::int32_t n) {
  value_ = std::clamp<std::int32_t>(n, 0, kMaxObservations);
  EnsureAllSeries(value_);
  return *this;
}

void SaveBaseValues() {
  SavedModelDate = ModelDate;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Variable) continue;
    auto* v = static_cast<VariableObjectX*>(o);
    for (std::int32_t i = 1; i <= Nobs; ++i) v->SetBaseValue(i, v->ValueAt(i));
  }
}

void RestoreBaseValues() {
  ModelDate = SavedModelDate;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Variable) continue;
    auto* v = static_cast<VariableObjectX*>(o);
    for (std::int32_t i = 1; i <= Nobs; ++i) v->SetValue(i, v->BaseValueAt(i));
  }
}

void ReadVariablesBlock() {
  ModelTextIn& in = Input();
  bool fullReported = false;
  while (!in.Eof()) {
    std::string line = DropLeadingBlanks(in.ReadLine(255));
    if (line.empty()) break;
    std::size_t comma = line.find(',');
    if (comma == std::string::npos || comma == 0) {
      LogLine("***** Unrecognized \"variable\" line: " + line);
      continue;
    }
    std::string name = line.substr(0, comma);
    std::string rest = line.substr(comma + 1);
    if (rest.find(',') == std::string::npos) rest = in.ReadLine(255);

    BasicObject* obj = CreateObject(ObjectType::Variable);
    if (obj == nullptr) continue;
    obj->ShortName = name;
    if (VariableCount >= kMaxVariables) {
      // Full table: the line is passed over, and the user hears of it once.
      if (!fullReported) EnterObject(obj);
      fullReported = true;
      FreeObject(obj);
      continue;
    }
    EnterObject(obj);
    auto* v = static_cast<VariableObjectX*>(obj);
    LogLine(">" + name + "< new variable");

    rest = DropLeadingBlanks(rest);
    std::size_t c2 = rest.find(',');
    v->Description = c2 == std::string::npos ? std::string() : rest.substr(0, c2);
    if (c2 != std::string::npos) rest = rest.substr(c2 + 1);

    std::string colour = TakeWord(rest);
    int colourIndex = 15;
    for (int i = 0; i <= 14; ++i)
      if (colour == ColorNames16[static_cast<std::size_t>(i)]) {
        colourIndex = i;
        break;
      }
    v->ColorIndex = static_cast<std::uint16_t>(colourIndex);
    std::string kind = TakeWord(rest);
    v->Kind = (!kind.empty() && kind[0] == 'E') ? VariableKind::Error : VariableKind::Data;
    v->Width = IntOr(TakeWord(rest), 8);
    v->Decimals = IntOr(TakeWord(rest), 2);
    v->Minimum = RealOr(TakeWord(rest), 0.0);
    v->Maximum = RealOr(TakeWord(rest), 0.0);
    v->Mean = RealOr(TakeWord(rest), 0.0);
    v->StdDev = RealOr(TakeWord(rest), 0.0);
    LogVariable(*v);
    v->ResizeSeries(Nobs);
    v->FillSeries(v->Mean);
  }
}

}  // namespace qx::engine
