// libFuzzer target: arbitrary bytes as a nr file image.
#include <cstddef>
#include <cstdint>

#include "files/fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNrFile(data, size);
  return 0;
}
