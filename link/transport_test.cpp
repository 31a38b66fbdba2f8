// The report layer over the in-memory port: report splitting, failures, the
// acknowledgement frames.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/acknowledge.h"
#include "link/device_link.h"
#include "link/frame.h"
#include "platform/hid/memory_port.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A port whose n-th write runs past its limit and fails, but reaches the
// device all the same (as a hung write the kernel finishes later): the
// port's WrittenAfterAll says so.
class LateWritePort final : public hid::HidPort {
 public:
  LateWritePort(std::shared_ptr<hid::MemoryPort> inner, int n) : inner_(std::move(inner)), lateIn_(n) {}
  int Read(uint8_t* dest, int size, int timeoutMs) override { return inner_->Read(dest, size, timeoutMs); }
  int Write(const uint8_t* report) override {
    const int written = inner_->Write(report);
    late_ = --lateIn_ == 0 && written == 1;
    return late_ ? 0 : written;
  }
  int WrittenAfterAll(int) override { return late_ ? 1 : 0; }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  std::shared_ptr<hid::MemoryPort> inner_;
  int lateIn_;
  bool late_ = false;
};

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(g_DeviceLink.Attach(port_), 1); }
  void TearDown() override { g_DeviceLink.Attach(nullptr); }

  // Output reports written so far.
  std::vector<Bytes> TakeReports() {
    std::vector<Bytes> out;
    uint8_t r[hid::kOutputReportSize];
    while (port_->DeviceRead(r, 0) == 1) out.emplace_back(r, r + hid::kOutputReportSize);
    return out;
  }

  // The data bytes of every report, joined.
  static Bytes Joined(const std::vector<Bytes>& reports) {
    Bytes all;
    for (const Bytes& r : reports) all.insert(all.end(), r.begin() + 2, r.begin() + 2 + r[1]);
    return all;
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
};

TEST_F(TransportTest, IdentificationRequestIsOneReport) {
  uint8_t frame[16] = {};
  SetFrameHeader(frame, 1);
  frame[4] = 0x80;
  ASSERT_EQ(SendFrame(frame), 1);
  std::vector<Bytes> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][0], 0);  // report id
  EXPECT_EQ(reports[0][1], 7);  // count
  EXPECT_EQ(Joined(reports), (Bytes{0xAA, 0x55, 0x01, 0x00, 0x80, 0x59, 0x47}));
}

TEST_F(TransportTest, WakeUpBytesGoOutUnframedInOneReport) {
  ASSERT_EQ(g_DeviceLink.Send(WakeUpBytes, sizeof WakeUpBytes), 1);
  std::vector<Bytes> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][1], 10);
  EXPECT_EQ(Joined(reports), (Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(TransportTest, ReportSplitting) {
  struct Case {
    int length;
    int failReport;  // 0: none; k: the k-th report fails
    int result;
    std::vector<int> counts;  // count bytes of the reports that went out
  };
  const Case cases[] = {
      {0, 0, 1, {}},
      {1, 0, 1, {1}},
      {10, 0, 1, {10}},
      {62, 0, 1, {62}},
      {63, 0, 1, {63}},
      {64, 0, 1, {63, 1}},
      {125, 0, 1, {63, 62}},
      {126, 0, 1, {63, 63}},
      {127, 0, 1, {63, 63, 1}},
      {189, 2, 0, {63}},       // second of three fails: the third is not written
      {150, 1, 0, {}},         // the first fails
      {150, 3, 0, {63, 63}},   // the last (partial) fails
  };
  for (const Case& c : cases) {
    Bytes data(static_cast<size_t>(c.length));
    for (int i = 0; i < c.length; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    int attemptsBefore = port_->WriteAttempts();
    port_->FailWrite(c.failReport);
    EXPECT_EQ(g_DeviceLink.Send(data.data(), c.length), c.result) << c.length;
    port_->FailWrite(0);
    std::vector<Bytes> reports = TakeReports();
    std::vector<int> counts;
    for (const Bytes& r : reports) {
      EXPECT_EQ(r[0], 0);
      counts.push_back(r[1]);
    }
    EXPECT_EQ(counts, c.counts) << c.length;
    int expectedAttempts = static_cast<int>(c.counts.size()) + (c.failReport ? 1 : 0);
    EXPECT_EQ(port_->WriteAttempts() - attemptsBefore, expectedAttempts) << c.length;
    Bytes sent = Joined(reports);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), data.begin())) << c.length;
    if (c.result == 1) {
      EXPECT_EQ(sent.size(), data.size());
    }
  }
}

// A frame whose write failed part way is written again whole, from its
// first report: the unit gets what went of the cut frame, then the whole
// frame; the result says whether a whole frame went. A write that failed
// but reached the unit all the same counts as written: the frame goes on
// from the next report. A port that refuses every write costs
// kWritesPerFrame writes; a closed port ends it at the failed write, a
// device gone fails each later write at its first report. The receiver's
// acknowledgements go the same way.
TEST_F(TransportTest, AFrameWhoseWriteFailedIsWrittenAgainWhole) {
  enum class Fault { ReportFails, LandsLate, Refused, GoneAtReport, Closed };
  struct Case {
    const char* what;
    bool acknowledgement;  // else a chunk of 514 payload bytes: 9 reports
    Fault fault;
    int report;            // the report (from 1) the fault hits
    int result;
    int cutReports;        // reports of cut frames before the whole frame
    bool whole;            // the whole frame follows them
    int attempts;          // report writes
  };
  const Case cases[] = {
      {"the first report fails", false, Fault::ReportFails, 1, 1, 0, true, 10},
      {"a middle report fails", false, Fault::ReportFails, 4, 1, 3, true, 13},
      {"the last report fails", false, Fault::ReportFails, 9, 1, 8, true, 18},
      {"an acknowledgement's write fails", true, Fault::ReportFails, 1, 1, 0, true, 2},
      {"a middle report lands after its limit", false, Fault::LandsLate, 4, 1, 0, true, 9},
      {"the last report lands after its limit", false, Fault::LandsLate, 9, 1, 0, true, 9},
      {"every write refused", false, Fault::Refused, 1, 0, 0, false, kWritesPerFrame},
      {"the device goes at a middle report", false, Fault::GoneAtReport, 4, 0, 3, false, 3 + kWritesPerFrame},
      {"the port is closed", false, Fault::Closed, 1, 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port_ = std::make_shared<hid::MemoryPort>();
    if (c.fault == Fault::LandsLate) {
      ASSERT_EQ(g_DeviceLink.Attach(std::make_shared<LateWritePort>(port_, c.report)), 1);
    } else {
      ASSERT_EQ(g_DeviceLink.Attach(port_), 1);
    }
    Bytes payload(514);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 5 + 1);
    payload[0] = 0xB0;
    const Bytes received = MakeFrame({0x0E, 0x01, 0x02});
    const Bytes frame = c.acknowledgement ? MakeFrame({0x0E, StatusAck}) : MakeFrame(payload);
    switch (c.fault) {
      case Fault::ReportFails: port_->FailWrite(c.report); break;
      case Fault::LandsLate: break;
      case Fault::Refused: port_->RefuseWrites(true); break;
      case Fault::GoneAtReport: port_->DisappearAtWrite(c.report); break;
      case Fault::Closed: port_->Close(); break;
    }
    Bytes out = frame;  // room for the CRC SendFrame completes
    const int result = c.acknowledgement ? SendAck(received.data()) : SendFrame(out.data());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(port_->WriteAttempts(), c.attempts);
    Bytes expected(frame.begin(), frame.begin() + c.cutReports * hid::kReportDataSize);
    if (c.whole) expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(Joined(TakeReports()), expected);
  }
}

TEST_F(TransportTest, AcknowledgementFrames) {
  struct Case {
    int (*send)(const uint8_t*);
    uint8_t status;
  };
  const Case cases[] = {{SendAck, 0x80},
                        {SendNakChecksum, 0xE1},
                        {SendNakUnknown, 0xE2},
                        {SendNakLength, 0xE3}};
  Bytes received = MakeFrame({0x0E, 0x01, 0x02});
  for (const Case& c : cases) {
    ASSERT_EQ(c.send(received.data()), 1);
    std::vector<Bytes> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][1], 8);
    EXPECT_EQ(Joined(reports), MakeFrame({0x0E, c.status}));
  }
  SendAck(received.data());
  EXPECT_EQ(Joined(TakeReports()), (Bytes{0xAA, 0x55, 0x02, 0x00, 0x0E, 0x80, 0xA0, 0x10}));
}

TEST_F(TransportTest, PresetPartAnswerEchoesSlotAndPart) {
  Bytes part(516, 0);
  part[0] = 0x25;
  part[1] = 17;
  part[2] = 9;
  part[3] = 4;
  SendPresetPartAnswer(MakeFrame(part).data(), StatusAck);
  EXPECT_EQ(Joined(TakeReports()), MakeFrame({0x25, 0x80, 17, 0, 4}));
  // A short frame has no slot or part bytes: they are sent as 0.
  SendPresetPartAnswer(MakeFrame({0x25}).data(), StatusBadLength);
  EXPECT_EQ(Joined(TakeReports()), MakeFrame({0x25, 0xE3, 0, 0, 0}));
}

TEST_F(TransportTest, ReadCutsTheCountAndReportsGone) {
  struct Case {
    Bytes report;
    int result;
  };
  Bytes full(64, 0x11);
  full[0] = 200;  // count above 63
  Bytes exact(64, 0x22);
  exact[0] = 63;
  const Case cases[] = {
      {{3, 0xAA, 0x55, 0x01}, 3},
      {full, 63},
      {exact, 63},
      {{0, 1, 2}, 0},  // empty report
  };
  uint8_t dest[63];
  for (const Case& c : cases) {
    port_->DeviceWrite(c.report.data(), static_cast<int>(c.report.size()));
    EXPECT_EQ(g_DeviceLink.Read(dest), c.result);
    if (c.result > 0) {
      EXPECT_EQ(dest[0], c.report[1]);
    }
  }
  port_->Disappear();
  EXPECT_EQ(g_DeviceLink.Read(dest), -1);
  uint8_t frame[8] = {};
  SetFrameHeader(frame, 2);
  EXPECT_EQ(SendFrame(frame), 0);
}

TEST_F(TransportTest, ClosedPortReadsNothingAndCloseIsRepeatable) {
  EXPECT_EQ(g_DeviceLink.Close(), 1);
  EXPECT_EQ(g_DeviceLink.Close(), 1);
  uint8_t dest[63];
  EXPECT_EQ(g_DeviceLink.Read(dest), 0);
  EXPECT_EQ(g_DeviceLink.Send(dest, 5), 0);
}

TEST(DeviceLinkOpen, MissingDeviceFails) {
  DeviceLink link;
  EXPECT_EQ(link.Open("/dev/hidraw-not-here"), 0);
  EXPECT_EQ(link.connected, 0);
  EXPECT_EQ(link.Close(), 1);
}

}  // namespace
