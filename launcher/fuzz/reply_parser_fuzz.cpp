// libFuzzer target: the update link's reply parser over arbitrary reports.
#include "launcher/fuzz/launcher_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReplyParser(data, size);
  return 0;
}
