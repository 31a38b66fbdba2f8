/*
 * Checks both directions of the update link without starting ReceiveThread. On the receive side,
 * bytes go into the global ring, RunReplyParser cuts frames out of them, and HandleReply's effects
 * are read back from the global flags. These globals outlive a test, so the tests that feed
 * replies call ResetLink first and Feed afterwards. On the send side, a simulated unit or an
 * in-memory port stands in for the device behind g_HidDevice, and the bytes that arrive there are
 * compared.
 */
#include "launcher/update_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "launcher/launcher_test_support.h"
#include "link/frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A reply frame: code and status, padded to payloadLength bytes.
Bytes Reply(uint8_t code, uint8_t status, int payloadLength = 2) {
  // The filler is 0x5A so that padding cannot look like the 0xAA that starts a frame.
  // payloadLength must be at least 1, since the code is written unconditionally.
  Bytes payload(static_cast<size_t>(payloadLength), 0x5A);
  payload[0] = code;
  if (payloadLength > 1) payload[1] = status;
  return MakeFrame(payload);
}

// Clears fill separately because ResetReplyParser sets only state and resyncFrom; a leftover
// partial frame would otherwise count towards the next one. Section headers and flags stay as they
// are, but with g_SectionsReached at 0 HandleReply does not look at them.
void ResetLink() {
  g_ReceiveFifo.Reset();
  ResetReplyParser();
  g_ReplyParser.fill = 0;
  g_RepliesDelivered.store(0);
  g_IdentityReceived.store(0);
  g_ApplyAccepted.store(0);
  g_ApplyStatus.store(0);
  g_ApplyReplyCode.store(-1);
  g_SectionsReached.store(0);
  g_OwnDeviceName = kOwnDeviceName;
}

// One run of the parser per "report" pushed, as the receive thread does.
int Feed(const std::vector<Bytes>& reports) {
  // The result is the running total since ResetLink, not the number delivered by this call, so
  // expectations add up over successive calls.
  for (const Bytes& r : reports) {
    EXPECT_TRUE(g_ReceiveFifo.Push(r.data(), static_cast<uint32_t>(r.size())));
    RunReplyParser();
  }
  return g_RepliesDelivered.load();
}

TEST(ReceiveFifo, PushPopWrapAndFull) {
  ReceiveFifo fifo;
  std::vector<uint8_t> block(4000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> out(4000);
  // Seven rounds move 28000 bytes through 10240 places, so both positions wrap twice and end at
  // 7520. The block fills that follow therefore wrap as well.
  for (int round = 0; round < 7; ++round) {  // crosses the end of the ring
    ASSERT_TRUE(fifo.Push(block.data(), 4000));
    ASSERT_TRUE(fifo.Pop(4000, out.data()));
    ASSERT_EQ(out, block) << round;
  }
  ASSERT_TRUE(fifo.Push(block.data(), 4000));
  ASSERT_TRUE(fifo.Push(block.data(), 4000));
  EXPECT_FALSE(fifo.Push(block.data(), 2241));  // 10240 - 8000 = 2240 free
  EXPECT_EQ(fifo.Count(), 8000u);
  ASSERT_TRUE(fifo.Push(block.data(), 2240));
  EXPECT_EQ(fifo.Count(), 10240u);  // completely full
  EXPECT_FALSE(fifo.Push(block.data(), 1));
  // The destination holds 4000 bytes only. This is still within bounds because Pop compares n with
  // the count before it copies anything.
  EXPECT_FALSE(fifo.Pop(10241, out.data()));
  EXPECT_EQ(fifo.Count(), 10240u);
  fifo.Reset();
  EXPECT_EQ(fifo.Count(), 0u);
  EXPECT_FALSE(fifo.Pop(1, out.data()));
}

// deliveredAfterEach holds one running total per report, so a frame delivered one report too late
// fails even when the final total is right.
struct ParserCase {
  const char* name;
  std::vector<Bytes> reports;
  std::vector<int> deliveredAfterEach;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const ParserCase& c, std::ostream* os) { *os << c.name; }

class ReplyParserTest : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ReplyParserTest, DeliversGoodFramesOnly) {
  ResetLink();
  const ParserCase& c = GetParam();
  ASSERT_EQ(c.reports.size(), c.deliveredAfterEach.size());
  for (size_t i = 0; i < c.reports.size(); ++i) {
    EXPECT_EQ(Feed({c.reports[i]}), c.deliveredAfterEach[i]) << "after report " << i;
  }
}

const Bytes kA = Reply(0x30, 1);
const Bytes kB = Reply(0x31, 1, 40);
// The end is clamped to the size, so 99 means "to the end" for the 46 bytes of kB; the start is
// not clamped and must lie within b.
Bytes Part(const Bytes& b, size_t from, size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(std::min(to, b.size())));
}
// Flips a bit in the last CRC byte. Start bytes and length stay valid, so the parser collects the
// whole frame and rejects it only in the CRC state.
Bytes BadCrc(Bytes b) {
  b.back() ^= 0x01;
  return b;
}
// A frame start whose length field says 1019.
const Bytes kTooLong = {0xAA, 0x55, 0xFB, 0x03};

// In BadCrcHidingAFrame the outer length 8 claims 14 bytes, which swallows kA. After the CRC
// fails, the resync searches from index 1, finds the 0xAA at index 4, moves the 10 remaining bytes
// to the front and delivers kA from them. A resync that dropped the whole buffer would lose that
// reply. TooLongThenGood stops at the length, because 1019 + 6 bytes would overrun the 1024-byte
// frame buffer.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReplyParserTest,
    ::testing::Values(
        ParserCase{"Whole", {kA}, {1}},
        ParserCase{"SplitOverThreeReports", {Part(kB, 0, 1), Part(kB, 1, 5), Part(kB, 5, 99)}, {0, 0, 1}},
        ParserCase{"TwoInOneReport", {Cat({kA, kB})}, {2}},
        ParserCase{"FrameAndTheStartOfTheNext",
                   {Cat({kA, Part(kB, 0, 10)}), Part(kB, 10, 99)}, {1, 2}},
        ParserCase{"DoubleSync", {Cat({{0xAA}, kA})}, {1}},
        ParserCase{"LongestPayload", {Reply(0x30, 1, 1018)}, {1}},
        ParserCase{"TooLongThenGood", {Cat({kTooLong, kA})}, {1}},
        ParserCase{"BadCrcThenGood", {Cat({BadCrc(kB), kA})}, {1}},
        ParserCase{"BadCrcHidingAFrame", {Cat({{0xAA, 0x55, 0x08, 0x00}, kA, {0, 0}})}, {1}},
        ParserCase{"StrayBytesAllDroppedInOneRun", {Cat({{1, 2, 3}, kA}), {}}, {1, 1}},
        // Padding behind a reply, then the next reply in a report of its own.
        ParserCase{"PaddingBehindAFrame", {Cat({kA, {0, 0}}), kB}, {1, 2}},
        ParserCase{"PaddingSplitOverReports", {Cat({kA, {0}}), Cat({{0}, kB})}, {1, 2}},
        ParserCase{"LoneSyncThenFrame", {Cat({{0xAA, 0x00}, kA})}, {1}}),
    [](const ::testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

// The steps build on each other without a reset between them: the apply code 0xC2 set midway is
// still in force for the last reply.
TEST(HandleReply, IdentityApplyAndBlockAcknowledgements) {
  ResetLink();
  // Identity naming the unit in another case sets the flag.
  Bytes identity(56, 0);
  // Code at byte 0, name from 1, versionB from 40 and mode from 54; the zero fill ends the shorter
  // texts.
  identity[0] = 1;
  std::memcpy(&identity[1], "tavel_kv710lite", 15);
  std::memcpy(&identity[40], "B9.9.9", 6);
  identity[54] = 'B';
  Feed({MakeFrame(identity)});
  EXPECT_EQ(g_IdentityReceived.load(), 1);
  EXPECT_TRUE(FieldEqualsIgnoreCase(g_IdentityVersions.versionB, 7, "B9.9.9"));
  EXPECT_TRUE(FieldEqualsIgnoreCase(g_IdentityVersions.mode, 2, "B"));

  // Another name only updates the fields; a short reply clears what it lacks.
  g_IdentityReceived.store(0);
  Feed({MakeFrame({1, 'X', 'Y'})});
  EXPECT_EQ(g_IdentityReceived.load(), 0);
  EXPECT_TRUE(FieldEqualsIgnoreCase(g_IdentityName, 32, "XY"));
  EXPECT_TRUE(FieldEqualsIgnoreCase(g_IdentityVersions.versionB, 7, ""));

  // Apply replies: status stored, the flag only for 1. Codes >= 128 match.
  g_ApplyReplyCode.store(0xC2);
  // 0xC2 must compare as 194. Read as a signed byte it would be -62 and never match the stored
  // int.
  Feed({Reply(0xC2, 3)});
  EXPECT_EQ(g_ApplyStatus.load(), 3);
  EXPECT_EQ(g_ApplyAccepted.load(), 0);
  Feed({Reply(0xC2, 1)});
  EXPECT_EQ(g_ApplyAccepted.load(), 1);

  // Block acknowledgements of the sections reached so far, all matches.
  g_SectionHeaders.assign(3, SectionHeader{});
  // HandleReply indexes headers and flags with the same i, so both need three entries. make_unique
  // value-initializes the array, which starts the flags at 0.
  g_SectionAcks = std::make_unique<std::atomic<int>[]>(3);
  g_SectionHeaders[0].BlockAckCode = 0x90;
  g_SectionHeaders[1].BlockAckCode = 0x90;
  g_SectionHeaders[2].BlockAckCode = 0x90;
  g_SectionsReached.store(2);
  Feed({Reply(0x90, 0)});
  EXPECT_EQ(g_SectionAcks[0].load() + g_SectionAcks[1].load(), 0);
  Feed({Reply(0x90, 1)});
  EXPECT_EQ(g_SectionAcks[0].load(), 1);
  EXPECT_EQ(g_SectionAcks[1].load(), 1);
  EXPECT_EQ(g_SectionAcks[2].load(), 0);  // not reached yet
  // An acknowledgement code equal to the apply reply code is the apply reply.
  g_SectionAcks[0].store(0);
  g_SectionHeaders[0].BlockAckCode = 0xC2;
  // HandleReply returns from the apply branch before its section loop, so section 0 stays
  // unacknowledged although its code matches.
  Feed({Reply(0xC2, 1)});
  EXPECT_EQ(g_SectionAcks[0].load(), 0);
  g_SectionsReached.store(0);
}

// Frames too short to carry a code and a status: the CRC behind an empty
// payload is not read as a code, and a reply without its status byte
// neither accepts nor takes back the apply, nor acknowledges a block.
TEST(HandleReply, FramesWithoutCodeOrStatusChangeNothing) {
  struct Case {
    const char* name;
    Bytes frame;
  };
  Bytes empty = MakeFrame({});
  // Byte 4 is where a payload would begin; in an empty frame it is the first CRC byte. Using it as
  // the expected code makes a handler that skips the length check show itself.
  const uint8_t crcHigh = empty[4];
  const Case cases[] = {
      {"empty payload", empty},
      {"code without status", MakeFrame({crcHigh})},
  };
  for (const Case& c : cases) {
    ResetLink();
    g_ApplyReplyCode.store(crcHigh);
    g_ApplyStatus.store(1);
    g_ApplyAccepted.store(0);
    g_SectionHeaders.assign(1, SectionHeader{});
    g_SectionHeaders[0].BlockAckCode = crcHigh;
    g_SectionAcks = std::make_unique<std::atomic<int>[]>(1);
    g_SectionsReached.store(1);
    // The parser counts a delivery even when HandleReply ignores the frame, so the total still
    // rises.
    EXPECT_EQ(Feed({c.frame}), 1) << c.name;
    EXPECT_EQ(g_ApplyStatus.load(), 1) << c.name;
    EXPECT_EQ(g_ApplyAccepted.load(), 0) << c.name;
    // No byte equals -1, so the second pass gets past the apply comparison and would reach the
    // section loop if the length checks let it.
    g_ApplyReplyCode.store(-1);
    EXPECT_EQ(Feed({c.frame}), 2) << c.name;
    EXPECT_EQ(g_SectionAcks[0].load(), 0) << c.name;
    EXPECT_EQ(g_IdentityReceived.load(), 0) << c.name;
  }
  g_SectionsReached.store(0);
}

TEST(SendUpdateFrame, FramesOnTheWireAndReports) {
  SimBootloader sim;
  FakeHidBus bus;
  bus.units["/dev/hidraw1"] = &sim;
  FakeHidScope scope(&bus);
  g_DevicePaths.assign(1, "/dev/hidraw1");
  ASSERT_EQ(g_HidDevice.OpenReadWrite(0), 1);
  struct Sent {
    Bytes payload;
    Bytes wire;
  };
  const Sent frames[] = {
      {{0xAA, 0x00}, {0xAA, 0x55, 0x02, 0x00, 0xAA, 0x00, 0xE0, 0x22}},
      {{0x00, 0x00}, {0xAA, 0x55, 0x02, 0x00, 0x00, 0x00, 0x12, 0x97}},
      {{0xFF, 0x00}, {0xAA, 0x55, 0x02, 0x00, 0xFF, 0x00, 0x11, 0x68}},
  };
  for (const Sent& f : frames) {
    // Only length and payload are set here: the start bytes come from the buffer's initializer,
    // and SendUpdateFrame adds the CRC. Two payload bytes make 4 + 2 + 2 = 8 on the wire, which
    // fits one report.
    g_UpdateFrame[2] = static_cast<uint8_t>(f.payload.size());
    g_UpdateFrame[3] = 0;
    std::memcpy(g_UpdateFrame + 4, f.payload.data(), f.payload.size());
    ASSERT_TRUE(SendUpdateFrame(g_UpdateFrame));
  }
  // Waits for the frame sent last, code 0xFF, before the list of all three is read.
  ASSERT_TRUE(sim.Unit()->WaitForFrames(0xFF, 1));
  std::vector<Bytes> got = sim.Unit()->Frames();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], frames[i].wire);
  EXPECT_EQ(sim.Unit()->ReportCounts(), (std::vector<int>{8, 8, 8}));
}

TEST(HidDevice, WritePacketizedChunksAndKeepsTheTail) {
  auto port = std::make_shared<hid::MemoryPort>();
  // Static because the member functions of a local class cannot use the automatic variables of the
  // enclosing function.
  static std::shared_ptr<hid::MemoryPort> s_port;
  s_port = port;
  struct Handle final : hid::HidPort {
    int Read(uint8_t* d, int s, int t) override { return s_port->Read(d, s, t); }
    int Write(const uint8_t* r) override { return s_port->Write(r); }
    void Close() override { s_port->Close(); }
    bool IsOpen() const override { return s_port->IsOpen(); }
  };
  g_HidOpen = [](const std::string&, hid::OpenFailure*) -> std::unique_ptr<hid::HidPort> {
    return std::make_unique<Handle>();
  };
  g_DevicePaths.assign(1, "mem");
  ASSERT_EQ(g_HidDevice.OpenReadWrite(0), 1);
  Bytes data(126);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
  // 126 bytes fill two reports of 63, 64 bytes give 63 + 1, and a length of 0 succeeds without a
  // report, hence four in all. Data starts at byte 2 of a report, after a zero byte and the count.
  ASSERT_EQ(g_HidDevice.WritePacketized(data.data(), 126), 1);
  ASSERT_EQ(g_HidDevice.WritePacketized(data.data(), 64), 1);
  ASSERT_EQ(g_HidDevice.WritePacketized(data.data(), 0), 1);
  uint8_t report[65];
  std::vector<Bytes> reports;
  while (port->DeviceRead(report, 0) == 1) reports.emplace_back(report, report + 65);
  ASSERT_EQ(reports.size(), 4u);
  for (const Bytes& r : reports) EXPECT_EQ(r[0], 0);
  EXPECT_EQ(reports[0][1], 63);
  EXPECT_EQ(reports[1][1], 63);
  EXPECT_EQ(reports[1][2], 64);
  EXPECT_EQ(reports[2][1], 63);
  EXPECT_EQ(reports[3][1], 1);
  EXPECT_EQ(reports[3][2], 64);
  // Bytes 3 .. 64 of the short report still hold the previous report's.
  EXPECT_TRUE(std::equal(reports[3].begin() + 3, reports[3].end(), reports[2].begin() + 3));

  // A report whose count says more than 63 gives 63 bytes; Close releases
  // a waiting reader.
  uint8_t input[64] = {200};
  for (int i = 1; i < 64; ++i) input[i] = static_cast<uint8_t>(i);
  port->DeviceWrite(input, 64);
  uint8_t dest[63];
  int count = -1;
  ASSERT_EQ(g_HidDevice.ReadReport(dest, &count), 1);
  EXPECT_EQ(count, 63);
  EXPECT_EQ(dest[62], 63);
  // The pause gives the reader time to block in ReadReport before Close. The join must come before
  // dest and count go out of scope, as the thread refers to both.
  std::thread reader([&] { EXPECT_EQ(g_HidDevice.ReadReport(dest, &count), 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  g_HidDevice.Close();
  reader.join();
  EXPECT_EQ(g_HidDevice.WriteReport(report), 0);
  // Puts the real opener back before s_port is emptied, since handles made by the lambda would
  // dereference a null pointer.
  g_HidOpen = hid::OpenHidapiPort;
  s_port.reset();
}

}  // namespace
