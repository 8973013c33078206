// Variables: named series over the observations 1..Nobs, with display
// settings, four characteristics and a kind; the VARIABLE record and the
// compact VARIABLES block of the model file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"

namespace qx::engine {

namespace VariableKind {
constexpr std::int32_t Data = 0;      // "Data Available"
constexpr std::int32_t Error = 1;     // "Unobservable"
constexpr std::int32_t Constant = 2;  // "Parameter"
constexpr std::int32_t String = 3;    // "Character String"
}  // namespace VariableKind

// Longest text a String variable keeps per observation.
inline constexpr std::size_t kMaxStringValue = 7;

class VariableObjectX : public BasicObject {
 public:
  VariableObjectX();

  std::int32_t Role = 0;  // 0 unused, 1/4 solved by an equation, 2/3 right-hand side only
  std::int32_t Kind = VariableKind::Data;
  double Minimum = -10.0;
  double Maximum = 10.0;
  double Mean = 0.0;
  double StdDev = 1.0;
  std::int32_t Width = 6;
  std::int32_t Decimals = 2;
  std::uint16_t ColorIndex = 1;

  // The series: at least Nobs + 1 elements each (element 0 holds no
  // observation). They are sized when the variable is created and grow with
  // every rise of Nobs (engine/periods.h); they never shrink, so a variable keeps
  // its values while a later model file is read with a smaller Nobs. Code that
  // indexes them directly must stay in 0..Nobs.
  std::vector<double> Values;        // working values
  std::vector<double> SecondValues;  // kept by the model computation between passes
  std::vector<double> BaseValues;    // the saved base solution
  // The texts of a String variable: sized like Values for a variable of the
  // String kind or once a text is stored, empty otherwise (every observation
  // then reads as "").
  std::vector<std::string> StringValues;

  void TextIn() override;
  void TextOut() override;
  void List(ListCanvas& canvas) override;
  void ListXref(ListSink& sink) override;

  // Bounds-checked access: observations outside the series read as 0 (or "")
  // and writes outside it are ignored.
  double ValueAt(std::int32_t t) const { return At(Values, t); }
  double BaseValueAt(std::int32_t t) const { return At(BaseValues, t); }
  double SecondValueAt(std::int32_t t) const { return At(SecondValues, t); }
  std::string StringValueAt(std::int32_t t) const;
  void SetValue(std::int32_t t, double v) { Put(Values, t, v); }
  void SetBaseValue(std::int32_t t, double v) { Put(BaseValues, t, v); }
  void SetSecondValue(std::int32_t t, double v) { Put(SecondValues, t, v); }
  // Keeps the first 7 characters; observations outside the series are ignored.
  void SetStringValue(std::int32_t t, const std::string& s);

  // Grows the series to at least Nobs + 1 elements (the texts only where
  // they are kept, see StringValues); new elements are 0 / "".
  void ResizeSeries(std::int32_t nobs);
  // Fills observations 1..Nobs of the working, base and second values.
  void FillSeries(double v);

  // V in fixed notation with the variable's width and decimals.
  std::string FormatValue(double v) const;
  // The data line of the VARIABLE record.
  std::string DataLine() const;
  // Reads a data line of the VARIABLE record into the fields (not the series).
  void ParseDataLine(const std::string& line);

 private:
  static double At(const std::vector<double>& v, std::int32_t t) {
    return (t >= 0 && static_cast<std::size_t>(t) < v.size()) ? v[static_cast<std::size_t>(t)] : 0.0;
  }
  static void Put(std::vector<double>& v, std::int32_t t, double x) {
    if (t >= 0 && static_cast<std::size_t>(t) < v.size()) v[static_cast<std::size_t>(t)] = x;
  }
};

// Kind word of the data line ("Data ", "Error", "Constant", "String").
std::string KindWord(std::int32_t kind);

// Reads the compact VARIABLES block from ModelInput, up to an empty line or
// the end of the text. Each variable is created through the object factory's
// class for type 3001 and entered in VariableTable; when the table is full
// the line is skipped (the message is shown once per block).
void ReadVariablesBlock();

// Grows the series of every variable in the registry and of the scratch
// variable to at least Nobs + 1 elements.
void EnsureAllSeries(std::int32_t nobs);

// Base values := working values for every variable (observations 1..Nobs),
// and SavedModelDate := ModelDate; Restore copies back.
void SaveBaseValues();
void RestoreBaseValues();

}  // namespace qx::engine
