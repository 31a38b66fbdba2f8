#pragma once
// Pointer state that the chain, the preset list and the frame composition
// read: where the mouse is, what it hovers and where a drag started.
// Written by the pointer input; the values at program start are below.
#include <cstdint>

constexpr uint8_t kNoHover = 255;

// Last pointer position in design coordinates.
extern uint16_t g_MouseX;
extern uint16_t g_MouseY;
// Chain gap 0 .. 14 under the mouse, 255 none.
extern uint8_t g_HoverChainGap;
// Preset list row 0 .. 18 under the mouse, 255 none.
extern uint8_t g_HoverPresetRow;
// Offset of the pointer from the top-left corner of the pressed chain block.
extern uint16_t g_ChainGrabOffsetX;
extern uint16_t g_ChainGrabOffsetY;
// Pointer position at the press on a chain marker.
extern int16_t g_MarkerPressX;
extern int16_t g_MarkerPressY;
// Entry k is 1 while chain marker k is being dragged.
extern int g_ChainMarkerHover[4];
// Slot id (15 .. 28) of the chain block of the selected module, as the last
// frame found it.
extern int g_FocusedChainSlot;

// Everything above back to its value at program start.
void ResetPointerState();
