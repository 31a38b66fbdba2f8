#include "platform/hid/bounded_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A device whose writes block until the test lets them through.
struct StuckDevice {
  std::mutex mu;
  std::condition_variable cv;
  bool blocked = true;
  int writes = 0;
  std::vector<uint8_t> counts;

  int Write(const uint8_t* report) {
    std::unique_lock<std::mutex> lock(mu);
    ++writes;
    cv.notify_all();
    cv.wait(lock, [&] { return !blocked; });
    counts.push_back(report[1]);
    return 1;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu);
    blocked = false;
    cv.notify_all();
  }
  int Writes() {
    std::lock_guard<std::mutex> lock(mu);
    return writes;
  }
  // Waits until a write is in the device's hands (bounded generously).
  bool WaitUntilWriting() {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return writes > 0; });
  }
};

TEST(BoundedWriter, WriteThatHangsFailsAndBlocksLaterWritesUntilItEnds) {
  StuckDevice device;
  hid::BoundedWriter writer([&](const uint8_t* r) { return device.Write(r); });
  uint8_t report[hid::kOutputReportSize] = {0, 7};
  EXPECT_EQ(writer.Write(report, hid::kWriteTimeoutMs), 0);  // still hanging
  report[1] = 8;
  EXPECT_EQ(writer.Write(report, hid::kWriteTimeoutMs), 0);  // refused at once
  // The hung write reaches the device (on a loaded machine perhaps only
  // after its caller gave up); the refused one never does.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (device.Writes() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(device.Writes(), 1);
  device.Release();
  report[1] = 9;
  // The hung write ends; a later write goes through (bounded generously).
  int result = 0;
  for (int attempt = 0; attempt < 1000 && result == 0; ++attempt) {
    result = writer.Write(report, 10000);
    if (result == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(result, 1);
  writer.Stop();
  EXPECT_EQ(device.counts, (std::vector<uint8_t>{7, 9}));
}

// A write given up at its limit may still end: WrittenAfterAll waits for
// it and says whether its report reached the device, or that it still runs
// when the wait ends (a later call tells). A write refused while another
// hangs never reaches the device: once the one that refused it has ended,
// the word on the refused one is that it was not written, whatever became
// of the other.
TEST(BoundedWriter, AWriteGivenUpSaysAfterwardsWhetherItReachedTheDevice) {
  struct Case {
    const char* what;
    int deviceResult;    // what the hung write returns once let through
    bool secondRefused;  // a second write comes while the first hangs
    bool letThrough;     // the device lets the write through before the wait
    int result;
    int later;           // the word once the device has let it through
  };
  const Case cases[] = {
      {"the hung write ends written", 1, false, true, hid::kWriteLanded, hid::kWriteLanded},
      {"the hung write ends failed", 0, false, true, hid::kWriteNotWritten, hid::kWriteNotWritten},
      {"a write refused while another hangs", 1, true, true, hid::kWriteNotWritten, hid::kWriteNotWritten},
      {"the write still hangs", 1, false, false, hid::kWriteStillRunning, hid::kWriteLanded},
      {"a write refused while another still hangs", 1, true, false, hid::kWriteStillRunning,
       hid::kWriteNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StuckDevice device;
    hid::BoundedWriter writer([&](const uint8_t* r) { return device.Write(r) == 1 ? c.deviceResult : 0; });
    uint8_t report[hid::kOutputReportSize] = {0, 7};
    EXPECT_EQ(writer.Write(report, 0), 0);  // given up at once: it hangs
    ASSERT_TRUE(device.WaitUntilWriting());
    if (c.secondRefused) {
      report[1] = 8;
      EXPECT_EQ(writer.Write(report, 10000), 0);
    }
    if (c.letThrough) device.Release();
    EXPECT_EQ(writer.WrittenAfterAll(c.letThrough ? 60000 : 0), c.result);
    device.Release();
    EXPECT_EQ(writer.WrittenAfterAll(60000), c.later) << "once the device has let it through";
    writer.Stop();
    EXPECT_EQ(device.counts, (std::vector<uint8_t>{7})) << "the device took the hung write only";
  }
}

TEST(BoundedWriter, ResultsOfTheDeviceArePassedOn) {
  struct Case {
    int deviceResult;
    int result;
  };
  const Case cases[] = {{1, 1}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    hid::BoundedWriter writer([&](const uint8_t*) { return c.deviceResult; });
    uint8_t report[hid::kOutputReportSize] = {};
    EXPECT_EQ(writer.Write(report, 10000), c.result) << c.deviceResult;
  }
}

TEST(BoundedWriter, StoppedWriterRefuses) {
  hid::BoundedWriter writer([](const uint8_t*) { return 1; });
  writer.Stop();
  writer.Stop();
  uint8_t report[hid::kOutputReportSize] = {};
  EXPECT_EQ(writer.Write(report, 10000), 0);
}

}  // namespace
