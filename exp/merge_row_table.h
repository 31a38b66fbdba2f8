#pragma once
// The EXP page's working copy of the current MergeRecord, by MergeParamIndex
// (exp/merge_index_list.h): four enable flags and four marker positions per
// index.
//
// LoadMergeRowTable rebuilds it from g_MergeCurrent and g_EditPreset (the
// link's handlers after MERGE data or a model arrives, the model-change
// carry-over); StoreMergeRowFlags writes the flags back into bits 0 .. 3 of
// each assignable cell's flags word (the sender's MERGE cell write, before
// it looks for a changed cell). Callers hold g_StateMutex; neither function
// takes it.
#include <cstdint>

constexpr int kMergeRowTableEntries = 200;  // 155 .. 199 never used
constexpr int kMergeValueCount = 4;

struct MergeRowTable {
  // enabled[k][i]: value[k] of index i's cell is enabled (0 or 1 after a
  // load; only bit 0 counts when storing). k 0, 1 EXP1; 2, 3 EXP2.
  uint8_t enabled[kMergeValueCount][kMergeRowTableEntries];
  // knobX[i][s]: x in client pixels of the marker of store button 365 + s:
  // slot 0 value[1], slot 1 value[0], slot 2 value[3], slot 3 value[2].
  int32_t knobX[kMergeRowTableEntries][kMergeValueCount];
};

extern MergeRowTable g_MergeRowTable;

// The value[] entry a knobX slot shows: 1, 0, 3, 2.
constexpr int kMergeSlotValue[kMergeValueCount] = {1, 0, 3, 2};

void LoadMergeRowTable();
void StoreMergeRowFlags();
// All zero (program start; tests).
void ResetMergeRowTable();

// Points the catalogue's g_LoadMergeRowTableHook at LoadMergeRowTable and
// the link's g_StoreMergeRowFlagsHook at StoreMergeRowFlags (editor start).
void InstallExpLists();
