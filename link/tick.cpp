/*
 * Counts milliseconds on the steady clock, so setting the system time never shifts a measured
 * wait.
 */
#include "link/tick.h"

#include <chrono>

uint32_t TickCountMs() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}
