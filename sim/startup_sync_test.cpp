// The editor's start-up against the simulated unit: the chain of reads, the
// progress steps, what lands in the bank and the copies, and the faults.

#include <cstring>
#include <string>

#include "catalogue/text_codec.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/chain_starters.h"
#include "sim/sync_fixture.h"

namespace {

// Progress steps of one complete start-up, and a count that stays put afterwards. The tests below
// show the first ones: replies 0x81 to 0x83 make 3 steps, 0x81 to 0x86 make 6.
constexpr int kStartupSteps = 2059;

// Counts the presets whose MERGE data the start-up has to fetch as well; the expected number of
// bank reads follows from it.
int MergePresets(const SimDeviceData& d) {
  int n = 0;
  for (const PresetRecord& p : d.presets) n += SimPresetUsesMerge(p) ? 1 : 0;
  return n;
}

// Byte 4 holds the request code, after two marker bytes and a two-byte payload length, low byte
// first. With no such frame the result is empty, so a comparison with an expected frame fails
// instead of reading past the list.
SimBytes FirstFrame(const SimUnit& unit, int code) {
  for (const SimBytes& f : unit.Frames()) {
    if (f[4] == code) return f;
  }
  return {};
}

class StartupSyncTest : public SyncFixture {};

TEST_F(StartupSyncTest, ReachesSyncCompleteWithExactlyTheCountedSteps) {
  RunStartup();
  const SimDeviceData& d = device_.Data();
  int merges = MergePresets(d);
  // The simulated data has to hold presets with and without MERGE data, otherwise the frame count
  // below would exercise only one of the two cases.
  ASSERT_GT(merges, 0);
  ASSERT_LT(merges, kSimPresetCount);
  EXPECT_EQ(g_SyncHookCounts.steps.load(), kStartupSteps);
  EXPECT_EQ(unit_.CountFrames(0x80), 1);
  for (int code = 0x81; code <= 0x86; ++code) EXPECT_EQ(unit_.CountFrames(code), 1) << code;
  // Each preset takes four part reads and one that uses MERGE four more: 10 presets of which 3 use
  // it would make 40 + 12 = 52 frames.
  EXPECT_EQ(unit_.CountFrames(0x88), 4 * kSimPresetCount + 4 * merges);
  EXPECT_EQ(unit_.CountFrames(0x87), 8);
  EXPECT_EQ(unit_.CountFrames(0x89), 6);  // list 0, 4, 5, 6, 8 part 1, 8 part 2
  EXPECT_EQ(unit_.CountFrames(0x8B), 1);
  EXPECT_EQ(g_DeviceIdentified.load(), 1);
  EXPECT_EQ(g_SyncHookCounts.notIdentified.load(), 0);
  // The wire form of two requests.
  EXPECT_EQ(FirstFrame(unit_, 0x81), (SimBytes{0xAA, 0x55, 0x01, 0x00, 0x81, 0x49, 0x66}));
  EXPECT_EQ(FirstFrame(unit_, 0x88),
            (SimBytes{0xAA, 0x55, 0x04, 0x00, 0x88, 0x00, 0x00, 0x01, 0xB1, 0x84}));
  // The user-name reads in order.
  std::vector<SimBytes> names;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == 0x89) names.push_back(p);
  }
  ASSERT_EQ(names.size(), 6u);
  const SimBytes expected[6] = {{0x89, 0, 1}, {0x89, 4, 1}, {0x89, 5, 1},
                                {0x89, 6, 1}, {0x89, 8, 1}, {0x89, 8, 2}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(names[i], expected[i]) << i;
}

// Compares against the unit's data without lowering model and page bytes, because the bank keeps
// the unit's form; only the edit and device copies count from 0. The state lock is held over the
// whole loop, and a failed ASSERT returns and so releases it.
TEST_F(StartupSyncTest, BankEqualsTheUnitsPresetsByteForByte) {
  RunStartup();
  const SimDeviceData& d = device_.Data();
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int s = 0; s < kSimPresetCount; ++s) {
    ASSERT_EQ(std::memcmp(&g_PresetBank[s], &d.presets[s], sizeof(PresetRecord)), 0) << s;
    const uint8_t* stored = g_MergeStore.stored[s].Bytes();
    if (SimPresetUsesMerge(d.presets[s])) {
      ASSERT_EQ(std::memcmp(stored, d.merge[s], kMergeDataSize), 0) << s;
    } else {
      // A preset that does not use MERGE must leave its stored record as a default-constructed
      // one, even if the unit holds bytes for that slot.
      MergeRecord zero;
      ASSERT_EQ(std::memcmp(stored, zero.Bytes(), kMergeDataSize), 0) << s;
    }
  }
  // Model and page bytes stay counted from 1 in the bank.
  EXPECT_EQ(g_PresetBank[0].modules[ModuleComp - 1].model, d.presets[0].modules[ModuleComp - 1].model);
  EXPECT_NE(g_PresetBank[0].modules[ModuleComp - 1].model, 0);
}

TEST_F(StartupSyncTest, CurrentPresetIsInTheEditAndDeviceCopies) {
  RunStartup();
  const SimDeviceData& d = device_.Data();
  const int idx = d.currentPreset;
  PresetRecord expected = d.presets[idx];
  // The expected record starts in the unit's form and is lowered here the way the edit copy is;
  // without this the model and page bytes would each differ by one.
  LowerModelPageBytes(&expected);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  EXPECT_EQ(std::memcmp(&g_EditPreset, &expected, sizeof expected), 0);
  EXPECT_EQ(std::memcmp(&g_DevicePreset, &g_EditPreset, sizeof expected), 0);
  EXPECT_EQ(g_EditPreset.modules[ModuleAmp - 1].model + 1, d.presets[idx].modules[ModuleAmp - 1].model);
  EXPECT_EQ(std::memcmp(g_MergeStore.current.Bytes(), d.merge[idx], kMergeDataSize), 0);
  EXPECT_EQ(std::memcmp(g_MergeStore.shadow.Bytes(), d.merge[idx], kMergeDataSize), 0);
  EXPECT_EQ(g_CurrentPresetIndex, idx);
  EXPECT_EQ(g_LoadedPresetIndex, idx);
  EXPECT_EQ(g_PresetSelectionAnchor, idx);
  EXPECT_EQ(g_PresetListTop, idx);
  // Walks every flag rather than just the current one, so a second selected row would be noticed
  // too.
  for (int s = 0; s < kSelectionFlagCount; ++s) {
    EXPECT_EQ(g_LinkUiRefs.presetSelectionFlags[s], s == idx ? 1 : 0) << s;
  }
  // The list pages of the EXP page follow the pedals' list rows.
  for (int p = 0; p < 2; ++p) {
    // A list page shows ten rows, so row 23 belongs to page 2. The page is kept per pedal and per
    // target, hence the second index taken from the assignment itself.
    EXPECT_EQ(g_AssignViewState.listPage[p][expected.expAssign.target[p]],
              expected.expAssign.listRow[p] / 10);
  }
}

TEST_F(StartupSyncTest, GlobalStateAndSlotNamesAreStored) {
  RunStartup();
  const SimDeviceData& d = device_.Data();
  // The last of the 50 checksums serves as the sign that the table has arrived, which may be after
  // RunStartup returns. The lock is taken anew for each look and only held for good afterwards;
  // holding it while waiting would keep the link from storing anything.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return g_ToneCaptureCrcs[49] == d.toneCapCrcs[49];
  }));
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (const CtrlSettings* s : {&g_CtrlSettings, &g_DeviceCtrlSettings}) {
    // The unit sends four arrays of eight one after another: source at 0, option at 8, colour at
    // 16, function at 24. The colour of switch 2 is therefore byte 18.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(s->switchSource[i], d.ctrlArrays[i]);
      EXPECT_EQ(s->switchOption[i], d.ctrlArrays[8 + i]);
      EXPECT_EQ(s->switchColour[i], d.ctrlArrays[16 + i]);
      // Function 8 is one of the nine the unit offers: kept.
      EXPECT_EQ(s->switchFunction[i], d.ctrlArrays[24 + i]);
    }
    EXPECT_EQ(s->globalTempo, d.globalTempo);
    EXPECT_EQ(s->volPosition, d.volPosition);
    EXPECT_EQ(s->pedalSetting[0], d.pedalSetting[0]);
    EXPECT_EQ(s->pedalSetting[1], d.pedalSetting[1]);
  }
  for (const OutputSettings* s : {&g_OutputSettings, &g_DeviceOutputSettings}) {
    EXPECT_EQ(std::memcmp(s->eqGroups, d.eqGroups, 54), 0);
    EXPECT_EQ(s->eqOutput, 1);
  }
  for (const SystemSettings* s : {&g_SystemSettings, &g_DeviceSystemSettings}) {
    EXPECT_EQ(std::memcmp(s->general, d.general, 36), 0);
    EXPECT_EQ(std::memcmp(s->midiProgramMap, d.midiProgramMap, 256), 0);
    EXPECT_EQ(std::memcmp(s->midiProgramTable, d.midiProgramTable, 256), 0);
  }
  EXPECT_EQ(std::memcmp(g_ToneCaptureCrcs, d.toneCapCrcs, sizeof g_ToneCaptureCrcs), 0);
  // The number before the colon is the list index plus 1, with at least two digits. User slots
  // follow the fixed models: drive slot 1 sits at index 31, so slot 11 is at 31 + 10 = 41 and
  // shows as 42.
  EXPECT_EQ(g_DriveModelNames[31], u"32:Drive Slot 1");
  EXPECT_EQ(g_DriveModelNames[41], u"42:Drive Slot 11");
  EXPECT_EQ(g_AmpModelNames[127], u"128:NR Capture 20");
  EXPECT_EQ(g_CabModelNames[43], u"44:IR Cabinet 1");
  // This name has exactly 25 characters and must come through without losing its last one.
  EXPECT_EQ(g_CabModelNames[62], u"63:Twenty-five letters long!");
  EXPECT_EQ(g_ToneCapSlotNames[0], u"01:Capture 1");
  EXPECT_EQ(g_ToneCapSlotNames[49], u"50:Capture 50");
  for (int s = 0; s < 50; ++s) {
    // Kinds 0 to 2 are passed on as they are; a larger value from the unit has to read as -1.
    int kind = d.toneCapKinds[s] < 3 ? d.toneCapKinds[s] : -1;
    EXPECT_EQ(ToneCapSlotKind(s), kind) << s;
  }
  char version[8];
  EXPECT_STREQ(DeviceFirmwareVersion(version), "B2.1.0");
  EXPECT_EQ(g_DeviceInfo.mode, 'A');
}

// A name the unit reports, and whether the editor should carry on with it.
struct NameCase {
  const char* name;
  bool accepted;
};

class IdentificationTest : public SyncFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(IdentificationTest, NameDecidesWhetherTheStartupGoesOn) {
  const NameCase& c = GetParam();
  SimDeviceData& d = device_.Data();
  // Clears the whole field first, since the copy below leaves out the terminator and a short name
  // would otherwise keep the tail of the previous one.
  std::memset(d.deviceName, 0, sizeof d.deviceName);
  std::memcpy(d.deviceName, c.name, std::strlen(c.name));
  StartLink();
  if (c.accepted) {
    // Request 0x81 follows the identification, so its arrival proves the name was accepted; the
    // rest of the start-up is not awaited here.
    ASSERT_TRUE(unit_.WaitForFrames(0x81, 1));
    EXPECT_EQ(g_DeviceIdentified.load(), 1);
    EXPECT_EQ(g_SyncHookCounts.notIdentified.load(), 0);
    return;
  }
  // A refusal shows only through the hook, so the test waits for that before it checks that no
  // 0x81 went out and no step was counted.
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.notIdentified.load() == 1; }));
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(g_DeviceIdentified.load(), 0);
  EXPECT_EQ(unit_.CountFrames(0x81), 0);
  EXPECT_EQ(g_SyncHookCounts.steps.load(), 0);
}

// Letter case does not matter, but the whole name must match: one that is cut short, one with a
// single extra character and an empty one are all refused.
INSTANTIATE_TEST_SUITE_P(
    Names, IdentificationTest,
    ::testing::Values(NameCase{"TAVEL_KV710LITE", true}, NameCase{"tavel_kv710lite", true},
                      NameCase{"Tavel_Kv710Lite", true}, NameCase{"TAVEL_KV710", false},
                      NameCase{"TAVEL_KV710LITE2", false}, NameCase{"", false},
                      NameCase{"OTHER_DEVICE_NAME_0123456789ABCDE", false}));

TEST_F(StartupSyncTest, UnitVanishingMidSyncEndsTheLink) {
  // At four parts a preset, 300 parts cover at most 75 presets, fewer where MERGE data is read
  // too, so the unit disappears in the middle of the bank reads.
  device_.Faults().vanishAfterBankParts = 300;
  StartLink();
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.gone.load() == 1; }));
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(g_SyncComplete.load(), 0);
  EXPECT_LT(g_SyncHookCounts.steps.load(), kStartupSteps);
}

TEST_F(StartupSyncTest, CorruptedReplyIsRefusedAndSyncCompletesWhenResent) {
  StartLink();
  // Waits until the bank reads are under way, so that the damaged reply falls among them and not
  // on the identification.
  ASSERT_TRUE(unit_.WaitForFrames(0x88, 40));
  unit_.CorruptReplies(1);
  ASSERT_TRUE(WaitFor([] { return g_SyncComplete.load() == 1; }, 60000));
  // Waits for at least the full count and then checks for equality, so that a step counted twice
  // for the resent reply would fail the test.
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.steps.load() >= kStartupSteps; }));
  EXPECT_EQ(g_SyncHookCounts.steps.load(), kStartupSteps);
  int naks = 0;
  // The editor's refusal is a two-byte payload with the status second. Exactly one is expected for
  // the one damaged reply, and the bank comparison below shows that the resent data took its
  // place.
  for (const SimBytes& p : unit_.Payloads()) {
    if (p.size() == 2 && p[1] == StatusCrcError) ++naks;
  }
  EXPECT_EQ(naks, 1);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int s = 0; s < kSimPresetCount; ++s) {
    ASSERT_EQ(std::memcmp(&g_PresetBank[s], &device_.Data().presets[s], sizeof(PresetRecord)), 0);
  }
}

TEST_F(StartupSyncTest, AfterStartupSelectionExportAndCaptureFetchReuseTheReads) {
  RunStartup();
  const SimDeviceData& d = device_.Data();
  // A preset selected in the list.
  g_LoadedPresetIndex = 9;
  RaisePendingRequest(kSelectPresetFlag, 1);
  ASSERT_TRUE(unit_.WaitForFrames(0x8E, 1));
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return std::memcmp(g_EditPreset.name, d.presets[9].name, kPresetNameSize) == 0;
  }));
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    PresetRecord expected = g_PresetBank[9];
    LowerModelPageBytes(&expected);
    // Takes this word from the edit copy itself, which leaves it out of the comparison; every
    // other byte must equal the lowered bank record.
    expected.modules[ModuleToneCap - 1].words[5] = g_EditPreset.modules[ModuleToneCap - 1].words[5];
    EXPECT_EQ(std::memcmp(&g_EditPreset, &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(&g_DevicePreset, &g_EditPreset, sizeof expected), 0);
  }
  EXPECT_EQ(g_CurrentPresetIndex, 9);

  // The export reads the unit's current preset, parts 1 to 4 only.
  ASSERT_TRUE(BeginPresetExport());
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.posts.load() == 1; }));
  EXPECT_EQ(g_SyncHookCounts.lastPostMessage.load(), 0x0402u);
  // The start-up already made 8 reads of the current preset, four for the record and four for its
  // MERGE data; the export adds only the first four. The step count stays as it was, since reads
  // outside the start-up report no progress.
  EXPECT_EQ(unit_.CountFrames(0x87), 8 + 4);
  EXPECT_EQ(g_SyncHookCounts.steps.load(), kStartupSteps);

  // The tone capture of user slot 5, in eight parts.
  ASSERT_TRUE(BeginCaptureFetch(5));
  ASSERT_TRUE(WaitFor([] { return g_CaptureFetchBusy.load() == 0; }));
  EXPECT_EQ(unit_.CountFrames(0x8A), 8);
  const ToneCaptureRecord& rec = g_ToneCaptureRecords[4];
  EXPECT_EQ(std::memcmp(rec.data, d.toneCapData[4], kToneCaptureDataSize), 0);
  EXPECT_EQ(rec.state, ToneCapturePending);
  EXPECT_EQ(ToneCaptureName(rec), u"Capture 5");
}

TEST_F(StartupSyncTest, SilentUnitStopsTheChainAndNothingResendsTheRead) {
  device_.Faults().silentFromCode = 0x84;
  StartLink();
  ASSERT_TRUE(unit_.WaitForFrames(0x84, 1));
  // Identification frames sent so far; the loop waits for further ones on top of these. Each shows
  // the sender still working, so an unchanged count of 0x84 means that the read was not repeated,
  // rather than that the link had stopped.
  int ids = unit_.CountFrames(0x80);
  for (int i = 1; i <= 2; ++i) {
    RaisePendingRequest(1, 1);
    ASSERT_TRUE(unit_.WaitForFrames(0x80, ids + i));
  }
  EXPECT_EQ(unit_.CountFrames(0x84), 1);
  EXPECT_EQ(unit_.CountFrames(0x85), 0);
  EXPECT_EQ(g_SyncHookCounts.steps.load(), 3);
  EXPECT_EQ(g_SyncComplete.load(), 0);
}

TEST_F(StartupSyncTest, ReplyForAnotherSlotStopsTheChain) {
  // The unit answers the first bank read for slot 1: ignored, and nothing
  // resends the read.
  unit_.SetReply(0x88, [this](SimUnit& u, const uint8_t* f) {
    // Copies only the payload, skipping the four header bytes. Byte 1 is the slot, so a request
    // for slot 0 gets a well-formed answer that belongs to slot 1.
    SimBytes req(f + 4, f + 4 + FramePayloadLength(f));
    req[1] = static_cast<uint8_t>(req[1] + 1);
    u.Reply(device_.StartupReply(req.data(), static_cast<int>(req.size())));
  });
  StartLink();
  ASSERT_TRUE(unit_.WaitForFrames(0x88, 1));
  // Let the sender walk its cycle a few more times.
  int ids = unit_.CountFrames(0x80);
  RaisePendingRequest(1, 1);
  ASSERT_TRUE(unit_.WaitForFrames(0x80, ids + 1));
  RaisePendingRequest(1, 1);
  ASSERT_TRUE(unit_.WaitForFrames(0x80, ids + 2));
  EXPECT_EQ(unit_.CountFrames(0x88), 1);
  // The six replies 0x81 to 0x86 counted; the bank reply for the wrong slot must add no step, and
  // must not be stored in the slot it names either.
  EXPECT_EQ(g_SyncHookCounts.steps.load(), 6);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  PresetRecord empty;
  EXPECT_EQ(std::memcmp(&g_PresetBank[1], &empty, sizeof empty), 0);
}

}  // namespace
