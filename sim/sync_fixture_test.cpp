// The shared fixture of the start-up and notification tests (compiled into
// the sim tests only).

#include "sim/sync_fixture.h"

#include "tests/support/poll_wait.h"
#include "catalogue/records_reset.h"
#include "link/frame.h"
#include "link/link_reset.h"

// Brings the link's global state to a known start, attaches the link to the simulated unit's port
// and tears both down again after a test. SetUp starts no threads: a test first adds its own
// replies or hooks, then calls StartLink or RunStartup. The link's hooks write to the shared
// atomic counters here, which the test thread polls through WaitFor.
SyncHookCounts g_SyncHookCounts;

void ResetSharedRecords() {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ResetRecordsToStart();
}

void InstallCountingHooks() {
  SyncHookCounts& c = g_SyncHookCounts;
  c.steps = 0;
  c.notIdentified = 0;
  c.gone = 0;
  c.hides = 0;
  c.saveCloses = 0;
  c.saveDestroys = 0;
  c.posts = 0;
  c.lastPostMessage = 0;
  c.lastPostW = 0;
  c.lastPostL = 0;
  // -1 means no state reported yet; the hook below stores just 0 to 2, so the two can't be
  // confused.
  for (auto& s : c.toneCapStates) s = -1;
  c.waitCursor = -1;
  c.waitCursorUps = 0;
  c.waitCursorDowns = 0;
  ResetLinkHooks();
  g_LinkHooks.stepLoadingProgress = [] { g_SyncHookCounts.steps.fetch_add(1); };
  g_LinkHooks.loadingNotIdentified = [] { g_SyncHookCounts.notIdentified.fetch_add(1); };
  g_LinkHooks.deviceGone = [] { g_SyncHookCounts.gone.fetch_add(1); };
  g_LinkHooks.hideValueEditBox = [] { g_SyncHookCounts.hides.fetch_add(1); };
  g_LinkHooks.postToSaveWindow = [](uint32_t message) {
    if (message == 0x0010) g_SyncHookCounts.saveCloses.fetch_add(1);
    if (message == 0x0002) g_SyncHookCounts.saveDestroys.fetch_add(1);
  };
  // The count goes up last, so a test that sees it rise also finds this post's message and
  // parameters stored.
  g_LinkHooks.postToMainWindow = [](uint32_t message, uintptr_t w, intptr_t l) {
    g_SyncHookCounts.lastPostMessage = message;
    g_SyncHookCounts.lastPostW = w;
    g_SyncHookCounts.lastPostL = l;
    g_SyncHookCounts.posts.fetch_add(1);
  };
  g_LinkHooks.setWaitCursor = [](int on) {
    g_SyncHookCounts.waitCursor = on;
    (on ? g_SyncHookCounts.waitCursorUps : g_SyncHookCounts.waitCursorDowns).fetch_add(1);
  };
  g_LinkHooks.setToneCaptureState = [](int index, int state) {
    if (index >= 0 && index < 10 && state >= 0 && state <= 2) {
      g_SyncHookCounts.toneCapStates[index] = state;
    }
  };
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  return WaitUntil(pred, std::chrono::milliseconds(timeoutMs));
}

void SyncFixture::SetUp() {
  ResetLinkState();
  ResetSyncState();
  ResetLinkUiRefs();
  ResetLinkUiState();
  ResetSharedRecords();
  g_ReceiveQueue.clear();
  InstallCountingHooks();
  g_ReplyWaitMs.store(kTestReplyWaitMs);
  ASSERT_EQ(g_DeviceLink.Attach(port_), 1);
  device_.InstallStartupReplies();
  // The unit acknowledges every record write, as it does (the write tests
  // put the unit's own memory behind them): no write waits in vain.
  for (int code = 0x8F; code <= 0xB2; ++code) {
    // Codes outside these ranges get no fixed reply here: 0xA5, for one, fails each clause, as do
    // 0xB0 and 0xB1.
    const bool write = (code <= 0x9E) || (code >= 0xA0 && code <= 0xA4) ||
                       (code >= 0xA6 && code <= 0xA9) || code == 0xAF || code == 0xB2;
    if (write) unit_.SetFixedReply(code, {static_cast<uint8_t>(code), StatusAck});
  }
}

void SyncFixture::TearDown() {
  // The threads are joined before the port is detached and the hooks and state are reset, since
  // they may use them until they end.
  StopLink();
  JoinLinkThreads();
  unit_.Stop();
  g_DeviceLink.Attach(nullptr);
  ResetLinkHooks();
  ResetLinkState();
  ResetSyncState();
  g_ReplyWaitMs.store(kReplyWaitMs);
}

void SyncFixture::StartLink() {
  JoinUnit();
  unit_.Start();
  StartLinkThreads();
}

void SyncFixture::RunStartup() {
  StartLink();
  ASSERT_TRUE(WaitFor([] { return g_SyncComplete.load() == 1; }, 60000));
  ASSERT_TRUE(unit_.WaitForFrames(0x8B, 1));
  // Steps are counted from a link thread, so the total is waited for rather than read once.
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.steps.load() >= 2059; }));
}

void SyncFixture::LetReceiverCatchUp() {
  const SimBytes answer = {0x2F, StatusAck};
  auto answers = [&answer](const SimUnit& u) {
    int n = 0;
    for (const SimBytes& p : u.Payloads()) n += p == answer ? 1 : 0;
    return n;
  };
  // Earlier answers stay among the recorded payloads, so one more than before is awaited: with two
  // recorded, the third ends the wait.
  const int before = answers(unit_);
  unit_.Notify({0x2F});
  ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit& u) { return answers(u) > before; }));
}
