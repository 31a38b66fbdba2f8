#pragma once

// What the benchmarks that drive the editor's window share.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/window/app.h"

// Runs fn on the UI thread and waits for it (at most 30 s).
inline bool OnUi(std::function<void()> fn) {
  auto done = std::make_shared<std::atomic<int>>(0);
  platform::PostToUi([fn = std::move(fn), done] {
    fn();
    done->store(1);
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (done->load() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done->load() != 0;
}
