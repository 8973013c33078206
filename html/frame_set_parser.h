// Frame-set documents: whether a document describes a grid of frames (a
// FRAMESET comes before any tag that starts page content), and the walk
// over its FRAMESET, FRAME and NOFRAMES elements that hands each one to the
// frame viewer through four building operations. TITLE, BASE and META are
// read on the way; no section list is made.
#pragma once

#include <string>

#include "html/html_parser.h"

namespace qx {
class TStream;
class TStringList;
}  // namespace qx

namespace qx::html {

// The frame viewer's panels for a FRAMESET and a FRAME; the parser only
// hands them back to the viewer.
class TSubFrameSet;
class TfvFrame;

// The building operations that the frame viewer implements.
class TFrameSetViewerBase {
 public:
  virtual ~TFrameSetViewerBase() = default;
  virtual TfvFrame* AddFrame(TSubFrameSet* set, TAttributeList& attributes, const std::string& documentName) = 0;
  virtual TSubFrameSet* AddNestedFrameSet(TSubFrameSet* set) = 0;
  virtual void ApplyFrameSetAttributes(TSubFrameSet* set, TAttributeList& attributes) = 0;
  virtual void FinishFrameSet(TSubFrameSet* set) = 0;
};

// Where a document comes from: kind 0 a file name, 1 a buffer with its
// size, 2 a string list, 3 a stream (read from its start); any other kind
// gives an empty text.
struct TFrameDocumentSource {
  int Kind = 0;
  std::string DocumentName;
  const TStringList* Strings = nullptr;
  TStream* Stream = nullptr;
  const char* Buffer = nullptr;
  int BufferSize = 0;
};

// True when a FRAMESET tag comes before any tag that starts page content.
// Missing data (no list, stream or buffer for its kind) answers false, and
// so does an error while scanning; an error reading the source (a missing
// file) reaches the caller. Leaves the parser's title and base empty. False
// too when the parser is busy with another parse.
bool IsFrameSetDocument(THtmlParser& parser, const TFrameDocumentSource& source);

// Builds the frame set from the document through the viewer's operations;
// afterwards the parser's title, base URL and base target hold the
// document's TITLE, BASE HREF and BASE TARGET. META tags go to the handler
// with the set as sender. False (nothing done) when the parser is busy.
bool ParseFrameDocument(THtmlParser& parser, TFrameSetViewerBase& viewer, TSubFrameSet* set,
                        const TFrameDocumentSource& source, TMetaType metaHandler = nullptr);

}  // namespace qx::html
