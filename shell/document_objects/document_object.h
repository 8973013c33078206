#pragma once
// Documents: a page or file that a window of the documents subsystem shows
// (a web page, a report, a chalkboard picture). DocumentObjectX holds what
// the model file stores, reads and writes the DOCUMENT record and derives
// the document's mode from the file's extension. The windows come with the
// documents subsystem.

#include <cstdint>
#include <string>

#include "engine/basic_object.h"
#include "platform/core/color.h"

namespace qx::shell {

// Document modes (the object's Subtype).
namespace DocumentMode {
constexpr std::int32_t Web = 1;         // ".htm": the web document window
constexpr std::int32_t Steps = 2;       // ".QXD": no window
constexpr std::int32_t Commands = 3;    // ".QXC": the title document's pages (view bar)
constexpr std::int32_t Report = 4;      // the report writer
constexpr std::int32_t Chalkboard = 5;  // ".png", ".bmp": the chalkboard
}  // namespace DocumentMode

inline constexpr const char* kUnknownDocumentModeMessage = "Error:  document mode unknown.";

class DocumentObjectX : public engine::BasicObject {
 public:
  DocumentObjectX();

  bool IndexIcon = false;
  std::string StartPage;
  std::string DisplaySettings;
  std::string DocFontName = "Georgia";
  std::int32_t DocFontSize = 10;
  TColor DocFontColor = 0;
  TColor DocLinkColor = 255;
  TColor DocBackground = RGBColor(255, 255, 255);

  void TextOut() override;
  void TextIn() override;
  void ListXref(engine::ListSink& sink) override;

  // The record's two lines.
  std::string FileLine() const;
  std::string DisplayLine() const;
};

// The document as the shell places it. Its three windows and their
// specification dialogs come with the documents subsystem; a document of a
// mode that has no window (2, 3) only marks itself open when placed, and its
// Specification operation reports that the mode is unknown.
class DocumentObject : public DocumentObjectX {
 public:
  void SetSize(double left, double top, double right, double bottom) override;
  void Specify() override;
  void FreeMemory() override { ViewOpen = 0; }
};

// The token that stands for a directory in a record: "%MODEL%", "%HELP%",
// "%PROGRAM%" for the model, help and program directory (tested in this
// order), else the directory itself. IgnoreCase: compare without regard to
// letter case.
std::string DirectoryToken(const std::string& directory, bool ignoreCase);
// Splits a record's file text into the directory (by its leading token,
// letters of any case) and the rest; without a token the directory is empty
// and the file name is the whole text.
void ReadDirectoryToken(const std::string& text, std::string& directory, std::string& fileName);

// Makes DocumentObject the class of documents (type 6003) in the object
// factory, or the class that SetDocumentClass installed.
void RegisterDocumentClass();
// The document windows' own subclass of DocumentObject: made by Make from
// then on, by every later RegisterDocumentClass too. nullptr: DocumentObject.
void SetDocumentClass(engine::BasicObject* (*make)());

}  // namespace qx::shell
