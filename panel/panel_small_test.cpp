/*
 * Checks the layouts of the five smaller panels by pressing, dragging and syncing through the
 * shared helpers. A table samples rows of each module for range, mode and clamp. Separate tests
 * follow the tempo codes of the WAH rate, the AMP tube gate, the two CAB layouts and models past
 * the COMP and WAH lists. They share global sliders, pages and preset words, hence the resets.
 */
#include "panel/panel_small.h"

#include <gtest/gtest.h>

#include "panel/panel_test_support.h"

namespace {

class SmallPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPanelTestState(); }
  void TearDown() override { ResetPanelTestState(); }
};

constexpr int C = ModuleComp;
constexpr int W = ModuleWah;
constexpr int D = ModuleDsOd;
constexpr int A = ModuleAmp;
constexpr int K = ModuleCab;

// Columns are module, model, page entry (-1 without pages), page, slot, word, display minimum and
// maximum, steps, mode and clamp. CAB models 42 and 43 lie on either side of the border between
// built-in and user cabinets.
const SliderCase kRows[] = {
    // COMP
    {C, 0, -1, 0, 10, 0, 0, 100, 100, 0, 100},       {C, 1, -1, 0, 11, 1, -80, 12, 184, 0, 184},
    {C, 2, -1, 0, 10, 0, -60, 0, 120, 0, 120},       {C, 3, -1, 0, 11, 1, 1, 10, 45, 0, 45},
    {C, 3, -1, 0, 13, 3, -80, 30, 220, 0, 220},      {C, 4, -1, 0, 11, 1, -8, 8, 32, 0, 32},
    {C, 4, -1, 0, 14, 4, -80, 12, 184, 0, 184},      {C, 5, -1, 0, 13, 3, -80, 12, 184, 0, 184},
    {C, 6, -1, 0, 1, 1, 1, 20, 95, 0, 95},           {C, 6, -1, 0, 5, 5, -80, 30, 220, 0, 220},
    {C, 7, -1, 0, 0, 0, 1, 20, 95, 0, 95},           {C, 7, -1, 0, 8, 8, -80, 30, 220, 0, 220},
    {C, 7, -1, 0, 9, 9, -80, 12, 184, 0, 184},       {C, 8, -1, 0, 11, 1, -80, 30, 220, 0, 220},
    {C, 9, -1, 0, 12, 2, -80, 12, 184, 0, 184},
    // WAH
    {W, 0, -1, 0, 11, 1, 0.3f, 4, 37, 0, 37},        {W, 2, -1, 0, 13, 3, -60, 3, 126, 0, 126},
    {W, 3, -1, 0, 12, 2, 500, 5000, 4500, 0, 4500},  {W, 3, -1, 0, 14, 4, -60, 3, 126, 0, 126},
    {W, 4, -1, 0, 11, 1, 100, 500, 400, 0, 400},     {W, 5, -1, 0, 4, 4, 0.3f, 4, 37, 0, 37},
    {W, 5, -1, 0, 6, 6, -60, 3, 126, 0, 126},        {W, 6, -1, 0, 0, 0, 0, 200, 200, 13, 200},
    {W, 6, -1, 0, 5, 5, -60, 3, 126, 0, 126},        {W, 7, -1, 0, 0, 0, 0, 100, 100, 0, 100},
    {W, 7, -1, 0, 3, 3, 0.3f, 4, 37, 0, 37},         {W, 8, -1, 0, 10, 0, 0, 200, 200, 14, 200},
    {W, 9, -1, 0, 10, 0, 0, 200, 200, 15, 200},      {W, 9, -1, 0, 13, 3, -60, 3, 126, 0, 126},
    // DS/OD: every model
    {D, 0, -1, 0, 10, 0, 0, 100, 100, 0, 100},       {D, 77, -1, 0, 14, 4, 0, 100, 100, 0, 100},
    // AMP: every model; tube on (Presence and Bias are checked separately)
    {A, 0, -1, 0, 0, 0, 0, 100, 100, 0, 100},        {A, 30, -1, 0, 3, 3, 0, 100, 100, 0, 100},
    {A, 255, -1, 0, 6, 6, 0, 100, 100, 0, 100},      {A, 1, -1, 0, 9, 9, 0, 100, 100, 0, 100},
    // CAB built-in, page 0 and 1; user cabinets any page
    {K, 0, kPageCab, 0, 1, 1, 0, 100, 100, 0, 100},  {K, 42, kPageCab, 0, 5, 5, 0, 100, 100, 0, 100},
    {K, 3, kPageCab, 0, 6, 6, 0, 800, 800, 0, 800},  {K, 3, kPageCab, 0, 7, 7, 20001, 1000, 19001, 0, 19001},
    {K, 3, kPageCab, 0, 9, 9, -60, 6, 132, 0, 132},  {K, 3, kPageCab, 1, 11, 11, 0, 100, 100, 0, 100},
    {K, 43, kPageCab, 1, 10, 6, 0, 800, 800, 0, 800}, {K, 62, kPageCab, 0, 11, 7, 20001, 1000, 19001, 0, 19001},
    {K, 200, kPageCab, 0, 13, 9, -60, 6, 132, 0, 132},
};

TEST_F(SmallPanelTest, SliderRows) {
  for (const SliderCase& c : kRows) ExpectSliderRow(c);
}

TEST_F(SmallPanelTest, WahAutoRateSnapsToCodesAndBack) {
  g_SelectedModule = W;
  SetModel(W, 6);
  Sync(W);
  const ParamSlider& s = g_ParamSliders[0];
  // The press takes hold of the slider, so the drags that follow act on it.
  Press(W, MidX(0), MidY(0));
  // Beyond the right end the word becomes 116, the code whose knob place is 200, and not 200
  // itself.
  Drag(W, s.right + 30, MidY(0));
  EXPECT_EQ(Words(W)[0], 116);
  // Back in the middle the result is 100 again, where word and knob place are the same number.
  Drag(W, MidX(0), MidY(0));
  EXPECT_EQ(Words(W)[0], 100);
  EndSliderDrags();
  // Family C knob places: codes at the top of their band, 117+ at 0.
  struct Case { uint16_t word; float raw; } places[] = {{100, 100}, {101, 106}, {102, 112}, {115, 193},
                                                       {116, 200}, {117, 0}, {150, 0}};
  for (const Case& p : places) {
    // The sync may move the knob but must not rewrite the word: 101 shows at 106 and stays 101,
    // and 150 stays as well, being below the clamp of 200.
    Words(W)[0] = p.word;
    Sync(W);
    EXPECT_EQ(g_ParamSliders[0].raw, p.raw) << p.word;
    EXPECT_EQ(Words(W)[0], p.word);
  }
}

TEST_F(SmallPanelTest, AmpTubeOffTakesPresenceAndBiasAwayButRangesThem) {
  g_SelectedModule = A;
  uint16_t* w = Words(A);
  // All ten words start above the limit of 100. Word 5 is then set to 0, which closes the gate and
  // needs no clamping.
  for (int i = 0; i < 10; ++i) w[i] = 150;
  w[5] = 0;
  Sync(A);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w[i], i == 5 ? 0 : 100) << i;
  w[4] = 150;  // Mode and Tube are clamped as well, not ranged
  Sync(A);
  EXPECT_EQ(w[4], 100);
  // Sliders 7 and 8 must have been ranged although the gate is closed; the dead-slot checks below
  // show that they still refuse the pointer.
  EXPECT_EQ(g_ParamSliders[7].raw, 100.0f);
  EXPECT_EQ(g_ParamSliders[8].steps, 100.0f);
  ExpectSlotDead(A, 7);
  ExpectSlotDead(A, 8);
  // The gate is read at each press, so opening it needs no further sync.
  w[5] = 1;
  Press(A, MidX(7), MidY(7));
  EXPECT_EQ(w[7], 50);
  Press(A, MidX(8), MidY(8));
  EXPECT_EQ(w[8], 50);
}

TEST_F(SmallPanelTest, CabPageOneOnlySlot11AndUserCabinetsIgnoreThePage) {
  g_SelectedModule = K;
  SetModel(K, 10);
  SetCabPanelPage(1);
  Sync(K);
  // These are the slots of page 0. On page 1 the layout has slot 11 alone, so none of them may
  // respond.
  for (int slot : {1, 2, 4, 5, 6, 7, 8, 9}) ExpectSlotDead(K, slot);
  SetModel(K, 43);
  Sync(K);
  // In the user layout slot 12 edits word 8, not word 12, and the middle of 100 steps gives 50.
  Press(K, MidX(12), MidY(12));
  EXPECT_EQ(Words(K)[8], 50);
  EndSliderDrags();
  ExpectSlotDead(K, 1);
}

TEST_F(SmallPanelTest, ModelsBeyondCompAndWahListsDoNothing) {
  for (int module : {C, W}) {
    // 10 is the first model past both lists and 255 the largest byte.
    for (int model : {10, 11, 99, 255}) {
      ResetPanelTestState();
      g_SelectedModule = module;
      SetModel(module, model);
      // 60000 is above every clamp in the COMP and WAH tables, so a row walked by mistake would
      // lower its word.
      for (int i = 0; i < kModuleWordCount; ++i) Words(module)[i] = 60000;
      // No COMP or WAH row has 4 steps, so a slider that the sync ranged after all would lose this
      // mark.
      for (ParamSlider& s : g_ParamSliders) s.SetRange(1, 2, 3, 4);
      Sync(module);
      for (int i = 0; i < kModuleWordCount; ++i) EXPECT_EQ(Words(module)[i], 60000);
      for (int slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(g_ParamSliders[slot].steps, 4.0f);
        ExpectSlotDead(module, slot);
      }
    }
  }
}

}  // namespace
