// libFuzzer target: arbitrary input report streams into the receiver's
// frame parser and dispatcher, with the answers going to an in-memory port.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/device_link.h"
#include "link/fuzz/feed_reports.h"
#include "platform/hid/memory_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<hid::MemoryPort> port = [] {
    auto p = std::make_shared<hid::MemoryPort>();
    g_DeviceLink.Attach(p);
    return p;
  }();
  FeedReportStream(data, size);
  uint8_t report[hid::kOutputReportSize];
  while (port->DeviceRead(report, 0) == 1) {
  }
  return 0;
}
