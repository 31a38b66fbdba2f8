// Replays the frame parser's fuzz corpus through the receiver: every input
// must be consumed without a fault and leave at most one incomplete frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "link/device_link.h"
#include "link/frame.h"
#include "link/fuzz/feed_reports.h"
#include "link/link_state.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"

namespace {

TEST(FrameCorpus, EveryInputIsConsumed) {
  ResetLinkState();
  auto port = std::make_shared<hid::MemoryPort>();
  g_DeviceLink.Attach(port);
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KV_FRAME_CORPUS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FeedReportStream(data.data(), data.size());
    // What stays is the start of a frame that might still complete.
    if (!g_ReceiveQueue.empty()) {
      EXPECT_EQ(g_ReceiveQueue[0], 0xAA) << entry.path();
      EXPECT_LT(g_ReceiveQueue.size(), static_cast<size_t>(kMaxReplyPayload + kFrameOverhead))
          << entry.path();
    }
    uint8_t report[hid::kOutputReportSize];
    while (port->DeviceRead(report, 0) == 1) {
      EXPECT_GE(report[1], 1);
      EXPECT_LE(report[1], 63);
    }
    ++inputs;
  }
  EXPECT_GE(inputs, 10);
  g_ReceiveQueue.clear();
  g_DeviceLink.Attach(nullptr);
  ResetLinkState();
}

}  // namespace
