/*
 * Thin helpers that let a test variant talk to its test over standard input and output and reach
 * the UI thread from another one. The two UI calls turn plain millisecond counts into the
 * durations taken by the shared helpers in ui_wait.h.
 */
#include "tests/e2e/variant/variant_support.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/main_window.h"
#include "tests/support/ui_wait.h"

// As in the test executables (tests/support/gui_test_main.cpp): leak
// checking leaves the dynamic thread-local blocks alone, whose layout the
// sanitizer's runtime misreads for Qt's plugins.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace variant {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

void Say(const std::string& line) {
  std::printf("kv-variant: %s\n", line.c_str());
  std::fflush(stdout);
}

// The 20 ms poll timeout lets the loop look at stop again while no input comes. A closed input
// also wakes poll; the failed getline is then ignored and the result is true.
bool WaitForGo(const std::atomic<bool>* stop) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  while (!*stop) {
    if (::poll(&in, 1, 20) > 0) {
      std::string line;
      std::getline(std::cin, line);
      return true;
    }
  }
  return false;
}

bool OnUi(const std::function<void()>& fn, int timeoutMs) {
  return RunOnUi(fn, std::chrono::milliseconds(timeoutMs));
}

bool UntilOnUi(const std::function<bool()>& pred, const std::atomic<bool>* stop, int timeoutMs) {
  // The leading :: reaches the global helper, which this function's own name hides here.
  return ::UntilOnUi(pred, std::chrono::milliseconds(timeoutMs), stop);
}

void WriteShot() {
  const std::string path = Env("KV_VARIANT_SHOT");
  if (path.empty()) return;
  int width = 0, height = 0;
  platform::GetClientSize(&width, &height);
  // A side of zero is raised to 1, so the canvas always has a pixel.
  platform::ImageCanvas shot(width > 0 ? width : 1, height > 0 ? height : 1);
  const bool read = platform::ReadMainWindowPixels(shot) && shot.SavePng(path);
  Say(read ? "shot written" : "shot failed");
}

}  // namespace variant
