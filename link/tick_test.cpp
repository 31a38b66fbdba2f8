#include "link/tick.h"

#include <gtest/gtest.h>

#include <cstdint>

// A wait measured by one thread from a tick another thread stores: the store
// may land between the measuring thread's read of the clock and its read of
// the start. That start lies ahead of the clock and must read as no time
// passed; a real wait across the wrap of the tick must still count.
TEST(Tick, MsFromCountsAStartAheadOfTheClockAsNoTimePassed) {
  struct Case {
    uint32_t start, now, passed;
  } const cases[] = {
      {1000, 1000, 0},
      {1000, 6001, 5001},
      {1005, 1000, 0},                 // stored just after the clock was read
      {0xFFFFF000u, 0x00000388u, 0x1388},  // across the wrap: 5000 ms
      {0x00000010u, 0xFFFFFFF0u, 0},   // a start just past the wrap, clock before it
  };
  for (const Case& c : cases) EXPECT_EQ(MsFrom(c.start, c.now), c.passed) << c.start << " " << c.now;
}
