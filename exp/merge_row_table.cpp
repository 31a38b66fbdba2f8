/*
 * Copies enable flags and marker positions between the current merge record and the EXP page's
 * table. Loading fills both from each index's cell; storing returns just the flags, since marker
 * positions are derived from the values. Both walk the same index-to-cell mapping and skip indexes
 * without a cell. The install function hooks them into the catalogue and link code.
 */
#include "exp/merge_row_table.h"

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "exp/merge_index_list.h"
#include "link/unit_picture.h"

MergeRowTable g_MergeRowTable = {};

void ResetMergeRowTable() { g_MergeRowTable = MergeRowTable{}; }

void LoadMergeRowTable() {
  for (int i = 0; i < kMergeParamCount; ++i) {
    int row = 0;
    int column = 0;
    if (!MergeParamCell(i, &row, &column)) continue;  // reserved
    const MergeCell* cell = g_MergeCurrent->Cell(row, column);
    if (cell == nullptr) continue;
    for (int k = 0; k < kMergeValueCount; ++k)
      g_MergeRowTable.enabled[k][i] = static_cast<uint8_t>((cell->flags >> k) & 1u);
    MergeStepRule rule{};
    // Must stay after the flag loop: a cell without a step rule still gets its flags.
    if (!CurrentMergeParamRule(i, &rule)) continue;  // positions keep their values
    for (int s = 0; s < kMergeValueCount; ++s)
      g_MergeRowTable.knobX[i][s] = MergeMarkerX(rule.track, rule.steps, cell->value[kMergeSlotValue[s]]);
  }
}

void StoreMergeRowFlags() {
  for (int i = 0; i < kMergeParamCount; ++i) {
    int row = 0;
    int column = 0;
    if (!MergeParamCell(i, &row, &column)) continue;
    MergeCell* cell = g_MergeCurrent->Cell(row, column);
    if (cell == nullptr) continue;
    // Clears bits 0 .. 3 and keeps 4 .. 15, so 0xA5A5 becomes 0xA5A0.
    uint16_t flags = static_cast<uint16_t>(cell->flags & ~0x000Fu);
    for (int k = 0; k < kMergeValueCount; ++k)
      flags = static_cast<uint16_t>(flags | ((g_MergeRowTable.enabled[k][i] & 1u) << k));
    cell->flags = flags;
  }
}

void InstallExpLists() {
  g_LoadMergeRowTableHook = LoadMergeRowTable;
  g_StoreMergeRowFlagsHook = StoreMergeRowFlags;
}
