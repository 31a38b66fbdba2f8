#pragma once
// A steady millisecond tick that wraps at 2^32, and a fake for tests.
#include <cstdint>

namespace platform {

uint32_t TickCount();
// From FakeTick on, TickCount returns the given value until RealTick.
void FakeTick(uint32_t value);
void RealTick();

}  // namespace platform
