#include "platform/hid/memory_port.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/hid/hid_port.h"

namespace {

TEST(MemoryPort, ReportsTravelBothWaysInOrder) {
  hid::MemoryPort port;
  uint8_t out[hid::kOutputReportSize] = {0, 2, 0xAA, 0x55};
  ASSERT_EQ(port.Write(out), 1);
  out[1] = 1;
  ASSERT_EQ(port.Write(out), 1);
  uint8_t got[hid::kOutputReportSize];
  ASSERT_EQ(port.DeviceRead(got, 0), 1);
  EXPECT_EQ(got[1], 2);
  EXPECT_EQ(got[2], 0xAA);
  ASSERT_EQ(port.DeviceRead(got, 0), 1);
  EXPECT_EQ(got[1], 1);
  EXPECT_EQ(port.DeviceRead(got, 0), 0);

  const uint8_t in[] = {3, 1, 2, 3};
  port.DeviceWrite(in, sizeof in);
  uint8_t buf[hid::kInputReportSize];
  ASSERT_EQ(port.Read(buf, sizeof buf, 0), hid::kInputReportSize);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(buf[3], 3);
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(port.Read(buf, sizeof buf, 0), 0);
}

TEST(MemoryPort, CloseReleasesAWaitingReader) {
  hid::MemoryPort port;
  int result = 99;
  std::thread reader([&] {
    uint8_t buf[hid::kInputReportSize];
    result = port.Read(buf, sizeof buf, hid::kWaitForever);
  });
  port.Close();
  reader.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(port.IsOpen());
  uint8_t out[hid::kOutputReportSize] = {};
  EXPECT_EQ(port.Write(out), 0);
}

TEST(MemoryPort, DisappearIsSeenAsGone) {
  hid::MemoryPort port;
  int result = 0;
  std::thread reader([&] {
    uint8_t buf[hid::kInputReportSize];
    result = port.Read(buf, sizeof buf, hid::kWaitForever);
  });
  port.Disappear();
  reader.join();
  EXPECT_EQ(result, hid::kReadGone);
  uint8_t out[hid::kOutputReportSize] = {};
  EXPECT_EQ(port.Write(out), 0);
  uint8_t got[hid::kOutputReportSize];
  EXPECT_EQ(port.DeviceRead(got, 0), -1);
}

TEST(MemoryPort, OrderedWriteFailureHitsOnlyThatWrite) {
  hid::MemoryPort port;
  port.FailWrite(2);
  uint8_t out[hid::kOutputReportSize] = {};
  EXPECT_EQ(port.Write(out), 1);
  EXPECT_EQ(port.Write(out), 0);
  EXPECT_EQ(port.WrittenAfterAll(60000), 0);  // a failed write never reaches the device
  EXPECT_EQ(port.Write(out), 1);
  EXPECT_EQ(port.WriteAttempts(), 3);
  EXPECT_EQ(port.PendingOutputReports(), 2);
}

TEST(MemoryPort, RefusedWritesFailUntilTheRefusalEnds) {
  hid::MemoryPort port;
  uint8_t out[hid::kOutputReportSize] = {};
  port.RefuseWrites(true);
  EXPECT_EQ(port.Write(out), 0);
  EXPECT_EQ(port.Write(out), 0);
  EXPECT_TRUE(port.IsOpen());
  port.RefuseWrites(false);
  EXPECT_EQ(port.Write(out), 1);
  EXPECT_EQ(port.WriteAttempts(), 3);
  EXPECT_EQ(port.PendingOutputReports(), 1);
}

// A write the device takes late: the host's write gives up at its limit,
// later writes are refused while it is held, and then its report arrives
// (or never does); the word on it says which, or that it is still held. A
// hold of a given time ends by itself (whether the host's write gave it up
// first is the machine's).
TEST(MemoryPort, AHeldWriteEndsAsOrderedAndSaysHowItEnded) {
  struct Case {
    const char* what;
    int ms;
    bool lands;
    int verdict;  // the word on it once it has ended
  };
  const Case cases[] = {
      {"held until ended, then written", hid::MemoryPort::kHeldUntilEnded, true, hid::kWriteLanded},
      {"held until ended, then failed", hid::MemoryPort::kHeldUntilEnded, false, hid::kWriteNotWritten},
      {"held past the limit, then written", 2 * hid::kWriteTimeoutMs, true, hid::kWriteLanded},
      {"held past the limit, then failed", 2 * hid::kWriteTimeoutMs, false, hid::kWriteNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hid::MemoryPort port;
    port.HoldWrite(2, c.ms, c.lands);
    uint8_t out[hid::kOutputReportSize] = {0, 1};
    EXPECT_EQ(port.Write(out), 1);
    out[1] = 2;
    const int written = port.Write(out);
    if (c.ms == hid::MemoryPort::kHeldUntilEnded) {
      EXPECT_EQ(written, 0) << "the host's write did not give the held write up";
      EXPECT_TRUE(port.WriteHeld());
      EXPECT_EQ(port.WrittenAfterAll(0), hid::kWriteStillRunning);
      out[1] = 9;
      EXPECT_EQ(port.Write(out), 0) << "a write while one is held";
      EXPECT_EQ(port.WrittenAfterAll(0), hid::kWriteStillRunning);
      port.EndHeldWrite();
      EXPECT_EQ(port.WrittenAfterAll(60000), hid::kWriteNotWritten) << "the word on the refused write";
    } else if (written == 0) {
      EXPECT_EQ(port.WrittenAfterAll(60000), c.verdict);
    }
    EXPECT_FALSE(port.WriteHeld());
    out[1] = 3;
    EXPECT_EQ(port.Write(out), 1);
    std::vector<int> arrived;
    uint8_t got[hid::kOutputReportSize];
    while (port.DeviceRead(got, 0) == 1) arrived.push_back(got[1]);
    EXPECT_EQ(arrived, c.lands ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 3}));
  }
}

// Asked after the held write itself, the word says how it ended.
TEST(MemoryPort, TheWordOnAHeldWriteSaysHowItEnded) {
  for (bool lands : {true, false}) {
    SCOPED_TRACE(lands ? "written" : "failed");
    hid::MemoryPort port;
    port.HoldWrite(1, hid::MemoryPort::kHeldUntilEnded, lands);
    uint8_t out[hid::kOutputReportSize] = {0, 1};
    EXPECT_EQ(port.Write(out), 0);
    EXPECT_EQ(port.WrittenAfterAll(0), hid::kWriteStillRunning);
    port.EndHeldWrite();
    EXPECT_EQ(port.WrittenAfterAll(60000), lands ? hid::kWriteLanded : hid::kWriteNotWritten);
  }
}

// A close ends a held write, its report not arrived.
TEST(MemoryPort, ACloseEndsAHeldWriteItsReportNotArrived) {
  hid::MemoryPort port;
  port.HoldWrite(1, hid::MemoryPort::kHeldUntilEnded, true);
  uint8_t out[hid::kOutputReportSize] = {0, 1};
  EXPECT_EQ(port.Write(out), 0);
  port.Close();
  EXPECT_EQ(port.WrittenAfterAll(60000), hid::kWriteNotWritten);
  uint8_t got[hid::kOutputReportSize];
  EXPECT_EQ(port.DeviceRead(got, 0), -1);
}

TEST(MemoryPort, DeviceGoneAtAnOrderedWrite) {
  hid::MemoryPort port;
  port.DisappearAtWrite(2);
  uint8_t out[hid::kOutputReportSize] = {};
  EXPECT_EQ(port.Write(out), 1);
  uint8_t in[hid::kInputReportSize];
  EXPECT_EQ(port.Read(in, sizeof in, 0), 0);  // nothing yet, not gone
  EXPECT_EQ(port.Write(out), 0);
  EXPECT_EQ(port.Write(out), 0);
  EXPECT_EQ(port.Read(in, sizeof in, 0), hid::kReadGone);
  EXPECT_EQ(port.WriteAttempts(), 3);
  uint8_t got[hid::kOutputReportSize];
  EXPECT_EQ(port.DeviceRead(got, 0), 1);  // the first write's report is still there to take
  EXPECT_EQ(port.DeviceRead(got, 0), -1);
}

TEST(HidapiPort, MissingPathDoesNotOpen) {
  EXPECT_EQ(hid::OpenHidapiPort("/dev/hidraw-does-not-exist"), nullptr);
  // No unit is attached to the test machine; enumeration must still work.
  for (const hid::DeviceInfo& d : hid::Enumerate(0x0483, 0x5703)) {
    EXPECT_EQ(d.vendorId, 0x0483);
    EXPECT_EQ(d.productId, 0x5703);
  }
}

}  // namespace
