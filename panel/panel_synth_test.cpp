/*
 * Drives the synth panel through the shared handler tables and checks both the record words and
 * the slider state. The tests seed words, sync so that the sliders take their ranges, then press
 * or drag at positions computed from the slider tracks. They cover the voice and common rows,
 * tempo snapping, the filter switch and mode, and pages without a layout. All of them work on
 * global state, which the fixture resets before and after each test.
 */
#include "panel/panel_synth.h"

#include <gtest/gtest.h>

#include "panel/panel_test_support.h"

namespace {

class SynthPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPanelTestState();
    g_SelectedModule = ModuleSynth;
  }
  void TearDown() override { ResetPanelTestState(); }
};

// Voice rows on each page, in voice v's words; filter on (word 4 = 1) and in
// the mode the row needs.
TEST_F(SynthPanelTest, VoiceAndCommonRows) {
  // Slot 6 appears three times, once per filter mode. Fc and Pattern have a clamp that differs
  // from their steps, so mixing up the two fields would show here.
  struct Row { int slot, word; float min, max, steps; int mode; int clamp; int filterMode; } rows[] = {
      {1, 1, -24, 24, 480, 0, 480, 0},   {2, 2, 0, 100, 100, 0, 100, 0},
      {3, 3, 0, 100, 100, 0, 100, 0},    {6, 6, 60, 10000, 9940, 0, 10000, 0},
      {6, 6, 0, 100, 100, 0, 100, 1},    {6, 6, 0, 200, 2000, 10, 2000, 2},
      {7, 7, 0, 100, 100, 0, 100, 0},    {8, 8, 0, 50, 50, 0, 100, 0},
      {9, 9, 0.2f, 39.8f, 396, 1, 396, 0},
  };
  for (int v = 0; v < 3; ++v) {
    for (const Row& r : rows) {
      // Only a nonzero mode moves with the voice: Rate's 10 becomes 12 for voice index 2, while 0
      // stays 0 and means no snapping.
      SliderCase c{ModuleSynth, 0, kPageSynth, v, r.slot, 10 * v + r.word, r.min, r.max, r.steps,
                   r.mode ? r.mode + v : 0, r.clamp};
      // ExpectSliderRow resets the state; the filter words are set through
      // a wrapper that reapplies them.
      ResetPanelTestState();
      g_SelectedModule = ModuleSynth;
      g_PanelPages[kPageSynth] = v;
      Words(ModuleSynth)[10 * v + 4] = 1;
      Words(ModuleSynth)[10 * v + 5] = static_cast<uint16_t>(r.filterMode);
      uint16_t* w = Words(ModuleSynth);
      SCOPED_TRACE(testing::Message() << "voice " << v << " slot " << r.slot);
      // Starts 7 above the bound, so the check passes only if sync really lowers the word.
      w[c.word] = static_cast<uint16_t>(c.clamp + 7);
      Sync(ModuleSynth);
      EXPECT_EQ(w[c.word], c.clamp);
      // 3 lies within every row's bound, so sync must leave it alone and show it as the raw
      // position.
      w[c.word] = 3;
      Sync(ModuleSynth);
      const ParamSlider& s = g_ParamSliders[c.slot];
      EXPECT_EQ(s.raw, 3.0f);
      EXPECT_EQ(s.displayMin, c.min);
      EXPECT_EQ(s.displayMax, c.max);
      EXPECT_EQ(s.steps, c.steps);
      Press(ModuleSynth, MidX(c.slot), MidY(c.slot));
      // The middle of the track is half the steps, 25 for Pattern's 50; snapping rows store the
      // code or value that half snaps to.
      uint16_t half = static_cast<uint16_t>(static_cast<int>(c.steps) / 2);
      EXPECT_EQ(w[c.word], c.quantMode ? SnapTempoSync(QuantModeFamily(c.quantMode), half) : half);
      Drag(ModuleSynth, s.right + 40, MidY(c.slot));
      EXPECT_EQ(w[c.word], RightEndValue(c));
      Drag(ModuleSynth, s.left - 40, MidY(c.slot));
      EXPECT_EQ(w[c.word], 0);
      EXPECT_EQ(g_SliderQuantMode, 0);
      EndSliderDrags();
    }
  }
  ExpectSliderRow({ModuleSynth, 0, kPageSynth, 3, 10, 30, 0, 100, 100, 0, 100});
  ExpectSliderRow({ModuleSynth, 0, kPageSynth, 3, 11, 31, 0, 13, 13, 0, 13});
}

// Page 1 is the second voice, so its switch, mode and Rate words are 14, 15 and 16. Words 6 and 26
// hold markers for the neighbouring voices, which must survive.
TEST_F(SynthPanelTest, Voice2RateStoresOnlyItsOwnWordWithMode11) {
  g_PanelPages[kPageSynth] = 1;
  uint16_t* w = Words(ModuleSynth);
  w[14] = 1;
  w[15] = 2;
  w[6] = 7;
  w[26] = 9;
  Sync(ModuleSynth);
  Press(ModuleSynth, MidX(6), MidY(6));
  EXPECT_EQ(w[16], 1000);
  Drag(ModuleSynth, g_ParamSliders[6].right + 5, MidY(6));
  EXPECT_EQ(w[16], 1016);  // family B's last code, "1/32T"
  EXPECT_EQ(w[6], 7);
  EXPECT_EQ(w[26], 9);
}

TEST_F(SynthPanelTest, FilterSwitchOffTakesThePointerAwayButStillRanges) {
  uint16_t* w = Words(ModuleSynth);
  w[4] = 0;
  w[5] = 0;
  // Both words start above their bounds, to show that sync clamps them with the switch off.
  w[6] = 12000;
  w[7] = 150;
  Sync(ModuleSynth);
  EXPECT_EQ(w[6], 10000);
  EXPECT_EQ(w[7], 100);
  EXPECT_EQ(g_ParamSliders[6].displayMin, 60.0f);
  EXPECT_EQ(g_ParamSliders[6].steps, 9940.0f);
  ExpectSlotDead(ModuleSynth, 6);
  ExpectSlotDead(ModuleSynth, 7);
}

TEST_F(SynthPanelTest, ArpSpeedEndsAndPatternClamp) {
  uint16_t* w = Words(ModuleSynth);
  w[8] = 60;
  w[9] = 210;
  Sync(ModuleSynth);
  EXPECT_EQ(w[8], 60);  // the Pattern bound is 100, not its 50 steps
  EXPECT_EQ(g_ParamSliders[8].raw, 60.0f);
  // 210 is a tempo code, not a position, so the slider shows it at step 396; the 197 further down
  // is shown as it is.
  EXPECT_EQ(g_ParamSliders[9].raw, 396.0f);  // last code at the right end
  Press(ModuleSynth, MidX(9), MidY(9));
  Drag(ModuleSynth, g_ParamSliders[9].right + 10, MidY(9));
  EXPECT_EQ(w[9], 210);
  EndSliderDrags();
  w[9] = 197;
  Sync(ModuleSynth);
  EXPECT_EQ(g_ParamSliders[9].raw, 197.0f);
}

TEST_F(SynthPanelTest, OtherFilterModeKeepsSlot6RangeButPressesUnsnapped) {
  uint16_t* w = Words(ModuleSynth);
  w[4] = 1;
  w[5] = 7;
  // A range no synth row uses, so any range set by the sync would be noticed.
  g_ParamSliders[6].SetRange(5, 1, 2, 3);
  Sync(ModuleSynth);
  EXPECT_EQ(g_ParamSliders[6].raw, 5.0f);
  EXPECT_EQ(g_ParamSliders[6].steps, 3.0f);
  Press(ModuleSynth, MidX(6), MidY(6));
  EXPECT_EQ(w[6], 1);  // 3 steps, half the track
}

TEST_F(SynthPanelTest, PageFourOrMoreTakesNoInputAndSetsNoRange) {
  for (int page : {4, 5, 100, -1}) {
    ResetPanelTestState();
    g_SelectedModule = ModuleSynth;
    g_PanelPages[kPageSynth] = page;
    Words(ModuleSynth)[1] = 900;
    // The marker range has 4 steps, and 900 is above Pitch's bound of 480; a sync that touched a
    // row would change one or the other.
    for (ParamSlider& s : g_ParamSliders) s.SetRange(1, 2, 3, 4);
    Sync(ModuleSynth);
    EXPECT_EQ(Words(ModuleSynth)[1], 900);
    for (int slot = 0; slot < 15; ++slot) {
      EXPECT_EQ(g_ParamSliders[slot].steps, 4.0f);
      ExpectSlotDead(ModuleSynth, slot);
    }
  }
}

TEST_F(SynthPanelTest, CommonPageIgnoresVoiceSliders) {
  g_PanelPages[kPageSynth] = 3;
  // Turns voice 0's filter on, so slots 6 and 7 are dead because of the page and not the switch.
  Words(ModuleSynth)[4] = 1;
  Sync(ModuleSynth);
  for (int slot : {1, 2, 3, 6, 7, 8, 9}) ExpectSlotDead(ModuleSynth, slot);
}

}  // namespace
