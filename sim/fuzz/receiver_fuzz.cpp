// libFuzzer target: the receiver and its handlers, fed input reports after a
// completed start-up against the simulated unit (see receiver_session.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sim/fuzz/receiver_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!StartReceiverSession()) {
    std::fprintf(stderr, "receiver_fuzz: the start-up against the simulated unit did not complete\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* fault = RunReceiverInput(data, size)) {
    std::fprintf(stderr, "receiver_fuzz: %s\n", fault);
    std::abort();
  }
  return 0;
}
