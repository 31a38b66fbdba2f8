// Starting and stopping the link threads over the in-memory port.

#include "link/link_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receiver.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"

namespace {

std::mutex g_GoneMutex;
std::condition_variable g_GoneSignal;
int g_GoneCalls = 0;

void OnDeviceGone() {
  std::lock_guard<std::mutex> lock(g_GoneMutex);
  ++g_GoneCalls;
  g_GoneSignal.notify_all();
}

class LinkThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    g_ReceiveQueue.clear();
    g_GoneCalls = 0;
    g_LinkHooks.deviceGone = OnDeviceGone;
    ASSERT_EQ(g_DeviceLink.Attach(port_), 1);
  }
  void TearDown() override {
    StopLink();
    JoinLinkThreads();
    g_DeviceLink.Attach(nullptr);
    ResetLinkHooks();
    ResetLinkState();
  }

  // The next output report's data bytes (waits generously).
  std::vector<uint8_t> NextReportData() {
    uint8_t r[hid::kOutputReportSize];
    if (port_->DeviceRead(r, 60000) != 1) return {};
    return std::vector<uint8_t>(r + 2, r + 2 + r[1]);
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
};

TEST_F(LinkThreadsTest, FirstFrameIsTheIdentificationRequest) {
  StartLinkThreads();
  EXPECT_EQ(NextReportData(), (std::vector<uint8_t>{0xAA, 0x55, 0x01, 0x00, 0x80, 0x59, 0x47}));
}

TEST_F(LinkThreadsTest, StopWhileTheReceiverWaitsDoesNotHang) {
  StartLinkThreads();
  NextReportData();  // both threads are running
  StopLink();
  JoinLinkThreads();
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(g_GoneCalls, 0);
}

TEST_F(LinkThreadsTest, StopRightAfterStartDoesNotHang) {
  StartLinkThreads();
  StopLink();
  JoinLinkThreads();
  EXPECT_EQ(g_GoneCalls, 0);
}

// A link that stopped in the middle of a frame (a preset part of 520 bytes
// cut off after 60) leaves its start behind; the next connection's
// receiver begins afresh and answers the unit's first frame, instead of
// taking it for the rest of the old one.
TEST_F(LinkThreadsTest, ANewConnectionTakesNothingOfAFrameTheLastOneCutOff) {
  std::vector<uint8_t> cut = MakeFrame(std::vector<uint8_t>(520, 0x44));
  cut[4] = 0x88;
  cut.resize(60);
  ParseReceivedBytes(cut.data(), static_cast<int>(cut.size()));
  StartLinkThreads();
  const std::vector<uint8_t> keepAlive = MakeFrame({0x2F});
  std::vector<uint8_t> report = {static_cast<uint8_t>(keepAlive.size())};
  report.insert(report.end(), keepAlive.begin(), keepAlive.end());
  port_->DeviceWrite(report.data(), static_cast<int>(report.size()));
  const std::vector<uint8_t> answer = MakeFrame({0x2F, 0x80});
  bool answered = false;
  for (int i = 0; i < 4 && !answered; ++i) answered = NextReportData() == answer;
  EXPECT_TRUE(answered) << "the keep-alive went unanswered";
}

TEST_F(LinkThreadsTest, DeviceGoneEndsTheLink) {
  StartLinkThreads();
  NextReportData();
  port_->Disappear();
  {
    std::unique_lock<std::mutex> lock(g_GoneMutex);
    ASSERT_TRUE(g_GoneSignal.wait_for(lock, std::chrono::seconds(60), [] { return g_GoneCalls > 0; }));
  }
  JoinLinkThreads();  // both end by themselves
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(g_GoneCalls, 1);
}

TEST_F(LinkThreadsTest, NotificationIsAcknowledgedByTheReceiverThread) {
  StartLinkThreads();
  NextReportData();
  std::vector<uint8_t> f = MakeFrame({0x2F});
  std::vector<uint8_t> report(1, static_cast<uint8_t>(f.size()));
  report.insert(report.end(), f.begin(), f.end());
  port_->DeviceWrite(report.data(), static_cast<int>(report.size()));
  EXPECT_EQ(NextReportData(), MakeFrame({0x2F, 0x80}));
}

}  // namespace
