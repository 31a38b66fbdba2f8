// The frame parser and the dispatcher, fed report by report; what was
// dispatched and what the editor answered are recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receiver.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The dispatch table as it was before SetUp swapped its handlers. RecordAndHandle reaches the real
// handlers through it, and TearDown puts it back.
std::array<DispatchEntry, 256> g_SavedTable;
std::vector<int> g_Dispatched;
int g_DialogCloses = 0;

// Stands in for every non-null handler: notes the code, then runs the real handler with the same
// arg, so a case sees both what was dispatched and the answer the editor really sends.
void RecordAndHandle(const uint8_t* frame, int arg) {
  g_Dispatched.push_back(FrameCode(frame));
  g_SavedTable[FrameCode(frame)].handler(frame, arg);
}
void CountDialogClose() { ++g_DialogCloses; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Damages only the last CRC byte. The start bytes and the length stay intact, so the parser still
// finds where the frame ends and where the next one begins. The frame must not be empty.
Bytes WithBadCrc(Bytes frame) {
  frame.back() ^= 0x5A;
  return frame;
}

// A payload of length bytes, the code included; length must be at least 1, since the code
// overwrites the first filler byte.
Bytes Payload(uint8_t code, int length) {
  Bytes p(static_cast<size_t>(length), 0x33);
  p[0] = code;
  return p;
}

class ReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    g_ReceiveQueue.clear();
    g_Dispatched.clear();
    g_DialogCloses = 0;
    // The copy must be taken before the loop below: taken after it, RecordAndHandle would find
    // itself in g_SavedTable and call itself without end.
    g_SavedTable = g_DispatchTable;
    for (DispatchEntry& e : g_DispatchTable) {
      // Null handlers stay null, so that DispatchFrame still takes its unknown-code path. Lengths,
      // flags and args are left alone, so the length checks run as in the real table.
      if (e.handler != nullptr) e.handler = RecordAndHandle;
    }
    g_LinkHooks.closeOwnFileDialogs = CountDialogClose;
    g_DeviceLink.Attach(port_);
  }
  void TearDown() override {
    g_DispatchTable = g_SavedTable;
    ResetLinkHooks();
    g_DeviceLink.Attach(nullptr);
    g_ReceiveQueue.clear();
  }

  // Clears what one table case leaves for the next. The call of Answers drains frames still
  // waiting in the port; its result is not wanted. The link state is not reset between cases.
  void ResetCase() {
    g_ReceiveQueue.clear();
    g_Dispatched.clear();
    g_DialogCloses = 0;
    Answers();
  }

  // Every frame the editor sent, as payloads.
  std::vector<Bytes> Answers() {
    // The data of all reports is joined before any frame is cut, as a frame may run over several
    // reports. Byte 1 of a report counts its data bytes, which start at byte 2.
    Bytes wire;
    uint8_t r[hid::kOutputReportSize];
    while (port_->DeviceRead(r, 0) == 1) wire.insert(wire.end(), r + 2, r + 2 + r[1]);
    std::vector<Bytes> payloads;
    size_t i = 0;
    while (i + kFrameOverhead <= wire.size()) {
      int n = FramePayloadLength(&wire[i]);
      EXPECT_TRUE(FrameCrcMatches(&wire[i]));
      // The payload starts after AA 55 and two length bytes, and two CRC bytes follow it. The
      // answer {0x2F, 0x80} has n = 2: its payload is bytes 4 and 5, and i moves on by 8.
      payloads.emplace_back(wire.begin() + static_cast<std::ptrdiff_t>(i + 4),
                            wire.begin() + static_cast<std::ptrdiff_t>(i + 4 + static_cast<size_t>(n)));
      i += static_cast<size_t>(n + kFrameOverhead);
    }
    // Bytes left over here would mean that the editor sent a truncated frame or stray data.
    EXPECT_EQ(i, wire.size());
    return payloads;
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
};

struct ParseCase {
  std::string name;
  std::vector<Bytes> reports;     // fed one ParseReceivedBytes call each
  std::vector<int> dispatched;    // codes handed to handlers, in order
  std::vector<Bytes> answers;     // payloads the editor sent back
  Bytes left;                     // what stays in the queue
  int dialogCloses;
};

std::vector<ParseCase> ParseCases() {
  Bytes keepAlive = MakeFrame({0x2F});
  Bytes presetChanged = MakeFrame({0x0E, 5, 0});
  Bytes writeReply = MakeFrame({0x90, 0x80});
  // The first case cuts it into 3 + 63 + 25 bytes; the first cut falls between the two length
  // bytes, so the parser must wait before it even knows the length.
  Bytes longFrame = MakeFrame(Payload(0x10, 85));  // 91 bytes: three reports
  Bytes oversized = {0xAA, 0x55, 0x09, 0x02, 0x10, 1, 2, 3};  // 521 announced
  // dialogCloses rises once for each notification that reaches DispatchFrame, handled or refused.
  // The bad CRC case sends two and expects 1, as the damaged one is answered before dispatch;
  // replies (0x80 and above) expect 0. A code is listed as dispatched only if its handler ran:
  // 0x1D with three bytes is, since its handler refuses the length itself, while 0x0E with two
  // bytes is refused earlier.
  return {
      {"frame split over three reports",
       {Bytes(longFrame.begin(), longFrame.begin() + 3),
        Bytes(longFrame.begin() + 3, longFrame.begin() + 66),
        Bytes(longFrame.begin() + 66, longFrame.end())},
       {0x10}, {{0x10, 0x80}}, {}, 1},
      {"two frames in one report", {Cat({keepAlive, presetChanged})},
       {0x2F, 0x0E}, {{0x2F, 0x80}, {0x0E, 0x80}}, {}, 2},
      {"garbage before AA 55 is dropped unanswered", {Cat({{0x12, 0x34}, keepAlive})},
       {0x2F}, {{0x2F, 0x80}}, {}, 1},
      {"queue of garbage only is emptied", {{0x56, 0x78}}, {}, {}, {}, 0},
      {"a lone AA at the end is kept", {Cat({keepAlive, {0xAA}})},
       {0x2F}, {{0x2F, 0x80}}, {0xAA}, 1},
      {"AA not followed by 55 is skipped", {Cat({{0xAA, 0x00}, keepAlive})},
       {0x2F}, {{0x2F, 0x80}}, {}, 1},
      {"bad CRC answered E1, next frame still dispatched",
       {Cat({WithBadCrc(presetChanged), keepAlive})},
       {0x2F}, {{0x0E, 0xE1}, {0x2F, 0x80}}, {}, 1},
      {"unknown notification answered E2, dialog still closed", {MakeFrame({0x31, 1})},
       {}, {{0x31, 0xE2}}, {}, 1},
      {"unknown reply answered E2", {MakeFrame({0x8C, 0x80})}, {}, {{0x8C, 0xE2}}, {}, 0},
      {"notification of the wrong length answered E3", {MakeFrame({0x0E, 5})},
       {}, {{0x0E, 0xE3}}, {}, 1},
      {"stored preset part of the wrong length gets the five-byte E3",
       {MakeFrame({0x25, 7, 0, 2, 9})}, {}, {{0x25, 0xE3, 7, 0, 2}}, {}, 1},
      {"volume notification checks its own length", {MakeFrame({0x1D, 1, 2})},
       {0x1D}, {{0x1D, 0xE3}}, {}, 1},
      {"reply of the wrong length is ignored", {MakeFrame({0x80, 0x80, 1})}, {}, {}, {}, 0},
      {"reply of the right length is dispatched, not answered", {writeReply},
       {0x90}, {}, {}, 0},
      {"oversized length resynchronises on the next AA 55", {Cat({oversized, keepAlive})},
       {0x2F}, {{0x2F, 0x80}}, {}, 1},
      {"empty payload is not dispatched", {{0xAA, 0x55, 0x00, 0x00, 0xFF, 0xFF}}, {}, {}, {}, 0},
      {"incomplete frame waits in the queue", {Cat({{0x01}, Bytes(keepAlive.begin(), keepAlive.end() - 1)})},
       {}, {}, Bytes(keepAlive.begin(), keepAlive.end() - 1), 0},
      {"a frame start cut after AA 55 waits", {{0x77, 0xAA, 0x55, 0x01}}, {}, {}, {0xAA, 0x55, 0x01}, 0},
  };
}

TEST_F(ReceiverTest, ParserCases) {
  for (const ParseCase& c : ParseCases()) {
    // Needed before each case: some leave bytes in the queue on purpose, such as a lone AA, which
    // would otherwise join the next case's first report.
    ResetCase();
    for (const Bytes& r : c.reports) ParseReceivedBytes(r.data(), static_cast<int>(r.size()));
    EXPECT_EQ(g_Dispatched, c.dispatched) << c.name;
    EXPECT_EQ(Answers(), c.answers) << c.name;
    EXPECT_EQ(g_ReceiveQueue, c.left) << c.name;
    EXPECT_EQ(g_DialogCloses, c.dialogCloses) << c.name;
  }
}

TEST_F(ReceiverTest, EveryCodeHasTheAnswerOfItsTable) {
  // A notification of the table's length is acknowledged (by the handler),
  // one of another length refused; a code without a handler gets E2.
  for (int code = 0; code < 0x80; ++code) {
    const DispatchEntry& e = g_SavedTable[code];
    if (e.handler == nullptr) {
      Bytes f = MakeFrame({static_cast<uint8_t>(code), 0});
      ParseReceivedBytes(f.data(), static_cast<int>(f.size()));
      EXPECT_EQ(Answers(), (std::vector<Bytes>{{static_cast<uint8_t>(code), 0xE2}})) << code;
      continue;
    }
    // One byte more than the table's length. The refusal may come from DispatchFrame or from a
    // handler that checks its own length; the test accepts either.
    Bytes wrong = MakeFrame(Payload(static_cast<uint8_t>(code), e.length + 1));
    ParseReceivedBytes(wrong.data(), static_cast<int>(wrong.size()));
    std::vector<Bytes> a = Answers();
    ASSERT_EQ(a.size(), 1u) << code;
    // Only the status byte is compared, because the answers differ in length: 0x25 is refused with
    // five bytes, not two.
    EXPECT_EQ(a[0][1], 0xE3) << code;
  }
  // One frame went out for each of the 128 notification codes, and each closes the dialogs once,
  // even when refused.
  EXPECT_EQ(g_DialogCloses, 0x80);
}

// A payload of exactly kMaxReplyPayload, the limit ParseReceivedBytes gives the scanner, must
// still pass. It arrives in pieces of 63 bytes, the size of g_ReceiveBuffer, with the last one cut
// to what remains.
TEST_F(ReceiverTest, LongestReplyIsAccepted) {
  Bytes f = MakeFrame(Payload(0x88, kMaxReplyPayload));
  for (size_t off = 0; off < f.size(); off += 63) {
    size_t n = std::min<size_t>(63, f.size() - off);
    ParseReceivedBytes(f.data() + off, static_cast<int>(n));
  }
  EXPECT_EQ(g_Dispatched, (std::vector<int>{0x88}));
  EXPECT_TRUE(g_ReceiveQueue.empty());
}

}  // namespace
