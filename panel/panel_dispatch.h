#pragma once
// What the editor and the pointer input call to reach the panel of the
// selected module. Every call is made on the UI thread with g_StateMutex
// held by the caller; nothing here takes it.
#include <cstdint>

// Start of the editor: the painters register (RegisterPanelPainters),
// g_PageHooks.panelSyncHandlers / panelPaintHandlers point at the sync and
// paint tables, so that the frame composition syncs and paints the panel,
// and g_PageHooks.frameStep at AdvanceToneCaptureSteps, so that every frame
// counts the tone-capture steps whatever panel is shown.
void InstallPanelHandlers();

// The model byte of the selected module in g_EditPreset (FX LOOP: byte 1
// of its record); 0 for a module outside 1 .. 15.
uint8_t SelectedPanelModel();

// A mouse-button press inside the panel area (196..886 x 327..500, bounds
// included) goes to the press handler of g_SelectedModule; anywhere else
// nothing happens. Returns whether the point lay inside the area.
bool PressSelectedPanel(uint16_t x, uint16_t y);
// A mouse move that reaches the module view: the drag handler of
// g_SelectedModule.
void DragSelectedPanel(uint16_t x, uint16_t y);
