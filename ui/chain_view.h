#pragma once
// The effect chain: the strip of module blocks at the bottom of the window,
// its four markers, the moves of blocks, and the DELAY/REVERB trail state
// that pins those two blocks to the end of the drawn chain.
//
// Slot ids 15 .. 28 stand for chain positions 0 .. 13 (slot = 15 + position).
// Positions 0 .. 5 run left to right on the upper row, 6 .. 11 right to left
// on the lower row; 12 and 13 (SYNTH and VOL by default) are never drawn.
#include <cstdint>

#include "catalogue/preset_record.h"

constexpr int kChainSlotFirst = 15;       // position 0
constexpr int kChainSlotLastDrawn = 26;   // position 11
constexpr int kChainSlotLast = 28;        // position 13
constexpr int kChainGapCount = 15;

// Chain marker control ids by marker index 0 .. 3.
constexpr int kChainMarkerIds[kChainMarkers] = {31, 32, 29, 30};

// 0 no trail on, 1 DELAY's trail on, 2 REVERB's, 3 both. Written only by
// UpdateDelayReverbSwitchState.
extern int g_DelayReverbSwitchState;
// The trail state ApplyChainRouteMode saw last; -1 before its first call.
// Taken afresh from every preset that replaces the edit copy, so that only
// a trail switched on in the shown preset moves a block.
extern int g_ChainRouteState;

// Slot id of the first position holding moduleId, 0 when none does.
int ChainSlotOf(const ChainOrder& chain, int moduleId);

// Draws the blocks of chain, the hover and selection frames and the block
// being dragged. hoverId is the control id under the pointer. Sets
// g_FocusedChainSlot to the block of the selected module.
void DrawChain(const ChainOrder& chain, int hoverId);
// Draws the four markers of the chain of g_EditPreset, dragged ones at the
// pointer.
void DrawChainMarkers();
// Moves the block at slot source to slot target (27 counts as 25, 28 as 26)
// unless a trail rule forbids it; with select, the moved block's module
// becomes the selected module and the page register follows. Caller holds
// g_StateMutex.
void MoveChainBlock(ChainOrder* chain, int target, int source, bool select);
// Derives g_DelayReverbSwitchState from the DELAY and REVERB records of
// g_EditPreset, keeps CAB's Points word within what the state allows and
// moves the trail blocks (once per frame, g_StateMutex held). After the
// edit copy took a whole preset (g_EditPresetLoads moved) the route state
// is that preset's own, so its blocks stay where they are.
void UpdateDelayReverbSwitchState();
// Moves DELAY and REVERB behind the drawn chain when their trail comes on.
void ApplyChainRouteMode();

// The trail and route state back to program start.
void ResetChainState();
