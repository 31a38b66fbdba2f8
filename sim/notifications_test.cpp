// Every notification of the unit through the simulated unit after a full
// start-up: the editor's answer bytes, both copies of the record written,
// the user-interface state, and no write sent back in the sender's next
// cycle (the pedal list row, which the edit copy alone keeps, excepted).

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link/frame.h"
#include "sim/sim_notify.h"
#include "sim/sync_fixture.h"

namespace {

// Drives a simulated unit through one table of notifications and checks what the editor answers,
// stores and shows, then that it does not write the news back. The cases run in order on one
// started link, so each inherits the state the earlier ones left, and reordering them changes what
// the checks must expect. For each case the loop builds and sends the payloads, waits behind a
// keep-alive, compares the answers, runs the check under the state lock, and watches the sender
// for a stray write. A separate test fixes one answer frame byte for byte, framing included.
struct NotificationCase {
  const char* name;
  // Built when the case runs, from the state the earlier cases left.
  std::function<std::vector<SimBytes>()> payloads;
  // The editor's answers to those notifications, in order.
  std::vector<SimBytes> answers;
  // Checks the records and the user-interface state.
  std::function<void()> check;
  // A write that may follow (-1: none).
  int allowedWrite = -1;
};

// The bounds are inclusive. The 0x80 request that FullCycle raises lies below the range, as do the
// codes of the answers tested here (0x0E to 0x72), so neither counts as a write.
bool IsWriteCode(int code) { return code >= 0x8F && code <= 0xA9; }

// Takes its argument by value, so the caller's record keeps its bytes. The bank holds records as
// the unit sends them, while the edit and device copies hold the lowered form; a bank record must
// pass through here before it is compared with either.
PresetRecord Lowered(PresetRecord p) {
  LowerModelPageBytes(&p);
  return p;
}

// Compares raw memory, so padding and spare fields count too, and n must not exceed the size of
// either object.
bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

class NotificationTest : public SyncFixture {
 protected:
  // Works on a copy of the recorded frames, so the result stays stable while the link goes on
  // adding to the record. The index must not exceed the number of frames recorded, which holds for
  // 0 or for a size read earlier without a ClearRecords in between.
  std::vector<SimBytes> FramesSince(size_t index) {
    std::vector<SimBytes> all = unit_.Frames();
    return std::vector<SimBytes>(all.begin() + static_cast<std::ptrdiff_t>(index), all.end());
  }
  // Cuts off the header and the two closing bytes. For the frame AA 55 05 00 25 80 03 00 04 69 57
  // this leaves 25 80 03 00 04, with the code first; that is why other places read the code as
  // byte 4 of a frame. The frame must be at least as long as the header plus two.
  static SimBytes PayloadOf(const SimBytes& frame) {
    return SimBytes(frame.begin() + kFrameHeaderSize, frame.end() - 2);
  }
  // Sends a keep-alive and waits for its answer: everything sent before it
  // has been handled.
  void Fence(size_t since) {
    // The count is taken before the keep-alive goes out, and the wait is for a larger one, so an
    // acknowledgement already on record cannot satisfy it. If the wait fails, the assertion leaves
    // only this helper and the calling test runs on.
    int before = CountAcks(since, 0x2F);
    unit_.Notify(SimKeepAlive());
    ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit&) { return CountAcks(since, 0x2F) > before; }));
  }
  // Counts only payloads of exactly two bytes, the code and StatusAck. A longer answer that echoes
  // data, such as the five bytes for 0x25, or one with another status is not counted.
  int CountAcks(size_t since, int code) {
    int n = 0;
    for (const SimBytes& f : FramesSince(since)) {
      if (PayloadOf(f) == SimBytes{static_cast<uint8_t>(code), StatusAck}) ++n;
    }
    return n;
  }
  // Lets the sender walk its whole cycle at least once.
  void FullCycle() {
    // The first request may be served when the sender is already partway through its cycle. The
    // second is raised only after the first has been seen, so the sender has to come round again
    // to serve it and passes every other place on the way.
    for (int i = 0; i < 2; ++i) {
      int ids = unit_.CountFrames(0x80);
      RaisePendingRequest(1, 1);
      ASSERT_TRUE(unit_.WaitForFrames(0x80, ids + 1));
    }
  }
};

// The locals below are captured by reference in the table's lambdas, so they must stay alive and
// unchanged until the loop at the end has finished.
TEST_F(NotificationTest, EveryCodeIsAnsweredAppliedToBothCopiesAndNotSentBack) {
  RunStartup();
  FullCycle();
  // Start-up itself must leave nothing to write. Otherwise a write found after a case could not be
  // put down to that case's notification.
  for (const SimBytes& f : unit_.Frames()) ASSERT_FALSE(IsWriteCode(f[4])) << "after start-up";
  const SimDeviceData& d = device_.Data();
  const PresetRecord* bank = g_PresetBank;
  int postsBefore = 0;

  // Preset 7 is the base because the first case selects it, so the edit copy holds these modules
  // when the record arrives. Adding 3 to one word makes the record differ from the stored one.
  ModuleRecord cabRecord = d.presets[7].modules[ModuleCab - 1];
  cabRecord.words[1] = static_cast<uint16_t>(cabRecord.words[1] + 3);
  cabRecord.page = 2;
  ModuleRecord delayRecord = d.presets[7].modules[ModuleDelay - 1];
  delayRecord.model = 8;  // model 7, a paged one
  delayRecord.page = 2;
  delayRecord.words[0] = 321;
  const uint16_t capWords[16] = {5, 4, 3, 2, 1, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2};
  const uint8_t capStates[3] = {1, 2, 0};
  FxLoopRecord loop;
  loop.enabled = 1;
  loop.spare = 9;
  loop.sendLevel = 100;
  loop.returnLevel = 12;
  loop.dryWet = 50;
  loop.loopMode = 1;
  loop.outputMode = 2;
  uint8_t kinds[50];
  // Gives slot 4 kind 1 and slot 5 kind 2, values the 0x1F check relies on. Slot 7 would get 1 but
  // is then set to 3, outside the kinds 0 to 2, to test a slot without a valid kind.
  for (int s = 0; s < 50; ++s) kinds[s] = static_cast<uint8_t>(s % 3);
  kinds[7] = 3;
  ChainOrder chain;
  for (int i = 0; i < kChainPositions; ++i) {
    chain.positionState[i] = static_cast<uint8_t>(i % 2);
    // Places the modules in reverse, from kChainPositions down to 1, so each number occurs once
    // and an order left unchanged or applied backwards would show.
    chain.moduleAt[i] = static_cast<uint8_t>(kChainPositions - i);
  }
  for (int k = 0; k < kChainMarkers; ++k) chain.marker[k] = static_cast<uint8_t>(k + 2);
  uint8_t eq[54];
  // Runs from 200 down to 147, so no two bytes are equal and a shifted or swapped group fails the
  // comparison.
  for (int i = 0; i < 54; ++i) eq[i] = static_cast<uint8_t>(200 - i);
  uint8_t ctrl[40];
  for (int i = 0; i < 8; ++i) {
    // The block is five groups of eight bytes, one byte per switch in each. Bits 0, 1 and 2 here
    // are separate settings: i = 5 is binary 101, which means source 1, global option 0 and preset
    // option 1.
    ctrl[i] = static_cast<uint8_t>(i % 8);   // source, global option, preset option bits
    ctrl[8 + i] = static_cast<uint8_t>(i + 3);   // global colour, above 7 from i = 5
    ctrl[16 + i] = static_cast<uint8_t>(i);      // preset colour
    ctrl[24 + i] = static_cast<uint8_t>(i + 2);  // global function, 8 at i = 6, 9 at i = 7
    // Runs from 12 down to 5, so the first four switches exceed the limit of 8 and must be
    // clamped, while the rest must arrive as sent.
    ctrl[32 + i] = static_cast<uint8_t>(12 - i); // preset function
  }
  uint8_t general[36];
  for (int i = 0; i < 36; ++i) general[i] = static_cast<uint8_t>(i * 3);
  PresetRecord stored = d.presets[100];
  SetPresetName(&stored, u"Stored Here");
  // Three bytes per pedal (target, parameter, list row), then the two modes, then two bytes for
  // the pedal settings. Pedal 0 gets target 20, parameter 2, row 35 and mode 1; pedal 1 gets
  // target 3, parameter 1, row 12 and mode 0.
  const uint8_t assign[10] = {20, 2, 35, 3, 1, 12, 1, 0, 5, 6};
  uint8_t table[32];
  for (int i = 0; i < 32; ++i) table[i] = static_cast<uint8_t>(i * 7 + 0x21);
  MergeCell cell{{11, 22, 33, 44}, 0x000F};
  uint16_t crcs[50];
  for (int i = 0; i < 50; ++i) crcs[i] = static_cast<uint16_t>(0xBEEF - i);
  // Set while the CAB payload is built and read in that case's check, because handling the record
  // overwrites the page it was worked out from.
  bool cabModified = false;

  // Some checks lean on earlier cases: 0x1F needs the capture slot chosen by 0x18, 0x25 needs the
  // kinds from 0x1F, and a refused notification is proved by a value an earlier case left. Put a
  // new case where it does not disturb such a value.
  const std::vector<NotificationCase> cases = {
      {"0x0E preset change",
       [] { return std::vector<SimBytes>{SimPresetChanged(7)}; },
       {{0x0E, 0x80}},
       [&] {
         PresetRecord e = Lowered(bank[7]);
         EXPECT_TRUE(SameBytes(&g_EditPreset, &e, sizeof e));
         EXPECT_TRUE(SameBytes(&g_DevicePreset, &g_EditPreset, sizeof e));
         EXPECT_TRUE(SameBytes(g_MergeStore.current.Bytes(), g_MergeStore.stored[7].Bytes(), kMergeDataSize));
         EXPECT_EQ(g_CurrentPresetIndex, 7);
         EXPECT_EQ(g_LoadedPresetIndex, 7);
         EXPECT_EQ(g_PresetListTop, 7);
         EXPECT_EQ(g_PresetModified, 0);
         EXPECT_EQ(g_LinkUiRefs.presetSelectionFlags[7], 1);
         // The preset selected at start-up must lose its mark. This holds only while the simulated
         // unit's currentPreset is not 7, since the line above expects that flag to be set.
         EXPECT_EQ(g_LinkUiRefs.presetSelectionFlags[d.currentPreset], 0);
       }},
      {"0x0E index 255 gets no answer",
       [] { return std::vector<SimBytes>{SimPresetChanged(255)}; },
       {},
       [&] { EXPECT_EQ(g_CurrentPresetIndex, 7); }},
      {"0x0F module FX B",
       [] { return std::vector<SimBytes>{SimPageChanged(12)}; },
       {{0x0F, 0x80}},
       [&] {
         EXPECT_EQ(g_SelectedModule, ModuleFxB);
         EXPECT_EQ(g_OpenView, 25);
         EXPECT_EQ(*g_LinkUiRefs.clickedControlId, 25);
         EXPECT_EQ(g_OpenPopup, 0);
         EXPECT_EQ(g_PageRegister.load(), 12);
         // The register and its sent copy must move together; a change the unit reported is one it
         // already knows, and the loop allows no write for it.
         EXPECT_EQ(g_PageRegisterSent.load(), 12);
       }},
      {"0x0F MIDI page popup",
       [] { return std::vector<SimBytes>{SimPageChanged(21, 4, 3)}; },
       {{0x0F, 0x80}},
       [&] {
         EXPECT_EQ(g_OpenView, ControlMidiPage);
         EXPECT_EQ(g_OpenPopup, 695);
         EXPECT_EQ(*g_LinkUiRefs.clickedControlId, 693);
         EXPECT_EQ(g_PageRegister.load(), 39);
         EXPECT_EQ(g_PageRegisterSent.load(), 39);
       }},
      {"0x0F GLOBAL EQ output 2",
       [] { return std::vector<SimBytes>{SimPageChanged(19, 2)}; },
       {{0x0F, 0x80}},
       [&] {
         EXPECT_EQ(g_OpenView, ControlGlobalEqPage);
         EXPECT_EQ(g_OutputSettings.eqOutput, 2);
         EXPECT_EQ(g_DeviceOutputSettings.eqOutput, 2);
         EXPECT_EQ(g_PageRegister.load(), 53);
       }},
      {"0x0F EXP MERGE panel of EXP2",
       [] { return std::vector<SimBytes>{SimPageChanged(23, 3, 1, 0, 3)}; },
       {{0x0F, 0x80}},
       [&] {
         // Pedals are counted from 0 in the editor, so EXP2 is pedal 1.
         EXPECT_EQ(g_AssignViewState.editedPedal, 1);
         EXPECT_EQ(g_OpenView, ControlExpPage);
         EXPECT_EQ(g_OpenPopup, 63);
         EXPECT_EQ(g_PageRegister.load(), 61);
       }},
      {"0x16 CAB record",
       [&] {
         // Payload builders run without the state lock, so one that touches shared state takes it
         // itself. Checks are called with it held and do not.
         std::lock_guard<StateMutex> lock(g_StateMutex);
         g_PresetModified = 0;
         // The record must count as a modification only if it is for the page the edit copy
         // already shows. The record's page is one higher than the editor's, so its 2 matches an
         // edit page of 1; for another page the flag must stay 0.
         cabModified = cabRecord.page == g_EditPreset.modules[ModuleCab - 1].page + 1;
         return std::vector<SimBytes>{SimModuleRecord(ModuleCab - 1, cabRecord)};
       },
       {{0x16, 0x80}},
       [&] {
         const ModuleRecord& e = g_EditPreset.modules[ModuleCab - 1];
         EXPECT_EQ(e.model, cabRecord.model - 1);
         EXPECT_EQ(e.page, 1);
         EXPECT_TRUE(SameBytes(e.words, cabRecord.words, sizeof e.words));
         EXPECT_TRUE(SameBytes(&g_DevicePreset.modules[ModuleCab - 1], &e, sizeof e));
         EXPECT_EQ(g_PanelPages[11], 1);
         for (int p : g_CabPanelPages) EXPECT_EQ(p, 1);
         EXPECT_EQ(g_PresetModified, cabModified ? 1 : 0);
       }},
      {"0x1B DELAY record with a new model",
       [&] { return std::vector<SimBytes>{SimModuleRecord(ModuleDelay - 1, delayRecord)}; },
       {{0x1B, 0x80}},
       [&] {
         const ModuleRecord& e = g_EditPreset.modules[ModuleDelay - 1];
         EXPECT_EQ(e.model, 7);
         EXPECT_EQ(e.page, 1);
         EXPECT_EQ(e.words[0], 321);
         EXPECT_TRUE(SameBytes(&g_DevicePreset.modules[ModuleDelay - 1], &e, sizeof e));
         EXPECT_EQ(g_PanelPages[4], 1);
         EXPECT_EQ(g_OpenView, 0);  // the model changed: focus dropped
       }},
      {"0x18 TONE CAP record",
       [&] { return std::vector<SimBytes>{SimToneCapRecord("New Cap", capStates, 1, 5, capWords)}; },
       {{0x18, 0x80}},
       [&] {
         const ModuleRecord& e = g_EditPreset.modules[ModuleToneCap - 1];
         // The unit counts capture slots from 1 and the editor from 0: slot 5 is name entry 4 and
         // model 4, while the number shown in the name stays 05.
         EXPECT_EQ(g_ToneCapSlotNames[4], u"05:New Cap");
         EXPECT_EQ(e.model, 4);
         EXPECT_EQ(e.enabled, 1);
         EXPECT_TRUE(SameBytes(e.words, capWords, sizeof capWords));
         EXPECT_TRUE(SameBytes(&g_DevicePreset.modules[ModuleToneCap - 1], &e, sizeof e));
         EXPECT_EQ(g_PresetModified, 1);
       }},
      {"0x18 slot 51 gets no answer",
       [&] { return std::vector<SimBytes>{SimToneCapRecord("Nowhere", capStates, 0, 51, capWords)}; },
       {},
       [&] { EXPECT_EQ(g_EditPreset.modules[ModuleToneCap - 1].model, 4); }},
      {"0x1D VOL values",
       [] { return std::vector<SimBytes>{SimVolumeValues(1, 77, 10, 20, 30)}; },
       {{0x1D, 0x80}},
       [&] {
         for (const PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
           const ModuleRecord& v = p->modules[ModuleVol - 1];
           EXPECT_EQ(v.enabled, 1);
           EXPECT_EQ(v.words[0], 77);
           EXPECT_EQ(v.words[1], 10);
           EXPECT_EQ(v.words[2], 20);
           EXPECT_EQ(v.words[3], 30);
         }
         // The first VOL word is also kept as the pedal position in the control settings, so one
         // notification has to update four places: two preset copies and two settings copies.
         EXPECT_EQ(g_CtrlSettings.volPosition, 77);
         EXPECT_EQ(g_DeviceCtrlSettings.volPosition, 77);
       }},
      {"0x1D of the wrong length",
       [] { return std::vector<SimBytes>{{0x1D, 1, 2}}; },
       {{0x1D, StatusBadLength}},
       [&] { EXPECT_EQ(g_CtrlSettings.volPosition, 77); }},
      {"0x1E FX LOOP record",
       [&] { return std::vector<SimBytes>{SimFxLoopRecord(loop)}; },
       {{0x1E, 0x80}},
       [&] {
         EXPECT_TRUE(SameBytes(&g_EditPreset.fxLoop, &loop, sizeof loop));
         EXPECT_TRUE(SameBytes(&g_DevicePreset.fxLoop, &loop, sizeof loop));
       }},
      {"0x1F tone-capture slot kinds",
       [&] { return std::vector<SimBytes>{SimToneCapSlotKinds(kinds)}; },
       {{0x1F, 0x80}},
       [&] {
         EXPECT_EQ(ToneCapSlotKind(7), -1);
         // The table is three runs of 50 entries, one run per kind, so slot s under kind k is
         // entry k * 50 + s. A slot marked in none of the runs reads as -1.
         for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ToneCapSlotKinds[k * 50 + 7], 0);
         EXPECT_EQ(ToneCapSlotKind(0), 0);
         EXPECT_EQ(ToneCapSlotKind(4), 1);
         EXPECT_EQ(ToneCapSlotKind(5), 2);
         // Slot 4 (the edit copy's) holds a kind-1 capture: word 5 follows.
         EXPECT_EQ(g_EditPreset.modules[ModuleToneCap - 1].words[5], 1);
         // The 0x18 record left 2 in this word (capWords[5]), so a 1 shows that the slot kinds
         // rewrote it, here in the device copy as well as in the edit copy.
         EXPECT_EQ(g_DevicePreset.modules[ModuleToneCap - 1].words[5], 1);
         EXPECT_EQ(g_SyncHookCounts.toneCapStates[6].load(), 2);
       }},
      {"0x20 tempo, the preset's clamped",
       [] { return std::vector<SimBytes>{SimTempoChanged(1500, 3000)}; },
       {{0x20, 0x80}},
       [&] {
         EXPECT_EQ(g_CtrlSettings.globalTempo, 1500);
         EXPECT_EQ(g_DeviceCtrlSettings.globalTempo, 1500);
         EXPECT_EQ(g_EditPreset.tempo, 2600);
         EXPECT_EQ(g_DevicePreset.tempo, 2600);
       }},
      {"0x21 chain, states first",
       [&] { return std::vector<SimBytes>{SimChainOrder(chain)}; },
       {{0x21, 0x80}},
       [&] {
         EXPECT_TRUE(SameBytes(&g_EditPreset.chain, &chain, sizeof chain));
         EXPECT_TRUE(SameBytes(&g_DevicePreset.chain, &chain, sizeof chain));
         EXPECT_EQ(g_PageRegister.load(), 1);
         EXPECT_EQ(g_PageRegisterSent.load(), 1);
       }},
      {"0x22 output equaliser",
       [&] { return std::vector<SimBytes>{SimOutputEqBlock(eq)}; },
       {{0x22, 0x80}},
       [&] {
         EXPECT_TRUE(SameBytes(g_OutputSettings.eqGroups, eq, 54));
         EXPECT_TRUE(SameBytes(g_DeviceOutputSettings.eqGroups, eq, 54));
       }},
      {"0x23 CTRL switches",
       [&] { return std::vector<SimBytes>{SimCtrlSwitchBlock(ctrl)}; },
       {{0x23, 0x80}},
       [&] {
         for (int i = 0; i < 8; ++i) {
           for (const CtrlSettings* s : {&g_CtrlSettings, &g_DeviceCtrlSettings}) {
             EXPECT_EQ(s->switchSource[i], ctrl[i] & 1);
             EXPECT_EQ(s->switchOption[i], (ctrl[i] >> 1) & 1);
             // Clamped rather than refused: switch 5 sends 8 and must end at 7. The limit for
             // functions is 8, so switch 7's 9 becomes 8.
             EXPECT_EQ(s->switchColour[i], std::min(ctrl[8 + i], uint8_t{7}));
             EXPECT_EQ(s->switchFunction[i], std::min(ctrl[24 + i], uint8_t{8}));
           }
           for (const PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
             EXPECT_EQ(p->ctrl.switchOption[i], (ctrl[i] >> 2) & 1);
             EXPECT_EQ(p->ctrl.switchColour[i], ctrl[16 + i]);
             EXPECT_EQ(p->ctrl.switchFunction[i], std::min(ctrl[32 + i], uint8_t{8}));
           }
         }
         EXPECT_EQ(g_CtrlSettings.switchFunction[6], 8);  // a valid choice, kept
       }},
      {"0x24 system settings",
       [&] { return std::vector<SimBytes>{SimSystemSettings(general)}; },
       {{0x24, 0x80}},
       [&] {
         EXPECT_TRUE(SameBytes(g_SystemSettings.general, general, 36));
         EXPECT_TRUE(SameBytes(g_DeviceSystemSettings.general, general, 36));
       }},
      {"0x25 preset stored in slot 3",
       [&] { return SimPresetParts(3, stored); },
       {{0x25, 0x80, 3, 0, 1}, {0x25, 0x80, 3, 0, 2}, {0x25, 0x80, 3, 0, 3}, {0x25, 0x80, 3, 0, 4}},
       [&] {
         // The bank takes the record exactly as sent, and the edit copy takes it lowered. All four
         // parts are needed for this; each is answered separately with the slot and its part
         // number.
         EXPECT_TRUE(SameBytes(&g_PresetBank[3], &stored, sizeof stored));
         PresetRecord e = Lowered(stored);
         // The tone-capture kind word follows the slot kinds of 0x1F.
         e.modules[ModuleToneCap - 1].words[5] = g_EditPreset.modules[ModuleToneCap - 1].words[5];
         EXPECT_TRUE(SameBytes(&g_EditPreset, &e, sizeof e));
         EXPECT_TRUE(SameBytes(&g_DevicePreset, &g_EditPreset, sizeof e));
         EXPECT_EQ(g_CurrentPresetIndex, 3);
         EXPECT_EQ(g_PresetModified, 0);
         EXPECT_EQ(PresetName(g_EditPreset), u"Stored Here");
       }},
      {"0x25 part 5 is refused",
       [&] {
         std::vector<uint8_t> data(512, 0x5A);
         return std::vector<SimBytes>{SimPresetPart(9, 5, data.data())};
       },
       {{0x25, StatusBadLength, 9, 0, 5}},
       [&] { EXPECT_EQ(g_CurrentPresetIndex, 3); }},
      {"0x25 of the wrong length",
       [] { return std::vector<SimBytes>{{0x25, 6, 0, 2, 1, 2, 3}}; },
       {{0x25, StatusBadLength, 6, 0, 2}},
       [&] { EXPECT_EQ(g_CurrentPresetIndex, 3); }},
      {"0x26 pedal assignment, target above VOL",
       [&] {
         {
           std::lock_guard<StateMutex> lock(g_StateMutex);
           // Plants a value the notification would not supply, so that the check can tell an entry
           // left alone from one written again.
           g_AssignViewState.listPage[0][0] = 9;
         }
         return std::vector<SimBytes>{SimAssignTargets(assign)};
       },
       {{0x26, 0x80}},
       [&] {
         for (const PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
           // Target 20 is out of range and becomes 0, but the parameter, mode and list row sent
           // with it are still taken over.
           EXPECT_EQ(p->expAssign.target[0], 0);
           EXPECT_EQ(p->expAssign.target[1], 3);
           EXPECT_EQ(p->expAssign.param[0], 2);
           EXPECT_EQ(p->expAssign.param[1], 1);
           EXPECT_EQ(p->expAssign.mode[0], 1);
           EXPECT_EQ(p->expAssign.mode[1], 0);
         }
         EXPECT_EQ(g_EditPreset.expAssign.listRow[0], 35);
         EXPECT_EQ(g_EditPreset.expAssign.listRow[1], 12);
         EXPECT_EQ(g_CtrlSettings.pedalSetting[0], 5);
         EXPECT_EQ(g_DeviceCtrlSettings.pedalSetting[1], 6);
         EXPECT_EQ(g_AssignViewState.listPage[0][0], 9);  // a target above VOL has no list page
         // The list page is kept per pedal and target, so pedal 1 with target 3 lands in entry
         // [1][3].
         EXPECT_EQ(g_AssignViewState.listPage[1][3], 1);
       },
       0xA6},
      {"0x27 CTRL module lists",
       [&] { return std::vector<SimBytes>{SimPresetTable(table)}; },
       {{0x27, 0x80}},
       [&] {
         for (const PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
           for (int i = 0; i < 8; ++i) {
             for (int j = 0; j < 3; ++j) {
               // Each switch has four bytes that unpack into seven entries, low half first, with
               // the high half of the fourth byte unused. For switch 0 the bytes 21 28 2F 36 (hex)
               // give 1, 2, 8, 2, 15, 2, 6.
               EXPECT_EQ(p->ctrl.moduleList[i][2 * j], table[4 * i + j] & 0x0F);
               EXPECT_EQ(p->ctrl.moduleList[i][2 * j + 1], table[4 * i + j] >> 4);
             }
             EXPECT_EQ(p->ctrl.moduleList[i][6], table[4 * i + 3] & 0x0F);
           }
         }
       }},
      {"0x28 MIDI tables",
       [] { return std::vector<SimBytes>{SimSettingsTable(0, 10, 99), SimSettingsTable(1, 255, 7)}; },
       {{0x28, 0x80}, {0x28, 0x80}},
       [&] {
         // The first byte picks the table: 0 is midiProgramMap and 1 is midiProgramTable. Index
         // 255 tests the highest index a byte can hold.
         EXPECT_EQ(g_SystemSettings.midiProgramMap[10], 99);
         EXPECT_EQ(g_DeviceSystemSettings.midiProgramMap[10], 99);
         EXPECT_EQ(g_SystemSettings.midiProgramTable[255], 7);
         EXPECT_EQ(g_DeviceSystemSettings.midiProgramTable[255], 7);
       }},
      {"0x28 table 2 gets no answer",
       [] { return std::vector<SimBytes>{SimSettingsTable(2, 1, 1)}; },
       {},
       [&] { EXPECT_EQ(g_PresetModified, 1); }},
      {"0x29 MERGE cell",
       [&] { return std::vector<SimBytes>{SimMergeCell(2, 1, cell)}; },
       {{0x29, 0x80}},
       [&] {
         EXPECT_TRUE(SameBytes(g_MergeStore.current.Cell(2, 1), &cell, sizeof cell));
         // The shadow must take the cell along with the current rows, since no MERGE write may
         // follow.
         EXPECT_TRUE(SameBytes(g_MergeStore.shadow.Cell(2, 1), &cell, sizeof cell));
       }},
      {"0x30 tone-capture CRCs",
       [&] { return std::vector<SimBytes>{SimToneCapWords(crcs)}; },
       {{0x30, 0x80}},
       [&] { EXPECT_TRUE(SameBytes(g_ToneCaptureCrcs, crcs, sizeof crcs)); }},
      // With no looper upload running the abort is only acknowledged.
      {"0x72 looper import aborted",
       [&] {
         // Read just before sending, because the counter is compared for no change and earlier
         // cases may have raised it.
         postsBefore = g_SyncHookCounts.posts.load();
         return std::vector<SimBytes>{SimLooperImportAborted()};
       },
       {{0x72, 0x80}},
       [&] { EXPECT_EQ(g_SyncHookCounts.posts.load(), postsBefore); }},
  };

  for (const NotificationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the record is what lets since be 0: every frame found from here on belongs to this
    // case.
    unit_.ClearRecords();
    const size_t since = 0;
    std::vector<SimBytes> payloads = c.payloads();
    // All payloads of a case must share one code, as only answers with the first payload's code
    // are collected. The list must not be empty either.
    const int code = payloads.front()[0];
    for (const SimBytes& p : payloads) unit_.Notify(p);
    // Without this wait, a case expecting no answer would pass simply because the answer had not
    // arrived yet.
    Fence(since);
    std::vector<SimBytes> answers;
    for (const SimBytes& f : FramesSince(since)) {
      if (f[4] == code) answers.push_back(PayloadOf(f));
    }
    EXPECT_EQ(answers, c.answers);
    {
      // The link's threads change the same state, so the check runs under the lock. The block ends
      // before FullCycle, which waits for the sender to make progress.
      std::lock_guard<StateMutex> lock(g_StateMutex);
      c.check();
    }
    FullCycle();
    for (const SimBytes& f : FramesSince(since)) {
      // A frame byte is never negative, so the default allowedWrite of -1 excuses nothing.
      if (IsWriteCode(f[4]) && f[4] != c.allowedWrite) ADD_FAILURE() << "write " << int(f[4]);
    }
  }
}

TEST_F(NotificationTest, StoredPresetPartIsAnsweredWithTheSlotEchoed) {
  StartLink();
  ASSERT_TRUE(WaitFor([] { return g_SyncComplete.load() == 1; }, 60000));
  // Start-up traffic is on record by now, so the search begins after it. Here the record is not
  // cleared and the index does that work.
  size_t since = unit_.Frames().size();
  std::vector<uint8_t> data(512, 0);
  unit_.Notify(SimPresetPart(3, 4, data.data()));
  ASSERT_TRUE(unit_.WaitUntil([&](const SimUnit& u) {
    for (size_t i = since; i < u.Frames().size(); ++i) {
      if (u.Frames()[i][4] == 0x25) return true;
    }
    return false;
  }));
  SimBytes answer;
  std::vector<SimBytes> all = unit_.Frames();
  for (size_t i = since; i < all.size(); ++i) {
    if (all[i][4] == 0x25) answer = all[i];
  }
  // Read in order: the two opening bytes, the payload length 5 with its low byte first, the code
  // 0x25, status 0x80, slot 3 as two bytes, part 4, and the two closing bytes. Unlike the table's
  // cases, this pins the framing that PayloadOf strips, and shows that part 4 is acknowledged even
  // when it comes alone.
  EXPECT_EQ(answer, (SimBytes{0xAA, 0x55, 0x05, 0x00, 0x25, 0x80, 0x03, 0x00, 0x04, 0x69, 0x57}));
}

}  // namespace
