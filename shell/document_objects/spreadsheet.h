#pragma once
// Spreadsheets: a spreadsheet file of the model application, placed like any
// view (in a project's views, on a multi-view screen, from the view bar).
// SpreadObjectX holds the file and reads and writes the SPREADSHEET record;
// the window layer's SpreadObject (shell/document_objects/spreadsheet_window.h) adds the window.

#include <cstdint>
#include <string>

#include "engine/basic_object.h"

namespace qx::shell {

class SpreadObjectX : public engine::BasicObject {
 public:
  SpreadObjectX();

  // Directory + FileName, recomputed whenever the window is placed.
  std::string FullPath;
  std::int32_t Spare = 5;

  void TextOut() override;
  void TextIn() override;
  void ListXref(engine::ListSink& sink) override;

  // The record's file line.
  std::string FileLine() const;
};

// What the file dialog does when it closes with Text in its edit: the
// directory is the path part (a single separator when the text holds
// none, as a file name alone names no folder), the file name the rest.
void SplitSpreadsheetPath(const std::string& text, std::string& directory, std::string& fileName);

// Makes SpreadObjectX the class of spreadsheets (type 6002) in the object
// factory. The window layer registers its subclass over it.
void RegisterSpreadsheetClass();

}  // namespace qx::shell
