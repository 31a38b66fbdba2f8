#include "link/chain_flags.h"
#include "link/link_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/module_ids.h"
#include "link/link_hooks.h"
#include "link/request_answers.h"
#include "link/request_table.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/link_reset.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "link/own_reads.h"
#include "link/frame.h"
#include "link/receiver.h"
#include "link/unit_picture.h"

namespace {

class LinkStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLinkState(); }
  void TearDown() override {
    ResetLinkState();
    ResetLinkHooks();
  }
};

TEST_F(LinkStateTest, InitialValues) {
  EXPECT_EQ(g_LinkRunning.load(), 1);
  EXPECT_EQ(g_NextRequestCode, 0x80);
  EXPECT_EQ(g_SendRetries, 1);
  EXPECT_EQ(g_PageRegister.load(), -1);
  EXPECT_EQ(g_PageRegisterSent.load(), -1);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_TransferCursor[2].load(), 1);
  for (int i = 0; i < kPendingRequestCount; ++i) EXPECT_EQ(GetPendingRequest(i), 0);
}

TEST_F(LinkStateTest, PendingFlagsIgnoreIndexesOutsideTheTable) {
  struct Case {
    int index;
    int value;
    int stored;  // what GetPendingRequest(index) gives afterwards
  };
  const Case cases[] = {{0, 1, 1}, {13, 1, 1}, {24, 1, 1}, {24, 0, 0}, {25, 1, 0}, {-1, 1, 0}, {200, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaisePendingRequest(c.index, c.value), c.index);
    EXPECT_EQ(GetPendingRequest(c.index), c.stored) << c.index;
  }
  EXPECT_FALSE(TakePendingRequest(25));
}

TEST_F(LinkStateTest, TakeLowersARaisedFlagOnce) {
  EXPECT_FALSE(TakePendingRequest(13));
  RaisePendingRequest(kSelectPresetFlag, 1);
  EXPECT_TRUE(TakePendingRequest(13));
  EXPECT_FALSE(TakePendingRequest(13));
  EXPECT_EQ(GetPendingRequest(13), 0);
}

TEST_F(LinkStateTest, MarkReplyReceivedRaisesOnlyDuringStartUp) {
  g_AwaitingReply.store(1);
  MarkReplyReceived(5);
  EXPECT_EQ(GetPendingRequest(5), 1);
  EXPECT_EQ(g_AwaitingReply.load(), 0);

  RaisePendingRequest(5, 0);
  g_SyncComplete.store(1);
  g_AwaitingReply.store(1);
  MarkReplyReceived(5);
  EXPECT_EQ(GetPendingRequest(5), 0);
  EXPECT_EQ(g_AwaitingReply.load(), 0);
}

TEST_F(LinkStateTest, PageRegister) {
  EXPECT_FALSE(PageRegisterChanged());
  SetPageRegister(30, 0);
  EXPECT_TRUE(PageRegisterChanged());
  EXPECT_EQ(GetPageRegister(), 30);
  SetPageRegister(30, 1);
  EXPECT_FALSE(PageRegisterChanged());
  SetPageRegister(12, 1);
  EXPECT_FALSE(PageRegisterChanged());
  EXPECT_EQ(g_PageRegisterSent.load(), 12);
}

int g_WaitCursor = -1;
int g_WaitCursorCalls = 0;
void RecordWaitCursor(int on) {
  g_WaitCursor = on;
  ++g_WaitCursorCalls;
}

struct Starter {
  const char* name;
  bool (*start)();
  int kind;
  int flag;
  uint16_t cursor[3];  // where the chain starts
  uint8_t exporting;
  uint8_t fetching;
};
const Starter kStarters[] = {
    {"bulk transfer", [] { return BeginBulkTransfer(); }, ChainBulk, 15, {0, 1, 1}, 0, 0},
    {"export read", [] { return BeginPresetExport(); }, ChainExport, 8, {0, 1, 1}, 1, 0},
    {"capture fetch", [] { return BeginCaptureFetch(12); }, ChainCaptureFetch, 11, {8, 12, 1}, 0, 1},
    {"user-file upload", [] { return BeginUserFileUpload(); }, ChainUpload, 18, {0, 1, 1}, 0, 0},
    {"save to a slot", [] { return BeginPresetSave(40); }, ChainSave, 16, {40, 1, 1}, 0, 0},
    {"clearing a CAB slot", [] { return BeginClearUserSlot(ModuleCab, 51); }, ChainClearSlot, 17,
     {ModuleCab - 1, 51, 1}, 0, 0},
    {"factory reset", [] { return BeginFactoryReset(); }, ChainFactoryReset, 23, {0, 1, 1}, 0, 0},
};

void ExpectOnlyFlag(int raised) {
  for (int flag = 0; flag < kPendingRequestCount; ++flag) {
    EXPECT_EQ(GetPendingRequest(flag), flag == raised ? 1 : 0) << flag;
  }
}

// Every chain starts at its first part, wherever an earlier chain that the
// unit stopped answering left the cursor, and raises the busy lock.
TEST_F(LinkStateTest, EveryChainStarterSetsItsOwnStartingCursorAndTheBusyLock) {
  for (const Starter& s : kStarters) {
    SCOPED_TRACE(s.name);
    ResetLinkState();
    g_ExportRequested.store(0);
    g_CaptureFetchBusy.store(0);
    g_WaitCursor = -1;
    g_LinkHooks.setWaitCursor = RecordWaitCursor;
    g_TransferCursor[0].store(7);
    g_TransferCursor[1].store(4);
    g_TransferCursor[2].store(3);
    EXPECT_TRUE(s.start());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_TransferCursor[i].load(), s.cursor[i]) << i;
    ExpectOnlyFlag(s.flag);
    EXPECT_EQ(g_WaitCursor, 1);
    EXPECT_TRUE(ChainWaiting(s.kind));
    EXPECT_EQ(g_ExportRequested.load(), s.exporting);
    EXPECT_EQ(g_CaptureFetchBusy.load(), s.fetching);
  }
  g_ExportRequested.store(0);
  g_CaptureFetchBusy.store(0);
}

// While one chain runs, every starter is refused and changes nothing: not
// the cursor, not a flag, not the busy lock; the running chain goes on.
TEST_F(LinkStateTest, AStarterCalledWhileAChainRunsIsRefused) {
  g_LinkHooks.setWaitCursor = RecordWaitCursor;
  for (const Starter& running : kStarters) {
    for (const Starter& second : kStarters) {
      SCOPED_TRACE(std::string(second.name) + " while the " + running.name + " runs");
      ResetLinkState();
      g_ExportRequested.store(0);
      g_CaptureFetchBusy.store(0);
      ASSERT_TRUE(running.start());
      uint16_t cursor[3];
      for (int i = 0; i < 3; ++i) cursor[i] = g_TransferCursor[i].load();
      g_WaitCursorCalls = 0;
      EXPECT_FALSE(second.start());
      for (int i = 0; i < 3; ++i) EXPECT_EQ(g_TransferCursor[i].load(), cursor[i]) << i;
      ExpectOnlyFlag(running.flag);
      EXPECT_EQ(g_WaitCursorCalls, 0);
      EXPECT_TRUE(ChainWaiting(running.kind));
      EXPECT_EQ(g_ExportRequested.load(), running.exporting);
      EXPECT_EQ(g_CaptureFetchBusy.load(), running.fetching);
    }
  }
  g_ExportRequested.store(0);
  g_CaptureFetchBusy.store(0);
}

TEST_F(LinkStateTest, StartersRefuseWhatNamesNoSlot) {
  EXPECT_FALSE(BeginPresetSave(255));
  EXPECT_FALSE(BeginPresetSave(-1));
  EXPECT_FALSE(BeginClearUserSlot(ModuleComp, 3));
  EXPECT_FALSE(BeginCaptureFetch(0));
  EXPECT_FALSE(BeginCaptureFetch(51));
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
  ExpectOnlyFlag(-1);
}

TEST_F(LinkStateTest, SendPayloadLengthGoesIntoTheFrame) {
  SetSendPayloadLength(0x0208);
  EXPECT_EQ(g_SendFrame[2], 0x08);
  EXPECT_EQ(g_SendFrame[3], 0x02);
  EXPECT_EQ(g_SendLength, 0x0208);
}

TEST(RequestTable, CycleOrderAndWaits) {
  // Codes without a builder are never visited.
  const int unvisited[] = {0x8C, 0x8D, 0x9F, 0xAA, 0xAE, 0xB3, 0xC0, 0xC2, 0xFC};
  for (int code : unvisited) EXPECT_EQ(FindRequestEntry(code), nullptr) << code;
  struct Case {
    int code;
    int next;
    bool awaited;
  };
  const Case cases[] = {
      {0x80, 0x81, false}, {0x8A, 0x8B, false}, {0x8B, 0x8E, true},  {0x8E, 0x8F, true},
      {0x97, 0x98, true},  {0x9E, 0xA0, true},  {0xA9, 0xAF, true},  {0xAF, 0xB0, true},
      {0xB0, 0xB1, false}, {0xB1, 0xB2, false}, {0xB2, 0xC1, true},  {0xC1, 0xFD, true},
      {0xFD, 0xFE, false}, {0xFE, 0xFF, false}, {0xFF, 0x80, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(FindRequestEntry(c.code), nullptr) << c.code;
    EXPECT_EQ(NextRequestCode(c.code), c.next) << c.code;
    EXPECT_EQ(RequestAwaitsReply(c.code), c.awaited) << c.code;
  }
  // The module-record writes carry their module index; 0x98 is TONE CAP's.
  EXPECT_EQ(FindRequestEntry(0x90)->arg, 0);
  EXPECT_EQ(FindRequestEntry(0x97)->arg, 7);
  EXPECT_EQ(FindRequestEntry(0x99)->arg, 9);
  EXPECT_EQ(FindRequestEntry(0x9C)->arg, 12);
  EXPECT_EQ(FindRequestEntry(0x98)->flag, 19);
  // Every flag 1 .. 24 but 14 drives exactly one request.
  for (int flag = 1; flag < kPendingRequestCount; ++flag) {
    int drivers = 0;
    for (const RequestEntry& e : g_RequestTable) drivers += e.flag == flag ? 1 : 0;
    EXPECT_EQ(drivers, flag == 14 ? 0 : 1) << flag;
  }
}

// A read of the link's own that the unit left unanswered is wanted again
// once anything comes from the unit: a report of its own while no chain
// runs asks the window for it at once; the answer that ends a chain wants
// it already when the window gets the busy lock back from that chain. A
// window that begins the wanted read then (as its timer does) sends the
// unit the slot's read, and no moment shows the link free with nothing to
// read.
TEST_F(LinkStateTest, AnUnansweredReadBeginsOnceTheUnitSendsAgain) {
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;  // the unit's first frame after the read went unanswered
    int chain;                   // the chain that frame ends (ChainNone: none runs)
  };
  const Case cases[] = {
      {"a keep-alive of the unit's", {0x2F}, ChainNone},
      {"the answer that ends a chain", {0xAF, StatusAck}, ChainFactoryReset},
  };
  constexpr int kSlot = 40;
  static bool s_begunAtDown;
  static int s_asked;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLinkState();
    g_SyncComplete.store(1);
    s_asked = 0;
    s_begunAtDown = false;
    g_LinkHooks.postToMainWindow = [](uint32_t message, uintptr_t, intptr_t) {
      if (message == LinkMsgOwnReadWanted) ++s_asked;
    };
    MarkSlotUnknown(kSlot, kPictureWhole);
    TakeOwnReadAsk();
    ASSERT_TRUE(ChainStart(ChainSlotRead));
    NoteSlotReadBegun(kSlot);
    ASSERT_TRUE(EndChainFailed(ChainSlotRead));  // the unit did not answer it
    ASSERT_FALSE(BeginWantedOwnRead());          // not read again by itself
    TakeOwnReadAsk();
    s_asked = 0;
    g_LinkHooks.setWaitCursor = [](int on) {
      if (on == 0 && !s_begunAtDown) s_begunAtDown = BeginWantedOwnRead();
    };
    if (c.chain != ChainNone) {
      ASSERT_TRUE(ChainStart(c.chain));
    }
    const std::vector<uint8_t> frame = MakeFrame(c.frame);
    ParseReceivedBytes(frame.data(), static_cast<int>(frame.size()));
    if (c.chain != ChainNone) {
      EXPECT_TRUE(s_begunAtDown) << "the read did not begin as the chain gave the busy lock back";
    } else {
      EXPECT_EQ(s_asked, 1) << "the window was not asked for the read";
      EXPECT_TRUE(BeginWantedOwnRead());
    }
    // The read the sender sends next: slot 40 from its first part.
    EXPECT_EQ(GetPendingRequest(kBankReadFlag), 1);
    EXPECT_EQ(g_TransferCursor[0].load(), kSlot);
    EXPECT_EQ(g_TransferCursor[1].load(), 1);
    ResetLinkHooks();
  }
}

}  // namespace
