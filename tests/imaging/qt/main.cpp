// Window tests need an application object; they run on the offscreen
// platform unless told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  qx::TApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
