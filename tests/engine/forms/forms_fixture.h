// Common start state of the window tests: a fresh engine with the window
// classes registered, a recording host, scripted dialogs, and the sample
// application at hand.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/view_bar.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/variable.h"
#include "platform/ui/message_boxes.h"
#include "tests/doubles/fake_forms_host.h"
#include "tests/doubles/recording_host.h"

namespace qx::engine::testing {

// Another window of the program takes over and the form comes back, as
// after a message box or a dialog it opened: its activation step runs again.
inline void ComeBackActive(TForm& form) {
  TForm other;
  other.SetBorderStyle(bsDialog);
  other.Show();
  QApplication::processEvents();
  other.Hide();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FormsTest : public ::testing::Test {
 protected:
  FormsTest() : scope_(&ui) {}

  void SetUp() override {
    SetHost(&host);
    ResetObjectClasses();
    ResetEngineState();
    ResetViewBarSettings();
    ResetRecordReaders();
    RegisterEngineForms();
    SetFormsHost(&forms);
  }
  void TearDown() override {
    FreeAllObjects();
    Lists().Clear();
    ResetObjectClasses();
    ResetRecordReaders();
    SetProjectViewsHost(nullptr);
    SetObjectPickerHost(nullptr);
    SetFormsHost(nullptr);
    SetHost(nullptr);
  }

  static std::string SampleDir() { return std::string(QX_SOURCE_DIR) + "/models/macro/"; }

  // Loads the sample application through the host's documents.
  void LoadSample() {
    ModelDirectory = SampleDir();
    FileList = {"macro"};
    host.Documents[SampleDir() + "macro.QX1"] = FileDocument(ReadBytes(SampleDir() + "macro.QX1"));
    LoadModel();
    ASSERT_TRUE(host.Messages.empty());
    ASSERT_GT(VariableCount, 0);
  }

  // Writes the model file as the writer does and loads it back in its place.
  void SaveAndReload() {
    const std::string bytes = ModelFileBytes();
    ModelDirectory = SampleDir();
    FileList = {"macro"};
    host.Documents[SampleDir() + "macro.QX1"] = FileDocument(bytes);
    LoadModel();
  }

  template <class T = BasicObject>
  static T* Find(const std::string& name, std::int32_t type) {
    return static_cast<T*>(FindObject(name, type));
  }
  static VariableObjectX* Var(const std::string& name) { return Find<VariableObjectX>(name, ObjectType::Variable); }
  static ModelObjectX* Model(const std::string& name) { return Find<ModelObjectX>(name, ObjectType::Model); }

  static std::vector<std::string> MemberNames(const ModelObjectX& m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.MemberCount(); ++i) out.push_back(m.Member(i) ? m.Member(i)->ShortName : "?");
    return out;
  }

  RecordingHost host;

  FakeFormsHost forms;  // 1024 x 768, features off, no placement dialog
  ScriptedInteraction ui;

 private:
  ScopedInteraction scope_;
};

// A plain object of some type.
class PlainObject : public BasicObject {
 public:
  PlainObject(std::int32_t type, const std::string& name, const std::string& description = {}) {
    TypeCode = type;
    ShortName = name;
    Description = description.empty() ? name : description;
  }
};

}  // namespace qx::engine::testing
