// Common start of the command, editor and object-editor tests: a fresh
// engine with the shell's view classes, a recording host, scripted dialogs,
// and the sample application loaded from its model file.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/view_bar.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/variable.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "shell/document_objects/document_object.h"
#include "shell/document_objects/spreadsheet.h"
#include "shell/screens/screen.h"
#include "shell/screens/screen_window.h"
#include "shell/views/time/time_view.h"
#include "shell/views/time/time_view_object.h"
#include "shell/views/view_window_base.h"
#include "shell/views/xy/xy_graph_window.h"
#include "shell/views/xy/xy_view.h"
#include "tests/doubles/fake_forms_host.h"
#include "tests/doubles/fake_view_window_host.h"
#include "tests/doubles/recording_host.h"

namespace qx::shell::testing {

// Binary mode keeps the CR LF line ends of model files as they are. A file that cannot be opened
// gives an empty string, not an error.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture that points the engine's and shell's global hosts at its own members, so a test can load
// a model, run commands and inspect what the doubles recorded. The globals hold pointers to these
// members, so TearDown has to detach them before the fixture is destroyed.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetHost(&host);
    // The resets come before the registrations below, since clearing the class table afterwards
    // would drop the classes just registered.
    engine::ResetObjectClasses();
    engine::ResetEngineState();
    engine::ResetViewBarSettings();
    engine::ResetRecordReaders();
    engine::RegisterEngineForms();
    RegisterDocumentClass();
    RegisterSpreadsheetClass();
    RegisterTimeViewWindows();
    RegisterXYViewWindows();
    RegisterScreenWindows();
    engine::SetFormsHost(&forms);
    // A fixed area keeps view sizes independent of the machine's display.
    views.Area = [] { return TViewArea{1000, 700, 0, 0}; };
    SetViewWindowHost(&views);
    SetViewEditorHost(nullptr);
    SetInteraction(&ui);
  }
  void TearDown() override {
    // Objects are freed while the class table and hosts are still in place, so that anything their
    // cleanup calls is still there.
    engine::FreeAllObjects();
    engine::Lists().Clear();
    engine::ResetObjectClasses();
    engine::ResetRecordReaders();
    // SetUp does not install this host or the picker host. They are cleared here in case a test
    // did.
    engine::SetProjectViewsHost(nullptr);
    engine::SetObjectPickerHost(nullptr);
    engine::SetFormsHost(nullptr);
    SetViewWindowHost(nullptr);
    SetViewEditorHost(nullptr);
    SetInteraction(nullptr);
    engine::SetHost(nullptr);
    // Runs what is still queued now, while the fixture's members exist, so it does not spill into
    // the next test.
    qx::ProcessMessagesNow();
  }

  // The trailing slash matters, because callers append the file name directly.
  static std::string SampleDir() { return std::string(QX_SOURCE_DIR) + "/models/macro/"; }

  // Loads the given bytes as if they were the sample file, so a test can pass altered text without
  // touching the disk. The key in Documents must equal the directory, model name and ".QX1"
  // joined, here ending in "/models/macro/macro.QX1".
  void LoadBytes(const std::string& bytes) {
    engine::ModelDirectory = SampleDir();
    engine::ModelFileName = "macro";
    engine::FileList = {"macro"};
    host.Documents[SampleDir() + "macro.QX1"] = engine::FileDocument(bytes);
    engine::LoadModel();
  }
  void LoadSample() {
    LoadBytes(ReadFile(SampleDir() + "macro.QX1"));
    // A failed ASSERT leaves only this helper, and the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_GT(engine::VariableCount, 0);
  }

  static engine::BasicObject* Find(const std::string& name, std::int32_t type) {
    return engine::FindObject(name, type);
  }
  // An object that is not found stays null through the cast, so callers must check before using
  // it.
  static engine::VariableObjectX* Var(const std::string& name) {
    return static_cast<engine::VariableObjectX*>(engine::FindObject(name, engine::ObjectType::Variable));
  }
  // Names of the objects of a type in registry order.
  static std::vector<std::string> NamesOf(std::int32_t type) {
    std::vector<std::string> out;
    for (engine::BasicObject* o : engine::ObjectsOfType(type)) out.push_back(o->ShortName);
    return out;
  }
  // Scripts the object picker to pick the rows with these captions.
  void PickRows(std::vector<std::string> captions) {
    // The captions are captured by value because the script runs later, when the dialog opens and
    // this call has returned. Rows must match exactly. A caption without a row is skipped
    // silently, and rows sharing a caption are all selected.
    ui.AnswerModal(mrOk, [captions](TForm&) {
      engine::TPickobjForm* f = engine::PickobjForm();
      for (int r = 0; r < f->List->Count(); ++r)
        for (const std::string& c : captions)
          if (f->List->Caption(r) == c) f->List->SetSelected(r, true);
    });
  }
  // Gives only the texts shown through the scripted dialogs. Those the engine sends to its host
  // are kept apart, in host.
  std::vector<std::string> Messages() const { return ui.Texts(ScriptedInteraction::kMessage); }

  engine::RecordingHost host;
  FakeViewWindowHost views;
  engine::FakeFormsHost forms;  // 1024 x 768
  ScriptedInteraction ui;
};

}  // namespace qx::shell::testing
