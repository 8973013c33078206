// Documents and spreadsheets without a window: their records, directory
// tokens and modes.
#include <gtest/gtest.h>

#include "engine/directories.h"
#include "shell/document_objects/document_object.h"
#include "shell/document_objects/spreadsheet.h"
#include "shell/startup/startup.h"
#include "tests/engine/engine_fixture.h"

namespace qx::shell {
namespace {

namespace ObjectType = engine::ObjectType;

// Fixture that turns record text into document or spreadsheet objects through Read and compares
// their fields, and the text Written gives back, with what is expected. Folder tokens resolve
// against the three engine directories set here, so the expected paths hold only for these values.
class DocTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // CreateObject is asked for both types by the tests and its result is used unchecked, so both
    // classes are registered before any test body runs.
    RegisterDocumentClass();
    RegisterSpreadsheetClass();
    engine::ModelDirectory = "/apps/macro/";
    engine::HelpDirectory = "/opt/quorlix/help/";
    engine::ProgramDirectory = "/opt/quorlix/";
    // Features is shared state that SpreadsheetRecords changes. Clearing it before and after each
    // test keeps the Subtype of a new spreadsheet from depending on test order.
    Features = {};
  }
  void TearDown() override {
    Features = {};
    EngineTest::TearDown();
  }
  template <class T>
  T* Read(std::int32_t type, const std::string& text) {
    // The cast is unchecked, so T must fit the class registered for this type number.
    auto* d = static_cast<T*>(engine::CreateObject(type));
    ReadInto(*d, text);
    return d;
  }
};

TEST_F(DocTest, DocumentRecords) {
  struct Case {
    const char* file;
    const char* display;
    const char* dir;
    const char* name;
    const char* start;
    int mode;
    bool icon;
    const char* settings;
    const char* fileBack;  // nullptr: as read
  } cases[] = {
      {"%model%intro.htm,page2.htm", "", "/apps/macro/", "intro.htm", "page2.htm", 1, false, "", "%MODEL%intro.htm,page2.htm"},
      {"%MODEL%notes.rtf", "Arial,12  #IndexIcon", "/apps/macro/", "notes.rtf", "", 4, true, "Arial,12", nullptr},
      {"%HELP%pic.png", "  Georgia  ", "/opt/quorlix/help/", "pic.png", "", 5, false, "Georgia", "%HELP%pic.png"},
      {"%Program%steps.QXD", "#IndexIcon", "/opt/quorlix/", "steps.QXD", "", 2, true, "", "%PROGRAM%steps.QXD"},
      {"elsewhere/page.htm", "", "", "elsewhere/page.htm", "", 1, false, "", nullptr},
  };
  // In the first case "%model%intro.htm,page2.htm" splits into folder "/apps/macro/", file
  // "intro.htm" and start page "page2.htm", and is written back with the token in capitals. The
  // last case has no token, so the whole path stays in FileName and Directory is empty.
  for (const Case& c : cases) {
    const std::string head = "Doc\r\nhelp.htm\r\n";
    auto* d = Read<DocumentObjectX>(ObjectType::Document, head + c.file + "\r\n" + c.display + "\r\n\r\n");
    EXPECT_EQ(d->Directory, c.dir) << c.file;
    EXPECT_EQ(d->FileName, c.name) << c.file;
    EXPECT_EQ(d->StartPage, c.start) << c.file;
    EXPECT_EQ(d->Subtype, c.mode) << c.file;
    EXPECT_EQ(d->IndexIcon, c.icon) << c.file;
    EXPECT_EQ(d->DisplaySettings, c.settings) << c.file;
    // The marker is written after two spaces even when the settings are empty, so "#IndexIcon"
    // comes back as "  #IndexIcon", while the blanks around "Georgia" are dropped.
    const std::string display = std::string(c.settings) + (c.icon ? "  #IndexIcon" : "");
    EXPECT_EQ(Written(*d),
              "\r\nDOCUMENT\r\n" + head + (c.fileBack ? c.fileBack : c.file) + "\r\n" + display + "\r\n\r\n");
  }
}

TEST_F(DocTest, ModesWithoutAWindow) {
  auto* d = static_cast<DocumentObject*>(engine::CreateObject(ObjectType::Document));
  for (int mode : {2, 3, 1, 4, 5}) {
    // Without this, the error from mode 3 would still be listed when mode 1 is expected to stay
    // silent.
    host.Messages.clear();
    d->Subtype = mode;
    d->Specify();
    if (mode == 2 || mode == 3) {
      EXPECT_EQ(host.Messages, std::vector<std::string>{"Error:  document mode unknown."}) << mode;
    } else {
      EXPECT_TRUE(host.Messages.empty()) << mode;
    }
  }
  // The value 0.3 differs from the 0 passed to SetSize, so finding it unchanged in l shows that
  // GetSize wrote nothing there.
  double l = 0.3, t = 0.3, r = 0.3, b = 0.3;
  d->SetSize(0, 0, 1, 1);
  EXPECT_EQ(d->ViewOpen, 1);
  d->GetSize(l, t, r, b);
  EXPECT_DOUBLE_EQ(l, 0.3);
  d->FreeMemory();
  EXPECT_EQ(d->ViewOpen, 0);
}

TEST_F(DocTest, DirectoryTokens) {
  // With both directories equal, either token would fit, and only the order of the checks decides.
  engine::HelpDirectory = engine::ModelDirectory;
  auto* d = static_cast<DocumentObjectX*>(engine::CreateObject(ObjectType::Document));
  d->Directory = engine::ModelDirectory;
  d->FileName = "a.htm";
  EXPECT_EQ(d->FileLine(), "%MODEL%a.htm");  // model before help

  // Documents compare exactly, spreadsheets without regard to case.
  EXPECT_EQ(DirectoryToken("/APPS/MACRO/", false), "/APPS/MACRO/");
  EXPECT_EQ(DirectoryToken("/APPS/MACRO/", true), "%MODEL%");
}

TEST_F(DocTest, SpreadsheetRecords) {
  auto* s = Read<SpreadObjectX>(ObjectType::Spreadsheet, "Sheet\r\n\r\n%model%data.xls\r\n\r\n");
  EXPECT_EQ(s->Directory, "/apps/macro/");
  EXPECT_EQ(s->FileName, "data.xls");
  EXPECT_EQ(Written(*s), "\r\nSPREADSHEET\r\nSheet\r\n\r\n%MODEL%data.xls\r\n\r\n");
  EXPECT_EQ(s->Subtype, 2);

  // Another folder: written in one string, read back as a file name alone.
  s->Directory = "/data/";
  s->FileName = "x.xls";
  const std::string out = Written(*s);
  EXPECT_EQ(out, "\r\nSPREADSHEET\r\nSheet\r\n\r\n/data/x.xls\r\n\r\n");
  // Written begins with an empty line and the type keyword, which the text given to Read does not
  // have, so that head is cut off first.
  auto* back = Read<SpreadObjectX>(ObjectType::Spreadsheet, out.substr(std::string("\r\nSPREADSHEET\r\n").size()));
  EXPECT_EQ(back->Directory, "");
  EXPECT_EQ(back->FileName, "/data/x.xls");
  EXPECT_EQ(Written(*back), out);

  // The index counts from zero, so feature 13 is element 12. It is set before CreateObject because
  // the new object's Subtype is what it changes, from 2 to 1.
  Features[12] = true;  // "13 - Spreadsheet 1"
  EXPECT_EQ(static_cast<SpreadObjectX*>(engine::CreateObject(ObjectType::Spreadsheet))->Subtype, 1);
}

TEST_F(DocTest, SpreadsheetFileDialogPathSplit) {
  std::string dir, name;
  SplitSpreadsheetPath("/apps/macro/data.xls", dir, name);
  EXPECT_EQ(dir, "/apps/macro/");
  EXPECT_EQ(name, "data.xls");
  SplitSpreadsheetPath("data.xls", dir, name);
  // A bare name gives "/" as its folder, not an empty string, and replaces what the first call
  // left in dir.
  EXPECT_EQ(dir, "/");
  EXPECT_EQ(name, "data.xls");
}

}  // namespace
}  // namespace qx::shell
