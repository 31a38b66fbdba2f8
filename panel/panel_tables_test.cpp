#include "panel/panel_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "panel/panel_test_support.h"

namespace {

class PanelTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPanelTestState(); }
  void TearDown() override { ResetPanelTestState(); }
};

TEST_F(PanelTablesTest, EveryModuleHasAllThreeHandlersAndPaintStartsEmpty) {
  for (int m = 0; m < kPanelHandlerCount; ++m) {
    EXPECT_NE(g_PanelPressHandlers[m], nullptr) << m;
    EXPECT_NE(g_PanelDragHandlers[m], nullptr) << m;
    EXPECT_NE(g_PanelSyncHandlers[m], nullptr) << m;
    EXPECT_EQ(g_PanelPaintHandlers[m], PaintNothing) << m;
  }
}

TEST_F(PanelTablesTest, CallsOutsideTheModuleRangeDoNothing) {
  std::memset(static_cast<void*>(&g_EditPreset), 0x5A, sizeof(g_EditPreset));
  PresetRecord before = g_EditPreset;
  for (int m : {-1, 0, 16, 255}) {
    CallPanelPress(m, 500, 345, 0);
    CallPanelDrag(m, 500, 345, 0);
    CallPanelSyncHandler(m, 0);
  }
  EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof(before)), 0);
}

TEST_F(PanelTablesTest, PanelAreaBoundsAreInclusive) {
  struct Case { int x, y; bool inside; } cases[] = {
      {196, 400, true},  {886, 400, true},  {500, 327, true},  {500, 500, true},
      {195, 400, false}, {887, 400, false}, {500, 326, false}, {500, 501, false},
  };
  for (const Case& c : cases) EXPECT_EQ(InsidePanelArea(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(PanelTablesTest, PageEntriesOfEveryPagedModel) {
  struct Case { int module, model, entry; } cases[] = {
      {ModuleSynth, 0, 10}, {ModuleFxA, 2, 0},   {ModuleFxA, 3, -1},   {ModuleFxB, 2, 3},
      {ModuleEq, 5, 1},     {ModuleEq, 7, 2},    {ModuleEq, 6, -1},    {ModuleDelay, 7, 4},
      {ModuleDelay, 8, 5},  {ModuleDelay, 0, -1}, {ModuleReverb, 3, 6}, {ModuleReverb, 4, 7},
      {ModuleReverb, 7, 12}, {ModuleReverb, 8, 8}, {ModuleReverb, 10, 9}, {ModuleReverb, 0, -1},
      {ModuleCab, 0, 11},   {ModuleCab, 42, 11}, {ModuleCab, 43, -1},  {ModuleCab, 255, -1},
      {ModuleComp, 2, -1},  {ModuleVol, 0, -1},  {ModuleFxLoop, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanelPageEntry(c.module, static_cast<uint8_t>(c.model)), c.entry)
        << c.module << "/" << c.model;
  }
}

// The syncs of the paged modules copy the page entry into the record's page
// byte as it is: a page byte the unit sent (and that the entry was reloaded
// from) stays what it was, so the sync makes no edit of its own.
TEST_F(PanelTablesTest, SyncCopiesThePageEntryIntoThePageByteAsItIs) {
  struct Case { int module, model, entry, page; uint8_t byte; } cases[] = {
      {ModuleFxA, 2, kPageFxA, 5, 5},           {ModuleFxB, 2, kPageFxB, 2, 2},
      {ModuleEq, 5, kPageEqModel5, 3, 3},       {ModuleEq, 7, kPageEqModel7, 255, 255},
      {ModuleDelay, 7, kPageDelayModel7, 4, 4}, {ModuleDelay, 8, kPageDelayModel8, 9, 9},
      {ModuleReverb, 3, kPageReverbModel3, 2, 2}, {ModuleReverb, 7, kPageReverbModel7, 6, 6},
      {ModuleReverb, 10, kPageReverbModel10, 1, 1}, {ModuleFxA, 3, kPageFxA, 5, 0},
      {ModuleDelay, 0, kPageDelayModel7, 4, 0}, {ModuleEq, 200, kPageEqModel7, 4, 0},
  };
  for (const Case& c : cases) {
    ResetPanelTestState();
    SetModel(c.module, c.model);
    ModuleRecordOf(&g_EditPreset, c.module)->page = 77;
    g_PanelPages[c.entry] = c.page;
    Sync(c.module);
    EXPECT_EQ(ModuleRecordOf(&g_EditPreset, c.module)->page, c.byte) << c.module << "/" << c.model;
  }
}

// Slider rows of the panel: the sliders' tracks and the y between them.
constexpr int kGapY = 364;  // between rows 1 and 2 of every column

// Whatever model byte and page the unit sends, the handlers stay inside the
// record: a sync leaves every word within 0 .. its bound, presses and drags
// over every slot store only slider values, and nothing outside the
// module's own record changes (VOL: also the CTRL settings' VOL byte).
TEST_F(PanelTablesTest, AnyModelByteAndPageIsHarmless) {
  for (int module = 1; module <= kModuleCount; ++module) {
    for (int model = 0; model < 256; model += (model < 64 ? 1 : 37)) {
      for (int page : {0, 1, 2, 3, 7, -1}) {
        ResetPanelTestState();
        g_SelectedModule = module;
        for (int& p : g_PanelPages) p = page;
        for (int& p : g_CabPanelPages) p = page;
        if (ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module)) {
          r->model = static_cast<uint8_t>(model);
          for (int w = 0; w < kModuleWordCount; ++w) r->words[w] = static_cast<uint16_t>(0xF000 + w);
        }
        PresetRecord before = g_EditPreset;
        CallPanelSyncHandler(module, static_cast<uint8_t>(model));
        for (int slot = 0; slot < 15; ++slot) {
          CallPanelPress(module, static_cast<uint16_t>(MidX(slot)), static_cast<uint16_t>(MidY(slot)),
                         static_cast<uint8_t>(model));
          CallPanelDrag(module, static_cast<uint16_t>(g_ParamSliders[slot].right + 30),
                        static_cast<uint16_t>(MidY(slot)), static_cast<uint8_t>(model));
          EXPECT_EQ(g_SliderQuantMode, 0);
          EndSliderDrags();
        }
        // Nothing outside the module's record (FX LOOP: its record).
        PresetRecord after = g_EditPreset;
        if (module <= kModuleRecordCount) {
          after.modules[module - 1] = before.modules[module - 1];
        } else {
          after.fxLoop = before.fxLoop;
        }
        ASSERT_EQ(std::memcmp(&before, &after, sizeof(before)), 0)
            << "module " << module << " model " << model << " page " << page;
      }
    }
  }
}

// A press between two slider rows hits nothing in any layout.
TEST_F(PanelTablesTest, PressBetweenSliderRowsChangesNothing) {
  for (int module = 1; module <= kModuleCount; ++module) {
    for (int model = 0; model < 45; ++model) {
      ResetPanelTestState();
      g_SelectedModule = module;
      if (ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module)) {
        r->model = static_cast<uint8_t>(model);
        r->words[4] = 1;  // SYNTH filter on, AMP's Presence word
        r->words[5] = 1;  // AMP tube on
      }
      g_EditPreset.fxLoop.loopMode = 1;
      CallPanelSyncHandler(module, static_cast<uint8_t>(model));
      PresetRecord before = g_EditPreset;
      CtrlSettings ctrl = g_CtrlSettings;
      for (int x : {300, 520, 700}) {
        CallPanelPress(module, static_cast<uint16_t>(x), kGapY, static_cast<uint8_t>(model));
        EXPECT_EQ(g_SliderQuantMode, 0);
      }
      for (const ParamSlider& s : g_ParamSliders) EXPECT_EQ(s.pressed, 0);
      EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof(before)), 0) << module << "/" << model;
      EXPECT_EQ(std::memcmp(&ctrl, &g_CtrlSettings, sizeof(ctrl)), 0);
    }
  }
}

}  // namespace
