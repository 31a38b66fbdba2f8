#pragma once
// A millisecond tick that wraps at 32 bits; differences are taken unsigned.

#include <cstdint>

uint32_t TickCountMs();
