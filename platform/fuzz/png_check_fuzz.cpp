// libFuzzer target: arbitrary bytes as a PNG file.
#include <cstddef>
#include <cstdint>

#include "platform/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPngCheck(data, size);
  return 0;
}
