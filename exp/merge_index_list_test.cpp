// The MERGE parameter index list: which cell every index names, and the
// step count and column of its marker positions per model.
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "exp/merge_index_list.h"
#include "link/link_ui_state.h"

namespace {

// The expected block of one module: index first + k names cells[k] on MergeRecord row `row`. CAB
// starts at 68, so index 70 is its cell 4, and the -1 in its tenth place makes index 77 reserved.
struct Block {
  int moduleId;
  int first;
  int row;                 // -1: no row
  std::vector<int> cells;  // in index order; -1 reserved
};

// The table is spelled out as literals instead of being computed with the functions under test, so
// a shifted block there shows up as a mismatch. Entries must stay in index order, because
// BlocksNameTheirCells adds up their sizes. VOL has no row, which is why FX LOOP after it sits on
// row 13.
const std::vector<Block>& Blocks() {
  static const std::vector<Block> blocks = {
      {ModuleSynth, 0, 0,
       {1, 2, 3, 6, 7, 8, 9, 11, 12, 13, 16, 17, 18, 19, 21, 22, 23, 26, 27, 28, 29, 30, 31}},
      {ModuleComp, 23, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {ModuleWah, 33, 2, {0, 1, 2, 3, 4, 5, 6}},
      {ModuleFxA, 40, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {ModuleDsOd, 55, 4, {0, 1, 2, 3, 4}},
      {ModuleAmp, 60, 5, {0, 1, 2, 3, 6, 7, 8, 9}},
      {ModuleCab, 68, 6, {1, 2, 4, 5, 6, 7, 8, 9, 11, -1}},
      {ModuleNs, 78, 7, {0, 1, 2, 3, 4}},
      {ModuleToneCap, 83, 8, {0, 1, 2, 3, -1}},
      {ModuleEq, 88, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {ModuleFxB, 106, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {ModuleDelay, 121, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}},
      {ModuleReverb, 138, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {ModuleVol, 149, -1, {-1, -1, -1}},
      {ModuleFxLoop, 152, 13, {0, 1, 2}},
  };
  return blocks;
}

// Walks the blocks with a running index `next`. Each block has to start where the one before it
// ended, so a gap or an overlap anywhere in 0 .. 154 fails here.
TEST(MergeIndexList, BlocksNameTheirCells) {
  int next = 0;
  for (const Block& b : Blocks()) {
    SCOPED_TRACE(b.moduleId);
    EXPECT_EQ(b.first, next);
    EXPECT_EQ(MergeParamFirstIndex(b.moduleId), b.first);
    EXPECT_EQ(MergeParamBlockSize(b.moduleId), static_cast<int>(b.cells.size()));
    for (int k = 0; k < static_cast<int>(b.cells.size()); ++k) {
      const int index = b.first + k;
      EXPECT_EQ(MergeParamModule(index), b.moduleId) << index;
      // -7 is neither a row nor a cell, so finding it unchanged after the call shows that nothing
      // was written.
      int row = -7;
      int cell = -7;
      if (b.cells[k] < 0) {
        EXPECT_TRUE(IsReservedMergeParam(index)) << index;
        EXPECT_FALSE(MergeParamCell(index, &row, &cell)) << index;
        EXPECT_EQ(row, -7);
        EXPECT_EQ(cell, -7);
        continue;
      }
      EXPECT_FALSE(IsReservedMergeParam(index)) << index;
      // This has to be an ASSERT: if the lookup failed, row would still be -7 and would index
      // g_MergeRowCells out of bounds below.
      ASSERT_TRUE(MergeParamCell(index, &row, &cell)) << index;
      EXPECT_EQ(row, b.row) << index;
      EXPECT_EQ(cell, b.cells[k]) << index;
      EXPECT_LT(cell, g_MergeRowCells[row]) << index;  // never past its row
      // The reverse lookup must lead back to the same index, so no two indexes of a module may
      // share a cell.
      EXPECT_EQ(MergeParamIndexOfCell(b.moduleId, cell), index);
    }
    next += static_cast<int>(b.cells.size());
  }
  // The last block starts at 152 and has 3 cells, which brings the sum to 155.
  EXPECT_EQ(next, kMergeParamCount);
}

// Cells that the blocks skip, such as DELAY's 16 between 15 and 17, must give -1 and not the index
// of a neighbour. TONE CAP's cell 4 is the place of reserved index 87, so it has no index either.
TEST(MergeIndexList, CellsWithoutAnIndex) {
  EXPECT_EQ(MergeParamIndexOfCell(ModuleDelay, 16), -1);
  EXPECT_EQ(MergeParamIndexOfCell(ModuleToneCap, 4), -1);
  EXPECT_EQ(MergeParamIndexOfCell(ModuleCab, 0), -1);
  EXPECT_EQ(MergeParamIndexOfCell(ModuleAmp, 4), -1);
  EXPECT_EQ(MergeParamIndexOfCell(ModuleVol, 0), -1);
  EXPECT_EQ(MergeParamIndexOfCell(ModuleComp, -1), -1);
}

// Covers both sides of 0 .. 154. The null pointers are part of the check: the functions must
// reject the index before they write through them.
TEST(MergeIndexList, OutOfRangeIndexesNameNothing) {
  for (int index : {-1, 155, 199, 200, 100000}) {
    EXPECT_FALSE(MergeParamCell(index, nullptr, nullptr)) << index;
    EXPECT_FALSE(IsReservedMergeParam(index)) << index;
    EXPECT_EQ(MergeParamModule(index), 0) << index;
    EXPECT_FALSE(MergeParamRule(index, 0, nullptr)) << index;
  }
  // Module ids run from 1 to 15, so 0 and 16 are the nearest ids outside.
  EXPECT_EQ(MergeParamFirstIndex(0), -1);
  EXPECT_EQ(MergeParamFirstIndex(16), -1);
  EXPECT_EQ(MergeParamBlockSize(16), 0);
}

// Marks "no rule" in both the steps and the track column of the cases. It can't clash with a real
// rule, whose step count is 12 or more.
constexpr int U = -1;  // unchanged
constexpr int L = MergeTrackLeft;
constexpr int M = MergeTrackMiddle;
constexpr int R = MergeTrackRight;

// One expected answer of MergeParamRule. The selector is a mode word for indexes 3, 10 and 17
// (SYNTH cells 6, 16 and 26) and the model for the others.
struct RuleCase {
  int index;
  int selector;
  int steps;  // U: no rule
  int track;
};

// Where a rule doesn't depend on the selector, an arbitrary one such as 99 for index 0 must give
// the same answer. For index 3 the modes 0, 1 and 2 give 9940, 100 and 1000 steps, while 3 and
// 65535 give no rule.
const RuleCase kRuleCases[] = {
    // SYNTH: fixed, and the filter cells by mode word.
    {0, 0, 480, L}, {0, 99, 480, L}, {5, 3, 50, R}, {6, 0, 198, R}, {21, 0, 100, M},
    {3, 0, 9940, L}, {3, 1, 100, L}, {3, 2, 1000, L}, {3, 3, U, U}, {3, 65535, U, U},
    {10, 0, 9940, L}, {17, 2, 1000, L}, {22, 0, 12, M}, {22, 40, 12, M},
    // COMP
    {23, 0, 100, M}, {23, 3, 120, M}, {23, 6, 120, L}, {23, 7, 95, L}, {23, 10, U, U},
    {24, 8, 220, M}, {24, 4, 32, M}, {25, 0, U, U}, {25, 2, 100, M}, {25, 9, 184, M},
    {26, 5, 184, M}, {27, 8, 220, L}, {28, 6, 220, R}, {28, 0, U, U}, {32, 39, 184, R},
    // WAH
    {33, 5, 100, L}, {33, 0, 100, M}, {33, 200, 100, M}, {34, 2, 37, M}, {34, 4, 400, M},
    {35, 5, 4500, L}, {36, 3, 100, M}, {36, 7, 37, L}, {36, 10, U, U}, {37, 0, U, U},
    {38, 7, 126, M}, {39, 0, 126, R},
    // FX A
    {40, 2, 17970, L}, {40, 30, 42600, M}, {40, 39, 100, M}, {40, 40, U, U},
    {41, 5, 100, M}, {41, 4, 100, L}, {41, 28, 100, L}, {41, 30, 15, M},
    {44, 4, 100, L}, {45, 24, 126, M}, {45, 25, 126, M}, {45, 0, U, U}, {46, 26, 100, R},
    {47, 0, 47, R}, {53, 3, 19001, M},
    // DS/OD, AMP, CAB, NS, TONE CAP
    {55, 41, 100, M}, {60, 0, 100, L}, {64, 100, 100, L}, {65, 0, 100, R},
    {68, 0, 100, L}, {72, 50, 800, L}, {73, 0, 19001, R}, {76, 0, 100, M}, {77, 0, U, U},
    {79, 0, 126, M}, {79, 2, 100, M}, {80, 0, U, U}, {80, 1, 126, M}, {80, 2, 100, M},
    {82, 0, 126, M}, {86, 49, 132, R}, {87, 0, U, U},
    // EQ
    {88, 0, 64, M}, {88, 1, 64, L}, {89, 6, 17970, L}, {89, 7, 17970, L}, {90, 7, 47, L},
    {91, 0, 126, M}, {92, 0, 64, L}, {92, 7, 17970, L}, {93, 0, U, U}, {93, 2, 126, R},
    {94, 5, 64, R}, {98, 5, 126, M}, {98, 7, 17970, L}, {98, 6, U, U}, {105, 0, 126, R},
    // FX B
    {106, 34, 240, M}, {107, 5, 100, M}, {110, 4, U, U}, {110, 3, 100, L},
    {111, 24, 126, R}, {111, 25, 126, R}, {107, 35, U, U}, {120, 0, 126, M},
    // DELAY
    {121, 3, 100, M}, {121, 2, 100, L}, {123, 2, 100, M}, {123, 7, 800, M}, {123, 13, 1980, M},
    {124, 10, 126, L}, {125, 9, 126, L}, {125, 0, U, U}, {126, 13, 200, R}, {127, 12, 126, R},
    {127, 0, 100, R}, {132, 7, 126, M}, {132, 8, 200, L}, {132, 0, U, U},
    {137, 0, 126, R}, {137, 13, 126, R},
    // REVERB
    {138, 0, 200, L}, {143, 0, U, U}, {143, 6, 100, R}, {144, 5, 126, R}, {145, 9, 126, R},
    {146, 7, 126, R}, {146, 0, U, U}, {148, 10, 126, M}, {148, 0, U, U},
    // VOL, FX LOOP
    {149, 0, U, U}, {151, 0, U, U}, {152, 0, 132, M}, {153, 0, 132, M}, {154, 0, 100, M},
};

TEST(MergeIndexList, RulesByIndexAndSelector) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(::testing::Message() << "index " << c.index << " selector " << c.selector);
    // Starts with values no rule has, so that a lookup without a result can be seen to leave the
    // struct alone.
    MergeStepRule rule{-5, -5};
    const bool has = MergeParamRule(c.index, c.selector, &rule);
    EXPECT_EQ(has, c.steps != U);
    if (has) {
      EXPECT_EQ(rule.steps, c.steps);
      EXPECT_EQ(rule.track, c.track);
    } else {
      EXPECT_EQ(rule.steps, -5);  // untouched
    }
  }
}

// Every rule is usable: a step count of 12 or more (SYNTH word 31 runs to
// 12) and one of the columns.
TEST(MergeIndexList, EveryRuleHasStepsAndAColumn) {
  for (int i = 0; i < kMergeParamCount; ++i) {
    // The sweep takes in the whole range of a model byte, values above it, and -1, which
    // MergeParamSelector returns for an index outside the list. Pairs without a rule are skipped.
    for (int s = -1; s < 300; ++s) {
      MergeStepRule rule{};
      if (!MergeParamRule(i, s, &rule)) continue;
      EXPECT_FALSE(IsReservedMergeParam(i));
      EXPECT_GE(rule.steps, 12) << i;
      EXPECT_TRUE(rule.track >= 0 && rule.track <= 2) << i;
    }
  }
}

// The current rule reads the global edit copy and panel pages, so each test starts from a default
// preset. Afterwards the page gets its old value back, whereas the preset is left at its defaults.
class CurrentRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_EditPreset = PresetRecord();
    savedPage_ = g_PanelPages[1];
  }
  void TearDown() override {
    g_EditPreset = PresetRecord();
    g_PanelPages[1] = savedPage_;
  }
  int savedPage_ = 0;
};

// The SYNTH model and the three mode words get four different values, so a selector read from the
// wrong place shows up.
TEST_F(CurrentRuleTest, SelectorsComeFromTheEditCopy) {
  ModuleRecordOf(&g_EditPreset, ModuleComp)->model = 6;
  ModuleRecordOf(&g_EditPreset, ModuleSynth)->model = 3;
  // words[n] holds cell n + 1, so words 5, 15 and 25 are the mode cells 6, 16 and 26, named by
  // indexes 3, 10 and 17.
  ModuleRecordOf(&g_EditPreset, ModuleSynth)->words[5] = 2;
  ModuleRecordOf(&g_EditPreset, ModuleSynth)->words[15] = 1;
  ModuleRecordOf(&g_EditPreset, ModuleSynth)->words[25] = 4;
  MergeStepRule rule{};
  ASSERT_TRUE(CurrentMergeParamRule(23, &rule));
  EXPECT_EQ(rule.steps, 120);
  EXPECT_EQ(rule.track, L);
  EXPECT_EQ(MergeParamSelector(3), 2);
  EXPECT_EQ(MergeParamSelector(10), 1);
  EXPECT_EQ(MergeParamSelector(17), 4);
  EXPECT_EQ(MergeParamSelector(0), 3);  // the SYNTH model
  ASSERT_TRUE(CurrentMergeParamRule(3, &rule));
  EXPECT_EQ(rule.steps, 1000);
  ASSERT_TRUE(CurrentMergeParamRule(10, &rule));
  EXPECT_EQ(rule.steps, 100);
  // Mode 4 has no rule, so index 17 keeps its marker positions.
  EXPECT_FALSE(CurrentMergeParamRule(17, &rule));
  EXPECT_EQ(MergeParamSelector(-1), -1);
  EXPECT_EQ(MergeParamSelector(155), -1);
}

// Index 98 is EQ's cell 10 (88 + 10). On model 5 it has a rule only when the panel page isn't 0,
// and MergeParamRule alone can't show that because it takes no page.
TEST_F(CurrentRuleTest, EqCellTenFollowsThePanelPageOnModelFive) {
  ModuleRecordOf(&g_EditPreset, ModuleEq)->model = 5;
  MergeStepRule rule{};
  g_PanelPages[1] = 0;
  EXPECT_FALSE(CurrentMergeParamRule(98, &rule));
  g_PanelPages[1] = 1;
  ASSERT_TRUE(CurrentMergeParamRule(98, &rule));
  EXPECT_EQ(rule.steps, 126);
  EXPECT_EQ(rule.track, M);
  // Model 7 does not look at the page.
  ModuleRecordOf(&g_EditPreset, ModuleEq)->model = 7;
  // Page 0 is the value that removed the rule on model 5, so this proves the page is ignored here.
  g_PanelPages[1] = 0;
  ASSERT_TRUE(CurrentMergeParamRule(98, &rule));
  EXPECT_EQ(rule.steps, 17970);
  EXPECT_EQ(rule.track, L);
}

struct MarkerCase {
  int track;
  int steps;
  uint16_t value;
  int x;
};

TEST(MergeIndexList, MarkerPositions) {
  // Each column is 200 wide and the knob takes 6, which leaves 194 of travel. Value 50 of 100
  // gives 208 + 97 = 305, and 1 of 3 gives 430 + 64 = 494 because the division drops the
  // remainder. Values above the step count run past the column: 220 of 100 gives 208 + 426 = 634.
  // 65535 has to count as unsigned, not as -1.
  const MarkerCase cases[] = {
      {L, 100, 0, 208},      {L, 100, 100, 402},    {L, 100, 50, 305},  {L, 100, 220, 634},
      {M, 100, 0, 430},      {M, 126, 126, 624},    {M, 3, 1, 494},     {R, 17970, 17970, 934},
      {R, 198, 1, 740},      {R, 42600, 65535, 1038}, {L, 15, 65535, 847794},
      {3, 100, 50, 0},       {-1, 100, 50, 0},      {L, 0, 5, 0},       {L, -4, 5, 0},
  };
  for (const MarkerCase& c : cases)
    EXPECT_EQ(MergeMarkerX(c.track, c.steps, c.value), c.x)
        << c.track << " " << c.steps << " " << c.value;
}

}  // namespace

// Tests the double result directly, before MergeMarkerX truncates it.
TEST(SliderKnobX, ColumnsAndSteps) {
  struct Case {
    int track;
    int steps;
    int value;
    double x;
  };
  // The last case shows that the division itself is done in integers: 740 + 194 / 3 is exactly
  // 804.0, where a floating-point division would give about 804.67.
  const Case cases[] = {{1, 100, 50, 527.0}, {0, 9940, 9940, 402.0}, {3, 100, 50, 0.0},
                        {2, 126, 126, 934.0}, {0, 100, 0, 208.0},    {-1, 100, 50, 0.0},
                        {1, 0, 50, 0.0},      {2, 3, 1, 804.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SliderKnobX(c.track, c.steps, c.value), c.x) << c.track << " " << c.steps << " " << c.value;
  }
}
