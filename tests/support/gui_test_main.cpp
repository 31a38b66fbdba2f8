// main() for test executables that need the window system: the application
// object exists before the first test and is destroyed after the last.
// Tests draw off screen unless QT_QPA_PLATFORM says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/app.h"

// Under AddressSanitizer: leak checking leaves the dynamic thread-local
// blocks alone. Its runtime takes some of glibc's blocks (those of the Qt
// plugins loaded on demand) for blocks of an older glibc layout, depending
// on where the heap happens to put them, and its leak check at exit then
// crashes ("Tracer caught signal 11"; google/sanitizers#1322). ASAN_OPTIONS
// still sets any option, this one included.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::CreateApplication(argc, argv);
  int result = RUN_ALL_TESTS();
  platform::DestroyApplication();
  return result;
}
