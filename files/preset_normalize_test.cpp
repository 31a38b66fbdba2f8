/*
 * Runs NormalizeImportedPreset on records built in memory and compares the fields it should
 * change, and those it should leave, with expected values. Each test starts from a default
 * PresetRecord and sets just the fields its rule reads, so the tests are independent of each
 * other. The Trail word tables are also compared with the parameter catalogue, so an index that
 * drifts from the catalogue's layout shows up here.
 */
#include "files/preset_normalize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalogue/param_tables.h"

namespace {

// Module ids count from 1 but the array from 0, so id 0 must not be passed.
ModuleRecord& Module(PresetRecord& p, int id) { return p.modules[id - 1]; }

// The default chain already ends in SYNTH and VOL, so the compaction copies the first twelve
// entries onto themselves and just the last two states change.
TEST(Normalize, DefaultChainOnlyLosesStatesOfSynthAndVol) {
  PresetRecord p;
  for (int i = 0; i < 14; ++i) p.chain.positionState[i] = 1;
  PresetRecord before = p;
  NormalizeImportedPreset(&p, nullptr, false);
  EXPECT_EQ(std::memcmp(p.chain.moduleAt, before.chain.moduleAt, 14), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p.chain.positionState[i], 1);
  EXPECT_EQ(p.chain.positionState[12], 0);
  EXPECT_EQ(p.chain.positionState[13], 0);
}

TEST(Normalize, SynthAndVolMovedToTheEnd) {
  PresetRecord p;
  const uint8_t order[14] = {1, 14, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13};
  std::memcpy(p.chain.moduleAt, order, 14);
  for (int i = 0; i < 14; ++i) p.chain.positionState[i] = static_cast<uint8_t>(i + 1);
  // Markers above 12 are lowered to 12, so 13 and 200 change while 12 and 3 pass through.
  p.chain.marker[0] = 13;
  p.chain.marker[1] = 12;
  p.chain.marker[2] = 200;
  p.chain.marker[3] = 3;
  Module(p, ModuleSynth).enabled = 1;
  Module(p, ModuleVol).enabled = 1;
  NormalizeImportedPreset(&p, nullptr, false);
  const uint8_t expected[14] = {5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14};
  EXPECT_EQ(std::memcmp(p.chain.moduleAt, expected, 14), 0);
  // Module 5 moves from position 2 to 0 with its state 3, and module 13 from position 13 to 11
  // with its state 14.
  EXPECT_EQ(p.chain.positionState[0], 3);  // each module keeps its state
  EXPECT_EQ(p.chain.positionState[11], 14);
  EXPECT_EQ(p.chain.positionState[12], 0);
  EXPECT_EQ(p.chain.positionState[13], 0);
  const uint8_t markers[4] = {12, 12, 12, 3};
  EXPECT_EQ(std::memcmp(p.chain.marker, markers, 4), 0);
  EXPECT_EQ(Module(p, ModuleSynth).enabled, 0);
  EXPECT_EQ(Module(p, ModuleVol).enabled, 0);
}

// A Trail of 1 stays and caps the CAB points at 1, a larger one becomes 0, and clearing sets Trail
// to 0 without touching the points. For a model without a Trail word, the word given is just a
// probe that must keep its value even when clearing.
TEST(Normalize, TrailRules) {
  struct Case {
    const char* what;
    int module;
    uint8_t model;
    int word;
    uint16_t trail;
    uint16_t points;
    bool clear;
    uint16_t trailAfter;
    uint16_t pointsAfter;
  } cases[] = {
      {"delay 1, trail 1, points 3", ModuleDelay, 1, 5, 1, 3, false, 1, 1},
      {"delay 1, trail 2", ModuleDelay, 1, 5, 2, 3, false, 0, 3},
      {"delay 1, trail 0", ModuleDelay, 1, 5, 0, 3, false, 0, 3},
      {"delay 1, trail 1, points 1", ModuleDelay, 1, 5, 1, 1, false, 1, 1},
      {"delay 1, clear", ModuleDelay, 1, 5, 1, 3, true, 0, 3},
      {"delay 3", ModuleDelay, 3, 6, 5, 2, false, 0, 2},
      {"delay 10", ModuleDelay, 10, 6, 1, 9, false, 1, 1},
      {"delay 7 has no trail", ModuleDelay, 7, 5, 9, 9, true, 9, 9},
      {"reverb 5", ModuleReverb, 5, 12, 1, 4, false, 1, 1},
      {"reverb 9 clear", ModuleReverb, 9, 11, 7, 4, true, 0, 4},
      {"reverb 4 has no trail", ModuleReverb, 4, 8, 7, 4, true, 7, 4},
  };
  for (const Case& c : cases) {
    PresetRecord p;
    Module(p, c.module).model = c.model;
    Module(p, c.module).words[c.word] = c.trail;
    Module(p, ModuleCab).words[kCabPointsWord] = c.points;
    NormalizeImportedPreset(&p, nullptr, c.clear);
    EXPECT_EQ(Module(p, c.module).words[c.word], c.trailAfter) << c.what;
    EXPECT_EQ(Module(p, ModuleCab).words[kCabPointsWord], c.pointsAfter) << c.what;
  }
  EXPECT_EQ(DelayTrailWord(5), 7);
  EXPECT_EQ(ReverbTrailWord(8), 10);
  // Model bytes count from 1, so 0 matches no table entry; the -1 makes the rule return before it
  // indexes the words.
  EXPECT_EQ(DelayTrailWord(0), -1);
}

// The Trail word of every model the rule names is where the catalogue puts
// "Trail"; the CAB word the rule lowers is "Points".
TEST(Normalize, TrailWordsMatchTheCatalogue) {
  const struct {
    int module;
    int (*wordOf)(int);
    std::vector<int> models;
  } tables[] = {
      {ModuleDelay, DelayTrailWord, {1, 2, 3, 4, 5, 6, 10}},
      {ModuleReverb, ReverbTrailWord, {1, 2, 3, 5, 7, 8, 9}},
  };
  for (const auto& t : tables) {
    const int row = ParamRowOfModule(t.module);
    for (int model : t.models) {
      // The record counts models from 1 and the catalogue from 0, hence model - 1.
      EXPECT_EQ(t.wordOf(model), FindParamByName(row, model - 1, u"Trail"))
          << t.module << " model " << model;
    }
  }
  EXPECT_EQ(ParamName(ParamRowOfModule(ModuleCab), 0, kCabPointsWord), u"Points");
}

TEST(Normalize, CtrlListsAndPedals) {
  PresetRecord p;
  // Removed ids become 0 where they stand; the list is not closed up, so 3 stays in second place.
  const uint8_t list[7] = {1, 3, 14, 0, 0, 0, 0};
  std::memcpy(p.ctrl.moduleList[4], list, 7);
  p.expAssign.target[0] = 5;
  p.expAssign.param[0] = 3;
  p.expAssign.listRow[0] = 13;
  // Target 0 becomes 1, and the parameter and list row are reset with it because they belonged to
  // the old target.
  p.expAssign.target[1] = 0;
  p.expAssign.param[1] = 7;
  p.expAssign.listRow[1] = 12;
  NormalizeImportedPreset(&p, nullptr, false);
  const uint8_t expected[7] = {0, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(p.ctrl.moduleList[4], expected, 7), 0);
  EXPECT_EQ(p.expAssign.target[0], 5);
  EXPECT_EQ(p.expAssign.param[0], 3);
  EXPECT_EQ(p.expAssign.listRow[0], 13);
  EXPECT_EQ(p.expAssign.target[1], 1);
  EXPECT_EQ(p.expAssign.param[1], 0);
  EXPECT_EQ(p.expAssign.listRow[1], 0);
}

TEST(Normalize, SynthMergeRowCleared) {
  PresetRecord p;
  // The nonzero fill reveals both a byte left uncleared in the first 320 and a byte wrongly
  // cleared after them.
  std::vector<uint8_t> flat(2048, 0x5A);
  NormalizeImportedPreset(&p, flat.data(), false);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(flat[i], i < 320 ? 0 : 0x5A) << i;
}

}  // namespace
