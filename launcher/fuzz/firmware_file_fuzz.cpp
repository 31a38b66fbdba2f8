// libFuzzer target: the firmware file reader over arbitrary bytes.
#include "launcher/fuzz/launcher_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFirmwareFile(data, size);
  return 0;
}
