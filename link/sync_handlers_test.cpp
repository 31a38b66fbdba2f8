// The start-up replies, the notification handlers and their shared rules,
// called through the dispatcher with whole frames; the editor's answers are
// read from the device end of an in-memory port.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/chain_flags.h"
#include "link/device_link.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/receiver.h"
#include "link/request_builders.h"
#include "link/sender.h"
#include "link/preset_parts.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/link_reset.h"
#include "link/chain_starters.h"
#include "platform/hid/memory_port.h"
#include "catalogue/records_reset.h"

namespace {

using Bytes = std::vector<uint8_t>;

int g_Steps = 0;
int g_Hides = 0;
int g_SaveCloses = 0;
int g_SaveDestroys = 0;
std::vector<uint32_t> g_Posts;
int g_States[10];

void ResetRecords() {
  ResetRecordsToStart();
}

class SyncHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    ResetSyncState();
    ResetLinkUiRefs();
    ResetLinkUiState();
    ResetRecords();
    ResetLinkHooks();
    g_Steps = g_Hides = g_SaveCloses = g_SaveDestroys = 0;
    g_Posts.clear();
    for (int& s : g_States) s = -1;
    g_LinkHooks.stepLoadingProgress = [] { ++g_Steps; };
    g_LinkHooks.hideValueEditBox = [] { ++g_Hides; };
    g_LinkHooks.postToSaveWindow = [](uint32_t m) { ++(m == 0x10 ? g_SaveCloses : g_SaveDestroys); };
    g_LinkHooks.postToMainWindow = [](uint32_t m, uintptr_t, intptr_t) { g_Posts.push_back(m); };
    g_LinkHooks.setToneCaptureState = [](int i, int s) {
      if (i >= 0 && i < 10 && s >= 0 && s <= 2) g_States[i] = s;
    };
    g_DeviceLink.Attach(port_);
    // The chains here are driven on this thread step by step: a limit no
    // pause of a loaded machine between two steps comes near.
    g_ChainReplyLimitMs.store(60000);
  }
  void TearDown() override {
    g_DeviceLink.Attach(nullptr);
    g_ChainReplyLimitMs.store(kChainReplyLimitMs);
    ResetTransferChain();
    ResetLinkHooks();
    ResetLinkState();
    ResetSyncState();
    ResetLinkUiState();
  }

  void Dispatch(const Bytes& payload) {
    Bytes frame = MakeFrame(payload);
    DispatchFrame(frame.data());
  }
  // Payloads of the frames the editor has sent since the last call.
  std::vector<Bytes> Answers() {
    std::vector<Bytes> out;
    uint8_t report[hid::kOutputReportSize];
    while (port_->DeviceRead(report, 0) == 1) {
      queue_.insert(queue_.end(), report + 2, report + 2 + report[1]);
    }
    FrameSink sink = {[](const uint8_t* f, void* ctx) {
                        static_cast<std::vector<Bytes>*>(ctx)->emplace_back(
                            f + 4, f + 4 + FramePayloadLength(f));
                      },
                      nullptr, &out};
    ScanFrames(queue_, 2100, sink);
    return out;
  }

  // Payloads with code that the sender sends, its reply wait cut short:
  // in two turns of its cycle from the code it is at, or with untilSent
  // only until it has sent one.
  std::vector<Bytes> SenderSends(int code, bool untilSent = false) {
    Answers();
    const int waitBefore = g_ReplyWaitMs.load();
    g_ReplyWaitMs.store(0);
    g_SendFrame[0] = 0xAA;
    g_SendFrame[1] = 0x55;
    std::vector<Bytes> out;
    for (int turn = 0; turn < 100 && !(untilSent && !out.empty()); ++turn) {
      SenderTurn();
      for (Bytes& p : Answers()) {
        if (p[0] == code) out.push_back(p);
      }
    }
    g_ReplyWaitMs.store(waitBefore);
    return out;
  }

  std::shared_ptr<hid::MemoryPort> port_ = std::make_shared<hid::MemoryPort>();
  Bytes queue_;
};

// ---- page changes ----------------------------------------------------------

struct PageCase {
  const char* name;
  Bytes values;        // s, c, d, e, f
  int clickedBefore;
  int view;            // expected g_OpenView
  int popup;
  int clicked;
  int selectedModule;  // -1: not checked
  int registerValue;   // expected register (both copies)
  int hides;
  int saveCloses;
};

class PageChangeTest : public SyncHandlersTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageChangeTest, SubCodeSetsViewPopupModuleAndBothRegisters) {
  const PageCase& c = GetParam();
  g_SelectedModule = ModuleAmp;
  g_OpenView = 99;
  g_OpenPopup = 98;
  *g_LinkUiRefs.clickedControlId = c.clickedBefore;
  *g_LinkUiRefs.buttonDown = 1;
  SetPageRegister(77, 1);
  Bytes payload = {0x0F};
  payload.insert(payload.end(), c.values.begin(), c.values.end());
  Dispatch(payload);
  EXPECT_EQ(Answers(), (std::vector<Bytes>{{0x0F, 0x80}}));
  EXPECT_EQ(g_OpenView, c.view);
  EXPECT_EQ(g_OpenPopup, c.popup);
  EXPECT_EQ(*g_LinkUiRefs.clickedControlId, c.clicked);
  if (c.selectedModule >= 0) {
    EXPECT_EQ(g_SelectedModule, c.selectedModule);
  }
  EXPECT_EQ(g_PageRegister.load(), c.registerValue);
  EXPECT_EQ(g_PageRegisterSent.load(), c.registerValue);
  EXPECT_EQ(g_Hides, c.hides);
  EXPECT_EQ(g_SaveCloses, c.saveCloses);
}

INSTANTIATE_TEST_SUITE_P(
    SubCodes, PageChangeTest,
    ::testing::Values(
        PageCase{"code0", {0, 0, 0, 0, 0}, 3, 20, 20, 20, ModuleAmp, 0, 0, 0},
        PageCase{"code0save", {0, 0, 0, 0, 0}, 1, 99, 98, 1, ModuleAmp, 0, 0, 1},
        PageCase{"code1", {1, 0, 0, 0, 0}, 3, 99, 98, 3, ModuleAmp, 1, 0, 0},
        PageCase{"synth", {2, 0, 0, 0, 0}, 1, 15, 0, 15, ModuleSynth, 2, 1, 1},
        PageCase{"fxb", {12, 0, 0, 0, 0}, 3, 25, 0, 25, ModuleFxB, 12, 1, 0},
        PageCase{"reverb", {15, 0, 0, 0, 0}, 3, 28, 0, 28, 14, 15, 1, 0},
        PageCase{"tonecap0", {10, 0, 0, 0, 0}, 3, 23, 0, 23, ModuleToneCap, 10, 1, 0},
        PageCase{"tonecap1", {10, 1, 0, 0, 0}, 3, 23, 0, 23, ModuleToneCap, 25, 1, 0},
        PageCase{"tonecap2", {10, 2, 0, 0, 0}, 3, 23, 0, 23, ModuleToneCap, 77, 1, 0},
        PageCase{"fxloop", {16, 0, 0, 0, 0}, 3, 110, 0, 110, ModuleFxLoop, 16, 1, 0},
        PageCase{"code17", {17, 0, 0, 0, 0}, 3, 99, 98, 3, -1, 17, 0, 0},
        PageCase{"eq", {19, 1, 0, 0, 0}, 3, 7, 98, 7, -1, 52, 1, 0},
        PageCase{"ctrl1", {20, 1, 4, 0, 0}, 3, 6, 98, 6, -1, 20, 1, 0},
        PageCase{"ctrl2", {20, 2, 4, 0, 0}, 3, 6, 98, 6, -1, 47, 1, 0},
        PageCase{"system", {21, 0, 0, 0, 0}, 3, 5, 5, 5, -1, 21, 1, 0},
        PageCase{"output", {21, 2, 1, 0, 0}, 3, 5, 5, 5, -1, 29, 1, 0},
        PageCase{"midi", {21, 4, 0, 0, 0}, 3, 349, 0, 349, -1, 37, 1, 0},
        PageCase{"midi690", {21, 4, 1, 0, 0}, 3, 349, 0, 690, -1, 38, 1, 0},
        PageCase{"midi695", {21, 4, 3, 0, 0}, 3, 349, 695, 693, -1, 39, 1, 0},
        PageCase{"midiOther", {21, 4, 9, 0, 0}, 3, 5, 5, 5, -1, 77, 1, 0},
        PageCase{"selector", {21, 6, 1, 0, 0}, 3, 5, 2000, 5, -1, 36, 1, 0},
        PageCase{"code22", {22, 0, 0, 0, 0}, 3, 20, 20, 20, ModuleAmp, 22, 0, 0},
        PageCase{"exp", {23, 1, 0, 0, 0}, 3, 8, 0, 8, -1, 23, 1, 0},
        PageCase{"exp2", {23, 2, 1, 0, 0}, 3, 8, 0, 8, -1, 58, 1, 0},
        PageCase{"expList", {23, 3, 0, 1, 0}, 3, 8, 62, 3, -1, 55, 1, 0},
        PageCase{"expMerge2", {23, 3, 1, 0, 3}, 3, 8, 63, 3, -1, 61, 1, 0},
        PageCase{"code24", {24, 0, 0, 0, 0}, 3, 99, 98, 3, -1, 77, 0, 0},
        PageCase{"code25", {25, 0, 0, 0, 0}, 3, 99, 98, 3, -1, 25, 0, 0},
        PageCase{"code200", {200, 0, 0, 0, 0}, 3, 99, 98, 3, -1, 77, 0, 0}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(SyncHandlersTest, PageChangeButtonAndSaveDialog) {
  *g_LinkUiRefs.clickedControlId = ControlSave;
  *g_LinkUiRefs.buttonDown = 1;
  Dispatch({0x0F, 21, 0, 0, 0, 0});
  EXPECT_EQ(g_SaveDestroys, 1);
  EXPECT_EQ(g_SaveCloses, 0);
  *g_LinkUiRefs.clickedControlId = ControlSave;
  Dispatch({0x0F, 5, 0, 0, 0, 0});
  EXPECT_EQ(g_SaveCloses, 1);
  EXPECT_EQ(*g_LinkUiRefs.buttonDown, 0);
}

// ---- the page-state reply ---------------------------------------------------

TEST_F(SyncHandlersTest, PageStateReplyClosesAForeignPageAndDoesNotHide) {
  g_OpenView = ControlCtrlPage;
  g_OpenPopup = 4;
  *g_LinkUiRefs.clickedControlId = ControlSave;
  *g_LinkUiRefs.buttonDown = 1;
  Dispatch({0x81, 0x80, 12, 0, 0, 0, 0});
  EXPECT_EQ(g_SelectedModule, ModuleFxB);
  EXPECT_EQ(g_OpenView, 25);
  EXPECT_EQ(*g_LinkUiRefs.buttonDown, 1);
  EXPECT_EQ(g_Hides, 0);
  EXPECT_EQ(g_SaveCloses, 0);
  EXPECT_EQ(g_PageRegister.load(), 12);
  EXPECT_EQ(g_Steps, 1);
  EXPECT_EQ(GetPendingRequest(3), 1);
  EXPECT_TRUE(Answers().empty());
}

TEST_F(SyncHandlersTest, PageStateReplyKeepsTheMatchingPageAndCode0OnlySetsTheRegister) {
  g_OpenView = ControlCtrlPage;
  *g_LinkUiRefs.clickedControlId = ControlCtrlPage;
  Dispatch({0x81, 0x80, 20, 2, 3, 0, 0});
  EXPECT_EQ(g_OpenView, ControlCtrlPage);
  EXPECT_EQ(g_PageRegister.load(), 46);
  EXPECT_EQ(g_SelectedCtrlSwitch, 3);
  g_SelectedModule = ModuleAmp;
  Dispatch({0x81, 0x80, 0, 0, 0, 0, 0});
  EXPECT_EQ(g_OpenView, 0);  // CTRL closed: code 0 is not 20
  EXPECT_EQ(g_PageRegister.load(), 0);
  EXPECT_EQ(*g_LinkUiRefs.clickedControlId, 0);
  Dispatch({0x81, 0xE3, 5, 0, 0, 0, 0});  // a failed reply is ignored
  EXPECT_EQ(g_PageRegister.load(), 0);
  EXPECT_EQ(g_Steps, 2);
}

// ---- RefreshDerivedState ----------------------------------------------------

TEST_F(SyncHandlersTest, RefreshDerivedStateCountsFromZeroAndCorrectsTheUnitsBytes) {
  PresetRecord p;
  for (int m = 0; m < kModuleRecordCount; ++m) {
    p.modules[m].model = static_cast<uint8_t>(m % 3);  // 0 stays 0
    p.modules[m].page = static_cast<uint8_t>((m + 1) % 3);
  }
  p.modules[ModuleEq - 1].model = 6;    // model 5
  p.modules[ModuleEq - 1].page = 2;     // page 1
  p.modules[ModuleReverb - 1].model = 8;  // model 7
  p.modules[ModuleReverb - 1].page = 2;
  p.modules[ModuleCab - 1].page = 2;
  p.expAssign.target[0] = 15;
  p.expAssign.target[1] = 14;
  p.expAssign.listRow[1] = 27;
  p.ctrl.switchFunction[0] = 9;
  p.ctrl.switchFunction[1] = 8;
  p.ctrl.switchFunction[2] = 255;
  g_CurrentPresetIndex = 200;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  g_EditPreset = p;
  g_DevicePreset = p;
  const uint32_t loads = g_EditPresetLoads.load();
  RefreshDerivedState(0);
  EXPECT_EQ(g_EditPresetLoads.load(), loads + 1);  // the window sees the preset replaced
  for (int m = 0; m < kModuleRecordCount; ++m) {
    EXPECT_EQ(g_EditPreset.modules[m].model, p.modules[m].model == 0 ? 0 : p.modules[m].model - 1);
    EXPECT_EQ(g_EditPreset.modules[m].page, p.modules[m].page == 0 ? 0 : p.modules[m].page - 1);
  }
  EXPECT_EQ(std::memcmp(&g_EditPreset, &g_DevicePreset, sizeof p), 0);
  EXPECT_EQ(g_EditPreset.expAssign.target[0], 0);
  EXPECT_EQ(g_EditPreset.expAssign.target[1], 14);
  EXPECT_EQ(g_AssignViewState.listPage[1][14], 2);
  EXPECT_EQ(g_EditPreset.ctrl.switchFunction[0], 8);
  EXPECT_EQ(g_EditPreset.ctrl.switchFunction[1], 8);
  EXPECT_EQ(g_EditPreset.ctrl.switchFunction[2], 8);
  EXPECT_EQ(g_PanelPages[1], 1);
  EXPECT_EQ(g_PanelPages[12], 1);
  for (int v : g_CabPanelPages) EXPECT_EQ(v, 1);
  for (int s = 0; s < kSelectionFlagCount; ++s) {
    EXPECT_EQ(g_LinkUiRefs.presetSelectionFlags[s], s == 200 ? 1 : 0);
  }
}

// ---- tone-capture state rules --------------------------------------------------

struct ToneStateCase {
  const char* name;
  int kindWord;   // TONE CAP word 5
  int active;     // word 6
  int slotKind;   // kind of the selected user slot, -1 none
  int expected[10];  // -1: not written
};

class ToneStateTest : public SyncHandlersTest, public ::testing::WithParamInterface<ToneStateCase> {};

TEST_P(ToneStateTest, RefreshFromTheSlotKind) {
  const ToneStateCase& c = GetParam();
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ModuleRecord& tc = g_EditPreset.modules[ModuleToneCap - 1];
  tc.model = 12;
  tc.words[5] = static_cast<uint16_t>(c.kindWord);
  tc.words[6] = static_cast<uint16_t>(c.active);
  if (c.slotKind >= 0) SetToneCapSlotKind(12, c.slotKind);
  RefreshToneCapStates(0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g_States[i], c.expected[i]) << i;
  int kindAfter = c.slotKind >= 0 ? c.slotKind : c.kindWord;
  EXPECT_EQ(tc.words[5], kindAfter);
  EXPECT_EQ(g_DevicePreset.modules[ModuleToneCap - 1].words[5], c.slotKind >= 0 ? c.slotKind : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ToneStateTest,
    ::testing::Values(
        ToneStateCase{"slot0active", 2, 1, 0, {2, 2, 2, -1, -1, -1, -1, -1, -1, -1}},
        ToneStateCase{"slot0", 2, 0, 0, {2, 2, 0, -1, -1, -1, -1, -1, -1, -1}},
        ToneStateCase{"slot1active", 0, 1, 1, {-1, -1, -1, -1, 0, 0, 2, 2, -1, -1}},
        ToneStateCase{"slot1", 0, 0, 1, {-1, -1, -1, -1, 0, 2, 2, 0, -1, -1}},
        ToneStateCase{"slot2active", 0, 1, 2, {-1, -1, -1, -1, -1, -1, -1, -1, 2, 2}},
        ToneStateCase{"empty0", 0, 1, -1, {0, 0, 0, -1, -1, -1, -1, -1, -1, -1}},
        ToneStateCase{"empty1", 1, 1, -1, {-1, -1, -1, -1, 0, 2, 0, 0, -1, -1}},
        ToneStateCase{"empty2", 2, 0, -1, {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0}},
        ToneStateCase{"emptyOther", 5, 0, -1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}}),
    [](const ::testing::TestParamInfo<ToneStateCase>& info) { return std::string(info.param.name); });

TEST_F(SyncHandlersTest, ToneStatesFromTheRecordDuringStartup) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ModuleRecord& tc = g_EditPreset.modules[ModuleToneCap - 1];
  tc.words[5] = 1;
  tc.words[6] = 1;
  tc.words[14] = 1;
  tc.words[15] = 2;
  tc.words[16] = 0;
  RefreshToneCapStates(1);
  const int expected[10] = {0, 0, 0, 0, 1, 2, 0, 2, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g_States[i], expected[i]) << i;
  SetToneCapStatesForMode(2, 1, 0);
  EXPECT_EQ(g_States[4], 2);
  EXPECT_EQ(g_States[5], 1);
  EXPECT_EQ(g_States[6], 0);
  EXPECT_EQ(g_States[7], 2);
}

TEST_F(SyncHandlersTest, ToneCapSlotOfFiftyOrMoreHoldsNoCapture) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ModuleRecord& tc = g_EditPreset.modules[ModuleToneCap - 1];
  tc.model = 200;
  tc.words[5] = 0;
  RefreshToneCapStates(0);
  EXPECT_EQ(g_States[0], 0);
  EXPECT_EQ(g_States[1], 0);
}

TEST_F(SyncHandlersTest, ClearSlotState9SwitchesToneCapOffOnlyWhenInactive) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
    p->chain.moduleAt[5] = ModuleToneCap;
    p->chain.positionState[5] = 1;
    p->modules[ModuleToneCap - 1].enabled = 1;
  }
  g_EditPreset.modules[ModuleToneCap - 1].words[6] = 1;
  ClearSlotState9();
  EXPECT_EQ(g_EditPreset.chain.positionState[5], 1);
  g_EditPreset.modules[ModuleToneCap - 1].words[6] = 0;
  ClearSlotState9();
  for (PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
    EXPECT_EQ(p->chain.positionState[5], 0);
    EXPECT_EQ(p->modules[ModuleToneCap - 1].enabled, 0);
  }
}

// ---- module records ------------------------------------------------------------

TEST_F(SyncHandlersTest, ModuleRecordWithPageByteZeroGivesPanelPageZero) {
  g_PanelPages[10] = 3;
  Bytes payload(85, 0);
  payload[0] = 0x10;  // SYNTH
  payload[2] = 1;     // model 0
  payload[3] = 0;     // no page
  Dispatch(payload);
  EXPECT_EQ(g_PanelPages[10], 0);
  EXPECT_EQ(Answers(), (std::vector<Bytes>{{0x10, 0x80}}));
  EXPECT_EQ(g_Hides, 1);
}

TEST_F(SyncHandlersTest, RecordOfTheWrongLengthHidesTheEditBoxAndIsRefused) {
  for (const Bytes& n : {Bytes(84, 0x11), Bytes(86, 0x11), Bytes(57, 0x18), Bytes(2, 0x1C)}) {
    Bytes payload = n;
    payload[0] = n[0];
    int hides = g_Hides;
    Dispatch(payload);
    EXPECT_EQ(g_Hides, hides + 1);
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{n[0], StatusBadLength}}));
  }
  EXPECT_EQ(g_EditPreset.modules[ModuleComp - 1].enabled, 0);
  EXPECT_EQ(g_EditPreset.modules[ModuleToneCap - 1].enabled, 0);
  EXPECT_EQ(g_PresetModified, 0);
}

TEST_F(SyncHandlersTest, ModuleRecordThatOnlyTurnsThePageDoesNotMarkThePreset) {
  g_EditPreset.modules[ModuleWah - 1].page = 0;
  Bytes payload(85, 0);
  payload[0] = 0x12;  // WAH
  payload[2] = 1;
  payload[3] = 2;     // page 1: turned
  Dispatch(payload);
  EXPECT_EQ(g_PresetModified, 0);
  EXPECT_EQ(g_EditPreset.modules[ModuleWah - 1].page, 1);
  payload[3] = 2;     // page 1 again: equals the edit page + 1
  payload[11] = 5;  // word 3
  Dispatch(payload);
  EXPECT_EQ(g_PresetModified, 1);
  EXPECT_EQ(g_DevicePreset.modules[ModuleWah - 1].words[3], 5);
}

TEST_F(SyncHandlersTest, LooperPageSelectsTheReportedModule) {
  *g_LinkUiRefs.clickedControlId = ControlLooperPage;
  *g_LinkUiRefs.hoverControlId = 120;
  g_OpenView = 4;
  Bytes payload(85, 0);
  payload[0] = 0x1A;  // FX B
  Dispatch(payload);
  EXPECT_EQ(g_SelectedModule, ModuleFxB);
  EXPECT_EQ(*g_LinkUiRefs.hoverControlId, 0);
  EXPECT_EQ(g_OpenView, 0);
  *g_LinkUiRefs.hoverControlId = 400;  // not a panel control
  Dispatch({0x1D, 0, 1, 2, 3, 4});
  EXPECT_EQ(g_SelectedModule, ModuleVol);
  EXPECT_EQ(*g_LinkUiRefs.hoverControlId, 400);
}

// ---- the current preset and the preset selection -------------------------------

Bytes EditPresetReply(int idx, int part, uint8_t fill) {
  Bytes r = {0x87, 0x80, static_cast<uint8_t>(idx), 0, static_cast<uint8_t>(part)};
  r.resize(517, fill);
  return r;
}

TEST_F(SyncHandlersTest, ExportReadsFourPartsThenPostsOnce) {
  g_SyncComplete.store(1);
  std::vector<int> waitCursor;
  static std::vector<int>* s_WaitCursor = &waitCursor;
  g_LinkHooks.setWaitCursor = [](int on) { s_WaitCursor->push_back(on); };
  ASSERT_TRUE(BeginPresetExport());
  ASSERT_TRUE(TakePendingRequest(8));
  for (int part = 1; part <= 4; ++part) {
    ChainChunkSent(ChainExport);  // the part's request went out
    Dispatch(EditPresetReply(17, part, static_cast<uint8_t>(part)));
    if (part < 4) {
      EXPECT_TRUE(TakePendingRequest(8)) << part;
    }
  }
  EXPECT_FALSE(TakePendingRequest(8));
  EXPECT_EQ(g_Posts, (std::vector<uint32_t>{0x0402}));
  EXPECT_EQ(g_ExportRequested.load(), 0);
  EXPECT_EQ(g_Steps, 0);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_EditPreset.name[0], 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&g_EditPreset)[1600], 4);
  EXPECT_EQ(g_CurrentPresetIndex, 17);
  EXPECT_FALSE(ChainWaiting(ChainExport));
  // The busy lock stays with the export, which goes on in the main window.
  EXPECT_EQ(waitCursor, std::vector<int>{1});
}

// A part that carries another preset than part 1 ends the export as a
// time-out does: the failure posted, the edit copy untouched, the flags
// and the cursor back, the busy lock given back.
TEST_F(SyncHandlersTest, AnExportReadWhosePresetChangesEndsWithItsFailure) {
  for (int changedPart = 2; changedPart <= 4; ++changedPart) {
    SCOPED_TRACE(changedPart);
    ResetLinkState();
    g_Posts.clear();
    g_SyncComplete.store(1);
    g_EditPreset = PresetRecord();
    static int s_WaitCursor = -1;
    g_LinkHooks.setWaitCursor = [](int on) { s_WaitCursor = on; };
    ASSERT_TRUE(BeginPresetExport());
    for (int part = 1; part <= changedPart; ++part) {
      ASSERT_TRUE(TakePendingRequest(8));
      Dispatch(EditPresetReply(part < changedPart ? 17 : 18, part, static_cast<uint8_t>(part)));
    }
    EXPECT_EQ(g_Posts, (std::vector<uint32_t>{0x0402}));
    EXPECT_EQ(s_WaitCursor, 0);
    EXPECT_FALSE(ChainWaiting(ChainExport));
    EXPECT_EQ(g_ExportRequested.load(), 0);
    EXPECT_FALSE(TakePendingRequest(8));
    EXPECT_EQ(g_TransferCursor[1].load(), 1);
    EXPECT_EQ(g_EditPreset.name[0], 0);
  }
}

// During start-up a part of another preset starts the read again from its
// first part; the edit copy takes only the preset read whole.
TEST_F(SyncHandlersTest, AStartupReadWhosePresetChangesStartsAgain) {
  g_TransferCursor[1].store(1);
  Dispatch(EditPresetReply(17, 1, 1));
  Dispatch(EditPresetReply(17, 2, 2));
  ASSERT_TRUE(TakePendingRequest(8));
  Dispatch(EditPresetReply(18, 3, 3));  // the unit's preset changed
  EXPECT_TRUE(TakePendingRequest(8));
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_CurrentPresetIndex, 17);
  for (int part = 1; part <= 4; ++part) {
    Dispatch(EditPresetReply(18, part, static_cast<uint8_t>(0x10 + part)));
    EXPECT_TRUE(TakePendingRequest(8)) << part;
  }
  EXPECT_EQ(g_CurrentPresetIndex, 18);
  EXPECT_EQ(g_EditPreset.name[0], 0x11);
  const uint8_t* edit = reinterpret_cast<const uint8_t*>(&g_EditPreset);
  EXPECT_EQ(edit[512 + 100], 0x12);
  EXPECT_EQ(edit[1024 + 100], 0x13);
  EXPECT_EQ(edit[1536 + 100], 0x14);
  // A MERGE part of another preset starts it again too.
  Dispatch(EditPresetReply(19, 5, 0x15));
  EXPECT_TRUE(TakePendingRequest(8));
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
}

// After start-up a current-preset reply that no export waits for (it came
// after the export's chain ended) changes nothing.
TEST_F(SyncHandlersTest, LateExportReplyChangesNothing) {
  g_SyncComplete.store(1);
  g_CurrentPresetIndex = 3;
  g_TransferCursor[1].store(1);
  Dispatch(EditPresetReply(17, 1, 0x5A));
  EXPECT_EQ(g_CurrentPresetIndex, 3);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_NE(reinterpret_cast<const uint8_t*>(&g_StagingPreset)[0], 0x5A);
  EXPECT_EQ(g_CurrentPresetParts.received, 0);
  EXPECT_FALSE(TakePendingRequest(8));
}

TEST_F(SyncHandlersTest, EditPresetReplyForIndex255IsIgnored) {
  g_TransferCursor[1].store(1);
  Dispatch(EditPresetReply(255, 1, 7));
  EXPECT_EQ(g_CurrentPresetIndex, 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_StagingPreset.name[0], 0);
  EXPECT_EQ(GetPendingRequest(8), 0);
}

// The selection goes out through the sender, which waits for its reply;
// the reply ends that wait, so the request is not sent again.
TEST_F(SyncHandlersTest, PresetSelectionRequestAndReply) {
  g_PresetBank[9].modules[ModuleAmp - 1].model = 5;
  g_MergeStore.stored[9].cells[0].value[0] = 1234;
  g_LoadedPresetIndex = 9;
  RaisePendingRequest(kSelectPresetFlag, 1);
  EXPECT_EQ(SenderSends(0x8E, true), (std::vector<Bytes>{{0x8E, 9, 0}}));
  EXPECT_EQ(g_CurrentPresetIndex, 9);
  Dispatch({0x8E, 0x80});
  EXPECT_TRUE(SenderSends(0x8E).empty());  // not sent again
  EXPECT_EQ(g_EditPreset.modules[ModuleAmp - 1].model, 4);
  EXPECT_EQ(g_DevicePreset.modules[ModuleAmp - 1].model, 4);
  EXPECT_EQ(g_MergeStore.current.cells[0].value[0], 1234);
  EXPECT_EQ(g_PageRegister.load(), 0);
  EXPECT_EQ(g_PageRegisterSent.load(), 0);
}

// ---- requests --------------------------------------------------------------------

struct RequestCase {
  void (*builder)(int);
  int flag;
  uint16_t cursor[3];
  Bytes payload;  // after the code
};

TEST_F(SyncHandlersTest, ReadRequestsCarryTheCursor) {
  const RequestCase cases[] = {
      {RequestIdentification, 1, {0, 1, 1}, {}},
      {RequestTempo, 7, {0, 1, 1}, {}},
      {RequestEditPreset, 8, {3, 6, 1}, {6}},
      {RequestBankPart, 9, {254, 8, 1}, {254, 0, 8}},
      {RequestUserSlotNames, 10, {8, 2, 1}, {8, 2}},
      {RequestToneCapData, 11, {8, 50, 7}, {8, 50, 7}},
      {RequestToneCapWords, 12, {0, 1, 1}, {}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.flag);
    for (int i = 0; i < 3; ++i) g_TransferCursor[i].store(c.cursor[i]);
    g_SendLength = 0;
    c.builder(0);
    EXPECT_EQ(g_SendLength, 0);  // flag not raised: nothing
    RaisePendingRequest(c.flag, 1);
    c.builder(0);
    EXPECT_EQ(GetPendingRequest(c.flag), 0);
    ASSERT_EQ(g_SendLength, 1 + static_cast<int>(c.payload.size()));
    EXPECT_EQ(Bytes(g_SendFrame + 5, g_SendFrame + 5 + c.payload.size()), c.payload);
  }
}

// ---- user slots and tone captures ----------------------------------------------------

TEST_F(SyncHandlersTest, UserNameReplyOfAnotherListRestartsAtList4) {
  g_TransferCursor[0].store(3);
  g_TransferCursor[1].store(1);
  Bytes r = {0x89, 0x80, 3, 1};
  r.resize(504, 0);
  Dispatch(r);
  EXPECT_EQ(g_TransferCursor[0].load(), 4);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(GetPendingRequest(10), 1);
  EXPECT_EQ(g_Steps, 0);
  r[2] = 5;  // not the cursor's list: ignored
  RaisePendingRequest(10, 0);
  Dispatch(r);
  EXPECT_EQ(GetPendingRequest(10), 0);
}

TEST_F(SyncHandlersTest, ToneCaptureNamesAndKindsOfTheSecondPartEndTheStartup) {
  g_TransferCursor[0].store(8);
  g_TransferCursor[1].store(2);
  Bytes r = {0x89, 0x80, 8, 2};
  r.resize(504, 0);
  std::memcpy(&r[4], "Sixteen chars!!!", 16);  // slot 25 fills its field
  r[4 + 16] = 1;
  r[4 + 20 + 16] = 7;  // slot 26: not a kind
  SetToneCapSlotKind(25, 0);  // the list's kind replaces what a slot had
  SetToneCapSlotKind(26, 2);
  Dispatch(r);
  EXPECT_EQ(g_ToneCapSlotNames[25], u"26:Sixteen chars!!!");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ToneCapSlotKinds[k * 50 + 25], k == 1 ? 1 : 0) << k;
  EXPECT_EQ(ToneCapSlotKind(26), -1);
  EXPECT_EQ(g_SyncComplete.load(), 1);
  EXPECT_EQ(GetPendingRequest(12), 1);
  EXPECT_EQ(g_Steps, 1);
}

Bytes ToneCapDataReply(int list, int slot, int part, uint8_t fill) {
  Bytes r = {0x8A, 0x80, static_cast<uint8_t>(list), static_cast<uint8_t>(slot),
             static_cast<uint8_t>(part)};
  r.resize(517, fill);
  return r;
}

TEST_F(SyncHandlersTest, ToneCaptureFetchFillsTheRecordPartByPart) {
  SetUserSlotLabel(ModuleToneCap, 4, u"My Capture");
  ASSERT_TRUE(BeginCaptureFetch(5));
  ASSERT_TRUE(TakePendingRequest(11));
  for (int part = 1; part <= 8; ++part) {
    Dispatch(ToneCapDataReply(8, 5, part, static_cast<uint8_t>(part * 3)));
    if (part < 8) {
      EXPECT_TRUE(TakePendingRequest(11)) << part;
    }
  }
  const ToneCaptureRecord& rec = g_ToneCaptureRecords[4];
  EXPECT_EQ(rec.state, ToneCapturePending);
  EXPECT_EQ(ToneCaptureName(rec), u"My Capture");
  for (int part = 1; part <= 8; ++part) EXPECT_EQ(rec.data[(part - 1) * 512 + 100], part * 3);
  EXPECT_EQ(g_CaptureFetchBusy.load(), 0);
  EXPECT_FALSE(ChainWaiting(ChainCaptureFetch));
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_TransferCursor[2].load(), 1);
}

// A capture fetch whose part does not come ends by the chain's own limit,
// as every chain does: nothing more is asked, the link is free for the next
// chain, and the capture does not count as arrived. The export that waits
// for it keeps the wait cursor and tells the failure, so the link posts
// nothing and leaves the cursor up; a part that comes late changes nothing.
TEST_F(SyncHandlersTest, ACaptureFetchWhosePartIsLostEndsByTheChainsLimit) {
  static std::vector<int> waitCursor;
  waitCursor.clear();
  g_LinkHooks.setWaitCursor = [](int on) { waitCursor.push_back(on); };
  g_ChainReplyLimitMs.store(30);
  ASSERT_TRUE(BeginCaptureFetch(5));
  EXPECT_EQ(SenderSends(0x8A, true), (std::vector<Bytes>{{0x8A, 8, 5, 1}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(SenderSends(0x8A).empty());
  EXPECT_FALSE(ChainWaiting(ChainCaptureFetch));
  EXPECT_EQ(g_CaptureFetchBusy.load(), kCaptureFetchUnfinished);
  EXPECT_TRUE(g_Posts.empty());
  EXPECT_EQ(waitCursor, std::vector<int>{1});
  const ToneCaptureRecord before = g_ToneCaptureRecords[4];
  Dispatch(ToneCapDataReply(8, 5, 1, 0x5A));
  EXPECT_EQ(std::memcmp(&g_ToneCaptureRecords[4], &before, sizeof before), 0);
  EXPECT_EQ(GetPendingRequest(11), 0);
  EXPECT_TRUE(BeginFactoryReset());
  // The export gives up its wait: the flag is cleared.
  AbandonCaptureFetch();
  EXPECT_EQ(g_CaptureFetchBusy.load(), 0);
  EXPECT_TRUE(ChainWaiting(ChainFactoryReset));
}

// A reply of list 5 only ends the wait for its request. The sender never
// waits for a 0x8A of its own accord: here it was left waiting for one, as
// after a send whose wait has not run out, and the reply means it goes on
// with the cycle instead of sending that request again.
TEST_F(SyncHandlersTest, ToneCaptureReplyOfList5OnlyEndsTheWaitAndSlot51StoresNothing) {
  g_TransferCursor[0].store(5);
  g_TransferCursor[1].store(3);
  g_TransferCursor[2].store(1);
  RaisePendingRequest(11, 1);
  RequestToneCapData(0);
  ASSERT_EQ(g_SendLength, 4);
  g_SendFrame[0] = 0xAA;
  g_SendFrame[1] = 0x55;
  g_SendFrame[4] = 0x8A;
  g_SendLength = 0;
  g_SendRetries = 1;
  g_AwaitingReply.store(0x8A);
  Dispatch(ToneCapDataReply(5, 3, 1, 9));
  EXPECT_TRUE(SenderSends(0x8A).empty());  // not sent again
  EXPECT_EQ(g_TransferCursor[0].load(), 5);
  g_TransferCursor[0].store(8);
  g_TransferCursor[1].store(51);
  Dispatch(ToneCapDataReply(8, 51, 1, 9));
  EXPECT_EQ(GetPendingRequest(11), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 51);
}

// ---- small notifications --------------------------------------------------------------

TEST_F(SyncHandlersTest, SlotKindsOfThreeClearAllRows) {
  SetToneCapSlotKind(7, 1);
  Bytes n(51, 0);
  n[0] = 0x1F;
  n[1 + 7] = 3;
  Dispatch(n);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ToneCapSlotKinds[k * 50 + 7], 0);
  EXPECT_EQ(ToneCapSlotKind(8), 0);
}

TEST_F(SyncHandlersTest, PresetPartOutsideOneToFourIsRefusedAndStoresNothing) {
  for (int part : {0, 5, 255}) {
    Bytes n(516, 0x44);
    n[0] = 0x25;
    n[1] = 2;
    n[2] = 0;
    n[3] = static_cast<uint8_t>(part);
    Dispatch(n);
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{0x25, 0xE3, 2, 0, static_cast<uint8_t>(part)}}));
  }
  EXPECT_EQ(g_StagingPreset.name[0], 0);
  EXPECT_EQ(g_CurrentPresetIndex, 0);
}

Bytes PresetPartReport(int slot, int part, uint8_t fill) {
  Bytes n(516, fill);
  n[0] = 0x25;
  n[1] = static_cast<uint8_t>(slot);
  n[2] = 0;
  n[3] = static_cast<uint8_t>(part);
  return n;
}

// The unit loads a preset while the export reads the current one, before
// its first part has come: a preset change, also of the preset already
// current (a footswitch loads its slot again, dropping what was edited),
// or a preset it stored into another slot. The export ends (its failure
// message, no chain left), and the preset list follows the unit again. A
// stored preset that keeps the slot the export reads ends nothing.
struct ExportUnderAChangeCase {
  const char* name;
  std::vector<Bytes> notifications;
  bool ends;
  int current;  // the unit's current preset afterwards
};

void PrintTo(const ExportUnderAChangeCase& c, std::ostream* os) { *os << c.name; }

class ExportUnderAChangeTest : public SyncHandlersTest,
                               public ::testing::WithParamInterface<ExportUnderAChangeCase> {};

TEST_P(ExportUnderAChangeTest, ALoadOfAPresetEndsTheExportsRead) {
  const ExportUnderAChangeCase& c = GetParam();
  g_CurrentPresetIndex = 7;
  g_LinkUiRefs.presetSelectionFlags[7] = 1;
  g_LinkUiRefs.presetSelectionFlags[8] = 1;  // a second preset chosen for the export
  ASSERT_TRUE(BeginPresetExport());
  for (const Bytes& n : c.notifications) Dispatch(n);
  if (c.ends) {
    EXPECT_EQ(g_Posts, std::vector<uint32_t>{LinkMsgExportPresets});
    EXPECT_FALSE(ChainWaiting(ChainExport));
    EXPECT_EQ(g_ExportRequested.load(), 0);
    for (int s : {7, 8, 9}) EXPECT_EQ(g_LinkUiRefs.presetSelectionFlags[s], s == c.current ? 1 : 0) << s;
  } else {
    EXPECT_TRUE(g_Posts.empty());
    EXPECT_TRUE(ChainWaiting(ChainExport));
    EXPECT_EQ(g_LinkUiRefs.presetSelectionFlags[7], 1);
  }
}

std::vector<Bytes> StoredPresetReport(int slot) {
  std::vector<Bytes> parts;
  for (int part = 1; part <= 4; ++part) {
    Bytes n(516, static_cast<uint8_t>(0x30 + part));
    n[0] = 0x25;
    n[1] = static_cast<uint8_t>(slot);
    n[2] = 0;
    n[3] = static_cast<uint8_t>(part);
    parts.push_back(n);
  }
  return parts;
}

INSTANTIATE_TEST_SUITE_P(
    Notifications, ExportUnderAChangeTest,
    ::testing::Values(ExportUnderAChangeCase{"PresetChangeToAnother", {{0x0E, 9, 0}}, true, 9},
                      ExportUnderAChangeCase{"PresetChangeToTheSame", {{0x0E, 7, 0}}, true, 7},
                      ExportUnderAChangeCase{"PresetStoredInAnotherSlot", StoredPresetReport(9), true, 9},
                      ExportUnderAChangeCase{"PresetStoredInItsSlot", StoredPresetReport(7), false, 7}),
    [](const ::testing::TestParamInfo<ExportUnderAChangeCase>& info) { return std::string(info.param.name); });

TEST_F(SyncHandlersTest, StoredPresetInSlot255GoesToSlot254) {
  for (int part = 1; part <= 4; ++part) Dispatch(PresetPartReport(255, part, static_cast<uint8_t>(part)));
  EXPECT_EQ(g_CurrentPresetIndex, 254);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&g_PresetBank[254])[1536 + 100], 4);
  EXPECT_EQ(Answers().back(), (Bytes{0x25, 0x80, 255, 0, 4}));
}

// A stored preset goes into the bank and the edit copy only when its four
// parts arrived for one slot, in order; every part is answered.
TEST_F(SyncHandlersTest, AStoredPresetIsTakenOnlyWhole) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> parts;  // slot, part
    bool taken;
  };
  const Case cases[] = {
      {"whole", {{6, 1}, {6, 2}, {6, 3}, {6, 4}}, true},
      {"part 4 alone", {{6, 4}}, false},
      {"part 3 of another slot", {{6, 1}, {6, 2}, {7, 3}, {6, 4}}, false},
      {"a part left out", {{6, 1}, {6, 3}, {6, 4}}, false},
      {"started again", {{7, 1}, {7, 2}, {6, 1}, {6, 2}, {6, 3}, {6, 4}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecords();
    ResetLinkState();
    Answers();
    for (const auto& [slot, part] : c.parts) Dispatch(PresetPartReport(slot, part, static_cast<uint8_t>(0x30 + part)));
    EXPECT_EQ(Answers().size(), c.parts.size());
    const uint8_t* bank = reinterpret_cast<const uint8_t*>(&g_PresetBank[6]);
    const uint8_t* edit = reinterpret_cast<const uint8_t*>(&g_EditPreset);
    for (int part = 1; part <= 4; ++part) {
      EXPECT_EQ(bank[(part - 1) * 512 + 100], c.taken ? 0x30 + part : 0) << part;
      EXPECT_EQ(edit[(part - 1) * 512 + 100], c.taken ? 0x30 + part : 0) << part;
    }
  }
}

TEST_F(SyncHandlersTest, AssignTargetAboveVolWritesNoListPage) {
  struct Case {
    uint8_t target;
    uint8_t storedTarget;
    int pageWritten;  // the list page index written with row 35 / 10, -1: none
  };
  const Case cases[] = {{3, 3, 3}, {14, 14, 14}, {15, 0, -1}, {255, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    for (auto& row : g_AssignViewState.listPage) {
      for (uint8_t& page : row) page = 9;
    }
    Dispatch({0x26, c.target, 2, 35, 1, 1, 12, 0, 0, 0, 0});
    EXPECT_EQ(g_EditPreset.expAssign.target[0], c.storedTarget);
    EXPECT_EQ(g_DevicePreset.expAssign.target[0], c.storedTarget);
    for (int t = 0; t < kAssignTargetCount; ++t) {
      EXPECT_EQ(g_AssignViewState.listPage[0][t], t == c.pageWritten ? 3 : 9) << t;
    }
    EXPECT_EQ(g_AssignViewState.listPage[1][1], 1);
  }
}

}  // namespace
