#pragma once
// For tests and benchmarks that drive the program's UI thread from another
// thread: a call run on the UI thread and waited for, and a look at the UI
// thread's state repeated until it holds. Each wait is woken by the call's
// end and has a bound, far beyond what the call takes on a busy machine.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/window/app.h"

constexpr std::chrono::milliseconds kUiWaitBound = std::chrono::seconds(60);

// Runs fn on the UI thread, after everything posted there before it, and
// waits until it has run. False when it has not run within bound (the UI
// thread is stuck, or its loop has ended), or once *stop is set (the caller
// knows the loop has ended): fn may still run later then, so what it
// writes is its own or shared with it (a shared_ptr, a static).
inline bool RunOnUi(std::function<void()> fn, std::chrono::milliseconds bound = kUiWaitBound,
                    const std::atomic<bool>* stop = nullptr) {
  struct Ran {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  auto ran = std::make_shared<Ran>();
  platform::PostToUi([fn = std::move(fn), ran] {
    fn();
    {
      std::lock_guard<std::mutex> lock(ran->mutex);
      ran->done = true;
    }
    ran->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(ran->mutex);
  if (stop == nullptr) return ran->cv.wait_for(lock, bound, [&] { return ran->done; });
  // A stop set elsewhere wakes no one: it is looked at every few
  // milliseconds.
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!ran->done && !stop->load() && std::chrono::steady_clock::now() < end) {
    ran->cv.wait_for(lock, std::chrono::milliseconds(5));
  }
  return ran->done;
}

// Looks at holds() on the UI thread, each look waited for as RunOnUi waits,
// until one finds it true; false when none has within bound, or once
// *stop is set. Between two looks that found it false the caller pauses a
// little, so that the looks do not keep the UI thread busy while it works
// towards the state.
inline bool UntilOnUi(std::function<bool()> holds, std::chrono::milliseconds bound = kUiWaitBound,
                      const std::atomic<bool>* stop = nullptr) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (stop == nullptr || !stop->load()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    auto found = std::make_shared<bool>(false);  // the look's own: it may run after this call ends
    if (RunOnUi([holds, found] { *found = holds(); }, left, stop) && *found) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
