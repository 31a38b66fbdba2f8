// The unit acts while a chain runs, against the simulated unit after a full
// start-up, with the fault put between the link and the unit: it reports a
// stored preset (0x25) between two chunks of an import, changes its current
// preset or stores one between two parts of a read, stops answering a
// save, reports a page change just before a clear's reply; and a second
// chain is started while one runs. Each chain ends with its own whole
// result: the unit's slots, the preset copies, the notice, the cursor.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/tone_capture.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"

namespace {

int CountPosts(const std::vector<PostedMessage>& posts, const PostedMessage& wanted) {
  int n = 0;
  for (const PostedMessage& m : posts) n += m == wanted ? 1 : 0;
  return n;
}

int CountMessages(const std::vector<PostedMessage>& posts, uint32_t message) {
  int n = 0;
  for (const PostedMessage& m : posts) n += m.message == message ? 1 : 0;
  return n;
}

SimBytes Pattern(size_t n, int seed) {
  SimBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 13 + static_cast<size_t>(seed)) % 251);
  return b;
}

bool SameRecord(const PresetRecord& a, const PresetRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The frame of code whose payload byte index holds value.
std::function<bool(const SimBytes&)> ByteIs(size_t index, int value) {
  return [index, value](const SimBytes& p) { return p.size() > index && p[index] == value; };
}

// A preset the unit might store: slot from's preset under another name,
// with model and page bytes counted from 1 as the unit sends them.
PresetRecord UnitPreset(const SimDeviceData& d, int from, const char* name) {
  PresetRecord r;
  std::memcpy(&r, &d.presets[from], sizeof r);
  std::memset(r.name, 0, sizeof r.name);
  std::memcpy(r.name, name, std::strlen(name));
  return r;
}

class UnitActsSimTest : public WritesFixture {
 protected:

  // The unit's current preset becomes index, as when it is changed on the
  // unit (a footswitch, reported with 0x0E) or stored there (edits on the
  // unit, then its store into slot index, reported with 0x25, the stored
  // preset then being the current one). Runs on the unit's thread.
  void ChangeCurrentPreset(SimUnit& unit, int index, bool stored) {
    if (!stored) {
      writes_.ChangePreset(unit, index);
      return;
    }
    writes_.StorePreset(unit, index, UnitPreset(device_.Data(), (index + 11) % kSimPresetCount, "Stored On Unit"));
  }

  void WaitForWaitCursor(int on) {
    ASSERT_TRUE(WaitFor([on] { return g_SyncHookCounts.waitCursor.load() == on; }));
  }
};

// ---- imports: a stored preset reported between two chunks ----------------------

struct ImportCase {
  const char* what;
  std::vector<int> slots;  // one entry: a one-file import
  int reportBeforeAckOfSlot;
  int reportBeforeAckOfChunk;
  int reportedSlot;
};

// Whatever the unit stores and reports meanwhile, every slot the import
// writes ends byte-equal to the imported preset and its MERGE data, and the
// editor's bank says so: a slot the unit stores another preset in while it
// is being written is written again from its first chunk.
TEST_F(UnitActsSimTest, AStoredPresetReportedDuringAnImportLeavesTheImportWhole) {
  const ImportCase cases[] = {
      {"one preset, between chunks 2 and 3", {20}, 20, 2, 77},
      {"three presets, the slot being sent", {30, 31, 32}, 31, 2, 31},
      {"three presets, a slot still to send", {30, 31, 32}, 30, 6, 32},
      {"one preset, its own slot", {21}, 21, 3, 21},
      {"one preset, its own slot after its fourth chunk", {22}, 22, 5, 22},
      {"three presets, the slot being sent, in its MERGE chunks", {33, 34, 35}, 34, 7, 34},
  };
  RunStartup();
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The slot the last case's unit stored into has been read back.
    ASSERT_TRUE(WaitForLinkAtRest());
    const bool one = c.slots.size() == 1;
    const int reported = c.reportedSlot;
    std::vector<PresetRecord> imported(c.slots.size());
    std::vector<SimBytes> merges(c.slots.size());
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      for (size_t l = 0; l < c.slots.size(); ++l) {
        const int s = c.slots[l];
        imported[l] = g_PresetBank[(s + 100) % kPresetSlotCount];
        SetPresetName(&imported[l], u"Imported");
        imported[l].modules[ModuleToneCap - 1].model = 0;  // no capture to send
        merges[l] = Pattern(kMergeFlatSize, s);
        std::fill(merges[l].begin() + kMergeDataSize, merges[l].end(), 0);
        g_TransferSlotList[l] = s;
        if (one) {
          g_StagingPreset = imported[l];
          std::memcpy(g_MergeStore.flat, merges[l].data(), kMergeFlatSize);
        } else {
          // What the import leaves: the bank and its own records.
          g_PresetBank[s] = imported[l];
          g_ImportedPresets[l].record = imported[l];
          std::memcpy(g_ImportedPresets[l].merge, merges[l].data(), kMergeFlatSize);
        }
      }
      g_TransferSlotCount.store(static_cast<int>(c.slots.size()));
    }
    const PresetRecord report = UnitPreset(device_.Data(), 200, "Stored On Unit");
    const int atSlot = c.reportBeforeAckOfSlot;
    const int atChunk = c.reportBeforeAckOfChunk;
    unit_.BeforeReply(
        0xB0, [atSlot, atChunk](const SimBytes& p) { return p[1] == atSlot && p[3] == atChunk; },
        [this, report, reported](SimUnit& u) { writes_.StorePreset(u, reported, report); });
    const PostedMessage done{LinkMsgBulkDone, 1, 0};
    const int doneBefore = CountPosts(Posts(), done);
    const auto busyAtFirstChunk = BusyLockWhenTheUnitGets(0xB0);
    ASSERT_TRUE(BeginBulkTransfer());
    ASSERT_TRUE(WaitFor([&] { return CountPosts(Posts(), done) == doneBefore + 1; }));
    EXPECT_EQ(busyAtFirstChunk->load(), 1);
    EXPECT_EQ(CountMessages(Posts(), LinkMsgBulkDone), doneBefore + 1);  // nothing else said
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      std::unique_lock<std::mutex> unitLock = writes_.Lock();
      for (size_t l = 0; l < c.slots.size(); ++l) {
        const int s = c.slots[l];
        // One preset goes into the unit's edit buffer, several into their slots.
        const SimWriteMemory& unit = writes_.Memory();
        EXPECT_TRUE(SameRecord(one ? unit.edit : unit.presets[s], imported[l])) << "unit slot " << s;
        EXPECT_EQ(std::memcmp(one ? unit.editMerge : unit.merge[s], merges[l].data(), kMergeFlatSize), 0)
            << "unit MERGE " << s;
        if (!one) {
          EXPECT_TRUE(SameRecord(g_PresetBank[s], imported[l])) << "bank slot " << s;
          EXPECT_EQ(std::memcmp(g_MergeStore.stored[s].Bytes(), merges[l].data(), kMergeDataSize), 0)
              << "stored MERGE " << s;
        }
      }
      // A report of a slot whose bank entry the import does not write stays
      // in the bank (a one-preset import writes none).
      bool listed = false;
      for (int s : c.slots) listed = listed || (!one && s == reported);
      if (!listed) {
        EXPECT_TRUE(SameRecord(g_PresetBank[reported], report));
      }
    }
  }
}

// A one-preset import makes the imported preset the edit copy after its
// fourth chunk and its MERGE data current after its eighth. When the unit
// changes its preset in between, the import is written into the unit's edit
// buffer again from its first chunk: the edit copy is the imported preset
// with its own MERGE data, never the imported MERGE data on another preset.
TEST_F(UnitActsSimTest, AOnePresetImportsMergeDataGoesWithItsPreset) {
  constexpr int kChanged = 100;  // a preset with a pedal in MERGE mode
  struct Case {
    const char* what;
    int changeBeforeChunk;  // 0: the unit changes nothing
  } const cases[] = {
      {"nothing changes", 0},
      {"the unit changes its preset before chunk 6", 6},
  };
  RunStartup();
  ASSERT_TRUE(SimPresetUsesMerge(device_.Data().presets[kChanged]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The import starts on a free link: a read of the link's own the case
    // before left wanted has ended.
    ASSERT_TRUE(WaitForLinkAtRest());
    PresetRecord imported;
    const SimBytes merge = Pattern(kMergeFlatSize, 9);
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      imported = StageImportOfBankPreset(7, merge);
    }
    if (c.changeBeforeChunk != 0) {
      unit_.BeforeReply(0xB0, ByteIs(3, c.changeBeforeChunk),
                        [this](SimUnit& u) { ChangeCurrentPreset(u, kChanged, false); });
    }
    const PostedMessage done{LinkMsgBulkDone, 1, 0};
    const int doneBefore = CountPosts(Posts(), done);
    const int chunksBefore = unit_.CountFrames(0xB0);
    ASSERT_TRUE(BeginBulkTransfer());
    ASSERT_TRUE(WaitFor([&] { return CountPosts(Posts(), done) == doneBefore + 1; }));
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_EQ(PresetName(g_EditPreset), u"Imported");
    EXPECT_EQ(std::memcmp(g_MergeStore.current.Bytes(), merge.data(), kMergeDataSize), 0);
    if (c.changeBeforeChunk != 0) {
      EXPECT_EQ(g_CurrentPresetIndex.load(), kChanged);
      EXPECT_EQ(unit_.CountFrames(0xB0) - chunksBefore, 6 + 8);  // sent again from chunk 1
    }
  }
}

// ---- reads: the unit's preset changes between two parts ----------------------

struct ReadCase {
  const char* what;
  bool exporting;    // false: the start-up's read
  int changeBeforePart;
  bool stored;       // the unit stores its preset into another slot (0x25)
  int newPreset;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadChangeSimTest : public UnitActsSimTest, public ::testing::WithParamInterface<ReadCase> {};

// The start-up reads the unit's preset again from its first part and the
// edit copy is that preset whole; the export ends with its failure notice
// (no file is written) and gives the cursor back.
TEST_P(ReadChangeSimTest, APresetChangeBetweenPartsGivesAWholePresetOrTheFailure) {
  const ReadCase& c = GetParam();
  auto change = [this, &c](SimUnit& u) { ChangeCurrentPreset(u, c.newPreset, c.stored); };
  if (!c.exporting) unit_.BeforeReply(0x87, ByteIs(1, c.changeBeforePart), change);
  RunStartup();
  if (!c.exporting) {
    EXPECT_EQ(g_CurrentPresetIndex.load(), c.newPreset);
    const PresetRecord expected = EditCopyOf(c.newPreset);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_TRUE(SameRecord(g_EditPreset, expected));
    EXPECT_TRUE(SameRecord(g_DevicePreset, g_EditPreset));
    EXPECT_EQ(std::memcmp(g_MergeStore.current.Bytes(), device_.Data().merge[c.newPreset], kMergeDataSize), 0);
    return;
  }
  const int before = device_.Data().currentPreset;
  unit_.ClearRecords();
  unit_.BeforeReply(0x87, ByteIs(1, c.changeBeforePart), change);
  const auto busyAtFirstPart = BusyLockWhenTheUnitGets(0x87);
  ASSERT_TRUE(BeginPresetExport());
  ASSERT_TRUE(WaitForPost({LinkMsgExportPresets, 0, kChainPresetChanged}));
  EXPECT_EQ(busyAtFirstPart->load(), 1);
  EXPECT_EQ(CountMessages(Posts(), LinkMsgExportPresets), 1);  // no export goes on
  WaitForWaitCursor(0);
  EXPECT_EQ(g_ExportRequested.load(), 0);
  // The export has ended; the read back of a slot the unit stored into, a
  // read of the link's own, may already have begun.
  EXPECT_NE(g_ActiveChain.load(), ChainExport);
  EXPECT_EQ(unit_.CountFrames(0x87), c.changeBeforePart);  // nothing more read
  // The edit copy is one whole preset: what the unit's report made it. A
  // preset the unit stores ends the export at the first part of its report,
  // so the report's later parts may still be on their way.
  const PresetRecord changed = EditCopyOf(c.newPreset);
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return SameRecord(g_EditPreset, changed);
  }));
  EXPECT_TRUE(before != c.newPreset || c.stored);
  // The next export reads the unit's preset now, whole (once the slot the
  // unit stored into has been read back).
  ASSERT_TRUE(WaitForLinkAtRest());
  ASSERT_TRUE(BeginPresetExport());
  ASSERT_TRUE(WaitForPost({LinkMsgExportPresets, 0, 0}));
  const PresetRecord whole = EditCopyOf(c.newPreset);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_TRUE(SameRecord(g_EditPreset, whole));
}

const ReadCase kReadCases[] = {
    {"StartupPresetChangedBeforePart3", false, 3, false, 77},
    {"StartupPresetStoredBeforePart2", false, 2, true, 78},
    {"StartupPresetChangedBeforeMergePart6", false, 6, false, 79},
    {"ExportPresetChangedBeforePart3", true, 3, false, 80},
    {"ExportPresetStoredBeforePart4", true, 4, true, 81},
    // The unit stores another preset in the slot it shows: the index stays.
    {"StartupPresetStoredInItsOwnSlotBeforePart3", false, 3, true, 42},
    {"StartupPresetStoredInItsOwnSlotBeforeMergePart5", false, 5, true, 42},
    {"ExportPresetStoredInItsOwnSlotBeforePart2", true, 2, true, 42},
};

INSTANTIATE_TEST_SUITE_P(Reads, ReadChangeSimTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.what; });

// The unit stores a preset into the slot the start-up's bank read is in the
// middle of: the slot is read again, and the bank holds the stored preset
// whole.
TEST_F(UnitActsSimTest, AStoredPresetReportedDuringTheBankReadIsReadWhole) {
  constexpr int kSlot = 100;
  unit_.BeforeReply(0x88, [](const SimBytes& p) { return p[1] == kSlot && p[3] == 3; },
                    [this](SimUnit& u) { ChangeCurrentPreset(u, kSlot, true); });
  RunStartup();
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(PresetName(g_PresetBank[kSlot]), u"Stored On Unit");
  EXPECT_TRUE(SameRecord(g_PresetBank[kSlot], device_.Data().presets[kSlot]));
  for (int s = 0; s < kSimPresetCount; ++s) {
    ASSERT_TRUE(SameRecord(g_PresetBank[s], device_.Data().presets[s])) << s;
  }
}

// A store the unit makes on its own, some time after the link last did
// anything: the link is at rest only once the unit's report has come and
// the slot's MERGE data, which the report does not carry, have been read
// back; then the bank holds what the unit stored, whole.
TEST_F(UnitActsSimTest, TheLinkRestsOnlyOnceAStoreTheUnitMakesLaterIsReadBack) {
  constexpr int kSlot = 60;
  RunStartup();
  ASSERT_TRUE(WaitForLinkAtRest());
  const PresetRecord stored = UnitPreset(device_.Data(), 150, "Stored On Unit");
  unit_.Later(300, [this, stored](SimUnit& u) { writes_.StorePreset(u, kSlot, stored); });
  ASSERT_TRUE(WaitForLinkAtRest());
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::unique_lock<std::mutex> unitLock = writes_.Lock();
  EXPECT_TRUE(SameRecord(g_PresetBank[kSlot], writes_.Memory().presets[kSlot]));
  EXPECT_EQ(std::memcmp(g_MergeStore.stored[kSlot].Bytes(), writes_.Memory().merge[kSlot], kMergeDataSize), 0);
  EXPECT_EQ(PresetName(g_PresetBank[kSlot]), u"Stored On Unit");
}

// ---- saves ------------------------------------------------------------------------

// What the unit stores in the save's slot between two parts of the save.
enum class SlotReport {
  None,
  Another,    // another preset (its slot then holds that preset)
  TheSaved,   // the preset the save stored, reported as stored
};

struct SaveCase {
  const char* what;
  int stopAtPart;        // the unit answers no part from this one on (0: every part)
  int reportBeforePart;  // the unit stores and reports before answering this part (0: none)
  SlotReport report;
  bool completes;
};

// A save changes its bank slot only when every part of one stored preset
// has arrived: a save the unit stops answering leaves the slot byte-equal,
// ends with the notice of a chain that got no answer and gives the cursor
// back. When the unit stores another preset in the slot between two parts,
// the parts still to come are that preset's: the save ends at once with the
// notice of a preset changed on the unit, and the bank slot holds the
// unit's preset whole, never parts of two. The unit reporting the saved preset itself changes nothing.
TEST_F(UnitActsSimTest, ASaveChangesItsSlotOnlyWhole) {
  constexpr int kSlot = 40;
  const SaveCase cases[] = {
      {"stalled at part 3", 3, 0, SlotReport::None, false},
      {"stalled at part 1", 1, 0, SlotReport::None, false},
      {"another preset stored in its slot between parts 2 and 3", 0, 3, SlotReport::Another, false},
      {"another preset stored in its slot between parts 3 and 4", 0, 4, SlotReport::Another, false},
      {"the saved preset reported between parts 2 and 3", 0, 3, SlotReport::TheSaved, true},
  };
  RunStartup();
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    GenerousWaits();
    // A save the unit's report made fail asked for the unit's preset again;
    // that read has ended before this case names the edit copy.
    ASSERT_TRUE(WaitForLinkAtRest());
    PresetRecord editBefore;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SetPresetName(&g_EditPreset, u"Saved Here");
      SetPresetName(&g_DevicePreset, u"Saved Here");
      editBefore = g_EditPreset;
    }
    writes_.StopSaveAtPart(c.stopAtPart);
    const PresetRecord another = UnitPreset(device_.Data(), 150, "Stored On Unit");
    if (c.report != SlotReport::None) {
      const SlotReport report = c.report;
      unit_.BeforeReply(0xA5, ByteIs(3, c.reportBeforePart), [this, report, another](SimUnit& u) {
        PresetRecord stored;
        {
          std::unique_lock<std::mutex> unitLock = writes_.Lock();
          if (report == SlotReport::Another) writes_.Memory().presets[kSlot] = another;
          stored = writes_.Memory().presets[kSlot];
        }
        for (const SimBytes& part : SimPresetParts(kSlot, stored)) u.Notify(part);
      });
    }
    // Why it fails: the unit stopped answering, or stored another preset.
    const PostedMessage failed{LinkMsgChainFailed, ChainSave,
                               c.report == SlotReport::Another ? kChainPresetChanged : kChainTimedOut};
    const int failedBefore = CountPosts(Posts(), failed);
    const int downsBefore = g_SyncHookCounts.waitCursorDowns.load();
    // The busy lock when the unit has part 1 and has not answered it; the
    // waits cut short when the unit takes the part it stops answering at,
    // and only for that stall: generous again once the save has ended.
    auto busyAtFirstPart = std::make_shared<std::atomic<int>>(-1);
    const int stopAt = c.stopAtPart;
    unit_.BeforeReply(0xA5, ByteIs(3, 1), [busyAtFirstPart, stopAt](SimUnit&) {
      busyAtFirstPart->store(g_SyncHookCounts.waitCursor.load());
      if (stopAt == 1) ShortenWaits();
    });
    if (stopAt > 1) unit_.BeforeReply(0xA5, ByteIs(3, stopAt), [](SimUnit&) { ShortenWaits(); });
    {
      // The read back of the slot that follows a save the unit stopped
      // answering begins on the window's thread, held until the waits are
      // generous again.
      WindowHeld window;
      ASSERT_TRUE(BeginPresetSave(kSlot));
      if (!c.completes) {
        ASSERT_TRUE(WaitFor([&] { return CountPosts(Posts(), failed) == failedBefore + 1; }));
      }
      ASSERT_TRUE(WaitFor([&] { return g_SyncHookCounts.waitCursorDowns.load() > downsBefore; }));
      GenerousWaits();
    }
    // A slot the unit stored into is read back before the link rests.
    ASSERT_TRUE(WaitForLinkAtRest());
    EXPECT_EQ(busyAtFirstPart->load(), 1);
    EXPECT_EQ(g_SyncHookCounts.waitCursor.load(), 0);
    EXPECT_EQ(g_ActiveChain.load(), ChainNone);
    EXPECT_EQ(g_TransferCursor[0].load(), 0);
    EXPECT_EQ(g_TransferCursor[1].load(), 1);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::unique_lock<std::mutex> unitLock = writes_.Lock();
    const PresetRecord& unitSlot = writes_.Memory().presets[kSlot];
    if (!c.completes) {
      EXPECT_EQ(CountPosts(Posts(), failed), failedBefore + 1);
      if (c.report == SlotReport::Another) {
        // What the unit holds, whole: the preset its report brought.
        EXPECT_TRUE(SameRecord(unitSlot, another));
        EXPECT_TRUE(SameRecord(g_PresetBank[kSlot], another));
        EXPECT_EQ(PresetName(g_EditPreset), u"Stored On Unit");
      } else {
        // What the unit holds, read from it after the unfinished save (the
        // unit stores at part 1).
        EXPECT_TRUE(SameRecord(g_PresetBank[kSlot], unitSlot));
        EXPECT_TRUE(SameRecord(g_EditPreset, editBefore));
      }
      continue;
    }
    EXPECT_EQ(CountPosts(Posts(), failed), failedBefore);
    EXPECT_TRUE(SameRecord(g_PresetBank[kSlot], unitSlot));
    EXPECT_EQ(PresetName(g_EditPreset), u"Saved Here");
  }
  writes_.StopSaveAtPart(0);
  GenerousWaits();
}

// ---- one chain at a time ----------------------------------------------------------

struct SecondChainCase {
  const char* what;
  std::function<bool()> start;
  int heldCode;    // the unit holds its answer to this request ...
  int heldPart;    // ... of this part (payload byte partByte)
  size_t partByte;
  PostedMessage ownResult;  // what the running chain ends with ({0, 0, 0}: nothing posted)
  std::function<bool()> second;  // the second chain's starter (none: Import)
  int secondCode;                // its request, which must not go out
};

// A second chain started while one runs is refused (Import during an export
// read, a save or a looper transfer's announcement; a looper transfer
// during a save or an export read): nothing of it goes out, and the running
// chain ends with its own result.
TEST_F(UnitActsSimTest, AnImportStartedWhileAnotherChainRunsIsRefused) {
  constexpr int kSlot = 60;
  constexpr uint32_t kLooperBytes = 30000;
  auto looperUpload = [] {
    g_FakeFiles.source = Pattern(kLooperBytes, 1);
    g_LooperUploadSize.store(kLooperBytes);
    return BeginLooperUpload();
  };
  const SecondChainCase cases[] = {
      {"during an export read", [] { return BeginPresetExport(); }, 0x87, 2, 1,
       {LinkMsgExportPresets, 0, 0}, nullptr, 0xB0},
      {"during a save", [] { return BeginPresetSave(kSlot); }, 0xA5, 2, 3, {0, 0, 0}, nullptr, 0xB0},
      {"during a looper upload's announcement", looperUpload, 0xFD, 0xFD, 0,
       {LinkMsgLooperNotice, 1, kLooperImportDone}, nullptr, 0xB0},
      {"during a looper download's request",
       [this] {
         writes_.SetLooperDownload(Pattern(kLooperBytes, 2));
         return BeginLooperDownload();
       },
       0xFE, 0xFE, 0, {LinkMsgLooperNotice, 0, kLooperExportDone}, nullptr, 0xB0},
      {"a looper upload during a save", [] { return BeginPresetSave(kSlot); }, 0xA5, 2, 3, {0, 0, 0},
       looperUpload, 0xFD},
      {"a looper download during an export read", [] { return BeginPresetExport(); }, 0x87, 2, 1,
       {LinkMsgExportPresets, 0, 0}, [] { return BeginLooperDownload(); }, 0xFE},
  };
  RunStartup();
  for (const SecondChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has ended whole, a read of the link's own its chain
    // left wanted included: the first chain starts on a free link.
    ASSERT_TRUE(WaitForLinkAtRest());
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_StagingPreset = g_PresetBank[5];
      g_TransferSlotList[0] = 9;
      g_TransferSlotCount.store(1);
    }
    PresetRecord slotBefore;
    {
      std::unique_lock<std::mutex> unitLock = writes_.Lock();
      slotBefore = writes_.Memory().presets[9];
    }
    std::atomic<int> held{0};
    std::atomic<int> released{0};
    unit_.BeforeReply(c.heldCode, ByteIs(c.partByte, c.heldPart), [&held, &released](SimUnit&) {
      held = 1;
      WaitFor([&released] { return released.load() != 0; }, 30000);
    });
    unit_.ClearRecords();
    const std::vector<PostedMessage> postsBefore = Posts();
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(WaitFor([&held] { return held.load() != 0; }));
    const int upsBefore = g_SyncHookCounts.waitCursorUps.load();
    EXPECT_FALSE(c.second ? c.second() : BeginBulkTransfer());  // the second click
    EXPECT_EQ(g_SyncHookCounts.waitCursorUps.load(), upsBefore);
    released = 1;
    if (c.ownResult.message != 0) {
      const int before = CountPosts(postsBefore, c.ownResult);
      ASSERT_TRUE(WaitFor([&] { return CountPosts(Posts(), c.ownResult) > before; }));
    } else {
      WaitForWaitCursor(0);
    }
    LetCyclesPass();
    EXPECT_EQ(unit_.CountFrames(c.secondCode), 0);
    std::vector<PostedMessage> posts = Posts();
    posts.erase(posts.begin(), posts.begin() + static_cast<std::ptrdiff_t>(postsBefore.size()));
    const std::vector<PostedMessage> expected =
        c.ownResult.message != 0 ? std::vector<PostedMessage>{c.ownResult} : std::vector<PostedMessage>{};
    EXPECT_EQ(posts, expected);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::unique_lock<std::mutex> unitLock = writes_.Lock();
    EXPECT_TRUE(SameRecord(writes_.Memory().presets[9], slotBefore));
    if (c.heldCode == 0xA5) {
      EXPECT_TRUE(SameRecord(g_PresetBank[kSlot], writes_.Memory().presets[kSlot]));
    }
  }
}

// ---- a clear whose reply follows a page change ---------------------------------------

TEST_F(UnitActsSimTest, AClearWhoseReplyFollowsAPageChangeClearsItsSlot) {
  RunStartup();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SelectedModule = ModuleCab;
    SetUserSlotLabel(ModuleCab, 49, u"My Room");
  }
  // The unit shows the AMP page just before it answers.
  unit_.BeforeReply(0xC1, [](const SimBytes&) { return true; },
                    [](SimUnit& u) { u.Notify(SimPageChanged(ModuleAmp + 1)); });
  ASSERT_TRUE(BeginClearUserSlot(ModuleCab, 50));
  WaitForWaitCursor(0);
  EXPECT_EQ(writes_.ClearedSlots(), 1);
  EXPECT_EQ(unit_.CountFrames(0xC1), 1);  // answered at once: not sent again
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(g_SelectedModule, ModuleAmp);
  EXPECT_EQ(g_CabModelNames[49], u"50:Empty");
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
}

// ---- the capture fetch writes the capture records under the lock ------------------

// The main window reads the capture records under the state lock while the
// fetch fills them (the ThreadSanitizer run finds a write without it).
TEST_F(UnitActsSimTest, TheCaptureFetchWritesTheRecordUnderTheLock) {
  RunStartup();
  std::atomic<bool> stop{false};
  std::thread reader([&stop] {
    uint8_t copy[kToneCaptureDataSize];
    while (!stop.load()) {
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        std::memcpy(copy, g_ToneCaptureRecords[4].data, sizeof copy);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  ASSERT_TRUE(BeginCaptureFetch(5));
  const bool arrived = WaitFor([] { return g_CaptureFetchBusy.load() == 0; });
  stop = true;
  reader.join();
  ASSERT_TRUE(arrived);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(std::memcmp(g_ToneCaptureRecords[4].data, device_.Data().toneCapData[4], kToneCaptureDataSize), 0);
  EXPECT_EQ(g_ToneCaptureRecords[4].state, ToneCapturePending);
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
}

}  // namespace
