/*
 * Drives the three panels through the shared test helpers and checks preset words, slider ranges
 * and page bytes. For REVERB a table of model and page pairs states which slots must respond, and
 * the rest must stay dead. Further tests cover clamping on the hidden page, the high cut that runs
 * downwards, the VOL position outside the preset and the Dry Wet gate of the loop. The handlers
 * work on global state, so it is reset around each test and again within loops that change models.
 */
#include "panel/panel_reverb_vol_fxloop.h"

#include <gtest/gtest.h>

#include "panel/panel_test_support.h"

namespace {

constexpr int R = ModuleReverb;

// The reset on both sides keeps a test from seeing slider, page or preset values of the one before
// it, and from leaving its own behind.
class ReverbVolFxLoopPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPanelTestState(); }
  void TearDown() override { ResetPanelTestState(); }
};

// Slots offered per model and page (slot k edits word k), and the output
// slot; every other slot 0 .. 14 is dead.
struct ReverbLayoutCase { int model, entry, page; std::vector<int> slots; int outputSlot; };
// An entry of -1 marks a model without pages, an output slot of -1 a page without an output level.
// Model 11 is the first past the list and 255 the largest byte; both must offer no slot.
const ReverbLayoutCase kLayouts[] = {
    {0, -1, 0, {0, 1, 2, 3, 4, 6}, 6},         {1, -1, 0, {0, 1, 2, 3, 4, 6}, 6},
    {2, -1, 0, {0, 1, 2, 3, 4, 6}, 6},         {5, -1, 0, {0, 1, 2, 3, 4, 6}, 6},
    {3, kPageReverbModel3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1},
    {3, kPageReverbModel3, 1, {10}, 10},
    {4, kPageReverbModel4, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1},
    {4, kPageReverbModel4, 1, {10}, 10},
    {6, -1, 0, {0, 1, 2, 3, 4, 5, 7}, 7},      {9, -1, 0, {0, 1, 2, 3, 4, 5, 7}, 7},
    {7, kPageReverbModel7, 0, {0, 1, 2, 3, 4, 5, 6, 8}, 8},
    {7, kPageReverbModel7, 1, {}, -1},
    {8, kPageReverbModel8, 0, {0, 1, 2, 3, 4, 5, 6, 7, 9}, 9},
    {8, kPageReverbModel8, 1, {}, -1},
    {10, kPageReverbModel10, 0, {0, 1, 2, 3, 4, 5, 6, 7}, -1},
    {10, kPageReverbModel10, 1, {10}, 10},
    {11, -1, 0, {}, -1},                       {255, -1, 0, {}, -1},
};

// Works out the expected range from the slot number alone, independently of the tables under test.
// Slots not named here are plain percentages. Slot 3 runs downwards from 20001 to 1000, one unit
// per step, which gives 19001 steps.
void RangeOf(int slot, int outputSlot, float* min, float* max, float* steps) {
  *min = 0;
  *max = 100;
  *steps = 100;
  // The output slot differs from page to page, so it is tested before the fixed slots. Its 63
  // units from -60 to 3 take 126 half-unit steps.
  if (slot == outputSlot) {
    *min = -60;
    *max = 3;
    *steps = 126;
  } else if (slot == 0) {
    *max = 200;
    *steps = 200;
  } else if (slot == 2) {
    *max = 800;
    *steps = 800;
  } else if (slot == 3) {
    *min = 20001;
    *max = 1000;
    *steps = 19001;
  }
}

TEST_F(ReverbVolFxLoopPanelTest, ReverbLayouts) {
  for (const ReverbLayoutCase& l : kLayouts) {
    SCOPED_TRACE(testing::Message() << "model " << l.model << " page " << l.page);
    for (int slot : l.slots) {
      float min, max, steps;
      RangeOf(slot, l.outputSlot, &min, &max, &steps);
      // Slot and word are the same number in REVERB. The last value is the clamp, which equals the
      // step count in these rows.
      ExpectSliderRow({R, l.model, l.entry, l.page, slot, slot, min, max, steps, 0,
                       static_cast<int>(steps)});
    }
    // The dead-slot check starts from a clean state. The page must be set before the sync, which
    // picks its rows by it.
    ResetPanelTestState();
    g_SelectedModule = R;
    SetModel(R, l.model);
    if (l.entry >= 0) g_PanelPages[l.entry] = l.page;
    Sync(R);
    for (int slot = 0; slot < 15; ++slot) {
      bool offered = false;
      for (int s : l.slots) offered |= s == slot;
      // The loop over the listed slots cannot notice a surplus row; this one fails if the layout
      // offers a slot that the table leaves out.
      if (!offered) ExpectSlotDead(R, slot);
    }
  }
}

TEST_F(ReverbVolFxLoopPanelTest, ReverbPageByteAndBothPagesClamped) {
  // The last three cases expect byte 0 although every page entry holds 1: model 0 has no pages,
  // and 11 and 200 are past the list.
  struct Case { int model, entry, page; uint8_t byte; } cases[] = {
      {3, kPageReverbModel3, 1, 1}, {4, kPageReverbModel4, 1, 1}, {7, kPageReverbModel7, 1, 1},
      {8, kPageReverbModel8, 1, 1}, {10, kPageReverbModel10, 1, 1}, {10, kPageReverbModel10, 0, 0},
      {0, kPageReverbModel3, 1, 0}, {11, kPageReverbModel3, 1, 0}, {200, kPageReverbModel7, 1, 0},
  };
  for (const Case& c : cases) {
    ResetPanelTestState();
    SetModel(R, c.model);
    // No case expects 7, so a page byte that was not written shows up.
    ModuleRecordOf(&g_EditPreset, R)->page = 7;
    for (int& p : g_PanelPages) p = c.page;
    Sync(R);
    EXPECT_EQ(ModuleRecordOf(&g_EditPreset, R)->page, c.byte) << c.model;
  }
  // Model 10 on page 1: the page-0 words are clamped too; words beyond the
  // layout stay.
  ResetPanelTestState();
  SetModel(R, 10);
  g_PanelPages[kPageReverbModel10] = 1;
  // 30000 lies above every clamp, even the 19001 of the high cut, so each row that is clamped
  // leaves a visible change.
  for (int i = 0; i < kModuleWordCount; ++i) Words(R)[i] = 30000;
  Sync(R);
  // Words 8 and 9 keep 30000 because neither page of model 10 has a row for them. Word 10 falls to
  // 126 through the output row of page 1.
  const uint16_t bounds[11] = {200, 100, 800, 19001, 100, 100, 100, 100, 30000, 30000, 126};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Words(R)[i], bounds[i]) << i;
}

TEST_F(ReverbVolFxLoopPanelTest, ReverbHighCutEnds) {
  g_SelectedModule = R;
  SetModel(R, 0);
  Sync(R);
  const ParamSlider& s = g_ParamSliders[3];
  Press(R, s.left + 1, MidY(3));
  EXPECT_EQ(Words(R)[3], 95);  // 19001 steps over 200 pixels, truncated
  // Left of the slider the word must stop at 0 and not wrap round. Zero steps show the minimum of
  // the range, which is here the larger number, 20001.
  Drag(R, s.left - 20, MidY(3));
  EXPECT_EQ(Words(R)[3], 0);
  EXPECT_EQ(g_ParamSliders[3].DisplayValue(), 20001.0f);
}

TEST_F(ReverbVolFxLoopPanelTest, VolPositionLivesInTheCtrlSettings) {
  g_SelectedModule = ModuleVol;
  g_CtrlSettings.volPosition = 200;
  Words(ModuleVol)[1] = 300;
  Words(ModuleVol)[2] = 101;
  Sync(ModuleVol);
  EXPECT_EQ(g_CtrlSettings.volPosition, 100);
  EXPECT_EQ(Words(ModuleVol)[1], 100);
  EXPECT_EQ(Words(ModuleVol)[2], 100);
  for (int slot : {10, 11, 12}) {
    EXPECT_EQ(g_ParamSliders[slot].raw, 100.0f);
    EXPECT_EQ(g_ParamSliders[slot].steps, 100.0f);
    EXPECT_EQ(g_ParamSliders[slot].displayMax, 100.0f);
  }
  g_CtrlSettings.volPosition = 0;
  // The copy shows that a press on slot 10 changes the control settings and nothing in the preset.
  PresetRecord before = g_EditPreset;
  Press(ModuleVol, MidX(10), MidY(10));
  EXPECT_EQ(g_CtrlSettings.volPosition, 50);
  EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof(before)), 0);
  Drag(ModuleVol, g_ParamSliders[10].right + 30, MidY(10));
  EXPECT_EQ(g_CtrlSettings.volPosition, 100);
  EndSliderDrags();
  ExpectSliderRow({ModuleVol, 0, -1, 0, 11, 1, 0, 100, 100, 0, 100});
  // Model 9 expects the same kind of row as model 0, since the VOL handlers ignore their model
  // argument.
  ExpectSliderRow({ModuleVol, 9, -1, 0, 12, 2, 0, 100, 100, 0, 100});
}

TEST_F(ReverbVolFxLoopPanelTest, FxLoopLevelsAndDryWetGate) {
  g_SelectedModule = ModuleFxLoop;
  FxLoopRecord& r = g_EditPreset.fxLoop;
  r.sendLevel = 500;
  // 133 is one above the limit of 132, and the 101 below one above 100, so both bounds are tested
  // at their edge.
  r.returnLevel = 133;
  r.dryWet = 101;
  r.loopMode = 0;
  Sync(ModuleFxLoop);
  EXPECT_EQ(r.sendLevel, 132);
  EXPECT_EQ(r.returnLevel, 132);
  EXPECT_EQ(r.dryWet, 100);
  EXPECT_EQ(g_ParamSliders[10].displayMin, -60.0f);
  EXPECT_EQ(g_ParamSliders[11].displayMax, 6.0f);
  EXPECT_EQ(g_ParamSliders[12].steps, 100.0f);  // ranged in either mode

  // The same press in the middle is made twice: in mode 0 it must leave 10 untouched, in mode 1 it
  // gives 50, half of 100 steps.
  r.dryWet = 10;
  Press(ModuleFxLoop, MidX(12), MidY(12));
  EXPECT_EQ(r.dryWet, 10);
  EndSliderDrags();
  r.loopMode = 1;
  Press(ModuleFxLoop, MidX(12), MidY(12));
  EXPECT_EQ(r.dryWet, 50);
  EndSliderDrags();
  Press(ModuleFxLoop, MidX(10), MidY(10));
  EXPECT_EQ(r.sendLevel, 66);
  // The pointer is at height 0 here, yet the slider already held must still follow it to the right
  // end.
  Drag(ModuleFxLoop, g_ParamSliders[10].right + 10, 0);
  EXPECT_EQ(r.sendLevel, 132);
  EndSliderDrags();
  Press(ModuleFxLoop, MidX(11), MidY(11));
  EXPECT_EQ(r.returnLevel, 66);
  // Moving the sliders must not disturb the mode fields of the same record.
  EXPECT_EQ(r.loopMode, 1);
  EXPECT_EQ(r.outputMode, 0);
}

}  // namespace
