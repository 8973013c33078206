/*
 * Exercises how component properties are turned into text or blobs, stored, and put back. The test
 * controls publish their properties as TPropInfo records whose getters and setters the code under
 * test calls, so nothing reaches their fields by name alone. Destroying a form whose ToxPersist
 * was loaded writes its values to a file, and Loaded queues a restore that runs at
 * ProcessQueuedCalls; most round trips here destroy one form and build a second with the same
 * names. The fixture gives each test its own configuration directory and collects logged errors
 * and message boxes in vectors.
 */
#include "skin/property_persistence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/component_stream.h"
#include "platform/core/file_replacement.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"

namespace qx {
namespace {

// A list box as the favourites window has it: its lines are a string list of
// class "TListBoxStrings".
class TTestListBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TTestListBox"; }
  TPersistentStrings Items{"TListBoxStrings"};
};

// A label with a font, a picture and a glyph of its own.
class TTestLabel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TTestLabel"; }
  TPersistentFont Font;
  TPersistentPicture Picture;
  TPersistentGraphic Glyph{"TBitmap"};
};

// The order must match the name list registered for Align, because values travel as ordinals:
// alBottom is 2 and is written as the third name.
enum TTestAlign { alNone, alTop, alBottom };

// Offers one property of each kind that ValueTexts converts: integers with and without named
// values, a character, an enumeration, a set, a string and a reference to another component.
class TTestPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TTestPanel"; }
  TColor Color = clBtnFace;
  int Cursor = 0;
  int Tag = 0;
  char Accel = 'a';
  // Holds a TTestAlign ordinal as a plain int, so the setter can store the 64-bit value with one
  // cast.
  int Align = alNone;
  // Bit mask in which bit n stands for the nth name of TAnchors: 0b101 reads back as
  // [akLeft,akRight].
  std::int64_t Anchors = 0;
  std::string Hint;
  // Refers to another component without owning it; null is written as an empty text.
  TComponent* Buddy = nullptr;
};

// Builds the record for a property held as an ordinal. The typed accessors are wrapped in lambdas
// that cast TPersistent down to TTestPanel without a check, so the result may be registered for
// TTestPanel or its descendants only.
TPropInfo Ord(const char* name, TTypeInfo type, std::function<std::int64_t(const TTestPanel&)> get,
              std::function<void(TTestPanel&, std::int64_t)> set) {
  TPropInfo p;
  p.Name = name;
  p.Type = std::move(type);
  // Captured by value, because the registered record outlives this call and its parameters.
  p.GetOrd = [get](const TPersistent& o) { return get(static_cast<const TTestPanel&>(o)); };
  p.SetOrd = [set](TPersistent& o, std::int64_t v) { set(static_cast<TTestPanel&>(o), v); };
  return p;
}

// Publishes the three test controls. It runs from SetUp, so the same names are registered again
// for each test within one process. The basic classes go first because the registrations below
// name TWinControl as their parent.
void RegisterTestClasses() {
  RegisterBasicClasses();
  TPropInfo items;
  items.Name = "Items";
  // The declared type is TStrings, while the object itself reports TListBoxStrings. The blob
  // carries the object's own class name, not this one.
  items.Type = {TTypeKind::Class, "TStrings", {}, "TStrings"};
  items.GetObj = [](const TPersistent& o) -> TPersistent* {
    // The getter is handed a const object but must return a mutable pointer, since a restore fills
    // the same object in place; hence the const_cast. No SetObj is given because the list itself
    // is not replaced.
    return &const_cast<TTestListBox&>(static_cast<const TTestListBox&>(o)).Items;
  };
  RegisterPublishedClass("TTestListBox", "TWinControl", {items});

  // Takes a plain function pointer, which the lambdas below convert to because they capture
  // nothing.
  auto object = [](const char* name, const char* cls, TPersistent* (*get)(TTestLabel&)) {
    TPropInfo p;
    p.Name = name;
    p.Type = {TTypeKind::Class, cls, {}, cls};
    p.GetObj = [get](const TPersistent& o) { return get(const_cast<TTestLabel&>(static_cast<const TTestLabel&>(o))); };
    return p;
  };
  RegisterPublishedClass("TTestLabel", "TWinControl",
                         {object("Font", "TFont", [](TTestLabel& l) -> TPersistent* { return &l.Font; }),
                          object("Picture", "TPicture", [](TTestLabel& l) -> TPersistent* { return &l.Picture; }),
                          object("Glyph", "TBitmap", [](TTestLabel& l) -> TPersistent* { return &l.Glyph; })});

  using K = TTypeKind;
  std::vector<TPropInfo> props = {
      Ord("Color", {K::Integer, "TColor", {}, {}}, [](auto& p) { return p.Color; }, [](auto& p, auto v) { p.Color = static_cast<TColor>(v); }),
      Ord("Cursor", {K::Integer, "TCursor", {}, {}}, [](auto& p) { return p.Cursor; }, [](auto& p, auto v) { p.Cursor = static_cast<int>(v); }),
      Ord("Tag", {K::Integer, "Integer", {}, {}}, [](auto& p) { return p.Tag; }, [](auto& p, auto v) { p.Tag = static_cast<int>(v); }),
      Ord("Accel", {K::Char, "Char", {}, {}}, [](auto& p) { return p.Accel; }, [](auto& p, auto v) { p.Accel = static_cast<char>(v); }),
      Ord("Align", {K::Enumeration, "TAlign", {"alNone", "alTop", "alBottom"}, {}}, [](auto& p) { return p.Align; },
          [](auto& p, auto v) { p.Align = static_cast<int>(v); }),
      Ord("Anchors", {K::Set, "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, {}}, [](auto& p) { return p.Anchors; },
          [](auto& p, auto v) { p.Anchors = v; }),
  };
  TPropInfo hint;
  hint.Name = "Hint";
  hint.Type = {K::String, "string", {}, {}};
  hint.GetStr = [](const TPersistent& o) { return static_cast<const TTestPanel&>(o).Hint; };
  hint.SetStr = [](TPersistent& o, const std::string& v) { static_cast<TTestPanel&>(o).Hint = v; };
  props.push_back(hint);
  TPropInfo buddy;
  buddy.Name = "Buddy";
  buddy.Type = {K::Class, "TTestPanel", {}, "TTestPanel"};
  buddy.GetObj = [](const TPersistent& o) -> TPersistent* { return static_cast<const TTestPanel&>(o).Buddy; };
  // A null v clears the reference. The dynamic_cast also yields null for an object that is not a
  // component, so Buddy can't end up pointing at one.
  buddy.SetObj = [](TPersistent& o, TPersistent* v) { static_cast<TTestPanel&>(o).Buddy = dynamic_cast<TComponent*>(v); };
  props.push_back(buddy);
  RegisterPublishedClass("TTestPanel", "TWinControl", props);
}

// The favourites window as its resource builds it.
struct FavouritesForm {
  // Fields of the line are separated by semicolons and counted from 0: field 0 names the
  // component, 1 the property, 3 the stored value, and a 1 in field 6 keeps the value from being
  // saved. The names and the line must be in place before Loaded, which ends the setup and queues
  // the restore.
  explicit FavouritesForm(const std::string& line = "ListBox1;Items;101;ListBox1_Items;;1;0;0;;") {
    form = new TCustomForm(nullptr);
    form->SetName("Doc1FavForm");
    list = new TTestListBox(form);
    list->SetName("ListBox1");
    list->SetParent(form);
    persist = new ToxPersist(form);
    persist->SetName("oxPersist1");
    persist->Items.Add(line);
    persist->Loaded();
  }
  // Deleting the form is also what saves the properties, so tests put the struct in an inner scope
  // and read the file after it. The list and the ToxPersist go with the form that owns them.
  ~FavouritesForm() { delete form; }
  TCustomForm* form;
  TTestListBox* list;
  ToxPersist* persist;
};

// Holds what every test here shares: the directory, and what the two hooks have received.
class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir = std::filesystem::temp_directory_path() / ("persist_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    ::setenv("QX_CONFIG_DIR", (dir.string() + "/").c_str(), 1);
    // Both hooks are static and capture this fixture, so TearDown has to clear them before the
    // fixture is gone.
    ToxPersist::LogError = [this](const std::string& s) { log.push_back(s); };
    ToxPersist::ShowExceptBox = [this](const std::string& s) { boxes.push_back(s); };
  }
  void TearDown() override {
    // A test may end with a restore still queued, as those that only call Save and Restore do.
    // Running the queue while the hooks and the directory still exist keeps such calls out of the
    // next test.
    ToxPersist::ProcessQueuedCalls();
    ToxPersist::LogError = nullptr;
    ToxPersist::ShowExceptBox = nullptr;
    ::unsetenv("QX_CONFIG_DIR");
    std::filesystem::remove_all(dir);
  }
  // Rebuilds the default file name, the program's own name plus .oxp in the configuration
  // directory, instead of asking a ToxPersist, as the one that wrote the file may be destroyed.
  std::string OxpPath() const { return ConfigDir() + ExtractFileName(ProgramFileName()) + ".oxp"; }
  // Loads the file afresh and opens the key made of the form's name and the ToxPersist's name. A
  // test that uses it must therefore name them Doc1FavForm and oxPersist1.
  ToxRegFile StoredValues() const {
    ToxRegFile store;
    store.LoadFromFile(OxpPath());
    store.OpenKey("Doc1FavForm\\oxPersist1");
    return store;
  }
  std::filesystem::path dir;
  std::vector<std::string> log, boxes;
};

TEST_F(PersistenceTest, FavouritesSurviveDestroyAndRecreate) {
  {
    FavouritesForm f;
    ToxPersist::ProcessQueuedCalls();  // nothing stored yet
    EXPECT_EQ(f.list->Items.Lines.Count(), 0);
    f.list->Items.Lines.Add("http://a.example/");
    f.list->Items.Lines.Add("Model notes");
  }
  ASSERT_TRUE(FileExists(OxpPath()));
  const ToxRegFile stored = StoredValues();
  const std::string blob = stored.FindValue("ListBox1_Items")->Data;
  // Sixteen bytes cover the 15 letters of the class name and the first zero of its padding. The
  // zero is appended as a string of its own because a literal converted to std::string ends at its
  // first zero.
  EXPECT_EQ(blob.substr(0, 16), "TListBoxStrings" + std::string(1, '\0'));
  // The padded name takes bytes 0 to 31, so the "03" mark starts at 32 and the stream's TPF0
  // signature at 34.
  EXPECT_EQ(blob.substr(32, 6), "03TPF0");

  FavouritesForm again;
  // The restore waits for the queued call, after the creation has finished.
  EXPECT_EQ(again.list->Items.Lines.Count(), 0);
  ToxPersist::ProcessQueuedCalls();
  EXPECT_EQ(again.list->Items.Lines.Lines(), (std::vector<std::string>{"http://a.example/", "Model notes"}));
}

TEST_F(PersistenceTest, AnEmptyListIsStoredAsEmptyAndClearsOnRestore) {
  { FavouritesForm f; }
  const std::string blob = StoredValues().FindValue("ListBox1_Items")->Data;
  // EMPTY and 27 zeros fill the same 32 bytes as a class name would, and no stream follows the
  // "03".
  EXPECT_EQ(blob, "EMPTY" + std::string(27, '\0') + "03");
  FavouritesForm again;
  // Added after creation but before the queue runs, so the restore has something to clear. An
  // empty stored list has to replace the current lines, not be skipped.
  again.list->Items.Lines.Add("stale");
  ToxPersist::ProcessQueuedCalls();
  EXPECT_EQ(again.list->Items.Lines.Count(), 0);
}

// Pins the format against a blob built by hand. The bytes before the names are their lengths: \x08
// for the 8 letters of TCarrier, \x12 for the 18 of Persistent.Strings, \x05 and \x04 for the two
// lines. The zeros at the end close the list, the properties and the child components.
TEST_F(PersistenceTest, ListBoxBlobReadAndWrittenByteForByte) {
  // A list box's lines as the stream lays them out: the class name padded to
  // 32 bytes, "03", then the carrier with its "Persistent.Strings" list.
  const std::string blob = std::string("TListBoxStrings") + std::string(17, '\0') + "03" + "TPF0" + "\x08TCarrier" +
                           std::string(1, '\0') + "\x12Persistent.Strings" + "\x01" + "\x06\x05" + "alpha" + "\x06\x04" +
                           "beta" + std::string(3, '\0');
  TPersistentStrings lines("TListBoxStrings");
  lines.Lines.Add("old");
  ReadObjectBlob(lines, blob);
  EXPECT_EQ(lines.Lines.Lines(), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(WriteObjectBlob(&lines), blob);

  // Another class name, or a broken signature, leaves the list alone.
  TPersistentStrings other("TMemoStrings");
  other.Lines.Add("keep");
  ReadObjectBlob(other, blob);
  std::string badSignature = blob;
  // Index 34 is the T of TPF0, after 32 bytes of name and the two of "03".
  badSignature[34] = 'X';
  ReadObjectBlob(lines, badSignature);
  EXPECT_EQ(other.Lines.Lines(), std::vector<std::string>{"keep"});
  EXPECT_EQ(lines.Lines.Count(), 2);
  // A stream cut short raises and changes nothing.
  EXPECT_THROW(ReadObjectBlob(lines, blob.substr(0, blob.size() - 8)), EComponentStreamError);
  // The cut leaves only the tag byte of the second string. A reader that filled the list as it
  // went would have left alpha alone, so the lines may be replaced only once the whole stream has
  // been read.
  EXPECT_EQ(lines.Lines.Count(), 2);
  // No object at all gives an empty string, unlike an empty object, which gives the 34-byte EMPTY
  // blob.
  EXPECT_EQ(WriteObjectBlob(nullptr), "");
}

TEST_F(PersistenceTest, FormLinesAndLinesThatAreNotSaved) {
  // Field 0 holds the form's own name here and reads back as (TForm), so the line no longer
  // depends on what the form is called.
  FavouritesForm f("Doc1FavForm;Caption;;Title");
  f.persist->Items.Add("ListBox1;Items;;NoSave;;;1");
  EXPECT_EQ(f.persist->Items[0], "(TForm);Caption;;Title");
  f.form->Caption = "Favourites";
  f.list->Items.Lines.Add("x");
  f.persist->Save();
  ToxRegFile stored = StoredValues();
  EXPECT_EQ(stored.ReadString("Title"), "Favourites");
  EXPECT_FALSE(stored.ValueExists("NoSave"));

  // A field 6 "1" line is still restored when the value is there.
  const std::string blob = WriteObjectBlob(&f.list->Items);
  // Puts the value into the file by hand, since Save has just left it out.
  stored.WriteBinaryData("NoSave", blob.data(), blob.size());
  stored.SaveToFile(OxpPath());
  // Both properties are cleared so that only the restore can bring them back.
  f.list->Items.Lines.Clear();
  f.form->Caption.clear();
  f.persist->Restore();
  EXPECT_EQ(f.form->Caption, "Favourites");
  EXPECT_EQ(f.list->Items.Lines.Lines(), std::vector<std::string>{"x"});
}

// Converts single values in both directions with no file involved: each case writes a text into a
// property and compares the text read back.
TEST_F(PersistenceTest, ValueTexts) {
  TCustomForm form(nullptr);
  auto* panel = new TTestPanel(&form);
  panel->SetName("Panel1");
  auto* other = new TTestPanel(&form);
  other->SetName("Panel2");
  auto* list = new TTestListBox(&form);
  list->SetName("List");
  struct Case {
    const char* prop;
    std::string text;       // restored from
    std::string expected;   // the property's text afterwards
  };
  panel->Tag = 7;
  panel->Align = alTop;
  panel->Anchors = 0b101;
  panel->Color = clRed;
  // Cursor, Accel and Hint have one case each, so the loop below does not reset them.
  panel->Cursor = -12;
  panel->Buddy = other;
  // A colour is written by name when it has one: 255 is the value of clRed and reads back as such,
  // while 12345 has no name and stays a number. In the cases marked as no change, the expected
  // text is the start value set in the loop.
  const Case cases[] = {
      {"Color", "clBlue", "clBlue"},
      {"Color", "255", "clRed"},
      {"Color", "12345", "12345"},
      {"Cursor", "crHandPoint", "crHandPoint"},
      {"Tag", "", "7"},          // an empty text changes nothing
      {"Tag", "abc", "0"},       // not a number: 0
      {"Tag", "-3", "-3"},
      {"Accel", "Zed", "Z"},
      {"Align", "alBottom", "alBottom"},
      {"Align", "alSideways", "alTop"},  // not a value: no change
      {"Anchors", "[akTop,akBottom]", "[akTop,akBottom]"},
      {"Anchors", "[]", "[]"},           // built from empty
      {"Anchors", "akLeft", "[akLeft,akRight]"},  // no bracket: no change
      {"Hint", "some text", "some text"},
      {"Buddy", "Panel1", "Panel1"},
      {"Buddy", "Nobody", ""},  // not found: cleared
      {"Buddy", "List", ""},    // not of the property's class: cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + " <- " + c.text);
    // Start values are set again for every case, so that no result depends on the case before it.
    panel->Tag = 7;
    panel->Align = alTop;
    panel->Anchors = 0b101;
    panel->Color = clRed;
    panel->Buddy = other;
    const TPropInfo* p = GetPropInfo(*panel, c.prop);
    // A misspelt property name stops the test here instead of dereferencing null below.
    ASSERT_NE(p, nullptr);
    ToxPersist::TextToProperty(*panel, *p, c.text);
    EXPECT_EQ(ToxPersist::PropertyToText(*panel, *p), c.expected);
  }
}

// Covers the Parent and Bounds lines, which store the parent's name and the four numbers of the
// position as text.
TEST_F(PersistenceTest, ParentAndBounds) {
  TCustomForm form(nullptr);
  form.SetName("Form1");
  auto* outer = new TTestPanel(&form);
  outer->SetName("Outer");
  outer->SetParent(&form);
  auto* inner = new TTestPanel(&form);
  inner->SetName("Inner");
  inner->SetParent(outer);
  auto* persist = new ToxPersist(&form);
  persist->SetName("P");
  persist->Items.Add("Outer;Parent;;OuterParent");
  persist->Items.Add("Outer;Bounds;;OuterBounds");
  // Four different numbers, so that a swapped pair would show in the stored 1;2;30;40.
  outer->SetBounds(1, 2, 30, 40);
  persist->Save();
  ToxRegFile store;
  store.LoadFromFile(persist->OxpFileName());
  store.OpenKey("Form1\\P");
  EXPECT_EQ(store.ReadString("OuterParent"), "Form1");
  EXPECT_EQ(store.ReadString("OuterBounds"), "1;2;30;40");

  // A tampered file: the panel under itself or under its own child, and a
  // width that is no number.
  for (const char* parent : {"Outer", "Inner"}) {
    SCOPED_TRACE(parent);
    store.WriteString("OuterParent", parent);
    store.WriteString("OuterBounds", "5;6;wide;8");
    store.SaveToFile(persist->OxpFileName());
    persist->Restore();
    // Taking either name would put the panel inside itself, directly or through its child, so the
    // old parent has to stay.
    EXPECT_EQ(outer->Parent(), &form);
    EXPECT_EQ(inner->Parent(), outer);
    // Each number is taken on its own: 5 and 8 are applied, and the width keeps its 30 because
    // "wide" is not a number.
    EXPECT_EQ(outer->Left(), 5);
    EXPECT_EQ(outer->Width(), 30);
    EXPECT_EQ(outer->Height(), 8);
  }
}

TEST_F(PersistenceTest, AFailedSaveAtDestroyIsLoggedNotRaised) {
  {
    FavouritesForm f;
    f.list->Items.Lines.Add("x");
    // The file cannot be written (no temporary file can be made beside it).
    SetFileWriteFault([](FileWriteStep step, const std::string&) { return step == FileWriteStep::Create ? EACCES : 0; });
  }  // must not throw out of the form's destruction
  // The fault hook is global and would make later saves fail too. It is removed before the
  // assertion below, which can leave the test early.
  SetFileWriteFault(nullptr);
  // Asserted, not expected, because the next line reads log[0].
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Saving the properties failed"), std::string::npos);
}

// The damaged line comes first and the caption second, so a restored caption proves that the loop
// went on after the failure.
TEST_F(PersistenceTest, ADamagedBlobShowsExceptAndTheRestGoesOn) {
  FavouritesForm f;
  // Added after Loaded, yet still restored, because the queued call reads the lines only when it
  // runs.
  f.persist->Items.Add("(TForm);Caption;;Title");
  ToxRegFile store;
  store.OpenKey("Doc1FavForm\\oxPersist1");
  // The stream stops right after the carrier's class name, before any property.
  const std::string broken = std::string("TListBoxStrings") + std::string(17, '\0') + "03TPF0\x08TCarrier";
  store.WriteBinaryData("ListBox1_Items", broken.data(), broken.size());
  store.WriteString("Title", "Restored");
  store.SaveToFile(OxpPath());
  ToxPersist::ProcessQueuedCalls();
  EXPECT_EQ(boxes, std::vector<std::string>{"except"});
  EXPECT_EQ(f.form->Caption, "Restored");
}

TEST_F(PersistenceTest, OptionsEventsAndNames) {
  TCustomForm form(nullptr);
  TComponent plain(nullptr);
  // Its owner is not a form, so of all the option bits only the automatic file name and key remain
  // set.
  ToxPersist onPlain(&plain);
  onPlain.SetOptions(15);
  EXPECT_EQ(onPlain.Options(), unsigned(oxpAutoFileName | oxpAutoRegKey));
  auto* p = new ToxPersist(&form);
  // Outer backslashes are dropped and the doubled one becomes single.
  p->SetRegistryKey("\\Software\\\\Quorlix\\");
  EXPECT_EQ(p->RegistryKey(), "Software\\Quorlix");
  EXPECT_EQ(p->FormKey(), "Form\\");  // unnamed form: class name without its first letter
  int after = 0;
  // Cancelling ends the restore before AfterLoad, so the counter stays at 0.
  p->BeforeLoad = [](ToxPersist&, bool& cancel) { cancel = true; };
  p->AfterLoad = [&](ToxPersist&) { ++after; };
  p->Restore();
  EXPECT_EQ(after, 0);
  p->BeforeLoad = nullptr;
  p->Restore();  // no file: nothing restored, AfterLoad still fires
  EXPECT_EQ(after, 1);
  // Switching auto-save off puts the form's own handler back.
  int own = 0;
  // Assigned before Loaded, which hooks the form's OnDestroy for auto-save; the handler found
  // there has to come back once auto-save is off.
  form.OnDestroy = [&](TComponent*) { ++own; };
  p->SetOptions(15);
  p->Loaded();
  // Sets every option used here except auto-save.
  p->SetOptions(oxpAutoLoad | oxpAutoFileName | oxpAutoRegKey);
  form.OnDestroy(&form);
  EXPECT_EQ(own, 1);
  form.OnDestroy = nullptr;  // the form outlives the counter
}

// An ini file takes only values that have a text form. The caption is kept, while the string list
// would be a blob and is left out.
TEST_F(PersistenceTest, IniStorageKeepsTextsAndSkipsBlobs) {
  FavouritesForm f("(TForm);Caption;;Title");
  f.persist->Items.Add("ListBox1;Items;;Lines");
  // Chosen before the explicit Save, so that call already writes the ini file.
  f.persist->StorageType = oxpIniFile;
  f.form->Caption = "Saved";
  f.list->Items.Lines.Add("x");
  f.persist->Save();
  // The key path that the .oxp file opens serves as the section name here.
  ToxIniFile ini(f.persist->IniFileName());
  EXPECT_EQ(ini.ReadString("Doc1FavForm\\oxPersist1", "Title", "?"), "Saved");
  EXPECT_FALSE(ini.ValueExists("Doc1FavForm\\oxPersist1", "Lines"));
  f.form->Caption = "changed";
  f.persist->Restore();
  EXPECT_EQ(f.form->Caption, "Saved");
}

// A tiny file of each kind, enough for its class to be known.
std::string IconBytes() { return std::string("\0\0\1\0\1\0", 6) + std::string(40, '\x11'); }
// The first eight bytes are the PNG signature. The filler after it is no image data, so these
// bytes can be stored and recognised but not decoded.
std::string PngBytes() { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(30, '\x22'); }

TEST_F(PersistenceTest, FontsPicturesAndGraphicsSurviveDestroyAndRecreate) {
  // Used for both forms, so the second looks up its values under the names the first stored them
  // with.
  auto make = [](TCustomForm& form) {
    auto* label = new TTestLabel(&form);
    label->SetName("Label1");
    auto* persist = new ToxPersist(&form);
    persist->SetName("oxPersist1");
    persist->Items.Add("Label1;Font;102;Label1_Font;;;0;1;");
    persist->Items.Add("Label1;Picture;103;Label1_Picture;;;0;1;");
    persist->Items.Add("Label1;Glyph;103;Label1_Glyph;;;0;1;");
    // A dotted path reaches into the font object. It is stored as plain text next to the font's
    // blob.
    persist->Items.Add("Label1;Font.Size;;Label1_Size;;;0;0;");
    persist->Loaded();
    return label;
  };
  {
    TCustomForm form(nullptr);
    form.SetName("Doc1FavForm");
    TTestLabel* label = make(form);
    label->Font.Name = "Georgia";
    label->Font.Height = -16;
    label->Font.Style = 1 | 4;  // bold, underlined
    label->Font.Color = clNavy;
    label->Picture.SetGraphic("TIcon", IconBytes());
    label->Glyph.SetData(std::string("BM", 2) + std::string(40, '\x33'));
  }
  const ToxRegFile stored = StoredValues();
  // The font's blob names its class; its properties are the stream's, its
  // colour by name and its size not again beside its height.
  const std::string font = stored.FindValue("Label1_Font")->Data;
  EXPECT_EQ(font.substr(0, 6), std::string("TFont\0", 6));
  // Skips the 32-byte name and the "03", since the reader expects to start at TPF0.
  const TStreamObject carrier = ReadComponentStream(std::string_view(font).substr(34));
  std::vector<std::string> names;
  for (const TStreamProperty& p : carrier.Properties) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Persistent.Charset", "Persistent.Color", "Persistent.Height",
                                             "Persistent.Name", "Persistent.Pitch", "Persistent.Style"}));
  EXPECT_EQ(carrier.Properties[1].Value, TStreamValue::Ident("clNavy"));
  // Derived from the height at 96 pixels per inch: 16 x 72 / 96 = 12.
  EXPECT_EQ(stored.ReadString("Label1_Size"), "12");
  // The picture's blob: its graphic's class as a short string, then the file.
  const std::string picture = stored.FindValue("Label1_Picture")->Data;
  EXPECT_EQ(picture.substr(0, 9), std::string("TPicture\0", 9));
  const TStreamObject pictureCarrier = ReadComponentStream(std::string_view(picture).substr(34));
  ASSERT_EQ(pictureCarrier.Properties.size(), 1u);
  EXPECT_EQ(pictureCarrier.Properties[0].Name, "Persistent.Data");
  // \x05 is the length of TIcon; the file's bytes follow unchanged.
  EXPECT_EQ(pictureCarrier.Properties[0].Value.Text, "\x05TIcon" + IconBytes());

  TCustomForm form(nullptr);
  form.SetName("Doc1FavForm");
  TTestLabel* label = make(form);
  int fontChanges = 0;
  // Set before the queue runs, so the count covers the restore alone.
  label->Font.OnChange = [&] { ++fontChanges; };
  ToxPersist::ProcessQueuedCalls();
  EXPECT_EQ(label->Font.Name, "Georgia");
  // The Font.Size line is restored after the font's blob, and its 12 has to lead back to the same
  // height.
  EXPECT_EQ(label->Font.Height, -16);
  EXPECT_EQ(label->Font.Style, 5u);
  EXPECT_EQ(label->Font.Color, clNavy);
  EXPECT_GT(fontChanges, 0);
  EXPECT_EQ(label->Picture.GraphicClass(), "TIcon");
  EXPECT_EQ(label->Picture.Data(), IconBytes());
  EXPECT_EQ(label->Glyph.Data().substr(0, 2), "BM");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PersistenceTest, PictureBlobsEmptyForeignAndDamaged) {
  TPersistentPicture picture;
  EXPECT_EQ(WriteObjectBlob(&picture), "EMPTY" + std::string(27, '\0') + "03");
  picture.SetGraphic("TPngImage", PngBytes());
  const std::string blob = WriteObjectBlob(&picture);

  // Read into another picture, and an empty blob clears it again.
  TPersistentPicture other;
  ReadObjectBlob(other, blob);
  EXPECT_EQ(other.GraphicClass(), "TPngImage");
  EXPECT_EQ(other.Data(), PngBytes());
  const TPersistentPicture none;
  ReadObjectBlob(other, WriteObjectBlob(&none));
  EXPECT_TRUE(other.Empty());
  TPersistentGraphic glyph("TIcon");
  glyph.SetData(IconBytes());
  // The blob names no class, so the same one clears a graphic as well as a picture.
  ReadObjectBlob(glyph, "EMPTY" + std::string(27, '\0') + "03");
  EXPECT_TRUE(glyph.Empty());

  // A graphic class no reader knows leaves the picture as it was; a class
  // name that runs past its data is a damaged stream.
  auto withData = [](const std::string& data) {
    // Copies the shape of a real picture's carrier, one binary Persistent.Data property, so that
    // only the bytes inside it are at fault.
    TStreamObject c;
    c.ClassName = "TCarrier";
    TStreamValue v;
    v.Tag = vaBinary;
    v.Text = data;
    c.Properties.push_back({"Persistent.Data", v});
    return "TPicture" + std::string(24, '\0') + "03" + WriteComponentStream(c);
  };
  ReadObjectBlob(picture, withData("\x08TUnknown" + PngBytes()));
  EXPECT_EQ(picture.GraphicClass(), "TPngImage");
  // \x30 announces a name of 48 letters, but only five bytes follow.
  EXPECT_THROW(ReadObjectBlob(picture, withData("\x30TIcon")), EComponentStreamError);
  // Neither the unknown class nor the damaged stream has touched the picture set at the start.
  EXPECT_EQ(picture.Data(), PngBytes());

  // Which class reads a file, by its first bytes.
  EXPECT_EQ(GraphicClassOfData(IconBytes()), "TIcon");
  EXPECT_EQ(GraphicClassOfData(PngBytes()), "TPngImage");
  EXPECT_EQ(GraphicClassOfData("GIF89a" + std::string(20, '\0')), "TGIFImage");
  EXPECT_EQ(GraphicClassOfData("\xFF\xD8\xFF\xE0"), "TJPEGImage");
  EXPECT_EQ(GraphicClassOfData("BM" + std::string(40, '\0')), "TBitmap");
  EXPECT_EQ(GraphicClassOfData("not a picture"), "");
  EXPECT_EQ(GraphicClassOfData(std::string("\0\0\1\0\0\0", 6)), "");  // an icon file without images
}

// Fields count from 0 and are trimmed when read, and a missing one reads as empty. Writing past
// the end adds the separators needed: field 3 of "a" gives "a;;;X".
TEST(ItemFields, GetAndSet) {
  EXPECT_EQ(GetItemField(" a ; b ;c", 1), "b");
  EXPECT_EQ(GetItemField("a;b", 5), "");
  EXPECT_EQ(SetItemField("a;b;c", 1, "X"), "a;X;c");
  EXPECT_EQ(SetItemField("a", 3, "X"), "a;;;X");
  EXPECT_EQ(SetItemField("Form1;Caption", 0, "(TForm)"), "(TForm);Caption");
}

}  // namespace
}  // namespace qx
