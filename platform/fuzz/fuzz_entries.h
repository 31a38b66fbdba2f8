#pragma once
// The body of the platform layer's fuzz target, shared with the test that
// replays its corpus.

#include <cstddef>
#include <cstdint>

#include "platform/window/png_check.h"

// The check of a PNG file's chunks. Bytes after a whole file's IEND chunk
// are not looked at: a file that is whole stays whole with one byte more.
inline void FuzzPngCheck(const uint8_t* data, size_t size) {
  const bool whole = platform::PngIsWhole(data, size);
  if (size > 0 && platform::PngIsWhole(data, size - 1) && !whole) __builtin_trap();
}
