// main() for test executables that need the window system: the application
// object exists before the first test and is destroyed after the last.
// Tests draw off screen unless QT_QPA_PLATFORM says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/app.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::CreateApplication(argc, argv);
  int result = RUN_ALL_TESTS();
  platform::DestroyApplication();
  return result;
}
