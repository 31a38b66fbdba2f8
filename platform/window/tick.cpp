/*
 * Serves the tick from the steady clock, or from a shared atomic counter while the fake flag is
 * set.
 */
#include "platform/window/tick.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<bool> g_fake{false};
std::atomic<uint32_t> g_fakeValue{0};
std::atomic<uint32_t> g_fakeStep{0};
}  // namespace

uint32_t TickCount() {
  if (g_fake.load()) return g_fakeValue.fetch_add(g_fakeStep.load());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Only the low 32 bits are kept: 4294967301 ms reads as 5.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

void FakeTick(uint32_t value) { FakeTickAdvancing(value, 0); }

void FakeTickAdvancing(uint32_t start, uint32_t step) {
  g_fakeStep.store(step);
  g_fakeValue.store(start);
  // Set last, so a thread that sees the fake switched on finds its step and start already stored.
  g_fake.store(true);
}

void RealTick() { g_fake.store(false); }

}  // namespace platform
