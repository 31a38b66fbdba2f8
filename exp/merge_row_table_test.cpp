// The MERGE row table: loaded from the current MergeRecord (flags bits 0..3
// and marker positions by the index list's rules) and its flags stored back
// without touching values or the other flag bits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "exp/merge_index_list.h"
#include "exp/merge_row_table.h"
#include "link/link_ui_state.h"
#include "link/unit_picture.h"

namespace {

// Indexes inside the parameter range that have no cell, so neither load nor store may touch their
// entries.
const int kReserved[] = {77, 87, 149, 150, 151};

// Starts each test from an empty preset, record and table, and cleans up again because all of
// these are globals shared with other tests. Page entry 1 is saved and set to 0 since the step
// rule of EQ model 5 depends on it.
class MergeRowTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_EditPreset = PresetRecord();
    *g_MergeCurrent = MergeRecord();
    ResetMergeRowTable();
    savedPage_ = g_PanelPages[1];
    g_PanelPages[1] = 0;
  }
  void TearDown() override {
    g_EditPreset = PresetRecord();
    *g_MergeCurrent = MergeRecord();
    ResetMergeRowTable();
    g_PanelPages[1] = savedPage_;
  }
  // Null for a reserved index. The tests that dereference the result directly skip the reserved
  // ones or use a fixed assignable index.
  static MergeCell* CellOf(int index) {
    int row = 0;
    int cell = 0;
    if (!MergeParamCell(index, &row, &cell)) return nullptr;
    return g_MergeCurrent->Cell(row, cell);
  }
  static void FillPattern(MergeRecord* r) {
    uint8_t* b = r->Bytes();
    // Neighbouring bytes differ, so a shifted or swapped copy shows up: the first bytes are 11, 48
    // and 85, and byte 7 wraps from 270 to 14.
    for (int i = 0; i < kMergeDataSize; ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  int savedPage_ = 0;
};

// Each assignable index reads exactly its own cell's flag bits.
TEST_F(MergeRowTableTest, LoadReadsEachIndexFromItsCell) {
  for (int i = 0; i < kMergeParamCount; ++i) {
    if (IsReservedMergeParam(i)) continue;
    for (int k = 0; k < kMergeValueCount; ++k) {
      *g_MergeCurrent = MergeRecord();
      // The upper twelve bits are all set as noise; for k = 2 the word is 0xFFF4 and just
      // enabled[2] may become 1.
      CellOf(i)->flags = static_cast<uint16_t>(0xFFF0u | (1u << k));
      ResetMergeRowTable();
      LoadMergeRowTable();
      // Scans all 200 entries, past the last parameter index, so a write to a neighbour or to the
      // unused tail is caught too.
      for (int j = 0; j < kMergeRowTableEntries; ++j)
        for (int kk = 0; kk < kMergeValueCount; ++kk)
          ASSERT_EQ(g_MergeRowTable.enabled[kk][j], (j == i && kk == k) ? 1 : 0)
              << "index " << i << " bit " << k << " seen at " << j << "/" << kk;
    }
  }
}

// Each assignable index writes exactly its own cell's flag bit.
TEST_F(MergeRowTableTest, StoreWritesEachIndexIntoItsCell) {
  for (int i = 0; i < kMergeParamCount; ++i) {
    if (IsReservedMergeParam(i)) continue;
    for (int k = 0; k < kMergeValueCount; ++k) {
      *g_MergeCurrent = MergeRecord();
      ResetMergeRowTable();
      g_MergeRowTable.enabled[k][i] = 1;
      StoreMergeRowFlags();
      // The expected record is built apart from the store and compared as a whole, so a flag in a
      // wrong cell or a changed value fails as surely as a missing flag.
      MergeRecord expected;
      int row = 0;
      int cell = 0;
      ASSERT_TRUE(MergeParamCell(i, &row, &cell));
      expected.Cell(row, cell)->flags = static_cast<uint16_t>(1u << k);
      ASSERT_EQ(0, memcmp(&expected, g_MergeCurrent, sizeof expected)) << i << " bit " << k;
    }
  }
}

TEST_F(MergeRowTableTest, LoadNeverChangesTheRecordAndStoreBackIsIdentical) {
  MergeRecord original;
  FillPattern(&original);
  *g_MergeCurrent = original;
  LoadMergeRowTable();
  EXPECT_EQ(0, memcmp(&original, g_MergeCurrent, sizeof original));
  // The table still holds the bits just loaded, so writing them back must give the same bytes.
  StoreMergeRowFlags();
  EXPECT_EQ(0, memcmp(&original, g_MergeCurrent, sizeof original));
  for (int i = 0; i < kMergeParamCount; ++i)
    for (int k = 0; k < kMergeValueCount; ++k) EXPECT_LE(g_MergeRowTable.enabled[k][i], 1);
}

// A flags word before and after a store, with the four table entries merged into bits 0 .. 3.
struct FlagCase {
  uint16_t before;
  uint8_t enabled[4];
  uint16_t after;
};

TEST_F(MergeRowTableTest, StoreKeepsTheOtherFlagBitsAndTheValues) {
  // In the last row the entries 3, 255, 0 and 129 have low bits 1, 1, 0 and 1, which makes 0xB, so
  // 0x1230 becomes 0x123B.
  const FlagCase cases[] = {
      {0xFFF0, {1, 1, 1, 1}, 0xFFFF},
      {0xFFFF, {0, 0, 0, 0}, 0xFFF0},
      {0x0000, {1, 0, 1, 0}, 0x0005},
      {0xA5A5, {0, 1, 0, 1}, 0xA5AA},
      {0x000F, {2, 4, 6, 8}, 0x0000},      // only bit 0 of an entry counts
      {0x1230, {3, 255, 0, 129}, 0x123B},
  };
  const int index = 137;  // DELAY cell 17
  for (const FlagCase& c : cases) {
    *g_MergeCurrent = MergeRecord();
    MergeCell* cell = CellOf(index);
    ASSERT_NE(cell, nullptr);
    cell->flags = c.before;
    // Distinct values, so that a store touching or swapping them is noticed.
    for (int k = 0; k < 4; ++k) cell->value[k] = static_cast<uint16_t>(1000 + k);
    for (int k = 0; k < 4; ++k) g_MergeRowTable.enabled[k][index] = c.enabled[k];
    StoreMergeRowFlags();
    EXPECT_EQ(cell->flags, c.after) << std::hex << c.before;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cell->value[k], 1000 + k);
    // DELAY cell 16 is never written.
    EXPECT_EQ(g_MergeCurrent->Cell(11, 16)->flags, 0);
  }
}

TEST_F(MergeRowTableTest, ReservedAndUnusedEntriesAreLeftAlone) {
  for (int k = 0; k < kMergeValueCount; ++k) {
    // The fill bytes 0x5A and 0x33 are neither 0 nor 1, the two results a load can write, so an
    // overwritten entry cannot pass for an untouched one.
    for (int i : kReserved) g_MergeRowTable.enabled[k][i] = 0x5A;
    for (int i = kMergeParamCount; i < kMergeRowTableEntries; ++i) g_MergeRowTable.enabled[k][i] = 0x33;
  }
  for (int i : kReserved)
    for (int s = 0; s < kMergeValueCount; ++s) g_MergeRowTable.knobX[i][s] = 4242;
  // A patterned record, not an empty one, so that a wrong read or write has something to disturb.
  MergeRecord pattern;
  FillPattern(&pattern);
  *g_MergeCurrent = pattern;
  LoadMergeRowTable();
  StoreMergeRowFlags();
  for (int k = 0; k < kMergeValueCount; ++k) {
    for (int i : kReserved) EXPECT_EQ(g_MergeRowTable.enabled[k][i], 0x5A) << i;
    for (int i = kMergeParamCount; i < kMergeRowTableEntries; ++i)
      EXPECT_EQ(g_MergeRowTable.enabled[k][i], 0x33) << i;
  }
  for (int i : kReserved)
    for (int s = 0; s < kMergeValueCount; ++s) EXPECT_EQ(g_MergeRowTable.knobX[i][s], 4242) << i;
  // Cells no index names keep their bytes through a store: TONE CAP cell 4,
  // DELAY cell 16, CAB cells 0, 3, 10, AMP cells 4, 5.
  const int untouched[][2] = {{8, 4}, {11, 16}, {6, 0}, {6, 3}, {6, 10}, {5, 4}, {5, 5}};
  for (const auto& rc : untouched)
    EXPECT_EQ(0, memcmp(g_MergeCurrent->Cell(rc[0], rc[1]), pattern.Cell(rc[0], rc[1]),
                        sizeof(MergeCell)))
        << rc[0] << "/" << rc[1];
}

// Cell values and the marker positions they must give. The two arrays differ in order: x[0]
// belongs to values[1], x[1] to values[0], x[2] to values[3] and x[3] to values[2].
struct KnobCase {
  const char* name;
  int moduleId;
  int model;
  int index;
  uint16_t values[4];  // value[0..3] of the cell
  int x[4];            // expected knobX slots 0..3 (value[1], value[0], value[3], value[2])
};

TEST_F(MergeRowTableTest, MarkerPositionsFollowTheModelRules) {
  // A marker is the track's start plus 194 times the value over the steps, with the fraction cut
  // off. The starts are 208 for L, 430 for M and 740 for R. Values above the step count are not
  // limited: 220 of 100 steps gives 208 + 426 = 634, past the track's end at 402. REVERB's 9500 of
  // 19001 gives 304.
  const KnobCase cases[] = {
      // 100 steps, left column: x = 208 + 194 v / 100.
      {"amp gain", ModuleAmp, 0, 60, {0, 100, 50, 220}, {402, 208, 634, 305}},
      // COMP model 6: cell 0 takes 120 L.
      {"comp deluxe", ModuleComp, 6, 23, {120, 60, 0, 1}, {305, 402, 209, 208}},
      // COMP model 8: cell 0 takes 120 M.
      {"comp 3-band", ModuleComp, 8, 23, {120, 60, 0, 1}, {527, 624, 431, 430}},
      // FX LOOP mix: 100 M.
      {"fx loop mix", ModuleFxLoop, 0, 154, {10, 20, 30, 40}, {468, 449, 507, 488}},
      // DELAY cell 17: 126 R.
      {"delay cell 17", ModuleDelay, 13, 137, {126, 63, 0, 252}, {837, 934, 1128, 740}},
      // REVERB cell 3: 19001 L.
      {"reverb high cut", ModuleReverb, 0, 141, {19001, 0, 9500, 65535}, {208, 402, 877, 304}},
  };
  for (const KnobCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_EditPreset = PresetRecord();
    // The model is set before the load because it selects the step rule: COMP's index 23 uses the
    // L track for model 6 and the M track for model 8. A module without a record here keeps the
    // empty preset.
    if (ModuleRecord* r = ModuleRecordOf(&g_EditPreset, c.moduleId)) r->model = static_cast<uint8_t>(c.model);
    *g_MergeCurrent = MergeRecord();
    for (int k = 0; k < 4; ++k) CellOf(c.index)->value[k] = c.values[k];
    LoadMergeRowTable();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(g_MergeRowTable.knobX[c.index][s], c.x[s]) << "slot " << s;
  }
}

// When the current model, mode or page gives a cell no step rule, its markers must stay where they
// were, while its flags are loaded as usual.
TEST_F(MergeRowTableTest, NoRuleKeepsTheOldPositionsButLoadsTheFlags) {
  struct Case {
    const char* name;
    int index;
    // Run after the preset is reset, to bring about the state in which the index has no rule.
    void (*setup)();
  };
  const Case cases[] = {
      {"comp model 0 cell 2", 25, [] { ModuleRecordOf(&g_EditPreset, ModuleComp)->model = 0; }},
      {"synth voice 2 mode 3", 10, [] { ModuleRecordOf(&g_EditPreset, ModuleSynth)->words[15] = 3; }},
      {"eq model 5 page 0", 98,
       [] {
         ModuleRecordOf(&g_EditPreset, ModuleEq)->model = 5;
         // Page 0 leaves index 98 without a rule; the next test shows that page 1 gives it one.
         g_PanelPages[1] = 0;
       }},
      {"reverb model 0 cell 10", 148, [] { ModuleRecordOf(&g_EditPreset, ModuleReverb)->model = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_EditPreset = PresetRecord();
    c.setup();
    *g_MergeCurrent = MergeRecord();
    MergeCell* cell = CellOf(c.index);
    // Bits 0 and 3 set, so the first and last enable entries must become 1 and the middle two 0.
    cell->flags = 0x0009;
    for (int k = 0; k < 4; ++k) cell->value[k] = 77;
    // Four different marker positions, so that a recalculated slot or a swap between slots is
    // seen.
    for (int s = 0; s < 4; ++s) g_MergeRowTable.knobX[c.index][s] = 1234 + s;
    LoadMergeRowTable();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(g_MergeRowTable.knobX[c.index][s], 1234 + s);
    EXPECT_EQ(g_MergeRowTable.enabled[0][c.index], 1);
    EXPECT_EQ(g_MergeRowTable.enabled[1][c.index], 0);
    EXPECT_EQ(g_MergeRowTable.enabled[2][c.index], 0);
    EXPECT_EQ(g_MergeRowTable.enabled[3][c.index], 1);
  }
}

TEST_F(MergeRowTableTest, EqCellTenOnModelFiveWithPageOneUses126Middle) {
  ModuleRecordOf(&g_EditPreset, ModuleEq)->model = 5;
  g_PanelPages[1] = 1;
  // value[1] feeds slot 0 and value[0] slot 1: 126 of 126 lands on the track's end at 624, and 63
  // halfway at 527.
  CellOf(98)->value[1] = 126;
  CellOf(98)->value[0] = 63;
  LoadMergeRowTable();
  EXPECT_EQ(g_MergeRowTable.knobX[98][0], 624);
  EXPECT_EQ(g_MergeRowTable.knobX[98][1], 527);
}

// With another module selected, SYNTH's voice cells still take their step
// counts from SYNTH's own mode words.
TEST_F(MergeRowTableTest, SynthVoiceCellsFollowTheirModeWords) {
  ModuleRecord* synth = ModuleRecordOf(&g_EditPreset, ModuleSynth);
  // The mode words of the three voices lie ten words apart and their cells, indexes 3, 10 and 17,
  // seven apart. Each voice gets another mode, so a mix-up of voices gives a wrong step count.
  synth->words[5] = 0;   // 9940 L
  synth->words[15] = 1;  // 100 L
  synth->words[25] = 2;  // 1000 L
  CellOf(3)->value[1] = 9940;
  CellOf(10)->value[1] = 100;
  CellOf(17)->value[1] = 500;
  LoadMergeRowTable();
  EXPECT_EQ(g_MergeRowTable.knobX[3][0], 402);
  EXPECT_EQ(g_MergeRowTable.knobX[10][0], 402);
  // 500 of 1000 steps is half the track: 208 + 97 = 305.
  EXPECT_EQ(g_MergeRowTable.knobX[17][0], 305);
}

TEST(InstallExpLists, SetsTheLoadAndStoreHooks) {
  // The hooks are globals, so they are saved here and put back at the end. The checks in between
  // do not stop the test on failure, so the restoring lines still run.
  void (*const savedLoad)() = g_LoadMergeRowTableHook;
  void (*const savedStore)() = g_StoreMergeRowFlagsHook;
  InstallExpLists();
  EXPECT_EQ(g_LoadMergeRowTableHook, &LoadMergeRowTable);
  EXPECT_EQ(g_StoreMergeRowFlagsHook, &StoreMergeRowFlags);
  g_LoadMergeRowTableHook = savedLoad;
  g_StoreMergeRowFlagsHook = savedStore;
}

}  // namespace
