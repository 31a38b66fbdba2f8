// libFuzzer target: arbitrary bytes as the converter output.
#include <cstddef>
#include <cstdint>

#include "files/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzConverterOutput(data, size);
  return 0;
}
