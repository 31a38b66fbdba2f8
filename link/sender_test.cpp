// The sender loop turn by turn, without its thread: no unit answers, the
// reply wait is shortened, and the frames on the port are counted.

#include "link/chain_flags.h"
#include "link/sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/receiver.h"
#include "link/link_reset.h"
#include "platform/hid/memory_port.h"

namespace {

class SenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    g_SendFrame[0] = 0xAA;
    g_SendFrame[1] = 0x55;
    g_ReplyWaitMs.store(0);
    g_DeviceLink.Attach(port_);
  }
  void TearDown() override {
    g_DeviceLink.Attach(nullptr);
    g_ReplyWaitMs.store(kReplyWaitMs);
    ResetLinkState();
  }

  // Codes of the frames sent since the last call (every request here fits
  // in one report).
  std::vector<int> SentCodes() {
    std::vector<int> codes;
    uint8_t r[hid::kOutputReportSize];
    while (port_->DeviceRead(r, 0) == 1) codes.push_back(r[2 + 4]);
    return codes;
  }

  // Turns of the sender until it has sent something (at most two turns of
  // the cycle); the codes sent.
  std::vector<int> TurnsUntilSent() {
    std::vector<int> sent;
    for (int turns = 0; sent.empty() && turns < 200; ++turns) {
      SenderTurn();
      sent = SentCodes();
    }
    return sent;
  }

  // A reply as the receiver hands it over: through the dispatcher, whose
  // handler ends only the wait for its own request.
  static void Receive(const std::vector<uint8_t>& payload) {
    const std::vector<uint8_t> frame = MakeFrame(payload);
    DispatchFrame(frame.data());
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
};

TEST_F(SenderTest, UnansweredAwaitedRequestGoesOutThreeTimesThenIsDropped) {
  RaisePendingRequest(23, 1);  // 0xAF, awaited
  ASSERT_EQ(TurnsUntilSent(), (std::vector<int>{0xAF}));
  SenderTurn();  // its wait ran out: the second send
  EXPECT_EQ(SentCodes(), (std::vector<int>{0xAF}));
  SenderTurn();  // the third send, then it is dropped
  EXPECT_EQ(SentCodes(), (std::vector<int>{0xAF}));
  EXPECT_EQ(g_SendRetries, 1);
  for (int i = 0; i < 100; ++i) SenderTurn();  // two turns of the cycle
  EXPECT_TRUE(SentCodes().empty());
}

TEST_F(SenderTest, ChainRequestIsNotWaitedFor) {
  RaisePendingRequest(1, 1);  // 0x80
  SenderTurn();
  EXPECT_EQ(SentCodes(), (std::vector<int>{0x80}));
  for (int i = 0; i < 100; ++i) SenderTurn();  // not sent again
  EXPECT_TRUE(SentCodes().empty());
}

TEST_F(SenderTest, FlagRaisedBehindTheCycleWaitsForTheWrap) {
  g_NextRequestCode = 0xA0;
  RaisePendingRequest(kSelectPresetFlag, 1);  // 0x8E
  std::vector<int> visited;
  std::vector<int> sent;
  while (sent.empty() && visited.size() < 200) {
    visited.push_back(g_NextRequestCode);
    SenderTurn();
    sent = SentCodes();
  }
  ASSERT_EQ(sent, (std::vector<int>{0x8E}));
  // Every code from 0xA0 to 0xFF, then 0x80 .. 0x8E: one builder per turn.
  std::vector<int> expected;
  for (int c = 0xA0; c != 0x8F;) {
    expected.push_back(c);
    c = c == 0xFF ? 0x80 : c + 1;
    while (c == 0x8C || c == 0x8D || c == 0x9F || (c >= 0xAA && c <= 0xAE) ||
           (c >= 0xB3 && c <= 0xC0) || (c >= 0xC2 && c <= 0xFC)) {
      ++c;
    }
  }
  EXPECT_EQ(visited, expected);
}

// A pause forgets the wait: after it the sender goes on with the cycle
// instead of sending the awaited request again.
TEST_F(SenderTest, PausedSenderSendsNothingAndForgetsTheWait) {
  RaisePendingRequest(23, 1);  // 0xAF, awaited
  ASSERT_EQ(TurnsUntilSent(), (std::vector<int>{0xAF}));
  g_SendPaused.store(1);
  RaisePendingRequest(1, 1);
  for (int i = 0; i < 3; ++i) SenderTurn();
  EXPECT_TRUE(SentCodes().empty());
  EXPECT_EQ(GetPendingRequest(1), 1);
  g_SendPaused.store(0);
  EXPECT_EQ(TurnsUntilSent(), (std::vector<int>{0x80}));
  for (int i = 0; i < 100; ++i) SenderTurn();
  EXPECT_TRUE(SentCodes().empty());  // 0xAF did not go again
}

// The reply to the awaited request, handed over by the receiver, ends the
// wait: it is in before the wait starts (as when the receiver handles it
// while the frame is still being written), and no resend follows.
TEST_F(SenderTest, ItsOwnReplyDuringTheWaitEndsIt) {
  g_ReplyWaitMs.store(60000);
  RaisePendingRequest(23, 1);
  g_NextRequestCode = 0xAF;
  std::thread replier([] {
    while (g_AwaitingReply.load() == 0) std::this_thread::yield();
    Receive({0xAF, 0x80});
  });
  SenderTurn();  // would wait a minute without the reply
  replier.join();
  EXPECT_EQ(SentCodes(), (std::vector<int>{0xAF}));
  for (int i = 0; i < 100; ++i) SenderTurn();  // two turns of the cycle
  EXPECT_TRUE(SentCodes().empty());
}

// A reply to another request (a write's acknowledgement that comes late,
// or twice) does not end the wait: the awaited request goes again when its
// wait runs out, and its own reply then ends the wait.
TEST_F(SenderTest, AReplyToAnotherRequestLeavesTheWaitRunning) {
  RaisePendingRequest(23, 1);  // 0xAF, awaited; its wait runs out at once
  ASSERT_EQ(TurnsUntilSent(), (std::vector<int>{0xAF}));
  Receive({0x90, 0x80});  // 0x90's acknowledgement
  SenderTurn();
  EXPECT_EQ(SentCodes(), (std::vector<int>{0xAF}));  // sent again
  Receive({0xAF, 0x80});
  for (int i = 0; i < 100; ++i) SenderTurn();  // two turns of the cycle
  EXPECT_TRUE(SentCodes().empty());  // no third send
}

}  // namespace
