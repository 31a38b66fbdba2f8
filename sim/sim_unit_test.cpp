// The simulated unit on its own: the test plays the editor on the host end.

#include "sim/sim_unit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "link/device_link.h"
#include "link/frame.h"
#include "sim/sim_host_port.h"

namespace {

class SimUnitTest : public ::testing::Test {
 protected:
  void SetUp() override { unit_.Start(); }
  void TearDown() override {
    port_->Close();
    unit_.Stop();
  }

  void HostSend(const SimBytes& bytes) { ASSERT_TRUE(HostSendThrough(*port_, bytes)); }

  // Writes bytes report by report, as the link does: false, and nothing
  // more of them written, at the first write that fails.
  static bool HostSendThrough(hid::HidPort& port, const SimBytes& bytes) {
    uint8_t report[hid::kOutputReportSize] = {};
    for (size_t off = 0; off < bytes.size(); off += 63) {
      size_t n = std::min<size_t>(63, bytes.size() - off);
      report[1] = static_cast<uint8_t>(n);
      std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(off),
                bytes.begin() + static_cast<std::ptrdiff_t>(off + n), report + 2);
      if (port.Write(report) != 1) return false;
    }
    return true;
  }

  // The next frame the unit sent, read report by report (empty on time-out).
  SimBytes HostReceiveFrame() {
    SimBytes wire;
    uint8_t in[hid::kInputReportSize];
    while (wire.size() < 4 || wire.size() < static_cast<size_t>(FramePayloadLength(wire.data()) + 6)) {
      if (port_->Read(in, sizeof in, 30000) <= 0) return {};
      wire.insert(wire.end(), in + 1, in + 1 + in[0]);
    }
    return wire;
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
  SimUnit unit_{port_};
};

TEST_F(SimUnitTest, RecordsFramesAndReportCounts) {
  SimBytes big(100, 7);
  big[0] = 0xB0;
  HostSend(MakeFrame({0x80}));
  HostSend(MakeFrame(big));
  ASSERT_TRUE(unit_.WaitForFrames(0xB0, 1));
  EXPECT_EQ(unit_.ReportCounts(), (std::vector<int>{7, 63, 43}));
  EXPECT_EQ(unit_.Payloads(), (std::vector<SimBytes>{{0x80}, big}));
  EXPECT_EQ(unit_.CountFrames(0x80), 1);
}

// The host end with a hand on the editor's writes: an action runs once,
// before the first report of the frame it names, whatever the reports of
// the frames before it held; a frame lost on its way never reaches the unit
// (the editor's writes of it succeed), and the frames after it arrive.
TEST_F(SimUnitTest, HostPortActsBeforeTheFrameItNames) {
  SimHostPort host(port_);
  SimBytes first(100, 0x11);
  first[0] = 0xB0;
  first[1] = 1;
  first[59] = 0xAA;  // the second report of the frame begins AA 55
  first[60] = 0x55;
  SimBytes second = first;
  second[1] = 2;
  int ran = 0;
  host.BeforeFrame([](const SimBytes& p) { return p[0] == 0xB0 && p[1] == 2; },
                   [&ran] {
                     ++ran;
                     return SimHostPort::FirstReport::Lost;
                   });
  EXPECT_TRUE(HostSendThrough(host, MakeFrame(first)));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(HostSendThrough(host, MakeFrame(second)));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(HostSendThrough(host, MakeFrame({0x80})));
  EXPECT_TRUE(HostSendThrough(host, MakeFrame(second)));  // the action ran once
  EXPECT_EQ(ran, 1);
  ASSERT_TRUE(unit_.WaitForFrames(0xB0, 2));
  EXPECT_EQ(unit_.Payloads(), (std::vector<SimBytes>{first, {0x80}, second}));
}

// The host end's standing faults, under the link's own writes: a frame
// every write of which fails at its second report is cut each time, and
// the link's closing bytes after each cut are no frame's, so the fault
// hits the frame again at each write of it, and the unit acts on none of
// it and ends at a frame boundary. A report held past the write's limit
// that lands goes on with its frame: the report after it, which begins AA
// 55, begins no frame, and the unit acts on the frame once.
TEST_F(SimUnitTest, HostPortFaultsHitEveryWriteOfTheFramesTheyName) {
  auto host = std::make_shared<SimHostPort>(port_);
  ASSERT_EQ(g_DeviceLink.Attach(host), 1);
  SimBytes cut(300, 0x11);
  cut[0] = 0xB0;
  cut[1] = 1;
  SimBytes late = cut;
  late[1] = 2;
  late[59] = 0xAA;  // the frame's second report begins AA 55, a length
  late[60] = 0x55;  // and a payload the fault names
  late[64] = 2;
  int cutWrites = 0;
  host->FailFrames([&cutWrites](const SimBytes& p) { return p[1] == 1 && ++cutWrites > 0; }, 2);
  SimBytes frame = MakeFrame(cut);
  EXPECT_EQ(SendFrame(frame.data()), 0);
  EXPECT_EQ(cutWrites, kWritesPerFrame) << "writes of the frame the fault hit";
  host->ClearFrameFaults();
  int lateWrites = 0;
  host->HoldFrames([&lateWrites](const SimBytes& p) { return p[1] == 2 && ++lateWrites > 0; }, 1,
                   2 * hid::kWriteTimeoutMs, true);
  frame = MakeFrame(late);
  EXPECT_EQ(SendFrame(frame.data()), 1);
  EXPECT_EQ(lateWrites, 1);
  host->ClearFrameFaults();
  ASSERT_TRUE(unit_.WaitForFrames(0xB0, 1));
  ASSERT_TRUE(unit_.WaitUntil([](const SimUnit& u) { return u.CaughtUp(); }));
  EXPECT_EQ(unit_.Payloads(), (std::vector<SimBytes>{late}));
  EXPECT_EQ(unit_.BadCrcCodes(), std::vector<int>(kWritesPerFrame, 0xB0));
  EXPECT_EQ(unit_.PartialFrameBytes(), 0);
  g_DeviceLink.Attach(nullptr);
}

TEST_F(SimUnitTest, CountsFramesWithABadCrc) {
  SimBytes f = MakeFrame({0x90, 1, 2});
  f.back() ^= 1;
  HostSend(f);
  HostSend(MakeFrame({0x80}));
  ASSERT_TRUE(unit_.WaitForFrames(0x80, 1));
  EXPECT_EQ(unit_.BadCrcFrames(), 1);
  EXPECT_EQ(unit_.CountFrames(0x90), 0);
  EXPECT_EQ(HostReceiveFrame(), MakeFrame({0x90, StatusCrcError})) << "the unit's word that it could not read it";
}

// A frame the editor's write cut short, then the same frame written again
// whole: the unit takes them by length and checksum, so the cut frame
// fails its checksum and is not acted on (the unit says so), and the whole
// frame after it is found and acted on once.
TEST_F(SimUnitTest, ACutFrameFollowedByItsWholeFrameIsActedOnOnce) {
  struct Case {
    const char* what;
    int payload;  // bytes
    int reports;  // of the frame that went before the cut
  };
  const Case cases[] = {
      {"a chunk cut after its first report", 520, 1},
      {"a chunk cut before its last report", 520, 8},
      {"a write of two reports cut after the first", 85, 1},
  };
  unit_.SetFixedReply(0xB0, {0xB0, StatusAck, 1, 0, 1});
  unit_.SetFixedReply(0x90, {0x90, StatusAck});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit_.ClearRecords();
    SimBytes payload(static_cast<size_t>(c.payload));
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 3 + 7);
    payload[0] = c.payload == 85 ? 0x90 : 0xB0;
    const SimBytes frame = MakeFrame(payload);
    HostSend(SimBytes(frame.begin(), frame.begin() + c.reports * hid::kReportDataSize));
    HostSend(frame);
    ASSERT_TRUE(unit_.WaitForFrames(payload[0], 1));
    EXPECT_EQ(HostReceiveFrame(), MakeFrame({payload[0], StatusCrcError}));
    EXPECT_EQ(HostReceiveFrame()[4], payload[0]) << "the answer to the whole frame";
    EXPECT_EQ(unit_.Payloads(), (std::vector<SimBytes>{payload})) << "the frames the unit acted on";
    EXPECT_EQ(unit_.BadCrcCodes(), (std::vector<int>{payload[0]}));
  }
}

// How much of a frame not yet whole the unit holds: nothing after a whole
// frame or bytes that begin none; the cut frame's bytes, from its AA on,
// until bytes without a frame start complete its length (it fails its
// checksum), and a lone AA or a frame start without its whole length.
TEST_F(SimUnitTest, SaysHowMuchOfAFrameNotYetWholeItHolds) {
  SimBytes payload(520);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 3 + 7);
  payload[0] = 0xB0;
  const SimBytes frame = MakeFrame(payload);
  const SimBytes cut(frame.begin(), frame.begin() + hid::kReportDataSize);
  const SimBytes rest(frame.size() - cut.size(), 0x00);
  struct Case {
    const char* what;
    std::vector<SimBytes> reports;  // sent one after another
    int partial;
  };
  const Case cases[] = {
      {"a whole frame", {frame}, 0},
      {"bytes that begin no frame", {{0x00, 0x01, 0x55, 0x02}}, 0},
      {"a frame's first report", {cut}, hid::kReportDataSize},
      {"a cut frame and bytes short of its length", {cut, SimBytes(rest.begin(), rest.end() - 1)},
       static_cast<int>(frame.size()) - 1},
      {"a cut frame and bytes without AA to its length", {cut, rest}, 0},
      {"a lone AA", {{0x01, 0xAA}}, 1},
      {"a frame start without its whole length", {{0xAA, 0x55, 0x05}}, 3},
  };
  uint64_t reports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const SimBytes& r : c.reports) HostSend(r);
    for (const SimBytes& r : c.reports) reports += (r.size() + hid::kReportDataSize - 1) / hid::kReportDataSize;
    ASSERT_TRUE(unit_.WaitUntilHandled(reports));
    EXPECT_EQ(unit_.PartialFrameBytes(), c.partial);
    // Back to a frame boundary for the next case.
    HostSend(SimBytes(static_cast<size_t>(kSimMaxPayload + kFrameOverhead), 0x00));
    reports += (kSimMaxPayload + kFrameOverhead + hid::kReportDataSize - 1) / hid::kReportDataSize;
    ASSERT_TRUE(unit_.WaitUntilHandled(reports));
    ASSERT_EQ(unit_.PartialFrameBytes(), 0);
  }
}

TEST_F(SimUnitTest, ReplyTableAndFaults) {
  unit_.SetFixedReply(0xAF, {0xAF, 0x80});
  struct Case {
    const char* name;
    void (*fault)(SimUnit&);
    bool answered;
    bool crcOk;
  };
  const Case cases[] = {
      {"plain", [](SimUnit&) {}, true, true},
      {"corrupt", [](SimUnit& u) { u.CorruptReplies(1); }, true, false},
      {"drop", [](SimUnit& u) { u.DropReplies(1); }, false, true},
      {"silent", [](SimUnit& u) { u.SetSilent(true); }, false, true},
  };
  int sent = 0;
  for (const Case& c : cases) {
    c.fault(unit_);
    HostSend(MakeFrame({0xAF}));
    ++sent;
    ASSERT_TRUE(unit_.WaitForFrames(0xAF, sent)) << c.name;
    // A marker request the unit always answers shows whether the request
    // before it was answered.
    unit_.SetReply(0x8E, [](SimUnit& u, const uint8_t*) { u.Notify({0x2F}); });
    HostSend(MakeFrame({0x8E}));
    SimBytes first = HostReceiveFrame();
    if (c.answered) {
      ASSERT_EQ(first.size(), 8u) << c.name;
      EXPECT_EQ(first[4], 0xAF) << c.name;
      EXPECT_EQ(FrameCrcMatches(first.data()), c.crcOk) << c.name;
      first = HostReceiveFrame();
    }
    EXPECT_EQ(first, MakeFrame({0x2F})) << c.name;
  }
  unit_.SetSilent(false);
}

// A late answer: the reply to a frame whose action holds it is kept until
// the test releases it, also where the release comes while the unit is
// still handling that frame (its hold made, its reply not yet): the reply
// goes as the handling ends, and replies held later stay held.
TEST_F(SimUnitTest, AHeldReplyReleasedWhileItsFrameIsInHandGoesOut) {
  unit_.SetFixedReply(0xAF, {0xAF, 0x80});
  std::mutex mu;
  std::condition_variable cv;
  bool inHand = false;
  bool go = false;
  unit_.BeforeReply(0xAF, [](const SimBytes&) { return true; }, [&](SimUnit& u) {
    u.HoldReply();
    std::unique_lock<std::mutex> lock(mu);
    inHand = true;
    cv.notify_all();
    cv.wait(lock, [&] { return go; });
  });
  HostSend(MakeFrame({0xAF}));
  {
    std::unique_lock<std::mutex> lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return inHand; }));
  }
  unit_.SendHeldReplies();
  {
    std::lock_guard<std::mutex> lock(mu);
    go = true;
    cv.notify_all();
  }
  EXPECT_EQ(HostReceiveFrame(), MakeFrame({0xAF, 0x80})) << "the reply released while its frame was in hand";
  // The next hold is a hold of its own.
  unit_.BeforeReply(0xAF, [](const SimBytes&) { return true; }, [](SimUnit& u) { u.HoldReply(); });
  unit_.SetReply(0x8E, [](SimUnit& u, const uint8_t*) { u.Notify({0x2F}); });
  HostSend(MakeFrame({0xAF}));
  HostSend(MakeFrame({0x8E}));
  EXPECT_EQ(HostReceiveFrame(), MakeFrame({0x2F})) << "a reply held later went out";
  unit_.SendHeldReplies();
  EXPECT_EQ(HostReceiveFrame(), MakeFrame({0xAF, 0x80}));
}

TEST_F(SimUnitTest, PacedReplyArrivesWhole) {
  SimBytes longReply(520, 0x44);
  longReply[0] = 0x88;
  longReply[1] = 0x80;
  unit_.SetPaced(true);
  unit_.SetFixedReply(0x88, longReply);
  HostSend(MakeFrame({0x88}));
  EXPECT_EQ(HostReceiveFrame(), MakeFrame(longReply));
  unit_.ClearRecords();
  EXPECT_TRUE(unit_.Frames().empty());
  EXPECT_TRUE(unit_.ReportCounts().empty());
}

TEST_F(SimUnitTest, RawReportsAndDisappearing) {
  unit_.SendRawReport({2, 0xAA, 0x55});
  uint8_t in[hid::kInputReportSize];
  ASSERT_EQ(port_->Read(in, sizeof in, 30000), hid::kInputReportSize);
  EXPECT_EQ(in[0], 2);
  EXPECT_EQ(in[1], 0xAA);
  unit_.Disappear();
  EXPECT_EQ(port_->Read(in, sizeof in, 30000), hid::kReadGone);
}

}  // namespace
