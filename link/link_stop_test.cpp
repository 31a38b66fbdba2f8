// The link stopped (StopLink, as the program ends) while a frame is being
// written: the port is closed only once the frame has gone out whole, so
// that the unit holds no cut frame to swallow what the next program sends;
// or once it has failed, within one wait of the port's, where the unit
// takes nothing.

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
#include "link/frame_closing.h"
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

// The in-memory port, telling when the link waits for the port's word on a
// write it gave up at the port's limit (a held one): the test ends the
// hold only then, so that the write has run past the limit whatever the
// machine's pace.
class WordWatchPort final : public hid::HidPort {
 public:
  explicit WordWatchPort(std::shared_ptr<hid::MemoryPort> unit) : unit_(std::move(unit)) {}
  int Read(uint8_t* dest, int size, int timeoutMs) override { return unit_->Read(dest, size, timeoutMs); }
  int Write(const uint8_t* report) override { return unit_->Write(report); }
  int WrittenAfterAll(int timeoutMs) override {
    if (timeoutMs > 0) {
      std::lock_guard<std::mutex> lock(mu_);
      wordAsked_ = true;
      changed_.notify_all();
    }
    return unit_->WrittenAfterAll(timeoutMs);
  }
  void Close() override { unit_->Close(); }
  bool IsOpen() const override { return unit_->IsOpen(); }

  bool WaitUntilWordAsked() {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, kBound, [this] { return wordAsked_; });
  }

 private:
  std::shared_ptr<hid::MemoryPort> unit_;
  std::mutex mu_;
  std::condition_variable changed_;
  bool wordAsked_ = false;
};

// A frame of an import chunk's size (526 bytes, 9 reports), its CRC not yet
// stored (SendFrame stores it), and the frame whole.
struct ChunkFrame {
  std::vector<uint8_t> out;
  std::vector<uint8_t> whole;
};
ChunkFrame MakeChunkFrame() {
  std::vector<uint8_t> payload(520);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(0xB0 + i * 3);
  ChunkFrame f;
  f.whole = MakeFrame(payload);
  f.out.resize(f.whole.size());
  SetFrameHeader(f.out.data(), static_cast<int>(payload.size()));
  std::memcpy(f.out.data() + kFrameHeaderSize, payload.data(), payload.size());
  return f;
}

// The data bytes of every report the unit got.
std::vector<uint8_t> Received(hid::MemoryPort& unit) {
  std::vector<uint8_t> received;
  uint8_t report[hid::kOutputReportSize];
  while (unit.DeviceRead(report, 0) == 1) received.insert(received.end(), report + 2, report + 2 + report[1]);
  return received;
}

// What the unit makes of bytes, framed as it frames them: the frames it
// acts on and drops by their checksum, the bytes it holds of a frame.
struct UnitTook {
  int acted = 0;
  int dropped = 0;
  size_t held = 0;
};
UnitTook UnitTakes(std::vector<uint8_t> bytes) {
  UnitTook took;
  const FrameSink sink = {[](const uint8_t*, void* c) { ++static_cast<UnitTook*>(c)->acted; },
                          [](const uint8_t*, void* c) { ++static_cast<UnitTook*>(c)->dropped; }, &took};
  ScanFrames(bytes, kUnitMaxPayload, sink);
  took.held = bytes.size();
  return took;
}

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

// The fourth report of a chunk's frame is given up at the port's limit and
// then fails (a unit that takes nothing): the frame ends failed, and is not
// written again. Where that happened before the link began to stop, the
// stop closes the cut (the unit drops it by its checksum, acting on
// nothing) before it closes the port. Where it happens as the link stops,
// nothing more is written, neither the closing bytes (they would wait as
// long) nor a frame that comes to the port meanwhile: the unit holds what
// it got of the cut frame, the port itself could not write the rest.
TEST(LinkStop, AReportFailingAfterThePortsLimitEndsItsFrameAndTheStopClosesTheCutWhereThePortWrites) {
  struct Case {
    const char* what;
    bool asTheLinkStops;
    int attempts;  // report writes
    int dropped;   // frames the unit drops by their checksum
    size_t held;   // bytes it holds of a frame
  };
  const Case cases[] = {
      {"it failed before the link began to stop", false, 4 + 6, 1, 0},
      {"it fails as the link stops", true, 4, 0, 3 * 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLinkState();
    g_LinkRunning.store(1);
    g_LateWriteWordMs.store(static_cast<int>(kBound.count()));
    auto unit = std::make_shared<hid::MemoryPort>();
    auto port = std::make_shared<WordWatchPort>(unit);
    ASSERT_EQ(g_DeviceLink.Attach(port), 1);
    ChunkFrame frame = MakeChunkFrame();
    unit->HoldWrite(4, hid::MemoryPort::kHeldUntilEnded, false);
    int result = -1;
    std::thread writer([&] { result = SendFrame(frame.out.data()); });
    ASSERT_TRUE(port->WaitUntilWordAsked());
    if (c.asTheLinkStops) {
      std::thread stopper([] { StopLink(); });
      ASSERT_TRUE(WaitUntil([] { return g_DeviceLink.Stopping(); }, kBound));
      // The receiver's answer to a report, coming to the port now.
      int answered = -1;
      std::thread answer([&answered] {
        uint8_t ack[8] = {};
        SetFrameHeader(ack, 2);
        ack[4] = 0x0E;
        ack[5] = 0x80;
        answered = SendFrame(ack);
      });
      unit->EndHeldWrite();
      writer.join();
      answer.join();
      stopper.join();
      EXPECT_EQ(answered, 0) << "a frame began as the link stopped";
    } else {
      unit->EndHeldWrite();
      writer.join();
      StopLink();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(unit->WriteAttempts(), c.attempts);
    const UnitTook took = UnitTakes(Received(*unit));
    EXPECT_EQ(took.acted, 0) << "frames the unit acts on";
    EXPECT_EQ(took.dropped, c.dropped);
    EXPECT_EQ(took.held, c.held) << "bytes the unit holds of a frame";
    EXPECT_FALSE(port->IsOpen()) << "the stop did not close the port";
    g_DeviceLink.Attach(nullptr);
    g_LateWriteWordMs.store(kLateWriteWordMs);
    ResetLinkState();
  }
}

}  // namespace
