// The link stopped (StopLink, as the program ends) while a frame is being
// written: the port is closed only once the frame has gone out whole, so
// that the unit holds no cut frame to swallow what the next program sends.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_reset.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "platform/hid/memory_port.h"
#include "tests/support/poll_wait.h"

namespace {

constexpr std::chrono::milliseconds kBound(60000);

// The in-memory port, but its write of the heldReport-th report waits
// until the test lets it go on, or the port is closed (the unit then
// takes it or refuses it as the closed port does).
class HeldWritePort final : public hid::HidPort {
 public:
  HeldWritePort(std::shared_ptr<hid::MemoryPort> unit, int heldReport)
      : unit_(std::move(unit)), held_(heldReport) {}
  int Read(uint8_t* dest, int size, int timeoutMs) override { return unit_->Read(dest, size, timeoutMs); }
  int Write(const uint8_t* report) override {
    if (++written_ == held_) {
      std::unique_lock<std::mutex> lock(mu_);
      holding_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return goOn_ || closed_; });
    }
    return unit_->Write(report);
  }
  void Close() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      closed_ = true;
    }
    changed_.notify_all();
    unit_->Close();
  }
  bool IsOpen() const override { return unit_->IsOpen(); }

  bool WaitUntilHolding() {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, kBound, [this] { return holding_; });
  }
  void GoOn() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      goOn_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::shared_ptr<hid::MemoryPort> unit_;
  int held_;
  int written_ = 0;  // by the one writing thread
  std::mutex mu_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool goOn_ = false;
  bool closed_ = false;
};

TEST(LinkStop, AFrameBeingWrittenGoesOutWholeBeforeThePortIsClosed) {
  ResetLinkState();
  g_LinkRunning.store(1);
  auto unit = std::make_shared<hid::MemoryPort>();
  // A frame of an import chunk's size, 9 reports; the fifth is held.
  auto port = std::make_shared<HeldWritePort>(unit, 5);
  ASSERT_EQ(g_DeviceLink.Attach(port), 1);
  std::vector<uint8_t> payload(520);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(0xB0 + i * 3);
  const std::vector<uint8_t> whole = MakeFrame(payload);
  std::vector<uint8_t> frame(whole.size());
  SetFrameHeader(frame.data(), static_cast<int>(payload.size()));
  std::memcpy(frame.data() + kFrameHeaderSize, payload.data(), payload.size());

  std::thread writer([&] { SendFrame(frame.data()); });
  ASSERT_TRUE(port->WaitUntilHolding());
  std::thread stopper([] { StopLink(); });
  // The link's end has begun: the held report goes on.
  EXPECT_TRUE(WaitUntil([] { return g_LinkRunning.load() == 0; }, kBound));
  port->GoOn();
  writer.join();
  stopper.join();

  std::vector<uint8_t> received;
  uint8_t report[hid::kOutputReportSize];
  while (unit->DeviceRead(report, 0) == 1) received.insert(received.end(), report + 2, report + 2 + report[1]);
  EXPECT_EQ(received.size(), whole.size()) << "the unit holds a cut frame";
  EXPECT_TRUE(received == whole) << "the unit got another frame";
  EXPECT_FALSE(port->IsOpen()) << "the stop did not close the port";

  g_DeviceLink.Attach(nullptr);
  ResetLinkState();
}

}  // namespace
