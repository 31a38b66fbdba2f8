#include "launcher/update_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "launcher/launcher_test_support.h"
#include "sim/sim_firmware.h"

namespace {

constexpr char kFileName[] = "Firmware/TAVEL_KV710LITE_V1.0.0.mr";

class UpdateSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<ScratchDir>("kv_update_sequence");
    bus_.units["/dev/hidraw1"] = &sim_;
    scope_ = std::make_unique<FakeHidScope>(&bus_);
    saved_ = g_PostUpdateStatus;
    g_PostUpdateStatus = RecordStatus;
    TakeStatusLog();
    g_OwnDeviceName = kOwnDeviceName;
    g_DevicePaths.assign(1, "/dev/hidraw1");
    sim_.SetIdentity("TAVEL_KV710LITE", "B1.0.0", "B");
    // The name the unit reported when the launcher found it.
    std::memset(g_IdentityName, 0, sizeof(g_IdentityName));
    std::memcpy(g_IdentityName, "TAVEL_KV710LITE", 15);
  }
  void TearDown() override {
    platform::RealTick();
    g_PostUpdateStatus = saved_;
    scope_.reset();
    dir_.reset();
  }

  void Install(const SimFirmwareImage& image) {
    dir_->Write(kFileName, BuildSimFirmware(image));
    sim_.FollowFirmware(image);
  }

  // One update as the window starts it: the device open, the update thread
  // and the receive thread together.
  int Run(void (*afterOpen)(SimBootloader&) = nullptr,
          void (*alongside)(SimBootloader&) = nullptr) {
    EXPECT_EQ(g_HidDevice.OpenReadWrite(0), 1);
    g_HidDevice.connected.store(1);
    if (afterOpen) afterOpen(sim_);
    std::thread receiver([] { ReceiveThread(); });
    std::thread helper;
    if (alongside) helper = std::thread([this, alongside] { alongside(sim_); });
    int result = UpdateThread();
    receiver.join();
    if (helper.joinable()) helper.join();
    EXPECT_EQ(g_HidDevice.connected.load(), 0);
    EXPECT_EQ(g_ReceiveThreadRunning.load(), 0);
    return result;
  }

  std::unique_ptr<ScratchDir> dir_;
  SimBootloader sim_;
  FakeHidBus bus_;
  std::unique_ptr<FakeHidScope> scope_;
  PostUpdateStatusFn saved_ = nullptr;
};

TEST_F(UpdateSequence, WritesEveryBlockOfEverySectionWithProgress) {
  SimFirmwareImage image = MakeSimFirmwareImage({2, 3, 1});
  image.applyParameter[0] = 0xDE;
  image.applyParameter[3] = 0xAD;
  Install(image);
  ASSERT_EQ(Run(), 1);
  ASSERT_TRUE(sim_.Unit()->WaitForFrames(0xFF, 1));

  std::vector<StatusRecord> expected = {{11, 101}, {11, 103}, {11, 2},  {11, 104}, {11, 16},
                                        {11, 33},  {11, 50},  {11, 66}, {11, 83},  {11, 100},
                                        {11, 105}, {10, 0}};
  EXPECT_EQ(TakeStatusLog(), expected);

  std::vector<SimReceivedBlock> blocks = sim_.Blocks();
  ASSERT_EQ(blocks.size(), 6u);
  size_t k = 0;
  for (const SimFirmwareSection& s : image.sections) {
    for (size_t b = 0; b < s.data.size() / 512; ++b, ++k) {
      EXPECT_EQ(blocks[k].command, s.blockCommand) << k;
      EXPECT_EQ(blocks[k].number, s.firstBlock + b) << k;
      std::vector<uint8_t> want(s.data.begin() + static_cast<std::ptrdiff_t>(b * 512),
                                s.data.begin() + static_cast<std::ptrdiff_t>(b * 512 + 512));
      EXPECT_EQ(blocks[k].data, want) << k;
    }
  }
  EXPECT_EQ(sim_.ApplyPayload(), (std::vector<uint8_t>{0x10, 0xDE, 0x02, 0x03, 0xAD}));
  EXPECT_EQ(sim_.HandshakeFrames(), 1);
  EXPECT_EQ(sim_.EndFrames(), 1);
  // Frames in order: handshake, query, apply, six blocks, end; a block
  // frame goes out in eight reports of 63 bytes and one of 17.
  std::vector<SimBytes> frames = sim_.Unit()->Frames();
  ASSERT_EQ(frames.size(), 10u);
  EXPECT_EQ(frames[0], (SimBytes{0xAA, 0x55, 0x02, 0x00, 0xAA, 0x00, 0xE0, 0x22}));
  EXPECT_EQ(frames[1], (SimBytes{0xAA, 0x55, 0x02, 0x00, 0x00, 0x00, 0x12, 0x97}));
  EXPECT_EQ(frames[2].size(), 11u);
  EXPECT_EQ(frames[3].size(), 521u);
  EXPECT_EQ(frames[9], (SimBytes{0xAA, 0x55, 0x02, 0x00, 0xFF, 0x00, 0x11, 0x68}));
  std::vector<int> counts = sim_.Unit()->ReportCounts();
  ASSERT_EQ(counts.size(), 3u + 6u * 9u + 1u);
  EXPECT_EQ(std::vector<int>(counts.begin() + 3, counts.begin() + 12),
            (std::vector<int>{63, 63, 63, 63, 63, 63, 63, 63, 17}));
}

// One update against the simulated unit, by how it ends. Every wait of the
// file is at its longest (ten minutes) and the clock is the real one, so
// that no answer the unit gives comes too late, however busy the machine;
// a wait that must run out passes on a fast clock (ten seconds a read)
// from the moment the unit takes the frame it leaves unanswered. In the
// rows about a unit that vanishes every wait of the file lasts a minute,
// and the update ends long before one could have run out.
struct RunCase {
  const char* name;
  std::vector<int> blocks;                    // per section
  void (*image)(SimFirmwareImage&);           // changes to the file
  void (*unit)(SimBootloader&);               // faults before the start
  void (*afterOpen)(SimBootloader&);          // faults on the connection
  bool writeFile;
  int result;
  StatusRecord last;
  int blocksReceived;
  bool applySent;
  int endFrames;
  void (*file)(const std::filesystem::path&) = nullptr;  // changes to the written file
  bool vanishes = false;  // the unit's going ends the update
  void (*unanswered)(SimUnit&) = nullptr;  // the frame the unit leaves unanswered (FastClockFrom)
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// The clock runs fast from the moment the unit takes the frame of code
// (with block number `block` when that is >= 0) on.
void FastClockFrom(SimUnit& unit, int code, int block) {
  unit.BeforeReply(
      code,
      [block](const SimBytes& p) { return block < 0 || (p.size() > 2 && (p[1] << 8 | p[2]) == block); },
      [](SimUnit&) { platform::FakeTickAdvancing(platform::TickCount(), 10000); });
}

class UpdateOutcome : public UpdateSequence, public ::testing::WithParamInterface<RunCase> {};

const RunCase* g_runCase = nullptr;

TEST_P(UpdateOutcome, EndsWithItsStatusAndTheDeviceClosed) {
  const RunCase& c = GetParam();
  SimFirmwareImage image = MakeSimFirmwareImage(c.blocks);
  constexpr uint32_t kVanishWaitMs = 60000;
  const uint32_t waitCounts = (c.vanishes ? kVanishWaitMs : kLongestUpdateWaitMs) / kUpdateWaitCountMs;
  image.applyWait = waitCounts;
  for (SimFirmwareSection& s : image.sections) s.blockWait = waitCounts;
  if (c.image) c.image(image);
  if (c.writeFile) {
    Install(image);
    if (c.file) c.file(dir_->Path() / kFileName);
  } else {
    sim_.FollowFirmware(image);
  }
  if (c.unit) c.unit(sim_);
  g_runCase = &c;
  EXPECT_EQ(Run([](SimBootloader& s) {
              if (g_runCase->afterOpen) g_runCase->afterOpen(s);
              if (g_runCase->unanswered) g_runCase->unanswered(*s.Unit());
            }),
            c.result);
  g_runCase = nullptr;
  platform::RealTick();
  std::vector<StatusRecord> log = TakeStatusLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), c.last);
  if (c.vanishes) {
    // Half a minute: no wait of the file (the apply's counts one less)
    // could have run out by then, and no busy machine takes that long to
    // see the unit gone.
    EXPECT_LT(static_cast<uint32_t>(log.back().tick - log[log.size() - 2].tick), kVanishWaitMs / 2);
  }
  // The unit may still be reading the last reports when the update ends.
  sim_.Unit()->WaitUntil([&](const SimUnit&) {
    return static_cast<int>(sim_.Blocks().size()) >= c.blocksReceived &&
           sim_.EndFrames() >= c.endFrames && (!c.applySent || !sim_.ApplyPayload().empty());
  });
  EXPECT_EQ(log.front(), (StatusRecord{11, 101}));
  if (c.result == 0) {
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const StatusRecord& r) { return r.code == 10; }),
              0)
        << "a failed update is never reported successful";
  }
  EXPECT_EQ(static_cast<int>(sim_.Blocks().size()), c.blocksReceived);
  EXPECT_EQ(!sim_.ApplyPayload().empty(), c.applySent);
  EXPECT_EQ(sim_.EndFrames(), c.endFrames);
  if (c.last.code == 6) {
    EXPECT_TRUE(sim_.Unit()->Frames().empty()) << "nothing goes to the unit";
  }
}

void PutU32At(const std::filesystem::path& path, std::streamoff at, uint32_t value) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(at);
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                         static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
  f.write(bytes, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UpdateOutcome,
    ::testing::Values(
        RunCase{"NoFile", {1}, nullptr, nullptr, nullptr, false, 0, {6, 0}, 0, false, 0},
        RunCase{"FileForAnotherDevice", {1},
                [](SimFirmwareImage& i) { i.deviceName = "KV999"; }, nullptr, nullptr, true, 0,
                {6, 0}, 0, false, 0},
        RunCase{"FileWithoutTag", {1}, [](SimFirmwareImage& i) { i.tag = "TAVEL_TAG"; }, nullptr,
                nullptr, true, 0, {6, 0}, 0, false, 0},
        RunCase{"FileWithoutSections", {}, nullptr, nullptr, nullptr, true, 0, {6, 0}, 0, false, 0},
        // One section whose chain leads back to itself, counted 127 times.
        RunCase{"SectionChainBackToItself", {1}, [](SimFirmwareImage& i) { i.sectionCount = 127; },
                nullptr, nullptr, true, 0, {6, 0}, 0, false, 0,
                [](const std::filesystem::path& f) { PutU32At(f, 128 + 13, 128); }},
        // 2 TiB, sparse: refused from its size, nothing of it read.
        RunCase{"FileFarTooLarge", {1}, nullptr, nullptr, nullptr, true, 0, {6, 0}, 0, false, 0,
                [](const std::filesystem::path& f) { std::filesystem::resize_file(f, uintmax_t{2} << 40); }},
        RunCase{"UnitDoesNotIdentify", {1}, nullptr,
                [](SimBootloader& s) { s.SetIdentitySilent(true); }, nullptr, true, 0, {9, 0}, 0,
                false, 0, nullptr, false, [](SimUnit& u) { FastClockFrom(u, 0x00, -1); }},
        RunCase{"UnitNamesAnotherDevice", {1}, nullptr,
                [](SimBootloader& s) { s.SetIdentity("KV999", "B1.0.0", "B"); }, nullptr, true, 0,
                {9, 0}, 0, false, 0, nullptr, false, [](SimUnit& u) { FastClockFrom(u, 0x00, -1); }},
        RunCase{"ApplyRefused", {1}, nullptr, [](SimBootloader& s) { s.SetApplyReply(true, 0); },
                nullptr, true, 0, {9, 0}, 0, true, 0, nullptr, false,
                [](SimUnit& u) { FastClockFrom(u, 0x10, -1); }},
        RunCase{"ApplyWaitOfOne", {1}, [](SimFirmwareImage& i) { i.applyWait = 1; }, nullptr,
                nullptr, true, 0, {9, 0}, 0, true, 0},
        RunCase{"NoAcknowledgementInTheThirdSection", {2, 2, 2}, nullptr,
                [](SimBootloader& s) { s.StopAckingAfterBlocks(4); }, nullptr, true, 0, {12, 2},
                5, true, 0, nullptr, false, [](SimUnit& u) { FastClockFrom(u, 0x41, -1); }},
        RunCase{"BlockRejected", {3}, nullptr, [](SimBootloader& s) { s.NackBlocksAfter(1); },
                nullptr, true, 0, {12, 0}, 2, true, 0, nullptr, false,
                [](SimUnit& u) { FastClockFrom(u, 0x21, 0x101); }},
        RunCase{"BlockWaitOfZero", {1, 1},
                [](SimFirmwareImage& i) { i.sections[1].blockWait = 0; }, nullptr, nullptr, true,
                0, {12, 1}, 2, true, 0},
        // Host writes of a one-block update: 1 the first handshake frame,
        // 2 the query, 3 the apply, 4 to 12 the block's reports, 13 the end.
        RunCase{"HandshakeNotSent", {1}, nullptr, nullptr,
                [](SimBootloader& s) { s.FailHostWrite(1); }, true, 0, {8, 0}, 0, false, 0},
        RunCase{"QueryNotSent", {1}, nullptr, nullptr,
                [](SimBootloader& s) { s.FailHostWrite(2); }, true, 0, {8, 0}, 0, false, 0},
        RunCase{"ApplyNotSent", {1}, nullptr, nullptr,
                [](SimBootloader& s) { s.FailHostWrite(3); }, true, 0, {8, 0}, 0, false, 0},
        RunCase{"BlockNotSent", {1}, nullptr, nullptr,
                [](SimBootloader& s) { s.FailHostWrite(4); }, true, 0, {12, 0}, 0, true, 0},
        RunCase{"EndFrameNotSent", {1}, nullptr, nullptr,
                [](SimBootloader& s) { s.FailHostWrite(13); }, true, 0, {8, 0}, 1, true, 0},
        // Two zero bytes behind every reply, the apply reply's among them.
        RunCase{"PaddingBehindEveryReply", {2, 2}, nullptr, nullptr,
                [](SimBootloader& s) { s.Unit()->PadReplies(2); }, true, 1, {10, 0}, 4, true, 1},
        RunCase{"UnitGoneBeforeTheUpdate", {1}, nullptr, nullptr,
                [](SimBootloader& s) { s.Unit()->Disappear(); }, true, 0, {8, 0}, 0, false, 0,
                nullptr, true},
        RunCase{"UnitGoneAtTheApply", {1}, nullptr, [](SimBootloader& s) { s.DisappearAtApply(true); },
                nullptr, true, 0, {9, 0}, 0, true, 0, nullptr, true},
        RunCase{"UnitGoneMidUpdate", {2, 2}, nullptr,
                [](SimBootloader& s) { s.DisappearAfterBlocks(3); }, nullptr, true, 0, {12, 1}, 3,
                true, 0, nullptr, true}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Every step of a three-block update in two sections ({2, 1} blocks) as the
// step where it goes wrong. The host writes, in order: 1 the first
// handshake frame, 2 the query, 3 the apply, 4 to 30 the blocks' reports
// (nine each), 31 the end frame; the unit receives the frames 1 handshake,
// 2 query, 3 apply, 4 to 6 the blocks, 7 the end frame. At each write the
// write fails once (the unit stays), or the unit is gone from that write
// on; at each frame the unit vanishes on receiving it, unanswered. Whatever
// the step, the update ends with a failure status, never "successful",
// unless the end frame went out; and it ends: every wait is bounded.
enum class UpdateFault { WriteFails, GoneAtWrite, GoneAtFrame };

struct StepFault {
  UpdateFault kind;
  int at;
};

void PrintTo(const StepFault& f, std::ostream* os) {
  const char* const names[] = {"WriteFails", "GoneAtWrite", "GoneAtFrame"};
  *os << names[static_cast<int>(f.kind)] << f.at;
}

constexpr int kStepWrites = 31;
constexpr int kStepFrames = 7;

std::vector<StepFault> EveryStep() {
  std::vector<StepFault> out;
  for (int n = 1; n <= kStepWrites; ++n) out.push_back({UpdateFault::WriteFails, n});
  for (int n = 1; n <= kStepWrites; ++n) out.push_back({UpdateFault::GoneAtWrite, n});
  for (int k = 1; k <= kStepFrames; ++k) out.push_back({UpdateFault::GoneAtFrame, k});
  return out;
}

// The statuses an update may end with when the step goes wrong.
std::vector<StatusRecord> EndsOfAFaultAt(const StepFault& f) {
  if (f.kind == UpdateFault::GoneAtFrame) {
    switch (f.at) {
      // The query may already be written when the unit goes.
      case 1: return {{8, 0}, {9, 0}};
      case 2: case 3: return {{9, 0}};
      case 4: case 5: return {{12, 0}};
      case 6: return {{12, 1}};
      default: return {{10, 0}};  // the end frame went out
    }
  }
  if (f.at <= 3 || f.at == kStepWrites) return {{8, 0}};
  return {{12, f.at <= 21 ? 0 : 1}};  // blocks 1 and 2 are section 1's, block 3 section 2's
}

class UpdateStep : public UpdateSequence, public ::testing::WithParamInterface<StepFault> {};

TEST_P(UpdateStep, NeverSuccessfulUnlessTheEndFrameWentOut) {
  const StepFault f = GetParam();
  SimFirmwareImage image = MakeSimFirmwareImage({2, 1});
  // Every wait at its longest: no answer comes too late on a loaded
  // machine, and a wait for a unit that is gone ends because it is gone.
  image.applyWait = kLongestUpdateWaitMs / kUpdateWaitCountMs;
  for (SimFirmwareSection& s : image.sections) s.blockWait = kLongestUpdateWaitMs / kUpdateWaitCountMs;
  Install(image);
  static StepFault fault;
  fault = f;
  const int result = Run([](SimBootloader& s) {
    switch (fault.kind) {
      case UpdateFault::WriteFails: s.FailHostWrite(fault.at); break;
      case UpdateFault::GoneAtWrite: s.DisappearAtHostWrite(fault.at); break;
      case UpdateFault::GoneAtFrame: s.DisappearAtFrame(fault.at); break;
    }
  });
  std::vector<StatusRecord> log = TakeStatusLog();
  ASSERT_GE(log.size(), 2u);
  const std::vector<StatusRecord> ends = EndsOfAFaultAt(f);
  EXPECT_NE(std::find(ends.begin(), ends.end(), log.back()), ends.end())
      << "ended with {" << log.back().code << ", " << log.back().value << "}";
  const bool endFrameOut = f.kind == UpdateFault::GoneAtFrame && f.at == kStepFrames;
  EXPECT_EQ(result, endFrameOut ? 1 : 0);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const StatusRecord& r) { return r.code == 10; }),
            endFrameOut ? 1 : 0);
  if (!endFrameOut) {
    EXPECT_EQ(sim_.EndFrames(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, UpdateStep, ::testing::ValuesIn(EveryStep()),
                         [](const ::testing::TestParamInfo<StepFault>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

// A unit that stays silent: every wait lasts its counts x 16 ms, from the
// status posted just before it to the failure that ends it; a wait from the
// file stops at ten minutes. Up to that status the update runs on the real
// clock; from it on, on a fake clock that moves `step` ms with every read,
// so the wait must keep to the clock however often it looks. The tolerance
// covers the reads of the other threads.
struct WaitCase {
  const char* name;
  void (*image)(SimFirmwareImage&);
  void (*unit)(SimBootloader&);
  StatusRecord from;
  StatusRecord last;
  uint32_t waitMs;
  uint32_t step;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const WaitCase* g_waitCase = nullptr;

// Records the status; the one before the measured wait starts the fake clock.
void RecordStatusStartingTheClock(int code, intptr_t value) {
  if (g_waitCase && StatusRecord{code, value} == g_waitCase->from) {
    platform::FakeTickAdvancing(0x7FFFFFF0u, g_waitCase->step);
  }
  RecordStatus(code, value);
}

class UpdateWait : public UpdateSequence, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(UpdateWait, LastsItsCountsInRealTime) {
  const WaitCase& c = GetParam();
  SimFirmwareImage image = MakeSimFirmwareImage({1});
  if (c.image) c.image(image);
  Install(image);
  if (c.unit) c.unit(sim_);
  g_waitCase = &c;
  g_PostUpdateStatus = RecordStatusStartingTheClock;
  EXPECT_EQ(Run(), 0);
  g_waitCase = nullptr;
  platform::RealTick();
  std::vector<StatusRecord> log = TakeStatusLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), c.last);
  auto from = std::find(log.begin(), log.end(), c.from);
  ASSERT_NE(from, log.end());
  const uint32_t lasted = log.back().tick - from->tick;
  EXPECT_GE(lasted, c.waitMs);
  EXPECT_LE(lasted, c.waitMs + c.waitMs / 10 + 10 * c.step);
}

INSTANTIATE_TEST_SUITE_P(
    SilentUnit, UpdateWait,
    ::testing::Values(
        WaitCase{"Identity", nullptr, [](SimBootloader& s) { s.SetIdentitySilent(true); },
                 {11, 103}, {9, 0}, 499 * 16, 16},
        WaitCase{"Apply", [](SimFirmwareImage& i) { i.applyWait = 300; },
                 [](SimBootloader& s) { s.SetApplyReply(false, 0); }, {11, 2}, {9, 0}, 299 * 16, 16},
        WaitCase{"Block", [](SimFirmwareImage& i) { i.sections[0].blockWait = 200; },
                 [](SimBootloader& s) { s.StopAckingAfterBlocks(0); }, {11, 100}, {12, 0}, 200 * 16,
                 16},
        WaitCase{"ApplyWaitOfAHostileFile", [](SimFirmwareImage& i) { i.applyWait = 0xFFFFFFFFu; },
                 [](SimBootloader& s) { s.SetApplyReply(false, 0); }, {11, 2}, {9, 0}, 600000, 1000},
        WaitCase{"BlockWaitOfAHostileFile",
                 [](SimFirmwareImage& i) { i.sections[0].blockWait = 0xFFFFFFFFu; },
                 [](SimBootloader& s) { s.StopAckingAfterBlocks(0); }, {11, 100}, {12, 0}, 600000,
                 1000}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// An accepting apply reply followed by one with status 0 before the update
// looks again: the apply is taken back.
TEST_F(UpdateSequence, ApplyTakenBackEndsWithTheApplyError) {
  SimFirmwareImage image = MakeSimFirmwareImage({1});
  Install(image);
  sim_.SetApplyReply(false, 0);
  ASSERT_EQ(Run(nullptr,
                [](SimBootloader& s) {
                  ASSERT_TRUE(s.Unit()->WaitForFrames(0x10, 1));
                  // Both replies have been handled: the status of the
                  // latest is 0, the accepted flag stays.
                  g_ApplyStatus.store(0);
                  g_ApplyAccepted.store(1);
                }),
            0);
  std::vector<StatusRecord> log = TakeStatusLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), (StatusRecord{5, 0}));
  EXPECT_TRUE(sim_.Blocks().empty());
}

// Progress counts the block before it goes out; small shares are shown as 2.
TEST_F(UpdateSequence, ProgressOfFourHundredBlocks) {
  SimFirmwareImage image = MakeSimFirmwareImage({1});
  sim_.FollowFirmware(image);
  ASSERT_EQ(g_HidDevice.OpenReadWrite(0), 1);
  g_HidDevice.connected.store(1);
  std::thread receiver([] { ReceiveThread(); });
  g_SectionHeaders.assign(1, SectionHeader{});
  g_SectionHeaders[0].BlockAckCode = image.sections[0].blockAckCode;
  g_SectionAcks = std::make_unique<std::atomic<int>[]>(1);
  g_SectionsReached.store(1);
  g_TotalBlocks = 400;
  std::vector<uint8_t> data = SimFirmwareData(1, 3);
  struct Step {
    int sentBefore;
    intptr_t progress;
  };
  for (Step step : {Step{0, 2}, Step{3, 2}, Step{7, 2}, Step{8, 2}, Step{199, 50}, Step{399, 100}}) {
    g_BlocksSent = step.sentBefore;
    ASSERT_EQ(SendFirmwareSection(data.data(), 0x1234, 512, 2000, image.sections[0].blockCommand,
                                  g_SectionAcks[0]),
              1);
    std::vector<StatusRecord> log = TakeStatusLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (StatusRecord{11, step.progress})) << step.sentBefore;
  }
  EXPECT_EQ(sim_.Blocks().back().number, 0x1234);
  g_SectionsReached.store(0);
  g_HidDevice.connected.store(0);
  g_HidDevice.Close();
  receiver.join();
}

}  // namespace
