#pragma once
// A steady millisecond tick that wraps at 2^32, and fakes for tests.
#include <cstdint>

namespace platform {

uint32_t TickCount();
// From FakeTick on, TickCount returns the given value until RealTick.
void FakeTick(uint32_t value);
// From FakeTickAdvancing on, each TickCount call returns the fake value and
// then moves it on by step milliseconds, until RealTick: a clock that runs
// only as fast as it is read, so that a wait measured on it lasts its full
// length in fake time however little real time passes.
void FakeTickAdvancing(uint32_t start, uint32_t step);
void RealTick();

}  // namespace platform
