// One application object for all window tests, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/application.h"
#include <memory>

namespace {

using qx::TApplication;

// Makes the application before the first test and drops it after the last, unless one exists
// already.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Must come before the application is made, since Qt picks its platform then; a value already
    // set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) app_ = std::make_unique<TApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "tests_grid";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<TApplication> app_;
};

// Registered during static initialization; googletest takes ownership.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
