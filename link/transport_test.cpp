// The report layer over the in-memory port: report splitting, failures, the
// acknowledgement frames.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "link/acknowledge.h"
#include "link/device_link.h"
#include "link/frame.h"
#include "link/frame_closing.h"
#include "platform/hid/bounded_writer.h"
#include "platform/hid/memory_port.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A port whose writes the test scripts, by write (from 1): one that fails
// at once, one the port holds past its limit and that then lands or fails
// (it ends as the link waits for the port's word on it), one the port
// still holds when that wait ends (the test ends it, then it lands or
// fails), the device gone.
class ScriptedPort final : public hid::HidPort {
 public:
  enum class Fault { FailsAtOnce, LandsLate, FailsLate, HeldThenLands, HeldThenFails, Gone };
  ScriptedPort(std::shared_ptr<hid::MemoryPort> inner, std::map<int, Fault> script)
      : inner_(std::move(inner)), script_(std::move(script)) {}
  int Read(uint8_t* dest, int size, int timeoutMs) override { return inner_->Read(dest, size, timeoutMs); }
  int Write(const uint8_t* report) override {
    held_ = false;
    const auto it = script_.find(++writes_);
    if (it != script_.end()) {
      switch (it->second) {
        case Fault::FailsAtOnce: inner_->FailWrite(1); break;
        case Fault::LandsLate:
        case Fault::FailsLate:
        case Fault::HeldThenLands:
        case Fault::HeldThenFails:
          inner_->HoldWrite(1, hid::MemoryPort::kHeldUntilEnded,
                            it->second == Fault::LandsLate || it->second == Fault::HeldThenLands);
          held_ = it->second == Fault::LandsLate || it->second == Fault::FailsLate;
          break;
        case Fault::Gone: inner_->DisappearAtWrite(1); break;
      }
    }
    return inner_->Write(report);
  }
  // The link's wait for the word on a held write ends its hold.
  int WrittenAfterAll(int timeoutMs) override {
    if (held_ && timeoutMs > 0) inner_->EndHeldWrite();
    return inner_->WrittenAfterAll(timeoutMs);
  }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  std::shared_ptr<hid::MemoryPort> inner_;
  std::map<int, Fault> script_;
  int writes_ = 0;
  bool held_ = false;
};

// A port that writes as the hidapi port does: a writer thread whose write
// it gives up at kWriteTimeoutMs; the device takes the n-th report only
// after ms milliseconds (the kernel's write waits that long).
class WriterPort final : public hid::HidPort {
 public:
  WriterPort(std::shared_ptr<hid::MemoryPort> inner, int n, int ms)
      : inner_(std::move(inner)), heldReport_(n), heldMs_(ms),
        writer_([this](const uint8_t* report) { return DeviceTakes(report); }) {}
  int Read(uint8_t* dest, int size, int timeoutMs) override { return inner_->Read(dest, size, timeoutMs); }
  int Write(const uint8_t* report) override { return writer_.Write(report, hid::kWriteTimeoutMs); }
  int WrittenAfterAll(int timeoutMs) override { return writer_.WrittenAfterAll(timeoutMs); }
  void Close() override {
    writer_.Stop();
    inner_->Close();
  }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  int DeviceTakes(const uint8_t* report) {
    if (++taken_ == heldReport_) std::this_thread::sleep_for(std::chrono::milliseconds(heldMs_));
    return inner_->Write(report);
  }
  std::shared_ptr<hid::MemoryPort> inner_;
  int heldReport_;
  int heldMs_;
  int taken_ = 0;  // the writer thread's
  hid::BoundedWriter writer_;  // last: its thread starts when the members above exist
};

// What the unit makes of the bytes it got, framed as it frames them: the
// frames it acts on, the bytes it holds of a frame not yet whole, the
// frames it drops by their checksum.
struct UnitTook {
  std::vector<Bytes> acted;
  size_t held = 0;
  int dropped = 0;
};
UnitTook UnitTakes(Bytes bytes) {
  UnitTook took;
  const FrameSink sink = {
      [](const uint8_t* f, void* c) {
        static_cast<UnitTook*>(c)->acted.emplace_back(f, f + FramePayloadLength(f) + kFrameOverhead);
      },
      [](const uint8_t*, void* c) { ++static_cast<UnitTook*>(c)->dropped; }, &took};
  ScanFrames(bytes, kUnitMaxPayload, sink);
  took.held = bytes.size();
  return took;
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(g_DeviceLink.Attach(port_), 1); }
  void TearDown() override {
    g_DeviceLink.Attach(nullptr);
    g_LateWriteWordMs.store(kLateWriteWordMs);
  }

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

// A frame whose write failed part way is closed and written again whole,
// from its first report: the unit gets what went of the cut frame, then
// closing bytes (no AA among them) to the cut frame's length, which make it
// drop the cut frame by its checksum, then the whole frame, which it acts
// on once; the result says whether a whole frame went. A write that failed
// but reached the unit all the same (the port's word) counts as written:
// the frame goes on from the next report. A write that failed only after
// running past the port's limit ends the frame failed at once, with no
// further write (the unit took nothing for as long as a write may wait,
// and a write at once would wait as long): the cut's closing bytes are
// owed to what goes next (ClosingBytesOwedGoBeforeTheNextFrame).
// A port that refuses every write costs kWritesPerFrame writes; a closed
// port ends it at the failed write; a device gone leaves the cut as it is.
// Closing bytes whose write fails go again. The receiver's
// acknowledgements go the same way.
TEST_F(TransportTest, AFrameCutShortIsClosedAndWrittenAgainWhole) {
  using Fault = ScriptedPort::Fault;
  struct Case {
    const char* what;
    bool acknowledgement;  // else a chunk of 514 payload bytes: 9 reports
    std::map<int, Fault> script;  // by report write, from 1
    bool refused;          // the port refuses every write
    bool closed;           // the port is closed
    int result;
    int cutReports;        // reports of the cut frame (before its closing bytes), 0: none
    int acted;             // whole frames the unit acts on
    int held;              // bytes the unit holds of a frame at the end
    int attempts;          // report writes
  };
  const Case cases[] = {
      {"the first report fails", false, {{1, Fault::FailsAtOnce}}, false, false, 1, 0, 1, 0, 10},
      {"a middle report fails", false, {{4, Fault::FailsAtOnce}}, false, false, 1, 3, 1, 0, 3 + 1 + 6 + 9},
      {"the last report fails", false, {{9, Fault::FailsAtOnce}}, false, false, 1, 8, 1, 0, 8 + 1 + 1 + 9},
      {"an acknowledgement's write fails", true, {{1, Fault::FailsAtOnce}}, false, false, 1, 0, 1, 0, 2},
      {"a middle report lands after its limit", false, {{4, Fault::LandsLate}}, false, false, 1, 0, 1, 0, 9},
      {"the last report lands after its limit", false, {{9, Fault::LandsLate}}, false, false, 1, 0, 1, 0, 9},
      {"an acknowledgement lands after its limit", true, {{1, Fault::LandsLate}}, false, false, 1, 0, 1, 0, 1},
      {"a middle report fails after its limit", false, {{4, Fault::FailsLate}}, false, false, 0, 3, 0, 3 * 63, 4},
      {"the first report fails after its limit", false, {{1, Fault::FailsLate}}, false, false, 0, 0, 0, 0, 1},
      {"the closing bytes' first report fails", false, {{4, Fault::FailsAtOnce}, {5, Fault::FailsAtOnce}}, false,
       false, 1, 3, 1, 0, 4 + 1 + 6 + 9},
      {"every write fails after its first report", false,
       {{2, Fault::FailsAtOnce}, {12, Fault::FailsAtOnce}, {22, Fault::FailsAtOnce}}, false, false, 0, 1, 0, 0,
       kWritesPerFrame * (2 + 8)},
      {"every write refused", false, {}, true, false, 0, 0, 0, 0, kWritesPerFrame},
      {"the device goes at a middle report", false, {{4, Fault::Gone}}, false, false, 0, 3, 0, 3 * 63,
       4 + kWritesPerFrame},
      {"the port is closed", false, {}, false, true, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port_ = std::make_shared<hid::MemoryPort>();
    ASSERT_EQ(g_DeviceLink.Attach(std::make_shared<ScriptedPort>(port_, c.script)), 1);
    Bytes payload(514);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 5 + 1);
    payload[0] = 0xB0;
    const Bytes received = MakeFrame({0x0E, 0x01, 0x02});
    const Bytes frame = c.acknowledgement ? MakeFrame({0x0E, StatusAck}) : MakeFrame(payload);
    if (c.refused) port_->RefuseWrites(true);
    if (c.closed) port_->Close();
    Bytes out = frame;  // room for the CRC SendFrame completes
    const int result = c.acknowledgement ? SendAck(received.data()) : SendFrame(out.data());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(port_->WriteAttempts(), c.attempts);
    const Bytes got = Joined(TakeReports());
    // The cut frame's reports, then bytes without AA, then the whole frame.
    const size_t cut = static_cast<size_t>(c.cutReports) * hid::kReportDataSize;
    ASSERT_GE(got.size(), cut);
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut), got.begin()));
    if (c.result == 1) {
      ASSERT_GE(got.size(), cut + frame.size());
      EXPECT_TRUE(std::equal(frame.begin(), frame.end(), got.end() - static_cast<std::ptrdiff_t>(frame.size())))
          << "the whole frame last";
    }
    if (c.cutReports > 0 && c.held == 0) {
      // The closing bytes: the rest of the cut frame's length (its payload
      // holds no false frame start), no AA among them.
      ASSERT_GE(got.size(), frame.size());
      const auto closing = got.begin() + static_cast<std::ptrdiff_t>(cut);
      EXPECT_EQ(std::count(closing, got.begin() + static_cast<std::ptrdiff_t>(frame.size()), kFrameStart0), 0)
          << "an AA among the closing bytes";
    }
    const UnitTook took = UnitTakes(got);
    EXPECT_EQ(took.acted, std::vector<Bytes>(static_cast<size_t>(c.acted), frame)) << "the frames the unit acts on";
    EXPECT_EQ(took.held, static_cast<size_t>(c.held)) << "bytes the unit holds of a frame";
  }
}

// Closing bytes owed: those the port would not write (every write of them
// failed at once), and those of a frame whose report failed after running
// past the port's limit (not tried then). The frame after goes only once
// they have gone, and the unit acts on it alone.
TEST_F(TransportTest, ClosingBytesOwedGoBeforeTheNextFrame) {
  using Fault = ScriptedPort::Fault;
  struct Case {
    const char* what;
    std::map<int, Fault> script;
    int attempts;  // report writes of the frame that failed
  };
  const Case cases[] = {
      {"the closing bytes' writes fail at once",
       {{4, Fault::FailsAtOnce}, {5, Fault::FailsAtOnce}, {6, Fault::FailsAtOnce}, {7, Fault::FailsAtOnce}},
       4 + kWritesPerFrame},
      {"a report fails after its limit", {{4, Fault::FailsLate}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port_ = std::make_shared<hid::MemoryPort>();
    ASSERT_EQ(g_DeviceLink.Attach(std::make_shared<ScriptedPort>(port_, c.script)), 1);
    Bytes chunk(514, 0x21);
    chunk[0] = 0xB0;
    Bytes out = MakeFrame(chunk);
    EXPECT_EQ(SendFrame(out.data()), 0);
    EXPECT_EQ(port_->WriteAttempts(), c.attempts);
    EXPECT_FALSE(g_DeviceLink.AtFrameBoundary());
    Bytes got = Joined(TakeReports());
    EXPECT_EQ(UnitTakes(got).held, 3u * hid::kReportDataSize) << "the unit holds the cut frame";
    const Bytes received = MakeFrame({0x0E, 0x01, 0x02});
    ASSERT_EQ(SendAck(received.data()), 1);
    EXPECT_TRUE(g_DeviceLink.AtFrameBoundary());
    const Bytes later = Joined(TakeReports());
    got.insert(got.end(), later.begin(), later.end());
    const UnitTook took = UnitTakes(got);
    EXPECT_EQ(took.acted, std::vector<Bytes>{MakeFrame({0x0E, StatusAck})});
    EXPECT_EQ(took.held, 0u);
    EXPECT_EQ(took.dropped, 1);
  }
}

// A report the port still carries when the wait for its word ends: nothing
// goes out (every frame fails at once, unwritten) until the port has ended
// it; then what reached the unit of its frame is closed, and the next frame
// goes. Whether it landed or failed, the unit acts on that next frame
// alone.
TEST_F(TransportTest, NothingGoesWhileTheWordOnACarriedReportIsAwaited) {
  using Fault = ScriptedPort::Fault;
  for (Fault fault : {Fault::HeldThenLands, Fault::HeldThenFails}) {
    SCOPED_TRACE(fault == Fault::HeldThenLands ? "it lands" : "it fails");
    port_ = std::make_shared<hid::MemoryPort>();
    ASSERT_EQ(g_DeviceLink.Attach(std::make_shared<ScriptedPort>(port_, std::map<int, Fault>{{4, fault}})), 1);
    g_LateWriteWordMs.store(0);
    Bytes chunk(514, 0x21);
    chunk[0] = 0xB0;
    Bytes out = MakeFrame(chunk);
    EXPECT_EQ(SendFrame(out.data()), 0);
    EXPECT_EQ(port_->WriteAttempts(), 4);
    const Bytes received = MakeFrame({0x0E, 0x01, 0x02});
    EXPECT_EQ(SendAck(received.data()), 0);
    EXPECT_EQ(port_->WriteAttempts(), 4) << "a report was written while the word on one was awaited";
    EXPECT_FALSE(g_DeviceLink.AtFrameBoundary());
    g_LateWriteWordMs.store(kLateWriteWordMs);
    // The port ends the write, as the kernel does once its wait is over.
    port_->EndHeldWrite();
    ASSERT_NE(port_->WrittenAfterAll(60000), hid::kWriteStillRunning);
    ASSERT_EQ(SendAck(received.data()), 1);
    EXPECT_TRUE(g_DeviceLink.AtFrameBoundary());
    const UnitTook took = UnitTakes(Joined(TakeReports()));
    EXPECT_EQ(took.acted, std::vector<Bytes>{MakeFrame({0x0E, StatusAck})});
    EXPECT_EQ(took.held, 0u);
    EXPECT_EQ(took.dropped, 1) << "the cut frame";
  }
}

// A report that lands late, after the port's limit (250 and 350 ms; the
// second as long as the frame's three writes took at most before): on a
// port that writes as the hidapi port does (a writer thread whose write
// the port gives up at its limit, refusing writes until it ends), the
// frame reaches the unit once whole, and SendFrame says it went.
TEST_F(TransportTest, AReportThatLandsLateIsWrittenOnceAndCounted) {
  struct Case {
    const char* what;
    bool acknowledgement;
    int report;  // the report held, from 1
    int ms;
  };
  const Case cases[] = {
      {"a middle report at 250 ms", false, 4, 250},
      {"a middle report at 350 ms", false, 4, 350},
      {"the last report at 250 ms", false, 9, 250},
      {"the last report at 350 ms", false, 9, 350},
      {"an acknowledgement at 350 ms", true, 1, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port_ = std::make_shared<hid::MemoryPort>();
    auto writer = std::make_shared<WriterPort>(port_, c.report, c.ms);
    ASSERT_EQ(g_DeviceLink.Attach(writer), 1);
    Bytes payload(514);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 5 + 1);
    payload[0] = 0xB0;
    const Bytes received = MakeFrame({0x0E, 0x01, 0x02});
    const Bytes frame = c.acknowledgement ? MakeFrame({0x0E, StatusAck}) : MakeFrame(payload);
    Bytes out = frame;
    const int result = c.acknowledgement ? SendAck(received.data()) : SendFrame(out.data());
    EXPECT_EQ(result, 1);
    writer->Close();  // every write has ended
    const Bytes got = Joined(TakeReports());
    EXPECT_EQ(got, frame) << "the unit got the frame once whole, and nothing else";
    EXPECT_EQ(UnitTakes(got).acted, std::vector<Bytes>{frame});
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
