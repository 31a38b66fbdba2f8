#pragma once
// For tests that wait for a state no event announces (a file written by
// another process, a counter another thread steps): the state looked at
// again every pause until it holds, within a bound far beyond what reaching
// it takes on a busy machine.

#include <chrono>
#include <functional>
#include <thread>

// True once holds() is true; false when it is not by the end of bound (it
// is looked at once more then).
inline bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds bound,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= end) return holds();
    std::this_thread::sleep_for(pause);
  }
  return true;
}
