// The sample model application read into the engine the way the program reads
// it: its folder as the model directory, its model file fetched through the
// recording host, the model loaded and its project set up. Call it inside
// ASSERT_NO_FATAL_FAILURE: a sample without a project stops the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/directories.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "engine/object_registry.h"
#include "shell/toolbox/solution_log.h"
#include "tests/common/file_text.h"
#include "tests/doubles/recording_host.h"

namespace qx::shell::testing {

inline void LoadSampleApplication(engine::RecordingHost& host) {
  SolutionLogMemo().Clear();
  const std::string dir = std::string(QX_SOURCE_DIR) + "/models/macro/";
  engine::ModelDirectory = dir;
  engine::FileList = {"macro"};
  host.Documents[dir + "macro.QX1"] = engine::FileDocument(qx::testing::Slurp(dir + "macro.QX1"));
  engine::LoadModel();
  ASSERT_TRUE(engine::CurrentProject);
  engine::CurrentProject.Base()->Setup();
}

}  // namespace qx::shell::testing
