// libFuzzer target: arbitrary bytes as a preset file name.
#include <cstddef>
#include <cstdint>

#include "files/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPresetFileName(data, size);
  return 0;
}
