/*
 * Runs the three carry routines that follow a model change and compares the outcome with a table
 * of cases. Each CarryCase gives a module, its old and new model, the starting words and pedal
 * assignments, and the state that should remain. The test body fills the global edit preset, view
 * state and current MERGE record with traceable values, builds the expected state beside them,
 * then carries words, pedal and MERGE cells. The globals are shared, so each case refills them
 * first.
 */
#include "catalogue/carry_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/param_tables.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"

namespace {

constexpr int kCleared = -1;

// A pedal as the case sets it up or expects it: its assignment bytes and the
// list page stored for it at its target.
struct Pedal {
  // param counts the model's words while listRow counts lines on a page, so the two can differ. In
  // DELAY 0->8 the pedal follows word 1003 from param 3 to param 17, which is expected on row 6 of
  // page 1.
  uint8_t target, param, listRow, listPage;
};

struct CarryCase {
  const char* what;
  int module;
  uint8_t from, to;
  // Words before the change: word j is 1000 + j unless listed here.
  std::vector<std::pair<int, uint16_t>> oldWords;
  // 0 is EXP1 and 1 is EXP2, the index into pedal. The CAB case that edits EXP1 while EXP2 is on
  // CAB expects neither pedal to move.
  uint8_t editedPedal;
  Pedal pedal[2];
  // Words 0 .. count(to) - 1 after the change; empty: the record is untouched.
  std::vector<uint16_t> wantWords;
  Pedal wantPedal[2];
  // Cell j of the module's MERGE row after the change: copied from old cell
  // q, or kCleared; empty: the row is untouched.
  std::vector<int> wantMerge;
  bool compClampLast = false;
};

// The subdivision takes the top four bits, so the time must stay below 4096 or it would spill into
// them. TimeWord(5, 980) is 5 * 4096 + 980 = 21460.
constexpr uint16_t TimeWord(int subdiv, int time) { return static_cast<uint16_t>(subdiv << 12 | time); }

// Every MERGE cell starts distinct: values by row, cell and index, enable bits
// and carried flag bits by cell.
MergeCell InitialCell(int row, int cell) {
  MergeCell c{};
  // In COMP's row 1, cell 3 gets the values 164, 194, 224 and 254, so a moved cell can be traced
  // to its source and some of its values lie above the 184 limit.
  for (int k = 0; k < 4; ++k) c.value[k] = static_cast<uint16_t>(100 + 20 * cell + 30 * k + 4 * row);
  // Cell 3 gets 0x452 and cell 1 gets 0x258: both the enable bits and the bits above them differ,
  // so mixing up the two parts would show.
  c.flags = static_cast<uint16_t>((cell + 1) << 8 | 0x50 | ((cell * 5 + 3) & 0xF));
  return c;
}

int g_HookCalls = 0;
void CountingHook() { ++g_HookCalls; }

// A wanted word of 1000 + q was taken from old word q; other numbers come from oldWords, defaults
// or a computation. The spread delay times fit (time - 20) / n + 20 for n = 4, 3, 2: 980 gives
// 260, 340 and 500, with subdivision 5 divided the same way and cut to 1, 1 and 2. For a time of 5
// the integer form cuts -15 / 4 to -3 and gives 17, while the floating-point form of DELAY 7->8
// keeps -3.75 and ends at 16.
const CarryCase kCases[] = {
    {"COMP 0->3: Output by name, the rest defaults", ModuleComp, 0, 3, {}, 0,
     {{TargetComp, 1, 1, 0}, {TargetNone, 0, 0, 0}},
     {60, 22, 50, 1001},
     {{TargetComp, 3, 3, 0}, {TargetNone, 0, 0, 0}},
     {kCleared, kCleared, kCleared, 1}},
    {"COMP 2->6: Thresdold and Retio are not Threshold and Ratio", ModuleComp, 2, 6, {}, 0,
     {{TargetComp, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {60, 47, 1002, 50, 50, 1003},
     {{TargetComp, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {kCleared, kCleared, 2, kCleared, kCleared, 3}},
    {"COMP 2->0: last MERGE cell held to 184", ModuleComp, 2, 0, {}, 1,
     {{TargetNone, 0, 0, 0}, {TargetComp, 2, 2, 0}},
     {50, 1003},
     {{TargetNone, 0, 0, 0}, {TargetComp, 0, 0, 0}},
     {kCleared, 3}, true},
    {"FX A 10->36: effect to drive, last word and cell reset", ModuleFxA, 10, 36, {}, 0,
     {{TargetFxA, 1, 1, 0}, {TargetNone, 0, 0, 0}},
     {50, 1001, 100},
     {{TargetFxA, 1, 1, 0}, {TargetNone, 0, 0, 0}},
     {kCleared, 1, kCleared}},
    {"FX A 36->12: drive to effect", ModuleFxA, 36, 12, {}, 0,
     {{TargetFxA, 2, 2, 0}, {TargetNone, 0, 0, 0}},
     {58, 50, 1001, 50, 120},
     {{TargetFxA, 4, 4, 0}, {TargetNone, 0, 0, 0}},
     {kCleared, kCleared, 1, kCleared, kCleared}},
    {"DELAY 0->8: time spread over four taps, pedal to page 1", ModuleDelay, 0, 8,
     {{2, TimeWord(5, 980)}}, 0,
     {{TargetDelay, 3, 3, 0}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 0, 0, TimeWord(1, 260), 0, 50, TimeWord(1, 340), 200, 50, TimeWord(2, 500), 55, 50,
      TimeWord(5, 980), 145, 50, 1, 1003, 1004},
     {{TargetDelay, 17, 6, 1}, {TargetNone, 0, 0, 0}},
     {0, 1, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared,
      kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, 3, 4}},
    {"DELAY 3->8: a time below 20 ms divides towards zero", ModuleDelay, 3, 8,
     {{2, TimeWord(0, 5)}}, 0,
     {{TargetDelay, 4, 5, 1}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 0, 0, TimeWord(0, 17), 0, 50, TimeWord(0, 15), 200, 50, TimeWord(0, 13), 55, 50,
      TimeWord(0, 5), 145, 50, 1, 1003, 1004},
     // "Tempo Sync" is found but is not in the knob list.
     {{TargetDelay, 0, 5, 1}, {TargetNone, 0, 0, 0}},
     {0, 1, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared,
      kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, 3, 4}},
    {"DELAY 8->2: model 2's time word takes word 13", ModuleDelay, 8, 2, {}, 0,
     {{TargetDelay, 13, 12, 1}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 50, 1013, 1017, 1018, 0},
     {{TargetDelay, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {0, 1, kCleared, kCleared, 17, 18, kCleared}},
    {"DELAY 7->8: two taps to four, in floating point", ModuleDelay, 7, 8,
     {{4, TimeWord(3, 300)}, {7, TimeWord(11, 1000)}}, 0,
     {{TargetDelay, 11, 10, 1}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 1002, 1003, TimeWord(2, 265), 1005, 1006, TimeWord(3, 346), 1008, 1009,
      TimeWord(3, 300), 55, 50, TimeWord(11, 1000), 145, 50, 1, 1011, 1012},
     {{TargetDelay, 17, 6, 1}, {TargetNone, 0, 0, 0}},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared,
      kCleared, 11, 12}},
    {"DELAY 7->8: float division of a short time", ModuleDelay, 7, 8,
     {{4, TimeWord(0, 40)}, {7, TimeWord(0, 5)}}, 0,
     {{TargetNone, 0, 0, 0}, {TargetDelay, 0, 0, 0}},
     {1000, 1001, 1002, 1003, TimeWord(0, 16), 1005, 1006, TimeWord(0, 15), 1008, 1009,
      TimeWord(0, 40), 55, 50, TimeWord(0, 5), 145, 50, 1, 1011, 1012},
     {{TargetNone, 0, 0, 0}, {TargetDelay, 0, 0, 0}},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared,
      kCleared, 11, 12}},
    {"DELAY 8->7 in tempo sync: pedal row 10 stays on page 0", ModuleDelay, 8, 7, {{18, 1}}, 0,
     {{TargetDelay, 17, 6, 0}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 1002, 1003, 1010, 1005, 1006, 1013, 1008, 1009, 1, 1017, 1},
     {{TargetDelay, 11, 0, 0}, {TargetNone, 0, 0, 0}},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kCleared, 17, 18}},
    {"DELAY 1->7: clamped fields halved, word 7 raw", ModuleDelay, 1, 7, {{2, 0xFFFF}}, 0,
     {{TargetNone, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 0, 0, TimeWord(5, 1000), 0, 50, 0xFFFF, 200, 50, 1, 1003, 1004},
     {{TargetNone, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {0, 1, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared, kCleared,
      3, 4}},
    {"CAB 12->45 with EXP2 edited: list row down 4", ModuleCab, 12, 45, {}, 1,
     {{TargetCab, 7, 7, 0}, {TargetCab, 8, 7, 0}},
     {},
     {{TargetCab, 7, 7, 0}, {TargetCab, 8, 3, 0}},
     {}},
    {"CAB 45->12 with EXP1 edited: list row up 4", ModuleCab, 45, 12, {}, 0,
     {{TargetCab, 7, 2, 1}, {TargetNone, 0, 0, 0}},
     {},
     {{TargetCab, 7, 6, 1}, {TargetNone, 0, 0, 0}},
     {}},
    {"CAB 12->45 with EXP1 edited, EXP2 on CAB: nothing", ModuleCab, 12, 45, {}, 0,
     {{TargetAmp, 3, 7, 0}, {TargetCab, 8, 7, 0}},
     {},
     {{TargetAmp, 3, 7, 0}, {TargetCab, 8, 7, 0}},
     {}},
    {"WAH 6->0: a name missing in the new model resets the pedal", ModuleWah, 6, 0, {}, 0,
     {{TargetWah, 4, 0, 1}, {TargetNone, 0, 0, 0}},
     {50, 1003, 1002, 1005},
     {{TargetWah, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {kCleared, 3, 2, 5}},
    {"NS 0->1: pedal index 40 matches nothing", ModuleNs, 0, 1, {}, 0,
     {{TargetNs, 40, 3, 1}, {TargetNone, 0, 0, 0}},
     {1000, 50, 1001},
     {{TargetNs, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {0, kCleared, 1}},
    {"NS 1->2: pedal index beyond the old count matches nothing", ModuleNs, 1, 2, {}, 1,
     {{TargetNone, 0, 0, 0}, {TargetNs, 3, 2, 1}},
     {50, 50, 1000, 50, 1002},
     {{TargetNone, 0, 0, 0}, {TargetNs, 0, 0, 0}},
     {kCleared, kCleared, 0, kCleared, 2}},
    {"NS 2->0: pedal index 200 from the unit matches nothing", ModuleNs, 2, 0, {}, 0,
     {{TargetNs, 200, 5, 0}, {TargetNone, 0, 0, 0}},
     {1002, 1004},
     {{TargetNs, 0, 0, 0}, {TargetNone, 0, 0, 0}},
     {2, 4}},
    {"REVERB 0->4: FX LOOP's first MERGE cell stays", ModuleReverb, 0, 4, {}, 0,
     {{TargetReverb, 6, 6, 0}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 1002, 1003, 1004, 50, 50, 50, 50, 1005, 1006, 1007, 1008},
     {{TargetReverb, 10, 9, 0}, {TargetNone, 0, 0, 0}},
     {0, 1, 2, 3, 4, kCleared, kCleared, kCleared, kCleared, 5, 6, 7}},
    {"REVERB 4->0: Trail has no cell in the row", ModuleReverb, 4, 0, {}, 0,
     {{TargetReverb, 12, 4, 0}, {TargetNone, 0, 0, 0}},
     {1000, 1001, 1002, 1003, 1004, 1009, 1010, 1011, 1012},
     // "Trail" is found but is not in the knob list.
     {{TargetReverb, 0, 4, 0}, {TargetNone, 0, 0, 0}},
     {0, 1, 2, 3, 4, 9, 10, 11, kCleared}},
    {"EQ 1->4: words and pedal carried, MERGE row kept", ModuleEq, 1, 4, {}, 0,
     {{TargetEq, 5, 5, 0}, {TargetNone, 0, 0, 0}},
     {1000, 32, 32, 32, 1003, 32, 1005},
     {{TargetEq, 6, 6, 0}, {TargetNone, 0, 0, 0}},
     {}},
    {"AMP 3->40: nothing changes", ModuleAmp, 3, 40, {}, 0,
     {{TargetAmp, 2, 2, 0}, {TargetNone, 0, 0, 0}},
     {},
     {{TargetAmp, 2, 2, 0}, {TargetNone, 0, 0, 0}},
     {}},
};

// Installs the counting hook around each case. TearDown also runs after a failed assertion in the
// test body, so the previous hook comes back either way.
class CarryOver : public ::testing::TestWithParam<CarryCase> {
 protected:
  void SetUp() override {
    saved_ = g_LoadMergeRowTableHook;
    g_LoadMergeRowTableHook = CountingHook;
  }
  void TearDown() override { g_LoadMergeRowTableHook = saved_; }
  void (*saved_)() = nullptr;
};

TEST_P(CarryOver, Case) {
  const CarryCase& c = GetParam();
  // Module ids count from 1, rows from 0. The subtraction holds for SYNTH to REVERB, which covers
  // the cases here; FX LOOP would need MergeRowOfModule.
  const int row = c.module - 1;

  // The edit copy: every module gets words that show where they came from;
  // the changed module holds the new model byte, as the caller leaves it.
  g_EditPreset = PresetRecord();
  for (int m = ModuleSynth; m <= ModuleVol; ++m) {
    ModuleRecord* r = ModuleRecordOf(&g_EditPreset, m);
    for (int j = 0; j < kModuleWordCount; ++j) {
      // Other modules get words from 5000 up, so a carry that writes to the wrong module, or
      // copies from one, shows in the comparison.
      r->words[j] = static_cast<uint16_t>(m == c.module ? 1000 + j : 5000 + 40 * m + j);
    }
  }
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, c.module);
  for (const auto& [j, w] : c.oldWords) record->words[j] = w;
  record->model = c.to;
  g_AssignViewState = AssignViewState();
  g_AssignViewState.editedPedal = c.editedPedal;
  for (int p = 0; p < 2; ++p) {
    g_EditPreset.expAssign.target[p] = c.pedal[p].target;
    g_EditPreset.expAssign.param[p] = c.pedal[p].param;
    g_EditPreset.expAssign.listRow[p] = c.pedal[p].listRow;
    g_AssignViewState.listPage[p][c.pedal[p].target] = c.pedal[p].listPage;
  }
  for (int r = 0; r < kMergeRowCount; ++r) {
    for (int cell = 0; cell < g_MergeRowCells[r]; ++cell) {
      *g_MergeCurrent->Cell(r, cell) = InitialCell(r, cell);
    }
  }

  // What the three routines should leave.
  PresetRecord wantPreset = g_EditPreset;
  // wantPreset was copied after the setup and before the routines run, so whatever a case does not
  // list, including words past the new model's count, is expected to stay as it was.
  ModuleRecord* wantRecord = ModuleRecordOf(&wantPreset, c.module);
  for (size_t i = 0; i < c.wantWords.size(); ++i) wantRecord->words[i] = c.wantWords[i];
  AssignViewState wantView = AssignViewState();
  wantView.editedPedal = c.editedPedal;
  for (int p = 0; p < 2; ++p) {
    wantPreset.expAssign.target[p] = c.wantPedal[p].target;
    wantPreset.expAssign.param[p] = c.wantPedal[p].param;
    wantPreset.expAssign.listRow[p] = c.wantPedal[p].listRow;
    wantView.listPage[p][c.wantPedal[p].target] = c.wantPedal[p].listPage;
  }
  MergeRecord wantMerge;
  for (int r = 0; r < kMergeRowCount; ++r)
    for (int cell = 0; cell < g_MergeRowCells[r]; ++cell) *wantMerge.Cell(r, cell) = InitialCell(r, cell);
  for (size_t j = 0; j < c.wantMerge.size(); ++j) {
    MergeCell& cell = *wantMerge.Cell(row, static_cast<int>(j));
    // Read before the cell is overwritten: the upper twelve flag bits stay with the place in the
    // row, while the values and enable bits move with the parameter.
    const uint16_t carried = cell.flags & 0xFFF0;
    if (c.wantMerge[j] == kCleared) {
      cell = MergeCell{};
    } else {
      cell = InitialCell(row, c.wantMerge[j]);
      // In COMP 2->0 old cell 3 moves to cell 1, and 164, 194, 224, 254 becomes 164, 184, 184,
      // 184. The flags below then join 0x250 from cell 1 with enable bits 2 from cell 3, giving
      // 0x252.
      if (c.compClampLast && j + 1 == c.wantMerge.size())
        for (uint16_t& v : cell.value) v = v > 184 ? 184 : v;
    }
    cell.flags = static_cast<uint16_t>(carried | (cell.flags & 0x000F));
  }
  // Guards the table itself: with a list that is too short, the test would wrongly expect the old
  // contents in the remaining places.
  ASSERT_EQ(c.wantWords.empty() ? size_t{0} : size_t(ParamCount(row, c.to)), c.wantWords.size());
  // A model can have more parameters than its row has cells. REVERB model 4 has 13 words but its
  // row has 12 cells, so the last parameter gets none.
  const size_t rowCells = std::min<size_t>(ParamCount(row, c.to), g_MergeRowCells[row]);
  ASSERT_EQ(c.wantMerge.empty() ? size_t{0} : rowCells, c.wantMerge.size());

  // The new words go into this same record, so the old ones are passed as a copy. In NS 0->1 word
  // 1 becomes 50 while old word 1 is still needed for word 2.
  uint16_t oldWords[kModuleWordCount];
  std::memcpy(oldWords, record->words, sizeof oldWords);
  g_HookCalls = 0;
  // All three calls take the new model before the old one, the reverse of the field order in
  // CarryCase.
  CarryParamsToNewModel(c.module, c.to, c.from, oldWords);
  CarryExpAssignmentToNewModel(c.module, c.to, c.from);
  CarryMergeCellsToNewModel(c.module, c.to, c.from);

  for (int j = 0; j < kModuleWordCount; ++j)
    EXPECT_EQ(record->words[j], wantRecord->words[j]) << "word " << j;
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(g_EditPreset.expAssign.param[p], wantPreset.expAssign.param[p]) << "pedal " << p;
    EXPECT_EQ(g_EditPreset.expAssign.listRow[p], wantPreset.expAssign.listRow[p]) << "pedal " << p;
  }
  EXPECT_EQ(std::memcmp(&g_EditPreset, &wantPreset, sizeof wantPreset), 0) << "preset record";
  EXPECT_EQ(std::memcmp(&g_AssignViewState, &wantView, sizeof wantView), 0) << "list pages";
  for (int r = 0; r < kMergeRowCount; ++r) {
    for (int cell = 0; cell < g_MergeRowCells[r]; ++cell) {
      const MergeCell& got = *g_MergeCurrent->Cell(r, cell);
      const MergeCell& want = *wantMerge.Cell(r, cell);
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << "merge row " << r << " cell " << cell << ": " << got.value[0] << " " << got.value[1] << " "
          << got.value[2] << " " << got.value[3] << " flags " << got.flags;
    }
  }
  // The hook is expected once for each listed cell of the new model, and not at all when the row
  // is untouched.
  EXPECT_EQ(g_HookCalls, static_cast<int>(c.wantMerge.size()));
}

INSTANTIATE_TEST_SUITE_P(ModelChanges, CarryOver, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CarryCase>& info) {
                           // googletest accepts only letters, digits and underscores in these
                           // names, so the index stands in for the text in what.
                           return "case" + std::to_string(info.index);
                         });

// A plain TEST outside the fixture, so the hook found on entry is the default one and not
// CountingHook.
TEST(CarryOverHook, DefaultAndNullHooksAreHarmless) {
  void (*const saved)() = g_LoadMergeRowTableHook;
  ASSERT_NE(saved, nullptr);  // the default hook does nothing
  for (void (*hook)() : {saved, static_cast<void (*)()>(nullptr)}) {
    g_LoadMergeRowTableHook = hook;
    *g_MergeCurrent->Cell(ModuleComp - 1, 1) = MergeCell{{1, 2, 3, 4}, 0x000F};
    CarryMergeCellsToNewModel(ModuleComp, 1, 0);
    EXPECT_EQ(g_MergeCurrent->Cell(ModuleComp - 1, 1)->value[3], 4);
  }
  g_LoadMergeRowTableHook = saved;
}

}  // namespace
