/*
 * Presses on open drop-down lists and on the import overlays, checked through the whole path from
 * OnMainLButtonDown to the records, views and raised transfers. A test opens a list by setting
 * g_OpenView, presses a row or the scroll strip, and then reads the stored value and whether the
 * view closed. Row numbers are counted from 0, while the user slot of an import is stored counted
 * from 1. The import tests also replace the hook that supplies the capture, and set it again after
 * each SetUp that precedes a copy.
 */
#include <cstring>
#include <thread>

#include "catalogue/carry_over.h"
#include "catalogue/state_mutex.h"
#include "input/input_test_fixture.h"
#include "input/press_steps.h"
#include "link/crc16.h"

namespace {

// A y near the middle of visible row r, rows being 23 pixels high: row 3 is 3 * 23 + 12 = 81
// pixels below the list's top.
int RowY(const DropDownList& l, int r) { return l.top + 23 * r + 12; }

TEST_F(InputTest, ModelListStripStepsTowardThePointer) {
  struct Case {
    int y;
    int enabled;
    int first;
  } cases[] = {{195, 1, 0}, {300, 1, 1}, {700, 1, 1}, {300, 0, 0}};
  // The strip measures from y 195.5, so 195 lies just above the start and does not step. 300 and
  // 700 both step exactly one row, since a press never jumps to the pointer. With the scrollbar
  // disabled the press is still taken, but neither the row nor the thumb flag changes.
  for (const Case& c : cases) {
    SetUp();
    g_SelectedModule = ModuleFxA;
    g_OpenView = 12;
    g_ListScroll = 0;
    g_ListScrollbarEnabled = c.enabled;
    OnMainLButtonDown(705, c.y);
    EXPECT_EQ(g_ListScrollMemory[0], c.first) << c.y;
    EXPECT_EQ(g_ListThumbPressed[0], c.enabled) << c.y;
    EXPECT_EQ(g_OpenView, 12) << c.y;  // the strip leaves the list open
    EXPECT_TRUE(g_PlacedBoxes.empty());
  }
}

TEST_F(InputTest, ModelPickCarriesOverAndResyncs) {
  static int syncs = 0;
  static int syncedModel = -1;
  syncs = 0;
  // Static because g_PageHooks keeps only a pointer to the array, which must stay valid after this
  // test returns. The counters are static so that the captureless handlers can reach them.
  static PanelModelHandler handlers[15] = {};
  for (PanelModelHandler& h : handlers) h = [](uint8_t m) { ++syncs; syncedModel = m; };
  g_PageHooks.panelSyncHandlers = handlers;
  g_SelectedModule = ModuleComp;
  g_OpenView = 12;
  const DropDownList& list = g_DropDownLists[ModuleComp - 1];
  OnMainLButtonDown(list.left + 20, RowY(list, 3));
  EXPECT_EQ(Record(ModuleComp).model, 3);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(syncedModel, 3);
  EXPECT_EQ(g_SyncedModel, 3);
  // The same model again: no re-sync while the synced model matches.
  g_OpenView = 12;
  OnMainLButtonDown(list.left + 20, RowY(list, 3));
  EXPECT_EQ(syncs, 1);
  // The re-sync compares the picked model with g_SyncedModel, not with the record's old model.
  // Spoiling g_SyncedModel therefore brings a second sync although the record still holds 3.
  g_SyncedModel = 0xFF;
  g_OpenView = 12;
  OnMainLButtonDown(list.left + 20, RowY(list, 3));
  EXPECT_EQ(syncs, 2);
}

// Whether another thread finds g_StateMutex taken right now.
bool StateLockHeld() {
  // The probe needs its own thread: on a thread that already holds the lock, try_lock gives no
  // reliable answer, as it may succeed or be undefined depending on the mutex.
  bool held = false;
  std::thread probe([&held] {
    if (g_StateMutex.try_lock()) {
      g_StateMutex.unlock();
    } else {
      held = true;
    }
  });
  // The join must come before the read, because the probe writes held through a reference to this
  // frame.
  probe.join();
  return held;
}

TEST_F(InputTest, ModelCarryOverRunsUnderTheStateLock) {
  static int calls = 0;
  static int unlocked = 0;
  // The hook is a global, so the old one is put back at the end for whatever runs later.
  void (*const saved)() = g_LoadMergeRowTableHook;
  g_LoadMergeRowTableHook = [] {
    ++calls;
    if (!StateLockHeld()) ++unlocked;
  };
  calls = 0;
  unlocked = 0;
  // COMP from model 0 to every other model: the MERGE row is rebuilt for
  // each parameter the new model does not share with the old one.
  const DropDownList& list = g_DropDownLists[ModuleComp - 1];
  // Starts at row 1 and resets the model to 0 on each pass, because the carry-over runs only when
  // the picked model differs from the old one.
  for (int row = 1; row < 10; ++row) {
    g_SelectedModule = ModuleComp;
    Record(ModuleComp).model = 0;
    g_OpenView = 12;
    OnMainLButtonDown(list.left + 20, RowY(list, row));
    EXPECT_EQ(Record(ModuleComp).model, row);
  }
  g_LoadMergeRowTableHook = saved;
  // Without this check the next one would also pass if the hook had never run.
  EXPECT_GT(calls, 0);
  EXPECT_EQ(unlocked, 0);
}

TEST_F(InputTest, PressOutsideAnOpenListGoesOnToTheGeneralPart) {
  g_OpenView = 12;
  OnMainLButtonDown(900, 55);  // export
  EXPECT_EQ(g_OpenView, 3);
  EXPECT_TRUE(Raised(8));

  SetUp();
  g_SelectedModule = ModuleWah;
  Record(ModuleWah).model = 6;
  g_OpenView = 113;
  const DropDownList& list = g_DropDownLists[27];
  // List 27 belongs to button 113. The pick stores the row number itself in the word and closes
  // the view, and the press goes no further, so nothing is raised.
  OnMainLButtonDown(list.left + 20, RowY(list, 2));
  EXPECT_EQ(Record(ModuleWah).words[4], 2);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_FALSE(Raised(8));
  g_OpenView = 113;
  // Nothing lies under this point, yet the press still closes the open list.
  OnMainLButtonDown(30, 300);
  EXPECT_EQ(g_OpenView, 0);
}

TEST_F(InputTest, ListButtonAdjustments) {
  g_SelectedModule = ModuleFxA;
  Record(ModuleFxA).model = 23;
  Record(ModuleFxA).words[3] = 5;
  g_OpenView = 116;
  // The press misses the list, but the word is cut from 5 to 1 before the hit is tested, so the
  // limit applies all the same.
  OnMainLButtonDown(30, 300);
  EXPECT_EQ(Record(ModuleFxA).words[3], 1);

  SetUp();
  g_SelectedModule = ModuleSynth;
  g_PanelPages[10] = 0;
  Record(ModuleSynth).words[4] = 1;
  Record(ModuleSynth).words[6] = 5000;
  g_OpenView = 101;
  const DropDownList& list = g_DropDownLists[17];
  // Row 1 sets the mode word to 1, whose limit is 100, so the value word beside it drops from 5000
  // to 100 in the same press.
  OnMainLButtonDown(list.left + 20, RowY(list, 1));
  EXPECT_EQ(Record(ModuleSynth).words[5], 1);
  EXPECT_EQ(Record(ModuleSynth).words[6], 100);
  EXPECT_EQ(g_OpenView, 0);

  // SYNTH on its common page, or on a page byte beyond it that names no
  // voice: no list takes the press.
  for (int page : {3, 4, 9, -1}) {
    // Only pages 0 to 2 name a voice. The press is aimed at a real row, so an unchanged word and
    // clicked flag show that the page stopped it.
    SetUp();
    g_SelectedModule = ModuleSynth;
    g_PanelPages[10] = page;
    g_OpenView = 100;
    const DropDownList& wave = g_DropDownLists[16];
    OnMainLButtonDown(wave.left + 20, RowY(wave, 2));
    EXPECT_EQ(Record(ModuleSynth).words[0], 0) << page;
    const int clicked = wave.clicked;
    EXPECT_EQ(clicked, 0) << page;
  }
}

TEST_F(InputTest, ListOfEveryButton) {
  // -1 means that the button opens no list.
  struct Case {
    int id, list;
  } cases[] = {{52, 14},   {53, 15},   {100, 16},  {109, 25},  {112, 26},  {147, 61},
               {321, 65},  {322, 66},  {372, 69},  {385, 82},  {390, 84},  {399, 68},
               {2021, 109}, {2034, 122}, {110, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(ListOfButton(c.id), c.list) << c.id;
  // Button 323 depends on two inputs: CAB's model chooses between the pairs 67/123 and 85/124, and
  // the switch state chooses within the pair. All four combinations are tried.
  Record(ModuleCab).model = 10;
  g_DelayReverbSwitchState = 0;
  EXPECT_EQ(ListOfButton(323), 67);
  g_DelayReverbSwitchState = 2;
  EXPECT_EQ(ListOfButton(323), 123);
  Record(ModuleCab).model = 50;
  EXPECT_EQ(ListOfButton(323), 124);
  g_DelayReverbSwitchState = 0;
  EXPECT_EQ(ListOfButton(323), 85);
}

// At namespace scope so that the captureless hook lambdas can return its address.
ToneCaptureRecord g_Imported;

TEST_F(InputTest, ImportOverlays) {
  std::memset(&g_Imported, 0, sizeof g_Imported);
  g_Imported.data[0] = 0x5A;
  g_InputHooks.importCaptureSource = [] { return &g_Imported; };

  // 2035: send without a capture copy, or choose a slot.
  g_OpenView = 2035;
  OnMainLButtonDown(450, 330);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_TransferSlotCount.load(), 1);
  EXPECT_TRUE(Raised(15));

  SetUp();
  g_InputHooks.importCaptureSource = [] { return &g_Imported; };
  g_OpenView = 2035;
  OnMainLButtonDown(600, 330);
  EXPECT_EQ(g_OpenView, 2036);
  EXPECT_EQ(g_OpenPopup, 2036);

  // 2036 confirm: a free slot takes the capture at once.
  g_StagingPreset.modules[ModuleToneCap - 1].model = 5;
  // The staging byte is counted from 1, so model 5 means slot 4.
  OnMainLButtonDown(520, 330);
  EXPECT_EQ(g_OpenView, 0);
  EXPECT_EQ(g_ToneCaptureRecords[4].data[0], 0x5A);
  EXPECT_TRUE(Raised(15));

  // A slot of kind 0 asks first; Yes in 2037 copies and sends.
  SetUp();
  g_InputHooks.importCaptureSource = [] { return &g_Imported; };
  // Cleared so that a 0 in slot 8 proves that nothing was copied before the answer.
  std::memset(g_ToneCaptureRecords, 0, sizeof g_ToneCaptureRecords);
  g_OpenView = 2036;
  g_StagingPreset.modules[ModuleToneCap - 1].model = 9;
  g_ToneCapSlotKinds[8] = 1;
  OnMainLButtonDown(520, 330);
  EXPECT_EQ(g_OpenView, 2037);
  EXPECT_EQ(g_ToneCaptureRecords[8].data[0], 0);
  EXPECT_FALSE(Raised(15));
  // The other button of 2037 returns to the slot choice; the view is then set back by hand to try
  // Yes.
  OnMainLButtonDown(600, 330);
  EXPECT_EQ(g_OpenView, 2036);
  g_OpenView = 2037;
  OnMainLButtonDown(450, 330);
  EXPECT_EQ(g_ToneCaptureRecords[8].data[0], 0x5A);
  EXPECT_TRUE(Raised(15));

  // Kind 2 with the same CRC copies without asking; a different one asks.
  SetUp();
  g_InputHooks.importCaptureSource = [] { return &g_Imported; };
  g_OpenView = 2036;
  g_StagingPreset.modules[ModuleToneCap - 1].model = 2;
  // The kinds lie in three runs of 50, so 100 + 1 is the third run's entry for slot 1, which model
  // 2 selects.
  g_ToneCapSlotKinds[100 + 1] = 1;
  g_ToneCaptureCrcs[1] = Crc16(g_Imported.data, kToneCaptureCrcBytes);
  OnMainLButtonDown(520, 330);
  EXPECT_EQ(g_OpenView, 0);
  SetUp();
  g_InputHooks.importCaptureSource = [] { return &g_Imported; };
  g_OpenView = 2036;
  g_StagingPreset.modules[ModuleToneCap - 1].model = 2;
  g_ToneCapSlotKinds[100 + 1] = 1;
  // One more than the real CRC, wrapped to 16 bits, differs from it whatever the CRC is.
  g_ToneCaptureCrcs[1] = static_cast<uint16_t>(Crc16(g_Imported.data, kToneCaptureCrcBytes) + 1);
  OnMainLButtonDown(520, 330);
  EXPECT_EQ(g_OpenView, 2037);

  // No slot chosen yet: confirm does nothing.
  SetUp();
  g_OpenView = 2036;
  g_StagingPreset.modules[ModuleToneCap - 1].model = 0;
  // Model 0 gives slot -1, which is out of range, so the press ends before any transfer starts.
  OnMainLButtonDown(520, 330);
  EXPECT_EQ(g_OpenView, 2036);
  EXPECT_FALSE(Raised(15));
}

TEST_F(InputTest, ImportSlotListPicksAndScrolls) {
  g_OpenView = 2036;
  OnMainLButtonDown(600, 240);
  ASSERT_EQ(g_OpenPopup, 2041);
  g_StagingPreset.modules[ModuleToneCap - 1].model = 1;
  const DropDownList& list = g_DropDownLists[125];
  // The strip: the chosen slot stays.
  OnMainLButtonDown(list.right - 5, 300);
  EXPECT_EQ(g_StagingPreset.modules[ModuleToneCap - 1].model, 1);
  EXPECT_EQ(g_ClickedControlId, 2041);
  EXPECT_EQ(g_ListThumbPressed[7], 1);
  EXPECT_EQ(g_OpenPopup, 2041);
  // A row: the slot counted from 1.
  g_ListScrollMemory[7] = 0;
  // The scroll is reset first because the strip press may have moved it; visible row 3 is then
  // entry 3, stored as 3 + 1 = 4.
  OnMainLButtonDown(list.left + 20, RowY(list, 3));
  EXPECT_EQ(g_StagingPreset.modules[ModuleToneCap - 1].model, 4);
  EXPECT_EQ(g_OpenPopup, 0);
}

}  // namespace
