// libFuzzer target: arbitrary bytes as a wav file image.
#include <cstddef>
#include <cstdint>

#include "files/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWavFile(data, size);
  return 0;
}
