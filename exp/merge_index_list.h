#pragma once
// The MERGE parameter index list: for every MergeParamIndex 0 .. 154 the
// cell of the current MergeRecord it stands for, and the step count and
// MERGE panel column with which a cell value becomes a marker position.
//
// Indexes run through the modules in ModuleId order, one block per module,
// in ascending cell order. The reserved indexes 77, 87, 149, 150 and 151
// name no cell; 22 is SYNTH's cell 31, which only its marker row reaches. Step count and column depend on the module's model for
// COMP, WAH, FX A, NS, EQ, FX B, DELAY and REVERB, on the voice's mode word
// for SYNTH cells 6, 16 and 26, and for index 98 also on EQ's panel page.
#include <cstdint>

constexpr int kMergeParamCount = 155;

// The three slider columns of the MERGE panel (tracks of sliders 16, 26, 21).
enum MergeTrack : int {
  MergeTrackLeft = 0,    // x 208 .. 408
  MergeTrackMiddle = 1,  // x 430 .. 630
  MergeTrackRight = 2,   // x 740 .. 940
};

// A marker position rule: `steps` across column `track`.
struct MergeStepRule {
  int steps;
  int track;
};

// Row and cell of the current MergeRecord that an index names; false (and
// nothing written) for a reserved index or one outside 0 .. 154.
bool MergeParamCell(int index, int* row, int* cell);
// ModuleId of the block an index belongs to (VOL for 149 .. 151); 0 outside.
int MergeParamModule(int index);
// True for 77, 87, 149, 150, 151.
bool IsReservedMergeParam(int index);
// The first index of a module's block and the number of indexes in it
// (reserved ones included); -1 and 0 outside 1 .. 15.
int MergeParamFirstIndex(int moduleId);
int MergeParamBlockSize(int moduleId);
// The index that names (moduleId, cell), -1 when none does.
int MergeParamIndexOfCell(int moduleId, int cell);

// The rule of an index for a selector value (the module's model byte, or
// the voice's mode word for SYNTH cells 6, 16, 26): true with *rule filled,
// false when the index keeps its marker positions (also for reserved and
// out-of-range indexes). Index 98 is answered as if EQ's panel page were
// not 0; CurrentMergeParamRule adds the page.
bool MergeParamRule(int index, int selector, MergeStepRule* rule);
// The selector g_EditPreset gives an index (model byte or mode word).
int MergeParamSelector(int index);
// The rule under the current edit copy and panel pages.
bool CurrentMergeParamRule(int index, MergeStepRule* rule);

// Knob x of a raw value on a merge slider column: track 0 left (208 .. 408),
// 1 middle (430 .. 630), 2 right (740 .. 940); left + ((right - left - 6) x
// value) / steps in 32-bit integers. 0.0 for another track or steps <= 0.
// Reads only constant tables and may run on any thread.
double SliderKnobX(int track, int steps, int value);

// x of a marker: SliderKnobX of the unsigned cell value, truncated to an
// int; the value is not clamped. Another track, or steps of 0 or less,
// gives 0.
int MergeMarkerX(int track, int steps, uint16_t value);
