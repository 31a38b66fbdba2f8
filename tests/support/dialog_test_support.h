#pragma once
// For tests that run one of the program's own choosers or dialogs for real
// on the UI thread while another thread closes it, as the link does: the
// close is asked for once the dialog is open, never after a guessed delay
// (a close asked for before the dialog shows finds nothing to close, and
// the dialog then waits for a user who never comes).

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/window/app.h"
#include "platform/window/file_dialogs.h"

// From a thread other than the UI's: waits until one of the program's own
// choosers or dialogs is open, then closes it with CloseOpenDialogs. False
// when none opened within a minute.
inline bool CloseTheDialogOnceOpen() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    auto open = std::make_shared<std::atomic<int>>(-1);
    platform::PostToUi([open] { open->store(platform::OpenDialogCount()); });
    while (open->load() < 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (open->load() > 0) {
      platform::CloseOpenDialogs();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
