// The editor's writes against the simulated unit after a full start-up: the
// exact frames each edit produces, once each, and nothing when nothing
// changed; the save exchange; the factory reset; clearing a user slot.

#include <cstring>
#include <functional>
#include <string>

#include "catalogue/text_codec.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "sim/writes_fixture.h"

namespace {

// Drives the editor's link against a simulated unit after a full start-up and compares the
// payloads the unit receives, byte for byte, with ones built here. The main part is a table of
// edits: a row changes the edit copies under g_StateMutex and returns the frames it must cause,
// then one loop checks those frames and that edit and device copies agree again. The rows share
// the editor's global state, so a row starts from what the row before it left. The other tests run
// a preset save, a factory reset and a slot clear, sampling the busy lock before the unit answers.
constexpr int kNeutralPage = 17;  // a register value the unit is never told

// Takes ints so that callers can mix codes, enum values and masked words in one list; a value
// above 255 keeps its low eight bits only.
SimBytes Bytes(std::initializer_list<int> list) {
  SimBytes b;
  for (int v : list) b.push_back(static_cast<uint8_t>(v));
  return b;
}

// The record follows the code byte unchanged, except that model and page travel one higher than
// the edit copy holds them: model 4 and page 0 go out as 5 and 1 in payload bytes 2 and 3.
SimBytes ModuleRecordPayload(int code, const ModuleRecord& r) {
  SimBytes b = {static_cast<uint8_t>(code)};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
  b.insert(b.end(), bytes, bytes + sizeof r);
  b[2] = static_cast<uint8_t>(r.model + 1);
  b[3] = static_cast<uint8_t>(r.page + 1);
  return b;
}

// Fits pages whose last four bytes are zero; the page register row needs other values there and
// spells its frame out.
SimBytes PageFrame(int v) { return Bytes({0x8F, v, 0, 0, 0, 0}); }

// The selected module is set before the edit runs, because the page frame expected after a module
// write can depend on it.
struct EditCase {
  const char* name;
  int selectedModule;
  // Changes the edit copies (g_StateMutex held); returns the payloads the
  // unit must receive, in order, computed from the state after the change.
  std::function<std::vector<SimBytes>()> edit;
  int modified;  // g_PresetModified afterwards (-1: not looked at)
};

class WritesSimTest : public WritesFixture {};

TEST_F(WritesSimTest, EachEditReachesTheUnitOnceAsItsExactFrames) {
  RunStartup();
  const EditCase cases[] = {
      {"module word", ModuleComp,
       [] {
         // Both moves happen under one hold of the state lock, so the link can only see their sum,
         // +8, and one record frame is expected.
         ModuleRecord& r = g_EditPreset.modules[ModuleComp - 1];
         r.words[3] = static_cast<uint16_t>(r.words[3] + 7);
         r.words[3] = static_cast<uint16_t>(r.words[3] + 1);  // two moves, one frame
         return std::vector<SimBytes>{ModuleRecordPayload(0x91, r), PageFrame(ModuleComp + 1)};
       },
       1},
      {"module on/off", ModuleDsOd,
       [] {
         // The edited module (ModuleDelay) differs on purpose from the selected one (ModuleDsOd),
         // which shows that the page frame takes its number from the selection and not from the
         // record written.
         ModuleRecord& r = g_EditPreset.modules[ModuleDelay - 1];
         r.enabled = r.enabled ? 0 : 1;
         // The register follows the module whose panel is shown.
         return std::vector<SimBytes>{ModuleRecordPayload(0x9B, r), PageFrame(ModuleDsOd + 1)};
       },
       1},
      {"module page only", ModuleReverb,
       [] {
         // Turning a page is sent like any other change of the record but must leave
         // g_PresetModified at 0.
         ModuleRecord& r = g_EditPreset.modules[ModuleReverb - 1];
         r.page = r.page == 0 ? 1 : 0;
         return std::vector<SimBytes>{ModuleRecordPayload(0x9C, r), PageFrame(ModuleReverb + 1)};
       },
       0},
      {"chain move", ModuleComp,
       [] {
         ChainOrder& c = g_EditPreset.chain;
         // The position state is swapped along with the module, so it stays with its module. The
         // frame carries the whole order, 1 + 14 + 14 + 4 = 33 bytes, and no page frame follows
         // it.
         std::swap(c.moduleAt[2], c.moduleAt[3]);
         std::swap(c.positionState[2], c.positionState[3]);
         SimBytes b = {0xA1};
         b.insert(b.end(), c.positionState, c.positionState + 14);
         b.insert(b.end(), c.moduleAt, c.moduleAt + 14);
         b.insert(b.end(), c.marker, c.marker + 4);
         return std::vector<SimBytes>{b};
       },
       1},
      {"chain marker", ModuleComp,
       [] {
         ChainOrder& c = g_EditPreset.chain;
         // The remainder keeps the marker within 0 to 11, so 11 wraps to 0. Unlike the chain move,
         // this edit is expected to bring a page frame as well.
         c.marker[1] = static_cast<uint8_t>((c.marker[1] + 1) % 12);
         SimBytes b = {0xA1};
         b.insert(b.end(), c.positionState, c.positionState + 14);
         b.insert(b.end(), c.moduleAt, c.moduleAt + 14);
         b.insert(b.end(), c.marker, c.marker + 4);
         return std::vector<SimBytes>{b, PageFrame(1)};
       },
       1},
      {"CTRL, one byte per turn", ModuleComp,
       [] {
         // Two bytes far apart in the frame change at once: this colour is payload byte 11 and the
         // preset's function below is byte 38. The row expects the earlier byte to go out first,
         // in a frame of its own.
         g_CtrlSettings.switchColour[2] = static_cast<uint8_t>((g_CtrlSettings.switchColour[2] + 1) % 8);
         g_EditPreset.ctrl.switchFunction[5] =
             static_cast<uint8_t>((g_EditPreset.ctrl.switchFunction[5] + 1) % 9);
         auto frame = [](const CtrlSettings& g, const PresetCtrlBlock& p) {
           SimBytes b = {0xA3};
           for (int i = 0; i < 8; ++i) {
             // Three flags share a byte: source in bit 0, the global option in bit 1, the preset's
             // option in bit 2. With source 1, global option 0 and preset option 1 the byte is 5.
             b.push_back(static_cast<uint8_t>((g.switchSource[i] & 1) | (g.switchOption[i] & 1) << 1 |
                                              (p.switchOption[i] & 1) << 2));
           }
           for (int i = 0; i < 8; ++i) b.push_back(g.switchColour[i]);
           for (int i = 0; i < 8; ++i) b.push_back(p.switchColour[i]);
           for (int i = 0; i < 8; ++i) b.push_back(g.switchFunction[i]);
           for (int i = 0; i < 8; ++i) b.push_back(p.switchFunction[i]);
           return b;
         };
         // The first frame carries the colour only (the device copy's
         // function is still the old one), the second both.
         PresetCtrlBlock before = g_DevicePreset.ctrl;
         // The device copy was taken under the state lock before anything was sent, so it still
         // has the old function byte.
         return std::vector<SimBytes>{frame(g_CtrlSettings, before),
                                      frame(g_CtrlSettings, g_EditPreset.ctrl)};
       },
       -1},
      {"system settings", ModuleComp,
       [] {
         g_SystemSettings.general[16] = g_SystemSettings.general[16] ? 0 : 1;
         SimBytes b = {0xA4};
         b.insert(b.end(), g_SystemSettings.general, g_SystemSettings.general + 36);
         return std::vector<SimBytes>{b};
       },
       -1},
      {"output equaliser", ModuleComp,
       [] {
         g_OutputSettings.eqGroups[1][4] = static_cast<uint16_t>(g_OutputSettings.eqGroups[1][4] + 3);
         SimBytes b = {0xA2};
         // The frame leaves out the first two bytes of the settings and carries the 54 that
         // follow.
         const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_OutputSettings) + 2;
         b.insert(b.end(), bytes, bytes + 54);
         return std::vector<SimBytes>{b};
       },
       -1},
      {"tempo", ModuleComp,
       [] {
         g_EditPreset.tempo = 1234;
         // Both tempos are sent, the global one first, low byte before high byte: 1234 is 0x04D2
         // and goes out as D2 04.
         return std::vector<SimBytes>{Bytes({0xA0, g_CtrlSettings.globalTempo & 0xFF,
                                             g_CtrlSettings.globalTempo >> 8, 1234 & 0xFF, 1234 >> 8})};
       },
       -1},
      {"MIDI table", ModuleComp,
       [] {
         // Only the changed entry travels, as its index and new value. The remainder keeps the
         // value within 0 to 127: 125 becomes 2.
         g_SystemSettings.midiProgramTable[9] = static_cast<uint8_t>((g_SystemSettings.midiProgramTable[9] + 5) % 128);
         return std::vector<SimBytes>{Bytes({0xA8, 1, 9, g_SystemSettings.midiProgramTable[9]})};
       },
       1},
      {"MERGE cell", ModuleComp,
       [] {
         MergeCell* cell = g_MergeStore.current.Cell(2, 1);
         // The cell is addressed by the same two indexes that Cell takes, followed by its 10
         // bytes; the rest of the MERGE data is not sent.
         cell->value[1] = static_cast<uint16_t>(cell->value[1] + 9);
         SimBytes b = {0xA9, 2, 1};
         const uint8_t* bytes = reinterpret_cast<const uint8_t*>(cell);
         b.insert(b.end(), bytes, bytes + 10);
         return std::vector<SimBytes>{b};
       },
       1},
      {"page register", ModuleComp,
       [] {
         SetPageRegister(40, 0);
         return std::vector<SimBytes>{Bytes({0x8F, 0x15, 4, 5, 0, 0})};
       },
       -1},
      {"VOL position", ModuleComp,
       [] {
         // The position stays within 0 to 100: 95 + 11 gives 5. The frame joins this global
         // setting with the preset's VOL record, of whose words only the low bytes go out.
         g_CtrlSettings.volPosition = static_cast<uint8_t>((g_CtrlSettings.volPosition + 11) % 101);
         const ModuleRecord& v = g_EditPreset.modules[ModuleVol - 1];
         return std::vector<SimBytes>{Bytes({0x9D, v.enabled, g_CtrlSettings.volPosition, v.words[1] & 0xFF,
                                             v.words[2] & 0xFF, v.words[3] & 0xFF}),
                                      PageFrame(15)};
       },
       1},
      {"FX LOOP", ModuleComp,
       [] {
         FxLoopRecord& f = g_EditPreset.fxLoop;
         f.returnLevel = static_cast<uint16_t>(f.returnLevel + 1);
         SimBytes b = {0x9E};
         const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&f);
         b.insert(b.end(), bytes, bytes + 12);
         return std::vector<SimBytes>{b, PageFrame(16)};
       },
       1},
      {"pedal assignment", ModuleComp,
       [] {
         ExpAssignment& a = g_EditPreset.expAssign;
         a.mode[1] = a.mode[1] ? 0 : 1;
         // The frame mixes two owners: targets, parameters, rows and modes come from the preset,
         // the last two bytes from the global CTRL settings.
         return std::vector<SimBytes>{Bytes({0xA6, a.target[0], a.param[0], a.listRow[0], a.target[1],
                                             a.param[1], a.listRow[1], a.mode[0], a.mode[1],
                                             g_CtrlSettings.pedalSetting[0], g_CtrlSettings.pedalSetting[1]})};
       },
       1},
      {"CTRL module list", ModuleComp,
       [] {
         uint8_t (&list)[8][7] = g_EditPreset.ctrl.moduleList;
         // Kept within 0 to 14, so that the entry fits the four bits it gets in the frame.
         list[3][6] = static_cast<uint8_t>((list[3][6] + 1) % 15);
         SimBytes b = {0xA7};
         for (int i = 0; i < 8; ++i) {
           // Seven entries pack into four bytes, the even-indexed one in the low half: entries 1
           // and 2 give 0x21. The seventh has the last byte to itself, so eight rows take 32
           // bytes.
           for (int k = 0; k < 3; ++k) b.push_back(static_cast<uint8_t>((list[i][2 * k] & 15) | (list[i][2 * k + 1] & 15) << 4));
           b.push_back(static_cast<uint8_t>(list[i][6] & 15));
         }
         return std::vector<SimBytes>{b};
       },
       -1},
  };

  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets frames still due from the row before arrive, so that clearing the records does not
    // leave them to be counted against this row.
    LetCyclesPass();
    unit_.ClearRecords();
    std::vector<SimBytes> expected;
    {
      // Held over the resets and the edit together: the link cannot send a half-made change, and
      // the expected frames are computed before it can touch the copies.
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_SelectedModule = c.selectedModule;
      g_PresetModified = 0;
      // Puts the register on a value that causes no frame itself, so that a page number left by
      // the previous row cannot hide the page frame this row expects.
      SetPageRegister(kNeutralPage, 1);
      expected = c.edit();
    }
    ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit&) { return WritePayloads().size() >= expected.size(); }, 30000));
    // The wait above ends as soon as enough frames have come. Two more cycles give a repeated or
    // surplus frame time to show up, which the exact comparison then catches.
    LetCyclesPass();
    EXPECT_EQ(WritePayloads(), expected);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Equal copies mean no difference is left that would cause another write.
    EXPECT_EQ(std::memcmp(&g_EditPreset, &g_DevicePreset, sizeof g_EditPreset), 0);
    EXPECT_EQ(std::memcmp(&g_CtrlSettings, &g_DeviceCtrlSettings, sizeof g_CtrlSettings), 0);
    EXPECT_EQ(std::memcmp(&g_SystemSettings, &g_DeviceSystemSettings, sizeof g_SystemSettings), 0);
    EXPECT_EQ(std::memcmp(g_OutputSettings.eqGroups, g_DeviceOutputSettings.eqGroups, 54), 0);
    if (c.modified >= 0) {
      EXPECT_EQ(g_PresetModified, c.modified);
    }
  }

  // Nothing changed: nothing is sent.
  unit_.ClearRecords();
  LetCyclesPass();
  LetCyclesPass();
  EXPECT_TRUE(WritePayloads().empty());

  // The unit's edit buffer holds what the module writes carried.
  std::lock_guard<StateMutex> lock(g_StateMutex);
  // Taken after g_StateMutex, the order used wherever this code holds both locks; the reverse
  // order in one place could deadlock.
  std::unique_lock<std::mutex> unitLock = writes_.Lock();
  for (int m : {ModuleComp, ModuleDelay, ModuleReverb}) {
    // Works on a copy, because raising model and page to the wire's numbering in the edit preset
    // itself would count as an edit.
    ModuleRecord wire = g_EditPreset.modules[m - 1];
    wire.model = static_cast<uint8_t>(wire.model + 1);
    wire.page = static_cast<uint8_t>(wire.page + 1);
    EXPECT_EQ(std::memcmp(&writes_.Memory().edit.modules[m - 1], &wire, sizeof wire), 0) << m;
  }
}

TEST_F(WritesSimTest, SaveIntoASlotTakesTheStoredPresetBack) {
  RunStartup();
  LetCyclesPass();  // the page change after start-up has switched TONE CAP off
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::unique_lock<std::mutex> unitLock = writes_.Lock();
    // TONE CAP held on (word 6), so that no page change switches it off.
    g_EditPreset.modules[ModuleToneCap - 1].words[6] = 1;
    // The device copy gets the same change, so no write becomes pending. For that reason the
    // unit's edit buffer has to be set by hand below.
    g_DevicePreset.modules[ModuleToneCap - 1].words[6] = 1;
    PresetRecord wire = g_EditPreset;
    RaiseModelPageBytes(&wire);
    writes_.Memory().edit = wire;  // the unit's edit buffer is the editor's
    // Named only after the wire copy was taken: the unit's edit buffer lacks the new name, which
    // reaches the unit in the save frames.
    SetPresetName(&g_EditPreset, u"Saved Tone 7");
    SetPresetName(&g_DevicePreset, u"Saved Tone 7");
    g_PresetModified = 1;
  }
  unit_.ClearRecords();
  // Set up before the save starts, or the first request could pass unseen. It stays -1 if the unit
  // never gets that code.
  const auto busyAtFirstPart = BusyLockWhenTheUnitGets(0xA5);
  ASSERT_TRUE(BeginPresetSave(7));
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return g_PresetModified == 0;
  }));
  // The modified flag and the busy lock are waited for separately, as one may change before the
  // other.
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.waitCursor.load() == 0; }));
  EXPECT_EQ(busyAtFirstPart->load(), 1);
  EXPECT_TRUE(Posts().empty());  // no notice
  std::vector<SimBytes> saves;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] == 0xA5) saves.push_back(p);
  }
  ASSERT_EQ(saves.size(), 4u);
  for (int part = 1; part <= 4; ++part) {
    SimBytes expected = Bytes({0xA5, 7, 0, part});
    const char* name = "Saved Tone 7";
    expected.insert(expected.end(), name, name + std::strlen(name));
    // Four leading bytes and the 12 of this name make 16; zeros fill the frame to 19, leaving 15
    // bytes for a name.
    expected.resize(19, 0);
    EXPECT_EQ(saves[part - 1], expected) << part;
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::unique_lock<std::mutex> unitLock = writes_.Lock();
  const PresetRecord& stored = writes_.Memory().presets[7];
  // The bank keeps the record in the unit's numbering, whereas the edit copy is compared below
  // with model and page lowered.
  EXPECT_EQ(std::memcmp(&g_PresetBank[7], &stored, sizeof stored), 0);
  PresetRecord lowered = stored;
  LowerModelPageBytes(&lowered);
  for (int m = 0; m < kModuleRecordCount; ++m) {
    EXPECT_EQ(std::memcmp(&g_EditPreset.modules[m], &lowered.modules[m], sizeof(ModuleRecord)), 0) << m;
  }
  EXPECT_EQ(PresetName(g_EditPreset), u"Saved Tone 7");
  EXPECT_EQ(std::memcmp(&g_EditPreset, &g_DevicePreset, sizeof g_EditPreset), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(GetPageRegister(), 22);
}

// Each holds the busy lock from its starter until the unit's answer: the
// lock is up when the unit has the request and has not answered it yet,
// and back down once it has.
TEST_F(WritesSimTest, FactoryResetAndClearSlotGoOutOnce) {
  RunStartup();
  unit_.ClearRecords();
  const auto busyAtReset = BusyLockWhenTheUnitGets(0xAF);
  ASSERT_TRUE(BeginFactoryReset());
  ASSERT_TRUE(unit_.WaitForFrames(0xAF, 1));
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.waitCursor.load() == 0; }));
  // Read only after the lock is down again: 1 shows that it was up while the request was
  // unanswered, and -1 would mean the probe never ran.
  EXPECT_EQ(busyAtReset->load(), 1);
  const auto busyAtClear = BusyLockWhenTheUnitGets(0xC1);
  ASSERT_TRUE(BeginClearUserSlot(ModuleCab, 50));
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Slot numbers start at 1 here, so slot 50 has its name at index 49.
    return g_CabModelNames[49] == u"50:Empty";
  }));
  ASSERT_TRUE(WaitFor([] { return g_SyncHookCounts.waitCursor.load() == 0; }));
  EXPECT_EQ(busyAtClear->load(), 1);
  int resets = 0;
  int clears = 0;
  // Reads the raw payloads, since WritePayloads drops frames that start with 0xAF, the reset's own
  // code.
  for (const SimBytes& p : unit_.Payloads()) {
    if (p == Bytes({0xAF})) ++resets;
    if (p[0] == 0xC1) {
      EXPECT_EQ(p, Bytes({0xC1, ModuleCab - 1, 50}));
      ++clears;
    }
  }
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(writes_.ClearedSlots(), 1);
  // One rise and one fall for the reset and for the clear; a further count would mean the lock was
  // taken twice or given back twice.
  EXPECT_EQ(g_SyncHookCounts.waitCursorUps.load(), 2);
  EXPECT_EQ(g_SyncHookCounts.waitCursorDowns.load(), 2);
}

}  // namespace
