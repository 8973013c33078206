// Filling the grid from files, window-free: the grid's own CSV reader (the
// delimiter detected when none is set, quoted fields with doubled quotes and
// line breaks, lines ending in CR LF, LF or CR, UTF-8 text announced by a
// byte order mark, OEM text and line-break markers, progress) and the
// workbook import through a spreadsheet server interface.
//
// The CSV import lets the host process pending messages after every line.
// Meanwhile the grid may change or go: a second import is refused, every
// write checks the grid's shape again, and an importer destroyed by what the
// host ran stops at once without touching anything.
//
// The only spreadsheet server the system ships is "none installed"
// (NoSpreadsheetServer), which makes ImportXLS raise "Excel OLE server not
// found"; any server that answers the interface below serves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "grid/grid_model.h"
#include "platform/core/grid_cells.h"

namespace qx::grid {

// ---- the spreadsheet server -----------------------------------------------------

// A value of a sheet's cell: empty, a number or a text.
using TSheetValue = std::variant<std::monostate, double, std::string>;
// The standard conversion of a value to text.
std::string SheetValueText(const TSheetValue& v);

class TSpreadsheetSheet {
 public:
  virtual ~TSpreadsheetSheet() = default;
  virtual std::string Name() = 0;
  // The used range's address, such as "$A$1:$D$20".
  virtual std::string UsedRangeAddress() = 0;
  // The values of a range ("A1:D20"), rows first.
  virtual std::vector<std::vector<TSheetValue>> RangeValue(const std::string& address) = 0;
};

class TSpreadsheetWorkbook {
 public:
  virtual ~TSpreadsheetWorkbook() = default;
  virtual int SheetCount() = 0;
  virtual TSpreadsheetSheet& Sheet(int index) = 0;  // from 1
  virtual TSpreadsheetSheet& ActiveSheet() = 0;
  virtual void Close(bool saveChanges) = 0;
};

class TSpreadsheetServer {
 public:
  virtual ~TSpreadsheetServer() = default;
  // Server errors (an unreadable file, a refused range) raise.
  virtual TSpreadsheetWorkbook& OpenWorkbook(const std::string& fileName) = 0;
  virtual void Quit() = 0;
};

// Creates the server of an automation class name; nullptr when there is none.
using TSpreadsheetServerFactory = std::function<std::unique_ptr<TSpreadsheetServer>(const std::string& className)>;
std::unique_ptr<TSpreadsheetServer> NoSpreadsheetServer(const std::string& className);

// A used-range address split into its bounds (from 1); false when it has no
// ":" or a part does not read.
bool ParseUsedRange(const std::string& address, int& firstCol, int& firstRow, int& lastCol, int& lastRow);

// ---- the importer ------------------------------------------------------------------

class TGridImporter {
 public:
  explicit TGridImporter(TGridModel& model) : model_(model), state_(std::make_shared<TState>()) {}
  ~TGridImporter() { state_->Alive = false; }
  TGridImporter(const TGridImporter&) = delete;
  TGridImporter& operator=(const TGridImporter&) = delete;

  // ---- the grid's settings
  char Delimiter = '\0';  // '\0': detected per file
  bool TildeLineBreaks = false;
  bool IncludeFixedCells = true;
  bool OemConvert = false;
  int FixedCols = 0;  // the model keeps FixedRows

  // ---- the grid's answers and events
  std::function<void(int n)> SetColCount;  // default: the model's
  std::function<void(int n)> SetRowCount;
  std::function<int()> ColCount;  // the grid's (displayed) columns
  std::function<void(short progress)> OnFileProgress;
  // The host's pump (it may run anything, even destroy the grid).
  std::function<void()> ProcessMessages;
  std::function<void(bool on)> Hourglass;
  std::function<void(const TGridRect& r)> CellsChanged;
  std::function<void()> LoadDone;
  TSpreadsheetServerFactory ServerFactory = NoSpreadsheetServer;

  bool Importing() const { return state_->Importing; }

  // Raises EExtGridError "Cannot open file <name>" before the grid changes,
  // and "Please wait for the previous command to finish." while an import
  // runs.
  void ImportCSV(const std::string& fileName, bool append);
  void LoadFromCSV(const std::string& fileName) { ImportCSV(fileName, false); }
  // The reader behind ImportCSV, over a file's whole text.
  void ImportCSVText(const std::string& content, bool append);
  // An empty sheet name takes the active sheet.
  void ImportXLS(const std::string& fileName, const std::string& sheetName);
  void LoadFromXLS(const std::string& fileName) { ImportXLS(fileName, {}); }

 private:
  int Cols() const;
  void GrowCols(int n);
  void SetRows(int n);
  void Store(int col, int row, std::string text);
  void ReadCSV(const std::string& content, bool append, int startCol, int startRow);
  void Finish();

  class TImportFlag;
  // Shared with a running import, which may outlive the importer.
  struct TState {
    bool Alive = true;
    bool Importing = false;
  };

  TGridModel& model_;
  std::shared_ptr<TState> state_;
};

}  // namespace qx::grid
