/*
 * Checks the NS, TONE CAP and EQ panels: the range and word behind chosen sliders, clamping on
 * shown and hidden pages, the EQ page byte, the TONE CAP gate and models without a layout. Most
 * tests plant a value out of range, run a sync and look at what the words, page byte and sliders
 * hold afterwards. The fixture resets the shared panel state around each test, and tests with
 * several cases also reset it between them where leftovers would matter.
 */
#include "panel/panel_ns_tonecap_eq.h"

#include <gtest/gtest.h>

#include "panel/panel_test_support.h"

namespace {

class NsToneCapEqPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPanelTestState(); }
  void TearDown() override { ResetPanelTestState(); }
};

constexpr int N = ModuleNs;
constexpr int E = ModuleEq;

// The fields are module, model, page entry, page, slot, word, minimum, maximum, steps, mode and
// highest word. In the second-page rows of EQ model 7 slot and word differ by ten, and its
// high-cut row runs downwards from 20001 to 1000.
const SliderCase kRows[] = {
    {N, 0, -1, 0, 10, 0, 0, 100, 100, 0, 100},       {N, 0, -1, 0, 11, 1, -60, 3, 126, 0, 126},
    {N, 1, -1, 0, 11, 1, 0, 100, 100, 0, 100},       {N, 1, -1, 0, 12, 2, -60, 3, 126, 0, 126},
    {N, 2, -1, 0, 13, 3, 0, 100, 100, 0, 100},       {N, 2, -1, 0, 14, 4, -60, 3, 126, 0, 126},
    {E, 0, -1, 0, 12, 2, -16, 16, 64, 0, 64},        {E, 0, -1, 0, 13, 3, -60, 3, 126, 0, 126},
    {E, 1, -1, 0, 0, 0, -16, 16, 64, 0, 64},         {E, 3, -1, 0, 5, 5, -60, 3, 126, 0, 126},
    {E, 4, -1, 0, 5, 5, -16, 16, 64, 0, 64},         {E, 4, -1, 0, 6, 6, -60, 3, 126, 0, 126},
    {E, 5, kPageEqModel5, 0, 9, 9, -16, 16, 64, 0, 64}, {E, 5, kPageEqModel5, 1, 10, 10, -60, 3, 126, 0, 126},
    {E, 6, -1, 0, 1, 1, 30, 18000, 17970, 0, 17970}, {E, 6, -1, 0, 4, 4, -16, 16, 64, 0, 64},
    {E, 6, -1, 0, 6, 6, -60, 3, 126, 0, 126},        {E, 7, kPageEqModel7, 0, 2, 2, 0.3f, 5, 47, 0, 47},
    {E, 7, kPageEqModel7, 0, 9, 9, -16, 16, 64, 0, 64}, {E, 7, kPageEqModel7, 1, 0, 10, 30, 18000, 17970, 0, 17970},
    {E, 7, kPageEqModel7, 1, 4, 14, 0.3f, 5, 47, 0, 47}, {E, 7, kPageEqModel7, 1, 5, 15, 0, 800, 800, 0, 800},
    {E, 7, kPageEqModel7, 1, 6, 16, 20001, 1000, 19001, 0, 19001},
    {E, 7, kPageEqModel7, 1, 7, 17, -60, 3, 126, 0, 126},
};

TEST_F(NsToneCapEqPanelTest, SliderRows) {
  for (const SliderCase& c : kRows) ExpectSliderRow(c);
}

TEST_F(NsToneCapEqPanelTest, NsGateOutputAboveRangeBecomesPlus3) {
  SetModel(N, 2);
  // Above the 126 steps of the Output slider. The clamped word shows -60 + 126 * 0.5 = 3.
  Words(N)[4] = 200;
  Sync(N);
  EXPECT_EQ(Words(N)[4], 126);
  EXPECT_EQ(g_ParamSliders[14].DisplayValue(), 3.0f);
}

TEST_F(NsToneCapEqPanelTest, TenBandSecondPageOnlyOutput) {
  g_SelectedModule = E;
  SetModel(E, 5);
  g_PanelPages[kPageEqModel5] = 1;
  Words(E)[10] = 500;
  Words(E)[0] = 500;  // not shown: not clamped on this page
  Sync(E);
  EXPECT_EQ(Words(E)[10], 126);
  EXPECT_EQ(Words(E)[0], 500);
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, E)->page, 1);
  ExpectSlotDead(E, 0);
  // Page 0: the Output word is still clamped.
  g_PanelPages[kPageEqModel5] = 0;
  Words(E)[10] = 500;
  Sync(E);
  EXPECT_EQ(Words(E)[10], 126);
  // Word 0 still held 500 from the first half. Now that its slider is on show, the sync brings it
  // down to 64.
  EXPECT_EQ(Words(E)[0], 64);
}

TEST_F(NsToneCapEqPanelTest, StudioEqProClampsAllEighteenWordsOnEitherPage) {
  SetModel(E, 7);
  for (int page : {0, 1}) {
    g_PanelPages[kPageEqModel7] = page;
    for (int i = 0; i < kModuleWordCount; ++i) Words(E)[i] = 60000;
    Sync(E);
    // Five groups of gain, frequency and Q fill words 0 to 14, followed by low cut, high cut and
    // Output.
    const uint16_t bounds[18] = {64, 17970, 47, 64, 17970, 47, 64, 17970, 47,
                                 64, 17970, 47, 64, 17970, 47, 800, 19001, 126};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(Words(E)[i], bounds[i]) << "page " << page << " word " << i;
    // Word 18 belongs to no row of this model, so it must keep its value.
    EXPECT_EQ(Words(E)[18], 60000);
  }
}

TEST_F(NsToneCapEqPanelTest, PageByteFollowsTheModel) {
  SetModel(E, 7);
  g_PanelPages[kPageEqModel7] = 1;
  Sync(E);
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, E)->page, 1);
  SetModel(E, 3);
  Sync(E);
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, E)->page, 0);
  SetModel(E, 200);
  // Planted so that a sync which skips the write for a model without a layout would be noticed.
  ModuleRecordOf(&g_EditPreset, E)->page = 1;
  Sync(E);
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, E)->page, 0);
}

TEST_F(NsToneCapEqPanelTest, ToneCapGate) {
  const int T = ModuleToneCap;
  g_SelectedModule = T;
  // The limits from both sides: kind 2 with slot 49 is the last entry that can open, kind 3 and
  // slot 50 are the first numbers past the table.
  struct Case { int kind, model, marked; bool open; } cases[] = {
      {1, 4, 1, true}, {1, 4, 0, false}, {0, 0, 1, true}, {2, 49, 1, true},
      {3, 4, 1, false}, {1, 50, 1, false}, {1, 255, 1, false},
  };
  for (const Case& c : cases) {
    ResetPanelTestState();
    g_SelectedModule = T;
    SetModel(T, c.model);
    Words(T)[5] = static_cast<uint16_t>(c.kind);
    // The cases outside the table have no entry to mark; writing one would land on another entry
    // or past the array.
    if (c.kind < kToneCaptureKinds && c.model < kToneCaptureSlots) {
      g_ToneCapSlotKinds[c.kind * kToneCaptureSlots + c.model] = static_cast<uint8_t>(c.marked);
    }
    Words(T)[3] = 500;
    Sync(T);  // no gate: always ranged and clamped
    EXPECT_EQ(Words(T)[3], 132);
    EXPECT_EQ(g_ParamSliders[5].steps, 132.0f);
    EXPECT_EQ(ToneCapGateOpen(static_cast<uint8_t>(c.model)), c.open);
    if (c.open) {
      Press(T, MidX(5), MidY(5));
      // The middle of the 132 steps is 66.
      EXPECT_EQ(Words(T)[3], 66);
      Press(T, MidX(1), MidY(1));
      EXPECT_EQ(Words(T)[1], 50);
      // Ends the drag the presses began, so that it doesn't carry over into the next case.
      EndSliderDrags();
    } else {
      for (int slot : {0, 1, 2, 5}) ExpectSlotDead(T, slot);
      // No hover change either.
      g_ParamSliders[0].hover = 0;
      Drag(T, MidX(0), MidY(0));
      EXPECT_EQ(g_ParamSliders[0].hover, 0);
    }
  }
}

TEST_F(NsToneCapEqPanelTest, ModelsWithoutLayoutDoNothing) {
  // 3 and 8 are the first model numbers past the NS and EQ lists, 255 the largest a model byte can
  // hold.
  struct Case { int module, model; } cases[] = {{N, 3}, {N, 255}, {E, 8}, {E, 255}};
  for (const Case& c : cases) {
    ResetPanelTestState();
    g_SelectedModule = c.module;
    SetModel(c.module, c.model);
    for (int i = 0; i < kModuleWordCount; ++i) Words(c.module)[i] = 50000;
    // A marker range: a step count of 4 after the sync shows that no slider was ranged.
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
