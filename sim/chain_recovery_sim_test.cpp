// How the transfers recover from a unit that stops answering, against the
// simulated unit after a full start-up: every chain starts at its own first
// part after a save the unit left unanswered, an export whose reply is lost
// ends with its notice, the unit's abort of a looper import ends the upload
// with one notice, and looper downloads that cannot be written or are cut
// short keep no file and end with the export's failure.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "link/chain_flags.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/looper_transfer.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"

namespace {

constexpr int kChosenPreset = 9;
constexpr int kSaveSlot = 40;

SimBytes Pattern(size_t n, int seed) {
  SimBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed)) % 253);
  return b;
}

std::vector<SimBytes> PayloadsOf(const SimUnit& unit, int code) {
  std::vector<SimBytes> out;
  for (const SimBytes& p : unit.Payloads()) {
    if (p[0] == code) out.push_back(p);
  }
  return out;
}

int CountPosts(const std::vector<PostedMessage>& posts, uint32_t message) {
  int n = 0;
  for (const PostedMessage& m : posts) n += m.message == message ? 1 : 0;
  return n;
}

int CountPosts(const std::vector<PostedMessage>& posts, const PostedMessage& wanted) {
  int n = 0;
  for (const PostedMessage& m : posts) n += m == wanted ? 1 : 0;
  return n;
}

class ChainRecoverySimTest : public WritesFixture {
 protected:
  // The preset chosen in the list becomes the unit's current preset.
  void ChoosePreset(int index) {
    const int before = unit_.CountFrames(0x8E);
    g_LoadedPresetIndex = index;
    RaisePendingRequest(kSelectPresetFlag, 1);
    ASSERT_TRUE(unit_.WaitForFrames(0x8E, before + 1));
    const PresetRecord& chosen = device_.Data().presets[index];
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      return std::memcmp(g_EditPreset.name, chosen.name, kPresetNameSize) == 0 &&
             g_AwaitingReply.load() == 0;
    }));
  }

  // A save into kSaveSlot that the unit stops answering at part 3: the
  // sender sends part 3 three times and gives it up, and the chain ends
  // with its failure notice once its wait has run out. The waits are cut
  // short when the unit first takes part 3.
  void StallASaveAtPartThree() {
    const PostedMessage failed{LinkMsgChainFailed, ChainSave, kChainTimedOut};
    const int failuresBefore = CountPosts(Posts(), failed);
    unit_.ClearRecords();
    writes_.StopSaveAtPart(3);
    unit_.BeforeReply(0xA5, [](const SimBytes& p) { return p[3] == 3; },
                      [](SimUnit&) { ShortenWaits(); });
    ASSERT_TRUE(BeginPresetSave(kSaveSlot));
    ASSERT_TRUE(unit_.WaitUntil([](const SimUnit& u) {
      int sends = 0;
      for (const SimBytes& p : u.Payloads()) sends += p[0] == 0xA5 && p[3] == 3 ? 1 : 0;
      return sends == 3;
    }));
    ASSERT_TRUE(WaitFor([&] { return CountPosts(Posts(), failed) == failuresBefore + 1; }));
    writes_.StopSaveAtPart(0);
    GenerousWaits();
    // The unit stored at part 1: the slot the save left unfinished is read
    // from the unit before the link rests, as the user waits for the wait
    // cursor before the next job.
    ASSERT_TRUE(WaitForLinkAtRest());
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::unique_lock<std::mutex> unitLock = writes_.Lock();
    EXPECT_TRUE(std::memcmp(&g_PresetBank[kSaveSlot], &writes_.Memory().presets[kSaveSlot], sizeof(PresetRecord)) == 0)
        << "the bank does not hold the preset the unit stored";
  }
};

// After a save the unit stopped answering at part 3, the next chain of
// every kind starts at its own first part.
TEST_F(ChainRecoverySimTest, ChainsAfterAStalledSaveStartAtTheirFirstPart) {
  struct Case {
    const char* what;
    std::function<void()> start;
    PostedMessage done;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"export read",
       [this] { ASSERT_TRUE(BeginPresetExport()); },
       {LinkMsgExportPresets, 0, 0},
       [this] {
         std::vector<int> parts;
         for (const SimBytes& p : PayloadsOf(unit_, 0x87)) parts.push_back(p[1]);
         EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4}));
         const PresetRecord expected = EditCopyOf(kChosenPreset);
         std::lock_guard<StateMutex> lock(g_StateMutex);
         EXPECT_EQ(std::memcmp(&g_EditPreset, &expected, sizeof expected), 0);
         EXPECT_EQ(g_ExportRequested.load(), 0);
       }},
      {"IR upload",
       [this] {
         for (int k = 0; k < kIrSampleCount; ++k) g_UploadFileData[k] = k * 31;
         std::memcpy(g_UploadFileTitle, "Room", 5);
         g_UploadKind.store(UploadIr);
         g_UploadFileCount.store(1);
         g_UserSlotNumber.store(44);
         ASSERT_TRUE(BeginUserFileUpload());
       },
       {LinkMsgUserFileResult, 0, 0},
       [this] {
         std::vector<int> parts;
         for (const SimBytes& p : PayloadsOf(unit_, 0xB1)) {
           EXPECT_EQ(p[3], 44);  // the chosen slot
           parts.push_back(p[5]);
         }
         std::vector<int> all;
         for (int i = 1; i <= 16; ++i) all.push_back(i);
         EXPECT_EQ(parts, all);
         std::lock_guard<StateMutex> lock(g_StateMutex);
         EXPECT_EQ(g_CabModelNames[43], u"44:Room");
       }},
  };
  RunStartup();
  ChoosePreset(kChosenPreset);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StallASaveAtPartThree();
    unit_.ClearRecords();
    c.start();
    ASSERT_TRUE(WaitForPost(c.done));
    c.check();
  }
}

// The unit answers a request of a chain late, or twice, while the sender
// waits for the reply to another: that reply does not end the wait. Here
// the chain's own reply is lost and a write's acknowledgement arrives in
// its place: the sender sends the chain's request again, and the chain
// completes with its own result instead of failing when its limit runs out.
TEST_F(ChainRecoverySimTest, AReplyToAnotherRequestLeavesAChainsWaitRunning) {
  struct Case {
    const char* what;
    int code;
    std::function<bool(const SimBytes&)> when;
    std::function<bool()> start;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"save, part 2", 0xA5, [](const SimBytes& p) { return p[3] == 2; },
       [] { return BeginPresetSave(kSaveSlot); },
       [this] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         std::unique_lock<std::mutex> unitLock = writes_.Lock();
         EXPECT_EQ(std::memcmp(&g_PresetBank[kSaveSlot], &writes_.Memory().presets[kSaveSlot], sizeof(PresetRecord)),
                   0);
       }},
      {"clear of a user slot", 0xC1, [](const SimBytes&) { return true; },
       [] { return BeginClearUserSlot(ModuleCab, 47); },
       [] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         EXPECT_EQ(g_CabModelNames[46], u"47:Empty");
       }},
  };
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The write's acknowledgement of the case before came with no frame of
    // its code waiting: the editor reads its edit buffer before it relies on
    // it, and the chain begins once that read has ended.
    ASSERT_TRUE(WaitForLinkAtRest());
    unit_.ClearRecords();
    const size_t postsBefore = Posts().size();
    unit_.BeforeReply(c.code, c.when, [](SimUnit& u) {
      u.DropReplies(1);
      u.Notify({0x90, 0x80});  // a write's acknowledgement, late
      g_ReplyWaitMs.store(100);  // the lost answer's request goes again soon
    });
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(WaitFor([] {
      return g_ActiveChain.load() == ChainNone && g_SyncHookCounts.waitCursor.load() == 0;
    }));
    GenerousWaits();
    LetCyclesPass();  // a failure the sender's check might post has been posted
    const std::vector<PostedMessage> posts = Posts();
    EXPECT_EQ(posts.size(), postsBefore);  // no failure notice
    int sends = 0;
    for (const SimBytes& p : PayloadsOf(unit_, c.code)) sends += c.when(p) ? 1 : 0;
    EXPECT_GE(sends, 2);  // the lost answer's request went again
    c.check();
  }
}

// An export read the unit does not answer ends after the chain's limit with
// the failure message; the preset list follows the unit again and the next
// export reads its four parts.
TEST_F(ChainRecoverySimTest, AnExportWhoseReplyIsLostEndsWithTheNotice) {
  RunStartup();
  // The unit answers no read of the export from its first: the chain's
  // limit can be short from the start.
  g_ChainReplyLimitMs.store(1000);
  device_.Faults().silentFromCode = 0x87;
  unit_.ClearRecords();
  BeginPresetExport();
  ASSERT_TRUE(WaitForPost({LinkMsgExportPresets, 0, kChainTimedOut}, 60000));
  EXPECT_EQ(g_ExportRequested.load(), 0);
  EXPECT_FALSE(ChainWaiting(ChainExport));
  EXPECT_EQ(unit_.CountFrames(0x87), 1);  // nothing resent
  EXPECT_EQ(CountPosts(Posts(), LinkMsgExportPresets), 1);
  // The preset list follows the unit's preset changes again.
  unit_.Notify(SimPresetChanged(12));
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return g_LinkUiRefs.presetSelectionFlags[12] == 1;
  }));
  // The next export is whole.
  device_.Faults().silentFromCode = -1;
  GenerousWaits();
  unit_.ClearRecords();
  BeginPresetExport();
  ASSERT_TRUE(WaitForPost({LinkMsgExportPresets, 0, 0}));
  std::vector<int> parts;
  for (const SimBytes& p : PayloadsOf(unit_, 0x87)) parts.push_back(p[1]);
  EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4}));
  const PresetRecord expected = EditCopyOf(device_.Data().currentPreset);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(std::memcmp(&g_EditPreset, &expected, sizeof expected), 0);
}

// The unit aborts a looper import mid-upload: the data phase stops, the
// pause ends, one failure notice is posted and the next edit goes out.
TEST_F(ChainRecoverySimTest, TheUnitsAbortEndsARunningLooperUploadOnce) {
  RunStartup();
  // Long enough that only the abort can end the upload within the test.
  g_LooperChunkAckMs.store(60000);
  g_FakeFiles.source = Pattern(300000, 3);
  g_LooperUploadSize.store(300000);
  writes_.SetUnanswered(0xF0, true);  // the unit takes no audio
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_TRUE(WaitFor([] { return LooperUploadRunning(); }));
  ASSERT_TRUE(unit_.WaitForFrames(0xF0, 1));
  unit_.Notify(SimLooperImportAborted());
  ASSERT_TRUE(WaitFor([] { return !LooperUploadRunning() && g_SendPaused.load() == 0; }));
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.tempo = static_cast<uint16_t>(g_EditPreset.tempo + 10);
  }
  ASSERT_TRUE(unit_.WaitForFrames(0xA0, 1));
  LetCyclesPass();
  // The first chunk went once; nothing of the data phase followed.
  EXPECT_EQ(unit_.CountFrames(0xF0), kLooperFramesPerChunk);
  std::vector<PostedMessage> notices;
  for (const PostedMessage& m : Posts()) {
    if (m.message == LinkMsgLooperNotice) notices.push_back(m);
  }
  EXPECT_EQ(notices, (std::vector<PostedMessage>{{LinkMsgLooperNotice, 1, kLooperImportFailed}}));
}

// A looper transfer whose announcement the unit does not answer ends after
// the chain's limit with its failure notice and the wait cursor back; the
// unit's answer coming after that starts nothing, and the next transfer
// runs.
TEST_F(ChainRecoverySimTest, ALooperAnnouncementTheUnitDoesNotAnswerEndsWithItsNotice) {
  constexpr uint32_t kBytes = 30000;
  struct Case {
    const char* what;
    int code;
    std::function<bool()> start;
    PostedMessage failed;
    PostedMessage done;
    SimBytes lateAccept;
  };
  SimBytes downloadAccept = {0xFE, 0x80, 0x30, 0x75, 0, 0, 2, 0, 0, 0, 0x30, 0x75, 0};
  const Case cases[] = {
      {"upload", 0xFD, [] { return BeginLooperUpload(); }, {LinkMsgLooperNotice, 1, kLooperImportFailed},
       {LinkMsgLooperNotice, 1, kLooperImportDone}, {0xFD, 0x80}},
      {"download", 0xFE, [] { return BeginLooperDownload(); }, {LinkMsgLooperNotice, 0, kLooperExportFailed},
       {LinkMsgLooperNotice, 0, kLooperExportDone}, downloadAccept},
  };
  RunStartup();
  writes_.SetLooperDownload(Pattern(kBytes, 6));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFakeUserFiles();
    g_FakeFiles.source = Pattern(kBytes, 7);
    g_LooperUploadSize.store(kBytes);
    const size_t postsBefore = Posts().size();
    writes_.SetUnanswered(c.code, true);
    unit_.ClearRecords();
    // The unit takes the announcement and answers nothing: the busy lock
    // is up then, and the chain's limit is cut short.
    auto busy = std::make_shared<std::atomic<int>>(-1);
    unit_.BeforeReply(c.code, [](const SimBytes&) { return true; }, [busy](SimUnit&) {
      busy->store(g_SyncHookCounts.waitCursor.load());
      g_ChainReplyLimitMs.store(1000);
    });
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(WaitForPost(c.failed));
    EXPECT_EQ(busy->load(), 1);
    EXPECT_EQ(g_SyncHookCounts.waitCursor.load(), 0);
    EXPECT_EQ(g_ActiveChain.load(), ChainNone);
    // The answer comes late: nothing starts.
    unit_.Notify(c.lateAccept);
    LetReceiverCatchUp();
    LetCyclesPass();
    EXPECT_FALSE(LooperUploadRunning());
    EXPECT_FALSE(LooperDownloadRunning());
    EXPECT_EQ(g_SendPaused.load(), 0);
    EXPECT_EQ(unit_.CountFrames(0xF0), 0);
    EXPECT_EQ(unit_.CountFrames(c.code), 1);
    {
      std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
      EXPECT_EQ(g_FakeFiles.headers, 0);
    }
    std::vector<PostedMessage> notices;
    const std::vector<PostedMessage> posts = Posts();
    for (size_t i = postsBefore; i < posts.size(); ++i) notices.push_back(posts[i]);
    EXPECT_EQ(notices, std::vector<PostedMessage>{c.failed});
    // The next transfer runs.
    GenerousWaits();
    writes_.SetUnanswered(c.code, false);
    g_FakeFiles.readPos = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(WaitForPost(c.done));
  }
}

// A download whose file cannot be opened for writing ends at once with the
// export failure notice.
TEST_F(ChainRecoverySimTest, ADownloadWhoseFileCannotBeOpenedSaysSo) {
  RunStartup();
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.headerOk = false;
  }
  writes_.SetLooperDownload(Pattern(100000, 4));
  ASSERT_TRUE(BeginLooperDownload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 0, kLooperExportFailed}));
  EXPECT_FALSE(LooperDownloadRunning());
  std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
  EXPECT_TRUE(g_FakeFiles.written.empty());
  EXPECT_EQ(g_FakeFiles.finishes, 0);
  EXPECT_GE(g_FakeFiles.closes, 1);
}

// A download cut short (the watchdog gives up, the unit vanishes and the
// link stops) keeps no file: what was written is dropped, never put in
// place, and the export is reported failed (by the link when it stops; the
// watchdog posts its own notice).
TEST_F(ChainRecoverySimTest, ADownloadCutShortKeepsNoFileAndSaysSo) {
  struct Case {
    const char* what;
    std::function<void()> cut;
    int linkNotices;  // export failures the link posts
  };
  // One start-up for both: the unit vanishing comes last.
  const Case cases[] = {
      {"watchdog", [this] { AbandonLooperDownload(); }, 0},
      {"unit gone",
       [this] {
         unit_.Disappear();
         ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.gone.load() == 1; }));
         StopLink();  // what the main window does when the unit is gone
       },
       1},
  };
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFakeUserFiles();
    const size_t postsBefore = Posts().size();
    writes_.SetLooperDownload(Pattern(100000, 5));
    writes_.StopDownloadAfter(2);
    ASSERT_TRUE(BeginLooperDownload());
    ASSERT_TRUE(WaitFor([] {
      std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
      return g_FakeFiles.written.size() == 2u * kLooperChunkBytes;
    }));
    c.cut();
    EXPECT_FALSE(LooperDownloadRunning());
    {
      std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
      EXPECT_EQ(g_FakeFiles.headers, 1);
      EXPECT_EQ(g_FakeFiles.headerSize, 100000u);
      EXPECT_EQ(g_FakeFiles.finishes, 0);
      EXPECT_GE(g_FakeFiles.closes, 1);
    }
    const std::vector<PostedMessage> posts = Posts();
    int failures = 0, others = 0;
    for (size_t i = postsBefore; i < posts.size(); ++i) {
      if (posts[i].message != LinkMsgLooperNotice) continue;
      ++(posts[i].l == kLooperExportFailed ? failures : others);
    }
    EXPECT_EQ(failures, c.linkNotices);
    EXPECT_EQ(others, 0);
  }
}

}  // namespace
