// The record writes, the save exchange, the transfers' reply checks and the
// looper announcements, builder by builder and reply by reply on one thread.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "catalogue/carry_over.h"
#include "link/chain_flags.h"
#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/looper_transfer.h"
#include "link/request_table.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "link/link_reset.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "link/unit_picture.h"
#include "catalogue/records_reset.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Post {
  uint32_t message;
  uintptr_t w;
  intptr_t l;
  bool operator==(const Post& o) const { return message == o.message && w == o.w && l == o.l; }
};
std::vector<Post> g_Posts;

// Runs the builder of code once; the payload it prepared (code first), or
// nothing.
Bytes Build(int code) {
  const RequestEntry* entry = FindRequestEntry(code);
  EXPECT_NE(entry, nullptr);
  g_SendLength = 0;
  entry->builder(entry->arg);
  if (g_SendLength == 0) return {};
  EXPECT_EQ(FramePayloadLength(g_SendFrame), g_SendLength);
  g_SendFrame[4] = static_cast<uint8_t>(code);
  return Bytes(g_SendFrame + 4, g_SendFrame + 4 + g_SendLength);
}

// Hands a reply payload to the handler of its code, as the receiver does.
void Reply(const Bytes& payload) {
  Bytes frame = MakeFrame(payload);
  const DispatchEntry& e = g_DispatchTable[payload[0]];
  ASSERT_NE(e.handler, nullptr);
  if (DispatchLengthAccepted(e, static_cast<int>(payload.size()))) e.handler(frame.data(), e.arg);
}

void ResetRecords() {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ResetRecordsToStart();
}

class WritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mergeRowsBefore_ = g_LoadMergeRowTableHook;
    ResetLinkState();
    ResetLinkUiState();
    ResetTransferState();
    ResetLooperTransfer();
    ResetUserFileServices();
    ResetLinkHooks();
    ResetRecords();
    ResetTransferChain();
    // The chains here are driven on this thread step by step: a limit no
    // pause of a loaded machine between two steps comes near.
    g_ChainReplyLimitMs.store(60000);
    g_Posts.clear();
    g_LinkHooks.postToMainWindow = [](uint32_t m, uintptr_t w, intptr_t l) {
      g_Posts.push_back({m, w, l});
    };
    g_SyncComplete.store(1);
  }
  void TearDown() override {
    g_ChainReplyLimitMs.store(kChainReplyLimitMs);
    g_LoadMergeRowTableHook = mergeRowsBefore_;
    ResetLinkHooks();
    ResetLinkState();
    ResetTransferState();
    ResetLooperTransfer();
    ResetUserFileServices();
    ResetRecords();
    ResetTransferChain();
  }

 private:
  // A test may install its own; whatever it does, the next test finds the
  // hook as it was.
  void (*mergeRowsBefore_)() = nullptr;
};

TEST_F(WritesTest, NothingChangedSendsNothing) {
  for (const RequestEntry& e : g_RequestTable) {
    if (e.code >= 0x8F && e.code <= 0xA9) {
      EXPECT_TRUE(Build(e.code).empty()) << int(e.code);
    }
  }
}

TEST_F(WritesTest, ModuleRecordCarriesModelAndPageFromOneAndOnlyAWordMarksModified) {
  g_SelectedModule = ModuleAmp;
  ModuleRecord& r = g_EditPreset.modules[ModuleDelay - 1];
  r.model = 4;
  r.page = 1;
  g_DevicePreset.modules[ModuleDelay - 1] = r;
  for (int v : {10, 20, 30}) r.words[2] = static_cast<uint16_t>(v);  // three moves
  Bytes p = Build(0x9B);
  ASSERT_EQ(p.size(), 85u);
  EXPECT_EQ(p[2], 5);
  EXPECT_EQ(p[3], 2);
  EXPECT_EQ(p[1 + 8], 30);  // word 2 at record offset 8
  EXPECT_EQ(g_PresetModified, 1);
  EXPECT_EQ(GetPageRegister(), ModuleAmp + 1);  // the shown module's page
  EXPECT_TRUE(Build(0x9B).empty());

  g_PresetModified = 0;
  r.page = 0;
  p = Build(0x9B);
  ASSERT_EQ(p.size(), 85u);
  EXPECT_EQ(p[3], 1);
  EXPECT_EQ(g_PresetModified, 0);
}

TEST_F(WritesTest, VolumePositionAloneAndThreeWordsOverThreeTurns) {
  g_CtrlSettings.volPosition = 77;
  Bytes p = Build(0x9D);
  EXPECT_EQ(p, (Bytes{0x9D, 0, 77, 0, 0, 0}));
  EXPECT_EQ(g_EditPreset.modules[ModuleVol - 1].words[0], 77);
  EXPECT_EQ(g_DevicePreset.modules[ModuleVol - 1].words[0], 77);
  EXPECT_EQ(GetPageRegister(), 15);

  ModuleRecord& v = g_EditPreset.modules[ModuleVol - 1];
  v.words[1] = 11;
  v.words[2] = 22;
  v.words[3] = 0x133;
  EXPECT_EQ(Build(0x9D), (Bytes{0x9D, 0, 77, 11, 0, 0}));
  EXPECT_EQ(Build(0x9D), (Bytes{0x9D, 0, 77, 11, 22, 0}));
  EXPECT_EQ(Build(0x9D), (Bytes{0x9D, 0, 77, 11, 22, 0x33}));
  EXPECT_TRUE(Build(0x9D).empty());
}

TEST_F(WritesTest, EveryVolumeWriteCarriesThePositionAsWordZero) {
  // The preset's VOL word 0 and the global position apart, as a preset
  // stored with another position leaves them.
  g_CtrlSettings.volPosition = g_DeviceCtrlSettings.volPosition = 55;
  g_EditPreset.modules[ModuleVol - 1].words[1] = 9;
  EXPECT_EQ(Build(0x9D), (Bytes{0x9D, 0, 55, 9, 0, 0}));
  // The unit's VOL record holds the position as word 0 now: so do both
  // copies.
  EXPECT_EQ(g_EditPreset.modules[ModuleVol - 1].words[0], 55);
  EXPECT_EQ(g_DevicePreset.modules[ModuleVol - 1].words[0], 55);
}

// Which writes mark the preset modified: those that change what its slot
// would store, not those of the global settings alone.
TEST_F(WritesTest, AWriteMarksThePresetModifiedWhereItChangesThePreset) {
  struct Case {
    const char* what;
    int code;
    void (*edit)();
    int marked;
  };
  const Case cases[] = {
      {"the preset tempo", 0xA0, [] { g_EditPreset.tempo = 1234; }, 1},
      {"the global tempo", 0xA0, [] { g_CtrlSettings.globalTempo = 1234; }, 0},
      {"a preset CTRL colour", 0xA3, [] { g_EditPreset.ctrl.switchColour[2] = 4; }, 1},
      {"a global CTRL option", 0xA3, [] { g_CtrlSettings.switchOption[2] = 1; }, 0},
      {"a CTRL module list", 0xA7, [] { g_EditPreset.ctrl.moduleList[1][0] = ModuleAmp; }, 1},
      {"the output equaliser", 0xA2, [] { g_OutputSettings.eqGroups[0][1] = 7; }, 0},
      {"the system settings", 0xA4, [] { g_SystemSettings.general[3] = 1; }, 0},
      {"the chain", 0xA1, [] { g_EditPreset.chain.positionState[2] = 1; }, 1},
  };
  for (const Case& c : cases) {
    ResetRecords();
    g_PresetModified = 0;
    c.edit();
    EXPECT_FALSE(Build(c.code).empty()) << c.what;
    EXPECT_EQ(g_PresetModified, c.marked) << c.what;
  }
}

// A picture of the edit buffer keeps an edit of the user's not yet sent as
// the user made it: a whole word, never its low byte over the picture's high
// byte. A load keeps none.
TEST_F(WritesTest, APictureKeepsAnUnsentWordWholeAndALoadNone) {
  constexpr int kWord = 3;
  struct Case {
    PictureLoad load;
    uint16_t kept;
  };
  for (const Case& c : {Case{PictureLoad::Same, 0x0105}, Case{PictureLoad::New, 0x0200}}) {
    ResetRecords();
    g_DevicePreset.modules[ModuleComp - 1].words[kWord] = 0x0100;
    g_EditPreset.modules[ModuleComp - 1].words[kWord] = 0x0105;
    PresetRecord unit = g_DevicePreset;
    RaiseModelPageBytes(&unit);
    unit.modules[ModuleComp - 1].words[kWord] = 0x0200;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      TakeEditBufferRecord(unit, MomentOfRequest(), 1, c.load);
    }
    EXPECT_EQ(g_EditPreset.modules[ModuleComp - 1].words[kWord], c.kept);
    EXPECT_EQ(g_DevicePreset.modules[ModuleComp - 1].words[kWord], 0x0200);
  }
}

TEST_F(WritesTest, TwoCtrlBytesGoOutOnTwoTurns) {
  g_CtrlSettings.switchOption[1] = 1;
  g_EditPreset.ctrl.switchColour[6] = 5;
  Bytes first = Build(0xA3);
  ASSERT_EQ(first.size(), 41u);
  EXPECT_EQ(first[1 + 1], 2);      // global option of switch 1 in bit 1
  EXPECT_EQ(first[17 + 6], 0);     // the preset colour not yet
  Bytes second = Build(0xA3);
  ASSERT_EQ(second.size(), 41u);
  EXPECT_EQ(second[1 + 1], 2);
  EXPECT_EQ(second[17 + 6], 5);
  EXPECT_TRUE(Build(0xA3).empty());
}

TEST_F(WritesTest, PageChangePayloadsByRegisterValue) {
  g_OutputSettings.eqOutput = 2;
  g_SystemSettings.systemOutput = 1;
  g_CtrlSettings.systemSelector = 1;
  g_AssignViewState.editedPedal = 1;
  g_SelectedCtrlSwitch = 6;
  struct Case {
    int v;
    Bytes payload;  // empty: nothing sent
  } const cases[] = {
      {0, {0x8F, 0, 0, 0, 0, 0}},       {16, {0x8F, 16, 0, 0, 0, 0}},
      {56, {0x8F, 56, 0, 0, 0, 0}},     {60, {0x8F, 60, 0, 0, 0, 0}},
      {19, {0x8F, 0x13, 2, 0, 0, 0}},   {52, {0x8F, 0x13, 2, 0, 0, 0}},
      {20, {0x8F, 0x14, 1, 0, 0, 0}},   {45, {0x8F, 0x14, 2, 6, 0, 0}},
      {21, {0x8F, 0x15, 0, 0, 0, 0}},   {26, {0x8F, 0x15, 1, 0, 0, 0}},
      {28, {0x8F, 0x15, 2, 1, 0, 0}},   {30, {0x8F, 0x15, 3, 0, 0, 0}},
      {31, {0x8F, 0x15, 10, 0, 0, 0}},  {32, {0x8F, 0x15, 7, 0, 0, 0}},
      {33, {0x8F, 0x15, 9, 0, 0, 0}},   {35, {0x8F, 0x15, 6, 1, 0, 0}},
      {37, {0x8F, 0x15, 4, 0, 0, 0}},   {39, {0x8F, 0x15, 4, 3, 0, 0}},
      {40, {0x8F, 0x15, 4, 5, 0, 0}},   {42, {0x8F, 0x15, 4, 4, 0, 0}},
      {23, {0x8F, 0x17, 1, 0, 0, 0}},   {58, {0x8F, 0x17, 2, 1, 0, 0}},
      {55, {0x8F, 0x17, 3, 0, 1, 0}},   {57, {0x8F, 0x17, 3, 0, 3, 0}},
      {59, {0x8F, 0x17, 3, 1, 0, 1}},   {61, {0x8F, 0x17, 3, 1, 0, 3}},
      {17, {}}, {18, {}}, {22, {}}, {24, {}}, {25, {}}, {62, {}}, {200, {}},
  };
  for (const Case& c : cases) {
    SetPageRegister(c.v, 0);
    EXPECT_EQ(Build(0x8F), c.payload) << c.v;
    EXPECT_FALSE(PageRegisterChanged()) << c.v;  // counts as sent either way
  }
}

TEST_F(WritesTest, PageChangeSwitchesToneCapOffUnlessItsPageOrWordSix) {
  struct Case {
    int v;
    uint16_t word6;
    uint8_t enabledAfter;
  } const cases[] = {{3, 0, 0}, {22, 0, 0}, {10, 0, 1}, {3, 1, 1}};
  for (const Case& c : cases) {
    for (PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
      p->chain.moduleAt[4] = ModuleToneCap;
      p->chain.positionState[4] = 1;
      p->modules[ModuleToneCap - 1].enabled = 1;
      p->modules[ModuleToneCap - 1].words[6] = c.word6;
    }
    SetPageRegister(c.v, 0);
    Build(0x8F);
    for (PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
      EXPECT_EQ(p->modules[ModuleToneCap - 1].enabled, c.enabledAfter) << c.v;
      EXPECT_EQ(p->chain.positionState[4], c.enabledAfter) << c.v;
    }
  }
}

TEST_F(WritesTest, MergeCellsWaitForSyncThenGoOneCellPerTurn) {
  g_SyncComplete.store(0);
  g_MergeStore.current.Cell(1, 0)->value[0] = 5;
  g_MergeStore.current.Cell(1, 2)->flags = 3;
  g_MergeStore.current.Cell(4, 1)->value[3] = 9;
  EXPECT_TRUE(Build(0xA9).empty());
  g_SyncComplete.store(1);
  Bytes a = Build(0xA9);
  Bytes b = Build(0xA9);
  Bytes c = Build(0xA9);
  ASSERT_EQ(a.size(), 13u);
  EXPECT_EQ((Bytes{a[1], a[2], a[11]}), (Bytes{1, 2, 3}));  // highest column of the lowest row
  EXPECT_EQ((Bytes{b[1], b[2], b[3]}), (Bytes{1, 0, 5}));
  EXPECT_EQ((Bytes{c[1], c[2], c[9]}), (Bytes{4, 1, 9}));
  EXPECT_TRUE(Build(0xA9).empty());
}

TEST_F(WritesTest, ToneCapRecordCarriesTheSlotNameInTwentyBytes) {
  SetUserSlotLabel(ModuleToneCap, 6, u"A Name Of Twenty-Two C");
  g_EditPreset.modules[ModuleToneCap - 1].model = 6;
  g_EditPreset.modules[ModuleToneCap - 1].enabled = 1;
  g_EditPreset.modules[ModuleToneCap - 1].words[15] = 0x1234;
  Bytes p = Build(0x98);
  ASSERT_EQ(p.size(), 55u);
  EXPECT_EQ(std::string(p.begin() + 1, p.begin() + 21), "A Name Of Twenty-Two");
  EXPECT_EQ(p[21], 1);
  EXPECT_EQ(p[22], 7);
  EXPECT_EQ(p[53], 0x34);
  EXPECT_EQ(p[54], 0x12);
  EXPECT_EQ(GetPageRegister(), 10);
  // Flag 19 sends it again unchanged, with a short name zero-filled.
  SetUserSlotLabel(ModuleToneCap, 6, u"Short");
  RaisePendingRequest(19, 1);
  p = Build(0x98);
  ASSERT_EQ(p.size(), 55u);
  EXPECT_EQ(Bytes(p.begin() + 1, p.begin() + 21), (Bytes{'S', 'h', 'o', 'r', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

Bytes SaveReply(int slot, int part, uint8_t fill) {
  Bytes r = {0xA5, 0x80, static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(part), 0, 0, 0};
  r.resize(520, fill);
  return r;
}

// The save's replies must name its slot and the part asked for; the bank
// slot changes only with the fourth part. A record stored unlike the one
// saved (as here) leaves the edit copy and the slot's MERGE data to be
// read back from the unit.
TEST_F(WritesTest, SaveRepliesForAnotherSlotOrPartChangeNothing) {
  SetPresetName(&g_EditPreset, u"Name");
  static std::vector<int> waitCursor;
  waitCursor.clear();
  g_LinkHooks.setWaitCursor = [](int on) { waitCursor.push_back(on); };
  ASSERT_TRUE(BeginPresetSave(7));
  Bytes request = Build(0xA5);
  Bytes expected = {0xA5, 7, 0, 1, 'N', 'a', 'm', 'e'};
  expected.resize(19, 0);
  EXPECT_EQ(request, expected);
  g_AwaitingReply.store(1);
  for (const Bytes& wrong : {SaveReply(8, 1, 0x11), SaveReply(7, 2, 0x11)}) {
    Reply(wrong);
    EXPECT_EQ(g_AwaitingReply.load(), 1);
    EXPECT_EQ(g_TransferCursor[1].load(), 1);
  }
  Bytes badStatus = SaveReply(7, 1, 0x11);
  badStatus[1] = 0xE3;
  Reply(badStatus);
  EXPECT_EQ(g_AwaitingReply.load(), 1);
  const PresetRecord bankBefore = g_PresetBank[7];
  const PresetRecord editBefore = g_EditPreset;
  for (int part = 1; part <= 3; ++part) {
    Reply(SaveReply(7, part, static_cast<uint8_t>(0x10 + part)));
    EXPECT_EQ(g_AwaitingReply.load(), 0);
    EXPECT_EQ(g_TransferCursor[1].load(), part + 1);
    EXPECT_EQ(GetPendingRequest(16), 1);
    ASSERT_EQ(Build(0xA5).size(), 19u);
    g_AwaitingReply.store(1);
    EXPECT_EQ(std::memcmp(&g_PresetBank[7], &bankBefore, sizeof bankBefore), 0) << part;
    EXPECT_EQ(std::memcmp(&g_EditPreset, &editBefore, sizeof editBefore), 0) << part;
  }
  Reply(SaveReply(7, 4, 0x14));
  const uint8_t* bank = reinterpret_cast<const uint8_t*>(&g_PresetBank[7]);
  for (int part = 1; part <= 4; ++part) EXPECT_EQ(bank[(part - 1) * 512 + 100], 0x10 + part);
  EXPECT_EQ(g_PresetBank[7].name[15], 0);
  // The save goes on as the read of slot 7's MERGE parts (0x88, from
  // part 5), the wait cursor still up and the edit copy as it was.
  EXPECT_FALSE(ChainWaiting(ChainSave));
  EXPECT_TRUE(ChainWaiting(ChainSlotRead));
  EXPECT_EQ(std::memcmp(&g_EditPreset, &editBefore, sizeof editBefore), 0);
  EXPECT_EQ(waitCursor, (std::vector<int>{1}));
  EXPECT_EQ(g_TransferCursor[0].load(), 7);
  EXPECT_EQ(g_TransferCursor[1].load(), 5);
  EXPECT_EQ(GetPendingRequest(kBankReadFlag), 1);
}

TEST_F(WritesTest, ANewSaveStartsAtPartOneAfterAnUnansweredOne) {
  ASSERT_TRUE(BeginPresetSave(4));
  ASSERT_EQ(Build(0xA5).size(), 19u);
  Reply(SaveReply(4, 1, 0x22));
  Reply(SaveReply(4, 2, 0x22));
  ASSERT_EQ(g_TransferCursor[1].load(), 3);
  EndChainFailed(ChainSave);  // the unit stopped answering at part 3
  // The unit may have stored: the slot is read once the link is free.
  EXPECT_EQ(g_Posts, (std::vector<Post>{{LinkMsgChainFailed, ChainSave, kChainTimedOut},
                                        {LinkMsgOwnReadWanted, 0, 0}}));
  EXPECT_EQ(g_PresetBank[4].name[0], 0);
  ASSERT_TRUE(BeginPresetSave(4));
  Bytes request = Build(0xA5);
  ASSERT_EQ(request.size(), 19u);
  EXPECT_EQ(request[3], 1);
  // The reply of part 1 asks for part 2.
  Reply(SaveReply(4, 1, 0x22));
  request = Build(0xA5);
  ASSERT_EQ(request.size(), 19u);
  EXPECT_EQ(request[3], 2);
}

TEST_F(WritesTest, NoSaveWithoutAChosenSlotOrItsStarter) {
  EXPECT_FALSE(BeginPresetSave(g_SaveTargetSlot.load()));  // still 255
  EXPECT_EQ(GetPendingRequest(16), 0);
  g_TransferCursor[0].store(7);
  RaisePendingRequest(16, 1);  // raised without the starter
  EXPECT_TRUE(Build(0xA5).empty());
}

TEST_F(WritesTest, UploadAcknowledgementsMustMatchEveryField) {
  g_UploadKind.store(UploadDs);
  g_UploadFileCount.store(1);
  g_UserSlotNumber.store(33);
  ASSERT_TRUE(BeginUserFileUpload());
  ASSERT_EQ(Build(0xB1).size(), 355u);
  const Bytes good = {0xB1, 0x80, UploadDs, 1, 33, 4, 1};
  for (int field = 1; field <= 6; ++field) {
    Bytes wrong = good;
    wrong[field] ^= 0x40;
    Reply(wrong);
    EXPECT_EQ(g_TransferCursor[1].load(), 1) << field;
    EXPECT_EQ(GetPendingRequest(18), 0) << field;
  }
  Reply(good);
  EXPECT_EQ(g_TransferCursor[1].load(), 2);
  EXPECT_EQ(GetPendingRequest(18), 1);
}

TEST_F(WritesTest, UploadLabelsOnlyForTheKindsSlots) {
  // An IR upload aimed below the IR slots: the factory cabinet keeps its
  // label and the batch ends.
  const std::u16string factory = g_CabModelNames[42];
  std::memcpy(g_UploadFileTitle, "Room", 5);
  g_UploadKind.store(UploadIr);
  g_UploadFileCount.store(2);
  g_UserSlotNumber.store(43);
  ASSERT_TRUE(BeginUserFileUpload());
  g_TransferCursor[1].store(16);
  Reply({0xB1, 0x80, UploadIr, 2, 43, 16, 16});
  EXPECT_EQ(g_CabModelNames[42], factory);
  EXPECT_EQ(g_Posts, (std::vector<Post>{{LinkMsgUserFileResult, 0, 0}}));
}

// The clear and its reply name the slot the starter was given, whatever
// module is selected when the request is built or the reply arrives.
TEST_F(WritesTest, ClearSlotReplyNamesOnlyTheSlotItWasSentFor) {
  static std::vector<int> waitCursor;
  waitCursor.clear();
  g_LinkHooks.setWaitCursor = [](int on) { waitCursor.push_back(on); };
  g_SelectedModule = ModuleDsOd;
  ASSERT_TRUE(BeginClearUserSlot(ModuleDsOd, 33));
  g_SelectedModule = ModuleAmp;  // a page change before the request
  EXPECT_EQ(Build(0xC1), (Bytes{0xC1, 4, 33}));
  SetUserSlotLabel(ModuleDsOd, 32, u"Mine");
  g_AwaitingReply.store(1);
  for (const Bytes& wrong : {Bytes{0xC1, 0x80, 4, 34}, Bytes{0xC1, 0x80, 5, 33}, Bytes{0xC1, 0xE1, 4, 33}}) {
    Reply(wrong);
    EXPECT_EQ(g_AwaitingReply.load(), 1);
    EXPECT_EQ(g_DriveModelNames[32], u"33:Mine");
  }
  g_SelectedModule = ModuleCab;  // and another before the reply
  Reply({0xC1, 0x80, 4, 33});
  EXPECT_EQ(g_AwaitingReply.load(), 0);
  EXPECT_EQ(g_DriveModelNames[32], u"33:Empty");
  EXPECT_FALSE(ChainWaiting(ChainClearSlot));
  EXPECT_EQ(waitCursor, (std::vector<int>{1, 0}));
  // A late repeat of the reply changes nothing more.
  SetUserSlotLabel(ModuleDsOd, 32, u"New");
  Reply({0xC1, 0x80, 4, 33});
  EXPECT_EQ(g_DriveModelNames[32], u"33:New");
}

TEST_F(WritesTest, BulkAcknowledgementsOutsideARunningChainAreIgnored) {
  g_TransferSlotList[0] = 9;
  g_TransferSlotCount.store(1);
  Reply({0xB0, 0x80, 9, 0, 1});
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  BeginBulkTransfer();
  Bytes chunk = Build(0xB0);
  ASSERT_EQ(chunk.size(), 520u);
  EXPECT_EQ(chunk[6], 85);
  for (const Bytes& wrong : {Bytes{0xB0, 0x80, 8, 0, 1}, Bytes{0xB0, 0x80, 9, 0, 2},
                             Bytes{0xB0, 0xE1, 9, 0, 1}}) {
    Reply(wrong);
    EXPECT_EQ(g_TransferCursor[1].load(), 1);
  }
  Reply({0xB0, 0x80, 9, 0, 1});
  EXPECT_EQ(g_TransferCursor[1].load(), 2);
  EXPECT_EQ(GetPendingRequest(15), 1);
}

// A chunk or part that cannot be built ends its chain the way a time-out
// does: nothing sent, the cursor back to its start, the arrow back and the
// failure message posted, so the wait cursor never stays without a notice.
struct UnbuildableCase {
  const char* name;
  void (*prepare)();
  int code;
  int flag;
  Post failure;
};

const UnbuildableCase kUnbuildable[] = {
    {"BulkWithoutASlotCount",
     [] {
       g_TransferSlotCount.store(0);
       BeginBulkTransfer();
     },
     0xB0, 15, {LinkMsgBulkDone, 0, kChainTimedOut}},
    {"BulkSlotEntryNamingNoPreset",
     [] {
       g_TransferSlotList[0] = 255;
       g_TransferSlotCount.store(1);
       BeginBulkTransfer();
     },
     0xB0, 15, {LinkMsgBulkDone, 0, kChainTimedOut}},
    {"BulkChunkPastTheLast",
     [] {
       g_TransferSlotList[0] = 9;
       g_TransferSlotCount.store(1);
       BeginBulkTransfer();
       g_TransferCursor[1].store(18);
     },
     0xB0, 15, {LinkMsgBulkDone, 0, kChainTimedOut}},
    {"UploadOfAnUnknownKind",
     [] {
       g_UploadKind.store(7);
       g_UploadFileCount.store(1);
       BeginUserFileUpload();
     },
     0xB1, 18, {LinkMsgUserFileResult, 0, kChainTimedOut}},
    {"UploadPartPastTheLast",
     [] {
       g_UploadKind.store(UploadNr);
       g_UploadFileCount.store(1);
       BeginUserFileUpload();
       g_TransferCursor[1].store(5);
     },
     0xB1, 18, {LinkMsgUserFileResult, 1, kChainTimedOut}},
    {"SavePartPastTheLast",
     [] {
       BeginPresetSave(7);
       g_TransferCursor[1].store(5);
     },
     0xA5, 16, {LinkMsgChainFailed, ChainSave, kChainTimedOut}},
};

void PrintTo(const UnbuildableCase& c, std::ostream* os) { *os << c.name; }

class UnbuildableChunkTest : public WritesTest, public ::testing::WithParamInterface<UnbuildableCase> {};

std::vector<int> g_WaitCursorCalls;

TEST_P(UnbuildableChunkTest, EndsItsChainWithTheFailure) {
  const UnbuildableCase& c = GetParam();
  g_WaitCursorCalls.clear();
  g_LinkHooks.setWaitCursor = [](int on) { g_WaitCursorCalls.push_back(on); };
  c.prepare();
  EXPECT_TRUE(Build(c.code).empty());
  EXPECT_EQ(GetPendingRequest(c.flag), 0);
  EXPECT_EQ(g_Posts, std::vector<Post>{c.failure});
  ASSERT_FALSE(g_WaitCursorCalls.empty());
  EXPECT_EQ(g_WaitCursorCalls.back(), 0);
  EXPECT_EQ(g_TransferCursor[0].load(), 0);
  EXPECT_EQ(g_TransferCursor[1].load(), 1);
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
}

INSTANTIATE_TEST_SUITE_P(Chains, UnbuildableChunkTest, ::testing::ValuesIn(kUnbuildable),
                         [](const ::testing::TestParamInfo<UnbuildableCase>& info) {
                           return std::string(info.param.name);
                         });

// The sender's time-out of a chain and the receiver's last reply of it can
// meet: the time-out ends the chain while the reply's handler is under way
// (here, from the hook the handler calls under the state lock). The chain
// ends with the one notice of its time-out, not with a success after it.
struct TimeOutMeetsReplyCase {
  const char* name;
  int kind;
  Post failure;
};

const TimeOutMeetsReplyCase kTimeOutMeetsReply[] = {
    {"ImportOfOnePreset", ChainBulk, {LinkMsgBulkDone, 0, kChainTimedOut}},
    {"ExportRead", ChainExport, {LinkMsgExportPresets, 0, kChainTimedOut}},
};

void PrintTo(const TimeOutMeetsReplyCase& c, std::ostream* os) { *os << c.name; }

class TimeOutMeetsLastReplyTest : public WritesTest,
                                  public ::testing::WithParamInterface<TimeOutMeetsReplyCase> {};

int g_EndingKind = ChainNone;

TEST_P(TimeOutMeetsLastReplyTest, TheChainSaysOneThing) {
  const TimeOutMeetsReplyCase& c = GetParam();
  g_EndingKind = ChainNone;
  // Both hooks run under the state lock in the handlers of the last reply
  // (the fixture puts them back).
  g_LoadMergeRowTableHook = [] { EndChainFailed(g_EndingKind); };
  g_LinkHooks.syncToneCapState = [](uint8_t) { EndChainFailed(g_EndingKind); };
  if (c.kind == ChainBulk) {
    g_TransferSlotList[0] = 5;
    g_TransferSlotCount.store(1);
    ASSERT_TRUE(BeginBulkTransfer());
    for (int chunk = 1; chunk <= 8; ++chunk) {
      ASSERT_EQ(Build(0xB0).size(), 520u) << chunk;
      if (chunk == 8) g_EndingKind = ChainBulk;
      Reply({0xB0, 0x80, 5, 0, static_cast<uint8_t>(chunk)});
    }
  } else {
    ASSERT_TRUE(BeginPresetExport());
    for (int part = 1; part <= 4; ++part) {
      ASSERT_EQ(Build(0x87), (Bytes{0x87, static_cast<uint8_t>(part)}));
      if (part == 4) g_EndingKind = ChainExport;
      Bytes reply = {0x87, 0x80, 7, 0, static_cast<uint8_t>(part)};
      reply.resize(517, static_cast<uint8_t>(part));
      Reply(reply);
    }
  }
  // (The link's ask for a read of its own, where the time-out left what
  // the chain wrote unknown, is no notice.)
  std::vector<Post> notices;
  for (const Post& p : g_Posts) {
    if (p.message != LinkMsgOwnReadWanted) notices.push_back(p);
  }
  EXPECT_EQ(notices, std::vector<Post>{c.failure});
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
  EXPECT_EQ(g_ExportRequested.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Chains, TimeOutMeetsLastReplyTest, ::testing::ValuesIn(kTimeOutMeetsReply),
                         [](const ::testing::TestParamInfo<TimeOutMeetsReplyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(WritesTest, LooperAnnouncementsCountChunksAndRemainder) {
  struct Case {
    uint32_t size;
    Bytes payload;
  } const cases[] = {
      {49152, {0xFD, 0x00, 0xC0, 0x00, 0x00, 2, 0, 0, 0, 0, 0, 1}},
      {49153, {0xFD, 0x01, 0xC0, 0x00, 0x00, 3, 0, 0, 0, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    g_LooperUploadSize.store(c.size);
    ASSERT_TRUE(BeginLooperUpload());
    EXPECT_EQ(Build(0xFD), c.payload) << c.size;
    ResetTransferChain();
  }
  EXPECT_EQ(g_LooperUploadSequence.load(), 3);
}

// A declining reply ends the chain with the wait cursor back (before its
// notice, if any); another status is no answer and the chain waits on.
TEST_F(WritesTest, LooperUploadRepliesByStatus) {
  struct Case {
    uint8_t status;
    int awaitingAfter;
    uint8_t sequenceAfter;
    std::vector<Post> posts;
    bool ends;
  } const cases[] = {
      {0x91, 0, 1, {{LinkMsgLooperNotice, 1, 145}}, true},
      {0x92, 0, 5, {{LinkMsgLooperNotice, 1, 146}}, true},
      {0x93, 0, 5, {}, true},
      {0x55, 1, 5, {}, false},
  };
  static std::vector<int> waitCursor;
  g_LinkHooks.setWaitCursor = [](int on) { waitCursor.push_back(on); };
  for (const Case& c : cases) {
    g_Posts.clear();
    waitCursor.clear();
    g_LooperUploadSequence.store(4);
    ASSERT_TRUE(BeginLooperUpload());
    ASSERT_FALSE(Build(0xFD).empty());  // the announcement the reply answers
    g_AwaitingReply.store(1);
    Reply({0xFD, c.status});
    EXPECT_EQ(g_AwaitingReply.load(), c.awaitingAfter) << int(c.status);
    EXPECT_EQ(g_LooperUploadSequence.load(), c.sequenceAfter) << int(c.status);
    EXPECT_EQ(g_Posts, c.posts) << int(c.status);
    EXPECT_EQ(g_SendPaused.load(), 0);
    EXPECT_EQ(waitCursor, c.ends ? std::vector<int>({1, 0}) : std::vector<int>({1})) << int(c.status);
    EXPECT_EQ(g_ActiveChain.load(), c.ends ? ChainNone : ChainLooperUpload) << int(c.status);
    ResetLooperTransfer();
    ResetTransferChain();
  }
}

// A reply is taken once, as the answer to the announcement or request just
// sent: the same reply again, or one with nothing sent, changes nothing.
TEST_F(WritesTest, LooperRepliesWithoutTheirRequestChangeNothing) {
  struct Case {
    const char* what;
    int flag;  // the request sent first (0: none)
    int code;
    Bytes reply;
  } const cases[] = {
      {"upload notice, nothing announced", 0, 0xFD, {0xFD, 0x91}},
      {"upload notice repeated", 20, 0xFD, {0xFD, 0x92}},
      {"upload accepted, nothing announced", 0, 0xFD, {0xFD, 0x80}},
      {"download notice, nothing asked", 0, 0xFE, {0xFE, 0x93}},
      {"download notice repeated", 21, 0xFE, {0xFE, 0x91}},
      {"download accepted, nothing asked", 0, 0xFE, {0xFE, 0x80, 0x10, 0x27, 0, 0, 1, 0, 0, 0, 0x10, 0x27, 0}},
  };
  static int headers = 0;
  g_UserFileServices.wavWriteHeader = [](int, int, int, int, uint32_t) { return ++headers > 0; };
  for (const Case& c : cases) {
    headers = 0;
    ResetLooperTransfer();
    ResetTransferChain();
    if (c.flag != 0) {
      ASSERT_TRUE(c.flag == 20 ? BeginLooperUpload() : BeginLooperDownload()) << c.what;
      ASSERT_FALSE(Build(c.code).empty()) << c.what;
      Reply(c.reply);  // the answer
    }
    g_Posts.clear();
    g_LooperUploadSequence.store(5);
    g_AwaitingReply.store(1);
    Reply(c.reply);
    EXPECT_TRUE(g_Posts.empty()) << c.what;
    EXPECT_EQ(g_AwaitingReply.load(), 1) << c.what;
    EXPECT_EQ(g_LooperUploadSequence.load(), 5) << c.what;
    EXPECT_EQ(headers, 0) << c.what;
    EXPECT_EQ(g_SendPaused.load(), 0) << c.what;
    EXPECT_FALSE(LooperUploadRunning()) << c.what;
    EXPECT_FALSE(LooperDownloadRunning()) << c.what;
  }
}

TEST_F(WritesTest, DecliningAnotherImportResetsTheSequenceAndClosesTheFile) {
  static int closes = 0;
  closes = 0;
  g_UserFileServices.wavCloseFiles = [] { ++closes; };
  g_LooperUploadSequence.store(4);
  CancelLooperUpload();
  EXPECT_EQ(g_LooperUploadSequence.load(), 1);
  EXPECT_EQ(closes, 1);
}

TEST_F(WritesTest, LooperDownloadRepliesByStatusAndLength) {
  ASSERT_TRUE(BeginLooperDownload());
  EXPECT_EQ(Build(0xFE), Bytes{0xFE});
  g_AwaitingReply.store(1);
  Reply({0xFE, 0x80});
  EXPECT_EQ(g_AwaitingReply.load(), 1);
  Reply({0xFE, 0x93});
  EXPECT_EQ(g_Posts, (std::vector<Post>{{LinkMsgLooperNotice, 0, 147}}));
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
  // The header cannot be written: no download runs, and the failure is said.
  g_Posts.clear();
  ASSERT_TRUE(BeginLooperDownload());
  EXPECT_EQ(Build(0xFE), Bytes{0xFE});
  Reply({0xFE, 0x80, 0x10, 0x27, 0, 0, 1, 0, 0, 0, 0x10, 0x27, 0});
  EXPECT_FALSE(LooperDownloadRunning());
  EXPECT_EQ(g_LooperUploadSize.load(), 10000u);
  EXPECT_EQ(g_Posts, (std::vector<Post>{{LinkMsgLooperNotice, 0, kLooperExportFailed}}));
  EXPECT_EQ(g_ActiveChain.load(), ChainNone);
  // The prepare request's acceptance asks for the download.
  Reply({0xFF, 0x80});
  EXPECT_EQ(GetPendingRequest(21), 1);
}

TEST_F(WritesTest, DownloadDataFramesCutAtEveryLengthStoreNothing) {
  g_UserFileServices.wavWriteHeader = [](int, int, int, int, uint32_t) { return true; };
  ASSERT_TRUE(BeginLooperDownload());
  ASSERT_EQ(Build(0xFE), Bytes{0xFE});
  Reply({0xFE, 0x80, 0x00, 0x04, 0, 0, 1, 0, 0, 0, 0x00, 0x04, 0});  // 1024 bytes
  ASSERT_TRUE(LooperDownloadRunning());
  Bytes frame = {0xF1, 1, 0, 0, 2, 0x00, 0x02, 0};
  frame.resize(8 + 512, 0x5A);
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    Bytes shorter(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut));
    Reply(shorter);
    EXPECT_TRUE(g_LooperDataBuffer.empty()) << cut;
  }
  Reply(frame);
  EXPECT_EQ(g_LooperDataBuffer.size(), 512u);
  Bytes third = frame;
  third[3] = 1;
  third[1] = 2;  // a frame of chunk 2 while chunk 1 is incomplete
  Reply(third);
  EXPECT_TRUE(g_LooperDataBuffer.empty());
  EXPECT_TRUE(LooperDownloadRunning());
}

TEST_F(WritesTest, SlotFlagListIsLaidOutButNotSent) {
  g_SlotFlagList = {3, 200};
  g_PresetBank[200].modules[ModuleToneCap - 1].words[5] = 0x102;
  RaisePendingRequest(24, 1);
  EXPECT_TRUE(Build(0xB2).empty());
  EXPECT_EQ((Bytes{g_SendFrame[5], g_SendFrame[6], g_SendFrame[7], g_SendFrame[8]}), (Bytes{3, 0, 200, 2}));
  EXPECT_TRUE(g_SlotFlagList.empty());
}

TEST_F(WritesTest, SlotFlagEntryBeyondTheBankIsSkipped) {
  g_SlotFlagList = {255, 7};
  g_PresetBank[7].modules[ModuleToneCap - 1].words[5] = 2;
  RaisePendingRequest(24, 1);
  EXPECT_TRUE(Build(0xB2).empty());
  EXPECT_EQ((Bytes{g_SendFrame[5], g_SendFrame[6]}), (Bytes{7, 2}));
  EXPECT_TRUE(g_SlotFlagList.empty());
}

}  // namespace
