// A report the editor could not write (a write that failed, one given up
// at its limit that lands late or never), against the simulated unit with
// its own memory. A frame whose report landed late goes on, and the unit
// acts on it once. A frame cut short is closed (bytes without a frame
// start to its length, which make the unit drop it by its checksum) and
// written again whole: the unit acts on the whole one once, and the user's
// job ends as if nothing had failed (an import of several presets, a
// chunk of the record, of the MERGE data; a knob's write the sender waits
// for; a part of an IR upload). Where a frame cannot be written whole at
// all (every write of it fails after its first report; a report that
// failed only after running past the port's limit), the unit's framing is
// left at a frame boundary all the same: the job ends failed and says that
// the editor could not send to the unit, the unit acts on nothing of it,
// neither then nor once later frames come, the slot an import left mixed
// is read and shown as the unit holds it, and what the user does next
// (a knob, a save, another import) reaches the unit.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/notice_texts.h"
#include "editor/notices.h"
#include "files/files_entry.h"
#include "input/input_hooks.h"
#include "input/pointer_input.h"
#include "link/chain_starters.h"
#include "link/device_link.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/looper_transfer.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "sim/own_reads_fixture.h"
#include "sim/sim_host_port.h"
#include "sim/sim_notify.h"
#include "tests/e2e/ending_import_files.h"
#include "tests/support/file_test_support.h"
#include "ui/drop_down_list.h"

namespace {

// The toolbar's Import button (design coordinates).
constexpr int kImportX = 760, kToolbarY = 56;
// The slots the import writes ("80A", "81A"), neither the current one.
constexpr int kSlots[] = {237, 240};
constexpr int kChunkCode = 0xB0;
constexpr int kUploadCode = 0xB1;
// The COMP word the user turns and the frame carrying it (two reports).
constexpr int kComp = ModuleComp - 1;
constexpr int kCompCode = 0x90 + kComp;
constexpr int kWord = 3;
// The CAB user slot an IR goes to.
constexpr int kIrSlot = 44;

std::function<bool(const SimBytes&)> ChunkIs(int slot, int chunk) {
  return [slot, chunk](const SimBytes& p) { return p.size() > 3 && p[0] == kChunkCode && p[1] == slot && p[3] == chunk; };
}

// The chunk numbers of the frames for slot the unit acted on, in order.
std::vector<int> ChunksActedOn(const std::vector<SimBytes>& payloads, int slot) {
  std::vector<int> chunks;
  for (const SimBytes& p : payloads) {
    if (p[0] == kChunkCode && p[1] == slot) chunks.push_back(p[3]);
  }
  return chunks;
}

std::vector<int> OneToEight() { return {1, 2, 3, 4, 5, 6, 7, 8}; }

// The bad frames the unit dropped: none, or the one cut.
std::vector<int> CutFrames(int report, int code) {
  return report > 1 ? std::vector<int>{code} : std::vector<int>{};
}

class FailedWriteSimTest : public OwnReadsSimTest {
 protected:
  void SetUp() override {
    OwnReadsSimTest::SetUp();
    UseImports();
    ASSERT_EQ(g_DeviceLink.Attach(host_), 1);
  }
  void TearDown() override {
    OwnReadsSimTest::TearDown();
    platform::StopChooserScript();
  }

  // From the next frame satisfying which on, its write fails at report
  // (from 1), attempts times in a row (each time the editor writes it
  // again whole), then it goes.
  void FailWrites(const std::function<bool(const SimBytes&)>& which, int report, int attempts) {
    if (attempts == 0) return;
    hid::MemoryPort* const port = port_.get();
    host_->BeforeFrame(which, [this, which, report, attempts, port] {
      port->FailWrite(report);
      FailWrites(which, report, attempts - 1);
      return SimHostPort::FirstReport::Sent;
    });
  }

  // The two files of an import (round: each round's its own), each with a
  // preset of the unit's renamed and MERGE data of its own; the chooser
  // answers with them.
  void ChooseImportFiles(int round = 0) {
    for (int l = 0; l < 2; ++l) {
      const int n = 2 * round + l;
      PresetRecord source;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        source = g_PresetBank[60 + n];
      }
      files_[l] = WriteEndingImportFile(dir_.Folder(), kSlots[l], n, source);
      ASSERT_FALSE(files_[l].path.empty());
      // A slot cut anywhere holds neither the file's preset nor its own.
      ASSERT_TRUE(DiffersInEveryChunk(UnitSlot(kSlots[l]), FileSlot(l)));
    }
    platform::ScriptChooserAnswers({{Utf8ToUtf16(files_[0].path), Utf8ToUtf16(files_[1].path)}});
  }

  // What slot s of the unit holds: its record, then its MERGE data.
  std::vector<uint8_t> UnitSlot(int s) {
    const UnitPicture u = Unit();
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&u.slots[s]);
    std::vector<uint8_t> held(r, r + kPresetRecordSize);
    held.insert(held.end(), u.merges[s].begin(), u.merges[s].end());
    return held;
  }
  // What file l brings for its slot, the same way.
  std::vector<uint8_t> FileSlot(int l) const {
    std::vector<uint8_t> bytes = files_[l].record;
    bytes.insert(bytes.end(), files_[l].merge.begin(), files_[l].merge.end());
    return bytes;
  }

  // The user presses Import; the import's transfer ends, and the main
  // window handles its message (the one posted since the press): what the
  // user is told.
  std::vector<platform::ShownMessage> Import() {
    const size_t before = Posts().size();
    {
      WindowHeld window;
      OnMainLButtonDown(kImportX, kToolbarY);
      OnMainLButtonUp(kImportX, kToolbarY);
    }
    PostedMessage done{};
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<PostedMessage> posts = Posts();
      for (size_t i = before; i < posts.size(); ++i) {
        if (posts[i].message == LinkMsgBulkDone) done = posts[i];
      }
      return done.message == LinkMsgBulkDone;
    })) << "the import's end was not posted";
    {
      WindowHeld window;
      OnBulkDone(done.w, done.l);
    }
    return platform::TakeShownMessages();
  }

  // The editor shows what the unit holds in slot s: the bank's record and
  // MERGE data are the unit's.
  void ExpectBankIsTheUnits(int s) {
    const UnitPicture u = Unit();
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_TRUE(SameRecord(g_PresetBank[s], u.slots[s])) << "slot " << s << ": " << Differences(g_PresetBank[s], u.slots[s]);
    EXPECT_EQ(std::memcmp(g_MergeStore.stored[s].Bytes(), u.merges[s].data(), kMergeDataSize), 0)
        << "the MERGE rows of slot " << s << " are not the unit's";
  }

  void SetCompWord(uint16_t v) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditPreset.modules[kComp].words[kWord] = v;
  }

  // Once the link rests, the unit holds nothing of a frame: its framing is
  // at a frame boundary.
  void ExpectTheUnitAtAFrameBoundary() {
    EXPECT_TRUE(WaitForLinkAtRest()) << "the link did not come to rest (closing bytes still owed?)";
    EXPECT_EQ(unit_.PartialFrameBytes(), 0) << "bytes the unit holds of a frame not yet whole";
  }

  // The user turns the COMP knob (a new value each time): the unit acts on
  // its write.
  void ExpectAKnobReachesTheUnit() {
    const uint16_t v = static_cast<uint16_t>(Unit().edit.modules[kComp].words[kWord] + 0x21);
    SetCompWord(v);
    LetTheLinkSettle();
    EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], v) << "the knob's value on the unit";
  }

  // The user's IR upload into kIrSlot: what the user is told once it ends.
  std::vector<platform::ShownMessage> UploadAnIr() {
    for (int k = 0; k < kIrSampleCount; ++k) g_UploadFileData[k] = k * 2711 - 0x300000;
    std::memcpy(g_UploadFileTitle, "Hall", 5);
    g_UploadKind.store(UploadIr);
    g_UploadFileCount.store(1);
    g_UserSlotNumber.store(kIrSlot);
    const size_t before = Posts().size();
    EXPECT_TRUE(BeginUserFileUpload());
    PostedMessage done{};
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<PostedMessage> posts = Posts();
      for (size_t i = before; i < posts.size(); ++i) {
        if (posts[i].message == LinkMsgUserFileResult) done = posts[i];
      }
      return done.message == LinkMsgUserFileResult;
    })) << "the upload's end was not posted";
    {
      WindowHeld window;
      OnUserFileResult(done.w, done.l);
    }
    return platform::TakeShownMessages();
  }

  // The IR's samples as the unit stores them.
  static SimBytes IrSamples() {
    SimBytes samples;
    for (int k = 0; k < kIrSampleCount; ++k) {
      const uint32_t v = static_cast<uint32_t>(g_UploadFileData[k]);
      samples.insert(samples.end(), {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                                     static_cast<uint8_t>((v >> 16) & 0xFF)});
    }
    return samples;
  }

  // The user saves the edited preset, renamed, into slot s: once the save
  // has ended (its wait cursor gone), what the user is told.
  std::vector<platform::ShownMessage> SaveInto(int s, const std::u16string& name) {
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SetPresetName(&g_EditPreset, name);
      SetPresetName(&g_DevicePreset, name);
    }
    const size_t before = Posts().size();
    const int downs = g_SyncHookCounts.waitCursorDowns.load();
    EXPECT_TRUE(BeginPresetSave(s));
    EXPECT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downs; })) << "the save did not end";
    const std::vector<PostedMessage> posts = Posts();
    for (size_t i = before; i < posts.size(); ++i) {
      if (posts[i].message != LinkMsgChainFailed) continue;
      WindowHeld window;
      OnChainFailed(posts[i].w, posts[i].l);
    }
    return platform::TakeShownMessages();
  }

  std::shared_ptr<SimHostPort> host_ = std::make_shared<SimHostPort>(port_);
  ScratchFolder dir_;
  EndingImportFile files_[2];
};

// A report of a chunk fails once (the first, one in the middle, the last;
// of the record and of the MERGE data): the unit ends holding both files'
// presets whole, record and MERGE data, having acted on each chunk once,
// and the user is told the import succeeded.
TEST_F(FailedWriteSimTest, AnImportWhoseChunkFailedToBeWrittenWritesEverySlotWhole) {
  struct Case {
    const char* what;
    int slot;    // index into kSlots
    int chunk;
    int report;  // of the chunk's nine
  };
  const Case cases[] = {
      {"the first report of the first chunk", 0, 1, 1},
      {"a middle report of a record chunk", 0, 3, 4},
      {"the last report of a MERGE chunk", 1, 6, 9},
  };
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChooseImportFiles(round++);
    FailWrites(ChunkIs(kSlots[c.slot], c.chunk), c.report, 1);
    unit_.ClearRecords();
    const std::vector<platform::ShownMessage> shown = Import();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kMsgPresetImportDone);
    ASSERT_TRUE(WaitForLinkAtRest());
    const std::vector<SimBytes> acted = unit_.Payloads();
    for (int l = 0; l < 2; ++l) {
      EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[l]), {}, FileSlot(l)), "new") << "slot " << kSlots[l];
      EXPECT_EQ(ChunksActedOn(acted, kSlots[l]), OneToEight()) << "slot " << kSlots[l];
      ExpectBankIsTheUnits(kSlots[l]);
    }
    EXPECT_EQ(unit_.BadCrcCodes(), CutFrames(c.report, kChunkCode));
    ExpectTheUnitAtAFrameBoundary();
  }
}

// The port refuses every write of a MERGE chunk until the import gives up:
// the user is told at once that it failed because the editor could not
// send to the unit (no answer is awaited for a chunk that never left), the
// unit holds the first slot mixed (the file's record, its own MERGE data
// but the chunk before) and the second as it was, and the editor reads the
// first slot and shows what the unit holds in both.
TEST_F(FailedWriteSimTest, AnImportWhoseChunkTheUnitNeverGotEndsFailedAndTheSlotIsRead) {
  RunStartup();
  ChooseImportFiles();
  const std::vector<uint8_t> before[] = {UnitSlot(kSlots[0]), UnitSlot(kSlots[1])};
  constexpr int kChunk = 6;
  FailWrites(ChunkIs(kSlots[0], kChunk), 1, kWritesPerFrame);
  unit_.ClearRecords();
  const std::vector<platform::ShownMessage> shown = Import();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgImportNotSent);
  ASSERT_TRUE(WaitForLinkAtRest());
  EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[0]), before[0], FileSlot(0)), "mixed (nnnnnooo)");
  EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[1]), before[1], FileSlot(1)), "old");
  EXPECT_EQ(ChunksActedOn(unit_.Payloads(), kSlots[0]), (std::vector<int>{1, 2, 3, 4, 5}));
  int slotReads = 0;
  for (const SimBytes& p : unit_.Payloads()) slotReads += p[0] == 0x88 && p[1] == kSlots[0] ? 1 : 0;
  EXPECT_GT(slotReads, 0) << "the slot the import left mixed was not read";
  for (int s : kSlots) ExpectBankIsTheUnits(s);
}

// The user turns a knob: the write's first report fails, or its second
// (the unit gets a cut frame, which it answers as unreadable). The write
// goes again whole: the unit acts on it once and the editor takes its
// answer as the write's, with nothing in doubt (no read of the edit
// buffer), and shows the unit's preset.
TEST_F(FailedWriteSimTest, AKnobsWriteThatFailedGoesOnceWhole) {
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  uint16_t value = 0x0300;
  for (int report : {1, 2}) {
    SCOPED_TRACE(report == 1 ? "its first report fails" : "its second report fails");
    ++value;
    const int writes = unit_.CountFrames(kCompCode);
    const int reads = unit_.CountFrames(0x87);
    unit_.ClearRecords();
    const uint16_t v = value;
    FailWrites([v](const SimBytes& p) {
      uint16_t w = 0;
      if (p.size() >= 1 + 4 + 2 * kWord + 2) std::memcpy(&w, p.data() + 1 + 4 + 2 * kWord, sizeof w);
      return p[0] == kCompCode && w == v;
    }, report, 1);
    SetCompWord(value);
    LetTheLinkSettle();
    EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], value);
    EXPECT_EQ(unit_.CountFrames(kCompCode), 1) << "writes acted on, before: " << writes;
    EXPECT_EQ(unit_.CountFrames(0x87), 0) << "reads of the edit buffer, before: " << reads;
    EXPECT_EQ(unit_.BadCrcCodes(), CutFrames(report, kCompCode));
    ExpectEditCopyIsTheUnitsPreset();
    ExpectTheUnitAtAFrameBoundary();
  }
}

// A part of an IR upload fails at a report in its middle: the user slot
// holds every sample, the unit took each part once, and the user is told
// the upload succeeded.
TEST_F(FailedWriteSimTest, AnIrUploadWhosePartFailedToBeWrittenArrivesWhole) {
  RunStartup();
  FailWrites([](const SimBytes& p) { return p.size() > 5 && p[0] == kUploadCode && p[5] == 7; }, 4, 1);
  unit_.ClearRecords();
  const std::vector<platform::ShownMessage> shown = UploadAnIr();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgIrImportDone);
  EXPECT_EQ(writes_.UserSlotData(UploadIr, kIrSlot), IrSamples());
  std::vector<int> parts;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == kUploadCode) parts.push_back(p[5]);
  }
  EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(unit_.BadCrcCodes(), (std::vector<int>{kUploadCode}));
  ExpectTheUnitAtAFrameBoundary();
}

// The port refuses every write of frame 5 of chunk 2 of a looper upload:
// the editor sends nothing more of that send and, since the unit cannot
// acknowledge a chunk it did not get whole, sends the chunk again whole at
// once, without waiting for an acknowledgement; the unit ends holding the
// audio byte for byte.
TEST_F(FailedWriteSimTest, ALooperChunkWithAFrameThePortRefusedGoesAgainAtOnce) {
  RunStartup();
  constexpr uint32_t kSize = 100000;  // four full chunks and one of 1696 bytes
  g_FakeFiles.source = Pattern(kSize, 11);
  g_LooperUploadSize.store(kSize);
  FailWrites([](const SimBytes& p) {
    return p.size() > 3 && p[0] == kLooperUploadDataCode && (p[1] | p[2] << 8) == 2 && p[3] == 5;
  }, 1, kWritesPerFrame);
  unit_.ClearRecords();
  ASSERT_TRUE(BeginLooperUpload());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportDone}))
      << "the upload did not end done; the unit acknowledged " << writes_.LooperUploaded().size() << " bytes";
  EXPECT_EQ(writes_.LooperUploaded(), g_FakeFiles.source);
  // What the unit received of chunk 2: its first send up to frame 5, then
  // the whole chunk.
  std::vector<int> chunk2;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == kLooperUploadDataCode && p[1] == 2 && p[2] == 0) chunk2.push_back(p[3]);
  }
  std::vector<int> expected = {0, 1, 2, 3, 4};
  for (int f = 0; f < kLooperFramesPerChunk; ++f) expected.push_back(f);
  EXPECT_EQ(chunk2, expected);
  EXPECT_EQ(writes_.RepeatedUploadChunks(), 0);
  ExpectTheUnitAtAFrameBoundary();
}

// A report of an import's chunk the port gives up at its limit and that
// lands later (the writer held 400 ms; on the import's last chunk 250 and
// 350 ms, as long as the chunk's three writes took at most before): the
// chunk goes on from the next report, and is not written again. The unit
// acts on every chunk once, holds both files' presets whole and nothing
// cut, and the user is told the import succeeded.
TEST_F(FailedWriteSimTest, AnImportWhoseReportLandsLateWritesEverySlotWholeOnce) {
  struct Case {
    const char* what;
    int slot;    // index into kSlots
    int chunk;
    int report;  // of the chunk's nine
    int ms;
  };
  const Case cases[] = {
      {"the first report of the first chunk, at 400 ms", 0, 1, 1, 400},
      {"a middle report of a record chunk, at 400 ms", 0, 3, 4, 400},
      {"the last report of the last chunk, at 250 ms", 1, 8, 9, 250},
      {"the last report of the last chunk, at 350 ms", 1, 8, 9, 350},
  };
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChooseImportFiles(round++);
    host_->ClearFrameFaults();
    host_->HoldFrames(ChunkIs(kSlots[c.slot], c.chunk), c.report, c.ms, true);
    unit_.ClearRecords();
    const std::vector<platform::ShownMessage> shown = Import();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kMsgPresetImportDone);
    ExpectTheUnitAtAFrameBoundary();
    const std::vector<SimBytes> acted = unit_.Payloads();
    for (int l = 0; l < 2; ++l) {
      EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[l]), {}, FileSlot(l)), "new") << "slot " << kSlots[l];
      EXPECT_EQ(ChunksActedOn(acted, kSlots[l]), OneToEight()) << "slot " << kSlots[l];
      ExpectBankIsTheUnits(kSlots[l]);
    }
    EXPECT_EQ(unit_.BadCrcCodes(), std::vector<int>{}) << "a frame was cut";
  }
  host_->ClearFrameFaults();
}

// A large frame the editor cannot write whole: every write of it fails
// after its first report (an import's chunk, an IR part, a looper frame),
// or a report of it fails only after running past the port's limit (it is
// not written again). The job ends failed, saying why (the import and the
// upload that the editor could not send to the unit, the looper's notice
// as it is), the unit acts on nothing of that frame and holds nothing of
// a frame once the link rests (a cut left by a report that failed late is
// closed as soon as the editor has nothing to send, not with the next job),
// and a knob the user turns then reaches it.
// The slot the import left mixed is read, and the editor shows what the
// unit holds; the user's next import opens its file chooser and writes
// every slot whole.
TEST_F(FailedWriteSimTest, AFrameThatCannotBeWrittenWholeLeavesTheUnitAtAFrameBoundary) {
  enum class Job { Import, IrUpload, LooperUpload };
  enum class Fault { EveryWriteCutAfterItsFirstReport, ReportFailsAfterTheLimit };
  struct Case {
    const char* what;
    Job job;
    Fault fault;
  };
  const Case cases[] = {
      {"an import's chunk, every write cut", Job::Import, Fault::EveryWriteCutAfterItsFirstReport},
      {"an import's chunk, a report failing after the limit", Job::Import, Fault::ReportFailsAfterTheLimit},
      {"an IR part, every write cut", Job::IrUpload, Fault::EveryWriteCutAfterItsFirstReport},
      {"an IR part, a report failing after the limit", Job::IrUpload, Fault::ReportFailsAfterTheLimit},
      {"a looper frame, every write cut", Job::LooperUpload, Fault::EveryWriteCutAfterItsFirstReport},
  };
  constexpr int kChunk = 3;
  constexpr int kLooperChunk = 2, kLooperFrame = 5;
  const std::function<bool(const SimBytes&)> looperFrame = [](const SimBytes& p) {
    return p.size() > 3 && p[0] == kLooperUploadDataCode && (p[1] | p[2] << 8) == kLooperChunk &&
           p[3] == kLooperFrame;
  };
  const std::function<bool(const SimBytes&)> irPart = [](const SimBytes& p) { return p[0] == kUploadCode; };
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::function<bool(const SimBytes&)> which =
        c.job == Job::Import ? ChunkIs(kSlots[0], kChunk) : c.job == Job::IrUpload ? irPart : looperFrame;
    if (c.fault == Fault::EveryWriteCutAfterItsFirstReport) {
      host_->FailFrames(which, 2);
    } else {
      host_->HoldFrames(which, 4, 2 * hid::kWriteTimeoutMs, false);
    }
    unit_.ClearRecords();
    switch (c.job) {
      case Job::Import: {
        ChooseImportFiles(round++);
        const std::vector<uint8_t> before[] = {UnitSlot(kSlots[0]), UnitSlot(kSlots[1])};
        const std::vector<platform::ShownMessage> shown = Import();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kMsgImportNotSent);
        host_->ClearFrameFaults();
        ExpectTheUnitAtAFrameBoundary();
        EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[0]), before[0], FileSlot(0)), "mixed (nnoooooo)");
        EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[1]), before[1], FileSlot(1)), "old");
        EXPECT_EQ(ChunksActedOn(unit_.Payloads(), kSlots[0]), (std::vector<int>{1, 2}));
        int slotReads = 0;
        for (const SimBytes& p : unit_.Payloads()) slotReads += p[0] == 0x88 && p[1] == kSlots[0] ? 1 : 0;
        EXPECT_GT(slotReads, 0) << "the slot the import left mixed was not read";
        for (int s : kSlots) ExpectBankIsTheUnits(s);
        break;
      }
      case Job::IrUpload: {
        const SimBytes before = writes_.UserSlotData(UploadIr, kIrSlot);
        const std::vector<platform::ShownMessage> shown = UploadAnIr();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kMsgUploadNotSent);
        host_->ClearFrameFaults();
        ExpectTheUnitAtAFrameBoundary();
        EXPECT_EQ(unit_.CountFrames(kUploadCode), 0) << "the unit acted on a part";
        EXPECT_EQ(writes_.UserSlotData(UploadIr, kIrSlot), before);
        break;
      }
      case Job::LooperUpload: {
        g_FakeFiles.source = Pattern(100000, 13);
        g_LooperUploadSize.store(100000);
        ASSERT_TRUE(BeginLooperUpload());
        ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportFailed})) << "the upload did not end failed";
        host_->ClearFrameFaults();
        ExpectTheUnitAtAFrameBoundary();
        int acted = 0;
        for (const SimBytes& p : unit_.Payloads()) acted += looperFrame(p) ? 1 : 0;
        EXPECT_EQ(acted, 0) << "the unit acted on the frame";
        break;
      }
    }
    EXPECT_FALSE(unit_.BadCrcCodes().empty()) << "the unit dropped no cut frame";
    ExpectAKnobReachesTheUnit();
    ExpectTheUnitAtAFrameBoundary();
    if (c.job == Job::Import) {
      // The next import: its chooser opens, and it writes both slots whole.
      ChooseImportFiles(round++);
      const std::vector<platform::ShownMessage> shown = Import();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, kMsgPresetImportDone);
      for (int l = 0; l < 2; ++l) EXPECT_EQ(EndingVerdict(UnitSlot(kSlots[l]), {}, FileSlot(l)), "new");
    }
  }
}

// A save after a large frame was left unwritable (every write of an IR
// part cut after its first report): the unit, at a frame boundary, acts on
// the save at once and stores the preset, and the user is told nothing
// failed. A save whose own frame cannot be written: the user is told the
// editor could not send to the unit, and the unit never stores it, not
// once the user's later edits have gone out either.
TEST_F(FailedWriteSimTest, ASaveIsStoredAtOnceOrNeverAfterAFrameThatCouldNotBeWritten) {
  constexpr int kSaveSlot = 170;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  {
    SCOPED_TRACE("after an IR part cut on every write");
    host_->FailFrames([](const SimBytes& p) { return p[0] == kUploadCode; }, 2);
    const std::vector<platform::ShownMessage> upload = UploadAnIr();
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0].text, kMsgUploadNotSent);
    host_->ClearFrameFaults();
    unit_.ClearRecords();
    const std::vector<platform::ShownMessage> shown = SaveInto(kSaveSlot, u"Saved A");
    EXPECT_TRUE(shown.empty()) << "told: " << (shown.empty() ? "" : Utf16ToUtf8(shown[0].text));
    LetTheLinkSettle();
    const UnitPicture u = Unit();
    EXPECT_TRUE(SameRecord(u.slots[kSaveSlot], u.edit)) << "the unit did not store the save";
    EXPECT_EQ(NameOf(u.slots[kSaveSlot]), "Saved A");
    EXPECT_EQ(unit_.CountFrames(0xA5), kPresetPartCount) << "the save's parts, each acted on once";
    ExpectTheUnitAtAFrameBoundary();
  }
  {
    SCOPED_TRACE("the save's own frame not written");
    const UnitPicture before = Unit();
    host_->FailFrames([](const SimBytes& p) { return p.size() > 3 && p[0] == 0xA5 && p[1] == kSaveSlot - 3; }, 1);
    unit_.ClearRecords();
    const std::vector<platform::ShownMessage> shown = SaveInto(kSaveSlot - 3, u"Saved B");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kMsgSaveNotSent);
    host_->ClearFrameFaults();
    ExpectAKnobReachesTheUnit();
    ExpectAKnobReachesTheUnit();
    const UnitPicture u = Unit();
    EXPECT_TRUE(SameRecord(u.slots[kSaveSlot - 3], before.slots[kSaveSlot - 3])) << "the unit stored the save";
    EXPECT_EQ(unit_.CountFrames(0xA5), 0) << "the unit acted on a part of the save";
    ExpectTheUnitAtAFrameBoundary();
  }
}

// A job of one request whose frame the editor cannot write (every write
// of it fails at its first report): the user is told that the editor could
// not send to the unit, once the sender has given the request up (without
// waiting for answers nothing can give), and the unit did nothing of it.
TEST_F(FailedWriteSimTest, AJobOfOneRequestTheEditorCouldNotSendSaysSo) {
  struct Case {
    const char* what;
    int code;
    bool (*begin)();
    int chain;
    const char16_t* notice;
  };
  const Case cases[] = {
      {"clearing a user slot", 0xC1, [] { return BeginClearUserSlot(ModuleCab, kIrSlot); }, ChainClearSlot,
       kMsgClearSlotNotSent},
      {"the factory reset", 0xAF, [] { return BeginFactoryReset(); }, ChainFactoryReset, kMsgResetNotSent},
  };
  RunStartup();
  LetTheLinkSettle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int code = c.code;
    host_->FailFrames([code](const SimBytes& p) { return p[0] == code; }, 1);
    unit_.ClearRecords();
    ASSERT_TRUE(c.begin());
    const PostedMessage failed{LinkMsgChainFailed, static_cast<uintptr_t>(c.chain), kChainNotSent};
    ASSERT_TRUE(WaitForPost(failed)) << "the job did not end as not sent";
    {
      WindowHeld window;
      OnChainFailed(failed.w, failed.l);
    }
    const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.notice);
    host_->ClearFrameFaults();
    EXPECT_EQ(unit_.CountFrames(c.code), 0) << "the unit acted on the request";
    ExpectTheUnitAtAFrameBoundary();
  }
}

// A unit that takes no report keeps a write of the editor's waiting (the
// kernel lets it wait about 5 s, and the link waits as long for the port's
// word on it), and meanwhile the unit reports an act of its own: a knob
// turned on it, a tempo set on it. The report's answer waits for the port:
// its own write is the one held, or it waits behind the user's knob whose
// write is held. The window shows the report while the write is still
// held: its thread (the test's, as the window's paint takes it) gets the
// state lock then. Once the port lets the write go, the unit has the
// answer once and the user's knob, and its framing is at a frame boundary.
TEST_F(FailedWriteSimTest, TheWindowShowsAReportWhileThePortHoldsAWrite) {
  enum class Report { AKnob, TheTempo };
  enum class Held { TheAnswer, TheUsersKnob };
  struct Case {
    const char* what;
    Report report;
    Held held;
  };
  const Case cases[] = {
      {"a knob on the unit, its answer held", Report::AKnob, Held::TheAnswer},
      {"a knob on the unit, the user's knob held", Report::AKnob, Held::TheUsersKnob},
      {"a tempo set on the unit, its answer held", Report::TheTempo, Held::TheAnswer},
      {"a tempo set on the unit, the user's knob held", Report::TheTempo, Held::TheUsersKnob},
  };
  // Past any wait of the test's: the port holds the write until the test
  // ends the hold, and the link waits for the port's word on it as long.
  constexpr int kHoldMs = 120000;
  struct WordWait {
    WordWait() { g_LateWriteWordMs.store(2 * kHoldMs); }
    ~WordWait() { g_LateWriteWordMs.store(kLateWriteWordMs); }
  } wordWait;
  constexpr int kUnitModule = ModuleAmp - 1;
  RunStartup();
  StartFromTheStartPreset();
  LetTheLinkSettle();
  uint16_t value = 0x0200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    value = static_cast<uint16_t>(value + 0x11);
    const bool knob = c.report == Report::AKnob;
    const uint16_t reported = knob ? value : static_cast<uint16_t>(kMinTempo + value);
    const uint16_t users = static_cast<uint16_t>(value + 0x800);
    const uint8_t code = knob ? SimModuleRecord(kUnitModule, ModuleRecord{})[0] : 0x20;
    const SimBytes answer = {code, StatusAck};
    unit_.ClearRecords();
    if (c.held == Held::TheAnswer) {
      host_->HoldFrames([answer](const SimBytes& p) { return p == answer; }, 1, kHoldMs, true);
    } else {
      host_->HoldFrames([](const SimBytes& p) { return p[0] == kCompCode; }, 1, kHoldMs, true);
      SetCompWord(users);
      ASSERT_TRUE(WaitFor([this] { return port_->WriteHeld(); })) << "the user's knob was not written";
    }
    if (knob) {
      writes_.TurnKnob(unit_, kUnitModule, kWord, reported);
    } else {
      writes_.SetPresetTempo(unit_, reported);
    }
    const bool shownWhileHeld = WaitFor([&] {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      const bool shown = knob ? g_EditPreset.modules[kUnitModule].words[kWord] == reported
                              : g_EditPreset.tempo == reported;
      return shown && port_->WriteHeld();
    });
    EXPECT_TRUE(shownWhileHeld) << "the window's thread got the state lock only once the port let the write go";
    host_->ClearFrameFaults();
    port_->EndHeldWrite();
    LetTheLinkSettle();
    int answers = 0;
    for (const SimBytes& p : unit_.Payloads()) answers += p == answer ? 1 : 0;
    EXPECT_EQ(answers, 1) << "the report's answers the unit got";
    if (c.held == Held::TheUsersKnob) {
      EXPECT_EQ(Unit().edit.modules[kComp].words[kWord], users) << "the user's knob on the unit";
    }
    ExpectTheUnitAtAFrameBoundary();
  }
}

// A looper download whose chunk's acknowledgement the port holds (a unit
// that takes no report). The window's watchdog, which looks at the
// download once it has gone 5 s without a frame, is not kept waiting for
// the port: it abandons the download while the write is still held, and
// the file is dropped, never put in place.
TEST_F(FailedWriteSimTest, TheWindowsWatchdogAbandonsADownloadWhoseAnswerThePortHolds) {
  constexpr int kHoldMs = 120000;  // as above: the test ends the hold
  struct WordWait {
    WordWait() { g_LateWriteWordMs.store(2 * kHoldMs); }
    ~WordWait() { g_LateWriteWordMs.store(kLateWriteWordMs); }
  } wordWait;
  constexpr int kChunk = 2;
  RunStartup();
  writes_.SetLooperDownload(Pattern(100000, 10));
  host_->HoldFrames([](const SimBytes& p) {
    return p.size() == kLooperChunkAckLength && p[0] == kLooperDownloadDataCode && (p[2] | p[3] << 8) == kChunk;
  }, 1, kHoldMs, true);
  ASSERT_TRUE(BeginLooperDownload());
  ASSERT_TRUE(WaitFor([this] { return port_->WriteHeld(); })) << "the chunk's acknowledgement was not written";
  // What the main window's watchdog does after 5000 ms without a frame.
  const bool abandoned = AbandonLooperDownload();
  const bool heldThen = port_->WriteHeld();
  host_->ClearFrameFaults();
  port_->EndHeldWrite();
  EXPECT_TRUE(abandoned) << "the download had ended";
  EXPECT_TRUE(heldThen) << "the watchdog waited for the held write";
  EXPECT_FALSE(LooperDownloadRunning());
  LetTheLinkSettle();
  std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
  EXPECT_EQ(g_FakeFiles.written.size(), static_cast<size_t>(kChunk) * kLooperChunkBytes);
  EXPECT_EQ(g_FakeFiles.finishes, 0);  // dropped, never put in place
}

}  // namespace
