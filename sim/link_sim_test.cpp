// The editor's link threads against the simulated unit: what goes on the
// wire, which requests are waited for and resent, and how the link ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "link/device_link.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/receiver.h"
#include "link/request_answers.h"
#include "link/sender.h"
#include "link/link_reset.h"
#include "link/chain_starters.h"
#include "sim/sim_host_port.h"
#include "sim/sim_unit.h"
#include "sim/sync_fixture.h"

namespace {

std::atomic<int> g_GoneCalls{0};

int CountPayloads(const SimUnit& unit, const SimBytes& payload) {
  std::vector<SimBytes> all = unit.Payloads();
  return static_cast<int>(std::count(all.begin(), all.end(), payload));
}
void CountGone() { g_GoneCalls.fetch_add(1); }

// Request flags whose builders send the code alone, and their codes.
constexpr int kFlagIdentification = 1;   // 0x80, not awaited
constexpr int kFlagFactoryReset = 23;    // 0xAF, awaited
constexpr int kFlagPrepareDownload = 22; // 0xFF, not awaited

class LinkSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    g_ReceiveQueue.clear();
    g_GoneCalls.store(0);
    g_LinkHooks.deviceGone = CountGone;
    // Far longer than any answer takes on a loaded machine: a request goes
    // again only when a test cuts the wait short for a reply the unit lost.
    g_ReplyWaitMs.store(kLongReplyWaitMs);
    ASSERT_EQ(g_DeviceLink.Attach(host_), 1);
    unit_.Start();
  }
  void TearDown() override {
    StopLink();
    JoinLinkThreads();
    unit_.Stop();
    g_DeviceLink.Attach(nullptr);
    ResetLinkHooks();
    ResetLinkState();
    g_ReplyWaitMs.store(kReplyWaitMs);
  }

  // Starts the link and waits for the identification request it sends first.
  void StartLink() {
    StartLinkThreads();
    ASSERT_TRUE(unit_.WaitForFrames(0x80, 1));
  }

  // Lets the sender walk the whole cycle at least once more: raises the
  // identification request (the first code) and then 0xFF (the last) and
  // waits for both. A pending resend would have gone out before.
  void WaitForFullCycle() {
    int ids = unit_.CountFrames(0x80);
    RaisePendingRequest(kFlagIdentification, 1);
    ASSERT_TRUE(unit_.WaitForFrames(0x80, ids + 1));
    int lasts = unit_.CountFrames(0xFF);
    RaisePendingRequest(kFlagPrepareDownload, 1);
    ASSERT_TRUE(unit_.WaitForFrames(0xFF, lasts + 1));
  }

  // The unit's next answer to code is lost (or never comes): the sender's
  // wait is cut short as the unit withholds it, and made long again as the
  // request goes again (unless again is false: nothing is answered any
  // more).
  void CutTheWaitForTheNextAnswer(int code, bool again) {
    SimHostPort* const host = host_.get();
    auto request = [code](const SimBytes& p) { return p == SimBytes{static_cast<uint8_t>(code)}; };
    unit_.BeforeReply(code, request, [host, request, again](SimUnit&) {
      if (again) {
        host->BeforeFrame(request, [] {
          g_ReplyWaitMs.store(kLongReplyWaitMs);
          return SimHostPort::FirstReport::Sent;
        });
      }
      g_ReplyWaitMs.store(again ? 0 : 50);
    });
  }

  static constexpr int kLongReplyWaitMs = 30000;
  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
  std::shared_ptr<SimHostPort> host_ = std::make_shared<SimHostPort>(port_);
  SimUnit unit_{port_};
};

TEST_F(LinkSimTest, IdentificationRequestIsTheFirstFrameInOneReport) {
  StartLink();
  EXPECT_EQ(unit_.Frames().front(), (SimBytes{0xAA, 0x55, 0x01, 0x00, 0x80, 0x59, 0x47}));
  EXPECT_EQ(unit_.ReportCounts().front(), 7);
}

// Each fault on a link of its own: what one case leaves of its code (frames
// counted as lost, whose late answers put a later request's answer in
// doubt: request_answers.h) is no part of the next.
struct ResendCase {
  const char* name;
  int dropped;    // replies the unit loses
  int corrupted;  // replies that arrive with a bad CRC
  bool silent;
  int sends;      // how often the editor sends the request
  int nakCrc;     // checksum refusals the editor sends
};

class ResendSimTest : public LinkSimTest, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(ResendSimTest, AwaitedRequestResentUntilAnswered) {
  const ResendCase& c = GetParam();
  unit_.SetFixedReply(0xAF, {0xAF, 0x80});
  StartLink();
  unit_.DropReplies(c.dropped);
  unit_.CorruptReplies(c.corrupted);
  unit_.SetSilent(c.silent);
  for (int i = 0; i < c.dropped; ++i) CutTheWaitForTheNextAnswer(0xAF, true);
  if (c.silent) CutTheWaitForTheNextAnswer(0xAF, false);
  RaisePendingRequest(kFlagFactoryReset, 1);
  ASSERT_TRUE(unit_.WaitForFrames(0xAF, c.sends)) << c.name;
  WaitForFullCycle();
  unit_.SetSilent(false);
  g_ReplyWaitMs.store(kLongReplyWaitMs);
  EXPECT_EQ(unit_.CountFrames(0xAF), c.sends) << c.name;
  EXPECT_EQ(CountPayloads(unit_, {0xAF, 0xE1}), c.nakCrc) << c.name;
  // Every send of the request was the same frame.
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == 0xAF && p.size() != 2) {
      EXPECT_EQ(p, (SimBytes{0xAF}));
    }
  }
}

const ResendCase kResendCases[] = {
    {"answered at once", 0, 0, false, 1, 0},
    {"first reply lost", 1, 0, false, 2, 0},
    {"two replies lost", 2, 0, false, 3, 0},
    {"first reply corrupted", 0, 1, false, 2, 1},
    {"never answered: three sends, then dropped", 0, 0, true, 3, 0},
};
INSTANTIATE_TEST_SUITE_P(Faults, ResendSimTest, ::testing::ValuesIn(kResendCases));

TEST_F(LinkSimTest, ChainRequestsAreNotWaitedFor) {
  unit_.SetSilent(true);
  StartLink();
  // Unanswered, each goes out once, in cycle order, without a wait between.
  const int flags[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int flag : flags) RaisePendingRequest(flag, 1);
  ASSERT_TRUE(BeginLooperDownload());  // flag 21, as its starter raises it
  ASSERT_TRUE(unit_.WaitForFrames(0xFE, 1));
  WaitForFullCycle();
  for (int code = 0x81; code <= 0x8A; ++code) EXPECT_EQ(unit_.CountFrames(code), 1) << code;
  EXPECT_EQ(unit_.CountFrames(0xFE), 1);
  std::vector<int> order;
  for (const SimBytes& p : unit_.Payloads()) {
    if ((p[0] >= 0x81 && p[0] <= 0x8A) || p[0] == 0xFE) order.push_back(p[0]);
  }
  // The sender may be anywhere in its cycle when the flags go up, so the
  // frames follow the cycle order from wherever it stood: a rotation of it.
  const std::vector<int> cycle{0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0xFE};
  ASSERT_EQ(order.size(), cycle.size());
  auto first = std::find(order.begin(), order.end(), 0x81);
  ASSERT_NE(first, order.end());
  std::rotate(order.begin(), first, order.end());
  EXPECT_EQ(order, cycle);
}

// Paused from its start, the sender sends nothing while it runs its turns
// (its first comes 100 ms after the start); once the pause ends, what was
// asked meanwhile goes out.
TEST_F(LinkSimTest, PausedSenderSendsNothing) {
  g_SendPaused.store(1);
  const uint32_t turns = g_SenderTurns.load();
  StartLinkThreads();
  RaisePendingRequest(kFlagPrepareDownload, 1);
  // Two turns ended: a whole one ran with both flags raised.
  ASSERT_TRUE(WaitFor([turns] { return g_SenderTurns.load() >= turns + 2; }));
  EXPECT_TRUE(unit_.Frames().empty());
  g_SendPaused.store(0);
  EXPECT_TRUE(unit_.WaitForFrames(0xFF, 1));
  EXPECT_EQ(unit_.CountFrames(0x80), 1);
}

TEST_F(LinkSimTest, NotificationsAreAcknowledgedInOrder) {
  StartLink();
  unit_.Notify({0x2F});
  unit_.Notify({0x31, 0});
  unit_.Notify({0x0E, 1});
  ASSERT_TRUE(unit_.WaitUntil([](const SimUnit& u) { return u.CountFrames(0x0E) >= 1; }));
  std::vector<SimBytes> answers;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] < 0x80) answers.push_back(p);
  }
  EXPECT_EQ(answers, (std::vector<SimBytes>{{0x2F, 0x80}, {0x31, 0xE2}, {0x0E, 0xE3}}));
}

TEST_F(LinkSimTest, UnitDisappearingEndsTheLink) {
  StartLink();
  unit_.Disappear();
  JoinLinkThreads();  // both threads end by themselves
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(g_GoneCalls.load(), 1);
}

// With a wait of ten minutes for the reply, a stop that did not end the
// wait would hold the test far beyond its limit.
TEST_F(LinkSimTest, StopWhileAwaitingAReplyEndsPromptly) {
  g_ReplyWaitMs.store(600000);
  unit_.SetSilent(true);
  StartLink();
  RaisePendingRequest(kFlagFactoryReset, 1);
  ASSERT_TRUE(unit_.WaitForFrames(0xAF, 1));
  StopLink();
  JoinLinkThreads();
  EXPECT_EQ(g_GoneCalls.load(), 0);
}

}  // namespace
