/*
 * Checks the FX A and FX B panels through the same press, drag and sync calls the editor uses. A
 * table of expected rows is run against both modules, and separate tests cover snapping, the page
 * byte, page switches, clamping and models past the lists. The tests write to the global edit
 * preset, sliders and page entries, which the fixture resets around each one.
 */
#include "panel/panel_fx.h"

#include <gtest/gtest.h>

#include "panel/panel_test_support.h"

namespace {

class FxPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPanelTestState(); }
  void TearDown() override { ResetPanelTestState(); }
};

// Rows of FX A; FX B repeats those of models 0 to 34 on its own page entry.
struct FxRow { int model, page, slot, word; float min, max, steps; int mode; };
// A selection of sliders, not the full set: it favours the first and last models of a group and
// rows with an unusual range or mode.
const FxRow kFxRows[] = {
    {0, 0, 10, 0, -12, 12, 48, 0},       {0, 0, 13, 3, -60, 3, 126, 0},
    {1, 0, 4, 4, -12, 12, 48, 0},        {1, 0, 5, 5, -60, 3, 126, 0},
    {2, 0, 0, 0, 30, 18000, 17970, 0},   {2, 0, 1, 1, 0.3f, 5, 47, 0},
    {2, 0, 5, 5, -16, 16, 64, 0},        {2, 0, 9, 9, 30, 18000, 17970, 0},
    {2, 1, 10, 10, 0.3f, 5, 47, 0},      {2, 1, 11, 11, -16, 16, 64, 0},
    {2, 1, 12, 12, 0, 800, 800, 0},      {2, 1, 13, 13, 20001, 1000, 19001, 0},
    {2, 1, 14, 14, -60, 3, 126, 0},      {3, 0, 11, 1, -60, 3, 126, 0},
    {4, 0, 4, 4, 0, 100, 100, 0},        {5, 0, 10, 0, 0, 200, 200, 16},
    {11, 0, 10, 0, 0, 200, 200, 22},     {11, 0, 13, 3, -60, 3, 126, 0},
    {12, 0, 10, 0, 0, 200, 200, 23},     {13, 0, 14, 4, -60, 3, 126, 0},
    {14, 0, 0, 0, 0, 200, 200, 25},      {15, 0, 10, 0, 0, 100, 100, 0},
    {15, 0, 12, 2, 0, 200, 200, 26},     {16, 0, 0, 0, 0, 200, 200, 27},
    {16, 0, 5, 5, -60, 3, 126, 0},       {17, 0, 10, 0, 0, 200, 200, 28},
    {21, 0, 10, 0, 0, 200, 200, 32},     {22, 0, 10, 0, 0, 200, 200, 33},
    {23, 0, 14, 4, -60, 3, 126, 0},      {24, 0, 0, 0, 0, 200, 200, 35},
    {25, 0, 5, 5, -60, 3, 126, 0},       {26, 0, 0, 0, 0, 200, 200, 37},
    {26, 0, 2, 2, 0, 200, 200, 38},      {26, 0, 4, 4, 0, 200, 200, 39},
    {26, 0, 8, 8, -60, 3, 126, 0},       {27, 0, 10, 0, 0, 100, 100, 0},
    {28, 0, 0, 0, 0, 4000, 4000, 40},    {28, 0, 3, 3, 0, 800, 800, 0},
    {28, 0, 4, 4, 20001, 1000, 19001, 0}, {29, 0, 10, 0, -100, 100, 200, 0},
    {30, 0, 10, 0, 1500, 44100, 42600, 0}, {30, 0, 11, 1, 1, 16, 15, 0},
    {31, 0, 10, 0, 0, 200, 200, 41},     {32, 0, 10, 0, 0, 200, 200, 42},
    {33, 0, 0, 0, 0, 200, 200, 43},      {33, 0, 2, 2, 0.3f, 5, 47, 0},
    {34, 0, 10, 0, -12, 12, 240, 0},     {34, 0, 13, 3, -60, 3, 126, 0},
};

TEST_F(FxPanelTest, FxAAndFxBRows) {
  for (const FxRow& r : kFxRows) {
    // The last value is the highest word the slider may store, which equals its step count.
    ExpectSliderRow({ModuleFxA, r.model, kPageFxA, r.page, r.slot, r.word, r.min, r.max, r.steps, r.mode,
                     static_cast<int>(r.steps)});
    ExpectSliderRow({ModuleFxB, r.model, kPageFxB, r.page, r.slot, r.word, r.min, r.max, r.steps, r.mode,
                     static_cast<int>(r.steps)});
  }
  // These five models exist in FX A only, so they can't go through the shared table. The -1 stands
  // for a model without pages.
  for (int model = 35; model < 40; ++model) {
    for (int k = 0; k < 3; ++k) {
      ExpectSliderRow({ModuleFxA, model, -1, 0, 10 + k, k, 0, 100, 100, 0, 100});
    }
  }
}

TEST_F(FxPanelTest, TriChorusRatesSnapIndependently) {
  g_SelectedModule = ModuleFxA;
  SetModel(ModuleFxA, 26);
  Sync(ModuleFxA);
  uint16_t* w = Words(ModuleFxA);
  // The press picks up the slider in slot 2; the drag that follows moves it.
  Press(ModuleFxA, MidX(2), MidY(2));
  // Three pixels short of the right end lies well inside the upper half of the track, where the
  // stored word is a code from 101 to 116 and not a plain value.
  Drag(ModuleFxA, g_ParamSliders[2].right - 3, MidY(2));
  EXPECT_GE(w[2], 101);
  EXPECT_LE(w[2], 116);
  // The other two rates must keep their words while slot 2 is dragged.
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[4], 0);
}

TEST_F(FxPanelTest, DelayTimeFamilyDPlaces) {
  g_SelectedModule = ModuleFxB;
  SetModel(ModuleFxB, 28);
  // The twelve codes divide the upper 2000 steps evenly: 2001 sits at 2000 + 2000 / 12 = 2166.67,
  // cut to 2166, and 2011 at 3833. Words past 2012 are no code and place the slider at 0.
  struct Case { uint16_t word; float raw; } places[] = {
      {2000, 2000}, {2001, 2166}, {2002, 2333}, {2011, 3833}, {2012, 4000}, {2013, 0}, {3000, 0}};
  for (const Case& p : places) {
    Words(ModuleFxB)[0] = p.word;
    Sync(ModuleFxB);
    EXPECT_EQ(g_ParamSliders[0].raw, p.raw) << p.word;
  }
}

TEST_F(FxPanelTest, SyncWritesThePageByteOfModel2Only) {
  // Page 1 with a model other than 2 must still give byte 0, and so must model 200, which has no
  // layout.
  struct Case { int module, entry, model, page; uint8_t byte; } cases[] = {
      {ModuleFxA, kPageFxA, 2, 1, 1}, {ModuleFxA, kPageFxA, 2, 0, 0}, {ModuleFxA, kPageFxA, 3, 1, 0},
      {ModuleFxB, kPageFxB, 2, 1, 1}, {ModuleFxB, kPageFxB, 28, 1, 0}, {ModuleFxB, kPageFxB, 200, 1, 0},
  };
  for (const Case& c : cases) {
    ResetPanelTestState();
    SetModel(c.module, c.model);
    // 9 is a value the sync doesn't write, so a skipped write would show.
    ModuleRecordOf(&g_EditPreset, c.module)->page = 9;
    g_PanelPages[c.entry] = c.page;
    Sync(c.module);
    EXPECT_EQ(ModuleRecordOf(&g_EditPreset, c.module)->page, c.byte) << c.module << "/" << c.model;
  }
}

TEST_F(FxPanelTest, StudioEqPagesSwitchTheSliders) {
  g_SelectedModule = ModuleFxA;
  SetModel(ModuleFxA, 2);
  g_PanelPages[kPageFxA] = 1;
  Sync(ModuleFxA);
  // With the second page on show, the slots of the first must not react, and the other way round
  // after the switch back.
  for (int slot = 0; slot < 10; ++slot) ExpectSlotDead(ModuleFxA, slot);
  g_PanelPages[kPageFxA] = 0;
  Sync(ModuleFxA);
  for (int slot = 10; slot < 15; ++slot) ExpectSlotDead(ModuleFxA, slot);
}

TEST_F(FxPanelTest, FxBDetunePitchAboveRangeIsPulledBack) {
  SetModel(ModuleFxB, 29);
  // The range is 200 steps from -100 to 100, so 250 is pulled back to 200, which is +100, while
  // 150, which is +50, stays.
  Words(ModuleFxB)[0] = 250;
  Sync(ModuleFxB);
  EXPECT_EQ(Words(ModuleFxB)[0], 200);
  Words(ModuleFxB)[0] = 150;
  Sync(ModuleFxB);
  EXPECT_EQ(Words(ModuleFxB)[0], 150);
}

TEST_F(FxPanelTest, ModelsBeyondTheListsDoNothing) {
  // Models 35 and 39 are valid in FX A but past the end of FX B; 40 is the first number past FX A.
  struct Case { int module, model; } cases[] = {
      {ModuleFxA, 40}, {ModuleFxA, 255}, {ModuleFxB, 35}, {ModuleFxB, 39}, {ModuleFxB, 255}};
  for (const Case& c : cases) {
    ResetPanelTestState();
    g_SelectedModule = c.module;
    SetModel(c.module, c.model);
    for (int i = 0; i < kModuleWordCount; ++i) Words(c.module)[i] = 50000;
    // A marker range: if the step count is still 4 after the sync, the sliders were not ranged.
    // The words at 50000 show in the same way that nothing was clamped.
    for (ParamSlider& s : g_ParamSliders) s.SetRange(1, 2, 3, 4);
    Sync(c.module);
    for (int i = 0; i < kModuleWordCount; ++i) EXPECT_EQ(Words(c.module)[i], 50000);
    for (int slot = 0; slot < 15; ++slot) {
      EXPECT_EQ(g_ParamSliders[slot].steps, 4.0f);
      ExpectSlotDead(c.module, slot);
    }
  }
}

}  // namespace
