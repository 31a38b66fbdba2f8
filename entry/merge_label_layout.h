#pragma once
// The MERGE value-label layout: which MergeParamIndex's value label stands
// at which of the fifteen slider positions of the MERGE panel, for each
// module, model and page; the box placement over those labels.
//
// Positions are the merge slider numbers k = 0 .. 14: L1 .. L5 are 0 .. 4,
// R1 .. R5 5 .. 9, M1 .. M5 10 .. 14; the track of position k is row 30 + k
// of g_ButtonRects. A label's id is 500 + index for SYNTH and 501 + index
// for COMP to FX LOOP; its track's id is 700 + index (not for SYNTH).
#include <cstdint>

#include "ui/layout_tables.h"

constexpr int kMergePositions = 15;
constexpr int kMaxMergeLabels = 16;

struct MergeLabel {
  int position;  // 0 .. 14: the slider position whose track belongs to it
  int index;     // MergeParamIndex
  int id;        // control id of the label
  bool fixed;    // a label at a place of its own (577, 578, 655, 880)
  LayoutRect rect;  // the label's rectangle, all edges inclusive
};

// The labels the panel shows for a module (1 .. 15) in the state of its
// record in g_EditPreset (model byte) and its page byte; count returned.
// Caller holds g_StateMutex.
int MergeLabelsOf(int module, MergeLabel out[kMaxMergeLabels]);
// The track rectangle and value-label rectangle of a position.
const LayoutRect& MergeTrackRect(int position);
LayoutRect MergeLabelRect(int position);
// The module whose layout is searched for a label id when the box is
// placed: COMP for its ids 524 .. 533, else g_SelectedModule.
int MergePlacementModule(int controlId);

// Places the value edit box over the MERGE value labels of COMP to FX
// LOOP (ids 524 .. 655 and 880) in the current state; nothing for any other
// id or a state without that label. Reads the records under g_StateMutex
// and shows the box after releasing it: caller holds no lock.
void PlaceValueEditBoxModulePage(int controlId);
