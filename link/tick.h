#pragma once
// A millisecond tick that wraps at 32 bits; differences are taken unsigned.

#include <cstdint>

uint32_t TickCountMs();

// The milliseconds from start to now, both ticks of one clock. A start that
// another thread stored after now was read lies a little ahead of now: that
// is no time passed, not a wrap of the tick (which would read as 49 days).
inline uint32_t MsFrom(uint32_t start, uint32_t now) {
  const auto passed = static_cast<int32_t>(now - start);
  return passed > 0 ? static_cast<uint32_t>(passed) : 0;
}
