// Bulk preset transfers, user-file uploads, the looper data phase (with the
// unit repeating its accept or aborting an import that is not running) and
// the time-out of a chain, against the simulated unit after a full start-up.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/tone_capture.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/chain_starters.h"
#include "sim/sim_host_port.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"

namespace {

std::atomic<int> g_WaitCursorOffs{0};
std::atomic<int> g_DownloadStarts{0};
std::atomic<int> g_DownloadEnds{0};
std::atomic<int> g_DownloadTouches{0};

SimBytes Pattern(size_t n, int seed) {
  SimBytes b(n);
  uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

// Chunk numbers (payload byte 3) of the bulk frames for slot s, in order.
std::vector<int> ChunksOfSlot(const std::vector<SimBytes>& payloads, int s) {
  std::vector<int> chunks;
  for (const SimBytes& p : payloads) {
    if (p[0] == 0xB0 && p[1] == s) chunks.push_back(p[3]);
  }
  return chunks;
}

// The looper upload's data frame of chunk k (from 1), frame f (from 0).
std::function<bool(const SimBytes&)> UploadFrame(int chunk, int frame) {
  return [chunk, frame](const SimBytes& p) {
    return p.size() >= 4 && p[0] == kLooperUploadDataCode && (p[1] | p[2] << 8) == chunk && p[3] == frame;
  };
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

class TransferSimTest : public WritesFixture {
 protected:
  void SetUp() override {
    WritesFixture::SetUp();
    g_WaitCursorOffs = 0;
    g_DownloadStarts = 0;
    g_DownloadEnds = 0;
    g_DownloadTouches = 0;
    g_LinkHooks.setWaitCursor = [](int on) {
      if (on == 0) g_WaitCursorOffs.fetch_add(1);
    };
    g_LinkHooks.setLooperDownload = [](int active, uint32_t) {
      (active ? g_DownloadStarts : g_DownloadEnds).fetch_add(1);
    };
    g_LinkHooks.touchLooperDownload = [](uint32_t) { g_DownloadTouches.fetch_add(1); };
  }

  // The staging preset of a one-preset import into slot s, using capture
  // slot n (from 1) whose record holds state.
  void StageOnePreset(int s, int n, uint8_t state) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_StagingPreset = g_PresetBank[(s + 1) % kPresetSlotCount];
    SetPresetName(&g_StagingPreset, u"Imported");
    ModuleRecord& tc = g_StagingPreset.modules[ModuleToneCap - 1];
    tc.model = static_cast<uint8_t>(n);
    tc.words[5] = 2;
    ToneCaptureRecord& r = g_ToneCaptureRecords[n - 1];
    r.state = state;
    SetToneCaptureName(&r, u"MyCapture");
    SimBytes data = Pattern(kToneCaptureDataSize, n);
    std::memcpy(r.data, data.data(), data.size());
    SimBytes flat = Pattern(kMergeFlatSize, 99);
    std::memcpy(g_MergeStore.flat, flat.data(), flat.size());
    g_TransferSlotList[0] = s;
    g_TransferSlotCount.store(1);
  }

  // What a several-file import leaves for the transfer, the bank slots and
  // their MERGE data as they now are (g_StateMutex held).
  static void HandOverSeveral(const std::vector<int>& slots) {
    for (size_t l = 0; l < slots.size(); ++l) {
      const uint16_t s = static_cast<uint16_t>(slots[l]);
      g_TransferSlotList[l] = s;
      g_ImportedPresets[l].record = g_PresetBank[s];
      std::memcpy(g_ImportedPresets[l].merge, g_MergeStore.FlattenStored(nullptr, s), kMergeFlatSize);
    }
    g_TransferSlotCount.store(static_cast<int>(slots.size()));
  }
};

TEST_F(TransferSimTest, OnePresetWithoutCaptureSendsEightChunks) {
  RunStartup();
  StageOnePreset(20, 3, ToneCaptureEmpty);
  unit_.ClearRecords();
  BeginBulkTransfer();
  ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 1, 0}));
  std::vector<SimBytes> payloads = unit_.Payloads();
  EXPECT_EQ(ChunksOfSlot(payloads, 20), Range(1, 8));
  for (const SimBytes& p : payloads) {
    if (p[0] != 0xB0) continue;
    ASSERT_EQ(p.size(), 520u);
    EXPECT_EQ(p[4], 0);   // from the staging record
    EXPECT_EQ(p[6], 85);  // no capture
    EXPECT_EQ(p[7], 3);
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::unique_lock<std::mutex> unitLock = writes_.Lock();
  // One preset goes into the unit's edit buffer, with its MERGE data.
  EXPECT_EQ(std::memcmp(&writes_.Memory().edit, &g_StagingPreset, sizeof(PresetRecord)), 0);
  EXPECT_EQ(std::memcmp(writes_.Memory().editMerge, g_MergeStore.flat, kMergeFlatSize), 0);
  // The imported preset is the edit preset, modified; its MERGE data current.
  EXPECT_EQ(PresetName(g_EditPreset), u"Imported");
  EXPECT_EQ(g_EditPreset.modules[ModuleAmp - 1].model + 1, g_StagingPreset.modules[ModuleAmp - 1].model);
  EXPECT_EQ(g_PresetModified, 1);
  EXPECT_EQ(std::memcmp(g_MergeStore.current.Bytes(), g_MergeStore.flat, kMergeDataSize), 0);
  EXPECT_EQ(g_TransferPercent.load(), 100);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
}

TEST_F(TransferSimTest, OnePresetWithCaptureSendsSeventeenChunksAndNamesTheSlot) {
  RunStartup();
  StageOnePreset(21, 3, ToneCapturePending);
  unit_.ClearRecords();
  BeginBulkTransfer();
  ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 1, 0}));
  std::vector<SimBytes> payloads = unit_.Payloads();
  EXPECT_EQ(ChunksOfSlot(payloads, 21), Range(1, 17));
  for (const SimBytes& p : payloads) {
    if (p[0] == 0xB0) {
      EXPECT_EQ(p[6], 2);  // the capture kind, word 5
    }
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::unique_lock<std::mutex> unitLock = writes_.Lock();
  EXPECT_EQ(std::memcmp(writes_.Memory().captureData[2], g_ToneCaptureRecords[2].data, kToneCaptureDataSize), 0);
  EXPECT_EQ(std::memcmp(writes_.Memory().captureName[2], g_ToneCaptureRecords[2].name, kToneCaptureNameSize), 0);
  EXPECT_EQ(g_ToneCapSlotNames[2], u"03:MyCapture");
  EXPECT_EQ(g_ToneCaptureRecords[2].state, ToneCaptureEmpty);
}

TEST_F(TransferSimTest, ThreePresetsSharingACaptureSendItOnce) {
  RunStartup();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s : {30, 31, 32}) {
      g_PresetBank[s].modules[ModuleToneCap - 1].model = 5;
      g_PresetBank[s].modules[ModuleToneCap - 1].words[5] = 1;
    }
    g_ToneCaptureRecords[4].state = ToneCapturePending;
    HandOverSeveral({30, 31, 32});
  }
  unit_.ClearRecords();
  BeginBulkTransfer();
  ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 1, 0}));
  std::vector<SimBytes> payloads = unit_.Payloads();
  EXPECT_EQ(ChunksOfSlot(payloads, 30), Range(1, 17));
  EXPECT_EQ(ChunksOfSlot(payloads, 31), Range(1, 8));
  EXPECT_EQ(ChunksOfSlot(payloads, 32), Range(1, 8));
  for (const SimBytes& p : payloads) {
    if (p[0] != 0xB0) continue;
    EXPECT_EQ(p[4], 1);  // from the bank
    EXPECT_EQ(p[6], p[1] == 30 ? 1 : 85) << int(p[1]);
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::unique_lock<std::mutex> unitLock = writes_.Lock();
  for (int s : {30, 31, 32}) {
    EXPECT_EQ(std::memcmp(&writes_.Memory().presets[s], &g_PresetBank[s], sizeof(PresetRecord)), 0) << s;
    EXPECT_EQ(std::memcmp(writes_.Memory().merge[s], g_MergeStore.stored[s].Bytes(), kMergeDataSize), 0) << s;
  }
}

TEST_F(TransferSimTest, TheCurrentSlotRewrittenBecomesTheEditPreset) {
  RunStartup();
  int current = 0;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    current = g_CurrentPresetIndex;
    const int other = (current + 7) % kPresetSlotCount;
    g_PresetBank[current] = g_PresetBank[other];
    SetPresetName(&g_PresetBank[current], u"Rewritten");
    g_PresetBank[current].modules[ModuleToneCap - 1].model = 0;
    g_MergeStore.stored[current] = g_MergeStore.stored[other];
    g_MergeStore.stored[current].cells[3].value[0] = 4321;
    HandOverSeveral({(current + 1) % kPresetSlotCount, current});
    g_PresetModified = 1;
  }
  BeginBulkTransfer();
  ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 1, 0}));
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(PresetName(g_EditPreset), u"Rewritten");
  EXPECT_EQ(g_EditPreset.modules[ModuleComp - 1].model + 1, g_PresetBank[current].modules[ModuleComp - 1].model);
  EXPECT_EQ(g_MergeStore.current.cells[3].value[0], 4321);
  EXPECT_EQ(std::memcmp(g_MergeStore.current.Bytes(), g_MergeStore.stored[current].Bytes(), kMergeDataSize), 0);
  EXPECT_EQ(g_PresetModified, 0);
}

TEST_F(TransferSimTest, NrBatchFromSlot127UploadsTwoFiles) {
  RunStartup();
  unit_.ClearRecords();
  g_UploadKind.store(UploadNr);
  g_UploadFileCount.store(3);
  g_UserSlotNumber.store(127);
  g_UploadNames[0] = u"/tmp/nr";
  g_UploadNames[1] = u"a.amp";
  g_UploadNames[2] = u"b.amp";
  g_UploadNames[3] = u"c.amp";
  ASSERT_TRUE(BeginUserFileUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgUserFileResult, 1, 0}));
  int frames = 0;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] != 0xB1) continue;
    ++frames;
    EXPECT_EQ(p.size(), 427u);
    EXPECT_EQ(p[1], UploadNr);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[4], 4);
  }
  EXPECT_EQ(frames, 8);
  SimBytes expected(kNrUploadBytes);
  for (size_t k = 0; k < expected.size(); ++k) expected[k] = static_cast<uint8_t>((k + 'a') % 251);
  EXPECT_EQ(writes_.UploadedFile(UploadNr, 127), expected);
  EXPECT_EQ(writes_.UploadedFile(UploadNr, 128).size(), static_cast<size_t>(kNrUploadBytes));
  EXPECT_TRUE(writes_.UploadedFile(UploadNr, 129).empty());
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    EXPECT_EQ(g_FakeFiles.loadedPaths, (std::vector<std::u16string>{u"/tmp/nr/a.amp", u"/tmp/nr/b.amp"}));
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(g_AmpModelNames[126], u"127:a.amp");
  EXPECT_EQ(g_AmpModelNames[127], u"128:b.amp");
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
}

TEST_F(TransferSimTest, IrUploadSendsSixteenPartsOfItsSamples) {
  RunStartup();
  unit_.ClearRecords();
  for (int k = 0; k < kIrSampleCount; ++k) g_UploadFileData[k] = k * 4099 - 0x400000;
  std::memcpy(g_UploadFileTitle, "Room", 5);
  g_UploadKind.store(UploadIr);
  g_UploadFileCount.store(1);
  g_UserSlotNumber.store(44);
  ASSERT_TRUE(BeginUserFileUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgUserFileResult, 0, 0}));
  std::vector<SimBytes> parts;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == 0xB1) parts.push_back(p);
  }
  ASSERT_EQ(parts.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(parts[i].size(), 415u);
    EXPECT_EQ(parts[i][5], i + 1);
    EXPECT_EQ(parts[i][4], 16);
  }
  for (int k = 0; k < 128; ++k) {  // part 2: samples 128 .. 255
    const uint32_t v = static_cast<uint32_t>(g_UploadFileData[128 + k]);
    EXPECT_EQ(parts[1][31 + 3 * k], v & 0xFF);
    EXPECT_EQ(parts[1][32 + 3 * k], (v >> 8) & 0xFF);
    EXPECT_EQ(parts[1][33 + 3 * k], (v >> 16) & 0xFF);
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(g_CabModelNames[43], u"44:Room");
}

TEST_F(TransferSimTest, AFileThatFailsToLoadEndsTheBatch) {
  RunStartup();
  g_FakeFiles.failingName = u"bad.ds";
  g_UploadKind.store(UploadDs);
  g_UploadFileCount.store(3);
  g_UserSlotNumber.store(32);
  g_UploadNames[0] = u"/tmp/ds";
  g_UploadNames[1] = u"good.ds";
  g_UploadNames[2] = u"bad.ds";
  g_UploadNames[3] = u"never.ds";
  ASSERT_TRUE(BeginUserFileUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgUserFileResult, 2, 3}));
  EXPECT_EQ(writes_.UploadedFile(UploadDs, 32).size(), static_cast<size_t>(kDsUploadBytes));
  EXPECT_TRUE(writes_.UploadedFile(UploadDs, 33).empty());
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(g_DriveModelNames[31], u"32:good.ds");
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
}

TEST_F(TransferSimTest, BulkChainWithoutReplyEndsAfterFiveSeconds) {
  RunStartup();
  StageOnePreset(50, 4, ToneCaptureEmpty);
  PresetRecord before;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    before = g_EditPreset;
  }
  writes_.SetUnanswered(0xB0, true);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);  // the link's own limit
  unit_.ClearRecords();
  BeginBulkTransfer();
  ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 0, kChainTimedOut}, 60000));
  EXPECT_EQ(unit_.CountFrames(0xB0), 1);
  EXPECT_GE(g_WaitCursorOffs.load(), 1);
  EXPECT_FALSE(ChainWaiting(ChainBulk));
  // What the unfinished import may have written, the unit's edit buffer,
  // is read from the unit once the link is free.
  ASSERT_TRUE(WaitForLinkAtRest());
  EXPECT_EQ(unit_.CountFrames(0x87), 8) << "the edit buffer was not read";
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  // A late acknowledgement continues nothing.
  unit_.Notify({0xB0, 0x80, 50, 0, 1});
  LetReceiverCatchUp();
  LetCyclesPass();
  EXPECT_EQ(unit_.CountFrames(0xB0), 1);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof before), 0);
}

TEST_F(TransferSimTest, AUnitThatDisappearsMidTransferEndsTheLink) {
  RunStartup();
  StageOnePreset(60, 5, ToneCapturePending);
  writes_.FailAfter(0xB0, 6, true);
  BeginBulkTransfer();
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.gone.load() == 1; }));
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(unit_.CountFrames(0xB0), 7);
}

TEST_F(TransferSimTest, UploadChainWithoutReplyEnds) {
  RunStartup();
  g_ChainReplyLimitMs.store(1000);
  std::u16string label;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    label = g_CabModelNames[44];
  }
  writes_.SetUnanswered(0xB1, true);
  g_UploadKind.store(UploadIr);
  g_UploadFileCount.store(1);
  g_UserSlotNumber.store(45);
  ASSERT_TRUE(BeginUserFileUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgUserFileResult, 0, kChainTimedOut}, 60000));
  EXPECT_EQ(unit_.CountFrames(0xB1), 1);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(g_CabModelNames[44], label);
}

// The unit's acknowledgement of chunk 1 is lost: the editor sends the chunk
// again after its wait, and the unit, which has it already, does not store
// it twice. Every other chunk is acknowledged long before its wait runs
// out; chunk 1's wait is cut short as the unit drops its acknowledgement
// and made long again as its second send begins, so no chunk goes again
// but that one, however busy the machine.
TEST_F(TransferSimTest, LooperUploadArrivesByteExactWithALostAcknowledgement) {
  auto host = std::make_shared<SimHostPort>(port_);
  ASSERT_EQ(g_DeviceLink.Attach(host), 1);
  RunStartup();
  constexpr uint32_t kSize = 300000;
  constexpr uint32_t kLongWaitMs = 60000;
  g_LooperChunkAckMs.store(kLongWaitMs);
  g_FakeFiles.source = Pattern(kSize, 7);
  g_LooperUploadSize.store(kSize);
  writes_.DropUploadAcks(1);
  SimHostPort* const hostPort = host.get();
  unit_.BeforeReply(0xF0, UploadFrame(1, kLooperFramesPerChunk - 1), [hostPort](SimUnit&) {
    hostPort->BeforeFrame(UploadFrame(1, 0), [] {
      g_LooperChunkAckMs.store(kLongWaitMs);
      return SimHostPort::FirstReport::Sent;
    });
    g_LooperChunkAckMs.store(0);
  });
  unit_.ClearRecords();
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportDone}, 60000));
  EXPECT_EQ(writes_.LooperUploaded(), g_FakeFiles.source);
  EXPECT_TRUE(writes_.LooperUploadComplete());
  // The chunk whose acknowledgement was lost went again, the only one to,
  // and was not stored twice.
  EXPECT_EQ(writes_.RepeatedUploadChunks(), 1);
  EXPECT_EQ(unit_.CountFrames(0xF0), 12 * kLooperFramesPerChunk + 10 + kLooperFramesPerChunk);
  EXPECT_EQ(g_SendPaused.load(), 0);
  EXPECT_FALSE(LooperUploadRunning());
  const SimBytes announce = {0xFD, 0xE0, 0x93, 0x04, 0x00, 13, 0, 0, 0, 0xE0, 0x13, 1};
  EXPECT_EQ(unit_.Payloads().front(), announce);
  EXPECT_EQ(g_LooperUploadSequence.load(), 1);
  // The sender runs again: an edit goes out.
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.tempo = static_cast<uint16_t>(g_EditPreset.tempo + 10);
  }
  EXPECT_TRUE(unit_.WaitForFrames(0xA0, 1));
}

// Frame 5 of chunk 2 is lost on its way on the chunk's first send (the
// editor's writes of it succeed), so the unit never has that chunk whole
// and never acknowledges it: the editor sends the
// chunk again, whole, after its wait. Every chunk that arrives is
// acknowledged long before its wait runs out; the damaged chunk's wait is
// cut short as its frame is lost and made long again as its second send
// begins, so no chunk goes again but the damaged one, however busy the
// machine.
TEST_F(TransferSimTest, LooperUploadResendsAChunkWithALostFrame) {
  auto host = std::make_shared<SimHostPort>(port_);
  ASSERT_EQ(g_DeviceLink.Attach(host), 1);
  RunStartup();
  constexpr uint32_t kSize = 100000;  // four full chunks and one of 1696 bytes: 196 frames
  constexpr uint32_t kLongWaitMs = 60000;
  g_LooperChunkAckMs.store(kLongWaitMs);
  g_FakeFiles.source = Pattern(kSize, 11);
  g_LooperUploadSize.store(kSize);
  SimHostPort* const hostPort = host.get();
  host->BeforeFrame(UploadFrame(2, 5), [hostPort] {
    g_LooperChunkAckMs.store(0);
    hostPort->BeforeFrame(UploadFrame(2, 0), [] {
      g_LooperChunkAckMs.store(kLongWaitMs);
      return SimHostPort::FirstReport::Sent;
    });
    return SimHostPort::FirstReport::Lost;
  });
  unit_.ClearRecords();
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportDone}, 60000));
  EXPECT_EQ(writes_.LooperUploaded(), g_FakeFiles.source);
  EXPECT_EQ(writes_.RepeatedUploadChunks(), 0);
  // What the unit received of chunk 2: its first send without frame 5,
  // then the whole chunk; of the others, each frame once.
  std::vector<int> chunk2;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == kLooperUploadDataCode && p[1] == 2 && p[2] == 0) chunk2.push_back(p[3]);
  }
  std::vector<int> expected = Range(0, 4);
  for (int f : Range(6, kLooperFramesPerChunk - 1)) expected.push_back(f);
  for (int f : Range(0, kLooperFramesPerChunk - 1)) expected.push_back(f);
  EXPECT_EQ(chunk2, expected);
  EXPECT_EQ(unit_.CountFrames(0xF0), 196 - 1 + kLooperFramesPerChunk);
  EXPECT_EQ(g_SendPaused.load(), 0);
}

// The unit answers nothing from the first frame of chunk 3 on: the editor
// sends that chunk four times, gives the upload up and ends the pause.
// Chunks 1 and 2 are acknowledged long before their wait runs out; the wait
// is cut short as the unit stops answering.
TEST_F(TransferSimTest, LooperUploadToAUnitThatStopsAnsweringFailsAndEndsThePause) {
  RunStartup();
  g_LooperChunkAckMs.store(60000);
  g_FakeFiles.source = Pattern(200000, 8);
  g_LooperUploadSize.store(200000);
  unit_.BeforeReply(0xF0, UploadFrame(3, 0), [this](SimUnit&) {
    writes_.FailAfter(0xF0, 0, false);
    g_LooperChunkAckMs.store(200);
  });
  unit_.ClearRecords();
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportFailed}, 60000));
  EXPECT_EQ(g_SendPaused.load(), 0);
  EXPECT_FALSE(LooperUploadRunning());
  EXPECT_EQ(writes_.LooperUploaded().size(), 2u * kLooperChunkBytes);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.tempo = static_cast<uint16_t>(g_EditPreset.tempo + 10);
  }
  EXPECT_TRUE(unit_.WaitForFrames(0xA0, 1));
}

// The unit repeats its accepting reply in the middle of a looper transfer:
// the transfer goes on as if it had not. The unit holds the file's bytes,
// each chunk sent once; the downloaded file is whole under a header for
// every byte written, put in place once.
TEST_F(TransferSimTest, ARepeatedAcceptMidTransferChangesNothing) {
  constexpr uint32_t kSize = 300000;  // 12 full chunks and one of 5088 bytes
  constexpr int kFrames = 12 * kLooperFramesPerChunk + 10;
  struct Case {
    const char* what;
    int request;
    PostedMessage done;
    std::function<void()> check;
  };
  const SimBytes upload = Pattern(kSize, 12), download = Pattern(kSize, 13);
  const Case cases[] = {
      {"upload", 20, {LinkMsgLooperNotice, 1, kLooperImportDone},
       [&] {
         EXPECT_EQ(writes_.LooperUploaded(), upload);
         EXPECT_EQ(writes_.RepeatedUploadChunks(), 0);
         EXPECT_EQ(unit_.CountFrames(0xF0), kFrames);
       }},
      {"download", 21, {LinkMsgLooperNotice, 0, kLooperExportDone},
       [&] {
         std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
         EXPECT_EQ(g_FakeFiles.headers, 1);
         EXPECT_EQ(g_FakeFiles.headerSize, kSize);
         EXPECT_EQ(g_FakeFiles.written, download);
         EXPECT_EQ(g_FakeFiles.finishes, 1);
         EXPECT_EQ(writes_.DownloadChunkSends(), 13);
       }},
  };
  RunStartup();
  // Nothing is lost here: waits long enough that no chunk goes again on a
  // loaded machine, so every count below is the transfer's own.
  g_LooperChunkAckMs.store(30000);
  writes_.SetChunkAckWait(30000);
  writes_.RepeatAcceptAfterChunk(3);
  writes_.SetLooperDownload(download);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFakeUserFiles();
    g_FakeFiles.source = upload;
    g_LooperUploadSize.store(kSize);
    unit_.ClearRecords();
    const size_t postsBefore = Posts().size();
    ASSERT_TRUE(c.request == 20 ? BeginLooperUpload() : BeginLooperDownload());
    ASSERT_TRUE(WaitForPost(c.done, 60000));
    c.check();
    LetCyclesPass();  // anything the repeated reply set off has happened
    std::vector<PostedMessage> notices;
    const std::vector<PostedMessage> posts = Posts();
    for (size_t i = postsBefore; i < posts.size(); ++i) {
      if (posts[i].message == LinkMsgLooperNotice) notices.push_back(posts[i]);
    }
    EXPECT_EQ(notices, std::vector<PostedMessage>{c.done});
    EXPECT_FALSE(LooperUploadRunning());
    EXPECT_FALSE(LooperDownloadRunning());
    EXPECT_EQ(g_SendPaused.load(), 0);
  }
}

// The unit's abort of a looper import (0x72) with no upload running is
// acknowledged and changes nothing: no notice; a bulk import it arrives
// in (ahead of the answer to chunk 3) keeps its wait cursor and completes.
TEST_F(TransferSimTest, TheUnitsAbortWithNoUploadRunningIsOnlyAcknowledged) {
  struct Case {
    const char* what;
    bool bulk;
  };
  const Case cases[] = {{"idle", false}, {"during a bulk import", true}};
  static std::atomic<int> releasesBeforeChunk4{-1};
  RunStartup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit_.ClearRecords();
    const size_t postsBefore = Posts().size();
    g_WaitCursorOffs = 0;
    if (c.bulk) {
      StageOnePreset(22, 3, ToneCaptureEmpty);
      releasesBeforeChunk4 = -1;
      writes_.BeforeAnswer(0xB0, 3, [](SimUnit& unit) { unit.Notify(SimLooperImportAborted()); });
      // Chunk 4 goes out only after the editor took the abort and then the
      // answer to chunk 3: a release the abort set off has happened.
      writes_.BeforeAnswer(0xB0, 4, [](SimUnit&) { releasesBeforeChunk4 = g_WaitCursorOffs.load(); });
      BeginBulkTransfer();
      ASSERT_TRUE(WaitForPost({LinkMsgBulkDone, 1, 0}));
      EXPECT_EQ(releasesBeforeChunk4.load(), 0);
      std::lock_guard<StateMutex> lock(g_StateMutex);
      std::unique_lock<std::mutex> unitLock = writes_.Lock();
      EXPECT_EQ(std::memcmp(&writes_.Memory().edit, &g_StagingPreset, sizeof(PresetRecord)), 0);
    } else {
      unit_.Notify(SimLooperImportAborted());
    }
    ASSERT_TRUE(unit_.WaitForFrames(0x72, 1));  // the acknowledgement
    LetCyclesPass();
    const std::vector<PostedMessage> posts = Posts();
    for (size_t i = postsBefore; i < posts.size(); ++i) {
      EXPECT_NE(posts[i].message, LinkMsgLooperNotice) << posts[i].l;
    }
    EXPECT_EQ(g_SendPaused.load(), 0);
  }
}

// Frame 5 of chunk 2 is lost on the chunk's first send: the editor does
// not acknowledge that chunk, the unit sends it again, and the file is
// whole. Every chunk that arrives whole is acknowledged long before the
// unit's wait for it runs out, so no other chunk goes again.
TEST_F(TransferSimTest, LooperDownloadArrivesByteExactWithALostFrame) {
  RunStartup();
  constexpr uint32_t kSize = 280001;
  SimBytes audio = Pattern(kSize, 9);
  writes_.SetLooperDownload(audio);
  writes_.SetChunkAckWait(60000);
  writes_.LoseDownloadFrame(2, 5);
  ASSERT_TRUE(BeginLooperDownload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 0, kLooperExportDone}, 60000));
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    EXPECT_EQ(g_FakeFiles.headerSize, kSize);
    EXPECT_EQ(g_FakeFiles.written, audio);
    EXPECT_EQ(g_FakeFiles.finishes, 1);
    EXPECT_GE(g_FakeFiles.closes, 1);
  }
  EXPECT_EQ(g_LooperUploadSize.load(), kSize);
  // Chunk 2 went twice, every other chunk once; each was taken once.
  EXPECT_EQ(writes_.DownloadChunkSends(), 12 + 1);
  // The last acknowledgement leaves as the notice is posted: the unit takes
  // it a moment later.
  EXPECT_TRUE(WaitFor([this] { return writes_.DownloadChunksAcked() == 12; }));
  EXPECT_EQ(g_DownloadStarts.load(), 1);
  EXPECT_EQ(g_DownloadEnds.load(), 1);
  EXPECT_GE(g_DownloadTouches.load(), 12 * kLooperFramesPerChunk);
  EXPECT_FALSE(LooperDownloadRunning());
}

TEST_F(TransferSimTest, ADownloadThatStopsIsLeftToTheWatchdog) {
  RunStartup();
  writes_.SetLooperDownload(Pattern(100000, 10));
  writes_.StopDownloadAfter(2);
  ASSERT_TRUE(BeginLooperDownload());
  ASSERT_TRUE(WaitFor([&] { return writes_.DownloadChunksAcked() == 2; }));
  EXPECT_TRUE(LooperDownloadRunning());
  // What the main window's watchdog does after 5000 ms without a frame.
  AbandonLooperDownload();
  EXPECT_FALSE(LooperDownloadRunning());
  EXPECT_TRUE(g_LooperDataBuffer.empty());
  std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
  EXPECT_EQ(g_FakeFiles.written.size(), 2u * kLooperChunkBytes);
  EXPECT_EQ(g_FakeFiles.finishes, 0);  // dropped, never put in place
  EXPECT_GE(g_FakeFiles.closes, 1);
}

// The program's end asked (its window closed, or a signal) before a job
// of the user's has begun writing the unit: no transfer, upload or looper
// upload begins, and a looper upload whose announcement had not gone out
// by then never announces itself.
TEST_F(TransferSimTest, NothingBeginsToWriteTheUnitOnceTheProgramsEndIsAsked) {
  RunStartup();
  unit_.ClearRecords();
  // The sender takes no flag while paused: the announcement waits.
  g_SendPaused.store(1);
  ASSERT_TRUE(BeginLooperUpload());
  g_EndAsked.store(1);
  g_SendPaused.store(0);
  WakeSender();
  ASSERT_TRUE(WaitFor([] { return !ChainWaiting(ChainLooperUpload); }));
  // The link is free, and still nothing begins.
  StageOnePreset(50, 4, ToneCaptureEmpty);
  EXPECT_FALSE(BeginBulkTransfer());
  g_UploadKind.store(UploadIr);
  g_UploadFileCount.store(1);
  g_UserSlotNumber.store(45);
  EXPECT_FALSE(BeginUserFileUpload());
  LetCyclesPass();
  EXPECT_EQ(unit_.CountFrames(0xFD), 0);
  EXPECT_EQ(unit_.CountFrames(0xB0), 0);
  EXPECT_EQ(unit_.CountFrames(0xB1), 0);
  g_EndAsked.store(0);
}

}  // namespace
