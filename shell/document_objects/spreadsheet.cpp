/*
 * Stores a spreadsheet's file in the model text and makes spreadsheet objects for the factory. The
 * record is the base object's part, one line with directory and file name, then an empty line.
 * TextOut and TextIn must keep the same order, and a known directory is written as a token that
 * TextIn turns back into a directory.
 */
#include "shell/document_objects/spreadsheet.h"

#include "engine/model_text.h"
#include "engine/object_factory.h"
#include "shell/document_objects/document_object.h"
#include "shell/startup/startup.h"

namespace qx::shell {

using engine::BasicObject;
namespace ObjectType = engine::ObjectType;

SpreadObjectX::SpreadObjectX() {
  TypeCode = ObjectType::Spreadsheet;
  // Switch 13 ("Spreadsheet 1") chooses the spreadsheet without a window.
  Subtype = Features[12] ? 1 : 2;
}

std::string SpreadObjectX::FileLine() const { return DirectoryToken(Directory, true) + FileName; }

void SpreadObjectX::TextOut() {
  if (ShortName == engine::kReferenceDeleted) return;
  BasicObject::TextOut();
  engine::ModelTextOut& out = engine::Output();
  out.WriteLine(FileLine());
  out.WriteLine("");
}

void SpreadObjectX::TextIn() {
  BasicObject::TextIn();
  // The empty line after it is left to the reader's loop.
  ReadDirectoryToken(engine::Input().ReadLine(), Directory, FileName);
}

void SpreadObjectX::ListXref(engine::ListSink& sink) {
  sink.Clear();
  sink.Add(Directory + FileName, 10, this);
}

void SplitSpreadsheetPath(const std::string& text, std::string& directory, std::string& fileName) {
  std::size_t sep = text.find_last_of("\\/");
  if (sep == std::string::npos) {
    directory = "/";
    fileName = text;
    return;
  }
  // The separator stays with the directory, so that Directory + FileName gives the path again:
  // "data/plan.xls" becomes "data/" and "plan.xls".
  directory = text.substr(0, sep + 1);
  fileName = text.substr(sep + 1);
}

void RegisterSpreadsheetClass() {
  engine::RegisterObjectClass(ObjectType::Spreadsheet,
                              engine::ObjectClass{[]() -> BasicObject* { return new SpreadObjectX(); }, {}});
}

}  // namespace qx::shell
