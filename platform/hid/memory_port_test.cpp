#include "platform/hid/memory_port.h"

#include <gtest/gtest.h>

#include <thread>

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
