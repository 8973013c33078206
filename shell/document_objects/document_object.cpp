/*
 * Writes and reads a document's part of the model text, lists where the document is used, and
 * registers the class that documents are made from. The base object's text comes first, then a
 * file line and a display line, which reading takes in the same order, so both sides must change
 * together. Known directories are written as tokens and replaced on reading by the directories
 * then in force, so the text does not tie a document to one location.
 */
#include "shell/document_objects/document_object.h"

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/project.h"
#include "logclient/tracer.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx::shell {

using engine::BasicObject;
using engine::ListNode;
using engine::ListObject;
namespace ObjectType = engine::ObjectType;

namespace {

bool ListHolds(ListNode* list, const BasicObject* obj) {
  // The node is looked up in the lists before it is used; a null or unlisted one counts as holding
  // nothing.
  if (list == nullptr || !engine::Lists().Contains(list)) return false;
  for (int i = 0; i < list->Count(); ++i) {
    ListObject* e = list->Child(i)->Entry();
    // Compares addresses, not names, and looks only at direct children.
    if (e != nullptr && e->Item == obj) return true;
  }
  return false;
}

}  // namespace

// Only a whole directory matches, so a subfolder of the model directory is returned unchanged. If
// two known directories are equal, the earlier test wins.
std::string DirectoryToken(const std::string& directory, bool ignoreCase) {
  auto same = [ignoreCase](const std::string& a, const std::string& b) {
    return ignoreCase ? SameText(a, b) : a == b;
  };
  if (same(directory, engine::ModelDirectory)) return "%MODEL%";
  if (same(directory, engine::HelpDirectory)) return "%HELP%";
  if (same(directory, engine::ProgramDirectory)) return "%PROGRAM%";
  return directory;
}

// Reverses DirectoryToken: "%HELP%a.htm" gives the help directory and "a.htm".
void ReadDirectoryToken(const std::string& text, std::string& directory, std::string& fileName) {
  struct Token {
    const char* text;
    const std::string* dir;
  };
  const Token tokens[] = {{"%MODEL%", &engine::ModelDirectory},
                          {"%HELP%", &engine::HelpDirectory},
                          {"%PROGRAM%", &engine::ProgramDirectory}};
  for (const Token& t : tokens) {
    if (StartsText(t.text, text)) {
      directory = *t.dir;
      fileName = text.substr(std::string(t.text).size());
      return;
    }
  }
  // Without a token the whole path stays in the file name, so directory plus file name still
  // yields the full path.
  directory.clear();
  fileName = text;
}

DocumentObjectX::DocumentObjectX() { TypeCode = ObjectType::Document; }

// Gives, for example, "%MODEL%plan.htm,Intro". No separator is inserted, so Directory must end
// with its own.
std::string DocumentObjectX::FileLine() const {
  std::string line = DirectoryToken(Directory, false) + FileName;
  if (!StartPage.empty()) line += "," + StartPage;
  return line;
}

std::string DocumentObjectX::DisplayLine() const { return DisplaySettings + (IndexIcon ? "  #IndexIcon" : ""); }

void DocumentObjectX::TextOut() {
  // A deleted document must leave no trace, so this comes before the base text is written.
  if (ShortName == engine::kReferenceDeleted) return;
  BasicObject::TextOut();
  engine::ModelTextOut& out = engine::Output();
  out.WriteLine(FileLine());
  out.WriteLine(DisplayLine());
  out.WriteLine("");
}

void DocumentObjectX::TextIn() {
  BasicObject::TextIn();
  engine::ModelTextIn& in = engine::Input();
  std::string file = in.ReadLine();
  engine::LogLine("DOC filename " + file);
  // The first comma ends the file name, so a start page may itself contain commas. It is cut off
  // before the directory token is resolved.
  std::size_t comma = file.find(',');
  if (comma != std::string::npos) {
    StartPage = file.substr(comma + 1);
    file.resize(comma);
  }
  ReadDirectoryToken(file, Directory, FileName);

  std::string display = in.ReadLine();
  std::size_t mark = display.find("#IndexIcon");
  if (mark != std::string::npos) {
    IndexIcon = true;
    display.resize(mark);
  }
  // Also removes the two blanks that DisplayLine puts before the mark.
  DisplaySettings = TrimBlanks(display);
  // The mode is not stored but derived from the extension, put in upper case so that ".htm" and
  // ".HTM" agree.
  Subtype = engine::DocumentModeOf(UpperCase(ExtractFileExt(FileName)));
  engine::LogLine("Document " + Directory + FileName);
  engine::LogLine("start page " + StartPage);
  engine::LogLine("mode " + IntToStr(Subtype));
}

// The document's own file comes first, then projects that hold it in their views and screens that
// hold it in their variables.
void DocumentObjectX::ListXref(engine::ListSink& sink) {
  sink.Clear();
  sink.Add(Directory + FileName, 11, this);
  for (BasicObject* p : engine::ObjectsOfType(ObjectType::Project))
    if (ListHolds(p->ViewsNode, this)) sink.Add(p->ShortName, 12, p);
  for (BasicObject* s : engine::ObjectsOfType(ObjectType::Screen))
    if (ListHolds(s->VariablesNode, this)) sink.Add(s->ShortName, 9, s);
}

// The measurements are ignored; the call only logs and marks the view as open.
void DocumentObject::SetSize(double, double, double, double) {
  GlobalTracer->SendString("SetSize", ShortName);
  ViewOpen = 1;
}

void DocumentObject::Specify() {
  switch (Subtype) {
    case DocumentMode::Web:
    case DocumentMode::Report:
    case DocumentMode::Chalkboard: break;  // the dialogs of the documents subsystem
    // A mode without a case above ends in this message, so a new mode needs its own case.
    default: engine::ShowMessage(kUnknownDocumentModeMessage); break;
  }
}

namespace {
// Null until a maker is set; plain DocumentObject instances are made meanwhile.
BasicObject* (*documentClass)() = nullptr;
}

void SetDocumentClass(BasicObject* (*make)()) { documentClass = make; }

void RegisterDocumentClass() {
  // The maker is looked up at each creation, so SetDocumentClass may be called before or after
  // this.
  engine::RegisterObjectClass(
      ObjectType::Document,
      engine::ObjectClass{
          []() -> BasicObject* { return documentClass != nullptr ? documentClass() : new DocumentObject(); }, {}});
  // A document shows its index icon when its IndexIcon is set.
  class DocumentIndexIcons : public engine::DocumentIndexIconHost {
   public:
    bool ShowsIndexIcon(const BasicObject& d) override {
      // An object of another class fails the cast and shows no icon.
      const auto* doc = dynamic_cast<const DocumentObjectX*>(&d);
      return doc != nullptr && doc->IndexIcon;
    }
  };
  // Static because the host is registered by address and must outlive this call.
  static DocumentIndexIcons icons;
  engine::SetDocumentIndexIconHost(&icons);
}

}  // namespace qx::shell
