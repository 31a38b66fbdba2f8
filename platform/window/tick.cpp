#include "platform/window/tick.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<bool> g_fake{false};
std::atomic<uint32_t> g_fakeValue{0};
}  // namespace

uint32_t TickCount() {
  if (g_fake.load()) return g_fakeValue.load();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

void FakeTick(uint32_t value) {
  g_fakeValue.store(value);
  g_fake.store(true);
}

void RealTick() { g_fake.store(false); }

}  // namespace platform
