// Which slots each layout offers to the pointer: exactly the listed ones.
#include <gtest/gtest.h>

#include <initializer_list>

#include "panel/panel_test_support.h"

namespace {

// One layout to check: the module and model, the g_PanelPages entry with the page to show, or -1
// for a case that sets no page entry, and the slots that must react. An empty list means that no
// slot may react.
struct SlotsCase {
  int module, model, pageEntry, page;
  std::initializer_list<int> slots;
};

constexpr int C = ModuleComp, W = ModuleWah, F = ModuleFxA, B = ModuleFxB, N = ModuleNs, E = ModuleEq,
              D = ModuleDelay, K = ModuleCab;

// Gaps in a list matter as much as its entries: FX A model 22 lists 10, 11, 12 and 14, so a press
// on slot 13 must change nothing. Models with two pages have a case for each page where both are
// checked, since the same slot can be live on one and dead on the other.
const SlotsCase kCases[] = {
    {C, 0, -1, 0, {10, 11}}, {C, 1, -1, 0, {10, 11}}, {C, 2, -1, 0, {10, 11, 12, 13}},
    {C, 3, -1, 0, {10, 11, 12, 13}}, {C, 4, -1, 0, {10, 11, 12, 13, 14}}, {C, 5, -1, 0, {10, 11, 12, 13}},
    {C, 6, -1, 0, {0, 1, 2, 3, 4, 5}}, {C, 7, -1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {C, 8, -1, 0, {10, 11}}, {C, 9, -1, 0, {10, 11, 12}},
    {W, 0, -1, 0, {10, 11, 12, 13}}, {W, 2, -1, 0, {10, 11, 12, 13}}, {W, 3, -1, 0, {10, 11, 12, 13, 14}},
    {W, 4, -1, 0, {10, 11, 12, 13}}, {W, 5, -1, 0, {0, 1, 2, 3, 4, 5, 6}}, {W, 6, -1, 0, {0, 1, 2, 3, 5}},
    {W, 7, -1, 0, {0, 1, 2, 3, 5}}, {W, 8, -1, 0, {10, 11, 12, 13}}, {W, 9, -1, 0, {10, 11, 12, 13}},
    {ModuleDsOd, 3, -1, 0, {10, 11, 12, 13, 14}}, {ModuleAmp, 3, -1, 0, {0, 1, 2, 3, 6, 7, 8, 9}},
    {K, 0, kPageCab, 0, {1, 2, 4, 5, 6, 7, 8, 9}}, {K, 42, kPageCab, 1, {11}}, {K, 43, kPageCab, 1, {10, 11, 12, 13}},
    {F, 0, -1, 0, {10, 11, 12, 13}}, {F, 1, -1, 0, {0, 1, 2, 3, 4, 5}},
    {F, 2, kPageFxA, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {F, 2, kPageFxA, 1, {10, 11, 12, 13, 14}},
    {F, 3, -1, 0, {10, 11}}, {F, 4, -1, 0, {0, 1, 2, 3, 4, 5}}, {F, 5, -1, 0, {10, 11, 12, 13}},
    {F, 11, -1, 0, {10, 11, 12, 13}}, {F, 12, -1, 0, {10, 11, 12, 13, 14}}, {F, 13, -1, 0, {10, 11, 12, 13, 14}},
    {F, 14, -1, 0, {0, 1, 2, 3, 4, 5}}, {F, 15, -1, 0, {10, 11, 12, 13, 14}}, {F, 16, -1, 0, {0, 1, 2, 3, 4, 5}},
    {F, 17, -1, 0, {10, 11, 12, 13}}, {F, 21, -1, 0, {10, 11, 12, 13}}, {F, 22, -1, 0, {10, 11, 12, 14}},
    {F, 23, -1, 0, {10, 11, 12, 14}}, {F, 24, -1, 0, {0, 1, 2, 3, 5}}, {F, 25, -1, 0, {0, 1, 2, 3, 5}},
    {F, 26, -1, 0, {0, 1, 2, 3, 4, 5, 6, 8}}, {F, 27, -1, 0, {10, 11, 12, 13}}, {F, 28, -1, 0, {0, 1, 2, 3, 4, 5}},
    {F, 29, -1, 0, {10, 11, 12, 13}}, {F, 30, -1, 0, {10, 11, 12, 13, 14}}, {F, 31, -1, 0, {10, 11, 12, 13, 14}},
    {F, 32, -1, 0, {10, 11, 12, 13, 14}}, {F, 33, -1, 0, {0, 1, 2, 3, 4, 5}}, {F, 34, -1, 0, {10, 11, 12, 13}},
    {F, 35, -1, 0, {10, 11, 12}}, {F, 39, -1, 0, {10, 11, 12}},
    {B, 2, kPageFxB, 1, {10, 11, 12, 13, 14}}, {B, 26, -1, 0, {0, 1, 2, 3, 4, 5, 6, 8}}, {B, 34, -1, 0, {10, 11, 12, 13}},
    {B, 35, -1, 0, {}},
    {N, 0, -1, 0, {10, 11}}, {N, 1, -1, 0, {10, 11, 12}}, {N, 2, -1, 0, {10, 11, 12, 13, 14}},
    {ModuleToneCap, 0, -1, 0, {0, 1, 2, 5}},
    {E, 0, -1, 0, {10, 11, 12, 13}}, {E, 1, -1, 0, {0, 1, 2, 3, 4, 5}}, {E, 3, -1, 0, {0, 1, 2, 3, 4, 5}},
    {E, 4, -1, 0, {0, 1, 2, 3, 4, 5, 6}}, {E, 5, kPageEqModel5, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {E, 5, kPageEqModel5, 1, {10}}, {E, 6, -1, 0, {0, 1, 2, 3, 4, 5, 6}},
    {E, 7, kPageEqModel7, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {E, 7, kPageEqModel7, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
    {D, 0, -1, 0, {0, 1, 2, 3}}, {D, 1, -1, 0, {0, 1, 2, 3}}, {D, 3, -1, 0, {0, 1, 2, 3}},
    {D, 2, -1, 0, {0, 1, 2, 3, 4}}, {D, 4, -1, 0, {0, 1, 2, 3, 4, 5}}, {D, 5, -1, 0, {0, 1, 2, 3, 4, 5}},
    {D, 6, -1, 0, {0, 1, 2, 3, 4, 5}}, {D, 7, kPageDelayModel7, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {D, 7, kPageDelayModel7, 1, {11}}, {D, 8, kPageDelayModel8, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {D, 8, kPageDelayModel8, 1, {0, 1, 2, 3, 4, 5, 7}}, {D, 9, -1, 0, {0, 1, 2, 4}},
    {D, 10, -1, 0, {0, 1, 2, 3, 4, 5}}, {D, 11, -1, 0, {0, 1, 2, 3, 4, 5, 7}}, {D, 13, -1, 0, {0, 1, 2, 3, 4, 5, 7}},
    {ModuleVol, 0, -1, 0, {10, 11, 12}}, {ModuleFxLoop, 0, -1, 0, {10, 11, 12}},
};

// Whether a press in the middle of the slot's track changes the preset or
// the CTRL settings, with the gates of AMP, TONE CAP and FX LOOP open.
bool SlotTakesPress(const SlotsCase& c, int slot) {
  // Each slot starts from a fresh state, so a value or a drag left by the slot before can't be
  // mistaken for an effect of this press.
  ResetPanelTestState();
  g_SelectedModule = c.module;
  // A module without a record in the preset has no model byte to set here.
  if (ModuleRecordOf(&g_EditPreset, c.module)) SetModel(c.module, c.model);
  SetPage(c.module, c.pageEntry, c.page);
  if (c.module == ModuleAmp) Words(ModuleAmp)[5] = 1;
  // The gate looks up kind * kToneCaptureSlots + model. With kind 0 in word 5 that is the model
  // itself, so this marks the slot the gate will ask for.
  if (c.module == ModuleToneCap) g_ToneCapSlotKinds[c.model] = 1;
  g_EditPreset.fxLoop.loopMode = 1;
  // Must come before the copies are taken: a sync may clamp words and write the page byte, and
  // those changes would otherwise be counted as the work of the press.
  Sync(c.module);
  PresetRecord preset = g_EditPreset;
  CtrlSettings ctrl = g_CtrlSettings;
  // A press is noticed only if it changes a value, so it aims at the middle of the track: a
  // percent slider resting at 0 goes to 50.
  Press(c.module, MidX(slot), MidY(slot));
  EndSliderDrags();
  // Whole structures are compared, so a press that writes to an unexpected word or to another
  // module's record is noticed as well.
  return std::memcmp(&preset, &g_EditPreset, sizeof(preset)) != 0 ||
         std::memcmp(&ctrl, &g_CtrlSettings, sizeof(ctrl)) != 0;
}

TEST(PanelLayoutSlotsTest, EachLayoutOffersExactlyItsSlots) {
  for (const SlotsCase& c : kCases) {
    // All slots from 0 to 14 are tried, so a slot missing from a layout and one too many both
    // fail.
    for (int slot = 0; slot < 15; ++slot) {
      bool expected = false;
      for (int s : c.slots) expected |= s == slot;
      EXPECT_EQ(SlotTakesPress(c, slot), expected)
          << "module " << c.module << " model " << c.model << " page " << c.page << " slot " << slot;
    }
  }
  // This test has no fixture to clean up after it, so the state of the last case is cleared by
  // hand for the tests that follow.
  ResetPanelTestState();
}

}  // namespace
